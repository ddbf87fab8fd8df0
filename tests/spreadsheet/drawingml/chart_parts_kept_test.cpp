// What a chart part carries besides its chart: the parts it relates (style,
// colours, theme override, pictures its fills name, an embedded package),
// and the whole part when the chart reader refuses it. Read through a
// drawing's frame and written again, none of it is lost, and a second round
// writes the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const UString kChartType = u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
const UString kStyleRel = u"http://schemas.microsoft.com/office/2011/relationships/chartStyle";
const UString kColorsRel = u"http://schemas.microsoft.com/office/2011/relationships/chartColorStyle";
const UString kThemeRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/themeOverride";
const UString kPackageRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";
const UString kImageRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

const std::string kChartNs = "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

const std::string kStyle = "<?xml version=\"1.0\"?><cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/"
                           "drawing/2012/chartStyle\" id=\"201\"/>";
const std::string kColors = "<?xml version=\"1.0\"?><cs:colorStyle xmlns:cs=\"http://schemas.microsoft.com/office/"
                            "drawing/2012/chartStyle\" meth=\"cycle\" id=\"10\"/>";
const std::string kTheme = "<?xml version=\"1.0\"?><a:themeOverride xmlns:a=\"http://schemas.openxmlformats.org/"
                           "drawingml/2006/main\"/>";
const std::string kImage = std::string("\x89PNG\r\n\x1a\n", 8) + "not really a picture";
const std::string kEmbedded = "PK an embedded workbook";

struct TKeptRel {
  const char16_t* Id;
  const char16_t* Target;
  UString Type;
};
struct TKeptPart {
  UString Uri;
  UString ContentType;
  std::string Bytes;
  std::vector<TKeptRel> Rels;
};

std::vector<uint8_t> BuildPackage(const std::vector<TKeptPart>& parts) {
  TMemoryStream output;
  {
    TOpenXmlWriter w(&output, true, TOpenXmlNamespaces::GetNamespaces(false));
    for (const TKeptPart& part : parts) {
      w.WritePart(part.Uri, part.ContentType, std::vector<uint8_t>(part.Bytes.begin(), part.Bytes.end()));
      for (const TKeptRel& rel : part.Rels)
        w.CreateRelationshipToUriWithUriDesiredRId(part.Uri, rel.Target, TTargetMode::Internal, rel.Type, rel.Target,
                                                   rel.Id);
    }
    w.Finish();
  }
  return std::vector<uint8_t>(output.Data().begin(), output.Data().end());
}

std::string DrawingWithChart(bool chartSheet) {
  const std::string frame =
      "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
      "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
      "</xdr:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
      "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId1\"/></a:graphicData>"
      "</a:graphic></xdr:graphicFrame><xdr:clientData/>";
  const std::string anchor =
      chartSheet ? "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"9294091\" cy=\"6070145\"/>" + frame +
                       "</xdr:absoluteAnchor>"
                 : "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
                   "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff>"
                   "<xdr:row>12</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" +
                       frame + "</xdr:twoCellAnchor>";
  return "<?xml version=\"1.0\"?><xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
         anchor + "</xdr:wsDr>";
}

// A drawing with one chart frame and the chart part with its relationships.
std::vector<uint8_t> ChartPackage(bool chartSheet, const std::string& chart, const std::vector<TKeptRel>& chartRels,
                                  const std::vector<TKeptPart>& others) {
  const TOpenXmlNamespaces& ns = TOpenXmlNamespaces::GetNamespaces(false);
  std::vector<TKeptPart> parts = {
      {u"/xl/drawings/drawing1.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml",
       DrawingWithChart(chartSheet), {{u"rId1", u"/xl/charts/chart1.xml", ns.ChartRelationshipType}}},
      {u"/xl/charts/chart1.xml", kChartType, chart, chartRels}};
  parts.insert(parts.end(), others.begin(), others.end());
  return BuildPackage(parts);
}

// The sheet a drawing is read into: the first worksheet of a new workbook,
// or a chart sheet of its own.
struct TChartHost {
  DAziZada Xls;
  std::unique_ptr<TZozChart> ChartSheet;
  explicit TChartHost(bool chartSheet) {
    Xls.NewFile(1);
    if (chartSheet) {
      TWorkbookGlobals* globals = &Xls.Workbook().Globals();
      ChartSheet = std::make_unique<TZozChart>(globals, false, std::make_unique<TChartDef>(globals));
    }
  }
  TSheet& Sheet() { return ChartSheet ? static_cast<TSheet&>(*ChartSheet) : Xls.Workbook().Sheets().Item(0); }

