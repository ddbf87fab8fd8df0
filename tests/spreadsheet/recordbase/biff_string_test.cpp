#include "spreadsheet/recordbase/biff_string.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::ChainOf;
using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

TEST(ExcelStringRead, CharactersRunOnIntoAWideContinuePart) {
  // 20 characters compressed: 5 end the record, 15 follow as UTF-16 in a
  // CONTINUE part whose option byte is 0x01.
  TBytes first = {20, 0, 0x00};
  for (char c : std::string("abcde")) first.push_back(uint8_t(c));
  TBytes second = {0x01};
  for (char16_t c : std::u16string(u"fghijklmnopq\u3042\u3044\u3046")) {
    second.push_back(uint8_t(c));
    second.push_back(uint8_t(c >> 8));
  }
  auto rec = ChainOf(0x00FC, {first, second});
  TxBaseRecord* cur = rec.get();
  int32_t pos = 0;
  TExcelString s = TExcelString::Create(TStrLenLength::is16bits, cur, pos, true);
  EXPECT_EQ(s.Data, u"abcdefghijklmnopq\u3042\u3044\u3046");
  EXPECT_EQ(s.OptionFlags & 0x01, 0x01);
  EXPECT_EQ(cur, rec->ContinueRec.get());
  EXPECT_EQ(pos, 31);
}

