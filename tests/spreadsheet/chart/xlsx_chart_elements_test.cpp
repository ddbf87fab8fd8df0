// The leaves of the xlsx chart model and its data labels: what a new object
// holds, deep copies that share nothing with their source (the sanitizer
// build catches any sharing once the source is freed), and labels passing
// changes to the references of their texts.

#include <gtest/gtest.h>

#include "spreadsheet/chart/xlsx_chart_labels.h"
#include "xlsx_chart_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_chart_test;

TEST(XlsxChartElements, NewObjectsHoldTheirDefaults) {
  const TXlsxChartMarker marker;
  EXPECT_TRUE(marker.IsAutomaticShape);
  EXPECT_EQ(marker.Symbol, TChartMarkerType::None);
  EXPECT_EQ(marker.Size, 0);
  const TXlsxChartView3D view;
  EXPECT_EQ(view.Perspective, 30);
  EXPECT_EQ(view.HPercent, 0.0);
  EXPECT_EQ(view.DepthPercent, 0.0);
  const TXlsxChartPictureOptions picture;
  EXPECT_EQ(picture.PictureFormat, TXlsxChartPictureFormat::Stretch);
  EXPECT_EQ(TXlsxChartNumFmt::Create(), (TXlsxChartNumFmt{u"", false}));
  const TXlsxChartDLbls labels;
  EXPECT_TRUE(labels.Labels.empty());
  EXPECT_EQ(labels.Group.Shared.DLblPos, TXlsxChartDLblPos::NotSpecified);
  EXPECT_TRUE(labels.Group.Shared.ShowVal.IsNull());
}

TEST(XlsxChartElements, ClonesShareNothing) {
  auto xls = NewBook();
  // A title from cells with a frame, a layout and a stated overlay.
  auto title = std::make_unique<TXlsxChartTitle>();
  title->Tx = std::make_unique<TXlsxChartTx>();
  title->Tx->StrRef = std::make_unique<TXlsxChartStrRef>();
  title->Tx->StrRef->f = Parse(*xls, u"=Data!$A$1");
  title->Layout = std::make_unique<TXlsxChartLayout>();
  title->Layout->ManualLayout = std::make_unique<TXlsxChartManualLayout>();
  title->Layout->ManualLayout->X = 0.25;
  title->Overlay = false;
  title->SpPr = RedShape();
  const IObjectProperties titleShape = title->SpPr;
  auto titleCopy = title->Clone(false, nullptr);
  ExpectOwnShape(titleCopy->SpPr, titleShape, "title");
  ASSERT_TRUE(titleCopy->Overlay.HasValue());
  EXPECT_FALSE(titleCopy->Overlay.Value());
  EXPECT_TRUE(TXlsxChartTitle().Clone(false, nullptr)->Overlay.IsNull());
  EXPECT_NE(titleCopy->Tx->StrRef->f.get(), title->Tx->StrRef->f.get());
  EXPECT_EQ(titleCopy->Layout->ManualLayout->X, NullableRealNumber(0.25));
  title.reset();
  EXPECT_EQ(Text(*xls, *titleCopy->Tx->StrRef->f), u"Data!$A$1");

  // A surface without picture options, then freed before its copy is read.
  auto surface = std::make_unique<TXlsxChartSurface>();
  surface->Thickness = 3;
  surface->SpPr = RedShape();
  const IObjectProperties surfaceShape = surface->SpPr;
  auto surfaceCopy = surface->Clone();
  surface.reset();
  EXPECT_FALSE(surfaceCopy->PictureOptions);
  EXPECT_EQ(surfaceCopy->Thickness, 3.0);
  ExpectOwnShape(surfaceCopy->SpPr, surfaceShape, "surface");

  // A series name with both forms keeps both.
  TXlsxChartSerTx name;
  name.StrRef = std::make_unique<TXlsxChartStrRef>();
  name.StrRef->f = Parse(*xls, u"=Data!$B$1");
  name.V = u"Points";
  auto nameCopy = name.Clone(false, nullptr);
  EXPECT_EQ(nameCopy->V, u"Points");
  EXPECT_EQ(Text(*xls, *nameCopy->StrRef->f), u"Data!$B$1");

  // Markers and the 3-D view.
  TXlsxChartMarker marker;
  marker.Symbol = TChartMarkerType::Diamond;
  marker.Size = 7;
  marker.IsAutomaticShape = false;
  marker.SpPr = RedShape();
  auto markerCopy = marker.Clone();
  EXPECT_EQ(markerCopy->Symbol, TChartMarkerType::Diamond);
  EXPECT_EQ(markerCopy->Size, 7);
  EXPECT_FALSE(markerCopy->IsAutomaticShape);
  ExpectOwnShape(markerCopy->SpPr, marker.SpPr, "marker");
  TXlsxChartView3D view;
  view.RotX = 15;
  view.RAngAx = true;
  view.AddFutureStorage(TFutureStorageRecord(u"<c:extLst/>"));
  auto viewCopy = view.Clone();
  EXPECT_EQ(viewCopy->RotX, 15);
  EXPECT_TRUE(viewCopy->RAngAx);
  EXPECT_EQ(viewCopy->FutureStorage->Count(), 1);
}

