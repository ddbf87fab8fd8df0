// Described objects of a sheet drawing: groups with their members, the
// controls of an xlsx sheet's legacy drawing merged with their DrawingML
// objects, legacy shape ids, and which objects an xlsx file also writes
// into its legacy drawing.

#include <gtest/gtest.h>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/apivalues/control_definition.h"
#include "spreadsheet/apivalues/legacy_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TClientAnchor LegacyCells(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

std::shared_ptr<TObjectProperties> Described(TObjectType kind, TShapeType shape, const TClientAnchor& anchor,
                                             const UString& name) {
  auto props = std::make_shared<TObjectProperties>(anchor, name);
  auto options = std::make_shared<TShapeProperties>(kind);
  options->Set_ShapeType(shape);
  props->FShapeOptions = options;
  return props;
}

struct TLegacySheet {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawing* Dwg = nullptr;
  TLegacySheet() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
    Dwg = Sheet->Notes->Drawing.get();
  }
  TEscherImageAnchorRecord* Anchor(int32_t objectIndex) {
    return dynamic_cast<TEscherImageAnchorRecord*>(Dwg->DwgCache()->AnchorList->Item(objectIndex));
  }
  int32_t ObjTypeAt(int32_t objectIndex) {
    auto* shape = ShapeContainerOf(Anchor(objectIndex)->Parent());
    const auto* obj = dynamic_cast<const ZUzObj*>(shape->ClientData());
    return obj ? obj->Get_ObjType() : -1;
  }
};

TEST(LegacyIds, OnlyTheNulSPrefixWithDigits) {
  const UString nul(1, u'\0');
  struct TCase {
    UString Text;
    int32_t Id;
  };
  const TCase cases[] = {{nul + u"s1025", 1025}, {u"s1025", -1},           {u"", -1},
                         {nul + u"s", -1},       {nul + u"s10x", -1},      {nul + u"s99999999999", -1},
                         {nul + u"t1025", -1},   {nul + u"s0", 0}};
  for (const TCase& c : cases) EXPECT_EQ(TDrawing::GetLegacyId(c.Text), c.Id) << int(c.Text.size());
}

TEST(DescribedObjects, GroupsAddTheirMembersInOrder) {
  TLegacySheet s;
  auto empty = Described(TObjectType::Group, TShapeType::NotPrimitive, LegacyCells(1, 1, 3, 3), u"Empty");
  EXPECT_EQ(s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *empty, nullptr, false, nullptr, nullptr), nullptr);
  EXPECT_FALSE(s.Dwg->HasTree() && s.Dwg->Get_ObjectCount() > 0);

  auto outer = Described(TObjectType::Group, TShapeType::NotPrimitive, LegacyCells(1, 1, 8, 6), u"Outer");
  outer->ChExt = TUISize::Create(1000, 1000);
  auto inner = Described(TObjectType::Group, TShapeType::NotPrimitive, TClientAnchor::Null(), u"Inner");
  inner->Ext = TUISize::Create(500, 500);
  inner->ChExt = TUISize::Create(500, 500);
  for (const char16_t* name : {u"A", u"B"}) {
    auto member = Described(TObjectType::Rectangle, TShapeType::Rectangle, TClientAnchor::Null(), name);
    member->Ext = TUISize::Create(100, 100);
    inner->FGroupedShapes.push_back(member);
  }
  auto first = Described(TObjectType::Oval, TShapeType::Ellipse, TClientAnchor::Null(), u"First");
  first->Ext = TUISize::Create(100, 100);
  outer->FGroupedShapes = {first, inner};
  auto* group = dynamic_cast<TEscherContainerRecord*>(
      s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *outer, nullptr, false, nullptr, nullptr));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(s.Dwg->Get_ObjectCount(), 1);
  const TEscherRecordList& members = group->ContainedRecords();
  ASSERT_EQ(members.Count(), 3) << "its own shape, the ellipse, the inner group";
  EXPECT_EQ(ShapeContainerOf(dynamic_cast<TEscherContainerRecord*>(members.Item(0)))->Opt()->ShapeName(), u"Outer");
  EXPECT_EQ(ShapeContainerOf(dynamic_cast<TEscherContainerRecord*>(members.Item(1)))->Opt()->ShapeName(), u"First");
  auto* nested = dynamic_cast<TEscherSpgrContainerRecord*>(members.Item(2));
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->ContainedRecords().Count(), 3);
  EXPECT_EQ(ShapeContainerOf(dynamic_cast<TEscherContainerRecord*>(nested->ContainedRecords().Item(2)))
                ->Opt()
                ->ShapeName(),
            u"B");
}

