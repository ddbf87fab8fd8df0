#include "spreadsheet/objects/rule_records.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

namespace {

TEscherDwgCache* SheetCacheOf(const TEscherRecord& record) { return dynamic_cast<TEscherDwgCache*>(record.DwgCache); }

[[noreturn]] void AlignRuleNotSupported() {
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(u"Align Rule")});
}

TEscherSpRecord* CopyOf(TEscherSpRecord* shape, TSheetInfo& sheetInfo) {
  return shape ? dynamic_cast<TEscherSpRecord*>(shape->CopiedTo(sheetInfo.CopiedGen())) : nullptr;
}

}  // namespace

// --- Any rule ---

uint32_t TRuleRecord::Field(int32_t pos) const {
  return Data.size() >= size_t(pos) + 4 ? byte_fields::GetCardinal(Data, pos) : 0;
}

void TRuleRecord::SetField(int32_t pos, uint32_t value) {
  // A rule shorter than its fields (a malformed file) keeps its bytes.
  if (Data.size() >= size_t(pos) + 4) byte_fields::SetCardinal(Data, pos, value);
}

TEscherSpRecord* TRuleRecord::FindShape(uint32_t shapeId) const {
  TEscherDwgCache* cache = SheetCacheOf(*this);
  if (!cache || !cache->Shape || shapeId == 0) return nullptr;
  int32_t index = 0;
  return cache->Shape->Find(shapeId, index) ? cache->Shape->Item(index) : nullptr;
}

TEscherSolverContainerRecord* TRuleRecord::Solver() const {
  TEscherDwgCache* cache = SheetCacheOf(*this);
  return cache ? cache->Solver : nullptr;
}

void TRuleRecord::CopyInto(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  TEscherSolverContainerRecord* solver = Solver();
  if (!solver) return;
  std::unique_ptr<TEscherRecord> copy = DoCopyTo(rowOffset, colOffset, DwgCache, DwgGroupCache, sheetInfo);
  copy->SetParent(solver);
  solver->ContainedRecords().Add(std::move(copy));
}

// --- Connector rule ---

TEscherConnectorRuleRecord::TEscherConnectorRuleRecord(const TEscherRecordHeader& header,
                                                       TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d,
                                                       TEscherContainerRecord* parent)
    : TRuleRecord(header, g, d, parent) {
  Init();
}

std::unique_ptr<TEscherConnectorRuleRecord> TEscherConnectorRuleRecord::CreateNew(
    int32_t startId, int32_t endId, int32_t connectorId, int32_t cpA, int32_t cpB, bool xlsxIds,
    TCoreEscherDwgGroupCache* g, TCoreEscherDwgCache* d, TEscherSolverContainerRecord* solver) {
  auto rule = std::unique_ptr<TEscherConnectorRuleRecord>(
      new TEscherConnectorRuleRecord(TEscherRecordHeader(1, Msofbt_Rules::ConnectorRule, DataLength), g, d, solver));
  rule->Data.assign(DataLength, 0);
  rule->LoadedDataSize = rule->TotalDataSize;
  if (solver) rule->SetRuleId(uint32_t(solver->IncMaxRuleId()));
  if (startId > 0) {
    if (xlsxIds)
      rule->XlsxSp1 = startId;
    else
      rule->SetSpIds(0, uint32_t(startId));
  }
  if (endId > 0) {
    if (xlsxIds)
      rule->XlsxSp2 = endId;
    else
      rule->SetSpIds(1, uint32_t(endId));
  }
  if (connectorId > 0) rule->SetSpIds(2, uint32_t(connectorId));
  if (cpA > 0) rule->SetCpA(uint32_t(cpA));
  if (cpB > 0) rule->SetCpB(uint32_t(cpB));
  return rule;
}

std::unique_ptr<TEscherRecord> TEscherConnectorRuleRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                    TCoreEscherDwgCache* newDwgCache,
                                                                    TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                    TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TRuleRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  auto& rule = static_cast<TEscherConnectorRuleRecord&>(*copy);
  rule.Init();
  rule.XlsxSp1 = rule.XlsxSp2 = 0;
  for (int32_t i = 0; i < 3; ++i) {
    if (!Shapes[i]) continue;
    rule.Shapes[i] = CopyOf(Shapes[i], sheetInfo);
    rule.SetSpIds(i, rule.Shapes[i] ? rule.Shapes[i]->ShapeId() : 0);
  }
  if (TEscherSolverContainerRecord* solver = Solver()) rule.SetRuleId(uint32_t(solver->IncMaxRuleId()));
  return copy;
}

