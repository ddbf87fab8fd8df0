// Autofit calculators over the render engine.

#include "spreadsheet/api/autofit_calc.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/drawing/excel_metrics.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/values/text_reading_order.h"

namespace dedodiv {

namespace {

constexpr double Unwrapped = 1000000;
constexpr double Pi = 3.141592653589793;

int32_t NeedOf(double value) { return int32_t(ZozMath::Truncate(ZozMath::Ceiling(value, true))); }

}  // namespace

TAutofitCalcBase::TAutofitCalcBase(DAziZada& workbook) {
  TRenderFactory& engine = RenderFactory();
  gr = engine.CreateGraphics();
  const int32_t count = workbook.Get_FormatCount();
  FFormats.reserve(size_t(count));
  XFFonts.reserve(size_t(count));
  for (int32_t xf = 0; xf < count; ++xf) {
    FFormats.push_back(workbook.GetFormat(xf));
    XFFonts.push_back(FFormats.back().Font);
  }
  if (IRowColSize* sizes = workbook.Get_RowColSize()) FSpaceWidth = TExcelMetrics::GetFont0SpaceWidth(*sizes);
}

TAutofitCalcBase::~TAutofitCalcBase() = default;

TRenderFont& TAutofitCalcBase::FontFor(int32_t xf) {
  std::unique_ptr<TRenderFont>& font = FFonts[xf];
  if (!font) font = RenderFactory().CreateFont(*gr, ValidXF(xf) ? XFFonts[size_t(xf)] : TZozFont::Create(), 1.0);
  return *font;
}

double TAutofitCalcBase::Margin(const DAziZada& workbook) const { return workbook.Get_CellMarginFactor() * 72 / 100; }

double TAutofitCalcBase::Indentation(int32_t xf) const {
  return ValidXF(xf) ? FFormats[size_t(xf)].Indent * 3 * FSpaceWidth * 0.743 : 0;
}

void TAutofitCalcBase::Angle(const DAziZada& workbook, int32_t xf, double& angle, bool& stacked) const {
  const int32_t rotation = ValidXF(xf) ? FFormats[size_t(xf)].Rotation : 0;
  RenderFactory().RotationAngle(rotation, workbook.Get_SheetIsRightToLeft(), angle, stacked);
  if (std::fpclassify(angle) == FP_SUBNORMAL) angle = 0;
}

std::vector<TRenderTextLine> TAutofitCalcBase::Layout(int32_t xf, const TRichString& text, double maxWidth) {
  const TZozReadingOrder order = ValidXF(xf) ? FFormats[size_t(xf)].ReadingOrder : TZozReadingOrder::Context;
  TTextAndUnicodeInfo info = TTextAndUnicodeInfo::Create(text, order);
  return RenderFactory().LayoutText(*gr, FontFor(xf), info, maxWidth);
}

namespace {

void Measure(const std::vector<TRenderTextLine>& lines, double& widest, double& total) {
  widest = 0;
  total = 0;
  for (const TRenderTextLine& line : lines) {
    widest = std::max(widest, line.Width);
    total += line.Height;
  }
}

}  // namespace

TColWidthCalc::TColWidthCalc(DAziZada& workbook) : TAutofitCalcBase(workbook) {}

int32_t TColWidthCalc::CalcCellWidth(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                                     DAziZada& workbook, double rowHeightScale, double widthScale,
                                     TMultipleCellAutofitList* multipleCells) {
  if (text.Length() == 0) return 0;
  double angle = 0;
  bool stacked = false;
  Angle(workbook, xf, angle, stacked);
  const bool wraps = ValidXF(xf) && FFormats[size_t(xf)].WrapText;
  const double margin = Margin(workbook);
  const TXlsCellRange bounds = workbook.ActiveSheetObject().CellMergedBounds(row, col);

  double maxWidth = Unwrapped;
  if (wraps && std::fabs(angle) == 90) {
    double heights = 0;
    for (int32_t r = bounds.Top; r <= bounds.Bottom; ++r) heights += workbook.GetRowHeight(workbook.Get_ActiveSheet(), r + 1, true);
    maxWidth = heights / rowHeightScale - 2 * margin;
  }
  const std::vector<TRenderTextLine> lines = Layout(xf, wraps ? text : text.Replace(u"\n", u""), maxWidth);
  if (lines.empty()) return 0;
  double w = 0, h = 0;
  Measure(lines, w, h);
  if (angle != 0) {
    const double a = angle * Pi / 180;
    w = std::cos(a) * w + std::fabs(std::sin(a)) * h;
  }
  const int32_t need = NeedOf(widthScale * (4 * margin + w + Indentation(xf)));
  if (bounds.ColCount() >= 2) {
    if (multipleCells)
      multipleCells->Add(TMultipleCellAutofit(
          TXlsCellRange::Create(bounds.Top + 1, bounds.Left + 1, bounds.Bottom + 1, bounds.Right + 1), need));
    return 0;
  }
  return std::max(need, 0);
}

TRowHeightCalc::TRowHeightCalc(DAziZada& workbook) : TAutofitCalcBase(workbook) {
  XFHeight.reserve(XFFonts.size());
  for (const TZozFont& font : XFFonts) XFHeight.push_back(TExcelMetrics::FullGetRowHeight(font));
}

int32_t TRowHeightCalc::CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                                       DAziZada& workbook, double heightScale, double colWidthScale,
                                       TMultipleCellAutofitList* multipleCells) {
  if (!ValidXF(xf)) return 255;
  const int32_t base = XFHeight[size_t(xf)];
  if (text.Length() == 0) return base;
  double angle = 0;
  bool stacked = false;
  Angle(workbook, xf, angle, stacked);
  const bool wraps = FFormats[size_t(xf)].WrapText;
  if (!wraps && !stacked && angle == 0) return base;

  const double margin = Margin(workbook);
  const TXlsCellRange bounds = workbook.ActiveSheetObject().CellMergedBounds(row, col);
  double maxWidth = Unwrapped;
  if (angle == 0) {
    double widths = 0;
    for (int32_t c = bounds.Left; c <= bounds.Right; ++c) widths += workbook.GetColWidth(c + 1, true);
    maxWidth = widths / colWidthScale - 2 * margin - Indentation(xf);
  }
  const std::vector<TRenderTextLine> lines = Layout(xf, text, maxWidth);
  if (lines.empty()) return base;
  double w = 0, h = 0;
  Measure(lines, w, h);
  if (angle != 0) {
    const double a = angle * Pi / 180;
    h = std::cos(a) * h + std::fabs(std::sin(a)) * w;
  }
  const int32_t need = NeedOf(heightScale * (2 * margin + h));
  if (bounds.RowCount() >= 2) {
    if (multipleCells)
      multipleCells->Add(TMultipleCellAutofit(
          TXlsCellRange::Create(bounds.Top + 1, bounds.Left + 1, bounds.Bottom + 1, bounds.Right + 1), need));
    return base;
  }
  return std::max(need, 0);
}

