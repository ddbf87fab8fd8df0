#include "spreadsheet/records/sst.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/values/fake_font_workbook.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::ChainOf;
using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

// Saves the table and checks that TotalSize announced the same bytes.
TPositionStream Saved(TSST& sst, bool repeatable = true, size_t before = 0) {
  TPositionStream out;
  out.Bytes.resize(before, 0xEE);  // records in front of the SST shift the positions
  TSaveData save;
  save.Repeatable = repeatable;
  const int32_t size = sst.TotalSize(repeatable);
  sst.SaveToStream(out, save);
  EXPECT_EQ(int32_t(out.Bytes.size() - before), size);
  return out;
}

// The SST record and its CONTINUE parts of a saved stream, as a loaded chain.
std::unique_ptr<TxBaseRecord> SstChain(const TPositionStream& out, size_t before = 0) {
  auto recs = SplitRecords(std::vector<uint8_t>(out.Bytes.begin() + before, out.Bytes.end()));
  std::vector<TBytes> parts;
  for (auto& r : recs) {
    if (r.first == TSST::ExtSSTId) break;
    parts.push_back(r.second);
  }
  return ChainOf(TSSTRecord::RecordId, parts);
}

std::vector<UString> LoadedTexts(TxBaseRecord& chain, TSST& into) {
  into.Load(chain);
  std::vector<UString> texts;
  for (int64_t i = 0;; ++i) {
    TSSTEntry* e;
    try {
      e = into.AttachToSST(i);
    } catch (const EDedoDivZizAduzuviException&) {
      break;
    }
    texts.emplace_back(e->Text());
  }
  return texts;
}

TEST(SharedStrings, EmptyTableWritesItsHeaders) {
  TSST sst;
  TPositionStream out = Saved(sst);
  auto recs = SplitRecords(out.Bytes);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0], std::make_pair(uint16_t(0x00FC), TBytes(8, 0)));
  EXPECT_EQ(recs[1], std::make_pair(uint16_t(0x00FF), TBytes({8, 0})));
}

TEST(SharedStrings, ReferencesShareAndDropEntries) {
  TSST sst;
  TSSTEntry* a = sst.AddString(nullptr, u"answer", {});
  TSSTEntry* b = sst.AddString(nullptr, u"answer", {});
  TSSTEntry* other = sst.AddString(nullptr, u"other", {});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->Refs(), 2);
  EXPECT_EQ(sst.Count(), 2);
  TBaseRecord::ReleaseRec(a);
  sst.FixRefs();
  EXPECT_EQ(sst.Count(), 2);
  TBaseRecord::ReleaseRec(b);
  EXPECT_EQ(sst.AddString(nullptr, u"answer", {}), a);  // revived before the save drops it
  TBaseRecord::ReleaseRec(a);
  sst.FixRefs();
  EXPECT_EQ(sst.Count(), 1);
  TPositionStream out = Saved(sst);
  auto recs = SplitRecords(out.Bytes);
  EXPECT_EQ(byte_fields::GetCardinal(recs[0].second, 0), 1u);  // references
  EXPECT_EQ(byte_fields::GetCardinal(recs[0].second, 4), 1u);  // unique strings
  EXPECT_EQ(other->PosInTable, 0u);
}

