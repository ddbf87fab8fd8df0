#pragma once
// The styles part read into the workbook's format lists. The part's indexes
// are kept: the n-th font, fill, border, cell format, style format and
// differential format is entry n of its list, except that fonts are
// numbered without a font 4 (FixFont4).
//
// The lists are handed in by the caller (the workbook's globals), so the
// reader knows nothing of the workbook model. Number-format ids above
// MaxNumFmtId are refused: the format list is indexed by id and would grow
// to any size a file names.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "spreadsheet/values/ui_color.h"
#include "spreadsheet/values/zoz_format.h"

namespace dedodiv {

class TOpenXmlReader;
class TFormatRecordList;
class TFontRecordList;
class TPatternList;
class TBorderList;
class TXFRecordList;
class TStyleRecordList;
class TDXFRecordList;
class TDXFRecord;
class TXlsxTableStyleRecordList;
class TFutureStorage;
struct TZozApplyCellAlignment;

struct TXlsxStyleLists {
  TFormatRecordList* Formats = nullptr;
  TFontRecordList* Fonts = nullptr;
  TPatternList* Patterns = nullptr;
  TBorderList* Borders = nullptr;
  TXFRecordList* StyleXF = nullptr;
  TXFRecordList* CellXF = nullptr;
  TStyleRecordList* Styles = nullptr;
  TDXFRecordList* DXF = nullptr;
  TXlsxTableStyleRecordList* TableStyles = nullptr;
  // Palette entry 0..55 of the workbook.
  std::function<void(int32_t, TUIColor)> SetColorPalette;
  std::unique_ptr<TFutureStorage>* MruColors = nullptr;
  // Children of the style sheet that nothing reads, kept for the save.
  std::unique_ptr<TFutureStorage>* StylesFutureStorage = nullptr;
  bool RecoveryMode = false;
  UString FileName;
};

namespace TXlsxStylesReader {

// Ids of number formats go up to this; the binary format holds 16 bits.
inline constexpr int32_t MaxNumFmtId = 0xFFFF;

// Reads the "styleSheet" element the reader stands on.
void ReadStyleSheet(TOpenXmlReader& DataStream, TXlsxStyleLists& Lists);
// The children of the current "dxfs" element, appended to the list.
void ReadDxfs(TOpenXmlReader& DataStream, TDXFRecordList& DXFList, bool RecoveryMode, const UString& FileName);
void ReadDxf(TOpenXmlReader& DataStream, TDXFRecord& dxf, bool RecoveryMode, const UString& FileName);
// The current "tableStyles" element; `offset` is added to every
// differential-format index read (an absent one stays -1).
void ReadTableStyles(TOpenXmlReader& DataStream, TXlsxTableStyleRecordList& XlsxTableStyles, int32_t offset);
// Attributes of the current "alignment"; absent ones keep horizontal and
// vertical as they were and give the defaults for the rest.
void ReadAlignment(TOpenXmlReader& DataStream, TZozCellAlignment& Align);
void ReadApplyAlignment(TOpenXmlReader& DataStream, TZozApplyCellAlignment& Apply);
void ReadProtection(TOpenXmlReader& DataStream, TZozProtection& Protection);
void ReadApplyProtection(TOpenXmlReader& DataStream, TZozProtection& Apply);
// A font id of the part as a font index: 4 and above move up by one (the
// largest id, which names no font either way, stays as it is).
constexpr int32_t FixFont4(int32_t fontId) {
  return fontId < 4 || fontId == std::numeric_limits<int32_t>::max() ? fontId : fontId + 1;
}

}  // namespace TXlsxStylesReader

}  // namespace dedodiv
