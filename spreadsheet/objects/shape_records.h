#pragma once
// The shape containers of a drawing and their small records: the group
// container (the first one of a drawing is its patriarch), the shape
// container, the shape record (shape id, kind and flags), the rule
// container and the split-menu colours of the drawing group.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include <string>
#include "spreadsheet/objects/escher_records.h"

namespace dedodiv {

class TEscherSpRecord;
class TEscherBSERecord;
using UString = std::u16string;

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
  // The header's instance is the number of rules.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;

  int64_t MaxRuleId = 0;
  int64_t IncMaxRuleId() { return MaxRuleId += 2; }
  void CheckMax(int64_t value) {
    if (value > MaxRuleId) MaxRuleId = value;
  }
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
  // Shape types that exist only in DrawingML are written as the nearest
  // binary type; the record in memory keeps its own.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, TBreakList& breakList) override;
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

// The value of one entry of a shape property record.
enum class TEscherSubRecordValueType : int32_t { Empty = 0, Number = 1, BSE = 2, ComplexData = 3, EmptyBlip = 4 };
std::u16string_view TEscherSubRecordValueTypeText(TEscherSubRecordValueType type);

class TEscherSubRecordValue {
 public:
  explicit TEscherSubRecordValue(bool emptyBlip = false)
      : FValueType(emptyBlip ? TEscherSubRecordValueType::EmptyBlip : TEscherSubRecordValueType::Empty) {}
  explicit TEscherSubRecordValue(int32_t number) : FValueType(TEscherSubRecordValueType::Number), FNumber(number) {}
  explicit TEscherSubRecordValue(TEscherBSERecord* bse) : FValueType(TEscherSubRecordValueType::BSE), FBSE(bse) {}
  TEscherSubRecordValue(bool isBlip, std::shared_ptr<TBytes> bytes)
      : FValueType(TEscherSubRecordValueType::ComplexData), FNumber(isBlip ? 1 : 0), FByteArray(std::move(bytes)) {}
  // A copy with its own bytes.
  TEscherSubRecordValue Clone() const;

  TEscherSubRecordValueType ValueType() const { return FValueType; }
  bool IsNull() const { return FValueType == TEscherSubRecordValueType::Empty; }
  bool IsNumber() const { return FValueType == TEscherSubRecordValueType::Number; }
  bool IsBSE() const { return FValueType == TEscherSubRecordValueType::BSE; }
  bool IsComplexData() const { return FValueType == TEscherSubRecordValueType::ComplexData; }
  bool IsEmptyBlip() const { return FValueType == TEscherSubRecordValueType::EmptyBlip; }
  static TEscherSubRecordValue EmptyBlip() { return TEscherSubRecordValue(true); }
  // Each raises ErrValueIsNotOfType on a value of another kind.
  int32_t AsNumber() const;
  TEscherBSERecord* AsBSE() const;
  const std::shared_ptr<TBytes>& AsComplexDataArray() const;
  bool AsComplexDataSetBlip() const;

 private:
  void CheckValueType(TEscherSubRecordValueType type) const;
  TEscherSubRecordValueType FValueType;
  int32_t FNumber = 0;
  std::shared_ptr<TBytes> FByteArray;
  TEscherBSERecord* FBSE = nullptr;
};

// Object paths: "\2\1" (the first member of the second object, counted
// from 1 at the top and from 0 below), "@name" and "|shape id".
class TEscherNavigator {
 public:
  // The top-level object at a 0-based index, none outside the objects.
  using TObjectAt = std::function<TEscherRecord*(int32_t index)>;
  // Finds the shape container a name or shape id names, none when absent.
  using TFindShape = std::function<TEscherRecord*(const UString& key)>;
  // ErrObjectNotFound (with the whole path) when the path names nothing.
  static TEscherContainerRecord* Navigate(int32_t objectIndex, const UString& objectPath, const TObjectAt& objectAt,
                                          const TFindShape& findByName, const TFindShape& findByShapeId);
  // Reads "\n\rest": index n - 1 (-2 when n is no number) and the rest.
  static void ReadAbsolutePath(const UString& path, int32_t& objectIndex, UString& rest);
  // Walks the children below the container along the path.
  static TEscherContainerRecord* Walk(TEscherContainerRecord* container, const UString& path);
};

}  // namespace dedodiv
