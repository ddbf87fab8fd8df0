// Office Drawing record trees: hand-made trees load and write back byte for
// byte across BIFF record boundaries, the writer cuts them into pieces of at
// most 8224 bytes (HEADERIMG pieces with their 14-byte prefix), malformed
// bytes are refused with the library's errors, the Dgg record hands out
// drawing ids and shape ids, and the drawing groups and sheet drawings of
// real files come back with the bytes python3-olefile reads of them
// (tests/fixtures/xls_drawing_groups.txt, make_xls_drawing_groups.py).

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/core_base_record_loader.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::ChainOf;
using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

// --- Hand-made bytes ---

void Put16(TBytes& b, int32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(TBytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
TBytes Header(int32_t pre, int32_t id, uint32_t size) {
  TBytes b;
  Put16(b, pre);
  Put16(b, id);
  Put32(b, size);
  return b;
}
TBytes Atom(int32_t pre, int32_t id, const TBytes& body) {
  TBytes b = Header(pre, id, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
TBytes Container(int32_t pre, int32_t id, const std::vector<TBytes>& children) {
  TBytes body;
  for (const TBytes& c : children) body.insert(body.end(), c.begin(), c.end());
  return Atom(pre | 0xF, id, body);
}
TBytes Filled(size_t n, uint8_t seed) {
  TBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
  return b;
}

// Nested containers, unknown atoms of either version, a picture store type
// of an atom's version, a container of an unknown type, Dgg and split menu.
TBytes HandMadeGroup() {
  TBytes dgg;
  for (uint32_t v : {3074u, 3u, 5u, 1u, 1u, 4u, 0u, 0u}) Put32(dgg, v);
  return Container(0, 0xF000, {Atom(0, 0xF006, dgg),
                               Atom(0x12, 0xF001, Filled(5, 1)),  // not a picture store: version 2
                               Container(0x20, 0xF001, {Atom(0x2, 0xF007, Filled(40, 3))}),
                               Container(0, 0xF0AA, {Atom(0x3, 0xF0AB, Filled(3, 9)),
                                                     Container(0, 0xF0AC, {Atom(0x1, 0xF00C, {})})}),
                               Atom(0x3, 0xF00B, Filled(18, 4)),
                               Atom(0x40, 0xF11E, Filled(16, 5))});
}

// The records a test hands to the loader after the first one.
class TQueueLoader : public TCoreBaseRecordLoader {
 public:
  std::deque<std::unique_ptr<TxBaseRecord>> Queue;
  std::unique_ptr<TxBaseRecord> LoadxBaseRecord() override {
    if (Queue.empty()) return nullptr;
    auto r = std::move(Queue.front());
    Queue.pop_front();
    return r;
  }
};

// The group's records cut at the given offsets into records of one id (or
// CONTINUE parts of the first when chained).
void LoadGroup(TDrawingGroup& group, const TBytes& bytes, std::vector<size_t> cuts, bool chained,
               uint16_t id = Xlr::MSODRAWINGGROUP) {
  std::vector<TBytes> parts;
  size_t from = 0;
  cuts.push_back(bytes.size());
  for (size_t cut : cuts) {
    TBytes part = group.ExtraData;
    part.insert(part.end(), bytes.begin() + from, bytes.begin() + cut);
    parts.push_back(part);
    from = cut;
  }
  TQueueLoader loader;
  std::unique_ptr<TxBaseRecord> first;
  if (chained) {
    first = ChainOf(id, parts);
  } else {
    first = std::make_unique<TxBaseRecord>(id, parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) loader.Queue.push_back(std::make_unique<TxBaseRecord>(id, parts[i]));
  }
  group.LoadFromStream(&loader, *first, false);
  EXPECT_TRUE(loader.Queue.empty());
}

std::vector<std::pair<uint16_t, TBytes>> Write(TDrawingGroup& group) {
  TPositionStream out;
  TSaveData saveData;
  group.SaveToStream(out, saveData);
  EXPECT_EQ(int64_t(out.Bytes.size()), group.TotalSize());
  return SplitRecords(out.Bytes);
}

TBytes Joined(const std::vector<std::pair<uint16_t, TBytes>>& records, size_t skip = 0) {
  TBytes all;
  for (const auto& [id, data] : records) all.insert(all.end(), data.begin() + std::min(skip, data.size()), data.end());
  return all;
}

TEST(EscherRecords, HandMadeTreesWriteBackByteForByteWhereverTheBytesWereCut) {
  const TBytes bytes = HandMadeGroup();
  // Whole; cut inside the Dgg's header (offset 12); cut inside its body;
  // cut between records; several cuts; as further records of the same id
  // and as CONTINUE parts.
  const std::vector<std::vector<size_t>> cutSets = {{}, {12}, {20, 21, 22}, {48}, {3, 60, 90}};
  for (const bool chained : {false, true})
    for (const auto& cuts : cutSets) {
      SCOPED_TRACE(::testing::Message() << "chained " << chained << " cuts " << cuts.size());
      TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
      LoadGroup(group, bytes, cuts, chained);
      const auto records = Write(group);
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].first, Xlr::MSODRAWINGGROUP);
      EXPECT_EQ(records[0].second, bytes);
    }

  TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
  LoadGroup(group, bytes, {}, false);
  const TEscherContainerRecord& root = *group.Root();
  ASSERT_EQ(root.ContainedRecords().Count(), 6);
  EXPECT_EQ(group.RecordCache().Dgg, root.ContainedRecords().Item(0));
  // An atom of the picture store's type stays bytes; the unknown type of a
  // container's version is a container with its children.
  EXPECT_FALSE(root.ContainedRecords().Item(1)->IsContainer());
  EXPECT_TRUE(root.ContainedRecords().Item(2)->IsContainer());
  auto* unknown = dynamic_cast<TEscherContainerRecord*>(root.ContainedRecords().Item(3));
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->ContainedRecords().Count(), 2);
  EXPECT_EQ(unknown->ContainedRecords().Item(0)->Parent(), unknown);
  EXPECT_NE(root.FindRec<TEscherSplitMenuRecord>(), nullptr);
  EXPECT_EQ(root.FindRec<TEscherSpRecord>(), nullptr);
}

// A root holding one atom whose body makes the drawing data `total` bytes.
TBytes GroupOfSize(size_t total) { return Container(0, 0xF000, {Atom(0, 0xF0F0, Filled(total - 16, 1))}); }

TEST(EscherRecords, WritesCutIntoPiecesOfAtMost8224Bytes) {
  struct Case {
    size_t total;
    std::vector<size_t> pieces;
  };
  for (const Case& c : {Case{10000, {8224, 1776}}, Case{8224, {8224}}, Case{8225, {8224, 1}},
                        Case{8224 * 3, {8224, 8224, 8224}}}) {
    SCOPED_TRACE(c.total);
    const TBytes bytes = GroupOfSize(c.total);
    TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
    LoadGroup(group, bytes, {}, false);
    const auto records = Write(group);
    ASSERT_EQ(records.size(), c.pieces.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].first, i == 0 ? Xlr::MSODRAWINGGROUP : Xlr::CONTINUE);
      EXPECT_EQ(records[i].second.size(), c.pieces[i]);
    }
    EXPECT_EQ(Joined(records), bytes);
  }
  TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
  LoadGroup(group, GroupOfSize(10000), {}, false);
  EXPECT_EQ(group.TotalSize(), 10008);
}

