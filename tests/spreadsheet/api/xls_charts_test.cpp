// Charts of real .xls files through the workbook object: saved unchanged,
// every chart comes back record for record (series links compared by their
// parsed fields and areas, line and chart formats normalised as the library
// reads them) as python3-olefile read the
// originals (tests/fixtures/xls_charts_olefile.txt); after a column goes in
// before D, the series links of the chart sheets move with their cells
// and everything else in the charts stays. The copy still opens in xlrd.
// Every chart of the corpus's .xls files (Excel's with DrawingML properties
// beside their binary formats among them) reads through the chart interface
// and keeps its chart records in the copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/condfmt/conditional_formats.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/api/workbook_drawing_api.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_shape_walk.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

struct TArea {
  int32_t Sheet, Row1, Row2, Col1, Col2;
};

std::string Fnv64(const uint8_t* data, size_t size) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

uint16_t U16At(const std::vector<uint8_t>& d, size_t pos) { return uint16_t(d.at(pos) | d.at(pos + 1) << 8); }

// The 3-D areas of a chart formula, as the fixture script reads them.
std::string Areas(const std::vector<uint8_t>& f, const std::function<TArea(TArea)>& change) {
  std::string out;
  size_t pos = 0;
  while (pos < f.size()) {
    const uint8_t ptg = f[pos];
    std::string one;
    if (ptg == 0x3B || ptg == 0x5B || ptg == 0x7B) {
      TArea a{U16At(f, pos + 1), U16At(f, pos + 3), U16At(f, pos + 5), U16At(f, pos + 7) & 0x3FFF,
              U16At(f, pos + 9) & 0x3FFF};
      a = change(a);
      one = std::to_string(a.Sheet) + ":" + std::to_string(a.Row1) + ":" + std::to_string(a.Row2) + ":" +
            std::to_string(a.Col1) + ":" + std::to_string(a.Col2);
      pos += 11;
    } else if (ptg == 0x3A || ptg == 0x5A || ptg == 0x7A) {
      TArea a{U16At(f, pos + 1), U16At(f, pos + 3), U16At(f, pos + 3), U16At(f, pos + 5) & 0x3FFF,
              U16At(f, pos + 5) & 0x3FFF};
      a = change(a);
      one = std::to_string(a.Sheet) + ":" + std::to_string(a.Row1) + ":" + std::to_string(a.Row2) + ":" +
            std::to_string(a.Col1) + ":" + std::to_string(a.Col2);
      pos += 7;
    } else if (ptg == 0x10 || ptg == 0x15) {
      pos += 1;
      continue;
    } else {
      char text[8];
      std::snprintf(text, sizeof text, "ptg%02x", ptg);
      one = text;
      pos = f.size();
    }
    out += (out.empty() ? "" : "+") + one;
  }
  return out.empty() ? "-" : out;
}

