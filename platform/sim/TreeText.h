#pragma once
// The compact text form of an element tree used to build simulated applications:
// one element per line, its depth given by leading "++" pairs, then its role and its
// attributes and actions:
//
//   AXApplication #finder AXTitle="Finder"
//   ++AXWindow #copy AXTitle="Copy"
//   ++++AXButton AXSubrole="AXCloseButton" AXEnabled=false @AXPress="press"
//   ++++AXStaticText AXValue*="Copying 3 items"
//
// Tokens after the role:
//   #id              a name by which tests find the element
//   Name=value       an attribute the element lists; Name*=value a settable one;
//                    Name?=value one it answers but does not list
//   !Name            a derived attribute (AXParent, AXChildren, AXWindow, AXWindows) it lacks
//   @Name, @Name="d" an action, with its description
// Values: "text" (escapes \" \\ \n), true, false, integers, decimals, point(x,y),
// size(w,h), rect(x,y,w,h), range(pos,len), error(code), unreadable(kind), none
// (listed but without a value), and #id for another element of the same tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Object.h"

namespace platform::sim {

struct TreeAttribute {
  std::string name;
  Ref<Object> value;         // null for `none` and for element references
  std::string elementRef;    // the id of a #id value
  bool settable = false;
  bool listed = true;
};

struct TreeAction {
  std::string name;
  std::optional<std::string> description;
};

struct TreeLine {
  int depth = 0;
  std::string role;
  std::string id;
  std::vector<TreeAttribute> attributes;
  std::vector<TreeAction> actions;
  std::vector<std::string> suppressed;
};

struct TreeParse {
  std::vector<TreeLine> lines;
  std::string error;  // empty when the text is well formed: "line N: what was expected"
};

// Parses the whole text; depths may grow by one level at a time only.
TreeParse parseTree(std::string_view text);

// The text as a quoted value token: "..." with \", \\ and \n escaped.
std::string quoteTreeText(std::string_view text);

// Parses one attribute value token ("x", 42, point(1,2), ...); null on a malformed value.
Ref<Object> parseTreeValue(std::string_view token);

}  // namespace platform::sim
