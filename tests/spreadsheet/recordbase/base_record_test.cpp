// The record base: raw records with CONTINUE chains written back byte for
// byte, the reader that runs across the parts of a chain (fed by a loader
// over a record stream), the BIFF8 row, column and format checks; and the
// record list and BIFF string code built on it.

#include "spreadsheet/recordbase/base_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <stdexcept>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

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

// Reads records from a record stream as the workbook loader does: header,
// data, and every CONTINUE record that follows joined into the chain.
class TStreamLoader : public TCoreBaseRecordLoader {
 public:
  explicit TStreamLoader(std::vector<uint8_t> bytes) : FBytes(std::move(bytes)) {}

  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override {
    if (FPos >= FBytes.size()) return nullptr;
    auto [id, data] = ReadOne();
    std::unique_ptr<TContinueRecord> chain;
    TxBaseRecord* tail = nullptr;
    while (FPos + 4 <= FBytes.size() && PeekId() == Xlr::CONTINUE) {
      auto [cid, cdata] = ReadOne();
      auto part = std::make_unique<TContinueRecord>(cid, std::move(cdata));
      TContinueRecord* raw = part.get();
      if (tail)
        tail->ContinueRec = std::move(part);
      else
        chain = std::move(part);
      tail = raw;
    }
    return std::make_unique<TxBaseRecord>(id, std::move(data), chain);
  }

 private:
  uint16_t PeekId() const { return uint16_t(FBytes[FPos] | (FBytes[FPos + 1] << 8)); }
  std::pair<uint16_t, TBytes> ReadOne() {
    if (FPos + 4 > FBytes.size()) throw std::runtime_error("truncated header");
    TRecordHeader h;
    h.Id = PeekId();
    h.Set_Size(uint16_t(FBytes[FPos + 2] | (FBytes[FPos + 3] << 8)));
    const size_t size = h.Get_Size();
    FPos += 4;
    if (FPos + size > FBytes.size()) throw std::runtime_error("truncated data");
    TBytes data(FBytes.begin() + long(FPos), FBytes.begin() + long(FPos + size));
    FPos += size;
    return {h.Id, std::move(data)};
  }

  std::vector<uint8_t> FBytes;
  size_t FPos = 0;
};

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TBytes Counting(size_t n, uint8_t from) {
  TBytes b(n);
  std::iota(b.begin(), b.end(), from);
  return b;
}

std::vector<uint8_t> Written(TBaseRecord& rec) {
  TMemoryDataStream out;
  TSaveData save;
  rec.SaveToStream(out, save, 0);
  return out.Bytes;
}

TEST(RecordChain, LoadedChainWritesBackByteForByteAndReadsAcrossBorders) {
  // A record filled to the largest size a header may state, then two
  // continuations, then an unrelated record.
  const TBytes first = Counting(8233, 0), second = Counting(300, 7), third = Counting(1, 99);
  const std::vector<uint8_t> stream =
      Concat({RecordBytes(0x00FC, first), RecordBytes(Xlr::CONTINUE, second), RecordBytes(Xlr::CONTINUE, third),
              RecordBytes(0x00FF, {1, 2})});
  TStreamLoader loader(stream);
  std::unique_ptr<TxBaseRecord> rec = loader.LoadxBaseRecord();
  ASSERT_EQ(rec->TotalSize(), 8233 + 300 + 1 + 12);
  EXPECT_EQ(Written(*rec), std::vector<uint8_t>(stream.begin(), stream.end() - 6));

  // Reading every data byte crosses both borders and ends behind the last one.
  TxBaseRecord* part = rec.get();
  int32_t pos = 0;
  TBytes all(size_t(rec->TotalSizeNoHeaders()));
  BitOpsXls::ReadMem(part, pos, all);
  EXPECT_EQ(all, Concat({first, second, third}));
  EXPECT_EQ(part, rec->ContinueRec->ContinueRec.get());
  EXPECT_EQ(pos, 1);
  TBytes more(1);
  EXPECT_THROW(BitOpsXls::ReadMem(part, pos, more), EDedoDivZizAduzuviException);

  // A copy writes the same bytes and shares nothing.
  auto copy = rec->DoCopyTo(nullptr);
  EXPECT_EQ(Written(*copy), Written(*rec));
}