std::vector<uint8_t> WorkbookStream(const std::vector<uint8_t>& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> bytes(size_t(ole.Length()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// The two changes the library makes to chart records it reads: a line
// format's automatic-colour flag (bit 3) and palette index 77 are made to
// agree, and a chart format keeps only its drawing order and first flag.
std::vector<uint8_t> Normalised(uint16_t id, std::vector<uint8_t> data) {
  if (id == 0x1007 && data.size() >= 12) {
    if (data[8] & 0x08) {
      data[10] = 77;
      data[11] = 0;
    } else if (U16At(data, 10) == 77) {
      data[8] |= 0x08;
    }
  } else if (id == 0x1014 && data.size() >= 18) {
    std::fill(data.begin(), data.begin() + 16, uint8_t(0));
    data[16] &= 0x01;
    data[17] = 0;
  }
  return data;
}

// The lines the fixture script writes for a file; change rewrites each
// area of a series link first (to say where a link should have moved), and
// normalise applies the library's two changes first.
std::vector<std::string> ChartLines(const std::string& name, const std::vector<uint8_t>& file,
                                    const std::function<TArea(TArea)>& change = [](TArea a) { return a; },
                                    bool normalise = false) {
  const std::vector<uint8_t> s = WorkbookStream(file);
  std::vector<std::string> lines;
  std::vector<bool> inChart;
  std::string label;
  int32_t section = -1;
  size_t pos = 0;
  while (pos + 4 <= s.size()) {
    const uint16_t id = U16At(s, pos), size = U16At(s, pos + 2);
    std::vector<uint8_t> data(s.begin() + long(pos + 4), s.begin() + long(std::min(s.size(), pos + 4 + size)));
    pos += 4 + size;
    if (id == 0x0809) {
      ++section;
      inChart.push_back(U16At(data, 2) == 0x0020);
      if (inChart.back()) label = (inChart.size() > 1 ? "e" : "s") + std::to_string(section);
    }
    if (!inChart.empty() && inChart.back()) {
      if (normalise) data = Normalised(id, std::move(data));
      char head[64];
      if (id == 0x1051) {
        const std::vector<uint8_t> formula(data.begin() + 8, data.begin() + 8 + U16At(data, 6));
        std::snprintf(head, sizeof head, " ai %d %d %d %d ", data[0], data[1], U16At(data, 2), U16At(data, 4));
        lines.push_back(name + " " + label + head + Areas(formula, change));
      } else {
        std::snprintf(head, sizeof head, " %04x %d ", id, size);
        lines.push_back(name + " " + label + head + Fnv64(data.data(), data.size()));
      }
    }
    if (id == 0x000A && !inChart.empty()) inChart.pop_back();
  }
  return lines;
}

// The chart of each chart sheet: its records from UNITS up to the first
// window record (the page setup and windows around it are the sheet's);
// of an embedded chart, its records from UNITS to its end (the BOF is
// written afresh, an unset protection is left out and the series data
// always has its DIMENSIONS and three SIINDEX records, as for a chart sheet).
std::vector<std::string> ChartsOnly(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::string label;
  bool keep = false;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string file, substream, id;
    fields >> file >> substream >> id;
    if (substream != label) {
      label = substream;
      keep = false;
    }
    if (id == "1001") keep = true;
    if (substream[0] == 'e' && (id == "0200" || id == "1065")) continue;
    if (substream[0] == 's' && id == "023e") keep = false;
    if (keep) out.push_back(line);
  }
  return out;
}

std::vector<std::string> Recorded(const std::string& name) {
  std::ifstream f(Fixture("xls_charts_olefile.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);)
    if (line.rfind(name + " ", 0) == 0) lines.push_back(line);
  return lines;
}

std::string PathOf(const std::string& name) {
  return name == "12843-1.xls" ? Fixture("../corpus/poi/" + name) : Fixture(name);
}

std::vector<uint8_t> SaveToBytes(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  return out.Data();
}

TEST(XlsCharts, SavedUnchangedEveryChartComesBackRecordForRecord) {
  for (const char* name : {"xls_charts_libreoffice.xls", "xls_charts_gnumeric.xls", "12843-1.xls"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> recorded = Recorded(name);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(ChartLines(name, ReadBytes(PathOf(name))), recorded) << "the walker reads what olefile read";
    DAziZada xls;
    xls.Open(U16(PathOf(name)));
    // Exactly the two normalisations apart, every record is as read.
    const std::vector<std::string> normalised = ChartsOnly(ChartLines(name, ReadBytes(PathOf(name)), [](TArea a) { return a; }, true));
    EXPECT_EQ(ChartsOnly(ChartLines(name, SaveToBytes(xls))), normalised);
  }
}

// Every chart of a workbook through the chart interface: the chart sheets'
// own and those the sheets' objects hold.
// Saves the workbook into copy in the format, and gives what the save
// traced.
std::vector<std::string> SavedTraced(DAziZada& xls, TMemoryStream& copy, TFileFormats format) {
  std::vector<std::string> traced;
  ::testing_support::TTraceCapture capture(
      [&](TDedoDivErrorInfo& info) { traced.push_back(platform::Utf16ToUtf8(info.Get_Message())); });
  xls.Save(copy, format);
  capture.Stop();
  return traced;
}

// Saves the workbook into copy in the format (each entry traced fails the
// test) and opens the copy into reopened.
void SaveAndReopen(DAziZada& xls, TFileFormats format, TMemoryStream& copy, DAziZada& reopened) {
  for (const std::string& message : SavedTraced(xls, copy, format)) ADD_FAILURE() << message;
  copy.Seek(0, TSeekOrigin::soBeginning);
  reopened.Open(copy, format);
}

std::vector<std::shared_ptr<IExcelChart>> AllCharts(DAziZada& xls) {
  std::vector<std::shared_ptr<IExcelChart>> charts;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    if (xls.Get_SheetType() == TSheetType::Chart) {
      charts.push_back(xls.GetChart(1, UString()));
      continue;
    }
    for (int32_t object = 1; object <= xls.Get_ObjectCount(); ++object)
      if (std::shared_ptr<IExcelChart> chart = xls.GetChart(object, UString())) charts.push_back(chart);
  }
  return charts;
}

// The solid colours of the fill and line of a series' point (-1: the whole
// series), -1 where there is none; the point's options must say they came
// from DrawingML properties.
std::pair<int64_t, int64_t> PointColours(const TChartSeries& series, int32_t point) {
  const TChartSeriesOptions* options = series.Get_Options().Item(point);
  const auto rgb = [](const IFillStylePtr& style) -> int64_t {
    const auto* solid = dynamic_cast<const TSolidFill*>(style.get());
    return solid ? int64_t(solid->Get_Color().Get_RGB() & 0xFFFFFF) : -1;
  };
  if (!options) return {-1, -1};
  EXPECT_TRUE(options->FXlsxMode) << point;
  const int64_t fill = options->FFillOptions && options->FFillOptions->Get_Fill()
                           ? rgb(options->FFillOptions->Get_Fill()->Get_FillStyle())
                           : -1;
  const IShapeLine& line = options->FLineOptions ? options->FLineOptions->Get_Line() : IShapeLine();
  return {fill, line && line->Get_LineStyle() ? rgb(line->Get_LineStyle()->Get_Fill()) : -1};
}

// Of each chart, the records from UNITS to the END of the chart's block
// (what follows in an embedded chart's substream, its own drawing and font
// records, is the object's).
std::vector<std::string> ChartBlocks(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::string label;
  int32_t depth = 0;
  bool done = false;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string file, substream, id;
    fields >> file >> substream >> id;
    if (substream != label) {
      label = substream;
      depth = 0;
      done = false;
    }
    if (done) continue;
    out.push_back(line);
    if (id == "1033") ++depth;
    if (id == "1034" && --depth == 0) done = true;
  }
  return out;
}

// The chart substreams of a workbook stream (a BOF naming a chart).
int32_t ChartSubstreams(const std::vector<uint8_t>& file) {
  const std::vector<uint8_t> s = WorkbookStream(file);
  int32_t charts = 0;
  for (size_t pos = 0; pos + 8 <= s.size(); pos += 4 + U16At(s, pos + 2))
    if (U16At(s, pos) == 0x0809 && U16At(s, pos + 6) == 0x0020) ++charts;
  return charts;
}

// Every chart of the real .xls files with charts, Excel's among them with
// DrawingML properties (SHAPEPROPSSTREAM, with or without XML) and text
// properties (TEXTPROPSSTREAM) beside their binary formats: every series,
// axis and chart group reads through the chart interface, series take the
// fill and line the XML gives them, and the copy keeps every chart record.
TEST(XlsCharts, EveryChartOfTheCorpusReadsAndComesBack) {
  struct {
    const char* Name;
    // The fill and line colours the XML gives points of the first chart's
    // first series (none: no XML), by point (-1: the whole series).
    std::map<int32_t, std::pair<int64_t, int64_t>> Points;
  } cases[] = {
      {"45538_classic_Header.xls", {{-1, {0x9999FF, 0x000000}}, {1, {0x993366, 0x000000}}, {6, {0x0066CC, 0}}}},
      {"52527.xls", {}},
      {"WithChart.xls", {}},
      {"WithTwoCharts.xls", {}},
      {"12843-1.xls", {}},
      {"15573.xls", {}},
      {"26100.xls", {}},
      {"45784.xls", {}},
      {"49096.xls", {}},
      {"50939.xls", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Fixture(std::string("../corpus/poi/") + c.Name);
    const std::vector<uint8_t> original = ReadBytes(path);
    DAziZada xls;
    xls.Open(U16(path));
    const std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(xls);
    ASSERT_EQ(int32_t(charts.size()), ChartSubstreams(original));
    int32_t series = 0;
    for (const auto& chart : charts) {
      for (int32_t i = 1; i <= chart->Get_SeriesCount(); ++i, ++series) ASSERT_TRUE(chart->GetSeries(i, true, true, true));
      EXPECT_FALSE(chart->Get_ChartOptions().empty());
      chart->GetChartAxis();
      chart->Get_PlotArea();
      chart->Get_Background();
      chart->GetChartLegend();
      chart->GetTitle();
      chart->GetDataLabels();
      chart->Get_BackWall();
    }
    EXPECT_GT(series, 0);
    for (const auto& [point, colours] : c.Points)
      EXPECT_EQ(PointColours(*charts[0]->GetSeries(1, false, false, true), point), colours) << point;

    const std::vector<std::string> expected = ChartsOnly(ChartLines(c.Name, original, [](TArea a) { return a; }, true));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(ChartBlocks(ChartsOnly(ChartLines(c.Name, SaveToBytes(xls)))), ChartBlocks(expected));
  }
}

// The EXTERNSHEET entries of the globals that name exactly the sheet.
std::set<int32_t> EntriesOf(const std::vector<uint8_t>& file, int32_t sheet) {
  const std::vector<uint8_t> s = WorkbookStream(file);
  std::set<int32_t> entries;
  for (size_t pos = 0; pos + 4 <= s.size();) {
    const uint16_t id = U16At(s, pos), size = U16At(s, pos + 2);
    if (id == 0x0017)
      for (int32_t i = 0; i < U16At(s, pos + 4); ++i)
        if (U16At(s, pos + 8 + 6 * i) == sheet && U16At(s, pos + 10 + 6 * i) == sheet) entries.insert(i);
    if (id == 0x000A) break;
    pos += 4 + size;
  }
  return entries;
}

// Opens the file, inserts a column before D of a sheet (from 1) and saves
// the copy; `expected` gets the original's chart lines with every area over
// that sheet moved as the column moves it, and `moved` counts the areas
// that reach D or beyond.
std::vector<uint8_t> CopyWithColumnBeforeD(const std::string& name, int32_t sheet, std::vector<std::string>& expected,
                                           int& moved) {
  const std::vector<uint8_t> original = ReadBytes(PathOf(name));
  const std::set<int32_t> entries = EntriesOf(original, sheet - 1);
  EXPECT_FALSE(entries.empty());
  DAziZada xls;
  xls.Open(U16(PathOf(name)));
  xls.Set_ActiveSheet(sheet);
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, 1, 4), 1, 4, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
  moved = 0;
  const auto shifted = [&](TArea a) {
    if (!entries.count(a.Sheet)) return a;
    if (a.Col2 >= 3) ++moved;
    if (a.Col1 >= 3) ++a.Col1;
    if (a.Col2 >= 3) ++a.Col2;
    return a;
  };
  expected = ChartsOnly(ChartLines(name, original, shifted, true));
  return SaveToBytes(xls);
}

TEST(XlsCharts, ChartSheetsFollowAColumnInsertedBeforeD) {
  // The 7th sheet of this Excel file holds the points its chart sheets plot
  // over columns B to M.
  const std::string name = "12843-1.xls";
  std::vector<std::string> expected;
  int moved = 0;
  const std::vector<uint8_t> copy = CopyWithColumnBeforeD(name, 7, expected, moved);
  EXPECT_GT(moved, 0);
  EXPECT_EQ(ChartsOnly(ChartLines(name, copy)), expected);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd")) GTEST_SKIP() << "python3 with xlrd not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", copy, text));
  EXPECT_EQ(text.find("Error"), std::string::npos) << text;
}

// The charts LibreOffice and gnumeric embedded in the first sheet plot its
// columns B to F: a column inserted before D moves their series links.
TEST(XlsCharts, EmbeddedChartsFollowAColumnInsertedBeforeD) {
  for (const char* name : {"xls_charts_libreoffice.xls", "xls_charts_gnumeric.xls"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> expected;
    int moved = 0;
    const std::vector<uint8_t> copy = CopyWithColumnBeforeD(name, 1, expected, moved);
    const auto embedded = [](std::vector<std::string> lines) {
      // The second field names the substream: "e<n>" for an embedded chart.
      std::erase_if(lines, [](const std::string& l) { return l[l.find(' ') + 1] != 'e'; });
      return lines;
    };
    EXPECT_GT(moved, 0);
    EXPECT_FALSE(embedded(expected).empty());
    EXPECT_EQ(embedded(ChartsOnly(ChartLines(name, copy))), embedded(expected));
  }
}

// What LibreOffice and openpyxl read of the copies the write-back job made
// (recorded by the fixture script with the library's own tool): the series
// of the chart sheets over the 7th sheet end at column N, one right of M.
TEST(XlsCharts, PeersSawTheSeriesMovedInTheCopies) {
  std::ifstream f(Fixture("xls_charts_cycle.txt"));
  ASSERT_TRUE(f) << "xls_charts_cycle.txt is missing";
  int xlrdOpened = 0, moved = 0, stale = 0;
  for (std::string line; std::getline(f, line);) {
    if (line.find(" xlrd ") != std::string::npos && line.find("failed") == std::string::npos) ++xlrdOpened;
    if (line.rfind("12843-1.xls chart", 0) != 0 || line.find("POTS") == std::string::npos) continue;
    if (line.find("$N$") != std::string::npos) ++moved;
    if (line.find("$M$") != std::string::npos) ++stale;
  }
  EXPECT_EQ(xlrdOpened, 3);
  EXPECT_GT(moved, 0);
  EXPECT_EQ(stale, 0);
}

// The same for the charts LibreOffice and gnumeric embedded in the sheet
// that gets the column, and LibreOffice's chart sheet over it: no series
// reads the new column D, and those over D to F read E to G.
TEST(XlsCharts, PeersSawTheEmbeddedSeriesMovedInTheCopies) {
  std::ifstream f(Fixture("xls_charts_cycle.txt"));
  ASSERT_TRUE(f) << "xls_charts_cycle.txt is missing";
  int series = 0, moved = 0;
  for (std::string line; std::getline(f, line);) {
    if (line.rfind("12843-1.xls", 0) == 0 || line.find(" chart ") == std::string::npos) continue;
    ++series;
    EXPECT_EQ(line.find("!$D$"), std::string::npos) << line;
    if (line.find("!$G$") != std::string::npos) ++moved;
  }
  EXPECT_GT(series, 10);
  EXPECT_GT(moved, 1);
}

// A series as openpyxl prints its references: title, categories (or x
// values) and values, "-" for none; a title that is text of its own has no
// reference.
std::string SeriesRefs(const std::string& sheet, const TChartSeries& series) {
  const auto ref = [](const UString& definition) -> std::string {
    std::string text = platform::Utf16ToUtf8(definition);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    if (!text.empty() && text[0] == '=') text.erase(0, 1);
    return text.empty() || text.find('!') == std::string::npos ? "-" : text;
  };
  return sheet + "\t" + ref(series.Get_TitleDefinition()) + "\t" + ref(series.Get_CategoriesDefinition()) + "\t" +
         ref(series.Get_DataDefinition());
}

// Every chart of the workbook with its sheet's name: a chart sheet's own,
// then each embedded one in object order.
std::vector<std::pair<std::string, std::shared_ptr<IExcelChart>>> ChartsOf(DAziZada& xls) {
  std::vector<std::pair<std::string, std::shared_ptr<IExcelChart>>> found;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    const std::string name = platform::Utf16ToUtf8(xls.Get_SheetName());
    if (xls.Get_SheetType() == TSheetType::Chart) {
      if (std::shared_ptr<IExcelChart> chart = xls.GetChart(1, UString())) found.emplace_back(name, chart);
      continue;
    }
    for (int32_t object = 1; object <= xls.Get_ObjectCount(); ++object)
      if (std::shared_ptr<IExcelChart> chart = xls.GetChart(object, UString())) found.emplace_back(name, chart);
  }
  return found;
}

// Every series of every chart (chart sheets' and embedded ones) as the
// library reads them, and how many charts hold them.
std::multiset<std::string> LibrarySeries(DAziZada& xls, int32_t& charts) {
  std::multiset<std::string> all;
  charts = 0;
  for (const auto& [name, chart] : ChartsOf(xls)) {
    ++charts;
    for (int32_t i = 1; i <= chart->Get_SeriesCount(); ++i)
      all.insert(SeriesRefs(name, *chart->GetSeries(i, true, false, false)));
  }
  return all;
}

// An .xls saved as xlsx carries its charts as chart parts: the chart
// sheets' and the embedded ones, each series with the references the
// records give it, as the library and openpyxl read the copy back (the
// pie charts' axis pairs, which their records keep, have no place there and
// go without a trace). The workbook keeps its records: saved as .xls after,
// its charts are the records it wrote before.
TEST(XlsCharts, EveryChartOfTheCorpusReachesAnXlsxCopy) {
  for (const char* name : {"45538_classic_Header.xls", "52527.xls", "WithChart.xls", "WithTwoCharts.xls",
                           "12843-1.xls", "15573.xls", "26100.xls", "45784.xls", "49096.xls", "50939.xls"}) {
    SCOPED_TRACE(name);
    DAziZada xls;
    xls.Open(U16(Fixture(std::string("../corpus/poi/") + name)));
    int32_t charts = 0;
    const std::multiset<std::string> expected = LibrarySeries(xls, charts);
    ASSERT_GT(charts, 0);
    const std::vector<std::string> before = ChartsOnly(ChartLines(name, SaveToBytes(xls)));
    xls.Set_ActiveSheet(xls.Get_SheetCount());
    TMemoryStream copy;
    const std::vector<std::string> traced = SavedTraced(xls, copy, TFileFormats::Xlsx);
    // Every chart reached the copy whole, and the workbook's active sheet is
    // the one it was.
    for (const std::string& message : traced)
      EXPECT_EQ(message.find("The chart \""), std::string::npos) << message;
    EXPECT_EQ(xls.Get_ActiveSheet(), xls.Get_SheetCount());
    EXPECT_EQ(ChartsOnly(ChartLines(name, SaveToBytes(xls))), before);

    DAziZada reread;
    copy.Seek(0, TSeekOrigin::soBeginning);
    reread.Open(copy, TFileFormats::Xlsx);
    int32_t rereadCharts = 0;
    EXPECT_EQ(LibrarySeries(reread, rereadCharts), expected);
    EXPECT_EQ(rereadCharts, charts);

    if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) continue;
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_chart_parts", copy.Data(), out));
    std::multiset<std::string> peer;
    std::set<std::string> peerCharts;
    for (const std::string& line : SplitLines(out)) {
      std::vector<std::string> fields;
      std::istringstream words(line);
      for (std::string field; std::getline(words, field, '\t');) fields.push_back(field);
      ASSERT_GE(fields.size(), 3u) << line;
      EXPECT_NE(fields[2], "unreadable") << line;
      peerCharts.insert(fields[0] + "\t" + fields[1]);
      if (fields[2] == "ser" && fields.size() >= 7)
        peer.insert(fields[0] + "\t" + fields[4] + "\t" + fields[5] + "\t" + fields[6]);
    }
    EXPECT_EQ(int32_t(peerCharts.size()), charts) << out;
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), peer.begin(), peer.end(), std::back_inserter(missing));
    std::set_difference(peer.begin(), peer.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_EQ(missing, std::vector<std::string>()) << "read by the library, not by openpyxl";
    EXPECT_EQ(extra, std::vector<std::string>()) << "read by openpyxl, not by the library";
  }
}

// Every chart's subcharts (its chart groups in drawing order) with the
// series each holds, as GetSeriesInSubchart gives them; a subchart past the
// last is refused.
std::multiset<std::string> LibrarySubcharts(DAziZada& xls) {
  std::multiset<std::string> all;
  for (const auto& [name, chart] : ChartsOf(xls)) {
    const int32_t subcharts = chart->Get_SubchartCount();
    std::string line = name + "\t" + std::to_string(subcharts);
    int32_t total = 0;
    for (int32_t k = 1; k <= subcharts; ++k) {
      const int32_t count = chart->SeriesInSubchart(k);
      total += count;
      line += "\t[" + std::to_string(k) + ":" + std::to_string(count);
      for (int32_t i = 1; i <= count; ++i)
        line += " " + SeriesRefs("", *chart->GetSeriesInSubchart(k, i, true, false, false));
      line += "]";
    }
    EXPECT_LE(total, chart->Get_SeriesCount()) << line;
    EXPECT_THROW(chart->SeriesInSubchart(subcharts + 1), Exception) << line;
    EXPECT_THROW(chart->GetSeriesInSubchart(1, chart->SeriesInSubchart(1) + 1, true, false, false), Exception)
        << line;
    all.insert(line);
  }
  return all;
}

// An .xls chart answers its subcharts from its records as the chart parts
// of its xlsx copy answer them: one a chart group, each with its series
// (the combined charts of the kinds fixture hold two groups).
TEST(XlsCharts, SubchartsAndTheirSeriesAreThoseOfTheXlsxCopy) {
  for (const char* name : {"xls_chart_kinds_libreoffice.xls", "12843-1.xls", "26100.xls", "45784.xls",
                           "49096.xls", "50939.xls", "WithTwoCharts.xls"}) {
    SCOPED_TRACE(name);
    DAziZada xls;
    const std::string path = std::string(name).rfind("xls_", 0) == 0 ? Fixture(name)
                                                                      : Fixture(std::string("../corpus/poi/") + name);
    xls.Open(U16(path));
    const std::multiset<std::string> subcharts = LibrarySubcharts(xls);
    ASSERT_FALSE(subcharts.empty());
    TMemoryStream copy;
    xls.Save(copy, TFileFormats::Xlsx);
    DAziZada reread;
    copy.Seek(0, TSeekOrigin::soBeginning);
    reread.Open(copy, TFileFormats::Xlsx);
    EXPECT_EQ(LibrarySubcharts(reread), subcharts);
  }
}

// The kinds and extras a chart part holds otherwise than the records reach
// an xlsx copy of an .xls (fixture made through LibreOffice,
// make_xls_chart_kinds.py): a doughnut stays a doughnut with its hole, a
// radar group of lines and a filled one keep their style, and the
// trendlines and error bars (pseudo-series in the records) hang at their
// series. Nothing of the charts is traced; the library, openpyxl and
// LibreOffice read the copy so.
TEST(XlsCharts, ChartKindsAndSeriesExtrasReachAnXlsxCopy) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_chart_kinds_libreoffice.xls")));
  TMemoryStream copy;
  for (const std::string& message : SavedTraced(xls, copy, TFileFormats::Xlsx))
    EXPECT_EQ(message.find("chart"), std::string::npos) << message;

  DAziZada reread;
  copy.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(copy, TFileFormats::Xlsx);
  const std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(reread);
  ASSERT_EQ(charts.size(), 5u);
  const auto groupOf = [&](size_t chart) { return charts[chart]->Get_ChartOptions().at(0); };
  const auto doughnut = std::dynamic_pointer_cast<TPieChartOptions>(groupOf(0));
  ASSERT_TRUE(doughnut && doughnut->Get_IsDoughnut());
  EXPECT_EQ(doughnut->Get_DoughnutRadius(), 50);
  for (const auto& [chart, style] : {std::pair{size_t(1), TChartRadarStyle::Marker}, {size_t(2), TChartRadarStyle::Filled}}) {
    const auto radar = std::dynamic_pointer_cast<TRadarChartOptions>(groupOf(chart));
    ASSERT_TRUE(radar) << chart;
    EXPECT_EQ(radar->Get_RadarStyle(), style) << chart;
    EXPECT_EQ(charts[chart]->Get_SeriesCount(), 2) << chart;
  }
  const IChartTrendline linear = charts[3]->GetTrendline(1, 1), poly = charts[3]->GetTrendline(1, 2);
  ASSERT_TRUE(linear && poly);
  EXPECT_EQ(linear->Get_TrendlineType(), TChartTrendlineType::Linear);
  EXPECT_TRUE(linear->Get_DisplayEquation() && linear->Get_DisplayRSquared());
  EXPECT_EQ(poly->Get_TrendlineType(), TChartTrendlineType::Polynomial);
  EXPECT_EQ(poly->Get_Order(), 3);
  EXPECT_EQ(poly->Get_Forward(), 1.0);
  EXPECT_FALSE(poly->Get_DisplayEquation() || poly->Get_DisplayRSquared());
  const IChartSeries first = charts[4]->GetSeries(1, false, false, true), second = charts[4]->GetSeries(2, false, false, true);
  const TChartErrorBars* fixed = first->Get_VerticalErrorBars();
  const TChartErrorBars* percent = second->Get_VerticalErrorBars();
  ASSERT_TRUE(fixed && percent);
  EXPECT_EQ(fixed->FErrorType, TChartErrorBarErrorType::FixedValue);
  EXPECT_EQ(fixed->FNumValue, 1.5);
  EXPECT_EQ(percent->FErrorType, TChartErrorBarErrorType::Percentage);
  EXPECT_EQ(percent->FNumValue, 10.0);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl") || std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with openpyxl, or LibreOffice, not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_extras", copy.Data(), out));
  const std::vector<std::string> expected = {
      "Data\t1\tgroup\tdoughnutChart\t-\t50",
      "Data\t1\tser\t0\tData!$B$2:$B$7",
      "Data\t2\tgroup\tradarChart\tmarker\t-",
      "Data\t2\tser\t0\tData!$B$2:$B$7",
      "Data\t2\tser\t1\tData!$C$2:$C$7",
      "Data\t3\tgroup\tradarChart\tfilled\t-",
      "Data\t3\tser\t0\tData!$C$2:$C$7",  // LibreOffice wrote the filled group's series from the back
      "Data\t3\tser\t1\tData!$B$2:$B$7",
      "Data\t4\tgroup\tlineChart\t-\t-",
      "Data\t4\tser\t0\tData!$B$2:$B$7",
      "Data\t4\ttrend\t0\tlinear\t-\t-\t0\t0\t1\t1",
      "Data\t4\tser\t1\tData!$C$2:$C$7",
      "Data\t4\ttrend\t1\tpoly\t3\t-\t1\t0\t0\t0",
      "Data\t5\tgroup\tbarChart\t-\t-",
      "Data\t5\tser\t0\tData!$B$2:$B$7",
      "Data\t5\terrbars\t0\ty\tboth\tfixedVal\t1.5",
      "Data\t5\tser\t1\tData!$D$2:$D$7",
      "Data\t5\terrbars\t1\ty\tplus\tpercentage\t10",
  };
  std::vector<std::string> openpyxl, libreoffice;
  for (const std::string& line : SplitLines(out))
    (line.rfind("lo\t", 0) == 0 ? libreoffice : openpyxl).push_back(line.rfind("lo\t", 0) == 0 ? line.substr(3) : line);
  EXPECT_EQ(openpyxl, expected) << out;
  EXPECT_EQ(libreoffice, expected) << out;
}

// The ids (in hexadecimal) of the records of the copy's chart substreams
// that are among `wanted`, in file order.
std::vector<std::string> RecordIdsOfCharts(const std::vector<uint8_t>& copy, const std::set<std::string>& wanted) {
  std::vector<std::string> ids;
  for (const std::string& line : ChartLines("copy", copy)) {
    std::istringstream fields(line);
    std::string file, substream, id;
    fields >> file >> substream >> id;
    if (wanted.count(id)) ids.push_back(id);
  }
  return ids;
}

