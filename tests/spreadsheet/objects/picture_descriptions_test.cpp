// What a new picture takes of its description besides the picture: the
// shape options (flips, rotation), and the rest of a DrawingML
// description (fill, outline, shadow, alternative text, title, visibility,
// hyperlinks), which moves from the description to the property record;
// and what an xlsx picture read that way keeps through an .xls copy.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const TBytes PngBytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4};

TClientAnchor CellsAt(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

TDrawingColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return TDrawingColor::FromRgb(r, g, b); }

struct TPictureSheet {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawing* Dwg = nullptr;
  TPictureSheet() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
    Dwg = Sheet->Notes->Drawing.get();
  }
  TEscherSpContainerRecord* Add(const TImageProperties& props, bool readingXlsx) {
    return Dwg->AddImage(&Xls, PngBytes, TXlsImgType::Png, &props, false, props.FShapeName, Sheet, 0, nullptr,
                         readingXlsx, TJpegOrientation::Normal, TSVGBlip());
  }
};

std::shared_ptr<TShapeProperties> PictureOptions() {
  auto options = std::make_shared<TShapeProperties>(TObjectType::Picture);
  options->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
  return options;
}

// A framed picture as the DrawingML reader describes one: red behind it,
// a 2pt blue outline, a shadow, turned 30 degrees and mirrored.
std::shared_ptr<TObjectProperties> FramedPicture() {
  auto props = std::make_shared<TObjectProperties>(CellsAt(2, 2, 7, 4), u"Framed");
  auto options = PictureOptions();
  options->Set_FlipH(true);
  options->Get_ShapeOptions()->Set1616(TShapeOption::Rotation, 30, 0);
  props->FShapeOptions = options;
  props->FShapeFill = TShapeFill_Create(true, TSolidFill_Create(Rgb(255, 0, 0)));
  props->FShapeLine = TShapeLine_Create(
      true, TLineStyle_Create(TSolidFill_Create(Rgb(0, 0, 255)), 25400, TPenAlignment::Center, NullableTLineCap(),
                              NullableTCompoundLineType(), TLineDashing::Solid, NullableTLineJoin(),
                              NullableRealNumber(), NullableTLineArrow(), NullableTLineArrow()));
  props->FEffectStyle = TEffectStyle_Create();
  props->FEffectStyle->EnsureEffectLst()->OuterShadow = std::make_unique<TOuterShadowEffect>(
      Rgb(9, 9, 9), 0, 38100, 45, 1, 1, 0, 0, TDrawingRectAlign::Bottom, true);
  props->FAltText = u"A framed picture";
  props->FTitle = u"Frame";
  props->FHidden = true;
  return props;
}

TEST(PictureDescriptions, APictureTakesTheOptionsAndLooksOfItsDescription) {
  TPictureSheet p;
  const std::shared_ptr<TObjectProperties> props = FramedPicture();
  TEscherSpContainerRecord* shape = p.Add(*props, true);
  TEscherOPTRecord& opt = *shape->Opt();
  EXPECT_TRUE(shape->SP()->Flags() & TShapeFlags::FlipH) << "the options' flips";
  EXPECT_FALSE(shape->SP()->Flags() & TShapeFlags::FlipV);
  EXPECT_EQ(opt.Rotation(), 30) << "the options' rotation";
  EXPECT_EQ(opt.GetUInt(385, 0), 0xFFu) << "filled red";
  EXPECT_TRUE(opt.HasFill(false));
  EXPECT_EQ(opt.GetUInt(448, 0), 0xFF0000u) << "a blue outline";
  EXPECT_EQ(opt.GetInt(459, 0), 25400);
  EXPECT_EQ(opt.GetUInt(511, 0), 0x80008u) << "the outline is on";
  EXPECT_TRUE(opt.HasShadow());
  EXPECT_EQ(opt.GetString(897), u"A framed picture");
  EXPECT_FALSE(opt.Visible());
  const IImageProperties read = p.Dwg->GetImageProperties(&p.Xls, 0, false, u"");
  EXPECT_EQ(read->FAltText, u"A framed picture");
  EXPECT_EQ(read->FTitle, u"Frame");
  EXPECT_EQ(read->FShapeName, u"Framed");
  // The looks moved to the record: the description holds them no more.
  EXPECT_EQ(props->FShapeFill, nullptr);
  EXPECT_EQ(props->FShapeLine, nullptr);
  EXPECT_EQ(opt.GetLine(&p.Xls)->Get_LineStyle()->Get_Width().Value(), 25400);
}

