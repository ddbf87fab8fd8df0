// The workbook object itself: creation, the parameter and state checks, the
// windows and settings, and what the value, format and formula layers ask of
// the workbook (palette, theme, fonts, sheets, extern sheets, cells with
// recalculation).

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/drawingml/chart_shape_props_reader.h"
#include "spreadsheet/drawingml/shape_definition_reader.h"
#include "spreadsheet/drawingml/theme_part.h"
#include "spreadsheet/model/chart_space_charts.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/sheet_cell_reader.h"
#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/api/chart_shown_format_reader.h"
#include "spreadsheet/api/hlink_factory.h"
#include "spreadsheet/api/workbook_text_reader.h"
#include "spreadsheet/api/workspace.h"

#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/functions/function_registry.h"
#include "spreadsheet/functions/math_functions.h"
#include "spreadsheet/model/anchor_sheet_sizes.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/html_parsed_string.h"
#include "spreadsheet/values/table_definition.h"
#include "spreadsheet/xls/biff8_formula_converters.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xlsx/builtin_table_styles.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xls/ole2_properties.h"

namespace dedodiv {

// --- Checks shared by every operation ---

void TExcelFile::CheckRange(int32_t value, int32_t lowest, int32_t highest, TZozParam name) {
  if (highest < lowest) TZozMessages::ThrowException(TZozErr::ErrInvalidValue2, {ZozParamName(name), value});
  if (value < lowest || value > highest)
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {ZozParamName(name), value, lowest, highest});
}

void TExcelFile::CheckRow(int32_t row) {
  if (row < 1 || row > TZozConsts::Max_Rows() + 1) TZozMessages::ThrowException(TZozErr::ErrInvalidRow, {row});
}

void TExcelFile::CheckCol(int32_t col) {
  if (col < 1 || col > TZozConsts::Max_Columns() + 1)
    TZozMessages::ThrowException(TZozErr::ErrInvalidColumn, {col});
}

void TExcelFile::CheckRowAndCol(int32_t row, int32_t col) {
  CheckRow(row);
  CheckCol(col);
}

// --- Creation ---

DAziZada::DAziZada() {
  // Shape options read and write the hyperlinks of drawing objects through
  // it; installed again when something released it since.
  if (!THLinkFactory::Installed()) InitDedoDivHLink();
  // Records that hold formulas read and write their bytes through the .xls
  // format's converter; installed again when a caller emptied its slot.
  InstallBiff8FormulaConverter();
  // Formula cells written through the cell store are parsed by the formula
  // layer's builder, registered once for the process.
  static const bool registered = [] {
    TFormulaRecord::RegisterFormulaRecordBuilder();
    // The crypto provider that encrypted workbooks are read and written with.
    if (!TEncryptionFactory::Assigned()) InitDedoDivCrypto();
    // Drawing anchors measure the rows and columns of the sheets they move on.
    RegisterAnchorSheetSizes();
    // Ordered HTML lists of type I number their items in Roman numerals.
    THtmlParsedString::RegisterRomanNumerals([](int32_t n) { return TRomanToken::NumberToRoman(0, n); });
    // Drawing text reads the default font and the theme fonts of workbooks.
    RegisterWorkbookTextReader();
    // Charts embedded in .xls sheets load as charts whose links follow the cells.
    RegisterEmbeddedChartLoader();
    // Chart spaces that described objects bring become charts of the sheet.
    RegisterChartSpaceMaker();
    // Shapes of .xls files read the DrawingML description they carry.
    RegisterXlsShapeDefinitionReader();
    // Chart records of .xls files read the DrawingML properties they carry.
    RegisterChartShapePropsReader();
    // The points of chart links show the number formats conditional formats set.
    RegisterChartShownFormatReader();
    // Tables paint the built-in table styles, read from the embedded preset file.
    RegisterBuiltinTableStyleReader();
    // The default themes are read, and themes written into .xls files, as DrawingML parts.
    RegisterThemePart();
    return true;
  }();
  (void)registered;
  // The worksheet functions the engine evaluates, before any formula is parsed.
  RegisterWorksheetFunctions();
  ResetModel();
}

DAziZada::~DAziZada() {
  DisconnectLightClones();
  LeaveLightCloneSource();
  if (FWorkspace) FWorkspace->Remove(this);
}

void DAziZada::ResetModel() {
  // The clones showed the workbook that goes now; a clone itself takes a
  // workbook of its own.
  DisconnectLightClones();
  LeaveLightCloneSource();
  // The formulas of the old model point into the old function cache.
  FCellReader.reset();
  FWorkbook.reset();
  FTableDefinitions.clear();
  if (!FKeepFunctionCache || !FFunctionCache) FFunctionCache = std::make_unique<TFunctionCache>();
  FRecalcCaches = std::make_unique<TRecalcCaches>();
  FRecalcPlan.reset();
  FWorkbook = std::make_unique<TWorkbook>(this);
  FCellReader = std::make_unique<TSheetCellReader>(*FWorkbook, *this);
  FFileProps = std::make_unique<TFileProps>();
  FKeptParts = std::make_unique<TXlsxKeptParts>();
  FOtherStreams.reset();
  FOtherStreamsWorkbookName.clear();
  FOle2StdProperties.reset();
  FOle2ExtProperties.reset();
}

