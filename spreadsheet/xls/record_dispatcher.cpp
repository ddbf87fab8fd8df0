// Where each loaded record goes: the globals' fields and lists, the parts of
// the sheet being loaded, or the records a section carries unread.

#include "spreadsheet/xls/record_dispatcher.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/chart_sheet.h"

#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingml/theme_part.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/records/table_record.h"
#include "spreadsheet/model/external_books.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/virtual_reader.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/records/bg_pic_record.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/records/raw_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/escher_records.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/shared_formulas.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/records/record_loader.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

namespace {

[[noreturn]] void InvalidRecord() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

// An ARRAY or TABLE record follows the formula of its block's first cell: a
// block that starts elsewhere, or whose last row or column comes before its
// first, is refused, naming the cell, as a package's is (a copy would
// otherwise move the block to the cell, past the sheet's edge at times, or
// put a range on a cell other than its start).
void CheckBlockStartsAtFormula(int32_t sheet, int32_t row, int32_t col, int32_t firstRow, int32_t firstCol,
                               int32_t lastRow, int32_t lastCol, std::u16string_view what) {
  const bool reversed = lastRow < firstRow || lastCol < firstCol;
  if (firstRow == row && firstCol == col && !reversed) return;
  auto a1 = [](int32_t r, int32_t c) { return TCellAddress::Create(r + 1, c + 1).CellRef(); };
  throw EDedoDivZizAduzuviException(u"Error reading Excel records. File invalid: the " + UString(what) + u" of cell " +
                                        a1(row, col) + u" (sheet " + IntToString(sheet) + u") names the range " +
                                        a1(firstRow, firstCol) + u":" + a1(lastRow, lastCol) +
                                        (reversed ? u", which ends before it starts."
                                                  : u", which does not start at that cell."),
                                    TXlsErr::ErrExcelInvalid);
}

// A record of the file's own class when a raw class claims the id, else a
// plain carried record.
std::unique_ptr<TxBaseRecord> CarriedRecord(uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  TBytes copy = data;
  std::unique_ptr<TxBaseRecord> raw = CreateRawRecord(id, std::move(data), chain);
  if (raw) return raw;
  return std::make_unique<TxBaseRecord>(id, std::move(copy), chain);
}

constexpr uint16_t USESELFS = 0x0160;
constexpr uint16_t REFRESHALL = 0x01B7;
constexpr uint16_t TEMPLATE = 0x0060;
constexpr uint16_t HLINKTOOLTIP = 0x0800;
constexpr uint16_t PRINTSIZE = 0x0033;
constexpr uint16_t LPR = 0x0098;
constexpr uint16_t DROPDOWNOBJIDS = 0x0874;
constexpr uint16_t STANDARDWIDTH = 0x0099;
constexpr uint16_t INTL = 0x0061;
constexpr uint16_t EXCEL9FILE = 0x01C0;
constexpr uint16_t OBPROJ = 0x00D3;
constexpr uint16_t OBNOMACROS = 0x01BD;
constexpr uint16_t OLESIZE = 0x00DE;
constexpr uint16_t WOPT = 0x080B;
constexpr uint16_t GUIDTYPELIB = 0x0897;
constexpr uint16_t XFEXT = 0x087D;
constexpr uint16_t XFCRC = 0x087C;
constexpr uint16_t EXTERNNAME2 = 0x0223;
constexpr uint16_t XCT = 0x0059;
constexpr uint16_t CRN = 0x005A;
constexpr uint16_t DSF = 0x0161;
constexpr uint16_t USERSVIEWBEGIN = 0x01AA;
constexpr uint16_t USERSVIEWEND = 0x01AB;
constexpr uint16_t NAMECMT = TNameRecords::NameCmtRecordId;
constexpr uint16_t FORMULA4 = TFormulaRecord::FormulaBiff4RecordId;
// Sheet records carried in their own places of the section.
constexpr uint16_t BITMAP = 0x00E9;
constexpr uint16_t BIGNAME = 0x0418;
constexpr uint16_t BIGNAME2 = 0x043C;
constexpr uint16_t RRSORT = 0x013F;
constexpr uint16_t WEBPUB = 0x0801;
constexpr uint16_t LABELRANGES = 0x015F;
constexpr uint16_t PHONETIC = 0x00EF;
constexpr uint16_t FEATHDR11 = 0x0871;
constexpr uint16_t FEAT11 = 0x0872;
constexpr uint16_t LIST12 = 0x0877;
constexpr uint16_t FEAT12 = 0x0878;

constexpr int32_t kLastBiff8Col = 255;

// A NaN or infinity that a NUMBER record of the file holds: an .xls save
// writes it back as read, as other programs keep it (a number the workbook
// makes so is written as #NUM!); an xlsx file gets #NUM!.
class TNonFiniteNumberAsRead final : public TNumberRecord {
 public:
  using TNumberRecord::TNumberRecord;
  bool Get_IsNaN() const override { return false; }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo*) const override {
    return std::make_unique<TNonFiniteNumberAsRead>(NumValue);
  }
};

// Whether every 3-D reference and external name of the tokens names an
// entry of the file's EXTERNSHEET list, which comes before the names and
// sheets that use it. One past the list is damage that no formula can be
// printed, calculated or moved with (each met it as a range check).
bool ExternSheetsHeld(const TParsedTokenList* tokens, int32_t entries) {
  if (tokens == nullptr) return true;
  for (int32_t i = 0; i < tokens->Count(); ++i)
    if (tokens->GetToken(i)->Get_ExternSheet() >= entries) return false;
  return true;
}

// A trace entry for something of the file that the load changed or left out.
void TraceLoad(const UString& what) {
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::RecoveryInvalidCell, what));
}

// A cell has one validation rule. A DV record whose rectangles overlap an
// earlier rule's gives those cells to the later rule, as a sheet part's
// reader does with its rules, and an earlier rule left with no cells goes,
// both named in the trace: kept overlapping, the rules read back from an
// .xlsx copy were fewer than the workbook's, earlier rules with no trace.
void AddLoadedValidation(TDataValidationReading& reading, std::unique_ptr<TDataValidation> validation, int32_t sheet) {
  const std::vector<TXlsCellRange> ranges = validation->Ranges();
  if (ranges.empty()) {
    reading.List().Add(std::move(validation));
    return;
  }
  const TDataValidationReading::TTaken taken = reading.Add(std::move(validation), ranges);
  if (taken.Rules > 0) {
    const TXlsCellRange& first = ranges.front();
    const int32_t gone = taken.Emptied;
    TraceLoad(u"A data validation of sheet " + IntToString(sheet) + u" at " +
              TCellAddress::Create(first.Top + 1, first.Left + 1).CellRef() +
              u" covers cells an earlier one holds: those cells take the later rule" +
              (gone > 0 ? u", and " + IntToString(gone) + u" earlier rule" + (gone > 1 ? u"s" : u"") +
                              u" left with no cells went."
                        : UString(u".")));
  }
}

