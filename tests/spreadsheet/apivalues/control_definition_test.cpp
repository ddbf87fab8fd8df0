// Control definitions merged into object properties, the legacy-shape store
// of a sheet load, and the object list with its copies.

#include "spreadsheet/apivalues/control_definition.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/apivalues/legacy_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::shared_ptr<TObjectProperties> Shape(TObjectType type, bool withAnchor = true) {
  auto p = std::make_shared<TObjectProperties>();
  p->FShapeOptions = std::make_shared<TShapeProperties>(type);
  if (withAnchor) p->FAnchor = TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 1, 0, 2, 0, 2, 0);
  return p;
}

int32_t ShapeIdOfProps(const TObjectProperties& p) { return TObjPropLoader::ShapeIdOf(p.LegacyId); }

TEST(ControlDefinition, FormControlStateWinsWhereGivenAndLeavesTheRest) {
  auto p = Shape(TObjectType::Undefined);
  p->FSpinProperties = TSpinProperties::Create(5, 50, 3, 10, 16);
  p->EnsureComboBoxProperties();
  p->FComboBoxProperties->FDropLines = 12;
  p->FComboBoxProperties->FSel = 4;
  TControlDefinition def(true);
  def.Name = u"Spinner 1";
  def.ControlProps = std::make_shared<TControlProperties>();
  def.ControlProps->LinkedCell = u"$A$1";
  def.ControlProps->Locked = true;
  def.ControlProps->Anchor = TClientAnchor::Create(TZozAnchorType::MoveAndResize, 7, 0, 7, 0, 8, 0, 8, 0);
  def.FormControlProps = std::make_unique<TFormControlProperties>();
  def.FormControlProps->ObjectType = TObjectType::Spinner;
  def.FormControlProps->LinkedCell = u"$B$2";
  def.OleProgId = u"ignored for a control";
  def.MixProps(*p);
  EXPECT_EQ(p->FShapeName, u"Spinner 1");
  EXPECT_EQ(p->FShapeOptions->Get_ObjectType(), TObjectType::Spinner);
  // fmlaLink wins over linkedCell.
  EXPECT_EQ(p->FLinkedFmla, u"$B$2");
  // inc, min and max always come from the form control: 1, 0, 0.
  EXPECT_EQ(p->FSpinProperties.Incr, 1);
  EXPECT_EQ(p->FSpinProperties.Min, 0);
  EXPECT_EQ(p->FSpinProperties.Max, 0);
  // dropLines, sel and page not given: the shape's values stay.
  EXPECT_EQ(p->FComboBoxProperties->FDropLines, 12);
  EXPECT_EQ(p->FComboBoxProperties->FSel, 4);
  EXPECT_EQ(p->FSpinProperties.Page, 10);
  EXPECT_EQ(p->FAnchor.FRow1, 7);
  EXPECT_TRUE(p->OleProgId.empty());
}

