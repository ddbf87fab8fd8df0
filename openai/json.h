#pragma once
// The JSON layer of the REST client: a small document model that keeps what
// the converters rely on (members in the order added, a null member counts as
// present, a number keeps the text it was read with, text that does not parse
// gives no value), the stateless wrapper over it, and the base converter with
// the primitive conversions every record conversion uses.
//
// A missing value is a null pointer, distinct from a JSON null node. Trees are
// owned through std::unique_ptr; a node added to an object or array is owned
// by it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "openai/utils.h"

namespace openai {

enum class TJsonKind { Null, Boolean, Number, String, Array, Object };

class TJsonValue {
 public:
  using Member = std::pair<std::string, std::unique_ptr<TJsonValue>>;

  static std::unique_ptr<TJsonValue> MakeNull();
  static std::unique_ptr<TJsonValue> MakeBoolean(bool value);
  // `text` must be a JSON number literal; it is kept as written.
  static std::unique_ptr<TJsonValue> MakeNumber(std::string text);
  static std::unique_ptr<TJsonValue> MakeString(std::string text);
  static std::unique_ptr<TJsonValue> MakeArray();
  static std::unique_ptr<TJsonValue> MakeObject();

  TJsonKind Kind() const { return FKind; }
  bool BooleanValue() const { return FBoolean; }
  // The string's text, or the number's literal text.
  const std::string& Text() const { return FText; }
  const std::vector<std::unique_ptr<TJsonValue>>& Elements() const { return FElements; }
  const std::vector<Member>& Members() const { return FMembers; }

  void Add(std::unique_ptr<TJsonValue> element);
  void Add(std::string name, std::unique_ptr<TJsonValue> value);
  // The first member of that exact name, or null.
  const TJsonValue* Find(std::string_view name) const;

  // Compact text: no white space, characters above code 127 as they are.
  std::string ToJson() const;
  // Parses a whole text; anything that is not one JSON value (with white
  // space around it) gives null. Nesting deeper than 512 levels is refused
  // the same way, so hostile input cannot exhaust the stack.
  static std::unique_ptr<TJsonValue> Parse(std::string_view text);

 private:
  explicit TJsonValue(TJsonKind kind) : FKind(kind) {}
  void WriteTo(std::string& out) const;

  TJsonKind FKind;
  bool FBoolean = false;
  std::string FText;
  std::vector<std::unique_ptr<TJsonValue>> FElements;
  std::vector<Member> FMembers;
};

using TJsonValuePtr = std::unique_ptr<TJsonValue>;

// Stateless layer over the document model; one shared instance serves every
// thread (DefaultJsonWrapper).
class TJsonWrapper {
 public:
  virtual ~TJsonWrapper() = default;

  virtual TJsonValuePtr StringToJsonValue(const std::string& Value);
  // The node's text when it is a string or a number, else empty text.
  virtual std::string StringFromJsonValue(const TJsonValue* Value);
  virtual TJsonValuePtr IntegerToJsonValue(int32_t Value);
  // 0 unless a number; 0 when its text is floating-point (IsFloatingPoint);
  // else the text as a 32-bit integer, EConvertError when it is not one.
  virtual int32_t IntegerFromJsonValue(const TJsonValue* Value);
  virtual TJsonValuePtr Int64ToJsonValue(int64_t Value);
  virtual int64_t Int64FromJsonValue(const TJsonValue* Value);
  // Raises EConvertError for a value that is not finite: JSON has no text for it.
  virtual TJsonValuePtr DoubleToJsonValue(double Value);
  virtual double DoubleFromJsonValue(const TJsonValue* Value);
  virtual TJsonValuePtr BooleanToJsonValue(bool Value);
  virtual bool BooleanFromJsonValue(const TJsonValue* Value);
  // Appends the member; the object takes ownership of Value.
  virtual void ObjAddProp(TJsonValue& JObj, const std::string& Name, TJsonValuePtr Value);
  // Exact, case-sensitive lookup, the first of equal names winning.
  virtual bool ObjContains(const TJsonValue* JObj, const std::string& Name, const TJsonValue*& Value);
  virtual void ArrayAdd(TJsonValue& JArr, TJsonValuePtr Value);
  // Raises EArgumentOutOfRangeException for an index outside the array.
  virtual const TJsonValue* ArrayGet(const TJsonValue* JArr, int32_t Index);
  virtual int32_t ArrayLength(const TJsonValue* JArr);
  virtual TJsonValuePtr CreateObject();
  virtual TJsonValuePtr CreateArray();
  virtual TJsonValuePtr CreateNull();
  virtual bool IsObject(const TJsonValue* Value);
  virtual bool IsArray(const TJsonValue* Value);
  virtual bool IsString(const TJsonValue* Value);
  virtual bool IsNumber(const TJsonValue* Value);
  virtual bool IsBoolean(const TJsonValue* Value);
  virtual bool IsNull(const TJsonValue* Value);
  // Null for a missing value gives empty text.
  virtual std::string JsonValueToJson(const TJsonValue* Value);
  // Invalid text gives a missing value (null) and raises nothing.
  virtual TJsonValuePtr JsonToJsonValue(std::string_view Value);

