// Chart parts read into the chart model and written back: real parts of the
// corpus through the cycle (nothing they hold is lost, a second cycle
// writes the same text), the reading and writing rules of single elements
// (defaults, alternate content, ranges brought into the schema's bounds),
// references that do not parse, caches computed anew from the cells, and
// the evaluated ranges the charts of one save share.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../chart/xlsx_chart_test_support.h"
#include "platform/utf.h"
#include "spreadsheet/chart/chart_values.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/kept_xml_text.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/drawingml/xlsx_chart_reader.h"
#include "spreadsheet/drawingml/xlsx_chart_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using xlsx_chart_test::NewBook;

const std::string kRoot =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:c14=\"http://schemas.microsoft.com/office/drawing/2007/8/2/chart\">";

// Reads a chart part given as text.
std::unique_ptr<TXlsxChartSpace> ReadText(const std::string& xml, TXlsxChartReader::TFormulaParser parse = nullptr) {
  TMemoryStream stream;
  StreamWriteAll(stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  TOpenXmlReader reader(stream, false);
  reader.DefaultNamespace = reader.OpenXmlNamespaces->ChartNamespace;
  auto space = std::make_unique<TXlsxChartSpace>();
  TXlsxChartReader chartReader(reader, std::move(parse));
  ReadPartRoots(reader, u"chartSpace", [&] { chartReader.ReadChartSpace(*space); });
  return space;
}

std::unique_ptr<TXlsxChartSpace> ReadPart(const std::string& inner, TXlsxChartReader::TFormulaParser parse = nullptr) {
  return ReadText("<?xml version=\"1.0\"?>" + kRoot + inner + "</c:chartSpace>", std::move(parse));
}

// The part as the writer writes it; ranges are the references evaluated
// for the save's charts written before it.
std::string Write(const TXlsxChartSpace& space, TDrawingWorkbook* xls = nullptr, IFormulaPrintGlobals* print = nullptr,
                  TChartRangeCache* ranges = nullptr) {
  TMemoryStream stream;
  TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(stream, false);
  TXlsxChartWriter writer(w, xls, 1, print);
  writer.Ranges = ranges;
  writer.WriteChartPart(space);
  w.Flush();
  // Empty elements compare in their short form.
  std::string text(stream.Data().begin(), stream.Data().end());
  for (size_t at = text.find(" />"); at != std::string::npos; at = text.find(" />", at)) text.erase(at, 1);
  return text;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// --- real parts through the cycle ---

struct TPartSummary {
  std::map<std::u16string, int> DrawingTags;  // a: elements, by local name
  std::vector<std::u16string> Formulas;        // text of every f
  std::vector<std::u16string> Values;          // text of every v
  std::vector<std::u16string> ChartTags;       // c: element names, in order
};

// A number in its shortest exact form (a value cached as 1.1000000000000001
// is written back as 1.1, the same number); any other text as it stands.
std::u16string SameNumber(const std::u16string& text) {
  const std::string bytes = platform::Utf16ToUtf8(text);
  char* end = nullptr;
  const double d = std::strtod(bytes.c_str(), &end);
  if (bytes.empty() || end != bytes.c_str() + bytes.size()) return text;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", d);
  return platform::Utf8ToUtf16(buffer);
}

TPartSummary Summarize(const std::u16string& xml) {
  TPartSummary s;
  std::vector<KeptXml::TKeptTag> tags;
  EXPECT_TRUE(KeptXml::ScanTags(xml, tags));
  for (size_t i = 0; i < tags.size(); ++i) {
    const KeptXml::TKeptTag& t = tags[i];
    if (t.Closing) continue;
    const size_t nameStart = t.Begin + 1;
    const std::u16string_view raw(xml.data() + nameStart, t.LocalName.data() - (xml.data() + nameStart));
    // Chart elements come with the prefix c or none (a part in the default
    // namespace).
    const bool chart = raw == u"c:" || raw.empty();
    if (raw == u"a:") s.DrawingTags[std::u16string(t.LocalName)]++;
    if (chart) s.ChartTags.emplace_back(t.LocalName);
    if (!t.SelfClosing && (t.LocalName == u"f" || t.LocalName == u"v") && chart && i + 1 < tags.size()) {
      std::u16string text(xml.substr(t.End, tags[i + 1].Begin - t.End));
      if (t.LocalName == u"f") s.Formulas.push_back(text);
      else s.Values.push_back(SameNumber(text));
    }
  }
  return s;
}

std::string ReadZipMember(const std::filesystem::path& file, const std::u16string& part) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMemoryStream stream;
  StreamWriteAll(stream, bytes.data(), int64_t(bytes.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  bool strict = false;
  TOpenXmlReader reader(stream, false, u"", {}, false, false, strict);
  UString type;
  std::vector<uint8_t> data = reader.GetPart(part, type);
  return std::string(data.begin(), data.end());
}

// The text without namespace declarations, which kept elements may spell
// and place differently from cycle to cycle.
std::string WithoutDeclarations(std::string text) {
  for (size_t at = text.find(" xmlns"); at != std::string::npos; at = text.find(" xmlns", at)) {
    const size_t open = text.find('"', at);
    const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close == std::string::npos) break;
    text.erase(at, close + 1 - at);
  }
  return text;
}

// Elements the writer may leave out where the part stated their default, or
// writes anew.
bool MayDiffer(const std::u16string& name) {
  static const std::u16string kNames[] = {u"ptCount", u"gapDepth", u"overlap", u"layout", u"style", u"lang",
                                          u"marker",  u"smooth",   u"invertIfNegative", u"explosion", u"shape",
                                          u"formatCode", u"dLblPos", u"sizeRepresents", u"splitType", u"perspective",
                                          u"hPercent", u"depthPercent", u"logBase", u"majorUnit", u"minorUnit",
                                          u"tickLblSkip", u"tickMarkSkip", u"crosses", u"crossesAt", u"separator"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

TEST(XlsxChartPart, CorpusPartsKeepEverythingThroughTheCycle) {
  const std::filesystem::path corpus = std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi";
  struct TCase {
    const char* File;
    const char16_t* Part;
  };
  const TCase cases[] = {
      {"123233_charts.xlsx", u"/xl/charts/chart1.xml"}, {"123233_charts.xlsx", u"/xl/charts/chart2.xml"},
      {"123233_charts.xlsx", u"/xl/charts/chart3.xml"}, {"123233_charts.xlsx", u"/xl/charts/chart4.xml"},
      {"WithChartSheet.xlsx", u"/xl/charts/chart1.xml"}, {"57362.xlsx", u"/xl/charts/chart1.xml"},
      {"chartTitle_withTitle.xlsx", u"/xl/charts/chart1.xml"}, {"DataTableCities.xlsx", u"/xl/charts/chart1.xml"},
      {"45540_classic_Header.xlsx", u"/xl/charts/chart1.xml"}, {"64450.xlsx", u"/xl/charts/chart1.xml"},
      {"60509.xlsx", u"/xl/charts/chart1.xml"}, {"clone_sheet.xlsx", u"/xl/charts/chart1.xml"},
      {"../../fixtures/xlsx_charts_xlsxwriter.xlsx", u"/xl/charts/chart6.xml"},
      {"../../fixtures/xlsx_charts_xlsxwriter.xlsx", u"/xl/charts/chart9.xml"},
      {"../../fixtures/xlsx_charts_libreoffice.xlsx", u"/xl/charts/chart3.xml"},
      {"../../fixtures/xlsx_charts_libreoffice.xlsx", u"/xl/charts/chart9.xml"},
      {"../../fixtures/xlsx_charts_openpyxl.xlsx", u"/xl/charts/chart1.xml"},
  };
  int checked = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " " + platform::Utf16ToUtf8(c.Part));
    std::string original;
    try {
      original = ReadZipMember(corpus / c.File, c.Part);
    } catch (const EDedoDivException&) {
      continue;  // the file names its charts otherwise
    }
    if (original.empty()) continue;
    std::unique_ptr<TXlsxChartSpace> space = ReadText(original);
    const std::string written = Write(*space);
    // Further cycles write the same text (the first may still respell the
    // namespace declarations of the properties kept as read).
    const std::string again = Write(*ReadText(written));
    EXPECT_EQ(WithoutDeclarations(Write(*ReadText(again))), WithoutDeclarations(again));

    const TPartSummary before = Summarize(platform::Utf8ToUtf16(original));
    const TPartSummary after = Summarize(platform::Utf8ToUtf16(written));
    EXPECT_EQ(after.DrawingTags, before.DrawingTags) << "shape and text properties";
    EXPECT_EQ(after.Formulas, before.Formulas);
    EXPECT_EQ(after.Values, before.Values);
    // Every element of the part is written back, save defaults.
    std::map<std::u16string, int> beforeTags, afterTags;
    for (const auto& t : before.ChartTags) beforeTags[t]++;
    for (const auto& t : after.ChartTags) afterTags[t]++;
    for (const auto& [name, n] : beforeTags)
      if (!MayDiffer(name)) EXPECT_LE(n, afterTags[name]) << platform::Utf16ToUtf8(name);
    ++checked;
  }
  EXPECT_GE(checked, 13);
}

// The main road: the charts of the fixtures read against their workbook, a
// column inserted before D, written again. Every reference names the cells
// that moved (as openpyxl read them before, shifted), and every value cache
// holds what the cells hold now.
TEST(XlsxChartPart, FixtureChartsFollowAnInsertedColumnWithFreshCaches) {
  const std::filesystem::path dir(MARKVANE_FIXTURES);
  std::ifstream answers(dir / "xlsx_charts_openpyxl.txt");
  ASSERT_TRUE(answers) << "xlsx_charts_openpyxl.txt";
  std::map<std::pair<std::string, std::string>, std::vector<std::vector<std::string>>> series;
  for (std::string line; std::getline(answers, line);) {
    std::vector<std::string> words;
    for (size_t at = 0; at < line.size();) {
      const size_t end = std::min(line.find(' ', at), line.size());
      words.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    if (words.size() == 7 && words[2] == "ser") series[{words[0], words[1]}].push_back({words[4], words[5], words[6]});
  }
  ASSERT_FALSE(series.empty());

  // A reference as it reads after the insertion: unquoted, columns from D on
  // one to the right.
  auto shifted = [](std::string ref) {
    ref.erase(std::remove(ref.begin(), ref.end(), '\''), ref.end());
    for (size_t i = 0; i + 1 < ref.size(); ++i)
      if (ref[i] == '$' && ref[i + 1] >= 'D' && ref[i + 1] <= 'Y' && i + 2 < ref.size() && ref[i + 2] == '$')
        ref[i + 1] = char(ref[i + 1] + 1);
    return ref;
  };
  int refs = 0, caches = 0;
  for (const char* file : {"xlsx_charts_xlsxwriter.xlsx", "xlsx_charts_openpyxl.xlsx", "xlsx_charts_libreoffice.xlsx"}) {
    SCOPED_TRACE(file);
    DAziZada book;
    book.Open(platform::Utf8ToUtf16((dir / file).string()));
    book.Set_ActiveSheet(1);
    DAziZada* xls = &book;
    auto parse = [xls](const UString& text) {
      TFormulaConvertTextToInternal parser(xls, 1, true, u"=" + text, true, false, true, xls->GetSheetName(1),
                                           TFmReturnType::Ref, false);
      parser.Parse();
      return parser.GetTokens();
    };
    std::vector<std::pair<std::string, std::unique_ptr<TXlsxChartSpace>>> spaces;
    for (const auto& [key, list] : series) {
      if (key.first != file) continue;
      spaces.emplace_back(key.second, ReadText(ReadZipMember(dir / file, u"/" + platform::Utf8ToUtf16(key.second)), parse));
    }
    ASSERT_FALSE(spaces.empty());
    book.InsertAndCopyRange(TXlsCellRange::Create(1, 4, 1, 4), 1, 4, 1, TZozInsertMode::ShiftColRight,
                            TRangeCopyMode::None);
    TSheetInfo info = xlsx_chart_test::InfoFor(book, 0);
    for (auto& [part, space] : spaces) space->ArrangeInsertRange(xlsx_chart_test::ColumnsFrom(3, 1), 0, 1, info);
    book.Recalc();
    xlsx_chart_test::TBookPrintCells cells(book);
    for (auto& [part, space] : spaces) {
      SCOPED_TRACE(part);
      const std::string out = Write(*space, &book, cells.PrintGlobals());
      for (const std::vector<std::string>& refsOfSeries : series[{file, part}]) {
        for (const std::string& r : refsOfSeries) {
          if (r == "-") continue;
          EXPECT_TRUE(Has(out, "<c:f>" + shifted(r) + "</c:f>")) << shifted(r) << "\n" << out;
          ++refs;
        }
        // The values now: one point per cell of the moved column.
        const std::string val = shifted(refsOfSeries[2]);
        const size_t at = out.find("<c:f>" + val + "</c:f><c:numCache>");
        if (at == std::string::npos) continue;
        const size_t end = out.find("</c:numCache>", at);
        const std::string cache = out.substr(at, end - at);
        const size_t bang = val.find('!');
        const int col = val[bang + 2] - 'A' + 1;
        const int first = std::stoi(val.substr(bang + 4, val.find(':') - bang - 4));
        const int last = std::stoi(val.substr(val.rfind('$') + 1));
        std::string expected;
        for (int row = first; row <= last; ++row) {
          const TCellValue v = book.GetCellValue(row, col);
          if (v.IsEmpty()) continue;
          expected += "<c:pt idx=\"" + std::to_string(row - first) + "\"><c:v>" +
                      platform::Utf16ToUtf8(TXlsxChartWriter::NumberText(v.AsNumber())) + "</c:v></c:pt>";
        }
        EXPECT_TRUE(Has(cache, expected)) << expected << "\n" << cache;
        ++caches;
      }
    }
  }
  EXPECT_GE(refs, 60);
  EXPECT_GE(caches, 20);
}

// A cache point's number is written from a buffer where it can be: whole
// numbers and numbers whose shortest form has at most 15 digits. Its text
// must be the one NumberText gives, at every magnitude, across the bounds of
// that road (1E-3, 1E14, zero and its sign) and for numbers whose 15-digit
// text reads back as another number; the road must be taken by the common
// ones.
TEST(XlsxChartPart, PointNumbersTakeTheTextOfEveryNumberAtEveryMagnitude) {
  std::vector<double> values = {0.1 + 0.2, 1.0 / 3, 0.001, 0.0010000000000000002, 0.0009999999999999998, 1e14,
                                99999999999999.0, 99999999999999.98, 1e14 + 0.5, 123456789012345.6, 2147483648.0,
                                4503599627370497.0, 9007199254740993.0, 1e-5, 1.5e-300, 1e300, 0.0, -0.0,
                                std::nan(""), HUGE_VAL, 5e-324};
  const double mantissas[] = {1.0, 1.5, 9.99, 1.23456789012345, 9.99999999999999, 1.234567890123456,
                              1.2345678901234567};
  for (const double mantissa : mantissas)
    for (int decade = -6; decade <= 16; ++decade) {
      const double v = mantissa * std::pow(10.0, decade);
      values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)});
    }
  for (size_t i = 0, count = values.size(); i < count; ++i) values.push_back(-values[i]);
  for (const double v : values) {
    std::array<char16_t, 24> text;
    const size_t length = TXlsxChartWriter::NumberText(v, text);
    if (length == 0) continue;
    EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(text.data(), length)),
              platform::Utf16ToUtf8(TXlsxChartWriter::NumberText(v)))
        << v;
  }
  for (const double common : {1.0, 10000.0, -7.0, 0.5, 194095.48, -2.5, 0.1826, 99999999999999.0}) {
    std::array<char16_t, 24> text;
    EXPECT_GT(TXlsxChartWriter::NumberText(common, text), 0u) << common;
  }
}

