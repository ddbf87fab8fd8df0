#include "spreadsheet/drawing/excel_metrics.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/trace.h"
#include "tests/spreadsheet/drawing/null_graphics_factory.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {


class FakeSheet : public IRowColSize {
 public:
  TZozFont Font = TZozFont::Create();
  TCachedFontWidth Cache;
  bool Formulas = false;
  int32_t Scaling = 100;
  int Stores = 0;
  TZozFont GetDefaultFont() const override { return Font; }
  TCachedFontWidth GetCachedFont0() const override { return Cache; }
  void SetCachedFont0(const TCachedFontWidth& v) override {
    Cache = v;
    ++Stores;
  }
  bool ShowFormulaText() const override { return Formulas; }
  double WidthCorrection() const override { return 1; }
  double HeightCorrection() const override { return 1; }
  int32_t ScreenScaling() const override { return Scaling; }
  int32_t DefaultRowHeightVisual(bool) const override { return 300; }
  bool IsEmptyRow(int32_t) const override { return true; }
  int32_t GetRowHeight(int32_t, bool) const override { return 300; }
  int32_t GetColWidth(int32_t, bool) const override { return 2048; }
  int32_t DefaultColWidth() const override { return 2048; }
};

// A back-end whose "0" is dpi / 12 pixels wide, whose blank is dpi / 40 and
// whose height is dpi / 5; a font named "Broken" measures 0.
class FakeFont : public TUIFont {
 public:
  explicit FakeFont(UString name) : FName(std::move(name)) {}
  UString Get_Name() const override { return FName; }
  double Get_SizeInPoints() const override { return 11; }
  TUIFontStyles Get_Style() const override { return {}; }
  double GetHeight(int32_t dpi) const override { return FName == u"Broken" ? 0 : dpi / 5.0; }
  double GetWidth(const UString& text, int32_t dpi, int32_t) const override {
    if (FName == u"Broken") return 0;
    return text == u" " ? dpi / 40.0 : dpi / 12.0;
  }
  double FontLinespacing() const override { return 0; }
  double FontDescent() const override { return 0; }

 private:
  UString FName;
};
class FakeFactory : public TNullGraphicsFactory {
 public:
  int* Created;
  explicit FakeFactory(int* created) : Created(created) {}
  std::unique_ptr<TUIFont> CreateFont(const UString& name, double, TUIFontStyles) override {
    ++*Created;
    return std::make_unique<FakeFont>(name);
  }
};

TZozFont Font(const std::u16string& name, int size20, TZozFontStyleSet style = {}) {
  TZozFont f = TZozFont::Create();
  f.FName = name;
  f.FSize20 = size20;
  f.FStyle = style;
  return f;
}

class MetricsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TGraphicsFactory::ReleaseFactory();
    TDedoDivTrace::Set_OnError({});
  }
  void InstallFake() { TGraphicsFactory::AssignFactory(std::make_unique<FakeFactory>(&created)); }
  FakeSheet sheet;
  int created = 0;
};

TEST_F(MetricsTest, FixedWidthsNeedNoBackEnd) {
  sheet.Font = Font(u"Calibri", 220);
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet), 7);
  EXPECT_DOUBLE_EQ(TExcelMetrics::ColMult(sheet), 256.0 / 7);
  sheet.Formulas = true;
  EXPECT_DOUBLE_EQ(TExcelMetrics::ColMult(sheet), 128.0 / 7);
  sheet.Font = Font(u"Arial", 240);
  sheet.Scaling = 150;
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet), 7);
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet, true), 10.5);
}

TEST_F(MetricsTest, OtherFontsAreMeasuredOnceAndCached) {
  InstallFake();
  sheet.Font = Font(u"Calibri", 220, {TZozFontStyles::Bold});
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet), 8);  // 96 / 12
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet), 8);
  EXPECT_EQ(created, 1);
  sheet.Font = Font(u"Calibri", 220);
  sheet.Scaling = 150;
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet, true), 12);  // 144 / 12
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet, false), 7);  // unscaled: the fixed value
  EXPECT_DOUBLE_EQ(TExcelMetrics::GetFont0SpaceWidth(sheet), 144.0 / 40);
  EXPECT_EQ(created, 2);
}

TEST_F(MetricsTest, RowHeights) {
  InstallFake();
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", 140)), 180);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"Times New Roman", 200)), 255);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", 300)), static_cast<int32_t>(15 * 20.87 + 5));
  // Sizes from a file outside the table stay inside it.
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", -400)), 105);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", -32768)), 105);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", 159)), 180);
}

// A font nothing can measure, or no back-end at all, gives the default font's
// widths and row height rather than a failed open; the trace names the font.
TEST_F(MetricsTest, UnmeasurableFontsFallBackToTheDefaultWidths) {
  sheet.Font = Font(u"Broken", 220);
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet), 7);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"Broken", 220)), 300);
  InstallFake();
  std::vector<UString> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { traced.push_back(info.Get_Message()); });
  sheet.Scaling = 200;
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet), 7);
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet, true), 14);
  EXPECT_DOUBLE_EQ(TExcelMetrics::GetFont0SpaceWidth(sheet), 6);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"Broken", 220)), 300);
  ASSERT_EQ(traced.size(), 2u);  // once for the cached width, once for the row height
  EXPECT_NE(traced[0].find(u"\"Broken\""), UString::npos);
}

TEST_F(MetricsTest, DefaultColumnWidths) {
  EXPECT_EQ(TExcelMetrics::DefColWidthAdapt(8), 2340);
  EXPECT_EQ(TExcelMetrics::DefColWidthAdapt(10), 2925);
  EXPECT_EQ(TExcelMetrics::DefColWidthAdapt(9), 2631);
  EXPECT_EQ(TExcelMetrics::InverseDefColWidthAdapt(2352), 8);
  EXPECT_EQ(TExcelMetrics::InverseDefColWidthAdapt(2925), 10);
}

} }  // namespace
}  // namespace dedodiv
