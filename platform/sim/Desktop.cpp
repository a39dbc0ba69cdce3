#include "platform/sim/Desktop.h"

#include <algorithm>

#include "platform/AXNames.h"
#include "platform/base/Format.h"
#include "platform/sim/Node.h"
#include "platform/sim/TreeText.h"

namespace platform::sim {

// The names must stand in the order of the enumeration, because the value is the index. The
// assertion checks the count, not the order, so a new request needs its name at the same place
// here.
const char* nameOfRequest(Request request) {
  static constexpr const char* kNames[] = {
      "CopyAttributeValue",    "CopyAttributeNames",      "CopyActionNames", "CopyActionDescription",
      "CopyMultipleAttributeValues", "CopyElementAtPosition", "GetAttributeValueCount", "IsAttributeSettable",
      "GetPid",                "SetAttributeValue",       "PerformAction",   "SetMessagingTimeout",
      "CreateApplication",     "CreateSystemWide",        "ObserverCreate",  "ObserverAddNotification",
      "ObserverRemoveNotification",
  };
  static_assert(std::size(kNames) == static_cast<std::size_t>(Request::kCount));
  return kNames[static_cast<std::size_t>(request)];
}

// --- nodes and handles ---

const std::string& Node::emptyText() {
  static const std::string empty;
  return empty;
}

// Relies on the role being the first attribute: newNode() puts it there, later changes replace it
// in place, and removeAttribute() refuses to take it away. A role whose value is not text reads as
// empty.
const std::string& Node::role() const {
  const String* text = as<String>(attributes.front().value.get());
  return text ? text->text() : emptyText();
}

NodeAttribute* Node::attribute(std::string_view name) {
  for (NodeAttribute& attribute : attributes)
    if (attribute.name == name) return &attribute;
  return nullptr;
}

// Suppression concerns derived attributes such as the parent or the children. A stored attribute
// of the same name is still answered, since valueOf() looks for that first.
bool Node::lacks(std::string_view derived) const {
  return std::find(suppressed.begin(), suppressed.end(), derived) != suppressed.end();
}

// The node remembers its handle without owning it, so handleFor() can give the same one out again
// while it lives. The shared record is held by the handle too, which lets the count be kept even
// after the desktop has gone.
SimElement::SimElement(std::shared_ptr<DesktopShared> desktop, std::shared_ptr<Node> node)
    : desktop_(std::move(desktop)), node_(std::move(node)) {
  node_->handle = this;
  ++desktop_->liveHandles;
}

SimElement::~SimElement() {
  // Without this, handleFor() would give out a freed handle; now the next call makes a new one.
  node_->handle = nullptr;
  --desktop_->liveHandles;
}

std::string SimElement::description() const {
  return format("<AXUIElement #%lu pid=%d>", {static_cast<unsigned long>(node_->serial), node_->pid});
}

namespace {
// Counts on across desktops, so that two of them in one process get different identities.
std::uint64_t nextIdentity = 1;
}

Desktop::Desktop()
    : shared_(std::make_shared<DesktopShared>(DesktopShared{nextIdentity++, 0})),
      installation_(*this),
      notificationInstallation_(*this) {}

Desktop::~Desktop() {
  // Handles that outlive the desktop keep their own node; break the tree's links first.
  for (auto& [raw, node] : nodes_) {
    // Both links are plain pointers, and a node kept by a handle would otherwise point at
    // neighbours that are freed with nodes_.
    node->parent = nullptr;
    node->children.clear();
  }
}

std::size_t Desktop::liveHandles() const { return shared_->liveHandles; }

std::shared_ptr<Node> Desktop::newNode(pid_t pid, Node* parent, std::string role) {
  auto node = std::make_shared<Node>();
  node->serial = nextSerial_++;
  node->pid = pid;
  node->attributes.push_back(NodeAttribute{kAXRoleAttribute, String::create(std::move(role)), {}, false, false, true});
  node->parent = parent;
  if (parent) node->topLevel = parent->topLevel ? parent->topLevel : node.get();
  if (parent) parent->children.push_back(node.get());
  if (parent && windowHolds(*parent)) insideWindow_.insert(node.get());
  nodes_.emplace(node.get(), node);
  return node;
}

// Gives one node one handle at a time: a live one is retained, otherwise a new one is made. Two
// requests for the same element therefore return the same object while someone holds it.
Ref<Element> Desktop::handleFor(const std::shared_ptr<Node>& node) {
  if (!node) return nullptr;
  if (node->handle) return Ref<Element>::retain(node->handle);
  return make<SimElement>(shared_, node);
}

// Null for an element of another kind or of another desktop, told apart by the shared record. A
// destroyed node is still returned as long as its handle lives, so callers that need a living one
// check `destroyed` themselves.
std::shared_ptr<Node> Desktop::nodeOf(const Element* element) const {
  auto* simulated = dynamic_cast<const SimElement*>(element);
  if (!simulated || simulated->desktop() != shared_) return nullptr;
  return simulated->node();
}

std::uint64_t Desktop::serialOf(const Element* element) const {
  auto node = nodeOf(element);
  return node ? node->serial : 0;
}

// --- applications and trees ---

Ref<Element> Desktop::buildTree(pid_t pid, Node* parent, std::string_view tree) {
  TreeParse parse = parseTree(tree);
  if (!parse.error.empty()) {
    lastError_ = parse.error;
    return nullptr;
  }
  std::vector<std::shared_ptr<Node>> built;
  std::vector<Node*> stack;  // the last element built at each depth
  for (const TreeLine& line : parse.lines) {
    stack.resize(static_cast<std::size_t>(line.depth));
    Node* lineParent = line.depth == 0 ? parent : stack.back();
    std::shared_ptr<Node> node = newNode(pid, lineParent, line.role);
    node->id = line.id;
    node->suppressed = line.suppressed;
    for (const TreeAction& action : line.actions) node->actions.push_back({action.name, action.description});
    for (const TreeAttribute& attribute : line.attributes) {
      NodeAttribute* existing = node->attribute(attribute.name);
      NodeAttribute& target = existing ? *existing : node->attributes.emplace_back();
      target = NodeAttribute{attribute.name, attribute.value, {}, false, attribute.settable, attribute.listed};
      target.isElement = !attribute.elementRef.empty();
    }
    stack.push_back(node.get());
    built.push_back(std::move(node));
  }
  // Element values name other elements of the same text by their #id.
  for (std::size_t i = 0; i < parse.lines.size(); ++i) {
    for (const TreeAttribute& attribute : parse.lines[i].attributes) {
      if (attribute.elementRef.empty()) continue;
      auto target = std::find_if(built.begin(), built.end(), [&](auto& n) { return n->id == attribute.elementRef; });
      if (target == built.end()) {
        lastError_ = "line " + std::to_string(i + 1) + ": expected an element with #" + attribute.elementRef;
        for (auto& node : built) destroyNode(*node);
        return nullptr;
      }
      built[i]->attribute(attribute.name)->element = *target;
    }
  }
  for (const auto& node : built) announceIfWindow(*node);
  if (parent) announceLayoutChange(*parent);
  return handleFor(built.front());
}

void Desktop::announceLayoutChange(Node& parent) {
  Node* window = parent.topLevel;
  // Only a window with a handle can have subscribers.
  if (window && window->handle) emit(nodes_.at(window), kAXLayoutChangedNotification, nodes_.at(&parent));
}

void Desktop::announceIfWindow(const Node& node) {
  // A window counts as new when it hangs directly under a node without a parent, the top of an
  // application's tree. Windows nested deeper are not announced.
  Node* application = node.parent;
  if (application && !application->parent && node.role() == kAXWindowRole)
    emit(nodes_.at(application), kAXWindowCreatedNotification, nodes_.at(&node));
}

// Builds the tree before anything is recorded: a text that cannot be read returns -1, uses up no
// process number and leaves the list of applications as it was. The launch is posted last, when
// the new application can already be found by its number.
pid_t Desktop::launch(const AppInfo& info, std::string_view tree) {
  pid_t pid = nextPid_;
  Ref<Element> root = buildTree(pid, nullptr, tree);
  if (!root) return -1;
  ++nextPid_;
  roots_[pid] = nodeOf(root.get());
  applications_.push_back(Application{pid, info, true});
  raised_.push_back(pid);  // a new application comes up in front
  postApplicationNotification(NSWorkspaceDidLaunchApplicationNotification, applications_.back());
  return pid;
}

// Takes the tree down, with a notification for each element only in the Destroying style, and then
// reports the end of the application. A process number that is unknown or has already quit does
// nothing, as its root is no longer in roots_.
void Desktop::quit(pid_t pid, QuitStyle style) {
  auto root = roots_.find(pid);
  if (root == roots_.end()) return;
  destroyNode(*root->second, style == QuitStyle::Destroying);
  roots_.erase(root);
  for (Application& application : applications_) {
    if (application.pid != pid) continue;
    // The entry stays in the list, so application() still describes a process that has quit while
    // runningApplications() leaves it out.
    application.running = false;
    postApplicationNotification(NSWorkspaceDidTerminateApplicationNotification, application);
  }
}

const Application* Desktop::application(pid_t pid) const {
  for (const Application& application : applications_)
    if (application.pid == pid) return &application;
  return nullptr;
}

std::vector<const Application*> Desktop::runningApplications() const {
  std::vector<const Application*> running;
  for (const Application& application : applications_)
    if (application.running) running.push_back(&application);
  return running;
}

Ref<Element> Desktop::element(pid_t pid, std::string_view id) {
  auto root = roots_.find(pid);
  if (root == roots_.end()) return nullptr;
  // Searches depth first. Children are pushed in reverse so that the first child is popped first,
  // and among equal ids the one that comes first in the tree's order wins.
  std::vector<Node*> pending{root->second.get()};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    if (node->id == id) return handleFor(nodes_.at(node));
    pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
  }
  return nullptr;
}