// --- the frame ---

TEST(XlsxChartPart, StyleFromEitherBranchAndWrittenInBoth) {
  const std::string alt =
      "<mc:AlternateContent><mc:Choice Requires=\"c14\"><c14:style val=\"102\"/></mc:Choice>"
      "<mc:Fallback><c:style val=\"2\"/></mc:Fallback></mc:AlternateContent>";
  // The value of whichever branch the reader takes is kept unchanged.
  std::unique_ptr<TXlsxChartSpace> space = ReadPart(alt);
  EXPECT_TRUE(space->Style == 102 || space->Style == 2) << space->Style;
  space->Style = 102;
  const std::string out = Write(*space);
  EXPECT_TRUE(Has(out, "<c14:style val=\"102\"/>")) << out;
  EXPECT_TRUE(Has(out, "<mc:Fallback><c:style val=\"2\"/></mc:Fallback>")) << out;
  EXPECT_EQ(ReadText(out)->Style, space->Style == 102 ? ReadPart(alt)->Style : 2);

  EXPECT_EQ(ReadPart("")->Style, 2);
  const std::string plain = Write(*ReadPart(""));
  EXPECT_TRUE(Has(plain, "<c:style val=\"2\"/>")) << plain;
  EXPECT_FALSE(Has(plain, "AlternateContent"));

  // Styles outside 1-48 and 101-148 are written as 2.
  for (int32_t style : {0, 49, 100, 149, 300, -5}) {
    TXlsxChartSpace s;
    s.Style = style;
    const std::string text = Write(s);
    EXPECT_TRUE(Has(text, "<c:style val=\"2\"/>")) << style << text;
    EXPECT_FALSE(Has(text, "c14:style")) << style;
  }
}

