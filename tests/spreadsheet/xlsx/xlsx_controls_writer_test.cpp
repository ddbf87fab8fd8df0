// The controls and embedded objects of sheets whose drawing the xlsx save
// writes from the workbook's objects: form controls of an .xls and of the
// workbook's operations get their "controls" entries, anchors and
// control-properties parts, each naming the shape the drawing part writes;
// an .xls's embedded objects get their data as embedding parts with their
// preview pictures; sheets whose drawing goes back as read keep their
// elements as read, once.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/api/workbook_drawing_api.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;
using api_test::U16;

std::string CorpusPath(const std::string& name) {
  return (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name).string();
}

using TParts = std::map<std::string, std::string>;

TParts Members(const std::vector<uint8_t>& bytes) {
  TZippyReader zip(false);
  zip.Open(TMemoryStream_Create(bytes));
  TParts members;
  for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
    const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
    std::unique_ptr<TStream> stream = zip.GetFile(info);
    std::string data;
    char buffer[4096];
    for (int64_t n; (n = stream->Read(buffer, sizeof buffer)) > 0;) data.append(buffer, size_t(n));
    members[std::string(info.FileName.begin(), info.FileName.end())] = data;
  }
  return members;
}

std::vector<uint8_t> SavedXlsx(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  return out.Data();
}

// The copy the peers read (make_controls_writer_peers.py): written when
// recording, else compared by its sheet and control-property parts.
void CheckRecorded(const std::vector<uint8_t>& saved, const std::string& name) {
  const std::string recorded = Fixture("controls_writer/" + name);
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(std::filesystem::path(recorded).parent_path());
    std::ofstream(recorded, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()),
                                                    std::streamsize(saved.size()));
  }
  std::ifstream in(recorded, std::ios::binary);
  const std::vector<uint8_t> before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(before.empty()) << recorded << " missing: run with MARKVANE_RECORD_FIXTURES=1";
  const TParts now = Members(saved), then = Members(before);
  for (const auto& [part, data] : then)
    if (part.rfind("xl/worksheets/", 0) == 0 || part.rfind("xl/ctrlProps/", 0) == 0)
      EXPECT_EQ(now.count(part) ? now.at(part) : "(missing)", data)
          << name << " " << part << ": the peers read another part; record again and rerun the peer script";
}

// What make_controls_writer_peers.py recorded of a copy, by peer.
std::map<std::string, std::vector<std::string>> PeerAnswers(const std::string& copy) {
  std::ifstream in(Fixture("controls_writer/peers.txt"));
  std::map<std::string, std::vector<std::string>> answers;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, peer, rest;
    fields >> file >> peer;
    std::getline(fields, rest);
    if (file == copy) answers[peer].push_back(rest.empty() ? rest : rest.substr(1));
  }
  return answers;
}

// Every part xmllint checked is well formed.
void ExpectWellFormed(const std::vector<std::string>& lines) {
  EXPECT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.substr(line.size() - 2), " 0") << line;
}

std::vector<std::smatch> All(const std::string& text, const std::string& pattern) {
  std::vector<std::smatch> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back(*it);
  return found;
}

std::string First(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return "(none)";
  return m.size() > 1 ? m[1].str() : m[0].str();
}

std::string Attribute(const std::string& element, const std::string& name) {
  return First(element, "\\s" + name + "\\s*=\\s*\"([^\"]*)\"");
}

// The part a relationship of the sheet part leads to, by id.
std::string Target(const TParts& parts, const std::string& rels, const std::string& id) {
  const std::string target = First(parts.at(rels), "Id\\s*=\\s*\"" + id + "\"[^>]*Target\\s*=\\s*\"\\.\\./([^\"]*)\"");
  return target == "(none)" ? target : "xl/" + target;
}

// Each "control" of the sheet with the attributes of its control-properties
// part, by the control's name.
std::map<std::string, std::string> ControlParts(const TParts& parts, const std::string& sheet) {
  const std::string& xml = parts.at("xl/worksheets/" + sheet);
  std::map<std::string, std::string> found;
  for (const std::smatch& m : All(xml, "<control\\s[^>]*>")) {
    const std::string element = m.str();
    const std::string target =
        Target(parts, "xl/worksheets/_rels/" + sheet + ".rels", Attribute(element, "r:id"));
    found[Attribute(element, "name")] = parts.count(target) ? parts.at(target) : "(no part " + target + ")";
  }
  return found;
}

