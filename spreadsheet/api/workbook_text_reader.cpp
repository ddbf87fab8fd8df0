// The workbook's default font and theme, as drawing text reads them: the
// default font is font 0 of any workbook; the theme is that of the
// workbook object's globals.

#include "spreadsheet/api/workbook_text_reader.h"

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawing/workbook_text_services.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"

namespace dedodiv {

namespace {

TZozFont DefaultFont(const TStyleWorkbook& workbook) { return workbook.GetFont(0); }

std::shared_ptr<ITheme> ThemeNoClone(const TStyleWorkbook& workbook) {
  const auto* file = dynamic_cast<const DAziZada*>(&workbook);
  if (file == nullptr || file->Get_ActiveSheet() < 1) return nullptr;
  const TThemeRecord* record = file->Workbook().Globals().ThemeRecord.get();
  return record != nullptr ? record->Theme : nullptr;
}

}  // namespace

void RegisterWorkbookTextReader() { SetWorkbookTextReader(TWorkbookTextReader{&DefaultFont, &ThemeNoClone}); }

}  // namespace dedodiv
