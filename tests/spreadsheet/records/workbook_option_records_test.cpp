#include "spreadsheet/records/workbook_option_records.h"

#include <gtest/gtest.h>

#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TPositionStream;

TEST(Window1Record, DefaultsAndTheSaveFixes) {
  TWindow1Record w;
  EXPECT_EQ(w.Data, TBytes({0, 0, 0, 0, 0xF9, 0x51, 0x47, 0x31, 0x38, 0, 0, 0, 0, 0, 1, 0, 0x58, 0x02}));

  TBytes loaded = w.Data;
  loaded[4] = loaded[5] = 0;  // width 0
  loaded[9] = 0x80;            // a bit in the upper half of the options
  TWindow1Record rec(TWindow1Record::RecordId, loaded);
  EXPECT_EQ(rec.Get_dxWin(), 1);
  TSaveData save;
  TPositionStream out;
  rec.SaveToStream(out, save, 0);
  TBytes expected = loaded;
  expected[4] = 1;
  expected[9] = 0;
  EXPECT_EQ(out.Bytes, RecordBytes(0x003D, expected));
  EXPECT_EQ(int32_t(out.Bytes.size()), rec.TotalSize());

  save.ExcludedRecords.Include(TExcludedRecords::SheetSelected);
  TPositionStream none;
  rec.SaveToStream(none, save, 0);
  EXPECT_TRUE(none.Bytes.empty());

  rec.Set_ActiveSheet(3);
  EXPECT_EQ(rec.Get_ActiveSheet(), 3);
  EXPECT_EQ(rec.Get_TabsSelected(), 1);
}

TEST(Window1Record, CopyKeepsItsOwnXlsxElements) {
  TWindow1Record w;
  TFutureStorageRecord item{u"<x/>", {}};
  w.AddFutureStorage(&item);
  auto copy = w.DoCopyTo(nullptr);
  auto* c = dynamic_cast<TWindow1Record*>(copy.get());
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->FutureStorage, nullptr);
  EXPECT_NE(c->FutureStorage.get(), w.FutureStorage.get());
  EXPECT_EQ(c->FutureStorage->Records, w.FutureStorage->Records);
}

TEST(RecalcIdRecord, BuildsPerVersion) {
  TSaveData save;
  TPositionStream out;
  TRecalcIdRecord::SaveToStream(out, save, TRecalcVersion::Excel2010);
  EXPECT_EQ(out.Bytes, RecordBytes(0x01C1, {0xC1, 0x01, 0, 0, 0xD5, 0x38, 0x02, 0x00}));  // 145621
  EXPECT_EQ(TRecalcIdRecord::GetBuildId(TRecalcVersion::LatestKnownExcelVersion), 191029u);
  EXPECT_THROW(TRecalcIdRecord::GetBuildId(TRecalcVersion::SameAsInputFile), EDedoDivCoreException);

  TRecalcIdRecord shortRec(TRecalcIdRecord::RecordId, TBytes{1, 2});
  EXPECT_EQ(shortRec.Get_RecalcId(), 0u);
  shortRec.Set_RecalcId(7);
  EXPECT_EQ(shortRec.Data, TBytes({0xC1, 0x01, 0, 0, 7, 0, 0, 0}));
}

TEST(BookExtRecord, FlagBitsAndShortRecords) {
  TBookExtRecord b;
  EXPECT_EQ(b.DataSize(), 22);
  EXPECT_EQ(b.GetCardinal(12), 22u);
  EXPECT_TRUE(b.Get_ShowInkAnnotation());
  b.Set_FilterPrivacy(true);
  b.Set_ShowPivotChartFilter(true);
  EXPECT_EQ(b.GetWord(16), 0x0004);
  EXPECT_EQ(b.Data[21], 0x04);

  TBookExtRecord shortRec(TBookExtRecord::RecordId, FutureRecordData(TBookExtRecord::RecordId, 20));
  EXPECT_FALSE(shortRec.Get_ShowInkAnnotation());
  shortRec.Set_PublishedBookItems(true);  // not written, no error
  EXPECT_EQ(shortRec.DataSize(), 20);
  EXPECT_FALSE(shortRec.Get_PublishedBookItems());
}

TEST(BookBoolRecord, OptionsAndUpdateLinks) {
  TBookBoolRecord b;
  EXPECT_TRUE(b.Get_SaveExternalLinkValues());
  b.SetFlag(TBookBoolOption::HideBorderUnselLists, true);
  EXPECT_EQ(b.GetWord(0), 0x0100);
  b.Set_SaveExternalLinkValues(false);
  b.Set_UpdateLinks(TUpdateLinkOption::SilentlyUpdate);
  EXPECT_EQ(b.GetWord(0), 0x0141);
  b.Set_UpdateLinks(TUpdateLinkOption(3));
  EXPECT_EQ(b.Get_UpdateLinks(), TUpdateLinkOption::SilentlyUpdate);
  EXPECT_FALSE(b.Get_SaveExternalLinkValues());
}

TEST(MTRSettingsRecord, ThreadCounts) {
  TMTRSettingsRecord m;
  EXPECT_EQ(m.Get_NumberOfThreads(), -1);
  struct Case {
    int32_t set, get;
  } cases[] = {{2000, 1024}, {-1, -1}, {0, 0}, {4, 4}, {-7, -1}};
  for (const Case& c : cases) {
    m.Set_NumberOfThreads(c.set);
    EXPECT_EQ(m.Get_NumberOfThreads(), c.get) << c.set;
  }
  TBytes loaded = FutureRecordData(TMTRSettingsRecord::RecordId, 24);
  loaded[12] = 1;
  loaded[16] = 1;
  std::unique_ptr<TContinueRecord> none;
  TMTRSettingsRecord rec(TMTRSettingsRecord::RecordId, loaded, none);
  EXPECT_EQ(rec.Get_NumberOfThreads(), 1);
}

TEST(FlagRecords, DefaultsReadAsTheRecordsAbsence) {
  TCompat12Record compat;
  EXPECT_TRUE(compat.Get_CompatCheck());
  compat.Set_CompatCheck(false);
  EXPECT_EQ(compat.GetCardinal(12), 1u);
  TCompressPicturesRecord pictures;
  EXPECT_FALSE(pictures.Get_Compression());
  EXPECT_EQ(pictures.Data[15], 0x01);
  pictures.Set_Compression(true);
  EXPECT_TRUE(pictures.Get_Compression());
  TForceFullCalculationRecord full;
  EXPECT_FALSE(full.Get_FullRecalc());
  full.Set_FullRecalc(true);
  EXPECT_TRUE(full.Get_FullRecalc());
  auto copy = full.DoCopyTo(nullptr);
  EXPECT_TRUE(dynamic_cast<TForceFullCalculationRecord&>(*copy).Get_FullRecalc());
  EXPECT_EQ(copy->TotalSize(), 20);
}

} }  // namespace
}  // namespace dedodiv
