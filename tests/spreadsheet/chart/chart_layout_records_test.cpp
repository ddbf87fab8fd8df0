// The settings newer versions keep in CRTMLFRT, CRTLAYOUT12 and CRTLAYOUT12A
// records: each reader on hand-made bytes, and short or foreign records
// giving the default instead of failing.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "spreadsheet/chart/chart_layout_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TBytes Bytes(size_t size) { return TBytes(size, 0); }
void PutWord(TBytes& d, size_t pos, uint16_t v) {
  d[pos] = uint8_t(v);
  d[pos + 1] = uint8_t(v >> 8);
}
void PutCardinal(TBytes& d, size_t pos, uint32_t v) {
  PutWord(d, pos, uint16_t(v));
  PutWord(d, pos + 2, uint16_t(v >> 16));
}
void PutDouble(TBytes& d, size_t pos, double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  for (size_t i = 0; i < 8; ++i) d[pos + i] = uint8_t(bits >> (8 * i));
}

// A chain of the given type holding the tokens (each: id, then its bytes
// after the 4-byte token header).
TCrtMlFrtRecord Chain(uint16_t type, const std::vector<std::pair<uint16_t, TBytes>>& tokens, size_t extra = 0) {
  TBytes d = Bytes(20);
  PutWord(d, 18, type);
  for (const auto& [id, body] : tokens) {
    const size_t at = d.size();
    d.resize(at + 4);
    PutWord(d, at + 2, id);
    d.insert(d.end(), body.begin(), body.end());
  }
  d.resize(d.size() + extra);
  PutCardinal(d, 12, uint32_t(d.size() - 16));
  return TCrtMlFrtRecord(0x089E, d);
}

TEST(CrtMlFrt, MarkersStylesLevelsAndBlankCells) {
  struct TMarkerCase {
    size_t Size;
    uint16_t Value;
    TChartMarkerType Expected;
  };
  for (const TMarkerCase& c : {TMarkerCase{30, 37, TChartMarkerType::Square}, {30, 36, TChartMarkerType::Diamond},
                               {30, 44, TChartMarkerType::Plus}, {30, 45, TChartMarkerType::Star},
                               {31, 37, TChartMarkerType::Star}, {12, 37, TChartMarkerType::Star}}) {
    SCOPED_TRACE(c.Size);
    TBytes d = Bytes(c.Size);
    if (c.Size >= 26) {
      PutWord(d, 18, 19);
      PutWord(d, 22, 34);
      PutWord(d, 24, c.Value);
    }
    EXPECT_EQ(TCrtMlFrtRecord(0x089E, d).CalcMarkerType(TChartMarkerType::Star), c.Expected);
  }

  TBytes style = Bytes(29);
  PutWord(style, 18, 2);
  PutWord(style, 22, 3);
  PutWord(style, 24, 26);
  EXPECT_EQ(TCrtMlFrtRecord(0x089E, style).CheckStyle(TChartStyle::Create(2)).IdExtended(), 126);
  style.resize(28);
  EXPECT_EQ(TCrtMlFrtRecord(0x089E, style).CheckStyle(TChartStyle::Create(2)).IdExtended(), 2);

  EXPECT_EQ(Chain(4, {{46, {1, 0}}}).NoMultiLevelLabels(), std::optional<bool>(true));
  EXPECT_EQ(Chain(4, {{46, {0, 0}}}).NoMultiLevelLabels(), std::optional<bool>(false));
  EXPECT_EQ(Chain(4, {{47, {1, 0}}}).NoMultiLevelLabels(), std::nullopt);

  struct TBlankCase {
    const char* What;
    TCrtMlFrtRecord Record;
    std::optional<TPlotEmptyCells> Expected;
  };
  const TBlankCase blanks[] = {
      {"interpolated after a 4-byte token", Chain(5, {{89, {}}, {102, {105, 0}}}), TPlotEmptyCells::Interpolated},
      {"not plotted behind a text token", Chain(5, {{100, {2, 0, 0, 0, 'a', 0, 'b', 0}}, {102, {103, 0}}}),
       TPlotEmptyCells::NotPlotted},
      {"zero is passed over", Chain(5, {{89, {}}, {102, {104, 0}}}), std::nullopt},
      {"an unknown token ends the walk", Chain(5, {{77, {}}, {102, {105, 0}}}), std::nullopt},
      {"another chain", Chain(4, {{102, {105, 0}}}), std::nullopt},
      {"a token running past the data", Chain(5, {{30, {0xFF, 0x7F}}}), std::nullopt},
  };
  for (const TBlankCase& c : blanks) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(c.Record.PlotEmptyCells(), c.Expected);
  }
  // A chain size larger than the record says nothing.
  TBytes lying = Bytes(30);
  PutWord(lying, 18, 5);
  PutCardinal(lying, 12, 1000);
  EXPECT_EQ(TCrtMlFrtRecord(0x089E, lying).PlotEmptyCells(), std::nullopt);
  EXPECT_EQ(TCrtMlFrtRecord(0x089E, TBytes{1}).Get_ChainType(), -1);
}

