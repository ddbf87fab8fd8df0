#include "spreadsheet/formats/style_store.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formats/xf_record_list.h"

namespace dedodiv {

TStyleStore::TStyleStore()
    : Fonts(std::make_unique<TFontRecordList>()),
      Formats(std::make_unique<TFormatRecordList>()),
      StyleXF(std::make_unique<TXFRecordList>()),
      CellXF(std::make_unique<TXFRecordList>()),
      Styles(std::make_unique<TStyleRecordList>()),
      Borders(std::make_unique<TBorderList>()),
      Patterns(std::make_unique<TPatternList>()),
      DXF(std::make_unique<TDXFRecordList>()) {}

TStyleStore::~TStyleStore() = default;

int32_t TStyleStore::AddStyleFormat(const TZozFormat& format, const std::u16string& name) {
  TZozFormat style = format.Clone();
  style.IsStyle = true;
  // A style of that name already has its entry: replaced in place (entry 0,
  // the Normal style, with its font as font 0), and the cell formats
  // derived from it take over what they link.
  const int32_t existing = Styles->GetStyle(name);
  if (existing >= 0 && existing < StyleXF->Count()) {
    StyleXF->SetItem(existing, std::make_unique<TXFRecord>(style, existing == 0, *this, false));
    CellXF->UpdateChangedStyleInCellXF(existing, *StyleXF->Item(existing), false);
    return existing;
  }
  return StyleXF->Add(std::make_unique<TXFRecord>(style, false, *this, false));
}

const TPaletteRecord& TStyleStore::ActivePalette() const {
  return Palette ? *Palette : TPaletteRecord::StandardPalette();
}

TUIColor TStyleStore::GetRgbColorPalette(int32_t position) const { return ActivePalette().GetRgbColor(position); }

TLabColor TStyleStore::GetLabColorPalette(int32_t position) const { return ActivePalette().GetLabColor(position); }

bool TStyleStore::PaletteContainsColor(TUIColor color) const { return ActivePalette().ContainsColor(color); }

void TStyleStore::SetColorPalette(int32_t position, TUIColor color) {
  // Checked first, so that a refused position leaves the workbook without a palette of its own.
  if (position < 0 || position >= TPaletteRecord::Count)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {position, TPaletteRecord::Count - 1});
  if (!Palette) Palette = TPaletteRecord::CreateStandard();
  Palette->SetColor(position, color);
}

}  // namespace dedodiv
