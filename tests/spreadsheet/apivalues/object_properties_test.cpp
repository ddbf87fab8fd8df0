#include "spreadsheet/apivalues/object_properties.h"

#include <gtest/gtest.h>

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/values/row_col_size_stub.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TRowColSizeStub;

IObjectProperties AsObject(const std::shared_ptr<TBaseImageProperties>& p) {
  return std::static_pointer_cast<TObjectProperties>(p);
}

TEST(ImageProperties, CropDefaultsAndComparisonLevels) {
  IImageProperties p = TImageProperties_Create();
  EXPECT_EQ(p->Get_CropArea(), TCropArea::Create());
  EXPECT_FALSE(p->FAnchor.HasValue());
  EXPECT_FALSE(p->Get_DefaultsToLockedAspectRatio());
  p->Set_CropArea(TCropArea::Null());
  EXPECT_EQ(p->Get_CropArea(), TCropArea::Create(0, 0, 0, 0));
  p->Set_CropArea(TCropArea::Create(-1, 0, 0, 0));
  EXPECT_EQ(p->Get_CropArea().CropFromTop, -1);
  EXPECT_TRUE(TImageProperties_Create(TClientAnchor::Create(), u"f", u"s")->Get_DefaultsToLockedAspectRatio());

  IImageProperties a = TImageProperties_Create(TClientAnchor::Create(), u"f.png", u"Pic 1");
  IImageProperties b = TImageProperties_Create(TClientAnchor::Create(), u"f.png", u"Pic 1");
  b->FAutoPic = false;
  b->FDisabled = true;
  EXPECT_TRUE(a->Equals(b.get()));
  b->FTitle = u"other";
  EXPECT_TRUE(a->TBaseImageProperties::Equals(b.get()));
  EXPECT_FALSE(a->Equals(b.get()));
  b->FTitle.clear();
  b->FGamma = 5;
  EXPECT_FALSE(a->Equals(b.get()));
  EXPECT_FALSE(a->Equals(nullptr));
  // Another class is never equal, whichever side asks.
  IObjectProperties o = TObjectProperties_Create(TClientAnchor::Create(), u"Pic 1");
  o->FFileName = u"f.png";
  EXPECT_FALSE(a->Equals(o.get()));
  EXPECT_FALSE(o->Equals(a.get()));
}

TEST(ImageProperties, ClonesAndShiftsAreIndependent) {
  IImageProperties a = TImageProperties_Create(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 1, 0, 3, 0, 3, 0),
                                               u"f", u"s");
  auto c = std::static_pointer_cast<TImageProperties>(a->Clone());
  EXPECT_TRUE(c->Equals(a.get()));
  c->FAnchor.FRow1 = 2;
  EXPECT_EQ(a->FAnchor.FRow1, 1);
  IImageProperties up = a->Inc();
  EXPECT_EQ(up->FAnchor.FRow1, 2);
  EXPECT_EQ(a->FAnchor.FRow1, 1);
  a->IncNoCopy()->DecNoCopy();
  EXPECT_EQ(a->FAnchor, up->Dec()->FAnchor);
}

TEST(ObjectProperties, ConstructionDefaults) {
  IObjectProperties p = TObjectProperties_Create();
  EXPECT_EQ(p->XlsxId, -1);
  ASSERT_NE(p->FTextProperties, nullptr);
  EXPECT_TRUE(p->FTextProperties->FLockText);
  EXPECT_EQ(p->FTextProperties->FHAlignment, THZozAlignment::left);
  EXPECT_EQ(p->FTextProperties->FVAlignment, TVZozAlignment::top);
  EXPECT_EQ(p->FTextProperties->FTextRotation, TTextRotation::Normal);
  EXPECT_TRUE(p->FGroupedShapes.empty());
  EXPECT_NE(p->Get_EffectStyle(), nullptr);
  EXPECT_EQ(p->Get_ShapeFill(), nullptr);
  EXPECT_EQ(p->Get_ShapeBorder(), nullptr);
  EXPECT_EQ(p->FShapeEffects, nullptr);
  EXPECT_FALSE(p->FLockAspectRatio);
  EXPECT_EQ(p->GetRichText(nullptr).ToString(), u"");

  IObjectProperties q = TObjectProperties_Create(TClientAnchor::Create(), u"Box");
  EXPECT_EQ(q->FTextProperties, nullptr);
  EXPECT_FALSE(q->Get_DefaultsToLockedAspectRatio());
  auto qc = AsObject(q->Clone());
  EXPECT_EQ(qc->FTextProperties, nullptr);
  EXPECT_TRUE(qc->Equals(q.get()));
}

