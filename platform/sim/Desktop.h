#pragma once
// The simulated desktop: running applications with element trees, served through the
// accessibility interface, with observers that deliver notifications on its main run loop,
// its clock, and the workspace's launch and termination notifications. A test owns one
// instance; while it lives it is the installed accessibility service, run loop, clock and
// notification centre. It records every request it is asked (counts always, a log of
// requests with their element and name while recording is on), serves scripted failures,
// and counts the element handles that are alive.
//
// By default it is kinder than a real desktop; each of these switches makes it less so:
//   delivery()          notifications late, twice, reordered or dropped (platform/sim/Delivery.h)
//   SimFinder's CopyWindow::lateBy   a window announced before its title and children exist
//   quit(pid, QuitStyle::Silent)     an application that ends without destroying its elements
//   setChangeNotices()  change notifications only for real changes, or several per change
//   failRequest(..., times)          a request that fails a number of times, or always
//   hang()              requests that block up to the messaging timeout, moving the clock

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/WorkspaceNotifications.h"
#include "platform/sim/Delivery.h"
#include "platform/sim/SimRunLoop.h"

namespace platform::sim {

enum class Request : std::uint8_t {
  CopyAttributeValue,
  CopyAttributeNames,
  CopyActionNames,
  CopyActionDescription,
  CopyMultipleAttributeValues,
  CopyElementAtPosition,
  GetAttributeValueCount,
  IsAttributeSettable,
  GetPid,
  SetAttributeValue,
  PerformAction,
  SetMessagingTimeout,
  CreateApplication,
  CreateSystemWide,
  ObserverCreate,
  ObserverAddNotification,
  ObserverRemoveNotification,
  kCount,
};

const char* nameOfRequest(Request request);

struct AppInfo {
  std::string bundleIdentifier;
  std::string name;
  std::string bundlePath;
  // As a desktop entry's Categories tell them ("FileManager").
  std::vector<std::string> categories = {};
};

struct Application {
  pid_t pid = -1;
  AppInfo info;
  bool running = false;
};

// One request as the log keeps it: the element by its serial number (0 for none).
struct RecordedRequest {
  Request request;
  std::uint64_t element;
  std::string name;
};

struct PerformedAction {
  std::uint64_t element;
  std::string action;
};

struct AttributeSet {
  std::uint64_t element;
  std::string attribute;
  Ref<Object> value;
};

// How an application ends: destroying every element, each with its "AXUIElementDestroyed"
// (a kind desktop), or silently, as a real service's application that exits.
enum class QuitStyle : std::uint8_t { Destroying, Silent };

// The notifications a change of "AXValue", "AXTitle" or "AXSize" sends ("AXValueChanged",
// "AXTitleChanged", "AXResized"), on the element itself.
struct ChangeNotices {
  std::size_t perChange = 1;  // several, as a real label's change arrives
  bool whenEqual = true;      // false: setting an equal value sends nothing
};

struct Node;
struct DesktopShared;

class Desktop : public AccessibilityService, public WorkspaceNotificationService {
 public:
  Desktop();
  ~Desktop() override;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // --- applications and trees ---
  // Starts an application whose element tree is `tree` (its first line is the application
  // element). Returns its new process identifier, or -1 when the tree text is malformed
  // (see lastError()).
  pid_t launch(const AppInfo& info, std::string_view tree);
  // Ends the application: its elements are destroyed and its requests fail from then on;
  // the workspace posts NSWorkspaceDidTerminateApplicationNotification after the
  // destruction notifications (none when silent).
  void quit(pid_t pid, QuitStyle style = QuitStyle::Destroying);
  const Application* application(pid_t pid) const;
  // Running applications in launch order.
  std::vector<const Application*> runningApplications() const;

  // The live element with that #id in the application's tree, or null.
  Ref<Element> element(pid_t pid, std::string_view id);
  // Adds the elements of `tree` as the last children of `parent`; returns the first added.
  Ref<Element> addChildren(Element* parent, std::string_view tree);
  // Adds one child with role `role` only: fast enough for very large trees.
  Ref<Element> addChild(Element* parent, std::string_view role);
  // Sets or replaces an attribute; an explicit "AXParent" or "AXChildren" overrides the tree's.
  void setAttribute(Element* element, std::string_view name, Ref<Object> value, bool settable = false,
                    bool listed = true);
  void removeAttribute(Element* element, std::string_view name);
  // The element's children, for drivers of simulated applications: not a request, not counted.
  std::vector<Ref<Element>> children(Element* element);
  // The element reached from `element` by taking, at each step of `path`, the `index`th
  // child (from 0) with that role; null when there is none. For drivers too, and cheap: no
  // handle is made for the elements passed over.
  struct ChildByRole {
    std::string_view role;
    std::size_t index = 0;
  };
  Ref<Element> descendant(Element* element, std::initializer_list<ChildByRole> path);
  // The element's role, for drivers: not a request, not counted; empty for a foreign handle.
  std::string roleOf(const Element* element) const;
  // Destroys the element and its subtree: every later request on them fails.
  void destroy(Element* element);
  // Runs `change` with the element `seconds` of simulated time from now, if the element is
  // still there; until then the element is not held.
  void later(Element* element, double seconds, std::function<void(Element*)> change);
  // The serial number that identifies an element's node in logs (0 for a foreign handle).
  std::uint64_t serialOf(const Element* element) const;
  const std::string& lastError() const { return lastError_; }

