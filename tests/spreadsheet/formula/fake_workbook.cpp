// The fake workbook's answers: cells from a map, names and tables from
// lists, and the failures a real workbook gives for indexes it does not have.

#include "tests/spreadsheet/formula/fake_workbook.h"

#include <algorithm>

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
  FExternSheets.push_back(TExternSheetEntry{false, false, UString(), firstSheet, lastSheet});
  return static_cast<int32_t>(FExternSheets.size() - 1);
}

int32_t TFakeWorkbook::AddExternalExternSheet(const UString& book, const UString& firstSheet,
                                              const UString& lastSheet) {
  FExternSheets.push_back(TExternSheetEntry{true, false, book, firstSheet, lastSheet});
  return static_cast<int32_t>(FExternSheets.size() - 1);
}

int32_t TFakeWorkbook::AddName(const UString& name, int32_t sheet, std::unique_ptr<TParsedTokenList> tokens,
                               bool isAddin) {
  FNames.push_back(TName{name, sheet, isAddin, std::move(tokens)});
  return static_cast<int32_t>(FNames.size());
}

void TFakeWorkbook::AddTable(const UString& name, int32_t sheet, const TXlsCellRange& range,
                             std::vector<UString> columns, bool hasHeader, bool hasTotals) {
  auto t = std::make_unique<TTable>();
  t->Name = name;
  t->Sheet = sheet;
  t->Range = range;
  t->Columns = std::move(columns);
  t->HasHeader = hasHeader;
  t->HasTotals = hasTotals;
  FTables.push_back(std::move(t));
}

namespace { namespace MARKVANE_UNITY_ID {
constexpr int32_t FirstColumnId = 101;
bool SameText(const UString& a, const UString& b) { return String_Equals(a, b, StringComparison::OrdinalIgnoreCase); }
} }  // namespace

TTableColumnDefinition TFakeWorkbook::TTable::ColumnFromId(int32_t id, IWorkbookSheets*, int32_t) const {
  return ColumnFromPos(id - MARKVANE_UNITY_ID::FirstColumnId);
}

TTableColumnDefinition TFakeWorkbook::TTable::ColumnFromPos(int32_t pos) const {
  if (pos < 0 || static_cast<size_t>(pos) >= Columns.size()) return TTableColumnDefinition{};
  return TTableColumnDefinition{Columns[static_cast<size_t>(pos)], pos + MARKVANE_UNITY_ID::FirstColumnId};
}

int32_t TFakeWorkbook::TTable::ColumnInGridFromId(int32_t id) const {
  const int32_t pos = id - MARKVANE_UNITY_ID::FirstColumnId;
  if (pos < 0 || static_cast<size_t>(pos) >= Columns.size()) return -1;
  return Range.Left + 1 + pos;
}

TTableColumnDefinition TFakeWorkbook::TTable::ColumnFromName(const UString& name, IWorkbookSheets*, int32_t) const {
  for (size_t i = 0; i < Columns.size(); ++i)
    if (MARKVANE_UNITY_ID::SameText(Columns[i], name)) return ColumnFromPos(static_cast<int32_t>(i));
  return TTableColumnDefinition{};
}

TXlsCellRange TFakeWorkbook::TTable::Get_Range() const {
  return TXlsCellRange::Create(Range.Top + 1, Range.Left + 1, Range.Bottom + 1, Range.Right + 1);
}

void TFakeWorkbook::SetNameTokens(int32_t nameIndex, std::unique_ptr<TParsedTokenList> tokens) {
  FNames.at(static_cast<size_t>(nameIndex - 1)).Tokens = std::move(tokens);
}

int32_t TFakeWorkbook::AddAddInExternSheet() {
  for (size_t i = 0; i < FExternSheets.size(); ++i)
    if (FExternSheets[i].IsAddIn) return static_cast<int32_t>(i);
  FExternSheets.push_back(TExternSheetEntry{true, true, UString(), UString(), UString()});
  return static_cast<int32_t>(FExternSheets.size() - 1);
}

