#include "app/text_util.h"

#include <QRegularExpression>

#include "platform/utf.h"

QString TrimText(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
  while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
  return text.mid(begin, end - begin);
}

std::string TrimText(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return std::string(text);
}

namespace {
template <typename C>
C AsciiLower(C c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c - 'A' + 'a') : c;
}
}  // namespace

bool SameText(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (AsciiLower(a.at(i).unicode()) != AsciiLower(b.at(i).unicode())) return false;
  }
  return true;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

QStringList SplitLines(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  return text.split(breaks);
}

QString Say(bool japanese, const char* english, const char* inJapanese) {
  return QString::fromUtf8(japanese ? inJapanese : english);
}

QString ToCrLf(const QString& text) { return SplitLines(text).join(QStringLiteral("\r\n")); }

std::string LeftChars(std::string_view utf8, size_t count) {
  std::u16string wide = platform::Utf8ToUtf16(utf8);
  if (wide.size() > count) wide.resize(count);
  return platform::Utf16ToUtf8(wide);
}
