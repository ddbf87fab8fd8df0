// DrawingML text bodies and run properties read into the text model and
// written back: body properties, paragraphs, runs, breaks, fields, the
// character properties, and what the model keeps as XML.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A reader on the one child of a root in the spreadsheet drawing namespace.
struct TextSource {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit TextSource(const std::string& element) {
    const std::string xml =
        "<?xml version=\"1.0\"?><xdr:r xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + element + "<xdr:after/></xdr:r>";
    StreamWriteAll(Stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    Reader = std::make_unique<TOpenXmlReader>(Stream, false);
    Reader->DefaultNamespace = Reader->OpenXmlNamespaces->SpreadsheetDrawingNamespace;
    EXPECT_TRUE(Reader->NextTag());
    EXPECT_TRUE(Reader->NextTag());
  }
};

std::string TextWritten(const std::function<void(TXlsxDrawingWriter&)>& write) {
  TMemoryStream stream;
  TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(false));
  w.CreatePart(stream, false);
  w.WriteStartDocument(u"r", u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  w.WriteAtt(u"xmlns:a", w.OpenXmlNamespaces->DrawingNamespace);
  w.DefaultNamespacePrefix = u"xdr";
  TXlsxDrawingWriter writer(w);
  write(writer);
  w.WriteEndDocument();
  w.Flush();
  std::string all(stream.Data().begin(), stream.Data().end());
  const size_t open = all.find('>', all.find("<xdr:r")) + 1;
  const size_t close = all.rfind("</xdr:r>");
  std::string x = close == std::string::npos ? std::string() : all.substr(open, close - open);
  for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
  return x;
}

// Writes as inside a text body, where the children have the prefix "a".
std::string InsideBody(const std::function<void(TXlsxDrawingWriter&)>& write) {
  return TextWritten([&](TXlsxDrawingWriter& w) {
    w.DataStream.DefaultNamespacePrefix = u"a";
    write(w);
    w.DataStream.DefaultNamespacePrefix = u"xdr";
  });
}

TTxPr ReadBody(const std::string& xml, TObjectTextProperties* textProps = nullptr) {
  TextSource s(xml);
  TTxPr txPr = TTxPr::Create();
  TXlsxDrawingLoader(*s.Reader).ReadTxBody(txPr, textProps);
  EXPECT_EQ(s.Reader->RecordName(), u"after");
  EXPECT_EQ(s.Reader->DefaultNamespace, s.Reader->OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  return txPr;
}

std::string ShapeBack(const TTxPr& txPr) {
  return TextWritten([&](TXlsxDrawingWriter& w) { w.WriteShapeTxBody(txPr, true); });
}

TEST(TextBodyXml, BodyWithoutParagraphsGetsOneEmptyParagraph) {
  const TTxPr txPr = ReadBody("<xdr:txBody><a:bodyPr wrap=\"none\" rtlCol=\"0\"><a:spAutoFit/></a:bodyPr></xdr:txBody>");
  EXPECT_TRUE(txPr.TextExt.IsNull());
  EXPECT_TRUE(txPr.BodyPr.Autofit);
  EXPECT_FALSE(txPr.BodyPr.Wrap);
  // The shape's own bodyPr goes back as read.
  EXPECT_EQ(ShapeBack(txPr),
            "<xdr:txBody><a:bodyPr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" wrap=\"none\" "
            "rtlCol=\"0\"><a:spAutoFit/></a:bodyPr><a:p /></xdr:txBody>");
}

TEST(TextBodyXml, ParagraphsRunsBreaksAndFields) {
  const std::string body =
      "<xdr:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr marL=\"1\"/></a:lstStyle>"
      "<a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>One</a:t></a:r><a:br><a:rPr sz=\"1100\"/></a:br>"
      "<a:r><a:t>\n</a:t></a:r><a:fld id=\"{1-2}\" type=\"slidenum\"><a:t>7</a:t></a:fld>"
      "<a:x14 val=\"1\"/><a:x15/><a:endParaRPr lang=\"de-DE\"/></a:p>"
      "<a:p><a:pPr marL=\"342900\" algn=\"ctr\"><a:buNone/></a:pPr><a:r><a:rPr/><a:t>Two</a:t></a:r></a:p><a:p/>"
      "</xdr:txBody>";
  TObjectTextProperties textProps;
  const TTxPr txPr = ReadBody(body, &textProps);
  ASSERT_EQ(txPr.TextExt.Get_ParagraphCount(), 3);
  const TDrawingTextParagraph& first = txPr.TextExt.Paragraph(0);
  EXPECT_EQ(first.Get_Properties().MarL, 347663);
  EXPECT_EQ(first.Get_Properties().Indent.Get_Emu(), -342900);
  ASSERT_EQ(first.Get_TextRunCount(), 4);
  EXPECT_EQ(first.TextRun(0).TextProperties.Attributes.Lang, u"en-US");
  EXPECT_TRUE(first.TextRun(1).Get_IsBreak());
  EXPECT_EQ(first.TextRun(1).TextProperties.Attributes.Size.Value(), 1100);
  EXPECT_TRUE(first.TextRun(2).Get_IsBreak());
  EXPECT_EQ(first.TextRun(3).FieldName, u"slidenum");
  EXPECT_EQ(first.TextRun(3).FieldId, u"{1-2}");
  EXPECT_EQ(first.TextRun(3).Text, u"7");
  EXPECT_NE(first.Get_UnknownXml().find(u"x14"), UString::npos);
  EXPECT_NE(first.Get_UnknownXml().find(u"x15"), UString::npos);
  EXPECT_EQ(textProps.FHAlignment, THZozAlignment::left);  // the first paragraph's alignment
  EXPECT_EQ(txPr.TextExt.Paragraph(1).Get_Properties().Algn.Value(), TDrawingAlignment::Center);

  EXPECT_EQ(ShapeBack(txPr),
            "<xdr:txBody><a:bodyPr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" />"
            "<a:lstStyle xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:lvl1pPr marL=\"1\"/>"
            "</a:lstStyle>"
            "<a:p><a:r><a:rPr lang=\"en-US\" /><a:t>One</a:t></a:r><a:br><a:rPr sz=\"1100\" /></a:br><a:br />"
            "<a:fld id=\"{1-2}\" type=\"slidenum\"><a:t>7</a:t></a:fld>"
            "<a:x14 xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" val=\"1\" />"
            "<a:x15 xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" />"
            "<a:endParaRPr lang=\"de-DE\" /></a:p>"
            "<a:p><a:pPr marL=\"342900\" algn=\"ctr\"><a:buNone xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" />"
            "</a:pPr><a:r><a:t>Two</a:t></a:r></a:p><a:p /></xdr:txBody>");
}

// Spacing, bullets, tab stops and extensions of a paragraph are kept as
// read and written back on the side of the default run properties the file
// has them; they make two paragraphs different.
TEST(TextBodyXml, ParagraphSpacingAndBulletsAreKeptInTheirPlaces) {
  const std::string body =
      "<xdr:txBody><a:bodyPr/>"
      "<a:p><a:pPr marL=\"171450\" indent=\"-171450\"><a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc>"
      "<a:buFont typeface=\"Arial\"/><a:buChar char=\"*\"/></a:pPr><a:r><a:t>One</a:t></a:r></a:p>"
      "<a:p><a:pPr><a:spcBef><a:spcPts val=\"600\"/></a:spcBef><a:defRPr sz=\"900\"/>"
      "<a:extLst><a:ext uri=\"{X}\"/></a:extLst></a:pPr><a:r><a:t>Two</a:t></a:r></a:p>"
      "<a:p><a:pPr><a:defRPr sz=\"900\"/></a:pPr><a:r><a:t>Two</a:t></a:r></a:p>"
      "</xdr:txBody>";
  const TTxPr txPr = ReadBody(body);
  ASSERT_EQ(txPr.TextExt.Get_ParagraphCount(), 3);
  const TDrawingParagraphProperties& one = txPr.TextExt.Paragraph(0).Get_Properties();
  EXPECT_NE(one.UnknownXml.find(u"lnSpc"), UString::npos);
  EXPECT_LT(one.UnknownXml.find(u"buFont"), one.UnknownXml.find(u"buChar"));
  EXPECT_TRUE(one.UnknownXmlAfterDefaults.empty());
  const TDrawingParagraphProperties& two = txPr.TextExt.Paragraph(1).Get_Properties();
  EXPECT_NE(two.UnknownXml.find(u"spcBef"), UString::npos);
  EXPECT_NE(two.UnknownXmlAfterDefaults.find(u"extLst"), UString::npos);
  EXPECT_FALSE(txPr.TextExt.Paragraph(1) == txPr.TextExt.Paragraph(2));

  const std::string back = ShapeBack(txPr);
  for (const char* order : {"<a:pPr marL=\"171450\" indent=\"-171450\"><a:lnSpc", "</a:lnSpc><a:buFont",
                            "<a:buChar", "<a:pPr><a:spcBef", "</a:spcBef><a:defRPr sz=\"900\"",
                            "<a:defRPr sz=\"900\" /><a:extLst", "</a:extLst></a:pPr>"})
    EXPECT_NE(back.find(order), std::string::npos) << order << " in " << back;
}

TEST(TextBodyXml, BodyPropertiesOfShapesAndCharts) {
  struct {
    const char* bodyPr;
    TTextRotation rotation;
    TVZozAlignment vAlign;
    THZozAlignment hAlign;
    const char* chartForm;  // written back in the chart form
  } cases[] = {
      {"<a:bodyPr/>", TTextRotation::Normal, TVZozAlignment::top, THZozAlignment::left,
       "<a:bodyPr vertOverflow=\"overflow\" horzOverflow=\"overflow\" wrap=\"square\" anchor=\"t\" />"},
      {"<a:bodyPr wrap=\"none\" vert=\"vert270\" anchor=\"ctr\" anchorCtr=\"1\"/>", TTextRotation::Rotated90Degrees,
       TVZozAlignment::center, THZozAlignment::center,
       "<a:bodyPr vertOverflow=\"overflow\" horzOverflow=\"overflow\" vert=\"vert270\" anchor=\"ctr\" "
       "anchorCtr=\"1\" />"},
      {"<a:bodyPr vert=\"vert\" anchor=\"b\" lIns=\"0\" tIns=\"45720\" rIns=\"1\" bIns=\"2\" rot=\"-5400000\" "
       "vertOverflow=\"clip\" horzOverflow=\"clip\" upright=\"1\"><a:spAutoFit/></a:bodyPr>",
       TTextRotation::RotatedMinus90Degrees, TVZozAlignment::bottom, THZozAlignment::left,
       "<a:bodyPr rot=\"-5400000\" vertOverflow=\"clip\" horzOverflow=\"clip\" vert=\"vert\" wrap=\"square\" "
       "lIns=\"0\" rIns=\"1\" bIns=\"2\" anchor=\"b\" upright=\"1\"><a:spAutoFit /></a:bodyPr>"},
      {"<a:bodyPr vert=\"wordArtVert\" anchor=\"dist\" wrap=\"bogus\"/>", TTextRotation::Vertical,
       TVZozAlignment::distributed, THZozAlignment::left,
       "<a:bodyPr vertOverflow=\"overflow\" horzOverflow=\"overflow\" vert=\"wordArtVert\" wrap=\"square\" "
       "anchor=\"ctr\" />"},
  };
  for (const auto& c : cases) {
    TObjectTextProperties textProps;
    const TTxPr txPr = ReadBody(std::string("<xdr:txBody>") + c.bodyPr + "</xdr:txBody>", &textProps);
    EXPECT_EQ(textProps.FTextRotation, c.rotation) << c.bodyPr;
    EXPECT_EQ(textProps.FVAlignment, c.vAlign) << c.bodyPr;
    EXPECT_EQ(textProps.FHAlignment, c.hAlign) << c.bodyPr;
    EXPECT_EQ(InsideBody([&](TXlsxDrawingWriter& w) { w.WriteBodyPr(txPr.BodyPr); }), c.chartForm) << c.bodyPr;
  }
  // A chart's txPr: written with the current prefix, children with "a".
  const TTxPr chart = ReadBody("<xdr:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"900\" b=\"1\"/></a:pPr>"
                               "<a:endParaRPr lang=\"x\"/></a:p></xdr:txPr>");
  EXPECT_EQ(TextWritten([&](TXlsxDrawingWriter& w) { w.WriteTxBody(u"txPr", chart, false); }),
            "<xdr:txPr><a:bodyPr vertOverflow=\"overflow\" horzOverflow=\"overflow\" wrap=\"square\" anchor=\"t\" />"
            "<a:p><a:pPr><a:defRPr sz=\"900\" b=\"1\" /></a:pPr><a:endParaRPr lang=\"x\" /></a:p></xdr:txPr>");
  EXPECT_EQ(TextWritten([&](TXlsxDrawingWriter& w) { w.WriteTxBody(u"txPr", TTxPr::Create(), false); }), "");
}

TEST(TextBodyXml, ShapeBodyPropertiesFromOptions) {
  struct {
    std::vector<std::pair<TShapeOption, int64_t>> options;
    TVZozAlignment vAlign;
    int32_t rotation;
    bool margins;
    const char* written;
  } cases[] = {
      {{}, TVZozAlignment::top, 0, false,
       "<a:bodyPr vertOverflow=\"clip\" horzOverflow=\"clip\" wrap=\"square\" lIns=\"18288\" tIns=\"22860\" "
       "rIns=\"0\" bIns=\"0\" anchor=\"t\" anchorCtr=\"0\" />"},
      {{{TShapeOption::anchorText, 4}}, TVZozAlignment::top, 0, false,
       "<a:bodyPr vertOverflow=\"clip\" horzOverflow=\"clip\" wrap=\"square\" lIns=\"18288\" tIns=\"22860\" "
       "rIns=\"0\" bIns=\"0\" anchor=\"ctr\" anchorCtr=\"1\" />"},
      {{{TShapeOption::anchorText, 9}, {TShapeOption::WrapText, 2}, {TShapeOption::dxTextLeft, 91440},
        {TShapeOption::dyTextTop, 0}},
       TVZozAlignment::top, 2, true,
       "<a:bodyPr vertOverflow=\"clip\" horzOverflow=\"clip\" vert=\"vert270\" wrap=\"none\" tIns=\"0\" "
       "anchor=\"b\" anchorCtr=\"0\" />"},
      {{{TShapeOption::anchorText, 0}, {TShapeOption::fFitTextToShape, 0x20002}}, TVZozAlignment::distributed, 3,
       true,
       "<a:bodyPr vertOverflow=\"clip\" horzOverflow=\"clip\" vert=\"vert\" wrap=\"square\" anchor=\"ctr\" "
       "anchorCtr=\"0\"><a:spAutoFit /></a:bodyPr>"},
      {{{TShapeOption::anchorText, 6}, {TShapeOption::fFitTextToShape, 0x2}}, TVZozAlignment::bottom, 7, true,
       "<a:bodyPr vertOverflow=\"clip\" horzOverflow=\"clip\" vert=\"horz\" wrap=\"square\" anchor=\"t\" "
       "anchorCtr=\"0\" />"},
  };
  for (const auto& c : cases) {
    TShapeOptionList options;
    for (const auto& [id, v] : c.options) options.Add(id, TShapeOptionValue::Create(v));
    EXPECT_EQ(InsideBody([&](TXlsxDrawingWriter& w) {
                w.WriteShapeBodyPr(options, c.vAlign, c.rotation, c.margins, std::nullopt, std::nullopt);
              }),
              c.written)
        << c.written;
  }
  // Overflows stored with the shape; overflow itself is not written.
  TShapeOptionList none;
  EXPECT_EQ(InsideBody([&](TXlsxDrawingWriter& w) {
              w.WriteShapeBodyPr(none, TVZozAlignment::bottom, 0, true, TTextVertOverflow::Ellipsis,
                                 TTextHorzOverflow::Overflow);
            }),
            "<a:bodyPr vertOverflow=\"ellipsis\" wrap=\"square\" anchor=\"b\" anchorCtr=\"0\" />");
}

TDrawingTextProperties ReadRunProps(const std::string& rPr) {
  TextSource s(rPr);
  return TXlsxDrawingLoader(*s.Reader).ReadRPr();
}

TEST(TextBodyXml, RunPropertiesWrittenBack) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<a:rPr lang=\"en-US\" dirty=\"0\"/>", "<a:rPr lang=\"en-US\" />"},
      {"<a:rPr/>", ""},
      {"<a:rPr dirty=\"0\" err=\"0\" smtId=\"0\"/>", ""},
      {"<a:rPr sz=\"1100\" b=\"0\" i=\"1\" kumimoji=\"1\"/>", "<a:rPr kumimoji=\"1\" sz=\"1100\" b=\"0\" i=\"1\" />"},
      {"<a:rPr baseline=\"30000\"/>", "<a:rPr baseline=\"30000\" />"},
      {"<a:rPr baseline=\"-25%\"/>", "<a:rPr baseline=\"-25000\" />"},
      {"<a:rPr u=\"wavyDbl\" strike=\"dblStrike\" cap=\"small\"/>",
       "<a:rPr u=\"wavyDbl\" strike=\"dblStrike\" cap=\"small\" />"},
      {"<a:rPr u=\"zigzag\" strike=\"x\" cap=\"ALL\"/>", ""},
      {"<a:rPr kern=\"1200\" spc=\"-50\" normalizeH=\"0\" noProof=\"1\" err=\"1\" smtClean=\"1\" smtId=\"4\" "
       "bmk=\"m\" altLang=\"ja-JP\"/>",
       "<a:rPr altLang=\"ja-JP\" kern=\"1200\" spc=\"-50\" normalizeH=\"0\" noProof=\"1\" err=\"1\" smtClean=\"1\" "
       "smtId=\"4\" bmk=\"m\" />"},
      {"<a:rPr><a:latin typeface=\"+mn-lt\"/><a:uFill><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:uFill>"
       "<a:highlight><a:srgbClr val=\"FFFF00\"/></a:highlight><a:uLnTx/><a:solidFill><a:schemeClr val=\"tx1\"/>"
       "</a:solidFill><a:ln w=\"3175\"/><a:rtl val=\"0\"/><a:extLst/></a:rPr>",
       "<a:rPr><a:ln w=\"3175\" /><a:solidFill><a:schemeClr val=\"tx1\" /></a:solidFill><a:highlight>"
       "<a:srgbClr val=\"FFFF00\" /></a:highlight>"
       "<a:uLnTx xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" />"
       "<a:uFill xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:solidFill>"
       "<a:srgbClr val=\"FF0000\"/></a:solidFill></a:uFill><a:latin typeface=\"+mn-lt\" /></a:rPr>"},
      {"<a:rPr><a:ea typeface=\"MS\" panose=\"020B0604020202020204\" pitchFamily=\"34\" charset=\"-128\"/>"
       "<a:rtl/></a:rPr>",
       "<a:rPr><a:ea typeface=\"MS\" panose=\"020B0604020202020204\" pitchFamily=\"34\" charset=\"-128\" />"
       "</a:rPr>"},
      {"<a:rPr><a:cs typeface=\"A\" charset=\"1\"/><a:sym typeface=\"B\" charset=\"300\"/></a:rPr>",
       "<a:rPr><a:cs typeface=\"A\" /><a:sym typeface=\"B\" /></a:rPr>"},
      {"<a:rPr><a:effectDag><a:blur rad=\"5\"/></a:effectDag><a:rtl val=\"1\"/></a:rPr>",
       "<a:rPr><a:effectDag xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:blur rad=\"5\"/>"
       "</a:effectDag><a:rtl val=\"1\" /></a:rPr>"},
  };
  for (const auto& c : cases) {
    const TDrawingTextProperties props = ReadRunProps(c.in);
    EXPECT_EQ(InsideBody([&](TXlsxDrawingWriter& w) { w.WriteRpr(u"rPr", props, true); }), c.out) << c.in;
  }
  const TDrawingTextProperties baseline = ReadRunProps("<a:rPr baseline=\"30000\" u=\"wavyDbl\"/>");
  EXPECT_DOUBLE_EQ(baseline.Attributes.Baseline.Value(), 0.3);
  EXPECT_EQ(baseline.Attributes.Underline.Value(), TDrawingUnderlineStyle::WavyDouble);
  // A run hyperlink without relationship reads empty and is not written.
  const TDrawingTextProperties link = ReadRunProps("<a:rPr><a:hlinkClick tooltip=\"x\"/></a:rPr>");
  EXPECT_TRUE(link.HyperlinkClick.Url.empty());
  EXPECT_EQ(InsideBody([&](TXlsxDrawingWriter& w) { w.WriteRpr(u"rPr", link, true); }), "");
  // defRPr is written even when empty.
  EXPECT_EQ(InsideBody([&](TXlsxDrawingWriter& w) { w.WriteRpr(u"defRPr", TDrawingTextProperties::GetEmpty(), false); }),
            "<a:defRPr />");
}

TEST(TextBodyXml, MalformedNumbersAreRefused) {
  for (const char* xml : {"<xdr:txBody><a:bodyPr lIns=\"wide\"/></xdr:txBody>",
                          "<xdr:txBody><a:p><a:r><a:rPr sz=\"big\"/></a:r></a:p></xdr:txBody>",
                          "<xdr:txBody><a:p><a:pPr marL=\"1.5.5\"/></a:p></xdr:txBody>"}) {
    TextSource s(xml);
    TTxPr txPr = TTxPr::Create();
    EXPECT_ANY_THROW(TXlsxDrawingLoader(*s.Reader).ReadTxBody(txPr, nullptr)) << xml;
    EXPECT_EQ(s.Reader->DefaultNamespace, s.Reader->OpenXmlNamespaces->SpreadsheetDrawingNamespace) << xml;
  }
}

} }  // namespace
}  // namespace dedodiv