void TFakeWorkbook::RegisterUdf(std::unique_ptr<TUserDefinedFunction> function,
                                TUserDefinedFunctionLocation location) {
  FUdfs.push_back(TUserDefinedFunctionContainer{location, std::move(function)});
}

std::vector<UString> TFakeWorkbook::NameTexts() const {
  std::vector<UString> r;
  for (const TName& n : FNames) r.push_back(n.Name);
  return r;
}

std::vector<UString> TFakeWorkbook::ExternNames(int32_t externSheet) const {
  if (externSheet < 0 || static_cast<size_t>(externSheet) >= FExternSheets.size()) return {};
  const TExternSheetEntry& e = FExternSheets[static_cast<size_t>(externSheet)];
  auto it = FBookNames.find(e.IsAddIn ? UString() : e.Book);
  return it == FBookNames.end() ? std::vector<UString>() : it->second;
}

int32_t TFakeWorkbook::AddEmptyName(const UString& name, int32_t sheet, int32_t) {
  FNames.push_back(TName{name, sheet, false, nullptr});
  return static_cast<int32_t>(FNames.size() - 1);
}

int32_t TFakeWorkbook::AddSheetRef(int32_t sheet) {
  const UString name = sheet >= 1 && static_cast<size_t>(sheet) <= Sheets.size() ? Sheets[size_t(sheet - 1)] : u"";
  return GetExternSheet(UString(), name, name);
}

void TFakeWorkbook::EnsureAddInInternalName(const UString& functionName, bool, int32_t& nameIndex) {
  const int32_t found = FindNamedRange(functionName, 0);
  if (found >= 1) {
    nameIndex = found - 1;
    return;
  }
  FNames.push_back(TName{functionName, 0, true, nullptr});
  nameIndex = static_cast<int32_t>(FNames.size() - 1);
}

void TFakeWorkbook::EnsureAddInExternalName(const UString& functionName, int32_t& externSheet, int32_t& externName) {
  externSheet = AddAddInExternSheet();
  std::vector<UString>& names = FBookNames[UString()];
  for (size_t i = 0; i < names.size(); ++i)
    if (MARKVANE_UNITY_ID::SameText(names[i], functionName)) {
      externName = static_cast<int32_t>(i);
      return;
    }
  names.push_back(functionName);
  externName = static_cast<int32_t>(names.size() - 1);
}

int32_t TFakeWorkbook::EnsureExternName(int32_t externSheet, const UString& name) {
  if (externSheet < 0 || static_cast<size_t>(externSheet) >= FExternSheets.size()) return -1;
  const TExternSheetEntry& e = FExternSheets[static_cast<size_t>(externSheet)];
  if (!e.IsExternal || e.IsAddIn) return -1;
  std::vector<UString>& names = FBookNames[e.Book];
  for (size_t i = 0; i < names.size(); ++i)
    if (MARKVANE_UNITY_ID::SameText(names[i], name)) return static_cast<int32_t>(i);
  names.push_back(name);
  return static_cast<int32_t>(names.size() - 1);
}

int32_t TFakeWorkbook::GetExternSheet(const UString& bookName, const UString& sheet1, const UString& sheet2) {
  for (size_t i = 0; i < FExternSheets.size(); ++i) {
    const TExternSheetEntry& e = FExternSheets[i];
    if (!e.IsAddIn && e.IsExternal == !bookName.empty() && MARKVANE_UNITY_ID::SameText(e.Book, bookName) &&
        MARKVANE_UNITY_ID::SameText(e.FirstSheet, sheet1) && MARKVANE_UNITY_ID::SameText(e.LastSheet, sheet2))
      return static_cast<int32_t>(i);
  }
  FExternSheets.push_back(TExternSheetEntry{!bookName.empty(), false, bookName, sheet1, sheet2});
  return static_cast<int32_t>(FExternSheets.size() - 1);
}

