// The table style painted onto one cell's format. The style only fills
// gaps: a cell's own fill, borders, underline and non-default font colour
// win; bold, italic and strike-through can only be added. The result stays
// the null format (and nothing is allocated) until something changes.

#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/formats/table_style_presets.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

namespace {

// Which outer edges of the painted region the cell lies on.
struct TTableCorners {
  bool IsTop, IsLeft, IsBottom, IsRight;
};

// The band sizes of a pair of stripe elements. A size below 1 counts as 1,
// so the band period is never 0.
int32_t StripeSize(const TXlsxTableStyleRecord& style, TTableStyleType type) {
  const TXlsxTableStyleElementRecord* e = style.Element(type);
  return e ? std::max(e->Size, 1) : 1;
}

class TTablePainter {
 public:
  TTablePainter(const TXlsxTable& table, const TXlsxTableStyleRecord& style, const TDXFRecordList& dxfs,
                const TWorkbookGlobals& globals, const TZozFormat& cellFormat, TZozFormat& result)
      : T(table), Style(style), Dxfs(dxfs), Globals(globals), Cell(cellFormat), Result(result) {}

  void Paint(int32_t row, int32_t col) {
    const TTableStyleInfo& info = *T.StyleInfo;
    const int32_t hrc = T.HeaderRowCount, trrc = T.Get_TotalsRowRealCount();
    const bool inHeader = row < T.R1 + hrc;
    const bool inTotals = T.TotalsRowShown && row > T.R2 - T.TotalsRowCount;
    const bool inData = !inHeader && !inTotals;
    const int32_t firstDataRow = T.R1 + hrc, lastDataRow = T.R2 - trrc;

    Apply({row == T.R1, col == T.C1, row == T.R2, col == T.C2}, TTableStyleType::WholeTable);
    if (inData && info.ShowColumnStripes) {
      const int32_t first = StripeSize(Style, TTableStyleType::FirstColumnStripe);
      const int32_t second = StripeSize(Style, TTableStyleType::SecondColumnStripe);
      const int32_t rel = (col - T.C1) % (first + second);
      if (rel < first)
        Apply({row == firstDataRow, rel == 0, row == lastDataRow, rel == first - 1},
              TTableStyleType::FirstColumnStripe);
      else
        Apply({row == firstDataRow, rel == first, row == lastDataRow, rel == first + second - 1},
              TTableStyleType::SecondColumnStripe);
    }
    if (inData && info.ShowRowStripes) {
      const int32_t first = StripeSize(Style, TTableStyleType::FirstRowStripe);
      const int32_t second = StripeSize(Style, TTableStyleType::SecondRowStripe);
      const int32_t rel = (row - firstDataRow) % (first + second);
      if (rel < first)
        Apply({rel == 0, col == T.C1, rel == first - 1, col == T.C2}, TTableStyleType::FirstRowStripe);
      else
        Apply({rel == first, col == T.C1, rel == first + second - 1, col == T.C2}, TTableStyleType::SecondRowStripe);
    }
    if (info.ShowLastColumn && col == T.C2)
      Apply({row == T.R1, true, row == T.R2, true}, TTableStyleType::LastColumn);
    if (info.ShowFirstColumn && col == T.C1)
      Apply({row == T.R1, true, row == T.R2, true}, TTableStyleType::FirstColumn);
    if (inHeader) Apply({row == T.R1, col == T.C1, row == T.R1 + hrc - 1, col == T.C2}, TTableStyleType::HeaderRow);
    if (inTotals)
      Apply({row == T.R2 - trrc + 1, col == T.C1, row == T.R2, col == T.C2}, TTableStyleType::TotalRow);
    if (inHeader && col == T.C1 && info.ShowFirstColumn)
      Apply({row == T.R1, true, row == T.R1 + hrc - 1, true}, TTableStyleType::FirstHeaderCell);
    if (inHeader && col == T.C2 && info.ShowLastColumn)
      Apply({row == T.R1, true, row == T.R1 + hrc - 1, true}, TTableStyleType::LastHeaderCell);
    if (inTotals && col == T.C1 && info.ShowFirstColumn)
      Apply({row == T.R2 - trrc + 1, true, row == T.R2, true}, TTableStyleType::FirstTotalCell);
    if (inTotals && col == T.C2 && info.ShowLastColumn)
      Apply({row == T.R2 - trrc + 1, true, row == T.R2, true}, TTableStyleType::LastTotalCell);
  }

 private:
  void Apply(const TTableCorners& corners, TTableStyleType type) {
    const TXlsxTableStyleElementRecord* e = Style.Element(type);
    if (!e || e->DXF < 0 || e->DXF >= Dxfs.Count()) return;
    if (const TDXFRecord* dxf = Dxfs.Item(e->DXF)) ApplyDxf(corners, *dxf);
  }

  void Ensure() {
    if (Result.IsNull()) Result = Cell.Clone();
  }

