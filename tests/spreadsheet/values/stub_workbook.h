#pragma once
// A workbook that knows only its sheet names and the linked workbooks of its
// workspace, for the readers of reference text.

#include <map>
#include <string>
#include <vector>

#include "spreadsheet/drawingrole/drawing_workbook.h"

namespace dedodiv::testing_support {

class TStubWorkbook : public TDrawingWorkbook {
 public:
  explicit TStubWorkbook(std::vector<std::u16string> sheets) : Sheets(std::move(sheets)) {}

  std::vector<std::u16string> Sheets;
  std::map<std::u16string, TDrawingWorkbook*> Workspace;  // linked workbooks by file name

  TDrawingWorkbook* GetSupportingFile(const std::u16string& fileName) override {
    auto it = Workspace.find(fileName);
    return it == Workspace.end() ? nullptr : it->second;
  }
  int32_t GetSheetIndex(const std::u16string& sheetName, bool raiseOnMissing) const override {
    for (size_t i = 0; i < Sheets.size(); ++i)
      if (Sheets[i] == sheetName) return static_cast<int32_t>(i + 1);
    return TFormulaWorkbook::GetSheetIndex(sheetName, raiseOnMissing);
  }
  std::u16string GetSheetName(int32_t sheetIndex) const override {
    if (sheetIndex >= 1 && static_cast<size_t>(sheetIndex) <= Sheets.size()) return Sheets[size_t(sheetIndex - 1)];
    return TFormulaWorkbook::GetSheetName(sheetIndex);
  }

  TUIColor GetColorPalette(int32_t) const override { return TUIColor::Empty(); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }
};

}  // namespace dedodiv::testing_support
