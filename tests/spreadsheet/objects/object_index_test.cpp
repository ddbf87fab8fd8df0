// The drawing's object indexes: client-data records found by OBJ id (filled
// lazily, records added and removed between lookups), shape property
// records found by a name no other object shares (letter case ignored) and
// by shape id, the clusters of shape ids in use, and records that register
// before their shape has an id.

#include <gtest/gtest.h>

#include <map>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

struct TIdData : TBaseClientData {
  explicit TIdData(int32_t id) : Id(id) {}
  int32_t GetId() const override { return Id; }
  std::unique_ptr<TBaseClientData> DoCopyTo(TSheetInfo&) override { return std::make_unique<TIdData>(Id); }
  void SaveToStream(IDataStream&, TSaveData&) override {}
  int64_t TotalSize() const override { return 0; }
  int32_t Id;
};

// A drawing cache with its indexes and a root holding the objects.
struct TDwg {
  TEscherDwgGroupCache Group;
  TEscherDwgCache Cache;
  std::unique_ptr<TEscherContainerRecord> Root;
  TDwg() {
    Cache.CreateCaches();
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DgContainer, 0), &Group,
                                                    &Cache, nullptr);
  }
  ~TDwg() { Root.reset(); }
  TEscherOptByNameCache& Names() { return *Cache.OptByName; }

  TEscherSpContainerRecord* AddContainer() {
    auto shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0), &Group,
                                                            &Cache, Root.get());
    TEscherSpContainerRecord* raw = shape.get();
    Root->ContainedRecords().Add(std::move(shape));
    return raw;
  }
  static void AddSp(TEscherSpContainerRecord* c, uint32_t shapeId) {
    c->ContainedRecords().Add(TEscherSpRecord::CreateNew(0x012, shapeId, c->DwgGroupCache, c->DwgCache, c, false,
                                                         false, false, true, true, false));
  }
  // An object with a shape id (none when 0) and a name, registered as the
  // loader and the property record register it.
  TEscherOPTRecord* AddObject(uint32_t shapeId, const UString& name) {
    TEscherSpContainerRecord* c = AddContainer();
    if (shapeId) AddSp(c, shapeId);
    auto opt = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes{}, &Group, &Cache, c);
    TEscherOPTRecord* raw = opt.get();
    c->ContainedRecords().Add(std::move(opt));
    raw->SetShapeName(name);
    Names().AddShapeId(raw);
    return raw;
  }
  void Free(TEscherOPTRecord* opt) { Root->ContainedRecords().Remove(opt->Parent()); }
};

TEST(OptByNameCache, NamesFindAnObjectOnlyWhenNoOtherObjectSharesThem) {
  TDwg d;
  TEscherOPTRecord* a = d.AddObject(1025, u"Rectangle 1");
  TEscherOPTRecord* b = d.AddObject(1026, u"RECTANGLE 1");
  TEscherOPTRecord* oval = d.AddObject(1027, u"Oval 3");
  EXPECT_EQ(d.Names().FindObj(u"rectangle 1"), nullptr);
  EXPECT_EQ(d.Names().Find(u"rectangle 1"), u"");
  EXPECT_EQ(d.Names().FindObj(u"OVAL 3"), oval);
  EXPECT_EQ(d.Names().Find(u"oVal 3"), u"@oVal 3");
  EXPECT_EQ(d.Names().FindObj(u"Oval 3 "), nullptr) << "names are not trimmed";
  EXPECT_EQ(d.Names().Find(u""), u"");

  // Setting the name it has touches nothing: still shared.
  a->SetShapeName(u"Rectangle 1");
  EXPECT_EQ(d.Names().FindObj(u"Rectangle 1"), nullptr);
  // Another name frees the old one for the other object.
  a->SetShapeName(u"Box");
  EXPECT_EQ(d.Names().FindObj(u"rectangle 1"), b);
  EXPECT_EQ(d.Names().FindObj(u"box"), a);
  a->SetShapeName(u"rectangle 1");
  EXPECT_EQ(d.Names().FindObj(u"rectangle 1"), nullptr);
  d.Free(b);
  EXPECT_EQ(d.Names().FindObj(u"Rectangle 1"), a);
  EXPECT_EQ(d.Names().FindObj(u"box"), nullptr);
}