  // The chart space the drawing's chart went to.
  const TXlsxChartSpace* Chart() {
    if (ChartSheet) return ChartSheet->Chart ? ChartSheet->Chart->GetXlsxChart() : nullptr;
    TSheet& sheet = Sheet();
    if (!sheet.Notes || !sheet.Notes->Drawing || sheet.Notes->Drawing->Get_ObjectCount() != 1) return nullptr;
    const ZUzObj* obj = sheet.Notes->Drawing->GetOPT(0)->GetObj();
    auto* chart = obj ? dynamic_cast<TZozChart*>(obj->Chart()) : nullptr;
    return chart && chart->Chart ? chart->Chart->GetXlsxChart() : nullptr;
  }

  void Read(const std::vector<uint8_t>& bytes) {
    TMemoryStream input;
    StreamWriteAll(input, bytes.data(), int64_t(bytes.size()));
    input.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    TOpenXmlReader reader(input, false, u"", {}, false, false, strict);
    TXlsxDrawingLoader loader(reader, &Xls);
    loader.Workbook = &Xls;
    loader.ReadDrawing(u"/xl/drawings/drawing1.xml", Sheet(), 0, nullptr, nullptr, nullptr);
  }

  std::vector<uint8_t> Write() {
    TMemoryStream output;
    {
      TOpenXmlWriter w(&output, true, TOpenXmlNamespaces::GetNamespaces(false));
      TXlsxDrawingWriter writer(w);
      TWorkbookPrintGlobals print(Xls.Workbook().Globals());
      writer.xls = &Xls;
      writer.Workbook = &Xls.Workbook();
      writer.Print = &print;
      writer.WriteDrawing(Sheet(), 1, u"/xl/worksheets/sheet1.xml");
      writer.WriteCharts(nullptr);
      w.Finish();
    }
    return std::vector<uint8_t>(output.Data().begin(), output.Data().end());
  }
};