TEST(EscherRecords, HeaderPicturePiecesCarryTheirPrefix) {
  const TBytes bytes = GroupOfSize(20000);
  TDrawingGroup group(Xlr::HFPICTURE, 14);
  LoadGroup(group, bytes, {100, 8000}, false, Xlr::HFPICTURE);
  const auto records = Write(group);
  ASSERT_EQ(records.size(), 3u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].first, Xlr::HFPICTURE);
    EXPECT_EQ(records[i].second.size(), i < 2 ? 8224u : 20000u - 2 * 8210 + 14);
    EXPECT_EQ(records[i].second[0], 0x66);
    EXPECT_EQ(records[i].second[1], 0x08);
    EXPECT_EQ(records[i].second[12], i == 0 ? 2 : 6);
  }
  EXPECT_EQ(Joined(records, 14), bytes);
  // What was written loads again to the same tree.
  TQueueLoader loader;
  for (size_t i = 1; i < records.size(); ++i)
    loader.Queue.push_back(std::make_unique<TxBaseRecord>(Xlr::HFPICTURE, records[i].second));
  TxBaseRecord first(Xlr::HFPICTURE, records[0].second);
  TDrawingGroup again(Xlr::HFPICTURE, 14);
  again.LoadFromStream(&loader, first, false);
  EXPECT_EQ(Joined(Write(again), 14), bytes);
}

