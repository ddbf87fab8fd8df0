#include "spreadsheet/model/workbook_globals.h"

#include "spreadsheet/values/border_fill_lists.h"
#include "spreadsheet/values/dxf_record.h"
#include "spreadsheet/values/font_record.h"
#include "spreadsheet/values/format_record.h"
#include "spreadsheet/values/style_record.h"
#include "spreadsheet/values/table_style_records.h"
#include "spreadsheet/values/xf_record_list.h"

namespace dedodiv {

TWorkbookGlobals::TWorkbookGlobals(const TCoreExcelFile* workbook)
    : Workbook(workbook),
      Fonts(std::make_unique<TFontRecordList>()),
      Formats(std::make_unique<TFormatRecordList>()),
      StyleXF(std::make_unique<TXFRecordList>()),
      CellXF(std::make_unique<TXFRecordList>()),
      Styles(std::make_unique<TStyleRecordList>()),
      Borders(std::make_unique<TBorderList>()),
      Patterns(std::make_unique<TPatternList>()),
      DXF(std::make_unique<TDXFRecordList>()),
      XlsxTableStyles(std::make_unique<TXlsxTableStyleRecordList>()),
      TableStyles(std::make_unique<TTableStyleRecordList>()) {}

TWorkbookGlobals::~TWorkbookGlobals() = default;

void TWorkbookGlobals::InitBiff8X() { Biff8XF = std::make_unique<TBiff8XFMap>(*StyleXF, *CellXF); }

int32_t TWorkbookGlobals::AddStyleFormat(const TZozFormat& format, const UString& /*name*/) {
  TZozFormat style = format.Clone();
  style.IsStyle = true;
  return StyleXF->Add(std::make_unique<TXFRecord>(style, false, *this, false));
}

}  // namespace dedodiv
