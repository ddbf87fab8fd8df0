// Rows, cells and formulas of "sheetData". The row and column of a cell come
// from counters (the previous row and cell plus one) unless "r" says
// otherwise; only the column letters of a cell's "r" are read, so a cell
// always lands in the row of its "row" element.

#include "spreadsheet/xlsx/xlsx_cell_reader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/records/table_record.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/virtual_reader.h"
#include "spreadsheet/records/formula_record_factory.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/reference_text.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/model/cell_metadata.h"
#include "spreadsheet/xlsx/xlsx_shared_string.h"

namespace dedodiv {

namespace {

// An array or data table larger than this is refused: every cell of it
// becomes a formula record, and a "ref" over a whole sheet would ask for
// billions of them.
constexpr int64_t MaxFilledArrayCells = int64_t(1) << 22;

[[noreturn]] void ThrowInvalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

void TraceCell(const TXlsxCellReadContext& ctx, const UString& what) {
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::RecoveryInvalidCell, what + u" (sheet " + Convert::ToString(ctx.SheetNumber, CultureInfo::InvariantCulture) + u" of \"" +
                                                ctx.FileName + u"\")"));
}

// The count of the cells blocks filled that the file did not list: the
// workbook's, else the "sheetData" element's.
int64_t& UnlistedCount(const TXlsxCellReadContext& ctx, TXlsxSheetDataState& state) {
  return ctx.UnlistedBlockCells != nullptr ? *ctx.UnlistedBlockCells : state.UnlistedBlockCells;
}

[[noreturn]] void ThrowUnlistedBlockCells(const TXlsxCellReadContext& ctx, const TPendingBlock& block) {
  const TXlsCellRange& r = block.Range;
  const UString range = TCellAddress::Create(r.Top + 1, r.Left + 1).CellRef() + u":" +
                        TCellAddress::Create(r.Bottom + 1, r.Right + 1).CellRef();
  throw EDedoDivZizAduzuviException(
      u"Error reading Excel records. File invalid: the " + UString(block.IsTable ? u"data table" : u"array formula") +
          u" of cell " + TCellAddress::Create(r.Top + 1, r.Left + 1).CellRef() + u" (sheet " +
          Convert::ToString(ctx.SheetNumber, CultureInfo::InvariantCulture) + u") names the range " + range +
          u", whose cells the file does not list; the arrays and data tables of a workbook may leave at most " +
          Convert::ToString(MaxUnlistedBlockCells, CultureInfo::InvariantCulture) + u" cells to be filled.",
      TXlsErr::ErrExcelInvalid);
}

// The block an array formula or a data table fills, checked against the
// cell that holds its formula: the formula is written on the block's
// top-left cell, and a block that does not start there (around the cell,
// ending at it or elsewhere) is damage, which would otherwise fill the
// block from a cell that holds no formula. Outside recovery mode the file
// is refused, naming the cell; in recovery mode the formula stays, as a
// block of its cell alone.
TXlsCellRange BlockStartingAtItsCell(const TXlsxCellReadContext& ctx, const TXlsCellRange& block, int32_t row,
                                     int32_t col, std::u16string_view what) {
  if (block.Top == row && block.Left == col) return block;
  const UString cell = TCellAddress::Create(row + 1, col + 1).CellRef();
  const UString range = TCellAddress::Create(block.Top + 1, block.Left + 1).CellRef() + u":" +
                        TCellAddress::Create(block.Bottom + 1, block.Right + 1).CellRef();
  const UString sheet = Convert::ToString(ctx.SheetNumber, CultureInfo::InvariantCulture);
  if (!ctx.RecoveryMode)
    throw EDedoDivZizAduzuviException(u"Error reading Excel records. File invalid: the " + UString(what) +
                                          u" of cell " + cell + u" (sheet " + sheet + u") names the range " + range +
                                          u", which does not start at that cell.",
                                      TXlsErr::ErrExcelInvalid);
  TraceCell(ctx, u"The " + UString(what) + u" of cell " + cell + u" named the range " + range +
                     u", which does not start at that cell; it was kept for that cell alone.");
  return TXlsCellRange::Create(row, col, row, col);
}

