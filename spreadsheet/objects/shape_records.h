#pragma once
// The shape containers of a drawing and their small records: the group
// container (the first one of a drawing is its patriarch), the shape
// container, the shape record (shape id, kind and flags), the rule
// container and the split-menu colours of the drawing group.

#include <cstdint>

#include "spreadsheet/objects/escher_records.h"

namespace dedodiv {

class TEscherSpRecord;

// A group of shapes; the first one loaded into a drawing is its patriarch.
class TEscherSpgrContainerRecord : public TEscherContainerRecord {
 public:
  TEscherSpgrContainerRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                             TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  ~TEscherSpgrContainerRecord() override;
};

// One shape: its shape record and the records that describe it.
class TEscherSpContainerRecord : public TEscherContainerRecord {
 public:
  using TEscherContainerRecord::TEscherContainerRecord;
  // The shape record among the children, or none.
  TEscherSpRecord* SP() const { return FindRec<TEscherSpRecord>(); }
};

// The rules of a drawing; one per drawing.
class TEscherSolverContainerRecord : public TEscherContainerRecord {
 public:
  TEscherSolverContainerRecord(const TEscherRecordHeader& header, TCoreEscherDwgGroupCache* dwgGroupCache,
                               TCoreEscherDwgCache* dwgCache, TEscherContainerRecord* parent);
  ~TEscherSolverContainerRecord() override;
};

// Shape flags of the shape record.
struct TShapeFlags {
  static constexpr uint32_t Group = 0x001;
  static constexpr uint32_t Child = 0x002;
  static constexpr uint32_t Patriarch = 0x004;
  static constexpr uint32_t Deleted = 0x008;
  static constexpr uint32_t OleShape = 0x010;
  static constexpr uint32_t HaveMaster = 0x020;
  static constexpr uint32_t FlipH = 0x040;
  static constexpr uint32_t FlipV = 0x080;
  static constexpr uint32_t Connector = 0x100;
  static constexpr uint32_t HaveAnchor = 0x200;
  static constexpr uint32_t Background = 0x400;
  static constexpr uint32_t HaveSpt = 0x800;
};

// The shape record: the instance is the shape type; the body holds the
// shape id and the flags.
class TEscherSpRecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  int32_t ShapeType() const { return Instance(); }
  // 0 while the body is shorter than the field.
  uint32_t ShapeId() const;
  uint32_t Flags() const;
  void SetShapeId(uint32_t value);
  void SetFlags(uint32_t value);
};

// The split-menu colours of the drawing group.
class TEscherSplitMenuRecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  // The default record: four colours.
  static std::unique_ptr<TEscherSplitMenuRecord> CreateDefault(TCoreEscherDwgGroupCache* dwgGroupCache,
                                                                TCoreEscherDwgCache* dwgCache,
                                                                TEscherContainerRecord* parent);
};

}  // namespace dedodiv
