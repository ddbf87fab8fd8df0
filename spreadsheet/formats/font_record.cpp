#include "spreadsheet/formats/font_record.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/recordbase/biff_string.h"

namespace dedodiv {

TZozFontStyleSet TFontDat::GetStyle() const {
  TZozFontStyleSet style;
  uint16_t flags = GrBit();
  if (BoldStyle() == 700) style.Include(TZozFontStyles::Bold);
  if (flags & 0x02) style.Include(TZozFontStyles::Italic);
  if (flags & 0x08) style.Include(TZozFontStyles::StrikeOut);
  if (flags & 0x10) style.Include(TZozFontStyles::Outline);
  if (flags & 0x20) style.Include(TZozFontStyles::Shadow);
  if (flags & 0x40) style.Include(TZozFontStyles::Condense);
  if (flags & 0x80) style.Include(TZozFontStyles::Extend);
  uint16_t esc = SuperSub();
  if (esc == 1) style.Include(TZozFontStyles::Superscript);
  if (esc == 2) style.Include(TZozFontStyles::Subscript);
  return style;
}

TZozUnderline TFontDat::GetUnderline() const {
  switch (Underline()) {
    case 1: return TZozUnderline::Single;
    case 2: return TZozUnderline::Double;
    case 0x21: return TZozUnderline::SingleAccounting;
    case 0x22: return TZozUnderline::DoubleAccounting;
    default: return TZozUnderline::None;
  }
}

UString TFontDat::GetName(const TEncoding* encoding) const {
  if (encoding) return StrOps::GetBiff5String(false, FData, StaticLength, encoding);
  UString text;
  int32_t size = 0;
  StrOps::GetSimpleString(false, FData, StaticLength, false, 0, text, size);
  return text;
}

TFontRecord::TFontRecord(int32_t recordId, TBytes data, const TEncoding* encoding) {
  Init(recordId);
  TFontDat dat(data);
  FName = dat.GetName(encoding);
  FSize20 = dat.Height();
  FColor = TExcelColor::FromBiff8ColorIndex(dat.ColorIndex());
  FStyle = dat.GetStyle();
  FUnderline = dat.GetUnderline();
  FFamily = dat.Family();
  FCharSet = dat.CharSet();
  Reserved1 = dat.Reserved1();
  Reserved = dat.Reserved();
  FScheme = TFontScheme::None;
}

TFontRecord::TFontRecord(const TZozFont& font, bool reuse) {
  Init(Xlr::FONT);
  Reuse = reuse;
  FName = font.FName;
  FSize20 = font.FSize20;
  FColor = font.FColor;
  FStyle = font.FStyle;
  FUnderline = font.FUnderline;
  FFamily = font.FFamily;
  FCharSet = font.FCharSet;
  FScheme = font.FScheme;
}

void TFontRecord::Init(int32_t id) {
  Id = id;
  Reuse = true;
  CopiedTo = -1;
}

TZozFont TFontRecord::ZozFont() const {
  TZozFont f;
  f.FName = FName;
  f.FSize20 = FSize20;
  f.FColor = FColor;
  f.FStyle = FStyle;
  f.FUnderline = FUnderline;
  f.FFamily = FFamily;
  f.FCharSet = FCharSet;
  f.FScheme = FScheme;
  return f;
}

void TFontRecord::SetColor(TFontRecordList& list, const TExcelColor& color) {
  list.InvalidateCache();
  FColor = color;
}

void TFontRecord::SetScheme(TFontRecordList& list, TFontScheme scheme) {
  list.InvalidateCache();
  FScheme = scheme;
}

bool TFontRecord::SameFont(const TFontRecord& other) const { return ZozFont() == other.ZozFont(); }

bool TFontRecord::Equals(const TBaseRecord* other) const {
  auto* font = dynamic_cast<const TFontRecord*>(other);
  return font && SameFont(*font);
}

int32_t TFontRecord::GetHashCode() const { return ZozFont().GetHashCode(); }

TBytes TFontRecord::SaveToBiff8(const TStyleWorkbook* workbook) {
  using namespace byte_fields;
  TExcelString name = TExcelString::Create(TStrLenLength::is8bits, FName, false);
  TBytes data(static_cast<size_t>(TFontDat::StaticLength + name.TotalSize()), 0);
  int32_t height = FSize20 < 20 ? 20 : (FSize20 > 8180 ? 8180 : FSize20);
  SetWord(data, 0, static_cast<uint16_t>(height));
  uint16_t flags = 0;
  if (FStyle.Contains(TZozFontStyles::Italic)) flags |= 0x02;
  if (FStyle.Contains(TZozFontStyles::StrikeOut)) flags |= 0x08;
  if (FStyle.Contains(TZozFontStyles::Outline)) flags |= 0x10;
  if (FStyle.Contains(TZozFontStyles::Shadow)) flags |= 0x20;
  if (FStyle.Contains(TZozFontStyles::Condense)) flags |= 0x40;
  if (FStyle.Contains(TZozFontStyles::Extend)) flags |= 0x80;
  if (Reserved1) flags |= 0x01;
  if (FUnderline == TZozUnderline::Single) flags |= 0x04;
  SetWord(data, 2, flags);
  SetWord(data, 4, static_cast<uint16_t>(FColor.GetBiff8ColorIndex(workbook, TAutomaticColor::Font, ColorCache)));
  SetWord(data, 6, FStyle.Contains(TZozFontStyles::Bold) ? 700 : 400);
  uint16_t esc = 0;
  if (FStyle.Contains(TZozFontStyles::Subscript))
    esc = 2;
  else if (FStyle.Contains(TZozFontStyles::Superscript))
    esc = 1;
  SetWord(data, 8, esc);
  uint8_t underline = 0;
  switch (FUnderline) {
    case TZozUnderline::Single: underline = 1; break;
    case TZozUnderline::Double: underline = 2; break;
    case TZozUnderline::SingleAccounting: underline = 0x21; break;
    case TZozUnderline::DoubleAccounting: underline = 0x22; break;
    case TZozUnderline::None: break;
  }
  SetByte(data, 10, underline);
  SetByte(data, 11, FFamily);
  SetByte(data, 12, FCharSet);
  SetByte(data, 13, Reserved);
  name.CopyToPtr(data, TFontDat::StaticLength);
  return data;
}

int32_t TFontRecord::TotalSizeNoHeaders() const {
  return TFontDat::StaticLength + TExcelString::Create(TStrLenLength::is8bits, FName, false).TotalSize();
}

std::unique_ptr<TBaseRecord> TFontRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TFontRecord>(ZozFont(), true);
  copy->Reserved1 = Reserved1;
  copy->Reserved = Reserved;
  copy->ColorCache = ColorCache;
  copy->Init(Id);
  return copy;
}

