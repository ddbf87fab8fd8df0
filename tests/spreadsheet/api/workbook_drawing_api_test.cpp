// Pictures, shapes and object options of the active sheet beyond the
// workbook object's own: alternate SVG pictures, the sheet background,
// shapes from a description (its checks, text settings and style
// references), object text, flag and hyperlink options, objects in a range,
// and what of it survives an .xls save.

#include "spreadsheet/api/workbook_drawing_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/shape_font.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/values/theme_colors.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/model/sheet_auto_shapes.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/apivalues/legacy_info.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TBytes ApiPicturePng() {
  std::ifstream in(api_test::Fixture("object_api/picture.png"), std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TClientAnchor Span1(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

IImageProperties Placed(const TClientAnchor& anchor, const UString& name) {
  return std::make_shared<TImageProperties>(anchor, UString(), name);
}

const TBytes SvgBytes = {'<', 's', 'v', 'g', '/', '>'};

// A 2 x 2 24-bit bitmap file: the kind of picture an .xls background holds.
TBytes SmallBmp() {
  TBytes bmp(54 + 16, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, uint32_t(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, 16);
  for (size_t row = 0; row < 2; ++row)
    for (size_t i = 0; i < 6; ++i) bmp[54 + row * 8 + i] = uint8_t(40 * (row + 1) + i);
  return bmp;
}

// A new workbook with two pictures on its first sheet.
struct TPicturesBook {
  DAziZada Xls;
  TWorkbookDrawingApi Api{Xls};
  TBytes Png = ApiPicturePng();
  TPicturesBook() {
    Xls.NewFile(2);
    Xls.AddImage(Png, TXlsImgType::Png, Placed(Span1(2, 2, 4, 3), u"Logo"));
    Xls.AddImage(Png, TXlsImgType::Png, Placed(Span1(6, 2, 9, 4), u"Chart"));
  }
};

// A rectangle description.
std::shared_ptr<TShapeProperties> Rectangle(const TClientAnchor& anchor, const UString& name, const UString& text) {
  auto shape = TShapeProperties::Create();
  shape->Set_ShapeType(TShapeType::Rectangle);
  shape->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
  shape->Set_Anchor(anchor);
  shape->Set_ShapeName(name);
  shape->Set_Text(TDrawingRichString::Create(text));
  return shape;
}

TEST(WorkbookDrawingApi, AlternatePicturesComeAndGoWithTheirPicture) {
  TPicturesBook b;
  ASSERT_FALSE(b.Png.empty());
  const TSVGBlip svg = TSVGBlip::Create(SvgBytes, u"logo.svg", u"image/svg+xml");
  b.Api.SetImageAlternate(1, TBytes(), false, u"", svg);
  EXPECT_FALSE(b.Api.HasImageAlternate(1, false, u"")) << "empty data changes nothing";
  b.Api.SetImageAlternate(1, b.Png, false, u"", svg);
  EXPECT_TRUE(b.Api.HasImageAlternate(1, false, u""));
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_EQ(b.Xls.GetImage(1, type), b.Png);
  EXPECT_EQ(type, TXlsImgType::Png);
  b.Xls.SetImage(1, b.Png, TXlsImgType::Png);
  EXPECT_FALSE(b.Api.HasImageAlternate(1, false, u"")) << "a new picture drops the alternate";

  b.Api.AddImageAlternate(b.Png, Placed(Span1(11, 1, 12, 2), u"Vector"), svg);
  EXPECT_EQ(b.Xls.Get_ImageCount(), 3);
  EXPECT_TRUE(b.Api.HasImageAlternate(3, false, u""));
  EXPECT_EQ(b.Xls.GetObjectAnchor(3), Span1(11, 1, 12, 2));
  EXPECT_THROW(b.Api.SetImageAlternate(4, b.Png, false, u"", svg), EDedoDivException);
  EXPECT_THROW(b.Api.HasImageAlternate(0, false, u""), EDedoDivException);
}

TEST(WorkbookDrawingApi, TheSheetBackgroundIsSetReadAndRemoved) {
  TPicturesBook b;
  TXlsImgType type = TXlsImgType::Png;
  EXPECT_TRUE(b.Api.GetSheetBackground(type).empty());
  EXPECT_EQ(type, TXlsImgType::Unknown);

  b.Api.SetSheetBackground(b.Png);
  EXPECT_EQ(b.Api.GetSheetBackground(type), b.Png);
  EXPECT_EQ(type, TXlsImgType::Png);
  // Bytes of no picture could never be saved: refused, the background stays.
  EXPECT_THROW(b.Api.SetSheetBackground({1, 2, 3, 4}), EDedoDivException);
  EXPECT_EQ(b.Api.GetSheetBackground(type), b.Png);

  // The .xls form of a background is a bitmap.
  b.Api.SetSheetBackground(SmallBmp());
  EXPECT_EQ(b.Api.GetSheetBackground(type), SmallBmp());
  EXPECT_EQ(type, TXlsImgType::Bmp);
  api_test::TTempFolder folder;
  const std::u16string file = folder.File("background.xls");
  b.Xls.Save(file);
  DAziZada back;
  back.Open(file);
  TWorkbookDrawingApi api(back);
  // The file holds the bitmap with a core header: the same pixels.
  const TBytes reread = api.GetSheetBackground(type);
  const TBytes sent = SmallBmp();
  ASSERT_GE(reread.size(), 16u) << "the background came back";
  EXPECT_EQ(TBytes(reread.end() - 16, reread.end()), TBytes(sent.end() - 16, sent.end()));
  EXPECT_EQ(type, TXlsImgType::Bmp);
  back.Set_ActiveSheet(2);
  EXPECT_TRUE(api.GetSheetBackground(type).empty()) << "the other sheet has none";

  b.Api.SetSheetBackground(TBytes());
  EXPECT_TRUE(b.Api.GetSheetBackground(type).empty());
  EXPECT_EQ(type, TXlsImgType::Unknown);
}

TEST(WorkbookDrawingApi, ShapeDescriptionsAreCheckedBeforeAnythingIsAdded) {
  TPicturesBook b;
  auto bare = TShapeProperties::Create();
  bare->Set_ShapeOptions(nullptr);
  auto badRoot = Rectangle(Span1(1, 1, 2, 2), u"Bad", u"");
  badRoot->Set_ShapeGeometry(u"<shapeGeometry><prstGeom prst=\"rect\"/></shapeGeometry>");
  auto badChild = Rectangle(Span1(1, 1, 2, 2), u"Bad", u"");
  badChild->Set_ShapeGeometry(u"<shapeGeom><ln/></shapeGeom>");
  struct TCase {
    const char* What;
    std::shared_ptr<IShapeProperties> Shape;
    const char* Named;
  };
  const TCase cases[] = {
      {"no description", nullptr, "\"shapeProperties\""},
      {"no shape options", bare, "shapeProperties.ShapeOptions"},
      {"another root", badRoot, "shapeGeometry"},
      {"another first child", badChild, "\"ln\""},
  };
  for (const TCase& c : cases) {
    EXPECT_NE(api_test::MessageOf([&] { b.Api.AddAutoShape(c.Shape); }).find(c.Named), std::string::npos) << c.What;
    EXPECT_NE(api_test::MessageOf([&] { b.Api.SetObjectProperties(1, u"", c.Shape, true); }).find(c.Named),
              std::string::npos)
        << c.What;
  }
  EXPECT_EQ(b.Xls.Get_ObjectCount(), 2);
  EXPECT_EQ(b.Xls.GetObjectName(1), u"Logo");
  EXPECT_THROW(b.Api.SetObjectProperties(3, u"", Rectangle(Span1(1, 1, 2, 2), u"R", u""), true), EDedoDivException);
}

TEST(WorkbookDrawingApi, ShapesAreAddedAndReplacedFromADescription) {
  TPicturesBook b;
  auto box = Rectangle(Span1(5, 6, 8, 8), u"Box", u"Score");
  box->Set_ShapeGeometry(u"<shapeGeom><prstGeom prst=\"roundRect\"/></shapeGeom>");
  EXPECT_EQ(b.Api.AddAutoShape(box), 3);
  EXPECT_FALSE(box->Get_ShapeGeom()) << "the caller's description stays as given";
  EXPECT_EQ(b.Xls.GetObjectName(3), u"Box");
  EXPECT_EQ(b.Xls.GetObjectAnchor(3), Span1(5, 6, 8, 8));
  EXPECT_EQ(b.Xls.GetObjectProperties(3, u"", false)->Get_Text().ToString(), u"Score");

  // Without applyAnchor the shape keeps its place.
  b.Api.SetObjectProperties(3, u"", Rectangle(Span1(20, 1, 22, 3), u"Box", u"Graded"), false);
  EXPECT_EQ(b.Xls.GetObjectAnchor(3), Span1(5, 6, 8, 8));
  EXPECT_EQ(b.Xls.GetObjectProperties(3, u"", false)->Get_Text().ToString(), u"Graded");
  b.Api.SetObjectProperties(3, u"", Rectangle(Span1(20, 1, 22, 3), u"Box", u"Graded"), true);
  EXPECT_EQ(b.Xls.GetObjectAnchor(3), Span1(20, 1, 22, 3));

  api_test::TTempFolder folder;
  const std::u16string file = folder.File("shapes.xls");
  b.Xls.Save(file);
  DAziZada back;
  back.Open(file);
  ASSERT_EQ(back.Get_ObjectCount(), 3);
  EXPECT_EQ(back.GetObjectName(3), u"Box");
  EXPECT_EQ(back.GetObjectAnchor(3), Span1(20, 1, 22, 3));
  EXPECT_EQ(back.GetObjectProperties(3, u"", false)->Get_Text().ToString(), u"Graded");
}

TEST(WorkbookDrawingApi, TextSettingsOfADescription) {
  struct TCase {
    int32_t Flags;
    int32_t Rotation;
    THZozAlignment H;
    TVZozAlignment V;
    TTextRotation Turn;
  };
  const TCase cases[] = {
      {0, 0, THZozAlignment::left, TVZozAlignment::top, TTextRotation::Normal},
      {(2 << 1) | (3 << 4), 1, THZozAlignment::center, TVZozAlignment::bottom, TTextRotation::Vertical},
      {(3 << 1) | (2 << 4), 2, THZozAlignment::right, TVZozAlignment::center, TTextRotation::Rotated90Degrees},
      {(4 << 1) | (4 << 4), 3, THZozAlignment::justify, TVZozAlignment::justify, TTextRotation::RotatedMinus90Degrees},
      // Distributed across, top down, an unknown turn: the defaults.
      {(7 << 1) | (1 << 4), 5, THZozAlignment::left, TVZozAlignment::top, TTextRotation::Normal},
  };
  for (const TCase& c : cases) {
    TShapeProperties shape;
    shape.Set_TextFlags(c.Flags);
    shape.Set_TextRotation(c.Rotation);
    const auto text = TSheetAutoShapes::GetTextProperties(shape);
    EXPECT_EQ(text->FHAlignment, c.H) << c.Flags;
    EXPECT_EQ(text->FVAlignment, c.V) << c.Flags;
    EXPECT_EQ(text->FTextRotation, c.Turn) << c.Rotation;
    EXPECT_TRUE(text->FLockText);
  }
}

TEST(WorkbookDrawingApi, AStyledShapeGetsTheStyleReferencesItLacks) {
  const auto fill = std::make_shared<TShapeFill>(true, nullptr);
  TObjectProperties styled;
  auto options = TShapeProperties::Create();
  styled.FShapeOptions = options;
  styled.FShapeFill = fill;
  TSheetAutoShapes::EnsurePropsStyles(styled);
  EXPECT_EQ(styled.FShapeFill, fill) << "its own fill is kept";
  ASSERT_NE(styled.FShapeLine, nullptr);
  EXPECT_EQ(styled.FShapeLine->Get_ThemeStyle(), TFormattingType::Intense);
  EXPECT_FALSE(styled.FShapeLine->Get_ThemeColor().HasValue());
  ASSERT_NE(styled.FShapeEffects, nullptr);
  EXPECT_EQ(styled.FShapeEffects->Get_ThemeStyle(), TFormattingType::Subtle);
  EXPECT_EQ(styled.FShapeEffects->Get_ThemeColor().Get_Theme(), TThemeColor::Accent1);
  ASSERT_NE(options->Get_ShapeThemeFont(), nullptr);
  EXPECT_EQ(options->Get_ShapeThemeFont()->Get_ThemeScheme(), TFontScheme::Minor);
  EXPECT_EQ(options->Get_ShapeThemeFont()->Get_ThemeColor().Get_Theme(), TThemeColor::Light1);

  TObjectProperties plain;
  plain.FShapeOptions = TShapeProperties::Create();
  TSheetAutoShapes::EnsurePropsStyles(plain);
  EXPECT_EQ(plain.FShapeLine, nullptr);
  EXPECT_EQ(plain.FShapeFill, nullptr);
  EXPECT_EQ(plain.FShapeEffects, nullptr);
  EXPECT_EQ(std::static_pointer_cast<TShapeProperties>(plain.FShapeOptions)->Get_ShapeThemeFont(), nullptr);
}

TEST(WorkbookDrawingApi, TextFlagsAndHyperlinksReachTheObject) {
  TPicturesBook b;
  b.Api.AddAutoShape(Rectangle(Span1(12, 2, 14, 5), u"Note", u"old"));
  auto textOf = [&](int32_t i) { return b.Xls.GetObjectProperties(i, u"", false)->Get_Text().ToString(); };
  b.Api.SetObjectText(3, u"", UString(u"plain"));
  EXPECT_EQ(textOf(3), u"plain");
  b.Api.SetObjectText(3, u"", TRichString(u"rich"));
  EXPECT_EQ(textOf(3), u"rich");
  b.Api.SetObjectText(42, u"@Note", TDrawingRichString::Create(u"drawing"));
  EXPECT_EQ(textOf(3), u"drawing");
  EXPECT_THROW(b.Api.SetObjectText(4, u"", UString(u"x")), EDedoDivException);

  auto options = [&](DAziZada& x, int32_t i) { return x.GetObjectProperties(i, u"", true)->Get_ShapeOptions(); };
  for (const bool filled : {false, true, false}) {
    b.Api.SetObjectProperty(3, u"", int32_t(TShapeOption::fFilled), filled);
    EXPECT_EQ(options(b.Xls, 3)->AsBool(TShapeOption::fFilled, !filled), filled);
  }

  const TDrawingHyperlink link =
      TDrawingHyperlink::Create(u"https://example.org/marks", u"", u"", u"Marks", u"", false, false, false);
  b.Api.SetObjectProperty(1, u"", int32_t(TShapeOption::pihlShape), link);
  b.Api.SetObjectProperty(2, u"", int32_t(TShapeOption::pihlShape), link);
  b.Api.SetObjectProperty(2, u"", int32_t(TShapeOption::pihlShape), TDrawingHyperlink::Null());

  api_test::TTempFolder folder;
  const std::u16string file = folder.File("options.xls");
  b.Xls.Save(file);
  DAziZada back;
  back.Open(file);
  EXPECT_EQ(back.GetObjectProperties(3, u"", false)->Get_Text().ToString(), u"drawing");
  EXPECT_FALSE(options(back, 3)->AsBool(TShapeOption::fFilled, true));
  EXPECT_EQ(options(back, 1)->AsHyperLink(TShapeOption::pihlShape, TDrawingHyperlink::Null()).Url,
            u"https://example.org/marks");
  EXPECT_TRUE(options(back, 2)->AsHyperLink(TShapeOption::pihlShape, TDrawingHyperlink::Null()).IsNull())
      << "a null hyperlink removes the option";
}

TEST(WorkbookDrawingApi, ObjectsWhollyInsideARangeAreListedInOrder) {
  TPicturesBook b;
  b.Xls.AddImage(b.Png, TXlsImgType::Png, Placed(Span1(11, 1, 12, 2), u"Third"));
  struct TCase {
    const char* What;
    TXlsCellRange Range;
    std::vector<int32_t> Expected;
  };
  const TCase cases[] = {
      {"all", TXlsCellRange::Create(1, 1, 20, 10), {1, 2, 3}},
      {"the first two", TXlsCellRange::Create(2, 1, 10, 4), {1, 2}},
      {"half of the first", TXlsCellRange::Create(3, 1, 10, 4), {2}},
      {"none", TXlsCellRange::Create(30, 1, 40, 4), {}},
  };
  for (const TCase& c : cases) {
    TExcelObjectList list;
    list.Add(99, 7);
    b.Api.GetObjectsInRange(c.Range, list);
    std::vector<int32_t> found;
    ASSERT_GE(list.Count(), 1) << c.What;
    EXPECT_EQ(list.Item(0).Id, 99) << "what the list held stays first: " << c.What;
    for (int32_t i = 1; i < list.Count(); ++i) {
      found.push_back(list.Item(i).Id);
      EXPECT_EQ(list.Item(i).ShapeId, b.Xls.GetObjectShapeId(list.Item(i).Id)) << c.What;
    }
    EXPECT_EQ(found, c.Expected) << c.What;
  }
}

TEST(WorkbookDrawingApi, ShapeTextLinksAndInputRangesByIndex) {
  TPicturesBook b;
  b.Api.AddAutoShape(Rectangle(Span1(12, 2, 14, 5), u"Total", u""));
  b.Xls.SetCellValue(1, 1, TCellValue(u"Linked"), -1);
  EXPECT_EQ(b.Api.GetShapeLinkedCell(3, u""), u"");
  b.Api.SetShapeLinkedCell(3, u"", u"A1");
  EXPECT_NE(b.Api.GetShapeLinkedCell(3, u"").find(u"A1"), UString::npos);
  b.Api.SetShapeLinkedCell(3, u"", u"");
  EXPECT_EQ(b.Api.GetShapeLinkedCell(3, u""), u"");
  // A picture takes no input range.
  b.Api.SetObjectInputRange(1, u"", TCellAddressRange::Create(TCellAddress::Create(1, 1), TCellAddress::Create(3, 1)));
  EXPECT_FALSE(b.Api.GetObjectInputRange(1, u"").HasValue());
  EXPECT_THROW(b.Api.GetShapeLinkedCell(4, u""), EDedoDivException);
  EXPECT_THROW(b.Api.GetObjectInputRange(0, u""), EDedoDivException);
  EXPECT_EQ(b.Api.GetObjectPropertiesByShapeId(b.Xls.GetObjectShapeId(2), false)->Get_Anchor(), Span1(6, 2, 9, 4));
  EXPECT_EQ(b.Api.GetObjectPropertiesByShapeId(-5, false), nullptr);
}

std::map<std::string, std::string> DrawingApiPeers() {
  std::map<std::string, std::string> out;
  std::ifstream in(api_test::Fixture("drawing_api/peers.txt"));
  std::string key, value;
  while (in >> key >> value) out[key] = value;
  return out;
}

// A shape from a description with text and a hyperlink, and a background,
// saved as .xls: LibreOffice and an olefile record walk read the recorded
// file (fixtures/drawing_api, made by make_drawing_api_peers.py).
TEST(WorkbookDrawingApi, ShapesAndTheBackgroundAreReadByThePeers) {
  TPicturesBook b;
  b.Api.AddAutoShape(Rectangle(Span1(12, 2, 14, 5), u"Verdict", u"Passed"));
  b.Api.SetObjectProperty(
      3, u"", int32_t(TShapeOption::pihlShape),
      TDrawingHyperlink::Create(u"https://example.org/marks", u"", u"", u"", u"", false, false, false));
  b.Api.SetSheetBackground(SmallBmp());
  api_test::TTempFolder folder;
  const std::u16string file = folder.File("objects.xls");
  b.Xls.Save(file);
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(api_test::Fixture("drawing_api"));
    std::filesystem::copy_file(std::string(file.begin(), file.end()), api_test::Fixture("drawing_api/objects.xls"),
                               std::filesystem::copy_options::overwrite_existing);
  }

  const std::map<std::string, std::string> peers = DrawingApiPeers();
  auto said = [&](const std::string& key) { return peers.count(key) ? peers.at(key) : std::string("absent"); };
  DAziZada recorded;
  recorded.Open(api_test::U16(api_test::Fixture("drawing_api/objects.xls")));
  ASSERT_EQ(recorded.Get_ObjectCount(), 3);
  const UString text = recorded.GetObjectProperties(3, u"", false)->Get_Text().ToString();
  const TClientAnchor anchor = recorded.GetObjectAnchor(3);
  const std::pair<std::string, std::string> expected[] = {
      {"libreoffice.shapes", "3"},
      {"libreoffice.Verdict.text", std::string(text.begin(), text.end())},
      // LibreOffice counts rows and columns from 0.
      {"libreoffice.Verdict.cell", std::to_string(anchor.FRow1 - 1) + "," + std::to_string(anchor.FCol1 - 1)},
      {"libreoffice.Logo.cell", "1,1"},
      {"libreoffice.background", "1"},
      {"olefile.bitmap.records", "1"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(said(key), value) << key;
  TWorkbookDrawingApi api(recorded);
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_FALSE(api.GetSheetBackground(type).empty());
}

} }  // namespace
}  // namespace dedodiv