bool TEscherConnectorRuleRecord::DeleteRef(const TEscherSpRecord* shape) {
  for (int32_t i = 0; i < 3; ++i)
    if (Shapes[i] && Shapes[i] == shape) {
      Shapes[i] = nullptr;
      SetSpIds(i, 0);
    }
  return !Shapes[2];
}

void TEscherConnectorRuleRecord::FixPointers() {
  TEscherDwgCache* cache = SheetCacheOf(*this);
  if (!cache || !cache->Solver || !cache->Shape) return;
  cache->Solver->CheckMax(RuleId());
  for (int32_t i = 0; i < 3; ++i) Shapes[i] = FindShape(SpIds(i));
}

void TEscherConnectorRuleRecord::ResolveXlsx(const TXlsxIdToShapeDictionary& dictionary, int32_t& xlsxId,
                                             int32_t index) {
  TEscherContainerRecord* container = xlsxId > 0 ? dictionary.Find(xlsxId) : nullptr;
  if (!container) {
    Shapes[index] = nullptr;
    if (xlsxId > 0) SetSpIds(index, 0);
  } else if (TEscherSpRecord* sp = container->FindRec<TEscherSpRecord>()) {
    Shapes[index] = sp;
    SetSpIds(index, sp->ShapeId());
  }
  xlsxId = 0;
}

void TEscherConnectorRuleRecord::FixPointersXlsx(const TXlsxIdToShapeDictionary& dictionary) {
  TEscherDwgCache* cache = SheetCacheOf(*this);
  if (!cache || !cache->Solver || !cache->Shape) return;
  cache->Solver->CheckMax(RuleId());
  ResolveXlsx(dictionary, XlsxSp1, 0);
  ResolveXlsx(dictionary, XlsxSp2, 1);
  Shapes[2] = FindShape(SpIds(2));
}

void TEscherConnectorRuleRecord::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (!Shapes[2] || !CopyOf(Shapes[2], sheetInfo)) return;
  CopyInto(rowOffset, colOffset, sheetInfo);
}

// --- Arc and callout rules ---

std::unique_ptr<TEscherRecord> TEscherOneShapeRuleRecord::DoCopyTo(int32_t rowOffset, int32_t colOffset,
                                                                   TCoreEscherDwgCache* newDwgCache,
                                                                   TCoreEscherDwgGroupCache* newDwgGroupCache,
                                                                   TSheetInfo& sheetInfo) {
  std::unique_ptr<TEscherRecord> copy =
      TRuleRecord::DoCopyTo(rowOffset, colOffset, newDwgCache, newDwgGroupCache, sheetInfo);
  auto& rule = static_cast<TEscherOneShapeRuleRecord&>(*copy);
  rule.Shape = nullptr;
  if (Shape) {
    rule.Shape = CopyOf(Shape, sheetInfo);
    rule.SetSpId(rule.Shape ? rule.Shape->ShapeId() : 0);
  }
  if (TEscherSolverContainerRecord* solver = Solver()) rule.SetRuleId(uint32_t(solver->IncMaxRuleId()));
  return copy;
}

bool TEscherOneShapeRuleRecord::DeleteRef(const TEscherSpRecord* shape) {
  if (Shape && Shape == shape) {
    Shape = nullptr;
    SetSpId(0);
  }
  return !Shape;
}

void TEscherOneShapeRuleRecord::FixPointers() {
  TEscherDwgCache* cache = SheetCacheOf(*this);
  if (!cache || !cache->Solver || !cache->Shape) {
    Shape = nullptr;
    return;
  }
  cache->Solver->CheckMax(RuleId());
  Shape = FindShape(SpId());
}

void TEscherOneShapeRuleRecord::ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  if (!Shape || !CopyOf(Shape, sheetInfo)) return;
  CopyInto(rowOffset, colOffset, sheetInfo);
}

// --- Align rule ---

