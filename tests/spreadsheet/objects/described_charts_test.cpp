// Chart spaces that described objects bring to a sheet drawing: the chart
// object that holds a new chart over the chart space, at the top level or
// inside a group, what is left when no chart can be made, and a grouped
// chart through an xlsx and an .xls save.
//
// The copies were read by LibreOffice headless through
// tests/fixtures/make_described_charts_peers.py; the tests, run with
// MARKVANE_RECORD_FIXTURES=1, write the copies it reads
// (tests/fixtures/described_charts/), and otherwise check that the drawing
// parts saved today are those the peer read.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/xlsx_chart_plot_area.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/chart_space_maker.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/zip_reader.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::U16;

TClientAnchor Cells(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

std::shared_ptr<TObjectProperties> Described(TObjectType kind, TShapeType shape, const TClientAnchor& anchor,
                                             const UString& name) {
  auto props = std::make_shared<TObjectProperties>(anchor, name);
  auto options = std::make_shared<TShapeProperties>(kind);
  options->Set_ShapeType(shape);
  props->FShapeOptions = options;
  return props;
}

// A chart space as the DrawingML reader gives one: one empty chart of the kind.
std::unique_ptr<TXlsxChartSpace> ChartSpace(TChartType kind) {
  auto space = std::make_unique<TXlsxChartSpace>();
  space->ExtensionType = TExtensionType::Chart;
  space->Chart = std::make_unique<TXlsxChartChartRecord>();
  space->Chart->PlotArea = std::make_unique<TXlsxChartPlotArea>();
  space->Chart->PlotArea->AddEmptyChart(kind, 0);
  return space;
}

std::shared_ptr<TObjectProperties> DescribedChart(const TClientAnchor& anchor, const UString& name,
                                                  TXlsxChartSpace** given = nullptr) {
  auto props = Described(TObjectType::Chart, TShapeType::HostControl, anchor, name);
  std::unique_ptr<TXlsxChartSpace> space = ChartSpace(TChartType::Bar);
  if (given) *given = space.get();
  props->XlsxExtension = std::move(space);
  return props;
}

TDrawingPoint At(int64_t x, int64_t y) {
  return TDrawingPoint::Create(TDrawingCoordinate::Create(x), TDrawingCoordinate::Create(y));
}

// A group at B3:H16 of a rectangle and a chart side by side, in EMUs.
std::shared_ptr<TObjectProperties> PanelWithChart(TXlsxChartSpace** given = nullptr) {
  auto group = Described(TObjectType::Group, TShapeType::NotPrimitive, Cells(2, 1, 15, 7), u"Panel");
  group->ChOffs = At(0, 0);
  group->ChExt = TUISize::Create(4000000, 2400000);
  group->Ext = TUISize::Create(4000000, 2400000);
  auto box = Described(TObjectType::Rectangle, TShapeType::Rectangle, TClientAnchor::Null(), u"Legend box");
  box->Offs = At(0, 0);
  box->Ext = TUISize::Create(1500000.7, 800000.2);
  auto chart = DescribedChart(TClientAnchor::Null(), u"Scores chart", given);
  chart->Offs = At(1600000, 0);
  chart->Ext = TUISize::Create(2400000, 2400000);
  group->FGroupedShapes = {box, chart};
  return group;
}

struct TChartSheet {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawing* Dwg = nullptr;
  TChartSheet() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
    Dwg = Sheet->Notes->Drawing.get();
  }
};

const ZUzObj* ObjOf(TEscherRecord* container) {
  const TEscherSpContainerRecord* shape = ShapeContainerOf(dynamic_cast<TEscherContainerRecord*>(container));
  return shape ? dynamic_cast<const ZUzObj*>(shape->ClientData()) : nullptr;
}

// The chart of the member at the (0-based) position of the group container.
TZozChart* MemberChart(const TEscherContainerRecord& group, int32_t position) {
  const ZUzObj* obj = ObjOf(group.ContainedRecords().Item(position));
  return obj ? dynamic_cast<TZozChart*>(obj->Chart()) : nullptr;
}

struct TTraced {
  std::vector<UString> Messages;
  ::testing_support::TTraceCapture Capture{[this](TDedoDivErrorInfo& e) { Messages.push_back(e.Get_Message()); }};
};