TEST(XlsxChartPart, BooleansAndDefaultsOfTheChartSpace) {
  std::unique_ptr<TXlsxChartSpace> s = ReadPart("<c:date1904/><c:roundedCorners val=\"0\"/><c:lang val=\"en-US\"/>");
  EXPECT_TRUE(s->Date1904);
  EXPECT_FALSE(s->RoundedCorners);
  EXPECT_EQ(s->Lang, u"en-US");
  const std::string out = Write(*s);
  EXPECT_TRUE(Has(out, "<c:date1904 val=\"1\"/><c:lang val=\"en-US\"/><c:roundedCorners val=\"0\"/>")) << out;

  TXlsxChartSpace empty;
  const std::string none = Write(empty);
  EXPECT_FALSE(Has(none, "c:lang"));
  EXPECT_TRUE(Has(none, "<c:roundedCorners val=\"0\"/>"));

  try {
    ReadPart("<c:date1904 val=\"yes\"/>");
    ADD_FAILURE() << "no error";
  } catch (const EDedoDivException& e) {
    EXPECT_EQ(e.Message(), u"Invalid cell value: \"yes\"");
  }
}

TEST(XlsxChartPart, UnmappedChildrenOfTheChartSpaceStayInPlace) {
  // Print settings and elements the model does not map come back where they
  // stood, before the extension list.
  const std::string inner =
      "<c:chart><c:plotArea><c:layout/></c:plotArea></c:chart>"
      "<c:printSettings><c:headerFooter/><c:pageMargins b=\"0.75\" l=\"0.7\" r=\"0.7\" t=\"0.75\" header=\"0.3\" "
      "footer=\"0.3\"/><c:pageSetup/></c:printSettings>"
      "<c:extLst><c:ext uri=\"{X}\"><c:unknown/></c:ext></c:extLst>";
  const std::string out = Write(*ReadPart(inner));
  const size_t print = out.find("<c:printSettings"), ext = out.find("<c:extLst"), chart = out.find("</c:chart>");
  ASSERT_NE(print, std::string::npos) << out;
  ASSERT_NE(ext, std::string::npos) << out;
  EXPECT_LT(chart, print);
  EXPECT_LT(print, ext);
  EXPECT_TRUE(Has(out, "b=\"0.75\""));
}

