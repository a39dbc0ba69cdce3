#pragma once
// The toolkit's plain functions on accessibility elements. A function whose name begins
// with `copy` returns a handle the caller owns; every other result is borrowed from the
// current release scope. Failure is a result: null, -1, 0 or the platform's error code.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

#include "platform/Accessibility.h"

// --- reading and describing ---

// The attribute's value (owned), or null. "lineage" and "actions" are answered by the
// toolkit itself; a null or empty name gives null without asking the platform.
platform::Ref<platform::Object> copyValueOfExistingAttribute(const platform::String* attribute,
                                                             platform::Element* element);
// The text form of a structured value, a text or a number; "AXValue???" otherwise. Never null.
platform::String* stringDescriptionOfAXValue(const platform::Object* value, bool verbose);
// The text of any value; null for a null value.
platform::String* descriptionOfValue(const platform::Object* value, bool verbose);
// Descriptions of the element and its ancestors, the topmost first.
platform::Array* lineageOfUIElement(platform::Element* element);
// The lineage, one line per entry, each indented one blank deeper than the one before.
platform::String* lineageDescriptionOfUIElement(platform::Element* element);
// The "AXRole" values of the element and its ancestors, the topmost first.
platform::Array* roleLineageOfUIElement(platform::Element* element);

// --- child search (direct children only) ---

platform::Ref<platform::Element> copyElementInChildren(platform::Element* element, const platform::String* attribute,
                                                       const platform::Object* wanted);
platform::Ref<platform::Array> copyElementsInChildren(platform::Element* element, const platform::String* attribute,
                                                      const platform::Object* wanted);
platform::Ref<platform::Array> copyElementsInChildrenByRegex(platform::Element* element,
                                                             const platform::String* attribute,
                                                             const platform::String* expression);
platform::Ref<platform::Element> copyRoleElementInChildren(platform::Element* element, const platform::String* role);
// `titles` is an array (its items) or a dictionary (its keys).
platform::Ref<platform::Element> copyTitleElementInChildren(platform::Element* element,
                                                            const platform::Object* titles);
platform::Ref<platform::Element> copyIndexElementInChildren(platform::Element* element, std::int32_t index);
// 0 when the action was asked for, -1 otherwise.
std::int32_t performActionInChildren(platform::Element* element, const platform::String* attribute,
                                     const platform::Object* wanted, const platform::String* action,
                                     const platform::String* requiredAttribute);
platform::Ref<platform::Element> copyApplicationWindowWithName(pid_t pid, const platform::String* title);

// --- descendant search (document order, bounded) ---

// How long a search below an element goes on, at most, by the installed clock: far longer
// than a copy window of 100,000 elements takes, far shorter than a tree that never ends.
inline constexpr double kDescendantSearchSeconds = 2.0;
// Calls `visit` with each element below `element` in document order (an element before its
// children, children in order) and its "AXRole" (null when unread), each element once, until
// `seconds` have passed on the installed clock; `visit` returns false to stop. One request per
// element visited. False when the time ran out first.
bool visitDescendantsInDocumentOrder(platform::Element* element, double seconds,
                                     const std::function<bool(platform::Element* descendant,
                                                              const platform::String* role)>& visit);
// Where a visited element is: how far below the start (1 for a child of it) and which of its
// parent's children it is (0 for the first).
struct TreePlace {
  std::size_t depth = 0;
  std::size_t index = 0;
};
using DescendantVisitor =
    std::function<bool(platform::Element* descendant, const platform::String* role, TreePlace place)>;
// As above, with each element's place.
bool visitDescendantsInDocumentOrder(platform::Element* element, double seconds, const DescendantVisitor& visit);
// The same search a slice of time at a time, so that a window too big to search at once
// does not hold the main loop: each `resume` goes on where the last one stopped. It holds
// the handles it has read until it is destroyed.
class DescendantWalk {
 public:
  explicit DescendantWalk(platform::Element* element);
  // Visits for up to `seconds` more; true once the walk has ended (each element visited, or
  // `visit` returned false), false when the time ran out first.
  bool resume(double seconds, const DescendantVisitor& visit);
  bool resume(double seconds,
              const std::function<bool(platform::Element* descendant, const platform::String* role)>& visit);