// A written package, opened for looking at its parts.
struct TWrittenPackage {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit TWrittenPackage(const std::vector<uint8_t>& bytes) {
    StreamWriteAll(Stream, bytes.data(), int64_t(bytes.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    Reader = std::make_unique<TOpenXmlReader>(Stream, false, u"", TExcelFileErrorActionsSet{}, false, false, strict);
  }
  std::string Text(const UString& uri) {
    UString type;
    const std::vector<uint8_t> data = Reader->GetPart(uri, type);
    return std::string(data.begin(), data.end());
  }
  std::string ContentType(const UString& uri) {
    UString type;
    Reader->GetPart(uri, type);
    return std::string(type.begin(), type.end());
  }
};

struct TWrittenRel {
  std::string Type;
  std::string Target;
};

std::string Attribute(const std::string& element, const std::string& name) {
  const size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return std::string();
  const size_t start = at + name.size() + 3;
  return element.substr(start, element.find('"', start) - start);
}

// The relationships of a relationship part's text, by id.
std::map<std::string, TWrittenRel> Relationships(const std::string& rels) {
  std::map<std::string, TWrittenRel> result;
  for (size_t at = rels.find("<Relationship "); at != std::string::npos; at = rels.find("<Relationship ", at + 1)) {
    const std::string element = rels.substr(at, rels.find('>', at) - at);
    result[Attribute(element, "Id")] = TWrittenRel{Attribute(element, "Type"), Attribute(element, "Target")};
  }
  return result;
}

// The text without its namespace declarations: kept fragments may declare
// their namespaces in another order or place each time they are read.
std::string WithoutDeclarations(std::string text) {
  for (size_t at; (at = text.find(" xmlns")) != std::string::npos;) {
    const size_t quote = text.find('"', at);
    const size_t end = quote == std::string::npos ? std::string::npos : text.find('"', quote + 1);
    if (end == std::string::npos) break;
    text.erase(at, end + 1 - at);
  }
  return text;
}

UString Wide(const std::string& text) { return UString(text.begin(), text.end()); }
std::string Narrow(const UString& text) { return std::string(text.begin(), text.end()); }

// The chart part the written drawing's single frame names.
UString WrittenChartUri(TWrittenPackage& written) {
  const std::string drawing = written.Text(u"/xl/drawings/drawing1.xml");
  const size_t at = drawing.find("<c:chart ");
  if (at == std::string::npos) return UString();
  const std::string id = Attribute(drawing.substr(at, drawing.find('>', at) - at), "r:id");
  const auto rels = Relationships(written.Text(u"/xl/drawings/_rels/drawing1.xml.rels"));
  const auto found = rels.find(id);
  if (found == rels.end()) return UString();
  return TOpenXmlReader::ResolvePartUri(u"/xl/drawings/drawing1.xml", Wide(found->second.Target));
}

UString RelsOf(const UString& uri) {
  const size_t slash = uri.rfind(u'/');
  return uri.substr(0, slash) + u"/_rels" + uri.substr(slash) + u".rels";
}

// The bytes of the part a written part's relationship names.
std::string RelatedText(TWrittenPackage& written, const UString& source, const std::string& id) {
  const auto rels = Relationships(written.Text(RelsOf(source)));
  const auto found = rels.find(id);
  if (found == rels.end()) return "<no relationship " + id + ">";
  return written.Text(TOpenXmlReader::ResolvePartUri(source, Wide(found->second.Target)));
}

// Refused chart parts: the drawing still loads, the chart is reported and
// kept whole, and the save writes its bytes unchanged under a fresh name
// with its related parts under the ids the bytes name.
TEST(ChartPartsKept, RefusedChartPartIsKeptAsRead) {
  struct TCase {
    const char* What;
    std::string Body;
  };
  const std::string tail = "<c:chart><c:plotArea><c:layout/></c:plotArea></c:chart><c:spPr><a:blipFill>"
                           "<a:blip r:embed=\"rId5\"/></a:blipFill></c:spPr>";
  const TCase cases[] = {
      {"a boolean that is none", "<c:date1904 val=\"yes\"/>" + tail},
      {"an integer that is none", "<c:style val=\"two\"/>" + tail},
      {"an end element of another name", "<c:chart><c:plotArea><c:layout/></c:chart></c:plotArea>"},
  };
  for (const bool onChartSheet : {false, true})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (onChartSheet ? " on a chart sheet" : " embedded"));
      const std::string chart = "<?xml version=\"1.0\"?><c:chartSpace " + kChartNs + ">" + c.Body + "</c:chartSpace>";
      const std::vector<uint8_t> bytes = ChartPackage(
          onChartSheet, chart,
          {{u"rId2", u"/xl/charts/style1.xml", kStyleRel}, {u"rId5", u"/xl/media/image1.png", kImageRel}},
          {{u"/xl/charts/style1.xml", u"application/vnd.ms-office.chartstyle+xml", kStyle, {}},
           {u"/xl/media/image1.png", u"image/png", kImage, {}}});
      TChartHost host(onChartSheet);
      std::vector<UString> reports;
      TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { reports.push_back(info.Get_Message()); });
      host.Read(bytes);
      TDedoDivTrace::Set_OnError(nullptr);
      const TXlsxChartSpace* space = host.Chart();
      ASSERT_NE(space, nullptr);
      ASSERT_NE(space->KeptPart, nullptr);
      EXPECT_EQ(space->Chart, nullptr);
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_NE(reports[0].find(u"/xl/charts/chart1.xml could not be read"), UString::npos) << Narrow(reports[0]);

      const std::vector<uint8_t> once = host.Write();
      TWrittenPackage written(once);
      const UString uri = WrittenChartUri(written);
      ASSERT_FALSE(uri.empty());
      EXPECT_EQ(written.Text(uri), chart);
      EXPECT_EQ(written.ContentType(uri), Narrow(kChartType));
      const auto rels = Relationships(written.Text(RelsOf(uri)));
      ASSERT_EQ(rels.size(), 2u) << written.Text(RelsOf(uri));
      EXPECT_EQ(rels.at("rId2").Type, Narrow(kStyleRel));
      EXPECT_EQ(RelatedText(written, uri, "rId2"), kStyle);
      EXPECT_EQ(RelatedText(written, uri, "rId5"), kImage);

