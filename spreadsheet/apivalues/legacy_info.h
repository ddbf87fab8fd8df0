#pragma once
// The state the xlsx reader shares while it reads one sheet's legacy
// (VML) drawings: the defaults a VML shape type gives its shapes, and the
// store of the shapes read, all in reading order and those with a numeric
// shape id also by id, with the count of shapes no other drawing claimed.
// Also the result list of the drawing queries that report objects by their
// position and shape id, and what a sheet part leaves for the drawing
// readers that run after it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/apivalues/control_definition.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

// Defaults a VML shape type gives the shapes that name it.
struct TLegacyShapeType {
  bool Filled = false;
  bool Stroked = false;
  bool LockAspectRatio = false;
  bool PreferRelative = true;
  // It has a stroke element of its own.
  bool HasStroke = false;

  static TLegacyShapeType Create() { return TLegacyShapeType{}; }
  // What a shape gets when its type names no shape type read before it.
  static TLegacyShapeType CreateDefault() { return TLegacyShapeType{true, true, false, true}; }
};

class TObjPropLoader : public TDedoDivObject {
 public:
  // The shape id of a legacy id written as U+0000, "s" and a 32-bit
  // integer of 0 or more; -1 for any other id.
  static int32_t ShapeIdOf(const UString& legacyId);

  // How deep the shapes of nested groups are filed.
  static constexpr int32_t MaxGroupDepth = 64;

  int32_t UsedCount = 0;
  std::vector<IObjectProperties> ObjPropList;
  std::map<int32_t, IObjectProperties> ObjPropLocator;

  // Lists the shape, and files it by its shape id when it has one (a
  // later shape with the same id takes its place there). The shapes of a
  // group, nested groups' too, are filed by their ids as well (groups
  // themselves are not), each with the group that holds it and the listed
  // group it is part of; only the listed shape counts as unclaimed.
  void Add(IObjectProperties ObjProps);
  bool HasRemaining() const { return UsedCount > 0; }
  // "Index out of bounds" outside 0 .. Count - 1.
  const IObjectProperties& GetFromList(int32_t index) const;
  bool AlreadyLoaded(int32_t index) const { return GetFromList(index)->Loaded; }
  // Marks the shape of the id taken ("Key not found in uDictionary" when
  // it is not filed). A listed group is taken once every shape in it is.
  void MarkAlreadyLoaded(int32_t shapeId);
  bool TryGetValue(int32_t shapeId, IObjectProperties& ObjProps) const;
  // The group that holds the filed shape of the id, or none for a listed
  // shape and an id not filed.
  IObjectProperties GroupOf(int32_t shapeId) const;
  // The taken marks of every shape, listed and filed, and setting them
  // back to such marks (with the count of unclaimed shapes).
  std::vector<bool> LoadedMarks() const;
  void RestoreLoadedMarks(const std::vector<bool>& marks);
  int32_t Get_Count() const { return int32_t(ObjPropList.size()); }
  const char* ClassName() const noexcept override { return "TObjPropLoader"; }

 private:
  struct TMemberOf {
    IObjectProperties Group;  // the group holding the shape
    IObjectProperties Listed;  // the listed group it is part of
  };
  std::map<int32_t, TMemberOf> FMembers;
  // Every shape of the listed groups (groups included), for the marks.
  std::vector<IObjectProperties> FGrouped;
  // The shapes of each listed group not yet taken, and for each shape the
  // listed groups counting it: a take costs the shape's groups alone.
  std::unordered_map<const TObjectProperties*, int32_t> FUntaken;
  std::unordered_map<const TObjectProperties*, std::vector<const TObjectProperties*>> FHolders;

  void FileMembers(const IObjectProperties& group, const IObjectProperties& listed, int32_t depth);
  void CountShapes(const TObjectProperties& group, const TObjectProperties* listed, int32_t depth);
  // Marks the shape taken and counts it off its groups (once).
  void Take(TObjectProperties& shape);
};

// One object found: its 1-based position in the sheet's object list and
// its shape id.
struct TIdAndShapeId {
  int32_t Id = 0;
  int64_t ShapeId = 0;
  static TIdAndShapeId Create(int32_t aId, int64_t aShapeId) { return TIdAndShapeId{aId, aShapeId}; }
};

// The objects a drawing query found and, for a list that records copies,
// the shape ids each copy of a range created, copy by copy.
class TExcelObjectList : public TDedoDivObject {
 public:
  // includeCopies: record the copies; the first copy number accepted is 0.
  explicit TExcelObjectList(bool includeCopies = false);

  void Add(int32_t i, int64_t ShapeId) { FList.push_back(TIdAndShapeId::Create(i, ShapeId)); }
  void Reverse();
  // Copies are reported in order: the copy being recorded again, or the
  // next one (which closes the current); anything else raises ErrInternal.
  void AddCopy(int32_t CopyPos, int64_t ShapeId);
  bool Get_IncludeCopies() const { return FIncludeCopies; }
  int32_t Count() const { return int32_t(FList.size()); }
  const TIdAndShapeId& Item(int32_t index) const;
  // The finished copies, in copy order; then the copy being recorded.
  const std::vector<std::vector<int64_t>>& Copies() const { return FCopies; }
  const std::vector<int64_t>& LastCopy() const { return FLastCopy; }
  const char* ClassName() const noexcept override { return "TExcelObjectList"; }

 private:
  std::vector<TIdAndShapeId> FList;
  bool FIncludeCopies = false;
  std::vector<std::vector<int64_t>> FCopies;
  std::vector<int64_t> FLastCopy;
  int32_t FLastCopiedRow = -1;
};

// What a sheet part leaves for the readers that run after it.
struct TLegacyInfo {
  std::vector<UString> LegDrawingRels;   // legacyDrawing ids
  std::vector<UString> DrawingHFRels;    // legacyDrawingHF ids
  std::vector<UString> OXmlDrawingRels;  // drawing ids
  // Control and OLE definitions by shape id (a later one replaces an
  // earlier one with the same id).
  std::map<int32_t, std::unique_ptr<TControlDefinition>> Controls;
  // The shapes of the legacy drawings that are not comment boxes.
  TObjPropLoader ObjProps;
};

}  // namespace dedodiv
