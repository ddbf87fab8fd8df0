// The fake workbook's answers: cells from a map, names and tables from
// lists, and the failures a real workbook gives for indexes it does not have.

#include "tests/spreadsheet/formula/fake_workbook.h"

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv::testing_support {

TFakeWorkbook::TFakeWorkbook(std::vector<UString> sheets) : Sheets(std::move(sheets)) {}

TFakeWorkbook::~TFakeWorkbook() = default;

void TFakeWorkbook::SetCell(int32_t sheet, int32_t row, int32_t col, const TCellValue& value) {
  if (value.IsEmpty())
    FCells.erase({sheet, row, col});
  else
    FCells[{sheet, row, col}] = value;
}

TCellValue TFakeWorkbook::GetCell(int32_t sheet, int32_t row, int32_t col) const {
  auto it = FCells.find({sheet, row, col});
  return it == FCells.end() ? TCellValue() : it->second;
}

void TFakeWorkbook::SetFormula(int32_t sheet, int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens) {
  FCells.erase({sheet, row, col});
  FFormulas[{sheet, row, col}] = TFormulaCell{std::move(tokens), false, false, TCellValue()};
}

void TFakeWorkbook::ClearResults() {
  for (auto& [key, cell] : FFormulas) {
    cell.Calculated = false;
    cell.Result = TCellValue();
  }
}

int32_t TFakeWorkbook::AddExternSheet(const UString& firstSheet, const UString& lastSheet) {
  FExternSheets.push_back(TExternSheetEntry{false, UString(), firstSheet, lastSheet});
  return static_cast<int32_t>(FExternSheets.size() - 1);
}

int32_t TFakeWorkbook::AddExternalExternSheet(const UString& book, const UString& firstSheet,
                                              const UString& lastSheet) {
  FExternSheets.push_back(TExternSheetEntry{true, book, firstSheet, lastSheet});
  return static_cast<int32_t>(FExternSheets.size() - 1);
}

int32_t TFakeWorkbook::AddName(const UString& name, int32_t sheet, std::unique_ptr<TParsedTokenList> tokens,
                               bool isAddin) {
  FNames.push_back(TName{name, sheet, isAddin, std::move(tokens)});
  return static_cast<int32_t>(FNames.size());
}

void TFakeWorkbook::AddTable(const UString& name, int32_t sheet, const TXlsCellRange& range) {
  FTables.push_back(TTable{name, sheet, range});
}

TCoreExcelFile* TFakeWorkbook::GetSupportingFile(const UString& fileName) {
  auto it = FWorkspace.find(fileName);
  return it == FWorkspace.end() ? nullptr : it->second;
}

int32_t TFakeWorkbook::GetSheetIndex(const UString& sheetName, bool raiseOnMissing) const {
  for (size_t i = 0; i < Sheets.size(); ++i)
    if (String_Equals(Sheets[i], sheetName, StringComparison::OrdinalIgnoreCase)) return static_cast<int32_t>(i + 1);
  return TCoreExcelFile::GetSheetIndex(sheetName, raiseOnMissing);
}

UString TFakeWorkbook::GetSheetName(int32_t sheetIndex) const {
  if (sheetIndex >= 1 && static_cast<size_t>(sheetIndex) <= Sheets.size()) return Sheets[size_t(sheetIndex - 1)];
  return TCoreExcelFile::GetSheetName(sheetIndex);
}

void TFakeWorkbook::AddUnsupported(TUnsupportedFormulaErrorType kind, const UString& text) {
  Unsupported.emplace_back(kind, text);
}

TCellValue TFakeWorkbook::GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t,
                                                TCalcState& calcState, TCalcStack calcStack) {
  ++CellReads;
  auto it = FFormulas.find({sheet, row, col});
  if (it == FFormulas.end()) return GetCell(sheet, row, col);
  TFormulaCell& cell = it->second;
  if (cell.Calculated) return cell.Result;
  if (cell.Calculating) return TCellValue(TZozFormulaErrorValue::ErrRef);
  cell.Calculating = true;
  TWorkbookInfo info(this, sheet, row - 1, col - 1, 1, 1, 0, 0, false);
  TFormulaValue result;
  try {
    result = cell.Tokens->EvaluateAll(info, calcState, calcStack);
  } catch (...) {
    cell.Calculating = false;
    throw;
  }
  cell.Calculating = false;
  cell.Calculated = true;
  cell.Result = TCellValue(TBaseParsedToken::UnPackToFirstElement(result));
  return cell.Result;
}

int32_t TFakeWorkbook::GetRowCount(int32_t sheet) const {
  int32_t last = 0;
  for (const auto& [key, value] : FCells)
    if (std::get<0>(key) == sheet && std::get<1>(key) > last) last = std::get<1>(key);
  for (const auto& [key, value] : FFormulas)
    if (std::get<0>(key) == sheet && std::get<1>(key) > last) last = std::get<1>(key);
  return last;
}

void TFakeWorkbook::GetSheetsFromExternSheet(int32_t externSheet, bool& isExternal, UString& bookName,
                                             UString& firstSheet, UString& lastSheet) const {
  if (externSheet < 0 || static_cast<size_t>(externSheet) >= FExternSheets.size())
    throw ERangeError(u"Sheet Reference");
  const TExternSheetEntry& entry = FExternSheets[static_cast<size_t>(externSheet)];
  isExternal = entry.IsExternal;
  bookName = entry.Book;
  firstSheet = entry.FirstSheet;
  lastSheet = entry.LastSheet;
}

int32_t TFakeWorkbook::FindNamedRange(const UString& name, int32_t sheetIndex) const {
  for (size_t i = 0; i < FNames.size(); ++i)
    if (FNames[i].Sheet == sheetIndex && String_Equals(FNames[i].Name, name, StringComparison::OrdinalIgnoreCase))
      return static_cast<int32_t>(i + 1);
  return -1;
}

const TParsedTokenList* TFakeWorkbook::GetNamedRangeData(int32_t nameIndex, UString& nameText, bool& isAddin,
                                                         bool& error) const {
  nameText.clear();
  isAddin = false;
  error = nameIndex < 1 || static_cast<size_t>(nameIndex) > FNames.size();
  if (error) return nullptr;
  const TName& name = FNames[static_cast<size_t>(nameIndex - 1)];
  isAddin = name.IsAddin;
  if (isAddin) nameText = name.Name;
  return name.Tokens.get();
}

bool TFakeWorkbook::HasTable(const UString& tableName) const { return GetTableSheet(tableName) > 0; }

UString TFakeWorkbook::GetTableName(int32_t sheet, int32_t row, int32_t col) const {
  for (const TTable& t : FTables)
    if (t.Sheet == sheet && t.Range.HasRow(row - 1) && t.Range.HasCol(col - 1)) return t.Name;
  return UString();
}

int32_t TFakeWorkbook::GetTableSheet(const UString& tableName) const {
  for (const TTable& t : FTables)
    if (String_Equals(t.Name, tableName, StringComparison::OrdinalIgnoreCase)) return t.Sheet;
  return -1;
}

bool TFakeWorkbook::IsDefinedFunction(const UString& name) const {
  for (const UString& f : FFunctions)
    if (String_Equals(f, name, StringComparison::OrdinalIgnoreCase)) return true;
  return false;
}

}  // namespace dedodiv::testing_support
