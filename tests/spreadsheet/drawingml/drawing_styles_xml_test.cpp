// Fills, outlines, effects and colours read from DrawingML and written back:
// tables of elements with the text they are written back as, the models the
// reader builds where the text alone does not show them, and the theme's
// style lists filled up to three entries.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/drawingml/drawing_color_xml.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const std::string kNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
const std::string kA14 = "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\"";

// A reader standing on the one child of a root "a:r".
struct Source {
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  explicit Source(const std::string& element) {
    const std::string xml = "<?xml version=\"1.0\"?><a:r " + kNs + " " + kA14 + ">" + element + "</a:r>";
    StreamWriteAll(Stream, reinterpret_cast<const uint8_t*>(xml.data()), int64_t(xml.size()));
    Stream.Seek(0, TSeekOrigin::soBeginning);
    Reader = std::make_unique<TOpenXmlReader>(Stream, false);
    Reader->DefaultNamespace = Reader->OpenXmlNamespaces->DrawingNamespace;
    EXPECT_TRUE(Reader->NextTag());  // the root
    EXPECT_TRUE(Reader->NextTag());  // the element
  }
};

// What a write produces inside a root "a:r", without the root.
std::string Written(const std::function<void(TXlsxDrawingWriter&)>& write, bool strict = false) {
  TMemoryStream stream;
  TOpenXmlWriter w(nullptr, true, TOpenXmlNamespaces::GetNamespaces(strict));
  w.CreatePart(stream, false);
  w.WriteStartDocument(u"r", u"a", w.OpenXmlNamespaces->DrawingNamespace);
  w.DefaultNamespacePrefix = u"a";
  TXlsxDrawingWriter writer(w);
  write(writer);
  w.WriteEndDocument();
  w.Flush();
  std::string all(stream.Data().begin(), stream.Data().end());
  const size_t open = all.find('>', all.find("<a:r")) + 1;
  const size_t close = all.rfind("</a:r>");
  return close == std::string::npos ? std::string() : all.substr(open, close - open);
}

IFillStylePtr ReadFill(const std::string& xml) {
  Source s(xml);
  TXlsxDrawingLoader loader(*s.Reader);
  IFillStylePtr fill;
  EXPECT_TRUE(loader.ReadEG_Fill(fill)) << xml;
  return fill;
}

ILineStylePtr ReadLine(const std::string& xml) {
  Source s(xml);
  return TXlsxDrawingLoader(*s.Reader).ReadLineStyle();
}

IEffectStylePtr ReadEffects(const std::string& xml) {
  Source s(xml);
  IEffectStylePtr style;
  EXPECT_TRUE(TXlsxDrawingLoader(*s.Reader).ParseEffectStyle(style)) << xml;
  return style;
}

TDrawingColor ReadColor(const std::string& inner, bool* foundOut = nullptr) {
  Source s("<a:solidFill>" + inner + "</a:solidFill>");
  bool found = false;
  const TDrawingColor c = drawing_color_xml::ReadColor(*s.Reader, found);
  if (foundOut) *foundOut = found;
  return c;
}

struct RoundTrip {
  const char* in;
  const char* out;
};