void TFontRecord::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t) {
  TBytes data = SaveToBiff8(saveData.Palette);
  dataStream.WriteHeader(static_cast<uint16_t>(Id), static_cast<uint16_t>(data.size()));
  dataStream.Write(data.data(), data.size());
}

void TFontRecord::SaveToPxl(TPxlStream& pxlStream, int32_t, TPxlSaveData& saveData) {
  TBytes data = SaveToBiff8(saveData.Palette);
  byte_fields::SetWord(
      data, 4, static_cast<uint16_t>(FColor.GetPxlColorIndex(saveData.Palette, TAutomaticColor::Font)));
  pxlStream.WriteByte(0x31);
  pxlStream.Write(data.data(), TFontDat::StaticLength);
  pxlStream.WriteString8(FName);
}

size_t TFontRecordList::FontHash::operator()(const TZozFont& f) const {
  return static_cast<size_t>(static_cast<uint32_t>(f.GetHashCode()));
}

int32_t TFontRecordList::PositionOf(int32_t externalIndex, int32_t count) {
  int32_t pos = externalIndex < 4 ? externalIndex : (externalIndex == 4 ? 0 : externalIndex - 1);
  if (pos < 0 || pos >= count) return 0;
  return pos;
}

void TFontRecordList::CacheFonts() {
  FCachedFonts = std::make_unique<TCache>();
  FCachedFonts->reserve(static_cast<size_t>(Count() + 8));
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TFontRecord* r = FList[static_cast<size_t>(i)].get();
    if (r && r->Reuse) (*FCachedFonts)[r->ZozFont()] = ExternalIndex(i);
  }
}

int32_t TFontRecordList::AddFont(const TZozFont& font) {
  auto record = std::make_unique<TFontRecord>(font, true);
  if (!FCachedFonts) CacheFonts();
  auto it = FCachedFonts->find(record->ZozFont());
  if (it != FCachedFonts->end()) return it->second;
  int32_t p = Count();
  Add(std::move(record));
  return ExternalIndex(p);
}

int32_t TFontRecordList::AddNotReusableFont(std::unique_ptr<TFontRecord> record) {
  int32_t p = Count();
  Add(std::move(record));
  return ExternalIndex(p);
}

TZozFont TFontRecordList::GetFont(int32_t index) const {
  if (Count() == 0) return TZozFont::Create();
  return FList[static_cast<size_t>(PositionOf(index, Count()))]->ZozFont();
}

TFontRecord* TFontRecordList::GetFontRecord(int32_t index) const {
  if (Count() == 0) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  return FList[static_cast<size_t>(PositionOf(index, Count()))].get();
}

void TFontRecordList::SetFont(int32_t index, const TZozFont& font) {
  if (index == 4) return;
  int32_t pos = index < 4 ? index : index - 1;
  if (pos < 0 || pos >= Count()) return;
  bool reuse = FList[static_cast<size_t>(pos)] ? FList[static_cast<size_t>(pos)]->Reuse : true;
  SetItem(pos, std::make_unique<TFontRecord>(font, reuse));
}

void TFontRecordList::MergeFromPxlFont(TFontRecordList& other) {
  if (other.Count() == 0) return;
  std::vector<std::unique_ptr<TFontRecord>> taken;
  for (int32_t i = 0; i < other.Count(); ++i) taken.push_back(other.NilRecord(i));
  other.FList.clear();
  other.InvalidateCache();
  for (size_t i = 0; i < taken.size(); ++i) {
    if (i == 0 && Count() > 0)
      SetItem(0, std::move(taken[0]));
    else
      Add(std::move(taken[i]));
  }
}

void TFontRecordList::OnAdd(TFontRecord* record, int32_t index) {
  if (!FCachedFonts || !record->Reuse) return;
  int32_t external = ExternalIndex(index);
  auto key = record->ZozFont();
  auto it = FCachedFonts->find(key);
  if (it == FCachedFonts->end() || it->second > external) (*FCachedFonts)[key] = external;
}

void TFontRecordList::OnDelete(TFontRecord* record, int32_t index) {
  if (!FCachedFonts || !record->Reuse) return;
  auto it = FCachedFonts->find(record->ZozFont());
  if (it != FCachedFonts->end() && it->second == ExternalIndex(index)) FCachedFonts.reset();
}

}  // namespace dedodiv