TEST(EscherRecords, MalformedBytesAreRefused) {
  TBytes dataInside = Container(0, 0xF000, {Atom(0, 0xF0F0, Filled(10, 1))});
  // A child longer than its container.
  TBytes longChild = dataInside;
  longChild[8 + 4] = 200;
  // A root that promises more than any record brings.
  TBytes longRoot = dataInside;
  longRoot[4] = 200;
  // Containers nested past the limit.
  TBytes deep = Atom(0, 0xF0F1, {});
  for (int i = 0; i < 80; ++i) deep = Container(0, 0xF0F2, {deep});
  struct Case {
    const char* name;
    TBytes bytes;
    TXlsErr error;
  };
  for (const Case& c : {Case{"long child", longChild, TXlsErr::ErrLoadingEscher},
                        Case{"long root", longRoot, TXlsErr::ErrExcelInvalid},
                        Case{"deep", deep, TXlsErr::ErrLoadingEscher},
                        Case{"cut header", TBytes(dataInside.begin(), dataInside.begin() + 5),
                             TXlsErr::ErrReadingRecord}}) {
    SCOPED_TRACE(c.name);
    TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
    EXPECT_EQ(XlsErrorOf([&] { LoadGroup(group, c.bytes, {}, false); }), c.error);
    EXPECT_EQ(group.Root(), nullptr);
    EXPECT_EQ(group.TotalSize(), 0);
  }
  // The next record of a split group has another id.
  TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
  TQueueLoader loader;
  loader.Queue.push_back(std::make_unique<TxBaseRecord>(Xlr::SST, TBytes(dataInside.begin() + 20, dataInside.end())));
  TxBaseRecord first(Xlr::MSODRAWINGGROUP, TBytes(dataInside.begin(), dataInside.begin() + 20));
  EXPECT_EQ(XlsErrorOf([&] { group.LoadFromStream(&loader, first, false); }), TXlsErr::ErrExcelInvalid);
  // A second group of one kind.
  TDrawingGroup twice(Xlr::MSODRAWINGGROUP, 0);
  LoadGroup(twice, dataInside, {}, false);
  EXPECT_EQ(XlsErrorOf([&] { LoadGroup(twice, dataInside, {}, false); }), TXlsErr::ErrExcelInvalid);
  // A record that is not whole is never written.
  TEscherContainerRecord root(TEscherRecordHeader(0xF, 0xF000, 20), nullptr, nullptr, nullptr);
  TPositionStream out;
  TSaveData saveData;
  EXPECT_EQ(XlsErrorOf([&] { TEscherWriter::SaveToStream(root, out, saveData, Xlr::MSODRAWINGGROUP, {}); }),
            TXlsErr::ErrEscherNotLoaded);
  // A second Dgg in one group.
  TBytes dgg;
  for (int i = 0; i < 4; ++i) Put32(dgg, 0);
  TDrawingGroup dup(Xlr::MSODRAWINGGROUP, 0);
  EXPECT_EQ(XlsErrorOf([&] {
              LoadGroup(dup, Container(0, 0xF000, {Atom(0, 0xF006, dgg), Atom(0, 0xF006, dgg)}), {}, false);
            }),
            TXlsErr::ErrDggDuplicated);
}

