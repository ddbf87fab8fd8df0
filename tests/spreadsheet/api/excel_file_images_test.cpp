// Pictures and drawing objects of the active sheet through the workbook:
// counts, pictures added, replaced, blanked and deleted, objects by index,
// path and shape id, stacking order, the checks of indexes and of 16.16
// option values, and counts that survive a save and a reopening.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TBytes PicturePng() {
  std::ifstream in(api_test::Fixture("object_api/picture.png"), std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string CorpusPath(const std::string& name) {
  return (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name).string();
}

TClientAnchor Anchor1(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

IImageProperties Picture(const TClientAnchor& anchor, const UString& name) {
  return std::make_shared<TImageProperties>(anchor, UString(), name);
}

// A new workbook with three named pictures on its first sheet.
struct TThreePictures {
  DAziZada Xls;
  TBytes Png = PicturePng();
  TThreePictures() {
    Xls.NewFile(2);
    Xls.AddImage(Png, TXlsImgType::Png, Picture(Anchor1(2, 2, 4, 3), u"First"));
    Xls.AddImage(Png, TXlsImgType::Png, Picture(Anchor1(6, 2, 9, 4), u"Second"));
    Xls.AddImage(TBytes(), TXlsImgType::Png, Picture(Anchor1(11, 1, 12, 2), u"Third"));
  }
  std::vector<UString> Names() {
    std::vector<UString> names;
    for (int32_t i = 1; i <= Xls.Get_ObjectCount(); ++i) names.push_back(Xls.GetObjectName(i));
    return names;
  }
};

void ExpectRefused(const std::function<void()>& call, const char* what) {
  EXPECT_THROW(call(), EDedoDivException) << what;
}

TEST(WorkbookImages, CountsFollowTheActiveSheetsDrawing) {
  TThreePictures b;
  ASSERT_FALSE(b.Png.empty());
  EXPECT_EQ(b.Xls.Get_ImageCount(), 3);
  EXPECT_EQ(b.Xls.Get_ObjectCount(), 3);
  b.Xls.Set_ActiveSheet(2);
  EXPECT_EQ(b.Xls.Get_ImageCount(), 0);
  EXPECT_EQ(b.Xls.Get_ObjectCount(), 0);
  b.Xls.Set_ActiveSheet(1);

  // Blanking keeps the picture; deleting takes it and moves the later ones down.
  b.Xls.ClearImage(2, true);
  EXPECT_EQ(b.Xls.Get_ImageCount(), 3);
  b.Xls.DeleteImage(1, true);
  EXPECT_EQ(b.Xls.Get_ImageCount(), 2);
  EXPECT_EQ(b.Xls.Get_ObjectCount(), 2);
  EXPECT_EQ(b.Xls.GetImageName(1, true), u"Second");
  b.Xls.DeleteObject(2);
  EXPECT_EQ(b.Xls.Get_ImageCount(), 1);
  EXPECT_EQ(b.Xls.GetObjectName(1), u"Second");

  DAziZada closed;
  EXPECT_THROW(closed.Get_ImageCount(), EDedoDivException);
  EXPECT_THROW(closed.Get_ObjectCount(), EDedoDivException);
}

TEST(WorkbookImages, PicturesReadBackAsWrittenWithTheirPlaceCountedFromOne) {
  TThreePictures b;
  struct TCase {
    const char* What;
    std::function<void()> Change;
    int32_t Index;
    TXlsImgType Type;
    bool IsPng;
  };
  const TCase cases[] = {
      {"as added", [] {}, 1, TXlsImgType::Png, true},
      {"empty data added: the blank bitmap", [] {}, 3, TXlsImgType::Bmp, false},
      {"blanked", [&] { b.Xls.ClearImage(1, true); }, 1, TXlsImgType::Bmp, false},
      {"replaced", [&] { b.Xls.SetImage(1, b.Png, TXlsImgType::Png, true); }, 1, TXlsImgType::Png, true},
      {"replaced by empty data", [&] { b.Xls.SetImage(2, TBytes(), TXlsImgType::Png, true); }, 2,
       TXlsImgType::Bmp, false},
      {"replaced again", [&] { b.Xls.SetImage(2, b.Png, TXlsImgType::Png, true); }, 2, TXlsImgType::Png, true},
  };
  for (const TCase& c : cases) {
    c.Change();
    TXlsImgType type = TXlsImgType::Unknown;
    // By object index: the objects keep their order while pictures change.
    const TBytes bytes = b.Xls.GetImage(c.Index, type, true);
    EXPECT_EQ(type, c.Type) << c.What;
    if (c.IsPng)
      EXPECT_EQ(bytes, b.Png) << c.What;
    else
      EXPECT_NE(bytes, b.Png) << c.What;
  }
  EXPECT_EQ(b.Xls.Get_ImageCount(), 3);

  // Anchors count from 1 on both ways, and the drawing holds them from 0.
  const IImageProperties props = b.Xls.GetImageProperties(2, true);
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->FAnchor, Anchor1(6, 2, 9, 4));
  EXPECT_EQ(props->FShapeName, u"Second");
  b.Xls.SetImageProperties(2, Picture(Anchor1(20, 5, 22, 6), u"Moved"), true);
  EXPECT_EQ(b.Xls.GetImageProperties(2, true)->FAnchor, Anchor1(20, 5, 22, 6));
  EXPECT_EQ(b.Xls.GetObjectAnchor(2), Anchor1(20, 5, 22, 6));
  EXPECT_EQ(b.Xls.GetImageName(2, true), u"Moved");
  EXPECT_EQ(b.Xls.Workbook().Sheets().Item(0).Notes->Drawing->GetObjectAnchor(1, u"").FRow1, 19);
  b.Xls.SetObjectAnchor(3, u"", Anchor1(30, 1, 31, 2));
  EXPECT_EQ(b.Xls.GetImageProperties(3, true)->FAnchor, Anchor1(30, 1, 31, 2));
  const auto shape = b.Xls.GetObjectProperties(3, u"", false);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Get_Anchor(), Anchor1(30, 1, 31, 2));
}

