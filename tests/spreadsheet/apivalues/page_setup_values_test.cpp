#include "spreadsheet/apivalues/page_setup_values.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(PaperDimensions, MillimetreAndInchSizesInHundredthsOfAnInch) {
  struct Case {
    TPaperSize size;
    const char16_t* name;
    double width, height;
  } cases[] = {
      {TPaperSize::A4, u"A4", 21000 / 25.4, 29700 / 25.4},
      {TPaperSize::Letter, u"Letter", 850, 1100},
      {TPaperSize::TabloidExtra, u"TabloidExtra", 1168.75, 1800},
      {TPaperSize::s10x14, u"s10x14", 1000, 1400},
      {TPaperSize::s12x11, u"s12x11", 1200, 1100},
      {TPaperSize::B6_JIS_Rotated, u"B6_JIS_Rotated", 18200 / 25.4, 12800 / 25.4},
      {TPaperSize::Undefined, u"Undefined", 0, 0},
      {static_cast<TPaperSize>(48), u"Undefined", 0, 0},
      {static_cast<TPaperSize>(87), u"Undefined", 0, 0},
      {static_cast<TPaperSize>(91), u"Undefined", 0, 0},
  };
  for (const Case& c : cases) {
    TPaperDimensions d = TPaperDimensions::Create(c.size);
    EXPECT_EQ(d.PaperName, c.name);
    EXPECT_DOUBLE_EQ(d.Width, c.width) << static_cast<int>(c.size);
    EXPECT_DOUBLE_EQ(d.Height, c.height) << static_cast<int>(c.size);
  }
  TPaperDimensions a4 = TPaperDimensions::Create(TPaperSize::A4);
  EXPECT_NEAR(a4.Width, 826.77, 0.005);
  EXPECT_NEAR(a4.Height, 1169.29, 0.005);
  EXPECT_DOUBLE_EQ(TPaperDimensions::Create(TPaperSize::Letter).SizeInPoints().FWidth, 612);
}

TEST(PaperDimensions, NamesOnlyForMembers) {
  EXPECT_EQ(TPaperSizeRTTI(TPaperSize::s63_4Envelope), u"s63_4Envelope");
  for (int hole : {48, 49, 71, 72, 73, 74, 84, 85, 86, 87, -1, 1000})
    EXPECT_EQ(TPaperSizeRTTI(static_cast<TPaperSize>(hole)), u"") << hole;
  int members = 0;
  for (int v = 0; v <= 90; ++v) members += TPaperSizeRTTI(static_cast<TPaperSize>(v)).empty() ? 0 : 1;
  EXPECT_EQ(members, 81);  // 0..90 without the ten holes
}

TEST(HeaderAndFooter, SetAllKeepsTheOtherTextsButShowsTheDefaultEverywhere) {
  THeaderAndFooter hf = THeaderAndFooter::Create();
  hf.FFirstHeader = u"first";
  hf.FDiffFirstPage = true;
  hf.FDiffEvenPages = true;
  hf.SetAllHeaders(u"all");
  EXPECT_EQ(hf.Get_DefaultHeader(), u"all");
  EXPECT_EQ(hf.Get_FirstHeader(), u"first");
  EXPECT_FALSE(hf.FDiffFirstPage);
  EXPECT_FALSE(hf.FDiffEvenPages);
  hf.FDiffEvenPages = true;
  hf.SetAllFooters(u"f");
  EXPECT_EQ(hf.Get_DefaultFooter(), u"f");
  EXPECT_FALSE(hf.FDiffEvenPages);
}

TEST(PrinterDriverSettings, EmptyDataIsNull) {
  EXPECT_TRUE(TPrinterDriverSettings::Create({}).IsNull());
  EXPECT_TRUE(TPrinterDriverSettings::Null().IsNull());
  TPrinterDriverSettings s = TPrinterDriverSettings::Create({1, 2});
  EXPECT_TRUE(s.HasValue());
  EXPECT_EQ(s.GetData(), (std::vector<uint8_t>{1, 2}));
}

} }  // namespace
}  // namespace dedodiv
