// The body of a sheet part: the children of the sheet's root element in the
// order the schema requires, each only when the sheet holds something for
// it. "dimension", "sheetFormatPr" and "sheetData" are always written;
// values out of the file's range (column widths, row heights, columns past
// the last one) are clamped rather than refused.
//
// Elements that stand for parts written after the sheet part (drawings,
// VML drawings, tables) take their relationship ids from the same
// workbook-wide counters the related-part writers count with. Extension
// entries kept from load go back into the one "extLst", after the entries
// this writer makes; the other kept elements no reader interpreted go back
// each at its own place in the schema's order (unknown ones last), so that
// programs that insist on the order read the part.

#include <algorithm>
#include <string>
#include <vector>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/model/autofilter.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/records/protected_range.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/autofilter_names.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/xlsx/xlsx_ext_namespaces.h"
#include "spreadsheet/model/sheet_globals.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/records/sheet_option_records.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/records/workbook_records.h"
#include "spreadsheet/model/cell_metadata.h"
#include "spreadsheet/xlsx/xlsx_cell_writer.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/model/excel_table.h"

namespace dedodiv {

namespace {

// The last column a package can hold, 1-based.
constexpr int32_t MaxXlsxColumn = 16384;
constexpr int32_t StandardRowHeight = 255;

int32_t DefaultRowHeight(const TSheet& sheet) {
  const TDefaultRowHeightRecord* r = sheet.SheetGlobals->DefRowHeight.get();
  return r != nullptr ? r->Get_Height() : StandardRowHeight;
}

// The rows and columns that hold cells or row records (0-based), or none.
TXlsCellRange UsedRange(const TCellList& cells) {
  TXlsCellRange used = TXlsCellRange::Null();
  int32_t left = INT32_MAX, right = -1;
  for (int32_t row = 0; row < cells.Count(); ++row) {
    const TCellAndRowRecordList* r = cells.CellsAt(row);
    if (r == nullptr || !r->HasData()) continue;
    if (used.IsNull()) used = TXlsCellRange::Create(row, 0, row, 0);
    used.Bottom = row;
    if (r->Count() > 0) {
      left = std::min(left, r->Item(0).Get_Col());
      right = std::max(right, r->Item(r->Count() - 1).Get_Col());
    }
  }
  if (!used.IsNull() && right >= 0) {
    used.Left = left;
    used.Right = right;
  }
  return used;
}

// The extension entry of sparkline groups, which goes before the others.
constexpr char16_t SparklineExtUri[] = u"{05C60535-1F16-4FD2-B633-F4F36F0B64E0}";

// Extension uris compare ignoring the case of their hexadecimal digits.
bool SameWrittenUri(std::u16string_view a, std::u16string_view b) {
  return String_Equals(a, b, StringComparison::OrdinalIgnoreCase);
}

bool IsExtLstEntry(const TFutureStorageRecord& record) { return record.ParentTag().Name == u"extLst"; }

// Kept records written as they are, without the element each was kept with;
// `keep` chooses which.
template <class F>
void WriteKept(TOpenXmlWriter& w, const TFutureStorage* storage, F&& keep) {
  if (storage == nullptr) return;
  for (const TFutureStorageRecord& record : storage->Records)
    if (keep(record)) record.WriteFutureStorage(w);
}

// The children of a sheet part's root in the order the schema gives them;
// chart and dialog sheets take some of them, in the same order.
constexpr std::u16string_view SheetChildOrder[] = {
    u"sheetPr",        u"dimension",       u"sheetViews",      u"sheetFormatPr",    u"cols",
    u"sheetData",      u"sheetCalcPr",     u"sheetProtection", u"protectedRanges",  u"scenarios",
    u"autoFilter",     u"sortState",       u"dataConsolidate", u"customSheetViews", u"mergeCells",
    u"phoneticPr",     u"conditionalFormatting", u"dataValidations", u"hyperlinks", u"printOptions",
    u"pageMargins",    u"pageSetup",       u"headerFooter",    u"rowBreaks",        u"colBreaks",
    u"customProperties", u"cellWatches",   u"ignoredErrors",   u"smartTags",        u"drawing",
    u"legacyDrawing",  u"legacyDrawingHF", u"drawingHF",       u"picture",          u"oleObjects",
    u"controls",       u"webPublishItems", u"tableParts",      u"extLst"};

// The place of an element among the children; unknown ones go after all.
size_t SheetChildSlot(std::u16string_view name) {
  const auto found = std::ranges::find(SheetChildOrder, name);
  return size_t(found - std::begin(SheetChildOrder));
}

// The local name of the element a kept fragment holds.
std::u16string_view KeptElementName(std::u16string_view xml) {
  const size_t start = xml.find(u'<');
  if (start == std::u16string_view::npos) return {};
  const size_t end = xml.find_first_of(u" \t\r\n/>", start + 1);
  std::u16string_view name = xml.substr(start + 1, end == std::u16string_view::npos ? end : end - start - 1);
  const size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// The elements of a sheet that no reader interpreted, each written back at
// its own place among the children, so the part keeps the schema's order.
class TKeptSheetElements {
 public:
  explicit TKeptSheetElements(const TFutureStorage* storage) {
    if (storage == nullptr) return;
    for (const TFutureStorageRecord& record : storage->Records)
      if (!IsExtLstEntry(record)) FRecords.push_back({SheetChildSlot(KeptElementName(record.Xml)), &record});
    std::ranges::stable_sort(FRecords, {}, &TKept::Slot);
  }
  // Those whose place comes before the element.
  void WriteBefore(TOpenXmlWriter& w, std::u16string_view element) { WriteUpTo(w, SheetChildSlot(element)); }
  void WriteRest(TOpenXmlWriter& w) { WriteUpTo(w, SIZE_MAX); }
  // Those of the element are not written: the sheet writes it anew.
  void Skip(std::u16string_view element) {
    const size_t slot = SheetChildSlot(element);
    for (TKept& kept : FRecords)
      if (kept.Slot == slot) kept.Skipped = true;
  }

 private:
  struct TKept {
    size_t Slot;
    const TFutureStorageRecord* Record;
    bool Skipped = false;
  };
  // A list of form controls alone is an extension, read from inside its
  // alternate content: it goes back inside it, where readers look for it.
  static bool IsFormControlList(const TFutureStorageRecord& record) {
    if (KeptElementName(record.Xml) != u"controls" || !record.RelatedParts || record.RelatedParts->empty())
      return false;
    return std::ranges::all_of(*record.RelatedParts, [](const TFutureRelatedParts& part) {
      return part.Relationship.RelType.ends_with(u"/ctrlProp");
    });
  }
  void WriteUpTo(TOpenXmlWriter& w, size_t slot) {
    for (; FNext < FRecords.size() && FRecords[FNext].Slot < slot; ++FNext) {
      if (FRecords[FNext].Skipped) continue;
      const TFutureStorageRecord& record = *FRecords[FNext].Record;
      const bool wrapped = IsFormControlList(record);
      if (wrapped) {
        w.WriteStartAlternateContent();
        w.WriteChoice(u"x14", X14Namespace);
      }
      record.WriteFutureStorage(w);
      if (wrapped) {
        w.WriteEndElement();
        w.WriteEndElement();
      }
    }
  }
  std::vector<TKept> FRecords;
  size_t FNext = 0;
};

// An unprotected sheet's protection still holds what the next protection
// takes over: a password, which actions stay allowed, and whether objects
// and scenarios are locked. All stay in the file, as an element whose sheet
// flag is off. The locks of objects and scenarios count when a file or a
// setter stated them (their flag records hold them): a sheet with no
// protection at all answers them locked, and that alone says nothing.
bool SaysMoreThanUnprotected(const TSheetProtection& protection, const TSheetProtectionOptions& o) {
  if (protection.Password && protection.Password->Get_HasAnyValue()) return true;
  TSheetProtectionOptions none;  // what a reader takes from no element
  none.SelectLockedCells = true;
  none.SelectUnlockedCells = true;
  none.Contents = o.Contents;
  const bool objectsStated = protection.ObjProtect && protection.ObjProtect->Get_Protected();
  const bool scenariosStated = protection.ScenProtect && protection.ScenProtect->Get_Protected();
  none.Objects = objectsStated ? false : o.Objects;
  none.Scenarios = scenariosStated ? false : o.Scenarios;
  return !(o == none);
}

}  // namespace

void TXlsxRecordWriter::WriteActualSheet(TSheet& sheet, int32_t sheetPosition, const TNoteAuthorList* authors,
                                         std::vector<TControlSaveInfo>& controls,
                                         std::span<const bool> formatHasDate, int32_t& vmlRefs,
                                         TPartNameCount& partCount) {
  const TSheetType kind = sheet.SheetType();
  const bool worksheet = kind == TSheetType::Worksheet || kind == TSheetType::Macro;
  const bool isChart = kind == TSheetType::Chart;
  const bool hasComments = authors != nullptr && authors->Count() > 0;
  TKeptSheetElements kept(sheet.FutureStorage.get());
  auto at = [&](std::u16string_view element) { kept.WriteBefore(DataStream, element); };
  // The controls and embedded objects the drawing objects hold replace
  // those the sheet kept as read.
  bool activeX = false, forms = false, ole = false;
  CheckActiveXAndForms(sheet, activeX, forms, ole);
  if (ole) kept.Skip(u"oleObjects");
  if ((activeX || forms) && worksheet) kept.Skip(u"controls");
  WriteSheetPr(sheet);
  if (worksheet) {
    at(u"dimension");
    WriteDimension(sheet);
  }
  at(u"sheetViews");
  WriteSheetViews(sheet);
  if (worksheet || kind == TSheetType::Dialog) {
    at(u"sheetFormatPr");
    WriteSheetFormatPr(sheet);
  }
  if (worksheet) {
    at(u"cols");
    WriteCols(sheet);
    at(u"sheetData");
    WriteSheetData(sheet, formatHasDate);
  }
  at(u"sheetProtection");
  WriteSheetProtection(sheet);
  if (worksheet) {
    at(u"protectedRanges");
    WriteProtectedRanges(sheet);
    at(u"autoFilter");
    WriteAutoFilter(sheet, sheetPosition);
    at(u"mergeCells");
    WriteMergeCells(sheet);
    at(u"conditionalFormatting");
    WriteConditionalFormatting(sheet, false);
    at(u"dataValidations");
    WriteDataValidations(sheet, false);
    at(u"hyperlinks");
    WriteHyperlinks(sheet);
  }
  // Chart sheets have no print options in the schema.
  at(u"printOptions");
  if (!isChart) WritePrintOptions(sheet);
  at(u"pageMargins");
  WritePageMargins(sheet.PageSetup.get(), u"left", u"top", u"right", u"bottom");
  at(u"pageSetup");
  WritePageSetup(isChart, sheet.PageSetup.get(), sheetPosition);
  at(u"headerFooter");
  WriteHeaderFooter(sheet.PageSetup.get());
  if (worksheet) {
    at(u"rowBreaks");
    WriteRowBreaks(sheet);
    at(u"colBreaks");
    WriteColBreaks(sheet);
  }
  at(u"drawing");
  WriteDrawing(sheet, hasComments, sheetPosition);
  at(u"legacyDrawing");
  WriteLegacyDrawing(sheet, authors, vmlRefs);
  at(u"legacyDrawingHF");
  WriteLegacyDrawingHF(sheet, vmlRefs);
  if (kind != TSheetType::Dialog) {
    at(u"picture");
    WritePicture(sheet);
  }
  // The control-properties parts get their names here and are written
  // with the sheet's related parts under the same names.
  at(u"oleObjects");
  WriteOleObjects(sheet, controls, partCount.Controls);
  if (worksheet) {
    at(u"controls");
    WriteControls(sheet, controls, partCount.Controls);
    at(u"tableParts");
    WriteTableParts(sheet, partCount.Table);
  }
  at(u"extLst");
  WriteSheet_ExtLst(sheet, partCount);
  kept.WriteRest(DataStream);
}

void TXlsxRecordWriter::WriteSheetPr(const TSheet& sheet) {
  DataStream.WriteStartElement(u"sheetPr");
  WriteActualSheetPr(sheet);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteActualSheetPr(const TSheet& sheet) {
  const TSheetGlobals& globals = *sheet.SheetGlobals;
  const TWsBool& ws = globals.WsBool;
  const TSheetExtRecord* ext = sheet.SheetExt.get();
  auto writeTabColor = [&] {
    if (ext == nullptr || ext->SheetColor.IsAutomatic()) return;
    DataStream.WriteStartElement(u"tabColor", false);
    TXlsxColorReaderWriter::WriteColor(xls, DataStream, ext->SheetColor, ConvertIndexedColorsToRGB);
    DataStream.WriteEndElement();
  };
  if (sheet.SheetType() == TSheetType::Chart) {
    // A chart sheet's properties are whether it is published, its code
    // name and its tab colour; the rest is about cells.
    if (ext != nullptr) DataStream.WriteAtt(u"published", !ext->NotPublished, true);
    DataStream.WriteAtt(u"codeName", sheet.Get_CodeName(), true);
    writeTabColor();
    return;
  }
  if (const TSyncRecord* sync = globals.Sync.get())
    DataStream.WriteAttAsAddress(u"syncRef", TCellAddress::Create(sync->Row + 1, sync->Col + 1));
  DataStream.WriteAtt(u"syncHorizontal", ws.SyncHoriz, false);
  DataStream.WriteAtt(u"syncVertical", ws.SyncVert, false);
  DataStream.WriteAtt(u"transitionEntry", ws.AltFormulaEntry, false);
  DataStream.WriteAtt(u"transitionEvaluation", ws.AltExprEval, false);
  if (ext != nullptr) {
    DataStream.WriteAtt(u"published", !ext->NotPublished, true);
    DataStream.WriteAtt(u"enableFormatConditionsCalculation", ext->CondFmtCalc, true);
  }
  if (sheet.SheetType() != TSheetType::Dialog) {
    DataStream.WriteAtt(u"codeName", sheet.Get_CodeName(), true);
  }
  DataStream.WriteAtt(u"filterMode", sheet.SortAndFilter->FilterMode, false);
  writeTabColor();
  DataStream.WriteStartElement(u"outlinePr");
  DataStream.WriteAtt(u"applyStyles", ws.ApplyStyles, false);
  DataStream.WriteAtt(u"summaryBelow", ws.RowSumsBelow, true);
  DataStream.WriteAtt(u"summaryRight", ws.ColSumsRight, true);
  DataStream.WriteAtt(u"showOutlineSymbols", ws.DspGuts, true);
  DataStream.WriteEndElement();
  DataStream.WriteStartElement(u"pageSetUpPr");
  DataStream.WriteAtt(u"autoPageBreaks", ws.ShowAutoBreaks, true);
  DataStream.WriteAtt(u"fitToPage", ws.FitToPage, false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteDimension(const TSheet& sheet) {
  TXlsCellRange used = UsedRange(*sheet.Cells);
  if (used.IsNull()) used = TXlsCellRange::Create(0, 0, 0, 0);
  DataStream.WriteStartElement(u"dimension", false);
  DataStream.WriteAttAsRange(u"ref", used, false);
  DataStream.WriteEndElement();
}

UString TXlsxRecordWriter::GetPanePos(TPanePosition pos) {
  switch (pos) {
    case TPanePosition::LowerRight: return u"bottomRight";
    case TPanePosition::UpperRight: return u"topRight";
    case TPanePosition::LowerLeft: return u"bottomLeft";
    default: return u"topLeft";
  }
}

void TXlsxRecordWriter::WriteSheetViews(const TSheet& sheet) {
  if (sheet.Windows == nullptr) return;
  const bool isChart = sheet.SheetType() == TSheetType::Chart;
  DataStream.WriteStartElement(u"sheetViews");
  for (size_t i = 0; i < sheet.Windows->Window.size(); ++i)
    if (sheet.Windows->Window[i] != nullptr) WriteSheetView(isChart, *sheet.Windows->Window[i], int32_t(i));
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteSheetView(bool isChart, const TWindow& window, int32_t index) {
  DataStream.WriteStartElement(u"sheetView", false);
  if (isChart) {
    // A chart sheet's view has no cells, panes or selections: the schema
    // gives it these four attributes and an extension list, nothing else.
    if (window.Window2 != nullptr) DataStream.WriteAtt(u"tabSelected", window.Window2->Get_Selected(), false);
    if (window.Scl != nullptr) DataStream.WriteAtt(u"zoomScale", window.Scl->Get_Zoom(), 100);
    DataStream.WriteAtt(u"workbookViewId", index);
    DataStream.WriteAtt(u"zoomToFit", window.ChartZoomToFit, false);
    DataStream.WriteFutureStorage(window.FutureStorage.get());
    DataStream.WriteEndElement();
    return;
  }
  const TWorkbookProtection* protection = Get_Globals().WorkbookProtection.get();
  if (protection != nullptr && protection->WindowProtect != nullptr)
    DataStream.WriteAtt(u"windowProtection", protection->WindowProtect->Get_Protected(), false);
  const TWindow2Record* w2 = window.Window2.get();
  const int32_t flags = w2 != nullptr ? w2->Get_Flags() : 0x4 | 0x10 | 0x20 | 0x80 | 0x2;
  const TPlvRecord* plv = window.Plv.get();
  if (w2 != nullptr) {
    DataStream.WriteAtt(u"showFormulas", w2->Get_ShowFormulaText(), false);
    DataStream.WriteAtt(u"showGridLines", w2->Get_ShowGridLines(), true);
  }
  DataStream.WriteAtt(u"showRowColHeaders", (flags & 0x4) != 0, true);
  DataStream.WriteAtt(u"showZeros", (flags & 0x10) != 0, true);
  DataStream.WriteAtt(u"rightToLeft", (flags & 0x40) != 0, false);
  if (w2 != nullptr) DataStream.WriteAtt(u"tabSelected", w2->Get_Selected(), false);
  if (plv != nullptr) DataStream.WriteAtt(u"showRuler", plv->Get_ShowRuler(), true);
  DataStream.WriteAtt(u"showOutlineSymbols", (flags & 0x80) != 0, true);
  DataStream.WriteAtt(u"defaultGridColor", (flags & 0x20) != 0, true);
  if (plv != nullptr) DataStream.WriteAtt(u"showWhiteSpace", plv->Get_ShowWhitespace(), true);
  if ((flags & 0x800) != 0)
    DataStream.WriteAtt(u"view", u"pageBreakPreview");
  else if (plv != nullptr && plv->Get_PageLayoutPreview())
    DataStream.WriteAtt(u"view", u"pageLayout");
  if (w2 != nullptr) {
    DataStream.WriteAttAsAddress(u"topLeftCell", TCellAddress::Create(w2->FirstRow + 1, w2->FirstCol + 1));
    DataStream.WriteAtt(u"colorId", w2->FGridLinesColor.GetBiff8ColorIndex(xls, TAutomaticColor::DefaultForeground),
                        64);
  }
  if (window.Scl != nullptr) DataStream.WriteAtt(u"zoomScale", window.Scl->Get_Zoom(), 100);
  if (w2 != nullptr) DataStream.WriteAtt(u"zoomScaleNormal", w2->ScaleInNormalView, 0);
  if (plv != nullptr) DataStream.WriteAtt(u"zoomScalePageLayoutView", plv->Get_ZoomPageLayout(), 0);
  if (w2 != nullptr) DataStream.WriteAtt(u"zoomScaleSheetLayoutView", w2->ScaleInPageBreakPreview, 0);
  DataStream.WriteAtt(u"workbookViewId", index);
  WritePane(window);
  if (window.Selection != nullptr)
    for (TPanePosition pos : {TPanePosition::LowerRight, TPanePosition::UpperRight, TPanePosition::LowerLeft,
                              TPanePosition::UpperLeft})
      if (window.Selection->MustSavePane(pos, &window)) WriteSelection(*window.Selection, pos, window.Pane.get());
  DataStream.WriteFutureStorage(window.FutureStorage.get());
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WritePane(const TWindow& window) {
  const TPaneRecord* pane = window.Pane.get();
  if (pane == nullptr) return;
  DataStream.WriteStartElement(u"pane", false);
  DataStream.WriteAtt(u"xSplit", pane->ColSplit, 0);
  DataStream.WriteAtt(u"ySplit", pane->RowSplit, 0);
  DataStream.WriteAttAsAddress(u"topLeftCell",
                               TCellAddress::Create(pane->FirstVisibleRow + 1, pane->FirstVisibleCol + 1));
  const UString active = GetPanePos(TPanePosition(pane->ActivePane));
  if (active != u"topLeft") DataStream.WriteAtt(u"activePane", active);
  const TWindow2Record* w2 = window.Window2.get();
  if (w2 != nullptr && w2->Get_IsFrozenButNoSplit())
    DataStream.WriteAtt(u"state", u"frozen");
  else if (w2 != nullptr && w2->Get_IsFrozen())
    DataStream.WriteAtt(u"state", u"frozenSplit");
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteSelection(const TSheetSelection& selection, TPanePosition pos,
                                       const TPaneRecord* /*pane*/) {
  if (selection.CalcPane(int32_t(pos)) == nullptr) return;
  DataStream.WriteStartElement(u"selection", false);
  const UString name = GetPanePos(pos);
  if (name != u"topLeft") DataStream.WriteAtt(u"pane", name);
  DataStream.WriteAttAsAddress(u"activeCell", selection.GetActiveCellBase1(int32_t(pos)));
  DataStream.WriteAtt(u"activeCellId", selection.ActiveCellId(int32_t(pos)), 0);
  const std::vector<TXlsCellRange> ranges = selection.GetSelection(int32_t(pos));
  DataStream.WriteAttAsSeriesOfRanges(u"sqref", &ranges, false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteSheetFormatPr(const TSheet& sheet) {
  DataStream.WriteStartElement(u"sheetFormatPr", false);
  if (sheet.Columns->BaseColWidth >= 0) DataStream.WriteAtt(u"baseColWidth", sheet.Columns->BaseColWidth);
  const int32_t colWidth = std::clamp(sheet.Columns->Get_DefColWidth(), 0, 65535);
  // A width that only baseColWidth gave stays unstated, as read.
  if (sheet.Columns->DefColWidthStated || sheet.Columns->BaseColWidth < 0)
    DataStream.WriteAtt(u"defaultColWidth", colWidth / 256.0);
  const TDefaultRowHeightRecord* defaultHeight = sheet.SheetGlobals->DefRowHeight.get();
  const int32_t rowHeight = std::clamp(DefaultRowHeight(sheet), 0, TZozConsts::MaxRowHeight());
  // A height kept finer than the twips goes back as it was read.
  DataStream.WriteAtt(u"defaultRowHeight", defaultHeight != nullptr && defaultHeight->Get_Height() == rowHeight
                                               ? defaultHeight->HeightInPoints()
                                               : rowHeight / 20.0);
  if (const TGutsRecord* guts = sheet.SheetGlobals->Guts.get()) {
    if (guts->Get_RowLevel() > 0) DataStream.WriteAtt(u"outlineLevelRow", guts->Get_RowLevel() - 1);
    if (guts->Get_ColLevel() > 0) DataStream.WriteAtt(u"outlineLevelCol", guts->Get_ColLevel() - 1);
  }
  const TDefaultRowHeightRecord* def = sheet.SheetGlobals->DefRowHeight.get();
  const int32_t flags = def != nullptr ? def->Get_Flags() : 0;
  DataStream.WriteAtt(u"customHeight", (flags & 0x1) != 0, false);
  DataStream.WriteAtt(u"zeroHeight", (flags & 0x2) != 0, false);
  DataStream.WriteAtt(u"thickTop", (flags & 0x4) != 0, false);
  DataStream.WriteAtt(u"thickBottom", (flags & 0x8) != 0, false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteCols(const TSheet& sheet) {
  const TColInfoList& columns = *sheet.Columns;
  const int32_t defaultWidth = columns.Get_DefColWidth();
  DataStream.WriteStartElement(u"cols");
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TColInfo* run = columns.ColumnAtPos(i);
    if (run == nullptr) continue;
    const int32_t min = run->FirstCol + 1;
    const int32_t max = std::min(run->LastCol + 1, MaxXlsxColumn);
    if (max < min) continue;
    WriteOneColumn(defaultWidth, *run, min, max);
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteOneColumn(int32_t defaultWidth, const TColInfo& run, int32_t min, int32_t max) {
  const int32_t options = run.Options();
  DataStream.WriteStartElement(u"col", false);
  DataStream.WriteAtt(u"min", min);
  DataStream.WriteAtt(u"max", max);
  const int32_t width = run.IsDefW() ? defaultWidth : run.Width();
  DataStream.WriteAtt(u"width", std::min(255.0, width / 256.0));
  DataStream.WriteAtt(u"style", run.XF, 0);
  DataStream.WriteAtt(u"hidden", (options & 0x1) != 0, false);
  DataStream.WriteAtt(u"bestFit", (options & 0x4) != 0, false);
  DataStream.WriteAtt(u"customWidth", (options & 0x2) != 0, false);
  DataStream.WriteAtt(u"phonetic", (options & 0x8) != 0, false);
  DataStream.WriteAtt(u"outlineLevel", run.GetColOutlineLevel(), 0);
  DataStream.WriteAtt(u"collapsed", (options & 0x1000) != 0, false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteSheetData(const TSheet& sheet, std::span<const bool> formatHasDate) {
  const TCellList& cells = *sheet.Cells;
  const int32_t defaultHeight = DefaultRowHeight(sheet);
  const bool dates1904 = Get_Globals().Dates1904;
  // Metadata indices only where the metadata part goes into the package.
  const TXlsxCellMetadataList* metadata =
      KeptParts != nullptr && KeptParts->HasCellMetadata() ? sheet.XlsxCellMetadata.get() : nullptr;
  DataStream.WriteStartElement(u"sheetData", false);
  for (int32_t row = 0; row < cells.Count(); ++row) {
    const TCellAndRowRecordList* r = cells.CellsAt(row);
    if (r == nullptr || !r->HasData()) continue;
    // A row of cells without a row record of its own is written as a
    // default row.
    std::unique_ptr<TRowRecord> defaultRow;
    const TRowRecord* rowRecord = r->RowRecord.get();
    if (rowRecord == nullptr) {
      defaultRow = cells.CreateDefaultRow();
      rowRecord = defaultRow.get();
    }
    TXlsxCellWriter::WriteRow(DataStream, rowRecord, defaultHeight, r->Items(), &cells, row, dates1904,
                              formatHasDate, ConvertIndexedColorsToRGB, metadata);
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteSheetProtection(const TSheet& sheet) {
  const TSheetProtection* protection = sheet.SheetProtection.get();
  if (protection == nullptr) return;
  const TSheetProtectionOptions o = protection->GetSheetProtectionOptions();
  if (!o.Contents && !SaysMoreThanUnprotected(*protection, o)) return;
  DataStream.WriteStartElement(u"sheetProtection", false);
  if (const TPasswordRecord* pass = protection->Password.get()) {
    if (pass->Get_HasXlsValue()) {
      DataStream.WriteAttHex(u"password", pass->GetHash(), 0);
    } else if (pass->Get_HasXlsxValue()) {
      DataStream.WriteAtt(u"algorithmName", pass->XlsxAlgorithmName, true);
      DataStream.WriteAtt(u"hashValue", pass->XlsxHashValue, true);
      DataStream.WriteAtt(u"saltValue", pass->XlsxSaltValue, true);
      DataStream.WriteAtt(u"spinCount", pass->XlsxSpinCount);
    }
  }
  if (sheet.SheetType() == TSheetType::Chart) {
    // A chart sheet's protection has no attributes about cells.
    DataStream.WriteAtt(u"content", o.Contents, false);
    DataStream.WriteAtt(u"objects", o.Objects, false);
    DataStream.WriteEndElement();
    return;
  }
  DataStream.WriteAtt(u"sheet", o.Contents, false);
  DataStream.WriteAtt(u"objects", o.Objects, false);
  DataStream.WriteAtt(u"scenarios", o.Scenarios, false);
  DataStream.WriteAtt(u"formatCells", !o.CellFormatting, true);
  DataStream.WriteAtt(u"formatColumns", !o.ColumnFormatting, true);
  DataStream.WriteAtt(u"formatRows", !o.RowFormatting, true);
  DataStream.WriteAtt(u"insertColumns", !o.InsertColumns, true);
  DataStream.WriteAtt(u"insertRows", !o.InsertRows, true);
  DataStream.WriteAtt(u"insertHyperlinks", !o.InsertHyperlinks, true);
  DataStream.WriteAtt(u"deleteColumns", !o.DeleteColumns, true);
  DataStream.WriteAtt(u"deleteRows", !o.DeleteRows, true);
  DataStream.WriteAtt(u"selectLockedCells", !o.SelectLockedCells, false);
  DataStream.WriteAtt(u"sort", !o.SortCellRange, true);
  DataStream.WriteAtt(u"autoFilter", !o.EditAutoFilters, true);
  DataStream.WriteAtt(u"pivotTables", !o.EditPivotTables, true);
  DataStream.WriteAtt(u"selectUnlockedCells", !o.SelectUnlockedCells, false);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteProtectedRanges(const TSheet& sheet) {
  const TSheetProtection* protection = sheet.SheetProtection.get();
  if (protection == nullptr || protection->ProtectedRanges == nullptr) return;
  const TProtectedRangeList& ranges = *protection->ProtectedRanges;
  DataStream.WriteStartElement(u"protectedRanges");
  for (int32_t i = 0; i < ranges.Count(); ++i) {
    const TProtectedRange range = ranges.Item(i);
    DataStream.WriteStartElement(u"protectedRange", false);
    DataStream.WriteAttAsSeriesOfRanges(u"sqref", &range.Ranges, false);
    DataStream.WriteAtt(u"name", range.Name, true);
    DataStream.WriteAtt(u"password", range.PasswordHash, true);
    DataStream.WriteAtt(u"securityDescriptor", range.SecurityDescriptorXLSX, true);
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteMergeCells(const TSheet& sheet) {
  const TMergedCellList& merged = *sheet.MergedCells;
  DataStream.WriteStartElement(u"mergeCells");
  for (int32_t i = 0; i < merged.CellMergedListCount(); ++i) {
    const TXlsCellRange range = merged.CellMergedList(i);
    if (range.IsNull()) continue;
    DataStream.WriteStartElement(u"mergeCell", false);
    DataStream.WriteAttAsRange(u"ref", range, true);
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteAutoFilter(const TSheet& sheet, int32_t sheetPosition) {
  // The range lives in the sheet's filter-range name, the criteria and sort
  // state with the sheet's autofilter.
  const TXlsCellRange range = AutoFilterRangeOf(sheet, sheetPosition - 1);
  if (range.IsNull() || range.Top < 0 || range.Top > range.Bottom || range.Bottom > TZozConsts::Max_Rows() ||
      range.Left < 0 || range.Left > range.Right || range.Right > TZozConsts::Max_Columns())
    return;
  DataStream.WriteStartElement(u"autoFilter", false);
  DataStream.WriteAttAsRange(u"ref", range, false);
  // The criteria and sort state as read: writing them back keeps the rows
  // the filter hides explained.
  const TAutoFilter* filter = sheet.SortAndFilter->AutoFilter.get();
  if (filter != nullptr) DataStream.WriteFutureStorage(filter->FutureStorage.get());
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteDrawing(const TSheet& sheet, bool hasComments, int32_t sheetPosition) {
  if (HasKeptDrawing(sheet)) {
    WriteKeptDrawingRef(sheet);
    return;
  }
  if (!HasDrawings(sheet.SheetType(), sheet, hasComments)) return;
  DataStream.WriteStartElement(u"drawing", false);
  DataStream.WriteRelationship(u"id", DataStream.CurrentUri(), ModelDrawingUri(sheetPosition));
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteLegacyDrawing(const TSheet& sheet, const TNoteAuthorList* /*authors*/,
                                           int32_t& vmlRefs) {
  // The notes' boxes and the legacy objects share one VML drawing.
  if (WorkbookSettings.StrictOpenXml || !NeedsLegacyDrawing(sheet)) return;
  const UString uri = GetLegDrawURI(vmlRefs++);
  DataStream.WriteStartElement(u"legacyDrawing", false);
  DataStream.WriteRelationship(u"id", DataStream.CurrentUri(), uri);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteLegacyDrawingHF(const TSheet& sheet, int32_t& vmlRefs) {
  // The header and footer pictures have a VML drawing of their own.
  if (WorkbookSettings.StrictOpenXml || !HasHeaderPictures(sheet)) return;
  const UString uri = GetLegDrawURI(vmlRefs++);
  DataStream.WriteStartElement(u"legacyDrawingHF", false);
  DataStream.WriteRelationship(u"id", DataStream.CurrentUri(), uri);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteTableParts(const TSheet& sheet, int32_t tableBase) {
  const TXlsxTableList* tables = sheet.XlsxTables.get();
  if (tables == nullptr || tables->Count() == 0) return;
  DataStream.WriteStartElement(u"tableParts", false);
  DataStream.WriteAtt(u"count", tables->Count());
  for (int32_t i = 0; i < tables->Count(); ++i) {
    DataStream.WriteStartElement(u"tablePart", false);
    DataStream.WriteRelationship(u"id", DataStream.CurrentUri(), GetTableUri(tableBase + i + 1));
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteSheet_ExtLst(const TSheet& sheet, const TPartNameCount& partCount) {
  const TFutureStorage* kept = sheet.FutureStorage.get();
  DataStream.WriteStartElement(u"extLst");
  WriteConditionalFormats2010(sheet);
  WriteDataValidations2010(sheet);
  // Of the kept entries, sparkline groups first (only the first of them),
  // then every other one in the order read.
  bool sparklines = false;
  WriteKept(DataStream, kept, [&sparklines](const TFutureStorageRecord& r) {
    if (sparklines || !IsExtLstEntry(r) || !SameWrittenUri(r.ExtUri(), SparklineExtUri)) return false;
    sparklines = true;
    return true;
  });
  WriteKept(DataStream, kept, [](const TFutureStorageRecord& r) {
    return IsExtLstEntry(r) && !SameWrittenUri(r.ExtUri(), SparklineExtUri);
  });
  WriteTimelines(sheet, partCount.Timeline);
  DataStream.WriteEndElement();
}

}  // namespace dedodiv
