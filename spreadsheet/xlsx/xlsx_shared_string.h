#pragma once
// One string of a package as read: an item of the shared-strings part, an
// inline string of a cell, or any element with the same content. Only the
// text and the font runs are kept; phonetic runs and properties and any
// other child are read past and dropped.
//
// A run without properties ends the formatted run before it: its text gets
// the workbook's default font (font 0), not the previous run's font. Text
// before the first formatted run has no run, so it keeps the cell's font.

#include <memory>
#include <vector>

#include "spreadsheet/records/xlsx_base_record.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class TOpenXmlReader;
class TStyleWorkbook;

// A run while it is read: a null font means the run had no properties.
struct TRichTextRun {
  int32_t FirstChar = 0;
  TZozFont Font;

  static TRichTextRun Create() { return {0, TZozFont::Create()}; }
};

class TxSSTRecord : public TXlsxBaseRecord {
 public:
  UString Text;
  std::vector<TRTFRun> RTFRuns;

  // Reads the current element whole; the reader stands after it. The
  // workbook gives the font of runs without properties (the default font
  // when null).
  static std::unique_ptr<TxSSTRecord> LoadFromXml(TOpenXmlReader& DataStream, const TStyleWorkbook* workbook);
  static TRichString LoadRichStringFromXml(TOpenXmlReader& DataStream, const TStyleWorkbook* FontList);
  // The same into a record reused from string to string: its text and runs
  // are replaced, their room kept.
  static void LoadInto(TOpenXmlReader& DataStream, const TStyleWorkbook* FontList, TxSSTRecord& reused);
  // One "r" element: its text is appended to `Result.Text`, its properties
  // fill `run.Font` (left null without properties).
  static void LoadRichTextRun(TOpenXmlReader& DataStream, TRichTextRun& run, TxSSTRecord& Result);

  std::unique_ptr<TBaseRecord> MemberwiseClone() const override;
};

}  // namespace dedodiv