TEST(ControlDefinition, OleEntriesBecomePicturesAndAnAnchorIsNeverAdded) {
  auto p = Shape(TObjectType::Undefined, false);
  TControlDefinition def(false);
  def.OleProgId = u"Package";
  def.OleIcon = true;
  def.ControlProps = std::make_shared<TControlProperties>();
  def.ControlProps->Anchor = TClientAnchor::Create(TZozAnchorType::MoveAndResize, 7, 0, 7, 0, 8, 0, 8, 0);
  def.ControlProps->ImageData = {1, 2, 3};
  def.MixProps(*p);
  EXPECT_EQ(p->FShapeOptions->Get_ObjectType(), TObjectType::Picture);
  EXPECT_EQ(p->OleProgId, u"Package");
  EXPECT_TRUE(p->OleIcon);
  EXPECT_FALSE(p->FAnchor.HasValue());
  auto* blip = dynamic_cast<TBlipFill*>(p->BlipFill.get());
  ASSERT_TRUE(blip);
  EXPECT_EQ(blip->Get_Blip()->Get_PictureData(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ObjPropLoader, ShapesAreFoundByTheirNumericId) {
  TObjPropLoader loader;
  auto named = [](const UString& id) {
    auto p = std::make_shared<TObjectProperties>();
    p->LegacyId = id;
    return p;
  };
  const UString nul(1, u'\0');
  auto first = named(nul + u"s1025"), second = named(nul + u"s1025");
  loader.Add(first);
  loader.Add(named(u"s1026"));
  loader.Add(named(nul + u"sabc"));
  loader.Add(second);
  EXPECT_EQ(loader.Get_Count(), 4);
  IObjectProperties found;
  ASSERT_TRUE(loader.TryGetValue(1025, found));
  EXPECT_EQ(found, second);
  EXPECT_FALSE(loader.TryGetValue(1026, found));
  loader.MarkAlreadyLoaded(1025);
  EXPECT_TRUE(second->Loaded);
  EXPECT_FALSE(first->Loaded);
  EXPECT_EQ(loader.UsedCount, 3);
  EXPECT_THROW(loader.MarkAlreadyLoaded(7), EDedoDivException);
  EXPECT_THROW(loader.GetFromList(4), EDedoDivException);
}

// A listed group files its shapes, nested groups' too, by their ids: each
// shape knows the group holding it, and the listed group counts as taken
// once its last shape is (once, however often a shape is marked). Marks
// taken and set back reach the filed shapes; groups nested past the bound
// file nothing.
TEST(ObjPropLoader, ShapesOfGroupsAreFiledWithTheirGroup) {
  const UString nul(1, u'\0');
  auto named = [&](TObjectType type, int id) {
    auto p = Shape(type, false);
    p->LegacyId = nul + u"s" + IntToString(id);
    return p;
  };
  auto outer = named(TObjectType::Group, 1027), inner = named(TObjectType::Group, 1028);
  auto box = named(TObjectType::CheckBox, 1025), button = named(TObjectType::Button, 1026);
  inner->FGroupedShapes = {button};
  outer->FGroupedShapes = {box, inner, nullptr};
  TObjPropLoader loader;
  loader.Add(named(TObjectType::Spinner, 1030));
  loader.Add(outer);
  EXPECT_EQ(loader.Get_Count(), 2);
  EXPECT_EQ(loader.UsedCount, 2);
  IObjectProperties found;
  ASSERT_TRUE(loader.TryGetValue(1026, found));
  EXPECT_EQ(found, button);
  EXPECT_EQ(loader.GroupOf(1026), inner);
  EXPECT_EQ(loader.GroupOf(1025), outer);
  EXPECT_EQ(loader.GroupOf(1030), nullptr) << "a listed shape";
  EXPECT_FALSE(loader.TryGetValue(1028, found)) << "groups are not filed";

  const std::vector<bool> before = loader.LoadedMarks();
  loader.MarkAlreadyLoaded(1025);
  loader.MarkAlreadyLoaded(1025);
  EXPECT_TRUE(box->Loaded);
  EXPECT_FALSE(outer->Loaded) << "the button is not taken";
  EXPECT_EQ(loader.UsedCount, 2);
  loader.MarkAlreadyLoaded(1026);
  EXPECT_TRUE(outer->Loaded);
  EXPECT_EQ(loader.UsedCount, 1);
  loader.RestoreLoadedMarks(before);
  EXPECT_FALSE(box->Loaded);
  EXPECT_FALSE(button->Loaded);
  EXPECT_FALSE(outer->Loaded);
  EXPECT_EQ(loader.UsedCount, 2);
  // Taken again after the marks were set back: the group follows its shapes.
  loader.MarkAlreadyLoaded(1026);
  EXPECT_FALSE(outer->Loaded) << "the box is not taken again yet";
  loader.MarkAlreadyLoaded(1025);
  EXPECT_TRUE(outer->Loaded);
  EXPECT_EQ(loader.UsedCount, 1);

  // A chain of groups deeper than the bound: the shape at its end is not
  // filed, one just inside it is.
  auto top = named(TObjectType::Group, 2000);
  auto at = top;
  IObjectProperties deepest, insideBound;
  for (int32_t depth = 1; depth <= TObjPropLoader::MaxGroupDepth + 2; ++depth) {
    auto next = named(TObjectType::Group, 2000 + depth);
    auto leaf = named(TObjectType::CheckBox, 3000 + depth);
    at->FGroupedShapes = {leaf, next};
    at = next;
    if (depth == TObjPropLoader::MaxGroupDepth - 1) insideBound = leaf;
    deepest = leaf;
  }
  TObjPropLoader deep;
  deep.Add(top);
  EXPECT_TRUE(deep.TryGetValue(ShapeIdOfProps(*insideBound), found));
  EXPECT_FALSE(deep.TryGetValue(ShapeIdOfProps(*deepest), found));
}

TEST(ExcelObjectList, CopiesAreRecordedInOrder) {
  TExcelObjectList plain;
  plain.AddCopy(0, 5);
  EXPECT_TRUE(plain.Copies().empty());
  TExcelObjectList list(true);
  list.AddCopy(0, 10);
  list.AddCopy(0, 11);
  list.AddCopy(1, 12);
  ASSERT_EQ(list.Copies().size(), 2u);  // the empty copy before the first, and copy 0
  EXPECT_EQ(list.Copies()[1], (std::vector<int64_t>{10, 11}));
  EXPECT_EQ(list.LastCopy(), (std::vector<int64_t>{12}));
  EXPECT_THROW(list.AddCopy(3, 13), EDedoDivException);
  EXPECT_EQ(list.LastCopy(), (std::vector<int64_t>{12}));
  list.Add(2, 200);
  list.Add(5, 500);
  list.Reverse();
  EXPECT_EQ(list.Item(0).Id, 5);
}

} }  // namespace
}  // namespace dedodiv
