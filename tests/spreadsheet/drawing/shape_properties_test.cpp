// The public description of a drawing object: its initial state, derived
// text-box settings and paths, copies that share nothing they may change,
// nested options and anchors, alternate text, shadows and blip types.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/drawing/shape_properties.h"

namespace dedodiv {

namespace { namespace MARKVANE_UNITY_ID {

TClientAnchor SomeAnchor() { return TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 1, 0, 3, 0, 3, 0); }

TEST(ShapeProperties, NewObjects) {
  const auto p = TShapeProperties_Create();
  EXPECT_TRUE(p->Get_Print());
  EXPECT_TRUE(p->Get_IsLocked());
  EXPECT_TRUE(p->Get_Visible());
  EXPECT_EQ(p->Get_ObjectType(), TObjectType::Undefined);
  EXPECT_EQ(p->Get_ShapeType(), TShapeType::NotPrimitive);
  ASSERT_NE(p->Get_ShapeOptions(), nullptr);
  EXPECT_EQ(p->Get_ShapeOptions()->Count(), 0);
  EXPECT_NE(p->Get_ShapeEffects(), nullptr);
  EXPECT_EQ(p->ChildrenCount(), 0);
  EXPECT_EQ(p->Get_StartShapeConnection().Get_ShapeId(), -1);
  EXPECT_EQ(p->Get_EndShapeConnection().Get_ShapeId(), -1);
  EXPECT_FALSE(p->Get_Anchor().HasValue());
  EXPECT_THROW(p->Children(1), std::exception);
}

TEST(ShapeProperties, PathsAndTextSettings) {
  const auto p = TShapeProperties_Create();
  for (const auto& [absolute, path] : {std::pair<UString, UString>{u"\\3\\Rectangle 1", u"Rectangle 1"},
                                       {u"Rectangle 1", u""}, {u"\\Rectangle", u""}, {u"\\\\x", u""}, {u"", u""}}) {
    p->Set_ObjectPathAbsolute(absolute);
    EXPECT_EQ(p->ObjectPath(), path);
  }
  p->Set_ShapeId(1025);
  EXPECT_EQ(p->ObjectPathShapeId(), u"|1025");

  p->Set_TextFlags(0x401);  // bits outside the alignments stay
  struct HCase {
    THZozAlignment set, read;
  };
  for (const HCase& c : {HCase{THZozAlignment::distributed, THZozAlignment::justify},
                         HCase{THZozAlignment::general, THZozAlignment::left},
                         HCase{THZozAlignment::center_across_selection, THZozAlignment::center},
                         HCase{THZozAlignment::right, THZozAlignment::right}}) {
    p->Set_TextHorizontalAlignment(c.set);
    EXPECT_EQ(p->Get_TextHorizontalAlignment(), c.read);
  }
  p->Set_TextVerticalAlignment(TVZozAlignment::distributed);
  EXPECT_EQ(p->Get_TextVerticalAlignment(), TVZozAlignment::justify);
  p->Set_TextVerticalAlignment(TVZozAlignment::center);
  EXPECT_EQ(p->Get_TextVerticalAlignment(), TVZozAlignment::center);
  p->Set_LockText(true);
  EXPECT_EQ(p->Get_TextFlags(), 0x401 | (3 << 1) | (2 << 4) | 0x200);
  p->Set_LockText(false);
  EXPECT_EQ(p->Get_TextFlags() & 0x200, 0);

  p->Set_TextRotated(TTextRotation::Vertical);
  EXPECT_EQ(p->Get_TextRotation(), 1);
  p->Set_TextRotated(TTextRotation::RotatedMinus90Degrees);
  EXPECT_EQ(p->Get_TextRotation(), 3);
  p->Set_TextRotation(7);
  EXPECT_EQ(p->Get_TextRotated(), TTextRotation::Normal);
}

TEST(ShapeProperties, CopiesAreIndependent) {
  const auto source = TShapeProperties_Create();
  source->Set_Anchor(SomeAnchor());
  source->Get_ShapeOptions()->SetValue(TShapeOption::wzName, UString(u"box"));
  const IFillStylePtr style = TSolidFill_Create(TDrawingColor::FromRgb(1, 2, 3));
  source->Set_ShapeFill(TShapeFill_Create(true, style));
  source->Set_ShapeLine(TShapeLine_Create());
  source->Set_ShapeGeom(TShapeGeom_Create(u"rect"));
  source->Set_ShapeThemeFont(TShapeFont_Create(TFontScheme::Minor, TDrawingColor::FromRgb(0, 0, 0)));
  source->Set_ShapeThemeEffects(TShapeEffects_Create(TFormattingType::Moderate, TDrawingColor::FromRgb(0, 0, 0)));
  source->Set_Text(TDrawingRichString::Create(u"hello"));
  source->AddChild(TShapeProperties_Create());

  const auto copy = std::static_pointer_cast<TShapeProperties>(source->Clone());
  EXPECT_NE(copy->Get_ShapeOptions(), source->Get_ShapeOptions());
  EXPECT_NE(copy->Get_ShapeFill(), source->Get_ShapeFill());
  EXPECT_EQ(copy->Get_ShapeFill()->Get_FillStyle(), style);  // the fill style object is shared
  EXPECT_NE(copy->Get_ShapeLine(), source->Get_ShapeLine());
  EXPECT_NE(copy->Get_ShapeGeom(), source->Get_ShapeGeom());
  EXPECT_NE(copy->Get_ShapeEffects(), source->Get_ShapeEffects());
  EXPECT_NE(copy->Get_ShapeThemeFont(), source->Get_ShapeThemeFont());
  EXPECT_EQ(copy->Get_ShapeThemeEffects(), source->Get_ShapeThemeEffects());
  EXPECT_NE(copy->Children(1), source->Children(1));

  copy->Get_ShapeOptions()->SetValue(TShapeOption::wzName, UString(u"other"));
  copy->Get_ShapeFill()->Set_HasFill(false);
  copy->Get_ShapeLine()->Set_HasLine(false);
  copy->Set_Text(TDrawingRichString::Create(u"changed"));
  copy->AddChild(TShapeProperties_Create());
  copy->Children(1)->Set_ShapeName(u"child");
  EXPECT_EQ(source->Get_ShapeOptions()->AsUnicodeString(TShapeOption::wzName, u""), u"box");
  EXPECT_TRUE(source->Get_ShapeFill()->Get_HasFill());
  EXPECT_TRUE(source->Get_ShapeLine()->Get_HasLine());
  EXPECT_EQ(source->Get_Text().Get_Value(), u"hello");
  EXPECT_EQ(source->ChildrenCount(), 1);
  EXPECT_EQ(source->Children(1)->Get_ShapeName(), u"");
  // Identity equality.
  EXPECT_FALSE(copy->Equals(source.get()));
}

// The attributes a legacy shape kept come back as they were added, in
// order, whatever their texts hold: empty ones, a U+0000, texts longer than
// one unit can count.
TEST(LegacyVmlAttributes, KeepEveryAttributeInOrderAsAdded) {
  const std::u16string nul(u"a\0b", 3);
  const std::u16string longText(70000, u'x');
  const std::vector<TLegacyVmlAttribute> added = {
      {TLegacyVmlElement::Style, false, u"margin-left", u"59.25pt"},
      {TLegacyVmlElement::Shape, true, u"insetmode", u"auto"},
      {TLegacyVmlElement::Shadow, false, u"color", u""},
      {TLegacyVmlElement::TextBox, true, u"", nul},
      {TLegacyVmlElement::Lock, false, longText, longText},
      {TLegacyVmlElement::Style, false, u"margin-left", u"1pt"},
  };
  TLegacyVmlKept kept;
  EXPECT_TRUE(kept.Empty());
  for (const TLegacyVmlAttribute& a : added) kept.Attributes.push_back(a);
  kept.Attributes.ShrinkToFit();
  EXPECT_FALSE(kept.Empty());
  size_t n = 0;
  for (const TLegacyVmlAttribute a : kept.Attributes) {
    ASSERT_LT(n, added.size());
    EXPECT_EQ(a.Element, added[n].Element) << n;
    EXPECT_EQ(a.Office, added[n].Office) << n;
    EXPECT_EQ(std::u16string(a.Name), std::u16string(added[n].Name)) << n;
    EXPECT_EQ(std::u16string(a.Value), std::u16string(added[n].Value)) << n;
    ++n;
  }
  EXPECT_EQ(n, added.size());
  // The first of two of the same name, by element and namespace.
  const auto found = [&](TLegacyVmlElement element, bool office, std::u16string_view name) {
    const std::optional<std::u16string_view> value = kept.Find(element, office, name);
    return value ? std::u16string(*value) : std::u16string(u"(none)");
  };
  EXPECT_EQ(found(TLegacyVmlElement::Style, false, u"margin-left"), u"59.25pt");
  EXPECT_EQ(found(TLegacyVmlElement::TextBox, true, u""), nul);
  EXPECT_EQ(found(TLegacyVmlElement::Lock, false, longText), longText);
  EXPECT_FALSE(kept.Find(TLegacyVmlElement::Shape, false, u"insetmode"));
  EXPECT_TRUE(kept.Has(TLegacyVmlElement::Shadow));
  EXPECT_FALSE(kept.Has(TLegacyVmlElement::Fill));

  // A copy is equal until one attribute differs anywhere.
  TLegacyVmlKept copy = kept;
  EXPECT_EQ(copy, kept);
  TLegacyVmlKept other;
  for (TLegacyVmlAttribute a : kept.Attributes) {
    if (a.Name == u"color") a.Value = u"black";
    other.Attributes.push_back(a);
  }
  EXPECT_NE(other, kept);
}

TEST(ShapeProperties, NestedOptionsAndAnchors) {
  const auto group = TShapeProperties_Create();
  const auto child = TShapeProperties_Create();
  child->Set_Anchor(SomeAnchor());
  group->AddChild(child);
  EXPECT_EQ(group->NestedOptions(), child->Get_ShapeOptions());
  EXPECT_FALSE(group->NestedAnchor().HasValue());  // one child only
  group->Set_Anchor(SomeAnchor());
  EXPECT_EQ(group->NestedOptions(), group->Get_ShapeOptions());

  const auto outer = TShapeProperties_Create();
  outer->AddChild(child);
  outer->AddChild(TShapeProperties_Create());
  EXPECT_EQ(outer->NestedAnchor(), child->Get_Anchor());
  child->Set_ShapeType(TShapeType::Rectangle);
  EXPECT_FALSE(outer->NestedAnchor().HasValue());
}

TEST(ShapeProperties, AlternateTextShadowAndBlips) {
  const auto p = TShapeProperties_Create();
  p->Set_ShapeName(u"Oval 3");
  EXPECT_EQ(p->GetAlternateText(), u"Oval 3");
  p->Get_ShapeOptions()->SetValue(TShapeOption::gtextUNICODE, UString(u""));
  EXPECT_EQ(p->GetAlternateText(), u"Oval 3");
  p->Get_ShapeOptions()->SetValue(TShapeOption::gtextUNICODE, UString(u"Word art"));
  EXPECT_EQ(p->GetAlternateText(), u"Word art");
  p->Get_ShapeOptions()->SetValue(TShapeOption::wzDescription, UString(u"Described"));
  EXPECT_EQ(p->GetAlternateText(), u"Described");

  EXPECT_FALSE(p->HasShadow());
  p->Get_ShapeOptions()->SetValue(TShapeOption::fShadow, true);
  EXPECT_TRUE(p->HasShadow());

  struct Case {
    TBytes bytes;
    TXlsImgType type;
  };
  for (const Case& c : {Case{{0x00, 0x6E, 0}, TXlsImgType::Unknown}, Case{{0x00, 0x6E, 0, 0}, TXlsImgType::Png},
                        Case{{0x00, 0x54, 0, 0}, TXlsImgType::Unknown}, Case{{0x60, 0x21, 0, 0}, TXlsImgType::Wmf},
                        Case{{0x40, 0x3D, 0, 0}, TXlsImgType::Emf}, Case{{0xA0, 0x46, 0, 0}, TXlsImgType::Jpeg},
                        Case{{0x80, 0x7A, 0, 0}, TXlsImgType::Bmp}}) {
    EXPECT_EQ(TShapeProperties::GetEmbeddedBlipType(c.bytes), c.type);
  }
}

} }  // namespace
}  // namespace dedodiv