  // --- time and events ---
  SimClock& clock() { return clock_; }
  SimRunLoop& runLoop() { return runLoop_; }
  // Subscriptions to this desktop's elements now, over all observers.
  std::size_t subscriptionCount() const;
  // How notifications reach the layer's subscriptions: the delivery switches.
  Delivery& delivery() { return delivery_; }
  void setChangeNotices(ChangeNotices notices) { changeNotices_ = notices; }

  // --- the switch for access for assistive devices ---
  // A change is announced to the workspace's observers, as a real desktop does.
  void setAPIEnabled(bool enabled) {
    if (enabled == apiEnabled_) return;
    apiEnabled_ = enabled;
    postWorkspaceNotification(kAXAPIEnabledDidChangeNotification, nullptr);
  }

  // --- scripted failures and hangs ---
  static constexpr std::size_t kAlways = std::numeric_limits<std::size_t>::max();
  // Makes `request` fail with `code` for `element` (null: any element) and `name` (the
  // attribute, action or notification; empty: any), for the next `times` such requests. For
  // a multiple-attribute request a named failure fails only that attribute's entry, which
  // then holds an error value.
  void failRequest(Request request, Element* element = nullptr, std::string_view name = {},
                   AXError code = kAXErrorCannotComplete, std::size_t times = kAlways);
  void clearFailures() { failures_.clear(); }

  // The messaging timeout of a request on an element: its own, else its application
  // element's, else the system-wide element's (each as set through
  // AXUIElementSetMessagingTimeout; 0 leaves it unset), else this.
  static constexpr double kDefaultMessagingTimeout = 6.0;
  static constexpr double kForever = std::numeric_limits<double>::infinity();
  // The application (every element of it) or the element stops answering for `seconds` of
  // simulated time from now. A request on it then blocks, and the clock moves by what it
  // cost: the rest of the hang, after which it goes on, or the messaging timeout when that
  // comes first, after which it fails with kAXErrorCannotComplete.
  void hang(pid_t pid, double seconds = kForever);
  void hang(Element* element, double seconds = kForever);
  void clearHangs();

  // --- accounting ---
  std::size_t requestCount(Request request) const { return counts_[static_cast<std::size_t>(request)]; }
  std::size_t requestCount(Request request, std::string_view name) const;
  std::size_t requestCount(Request request, const Element* element) const;
  std::size_t totalRequests() const;
  void resetRequests();
  // The per-request log costs memory on very large runs; counts are kept either way.
  void setRecording(bool recording) { recording_ = recording; }
  const std::vector<RecordedRequest>& requestLog() const { return log_; }
  // Element handles alive now.
  std::size_t liveHandles() const;
  const std::vector<PerformedAction>& performedActions() const { return performed_; }
  const std::vector<AttributeSet>& attributeSets() const { return sets_; }
  // The messaging timeout last set on the element, or 0.
  float messagingTimeout(const Element* element) const;

  // --- stacking order and hit tests ---
  // A hit test looks at the applications front first, within an application at its windows
  // in child order (the first is in front), and within a window for the deepest element
  // whose "AXPosition" and "AXSize" frame holds the point (top and left edges in, bottom
  // and right edges out), a later sibling lying above an earlier one. The system-wide
  // element hit-tests every application; any other element its own application.
  struct HitTest {
    std::uint64_t element;
    float x, y;
  };
  // Puts the application in front of the others (launching one puts it in front too).
  void raiseApplication(pid_t pid);
  // The running applications, front first.
  std::vector<pid_t> applicationOrder() const;
  // Every hit test asked while recording, with the position exactly as it arrived.
  const std::vector<HitTest>& hitTests() const { return hitTests_; }

  // --- AccessibilityService ---
  bool apiEnabled() override { return apiEnabled_; }
  Ref<Element> createApplication(pid_t pid) override;
  Ref<Element> createSystemWide() override;
  AXError copyAttributeValue(Element* element, const String* attribute, Object** out) override;
  AXError copyAttributeNames(Element* element, Array** out) override;
  AXError copyActionNames(Element* element, Array** out) override;
  AXError copyActionDescription(Element* element, const String* action, String** out) override;
  AXError copyMultipleAttributeValues(Element* element, const Array* attributes, std::uint32_t options,
                                      Array** out) override;
  AXError copyElementAtPosition(Element* element, float x, float y, Element** out) override;
  AXError getAttributeValueCount(Element* element, const String* attribute, std::int64_t* count) override;
  AXError isAttributeSettable(Element* element, const String* attribute, bool* settable) override;
  AXError getPid(Element* element, pid_t* pid) override;
  AXError setAttributeValue(Element* element, const String* attribute, const Object* value) override;
  AXError performAction(Element* element, const String* action) override;
  AXError setMessagingTimeout(Element* element, float seconds) override;
  AXError observerCreate(pid_t pid) override;
  AXError observerAddNotification(Observer* observer, Element* element, const String* notification) override;
  AXError observerRemoveNotification(Observer* observer, Element* element, const String* notification) override;