void DAziZada::Disconnect() {
  ResetModel();
  FActiveSheet = 0;
  FActiveWindow = 1;
  FActiveFileName.clear();
  FNeedsRecalc = false;
  FRecalculating = false;
}

void DAziZada::CheckConnected() const {
  if (FActiveSheet < 1) TZozMessages::ThrowException(TZozErr::ErrNotConnected);
}

void DAziZada::CheckSheet(int32_t sheet) const {
  const int32_t count = Get_SheetCount();
  if (sheet < 1 || sheet > count) XlsMessages::ThrowException(TXlsErr::ErrInvalidSheetNo, {sheet, 1, count});
}

TWorkbook& DAziZada::Workbook() const {
  CheckConnected();
  return *FWorkbook;
}

TSheet& DAziZada::ActiveSheetObject() const { return SheetObject(FActiveSheet); }

TSheet& DAziZada::SheetObject(int32_t sheet) const {
  CheckConnected();
  return FWorkbook->Sheets().Item(sheet - 1);
}

void DAziZada::ReadActiveSheet() {
  TWorkbookGlobals& g = FWorkbook->Globals();
  const int32_t count = FWorkbook->Sheets().Count();
  for (auto& window : g.Window1) {
    if (!window) continue;
    const int32_t active = window->Get_ActiveSheet();
    if (active < 0 || active >= count) window->Set_ActiveSheet(0);
  }
  FActiveSheet = (g.Window1.empty() || !g.Window1[0] ? 0 : g.Window1[0]->Get_ActiveSheet()) + 1;
}

// --- Sheets, windows, settings ---

int32_t DAziZada::Get_SheetCount() const {
  // The sheet entries: while a package is read they are all known before
  // the first sheet, and formulas may name a later one.
  return FWorkbook->Globals().BoundSheets ? FWorkbook->Globals().Get_SheetCount() : 0;
}

void DAziZada::Set_ActiveSheet(int32_t value) {
  CheckConnected();
  CheckRange(value, 1, FWorkbook->Sheets().Count(), TZozParam::ActiveSheet);
  FActiveSheet = value;
  // The workbook's own active sheet belongs to the object it was made from.
  if (FLightCloneSource) return;
  TWorkbookGlobals& g = FWorkbook->Globals();
  const size_t w = size_t(FActiveWindow - 1);
  if (w < g.Window1.size() && g.Window1[w]) g.Window1[w]->Set_ActiveSheet(value - 1);
}

int32_t DAziZada::Get_WindowCount() const {
  CheckConnected();
  return int32_t(FWorkbook->Globals().Window1.size());
}

void DAziZada::AddWindow() {
  CheckConnected();
  FWorkbook->Globals().AddNewEmptyWindow1();
  FWorkbook->Sheets().AddNewEmptyWindow();
}

void DAziZada::DeleteWindow(int32_t windowIndex) {
  const int32_t count = Get_WindowCount();
  if (count <= 1) TZozMessages::ThrowException(TZozErr::MustHaveAtLeastOneWindow);
  CheckRange(windowIndex, 1, count, TZozParam::SheetIndex);
  FWorkbook->Globals().DeleteWindow1(windowIndex - 1);
  FWorkbook->Sheets().DeleteWindow(windowIndex - 1);
  if (FActiveWindow > count - 1) FActiveWindow = count - 1;
}

void DAziZada::Set_AllowEnteringEmptyStrings(bool value) {
  FAllowEnteringEmptyStrings = value;
  FWorkbook->Globals().AllowEnteringEmptyStrings = value;
}

bool DAziZada::Get_IsXltTemplate() const { return FWorkbook->Get_IsXltTemplate(); }

void DAziZada::Set_IsXltTemplate(bool value) { FWorkbook->Set_IsXltTemplate(value); }

// --- Palette, theme and fonts ---

TUIColor DAziZada::GetColorPalette(int32_t index) const {
  if (index < 1 || index > TPaletteRecord::Count)
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds,
                                {index - 1, UString(u"Palette Color Index"), 0, TPaletteRecord::Count - 1});
  return FWorkbook->Globals().GetRgbColorPalette(index - 1);
}