TEST(RecordChain, ReadStartingBeforeABorderTakesTheRestFromTheNextPart) {
  auto rec = RawWithChain({Counting(20, 0), Counting(20, 100)});
  TxBaseRecord* part = rec.get();
  int32_t pos = 16;
  TBytes dest(12, 0xEE);
  BitOpsXls::ReadMem(part, pos, dest, 1, 10, nullptr);
  EXPECT_EQ(dest, (TBytes{0xEE, 16, 17, 18, 19, 100, 101, 102, 103, 104, 105, 0xEE}));
  EXPECT_EQ(part, rec->ContinueRec.get());
  EXPECT_EQ(pos, 6);
  // Skipping moves on the same way without a destination.
  BitOpsXls::ReadMem(part, pos, std::span<uint8_t>(), 0, 14, nullptr);
  EXPECT_EQ(pos, 20);
  // Nothing to read needs no array; something to read does.
  TBytes none;
  BitOpsXls::ReadMem(part, pos, none, 0, 0, nullptr);
  EXPECT_THROW(BitOpsXls::ReadMem(part, pos, none, 0, 1, nullptr), ERangeError);
  TBytes small(4);
  EXPECT_THROW(BitOpsXls::ReadMem(part, pos, small, 2, 3, nullptr), ERangeError);
}

TEST(RecordChain, RepeatedPictureRecordJoinsTheChainPastItsOwnHeader) {
  // A header and footer picture continued in a second record of the same id:
  // its first 14 bytes (future-record header and flags) are no picture data.
  const TBytes first = Counting(10, 0);
  TBytes second(14, 0xAA);
  for (uint8_t b : {50, 51, 52, 53, 54}) second.push_back(b);
  // The second record has a CONTINUE part of its own, which must not be lost.
  const std::vector<uint8_t> stream = Concat(
      {RecordBytes(Xlr::HFPICTURE, first), RecordBytes(Xlr::HFPICTURE, second), RecordBytes(Xlr::CONTINUE, {60, 61})});
  TStreamLoader loader(stream);
  std::unique_ptr<TxBaseRecord> rec = loader.LoadxBaseRecord();
  ASSERT_EQ(rec->ContinueRec, nullptr);  // the loader only joins CONTINUE records

  TxBaseRecord* part = rec.get();
  int32_t pos = 8;
  TBytes dest(5);
  BitOpsXls::ReadMem(part, pos, dest, 0, 5, &loader);
  EXPECT_EQ(dest, (TBytes{8, 9, 50, 51, 52}));
  ASSERT_NE(rec->ContinueRec, nullptr);
  EXPECT_EQ(rec->ContinueRec->Id, Xlr::HFPICTURE);
  EXPECT_EQ(pos, 17);
  EXPECT_EQ(Written(*rec), stream);  // still written as it was read
  BitOpsXls::ReadMem(part, pos, dest, 0, 4, &loader);
  EXPECT_EQ(dest, (TBytes{53, 54, 60, 61, 52}));
}

TEST(RecordChain, AFollowingRecordOfAnotherIdOrTheStreamEndStopsTheRead) {
  for (const std::vector<uint8_t>& rest : {RecordBytes(0x0867, {1, 2, 3}), std::vector<uint8_t>{}}) {
    TStreamLoader loader(Concat({RecordBytes(Xlr::HFPICTURE, {1, 2}), rest}));
    std::unique_ptr<TxBaseRecord> rec = loader.LoadxBaseRecord();
    TxBaseRecord* part = rec.get();
    int32_t pos = 0;
    TBytes dest(3);
    try {
      BitOpsXls::ReadMem(part, pos, dest, 0, 3, &loader);
      FAIL();
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrReadingRecord);
      EXPECT_EQ(e.Message(), u"Error reading record");
    }
  }
  // A follow-up picture record too short for its own header is refused, not read past.
  TStreamLoader loader(Concat({RecordBytes(Xlr::HFPICTURE, {1}), RecordBytes(Xlr::HFPICTURE, TBytes(10))}));
  std::unique_ptr<TxBaseRecord> rec = loader.LoadxBaseRecord();
  TxBaseRecord* part = rec.get();
  int32_t pos = 0;
  TBytes dest(2);
  EXPECT_THROW(BitOpsXls::ReadMem(part, pos, dest, 0, 2, &loader), EDedoDivZizAduzuviException);
}

