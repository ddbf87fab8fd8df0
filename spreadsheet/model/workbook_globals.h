#pragma once
// The workbook globals as the cell-format records see them: the per-workbook
// format stores and the workbook they belong to. The full globals (sheet
// entries, names, protection, the BIFF load and save of the globals stream)
// extend this.

#include <cstdint>
#include <memory>
#include <string>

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
struct TZozFormat;

// The workbook's file-format mode; Excel2003 restricts saving to what the
// 97-2003 format holds.
enum class TXlsBiffVersion : int32_t { Excel2007 = 0, Excel2003 = 1 };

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

  // Creates Biff8XF over StyleXF and CellXF before a BIFF file's XFs are read.
  void InitBiff8X();
  // Adds a style XF built from the format and returns its index in StyleXF.
  int32_t AddStyleFormat(const TZozFormat& format, const UString& name);
};

}  // namespace dedodiv
