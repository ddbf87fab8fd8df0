#pragma once
// Reads a small HTML fragment (the rich text of a cell written as HTML) into
// the plain text it shows and the list of its tags, each with the position in
// that text where it takes effect. Block structure (BR, P, DIV, headings,
// lists, PRE), character references and white-space collapsing (no blank
// left at the end) are applied here; every other tag is only recorded. The
// text of STYLE elements shows nowhere: it is gathered as the fragment's
// style sheet. Any input parses: malformed tags and references stay text.
// The parse is a single loop without recursion, and list nesting deeper than
// MaxListDepth is counted but not indented further, so neither the stack nor
// the output grows out of proportion to the input.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

struct THtmlTag {
  UString Text;          // between "<" and ">", as written
  int32_t Position = 0;  // characters of plain text before the tag

  static THtmlTag Create(int32_t position, UString text) { return THtmlTag{std::move(text), position}; }
};

enum class THtmlBulletType : int32_t { None = 0, Type_1 = 1, Type_A = 2, Type_a_lower = 3, Type_I = 4, Type_i_lower = 5 };

struct THtmlBulletInfo {
  int32_t Position = -1;  // the number the next item shows; -1 for a bullet list
  THtmlBulletType BulletType = THtmlBulletType::None;
  int32_t LocalIndent = 0;

  static THtmlBulletInfo Create(int32_t position, THtmlBulletType bulletType, int32_t localIndent) {
    return THtmlBulletInfo{position, bulletType, localIndent};
  }
};

class THtmlParsedString {
 public:
  // Nested lists beyond this depth number their items but indent no deeper.
  static constexpr int32_t MaxListDepth = 32;

  // Classic Roman numerals of 1 .. 3999 in capitals; the worksheet function
  // layer registers its writer at start-up (RegisterRomanNumerals).
  using TRomanWriter = UString (*)(int32_t number);
  static void RegisterRomanNumerals(TRomanWriter writer);

  THtmlParsedString() = default;
  explicit THtmlParsedString(std::u16string_view htmlString) { Parse(htmlString); }
  static THtmlParsedString Create() { return THtmlParsedString(); }
  static THtmlParsedString Create(std::u16string_view htmlString) { return THtmlParsedString(htmlString); }

  void Parse(std::u16string_view htmlString);

  const UString& Text() const { return FText; }
  const std::vector<THtmlTag>& Tags() const { return FTags; }
  // The text of the fragment's STYLE elements, in order, each ended by a line
  // feed; an element left open runs to the end of the fragment.
  const UString& StyleSheet() const { return FStyleSheet; }

  // Attribute value helpers of the list tags: exact-case name, quoted value.
  static UString GetStrAttribute(std::u16string_view html, size_t startPos, std::u16string_view attName);
  static int32_t GetIntAttribute(std::u16string_view html, size_t startPos, std::u16string_view attName,
                                 int32_t defaultValue);
  static THtmlBulletType GetBulletType(std::u16string_view value);
  // The number text of an ordered-list item.
  static UString NumberText(int32_t n, THtmlBulletType type);

 private:
  UString FText;
  std::vector<THtmlTag> FTags;
  UString FStyleSheet;
};

}  // namespace dedodiv