  // True when a number's text is to be read as floating-point: it holds a "."
  // or its first "-" stands after the second character (an exponent sign).
  static bool IsFloatingPoint(std::string_view Text);
};

TJsonWrapper& DefaultJsonWrapper();

// The primitive conversions, each in a value form (to and from a node) and a
// text form (to and from JSON text). The text forms go through the virtual
// value forms, so overriding a value form changes its text form too. Reading
// never raises for a missing value or a node of another kind: it gives the
// type's empty value.
class TCustomJsonConverter {
 public:
  TCustomJsonConverter();
  explicit TCustomJsonConverter(TJsonWrapper& AJson);
  virtual ~TCustomJsonConverter() = default;

  TJsonWrapper& Json() const { return *FJson; }

  virtual TJsonValuePtr StringToJsonValue(const std::string& Value);
  virtual std::string StringFromJsonValue(const TJsonValue* Value);
  virtual TJsonValuePtr IntegerToJsonValue(int32_t Value);
  virtual int32_t IntegerFromJsonValue(const TJsonValue* Value);
  virtual TJsonValuePtr Int64ToJsonValue(int64_t Value);
  virtual int64_t Int64FromJsonValue(const TJsonValue* Value);
  virtual TJsonValuePtr DoubleToJsonValue(double Value);
  virtual double DoubleFromJsonValue(const TJsonValue* Value);
  virtual TJsonValuePtr BooleanToJsonValue(bool Value);
  virtual bool BooleanFromJsonValue(const TJsonValue* Value);
  // Local date-time as UTC ISO text with milliseconds and "Z".
  virtual TJsonValuePtr TDateTimeToJsonValue(TDateTime Value);
  // ISO text to local date-time; empty text gives 0, malformed text raises.
  virtual TDateTime TDateTimeFromJsonValue(const TJsonValue* Value);
  virtual TJsonValuePtr TDateToJsonValue(TDateTime Value);
  virtual TDateTime TDateFromJsonValue(const TJsonValue* Value);
  virtual TJsonValuePtr TBytesToJsonValue(const TBytes& Value);
  virtual TBytes TBytesFromJsonValue(const TJsonValue* Value);

  virtual std::string StringToJson(const std::string& Value);
  virtual std::string StringFromJson(std::string_view Value);
  virtual std::string IntegerToJson(int32_t Value);
  virtual int32_t IntegerFromJson(std::string_view Value);
  virtual std::string Int64ToJson(int64_t Value);
  virtual int64_t Int64FromJson(std::string_view Value);
  virtual std::string DoubleToJson(double Value);
  virtual double DoubleFromJson(std::string_view Value);
  virtual std::string BooleanToJson(bool Value);
  virtual bool BooleanFromJson(std::string_view Value);
  virtual std::string TDateTimeToJson(TDateTime Value);
  virtual TDateTime TDateTimeFromJson(std::string_view Value);
  virtual std::string TDateToJson(TDateTime Value);
  virtual TDateTime TDateFromJson(std::string_view Value);
  virtual std::string TBytesToJson(const TBytes& Value);
  virtual TBytes TBytesFromJson(std::string_view Value);

  std::string JsonValueToJson(const TJsonValue* Value) { return FJson->JsonValueToJson(Value); }
  TJsonValuePtr JsonToJsonValue(std::string_view Value) { return FJson->JsonToJsonValue(Value); }

 private:
  TJsonWrapper* FJson;
};

}  // namespace openai
