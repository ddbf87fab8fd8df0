#include "spreadsheet/objects/radio_button_cache.h"

// Placement follows the order the records registered in, so that a file's
// groups come back as it stored them: a button flagged first claims the
// first group box (in registration order) that holds it and has no buttons
// yet, and the buttons that its stored ring names follow it.

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

namespace {

int32_t ObjTypeOf(const TEscherClientDataRecord* record) {
  const ZUzObj* obj = TRadioButtonCache::ObjOf(record);
  return obj ? obj->Get_ObjType() : -1;
}

void EraseLast(std::vector<TEscherClientDataRecord*>& list, const TEscherClientDataRecord* record, bool& found) {
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == record) {
      list.erase(list.begin() + std::ptrdiff_t(i));
      found = true;
      return;
    }
}

const TEscherImageAnchorRecord* CellAnchorOf(const TEscherRecord* record) {
  const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(record);
  return shape ? dynamic_cast<const TEscherImageAnchorRecord*>(shape->ClientAnchor()) : nullptr;
}

}  // namespace

TRadioButtonCache::TRadioButtonCache() { FTree.push_back(TRadioGroupCache::Create(nullptr)); }

ZUzObj* TRadioButtonCache::ObjOf(const TEscherClientDataRecord* record) {
  return record ? dynamic_cast<ZUzObj*>(record->ClientData.get()) : nullptr;
}

TClientAnchor TRadioButtonCache::AnchorOf(const TEscherClientDataRecord* record, IRowColSize* sizes) {
  const TEscherContainerRecord* container = record ? record->Parent() : nullptr;
  if (const TEscherImageAnchorRecord* anchor = CellAnchorOf(container)) return anchor->GetAnchor();
  const TEscherSpContainerRecord* shape = ShapeContainerOf(const_cast<TEscherContainerRecord*>(container));
  if (sizes && shape && shape->Opt()) {
    const TClientAnchor exact = TDrawing::GetObjectAnchorAbsolute(shape->Opt(), sizes);
    if (exact.HasValue()) return exact;
  }
  while (container) {
    if (const TEscherImageAnchorRecord* anchor = CellAnchorOf(container)) return anchor->GetAnchor();
    // A member of a group lies where its group does: the group's own shape
    // is the first child of the group container.
    const TEscherContainerRecord* group = container->Parent();
    if (!group || group->ContainedRecords().Count() == 0) break;
    if (const TEscherImageAnchorRecord* anchor = CellAnchorOf(group->ContainedRecords().Item(0)))
      return anchor->GetAnchor();
    container = group;
  }
  return TClientAnchor::Null();
}

void TRadioButtonCache::Add(TEscherClientDataRecord* record, bool copied) {
  switch (ObjTypeOf(record)) {
    case OptionButtonType:
      (copied ? FCopiedEntries : FNewEntries).push_back(record);
      break;
    case GroupBoxType:
      FTree.push_back(TRadioGroupCache::Create(record));
      break;
    default:
      break;
  }
}

void TRadioButtonCache::Remove(TEscherClientDataRecord* record) noexcept {
  const ZUzObj* obj = ObjOf(record);
  if (!obj) return;
  const int32_t type = obj->Get_ObjType();
  if (type == OptionButtonType) {
    bool found = false;
    EraseLast(FNewEntries, record, found);
    if (!found) EraseLast(FCopiedEntries, record, found);
    if (found) return;
    const auto it = FRadioButtonsById.find(record->ObjId());
    if (it == FRadioButtonsById.end()) return;
    const std::shared_ptr<TRadioGroupCache::TButtons> buttons = it->second.Buttons;
    FRadioButtonsById.erase(it);
    if (buttons) buttons->erase(std::remove(buttons->begin(), buttons->end(), record), buttons->end());
    return;
  }
  if (type != GroupBoxType) return;
  for (size_t j = FTree.size(); j-- > 1;) {
    if (FTree[j].Group != record) continue;
    // Its buttons are placed again, by where they lie, at the next build.
    for (TEscherClientDataRecord* button : *FTree[j].Buttons) {
      FRadioButtonsById.erase(button->ObjId());
      FCopiedEntries.push_back(button);
    }
    FTree.erase(FTree.begin() + std::ptrdiff_t(j));
    return;
  }
}