TEST(DrawingFillXml, FillsAreWrittenBackAsRead) {
  const RoundTrip cases[] = {
      {"<a:noFill/>", "<a:noFill />"},
      {"<a:grpFill/>", "<a:grpFill />"},
      {"<a:solidFill><a:srgbClr val=\"80FF0000\"/></a:solidFill>",
       "<a:solidFill><a:srgbClr val=\"FF0000\" /></a:solidFill>"},
      // No prst and no children: a black cross on white.
      {"<a:pattFill/>",
       "<a:pattFill prst=\"cross\"><a:fgClr><a:srgbClr val=\"000000\" /></a:fgClr>"
       "<a:bgClr><a:srgbClr val=\"FFFFFF\" /></a:bgClr></a:pattFill>"},
      {"<a:pattFill prst=\"dkUpDiag\"><a:fgClr><a:schemeClr val=\"accent1\"/></a:fgClr></a:pattFill>",
       "<a:pattFill prst=\"dkUpDiag\"><a:fgClr><a:schemeClr val=\"accent1\" /></a:fgClr>"
       "<a:bgClr><a:srgbClr val=\"FFFFFF\" /></a:bgClr></a:pattFill>"},
      {"<a:pattFill prst=\"noSuch\"/>",
       "<a:pattFill prst=\"cross\"><a:fgClr><a:srgbClr val=\"000000\" /></a:fgClr>"
       "<a:bgClr><a:srgbClr val=\"FFFFFF\" /></a:bgClr></a:pattFill>"},
      // Only a stop list: rotWithShape written, no lin.
      {"<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs></a:gsLst></a:gradFill>",
       "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\" /></a:gs></a:gsLst>"
       "</a:gradFill>"},
      // A zero angle is written; -90 degrees comes out as 270; an empty tile rectangle stays.
      {"<a:gradFill flip=\"xy\" rotWithShape=\"0\"><a:lin ang=\"0\" scaled=\"1\"/><a:tileRect/></a:gradFill>",
       "<a:gradFill flip=\"xy\" rotWithShape=\"0\"><a:lin ang=\"0\" scaled=\"1\" /><a:tileRect /></a:gradFill>"},
      {"<a:gradFill><a:lin ang=\"-5400000\"/></a:gradFill>",
       "<a:gradFill rotWithShape=\"1\"><a:lin ang=\"16200000\" scaled=\"0\" /></a:gradFill>"},
      {"<a:gradFill><a:lin ang=\"21600000\"/></a:gradFill>",
       "<a:gradFill rotWithShape=\"1\"><a:lin ang=\"0\" scaled=\"0\" /></a:gradFill>"},
      {"<a:gradFill><a:path path=\"rect\"><a:fillToRect l=\"50%\" t=\"-80000\"/></a:path></a:gradFill>",
       "<a:gradFill rotWithShape=\"1\"><a:path path=\"rect\"><a:fillToRect l=\"50000\" t=\"-80000\" /></a:path>"
       "</a:gradFill>"},
      {"<a:gradFill><a:path path=\"odd\"/></a:gradFill>",
       "<a:gradFill rotWithShape=\"1\"><a:path path=\"shape\" /></a:gradFill>"},
  };
  for (const RoundTrip& c : cases) {
    const IFillStylePtr fill = ReadFill(c.in);
    ASSERT_TRUE(fill) << c.in;
    EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteFill(fill.get(), true); }), c.out) << c.in;
  }
}

TEST(DrawingFillXml, ReaderEdgeCases) {
  // A solid fill without a colour is no fill at all; a container with only
  // an extension list is a colour found (white).
  Source empty("<a:solidFill/>");
  IFillStylePtr fill = TNoFill_Create();
  EXPECT_TRUE(TXlsxDrawingLoader(*empty.Reader).ReadEG_Fill(fill));
  EXPECT_FALSE(fill);
  bool found = false;
  ReadColor("<a:extLst/>", &found);
  EXPECT_TRUE(found);

  // Not a fill: left unread.
  Source other("<a:ln/>");
  EXPECT_FALSE(TXlsxDrawingLoader(*other.Reader).ReadEG_Fill(fill));
  EXPECT_EQ(other.Reader->RecordName(), u"ln");

  // A gradient whose stop list is empty refuses the part.
  EXPECT_THROW(ReadFill("<a:gradFill><a:gsLst/></a:gradFill>"), EDedoDivException);
  // Stops outside 0..100 % are brought into range; they keep document order
  // when equal.
  const IFillStylePtr read =
      ReadFill("<a:gradFill><a:gsLst><a:gs pos=\"120000\"><a:srgbClr val=\"010203\"/></a:gs>"
               "<a:gs pos=\"-5\"><a:srgbClr val=\"040506\"/></a:gs></a:gsLst></a:gradFill>");
  const auto* g = dynamic_cast<const TGradientFill*>(read.get());
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Get_GradientStops().size(), 2u);
  EXPECT_EQ(g->Get_GradientStops()[0].Get_Position(), 0);
  EXPECT_EQ(g->Get_GradientStops()[1].Get_Position(), 1);

  // A malformed number is the caller's error.
  EXPECT_THROW(ReadFill("<a:gradFill><a:lin ang=\"east\"/></a:gradFill>"), EDedoDivException);

  // Written with HasFill false, any fill is "noFill"; a null fill writes nothing.
  const IFillStylePtr solid = TSolidFill_Create(TDrawingColor::FromRgb(1, 2, 3));
  EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteFill(solid.get(), false); }), "<a:noFill />");
  EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteFill(nullptr, true); }), "");
}