// A cell entered over the stored range of a dynamic array whose own formula
// is an array or data table of several cells: the ranges overlap, which no
// writer makes, and the cells of its range are the dynamic array's, so the
// block is never filled (a copy then named a block its cells did not hold,
// past the workbook's budget of unlisted cells at times). Outside recovery
// mode the file is refused, naming both cells; in recovery mode the formula
// stays, as a block of its cell alone, with a trace entry. The cell is freed
// when the file is refused.
void CheckBlockOverDynamicArray(const TXlsxCellReadContext& ctx, const TCell& cell, const TArrayAndTableFmlaData& ranges,
                                int32_t row, int32_t col, int32_t anchorRow, int32_t anchorCol) {
  const bool isTable = ranges.ArrayRange.IsNull();
  const TXlsCellRange& block = isTable ? ranges.TableRange : ranges.ArrayRange;
  if (block.IsNull() || (block.Top == block.Bottom && block.Left == block.Right)) return;
  const UString what = isTable ? u"data table" : u"array formula";
  const UString cellRef = TCellAddress::Create(row + 1, col + 1).CellRef();
  const UString range = TCellAddress::Create(block.Top + 1, block.Left + 1).CellRef() + u":" +
                        TCellAddress::Create(block.Bottom + 1, block.Right + 1).CellRef();
  const UString over = u", which lies over the range of the dynamic array of cell " +
                       TCellAddress::Create(anchorRow + 1, anchorCol + 1).CellRef();
  if (!ctx.RecoveryMode) {
    cell.FreeRec();
    throw EDedoDivZizAduzuviException(u"Error reading Excel records. File invalid: the " + what + u" of cell " +
                                          cellRef + u" (sheet " +
                                          Convert::ToString(ctx.SheetNumber, CultureInfo::InvariantCulture) +
                                          u") names the range " + range + over + u".",
                                      TXlsErr::ErrExcelInvalid);
  }
  if (TFormulaRecord* formula = AsFormulaOrNull(cell)) {
    if (TArrayRecord* a = formula->ArrayRecord()) {
      a->LastRow = a->FirstRow;
      a->LastColumn = a->FirstColumn;
    }
    if (TTableRecord* t = formula->TableRecord()) {
      t->LastRow = t->FirstRow;
      t->LastCol = t->FirstCol;
    }
  }
  TraceCell(ctx, u"The " + what + u" of cell " + cellRef + u" named the range " + range + over +
                     u"; it was kept for that cell alone.");
}

TCellRecord* NumberRecord(double value) {
  if (TRKRecord::IsRK(value)) return new TRKRecord(value);
  return new TNumberRecord(value);
}

bool IsName(const TOpenXmlReader& r, char16_t c) {
  const UString& n = r.RecordLocalName();
  return n.size() == 1 && n[0] == c;
}

// A cell's index into the metadata part ("cm", "vm"); 0 where it is
// missing or no index.
uint32_t MetadataIndex(const UString& text) {
  if (text.empty() || text.size() > 9) return 0;
  uint32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + uint32_t(c - u'0');
  }
  return value;
}

// The cell types a sheet names, held once: a cell's type is one of them
// without a copy of its attribute (a heap string for "inlineStr"); null
// for any other text.
const UString* KnownCellType(const UString& text) {
  static const UString known[] = {u"", u"n", u"s", u"inlineStr", u"str", u"b", u"e", u"d"};
  for (const UString& k : known)
    if (k == text) return &k;
  return nullptr;
}

// The attributes of "row" and "c" read, each in one walk over its tag.
constexpr std::u16string_view RowAttNames[] = {u"r",      u"s",          u"customFormat", u"ht",
                                               u"customHeight", u"collapsed", u"hidden",
                                               u"outlineLevel", u"ph",        u"thickTop",     u"thickBot"};
enum TRowAtt { RowR, RowS, RowCustomFormat, RowHt, RowCustomHeight, RowCollapsed, RowHidden, RowOutlineLevel,
               RowPh, RowThickTop, RowThickBot, RowAttCount };
constexpr std::u16string_view CellAttNames[] = {u"r", u"s", u"t", u"cm", u"vm"};
enum TCellAtt { CellR, CellS, CellT, CellCm, CellVm, CellAttCount };
static_assert(std::size(RowAttNames) == RowAttCount && std::size(CellAttNames) == CellAttCount);

// The typed readings of an attribute's text, as the part reader's
// GetAttributeAs... give them.
bool AttBool(const UString& text, bool defaultValue) {
  return text.empty() ? defaultValue : ZozConvert::ToXlsxBoolean(text);
}
int32_t AttInt(const UString& text, int32_t defaultValue) {
  return text.empty() ? defaultValue : Convert::ToInt32(text, CultureInfo::InvariantCulture);
}

// A whole number of at most 15 digits, with or without a minus sign and
// nothing else (the commonest number text of a sheet), read without the
// general parse: every such number is exact in a double, so the value is
// the one the general parse gives. False for any other text.
bool TryParseShortInteger(const UString& text, double& value) {
  const size_t n = text.size();
  size_t i = n != 0 && text[0] == u'-' ? 1 : 0;
  if (n == i || n - i > 15) return false;
  const bool negative = i == 1;
  int64_t v = 0;
  for (; i < n; ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + int64_t(c - u'0');
  }
  value = negative ? -double(v) : double(v);  // "-0" is -0, as parsed
  return true;
}