// Formula cells whose only token points at an array formula, shared
// formula or data table that does not hold them (the block's record is
// missing, or the cell lies outside it) have no formula to show or write:
// each keeps the value it shows, with its format. A cell that kept its value
// so may have been the first cell of a block whose other cells point at it
// (its own pointer damaged, its block's record behind it): they are left
// without a block in turn, so the cells are looked at again until none
// changes. A formula of no tokens at all (a damaged length) has nothing to
// show or write either and keeps its value the same way; those cells go to
// `empty`. So does a formula holding such a pointer among other tokens
// (=1/SQRT(<pointer>)), which no writer makes: it names no block, cannot be
// printed, and an edit met it as part of an array once other cells had
// moved; those cells go to `stray`. A formula whose tokens (or its array
// formula's) do not reduce to one value, a function short of an operand or
// values left over, cannot be printed or written either; those cells go to
// `unbalanced`. The cells changed, 0-based, row by row.
std::vector<std::pair<int32_t, int32_t>> KeepValuesOfCellsOutsideTheirBlocks(
    TCellList& list, std::vector<std::pair<int32_t, int32_t>>& empty,
    std::vector<std::pair<int32_t, int32_t>>& stray, std::vector<std::pair<int32_t, int32_t>>& unbalanced) {
  auto inside = [](int32_t row, int32_t col, int32_t firstRow, int32_t firstCol, int32_t rowCount,
                   int32_t colCount) {
    return row >= firstRow && col >= firstCol && row - firstRow < rowCount && col - firstCol < colCount;
  };
  // A token that points at an array formula, shared formula or data table.
  auto isPointer = [](const TBaseParsedToken* token) {
    return dynamic_cast<const TExp_Token*>(token) != nullptr || dynamic_cast<const TTableToken*>(token) != nullptr;
  };
  std::vector<std::pair<int32_t, int32_t>> changed;
  for (;;) {
    std::vector<std::pair<int32_t, int32_t>> outside;
    for (int32_t r = 0; r < list.Count(); ++r) {
      const TCellAndRowRecordList* cells = list.CellsAt(r);
      if (cells == nullptr) continue;
      for (int32_t i = 0; i < cells->Count(); ++i) {
        const TFormulaRecord* f = AsFormulaOrNull(cells->Items()[size_t(i)]);
        if (f == nullptr || f->GetData() == nullptr) continue;
        const int32_t col = cells->Items()[size_t(i)].Get_Col();
        if (f->GetData()->Count() == 0 && f->ArrayRecord() == nullptr && f->TableRecord() == nullptr) {
          outside.emplace_back(r, col);
          empty.emplace_back(r, col);
          continue;
        }
        if (f->GetData()->Count() > 1) {
          const TParsedTokenList& tokens = *f->GetData();
          bool pointer = false;
          for (int32_t t = 0; t < tokens.Count() && !pointer; ++t) pointer = isPointer(tokens.GetToken(t));
          if (pointer) {
            outside.emplace_back(r, col);
            stray.emplace_back(r, col);
          } else if (!tokens.ReducesToOneValue()) {
            outside.emplace_back(r, col);
            unbalanced.emplace_back(r, col);
          }
          continue;
        }
        if ((!isPointer(f->GetData()->GetToken(0)) && !f->GetData()->ReducesToOneValue()) ||
            (f->ArrayRecord() != nullptr && f->ArrayRecord()->Data != nullptr &&
             f->ArrayRecord()->Data->Count() > 0 && !f->ArrayRecord()->Data->ReducesToOneValue())) {
          outside.emplace_back(r, col);
          unbalanced.emplace_back(r, col);
          continue;
        }
        int32_t firstRow = 0, firstCol = 0, rowCount = 0, colCount = 0;
        TArrayRecord* array = nullptr;
        TTableRecord* table = nullptr;
        if (f->HasArrayFormula(&list, array, firstRow, firstCol, rowCount, colCount) ||
            f->HasTableFormula(&list, table, firstRow, firstCol, rowCount, colCount)) {
          if (inside(r, col, firstRow, firstCol, rowCount, colCount)) continue;
        } else if (!f->Get_IsArrayFormula() && !f->Get_IsTableFormula()) {
          continue;
        }
        outside.emplace_back(r, col);
      }
    }
    if (outside.empty()) break;
    for (const auto& [row, col] : outside) {
      const TSingleFormulaValue shown = list.FormulaAt(row, col)->FormulaValue();
      TCellValue value = TCellValue::Empty();
      switch (shown.ValueType()) {
        case TFormulaValueType::Number: value = TCellValue::Create(shown.AsNumber()); break;
        case TFormulaValueType::DateTime: value = TCellValue::CreateDateTime(shown.AsDateTime()); break;
        case TFormulaValueType::StringValue: value = TCellValue::Create(shown.AsString()); break;
        case TFormulaValueType::Boolean: value = TCellValue::Create(shown.AsBoolean()); break;
        case TFormulaValueType::Error: value = TCellValue::Create(shown.AsError()); break;
        default: break;
      }
      list.SetValue(row, col, value, -1);
    }
    changed.insert(changed.end(), outside.begin(), outside.end());
  }
  std::sort(changed.begin(), changed.end());
  std::sort(empty.begin(), empty.end());
  std::sort(stray.begin(), stray.end());
  std::sort(unbalanced.begin(), unbalanced.end());
  changed.erase(std::remove_if(changed.begin(), changed.end(),
                               [&](const auto& cell) {
                                 return std::binary_search(empty.begin(), empty.end(), cell) ||
                                        std::binary_search(stray.begin(), stray.end(), cell) ||
                                        std::binary_search(unbalanced.begin(), unbalanced.end(), cell);
                               }),
                changed.end());
  return changed;
}

// An array formula's range holds its own cells alone: every formula inside
// it but its first cell points at that cell. A range grown over the cells of
// another formula (a damaged last row or column) would make copies whose
// blocks overlap, and one of the two formulas would go in each; the file is
// refused, naming both cells. Each block's rows are looked at up to the
// sheet's last row, and a valid cell belongs to one block only, so the look
// costs the blocks' heights and the cells once. Blocks that cover one row
// and hold none of the others' first cells start in distinct columns, so
// the heights add up to at most the 256 columns' full height.
void CheckArrayBlocksHoldOnlyTheirCells(const TCellList& list, int32_t sheet) {
  auto a1 = [](int32_t r, int32_t c) { return TCellAddress::Create(r + 1, c + 1).CellRef(); };
  for (int32_t r = 0; r < list.Count(); ++r) {
    const TCellAndRowRecordList* cells = list.CellsAt(r);
    if (cells == nullptr) continue;
    for (const TCell& anchor : cells->Items()) {
      const TFormulaRecord* f = AsFormulaOrNull(anchor);
      const TArrayRecord* array = f != nullptr ? f->ArrayRecord() : nullptr;
      if (array == nullptr) continue;
      const int32_t col = anchor.Get_Col();
      const int32_t last = std::min(array->LastRow, list.Count() - 1);
      for (int32_t row = array->FirstRow; row <= last; ++row) {
        const TCellAndRowRecordList* inRow = list.CellsAt(row);
        if (inRow == nullptr) continue;
        int32_t index = 0;
        inRow->Find(array->FirstColumn, index);
        for (; index < inRow->Count(); ++index) {
          const TCell& cell = inRow->Items()[size_t(index)];
          if (cell.Get_Col() > array->LastColumn) break;
          if (row == r && cell.Get_Col() == col) continue;
          const TFormulaRecord* member = AsFormulaOrNull(cell);
          if (member == nullptr || member->GetData() == nullptr) continue;
          const TParsedTokenList& tokens = *member->GetData();
          const auto* pointer = tokens.Count() == 1 ? dynamic_cast<const TExp_Token*>(tokens.GetToken(0)) : nullptr;
          if (pointer != nullptr && pointer->Row == r && pointer->Col == col) continue;
          throw EDedoDivZizAduzuviException(
              u"Error reading Excel records. File invalid: the array formula of cell " + a1(r, col) + u" (sheet " +
                  IntToString(sheet) + u") names the range " + a1(array->FirstRow, array->FirstColumn) + u":" +
                  a1(array->LastRow, array->LastColumn) + u", which covers the formula of cell " +
                  a1(row, cell.Get_Col()) + u", not one of its own.",
              TXlsErr::ErrExcelInvalid);
        }
      }
    }
  }
}

}  // namespace

// --- Loading state ---

TLoaderInfo::TLoaderInfo() = default;
TLoaderInfo::~TLoaderInfo() = default;
TLoaderInfo::TLoaderInfo(TLoaderInfo&&) noexcept = default;
TLoaderInfo& TLoaderInfo::operator=(TLoaderInfo&&) noexcept = default;

TShrFmlaRecordList& TLoaderInfo::ShrFmlas() {
  if (!FShrFmlas) FShrFmlas = std::make_unique<TShrFmlaRecordList>();
  return *FShrFmlas;
}

RecordDispatcher::RecordDispatcher(TSheet* aWs, TWorkbookGlobals* aGlobals, TBaseRecordLoader* aRecordLoader,
                                   TWorkbookLoader* aWorkbookLoader)
    : ws(aWs),
      Cells(aWs ? aWs->Cells.get() : nullptr),
      Globals(aGlobals),
      RecordLoader(aRecordLoader),
      WorkbookLoader(aWorkbookLoader) {}

RecordDispatcher::~RecordDispatcher() = default;

void RecordDispatcher::PushCurrentSheet(TSheet* sheet) {
  SheetStack.push_back(ws);
  LoaderStack.push_back(std::move(Loader));
  ws = sheet;
  Cells = sheet ? sheet->Cells.get() : nullptr;
  Loader = TLoaderInfo();
}

void RecordDispatcher::PopCurrentSheet() {
  if (SheetStack.empty()) ThrowIndexOutOfBounds();
  ws = SheetStack.back();
  SheetStack.pop_back();
  Cells = ws ? ws->Cells.get() : nullptr;
  Loader = std::move(LoaderStack.back());
  LoaderStack.pop_back();
}

void RecordDispatcher::Dispatch(TRCX& rcx, uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  if (ws)
    LoadIntoSheet(rcx, id, std::move(data), chain);
  else
    LoadIntoWorkbook(id, std::move(data), chain);
}

void RecordDispatcher::LoadBaseRecordIntoWorkbook(std::unique_ptr<TBaseRecord> record) {
  if (Globals->LoadingInterfaceHdr)
    Globals->FileEncryption->InterfaceHdr.Add(std::move(record));
  else
    Globals->FutureRecords.Add(std::move(record));
}

// --- Globals ---