// --- groups, series and their values ---

TEST(XlsxChartPart, PercentagesAndDefaultsOfGroups) {
  const std::string inner =
      "<c:chart><c:plotArea>"
      "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"standard\"/><c:gapWidth val=\"150\"/>"
      "<c:overlap val=\"0\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
      "<c:doughnutChart><c:holeSize/></c:doughnutChart>"
      "<c:ofPieChart><c:ofPieType val=\"bar\"/><c:secondPieSize/><c:serLines/><c:serLines/></c:ofPieChart>"
      "<c:bubbleChart><c:bubbleScale/><c:axId val=\"3\"/><c:axId val=\"4\"/></c:bubbleChart>"
      "</c:plotArea></c:chart>";
  std::unique_ptr<TXlsxChartSpace> s = ReadPart(inner);
  const auto& groups = s->Chart->PlotArea->Charts;
  ASSERT_EQ(groups.size(), 4u);
  auto* bar = dynamic_cast<TXlsxBarChart*>(groups[0].get());
  ASSERT_TRUE(bar);
  EXPECT_DOUBLE_EQ(bar->GapWidth, 1.5);
  EXPECT_EQ(bar->BarDir, TXlsxChartBarDir::Bar);
  EXPECT_EQ(bar->AxId, (std::vector<int64_t>{1, 2}));
  EXPECT_DOUBLE_EQ(dynamic_cast<TXlsxDoughnutChart*>(groups[1].get())->HoleSize, 0.1);
  auto* ofPie = dynamic_cast<TXlsxOfPieChart*>(groups[2].get());
  EXPECT_DOUBLE_EQ(ofPie->SecondPieSize, 0.75);
  EXPECT_EQ(ofPie->SerLines.size(), 2u);
  EXPECT_DOUBLE_EQ(dynamic_cast<TXlsxBubbleChart*>(groups[3].get())->BubbleScale, 1.0);

  const std::string out = Write(*s);
  // A flat bar chart's standard grouping is written clustered; gapWidth is
  // always written and overlap 0 left out.
  EXPECT_TRUE(Has(out, "<c:barDir val=\"bar\"/><c:grouping val=\"clustered\"/>")) << out;
  EXPECT_TRUE(Has(out, "<c:gapWidth val=\"150\"/>"));
  EXPECT_FALSE(Has(out, "c:overlap"));
  EXPECT_EQ(Count(out, "<c:serLines/>"), 2u);
  EXPECT_TRUE(Has(out, "<c:holeSize val=\"10\"/>"));
  EXPECT_TRUE(Has(out, "<c:secondPieSize val=\"75\"/>"));
  EXPECT_TRUE(Has(out, "<c:bubbleScale val=\"100\"/>"));
}

TEST(XlsxChartPart, ValuesOutsideTheSchemaAreBroughtIntoRange) {
  // Values the model may hold (set through the chart interface) but the
  // schema refuses.
  struct TCase {
    const char* Inner;
    std::function<void(TXlsxChartDefinition&)> Set;
    const char* Written;
  };
  const TCase cases[] = {
      {"<c:doughnutChart/>", [](TXlsxChartDefinition& g) { static_cast<TXlsxDoughnutChart&>(g).HoleSize = 0; },
       "<c:holeSize val=\"1\"/>"},
      {"<c:doughnutChart/>", [](TXlsxChartDefinition& g) { static_cast<TXlsxDoughnutChart&>(g).HoleSize = 0.95; },
       "<c:holeSize val=\"90\"/>"},
      {"<c:barChart/>", [](TXlsxChartDefinition& g) { static_cast<TXlsxBarChart&>(g).GapWidth = 6; },
       "<c:gapWidth val=\"500\"/>"},
      {"<c:barChart/>", [](TXlsxChartDefinition& g) { static_cast<TXlsxBarChart&>(g).Overlap = -1.5; },
       "<c:overlap val=\"-100\"/>"},
      {"<c:bubbleChart/>", [](TXlsxChartDefinition& g) { static_cast<TXlsxBubbleChart&>(g).BubbleScale = 4; },
       "<c:bubbleScale val=\"300\"/>"},
      {"<c:ofPieChart/>", [](TXlsxChartDefinition& g) { static_cast<TXlsxOfPieChart&>(g).SecondPieSize = 0.01; },
       "<c:secondPieSize val=\"5\"/>"},
      {"<c:pieChart/>", [](TXlsxChartDefinition& g) { static_cast<TXlsxPieChart&>(g).FirstSliceAng = 400; },
       "<c:firstSliceAng val=\"360\"/>"},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TXlsxChartSpace> s =
        ReadPart(std::string("<c:chart><c:plotArea>") + c.Inner + "</c:plotArea></c:chart>");
    c.Set(*s->Chart->PlotArea->Charts[0]);
    const std::string out = Write(*s);
    EXPECT_TRUE(Has(out, c.Written)) << c.Written << "\n" << out;
  }
  // The 3-D view.
  std::unique_ptr<TXlsxChartSpace> v = ReadPart("<c:chart><c:view3D><c:rotX val=\"15\"/><c:perspective val=\"30\"/>"
                                                "</c:view3D></c:chart>");
  v->Chart->View3D->RotX = 100;
  const std::string out = Write(*v);
  EXPECT_TRUE(Has(out, "<c:rotX val=\"90\"/>")) << out;
  EXPECT_FALSE(Has(out, "perspective"));
}

