#pragma once
// What drawing text reads of a workbook: its default cell font and its
// theme (whose font scheme resolves "+mn-lt" and the like). The workbook
// object stands floors above the drawing values, so it registers a reader
// once (the workbook API does, when it makes its first workbook). Without a
// reader, or without a workbook, the answers are the library's standard
// font and no theme.

#include <memory>

#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

class TStyleWorkbook;
class ITheme;
class TThemeFont;

struct TWorkbookTextReader {
  TZozFont (*DefaultFont)(const TStyleWorkbook& workbook) = nullptr;
  // The workbook's own theme, not a copy; none when it has none.
  std::shared_ptr<ITheme> (*ThemeNoClone)(const TStyleWorkbook& workbook) = nullptr;
};

// Replaces the registered reader (both functions at once).
void SetWorkbookTextReader(const TWorkbookTextReader& reader);
// The reader registered, so that a test can put it back.
TWorkbookTextReader GetWorkbookTextReader();

// The workbook's default cell font; TZozFont::Create() without a workbook
// or a reader.
TZozFont GetWorkbookDefaultFont(const TStyleWorkbook* workbook);
std::shared_ptr<ITheme> GetWorkbookThemeNoClone(const TStyleWorkbook* workbook);
// The major or minor font of the workbook's theme, the theme's own object;
// none for TFontScheme::None, without a workbook or without a theme.
const TThemeFont* GetWorkbookThemeFont(const TStyleWorkbook* workbook, TFontScheme scheme);

}  // namespace dedodiv