      // Read again, the part is refused again and written the same.
      TChartHost again(onChartSheet);
      again.Read(once);
      TWrittenPackage twice(again.Write());
      const UString uri2 = WrittenChartUri(twice);
      EXPECT_EQ(twice.Text(uri2), chart);
      EXPECT_EQ(twice.Text(RelsOf(uri2)), written.Text(RelsOf(uri)));
    }
}

// A chart part that is missing is no chart to keep: under the load's
// default options the load stops, as for any missing part; in recovery it
// is reported and the frame holds no chart.
TEST(ChartPartsKept, MissingChartPartIsNoChartToKeep) {
  const TOpenXmlNamespaces& ns = TOpenXmlNamespaces::GetNamespaces(false);
  const std::vector<uint8_t> bytes = BuildPackage(
      {{u"/xl/drawings/drawing1.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml",
        DrawingWithChart(false), {{u"rId1", u"/xl/charts/chart9.xml", ns.ChartRelationshipType}}}});
  for (const bool recovery : {false, true}) {
    SCOPED_TRACE(recovery ? "recovery" : "default");
    TChartHost host(false);
    TMemoryStream input;
    StreamWriteAll(input, bytes.data(), int64_t(bytes.size()));
    input.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    TExcelFileErrorActionsSet actions;
    actions.Include(TExcelFileErrorActions::ErrorOnXlsxMissingPart);
    TOpenXmlReader reader(input, false, u"", actions, recovery, false, strict);
    TXlsxDrawingLoader loader(reader, &host.Xls);
    loader.Workbook = &host.Xls;
    auto read = [&] { loader.ReadDrawing(u"/xl/drawings/drawing1.xml", host.Sheet(), 0, nullptr, nullptr, nullptr); };
    if (!recovery) {
      EXPECT_THROW(read(), EDedoDivException);
      continue;
    }
    read();
    EXPECT_EQ(host.Chart(), nullptr);
  }
}

// The parts a chart relates go with it: style, colours and theme override
// (named by no element), a picture its fill names (by an id kept in the
// fill's XML) and an embedded workbook (named by the kept externalData).
// Each is written once, beside the chart, with its relationship type, and
// the ids the chart's XML names lead to the same bytes; a second round
// writes the same chart part and relationships.
TEST(ChartPartsKept, RelatedPartsGoWithTheChart) {
  const std::string chart =
      "<?xml version=\"1.0\"?><c:chartSpace " + kChartNs +
      "><c:roundedCorners val=\"0\"/><c:chart><c:plotArea><c:layout/></c:plotArea></c:chart><c:spPr><a:blipFill>"
      "<a:blip r:embed=\"rId5\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill></c:spPr>"
      "<c:externalData r:id=\"rId4\"><c:autoUpdate val=\"0\"/></c:externalData></c:chartSpace>";
  const std::vector<TKeptRel> chartRels = {{u"rId1", u"/xl/charts/colors1.xml", kColorsRel},
                                           {u"rId2", u"/xl/charts/style1.xml", kStyleRel},
                                           {u"rId3", u"/xl/theme/themeOverride1.xml", kThemeRel},
                                           {u"rId4", u"/xl/embeddings/book1.xlsx", kPackageRel},
                                           {u"rId5", u"/xl/media/image1.png", kImageRel}};
  const std::vector<TKeptPart> others = {
      {u"/xl/charts/colors1.xml", u"application/vnd.ms-office.chartcolorstyle+xml", kColors, {}},
      {u"/xl/charts/style1.xml", u"application/vnd.ms-office.chartstyle+xml", kStyle, {}},
      {u"/xl/theme/themeOverride1.xml", u"application/vnd.openxmlformats-officedocument.themeOverride+xml", kTheme, {}},
      {u"/xl/embeddings/book1.xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", kEmbedded,
       {}},
      {u"/xl/media/image1.png", u"image/png", kImage, {}}};
  for (const bool onChartSheet : {false, true}) {
    SCOPED_TRACE(onChartSheet ? "chart sheet" : "embedded");
    TChartHost host(onChartSheet);
    host.Read(ChartPackage(onChartSheet, chart, chartRels, others));
    const TXlsxChartSpace* space = host.Chart();
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->KeptPart, nullptr);
    EXPECT_EQ(space->RelatedParts.size(), 5u);

    const std::vector<uint8_t> once = host.Write();
    TWrittenPackage written(once);
    const UString uri = WrittenChartUri(written);
    ASSERT_FALSE(uri.empty());
    const std::string part = written.Text(uri);
    const std::string relsText = written.Text(RelsOf(uri));
    const auto rels = Relationships(relsText);
    ASSERT_EQ(rels.size(), 5u) << relsText;
    std::map<std::string, std::string> byType;
    for (const auto& [id, rel] : rels) byType[rel.Type] = id;
    ASSERT_EQ(byType.size(), 5u) << relsText;
    EXPECT_EQ(RelatedText(written, uri, byType[Narrow(kColorsRel)]), kColors);
    EXPECT_EQ(RelatedText(written, uri, byType[Narrow(kStyleRel)]), kStyle);
    EXPECT_EQ(RelatedText(written, uri, byType[Narrow(kThemeRel)]), kTheme);
    // The ids the chart's XML names.
    const size_t blip = part.find("<a:blip ");
    ASSERT_NE(blip, std::string::npos) << part;
    EXPECT_EQ(RelatedText(written, uri, Attribute(part.substr(blip, part.find('>', blip) - blip), "r:embed")), kImage);
    const size_t data = part.find("<c:externalData ");
    ASSERT_NE(data, std::string::npos) << part;
    EXPECT_EQ(RelatedText(written, uri, Attribute(part.substr(data, part.find('>', data) - data), "r:id")), kEmbedded);
    EXPECT_EQ(written.ContentType(TOpenXmlReader::ResolvePartUri(uri, Wide(rels.at(byType[Narrow(kStyleRel)]).Target))),
              "application/vnd.ms-office.chartstyle+xml");

    TChartHost again(onChartSheet);
    again.Read(once);
    TWrittenPackage twice(again.Write());
    const UString uri2 = WrittenChartUri(twice);
    EXPECT_EQ(WithoutDeclarations(twice.Text(uri2)), WithoutDeclarations(part));
    EXPECT_EQ(twice.Text(RelsOf(uri2)), relsText);
  }
}

