#pragma once
// Attribute values: text, numbers and booleans, collections, dates, data and URLs.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Object.h"

namespace platform {

class String final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::String;
  explicit String(std::string text) : text_(std::move(text)) {}
  static Ref<String> create(std::string text) { return make<String>(std::move(text)); }

  TypeID typeID() const override { return kTypeID; }
  std::string description() const override { return text_; }
  bool isEqual(const Object& other) const override;

  const std::string& text() const { return text_; }
  std::size_t length() const { return text_.size(); }
  bool isEqualToString(const String* other) const { return other && other->text_ == text_; }
  // floatValue: leading white space skipped, the leading decimal number read, 0 when there is none.
  float floatValue() const;

 private:
  std::string text_;
};

// A process-lived, interned text for a constant name ("AXTitle"); never released.
String* str(std::string_view text);

// Numbers and booleans: the boxed-value class.
class Number final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Number;
  enum class Kind : std::uint8_t { Integer, Floating, Boolean };

  Number(Kind kind, std::int64_t integer, double floating) : kind_(kind), integer_(integer), floating_(floating) {}
  static Ref<Number> integer(std::int64_t value) { return make<Number>(Kind::Integer, value, double(value)); }
  static Ref<Number> floating(double value);
  // The two boolean constants; never released.
  static Number* boolean(bool value);

  TypeID typeID() const override { return kind_ == Kind::Boolean ? TypeID::Boolean : TypeID::Number; }
  std::string description() const override;
  bool isEqual(const Object& other) const override;

  Kind kind() const { return kind_; }
  double doubleValue() const { return floating_; }
  std::int64_t longValue() const;
  std::int32_t intValue() const { return static_cast<std::int32_t>(longValue()); }
  bool boolValue() const { return kind_ == Kind::Floating ? floating_ != 0.0 : integer_ != 0; }

 private:
  Kind kind_;
  std::int64_t integer_;
  double floating_;
};

// Numbers and booleans alike (membership of the boxed-value class).
Number* asNumber(const Object* object);

class Array final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Array;
  explicit Array(bool isMutable, std::size_t capacity = 0) : mutable_(isMutable) { items_.reserve(capacity); }
  static Ref<Array> create(std::vector<Ref<Object>> items = {});
  static Ref<Array> createMutable(std::size_t capacity = 0) { return make<Array>(true, capacity); }
  static Ref<Array> ofStrings(std::initializer_list<std::string_view> texts);

  TypeID typeID() const override { return kTypeID; }
  std::string description() const override;
  bool isEqual(const Object& other) const override;

  bool isMutable() const { return mutable_; }
  std::size_t count() const { return items_.size(); }
  std::size_t capacity() const { return items_.capacity(); }
  Object* at(std::size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
  // Index of the first item equal to `object`, or npos (indexOfObject:).
  std::size_t indexOf(const Object* object) const;
  void append(Ref<Object> item) { items_.push_back(std::move(item)); }
  const std::vector<Ref<Object>>& items() const { return items_; }
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  bool mutable_;
  std::vector<Ref<Object>> items_;
};

// Text keys, kept in insertion order so that descriptions and tests are deterministic.
class Dictionary final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Dictionary;
  explicit Dictionary(std::size_t capacity = 0) { entries_.reserve(capacity); }
  static Ref<Dictionary> create(std::size_t capacity = 0) { return make<Dictionary>(capacity); }

  TypeID typeID() const override { return kTypeID; }
  std::string description() const override;
  bool isEqual(const Object& other) const override;

  Object* get(std::string_view key) const;
  void set(std::string_view key, Ref<Object> value);
  // The others keep their order; a missing key changes nothing.
  void remove(std::string_view key);
  std::size_t count() const { return entries_.size(); }
  const std::vector<std::pair<std::string, Ref<Object>>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, Ref<Object>>> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

// A point in time: seconds on the platform clock.
class Date final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Date;
  explicit Date(double seconds) : seconds_(seconds) {}
  static Ref<Date> create(double seconds) { return make<Date>(seconds); }

  TypeID typeID() const override { return kTypeID; }
  std::string description() const override;
  bool isEqual(const Object& other) const override;

  double seconds() const { return seconds_; }
  // compare: -1 (ascending: this is earlier), 0 (same), 1 (descending).
  int compare(const Date& other) const { return seconds_ < other.seconds_ ? -1 : seconds_ > other.seconds_ ? 1 : 0; }

 private:
  double seconds_;
};

class Data final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Data;
  explicit Data(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  static Ref<Data> create(std::vector<std::uint8_t> bytes) { return make<Data>(std::move(bytes)); }

  TypeID typeID() const override { return kTypeID; }
  std::string description() const override;
  bool isEqual(const Object& other) const override;
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class URL final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::URL;
  explicit URL(std::string text) : text_(std::move(text)) {}
  // URLWithString: null when the text is not a well-formed absolute URL.
  static Ref<URL> withString(std::string_view text);
  // A file URL for an absolute path; a directory URL ends in "/".
  static Ref<URL> fileURL(std::string_view path, bool isDirectory);

  TypeID typeID() const override { return kTypeID; }
  std::string description() const override { return text_; }
  bool isEqual(const Object& other) const override;

  const std::string& text() const { return text_; }
  bool isFileURL() const { return text_.rfind("file://", 0) == 0; }
  // The path of a file URL, without a trailing "/" (empty for other URLs).
  std::string path() const;

 private:
  std::string text_;
};

}  // namespace platform