void RecordDispatcher::LoadIntoWorkbook(uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  TWorkbookGlobals& g = *Globals;
  switch (id) {
    case Xlr::EOF_:
      g.sEOF = std::make_unique<TEOFRecord>(id, std::move(data), chain);
      if (ExternSheetsLoaded && g.Names && g.References)
        for (int32_t i = 0; i < g.Names->Count(); ++i)
          if (!ExternSheetsHeld(g.Names->Item(i).FormulaData(), g.References->ExternRefsCount())) InvalidRecord();
      return;
    case Xlr::BOUNDSHEET:
      g.BoundSheets->AddFromFile(std::make_unique<TBoundSheetRecord>(id, data, chain));
      return;
    case Xlr::TABID:
      g.BoundSheets->AddTabIdFromFile(data);
      return;
    case Xlr::MSODRAWINGGROUP: {
      // The group reads on through the records of its own id that follow.
      TDrawingGroupRecord record(id, std::move(data), chain);
      g.DrawingGroup->LoadFromStream(RecordLoader, record, false);
      return;
    }
    case Xlr::HFPICTURE: {
      THeaderImageGroupRecord record(id, std::move(data), chain);
      g.HeaderImages->LoadFromStream(RecordLoader, record, false);
      return;
    }
    case Xlr::SST: {
      TxBaseRecord sst(id, std::move(data), chain);
      g.SST->Load(sst);
      return;
    }
    case Xlr::NAME: {
      // A long name goes on in CONTINUE records: the body is read whole.
      for (const TContinueRecord* c = chain.get(); c != nullptr; c = c->ContinueRec.get())
        data.insert(data.end(), c->Data.begin(), c->Data.end());
      chain.reset();
      std::unique_ptr<TNameRecord> name = TNameRecord::CreateFromBiff8(g.Names.get(), id, data, nullptr);
      const bool recovery = g.Workbook && g.Workbook->Get_RecoveryMode();
      // A name is told by its text, or by its place in the list when the
      // text holds control characters (a built-in name is one such code).
      const bool control =
          std::any_of(name->Name.begin(), name->Name.end(), [](char16_t c) { return c < u' '; });
      const UString which = u"defined name " + (control || name->Name.empty() ? IntToString(g.Names->Count() + 1)
                                                                               : u"\"" + name->Name + u"\"");
      // A name of no text (a damaged length) cannot be written to a package
      // or called by a formula's text there: every formula naming it would
      // be lost from the copy.
      if (name->Name.empty()) {
        if (!recovery)
          throw EDedoDivZizAduzuviException(u"Error reading Excel records. File invalid: the " + which +
                                                u" has no text.",
                                            TXlsErr::ErrExcelInvalid);
        TraceLoad(u"The " + which + u" has no text: copies in other formats may not keep it or the formulas that "
                  u"name it.");
      }
      // Tokens that do not make one value cannot be printed, calculated or
      // written: damage that every copy and reader of the name would meet
      // later. Recovery mode keeps the name, defined as nothing.
      if (name->HasFormulaData() && !name->FormulaData()->ReducesToOneValue()) {
        if (!recovery)
          throw EDedoDivZizAduzuviException(u"Error reading Excel records. File invalid: the " + which +
                                                u" holds tokens that do not make one value.",
                                            TXlsErr::ErrExcelInvalid);
        TraceLoad(u"The " + which + u" holds tokens that do not make one value: it is kept defined as nothing.");
        name->SetFormulaData(nullptr);
      }
      g.Names->Add(std::move(name));
      return;
    }
    case NAMECMT:
      g.Names->AddComment(TNameCmtRecord(id, data));
      return;
    case Xlr::SUPBOOK: {
      auto book = std::make_unique<TSupBookRecord>(id, std::move(data), chain);
      // A book whose path or sheet names run past its record is damage that
      // every formula, name and copy through it would meet later, out of
      // whatever call first asked for them; recovery mode keeps it and
      // reads such a sheet name as "INVALID".
      if (!book->StringsRead() && !(g.Workbook && g.Workbook->Get_RecoveryMode())) InvalidRecord();
      g.References->AddSupBook(std::move(book));
      return;
    }
    case Xlr::EXTERNNAME:
    case EXTERNNAME2:
      g.References->AddExternName(std::make_unique<TExternNameRecord>(id, std::move(data), chain));
      return;
    case Xlr::EXTERNSHEET:
      g.References->AddExternRef(TxBaseRecord(id, std::move(data), chain));
      return;
    case XCT:
    case CRN: {
      // The cached values of the other book the last SUPBOOK names.
      TSupBookRecordList& books = g.References->Supbooks();
      if (books.Count() == 0) InvalidRecord();
      for (const TContinueRecord* c = chain.get(); c != nullptr; c = c->ContinueRec.get())
        data.insert(data.end(), c->Data.begin(), c->Data.end());
      chain.reset();
      TSupBookRecord& book = *books[books.Count() - 1];
      if (id == XCT)
        book.LoadXct(data);
      else
        book.LoadCrn(data);
      return;
    }
    case Xlr::FONT:
      g.Fonts->Add(std::make_unique<TFontRecord>(id, std::move(data)));
      return;
    case Xlr::FORMAT:
      g.Formats->SetBucket(std::make_unique<TFormatRecord>(id, data));
      return;
    case Xlr::XF:
      if (!g.Biff8XF) g.InitBiff8X();
      g.Biff8XF->Add(std::make_unique<TXFRecord>(id, data, *g.Borders, *g.Patterns, g.Biff8XF.get()));
      return;
    case XFEXT:
      if (WorkbookLoader) WorkbookLoader->XFExtList.Add(std::make_unique<TXFExtRecord>(id, std::move(data), chain));
      return;
    case XFCRC:
      if (WorkbookLoader) {
        const TXFCRCRecord crc(data);
        WorkbookLoader->XFCRC = crc.CRC;
        WorkbookLoader->XFCount = crc.XFCount;
        WorkbookLoader->XFCRCData = data;
      }
      return;
    case Xlr::STYLE: {
      // The file names the style's XF by its place among all XFs.
      const TBiff8XFMap* map = g.Biff8XF.get();
      g.Styles->Add(std::make_unique<TStyleRecord>(
          id, data, map ? std::function<int32_t(int32_t)>([map](int32_t xf) { return map->GetStyleXF2007(xf); })
                        : nullptr));
      return;
    }
    case Xlr::STYLEEX:
      g.Styles->AddStyleEx(TStyleExRecord(id, std::move(data), chain));
      return;
    case Xlr::DXF:
      g.DXF->Add(std::make_unique<TDXFRecord>(id, data));
      return;
    case Xlr::TABLESTYLES:
      g.TableStyles->Add(std::make_unique<TTableStylesRecord>(id, std::move(data), chain));
      return;
    case Xlr::TABLESTYLE:
      g.TableStyles->Add(std::make_unique<TTableStyleRecord>(id, std::move(data), chain));
      return;
    case Xlr::TABLESTYLEELEMENT:
      g.TableStyles->Add(std::make_unique<TTableStyleElementRecord>(id, std::move(data), chain));
      return;
    case Xlr::THEME: {
      // A theme of its own (not one of the built-in ones) is a package read
      // by the theme part reader.
      TXlsxThemeLoader themeLoader;
      g.ThemeRecord = TThemeRecord::GetBiff8Theme(std::move(data), chain, &themeLoader);
      return;
    }
    case Xlr::CODENAME:
      g.CodeNameRecord = std::make_unique<TCodeNameRecord>(id, std::move(data), chain);
      return;
    case Xlr::COUNTRY:
      g.Country = std::make_unique<TCountryRecord>(id, std::move(data), chain);
      return;
    case Xlr::RECALCID:
      g.RecalcId = std::make_unique<TRecalcIdRecord>(id, std::move(data), chain);
      return;
    case Xlr::PALETTE:
      g.Palette = std::make_unique<TPaletteRecord>(id, std::move(data), chain);
      return;
    case Xlr::CLRTCLIENT:
      g.ClrtClient = std::make_unique<TClrtClientRecord>(id, std::move(data), chain);
      return;
    case Xlr::CODEPAGE:
      g.CodePage = std::make_unique<TCodePageRecord>(id, std::move(data), chain);
      return;
    case EXCEL9FILE:
      g.Excel9File = std::make_unique<TExcel9FileRecord>(id, std::move(data), chain);
      return;
    case OBPROJ:
      g.ObjProj = std::make_unique<TObProjRecord>(id, std::move(data), chain);
      return;
    case OBNOMACROS:
      g.ObNoMacros = std::make_unique<TObNoMacrosRecord>(id, std::move(data), chain);
      return;
    case OLESIZE:
      g.OleObjectSize = std::make_unique<TOleObjectSizeRecord>(id, std::move(data), chain);
      return;
    case WOPT:
      g.WOpt = std::make_unique<TWOptRecord>(id, std::move(data), chain);
      return;
    case GUIDTYPELIB:
      g.GUIDTypeLib = std::make_unique<TGUIDTypeLibRecord>(id, std::move(data), chain);
      return;
    case Xlr::BOOKBOOL:
      g.BookBool = std::make_unique<TBookBoolRecord>(id, std::move(data), chain);
      return;
    case Xlr::MTRSETTINGS:
      g.MTRSettings = std::make_unique<TMTRSettingsRecord>(id, std::move(data), chain);
      return;
    case Xlr::FORCEFULLCALCULATION:
      g.ForceFullCalculation = std::make_unique<TForceFullCalculationRecord>(id, std::move(data), chain);
      return;
    case Xlr::BOOKEXT:
      g.BookExt = std::make_unique<TBookExtRecord>(id, std::move(data), chain);
      return;
    case Xlr::COMPRESSPICTURES:
      g.CompressPictures = std::make_unique<TCompressPicturesRecord>(id, std::move(data), chain);
      return;
    case Xlr::COMPAT12:
      g.Compat12 = std::make_unique<TCompat12Record>(id, std::move(data), chain);
      return;
    case Xlr::WINDOW1:
      g.AddNewWindow1();
      g.Window1.back() = std::make_unique<TWindow1Record>(id, std::move(data), chain);
      return;
    case Xlr::PROTECT:
      g.WorkbookProtection->Protect = std::make_unique<TProtectRecord>(id, std::move(data), chain);
      return;
    case Xlr::PASSWORD:
      g.WorkbookProtection->Password = std::make_unique<TPasswordRecord>(id, std::move(data), chain);
      return;
    case Xlr::PROT4REV:
      g.WorkbookProtection->Prot4Rev = std::make_unique<TProt4RevRecord>(id, std::move(data), chain);
      return;
    case Xlr::PROT4REVPASS:
      g.WorkbookProtection->Prot4RevPass = std::make_unique<TProt4RevPassRecord>(id, std::move(data), chain);
      return;
    case Xlr::WINDOWPROTECT:
      g.WorkbookProtection->WindowProtect = std::make_unique<TWindowProtectRecord>(id, std::move(data), chain);
      return;
    case XlrProtection::WRITEPROT:
      g.FileEncryption->SetWriteProt(std::make_unique<TWriteProtRecord>(id, std::move(data), chain));
      return;
    case Xlr::FILESHARING:
      g.FileEncryption->SetFileSharing(std::make_unique<TFileSharingRecord>(id, std::move(data), chain));
      return;
    case Xlr::WRITEACCESS:
      g.FileEncryption->WriteAccess = std::make_unique<TWriteAccessRecord>(id, std::move(data), chain);
      return;
    case Xlr::FEATHDR:
      g.FeatHdr.Add(TFeatHdrRecord::CreateAndCheck(id, std::move(data), chain));
      return;
    case Xlr::DATEMODE:
      g.Dates1904 = TBoolRecord::Value(data);
      return;
    case Xlr::BACKUP:
      g.Backup = TBoolRecord::Value(data);
      return;
    case REFRESHALL:
      g.RefreshAll = TBoolRecord::Value(data);
      return;
    case USESELFS:
      g.UsesELFs = TBoolRecord::Value(data);
      return;
    case Xlr::PRECISION:
      g.PrecisionAsDisplayed = !TBoolRecord::Value(data);
      return;
    case Xlr::HIDEOBJ: {
      const uint16_t value = TWordRecord::Value(data);
      g.HideObj = value <= 2 ? THideObj(value) : THideObj::ShowAll;
      return;
    }
    case TEMPLATE:
      g.IsXltTemplate = true;
      return;
    case Xlr::REFMODE:
    case Xlr::ITERATION:
    case Xlr::SAVERECALC:
    case Xlr::DELTA:
    case Xlr::CALCMODE:
    case Xlr::CALCCOUNT:
      g.CalcOptions.LoadRecord(id, data);
      return;
    case DSF:
    case Xlr::EXTSST:
      // Written anew by every save: the string index follows the table
      // written, and DSF is always 0.
      return;
    case Xlr::INTERFACEHDR:
      g.LoadingInterfaceHdr = true;
      LoadBaseRecordIntoWorkbook(std::make_unique<TInterfaceHdrRecord>(id, std::move(data), chain));
      return;
    case Xlr::INTERFACEEND:
      LoadBaseRecordIntoWorkbook(std::make_unique<TInterfaceEndRecord>(id, std::move(data), chain));
      g.LoadingInterfaceHdr = false;
      return;
    default:
      break;
  }
  std::unique_ptr<TxBaseRecord> record = CarriedRecord(id, std::move(data), chain);
  if (dynamic_cast<TUserBViewRecord*>(record.get()))
    g.UserBView.Add(std::move(record));
  else if (dynamic_cast<TMetaDataRecord*>(record.get()))
    g.MetaData.Add(std::move(record));
  else if (dynamic_cast<TRTDRecord*>(record.get()))
    g.RealTimeData.Add(std::move(record));
  else if (dynamic_cast<TDConnRecord*>(record.get()))
    g.DConn.Add(std::move(record));
  else if (dynamic_cast<TLelRecord*>(record.get()))
    g.Lel.Add(std::move(record));
  else if (dynamic_cast<TFnGroupRecord*>(record.get()))
    g.FnGroups.Add(std::move(record));
  else if (dynamic_cast<TWebPubRecord*>(record.get()))
    g.WebPub.Add(std::move(record));
  else if (dynamic_cast<TDocRouteRecord*>(record.get()) || dynamic_cast<TRecipNameRecord*>(record.get()))
    g.DocRoute.Add(std::move(record));
  else if (dynamic_cast<TPivotTableRecord*>(record.get()) || dynamic_cast<TDConNameRecord*>(record.get()) ||
           dynamic_cast<TDConBinRecord*>(record.get()) || dynamic_cast<TDConRefRecord*>(record.get()))
    g.PivotCache.Add(std::move(record));
  else
    LoadBaseRecordIntoWorkbook(std::move(record));
}