std::unique_ptr<TParsedTokenList> OneToken(TBaseParsedToken* token) {
  return std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{token});
}

// Whether a cell's type attribute names a shared or an inline string: a text
// somebody entered, where what a dynamic array spilled is saved as values
// and formula strings ("str").
bool IsTypedText(const UString& type) {
  return type.size() == 1 ? type[0] == u's' : type == u"inlineStr";
}

// Virtual mode: the cell goes to the reader, not to the sheet. A value
// inside an array or data table becomes the block's formula with the value
// as its result, the cell a normal load keeps there; the top-left cell of a
// block makes the block's cells known to the reader.
void ReadVirtually(const TXlsxCellReadContext& ctx, TSheet& sheet, int32_t row, TCell cell,
                   const TArrayAndTableFmlaData& ranges, bool typedText) {
  TVirtualReader& reader = *ctx.VirtualReader;
  const TCellRecord* rec = cell.Get_AsCell();
  const bool isFormula = rec && ctx.Formulas && ctx.Formulas->IsFormula(*rec);
  if (!isFormula && cell.Get_HasValue()) {
    const TCellRecord* anchor = reader.GetArray(row, cell.Get_Col());
    // A text entered over a dynamic array's range is no result of it.
    if (anchor && typedText)
      if (const TFormulaRecord* formula = anchor->AsFormula(); formula && formula->IsDynamicArray()) anchor = nullptr;
    if (anchor) {
      std::unique_ptr<TCellRecord> copy;
      try {
        copy = ctx.Formulas->CopyForRange(*anchor, row, cell.Get_Col());
        auto* formula = dynamic_cast<IFormulaCell*>(copy.get());
        if (!formula) TZozMessages::ThrowException(TZozErr::ErrInternal);
        formula->SetCachedResult(cell.GetValue(sheet.Cells.get()));
      } catch (...) {
        cell.FreeRec();
        throw;
      }
      const int32_t xf = cell.Get_XF();
      cell.FreeRec();
      cell = TCell::Create(cell.Get_Col(), xf, std::unique_ptr<TBaseRowColRecord>(copy.release()));
    }
  }
  reader.Read(ctx.SheetNumber, row, cell, sheet.Cells->Globals());
  if (!isFormula || reader.StopReading()) return;
  if (!ranges.ArrayRange.IsNull())
    reader.AddArray(ranges.ArrayRange, rec);
  else if (!ranges.TableRange.IsNull())
    reader.AddArray(ranges.TableRange, rec);
}

}  // namespace

double TXlsxCellReader::GetDefaultRowHeight(const TSheet& sheet) {
  const int32_t twips = sheet.SheetGlobals && sheet.SheetGlobals->DefRowHeight
                            ? sheet.SheetGlobals->DefRowHeight->Get_Height()
                            : 255;
  return twips / 20.0;
}