const TParsedTokenList* TFakeWorkbook::GetNamedRangeData(int32_t externSheet, int32_t nameIndex,
                                                         UString& externFileName, UString& nameText,
                                                         int32_t& sheetIndex, bool& isAddin, bool& error) const {
  if (externSheet < 0 || static_cast<size_t>(externSheet) >= FExternSheets.size() ||
      !FExternSheets[static_cast<size_t>(externSheet)].IsExternal)
    return TFormulaWorkbook::GetNamedRangeData(externSheet, nameIndex, externFileName, nameText, sheetIndex, isAddin,
                                             error);
  const TExternSheetEntry& e = FExternSheets[static_cast<size_t>(externSheet)];
  const std::vector<UString> names = ExternNames(externSheet);
  error = nameIndex < 1 || static_cast<size_t>(nameIndex) > names.size();
  isAddin = e.IsAddIn;
  externFileName = e.Book;
  sheetIndex = -1;
  nameText = error ? UString() : names[static_cast<size_t>(nameIndex - 1)];
  return nullptr;
}

const ITableDefinition* TFakeWorkbook::GetTable(const UString& tableName, bool) const {
  for (const auto& t : FTables)
    if (MARKVANE_UNITY_ID::SameText(t->Name, tableName)) return t.get();
  return nullptr;
}

const TUserDefinedFunctionContainer* TFakeWorkbook::GetUserDefinedFunctionFromDisplayName(
    const UString& displayFunctionName) const {
  for (const TUserDefinedFunctionContainer& c : FUdfs)
    if (MARKVANE_UNITY_ID::SameText(c.UserFunction->Name, displayFunctionName)) return &c;
  return nullptr;
}

TFormulaValue TFakeWorkbook::EvaluateUserDefinedFunction(const UString& name, const TUdfEventArgs& args,
                                                         const std::vector<TFormulaValue>& values) {
  for (const TUserDefinedFunctionContainer& c : FUdfs)
    if (MARKVANE_UNITY_ID::SameText(c.UserFunction->InternalName, name)) return c.UserFunction->Evaluate(args, values);
  return TFormulaWorkbook::EvaluateUserDefinedFunction(name, args, values);
}

void TFakeWorkbook::PushCalcState(TCalcState&, TCalcStack) {
  ++PushedStates;
  if (PushedStates > MaxPushedStates) MaxPushedStates = PushedStates;
}

TDrawingWorkbook* TFakeWorkbook::GetSupportingFile(const UString& fileName) {
  auto it = FWorkspace.find(fileName);
  return it == FWorkspace.end() ? nullptr : it->second;
}

int32_t TFakeWorkbook::GetSheetIndex(const UString& sheetName, bool raiseOnMissing) const {
  for (size_t i = 0; i < Sheets.size(); ++i)
    if (String_Equals(Sheets[i], sheetName, StringComparison::OrdinalIgnoreCase)) return static_cast<int32_t>(i + 1);
  return TFormulaWorkbook::GetSheetIndex(sheetName, raiseOnMissing);
}