// --- Sheets ---

bool RecordDispatcher::LoadCellIntoSheet(TRCX& rcx, uint16_t id, TBytes& data,
                                         std::unique_ptr<TContinueRecord>& chain) {
  switch (id) {
    case Xlr::BLANK:
    case Xlr::NUMBER:
    case Xlr::RK:
    case Xlr::BOOLERR:
    case Xlr::LABELSST:
    case Xlr::LABEL:
    case Xlr::RSTRING:
    case Xlr::FORMULA:
    case FORMULA4:
      break;
    case Xlr::MULRK:
    case Xlr::MULBLANK: {
      if (data.size() < 6) InvalidRecord();
      std::unique_ptr<TMultipleValueRecord> mul;
      if (id == Xlr::MULRK)
        mul = std::make_unique<TMulRKRecord>(id, std::move(data), Globals->Biff8XF.get(), chain);
      else
        mul = std::make_unique<TMulBlankRecord>(id, std::move(data), Globals->Biff8XF.get(), chain);
      const int32_t row = mul->Row();
      while (!mul->Eof()) StoreCell(mul->ExtractOneRecord(), row);
      return true;
    }
    case Xlr::ROW: {
      if (data.size() < 16) InvalidRecord();
      const int32_t row = byte_fields::GetWord(data, 0);
      Cells->AddRowRecord(row, TRowRecord(data, Globals->Biff8XF.get()));
      return true;
    }
    default:
      return false;
  }
  // Row, column and XF of every cell record.
  if (data.size() < 6) InvalidRecord();
  rcx.rRow = byte_fields::GetWord(data, 0);
  rcx.rCol = byte_fields::GetWord(data, 2);
  const int32_t fileXF = byte_fields::GetWord(data, 4);
  rcx.rXF = Globals->Biff8XF ? Globals->Biff8XF->GetCellXF2007(fileXF) : fileXF;
  TCell cell;
  switch (id) {
    case Xlr::BLANK:
      cell = TCell::CreateBlank(rcx.rCol, rcx.rXF);
      break;
    case Xlr::NUMBER: {
      if (data.size() < 14) InvalidRecord();
      auto number = std::make_unique<TNumberRecord>(data);
      if (!std::isfinite(number->NumValue)) number = std::make_unique<TNonFiniteNumberAsRead>(number->NumValue);
      cell = TCell::Create(rcx.rCol, rcx.rXF, std::move(number));
      break;
    }
    case Xlr::RK:
      if (data.size() < 10) InvalidRecord();
      cell = TCell::Create(rcx.rCol, rcx.rXF, std::make_unique<TRKRecord>(data));
      break;
    case Xlr::BOOLERR:
      if (data.size() < 8) InvalidRecord();
      cell = TCell::Create(rcx.rCol, rcx.rXF, std::make_unique<TBoolErrRecord>(data));
      break;
    case Xlr::LABELSST:
      if (data.size() < 10) InvalidRecord();
      cell = TCell::Create(rcx.rCol, rcx.rXF, Globals->SST->AttachToSST(byte_fields::GetCardinal(data, 6)));
      break;
    case Xlr::LABEL:
    case Xlr::RSTRING: {
      // Kept as a shared string: sheets never hold LABEL or RSTRING records.
      std::unique_ptr<TLabelRecord> label;
      if (id == Xlr::LABEL)
        label = std::make_unique<TLabelRecord>(std::move(data));
      else
        label = std::make_unique<TRStringRecord>(std::move(data));
      const TCellValue value = label->GetValue(Cells);
      cell = TCell::Create(rcx.rCol, rcx.rXF,
                           TSST::CreateEntryFromOtherString(*Globals->SST, Cells->Get_Workbook(), value));
      break;
    }
    case Xlr::FORMULA:
    case FORMULA4:
      LoadFormula(rcx, id, data);
      return true;
    default:
      return false;
  }
  StoreCell(cell, rcx.rRow);
  return true;
}

