// Copies of drawing record trees and the drawing's indexes: copied subtrees
// hang together, shapes copied into another drawing take its ids and join
// its indexes, the shape index finds and drops records by identity among
// equal ids, the group gets what adding drawings needs, and client data
// waits for its record, is handed over and copied with a new object id.

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

// A drawing group with its Dgg, and sheet drawings over it.
struct TGroup {
  TEscherDwgGroupCache Cache;
  std::unique_ptr<TEscherContainerRecord> Root;
  TGroup() {
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DggContainer, 0), &Cache,
                                                    nullptr, nullptr);
    Root->ContainedRecords().Add(std::make_unique<TEscherDggRecord>(&Cache, nullptr, Root.get()));
  }
};

struct TDwg {
  TEscherDwgCache Cache;
  std::unique_ptr<TEscherContainerRecord> Root;
  TEscherSpgrContainerRecord* Patriarch = nullptr;
  explicit TDwg(TGroup& group, bool withTree = true) {
    Cache.CreateCaches();
    if (!withTree) return;
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DgContainer, 0), &group.Cache,
                                                    &Cache, nullptr);
    int32_t dgId = 0, first = 0;
    group.Cache.Dgg->GetNewDgIdAndCluster(dgId, first);
    Root->ContainedRecords().Add(std::make_unique<TEscherDgRecord>(0, dgId, first, &group.Cache, &Cache, Root.get()));
    auto p = std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0),
                                                          &group.Cache, &Cache, Root.get());
    Patriarch = p.get();
    Root->ContainedRecords().Add(std::move(p));
  }
  ~TDwg() { Root.reset(); }

  TEscherSpContainerRecord* AddShape(TGroup& group, TEscherContainerRecord* parent, int32_t row) {
    auto shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0),
                                                            &group.Cache, &Cache, parent);
    TEscherSpContainerRecord* raw = shape.get();
    parent->ContainedRecords().Add(std::move(shape));
    raw->ContainedRecords().Add(TEscherSpRecord::CreateNew(0xC92, uint32_t(Cache.Dg->IncMaxShapeId()), &group.Cache,
                                                           &Cache, raw, false, false, false, true, true, false));
    raw->ContainedRecords().Add(TEscherImageAnchorRecord::CreateFromData(
        TClientAnchor::Create(TZozAnchorType::MoveAndResize, row, 0, 1, 0, row + 2, 0, 3, 0), &group.Cache, &Cache,
        raw, nullptr, false, false));
    return raw;
  }
};

// OBJ client data with an id and an object type, numbered by its drawing.
class TObjData : public TBaseClientData {
 public:
  explicit TObjData(int32_t id) : Id(id) {}
  int32_t GetId() const override { return Id; }
  void SetId(int32_t id) override { Id = id; }
  void ArrangeId(int32_t& maxId) override { Id = ++maxId; }
  std::unique_ptr<TBaseClientData> DoCopyTo(TSheetInfo&) override { return std::make_unique<TObjData>(Id); }
  void ArrangeCopyRange(int32_t rowOffset, int32_t, TSheetInfo&) override { CopiedRows += rowOffset; }
  void SaveToStream(IDataStream& s, TSaveData&) override { s.WriteHeader(Xlr::OBJ, 0); }
  int64_t TotalSize() const override { return 4; }
  int32_t Id;
  int32_t CopiedRows = 0;
};