  bool IsNormalFontColor() const {
    if (!Globals.CellXF || Globals.CellXF->Count() == 0 || !Globals.Fonts || Globals.Fonts->Count() == 0)
      return true;
    const TXFRecord* xf0 = Globals.CellXF->Item(0);
    if (!xf0) return true;
    return Cell.Font.FColor == Globals.Fonts->Item(xf0->GetActualFontIndex(*Globals.Fonts))->ZozFont().FColor;
  }

  // The style's border goes on the side only when the cell has none there.
  static void ApplyOneBorder(TZozOneBorder& result, const TZozOneBorder& own, const TZozOneBorder& style) {
    if (own.FStyle == TZozBorderStyle::None) result = style;
  }

  void ApplyDxf(const TTableCorners& c, const TDXFRecord& dxf) {
    if (dxf.HasAnyFill() && dxf.Fill.Pattern != TZozPatternStyle::Automatic &&
        Cell.FillPattern.Pattern == TZozPatternStyle::None) {
      Ensure();
      dxf.ModifyPattern(Result.FillPattern);
    }
    const TZozApplyBorders& ab = dxf.ApplyBorders;
    if (ab.FHasValue && dxf.Borders.HasValue() && (ab.Left || ab.Right || ab.Top || ab.Bottom)) {
      Ensure();
      TZozBorders& r = Result.Borders;
      const TZozBorders& own = Cell.Borders;
      if (dxf.InsideBorders && dxf.InsideBorders->HasVertical) {
        if (!c.IsLeft) ApplyOneBorder(r.Left, own.Left, dxf.InsideBorders->Vertical);
        if (!c.IsRight) ApplyOneBorder(r.Right, own.Right, dxf.InsideBorders->Vertical);
      }
      if (dxf.InsideBorders && dxf.InsideBorders->HasHorizontal) {
        if (!c.IsTop) ApplyOneBorder(r.Top, own.Top, dxf.InsideBorders->Horizontal);
        if (!c.IsBottom) ApplyOneBorder(r.Bottom, own.Bottom, dxf.InsideBorders->Horizontal);
      }
      if (c.IsLeft && ab.Left) ApplyOneBorder(r.Left, own.Left, dxf.Borders.Left);
      if (c.IsTop && ab.Top) ApplyOneBorder(r.Top, own.Top, dxf.Borders.Top);
      if (c.IsRight && ab.Right) ApplyOneBorder(r.Right, own.Right, dxf.Borders.Right);
      if (c.IsBottom && ab.Bottom) ApplyOneBorder(r.Bottom, own.Bottom, dxf.Borders.Bottom);
    }
    const TZozApplyFont& af = dxf.ApplyFont;
    if (af.FHasValue && dxf.Font.HasValue()) {
      const TZozFontStyleSet& styles = dxf.Font.FStyle;
      if (af.StyleEx.Contains(TZozFontStyles::Bold) || af.StyleEx.Contains(TZozFontStyles::Italic)) {
        if (styles.Contains(TZozFontStyles::Italic)) {
          Ensure();
          Result.Font.FStyle.Include(TZozFontStyles::Italic);
        }
        if (styles.Contains(TZozFontStyles::Bold)) {
          Ensure();
          Result.Font.FStyle.Include(TZozFontStyles::Bold);
        }
      }
      if (af.StyleEx.Contains(TZozFontStyles::StrikeOut) && styles.Contains(TZozFontStyles::StrikeOut)) {
        Ensure();
        Result.Font.FStyle.Include(TZozFontStyles::StrikeOut);
      }
      if (af.Color && IsNormalFontColor()) {
        Ensure();
        Result.Font.FColor = dxf.Font.FColor;
      }
      if (af.Underline && Cell.Font.FUnderline == TZozUnderline::None) {
        Ensure();
        Result.Font.FUnderline = dxf.Font.FUnderline;
      }
    }
  }

  const TXlsxTable& T;
  const TXlsxTableStyleRecord& Style;
  const TDXFRecordList& Dxfs;
  const TWorkbookGlobals& Globals;
  const TZozFormat& Cell;
  TZozFormat& Result;
};

}  // namespace

TZozFormat TXlsxTable::ModifyFormat(int32_t row, int32_t col, const TZozFormat& cellFormat,
                                    const TWorkbookGlobals& globals) const {
  TZozFormat result = TZozFormat::Null();
  if (!StyleInfo || StyleInfo->Name.empty()) return result;
  TXlsxTableStyleRecord* custom = nullptr;
  const TXlsxTableStyleRecord* style = nullptr;
  const TDXFRecordList* dxfs = nullptr;
  if (globals.XlsxTableStyles && globals.DXF && globals.XlsxTableStyles->TryGetValue(StyleInfo->Name, custom) &&
      custom) {
    style = custom;
    dxfs = globals.DXF.get();
  } else if (!BuiltinTableStyles::TryGetValue(StyleInfo->Name, style, dxfs)) {
    return result;
  }
  TTablePainter(*this, *style, *dxfs, globals, cellFormat, result).Paint(row, col);
  return result;
}

}  // namespace dedodiv
