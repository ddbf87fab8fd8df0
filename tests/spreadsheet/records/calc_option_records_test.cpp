#include "spreadsheet/records/calc_option_records.h"

#include <gtest/gtest.h>

#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TMemoryDataStream;

TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(OptionWriters, EveryOneValueRecordByteForByte) {
  TMemoryDataStream s;
  TCalcModeRecord::SaveRecord(s, TSheetCalcMode::AutomaticExceptTables);
  TCalcCountRecord::SaveRecord(s, 100);
  TRefModeRecord::SaveRecord(s, true);
  TIterationRecord::SaveRecord(s, false);
  TDeltaRecord::SaveRecord(s, 0.001);
  TSaveRecalcRecord::SaveRecord(s, true);
  TPrecisionRecord::SaveRecord(s, true);
  TPrecisionRecord::SaveRecord(s, false);
  T1904Record::SaveRecord(s, true);
  TBackupRecord::SaveRecord(s, false);
  TRefreshAllRecord::SaveRecord(s, true);
  TUsesELFsRecord::SaveRecord(s, false);
  THideObjRecord::SaveRecord(s, THideObj::HideAll);
  TGridSetRecord::SaveRecord(s, true);
  TUnitsRecord::SaveRecord(s, 0);
  TAutoFilterInfoRecord::SaveRecord(s, 3);
  TInternationalRecord::SaveRecord(s);
  TDSFRecord::SaveDSF(s);
  TTemplateRecord::SaveNewRecord(s);
  TFilterModeRecord::SaveRecord(s);
  EXPECT_EQ(s.Bytes, Join({RecordBytes(0x000D, {2, 0}), RecordBytes(0x000C, {100, 0}), RecordBytes(0x000F, {1, 0}),
                           RecordBytes(0x0011, {0, 0}),
                           RecordBytes(0x0010, {0xFC, 0xA9, 0xF1, 0xD2, 0x4D, 0x62, 0x50, 0x3F}),
                           RecordBytes(0x005F, {1, 0}), RecordBytes(0x000E, {0, 0}), RecordBytes(0x000E, {1, 0}),
                           RecordBytes(0x0022, {1, 0}), RecordBytes(0x0040, {0, 0}), RecordBytes(0x01B7, {1, 0}),
                           RecordBytes(0x0160, {0, 0}), RecordBytes(0x008D, {2, 0}), RecordBytes(0x0082, {1, 0}),
                           RecordBytes(0x1001, {0, 0}), RecordBytes(0x009D, {3, 0}), RecordBytes(0x0061, {0, 0}),
                           RecordBytes(0x0161, {0, 0}), RecordBytes(0x0060, {}), RecordBytes(0x009B, {})}));
  EXPECT_EQ(TTemplateRecord::GetSize(false), 0);
  EXPECT_EQ(TTemplateRecord::GetSize(true), 4);
  EXPECT_EQ(TDeltaRecord::StandardSize, 12);
}

TEST(OptionWriters, PrecisionIsStoredInverted) {
  EXPECT_TRUE(TPrecisionRecord::PrecisionAsDisplayed({0, 0}));
  EXPECT_FALSE(TPrecisionRecord::PrecisionAsDisplayed({1, 0}));
  EXPECT_TRUE(TPrecisionRecord::PrecisionAsDisplayed({2, 0}));  // a bool record holding 2 reads as false
  TMemoryDataStream s;
  TPrecisionRecord::SaveRecord(s, TPrecisionRecord::PrecisionAsDisplayed({0, 0}));
  EXPECT_EQ(s.Bytes, RecordBytes(0x000E, {0, 0}));
  for (int v : {-1, 3, 100}) EXPECT_FALSE(TUpdateLinkOptionRTTI(v));
  for (int v : {0, 1, 2}) EXPECT_TRUE(TUpdateLinkOptionRTTI(v));
}

// Collects which bytes were written without encryption.
class TRawMarkingStream : public TMemoryDataStream {
 public:
  std::vector<uint8_t> Plain;
  void WriteRaw(const uint8_t* b, size_t n) override {
    TMemoryDataStream::WriteRaw(b, n);
    Plain.insert(Plain.end(), b, b + n);
  }
};

TEST(InterfaceHeader, EmptyDataIsCodePage1200AndStaysPlain) {
  std::unique_ptr<TContinueRecord> chain = std::make_unique<TContinueRecord>(0x003C, TBytes{9, 9});
  TInterfaceHdrRecord r(0x00E1, {}, chain);
  EXPECT_EQ(chain, nullptr);
  TRawMarkingStream s;
  TSaveData sd;
  r.SaveToStream(s, sd, 0);
  EXPECT_EQ(s.Bytes, RecordBytes(0x00E1, {0xB0, 0x04}));
  EXPECT_EQ(s.Plain, (TBytes{0xB0, 0x04}));
  EXPECT_EQ(r.TotalSize(), 6);  // the chain is not written, so not counted
  auto copy = r.DoCopyTo(nullptr);
  EXPECT_NE(dynamic_cast<TInterfaceHdrRecord*>(copy.get()), nullptr);
}

TEST(FilterRecords, AutoFilter12SortDataAndQueryIds) {
  std::unique_ptr<TContinueRecord> none;
  TBytes af(60, 0);
  for (int i = 40; i < 44; ++i) af[i] = 0xFF;
  for (int i = 0; i < 16; ++i) af[44 + i] = static_cast<uint8_t>(i + 1);
  TAutoFilter12Record sheetFilter(0x087E, af, none);
  EXPECT_TRUE(sheetFilter.Get_IsSheetAutoFilter());
  TGUID g = sheetFilter.Get_CustomView();
  EXPECT_EQ(g.D1, 0x04030201u);
  EXPECT_EQ(g.D2, 0x0605);
  EXPECT_EQ(g.D3, 0x0807);
  EXPECT_EQ(g.D4[7], 16);
  af[40] = 7;
  TAutoFilter12Record tableFilter(0x087E, af, none);
  EXPECT_FALSE(tableFilter.Get_IsSheetAutoFilter());

  TBytes sd(14, 0);
  sd[12] = 0x28;  // bits 3..5 = 5
  TSortDataRecord sort(0x0895, sd, none);
  EXPECT_EQ(sort.spf(), 5);

  for (int id : {0x00CD, 0x00DC, 0x01AD, 0x0802, 0x0803, 0x0804, 0x0805, 0x0806, 0x0807, 0x080A, 0x0864, 0x0895})
    EXPECT_TRUE(TQSIRecord::IsQuery(id)) << id;
  for (int id : {0x0896, 0x0808, 0x0809, 0x00CE, 0})
    EXPECT_FALSE(TQSIRecord::IsQuery(id)) << id;
}

} }  // namespace
}  // namespace dedodiv
