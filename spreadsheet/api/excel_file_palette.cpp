// The workbook's palette and theme through the workbook object. Palette
// entries count from 1 here and from 0 in the palette record; the record is
// made from the standard palette on the first change. Theme changes drop the
// theme part kept from the file, so that a save writes the changed model.

#include <cmath>
#include <numbers>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {

namespace {

// How far apart two colours look for theme matching: hue and saturation
// only (lightness is what the tint makes up for).
double HslDistanceSquared(const THSLColor& candidate, const THSLColor& wanted) {
  const double alpha = std::fabs(candidate.FHue - wanted.FHue) * std::numbers::pi / 180;
  const double u = std::pow(candidate.FSat, 0.1);
  const double v = std::pow(wanted.FSat, 0.1);
  const double a = v * std::sin(alpha);
  const double b = u - v * std::cos(alpha);
  return 100 * a * a + 32 * b * b;
}

void MarkUsed(std::vector<bool>& usedColors, int32_t index) {
  if (index >= 0 && size_t(index) < usedColors.size()) usedColors[size_t(index)] = true;
}

}  // namespace

void DAziZada::SetColorPalette(int32_t index, TUIColor value) {
  CheckConnected();
  FWorkbook->Globals().SetColorPalette(index - 1, value);
}

int32_t DAziZada::NearestColorIndex(TUIColor value, std::vector<bool>& usedColors) {
  const TLabColor wanted = TLabColor::Create(value);
  const TWorkbookGlobals& g = FWorkbook->Globals();
  auto taken = [&usedColors](int32_t i) { return size_t(i) >= usedColors.size() || usedColors[size_t(i)]; };
  // The nearest entry among those `allowed` lets through; 0 when none; an
  // exact match ends the search at once.
  auto nearest = [&](auto allowed, bool& exact) {
    int32_t best = 0;
    double bestDistance = 0;
    exact = false;
    for (int32_t i = 1; i <= TPaletteRecord::Count; ++i) {
      if (!allowed(i)) continue;
      const double d = wanted.DeltaESquared(g.GetLabColorPalette(i - 1));
      if (d == 0) {
        exact = true;
        return i;
      }
      if (best == 0 || d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  };
  bool exact = false;
  const int32_t overall = nearest([](int32_t) { return true; }, exact);
  if (exact) {
    MarkUsed(usedColors, overall);
    return overall;
  }
  // The first two entries are never given another colour.
  for (int32_t i = 0; i < 3; ++i) MarkUsed(usedColors, i);
  const int32_t free = nearest([&taken](int32_t i) { return !taken(i); }, exact);
  if (exact) {
    MarkUsed(usedColors, free);
    return free;
  }
  if (free == 0) {
    MarkUsed(usedColors, overall);
    return overall;
  }
  SetColorPalette(free, value);
  MarkUsed(usedColors, free);
  return free;
}

bool DAziZada::PaletteContainsColor(const TExcelColor& value) const {
  return FWorkbook->Globals().PaletteContainsColor(value.ToColor(this));
}

void DAziZada::OptimizeColorPalette() {
  TWorkbookGlobals& g = CheckWkConnected().Globals();
  g.CellXF->OptimizeColorPalette(TPaletteRecord::Count, g, this);
}

TThemeRecord& DAziZada::EnsureThemeRecord() {
  TWorkbookGlobals& g = CheckWkConnected().Globals();
  if (!g.ThemeRecord) g.ThemeRecord = std::make_unique<TThemeRecord>();
  if (!g.ThemeRecord->Theme) g.ThemeRecord->Theme = TTheme_Create();
  return *g.ThemeRecord;
}

void DAziZada::SetColorTheme(TThemeColor themeColor, const TDrawingColor& value) {
  const int32_t slot = int32_t(ResolveThemeAlias(themeColor));
  CheckWkConnected();
  CheckRange(slot, 0, TThemeColorScheme::ColorCount - 1, TZozParam::Index);
  SetColorTheme(TPrimaryThemeColor(slot), value);
}

void DAziZada::SetColorTheme(TPrimaryThemeColor themeColor, const TDrawingColor& value) {
  TThemeRecord& record = EnsureThemeRecord();
  CheckRange(int32_t(themeColor), 0, TThemeColorScheme::ColorCount - 1, TZozParam::Index);
  record.Theme->Get_Elements()->Get_ColorScheme()->Set_Item(themeColor, value);
  record.InvalidateData();
}

TDrawingColor DAziZada::GetColorTheme(TPrimaryThemeColor themeColor) const {
  return GetColorTheme(TThemeColor(int32_t(themeColor)));
}

TThemeColor DAziZada::NearestColorTheme(TUIColor value, double& tint) const {
  tint = 0;
  TThemeColor result = TThemeColor::Foreground1;
  CheckWkConnected();
  const THSLColor wanted = THSLColor::Create(value);
  static constexpr TThemeColor kCandidates[] = {
      TThemeColor::Accent1,     TThemeColor::Accent2,     TThemeColor::Accent3,     TThemeColor::Accent4,
      TThemeColor::Accent5,     TThemeColor::Accent6,     TThemeColor::HyperLink,   TThemeColor::FollowedHyperLink,
      TThemeColor::Background1, TThemeColor::Foreground1, TThemeColor::Background2, TThemeColor::Foreground2};
  bool first = true;
  double bestDistance = 0;
  for (TThemeColor candidate : kCandidates) {
    const THSLColor hsl = THSLColor::Create(GetColorTheme(candidate).ToColor(this));
    const double distance = HslDistanceSquared(hsl, wanted);
    if (!first && distance > bestDistance) continue;
    // The tint that brings the theme colour to the wanted lightness.
    const double candidateTint = THSLColor::GetTint(hsl.FLum, wanted.FLum);
    if (first || distance < bestDistance || std::fabs(candidateTint) < std::fabs(tint)) {
      result = candidate;
      tint = candidateTint;
      bestDistance = distance;
      first = false;
      if (distance == 0 && candidateTint == 0) break;
    }
  }
  return result;
}

std::unique_ptr<TThemeFont> DAziZada::GetThemeFont(TFontScheme fontScheme) const {
  const std::shared_ptr<ITheme> theme = GetThemeNoClone();
  const auto fonts = theme->Get_Elements()->Get_FontScheme();
  switch (fontScheme) {
    case TFontScheme::Minor:
      return fonts->Get_MinorFont() ? fonts->Get_MinorFont()->Clone() : nullptr;
    case TFontScheme::Major:
      return fonts->Get_MajorFont() ? fonts->Get_MajorFont()->Clone() : nullptr;
    default:
      return nullptr;
  }
}

void DAziZada::SetThemeFont(TFontScheme fontScheme, const TThemeFont& font) {
  if (fontScheme != TFontScheme::Minor && fontScheme != TFontScheme::Major) return;
  TThemeRecord& record = EnsureThemeRecord();
  record.InvalidateData();
  const auto fonts = record.Theme->Get_Elements()->Get_FontScheme();
  if (fontScheme == TFontScheme::Minor)
    fonts->Set_MinorFont(font.Clone());
  else
    fonts->Set_MajorFont(font.Clone());
}

std::shared_ptr<ITheme> DAziZada::GetTheme() const { return GetThemeNoClone()->Clone(); }

std::shared_ptr<ITheme> DAziZada::GetThemeNoClone() const {
  return const_cast<DAziZada*>(this)->EnsureThemeRecord().Theme;
}

void DAziZada::SetTheme(const std::shared_ptr<ITheme>& aTheme) {
  TThemeRecord& record = EnsureThemeRecord();
  // No theme at all would leave every theme colour unresolved.
  record.Theme = aTheme ? aTheme : TTheme_Create();
  record.InvalidateData();
}

}  // namespace dedodiv
