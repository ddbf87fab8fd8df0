// The sheet background picture: the BITMAP payload read across CONTINUE
// records and written back in pieces, pictures given as files, and the
// bitmaps the record cannot hold as they are.

#include "spreadsheet/records/bg_pic_record.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

// A payload: the BITMAP header and lcb bytes counting up.
TBytes Payload(size_t total) {
  TBytes p;
  TBgPicRecord::WriteBkHeader(p, uint32_t(total - 8));
  for (size_t i = 8; i < total; ++i) p.push_back(uint8_t(i * 7));
  return p;
}

// The record read from the payload cut into pieces of the given sizes.
std::unique_ptr<TBgPicRecord> Loaded(const TBytes& payload, std::vector<size_t> cuts) {
  std::vector<TBytes> parts;
  size_t at = 0;
  for (size_t n : cuts) {
    parts.emplace_back(payload.begin() + int64_t(at), payload.begin() + int64_t(std::min(payload.size(), at + n)));
    at += n;
  }
  if (at < payload.size()) parts.emplace_back(payload.begin() + int64_t(at), payload.end());
  std::unique_ptr<TContinueRecord> chain;
  TContinueRecord* last = nullptr;
  for (size_t i = 1; i < parts.size(); ++i) {
    auto c = std::make_unique<TContinueRecord>(Xlr::CONTINUE, parts[i]);
    TContinueRecord* raw = c.get();
    if (last)
      last->AddContinue(std::move(c));
    else
      chain = std::move(c);
    last = raw;
  }
  return std::make_unique<TBgPicRecord>(TBgPicRecord::RecordId, parts[0], chain.get());
}

std::vector<std::pair<uint16_t, TBytes>> Saved(TBgPicRecord& r) {
  TMemoryDataStream stream;
  TSaveData saveData;
  r.SaveToStream(stream, saveData, 0);
  EXPECT_EQ(int64_t(stream.Bytes.size()), r.TotalSize());
  return SplitRecords(stream.Bytes);
}

TEST(BgPicRecord, PayloadsCutIntoRecords) {
  struct Case {
    size_t size;
    std::vector<size_t> pieces;
  };
  for (const Case& c : {Case{8220, {8220}}, Case{8221, {8220, 1}}, Case{16432, {8220, 8212}},
                        Case{16433, {8220, 8212, 1}}, Case{9, {9}}}) {
    SCOPED_TRACE(c.size);
    const TBytes payload = Payload(c.size);
    // Read in other pieces than it is written in, with an empty part.
    auto r = Loaded(payload, {8, 0, 3000});
    EXPECT_EQ(r->TotalSizeNoHeaders(), int32_t(c.size));
    EXPECT_EQ(r->TotalSize(), int32_t(c.size + 4 * c.pieces.size()));
    const auto records = Saved(*r);
    ASSERT_EQ(records.size(), c.pieces.size());
    TBytes joined;
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].first, i == 0 ? 0x00E9 : 0x003C);
      EXPECT_EQ(records[i].second.size(), c.pieces[i]);
      joined.insert(joined.end(), records[i].second.begin(), records[i].second.end());
    }
    EXPECT_EQ(joined, payload);
  }
}

TEST(BgPicRecord, SizesThatDoNotAddUp) {
  const TBytes payload = Payload(100);
  // More bytes than the header announces: refused while loading (the
  // sheet then carries the records as read).
  TBytes longer = payload;
  longer.push_back(0);
  EXPECT_EQ(XlsErrorOf([&] { Loaded(longer, {}); }), TXlsErr::ErrExcelInvalid);
  EXPECT_EQ(XlsErrorOf([&] { Loaded(TBytes{9, 0, 1}, {}); }), TXlsErr::ErrExcelInvalid);
  // Fewer, however many the header announces: refused without reserving
  // room for them.
  TBytes huge = payload;
  byte_fields::SetCardinal(huge, 4, 0x7FFFFFF0);
  EXPECT_EQ(XlsErrorOf([&] { Loaded(huge, {}); }), TXlsErr::ErrExcelInvalid);
}

// A bitmap file of w x h pixels at the bit count, pixels filled with `px`.
TBytes BmpFile(int32_t w, int32_t h, uint16_t bits, uint32_t px) {
  const int32_t rowBytes = (w * bits / 8 + 3) / 4 * 4;
  TBytes b(54 + size_t(rowBytes * std::abs(h)), 0);
  b[0] = 'B';
  b[1] = 'M';
  byte_fields::SetCardinal(b, 2, uint32_t(b.size()));
  byte_fields::SetCardinal(b, 10, 54);
  byte_fields::SetCardinal(b, 14, 40);
  byte_fields::SetCardinal(b, 18, uint32_t(w));
  byte_fields::SetCardinal(b, 22, uint32_t(h));
  byte_fields::SetWord(b, 26, 1);
  byte_fields::SetWord(b, 28, bits);
  for (int32_t y = 0; y < std::abs(h); ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t k = 0; k < bits / 8; ++k) b[size_t(54 + y * rowBytes + x * bits / 8 + k)] = uint8_t(px >> (8 * k));
  return b;
}

