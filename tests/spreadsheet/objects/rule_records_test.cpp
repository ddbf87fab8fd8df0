// The rules of a drawing's rule container: loaded rules point at the
// shapes their ids name, a connector follows copies of its shapes, lets go
// of a freed end shape and goes with its connector shape, rule ids grow in
// steps of two above the largest in use, and align rules are refused.

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

struct TGroup {
  TEscherDwgGroupCache Cache;
  std::unique_ptr<TEscherContainerRecord> Root;
  TGroup() {
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DggContainer, 0), &Cache,
                                                    nullptr, nullptr);
    Root->ContainedRecords().Add(std::make_unique<TEscherDggRecord>(&Cache, nullptr, Root.get()));
  }
};

// A drawing with a patriarch, shapes and a rule container.
struct TDwg {
  TGroup Group;
  TEscherDwgCache Cache;
  std::unique_ptr<TEscherContainerRecord> Root;
  TEscherSpgrContainerRecord* Patriarch = nullptr;
  TEscherSolverContainerRecord* Solver = nullptr;
  TDwg() {
    Cache.CreateCaches();
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DgContainer, 0), &Group.Cache,
                                                    &Cache, nullptr);
    int32_t dgId = 0, first = 0;
    Group.Cache.Dgg->GetNewDgIdAndCluster(dgId, first);
    Root->ContainedRecords().Add(
        std::make_unique<TEscherDgRecord>(0, dgId, first, &Group.Cache, &Cache, Root.get()));
    auto p = std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0),
                                                          &Group.Cache, &Cache, Root.get());
    Patriarch = p.get();
    Root->ContainedRecords().Add(std::move(p));
    auto s = std::make_unique<TEscherSolverContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SolverContainer, 0),
                                                            &Group.Cache, &Cache, Root.get());
    Solver = s.get();
    Root->ContainedRecords().Add(std::move(s));
  }
  ~TDwg() { Root.reset(); }

  TEscherSpRecord* AddShape(int32_t row) {
    auto shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0),
                                                            &Group.Cache, &Cache, Patriarch);
    TEscherSpContainerRecord* raw = shape.get();
    Patriarch->ContainedRecords().Add(std::move(shape));
    raw->ContainedRecords().Add(TEscherSpRecord::CreateNew(0x012, uint32_t(Cache.Dg->IncMaxShapeId()), &Group.Cache,
                                                           &Cache, raw, false, false, false, true, true, false));
    raw->ContainedRecords().Add(TEscherImageAnchorRecord::CreateFromData(
        TClientAnchor::Create(TZozAnchorType::MoveAndResize, row, 0, 1, 0, row + 2, 0, 3, 0), &Group.Cache, &Cache,
        raw, nullptr, false, false));
    return raw->SP();
  }
  // A rule as a loaded file gives it: its bytes, then FixPointers.
  TEscherConnectorRuleRecord* AddLoadedConnector(uint32_t ruleId, uint32_t start, uint32_t end, uint32_t connector) {
    auto rule = std::make_unique<TEscherConnectorRuleRecord>(
        TEscherRecordHeader(1, Msofbt_Rules::ConnectorRule, 24), &Group.Cache, &Cache, Solver);
    rule->Data.assign(24, 0);
    rule->LoadedDataSize = 24;
    rule->SetRuleId(ruleId);
    rule->SetSpIds(0, start);
    rule->SetSpIds(1, end);
    rule->SetSpIds(2, connector);
    TEscherConnectorRuleRecord* raw = rule.get();
    Solver->ContainedRecords().Add(std::move(rule));
    return raw;
  }
  void Free(TEscherSpRecord* sp) { Patriarch->ContainedRecords().Remove(sp->Parent()); }
  int32_t RuleCount() const { return Solver->ContainedRecords().Count(); }
  TEscherConnectorRuleRecord* Rule(int32_t i) const {
    return dynamic_cast<TEscherConnectorRuleRecord*>(Solver->ContainedRecords().Item(i));
  }
};

TEST(RuleRecords, LoadedConnectorsFindTheirShapesAndRaiseTheRuleIds) {
  TDwg d;
  TEscherSpRecord* a = d.AddShape(1);
  TEscherSpRecord* b = d.AddShape(5);
  TEscherSpRecord* line = d.AddShape(3);
  TEscherConnectorRuleRecord* rule = d.AddLoadedConnector(7, a->ShapeId(), 5000, line->ShapeId());
  TSolverRules::FixPointers(*d.Solver);
  EXPECT_EQ(rule->StartShape(), a);
  EXPECT_EQ(rule->EndShape(), nullptr) << "an id no shape has stays unresolved";
  EXPECT_EQ(rule->SpIds(1), 5000u) << "and is kept as read";
  EXPECT_EQ(rule->ConnectorShape(), line);
  EXPECT_EQ(d.Solver->MaxRuleId, 7);
  EXPECT_EQ(TSolverRules::FindConnector(*d.Solver, line->ShapeId()), rule);
  EXPECT_EQ(TSolverRules::FindConnector(*d.Solver, a->ShapeId()), nullptr);
  EXPECT_EQ(TSolverRules::FindConnector(*d.Solver, -1), nullptr);

  // A new connection takes the next id, two above the largest.
  auto added = TEscherConnectorRuleRecord::CreateNew(int32_t(b->ShapeId()), int32_t(a->ShapeId()),
                                                     int32_t(line->ShapeId()), 2, 0, false, &d.Group.Cache, &d.Cache,
                                                     d.Solver);
  EXPECT_EQ(added->RuleId(), 9u);
  EXPECT_EQ(added->CpA(), 2u);
  EXPECT_EQ(added->CpB(), 0u);
  EXPECT_EQ(added->SpIds(0), b->ShapeId());
  EXPECT_EQ(added->TotalSizeNoSplit(), 32);
}