UString TFakeWorkbook::GetSheetName(int32_t sheetIndex) const {
  if (sheetIndex >= 1 && static_cast<size_t>(sheetIndex) <= Sheets.size()) return Sheets[size_t(sheetIndex - 1)];
  return TFormulaWorkbook::GetSheetName(sheetIndex);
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

std::vector<int32_t> TFakeWorkbook::RowColumns(int32_t sheet, int32_t row) const {
  std::vector<int32_t> cols;
  for (auto it = FCells.lower_bound({sheet, row, 0}); it != FCells.end() && std::get<0>(it->first) == sheet &&
                                                      std::get<1>(it->first) == row;
       ++it)
    cols.push_back(std::get<2>(it->first));
  for (auto it = FFormulas.lower_bound({sheet, row, 0}); it != FFormulas.end() && std::get<0>(it->first) == sheet &&
                                                         std::get<1>(it->first) == row;
       ++it)
    cols.push_back(std::get<2>(it->first));
  std::sort(cols.begin(), cols.end());
  return cols;
}

int32_t TFakeWorkbook::ColCountInRow(int32_t sheet, int32_t row) const {
  return static_cast<int32_t>(RowColumns(sheet, row).size());
}

int32_t TFakeWorkbook::ColFromIndex(int32_t sheet, int32_t row, int32_t colIndex) const {
  const std::vector<int32_t> cols = RowColumns(sheet, row);
  if (colIndex < 1 || static_cast<size_t>(colIndex) > cols.size()) return 0;
  return cols[static_cast<size_t>(colIndex - 1)];
}

int32_t TFakeWorkbook::ColToIndex(int32_t sheet, int32_t row, int32_t col) const {
  const std::vector<int32_t> cols = RowColumns(sheet, row);
  if (cols.empty()) return 0;
  return static_cast<int32_t>(std::lower_bound(cols.begin(), cols.end(), col) - cols.begin()) + 1;
}

bool TFakeWorkbook::GetRowHidden(int32_t sheet, int32_t row) const { return HiddenRows.count({sheet, row}) > 0; }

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

TCellValue TFakeWorkbook::GetCellValueNoRecalc(int32_t sheet, int32_t row, int32_t col, int32_t, TCalcState&,
                                               TCalcStack) {
  auto it = FFormulas.find({sheet, row, col});
  if (it == FFormulas.end()) return GetCell(sheet, row, col);
  const auto text = FormulaTexts.find({sheet, row, col});
  return TCellValue(TFormula::Create(text == FormulaTexts.end() ? UString(u"=") : text->second,
                                     it->second.Calculated ? it->second.Result.ToSingleFormulaValue()
                                                           : TSingleFormulaValue()));
}

int32_t TFakeWorkbook::GetColWidth(int32_t sheet, int32_t col, bool hiddenIsZero) const {
  if (hiddenIsZero && HiddenCols.count({sheet, col}) > 0) return 0;
  const auto it = ColWidths.find({sheet, col});
  return it == ColWidths.end() ? DefaultColWidth : it->second;
}

TZozFormat TFakeWorkbook::GetFormat(int32_t xf) const {
  if (xf < 0 || static_cast<size_t>(xf) >= Formats.size()) return TZozFormat();
  return Formats[static_cast<size_t>(xf)];
}

int32_t TFakeWorkbook::GetCellFormat(int32_t sheet, int32_t row, int32_t col) const {
  const auto it = CellFormats.find({sheet, row, col});
  return it == CellFormats.end() ? 0 : it->second;
}

TXlsNamedRange TFakeWorkbook::GetNamedRange(const UString& name, int32_t, int32_t localSheetIndex) const {
  UString upper = name;
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  const auto it = NamedRanges.find({localSheetIndex, upper});
  return it == NamedRanges.end() ? TXlsNamedRange::Null() : it->second;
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
  for (const auto& t : FTables)
    if (t->Sheet == sheet && t->Range.HasRow(row - 1) && t->Range.HasCol(col - 1)) return t->Name;
  return UString();
}

int32_t TFakeWorkbook::GetTableSheet(const UString& tableName) const {
  const ITableDefinition* t = GetTable(tableName, true);
  return t == nullptr ? -1 : static_cast<const TTable*>(t)->Sheet;
}

bool TFakeWorkbook::IsDefinedFunction(const UString& name) const {
  for (const UString& f : FFunctions)
    if (MARKVANE_UNITY_ID::SameText(f, name)) return true;
  for (const TUserDefinedFunctionContainer& c : FUdfs)
    if (MARKVANE_UNITY_ID::SameText(c.UserFunction->InternalName, name)) return true;
  return false;
}

}  // namespace dedodiv::testing_support