TEST(WorkbookImages, ObjectsAreFoundByIndexNamePathAndShapeId) {
  TThreePictures b;
  EXPECT_EQ(b.Xls.FindObjectPath(u"Second"), u"@Second");
  EXPECT_EQ(b.Xls.FindObjectPath(u"Nothing"), u"");
  b.Xls.SetObjectName(3, u"", u"Second");
  EXPECT_EQ(b.Xls.FindObjectPath(u"Second"), u"") << "a name two objects share finds none";

  const int64_t id = b.Xls.GetObjectShapeId(2);
  EXPECT_EQ(b.Xls.FindObjectByShapeId(id), 2);
  EXPECT_EQ(b.Xls.FindObjectByShapeId(id + 1000), 0);

  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(b.Xls.ImageIndexToObjectIndex(i), i);
    EXPECT_EQ(b.Xls.ObjectIndexToImageIndex(i), i);
    const UString path = b.Xls.ImageIndexToObjectPath(i);
    EXPECT_EQ(b.Xls.ObjectPathToImageIndex(99, path), i) << "a path is not checked against the count";
  }
  // Reordering the objects leaves the pictures' numbers; the conversions follow.
  b.Xls.BringToFront(1);
  EXPECT_EQ(b.Xls.GetImageName(1), u"First");
  EXPECT_EQ(b.Xls.ImageIndexToObjectIndex(1), 3);
  EXPECT_EQ(b.Xls.ObjectIndexToImageIndex(3), 1);

  // A path that names the object skips the index check.
  b.Xls.DeleteImage(42, true, u"@First");
  EXPECT_EQ(b.Xls.Get_ImageCount(), 2);
}

TEST(WorkbookImages, MacrosAttachToObjectsAndGoWithAnEmptyName) {
  TThreePictures b;
  EXPECT_EQ(b.Xls.GetObjectMacro(2), u"");
  b.Xls.SetObjectMacro(2, u"", u"ScoreReplies");
  EXPECT_EQ(b.Xls.GetObjectMacro(2), u"ScoreReplies");
  EXPECT_EQ(b.Xls.GetObjectMacro(1), u"");
  b.Xls.SetObjectMacro(42, u"@Second", u"");
  EXPECT_EQ(b.Xls.GetObjectMacro(2), u"");
}

