// Cell formats, fonts and named styles through the workbook object: the
// workbook's list of cell formats (XF), the index of cells and blocks, the
// member-by-member formatting of a block under an apply mask, the format a
// cell shows once table styles are laid over it, the font list and the
// named styles.

#include <cstdint>
#include <functional>
#include <memory>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/chart_shown_format_reader.h"
#include "spreadsheet/api/format_one_cell.h"
#include "spreadsheet/chart/chart_shown_formats.h"
#include "spreadsheet/condfmt/cond_fmt_cells.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/values/gradient.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

static_assert(int32_t(TBuiltInStyle::Explanatory_Text) == TBuiltInStyles::Count - 1);

namespace {

// --- Colours as their place needs them ---

// Any automatic colour becomes one of the kind; a theme colour keeps its
// tint with its index folded into the theme's twelve entries.
TExcelColor FixOneColor(const TExcelColor& color, TAutomaticColor kind) {
  if (color.IsAutomatic()) return TExcelColor::FromAutomatic(kind);
  if (color.Get_ColorType() == TColorType::Theme)
    return TExcelColor::FromTheme(TThemeColor(color.ThemeAsByte()), color.Get_Tint());
  return color;
}

bool NeedsOtherAutomaticKind(const TExcelColor& color, TAutomaticColor kind) {
  return color.IsAutomatic() && color.Get_AutomaticFillType() != kind;
}

// The description with every automatic colour of the kind its place asks
// for: scratch holds the copy when something had to change, else the
// description itself is returned. Gradient fills always get a copy.
const TZozFormat& NormaliseColors(const TZozFormat& format, TZozFormat& scratch) {
  bool copied = false;
  auto work = [&]() -> TZozFormat& {
    if (!copied) {
      scratch = format.Clone();
      copied = true;
    }
    return scratch;
  };

  if (NeedsOtherAutomaticKind(format.Font.FColor, TAutomaticColor::Font))
    work().Font.FColor = TExcelColor::FromAutomatic(TAutomaticColor::Font);
  for (TZozOneBorder TZozBorders::* member : {&TZozBorders::Top, &TZozBorders::Bottom, &TZozBorders::Left,
                                              &TZozBorders::Right, &TZozBorders::Diagonal}) {
    if (NeedsOtherAutomaticKind((format.Borders.*member).FColor, TAutomaticColor::DefaultForeground))
      (work().Borders.*member).FColor = TExcelColor::FromAutomatic(TAutomaticColor::DefaultForeground);
  }

  if (format.FillPattern.Pattern == TZozPatternStyle::Gradient) {
    TZozFillPattern& fill = work().FillPattern;
    fill.BgColor = TExcelColor::FromAutomatic(TAutomaticColor::DefaultForeground);
    if (IExcelGradientRef gradient = fill.Get_Gradient()) {
      TGradientStops& stops = gradient->Get_Stops();
      if (!stops.empty()) fill.FgColor = FixOneColor(stops.front().Get_Color(), TAutomaticColor::DefaultBackground);
      for (TGradientStop& stop : stops)
        stop.Set_Color(FixOneColor(stop.Get_Color(), TAutomaticColor::DefaultBackground));
    }
  }
  const TZozPatternStyle pattern = format.FillPattern.Pattern;
  const TAutomaticColor bgKind = TXFRecord::GetDefaultBgAutoColor(pattern);
  const TAutomaticColor fgKind = TXFRecord::GetDefaultFgAutoColor(pattern);
  if (NeedsOtherAutomaticKind((copied ? scratch : format).FillPattern.BgColor, bgKind))
    work().FillPattern.BgColor = TExcelColor::FromAutomatic(bgKind);
  if (NeedsOtherAutomaticKind((copied ? scratch : format).FillPattern.FgColor, fgKind))
    work().FillPattern.FgColor = TExcelColor::FromAutomatic(fgKind);
  return copied ? scratch : format;
}


}  // namespace

// --- The masked block ---

int32_t PresentFormat(TSheet& sheet, int32_t row, int32_t col) {
  int32_t xf = sheet.Cells->GetXFFormat(row, col, -1);
  if (xf >= 0) return xf;
  TSheetRowColProps props = sheet.RowColProps();
  xf = props.GetRowFormat(row);
  return xf >= 0 ? xf : props.GetColFormat(col);
}

