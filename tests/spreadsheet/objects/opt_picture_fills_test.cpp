// Picture and texture fills between the shape property table and the public
// fill model: a picture fill is stored as the fill type and the fill picture
// (a store entry), read back as a picture fill naming the store entry, and a
// picture kept inside the table comes back with its bytes. Then a real file
// (tests/fixtures/opt_picture_fills/, make_opt_picture_fills.py: LibreOffice's
// xls of two text boxes filled with one PNG, stretched and tiled): the fills
// read through the workbook's objects, the store picture behind them through
// the shape options, and the fills kept through an xls save.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/workbook_embedded_objects.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing::FakeColorWorkbook;

const TBytes kPng{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4};

struct TStoreSetup {
  TEscherDwgGroupCache Group;
  TEscherDwgCache Cache;
  std::unique_ptr<TEscherBStoreRecord> Store =
      std::make_unique<TEscherBStoreRecord>(TEscherRecordHeader(0x2F, Msofbt::BstoreContainer, 0), &Group, &Cache,
                                            nullptr);
  std::unique_ptr<TEscherOPTRecord> NewOpt() {
    return std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes(), &Group, &Cache,
                                              nullptr);
  }
};

IShapeFill PictureFill(const TBytes& bytes, int32_t storePos, bool tiled) {
  const IBlipPtr blip = TBlip_Create(TBlipCompression::None, bytes, UString(), u"image/png", nullptr, storePos,
                                     nullptr, {}, TSVGBlip::Get_Empty());
  std::unique_ptr<TBlipFillMode> mode;
  if (tiled)
    mode = TBlipFillTile::Create(TDrawingRectAlign::TopLeft, TFlipMode::None, TDrawingCoordinate::Create(0),
                                 TDrawingCoordinate::Create(0), 1.0, 1.0);
  else
    mode = TBlipFillStretch::Create(TDrawingRelativeRect::Create(0, 0, 0, 0));
  return TShapeFill_Create(true, TBlipFill_Create(0, true, blip.get(), NullableTDrawingRelativeRect(), std::move(mode)));
}

const TBlipFill* BlipFillOf(const IShapeFill& fill) {
  return fill ? dynamic_cast<const TBlipFill*>(fill->Get_FillStyle().get()) : nullptr;
}

TEST(OptPictureFills, StoredInTheTableAndReadBackByStorePosition) {
  FakeColorWorkbook book;
  struct Case {
    const char* Name;
    bool Tiled;
    int32_t FillType;
  };
  for (const Case c : {Case{"stretched", false, 3}, Case{"tiled", true, 2}}) {
    SCOPED_TRACE(c.Name);
    TStoreSetup s;
    auto opt = s.NewOpt();
    const IShapeFill fill = PictureFill(kPng, -1, c.Tiled);
    opt->SetFillColor(&book, fill, TSystemColor::Window, false);
    EXPECT_EQ(opt->GetInt(384, -1), c.FillType);
    EXPECT_EQ(opt->GetUInt(447, 0), 0x100010u);
    ASSERT_EQ(s.Store->Get_Count(), 1);
    TEscherBSERecord* entry = s.Store->Entry(0);
    EXPECT_EQ(opt->GetBlipImgNull(390), entry);
    EXPECT_EQ(entry->Get_References(), 1u);
    TXlsImgType type = TXlsImgType::Unknown;
    EXPECT_EQ(entry->GraphicBytes(type), kPng);
    EXPECT_EQ(opt->ShapeFill, fill);

    // Without the kept object the table gives the fill: the store's picture
    // by its position, stretched or tiled as the fill type says.
    s.Store->FixBSEPositions();
    opt->ShapeFill = nullptr;
    const IShapeFill read = opt->GetFillColor(&book, false, false);
    const TBlipFill* blipFill = BlipFillOf(read);
    ASSERT_NE(blipFill, nullptr);
    EXPECT_TRUE(read->Get_HasFill());
    EXPECT_EQ(blipFill->IsTiled(), c.Tiled);
    EXPECT_TRUE(blipFill->Get_RotateWithShape());
    EXPECT_EQ(blipFill->Get_Blip()->Get_BStorePos(), 1);
    EXPECT_TRUE(blipFill->Get_Blip()->Get_PictureData().empty());
    EXPECT_EQ(blipFill->Get_Blip()->Get_ContentType(), u"image/png");

    // That fill given to another shape of the workbook shares the entry.
    auto other = s.NewOpt();
    other->SetFillColor(&book, read, TSystemColor::Window, false);
    EXPECT_EQ(other->GetInt(384, -1), c.FillType);
    EXPECT_EQ(other->GetBlipImgNull(390), entry);
    EXPECT_EQ(s.Store->Get_Count(), 1);
    EXPECT_EQ(entry->Get_References(), 2u);
  }
}