void TXlsxCellReader::ReadRow(const TXlsxCellReadContext& ctx, TOpenXmlReader& r, TSheet& sheet,
                              TXlsxSheetDataState& state) {
  // The rest of a sheet the application passes over is not read.
  if (ctx.VirtualReader && ctx.VirtualReader->StopReading()) {
    r.FinishTagAndIgnoreChildren();
    return;
  }
  const UString* atts[RowAttCount];
  r.GetAttributesByName(RowAttNames, atts);
  const UString& rText = *atts[RowR];
  const int64_t rowNumber = rText.empty() ? int64_t(int32_t(std::min<int64_t>(state.LastRow + 2, INT32_MAX)))
                                          : Convert::ToInt64(rText, CultureInfo::InvariantCulture);
  if (rowNumber < 1 || rowNumber > TZozConsts::MaxRowCount()) {
    // Taking the row anyway would make it row -1 or grow the sheet to it.
    if (!ctx.RecoveryMode) ThrowInvalid();
    TraceCell(ctx, u"The row " + Convert::ToString(int64_t(rowNumber), CultureInfo::InvariantCulture) + u" is outside the sheet and was dropped.");
    r.FinishTagAndIgnoreChildren();
    return;
  }
  const int32_t xf = AttInt(*atts[RowS], 0);
  const bool customFormat = AttBool(*atts[RowCustomFormat], false);
  double ht = atts[RowHt]->empty() ? GetDefaultRowHeight(sheet)
                                   : Convert::ToDouble(*atts[RowHt], CultureInfo::InvariantCulture);
  if (std::isnan(ht)) ht = GetDefaultRowHeight(sheet);
  // The record keeps 0..8190 twips; clamping the double first keeps the
  // conversion defined.
  const double twips = std::clamp(ht * 20, 0.0, double(TRowRecord::MaxRowHeight));
  const bool customHeight = AttBool(*atts[RowCustomHeight], false);
  const bool collapsed = AttBool(*atts[RowCollapsed], false);
  const bool hidden = AttBool(*atts[RowHidden], false);
  const int32_t outlineLevel = AttInt(*atts[RowOutlineLevel], 0);
  const bool ph = AttBool(*atts[RowPh], false);
  const bool thickTop = AttBool(*atts[RowThickTop], false);
  const bool thickBot = AttBool(*atts[RowThickBot], false);

  state.LastRow = int32_t(rowNumber - 1);
  const int32_t row = state.LastRow;
  TCellList& cells = *sheet.Cells;
  TRowRecord record(xf, customFormat, int32_t(twips), customHeight, collapsed, hidden, outlineLevel, ph, thickTop,
                    thickBot);
  record.SetExactHeight(ht);
  cells.AddRowRecord(row, std::move(record));
  if (!state.PendingBlocks.empty()) FillBlockRows(ctx, sheet, state, row);

  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  const UString start = r.RecordRawName();
  if (!r.NextTag()) return;
  int32_t lastCol = -1;
  while (!r.AtEndElement(start)) {
    if (IsName(r, u'c')) {
      if (ctx.VirtualReader && ctx.VirtualReader->StopReading()) {
        r.FinishTagAndIgnoreChildren();
        continue;
      }
      TArrayAndTableFmlaData ranges;
      const UString* cellAtts[CellAttCount];
      r.GetAttributesByName(CellAttNames, cellAtts);
      const TXlsxCellMetadataRef metadata{MetadataIndex(*cellAtts[CellCm]), MetadataIndex(*cellAtts[CellVm])};
      // Asked only where an earlier array may hold the cell: the attributes
      // are read before the cell's value moves the reader on.
      const bool typedText = (state.HasMultiCellArrays || ctx.VirtualReader) && IsTypedText(*cellAtts[CellT]);
      const TCell cell = ReadCell(ctx, r, row, lastCol, state, ranges, cellAtts);
      if (cell.Get_NullValue()) continue;  // dropped in recovery mode
      // An array formula with cell metadata is a dynamic array: it spills.
      if (metadata.Cm != 0 && !ranges.ArrayRange.IsNull())
        if (TFormulaRecord* formula = AsFormulaOrNull(cell)) formula->SetDynamicArray(true);
      if (ctx.VirtualReader) {
        ReadVirtually(ctx, sheet, row, cell, ranges, typedText);
        continue;
      }
      if (!metadata.Empty()) {
        if (!sheet.XlsxCellMetadata) sheet.XlsxCellMetadata = std::make_unique<TXlsxCellMetadataList>();
        sheet.XlsxCellMetadata->Set(row, cell.Get_Col(), metadata);
      }
      // A cell an earlier array or table of the sheet filled keeps that
      // formula and takes only the value read here, its record freed: a
      // range of its own, overlapping the earlier one, is not filled.
      const bool filledBefore = state.HasMultiCellArrays && cell.Get_HasValue() &&
                                dynamic_cast<IFormulaCell*>(cells.GetCell(row, cell.Get_Col()).Get_AsRecord());
      // Unless the earlier one is a dynamic array and the cell was entered
      // over it: the cell stays, and the array is cut when the sheet is read.
      if (filledBefore) {
        int32_t anchorRow = -1, anchorCol = -1;
        const TCellRecord* rec = cell.Get_AsCell();
        if ((typedText || (rec && ctx.Formulas && ctx.Formulas->IsFormula(*rec))) &&
            cells.FindDynamicArray(row, cell.Get_Col(), anchorRow, anchorCol) &&
            (anchorRow != row || anchorCol != cell.Get_Col())) {
          CheckBlockOverDynamicArray(ctx, cell, ranges, row, cell.Get_Col(), anchorRow, anchorCol);
          state.BlockedDynamicArrays.emplace_back(anchorRow, anchorCol);
          cells.ClearCell(row, cell.Get_Col());
        }
      }
      cells.AddRecord(cell, row, state.HasMultiCellArrays, ctx.SST);
      if (filledBefore) {
        // A cell the file lists is no cell it left to be filled.
        int64_t& unlisted = UnlistedCount(ctx, state);
        unlisted = std::max<int64_t>(0, unlisted - 1);
        continue;
      }
      if (!ranges.ArrayRange.IsNull())
        PopulateArrayFormula(ctx, sheet, state, ranges.ArrayRange, false);
      else if (!ranges.TableRange.IsNull())
        PopulateArrayFormula(ctx, sheet, state, ranges.TableRange, true);
    } else {
      // Kept with the row's record (the first one when the row had one already).
      const TFutureStorageRecord kept = TFutureStorageRecord::Create(r);
      if (TCellAndRowRecordList* rowCells = cells.CellsAt(row); rowCells && rowCells->RowRecord)
        rowCells->RowRecord->AddFutureStorage(&kept);
    }
  }
}