TEST(DrawingLineXml, LinesAreWrittenBackAsRead) {
  const RoundTrip cases[] = {
      {"<a:ln w=\"12700\"/>", "<a:ln w=\"12700\" />"},
      {"<a:ln cap=\"rnd\" cmpd=\"thickThin\" algn=\"in\"><a:prstDash val=\"sysDot\"/></a:ln>",
       "<a:ln cap=\"rnd\" cmpd=\"thickThin\" algn=\"in\"><a:prstDash val=\"sysDot\" /></a:ln>"},
      // Unknown attribute texts read as absent.
      {"<a:ln w=\"100\" cap=\"odd\" cmpd=\"odd\" algn=\"odd\"/>", "<a:ln w=\"100\" />"},
      {"<a:ln><a:prstDash val=\"odd\"/></a:ln>", "<a:ln><a:prstDash val=\"solid\" /></a:ln>"},
      {"<a:ln><a:miter/></a:ln>", "<a:ln><a:miter /></a:ln>"},
      {"<a:ln><a:miter lim=\"800000\"/></a:ln>", "<a:ln><a:miter lim=\"800000\" /></a:ln>"},
      {"<a:ln><a:bevel/></a:ln>", "<a:ln><a:bevel /></a:ln>"},
      // An arrow with only a type gets medium sizes (an end stated to have
      // none: AnEmptySolidFillAndEndsWithoutArrowComeBack).
      {"<a:ln><a:tailEnd type=\"triangle\"/></a:ln>",
       "<a:ln><a:tailEnd type=\"triangle\" w=\"med\" len=\"med\" /></a:ln>"},
      {"<a:ln><a:headEnd type=\"arrow\" w=\"sm\" len=\"lg\"/></a:ln>",
       "<a:ln><a:headEnd type=\"arrow\" w=\"sm\" len=\"lg\" /></a:ln>"},
      // Fill first; kept children after the arrows, except a custom dash,
      // which goes back where the schema has the dash.
      {"<a:ln w=\"9525\"><a:custDash><a:ds d=\"1\" sp=\"2\"/></a:custDash><a:round/>"
       "<a:tailEnd type=\"oval\"/><a:extLst><a:ext uri=\"{X}\"/></a:extLst>"
       "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>",
       "<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\" /></a:solidFill>"
       "<a:custDash><a:ds d=\"1\" sp=\"2\" /></a:custDash><a:round />"
       "<a:tailEnd type=\"oval\" w=\"med\" len=\"med\" /><a:extLst><a:ext uri=\"{X}\" /></a:extLst></a:ln>"},
  };
  for (const RoundTrip& c : cases) {
    const ILineStylePtr line = ReadLine(c.in);
    ASSERT_TRUE(line) << c.in;
    const std::string out = Written([&](TXlsxDrawingWriter& w) { w.WriteLn(line.get(), true, false); });
    // Raw XML comes back in the form the XML reader gives it.
    std::string expected = c.out;
    if (out.find("<a:ds d=\"1\" sp=\"2\"/>") != std::string::npos) {
      const std::string spaced = "<a:ds d=\"1\" sp=\"2\" />";
      expected.replace(expected.find(spaced), spaced.size(), "<a:ds d=\"1\" sp=\"2\"/>");
    }
    if (out.find("<a:ext uri=\"{X}\"/>") != std::string::npos) {
      const std::string spaced = "<a:ext uri=\"{X}\" />";
      expected.replace(expected.find(spaced), spaced.size(), "<a:ext uri=\"{X}\"/>");
    }
    EXPECT_EQ(out, expected) << c.in;
  }
}

