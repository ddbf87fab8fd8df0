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
#include "spreadsheet/recordbase/base_record.h"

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

uint32_t TStyleStore::PaletteColor(int32_t position) const {
  if (position < 0 || position >= TPaletteRecord::Count) return 0;
  const TUIColor c = GetRgbColorPalette(position);
  return uint32_t(c.Get_R()) | uint32_t(c.Get_G()) << 8 | uint32_t(c.Get_B()) << 16;
}

bool TStyleStore::FontOf(int32_t index, TZozFont& font) const {
  if (!Fonts || index < 0) return false;
  const int32_t position = index < 4 ? index : (index == 4 ? 0 : index - 1);
  if (position >= Fonts->Count()) return false;
  font = Fonts->GetFont(index);
  return true;
}

int32_t TStyleStore::AddFont(const TZozFont& font) { return Fonts ? Fonts->AddFont(font) : 0; }

void TStyleStore::FixCopyFont(int32_t pos, TStyleStore* dest, const std::vector<uint8_t>& sourceData,
                              std::vector<uint8_t>& destData) {
  if (pos < 0) return;
  if (size_t(pos) + 2 > sourceData.size() || size_t(pos) + 2 > destData.size()) return;
  if (!Fonts || Fonts->Count() == 0) return;
  // The list answers an index naming no font with its first font.
  TFontRecord* font = Fonts->GetFontRecord(byte_fields::GetWord(sourceData, pos));
  if (dest == nullptr) dest = this;
  if (dest == this && font->Reuse) return;
  int32_t index;
  if (!font->Reuse && font->CopiedTo > 0)
    index = font->CopiedTo;
  else if (dest->Fonts)
    index = dest->Fonts->AddFont(font->ZozFont());
  else
    return;
  byte_fields::SetWord(destData, pos, uint16_t(index));
}

}  // namespace dedodiv
