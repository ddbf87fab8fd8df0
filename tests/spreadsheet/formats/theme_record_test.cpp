#include "spreadsheet/formats/theme_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "generated/dedodiv_resources.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TMemoryDataStream;

constexpr uint16_t kTheme = 0x0896;
constexpr uint16_t kContinueFrt = 0x087F;

// Stands in for the xlsx reader: remembers the package it was given, or fails.
class FakeLoader : public IXlsxThemeLoader {
 public:
  enum class Mode { Read, LibraryError, OtherError };
  explicit FakeLoader(Mode mode = Mode::Read) : FMode(mode) {}
  void ReadTheme(TThemeRecord& record, std::span<const uint8_t> bytes, bool isPackage) override {
    ++Calls;
    EXPECT_TRUE(isPackage);
    Package.assign(bytes.begin(), bytes.end());
    if (FMode == Mode::LibraryError) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    if (FMode == Mode::OtherError) throw std::runtime_error("not a library error");
    record.Theme->Set_Name(u"Read from the package");
  }
  int Calls = 0;
  TBytes Package;

 private:
  Mode FMode;
};

class FakeWriter : public IThemePackageWriter {
 public:
  TBytes WriteThemePackage(const TThemeRecord& record, const TStyleWorkbook*) override {
    Name = record.Theme->Get_Name();
    return TBytes{'P', 'K', 3, 4};
  }
  UString Name;
};

// Registers a package writer for one test.
struct WriterGuard {
  explicit WriterGuard(std::shared_ptr<IThemePackageWriter> w) { TThemeRecord::SetPackageWriter(std::move(w)); }
  ~WriterGuard() { TThemeRecord::SetPackageWriter(nullptr); }
};

// THEME data: the 16-byte header naming `version`, then `packageSize` bytes of package.
TBytes ThemeData(uint32_t version, size_t packageSize) {
  TBytes data(16 + packageSize);
  data[0] = 0x96;
  data[1] = 0x08;
  for (int i = 0; i < 4; ++i) data[12 + i] = uint8_t(version >> (8 * i));
  for (size_t i = 0; i < packageSize; ++i) data[16 + i] = uint8_t(i * 7 + i / 251);
  return data;
}