// A chart sheet's frame is no drawing object: its chart keeps what the frame
// holds, and the save writes it back in place of a plain frame.
TEST(ChartPartsKept, ChartSheetFrameKeepsItsProperties) {
  const std::string chart = "<?xml version=\"1.0\"?><c:chartSpace " + kChartNs +
                            "><c:chart><c:plotArea><c:layout/></c:plotArea></c:chart></c:chartSpace>";
  std::string drawing = DrawingWithChart(true);
  const std::string plainFrame = "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
                                 "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>";
  const std::string frame =
      "<xdr:graphicFrame macro=\"[0]!ShowScores\" fPublished=\"1\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"7\" "
      "name=\"Scores by class\" descr=\"Marks of the spring test\" hidden=\"1\" title=\"Marks\"><a:extLst><a:ext "
      "uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\"><a16:creationId xmlns:a16=\"http://schemas.microsoft.com/office/"
      "drawing/2014/main\" id=\"{00000000-0008-0000-0100-000002000000}\"/></a:ext></a:extLst></xdr:cNvPr>"
      "<xdr:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></xdr:cNvGraphicFramePr>"
      "</xdr:nvGraphicFramePr>";
  ASSERT_NE(drawing.find(plainFrame), std::string::npos);
  drawing.replace(drawing.find(plainFrame), plainFrame.size(), frame);
  // Where the frame stands and its client data's flags.
  const std::string plainAnchor = "<xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"9294091\" cy=\"6070145\"/>";
  ASSERT_NE(drawing.find(plainAnchor), std::string::npos);
  drawing.replace(drawing.find(plainAnchor), plainAnchor.size(),
                  "<xdr:pos x=\"12700\" y=\"25400\"/><xdr:ext cx=\"5000000\" cy=\"3000000\"/>");
  ASSERT_NE(drawing.find("<xdr:clientData/>"), std::string::npos);
  drawing.replace(drawing.find("<xdr:clientData/>"), std::strlen("<xdr:clientData/>"),
                  "<xdr:clientData fLocksWithSheet=\"0\" fPrintsWithSheet=\"0\"/>");
  const TOpenXmlNamespaces& ns = TOpenXmlNamespaces::GetNamespaces(false);
  const std::vector<uint8_t> bytes =
      BuildPackage({{u"/xl/drawings/drawing1.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml", drawing,
                     {{u"rId1", u"/xl/charts/chart1.xml", ns.ChartRelationshipType}}},
                    {u"/xl/charts/chart1.xml", kChartType, chart, {}}});
  TChartHost host(true);
  host.Read(bytes);
  ASSERT_NE(host.Chart(), nullptr);
  ASSERT_NE(host.Chart()->FrameProps, nullptr);
  EXPECT_EQ(host.Chart()->FrameProps->FShapeName, u"Scores by class");

  const std::vector<uint8_t> once = host.Write();
  TWrittenPackage written(once);
  const std::string part = written.Text(u"/xl/drawings/drawing1.xml");
  const size_t at = part.find("<xdr:graphicFrame ");
  ASSERT_NE(at, std::string::npos) << part;
  const std::string start = part.substr(at, part.find('>', at) - at);
  EXPECT_EQ(Attribute(start, "macro"), "[0]!ShowScores") << start;
  EXPECT_EQ(Attribute(start, "fPublished"), "1") << start;
  const size_t pr = part.find("<xdr:cNvPr ");
  ASSERT_NE(pr, std::string::npos) << part;
  const std::string cNvPr = part.substr(pr, part.find('>', pr) - pr);
  EXPECT_EQ(Attribute(cNvPr, "id"), "7") << cNvPr;
  EXPECT_EQ(Attribute(cNvPr, "name"), "Scores by class") << cNvPr;
  EXPECT_EQ(Attribute(cNvPr, "descr"), "Marks of the spring test") << cNvPr;
  EXPECT_EQ(Attribute(cNvPr, "hidden"), "1") << cNvPr;
  EXPECT_EQ(Attribute(cNvPr, "title"), "Marks") << cNvPr;
  EXPECT_NE(part.find("{00000000-0008-0000-0100-000002000000}"), std::string::npos) << part;
  // (Locks kept as read may space their attributes as the reader gave them.)
  EXPECT_TRUE(std::regex_search(part, std::regex("noChangeAspect *= *\"1\""))) << part;
  EXPECT_NE(part.find("<xdr:pos x=\"12700\" y=\"25400\" /><xdr:ext cx=\"5000000\" cy=\"3000000\" />"),
            std::string::npos)
      << part;
  EXPECT_NE(part.find("<xdr:clientData fLocksWithSheet=\"0\" fPrintsWithSheet=\"0\" />"), std::string::npos) << part;

  // A second round writes the same drawing.
  TChartHost again(true);
  again.Read(once);
  EXPECT_EQ(WithoutDeclarations(TWrittenPackage(again.Write()).Text(u"/xl/drawings/drawing1.xml")),
            WithoutDeclarations(part));
}

