// Camera pictures of an xlsx sheet (live images of a cell range) are read
// into picture objects that know their range, and written from the objects
// like any other drawing: the drawing's picture inside an a14 choice with
// its camera tool (the range as the object's link formula prints it, and
// the legacy shape's id), the legacy shape saying Camera, and the picture
// the file stored (nothing here draws cells). The range follows inserted
// and deleted columns and a renamed sheet.
//
// tests/fixtures/camera_pictures/camera.xlsx comes from
// tests/fixtures/make_xlsx_camera.py; LibreOffice headless shows both
// camera pictures as their stored pictures at D5 and H5.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/workbook_embedded_objects.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/zip_reader.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::U16;

const char* const kCamera = "camera_pictures/camera.xlsx";

TBytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TBytes Saved(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  return out.Data();
}

void OpenBytes(DAziZada& xls, const TBytes& bytes) {
  TMemoryStream in;
  StreamWriteAll(in, bytes.data(), int64_t(bytes.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  xls.Open(in, TFileFormats::Xlsx);
}

// The entries of a package by name.
std::map<std::string, std::string> Entries(const TBytes& bytes) {
  std::map<std::string, std::string> entries;
  TMemoryStream stream;
  StreamWriteAll(stream, bytes.data(), int64_t(bytes.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  TZippyReader zip(false);
  if (!zip.TryOpen(stream)) return entries;
  for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
    const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
    std::unique_ptr<TStream> file = zip.GetFile(info);
    std::string data(size_t(file->Size()), '\0');
    if (!data.empty()) file->Read(data.data(), int64_t(data.size()));
    entries[std::string(info.FileName.begin(), info.FileName.end())] = std::move(data);
  }
  return entries;
}

// The first part whose name matches.
std::string PartNamed(const std::map<std::string, std::string>& entries, const std::string& pattern) {
  const std::regex re(pattern);
  for (const auto& [name, text] : entries)
    if (std::regex_match(name, re)) return name;
  return {};
}

std::vector<std::string> AllMatches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

// The bytes of the part a relationship of `part` points at.
std::string RelatedPart(const std::map<std::string, std::string>& entries, const std::string& part,
                        const std::string& id) {
  const size_t slash = part.rfind('/');
  const std::string folder = part.substr(0, slash + 1);
  const auto rels = entries.find(folder + "_rels/" + part.substr(slash + 1) + ".rels");
  if (rels == entries.end()) return {};
  std::smatch m;
  const std::regex re("<Relationship [^>]*Id=\"" + id + "\"[^>]*Target=\"\\.\\./([^\"]+)\"");
  const std::regex reversed("<Relationship [^>]*Target=\"\\.\\./([^\"]+)\"[^>]*Id=\"" + id + "\"");
  if (!std::regex_search(rels->second, m, re) && !std::regex_search(rels->second, m, reversed)) return {};
  const auto target = entries.find("xl/" + m[1].str());
  return target == entries.end() ? std::string() : target->second;
}

// What the saved copy says of its camera pictures.
struct TCameras {
  std::vector<std::string> FromColumns;  // each anchor's first column, 0-based
  std::vector<std::string> Ranges;       // each camera tool's cellRange
  std::vector<std::string> DrawingSpids, LegacySpids;
  int32_t Choices = 0, LegacyCameras = 0, CompatExts = 0;
  bool PicturesKept = true;  // every picture the drawing and the legacy shapes show is the stored one
  std::string Drawing, Legacy;  // the drawing part and the legacy drawing
};

TCameras CamerasOf(const TBytes& copy, const std::string& storedPicture) {
  const std::map<std::string, std::string> entries = Entries(copy);
  TCameras c;
  const std::string drawing = PartNamed(entries, "xl/drawings/drawing[0-9]+\\.xml");
  const std::string vml = PartNamed(entries, "xl/drawings/vmlDrawing[0-9]+\\.vml");
  if (drawing.empty() || vml.empty()) return c;
  c.Drawing = entries.at(drawing);
  c.Legacy = entries.at(vml);
  const std::string& legacy = c.Legacy;
  c.FromColumns = AllMatches(c.Drawing, "<xdr:from><xdr:col>([0-9]+)</xdr:col>");
  c.Ranges = AllMatches(c.Drawing, "cameraTool[^>]* cellRange=\"([^\"]*)\"");
  c.DrawingSpids = AllMatches(c.Drawing, "cameraTool[^>]* spid=\"([^\"]*)\"");
  c.LegacySpids = AllMatches(legacy, "o:spid=\"([^\"]*)\"");
  c.Choices = int32_t(AllMatches(c.Drawing, "<mc:Choice[^>]*Requires=\"(a14)\"").size());
  c.LegacyCameras = int32_t(AllMatches(legacy, "<x:(Camera) ?/>").size());
  c.CompatExts = int32_t(AllMatches(c.Drawing, "(compatExt)").size());
  for (const std::string& id : AllMatches(c.Drawing, "r:embed=\"([^\"]+)\""))
    c.PicturesKept = c.PicturesKept && RelatedPart(entries, drawing, id) == storedPicture;
  const std::vector<std::string> legacyPictures = AllMatches(legacy, "o:relid=\"([^\"]+)\"");
  c.PicturesKept = c.PicturesKept && legacyPictures.size() == 2;
  for (const std::string& id : legacyPictures)
    c.PicturesKept = c.PicturesKept && RelatedPart(entries, vml, id) == storedPicture;
  return c;
}

std::vector<std::string> Traced(const std::function<void()>& f) {
  std::vector<std::string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
    const std::u16string& m = e.Get_Message();
    traced.emplace_back(m.begin(), m.end());
  });
  f();
  return traced;
}

std::string StoredPicture() {
  const std::map<std::string, std::string> entries = Entries(FileBytes(Fixture(kCamera)));
  return entries.at("xl/media/image1.png");
}

TEST(XlsxCameraPictures, EachBecomesAPictureObjectThatKnowsItsRangeAndKeepsItsPicture) {
  DAziZada xls;
  xls.Open(U16(Fixture(kCamera)));
  TWorkbookEmbeddedObjects objects(xls);
  ASSERT_EQ(objects.Get_ImageCount(), 2);
  TDrawing* drawing = xls.Workbook().Sheets().Item(0).Notes->Drawing.get();
  ASSERT_NE(drawing, nullptr);
  const std::string picture = StoredPicture();
  // The first names its range in its legacy shape, the second only in its
  // camera tool.
  const char* const ranges[] = {"Sheet1!$A$1:Sheet1!$B$3", "Sheet1!$E$1:Sheet1!$F$2"};
  for (int32_t i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(xls.GetImageProperties(i)->FIsCameraObject);
    const TCellAddressRange link = drawing->GetImageLink(i - 1, u"", false, &xls);
    ASSERT_TRUE(link.HasValue());
    const UString text = link.Get_TopLeft().CellRef() + u":" + link.Get_BottomRight().CellRef();
    EXPECT_EQ(std::string(text.begin(), text.end()), ranges[i - 1]);
    TMemoryStream stream;
    TXlsImgType type = TXlsImgType::Unknown;
    objects.GetImage(i, u"", type, stream, false);
    const TBytes bytes = stream.Data();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), picture);
    EXPECT_EQ(type, TXlsImgType::Png);
  }
}

