#include "platform/linux/AtspiElement.h"

#include "platform/linux/AtspiBus.h"

namespace platform::lnx {

AtspiElement::AtspiElement(std::shared_ptr<ElementTable> table, std::string busName, std::string path)
    : table_(std::move(table)), busName_(std::move(busName)), path_(std::move(path)) {
  table_->all_.insert(this);
  table_->held(*this, 1);
}

AtspiElement::~AtspiElement() {
  table_->forget(this);
  table_->all_.erase(this);
  if (!retired_) table_->held(*this, -1);
}

bool AtspiElement::isApplication() const { return !isSystemWide() && path_ == kRootPath; }

Ref<AtspiElement> ElementTable::copyElement(const std::string& busName, const std::string& path) {
  if (AtspiElement* found = find(busName, path)) return Ref<AtspiElement>::retain(found);
  Ref<AtspiElement> made = make<AtspiElement>(shared_from_this(), busName, path);
  elements_[busName][path] = made.get();
  return made;
}

AtspiElement* ElementTable::find(const std::string& busName, const std::string& path) const {
  auto application = elements_.find(busName);
  if (application == elements_.end()) return nullptr;
  auto found = application->second.find(path);
  return found == application->second.end() ? nullptr : found->second;
}

std::vector<AtspiElement*> ElementTable::untoldEnds(const std::string& busName, const std::string& path) const {
  std::vector<AtspiElement*> found;
  for (AtspiElement* element : all_)
    if (element->gone_ && !element->retired_ && !element->destructionDelivered && element->busName_ == busName &&
        element->path_ == path)
      found.push_back(element);
  if (AtspiElement* live = find(busName, path)) found.push_back(live);
  return found;
}

std::vector<AtspiElement*> ElementTable::elementsOf(const std::string& busName) const {
  std::vector<AtspiElement*> found;
  for (AtspiElement* element : all_)
    if (element->busName_ == busName && !element->retired_) found.push_back(element);
  return found;
}

void ElementTable::markGone(AtspiElement* element) {
  element->gone_ = true;
  forget(element);
}

void ElementTable::retireAll() {
  // The system-wide element, and those of processes not on the desktop, belong to no bus.
  for (AtspiElement* element : all_)
    if (!element->busName_.empty()) element->retired_ = true;
  std::erase_if(elements_, [](const auto& application) { return !application.first.empty(); });
  std::lock_guard<std::mutex> hold(heldLock_);
  std::erase_if(held_, [](const auto& application) { return !application.first.empty(); });
}

bool ElementTable::holdsAny(const std::string& busName) const {
  std::lock_guard<std::mutex> hold(heldLock_);
  return held_.count(busName) != 0;
}

bool ElementTable::holds(const std::string& busName, const std::string& path) const {
  std::lock_guard<std::mutex> hold(heldLock_);
  auto application = held_.find(busName);
  return application != held_.end() && application->second.count(path) != 0;
}

void ElementTable::held(const AtspiElement& element, int change) {
  std::lock_guard<std::mutex> hold(heldLock_);
  auto& paths = held_[element.busName_];
  if ((paths[element.path_] += change) == 0) paths.erase(element.path_);
  if (paths.empty()) held_.erase(element.busName_);
}

void ElementTable::forget(AtspiElement* element) {
  auto application = elements_.find(element->busName_);
  if (application == elements_.end()) return;
  auto found = application->second.find(element->path_);
  // The pointer is compared because the path may have a new handle by now: if A at some path is
  // marked gone and B is made there, A's destructor comes here again, finds B and must leave it.
  if (found != application->second.end() && found->second == element) application->second.erase(found);
  if (application->second.empty()) elements_.erase(application);
}

AtspiElement* asAtspi(Element* element) { return dynamic_cast<AtspiElement*>(element); }

}  // namespace platform::lnx