// The text with the writer's spacing of attributes and the declarations of
// the DrawingML prefix that kept elements repeat taken out.
std::string Tight(std::string x) {
  for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
  for (size_t i; (i = x.find(" />")) != std::string::npos;) x.replace(i, 3, "/>");
  const std::string a = " " + kNs;
  for (size_t i; (i = x.find(a)) != std::string::npos;) x.erase(i, a.size());
  return x;
}

// A solid fill that names no colour still draws the line (in a colour of
// the reader's choosing), and an end stated to have no arrow is stated:
// neither is the same as an element left out. Both go back in the places
// the schema gives them, beside what the model holds; the model holds no
// fill and no arrow there.
TEST(DrawingLineXml, AnEmptySolidFillAndEndsWithoutArrowComeBack) {
  const RoundTrip cases[] = {
      {"<a:ln><a:solidFill/><a:headEnd type=\"none\"/><a:tailEnd type=\"none\"/></a:ln>",
       "<a:ln><a:solidFill/><a:headEnd type=\"none\"/><a:tailEnd type=\"none\"/></a:ln>"},
      {"<a:ln><a:solidFill/></a:ln>", "<a:ln><a:solidFill/></a:ln>"},
      // Each kept element in its place: fill, dash, join, head, tail, then the rest.
      {"<a:ln w=\"12700\"><a:solidFill/><a:prstDash val=\"dash\"/><a:round/><a:headEnd type=\"none\" w=\"lg\"/>"
       "<a:tailEnd type=\"triangle\"/><a:extLst><a:ext uri=\"{X}\"/></a:extLst></a:ln>",
       "<a:ln w=\"12700\"><a:solidFill/><a:prstDash val=\"dash\"/><a:round/><a:headEnd type=\"none\" w=\"lg\"/>"
       "<a:tailEnd type=\"triangle\" w=\"med\" len=\"med\"/><a:extLst><a:ext uri=\"{X}\"/></a:extLst></a:ln>"},
      // An end without a type has none; an arrow at the other end is the model's.
      {"<a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:headEnd type=\"oval\"/><a:tailEnd/></a:ln>",
       "<a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:headEnd type=\"oval\" w=\"med\" "
       "len=\"med\"/><a:tailEnd/></a:ln>"},
  };
  for (const RoundTrip& c : cases) {
    const ILineStylePtr line = ReadLine(c.in);
    ASSERT_TRUE(line) << c.in;
    EXPECT_EQ(Tight(Written([&](TXlsxDrawingWriter& w) { w.WriteLn(line.get(), true, false); })), c.out) << c.in;
  }
  const ILineStylePtr read = ReadLine(
      "<a:ln><a:solidFill/><a:headEnd type=\"none\"/><a:tailEnd type=\"none\" len=\"sm\"/></a:ln>");
  EXPECT_FALSE(read->Get_Fill());
  ASSERT_TRUE(read->Get_HeadArrow().HasValue());
  EXPECT_EQ(read->Get_HeadArrow().Value().FStyle, TArrowStyle::None);
  EXPECT_EQ(read->Get_TailArrow().Value().FLen, TArrowLen::Small);
  // Without a line the kept elements stay out (a line of no fill of its own
  // then writes nothing, as before).
  EXPECT_EQ(Tight(Written([&](TXlsxDrawingWriter& w) { w.WriteLn(read.get(), false, false); })), "");
  // A fill and arrows the model holds take the kept elements' places: each element once.
  const ILineStylePtr given = TLineStyle_Create(
      TSolidFill_Create(TDrawingColor::FromRgb(0, 0, 255)), NullableInt32(), NullableTPenAlignment(),
      NullableTLineCap(), NullableTCompoundLineType(), NullableTLineDashing(), NullableTLineJoin(),
      NullableRealNumber(), TLineArrow::Create(TArrowStyle::Stealth, TArrowLen::Medium, TArrowWidth::Medium),
      read->Get_TailArrow(), TLineStyle_FExtra(*read));
  EXPECT_EQ(Tight(Written([&](TXlsxDrawingWriter& w) { w.WriteLn(given.get(), true, false); })),
            "<a:ln><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:headEnd type=\"stealth\" w=\"med\" "
            "len=\"med\"/><a:tailEnd type=\"none\" len=\"sm\"/></a:ln>");
}