TEST(XlsxControlsWriter, FormControlsOfAnXlsGetTheirEntriesAndPropertyParts) {
  DAziZada xls;
  xls.Open(U16(Fixture("form_controls_api/controls.xls")));
  const std::vector<uint8_t> saved = SavedXlsx(xls);
  CheckRecorded(saved, "controls_xls.xlsx");
  const TParts parts = Members(saved);
  const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  // Form controls alone stand in one extension choice.
  EXPECT_NE(First(sheet, "<mc:AlternateContent[^>]*><mc:Choice[^>]*Requires\\s*=\\s*\"x14\"[^>]*><controls>"),
            "(none)")
      << sheet;
  // Each in its choice and in its fallback alone, naming the same part.
  for (const std::smatch& m :
       All(sheet, "<mc:Choice[^>]*>(<control\\s[^>]*>)[\\s\\S]*?</mc:Choice><mc:Fallback>(<control\\s[^>]*/>)"))
    EXPECT_EQ(Attribute(m[2].str(), "r:id"), Attribute(m[1].str(), "r:id")) << m.str();
  EXPECT_EQ(All(sheet, "<mc:Fallback>").size(), 7u) << sheet;
  const std::map<std::string, std::string> controls = ControlParts(parts, "sheet1.xml");
  struct {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Attributes;  // of formControlPr; "" for absent
  } cases[] = {
      // As the .xls holds them: links relative, the list's selection in its
      // linked cell.
      {"Check", {{"objectType", "CheckBox"}, {"checked", "Checked"}, {"fmlaLink", "A1"}}},
      {"Yes", {{"objectType", "Radio"}, {"firstButton", "1"}, {"fmlaLink", "E1"}}},
      {"No", {{"objectType", "Radio"}, {"firstButton", ""}, {"fmlaLink", ""}}},
      {"Run", {{"objectType", "Button"}}},
      {"List", {{"objectType", "List"}, {"fmlaRange", "A10:A12"}, {"fmlaLink", "B1"}}},
      {"Scroll",
       {{"objectType", "Scroll"}, {"val", "30"}, {"min", ""}, {"max", "50"}, {"page", "10"}, {"fmlaLink", "D1"}}},
      {"Spin", {{"objectType", "Spin"}, {"val", "5"}, {"min", "1"}, {"max", "20"}, {"fmlaLink", "C1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(controls.count(c.Name)) << sheet;
    const std::string& prop = controls.at(c.Name);
    EXPECT_NE(First(prop, "<formControlPr[^>]*xmlns\\s*=\\s*\"http://schemas.microsoft.com/office/spreadsheetml/"
                          "2009/9/main\""),
              "(none)")
        << prop;
    for (const auto& [name, value] : c.Attributes)
      EXPECT_EQ(Attribute(prop, name), *value ? value : "(none)") << name << " in " << prop;
  }
  // Every entry names a shape of the drawing part and carries its anchor.
  const std::string drawingId = First(sheet, "<drawing r:id\\s*=\\s*\"([^\"]*)\"");
  const std::string drawing = Target(parts, "xl/worksheets/_rels/sheet1.xml.rels", drawingId);
  ASSERT_TRUE(parts.count(drawing)) << drawing;
  for (const std::smatch& m : All(sheet, "<control\\s[^>]*shapeId\\s*=\\s*\"(\\d+)\"[^>]*>[\\s\\S]*?</control>")) {
    EXPECT_NE(First(parts.at(drawing), "<xdr:cNvPr id\\s*=\\s*\"" + m[1].str() + "\""), "(none)") << m[1];
    EXPECT_NE(First(m.str(), "<anchor[^>]*><from><xdr:col>\\d+</xdr:col>"), "(none)") << m.str();
  }
  EXPECT_NE(First(parts.at("[Content_Types].xml"), "ctrlProps/ctrlProp1\\.xml\"\\s*ContentType\\s*=\\s*\""
                                                   "application/vnd\\.ms-excel\\.controlproperties\\+xml"),
            "(none)");
  // The peers open the copy; every part written is well formed.
  auto peers = PeerAnswers("controls_xls.xlsx");
  EXPECT_EQ(peers["openpyxl"], (std::vector<std::string>{"opens Sheet1|Sheet2"}));
  // LibreOffice draws the seven shapes at their cells (it takes form
  // controls of a package from elsewhere than these entries).
  // LibreOffice takes the seven for controls (not plain shapes).
  EXPECT_EQ(peers["libreoffice"], (std::vector<std::string>{"opens", "Sheet1 control 7"}));
  ExpectWellFormed(peers["xmllint"]);
}

// The copy read back: the entries and their property parts make the
// drawing's shapes form controls again, and a second copy says the same.
TEST(XlsxControlsWriter, AnXlsxCopyReadsBackItsFormControls) {
  DAziZada xls;
  xls.Open(U16(Fixture("form_controls_api/controls.xls")));
  const std::vector<uint8_t> first = SavedXlsx(xls);
  DAziZada back;
  TMemoryStream in;
  StreamWriteAll(in, first.data(), int64_t(first.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  back.Open(in, TFileFormats::Xlsx);
  EXPECT_EQ(back.Get_ObjectCount(), 7);
  const TParts again = Members(SavedXlsx(back));
  EXPECT_EQ(ControlParts(again, "sheet1.xml"), ControlParts(Members(first), "sheet1.xml"));
}

TEST(XlsxControlsWriter, PropertyPartsAreNumberedAcrossSheetsInDrawingOrder) {
  DAziZada xls;
  xls.NewFile(2);
  TWorkbookDrawingApi api(xls);
  const auto cells = [](int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    return TClientAnchor::Create(TZozAnchorType::MoveAndDontResize, r1, 0, c1, 0, r2, 0, c2, 0);
  };
  api.AddCheckbox(cells(2, 2, 3, 4), TRichString(u"First"), TCheckboxState::Unchecked, TCellAddress(), u"First");
  api.AddCheckbox(cells(5, 2, 6, 4), TRichString(u"Second"), TCheckboxState::Indeterminate, TCellAddress(),
                  u"Second");
  xls.Set_ActiveSheet(2);
  api.AddCheckbox(cells(2, 2, 3, 4), TRichString(u"Third"), TCheckboxState::Checked, TCellAddress(), u"Third");
  const TParts parts = Members(SavedXlsx(xls));
  const std::map<std::string, std::string> first = ControlParts(parts, "sheet1.xml");
  const std::map<std::string, std::string> second = ControlParts(parts, "sheet2.xml");
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(Attribute(first.at("Second"), "checked"), "Mixed");
  EXPECT_EQ(Attribute(second.at("Third"), "checked"), "Checked");
  std::vector<std::string> names;
  for (const auto& [name, data] : parts)
    if (name.rfind("xl/ctrlProps/", 0) == 0) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"xl/ctrlProps/ctrlProp1.xml", "xl/ctrlProps/ctrlProp2.xml",
                                             "xl/ctrlProps/ctrlProp3.xml"}));
  // A control that moves with its cells but keeps its size.
  const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  const std::string anchor = First(sheet, "<anchor[^>]*>");
  EXPECT_EQ(Attribute(anchor, "moveWithCells"), "1") << anchor;
  EXPECT_EQ(Attribute(anchor, "sizeWithCells"), "(none)") << anchor;
}

TEST(XlsxControlsWriter, EmbeddedObjectsOfAnXlsCarryTheirDataAndPicture) {
  DAziZada xls;
  xls.Open(U16(CorpusPath("WithEmbeddedObjects.xls")));
  const std::vector<uint8_t> saved = SavedXlsx(xls);
  CheckRecorded(saved, "embedded_xls.xlsx");
  const TParts parts = Members(saved);
  const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  const std::vector<std::smatch> objects =
      All(sheet, "<mc:Choice[^>]*><oleObject\\s[^>]*>[\\s\\S]*?</oleObject>");
  ASSERT_EQ(objects.size(), 2u) << sheet;
  std::vector<std::string> seen;
  for (const std::smatch& m : objects) {
    const std::string object = m.str();
    SCOPED_TRACE(object);
    EXPECT_NE(Attribute(object, "progId"), "(none)");
    const std::string rels = "xl/worksheets/_rels/sheet1.xml.rels";
    const std::string embedding = Target(parts, rels, First(object, "<oleObject\\s[^>]*r:id\\s*=\\s*\"([^\"]*)\""));
    ASSERT_TRUE(parts.count(embedding)) << embedding;
    seen.push_back(embedding);
    // The embedding is a compound file with the object's streams at its root.
    const std::string& data = parts.at(embedding);
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(data.begin(), data.end()));
    TOle2File file(*stream);
    EXPECT_FALSE(file.ListStreams().empty());
    EXPECT_NE(First(parts.at("[Content_Types].xml"),
                    "(application/vnd\\.openxmlformats-officedocument\\.oleObject)"),
              "(none)");
    // The preview picture and the anchor.
    const std::string picture = Target(parts, rels, First(object, "<objectPr[^>]*r:id\\s*=\\s*\"([^\"]*)\""));
    EXPECT_TRUE(parts.count(picture)) << picture;
    EXPECT_NE(First(object, "<anchor[^>]*><from><xdr:col>"), "(none)");
  }
  EXPECT_NE(seen[0], seen[1]);
  // The peers open the copy and each embedding as a compound file.
  auto peers = PeerAnswers("embedded_xls.xlsx");
  EXPECT_EQ(peers["openpyxl"], (std::vector<std::string>{"opens Sheet1|Sheet2|Sheet3"}));
  // LibreOffice shows each as its picture (a frame holding two images), as
  // it shows the embedded objects of files the spreadsheet program wrote.
  EXPECT_EQ(peers["libreoffice"], (std::vector<std::string>{"opens", "Sheet1 other 4", "Sheet1 picture 2"}));
  // Both objects are documents of a word processor, whole.
  ASSERT_EQ(peers["olefile"].size(), 2u);
  for (const std::string& line : peers["olefile"])
    EXPECT_NE(line.find("WordDocument"), std::string::npos) << line;
  ExpectWellFormed(peers["xmllint"]);
  // The workbook itself is left as read: an .xls copy has no package parts.
  TMemoryStream again;
  xls.Save(again, TFileFormats::Xls);
  DAziZada copy;
  again.Seek(0, TSeekOrigin::soBeginning);
  copy.Open(again, TFileFormats::Xls);
  EXPECT_EQ(Members(SavedXlsx(copy)).at("xl/worksheets/sheet1.xml"), sheet);
}

// The anchor text (spaces left out) of each legacy shape of every VML part,
// by its shape id.
std::map<std::string, std::string> LegacyAnchors(const TParts& parts) {
  std::map<std::string, std::string> anchors;
  for (const auto& [name, data] : parts) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".vml") continue;
    for (const std::smatch& m : All(data, "<v:shape\\s[^>]*>[\\s\\S]*?</v:shape>")) {
      const std::string shape = m.str();
      std::string text = First(shape, "<x:Anchor>([^<]*)</x:Anchor>");
      std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
      anchors[First(shape.substr(0, shape.find('>')), "\"(_x0000_s[0-9]+)\"")] = text;
    }
  }
  return anchors;
}

