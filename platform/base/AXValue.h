#pragma once
// Structured attribute values: point, size, rectangle, range, or an error in place of a value.

#include <cstdint>

#include "platform/base/AXError.h"
#include "platform/base/Object.h"

namespace platform {

struct CGPoint {
  double x = 0, y = 0;
};
struct CGSize {
  double width = 0, height = 0;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};
struct CFRange {
  std::int64_t location = 0, length = 0;
};

enum AXValueType : std::uint32_t {
  kAXValueIllegalType = 0,  // anything that is not a structured value
  kAXValueCGPointType = 1,
  kAXValueCGSizeType = 2,
  kAXValueCGRectType = 3,
  kAXValueCFRangeType = 4,
  kAXValueAXErrorType = 5,
};

class AXValue final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::AXValue;
  TypeID typeID() const override { return kTypeID; }
  std::string description() const override;
  bool isEqual(const Object& other) const override;

  AXValueType kind() const { return kind_; }

  // A structured value whose contents cannot be taken out (a defective platform answer).
  static Ref<AXValue> createUnreadable(AXValueType kind);

  explicit AXValue(AXValueType kind) : kind_(kind) {}

 private:
  friend Ref<AXValue> AXValueCreate(const CGPoint&);
  friend Ref<AXValue> AXValueCreate(const CGSize&);
  friend Ref<AXValue> AXValueCreate(const CGRect&);
  friend Ref<AXValue> AXValueCreate(const CFRange&);
  friend Ref<AXValue> AXValueCreate(AXError);
  friend bool readContents(const Object*, AXValueType, void*);
  // A new value of `kind` whose contents are `contents`, stored in `slot`.
  template <class Contents>
  static Ref<AXValue> holding(AXValueType kind, Contents AXValue::*slot, const Contents& contents);

  AXValueType kind_;
  bool readable_ = true;
  union {
    CGPoint point_;
    CGSize size_;
    CGRect rect_;
    CFRange range_;
    AXError error_ = 0;
  };
};

Ref<AXValue> AXValueCreate(const CGPoint& point);
Ref<AXValue> AXValueCreate(const CGSize& size);
Ref<AXValue> AXValueCreate(const CGRect& rect);
Ref<AXValue> AXValueCreate(const CFRange& range);
Ref<AXValue> AXValueCreate(AXError error);

// The structured kind of any value: kAXValueIllegalType (0) for anything that is not structured.
AXValueType AXValueGetType(const Object* value);

// The contents of a value of exactly that kind: false, and nothing written, otherwise.
bool AXValueGetValue(const Object* value, CGPoint* out);
bool AXValueGetValue(const Object* value, CGSize* out);
bool AXValueGetValue(const Object* value, CGRect* out);
bool AXValueGetValue(const Object* value, CFRange* out);
bool AXValueGetValue(const Object* value, AXError* out);

}  // namespace platform