TEST(DrawingLineXml, EmptyLinesWidthsAndHiddenLines) {
  const ILineStylePtr empty = ReadLine("<a:ln/>");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->Get_Fill());
  EXPECT_FALSE(empty->Get_Width().HasValue());
  EXPECT_FALSE(empty->Get_Dashing().HasValue());
  EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteLn(empty.get(), true, false); }), "");
  EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteLn(empty.get(), true, true); }), "<a:ln />");
  EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteLn(nullptr, true, true); }), "");

  // An empty width is the default width.
  EXPECT_EQ(ReadLine("<a:ln w=\"\"/>")->Get_Width().Value(), TLineStyle_DefaultWidth);

  // No line: "noFill" only, without width or dash.
  const ILineStylePtr dashed = ReadLine(
      "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln>");
  EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteLn(dashed.get(), false, false); }),
            "<a:ln><a:noFill /></a:ln>");

  // The same content under another name, prefix and namespace.
  const std::string hidden = Written([&](TXlsxDrawingWriter& w) {
    w.WriteLn(dashed.get(), true, u"hiddenLine", u"a14", u"http://schemas.microsoft.com/office/drawing/2010/main",
              false);
  });
  EXPECT_EQ(hidden.find("<a14:hiddenLine w=\"25400\" "
                        "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\"><a:solidFill>"),
            0u)
      << hidden;
  EXPECT_NE(hidden.find("</a14:hiddenLine>"), std::string::npos) << hidden;
}

TEST(DrawingEffectXml, EffectsAreWrittenBackAsRead) {
  const RoundTrip cases[] = {
      {"<a:effectLst/>", "<a:effectLst />"},
      {"<a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\">"
       "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>",
       "<a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\">"
       "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\" /></a:srgbClr></a:outerShdw></a:effectLst>"},
      {"<a:effectLst><a:outerShdw algn=\"tl\" rotWithShape=\"0\" sx=\"50%\" kx=\"-5400000\">"
       "<a:prstClr val=\"black\"/></a:outerShdw></a:effectLst>",
       "<a:effectLst><a:outerShdw sx=\"50000\" kx=\"-5399999\" algn=\"tl\" rotWithShape=\"0\">"
       "<a:prstClr val=\"black\" /></a:outerShdw></a:effectLst>"},
      {"<a:effectLst><a:outerShdw algn=\"b\"><a:prstClr val=\"black\"/></a:outerShdw></a:effectLst>",
       "<a:effectLst><a:outerShdw><a:prstClr val=\"black\" /></a:outerShdw></a:effectLst>"},
      {"<a:effectLst><a:reflection fadeDir=\"5400000\" dir=\"-5400000\" stA=\"52000\" endPos=\"35000\"/>"
       "</a:effectLst>",
       "<a:effectLst><a:reflection stA=\"52000\" endPos=\"35000\" dir=\"16200000\" /></a:effectLst>"},
      {"<a:effectLst><a:prstShdw prst=\"shdw1\"><a:srgbClr val=\"111111\"/></a:prstShdw></a:effectLst>",
       "<a:effectLst><a:prstShdw prst=\"shdw1\"><a:srgbClr val=\"111111\" /></a:prstShdw></a:effectLst>"},
      {"<a:effectLst><a:prstShdw dist=\"10\"><a:srgbClr val=\"111111\"/></a:prstShdw></a:effectLst>",
       "<a:effectLst><a:prstShdw prst=\"shdw1\" dist=\"10\"><a:srgbClr val=\"111111\" /></a:prstShdw>"
       "</a:effectLst>"},
      {"<a:effectLst><a:prstShdw prst=\"shdw20\"><a:srgbClr val=\"111111\"/></a:prstShdw></a:effectLst>",
       "<a:effectLst><a:prstShdw prst=\"shdw20\"><a:srgbClr val=\"111111\" /></a:prstShdw></a:effectLst>"},
      // In document order read, in the list's order written; a second of a kind replaces the first.
      {"<a:effectLst><a:softEdge rad=\"0\"/><a:glow rad=\"0\"><a:schemeClr val=\"accent1\"/></a:glow>"
       "<a:blur rad=\"5\" grow=\"0\"/><a:blur rad=\"7\"/><a:innerShdw dir=\"-60000\"><a:srgbClr val=\"ABCDEF\"/>"
       "</a:innerShdw><a:unknown/></a:effectLst>",
       "<a:effectLst><a:blur rad=\"7\" /><a:glow><a:schemeClr val=\"accent1\" /></a:glow>"
       "<a:innerShdw dir=\"21540000\"><a:srgbClr val=\"ABCDEF\" /></a:innerShdw><a:softEdge rad=\"0\" />"
       "</a:effectLst>"},
      {"<a:effectLst><a:fillOverlay blend=\"darken\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
       "</a:fillOverlay></a:effectLst>",
       "<a:effectLst><a:fillOverlay blend=\"darken\"><a:solidFill><a:srgbClr val=\"00FF00\" /></a:solidFill>"
       "</a:fillOverlay></a:effectLst>"},
      // An overlay whose last child is no fill is dropped.
      {"<a:effectLst><a:fillOverlay><a:noFill/><a:extLst/></a:fillOverlay></a:effectLst>",
       "<a:effectLst />"},
  };
  for (const RoundTrip& c : cases) {
    const IEffectStylePtr style = ReadEffects(c.in);
    ASSERT_TRUE(style) << c.in;
    EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteEffectStyle(style.get(), true); }), c.out) << c.in;
  }
}

