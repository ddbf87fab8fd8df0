// Comment boxes and form controls of a sheet drawing: new controls and
// their defaults, check state, selection and spin values, which kinds take
// a linked cell or an input range, links parsed from text, shape text
// links and macros.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TClientAnchor ControlCells(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

struct TControlSheet {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawing* Dwg = nullptr;
  TControlSheet() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
    Dwg = Sheet->Notes->Drawing.get();
  }
};

ZUzObj* ObjOf(TEscherClientDataRecord* record) { return dynamic_cast<ZUzObj*>(record->ClientData.get()); }

TEscherClientDataRecord* TextBoxIn(TEscherClientDataRecord* record) {
  const TEscherRecordList& children = record->Parent()->ContainedRecords();
  for (int32_t i = 0; i < children.Count(); ++i)
    if (auto* r = dynamic_cast<TEscherClientDataRecord*>(children.Item(i)); r && r->IsTextBox()) return r;
  return nullptr;
}

TEST(FormControls, EachKindIsMadeWithItsDefaults) {
  TControlSheet s;
  TEscherClientDataRecord* record = nullptr;
  struct TCase {
    const char* Kind;
    int32_t ObjType;
    int32_t Index;
    bool HasText;
    TVZozAlignment VAlign;
    bool Is3D;
  };
  std::vector<TCase> cases;
  std::vector<TEscherClientDataRecord*> records;
  const TRichString label(u"Label text");
  auto add = [&](const char* kind, int32_t type, int32_t index, bool text, TVZozAlignment v, bool is3D) {
    cases.push_back({kind, type, index, text, v, is3D});
    records.push_back(record);
  };
  add("check box", 11, s.Dwg->AddCheckbox(ControlCells(0, 3, 1, 5), label, TCheckboxState::Checked, &s.Xls, s.Sheet,
                                          nullptr, nullptr, nullptr, record),
      true, TVZozAlignment::center, false);
  add("option button", 12, s.Dwg->AddRadioButton(ControlCells(2, 3, 3, 5), label, TCheckboxState::Unchecked, &s.Xls,
                                                  s.Sheet, nullptr, nullptr, nullptr, record),
      true, TVZozAlignment::center, false);
  add("group box", 19, s.Dwg->AddGroupBox(ControlCells(4, 3, 8, 6), label, &s.Xls, s.Sheet, nullptr, nullptr, nullptr,
                                          record),
      true, TVZozAlignment::top, false);
  add("label", 14, s.Dwg->AddLabel(ControlCells(9, 3, 10, 5), label, &s.Xls, s.Sheet, nullptr, nullptr, nullptr,
                                   record),
      true, TVZozAlignment::center, false);
  add("combo box", 20, s.Dwg->AddComboBox(ControlCells(11, 3, 12, 5), &s.Xls, s.Sheet, nullptr, nullptr, nullptr,
                                          record),
      false, TVZozAlignment::center, false);
  const UString listName = u"Choices";
  add("list box", 18, s.Dwg->AddListBox(ControlCells(13, 3, 17, 5), &s.Xls, s.Sheet, nullptr, &listName,
                                        TListBoxSelectionType::Multi, nullptr, record),
      false, TVZozAlignment::center, false);
  add("spinner", 16, s.Dwg->AddSpinner(ControlCells(18, 3, 19, 4), &s.Xls, s.Sheet, nullptr, nullptr, nullptr,
                                       record),
      false, TVZozAlignment::center, true);
  add("scroll bar", 17, s.Dwg->AddScrollBar(ControlCells(20, 3, 21, 6), &s.Xls, s.Sheet, nullptr, nullptr, nullptr,
                                            record),
      false, TVZozAlignment::center, true);
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    EXPECT_EQ(c.Index, int32_t(i)) << c.Kind;
    ZUzObj* obj = ObjOf(records[i]);
    ASSERT_NE(obj, nullptr) << c.Kind;
    EXPECT_EQ(obj->Get_ObjType(), c.ObjType) << c.Kind;
    // A label keeps no 3-D flag.
    if (c.ObjType != 14) EXPECT_EQ(obj->GetObject3D(), c.Is3D) << c.Kind;
    EXPECT_EQ(ShapeContainerOf(records[i]->Parent())->SP()->ShapeType(), 201) << c.Kind;
    TEscherClientDataRecord* text = TextBoxIn(records[i]);
    ASSERT_EQ(text != nullptr, c.HasText) << c.Kind;
    if (text) {
      EXPECT_EQ(text->Get_VAlign(), c.VAlign) << c.Kind;
      EXPECT_EQ(text->TextObject().Text().ToString(), u"Label text") << c.Kind;
    }
  }
  EXPECT_EQ(ObjOf(records[5])->Get_SelectionType(), TListBoxSelectionType::Multi);
  EXPECT_EQ(s.Dwg->DwgCache()->OptByName->FindObj(u"choices"), ShapeContainerOf(records[5]->Parent())->Opt());
  // Properties that say otherwise make a flat spinner.
  TObjectProperties flat(ControlCells(22, 3, 23, 4), u"");
  flat.FIs3D = false;
  s.Dwg->AddSpinner(flat.FAnchor, &s.Xls, s.Sheet, &flat, nullptr, nullptr, record);
  EXPECT_FALSE(ObjOf(record)->GetObject3D());

  // State by object index.
  EXPECT_EQ(s.Dwg->GetCheckbox(0, u""), TCheckboxState::Checked);
  EXPECT_TRUE(s.Dwg->SetCheckbox(0, u"", TCheckboxState::Unchecked));
  EXPECT_EQ(s.Dwg->GetCheckbox(0, u""), TCheckboxState::Unchecked);
  EXPECT_EQ(s.Dwg->GetCheckbox(4, u""), TCheckboxState::Indeterminate) << "a combo box is no check box";
  EXPECT_FALSE(s.Dwg->SetCheckbox(4, u"", TCheckboxState::Checked));
  EXPECT_EQ(s.Dwg->GetCheckbox(99, u""), TCheckboxState::Indeterminate) << "nothing there";
  EXPECT_FALSE(s.Dwg->GetRadioButton(1, u""));
  s.Dwg->SetObjectSelection(5, u"", 3);
  EXPECT_EQ(s.Dwg->GetObjectSelection(5, u""), 3);
  TSpinProperties spin = TSpinProperties::Null();
  spin.Min = 1;
  spin.Max = 50;
  spin.Incr = 2;
  spin.Page = 10;
  s.Dwg->SetObjectSpinProperties(6, u"", spin);
  EXPECT_EQ(s.Dwg->GetObjectSpinProperties(6, u"").Max, 50);
  s.Dwg->SetObjectSpinValue(6, u"", 7);
  EXPECT_EQ(s.Dwg->GetObjectSpinValue(6, u""), 7);
  // A check box takes no spin settings.
  s.Dwg->SetObjectSpinProperties(0, u"", spin);
  EXPECT_NE(s.Dwg->GetObjectSpinProperties(0, u"").Max, 50);
}