TEST(XlsxChartPart, TrendlinesMarkersAndErrorBars) {
  const std::string inner =
      "<c:chart><c:plotArea><c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/>"
      "<c:order val=\"0\"/><c:marker><c:symbol val=\"none\"/><c:size val=\"100\"/></c:marker>"
      "<c:trendline><c:trendlineType val=\"poly\"/><c:order val=\"7\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"movingAvg\"/><c:period val=\"1\"/></c:trendline>"
      "<c:errBars><c:errDir val=\"x\"/><c:errBarType val=\"plus\"/><c:errValType val=\"fixedVal\"/>"
      "<c:val val=\"1\"/></c:errBars>"
      "<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"both\"/><c:errValType val=\"percentage\"/>"
      "<c:val val=\"5\"/></c:errBars>"
      "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart></c:plotArea></c:chart>";
  std::unique_ptr<TXlsxChartSpace> s = ReadPart(inner);
  auto* ser = dynamic_cast<TXlsxChartScatterSer*>(s->Chart->PlotArea->Charts[0]->Series(0));
  ASSERT_TRUE(ser);
  ASSERT_TRUE(ser->Trendline);
  EXPECT_EQ(ser->Trendline->TrendlineType, TXlsxChartTrendlineType::MovingAvg);  // the last one wins
  EXPECT_EQ(ser->Trendline->Period, 2);
  ASSERT_EQ(ser->ErrBars.size(), 2u);
  EXPECT_EQ(ser->ErrBars[1]->ErrDir, TXlsxChartErrDir::Y);
  EXPECT_EQ(ser->Marker->Size, 72);
  const std::string out = Write(*s);
  // A size stated beside no symbol comes back, brought into range.
  EXPECT_TRUE(Has(out, "<c:symbol val=\"none\"/><c:size val=\"72\"/></c:marker>")) << out;
  EXPECT_TRUE(Has(out, "<c:period val=\"2\"/>"));
  EXPECT_FALSE(Has(out, "<c:order val=\"7\"/>"));
  EXPECT_EQ(Count(out, "<c:errBars>"), 2u);

  std::unique_ptr<TXlsxChartSpace> t =
      ReadPart("<c:chart><c:plotArea><c:lineChart><c:ser><c:trendline><c:trendlineType val=\"poly\"/>"
               "<c:order val=\"1\"/></c:trendline></c:ser></c:lineChart></c:plotArea></c:chart>");
  auto* line = dynamic_cast<TXlsxChartLineSer*>(t->Chart->PlotArea->Charts[0]->Series(0));
  EXPECT_EQ(line->Trendline->Order, 2);

  // A marker that states no size writes none.
  const std::string plain = Write(*ReadPart("<c:chart><c:plotArea><c:lineChart><c:ser><c:marker><c:symbol val=\"none\"/>"
                                            "</c:marker></c:ser></c:lineChart></c:plotArea></c:chart>"));
  EXPECT_TRUE(Has(plain, "<c:symbol val=\"none\"/></c:marker>")) << plain;
}

TEST(XlsxChartPart, MoreThan255SeriesInAGroupAreRefused) {
  TXlsxChartSpace s;
  s.Chart = std::make_unique<TXlsxChartChartRecord>();
  s.Chart->PlotArea = std::make_unique<TXlsxChartPlotArea>();
  auto group = std::make_unique<TXlsxLineChart>();
  for (int i = 0; i < 255; ++i) group->AddSeries();
  s.Chart->PlotArea->Charts.push_back(std::move(group));
  EXPECT_NO_THROW(Write(s));
  s.Chart->PlotArea->Charts[0]->AddSeries();
  try {
    Write(s);
    ADD_FAILURE() << "no error";
  } catch (const EDedoDivException& e) {
    EXPECT_NE(e.Message().find(u"255"), std::u16string::npos);
  }
}

TEST(XlsxChartPart, LabelGroupsKeepTheirExtensions) {
  // A group's stored extensions are written even when it writes no label
  // extension of its own.
  const std::string inner =
      "<c:chart><c:plotArea><c:lineChart><c:ser><c:dLbls><c:showVal val=\"1\"/>"
      "<c:extLst><c:ext uri=\"{AAAA}\"><c:keep/></c:ext></c:extLst></c:dLbls></c:ser>"
      "<c:dLbls><c:dLbl><c:idx val=\"3\"/><c:delete val=\"1\"/></c:dLbl><c:showVal val=\"1\"/></c:dLbls>"
      "</c:lineChart></c:plotArea></c:chart>";
  const std::string out = Write(*ReadPart(inner));
  EXPECT_TRUE(Has(out, "uri=\"{AAAA}\"")) << out;
  EXPECT_TRUE(Has(out, "<c:dLbl><c:idx val=\"3\"/><c:delete val=\"1\"/></c:dLbl>"));
  // Group labels write every flag, series labels only those set.
  EXPECT_TRUE(Has(out, "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/>")) << out;
  EXPECT_EQ(Count(out, "showLegendKey"), 1u);
}

// --- references ---

TEST(XlsxChartPart, AReferenceThatDoesNotParseIsWrittenBackAsRead) {
  const std::string inner =
      "<c:chart><c:plotArea><c:lineChart><c:ser><c:val><c:numRef><c:f>[3]Gone!$A$1:$A$2</c:f>"
      "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v>2.5</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser></c:lineChart>"
      "</c:plotArea></c:chart>";
  std::unique_ptr<TXlsxChartSpace> s = ReadPart(inner, [](const UString&) { return nullptr; });
  std::unique_ptr<DAziZada> book = NewBook();
  const std::string out = Write(*s, book.get());
  EXPECT_TRUE(Has(out, "<c:f>[3]Gone!$A$1:$A$2</c:f>")) << out;
  EXPECT_TRUE(Has(out, "<c:pt idx=\"1\"><c:v>2.5</c:v></c:pt>")) << out;
}