// Entries keep the order of their first use through growth of the index and
// through FixRefs; a plain text never matches an entry with runs, and every
// text is found again after the table shrank.
TEST(SharedStrings, FirstUseOrderThroughGrowthAndDrops) {
  const auto text = [](int i) {
    const std::string n = std::to_string(i);
    return u"text " + UString(n.begin(), n.end());
  };
  testing::FakeFontWorkbook book;
  TSST sst;
  std::vector<TSSTEntry*> made;
  for (int i = 0; i < 5000; ++i) made.push_back(sst.AddString(nullptr, text(i), {}));
  TSSTEntry* again7 = sst.AddString(nullptr, u"text 7", {});
  EXPECT_EQ(again7, made[7]);
  const TRTFRun run[] = {TRTFRun::Create(1, testing::NamedFont(u"Alpha"))};
  TSSTEntry* withRun = sst.AddString(&book, u"text 7", run);
  EXPECT_NE(withRun, made[7]);
  EXPECT_EQ(sst.AddString(&book, u"text 7", run), withRun);
  TBaseRecord::ReleaseRec(withRun);
  EXPECT_EQ(sst.Count(), 5001);
  TBaseRecord::ReleaseRec(again7);
  for (int i = 0; i < 5000; i += 2) TBaseRecord::ReleaseRec(made[size_t(i)]);
  sst.FixRefs();
  EXPECT_EQ(sst.Count(), 2501);
  int64_t refs = 0;
  const std::vector<TSSTEntry*> order = sst.PrepareToSave(false, refs);
  ASSERT_EQ(order.size(), 2501u);
  for (size_t i = 0; i < 2500; ++i) EXPECT_EQ(order[i], made[2 * i + 1]) << i;
  EXPECT_EQ(order[2500], withRun);
  for (int i = 1; i < 5000; i += 2) {
    TSSTEntry* again = sst.AddString(nullptr, text(i), {});
    EXPECT_EQ(again, made[size_t(i)]);
    TBaseRecord::ReleaseRec(again);
  }
  TSSTEntry* anew = sst.AddString(nullptr, u"text 0", {});
  EXPECT_EQ(sst.Count(), 2502);
  EXPECT_EQ(sst.PrepareToSave(false, refs).back(), anew);
  // The room of the dropped entries serves new texts; the entries in use
  // keep theirs.
  std::vector<TSSTEntry*> fresh;
  for (int i = 0; i < 5000; i += 2) fresh.push_back(sst.AddString(nullptr, u"new " + text(i), {}));
  EXPECT_EQ(sst.Count(), 5002);
  for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(fresh[i]->Text(), u"new " + text(int(2 * i)));
  for (int i = 1; i < 5000; i += 2) EXPECT_EQ(made[size_t(i)]->Text(), text(i)) << i;
  EXPECT_EQ(anew->Text(), u"text 0");
  EXPECT_EQ(withRun->Text(), u"text 7");
  EXPECT_TRUE(withRun->StringData().HasRichText());
}

// Plain texts live in the table's text blocks: texts that fill a block to
// its end, texts longer than a block, the empty text and wide texts keep
// their characters when most entries are dropped and the blocks compacted,
// and stay found, saved and loaded as added.
TEST(SharedStrings, PooledTextsSurviveDropsAndCompaction) {
  const auto text = [](int i) {
    const std::string n = std::to_string(i);
    UString t = u"text " + UString(n.begin(), n.end());
    switch (i % 7) {
      case 1: return UString(size_t(300 + i % 500), u'a') + t;  // longer than the first blocks
      case 2: return t + u"\u0416\u4E2D";                        // wide characters
      case 3: return i % 63 == 3 ? UString(32767, char16_t(u'b' + i % 5)) : t;  // longest a cell holds
      case 4: return i % 11 == 0 ? UString() : t;
      default: return t;
    }
  };
  TSST sst;
  std::vector<TSSTEntry*> made;
  for (int i = 0; i < 6000; ++i) made.push_back(sst.AddString(text(i)));
  for (int i = 0; i < 6000; ++i) EXPECT_EQ(made[size_t(i)]->Text(), text(i)) << i;
  // Every entry but each fifth goes: far more dead characters than live.
  for (int i = 0; i < 6000; ++i)
    if (i % 5 != 0) TBaseRecord::ReleaseRec(made[size_t(i)]);
  sst.FixRefs();
  for (int i = 0; i < 6000; i += 5) {
    ASSERT_EQ(made[size_t(i)]->Text(), text(i)) << i;
    TSSTEntry* again = sst.AddString(text(i));
    EXPECT_EQ(again, made[size_t(i)]) << i;
    TBaseRecord::ReleaseRec(again);
  }
  // Dropped texts come back as new entries beside the compacted ones.
  for (int i = 1; i < 6000; i += 5) {
    TSSTEntry* back = sst.AddString(text(i));
    EXPECT_EQ(back->Text(), text(i)) << i;
  }
  int64_t refs = 0;
  std::vector<UString> expected;
  for (TSSTEntry* e : sst.PrepareToSave(true, refs)) expected.emplace_back(e->Text());
  auto chain = SstChain(Saved(sst));
  TSST loaded;
  EXPECT_EQ(LoadedTexts(*chain, loaded), expected);
  // A table loaded over pooled texts holds the loaded ones only.
  TSST reloaded;
  TSSTEntry* old = reloaded.AddString(u"pooled before the load");
  TBaseRecord::ReleaseRec(old);
  EXPECT_EQ(LoadedTexts(*chain, reloaded), expected);
  TSSTEntry* after = reloaded.AddString(u"pooled after the load");
  EXPECT_EQ(after->Text(), u"pooled after the load");
}

