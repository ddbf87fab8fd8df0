#include "openai/json.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "openai/exceptions.h"
#include "platform/utf.h"

namespace openai {

// ---------------------------------------------------------------------------
// Document model

std::unique_ptr<TJsonValue> TJsonValue::MakeNull() { return std::unique_ptr<TJsonValue>(new TJsonValue(TJsonKind::Null)); }

std::unique_ptr<TJsonValue> TJsonValue::MakeBoolean(bool value) {
  std::unique_ptr<TJsonValue> v(new TJsonValue(TJsonKind::Boolean));
  v->FBoolean = value;
  return v;
}

std::unique_ptr<TJsonValue> TJsonValue::MakeNumber(std::string text) {
  std::unique_ptr<TJsonValue> v(new TJsonValue(TJsonKind::Number));
  v->FText = std::move(text);
  return v;
}

std::unique_ptr<TJsonValue> TJsonValue::MakeString(std::string text) {
  std::unique_ptr<TJsonValue> v(new TJsonValue(TJsonKind::String));
  v->FText = std::move(text);
  return v;
}

std::unique_ptr<TJsonValue> TJsonValue::MakeArray() { return std::unique_ptr<TJsonValue>(new TJsonValue(TJsonKind::Array)); }

std::unique_ptr<TJsonValue> TJsonValue::MakeObject() {
  return std::unique_ptr<TJsonValue>(new TJsonValue(TJsonKind::Object));
}

void TJsonValue::Add(std::unique_ptr<TJsonValue> element) {
  if (FKind != TJsonKind::Array) throw EArgumentException("Not a JSON array");
  if (!element) throw EArgumentException("A JSON array holds no missing value");
  FElements.push_back(std::move(element));
}

void TJsonValue::Add(std::string name, std::unique_ptr<TJsonValue> value) {
  if (FKind != TJsonKind::Object) throw EArgumentException("Not a JSON object");
  if (!value) throw EArgumentException("A JSON member holds no missing value");
  FMembers.emplace_back(std::move(name), std::move(value));
}

const TJsonValue* TJsonValue::Find(std::string_view name) const {
  for (const auto& m : FMembers) {
    if (m.first == name) return m.second.get();
  }
  return nullptr;
}

namespace {

void WriteString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

constexpr int kMaxDepth = 512;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::unique_ptr<TJsonValue> Document() {
    SkipSpace();
    auto value = Value(0);
    if (!value) return nullptr;
    SkipSpace();
    return pos_ == text_.size() ? std::move(value) : nullptr;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++pos_;
  }

  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::unique_ptr<TJsonValue> Value(int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (Peek()) {
      case '{': return Object(depth);
      case '[': return Array(depth);
      case '"': {
        std::string s;
        if (!String(s)) return nullptr;
        return TJsonValue::MakeString(std::move(s));
      }
      case 't': return Literal("true") ? TJsonValue::MakeBoolean(true) : nullptr;
      case 'f': return Literal("false") ? TJsonValue::MakeBoolean(false) : nullptr;
      case 'n': return Literal("null") ? TJsonValue::MakeNull() : nullptr;
      default: return Number();
    }
  }

  std::unique_ptr<TJsonValue> Object(int depth) {
    auto obj = TJsonValue::MakeObject();
    ++pos_;
    SkipSpace();
    if (Peek() == '}') {
      ++pos_;
      return obj;
    }
    for (;;) {
      SkipSpace();
      std::string name;
      if (Peek() != '"' || !String(name)) return nullptr;
      SkipSpace();
      if (Peek() != ':') return nullptr;
      ++pos_;
      SkipSpace();
      auto value = Value(depth + 1);
      if (!value) return nullptr;
      obj->Add(std::move(name), std::move(value));
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() != '}') return nullptr;
      ++pos_;
      return obj;
    }
  }