// The locks of a chart's frame beyond the aspect's (noGrp here, as
// xlsxwriter writes them) come back with it, on a chart sheet and embedded
// in a worksheet, and a second round writes the same locks.
TEST(ChartPartsKept, ChartFramesKeepTheirLocks) {
  const std::string chart = "<?xml version=\"1.0\"?><c:chartSpace " + kChartNs +
                            "><c:chart><c:plotArea><c:layout/></c:plotArea></c:chart></c:chartSpace>";
  const std::string plainLocks = "<xdr:cNvGraphicFramePr/>";
  for (bool onChartSheet : {true, false}) {
    SCOPED_TRACE(onChartSheet ? "chart sheet" : "embedded");
    std::string drawing = DrawingWithChart(onChartSheet);
    ASSERT_NE(drawing.find(plainLocks), std::string::npos);
    drawing.replace(drawing.find(plainLocks), plainLocks.size(),
                    "<xdr:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></xdr:cNvGraphicFramePr>");
    const TOpenXmlNamespaces& ns = TOpenXmlNamespaces::GetNamespaces(false);
    const std::vector<uint8_t> bytes = BuildPackage(
        {{u"/xl/drawings/drawing1.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml", drawing,
          {{u"rId1", u"/xl/charts/chart1.xml", ns.ChartRelationshipType}}},
         {u"/xl/charts/chart1.xml", kChartType, chart, {}}});
    TChartHost host(onChartSheet);
    host.Read(bytes);
    const std::vector<uint8_t> once = host.Write();
    const std::string part = TWrittenPackage(once).Text(u"/xl/drawings/drawing1.xml");
    const std::regex locked("<a:graphicFrameLocks [^>]*noGrp *= *\"1\"");
    EXPECT_TRUE(std::regex_search(part, locked)) << part;
    TChartHost again(onChartSheet);
    again.Read(once);
    const std::string twice = TWrittenPackage(again.Write()).Text(u"/xl/drawings/drawing1.xml");
    EXPECT_TRUE(std::regex_search(twice, locked)) << twice;
  }
}

