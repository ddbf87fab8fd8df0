// The pictures the workbook's picture store gives back, as python3-pil
// decodes them (tests/fixtures/make_picture_store_peers.py): the raster
// pictures of a real file show the pixels of LibreOffice's xlsx conversion of
// it, and bitmaps put into a store come back as BMP files with their size and
// pixels. Run with MARKVANE_RECORD_FIXTURES=1, the tests write what the store
// gives back into tests/fixtures/picture_store_peers/ for the script to read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/workbook_embedded_objects.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

const std::string kFolder = "picture_store_peers/";

TBytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The recorded file of that name; with MARKVANE_RECORD_FIXTURES set, the
// bytes given are recorded first.
TBytes Recorded(const std::string& name, const TBytes& ours) {
  const std::string path = api_test::Fixture(kFolder + name);
  if (std::getenv("MARKVANE_RECORD_FIXTURES"))
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(ours.data()), std::streamsize(ours.size()));
  return ReadFileBytes(path);
}

// One line of peers.txt: who read it, the file, then what python3-pil saw
// (format, width, height, MD5 of the RGBA pixels; "source" lines have no
// format).
struct TPeerPicture {
  std::string Who, File, Format, Width, Height, Pixels;
  std::string Look() const { return Format + " " + Width + "x" + Height + " " + Pixels; }
};

std::vector<TPeerPicture> PeerPictures() {
  std::vector<TPeerPicture> out;
  std::ifstream in(api_test::Fixture(kFolder + "peers.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    TPeerPicture p;
    w >> p.Who >> p.File;
    if (p.Who != "source") w >> p.Format;
    w >> p.Width >> p.Height >> p.Pixels;
    out.push_back(p);
  }
  return out;
}

const TPeerPicture* Find(const std::vector<TPeerPicture>& peers, const std::string& who, const std::string& file) {
  for (const TPeerPicture& p : peers)
    if (p.Who == who && p.File == file) return &p;
  return nullptr;
}

TEscherBStoreRecord* PeersStoreOf(DAziZada& xls) {
  TDrawingGroup* group = xls.Workbook().Globals().DrawingGroup.get();
  return group ? group->RecordCache().BStore : nullptr;
}

TEST(PictureStorePeers, RasterPicturesShowThePixelsOfTheConversion) {
  const std::vector<TPeerPicture> peers = PeerPictures();
  std::vector<std::string> theirs;
  for (const TPeerPicture& p : peers)
    if (p.Who == "theirs") theirs.push_back(p.Look());
  ASSERT_FALSE(theirs.empty());

  DAziZada xls;
  xls.Open(api_test::U16(api_test::Fixture("../corpus/poi/SimpleWithImages.xls")));
  TEscherBStoreRecord* store = PeersStoreOf(xls);
  ASSERT_NE(store, nullptr);
  std::vector<std::string> ours;
  for (int32_t i = 0; i < store->Get_Count(); ++i) {
    const TEscherBSERecord* entry = store->Entry(i);
    const TXlsImgType kind = entry->ImageType();
    if (kind != TXlsImgType::Png && kind != TXlsImgType::Jpeg) continue;
    TXlsImgType type = TXlsImgType::Unknown;
    const TBytes picture = entry->GraphicBytes(type);
    EXPECT_EQ(type, kind) << i;
    const std::string name = "simple_" + std::to_string(i) + (kind == TXlsImgType::Png ? ".png" : ".jpg");
    SCOPED_TRACE(name);
    EXPECT_EQ(picture, Recorded(name, picture));
    const TPeerPicture* decoded = Find(peers, "ours", name);
    if (!decoded) {
      ADD_FAILURE() << "not recorded";
      continue;
    }
    EXPECT_EQ(decoded->Format, kind == TXlsImgType::Png ? "PNG" : "JPEG");
    ours.push_back(decoded->Look());
  }
  // Every raster picture of the conversion is one of ours, pixel for pixel.
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  EXPECT_EQ(ours, theirs);
}

TEST(PictureStorePeers, BitmapsComeBackWithTheirSizeAndPixels) {
  const std::vector<TPeerPicture> peers = PeerPictures();
  struct TCase {
    const char* Source;
    const char* Out;
  };
  for (const TCase& c : {TCase{"bmp24.bmp", "out_bmp24.bmp"}, TCase{"bmp8.bmp", "out_bmp8.bmp"}}) {
    SCOPED_TRACE(c.Source);
    const TBytes bmp = ReadFileBytes(api_test::Fixture(kFolder + c.Source));
    ASSERT_GT(bmp.size(), 54u);
    // Into a new workbook's store, saved and read again.
    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / (std::string("picture_store_peers_") + c.Source + ".xls");
    std::filesystem::remove(path);
    {
      DAziZada xls;
      xls.NewFile(1);
      TWorkbookEmbeddedObjects objects(xls);
      const TClientAnchor anchor = TClientAnchor::Create(TZozAnchorType::MoveAndResize, 2, 0, 2, 0, 5, 0, 4, 0);
      objects.AddImageAlternate(bmp, std::make_shared<TImageProperties>(anchor, UString(), u"Bitmap"), {});
      xls.Save(api_test::U16(path.string()));
    }
    DAziZada back;
    back.Open(api_test::U16(path.string()));
    TEscherBStoreRecord* store = PeersStoreOf(back);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->Get_Count(), 1);
    EXPECT_EQ(store->Entry(0)->ImageType(), TXlsImgType::Bmp);
    TXlsImgType type = TXlsImgType::Unknown;
    const TBytes out = store->Entry(0)->GraphicBytes(type);
    EXPECT_EQ(type, TXlsImgType::Bmp);
    EXPECT_EQ(out, Recorded(c.Out, out));

    const TPeerPicture* source = Find(peers, "source", c.Source);
    const TPeerPicture* decoded = Find(peers, "ours", c.Out);
    if (!source || !decoded) {
      ADD_FAILURE() << "not recorded";
      continue;
    }
    EXPECT_EQ(decoded->Format, "BMP");
    EXPECT_EQ(decoded->Width + "x" + decoded->Height + " " + decoded->Pixels,
              source->Width + "x" + source->Height + " " + source->Pixels);
    std::filesystem::remove(path);
  }
}

} }  // namespace
}  // namespace dedodiv