  std::unique_ptr<TJsonValue> Array(int depth) {
    auto arr = TJsonValue::MakeArray();
    ++pos_;
    SkipSpace();
    if (Peek() == ']') {
      ++pos_;
      return arr;
    }
    for (;;) {
      SkipSpace();
      auto value = Value(depth + 1);
      if (!value) return nullptr;
      arr->Add(std::move(value));
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() != ']') return nullptr;
      ++pos_;
      return arr;
    }
  }

  bool Hex4(uint32_t& value) {
    if (text_.size() - pos_ < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool String(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      if (AtEnd()) return false;
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (AtEnd()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            const size_t save = pos_;
            pos_ += 2;
            uint32_t low;
            if (!Hex4(low)) return false;
            if (low >= 0xDC00 && low <= 0xDFFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            else pos_ = save;  // the second escape stands on its own
          }
          // A surrogate without its partner has no UTF-8 form.
          if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
          AppendUtf8(out, cp);
          break;
        }
        default: return false;
      }
    }
  }

  std::unique_ptr<TJsonValue> Number() {
    const size_t start = pos_;
    if (Peek() == '-') ++pos_;
    if (Peek() == '0') {
      ++pos_;
    } else if (Peek() >= '1' && Peek() <= '9') {
      while (Peek() >= '0' && Peek() <= '9' && !AtEnd()) ++pos_;
    } else {
      return nullptr;
    }
    if (Peek() == '.') {
      ++pos_;
      if (!(Peek() >= '0' && Peek() <= '9')) return nullptr;
      while (Peek() >= '0' && Peek() <= '9' && !AtEnd()) ++pos_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (!(Peek() >= '0' && Peek() <= '9')) return nullptr;
      while (Peek() >= '0' && Peek() <= '9' && !AtEnd()) ++pos_;
    }
    return TJsonValue::MakeNumber(std::string(text_.substr(start, pos_ - start)));
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

void TJsonValue::WriteTo(std::string& out) const {
  switch (FKind) {
    case TJsonKind::Null: out += "null"; break;
    case TJsonKind::Boolean: out += FBoolean ? "true" : "false"; break;
    case TJsonKind::Number: out += FText; break;
    case TJsonKind::String: WriteString(out, FText); break;
    case TJsonKind::Array:
      out += '[';
      for (size_t i = 0; i < FElements.size(); ++i) {
        if (i > 0) out += ',';
        FElements[i]->WriteTo(out);
      }
      out += ']';
      break;
    case TJsonKind::Object:
      out += '{';
      for (size_t i = 0; i < FMembers.size(); ++i) {
        if (i > 0) out += ',';
        WriteString(out, FMembers[i].first);
        out += ':';
        FMembers[i].second->WriteTo(out);
      }
      out += '}';
      break;
  }
}

std::string TJsonValue::ToJson() const {
  std::string out;
  WriteTo(out);
  return out;
}

std::unique_ptr<TJsonValue> TJsonValue::Parse(std::string_view text) {
  if (!platform::IsValidUtf8(text)) {
    // Ill-formed sequences become U+FFFD, as a text decoder would show them.
    const std::string repaired = platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
    return Parser(repaired).Document();
  }
  return Parser(text).Document();
}

// ---------------------------------------------------------------------------
// Wrapper

namespace {

template <class Int>
Int ParseInteger(const TJsonValue* value) {
  if (value == nullptr || value->Kind() != TJsonKind::Number) return 0;
  const std::string& text = value->Text();
  if (TJsonWrapper::IsFloatingPoint(text)) return 0;
  Int result = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw EConvertError("'" + text + "' is not a valid integer value");
  }
  return result;
}

template <class Int>
TJsonValuePtr IntegerNode(Int value) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return TJsonValue::MakeNumber(std::string(buffer, end));
}

}  // namespace

bool TJsonWrapper::IsFloatingPoint(std::string_view Text) {
  if (Text.find('.') != std::string_view::npos) return true;
  const size_t minus = Text.find('-');
  return minus != std::string_view::npos && minus > 1;
}

TJsonValuePtr TJsonWrapper::StringToJsonValue(const std::string& Value) { return TJsonValue::MakeString(Value); }

std::string TJsonWrapper::StringFromJsonValue(const TJsonValue* Value) { return IsString(Value) ? Value->Text() : std::string(); }

TJsonValuePtr TJsonWrapper::IntegerToJsonValue(int32_t Value) { return IntegerNode(Value); }

int32_t TJsonWrapper::IntegerFromJsonValue(const TJsonValue* Value) { return ParseInteger<int32_t>(Value); }

TJsonValuePtr TJsonWrapper::Int64ToJsonValue(int64_t Value) { return IntegerNode(Value); }

int64_t TJsonWrapper::Int64FromJsonValue(const TJsonValue* Value) { return ParseInteger<int64_t>(Value); }

TJsonValuePtr TJsonWrapper::DoubleToJsonValue(double Value) {
  if (!std::isfinite(Value)) throw EConvertError("A number that is not finite has no JSON form");
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
  return TJsonValue::MakeNumber(std::string(buffer, end));
}

