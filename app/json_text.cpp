// The workbench's JSON writer and its readers over the JSON model.

#include "app/json_text.h"

#include "platform/utf.h"

std::string JsonQuote(std::string_view utf8) {
  static const char* hex = "0123456789ABCDEF";
  const std::u16string text = platform::Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char16_t c : text) {
    switch (c) {
      case u'"': out += "\\\""; break;
      case u'\\': out += "\\\\"; break;
      case u'\b': out += "\\b"; break;
      case u'\t': out += "\\t"; break;
      case u'\n': out += "\\n"; break;
      case u'\f': out += "\\f"; break;
      case u'\r': out += "\\r"; break;
      default:
        if (c < 32 || c > 127) {
          out += "\\u";
          out += hex[(c >> 12) & 0xF];
          out += hex[(c >> 8) & 0xF];
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

TJsonPtr ParseJsonText(std::string_view text) { return TJson::Parse(text); }

const TJson* JsonMember(const TJson& object, std::string_view name) {
  return object.Kind() == openai::TJsonKind::Object ? object.Find(name) : nullptr;
}

const TJson* JsonObjectMember(const TJson& object, std::string_view name) {
  const TJson* member = JsonMember(object, name);
  return member && member->Kind() == openai::TJsonKind::Object ? member : nullptr;
}

const TJson* JsonArrayMember(const TJson& object, std::string_view name) {
  const TJson* member = JsonMember(object, name);
  return member && member->Kind() == openai::TJsonKind::Array ? member : nullptr;
}

std::optional<std::string> ValueAsText(const TJson& value) {
  if (value.Kind() == openai::TJsonKind::String || value.Kind() == openai::TJsonKind::Number) return value.Text();
  return std::nullopt;
}

std::optional<std::string> MemberAsText(const TJson& object, std::string_view name) {
  const TJson* member = JsonMember(object, name);
  if (!member) return std::nullopt;
  return ValueAsText(*member);
}