// Pictures of a DrawingML drawing that do not give an outline have none;
// a picture added in code keeps the picture frame's own.
TEST(PictureDescriptions, OnlyPicturesReadFromXlsxLoseTheOutlineTheyDoNotGive) {
  struct TCase {
    const char* What;
    bool ReadingXlsx;
    bool LineStored;
  };
  const TCase cases[] = {{"read from an xlsx file", true, true}, {"added in code", false, false}};
  for (const TCase& c : cases) {
    TPictureSheet p;
    TObjectProperties props(CellsAt(1, 1, 3, 3), u"Plain");
    props.FShapeOptions = PictureOptions();
    TEscherOPTRecord& opt = *p.Add(props, c.ReadingXlsx)->Opt();
    EXPECT_EQ(opt.HasProperty(511), c.LineStored) << c.What;
    if (c.LineStored) EXPECT_EQ(opt.GetUInt(511, 0), 0x80000u) << c.What << ": no line";
    EXPECT_FALSE(opt.HasFill(false)) << c.What;
    EXPECT_FALSE(opt.HasShadow()) << c.What;
    EXPECT_TRUE(opt.Visible()) << c.What;
  }
}

TBytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Workbook stream of a compound file (its document properties hold the
// time of each save).
TBytes WorkbookStreamOf(const TBytes& file) {
  TMemoryStream in;
  in.WriteAll(file.data(), int64_t(file.size()));
  in.SetPosition(0);
  TOle2File ole(in);
  for (const UString& path : ole.ListStreams()) {
    if (path.size() < 9 || path.compare(path.size() - 9, 9, UString(1, u'\0') + u"Workbook") != 0) continue;
    ole.SelectStream(path);
    TBytes stream(size_t(ole.Length()));
    ole.Read(stream.data(), int64_t(stream.size()));
    return stream;
  }
  return {};
}

// A picture read from an xlsx file keeps its outline, fill, shadow,
// rotation, flip and alternative text in the .xls copy, as read back here
// and by LibreOffice (picture_descriptions/peers.txt, recorded by
// tests/fixtures/make_picture_descriptions_peers.py from the copy the test
// writes with MARKVANE_RECORD_FIXTURES=1).
TEST(PictureDescriptions, TheLooksOfAnXlsxPictureReachTheXlsCopy) {
  TPictureSheet p;
  const std::shared_ptr<TObjectProperties> props = FramedPicture();
  props->FHidden = false;
  const IBlipPtr blip = TBlip_Create(TBlipCompression::Print, PngBytes, u"/xl/media/image1.png", u"image/png",
                                     nullptr, -1, nullptr, {}, TSVGBlip::Get_Empty());
  props->BlipFill = std::make_shared<TBlipFill>(96, true, blip.get(), NullableTDrawingRelativeRect(), nullptr);
  ASSERT_EQ(p.Dwg->AddObject(&p.Xls, p.Sheet, 0, *props, nullptr, true, nullptr, nullptr), nullptr);
  ASSERT_EQ(p.Dwg->Get_DrawingCount(), 1);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "picture_descriptions.xls";
  std::filesystem::remove(path);
  p.Xls.Save(api_test::U16(path.string()), TFileFormats::Xls);
  const TBytes written = FileBytes(path);
  DAziZada back;
  back.Open(api_test::U16(path.string()));
  std::filesystem::remove(path);
  TDrawing& read = *back.Workbook().Sheets().Item(0).Notes->Drawing;
  ASSERT_EQ(read.Get_DrawingCount(), 1);
  TEscherOPTRecord& opt = *read.GetBlip(0);
  EXPECT_EQ(opt.Rotation(), 30);
  EXPECT_EQ(opt.GetUInt(385, 0), 0xFFu);
  EXPECT_EQ(opt.GetUInt(448, 0), 0xFF0000u);
  EXPECT_EQ(opt.GetInt(459, 0), 25400);
  EXPECT_EQ(opt.GetUInt(511, 0), 0x80008u);
  EXPECT_TRUE(opt.HasShadow());
  EXPECT_EQ(opt.GetString(897), u"A framed picture");
  EXPECT_TRUE(ShapeContainerOf(opt.Parent())->SP()->Flags() & TShapeFlags::FlipH);

  const std::filesystem::path recorded = api_test::Fixture("picture_descriptions/framed.xls");
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(recorded.parent_path());
    std::ofstream(recorded, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
  }
  EXPECT_EQ(WorkbookStreamOf(written), WorkbookStreamOf(FileBytes(recorded)))
      << "the peer read another file: record again and rerun make_picture_descriptions_peers.py";
  std::map<std::string, std::string> peers;
  std::ifstream in(api_test::Fixture("picture_descriptions/peers.txt"));
  for (std::string key, value; in >> key >> value;) peers[key] = value;
  // LibreOffice shows the outline solid, blue and 2pt (71/100 mm), the
  // shadow, the turn and the alternative text.
  const std::map<std::string, std::string> expected = {
      {"line.style", "1"}, {"line.color", "0000FF"}, {"line.width", "71"},
      {"shadow", "1"},     {"description", "A_framed_picture"},
  };
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(peers.count(key)) << key << ": run make_picture_descriptions_peers.py";
    EXPECT_EQ(peers.at(key), value) << key;
  }
  EXPECT_TRUE(peers.count("rotation"));
}

} }  // namespace
}  // namespace dedodiv