TEST(SharedStrings, LoadedDuplicatesShareOneEntry) {
  // "ab" twice, then "ab" with one run: the run makes another entry.
  TBytes data = {0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 'a', 'b', 2, 0, 0, 'a', 'b',
                 2, 0, 0x08, 1, 0, 'a', 'b', 1, 0, 5, 0};
  TSSTRecord rec(TSSTRecord::RecordId, data);
  TSST sst;
  sst.Load(rec);
  EXPECT_EQ(sst.Count(), 2);
  TSSTEntry* first = sst.AttachToSST(0);
  EXPECT_EQ(sst.AttachToSST(1), first);
  EXPECT_NE(sst.AttachToSST(2), first);
  EXPECT_EQ(first->Refs(), 2);
  EXPECT_EQ(XlsErrorOf([&] { sst.AttachToSST(3); }), TXlsErr::ErrExcelInvalid);
  sst.ClearIndexData();
  EXPECT_EQ(XlsErrorOf([&] { sst.AttachToSST(0); }), TXlsErr::ErrExcelInvalid);
}

TEST(SharedStrings, LoadedStringsKeepFlagsRunsAndFarEastBytes) {
  // A plain narrow text, a plain text stated wide, one with a run and one
  // with far-east bytes: the plain ones keep their characters in the text
  // blocks, the others their blocks, and all of them their stated flags.
  TBytes data = {0, 0, 0, 0, 4, 0, 0, 0,                                    // counts
                 2, 0, 0x00, 'a', 'b',                                      // plain
                 2, 0, 0x01, 'c', 0, 'd', 0,                                // stated wide
                 2, 0, 0x08, 1, 0, 'e', 'f', 1, 0, 5, 0,                    // one run
                 2, 0, 0x04, 4, 0, 0, 0, 'g', 'h', 9, 8, 7, 6};             // far-east bytes
  struct Case {
    UString Text;
    uint8_t Flags;
    TBytes Runs, FarEast;
  };
  const Case cases[] = {{u"ab", 0x00, {}, {}},
                        {u"cd", 0x01, {}, {}},
                        {u"ef", 0x08, {1, 0, 5, 0}, {}},
                        {u"gh", 0x04, {}, {9, 8, 7, 6}}};
  TSSTRecord rec(TSSTRecord::RecordId, data);
  TSST sst;
  sst.Load(rec);
  ASSERT_EQ(sst.Count(), 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    const TSSTEntry* e = sst.AttachToSST(&c - cases);
    EXPECT_EQ(e->Text(), c.Text);
    EXPECT_EQ(e->OptionFlags(), c.Flags);
    EXPECT_EQ(e->StringData().RichTextFormats(), c.Runs);
    EXPECT_EQ(e->StringData().FarEastData(), c.FarEast);
  }
  // A text added later finds the loaded plain entry.
  EXPECT_EQ(sst.AddString(std::u16string_view(u"ab")), sst.AttachToSST(0));
  // Saved in the table's order, loaded and saved again: the same bytes,
  // every block kept.
  const TPositionStream out = Saved(sst, false);
  auto chain = SstChain(out);
  TSST loaded;
  EXPECT_EQ(LoadedTexts(*chain, loaded), (std::vector<UString>{u"ab", u"cd", u"ef", u"gh"}));
  EXPECT_EQ(loaded.AttachToSST(2)->StringData().RichTextFormats(), cases[2].Runs);
  EXPECT_EQ(loaded.AttachToSST(3)->StringData().FarEastData(), cases[3].FarEast);
  // The bytes past the count of references, which the attaches above differ in.
  const auto pastRefs = [](const TPositionStream& p) { return std::vector<uint8_t>(p.Bytes.begin() + 8, p.Bytes.end()); };
  EXPECT_EQ(pastRefs(Saved(loaded, false)), pastRefs(out));
}

