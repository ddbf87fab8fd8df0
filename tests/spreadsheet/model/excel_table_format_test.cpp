// The built-in table styles read from the embedded resource, and the table
// style painted onto cell formats: banded rows of built-in styles, what a
// cell's own format keeps, custom styles before built-in ones, stripe sizes
// below 1, and cells outside tables or of tables without a known style.

#include <gtest/gtest.h>

#include <sstream>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/xlsx/builtin_table_styles.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

TEST(BuiltinTableStyles, LookupIgnoresCaseAndKeysByElementName) {
  RegisterBuiltinTableStyleReader();
  EXPECT_EQ(BuiltinTableStyles::Count(), 144);
  const TXlsxTableStyleRecord* style = nullptr;
  const TDXFRecordList* dxfs = nullptr;
  ASSERT_TRUE(BuiltinTableStyles::TryGetValue(u"tablestylemedium2", style, dxfs));
  EXPECT_EQ(Utf8(style->Name), "TableStyleMedium2");
  for (const char16_t* missing : {u"TableStyleMedium29", u""}) {
    style = reinterpret_cast<const TXlsxTableStyleRecord*>(1);
    dxfs = reinterpret_cast<const TDXFRecordList*>(1);
    EXPECT_FALSE(BuiltinTableStyles::TryGetValue(missing, style, dxfs));
    EXPECT_EQ(style, nullptr);
    EXPECT_EQ(dxfs, nullptr);
  }
  ASSERT_TRUE(BuiltinTableStyles::TryGetValue(u"TableStyleMedium28", style, dxfs));
  ASSERT_TRUE(style->Element(TTableStyleType::WholeTable));
  EXPECT_EQ(style->Element(TTableStyleType::WholeTable)->DXF, 6) << "dxfId 7 of the file, counted from 1";
  EXPECT_EQ(dxfs->Count(), 7);
  // Their "name" attributes differ from the element names.
  EXPECT_TRUE(BuiltinTableStyles::TryGetValue(u"TableStyleLight14", style, dxfs));
  EXPECT_TRUE(BuiltinTableStyles::TryGetValue(u"TableStyleDark9", style, dxfs));
  EXPECT_FALSE(BuiltinTableStyles::TryGetValue(u"TableStyleDark9 2", style, dxfs));
  for (const auto& [prefix, count, table] : std::vector<std::tuple<std::u16string, int, bool>>{
           {u"TableStyleLight", 21, true}, {u"TableStyleMedium", 28, true}, {u"TableStyleDark", 11, true},
           {u"PivotStyleLight", 28, false}, {u"PivotStyleMedium", 28, false}, {u"PivotStyleDark", 28, false}}) {
    for (int i = 1; i <= count; ++i) {
      const std::string digits = std::to_string(i);
      const UString name = prefix + UString(digits.begin(), digits.end());
      ASSERT_TRUE(BuiltinTableStyles::TryGetValue(name, style, dxfs)) << Utf8(name);
      EXPECT_EQ(style->CanBeUsedAsTable, table) << Utf8(name);
      EXPECT_EQ(style->CanBeUsedAsPivot, !table) << Utf8(name);
    }
  }
}

TEST(BuiltinTableStyles, ABrokenResourceIsAnInternalError) {
  const std::string internal = Utf8(TZozMessages::GetString(TZozErr::ErrInternal));
  const std::string style =
      "<TableStyleX><dxfs count=\"1\"><dxf><font><b/></font></dxf></dxfs>"
      "<tableStyles count=\"1\"><tableStyle name=\"TableStyleX\" count=\"1\">"
      "<tableStyleElement type=\"wholeTable\" dxfId=\"1\"/></tableStyle></tableStyles></TableStyleX>";
  auto read = [](const std::string& xml) -> std::string {
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(xml.begin(), xml.end()));
    try {
      auto styles = BuiltinTableStyles::ReadTableStyles(*stream);
      return "read " + std::to_string(styles->size());
    } catch (const EDedoDivException& e) {
      return e.what();
    }
  };
  EXPECT_EQ(read("<presetTableStyles>" + style + "</presetTableStyles>"), "read 1");
  EXPECT_EQ(read("<presetTableStyles>" + style), internal) << "ends before the root closes";
  EXPECT_EQ(read("<other>" + style + "</other>"), internal);
  EXPECT_EQ(read("<presetTableStyles><TableStyleX><tableStyles/></TableStyleX></presetTableStyles>"), internal)
      << "no dxfs";
  EXPECT_EQ(read("<presetTableStyles><TableStyleX><dxfs/><tableStyles/></TableStyleX></presetTableStyles>"),
            internal)
      << "no style record";
  EXPECT_EQ(read(""), internal);
}