TEST(XlsxChartElements, LayoutsHaveDimensionsOnlyWhenTheyStateASize) {
  TXlsxChartLayout layout;
  EXPECT_FALSE(layout.HasDimensions());
  layout.ManualLayout = std::make_unique<TXlsxChartManualLayout>();
  layout.ManualLayout->X = 0.1;
  layout.ManualLayout->Y = 0.2;
  EXPECT_FALSE(layout.HasDimensions());
  layout.ManualLayout->W = 0.5;
  EXPECT_TRUE(layout.HasDimensions());
  layout.ManualLayout->XMode = TXlsxChartLayoutMode::Edge;
  auto copy = layout.Clone();
  EXPECT_EQ(copy->ManualLayout->XMode, NullableTXlsxChartLayoutMode(TXlsxChartLayoutMode::Edge));
  EXPECT_TRUE(copy->ManualLayout->HMode.IsNull());
  EXPECT_TRUE(copy->HasDimensions());
}

TEST(XlsxChartLabels, CopiesAndAdjustmentsReachOnlyTheTextsOfSingleLabels) {
  auto xls = NewBook();
  auto labels = Labels(*xls);
  EXPECT_TRUE(labels->HasExternRefs()) << "the third label's text";

  TSheetInfo info = InfoFor(*xls, 0);
  labels->ArrangeInsertRange(RowsFrom(1, 1), 2, 0, info);
  EXPECT_EQ(Text(*xls, *labels->Labels[2]->Group.Tx->StrRef->f), u"Data!$C$6");

  const IObjectProperties leaderLines = labels->Group.LeaderLines;
  const IObjectProperties frame = labels->Group.Shared.SpPr;
  auto copy = labels->Clone(false, nullptr);
  labels.reset();
  ASSERT_EQ(copy->Labels.size(), 3u);
  EXPECT_TRUE(copy->Labels[1]->Delete);
  EXPECT_EQ(copy->Labels[1]->Group.Shared.ShowVal, NullableBoolean(true));
  EXPECT_EQ(copy->Labels[1]->Group.XForSave, NullableBoolean(true));
  EXPECT_TRUE(copy->Labels[1]->Group.Layout);
  EXPECT_EQ(copy->Group.ShowLeaderLines, NullableBoolean(true));
  EXPECT_EQ(copy->Group.Shared.Separator, u"; ");
  ExpectOwnShape(copy->Group.LeaderLines, leaderLines, "leader lines");
  ExpectOwnShape(copy->Group.Shared.SpPr, frame, "label frame");
  EXPECT_EQ(Text(*xls, *copy->Labels[2]->Group.Tx->StrRef->f), u"Data!$C$6");

  // An empty set copies to an empty set; an empty entry is passed by.
  EXPECT_TRUE(TXlsxChartDLbls().Clone(false, nullptr)->Labels.empty());
  copy->Labels.insert(copy->Labels.begin(), nullptr);
  copy->ArrangeCopyRange(1, 0, info);
  EXPECT_EQ(Text(*xls, *copy->Labels[3]->Group.Tx->StrRef->f), u"Data!$C$7");

  // Pivot formats copy their label and marker.
  TXlsxChartPivotFmts pivots;
  pivots.PivotFmts.push_back(std::make_unique<TXlsxChartPivotFmt>());
  pivots.PivotFmts[0]->Idx = 2;
  pivots.PivotFmts[0]->Marker = std::make_unique<TXlsxChartMarker>();
  pivots.PivotFmts[0]->DLbl = copy->Labels[3]->Clone(false, nullptr);
  auto pivotCopy = pivots.Clone(false, nullptr);
  EXPECT_EQ(pivotCopy->PivotFmts[0]->Idx, 2);
  EXPECT_TRUE(pivotCopy->PivotFmts[0]->Marker);
  pivots.PivotFmts[0]->DLbl.reset();
  EXPECT_EQ(Text(*xls, *pivotCopy->PivotFmts[0]->DLbl->Group.Tx->StrRef->f), u"Data!$C$7");
}

} }  // namespace
}  // namespace dedodiv