TEST(OptByNameCache, AChainOfOneNameLosesItsMembersInAnyOrder) {
  // A, B, C registered in that order chain as A, C, B.
  struct TCase {
    std::vector<char> Freed;
    char Found;  // the one object left findable, '-' when still shared
  };
  const TCase cases[] = {
      {{'A'}, '-'}, {{'A', 'C'}, 'B'}, {{'A', 'B'}, 'C'}, {{'C', 'B'}, 'A'}, {{'B', 'A'}, 'C'}, {{'B'}, '-'},
  };
  for (const TCase& c : cases) {
    TDwg d;
    std::map<char, TEscherOPTRecord*> objects{{'A', d.AddObject(1025, u"Oval")},
                                              {'B', d.AddObject(1026, u"OVAL")},
                                              {'C', d.AddObject(1027, u"oval")}};
    for (char f : c.Freed) d.Free(objects[f]);
    EXPECT_EQ(d.Names().FindObj(u"Oval"), c.Found == '-' ? nullptr : objects[c.Found])
        << "after freeing " << std::string(c.Freed.begin(), c.Freed.end());
  }
}

TEST(OptByNameCache, ShapeIdsAndTheirClusters) {
  TDwg d;
  TEscherOPTRecord* first = d.AddObject(1024, u"");
  TEscherOPTRecord* last = d.AddObject(2047, u"");
  TEscherOPTRecord* other = d.AddObject(3000, u"");
  EXPECT_EQ(d.Names().GetUsedClusters(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(d.Names().FindObjByShapeId(u"2047"), last);
  EXPECT_EQ(d.Names().FindObjByShapeId(int64_t(1024)), first);
  EXPECT_EQ(d.Names().FindObjByShapeId(u"abc"), nullptr);
  EXPECT_EQ(d.Names().FindObjByShapeId(u"4096"), nullptr);

  d.Names().RemoveShapeId(1024);  // 2047 keeps cluster 1
  EXPECT_EQ(d.Names().GetUsedClusters(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(d.Names().FindObjByShapeId(int64_t(1024)), nullptr);
  d.Free(other);  // its shape record leaves with it
  EXPECT_EQ(d.Names().GetUsedClusters(), (std::vector<int32_t>{1}));
  EXPECT_EQ(d.Names().FindObjByShapeId(int64_t(3000)), nullptr);
  d.Free(last);  // the sheet's only shape id: its cluster stays listed
  EXPECT_EQ(d.Names().GetUsedClusters(), (std::vector<int32_t>{1}));
  d.Free(first);
}

TEST(OptByNameCache, RecordsWithoutAShapeWaitForIt) {
  TDwg d;
  TEscherOPTRecord* waiting = d.AddObject(0, u"Late");
  EXPECT_EQ(d.Names().GetUsedClusters(), std::vector<int32_t>{});
  // A lookup while it still has no shape record is an internal error.
  try {
    d.Names().FindObjByShapeId(int64_t(5000));
    ADD_FAILURE() << "no error";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInternal);
  }
  TDwg::AddSp(waiting->GetSP(), 5000);
  EXPECT_EQ(d.Names().FindObjByShapeId(int64_t(5000)), waiting);
  EXPECT_EQ(d.Names().GetUsedClusters(), std::vector<int32_t>{4});

  // Freeing a record that still waits neither throws nor stays behind.
  d.AddObject(6000, u"Kept");
  TEscherOPTRecord* lost = d.AddObject(0, u"Lost");
  d.Free(lost);
  EXPECT_EQ(d.Names().FindObjByShapeId(int64_t(6000))->ShapeName(), u"Kept");
  EXPECT_EQ(d.Names().FindObj(u"lost"), nullptr);
}

TEST(ObjCache, FindsEveryRemainingRecordByItsObjId) {
  TDwg d;
  std::vector<TEscherClientDataRecord*> records;
  auto add = [&](int32_t id) {
    TEscherSpContainerRecord* c = d.AddContainer();
    auto r = std::make_unique<TEscherClientDataRecord>(&d.Group, &d.Cache, c);
    r->AssignClientData(std::make_unique<TIdData>(id), false);
    records.push_back(r.get());
    c->ContainedRecords().Add(std::move(r));
  };
  for (int32_t id : {1, 2, 3}) add(id);
  TEscherObjCache& cache = *d.Cache.Obj;
  EXPECT_EQ(cache.GetObj(2), records[1]);
  EXPECT_EQ(cache.GetObj(9), nullptr);
  d.Root->ContainedRecords().Remove(records[0]->Parent());
  for (int32_t id : {4, 5}) add(id);
  d.Root->ContainedRecords().Remove(records[3]->Parent());
  const std::pair<int32_t, TEscherClientDataRecord*> expected[] = {
      {1, nullptr}, {2, records[1]}, {3, records[2]}, {4, nullptr}, {5, records[4]}};
  for (const auto& [id, record] : expected) EXPECT_EQ(cache.GetObj(id), record) << id;
  EXPECT_EQ(cache.FindObjId(5), records[4]);

  // A record that is not here changes nothing.
  TEscherClientDataRecord stray(&d.Group, nullptr, nullptr);
  cache.Remove(&stray);
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_EQ(cache.GetObj(3), records[2]);
}

} }  // namespace
}  // namespace dedodiv
