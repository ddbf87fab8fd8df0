#pragma once
// The rules of a drawing's rule container: a connector rule ties a
// connector shape to the shapes at its ends (with the connection site on
// each), an arc or callout rule names one shape, an align rule is known
// but not supported. Each rule keeps its bytes, which hold the shape ids
// and are what is written, and also points at the shape records it names,
// so that it follows them when they are copied and goes when its own
// shape goes. The pointers are plain: a shape record being freed clears
// them through the rule container (TSolverRules::DeleteRef).

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "spreadsheet/objects/escher_records.h"

namespace dedodiv {

class TEscherSpRecord;
class TEscherSolverContainerRecord;

// Shape ids of a DrawingML drawing to the shape containers made for them.
// Adding an id that is present replaces its entry; containers not owned.
class TXlsxIdToShapeDictionary {
 public:
  void Add(int32_t xlsxId, TEscherContainerRecord* container) { FMap[xlsxId] = container; }
  TEscherContainerRecord* Find(int32_t xlsxId) const {
    const auto it = FMap.find(xlsxId);
    return it == FMap.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<int32_t, TEscherContainerRecord*> FMap;
};

struct Msofbt_Rules {
  static constexpr int32_t ConnectorRule = 0xF012;
  static constexpr int32_t AlignRule = 0xF013;
  static constexpr int32_t ArcRule = 0xF014;
  static constexpr int32_t CalloutRule = 0xF017;
};

class TRuleRecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  // Clears what points at the shape; true when the rule has lost the shape
  // it exists for.
  virtual bool DeleteRef(const TEscherSpRecord* shape) = 0;
  // Points at the shapes the ids name, through the drawing's shape index.
  virtual void FixPointers() = 0;
  virtual void FixPointersXlsx(const TXlsxIdToShapeDictionary&) {}
  // After objects were copied in the drawing: a rule whose shape was copied
  // is copied into the rule container too.
  virtual void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) = 0;

  uint32_t RuleId() const { return Field(0); }
  void SetRuleId(uint32_t value) { SetField(0, value); }

 protected:
  TRuleRecord(const TRuleRecord& other) = default;
  uint32_t Field(int32_t pos) const;
  void SetField(int32_t pos, uint32_t value);
  // The drawing's shape record of the id; none for 0 or without a shape
  // index.
  TEscherSpRecord* FindShape(uint32_t shapeId) const;
  TEscherSolverContainerRecord* Solver() const;
  void CopyInto(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
};

class TEscherConnectorRuleRecord : public TRuleRecord {
 public:
  static constexpr int32_t DataLength = 24;

  TEscherConnectorRuleRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                             TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  // A new connection under the rule container: the rule takes the next
  // rule id; ids above 0 are stored (start and end as DrawingML ids to
  // resolve when xlsxIds).
  static std::unique_ptr<TEscherConnectorRuleRecord> CreateNew(int32_t startId, int32_t endId, int32_t connectorId,
                                                               int32_t cpA, int32_t cpB, bool xlsxIds,
                                                               TCoreEscherDwgGroupCache* dwgGroupCache,
                                                               TCoreEscherDwgCache* dwgCache,
                                                               TEscherSolverContainerRecord* solver);
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherConnectorRuleRecord(*this));
  }
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;

  bool DeleteRef(const TEscherSpRecord* shape) override;
  void FixPointers() override;
  void FixPointersXlsx(const TXlsxIdToShapeDictionary& dictionary) override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;

  // 0 start, 1 end, 2 connector.
  uint32_t SpIds(int32_t i) const { return Field(4 + 4 * i); }
  void SetSpIds(int32_t i, uint32_t id) { SetField(4 + 4 * i, id); }
  uint32_t CpA() const { return Field(16); }
  uint32_t CpB() const { return Field(20); }
  void SetCpA(uint32_t value) { SetField(16, value); }
  void SetCpB(uint32_t value) { SetField(20, value); }
  TEscherSpRecord* StartShape() const { return Shapes[0]; }
  TEscherSpRecord* EndShape() const { return Shapes[1]; }
  TEscherSpRecord* ConnectorShape() const { return Shapes[2]; }

  TEscherSpRecord* Shapes[3] = {nullptr, nullptr, nullptr};
  int32_t XlsxSp1 = 0;
  int32_t XlsxSp2 = 0;

 protected:
  TEscherConnectorRuleRecord(const TEscherConnectorRuleRecord& other) = default;

 private:
  void Init() { Shapes[0] = Shapes[1] = Shapes[2] = nullptr; }
  void ResolveXlsx(const TXlsxIdToShapeDictionary& dictionary, int32_t& xlsxId, int32_t index);
};

