// The legacy-shape store of one sheet load and the drawing query result list.

#include "spreadsheet/apivalues/legacy_info.h"

#include <algorithm>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"

namespace dedodiv {

int32_t TObjPropLoader::ShapeIdOf(const UString& legacyId) {
  if (legacyId.size() < 3 || legacyId[0] != u'\0' || legacyId[1] != u's') return -1;
  int32_t id = 0;
  // Negative numbers name no shape.
  if (!TryParse(legacyId.substr(2), NumberStyles::Integer, CultureInfo::InvariantCulture, id)) return -1;
  return id < 0 ? -1 : id;
}

namespace {

bool IsGroup(const TObjectProperties& props) {
  return props.FShapeOptions && props.FShapeOptions->Get_ObjectType() == TObjectType::Group;
}

}  // namespace

void TObjPropLoader::Add(IObjectProperties ObjProps) {
  if (!ObjProps) return;
  ++UsedCount;
  const int32_t id = ShapeIdOf(ObjProps->LegacyId);
  if (id >= 0) {
    ObjPropLocator[id] = ObjProps;
    FMembers.erase(id);
  }
  if (IsGroup(*ObjProps)) {
    FileMembers(ObjProps, ObjProps, 0);
    CountShapes(*ObjProps, ObjProps.get(), 0);
  }
  ObjPropList.push_back(std::move(ObjProps));
}

void TObjPropLoader::FileMembers(const IObjectProperties& group, const IObjectProperties& listed, int32_t depth) {
  for (const IObjectProperties& member : group->FGroupedShapes) {
    if (!member) continue;
    FGrouped.push_back(member);
    if (IsGroup(*member)) {
      if (depth + 1 < MaxGroupDepth) FileMembers(member, listed, depth + 1);
      continue;
    }
    const int32_t id = ShapeIdOf(member->LegacyId);
    if (id < 0) continue;
    ObjPropLocator[id] = member;
    FMembers[id] = TMemberOf{group, listed};
  }
}

// Every shape of the group, nested groups' too (groups as deep as
// MaxGroupDepth below it, one level further than FileMembers goes), counts
// for the listed group until it is taken; a shape held twice counts twice.
void TObjPropLoader::CountShapes(const TObjectProperties& group, const TObjectProperties* listed, int32_t depth) {
  for (const IObjectProperties& member : group.FGroupedShapes) {
    if (!member) continue;
    if (IsGroup(*member)) {
      if (depth < MaxGroupDepth) CountShapes(*member, listed, depth + 1);
      continue;
    }
    FHolders[member.get()].push_back(listed);
    if (!member->Loaded) ++FUntaken[listed];
  }
}

void TObjPropLoader::Take(TObjectProperties& shape) {
  if (shape.Loaded) return;
  shape.Loaded = true;
  auto holders = FHolders.find(&shape);
  if (holders == FHolders.end()) return;
  for (const TObjectProperties* listed : holders->second) --FUntaken[listed];
}

const IObjectProperties& TObjPropLoader::GetFromList(int32_t index) const {
  if (index < 0 || index >= Get_Count()) throw EDedoDivException(u"Index out of bounds");
  return ObjPropList[size_t(index)];
}

void TObjPropLoader::MarkAlreadyLoaded(int32_t shapeId) {
  auto it = ObjPropLocator.find(shapeId);
  if (it == ObjPropLocator.end()) throw EDedoDivException(u"Key not found in uDictionary");
  auto member = FMembers.find(shapeId);
  if (member == FMembers.end()) {
    --UsedCount;
    Take(*it->second);
    return;
  }
  if (it->second->Loaded) return;
  Take(*it->second);
  TObjectProperties& listed = *member->second.Listed;
  if (!listed.Loaded && FUntaken[&listed] == 0) {
    listed.Loaded = true;
    --UsedCount;
  }
}

IObjectProperties TObjPropLoader::GroupOf(int32_t shapeId) const {
  auto it = FMembers.find(shapeId);
  return it == FMembers.end() ? nullptr : it->second.Group;
}

std::vector<bool> TObjPropLoader::LoadedMarks() const {
  std::vector<bool> marks;
  for (const IObjectProperties& p : ObjPropList) marks.push_back(p->Loaded);
  for (const IObjectProperties& p : FGrouped) marks.push_back(p->Loaded);
  return marks;
}

void TObjPropLoader::RestoreLoadedMarks(const std::vector<bool>& marks) {
  size_t at = 0;
  for (const IObjectProperties& p : ObjPropList)
    if (at < marks.size()) p->Loaded = marks[at++];
  for (const IObjectProperties& p : FGrouped)
    if (at < marks.size()) p->Loaded = marks[at++];
  for (auto& [listed, count] : FUntaken) count = 0;
  for (const auto& [shape, holders] : FHolders)
    if (!shape->Loaded)
      for (const TObjectProperties* listed : holders) ++FUntaken[listed];
  UsedCount = 0;
  for (const IObjectProperties& p : ObjPropList)
    if (!p->Loaded) ++UsedCount;
}

bool TObjPropLoader::TryGetValue(int32_t shapeId, IObjectProperties& ObjProps) const {
  auto it = ObjPropLocator.find(shapeId);
  if (it == ObjPropLocator.end()) return false;
  ObjProps = it->second;
  return true;
}

TExcelObjectList::TExcelObjectList(bool includeCopies) : FIncludeCopies(includeCopies) {}

void TExcelObjectList::Reverse() { std::reverse(FList.begin(), FList.end()); }

void TExcelObjectList::AddCopy(int32_t CopyPos, int64_t ShapeId) {
  if (!FIncludeCopies) return;
  if (CopyPos == FLastCopiedRow) {
    FLastCopy.push_back(ShapeId);
  } else if (int64_t(CopyPos) == int64_t(FLastCopiedRow) + 1) {
    FCopies.push_back(std::move(FLastCopy));
    FLastCopy.clear();
    FLastCopiedRow = CopyPos;
    FLastCopy.push_back(ShapeId);
  } else {
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  }
}

const TIdAndShapeId& TExcelObjectList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw EDedoDivException(u"Index out of bounds");
  return FList[size_t(index)];
}

}  // namespace dedodiv