TEST(BgPicRecord, PicturesGivenAsFiles) {
  // A PNG goes to a package unchanged.
  const TBytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2};
  TBgPicRecord fromPng(TXlsImgType::Png, png);
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_EQ(fromPng.GetXlsxData(type), png);
  EXPECT_EQ(type, TXlsImgType::Png);

  // A 24-bit bitmap file becomes a core-header bitmap behind the header.
  TBgPicRecord fromBmp(TXlsImgType::Bmp, BmpFile(3, 2, 24, 0x102030));
  const TBytes bitmap = fromBmp.ToBitmap();
  ASSERT_GE(bitmap.size(), 20u);
  EXPECT_EQ(byte_fields::GetWord(bitmap, 0), 9);
  EXPECT_EQ(byte_fields::GetCardinal(bitmap, 4), uint32_t(bitmap.size() - 8));
  EXPECT_EQ(byte_fields::GetCardinal(bitmap, 8), 12u);
  EXPECT_EQ(byte_fields::GetWord(bitmap, 12), 3);
  EXPECT_EQ(byte_fields::GetWord(bitmap, 14), 2);
  EXPECT_EQ(byte_fields::GetWord(bitmap, 18), 24);

  // A DIB without file header is stored behind the header as it is.
  const TBytes bmp = BmpFile(3, 2, 24, 0x102030);
  const TBytes dib(bmp.begin() + 14, bmp.end());
  TBgPicRecord fromDib(TXlsImgType::Bmp, dib);
  const TBytes stored = fromDib.ToBitmap();
  EXPECT_EQ(byte_fields::GetCardinal(stored, 4), uint32_t(dib.size()));
  EXPECT_TRUE(std::equal(stored.begin() + 8, stored.end(), dib.begin(), dib.end()));

  // A copy keeps the picture.
  auto copy = fromDib.DoCopyTo(nullptr);
  EXPECT_EQ(static_cast<TBgPicRecord&>(*copy).ToBitmap(), stored);
}

TEST(BgPicRecord, ThirtyTwoBitBitmapsAreFlattened) {
  // Half-transparent red over white, one row top-down.
  const TBytes bmp = BmpFile(2, -1, 32, 0x80FF0000);
  TBgPicRecord r(TXlsImgType::Bmp, bmp);
  const TBytes bitmap = r.ToBitmap();
  ASSERT_EQ(bitmap.size(), 8u + 12 + 8);
  EXPECT_EQ(byte_fields::GetWord(bitmap, 8 + 10), 24);
  // Blue, green, red: the white shows through where red is missing.
  EXPECT_EQ(bitmap[20], 127);
  EXPECT_EQ(bitmap[21], 127);
  EXPECT_EQ(bitmap[22], 255);
  // Without alpha the fourth byte is just dropped.
  TBgPicRecord opaque(TXlsImgType::Bmp, BmpFile(1, 1, 32, 0x00112233));
  const TBytes plain = opaque.ToBitmap();
  EXPECT_EQ(TBytes(plain.begin() + 20, plain.begin() + 23), (TBytes{0x33, 0x22, 0x11}));

  // A picture no decoder reads is left out, and the trace says so.
  int32_t traced = 0;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) {
    if (info.Get_Error() == TDedoDivError::XlsxPartNotSaved) ++traced;
  });
  TBgPicRecord unreadable(TXlsImgType::Gif, TBytes{'G', 'I', 'F', '8', '9', 'a'});
  EXPECT_EQ(unreadable.TotalSize(), 0);
  TDedoDivTrace::Set_OnError({});
  EXPECT_EQ(traced, 1);
  EXPECT_TRUE(Saved(unreadable).empty());
}

std::string Sha256(const TBytes& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  std::string hex;
  char buf[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

TEST(BgPicRecord, RealBackgroundsAreWrittenAsRead) {
  std::ifstream in(api_test::Fixture("xls_backgrounds.txt"));
  std::string line;
  int32_t checked = 0;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string file, hash;
    int32_t sheet = 0;
    size_t pieces = 0, size = 0, lcb = 0;
    w >> file >> sheet >> pieces >> size >> lcb >> hash;
    SCOPED_TRACE(file);
    DAziZada xls;
    xls.Open(api_test::U16((std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / file).string()));
    auto* bg = dynamic_cast<TBgPicRecord*>(xls.Workbook().Sheets().Item(sheet).BgPic.get());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->Data.size(), lcb + 8);
    const auto records = Saved(*bg);
    EXPECT_EQ(records.size(), pieces);
    TBytes joined;
    for (const auto& r : records) joined.insert(joined.end(), r.second.begin(), r.second.end());
    EXPECT_EQ(joined.size(), size);
    EXPECT_EQ(Sha256(joined), hash);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

} }  // namespace
}  // namespace dedodiv
