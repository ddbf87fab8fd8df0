#include "spreadsheet/formats/font_record.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TMemoryDataStream;
using testing_support::TMemoryPxlStream;

TZozFont Font(const std::u16string& name, int size20 = 200) {
  TZozFont f = TZozFont::Create();
  f.FName = name;
  f.FSize20 = size20;
  return f;
}

std::vector<uint8_t> Save(TFontRecord& rec) {
  TMemoryDataStream out;
  TSaveData save;
  rec.SaveToStream(out, save, 0);
  return out.Bytes;
}

TEST(FontRecord, FileRecordsRoundTripByteForByte) {
  // height, flags, colour, weight, escapement, underline, family, charset, reserved, name
  const std::vector<TBytes> cases = {
      {0xC8, 0, 0, 0, 0xFF, 0x7F, 0x90, 1, 0, 0, 0, 0, 0, 0, 5, 0, 'A', 'r', 'i', 'a', 'l'},
      // italic + single underline (flags 0x0006), bold, superscript, red (10), family 2, charset 128
      {0xDC, 0, 6, 0, 10, 0, 0xBC, 2, 1, 0, 1, 2, 0x80, 0, 7, 0, 'C', 'a', 'l', 'i', 'b', 'r', 'i'},
      // reserved bit 0 and reserved byte kept, strikeout/outline/shadow/condense/extend, double accounting
      {0x40, 1, 0xF9, 0, 8, 0, 0x90, 1, 2, 0, 0x22, 0, 0, 7, 2, 1, 0x42, 0x30, 0x44, 0x30},
  };
  for (const TBytes& data : cases) {
    TFontRecord rec(Xlr::FONT, data);
    EXPECT_EQ(Save(rec), RecordBytes(Xlr::FONT, data));
    EXPECT_EQ(rec.TotalSize(), static_cast<int32_t>(data.size()) + 4);
  }
}

TEST(FontRecord, ReadingDecodesTheFields) {
  TFontRecord rec(Xlr::FONT, {0xDC, 0, 6, 0, 10, 0, 0xBC, 2, 2, 0, 1, 2, 0x80, 0, 1, 0, 'C'});
  EXPECT_EQ(rec.FName, u"C");
  EXPECT_EQ(rec.FStyle, (TZozFontStyleSet{TZozFontStyles::Bold, TZozFontStyles::Italic, TZozFontStyles::Subscript}));
  EXPECT_EQ(rec.FUnderline, TZozUnderline::Single);
  EXPECT_EQ(rec.FSize20, 220);
  EXPECT_EQ(rec.FCharSet, 0x80);
}

TEST(FontRecord, WritingNormalisesSizeWeightAndEscapement) {
  // weight 600 is not bold and is written as 400
  TFontRecord w600(Xlr::FONT, {0xC8, 0, 0, 0, 0xFF, 0x7F, 0x58, 2, 0, 0, 0, 0, 0, 0, 1, 0, 'A'});
  auto bytes = Save(w600);
  EXPECT_EQ(bytes[4 + 6], 0x90);
  EXPECT_EQ(bytes[4 + 7], 0x01);

  TZozFont f = Font(u"A", 0);
  f.FStyle = {TZozFontStyles::Superscript, TZozFontStyles::Subscript};
  TFontRecord small(f);
  bytes = Save(small);
  EXPECT_EQ(bytes[4], 20);       // height raised to 1 pt
  EXPECT_EQ(bytes[4 + 8], 2);    // subscript wins
  EXPECT_EQ(bytes[4 + 4], 0xFF);  // automatic colour 0x7FFF
  EXPECT_EQ(bytes[4 + 5], 0x7F);
  TFontRecord big(Font(u"A", 10000));
  bytes = Save(big);
  EXPECT_EQ(bytes[4] | (bytes[5] << 8), 8180);
  EXPECT_EQ(big.FSize20, 10000);  // the stored size is kept
}

TEST(FontRecord, PocketExcelFormWritesAutomaticColourAs255) {
  TFontRecord rec(Font(u"Ab"));
  TMemoryPxlStream out;
  TPxlSaveData save;
  rec.SaveToPxl(out, 0, save);
  ASSERT_EQ(out.Bytes.size(), 1u + 14 + 3);
  EXPECT_EQ(out.Bytes[0], 0x31);
  EXPECT_EQ(out.Bytes[1 + 4], 255);
  EXPECT_EQ(out.Bytes[1 + 5], 0);
  EXPECT_EQ(out.Bytes[15], 2);
}

TEST(FontRecord, ShortOrTruncatedRecordIsARangeError) {
  EXPECT_THROW(TFontRecord(Xlr::FONT, {0xC8, 0, 0}), ERangeError);
  EXPECT_THROW(TFontRecord(Xlr::FONT, {0xC8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 'A'}),
               ERangeError);
}

