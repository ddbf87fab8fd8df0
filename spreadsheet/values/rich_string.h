#pragma once
// Text with formatting runs. A run names the position (UTF-16 code units,
// from 0) where a font starts and carries the whole font, not an index; the
// runs stay in the order they were built, are never merged, and an empty text
// may still carry runs. Only the BIFF8 run bytes sort the runs and drop
// duplicates. A rich string is a value: copies own their runs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/values/html_entities.h"

namespace dedodiv {

using UString = std::u16string;
class TStyleWorkbook;
class IHtmlFontEvent;
struct TZozFormat;
template <class T>
class TuList;

struct TRTFRun {
  int32_t FirstChar = 0;
  TZozFont Font;

  static TRTFRun Create() { return TRTFRun(); }
  static TRTFRun Create(int32_t firstChar, const TZozFont& font) { return TRTFRun{firstChar, font}; }

  friend bool operator==(const TRTFRun& a, const TRTFRun& b) {
    return a.FirstChar == b.FirstChar && a.Font == b.Font;
  }
  bool Equals(const TRTFRun& other) const { return *this == other; }

  // The BIFF8 formatting-run entries: runs sorted by position, of several
  // runs at one position only the last kept, then 4 bytes each (position and
  // font index, 16 bits little-endian). Fonts the workbook lacks are added to
  // its font list.
  static TBytes ToRawByteArray(TStyleWorkbook& workbook, std::span<const TRTFRun> runs, int32_t& byteCount);
};

// Decodes BIFF8 run entries: one run per whole 4 bytes (trailing bytes are
// ignored), fonts looked up in the workbook. Positions are not checked.
std::vector<TRTFRun> TRTFRun_ToRTFRunArray(const TStyleWorkbook& workbook, std::span<const uint8_t> runBytes);

// Orders runs by position.
class RTFFirstCharComparer final : public IComparer<TRTFRun> {
 public:
  int32_t Compare(const TRTFRun& a, const TRTFRun& b) const override {
    return a.FirstChar < b.FirstChar ? -1 : (a.FirstChar > b.FirstChar ? 1 : 0);
  }
};
const RTFFirstCharComparer& RTFFirstCharComparerMethod();

// The fonts in force before the tags that change a font, so that the closing
// tag gives the font back. Popping with nothing saved leaves the font as it is.
class TFontState {
 public:
  void Push(const TZozFont& font) { Info.push_back(font); }
  void Pop(TZozFont& font) {
    if (Info.empty()) return;
    font = std::move(Info.back());
    Info.pop_back();
  }
  std::vector<TZozFont> Info;
};

class TRichString {
 public:
  TRichString() = default;
  // A text without runs; strings convert to rich strings implicitly.
  TRichString(UString text) : FValue(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  TRichString(const char16_t* text) : FValue(text) {}     // NOLINT(google-explicit-constructor)
  // The text with a copy of the runs.
  TRichString(UString text, std::span<const TRTFRun> runs) : FValue(std::move(text)), FRTFRuns(runs.begin(), runs.end()) {}

  static TRichString Create() { return TRichString(); }
  static TRichString Create(UString text) { return TRichString(std::move(text)); }
  static TRichString Create(UString text, std::span<const TRTFRun> runs) {
    return TRichString(std::move(text), runs);
  }
  // Takes the run array over instead of copying it.
  static TRichString CreateWithoutCopy(UString text, std::vector<TRTFRun>&& runs);
  // One run per item of the list; no list gives no runs.
  static TRichString Create(UString text, const TuList<TRTFRun>* runList);
  // Runs decoded from BIFF8 run bytes (TRTFRun_ToRTFRunArray).
  static TRichString Create(UString text, std::span<const uint8_t> runBytes, const TStyleWorkbook& workbook);
  // `text` is the piece of `source` starting at `fromPos`: the run in force at
  // fromPos starts the piece, and the runs from fromPos up to and including
  // the piece's end follow, moved by -fromPos.
  static TRichString Create(UString text, const TRichString& source, int32_t fromPos);

  const UString& Get_Value() const { return FValue; }
  const UString& Value() const { return FValue; }
  const UString& ToString() const { return FValue; }
  int32_t Get_Length() const { return static_cast<int32_t>(FValue.size()); }
  int32_t Length() const { return Get_Length(); }
  int32_t Get_RTFRunCount() const { return static_cast<int32_t>(FRTFRuns.size()); }
  int32_t RTFRunCount() const { return Get_RTFRunCount(); }
  // ERangeError outside 0 .. RTFRunCount - 1.
  const TRTFRun& RTFRun(int32_t index) const;
  const std::vector<TRTFRun>& GetRuns() const { return FRTFRuns; }

  // No text and no runs.
  bool IsEmpty() const { return FValue.empty() && FRTFRuns.empty(); }
  void Clear() {
    FValue.clear();
    FRTFRuns.clear();
  }
  TRichString Clone() const { return *this; }

  // Texts exactly equal and the same runs at the same indexes.
  friend bool operator==(const TRichString& a, const TRichString& b);
  bool Equals(const TRichString& other) const { return *this == other; }

  // An empty side gives the other side unchanged (runs of an empty left side
  // are lost); otherwise the right side's runs move by the left's length.
  friend TRichString operator+(const TRichString& a, const TRichString& b);

  // Ordinal replacement of every occurrence of oldText (upper-cased on both
  // sides when caseInsensitive). Runs keep their places in the new text; a run
  // that started inside a replaced text is dropped, and of runs meeting at one
  // position only the last is kept. An empty oldText changes nothing.
  TRichString Replace(const UString& oldText, const UString& newText, bool caseInsensitive = false) const;

  // --- HTML (rich_string_html.cpp).
  // Text and runs from a small HTML fragment: tags that change a font (b,
  // i, u, s, sub, sup, font, big, small, h1..h6, tt, span and div with a
  // CSS style, and their closing tags) become runs against the font of
  // `format`. `isVml` reads a font size
  // attribute in twentieths of a point, as legacy text boxes write it.
  static TRichString FromHtml(std::u16string_view html, const TZozFormat& format, const TStyleWorkbook* workbook);
  void SetFromHtml(std::u16string_view html, const TZozFormat& format, const TStyleWorkbook* workbook,
                   bool isVml = false);
  // The text as HTML, its runs written as tags against the font of `format`.
  UString ToHtml(const TStyleWorkbook* workbook, const TZozFormat& format, THtmlVersion version, THtmlStyle style,
                 int32_t encoding, IHtmlFontEvent* fontEvent = nullptr) const;
  // The full form: against `font`, with the size attribute in twentieths of
  // a point (`msFormat`), the line-break style, a size scale and the closing
  // tags a caller has still open.
  UString ToHtml(const TStyleWorkbook* workbook, const TZozFont& font, THtmlVersion version, THtmlStyle style,
                 int32_t encoding, IHtmlFontEvent* fontEvent, bool msFormat, TEnterStyle enterStyle, double fontScale,
                 UString closingText) const;

 private:
  UString FValue;
  std::vector<TRTFRun> FRTFRuns;
};

}  // namespace dedodiv