Ref<Element> Desktop::addChildren(Element* parent, std::string_view tree) {
  // The parent must be a living element of this desktop; the new elements take over its process
  // number.
  auto node = nodeOf(parent);
  if (!node || node->destroyed) return nullptr;
  return buildTree(node->pid, node.get(), tree);
}

Ref<Element> Desktop::addChild(Element* parent, std::string_view role) {
  auto node = nodeOf(parent);
  if (!node || node->destroyed) return nullptr;
  std::shared_ptr<Node> child = newNode(node->pid, node.get(), std::string(role));
  announceIfWindow(*child);
  announceLayoutChange(*node);
  return handleFor(child);
}

namespace {

// Whether the attribute holds a value equal to `value`; element values never count as equal.
bool holdsEqual(const NodeAttribute* attribute, const Object* value) {
  return attribute && !attribute->isElement && attribute->value && value && attribute->value->isEqual(*value);
}

}  // namespace

// Value, title and size have a change notification here; other attributes change silently. Setting
// an equal value is announced only when changeNotices_.whenEqual is set, and perChange says how
// many times a change is reported, with 0 for not at all.
void Desktop::announceChange(const std::shared_ptr<Node>& node, std::string_view attribute, bool equal) {
  const char* notification = attribute == kAXValueAttribute   ? kAXValueChangedNotification
                             : attribute == kAXTitleAttribute ? kAXTitleChangedNotification
                             : attribute == kAXSizeAttribute  ? kAXResizedNotification
                                                              : nullptr;
  if (!notification || (equal && !changeNotices_.whenEqual)) return;
  for (std::size_t notice = 0; notice < changeNotices_.perChange; ++notice) emit(node, notification, node);
}

