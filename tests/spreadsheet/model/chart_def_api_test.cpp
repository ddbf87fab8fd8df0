// What a chart definition does for the chart API on record trees built
// here: series added after the last one (or first without any), a series
// deleted with its data labels while titles stay and the series after it
// (data formats and labels) keep consecutive numbers, and walls read from
// category and series axes only.

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/model/chart_sheet.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TChartBaseRecord* Add(TChartRecordList& list, int32_t id, TBytes data = {}) {
  std::unique_ptr<TContinueRecord> chain;
  std::unique_ptr<TBaseRecord> record = CreateChartRecord(id, std::move(data), chain, nullptr, nullptr);
  auto* chart = dynamic_cast<TChartBaseRecord*>(record.get());
  list.Add(std::move(record));
  return chart;
}

TChartRecordList& Open(TChartBaseRecord* record, TChartRecordList& parent) {
  record->CreateChildren(std::make_unique<TChartRecordList>(parent.GetCache()));
  Add(*record->Children(), XlrChart::BEGIN);
  return *record->Children();
}

void Close(TChartRecordList& list) { Add(list, XlrChart::END); }

TBytes Words(std::initializer_list<int32_t> words) {
  TBytes out;
  for (int32_t w : words) {
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  }
  return out;
}

// A chart: a title, then per series a SERIES (its DATAFORMAT naming the
// series) and a data label of it.
struct TChartBook {
  TChartDef Def{nullptr};
  TChartRecordList* Top = nullptr;

  explicit TChartBook(int32_t series) {
    TChartBaseRecord* chart = Add(Def.ChartRecords, XlrChart::CHART, TBytes(16, 0));
    Def.FixCachePointers();
    TChartRecordList& top = Open(chart, Def.ChartRecords);
    Top = &top;
    Text(1, 0);
    for (int32_t s = 0; s < series; ++s) {
      TChartRecordList& children = Open(Add(top, XlrChart::SERIES, TBytes(12, 0)), top);
      Add(children, XlrChart::DATAFORMAT, Words({0xFFFF, s, s, 0}));
      Close(children);
      Text(4, s);
    }
    Close(top);
  }
  void Text(int32_t linkType, int32_t series) {
    TChartRecordList& children = Open(Add(*Top, XlrChart::TEXT, TBytes(32, 0)), *Top);
    Add(children, XlrChart::OBJECTLINK, Words({linkType, series, 0}));
    Close(children);
  }
  // "T<link>:<series>" per text and "S<data format series>" per series.
  std::vector<std::string> Shape() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < Top->Count(); ++i) {
      TBaseRecord* r = Top->Item(i);
      if (auto* text = dynamic_cast<TChartTextRecord*>(r)) {
        auto* link = text->FindRec<TChartObjectLinkRecord>();
        out.push_back("T" + std::to_string(link->Get_LinkType()) + ":" + std::to_string(link->Get_SeriesIndex()));
      } else if (auto* series = dynamic_cast<TChartSeriesRecord*>(r)) {
        out.push_back("S" + std::to_string(series->FindRec<TChartDataFormatRecord>()->Get_SeriesIndex()));
      }
    }
    return out;
  }
};

TEST(ChartDefApi, DeletingASeriesTakesItsLabelsAndRenumbersTheRest) {
  const struct {
    int32_t Index;
    std::vector<std::string> Expected;
  } cases[] = {
      // The title's link names series 0 too: it stays.
      {0, {"T1:0", "S0", "T4:0", "S1", "T4:1"}},
      {1, {"T1:0", "S0", "T4:0", "S1", "T4:1"}},
      {2, {"T1:0", "S0", "T4:0", "S1", "T4:1"}},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.Index);
    TChartBook book(3);
    ASSERT_EQ(book.Def.Get_Cache()->Series->Get_Count(), 3);
    book.Def.DeleteSeries(one.Index);
    EXPECT_EQ(book.Shape(), one.Expected);
    EXPECT_EQ(book.Def.Get_Cache()->Series->Get_Count(), 2);
  }
}

TEST(ChartDefApi, ANewSeriesGoesAfterTheLastOneOrFirstWithoutAny) {
  for (int32_t existing : {0, 2}) {
    SCOPED_TRACE(existing);
    TChartBook book(existing);
    auto series = std::make_unique<TChartSeriesRecord>(XlrChart::SERIES, TBytes(12, 0));
    TChartSeriesRecord* added = series.get();
    book.Def.AddSeries(std::move(series));
    int32_t position = -1;
    for (int32_t i = 0; i < book.Top->Count(); ++i)
      if (book.Top->Item(i) == added) position = i;
    // Without series: right after the BEGIN; else after the last SERIES
    // (before its label).
    EXPECT_EQ(position, existing == 0 ? 1 : 5);
    EXPECT_EQ(book.Def.Get_Cache()->Series->Get_Count(), existing + 1);
  }
}

TEST(ChartDefApi, WallsComeFromCategoryAndSeriesAxesOnly) {
  for (int32_t axisType : {0, 1, 2}) {
    SCOPED_TRACE(axisType);
    TChartBook book(0);
    TChartRecordList& parent = Open(Add(*book.Top, XlrChart::AXISPARENT, TBytes(18, 0)), *book.Top);
    TChartRecordList& axis = Open(Add(parent, XlrChart::AXIS, Words({axisType, 0, 0, 0, 0, 0, 0, 0, 0})), parent);
    // A red solid area.
    Add(axis, XlrChart::AREAFORMAT, TBytes{0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    Close(axis);
    Close(parent);
    std::unique_ptr<TChartWallOptions> side = book.Def.GetXlsChartWalls(nullptr, TChartWallType::SideWall);
    std::unique_ptr<TChartWallOptions> back = book.Def.GetXlsChartWalls(nullptr, TChartWallType::BackWall);
    EXPECT_EQ(side != nullptr, axisType != 1);
    EXPECT_EQ(back != nullptr, axisType != 1);
    if (side) {
      EXPECT_TRUE(side->FFillOptions);
    }
  }
}

} }  // namespace
}  // namespace dedodiv
