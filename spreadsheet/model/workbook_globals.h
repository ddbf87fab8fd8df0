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