TEST(XlsxChartPart, CachesAreComputedFromTheCellsAtSave) {
  std::unique_ptr<DAziZada> book = NewBook();
  // B2:B5 numbers with a blank, C2:C5 texts, D2:E4 two levels of categories.
  book->SetCellValue(1, 2, 2, TCellValue(3.0), -1);
  book->SetCellValue(1, 3, 2, TCellValue(0.1), -1);
  book->SetCellValue(1, 5, 2, TCellValue(1e15), -1);
  book->SetCellValue(1, 2, 3, TCellValue(UString(u"a")), -1);
  book->SetCellValue(1, 3, 3, TCellValue(UString(u"b")), -1);
  book->SetCellValue(1, 4, 3, TCellValue(TZozFormulaErrorValue::ErrNA), -1);
  book->SetCellValue(1, 2, 4, TCellValue(UString(u"East")), -1);
  book->SetCellValue(1, 2, 5, TCellValue(UString(u"x")), -1);
  book->SetCellValue(1, 3, 5, TCellValue(UString(u"y")), -1);
  book->SetCellValue(1, 4, 5, TCellValue(UString(u"z")), -1);
  DAziZada* xls = book.get();
  auto parse = [xls](const UString& text) { return std::move(xlsx_chart_test::Parse(*xls, u"=" + text)->Tokens); };
  // The part read said the categories were numbers and cached stale values.
  const std::string inner =
      "<c:chart><c:plotArea><c:barChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
      "<c:cat><c:numRef><c:f>Data!$C$2:$C$5</c:f><c:numCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>9</c:v>"
      "</c:pt></c:numCache></c:numRef></c:cat>"
      "<c:val><c:numRef><c:f>Data!$B$2:$B$5</c:f><c:numCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>9</c:v>"
      "</c:pt></c:numCache></c:numRef></c:val></c:ser>"
      "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:cat><c:strRef><c:f>Data!$D$2:$E$4</c:f></c:strRef></c:cat>"
      "<c:val><c:numRef><c:f>Data!$B$2:$B$4</c:f></c:numRef></c:val></c:ser>"
      "<c:ser><c:idx val=\"2\"/><c:order val=\"2\"/><c:cat><c:strRef><c:f>Data!$B$2:$B$3</c:f></c:strRef></c:cat>"
      "<c:val><c:numLit><c:formatCode>0.0</c:formatCode><c:ptCount val=\"1\"/>"
      "<c:pt idx=\"0\" formatCode=\"0%\"><c:v>0.5</c:v></c:pt></c:numLit></c:val></c:ser>"
      "</c:barChart></c:plotArea></c:chart>";
  std::unique_ptr<TXlsxChartSpace> s = ReadPart(inner, parse);
  xlsx_chart_test::TBookPrintCells cells(*book);
  const std::string out = Write(*s, book.get(), cells.PrintGlobals());
  // Texts now: a string reference, whatever the part said; the error keeps
  // its text.
  EXPECT_TRUE(Has(out, "<c:cat><c:strRef><c:f>Data!$C$2:$C$5</c:f><c:strCache><c:ptCount val=\"4\"/>"
                       "<c:pt idx=\"0\"><c:v>a</c:v></c:pt><c:pt idx=\"1\"><c:v>b</c:v></c:pt>"
                       "<c:pt idx=\"2\"><c:v>#N/A</c:v></c:pt></c:strCache></c:strRef></c:cat>"))
      << out;
  // Numbers with a blank: the full count, no point for the blank.
  EXPECT_TRUE(Has(out, "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"4\"/>"
                       "<c:pt idx=\"0\"><c:v>3</c:v></c:pt><c:pt idx=\"1\"><c:v>0.1</c:v></c:pt>"
                       "<c:pt idx=\"3\"><c:v>1E+15</c:v></c:pt></c:numCache>"))
      << out;
  // Two columns of categories: two levels, the last first.
  EXPECT_TRUE(Has(out, "<c:multiLvlStrRef><c:f>Data!$D$2:$E$4</c:f><c:multiLvlStrCache><c:ptCount val=\"3\"/>"
                       "<c:lvl><c:pt idx=\"0\"><c:v>x</c:v></c:pt><c:pt idx=\"1\"><c:v>y</c:v></c:pt>"
                       "<c:pt idx=\"2\"><c:v>z</c:v></c:pt></c:lvl><c:lvl><c:pt idx=\"0\"><c:v>East</c:v></c:pt>"
                       "</c:lvl></c:multiLvlStrCache></c:multiLvlStrRef>"))
      << out;
  // Numbers as categories become a number reference.
  EXPECT_TRUE(Has(out, "<c:cat><c:numRef><c:f>Data!$B$2:$B$3</c:f>")) << out;
  // Literals as stored.
  EXPECT_TRUE(Has(out, "<c:numLit><c:formatCode>0.0</c:formatCode><c:ptCount val=\"1\"/>"
                       "<c:pt idx=\"0\" formatCode=\"0%\"><c:v>0.5</c:v></c:pt></c:numLit>"))
      << out;
  // The model keeps the caches it read.
  auto* first = dynamic_cast<TXlsxChartBarSer*>(s->Chart->PlotArea->Charts[0]->Series(0));
  EXPECT_EQ(first->Val->NumRefOrLit->NumCache->Pt.size(), 1u);
}

// Number caches of one row or column are written straight from the
// evaluated cells: the format is the first cell's, a blank leaves no point,
// anything else not a number is 0, and categories that are not all numbers
// stay texts.
TEST(XlsxChartPart, NumberCachesOfOneLineFollowTheCells) {
  std::unique_ptr<DAziZada> book = NewBook();
  TZozFormat percent = book->GetFormat(0);
  percent.Format = u"0%";
  const int32_t pct = book->AddFormat(percent);
  // B7:F7 a percentage, a blank, TRUE, #DIV/0! and a text; G2:G3 numbers
  // with the first one a percentage; H2:H3 a number and a logical value.
  book->SetCellValue(1, 7, 2, TCellValue(0.5), pct);
  book->SetCellValue(1, 7, 4, TCellValue(true), -1);
  book->SetCellValue(1, 7, 5, TCellValue(TZozFormulaErrorValue::ErrDiv0), -1);
  book->SetCellValue(1, 7, 6, TCellValue(UString(u"t")), -1);
  book->SetCellValue(1, 2, 7, TCellValue(0.25), pct);
  book->SetCellValue(1, 3, 7, TCellValue(-2.5), -1);
  book->SetCellValue(1, 2, 8, TCellValue(1.0), -1);
  book->SetCellValue(1, 3, 8, TCellValue(false), -1);
  DAziZada* xls = book.get();
  auto parse = [xls](const UString& text) { return std::move(xlsx_chart_test::Parse(*xls, u"=" + text)->Tokens); };
  const std::string inner =
      "<c:chart><c:plotArea><c:lineChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
      "<c:cat><c:numRef><c:f>Data!$G$2:$G$3</c:f></c:numRef></c:cat>"
      "<c:val><c:numRef><c:f>Data!$B$7:$F$7</c:f></c:numRef></c:val></c:ser>"
      "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:cat><c:numRef><c:f>Data!$H$2:$H$3</c:f></c:numRef></c:cat>"
      "<c:val><c:numRef><c:f>Data!$G$2:$G$3</c:f></c:numRef></c:val></c:ser>"
      "</c:lineChart></c:plotArea></c:chart>";
  std::unique_ptr<TXlsxChartSpace> s = ReadPart(inner, parse);
  xlsx_chart_test::TBookPrintCells cells(*book);
  const std::string out = Write(*s, book.get(), cells.PrintGlobals());
  EXPECT_TRUE(Has(out, "<c:val><c:numRef><c:f>Data!$B$7:$F$7</c:f><c:numCache><c:formatCode>0%</c:formatCode>"
                       "<c:ptCount val=\"5\"/><c:pt idx=\"0\"><c:v>0.5</c:v></c:pt><c:pt idx=\"2\"><c:v>0</c:v></c:pt>"
                       "<c:pt idx=\"3\"><c:v>0</c:v></c:pt><c:pt idx=\"4\"><c:v>0</c:v></c:pt></c:numCache>"))
      << out;
  const std::string column = "<c:numRef><c:f>Data!$G$2:$G$3</c:f><c:numCache><c:formatCode>0%</c:formatCode>"
                             "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>0.25</c:v></c:pt>"
                             "<c:pt idx=\"1\"><c:v>-2.5</c:v></c:pt></c:numCache></c:numRef>";
  EXPECT_TRUE(Has(out, "<c:cat>" + column + "</c:cat>")) << out;
  EXPECT_TRUE(Has(out, "<c:val>" + column + "</c:val>")) << out;
  EXPECT_TRUE(Has(out, "<c:cat><c:strRef><c:f>Data!$H$2:$H$3</c:f><c:strCache><c:ptCount val=\"2\"/>"
                       "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>FALSE</c:v></c:pt>"))
      << out;
}