void Desktop::setAttribute(Element* element, std::string_view name, Ref<Object> value, bool settable, bool listed) {
  auto node = nodeOf(element);
  if (!node || node->destroyed) return;
  NodeAttribute* existing = node->attribute(name);
  // Compared before the record is overwritten below, which would lose the old value.
  const bool equal = holdsEqual(existing, value.get());
  NodeAttribute& target = existing ? *existing : node->attributes.emplace_back();
  // The whole record is replaced, so the settable and listed marks come from this call and not
  // from the earlier attribute.
  target = NodeAttribute{std::string(name), nullptr, {}, false, settable, listed};
  if (auto* elementValue = as<Element>(value.get())) {
    target.isElement = true;
    target.element = nodeOf(elementValue);
  } else {
    target.value = std::move(value);
  }
  // A new role can make this node a window or end its being one, which changes what its
  // descendants are inside of.
  if (name == kAXRoleAttribute) refreshInsideWindow(*node);
  announceChange(node, name, equal);
}

// Takes away a stored attribute without any notification. If a derived one of that name exists and
// is not suppressed, it shows again. The role stays, because role() reads the first attribute.
void Desktop::removeAttribute(Element* element, std::string_view name) {
  auto node = nodeOf(element);
  if (!node || name == kAXRoleAttribute) return;
  std::erase_if(node->attributes, [&](const NodeAttribute& attribute) { return attribute.name == name; });
}

