// Option buttons in groups: placed by containment in group boxes in the
// order the boxes registered, rings of next-button ids with the first
// button flagged, the group's linked cell kept on its first button, and
// the checked button following the value of the linked cell.

#include <gtest/gtest.h>

#include <map>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/fake_workbook.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/radio_button_cache.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TFakeWorkbook;

enum class TKind { Button, Box, Check };

struct TSheetDwg {
  TEscherDwgGroupCache Group;
  TEscherDwgCache Cache;
  std::unique_ptr<TEscherContainerRecord> Root;
  int32_t LastId = 0;
  TSheetDwg() {
    Cache.CreateCaches();
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DgContainer, 0), &Group,
                                                    &Cache, nullptr);
  }
  ~TSheetDwg() { Root.reset(); }
  TRadioButtonCache& Radio() { return *Cache.RadioButtons; }

  // A control over rows r1..r2 and columns c1..c2 (0-based); a button may
  // come flagged first, with a stored next id, as a file gives it.
  TEscherClientDataRecord* Add(TKind kind, int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool first = false) {
    auto shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0), &Group,
                                                            &Cache, Root.get());
    TEscherSpContainerRecord* c = shape.get();
    Root->ContainedRecords().Add(std::move(shape));
    c->ContainedRecords().Add(TEscherImageAnchorRecord::CreateFromData(
        TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0), &Group, &Cache, c, nullptr,
        false, false));
    std::unique_ptr<ZUzObj> obj = kind == TKind::Button ? ZUzObj::CreateEmptyRadioButton(LastId, nullptr)
                                  : kind == TKind::Box  ? ZUzObj::CreateEmptyGroupBox(LastId, nullptr)
                                                        : ZUzObj::CreateEmptyCheckbox(LastId, nullptr);
    if (kind == TKind::Button) {
      obj->SetRbFirstInGroup(first);
      obj->SetRbNextId(0);
    }
    auto record = std::make_unique<TEscherClientDataRecord>(&Group, &Cache, c);
    TEscherClientDataRecord* raw = record.get();
    c->ContainedRecords().Add(std::move(record));
    raw->AssignClientData(std::move(obj), false);
    return raw;
  }
  static ZUzObj& Obj(TEscherClientDataRecord* r) { return *TRadioButtonCache::ObjOf(r); }
  void Free(TEscherClientDataRecord* r) { Root->ContainedRecords().Remove(r->Parent()); }
  std::vector<TEscherClientDataRecord*> GroupOf(TEscherClientDataRecord* r) {
    std::shared_ptr<const TRadioGroupCache::TButtons> buttons;
    if (!Radio().Find(r->Parent(), buttons, nullptr)) return {};
    return *buttons;
  }
};

std::unique_ptr<TParsedTokenList> CellRef(int32_t row, int32_t col) {
  return std::make_unique<TParsedTokenList>(
      std::vector<TBaseParsedToken*>{new TRefToken(0x24, row, int16_t(col), false, false)});
}

TEST(RadioButtonCache, ButtonsGroupByContainmentIntoRings) {
  TSheetDwg d;
  TEscherClientDataRecord* box = d.Add(TKind::Box, 0, 0, 10, 5);
  TEscherClientDataRecord* a = d.Add(TKind::Button, 1, 1, 2, 3, true);
  TEscherClientDataRecord* b = d.Add(TKind::Button, 3, 1, 4, 3);
  TEscherClientDataRecord* c = d.Add(TKind::Button, 5, 1, 6, 3);
  TEscherClientDataRecord* dd = d.Add(TKind::Button, 20, 1, 21, 3, true);
  TEscherClientDataRecord* e = d.Add(TKind::Button, 22, 1, 23, 3);
  EXPECT_EQ(d.Radio().PendingCount(), 5);

  EXPECT_EQ(d.GroupOf(b), (std::vector<TEscherClientDataRecord*>{a, b, c}));
  EXPECT_EQ(d.GroupOf(e), (std::vector<TEscherClientDataRecord*>{dd, e}));
  EXPECT_EQ(d.Radio().PendingCount(), 0);
  EXPECT_EQ(d.Radio().Tree()[1].Group, box);
  const std::map<TEscherClientDataRecord*, std::pair<bool, TEscherClientDataRecord*>> rings{
      {a, {true, b}}, {b, {false, c}}, {c, {false, a}}, {dd, {true, e}}, {e, {false, dd}}};
  for (const auto& [button, expected] : rings) {
    EXPECT_EQ(TSheetDwg::Obj(button).GetRbFirstInGroup(), expected.first) << button->ObjId();
    EXPECT_EQ(TSheetDwg::Obj(button).GetRbNextId(), expected.second->ObjId()) << button->ObjId();
  }
  // Only placed option buttons belong to a group.
  EXPECT_TRUE(d.GroupOf(box).empty());
  EXPECT_TRUE(d.GroupOf(d.Add(TKind::Check, 1, 1, 2, 2)).empty());
}

