// The click hyperlink of drawing objects in .xls files: kept in the shape's
// options as the body of a hyperlink record (its tooltip in the shape's
// DrawingML data record), given back by the object API, set and cleared
// through it and through shape descriptions, and carried through a save and
// reopen. Bodies that do not parse are refused or traced and still travel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/workbook_drawing_api.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/values/hyperlink_factory.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/xlsx_shape_record.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

constexpr int32_t ClickHyperlink = int32_t(TShapeOption::pihlShape);

TClientAnchor At(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

std::shared_ptr<TShapeProperties> Box(int32_t row, const UString& name, const TDrawingHyperlink& link) {
  auto shape = TShapeProperties::Create();
  shape->Set_ShapeType(TShapeType::Rectangle);
  auto options = std::make_shared<TShapeOptionList>();
  if (link.HasValue()) options->SetValue(TShapeOption::pihlShape, link);
  shape->Set_ShapeOptions(options);
  shape->Set_Anchor(At(row, 2, row + 1, 4));
  shape->Set_ShapeName(name);
  return shape;
}

TDrawing& DrawingOf(DAziZada& xls) { return *xls.Workbook().Sheets().Item(0).Notes->Drawing; }
TEscherOPTRecord& OptOf(DAziZada& xls, int32_t index) { return *DrawingOf(xls).FindOpt(index - 1, UString()); }

TDrawingHyperlink LinkOf(DAziZada& xls, int32_t index) {
  return xls.GetObjectProperties(index, u"", true)
      ->Get_ShapeOptions()
      ->AsHyperLink(TShapeOption::pihlShape, TDrawingHyperlink::Null());
}

// The workbook form of the stored body: kind, target and mark.
THyperLink StoredLinkOf(DAziZada& xls, int32_t index) {
  return xls.GetObjectProperties(index, u"", true)->Get_ShapeOptions()->Get_Item(ClickHyperlink).AsHyperlink(u"");
}

DAziZada& Reopened(DAziZada& xls, const std::u16string& file, DAziZada& back) {
  xls.Save(file);
  back.Open(file);
  return back;
}

struct TLinkCase {
  const char* What;
  TDrawingHyperlink Link;
  THyperLinkType Type;
  UString Text, Mark;
};

std::vector<TLinkCase> LinkCases() {
  auto link = [](const UString& url, const UString& hint) {
    return TDrawingHyperlink::Create(url, u"", u"", hint, u"", false, true, false);
  };
  return {
      {"web page with a mark and a tooltip", link(u"https://example.org/marks#top", u"The marks"),
       THyperLinkType::URL, u"https://example.org/marks", u"top"},
      {"web page without tooltip", link(u"https://example.org/", u""), THyperLinkType::URL, u"https://example.org/",
       u""},
      {"cell of this workbook", link(u"#Sheet2!B3", u"Go"), THyperLinkType::CurrentWorkbook, u"", u"Sheet2!B3"},
      {"mail address", link(u"mailto:teacher@example.org", u""), THyperLinkType::URL, u"mailto:teacher@example.org",
       u""},
  };
}

// One rectangle per case, BoxA, BoxB, ..., its hyperlink set through the API.
void AddLinkedBoxes(TWorkbookDrawingApi& api, const std::vector<TLinkCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    api.AddAutoShape(Box(2 + 3 * int32_t(i), u"Box" + std::u16string(1, char16_t(u'A' + i)), TDrawingHyperlink()));
    api.SetObjectProperty(int32_t(i) + 1, u"", ClickHyperlink, cases[i].Link);
  }
}

