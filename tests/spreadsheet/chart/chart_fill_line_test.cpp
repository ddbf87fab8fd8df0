// Chart fonts, fills and lines, text options, frames and labels: the null
// states, the colour form of a fill, and which members a clone copies and
// which it shares. Independence is shown by changing the clone and reading
// the source; the sanitizer build turns a shared owner into a failure.

#include <gtest/gtest.h>

#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

IShapeFill RedFill() { return TShapeFill_Create(true, TSolidFill_Create(TDrawingColor::FromColor(TUIColor::FromArgb(255, 0, 0)))); }
IShapeLine PlainLine() { return TShapeLine_Create(true, nullptr); }

TEST(ChartFontTest, NullStateFollowsTheFontNameOnly) {
  struct Case {
    const char* name;
    TZozChartFont font;
    double scale;
    bool isNull;
  };
  TZozChartFont unnamed = TZozChartFont::Create(TZozFont::Create());
  unnamed.FFont.FName.clear();
  const Case cases[] = {
      {"parameterless", TZozChartFont::Create(), 0.0, false},
      {"from a cell font", TZozChartFont::Create(TZozFont::Create()), 1.0, false},
      {"null", TZozChartFont::Null(), -1.0, true},
      {"empty name with a scale", unnamed, 1.0, true},
      {"zeroed", TZozChartFont{}, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.font.FScale, c.scale);
    EXPECT_EQ(c.font.IsNull(), c.isNull);
    EXPECT_EQ(c.font.HasValue(), !c.isNull);
    EXPECT_FALSE(c.font.FIsCalculated);
  }
  EXPECT_EQ(TZozChartFont::Create().FFont.FName, u"Arial");
  EXPECT_EQ(TZozChartFont::Create().FFont.FSize20, 200);
  EXPECT_EQ(TZozChartFont::Null().FFont.FSize20, -1);

  TZozChartFont calculated = TZozChartFont::Create(TZozFont::Create());
  calculated.FIsCalculated = true;
  const TZozChartFont copy = calculated.Clone();
  EXPECT_TRUE(copy.FIsCalculated);
  EXPECT_EQ(copy.FScale, 1.0);
  EXPECT_TRUE(copy.FFont == calculated.FFont);
}

TEST(ChartFillOptionsTest, ColourFormIsSolidAndSwitchedOffByPatternZero) {
  const TUIColor blue = TUIColor::FromArgb(0, 0, 255);
  for (int32_t pattern : {0, 1, 17}) {
    SCOPED_TRACE(pattern);
    TChartFillOptions options(blue, pattern);
    ASSERT_TRUE(options.Get_Fill());
    EXPECT_EQ(options.Get_Fill()->Get_HasFill(), pattern != 0);
    auto solid = std::dynamic_pointer_cast<TSolidFill>(options.Get_Fill()->Get_FillStyle());
    ASSERT_TRUE(solid);
    EXPECT_TRUE(solid->Get_Color() == TDrawingColor::FromColor(blue));
  }
  auto series = TChartSeriesFillOptions_Create(blue, 0, true, true);
  EXPECT_FALSE(series->Get_Fill()->Get_HasFill());
  EXPECT_TRUE(series->Get_AutomaticColors());
  EXPECT_TRUE(series->Get_InvertNegativeValues());
  EXPECT_FALSE(series->Get_InvertedFill());
}

TEST(ChartFillOptionsTest, GettersShareAndCloneCopies) {
  IShapeFill fill = RedFill();
  auto options = TChartFillOptions_Create(fill);
  EXPECT_EQ(options->Get_Fill(), fill);

  EXPECT_FALSE(TChartFillOptions_Create(nullptr)->Clone()->Get_Fill());

  auto clone = options->Clone();
  ASSERT_TRUE(clone->Get_Fill());
  EXPECT_NE(clone->Get_Fill(), fill);
  EXPECT_TRUE(clone->Get_Fill()->Equals(fill.get()));
  clone->Get_Fill()->Set_HasFill(false);
  clone->Get_Fill()->Set_FillStyle(TNoFill_Create());
  EXPECT_TRUE(fill->Get_HasFill());
  EXPECT_TRUE(std::dynamic_pointer_cast<TSolidFill>(fill->Get_FillStyle()));
  EXPECT_FALSE(std::dynamic_pointer_cast<TChartSeriesFillOptions>(clone));
}

