#include "spreadsheet/records/workbook_records.h"

#include <gtest/gtest.h>

#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

TBytes Written(TBaseRecord& rec, TSaveData& save, TPositionStream* into = nullptr) {
  TPositionStream local;
  TPositionStream& out = into ? *into : local;
  rec.SaveToStream(out, save, 0);
  EXPECT_EQ(int32_t(out.Bytes.size()), rec.TotalSize());
  return out.Bytes;
}

TEST(BofRecord, NewWorkbookBofAndTheVersionRewriteOnSave) {
  auto bof = TBOFRecord::CreateEmptyWorkbook(4, -1);
  EXPECT_EQ(bof->Data, TBytes({0x00, 0x06, 0x05, 0x00, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01, 0x00, 0x06, 0x04,
                               0x00, 0x00}));
  TSaveData save;
  save.BiffVersion = TXlsBiffVersion::Excel2003;
  TPositionStream out;
  TBytes bytes = Written(*bof, save, &out);
  EXPECT_EQ(TBytes(bytes.begin() + 8, bytes.begin() + 18),
            TBytes({0x1C, 0x20, 0xCD, 0x07, 0xC9, 0xC0, 0x00, 0x00, 0x06, 0x03}));
  ASSERT_EQ(out.RawRanges.size(), 1u);  // the data is never enciphered
  EXPECT_EQ(out.RawRanges[0], std::make_pair(size_t(4), size_t(16)));

  // A loaded BOF of another build is saved with this library's.
  TBytes loaded = bof->Data;
  loaded[4] = 0x11;
  loaded[13] = 0x08;
  TBOFRecord other(TBOFRecord::RecordId, loaded);
  TSaveData save2007;
  EXPECT_EQ(Written(other, save2007), testing_support::RecordBytes(0x0809, bof->Data));

  save.ExcludedRecords.Include(TExcludedRecords::Version);
  TPositionStream none;
  bof->SaveToStream(none, save, 0);
  EXPECT_TRUE(none.Bytes.empty());
}

TEST(BofRecord, FileFormatFromTheVersionBytes) {
  struct Case {
    int32_t lastEdited, rupBuild;
    uint8_t version, byte10;
    TExcelFileFormat format;
  };
  const Case cases[] = {
      {4, -1, 4, 1, TExcelFileFormat::v2007},   {5, -1, 6, 1, TExcelFileFormat::v2010},
      {7, 14000, 7, 1, TExcelFileFormat::v2013}, {7, 14420, 8, 2, TExcelFileFormat::v2016},
      {7, 16730, 8, 2, TExcelFileFormat::v2023},
  };
  for (const Case& c : cases) {
    auto bof = TBOFRecord::CreateEmptyWorkbook(c.lastEdited, c.rupBuild);
    EXPECT_EQ(bof->Data[13], c.version) << c.rupBuild;
    EXPECT_EQ(bof->Data[10], c.byte10) << c.rupBuild;
    EXPECT_EQ(bof->BiffFileFormat(), c.format) << c.rupBuild;
  }
  EXPECT_EQ(TBOFRecord::CreateEmptyWorkbook(7, 100)->Data[9] & 0xC0, 0xC0);
  EXPECT_EQ(TBOFRecord::CreateEmptyWorksheet(TSheetType::Chart)->BOFType(), 0x0020);
  EXPECT_EQ(TBOFRecord::CreateEmptyWorksheet(TSheetType::Dialog)->BOFType(), 0x0010);
  EXPECT_EQ(TBOFRecord::CreateFromBiff5(TBytes{0, 5, 0x40, 0})->BOFType(), 0x0040);
}

TEST(BofRecord, OtherVersionsAndShortDataAreRefused) {
  EXPECT_EQ(XlsErrorOf([] { TBOFRecord(0x0809, TBytes{0x00, 0x05, 0x10, 0x00}); }), TXlsErr::ErrInvalidVersion);
  EXPECT_EQ(XlsErrorOf([] { TBOFRecord(0x0809, TBytes{0x00}); }), TXlsErr::ErrInvalidVersion);
  TBOFRecord shortBof(0x0809, TBytes{0x00, 0x06, 0x10, 0x00});
  TSaveData save;
  EXPECT_EQ(Written(shortBof, save).size(), 20u);
}