void FormatOneCell(DAziZada& book, TSheet& sheet, int32_t row, int32_t col, const TZozFormat& newFormat,
                   const TZozApplyFormat& apply, TFormatCellCache& cache) {
  const int32_t present = PresentFormat(sheet, row, col);
  if (cache.LastXF == -2 || present != cache.LastXF) {
    cache.LastXF = present;
    TZozFormat format = book.GetFormat(present);
    cache.Changed = apply.Apply(format, newFormat);
    if (cache.Changed) cache.NewXF = book.AddFormat(format);
  }
  if (cache.Changed) sheet.Cells->SetFormat(row, col, cache.NewXF);
}

// --- Queries for the text export and the renderers ---

UString DAziZada::GetFormatString(int32_t xf) const {
  const TWorkbookGlobals& g = Workbook().Globals();
  return g.Formats->Format(g.CellXF->Item(xf)->NumberFormat);
}

THZozAlignment DAziZada::GetFormatHorizontalAlign(int32_t row, int32_t col) const {
  const TWorkbookGlobals& g = Workbook().Globals();
  const int32_t xf = ActiveSheetObject().Cells->GetXFFormat(row - 1, col - 1, -1);
  if (xf < 0 || xf >= g.CellXF->Count()) return THZozAlignment::general;
  return g.CellXF->Item(xf)->FAlignment.HAlignment;
}

bool DAziZada::GetFormatWraps(int32_t row, int32_t col, THZozAlignment testAlignment) const {
  const TWorkbookGlobals& g = Workbook().Globals();
  const int32_t xf = ActiveSheetObject().Cells->GetXFFormat(row - 1, col - 1, -1);
  if (xf < 0 || xf >= g.CellXF->Count()) return false;
  return g.CellXF->Item(xf)->Wraps(testAlignment);
}

// --- Formats and fonts ---

int32_t DAziZada::Get_FormatCount() const {
  CheckConnected();
  return FWorkbook->Globals().CellXF->Count();
}

TZozFormat DAziZada::GetFormat(int32_t xf) const {
  const TWorkbookGlobals& g = FWorkbook->Globals();
  if (g.CellXF->Count() == 0) return TZozFormat::Create();
  if (xf < 0 || xf >= g.CellXF->Count()) xf = 0;
  return g.CellXF->Item(xf)->ZozFormat(*g.Styles, *g.Fonts, *g.Formats, *g.Borders, *g.Patterns);
}

int32_t DAziZada::AddFormat(const TZozFormat& format) {
  CheckConnected();
  if (format.IsStyle) TZozMessages::ThrowException(TZozErr::ErrCantAddStyleFormats, {});
  TZozFormat scratch;
  const TZozFormat& normalised = NormaliseColors(format, scratch);
  TWorkbookGlobals& g = FWorkbook->Globals();
  auto record = std::make_unique<TXFRecord>(normalised, false, g, true);
  int32_t existing = -1;
  if (g.CellXF->FindFormat(*record, existing)) return existing;
  return g.CellXF->Add(std::move(record));
}

void DAziZada::SetFormat(int32_t formatIndex, const TZozFormat& format) {
  CheckConnected();
  TWorkbookGlobals& g = FWorkbook->Globals();
  TXFRecordList& list = format.IsStyle ? *g.StyleXF : *g.CellXF;
  CheckRange(formatIndex, 0, list.Count(), TZozParam::FormatIndex);
  if (list.Item(formatIndex)->FIsStyle != format.IsStyle)
    TZozMessages::ThrowException(TZozErr::ErrCantMixCellAndStyleFormats, {});
  const bool normalStyle = format.IsStyle && formatIndex == 0;
  list.SetItem(formatIndex, std::make_unique<TXFRecord>(format, normalStyle, g, true));
  if (format.IsStyle) g.CellXF->UpdateChangedStyleInCellXF(formatIndex, *list.Item(formatIndex), false);
}

int32_t DAziZada::Get_FontCount() const { return FWorkbook->Globals().Fonts->Count(); }

void DAziZada::SetFont(int32_t index, const TZozFont& font) {
  CheckConnected();
  FWorkbook->Globals().Fonts->SetFont(index, font);
}

// --- The format index of cells ---

int32_t DAziZada::GetCellFormat(int32_t row, int32_t col) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  return ActiveSheetObject().Cells->GetXFFormat(row - 1, col - 1, -1);
}

int32_t DAziZada::GetCellFormat(int32_t sheet, int32_t row, int32_t col) const {
  CheckConnected();
  CheckRowAndCol(row, col);
  CheckSheet(sheet);
  return SheetObject(sheet).Cells->GetXFFormat(row - 1, col - 1, -1);
}