// Radar charts held as chart parts reach an .xls copy as radar groups: the
// radar of lines with markers as a RADAR group, the filled one as a
// RADARAREA group, each with both its series; nothing of them is traced.
// The charts come from an .xls through its xlsx copy, so that the workbook
// saving them holds them as chart parts. The library reads the styles back
// from the records (as it writes them to an xlsx copy of the copy), and
// LibreOffice reads them from the copy (converted to xlsx, read by
// openpyxl).
TEST(XlsCharts, RadarChartsOfAnXlsxReachAnXlsCopy) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_chart_kinds_libreoffice.xls")));
  TMemoryStream package;
  xls.Save(package, TFileFormats::Xlsx);
  DAziZada xlsx;
  package.Seek(0, TSeekOrigin::soBeginning);
  xlsx.Open(package, TFileFormats::Xlsx);
  TMemoryStream copy;
  for (const std::string& message : SavedTraced(xlsx, copy, TFileFormats::Xls))
    EXPECT_EQ(message.find("chart"), std::string::npos) << message;

  // The group records of the copy's radar charts, in file order.
  EXPECT_EQ(RecordIdsOfCharts(copy.Data(), {"103e", "1040"}), (std::vector<std::string>{"103e", "1040"}));

  DAziZada reread;
  copy.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(copy, TFileFormats::Xls);
  TMemoryStream again;
  reread.Save(again, TFileFormats::Xlsx);
  DAziZada parts;
  again.Seek(0, TSeekOrigin::soBeginning);
  parts.Open(again, TFileFormats::Xlsx);
  const std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(parts);
  ASSERT_EQ(charts.size(), 5u);
  struct TCase {
    size_t Chart;
    TChartRadarStyle Style;
  };
  for (const TCase& c : {TCase{1, TChartRadarStyle::Marker}, TCase{2, TChartRadarStyle::Filled}}) {
    const std::vector<IChartOptions> groups = charts[c.Chart]->Get_ChartOptions();
    const auto radar = std::find_if(groups.begin(), groups.end(), [](const IChartOptions& g) {
      return std::dynamic_pointer_cast<TRadarChartOptions>(g) != nullptr;
    });
    ASSERT_NE(radar, groups.end()) << c.Chart;
    EXPECT_EQ(std::dynamic_pointer_cast<TRadarChartOptions>(*radar)->Get_RadarStyle(), c.Style) << c.Chart;
    EXPECT_EQ(charts[c.Chart]->Get_SeriesCount(), 2) << c.Chart;
  }

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl") || std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with openpyxl, or LibreOffice, not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_extras", copy.Data(), out));
  std::vector<std::string> radars;
  for (const std::string& line : SplitLines(out))
    if (line.find("\tgroup\tradarChart") != std::string::npos) radars.push_back(line);
  EXPECT_EQ(radars, (std::vector<std::string>{"lo\tData\t2\tgroup\tradarChart\tmarker\t-",
                                              "lo\tData\t3\tgroup\tradarChart\tfilled\t-"}))
      << out;
}

// Pie charts a chart space draws in three dimensions reach an .xls copy as
// pie groups with the CHART3D record that draws them so, where they were
// left out of it: the workbook's two, each with its series, as LibreOffice
// reads the copy (converted to xlsx, read by openpyxl).
TEST(XlsCharts, ThreeDimensionalPiesOfAnXlsxReachAnXlsCopy) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("../corpus/poi/45544.xlsx")));
  TMemoryStream copy;
  for (const std::string& message : SavedTraced(xlsx, copy, TFileFormats::Xls))
    EXPECT_EQ(message.find("left out of the copy"), std::string::npos) << message;

  // The group records of the copy's charts, in file order.
  EXPECT_EQ(RecordIdsOfCharts(copy.Data(), {"1019", "103a"}),
            (std::vector<std::string>{"1019", "103a", "1019", "103a"}));

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl") || std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with openpyxl, or LibreOffice, not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_extras", copy.Data(), out));
  std::vector<std::string> groups, series;
  for (const std::string& line : SplitLines(out)) {
    if (line.find("\tgroup\t") != std::string::npos) groups.push_back(line.substr(line.find("\tgroup\t") + 7));
    if (line.find("\tser\t") != std::string::npos) series.push_back(line);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"pie3DChart\t-\t-", "pie3DChart\t-\t-"})) << out;
  EXPECT_EQ(series.size(), 2u) << out;
}

// An xlsx fixture saved as .xls: what the save traced, the copy, and the
// copy's charts as the library reads it back.
struct TXlsCopyOf {
  std::vector<std::string> Traced;
  TMemoryStream Copy;
  DAziZada Reread;
  std::vector<std::shared_ptr<IExcelChart>> Charts;

  explicit TXlsCopyOf(const std::string& fixture) {
    DAziZada xlsx;
    xlsx.Open(U16(Fixture(fixture)));
    Traced = SavedTraced(xlsx, Copy, TFileFormats::Xls);
    Copy.Seek(0, TSeekOrigin::soBeginning);
    Reread.Open(Copy, TFileFormats::Xls);
    Charts = AllCharts(Reread);
  }
};

// The colour as six hexadecimal digits.
std::string Hex(TUIColor color) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", color.Get_R(), color.Get_G(), color.Get_B());
  return text;
}

// The lines of a fixture script's answers (one "<file> <line>" a line)
// recorded for a file, the file's name dropped.
std::vector<std::string> RecordedLines(const std::string& answers, const std::string& file) {
  std::ifstream f(Fixture(answers));
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);)
    if (line.rfind(file + " ", 0) == 0) lines.push_back(line.substr(file.size() + 1));
  return lines;
}

// The lines make_xlsx_stock_and_solid_charts.py recorded for a file: what
// LibreOffice reads of the chart groups of its own .xls conversion of it
// (libreoffice_chart_groups).
std::vector<std::string> RecordedGroups(const std::string& file) {
  return RecordedLines("xlsx_stock_and_solid_charts_answers.txt", file);
}

// The plain colour of a fill, "-" for any other or none.
std::string FillColor(DAziZada& xls, const IShapeFill& fill) {
  const IFillStylePtr style = fill ? fill->GetFill(&xls) : nullptr;
  const auto* solid = dynamic_cast<const TSolidFill*>(style.get());
  if (!solid) return "-";
  return Hex(solid->Get_Color().ToColor(&xls));
}

// The high-low lines and up and down bars of a chart's one line group:
// "<hi-lo line colour or auto> <up fill> <down fill>", "-" for what it has
// not; "no line group" when it has none.
std::string StockLines(DAziZada& xls, IExcelChart& chart) {
  const std::vector<IChartOptions> groups = chart.Get_ChartOptions();
  const auto* line = groups.size() == 1 ? dynamic_cast<const TLineChartOptions*>(groups[0].get()) : nullptr;
  if (!line) return "no line group";
  const TChartDropBars* bars = line->Get_DropBars();
  if (!bars) return "- - -";
  std::string text = "-";
  if (const IChartLineOptions& hiLo = bars->HiLoLines()) {
    const IShapeLine shape = hiLo->Get_Line();
    text = shape ? FillColor(xls, TShapeFill_Create(true, shape->GetLineFill(&xls))) : "auto";
  }
  for (const TChartOneDropBar* bar : {bars->UpBar(), bars->DownBar()}) {
    const IChartFillOptions fill = bar && bar->Frame() ? bar->Frame()->Get_FillOptions() : nullptr;
    text += " " + (bar ? FillColor(xls, fill ? fill->Get_Fill() : nullptr) : std::string("-"));
  }
  return text;
}

// Stock charts of an xlsx (xlsxwriter's) reach an .xls copy as the line
// groups the records draw them with: each with its high-low lines
// (CHARTLINE) and the one showing up and down bars with its two DROPBAR
// records, in their colours; only the automatic colours of the close's
// markers are traced. The library reads the
// lines and bars back, and LibreOffice reads the copy's charts as the stock
// charts it reads in its own .xls conversion of the fixture.
TEST(XlsCharts, StockChartsOfAnXlsxReachAnXlsCopy) {
  TXlsCopyOf xls("xlsx_stock_charts_xlsxwriter.xlsx");
  // The close shows a dot in the series' colour, which the records hold
  // only beside a shape of their own choosing.
  const std::vector<std::string>& traced = xls.Traced;
  for (const char* chart : {"Chart 1", "Chart 2"})
    EXPECT_EQ(std::count(traced.begin(), traced.end(),
                         std::string("The chart \"") + chart +
                             "\" of the sheet \"Prices\" is saved without the automatic colours of a marker of a "
                             "shape it names: the chart records could not take them."),
              1)
        << ::testing::PrintToString(traced);
  EXPECT_EQ(traced.size(), 2u) << ::testing::PrintToString(traced);
  // LINE, DROPBAR and CHARTLINE, in file order.
  EXPECT_EQ(RecordIdsOfCharts(xls.Copy.Data(), {"1018", "103d", "101c"}),
            (std::vector<std::string>{"1018", "101c", "1018", "103d", "103d", "101c"}));

  ASSERT_EQ(xls.Charts.size(), 2u);
  EXPECT_EQ(xls.Charts[0]->Get_SeriesCount(), 3);
  // The high-low lines of automatic colour read as black.
  EXPECT_EQ(StockLines(xls.Reread, *xls.Charts[0]), "000000 - -");
  EXPECT_EQ(xls.Charts[1]->Get_SeriesCount(), 4);
  EXPECT_EQ(StockLines(xls.Reread, *xls.Charts[1]), "FF0000 00B050 FF0000");

  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "libreoffice_chart_groups", xls.Copy.Data(), out));
  EXPECT_EQ(SplitLines(out), RecordedGroups("xlsx_stock_charts_xlsxwriter.xlsx")) << out;
}

// The bodies of the CHART3D records of the copy's charts, in file order.
std::vector<std::vector<uint8_t>> ThreeDRecords(const std::vector<uint8_t>& copy) {
  const std::vector<uint8_t> s = WorkbookStream(copy);
  std::vector<std::vector<uint8_t>> bodies;
  for (size_t pos = 0; pos + 4 <= s.size();) {
    const uint16_t id = U16At(s, pos), size = U16At(s, pos + 2);
    if (id == 0x103A)
      bodies.emplace_back(s.begin() + long(pos + 4), s.begin() + long(std::min(s.size(), pos + 4 + size)));
    pos += 4 + size;
  }
  return bodies;
}

// Bar charts an xlsx (openpyxl's) draws in three dimensions reach an .xls
// copy as bar groups with the CHART3D record that draws them so: the
// clustered columns side by side as the view turns them, the horizontal
// bars one behind the other (a series axis beside the others) with their
// gap depth of 200 %; nothing is traced. The library reads the groups
// back with their stacking, and LibreOffice reads the copy's charts as the
// 3-D bar charts it reads in its own .xls conversion of the fixture.
TEST(XlsCharts, ThreeDimensionalBarsOfAnXlsxReachAnXlsCopy) {
  TXlsCopyOf xls("xlsx_bar3d_charts_openpyxl.xlsx");
  EXPECT_TRUE(xls.Traced.empty()) << ::testing::PrintToString(xls.Traced);
  EXPECT_EQ(RecordIdsOfCharts(xls.Copy.Data(), {"1017", "103a"}),
            (std::vector<std::string>{"1017", "103a", "1017", "103a"}));
  // Rotation, elevation, gap between rows and flags (bit 1 side by side,
  // bit 4 not a pie; the height scaled by the chart, bit 2).
  const std::vector<std::vector<uint8_t>> solid = ThreeDRecords(xls.Copy.Data());
  ASSERT_EQ(solid.size(), 2u);
  struct TCase {
    uint16_t Rotation, Elevation, Gap, Flags;
  };
  const TCase cases[] = {{30, 20, 150, 0x16}, {20, 15, 200, 0x14}};
  for (size_t i = 0; i < solid.size(); ++i) {
    ASSERT_GE(solid[i].size(), 14u);
    EXPECT_EQ(std::make_tuple(U16At(solid[i], 0), U16At(solid[i], 2), U16At(solid[i], 10), U16At(solid[i], 12)),
              std::make_tuple(cases[i].Rotation, cases[i].Elevation, cases[i].Gap, cases[i].Flags))
        << i;
  }

  ASSERT_EQ(xls.Charts.size(), 2u);
  const TStackedMode stacking[] = {TStackedMode::Clustered, TStackedMode::Standard};
  for (size_t i = 0; i < xls.Charts.size(); ++i) {
    const std::vector<IChartOptions> groups = xls.Charts[i]->Get_ChartOptions();
    ASSERT_EQ(groups.size(), 1u);
    const auto* bar = dynamic_cast<const TBarChartOptions*>(groups[0].get());
    ASSERT_NE(bar, nullptr) << i;
    EXPECT_EQ(bar->Get_StackedMode(), stacking[i]) << i;
    EXPECT_EQ(bar->Get_Horizontal(), i == 1) << i;
  }

  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "libreoffice_chart_groups", xls.Copy.Data(), out));
  EXPECT_EQ(SplitLines(out), RecordedGroups("xlsx_bar3d_charts_openpyxl.xlsx")) << out;
}

// The fill and line set on a chart made through the workbook reach its
// xlsx copy: a series' fill and line, one point's fill, and a series line
// of a line chart (each written as the properties say, where a chart read
// from a file writes the XML it kept), as openpyxl reads the copy.
TEST(XlsCharts, ColoursSetOnAChartMadeThroughTheWorkbookReachAnXlsxCopy) {
  DAziZada xls;
  xls.NewFile(1);
  xls.Set_SheetName(u"Data");
  for (int32_t row = 1; row <= 4; ++row) {
    xls.SetCellValue(row, 1, TCellValue(UString(u"S") + char16_t(u'0' + row)), -1);
    xls.SetCellValue(row, 2, double(row * 3), -1);
  }
  const auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
    return TShapeFill_Create(true, TSolidFill_Create(TDrawingColor::FromRgb(r, g, b)));
  };
  const auto line = [](uint8_t r, uint8_t g, uint8_t b) {
    return TChartSeriesLineOptions_Create(
        TShapeLine_Create(true, TLineStyle_Create(TSolidFill_Create(TDrawingColor::FromRgb(r, g, b)))), false);
  };
  const auto seriesWith = [&](std::vector<std::unique_ptr<TChartSeriesOptions>> options) {
    IChartSeries series = TChartSeries_Create(u"=Data!$A$1", u"=Data!$B$1:$B$4", u"=Data!$A$1:$A$4", TCellValue(),
                                              {}, {}, {}, {}, 0, 0, 0);
    for (auto& one : options) series->Get_Options().Add(std::move(one));
    return series;
  };
  struct TMade {
    TChartType Kind;
    int32_t Row;
  };
  for (const TMade& made : {TMade{TChartType::Bar, 1}, TMade{TChartType::Line, 17}}) {
    auto frame = std::make_shared<TShapeProperties>();
    frame->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
    frame->Set_Anchor(TClientAnchor::Create(TZozAnchorType::MoveAndResize, made.Row, 0, 4, 0, made.Row + 14, 0, 11, 0));
    std::shared_ptr<IExcelChart> chart = xls.AddChart(frame, made.Kind, TChartStyle::Create(2), false);
    ASSERT_TRUE(chart);
    std::vector<std::unique_ptr<TChartSeriesOptions>> options;
    if (made.Kind == TChartType::Bar) {
      options.push_back(TChartSeriesOptions::CreateNoClone(
          -1, TChartSeriesFillOptions_Create(solid(0x70, 0x30, 0xA0), nullptr, false, false), line(0xFF, 0, 0),
          nullptr, nullptr, nullptr, true));
      options.push_back(TChartSeriesOptions::CreateNoClone(
          2, TChartSeriesFillOptions_Create(solid(0, 0xB0, 0x50), nullptr, false, false), nullptr, nullptr, nullptr,
          nullptr, true));
    } else {
      options.push_back(
          TChartSeriesOptions::CreateNoClone(-1, nullptr, line(0, 0x70, 0xC0), nullptr, nullptr, nullptr, true));
    }
    chart->AddSeries(seriesWith(std::move(options)));
  }

  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xlsx);
  DAziZada reread;
  copy.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(copy, TFileFormats::Xlsx);
  ASSERT_EQ(AllCharts(reread).size(), 2u);

  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl"))
    GTEST_SKIP() << "python3 with openpyxl not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_chart_parts", copy.Data(), out));
  std::vector<std::string> looks;
  for (const std::string& text : SplitLines(out))
    if (text.find("\tlook\t") != std::string::npos) looks.push_back(text);
  EXPECT_EQ(looks, (std::vector<std::string>{"Data\t1\tlook\t0\t-\t7030A0\tFF0000\t-",
                                             "Data\t1\tlook\t0\t2\t00B050\t-\t-",
                                             "Data\t2\tlook\t0\t-\t-\t0070C0\t-"}))
      << out;
}