TEST(DrawingEffectXml, GraphsScenesAndErrorsInsideOneEffect) {
  // An effect graph and the 3-D elements go back as read.
  Source s("<a:effectStyle><a:effectDag><a:cont/></a:effectDag><a:scene3d><a:camera prst=\"orthographicFront\"/>"
           "</a:scene3d><a:sp3d/><a:other/></a:effectStyle>");
  IEffectStylePtr style;
  TXlsxDrawingLoader(*s.Reader).ReadEffectStyle(style);
  ASSERT_TRUE(style);
  ASSERT_TRUE(style->Get_Properties());
  EXPECT_TRUE(style->Get_Properties()->Get_IsDag());
  const std::string out = Written([&](TXlsxDrawingWriter& w) { w.WriteEffectStyle(style.get(), false); });
  EXPECT_NE(out.find("<a:effectDag"), std::string::npos) << out;
  EXPECT_LT(out.find("</a:effectDag>"), out.find("<a:scene3d"));
  EXPECT_LT(out.find("</a:scene3d>"), out.find("<a:sp3d"));
  EXPECT_EQ(out.find("other"), std::string::npos);

  // A malformed effect is passed on, and the style keeps the list it had.
  IEffectStylePtr kept = ReadEffects("<a:effectLst><a:softEdge rad=\"1\"/></a:effectLst>");
  Source bad("<a:effectLst><a:glow rad=\"wide\"><a:srgbClr val=\"000000\"/></a:glow></a:effectLst>");
  EXPECT_THROW(TXlsxDrawingLoader(*bad.Reader).ParseEffectStyle(kept), EDedoDivException);
  ASSERT_TRUE(kept->Get_Properties()->Get_EffectLst());
  EXPECT_TRUE(kept->Get_Properties()->Get_EffectLst()->SoftEdges);

  // Omitted when empty for shapes, an empty list for theme styles.
  EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteEffectStyle(nullptr, true); }), "");
  EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteEffectStyle(nullptr, false); }), "<a:effectLst />");
}

