// The model's answers to what the records ask of their workbook
// (recordbase/record_workbook.h).

#include "spreadsheet/model/record_workbook.h"

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv {

namespace {

class TModelRecordWorkbook final : public IRecordWorkbook {
 public:
  TFormulaWorkbook* WorkbookOf(const TCellList& cells) override { return cells.Get_Workbook(); }

  TStyleWorkbook* StyleWorkbookOf(const TCellList& cells) override { return cells.Get_Workbook(); }

  TCopiedGen& CopiedGenOf(TWorkbookGlobals& globals) override { return globals.CopiedGen; }

  TDXFRecordList* DxfListOf(TWorkbookGlobals& globals) override { return globals.DXF.get(); }

  TFormatRecordList* FormatsOf(TWorkbookGlobals& globals) override { return globals.Formats.get(); }

  int32_t StyleXFCountOf(const TWorkbookGlobals& globals) override {
    return globals.StyleXF ? globals.StyleXF->Count() : 0;
  }

  bool IsLocalSheet(const TReferences& references, int32_t externSheet) override {
    return references.IsLocalSheet(externSheet);
  }

  bool Dates1904Of(const TCellList& cells) override { return cells.Dates1904(); }

  TFormulaRecord* FormulaAt(const TCellList& cells, int32_t row, int32_t col) override {
    return cells.FormulaAt(row, col);
  }

  bool HoldsContent(const TCellList& cells, int32_t row, int32_t col) override {
    if (row < 0 || col < 0) return false;
    const TCell cell = cells.GetCell(row, col);
    return cell.Get_HasValue() && !cell.Get_IsBlank();
  }

  std::unique_ptr<IFormulaPrintGlobals> PrintGlobalsOf(const TCellList& cells) override {
    if (cells.Globals() == nullptr) return nullptr;
    return std::make_unique<TWorkbookPrintGlobals>(*cells.Globals());
  }

  const TNameRecordList* NamesOf(const TWorkbookGlobals& globals) override {
    return dynamic_cast<const TNameRecordList*>(globals.Names.get());
  }

  TFontRecordList* FontsOf(TWorkbookGlobals& globals) override { return globals.Fonts.get(); }

  uint32_t PaletteColorOf(const TWorkbookGlobals& globals, int32_t position) override {
    if (position < 0 || position >= TPaletteRecord::Count) return 0;
    const TUIColor c = globals.GetRgbColorPalette(position);
    return uint32_t(c.Get_R()) | uint32_t(c.Get_G()) << 8 | uint32_t(c.Get_B()) << 16;
  }

  bool FontOf(const TWorkbookGlobals& globals, int32_t index, TZozFont& font) override {
    const TFontRecordList* fonts = globals.Fonts.get();
    if (!fonts || index < 0) return false;
    const int32_t position = index < 4 ? index : (index == 4 ? 0 : index - 1);
    if (position >= fonts->Count()) return false;
    font = fonts->GetFont(index);
    return true;
  }

  int32_t AddFontTo(TWorkbookGlobals& globals, const TZozFont& font) override {
    if (!globals.Fonts) return 0;
    return globals.Fonts->AddFont(font);
  }

  // Within one workbook a reusable font keeps its index; a font kept to its
  // record takes the index it was last copied to when it has one; any other
  // is found or added in the destination. An index naming no font stands for
  // font 0. Nothing happens without source globals or without the two bytes.
  void FixCopyFont(int32_t pos, TWorkbookGlobals* sourceGlobals, TWorkbookGlobals* destGlobals,
                   const std::vector<uint8_t>& sourceData, std::vector<uint8_t>& destData) override {
    if (!sourceGlobals || pos < 0) return;
    if (size_t(pos) + 2 > sourceData.size() || size_t(pos) + 2 > destData.size()) return;
    TFontRecordList* fonts = sourceGlobals->Fonts.get();
    if (!fonts || fonts->Count() == 0) return;
    // The list answers an index naming no font with its first font.
    TFontRecord* font = fonts->GetFontRecord(byte_fields::GetWord(sourceData, pos));
    TWorkbookGlobals* dest = destGlobals ? destGlobals : sourceGlobals;
    if (dest == sourceGlobals && font->Reuse) return;
    int32_t index;
    if (!font->Reuse && font->CopiedTo > 0)
      index = font->CopiedTo;
    else if (dest->Fonts)
      index = dest->Fonts->AddFont(font->ZozFont());
    else
      return;
    byte_fields::SetWord(destData, pos, uint16_t(index));
  }

  uint16_t RecalcVerOf(const TSheet& sheet) override {
    if (sheet.Cells == nullptr) return 0;
    return sheet.Cells->FormulaCache().Get_CalcVer().Idx;
  }

  TFunctionCache* FunctionCacheOf(const TWorkbookGlobals& globals) override {
    return globals.Workbook ? const_cast<TDrawingWorkbook*>(globals.Workbook)->Get_FunctionCache() : nullptr;
  }

  TReferences* ReferencesOf(const TWorkbookGlobals& globals) override { return globals.References.get(); }

  int32_t SheetCountOf(const TWorkbookGlobals& globals) override { return globals.Get_SheetCount(); }

  TNameRecordList* NamesOf(TWorkbookGlobals& globals) override { return globals.Names.get(); }

  int32_t JustOneSheet(const TReferences& references, int32_t externSheet) override {
    return references.GetJustOneSheet(externSheet);
  }

  void AllSheets(const TReferences& references, int32_t externSheet, int32_t& firstSheet, int32_t& lastSheet) override {
    const TSheetRange range = references.GetAllSheets(externSheet);
    firstSheet = range.FirstSheet;
    lastSheet = range.LastSheet;
  }

  int32_t AddLocalSheet(TReferences& references, int32_t sheetCount, int32_t sheet) override {
    return references.AddSheet(sheetCount, sheet);
  }

  int32_t CopyExternSheet(TWorkbookGlobals& dest, const TWorkbookGlobals& source, int32_t externSheet,
                          int32_t sourceFormulaSheet, int32_t destFormulaSheet) override {
    const TGlobalsSheetNames sourceNames(source);
    const TGlobalsSheetNames destNames(dest);
    return dest.References->CopySheet(externSheet, *source.References, sourceNames, destNames, sourceFormulaSheet,
                                      destFormulaSheet);
  }

  int32_t CopyExternName(TReferences& dest, int32_t externSheet, int32_t& nameIndex,
                         const TReferences& source) override {
    return dest.CopyExternName(externSheet, nameIndex, source);
  }

  bool HasTables(const TSheet& sheet) override { return sheet.XlsxTables != nullptr; }

  UString CopiedTableName(const TSheet& sheet, const UString& name) override {
    return sheet.XlsxTables->FindCopiedTo(name);
  }

  UString CopiedTableName(const TSheet& sheet, const UString& name, const TXlsCellRange& range) override {
    return sheet.XlsxTables->FindCopiedTo(name, range);
  }
};

}  // namespace

void InstallRecordWorkbook() {
  // Never destroyed: a record may still ask while the process ends.
  static const bool installed = (SetRecordWorkbook(new TModelRecordWorkbook()), true);
  (void)installed;
}

}  // namespace dedodiv
