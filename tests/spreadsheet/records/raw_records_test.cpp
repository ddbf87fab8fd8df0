#include "spreadsheet/records/raw_records.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::SavedBytes;
using testing_support::TMemoryDataStream;

std::unique_ptr<TContinueRecord> Chain(std::initializer_list<TBytes> parts) {
  std::unique_ptr<TContinueRecord> head;
  TxBaseRecord* tail = nullptr;
  for (const TBytes& p : parts) {
    auto part = std::make_unique<TContinueRecord>(0x003C, p);
    TxBaseRecord* raw = part.get();
    if (tail)
      tail->AddContinue(std::move(part));
    else
      head = std::move(part);
    tail = raw;
  }
  return head;
}


TEST(RawRecords, PivotViewWithTwoContinuePartsIsWrittenBackAsRead) {
  auto chain = Chain({{4, 5, 6}, {7}});
  auto r = CreateRawRecord(0x00B0, {1, 2, 3}, chain);
  ASSERT_NE(dynamic_cast<TSxViewRecord*>(r.get()), nullptr);
  EXPECT_NE(dynamic_cast<TPivotTableRecord*>(r.get()), nullptr);
  EXPECT_EQ(chain, nullptr);
  TBytes expected = RecordBytes(0x00B0, {1, 2, 3});
  for (const TBytes& p : {RecordBytes(0x003C, {4, 5, 6}), RecordBytes(0x003C, {7})})
    expected.insert(expected.end(), p.begin(), p.end());
  EXPECT_EQ(SavedBytes(*r), expected);
  EXPECT_EQ(r->TotalSize(), static_cast<int32_t>(expected.size()));

  // The copy is of the same class, and independent.
  auto copy = r->DoCopyTo(nullptr);
  ASSERT_NE(dynamic_cast<TSxViewRecord*>(copy.get()), nullptr);
  static_cast<TxBaseRecord*>(copy.get())->ContinueRec->Data[0] = 99;
  EXPECT_EQ(SavedBytes(*r), expected);
}

TEST(RawRecords, EachIdGetsItsClassAndRoundTrips) {
  struct Case {
    int32_t id;
    const std::type_info& type;
  } cases[] = {
      {0x00B1, typeid(TPivotSheetRecord)},   {0x0810, typeid(TPivotSheetRecord)},
      {0x080A, typeid(TPivotSheetRecord)},   {0x00CD, typeid(TPivotCacheRecord)},
      {0x00E3, typeid(TPivotCacheRecord)},   {0x0881, typeid(TPivotCacheRecord)},
      {0x0858, typeid(TSxViewLinkRecord)},   {0x0859, typeid(TPivotChartBitsRecord)},
      {0x1048, typeid(TChartSBaseRefRecord)}, {0x0850, typeid(TFrtInfoRecord)},
      {0x0098, typeid(TLprRecord)},          {0x043C, typeid(TBigNameRecord)},
      {0x00AE, typeid(TScenManRecord)},      {0x00AF, typeid(TScenarioRecord)},
      {0x0090, typeid(TSortRecord)},         {0x0874, typeid(TDropDownObjIdsRecord)},
      {0x013F, typeid(TRRSortRecord)},       {0x015F, typeid(TLRngRecord)},
      {0x0050, typeid(TDConRecord)},         {0x0052, typeid(TDConNameRecord)},
      {0x0051, typeid(TDConRefRecord)},      {0x01B5, typeid(TDConBinRecord)},
      {0x0801, typeid(TWebPubRecord)},       {0x0868, typeid(TFeatRecord)},
      {0x0871, typeid(TFeatHdr11Record)},    {0x0878, typeid(TFeat1112Record)},
      {0x0877, typeid(TList12Record)},       {0x01C0, typeid(TExcel9FileRecord)},
      {0x01BD, typeid(TObNoMacrosRecord)},   {0x00DE, typeid(TOleObjectSizeRecord)},
      {0x00D3, typeid(TObProjRecord)},       {0x00B8, typeid(TDocRouteRecord)},
      {0x00B9, typeid(TRecipNameRecord)},    {0x01A9, typeid(TUserBViewRecord)},
      {0x080B, typeid(TWOptRecord)},         {0x01B9, typeid(TLelRecord)},
      {0x0898, typeid(TFnGroupRecord)},      {0x088A, typeid(TMetaDataRecord)},
      {0x0813, typeid(TRTDRecord)},          {0x0876, typeid(TDConnRecord)},
      {0x0897, typeid(TGUIDTypeLibRecord)},  {0x00EF, typeid(TPhoneticRecord)},
      {0x01B2, typeid(TDValRecord)},         {0x01BE, typeid(TDVRecord)},
  };
  for (const Case& c : cases) {
    auto chain = Chain({{0xEE}});
    auto r = CreateRawRecord(c.id, {0x10, 0x20}, chain);
    ASSERT_NE(r, nullptr) << c.id;
    EXPECT_EQ(typeid(*r), c.type) << c.id;
    EXPECT_EQ(r->Get_GetId(), c.id);
    TBytes expected = RecordBytes(static_cast<uint16_t>(c.id), {0x10, 0x20});
    const TBytes cont = RecordBytes(0x003C, {0xEE});
    expected.insert(expected.end(), cont.begin(), cont.end());
    EXPECT_EQ(SavedBytes(*r), expected) << c.id;
    auto copy = r->DoCopyTo(nullptr);
    EXPECT_EQ(typeid(*copy), c.type) << c.id;
    EXPECT_EQ(SavedBytes(*copy), expected) << c.id;
  }
  std::unique_ptr<TContinueRecord> none;
  EXPECT_NE(dynamic_cast<TRangeRecord*>(CreateRawRecord(0x01BE, {}, none).get()), nullptr);
}

TEST(RawRecords, UnclaimedIdsStayWithTheLoader) {
  std::unique_ptr<TContinueRecord> chain = Chain({{1}});
  for (int id : {0x0000, 0x01B6, 0x0867, 0x7FFF}) EXPECT_EQ(CreateRawRecord(id, {1}, chain), nullptr) << id;
  EXPECT_NE(chain, nullptr);  // the chain stays with the caller
}

} }  // namespace
}  // namespace dedodiv