// Series sharing one category range (read once per part): every cache holds
// its own range's cells, and the next save reads them anew.
TEST(XlsxChartPart, SharedCategoriesFollowTheCellsInEverySeriesAndEverySave) {
  std::unique_ptr<DAziZada> book = NewBook();
  for (int32_t row = 2; row <= 3; ++row)
    for (int32_t col = 2; col <= 4; ++col) book->SetCellValue(1, row, col, TCellValue(double(row * 10 + col)), -1);
  DAziZada* xls = book.get();
  auto parse = [xls](const UString& text) { return std::move(xlsx_chart_test::Parse(*xls, u"=" + text)->Tokens); };
  std::string inner = "<c:chart><c:plotArea><c:lineChart>";
  const char* values[] = {"$C$2:$C$3", "$D$2:$D$3", "$B$2:$B$3"};
  for (int k = 0; k < 3; ++k)
    inner += "<c:ser><c:idx val=\"" + std::to_string(k) + "\"/><c:order val=\"" + std::to_string(k) +
             "\"/><c:cat><c:numRef><c:f>Data!$B$2:$B$3</c:f></c:numRef></c:cat><c:val><c:numRef><c:f>Data!" +
             values[k] + "</c:f></c:numRef></c:val></c:ser>";
  inner += "</c:lineChart></c:plotArea></c:chart>";
  std::unique_ptr<TXlsxChartSpace> s = ReadPart(inner, parse);
  auto cache = [](const std::string& range, const std::string& first, const std::string& second) {
    return "<c:numRef><c:f>Data!" + range + "</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/>"
           "<c:pt idx=\"0\"><c:v>" + first + "</c:v></c:pt><c:pt idx=\"1\"><c:v>" + second +
           "</c:v></c:pt></c:numCache></c:numRef>";
  };
  xlsx_chart_test::TBookPrintCells cells(*book);
  std::string out = Write(*s, book.get(), cells.PrintGlobals());
  EXPECT_EQ(Count(out, "<c:cat>" + cache("$B$2:$B$3", "22", "32") + "</c:cat>"), 3u) << out;
  EXPECT_TRUE(Has(out, "<c:val>" + cache("$C$2:$C$3", "23", "33") + "</c:val>")) << out;
  EXPECT_TRUE(Has(out, "<c:val>" + cache("$D$2:$D$3", "24", "34") + "</c:val>")) << out;
  EXPECT_TRUE(Has(out, "<c:val>" + cache("$B$2:$B$3", "22", "32") + "</c:val>")) << out;
  book->SetCellValue(1, 3, 2, TCellValue(7.5), -1);
  out = Write(*s, book.get(), cells.PrintGlobals());
  EXPECT_EQ(Count(out, "<c:cat>" + cache("$B$2:$B$3", "22", "7.5") + "</c:cat>"), 3u) << out;
  EXPECT_TRUE(Has(out, "<c:val>" + cache("$B$2:$B$3", "22", "7.5") + "</c:val>")) << out;
}

// Charts of one save that name the same ranges in every role (values,
// categories of one and two levels, names, label ranges; numbers, texts,
// errors, blanks and formats in the cells) share their evaluation: each part
// is written as it is alone, whatever the budget leaves held.
TEST(XlsxChartPart, ChartsSharingTheirRangesAreWrittenAsAlone) {
  std::unique_ptr<DAziZada> book = NewBook();
  TZozFormat percent = book->GetFormat(0);
  percent.Format = u"0.0%";
  const int32_t pct = book->AddFormat(percent);
  book->SetCellValue(1, 2, 2, TCellValue(3.0), pct);
  book->SetCellValue(1, 3, 2, TCellValue(0.1), -1);
  book->SetCellValue(1, 5, 2, TCellValue(1e15), -1);
  book->SetCellValue(1, 2, 3, TCellValue(UString(u"a")), -1);
  book->SetCellValue(1, 3, 3, TCellValue(UString(u"b")), -1);
  book->SetCellValue(1, 4, 3, TCellValue(TZozFormulaErrorValue::ErrNA), -1);
  book->SetCellValue(1, 2, 4, TCellValue(UString(u"East")), -1);
  book->SetCellValue(1, 2, 5, TCellValue(UString(u"x")), -1);
  book->SetCellValue(1, 3, 5, TCellValue(2.5), pct);
  book->SetCellValue(1, 4, 5, TCellValue(UString(u"z")), -1);
  DAziZada* xls = book.get();
  auto parse = [xls](const UString& text) { return std::move(xlsx_chart_test::Parse(*xls, u"=" + text)->Tokens); };
  auto series = [](int k, const std::string& tx, const std::string& cat, const std::string& val) {
    const std::string n = std::to_string(k);
    return "<c:ser><c:idx val=\"" + n + "\"/><c:order val=\"" + n + "\"/><c:tx><c:strRef><c:f>Data!" + tx +
           "</c:f></c:strRef></c:tx><c:cat><c:numRef><c:f>Data!" + cat + "</c:f></c:numRef></c:cat><c:val><c:numRef>"
           "<c:f>Data!" + val + "</c:f></c:numRef></c:val><c:extLst><c:ext uri=\"{02D57815-91ED-43cb-92C2-25804820EDAC}\" "
           "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\"><c15:datalabelsRange><c15:f>Data!" +
           cat + "</c15:f></c15:datalabelsRange></c:ext></c:extLst></c:ser>";
  };
  const std::string first = "<c:chart><c:plotArea><c:lineChart>" + series(0, "$C$2", "$C$2:$C$5", "$B$2:$B$5") +
                            series(1, "$D$2", "$D$2:$E$4", "$B$2:$B$5") + series(2, "$C$3", "$B$2:$B$5", "$E$2:$E$4") +
                            "</c:lineChart></c:plotArea></c:chart>";
  const std::string second = "<c:chart><c:plotArea><c:lineChart>" + series(0, "$C$3", "$B$2:$B$5", "$C$2:$C$5") +
                             series(1, "$C$2", "$E$2:$E$4", "$D$2:$E$4") + series(2, "$D$2", "$C$2:$C$5", "$B$2:$B$5") +
                             "</c:lineChart></c:plotArea></c:chart>";
  const std::unique_ptr<TXlsxChartSpace> a = ReadPart(first, parse), b = ReadPart(second, parse);
  xlsx_chart_test::TBookPrintCells cells(*book);
  const std::string aloneA = Write(*a, xls, cells.PrintGlobals()), aloneB = Write(*b, xls, cells.PrintGlobals());
  ASSERT_TRUE(Has(aloneA, "<c:multiLvlStrRef>")) << aloneA;
  ASSERT_TRUE(Has(aloneB, "<c:formatCode>0.0%</c:formatCode>")) << aloneB;
  for (const size_t budget : {size_t(0), size_t(1), size_t(9), size_t(1) << 20}) {
    SCOPED_TRACE(budget);
    TChartRangeCache ranges(budget);
    EXPECT_EQ(Write(*a, xls, cells.PrintGlobals(), &ranges), aloneA);
    EXPECT_EQ(Write(*b, xls, cells.PrintGlobals(), &ranges), aloneB);
    EXPECT_EQ(Write(*a, xls, cells.PrintGlobals(), &ranges), aloneA);
    EXPECT_LE(ranges.Held(), budget);
  }
}

