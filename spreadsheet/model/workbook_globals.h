#pragma once
// The workbook globals as the cell-format records see them: the per-workbook
// format stores and the workbook they belong to. The full globals (sheet
// entries, names, protection, the BIFF load and save of the globals stream)
// extend this.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/drawing/ui_color.h"
#include "spreadsheet/model/calc_options.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/model/copied_gen.h"

namespace dedodiv {

using UString = std::u16string;

class TCoreExcelFile;
class TFontRecordList;
class TFormatRecordList;
class TXFRecordList;
class TStyleRecordList;
class TBorderList;
class TPatternList;
class TBiff8XFMap;
class TDXFRecordList;
class TXlsxTableStyleRecordList;
class TTableStyleRecordList;
class TPaletteRecord;
class TSST;
struct TZozFormat;


class TWorkbookGlobals {
 public:
  explicit TWorkbookGlobals(const TCoreExcelFile* workbook = nullptr);
  ~TWorkbookGlobals();
  TWorkbookGlobals(const TWorkbookGlobals&) = delete;
  TWorkbookGlobals& operator=(const TWorkbookGlobals&) = delete;

  const TCoreExcelFile* Workbook;
  TXlsBiffVersion XlsBiffVersion = TXlsBiffVersion::Excel2007;

  std::unique_ptr<TFontRecordList> Fonts;
  std::unique_ptr<TFormatRecordList> Formats;
  std::unique_ptr<TXFRecordList> StyleXF;
  std::unique_ptr<TXFRecordList> CellXF;
  std::unique_ptr<TStyleRecordList> Styles;
  std::unique_ptr<TBorderList> Borders;
  std::unique_ptr<TPatternList> Patterns;
  // Differential formats, named by position by conditional formats and
  // table styles.
  std::unique_ptr<TDXFRecordList> DXF;
  // The custom table styles, and the BIFF8 table-style records carried from
  // load to save as they were read.
  std::unique_ptr<TXlsxTableStyleRecordList> XlsxTableStyles;
  std::unique_ptr<TTableStyleRecordList> TableStyles;
  // The map of the BIFF load in progress, if any.
  std::unique_ptr<TBiff8XFMap> Biff8XF;
  // The workbook's own palette; none while it uses the standard one.
  std::unique_ptr<TPaletteRecord> Palette;
  // The shared strings every text cell of the workbook refers to.
  std::unique_ptr<TSST> SST;
  // Serial dates count from 1904-01-01 instead of 1899-12-30.
  bool Dates1904 = false;
  // An empty text stored into a cell is kept as an empty string instead of
  // leaving the cell empty.
  bool AllowEnteringEmptyStrings = false;
  TCalcOptions CalcOptions;
  // The sheet entries: entry i describes sheet i of the workbook.
  TBoundSheetList BoundSheets;

  // The sheet entries by 0-based position; a position outside the entries
  // raises "Index out of bounds".
  int32_t Get_SheetCount() const { return BoundSheets.Count(); }
  const UString& GetSheetName(int32_t index) const { return BoundSheets.BoundSheets().GetSheetName(index); }
  // Stores the valid form of the name; a name another sheet has raises.
  void SetSheetName(int32_t index, const UString& name) { BoundSheets.SetSheetName(index, name); }
  TXlsSheetVisible GetSheetVisible(int32_t index) const { return BoundSheets.BoundSheets().GetSheetVisible(index); }
  void SetSheetVisible(int32_t index, TXlsSheetVisible value) { BoundSheets.BoundSheets().SetSheetVisible(index, value); }
  uint16_t SheetOptionFlags(int32_t index) const { return BoundSheets.BoundSheets()[index]->OptionFlags; }
  void SheetSetOffset(int32_t index, int64_t offset) { BoundSheets.BoundSheets()[index]->SetOffset(offset); }
  const UString& SheetRelationshipId(int32_t index) const {
    return BoundSheets.BoundSheets()[index]->XlsxRelationshipId;
  }
  void AddBoundSheetFromFile(uint32_t tabId, std::unique_ptr<TBoundSheetRecord> record) {
    BoundSheets.AddFromFile(std::move(record));
    BoundSheets.AddTabIdFromFile(tabId);
  }
  // The generation of the copy in progress, read by the copy contexts.
  TCopiedGen CopiedGen;

  // Creates Biff8XF over StyleXF and CellXF before a BIFF file's XFs are read.
  void InitBiff8X();
  // Adds a style XF built from the format and returns its index in StyleXF.
  int32_t AddStyleFormat(const TZozFormat& format, const UString& name);

  // Palette entries by 0-based position, from the workbook's palette or the
  // standard one.
  TUIColor GetRgbColorPalette(int32_t position) const;
  TLabColor GetLabColorPalette(int32_t position) const;
  bool PaletteContainsColor(TUIColor color) const;
  // Stores a colour at a 0-based position (0..55), giving the workbook its
  // own copy of the standard palette first when it has none.
  void SetColorPalette(int32_t position, TUIColor color);

  // Takes over the fonts and cell XFs of a loaded Pocket Excel workbook;
  // the other globals give them up.
  void MergeFromPxlGlobals(TWorkbookGlobals& other);

 private:
  const TPaletteRecord& ActivePalette() const;
};

}  // namespace dedodiv
