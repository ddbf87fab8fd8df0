// Chart formats of a real .xls read through the chart record classes, and
// charts copied into another workbook keeping their fonts and number
// formats.
//
// xls_chart_formats_libreoffice.xls was made by LibreOffice from a workbook
// python3-xlsxwriter wrote with set series colours, line widths and dashes,
// markers, bar gap and overlap, a doughnut hole and legend positions; the
// script's settings are in xls_chart_formats_answers.txt
// (tests/fixtures/make_xls_chart_formats.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

uint16_t U16At(const std::vector<uint8_t>& d, size_t pos) { return uint16_t(d.at(pos) | d.at(pos + 1) << 8); }

std::vector<uint8_t> WorkbookStream(const std::vector<uint8_t>& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<uint8_t> bytes(size_t(ole.Length()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

struct TRaw {
  uint16_t Id;
  std::vector<uint8_t> Data;
};

// The records of a workbook stream: the globals' fonts and formats, and
// each chart substream (a BOF naming a chart) with its records, in order,
// under the sheet (counted from 1) that is or holds it.
struct TWalked {
  std::vector<std::vector<uint8_t>> Fonts;
  std::map<int32_t, std::u16string> Formats;
  std::vector<std::vector<TRaw>> Charts;
  std::vector<int32_t> SheetOf;

  std::vector<const std::vector<TRaw>*> ChartsOf(int32_t sheet) const {
    std::vector<const std::vector<TRaw>*> out;
    for (size_t i = 0; i < Charts.size(); ++i)
      if (SheetOf[i] == sheet) out.push_back(&Charts[i]);
    return out;
  }
};

std::u16string BiffString16(const std::vector<uint8_t>& d, size_t pos) {
  const size_t count = U16At(d, pos);
  const bool wide = d.at(pos + 2) & 1;
  std::u16string s;
  for (size_t i = 0; i < count; ++i) s += wide ? char16_t(U16At(d, pos + 3 + 2 * i)) : char16_t(d.at(pos + 3 + i));
  return s;
}

TWalked Walk(const std::vector<uint8_t>& file) {
  const std::vector<uint8_t> s = WorkbookStream(file);
  TWalked w;
  std::vector<bool> inChart;
  int32_t sheet = -1;
  for (size_t pos = 0; pos + 4 <= s.size();) {
    const uint16_t id = U16At(s, pos), size = U16At(s, pos + 2);
    std::vector<uint8_t> data(s.begin() + long(pos + 4), s.begin() + long(std::min(s.size(), pos + 4 + size)));
    pos += 4 + size;
    if (id == 0x0809) {
      if (inChart.empty()) ++sheet;
      inChart.push_back(U16At(data, 2) == 0x0020);
      if (inChart.back()) {
        w.Charts.emplace_back();
        w.SheetOf.push_back(sheet);
      }
      continue;
    }
    if (id == 0x000A) {
      if (!inChart.empty()) inChart.pop_back();
      continue;
    }
    if (inChart.size() == 1 && id == 0x0031) w.Fonts.push_back(data);
    if (inChart.size() == 1 && id == 0x041E) w.Formats[U16At(data, 0)] = BiffString16(data, 2);
    if (!inChart.empty() && inChart.back()) w.Charts.back().push_back({id, std::move(data)});
  }
  return w;
}

// A font as the FONT record gives it: height, attributes, colour, weight,
// underline and name.
std::string FontOf(const TWalked& w, int32_t index) {
  const int32_t position = index < 4 ? index : index - 1;
  if (index == 4 || position < 0 || position >= int32_t(w.Fonts.size())) return "no font " + std::to_string(index);
  const std::vector<uint8_t>& d = w.Fonts[size_t(position)];
  std::string name;
  const bool wide = d.at(15) & 1;
  for (size_t i = 0; i < d.at(14); ++i) name += char(wide ? d.at(16 + 2 * i) : d.at(16 + i));
  return std::to_string(U16At(d, 0)) + "/" + std::to_string(U16At(d, 2) & 0xFFFE) + "/" + std::to_string(U16At(d, 4)) +
         "/" + std::to_string(U16At(d, 6)) + "/" + std::to_string(d.at(10)) + "/" + name;
}

std::unique_ptr<TBaseRecord> Typed(const TRaw& raw) {
  std::unique_ptr<TContinueRecord> chain;
  return CreateChartRecord(raw.Id, raw.Data, chain, nullptr, nullptr);
}

TEST(XlsChartFormats, ChartsLibreOfficeWroteReadAsTheScriptSetThem) {
  const TWalked file = Walk(ReadBytes(Fixture("xls_chart_formats_libreoffice.xls")));
  std::ifstream f(Fixture("xls_chart_formats_answers.txt"));
  ASSERT_TRUE(f) << "xls_chart_formats_answers.txt is missing";
  ASSERT_EQ(file.Charts.size(), 3u);
  const std::map<std::string, TChartLegendPlacement> legends = {{"bottom", TChartLegendPlacement::Bottom},
                                                                 {"top", TChartLegendPlacement::Top},
                                                                 {"right", TChartLegendPlacement::Right},
                                                                 {"left", TChartLegendPlacement::Left}};
  const std::map<std::string, TLineDashing> dashes = {{"solid", TLineDashing::Solid},
                                                       {"dash", TLineDashing::LongDashGEL},
                                                       {"round_dot", TLineDashing::DashSys},
                                                       {"dash_dot", TLineDashing::LongDashDotGEL}};
  const std::map<std::string, int32_t> markers = {{"square", 1}, {"diamond", 2}, {"triangle", 3}, {"circle", 8}};
  const auto rgb = [](const std::string& hex) {
    const uint32_t v = uint32_t(std::stoul(hex, nullptr, 16));
    return TUIColor::FromArgb(255, int32_t(v >> 16), int32_t((v >> 8) & 0xFF), int32_t(v & 0xFF));
  };

  int checked = 0;
  for (std::string line; std::getline(f, line);) {
    SCOPED_TRACE(line);
    std::istringstream in(line);
    std::string what;
    int chart = 0;
    in >> what >> chart;
    ASSERT_GE(chart, 1);
    const std::vector<TRaw>& records = file.Charts.at(size_t(chart - 1));
    if (what == "chart") {
      std::string kind, word;
      in >> kind;
      while (in >> word) {
        int value = 0;
        std::string position;
        if (word == "legend") {
          in >> position;
        } else {
          in >> value;
        }
        for (const TRaw& raw : records) {
          std::unique_ptr<TBaseRecord> record = Typed(raw);
          if (auto* legend = dynamic_cast<TChartLegendRecord*>(record.get()); legend && word == "legend") {
            EXPECT_EQ(legend->LegendType(nullptr), legends.at(position));
            ++checked;
          }
          if (auto* bar = dynamic_cast<TChartBarRecord*>(record.get())) {
            if (word == "gap") {
              EXPECT_EQ(bar->Get_CategoriesOverlap(), value);
              ++checked;
            }
            // The binary file counts the overlap the other way round from
            // the chart part the script wrote (both peers write -30 as 30).
            if (word == "overlap") {
              EXPECT_EQ(bar->Get_BarOverlap(), -value);
              ++checked;
            }
          }
          if (auto* pie = dynamic_cast<TChartPieRecord*>(record.get()); pie && word == "hole") {
            EXPECT_EQ(pie->Get_DonutRadius(), value);
            ++checked;
          }
        }
      }
      continue;
    }
    // The formats of the whole series: below its DATAFORMAT of point -1.
    int series = 0;
    in >> series;
    std::vector<std::unique_ptr<TBaseRecord>> formats;
    int seen = 0, depth = 0, formatDepth = -1;
    for (const TRaw& raw : records) {
      if (raw.Id == 0x1033) ++depth;
      if (raw.Id == 0x1034 && --depth <= formatDepth) formatDepth = -1;
      if (raw.Id == 0x1003) ++seen;
      std::unique_ptr<TBaseRecord> record = Typed(raw);
      if (auto* point = dynamic_cast<TChartDataFormatRecord*>(record.get()))
        formatDepth = seen == series && point->Get_PointNumber() == -1 ? depth : -1;
      else if (formatDepth >= 0 && depth > formatDepth)
        formats.push_back(std::move(record));
    }
    ASSERT_FALSE(formats.empty());
    std::string word;
    while (in >> word) {
      for (const auto& record : formats) {
        if (auto* area = dynamic_cast<TChartAreaFormatRecord*>(record.get()); area && word == "fill") {
          std::string hex;
          std::istringstream(line.substr(line.find("fill ") + 5)) >> hex;
          EXPECT_EQ(TChartBaseRecord::ColorFromLong(area->Get_ForeColor()), rgb(hex));
          ++checked;
        }
        if (auto* lineFormat = dynamic_cast<TChartLineFormatRecord*>(record.get()); lineFormat && word == "line") {
          std::string hex, dash;
          double width = 0;
          std::istringstream(line.substr(line.find("line ") + 5)) >> hex >> width >> dash;
          const ILineStylePtr style = lineFormat->GetLineFormat()->Get_Line()->Get_LineStyle();
          EXPECT_EQ(dynamic_cast<TSolidFill&>(*style->Get_Fill()).Get_Color(),
                    TDrawingColor::FromColor(rgb(hex)));
          // The file has four weights; LibreOffice takes a neighbour.
          EXPECT_LE(std::abs(style->Get_Width().Value() - width * 12700), 12700.0);
          EXPECT_EQ(style->Get_Dashing().Value(), dashes.at(dash));
          EXPECT_TRUE(lineFormat->GetLineFormat()->Get_Line()->Get_HasLine());
          ++checked;
        }
        if (auto* marker = dynamic_cast<TChartMarkerFormatRecord*>(record.get()); marker && word == "marker") {
          std::string type;
          int size = 0;
          std::istringstream(line.substr(line.find("marker ") + 7)) >> type >> size;
          EXPECT_EQ(marker->Get_MarkerType(), markers.at(type));
          EXPECT_EQ(marker->Get_MarkerSize(), size * 20) << "twips";
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, 13) << "every setting of the script found its record";
}

// The fonts and number formats that a chart's records name, resolved in the
// file's own tables: FONTX, each run of ALRUNS, FBI and IFMT.
std::vector<std::string> NamedFontsAndFormats(const TWalked& w, const std::vector<TRaw>& chart) {
  std::vector<std::string> out;
  for (const TRaw& raw : chart) {
    if (raw.Id == 0x1026) out.push_back("fontx " + FontOf(w, U16At(raw.Data, 0)));
    if (raw.Id == 0x1060) out.push_back("fbi " + FontOf(w, U16At(raw.Data, 8)));
    if (raw.Id == 0x1050)
      for (size_t k = 0; k < U16At(raw.Data, 0); ++k) out.push_back("run " + FontOf(w, U16At(raw.Data, 4 + 4 * k)));
    if (raw.Id == 0x104E) {
      const int32_t index = U16At(raw.Data, 0);
      const auto it = w.Formats.find(index);
      std::u16string text = it != w.Formats.end() ? it->second : TFormatRecordList::XlsBuiltInFormats(index);
      out.push_back("ifmt " + std::string(text.begin(), text.end()));
    }
  }
  return out;
}

TEST(XlsChartFormats, ChartsCopiedIntoAnotherWorkbookKeepTheirFontsAndFormats) {
  // Chart sheets of an Excel file (chart fonts, text fonts and rich-text
  // runs) and a LibreOffice sheet with embedded charts (axis number
  // formats) go into a workbook with other fonts and formats.
  const std::string excel = Fixture("../corpus/poi/12843-1.xls");
  const std::string office = Fixture("xls_charts_libreoffice.xls");
  const TWalked excelFile = Walk(ReadBytes(excel));
  const TWalked officeFile = Walk(ReadBytes(office));
  DAziZada dest;
  dest.Open(U16(Fixture("xls_chart_formats_libreoffice.xls")));
  const int32_t destSheets = dest.Get_SheetCount();
  DAziZada fromExcel;
  fromExcel.Open(U16(excel));
  DAziZada fromOffice;
  fromOffice.Open(U16(office));
  // Sheet 8 is the first chart sheet, sheet 38 the one with rich-text runs.
  dest.InsertAndCopySheets(8, destSheets + 1, 1, &fromExcel);
  dest.InsertAndCopySheets(38, destSheets + 2, 1, &fromExcel);
  dest.InsertAndCopySheets(1, destSheets + 3, 1, &fromOffice);
  TMemoryStream out;
  dest.Save(out, TFileFormats::Xls);
  const std::vector<uint8_t> copy = out.Data();
  const TWalked copied = Walk(copy);

  // The copies are the last three sheets: the two chart sheets, then the
  // sheet with the embedded charts.
  struct TPair {
    const TWalked* From;
    int32_t FromSheet, ToSheet;
  };
  int runs = 0, fbis = 0, ifmts = 0;
  for (const TPair& p : {TPair{&excelFile, 8, destSheets + 1}, TPair{&excelFile, 38, destSheets + 2},
                         TPair{&officeFile, 1, destSheets + 3}}) {
    SCOPED_TRACE(p.ToSheet);
    const auto sources = p.From->ChartsOf(p.FromSheet);
    const auto copies = copied.ChartsOf(p.ToSheet);
    ASSERT_FALSE(sources.empty());
    ASSERT_EQ(copies.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
      // Font bases of a chart sheet are written back with the records no
      // part takes, so the order may differ; what each record names may not.
      std::vector<std::string> names = NamedFontsAndFormats(*p.From, *sources[i]);
      std::vector<std::string> copiedNames = NamedFontsAndFormats(copied, *copies[i]);
      std::sort(names.begin(), names.end());
      std::sort(copiedNames.begin(), copiedNames.end());
      EXPECT_EQ(copiedNames, names) << "chart " << i;
      for (const std::string& n : names) {
        runs += n.rfind("run ", 0) == 0;
        fbis += n.rfind("fbi ", 0) == 0;
        ifmts += n.rfind("ifmt ", 0) == 0;
      }
    }
  }
  EXPECT_GT(runs, 0);
  EXPECT_GT(fbis, 0);
  EXPECT_GT(ifmts, 0);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd")) GTEST_SKIP() << "python3 with xlrd not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", copy, text));
  EXPECT_EQ(text.find("Error"), std::string::npos) << text;
}

} }  // namespace
}  // namespace dedodiv
