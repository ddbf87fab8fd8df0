// The bases of chart groups and axes, data points and the data table: what
// a new axis holds, copies that keep ids but take their kind from their
// class and share no shape properties, and a group's walk over its series
// and labels.

#include <gtest/gtest.h>

#include "spreadsheet/chart/xlsx_chart_bases.h"
#include "xlsx_chart_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_chart_test;

// A group kind and an axis kind to exercise the bases.
class TTestGroup : public TXlsxChartDefinitionWithAxis {
 public:
  TTestGroup() : TXlsxChartDefinitionWithAxis(TChartType::Bar) {}
  std::vector<std::unique_ptr<TXlsxChartSerBase>> Ser;
  std::unique_ptr<TXlsxChartDefinition> CloneBase(bool diffWorkbook, TFunctionCache* cache) const override {
    auto copy = std::make_unique<TTestGroup>();
    CopyTo(*copy, diffWorkbook, cache);
    return copy;
  }
  int32_t SeriesCount() const override { return int32_t(Ser.size()); }
  TXlsxChartSerBase* Series(int32_t index) const override { return Ser.at(size_t(index)).get(); }
  void AddSeries() override { Ser.push_back(std::make_unique<TTestSeries>()); }
  void DeleteSeries(int32_t index) override { Ser.erase(Ser.begin() + index); }
};

class TTestAxis : public TXlsxChartAxis {
 public:
  TTestAxis() : TXlsxChartAxis(TChartAxisType::Value) {}
  std::unique_ptr<TXlsxChartAxis> CloneBase(bool diffWorkbook, TFunctionCache* cache) const override {
    auto copy = std::make_unique<TTestAxis>();
    CopyTo(*copy, diffWorkbook, cache);
    return copy;
  }
};

TEST(XlsxChartBases, GroupsAndAxes) {
  auto xls = NewBook();
  // A new value axis.
  TTestAxis axis;
  EXPECT_EQ(axis.MajorTickMark, TTickType::Outside);
  EXPECT_EQ(axis.MinorTickMark, TTickType::None);
  EXPECT_EQ(axis.TickLblPos, TAxisLabelPosition::NextToAxis);
  EXPECT_EQ(axis.Crosses, TXlsxChartCrosses::None);
  EXPECT_EQ(axis.AxPos, TXlsxChartAxisPos::Left);
  EXPECT_EQ(axis.GetExtraTx(), nullptr);
  // A copy keeps the id and the crossing axis, and gets its kind from its
  // class.
  axis.AxId = 501;
  axis.CrossAx = 502;
  axis.MajorGridlines = RedShape();
  axis.Scaling = std::make_unique<TXlsxChartScaling>();
  axis.Scaling->Max = 10.0;
  axis.Title = std::make_unique<TXlsxChartTitle>();
  axis.NumFmt = TXlsxChartNumFmt{u"0.0", true};
  auto axisCopy = axis.CloneBase(false, nullptr);
  EXPECT_EQ(axisCopy->AxisType, TChartAxisType::Value);
  EXPECT_EQ(axisCopy->AxId, 501);
  EXPECT_EQ(axisCopy->CrossAx, 502);
  EXPECT_EQ(axisCopy->Scaling->Max, NullableRealNumber(10.0));
  EXPECT_EQ(axisCopy->NumFmt, (TXlsxChartNumFmt{u"0.0", true}));
  EXPECT_TRUE(axisCopy->Title);
  EXPECT_FALSE(axisCopy->MinorGridlines);
  ExpectOwnShape(axisCopy->MajorGridlines, axis.MajorGridlines, "gridlines");

  // A group with an empty slot between two series: the slot is passed by
  // and the group's labels still follow.
  TTestGroup group;
  group.AxId = {501, 502};
  group.AddSeries();
  group.Ser.push_back(nullptr);
  group.AddSeries();
  for (int i : {0, 2}) {
    auto& s = static_cast<TTestSeries&>(*group.Ser[size_t(i)]);
    s.Val = std::make_unique<TXlsxChartNumDataSource>();
    s.Val->IsNumRef = true;
    s.Val->NumRefOrLit = std::make_unique<TXlsxChartNumRef>();
    s.Val->NumRefOrLit->f = Parse(*xls, i == 0 ? u"=Data!$D$2:$D$5" : u"=Data!$E$2:$E$5");
  }
  group.DLbls = Labels(*xls);
  TSheetInfo info = InfoFor(*xls, 0);
  group.ArrangeInsertRange(ColumnsFrom(3, 1), 0, 1, info);
  auto valueText = [&](const TXlsxChartDefinition& g, int i) {
    return Text(*xls, *static_cast<TTestSeries*>(g.Series(i))->Val->NumRefOrLit->f);
  };
  EXPECT_EQ(valueText(group, 0), u"Data!$E$2:$E$5");
  EXPECT_EQ(valueText(group, 2), u"Data!$F$2:$F$5");
  EXPECT_EQ(Text(*xls, *group.DLbls->Labels[2]->Group.Tx->StrRef->f), u"Data!$C$4");
  group.ArrangeInsertRange(ColumnsFrom(0, 1), 0, 1, info);
  EXPECT_EQ(Text(*xls, *group.DLbls->Labels[2]->Group.Tx->StrRef->f), u"Data!$D$4");
  EXPECT_TRUE(group.HasExternRefs());

  // A group's copy keeps its axis ids and the labels, not the series (the
  // kinds copy those).
  auto groupCopy = group.CloneBase(false, nullptr);
  EXPECT_EQ(groupCopy->ChartType, TChartType::Bar);
  EXPECT_EQ(static_cast<TTestGroup&>(*groupCopy).AxId, (std::vector<int64_t>{501, 502}));
  ASSERT_TRUE(groupCopy->DLbls);
  EXPECT_NE(groupCopy->DLbls.get(), group.DLbls.get());
  EXPECT_FALSE(TTestGroup().HasExternRefs());
}

TEST(XlsxChartBases, ScalingDataPointsAndDataTablesCopyDeeply) {
  const TXlsxChartScaling scaling;
  EXPECT_EQ(scaling.Orientation, TXlsxChartOrientation::MinMax);
  EXPECT_TRUE(scaling.Max.IsNull());

  TXlsxChartMarker marker;
  marker.SpPr = RedShape();
  TXlsxChartDPt point;
  point.Idx = 4;
  point.Explosion = int64_t(25);
  point.Marker = marker.Clone();
  point.SpPr = RedShape();
  point.PictureOptions = std::make_unique<TXlsxChartPictureOptions>();
  point.PictureOptions->PictureFormat = TXlsxChartPictureFormat::StackScale;
  auto pointCopy = point.Clone();
  EXPECT_EQ(pointCopy->Idx, 4);
  EXPECT_EQ(pointCopy->Explosion, NullableInt64(25));
  EXPECT_EQ(pointCopy->PictureOptions->PictureFormat, TXlsxChartPictureFormat::StackScale);
  ExpectOwnShape(pointCopy->SpPr, point.SpPr, "point");
  ExpectOwnShape(pointCopy->Marker->SpPr, point.Marker->SpPr, "point marker");
  TXlsxChartDTable table;
  table.ShowKeys = true;
  table.SpPr = RedShape();
  auto tableCopy = table.Clone();
  EXPECT_TRUE(tableCopy->ShowKeys);
  ExpectOwnShape(tableCopy->SpPr, table.SpPr, "data table");
}

} }  // namespace
}  // namespace dedodiv