int32_t DAziZada::NearestColorIndex(TUIColor color) const {
  const TLabColor wanted = TLabColor::Create(color);
  const TWorkbookGlobals& g = FWorkbook->Globals();
  int32_t best = 1;
  double bestDistance = -1;
  for (int32_t i = 1; i <= TPaletteRecord::Count; ++i) {
    const double d = wanted.DeltaESquared(g.GetLabColorPalette(i - 1));
    if (d == 0) return i;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int32_t DAziZada::GetColorPaletteVersion() const {
  const TPaletteRecord* palette = FWorkbook->Globals().Palette.get();
  return palette ? palette->Version() : 0;
}

TDrawingColor DAziZada::GetColorTheme(TThemeColor themeColor) const {
  const int32_t slot = int32_t(ResolveThemeAlias(themeColor));
  if (slot < 0 || slot >= TThemeColorScheme::ColorCount) return TDrawingColor();
  const TThemeRecord* record = FWorkbook->Globals().ThemeRecord.get();
  if (record && record->Theme) {
    if (auto elements = record->Theme->Get_Elements())
      if (auto scheme = elements->Get_ColorScheme()) return scheme->Get_Item(TPrimaryThemeColor(slot));
  }
  return TThemeColorScheme::StandardColors(slot);
}

TZozFont DAziZada::GetFont(int32_t index) const { return FWorkbook->Globals().Fonts->GetFont(index); }

int32_t DAziZada::AddFont(const TZozFont& font) { return FWorkbook->Globals().Fonts->AddFont(font); }

// --- What formulas ask ---

int32_t DAziZada::GetSheetIndex(const std::u16string& sheetName, bool raiseOnMissing) const {
  if (FWorkbook->Globals().BoundSheets) {
    const int32_t i = FWorkbook->Globals().BoundSheets->SheetNames().Item(sheetName);
    if (i >= 0) return i + 1;
  }
  return TFormulaWorkbook::GetSheetIndex(sheetName, raiseOnMissing);
}

std::u16string DAziZada::GetSheetName(int32_t sheetIndex) const {
  if (sheetIndex < 1 || sheetIndex > Get_SheetCount()) return TFormulaWorkbook::GetSheetName(sheetIndex);
  return FWorkbook->Globals().GetSheetName(sheetIndex - 1);
}

bool DAziZada::Get_OptionsDates1904() const { return FWorkbook->Globals().Dates1904; }

bool DAziZada::Get_OptionsRecalcCircularReferences() const {
  return FWorkbook->Globals().CalcOptions.IterationEnabled;
}

int32_t DAziZada::Get_OptionsRecalcMaxIterations() const { return FWorkbook->Globals().CalcOptions.CalcCount; }

double DAziZada::Get_OptionsRecalcMaxChange() const { return FWorkbook->Globals().CalcOptions.Delta; }

bool DAziZada::Get_OptionsPrecisionAsDisplayed() const { return FWorkbook->Globals().PrecisionAsDisplayed; }

int32_t DAziZada::GetRowCount(int32_t sheet) const { return FWorkbook->Sheets().Item(sheet - 1).Cells->Count(); }

TCellValue DAziZada::GetCellValueAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                           TCalcState& calcState, TCalcStack calcStack) {
  // The sheet's cell store reads and calculates (model/cell_list_calc.cpp);
  // a verifying recalculation also traces the cells being evaluated, so that
  // a circular reference can be shown as its chain of cells.
  TCellList& cells = *FWorkbook->Sheets().Item(sheet - 1).Cells;
  struct TTrace {
    TDropoutStack<TCellAddressWithFileName>* Loop;
    ~TTrace() {
      if (Loop) Loop->Pop();
    }
  } trace{FCalcLoop};
  if (FCalcLoop)
    FCalcLoop->Push(TCellAddressWithFileName::Create(
        FActiveFileName, TCellAddress::Create(GetSheetName(sheet), row, col, false, false)));
  return cells.GetValueAndRecalc(sheet - 1, row - 1, col - 1, positionHint < 0 ? 0 : positionHint, this, calcState,
                                 calcStack);
}

TCellValue DAziZada::GetCellValueNoRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                          TCalcState& calcState, TCalcStack) {
  return FWorkbook->Sheets().Item(sheet - 1).Cells->GetValueNoRecalc(sheet - 1, row - 1, col - 1,
                                                                      positionHint < 0 ? 0 : positionHint, calcState);
}

double DAziZada::GetCellValueNumericAndRecalc(int32_t sheet, int32_t row, int32_t col, int32_t positionHint,
                                              TCalcState& calcState, TCalcStack calcStack, TCellValueType& kind,
                                              TZozFormulaErrorValue& error) {
  // A verifying recalculation traces the cells it reads: the full read does.
  if (FCalcLoop)
    return TFormulaWorkbook::GetCellValueNumericAndRecalc(sheet, row, col, positionHint, calcState, calcStack, kind,
                                                        error);
  TCellList& cells = *FWorkbook->Sheets().Item(sheet - 1).Cells;
  return cells.GetNumericValueAndRecalc(sheet - 1, row - 1, col - 1, positionHint < 0 ? 0 : positionHint, this,
                                        calcState, calcStack, kind, error);
}