  // --- WorkspaceNotificationService ---
  std::uint64_t addObserver(const String* name, WorkspaceNotificationHandler handler) override;
  void removeObserver(std::uint64_t token) override;

 private:
  struct Failure {
    Request request;
    std::shared_ptr<Node> node;
    std::string name;
    AXError code;
    std::size_t remaining;
  };

  std::shared_ptr<Node> newNode(pid_t pid, Node* parent, std::string role);
  Ref<Element> handleFor(const std::shared_ptr<Node>& node);
  std::shared_ptr<Node> nodeOf(const Element* element) const;
  // Counts and logs the request, then gives the code it must fail with (0 to go on):
  // a scripted failure, the switch being off, or an element that is foreign or gone.
  AXError scriptedFailure(Request request, const Node* node, std::string_view name);
  // Blocks a request on a hung element for what it costs; kAXErrorCannotComplete when it timed out.
  AXError wait(const Node& node);
  double timeoutFor(const Node& node) const;
  AXError begin(Request request, const Element* element, std::string_view name, Node** node);
  // The value of an attribute as the element answers it, listed or not; null when it has none.
  Ref<Object> valueOf(Node& node, std::string_view attribute);
  std::vector<std::string> listedNames(const Node& node) const;
  // Whether the children of `node` lie inside a window: it is one, or lies inside one.
  bool windowHolds(const Node& node) const;
  // After `node`'s role changed: whether each of its descendants lies inside a window.
  void refreshInsideWindow(const Node& node);
  Ref<Element> buildTree(pid_t pid, Node* parent, std::string_view tree);
  void destroyNode(Node& node, bool announced = true);
  // Reports `notification` about `subject` on `target` to the layer's observers.
  void emit(const std::shared_ptr<Node>& target, std::string_view notification, const std::shared_ptr<Node>& subject);
  // Sends the change notices of a set attribute; `equal` when the value set equals the old one.
  void announceChange(const std::shared_ptr<Node>& node, std::string_view attribute, bool equal);
  void announceIfWindow(const Node& node);
  // A child added below `parent`, or taken away, changes the layout of the window it is in.
  void announceLayoutChange(Node& parent);
  // An application's launch or termination, with its identity as user information.
  void postApplicationNotification(const char* name, const Application& application);
  void postWorkspaceNotification(const char* name, Ref<Dictionary> userInfo);

  SimClock clock_;
  SimRunLoop runLoop_{clock_};
  Delivery delivery_{runLoop_, clock_};
  ChangeNotices changeNotices_;
  std::shared_ptr<DesktopShared> shared_;
  std::vector<std::pair<std::uint64_t, std::pair<std::string, WorkspaceNotificationHandler>>> workspaceObservers_;
  std::uint64_t nextToken_ = 1;
  bool apiEnabled_ = true;
  bool recording_ = true;
  pid_t nextPid_ = 100;
  std::uint64_t nextSerial_ = 1;
  std::string lastError_;
  std::vector<Application> applications_;
  std::unordered_map<pid_t, std::shared_ptr<Node>> roots_;
  std::unordered_map<const Node*, std::shared_ptr<Node>> nodes_;  // every live node, owned
  // The live nodes with a window among their ancestors, kept as nodes come, go and change
  // role, so that listing an element's attributes does not walk its ancestors.
  std::unordered_set<const Node*> insideWindow_;
  std::shared_ptr<Node> systemWide_;
  std::vector<Failure> failures_;
  std::size_t counts_[static_cast<std::size_t>(Request::kCount)] = {};
  std::vector<RecordedRequest> log_;
  std::vector<PerformedAction> performed_;
  std::vector<AttributeSet> sets_;
  std::unordered_map<std::uint64_t, float> timeouts_;
  std::unordered_map<pid_t, double> hungApplications_;      // until when
  std::unordered_map<std::uint64_t, double> hungElements_;  // by serial, until when
  std::vector<pid_t> raised_;  // launched or raised, the last in front; each once
  std::vector<HitTest> hitTests_;
  Installed<AccessibilityService> installation_;
  Installed<ClockService> clockInstallation_{clock_};
  Installed<RunLoopService> runLoopInstallation_{runLoop_};
  Installed<WorkspaceNotificationService> notificationInstallation_;
};

}  // namespace platform::sim