TCell TXlsxCellReader::GetCell(const TXlsxCellReadContext& ctx, TOpenXmlReader& r, int32_t row, int32_t& lastCol,
                               TXlsxSheetDataState& state, TArrayAndTableFmlaData& ranges) {
  const UString* atts[CellAttCount];
  r.GetAttributesByName(CellAttNames, atts);
  return ReadCell(ctx, r, row, lastCol, state, ranges, atts);
}

// GetCell with the attributes of the tag read before.
TCell TXlsxCellReader::ReadCell(const TXlsxCellReadContext& ctx, TOpenXmlReader& r, int32_t row, int32_t& lastCol,
                                TXlsxSheetDataState& state, TArrayAndTableFmlaData& ranges,
                                const UString* const* atts) {
  ranges = TArrayAndTableFmlaData::Create();
  const UString& ref = *atts[CellR];
  int32_t col = 0;
  size_t lead = 0;
  while (lead < ref.size() && ref[lead] <= u' ') ++lead;
  if (lead < ref.size() && TCellAddress::ReadSimpleCol(std::u16string_view(ref).substr(lead), 0, true, col) >= 0)
    lastCol = col - 1;
  else
    ++lastCol;
  if (lastCol > TZozConsts::Max_Columns()) {
    // The cell entry keeps 14 bits of a column: a column past the last
    // would land on another cell.
    if (!ctx.RecoveryMode) ThrowInvalid();
    TraceCell(ctx, u"A cell of row " + Convert::ToString(row + 1, CultureInfo::InvariantCulture) + u" is past the last column and was dropped.");
    r.FinishTagAndIgnoreChildren();
    return TCell();
  }
  const int32_t xf = AttInt(*atts[CellS], 0);
  UString otherType;
  const UString* knownType = KnownCellType(*atts[CellT]);
  if (!knownType) otherType = *atts[CellT];
  const UString& type = knownType ? *knownType : otherType;

  if (r.IsSimpleTag()) {
    r.NextTag();
    return TCell::CreateBlank(lastCol, xf);
  }
  const UString start = r.RecordRawName();
  if (!r.NextTag()) ThrowInvalid();

  std::unique_ptr<TCellRecord> formula;
  // The texts are read into the state's strings, whose room stays from cell
  // to cell.
  UString& valueText = state.ValueText;
  valueText.clear();
  bool hasValue = false;
  const TxSSTRecord* inlineText = nullptr;
  while (!r.AtEndElement(start)) {
    if (IsName(r, u'f')) {
      formula = GetFormula(ctx, r, row, lastCol, state.SharedFormulas, ranges);
    } else if (IsName(r, u'v')) {
      r.ReadValueText(valueText);
      hasValue = true;
    } else if (r.RecordName() == u"is") {
      TxSSTRecord::LoadInto(r, ctx.xls, state.InlineText);
      inlineText = &state.InlineText;
    } else {
      // Value records have no place for kept XML: the element is passed over.
      r.FinishTagAndIgnoreChildren();
    }
  }

  if (!formula) {
    // An array or table whose top-left cell ended without formula stays a
    // plain value cell: there is nothing to fill the range with.
    ranges = TArrayAndTableFmlaData::Create();
    // A number, the commonest cell, is read once and stored in the entry
    // (RK or the double): no record is made.
    if ((type.empty() || type == u"n") && hasValue && !valueText.empty()) {
      double value = 0;
      if (TryParseShortInteger(valueText, value)) return TCell::CreateNumber(lastCol, xf, value);
      if (TryParse(valueText, NumberStyles::Any, CultureInfo::InvariantCulture, value) && std::isfinite(value))
        return TCell::CreateNumber(lastCol, xf, value);
    }
    TCellRecord* rec = GetSimpleCell(valueText, hasValue, inlineText, type, ctx.SST,
                                     ctx.xls, ctx.Dates1904);
    if (type.empty() && rec->Get_GetId() == TBoolErrRecord::RecordId)
      TraceCell(ctx, u"The value \"" + valueText + u"\" of a cell of row " + Convert::ToString(row + 1, CultureInfo::InvariantCulture) +
                         u" is no number and was read as #NULL!.");
    return TCell::Create(lastCol, xf, rec);
  }
  // A text result may also come as an inline string, in "v" or in "is".
  if (type == u"inlineStr" && !hasValue && inlineText) {
    valueText = inlineText->Text;
    hasValue = true;
  }
  UString resultType = type;
  // Some writers give a text result as an index into the shared strings:
  // the result is that string (none when the index names no string).
  if (type == u"s" && hasValue) {
    int64_t index = -1;
    hasValue = false;
    if (ctx.SST != nullptr && ZozMisc::TryParse(valueText, index)) {
      try {
        TSSTEntry* entry = ctx.SST->AttachToSST(index);
        entry->ReleaseRef();
        valueText = entry->Text();
        hasValue = true;
      } catch (const EDedoDivException&) {
      }
    }
    resultType = u"str";
  }
  ctx.Formulas->SetFormulaValue(*formula, GetFormulaValue(valueText, hasValue, resultType, ctx.Dates1904));
  return TCell::Create(lastCol, xf, std::unique_ptr<TBaseRowColRecord>(formula.release()));
}