std::vector<Ref<Element>> Desktop::children(Element* element) {
  std::vector<Ref<Element>> handles;
  if (auto node = nodeOf(element); node && !node->destroyed)
    for (Node* child : node->children) handles.push_back(handleFor(nodes_.at(child)));
  return handles;
}

// Walks down one step of the path at a time; an empty path gives the element itself.
Ref<Element> Desktop::descendant(Element* element, std::initializer_list<ChildByRole> path) {
  std::shared_ptr<Node> top = nodeOf(element);
  if (!top || top->destroyed) return nullptr;
  const Node* node = top.get();
  for (const ChildByRole& step : path) {
    std::size_t index = step.index;
    // The index counts only children with the step's role, since it is lowered after the role has
    // matched. Among a button, a text and a button, index 1 of the button role passes the first
    // button, ignores the text and stops at the third child.
    auto child = std::find_if(node->children.begin(), node->children.end(),
                              [&](const Node* candidate) { return candidate->role() == step.role && index-- == 0; });
    if (child == node->children.end()) return nullptr;
    node = *child;
  }
  return handleFor(nodes_.at(node));
}

std::string Desktop::roleOf(const Element* element) const {
  auto node = nodeOf(element);
  return node ? node->role() : std::string();
}

void Desktop::destroy(Element* element) {
  if (auto node = nodeOf(element); node && !node->destroyed) destroyNode(*node);
}

void Desktop::later(Element* element, double seconds, std::function<void(Element*)> change) {
  // The timer holds the node weakly, so waiting neither keeps the element alive nor counts as a
  // live handle. If it is destroyed before the time comes, the change is skipped.
  runLoop_.after(seconds, [this, weak = std::weak_ptr<Node>(nodeOf(element)), change = std::move(change)] {
    if (std::shared_ptr<Node> node = weak.lock(); node && !node->destroyed) change(handleFor(node).get());
  });
}

void Desktop::destroyNode(Node& top, bool announced) {
  Node* parent = top.parent;
  if (parent) std::erase(parent->children, &top);
  std::vector<Node*> pending{&top};  // a loop, not recursion: trees may be very deep
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    if (auto record = nodes_.find(node); announced && record != nodes_.end())
      emit(record->second, kAXUIElementDestroyedNotification, record->second);
    node->destroyed = true;
    node->parent = nullptr;
    node->children.clear();
    insideWindow_.erase(node);
    nodes_.erase(node);  // a live handle keeps the record itself
  }
  if (announced && parent) announceLayoutChange(*parent);
}

// Zero stands for an element whose timeout was not set, and also for one set to zero.
float Desktop::messagingTimeout(const Element* element) const {
  auto found = timeouts_.find(serialOf(element));
  return found == timeouts_.end() ? 0.0f : found->second;
}

// --- accounting ---

std::size_t Desktop::requestCount(Request request, std::string_view name) const {
  // Counts from the log, which begin() fills only while recording is on. The counters behind
  // totalRequests() run regardless.
  return static_cast<std::size_t>(std::count_if(log_.begin(), log_.end(), [&](const RecordedRequest& logged) {
    return logged.request == request && logged.name == name;
  }));
}

std::size_t Desktop::requestCount(Request request, const Element* element) const {
  // A null or foreign element has serial 0, the number under which requests without an element,
  // such as creating one, are logged.
  std::uint64_t serial = serialOf(element);
  return static_cast<std::size_t>(std::count_if(log_.begin(), log_.end(), [&](const RecordedRequest& logged) {
    return logged.request == request && logged.element == serial;
  }));
}

std::size_t Desktop::totalRequests() const {
  std::size_t total = 0;
  for (std::size_t count : counts_) total += count;
  return total;
}

void Desktop::resetRequests() {
  std::fill(std::begin(counts_), std::end(counts_), 0);
  log_.clear();
}