void RecordDispatcher::StoreCell(const TCell& cell, int32_t row) {
  TVirtualReader* reader = RecordLoader ? TVirtualReader::Of(RecordLoader->VirtualReader) : nullptr;
  if (!reader) {
    Cells->AddRecord(cell, row);
    return;
  }
  // The records that complete a formula come right behind it: once another
  // cell comes, the reader may let the formula go.
  if (Loader.LastFormula && cell.Get_AsRecord() != static_cast<TBaseRowColRecord*>(Loader.LastFormula))
    Loader.LastFormula = nullptr;
  reader->Read(RecordLoader->ActiveSheet + 1, row, cell, Globals);
}

void RecordDispatcher::CheckExternSheetsOfFormulas() {
  if (!ExternSheetsLoaded || !Cells || !Globals->References ||
      (RecordLoader && TVirtualReader::Of(RecordLoader->VirtualReader)))
    return;
  const int32_t entries = Globals->References->ExternRefsCount();
  for (int32_t r = 0; r < Cells->Count(); ++r) {
    const TCellAndRowRecordList* cells = Cells->CellsAt(r);
    if (cells == nullptr) continue;
    for (int32_t i = 0; i < cells->Count(); ++i) {
      const TFormulaRecord* f = AsFormulaOrNull(cells->Items()[size_t(i)]);
      if (f == nullptr) continue;
      if (!ExternSheetsHeld(f->GetData(), entries) ||
          (f->ArrayRecord() != nullptr && !ExternSheetsHeld(f->ArrayRecord()->Data.get(), entries)))
        InvalidRecord();
    }
  }
}

void RecordDispatcher::KeepValuesOfCellsOutsideTheirBlocks() {
  if (!Cells || (RecordLoader && TVirtualReader::Of(RecordLoader->VirtualReader))) return;
  std::vector<std::pair<int32_t, int32_t>> empty, stray, unbalanced;
  const std::vector<std::pair<int32_t, int32_t>> changed =
      dedodiv::KeepValuesOfCellsOutsideTheirBlocks(*Cells, empty, stray, unbalanced);
  const UString sheet = IntToString(RecordLoader ? RecordLoader->ActiveSheet + 1 : 1);
  const auto named = [](const std::vector<std::pair<int32_t, int32_t>>& list) {
    constexpr size_t kNamed = 10;
    UString cells;
    for (size_t i = 0; i < list.size() && i < kNamed; ++i)
      cells += (i > 0 ? u", " : u"") + TCellAddress::Create(list[i].first + 1, list[i].second + 1).CellRef();
    if (list.size() > kNamed) cells += u" and " + IntToString(int32_t(list.size() - kNamed)) + u" more";
    return cells;
  };
  const auto tell = [&](const std::vector<std::pair<int32_t, int32_t>>& list, const char16_t* what) {
    if (!list.empty())
      TraceLoad(u"The formulas of cells " + named(list) + u" (sheet " + sheet + u") " + what +
                u": the cells keep the values they show.");
  };
  tell(changed,
       u"point at an array formula, shared formula or data table that the file does not hold for them");
  tell(empty, u"hold no tokens");
  tell(stray, u"hold a pointer to an array formula, shared formula or data table among other tokens");
  tell(unbalanced,
       u"hold tokens that do not make one value (an operator or function short of an operand, or values left over)");
}

void RecordDispatcher::LoadFormula(TRCX& rcx, uint16_t id, TBytes& data) {
  std::unique_ptr<TFormulaRecord> formula =
      id == FORMULA4 ? TFormulaRecord::CreateFromFakeBiff4(Globals->Names.get(), data, nullptr)
                     : TFormulaRecord::CreateFromBiff8(Globals->Names.get(), data, nullptr);
  // A cell of a shared block already met takes the block's tokens.
  Loader.ShrFmlas().ApplyTo(*formula);
  Loader.LastFormula = formula.get();
  Loader.LastFormulaRow = rcx.rRow;
  Loader.LastFormulaCol = rcx.rCol;
  // An ARRAY or TABLE right behind belongs to this formula and is attached
  // before the cell is stored.
  const uint16_t next = RecordLoader && !RecordLoader->Eof() ? RecordLoader->RecordHeader().Id : 0;
  if (next == Xlr::ARRAY || next == 0x0021 || next == Xlr::TABLE) {
    TRCX inner;
    RecordLoader->LoadRecord(inner);
  }
  const TCell cell = TCell::Create(rcx.rCol, rcx.rXF, formula.release());
  StoreCell(cell, rcx.rRow);
}