TEST(EscherCopies, CopiedSubtreesHangTogetherAndTakeTheDestinationsIds) {
  TGroup group;
  TDwg source(group), dest(group);
  TEscherSpContainerRecord* a = source.AddShape(group, source.Patriarch, 2);
  source.AddShape(group, source.Patriarch, 6);
  const uint32_t sourceId = a->SP()->ShapeId();
  EXPECT_EQ(source.Cache.Shape->Count(), 2);
  EXPECT_EQ(source.Cache.AnchorList->Count(), 2);

  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  std::unique_ptr<TEscherRecord> copy = TEscherRecord::Clone(a, 10, 1, &dest.Cache, &group.Cache, info);
  auto* shape = dynamic_cast<TEscherSpContainerRecord*>(copy.get());
  ASSERT_NE(shape, nullptr);
  // A single child's copy keeps the source's parent; its children's copies
  // have the copy as parent and fill its slots.
  EXPECT_EQ(shape->Parent(), source.Patriarch);
  ASSERT_NE(shape->SP(), nullptr);
  EXPECT_EQ(shape->SP()->Parent(), shape);
  EXPECT_NE(shape->SP(), a->SP());
  EXPECT_EQ(shape->SP()->ShapeId(), uint32_t(dest.Cache.Dg->LastShapeId()));
  EXPECT_NE(shape->SP()->ShapeId(), sourceId);
  EXPECT_EQ(a->SP()->ShapeId(), sourceId);
  auto* anchor = dynamic_cast<TEscherImageAnchorRecord*>(shape->ClientAnchor());
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->Row1, 12);
  EXPECT_EQ(anchor->Col1, 2);
  EXPECT_EQ(dest.Cache.Shape->Count(), 1);
  EXPECT_EQ(dest.Cache.AnchorList->Count(), 1);
  EXPECT_EQ(a->CopiedTo(info.CopiedGen()), shape);
  EXPECT_EQ(a->CopiedTo(TCopiedGen{1, 5}), nullptr);
  EXPECT_EQ(a->CopiedTo(info.CopiedGen()), nullptr);  // forgotten

  // Freeing the copy takes it out of the destination's indexes.
  copy.reset();
  EXPECT_EQ(dest.Cache.Shape->Count(), 0);
  EXPECT_EQ(dest.Cache.AnchorList->Count(), 0);

  // A whole drawing: the copy of the patriarch becomes the patriarch of a
  // drawing without one, and the Dg copy a new drawing of the group.
  TDwg empty(group, false);
  const int32_t drawings = group.Cache.Dgg->DwgSaved();
  std::unique_ptr<TEscherRecord> whole =
      TEscherRecord::Clone(source.Root.get(), 0, 0, &empty.Cache, &group.Cache, info);
  EXPECT_NE(empty.Cache.Patriarch, nullptr);
  EXPECT_EQ(empty.Cache.Patriarch->Parent(), whole.get());
  ASSERT_NE(empty.Cache.Dg, nullptr);
  EXPECT_NE(empty.Cache.Dg->Instance(), source.Cache.Dg->Instance());
  EXPECT_EQ(group.Cache.Dgg->DwgSaved(), drawings + 1);
  EXPECT_EQ(empty.Cache.Shape->Count(), 2);
  EXPECT_EQ(empty.Cache.AnchorList->Count(), 2);
  EXPECT_EQ(empty.Cache.Dg->ShapeCount(), 2u);
  whole.reset();
  EXPECT_EQ(empty.Cache.Patriarch, nullptr);
  EXPECT_EQ(group.Cache.Dgg->DwgSaved(), drawings);
}

TEST(EscherCopies, CopyDwgCopiesTheTopObjectInsideItsDrawing) {
  TGroup group;
  TDwg dwg(group);
  auto* outer = dwg.AddShape(group, dwg.Patriarch, 1);
  // A group inside the patriarch holding a shape.
  auto grp = std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0),
                                                          &group.Cache, &dwg.Cache, dwg.Patriarch);
  TEscherSpgrContainerRecord* g = grp.get();
  dwg.Patriarch->ContainedRecords().Add(std::move(grp));
  TEscherSpContainerRecord* inner = dwg.AddShape(group, g, 5);
  EXPECT_EQ(inner->SP()->FindRoot(), g);
  EXPECT_EQ(outer->SP()->FindRoot(), outer);
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  TEscherRecord* copied = inner->SP()->CopyDwg(3, 0, info);
  ASSERT_EQ(dwg.Patriarch->ContainedRecords().Count(), 3);
  TEscherRecord* newGroup = dwg.Patriarch->ContainedRecords().Item(2);
  EXPECT_NE(newGroup, g);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->FindRoot(), newGroup);
  EXPECT_EQ(dwg.Cache.Shape->Count(), 3);
  // Without a patriarch there is nothing to copy into.
  TEscherDwgCache lonely;
  TEscherSpRecord stray(TEscherRecordHeader(0, Msofbt::Sp, 8), TBytes(8), nullptr, &lonely, nullptr);
  EXPECT_EQ(XlsErrorOf([&] { stray.CopyDwg(0, 0, info); }), TXlsErr::ErrLoadingEscher);
}

