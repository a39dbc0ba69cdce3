/*
 * Defines plain C strings shared by code that makes a request and the backend that answers it, so
 * both sides work from the same text. The request functions take String objects, so a constant has
 * to be wrapped in one before it is passed to them. Names are grouped by use, not by type: each
 * single name is a const char*, so the compiler does not notice a role given where an attribute is
 * meant. The array at the end gathers part of the notifications for code that loops over them.
 */
#pragma once
// The accessibility interface's names of attributes, roles, subroles, actions and
// notifications, as the platform spells them. Code names them through these constants, so a
// typo does not compile and a backend's mapping to its own service is one table.

namespace platform {

// Attributes.
inline constexpr const char* kAXRoleAttribute = "AXRole";
inline constexpr const char* kAXSubroleAttribute = "AXSubrole";
inline constexpr const char* kAXTitleAttribute = "AXTitle";
inline constexpr const char* kAXDescriptionAttribute = "AXDescription";
inline constexpr const char* kAXValueAttribute = "AXValue";
inline constexpr const char* kAXEnabledAttribute = "AXEnabled";
inline constexpr const char* kAXParentAttribute = "AXParent";
inline constexpr const char* kAXChildrenAttribute = "AXChildren";
inline constexpr const char* kAXRowsAttribute = "AXRows";
// One letter apart from kAXWindowsAttribute: this is the window an element sits in, the other an
// application's list of windows. Its text also equals kAXWindowRole's, so the string alone does
// not tell an attribute from a role.
inline constexpr const char* kAXWindowAttribute = "AXWindow";
inline constexpr const char* kAXWindowsAttribute = "AXWindows";
inline constexpr const char* kAXFocusedWindowAttribute = "AXFocusedWindow";
inline constexpr const char* kAXPositionAttribute = "AXPosition";
inline constexpr const char* kAXSizeAttribute = "AXSize";
inline constexpr const char* kAXFocusedAttribute = "AXFocused";
// With kAXMaxValueAttribute, the range a value is measured in. A fraction needs both ends: value
// 30 between 20 and 40 is 0.5 done, while 30 / 40 would give 0.75.
inline constexpr const char* kAXMinValueAttribute = "AXMinValue";
inline constexpr const char* kAXMaxValueAttribute = "AXMaxValue";
inline constexpr const char* kAXTopLevelUIElementAttribute = "AXTopLevelUIElement";
inline constexpr const char* kAXSelectedAttribute = "AXSelected";
inline constexpr const char* kAXExpandedAttribute = "AXExpanded";

// Roles and subroles.
inline constexpr const char* kAXApplicationRole = "AXApplication";
inline constexpr const char* kAXSystemWideRole = "AXSystemWide";
inline constexpr const char* kAXWindowRole = "AXWindow";
inline constexpr const char* kAXButtonRole = "AXButton";
inline constexpr const char* kAXStaticTextRole = "AXStaticText";
inline constexpr const char* kAXScrollAreaRole = "AXScrollArea";
inline constexpr const char* kAXProgressIndicatorRole = "AXProgressIndicator";
inline constexpr const char* kAXGroupRole = "AXGroup";
// A subrole narrows a role and is read through kAXSubroleAttribute, so comparing it with what
// kAXRoleAttribute gives does not match.
inline constexpr const char* kAXCloseButtonSubrole = "AXCloseButton";
inline constexpr const char* kAXStandardWindowSubrole = "AXStandardWindow";
inline constexpr const char* kAXDialogSubrole = "AXDialog";

// Actions.
inline constexpr const char* kAXRaiseAction = "AXRaise";
inline constexpr const char* kAXPressAction = "AXPress";
inline constexpr const char* kAXShowMenuAction = "AXShowMenu";
inline constexpr const char* kAXConfirmAction = "AXConfirm";
inline constexpr const char* kAXIncrementAction = "AXIncrement";
inline constexpr const char* kAXDecrementAction = "AXDecrement";

// Notifications.
inline constexpr const char* kAXWindowCreatedNotification = "AXWindowCreated";
inline constexpr const char* kAXValueChangedNotification = "AXValueChanged";
inline constexpr const char* kAXTitleChangedNotification = "AXTitleChanged";
inline constexpr const char* kAXUIElementDestroyedNotification = "AXUIElementDestroyed";
inline constexpr const char* kAXResizedNotification = "AXResized";
// Not in kAXElementChangeNotifications, like window creation, element destruction and resizing:
// code that subscribes by looping over that array has to add these four by name.
inline constexpr const char* kAXLayoutChangedNotification = "AXLayoutChanged";
// This name and those after it are also in the array below, with the title and value changes. A
// new notification reaches the array's users only when it is added there too.
inline constexpr const char* kAXSelectedChildrenChangedNotification = "AXSelectedChildrenChanged";
inline constexpr const char* kAXFocusedUIElementChangedNotification = "AXFocusedUIElementChanged";
inline constexpr const char* kAXRowExpandedNotification = "AXRowExpanded";
inline constexpr const char* kAXRowCollapsedNotification = "AXRowCollapsed";
inline constexpr const char* kAXMenuOpenedNotification = "AXMenuOpened";
inline constexpr const char* kAXMenuClosedNotification = "AXMenuClosed";
// What may change in an element, beside windows coming, going and resizing: what an observer
// of a whole application is told of anything in it.
inline constexpr const char* kAXElementChangeNotifications[] = {kAXTitleChangedNotification,
                                                                kAXValueChangedNotification,
                                                                kAXSelectedChildrenChangedNotification,
                                                                kAXFocusedUIElementChangedNotification,
                                                                kAXRowExpandedNotification,
                                                                kAXRowCollapsedNotification,
                                                                kAXMenuOpenedNotification,
                                                                kAXMenuClosedNotification};

}  // namespace platform