// The print-settings records of a sheet or of one of its custom views. The
// HEADERFOOTER record names the page setup it belongs to by view id.
namespace {

// Whether the record was read to its end, with the client records of its
// shapes.
bool ReadWhole(const TEscherRecord* record) {
  TClientType clientType = TClientType::Null;
  return record != nullptr && record->Loaded() && !record->WaitingClientData(clientType);
}

// Keeps the children of a container read whole and drops the rest (the
// loader reads them in order, so the first one not read whole is where the
// damage is, and nothing after it was read). A group whose own shape was
// read keeps the objects read whole inside it, when it has any. The
// container gets the size of the children kept.
void CutAtDamage(TEscherContainerRecord& container) {
  TEscherRecordList& children = container.ContainedRecords();
  int32_t whole = 0;
  while (whole < children.Count() && ReadWhole(children.Item(whole))) ++whole;
  if (whole < children.Count()) {
    auto* group = dynamic_cast<TEscherSpgrContainerRecord*>(children.Item(whole));
    TEscherRecordList* inside = group ? &group->ContainedRecords() : nullptr;
    if (inside && inside->Count() > 0 && ReadWhole(inside->Item(0))) {
      CutAtDamage(*group);
      if (inside->Count() > 1) ++whole;
    }
  }
  while (children.Count() > whole) children.Delete(children.Count() - 1);
  const int32_t size = int32_t(children.TotalSizeNoSplit());
  container.TotalDataSize = size;
  container.LoadedDataSize = size;
}

// The shapes below a container, group shapes included.
int32_t ShapesBelow(const TEscherContainerRecord& container) {
  int32_t count = 0;
  const TEscherRecordList& children = container.ContainedRecords();
  for (int32_t i = 0; i < children.Count(); ++i) {
    const TEscherRecord* child = children.Item(i);
    if (child && child->Id == Msofbt::SpContainer) ++count;
    if (const auto* inner = dynamic_cast<const TEscherContainerRecord*>(child)) count += ShapesBelow(*inner);
  }
  return count;
}

// After a load of the drawing that failed part way: keeps the shapes read
// whole before the damage (their records and client records complete) and
// leaves out the shape being read, so the tree can be written again. The
// number of shapes kept; with none the drawing is cleared.
int32_t KeepWholeObjects(TDrawing& drawing) {
  TEscherContainerRecord* root = drawing.DgContainer();
  TEscherDwgCache* cache = drawing.DwgCache();
  TEscherSpgrContainerRecord* patriarch = cache ? cache->Patriarch : nullptr;
  // The shapes hang below the patriarch, the drawing's top group, whose
  // first child is the group's own shape.
  if (!root || !patriarch || patriarch->Parent() != root || !cache->Dg) {
    drawing.Clear();
    return 0;
  }
  CutAtDamage(*root);
  const int32_t kept = cache->Patriarch == patriarch ? ShapesBelow(*patriarch) - 1 : 0;
  if (kept <= 0) {
    drawing.Clear();
    return 0;
  }
  if (cache->Shape) cache->Shape->Sort();
  if (cache->Solver) TSolverRules::FixPointers(*cache->Solver);
  return kept;
}

// The page setup a HEADERFOOTER record of this view id belongs to. A sheet may
// hold several custom views of one id, and their HEADERFOOTER records may
// come together after the views, in the views' order: a record read inside a
// view of the id belongs to that view, else to the first view of the id that
// has none yet (the last one when all have).
TPageSetup* HeaderFooterTarget(const TSheet& s, const TPageSetup& reading, const TGUID& view) {
  if (SameGuid(view, TGUID())) return s.GetCustomViewSetup(view);
  TPageSetup* firstFree = nullptr;
  for (int32_t i = 0; i < s.CustomViews->Count(); ++i) {
    TCustomView& v = (*s.CustomViews)[i];
    if (!SameGuid(v.Guid(), view)) continue;
    if (v.Setup.get() == &reading) return v.Setup.get();
    if (!firstFree && !v.Setup->HeaderFooterRead) firstFree = v.Setup.get();
  }
  return firstFree ? firstFree : s.GetCustomViewSetup(view);
}

bool LoadPageSetupRecord(TSheet& s, TPageSetup& ps, uint16_t id, TBytes& data,
                         std::unique_ptr<TContinueRecord>& chain) {
  switch (id) {
    case Xlr::HEADER:
      ps.HeaderAndFooter.SetAllHeaders(TPageHeaderFooterRecord::Text(data));
      return true;
    case Xlr::FOOTER:
      ps.HeaderAndFooter.SetAllFooters(TPageHeaderFooterRecord::Text(data));
      return true;
    case Xlr::HEADERFOOTER: {
      THeaderAndFooter values;
      TPageSetup* target = nullptr;
      const auto findTarget = [&s, &ps, &target](const TGUID& view) {
        target = HeaderFooterTarget(s, ps, view);
        return target != nullptr;
      };
      if (THeaderFooterExtRecord::Parse(data, findTarget, values)) {
        target->HeaderFooterRead = true;
        THeaderAndFooter& hf = target->HeaderAndFooter;
        const UString defaultHeader = hf.Get_DefaultHeader();
        const UString defaultFooter = hf.Get_DefaultFooter();
        // The default texts come from HEADER and FOOTER and stay, beside the
        // first-page and even-page texts and flags read here.
        hf = values;
        hf.FDefaultHeader = defaultHeader;
        hf.FDefaultFooter = defaultFooter;
      }
      return true;
    }
    case Xlr::LEFTMARGIN:
      ps.LeftMargin = TDoubleRecord::Value(data);
      return true;
    case Xlr::RIGHTMARGIN:
      ps.RightMargin = TDoubleRecord::Value(data);
      return true;
    case Xlr::TOPMARGIN:
      ps.TopMargin = TDoubleRecord::Value(data);
      return true;
    case Xlr::BOTTOMMARGIN:
      ps.BottomMargin = TDoubleRecord::Value(data);
      return true;
    case Xlr::SETUP:
      ps.SetSetup(std::make_unique<TSetupRecord>(id, std::move(data), chain));
      return true;
    case Xlr::PLS:
      ps.Pls = std::make_unique<TPlsRecord>(id, std::move(data), chain);
      return true;
    case Xlr::HCENTER:
      ps.HCenter = TBoolRecord::Value(data);
      return true;
    case Xlr::VCENTER:
      ps.VCenter = TBoolRecord::Value(data);
      return true;
    case PRINTSIZE: {
      const uint16_t value = TWordRecord::Value(data);
      if (value <= 3) ps.ChartPrintSize = TChartPrintSize(value);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void RecordDispatcher::LoadIntoSheet(TRCX& rcx, uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  TSheet& s = *ws;
  if (id == USERSVIEWBEGIN) {
    Loader.CustomView = &s.CustomViews->Add(std::make_unique<TUserSViewBeginRecord>(id, std::move(data), chain));
    return;
  }
  if (Loader.CustomView) {
    // USERSVIEWEND is written again from the view.
    if (id == USERSVIEWEND)
      Loader.CustomView = nullptr;
    else
      LoadIntoCustomView(s, *Loader.CustomView, id, data, chain);
    return;
  }
  // The shapes of a drawing left out go with it: their OBJ and TXO
  // records, and the substreams of embedded charts.
  if (Loader.DrawingDamaged && (id == Xlr::OBJ || id == Xlr::TXO)) return;
  if (id == Xlr::BOF) {
    // A substream inside the sheet (an embedded chart) is carried whole, up
    // to its own EOF, so its records never reach the sheet's parts.
    TMiscRecordList passedOver;
    TMiscRecordList& kept = Loader.DrawingDamaged ? passedOver : s.FutureRecords;
    kept.Add(std::make_unique<TxBaseRecord>(id, std::move(data), chain));
    int32_t level = 1;
    while (level > 0) {
      if (!RecordLoader || RecordLoader->Eof()) InvalidRecord();
      RecordLoader->LoadUnsupportedRecord(kept, level);
    }
    return;
  }
  if (auto* chart = dynamic_cast<TZozChart*>(&s)) {
    // A chart substream has no cells of its own: cells that follow no
    // SIINDEX are carried.
    if (chart->LoadChartRecord(RecordLoader, id, data, chain)) return;
  } else if (Cells && LoadCellIntoSheet(rcx, id, data, chain)) {
    return;
  }
  if (LoadPageSetupRecord(s, *s.PageSetup, id, data, chain)) return;
  TSheetGlobals& sg = *s.SheetGlobals;
  const TSheetType kind = s.SheetType();
  if (kind == TSheetType::Worksheet && TXlsConditionalFormatLoader::IsCondFmtRecord(id)) {
    LoadCondFmtRecord(id, std::move(data), chain);
    return;
  }
  switch (id) {
    case Xlr::EOF_:
      s.sEOF = std::make_unique<TEOFRecord>(id, std::move(data), chain);
      if (Loader.Validations) {
        Loader.Validations->Finish();
        Loader.Validations.reset();
      }
      CheckExternSheetsOfFormulas();
      KeepValuesOfCellsOutsideTheirBlocks();
      if (Cells && !(RecordLoader && TVirtualReader::Of(RecordLoader->VirtualReader)))
        CheckArrayBlocksHoldOnlyTheirCells(*Cells, RecordLoader ? RecordLoader->ActiveSheet + 1 : 1);
      return;
    case Xlr::SHRFMLA:
      // Refused unless the formula before it points at a shared block.
      if (!Loader.LastFormula) InvalidRecord();
      Loader.ShrFmlas().AddFromRecord(Loader.LastFormula, Globals->Names.get(), data, nullptr);
      return;
    case Xlr::ARRAY:
    case 0x0021: {
      if (!Loader.LastFormula) InvalidRecord();
      std::unique_ptr<TArrayRecord> array = TArrayRecord::CreateFromBiff8(Globals->Names.get(), id, data, nullptr);
      CheckBlockStartsAtFormula(RecordLoader ? RecordLoader->ActiveSheet + 1 : 1, Loader.LastFormulaRow,
                                Loader.LastFormulaCol, array->FirstRow, array->FirstColumn, array->LastRow,
                                array->LastColumn, u"array formula");
      Loader.LastFormula->SetArrayRecord(std::move(array));
      return;
    }
    case Xlr::TABLE: {
      if (!Loader.LastFormula) InvalidRecord();
      auto table = std::make_unique<TTableRecord>(TTableRecord::CreateFromBiff8(data));
      CheckBlockStartsAtFormula(RecordLoader ? RecordLoader->ActiveSheet + 1 : 1, Loader.LastFormulaRow,
                                Loader.LastFormulaCol, table->FirstRow, table->FirstCol, table->LastRow,
                                table->LastCol, u"data table");
      Loader.LastFormula->SetTableRecord(std::move(table));
      return;
    }
    case Xlr::STRING: {
      if (!Loader.LastFormula) InvalidRecord();
      const TStringRecord record(id, std::move(data), chain);
      Loader.LastFormula->SetFormulaValue(record.Value());
      return;
    }
    case Xlr::INDEX:
    case Xlr::DBCELL:
      // Stream positions of the rows as read; a save computes its own.
      return;
    case Xlr::DIMENSIONS:
      s.OriginalDimensions = std::make_unique<TDimensionsRecord>(id, std::move(data), chain);
      return;
    case Xlr::MSODRAWING:
    case Xlr::HFPICTURE: {
      // The sheet's drawing reads on through its records and the OBJ and TXO
      // records between them. The objects drawn on a chart sheet join its
      // drawing too, anchored in chart coordinates, and are written back
      // from it, and so do its header and footer pictures; the records
      // inside an embedded chart are kept as read.
      const auto* chart = kind == TSheetType::Chart ? dynamic_cast<const TZozChart*>(&s) : nullptr;
      const bool chartSheetObjects = chart && !chart->Embedded && id == Xlr::MSODRAWING;
      const bool chartSheetPictures = chart && !chart->Embedded && id == Xlr::HFPICTURE;
      if (kind != TSheetType::Chart || chartSheetObjects || chartSheetPictures) {
        if (id == Xlr::MSODRAWING && Loader.DrawingDamaged) return;
        TDrawing& drawing = id == Xlr::MSODRAWING ? s.Notes->EnsureDrawing() : s.Notes->EnsureHeaderImages();
        // A drawing whose records cannot be read keeps the objects read
        // whole before the damage; the rest is left out, with the OBJ and
        // TXO records of its shapes, and the rest of the sheet reads on.
        try {
          drawing.LoadFromStream(RecordLoader, Globals, std::make_unique<TxBaseRecord>(id, std::move(data), chain),
                                 chartSheetObjects);
        } catch (const EDedoDivException& e) {
          const int32_t kept = KeepWholeObjects(drawing);
          if (id == Xlr::MSODRAWING) Loader.DrawingDamaged = true;
          const UString what = id == Xlr::MSODRAWING ? u"The drawing" : u"The header and footer pictures";
          TraceLoad(what + u" of a sheet cannot be read (" + e.Message() +
                    (kept > 0 ? u"): " + IntToString(kept) + (kept == 1 ? u" shape" : u" shapes") +
                                    u" read whole before the damage kept, the shapes from there on left out."
                              : UString(u"): its objects were left out.")));
        }
        return;
      }
      break;
    }
    case Xlr::NOTE: {
      if (data.size() < 4) InvalidRecord();
      const int32_t row = byte_fields::GetWord(data, 0);
      const int32_t col = byte_fields::GetWord(data, 2);
      s.Notes->AddRecord(row, col, TNoteRecord::CreateFromData(data));
      return;
    }
    case Xlr::COLINFO:
      s.Columns->AddBiff8Record(TColInfoRecord(id, std::move(data), Globals->Biff8XF.get(), chain));
      return;
    case Xlr::DEFCOLWIDTH:
      s.Columns->DefColWidthChars = TWordRecord::Value(data);
      return;
    case STANDARDWIDTH:
      s.Columns->DefColWidthChars256 = TWordRecord::Value(data);
      return;
    case Xlr::MERGECELLS: {
      std::vector<TXlsCellRange> ranges;
      TCellMergingRecord::LoadFromStream(TxBaseRecord(id, std::move(data), chain), ranges);
      for (const TXlsCellRange& r : ranges) {
        // Reversed rectangles cannot come from a sound file: they are dropped.
        if (r.Top > r.Bottom || r.Left > r.Right) continue;
        // Some writers end a range "at the end of the row" with column
        // 0xFFFF: it ends at the sheet's last column. A range that starts
        // beyond it covers no cell.
        if (r.Left > kLastBiff8Col) {
          TraceLoad(u"A merged range that starts beyond the sheet's last column was left out.");
          continue;
        }
        s.MergedCells->AddFromFile(
            std::make_unique<TMergedCell>(r.Top, r.Left, r.Bottom, std::min(r.Right, kLastBiff8Col)));
      }
      return;
    }
    case Xlr::DVAL:
      s.DataValidation->LoadDVal(TxBaseRecord(id, std::move(data), chain));
      return;
    case Xlr::DV: {
      auto validation = std::make_unique<TDataValidation>();
      validation->LoadFromStream(TxBaseRecord(id, std::move(data), chain));
      if (!Loader.Validations || &Loader.Validations->List() != s.DataValidation.get())
        Loader.Validations = std::make_unique<TDataValidationReading>(*s.DataValidation);
      AddLoadedValidation(*Loader.Validations, std::move(validation), RecordLoader ? RecordLoader->ActiveSheet + 1 : 1);
      return;
    }
    case Xlr::HLINK: {
      // Columns past the sheet's last one (0xFFFF for "to the end of the
      // row") are the last one.
      for (const int32_t at : {4, 6})
        if (data.size() >= size_t(at) + 2 && byte_fields::GetWord(data, at) > kLastBiff8Col)
          byte_fields::SetWord(data, at, uint16_t(kLastBiff8Col));
      std::unique_ptr<THLinkRecord> link = THLinkRecord::CreateFromBiff8(data);
      THLinkRecord* raw = link.get();
      s.HLinks->Add(std::move(link));
      Loader.LastHLink = raw;
      return;
    }
    case HLINKTOOLTIP:
      // LastId already names this record; the one before it must be the HLINK.
      if (!Loader.LastHLink || Loader.PreviousId != Xlr::HLINK) InvalidRecord();
      Loader.LastHLink->Hint = TScreenTipRecord::CreateFromBiff8(data);
      return;
    case Xlr::HORIZONTALPAGEBREAKS:
      sg.HPageBreaks->AddRecord(TxBaseRecord(id, std::move(data), chain));
      return;
    case Xlr::VERTICALPAGEBREAKS:
      sg.VPageBreaks->AddRecord(TxBaseRecord(id, std::move(data), chain));
      return;
    case Xlr::WINDOW2: {
      const bool isChart = s.SheetType() == TSheetType::Chart;
      if (s.Windows->Window.empty() || !s.Windows->Window.front() || s.Windows->Window.front()->Window2)
        s.Windows->AddNewWindow();
      auto window2 = std::make_unique<TWindow2Record>(id, data);
      window2->InChart = isChart;
      // A first visible column past the sheet's last one (0xFFFF) would be
      // no cell in a copy: the window starts at the last column.
      if (window2->FirstCol > kLastBiff8Col) {
        TraceLoad(u"A sheet window that starts beyond the sheet's last column starts at the last column.");
        window2->FirstCol = kLastBiff8Col;
      }
      s.Windows->Window.back()->Window2 = std::move(window2);
      return;
    }
    case Xlr::PANE: {
      auto pane = std::make_unique<TPaneRecord>(id, data);
      if (pane->FirstVisibleCol > kLastBiff8Col) {
        TraceLoad(u"A sheet pane that starts beyond the sheet's last column starts at the last column.");
        pane->FirstVisibleCol = kLastBiff8Col;
      }
      s.Windows->LastWindow(false).Pane = std::move(pane);
      return;
    }
    case Xlr::PLV:
      s.Windows->LastWindow(false).Plv = std::make_unique<TPlvRecord>(id, std::move(data), chain);
      return;
    case Xlr::SCL:
      s.Windows->LastWindow(false).Scl = std::make_unique<TSCLRecord>(id, std::move(data), chain);
      return;
    case Xlr::SELECTION: {
      TWindow& w = s.Windows->LastWindow(false);
      if (!w.Selection) w.Selection = std::make_unique<TSheetSelection>();
      w.Selection->AddBiff8Record(TBiff8SelectionRecord(id, std::move(data)));
      return;
    }
    case Xlr::PRINTHEADERS:
      sg.PrintHeaders = TBoolRecord::Value(data);
      return;
    case Xlr::PRINTGRIDLINES:
      sg.PrintGridLines = TBoolRecord::Value(data);
      return;
    case Xlr::GRIDSET:
      sg.GridSet = TBoolRecord::Value(data);
      return;
    case Xlr::GUTS:
      sg.Guts = std::make_unique<TGutsRecord>(id, std::move(data), chain);
      return;
    case Xlr::DEFAULTROWHEIGHT:
      sg.DefRowHeight = std::make_unique<TDefaultRowHeightRecord>(id, std::move(data), chain);
      return;
    case Xlr::SYNC:
      sg.Sync = std::make_unique<TSyncRecord>(id, data);
      return;
    case LPR:
      sg.Lpr = std::make_unique<TLprRecord>(id, std::move(data), chain);
      return;
    case Xlr::WSBOOL:
      sg.WsBool = TWsBoolRecord::GetData(data);
      if (sg.WsBool.Dialog) {
        s.Columns->AllowStandardWidth = false;
        s.Columns->IsDialog = false;
      }
      return;
    case INTL:
      s.Set_International(true);
      return;
    // Every sheet section repeats the workbook's calculation options.
    case Xlr::CALCMODE:
    case Xlr::CALCCOUNT:
    case Xlr::REFMODE:
    case Xlr::ITERATION:
    case Xlr::SAVERECALC:
    case Xlr::DELTA:
      // A binary file repeats the workbook's calculation options in every
      // sheet; they are read into the one set the workbook keeps.
      Globals->CalcOptions.LoadRecord(id, data);
      return;
    case Xlr::PROTECT:
      s.SheetProtection->Protect = std::make_unique<TProtectRecord>(id, std::move(data), chain);
      s.SheetProtection->ProtectRead = true;
      return;
    case Xlr::SCENPROTECT:
      s.SheetProtection->ScenProtect = std::make_unique<TScenProtectRecord>(id, std::move(data), chain);
      return;
    case Xlr::OBJPROTECT:
      s.SheetProtection->ObjProtect = std::make_unique<TObjProtectRecord>(id, std::move(data), chain);
      s.SheetProtection->ObjProtectRead = true;
      return;
    case Xlr::PASSWORD:
      s.SheetProtection->Password = std::make_unique<TPasswordRecord>(id, std::move(data), chain);
      s.SheetProtection->PasswordRead = true;
      return;
    case Xlr::FEATHDR: {
      std::unique_ptr<TFeatHdrRecord> header = TFeatHdrRecord::CreateAndCheck(id, std::move(data), chain);
      if (auto* protect = dynamic_cast<TSheetProtectRecord*>(header.get())) {
        header.release();
        s.SheetProtection->SheetProtect.reset(protect);
      } else {
        s.Feat.Add(std::move(header));
      }
      return;
    }
    case Xlr::FEAT:
      if (TSheetProtectUserRangesRecord::IsProtectUserRangeRecord(data)) {
        // Read whole across its CONTINUE parts; a title met twice keeps the
        // first range and the load goes on.
        const TxBaseRecord record(id, std::move(data), chain);
        s.SheetProtection->ProtectedRanges->AddLoaded(TSheetProtectUserRangesRecord::GetProtectedRange(record));
        return;
      }
      s.Feat.Add(CarriedRecord(id, std::move(data), chain));
      return;
    case FEATHDR11:
    case FEAT11:
    case LIST12:
    case FEAT12:
      s.Feat11.Add(CarriedRecord(id, std::move(data), chain));
      return;
    // The records below go to their places only in the sheet kinds that
    // write them there; in the others they stay carried.
    case BITMAP:
      if (kind == TSheetType::Dialog) break;
      // A picture whose sizes do not add up is carried as it was read.
      try {
        s.BgPic = std::make_unique<TBgPicRecord>(id, data, chain.get());
        chain.reset();
      } catch (const EDedoDivZizAduzuviException&) {
        s.BgPic = CarriedRecord(id, std::move(data), chain);
      }
      return;
    case WEBPUB:
      if (kind != TSheetType::Worksheet && kind != TSheetType::Chart) break;
      s.WebPub.Add(CarriedRecord(id, std::move(data), chain));
      return;
    case BIGNAME:
    case BIGNAME2:
      if (kind == TSheetType::Chart) break;
      s.BigNames.Add(CarriedRecord(id, std::move(data), chain));
      return;
    case RRSORT:
      if (kind == TSheetType::Chart || kind == TSheetType::Dialog) break;
      s.RRSort.Add(CarriedRecord(id, std::move(data), chain));
      return;
    case LABELRANGES:
      if (kind != TSheetType::Worksheet) break;
      s.LRng = CarriedRecord(id, std::move(data), chain);
      return;
    // Written before the conditional formats, as read; a second one stays
    // carried at the end.
    case PHONETIC:
      if (kind == TSheetType::Chart || kind == TSheetType::Dialog || s.Phonetic) break;
      s.Phonetic = CarriedRecord(id, std::move(data), chain);
      return;
    // The sheet's sort and filter state (custom views carry their own).
    case Xlr::SORT:
      s.SortAndFilter->Sort = std::make_unique<TSortRecord>(id, std::move(data), chain);
      return;
    case DROPDOWNOBJIDS:
      s.SortAndFilter->DropDownObjIds = std::make_unique<TDropDownObjIdsRecord>(id, std::move(data), chain);
      return;
    case Xlr::FILTERMODE:
      s.SortAndFilter->FilterMode = true;
      return;
    case Xlr::AUTOFILTERINFO:
      s.SortAndFilter->AutoFilter->AutoFilterInfo = TWordRecord::Value(data);
      return;
    case Xlr::AUTOFILTER:
      s.SortAndFilter->AutoFilter->Filters.Add(std::make_unique<TAutoFilterRecord>(id, std::move(data), chain));
      return;
    case XlrCalcOption::AutoFilter12: {
      auto record = std::make_unique<TAutoFilter12Record>(id, std::move(data), chain);
      // One that belongs to a custom view is carried with the views.
      if (record->Get_IsSheetAutoFilter())
        s.FutureRecords.Add(std::move(record));
      else
        s.Feat11.Add(std::move(record));
      return;
    }
    case XlrCalcOption::SORTDATA: {
      std::unique_ptr<TSortDataRecord> record = std::make_unique<TSortDataRecord>(id, std::move(data), chain);
      constexpr int32_t TableKind = 1;
      if (record->DataSize() < 14) InvalidRecord();
      if (s.SortAndFilter->LoadSortData(record, false)) return;
      if (record->spf() == TableKind)
        s.Feat11.Add(std::move(record));
      else
        s.FutureRecords.Add(std::move(record));
      return;
    }
    case Xlr::CODENAME:
      s.CodeNameRecord = std::make_unique<TCodeNameRecord>(id, std::move(data), chain);
      return;
    case Xlr::SHEETEXT:
      s.SheetExt = std::make_unique<TSheetExtRecord>(id, data);
      return;
    case Xlr::WINDOW1:
      // Workbook windows belong to the globals; a sheet's copy is dropped.
      if (RecordLoader && RecordLoader->HasMultipleSheets()) return;
      LoadIntoWorkbook(id, std::move(data), chain);
      return;
    case Xlr::WRITEACCESS:
      Globals->FileEncryption->WriteAccess = std::make_unique<TWriteAccessRecord>(id, std::move(data), chain);
      return;
    default:
      break;
  }
  if (kind == TSheetType::Worksheet && LoadCarriedSheetData(s, id, data, chain)) return;
  s.FutureRecords.Add(CarriedRecord(id, std::move(data), chain));
}

void RecordDispatcher::LoadCondFmtRecord(uint16_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain) {
  if (!Loader.CondFmt) {
    // A rule record needs a format opened before it.
    if (id == TCFRecord::RecordId || id == TCF12Record::RecordId) XlsMessages::ThrowException(TXlsErr::ErrInvalidCF);
    const int32_t sheetIndex = RecordLoader ? RecordLoader->ActiveSheet : -1;
    Loader.CondFmt = std::make_unique<TXlsConditionalFormatLoader>(Globals->Names.get(), Globals->Formats.get(),
                                                                   nullptr, Globals->References.get(), sheetIndex);
  }
  Loader.CondFmt->Load(id, std::move(data), chain);
}

void RecordDispatcher::EndReadingConditionalFormats() {
  if (!Loader.CondFmt || !ws) return;
  std::vector<std::unique_ptr<TxBaseRecord>> carried;
  const int32_t sheetIndex = RecordLoader ? RecordLoader->ActiveSheet : -1;
  const UString sheetName = sheetIndex >= 0 && sheetIndex < Globals->Get_SheetCount()
                                ? Globals->GetSheetName(sheetIndex)
                                : UString();
  Loader.CondFmt->EndAllCondFmt(ws->ConditionalFormats(), *Globals->DXF, carried, sheetName);
  for (auto& record : carried) ws->FutureRecords.Add(std::move(record));
  Loader.CondFmt.reset();
}

bool RecordDispatcher::LoadCarriedSheetData(TSheet& s, uint16_t id, TBytes& data,
                                            std::unique_ptr<TContinueRecord>& chain) {
  constexpr uint16_t SCENMAN = 0x00AE, SCENARIO = 0x00AF, QSI = 0x01AD, DCON = 0x0050, DCONREF = 0x0051,
                     DCONNAME = 0x0052, DCONBIN = 0x01B5;
  const bool query = Loader.InQueryTable && TQSIRecord::IsQuery(id);
  if (id != QSI && !query) Loader.InQueryTable = false;
  switch (id) {
    case SCENMAN: s.Scenarios.ScenMan = CarriedRecord(id, std::move(data), chain); return true;
    case SCENARIO: s.Scenarios.Scenarios.Add(CarriedRecord(id, std::move(data), chain)); return true;
    case DCON: s.DConn.DCon = CarriedRecord(id, std::move(data), chain); return true;
    case DCONREF:
    case DCONNAME:
    case DCONBIN: s.DConn.DConList.Add(CarriedRecord(id, std::move(data), chain)); return true;
    case QSI:
      s.QueryTables.QueryItems.Add(std::make_unique<TQSIRecord>(id, std::move(data), chain));
      Loader.InQueryTable = true;
      return true;
    default: break;
  }
  std::unique_ptr<TxBaseRecord> record = CarriedRecord(id, std::move(data), chain);
  if (query) {
    s.QueryTables.QueryItems.Add(std::move(record));
    return true;
  }
  if (dynamic_cast<TPivotTableRecord*>(record.get())) {
    s.PivotViews.PivotItems.Add(std::move(record));
    return true;
  }
  s.FutureRecords.Add(std::move(record));
  return true;
}

void RecordDispatcher::LoadIntoCustomView(TSheet& s, TCustomView& view, uint16_t id, TBytes& data,
                                          std::unique_ptr<TContinueRecord>& chain) {
  if (LoadPageSetupRecord(s, *view.Setup, id, data, chain)) return;
  switch (id) {
    case Xlr::SELECTION:
      view.Selection->AddBiff8Record(TBiff8SelectionRecord(id, std::move(data)));
      return;
    case Xlr::HORIZONTALPAGEBREAKS:
      view.HPageBreaks->AddRecord(TxBaseRecord(id, std::move(data), chain));
      return;
    case Xlr::VERTICALPAGEBREAKS:
      view.VPageBreaks->AddRecord(TxBaseRecord(id, std::move(data), chain));
      return;
    case Xlr::AUTOFILTERINFO:
      view.AutoFilter->AutoFilterInfo = TWordRecord::Value(data);
      return;
    case Xlr::AUTOFILTER:
      view.AutoFilter->Filters.Add(std::make_unique<TAutoFilterRecord>(id, std::move(data), chain));
      return;
    case XlrCalcOption::AutoFilter12:
      view.AutoFilter->Filters.Add(std::make_unique<TAutoFilter12Record>(id, std::move(data), chain));
      return;
    default:
      // Anything else the view holds stays with it as read.
      view.Others.Add(CarriedRecord(id, std::move(data), chain));
      return;
  }
}

}  // namespace dedodiv
