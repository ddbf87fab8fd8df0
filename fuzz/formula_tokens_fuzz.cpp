// libFuzzer target for turning formula text into tokens: the input's first
// byte picks the options (xlsx dialect, R1C1 notation, whether the pass may
// add names, relative addresses, forced 3-D references, the operand class
// asked for), the rest is the formula text, one byte per character. A small
// workbook with three sheets, a name, a table and its own function cache
// stands behind the converter, with a small block of cells of every kind on
// its first sheet; the list made is evaluated once with the worksheet
// functions registered. Only the library's exceptions are expected.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/functions/function_registry.h"
#include "spreadsheet/values/cell_value.h"

namespace {

using namespace dedodiv;

class TFuzzWorkbook : public TDrawingWorkbook {
 public:
  TUIColor GetColorPalette(int32_t) const override { return TUIColor::Empty(); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }
  TFunctionCache* Get_FunctionCache() override { return &FCache; }
  int32_t Get_SheetCount() const override { return 3; }
  int32_t GetSheetIndex(const std::u16string& name, bool raiseOnMissing) const override {
    for (int32_t i = 0; i < 3; ++i)
      if (name == Sheets[i]) return i + 1;
    return TFormulaWorkbook::GetSheetIndex(name, raiseOnMissing);
  }
  std::u16string GetSheetName(int32_t index) const override {
    if (index >= 1 && index <= 3) return Sheets[index - 1];
    return TFormulaWorkbook::GetSheetName(index);
  }
  using TFormulaWorkbook::GetExternSheet;
  int32_t GetExternSheet(const std::u16string& book, const std::u16string& s1, const std::u16string& s2) override {
    Entries.push_back({book, s1, s2});
    return static_cast<int32_t>(Entries.size() - 1);
  }
  void GetSheetsFromExternSheet(int32_t es, bool& isExternal, std::u16string& book, std::u16string& first,
                                std::u16string& last) const override {
    if (es < 0 || static_cast<size_t>(es) >= Entries.size())
      return TFormulaWorkbook::GetSheetsFromExternSheet(es, isExternal, book, first, last);
    isExternal = !Entries[es][0].empty();
    book = Entries[es][0];
    first = Entries[es][1];
    last = Entries[es][2];
  }
  int32_t FindNamedRange(const std::u16string& name, int32_t sheet) const override {
    for (size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == name && sheet == 0) return static_cast<int32_t>(i + 1);
    return -1;
  }
  int32_t AddEmptyName(const std::u16string& name, int32_t, int32_t) override {
    Names.push_back(name);
    return static_cast<int32_t>(Names.size() - 1);
  }
  void EnsureAddInInternalName(const std::u16string& name, bool, int32_t& index) override {
    index = AddEmptyName(name, 0, 0);
  }
  void EnsureAddInExternalName(const std::u16string&, int32_t& es, int32_t& en) override {
    es = GetExternSheet(u"\u0001", u"", u"");
    en = 0;
  }
  int32_t EnsureExternName(int32_t, const std::u16string&) override { return 0; }
  TReferenceStyle Get_FormulaReferenceStyle() const override { return Style; }
  bool Get_AllowEnteringUnknownFunctionsAndNames() const override { return true; }
  bool HasTable(const std::u16string& name) const override { return name == u"Table1"; }
  std::u16string GetTableName(int32_t, int32_t, int32_t) const override { return u"Table1"; }
  int32_t GetTableSheet(const std::u16string& name) const override { return HasTable(name) ? 1 : -1; }

  // A1:D4 of the first sheet: numbers, texts, Booleans, an error and gaps;
  // column C of row 2 is empty.
  TCellValue Cell(int32_t sheet, int32_t row, int32_t col) const {
    if (sheet != 1 || row < 1 || row > 4 || col < 1 || col > 4 || (row == 2 && col == 3)) return TCellValue();
    switch ((row * 4 + col) % 5) {
      case 0: return TCellValue(row * 1.5 - col);
      case 1: return TCellValue(std::u16string(u"TRUE"));
      case 2: return TCellValue(col % 2 == 0);
      case 3: return TCellValue(TZozFormulaErrorValue::ErrDiv0);
      default: return TCellValue(static_cast<double>(row * col));
    }
  }
  TCellValue GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t, TCalcState&,
                                   TCalcStack) override {
    return Cell(sheet, row, col);
  }
  int32_t GetRowCount(int32_t sheet) const override { return sheet == 1 ? 4 : 0; }
  std::vector<int32_t> Columns(int32_t sheet, int32_t row) const {
    std::vector<int32_t> cols;
    for (int32_t c = 1; c <= 4; ++c)
      if (!Cell(sheet, row, c).IsEmpty()) cols.push_back(c);
    return cols;
  }
  int32_t ColCountInRow(int32_t sheet, int32_t row) const override {
    return static_cast<int32_t>(Columns(sheet, row).size());
  }
  int32_t ColFromIndex(int32_t sheet, int32_t row, int32_t index) const override {
    const std::vector<int32_t> cols = Columns(sheet, row);
    return index >= 1 && static_cast<size_t>(index) <= cols.size() ? cols[index - 1] : 0;
  }
  int32_t ColToIndex(int32_t sheet, int32_t row, int32_t col) const override {
    const std::vector<int32_t> cols = Columns(sheet, row);
    if (cols.empty()) return 0;
    int32_t i = 0;
    while (static_cast<size_t>(i) < cols.size() && cols[i] < col) ++i;
    return i + 1;
  }

  TReferenceStyle Style = TReferenceStyle::A1;
  std::vector<std::u16string> Names{u"Rate"};
  std::vector<std::vector<std::u16string>> Entries;
  const std::u16string Sheets[3] = {u"Sheet1", u"Sheet2", u"My Sheet"};
  TFunctionCache FCache;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  RegisterWorksheetFunctions();
  const uint8_t mode = data[0];
  UString text;
  for (size_t i = 1; i < size; ++i) text += static_cast<char16_t>(data[i]);
  TFuzzWorkbook xls;
  xls.Style = (mode & 0x02) != 0 ? TReferenceStyle::R1C1 : TReferenceStyle::A1;
  try {
    TFormulaConvertTextToInternal c(&xls, 1, (mode & 0x04) != 0, text, true, (mode & 0x08) != 0,
                                    (mode & 0x10) != 0, u"Sheet2", static_cast<TFmReturnType>((mode >> 5) % 3),
                                    false);
    c.SetStartForRelativeRefs(3, 2);
    TPendingStructRefList pending;
    if (mode & 0x01) c.SetReadingXlsx(&pending);
    c.Parse();
    std::unique_ptr<TParsedTokenList> list = c.GetTokens();
    TWorkbookInfo info(&xls, 1, 3, 2, 1, 1, 0, 0, false);
    TCalcState state;
    list->EvaluateAll(info, state, TCalcStack::Create());
  } catch (const Exception&) {
    // Malformed text is refused with the library's exception.
  }
  return 0;
}