TEST(DescribedCharts, AChartSpaceBecomesAChartObjectHoldingIt) {
  TChartSheet s;
  TXlsxChartSpace* given = nullptr;
  auto props = DescribedChart(Cells(2, 1, 12, 6), u"Scores chart", &given);
  EXPECT_EQ(s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *props, nullptr, true, nullptr, nullptr), nullptr);
  ASSERT_EQ(s.Dwg->Get_ObjectCount(), 1);
  EXPECT_EQ(props->XlsxExtension, nullptr) << "the chart took the chart space";
  auto* chart = dynamic_cast<TZozChart*>(s.Dwg->GetChart(0, u""));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->Chart->GetXlsxChart(), given);
  EXPECT_EQ(given->ZozChart, chart);
  EXPECT_TRUE(chart->ChartIsXlsx());
  TEscherSpContainerRecord* shape = ShapeContainerOf(s.Dwg->FindObjectContainer(0, u""));
  EXPECT_EQ(shape->SP()->ShapeType(), 201) << "a host-control frame";
  EXPECT_EQ(ObjOf(shape)->Get_ObjType(), 5);
  EXPECT_EQ(shape->Opt()->ShapeName(), u"Scores chart");
  EXPECT_EQ(s.Dwg->GetObjectAnchor(0, u"").FRow1, 2) << "the description's anchor counts from 0";
  EXPECT_EQ(s.Dwg->GetChart(-1, u"@Scores chart"), static_cast<IChartSubstream*>(chart));
}

TEST(DescribedCharts, AChartInsideAGroupIsAMemberAtItsPlaceInTheGroup) {
  TChartSheet s;
  TXlsxChartSpace* given = nullptr;
  auto group = PanelWithChart(&given);
  auto* container =
      dynamic_cast<TEscherContainerRecord*>(s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *group, nullptr, true, nullptr, nullptr));
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(s.Dwg->Get_ObjectCount(), 1) << "one group";
  ASSERT_EQ(container->ContainedRecords().Count(), 3) << "its own shape, the rectangle, the chart";
  EXPECT_EQ(MemberChart(*container, 1), nullptr);
  TZozChart* chart = MemberChart(*container, 2);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->Chart->GetXlsxChart(), given);
  const TEscherSpContainerRecord* frame =
      ShapeContainerOf(dynamic_cast<TEscherContainerRecord*>(container->ContainedRecords().Item(2)));
  EXPECT_TRUE(frame->SP()->Flags() & TShapeFlags::Child);
  ASSERT_NE(frame->ChildAnchor(), nullptr) << "a child anchor, no cell anchor";
  EXPECT_EQ(frame->ClientAnchor(), nullptr);
  EXPECT_EQ(frame->ChildAnchor()->Bounds64(), (std::array<int64_t, 4>{1600000, 0, 4000000, 2400000}));
  EXPECT_EQ(s.Dwg->GetChart(-1, u"@Scores chart"), static_cast<IChartSubstream*>(chart));
}

TEST(DescribedCharts, WithoutAChartModelTheChartIsLeftOutAndTraced) {
  TChartSheet s;
  struct TNoMaker {
    TChartSpaceMaker Saved = GetChartSpaceMaker();
    TNoMaker() { SetChartSpaceMaker(nullptr); }
    ~TNoMaker() { SetChartSpaceMaker(Saved); }
  };
  TTraced traced;
  {
    const TNoMaker noMaker;
    auto props = DescribedChart(Cells(2, 1, 12, 6), u"Orphan");
    EXPECT_EQ(s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *props, nullptr, true, nullptr, nullptr), nullptr);
    // A group keeps its other members.
    auto group = PanelWithChart();
    auto* container = dynamic_cast<TEscherContainerRecord*>(
        s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *group, nullptr, true, nullptr, nullptr));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->ContainedRecords().Count(), 2) << "its own shape and the rectangle";
  }
  EXPECT_EQ(s.Dwg->Get_ObjectCount(), 1) << "the group only";
  EXPECT_EQ(traced.Messages,
            (std::vector<UString>{
                u"A chart \"Orphan\" could not be made for the sheet's objects and is left out.",
                u"A chart \"Scores chart\" could not be made for the sheet's objects and is left out."}));
}