TEST(EscherRecords, ListsCompareSortAndFind) {
  auto data = [](TBytes body, int32_t id = 0xF0F0) {
    const auto size = body.size();
    return std::make_unique<TEscherDataRecord>(TEscherRecordHeader(0, id, int64_t(size)), std::move(body), nullptr,
                                               nullptr, nullptr);
  };
  auto a = data({0x7F});
  auto b = data({0x80});
  EXPECT_EQ(a->CompareRec(nullptr), -1);
  EXPECT_EQ(a->CompareRec(b.get()), -1);  // bytes compare unsigned
  EXPECT_EQ(b->CompareRec(a.get()), 1);
  EXPECT_EQ(data({})->TotalSizeNoSplit(), 8);

  TEscherRecordList list;
  list.Add(nullptr);
  list.Add(std::move(b));
  list.Add(data({1}, 0xF0A0));
  list.Add(std::move(a));
  EXPECT_EQ(list.Item(-1), list.Item(0));
  auto probe = data({0x80});
  int32_t index = -1;
  EXPECT_TRUE(list.Find(probe.get(), index));  // sorts first
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.Item(3), nullptr);  // none sorts last
  EXPECT_EQ(list.Item(0)->Id, 0xF0A0);
  auto absent = data({0x10});
  EXPECT_FALSE(list.Find(absent.get(), index));
  EXPECT_EQ(index, 1);
  list.Swap(0, 1);
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(list.Remove(list.Item(0)), 0);
  EXPECT_EQ(list.Count(), 3);
  TEscherContainerRecord empty(TEscherRecordHeader(0xF, 0xF000, 0), nullptr, nullptr, nullptr);
  TClientType type = TClientType::TTXO;
  EXPECT_FALSE(empty.WaitingClientData(type));
  EXPECT_EQ(XlsErrorOf([&] { empty.LastRecord(); }), TXlsErr::ErrLoadingEscher);
}

// --- Drawing ids and shape ids ---

struct DggFixture {
  TEscherDwgGroupCache groupCache;
  TEscherDwgCache dwgCache;
  std::unique_ptr<TEscherDggRecord> dgg = std::make_unique<TEscherDggRecord>(&groupCache, &dwgCache, nullptr);
};

TEST(EscherDgg, HandsOutDrawingIdsAndShapeIdsInClusters) {
  DggFixture f;
  int32_t dgId = 0, first = 0;
  f.dgg->GetNewDgIdAndCluster(dgId, first);
  EXPECT_EQ(dgId, 1);
  EXPECT_EQ(first, 1024);
  TEscherDwgCache sheet;
  TEscherDgRecord dg(0, dgId, first, &f.groupCache, &sheet, nullptr);
  EXPECT_EQ(sheet.Dg, &dg);
  EXPECT_EQ(dg.IncMaxShapeId(), 1024);
  EXPECT_EQ(dg.IncMaxShapeId(), 1025);
  EXPECT_EQ(f.dgg->ShapeCount(), 2u);
  EXPECT_EQ(f.dgg->NextShapeId(), 1026u);
  EXPECT_EQ(f.dgg->DwgSaved(), 1);
  // A full cluster: the next shape opens a new one at the end.
  for (int32_t i = 2; i < 1024; ++i) dg.IncMaxShapeId();
  EXPECT_EQ(f.dgg->ClusterCount(), 1);
  EXPECT_EQ(dg.IncMaxShapeId(), 2048);
  EXPECT_EQ(f.dgg->ClusterCount(), 2);
  EXPECT_EQ(f.dgg->ClusterOwner(1), 1);
  dg.DecShapeCount();
  EXPECT_EQ(dg.ShapeCount(), 1024u);
  EXPECT_EQ(f.dgg->ShapeCount(), 1024u);
  EXPECT_EQ(XlsErrorOf([&] { TEscherDgRecord(0, 5, 0, &f.groupCache, &sheet, nullptr); }),
            TXlsErr::ErrDgDuplicated);
}

