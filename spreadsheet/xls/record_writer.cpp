// The .xls writer's walk over the workbook. The sheets' offsets in their
// entries are measured first, by writing each section into a counting
// stream, so the entries point at the BOF records the walk then writes.

#include "spreadsheet/xls/record_writer.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/formula/table_ref_areas.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/hyperlinks.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/note_links.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/xls/pxl_stream.h"
#include "spreadsheet/xls/xls_table_records.h"

namespace dedodiv {

namespace {

// The external-sheet entry of a 1-based sheet of this workbook alone, -1
// when there is none.
std::function<int32_t(int32_t)> SheetRefFinder(const TWorkbookGlobals& globals) {
  return [&globals](int32_t sheet) {
    const TReferences* references = globals.References.get();
    if (references == nullptr || references->LocalSupBook() < 0) return -1;
    return references->FindExternSheet(references->LocalSupBook(), sheet - 1, sheet - 1);
  };
}

// The format has no table references: while the workbook is written, its
// formulas carry the cells each reference covers (TTableRefAreas). None
// without a formula workbook to resolve them.
std::unique_ptr<TTableRefAreas> TableRefAreas(TWorkbook& workbook) {
  TFormulaWorkbook* xls = workbook.Xls();
  if (xls == nullptr) return nullptr;
  return std::make_unique<TTableRefAreas>(*xls, SheetRefFinder(workbook.Globals()));
}

// The shapes of an xlsx file's legacy drawing that no drawing of the sheet
// took stand in the drawing's legacy list alone, which the binary file has
// no place for: before the sheet is written, each form control among them
// joins the drawing as an object of its kind (as a note without a box gets
// one) and leaves the list. What no object stands for (a group of legacy
// shapes, a picture or a control with no place) stays in the list for the
// xlsx writer and is left out of this file, with a trace entry.
void JoinLegacyObjects(TSheet& sheet, int32_t sheetIndex, TDrawingWorkbook* workbook) {
  TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
  if (!drawing || drawing->LegacyObjects().empty() || !drawing->DrawingGroup()) return;
  // The list is rebuilt from what stays: pictures of headers and footers,
  // which it would take along, stand in a drawing of their own.
  if (!drawing->HeaderOrFooterPictures().empty()) return;
  const auto trace = [&](const TObjectProperties& p, TObjectType type) {
    if (!TDedoDivTrace::Get_HasListeners()) return;
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::Undefined,
        UString(type == TObjectType::Group ? u"A group of legacy shapes" : u"A legacy shape") +
            (p.FShapeName.empty() ? UString() : u" \"" + p.FShapeName + u"\"") + u" of sheet " +
            IntToString(sheetIndex + 1) + u" (object kind " + IntToString(int32_t(type)) +
            u") has no object of the sheet's drawing standing for it and is left out of the .xls file."));
  };
  // A drawing carried without its patriarch is left as it is.
  const bool canJoin = !drawing->HasTree() || (drawing->DwgCache() && drawing->DwgCache()->Patriarch);
  TDrawing left;
  bool joined = false;
  for (const IObjectProperties& p : drawing->LegacyObjects()) {
    if (!p) continue;
    // A shape a drawing kept as read took over is written with it.
    const auto* options = dynamic_cast<const TShapeProperties*>(p->FShapeOptions.get());
    const TObjectType type = options ? options->Get_ObjectType() : TObjectType::Undefined;
    if (!p->Loaded && canJoin && p->FAnchor.HasValue() && IsFormControlKind(type)) {
      if (!drawing->HasTree()) drawing->CreateBasicDrawingInfo();
      const int32_t before = drawing->Get_ObjectCount();
      // A description of the legacy drawing counts rows and columns from 1.
      auto description = std::static_pointer_cast<TObjectProperties>(p->Clone());
      description->FAnchor = description->FAnchor.Inc();
      drawing->AddLegacyObject(workbook, nullptr, sheetIndex, &sheet, *description, nullptr, true);
      if (drawing->Get_ObjectCount() > before) {
        joined = true;
        continue;
      }
    }
    if (!p->Loaded) trace(*p, type);
    left.AddLegacyObject(p);
  }
  if (joined) drawing->CopyLegacyFrom(left);
}