TEST(RadioButtonCache, NestedBoxesAndFreedBoxes) {
  TSheetDwg d;
  TEscherClientDataRecord* outer = d.Add(TKind::Box, 0, 0, 20, 10);
  TEscherClientDataRecord* inner = d.Add(TKind::Box, 1, 1, 10, 5);
  TEscherClientDataRecord* y1 = d.Add(TKind::Button, 2, 2, 3, 3, true);
  TEscherClientDataRecord* y2 = d.Add(TKind::Button, 4, 2, 5, 3, true);
  TEscherClientDataRecord* x = d.Add(TKind::Button, 6, 2, 7, 3);
  // Flagged buttons, last registered first, claim the first box still
  // empty; the other joins the first box registered that holds it.
  EXPECT_EQ(d.GroupOf(y2), (std::vector<TEscherClientDataRecord*>{y2, x}));
  EXPECT_EQ(d.GroupOf(y1), (std::vector<TEscherClientDataRecord*>{y1}));
  EXPECT_EQ(d.Radio().Tree()[1].Group, outer);

  // The outer box goes: its buttons go to the inner one at the next build.
  d.Free(outer);
  EXPECT_EQ(d.GroupOf(x), (std::vector<TEscherClientDataRecord*>{y1, y2, x}));
  EXPECT_FALSE(TSheetDwg::Obj(y2).GetRbFirstInGroup());
  // Then the inner: all of them to the sheet group.
  d.Free(inner);
  EXPECT_EQ(d.GroupOf(y1), (std::vector<TEscherClientDataRecord*>{y1, y2, x}));
  EXPECT_EQ(d.Radio().Tree().size(), 1u);
  // A freed button leaves its group.
  d.Free(y2);
  EXPECT_EQ(d.GroupOf(x), (std::vector<TEscherClientDataRecord*>{y1, x}));
}

TEST(RadioButtonCache, TheLinkedCellMovesToTheFirstButton) {
  TSheetDwg d;
  TEscherClientDataRecord* a = d.Add(TKind::Button, 1, 1, 2, 2, true);
  TEscherClientDataRecord* b = d.Add(TKind::Button, 3, 1, 4, 2);
  TSheetDwg::Obj(b).SetObjFormula(Ft::CblsFmla, CellRef(4, 2), false);
  ASSERT_NE(TSheetDwg::Obj(b).FObjRecord->recf(Ft::CblsFmla), nullptr);
  d.Radio().BuildTree(nullptr);
  EXPECT_EQ(TSheetDwg::Obj(b).FObjRecord->recf(Ft::CblsFmla), nullptr);
  TFakeWorkbook book;
  const TCellAddress link = TSheetDwg::Obj(a).GetObjectLink(&book);
  EXPECT_EQ(link.Get_Row(), 5);
  EXPECT_EQ(link.Get_Col(), 3);

  // A first button with a link of its own keeps it; the later button keeps
  // its own as well.
  TEscherClientDataRecord* c = d.Add(TKind::Button, 5, 1, 6, 2);
  TSheetDwg::Obj(c).SetObjFormula(Ft::CblsFmla, CellRef(7, 7), false);
  d.Radio().BuildTree(nullptr);
  EXPECT_EQ(TSheetDwg::Obj(a).GetObjectLink(&book).Get_Row(), 5);
  EXPECT_EQ(TSheetDwg::Obj(c).GetObjectLink(&book).Get_Row(), 8);

  // Setting a later button's link sets the group's, on the first button.
  d.Radio().ChangeFmla(&book, b, CellRef(9, 0), false);
  EXPECT_EQ(TSheetDwg::Obj(a).GetObjectLink(&book).Get_Row(), 10);
  EXPECT_EQ(TSheetDwg::Obj(b).FObjRecord->recf(Ft::CblsFmla), nullptr);
}

TEST(RadioButtonCache, TheLinkedCellChecksOneButton) {
  struct TCase {
    const char* Name;
    TCellValue Value;
    int32_t Checked;  // 1-based, 0 for none, -1 for left as it was (the first)
  };
  const TCase cases[] = {
      {"2", TCellValue(2.0), 2},
      {"0", TCellValue(0.0), 0},
      {"-1", TCellValue(-1.0), 0},
      {"#N/A", TCellValue(TZozFormulaErrorValue::ErrNA), 0},
      {"2.9", TCellValue(2.9), 2},
      {"true", TCellValue(true), 1},
      {"false", TCellValue(false), 0},
      {"empty", TCellValue(), 0},
      {"text 3", TCellValue(UString(u"3")), 3},
      {"beyond the buttons", TCellValue(4.0), 0},
      {"huge", TCellValue(3e9), 0},
      {"text", TCellValue(UString(u"abc")), -1},
      {"#DIV/0!", TCellValue(TZozFormulaErrorValue::ErrDiv0), -1},
  };
  for (const TCase& c : cases) {
    TSheetDwg d;
    TEscherClientDataRecord* buttons[] = {d.Add(TKind::Button, 1, 1, 2, 2, true), d.Add(TKind::Button, 3, 1, 4, 2),
                                          d.Add(TKind::Button, 5, 1, 6, 2)};
    TSheetDwg::Obj(buttons[0]).SetObjFormula(Ft::CblsFmla, CellRef(1, 1), false);
    TSheetDwg::Obj(buttons[0]).SetCheckbox(TCheckboxState::Checked);
    TFakeWorkbook book({u"Sheet1", u"Sheet2"});
    book.SetCell(2, 2, 2, c.Value);
    book.SetCell(1, 2, 2, TCellValue(1.0));  // another sheet's cell is not read
    d.Radio().FixLinks(&book, 1);
    for (int32_t k = 0; k < 3; ++k) {
      const bool checked = c.Checked == -1 ? k == 0 : k + 1 == c.Checked;
      EXPECT_EQ(TSheetDwg::Obj(buttons[k]).GetCheckbox(), checked ? TCheckboxState::Checked : TCheckboxState::Unchecked)
          << c.Name << ", button " << k + 1;
    }
  }
}

TEST(RadioButtonCache, PendingButtonsSharingAnIdAreRefused) {
  TSheetDwg d;
  TEscherClientDataRecord* a = d.Add(TKind::Button, 1, 1, 2, 2);
  TEscherClientDataRecord* b = d.Add(TKind::Button, 3, 1, 4, 2);
  b->ClientData->SetId(a->ObjId());
  EXPECT_THROW(d.Radio().BuildTree(nullptr), EGeneralException);
}

} }  // namespace
}  // namespace dedodiv
