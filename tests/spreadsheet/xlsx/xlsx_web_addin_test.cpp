// Web add-ins of an xlsx drawing (tests/fixtures/make_web_addin.py): each
// stands as a graphic frame in a Choice that needs web extensions, with a
// picture in the Fallback for programs that do not run add-ins. Read, an
// add-in stays an add-in that keeps its parts and its fallback picture;
// written from the objects, the frame goes back into its Choice, the
// picture into the Fallback with the bytes, locks and preset geometry it was
// read with (the frame keeps its locks too), and the
// add-in's part (with the parts it relates) once, however many frames name
// it. Saved unchanged, the drawing goes out as read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/xlsx_web_addin.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "support/peer_script.h"
#include "support/temp_path.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::U16;

const char kAddins[] = "web_addin/addins.xlsx";

// The parts of a package by name (with leading "/"), as bytes.
class TPackageParts {
 public:
  explicit TPackageParts(const TBytes& package) : FPackage(package) {}

  std::string Part(const std::string& name) const {
    TMemoryStream stream;
    StreamWriteAll(stream, FPackage.data(), int64_t(FPackage.size()));
    stream.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    TOpenXmlReader reader(stream, false, u"saved.xlsx", TExcelFileErrorActionsSet{}, false, false, strict);
    UString type;
    const TBytes data = reader.GetPart(U16(name), type);
    return std::string(data.begin(), data.end());
  }

  // The relationships of a part: id -> (type, target resolved).
  std::map<std::string, std::pair<std::string, std::string>> Rels(const std::string& part) const {
    const size_t slash = part.rfind('/');
    const std::string rels = Part(part.substr(0, slash) + "/_rels" + part.substr(slash) + ".rels");
    std::map<std::string, std::pair<std::string, std::string>> result;
    const std::regex rel("<Relationship ([^>]*)/?>");
    for (auto it = std::sregex_iterator(rels.begin(), rels.end(), rel); it != std::sregex_iterator(); ++it) {
      const std::string attrs = (*it)[1];
      auto att = [&](const std::string& name) {
        std::smatch m;
        return std::regex_search(attrs, m, std::regex("\\b" + name + "=\"([^\"]*)\"")) ? std::string(m[1]) : "";
      };
      const UString target = TOpenXmlReader::ResolvePartUri(U16(part), U16(att("Target")));
      result[att("Id")] = {att("Type"), std::string(target.begin(), target.end())};
    }
    return result;
  }

  // The names of the package's parts.
  std::vector<std::string> Names() const {
    const std::filesystem::path file = ::testing_support::UniqueTempPath("web_addin", ".xlsx");
    {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(FPackage.data()), std::streamsize(FPackage.size()));
    }
    std::vector<std::string> names;
    // The content types name every part but the relationship parts.
    const std::string types = api_test::ZipMember(file, "[Content_Types].xml");
    std::filesystem::remove(file);
    const std::regex part("PartName=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(types.begin(), types.end(), part); it != std::sregex_iterator(); ++it)
      names.push_back((*it)[1]);
    return names;
  }

 private:
  const TBytes& FPackage;
};

std::unique_ptr<DAziZada> Open(const TBytes& bytes) {
  auto xls = std::make_unique<DAziZada>();
  TMemoryStream in;
  StreamWriteAll(in, bytes.data(), int64_t(bytes.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  xls->Open(in, TFileFormats::Xlsx);
  return xls;
}

// The save; the trace says nothing of it, as nothing is left out.
TBytes Saved(DAziZada& xls, bool objectsChanged) {
  TSheet& sheet = xls.Workbook().Sheets().Item(0);
  if (objectsChanged) {
    EXPECT_TRUE(sheet.KeptDrawings) << "the drawing was not kept as read";
    if (sheet.KeptDrawings) sheet.KeptDrawings->ObjectsChanged = true;
  }
  std::vector<std::string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
    const std::u16string& m = e.Get_Message();
    traced.emplace_back(m.begin(), m.end());
  });
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  capture.Stop();
  EXPECT_EQ(traced, std::vector<std::string>{});
  return out.Data();
}