void DAziZada::SetCellFormat(int32_t row, int32_t col, int32_t xf) {
  CheckConnected();
  CheckRowAndCol(row, col);
  ActiveSheetObject().Cells->SetFormat(row - 1, col - 1, xf);
}

void DAziZada::SetCellFormat(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t xf) {
  CheckConnected();
  CheckRowAndCol(row1, col1);
  CheckRowAndCol(row2, col2);
  TCellList& cells = *ActiveSheetObject().Cells;
  for (int32_t r = row1; r <= row2; ++r)
    for (int32_t c = col1; c <= col2; ++c) cells.SetFormat(r - 1, c - 1, xf);
}

void DAziZada::SetCellFormat(int32_t row1, int32_t col1, int32_t row2, int32_t col2, const TZozFormat& newFormat,
                             const TZozApplyFormat& applyNewFormat, bool exteriorBorders) {
  CheckConnected();
  CheckRowAndCol(row1, col1);
  CheckRowAndCol(row2, col2);
  TSheet& sheet = ActiveSheetObject();
  TFormatCellCache cache;
  TZozApplyFormat apply = applyNewFormat.Clone();
  const TZozApplyBorders& asked = applyNewFormat.Borders;
  auto formatEdge = [&](int32_t row, int32_t col, bool TZozApplyBorders::* side, bool value) {
    apply.Borders.*side = value;
    cache = TFormatCellCache();
    FormatOneCell(*this, sheet, row - 1, col - 1, newFormat, apply, cache);
    apply.Borders.*side = false;
  };

  if (exteriorBorders && applyNewFormat.HasOnlyBorders()) {
    // Only the edge cells; each pass reads what the one before left.
    apply.Borders.SetAllMembers(false);
    for (int32_t c = col1; c <= col2; ++c) {
      formatEdge(row1, c, &TZozApplyBorders::Top, asked.Top);
      formatEdge(row2, c, &TZozApplyBorders::Bottom, asked.Bottom);
    }
    for (int32_t r = row1; r <= row2; ++r) {
      formatEdge(r, col1, &TZozApplyBorders::Left, asked.Left);
      formatEdge(r, col2, &TZozApplyBorders::Right, asked.Right);
    }
    return;
  }

  if (exteriorBorders) apply.Borders.SetAllMembers(false);
  for (int32_t r = row1; r <= row2; ++r)
    for (int32_t c = col1; c <= col2; ++c) {
      if (exteriorBorders) {
        // The outer edges of the block, whatever the mask says of borders.
        apply.Borders.Top = r == row1;
        apply.Borders.Bottom = r == row2;
        apply.Borders.Left = c == col1;
        apply.Borders.Right = c == col2;
        cache = TFormatCellCache();
      }
      FormatOneCell(*this, sheet, r - 1, c - 1, newFormat, apply, cache);
    }
}

// --- The format a cell shows ---

namespace {

// What the conditional formats of the 1-based sheet make of format at a cell
// (1-based row and column): the null format when none applies. rightToLeft
// tells the data bars the direction of a sheet; null for none.
TZozFormat ApplySheetConditionalFormats(DAziZada& xls, int32_t sheetIndex, std::function<bool(int32_t)> rightToLeft,
                                        const TZozFormat& format, int32_t row, int32_t col,
                                        std::shared_ptr<IDrawingConditionalFormat>& extraInfo) {
  TWorkbook& workbook = xls.Workbook();
  TConditionalFormatDXFList* formats = workbook.Sheets().Item(sheetIndex - 1).XlsxConditionalFormats.get();
  if (formats == nullptr || formats->Count() == 0) return TZozFormat::Null();
  TWorkbookPrintGlobals print(workbook.Globals());
  TCondFmtContext ctx;
  ctx.Xls = &xls;
  ctx.Sheet = sheetIndex;
  ctx.Globals = &print;
  const TCondFmtFormatLists lists{workbook.Globals().Formats.get(), workbook.Globals().DXF.get()};
  TCondFmtWorkbookCells cells(xls, std::move(rightToLeft), xls.ConditionalFormatClock);
  return formats->ConditionallyModifyFormat(cells, ctx, lists, format, row - 1, col - 1, extraInfo);
}

}  // namespace

int32_t DAziZada::GetCellVisibleFormat(int32_t row, int32_t col) const {
  return GetCellVisibleFormat(FActiveSheet, row, col);
}

