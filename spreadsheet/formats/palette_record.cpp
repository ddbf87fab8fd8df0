#include "spreadsheet/formats/palette_record.h"

#include "spreadsheet/core/messages.h"

namespace dedodiv {


namespace {

constexpr uint32_t Bgr(uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// BIFF8 colour indexes 8..63, given as RRGGBB.
constexpr uint32_t kStandardRgb[TPaletteRecord::Count] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

TBytes StandardBytes() {
  TBytes data(TPaletteRecord::RecordDataSize, 0);
  byte_fields::SetWord(data, 0, TPaletteRecord::Count);
  for (int32_t i = 0; i < TPaletteRecord::Count; ++i)
    byte_fields::SetCardinal(data, 2 + 4 * i, TPaletteRecord::StandardPaletteData()[static_cast<size_t>(i)]);
  return data;
}

}  // namespace

const std::array<uint32_t, TPaletteRecord::Count>& TPaletteRecord::StandardPaletteData() {
  static const std::array<uint32_t, Count> data = [] {
    std::array<uint32_t, Count> d{};
    for (size_t i = 0; i < d.size(); ++i) d[i] = Bgr(kStandardRgb[i]);
    return d;
  }();
  return data;
}

const TPaletteRecord& TPaletteRecord::StandardPalette() {
  static const std::unique_ptr<TPaletteRecord> standard = CreateStandard();
  return *standard;
}

TPaletteRecord::TPaletteRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec)
    : TxBaseRecord(id, std::move(data), continueRec) {
  bool shortCount = Data.size() < 2 || byte_fields::GetWord(Data, 0) < Count;
  if (Data.size() < static_cast<size_t>(RecordDataSize) || shortCount) {
    TBytes standard = StandardBytes();
    size_t keep = std::min(Data.size(), standard.size());
    std::copy(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(keep), standard.begin());
    if (Data.size() > standard.size()) standard.insert(standard.end(), Data.begin() + RecordDataSize, Data.end());
    Data = std::move(standard);
    byte_fields::SetWord(Data, 0, Count);
  }
  BuildCaches();
}

std::unique_ptr<TPaletteRecord> TPaletteRecord::CreateStandard() {
  std::unique_ptr<TContinueRecord> none;
  return std::make_unique<TPaletteRecord>(Xlr::PALETTE, StandardBytes(), none);
}

void TPaletteRecord::BuildCaches() {
  FColorCounts.clear();
  for (int32_t i = 0; i < Count; ++i) {
    uint32_t bgr = GetCardinal(2 + 4 * i) & 0xFFFFFF;
    TUIColor c = TUIColor::FromArgb(int32_t(0xFF000000u | Bgr(bgr)));
    FRgbColorCache[static_cast<size_t>(i)] = c;
    FLabColorCache[static_cast<size_t>(i)] = TLabColor::Create(c);
    ++FColorCounts[c.ToArgb()];
  }
}

void TPaletteRecord::CheckEntry(int32_t entry) const {
  if (entry < 0 || entry >= Count)
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds, {entry, u"Palette Color Index", u"0", u"55"});
}

uint32_t TPaletteRecord::GetColor(int32_t entry) const {
  CheckEntry(entry);
  return GetCardinal(2 + 4 * entry);
}

TUIColor TPaletteRecord::GetRgbColor(int32_t entry) const {
  CheckEntry(entry);
  return FRgbColorCache[static_cast<size_t>(entry)];
}

TLabColor TPaletteRecord::GetLabColor(int32_t entry) const {
  CheckEntry(entry);
  return FLabColorCache[static_cast<size_t>(entry)];
}

void TPaletteRecord::SetColor(int32_t entry, TUIColor color) {
  if (entry < 0 || entry >= Count)
    XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {entry, u"55"});
  int32_t pos = 2 + 4 * entry;
  byte_fields::SetByte(Data, pos, color.Get_R());
  byte_fields::SetByte(Data, pos + 1, color.Get_G());
  byte_fields::SetByte(Data, pos + 2, color.Get_B());
  byte_fields::SetByte(Data, pos + 3, 0);
  // The old colour leaves the set only when no other entry still holds it.
  int32_t old = FRgbColorCache[static_cast<size_t>(entry)].ToArgb();
  auto it = FColorCounts.find(old);
  if (it != FColorCounts.end() && --it->second <= 0) FColorCounts.erase(it);
  TUIColor opaque = TUIColor::FromArgb(255, color);
  FRgbColorCache[static_cast<size_t>(entry)] = opaque;
  FLabColorCache[static_cast<size_t>(entry)] = TLabColor::Create(opaque);
  ++FColorCounts[opaque.ToArgb()];
  ++FVersion;
}

bool TPaletteRecord::ContainsColor(TUIColor color) const {
  return FColorCounts.find(color.ToArgb()) != FColorCounts.end();
}

bool TPaletteRecord::IsStandard() const {
  for (int32_t i = 0; i < Count; ++i)
    if (GetColor(i) != StandardPaletteData()[static_cast<size_t>(i)]) return false;
  return true;
}

std::unique_ptr<TBaseRecord> TPaletteRecord::DoCopyTo(TSheetInfo*) const {
  std::unique_ptr<TContinueRecord> chain = CloneChain();
  auto copy = std::make_unique<TPaletteRecord>(Id, Data, chain);
  copy->FVersion = FVersion;
  return copy;
}

std::unique_ptr<TBaseRecord> TClrtClientRecord::DoCopyTo(TSheetInfo*) const {
  std::unique_ptr<TContinueRecord> chain = CloneChain();
  return std::make_unique<TClrtClientRecord>(Id, Data, chain);
}

}  // namespace dedodiv