 private:
  platform::Ref<platform::Element> root_;
  std::vector<platform::Ref<platform::Array>> held_;
  std::unordered_set<const platform::Element*> seen_;
  // Children still to visit, the next on top.
  std::vector<std::pair<platform::Element*, TreePlace>> pending_;
  bool started_ = false;
  bool ended_ = false;
};
// The elements below `element` whose "AXRole" is `role`, in document order; null for a null argument.
platform::Ref<platform::Array> copyDescendantsWithRole(platform::Element* element, const platform::String* role,
                                                       double seconds = kDescendantSearchSeconds);
// The first element after `element` in document order, below `within`, whose "AXRole" is
// `role` (the text after a progress bar, say); null when there is none.
platform::Ref<platform::Element> copyElementAfterWithRole(platform::Element* element, platform::Element* within,
                                                          const platform::String* role,
                                                          double seconds = kDescendantSearchSeconds);

// --- positions, screens and hit-testing ---

// 0, or -1 when the attributes cannot be requested; an output is written only when its
// attribute holds a value of the right kind.
std::int32_t getPositionSize(platform::Element* element, platform::CGPoint* position, platform::CGSize* size);
// As getPositionSize, and a borrowed copy of a text "AXSubrole" into `subrole`.
std::int32_t getWindowPositionSizeSubrole(platform::Element* element, platform::CGPoint* position,
                                          platform::CGSize* size, platform::String** subrole);
std::int32_t getPositionSizeSubrole(platform::Element* element, platform::CGPoint* position, platform::CGSize* size,
                                    platform::String** subrole);

// The process's one system-wide element: null until first needed, then kept until the backend
// that made it is uninstalled.
extern platform::Element* _systemWideElement;
void set_systemWideElement();
// The platform's error code of setting the messaging timeout on the system-wide element.
platform::AXError setAXUIElementSetMessagingTimeout(float seconds);
platform::Ref<platform::Element> copyUIElementAtXY(float x, float y);
platform::Ref<platform::Element> copyUIElementAtMouse();
// Null, without asking the platform, while no system-wide element exists.
platform::Ref<platform::Element> copyUIElementAtXYWithUIElement(float x, float y);
platform::Ref<platform::Element> copyUIElementAtXYByWithBundleIdentifier(const platform::String* bundleIdentifier,
                                                                         float x, float y);
// Always null.
platform::Ref<platform::Element> copyUIElementAtXYWithProcessName(const platform::String* processName, float x,
                                                                  float y);

// --- applications, activation and input ---

// The title of the element's topmost ancestor, or null (also for an element without a parent).
platform::Ref<platform::String> copyApplicationNameOfUIElement(platform::Element* element);
// The file name of the owning application's bundle without its extension; "" when the
// element's process cannot be read; null when there is no such application or bundle.
platform::Ref<platform::String> copyEnglishApplicationNameOfUIElement(platform::Element* element);
platform::Ref<platform::Element> copyActiveApplicatoinsActiveWindowUIElement();
// 0, or the first error code met.
std::int32_t activateUIElementProcess(platform::Element* element);
// The action's error code, or -1 (also for a name beginning with "click", never performed).
std::int32_t performAction(platform::Element* element, const platform::String* action);
// 0; the error code of "AXRaise"; or -1 when the process cannot be brought to the front.
std::int32_t bringAXWindowToFront(platform::Element* element);
// Posts a mouse-down, sleeps `delay` seconds, posts a mouse-up; always 0.
std::int32_t mouseClick(const platform::String* button, std::int32_t clickCount, const platform::String* modifiers,
                        float x, float y, float delay);
