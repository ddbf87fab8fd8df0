// Cells to and from HTML: a cell's rich text set from an HTML fragment, and a
// cell written as HTML, its runs (or the displayed value) as tags against the
// cell's or the workbook's default font.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/html_tag_creator.h"
#include "spreadsheet/values/html_entities.h"
#include "spreadsheet/apivalues/number_format.h"

namespace dedodiv {

void DAziZada::SetCellFromHtml(int32_t row, int32_t col, const UString& htmlText, int32_t xf) {
  CheckConnected();
  CheckRowAndCol(row, col);
  const TZozFormat base = xf < 0 ? GetCellVisibleFormatDef(row, col) : GetFormat(xf);
  SetCellValue(row, col, TRichString::FromHtml(htmlText, base, this), xf);
}

void DAziZada::ProcessHTMLCellFormatting(THtmlVersion htmlVersion, THtmlStyle htmlStyle, const TZozFont& font,
                                         UString& pre, UString& tagsToClose) {
  tagsToClose.clear();
  pre = THtmlTagCreator::DiffFont(this, GetDefaultFont(), font, htmlVersion, htmlStyle, tagsToClose, nullptr, false,
                                  false, 1.0, 1.0);
}

UString DAziZada::AddCellFormattingToHTML(THtmlVersion htmlVersion, THtmlStyle htmlStyle, const TZozFont& font,
                                          const UString& text, bool includeCellFormatting) {
  if (!includeCellFormatting) return text;
  UString pre, tagsToClose;
  ProcessHTMLCellFormatting(htmlVersion, htmlStyle, font, pre, tagsToClose);
  return pre + text + THtmlTagCreator::CloseDiffFont(tagsToClose);
}

UString DAziZada::GetHtmlFromCell(int32_t row, int32_t col, THtmlVersion htmlVersion, THtmlStyle htmlStyle,
                                  int32_t encoding, bool includeCellFormatting) {
  CheckConnected();
  CheckRowAndCol(row, col);
  const TCellValue value = GetCellValue(row, col);
  TZozFormat fmt = GetCellVisibleFormatDef(row, col);
  if (includeCellFormatting) {
    const TZozFormat conditional = ConditionallyModifyFormat(fmt, row, col, true);
    if (conditional.HasValue()) fmt = conditional;
  }
  if (value.IsFormula() && Get_ShowFormulaText())
    return AddCellFormattingToHTML(htmlVersion, htmlStyle, fmt.Font,
                                   THtmlEntities::EncodeAsHtml(value.AsFormula().Text(), htmlVersion, encoding),
                                   includeCellFormatting);
  if (value.IsString()) {
    const TRichString& rich = value.AsString();
    if (!includeCellFormatting) return rich.ToHtml(this, fmt, htmlVersion, htmlStyle, encoding);
    UString pre, tagsToClose;
    ProcessHTMLCellFormatting(htmlVersion, htmlStyle, fmt.Font, pre, tagsToClose);
    return pre + rich.ToHtml(this, GetDefaultFont(), htmlVersion, htmlStyle, encoding, nullptr, false,
                             TEnterStyle::Br, 1.0, tagsToClose);
  }
  // Numbers, dates, booleans, errors and formula results as displayed.
  TNumberFormatWorkbook book;
  book.OptionsDates1904 = Get_OptionsDates1904();
  book.Palette = this;
  TUIColor color = TUIColor::Empty();
  const TRichString shown = TZozNumberFormat::FormatValue(value, fmt.Format, &book, color);
  if (shown.Value().empty()) return AddCellFormattingToHTML(htmlVersion, htmlStyle, fmt.Font, UString(), includeCellFormatting);
  UString text = THtmlEntities::EncodeAsHtml(shown.Value(), htmlVersion, encoding);
  if (!color.IsEmpty())
    text = THtmlTagCreator::StartFontColor(color, htmlStyle) + text + THtmlTagCreator::EndFontColor(htmlStyle);
  return AddCellFormattingToHTML(htmlVersion, htmlStyle, fmt.Font, text, includeCellFormatting);
}

}  // namespace dedodiv
