#include "spreadsheet/formats/excel_metrics.h"

#include <cmath>
#include <limits>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_math.h"

namespace dedodiv {


namespace {

std::shared_ptr<IFontMeasurer>& Measurer() {
  static std::shared_ptr<IFontMeasurer> measurer;
  return measurer;
}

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

std::unique_ptr<IMeasuringFont> CreateMeasuringFont(const TZozFont& font) {
  auto& m = Measurer();
  if (!m) TZozMessages::ThrowException(TZozErr::ErrFontInvalid, {font.FName});
  return m->CreateFont(font.FName, font.FSize20 / 20.0, font.FStyle.Contains(TZozFontStyles::Bold),
                       font.FStyle.Contains(TZozFontStyles::Italic));
}

}  // namespace

void RegisterFontMeasurer(std::shared_ptr<IFontMeasurer> measurer) { Measurer() = std::move(measurer); }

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
  double space = measuring->GetWidth(u" ", dpi);
  double width = ZozMath::Round(measuring->GetWidth(u"0", 96));
  if (width == 0) TZozMessages::ThrowException(TZozErr::ErrFontInvalid, {font.FName});
  double scaled = dpi == 96 ? width : ZozMath::Round(measuring->GetWidth(u"0", dpi));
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
  if (!Measurer()) return 7 * s;
  TCachedFontWidth cached = sheet.GetCachedFont0();
  if (cached.IsFont(font, sheet.ScreenScaling())) return scaled ? cached.FontWidthScaled : cached.FontWidth;
  TCachedFontWidth measured = DoFullGetFont0Width(sheet, font);
  sheet.SetCachedFont0(measured);
  return scaled ? measured.FontWidthScaled : measured.FontWidth;
}

double TExcelMetrics::GetFont0SpaceWidth(IRowColSize& sheet) {
  TZozFont font = sheet.GetDefaultFont();
  TCachedFontWidth cached = sheet.GetCachedFont0();
  if (cached.IsFont(font, sheet.ScreenScaling())) return cached.SpaceWidth;
  TCachedFontWidth measured = DoFullGetFont0Width(sheet, font);
  sheet.SetCachedFont0(measured);
  return measured.SpaceWidth;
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
  auto measuring = CreateMeasuringFont(font);
  double height = measuring->GetHeight(75);
  if (height == 0) TZozMessages::ThrowException(TZozErr::ErrFontInvalid, {font.FName});
  return static_cast<int32_t>(std::trunc(height * 20.87 + 5));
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