// The validation rules of an xlsx sheet that wait with it (a formula the
// rule list could not take: it names a table, it is longer than the 255
// characters a validation's formula may have, or it is a list of items
// longer than the format's text) have no place in the binary file: each is
// left out of it with a trace entry naming the first cell it covers.
void TraceWaitingValidations(const TSheet& sheet, int32_t sheetIndex) {
  if (!sheet.XlsxValidations || !TDedoDivTrace::Get_HasListeners()) return;
  for (const TXlsxDataValidation& rule : sheet.XlsxValidations->Validations) {
    const UString cell =
        rule.Base.IsNull() ? UString() : u" at " + TCellAddress::Create(rule.Base.Row() + 1, rule.Base.Col() + 1).CellRef();
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::Undefined, u"A validation rule of sheet " + IntToString(sheetIndex + 1) + cell +
                                      u" has a formula an .xls file cannot hold and is left out of the .xls file."));
  }
}

// Header and footer pictures a sheet holds in its drawing's list (read
// from a package, or set through the workbook) rather than in a record
// tree: for one save, the sheet's HFPicture drawing is a drawing built
// from them on the workbook's store of header pictures, and when the save
// is over its pictures give their entries of the store back and the
// sheet's own drawing returns. Pictures of a list beside a tree read from
// a binary file are left out, with a trace entry.
class TLentHeaderPictures {
 public:
  TLentHeaderPictures(TSheet& sheet, int32_t sheetIndex, TDrawingGroup* group) : FSheet(sheet) {
    TDrawing* own = sheet.Notes ? sheet.Notes->HeaderImages.get() : nullptr;
    if (!own || own->HeaderOrFooterPictures().empty() || !group) return;
    if (own->HasTree()) {
      if (TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
            TDedoDivError::XlsxPartNotSaved,
            u"Header and footer pictures set on sheet " + IntToString(sheetIndex + 1) +
                u" beside those read from its file are left out of the .xls file."));
      return;
    }
    auto lent = std::make_unique<TDrawing>(group, Xlr::HFPICTURE, 14);
    lent->SetSheet(&sheet);
    for (const THeaderOrFooterPicture& p : own->HeaderOrFooterPictures())
      lent->AssignHeaderOrFooterImage(p.Kind, p.Pos, p.Data, p.ImageType, p.Properties.get());
    FOwn = std::move(sheet.Notes->HeaderImages);
    sheet.Notes->HeaderImages = std::move(lent);
  }
  ~TLentHeaderPictures() {
    if (!FOwn) return;
    std::unique_ptr<TDrawing> lent = std::move(FSheet.Notes->HeaderImages);
    FSheet.Notes->HeaderImages = std::move(FOwn);
    try {
      for (const THeaderOrFooterPicture& p : FSheet.Notes->HeaderImages->HeaderOrFooterPictures())
        lent->DeleteHeaderOrFooterImage(p.Kind, p.Pos);
    } catch (const EDedoDivException&) {
      // The entries stay in the store; the next save writes them unused.
    }
  }
  TLentHeaderPictures(const TLentHeaderPictures&) = delete;
  TLentHeaderPictures& operator=(const TLentHeaderPictures&) = delete;

 private:
  TSheet& FSheet;
  std::unique_ptr<TDrawing> FOwn;
};

// The query tables an xlsx sheet part related have no form in the binary
// file (its own query tables are records read from one): each is left out
// with a trace entry.
void TraceXlsxQueryTables(const TSheet& sheet, int32_t sheetIndex) {
  const int32_t count = sheet.XlsxQueryTable.Get_Count();
  if (count == 0 || !TDedoDivTrace::Get_HasListeners()) return;
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
      TDedoDivError::XlsxPartNotSaved, u"The query table" + UString(count == 1 ? u"" : u"s") + u" of sheet " +
                                    IntToString(sheetIndex + 1) + u" read from an .xlsx file " +
                                    UString(count == 1 ? u"is" : u"are") + u" left out of the .xls file."));
}

// A sheet whose cells or notes reach past the rows the file holds is
// refused as its row and note records would refuse it (a row left empty
// there is the save's to drop or refuse), but before every
// note is given a shape for the save (262,144 notes took 2.4 s and their
// shapes to build, and as long to take down, for the same refusal).
void RefuseRowsPastTheFile(TSheet& sheet) {
  constexpr int32_t LastRow = 0xFFFF;
  if (sheet.Cells && sheet.Cells->Count() > LastRow + 1) {
    const TXlsCellRange used = sheet.Cells->UsedRange(&sheet);
    const int32_t last = std::min(used.Bottom, sheet.Cells->Count() - 1);
    for (int32_t row = std::max(used.Top, LastRow + 1); row <= last; ++row)
      if (const TCellAndRowRecordList* r = sheet.Cells->CellsAt(row); r && r->RowRecord && r->Count() > 0)
        Biff8Utils::CheckRow(row);
  }
  if (sheet.Notes)
    for (int32_t row = LastRow + 1; row < sheet.Notes->Count(); ++row)
      if (sheet.Notes->HasNotes(row)) Biff8Utils::CheckRow(row);
}

}  // namespace