TEST(WorkbookImages, StackingOrderMovesOneObject) {
  using TNames = std::vector<UString>;
  struct TCase {
    const char* What;
    std::function<void(DAziZada&)> Move;
    TNames Expected;
  };
  const TCase cases[] = {
      {"to the back", [](DAziZada& x) { x.SendToBack(3); }, {u"Third", u"First", u"Second"}},
      {"to the front", [](DAziZada& x) { x.BringToFront(1); }, {u"Second", u"Third", u"First"}},
      {"one forward", [](DAziZada& x) { x.SendForward(1); }, {u"Second", u"First", u"Third"}},
      {"one back", [](DAziZada& x) { x.SendBack(3); }, {u"First", u"Third", u"Second"}},
      {"front stays front", [](DAziZada& x) { x.SendForward(3); }, {u"First", u"Second", u"Third"}},
  };
  for (const TCase& c : cases) {
    TThreePictures b;
    c.Move(b.Xls);
    EXPECT_EQ(b.Names(), c.Expected) << c.What;
  }
}

TEST(WorkbookImages, RealOptionsAreStoredAsFixedPointAndRefusedOutsideIt) {
  constexpr int32_t rotation = 4;
  struct TCase {
    double Value;
    uint32_t Stored;
  };
  const TCase cases[] = {
      {1.5, 98304}, {2.0, 131072}, {-1.5, 0xFFFE8000u}, {0.25, 16384}, {32767.0, 0x7FFF0000u}, {-32768.0, 0x80000000u},
  };
  TThreePictures b;
  TDrawing& drawing = *b.Xls.Workbook().Sheets().Item(0).Notes->Drawing;
  for (const TCase& c : cases) {
    b.Xls.SetObjectProperty(1, u"", rotation, c.Value);
    ASSERT_NE(drawing.GetOPT(0), nullptr);
    EXPECT_EQ(drawing.GetOPT(0)->GetUInt(rotation, 0), c.Stored) << c.Value;
  }
  for (const double bad : {32768.0, -32769.0, 1e12, std::nan(""), HUGE_VAL}) {
    EXPECT_THROW(b.Xls.SetObjectProperty(1, u"", rotation, bad), EDedoDivException) << bad;
    EXPECT_EQ(drawing.GetOPT(0)->GetUInt(rotation, 0), 0x80000000u) << "a refused value changes nothing";
  }
}

TEST(WorkbookImages, IndexesOutsideThePicturesOrObjectsAreRefused) {
  TThreePictures b;
  TMemoryStream stream;
  TXlsImgType type = TXlsImgType::Unknown;
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"GetImage 0", [&] { b.Xls.GetImage(0, type); }},
      {"GetImage 4", [&] { b.Xls.GetImage(4, type); }},
      {"SetImage 4", [&] { b.Xls.SetImage(4, b.Png, TXlsImgType::Png); }},
      {"DeleteImage 4", [&] { b.Xls.DeleteImage(4); }},
      {"ClearImage -1", [&] { b.Xls.ClearImage(-1); }},
      {"object index 4", [&] { b.Xls.GetImageProperties(4, true); }},
      {"GetObjectName 4", [&] { b.Xls.GetObjectName(4); }},
      {"GetObjectAnchor checks with a path", [&] { b.Xls.GetObjectAnchor(4, u"@First"); }},
      {"SendToBack 0", [&] { b.Xls.SendToBack(0); }},
      {"ObjectIndexToImageIndex 4", [&] { b.Xls.ObjectIndexToImageIndex(4); }},
      {"SetObjectMacro 4", [&] { b.Xls.SetObjectMacro(4, u"", u"Run"); }},
      {"SetObjectMacro 0, no macro", [&] { b.Xls.SetObjectMacro(0, u"", u""); }},
      {"SetObjectProperty 4", [&] { b.Xls.SetObjectProperty(4, u"", 4, 1.0); }},
  };
  for (const auto& [what, call] : calls) ExpectRefused(call, what);
  EXPECT_EQ(b.Xls.Get_ImageCount(), 3);

  b.Xls.Set_ActiveSheet(2);
  ExpectRefused([&] { b.Xls.GetImage(1, type); }, "a sheet without pictures");
  ExpectRefused([&] { b.Xls.SendToBack(1); }, "a sheet without objects");
}