TEST(DrawingColorXml, ColourKindsAndTransforms) {
  const RoundTrip cases[] = {
      {"<a:prstClr val=\"darkBlue\"/>", "<a:prstClr val=\"dkBlue\" />"},
      {"<a:prstClr val=\"dkBlue\"/>", "<a:prstClr val=\"dkBlue\" />"},
      {"<a:prstClr val=\"darkSlateGrey\"/>", "<a:prstClr val=\"dkSlateGray\" />"},
      {"<a:prstClr val=\"grey\"/>", "<a:prstClr val=\"gray\" />"},
      {"<a:prstClr val=\"mediumSeaGreen\"><a:lumMod val=\"75%\"/></a:prstClr>",
       "<a:prstClr val=\"medSeaGreen\"><a:lumMod val=\"75000\" /></a:prstClr>"},
      {"<a:scrgbClr r=\"50000\" g=\"120000\" b=\"0\"><a:shade val=\"10000\"/><a:comp/></a:scrgbClr>",
       "<a:scrgbClr r=\"50000\" g=\"120000\" b=\"0\"><a:shade val=\"10000\" /><a:comp /></a:scrgbClr>"},
      {"<a:schemeClr val=\"phClr\"/>", "<a:schemeClr val=\"phClr\" />"},
      {"<a:srgbClr a14:legacySpreadsheetColorIndex=\"2\" val=\"00FF00\"/>", "<a:prstClr val=\"red\" />"},
      {"<a:srgbClr a14:legacySpreadsheetColorIndex=\"-1\"/>",
       "<a:srgbClr val=\"000000\"><a:alpha val=\"0\" /></a:srgbClr>"},
      {"<a:srgbClr a14:legacySpreadsheetColorIndex=\"10\"/>", "<a:srgbClr val=\"FF0000\" />"},
      {"<a:srgbClr a14:legacySpreadsheetColorIndex=\"x\" val=\"123456\"/>", "<a:srgbClr val=\"123456\" />"},
      // Past the palette: the system's foreground (64) and background (65)
      // and the automatic colours keep the element's own value.
      {"<a:srgbClr a14:legacySpreadsheetColorIndex=\"63\" val=\"123456\"/>", "<a:srgbClr val=\"333333\" />"},
      {"<a:srgbClr a14:legacySpreadsheetColorIndex=\"64\" val=\"000000\"/>", "<a:srgbClr val=\"000000\" />"},
      {"<a:srgbClr a14:legacySpreadsheetColorIndex=\"65\" val=\"FFFFFF\"/>", "<a:srgbClr val=\"FFFFFF\" />"},
      {"<a:srgbClr a14:legacySpreadsheetColorIndex=\"81\" val=\"123456\"/>", "<a:srgbClr val=\"123456\" />"},
      // Hue offsets keep their sign, hues wrap into one turn.
      {"<a:srgbClr val=\"000000\"><a:hueOff val=\"-5400000\"/><a:hue val=\"24000000\"/><a:gamma/><a:invGamma/>"
       "<a:inv/><a:gray/></a:srgbClr>",
       "<a:srgbClr val=\"000000\"><a:hueOff val=\"-5400000\" /><a:hue val=\"2400000\" /><a:gamma /><a:invGamma />"
       "<a:inv /><a:gray /></a:srgbClr>"},
      {"<a:sysClr val=\"windowText\" lastClr=\"123456\"/>", "<a:sysClr val=\"windowText\" lastClr=\"000000\" />"},
      // An unknown preset leaves the container's colour as it was.
      {"<a:srgbClr val=\"ABCDEF\"/><a:prstClr val=\"noSuch\"/>", "<a:srgbClr val=\"ABCDEF\" />"},
  };
  for (const RoundTrip& c : cases) {
    const TDrawingColor color = ReadColor(c.in);
    EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) {
                w.DataStream.WriteStartElement(u"c", false);
                w.WriteColorDef(color);
                w.DataStream.WriteEndElement();
              }),
              std::string("<a:c>") + c.out + "</a:c>")
        << c.in;
  }
  EXPECT_EQ(ReadColor("<a:prstClr val=\"darkBlue\"/>").Get_Preset(), TPresetColor::DkBlue);
  EXPECT_DOUBLE_EQ(ReadColor("<a:srgbClr val=\"0\"><a:hueOff val=\"-5400000\"/></a:srgbClr>")
                       .InternalColorTransform()[0]
                       .FValue,
                   -90);
  // Strict packages write percentages with a sign.
  EXPECT_EQ(Written(
                [](TXlsxDrawingWriter& w) {
                  w.DataStream.WriteStartElement(u"c", false);
                  w.WriteColorDef(TDrawingColor::FromTheme(TThemeColor::Accent1,
                                                           {TColorTransform::Create(TColorTransformType::LumMod, 0.75)}));
                  w.DataStream.WriteEndElement();
                },
                true),
            "<a:c><a:schemeClr val=\"accent1\"><a:lumMod val=\"75%\" /></a:schemeClr></a:c>");
  // Every preset name reads back as its own preset.
  for (int32_t i = 1; i <= 140; ++i) {
    const std::u16string_view name = drawing_color_xml::PresetColorName(TPresetColor(i));
    EXPECT_EQ(drawing_color_xml::PresetColorFromName(name), TPresetColor(i)) << i;
  }
  EXPECT_EQ(drawing_color_xml::PresetColorFromName(u"DarkBlue"), TPresetColor::None);
  EXPECT_EQ(drawing_color_xml::PresetColorFromName(u"darkblue"), TPresetColor::None);
  EXPECT_EQ(drawing_color_xml::PresetColorFromName(u"lightGrey"), TPresetColor::LtGray);
}

