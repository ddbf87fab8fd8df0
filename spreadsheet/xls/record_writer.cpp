// The .xls writer's walk over the workbook. The sheets' offsets in their
// entries are measured first, by writing each section into a counting
// stream, so the entries point at the BOF records the walk then writes.

#include "spreadsheet/xls/record_writer.h"

#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/struct_ref_args.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/note_links.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/save_data.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/objects/drawing_workbook.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/xls/pxl_stream.h"

namespace dedodiv {

namespace {

// The cells a table reference of this workbook covers as a 3-D area, or
// none: a reference into another workbook, to a table that is gone, or to
// rows a name cannot cover (a header row the table lacks, "this row").
TBaseParsedToken* TableRefAsArea(const TStructRefToken& token, TFormulaWorkbook& xls) {
  if (TStructRefToken::GetTableXls(&xls, token.ExternSheet()) != &xls) return nullptr;
  const ITableDefinition* table = xls.GetTable(token.Table(), true);
  const int32_t sheet = table != nullptr ? xls.GetTableSheet(token.Table()) : -1;
  if (sheet < 1) return nullptr;
  TStructRefArgs args = token.Args();
  TXlsCellRange area;
  TZozFormulaErrorValue error = NoErrorValue;
  if (!StructRefArgs::ResolveArea(args, *table, 0, &xls, sheet, area, error)) return nullptr;
  return new TArea3dToken(Ptg::Area3d, xls.AddSheetRef(sheet), area.Top - 1, area.Bottom - 1,
                          static_cast<int16_t>(area.Left - 1), static_cast<int16_t>(area.Right - 1), true, true, true,
                          true);
}

// The format has no table references: while a workbook is written, each
// defined name whose formula refers to a table holds the cells the
// reference covers at the time of the save, as other readers of the format
// write such a name; the names get their formulas back when the save ends,
// however it ends, so the workbook (and any later save) keeps the
// references. A reference that covers no cells stays #REF!, with a trace
// entry naming the name.
class TTableRefsAsAreas {
 public:
  explicit TTableRefsAsAreas(TWorkbook& workbook) {
    TFormulaWorkbook* xls = workbook.Xls();
    if (xls == nullptr) return;
    TNameRecordList& names = workbook.Names();
    try {
      for (int32_t i = 0; i < names.Count(); ++i) {
        TNameRecord& name = names.Item(i);
        const TParsedTokenList* tokens = name.FormulaData();
        if (tokens == nullptr || !HasTableRef(*tokens)) continue;
        bool whole = true;
        std::unique_ptr<TParsedTokenList> plain = Plain(*tokens, *xls, whole);
        if (!whole) TraceUnresolved(name.Name);
        FKept.emplace_back(&name, tokens->Clone(false, nullptr));
        name.SetFormulaData(std::move(plain));
      }
    } catch (...) {
      Restore();
      throw;
    }
  }
  ~TTableRefsAsAreas() { Restore(); }
  TTableRefsAsAreas(const TTableRefsAsAreas&) = delete;
  TTableRefsAsAreas& operator=(const TTableRefsAsAreas&) = delete;

 private:
  std::vector<std::pair<TNameRecord*, std::unique_ptr<TParsedTokenList>>> FKept;

  void Restore() {
    for (auto& [name, tokens] : FKept) name->SetFormulaData(std::move(tokens));
    FKept.clear();
  }

  static bool HasTableRef(const TParsedTokenList& tokens) {
    for (int32_t i = 0; i < tokens.Count(); ++i)
      if (tokens.GetToken(i)->GetBaseId() == Ptg::StructRef) return true;
    return false;
  }

  // A copy of the formula with every table reference it can resolve as an
  // area; whole is false when one stays a table reference (written #REF!).
  static std::unique_ptr<TParsedTokenList> Plain(const TParsedTokenList& tokens, TFormulaWorkbook& xls, bool& whole) {
    std::vector<TBaseParsedToken*> copy;
    copy.reserve(size_t(tokens.Count()));
    try {
      for (int32_t i = 0; i < tokens.Count(); ++i) {
        TBaseParsedToken* token = tokens.GetToken(i);
        TBaseParsedToken* area = nullptr;
        if (const auto* ref = dynamic_cast<const TStructRefToken*>(token)) {
          area = TableRefAsArea(*ref, xls);
          if (area == nullptr) whole = false;
        }
        copy.push_back(area != nullptr ? area : token->Clone());
      }
    } catch (...) {
      for (TBaseParsedToken* token : copy) TBaseParsedToken::FreeToken(token);
      throw;
    }
    return std::make_unique<TParsedTokenList>(std::move(copy));
  }

  static void TraceUnresolved(const UString& name) {
    if (!TDedoDivTrace::Get_HasListeners()) return;
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved,
        u"The defined name \"" + name +
            u"\" refers to a table reference that covers no cells of this workbook; the format has no table "
            u"references, so it is saved as #REF!."));
  }
};

}  // namespace

TXlsRecordWriter::TXlsRecordWriter(TWorkbook& workbook)
    : FWorkbook(workbook), FGlobals(&workbook.Globals()), FSheets(&workbook.Sheets()) {}

void TXlsRecordWriter::FixBoundSheetsOffset(TSaveData& saveData) {
  FGlobals->SST->FixRefs();
  int64_t offset = GlobalsSize(*FGlobals, saveData, -1);
  FWorkbook.CheckSheetCount();
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    FGlobals->SheetSetOffset(i, offset);
    offset += SheetSize(FSheets->Item(i), saveData, TXlsCellRange::Null());
  }
}

void TXlsRecordWriter::Save(IDataStream& dataStream, TSaveData& saveData) {
  // Sheets and entries out of step are refused before the fix-ups read both.
  FWorkbook.CheckSheetCount();
  // Every comment is written with its box.
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    AddMissingNoteShapes(*sheet.Notes, &sheet, FWorkbook.Xls());
  }
  FWorkbook.PrepareToSave();
  const TTableRefsAsAreas plainNames(FWorkbook);
  FixBoundSheetsOffset(saveData);
  SaveGlobals(*FGlobals, dataStream, saveData, -1);
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    saveData.SavingSheet = &sheet;
    SaveSheet(sheet, dataStream, saveData, TXlsCellRange::Null());
  }
}

void TXlsRecordWriter::SaveRange(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                                 const TXlsCellRange& range) {
  FWorkbook.CheckSheetCount();
  FWorkbook.FixNames();
  FWorkbook.FixCodeNames();
  FWorkbook.FixSheets();
  FGlobals->SST->FixRefs();
  const TTableRefsAsAreas plainNames(FWorkbook);
  const int64_t offset = GlobalsSize(*FGlobals, saveData, sheetIndex);
  FWorkbook.CheckSheetCount();
  FGlobals->SheetSetOffset(sheetIndex, offset);
  SaveGlobals(*FGlobals, dataStream, saveData, sheetIndex);
  TSheet& sheet = FSheets->Item(sheetIndex);
  saveData.SavingSheet = &sheet;
  SaveSheet(sheet, dataStream, saveData, range);
}

void TXlsRecordWriter::SavePxl(TPxlStream& pxlStream) {
  FWorkbook.CheckSheetCount();
  FWorkbook.FixSheets();
  FWorkbook.FixSheetVisible();
  TPxlSaveData saveData = CreatePxlSaveData(FGlobals);
  SavePxlGlobals(*FGlobals, pxlStream, saveData);
  for (int32_t i = 0; i < FSheets->Count(); ++i) SavePxlSheet(FSheets->Item(i), pxlStream, saveData);
}

}  // namespace dedodiv