TEST(EscherDgg, FreedClustersAreReusedAndIdsFollowTheLargestOwner) {
  DggFixture f;
  int32_t a = 0, b = 0, first = 0;
  f.dgg->GetNewDgIdAndCluster(a, first);
  f.dgg->GetNewDgIdAndCluster(b, first);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(first, 2048);
  {
    TEscherDwgCache sheet;
    TEscherDgRecord dg(0, a, 1024, &f.groupCache, &sheet, nullptr);
  }  // freeing the Dg frees drawing 1's cluster
  EXPECT_EQ(f.dgg->ClusterOwner(0), 0);
  EXPECT_EQ(f.dgg->DwgSaved(), 1);
  int32_t c = 0;
  f.dgg->GetNewDgIdAndCluster(c, first);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(first, 1024);

  // Owners 3 and 7 give 8; a Dgg without clusters appends the first.
  TEscherDwgGroupCache cache;
  TBytes body;
  for (uint32_t v : {8000u, 3u, 0u, 2u, 3u, 5u, 7u, 9u}) Put32(body, v);
  TEscherDggRecord loaded(TEscherRecordHeader(0, 0xF006, 32), &cache, nullptr, nullptr);
  loaded.Data = body;
  loaded.AddLoaded(32);
  loaded.GetNewDgIdAndCluster(c, first);
  EXPECT_EQ(c, 8);
  EXPECT_EQ(first, 3072);
  TEscherDwgGroupCache cache2;
  TBytes bare;
  for (uint32_t v : {2u, 1u, 0u, 0u}) Put32(bare, v);
  TEscherDggRecord noClusters(TEscherRecordHeader(0, 0xF006, 16), &cache2, nullptr, nullptr);
  noClusters.Data = bare;
  noClusters.AddLoaded(16);
  EXPECT_EQ(noClusters.AddImage(1, 0), 1024);
  EXPECT_EQ(noClusters.ClusterCount(), 1);
  EXPECT_EQ(noClusters.TotalSizeNoSplit(), 32);
}

TEST(EscherDgg, EmptyGroupIsClearedAndPatriarchAndSolverRegister) {
  TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
  TBytes dgg;
  for (uint32_t v : {2u, 1u, 0u, 0u}) Put32(dgg, v);
  LoadGroup(group, Container(0, 0xF000, {Atom(0, 0xF006, dgg)}), {}, false);
  ASSERT_NE(group.Root(), nullptr);
  group.ClearIfEmpty();
  EXPECT_EQ(group.Root(), nullptr);
  EXPECT_EQ(group.RecordCache().Dgg, nullptr);

  TEscherDwgGroupCache groupCache;
  TEscherDwgCache cache;
  TEscherContainerRecord root(TEscherRecordHeader(0xF, 0xF002, 0), &groupCache, &cache, nullptr);
  auto* outer = new TEscherSpgrContainerRecord(TEscherRecordHeader(0xF, 0xF003, 0), &groupCache, &cache, &root);
  root.ContainedRecords().Add(std::unique_ptr<TEscherRecord>(outer));
  auto inner = std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader(0xF, 0xF003, 0), &groupCache, &cache,
                                                            outer);
  EXPECT_EQ(cache.Patriarch, outer);
  auto solver = std::make_unique<TEscherSolverContainerRecord>(TEscherRecordHeader(0xF, 0xF005, 0), &groupCache,
                                                               &cache, &root);
  EXPECT_EQ(cache.Solver, solver.get());
  EXPECT_EQ(XlsErrorOf([&] { TEscherSolverContainerRecord(TEscherRecordHeader(0xF, 0xF005, 0), &groupCache, &cache,
                                                          &root); }),
            TXlsErr::ErrSolverDuplicated);
  solver.reset();
  EXPECT_EQ(cache.Solver, nullptr);
  inner.reset();
  EXPECT_EQ(cache.Patriarch, outer);
  root.ContainedRecords().Delete(0);
  EXPECT_EQ(cache.Patriarch, nullptr);

  auto split = TEscherSplitMenuRecord::CreateDefault(nullptr, nullptr, nullptr);
  EXPECT_EQ(split->Instance(), 4);
  EXPECT_EQ(split->Data, (TBytes{0x0D, 0, 0, 8, 0x0C, 0, 0, 8, 0x17, 0, 0, 8, 0xF7, 0, 0, 0x10}));
}

// --- Real files ---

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

struct TPeerDrawing {
  size_t Pieces = 0, Bytes = 0;
  std::string Hash;
};