TEST(DrawingThemeStyleXml, ListsAreFilledUpToThree) {
  TFillStyleList fills;
  fills.Add(TSolidFill_Create(TDrawingColor::FromRgb(1, 1, 1)));
  fills.Add(nullptr);
  const std::string fillText = Written([&](TXlsxDrawingWriter& w) { w.WriteFillStyleLst(&fills); });
  // Entry 1 is missing and entry 2 absent: the built-in gradients of positions 1 and 2.
  size_t gradients = 0;
  for (size_t at = fillText.find("<a:gradFill"); at != std::string::npos; at = fillText.find("<a:gradFill", at + 1))
    ++gradients;
  EXPECT_EQ(gradients, 2u) << fillText;
  EXPECT_EQ(fillText.find("<a:fillStyleLst><a:solidFill><a:srgbClr val=\"010101\" />"), 0u) << fillText;

  TEffectStyleList effects;
  effects.Add(ReadEffects("<a:effectLst><a:softEdge rad=\"3\"/></a:effectLst>"));
  EXPECT_EQ(Written([&](TXlsxDrawingWriter& w) { w.WriteEffectStyleLst(&effects); }),
            "<a:effectStyleLst><a:effectStyle><a:effectLst><a:softEdge rad=\"3\" /></a:effectLst></a:effectStyle>"
            "<a:effectStyle><a:effectLst /></a:effectStyle><a:effectStyle><a:effectLst /></a:effectStyle>"
            "</a:effectStyleLst>");

  // An empty line keeps its place in the list.
  TLineStyleList lines;
  lines.Add(ReadLine("<a:ln/>"));
  const std::string lineText = Written([&](TXlsxDrawingWriter& w) { w.WriteLnStyleLst(&lines); });
  EXPECT_EQ(lineText.find("<a:lnStyleLst><a:ln /><a:ln w=\"25400\""), 0u) << lineText;

  // Read back, a theme list keeps picture fills' places as absent entries.
  Source s("<a:fillStyleLst><a:solidFill/><a:blipFill><a:blip/></a:blipFill><a:noFill/><a:extLst/>"
           "</a:fillStyleLst>");
  TFillStyleList read;
  TXlsxDrawingLoader(*s.Reader).ReadFillStyleLst(read);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_FALSE(read.Item(0));
  EXPECT_EQ(read.Item(1)->Get_FillStyleType(), TFillStyleType::NoFill);
}

} }  // namespace
}  // namespace dedodiv
