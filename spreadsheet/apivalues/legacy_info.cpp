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

void TObjPropLoader::Add(IObjectProperties ObjProps) {
  if (!ObjProps) return;
  ++UsedCount;
  const int32_t id = ShapeIdOf(ObjProps->LegacyId);
  if (id >= 0) ObjPropLocator[id] = ObjProps;
  ObjPropList.push_back(std::move(ObjProps));
}

const IObjectProperties& TObjPropLoader::GetFromList(int32_t index) const {
  if (index < 0 || index >= Get_Count()) throw EDedoDivException(u"Index out of bounds");
  return ObjPropList[size_t(index)];
}

void TObjPropLoader::MarkAlreadyLoaded(int32_t shapeId) {
  auto it = ObjPropLocator.find(shapeId);
  if (it == ObjPropLocator.end()) throw EDedoDivException(u"Key not found in uDictionary");
  --UsedCount;
  it->second->Loaded = true;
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
