#include "spreadsheet/formats/excel_metrics.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace {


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

// A back-end whose "0" is dpi / 12 pixels wide and whose height is dpi / 5.
class FakeFont : public IMeasuringFont {
 public:
  double GetWidth(const UString& text, double dpi) const override { return text == u" " ? dpi / 40 : dpi / 12; }
  double GetHeight(double dpi) const override { return dpi / 5; }
};
class FakeMeasurer : public IFontMeasurer {
 public:
  mutable int Created = 0;
  std::unique_ptr<IMeasuringFont> CreateFont(const UString&, double, bool, bool) const override {
    ++Created;
    return std::make_unique<FakeFont>();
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
  void TearDown() override { RegisterFontMeasurer(nullptr); }
  FakeSheet sheet;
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
  auto measurer = std::make_shared<FakeMeasurer>();
  RegisterFontMeasurer(measurer);
  sheet.Font = Font(u"Calibri", 220, {TZozFontStyles::Bold});
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet), 8);  // 96 / 12
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet), 8);
  EXPECT_EQ(measurer->Created, 1);
  sheet.Font = Font(u"Calibri", 220);
  sheet.Scaling = 150;
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet, true), 12);  // 144 / 12
  EXPECT_EQ(TExcelMetrics::GetFont0Width(sheet, false), 7);  // unscaled: the fixed value
  EXPECT_DOUBLE_EQ(TExcelMetrics::GetFont0SpaceWidth(sheet), 144.0 / 40);
  EXPECT_EQ(measurer->Created, 2);
}

TEST_F(MetricsTest, RowHeights) {
  auto measurer = std::make_shared<FakeMeasurer>();
  RegisterFontMeasurer(measurer);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", 140)), 180);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"Times New Roman", 200)), 255);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", 300)), static_cast<int32_t>(15 * 20.87 + 5));
  // Sizes from a file outside the table stay inside it.
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", -400)), 105);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", -32768)), 105);
  EXPECT_EQ(TExcelMetrics::FullGetRowHeight(Font(u"X", 159)), 180);
}

TEST_F(MetricsTest, DefaultColumnWidths) {
  EXPECT_EQ(TExcelMetrics::DefColWidthAdapt(8), 2340);
  EXPECT_EQ(TExcelMetrics::DefColWidthAdapt(10), 2925);
  EXPECT_EQ(TExcelMetrics::DefColWidthAdapt(9), 2631);
  EXPECT_EQ(TExcelMetrics::InverseDefColWidthAdapt(2352), 8);
  EXPECT_EQ(TExcelMetrics::InverseDefColWidthAdapt(2925), 10);
}

}  // namespace
}  // namespace dedodiv
