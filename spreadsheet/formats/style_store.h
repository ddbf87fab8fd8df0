#pragma once
// The workbook's cell-format lists: fonts, number formats, the style and
// cell XFs, the named styles, the border and fill lists, the differential
// formats and the palette. The format records build, read and write
// themselves against this store; the workbook globals are the store of a
// workbook (they derive from it), so the records stand below the model.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/values/ui_color.h"

namespace dedodiv {

class TBorderList;
class TDXFRecordList;
class TFontRecordList;
class TFormatRecordList;
class TPaletteRecord;
class TPatternList;
class TStyleRecordList;
class TStyleWorkbook;
class TXFRecordList;
struct TZozFont;
struct TZozFormat;

class TStyleStore {
 public:
  TStyleStore();
  virtual ~TStyleStore();
  TStyleStore(const TStyleStore&) = delete;
  TStyleStore& operator=(const TStyleStore&) = delete;

  // The format the lists are written in: an Excel 2003 file has no XF
  // extensions.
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
  // The workbook's own palette; none while it uses the standard one.
  std::unique_ptr<TPaletteRecord> Palette;
  // XFCRC and XFEXT records read but not applied, because their checksum
  // names another set of XFs than the file's: written back as read after the
  // XFs by a save that writes no extension records of its own. (Mutable:
  // records write themselves through a non-const call.)
  mutable TMiscRecordList UnappliedXFExt;

  // The workbook the lists belong to, as colours and fonts ask it (its
  // palette and theme); null for lists of no workbook.
  virtual const TStyleWorkbook* StyleWorkbook() const = 0;

  // The style XF of the named style built from the format: the style's
  // own entry replaced when it has one, else a new entry; its index in
  // StyleXF. The style list is not changed.
  int32_t AddStyleFormat(const TZozFormat& format, const std::u16string& name);

  // Palette entries by 0-based position, from the workbook's palette or the
  // standard one.
  TUIColor GetRgbColorPalette(int32_t position) const;
  TLabColor GetLabColorPalette(int32_t position) const;
  bool PaletteContainsColor(TUIColor color) const;
  // Stores a colour at a 0-based position (0..55), giving the workbook its
  // own copy of the standard palette first when it has none.
  void SetColorPalette(int32_t position, TUIColor color);
  // Palette entry `position` (0-based) as 0x00BBGGRR, the form drawing
  // colours take; 0 outside the palette.
  uint32_t PaletteColor(int32_t position) const;

  // The font the file numbers index (there is no font 4); false when the
  // lists have no such font.
  bool FontOf(int32_t index, TZozFont& font) const;
  // The file index of an equal font of the lists, or of the one added; 0
  // without a font list.
  int32_t AddFont(const TZozFont& font);
  // The font index at pos of sourceData (an index of these lists), written
  // into destData at pos as the index that names the same font in dest (these
  // lists again when dest is null): the font translation of records copied
  // between workbooks. Within one workbook a reusable font keeps its index; a
  // font kept to its record takes the index it was last copied to when it has
  // one; any other is found or added in dest. An index naming no font stands
  // for font 0. Nothing happens without the two bytes.
  void FixCopyFont(int32_t pos, TStyleStore* dest, const std::vector<uint8_t>& sourceData,
                   std::vector<uint8_t>& destData);

 protected:
  const TPaletteRecord& ActivePalette() const;
};

}  // namespace dedodiv