// An arc or callout rule: one shape.
class TEscherOneShapeRuleRecord : public TRuleRecord {
 public:
  using TRuleRecord::TRuleRecord;
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;
  bool DeleteRef(const TEscherSpRecord* shape) override;
  void FixPointers() override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;

  uint32_t SpId() const { return Field(4); }
  void SetSpId(uint32_t value) { SetField(4, value); }

  TEscherSpRecord* Shape = nullptr;

 protected:
  TEscherOneShapeRuleRecord(const TEscherOneShapeRuleRecord& other) = default;
};

class TEscherArcRuleRecord : public TEscherOneShapeRuleRecord {
 public:
  using TEscherOneShapeRuleRecord::TEscherOneShapeRuleRecord;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherArcRuleRecord(*this));
  }

 protected:
  TEscherArcRuleRecord(const TEscherArcRuleRecord& other) = default;
};

class TEscherCallOutRuleRecord : public TEscherOneShapeRuleRecord {
 public:
  using TEscherOneShapeRuleRecord::TEscherOneShapeRuleRecord;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherCallOutRuleRecord(*this));
  }

 protected:
  TEscherCallOutRuleRecord(const TEscherCallOutRuleRecord& other) = default;
};

// Known, not supported: fixing, copying and deleting its shapes raise
// "This file has a not implemented kind of record: Align Rule".
class TEscherAlignRuleRecord : public TRuleRecord {
 public:
  using TRuleRecord::TRuleRecord;
  std::unique_ptr<TEscherRecord> MemberwiseClone() const override {
    return std::unique_ptr<TEscherRecord>(new TEscherAlignRuleRecord(*this));
  }
  std::unique_ptr<TEscherRecord> DoCopyTo(int32_t rowOffset, int32_t colOffset, TCoreEscherDwgCache* newDwgCache,
                                          TCoreEscherDwgGroupCache* newDwgGroupCache,
                                          TSheetInfo& sheetInfo) override;
  bool DeleteRef(const TEscherSpRecord* shape) override;
  void FixPointers() override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;

 protected:
  TEscherAlignRuleRecord(const TEscherAlignRuleRecord& other) = default;
};

// What the rule container does with its rules.
namespace TSolverRules {
// The rule record class of a rule type; none for another type.
std::unique_ptr<TEscherRecord> CreateRule(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                                          TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
void FixPointers(TEscherSolverContainerRecord& solver);
void FixPointersXlsx(TEscherSolverContainerRecord& solver, const TXlsxIdToShapeDictionary& dictionary);
void ArrangeCopyRange(TEscherSolverContainerRecord& solver, int32_t rowOffset, int32_t colOffset,
                      TSheetInfo& sheetInfo);
// Frees the rules that lose the shape they exist for (from the last rule
// to the first).
void DeleteRef(TEscherSolverContainerRecord& solver, const TEscherSpRecord* shape);
// A shape record being freed: as DeleteRef, never throwing (a rule that
// cannot let go stays).
void ShapeLeave(const TEscherSpRecord& shape) noexcept;
// The first connector rule whose connector shape has the id.
TEscherConnectorRuleRecord* FindConnector(const TEscherSolverContainerRecord& solver, int64_t shapeId);
}  // namespace TSolverRules

}  // namespace dedodiv