TXlsRecordWriter::TXlsRecordWriter(TWorkbook& workbook)
    : FWorkbook(workbook), FGlobals(&workbook.Globals()), FSheets(&workbook.Sheets()) {}

void TXlsRecordWriter::FixBoundSheetsOffset(TSaveData& saveData, TTableRefAreas* areas) {
  FGlobals->SST->FixRefs();
  if (areas) areas->SetSheet(0);
  int64_t offset = GlobalsSize(*FGlobals, saveData, -1);
  FWorkbook.CheckSheetCount();
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    FGlobals->SheetSetOffset(i, offset);
    if (areas) areas->SetSheet(i + 1, FGlobals->GetSheetName(i));
    offset += SheetSize(FSheets->Item(i), saveData, TXlsCellRange::Null());
  }
}

void TXlsRecordWriter::Save(IDataStream& dataStream, TSaveData& saveData) {
  // Sheets and entries out of step are refused before the fix-ups read both.
  FWorkbook.CheckSheetCount();
  // Every comment is written with its box, every control of a legacy
  // drawing as an object of the sheet's drawing, and every header picture
  // in the sheet's header drawing.
  std::vector<std::unique_ptr<TLentHeaderPictures>> headerPictures;
  std::vector<std::unique_ptr<TLentXlsTableRecords>> tableRecords;
  const uint32_t nextListId = NextXlsListId(FWorkbook);
  for (int32_t i = 0; i < FSheets->Count(); ++i) RefuseRowsPastTheFile(FSheets->Item(i));
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    AddMissingNoteShapes(*sheet.Notes, &sheet, FWorkbook.Xls());
    JoinLegacyObjects(sheet, i, FWorkbook.Xls());
    headerPictures.push_back(std::make_unique<TLentHeaderPictures>(sheet, i, FGlobals->HeaderImages.get()));
    tableRecords.push_back(std::make_unique<TLentXlsTableRecords>(sheet, nextListId, FGlobals->GetSheetName(i)));
    TraceWaitingValidations(sheet, i);
    TraceXlsxQueryTables(sheet, i);
  }
  FWorkbook.PrepareToSave();
  const std::unique_ptr<TTableRefAreas> areas = TableRefAreas(FWorkbook);
  FixBoundSheetsOffset(saveData, areas.get());
  // Table references that needed external-sheet entries got them: the
  // globals grew, so every offset is measured again.
  if (areas && areas->AddMissingSheetRefs()) FixBoundSheetsOffset(saveData, areas.get());
  if (areas) areas->SetSheet(0);
  SaveGlobals(*FGlobals, dataStream, saveData, -1);
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    TSheet& sheet = FSheets->Item(i);
    saveData.SavingSheet = &sheet;
    if (areas) areas->SetSheet(i + 1, FGlobals->GetSheetName(i));
    SaveSheet(sheet, dataStream, saveData, TXlsCellRange::Null());
  }
  if (areas) areas->TraceUnresolved();
}

void TXlsRecordWriter::SaveRange(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                                 const TXlsCellRange& range) {
  FWorkbook.CheckSheetCount();
  FWorkbook.FixNames();
  FWorkbook.FixCodeNames();
  FWorkbook.FixSheets();
  FGlobals->SST->FixRefs();
  const std::unique_ptr<TTableRefAreas> areas = TableRefAreas(FWorkbook);
  TSheet& sheet = FSheets->Item(sheetIndex);
  const TLentXlsTableRecords tableRecords(sheet, NextXlsListId(FWorkbook), FGlobals->GetSheetName(sheetIndex));
  if (areas) {
    // The sheet is measured first for the external-sheet entries its table
    // references need: the globals holding them are written before it.
    areas->SetSheet(0);
    GlobalsSize(*FGlobals, saveData, sheetIndex);
    areas->SetSheet(sheetIndex + 1, FGlobals->GetSheetName(sheetIndex));
    SheetSize(sheet, saveData, range);
    areas->AddMissingSheetRefs();
    areas->SetSheet(0);
  }
  const int64_t offset = GlobalsSize(*FGlobals, saveData, sheetIndex);
  FWorkbook.CheckSheetCount();
  FGlobals->SheetSetOffset(sheetIndex, offset);
  SaveGlobals(*FGlobals, dataStream, saveData, sheetIndex);
  saveData.SavingSheet = &sheet;
  if (areas) areas->SetSheet(sheetIndex + 1, FGlobals->GetSheetName(sheetIndex));
  SaveSheet(sheet, dataStream, saveData, range);
  if (areas) areas->TraceUnresolved();
}

