#pragma once
// Elements of the accessibility bus: one handle per live remote element, keyed by its bus
// name and object path. An element known to be gone leaves the table, so a new element at
// the same path (a progress window's object reused for the next copy) is a new handle.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Accessibility.h"

namespace platform::lnx {

class ElementTable;

class AtspiElement final : public Element {
 public:
  AtspiElement(std::shared_ptr<ElementTable> table, std::string busName, std::string path);
  ~AtspiElement() override;

  const std::string& busName() const { return busName_; }
  const std::string& path() const { return path_; }
  bool isSystemWide() const { return busName_.empty() && path_.empty(); }
  bool isApplication() const;
  bool isGone() const { return gone_; }
  // Whether it was handed out on an accessibility bus that has since ended: it may be there
  // still, but cannot be seen.
  bool isRetired() const { return retired_; }

  // The process of an application element made for a process not on the desktop, else -1.
  pid_t processWithoutApplication = -1;
  // This element's own messaging timeout in seconds; 0 uses the system-wide one.
  float timeout = 0;
  // What never changes in an element's life, read once.
  std::optional<std::uint32_t> role;
  std::optional<std::uint32_t> interfaces;
  // What the event translation has announced of this element, so that nothing is told twice.
  bool creationDelivered = false;
  bool destructionDelivered = false;

 private:
  friend class ElementTable;
  std::shared_ptr<ElementTable> table_;
  std::string busName_;
  std::string path_;
  bool gone_ = false;
  bool retired_ = false;
};

class ElementTable : public std::enable_shared_from_this<ElementTable> {
 public:
  // The one handle of the remote element (owned); the system-wide element has no bus name.
  Ref<AtspiElement> copyElement(const std::string& busName, const std::string& path);
  // The live handle of an element, borrowed, or null when none exists.
  AtspiElement* find(const std::string& busName, const std::string& path) const;
  // Every handle of the element whose end has not been told yet, borrowed: those a read found
  // gone before the events of its end came, then the live one. A read may learn of an element's
  // end before its events, and what comes before them (its hiding, its children's going) may
  // name its path again and so make a live handle beside the one that is subscribed to.
  std::vector<AtspiElement*> untoldEnds(const std::string& busName, const std::string& path) const;
  // Every live handle of an application's elements, gone ones included.
  std::vector<AtspiElement*> elementsOf(const std::string& busName) const;
  void markGone(AtspiElement* element);
  // Retires every handle of the bus's elements: a new bus may give their names to others.
  void retireAll();
  // Handles alive now, gone ones included.
  std::size_t liveHandles() const { return all_.size(); }
  // Whether a handle (gone ones included, retired ones not) exists of any of the application's
  // elements, or of this one. From any thread: the bus's thread drops events nobody holds.
  bool holdsAny(const std::string& busName) const;
  bool holds(const std::string& busName, const std::string& path) const;

 private:
  friend class AtspiElement;
  void forget(AtspiElement* element);
  void held(const AtspiElement& element, int change);

  // By bus name, then path: looked up without copying either.
  std::unordered_map<std::string, std::unordered_map<std::string, AtspiElement*>> elements_;
  std::set<AtspiElement*> all_;
  // The handles not retired, counted by bus name and path (a gone handle and its successor
  // may share a path); the main thread changes it under the lock.
  mutable std::mutex heldLock_;
  std::unordered_map<std::string, std::unordered_map<std::string, int>> held_;
};

// The handle as a bus element, or null for anything else.
AtspiElement* asAtspi(Element* element);

}  // namespace platform::lnx
