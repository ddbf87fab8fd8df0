#include "spreadsheet/model/workbook_globals.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/records/sst.h"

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
      TableStyles(std::make_unique<TTableStyleRecordList>()),
      SST(std::make_unique<TSST>()) {}

TWorkbookGlobals::~TWorkbookGlobals() = default;

void TWorkbookGlobals::InitBiff8X() { Biff8XF = std::make_unique<TBiff8XFMap>(*StyleXF, *CellXF); }

int32_t TWorkbookGlobals::AddStyleFormat(const TZozFormat& format, const UString& /*name*/) {
  TZozFormat style = format.Clone();
  style.IsStyle = true;
  return StyleXF->Add(std::make_unique<TXFRecord>(style, false, *this, false));
}

const TPaletteRecord& TWorkbookGlobals::ActivePalette() const {
  return Palette ? *Palette : TPaletteRecord::StandardPalette();
}

TUIColor TWorkbookGlobals::GetRgbColorPalette(int32_t position) const {
  return ActivePalette().GetRgbColor(position);
}

TLabColor TWorkbookGlobals::GetLabColorPalette(int32_t position) const {
  return ActivePalette().GetLabColor(position);
}

bool TWorkbookGlobals::PaletteContainsColor(TUIColor color) const { return ActivePalette().ContainsColor(color); }

void TWorkbookGlobals::SetColorPalette(int32_t position, TUIColor color) {
  // Checked first, so that a refused position leaves the workbook without a palette of its own.
  if (position < 0 || position >= TPaletteRecord::Count)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {position, TPaletteRecord::Count - 1});
  if (!Palette) Palette = TPaletteRecord::CreateStandard();
  Palette->SetColor(position, color);
}

void TWorkbookGlobals::MergeFromPxlGlobals(TWorkbookGlobals& other) {
  // The other workbook's first font replaces font 0 and the rest are
  // appended, so its font n (n >= 1) lands at position Count - 1 + n; into an
  // empty list every font is appended and keeps its position.
  const int32_t fontOffset = std::max(Fonts->Count() - 1, 0);
  Fonts->MergeFromPxlFont(*other.Fonts);
  CellXF->MergeFromPxlXF(*other.CellXF, fontOffset, *this, other);
}

}  // namespace dedodiv