TEST(ExcelStringRead, SkippingRunsAndFarEastLeavesPosBehindTheCharacters) {
  // 3 chars, 2 runs, 6 far-east bytes.
  TBytes data = {3, 0, 0x0C, 2, 0, 6, 0, 0, 0, 'x', 'y', 'z'};
  for (int i = 0; i < 8; ++i) data.push_back(uint8_t(i));
  for (int i = 0; i < 6; ++i) data.push_back(uint8_t(0xF0 + i));
  TxBaseRecord rec(0x00FC, data);
  TxBaseRecord* cur = &rec;
  int32_t withData = 0, without = 0;
  TExcelString full = TExcelString::Create(TStrLenLength::is16bits, cur, withData, true);
  cur = &rec;
  TExcelString bare = TExcelString::Create(TStrLenLength::is16bits, cur, without, false);
  EXPECT_EQ(withData - without, 14);
  EXPECT_EQ(full.RichTextFormats(), TBytes({0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(full.FarEastData().size(), 6u);
  EXPECT_EQ(bare.Data, u"xyz");
  EXPECT_EQ(full.TotalSize(), int32_t(data.size()));
  EXPECT_EQ(bare.TotalSize(), int32_t(data.size()));

  // Written back it gives the bytes it was read from.
  TBytes out(size_t(full.TotalSize()));
  full.CopyToPtr(out, 0);
  EXPECT_EQ(out, data);
}

TEST(ExcelStringRead, EmptyCountInAnEightBytePartReadsNoOptionByte) {
  TxBaseRecord rec(0x01BA, {0, 0, 0, 0, 0, 0, 0, 0});
  TxBaseRecord* cur = &rec;
  int32_t pos = 6;
  TExcelString s = TExcelString::Create(TStrLenLength::is16bits, cur, pos, true);
  EXPECT_TRUE(s.IsNull());
  EXPECT_EQ(pos, 8);
}

TEST(ExcelStringRead, BadInputIsRefusedBeforeAllocating) {
  struct Case {
    const char* what;
    TBytes data;
    TXlsErr error;
  };
  const Case cases[] = {
      {"far-east size beyond the record", {1, 0, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, TXlsErr::ErrExcelInvalid},
      {"run count beyond the record", {1, 0, 0x08, 0xFF, 0xFF, 'a'}, TXlsErr::ErrExcelInvalid},
      {"characters beyond the record", {9, 0, 0x00, 'a', 'b'}, TXlsErr::ErrExcelInvalid},
      {"count cut by the end", {5}, TXlsErr::ErrReadingRecord},
  };
  for (const Case& c : cases) {
    TxBaseRecord rec(0x00FC, c.data);
    TxBaseRecord* cur = &rec;
    int32_t pos = 0;
    EXPECT_EQ(XlsErrorOf([&] { TExcelString::Create(TStrLenLength::is16bits, cur, pos, true); }), c.error)
        << c.what;
  }
}

TEST(ExcelStringRead, HalfAWideCharacterAtTheEndOfAPartIsAReadingError) {
  auto rec = ChainOf(0x00FC, {{2, 0, 0x01, 'a', 0, 'b'}, {0x01, 0}});
  TxBaseRecord* cur = rec.get();
  int32_t pos = 0;
  EXPECT_EQ(XlsErrorOf([&] { TExcelString::Create(TStrLenLength::is16bits, cur, pos, true); }),
            TXlsErr::ErrReadingRecord);
}

TEST(ExcelStringWrite, RunBytesSetTheRichBitAndRoundTrip) {
  TExcelString s = TExcelString::Create(TStrLenLength::is16bits, u"Hello", TBytes{0, 0, 5, 0, 2, 0, 6, 0}, false);
  EXPECT_TRUE(s.HasRichText());
  EXPECT_EQ(s.TotalSize(), 2 + 1 + 2 + 5 + 8);
  TBytes out(size_t(s.TotalSize()));
  s.CopyToPtr(out, 0);
  TxBaseRecord rec(0x00FC, out);
  TxBaseRecord* cur = &rec;
  int32_t pos = 0;
  EXPECT_EQ(TExcelString::Create(TStrLenLength::is16bits, cur, pos, true), s);
  EXPECT_THROW(TExcelString::Create(TStrLenLength::is16bits, u"x", TBytes{1, 2, 3}, false), ERangeError);
}

TEST(StringRecordData, SplitsAtTheRecordLimitWithoutCuttingCharacters) {
  // 8216 Latin characters fill one record of 8219 data bytes exactly.
  TStringRecordData one(UString(8216, u'a'));
  ASSERT_EQ(one.Values.size(), 1u);
  EXPECT_EQ(one.Length(), 8223);

  TStringRecordData two(UString(8217, u'a'));
  TPositionStream out;
  two.SaveToStream(out);
  auto recs = SplitRecords(out.Bytes);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].first, 0x0207);
  EXPECT_EQ(recs[0].second.size(), 8219u);
  EXPECT_EQ(recs[1].first, 0x003C);
  EXPECT_EQ(recs[1].second, TBytes({0x00, 'a'}));
  EXPECT_EQ(int32_t(out.Bytes.size()), two.Length());

  // A wide text: every part starts with 0x01 and holds whole characters;
  // read back through a record chain it gives the text.
  UString wide = u"\u3042" + UString(9000, u'b');
  TStringRecordData w(wide);
  TPositionStream wout;
  w.SaveToStream(wout);
  auto parts = SplitRecords(wout.Bytes);
  ASSERT_EQ(parts.size(), 3u);
  std::vector<TBytes> datas;
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_LE(parts[i].second.size(), 8219u);
    if (i > 0) {
      EXPECT_EQ(parts[i].second[0], 0x01);
      EXPECT_EQ(parts[i].second.size() % 2, 1u);
    }
    datas.push_back(parts[i].second);
  }
  auto chain = ChainOf(0x0207, datas);
  TStringRecord rec(0x0207, chain->Data, chain->ContinueRec);
  EXPECT_EQ(rec.Value(), wide);
  EXPECT_EQ(rec.TotalSize(), 0);
}

TEST(StringRecord, CreatedFromTextReadsItBack) {
  TStringRecord rec(u"r\u00E9sum\u00E9");
  EXPECT_EQ(rec.Data, TBytes({6, 0, 0, 'r', 0xE9, 's', 'u', 'm', 0xE9}));
  EXPECT_EQ(rec.Value(), u"r\u00E9sum\u00E9");
  EXPECT_EQ(rec.DoCopyTo(nullptr), nullptr);
}

TEST(StringRecordData, PocketExcelOnlyForASingleRecord) {
  testing_support::TMemoryPxlStream small, big;
  TStringRecordData(u"ab").SaveToPxl(small);
  EXPECT_EQ(small.Bytes, TBytes({7, 2, 0, 'a', 0, 'b', 0}));
  TStringRecordData(UString(9000, u'a')).SaveToPxl(big);
  EXPECT_TRUE(big.Bytes.empty());
}

TEST(Biff5Strings, RebuiltInBiff8LayoutWithTheirCodePage) {
  TEncoding cp1252(1252, false);
  // A 2-byte prefix, then a BIFF5 string with a 1-byte count in code page 1252.
  TBytes biff5 = {9, 8, 3, 'a', 0x80, 'c'};
  EXPECT_EQ(StrOps::GetBiff8StringFromBiff5(false, biff5, 2, &cp1252),
            TBytes({9, 8, 3, 0, 0x01, 'a', 0, 0xAC, 0x20, 'c', 0}));
  EXPECT_EQ(StrOps::GetBiff8StringFromBiff5(false, TBytes{9, 8, 1, 'z'}, 2, &cp1252),
            TBytes({9, 8, 1, 0, 0x00, 'z'}));
  EXPECT_TRUE(StrOps::GetBiff8StringFromBiff5(false, TBytes{}, 2, &cp1252).empty());
}

} }  // namespace
}  // namespace dedodiv