TEST(RuleRecords, FreedShapesLeaveTheirRules) {
  struct TCase {
    const char* Freed;
    bool RuleStays;
    uint32_t StartId;  // 0 when cleared
  };
  const TCase cases[] = {{"start", true, 0}, {"connector", false, 0}, {"other", true, 1}};
  for (const TCase& c : cases) {
    TDwg d;
    TEscherSpRecord* a = d.AddShape(1);
    TEscherSpRecord* b = d.AddShape(5);
    TEscherSpRecord* line = d.AddShape(3);
    TEscherSpRecord* other = d.AddShape(9);
    const uint32_t aId = a->ShapeId();
    d.AddLoadedConnector(2, aId, b->ShapeId(), line->ShapeId());
    TSolverRules::FixPointers(*d.Solver);
    d.Free(std::string(c.Freed) == "start" ? a : std::string(c.Freed) == "connector" ? line : other);
    ASSERT_EQ(d.RuleCount(), c.RuleStays ? 1 : 0) << c.Freed;
    if (!c.RuleStays) continue;
    EXPECT_EQ(d.Rule(0)->SpIds(0), c.StartId ? aId : 0u) << c.Freed;
    EXPECT_EQ(d.Rule(0)->StartShape() == nullptr, c.StartId == 0) << c.Freed;
    EXPECT_EQ(d.Rule(0)->EndShape(), b);
  }
}

TEST(RuleRecords, ACopiedConnectorFollowsTheCopiesOfItsShapes) {
  TDwg d;
  TEscherSpRecord* a = d.AddShape(1);
  TEscherSpRecord* b = d.AddShape(20);
  TEscherSpRecord* line = d.AddShape(3);
  d.AddLoadedConnector(4, a->ShapeId(), b->ShapeId(), line->ShapeId());
  TSolverRules::FixPointers(*d.Solver);
  // The range holds the connector and its start shape, not its end.
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  info.IncCopiedGen();
  auto* aCopy = dynamic_cast<TEscherSpContainerRecord*>(a->CopyDwg(30, 0, info)->Parent());
  auto* lineCopy = dynamic_cast<TEscherSpContainerRecord*>(line->CopyDwg(30, 0, info)->Parent());
  ASSERT_TRUE(aCopy && lineCopy);
  TSolverRules::ArrangeCopyRange(*d.Solver, 30, 0, info);
  ASSERT_EQ(d.RuleCount(), 2);
  TEscherConnectorRuleRecord* copy = d.Rule(1);
  EXPECT_EQ(copy->StartShape(), aCopy->SP());
  EXPECT_EQ(copy->SpIds(0), aCopy->SP()->ShapeId());
  EXPECT_EQ(copy->ConnectorShape(), lineCopy->SP());
  EXPECT_EQ(copy->EndShape(), nullptr);
  EXPECT_EQ(copy->SpIds(1), 0u);
  EXPECT_EQ(copy->RuleId(), 6u);
  // The original still ties the original shapes.
  EXPECT_EQ(d.Rule(0)->StartShape(), a);
  EXPECT_EQ(d.Rule(0)->EndShape(), b);
}

TEST(RuleRecords, DrawingMLIdsResolveThroughTheirContainers) {
  TDwg d;
  TEscherSpRecord* a = d.AddShape(1);
  TEscherSpRecord* line = d.AddShape(3);
  auto rule = TEscherConnectorRuleRecord::CreateNew(11, 12, int32_t(line->ShapeId()), 1, 3, true, &d.Group.Cache,
                                                    &d.Cache, d.Solver);
  EXPECT_EQ(rule->SpIds(0), 0u);
  EXPECT_EQ(rule->XlsxSp1, 11);
  TEscherConnectorRuleRecord* raw = rule.get();
  d.Solver->ContainedRecords().Add(std::move(rule));
  TXlsxIdToShapeDictionary ids;
  ids.Add(11, a->Parent());
  TSolverRules::FixPointersXlsx(*d.Solver, ids);
  EXPECT_EQ(raw->StartShape(), a);
  EXPECT_EQ(raw->SpIds(0), a->ShapeId());
  EXPECT_EQ(raw->EndShape(), nullptr) << "id 12 names no object";
  EXPECT_EQ(raw->SpIds(1), 0u);
  EXPECT_EQ(raw->ConnectorShape(), line);
  EXPECT_EQ(raw->XlsxSp1, 0);
  EXPECT_EQ(raw->XlsxSp2, 0);
}

TEST(RuleRecords, AlignRulesAreRefusedButNeverStopAShapeBeingFreed) {
  TDwg d;
  TEscherSpRecord* a = d.AddShape(1);
  TEscherSpRecord* line = d.AddShape(3);
  d.AddLoadedConnector(2, a->ShapeId(), 0, line->ShapeId());
  std::unique_ptr<TEscherRecord> align = TSolverRules::CreateRule(
      TEscherRecordHeader(0, Msofbt_Rules::AlignRule, 4), &d.Group.Cache, &d.Cache, d.Solver);
  ASSERT_TRUE(dynamic_cast<TEscherAlignRuleRecord*>(align.get()));
  d.Solver->ContainedRecords().Add(std::move(align));
  try {
    TSolverRules::FixPointers(*d.Solver);
    ADD_FAILURE() << "no error";
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrNotImplemented);
    EXPECT_NE(std::u16string(e.Message()).find(u"Align Rule"), std::u16string::npos);
  }
  d.Rule(0)->Shapes[2] = line;
  d.Free(line);
  EXPECT_EQ(d.RuleCount(), 1) << "the connector went, the align rule stays";
}

} }  // namespace
}  // namespace dedodiv
