#pragma once
// What a settings-window control shows of the settings key it writes, and the value it
// writes for what the user entered: a backend's widgets show and write settings the same
// way on every desktop.

#include <string>
#include <string_view>

#include "platform/base/Object.h"
#include "platform/base/UserInterface.h"

namespace platform::common {

// Whether a checkbox is ticked: its key's setting read as a boolean.
bool checkboxShows(const UserInterfaceObject& control);
// A field's text: its key's setting as a text; empty when there is none.
std::string fieldShows(const UserInterfaceObject& control);
// What a field writes for `text`: a number where its setting holds one (null when the
// text, blanks aside, is not a finite number), else the text itself.
Ref<Object> fieldValue(const UserInterfaceObject& control, std::string_view text);
// Whether a settings window takes `text` for a field: any text where its setting holds a
// text, else a whole number from 0 to 2147483647, since a number setting is read as a 32-bit
// count of seconds (0 meaning at every change).
bool fieldTakes(const UserInterfaceObject& control, std::string_view text);

}  // namespace platform::common