TEST(SharedStrings, AStatedCountLargerThanTheRecordDoesNotAllocate) {
  TBytes data = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 'x'};
  TSSTRecord rec(TSSTRecord::RecordId, data);
  TSST sst;
  sst.Load(rec);
  EXPECT_EQ(sst.Count(), 1);
}

UString Mixed(int32_t i) {
  // Texts of every form: short Latin, long Latin, wide, mixed, and some
  // longer than a record.
  UString s = u"s" + UString(size_t(i % 7), u'\u00E9');
  switch (i % 5) {
    case 0: s += UString(size_t(i % 300), u'x'); break;
    case 1: s += UString(size_t(i % 40), u'\u3042'); break;
    case 2: s += UString(20, u'L') + UString(size_t(i % 90), u'\u65E5'); break;
    case 3: s += UString(size_t(9000 + i), i % 2 ? u'q' : u'\u4E2D'); break;
    default: s += std::u16string(1, char16_t(u'A' + i % 26)); break;
  }
  return s + std::u16string(1, char16_t(u'0' + i % 10)) + UString(size_t(i / 10 % 10), u'#');
}

TEST(SharedStrings, LongMixedTableRoundTripsAcrossContinueRecords) {
  TSST sst;
  std::vector<UString> texts;
  for (int32_t i = 0; i < 400; ++i) {
    texts.push_back(Mixed(i));
    sst.AddString(nullptr, texts.back(), {});
  }
  const size_t before = 1234;
  TPositionStream out = Saved(sst, true, before);
  auto recs = SplitRecords(std::vector<uint8_t>(out.Bytes.begin() + before, out.Bytes.end()));
  ASSERT_GT(recs.size(), 10u);
  for (auto& r : recs) EXPECT_LE(r.second.size(), 8223u);

  // Every EXTSST bucket points at the count field of its string, with its
  // offset inside the record holding it.
  int64_t total = 0;
  std::vector<TSSTEntry*> order = sst.PrepareToSave(true, total);
  EXPECT_EQ(total, 400);
  const TBytes& ext = recs.back().second;
  ASSERT_EQ(recs.back().first, 0x00FF);
  const int32_t perBucket = byte_fields::GetWord(ext, 0);
  EXPECT_EQ(perBucket, 8);
  EXPECT_EQ(ext.size(), 2u + 8u * 50u);
  for (size_t k = 0; k < 50; ++k) {
    const uint32_t abs = byte_fields::GetCardinal(ext, 2 + 8 * k);
    const uint16_t inRecord = byte_fields::GetWord(ext, 6 + 8 * k);
    const TSSTEntry* e = order[k * 8];
    EXPECT_EQ(abs, uint32_t(e->AbsStreamPos));
    EXPECT_EQ(byte_fields::GetWord(out.Bytes, abs), e->Text().size());
    EXPECT_LE(inRecord, 8227 - 32);  // no string starts in the last 31 bytes
    const size_t recordStart = abs - inRecord;
    const uint16_t id = byte_fields::GetWord(out.Bytes, recordStart);
    EXPECT_TRUE(id == 0x00FC || id == 0x003C) << k;
  }

  auto chain = SstChain(out, before);
  TSST loaded;
  std::vector<UString> back = LoadedTexts(*chain, loaded);
  std::vector<UString> expected;
  for (TSSTEntry* e : order) expected.emplace_back(e->Text());
  EXPECT_EQ(back, expected);

  // The same table saved again gives the same bytes.
  TPositionStream again = Saved(sst, true, before);
  EXPECT_EQ(again.Bytes, out.Bytes);
}

