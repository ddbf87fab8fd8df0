#include "spreadsheet/records/base_record.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/records/biff_string.h"
#include "spreadsheet/records/record_list.h"
#include "spreadsheet/records/base_record_test_support.h"

namespace dedodiv {
namespace {

using testing_support::RecordBytes;
using testing_support::TMemoryDataStream;

std::unique_ptr<TxBaseRecord> RawWithChain(std::vector<TBytes> parts) {
  std::unique_ptr<TContinueRecord> chain;
  for (size_t i = parts.size(); i-- > 1;) {
    auto part = std::make_unique<TContinueRecord>(Xlr::CONTINUE, parts[i]);
    part->ContinueRec = std::move(chain);
    chain = std::move(part);
  }
  auto rec = std::make_unique<TxBaseRecord>(0x00FC, parts[0], chain);
  EXPECT_EQ(chain, nullptr);  // the loader constructor takes the chain over
  return rec;
}

TEST(RawRecord, WritesRecordAndEveryContinuationInOrder) {
  auto rec = RawWithChain({{1, 2, 3}, {4, 5}, {6}});
  EXPECT_EQ(rec->TotalSize(), 6 + 12);
  EXPECT_EQ(rec->TotalSizeNoHeaders(), 6);
  TMemoryDataStream out;
  TSaveData save;
  rec->SaveToStream(out, save, 0);
  std::vector<uint8_t> expected = RecordBytes(0x00FC, {1, 2, 3});
  for (auto& part : {RecordBytes(0x003C, {4, 5}), RecordBytes(0x003C, {6})})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(out.Bytes, expected);
}

TEST(RawRecord, CopySharesNothingWithItsSource) {
  auto rec = RawWithChain({{1, 2}, {3}});
  auto copy = std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(rec->DoCopyTo(nullptr).release()));
  copy->Data[0] = 9;
  copy->ContinueRec->Data[0] = 9;
  EXPECT_EQ(rec->Data[0], 1);
  EXPECT_EQ(rec->ContinueRec->Data[0], 3);
}

TEST(RawRecord, FieldAccessOutsideTheDataIsARangeError) {
  TxBaseRecord rec(0x10, {1, 2, 3});
  EXPECT_EQ(rec.GetWord(1), 0x0302);
  EXPECT_THROW(rec.GetWord(2), ERangeError);
  EXPECT_THROW(rec.GetCardinal(0), ERangeError);
  EXPECT_THROW(rec.GetArray(2, 2), ERangeError);
  EXPECT_THROW(rec.SetWord(-1, 0), ERangeError);
}

TEST(RawRecord, SecondChainAndOversizedHeaderAreRefused) {
  TxBaseRecord rec(0x10, {});
  rec.AddContinue(std::make_unique<TContinueRecord>(Xlr::CONTINUE, TBytes{1}));
  EXPECT_THROW(rec.AddContinue(std::make_unique<TContinueRecord>(Xlr::CONTINUE, TBytes{2})),
               EDedoDivZizAduzuviException);
  TRecordHeader h;
  h.Set_Size(8233);
  EXPECT_EQ(h.Get_Size(), 8233);
  h.Set_Size(8234);
  EXPECT_THROW(h.Get_Size(), EDedoDivZizAduzuviException);
}

TEST(RawRecord, LongChainIsFreedWithoutNesting) {
  auto rec = std::make_unique<TxBaseRecord>(0x10, TBytes{});
  TxBaseRecord* tail = rec.get();
  for (int i = 0; i < 200000; ++i) {
    tail->ContinueRec = std::make_unique<TContinueRecord>(Xlr::CONTINUE, TBytes{});
    tail = tail->ContinueRec.get();
  }
  rec.reset();  // a recursive free would overflow the stack here
}

class TCountingList : public TBaseRecordList<TxBaseRecord> {
 public:
  std::vector<std::string> Events;