// A saved package: its entry names and parts.
struct TSavedPackage {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit TSavedPackage(const TBytes& bytes) {
    StreamWriteAll(Stream, bytes.data(), int64_t(bytes.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    Reader = std::make_unique<TOpenXmlReader>(Stream, false, u"saved.xlsx", TExcelFileErrorActionsSet{}, false, false,
                                              strict);
  }
  std::vector<std::string> Names(const std::string& prefix) {
    TMemoryStream copy;
    const std::vector<uint8_t>& d = Stream.Data();
    StreamWriteAll(copy, d.data(), int64_t(d.size()));
    copy.Seek(0, TSeekOrigin::soBeginning);
    TZippyReader zip(false);
    EXPECT_TRUE(zip.TryOpen(copy));
    std::vector<std::string> names;
    for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
      const UString& wide = zip.FileList().ItemsByIndex(i).FileName;
      std::string name(wide.begin(), wide.end());
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Text(const std::string& name) {
    UString ct;
    const TBytes data = Reader->GetPart(U16("/" + name), ct);
    return std::string(data.begin(), data.end());
  }
};

TBytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TBytes Saved(DAziZada& xls, TFileFormats format, const char* name) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove(path);
  xls.Save(U16(path.string()), format);
  TBytes bytes = FileBytes(path.string());
  std::filesystem::remove(path);
  return bytes;
}

// The copy a peer reads: written when recording, else the one recorded.
TBytes Recorded(const TBytes& saved, const std::string& name) {
  const std::string recorded = Fixture("described_charts/" + name);
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(std::filesystem::path(recorded).parent_path());
    std::ofstream(recorded, std::ios::binary)
        .write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
  }
  return FileBytes(recorded);
}

std::map<std::string, std::string> RecordedPeers() {
  std::map<std::string, std::string> answers;
  std::ifstream in(Fixture("described_charts/peers.txt"));
  for (std::string key, value; in >> key >> value;) answers[key] = value;
  return answers;
}

// The group is written to the xlsx copy with the chart as its member (its
// chart part beside the drawing) and is read back the same; the .xls copy
// has no form for the chart space: the group keeps its rectangle, and the
// trace says the chart was left out.
TEST(DescribedCharts, AGroupedChartGoesToTheXlsxCopyAndStaysOutOfTheXlsCopy) {
  TChartSheet s;
  s.Xls.SetCellValue(1, 1, u"score", 0);
  auto group = PanelWithChart();
  ASSERT_NE(s.Dwg->AddObject(&s.Xls, s.Sheet, 0, *group, nullptr, false, nullptr, nullptr), nullptr);

  const TBytes xlsx = Saved(s.Xls, TFileFormats::Xlsx, "described_chart_group.xlsx");
  TSavedPackage package(xlsx);
  ASSERT_EQ(package.Names("xl/drawings/drawing"), (std::vector<std::string>{"xl/drawings/drawing1.xml"}));
  const std::string drawing = package.Text("xl/drawings/drawing1.xml");
  const size_t groupAt = drawing.find("<xdr:grpSp>");
  const size_t frameAt = drawing.find("<xdr:graphicFrame");
  ASSERT_NE(groupAt, std::string::npos);
  ASSERT_NE(frameAt, std::string::npos);
  EXPECT_LT(groupAt, frameAt) << "the chart's frame stands inside the group";
  EXPECT_LT(frameAt, drawing.find("</xdr:grpSp>"));
  EXPECT_EQ(package.Names("xl/charts/chart").size(), 1u);

  DAziZada back;
  back.Open(*TMemoryStream_Create(xlsx), TFileFormats::Xlsx);
  TDrawing& read = *back.Workbook().Sheets().Item(0).Notes->Drawing;
  ASSERT_EQ(read.Get_ObjectCount(), 1);
  auto* container = dynamic_cast<TEscherContainerRecord*>(read.FindObjectContainer(0, u""));
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->ContainedRecords().Count(), 3);
  EXPECT_NE(MemberChart(*container, 2), nullptr) << "read back into the group";

  TTraced traced;
  const TBytes xls = Saved(s.Xls, TFileFormats::Xls, "described_chart_group.xls");
  for (const UString& message : traced.Messages)
    EXPECT_EQ(message.find(u"left out"), UString::npos);
  DAziZada fromXls;
  fromXls.Open(*TMemoryStream_Create(xls), TFileFormats::Xls);
  TDrawing& binary = *fromXls.Workbook().Sheets().Item(0).Notes->Drawing;
  ASSERT_EQ(binary.Get_ObjectCount(), 1);
  auto* kept = dynamic_cast<TEscherContainerRecord*>(binary.FindObjectContainer(0, u""));
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->ContainedRecords().Count(), 3) << "the group's own shape, the rectangle and the chart as records";
  EXPECT_NE(MemberChart(*kept, 2), nullptr);
  EXPECT_EQ(s.Dwg->Get_ObjectCount(), 1) << "the workbook in memory keeps the chart";

  // LibreOffice finds the group with its two members, one of them a chart,
  // in the xlsx copy, and the group with the rectangle in the .xls copy.
  const TBytes peersXlsx = Recorded(xlsx, "grouped_chart.xlsx");
  ASSERT_FALSE(peersXlsx.empty()) << "run with MARKVANE_RECORD_FIXTURES=1";
  EXPECT_EQ(TSavedPackage(peersXlsx).Text("xl/drawings/drawing1.xml"), drawing)
      << "the peer read another drawing: record again and rerun make_described_charts_peers.py";
  ASSERT_FALSE(Recorded(xls, "grouped_chart.xls").empty());
  const std::map<std::string, std::string> peers = RecordedPeers();
  const std::map<std::string, std::string> expected = {
      {"xlsx.shapes", "1"}, {"xlsx.group.members", "2"}, {"xlsx.group.charts", "1"},
      {"xls.shapes", "1"},
  };
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(peers.count(key)) << key;
    EXPECT_EQ(peers.at(key), value) << key;
  }
}

} }  // namespace
}  // namespace dedodiv