TEST(OptPictureFills, PicturesWithoutBytesOrStoreEntryStoreNothing) {
  FakeColorWorkbook book;
  TStoreSetup s;
  s.Store->FixBSEPositions();
  for (const int32_t storePos : {-1, 0, 5}) {
    SCOPED_TRACE(storePos);
    auto opt = s.NewOpt();
    const IShapeFill fill = PictureFill(TBytes(), storePos, false);
    opt->SetFillColor(&book, fill, TSystemColor::Window, false);
    EXPECT_FALSE(opt->HasProperty(384));
    EXPECT_FALSE(opt->HasProperty(390));
    EXPECT_EQ(s.Store->Get_Count(), 0);
    // The fill object stays for the xlsx writer.
    EXPECT_EQ(opt->ShapeFill, fill);
  }
}

// A blip record of a PNG (instance 0x6E0): header, 16-byte digest, tag, bytes.
TBytes PngBlipRecord(const TBytes& png, uint16_t instance = 0x6E0) {
  TBytes r{uint8_t(instance << 4), uint8_t(instance >> 4), 0x1E, 0xF0};
  const uint32_t size = uint32_t(17 + png.size());
  for (int i = 0; i < 4; ++i) r.push_back(uint8_t(size >> (8 * i)));
  r.insert(r.end(), 16, 0);
  r.push_back(0xFF);
  r.insert(r.end(), png.begin(), png.end());
  return r;
}