// A chart's style and its blank cells are changed in the chain that holds
// them; a chain that holds neither, or a value the token has no form for,
// changes nothing.
TEST(CrtMlFrt, StyleAndBlankCellsAreWrittenInTheirChains) {
  TBytes bytes = Bytes(29);
  PutWord(bytes, 18, 2);
  PutWord(bytes, 22, 3);
  PutWord(bytes, 24, 26);
  TCrtMlFrtRecord style(0x089E, bytes);
  for (const int32_t wanted : {7, 134}) {
    ASSERT_TRUE(style.SetStyle(TChartStyle::Create(wanted)));
    EXPECT_EQ(style.CheckStyle(TChartStyle::Create(2)).Id(), TChartStyle::Create(wanted).Id());
  }
  TCrtMlFrtRecord blanks = Chain(5, {{100, {1, 0, 0, 0, 'a', 0}}, {102, {103, 0}}});
  const TBytes before = blanks.Data;
  EXPECT_FALSE(blanks.SetPlotEmptyCells(TPlotEmptyCells::Zero));
  EXPECT_FALSE(blanks.SetStyle(TChartStyle::Create(5)));
  EXPECT_EQ(blanks.Data, before);
  ASSERT_TRUE(blanks.SetPlotEmptyCells(TPlotEmptyCells::Interpolated));
  EXPECT_EQ(blanks.PlotEmptyCells(), TPlotEmptyCells::Interpolated);
  ASSERT_TRUE(blanks.SetPlotEmptyCells(TPlotEmptyCells::NotPlotted));
  EXPECT_EQ(blanks.PlotEmptyCells(), TPlotEmptyCells::NotPlotted);
  EXPECT_EQ(blanks.Data, before);

  TCrtMlFrtRecord other = Chain(4, {{46, {1, 0}}});
  const TBytes otherBefore = other.Data;
  EXPECT_FALSE(other.SetPlotEmptyCells(TPlotEmptyCells::Interpolated));
  EXPECT_FALSE(style.SetPlotEmptyCells(TPlotEmptyCells::Interpolated));
  EXPECT_EQ(other.Data, otherBefore);
}

TEST(CrtLayout12, LabelAndLegendLayouts) {
  TBytes d = Bytes(58);
  PutCardinal(d, 12, 7);
  PutWord(d, 16, 3 << 1);
  PutDouble(d, 26, 0.25);
  PutDouble(d, 34, 0.5);
  PutDouble(d, 42, 0.125);
  PutDouble(d, 50, 0.75);
  TCrtLayout12Record automatic(0x089D, d);
  EXPECT_EQ(automatic.LegendType(), 3);
  EXPECT_TRUE(automatic.IsAutomaticXY());
  EXPECT_TRUE(automatic.CheckCRCLabel(1, 2, 4));
  EXPECT_FALSE(automatic.CheckCRCLabel(1, 2, 5));

  PutWord(d, 24, 1);  // only the height mode
  EXPECT_EQ(TCrtLayout12Record(0x089D, d).LegendType(), 7);
  PutWord(d, 18, 2);
  PutWord(d, 20, 1);
  TCrtLayout12Record manual(0x089D, d);
  EXPECT_FALSE(manual.IsAutomaticXY());
  const TChartRelativeRectangle legend = manual.GetLegendRectangle();
  EXPECT_EQ(legend.FXMode, TChartLayoutMode::Edge);
  EXPECT_EQ(legend.FYMode, TChartLayoutMode::Factor);
  EXPECT_EQ(legend.FWidthMode, TChartLayoutMode::Auto);
  EXPECT_EQ(legend.FHeightMode, TChartLayoutMode::Factor);
  EXPECT_EQ(legend.FX1, 0.25);
  EXPECT_EQ(legend.FY2, 0.75);
  const TChartRelativeRectangle label = manual.GetLabelRectangle();
  EXPECT_EQ(label.FY1, 0.5);
  EXPECT_EQ(label.FX2, 0.0);
  EXPECT_EQ(label.FHeightMode, TChartLayoutMode::Auto);
  // A negative checksum compares as a signed 16-bit value.
  PutCardinal(d, 12, 0xFFFFFFFF);
  EXPECT_TRUE(TCrtLayout12Record(0x089D, d).CheckCRCLabel(0xFFFF, 0, 0));

  TCrtLayout12Record shortRecord(0x089D, Bytes(12));
  EXPECT_EQ(shortRecord.LegendType(), 0);
  EXPECT_EQ(shortRecord.Get_X1(), 0.0);
  EXPECT_FALSE(shortRecord.CheckCRCLabel(0, 0, 0));
}

TEST(CrtLayout12A, PlotAreaLayout) {
  TBytes d = Bytes(66);
  d[16] = 1;
  PutWord(d, 18, 10);
  PutWord(d, 20, 20);
  PutWord(d, 22, 3000);
  PutWord(d, 24, uint16_t(-5));
  PutWord(d, 30, 2);
  PutDouble(d, 34, 0.1);
  PutDouble(d, 58, 0.9);
  TCrtLayout12ARecord inner(0x08A7, d);
  EXPECT_EQ(inner.GetLayout(), TChartLayoutTarget::Inner);
  EXPECT_TRUE(inner.AutoScale());
  EXPECT_TRUE(inner.CheckIsValid(10, 20, 3000, -5));
  EXPECT_FALSE(inner.CheckIsValid(10, 20, 3000, 5));
  const TChartRelativeRectangle r = inner.GetRectangle();
  EXPECT_EQ(r.FWidthMode, TChartLayoutMode::Edge);
  EXPECT_EQ(r.FX1, 0.1);
  EXPECT_EQ(r.FY2, 0.9);
  d[16] = 2;
  PutWord(d, 28, 1);
  TCrtLayout12ARecord outer(0x08A7, d);
  EXPECT_EQ(outer.GetLayout(), TChartLayoutTarget::Outer);
  EXPECT_FALSE(outer.AutoScale());
  TCrtLayout12ARecord shortRecord(0x08A7, Bytes(10));
  EXPECT_FALSE(shortRecord.AutoScale());
  EXPECT_FALSE(shortRecord.CheckIsValid(0, 0, 0, 0));
  EXPECT_EQ(shortRecord.GetLayout(), TChartLayoutTarget::Outer);
}

} }  // namespace
}  // namespace dedodiv
