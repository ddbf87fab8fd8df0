// The checks the workbook object's operations share beyond the row, column
// and sheet checks, the small helpers around them, and the short forms of
// operations that fill in their usual arguments.

#include <memory>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"

namespace dedodiv {

void DAziZada::CheckRowAndColBreak(int32_t row, int32_t col) {
  if (row != 0) CheckRow(row);
  if (col != 0) CheckCol(col);
}

void DAziZada::CheckRanges(std::span<const TXlsCellRange> ranges) const {
  CheckConnected();
  for (const TXlsCellRange& range : ranges) {
    if (!range.HasValue) TZozMessages::ThrowException(TZozErr::ErrInvalidRange, {UString(u"nil")});
    CheckRow(range.Top);
    CheckCol(range.Left);
    CheckRow(range.Bottom);
    CheckCol(range.Right);
  }
}

TWorkbook& DAziZada::CheckWkConnected() const {
  if (!FWorkbook || !FWorkbook->GlobalsLoaded || FActiveSheet < 1)
    TZozMessages::ThrowException(TZozErr::ErrNotConnected);
  return *FWorkbook;
}

void DAziZada::CheckRangeObjPath(const UString& objectPath, int32_t value, int32_t lowest, int32_t highest,
                                 TZozParam name) {
  // A path names the object itself; the index then means nothing.
  if (!objectPath.empty() && (objectPath[0] == u'\\' || objectPath[0] == u'@' || objectPath[0] == u'|')) return;
  CheckRange(value, lowest, highest, name);
}

const TEncoding& DAziZada::EncodingNotNull(const TEncoding* encoding) {
  return encoding ? *encoding : TUTF8EncodingNoBom::Instance();
}

TWorkbook* DAziZada::GetWorkbook(TExcelFile* excelFile) {
  auto* xls = dynamic_cast<DAziZada*>(excelFile);
  return xls ? xls->FWorkbook.get() : nullptr;
}

std::vector<TRTFRun> DAziZada::GetNewCommentRuns() {
  return {TRTFRun::Create(0, TZozFont::Create(u"Tahoma", 180, TExcelColor::FromArgb(0), TZozFontStyleSet(),
                                              TZozUnderline::None, 0, 0, TFontScheme::None))};
}

void DAziZada::SetComment(int32_t row, int32_t col, const UString& value, const UString& author,
                          const IImageProperties& commentProperties) {
  const std::vector<TRTFRun> runs = GetNewCommentRuns();
  SetComment(row, col, TRichString(value, runs), author, commentProperties, true);
}

TXlsxLoadSettings DAziZada::XlsxLoadSettings() {
  TXlsxLoadSettings settings;
  settings.FileName = FLoadingFileName;
  settings.ErrorActions = FErrorActions;
  settings.RecoveryMode = FRecoveryMode;
  settings.Xls = this;
  settings.FileProps = FFileProps.get();
  settings.KeptParts = FKeptParts.get();
  return settings;
}

std::unique_ptr<TBaseXlsxRecordLoader> DAziZada::CreateXlsxRecordLoader(TOpenXmlReader& reader) {
  return TXlsxRecordLoaderFactory::Instance().CreateClass(reader, XlsxLoadSettings());
}

int32_t DAziZada::GetRowHeight(int32_t row, bool hiddenIsZero) const {
  return GetRowHeight(FActiveSheet, row, hiddenIsZero);
}

}  // namespace dedodiv