TCellRecord* TXlsxCellReader::GetSimpleCell(const UString& valueText, bool hasValue, const TxSSTRecord* inlineText,
                                            const UString& type, TSST* SST, TLoaderWorkbook* xls, bool Dates1904) {
  if ((!hasValue || valueText.empty()) && type != u"inlineStr") return TBlankRecord::Instance();
  if (type.empty()) {
    double value = 0;
    if (!TryParse(valueText, NumberStyles::Any, CultureInfo::InvariantCulture, value) ||
        !std::isfinite(value))
      return new TBoolErrRecord(TZozFormulaErrorValue::ErrNull);
    return NumberRecord(value);
  }
  if (type == u"b") return new TBoolErrRecord(ZozConvert::ToXlsxBoolean(valueText));
  if (type == u"d") return NumberRecord(TZozDateTime::FromISO8601Local(valueText, Dates1904));
  if (type == u"e")
    return new TBoolErrRecord(TZozFormulaErrorValue(TFormulaMessages::StringToErrCode(valueText, true)));
  if (type == u"s") {
    if (!SST) ThrowInvalid();
    return SST->AttachToSST(Convert::ToInt64(valueText, CultureInfo::InvariantCulture));
  }
  if (type == u"inlineStr") {
    if (!SST) ThrowInvalid();
    // The text and runs are handed over as they are: a conditional
    // between the text and an empty one would copy the text per cell.
    if (!inlineText) return SST->AddString(std::u16string_view());
    return SST->AddString(xls, inlineText->Text, inlineText->RTFRuns);
  }
  // A formula's text type on a cell that holds no formula: the text, as a
  // shared string's (a cell of its own kind was never written to a binary
  // file, and the Pocket Excel copy lost the records behind it).
  if (type == u"str") {
    if (!SST) ThrowInvalid();
    return SST->AddString(std::u16string_view(valueText));
  }
  return NumberRecord(Convert::ToDouble(valueText, CultureInfo::InvariantCulture));
}

// ---------------------------------------------------------------------------
// Formulas