double TJsonWrapper::DoubleFromJsonValue(const TJsonValue* Value) {
  if (!IsNumber(Value)) return 0;
  const std::string& text = Value->Text();
  double result = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (ec == std::errc::result_out_of_range) {
    // Too small to tell from zero is zero; too large has no double.
    const size_t e = text.find_first_of("eE");
    if (e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-') return text[0] == '-' ? -0.0 : 0.0;
    throw EConvertError("'" + text + "' is not a valid floating point value");
  }
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw EConvertError("'" + text + "' is not a valid floating point value");
  }
  return result;
}

TJsonValuePtr TJsonWrapper::BooleanToJsonValue(bool Value) { return TJsonValue::MakeBoolean(Value); }

bool TJsonWrapper::BooleanFromJsonValue(const TJsonValue* Value) { return IsBoolean(Value) && Value->BooleanValue(); }

void TJsonWrapper::ObjAddProp(TJsonValue& JObj, const std::string& Name, TJsonValuePtr Value) {
  JObj.Add(Name, std::move(Value));
}

bool TJsonWrapper::ObjContains(const TJsonValue* JObj, const std::string& Name, const TJsonValue*& Value) {
  Value = IsObject(JObj) ? JObj->Find(Name) : nullptr;
  return Value != nullptr;
}

void TJsonWrapper::ArrayAdd(TJsonValue& JArr, TJsonValuePtr Value) { JArr.Add(std::move(Value)); }

const TJsonValue* TJsonWrapper::ArrayGet(const TJsonValue* JArr, int32_t Index) {
  if (!IsArray(JArr) || Index < 0 || static_cast<size_t>(Index) >= JArr->Elements().size()) {
    throw EArgumentOutOfRangeException("Argument out of range");
  }
  return JArr->Elements()[static_cast<size_t>(Index)].get();
}

int32_t TJsonWrapper::ArrayLength(const TJsonValue* JArr) {
  if (!IsArray(JArr)) return 0;
  const size_t n = JArr->Elements().size();
  if (n > static_cast<size_t>(INT32_MAX)) throw EArgumentOutOfRangeException("JSON array too long");
  return static_cast<int32_t>(n);
}

TJsonValuePtr TJsonWrapper::CreateObject() { return TJsonValue::MakeObject(); }
TJsonValuePtr TJsonWrapper::CreateArray() { return TJsonValue::MakeArray(); }
TJsonValuePtr TJsonWrapper::CreateNull() { return TJsonValue::MakeNull(); }

bool TJsonWrapper::IsObject(const TJsonValue* Value) { return Value && Value->Kind() == TJsonKind::Object; }
bool TJsonWrapper::IsArray(const TJsonValue* Value) { return Value && Value->Kind() == TJsonKind::Array; }
bool TJsonWrapper::IsString(const TJsonValue* Value) {
  // A number is a kind of string whose text is the number as written.
  return Value && (Value->Kind() == TJsonKind::String || Value->Kind() == TJsonKind::Number);
}
bool TJsonWrapper::IsNumber(const TJsonValue* Value) { return Value && Value->Kind() == TJsonKind::Number; }
bool TJsonWrapper::IsBoolean(const TJsonValue* Value) { return Value && Value->Kind() == TJsonKind::Boolean; }
bool TJsonWrapper::IsNull(const TJsonValue* Value) { return Value && Value->Kind() == TJsonKind::Null; }

std::string TJsonWrapper::JsonValueToJson(const TJsonValue* Value) { return Value ? Value->ToJson() : std::string(); }

TJsonValuePtr TJsonWrapper::JsonToJsonValue(std::string_view Value) { return TJsonValue::Parse(Value); }

TJsonWrapper& DefaultJsonWrapper() {
  static TJsonWrapper wrapper;
  return wrapper;
}

// ---------------------------------------------------------------------------
// Base converter

TCustomJsonConverter::TCustomJsonConverter() : FJson(&DefaultJsonWrapper()) {}
TCustomJsonConverter::TCustomJsonConverter(TJsonWrapper& AJson) : FJson(&AJson) {}

