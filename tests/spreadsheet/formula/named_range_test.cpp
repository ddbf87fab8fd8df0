// Valid defined names, the built-in name mapping and the option bits.

#include "spreadsheet/formula/named_range.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(NamedRangeTest, ValidNames) {
  struct Case {
    UString Name;
    bool Valid;
  } cases[] = {
      {u"Sales", true},         {u"_total", true},  {u"\\path", true},        {u"Tax.Rate", true},
      {u"Gr\u00F6\u00DFe", true}, {u"x?", true},    {u"A1", false},           {u"R1C1", false},
      {u"R", false},            {u"true", false},   {u"1abc", false},         {u".x", false},
      {u"a b", false},          {u"a-b", false},    {u"{x}", false},          {UString(255, u'a'), false},
      {UString(254, u'a'), true}, {u"", false},     {u"\u0661abc", false},    {u"a\u00A0b", false},
      {u"a\u00B0b", true},      {u"\u061Fx", false}, {u"a\u00ABb", false},
  };
  for (const Case& c : cases) {
    bool internal = true;
    EXPECT_EQ(TXlsNamedRange::IsValidRangeName(c.Name, internal), c.Valid) << c.Name.size();
    EXPECT_FALSE(internal);
  }
  bool internal = false;
  EXPECT_TRUE(TXlsNamedRange::IsValidRangeName(UString(1, char16_t(6)), internal));
  EXPECT_TRUE(internal);
}

TEST(NamedRangeTest, BuiltInNamesMapExactly) {
  bool internal = false;
  EXPECT_EQ(TXlsNamedRange::GetInternal(u"_xlnm.Print_Area", internal), UString(1, char16_t(6)));
  EXPECT_TRUE(internal);
  EXPECT_EQ(TXlsNamedRange::GetInternal(u"_xlnm.print_area", internal), u"_xlnm.print_area");
  EXPECT_FALSE(internal);
  EXPECT_EQ(TXlsNamedRange::GetInternal(u"Print_Area", internal), u"Print_Area");
  EXPECT_EQ(TXlsNamedRange::GetXlsxInternal(UString(1, char16_t(13))), u"_xlnm._FilterDatabase");
  EXPECT_EQ(TXlsNamedRange::GetXlsxInternal(UString(1, char16_t(14))), UString(1, char16_t(14)));
  for (int i = 0; i < 14; ++i) {
    const UString code = TXlsNamedRange::GetInternalName(static_cast<TInternalNameRange>(i));
    EXPECT_EQ(TXlsNamedRange::GetInternal(TXlsNamedRange::GetXlsxInternal(code), internal), code);
  }
}

TEST(NamedRangeTest, OptionBitsAndCoordinates) {
  TXlsNamedRange r = TXlsNamedRange::Create(u"N", 2, 3, 4, 5, 6, 0, u"");
  EXPECT_EQ(r.NameSheetIndex, 0);
  r.SetHidden(true);
  r.SetFunctionGroup(TFunctionGroup::Cube);
  r.SetWorkbookParameter(true);
  EXPECT_EQ(r.OptionFlags, 0x0001 | (16 << 6) | 0x4000);
  r.SetFunctionGroup(TFunctionGroup::Text);
  EXPECT_EQ(r.FunctionGroup(), TFunctionGroup::Text);
  EXPECT_TRUE(r.Hidden());
  const TXlsNamedRange d = r.Dec();
  EXPECT_EQ(d.Top, 2);
  EXPECT_EQ(d.Right, 5);
  EXPECT_EQ(d.SheetIndex, 2);
  EXPECT_TRUE(TXlsNamedRange::Null().IsNull());
  EXPECT_TRUE(TXlsNamedRange::Create(u"", 1, 0, u"=A1").IsNull()) << "formula and sheets are not looked at";
}

} }  // namespace
}  // namespace dedodiv