std::unique_ptr<TCellRecord> TXlsxCellReader::GetFormula(const TXlsxCellReadContext& ctx, TOpenXmlReader& r,
                                                         int32_t row, int32_t col, TSharedFormulaTable& shared,
                                                         TArrayAndTableFmlaData& ranges) {
  if (!ctx.Formulas) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  TXlsxFormulaBuilder& builder = *ctx.Formulas;
  const UString type = r.GetAttribute(u"t");
  const int32_t si = r.GetAttributeAsInt(u"si", -1);
  const bool ca = r.GetAttributeAsBool(u"ca", false);
  const int32_t options = ca ? 1 : 0;
  const int32_t arrayOptions = r.GetAttributeAsBool(u"aca", false) ? 1 : 0;
  const bool bx = r.GetAttributeAsBool(u"bx", false);
  ranges = TArrayAndTableFmlaData::Create();

  bool newMaster = false;
  if (type == u"array") {
    ranges.ArrayRange = BlockStartingAtItsCell(ctx, ReadFormulaReferences(r), row, col, u"array formula");
  } else if (type == u"dataTable") {
    const TXlsCellRange t = BlockStartingAtItsCell(ctx, ReadFormulaReferences(r), row, col, u"data table");
    const bool dtr = r.GetAttributeAsBool(u"dtr", false);
    const bool dt2D = r.GetAttributeAsBool(u"dt2D", false);
    const bool del1 = r.GetAttributeAsBool(u"del1", false);
    const bool del2 = r.GetAttributeAsBool(u"del2", false);
    int32_t r1Row = 0, r1Col = 0, r2Row = 0, r2Col = 0;
    ReadCellInput(r, u"r1", del1, r1Row, r1Col);
    ReadCellInput(r, u"r2", del2, r2Row, r2Col);
    int32_t tableOptions = ca ? 0x01 : 0;
    if (dtr) tableOptions |= 0x04;
    if (dt2D) tableOptions |= 0x08;
    if (del1) {
      tableOptions |= 0x10;
      r1Row = r1Col = 0;
    }
    if (del2) {
      tableOptions |= 0x20;
      r2Row = r2Col = 0;
    }
    std::unique_ptr<TCellRecord> rec =
        builder.CreateFormula(row, col, TXlsCellRange::Null(), OneToken(new TTableToken(t.Top, t.Left)), nullptr,
                              options, arrayOptions, bx);
    builder.SetTableRecord(*rec, TTableRecord::Create(tableOptions, t.Top, t.Left, t.Bottom, t.Right, r1Row - 1,
                                                      r1Col - 1, r2Row - 1, r2Col - 1));
    r.FinishTag();
    ranges.TableRange = t;
    return rec;
  } else if (type == u"shared" && si >= 0) {
    if (auto it = shared.find(si); it != shared.end()) {
      std::unique_ptr<TCellRecord> rec =
          builder.CreateFormula(row, col, TXlsCellRange::Null(), nullptr, nullptr, options, arrayOptions, bx);
      builder.MixShared(*rec, it->second.SharedTokens.get(), row, col);
      r.FinishTag();
      return rec;
    }
    newMaster = true;
  }

  UString text = r.ReadValueAsString();
  if (text.empty()) {
    ranges = TArrayAndTableFmlaData::Create();
    return nullptr;
  }
  std::unique_ptr<TParsedTokenList> tokens = TokensFromString(ctx, row, col, text, newMaster);
  if (newMaster) shared[si] = TSharedFmlaData{row, col, tokens->Clone(false, nullptr)};
  std::unique_ptr<TParsedTokenList> arrayTokens;
  if (!ranges.ArrayRange.IsNull()) {
    arrayTokens = std::move(tokens);
    tokens = OneToken(new TExp_Token(ranges.ArrayRange.Top, ranges.ArrayRange.Left));
  }
  std::unique_ptr<TCellRecord> rec = builder.CreateFormula(row, col, ranges.ArrayRange, std::move(tokens),
                                                           std::move(arrayTokens), options, arrayOptions, bx);
  if (newMaster) builder.MixShared(*rec, nullptr, row, col);
  return rec;
}

TSingleFormulaValue TXlsxCellReader::GetFormulaValue(const UString& valueText, bool hasValue, const UString& type,
                                                     bool Dates1904) {
  if (!hasValue) return TSingleFormulaValue();
  if (type == u"b") return TSingleFormulaValue(ZozConvert::ToXlsxBoolean(valueText));
  if (type == u"d") return TSingleFormulaValue(TZozDateTime::FromISO8601Local(valueText, Dates1904));
  if (type == u"e")
    return TSingleFormulaValue(TZozFormulaErrorValue(TFormulaMessages::StringToErrCode(valueText, true)));
  if (type == u"str" || type == u"inlineStr") return TSingleFormulaValue(valueText);
  // A shared-string index is no formula result.
  if (type == u"s") ThrowInvalid();
  // An empty number ("<v/>", as some writers leave a formula they did not
  // calculate) is no result.
  if (valueText.empty()) return TSingleFormulaValue();
  return TSingleFormulaValue(Convert::ToDouble(valueText, CultureInfo::InvariantCulture));
}

std::unique_ptr<TParsedTokenList> TXlsxCellReader::TokensFromString(const TXlsxCellReadContext& ctx, int32_t row,
                                                                   int32_t col, const UString& text, bool relative) {
  const UString body = !text.empty() && text[0] == u'=' ? text.substr(1) : text;
  try {
    return ctx.Formulas->Parse(ctx.SheetNumber, row, col, body, relative);
  } catch (const EDedoDivException& e) {
    if (TDedoDivTrace::Get_Enabled())
      TDedoDivTrace::Write(std::make_unique<TRecoveryInvalidFormulaTokens>(e.Message(), ctx.FileName));
    if (!ctx.RecoveryMode && ctx.ErrorOnInvalidFormula) throw;
    return OneToken(new TErrDataToken(TZozFormulaErrorValue::ErrRef));
  }
}