TJsonValuePtr TCustomJsonConverter::StringToJsonValue(const std::string& Value) { return FJson->StringToJsonValue(Value); }
std::string TCustomJsonConverter::StringFromJsonValue(const TJsonValue* Value) { return FJson->StringFromJsonValue(Value); }
TJsonValuePtr TCustomJsonConverter::IntegerToJsonValue(int32_t Value) { return FJson->IntegerToJsonValue(Value); }
int32_t TCustomJsonConverter::IntegerFromJsonValue(const TJsonValue* Value) { return FJson->IntegerFromJsonValue(Value); }
TJsonValuePtr TCustomJsonConverter::Int64ToJsonValue(int64_t Value) { return FJson->Int64ToJsonValue(Value); }
int64_t TCustomJsonConverter::Int64FromJsonValue(const TJsonValue* Value) { return FJson->Int64FromJsonValue(Value); }
TJsonValuePtr TCustomJsonConverter::DoubleToJsonValue(double Value) { return FJson->DoubleToJsonValue(Value); }
double TCustomJsonConverter::DoubleFromJsonValue(const TJsonValue* Value) { return FJson->DoubleFromJsonValue(Value); }
TJsonValuePtr TCustomJsonConverter::BooleanToJsonValue(bool Value) { return FJson->BooleanToJsonValue(Value); }
bool TCustomJsonConverter::BooleanFromJsonValue(const TJsonValue* Value) { return FJson->BooleanFromJsonValue(Value); }

TJsonValuePtr TCustomJsonConverter::TDateTimeToJsonValue(TDateTime Value) {
  return FJson->StringToJsonValue(DateTimeToISO(Value));
}
TDateTime TCustomJsonConverter::TDateTimeFromJsonValue(const TJsonValue* Value) {
  return ISOToDateTime(FJson->StringFromJsonValue(Value));
}
TJsonValuePtr TCustomJsonConverter::TDateToJsonValue(TDateTime Value) { return FJson->StringToJsonValue(DateToISO(Value)); }
TDateTime TCustomJsonConverter::TDateFromJsonValue(const TJsonValue* Value) {
  return ISOToDate(FJson->StringFromJsonValue(Value));
}
TJsonValuePtr TCustomJsonConverter::TBytesToJsonValue(const TBytes& Value) {
  return FJson->StringToJsonValue(EncodeBase64(Value));
}
TBytes TCustomJsonConverter::TBytesFromJsonValue(const TJsonValue* Value) {
  return DecodeBase64(FJson->StringFromJsonValue(Value));
}

// The text forms: build or parse the tree, then the virtual value form.
std::string TCustomJsonConverter::StringToJson(const std::string& Value) { return JsonValueToJson(StringToJsonValue(Value).get()); }
std::string TCustomJsonConverter::StringFromJson(std::string_view Value) { return StringFromJsonValue(JsonToJsonValue(Value).get()); }
std::string TCustomJsonConverter::IntegerToJson(int32_t Value) { return JsonValueToJson(IntegerToJsonValue(Value).get()); }
int32_t TCustomJsonConverter::IntegerFromJson(std::string_view Value) { return IntegerFromJsonValue(JsonToJsonValue(Value).get()); }
std::string TCustomJsonConverter::Int64ToJson(int64_t Value) { return JsonValueToJson(Int64ToJsonValue(Value).get()); }
int64_t TCustomJsonConverter::Int64FromJson(std::string_view Value) { return Int64FromJsonValue(JsonToJsonValue(Value).get()); }
std::string TCustomJsonConverter::DoubleToJson(double Value) { return JsonValueToJson(DoubleToJsonValue(Value).get()); }
double TCustomJsonConverter::DoubleFromJson(std::string_view Value) { return DoubleFromJsonValue(JsonToJsonValue(Value).get()); }
std::string TCustomJsonConverter::BooleanToJson(bool Value) { return JsonValueToJson(BooleanToJsonValue(Value).get()); }
bool TCustomJsonConverter::BooleanFromJson(std::string_view Value) { return BooleanFromJsonValue(JsonToJsonValue(Value).get()); }
std::string TCustomJsonConverter::TDateTimeToJson(TDateTime Value) { return JsonValueToJson(TDateTimeToJsonValue(Value).get()); }
TDateTime TCustomJsonConverter::TDateTimeFromJson(std::string_view Value) {
  const TJsonValuePtr tree = JsonToJsonValue(Value);
  return tree ? TDateTimeFromJsonValue(tree.get()) : 0;
}
std::string TCustomJsonConverter::TDateToJson(TDateTime Value) { return JsonValueToJson(TDateToJsonValue(Value).get()); }
TDateTime TCustomJsonConverter::TDateFromJson(std::string_view Value) {
  const TJsonValuePtr tree = JsonToJsonValue(Value);
  return tree ? TDateFromJsonValue(tree.get()) : 0;
}
std::string TCustomJsonConverter::TBytesToJson(const TBytes& Value) { return JsonValueToJson(TBytesToJsonValue(Value).get()); }
TBytes TCustomJsonConverter::TBytesFromJson(std::string_view Value) { return TBytesFromJsonValue(JsonToJsonValue(Value).get()); }

}  // namespace openai