TEST(FontRecord, Biff5NamesAreReadInTheWorkbookCodePage) {
  // A name of 15 bytes in code page 932 that is 7 characters long.
  TBytes data = {0xC8, 0, 0, 0, 0xFF, 0x7F, 0x90, 1, 0, 0, 0, 0, 0x80, 0, 15};
  for (uint8_t b : {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E})
    data.push_back(b);
  TEncoding cp932(932);
  TFontRecord rec(Xlr::FONT, data, &cp932);
  const UString name = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
  EXPECT_EQ(rec.FName, name);
  EXPECT_EQ(rec.FCharSet, 0x80);
  // Written back in the BIFF8 form: 8-bit count of characters, wide option.
  auto bytes = Save(rec);
  ASSERT_EQ(bytes.size(), 4u + 14 + 2 + 2 * name.size());
  EXPECT_EQ(bytes[4 + 14], name.size());
  EXPECT_EQ(bytes[4 + 15], 1);
  // A count past the end is refused, never read.
  data[14] = 16;
  EXPECT_THROW(TFontRecord(Xlr::FONT, data, &cp932), ERangeError);
}

TEST(FontRecord, CopyIsReusableAndNotMarkedCopied) {
  TFontRecord rec(Font(u"X"), false);
  rec.CopiedTo = 7;
  auto copy = rec.DoCopyTo(nullptr);
  auto* font = dynamic_cast<TFontRecord*>(copy.get());
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->Reuse);
  EXPECT_EQ(font->CopiedTo, -1);
  EXPECT_TRUE(font->Equals(&rec));
}

class FontListTest : public ::testing::Test {
 protected:
  // Fonts F0..F5 at positions 0..5, external indexes 0,1,2,3,5,6.
  void SetUp() override {
    for (int i = 0; i < 6; ++i) list.AddFont(Font(u"F" + std::u16string(1, char16_t(u'0' + i))));
  }
  TFontRecordList list;
};

TEST_F(FontListTest, ExternalIndexesSkipFour) {
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.AddFont(Font(u"F4")), 5);
  EXPECT_EQ(list.AddFont(Font(u"F3")), 3);
  EXPECT_EQ(list.GetFont(4).FName, u"F0");
  EXPECT_EQ(list.GetFont(6).FName, u"F5");
  EXPECT_EQ(list.GetFont(7).FName, u"F0");
  EXPECT_EQ(list.GetFont(-1).FName, u"F0");
  EXPECT_EQ(list.AddFont(Font(u"F6")), 7);
  EXPECT_EQ(list.Count(), 7);
}

TEST_F(FontListTest, EqualFontsShareAndCaseMatters) {
  EXPECT_EQ(list.AddFont(Font(u"New")), list.AddFont(Font(u"New")));
  EXPECT_EQ(list.Count(), 7);
  EXPECT_NE(list.AddFont(Font(u"NEW")), list.AddFont(Font(u"New")));
  EXPECT_EQ(list.Count(), 8);
}

TEST_F(FontListTest, NotReusableFontsAreNeverShared) {
  int32_t idx = list.AddNotReusableFont(std::make_unique<TFontRecord>(Font(u"Solo"), false));
  EXPECT_EQ(idx, 7);
  EXPECT_EQ(list.AddFont(Font(u"Solo")), 8);
}

TEST_F(FontListTest, ChangesThroughTheListKeepTheCacheRight) {
  // Replacing position 1 drops F1 from the cache and makes the new font findable.
  list.SetFont(1, Font(u"G"));
  EXPECT_EQ(list.AddFont(Font(u"G")), 1);
  EXPECT_EQ(list.AddFont(Font(u"F1")), 7);
  // Changing a colour through the record invalidates the cache.
  TFontRecord* r = list.GetFontRecord(2);
  r->SetColor(list, TExcelColor::FromBiff8ColorIndex(10));
  TZozFont red = Font(u"F2");
  red.FColor = TExcelColor::FromBiff8ColorIndex(10);
  EXPECT_EQ(list.AddFont(red), 2);
  // Deleting the font behind a cached entry drops the cache.
  list.Delete(0);
  int32_t expected = TFontRecordList::ExternalIndex(list.Count());
  EXPECT_EQ(list.AddFont(Font(u"F0")), expected);
}

TEST(FontList, EmptyListGivesTheDefaultFontAndRefusesRecords) {
  TFontRecordList list;
  EXPECT_EQ(list.GetFont(0).FName, u"Arial");
  EXPECT_EQ(list.GetFont(0).FSize20, 200);
  EXPECT_THROW(list.GetFontRecord(0), EDedoDivZizAduzuviException);
}

TEST(FontList, PocketExcelMergeReplacesFirstFontAndAppendsTheRest) {
  TFontRecordList list, pxl;
  list.AddFont(Font(u"A"));
  list.AddFont(Font(u"B"));
  pxl.AddFont(Font(u"P0"));
  pxl.AddFont(Font(u"P1"));
  list.MergeFromPxlFont(pxl);
  EXPECT_EQ(pxl.Count(), 0);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetFont(0).FName, u"P0");
  EXPECT_EQ(list.GetFont(2).FName, u"P1");
}

} }  // namespace
}  // namespace dedodiv
