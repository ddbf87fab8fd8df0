#include "spreadsheet/formats/theme_record.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>

#include "generated/dedodiv_resources.h"
#include "platform/utf.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"

namespace dedodiv {


namespace {

constexpr uint16_t kThemeId = 0x0896;
constexpr uint16_t kContinueFrtId = 0x087F;

// --- Default themes -----------------------------------------------------------

using TDefaultThemes = std::map<int32_t, std::unique_ptr<TThemeRecord>>;

// The bytes of an embedded default-theme part; ErrInternal when it is missing.
TBytes ReadThemeResource(const UString& fileName) {
  std::unique_ptr<TStream> stream;
  try {
    stream = GetResourceStream(u"EmptyThemes_zip/" + fileName);
  } catch (const EResNotFound&) {
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
  TBytes bytes(size_t(stream->Size()));
  stream->ReadAll(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

TDefaultThemes LoadDefaultThemes(IXlsxThemeLoader& reader) {
  RegisterEmbeddedResources();
  TDefaultThemes themes;
  for (int32_t f = int32_t(TExcelFileFormat::v2003); f <= int32_t(TExcelFileFormat::v2023); ++f) {
    const TExcelFileFormat format = TExcelFileFormat(f);
    const UString fileName = TThemeRecord::GetEmptyThemeFileName(format);
    if (fileName.empty()) continue;
    const TBytes part = ReadThemeResource(fileName);
    auto record = std::make_unique<TThemeRecord>();
    reader.ReadTheme(*record, part, false);
    record->Theme->Set_ThemeVersion(TTheme::GetThemeVersion(format));
    themes[record->Theme->Get_ThemeVersion()] = std::move(record);
  }
  return themes;
}

// The installed theme part and what was read with it.
struct ThemePartSlot {
  std::mutex Lock;
  std::shared_ptr<IXlsxThemeLoader> Reader;
  std::shared_ptr<IThemePackageWriter> Writer;
  std::shared_ptr<IThemePackageWriter> WriterInPlace;  // SetPackageWriter's
  std::shared_ptr<const TDefaultThemes> Themes;         // read once, with Reader
};

ThemePartSlot& ThemePart() {
  static ThemePartSlot slot;
  return slot;
}

// The default themes, read on the first call that finds a reader installed;
// null before.
std::shared_ptr<const TDefaultThemes> DefaultThemes() {
  ThemePartSlot& slot = ThemePart();
  std::lock_guard<std::mutex> guard(slot.Lock);
  if (!slot.Themes && slot.Reader)
    slot.Themes = std::make_shared<const TDefaultThemes>(LoadDefaultThemes(*slot.Reader));
  return slot.Themes;
}

}  // namespace

// --- TThemeRecord -----------------------------------------------------------

TThemeRecord::TThemeRecord() : Theme(TTheme_Create()) {}

TThemeRecord::TThemeRecord(TBytes data, std::unique_ptr<TContinueRecord>& continueRec, IXlsxThemeLoader* factory)
    : Data(std::move(data)) {
  LoadFromBiff8(continueRec, factory);
}

std::unique_ptr<TThemeRecord> TThemeRecord::GetBiff8Theme(TBytes data, std::unique_ptr<TContinueRecord>& continueRec,
                                                          IXlsxThemeLoader* factory) {
  std::unique_ptr<TThemeRecord> theme;
  if (TryGetTheme(GetThemeVersion(data), theme)) return theme;
  return std::make_unique<TThemeRecord>(std::move(data), continueRec, factory);
}

int32_t TThemeRecord::GetThemeVersion(const TBytes& data) {
  if (data.size() <= 15) return 0;
  return int32_t(byte_fields::GetCardinal(data, 12));
}

UString TThemeRecord::GetEmptyThemeFileName(TExcelFileFormat fileFormat) {
  switch (fileFormat) {
    case TExcelFileFormat::v2003:
    case TExcelFileFormat::v2007: return UString();
    case TExcelFileFormat::v2010: return u"theme2010.xml";
    case TExcelFileFormat::v2013: return u"theme2013.xml";
    case TExcelFileFormat::v2016: return u"theme2016.xml";
    case TExcelFileFormat::v2019:
    case TExcelFileFormat::v2021: return u"theme2019.xml";
    case TExcelFileFormat::v2023: return u"theme2023.xml";
  }
  XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

bool TThemeRecord::TryGetTheme(int32_t version, std::unique_ptr<TThemeRecord>& theme) {
  const std::shared_ptr<const TDefaultThemes> themes = DefaultThemes();
  if (!themes) return false;
  const auto it = themes->find(version);
  if (it == themes->end()) return false;
  std::unique_ptr<TBaseRecord> copy = it->second->DoCopyTo(nullptr);
  theme.reset(static_cast<TThemeRecord*>(copy.release()));
  return true;
}

void TThemeRecord::SetThemePart(std::shared_ptr<IXlsxThemeLoader> reader,
                                std::shared_ptr<IThemePackageWriter> writer) {
  ThemePartSlot& slot = ThemePart();
  std::lock_guard<std::mutex> guard(slot.Lock);
  slot.Reader = std::move(reader);
  slot.Writer = std::move(writer);
}

void TThemeRecord::SetPackageWriter(std::shared_ptr<IThemePackageWriter> writer) {
  ThemePartSlot& slot = ThemePart();
  std::lock_guard<std::mutex> guard(slot.Lock);
  slot.WriterInPlace = std::move(writer);
}

void TThemeRecord::LoadFromBiff8(std::unique_ptr<TContinueRecord>& continueRec, IXlsxThemeLoader* factory) {
  const int32_t version = GetThemeVersion(*Data);
  Theme = std::make_shared<TTheme>();
  Theme->Set_ThemeVersion(version);

  // Join the continuations, each without its 12-byte header, then free the chain.
  std::unique_ptr<TContinueRecord> chain = std::move(continueRec);
  for (const TContinueRecord* part = chain.get(); part; part = part->ContinueRec.get())
    if (part->DataSize() < FrtHeaderSize) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  for (const TContinueRecord* part = chain.get(); part; part = part->ContinueRec.get())
    Data->insert(Data->end(), part->Data.begin() + FrtHeaderSize, part->Data.end());
  while (chain) chain = std::move(chain->ContinueRec);

  if (int32_t(Data->size()) <= HeaderSize) return;
  if (!factory) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  try {
    factory->ReadTheme(*this, std::span<const uint8_t>(*Data).subspan(HeaderSize), true);
  } catch (const EDedoDivException&) {
    // A theme package that cannot be read leaves the default theme.
    Theme = std::make_shared<TTheme>();
    Theme->Set_ThemeVersion(version);
    Data.reset();
    ClearFragments();
  }
}

void TThemeRecord::ClearFragments() {
  for (std::unique_ptr<TFutureStorage>* storage : {&FutureStorage, &ElementsFutureStorage, &ColorFutureStorage,
                                                  &FontFutureStorage, &MajorFontFutureStorage, &MinorFontFutureStorage})
    storage->reset();
}

std::unique_ptr<TBaseRecord> TThemeRecord::DoCopyTo(TSheetInfo*) const {
  auto copy = std::make_unique<TThemeRecord>();
  copy->Theme = Theme->Clone();
  copy->Data = Data;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  copy->ElementsFutureStorage = TFutureStorage::Clone(ElementsFutureStorage.get());
  copy->ColorFutureStorage = TFutureStorage::Clone(ColorFutureStorage.get());
  copy->FontFutureStorage = TFutureStorage::Clone(FontFutureStorage.get());
  copy->MajorFontFutureStorage = TFutureStorage::Clone(MajorFontFutureStorage.get());
  copy->MinorFontFutureStorage = TFutureStorage::Clone(MinorFontFutureStorage.get());
  return copy;
}

void TThemeRecord::CalcData(const TStyleWorkbook* workbook) {
  if (Data) return;
  if (Theme->Get_IsStandard2007()) {
    TBytes bytes(HeaderSize, 0);
    byte_fields::SetWord(bytes, 0, kThemeId);
    byte_fields::SetCardinal(bytes, 12, uint32_t(TTheme::Version2007));
    Data = std::move(bytes);
    return;
  }
  std::shared_ptr<IThemePackageWriter> writer;
  {
    ThemePartSlot& slot = ThemePart();
    std::lock_guard<std::mutex> guard(slot.Lock);
    writer = slot.WriterInPlace ? slot.WriterInPlace : slot.Writer;
  }
  if (!writer) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const TBytes package = writer->WriteThemePackage(*this, workbook);
  TBytes bytes(HeaderSize, 0);
  byte_fields::SetWord(bytes, 0, kThemeId);
  bytes.insert(bytes.end(), package.begin(), package.end());
  Data = std::move(bytes);
}

void TThemeRecord::InvalidateData() {
  Theme->Set_ThemeVersion(0);
  Data.reset();
}

void TThemeRecord::AddFutureStorage(const TFutureStorageRecord* fragment) {
  TFutureStorage::Add(FutureStorage, fragment);
}

void TThemeRecord::AddElementsFutureStorage(const TFutureStorageRecord* fragment) {
  TFutureStorage::Add(ElementsFutureStorage, fragment);
}

void TThemeRecord::AddColorFutureStorage(const TFutureStorageRecord* fragment) {
  TFutureStorage::Add(ColorFutureStorage, fragment);
}

void TThemeRecord::AddFontFutureStorage(const TFutureStorageRecord* fragment) {
  TFutureStorage::Add(FontFutureStorage, fragment);
}

void TThemeRecord::AddMajorMinorFontFutureStorage(const TThemeFont* font,
                                                  const TFutureStorageRecord* fragment) {
  const auto fonts = Theme->Get_Elements()->Get_FontScheme();
  std::unique_ptr<TFutureStorage>* target = nullptr;
  if (font && font == fonts->Get_MajorFont()) target = &MajorFontFutureStorage;
  else if (font && font == fonts->Get_MinorFont()) target = &MinorFontFutureStorage;
  else XlsMessages::ThrowException(TXlsErr::ErrInternal);
  TFutureStorage::Add(*target, fragment);
}

void TThemeRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  if (!Data) return;
  const TBytes& data = *Data;
  size_t pos = std::min(data.size(), size_t(MaxRecordData));
  dataStream.WriteHeader(kThemeId, uint16_t(pos));
  if (pos > 0) dataStream.Write(data.data(), pos);
  static constexpr uint8_t kZeros[FrtHeaderSize - 2] = {};
  while (pos < data.size()) {
    const size_t n = std::min(data.size() - pos, size_t(MaxRecordData - FrtHeaderSize));
    dataStream.WriteHeader(kContinueFrtId, uint16_t(n + FrtHeaderSize));
    dataStream.Write16(kContinueFrtId);
    dataStream.Write(kZeros, sizeof(kZeros));
    dataStream.Write(data.data() + pos, n);
    pos += n;
  }
}

int32_t TThemeRecord::TotalSize() const {
  if (!Data) return 0;
  const int64_t length = int64_t(Data->size());
  const int64_t continues = length <= MaxRecordData ? 0 : (length - (MaxRecordData + 1)) / (MaxRecordData - FrtHeaderSize) + 1;
  return int32_t(length + TRecordHeader::Len + (TRecordHeader::Len + FrtHeaderSize) * continues);
}

int32_t TThemeRecord::TotalSizeNoHeaders() const { return Data ? int32_t(Data->size()) : 0; }

}  // namespace dedodiv