TEST(DescribedObjects, LegacyControlsMergeWithTheirDrawingMLObject) {
  TLegacySheet s;
  const UString nul(1, u'\0');
  // The legacy drawing's check box, 1-based, and the DrawingML object
  // that names it, 0-based.
  auto legacy = Described(TObjectType::CheckBox, TShapeType::HostControl, LegacyCells(5, 3, 7, 5), u"");
  legacy->LegacyId = nul + u"s1025";
  legacy->FLinkedFmla = u"$A$1";
  legacy->FCheckboxState = TCheckboxState::Checked;
  TObjPropLoader loader;
  loader.Add(legacy);
  auto drawn = Described(TObjectType::Rectangle, TShapeType::Rectangle, LegacyCells(2, 1, 4, 3), u"Tick");
  drawn->LegacyId = nul + u"s1025";
  EXPECT_EQ(s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *drawn, nullptr, true, nullptr, &loader), nullptr);
  ASSERT_EQ(s.Dwg->Get_ObjectCount(), 1);
  EXPECT_EQ(s.ObjTypeAt(0), 11) << "the legacy kind";
  EXPECT_EQ(s.Anchor(0)->Row1, 2) << "the DrawingML anchor, 0-based";
  EXPECT_EQ(s.Anchor(0)->Col1, 1);
  EXPECT_EQ(legacy->FAnchor.FRow1, 3) << "1-based in the merged description";
  EXPECT_EQ(legacy->FShapeName, u"Tick");
  EXPECT_TRUE(loader.AlreadyLoaded(0)) << "not added a second time";
  EXPECT_EQ(s.Dwg->GetCheckbox(0, u""), TCheckboxState::Checked);
  EXPECT_EQ(s.Dwg->GetObjectLink(0, u"", &s.Xls).CellRef(), u"$A$1");

  // Inside a group the merged description keeps the group position.
  auto inGroup = Described(TObjectType::Rectangle, TShapeType::Rectangle, TClientAnchor::Null(), u"Inside");
  inGroup->Offs = TDrawingPoint{TDrawingCoordinate::Create(10), TDrawingCoordinate::Create(20)};
  inGroup->Ext = TUISize::Create(300, 200);
  auto spinner = Described(TObjectType::Spinner, TShapeType::HostControl, LegacyCells(9, 9, 10, 10), u"");
  TDrawing::MixShapeWithLegacy(*inGroup, *spinner);
  EXPECT_FALSE(spinner->FAnchor.HasValue());
  EXPECT_EQ(spinner->Offs.Fx.FEmu, 10);
  EXPECT_EQ(spinner->Ext.FWidth, 300);

  // Known only to a control definition: the DrawingML description itself,
  // at its own 0-based anchor, also in the first row and column.
  TDrawing::TLegacyControls controls;
  auto definition = std::make_unique<TControlDefinition>(true);
  controls[7] = std::move(definition);
  auto list = Described(TObjectType::ListBox, TShapeType::HostControl, LegacyCells(0, 0, 4, 2), u"List");
  list->XlsxId = 7;
  list->EnsureComboBoxProperties();
  list->FComboBoxProperties->FFormulaRange = u"$C$1:$C$4";
  s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *list, nullptr, true, &controls, &loader);
  ASSERT_EQ(s.Dwg->Get_ObjectCount(), 2);
  EXPECT_EQ(s.ObjTypeAt(1), 18);
  EXPECT_EQ(s.Anchor(1)->Row1, 0);
  EXPECT_EQ(s.Anchor(1)->Col1, 0);
  EXPECT_EQ(s.Dwg->GetObjectInputRange(1, u"", &s.Xls).BottomRight().Row(), 4);
  // Named as legacy but known to neither: nothing.
  auto unknown = Described(TObjectType::CheckBox, TShapeType::HostControl, LegacyCells(1, 1, 2, 2), u"");
  unknown->LegacyId = nul + u"s2000";
  s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *unknown, nullptr, true, &controls, &loader);
  EXPECT_EQ(s.Dwg->Get_ObjectCount(), 2);
  // A camera picture without its formula adds nothing either.
  auto camera = Described(TObjectType::Picture, TShapeType::PictureFrame, LegacyCells(1, 1, 2, 2), u"");
  camera->FIsCameraObject = true;
  s.Dwg->AddLegacyObject(&s.Xls, nullptr, 0, s.Sheet, *camera, nullptr, true);
  EXPECT_EQ(s.Dwg->Get_ObjectCount(), 2);
}