TClientAnchor TRowHeightCalc::CalcCommentHeight(DAziZada& workbook, const TRichString& text, bool keepMinimum,
                                                double scale, double extra, const TClientAnchor& anchor,
                                                double minimum) {
  IRowColSize* sizes = workbook.Get_RowColSize();
  double heightPix = 0, widthPix = 0;
  anchor.CalcImageCoords(heightPix, widthPix, sizes);
  const double margin = Margin(workbook);
  const std::vector<TRenderTextLine> lines = Layout(0, text, widthPix * 72 / 96 - 2 * margin);
  double w = 0, h = 0;
  Measure(lines, w, h);
  double height = ZozMath::Truncate(ZozMath::Ceiling(h / 72 * 115.19999999999999 * scale + extra, false));
  if (keepMinimum && minimum > height) height = ZozMath::Truncate(ZozMath::Ceiling(minimum, false));
  return TClientAnchor::Create(anchor.FAnchorType, anchor.FRow1, double(anchor.Dy1Pix(sizes)), anchor.FCol1,
                               double(anchor.Dx1Pix(sizes)), height, widthPix, sizes);
}

TClientAnchor TRowHeightCalc::CalcCommentHeight(DAziZada& workbook, const TRichString& text, double ratio,
                                                bool keepSize, double scale, double extra,
                                                const TClientAnchor& anchor) {
  IRowColSize* sizes = workbook.Get_RowColSize();
  double startHeight = 0, startWidth = 0;
  anchor.CalcImageCoords(startHeight, startWidth, sizes);
  TClientAnchor current = anchor;
  for (int32_t round = 0; round < 5; ++round) {
    current = CalcCommentHeight(workbook, text, keepSize, scale, extra, current, startHeight);
    double height = 0, width = 0;
    current.CalcImageCoords(height, width, sizes);
    if (ratio == 0 || width <= 0 || height <= 0) break;
    const double k = std::sqrt(ratio * height / width);
    if (!(k > 0) || std::fabs(width * k - width) < 30) break;
    double newWidth = width * k;
    if (keepSize) newWidth = std::max(newWidth, startWidth);
    current = TClientAnchor::Create(current.FAnchorType, current.FRow1, double(current.Dy1Pix(sizes)), current.FCol1,
                                    double(current.Dx1Pix(sizes)), height / k, newWidth, sizes);
  }
  return current;
}

TWorkbookAutofitMeasurer::TWorkbookAutofitMeasurer(DAziZada& workbook)
    : FWorkbook(workbook),
      FRows(std::make_unique<TRowHeightCalc>(workbook)),
      FCols(std::make_unique<TColWidthCalc>(workbook)) {}

double TWorkbookAutofitMeasurer::RowMultDisplay() {
  IRowColSize* sizes = FWorkbook.Get_RowColSize();
  return sizes ? TExcelMetrics::RowMultDisplay(*sizes) : 15;
}

double TWorkbookAutofitMeasurer::ColMultDisplay() {
  IRowColSize* sizes = FWorkbook.Get_RowColSize();
  return sizes ? TExcelMetrics::ColMultDisplay(*sizes) : 256.0 / 7;
}

TRichString TWorkbookAutofitMeasurer::DisplayedText(int32_t row, int32_t col, int32_t& xf) {
  TUIColor color;
  TRichString text = FWorkbook.GetStringFromCell(FWorkbook.Get_ActiveSheet(), row + 1, col + 1, color, false);
  xf = FWorkbook.GetCellFormat(row + 1, col + 1);
  return text;
}

bool TWorkbookAutofitMeasurer::IsTextValue(int32_t row, int32_t col) {
  return FWorkbook.GetCellValue(row + 1, col + 1).IsString();
}

int32_t TWorkbookAutofitMeasurer::CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                                                 double heightScale, double colWidthScale,
                                                 TMultipleCellAutofitList* multipleCells) {
  return FRows->CalcCellHeight(row, col, text, xf, FWorkbook, heightScale, colWidthScale, multipleCells);
}

int32_t TWorkbookAutofitMeasurer::CalcCellWidth(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                                                double rowHeightScale, double widthScale,
                                                TMultipleCellAutofitList* multipleCells) {
  return FCols->CalcCellWidth(row, col, text, xf, FWorkbook, rowHeightScale, widthScale, multipleCells);
}

}  // namespace dedodiv