TEST(ShapeHyperlinksXls, SetThroughTheObjectApiReadBackAfterSaving) {
  DAziZada xls;
  xls.NewFile(2);
  TWorkbookDrawingApi api(xls);
  const std::vector<TLinkCase> cases = LinkCases();
  AddLinkedBoxes(api, cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(LinkOf(xls, int32_t(i) + 1), cases[i].Link) << cases[i].What;
  api_test::TTempFolder folder;
  DAziZada back;
  Reopened(xls, folder.File("links.xls"), back);
  for (size_t i = 0; i < cases.size(); ++i) {
    const TLinkCase& c = cases[i];
    const int32_t index = int32_t(i) + 1;
    const TDrawingHyperlink read = LinkOf(back, index);
    EXPECT_EQ(read.Url, c.Link.Url) << c.What;
    EXPECT_EQ(read.Hint, c.Link.Hint) << c.What << ": the tooltip travels in the DrawingML data record";
    const THyperLink stored = StoredLinkOf(back, index);
    EXPECT_EQ(stored.FLinkType, c.Type) << c.What;
    EXPECT_EQ(stored.FText, c.Text) << c.What;
    EXPECT_EQ(stored.FTextMark, c.Mark) << c.What;
    EXPECT_EQ(stored.FDescription, u"") << c.What;
    EXPECT_EQ(OptOf(back, index).GetRawHLinkClick(u""), read) << c.What;
    EXPECT_EQ(OptOf(back, index).XlsxShapeRecord() != nullptr, !c.Link.Hint.empty()) << c.What;
  }

  // Cleared: the option and the tooltip go, in the file too.
  TWorkbookDrawingApi backApi(back);
  backApi.SetObjectProperty(1, u"", ClickHyperlink, TDrawingHyperlink::Null());
  EXPECT_FALSE(OptOf(back, 1).HasProperty(ClickHyperlink));
  ASSERT_NE(OptOf(back, 1).XlsxShapeRecord(), nullptr) << "the record stays, without its tooltip";
  EXPECT_EQ(OptOf(back, 1).XlsxShapeRecord()->HLinkHint(nullptr), u"");
  // Replaced: the new target and tooltip win.
  const TDrawingHyperlink other =
      TDrawingHyperlink::Create(u"https://example.org/other", u"", u"", u"Other", u"", false, true, false);
  backApi.SetObjectProperty(3, u"", ClickHyperlink, other);
  DAziZada third;
  Reopened(back, folder.File("links2.xls"), third);
  EXPECT_TRUE(LinkOf(third, 1).IsNull());
  EXPECT_TRUE(OptOf(third, 1).GetRawHLinkClick(u"").IsNull());
  EXPECT_EQ(LinkOf(third, 3).Url, other.Url);
  EXPECT_EQ(LinkOf(third, 3).Hint, u"Other");
  EXPECT_EQ(LinkOf(third, 2).Url, cases[1].Link.Url) << "the others are untouched";
}

// The hyperlinks of an .xls file's shapes reach its xlsx copy.
TEST(ShapeHyperlinksXls, ShapesOfAnXlsFileKeepTheirHyperlinksInAnXlsxCopy) {
  DAziZada xls;
  xls.NewFile(2);
  TWorkbookDrawingApi api(xls);
  const std::vector<TLinkCase> cases = LinkCases();
  AddLinkedBoxes(api, cases);
  api_test::TTempFolder folder;
  DAziZada back;
  Reopened(xls, folder.File("links.xls"), back);
  back.Save(folder.File("links.xlsx"));
  const std::string drawing = api_test::ZipMember(folder.Path / "links.xlsx", "xl/drawings/drawing1.xml");
  const std::string rels = api_test::ZipMember(folder.Path / "links.xlsx", "xl/drawings/_rels/drawing1.xml.rels");
  size_t clicks = 0;
  for (size_t i = 0; (i = drawing.find("hlinkClick", i)) != std::string::npos; ++i) ++clicks;
  EXPECT_GE(clicks, cases.size()) << drawing;
  EXPECT_NE(rels.find("https://example.org/marks#top"), std::string::npos) << rels;
  EXPECT_NE(rels.find("mailto:teacher@example.org"), std::string::npos) << rels;
  EXPECT_NE(drawing.find("tooltip=\"The marks\""), std::string::npos) << drawing;
}

TEST(ShapeHyperlinksXls, ADescriptionsHyperlinkIsStoredForXls) {
  // A shape made from a description takes its click hyperlink through the
  // extended properties; before, only the DrawingML side kept it and the
  // .xls file lost it.
  DAziZada xls;
  xls.NewFile(1);
  TWorkbookDrawingApi api(xls);
  const TDrawingHyperlink link =
      TDrawingHyperlink::Create(u"https://example.org/rubric", u"", u"", u"Rubric", u"", false, true, false);
  api.AddAutoShape(Box(2, u"Described", link));
  api.AddAutoShape(Box(6, u"Plain", TDrawingHyperlink()));
  EXPECT_TRUE(OptOf(xls, 1).HasProperty(ClickHyperlink));
  EXPECT_FALSE(OptOf(xls, 2).HasProperty(ClickHyperlink));
  EXPECT_EQ(OptOf(xls, 2).XlsxShapeRecord(), nullptr) << "no tooltip, no DrawingML data record";

  api_test::TTempFolder folder;
  DAziZada back;
  Reopened(xls, folder.File("described.xls"), back);
  EXPECT_EQ(LinkOf(back, 1).Url, link.Url);
  EXPECT_EQ(LinkOf(back, 1).Hint, u"Rubric");
  EXPECT_TRUE(LinkOf(back, 2).IsNull());

  // Setting the shape again from its own description keeps the hyperlink.
  TWorkbookDrawingApi backApi(back);
  backApi.SetObjectProperties(1, u"", back.GetObjectProperties(1, u"", true), false);
  EXPECT_EQ(OptOf(back, 1).GetRawHLinkClick(u"").Url, link.Url);
  EXPECT_TRUE(OptOf(back, 1).HasProperty(ClickHyperlink));
}

TEST(ShapeHyperlinksXls, APicturesDescribedHyperlinkIsStoredForXls) {
  // Pictures read from xlsx arrive as object descriptions with their click
  // hyperlink; before, the picture dropped it.
  DAziZada xls;
  xls.NewFile(1);
  std::ifstream in(api_test::Fixture("object_api/picture.png"), std::ios::binary);
  const TBytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TObjectProperties props(At(1, 1, 4, 3), u"Linked picture");
  props.HLinkClick = TDrawingHyperlink::Create(u"#Sheet1!A1", u"", u"", u"", u"", false, true, false);
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  TEscherSpContainerRecord* shape = DrawingOf(xls).AddImage(&xls, png, TXlsImgType::Png, &props, false, props.FShapeName,
                                                            &sheet, 0, nullptr, true, nullptr,
                                                            TJpegOrientation::Normal, TSVGBlip::Get_Empty());
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->Opt()->HasProperty(ClickHyperlink));

  api_test::TTempFolder folder;
  DAziZada back;
  Reopened(xls, folder.File("picture.xls"), back);
  const THyperLink stored = StoredLinkOf(back, 1);
  EXPECT_EQ(stored.FLinkType, THyperLinkType::CurrentWorkbook);
  EXPECT_EQ(stored.FTextMark, u"Sheet1!A1");
}