TEST(ObjectProperties, FullConstructorTakesEveryValue) {
  TClientAnchor anchor = TClientAnchor::Create(TZozAnchorType::MoveAndDontResize, 1, 0, 1, 0, 2, 0, 2, 0);
  IObjectProperties p = TObjectProperties_Create(
      anchor, u"f.png", u"Shape 1", TCropArea::Null(), 0xFF00FF, 3, 70000, 4, false, false, true, true, true, true,
      true, false, u"title", u"alt", u"Macro1", true, nullptr, true, TShapeFill_Create(false, nullptr), nullptr, true,
      true, false, true, TTextHorzOverflow::Clip, TTextVertOverflow::Ellipsis);
  EXPECT_EQ(p->FAnchor, anchor);
  EXPECT_EQ(p->Get_CropArea(), TCropArea::Create());
  EXPECT_EQ(p->FTransparentColor, 0xFF00FF);
  EXPECT_EQ(p->FBrightness, 3);
  EXPECT_EQ(p->FContrast, 70000);
  EXPECT_FALSE(p->FLock);
  EXPECT_TRUE(p->FPublished);
  EXPECT_FALSE(p->FAutoPic);
  EXPECT_EQ(p->FTitle, u"title");
  EXPECT_EQ(p->FAltText, u"alt");
  EXPECT_EQ(p->FMacro, u"Macro1");
  EXPECT_TRUE(p->FLockAspectRatio);
  EXPECT_FALSE(p->FPreferRelativeSize);
  EXPECT_FALSE(p->Get_DefaultsToLockedAspectRatio());
  ASSERT_NE(p->FTextProperties, nullptr);  // none given: a default one
  EXPECT_TRUE(p->FAutoSize);
  EXPECT_FALSE(p->Get_ShapeFill()->Get_HasFill());
  EXPECT_TRUE(p->FHidden);
  EXPECT_TRUE(p->FIs3D);
  EXPECT_TRUE(p->FIsCameraObject);
  EXPECT_EQ(p->FTextHorizontalOverflow, TTextHorzOverflow::Clip);
  EXPECT_EQ(p->FTextVerticalOverflow, TTextVertOverflow::Ellipsis);
  EXPECT_EQ(p->XlsxId, -1);
}

TEST(ObjectProperties, CloneEqualsItsSourceAndOwnsItsParts) {
  IObjectProperties p = TObjectProperties_Create();
  p->Set_ShapeFill(TShapeFill_Create(true, TSolidFill_Create(TDrawingColor::FromRgb(1, 2, 3))));
  p->Set_ShapeBorder(TShapeLine_Create(true, TLineStyle_Create(nullptr)));
  p->FShapeEffects = std::make_shared<TShapeEffects>(TFormattingType::Moderate, TDrawingColor::FromRgb(0, 0, 0));
  p->FText.BodyPr = TBodyPr::Create(TTextVertOverflow::Clip, TTextHorzOverflow::Clip);
  p->FSpinProperties = TSpinProperties::Create(1, 10, 1, 5, 16);
  p->FSpinProperties.FVal = 4;
  p->EnsureComboBoxProperties();
  p->FComboBoxProperties->FMultiSel = {true, false};
  p->FGroupedShapes.push_back(TObjectProperties_Create());
  p->HLinkClick = TDrawingHyperlink::Create(u"x://h", u"", u"", u"tip", u"", false, false, false);

  IObjectProperties c = AsObject(p->Clone());
  // Fixed: the effect style compares by value, so a copy equals its source.
  EXPECT_TRUE(c->Equals(p.get()));
  EXPECT_TRUE(p->Equals(c.get()));
  EXPECT_NE(c->Get_ShapeFill(), p->Get_ShapeFill());
  EXPECT_NE(c->Get_ShapeBorder(), p->Get_ShapeBorder());
  EXPECT_NE(c->Get_EffectStyle(), p->Get_EffectStyle());
  EXPECT_NE(c->FTextProperties.get(), p->FTextProperties.get());
  EXPECT_NE(c->FComboBoxProperties.get(), p->FComboBoxProperties.get());
  EXPECT_EQ(c->FComboBoxProperties->FMultiSel, p->FComboBoxProperties->FMultiSel);
  EXPECT_NE(c->FGroupedShapes[0], p->FGroupedShapes[0]);
  EXPECT_EQ(c->FSpinProperties.FVal, 4);
  c->FGroupedShapes[0]->FHidden = true;
  EXPECT_FALSE(p->FGroupedShapes[0]->FHidden);

  // Two fresh objects are equal too: their effect styles are equal values.
  EXPECT_TRUE(TObjectProperties_Create()->Equals(TObjectProperties_Create().get()));
  c->Set_ShapeFill(TShapeFill_Create(true, TSolidFill_Create(TDrawingColor::FromRgb(9, 9, 9))));
  EXPECT_FALSE(c->Equals(p.get()));
  EXPECT_FALSE(p->Equals(c.get()));
  // Things that take no part.
  IObjectProperties d = AsObject(p->Clone());
  d->FCheckboxState = TCheckboxState::Checked;
  d->XlsxId = 7;
  d->FGroupedShapes.clear();
  EXPECT_TRUE(d->Equals(p.get()));
  d->FTextHorizontalOverflow = TTextHorzOverflow::Clip;
  EXPECT_FALSE(d->Equals(p.get()));
}