TEST(ChartFillOptionsTest, SeriesCloneKeepsFlagsAndOwnsItsInvertedFill) {
  IShapeFill inverted = RedFill();
  auto source = TChartSeriesFillOptions_Create(nullptr, inverted, true, true);
  IChartFillOptions clone = source->Clone();
  auto series = std::dynamic_pointer_cast<TChartSeriesFillOptions>(clone);
  ASSERT_TRUE(series);
  EXPECT_FALSE(series->Get_Fill());
  EXPECT_TRUE(series->Get_AutomaticColors());
  EXPECT_TRUE(series->Get_InvertNegativeValues());
  ASSERT_TRUE(series->Get_InvertedFill());
  EXPECT_NE(series->Get_InvertedFill(), inverted);
  series->Get_InvertedFill()->Set_HasFill(false);
  series->Set_AutomaticColors(false);
  EXPECT_TRUE(inverted->Get_HasFill());
  EXPECT_TRUE(source->Get_AutomaticColors());
}

TEST(ChartLineOptionsTest, CloneCopiesTheLineAndTheSeriesFlag) {
  EXPECT_FALSE(TChartLineOptions_Create(nullptr)->Clone()->Get_Line());
  EXPECT_FALSE(TChartSeriesLineOptions_Create(nullptr, true)->Clone()->Get_Line());

  IShapeLine line = PlainLine();
  auto plain = TChartLineOptions_Create(line);
  EXPECT_EQ(plain->Get_Line(), line);
  auto plainClone = plain->Clone();
  EXPECT_NE(plainClone->Get_Line(), line);
  plainClone->Get_Line()->Set_HasLine(false);
  EXPECT_TRUE(line->Get_HasLine());
  EXPECT_FALSE(std::dynamic_pointer_cast<TChartSeriesLineOptions>(plainClone));

  auto series = TChartSeriesLineOptions_Create(line, true);
  auto seriesClone = std::dynamic_pointer_cast<TChartSeriesLineOptions>(series->Clone());
  ASSERT_TRUE(seriesClone);
  EXPECT_TRUE(seriesClone->Get_AutomaticColors());
  EXPECT_NE(seriesClone->Get_Line(), line);
}

TEST(ChartTextOptionsTest, NewOptionsAreZeroAndCloneOwnsItsColour) {
  auto fresh = TChartTextOptions_Create();
  EXPECT_TRUE(fresh->Get_Font().IsNull());
  EXPECT_EQ(fresh->Get_HAlign(), THZozAlignment::general);
  EXPECT_EQ(fresh->Get_VAlign(), TVZozAlignment::top);
  EXPECT_EQ(fresh->Get_BackgroundMode(), TBackgroundMode::Automatic);
  EXPECT_FALSE(fresh->Get_TextColor());
  EXPECT_TRUE(fresh->Get_Rotation().IsNull());

  auto source = TChartTextOptions_Create();
  source->Set_Font(TZozChartFont::Create(TZozFont::Create()));
  source->Set_HAlign(THZozAlignment::right);
  source->Set_VAlign(TVZozAlignment::bottom);
  source->Set_BackgroundMode(TBackgroundMode::Opaque);
  source->Set_Rotation(135);
  IChartFillOptions colour = TChartFillOptions_Create(RedFill());
  source->Set_TextColor(colour);
  EXPECT_EQ(source->Get_TextColor(), colour);

  auto clone = source->Clone();
  EXPECT_EQ(clone->Get_Font().FFont.FName, u"Arial");
  EXPECT_EQ(clone->Get_HAlign(), THZozAlignment::right);
  EXPECT_EQ(clone->Get_VAlign(), TVZozAlignment::bottom);
  EXPECT_EQ(clone->Get_BackgroundMode(), TBackgroundMode::Opaque);
  EXPECT_EQ(clone->Get_Rotation().Value(), 135);
  ASSERT_TRUE(clone->Get_TextColor());
  EXPECT_NE(clone->Get_TextColor(), colour);
  clone->Get_TextColor()->Get_Fill()->Set_HasFill(false);
  clone->Set_Rotation(NullableInt32());
  EXPECT_TRUE(colour->Get_Fill()->Get_HasFill());
  EXPECT_EQ(source->Get_Rotation().Value(), 135);
}

