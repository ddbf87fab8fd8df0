#pragma once
// The HTML that switches text from one font to another, written run by run:
// each call returns the closing tags of the previous run first, so runs never
// nest, and the caller writes CloseDiffFont after the last run. Font names
// from the file are escaped before they go into an attribute.

#include <cstdint>
#include <string>

#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/values/html_entities.h"

namespace dedodiv {

class TStyleWorkbook;
using UString = std::u16string;

// What a font-family callback receives: the workbook, the font of the run and
// the family text that will be written; the callback may replace the family.
class THtmlFontEventArgs {
 public:
  THtmlFontEventArgs(const TStyleWorkbook* aWorkbook, const TZozFont& aCellFont, UString aFontFamily)
      : FWorkbook(aWorkbook), FCellFont(aCellFont), FFontFamily(std::move(aFontFamily)) {}
  static THtmlFontEventArgs Create(const TStyleWorkbook* aWorkbook, const TZozFont& aCellFont, UString aFontFamily) {
    return THtmlFontEventArgs(aWorkbook, aCellFont, std::move(aFontFamily));
  }
  const TStyleWorkbook* Workbook() const { return FWorkbook; }
  const TZozFont& CellFont() const { return FCellFont; }
  const UString& FontFamily() const { return FFontFamily; }
  void Set_FontFamily(UString value) { FFontFamily = std::move(value); }

 private:
  const TStyleWorkbook* FWorkbook;
  TZozFont FCellFont;
  UString FFontFamily;
};

class IHtmlFontEvent {
 public:
  virtual ~IHtmlFontEvent() = default;
  virtual void DoHtmlFont(THtmlFontEventArgs& e) = 0;
};

class THtmlTagCreator {
 public:
  // The text to write before a run in `nextFont` where the text around it is
  // in `baseFont`; it starts with the old tagsToClose, and tagsToClose gets
  // the closing tags of what it opens. The scales multiply the sizes.
  static UString DiffFont(const TStyleWorkbook* xls, const TZozFont& baseFont, const TZozFont& nextFont,
                          THtmlVersion htmlVersion, THtmlStyle htmlStyle, UString& tagsToClose,
                          IHtmlFontEvent* onHtmlFont, bool msFormat, bool includeFmtInCell, double origFontScale,
                          double nextFontScale);
  static UString CloseDiffFont(const UString& tagsToClose) { return tagsToClose; }
  static UString StartFontColor(TUIColor aColor, THtmlStyle htmlStyle);
  static UString EndFontColor(THtmlStyle htmlStyle);

  // The points of the HTML font sizes 1 .. 7, which the HTML reader of rich
  // text reads as well.
  static constexpr double HtmlSizes[7] = {8, 9, 12, 14, 18, 24, 34};
  // The HTML font size 1 .. 7 of a size in points.
  static int32_t HtmlFontSize(double points);
  // A number with at most two decimals ("10.5", "12").
  static UString FormatSize(double value);
  // & < > ' and " as references, for text inside an attribute.
  static UString EscapeAttribute(std::u16string_view text);
};

}  // namespace dedodiv