std::string Text(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The values of the attribute in the order its elements come.
std::vector<std::string> Attributes(const std::string& xml, const std::string& element, const std::string& name) {
  std::vector<std::string> values;
  const std::regex pattern("<" + element + "\\b[^>]*\\s" + name + "\\s*=\\s*\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pattern); it != std::sregex_iterator(); ++it)
    values.push_back((*it)[1]);
  return values;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

const std::string kDrawing = "/xl/drawings/drawing1.xml";

TEST(XlsxWebAddins, ReadAsAddinsWithTheirFallbackPictures) {
  const TBytes original = api_test::ReadBytes(Fixture(kAddins));
  ASSERT_FALSE(original.empty());
  const TPackageParts read(original);
  const std::unique_ptr<DAziZada> xls = Open(original);
  TSheet& sheet = xls->Workbook().Sheets().Item(0);
  ASSERT_TRUE(sheet.Notes && sheet.Notes->Drawing);
  TDrawing& drawing = *sheet.Notes->Drawing;
  ASSERT_EQ(drawing.Get_ObjectCount(), 2);
  const char* images[] = {"/xl/media/image1.png", "/xl/media/image2.png"};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ZUzObj* obj = drawing.GetOPT(i)->GetObj();
    ASSERT_TRUE(obj);
    // Still an add-in, of the kind it was: no picture object.
    EXPECT_TRUE(obj->Get_IsWebExtension());
    EXPECT_NE(obj->Get_ObjType(), int32_t(TObjectType::Picture));
    const auto* addin = dynamic_cast<const TXlsxWebAddin*>(obj->XlsxExtension.get());
    ASSERT_TRUE(addin && addin->Related);
    EXPECT_EQ(Text(addin->Related->Data), read.Part("/xl/webextensions/webextension1.xml"));
    ASSERT_TRUE(addin->FallbackPicture && addin->FallbackPicture->Get_Blip());
    EXPECT_EQ(Text(addin->FallbackPicture->Get_Blip()->Get_PictureData()), read.Part(images[i]));
    EXPECT_EQ(drawing.GetOPT(i)->ShapeName(), i == 0 ? u"Scores map" : u"Scores map again");
  }
  // A copy of the sheet copies the add-ins with their pictures.
  xls->InsertAndCopySheets(1, 2, 1);
  TSheet& copy = xls->Workbook().Sheets().Item(1);
  ASSERT_TRUE(copy.Notes && copy.Notes->Drawing);
  ASSERT_EQ(copy.Notes->Drawing->Get_ObjectCount(), 2);
  const ZUzObj* copied = copy.Notes->Drawing->GetOPT(1)->GetObj();
  const auto* addin = copied ? dynamic_cast<const TXlsxWebAddin*>(copied->XlsxExtension.get()) : nullptr;
  ASSERT_TRUE(addin && addin->FallbackPicture);
  EXPECT_EQ(Text(addin->FallbackPicture->Get_Blip()->Get_PictureData()), read.Part(images[1]));
}

// A drawing written as read (as one the objects cannot hold is): the
// drawing and the add-ins' parts go out as read, the part two frames name
// once.
TEST(XlsxWebAddins, ADrawingKeptAsReadWritesTheAddinsPartsOnce) {
  const TBytes original = api_test::ReadBytes(Fixture(kAddins));
  const std::unique_ptr<DAziZada> xls = Open(original);
  TSheet& sheet = xls->Workbook().Sheets().Item(0);
  ASSERT_TRUE(sheet.KeptDrawings);
  sheet.KeptDrawings->ObjectsIncomplete = true;
  const TBytes saved = Saved(*xls, false);
  const TPackageParts before(original), after(saved);
  EXPECT_EQ(after.Part(kDrawing), before.Part(kDrawing));
  const auto rels = after.Rels(kDrawing);
  ASSERT_EQ(rels.size(), 4u);
  for (const auto& [id, rel] : before.Rels(kDrawing)) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(rels.count(id));
    EXPECT_EQ(after.Part(rels.at(id).second), before.Part(rel.second));
  }
  // The add-in part both frames name is there once, and the task pane's
  // add-in keeps its name.
  EXPECT_EQ(rels.at("rId1").second, rels.at("rId3").second);
  int addinParts = 0;
  for (const std::string& name : after.Names())
    addinParts += after.Part(name) == before.Part("/xl/webextensions/webextension1.xml");
  EXPECT_EQ(addinParts, 1);
  EXPECT_EQ(after.Part("/xl/webextensions/webextension2.xml"), before.Part("/xl/webextensions/webextension2.xml"));
}

// Written from the objects: each frame in its Choice, each picture in its
// Fallback with its bytes, the add-in's part once with its snapshot, the
// task pane as read; a second round writes the same drawing.
TEST(XlsxWebAddins, ChangedObjectsWriteFramesAndFallbackPictures) {
  const TBytes original = api_test::ReadBytes(Fixture(kAddins));
  const TPackageParts read(original);
  const std::unique_ptr<DAziZada> xls = Open(original);
  const TBytes saved = Saved(*xls, true);
  const TPackageParts copy(saved);
  const std::string drawing = copy.Part(kDrawing);
  ASSERT_FALSE(drawing.empty());
  EXPECT_EQ(Count(drawing, "<mc:AlternateContent"), 2u) << drawing;
  EXPECT_EQ(Count(drawing, "Requires=\"we\""), 2u) << drawing;
  EXPECT_EQ(Count(drawing, "<xdr:graphicFrame"), 2u) << drawing;
  EXPECT_EQ(Count(drawing, "<mc:Fallback"), 2u) << drawing;
  EXPECT_EQ(Count(drawing, "<xdr:pic>"), 2u) << drawing;
  // Every frame stands before its fallback picture, in one block.
  for (size_t at = drawing.find("<mc:AlternateContent"); at != std::string::npos;
       at = drawing.find("<mc:AlternateContent", at + 1)) {
    const std::string block = drawing.substr(at, drawing.find("</mc:AlternateContent>", at) - at);
    EXPECT_LT(block.find("<we:webextensionref"), block.find("<mc:Fallback")) << block;
    EXPECT_LT(block.find("<mc:Fallback"), block.find("<a:blip")) << block;
  }
  EXPECT_EQ(Attributes(drawing, "xdr:cNvPr", "name"),
            (std::vector<std::string>{"Scores map", "Scores map", "Scores map again", "Scores map again"}));
  // The frames keep their locks, the pictures theirs and their preset
  // geometry, as read.
  EXPECT_EQ(Attributes(drawing, "a:graphicFrameLocks", "noGrp"), (std::vector<std::string>{"1", "1"})) << drawing;
  for (const char* lock : {"noGrp", "noRot", "noChangeAspect", "noMove", "noResize", "noEditPoints", "noAdjustHandles",
                           "noChangeArrowheads", "noChangeShapeType"})
    EXPECT_EQ(Attributes(drawing, "a:picLocks", lock), (std::vector<std::string>{"1", "1"})) << lock;
  EXPECT_EQ(Attributes(drawing, "a:prstGeom", "prst"), (std::vector<std::string>{"rect", "rect"})) << drawing;
  EXPECT_EQ(Count(drawing, "</a:xfrm><a:prstGeom "), 2u) << drawing;

  const auto rels = copy.Rels(kDrawing);
  // The pictures with the bytes they were read with.
  const std::vector<std::string> blips = Attributes(drawing, "a:blip", "r:embed");
  ASSERT_EQ(blips.size(), 2u) << drawing;
  const char* images[] = {"/xl/media/image1.png", "/xl/media/image2.png"};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(rels.count(blips[i])) << blips[i];
    EXPECT_TRUE(rels.at(blips[i]).first.ends_with("/image"));
    EXPECT_EQ(copy.Part(rels.at(blips[i]).second), read.Part(images[i])) << i;
  }
  // Both frames name the one add-in part, written once with its snapshot.
  const std::vector<std::string> refs = Attributes(drawing, "we:webextensionref", "r:id");
  ASSERT_EQ(refs.size(), 2u) << drawing;
  ASSERT_TRUE(rels.count(refs[0]) && rels.count(refs[1]));
  EXPECT_EQ(rels.at(refs[0]).second, rels.at(refs[1]).second);
  const std::string addinPart = rels.at(refs[0]).second;
  EXPECT_EQ(copy.Part(addinPart), read.Part("/xl/webextensions/webextension1.xml"));
  const auto addinRels = copy.Rels(addinPart);
  ASSERT_EQ(addinRels.size(), 1u);
  EXPECT_EQ(copy.Part(addinRels.begin()->second.second), read.Part("/xl/media/image3.png"));
  int addinParts = 0;
  for (const std::string& name : copy.Names())
    addinParts += copy.Part(name) == read.Part("/xl/webextensions/webextension1.xml");
  EXPECT_EQ(addinParts, 1);
  // The task pane's add-in, reached from the package, as read.
  EXPECT_EQ(copy.Part("/xl/webextensions/taskpanes.xml"), read.Part("/xl/webextensions/taskpanes.xml"));
  const auto paneRels = copy.Rels("/xl/webextensions/taskpanes.xml");
  ASSERT_EQ(paneRels.size(), 1u);
  EXPECT_EQ(copy.Part(paneRels.begin()->second.second), read.Part("/xl/webextensions/webextension2.xml"));

  // A second round writes the same drawing.
  const std::unique_ptr<DAziZada> again = Open(saved);
  const TBytes resaved = Saved(*again, true);
  EXPECT_EQ(TPackageParts(resaved).Part(kDrawing), drawing);

  // xmllint finds the drawing well formed; openpyxl opens the copy.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    const std::filesystem::path file = ::testing_support::UniqueTempPath("web_addin_drawing", ".xml");
    {
      std::ofstream out(file, std::ios::binary);
      out << drawing;
    }
    EXPECT_EQ(std::system(("xmllint --noout " + file.string() + " 2>/dev/null").c_str()), 0) << drawing;
    std::filesystem::remove(file);
  }
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl"))
    GTEST_SKIP() << "python3-openpyxl missing";
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_workbook", saved, output));
  EXPECT_EQ(api_test::SplitLines(output).at(0), "Sheet1|visible") << output;
}

} }  // namespace
}  // namespace dedodiv
