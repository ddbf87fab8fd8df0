#include "app/json_text.h"

#include "platform/utf.h"

namespace {

// Deeper nesting than this is refused before parsing, so neither the parser
// nor the walks over the reply can run out of stack.
constexpr int kMaxJsonDepth = 256;

bool NestingWithinLimit(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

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

std::optional<TJson> ParseJsonText(std::string_view text) {
  if (!NestingWithinLimit(text)) return std::nullopt;
  // Ill-formed UTF-8 is read as U+FFFD, as the reply is decoded as UTF-8.
  std::string clean;
  if (!platform::IsValidUtf8(text)) {
    clean = platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
    text = clean;
  }
  TJson value = TJson::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<std::string> ValueAsText(const TJson& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return std::nullopt;
}

std::optional<std::string> MemberAsText(const TJson& object, std::string_view name) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  return ValueAsText(*it);
}