TEST(SharedStrings, EachPartTakesTheFormThatHoldsMoreCharacters) {
  for (int latin : {20, 10}) {
    TSST sst;
    // 12 + 8183 bytes of filler leave 32 bytes: the header takes 3, 29 remain.
    sst.AddString(nullptr, UString(8180, u'f'), {});
    const UString text = UString(size_t(latin), u'L') + UString(30, u'\u65E5');
    sst.AddString(nullptr, text, {});
    TPositionStream out = Saved(sst);
    auto recs = SplitRecords(out.Bytes);
    ASSERT_EQ(recs.size(), 3u);
    const TBytes& first = recs[0].second;
    // The record closes once the part's characters are written.
    ASSERT_EQ(first.size(), latin == 20 ? 8191u + 3u + 20u : 8191u + 3u + 28u);
    const size_t header = 8 + 8183;
    EXPECT_EQ(byte_fields::GetWord(first, header), text.size());
    if (latin == 20) {
      EXPECT_EQ(first[header + 2], 0x00);  // 8-bit: the 20 letters
      EXPECT_EQ(first[header + 3 + 19], 'L');
    } else {
      EXPECT_EQ(first[header + 2], 0x01);  // 16-bit: 14 characters
      EXPECT_EQ(byte_fields::GetWord(first, header + 3 + 2 * 13), u'\u65E5');
    }
    EXPECT_EQ(recs[1].first, 0x003C);
    EXPECT_EQ(recs[1].second[0], 0x01);
    auto chain = SstChain(out);
    TSST loaded;
    EXPECT_EQ(LoadedTexts(*chain, loaded)[1], text);
  }
}

TEST(SharedStrings, HeadersNeverStartInTheLast31Bytes) {
  TSST sst;
  sst.AddString(nullptr, UString(8192, u'a'), {});  // leaves 20 bytes
  sst.AddString(nullptr, u"b", {});
  TPositionStream out = Saved(sst);
  auto recs = SplitRecords(out.Bytes);
  ASSERT_GE(recs.size(), 3u);
  EXPECT_EQ(recs[0].second.size(), 8223u - 20u);
  EXPECT_EQ(recs[1].second, TBytes({1, 0, 0, 'b'}));
  int64_t total = 0;
  auto order = sst.PrepareToSave(true, total);
  EXPECT_EQ(order[1]->RecordStreamPos, 4);
}

TEST(SharedStrings, RunsAndFarEastBytesContinueInWholeRuns) {
  // A loaded string with 2000 runs (8000 bytes) and 6 far-east bytes, behind
  // a filler: its run bytes cross a record border.
  TBytes data = {0, 0, 0, 0, 2, 0, 0, 0};
  TBytes filler = {0xE8, 0x03, 0x00};
  filler.insert(filler.end(), 1000, 'z');
  data.insert(data.end(), filler.begin(), filler.end());
  TBytes rich = {3, 0, 0x0C, 0xD0, 0x07, 6, 0, 0, 0, 'a', 'b', 'c'};
  for (int i = 0; i < 2000; ++i) {
    rich.push_back(uint8_t(i));
    rich.push_back(uint8_t(i >> 8));
    rich.push_back(uint8_t(i % 3));
    rich.push_back(0);
  }
  for (int i = 0; i < 6; ++i) rich.push_back(uint8_t(0xA0 + i));
  // Cut the record into parts the way a file might: after 5000 bytes.
  TBytes all = data;
  all.insert(all.end(), rich.begin(), rich.end());
  auto chain = ChainOf(TSSTRecord::RecordId, {TBytes(all.begin(), all.begin() + 5000),
                                                TBytes(all.begin() + 5000, all.end())});
  TSST sst;
  sst.Load(*chain);
  TSSTEntry* e = sst.AttachToSST(1);
  EXPECT_EQ(e->StringData().RichTextFormatsLen(), 8000);
  sst.AttachToSST(0);
  TPositionStream out = Saved(sst);
  auto recs = SplitRecords(out.Bytes);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[1].first, 0x003C);
  EXPECT_EQ(recs[0].second.size() % 4, (8 + 1003 + 12) % 4);  // cut at a multiple of 4 bytes of runs
  auto back = SstChain(out);
  TSST loaded;
  loaded.Load(*back);
  EXPECT_TRUE(loaded.AttachToSST(1)->Equals(*e) || loaded.AttachToSST(0)->Equals(*e));
}

