// The pictures and shape links of the active sheet through the workbook's
// IEmbeddedObjects: indexes from 1, anchors from 1, pictures read back with
// their SVG alternates, deletion of the object that holds a picture, and
// shapes whose text shows a cell.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf.h"

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/workbook_embedded_objects.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TBytes PngFixture() {
  std::ifstream in(api_test::Fixture("object_api/picture.png"), std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TBytes StreamBytes(TMemoryStream& stream) {
  TBytes out(size_t(stream.Size()));
  stream.SetPosition(0);
  if (!out.empty()) stream.ReadAll(out.data(), int64_t(out.size()));
  return out;
}

// Rows and columns from 1, as the workbook's callers give them.
TClientAnchor Cells1(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

std::shared_ptr<TObjectProperties> ShapeDescription(const TClientAnchor& anchor, const UString& name) {
  auto props = std::make_shared<TObjectProperties>(anchor, name);
  auto options = std::make_shared<TShapeProperties>();
  options->Set_ShapeType(TShapeType::Rectangle);
  props->FShapeOptions = options;
  return props;
}

struct TPictureBook {
  DAziZada Xls;
  TWorkbookEmbeddedObjects Objects{Xls};
  TBytes Png = PngFixture();
  const TBytes Svg = {'<', 's', 'v', 'g', '/', '>'};
  TPictureBook() {
    Xls.NewFile(1);
    // A picture, then a picture with an SVG alternate.
    auto first = std::make_shared<TImageProperties>(Cells1(2, 2, 4, 3), UString(), u"Plain");
    Objects.AddImageAlternate(Png, first, {});
    auto second = std::make_shared<TImageProperties>(Cells1(6, 2, 9, 4), UString(), u"WithSvg");
    Objects.AddImageAlternate(Png, second, Svg);
  }
};

TEST(EmbeddedPictures, PicturesAreReadByIndexOrObjectPath) {
  TPictureBook b;
  ASSERT_FALSE(b.Png.empty());
  ASSERT_EQ(b.Objects.Get_ImageCount(), 2);
  ASSERT_EQ(b.Objects.Get_ObjectCount(), 2);

  struct TCase {
    const char* What;
    int32_t Index;
    const char16_t* Path;
    bool UsesObjectIndex;
    bool Alternate;
    TXlsImgType Type;
    bool IsSvg;
  };
  const TCase cases[] = {
      {"first picture", 1, u"", false, false, TXlsImgType::Png, false},
      {"second picture", 2, u"", false, false, TXlsImgType::Png, false},
      {"second picture's alternate", 2, u"", false, true, TXlsImgType::Svg, true},
      {"no alternate: the picture", 1, u"", false, true, TXlsImgType::Png, false},
      {"by object index", 2, u"", true, false, TXlsImgType::Png, false},
      {"by name, index unchecked", 99, u"@WithSvg", true, true, TXlsImgType::Svg, true},
  };
  for (const TCase& c : cases) {
    TMemoryStream stream;
    TXlsImgType type = TXlsImgType::Unknown;
    if (c.Alternate)
      b.Objects.GetImageAlternate(c.Index, c.Path, type, stream, c.UsesObjectIndex);
    else
      b.Objects.GetImage(c.Index, c.Path, type, stream, c.UsesObjectIndex);
    EXPECT_EQ(type, c.Type) << c.What;
    EXPECT_EQ(StreamBytes(stream), c.IsSvg ? b.Svg : b.Png) << c.What;
  }
  EXPECT_FALSE(b.Objects.HasImageAlternate(1, u"", false));
  EXPECT_TRUE(b.Objects.HasImageAlternate(2, u"", false));
  EXPECT_TRUE(b.Objects.HasImageAlternate(2, u"", true));

  // Properties count rows and columns from 1, as they were given.
  const auto props = b.Objects.GetImageProperties(2);
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->FAnchor, Cells1(6, 2, 9, 4));
  EXPECT_EQ(props->FShapeName, u"WithSvg");
  EXPECT_EQ(b.Objects.ImageIndexToObjectPath(2), u"\\2");
  // And the drawing holds them from 0.
  TDrawing& dwg = *b.Xls.Workbook().Sheets().Item(0).Notes->Drawing;
  EXPECT_EQ(dwg.GetObjectAnchor(1, u"").FRow1, 5);
}

TEST(EmbeddedPictures, IndexesOutsideThePicturesAreRefused) {
  TPictureBook b;
  TMemoryStream stream;
  TXlsImgType type = TXlsImgType::Unknown;
  const std::function<void()> calls[] = {
      [&] { b.Objects.GetImage(3, u"", type, stream, false); },
      [&] { b.Objects.GetImage(0, u"", type, stream, false); },
      [&] { b.Objects.GetImage(3, u"", type, stream, true); },
      [&] { b.Objects.GetImageAlternate(3, u"", type, stream, false); },
      [&] { b.Objects.HasImageAlternate(-1, u"", false); },
      [&] { b.Objects.GetImageProperties(3); },
      [&] { b.Objects.DeleteImage(3); },
      [&] { b.Objects.ImageIndexToObjectPath(0); },
      [&] { b.Objects.GetShapeLinkedCell(3, u""); },
      [&] { b.Objects.SetShapeLinkedCell(0, u"", TCellAddress::Create(1, 1)); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) EXPECT_THROW(calls[i](), EDedoDivCoreException) << "call " << i;
  // A path skips the index check; one that finds nothing writes nothing.
  b.Objects.GetImage(1, u"@Nobody", type, stream, true);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(type, TXlsImgType::Unknown);
}

TEST(EmbeddedPictures, DeletingAPictureDeletesTheObjectThatHoldsIt) {
  TPictureBook b;
  TSheet& sheet = b.Xls.Workbook().Sheets().Item(0);
  TDrawing& dwg = *sheet.Notes->Drawing;
  // A group of two shapes and a picture, between the two pictures.
  auto groupProps = ShapeDescription(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 10, 0, 1, 0, 14, 0, 5, 0),
                                     u"Trio");
  groupProps->ChOffs = TDrawingPoint{TDrawingCoordinate::Create(0), TDrawingCoordinate::Create(0)};
  groupProps->ChExt = TUISize::Create(900, 300);
  TEscherContainerRecord* group = dwg.AddGroup(&b.Xls, &sheet, 0, *groupProps, nullptr, false);
  for (int i = 0; i < 2; ++i) {
    auto member = ShapeDescription(TClientAnchor::Null(), i == 0 ? u"One" : u"Two");
    member->Offs = TDrawingPoint{TDrawingCoordinate::Create(300 * i), TDrawingCoordinate::Create(0)};
    member->Ext = TUISize::Create(300, 300);
    dwg.AddShape(&b.Xls, &sheet, 0, *member, group, false);
  }
  TObjectProperties inGroup(TClientAnchor::Null(), u"GroupPicture");
  inGroup.Offs = TDrawingPoint{TDrawingCoordinate::Create(600), TDrawingCoordinate::Create(0)};
  inGroup.Ext = TUISize::Create(300, 300);
  dwg.AddImage(&b.Xls, b.Png, TXlsImgType::Png, &inGroup, false, u"GroupPicture", &sheet, 0, group, false,
               TJpegOrientation::Normal, TSVGBlip::Get_Empty());
  ASSERT_EQ(b.Objects.Get_ObjectCount(), 3);
  ASSERT_EQ(b.Objects.Get_ImageCount(), 3);
  // The group's picture is found below the group.
  EXPECT_EQ(b.Objects.ImageIndexToObjectPath(3), u"\\3\\3");

  // The only picture of the group takes the whole group with it.
  b.Objects.DeleteImage(3);
  EXPECT_EQ(b.Objects.Get_ObjectCount(), 2);
  EXPECT_EQ(b.Objects.Get_ImageCount(), 2);
  EXPECT_EQ(dwg.FindPath(u"One"), u"");
  EXPECT_EQ(dwg.FindPath(u"Trio"), u"");
  // Later pictures move down one index.
  b.Objects.DeleteImage(1);
  ASSERT_EQ(b.Objects.Get_ImageCount(), 1);
  EXPECT_EQ(b.Objects.GetImageProperties(1)->FShapeName, u"WithSvg");
  EXPECT_TRUE(b.Objects.HasImageAlternate(1, u"", false));

  // What is left saves and loads again.
  const std::string path = ::testing::TempDir() + "embedded_pictures_deleted.xls";
  std::filesystem::remove(path);
  b.Xls.Save(api_test::U16(path), TFileFormats::Xls);
  DAziZada again;
  again.Open(api_test::U16(path));
  TWorkbookEmbeddedObjects reread(again);
  EXPECT_EQ(reread.Get_ObjectCount(), 1);
  EXPECT_EQ(reread.Get_ImageCount(), 1);
  EXPECT_EQ(reread.GetImageProperties(1)->FAnchor, Cells1(6, 2, 9, 4));
}

TEST(EmbeddedShapeLinks, ATextLinkedToACellIsSetReadAndRemoved) {
  TPictureBook b;
  TSheet& sheet = b.Xls.Workbook().Sheets().Item(0);
  TDrawing& dwg = *sheet.Notes->Drawing;
  dwg.AddShape(&b.Xls, &sheet, 0, *ShapeDescription(Cells1(12, 1, 14, 3), u"Box"), nullptr, false);
  ASSERT_EQ(b.Objects.Get_ObjectCount(), 3);
  b.Xls.SetCellValue(2, 2, u"shown", 0);

  EXPECT_EQ(b.Objects.GetShapeLinkedCell(3, u""), u"");
  struct TCase {
    TCellAddress Cell;
    const char16_t* Expected;
  };
  const TCase cases[] = {
      {TCellAddress::Create(2, 2), u"=B2"},
      {TCellAddress::Create(3, 4, true, true), u"=$D$3"},
      {TCellAddress::Create(u"Sheet1", 1, 1, false, false), u"=Sheet1!A1"},
      {TCellAddress(), u""},
  };
  for (const TCase& c : cases) {
    b.Objects.SetShapeLinkedCell(3, u"", c.Cell);
    EXPECT_EQ(b.Objects.GetShapeLinkedCell(3, u""), c.Expected);
    EXPECT_EQ(b.Objects.GetShapeLinkedCell(1, u"@Box"), c.Expected) << "by name";
  }
  // The link is written and read back with the shape.
  b.Objects.SetShapeLinkedCell(3, u"", TCellAddress::Create(2, 2));
  const std::string path = ::testing::TempDir() + "embedded_shape_link.xls";
  std::filesystem::remove(path);
  b.Xls.Save(api_test::U16(path), TFileFormats::Xls);
  DAziZada again;
  again.Open(api_test::U16(path));
  TWorkbookEmbeddedObjects reread(again);
  EXPECT_EQ(reread.GetShapeLinkedCell(3, u""), u"=B2");
}

TEST(EmbeddedShapeLinks, ALinkedPictureIsReadAndSavedFromItsStoredPicture) {
  TPictureBook b;
  b.Objects.SetShapeLinkedCell(1, u"", TCellAddress::Create(1, 1));
  EXPECT_EQ(b.Objects.GetShapeLinkedCell(1, u""), u"A1");
  // Drawing the cells needs a render engine that draws them, which this
  // program lacks: the picture stored for the cells stands for them.
  TMemoryStream stream;
  TXlsImgType type = TXlsImgType::Unknown;
  b.Objects.GetImage(1, u"", type, stream, false);
  EXPECT_EQ(type, TXlsImgType::Png);
  EXPECT_EQ(stream.Data(), b.Png);
  // The package save writes the same picture, and reading it back finds it.
  TMemoryStream xlsx;
  b.Xls.Save(xlsx, TFileFormats::Xlsx);
  xlsx.SetPosition(0);
  DAziZada again;
  again.Open(xlsx, TFileFormats::Xlsx);
  TWorkbookEmbeddedObjects reread(again);
  ASSERT_GE(reread.Get_ImageCount(), 1);
  TMemoryStream read;
  reread.GetImage(1, u"", type, read, false);
  EXPECT_EQ(read.Data(), b.Png);
}

// --- A loaded file, saved again and read by other programs ---

TBytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Workbook stream of a compound file (its document properties hold the
// time of each save).
TBytes WorkbookStream(const TBytes& file) {
  TMemoryStream in;
  in.WriteAll(file.data(), int64_t(file.size()));
  in.SetPosition(0);
  TOle2File ole(in);
  for (const UString& path : ole.ListStreams()) {
    if (path.size() < 9 || path.compare(path.size() - 9, 9, UString(1, u'\0') + u"Workbook") != 0) continue;
    ole.SelectStream(path);
    TBytes data(size_t(ole.Length()));
    ole.Read(data.data(), int64_t(data.size()));
    return data;
  }
  return {};
}

// "sheet depth kind name" for every object and member, as the peers list
// them (a group's own shape is the group).
void ListObjects(const TShapeProperties& props, const std::string& sheet, int32_t depth,
                 std::vector<std::string>& out) {
  const bool group = props.ChildrenCount() > 0;
  const TShapeProperties& named = group ? *props.Children(1) : props;
  out.push_back(sheet + "\t" + std::to_string(depth) + "\t" + (group ? "group" : "shape") + "\t" +
                platform::Utf16ToUtf8(named.Get_ShapeName()));
  for (int32_t i = 2; i <= props.ChildrenCount(); ++i) ListObjects(*props.Children(i), sheet, depth + 1, out);
}

TEST(EmbeddedObjectsXls, PicturesAddedAndDeletedInALoadedFileAreReadByThePeers) {
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("../corpus/poi/drawings.xls")));
  TWorkbookEmbeddedObjects objects(xls);
  const TBytes png = PngFixture();
  const TBytes svg = {'<', 's', 'v', 'g', '/', '>'};

  // "pictures": its picture goes, a new one with an SVG alternate comes.
  xls.Set_ActiveSheetByName(u"pictures");
  ASSERT_EQ(objects.Get_ImageCount(), 1);
  objects.DeleteImage(1);
  objects.AddImageAlternate(png, std::make_shared<TImageProperties>(Cells1(2, 2, 6, 4), UString(), u"Added"), svg);

  // "groups": a group of two shapes and a picture, whose picture then goes
  // with the whole group; a picture of its own stays.
  xls.Set_ActiveSheetByName(u"groups");
  TSheet& sheet = xls.Workbook().Sheets().Item(xls.Get_ActiveSheet() - 1);
  TDrawing& dwg = *sheet.Notes->Drawing;
  const int32_t objectsBefore = objects.Get_ObjectCount();
  auto groupProps = ShapeDescription(TClientAnchor::Create(TZozAnchorType::MoveAndResize, 30, 0, 1, 0, 34, 0, 5, 0),
                                     u"Trio");
  groupProps->ChOffs = TDrawingPoint{TDrawingCoordinate::Create(0), TDrawingCoordinate::Create(0)};
  groupProps->ChExt = TUISize::Create(900, 300);
  TEscherContainerRecord* group = dwg.AddGroup(&xls, &sheet, 1, *groupProps, nullptr, false);
  for (int i = 0; i < 2; ++i) {
    auto member = ShapeDescription(TClientAnchor::Null(), i == 0 ? u"One" : u"Two");
    member->Offs = TDrawingPoint{TDrawingCoordinate::Create(300 * i), TDrawingCoordinate::Create(0)};
    member->Ext = TUISize::Create(300, 300);
    dwg.AddShape(&xls, &sheet, 1, *member, group, false);
  }
  TObjectProperties inGroup(TClientAnchor::Null(), u"Pic");
  inGroup.Offs = TDrawingPoint{TDrawingCoordinate::Create(600), TDrawingCoordinate::Create(0)};
  inGroup.Ext = TUISize::Create(300, 300);
  dwg.AddImage(&xls, png, TXlsImgType::Png, &inGroup, false, u"Pic", &sheet, 1, group, false,
               TJpegOrientation::Normal, TSVGBlip::Get_Empty());
  objects.AddImageAlternate(png, std::make_shared<TImageProperties>(Cells1(40, 2, 44, 4), UString(), u"Lone"), {});
  ASSERT_EQ(objects.Get_ObjectCount(), objectsBefore + 2);
  int32_t picture = 0;
  for (int32_t i = 1; i <= objects.Get_ImageCount(); ++i)
    if (objects.GetImageProperties(i)->FShapeName == u"Pic") picture = i;
  ASSERT_GT(picture, 0);
  objects.DeleteImage(picture);
  EXPECT_EQ(objects.Get_ObjectCount(), objectsBefore + 1);

  const std::string path = ::testing::TempDir() + "embedded_objects_changed.xls";
  std::filesystem::remove(path);
  xls.Save(api_test::U16(path), TFileFormats::Xls);
  const TBytes written = FileBytes(path);
  const std::string recorded = api_test::Fixture("embedded_objects/changed.xls");
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(std::filesystem::path(recorded).parent_path());
    std::ofstream(recorded, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
  }
  const TBytes stream = WorkbookStream(written);
  ASSERT_FALSE(stream.empty());
  EXPECT_EQ(stream, WorkbookStream(FileBytes(recorded)));

  // What we read back is what LibreOffice lists, in the same order.
  DAziZada back;
  back.Open(api_test::U16(path));
  TWorkbookEmbeddedObjects reread(back);
  std::vector<std::string> ours;
  for (const char* name : {"groups", "pictures"}) {
    back.Set_ActiveSheetByName(platform::Utf8ToUtf16(name));
    for (int32_t i = 1; i <= reread.Get_ObjectCount(); ++i) ListObjects(*reread.GetObjectProperties(i, false), name, 0, ours);
  }
  std::vector<std::string> theirs;
  std::ifstream peers(api_test::Fixture("embedded_objects/peers.txt"));
  std::map<std::string, std::string> rows;
  for (std::string line; std::getline(peers, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f.size() == 3 && f[0] == "xlrd") rows[f[1]] = f[2];
    if (f.size() == 5) theirs.push_back(f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3]);
  }
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(rows.size(), 2u) << "xlrd reads both sheets";
  // The new pictures sit where they were put (LibreOffice anchors a shape
  // to the cell of its top-left corner).
  std::ifstream again(api_test::Fixture("embedded_objects/peers.txt"));
  std::string text((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("pictures\t0\tshape\tAdded\tB2"), std::string::npos);
  EXPECT_NE(text.find("groups\t0\tshape\tLone\tB40"), std::string::npos);
  EXPECT_EQ(text.find("Trio"), std::string::npos);
  EXPECT_EQ(text.find("\u0420\u0438\u0441\u0443\u043d\u043e\u043a 1"), std::string::npos) << "the deleted picture";
}

} }  // namespace
}  // namespace dedodiv