 protected:
  void OnAdd(TxBaseRecord* r, int32_t i) override { Events.push_back("add " + std::to_string(r->Id) + "@" + std::to_string(i)); }
  void OnDelete(TxBaseRecord* r, int32_t i) override {
    Events.push_back("del " + std::to_string(r->Id) + "@" + std::to_string(i));
  }
};

TEST(RecordList, AnnouncesChangesAndClearsFromTheLast) {
  TCountingList list;
  EXPECT_EQ(list.Get_TotalSize(), 0);
  list.Add(std::make_unique<TxBaseRecord>(1, TBytes(10)));
  list.Add(std::make_unique<TxBaseRecord>(2, TBytes{}));
  list.Clear();
  EXPECT_EQ(list.Events, (std::vector<std::string>{"add 1@0", "add 2@1", "del 2@1", "del 1@0"}));
  EXPECT_THROW(list.Item(0), ERangeError);
}

TEST(RecordList, CopyFromClonesAndRefusesItself) {
  TMiscRecordList source;
  source.Add(RawWithChain({TBytes(10), TBytes(5)}));
  EXPECT_EQ(source.Get_TotalSize(), 23);
  TMiscRecordList dest;
  dest.CopyFrom(&source, nullptr);
  ASSERT_EQ(dest.Count(), 1);
  static_cast<TxBaseRecord*>(dest.Item(0))->Data[0] = 7;
  EXPECT_EQ(static_cast<TxBaseRecord*>(source.Item(0))->Data[0], 0);
  EXPECT_THROW(dest.CopyFrom(&dest, nullptr), EDedoDivZizAduzuviException);
}

TEST(RecordList, AddClearsTheSortedMarkAndInsertKeepsIt) {
  TBaseRecordList<TxBaseRecord> list([](const TxBaseRecord* a, const TxBaseRecord* b) { return a->Id - b->Id; });
  for (int id : {5, 1, 3}) list.Add(std::make_unique<TxBaseRecord>(id, TBytes{}));
  EXPECT_FALSE(list.Sorted());
  TxBaseRecord probe(4, {});
  int32_t at = -1;
  EXPECT_FALSE(list.Find(&probe, at));
  EXPECT_EQ(at, 2);
  EXPECT_TRUE(list.Sorted());
  list.Insert(at, std::make_unique<TxBaseRecord>(4, TBytes{}));
  EXPECT_TRUE(list.Sorted());
  EXPECT_TRUE(list.Find(&probe, at));
  EXPECT_EQ(at, 2);
}

TEST(BiffString, WritesCompressedAndWideForms) {
  TExcelString s = TExcelString::Create(TStrLenLength::is16bits, u"Ab", false);
  TBytes out(s.TotalSize());
  s.CopyToPtr(out, 0);
  EXPECT_EQ(out, (TBytes{2, 0, 0, 'A', 'b'}));
  TExcelString w = TExcelString::Create(TStrLenLength::is8bits, u"A\u3042", false);
  TBytes wout(w.TotalSize());
  w.CopyToPtr(wout, 0);
  EXPECT_EQ(wout, (TBytes{2, 1, 'A', 0, 0x42, 0x30}));
  EXPECT_THROW(TExcelString::Create(TStrLenLength::is8bits, UString(256, u'x'), false),
               EDedoDivZizAduzuviException);
  EXPECT_NO_THROW(TExcelString::Create(TStrLenLength::is8bits, UString(255, u'x'), false));
}

TEST(BiffString, ReadsRunsAndFarEastIntoTheSize) {
  // 2 chars, options 0x0D (wide, far-east, runs), 1 run, 3 far-east bytes.
  TBytes data = {2, 0, 0x0D, 1, 0, 3, 0, 0, 0, 'h', 0, 'i', 0, 1, 2, 3, 4, 9, 9, 9};
  UString text;
  int32_t size = 0;
  StrOps::GetSimpleString(true, data, 0, false, 0, text, size);
  EXPECT_EQ(text, u"hi");
  EXPECT_EQ(size, 20);
}

TEST(BiffString, TruncatedCharactersAreRefusedNotRead) {
  UString text;
  int32_t size = 0;
  EXPECT_THROW(StrOps::GetSimpleString(true, TBytes{5, 0, 1, 'a', 0}, 0, false, 0, text, size),
               ERangeError);
  EXPECT_THROW(StrOps::GetSimpleString(true, TBytes{5, 0, 0, 'a'}, 0, false, 0, text, size),
               ERangeError);
  EXPECT_THROW(StrOps::GetSimpleString(true, TBytes{5}, 0, false, 0, text, size), ERangeError);
  // No byte left for the option byte: the empty text.
  StrOps::GetSimpleString(true, TBytes{0, 0}, 0, false, 0, text, size);
  EXPECT_EQ(text, u"");
  EXPECT_EQ(size, 2);
}

TEST(BiffString, Biff5StringsDecodeTheirCodePage) {
  TEncoding cp1251(1251);
  // 16-bit count, then the bytes of "\u041F\u0440\u0438" in code page 1251.
  const TBytes data = {0xEE, 3, 0, 0xCF, 0xF0, 0xE8, 0xEE};
  EXPECT_EQ(StrOps::GetBiff5String(true, data, 1, &cp1251), u"\u041F\u0440\u0438");
  EXPECT_EQ(StrOps::GetBiff5String(false, data, 3, 2, &cp1251), u"\u041F\u0440");
  EXPECT_EQ(StrOps::GetBiff5String(false, data, 7, 0, &cp1251), u"");
  EXPECT_THROW(StrOps::GetBiff5String(false, data, 3, 5, &cp1251), ERangeError);
  EXPECT_THROW(StrOps::GetBiff5String(false, data, 8, 0, &cp1251), ERangeError);
  EXPECT_THROW(StrOps::GetBiff5String(false, data, -1, 1, &cp1251), ERangeError);
  // Without an encoding the BIFF8 form is read: count, option byte, characters.
  EXPECT_EQ(StrOps::GetBiff5String(true, TBytes{2, 0, 0, 'o', 'k'}, 0, nullptr), u"ok");
  EXPECT_EQ(StrOps::GetBiff5String(true, TBytes{0, 'o', 'k'}, 0, 2, nullptr), u"ok");
}

TEST(BiffString, CompressBestReplacesWideCharacters) {
  TBytes out(3);
  EXPECT_FALSE(StrOps::CompressBestUnicode(u"a\u4e00b", out, 0));
  EXPECT_EQ(out, (TBytes{'a', '?', 'b'}));
  EXPECT_FALSE(StrOps::CompressUnicode(u"a\u4e00b", out, 0));
}

}  // namespace
}  // namespace dedodiv