TEST(ShapeHyperlinksXls, TheSavedHyperlinksAreWhatLibreOfficeReads) {
  // No .xls of the corpus has a shape hyperlink: the shapes of the first
  // test are saved, and what LibreOffice attaches to each is recorded by
  // make_shape_hyperlinks_peers.py.
  DAziZada xls;
  xls.NewFile(2);
  TWorkbookDrawingApi api(xls);
  const std::vector<TLinkCase> cases = LinkCases();
  AddLinkedBoxes(api, cases);
  api_test::TTempFolder folder;
  const std::u16string file = folder.File("links.xls");
  xls.Save(file);
  const std::string recorded = api_test::Fixture("shape_hyperlinks/links.xls");
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(std::filesystem::path(recorded).parent_path());
    std::filesystem::copy_file(std::filesystem::path(std::string(file.begin(), file.end())), recorded,
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::ifstream peers(api_test::Fixture("shape_hyperlinks/peers.txt"));
  std::map<std::string, std::string> theirs;
  for (std::string line; std::getline(peers, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) theirs[line.substr(0, tab)] = line.substr(tab + 1);
  }
  DAziZada back;
  back.Open(file);
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "Box" + std::string(1, char('A' + i));
    ASSERT_TRUE(theirs.count(name)) << name;
    const UString url = LinkOf(back, int32_t(i) + 1).Url;
    std::string ours(url.begin(), url.end());
    // LibreOffice writes a place in the workbook in its own notation.
    if (!ours.empty() && ours[0] == '#') std::replace(ours.begin(), ours.end(), '!', '.');
    EXPECT_EQ(theirs[name], ours) << cases[i].What;
  }
}

TEST(ShapeHyperlinksXls, BodiesThatDoNotParseAreRefusedOrTracedAndKept) {
  DAziZada xls;
  xls.NewFile(1);
  TWorkbookDrawingApi api(xls);
  api.AddAutoShape(Box(2, u"Broken", TDrawingHyperlink()));
  TEscherOPTRecord& opt = OptOf(xls, 1);
  opt.SetHint(u"tip");  // so that the description reads the body too

  // Every cut of a good body, and a few bodies of nothing but noise: each
  // reads or is refused with the library's error, never more.
  const TBytes good = HLinkFactory().GetHyperlinkStream(
      THyperLink::Create(THyperLinkType::URL, u"https://example.org/a", u"desc", u"frame", u"mark"));
  std::vector<TBytes> bodies;
  for (size_t n = 1; n < good.size(); ++n) bodies.emplace_back(good.begin(), good.begin() + int64_t(n));
  bodies.push_back(TBytes(40, 0xFF));
  TBytes huge = good;
  huge[24] = 0xFF, huge[25] = 0xFF, huge[26] = 0xFF, huge[27] = 0x7F;  // the description's length
  bodies.push_back(huge);
  std::vector<UString> traced;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  int refused = 0;
  for (const TBytes& body : bodies) {
    opt.SetByteArrayProperty(ClickHyperlink, body);
    try {
      opt.GetRawHLinkClick(u"");
    } catch (const Exception&) {
      ++refused;
    }
    EXPECT_NO_THROW(xls.GetObjectProperties(1, u"", true)) << "the rest of the shape is still described";
  }
  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_GE(refused, 2);
  EXPECT_EQ(int(traced.size()), refused);

  // The last bad body travels as read.
  api_test::TTempFolder folder;
  DAziZada back;
  Reopened(xls, folder.File("broken.xls"), back);
  EXPECT_EQ(OptOf(back, 1).GetByteArrayProp(ClickHyperlink), huge);
  EXPECT_THROW(LinkOf(back, 1), Exception);
}

} }  // namespace
}  // namespace dedodiv