// A chart made through the workbook gives its colour a palette entry for
// an .xls save; the entries it may take are those nothing names by index:
// not a cell format, nor a sheet's tab colour, nor the format, data bar or
// colour scale of a conditional format, nor a colour property of a drawing
// object, nor the gridlines of the chart's own records (entry 16, 808080).
// Each case names an entry whose colour is nearest to the chart's: the
// copy keeps the entry's colour and shows the chart's exactly in another.
TEST(XlsCharts, ChartColoursLeaveEntriesNamedByIndexAlone) {
  constexpr int32_t kEntry = 9;
  const TUIColor kDark = TUIColor::FromArgb(0x80, 0, 0), kGrey = TUIColor::FromArgb(0x80, 0x80, 0x80);
  const auto namedRule = [](DAziZada& xls, const IConditionalFormatRuleRef& rule) {
    xls.AddConditionalFormat(TConditionalFormat::Create({TXlsCellRange::Create(1, 2, 4, 2)}, {rule}, false));
  };
  struct TCase {
    const char* Name;
    int32_t Entry;
    TUIColor Colour, Chart;
    std::function<void(DAziZada&)> Name9;
  } cases[] = {
      {"tab colour", kEntry, kDark, TUIColor::FromArgb(0x7F, 0x00, 0x01),
       [&](DAziZada& xls) { xls.Set_SheetTabColor(TExcelColor::FromIndex(kEntry)); }},
      {"conditional format", kEntry, kDark, TUIColor::FromArgb(0x7F, 0x00, 0x01),
       [&](DAziZada& xls) {
         auto rule = TConditionalCellIsRule_Create(1, false, TConditionType::GreaterThan, u"=5", UString());
         auto* def = rule->Get_FormatDef();
         def->ApplyFill = TCondFmtApplyFill::Create(true);
         def->Fill.Pattern = TZozPatternStyle::Solid;
         def->Fill.FgColor = TExcelColor::FromIndex(kEntry);
         def->Fill.BgColor = def->Fill.FgColor;
         namedRule(xls, rule);
       }},
      {"data bar", kEntry, kDark, TUIColor::FromArgb(0x7F, 0x00, 0x01),
       [&](DAziZada& xls) {
         auto rule = TConditionalDataBarRule_Create(1, u"");
         rule->Get_FormatDef()->Set_MinLengthValue(TConditionalFormatValueObject::Create(false, TCfvoType::Min, u""));
         rule->Get_FormatDef()->Set_MaxLengthValue(TConditionalFormatValueObject::Create(false, TCfvoType::Max, u""));
         rule->Get_FormatDef()->Colors().FillColor = TExcelColor::FromIndex(kEntry);
         namedRule(xls, rule);
       }},
      {"colour scale", kEntry, kDark, TUIColor::FromArgb(0x7F, 0x00, 0x01),
       [&](DAziZada& xls) {
         auto rule = TConditionalColorScaleRule_Create(1, u"");
         auto& scale = rule->Get_FormatDef()->ValuesAndColors();
         scale.Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Min, u""));
         scale.Values().Add(TConditionalFormatValueObject::Create(false, TCfvoType::Max, u""));
         scale.Colors().Add(TExcelColor::FromArgb(0xFFFFFF));
         scale.Colors().Add(TExcelColor::FromIndex(kEntry));
         namedRule(xls, rule);
       }},
      {"drawing object", kEntry, kDark, TUIColor::FromArgb(0x7F, 0x00, 0x01),
       [&](DAziZada& xls) {
         auto box = TShapeProperties::Create();
         box->Set_ShapeType(TShapeType::Rectangle);
         box->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
         box->Set_Anchor(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 20, 0, 1, 0, 22, 0, 3, 0));
         TWorkbookDrawingApi(xls).AddAutoShape(box);
         // The fill colour names the entry by its BIFF8 index, as older
         // files' objects do.
         TEscherOPTRecord* opt = xls.Workbook().Sheets().Item(0).Notes->Drawing->FindOpt(0, UString());
         ASSERT_TRUE(opt);
         opt->SetLongProperty(0x0181, 0x08000000 | (kEntry + 7));
       }},
      {"chart gridlines", 16, kGrey, TUIColor::FromArgb(0x7F, 0x80, 0x81), [](DAziZada&) {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DAziZada xls;
    xls.NewFile(1);
    xls.Set_SheetName(u"Data");
    for (int32_t row = 1; row <= 4; ++row) xls.SetCellValue(row, 2, double(row), -1);
    ASSERT_EQ(xls.GetColorPalette(c.Entry), c.Colour);
    c.Name9(xls);
    auto frame = std::make_shared<TShapeProperties>();
    frame->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
    frame->Set_Anchor(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 4, 0, 15, 0, 11, 0));
    std::shared_ptr<IExcelChart> chart = xls.AddChart(frame, TChartType::Bar, TChartStyle::Create(2), false);
    IChartSeries series = TChartSeries_Create(UString(), u"=Data!$B$1:$B$4", UString(), TCellValue(), {}, {}, {}, {},
                                              0, 0, 0);
    series->Get_Options().Add(TChartSeriesOptions::CreateNoClone(
        -1, TChartSeriesFillOptions_Create(TShapeFill_Create(true, TSolidFill_Create(TDrawingColor::FromColor(c.Chart))),
                                           nullptr, false, false),
        nullptr, nullptr, nullptr, nullptr, true));
    chart->AddSeries(series);

    TMemoryStream copy;
    xls.Save(copy, TFileFormats::Xls);
    EXPECT_EQ(xls.GetColorPalette(c.Entry), c.Colour);  // the workbook's palette is put back
    DAziZada reread;
    copy.Seek(0, TSeekOrigin::soBeginning);
    reread.Open(copy, TFileFormats::Xls);
    EXPECT_EQ(reread.GetColorPalette(c.Entry), c.Colour);
    int32_t chartEntry = 0;
    for (int32_t i = 1; i <= 56; ++i)
      if (reread.GetColorPalette(i) == c.Chart) chartEntry = i;
    EXPECT_NE(chartEntry, 0);
  }
}

// The kind of a chart group as openpyxl names its element.
std::string KindName(const IChartOptions& group) {
  switch (group->Get_ChartType()) {
    case TChartType::Area: return "areaChart";
    case TChartType::Bar: return "barChart";
    case TChartType::Line: return "lineChart";
    case TChartType::Pie: {
      const auto* pie = dynamic_cast<const TPieChartOptions*>(group.get());
      return pie && pie->Get_IsDoughnut() ? "doughnutChart" : "pieChart";
    }
    case TChartType::Radar: return "radarChart";
    case TChartType::Scatter: return "scatterChart";
    case TChartType::Surface: return "surfaceChart";
    case TChartType::Stock: return "stockChart";
    case TChartType::Bubble: return "bubbleChart";
    default: return "unknown";
  }
}

// A chart as one line: its sheet, the kinds of its groups and the
// references of its series, each sorted (LibreOffice lists the series of an
// area group from the back).
std::string ChartLine(const std::string& sheet, std::vector<std::string> kinds, std::vector<std::string> series) {
  std::sort(kinds.begin(), kinds.end());
  std::sort(series.begin(), series.end());
  std::string line = sheet + "\t";
  for (const std::string& kind : kinds) line += kind + ",";
  for (const std::string& one : series) line += "\t" + one;
  return line;
}

// One line per chart of the workbook: its sheet, the kinds of its groups
// and the references of its series, as SeriesRefs gives them after the
// sheet.
std::multiset<std::string> LibraryCharts(DAziZada& xls) {
  std::multiset<std::string> all;
  for (const auto& [name, chart] : ChartsOf(xls)) {
    std::vector<std::string> kinds;
    for (const IChartOptions& group : chart->Get_ChartOptions()) kinds.push_back(KindName(group));
    std::sort(kinds.begin(), kinds.end());
    std::vector<std::string> series;
    for (int32_t i = 1; i <= chart->Get_SeriesCount(); ++i)
      series.push_back(SeriesRefs(name, *chart->GetSeries(i, true, false, false)).substr(name.size() + 1));
    all.insert(ChartLine(name, kinds, series));
  }
  return all;
}

// The same lines from what the peer script printed of LibreOffice's xlsx
// conversion ("lo\t" and openpyxl_chart_parts' lines).
std::multiset<std::string> PeerCharts(const std::string& out) {
  std::map<std::string, std::vector<std::string>> kinds, series;
  for (const std::string& line : SplitLines(out)) {
    std::vector<std::string> fields;
    std::istringstream words(line);
    for (std::string field; std::getline(words, field, '\t');) fields.push_back(field);
    if (fields.size() < 4 || fields[0] != "lo") continue;
    const std::string chart = fields[1] + "\t" + fields[2];
    if (fields[3] == "group" && fields.size() >= 6) kinds[chart].push_back(fields[5]);
    if (fields[3] == "ser" && fields.size() >= 8) series[chart].push_back(fields[5] + "\t" + fields[6] + "\t" + fields[7]);
    if (fields[3] == "unreadable") kinds[chart].push_back("unreadable");
  }
  std::multiset<std::string> all;
  for (auto& [chart, names] : kinds) all.insert(ChartLine(chart.substr(0, chart.find('\t')), names, series[chart]));
  return all;
}

// An xlsx saved as .xls carries its charts as BIFF8 chart records: the
// chart sheet's and the embedded ones of the kinds the records hold (bar
// and stacked bar, line with a group on the secondary axes, area, pie,
// doughnut, scatter, radar, stock), each with its groups and series, as the
// library reads the copy back (its chart object names a radar group of the
// records a group of no kind, and the stock chart's group the line group
// the records draw it with) and as LibreOffice reads it (converted to xlsx
// and read by openpyxl); xlrd opens it. Nothing is left out.
// The workbook keeps its chart spaces: its charts read as before, and an
// .xls save after the first writes the same file.
TEST(XlsCharts, ChartsOfAnXlsxReachAnXlsCopy) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_charts_xlsxwriter.xlsx")));
  const std::multiset<std::string> before = LibraryCharts(xlsx);
  std::multiset<std::string> expected, read;
  const auto replaced = [](std::string chart, const std::string& from, const std::string& to) {
    if (const size_t at = chart.find(from); at != std::string::npos) chart.replace(at, from.size(), to);
    return chart;
  };
  for (const std::string& chart : before) {
    // The library's chart object names the stock group of a chart space a
    // group of no kind.
    expected.insert(replaced(chart, "unknown", "stockChart"));
    read.insert(replaced(replaced(chart, "unknown", "lineChart"), "radarChart", "unknown"));
  }
  ASSERT_EQ(before.size(), 10u);

  TMemoryStream copy;
  const std::vector<std::string> traced = SavedTraced(xlsx, copy, TFileFormats::Xls);
  for (const std::string& message : traced) EXPECT_EQ(message.find("left out of the copy"), std::string::npos) << message;

  EXPECT_EQ(LibraryCharts(xlsx), before);
  TMemoryStream again;
  xlsx.Save(again, TFileFormats::Xls);
  EXPECT_EQ(WorkbookStream(again.Data()), WorkbookStream(copy.Data()));

  DAziZada reread;
  copy.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(copy, TFileFormats::Xls);
  EXPECT_EQ(LibraryCharts(reread), read);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl") || !::testing_support::PythonHasModule(python, "xlrd") ||
      std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with openpyxl and xlrd, or LibreOffice, not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "libreoffice_xls_charts", copy.Data(), out));
  EXPECT_NE(out.find("xlrd 1\n"), std::string::npos) << out;  // xlrd lists worksheets only
  EXPECT_EQ(PeerCharts(out), expected) << out;
}

// The text of a title or axis title: its definition where cells give it,
// its own text otherwise.
std::string LabelText(const IDataLabel& label) {
  if (!label) return "-";
  if (!label->Get_LabelDefinition().empty()) return platform::Utf16ToUtf8(label->Get_LabelDefinition());
  std::string text;
  for (const TDrawingValue& value : label->Get_LabelValues())
    text += platform::Utf16ToUtf8(value.GetIsDrawingRichString() ? value.GetDrawingRichString().ToString()
                                                                 : value.GetCellValue().ToSimpleString());
  return text;
}

// The looks an xlsx chart sets reach its .xls copy: the labels a series
// shows, the bounds, unit, order, scale, crossing and number format of the
// axes, the chart's and the axes' titles (text and cell reference), and the
// series colours the file gave (which the chart keeps as read); nothing is
// traced. The library reads the looks back from the records, and
// LibreOffice reads them from the copy (converted to xlsx, read by
// openpyxl).
TEST(XlsCharts, LooksOfAnXlsxChartReachAnXlsCopy) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_chart_formats_xlsxwriter.xlsx")));
  TMemoryStream copy;
  const std::vector<std::string> traced = SavedTraced(xlsx, copy, TFileFormats::Xls);
  EXPECT_TRUE(traced.empty()) << ::testing::PrintToString(traced);

  DAziZada reread;
  copy.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(copy, TFileFormats::Xls);
  const std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(reread);
  ASSERT_EQ(charts.size(), 3u);

  IExcelChart& column = *charts[0];
  EXPECT_EQ(LabelText(column.GetTitle()), "Quarterly sales");
  const IChartSeries costs = column.GetSeries(2, false, false, true);
  const TChartSeriesOptions* plain = costs->Get_Options().Item(-1);
  EXPECT_TRUE(!plain || (!plain->FFillOptions && !plain->FLineOptions));
  std::vector<int32_t> labelled;
  for (const IDataLabel& label : column.GetDataLabels())
    if (label->Get_LabelOptions() && label->Get_LabelOptions()->FShowValues) labelled.push_back(label->Get_SeriesIndex());
  EXPECT_EQ(labelled, std::vector<int32_t>{0});
  std::vector<IChartAxis> axes = column.GetChartAxis();
  ASSERT_EQ(axes.size(), 1u);
  const auto* values = dynamic_cast<const TValueAxis*>(axes[0]->Get_ValueAxis());
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(std::make_tuple(values->FMin, values->FMax, values->FMajor), std::make_tuple(0.0, 100.0, 20.0));
  EXPECT_FALSE(values->FAxisOptions.Contains(TValueAxisOption::AutoMin));
  EXPECT_FALSE(values->FAxisOptions.Contains(TValueAxisOption::AutoMajor));
  EXPECT_TRUE(values->FAxisOptions.Contains(TValueAxisOption::AutoMinor));
  EXPECT_EQ(platform::Utf16ToUtf8(values->FNumberFormat), "0.0");
  const auto* categories = dynamic_cast<const TCategoryAxis*>(axes[0]->Get_CategoryAxis());
  ASSERT_TRUE(categories && categories->FRangeOptions);
  EXPECT_TRUE(categories->FRangeOptions->FReverseCategories);

  IExcelChart& line = *charts[1];
  EXPECT_EQ(LabelText(line.GetTitle()), "=Data!$D$1");
  axes = line.GetChartAxis();
  ASSERT_EQ(axes.size(), 1u);
  values = dynamic_cast<const TValueAxis*>(axes[0]->Get_ValueAxis());
  ASSERT_NE(values, nullptr);
  EXPECT_TRUE(values->FAxisOptions.Contains(TValueAxisOption::LogScale));
  EXPECT_FALSE(values->FAxisOptions.Contains(TValueAxisOption::AutoCross));
  // The records hold the bounds and the crossing of a logarithmic axis as
  // powers of ten; they read back as the values they stand for.
  EXPECT_EQ(std::make_tuple(values->FMin, values->FMax, values->FCrossValue), std::make_tuple(1.0, 100000.0, 10.0));
  EXPECT_EQ(LabelText(values->FCaption), "Growth");
  EXPECT_EQ(LabelText(axes[0]->Get_CategoryAxis()->FCaption), "Month");

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl") || !::testing_support::PythonHasModule(python, "xlrd") ||
      std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with openpyxl and xlrd, or LibreOffice, not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "libreoffice_xls_charts", copy.Data(), out));
  std::set<std::string> lines;
  for (const std::string& one : SplitLines(out)) lines.insert(one);
  for (const char* expected : {"lo\tData\t1\ttitle\tQuarterly sales",
                               "lo\tData\t1\tser\t0\tData!$B$1\tData!$A$2:$A$7\tData!$B$2:$B$7\t1",
                               "lo\tData\t1\tscale\tcatAx\t-\tmaxMin\t-\t-\t0",
                               "lo\tData\t1\tscale\tvalAx\t20\tminMax\t-\t0.0\t1",
                               "lo\tData\t2\ttitle\tGrowth",
                               "lo\tData\t2\tscale\tcatAx\t-\tminMax\t-\t-\t10",
                               "lo\tData\t2\tscale\tvalAx\t-\tminMax\t10\t-\t1",
                               "lo\tData\t1\tlook\t0\t-\tFF0000\t0000FF\t-"})
    EXPECT_EQ(lines.count(expected), 1u) << expected << "\n" << out;
  // The bounds of the value axes (after their ids).
  EXPECT_NE(out.find("\t0\t100\t0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\t1\t100000\t0\n"), std::string::npos) << out;
}