TEST(ObjectProperties, BodySettingsCompareSymmetricallyAndFully) {
  TBodyPr nullBody = TBodyPr::Create();
  TBodyPr empty = TBodyPr::Create(TTextVertOverflow::Overflow, TTextHorzOverflow::Overflow);
  EXPECT_FALSE(nullBody == empty);
  EXPECT_FALSE(empty == nullBody);
  EXPECT_TRUE(nullBody == TBodyPr::Create());
  TBodyPr a = TBodyPr::Create(TDrawingCoordinate{91440}, std::nullopt, std::nullopt, std::nullopt,
                              TVZozAlignment::bottom, true, false, TTextVerticalType::Horz, std::nullopt, u"<a:spAutoFit/>",
                              true, true, TTextVertOverflow::Overflow, TTextHorzOverflow::Overflow);
  EXPECT_TRUE(a == a.Clone());
  EXPECT_TRUE(nullBody.Clone().HasValue());
  TBodyPr b = a;
  b.l = TDrawingCoordinate{0};  // same xml, different margin
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(b == a);
  b = a;
  b.VAlign = TVZozAlignment::top;
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.AnchorText(), 5);
  b.VAlign = TVZozAlignment::justify;
  b.CenterInShape = false;
  EXPECT_EQ(b.AnchorText(), 0);
  b.VAlign = TVZozAlignment::center;
  EXPECT_EQ(b.AnchorText(), 1);

  TTxPr t;
  EXPECT_TRUE(t.IsEmpty());
  t.BodyPr = a;
  t.LstStyle = u"<a:lstStyle/>";
  TTxPr tc = t.Clone();
  EXPECT_TRUE(tc == t);
  tc.LstStyle.clear();
  EXPECT_FALSE(tc == t);
}

TEST(ObjectProperties, SmallCompanions) {
  EXPECT_EQ(TSpinProperties::Create().Dx, 16);
  EXPECT_FALSE(TSpinProperties::Create().IsNull());
  EXPECT_TRUE(TSpinProperties::Null().IsNull());
  TSpinProperties onlyVal;
  onlyVal.FVal = 3;
  onlyVal.IsHorizontal = true;
  EXPECT_TRUE(onlyVal.IsNull());

  TComboBoxProperties combo;
  EXPECT_EQ(combo.FDropLines, 8);
  EXPECT_EQ(combo.FSel, 0);
  EXPECT_EQ(combo.FSelectionType, TListBoxSelectionType::Single);
  EXPECT_TRUE(combo.FMultiSel.empty());

  TObjectTextProperties t;
  EXPECT_TRUE(TObjectTextProperties::EqualValues(nullptr, nullptr));
  EXPECT_FALSE(TObjectTextProperties::EqualValues(&t, nullptr));
  EXPECT_FALSE(TObjectTextProperties::EqualValues(nullptr, &t));

  IObjectProperties p = TObjectProperties_Create();
  EXPECT_FALSE(p->Get_IsWebAddin());
  p->XlsxExtension = std::make_unique<TXlsxObjectExtension>(u"<x/>", TExtensionType::Slicer);
  EXPECT_FALSE(p->Get_IsWebAddin());
  p->XlsxExtension->ExtensionType = TExtensionType::Chart;
  EXPECT_FALSE(p->Get_IsWebAddin());

  p->Offs = TDrawingPoint{TDrawingCoordinate{5}, TDrawingCoordinate{6}};
  EXPECT_EQ(p->GetChOffs().Fx.FEmu, 5);
  p->ChOffs = TDrawingPoint{TDrawingCoordinate{1}, TDrawingCoordinate{2}};
  EXPECT_EQ(p->GetChOffs().Fx.FEmu, 1);
  p->Ext = TUISize::Create(10, 20);
  EXPECT_EQ(p->GetChExt().FHeight, 20);
}