// A text longer than a cell holds (a file may state up to 65,535
// characters) is cut to 32,767 as it enters the table, so the table saves.
TEST(SharedStrings, TooLongTextIsCutToWhatACellHolds) {
  TSST sst;
  const TSSTEntry* e = sst.AddString(nullptr, UString(32768, u'a'), {});
  EXPECT_EQ(e->Text(), UString(32767, u'a'));
  Saved(sst);
  TSST ok;
  ok.AddString(nullptr, UString(32767, u'a'), {});
  Saved(ok);
}

// A plain text handed over as a view finds the entry the same text made
// as a string, and makes the same entry when it comes first: 8-bit or
// 16-bit as its characters need, cut when longer than a cell holds, and
// never the entry of an equal text with runs.
TEST(SharedStrings, PlainTextsByViewAndByStringShareEntries) {
  testing::FakeFontWorkbook book;
  const TRTFRun run[] = {TRTFRun::Create(1, testing::NamedFont(u"Alpha"))};
  const struct {
    UString Text;
    uint8_t Flags;
    UString Kept;
  } cases[] = {{u"answer 1", 0x00, u"answer 1"},
               {u"caf\u00e9", 0x00, u"caf\u00e9"},
               {u"\u6771\u4eac", 0x01, u"\u6771\u4eac"},
               {UString(40000, u'x'), 0x00, UString(32767, u'x')}};
  for (const bool viewFirst : {true, false}) {
    TSST sst;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(&c - cases) + (viewFirst ? " view first" : " string first"));
      TSSTEntry* withRun = sst.AddString(&book, c.Text.substr(0, 8), run);
      TSSTEntry* first = viewFirst ? sst.AddString(std::u16string_view(c.Text)) : sst.AddString(nullptr, c.Text, {});
      TSSTEntry* second = viewFirst ? sst.AddString(nullptr, c.Text, {}) : sst.AddString(std::u16string_view(c.Text));
      EXPECT_EQ(first, second);
      EXPECT_NE(first, withRun);
      EXPECT_EQ(first->Refs(), 2);
      EXPECT_EQ(first->OptionFlags(), c.Flags);
      EXPECT_EQ(first->Text(), c.Kept);
    }
    Saved(sst);
  }
}

TEST(SharedStrings, ExtSSTBuckets) {
  struct Case {
    int32_t n, perBucket, buckets;
  } cases[] = {{896, 8, 112}, {1000, 8, 125}, {2000, 16, 125}};
  for (const Case& c : cases) {
    TSST sst;
    for (int32_t i = 0; i < c.n; ++i) sst.AddString(nullptr, u"t" + std::u16string(1, char16_t(0x4E00 + i)), {});
    TPositionStream out = Saved(sst, false);
    auto recs = SplitRecords(out.Bytes);
    EXPECT_EQ(recs.back().second.size(), size_t(2 + 8 * c.buckets)) << c.n;
    EXPECT_EQ(byte_fields::GetWord(recs.back().second, 0), c.perBucket) << c.n;
  }
}