// The value axis of a logarithmic scale in an .xls file (LibreOffice's)
// holds its bounds, major unit and crossing as powers of ten: the library
// reads them as the values they stand for, an .xls copy keeps the record as
// it was, and an xlsx copy gives them to its scaling, as the library and
// openpyxl read it back.
TEST(XlsCharts, LogarithmicAxisBoundsReadAsTheValuesTheyStandFor) {
  const auto check = [](IExcelChart& chart, const char* where) {
    SCOPED_TRACE(where);
    const std::vector<IChartAxis> axes = chart.GetChartAxis();
    ASSERT_EQ(axes.size(), 1u);
    const auto* values = dynamic_cast<const TValueAxis*>(axes[0]->Get_ValueAxis());
    ASSERT_NE(values, nullptr);
    EXPECT_TRUE(values->FAxisOptions.Contains(TValueAxisOption::LogScale));
    EXPECT_FALSE(values->FAxisOptions.Contains(TValueAxisOption::AutoMin));
    EXPECT_FALSE(values->FAxisOptions.Contains(TValueAxisOption::AutoMax));
    EXPECT_FALSE(values->FAxisOptions.Contains(TValueAxisOption::AutoMajor));
    EXPECT_FALSE(values->FAxisOptions.Contains(TValueAxisOption::AutoCross));
    EXPECT_EQ(std::make_tuple(values->FMin, values->FMax, values->FMajor, values->FCrossValue),
              std::make_tuple(10.0, 100000.0, 100.0, 1000.0));
  };
  DAziZada xls;
  xls.Open(U16(Fixture("xls_chart_log_axis_libreoffice.xls")));
  std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(xls);
  ASSERT_EQ(charts.size(), 1u);
  check(*charts[0], "read");

  // Every chart record comes back as read (the library's normalisations
  // apart).
  const std::vector<std::string> before = ChartsOnly(
      ChartLines("log", ReadBytes(Fixture("xls_chart_log_axis_libreoffice.xls")), [](TArea a) { return a; }, true));
  TMemoryStream xlsCopy;
  xls.Save(xlsCopy, TFileFormats::Xls);
  EXPECT_EQ(ChartsOnly(ChartLines("log", xlsCopy.Data())), before);
  DAziZada rereadXls;
  xlsCopy.Seek(0, TSeekOrigin::soBeginning);
  rereadXls.Open(xlsCopy, TFileFormats::Xls);
  charts = AllCharts(rereadXls);
  ASSERT_EQ(charts.size(), 1u);
  check(*charts[0], ".xls copy");

  TMemoryStream copy;
  const std::vector<std::string> traced = SavedTraced(xls, copy, TFileFormats::Xlsx);
  EXPECT_TRUE(traced.empty()) << ::testing::PrintToString(traced);
  DAziZada rereadXlsx;
  copy.Seek(0, TSeekOrigin::soBeginning);
  rereadXlsx.Open(copy, TFileFormats::Xlsx);
  charts = AllCharts(rereadXlsx);
  ASSERT_EQ(charts.size(), 1u);
  check(*charts[0], "xlsx copy");

  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl"))
    GTEST_SKIP() << "python3 with openpyxl not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_chart_parts", copy.Data(), out));
  // The bounds, then the unit and base of the value axis, and where the
  // category axis crosses it.
  EXPECT_NE(out.find("\t10\t100000\t0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\tscale\tvalAx\t100\tminMax\t10\t"), std::string::npos) << out;
  EXPECT_NE(out.find("\tscale\tcatAx\t-\tminMax\t-\t-\t1000\n"), std::string::npos) << out;
}

// The looks of the series and points of each chart of an .xls file as its
// records hold them, one line each: "<chart> <series> <point or -> line
// <RRGGBB, none or auto> area <...> marker <back colour or auto>", a
// record the DATAFORMAT does not hold "-" (charts and series counted from 0).
std::vector<std::string> SeriesLookRecords(const std::vector<uint8_t>& file) {
  const std::vector<uint8_t> s = WorkbookStream(file);
  std::vector<std::string> out;
  const auto rgb = [](const std::vector<uint8_t>& d) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", d.at(0), d.at(1), d.at(2));
    return std::string(text);
  };
  int32_t chart = -1;
  int32_t depth = 0;         // inside the DATAFORMAT being read; 0 outside one
  bool awaitBegin = false;   // a DATAFORMAT was read, its BEGIN comes next
  std::string key, line, area, marker;
  for (size_t pos = 0; pos + 4 <= s.size();) {
    const uint16_t id = U16At(s, pos), size = U16At(s, pos + 2);
    const std::vector<uint8_t> d(s.begin() + long(pos + 4), s.begin() + long(std::min(s.size(), pos + 4 + size)));
    pos += 4 + size;
    if (id == 0x0809 && U16At(d, 2) == 0x0020) ++chart;
    if (id == 0x1006) {
      const uint16_t point = U16At(d, 0);
      key = std::to_string(chart) + " " + std::to_string(U16At(d, 2)) + " " +
            (point == 0xFFFF ? std::string("-") : std::to_string(point));
      line = area = marker = "-";
      awaitBegin = true;
      continue;
    }
    if (id == 0x1033 && (awaitBegin || depth > 0)) {
      awaitBegin = false;
      ++depth;
      continue;
    }
    awaitBegin = false;
    if (depth == 0) continue;
    if (id == 0x1034 && --depth == 0) {
      out.push_back(key + " line " + line + " area " + area + " marker " + marker);
      continue;
    }
    if (depth != 1) continue;
    if (id == 0x1007) line = (U16At(d, 8) & 1) ? "auto" : U16At(d, 4) == 5 ? "none" : rgb(d);
    if (id == 0x100A) area = (U16At(d, 10) & 1) ? "auto" : U16At(d, 8) == 0 ? "none" : rgb(d);
    if (id == 0x1009) marker = (U16At(d, 10) & 1) ? "auto" : (U16At(d, 10) & 0x10) ? "none" : rgb({d.begin() + 4, d.end()});
  }
  return out;
}

// The colours and lines an xlsx file (openpyxl's) gives its chart series,
// which the chart keeps as the file's XML, reach an .xls copy as the series'
// and points' line, area and marker formats; nothing is traced. The chart
// keeps its XML: an xlsx save after writes the series' shape properties as
// read. LibreOffice reads the colours from the copy (converted to xlsx, read
// by openpyxl) as it reads them from its own .xls conversion of the file.
TEST(XlsCharts, SeriesColoursAnXlsxFileGaveReachAnXlsCopy) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_chart_series_looks_openpyxl.xlsx")));
  TMemoryStream copy;
  const std::vector<std::string> traced = SavedTraced(xlsx, copy, TFileFormats::Xls);
  EXPECT_TRUE(traced.empty()) << ::testing::PrintToString(traced);

  const std::vector<std::string> records = SeriesLookRecords(copy.Data());
  for (const char* expected : {"0 0 - line 0000FF area FF0000 marker -", "0 1 - line none area 00B050 marker -",
                               "1 0 - line 7030A0 area auto marker FFC000", "2 0 1 line auto area 00B0F0 marker -"})
    EXPECT_EQ(std::count(records.begin(), records.end(), expected), 1) << expected << "\n"
                                                                       << ::testing::PrintToString(records);

  // The kept XML stays with the chart.
  TMemoryStream again;
  xlsx.Save(again, TFileFormats::Xlsx);
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl") || !::testing_support::PythonHasModule(python, "xlrd") ||
      std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with openpyxl and xlrd, or LibreOffice, not available";
  std::string original, resaved;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_parts",
                                               ReadBytes(Fixture("xlsx_chart_series_looks_openpyxl.xlsx")), original));
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_parts", again.Data(), resaved));
  const auto looks = [](const std::string& out) {
    std::vector<std::string> lines;
    for (const std::string& one : SplitLines(out))
      if (one.find("\tlook\t") != std::string::npos) lines.push_back(one);
    return lines;
  };
  EXPECT_EQ(looks(resaved), looks(original));

  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "libreoffice_xls_charts", copy.Data(), out));
  const std::vector<std::string> lines = SplitLines(out);
  for (const char* expected : {"lo\tData\t1\tlook\t0\t-\tFF0000\t0000FF\t-", "lo\tData\t1\tlook\t1\t-\t00B050\tnone\t-"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << expected << "\n" << out;
  // The slice's fill (its border is the chart's), and the line's colour
  // (LibreOffice gives a line's markers the line's colour).
  const auto starting = [&](const std::string& head, const std::string& part) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& one) {
      return one.rfind(head, 0) == 0 && one.find(part, head.size()) != std::string::npos;
    });
  };
  EXPECT_EQ(starting("lo\tData\t3\tlook\t0\t1\t", "00B0F0\t"), 1) << out;
  EXPECT_EQ(starting("lo\tData\t2\tlook\t0\t-\t", "\t7030A0\t"), 1) << out;
}

// The fonts an xlsx chart (xlsxwriter's) gives its title, an axis's labels
// and a series' data labels reach its .xls copy as FONTX records naming
// workbook fonts, which the library reads back (bold 14 pt, italic, red);
// the workbook keeps the fonts it had once the save is done. What the copy
// is not given would be traced, chart by chart, and only where the chart
// sets it: here nothing (the title, legend and plot area placed by hand,
// and the trendline and error bars of the second chart, reach the copy).
// Every chart still reaches the copy.
TEST(XlsCharts, WhatAnXlsxChartSetsBeyondTheRecordsIsTraced) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_chart_extras_xlsxwriter.xlsx")));
  const int32_t fonts = xlsx.Workbook().Globals().Fonts->Count();
  TMemoryStream copy;
  std::vector<std::string> traced = SavedTraced(xlsx, copy, TFileFormats::Xls);
  EXPECT_TRUE(traced.empty()) << ::testing::PrintToString(traced);
  EXPECT_EQ(xlsx.Workbook().Globals().Fonts->Count(), fonts);

  DAziZada reread;
  copy.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(copy, TFileFormats::Xls);
  const std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(reread);
  ASSERT_EQ(charts.size(), 3u);
  IExcelChart& chart = *charts[2];
  const IDataLabel title = chart.GetTitle();
  ASSERT_TRUE(title && title->Get_TextOptions());
  const TZozFont titleFont = title->Get_TextOptions()->Get_Font().FFont;
  EXPECT_EQ(titleFont.FSize20, 280);
  EXPECT_TRUE(titleFont.FStyle.Contains(TZozFontStyles::Bold));
  const std::vector<IChartAxis> axes = chart.GetChartAxis();
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_TRUE(axes[0]->Get_CategoryAxis()->FFont.FFont.FStyle.Contains(TZozFontStyles::Italic));
  EXPECT_FALSE(axes[0]->Get_ValueAxis()->FFont.FFont.FStyle.Contains(TZozFontStyles::Italic));
  std::vector<TUIColor> labelColors;
  for (const IDataLabel& label : chart.GetDataLabels())
    if (label->Get_TextOptions() && label->Get_LabelOptions() && label->Get_LabelOptions()->FShowValues)
      labelColors.push_back(label->Get_TextOptions()->Get_Font().FFont.FColor.ToColor(&reread));
  ASSERT_EQ(labelColors.size(), 1u);
  EXPECT_EQ(std::make_tuple(labelColors[0].Get_R(), labelColors[0].Get_G(), labelColors[0].Get_B()),
            std::make_tuple(255, 0, 0));
}

// The lines make_xlsx_chart_layout.py recorded for a file ("xlsx": what
// the fixture states, "xls": what LibreOffice reads of its own .xls
// conversion of it).
std::vector<std::string> RecordedPlaces(const std::string& file) {
  return RecordedLines("xlsx_chart_layout_answers.txt", file);
}

// "<x mode> <y mode> <w mode> <h mode> <x> <y> <w> <h>" of a place set by
// hand (modes 0 automatic, 1 factor, 2 edge), "auto" without one.
std::string PlaceText(const NullableTChartRelativeRectangle& place) {
  if (!place.HasValue()) return "auto";
  const TChartRelativeRectangle& r = place.Value();
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %d %d %.2f %.2f %.2f %.2f", int(r.FXMode), int(r.FYMode),
                int(r.FWidthMode), int(r.FHeightMode), r.FX1, r.FY1, r.FX2, r.FY2);
  return text;
}

// The places an xlsx chart (xlsxwriter's, make_xlsx_chart_layout.py) sets
// by hand reach its .xls copy: the title's, the axis titles' and a
// point's label's in their TEXT blocks (POS and CRTLAYOUT12), the
// legend's in LEGEND, its POS and CRTLAYOUT12, the plot area's inner
// rectangle in the axis group, its POS and CRTLAYOUT12A, and nothing is
// traced. The library reads every place back, and its .xlsx copy of the
// .xls states them as the fixture does; a chart placed automatically
// stays so. LibreOffice reads the title, legend and plot area of the copy
// where it reads them in its own .xls conversion (it reads no place of
// axis titles or labels from any .xls).
TEST(XlsCharts, PlacesSetByHandInAnXlsxChartReachAnXlsCopy) {
  TXlsCopyOf xls("xlsx_chart_layout_xlsxwriter.xlsx");
  EXPECT_TRUE(xls.Traced.empty()) << ::testing::PrintToString(xls.Traced);
  ASSERT_EQ(xls.Charts.size(), 2u);

  IExcelChart& placed = *xls.Charts[0];
  EXPECT_EQ(PlaceText(placed.GetTitle()->Get_PositionZeroBased()), "2 2 0 0 0.30 0.04 0.00 0.00");
  const std::vector<IChartAxis> axes = placed.GetChartAxis();
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_EQ(PlaceText(axes[0]->Get_CategoryAxis()->FCaption->Get_PositionZeroBased()), "2 2 0 0 0.40 0.90 0.00 0.00");
  EXPECT_EQ(PlaceText(axes[0]->Get_ValueAxis()->FCaption->Get_PositionZeroBased()), "2 2 0 0 0.02 0.35 0.00 0.00");
  EXPECT_EQ(PlaceText(placed.GetChartLegend()->Get_PositionZeroBased()), "2 2 1 1 0.80 0.30 0.15 0.25");
  const TChartPlotAreaPosition area = placed.Get_PlotArea()->Get_Position();
  EXPECT_FALSE(area.IsAutomatic());
  EXPECT_EQ(area.FLayoutTarget, TChartLayoutTarget::Inner);
  EXPECT_EQ(PlaceText(area.FRectangle), "2 2 1 1 0.10 0.15 0.60 0.65");
  std::vector<std::string> labels;
  for (const IDataLabel& label : placed.GetDataLabels())
    if (label->Get_LinkedTo() == TLinkOption::DataLabel)
      labels.push_back(std::to_string(label->Get_SeriesIndex()) + " " + std::to_string(label->Get_DataPointIndex()) +
                       " " + PlaceText(label->Get_PositionZeroBased()));
  EXPECT_EQ(labels, (std::vector<std::string>{"0 -1 auto", "0 2 1 1 0 0 0.05 -0.03 0.00 0.00"}));

  IExcelChart& plain = *xls.Charts[1];
  EXPECT_EQ(PlaceText(plain.GetTitle()->Get_PositionZeroBased()), "auto");
  EXPECT_EQ(PlaceText(plain.GetChartLegend()->Get_PositionZeroBased()), "auto");
  EXPECT_TRUE(plain.Get_PlotArea()->Get_Position().IsAutomatic());

  // The library's .xlsx copy of the .xls states the places as the fixture.
  TMemoryStream again;
  xls.Reread.Save(again, TFileFormats::Xlsx);
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "libreoffice_chart_layout", again.Data(), out));
  EXPECT_EQ(SplitLines(out), RecordedPlaces("xlsx")) << out;

  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice not available";
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "libreoffice_chart_layout", xls.Copy.Data(), out));
  // What a line places, and its x, y, w and h ("-" read as -1).
  const auto numbers = [](const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    std::string what;
    std::vector<double> values;
    for (size_t i = 1; i < words.size(); ++i) {
      if (i + 5 < words.size()) what += (what.empty() ? "" : " ") + words[i];
      else if (i + 4 < words.size()) continue;  // the target
      else values.push_back(words[i] == "-" ? -1 : std::stod(words[i]));
    }
    return std::make_pair(what, values);
  };
  std::map<std::string, std::vector<double>> read, own;
  for (const std::string& line : SplitLines(out)) read.insert(numbers(line));
  for (const std::string& line : RecordedPlaces("xls")) own.insert(numbers(line));
  // The title and the legend's corner where LibreOffice's own .xls puts
  // them (LibreOffice sizes the legend by its points against the object's
  // size, which the chart records do not know); the plot area at the
  // fixture's inner rectangle, which LibreOffice takes for the outer one;
  // the category axis's title where the fixture has it (LibreOffice's own
  // .xls loses both axis titles' places) and the value axis's at its left
  // (LibreOffice lifts a title turned a quarter by its length).
  ASSERT_EQ(read.size(), 5u) << out;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(read["title"].at(i), own["title"].at(i), 0.04) << out;
    EXPECT_NEAR(read["legend"].at(i), own["legend"].at(i), 0.02) << out;
  }
  const double inner[] = {0.10, 0.15, 0.60, 0.65};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(read["plotArea"].at(i), inner[i], 0.03) << out;
  EXPECT_NEAR(read["axis title catAx"].at(0), 0.40, 0.03) << out;
  EXPECT_NEAR(read["axis title catAx"].at(1), 0.90, 0.04) << out;
  EXPECT_NEAR(read["axis title valAx"].at(0), 0.02, 0.03) << out;
}