int32_t DAziZada::GetCellVisibleFormat(int32_t sheet, int32_t row, int32_t col) const {
  int32_t xf = GetCellFormat(sheet, row, col);
  if (xf < 0) xf = GetRowFormat(sheet, row);
  if (xf < 0) xf = GetColFormat(sheet, col);
  return xf < 0 ? 0 : xf;
}

TZozFormat DAziZada::GetCellVisibleFormatDef(int32_t row, int32_t col) const {
  return GetFormat(GetCellVisibleFormat(row, col));
}

std::u16string DAziZada::GetCellVisibleFormatDef(int32_t sheet, int32_t row, int32_t col) const {
  return GetFormat(GetCellVisibleFormat(sheet, row, col)).Format;
}

TZozFormat DAziZada::ConditionallyModifyFormat(const TZozFormat& format, int32_t row, int32_t col,
                                               bool includeTables) {
  std::shared_ptr<IDrawingConditionalFormat> extraInfo;
  return ConditionallyModifyFormat(format, row, col, includeTables, extraInfo);
}

TZozFormat DAziZada::ConditionallyModifyFormat(const TZozFormat& format, int32_t row, int32_t col,
                                               bool includeTables,
                                               std::shared_ptr<IDrawingConditionalFormat>& extraInfo) {
  extraInfo.reset();
  CheckConnected();
  CheckRowAndCol(row, col);
  TSheet& sheet = ActiveSheetObject();
  const int32_t active = FActiveSheet;
  auto rightToLeft = [this, active](int32_t s) { return s == active && Get_SheetIsRightToLeft(); };
  if (includeTables && sheet.XlsxTables && sheet.XlsxTables->Count() > 0) {
    TZozFormat tableFormat = sheet.XlsxTables->ModifyFormat(format, row - 1, col - 1, FWorkbook->Globals());
    if (tableFormat.IsNull()) tableFormat = format;
    TZozFormat conditional = ApplySheetConditionalFormats(*this, active, rightToLeft, tableFormat, row, col, extraInfo);
    return conditional.IsNull() ? tableFormat : conditional;
  }
  return ApplySheetConditionalFormats(*this, active, rightToLeft, format, row, col, extraInfo);
}

namespace {

// The number format a cell shows, for the points of chart links. An empty
// cell shows no number, so its conditional formats are not evaluated (a
// whole column holds a million of them). The direction of the sheet only
// turns data bars, which no number format sees: none is read.
std::u16string ChartShownFormatOf(TDrawingWorkbook& workbook, int32_t sheet, int32_t row, int32_t col) {
  auto* xls = dynamic_cast<DAziZada*>(&workbook);
  if (xls == nullptr) return workbook.GetCellVisibleFormatDef(sheet, row, col);
  const TZozFormat visible = xls->GetFormat(xls->GetCellVisibleFormat(sheet, row, col));
  if (sheet < 1 || sheet > xls->Workbook().Sheets().Count() || row < 1 || col < 1 ||
      row > TZozConsts::Max_Rows() + 1 || col > TZozConsts::Max_Columns() + 1)
    return visible.Format;
  int32_t xf = -1;
  if (xls->GetCellValue(sheet, row, col, xf).IsEmpty()) return visible.Format;
  std::shared_ptr<IDrawingConditionalFormat> extraInfo;
  const TZozFormat shown = ApplySheetConditionalFormats(*xls, sheet, nullptr, visible, row, col, extraInfo);
  return shown.IsNull() ? visible.Format : shown.Format;
}

}  // namespace

void RegisterChartShownFormatReader() { SetChartShownFormatReader(&ChartShownFormatOf); }

// --- Conditional formats ---

namespace {

struct TCondFmtApi {
  TWorkbookPrintGlobals Print;
  TCondFmtContext Ctx;
  TCondFmtFormatLists Lists;
  TCondFmtApi(DAziZada& xls, TWorkbookGlobals& globals, int32_t sheet)
      : Print(globals), Lists{globals.Formats.get(), globals.DXF.get()} {
    Ctx.Xls = &xls;
    Ctx.Sheet = sheet;
    Ctx.Globals = &Print;
  }
};

}  // namespace

void DAziZada::AddConditionalFormat(const TConditionalFormat& cf) {
  CheckRanges(cf.Ranges);
  TCondFmtApi api(*this, FWorkbook->Globals(), FActiveSheet);
  auto format = TConditionalFormatDXF::FromConditionalFormat(api.Ctx, api.Lists, cf);
  ActiveSheetObject().ConditionalFormats().Add(std::move(format));
}