// A range is found again by its tokens and its sheet, never by its key
// text alone, and one the budget has no room for is evaluated anew.
TEST(XlsxChartPart, RangeCacheTellsRangesApartByTokensAndSheet) {
  std::unique_ptr<DAziZada> book = NewBook();
  book->SetCellValue(1, 2, 2, TCellValue(1.0), -1);
  book->SetCellValue(1, 3, 2, TCellValue(2.0), -1);
  book->SetCellValue(1, 2, 3, TCellValue(3.0), -1);
  DAziZada* xls = book.get();
  auto tokens = [xls](const char16_t* text) { return std::move(xlsx_chart_test::Parse(*xls, text)->Tokens); };
  auto first = [](const std::shared_ptr<const TFormulaOrCellArray>& values) {
    return values->FmlaArray ? (*values->FmlaArray)[0][0].AsNumber() : -1.0;
  };
  const std::unique_ptr<TParsedTokenList> column = tokens(u"=Data!$B$2:$B$3"), same = tokens(u"=Data!$B$2:$B$3"),
                                          other = tokens(u"=Data!$C$2:$C$3");
  TChartRangeCache ranges(size_t(1) << 20);
  bool empty = false;
  const auto held = ranges.Values(u"k", *column, xls, 1, empty);
  EXPECT_EQ(ranges.Values(u"k", *same, xls, 1, empty), held);
  EXPECT_EQ(first(held), 1.0);
  const auto collision = ranges.Values(u"k", *other, xls, 1, empty);
  EXPECT_NE(collision, held);
  EXPECT_EQ(first(collision), 3.0);
  EXPECT_NE(ranges.Values(u"k", *same, xls, 2, empty), held);
  EXPECT_EQ(ranges.Values(u"k", *same, xls, 1, empty), held);
  // Room for the reference, not for its two rows.
  TChartRangeCache small(3);
  const auto once = small.Values(u"k", *column, xls, 1, empty);
  const auto again = small.Values(u"k", *column, xls, 1, empty);
  EXPECT_NE(once, again);
  EXPECT_EQ(first(again), 1.0);
  EXPECT_EQ(small.FirstFormat(u"k", *column, xls, 1), TChartValues::FirstCellFormat(*column, xls, 1));
  EXPECT_EQ(small.Held(), 1u);
}

TEST(XlsxChartPart, LabelRangesAreWrittenAnewBeforeStoredExtensions) {
  std::unique_ptr<DAziZada> book = NewBook();
  book->SetCellValue(1, 2, 3, TCellValue(UString(u"first")), -1);
  book->SetCellValue(1, 3, 3, TCellValue(UString(u"second")), -1);
  DAziZada* xls = book.get();
  auto parse = [xls](const UString& text) { return std::move(xlsx_chart_test::Parse(*xls, u"=" + text)->Tokens); };
  const std::string inner =
      "<c:chart><c:plotArea><c:lineChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:extLst>"
      "<c:ext uri=\"{02D57815-91ED-43cb-92C2-25804820EDAC}\" "
      "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\"><c15:datalabelsRange>"
      "<c15:f>Data!$C$2:$C$3</c15:f><c15:dlblRangeCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>old</c:v>"
      "</c:pt></c15:dlblRangeCache></c15:datalabelsRange></c:ext>"
      "<c:ext uri=\"{OTHER}\"><c:kept/></c:ext></c:extLst></c:ser></c:lineChart></c:plotArea></c:chart>";
  std::unique_ptr<TXlsxChartSpace> s = ReadPart(inner, parse);
  auto* ser = dynamic_cast<TXlsxChartLineSer*>(s->Chart->PlotArea->Charts[0]->Series(0));
  ASSERT_TRUE(ser && ser->DatalabelsRange && ser->DatalabelsRange->f);
  xlsx_chart_test::TBookPrintCells cells(*book);
  const std::string out = Write(*s, book.get(), cells.PrintGlobals());
  const size_t range = out.find("<c15:f>Data!$C$2:$C$3</c15:f>"), other = out.find("{OTHER}");
  ASSERT_NE(range, std::string::npos) << out;
  EXPECT_LT(range, other);
  EXPECT_TRUE(Has(out, "<c15:dlblRangeCache><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>first</c:v></c:pt>"
                       "<c:pt idx=\"1\"><c:v>second</c:v></c:pt></c15:dlblRangeCache>"))
      << out;
  EXPECT_FALSE(Has(out, ">old<"));
}

} }  // namespace
}  // namespace dedodiv