TEST(RecordChain, StreamHeaderOverTheLimitIsRefused) {
  TStreamLoader loader(Concat({RecordBytes(0x00FC, TBytes(8234))}));
  try {
    loader.LoadxBaseRecord();
    FAIL();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.Message(), u"Error reading Excel records. File invalid");
  }
}

// Switches the keep-limits setting for one test.
class KeepLimitsGuard {
 public:
  explicit KeepLimitsGuard(bool keep) : FSaved(TZozConsts::Get_KeepMaxRowsAndColumnsWhenUpdating()) {
    TZozConsts::Set_KeepMaxRowsAndColumnsWhenUpdating(keep);
  }
  ~KeepLimitsGuard() { TZozConsts::Set_KeepMaxRowsAndColumnsWhenUpdating(FSaved); }

 private:
  bool FSaved;
};

TEST(Biff8Limits, LastRowsAndColumnsMapBetweenTheFormatsUnlessKept) {
  EXPECT_EQ(Biff8Utils::ExpandBiff8Row(0xFFFF), 1048575);
  EXPECT_EQ(Biff8Utils::ExpandBiff8Row(0xFFFE), 0xFFFE);
  EXPECT_EQ(Biff8Utils::ExpandBiff8Col(0xFF), 16383);
  EXPECT_EQ(Biff8Utils::CheckAndContractBiff8Row(1048575), 0xFFFF);
  EXPECT_EQ(Biff8Utils::CheckAndContractBiff8Col(16383), 0xFF);
  EXPECT_EQ(Biff8Utils::CheckAndContractBiff8Row(65535), 65535);
  EXPECT_EQ(Biff8Utils::CheckAndContractBiff8Col(255), 255);
  KeepLimitsGuard keep(true);
  EXPECT_EQ(Biff8Utils::ExpandBiff8Row(0xFFFF), 0xFFFF);
  EXPECT_EQ(Biff8Utils::ExpandBiff8Col(0xFF), 0xFF);
  try {
    Biff8Utils::CheckAndContractBiff8Row(1048575);
    FAIL();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrTooManyRows);
    EXPECT_EQ(e.Message(),
              u"Too many rows (1048576): The maximum number of rows supported by this file format is 65536.");
  }
}

TEST(Biff8Limits, ChecksRaiseOutsideTheFormatAndPassInside) {
  const struct {
    const char* what;
    std::function<int32_t()> call;
    int32_t expected;  // -1: raises
  } cases[] = {
      {"row 65536", [] { Biff8Utils::CheckRow(65536); return 0; }, -1},
      {"row -1", [] { Biff8Utils::CheckRow(-1); return 0; }, -1},
      {"col 256", [] { Biff8Utils::CheckCol(256); return 0; }, -1},
      {"col 255", [] { Biff8Utils::CheckCol(255); return 0; }, 0},
      {"rel row 32767", [] { return Biff8Utils::CheckAndContractRelativeBiff8Row(32767); }, -1},
      {"rel row 32766", [] { return Biff8Utils::CheckAndContractRelativeBiff8Row(32766); }, 0x7FFE},
      {"rel row -32768", [] { return Biff8Utils::CheckAndContractRelativeBiff8Row(-32768); }, 0x8000},
      {"rel row -32769", [] { return Biff8Utils::CheckAndContractRelativeBiff8Row(-32769); }, -1},
      {"rel row -1", [] { return Biff8Utils::CheckAndContractRelativeBiff8Row(-1); }, 0xFFFF},
      {"rel col -128", [] { return Biff8Utils::CheckAndContractRelativeBiff8Col(-128); }, 0x80},
      {"rel col 127", [] { return Biff8Utils::CheckAndContractRelativeBiff8Col(127); }, -1},
      {"rel col -129", [] { return Biff8Utils::CheckAndContractRelativeBiff8Col(-129); }, -1},
      {"xf 4050", [] { Biff8Utils::CheckXF(4050); return 0; }, 0},
      {"xf 4051", [] { Biff8Utils::CheckXF(4051); return 0; }, -1},
      {"xf -1", [] { Biff8Utils::CheckXF(-1); return 0; }, -1},
  };
  for (const auto& c : cases) {
    if (c.expected < 0)
      EXPECT_THROW(c.call(), EDedoDivZizAduzuviException) << c.what;
    else
      EXPECT_EQ(c.call(), c.expected) << c.what;
  }
  try {
    Biff8Utils::CheckCol(300);
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.Message(),
              u"Too many columns (301): The maximum number of columns supported by this file format is 256.");
  }
  int32_t v = 4500;
  bool flag = true;
  Biff8Utils::CheckChart(v, flag);
  EXPECT_EQ(v, 4000);
  EXPECT_FALSE(flag);
  v = 10;
  flag = true;
  Biff8Utils::CheckChart(v, flag);
  EXPECT_TRUE(flag);
}