// (file, kind) -> what python3-olefile reads.
std::map<std::pair<std::string, std::string>, TPeerDrawing> PeerDrawings() {
  std::map<std::pair<std::string, std::string>, TPeerDrawing> out;
  std::ifstream in(api_test::Fixture("xls_drawing_groups.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string file, kind;
    TPeerDrawing d;
    size_t largest = 0;
    w >> file >> kind >> d.Pieces >> largest >> d.Bytes >> d.Hash;
    out[{file, kind}] = d;
  }
  return out;
}

std::filesystem::path CorpusFile(const std::string& name) {
  return std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name;
}

TEST(EscherRealFiles, DrawingGroupsComeBackAsTheFileHoldsThem) {
  const auto peers = PeerDrawings();
  ASSERT_FALSE(peers.empty());
  for (const std::string file : {"Basic_Expense_Template_2011.xls", "SimpleWithImages.xls", "50939.xls",
                                 "drawings.xls", "DrawingContinue.xls", "45129.xls", "15228.xls", "39512.xls"}) {
    SCOPED_TRACE(file);
    DAziZada xls;
    xls.Open(api_test::U16(CorpusFile(file).string()));
    TWorkbookGlobals& g = xls.Workbook().Globals();
    for (const auto& [kind, group, skip] : {std::tuple<std::string, TDrawingGroup*, size_t>{"group", g.DrawingGroup.get(), 0},
                                            {"headerimg", g.HeaderImages.get(), 14}}) {
      SCOPED_TRACE(kind);
      const auto peer = peers.find({file, kind});
      if (peer == peers.end()) {
        EXPECT_EQ(group->Root(), nullptr);
        continue;
      }
      const auto records = Write(*group);
      for (const auto& r : records) EXPECT_LE(r.second.size(), 8224u);
      const TBytes joined = Joined(records, skip);
      EXPECT_EQ(joined.size(), peer->second.Bytes);
      EXPECT_EQ(Sha256(joined), peer->second.Hash);
      EXPECT_EQ(records.size(), peer->second.Pieces);
    }
  }
}

TEST(EscherRealFiles, SheetDrawingsWriteBackTheirBytes) {
  const auto peers = PeerDrawings();
  for (const std::string file : {"drawings.xls", "DrawingContinue.xls", "45129.xls", "15228.xls", "39512.xls"}) {
    SCOPED_TRACE(file);
    std::set<std::string> hashes;
    for (const auto& [key, d] : peers)
      if (key.first == file && key.second.rfind("sheet", 0) == 0) hashes.insert(d.Hash);
    DAziZada xls;
    xls.Open(api_test::U16(CorpusFile(file).string()));
    TWorkbook& book = xls.Workbook();
    int32_t checked = 0;
    for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
      // The sheet's drawing bytes as one record chain: its MSODRAWING
      // records, and the CONTINUE records after an OBJ or TXO record that
      // do not hold the TXO's text and runs.
      std::vector<TBytes> parts;
      TPositionStream written;
      TSaveData drawingSave;
      drawingSave.Globals = &book.Globals();
      book.Sheets().Item(s).Notes->Drawing->SaveToStream(written, drawingSave);
      const auto carried = testing_support::ChainedRecords(written.Bytes);
      for (size_t i = 0; i < carried.size(); ++i) {
        const TxBaseRecord* r = carried[i].get();
        if (r->Id == Xlr::MSODRAWING) {
          for (const TxBaseRecord* p = r; p; p = p->ContinueRec.get()) parts.push_back(p->Data);
        } else if (r->Id == Xlr::OBJ || r->Id == Xlr::TXO) {
          int64_t textLeft = 0, runsLeft = 0;
          if (r->Id == Xlr::TXO && r->DataSize() >= 14) {
            textLeft = r->GetWord(10);
            runsLeft = r->GetWord(12);
          }
          for (const TxBaseRecord* p = r->ContinueRec.get(); p; p = p->ContinueRec.get()) {
            if (textLeft > 0) {
              const int64_t width = !p->Data.empty() && p->Data[0] == 1 ? 2 : 1;
              textLeft -= (int64_t(p->Data.size()) - 1) / width;
            } else if (runsLeft > 0) {
              runsLeft -= int64_t(p->Data.size());
            } else {
              parts.push_back(p->Data);
            }
          }
        }
      }
      if (parts.empty()) continue;
      SCOPED_TRACE(s);
      std::unique_ptr<TxBaseRecord> chain = ChainOf(Xlr::MSODRAWING, parts);
      // The sheet's pictures are those of the workbook's store.
      TEscherDwgGroupCache& groupCache = book.Globals().DrawingGroup->RecordCache();
      TEscherDwgCache dwgCache;
      TxBaseRecord* at = chain.get();
      int32_t pos = 0;
      TBytes head(8);
      BitOpsXls::ReadMem(at, pos, head, 0, 8, nullptr);
      TEscherContainerRecord root(TEscherRecordHeader::FromBytes(head), &groupCache, &dwgCache, nullptr);
      TEscherLoader::LoadContainerRecord(root, at, pos, false, false, nullptr, &groupCache, &dwgCache);
      ASSERT_TRUE(root.Loaded());
      EXPECT_NE(dwgCache.Dg, nullptr);
      EXPECT_NE(dwgCache.Patriarch, nullptr);
      TPositionStream out;
      TSaveData saveData;
      TEscherWriter::SaveToStream(root, out, saveData, Xlr::MSODRAWING, {});
      const TBytes joined = Joined(SplitRecords(out.Bytes));
      TBytes input;
      for (const TBytes& part : parts) input.insert(input.end(), part.begin(), part.end());
      EXPECT_EQ(joined, input);
      EXPECT_TRUE(hashes.count(Sha256(joined))) << "not a drawing python3-olefile reads";
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// --- Shapes, paths and property values ---

TEST(EscherShapes, ObjectPathsWalkGroupsAndNameWhatTheyCannotFind) {
  TEscherDwgCache cache;
  TEscherContainerRecord dg(TEscherRecordHeader(0xF, 0xF002, 0), nullptr, &cache, nullptr);
  auto add = [](TEscherContainerRecord& parent, int32_t id) {
    auto* r = id == 0xF003 ? static_cast<TEscherContainerRecord*>(new TEscherSpgrContainerRecord(
                                 TEscherRecordHeader(0xF, id, 0), nullptr, parent.DwgCache, &parent))
                           : new TEscherSpContainerRecord(TEscherRecordHeader(0xF, id, 0), nullptr, parent.DwgCache,
                                                          &parent);
    parent.ContainedRecords().Add(std::unique_ptr<TEscherRecord>(r));
    return r;
  };
  TEscherContainerRecord* patriarch = add(dg, 0xF003);
  TEscherContainerRecord* first = add(*patriarch, 0xF004);
  TEscherContainerRecord* group = add(*patriarch, 0xF003);
  TEscherContainerRecord* groupShape = add(*group, 0xF004);
  TEscherContainerRecord* member = add(*group, 0xF004);
  const std::vector<TEscherRecord*> objects{first, group};
  auto at = [&](int32_t i) { return i >= 0 && i < int32_t(objects.size()) ? objects[size_t(i)] : nullptr; };
  auto byName = [&](const UString& name) -> TEscherRecord* { return name == u"Box" ? member : nullptr; };
  auto nav = [&](int32_t index, const UString& path) {
    return TEscherNavigator::Navigate(index, path, at, byName, nullptr);
  };
  EXPECT_EQ(nav(0, u""), first);
  EXPECT_EQ(nav(1, u"\\1"), first);  // absolute: the index given does not count
  EXPECT_EQ(nav(0, u"\\2\\0"), groupShape);
  EXPECT_EQ(nav(0, u"\\2\\1"), member);
  EXPECT_EQ(nav(1, u"1"), member);
  EXPECT_EQ(nav(5, u"@Box"), member);
  for (const UString path : {u"@Nobody", u"\\3", u"\\x", u"\\2\\7", u"|1025", u"\\2\\a"}) {
    try {
      nav(0, path);
      ADD_FAILURE() << "found";
    } catch (const EDedoDivException& e) {
      EXPECT_NE(std::string(e.what()).find("ObjectPath"), std::string::npos);
    }
  }
  EXPECT_EQ(XlsErrorOf([&] { nav(2, u""); }), TXlsErr::ErrObjectNotFound);
}

TEST(EscherShapes, DrawingMLOnlyShapeTypesAreWrittenAsTheirNearestBinaryType) {
  struct Case {
    TShapeType type;
    int32_t written;
    uint32_t flags;
  };
  for (const Case& c : {Case{TShapeType::Trapezoid2007, 8, 0x80 | 0xA00}, Case{TShapeType::RightArrow, 13, 0xA00},
                        Case{TShapeType::Heptagon, 0, 0xA00}, Case{TShapeType::Ellipse, 3, 0xA00}}) {
    TBytes body(8);
    byte_fields::SetCardinal(body, 0, 1025);
    byte_fields::SetCardinal(body, 4, 0xA00);
    TEscherSpRecord sp(TEscherRecordHeader((int32_t(c.type) << 4) | 2, 0xF00A, 8), body, nullptr, nullptr, nullptr);
    TBreakList breaks(0, {});
    breaks.Add(Xlr::MSODRAWING, 0);
    breaks.Add(0, 16);
    TPositionStream out;
    TSaveData saveData;
    sp.SaveToStream(out, saveData, breaks);
    ASSERT_EQ(out.Bytes.size(), 20u);
    EXPECT_EQ((out.Bytes[4] | (out.Bytes[5] << 8)) >> 4, c.written);
    EXPECT_EQ(byte_fields::GetCardinal(TBytes(out.Bytes.begin() + 16, out.Bytes.end()), 0), c.flags);
    EXPECT_EQ(sp.ShapeType(), int32_t(c.type));
    EXPECT_EQ(sp.Flags(), 0xA00u);
  }
}

TEST(EscherShapes, PropertyValuesAnswerOnlyForTheirKind) {
  const TEscherSubRecordValue number(int32_t(7));
  EXPECT_EQ(number.AsNumber(), 7);
  try {
    TEscherSubRecordValue(static_cast<TEscherBSERecord*>(nullptr)).AsNumber();
    ADD_FAILURE();
  } catch (const EDedoDivException& e) {
    EXPECT_NE(std::string(e.what()).find("type BSE and should be of type Number"), std::string::npos) << e.what();
  }
  auto bytes = std::make_shared<TBytes>(TBytes{1, 2});
  const TEscherSubRecordValue complex(true, bytes);
  EXPECT_TRUE(complex.AsComplexDataSetBlip());
  const TEscherSubRecordValue copy = complex.Clone();
  EXPECT_NE(copy.AsComplexDataArray(), bytes);
  EXPECT_EQ(*copy.AsComplexDataArray(), *bytes);
  EXPECT_TRUE(TEscherSubRecordValue::EmptyBlip().IsEmptyBlip());
  EXPECT_TRUE(TEscherSubRecordValue().IsNull());
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// Runs once .xls files can be saved: an .xls with pictures keeps its drawing
// groups byte for byte through open and save.
TEST(EscherRealFiles, DrawingGroupsSurviveAWholeFileRoundTrip) {
  for (const std::string file : {"SimpleWithImages.xls", "50939.xls"}) {
    SCOPED_TRACE(file);
    DAziZada xls;
    xls.Open(api_test::U16(CorpusFile(file).string()));
    TMemoryStream saved;
    xls.Save(saved, TFileFormats::Xls);
    saved.Seek(0, TSeekOrigin::soBeginning);
    DAziZada again;
    again.Open(saved, TFileFormats::Xls);
    TWorkbookGlobals& before = xls.Workbook().Globals();
    TWorkbookGlobals& after = again.Workbook().Globals();
    EXPECT_EQ(Joined(Write(*after.DrawingGroup)), Joined(Write(*before.DrawingGroup)));
    EXPECT_EQ(Joined(Write(*after.HeaderImages)), Joined(Write(*before.HeaderImages)));
  }
}

} }  // namespace
}  // namespace dedodiv