// The looks of xlsx charts (xlsxwriter's) that the records of an .xls copy
// take beyond a plain colour: a series filled with a gradient (a GELFRAME
// after its AREAFORMAT), labels showing the series' name beside the value
// with their separator (DATALABEXTCONTENTS), and the labels of single
// points, one hidden and one in its own font (TEXT records linked to the
// point, a DATAFORMAT of the point holding what it shows; the font's
// colour in the TEXT record too). Nothing is traced. The library reads
// them back, and LibreOffice reads the copy as it reads the fixture
// itself, but for what it reads of no .xls file.
TEST(XlsCharts, GradientsAndLabelsOfAnXlsxChartReachAnXlsCopy) {
  TXlsCopyOf xls("xlsx_chart_looks_xlsxwriter.xlsx");
  EXPECT_TRUE(xls.Traced.empty()) << ::testing::PrintToString(xls.Traced);
  // GELFRAME, and DATALABEXTCONTENTS of each series' and point's labels.
  EXPECT_EQ(RecordIdsOfCharts(xls.Copy.Data(), {"1066", "086b"}),
            (std::vector<std::string>{"1066", "086b", "086b", "086b", "086b"}));

  ASSERT_EQ(xls.Charts.size(), 2u);
  const IChartSeries series = xls.Charts[0]->GetSeries(1, false, false, true);
  const TChartSeriesOptions* filled = series->Get_Options().Item(-1);
  ASSERT_TRUE(filled && filled->FFillOptions && filled->FFillOptions->Get_Fill());
  const IFillStylePtr style = filled->FFillOptions->Get_Fill()->GetFill(&xls.Reread);
  const auto* gradient = dynamic_cast<const TGradientFill*>(style.get());
  ASSERT_NE(gradient, nullptr);
  std::vector<std::string> stops;
  for (const TDrawingGradientStop& stop : gradient->Get_GradientStops()) stops.push_back(Hex(stop.FColor.ToColor(&xls.Reread)));
  // LibreOffice reads the gradient from red to blue (below); the library
  // reads the stops the other way round.
  std::sort(stops.begin(), stops.end());
  EXPECT_EQ(stops, (std::vector<std::string>{"0000FF", "FF0000"}));

  // "<series> <point> <name> <value> <separator> <deleted> <font colour> <bold>" of each label.
  std::vector<std::string> labels;
  for (const std::shared_ptr<IExcelChart>& chart : xls.Charts)
    for (const IDataLabel& label : chart->GetDataLabels()) {
      const TDataLabelOptions* o = label->Get_LabelOptions();
      if (!o || label->Get_LinkedTo() != TLinkOption::DataLabel) continue;
      const TZozFont font = label->Get_TextOptions() ? label->Get_TextOptions()->Get_Font().FFont : TZozFont::Null();
      const TUIColor color = font.IsNull() ? TUIColor::FromArgb(0, 0, 0) : font.FColor.ToColor(&xls.Reread);
      char text[64];
      std::snprintf(text, sizeof text, "%d %d %d %d '%s' %d ", label->Get_SeriesIndex(), label->Get_DataPointIndex(),
                    o->FShowSeriesName, o->FShowValues, platform::Utf16ToUtf8(o->FSeparator).c_str(), o->FDeleted);
      labels.push_back(text + Hex(color) + (font.FStyle.Contains(TZozFontStyles::Bold) ? " 1" : " 0"));
    }
  EXPECT_EQ(labels, (std::vector<std::string>{"0 -1 1 1 '; ' 0 000000 0", "0 -1 0 1 '' 0 000000 0",
                                              "0 1 0 0 '' 1 000000 0", "0 3 0 1 '' 0 00B050 1"}))
      << ::testing::PrintToString(labels);

  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "libreoffice_chart_looks", xls.Copy.Data(), out));
  // What LibreOffice reads of the fixture itself: the gradient, the labels
  // and the point's font. It shows a deleted label as any other, takes the
  // line's automatic colour from its own palette, and reads the series'
  // name in labels of no .xls file (those of its own .xls conversion show
  // only the value).
  std::ifstream recorded(Fixture("xlsx_chart_looks_answers.txt"));
  std::set<std::string> read;
  for (const std::string& line : SplitLines(out)) read.insert(line);
  for (std::string line; std::getline(recorded, line);) {
    if (line.find(" point 1 ") != std::string::npos || line.find(" fill solid ") != std::string::npos) continue;
    if (const size_t name = line.find(" labels 1 "); name != std::string::npos) line.replace(name, 10, " labels 0 ");
    EXPECT_EQ(read.count(line), 1u) << line << "\n" << out;
  }
}

// The pseudo-series of each chart of an .xls copy that draw a trendline or
// error bars, as olefile reads the records: "<chart> <place> <series index>
// parent <SERPARENT> <trend|errbar> <body>".
std::vector<std::string> PseudoSeries(const std::vector<uint8_t>& copy) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "olefile_chart_pseudo_series", copy, out));
  return SplitLines(out);
}

// The lines LibreOffice's xlsx conversion of a copy gives (the "lo\t" lines
// of openpyxl_chart_extras, the prefix dropped).
std::vector<std::string> LibreOfficeExtras(const std::vector<uint8_t>& copy) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_chart_extras", copy, out));
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(out))
    if (line.rfind("lo\t", 0) == 0) lines.push_back(line.substr(3));
  return lines;
}

// The trendlines and error bars of an xlsx chart (xlsxwriter's,
// make_xlsx_chart_trends.py) reach its .xls copy as the pseudo-series the
// records draw them with: each a SERIES after the chart's series, with a
// data format numbered after them, SERPARENT naming its series from 1 and
// the trendline's kind, order or period, runs and shown equation, or the
// error bars' side, amount kind and amount (bars on both sides two
// series; custom amounts their reference and count, other kinds a count of
// one, as LibreOffice writes them). Nothing is traced. The library
// reads the copy with the series it had (the pseudo-series hang at them)
// and their error bars and trendlines; olefile reads the records, xlrd opens
// the copy, and LibreOffice reads it as it reads its own .xls conversion of
// the fixture.
TEST(XlsCharts, TrendlinesAndErrorBarsReachAnXlsCopy) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_chart_trends_xlsxwriter.xlsx")));
  TMemoryStream copy;
  EXPECT_EQ(SavedTraced(xlsx, copy, TFileFormats::Xls), std::vector<std::string>());

  DAziZada reread;
  copy.Seek(0, TSeekOrigin::soBeginning);
  reread.Open(copy, TFileFormats::Xls);
  {
    const std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(reread);
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_EQ(charts[0]->Get_SeriesCount(), 3);
    ASSERT_EQ(charts[1]->Get_SeriesCount(), 3);
    struct TBars {
      size_t Chart;
      int32_t Series;
      TChartErrorBarDirection Direction;
      TChartErrorBarBarType Side;
      TChartErrorBarErrorType Kind;
      double Amount;
    };
    for (const TBars& want : {TBars{0, 1, TChartErrorBarDirection::Vertical, TChartErrorBarBarType::Plus,
                                    TChartErrorBarErrorType::Percentage, 10.0},
                              TBars{1, 1, TChartErrorBarDirection::Vertical, TChartErrorBarBarType::Both,
                                    TChartErrorBarErrorType::FixedValue, 1.5},
                              TBars{1, 2, TChartErrorBarDirection::Horizontal, TChartErrorBarBarType::Minus,
                                    TChartErrorBarErrorType::StdDev, 1.0},
                              TBars{1, 3, TChartErrorBarDirection::Vertical, TChartErrorBarBarType::Both,
                                    TChartErrorBarErrorType::Custom, 0.0}}) {
      const IChartSeries series = charts[want.Chart]->GetSeries(want.Series, true, false, true);
      const TChartErrorBars* bars = want.Direction == TChartErrorBarDirection::Vertical
                                        ? series->Get_VerticalErrorBars()
                                        : series->Get_HorizontalErrorBars();
      ASSERT_TRUE(bars) << want.Series;
      EXPECT_EQ(bars->FBarType, want.Side) << want.Series;
      EXPECT_EQ(bars->FErrorType, want.Kind) << want.Series;
      EXPECT_EQ(bars->FNumValue, want.Amount) << want.Series;
      if (want.Kind == TChartErrorBarErrorType::Custom) {
        EXPECT_EQ(platform::Utf16ToUtf8(bars->FCustomDefPlus), "=Data!$F$2:$F$7");
        EXPECT_EQ(platform::Utf16ToUtf8(bars->FCustomDefMinus), "=Data!$F$2:$F$7");
      }
    }
  }
  // The records' trendlines, as the .xls chart answers them and as the
  // copy's own xlsx copy carries them.
  TMemoryStream again;
  EXPECT_EQ(SavedTraced(reread, again, TFileFormats::Xlsx), std::vector<std::string>());
  DAziZada back;
  again.Seek(0, TSeekOrigin::soBeginning);
  back.Open(again, TFileFormats::Xlsx);
  for (DAziZada* book : {&reread, &back}) {
    SCOPED_TRACE(book == &reread ? "xls" : "xlsx copy");
    const std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(*book);
    ASSERT_EQ(charts.size(), 2u);
    struct TTrend {
      size_t Chart;
      int32_t Series;
      TChartTrendlineType Kind;
      int32_t Order;
      int64_t Period;
      double Forward, Backward;
      bool Equation;
    };
    for (const TTrend& want : {TTrend{0, 1, TChartTrendlineType::Linear, 0, 0, 0, 0, true},
                               TTrend{0, 2, TChartTrendlineType::Polynomial, 3, 0, 1, 0.5, false},
                               TTrend{0, 3, TChartTrendlineType::MovingAverage, 0, 2, 0, 0, false},
                               TTrend{1, 1, TChartTrendlineType::Exponential, 0, 0, 0, 0, false},
                               TTrend{1, 2, TChartTrendlineType::Power, 0, 0, 0, 0, false},
                               TTrend{1, 3, TChartTrendlineType::Logarithmic, 0, 0, 0, 0, false}}) {
      const IChartTrendline trendline = charts[want.Chart]->GetTrendline(1, want.Series);
      ASSERT_TRUE(trendline) << want.Chart << " " << want.Series;
      EXPECT_EQ(trendline->Get_TrendlineType(), want.Kind) << want.Chart << " " << want.Series;
      if (want.Order > 0) EXPECT_EQ(trendline->Get_Order(), want.Order);
      if (want.Period > 0) EXPECT_EQ(trendline->Get_Period(), want.Period);
      EXPECT_EQ(trendline->Get_Forward(), want.Forward) << want.Chart << " " << want.Series;
      EXPECT_EQ(trendline->Get_Backward(), want.Backward) << want.Chart << " " << want.Series;
      EXPECT_EQ(trendline->Get_DisplayEquation(), want.Equation) << want.Chart << " " << want.Series;
      EXPECT_EQ(trendline->Get_DisplayRSquared(), want.Equation) << want.Chart << " " << want.Series;
    }
    // One subchart of the series there are; a series with no trendline has none.
    EXPECT_THROW(charts[0]->GetTrendline(2, 1), Exception);
    EXPECT_THROW(charts[0]->GetTrendline(1, 4), Exception);
    EXPECT_THROW(charts[0]->GetTrendline(1, 0), Exception);
  }
  {
    const std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(reread);
    EXPECT_EQ(charts[0]->AddSeries(charts[0]->GetSeries(1, true, false, false)), 4);
    EXPECT_EQ(charts[0]->GetTrendline(1, 4), nullptr);
  }

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile") || !::testing_support::PythonHasModule(python, "xlrd") ||
      !::testing_support::PythonHasModule(python, "openpyxl") || std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with olefile, xlrd and openpyxl, or LibreOffice, not available";
  const std::string none = "ffffffffffffffff", zero = "0000000000000000";
  EXPECT_EQ(PseudoSeries(copy.Data()),
            (std::vector<std::string>{
                "0 3 3 parent 1 trend 0001" + none + "0101" + zero + zero,
                "0 4 4 parent 1 errbar 0301010100000000000024400100",
                "0 5 5 parent 2 trend 0003" + none + "0000" + "000000000000f03f" + "000000000000e03f",
                "0 6 6 parent 3 trend 0402" + none + "0000" + zero + zero,
                "1 3 3 parent 1 trend 0101" + none + "0000" + zero + zero,
                "1 4 4 parent 1 errbar 03020101000000000000f83f0100",
                "1 5 5 parent 1 errbar 04020101000000000000f83f0100",
                "1 6 6 parent 2 trend 0301" + none + "0000" + zero + zero,
                "1 7 7 parent 2 errbar 02030101000000000000f03f0100",
                "1 8 8 parent 3 trend 0201" + none + "0000" + zero + zero,
                "1 9 9 parent 3 errbar 030401010000000000000000" "0600",
                "1 10 10 parent 3 errbar 040401010000000000000000" "0600",
            }));
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", copy.Data(), text));
  EXPECT_EQ(text.find("Error"), std::string::npos) << text;
  // LibreOffice reads the copy as it reads its own .xls conversion of the
  // fixture, whose pseudo-series hold the same records: of error bars it
  // reads back only those on both sides of a fixed amount.
  EXPECT_EQ(LibreOfficeExtras(copy.Data()),
            (std::vector<std::string>{
                "Data\t1\tgroup\tlineChart\t-\t-",
                "Data\t1\tser\t0\tData!$B$2:$B$7",
                "Data\t1\ttrend\t0\tlinear\t-\t-\t0\t0\t1\t1",
                "Data\t1\tser\t1\tData!$C$2:$C$7",
                "Data\t1\ttrend\t1\tpoly\t3\t-\t1\t0.5\t0\t0",
                "Data\t1\tser\t2\tData!$D$2:$D$7",
                "Data\t1\ttrend\t2\tmovingAvg\t-\t2\t0\t0\t0\t0",
                "Data\t2\tgroup\tscatterChart\t-\t-",
                "Data\t2\tser\t0\tData!$C$2:$C$7",
                "Data\t2\ttrend\t0\texp\t-\t-\t0\t0\t0\t0",
                "Data\t2\terrbars\t0\ty\tboth\tfixedVal\t1.5",
                "Data\t2\tser\t1\tData!$D$2:$D$7",
                "Data\t2\ttrend\t1\tpower\t-\t-\t0\t0\t0\t0",
                "Data\t2\tser\t2\tData!$E$2:$E$7",
                "Data\t2\ttrend\t2\tlog\t-\t-\t0\t0\t0\t0",
            }));
}