// A table over B2:E7 (rows 1..6, columns 1..4) with a header row and a shown
// totals row, on a workbook whose normal font has the automatic colour.
struct TStyledTable {
  TWorkbookGlobals Globals{nullptr};
  TXlsxTableList Tables;
  TXlsxTable* T;
  explicit TStyledTable(const UString& style) {
    RegisterBuiltinTableStyleReader();
    Globals.EnsureRequiredRecords(true);
    auto t = std::make_unique<TXlsxTable>();
    t->SetRef(TXlsCellRange::Create(1, 1, 6, 4));
    t->TotalsRowCount = 1;
    t->StyleInfo = std::make_unique<TTableStyleInfo>();
    t->StyleInfo->Name = style;
    t->StyleInfo->ShowRowStripes = true;
    T = t.get();
    Tables.AddTable(std::move(t));
  }
  // A plain cell: no fill, no borders, the normal font.
  TZozFormat Plain() const {
    TZozFormat f = TZozFormat::Create();
    f.Font = Globals.Fonts->GetFont(0);
    f.FillPattern.Pattern = TZozPatternStyle::None;
    f.Borders = TZozBorders::Create();
    return f;
  }
  TZozFormat At(int32_t row, int32_t col) const { return At(row, col, Plain()); }
  TZozFormat At(int32_t row, int32_t col, const TZozFormat& own) const {
    return Tables.ModifyFormat(own, row, col, Globals);
  }
};

bool Bold(const TZozFormat& f) { return f.Font.FStyle.Contains(TZozFontStyles::Bold); }
TThemeColor FillTheme(const TZozFormat& f) { return f.FillPattern.FgColor.Get_Theme(); }

TEST(XlsxTableFormat, BandedRowsOfTableStyleMedium2) {
  TStyledTable s(u"TableStyleMedium2");
  const TZozFormat header = s.At(1, 2);
  ASSERT_TRUE(header.HasValue());
  EXPECT_TRUE(Bold(header));
  EXPECT_EQ(header.Font.FColor.Get_Theme(), TThemeColor::Light1) << "the header's font colour";
  EXPECT_EQ(header.FillPattern.Pattern, TZozPatternStyle::Solid);
  EXPECT_EQ(FillTheme(header), TThemeColor::Accent1);

  const TZozFormat first = s.At(2, 2), second = s.At(3, 2), third = s.At(4, 2);
  EXPECT_EQ(first.FillPattern.Pattern, TZozPatternStyle::Solid) << "first row stripe";
  EXPECT_EQ(FillTheme(first), TThemeColor::Accent1);
  EXPECT_NE(first.FillPattern.FgColor.Get_Tint(), 0.0);
  ASSERT_TRUE(second.HasValue()) << "the whole-table borders still apply";
  EXPECT_EQ(second.FillPattern.Pattern, TZozPatternStyle::None) << "the style has no second row stripe";
  EXPECT_EQ(third.FillPattern.Pattern, TZozPatternStyle::Solid);
  EXPECT_FALSE(Bold(first));
  // Inside the table the horizontal inner border of the whole table.
  EXPECT_EQ(second.Borders.Top.FStyle, TZozBorderStyle::Thin);
  EXPECT_EQ(second.Borders.Left.FStyle, TZozBorderStyle::None) << "not on the left edge";
  EXPECT_EQ(s.At(3, 1).Borders.Left.FStyle, TZozBorderStyle::Thin) << "the left edge";

  const TZozFormat totals = s.At(6, 2);
  EXPECT_TRUE(Bold(totals));
  EXPECT_EQ(totals.Borders.Top.FStyle, TZozBorderStyle::Double);

  s.T->StyleInfo->ShowRowStripes = false;
  EXPECT_EQ(s.At(2, 2).FillPattern.Pattern, TZozPatternStyle::None);
}

TEST(XlsxTableFormat, ACellsOwnFormatWins) {
  TStyledTable s(u"TableStyleMedium2");
  TZozFormat filled = s.Plain();
  filled.FillPattern.Pattern = TZozPatternStyle::Solid;
  filled.FillPattern.FgColor = TExcelColor::FromArgb(0xFF00FF00);
  const TZozFormat data = s.At(2, 2, filled);
  EXPECT_EQ(data.FillPattern.FgColor, TExcelColor::FromArgb(0xFF00FF00)) << "its own fill stays";

  TZozFormat red = s.Plain();
  red.Font.FColor = TExcelColor::FromArgb(0xFFFF0000);
  const TZozFormat header = s.At(1, 3, red);
  EXPECT_EQ(header.Font.FColor, TExcelColor::FromArgb(0xFFFF0000)) << "its own font colour stays";
  EXPECT_TRUE(Bold(header)) << "but it becomes bold";

  TZozFormat topBorder = s.Plain();
  topBorder.Borders.Top = TZozOneBorder::Create(TZozBorderStyle::Thick, TExcelColor::Automatic());
  EXPECT_EQ(s.At(6, 2, topBorder).Borders.Top.FStyle, TZozBorderStyle::Thick);
}