void TRadioButtonCache::BuildTree(IRowColSize* sizes) {
  ProcessNewEntries(sizes);
  for (size_t i = 0; i < FNewEntries.size(); ++i) AddToTree(FNewEntries[i], true, sizes);
  FNewEntries.clear();
  for (size_t i = 0; i < FCopiedEntries.size(); ++i) AddToTree(FCopiedEntries[i], true, sizes);
  FCopiedEntries.clear();
}

void TRadioButtonCache::ProcessNewEntries(IRowColSize* sizes) {
  std::unordered_map<int32_t, TEscherClientDataRecord*> pending;
  for (size_t i = FNewEntries.size(); i-- > 0;) {
    TEscherClientDataRecord* entry = FNewEntries[i];
    const ZUzObj* obj = ObjOf(entry);
    if (obj && obj->GetRbFirstInGroup()) {
      if (AddToTree(entry, false, sizes)) FNewEntries.erase(FNewEntries.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (!pending.emplace(entry->ObjId(), entry).second) throw EGeneralException(u"Duplicated key in uDictionary");
  }
  const size_t groups = FTree.size();
  for (size_t j = 0; j < groups; ++j) {
    TRadioGroupCache group = FTree[j];
    if (group.Buttons->size() != 1) continue;
    // Buttons that the group's stored ring names follow its only button.
    const TEscherClientDataRecord* current = group.Buttons->front();
    for (;;) {
      const ZUzObj* obj = ObjOf(current);
      const int32_t next = obj ? obj->GetRbNextId() : 0;
      if (next == 0) break;
      const auto it = pending.find(next);
      if (it == pending.end()) break;
      TEscherClientDataRecord* button = it->second;
      pending.erase(it);
      FNewEntries.erase(std::remove(FNewEntries.begin(), FNewEntries.end(), button), FNewEntries.end());
      group.Buttons->push_back(button);
      FRadioButtonsById[next] = group;
      current = button;
    }
  }
}

bool TRadioButtonCache::AddToTree(TEscherClientDataRecord* button, bool copied, IRowColSize* sizes) {
  const TClientAnchor place = AnchorOf(button, sizes);
  for (size_t j = 1; j < FTree.size(); ++j) {
    if (!copied && !FTree[j].Buttons->empty()) continue;
    const TClientAnchor box = AnchorOf(FTree[j].Group, sizes);
    if (place.HasValue() && box.HasValue() && box.Contains(place)) {
      AddRadioButton(button, j);
      return true;
    }
  }
  if (copied || FTree[0].Buttons->empty()) {
    AddRadioButton(button, 0);
    return true;
  }
  return false;
}

void TRadioButtonCache::AddRadioButton(TEscherClientDataRecord* button, size_t group) {
  const TRadioGroupCache& g = FTree[group];
  ZUzObj* obj = ObjOf(button);
  if (obj) obj->SetRbFirstInGroup(g.Buttons->empty());
  if (!g.Buttons->empty()) {
    if (ZUzObj* last = ObjOf(g.Buttons->back())) last->SetRbNextId(button->ObjId());
    ZUzObj* first = ObjOf(g.Buttons->front());
    // The group's one linked cell lives on its first button. A first button
    // with a link of its own keeps it, and the later button keeps its link
    // too: neither is dropped.
    const bool firstLinked = first && first->FObjRecord && first->FObjRecord->recf(Ft::CblsFmla);
    if (obj && first && !firstLinked && obj->FObjRecord && obj->FObjRecord->recf(Ft::CblsFmla))
      obj->RemoveObjectFmlas(Ft::CblsFmla, first);
  }
  g.Buttons->push_back(button);
  if (obj) obj->SetRbNextId(ObjOf(g.Buttons->front()) ? g.Buttons->front()->ObjId() : 0);
  FRadioButtonsById[button->ObjId()] = g;
}

bool TRadioButtonCache::Find(TEscherContainerRecord* container,
                             std::shared_ptr<const TRadioGroupCache::TButtons>& buttons, IRowColSize* sizes) {
  buttons.reset();
  const TEscherClientDataRecord* record =
      container ? container->FindRec<TEscherClientDataRecord>() : nullptr;
  if (!record) return false;
  BuildTree(sizes);
  const auto it = FRadioButtonsById.find(record->ObjId());
  if (it == FRadioButtonsById.end()) return false;
  const auto& list = *it->second.Buttons;
  if (std::find(list.begin(), list.end(), record) == list.end()) return false;
  buttons = it->second.Buttons;
  return true;
}

void TRadioButtonCache::FixLinks(TDrawingWorkbook* workbook, int32_t sheetIndex) {
  BuildTree(workbook ? workbook->Get_RowColSize() : nullptr);
  for (size_t j = 0; j < FTree.size(); ++j) {
    if (FTree[j].Buttons->empty()) continue;
    const ZUzObj* first = ObjOf(FTree[j].Buttons->front());
    if (!first) continue;
    const TCellAddress cell = first->GetObjectLink(workbook);
    if (!cell.IsNull()) CheckRadioButtons(workbook, sheetIndex, j, cell);
  }
}

void TRadioButtonCache::CheckRadioButtons(TDrawingWorkbook* workbook, int32_t sheetIndex, size_t group,
                                          const TCellAddress& cell) {
  if (!workbook) return;
  const int32_t sheet = cell.Get_Sheet().empty() ? sheetIndex + 1 : workbook->GetSheetIndex(cell.Get_Sheet(), false);
  if (sheet <= 0) return;
  TCalcState calcState;
  const TCellValue value =
      workbook->GetCellValueNoRecalc(sheet, cell.Get_Row(), cell.Get_Col(), -1, calcState, TCalcStack::Create());
  const TFormulaValue v = value.ToFormulaValue();
  if (value.IsEmpty() || v.IsEmpty()) {
    CheckGroup(group, 0);
    return;
  }
  if (v.IsError()) {
    if (v.AsError() == TZozFormulaErrorValue::ErrNA) CheckGroup(group, 0);
    return;
  }
  double d = 0;
  if (!TBaseParsedToken::ExtToDouble(v, d, workbook->Get_OptionsDates1904())) return;
  if (!(d > 0) || d >= 2147483647.0) {
    CheckGroup(group, 0);
    return;
  }
  CheckGroup(group, int64_t(d));
}

void TRadioButtonCache::CheckGroup(size_t group, int64_t checked) {
  const auto& buttons = *FTree[group].Buttons;
  for (size_t k = 0; k < buttons.size(); ++k)
    if (ZUzObj* obj = ObjOf(buttons[k]))
      obj->SetCheckbox(int64_t(k) + 1 == checked ? TCheckboxState::Checked : TCheckboxState::Unchecked);
}

void TRadioButtonCache::ChangeFmla(TDrawingWorkbook* workbook, TEscherClientDataRecord* record,
                                   std::unique_ptr<TParsedTokenList> tokens, bool skipBuild) {
  if (!skipBuild) BuildTree(workbook ? workbook->Get_RowColSize() : nullptr);
  TEscherClientDataRecord* target = record;
  const auto it = record ? FRadioButtonsById.find(record->ObjId()) : FRadioButtonsById.end();
  if (it != FRadioButtonsById.end() && !it->second.Buttons->empty()) target = it->second.Buttons->front();
  if (ZUzObj* obj = ObjOf(target)) obj->SetObjFormula(obj->GetFmlaLinkId(), std::move(tokens), false);
}

void TDrawing::FixRadioButtons(TDrawingWorkbook* workbook, int32_t sheetIndex) {
  TEscherDwgCache* cache = DwgCache();
  if (cache && cache->RadioButtons) cache->RadioButtons->FixLinks(workbook, sheetIndex);
}

}  // namespace dedodiv
