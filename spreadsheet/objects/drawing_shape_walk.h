#pragma once
// Every shape of a sheet drawing in drawing order, a group's members after
// the group's own shape.

#include <cstdint>

#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {

// Groups nest no deeper in a loaded drawing.
constexpr int32_t MaxWalkedGroupDepth = 64;

// The shape and, for a group, its members and theirs.
template <class F>
void VisitShapeAndMembers(TEscherOPTRecord& opt, F& visit, int32_t depth = 0) {
  visit(opt);
  const ZUzObj* obj = opt.GetObj();
  if (!obj || obj->Get_ObjType() != int32_t(TObjectType::Group) || depth > MaxWalkedGroupDepth) return;
  const TEscherSpContainerRecord* shape = opt.GetSP();
  const TEscherContainerRecord* group = shape ? shape->Parent() : nullptr;
  if (!group) return;
  const TEscherRecordList& members = group->ContainedRecords();
  for (int32_t i = 1; i < members.Count(); ++i) {
    const TEscherRecord* member = members.Item(i);
    if (const auto* nested = dynamic_cast<const TEscherSpgrContainerRecord*>(member)) {
      if (nested->ContainedRecords().Count() == 0) continue;
      member = nested->ContainedRecords().Item(0);
    }
    const auto* child = dynamic_cast<const TEscherSpContainerRecord*>(member);
    if (child && child->Opt()) VisitShapeAndMembers(*child->Opt(), visit, depth + 1);
  }
}

// Every shape of the drawing, groups walked.
template <class F>
void ForEachDrawingShape(TDrawing& drawing, F&& visit) {
  for (int32_t i = 0; i < drawing.Get_ObjectCount(); ++i)
    if (TEscherOPTRecord* opt = drawing.GetOPT(i)) VisitShapeAndMembers(*opt, visit);
}

}  // namespace dedodiv