// Embedded objects in a wide column and a tall row: the offsets in pixels
// of their legacy shapes are offsets into those very cells, not into cells
// of the default size, and they agree with the objects' own anchors (in
// EMU) after a column is inserted before them.
TEST(XlsxControlsWriter, LegacyShapesKeepTheirOffsetsInWideAndTallCells) {
  const std::string path = CorpusPath("58325_db.xlsx");
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(original.empty()) << path;
  const std::map<std::string, std::string> read = LegacyAnchors(Members(original));
  ASSERT_EQ(read.at("_x0000_s1025"), "1,176,2,57,1,272,2,129");
  DAziZada xls;
  xls.Open(U16(path));
  EXPECT_EQ(LegacyAnchors(Members(SavedXlsx(xls))), read);

  xls.Set_ActiveSheet(1);
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 2, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
  const TParts moved = Members(SavedXlsx(xls));
  const std::map<std::string, std::string> anchors = LegacyAnchors(moved);
  EXPECT_EQ(anchors.at("_x0000_s1025"), "2,176,2,57,2,272,2,129");
  EXPECT_EQ(anchors.at("_x0000_s1026"), "3,0,3,0,3,96,3,72");
  EXPECT_EQ(anchors.at("_x0000_s1027"), "2,0,3,0,2,96,3,72");
  EXPECT_EQ(anchors.at("_x0000_s2049"), read.at("_x0000_s2049"));
  const std::string sheet = moved.at("xl/worksheets/sheet1.xml");
  const std::string object = First(sheet, "<oleObject\\s[^>]*shapeId=\"1025\"[^>]*>[\\s\\S]*?</oleObject>");
  EXPECT_EQ(First(object, "<from><xdr:col>([0-9]+)</xdr:col>"), "2") << object;
  EXPECT_EQ(First(object, "<from>[\\s\\S]*?<xdr:colOff>([0-9]+)</xdr:colOff>"), "1676400") << object;
  EXPECT_EQ(First(object, "<to>[\\s\\S]*?<xdr:rowOff>([0-9]+)</xdr:rowOff>"), "1228725") << object;
}

// A sheet whose drawing goes back as read names its controls once, as read.
TEST(XlsxControlsWriter, ControlsKeptAsReadAreWrittenOnce) {
  DAziZada xls;
  xls.Open(U16(Fixture("kept_content/form_controls.xlsx")));
  const std::string sheet = Members(SavedXlsx(xls)).at("xl/worksheets/sheet1.xml");
  EXPECT_EQ(All(sheet, "<controls[\\s>]").size(), 1u) << sheet;
  // Each of the two controls in its choice and its fallback.
  EXPECT_EQ(All(sheet, "<control\\s").size(), 4u) << sheet;
}

} }  // namespace
}  // namespace dedodiv