TEST(SharedStrings, EntryIsTheCellRecordOfTextCells) {
  TSST sst;
  TSSTEntry* e = sst.AddString(nullptr, u"text", {});
  TCell cell = TCell::Create(2, 0, e);
  TCell copy = cell.Clone(nullptr);
  EXPECT_EQ(e->Refs(), 2);
  EXPECT_EQ(copy.Get_AsLabel(), e);
  EXPECT_EQ(cell.GetValue(nullptr), TCellValue(u"text"));
  e->PosInTable = 0x01020304;
  TPositionStream out;
  TSaveData save;
  cell.SaveToStream(out, save, 1, 1);
  EXPECT_EQ(out.Bytes, testing_support::RecordBytes(0x00FD, {1, 0, 2, 0, 15, 0, 4, 3, 2, 1}));
  EXPECT_EQ(cell.TotalSize(), 14);
  copy.FreeRec();
  cell.FreeRec();
  EXPECT_EQ(e->Refs(), 0);
  sst.FixRefs();
  EXPECT_EQ(sst.Count(), 0);
}

TEST(SharedStrings, PocketExcelCutsLongTextsAndSaysSo) {
  TSST sst;
  TCell cell = TCell::Create(1, 0, sst.AddString(nullptr, UString(300, u'\u3042'), {}));
  int reported = 0;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { reported += info.Get_Error() == TDedoDivError::PxlDataDropped; });
  testing_support::TMemoryPxlStream out;
  TPxlSaveData save;
  cell.SaveToPxl(out, 0, save, true, 0);
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_EQ(reported, 1);
  ASSERT_EQ(out.Bytes.size(), 1u + 2u + 1u + 2u + 2u * 255u);
  EXPECT_EQ(out.Bytes[0], 4);
  EXPECT_EQ(byte_fields::GetWord(out.Bytes, 4), 255);
  cell.FreeRec();
}

class TFontCellList : public TCellList {
 public:
  explicit TFontCellList(TDrawingWorkbook* wb) : TCellList(nullptr, nullptr, nullptr, false), FWorkbook(wb) {}
  TDrawingWorkbook* Get_Workbook() const override { return FWorkbook; }

 private:
  TDrawingWorkbook* FWorkbook;
};

TEST(SharedStrings, RichTextsKeepTheirFontsThroughASave) {
  testing::FakeFontWorkbook wb;
  const TZozFont a = testing::NamedFont(u"Alpha"), b = testing::NamedFont(u"Beta");
  const UString text = UString(8100, u'x') + u"\u3042 tail";
  const TRTFRun runsA[] = {TRTFRun::Create(0, a), TRTFRun::Create(8101, b)};
  const TRTFRun runsB[] = {TRTFRun::Create(0, b), TRTFRun::Create(8101, a)};
  TSST sst;
  TSSTEntry* e1 = sst.AddString(TRichString(text, runsA), &wb);
  TSSTEntry* e2 = sst.AddString(TRichString(text, runsA), &wb);
  TSSTEntry* e3 = sst.AddString(TRichString(text, runsB), &wb);
  sst.AddString(&wb, UString(120, u'p'), {});
  EXPECT_EQ(e1, e2);
  EXPECT_NE(e1, e3);  // the same text with other fonts is another entry
  TFontCellList cells(&wb);
  EXPECT_EQ(e1->GetValue(&cells), TCellValue(TRichString(text, runsA)));

  TPositionStream out = Saved(sst);
  EXPECT_GT(SplitRecords(out.Bytes).size(), 3u);
  auto chain = SstChain(out);
  TSST loaded;
  loaded.Load(*chain);
  std::vector<TCellValue> values;
  for (int i = 0; i < 3; ++i) values.push_back(loaded.AttachToSST(i)->GetValue(&cells));
  EXPECT_NE(std::find(values.begin(), values.end(), TCellValue(TRichString(text, runsA))), values.end());
  EXPECT_NE(std::find(values.begin(), values.end(), TCellValue(TRichString(text, runsB))), values.end());
}

} }  // namespace
}  // namespace dedodiv