void DAziZada::SetConditionalFormat(int32_t index, const TConditionalFormat& cf) {
  CheckConnected();
  CheckRange(index, 1, Get_ConditionalFormatCount(), TZozParam::ConditionalFormatIndex);
  CheckRanges(cf.Ranges);
  TCondFmtApi api(*this, FWorkbook->Globals(), FActiveSheet);
  auto format = TConditionalFormatDXF::FromConditionalFormat(api.Ctx, api.Lists, cf);
  ActiveSheetObject().ConditionalFormats().SetEntry(index - 1, std::move(format));
}

TConditionalFormat DAziZada::GetConditionalFormat(int32_t index) const {
  CheckConnected();
  CheckRange(index, 1, Get_ConditionalFormatCount(), TZozParam::ConditionalFormatIndex);
  TCondFmtApi api(const_cast<DAziZada&>(*this), FWorkbook->Globals(), FActiveSheet);
  return ActiveSheetObject().XlsxConditionalFormats->Item(index - 1).ToConditionalFormat(api.Ctx, api.Lists);
}

void DAziZada::RemoveConditionalFormat(int32_t index) {
  CheckConnected();
  ActiveSheetObject().ConditionalFormats().RemoveAt(index - 1);
}

void DAziZada::ClearConditionalFormatsInSheet() {
  CheckConnected();
  if (auto* formats = ActiveSheetObject().XlsxConditionalFormats.get()) formats->Clear();
}

// --- Named styles ---

int32_t DAziZada::Get_StyleCount() const { return FWorkbook->Globals().Styles->Count(); }

UString DAziZada::GetStyleName(int32_t index) const { return FWorkbook->Globals().Styles->GetStyleName(index - 1); }

TZozFormat DAziZada::GetStyle(int32_t index) const {
  const TWorkbookGlobals& g = FWorkbook->Globals();
  int32_t xf = g.Styles->GetStyle(index - 1);
  if (xf < 0 || xf >= g.StyleXF->Count()) xf = 0;
  return g.StyleXF->Item(xf)->ZozFormat(*g.Styles, *g.Fonts, *g.Formats, *g.Borders, *g.Patterns);
}

TZozFormat DAziZada::GetStyle(const UString& name, bool convertToCellStyle) const {
  const TWorkbookGlobals& g = FWorkbook->Globals();
  TZozFormat result;
  const int32_t xf = g.Styles->GetStyle(name);
  if (xf >= 0 && xf < g.StyleXF->Count()) {
    result = g.StyleXF->Item(xf)->ZozFormat(*g.Styles, *g.Fonts, *g.Formats, *g.Borders, *g.Patterns);
  } else {
    int32_t level = 0;
    result = TBuiltInStyles::GetDefaultStyle(TBuiltInStyles::GetIdAndLevel(name, level), level);
  }
  if (convertToCellStyle && result.HasValue()) {
    result.IsStyle = false;
    result.ParentStyle = name;
  }
  return result;
}

void DAziZada::SetStyle(const UString& name, const TZozFormat& format) {
  // Checked before anything is stored, so a bad name leaves no entry behind.
  TStyleRecord::ValidateName(name);
  TWorkbookGlobals& g = FWorkbook->Globals();
  const int32_t xf = g.AddStyleFormat(format, name);
  g.Styles->SetStyle(name, xf);
}

void DAziZada::RenameStyle(const UString& oldName, const UString& newName) {
  FWorkbook->Globals().Styles->RenameStyle(oldName, newName);
}

void DAziZada::DeleteStyle(const UString& name) {
  TWorkbookGlobals& g = FWorkbook->Globals();
  g.Styles->DeleteStyle(name, [&g](int32_t xf) {
    // Entry 0 stands in for the record the cells no longer follow.
    g.CellXF->UpdateChangedStyleInCellXF(xf, *g.StyleXF->Item(0), true);
  });
}

UString DAziZada::GetBuiltInStyleName(TBuiltInStyle style, int32_t level) {
  return TBuiltInStyles::GetName(int32_t(style), level - 1);
}

bool DAziZada::TryGetBuiltInStyleType(const UString& styleName, TBuiltInStyle& style, int32_t& level) {
  style = TBuiltInStyle::Normal;
  level = 0;
  int32_t builtInLevel = 0;
  const int32_t id = TBuiltInStyles::GetIdAndLevel(styleName, builtInLevel);
  if (id < 0) return false;
  style = TBuiltInStyle(id);
  if (style == TBuiltInStyle::RowLevel || style == TBuiltInStyle::ColLevel) level = builtInLevel + 1;
  return true;
}

}  // namespace dedodiv