// Splits THEME data into a record and its CONTINUEFRT records as a file holds
// them, each piece at most `piece` bytes of data.
std::pair<TBytes, std::unique_ptr<TContinueRecord>> Split(const TBytes& data, size_t first, size_t piece,
                                                          TBytes* stream = nullptr) {
  const size_t n = std::min(first, data.size());
  TBytes head(data.begin(), data.begin() + n);
  if (stream) *stream = RecordBytes(kTheme, head);
  std::unique_ptr<TContinueRecord> chain;
  TContinueRecord* tail = nullptr;
  for (size_t pos = n; pos < data.size();) {
    const size_t len = std::min(piece, data.size() - pos);
    TBytes part = {0x7F, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    part.insert(part.end(), data.begin() + pos, data.begin() + pos + len);
    if (stream) {
      TBytes bytes = RecordBytes(kContinueFrt, part);
      stream->insert(stream->end(), bytes.begin(), bytes.end());
    }
    auto rec = std::make_unique<TContinueRecord>(kContinueFrt, std::move(part));
    TContinueRecord* raw = rec.get();
    (tail ? tail->ContinueRec : chain) = std::move(rec);
    tail = raw;
    pos += len;
  }
  return {std::move(head), std::move(chain)};
}

TBytes Save(TThemeRecord& record) {
  TMemoryDataStream out;
  TSaveData save;
  record.SaveToStream(out, save, 0);
  return out.Bytes;
}

TEST(ThemeRecord, PackageWithContinuationsRoundTripsByteForByte) {
  // Data lengths around the record and continuation limits.
  for (size_t length : {17u, 8223u, 8224u, 16434u, 16435u, 30000u}) {
    SCOPED_TRACE(length);
    const TBytes data = ThemeData(0, length - 16);
    TBytes stream;
    auto [head, chain] = Split(data, 8223, 8211, &stream);
    FakeLoader loader;
    auto record = TThemeRecord::GetBiff8Theme(head, chain, &loader);
    EXPECT_FALSE(chain);  // taken over
    ASSERT_TRUE(record->Data);
    EXPECT_EQ(*record->Data, data);
    EXPECT_EQ(loader.Calls, 1);
    EXPECT_EQ(loader.Package, TBytes(data.begin() + 16, data.end()));
    EXPECT_EQ(record->Theme->Get_Name(), u"Read from the package");
    EXPECT_EQ(record->Theme->Get_ThemeVersion(), 0);

    EXPECT_EQ(Save(*record), stream);
    EXPECT_EQ(record->TotalSize(), int32_t(stream.size()));
    EXPECT_EQ(record->TotalSizeNoHeaders(), int32_t(length));
    // Kept bytes are not computed again.
    record->CalcData(nullptr);
    EXPECT_EQ(Save(*record), stream);
  }
}

TEST(ThemeRecord, SplitsSavedDataAtTheRecordLimits) {
  struct Case {
    size_t length;
    std::vector<size_t> recordSizes;  // data size of each record written
  };
  const Case cases[] = {
      {8223, {8223}},
      {8224, {8223, 13}},
      {16434, {8223, 8223}},
      {16435, {8223, 8223, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Continuations of another size in the file are joined and split anew.
    auto [head, chain] = Split(ThemeData(0, c.length - 16), 1000, 500);
    FakeLoader loader;
    TThemeRecord record(head, chain, &loader);
    const TBytes saved = Save(record);
    std::vector<size_t> sizes;
    for (size_t pos = 0; pos + 4 <= saved.size();) {
      const uint16_t id = uint16_t(saved[pos] | saved[pos + 1] << 8);
      const size_t size = size_t(saved[pos + 2] | saved[pos + 3] << 8);
      EXPECT_EQ(id, sizes.empty() ? kTheme : kContinueFrt);
      if (!sizes.empty()) {
        EXPECT_EQ(saved[pos + 4] | saved[pos + 5] << 8, kContinueFrt);
        for (size_t i = 6; i < 16; ++i) EXPECT_EQ(saved[pos + i], 0);
      }
      sizes.push_back(size);
      pos += 4 + size;
    }
    EXPECT_EQ(sizes, c.recordSizes);
    EXPECT_EQ(record.TotalSize(), int32_t(saved.size()));
  }
}

TEST(ThemeRecord, MalformedDataRaisesOrFallsBackWithoutCrashing) {
  {  // A continuation shorter than its own header.
    TBytes data = ThemeData(0, 100);
    std::unique_ptr<TContinueRecord> chain = std::make_unique<TContinueRecord>(kContinueFrt, TBytes{0x7F, 0x08, 0});
    FakeLoader loader;
    try {
      TThemeRecord::GetBiff8Theme(data, chain, &loader);
      FAIL() << "no exception";
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
      EXPECT_EQ(e.Message(), u"Error reading Excel records. File invalid");
    }
    EXPECT_EQ(loader.Calls, 0);
  }
  {  // Too short to name a version: version 0, kept as read, nothing to read.
    for (size_t size : {0u, 5u, 15u, 16u}) {
      SCOPED_TRACE(size);
      TBytes data = ThemeData(0x00ABCDEF, 0);
      data.resize(size);
      std::unique_ptr<TContinueRecord> none;
      FakeLoader loader;
      auto record = TThemeRecord::GetBiff8Theme(data, none, &loader);
      EXPECT_EQ(loader.Calls, 0);
      EXPECT_EQ(record->Theme->Get_ThemeVersion(), size == 16 ? 0x00ABCDEF : 0);
      EXPECT_EQ(Save(*record), RecordBytes(kTheme, data));
    }
  }
  {  // A package the reader refuses leaves the default theme and no data.
    auto [head, chain] = Split(ThemeData(0, 9000), 8223, 8211);
    FakeLoader loader(FakeLoader::Mode::LibraryError);
    auto record = TThemeRecord::GetBiff8Theme(head, chain, &loader);
    EXPECT_EQ(loader.Calls, 1);
    EXPECT_FALSE(record->Data);
    EXPECT_EQ(record->Theme->Get_Name(), u"Office Theme");
    EXPECT_EQ(record->Theme->Get_ThemeVersion(), 0);
    EXPECT_EQ(record->TotalSize(), 0);
    EXPECT_TRUE(Save(*record).empty());
  }
  {  // Failures that are not the library's pass through.
    std::unique_ptr<TContinueRecord> none;
    FakeLoader loader(FakeLoader::Mode::OtherError);
    EXPECT_THROW(TThemeRecord::GetBiff8Theme(ThemeData(0, 40), none, &loader), std::runtime_error);
  }
}

struct DefaultThemeCase {
  int32_t version;
  uint32_t dk2, lt2;
  uint32_t accents[6];
  uint32_t hlink, folHlink;
  const char16_t* major;
  const char16_t* minor;
};

TEST(ThemeRecord, DefaultThemesHoldTheColoursAndFontsOfEachVersion) {
  const DefaultThemeCase cases[] = {
      {124226, 0x1F497D, 0xEEECE1, {0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646}, 0x0000FF, 0x800080,
       u"Cambria", u"Calibri"},
      {153222, 0x44546A, 0xE7E6E6, {0x5B9BD5, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x4472C4, 0x70AD47}, 0x0563C1, 0x954F72,
       u"Calibri Light", u"Calibri"},
      {164011, 0x44546A, 0xE7E6E6, {0x5B9BD5, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x4472C4, 0x70AD47}, 0x0563C1, 0x954F72,
       u"Calibri Light", u"Calibri"},
      {166925, 0x44546A, 0xE7E6E6, {0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47}, 0x0563C1, 0x954F72,
       u"Calibri Light", u"Calibri"},
      {202300, 0x0E2841, 0xE8E8E8, {0x156082, 0xE97132, 0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E}, 0x467886, 0x96607D,
       u"Aptos Display", u"Aptos Narrow"},
  };
  auto rgb = [](const IThemeColorScheme& s, TPrimaryThemeColor slot) {
    const TDrawingColor c = s.Get_Item(slot);
    EXPECT_EQ(c.Get_ColorType(), TDrawingColorType::RGB);
    return uint32_t(c.ToColor(nullptr).ToArgb()) & 0xFFFFFF;
  };
  for (const DefaultThemeCase& c : cases) {
    SCOPED_TRACE(c.version);
    std::unique_ptr<TThemeRecord> record;
    ASSERT_TRUE(TThemeRecord::TryGetTheme(c.version, record));
    const ITheme& theme = *record->Theme;
    EXPECT_EQ(theme.Get_Name(), u"Office Theme");
    EXPECT_EQ(theme.Get_ThemeVersion(), c.version);
    EXPECT_FALSE(record->Data);

    const auto colors = theme.Get_Elements()->Get_ColorScheme();
    EXPECT_EQ(colors->Get_Name(), u"Office");
    EXPECT_EQ(colors->Get_Item(TPrimaryThemeColor::Dark1).Get_System(), TSystemColor::WindowText);
    EXPECT_EQ(colors->Get_Item(TPrimaryThemeColor::Light1).Get_System(), TSystemColor::Window);
    EXPECT_EQ(colors->Get_Item(TPrimaryThemeColor::Dark1).ToColor(nullptr).ToArgb(), int32_t(0xFF000000));
    EXPECT_EQ(colors->Get_Item(TPrimaryThemeColor::Light1).ToColor(nullptr).ToArgb(), int32_t(0xFFFFFFFF));
    EXPECT_EQ(rgb(*colors, TPrimaryThemeColor::Dark2), c.dk2);
    EXPECT_EQ(rgb(*colors, TPrimaryThemeColor::Light2), c.lt2);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(rgb(*colors, TPrimaryThemeColor(int(TPrimaryThemeColor::Accent1) + i)), c.accents[i]) << "accent" << i + 1;
    EXPECT_EQ(rgb(*colors, TPrimaryThemeColor::HyperLink), c.hlink);
    EXPECT_EQ(rgb(*colors, TPrimaryThemeColor::FollowedHyperLink), c.folHlink);

    const auto fonts = theme.Get_Elements()->Get_FontScheme();
    EXPECT_EQ(fonts->Get_Name(), u"Office");
    EXPECT_EQ(fonts->Get_MajorFont()->Latin.FTypeface, c.major);
    EXPECT_EQ(fonts->Get_MinorFont()->Latin.FTypeface, c.minor);
    EXPECT_EQ(fonts->Get_MajorFont()->EastAsian.FTypeface, u"");
    EXPECT_EQ(fonts->Get_MinorFont()->GetFont(u"Arab"), u"Arial");
    EXPECT_FALSE(fonts->Get_MajorFont()->GetFont(u"Jpan").empty());
    // Only the 2010 part still is the 2007 Office theme.
    EXPECT_EQ(theme.Get_Elements()->Get_IsStandard2007(), c.version == 124226);
    EXPECT_EQ(theme.Get_Elements()->Get_FormatScheme()->Get_Name(), u"Office");
  }
  std::unique_ptr<TThemeRecord> none;
  EXPECT_FALSE(TThemeRecord::TryGetTheme(0, none));
  EXPECT_FALSE(TThemeRecord::TryGetTheme(12345, none));
  EXPECT_FALSE(none);
}

TEST(ThemeRecord, EmbeddedThemePartsAreTheDefaultThemeFiles) {
  RegisterEmbeddedResources();
  for (const char* name : {"theme2010.xml", "theme2013.xml", "theme2016.xml", "theme2019.xml", "theme2023.xml"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(MARKVANE_RESOURCES) + "/themes/" + name, std::ios::binary);
    ASSERT_TRUE(in.good());
    const TBytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto stream = GetResourceStream(u"EmptyThemes_zip/" + UString(name, name + std::char_traits<char>::length(name)));
    TBytes embedded(size_t(stream->Size()));
    stream->ReadAll(embedded.data(), int64_t(embedded.size()));
    EXPECT_EQ(embedded, file);
  }
}

TEST(ThemeRecord, CopiesOfDefaultThemesAreIndependent) {
  std::unique_ptr<TThemeRecord> first, second;
  ASSERT_TRUE(TThemeRecord::TryGetTheme(166925, first));
  first->Theme->Get_Elements()->Get_ColorScheme()->Set_Item(TPrimaryThemeColor::Accent1,
                                                             TDrawingColor::FromRgb(1, 2, 3));
  first->Theme->Set_Name(u"Changed");
  ASSERT_TRUE(TThemeRecord::TryGetTheme(166925, second));
  EXPECT_EQ(second->Theme->Get_Name(), u"Office Theme");
  EXPECT_EQ(second->Theme->Get_Elements()->Get_ColorScheme()->Get_Item(TPrimaryThemeColor::Accent1),
            TDrawingColor::FromRgb(0x44, 0x72, 0xC4));
}

TEST(ThemeRecord, RecordNamingADefaultThemeGetsTheBuiltInCopyAndIsComputedAtSave) {
  auto writer = std::make_shared<FakeWriter>();
  WriterGuard guard(writer);
  {  // 2019: not the 2007 theme, so written as a package with version 0.
    std::unique_ptr<TContinueRecord> chain = std::make_unique<TContinueRecord>(kContinueFrt, TBytes(20, 0));
    FakeLoader loader;
    auto record = TThemeRecord::GetBiff8Theme(ThemeData(166925, 0), chain, &loader);
    EXPECT_EQ(loader.Calls, 0);
    EXPECT_TRUE(chain);  // not read; stays with the caller
    EXPECT_FALSE(record->Data);
    EXPECT_EQ(record->Theme->Get_ThemeVersion(), 166925);
    EXPECT_EQ(record->TotalSize(), 0);
    record->CalcData(nullptr);
    TBytes expected = ThemeData(0, 0);
    expected.insert(expected.end(), {'P', 'K', 3, 4});
    ASSERT_TRUE(record->Data);
    EXPECT_EQ(*record->Data, expected);
    EXPECT_EQ(writer->Name, u"Office Theme");
    EXPECT_EQ(Save(*record), RecordBytes(kTheme, expected));
  }
  {  // 2007/2010: the 16-byte form naming 124226.
    std::unique_ptr<TContinueRecord> none;
    auto record = TThemeRecord::GetBiff8Theme(ThemeData(124226, 0), none, nullptr);
    record->CalcData(nullptr);
    EXPECT_EQ(Save(*record), RecordBytes(kTheme, ThemeData(124226, 0)));
  }
  {  // A version with no built-in theme and no package: a default theme of that version.
    std::unique_ptr<TContinueRecord> none;
    auto record = TThemeRecord::GetBiff8Theme(ThemeData(12345, 0), none, nullptr);
    EXPECT_EQ(record->Theme->Get_ThemeVersion(), 12345);
    EXPECT_EQ(record->Theme->Get_Name(), u"Office Theme");
    EXPECT_EQ(Save(*record), RecordBytes(kTheme, ThemeData(12345, 0)));
  }
}

TEST(ThemeRecord, ChangedThemeIsWrittenAgain) {
  auto writer = std::make_shared<FakeWriter>();
  WriterGuard guard(writer);
  TThemeRecord record;  // new workbook: standard 2007 theme, version 124226
  record.CalcData(nullptr);
  EXPECT_EQ(*record.Data, ThemeData(124226, 0));

  record.InvalidateData();
  EXPECT_FALSE(record.Data);
  EXPECT_EQ(record.Theme->Get_ThemeVersion(), 0);
  // The library's default fonts carry panose numbers, so this is no longer the
  // standard 2007 theme and goes through the writer.
  record.CalcData(nullptr);
  EXPECT_EQ(record.Data->size(), 20u);

  // The 2010 part read from its file is the standard 2007 theme even without its version.
  std::unique_ptr<TThemeRecord> v2010;
  ASSERT_TRUE(TThemeRecord::TryGetTheme(124226, v2010));
  v2010->InvalidateData();
  EXPECT_TRUE(v2010->Theme->Get_IsStandard2007());
  v2010->CalcData(nullptr);
  EXPECT_EQ(*v2010->Data, ThemeData(124226, 0));

  // Without a writer set, the theme-part writer makes the package.
  TThemeRecord withoutWriter;
  withoutWriter.InvalidateData();
  TThemeRecord::SetPackageWriter(nullptr);
  withoutWriter.CalcData(nullptr);
  ASSERT_GT(withoutWriter.Data->size(), 20u);
  EXPECT_EQ((*withoutWriter.Data)[16], 'P');
  EXPECT_EQ((*withoutWriter.Data)[17], 'K');
}

TEST(ThemeRecord, CopyOwnsItsThemeDataAndKeptFragments) {
  auto [head, chain] = Split(ThemeData(0, 9000), 8223, 8211);
  FakeLoader loader;
  auto record = TThemeRecord::GetBiff8Theme(head, chain, &loader);
  const TFutureStorageRecord fragment{u"<a:extLst/>", {}};
  record->AddColorFutureStorage(&fragment);
  record->AddMajorMinorFontFutureStorage(record->Theme->Get_Elements()->Get_FontScheme()->Get_MinorFont(), &fragment);
  std::unique_ptr<TBaseRecord> copy = record->DoCopyTo(nullptr);
  auto& theme = static_cast<TThemeRecord&>(*copy);
  EXPECT_EQ(theme.Get_GetId(), kTheme);
  EXPECT_EQ(theme.Data, record->Data);
  ASSERT_TRUE(theme.ColorFutureStorage && theme.MinorFontFutureStorage);
  EXPECT_NE(theme.ColorFutureStorage.get(), record->ColorFutureStorage.get());
  EXPECT_TRUE(TFutureStorage::Equals(theme.MinorFontFutureStorage.get(), record->MinorFontFutureStorage.get()));
  EXPECT_FALSE(theme.MajorFontFutureStorage);
  theme.Theme->Set_Name(u"Other");
  theme.InvalidateData();
  theme.ColorFutureStorage.reset();
  EXPECT_EQ(record->Theme->Get_Name(), u"Read from the package");
  EXPECT_TRUE(record->Data);
  EXPECT_EQ(record->ColorFutureStorage->Records.size(), 1u);
}

TEST(ThemeRecord, MajorMinorFragmentsBelongToTheThemesOwnFonts) {
  TThemeRecord record;
  const auto fonts = record.Theme->Get_Elements()->Get_FontScheme();
  EXPECT_NO_THROW(record.AddMajorMinorFontFutureStorage(fonts->Get_MajorFont(), nullptr));
  EXPECT_NO_THROW(record.AddMajorMinorFontFutureStorage(fonts->Get_MinorFont(), nullptr));
  const auto equalButForeign = fonts->Get_MajorFont()->Clone();
  try {
    record.AddMajorMinorFontFutureStorage(equalButForeign.get(), nullptr);
    FAIL() << "no exception";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrInternal);
    EXPECT_STREQ(e.ClassName(), "EDedoDivZizAduzuviException");
  }
}

TEST(ThemeRecord, EmptyThemeFileNames) {
  const std::pair<int, const char16_t*> cases[] = {
      {0, u""}, {1, u""}, {2, u"theme2010.xml"}, {3, u"theme2013.xml"}, {4, u"theme2016.xml"},
      {5, u"theme2019.xml"}, {6, u"theme2019.xml"}, {7, u"theme2023.xml"},
  };
  for (const auto& [format, name] : cases)
    EXPECT_EQ(TThemeRecord::GetEmptyThemeFileName(TExcelFileFormat(format)), name) << format;
  EXPECT_THROW(TThemeRecord::GetEmptyThemeFileName(TExcelFileFormat(8)), EDedoDivZizAduzuviException);
}

TEST(Theme, VersionsStandardTestAndFileFormat) {
  const std::pair<int, int32_t> versions[] = {{0, -1},     {1, 124226}, {2, 124226}, {3, 153222}, {4, 164011},
                                              {5, 166925}, {6, 166925}, {7, 202300}, {8, -1}};
  for (const auto& [format, version] : versions)
    EXPECT_EQ(TTheme::GetThemeVersion(TExcelFileFormat(format)), version) << format;

  TTheme theme;
  EXPECT_TRUE(theme.Get_IsStandard2007());
  EXPECT_EQ(int(theme.FileFormat()), 2);  // v2010
  theme.Set_ThemeVersion(0);
  EXPECT_FALSE(theme.Get_IsStandard2007());  // default fonts carry panose numbers
  EXPECT_TRUE(theme.UsesCalibri());
  EXPECT_EQ(int(theme.FileFormat()), 6);  // v2021
  const std::pair<int32_t, int> formats[] = {{166924, 4}, {166925, 6}, {202299, 6}, {202300, 7}, {153222, 3}};
  for (const auto& [version, format] : formats) {
    theme.Set_ThemeVersion(version);
    EXPECT_EQ(int(theme.FileFormat()), format) << version;
  }

  // A clone's colours are its own; shared elements are seen by both.
  auto clone = theme.Clone();
  auto shared = std::make_shared<TTheme>(1, theme.Get_Elements(), u"Shared");
  theme.Get_Elements()->Get_ColorScheme()->Set_Item(TPrimaryThemeColor::Accent1, TDrawingColor::FromRgb(1, 2, 3));
  EXPECT_EQ(clone->Get_Elements()->Get_ColorScheme()->Get_Item(TPrimaryThemeColor::Accent1),
            TDrawingColor::FromRgb(0x4F, 0x81, 0xBD));
  EXPECT_EQ(shared->Get_Elements()->Get_ColorScheme()->Get_Item(TPrimaryThemeColor::Accent1),
            TDrawingColor::FromRgb(1, 2, 3));
  EXPECT_THROW(theme.Get_Elements()->Get_ColorScheme()->Set_Item(TPrimaryThemeColor::Accent2,
                                                                 TDrawingColor::FromTheme(TThemeColor::Accent1)),
               EDedoDivException);
  EXPECT_THROW(theme.Get_Elements()->Get_ColorScheme()->Get_Item(TPrimaryThemeColor(12)), EDedoDivException);
}

} }  // namespace
}  // namespace dedodiv