TEST(Biff8Limits, IncWordStoresOnlyResultsInRange) {
  TBytes data = {0, 10, 0};
  BitOpsXls::IncWord(data, 1, 5, 20, TXlsErr::ErrTooManyRows);
  EXPECT_EQ(data, (TBytes{0, 15, 0}));
  try {
    BitOpsXls::IncWord(data, 1, 6, 20, TXlsErr::ErrTooManyColumns);
    FAIL();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrTooManyColumns);
    EXPECT_EQ(e.Message(),
              u"Too many columns (22): The maximum number of columns supported by this file format is 21.");
  }
  EXPECT_THROW(BitOpsXls::IncWord(data, 1, -16, 20, TXlsErr::ErrTooManyRows), EDedoDivZizAduzuviException);
  EXPECT_EQ(data, (TBytes{0, 15, 0}));
  int32_t value = 0xFFFE;
  BitOpsXls::IncWord(value, 1, 0xFFFF, TXlsErr::ErrTooManyRows);
  EXPECT_EQ(value, 0xFFFF);
}

TEST(RecordKinds, WordRecordsNotStorableRecordsAndTokens) {
  EXPECT_EQ(TWordRecord::Value({}), 0);
  EXPECT_EQ(TWordRecord::Value({5}), 0);
  EXPECT_EQ(TWordRecord::Value({1, 2, 3}), 0x0201);
  TNotStorableRecord marker;
  TMemoryDataStream out;
  TSaveData save;
  EXPECT_EQ(marker.GetId(), -1);
  EXPECT_THROW(marker.SaveToStream(out, save, 0), EDedoDivCoreException);
  EXPECT_THROW(marker.TotalSize(), EDedoDivCoreException);
  EXPECT_THROW(marker.DoCopyTo(nullptr), EDedoDivCoreException);
  EXPECT_TRUE(out.Bytes.empty());

  for (int32_t operand : {0x20, 0x40, 0x60, 0x24, 0x44, 0x64, 0x2A, 0x2D, 0x3A, 0x5A, 0x7D})
    EXPECT_TRUE(XlsTokens::Is_tk_Operand(operand)) << operand;
  for (int32_t other : {0x03, 0x1E, 0x21, 0x22, 0x26, 0x29, 0x3E, 0x41, 0x7E})
    EXPECT_FALSE(XlsTokens::Is_tk_Operand(other)) << other;
}

// A record shared by count, as the shared strings are.
class TSharedRecord : public TxBaseRecord {
 public:
  explicit TSharedRecord(int* refs) : TxBaseRecord(0x00FD, {}), FRefs(refs) {}
  void ReleaseRecVirt() override {
    if (--*FRefs == 0) delete this;
  }

 private:
  int* FRefs;
};

TEST(RecordKinds, ReleaseDropsAReferenceOfSharedRecords) {
  int refs = 2;
  auto* shared = new TSharedRecord(&refs);
  { std::unique_ptr<TBaseRecord, TReleaseRec> first(shared); }
  EXPECT_EQ(refs, 1);
  { std::unique_ptr<TBaseRecord, TReleaseRec> second(shared); }
  EXPECT_EQ(refs, 0);  // freed; the sanitizer reports a leak otherwise
  TBaseRecord::ReleaseRec(nullptr);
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

} }  // namespace
}  // namespace dedodiv