TEST(BoundSheet, ReadsWritesAndKeepsTheOffsetUnenciphered) {
  TBytes data = {0x10, 0x20, 0x00, 0x00, 0x01, 0x00, 3, 0x01, 0x42, 0x00, 0x01, 0x4E, 0x31, 0x00};
  std::unique_ptr<TContinueRecord> chain = std::make_unique<TContinueRecord>(0x3C, TBytes{1});
  TBoundSheetRecord rec(0x0085, data, chain);
  EXPECT_EQ(chain, nullptr);
  EXPECT_EQ(rec.SheetName(), u"B\u4E01" u"1");
  EXPECT_EQ(rec.GetOffset(), 0x2010);
  TSaveData save;
  TPositionStream out;
  EXPECT_EQ(Written(rec, save, &out), testing_support::RecordBytes(0x0085, data));
  EXPECT_EQ(out.RawRanges, (std::vector<std::pair<size_t, size_t>>{{4, 4}}));

  rec.SetSheetName(u"Plain");
  rec.SetOffset(70000);
  auto copy = rec.DoCopyTo(nullptr);
  TBytes bytes = Written(*copy, save);
  EXPECT_EQ(bytes, testing_support::RecordBytes(
                       0x0085, {0x70, 0x11, 0x01, 0x00, 0x01, 0x00, 5, 0x00, 'P', 'l', 'a', 'i', 'n'}));
  EXPECT_EQ(XlsErrorOf([&] {
              rec.SetSheetName(UString(256, u'x'));
              rec.TotalSize();
            }),
            TXlsErr::ErrInvalidStringRecord);
}

TEST(BoundSheetList, VisibilityKeepsTheOtherBits) {
  TBoundSheetRecordList list;
  list.Add(std::make_unique<TBoundSheetRecord>(0, uint16_t(0x0205), u"S"));
  EXPECT_EQ(list.GetSheetVisible(0), TXlsSheetVisible::Hidden);
  list.SetSheetVisible(0, TXlsSheetVisible::Visible);
  EXPECT_EQ(list.Item(0)->OptionFlags, 0x0204);
  list.SetSheetVisible(0, TXlsSheetVisible::VeryHidden);
  EXPECT_EQ(list.GetSheetVisible(0), TXlsSheetVisible::VeryHidden);
  list.Item(0)->OptionFlags = 0x0003;
  EXPECT_EQ(list.GetSheetVisible(0), TXlsSheetVisible::Visible);
}

TEST(CodeName, ValidationOrderAndRoots) {
  EXPECT_TRUE(TCodeNameRecord::Validate(u"", true));
  EXPECT_TRUE(TCodeNameRecord::Validate(u"a1", true));
  EXPECT_EQ(XlsErrorOf([] { TCodeNameRecord::Validate(u"a b", true); }), TXlsErr::ErrInvalidCodeNameChar);
  try {
    TCodeNameRecord::Validate(u"a b", true);
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_NE(e.Message().find(u"position 1 "), UString::npos);
  }
  EXPECT_EQ(XlsErrorOf([] { TCodeNameRecord::Validate(u"1abc", true); }), TXlsErr::ErrInvalidCodeNameStart);
  // The start is checked before the length.
  EXPECT_EQ(XlsErrorOf([] { TCodeNameRecord::Validate(u"_" + UString(40, u'a'), true); }),
            TXlsErr::ErrInvalidCodeNameStart);
  EXPECT_EQ(XlsErrorOf([] { TCodeNameRecord::Validate(UString(32, u'a'), true); }), TXlsErr::ErrInvalidCodeNameLen);
  EXPECT_TRUE(TCodeNameRecord::Validate(UString(31, u'a'), true));
  EXPECT_FALSE(TCodeNameRecord::Validate(u"a-b", false));

  EXPECT_EQ(TCodeNameRecord::GetRoot(u"1-Data sheet"), u"Data_sheet");
  EXPECT_EQ(TCodeNameRecord::GetRoot(u"12345"), u"Sheet");
  EXPECT_EQ(TCodeNameRecord::GetRoot(u""), u"Sheet");
  EXPECT_EQ(TCodeNameRecord::GetRoot(UString(30, u'b')), UString(25, u'b'));
  EXPECT_EQ(TCodeNameRecord::GetRoot(UString(26, u'1') + u"x"), u"Sheet");
}

TEST(CodeName, RecordHoldsTheNameAsAString) {
  TCodeNameRecord rec(u"ThisWorkbook");
  EXPECT_EQ(rec.Get_SheetName(), u"ThisWorkbook");
  EXPECT_EQ(rec.Data[2], 0x00);  // 8-bit characters
  auto copy = rec.DoCopyTo(nullptr);
  ASSERT_NE(dynamic_cast<TCodeNameRecord*>(copy.get()), nullptr);
  EXPECT_EQ(static_cast<TCodeNameRecord*>(copy.get())->Get_SheetName(), u"ThisWorkbook");
}

TEST(StructureRecords, PocketExcelForms) {
  testing_support::TMemoryPxlStream out;
  TPxlSaveData pxl;
  TBOFRecord::CreateEmptyWorksheet(TSheetType::Worksheet)->SaveToPxl(out, 0, pxl);
  TEOFRecord().SaveToPxl(out, 0, pxl);
  TBoundSheetRecord(0, 0x0000, u"Ab").SaveToPxl(out, 0, pxl);
  TBoundSheetRecord(0, 0x0200, u"Chart").SaveToPxl(out, 0, pxl);
  EXPECT_EQ(out.Bytes, TBytes({9, 0x0F, 0x01, 0x10, 0x00, 10, 0x85, 0, 2, 'A', 'b'}));
}

} }  // namespace
}  // namespace dedodiv
