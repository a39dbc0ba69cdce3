/*
 * Builds, reads, prints and compares values that hold one of several small structures in a shared
 * union. The kind tag says which union member is live, so reading, printing and comparing choose
 * the member by it. The create functions set tag and member together through one helper, and the
 * typed getters all pass through one checked read. A separate flag marks a value that keeps its
 * kind but has no contents to give.
 */
#include "platform/base/AXValue.h"

#include "platform/base/Format.h"

namespace platform {

// The caller must pair `kind` with the union member that belongs to it. Later reads trust the tag
// alone, so a wrong pair would make them read a member that was never stored.
template <class Contents>
Ref<AXValue> AXValue::holding(AXValueType kind, Contents AXValue::*slot, const Contents& contents) {
  Ref<AXValue> value = make<AXValue>(kind);
  value.get()->*slot = contents;
  return value;
}

Ref<AXValue> AXValueCreate(const CGPoint& point) { return AXValue::holding(kAXValueCGPointType, &AXValue::point_, point); }
Ref<AXValue> AXValueCreate(const CGSize& size) { return AXValue::holding(kAXValueCGSizeType, &AXValue::size_, size); }
Ref<AXValue> AXValueCreate(const CGRect& rect) { return AXValue::holding(kAXValueCGRectType, &AXValue::rect_, rect); }
Ref<AXValue> AXValueCreate(const CFRange& range) {
  return AXValue::holding(kAXValueCFRangeType, &AXValue::range_, range);
}
Ref<AXValue> AXValueCreate(AXError error) { return AXValue::holding(kAXValueAXErrorType, &AXValue::error_, error); }

Ref<AXValue> AXValue::createUnreadable(AXValueType kind) {
  Ref<AXValue> value = make<AXValue>(kind);
  // The kind stays visible to AXValueGetType, while every AXValueGetValue overload returns false
  // for this value.
  value->readable_ = false;
  return value;
}

AXValueType AXValueGetType(const Object* value) {
  const AXValue* structured = as<AXValue>(value);
  return structured ? structured->kind() : kAXValueIllegalType;
}

// `out` is untyped, so it must point to the structure that `kind` names; the typed overloads below
// guarantee that. Kinds must match exactly: asking a rectangle at 10,20 for a point gives false
// and leaves `out` untouched, although a rectangle contains a point.
bool readContents(const Object* value, AXValueType kind, void* out) {
  const AXValue* structured = as<AXValue>(value);
  if (!structured || structured->kind_ != kind || !structured->readable_) return false;
  switch (kind) {
    case kAXValueCGPointType: *static_cast<CGPoint*>(out) = structured->point_; return true;
    case kAXValueCGSizeType: *static_cast<CGSize*>(out) = structured->size_; return true;
    case kAXValueCGRectType: *static_cast<CGRect*>(out) = structured->rect_; return true;
    case kAXValueCFRangeType: *static_cast<CFRange*>(out) = structured->range_; return true;
    case kAXValueAXErrorType: *static_cast<AXError*>(out) = structured->error_; return true;
    default: return false;
  }
}

// A null `out` is turned away here, because readContents writes through the pointer without
// testing it.
bool AXValueGetValue(const Object* value, CGPoint* out) { return out && readContents(value, kAXValueCGPointType, out); }
bool AXValueGetValue(const Object* value, CGSize* out) { return out && readContents(value, kAXValueCGSizeType, out); }
bool AXValueGetValue(const Object* value, CGRect* out) { return out && readContents(value, kAXValueCGRectType, out); }
bool AXValueGetValue(const Object* value, CFRange* out) { return out && readContents(value, kAXValueCFRangeType, out); }
bool AXValueGetValue(const Object* value, AXError* out) { return out && readContents(value, kAXValueAXErrorType, out); }

std::string AXValue::description() const {
  // Tested before the switch, since the union holds no meaningful contents for such a value.
  if (!readable_) return format("<AXValue kind %u, unreadable>", {unsigned(kind_)});
  switch (kind_) {
    case kAXValueCGPointType: return format("<AXValue point x=%g y=%g>", {point_.x, point_.y});
    // %g keeps six significant digits, so a width of 1234567 prints as 1.23457e+06; the text is no
    // exact copy of the contents.
    case kAXValueCGSizeType: return format("<AXValue size w=%g h=%g>", {size_.width, size_.height});
    case kAXValueCGRectType:
      return format("<AXValue rect x=%g y=%g w=%g h=%g>",
                    {rect_.origin.x, rect_.origin.y, rect_.size.width, rect_.size.height});
    case kAXValueCFRangeType: return format("<AXValue range pos=%ld len=%ld>", {range_.location, range_.length});
    case kAXValueAXErrorType: return format("<AXValue error %d>", {error_});
    default: return "<AXValue>";
  }
}

bool AXValue::isEqual(const Object& other) const {
  const AXValue* value = as<AXValue>(&other);
  if (!value || value->kind_ != kind_ || value->readable_ != readable_) return false;
  // Two unreadable values of the same kind count as equal, as there are no contents to compare.
  if (!readable_) return true;
  switch (kind_) {
    // Coordinates compare exactly, without tolerance. A NaN makes two separate values unequal,
    // though `equal` still answers true for the same object because it compares pointers first.
    case kAXValueCGPointType: return point_.x == value->point_.x && point_.y == value->point_.y;
    case kAXValueCGSizeType: return size_.width == value->size_.width && size_.height == value->size_.height;
    case kAXValueCGRectType:
      return rect_.origin.x == value->rect_.origin.x && rect_.origin.y == value->rect_.origin.y &&
             rect_.size.width == value->rect_.size.width && rect_.size.height == value->rect_.size.height;
    case kAXValueCFRangeType: return range_.location == value->range_.location && range_.length == value->range_.length;
    case kAXValueAXErrorType: return error_ == value->error_;
    default: return true;
  }
}

}  // namespace platform