void TXlsxCellReader::ReadCellInput(TOpenXmlReader& r, std::u16string_view attName, bool deleted, int32_t& row,
                                    int32_t& col) {
  row = col = 0;
  const UString& text = r.GetAttribute(attName);
  if (text.empty()) return;
  TCellAddress a;
  if (deleted) {
    if (!a.TrySetCellRef(text)) return;
  } else {
    a = TCellAddress::Create(text);
  }
  row = a.Row();
  col = a.Col();
}

TXlsCellRange TXlsxCellReader::ReadFormulaReferences(TOpenXmlReader& r) {
  const UString& text = r.GetAttribute(u"ref");
  if (text.find(u'!') != UString::npos) ThrowInvalid();
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  TReferenceText::ParseCells(text, row1, col1, row2, col2);
  if (row1 < 1 || col1 < 1 || row2 < row1 || col2 < col1) ThrowInvalid();
  if (int64_t(row2 - row1 + 1) * int64_t(col2 - col1 + 1) > MaxFilledArrayCells) ThrowInvalid();
  return TXlsCellRange::Create(row1 - 1, col1 - 1, row2 - 1, col2 - 1);
}

void TXlsxCellReader::PopulateArrayFormula(const TXlsxCellReadContext& ctx, TSheet& sheet,
                                           TXlsxSheetDataState& state, const TXlsCellRange& range, bool isTable) {
  if (range.Bottom == range.Top && range.Right == range.Left) return;
  state.HasMultiCellArrays = true;
  state.PendingBlocks.push_back(TPendingBlock{range, isTable, range.Top});
  FillBlockRows(ctx, sheet, state, range.Top);
}

void TXlsxCellReader::FillBlockRows(const TXlsxCellReadContext& ctx, TSheet& sheet, TXlsxSheetDataState& state,
                                    int32_t row) {
  // The cells of the rows above `row` are passed: the file lists none of
  // them (unless its rows go backwards), so they count before they are
  // made. Those of `row` itself count until the file lists them, at the
  // next row at the latest.
  int64_t& unlisted = UnlistedCount(ctx, state);
  int64_t passed = 0;
  const TPendingBlock* passedBlock = nullptr;
  for (const TPendingBlock& b : state.PendingBlocks) {
    const int64_t rows = int64_t{std::min(row - 1, b.Range.Bottom)} - b.NextRow + 1;
    if (rows <= 0) continue;
    passed += rows * (int64_t{b.Range.Right} - b.Range.Left + 1);
    if (passedBlock == nullptr) passedBlock = &b;
  }
  if (passedBlock != nullptr && unlisted + passed > MaxUnlistedBlockCells) ThrowUnlistedBlockCells(ctx, *passedBlock);
  TCellList& cells = *sheet.Cells;
  for (size_t i = 0; i < state.PendingBlocks.size();) {
    TPendingBlock& b = state.PendingBlocks[i];
    const int32_t last = std::min(row, b.Range.Bottom);
    if (b.NextRow <= last) {
      // The top-left cell is looked up again: a cell listed twice may have
      // replaced it, and what replaced it is no block's formula.
      const TCell anchor = cells.GetCell(b.Range.Top, b.Range.Left);
      const TCellRecord* topLeft = anchor.Get_AsCell();
      if (!topLeft || !ctx.Formulas || !ctx.Formulas->IsFormula(*topLeft)) {
        b.NextRow = b.Range.Bottom + 1;
      } else {
        for (; b.NextRow <= last; ++b.NextRow) {
          const int32_t first = b.NextRow == b.Range.Top ? b.Range.Left + 1 : b.Range.Left;
          unlisted += int64_t{b.Range.Right} - first + 1;
          for (int32_t col = first; col <= b.Range.Right; ++col) {
            std::unique_ptr<TCellRecord> copy = ctx.Formulas->CopyForRange(*topLeft, b.NextRow, col);
            cells.AddRecord(TCell::Create(col, anchor.Get_XF(), std::unique_ptr<TBaseRowColRecord>(copy.release())),
                            b.NextRow);
          }
        }
      }
    }
    if (b.NextRow > b.Range.Bottom)
      state.PendingBlocks.erase(state.PendingBlocks.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

void TXlsxCellReader::FinishSheetData(const TXlsxCellReadContext& ctx, TSheet& sheet, TXlsxSheetDataState& state) {
  if (!state.PendingBlocks.empty()) FillBlockRows(ctx, sheet, state, INT32_MAX);
}

}  // namespace dedodiv