// The gate for requests. Counting and logging come first, so failed requests are included, and a
// scripted failure wins over the other checks. Without an element the answer is success and `out`
// stays untouched, which suits the creating requests; with one, `out` is set only on success.
AXError Desktop::begin(Request request, const Element* element, std::string_view name, Node** out) {
  ++counts_[static_cast<std::size_t>(request)];
  std::shared_ptr<Node> node = element ? nodeOf(element) : nullptr;
  if (recording_) log_.push_back(RecordedRequest{request, node ? node->serial : 0, std::string(name)});
  if (AXError scripted = scriptedFailure(request, node.get(), name)) return scripted;
  if (!apiEnabled_) return kAXErrorAPIDisabled;
  if (!element) return kAXErrorSuccess;
  if (!node) return kAXErrorIllegalArgument;
  if (node->destroyed) return kAXErrorInvalidUIElement;
  // Answered without asking the application, so a hung one does not block them.
  const bool local = request == Request::GetPid || request == Request::SetMessagingTimeout;
  if (AXError timedOut = local ? kAXErrorSuccess : wait(*node)) return timedOut;
  *out = node.get();
  return kAXErrorSuccess;
}

// --- attributes ---

Ref<Object> Desktop::valueOf(Node& node, std::string_view name) {
  // Looks at stored attributes first, then at suppression, then at what the tree itself yields.
  // Null can mean a missing value or an unknown attribute; callers tell them apart by asking
  // whether the attribute is stored.
  if (NodeAttribute* attribute = node.attribute(name)) {
    if (!attribute->isElement) return attribute->value;
    std::shared_ptr<Node> target = attribute->element.lock();
    return target && !target->destroyed ? Ref<Object>(handleFor(target)) : nullptr;
  }
  if (node.lacks(name)) return nullptr;
  if (name == kAXParentAttribute) return node.parent ? Ref<Object>(handleFor(nodes_.at(node.parent))) : nullptr;
  bool windows = name == kAXWindowsAttribute;
  // The children and the windows share one loop: windows are the direct children with the window
  // role, and only an application has that list. Either array may be empty, which is still a
  // value.
  if (name == kAXChildrenAttribute || (windows && node.role() == kAXApplicationRole)) {
    std::vector<Ref<Object>> children;
    children.reserve(node.children.size());
    for (Node* child : node.children)
      if (!windows || child->role() == kAXWindowRole) children.push_back(handleFor(nodes_.at(child)));
    return Array::create(std::move(children));
  }
  if (name == kAXWindowAttribute && node.role() != kAXWindowRole) {
    // The nearest window above wins. A window does not get this attribute for itself.
    for (Node* ancestor = node.parent; ancestor; ancestor = ancestor->parent)
      if (ancestor->role() == kAXWindowRole) return handleFor(nodes_.at(ancestor));
  }
  return nullptr;
}

// Stored names come first in their own order, then the derived ones. The conditions for derived
// names must agree with valueOf(), or a name would be listed that has no value.
std::vector<std::string> Desktop::listedNames(const Node& node) const {
  std::vector<std::string> names;
  for (const NodeAttribute& attribute : node.attributes)
    if (attribute.listed) names.push_back(attribute.name);
  auto offer = [&](const char* derived, bool present) {
    // A stored attribute hides the derived name even when it is marked as not listed.
    bool explicitlyThere = std::any_of(node.attributes.begin(), node.attributes.end(),
                                       [&](const NodeAttribute& a) { return a.name == derived; });
    if (present && !explicitlyThere && !node.lacks(derived)) names.emplace_back(derived);
  };
  offer(kAXParentAttribute, node.parent != nullptr);
  // The set answers without climbing to the top for each element, which matters in deep trees.
  offer(kAXWindowAttribute, insideWindow_.count(&node) && node.role() != kAXWindowRole);
  offer(kAXWindowsAttribute, node.role() == kAXApplicationRole);
  offer(kAXChildrenAttribute, true);
  return names;
}

bool Desktop::windowHolds(const Node& node) const { return node.role() == kAXWindowRole || insideWindow_.count(&node); }

// Recomputes insideWindow_ for everything below a node whose role changed. The node's own entry
// depends on its ancestors and stays. A parent is handled before its children are pushed, so its
// entry is already right when they ask for it.
void Desktop::refreshInsideWindow(const Node& top) {
  std::vector<const Node*> pending(top.children.begin(), top.children.end());  // a loop: trees may be very deep
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (windowHolds(*node->parent))
      insideWindow_.insert(node);
    else
      insideWindow_.erase(node);
    pending.insert(pending.end(), node->children.begin(), node->children.end());
  }
}

