#pragma once
// The simulated desktop's element records and their handles; private to the simulation.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"

namespace platform::sim {

struct Node;

struct NodeAttribute {
  std::string name;
  Ref<Object> value;            // a value that is not an element
  std::weak_ptr<Node> element;  // an element value, held weakly so trees never keep handles alive
  bool isElement = false;
  bool settable = false;
  bool listed = true;
};

struct NodeAction {
  std::string name;
  std::optional<std::string> description;
};

struct Node {
  std::uint64_t serial = 0;
  pid_t pid = -1;
  std::string id;
  std::vector<NodeAttribute> attributes;  // "AXRole" first
  std::vector<NodeAction> actions;
  std::vector<std::string> suppressed;    // derived attributes this element lacks
  Node* parent = nullptr;                 // null at the top and once destroyed
  Node* topLevel = nullptr;               // the application's child it is below (or is); null for the application
  std::vector<Node*> children;            // owned through the desktop's node table
  bool destroyed = false;
  Element* handle = nullptr;              // the one live handle, if any

  // The "AXRole" text; empty when a test has set a role that is not text.
  const std::string& role() const;
  NodeAttribute* attribute(std::string_view name);
  bool lacks(std::string_view derived) const;
  static const std::string& emptyText();
};

// Shared by the desktop and its handles, so a handle outliving its desktop stays harmless.
struct DesktopShared {
  std::uint64_t identity;
  std::size_t liveHandles = 0;
};

class SimElement final : public Element {
 public:
  SimElement(std::shared_ptr<DesktopShared> desktop, std::shared_ptr<Node> node);
  ~SimElement() override;
  std::string description() const override;

  const std::shared_ptr<DesktopShared>& desktop() const { return desktop_; }
  const std::shared_ptr<Node>& node() const { return node_; }

 private:
  std::shared_ptr<DesktopShared> desktop_;
  std::shared_ptr<Node> node_;
};

}  // namespace platform::sim