void DAziZada::GetSheetsFromExternSheet(int32_t externSheet, bool& isExternal, std::u16string& bookName,
                                        std::u16string& firstSheet, std::u16string& lastSheet) const {
  const TReferences* refs = FWorkbook->Globals().References.get();
  if (!refs || externSheet < 0 || externSheet >= refs->ExternRefsCount())
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  int32_t first = 0, last = 0;
  refs->GetSheetsFromExternSheet(externSheet, first, last, isExternal, bookName);
  const TGlobalsSheetNames names(FWorkbook->Globals());
  refs->GetSheetNames(externSheet, &names, firstSheet, lastSheet);
}

int32_t DAziZada::GetExternSheet(const std::u16string& bookName, const std::u16string& sheet1,
                                 const std::u16string& sheet2) {
  TReferences& refs = *FWorkbook->Globals().References;
  if (!bookName.empty()) return refs.AddSheetFromExternalFile(bookName, sheet1, sheet2);
  const int32_t count = Get_SheetCount();
  // No sheet: the workbook as a whole.
  if (sheet1.empty()) return refs.AddSheet(count, 0xFFFE, 0xFFFE);
  const int32_t first = GetSheetIndex(sheet1, true);
  const int32_t last = sheet2.empty() ? first : GetSheetIndex(sheet2, true);
  return refs.AddSheet(count, first - 1, last - 1);
}

TXlsCellRange DAziZada::GetWhatIfTable(int32_t sheet, int32_t row, int32_t col, TCellAddress& rowInput,
                                       TCellAddress& colInput) const {
  rowInput = TCellAddress();
  colInput = TCellAddress();
  CheckConnected();
  CheckRowAndCol(row, col);
  CheckSheet(sheet);
  const TCellList& cells = *FWorkbook->Sheets().Item(sheet - 1).Cells;
  int32_t r = row - 1, c = col - 1;
  // Every result cell points at the table's top-left cell, which holds the
  // table.
  if (const TFormulaRecord* f = r < cells.Count() ? cells.FormulaAt(r, c) : nullptr) {
    const TParsedTokenList* tokens = f->GetData();
    if (tokens && tokens->Count() == 1)
      if (const auto* table = dynamic_cast<const TTableToken*>(tokens->GetToken(0))) {
        r = table->Row;
        c = table->Col;
      }
  }
  return cells.GetTable(r, c, rowInput, colInput);
}

int32_t DAziZada::AddSheetRef(int32_t sheet) {
  return FWorkbook->Globals().References->AddSheet(Get_SheetCount(), sheet - 1);
}

// --- Defined names ---

int32_t DAziZada::FindNamedRange(const std::u16string& name, int32_t sheetIndex) const {
  if (!FWorkbook) return -1;
  const int32_t pos = FWorkbook->Names().GetNamePos(sheetIndex > 0 ? sheetIndex - 1 : -1, name);
  return pos < 0 ? -1 : pos + 1;
}

const TParsedTokenList* DAziZada::GetNamedRangeData(int32_t nameIndex, std::u16string& nameText, bool& isAddin,
                                                    bool& error) const {
  nameText.clear();
  isAddin = false;
  error = !FWorkbook || nameIndex < 1 || nameIndex > FWorkbook->Names().Count();
  if (error) return nullptr;
  const TNameRecord& name = FWorkbook->Names().Item(nameIndex - 1);
  // Only an add-in name answers with its text: the formula engine calls the
  // function of that name instead of reading the definition.
  isAddin = name.IsAddin();
  if (isAddin) nameText = name.Name;
  return name.FormulaData();
}

// The parser adds names while a workbook loads, before it counts as open:
// these work on the model as it stands.
int32_t DAziZada::AddEmptyName(const std::u16string& name, int32_t sheet, int32_t optionFlags) {
  TNameRecordList& names = FWorkbook->Names();
  names.Add(std::make_unique<TNameRecord>(TNameRecords::NameRecordId, nullptr, optionFlags, name, UString(),
                                          sheet - 1, UString(), UString(), UString(), UString(), UString()));
  return names.Count() - 1;
}

int32_t DAziZada::Get_DefinedNameCount() const { return FWorkbook ? FWorkbook->Names().Count() : 0; }

void DAziZada::RemoveNamesFrom(int32_t count) {
  if (FWorkbook) FWorkbook->Names().RemoveFrom(count);
}

void DAziZada::EnsureAddInInternalName(const std::u16string& functionName, bool addErrorDataToFormula,
                                       int32_t& nameIndex) {
  nameIndex = FWorkbook->Names().AddAddin(functionName, addErrorDataToFormula);
}

}  // namespace dedodiv