TEST(XlsxTableFormat, ShownColumnsAndTheOrderOfElements) {
  TStyledTable s(u"TableStyleLight9");
  s.T->StyleInfo->ShowRowStripes = false;
  EXPECT_FALSE(Bold(s.At(3, 1)));
  s.T->StyleInfo->ShowFirstColumn = true;
  EXPECT_TRUE(Bold(s.At(3, 1))) << "the first column";
  EXPECT_FALSE(Bold(s.At(3, 2)));
  // The top-left cell: whole table, first column, header row; the header's
  // font colour is painted last.
  const TZozFormat corner = s.At(1, 1);
  EXPECT_TRUE(Bold(corner));
  EXPECT_EQ(corner.Font.FColor.Get_Theme(), TThemeColor::Light1);
  s.T->StyleInfo->ShowColumnStripes = true;
  EXPECT_EQ(s.At(3, 2).Borders.Left.FStyle, TZozBorderStyle::Thin) << "first column stripe";
}

TEST(XlsxTableFormat, NothingChangesOutsideATableOrWithoutAKnownStyle) {
  TStyledTable s(u"TableStyleMedium2");
  EXPECT_TRUE(s.At(0, 0).IsNull());
  EXPECT_TRUE(s.At(7, 2).IsNull());
  s.T->StyleInfo->Name = u"NoSuchStyle";
  EXPECT_TRUE(s.At(2, 2).IsNull());
  s.T->StyleInfo.reset();
  EXPECT_TRUE(s.At(2, 2).IsNull());
}

TEST(XlsxTableFormat, CustomStylesComeFirstAndStripeSizesBelowOneCountAsOne) {
  TStyledTable s(u"TableStyleMedium2");  // a custom style of a built-in name
  TZozFillPattern red = TZozFillPattern::Create(), blue = TZozFillPattern::Create();
  red.Pattern = blue.Pattern = TZozPatternStyle::Solid;
  red.FgColor = red.BgColor = TExcelColor::FromArgb(0xFFFF0000);
  blue.FgColor = blue.BgColor = TExcelColor::FromArgb(0xFF0000FF);
  for (const TZozFillPattern& fill : {red, blue}) {
    auto dxf = std::make_unique<TDXFRecord>();
    dxf->SetFill(fill, TCondFmtApplyFill::Create(true));
    s.Globals.DXF->Add(std::move(dxf));
  }
  auto make = [&](int32_t firstSize, int32_t secondSize) {
    auto style = std::make_unique<TXlsxTableStyleRecord>(u"TableStyleMedium2", false, true);
    style->AddElement(int32_t(TTableStyleType::FirstRowStripe), firstSize, 0);
    style->AddElement(int32_t(TTableStyleType::SecondRowStripe), secondSize, 1);
    s.Globals.XlsxTableStyles->Clear();
    s.Globals.XlsxTableStyles->Add(std::move(style));
  };
  auto bands = [&] {
    std::string b;
    for (int32_t row = 2; row <= 5; ++row) {
      const TZozFormat f = s.At(row, 2);
      b += f.IsNull() ? '-' : f.FillPattern.FgColor == red.FgColor ? 'R' : 'B';
    }
    return b;
  };
  make(2, 1);
  EXPECT_EQ(bands(), "RRBR");
  EXPECT_TRUE(s.At(1, 2).IsNull()) << "the custom style has no header element";
  make(1, 0);
  EXPECT_EQ(bands(), "RBRB");
  make(0, 0);
  EXPECT_EQ(bands(), "RBRB");
  make(-3, 2);
  EXPECT_EQ(bands(), "RBBR");
}

TEST(XlsxTableFormat, ACustomStyleStoredThroughItsPublicFormPaintsCells) {
  TStyledTable s(u"Marks");
  ICustomTableStyleRef style = TCustomTableStyle_Create();
  style->Set_Name(u"MARKS");
  style->Set_CanBeUsedAsTable(true);
  TTableFormat& header = *style->CreateSection(TTableStyleType::HeaderRow)->Format;
  header.ApplyFont.BoldAndItalic = true;
  header.Font.Style.Include(TZozFontStyles::Bold);
  TCustomTableStyleSection& stripe = *style->CreateSection(TTableStyleType::FirstRowStripe);
  stripe.SectionSize = 2;
  stripe.Format->ApplyFill = TTableApplyFill::Create(true, true, true);
  stripe.Format->Fill.Pattern = TZozPatternStyle::Solid;
  stripe.Format->Fill.FgColor = stripe.Format->Fill.BgColor = TExcelColor::FromArgb(0xFFFFFF00);
  s.Globals.XlsxTableStyles->SetTableStyle(*style, s.Globals);
  EXPECT_TRUE(Bold(s.At(1, 2)));
  EXPECT_FALSE(Bold(s.At(2, 2)));
  EXPECT_EQ(s.At(2, 2).FillPattern.Pattern, TZozPatternStyle::Solid);
  EXPECT_EQ(s.At(3, 2).FillPattern.Pattern, TZozPatternStyle::Solid) << "a band two rows high";
  EXPECT_TRUE(s.At(4, 2).IsNull()) << "no second stripe element";
}

} }  // namespace
}  // namespace dedodiv