TEST(ChartFrameOptionsTest, CloneTurnsXlsxModeOffAndCopiesLineAndFill) {
  auto line = TChartLineOptions_Create(PlainLine());
  auto fill = TChartFillOptions_Create(RedFill());
  auto source = TChartFrameOptions_Create(line, fill, true);
  EXPECT_FALSE(source->Get_XlsxMode());
  source->Set_XlsxMode(true);

  auto clone = source->Clone();
  EXPECT_FALSE(clone->Get_XlsxMode());
  EXPECT_TRUE(source->Get_XlsxMode());
  EXPECT_TRUE(clone->Get_RoundedCorners());
  ASSERT_TRUE(clone->Get_LineOptions() && clone->Get_FillOptions());
  EXPECT_NE(clone->Get_LineOptions(), line);
  EXPECT_NE(clone->Get_FillOptions(), fill);
  clone->Get_FillOptions()->Get_Fill()->Set_HasFill(false);
  clone->Get_LineOptions()->Get_Line()->Set_HasLine(false);
  EXPECT_TRUE(fill->Get_Fill()->Get_HasFill());
  EXPECT_TRUE(line->Get_Line()->Get_HasLine());

  auto bare = TChartFrameOptions_Create(nullptr, nullptr, false)->Clone();
  EXPECT_FALSE(bare->Get_LineOptions());
  EXPECT_FALSE(bare->Get_FillOptions());
}

TEST(DataLabelTest, NewLabelIsUnplacedAndUnlinked) {
  auto label = TDataLabel_Create();
  EXPECT_EQ(label->Get_LinkedTo(), TLinkOption::None);
  EXPECT_FALSE(label->Get_PositionXls().FPointIs0to4000);
  EXPECT_EQ(label->Get_PositionXls().FPoint.X, 0);
  EXPECT_TRUE(label->Get_PositionZeroBased().IsNull());
  EXPECT_EQ(label->Get_PositionZeroBased().GetValueOrDefault(), TChartRelativeRectangle::Automatic());
  try {
    (void)label->Get_PositionZeroBased().Value();
    ADD_FAILURE() << "an absent rectangle has no value";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid operation, NullableTChartRelativeRectangle has no value");
  }
  EXPECT_FALSE(label->Get_TextOptions());
  EXPECT_FALSE(label->Get_Frame());
  EXPECT_FALSE(label->Get_LabelOptions());
  EXPECT_FALSE(label->Get_LeaderLineStyle());
  EXPECT_TRUE(label->Get_LabelValues().empty());
  EXPECT_EQ(label->Get_SeriesIndex(), 0);
  EXPECT_EQ(int32_t(TLinkOption::ZAxisTitle), 7);

  const TDataLabelsRange range = TDataLabelsRange::Create();
  EXPECT_TRUE(range.FFormula.empty());
  EXPECT_TRUE(range.FValue.empty());
}