// An .xls chart's trendlines and error bars come back in an .xls copy as the
// pseudo-series LibreOffice wrote (make_xls_chart_kinds.py): olefile reads
// the same records, and LibreOffice reads the same trendlines and error bars.
TEST(XlsCharts, TrendlinesAndErrorBarsOfAnXlsChartComeBackInAnXlsCopy) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile") || !::testing_support::PythonHasModule(python, "openpyxl") ||
      std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with olefile and openpyxl, or LibreOffice, not available";
  const std::string path = Fixture("xls_chart_kinds_libreoffice.xls");
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DAziZada xls;
  xls.Open(U16(path));
  TMemoryStream copy;
  xls.Save(copy, TFileFormats::Xls);
  EXPECT_EQ(PseudoSeries(copy.Data()), PseudoSeries(original));
  EXPECT_EQ(PseudoSeries(copy.Data()).size(), 5u);
  const auto extras = [](const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
      if (line.find("\ttrend\t") != std::string::npos || line.find("\terrbars\t") != std::string::npos)
        kept.push_back(line);
    return kept;
  };
  // What LibreOffice reads of its own file (the percentage bars of the
  // second series it does not read back), it reads of the copy.
  const std::vector<std::string> expected = {
      "Data\t4\ttrend\t0\tlinear\t-\t-\t0\t0\t1\t1",
      "Data\t4\ttrend\t1\tpoly\t3\t-\t1\t0\t0\t0",
      "Data\t5\terrbars\t0\ty\tboth\tfixedVal\t1.5",
  };
  EXPECT_EQ(extras(LibreOfficeExtras(original)), expected);
  EXPECT_EQ(extras(LibreOfficeExtras(copy.Data())), expected);
}

// A series colour set through the workbook on a chart read from xlsx, whose
// series keep their shape properties as the file's XML, reaches an xlsx
// save over the colour the XML gave (the line the XML gave stays), and an
// .xls save; the series not set come back as read. openpyxl reads the copy.
TEST(XlsCharts, SeriesColourSetOnAChartReadFromXlsxIsSaved) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_chart_series_looks_openpyxl.xlsx")));
  std::vector<std::shared_ptr<IExcelChart>> charts = AllCharts(xlsx);
  ASSERT_EQ(charts.size(), 3u);
  IChartSeries costs = charts[0]->GetSeries(2, true, false, true);
  TChartSeriesOptions* options = costs->Get_Options().Item(-1);
  ASSERT_NE(options, nullptr);
  options->FFillOptions = TChartSeriesFillOptions_Create(
      TShapeFill_Create(true, TSolidFill_Create(TDrawingColor::FromRgb(0x70, 0x30, 0xA0))), nullptr, false, false);
  charts[0]->SetSeries(2, costs);

  TMemoryStream xls;
  xlsx.Save(xls, TFileFormats::Xls);
  const std::vector<std::string> records = SeriesLookRecords(xls.Data());
  EXPECT_EQ(std::count(records.begin(), records.end(), "0 1 - line none area 7030A0 marker -"), 1)
      << ::testing::PrintToString(records);

  TMemoryStream copy;
  xlsx.Save(copy, TFileFormats::Xlsx);
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl"))
    GTEST_SKIP() << "python3 with openpyxl not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_chart_parts", copy.Data(), out));
  std::vector<std::string> looks;
  for (const std::string& line : SplitLines(out))
    if (line.find("\tlook\t") != std::string::npos) looks.push_back(line);
  EXPECT_EQ(looks, (std::vector<std::string>{"Data\t1\tlook\t0\t-\tFF0000\t0000FF\t-",
                                             "Data\t1\tlook\t1\t-\t7030A0\tnone\t-",
                                             "Data\t2\tlook\t0\t-\t-\t7030A0\tFFC000",
                                             "Data\t3\tlook\t0\t1\t00B0F0\t-\t-"}));
}

// Deleting a series of an .xls chart whose series have trendlines or error
// bars (make_xls_chart_kinds.py: pseudo-series naming their series by its
// place among all the chart's series): those of the deleted series go with
// it, the others follow their series to its new place in the saved records,
// and the library reads them back at their series.
TEST(XlsCharts, DeletingASeriesTakesItsTrendlinesAndErrorBarsAndRenumbersTheOthers) {
  const std::string trend3 = "trend 0003ffffffffffffffff0000000000000000f03f0000000000000000";
  const std::string trend1 = "trend 0001ffffffffffffffff010100000000000000000000000000000000";
  const std::vector<std::string> chart3 = {"3 1 1 parent 1 " + trend1, "3 3 3 parent 3 " + trend3};
  const std::vector<std::string> chart4 = {"4 1 1 parent 1 errbar 03020101000000000000f83f0100",
                                           "4 2 2 parent 1 errbar 04020101000000000000f83f0100",
                                           "4 4 4 parent 4 errbar 0301010100000000000024400100"};
  const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    size_t Chart;
    int32_t Deleted;
    std::vector<std::string> Records;
    TChartTrendlineType Trend;        // of the series left, for the trendline chart
    TChartErrorBarErrorType BarKind;  // of the series left, for the error-bar chart
  } cases[] = {
      {3, 1, join({"3 1 1 parent 1 " + trend3}, chart4), TChartTrendlineType::Polynomial, {}},
      {3, 2, join({"3 1 1 parent 1 " + trend1}, chart4), TChartTrendlineType::Linear, {}},
      {4, 1, join(chart3, {"4 1 1 parent 1 errbar 0301010100000000000024400100"}), {},
       TChartErrorBarErrorType::Percentage},
      {4, 2, join(chart3, {chart4[0], chart4[1]}), {}, TChartErrorBarErrorType::FixedValue},
  };
  ASSERT_EQ(PseudoSeries(ReadBytes(Fixture("xls_chart_kinds_libreoffice.xls"))), join(chart3, chart4));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Chart) + " " + std::to_string(c.Deleted));
    DAziZada xls;
    xls.Open(U16(Fixture("xls_chart_kinds_libreoffice.xls")));
    AllCharts(xls).at(c.Chart)->DeleteSeries(c.Deleted);
    TMemoryStream copy;
    xls.Save(copy, TFileFormats::Xls);
    EXPECT_EQ(PseudoSeries(copy.Data()), c.Records);

    DAziZada reread;
    copy.Seek(0, TSeekOrigin::soBeginning);
    reread.Open(copy, TFileFormats::Xls);
    const std::shared_ptr<IExcelChart> chart = AllCharts(reread).at(c.Chart);
    ASSERT_EQ(chart->Get_SeriesCount(), 1);
    if (c.Chart == 3) {
      const IChartTrendline read = chart->GetTrendline(1, 1);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->Get_TrendlineType(), c.Trend);
      // The records' trendlines, as the copy's own xlsx copy carries them.
      TMemoryStream again;
      reread.Save(again, TFileFormats::Xlsx);
      DAziZada back;
      again.Seek(0, TSeekOrigin::soBeginning);
      back.Open(again, TFileFormats::Xlsx);
      const std::shared_ptr<IExcelChart> chartBack = AllCharts(back).at(c.Chart);
      ASSERT_EQ(chartBack->Get_SeriesCount(), 1);
      const IChartTrendline trendline = chartBack->GetTrendline(1, 1);
      ASSERT_TRUE(trendline);
      EXPECT_EQ(trendline->Get_TrendlineType(), c.Trend);
    } else {
      const IChartSeries series = chart->GetSeries(1, false, false, true);
      const TChartErrorBars* bars = series->Get_VerticalErrorBars();
      ASSERT_TRUE(bars);
      EXPECT_EQ(bars->FErrorType, c.BarKind);
    }
  }
}

// How empty cells are plotted and whether hidden cells are plotted travel
// between the records' sheet properties and a chart part's dispBlanksAs and
// plotVisOnly, both ways (the LibreOffice fixture plots visible cells only
// and leaves gaps; each case sets both on every chart first). openpyxl reads
// the xlsx copy, olefile the records of the .xls copy of that.
TEST(XlsCharts, HowEmptyAndHiddenCellsArePlottedReachTheOtherFormat) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile") || !::testing_support::PythonHasModule(python, "openpyxl"))
    GTEST_SKIP() << "python3 with olefile and openpyxl not available";
  using P = TPlotEmptyCells;
  const struct {
    std::optional<P> Empty;
    bool ShowHidden;
    const char* Blanks;  // dispBlanksAs
    int Empties;         // the records' value
  } cases[] = {{std::nullopt, false, "gap", 0}, {P::Zero, true, "zero", 1}, {P::Interpolated, false, "span", 2},
               {P::NotPlotted, true, "gap", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Blanks + std::string(c.ShowHidden ? " hidden shown" : ""));
    DAziZada xls;
    xls.Open(U16(Fixture("xls_chart_kinds_libreoffice.xls")));
    if (c.Empty)
      for (const std::shared_ptr<IExcelChart>& chart : AllCharts(xls)) {
        chart->Set_PlotEmptyCells(*c.Empty);
        chart->Set_ShowDataInHiddenRowsAndCols(c.ShowHidden);
      }
    TMemoryStream copy;
    xls.Save(copy, TFileFormats::Xlsx);
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_blanks", copy.Data(), out));
    const std::vector<std::string> parts = SplitLines(out);
    ASSERT_EQ(parts.size(), 5u) << out;
    for (const std::string& line : parts)
      EXPECT_NE(line.find(std::string("\t") + c.Blanks + "\t" + (c.ShowHidden ? "0" : "1")), std::string::npos)
          << line;

    DAziZada xlsx;
    copy.Seek(0, TSeekOrigin::soBeginning);
    xlsx.Open(copy, TFileFormats::Xlsx);
    for (const std::shared_ptr<IExcelChart>& chart : AllCharts(xlsx)) {
      EXPECT_EQ(chart->Get_PlotEmptyCells(), c.Empty.value_or(P::NotPlotted));
      EXPECT_EQ(chart->Get_ShowDataInHiddenRowsAndCols(), c.ShowHidden);
    }
    TMemoryStream back;
    xlsx.Save(back, TFileFormats::Xls);
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_chart_shtprops", back.Data(), out));
    // (The five charts, the radars among them, reach the records of this copy.)
    const std::vector<std::string> records = SplitLines(out);
    ASSERT_EQ(records.size(), 5u) << out;
    for (size_t i = 0; i < records.size(); ++i)
      EXPECT_EQ(records[i], std::to_string(i) + (c.ShowHidden ? " 0 " : " 1 ") + std::to_string(c.Empties));
  }
}