AXError Desktop::copyAttributeValue(Element* element, const String* attribute, Object** out) {
  Node* node = nullptr;
  if (AXError error = begin(Request::CopyAttributeValue, element, attribute->text(), &node)) return error;
  Ref<Object> value = valueOf(*node, attribute->text());
  // A stored attribute without a value, such as a reference to a destroyed element, differs from
  // one the element does not have.
  if (!value) return node->attribute(attribute->text()) ? kAXErrorNoValue : kAXErrorAttributeUnsupported;
  *out = value.leak();
  return kAXErrorSuccess;
}

AXError Desktop::copyAttributeNames(Element* element, Array** out) {
  Node* node = nullptr;
  if (AXError error = begin(Request::CopyAttributeNames, element, {}, &node)) return error;
  std::vector<Ref<Object>> names;
  for (std::string& name : listedNames(*node)) names.push_back(String::create(std::move(name)));
  *out = Array::create(std::move(names)).leak();
  return kAXErrorSuccess;
}

AXError Desktop::copyActionNames(Element* element, Array** out) {
  Node* node = nullptr;
  if (AXError error = begin(Request::CopyActionNames, element, {}, &node)) return error;
  std::vector<Ref<Object>> names;
  for (const NodeAction& action : node->actions) names.push_back(String::create(action.name));
  *out = Array::create(std::move(names)).leak();
  return kAXErrorSuccess;
}

AXError Desktop::copyActionDescription(Element* element, const String* action, String** out) {
  Node* node = nullptr;
  if (AXError error = begin(Request::CopyActionDescription, element, action->text(), &node)) return error;
  for (const NodeAction& candidate : node->actions) {
    if (candidate.name != action->text()) continue;
    // An action that exists but has no description is reported differently from an unknown action.
    if (!candidate.description) return kAXErrorNoValue;
    *out = String::create(*candidate.description).leak();
    return kAXErrorSuccess;
  }
  return kAXErrorActionUnsupported;
}

AXError Desktop::copyMultipleAttributeValues(Element* element, const Array* attributes, std::uint32_t options,
                                             Array** out) {
  Node* node = nullptr;
  if (AXError error = begin(Request::CopyMultipleAttributeValues, element, {}, &node)) return error;
  std::vector<Ref<Object>> values;
  values.reserve(attributes->count());
  for (const Ref<Object>& item : attributes->items()) {
    const String* name = as<String>(item.get());
    // A failure scripted for one attribute of this request fails only that attribute's entry.
    AXError scripted = name ? scriptedFailure(Request::CopyMultipleAttributeValues, node, name->text()) : 0;
    Ref<Object> value = name && !scripted ? valueOf(*node, name->text()) : nullptr;
    // A failed attribute leaves an error value in its place, so that result i still belongs to
    // name i. With the stop option the first failure ends the request instead and `out` is not
    // set. An item that is not text counts as an unsupported attribute.
    if (!value) {
      AXError error = scripted                                ? scripted
                      : name && node->attribute(name->text()) ? kAXErrorNoValue
                                                              : kAXErrorAttributeUnsupported;
      if (options & kAXCopyMultipleAttributeOptionStopOnError) return error;
      value = AXValueCreate(error);
    }
    values.push_back(std::move(value));
  }
  *out = Array::create(std::move(values)).leak();
  return kAXErrorSuccess;
}

AXError Desktop::getAttributeValueCount(Element* element, const String* attribute, std::int64_t* count) {
  Node* node = nullptr;
  if (AXError error = begin(Request::GetAttributeValueCount, element, attribute->text(), &node)) return error;
  // The shortcut holds only for derived children; a stored or suppressed attribute of that name
  // must go through valueOf().
  if (attribute->text() == kAXChildrenAttribute && !node->attribute(kAXChildrenAttribute) &&
      !node->lacks(kAXChildrenAttribute)) {
    *count = static_cast<std::int64_t>(node->children.size());  // counted without making handles
    return kAXErrorSuccess;
  }
  Ref<Object> value = valueOf(*node, attribute->text());
  const Array* array = as<Array>(value.get());
  if (!array) return value ? kAXErrorIllegalArgument : kAXErrorAttributeUnsupported;
  *count = static_cast<std::int64_t>(array->count());
  return kAXErrorSuccess;
}