TEST(DataLabelTest, CloneOwnsItsSwitchesTextAndFrameAndSharesTextsAndLeaderLines) {
  auto source = TDataLabel_Create();
  source->Set_PositionXls(TXlsChartLabelPosition::Create(true, {100, 200}));
  source->Set_PositionZeroBased(TChartRelativeRectangle::Create(TChartLayoutMode::Edge, TChartLayoutMode::Edge,
                                                                TChartLayoutMode::Factor, TChartLayoutMode::Factor,
                                                                0.1, 0.2, 0.3, 0.4));
  source->Set_TextOptions(TChartTextOptions_Create());
  source->Set_Frame(TChartFrameOptions_Create(nullptr, TChartFillOptions_Create(RedFill()), false));
  auto switches = std::make_unique<TDataLabelOptions>();
  switches->FShowValues = true;
  switches->FSeparator = u"; ";
  switches->FPosition = TDataLabelPosition::Outside;
  source->Set_LabelOptions(std::move(switches));
  source->Set_LabelValues({TDrawingValue::Create(TCellValue(u"t"))});
  source->Set_LabelDefinition(u"=Sheet1!$A$1");
  source->Set_LinkedTo(TLinkOption::DataLabel);
  source->Set_SeriesIndex(2);
  source->Set_DataPointIndex(5);
  source->Set_NumberFormat(u"0.0");
  source->Set_LeaderLines(true);
  IChartLineOptions leader = TChartLineOptions_Create(PlainLine());
  source->Set_LeaderLineStyle(leader);
  source->Set_EnclosingRectRotation(30.0);

  IDataLabel clone = source->Clone();
  EXPECT_TRUE(clone->Get_PositionXls().FPointIs0to4000);
  EXPECT_EQ(clone->Get_PositionXls().FPoint.Y, 200);
  EXPECT_EQ(clone->Get_PositionZeroBased().Value().FY2, 0.4);
  EXPECT_EQ(clone->Get_LabelDefinition(), u"=Sheet1!$A$1");
  EXPECT_EQ(clone->Get_LinkedTo(), TLinkOption::DataLabel);
  EXPECT_EQ(clone->Get_DataPointIndex(), 5);
  EXPECT_EQ(clone->Get_NumberFormat(), u"0.0");
  EXPECT_TRUE(clone->Get_LeaderLines());
  EXPECT_EQ(clone->Get_EnclosingRectRotation(), 30.0);
  EXPECT_EQ(clone->Get_LeaderLineStyle(), leader);
  ASSERT_EQ(clone->Get_LabelValues().size(), 1u);
  EXPECT_NE(clone->Get_TextOptions(), source->Get_TextOptions());
  EXPECT_NE(clone->Get_Frame(), source->Get_Frame());
  ASSERT_TRUE(clone->Get_LabelOptions());
  EXPECT_NE(clone->Get_LabelOptions(), source->Get_LabelOptions());

  clone->Get_LabelOptions()->FShowValues = false;
  clone->Get_Frame()->Get_FillOptions()->Get_Fill()->Set_HasFill(false);
  clone->Get_TextOptions()->Set_HAlign(THZozAlignment::center);
  EXPECT_TRUE(source->Get_LabelOptions()->FShowValues);
  EXPECT_TRUE(source->Get_Frame()->Get_FillOptions()->Get_Fill()->Get_HasFill());
  EXPECT_EQ(source->Get_TextOptions()->Get_HAlign(), THZozAlignment::general);

  source.reset();  // the clone's switches outlive the source
  EXPECT_EQ(clone->Get_LabelOptions()->FSeparator, u"; ");
  EXPECT_EQ(clone->Get_LabelOptions()->FPosition, TDataLabelPosition::Outside);
  clone->Set_LabelOptions(std::make_unique<TDataLabelOptions>());
  EXPECT_FALSE(clone->Get_LabelOptions()->FShowValues);
  EXPECT_EQ(clone->Get_LabelOptions()->FDataType, TLabelDataValue::Manual);
}

} }  // namespace
}  // namespace dedodiv
