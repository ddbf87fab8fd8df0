#include "spreadsheet/drawing/excel_metrics.h"

#include <cmath>
#include <limits>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/drawing/graphics_factory.h"

namespace dedodiv {


namespace {

int32_t ToInt32(double x) {
  double r = ZozMath::Round(x);
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    throw ERangeError(u"Range check error");
  return static_cast<int32_t>(r);
}

bool SameTextAscii(const UString& a, const char16_t* b) {
  UString bb(b);
  if (a.size() != bb.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = bb[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::unique_ptr<TUIFont> CreateMeasuringFont(const TZozFont& font) {
  TUIFontStyles style;
  if (font.FStyle.Contains(TZozFontStyles::Bold)) style.Include(TUIFontStyle::fsBold);
  if (font.FStyle.Contains(TZozFontStyles::Italic)) style.Include(TUIFontStyle::fsItalic);
  return TUIFont::CreateNew(font.FName, font.FSize20 / 20.0, style);
}

// The width of "0" in pixels at 96 dpi of the usual default font.
constexpr double kDefaultFont0Width = 7;
// Its blank, about three sevenths of its "0" (Calibri 11: 3.3 against 7.4).
constexpr double kDefaultSpaceRatio = 3.0 / 7.0;
// The row height of the usual default font, in twips.
constexpr int32_t kDefaultRowHeight = 300;

void TraceUnmeasured(const TZozFont& font, const UString& reason) {
  if (!TDedoDivTrace::Get_HasListeners()) return;
  TDedoDivTrace::Write(std::make_unique<TPdfFontNotFoundError>(
      u"The font \"" + font.FName + u"\" could not be measured; the widths of the default font are used. " + reason,
      font.FName, UString()));
}

}  // namespace

TCachedFontWidth TCachedFontWidth::Create(double width, double widthScaled, double spaceWidth, const TZozFont& font,
                                          int32_t screenScaling) {
  return TCachedFontWidth{width, widthScaled, spaceWidth, font.FName, font.FSize20, font.FStyle, screenScaling};
}

bool TCachedFontWidth::IsFont(const TZozFont& font, int32_t screenScaling) const {
  return !FontName.empty() && SameTextAscii(font.FName, FontName.c_str()) && font.FSize20 == FontSize &&
         font.FStyle == FontStyle && screenScaling == ScreenScaling;
}

TCachedFontWidth TExcelMetrics::DoFullGetFont0Width(IRowColSize& sheet, const TZozFont& font) {
  double dpi = std::trunc(ZozMath::Round(sheet.ScreenScaling() * 0.96));
  auto measuring = CreateMeasuringFont(font);
  const int32_t order = int32_t(TZozReadingOrder::LeftToRight);
  double space = measuring->GetWidth(u" ", int32_t(dpi), order);
  double width = ZozMath::Round(measuring->GetWidth(u"0", 96, order));
  if (width == 0) TZozMessages::ThrowException(TZozErr::ErrFontInvalid, {font.FName});
  double scaled = dpi == 96 ? width : ZozMath::Round(measuring->GetWidth(u"0", int32_t(dpi), order));
  return TCachedFontWidth::Create(width, scaled, space, font, sheet.ScreenScaling());
}

double TExcelMetrics::GetFont0Width(IRowColSize& sheet, bool scaled) {
  double s = scaled ? sheet.ScreenScaling() / 100.0 : 1.0;
  TZozFont font = sheet.GetDefaultFont();
  if (s == 1 && font.FStyle.Empty()) {
    if (SameTextAscii(font.FName, u"ARIAL") && font.FSize20 == 200) return 7;
    if (SameTextAscii(font.FName, u"CALIBRI")) {
      if (font.FSize20 == 180) return 6;
      if (font.FSize20 == 220) return 7;
      if (font.FSize20 == 240) return 8;
    }
    if (font.FName == u"Aptos Narrow" && font.FSize20 == 220) return 7;
  }
  if (TGraphicsFactory::Installed() == nullptr) return kDefaultFont0Width * s;
  const TCachedFontWidth measured = CachedOrMeasured(sheet, font);
  return scaled ? measured.FontWidthScaled : measured.FontWidth;
}

TCachedFontWidth TExcelMetrics::CachedOrMeasured(IRowColSize& sheet, const TZozFont& font) {
  TCachedFontWidth cached = sheet.GetCachedFont0();
  if (cached.IsFont(font, sheet.ScreenScaling())) return cached;
  TCachedFontWidth measured;
  try {
    measured = DoFullGetFont0Width(sheet, font);
  } catch (const Exception& e) {
    // Kept in the cache like a measurement, so the trace says it once.
    TraceUnmeasured(font, e.Message());
    const double s = sheet.ScreenScaling() / 100.0;
    measured = TCachedFontWidth::Create(kDefaultFont0Width, ZozMath::Round(kDefaultFont0Width * s),
                                        kDefaultFont0Width * s * kDefaultSpaceRatio, font, sheet.ScreenScaling());
  }
  sheet.SetCachedFont0(measured);
  return measured;
}

double TExcelMetrics::Font0WidthOf(const TZozFont& font, int32_t screenScaling) {
  // Only the default font and the scaling matter to the widths.
  class TFontOnly : public IRowColSize {
   public:
    TFontOnly(const TZozFont& f, int32_t scaling) : Font(f), Scaling(scaling) {}
    TZozFont GetDefaultFont() const override { return Font; }
    TCachedFontWidth GetCachedFont0() const override { return Cache; }
    void SetCachedFont0(const TCachedFontWidth& value) override { Cache = value; }
    bool ShowFormulaText() const override { return false; }
    double WidthCorrection() const override { return 1; }
    double HeightCorrection() const override { return 1; }
    int32_t ScreenScaling() const override { return Scaling; }
    int32_t DefaultRowHeightVisual(bool) const override { return 255; }
    bool IsEmptyRow(int32_t) const override { return true; }
    int32_t GetRowHeight(int32_t, bool) const override { return 255; }
    int32_t GetColWidth(int32_t, bool) const override { return 0; }
    int32_t DefaultColWidth() const override { return 0; }

   private:
    TZozFont Font;
    int32_t Scaling;
    TCachedFontWidth Cache;
  } sheet(font, screenScaling);
  return GetFont0Width(sheet, true);
}

double TExcelMetrics::GetFont0SpaceWidth(IRowColSize& sheet) {
  const TZozFont font = sheet.GetDefaultFont();
  if (TGraphicsFactory::Installed() == nullptr)
    return kDefaultFont0Width * sheet.ScreenScaling() / 100.0 * kDefaultSpaceRatio;
  return CachedOrMeasured(sheet, font).SpaceWidth;
}

int32_t TExcelMetrics::FullGetRowHeight(const TZozFont& font) {
  static constexpr int32_t kSmall[9] = {105, 105, 105, 120, 135, 165, 165, 180, 180};
  if (font.FSize20 < 160) {
    // A size from a file may be negative: stay inside the table.
    double idx = ZozMath::Round(font.FSize20 / 20.0);
    int32_t i = idx < 0 ? 0 : (idx > 8 ? 8 : static_cast<int32_t>(idx));
    return kSmall[i];
  }
  if ((SameTextAscii(font.FName, u"ARIAL") || SameTextAscii(font.FName, u"TIMES NEW ROMAN")) && font.FSize20 == 200 &&
      font.FStyle.Empty())
    return 255;
  if (TGraphicsFactory::Installed() == nullptr) return kDefaultRowHeight;
  try {
    auto measuring = CreateMeasuringFont(font);
    double height = measuring->GetHeight(75);
    if (!(height > 0 && height < 1e6)) TZozMessages::ThrowException(TZozErr::ErrFontInvalid, {font.FName});
    return static_cast<int32_t>(std::trunc(height * 20.87 + 5));
  } catch (const Exception& e) {
    TraceUnmeasured(font, e.Message());
    return kDefaultRowHeight;
  }
}

int32_t TExcelMetrics::DefColWidthAdapt(int32_t width) {
  if (width == 8) return 2340;
  if (width == 10) return 2925;
  return ToInt32(ZozMath::Round((width + 0.43) * 279.04));
}

int32_t TExcelMetrics::InverseDefColWidthAdapt(int32_t units) {
  if (units == 2340) return 8;
  if (units == 2925) return 10;
  return ToInt32(ZozMath::Round(units / 279.04 - 0.43));
}

}  // namespace dedodiv