TEST(EscherCaches, ShapeIndexFindsByIdAndDropsRecordsByIdentity) {
  TEscherShapeCache cache;
  int32_t index = -1;
  EXPECT_FALSE(cache.Find(1024, index));
  EXPECT_EQ(index, 0);
  TEscherSpRecord a(TEscherRecordHeader(0, Msofbt::Sp, 8), TBytes{0, 4, 0, 0, 0, 0, 0, 0}, nullptr, nullptr, nullptr);
  TEscherSpRecord b(TEscherRecordHeader(0, Msofbt::Sp, 8), TBytes{2, 4, 0, 0, 0, 0, 0, 0}, nullptr, nullptr, nullptr);
  TEscherSpRecord twin(TEscherRecordHeader(0, Msofbt::Sp, 8), TBytes{2, 4, 0, 0, 0, 0, 0, 0}, nullptr, nullptr,
                       nullptr);
  cache.Add(&b);
  cache.Add(&a);
  cache.Add(&twin);
  EXPECT_TRUE(cache.Find(1026, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(cache.Find(1025, index));
  EXPECT_EQ(index, 1);
  // Of two records with one id, each takes out its own entry.
  const TEscherSpRecord* first = cache.Item(1);
  const TEscherSpRecord* other = first == &b ? &twin : &b;
  cache.RemoveShape(other);
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_EQ(cache.Item(1), first);
  cache.RemoveShape(other);  // not there any more: nothing
  EXPECT_EQ(cache.Count(), 2);
  // An entry added after a search makes the next search sort again.
  TEscherSpRecord low(TEscherRecordHeader(0, Msofbt::Sp, 8), TBytes{1, 4, 0, 0, 0, 0, 0, 0}, nullptr, nullptr,
                      nullptr);
  cache.Add(&low);
  EXPECT_FALSE(cache.Sorted());
  EXPECT_TRUE(cache.Find(1025, index));
  EXPECT_EQ(index, 1);

  // A drawing whose file repeats a shape id: freeing one shape leaves the
  // other findable.
  TGroup group;
  TDwg dwg(group);
  TEscherSpContainerRecord* s1 = dwg.AddShape(group, dwg.Patriarch, 1);
  TEscherSpContainerRecord* s2 = dwg.AddShape(group, dwg.Patriarch, 2);
  s2->SP()->SetShapeId(s1->SP()->ShapeId());
  TEscherSpRecord* keep = s2->SP();
  dwg.Patriarch->ContainedRecords().Remove(s1);
  ASSERT_EQ(dwg.Cache.Shape->Count(), 1);
  EXPECT_EQ(dwg.Cache.Shape->Item(0), keep);
}

TEST(EscherCaches, AnchorOrderAndPictureListPositions) {
  TGroup group;
  TDwg dwg(group);
  dwg.AddShape(group, dwg.Patriarch, 1);
  dwg.AddShape(group, dwg.Patriarch, 5);
  TEscherAnchorCache& anchors = *dwg.Cache.AnchorList;
  TEscherBaseClientAnchorRecord* first = anchors.Item(0);
  anchors.Swap(0, 1);
  EXPECT_EQ(anchors.Item(1), first);
  EXPECT_FALSE(anchors.Sorted());
  EXPECT_EQ(TEscherAnchorCache::VisibleIndex(7), 7);
  EXPECT_THROW(anchors.Swap(0, 2), EArgumentOutOfRangeException);

  TEscherBlipCache blips;
  std::vector<std::unique_ptr<TEscherOPTRecord>> opts;
  for (int i = 0; i < 3; ++i) {
    opts.push_back(std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(0x3, Msofbt::OPT, 0), TBytes{}, nullptr,
                                                      nullptr, nullptr));
    blips.Add(opts.back().get(), i != 1);
  }
  blips.FixOPTPositions();
  EXPECT_EQ(opts[2]->PosInList, 3);
  EXPECT_EQ(blips.ImageCount(), 2);
  blips.Remove(opts[0].get());
  blips.FixOPTPositions();
  EXPECT_EQ(opts[2]->PosInList, 2);
  EXPECT_EQ(blips.AllCount(), 2);
}

TEST(EscherGroups, EnsureDwgGroupAddsWhatIsMissingOnlyOnce) {
  TDrawingGroup group(Xlr::MSODRAWINGGROUP, 0);
  group.EnsureDwgGroup();
  ASSERT_NE(group.Root(), nullptr);
  const TEscherRecordList& children = group.Root()->ContainedRecords();
  ASSERT_EQ(children.Count(), 4);
  EXPECT_EQ(children.Item(0)->Id, Msofbt::Dgg);
  EXPECT_EQ(children.Item(1)->Id, Msofbt::BstoreContainer);
  EXPECT_EQ(children.Item(2)->Id, Msofbt::OPT);
  EXPECT_EQ(children.Item(3)->Id, Msofbt::SplitMenuColors);
  EXPECT_EQ(group.RecordCache().Dgg, children.Item(0));
  group.EnsureDwgGroup();
  EXPECT_EQ(children.Count(), 4);
  // It writes as one MSODRAWINGGROUP record: root, Dgg (16), store, OPT (18),
  // split menu (16).
  TPositionStream out;
  TSaveData saveData;
  group.SaveToStream(out, saveData);
  EXPECT_EQ(out.Bytes.size(), size_t(4 + 8 + 24 + 8 + 26 + 24));
  EXPECT_EQ(group.TotalSize(), int64_t(out.Bytes.size()));
  const uint8_t opt[] = {0x33, 0x00, 0x0B, 0xF0, 18, 0, 0, 0, 0xBF, 0, 8, 0, 8, 0};
  EXPECT_TRUE(std::equal(std::begin(opt), std::end(opt), out.Bytes.begin() + 4 + 8 + 24 + 8));
}

TEST(EscherClientData, WaitsIsHandedOverWritesAfterItselfAndCopiesWithANewId) {
  TGroup group;
  TDwg dwg(group);
  TEscherSpContainerRecord* shape = dwg.AddShape(group, dwg.Patriarch, 1);
  auto atom = std::make_unique<TEscherClientDataRecord>(TEscherRecordHeader(0, Msofbt::ClientData, 0), &group.Cache,
                                                        &dwg.Cache, shape);
  TEscherClientDataRecord* record = atom.get();
  shape->ContainedRecords().Add(std::move(atom));
  TClientType type = TClientType::Null;
  EXPECT_TRUE(dwg.Root->WaitingClientData(type));
  EXPECT_EQ(type, TClientType::ZUzObj);
  dwg.Root->AssignClientData(std::make_unique<TObjData>(7), false);
  EXPECT_EQ(record->ObjId(), 7);
  EXPECT_EQ(dwg.Cache.MaxObjId, 7);
  EXPECT_FALSE(dwg.Root->WaitingClientData(type));
  // A container whose last record cannot take client data refuses it.
  EXPECT_EQ(XlsErrorOf([&] { shape->SP()->AssignClientData(std::make_unique<TObjData>(1), false); }),
            TXlsErr::ErrLoadingEscher);

  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  std::unique_ptr<TEscherRecord> copy = TEscherRecord::Clone(shape, 4, 0, &dwg.Cache, &group.Cache, info);
  auto* copied = dynamic_cast<TEscherSpContainerRecord*>(copy.get());
  ASSERT_NE(copied, nullptr);
  auto* data = dynamic_cast<TObjData*>(copied->ClientData());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Id, 8);
  EXPECT_EQ(data->CopiedRows, 4);
  EXPECT_EQ(dwg.Cache.MaxObjId, 8);
  EXPECT_EQ(record->ObjId(), 7);

  // The OBJ record follows the atom; the next drawing bytes start a new
  // MSODRAWING record.
  TPositionStream out;
  TSaveData saveData;
  TEscherWriter::SaveToStream(*dwg.Root, out, saveData, Xlr::MSODRAWING, {});
  const auto records = testing_support::SplitRecords(out.Bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, Xlr::MSODRAWING);
  EXPECT_EQ(records[1].first, Xlr::OBJ);
  EXPECT_EQ(TEscherWriter::TotalSize(*dwg.Root, Xlr::MSODRAWING, {}), int64_t(out.Bytes.size()));
}

} }  // namespace
}  // namespace dedodiv