// A parts tree that knows how many copies of it live.
class TCountedParts : public TPartsAndRelationships {
 public:
  explicit TCountedParts(int* live) : Live(live) { ++*Live; }
  ~TCountedParts() override { --*Live; }
  std::unique_ptr<TPartsAndRelationships> Clone() const override { return std::make_unique<TCountedParts>(Live); }
  int* Live;
};

TEST(ObjectProperties, WebExtensionCopiesOwnTheirParts) {
  int live = 0;
  IObjectProperties copy;
  {
    IObjectProperties p = TObjectProperties_Create();
    p->XlsxExtension = std::make_unique<TXlsxWebExtension>(std::make_unique<TCountedParts>(&live));
    EXPECT_TRUE(p->Get_IsWebAddin());
    copy = AsObject(p->Clone());
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 1);
  auto* web = dynamic_cast<TXlsxWebExtension*>(copy->XlsxExtension.get());
  ASSERT_NE(web, nullptr);
  EXPECT_NE(web->Related, nullptr);
  EXPECT_TRUE(copy->Get_IsWebAddin());
}

// A workbook whose active sheet has rows of 20 and columns of 56 pixels.
class TStubWorkbook : public TDrawingWorkbook {
 public:
  TRowColSizeStub Sheet;
  int32_t ActiveSheet = 1;
  TXlsCellRange Merged;  // the one merged block, when it has a value

  TUIColor GetColorPalette(int32_t) const override { return TUIColor(); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }
  int32_t Get_ActiveSheet() const override { return ActiveSheet; }
  TXlsCellRange CellMergedBounds(int32_t row, int32_t col) const override {
    if (Merged.HasValue && row >= Merged.Top && row <= Merged.Bottom && col >= Merged.Left && col <= Merged.Right)
      return Merged;
    return TXlsCellRange::Create(row, col, row, col);
  }
  IRowColSize* Get_RowColSize() override { return &Sheet; }
};

class CommentBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { TZozConsts::Set_ExcelVersion(TExcelVersion::v2007); }
  TStubWorkbook book;
};

TEST_F(CommentBoxTest, StandardBoxNextToThePlainCell) {
  ICommentProperties box = TCommentProperties::CreateStandard(5, 3, &book);
  const TClientAnchor& a = box->FAnchor;
  EXPECT_EQ(a.FAnchorType, TZozAnchorType::DontMoveAndDontResize);
  EXPECT_EQ(a.FRow1, 4);
  EXPECT_EQ(a.Dy1Pix(&book.Sheet), 8);
  EXPECT_EQ(a.FCol1, 4);
  EXPECT_EQ(a.Dx1Pix(&book.Sheet), 14);
  double h, w;
  a.CalcImageCoords(h, w, &book.Sheet);
  EXPECT_NEAR(h, 75, 0.1);
  EXPECT_NEAR(w, 130, 0.1);
  EXPECT_TRUE(box->Get_Hidden());
  EXPECT_TRUE(box->Get_AutoTextMargins());
  EXPECT_EQ(box->ObjId, 0);
  EXPECT_TRUE(box->FAutoLine);
  EXPECT_FALSE(box->FAutoPic);
  EXPECT_FALSE(box->FLockAspectRatio);
  EXPECT_EQ(box->FContrast, 65536);
  auto fill = std::dynamic_pointer_cast<TSolidFill>(box->Get_ShapeFill()->Get_FillStyle());
  ASSERT_NE(fill, nullptr);
  EXPECT_TRUE(box->Get_ShapeFill()->Get_HasFill());
  EXPECT_EQ(fill->Get_Color().Get_System(), TSystemColor::InfoBk);
  ASSERT_NE(box->Get_ShapeBorder(), nullptr);
  EXPECT_TRUE(box->Get_ShapeBorder()->Get_HasLine());
  EXPECT_EQ(box->Get_ShapeBorder()->Get_LineStyle()->Get_Fill(), nullptr);
  EXPECT_EQ(box->FTextHorizontalOverflow, TTextHorzOverflow::Clip);
  EXPECT_EQ(box->FTextVerticalOverflow, TTextVertOverflow::Overflow);
}