// One line for each data label of a chart (of a whole series, or of a
// point): "<series> <point or -> <shown: v value, c category, s series name,
// p percentage, d deleted> <position> <number format>", and with fonts
// " <size in twentieths><b where bold> <colour RRGGBB>" where it states one.
std::vector<std::string> LabelLines(DAziZada& book, IExcelChart& chart, bool fonts) {
  std::vector<std::string> lines;
  for (const IDataLabel& label : chart.GetDataLabels()) {
    if (!label || label->Get_LinkedTo() != TLinkOption::DataLabel) continue;
    const TDataLabelOptions* o = label->Get_LabelOptions();
    std::string shown;
    if (o) {
      if (o->FShowValues) shown += "v";
      if (o->FShowCategories) shown += "c";
      if (o->FShowSeriesName) shown += "s";
      if (o->FShowPercents) shown += "p";
      if (o->FDeleted) shown += "d";
    }
    const int32_t point = label->Get_DataPointIndex();
    std::string line = std::to_string(label->Get_SeriesIndex()) + " " + (point < 0 ? "-" : std::to_string(point)) +
                       " " + (shown.empty() ? "-" : shown) + " " + (o ? std::to_string(int(o->FPosition)) : "-") +
                       " " +
                       (label->Get_NumberFormat().empty() ? "-" : platform::Utf16ToUtf8(label->Get_NumberFormat()));
    if (fonts && label->Get_TextOptions() && label->Get_TextOptions()->Get_Font().HasValue()) {
      const TZozFont& f = label->Get_TextOptions()->Get_Font().FFont;
      line += " " + std::to_string(f.FSize20) + (f.FStyle.Contains(TZozFontStyles::Bold) ? "b " : " ") +
              Hex(f.FColor.ToColor(&book));
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::vector<std::string>> LabelLinesOfCharts(DAziZada& book, bool fonts) {
  std::vector<std::vector<std::string>> charts;
  for (const auto& chart : AllCharts(book)) charts.push_back(LabelLines(book, *chart, fonts));
  return charts;
}

// The data labels of an .xls chart (LibreOffice's, make_xls_chart_labels.py)
// reach its xlsx copy, of whole series and of single points: what they
// show, where, in which number format, in which font, and a point's label
// hidden; nothing is traced. The library reads them back from the copy,
// the fonts as it reads a chart part's text for an .xls copy (that copy
// states every label as the fixture does: the number format goes into its
// TEXT's AI). openpyxl reads the copy's labels so; LibreOffice, by hand,
// shows the copy's labels as it shows its own .xls (values as 0.0 in bold
// 9 pt red, categories with C's second label hidden, categories and
// percentages outside the slices).
TEST(XlsCharts, DataLabelsOfAnXlsChartReachAnXlsxCopy) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_chart_labels_libreoffice.xls")));
  const std::vector<std::vector<std::string>> labels = LabelLinesOfCharts(xls, true);
  const std::vector<std::string> pie = {"0 - cp 1 -", "0 0 cp 1 -", "0 1 cp 1 -",
                                        "0 2 cp 1 -", "0 3 cp 1 -", "0 4 cp 1 -"};
  const std::vector<std::vector<std::string>> expected = {{"0 - v 0 0.0", "1 - c 0 -"}, pie};
  ASSERT_EQ(LabelLinesOfCharts(xls, false), expected);
  EXPECT_EQ(labels[0][0], "0 - v 0 0.0 180b FF0000");
  // The second point of C hides its label in its DATAFORMAT, which the
  // chart object does not report: the copy states it deleted.
  std::vector<std::vector<std::string>> copied = expected, copiedWithFonts = labels;
  copied[0].push_back("1 1 d 0 -");
  copiedWithFonts[0].push_back("1 1 d 0 -");

  TMemoryStream copy;
  DAziZada reread;
  SaveAndReopen(xls, TFileFormats::Xlsx, copy, reread);
  EXPECT_EQ(LabelLinesOfCharts(reread, false), copied);
  TMemoryStream back;
  DAziZada again;
  SaveAndReopen(reread, TFileFormats::Xls, back, again);
  EXPECT_EQ(LabelLinesOfCharts(again, true), copiedWithFonts);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_labels", copy.Data(), out));
  std::vector<std::string> peer = {
      "chart1.xml\t0\t-\t1\t0\t0\t0\t-\t0.0\t900\t1\tFF0000",
      "chart1.xml\t1\t-\t0\t1\t0\t0\t-\t-\t1000\t0\t000000",
      "chart1.xml\t1\t1\t-\t-\t-\t-\t-\t-\t-\t-\t-",
  };
  for (const char* point : {"-", "0", "1", "2", "3", "4"})
    peer.push_back(std::string("chart2.xml\t0\t") + point + "\t0\t1\t0\t1\toutEnd\t-\t1000\t0\t000000");
  EXPECT_EQ(SplitLines(out), peer) << out;
}


// A chart font as "<size in twentieths>[b][i][u] <colour RRGGBB> <face>",
// "-" where the text states none of its own.
std::string FontText(DAziZada& book, const TZozChartFont& font) {
  if (!font.HasValue() || font.FIsCalculated) return "-";
  const TZozFont& f = font.FFont;
  return std::to_string(f.FSize20) + (f.FStyle.Contains(TZozFontStyles::Bold) ? "b" : "") +
         (f.FStyle.Contains(TZozFontStyles::Italic) ? "i" : "") + (f.FUnderline != TZozUnderline::None ? "u" : "") +
         " " + Hex(f.FColor.ToColor(&book)) + " " + platform::Utf16ToUtf8(f.FName);
}

// One line for each text of a chart, "<text> <font> <rotation>" (the
// rotation as the records state it, "-" for none): the title, the legend,
// the data labels of each series ("labels<series>"), and the labels and
// title of each primary axis ("cat", "val"); without fonts or without
// rotations where asked.
std::vector<std::string> TextLines(DAziZada& book, IExcelChart& chart, bool fonts, bool turns) {
  std::vector<std::string> lines;
  const auto add = [&](const std::string& what, const TZozChartFont& font, const NullableInt32& rotation) {
    std::string line = what;
    if (fonts) line += " " + FontText(book, font);
    if (turns) line += " " + (rotation.HasValue() ? std::to_string(rotation.Value()) : std::string("-"));
    lines.push_back(line);
  };
  const auto text = [&](const std::string& what, const IChartTextOptions& o) {
    add(what, o ? o->Get_Font() : TZozChartFont::Null(), o ? o->Get_Rotation() : NullableInt32());
  };
  if (const IDataLabel title = chart.GetTitle()) text("title", title->Get_TextOptions());
  if (const IChartLegend legend = chart.GetChartLegend()) text("legend", legend->Get_TextOptions());
  for (const IDataLabel& label : chart.GetDataLabels())
    if (label && label->Get_LinkedTo() == TLinkOption::DataLabel && label->Get_DataPointIndex() < 0)
      text("labels" + std::to_string(label->Get_SeriesIndex()), label->Get_TextOptions());
  for (const IChartAxis& pair : chart.GetChartAxis()) {
    if (!pair || pair->Get_Index() != 0) continue;
    for (const auto& [name, axis] : {std::pair<std::string, const TBaseAxis*>{"cat", pair->Get_CategoryAxis()},
                                     std::pair<std::string, const TBaseAxis*>{"val", pair->Get_ValueAxis()}}) {
      if (!axis) continue;
      add(name + " labels", axis->FFont, axis->FTickOptions ? axis->FTickOptions->Get_Rotation() : NullableInt32());
      if (axis->FCaption) text(name + " title", axis->FCaption->Get_TextOptions());
    }
  }
  return lines;
}

// The TEXT records at the top of the charts of the workbook's first sheet
// (held as records), chart by chart: titles and data labels.
std::vector<TChartTextRecord*> FirstSheetChartTexts(DAziZada& book) {
  TDrawing* drawing = book.Workbook().Sheets().Item(0).Notes->Drawing.get();
  std::vector<TChartTextRecord*> texts;
  if (!drawing) return texts;
  ForEachDrawingShape(*drawing, [&](TEscherOPTRecord& opt) {
    ZUzObj* obj = opt.GetObj();
    auto* chart = obj ? dynamic_cast<TZozChart*>(obj->Chart()) : nullptr;
    if (!chart || !chart->Chart || !chart->Chart->ChartCache) return;
    TChartRecordList* top = chart->Chart->ChartCache->Children();
    for (int32_t i = 0; top && i < top->Count(); ++i)
      if (auto* text = dynamic_cast<TChartTextRecord*>(top->Item(i))) texts.push_back(text);
  });
  return texts;
}

// The TEXT record of the title of the first chart of the workbook's first
// sheet, none where there is none.
TChartTextRecord* FirstChartTitle(DAziZada& book) {
  for (TChartTextRecord* text : FirstSheetChartTexts(book))
    if (auto* link = text->FindRec<TChartObjectLinkRecord>();
        link && link->Get_LinkType() == int32_t(TLinkOption::ChartTitle))
      return text;
  return nullptr;
}

// Gives the title of the first chart of the workbook's first sheet runs in
// two fonts of the workbook, as an ALRUNS record after its FONTX: from the
// first character the font fontA names, from the fourth the font fontB
// names.
void GiveTitleRuns(DAziZada& book, uint16_t fontA, uint16_t fontB) {
  TChartTextRecord* title = FirstChartTitle(book);
  ASSERT_TRUE(title && title->Children());
  TChartRecordList& parts = *title->Children();
  for (int32_t k = 0; k < parts.Count(); ++k)
    if (parts.IdAt(k) == XlrChart::FONTX) {
      const TBytes runs = {2, 0, 0, 0, uint8_t(fontA), uint8_t(fontA >> 8), 3, 0, uint8_t(fontB), uint8_t(fontB >> 8)};
      parts.Insert(k + 1, std::make_unique<TChartALRunsRecord>(XlrChart::ALRUNS, runs));
      return;
    }
  FAIL() << "the title states no font";
}

// The texts of an .xls chart (LibreOffice's, make_xls_chart_texts.py)
// reach its xlsx copy in their fonts and turned as they were: the title
// in bold 14 pt dark red, the category axis's labels bold and turned 45
// degrees clockwise and its title in italic 11 pt blue, the value axis's
// labels stacked vertical in 8 pt and its title turned a quarter
// counterclockwise, the legend in bold 9 pt green, the data labels of the
// second series in 8 pt turned 45 degrees counterclockwise; nothing is
// traced. The
// library reads the rotations back from the copy, and the fonts and
// rotations as it reads a chart part's texts for an .xls copy (the
// legend's too, which then states them, upright); openpyxl reads the
// copy's text bodies so, and
// xmllint finds the part well formed. A title of runs in two fonts keeps
// them, run by run, over the title's font. LibreOffice, by hand, shows the
// copy's texts as it shows its own .xls.
TEST(XlsCharts, TextFontsAndRotationsOfAnXlsChartReachAnXlsxCopy) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_chart_texts_libreoffice.xls")));
  std::vector<std::vector<std::string>> source;
  for (const auto& chart : AllCharts(xls)) source.push_back(TextLines(xls, *chart, true, true));
  const std::vector<std::vector<std::string>> expected = {{
      "title 280b C00000 Calibri 0",
      "legend 180b 00B050 Calibri 0",
      "labels1 160 000000 Calibri 45",
      "cat labels 200b 000000 Calibri 135",
      "cat title 220i 0070C0 Calibri 0",
      "val labels 160 000000 Calibri 255",
      "val title 200b 000000 Calibri 90",
  }};
  ASSERT_EQ(source, expected);

  TMemoryStream copy;
  DAziZada reread;
  SaveAndReopen(xls, TFileFormats::Xlsx, copy, reread);
  std::vector<std::vector<std::string>> turns;
  for (const auto& chart : AllCharts(reread)) turns.push_back(TextLines(reread, *chart, false, true));
  const std::vector<std::vector<std::string>> expectedTurns = {
      {"title 0", "legend -", "labels1 45", "cat labels 135", "cat title 0", "val labels 255", "val title 90"}};
  EXPECT_EQ(turns, expectedTurns);
  TMemoryStream back;
  DAziZada again;
  SaveAndReopen(reread, TFileFormats::Xls, back, again);
  std::vector<std::vector<std::string>> fonts, turnsBack;
  for (const auto& chart : AllCharts(again)) {
    fonts.push_back(TextLines(again, *chart, true, false));
    turnsBack.push_back(TextLines(again, *chart, false, true));
  }
  std::vector<std::vector<std::string>> expectedFonts = {{}};
  for (const std::string& line : expected[0]) expectedFonts[0].push_back(line.substr(0, line.rfind(' ')));
  EXPECT_EQ(fonts, expectedFonts);
  std::vector<std::vector<std::string>> expectedTurnsBack = expectedTurns;
  expectedTurnsBack[0][1] = "legend 0";
  EXPECT_EQ(turnsBack, expectedTurnsBack);

  // The title in runs: "Sco" in the title's font, "res" in the category
  // axis title's.
  DAziZada rich;
  rich.Open(U16(Fixture("xls_chart_texts_libreoffice.xls")));
  GiveTitleRuns(rich, 5, 8);
  TMemoryStream richCopy;
  for (const std::string& message : SavedTraced(rich, richCopy, TFileFormats::Xlsx)) ADD_FAILURE() << message;

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  const auto peer = [&](const TMemoryStream& file) {
    std::string out;
    EXPECT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_texts", file.Data(), out));
    return SplitLines(out);
  };
  const std::vector<std::string> texts = {
      "chart1.xml\ttitle\t0\thorz\t1400\t1\t0\t-\tC00000\tCalibri\tScores",
      "chart1.xml\tlegend\t-\t-\t900\t1\t0\t-\t00B050\tCalibri\t-",
      "chart1.xml\tser1 labels\t-2700000\thorz\t800\t0\t0\t-\t000000\tCalibri\t-",
      "chart1.xml\tcatAx1 labels\t2700000\thorz\t1000\t1\t0\t-\t000000\tCalibri\t-",
      "chart1.xml\tcatAx1 title\t0\thorz\t1100\t0\t1\t-\t0070C0\tCalibri\tWho",
      "chart1.xml\tvalAx1 labels\t0\twordArtVert\t800\t0\t0\t-\t000000\tCalibri\t-",
      "chart1.xml\tvalAx1 title\t-5400000\thorz\t1000\t1\t0\t-\t000000\tCalibri\tPoints",
  };
  EXPECT_EQ(peer(copy), texts);
  std::vector<std::string> richTexts = texts;
  richTexts[0] = "chart1.xml\ttitle\t0\thorz\t1400\t1\t0\t-\tC00000\tCalibri\tSco@1400b#C00000+res@1100i#0070C0";
  EXPECT_EQ(peer(richCopy), richTexts);
  for (const TMemoryStream* file : {&copy, &richCopy}) {
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_xmllint_parts", file->Data(), out));
    const std::vector<std::string> lines = SplitLines(out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "xmllint xl/charts/chart1.xml 0"), lines.end()) << out;
    for (const std::string& line : lines)
      if (line.rfind("xmllint ", 0) == 0) EXPECT_EQ(line.back(), '0') << line;
  }
}


// What an .xls chart's text states that a chart part cannot (a font's
// accounting underline or shadow, a rotation of no angle) is named in one
// trace entry a kind and sheet, however many of its charts state it; the
// title keeps the rest of its font (drawn underlined twice) and stands
// upright.
TEST(XlsCharts, WhatAnXlsChartTextStatesBeyondAChartPartIsTraced) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_chart_texts_libreoffice.xls")));
  TChartTextRecord* title = FirstChartTitle(xls);
  ASSERT_TRUE(title);
  auto* fontx = title->FindRec<TChartFontXRecord>();
  ASSERT_TRUE(fontx);
  TZozFont font = xls.GetFont(fontx->Get_FontIndex());
  font.FUnderline = TZozUnderline::DoubleAccounting;
  font.FStyle.Include(TZozFontStyles::Shadow);
  fontx->SetWord(0, xls.AddFont(font));
  title->SetWord(30, 200);
  TMemoryStream copy;
  const std::vector<std::string> traced = SavedTraced(xls, copy, TFileFormats::Xlsx);
  std::vector<std::string> expected;
  for (const char* kind : {"a text rotation of no angle", "the accounting underline of a text",
                           "the outline, shadow or spacing of a text's font"})
    expected.push_back(std::string("The charts of the sheet \"Data\" are saved without ") + kind +
                       ": the charts of the package could not take it.");
  EXPECT_EQ(traced, expected);

  // Labels of two charts of a sheet in fonts underlined as in accounts:
  // one entry.
  DAziZada labels;
  labels.Open(U16(Fixture("xls_chart_labels_libreoffice.xls")));
  int32_t underlined = 0;
  for (TChartTextRecord* text : FirstSheetChartTexts(labels))
    if (auto* labelFont = text->FindRec<TChartFontXRecord>()) {
      TZozFont accounts = labels.GetFont(labelFont->Get_FontIndex());
      accounts.FUnderline = TZozUnderline::SingleAccounting;
      labelFont->SetWord(0, labels.AddFont(accounts));
      ++underlined;
    }
  EXPECT_GE(underlined, 2);
  TMemoryStream labelsCopy;
  EXPECT_EQ(SavedTraced(labels, labelsCopy, TFileFormats::Xlsx),
            std::vector<std::string>{"The charts of the sheet \"Data\" are saved without the accounting underline of "
                                     "a text: the charts of the package could not take it."});

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_texts", copy.Data(), out));
  EXPECT_EQ(SplitLines(out).at(0), "chart1.xml\ttitle\t0\thorz\t1400\t1\t0\tdbl\tC00000\tCalibri\tScores") << out;
}


// The runs of the title of the first chart of the workbook's first sheet
// as its ALRUNS record states them, "<first character> <font>" (see
// FontText); none without one.
std::vector<std::string> FirstTitleRuns(DAziZada& book) {
  std::vector<std::string> lines;
  TChartTextRecord* title = FirstChartTitle(book);
  const auto* runs = title ? title->FindRec<TChartALRunsRecord>() : nullptr;
  if (!runs) return lines;
  for (const TRTFRun& run : runs->Runs(&book))
    lines.push_back(std::to_string(run.FirstChar) + " " + FontText(book, TZozChartFont::Create(run.Font)));
  return lines;
}

// The texts of xlsx charts (xlsxwriter's, make_xlsx_chart_texts_for_xls.py)
// reach their .xls copy turned as they were where the records can hold it:
// the category axis's labels 45 degrees counterclockwise and its title 30
// clockwise, the value axis's labels stacked and its title a quarter
// counterclockwise, the data labels 45 degrees clockwise; the legend in
// bold 9 pt green; the title in its two runs, "Sco" in bold 14 pt dark red
// (the title's own font) and "res" in italic 11 pt blue (ALRUNS: a third
// run at the end of the text, as the record needs three). What they
// cannot hold (labels written East Asian vertical, a title turned upside
// down, in the second chart) is named once a kind and sheet; those labels
// stand turned a quarter clockwise, the title as a vertical axis's title
// stands. In the third chart, labels written top to bottom stand a quarter
// clockwise, those written bottom to top and a title turned three quarters
// clockwise a quarter counterclockwise. The
// library reads it all back from the copy, and its xlsx copy of that copy
// shows the runs to openpyxl as the source does. LibreOffice, converting
// the .xls back to xlsx by hand, kept the rotations and the legend's font
// (the runs and stacked labels it writes to no xlsx, even from an .xls of
// its own; the answers are in the fixture script).
TEST(XlsCharts, TextFontsRotationsAndTitleRunsOfAnXlsxChartReachAnXlsCopy) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_chart_texts_for_xls.xlsx")));
  TMemoryStream copy;
  std::vector<std::string> expectedTraced;
  for (const char* kind :
       {"the vertical writing of an axis's labels", "the rotation of an axis's title beyond a quarter turn"})
    expectedTraced.push_back(std::string("The charts of the sheet \"Data\" are saved without ") + kind +
                             ": the chart records could not take it.");
  EXPECT_EQ(SavedTraced(xlsx, copy, TFileFormats::Xls), expectedTraced);
  copy.Seek(0, TSeekOrigin::soBeginning);
  DAziZada xls;
  xls.Open(copy, TFileFormats::Xls);
  std::vector<std::vector<std::string>> texts;
  for (const auto& chart : AllCharts(xls)) texts.push_back(TextLines(xls, *chart, true, true));
  const std::vector<std::vector<std::string>> expected = {
      {
          "title 280b C00000 Calibri 0",
          "legend 180b 00B050 Calibri 0",
          "labels1 160 000000 Calibri 135",
          "cat labels - 45",
          "cat title - 120",
          "val labels - 255",
          "val title - 90",
      },
      {
          "title - 0",
          "legend - -",
          "cat labels - 180",
          "val labels - 180",
          "val title - 90",
      },
      {
          "title - 0",
          "legend - -",
          "cat labels - 180",
          "cat title - 90",
          "val labels - 90",
      }};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(FirstTitleRuns(xls), (std::vector<std::string>{"0 280b C00000 Calibri", "3 220i 0070C0 Calibri",
                                                           "6 220i 0070C0 Calibri"}));

  TMemoryStream back;
  for (const std::string& message : SavedTraced(xls, back, TFileFormats::Xlsx)) ADD_FAILURE() << message;
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "openpyxl")) GTEST_SKIP() << "python3 with openpyxl not available";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "openpyxl_chart_texts", back.Data(), out));
  const std::vector<std::string> lines = SplitLines(out);
  ASSERT_FALSE(lines.empty()) << out;
  EXPECT_EQ(lines.front(),
            "chart1.xml\ttitle\t0\thorz\t1400\t1\t0\t-\tC00000\tCalibri\tSco@1400b#C00000+res@1100i#0070C0")
      << out;
}

} }  // namespace
}  // namespace dedodiv