AXError Desktop::isAttributeSettable(Element* element, const String* attribute, bool* settable) {
  Node* node = nullptr;
  if (AXError error = begin(Request::IsAttributeSettable, element, attribute->text(), &node)) return error;
  if (NodeAttribute* explicitAttribute = node->attribute(attribute->text())) {
    *settable = explicitAttribute->settable;
    return kAXErrorSuccess;
  }
  // Derived attributes can be read but not set, so one that has a value answers false and one
  // without is unsupported.
  if (!valueOf(*node, attribute->text())) return kAXErrorAttributeUnsupported;
  *settable = false;
  return kAXErrorSuccess;
}

AXError Desktop::getPid(Element* element, pid_t* pid) {
  Node* node = nullptr;
  if (AXError error = begin(Request::GetPid, element, {}, &node)) return error;
  // The system-wide element belongs to no process; the 0 its node carries is not handed out.
  if (node == systemWide_.get()) return kAXErrorIllegalArgument;
  *pid = node->pid;
  return kAXErrorSuccess;
}

// Changes stored attributes marked settable and refuses others, derived ones included. The old
// value is compared before it is replaced, and the change is recorded in sets_ before it is
// announced, so a listener already finds it there.
AXError Desktop::setAttributeValue(Element* element, const String* attribute, const Object* value) {
  Node* node = nullptr;
  if (AXError error = begin(Request::SetAttributeValue, element, attribute->text(), &node)) return error;
  NodeAttribute* target = node->attribute(attribute->text());
  if (!target || !target->settable) return kAXErrorAttributeUnsupported;
  const bool equal = holdsEqual(target, value);
  target->value = Ref<Object>::retain(const_cast<Object*>(value));
  sets_.push_back(AttributeSet{node->serial, attribute->text(), target->value});
  if (attribute->text() == kAXRoleAttribute) refreshInsideWindow(*node);
  announceChange(nodes_.at(node), attribute->text(), equal);
  return kAXErrorSuccess;
}

// Records the action under the element's serial and leaves the tree as it is; what an action would
// bring about has to be simulated separately.
AXError Desktop::performAction(Element* element, const String* action) {
  Node* node = nullptr;
  if (AXError error = begin(Request::PerformAction, element, action->text(), &node)) return error;
  for (const NodeAction& candidate : node->actions) {
    if (candidate.name == action->text()) {
      performed_.push_back(PerformedAction{node->serial, action->text()});
      return kAXErrorSuccess;
    }
  }
  return kAXErrorActionUnsupported;
}

AXError Desktop::setMessagingTimeout(Element* element, float seconds) {
  Node* node = nullptr;
  if (AXError error = begin(Request::SetMessagingTimeout, element, {}, &node)) return error;
  timeouts_[node->serial] = seconds;
  return kAXErrorSuccess;
}

// --- element creation ---

Ref<Element> Desktop::createApplication(pid_t pid) {
  Node* unused = nullptr;
  // Called for the count and the log. Its result is ignored, so neither a scripted failure nor a
  // disabled interface prevents the element from being made.
  begin(Request::CreateApplication, nullptr, {}, &unused);
  auto root = roots_.find(pid);
  if (root != roots_.end()) return handleFor(root->second);
  // Like the real interface, an element is made for any process; requests on it then fail.
  auto ghost = newNode(pid, nullptr, kAXApplicationRole);
  // Destroying the node at once marks it invalid and removes it from nodes_, so the returned
  // handle becomes its only owner. Asking again for the same process makes another node with a new
  // serial.
  destroyNode(*ghost);
  return handleFor(ghost);
}

Ref<Element> Desktop::createSystemWide() {
  Node* unused = nullptr;
  begin(Request::CreateSystemWide, nullptr, {}, &unused);
  // Made on first use and kept, so later calls refer to the same node. It is not entered in
  // roots_, and with its children suppressed a request for them is answered as unsupported.
  if (!systemWide_) {
    systemWide_ = newNode(0, nullptr, kAXSystemWideRole);
    systemWide_->suppressed = {kAXChildrenAttribute};
  }
  return handleFor(systemWide_);
}

}  // namespace platform::sim