// A part kept as read may take the name a frame's chart part was to have
// before the chart parts are written: the chart part takes another name, and
// the frame's relationship names it.
TEST(ChartPartsKept, ChartPartNameTakenInBetween) {
  const std::string chart = "<?xml version=\"1.0\"?><c:chartSpace " + kChartNs +
                            "><c:chart><c:plotArea><c:layout/></c:plotArea></c:chart></c:chartSpace>";
  TChartHost host(false);
  host.Read(ChartPackage(false, chart, {}, {}));
  const std::string kept = "<?xml version=\"1.0\"?><c:chartSpace " + kChartNs + "/>";
  TMemoryStream output;
  {
    TOpenXmlWriter w(&output, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxDrawingWriter writer(w);
    TWorkbookPrintGlobals print(host.Xls.Workbook().Globals());
    writer.xls = &host.Xls;
    writer.Workbook = &host.Xls.Workbook();
    writer.Print = &print;
    writer.WriteDrawing(host.Sheet(), 1, u"/xl/worksheets/sheet1.xml");
    ASSERT_EQ(writer.PendingCharts.size(), 1u);
    EXPECT_EQ(writer.PendingCharts[0].ChartUri, u"/xl/charts/chart1.xml");
    w.WritePart(u"/xl/charts/chart1.xml", kChartType, std::vector<uint8_t>(kept.begin(), kept.end()));
    writer.WriteCharts(nullptr);
    w.Finish();
  }
  TWrittenPackage written(std::vector<uint8_t>(output.Data().begin(), output.Data().end()));
  EXPECT_EQ(written.Text(u"/xl/charts/chart1.xml"), kept);
  const UString uri = WrittenChartUri(written);
  EXPECT_EQ(uri, u"/xl/charts/chart2.xml");
  EXPECT_NE(written.Text(uri).find("<c:plotArea>"), std::string::npos) << written.Text(uri);
}

// The chart parts a written drawing's frames name, in the order of the frames.
std::vector<UString> ChartUris(TWrittenPackage& package, const UString& drawingUri) {
  const std::string drawing = package.Text(drawingUri);
  const auto rels = Relationships(package.Text(RelsOf(drawingUri)));
  std::vector<UString> result;
  for (size_t at = drawing.find("<c:chart "); at != std::string::npos; at = drawing.find("<c:chart ", at + 1)) {
    const auto found = rels.find(Attribute(drawing.substr(at, drawing.find('>', at) - at), "r:id"));
    if (found != rels.end()) result.push_back(TOpenXmlReader::ResolvePartUri(drawingUri, Wide(found->second.Target)));
  }
  return result;
}

// The relationship types of the parts, sorted.
std::vector<std::string> RelationshipTypes(TWrittenPackage& package, const std::vector<UString>& parts) {
  std::vector<std::string> types;
  for (const UString& part : parts)
    for (const auto& [id, rel] : Relationships(package.Text(RelsOf(part)))) types.push_back(rel.Type);
  std::sort(types.begin(), types.end());
  return types;
}

// The charts of real files go through their frames without losing a
// related part: every relationship type of the chart parts as read comes
// back, and a second round writes the same chart parts.
TEST(ChartPartsKept, CorpusChartsKeepTheirRelatedParts) {
  struct TCase {
    const char* File;
    const char16_t* Drawing;
    bool ChartSheet;
  };
  const TCase cases[] = {
      {"../corpus/poi/123233_charts.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"../corpus/poi/45540_classic_Header.xlsx", u"/xl/drawings/drawing2.xml", false},
      {"../corpus/poi/45544.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"../corpus/poi/57362.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"../corpus/poi/60509.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"../corpus/poi/64450.xlsx", u"/xl/drawings/drawing2.xml", false},
      {"../corpus/poi/DataTableCities.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"../corpus/poi/WithChartSheet.xlsx", u"/xl/drawings/drawing1.xml", true},
      {"../corpus/poi/chartTitle_withTitle.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"../corpus/poi/clone_sheet.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"../corpus/poi/dataValidationTableRange.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"chartsheet_xlsxwriter.xlsx", u"/xl/drawings/drawing1.xml", true},
      {"xlsx_charts_libreoffice.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"xlsx_charts_openpyxl.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"xlsx_charts_xlsxwriter.xlsx", u"/xl/drawings/drawing1.xml", false},
      {"xlsx_charts_xlsxwriter.xlsx", u"/xl/drawings/drawing2.xml", true},
  };
  const char* dump = std::getenv("MARKVANE_CHART_PARTS_DUMP");
  int dumped = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " " + Narrow(c.Drawing));
    TFileStream file((std::filesystem::path(MARKVANE_FIXTURES) / c.File).string(), TFileMode::OpenRead);
    std::vector<uint8_t> input(size_t(file.Size()));
    file.ReadAll(input.data(), int64_t(input.size()));
    TWrittenPackage original(input);
    const std::vector<UString> originalCharts = ChartUris(original, c.Drawing);
    ASSERT_FALSE(originalCharts.empty());

    auto roundTrip = [&](const std::vector<uint8_t>& bytes, const UString& drawing, std::vector<uint8_t>& out) {
      TChartHost host(c.ChartSheet);
      TMemoryStream stream;
      StreamWriteAll(stream, bytes.data(), int64_t(bytes.size()));
      stream.Seek(0, TSeekOrigin::soBeginning);
      bool strict = false;
      TOpenXmlReader reader(stream, false, u"", {}, false, false, strict);
      TXlsxDrawingLoader loader(reader, &host.Xls);
      loader.Workbook = &host.Xls;
      loader.ReadDrawing(drawing, host.Sheet(), 0, nullptr, nullptr, nullptr);
      TMemoryStream output;
      {
        TOpenXmlWriter w(&output, true, TOpenXmlNamespaces::GetNamespaces(false));
        TXlsxDrawingWriter writer(w);
        TWorkbookPrintGlobals print(host.Xls.Workbook().Globals());
        writer.xls = &host.Xls;
        writer.Workbook = &host.Xls.Workbook();
        writer.Print = &print;
        writer.WriteDrawing(host.Sheet(), 1, u"/xl/worksheets/sheet1.xml");
        writer.WriteCharts(nullptr);
        w.Finish();
      }
      out.assign(output.Data().begin(), output.Data().end());
    };
    std::vector<uint8_t> once, twice;
    roundTrip(input, c.Drawing, once);
    TWrittenPackage first(once);
    const std::vector<UString> charts = ChartUris(first, u"/xl/drawings/drawing1.xml");
    EXPECT_EQ(charts.size(), originalCharts.size());
    EXPECT_EQ(RelationshipTypes(first, charts), RelationshipTypes(original, originalCharts));
    for (const UString& chart : charts)
      EXPECT_NE(first.Text(chart).find("chartSpace"), std::string::npos) << Narrow(chart);
    // For checking the written parts with other programs by hand.
    if (dump)
      std::ofstream(std::filesystem::path(dump) / ("written" + std::to_string(++dumped) + ".zip"), std::ios::binary)
          .write(reinterpret_cast<const char*>(once.data()), std::streamsize(once.size()));

    roundTrip(once, u"/xl/drawings/drawing1.xml", twice);
    TWrittenPackage second(twice);
    const std::vector<UString> again = ChartUris(second, u"/xl/drawings/drawing1.xml");
    ASSERT_EQ(again.size(), charts.size());
    for (size_t i = 0; i < charts.size(); ++i) {
      EXPECT_EQ(WithoutDeclarations(second.Text(again[i])), WithoutDeclarations(first.Text(charts[i])))
          << Narrow(charts[i]);
      EXPECT_EQ(second.Text(RelsOf(again[i])), first.Text(RelsOf(charts[i]))) << Narrow(charts[i]);
    }
  }
}

} }  // namespace
}  // namespace dedodiv