// A worksheet in the Pocket Excel form holds its cells, columns, rows and
// first window only: what else the sheet holds is named, kind by kind, in
// one trace entry, so that nothing is left out of the copy untold.
static void TracePxlLeftOut(const TSheet& sheet, const UString& sheetName) {
  if (!TDedoDivTrace::Get_HasListeners()) return;
  std::vector<UString> kinds;
  const int32_t notes = sheet.Notes ? sheet.Notes->Count() : 0;
  if (notes > 0) kinds.push_back(u"notes");
  // An .xls sheet's notes stand in its drawing as objects of their own.
  const TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
  const bool objects = (drawing && drawing->Get_ObjectCount() > notes) ||
                       (sheet.KeptDrawings && !sheet.KeptDrawings->Items.empty());
  if (objects) kinds.push_back(u"drawing objects (pictures, charts, shapes or controls)");
  if (sheet.XlsxConditionalFormats && sheet.XlsxConditionalFormats->Count() > 0)
    kinds.push_back(u"conditional formats");
  if ((sheet.DataValidation && sheet.DataValidation->Count() > 0) || sheet.XlsxValidations)
    kinds.push_back(u"validations");
  if (sheet.HLinks && sheet.HLinks->Count() > 0) kinds.push_back(u"hyperlinks");
  if (sheet.MergedCells && !sheet.MergedCells->IsEmpty()) kinds.push_back(u"merged cells");
  if (sheet.XlsxTables && sheet.XlsxTables->Count() > 0) kinds.push_back(u"Excel tables");
  if (sheet.HasAutoFilter()) kinds.push_back(u"an autofilter");
  if (kinds.empty()) return;
  UString list;
  for (size_t i = 0; i < kinds.size(); ++i)
    list += (i == 0 ? UString() : i + 1 == kinds.size() ? UString(u" and ") : UString(u", ")) + kinds[i];
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
      TDedoDivError::PxlDataDropped,
      StringFormatInvariant(u"The sheet \"{0}\" holds {1}, which a Pocket Excel file has no place for: they were "
                            u"left out of it.",
                            {sheetName, list})));
}

void TXlsRecordWriter::SavePxl(TPxlStream& pxlStream) {
  FWorkbook.CheckSheetCount();
  FWorkbook.FixSheets();
  FWorkbook.FixSheetVisible();
  TPxlSaveData saveData = CreatePxlSaveData(FGlobals);
  // Each sheet's position in the file, -1 for none: the entries follow the
  // sections written, whatever kind an entry names.
  std::vector<int32_t>& positions = saveData.SheetPositions;
  int32_t written = 0;
  for (int32_t i = 0; i < FSheets->Count(); ++i) {
    positions.push_back(HasPxlForm(FSheets->Item(i)) ? written++ : -1);
    // Chart sheets, macro sheets and dialogs have no form in the format.
    if (positions.back() < 0 && TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::PxlDataDropped,
          StringFormatInvariant(u"The sheet \"{0}\" is not a worksheet and was left out of a Pocket Excel file.",
                                {FGlobals->GetSheetName(i)})));
  }
  // A Pocket Excel file holds worksheets only, and one without any is no
  // workbook that can be opened: the save is refused rather than written.
  if (written == 0)
    throw EDedoDivException(
        u"The workbook has no worksheet, and a Pocket Excel file holds worksheets only: none of its sheets (chart sheets, "
        u"macro sheets or sheets of other kinds) can be saved in one.");
  // A cell names its format, and a format its font, by a word: past what a
  // word holds the copy would name other formats, and our reader refuses it.
  const int32_t formats = FGlobals->CellXF->Count(), fonts = FGlobals->Fonts->Count();
  if (formats > 0xFFFF || fonts > 0xFFFF)
    throw EDedoDivException(StringFormatInvariant(
        u"The workbook has {0} cell formats and {1} fonts, and a Pocket Excel file holds at most 65535 of each: it "
        u"cannot be saved as one.",
        {IntToString(formats), IntToString(fonts)}));
  for (int32_t i = 0; i < FSheets->Count(); ++i)
    if (positions[size_t(i)] >= 0) TracePxlLeftOut(FSheets->Item(i), FGlobals->GetSheetName(i));
  SavePxlGlobals(*FGlobals, pxlStream, saveData);
  for (int32_t i = 0; i < FSheets->Count(); ++i) SavePxlSheet(FSheets->Item(i), pxlStream, saveData);
}

}  // namespace dedodiv