TEST(OptPictureFills, APictureKeptInTheTableComesWithItsBytes) {
  FakeColorWorkbook book;
  struct Case {
    const char* Name;
    int32_t FillType;
    TBytes Blip;
    bool HasPicture;
    bool Tiled;
  };
  const Case cases[] = {
      {"texture", 2, PngBlipRecord(kPng), true, true},
      {"picture", 3, PngBlipRecord(kPng), true, false},
      // Patterns keep the bytes unchanged while no graphics back-end can
      // recolour them.
      {"pattern", 1, PngBlipRecord(kPng), true, true},
      {"unknown kind", 3, PngBlipRecord(kPng, 0x540), false, false},
      {"too short", 3, TBytes{0, 0x6E, 0x1E}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreSetup s;
    auto opt = s.NewOpt();
    opt->SetIntProperty(384, c.FillType, std::nullopt);
    opt->SetByteArrayProperty(390, c.Blip);
    const IShapeFill read = opt->GetFillColor(&book, true, false);
    ASSERT_NE(read, nullptr);
    const TBlipFill* blipFill = BlipFillOf(read);
    if (!c.HasPicture) {
      EXPECT_EQ(blipFill, nullptr);
      EXPECT_FALSE(read->Get_HasFill());
      continue;
    }
    ASSERT_NE(blipFill, nullptr);
    EXPECT_EQ(blipFill->Get_Blip()->Get_PictureData(), kPng);
    EXPECT_EQ(blipFill->Get_Blip()->Get_ContentType(), u"image/png");
    EXPECT_EQ(blipFill->IsTiled(), c.Tiled);
    EXPECT_EQ(s.Store->Get_Count(), 0);
  }
}

// --- A real file ---

const std::string kFolder = "opt_picture_fills/";

TBytes FixtureBytes(const std::string& name) {
  std::ifstream in(api_test::Fixture(kFolder + name), std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The "opt" lines of peers.txt: fill type and fill picture's store position
// of each shape property record in file order ("-" when absent).
std::vector<std::pair<std::string, std::string>> PeerFills() {
  std::ifstream in(api_test::Fixture(kFolder + "peers.txt"));
  std::vector<std::pair<std::string, std::string>> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, position, fillType, picture;
    if (words >> kind >> position >> fillType >> picture && kind == "opt") out.emplace_back(fillType, picture);
  }
  return out;
}

void ExpectFillsOfTheFile(DAziZada& xls, const TBytes& png) {
  const auto peers = PeerFills();
  ASSERT_EQ(peers.size(), 3u);
  TWorkbookEmbeddedObjects objects(xls);
  ASSERT_EQ(objects.Get_ObjectCount(), 3);
  // Object 1 is the picture; 2 and 3 the text boxes, stretched and tiled.
  for (int32_t i = 2; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const auto& [fillType, picture] = peers[size_t(i - 1)];
    const std::shared_ptr<TShapeProperties> shape = objects.GetObjectProperties(i, true);
    ASSERT_TRUE(shape && shape->Get_ShapeOptions());
    const IShapeOptionList options = shape->Get_ShapeOptions();
    EXPECT_EQ(std::to_string(options->AsLong(TShapeOption::fillType, -1)), fillType);
    // The option names the picture by the shape's place among the sheet's
    // shapes with pictures (all three hold one); the workbook gives its bytes.
    const TShapeOptionValue value = options->Get_Item(int32_t(TShapeOption::fillBlip));
    ASSERT_TRUE(value.IsBSE());
    EXPECT_EQ(value.Get_AsNumber(), i);
    EXPECT_EQ(options->AsImage(&objects, UString(), TShapeOption::fillBlip), png);

    // The fill model the xlsx writer describes the shape with.
    TEscherOPTRecord* opt = xls.Workbook().Sheets().Item(0).Notes->Drawing->GetOPT(i - 1);
    ASSERT_NE(opt, nullptr);
    const IShapeFill fill = opt->GetFillColor(&xls, std::nullopt, false);
    const TBlipFill* blipFill = BlipFillOf(fill);
    ASSERT_NE(blipFill, nullptr);
    EXPECT_TRUE(fill->Get_HasFill());
    EXPECT_EQ(blipFill->IsTiled(), fillType == "2");
    EXPECT_EQ(std::to_string(blipFill->Get_Blip()->Get_BStorePos()), picture);
    EXPECT_EQ(blipFill->Get_Blip()->Get_ContentType(), u"image/png");
  }
}

TEST(OptPictureFillsFile, FillsOfARealFileReadAndKeptThroughASave) {
  const TBytes png = FixtureBytes("fill.png");
  ASSERT_FALSE(png.empty());
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture(kFolder + "fills_libreoffice.xls")));
  ExpectFillsOfTheFile(xls, png);

  api_test::TTempFolder folder;
  xls.Save(folder.File("copy.xls"));
  DAziZada copy;
  copy.Open(folder.File("copy.xls"));
  ExpectFillsOfTheFile(copy, png);
}

// What shape options ask of the workbook: the fill (or main) picture of the
// shape at a place among the sheet's shapes with pictures.
TEST(OptPictureFillsFile, PicturesByTheirShapesPlace) {
  const TBytes png = FixtureBytes("fill.png");
  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture(kFolder + "fills_libreoffice.xls")));
  TWorkbookEmbeddedObjects objects(xls);
  struct Case {
    int32_t Index;
    bool Fill;
    bool Alternate;
    TXlsImgType Type;
    TBytes Bytes;
  };
  const Case cases[] = {
      {1, false, false, TXlsImgType::Png, png},       // the picture's own picture
      {1, true, false, TXlsImgType::Unknown, {}},     // the picture has no fill picture
      {2, true, false, TXlsImgType::Png, png},        // the stretched box's fill
      {3, true, true, TXlsImgType::Png, png},         // no SVG version: the picture
      {3, false, false, TXlsImgType::Unknown, {}},    // the box has no main picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    TMemoryStream stream;
    TXlsImgType type = TXlsImgType::Unknown;
    objects.GetImageInternal(c.Index, UString(), type, &stream, false, c.Fill, true, c.Alternate);
    EXPECT_EQ(type, c.Type);
    EXPECT_EQ(stream.Data(), c.Bytes);
  }
  for (const int32_t index : {0, 4}) {
    TMemoryStream none;
    TXlsImgType type = TXlsImgType::Unknown;
    EXPECT_THROW(objects.GetImageInternal(index, UString(), type, &none, false, true, true, false),
                 EDedoDivException)
        << index;
    EXPECT_TRUE(none.Data().empty());
  }
}

} }  // namespace
}  // namespace dedodiv