TEST_F(CommentBoxTest, MergedBlocksFirstRowAndNoActiveSheet) {
  book.Merged = TXlsCellRange::Create(2, 3, 4, 5);
  EXPECT_EQ(TCommentProperties::CreateStandard(2, 3, &book)->FAnchor.FCol1, 6);
  EXPECT_EQ(TCommentProperties::CreateStandard(1, 1, &book)->FAnchor.FRow1, 1);
  book.ActiveSheet = 0;
  EXPECT_EQ(TCommentProperties::CreateStandard(2, 3, &book)->FAnchor.FCol1, 4);
  // Near the sheet's end the box is kept inside.
  ICommentProperties edge = TCommentProperties::CreateStandard(1048576, 16384, &book);
  EXPECT_EQ(edge->FAnchor.FRow2, 1048576);
  EXPECT_EQ(edge->FAnchor.FCol2, 16384);
  EXPECT_THROW(TCommentProperties::CreateStandard(1, 1, nullptr), EDedoDivCoreException);
}

TEST_F(CommentBoxTest, CloneAndTextProperties) {
  ICommentProperties box = TCommentProperties::CreateStandard(5, 3, &book);
  box->ObjId = 12;
  auto copy = std::static_pointer_cast<TCommentProperties>(box->Clone());
  EXPECT_EQ(copy->ObjId, 0);
  EXPECT_TRUE(copy->Equals(box.get()));
  EXPECT_TRUE(box->Equals(copy.get()));

  box->Set_TextProperties(nullptr);
  ASSERT_NE(box->Get_TextProperties(), nullptr);
  EXPECT_TRUE(box->Get_TextProperties()->FLockText);
  box->Set_TextProperties(std::make_unique<TObjectTextProperties>(false, THZozAlignment::center,
                                                                  TVZozAlignment::bottom, TTextRotation::Vertical));
  EXPECT_FALSE(box->Get_TextProperties()->FLockText);
  EXPECT_FALSE(copy->Equals(box.get()));
}

// The first comment of a cell takes the box read for it; a comment repeated
// at the cell gets a copy of the box as the first one left it.
TEST(CommentLocator, TheFirstCommentOfACellTakesItsBoxAndARepeatACopy) {
  TCommentLocator locator;
  IObjectProperties box = TObjectProperties_Create();
  box->FShapeName = u"box";
  locator.AddBox(2, 3, box);
  bool first = false;
  EXPECT_EQ(locator.TakeBox(2, 3, first), box);
  EXPECT_TRUE(first);
  box->FAltText = u"changed by the first";
  const IObjectProperties again = locator.TakeBox(2, 3, first);
  EXPECT_FALSE(first);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, box);
  EXPECT_EQ(again->FShapeName, u"box");
  EXPECT_EQ(again->FAltText, u"changed by the first");
  EXPECT_EQ(locator.TakeBox(3, 2, first), nullptr);
  EXPECT_FALSE(first);
}

TEST(CommentLocator, BoxesByCellAndCommentsByShapeId) {
  TCommentLocator locator;
  IObjectProperties first = TObjectProperties_Create();
  IObjectProperties second = TObjectProperties_Create();
  locator.AddBox(2, 3, first);
  locator.AddBox(2, 3, second);
  locator.AddBox(-1, 3, first);
  EXPECT_EQ(locator.FindBox(2, 3), second);
  EXPECT_EQ(locator.FindBox(-1, 3), nullptr);
  EXPECT_EQ(locator.FindBox(3, 2), nullptr);

  auto info = [](const char16_t* author) {
    return std::make_unique<TXlsxCommentInfo>(TCellAddress::Create(4, 2), TRichString(u"note"), author);
  };
  EXPECT_TRUE(locator.AddComment(1025, info(u"Ann")));
  EXPECT_FALSE(locator.AddComment(1025, info(u"Bob")));
  EXPECT_FALSE(locator.AddComment(-1, info(u"Cy")));
  ASSERT_NE(locator.FindComment(1025), nullptr);
  EXPECT_EQ(locator.FindComment(1025)->Author, u"Ann");
  EXPECT_EQ(locator.FindComment(1025)->CellRef.Get_Row(), 4);
  EXPECT_EQ(locator.FindComment(-1), nullptr);
}

} }  // namespace
}  // namespace dedodiv