std::unique_ptr<TEscherRecord> TEscherAlignRuleRecord::DoCopyTo(int32_t, int32_t, TCoreEscherDwgCache*,
                                                                TCoreEscherDwgGroupCache*, TSheetInfo&) {
  AlignRuleNotSupported();
}
bool TEscherAlignRuleRecord::DeleteRef(const TEscherSpRecord*) { AlignRuleNotSupported(); }
void TEscherAlignRuleRecord::FixPointers() { AlignRuleNotSupported(); }
void TEscherAlignRuleRecord::ArrangeCopyRange(int32_t, int32_t, TSheetInfo&) { AlignRuleNotSupported(); }

// --- The rule container ---

namespace TSolverRules {

std::unique_ptr<TEscherRecord> CreateRule(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* g,
                                          TCoreEscherDwgCache* d, TEscherContainerRecord* parent) {
  switch (header.Id) {
    case Msofbt_Rules::ConnectorRule:
      return std::make_unique<TEscherConnectorRuleRecord>(header, g, d, parent);
    case Msofbt_Rules::AlignRule:
      return std::make_unique<TEscherAlignRuleRecord>(header, g, d, parent);
    case Msofbt_Rules::ArcRule:
      return std::make_unique<TEscherArcRuleRecord>(header, g, d, parent);
    case Msofbt_Rules::CalloutRule:
      return std::make_unique<TEscherCallOutRuleRecord>(header, g, d, parent);
    default:
      return nullptr;
  }
}

namespace {
template <typename F>
void EachRule(TEscherSolverContainerRecord& solver, F f) {
  // Rules added by the walk itself (copies) are not walked.
  const int32_t count = solver.ContainedRecords().Count();
  for (int32_t i = 0; i < count && i < solver.ContainedRecords().Count(); ++i)
    if (auto* rule = dynamic_cast<TRuleRecord*>(solver.ContainedRecords().Item(i))) f(*rule);
}
}  // namespace

void FixPointers(TEscherSolverContainerRecord& solver) {
  EachRule(solver, [](TRuleRecord& rule) { rule.FixPointers(); });
}

void FixPointersXlsx(TEscherSolverContainerRecord& solver, const TXlsxIdToShapeDictionary& dictionary) {
  EachRule(solver, [&dictionary](TRuleRecord& rule) { rule.FixPointersXlsx(dictionary); });
}

void ArrangeCopyRange(TEscherSolverContainerRecord& solver, int32_t rowOffset, int32_t colOffset,
                      TSheetInfo& sheetInfo) {
  EachRule(solver, [&](TRuleRecord& rule) { rule.ArrangeCopyRange(rowOffset, colOffset, sheetInfo); });
}

void DeleteRef(TEscherSolverContainerRecord& solver, const TEscherSpRecord* shape) {
  TEscherRecordList& rules = solver.ContainedRecords();
  for (int32_t i = rules.Count() - 1; i >= 0; --i) {
    auto* rule = dynamic_cast<TRuleRecord*>(rules.Item(i));
    if (rule && rule->DeleteRef(shape)) rules.Delete(i);
  }
}

void ShapeLeave(const TEscherSpRecord& shape) noexcept {
  TEscherDwgCache* cache = SheetCacheOf(shape);
  if (!cache || cache->Destroying || !cache->Solver) return;
  TEscherRecordList& rules = cache->Solver->ContainedRecords();
  for (int32_t i = rules.Count() - 1; i >= 0; --i) {
    try {
      auto* rule = dynamic_cast<TRuleRecord*>(rules.Item(i));
      if (rule && rule->DeleteRef(&shape)) rules.Delete(i);
    } catch (...) {
      // A rule that cannot let go of shapes (an align rule) stays; the
      // others still let go of this one.
    }
  }
}

TEscherConnectorRuleRecord* FindConnector(const TEscherSolverContainerRecord& solver, int64_t shapeId) {
  if (shapeId < 0) return nullptr;
  const TEscherRecordList& rules = solver.ContainedRecords();
  for (int32_t i = 0; i < rules.Count(); ++i) {
    auto* rule = dynamic_cast<TEscherConnectorRuleRecord*>(rules.Item(i));
    if (rule && rule->ConnectorShape() && int64_t(rule->ConnectorShape()->ShapeId()) == shapeId) return rule;
  }
  return nullptr;
}

}  // namespace TSolverRules

void TDrawing::CopyRules(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) {
  TEscherDwgCache* cache = DwgCache();
  if (cache && cache->Solver) TSolverRules::ArrangeCopyRange(*cache->Solver, rowOffset, colOffset, sheetInfo);
}

}  // namespace dedodiv