// A change to the sheet, the camera pictures' first columns and ranges
// after it.
struct TCameraCase {
  const char* Name;
  std::function<void(DAziZada&)> Change;
  std::vector<std::string> FromColumns, Ranges;
};

const std::vector<TCameraCase> kCases = {
    {"unchanged", [](DAziZada&) {}, {"3", "7"}, {"Sheet1!$A$1:$B$3", "Sheet1!$E$1:$F$2"}},
    {"column inserted at C, between the two ranges",
     [](DAziZada& xls) {
       xls.InsertAndCopyRange(TXlsCellRange::Create(1, 3, 1, 3), 1, 3, 1, TZozInsertMode::ShiftColRight,
                              TRangeCopyMode::None);
     },
     {"4", "8"},
     {"Sheet1!$A$1:$B$3", "Sheet1!$F$1:$G$2"}},
    {"column A deleted",
     [](DAziZada& xls) { xls.DeleteRange(TXlsCellRange::Create(1, 1, 1, 1), TZozInsertMode::ShiftColRight); },
     {"2", "6"},
     {"Sheet1!$A$1:$A$3", "Sheet1!$D$1:$E$2"}},
    {"sheet renamed", [](DAziZada& xls) { xls.Set_SheetName(u"Scores"); }, {"3", "7"},
     {"Scores!$A$1:$B$3", "Scores!$E$1:$F$2"}},
};

TEST(XlsxCameraPictures, AreWrittenFromTheObjectsFollowingTheirCells) {
  const std::string picture = StoredPicture();
  const bool peers = ::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl");
  for (const TCameraCase& test : kCases) {
    SCOPED_TRACE(test.Name);
    DAziZada xls;
    xls.Open(U16(Fixture(kCamera)));
    test.Change(xls);
    TBytes copy;
    const std::vector<std::string> traced = Traced([&] { copy = Saved(xls); });
    // Nothing of the camera pictures is kept as read or left out.
    for (const std::string& t : traced) EXPECT_EQ(t.find("objects of the sheet"), std::string::npos) << t;

    const TCameras c = CamerasOf(copy, picture);
    EXPECT_EQ(c.FromColumns, test.FromColumns) << c.Drawing;
    EXPECT_EQ(c.Ranges, test.Ranges) << c.Drawing;
    // Each camera tool names the legacy shape that shows it, and that
    // shape says Camera.
    ASSERT_EQ(c.DrawingSpids.size(), 2u) << c.Drawing;
    EXPECT_EQ(c.DrawingSpids, c.LegacySpids) << c.Legacy;
    EXPECT_EQ(c.LegacyCameras, 2) << c.Legacy;
    EXPECT_EQ(c.Choices, 2) << c.Drawing;
    // A camera picture is no control: its shape id goes in the camera tool
    // alone.
    EXPECT_EQ(c.CompatExts, 0) << c.Drawing;
    EXPECT_TRUE(c.PicturesKept);

    // A second round writes the same drawing and the same camera pictures.
    DAziZada again;
    OpenBytes(again, copy);
    const TCameras second = CamerasOf(Saved(again), picture);
    EXPECT_EQ(second.Drawing, c.Drawing);

    if (peers) {
      std::string out;
      ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_xmllint_parts", copy, out));
      const std::vector<std::string> lines = api_test::SplitLines(out);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], "sheets=1") << out;
      for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(lines[i].size() - 2), " 0") << lines[i];
    }
  }
}

} }  // namespace
}  // namespace dedodiv