TEST(DescribedObjects, WhichObjectsAlsoGoToTheLegacyDrawing) {
  TLegacySheet s;
  TEscherClientDataRecord* record = nullptr;
  s.Dwg->AddComboBox(LegacyCells(0, 0, 1, 1), &s.Xls, s.Sheet, nullptr, nullptr, nullptr, record);  // 0
  s.Dwg->AddAutoFilter(3, 0, 0, s.Sheet);                                                              // 1
  TObjectProperties comment(LegacyCells(4, 4, 6, 6), u"");
  s.Dwg->AddNewComment(&s.Xls, comment, s.Sheet, true);                                                // 2
  const TBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1};
  TImageProperties picture(LegacyCells(7, 0, 9, 2), u"", u"");
  s.Dwg->AddImage(&s.Xls, png, TXlsImgType::Png, &picture, false, u"", s.Sheet, 0, nullptr, false,
                  TJpegOrientation::Normal, TSVGBlip());  // 3
  auto plain = Described(TObjectType::Rectangle, TShapeType::Rectangle, LegacyCells(10, 0, 11, 1), u"");
  s.Dwg->AddShape(&s.Xls, s.Sheet, 0, *plain, nullptr, false);  // 4
  // A group holding, one level down, a check box.
  auto outer = Described(TObjectType::Group, TShapeType::NotPrimitive, LegacyCells(12, 0, 20, 5), u"");
  TEscherContainerRecord* group = s.Dwg->AddGroup(&s.Xls, s.Sheet, 0, *outer, nullptr, false);  // 5
  auto inner = Described(TObjectType::Group, TShapeType::NotPrimitive, TClientAnchor::Null(), u"");
  TEscherContainerRecord* nested = s.Dwg->AddGroup(&s.Xls, s.Sheet, 0, *inner, group, false);
  s.Dwg->AddShape(&s.Xls, s.Sheet, 0, *Described(TObjectType::Rectangle, TShapeType::Rectangle,
                                                  TClientAnchor::Null(), u""),
                  nested, false);
  ASSERT_EQ(s.Dwg->Get_ObjectCount(), 6);
  EXPECT_FALSE(s.Dwg->LegacyMustBeSaved(5)) << "no control inside yet";
  EXPECT_FALSE(s.Dwg->HasLegacy() && !s.Dwg->LegacyMustBeSaved(0));
  s.Dwg->AddCheckbox(TClientAnchor::Null(), TRichString(u"x"), TCheckboxState::Unchecked, &s.Xls, s.Sheet, nullptr,
                     nullptr, nested, record);
  const bool expected[] = {true, false, false, false, false, true};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(s.Dwg->LegacyMustBeSaved(i), expected[i]) << i;
  EXPECT_TRUE(s.Dwg->HasLegacy());
  EXPECT_FALSE(s.Dwg->LegacyMustBeSaved(6));
  EXPECT_FALSE(TDrawing::LegacyMustBeSaved(static_cast<const TEscherContainerRecord*>(nullptr)));
  int32_t id = 0;
  std::unique_ptr<ZUzObj> camera =
      ZUzObj::CreateEmptyCamera(id, nullptr, TDrawing::GetActiveXObjFmla(&s.Xls, 0, u"$A$1:$B$2"));
  EXPECT_TRUE(TDrawing::LegacyMustBeSaved(*camera));
  EXPECT_TRUE(TDrawing::IsComboButNotSpecial(*ZUzObj::CreateEmptyComboBox(id, nullptr), 20));
  EXPECT_FALSE(TDrawing::IsComboButNotSpecial(*ZUzObj::CreateEmptyAutoFilter(id), 20));
}

} }  // namespace
}  // namespace dedodiv
