// The registered workbook reader of drawing text, and the answers without one.

#include "spreadsheet/drawing/workbook_text_services.h"

#include <atomic>

#include "spreadsheet/drawing/theme.h"

namespace dedodiv {

namespace {

std::atomic<TZozFont (*)(const TStyleWorkbook&)> DefaultFontReader{nullptr};
std::atomic<std::shared_ptr<ITheme> (*)(const TStyleWorkbook&)> ThemeReader{nullptr};

}  // namespace

void SetWorkbookTextReader(const TWorkbookTextReader& reader) {
  DefaultFontReader.store(reader.DefaultFont);
  ThemeReader.store(reader.ThemeNoClone);
}

TWorkbookTextReader GetWorkbookTextReader() {
  return TWorkbookTextReader{DefaultFontReader.load(), ThemeReader.load()};
}

TZozFont GetWorkbookDefaultFont(const TStyleWorkbook* workbook) {
  auto reader = DefaultFontReader.load();
  if (workbook == nullptr || reader == nullptr) return TZozFont::Create();
  return reader(*workbook);
}

std::shared_ptr<ITheme> GetWorkbookThemeNoClone(const TStyleWorkbook* workbook) {
  auto reader = ThemeReader.load();
  if (workbook == nullptr || reader == nullptr) return nullptr;
  return reader(*workbook);
}

const TThemeFont* GetWorkbookThemeFont(const TStyleWorkbook* workbook, TFontScheme scheme) {
  if (scheme != TFontScheme::Minor && scheme != TFontScheme::Major) return nullptr;
  const std::shared_ptr<ITheme> theme = GetWorkbookThemeNoClone(workbook);
  if (!theme) return nullptr;
  const std::shared_ptr<IThemeElements> elements = theme->Get_Elements();
  if (!elements) return nullptr;
  const std::shared_ptr<IThemeFontScheme> fonts = elements->Get_FontScheme();
  if (!fonts) return nullptr;
  return scheme == TFontScheme::Major ? fonts->Get_MajorFont() : fonts->Get_MinorFont();
}

}  // namespace dedodiv