TEST(FormControls, LinksRangesAndMacrosFromText) {
  TControlSheet s;
  TEscherClientDataRecord* box = nullptr;
  TEscherClientDataRecord* list = nullptr;
  TEscherClientDataRecord* label = nullptr;
  s.Dwg->AddCheckbox(ControlCells(1, 2, 2, 4), TRichString(u"Tick"), TCheckboxState::Unchecked, &s.Xls, s.Sheet,
                     nullptr, nullptr, nullptr, box);
  s.Dwg->AddListBox(ControlCells(3, 2, 8, 4), &s.Xls, s.Sheet, nullptr, nullptr, TListBoxSelectionType::Single,
                    nullptr, list);
  s.Dwg->AddLabel(ControlCells(9, 2, 10, 4), TRichString(u"Shows"), &s.Xls, s.Sheet, nullptr, nullptr, nullptr,
                  label);

  TObjectProperties props(TClientAnchor::Null(), u"");
  props.FLinkedFmla = u"A1";
  props.EnsureComboBoxProperties();
  props.FComboBoxProperties->FFormulaRange = u"$F$1:$F$5";
  for (TEscherClientDataRecord* r : {box, list, label}) {
    s.Dwg->SetObjLink(&s.Xls, 0, &props, r);
    s.Dwg->SetObjectRange(&s.Xls, 0, &props, r);
  }
  EXPECT_EQ(s.Dwg->GetObjectLink(0, u"", &s.Xls).CellRef(), u"A1");
  EXPECT_EQ(s.Dwg->GetObjectLink(1, u"", &s.Xls).CellRef(), u"A1");
  EXPECT_TRUE(s.Dwg->GetObjectLink(2, u"", &s.Xls).IsNull()) << "a label takes no linked cell";
  EXPECT_TRUE(s.Dwg->GetObjectInputRange(0, u"", &s.Xls).TopLeft().IsNull()) << "a check box takes no range";
  const TCellAddressRange range = s.Dwg->GetObjectInputRange(1, u"", &s.Xls);
  EXPECT_EQ(range.TopLeft().Row(), 1);
  EXPECT_EQ(range.BottomRight().Row(), 5);
  EXPECT_EQ(range.TopLeft().Col(), 6);
  // Nothing parsed for empty texts.
  EXPECT_EQ(TDrawing::GetFmlaTokens(&s.Xls, 0, u""), nullptr);
  EXPECT_EQ(TDrawing::GetActiveXObjFmla(&s.Xls, 0, u"")->Tokens()->Count(), 0);
  EXPECT_THROW(TDrawing::GetFmlaTokens(&s.Xls, 0, u"A1+("), EDedoDivException);

  // A label shows a cell's value through its text.
  s.Xls.SetCellValue(1, 2, u"shown", 0);
  s.Dwg->SetShapeLink(&s.Xls, 0, u"B1", label);
  TWorkbookPrintGlobals print(s.Xls.Workbook().Globals());
  EXPECT_EQ(s.Dwg->GetShapeLink(2, u"", &s.Xls, &print), u"shown");
  // No tokens on a shape without text box adds none.
  TEscherClientDataRecord* spinner = nullptr;
  s.Dwg->AddSpinner(ControlCells(11, 2, 12, 3), &s.Xls, s.Sheet, nullptr, nullptr, nullptr, spinner);
  s.Dwg->SetShapeLink(spinner->Parent(), nullptr);
  EXPECT_EQ(TextBoxIn(spinner), nullptr);

  // Macros: a button's and a shape's.
  TObjectProperties withMacro(ControlCells(14, 2, 15, 4), u"Run");
  withMacro.FMacro = u"Sheet1!A1";
  TEscherClientDataRecord* button = nullptr;
  const int32_t buttonIndex = s.Dwg->AddButton(withMacro.FAnchor, &s.Xls, s.Sheet, &withMacro, nullptr, button);
  s.Dwg->SetMacro(&s.Xls, 0, &withMacro, button);
  EXPECT_EQ(s.Dwg->GetObjectMacro(buttonIndex, u"", &print), u"=Sheet1!A1");
  auto shape = std::make_shared<TShapeProperties>();
  shape->Set_ShapeType(TShapeType::Rectangle);
  withMacro.FShapeOptions = shape;
  withMacro.FAnchor = ControlCells(16, 2, 17, 4);
  TEscherClientDataRecord* rectangle = s.Dwg->AddShape(&s.Xls, s.Sheet, 0, withMacro, nullptr, true);
  EXPECT_EQ(ObjOf(rectangle)->GetFmlaMacroXlsx(&print), u"Sheet1!A1");
}

TEST(CommentBoxes, ANewBoxHasItsTextBoxAndKeepsNoCoordinates) {
  TControlSheet s;
  TObjectProperties props(ControlCells(1, 2, 5, 4), u"");
  props.FTextProperties = std::make_unique<TObjectTextProperties>(true, THZozAlignment::center, TVZozAlignment::top,
                                                                  TTextRotation::Normal);
  TEscherSpContainerRecord* box = s.Dwg->AddNewComment(&s.Xls, props, s.Sheet, true);
  EXPECT_EQ(box->SP()->ShapeType(), 202);
  const auto* obj = dynamic_cast<const ZUzObj*>(box->ClientData());
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->Get_ObjType(), 25);
  auto* anchor = dynamic_cast<TEscherImageAnchorRecord*>(box->ClientAnchor());
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->Row1, 1);
  const TEscherRecordList& children = box->ContainedRecords();
  auto* text = dynamic_cast<TEscherClientDataRecord*>(children.Item(children.Count() - 1));
  ASSERT_TRUE(text && text->IsTextBox());
  EXPECT_EQ(text->Get_HAlign(), THZozAlignment::center);
  EXPECT_TRUE(text->TextObject().Text().ToString().empty());
}

} }  // namespace
}  // namespace dedodiv