// The counts of every sheet, and the bytes of every picture.
struct TSheetPictures {
  int32_t Images = 0;
  int32_t Objects = 0;
  std::vector<TBytes> Bytes;
  bool operator==(const TSheetPictures&) const = default;
};

std::vector<TSheetPictures> PicturesOf(DAziZada& xls) {
  std::vector<TSheetPictures> sheets;
  for (int32_t s = 1; s <= xls.Get_SheetCount(); ++s) {
    xls.Set_ActiveSheet(s);
    TSheetPictures sheet{xls.Get_ImageCount(), xls.Get_ObjectCount(), {}};
    for (int32_t i = 1; i <= sheet.Images; ++i) {
      TXlsImgType type = TXlsImgType::Unknown;
      sheet.Bytes.push_back(xls.GetImage(i, type));
    }
    sheets.push_back(sheet);
  }
  return sheets;
}

TEST(WorkbookImages, PicturesSurviveAnXlsSaveAndReopening) {
  api_test::TTempFolder folder;
  struct TCase {
    const char* What;
    std::function<void(DAziZada&)> Make;
  };
  const TBytes png = PicturePng();
  const TCase cases[] = {
      {"drawings.xls", [](DAziZada& x) { x.Open(api_test::U16(CorpusPath("drawings.xls"))); }},
      {"new workbook",
       [&](DAziZada& x) {
         x.NewFile(2);
         x.Set_ActiveSheet(2);
         x.AddImage(png, TXlsImgType::Png, Picture(Anchor1(3, 3, 8, 5), u"Logo"));
         x.AddImage(TBytes(), TXlsImgType::Png, Picture(Anchor1(10, 1, 11, 2), u"Blank"));
       }},
  };
  for (const TCase& c : cases) {
    DAziZada xls;
    c.Make(xls);
    const std::vector<TSheetPictures> before = PicturesOf(xls);
    int32_t pictures = 0;
    for (const TSheetPictures& s : before) pictures += s.Images;
    EXPECT_GT(pictures, 0) << c.What;
    const std::u16string file = folder.File(std::string("copy_") + (c.What[0] == 'n' ? "new" : "read") + ".xls");
    xls.Save(file);
    DAziZada reread;
    reread.Open(file);
    EXPECT_TRUE(PicturesOf(reread) == before) << c.What;
  }
}

// The compression state of every picture of the drawing parts, in part and
// document order, as python's zipfile and ElementTree read them ("-" for a
// picture that names none).
std::vector<std::string> CompressionStates(const std::filesystem::path& file) {
  const std::string cmd =
      "/usr/bin/python3 -c 'import sys, re, zipfile, xml.etree.ElementTree as E\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for n in sorted(n for n in z.namelist() if re.match(r\"xl/drawings/drawing[0-9]+[.]xml$\", n)):\n"
      "  for b in E.fromstring(z.read(n)).iter(\"{http://schemas.openxmlformats.org/drawingml/2006/main}blip\"):\n"
      "    print(b.get(\"cstate\", \"-\"))' '" +
      file.string() + "'";
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return api_test::SplitLines(out);
}

// What a picture was compressed for (print, email...) is kept through an
// xlsx copy, the picture changed or not.
TEST(WorkbookImages, PicturesKeepTheirCompressionStateInAnXlsxCopy) {
  api_test::TTempFolder folder;
  for (const char* name : {"53568.xlsx", "45540_form_Footer.xlsx"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> before = CompressionStates(CorpusPath(name));
    ASSERT_NE(std::find(before.begin(), before.end(), "print"), before.end());
    DAziZada xls;
    xls.Open(api_test::U16(CorpusPath(name)));
    const std::u16string file = folder.File(std::string("copy_") + name);
    xls.Save(file);
    EXPECT_EQ(CompressionStates(std::filesystem::path(file)), before);
  }
}

} }  // namespace
}  // namespace dedodiv
