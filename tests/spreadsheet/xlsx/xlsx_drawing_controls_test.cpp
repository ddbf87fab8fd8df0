// Controls and embedded objects of sheets with a DrawingML drawing: their
// "controls" and "oleObjects" entries join the drawing's objects, so a sheet
// whose objects changed is written from them, while an unchanged sheet goes
// back as read with the legacy shapes its drawing names. Either way the
// copy holds what the file held: the entries with their parts, the legacy
// shapes that show them, the pictures; and the entries, legacy shapes and
// drawing shapes of a sheet name each other. Kept entries of embedded
// objects follow inserted cells as kept controls do. Peers: openpyxl opens
// the copies, xmllint finds their XML parts well formed
// (tests/peers/openpyxl_xmllint_parts.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/package/zip_test_support.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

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

std::string LegacyDrawingOf(const TParts& parts) {
  for (const auto& [name, data] : parts)
    if (name.rfind("xl/drawings/vmlDrawing", 0) == 0) return data;
  return "(no legacy drawing)";
}

std::vector<std::smatch> All(const std::string& text, const std::string& pattern) {
  std::vector<std::smatch> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back(*it);
  return found;
}

std::string Attribute(const std::string& element, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(element, m, std::regex("\\s" + name + "\\s*=\\s*[\"']([^\"']*)[\"']"))) return "";
  return m[1].str();
}

// A part name from a target relative to the part that names it.
std::string Resolve(const std::string& from, const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::vector<std::string> path;
  const std::string dir = from.substr(0, from.rfind('/') + 1);
  const std::string all = dir + target;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('/', start);
    if (end == std::string::npos) end = all.size();
    const std::string piece = all.substr(start, end - start);
    if (piece == "..") {
      if (!path.empty()) path.pop_back();
    } else if (!piece.empty() && piece != ".") {
      path.push_back(piece);
    }
    start = end + 1;
  }
  std::string name;
  for (const std::string& p : path) name += (name.empty() ? "" : "/") + p;
  return name;
}

// The internal relationships of a part: id -> part name.
std::map<std::string, std::string> Rels(const TParts& parts, const std::string& part) {
  const std::string rels = part.substr(0, part.rfind('/') + 1) + "_rels/" + part.substr(part.rfind('/') + 1) + ".rels";
  std::map<std::string, std::string> found;
  if (!parts.count(rels)) return found;
  for (const std::smatch& m : All(parts.at(rels), "<Relationship\\s[^>]*>")) {
    const std::string element = m.str();
    if (Attribute(element, "TargetMode") == "External") continue;
    found[Attribute(element, "Id")] = Resolve(part, Attribute(element, "Target"));
  }
  return found;
}

// The bytes of a part, as a short fingerprint (with the parts it relates
// to, as deep as they go).
std::string Print(const TParts& parts, const std::string& name, int depth = 0) {
  if (!parts.count(name)) return "(missing " + name + ")";
  std::string print = std::to_string(std::hash<std::string>()(parts.at(name)) % 1000000007);
  if (depth > 8) return print;
  std::vector<std::string> children;
  for (const auto& [id, target] : Rels(parts, name)) children.push_back(Print(parts, target, depth + 1));
  std::sort(children.begin(), children.end());
  for (const std::string& c : children) print += "[" + c + "]";
  return print;
}

// The worksheet parts in the workbook's order.
std::vector<std::string> SheetParts(const TParts& parts) {
  const std::map<std::string, std::string> rels = Rels(parts, "xl/workbook.xml");
  std::vector<std::string> sheets;
  for (const std::smatch& m : All(parts.at("xl/workbook.xml"), "<sheet\\s[^>]*>")) {
    const std::string id = Attribute(m.str(), "r:id");
    if (rels.count(id)) sheets.push_back(rels.at(id));
  }
  return sheets;
}

// What a sheet holds of controls, embedded objects and pictures, without
// the shape ids and part names a save may give anew; with what does not
// meet (an entry without its legacy or drawing shape).
std::vector<std::string> Summary(const TParts& parts, const std::string& sheet) {
  std::vector<std::string> lines;
  const std::string& xml = parts.at(sheet);
  const std::map<std::string, std::string> rels = Rels(parts, sheet);
  auto part = [&](const std::string& id) { return rels.count(id) ? rels.at(id) : std::string("(no " + id + ")"); };
  // The legacy shapes, by the ids they answer to.
  std::set<std::string> legacyIds;
  std::string drawing, legacy;
  std::smatch m;
  if (std::regex_search(xml, m, std::regex("<legacyDrawing\\s[^>]*r:id=\"([^\"]*)\""))) legacy = part(m[1].str());
  if (std::regex_search(xml, m, std::regex("<drawing\\s[^>]*r:id=\"([^\"]*)\""))) drawing = part(m[1].str());
  if (!legacy.empty()) {
    const std::string vml = parts.count(legacy) ? parts.at(legacy) : std::string();
    // Groups count with their shapes; each shape counts as any other.
    for (const std::smatch& group : All(vml, "<v:group\\s[\\s\\S]*?</v:group>"))
      lines.push_back("legacy group of " + std::to_string(All(group.str(), "<v:shape\\s").size()) + " shapes");
    const std::map<std::string, std::string> vmlRels = Rels(parts, legacy);
    for (const std::smatch& shape : All(vml, "<v:shape\\s[^>]*>[\\s\\S]*?</v:shape>")) {
      const std::string text = shape.str();
      const std::string head = text.substr(0, text.find('>'));
      legacyIds.insert(Attribute(head, "id"));
      legacyIds.insert(Attribute(head, "o:spid"));
      const std::string type = Attribute(text, "ObjectType");
      if (type == "Note") continue;
      std::string line = "legacy shape " + type;
      for (const std::smatch& image : All(text, "<v:imagedata\\s[^>]*>"))
        line += " picture " + Print(parts, vmlRels.count(Attribute(image.str(), "o:relid"))
                                               ? vmlRels.at(Attribute(image.str(), "o:relid"))
                                               : "(none)");
      std::smatch link;
      if (std::regex_search(text, link, std::regex("<x:FmlaLink>([^<]*)<"))) line += " link " + link[1].str();
      lines.push_back(line);
    }
  }
  // The drawing's shapes by id, and its pictures.
  std::set<std::string> drawingIds;
  if (!drawing.empty() && parts.count(drawing)) {
    const std::string& dml = parts.at(drawing);
    for (const std::smatch& c : All(dml, "<xdr:cNvPr\\s[^>]*>")) drawingIds.insert(Attribute(c.str(), "id"));
    const std::map<std::string, std::string> dmlRels = Rels(parts, drawing);
    for (const std::smatch& blip : All(dml, "r:embed=\"([^\"]*)\""))
      lines.push_back("drawing picture " + Print(parts, dmlRels.count(blip[1].str()) ? dmlRels.at(blip[1].str())
                                                                                     : "(none)"));
  }
  // Each entry once (the choice and the fallback name the same shape).
  std::set<std::string> seen;
  for (const std::smatch& entry : All(xml, "<(oleObject|control)\\s[^>]*?(/>|>[\\s\\S]*?</\\1>)")) {
    const std::string text = entry.str();
    const std::string head = text.substr(0, text.find('>'));
    const std::string shapeId = Attribute(head, "shapeId");
    const bool ole = entry[1].str() == "oleObject";
    if (!seen.insert(std::string(ole ? "o" : "c") + shapeId).second) continue;
    std::string line = ole ? "embedded object " + Attribute(head, "progId") + " " + Attribute(head, "dvAspect")
                           : "control " + Attribute(head, "name");
    const std::string id = Attribute(head, "r:id");
    if (part(id).find("ctrlProps/") != std::string::npos && parts.count(part(id))) {
      // A form control's settings are written anew from the objects.
      const std::string& pr = parts.at(part(id));
      line += " form " + Attribute(pr, "objectType") + " checked " + Attribute(pr, "checked") + " link " +
              Attribute(pr, "fmlaLink");
    } else if (!id.empty()) {
      line += " part " + Print(parts, part(id));
    }
    std::smatch pr;
    if (std::regex_search(text, pr, std::regex("<(objectPr|controlPr)\\s[^>]*>"))) {
      const std::string prId = Attribute(pr.str(), "r:id");
      if (!prId.empty()) line += " preview " + Print(parts, part(prId));
      const std::string link = Attribute(pr.str(), "linkedCell");
      if (!link.empty()) line += " link " + link;
    }
    // The entry meets its legacy shape, and the drawing shape of its id
    // when the file had one (older files draw controls in the legacy
    // drawing alone).
    if (drawingIds.count(shapeId)) line += " drawn";
    lines.push_back(line);
    if (!legacyIds.count("_x0000_s" + shapeId)) lines.push_back("entry without legacy shape " + shapeId);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines of one summary missing from the other, each marked with the
// side that has it; none when the two are equal.
std::vector<std::string> Difference(const std::vector<std::string>& copy, const std::vector<std::string>& original) {
  std::vector<std::string> onlyCopy, onlyOriginal, out;
  std::set_difference(copy.begin(), copy.end(), original.begin(), original.end(), std::back_inserter(onlyCopy));
  std::set_difference(original.begin(), original.end(), copy.begin(), copy.end(), std::back_inserter(onlyOriginal));
  for (const std::string& l : onlyCopy) out.push_back("copy only: " + l);
  for (const std::string& l : onlyOriginal) out.push_back("file only: " + l);
  return out;
}

std::vector<uint8_t> SavedXlsx(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  return out.Data();
}

// Opens the workbook from the bytes of a file of the format given.
void OpenBytes(DAziZada& xls, const std::vector<uint8_t>& bytes, TFileFormats format = TFileFormats::Xlsx) {
  TMemoryStream in;
  StreamWriteAll(in, bytes.data(), int64_t(bytes.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  xls.Open(in, format);
}

std::vector<uint8_t> FileBytes(const std::string& path) { return api_test::ReadBytes(path); }

// Marks the objects of every sheet with a drawing kept as read changed.
void MarkObjectsChanged(DAziZada& xls) {
  for (int32_t i = 0; i < xls.Workbook().Sheets().Count(); ++i)
    TKeptDrawings::MarkObjectsChanged(xls.Workbook().Sheets().Item(i).KeptDrawings.get());
}

// The copy of a package saved unchanged or with its objects marked
// changed; `objects`, when not -1, the drawing objects it opens with.
std::vector<uint8_t> Resaved(const std::vector<uint8_t>& bytes, bool objectsChanged, int32_t objects = -1) {
  DAziZada xls;
  OpenBytes(xls, bytes);
  if (objects != -1) EXPECT_EQ(xls.Get_ObjectCount(), objects);
  if (objectsChanged) MarkObjectsChanged(xls);
  return SavedXlsx(xls);
}

// A copy make_legacy_group_peers.py reads: written when recording, else
// compared by its sheet and legacy drawing parts.
void CheckRecorded(const std::vector<uint8_t>& saved, const std::string& name) {
  const std::string recorded = api_test::Fixture("legacy_groups/" + name);
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) {
    std::filesystem::create_directories(std::filesystem::path(recorded).parent_path());
    std::ofstream(recorded, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()),
                                                    std::streamsize(saved.size()));
  }
  const std::vector<uint8_t> before = std::filesystem::exists(recorded) ? FileBytes(recorded) : std::vector<uint8_t>();
  ASSERT_FALSE(before.empty()) << recorded << " missing: run with MARKVANE_RECORD_FIXTURES=1";
  const TParts now = Members(saved), then = Members(before);
  for (const auto& [part, data] : then)
    if (part.rfind("xl/worksheets/", 0) == 0 || part.rfind("xl/drawings/vmlDrawing", 0) == 0)
      EXPECT_EQ(now.count(part) ? now.at(part) : "(missing)", data)
          << name << " " << part << ": the peers read another part; record again and rerun the peer script";
}

// What make_legacy_group_peers.py recorded of a file, by peer.
std::map<std::string, std::vector<std::string>> PeerAnswers(const std::string& file) {
  std::ifstream in(api_test::Fixture("legacy_groups/peers.txt"));
  std::map<std::string, std::vector<std::string>> answers;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, peer, rest;
    fields >> name >> peer;
    std::getline(fields, rest);
    if (name == file) answers[peer].push_back(rest.empty() ? rest : rest.substr(1));
  }
  return answers;
}

// The recorded copy opens in openpyxl, its sheet and legacy drawing parts
// are well formed, and (given the file it was made from) LibreOffice shows
// the drawing elements (controls, groups) it shows of that file.
void ExpectPeerAnswers(const std::string& copy, const std::string& file) {
  auto answers = PeerAnswers(copy);
  ASSERT_FALSE(answers["openpyxl"].empty()) << copy << ": run make_legacy_group_peers.py";
  EXPECT_EQ(answers["openpyxl"][0].rfind("opens ", 0), 0u) << copy;
  ASSERT_FALSE(answers["xmllint"].empty()) << copy;
  for (const std::string& line : answers["xmllint"]) EXPECT_EQ(line.substr(line.size() - 2), " 0") << copy << line;
  EXPECT_EQ(answers["libreoffice"].empty() ? "" : answers["libreoffice"][0], "opens") << copy;
  if (!file.empty()) EXPECT_EQ(answers["libreoffice"], PeerAnswers(file)["libreoffice"]) << copy;
}

void ExpectPeersRead(const std::vector<uint8_t>& copy, const std::string& what) {
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "no openpyxl";
  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "openpyxl_xmllint_parts", copy, out));
  const std::vector<std::string> lines = api_test::SplitLines(out);
  ASSERT_FALSE(lines.empty()) << what;
  EXPECT_EQ(lines[0].rfind("sheets=", 0), 0u) << what << ": " << lines[0];
  int32_t checked = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    ++checked;
    EXPECT_EQ(lines[i].substr(lines[i].size() - 2), " 0") << what << ": " << lines[i];
  }
  EXPECT_GT(checked, 0) << what;
}

// The corpus files whose sheets hold controls or embedded objects: saved
// unchanged (the drawings as read) and with every sheet's objects changed
// (written from the objects), each copy holds the same entries, legacy
// shapes and pictures, all meeting each other.
TEST(XlsxDrawingControls, CorpusControlsAndEmbeddedObjectsSurviveBothRoads) {
  // 45540_form_Footer.xlsx holds 27 of its ActiveX check boxes in a group
  // of its legacy drawing.
  for (const char* file :
       {"58325_db.xlsx", "bug64512_embed.xlsx", "45540_form_Footer.xlsx", "ExcelWithAttachments.xlsm"}) {
    const TParts original = Members(FileBytes(CorpusPath(file)));
    const std::vector<std::string> sheets = SheetParts(original);
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(std::string(file) + (changed ? " objects changed" : " unchanged"));
      DAziZada xls;
      xls.Open(U16(CorpusPath(file)));
      if (changed) MarkObjectsChanged(xls);
      const std::vector<uint8_t> saved = SavedXlsx(xls);
      const TParts copy = Members(saved);
      const std::vector<std::string> copied = SheetParts(copy);
      ASSERT_EQ(copied.size(), sheets.size());
      for (size_t i = 0; i < sheets.size(); ++i)
        EXPECT_EQ(Difference(Summary(copy, copied[i]), Summary(original, sheets[i])), std::vector<std::string>())
            << "sheet " << i + 1;
      // The copy opens again with the same objects.
      DAziZada again;
      OpenBytes(again, saved);
      for (int32_t s = 1; s <= xls.Get_SheetCount(); ++s) {
        xls.Set_ActiveSheet(s);
        again.Set_ActiveSheet(s);
        EXPECT_EQ(again.Get_ObjectCount(), xls.Get_ObjectCount()) << "sheet " << s;
        EXPECT_EQ(again.Get_ImageCount(), xls.Get_ImageCount()) << "sheet " << s;
      }
      ExpectPeersRead(saved, std::string(file) + (changed ? " changed" : " unchanged"));
      if (std::string(file) == "45540_form_Footer.xlsx") {
        // Its copy saved again writes the same legacy drawing.
        EXPECT_EQ(LegacyDrawingOf(Members(SavedXlsx(again))), LegacyDrawingOf(copy));
        const std::string copyName = changed ? "45540_changed.xlsx" : "45540_unchanged.xlsx";
        CheckRecorded(saved, copyName);
        ExpectPeerAnswers(copyName, file);
      }
    }
  }
}

// What does not meet in a package: a relationship whose internal target is
// no part, and a relationship id an XML part names that its relationships
// do not hold.
std::vector<std::string> Dangling(const TParts& parts) {
  std::vector<std::string> out;
  for (const auto& [name, data] : parts) {
    const bool relsPart = name.find("_rels/") != std::string::npos;
    const bool xml = name.ends_with(".xml") || name.ends_with(".vml");
    if (relsPart || !xml) continue;
    const std::string relsName =
        name.substr(0, name.rfind('/') + 1) + "_rels/" + name.substr(name.rfind('/') + 1) + ".rels";
    std::set<std::string> ids;
    if (parts.count(relsName))
      for (const std::smatch& m : All(parts.at(relsName), "<Relationship\\s[^>]*>")) {
        const std::string element = m.str();
        ids.insert(Attribute(element, "Id"));
        const std::string target = Resolve(name, Attribute(element, "Target"));
        if (Attribute(element, "TargetMode") != "External" && !parts.count(target))
          out.push_back(name + " relates to missing " + target);
      }
    for (const std::smatch& m : All(data, "\\s(r:[A-Za-z]+|o:relid)=\"([^\"]*)\""))
      if (!ids.count(m[2].str())) out.push_back(name + " names " + m[1].str() + "=" + m[2].str());
  }
  return out;
}

// activex_binary.xlsx: one ActiveX command button whose part
// (persistence="persistStorage") relates to its state, a compound file;
// the list of controls names the part from a choice and its fallback.
// Saved unchanged, with its objects changed and with its drawing kept as
// read (as when the objects cannot take all of it), the copy holds the
// control's part and its binary byte for byte, once each, every relationship
// meets, a second save writes the same parts, and the peers read it.
TEST(XlsxDrawingControls, AnActiveXControlKeepsItsBinaryOnEveryRoad) {
  const std::string path = api_test::Fixture("activex_binary/activex_binary.xlsx");
  const TParts original = Members(FileBytes(path));
  const std::string& control = original.at("xl/activeX/activeX1.xml");
  const std::string& binary = original.at("xl/activeX/activeX1.bin");
  ASSERT_EQ(binary.substr(0, 8), std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8));
  const std::vector<std::string> expected = Summary(original, "xl/worksheets/sheet1.xml");
  ASSERT_EQ(expected.size(), 2u);  // the entry (with its part and binary) and its legacy shape
  EXPECT_NE(expected[0].find("control CommandButton1 part"), std::string::npos) << expected[0];
  enum class TRoad { Unchanged, ObjectsChanged, KeptAsRead };
  auto save = [](const std::vector<uint8_t>& bytes, TRoad road) {
    DAziZada xls;
    OpenBytes(xls, bytes);
    TSheet& sheet = xls.Workbook().Sheets().Item(0);
    EXPECT_TRUE(sheet.KeptDrawings);
    if (road == TRoad::ObjectsChanged) MarkObjectsChanged(xls);
    if (road == TRoad::KeptAsRead && sheet.KeptDrawings) sheet.KeptDrawings->ObjectsIncomplete = true;
    return SavedXlsx(xls);
  };
  for (const TRoad road : {TRoad::Unchanged, TRoad::ObjectsChanged, TRoad::KeptAsRead}) {
    const std::string what = road == TRoad::Unchanged        ? "unchanged"
                             : road == TRoad::ObjectsChanged ? "objects changed"
                                                             : "kept as read";
    SCOPED_TRACE(what);
    const std::vector<uint8_t> saved = save(FileBytes(path), road);
    const TParts copy = Members(saved);
    const std::vector<std::string> sheets = SheetParts(copy);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(Difference(Summary(copy, sheets[0]), expected), std::vector<std::string>());
    // The part the entry names, and the binary that part names.
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(copy.at(sheets[0]), entry, std::regex("<control\\s[^>]*r:id=\"([^\"]*)\"")));
    const std::map<std::string, std::string> sheetRels = Rels(copy, sheets[0]);
    ASSERT_TRUE(sheetRels.count(entry[1].str()));
    const std::string part = sheetRels.at(entry[1].str());
    ASSERT_TRUE(copy.count(part)) << part;
    EXPECT_EQ(copy.at(part), control);
    const std::map<std::string, std::string> partRels = Rels(copy, part);
    ASSERT_EQ(partRels.size(), 1u);
    ASSERT_TRUE(partRels.count("rId1"));  // the id the part's bytes name
    ASSERT_TRUE(copy.count(partRels.at("rId1")));
    EXPECT_EQ(copy.at(partRels.at("rId1")), binary);
    // Each once, though the choice and the fallback both name the part.
    int32_t controls = 0, binaries = 0;
    for (const auto& [name, data] : copy) {
      controls += data == control;
      binaries += data == binary;
    }
    EXPECT_EQ(controls, 1);
    EXPECT_EQ(binaries, 1);
    EXPECT_EQ(Dangling(copy), std::vector<std::string>());
    // The copy saved again the same way writes the same parts.
    const TParts again = Members(save(saved, road));
    std::vector<std::string> names, namesAgain;
    for (const auto& [name, data] : copy) names.push_back(name);
    for (const auto& [name, data] : again) namesAgain.push_back(name);
    EXPECT_EQ(namesAgain, names);
    for (const auto& [name, data] : copy)
      if (again.count(name) && !name.starts_with("docProps/")) EXPECT_EQ(again.at(name), data) << name;
    ExpectPeersRead(saved, what);
  }
}

// The legacy shape of `spid` in `vml` as a member of a group: placed by
// `place` in the group's own space, without its anchor to the sheet.
std::string GroupMemberShape(const std::string& vml, const std::string& spid, const std::string& place) {
  const size_t at = vml.find("<v:shape id=", vml.find("o:spid=\"" + spid + "\"") - 40);
  std::string text = vml.substr(at, vml.find("</v:shape>", at) + 10 - at);
  text = std::regex_replace(text, std::regex("style=\"[^\"]*\""), "style=\"position:absolute;" + place + "\"",
                            std::regex_constants::format_first_only);
  return std::regex_replace(text, std::regex("<x:Anchor>[^<]*</x:Anchor>"), "");
}

// form_controls.xlsx (a check box linked to $B$2 and a button, drawn in
// the legacy drawing) with a DrawingML drawing whose shapes hold the
// controls' places and name their legacy shapes, as newer files have.
std::vector<uint8_t> FormControlsWithDrawing() {
  TParts parts = Members(FileBytes(api_test::Fixture("kept_content/form_controls.xlsx")));
  std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  sheet.replace(sheet.find("<legacyDrawing"), 0, "<drawing r:id=\"rId9\"/>");
  std::string& rels = parts.at("xl/worksheets/_rels/sheet1.xml.rels");
  rels.replace(rels.find("</Relationships>"), 0,
               "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/drawing\" Target=\"../drawings/drawing1.xml\"/>");
  std::string& types = parts.at("[Content_Types].xml");
  types.replace(types.find("</Types>"), 0,
                "<Override PartName=\"/xl/drawings/drawing1.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>");
  auto placeholder = [](const std::string& id, const std::string& name, int row1, int row2) {
    return "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" Requires=\"a14\">"
           "<xdr:twoCellAnchor><xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row1) +
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff>"
           "<xdr:row>" +
           std::to_string(row2) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:sp macro=\"\" textlink=\"\">"
           "<xdr:nvSpPr><xdr:cNvPr id=\"" + id + "\" name=\"" + name + "\" hidden=\"1\"><a:extLst>"
           "<a:ext uri=\"{63B3BB69-23CF-44E3-9099-C40C66FF867C}\"><a14:compatExt spid=\"_x0000_s" + id +
           "\"/></a:ext></a:extLst></xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"0\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>"
           "<xdr:clientData/></xdr:twoCellAnchor></mc:Choice><mc:Fallback/></mc:AlternateContent>";
  };
  parts["xl/drawings/drawing1.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><xdr:wsDr "
      "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
      placeholder("1025", "Check Box 1", 1, 3) + placeholder("1026", "Button 2", 4, 6) + "</xdr:wsDr>";
  std::vector<ziptest::RawEntry> entries;
  for (const auto& [name, data] : parts) entries.emplace_back(name, data, 8);
  return ziptest::BuildRawZip(entries);
}

// Form controls of a sheet with a drawing become the drawing's objects: an
// unchanged copy and one written from the objects keep the controls with
// their states and linked cells, each control's entry, legacy shape and
// drawing shape naming each other, and the linked cell follows inserted
// rows.
TEST(XlsxDrawingControls, FormControlsOfADrawingSheetKeepTheirLinks) {
  const std::vector<uint8_t> package = FormControlsWithDrawing();
  const TParts original = Members(package);
  const std::vector<std::string> expected = Summary(original, "xl/worksheets/sheet1.xml");
  EXPECT_NE(std::find(expected.begin(), expected.end(), "control Check Box 1 form CheckBox checked Checked link $B$2 drawn"),
            expected.end());
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "objects changed" : "unchanged");
    const std::vector<uint8_t> saved = Resaved(package, changed, 2);
    const TParts copy = Members(saved);
    EXPECT_EQ(Difference(Summary(copy, "xl/worksheets/sheet1.xml"), expected), std::vector<std::string>());
    ExpectPeersRead(saved, changed ? "changed" : "unchanged");
  }
}

// The first match's group, or "(none)".
std::string First(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return "(none)";
  return m.size() > 1 ? m[1].str() : m[0].str();
}

// FormControlsWithDrawing() as another writer puts it: every legacy shape
// has the id "shape_0" and no o:spid, the drawing's shapes name no legacy
// shape (their ids are those of the entries), and the button's drawing
// shape is anchored at the first cell, covering nothing; the check box's
// drawing shape alone has a description and text body properties. With
// `twoBoxes`
// the button is a second check box (linked to $B$3) and the legacy drawing
// lists it first: only the anchors' cells then tell the shapes apart.
std::vector<uint8_t> ControlsWithUnnumberedLegacyShapes(bool twoBoxes) {
  TParts parts = Members(FormControlsWithDrawing());
  std::string& vml = parts.at("xl/drawings/vmlDrawing1.vml");
  vml = std::regex_replace(vml, std::regex("<v:shape id=\"[^\"]*\" o:spid=\"[^\"]*\""), "<v:shape id=\"shape_0\"");
  std::string& dml = parts.at("xl/drawings/drawing1.xml");
  dml = std::regex_replace(dml, std::regex("<a:extLst>[\\s\\S]*?</a:extLst>"), "");
  dml.replace(dml.find("name=\"Check Box 1\""), 0, "descr=\"Tick when done\" ");
  dml.replace(dml.find("</xdr:spPr>", dml.find("Check Box 1")) + 11, 0,
              "<xdr:txBody><a:bodyPr anchor=\"ctr\" lIns=\"27432\"/><a:p><a:r><a:t>Done</a:t></a:r></a:p></xdr:txBody>");
  const std::string point = "<xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff>";
  if (!twoBoxes) {
    const size_t button = dml.find("<xdr:twoCellAnchor>", dml.find("Check Box 1"));
    const size_t end = dml.find("</xdr:to>", button);
    dml.replace(button, end - button, "<xdr:twoCellAnchor><xdr:from>" + point + "</xdr:from><xdr:to>" + point);
  } else {
    // Both drawing shapes at the first cell: the legacy shapes alone say where the controls are.
    dml = std::regex_replace(dml, std::regex("<xdr:from>[\\s\\S]*?</xdr:to>"),
                             "<xdr:from>" + point + "</xdr:from><xdr:to>" + point + "</xdr:to>");
    parts.at("xl/ctrlProps/ctrlProp2.xml") =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><formControlPr "
        "xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" objectType=\"CheckBox\" "
        "fmlaLink=\"$B$3\" lockText=\"1\" noThreeD=\"1\"/>";
    const size_t first = vml.find("<v:shape id="), second = vml.find("<v:shape id=", first + 1);
    const size_t end = vml.find("</xml>");
    std::string box = vml.substr(first, second - first), button = vml.substr(second, end - second);
    button = std::regex_replace(button, std::regex("ObjectType=\"Button\""), "ObjectType=\"Checkbox\"");
    button = std::regex_replace(button, std::regex("<x:TextHAlign>Center</x:TextHAlign>"),
                                "<x:FmlaLink>$$B$$3</x:FmlaLink>");
    vml = vml.substr(0, first) + button + box + "</xml>";
  }
  std::vector<ziptest::RawEntry> entries;
  for (const auto& [name, data] : parts) entries.emplace_back(name, data, 8);
  return ziptest::BuildRawZip(entries);
}

// Each legacy shape's kind, link and anchor text, sorted.
std::vector<std::string> LegacyPlaces(const std::string& vml) {
  std::vector<std::string> places;
  for (const std::smatch& shape : All(vml, "<v:shape\\s[^>]*>[\\s\\S]*?</v:shape>")) {
    const std::string text = shape.str();
    places.push_back(Attribute(text, "ObjectType") + " " + First(text, "<x:FmlaLink>([^<]*)<") + " " +
                     First(text, "<x:Anchor>([^<]*)<"));
  }
  std::sort(places.begin(), places.end());
  return places;
}

// Legacy shapes that share one id and name no shape number meet the
// entries and drawing shapes they show: by kind (a check box and a button),
// or by the cells of the entries' anchors (two check boxes listed in
// another order). Saved unchanged and written from the objects, the copy
// has each control once, its entry, legacy shape and drawing shape naming
// each other, the legacy shapes where they were with their links, though
// the drawing put its shapes at the first cell, and the description and
// text body properties the drawing gave.
TEST(XlsxDrawingControls, LegacyShapesWithoutNumbersMeetTheirEntries) {
  struct TCase {
    const char* name;
    bool twoBoxes;
    std::vector<std::string> controls;
  };
  const TCase cases[] = {
      {"a check box and a button", false,
       {"control Button 2 form Button checked  link  drawn",
        "control Check Box 1 form CheckBox checked Checked link $B$2 drawn"}},
      {"two check boxes, listed in another order", true,
       {"control Button 2 form CheckBox checked  link $B$3 drawn",
        "control Check Box 1 form CheckBox checked Checked link $B$2 drawn"}},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> package = ControlsWithUnnumberedLegacyShapes(c.twoBoxes);
    const TParts original = Members(package);
    const std::vector<std::string> places = LegacyPlaces(LegacyDrawingOf(original));
    ASSERT_EQ(places.size(), 2u);
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (changed ? ", objects changed" : ", unchanged"));
      const std::vector<uint8_t> saved = Resaved(package, changed, 2);
      const TParts copy = Members(saved);
      std::vector<std::string> controls;
      for (const std::string& line : Summary(copy, "xl/worksheets/sheet1.xml"))
        if (line.rfind("legacy shape ", 0) != 0) controls.push_back(line);
      EXPECT_EQ(controls, c.controls);
      EXPECT_EQ(LegacyPlaces(LegacyDrawingOf(copy)), places);
      // The description reaches the copy's drawing shape and entry.
      std::string drawing;
      for (const auto& [name, data] : copy)
        if (name.rfind("xl/drawings/drawing", 0) == 0 && name.find("_rels") == std::string::npos) drawing += data;
      EXPECT_EQ(All(drawing, "descr=\"Tick when done\"").size(), 1u) << drawing;
      EXPECT_EQ(All(copy.at("xl/worksheets/sheet1.xml"), "altText=\"Tick when done\"").size(), 1u);
      EXPECT_EQ(All(drawing, "<a:bodyPr\\s[^>]*anchor\\s*=\\s*\"ctr\"[^>]*lIns\\s*=\\s*\"27432\"").size(), 1u) << drawing;
      ExpectPeersRead(saved, changed ? "changed" : "unchanged");
    }
  }
}

// ControlsWithUnnumberedLegacyShapes(false) as one program writes it: each
// drawing shape names its edit mode ("oneCell") although the legacy shapes
// move and size with their cells, the check box's drawing shape names and
// describes it otherwise than its entry does, and each entry states that
// the control prints.
std::vector<uint8_t> ControlsWithWordsOfTheirOwn() {
  TParts parts = Members(ControlsWithUnnumberedLegacyShapes(false));
  std::string& dml = parts.at("xl/drawings/drawing1.xml");
  dml = std::regex_replace(dml, std::regex("<xdr:twoCellAnchor>"), "<xdr:twoCellAnchor editAs=\"oneCell\">");
  dml.replace(dml.find("name=\"Check Box 1\""), 18, "name=\"Box as drawn\"");
  std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  sheet = std::regex_replace(sheet, std::regex("<controlPr defaultSize=\"0\""),
                             "<controlPr defaultSize=\"0\" print=\"true\"");
  sheet.replace(sheet.find("autoPict=\"0\"", sheet.find("Check Box 1")), 0, "altText=\"Box of the entry\" ");
  std::vector<ziptest::RawEntry> entries;
  for (const auto& [name, data] : parts) entries.emplace_back(name, data, 8);
  return ziptest::BuildRawZip(entries);
}

// The drawing shape of a control stated its edit mode and its own name and
// description beside the entry's, and the entry that the control prints:
// written from the objects, the copy says each again while the controls
// stay where they were, though the button's drawing shape was anchored at
// the first cell and its legacy shape placed it. Moved, the button's
// drawing shape follows how its legacy shape moves and sizes with cells.
// openpyxl opens each copy and xmllint finds its parts well formed.
TEST(XlsxDrawingControls, ControlsKeepTheWordsOfTheirDrawingShapesAndEntries) {
  const std::vector<uint8_t> package = ControlsWithWordsOfTheirOwn();
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "a column inserted before" : "in place");
    DAziZada xls;
    OpenBytes(xls, package);
    MarkObjectsChanged(xls);
    if (moved)
      xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftColRight,
                             TRangeCopyMode::None);
    const std::vector<uint8_t> saved = SavedXlsx(xls);
    const TParts copy = Members(saved);
    std::string drawing;
    for (const auto& [name, data] : copy)
      if (name.rfind("xl/drawings/drawing", 0) == 0 && name.find("_rels") == std::string::npos) drawing += data;
    // Each anchor's start tag with the name of its shape.
    std::map<std::string, std::string> anchors;
    for (const std::smatch& anchor : All(drawing, "<xdr:twoCellAnchor[^>]*>[\\s\\S]*?<xdr:cNvPr\\s[^>]*>")) {
      const std::string text = anchor.str();
      const std::string cNvPr = text.substr(text.rfind("<xdr:cNvPr"));
      anchors[Attribute(cNvPr, "name") + " / " + Attribute(cNvPr, "descr")] = text.substr(0, text.find('>') + 1);
    }
    ASSERT_EQ(anchors.size(), 2u) << drawing;
    ASSERT_TRUE(anchors.count("Box as drawn / Tick when done")) << drawing;
    EXPECT_EQ(Attribute(anchors["Box as drawn / Tick when done"], "editAs"), "oneCell");
    ASSERT_TRUE(anchors.count("Button 2 / ")) << drawing;
    EXPECT_EQ(Attribute(anchors["Button 2 / "], "editAs"), moved ? "" : "oneCell");
    // The entries say their own words, and that the controls print.
    const std::string& sheet = copy.at("xl/worksheets/sheet1.xml");
    EXPECT_EQ(All(sheet, "<control\\s[^>]*name=\"Check Box 1\"").size(), 2u) << sheet;
    const std::vector<std::smatch> settings = All(sheet, "<controlPr\\s[^>]*>");
    ASSERT_EQ(settings.size(), 2u) << sheet;
    EXPECT_EQ(All(sheet, "<controlPr\\s[^>]*altText=\"Box of the entry\"").size(), 1u) << sheet;
    for (const std::smatch& pr : settings) EXPECT_EQ(Attribute(pr.str(), "print"), "1") << pr.str();
    // The button's legacy shape still moves and sizes with its cells.
    const std::string vml = LegacyDrawingOf(copy);
    const std::string button = First(vml, "(<x:ClientData ObjectType=\"Button\">[\\s\\S]*?</x:ClientData>)");
    EXPECT_EQ(button.find("WithCells"), std::string::npos) << button;
    ExpectPeersRead(saved, moved ? "moved" : "in place");
  }
}

// form_controls.xlsx with its two controls in a group of its legacy drawing
// (columns E and F, rows 2 to 6), the button in a group of its own inside:
// the shapes placed in the groups' spaces alone, as grouped shapes are.
std::vector<uint8_t> FormControlsInAGroup() {
  TParts parts = Members(FileBytes(api_test::Fixture("kept_content/form_controls.xlsx")));
  std::string& vml = parts.at("xl/drawings/vmlDrawing1.vml");
  auto shape = [&](const std::string& spid, const std::string& place) { return GroupMemberShape(vml, spid, place); };
  const std::string box = shape("_x0000_s1025", "left:0;top:0;width:1000;height:400");
  const std::string button = shape("_x0000_s1026", "left:10;top:20;width:100;height:50");
  const size_t first = vml.find("<v:shape id=");
  vml = vml.substr(0, first) +
        "<v:group id=\"_x0000_s1027\" style=\"position:absolute;margin-left:192pt;margin-top:15pt;width:96pt;"
        "height:75pt;z-index:1\" coordorigin=\"0,0\" coordsize=\"1000,1000\">" +
        box +
        "<v:group id=\"_x0000_s1028\" style=\"position:absolute;left:0;top:600;width:1000;height:400\" "
        "coordorigin=\"10,20\" coordsize=\"100,50\">" +
        button + "</v:group></v:group></xml>";
  std::vector<ziptest::RawEntry> entries;
  for (const auto& [name, data] : parts) entries.emplace_back(name, data, 8);
  return ziptest::BuildRawZip(entries);
}

// A group of the legacy drawing is written back with its shapes, its
// controls' entries meeting them; a column inserted before it moves the
// group (its style's place) and leaves its shapes' places in its space as
// they are; a second save writes what the first did.
TEST(XlsxDrawingControls, LegacyGroupsMoveAsAWhole) {
  const std::vector<uint8_t> package = FormControlsInAGroup();
  const TParts original = Members(package);
  struct TCase {
    const char* What;
    int32_t Column;  // 1-based column one column goes in before; 0 for none
    const char* Left;  // the outer group's margin-left
  } cases[] = {
      {"unchanged", 0, "192pt"},
      {"column before the group", 1, "240pt"},
      {"column after the group", 8, "192pt"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    DAziZada xls;
    OpenBytes(xls, package);
    if (c.Column > 0)
      xls.InsertAndCopyRange(TXlsCellRange::Create(1, c.Column, 1, c.Column), 1, c.Column, 1,
                             TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
    const std::vector<uint8_t> saved = SavedXlsx(xls);
    const TParts copy = Members(saved);
    const std::string vml = LegacyDrawingOf(copy);
    // The start tag of the shape or group of an id, and one attribute of it.
    const auto tag = [&](const std::string& id) {
      return First(vml, "<v:(?:shape|group)\\s[^>]*\"" + id + "\"[^>]*>");
    };
    EXPECT_EQ(Attribute(tag("_x0000_s1027"), "style"),
              "position:absolute;margin-left:" + std::string(c.Left) + ";margin-top:15pt;width:96pt;height:75pt")
        << vml;
    EXPECT_EQ(Attribute(tag("_x0000_s1027"), "coordsize"), "1000,1000") << vml;
    EXPECT_EQ(Attribute(tag("_x0000_s1025"), "style"), "position:absolute;left:0;top:0;width:1000;height:400") << vml;
    EXPECT_EQ(Attribute(tag("_x0000_s1028"), "style"), "position:absolute;left:0;top:600;width:1000;height:400")
        << vml;
    EXPECT_EQ(Attribute(tag("_x0000_s1028"), "coordorigin"), "10,20") << vml;
    EXPECT_EQ(Attribute(tag("_x0000_s1026"), "style"), "position:absolute;left:10;top:20;width:100;height:50") << vml;
    // The controls' entries meet their shapes in the groups.
    EXPECT_EQ(Difference(Summary(copy, "xl/worksheets/sheet1.xml"), Summary(original, "xl/worksheets/sheet1.xml")),
              std::vector<std::string>());
    DAziZada again;
    TMemoryStream copyIn;
    StreamWriteAll(copyIn, saved.data(), int64_t(saved.size()));
    copyIn.Seek(0, TSeekOrigin::soBeginning);
    again.Open(copyIn, TFileFormats::Xlsx);
    EXPECT_EQ(LegacyDrawingOf(Members(SavedXlsx(again))), vml);
    ExpectPeersRead(saved, c.What);
    if (c.Column == 1) {
      // LibreOffice shows the file's two controls in its two groups, and
      // as many of the groups as written, in the file's package. It shows
      // no control of the copy itself: the copy's kept form-control entries
      // lose the markup-compatibility choice they were read in (with groups
      // or without), and LibreOffice passes them over then.
      CheckRecorded(package, "group_source.xlsx");
      CheckRecorded(saved, "group_column_inserted.xlsx");
      EXPECT_EQ(PeerAnswers("group_source.xlsx")["libreoffice"],
                std::vector<std::string>({"opens", "Answers control 2", "Answers other 2"}));
      ExpectPeerAnswers("group_drawing_in_source.xlsx", "group_source.xlsx");
      ExpectPeerAnswers("group_column_inserted.xlsx", "");
    }
  }
}

// FormControlsWithDrawing() with the two controls in one group of the
// legacy drawing (locked against text edits), the button's fill element
// holding only the mouse-click flag of a shape without fill; the drawing
// holds their shapes loose, or in a group of its own that names the legacy
// group, as newer files have.
std::vector<uint8_t> FormControlsGroupedWithDrawing(bool drawingGroup) {
  TParts parts = Members(FormControlsWithDrawing());
  std::string& vml = parts.at("xl/drawings/vmlDrawing1.vml");
  auto shape = [&](const std::string& spid, const std::string& place) { return GroupMemberShape(vml, spid, place); };
  const std::string box = shape("_x0000_s1025", "left:0;top:0;width:1000;height:400");
  std::string button = shape("_x0000_s1026", "left:0;top:600;width:1000;height:400");
  button.replace(button.find("<v:textbox"), 0, "<v:fill o:detectmouseclick=\"t\"/>");
  vml = vml.substr(0, vml.find("<v:shape id=")) +
        "<v:group id=\"_x0000_s1027\" style=\"position:absolute;margin-left:192pt;margin-top:15pt;width:96pt;"
        "height:75pt;z-index:1\" coordorigin=\"0,0\" coordsize=\"1000,1000\"><o:lock v:ext=\"edit\" text=\"t\"/>" +
        box + button + "</v:group></xml>";
  if (drawingGroup) {
    std::string& dml = parts.at("xl/drawings/drawing1.xml");
    const std::string compat = "<a:extLst><a:ext uri=\"{63B3BB69-23CF-44E3-9099-C40C66FF867C}\"><a14:compatExt spid=\"";
    auto sp = [&](const std::string& id, const std::string& name) {
      return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + id + "\" name=\"" + name + "\" hidden=\"1\">" +
             compat + "_x0000_s" + id + "\"/></a:ext></a:extLst></xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
             "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
             "</a:prstGeom></xdr:spPr></xdr:sp>";
    };
    dml = dml.substr(0, dml.find("<mc:AlternateContent")) +
          "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
          "<mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" Requires=\"a14\">"
          "<xdr:twoCellAnchor><xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
          "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>6</xdr:row>"
          "<xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"1027\" name=\"Group 3\">" +
          compat + "_x0000_s1027\"/></a:ext></a:extLst></xdr:cNvPr><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr>"
          "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
          "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></xdr:grpSpPr>" +
          sp("1025", "Check Box 1") + sp("1026", "Button 2") +
          "</xdr:grpSp><xdr:clientData/></xdr:twoCellAnchor></mc:Choice><mc:Fallback/></mc:AlternateContent></xdr:wsDr>";
  }
  std::vector<ziptest::RawEntry> entries;
  for (const auto& [name, data] : parts) entries.emplace_back(name, data, 8);
  return ziptest::BuildRawZip(entries);
}

// A group of the legacy drawing whose shapes the drawing's objects take
// over goes back as the group, once, whether the drawing goes back as read
// or is written from the objects: its lock and its shapes in it, each shape
// once, and the fill element of the button that has no fill with its
// mouse-click flag.
TEST(XlsxDrawingControls, ALegacyGroupTheDrawingTakesOverStaysAGroup) {
  for (const bool drawingGroup : {false, true}) {
    const std::vector<uint8_t> package = FormControlsGroupedWithDrawing(drawingGroup);
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(std::string(drawingGroup ? "drawing group" : "drawing shapes loose") +
                   (changed ? ", objects changed" : ", unchanged"));
      DAziZada xls;
      OpenBytes(xls, package);
      if (changed) MarkObjectsChanged(xls);
      const std::vector<uint8_t> saved = SavedXlsx(xls);
      const TParts copy = Members(saved);
      const std::string vml = LegacyDrawingOf(copy);
      const std::vector<std::smatch> groups = All(vml, "<v:group\\s[\\s\\S]*?</v:group>");
      ASSERT_EQ(groups.size(), 1u) << vml;
      const std::string group = groups[0].str();
      EXPECT_NE(group.find("_x0000_s1027"), std::string::npos) << vml;
      EXPECT_EQ(First(group, "<o:lock\\s[^>]*text=\"([^\"]*)\""), "t") << vml;
      for (const char* spid : {"_x0000_s1025", "_x0000_s1026"}) {
        EXPECT_EQ(All(vml, std::string("\"") + spid + "\"").size(), 1u) << spid << "\n" << vml;
        EXPECT_NE(group.find(spid), std::string::npos) << spid << "\n" << vml;
      }
      EXPECT_EQ(First(group, "_x0000_s1026\"[\\s\\S]*?<v:fill\\s[^>]*o:detectmouseclick=\"([^\"]*)\""), "t") << vml;
      ExpectPeersRead(saved, changed ? "changed" : "unchanged");
    }
  }
}

// FormControlsWithDrawing() with its two controls in a group of the legacy
// drawing, locked against text edits, and the drawing holding their shapes
// in a group of its own, as newer files write them. Nested: the second
// control sits in a group inside the group, on both sides. Spinner: the
// second control is a spinner with its scroll settings (linked to B3).
std::vector<uint8_t> GroupedControlsWithDrawing(bool nested, bool spinner) {
  TParts parts = Members(FormControlsWithDrawing());
  std::string& vml = parts.at("xl/drawings/vmlDrawing1.vml");
  auto shape = [&](const std::string& spid, const std::string& place) { return GroupMemberShape(vml, spid, place); };
  const std::string box = shape("_x0000_s1025", "left:0;top:0;width:1000;height:400");
  std::string second = shape("_x0000_s1026", nested ? "left:10;top:20;width:100;height:50"
                                                    : "left:0;top:600;width:1000;height:400");
  if (spinner) {
    second = std::regex_replace(second, std::regex("<v:textbox[\\s\\S]*</v:textbox>"), "");
    second = std::regex_replace(second, std::regex("<x:ClientData[\\s\\S]*</x:ClientData>"),
                                "<x:ClientData ObjectType=\"Spin\"><x:FmlaLink>$B$3</x:FmlaLink><x:Val>4</x:Val>"
                                "<x:Min>1</x:Min><x:Max>20</x:Max><x:Inc>2</x:Inc><x:Page>5</x:Page><x:Dx>16</x:Dx>"
                                "</x:ClientData>");
    parts.at("xl/ctrlProps/ctrlProp2.xml") =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><formControlPr "
        "xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" objectType=\"Spin\" dx=\"16\" "
        "fmlaLink=\"$B$3\" inc=\"2\" max=\"20\" min=\"1\" page=\"5\" val=\"4\"/>";
  }
  vml = vml.substr(0, vml.find("<v:shape id=")) +
        "<v:group id=\"_x0000_s1027\" style=\"position:absolute;margin-left:192pt;margin-top:15pt;width:96pt;"
        "height:75pt;z-index:1\" coordorigin=\"0,0\" coordsize=\"1000,1000\"><o:lock v:ext=\"edit\" text=\"t\"/>" +
        box +
        (nested ? "<v:group id=\"_x0000_s1028\" style=\"position:absolute;left:0;top:600;width:1000;height:400\" "
                  "coordorigin=\"10,20\" coordsize=\"100,50\">" + second + "</v:group>"
                : second) +
        "</v:group></xml>";
  std::string& dml = parts.at("xl/drawings/drawing1.xml");
  const std::string compat = "<a:extLst><a:ext uri=\"{63B3BB69-23CF-44E3-9099-C40C66FF867C}\"><a14:compatExt spid=\"";
  auto sp = [&](const std::string& id, const std::string& name, int64_t y) {
    return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + id + "\" name=\"" + name +
           "\" hidden=\"1\">" + compat + "_x0000_s" + id +
           "\"/></a:ext></a:extLst></xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"" +
           std::to_string(y) + "\"/><a:ext cx=\"1219200\" cy=\"381000\"/></a:xfrm><a:prstGeom prst=\"rect\">"
           "<a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>";
  };
  auto grpSp = [](const std::string& id, const std::string& name, int64_t y, int64_t cy, const std::string& body) {
    return "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"" + id + "\" name=\"" + name +
           "\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr><a:xfrm><a:off x=\"0\" y=\"" + std::to_string(y) +
           "\"/><a:ext cx=\"1219200\" cy=\"" + std::to_string(cy) + "\"/><a:chOff x=\"0\" y=\"" + std::to_string(y) +
           "\"/><a:chExt cx=\"1219200\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm></xdr:grpSpPr>" + body +
           "</xdr:grpSp>";
  };
  const std::string secondName = spinner ? "Spinner 2" : "Button 2";
  const std::string secondSp = sp("1026", secondName, 571500);
  dml = dml.substr(0, dml.find("<mc:AlternateContent")) +
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" Requires=\"a14\">"
        "<xdr:twoCellAnchor><xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
        "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>6</xdr:row>"
        "<xdr:rowOff>0</xdr:rowOff></xdr:to>" +
        grpSp("1027", "Group 3", 0, 952500,
              sp("1025", "Check Box 1", 0) +
                  (nested ? grpSp("1028", "Group 4", 571500, 381000, secondSp) : secondSp)) +
        "<xdr:clientData/></xdr:twoCellAnchor></mc:Choice><mc:Fallback/></mc:AlternateContent></xdr:wsDr>";
  if (spinner)
    for (auto& [name, data] : parts) {
      data = std::regex_replace(data, std::regex("Button 2"), "Spinner 2");
      data = std::regex_replace(data, std::regex("Button_x0020_2"), "Spinner_x0020_2");
    }
  std::vector<ziptest::RawEntry> entries;
  for (const auto& [name, data] : parts) entries.emplace_back(name, data, 8);
  return ziptest::BuildRawZip(entries);
}

// The drawing part of a sheet.
std::string DrawingOf(const TParts& parts, const std::string& sheet) {
  const std::string id = First(parts.at(sheet), "<drawing\\s[^>]*r:id=\"([^\"]*)\"");
  const std::map<std::string, std::string> rels = Rels(parts, sheet);
  return rels.count(id) && parts.count(rels.at(id)) ? parts.at(rels.at(id)) : "(no drawing)";
}

// The controls of a group of the legacy drawing whose shapes the drawing
// holds in a group of its own: on every road the copy's drawing holds, in
// its group, the shape of each control under the id the control's entry
// names, each shape naming its legacy shape, every shape id once; the
// legacy drawing holds the group once, with its lock, each shape once; the
// copy opens with the objects of the file and peers read it.
TEST(XlsxDrawingControls, ControlsOfALegacyGroupKeepTheirDrawingShapes) {
  enum class TRoad { Unchanged, ObjectsChanged, KeptAsRead };
  for (const bool nested : {false, true}) {
    const std::vector<uint8_t> package = GroupedControlsWithDrawing(nested, false);
    for (const TRoad road : {TRoad::Unchanged, TRoad::ObjectsChanged, TRoad::KeptAsRead}) {
      SCOPED_TRACE(std::string(nested ? "nested groups" : "one group") +
                   (road == TRoad::Unchanged        ? ", unchanged"
                    : road == TRoad::ObjectsChanged ? ", objects changed"
                                                    : ", kept as read"));
      DAziZada xls;
      OpenBytes(xls, package);
      TSheet& sheet = xls.Workbook().Sheets().Item(0);
      if (road == TRoad::ObjectsChanged) MarkObjectsChanged(xls);
      if (road == TRoad::KeptAsRead && sheet.KeptDrawings) sheet.KeptDrawings->ObjectsIncomplete = true;
      const std::vector<uint8_t> saved = SavedXlsx(xls);
      const TParts copy = Members(saved);
      const std::string& body = copy.at("xl/worksheets/sheet1.xml");
      const std::string dml = DrawingOf(copy, "xl/worksheets/sheet1.xml");
      const std::string vml = LegacyDrawingOf(copy);
      std::set<std::string> entryIds;
      for (const std::smatch& m : All(body, "<control\\s[^>]*shapeId=\"([0-9]+)\"")) entryIds.insert(m[1].str());
      ASSERT_EQ(entryIds.size(), 2u) << body;
      std::multiset<std::string> drawingIds;
      for (const std::smatch& m : All(dml, "<xdr:cNvPr\\s[^>]*id=\"([0-9]+)\"")) drawingIds.insert(m[1].str());
      for (const std::string& id : drawingIds) EXPECT_EQ(drawingIds.count(id), 1u) << id << "\n" << dml;
      const std::string group = First(dml, "(<xdr:grpSp>[\\s\\S]*</xdr:grpSp>)");
      for (const std::string& id : entryIds) {
        const std::string shape = First(group, "(<xdr:sp[\\s>](?:(?!</xdr:sp>)[\\s\\S])*<xdr:cNvPr\\s[^>]*id=\"" +
                                                   id + "\"(?:(?!</xdr:sp>)[\\s\\S])*</xdr:sp>)");
        EXPECT_NE(shape, "(none)") << id << "\n" << dml;
        EXPECT_EQ(First(shape, "<a14:compatExt\\s[^>]*spid=\"([^\"]*)\""), "_x0000_s" + id) << dml;
        EXPECT_EQ(All(vml, "o:spid=\"_x0000_s" + id + "\"").size(), 1u) << id << "\n" << vml;
      }
      const std::vector<std::smatch> groups = All(vml, "<v:group\\s[^>]*>");
      ASSERT_EQ(groups.size(), nested ? 2u : 1u) << vml;
      // The captions: the drawing's shapes hold no text, the legacy text
      // boxes do.
      for (const char* caption : {">Done<", ">Mark<"})
        EXPECT_NE(vml.find(caption), std::string::npos) << caption << "\n" << vml;
      EXPECT_EQ(First(vml, "<v:group\\s[^>]*>\\s*<o:lock\\s[^>]*text=\"([^\"]*)\""), "t") << vml;
      EXPECT_EQ(First(vml.substr(0, vml.find("<v:group")) + vml.substr(vml.rfind("</v:group>")), "(<v:shape\\s)"),
                "(none)")
          << "no shape outside the group\n"
          << vml;
      // The copy opens with the same objects, and saved again writes the
      // same groups, locks and shapes into its legacy drawing.
      DAziZada again;
      TMemoryStream copyIn;
      StreamWriteAll(copyIn, saved.data(), int64_t(saved.size()));
      copyIn.Seek(0, TSeekOrigin::soBeginning);
      again.Open(copyIn, TFileFormats::Xlsx);
      EXPECT_EQ(again.Get_ObjectCount(), xls.Get_ObjectCount());
      const auto skeleton = [](const std::string& legacy) {
        std::string tags;
        for (const std::smatch& m : All(legacy, "<v:group\\s[^>]*>|</v:group>|<o:lock\\s[^>]*>|o:spid=\"[^\"]*\""))
          tags += m.str() + "\n";
        return tags;
      };
      // (A copy of the drawing as read gets the ids the objects number anew.)
      if (road != TRoad::KeptAsRead) EXPECT_EQ(skeleton(LegacyDrawingOf(Members(SavedXlsx(again)))), skeleton(vml));
      ExpectPeersRead(saved, "copy");
    }
  }
}

// A check box and a spinner in a group: each legacy shape of the copy holds
// its own kind's client data only, the check box no scroll settings, the
// spinner its own, whether the group goes back from the legacy shapes (no
// drawing takes them) or from the drawing's objects.
TEST(XlsxDrawingControls, GroupedControlsKeepTheirOwnClientData) {
  for (const bool drawing : {false, true}) {
    SCOPED_TRACE(drawing ? "drawing group" : "legacy group alone");
    TParts parts = Members(GroupedControlsWithDrawing(false, true));
    if (!drawing) {
      std::string& body = parts.at("xl/worksheets/sheet1.xml");
      body.erase(body.find("<drawing "), std::string("<drawing r:id=\"rId9\"/>").size());
    }
    std::vector<ziptest::RawEntry> entries;
    for (const auto& [name, data] : parts) entries.emplace_back(name, data, 8);
    const std::vector<uint8_t> package = ziptest::BuildRawZip(entries);
    DAziZada xls;
    OpenBytes(xls, package);
    MarkObjectsChanged(xls);
    const std::string vml = LegacyDrawingOf(Members(SavedXlsx(xls)));
    const std::string box = First(vml, "(<x:ClientData ObjectType=\"Checkbox\">[\\s\\S]*?</x:ClientData>)");
    const std::string spin = First(vml, "(<x:ClientData ObjectType=\"Spin\">[\\s\\S]*?</x:ClientData>)");
    ASSERT_NE(box, "(none)") << vml;
    ASSERT_NE(spin, "(none)") << vml;
    for (const char* field : {"Val", "Min", "Max", "Inc", "Page", "Dx", "Horiz"})
      EXPECT_EQ(First(box, std::string("<x:") + field + "[ />]"), "(none)") << field << "\n" << box;
    const struct {
      const char* Field;
      const char* Value;
    } values[] = {{"Val", "4"}, {"Min", "1"}, {"Max", "20"}, {"Inc", "2"}, {"Page", "5"}, {"Dx", "16"},
                  {"FmlaLink", "$B$3"}};
    for (const auto& v : values)
      EXPECT_EQ(First(spin, std::string("<x:") + v.Field + ">([^<]*)<"), v.Value) << v.Field << "\n" << spin;
    EXPECT_EQ(First(box, "<x:FmlaLink>([^<]*)<"), "$B$2") << box;
  }
}

// Rows inserted above the embedded objects of a sheet whose drawing goes
// back as read: the kept entries' anchors move with the drawing's anchors
// and the legacy shapes; objects below the rows only.
TEST(XlsxDrawingControls, KeptEmbeddedObjectsFollowInsertedRows) {
  struct TCase {
    const char* What;
    int32_t Row;          // 1-based row the two rows go in before
    const char* First;    // from and to rows (0-based) of the entries' anchors
    const char* Second;
  } cases[] = {
      {"unchanged", 0, "1 3", "5 7"},
      {"above both", 1, "3 5", "7 9"},
      {"between them", 5, "1 3", "7 9"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    DAziZada xls;
    xls.Open(U16(CorpusPath("bug64512_embed.xlsx")));
    if (c.Row > 0)
      xls.InsertAndCopyRange(TXlsCellRange::Create(c.Row, 1, c.Row + 1, 1), c.Row, 1, 1, TZozInsertMode::ShiftRowDown,
                             TRangeCopyMode::None);
    const TParts copy = Members(SavedXlsx(xls));
    const std::string& sheet = copy.at("xl/worksheets/sheet1.xml");
    const auto rows = [&](const std::string& shape) {
      const std::string entry = "<oleObject [^>]*shapeId=\"" + shape + "\"[^>]*>\\s*<objectPr[\\s\\S]*?";
      return First(sheet, entry + "<from>[\\s\\S]*?<xdr:row>(\\d+)<") + " " +
             First(sheet, entry + "<to>[\\s\\S]*?<xdr:row>(\\d+)<");
    };
    EXPECT_EQ(rows("1025"), c.First) << sheet;
    EXPECT_EQ(rows("1026"), c.Second) << sheet;
    // The drawing's shapes and the legacy shapes say the same.
    const std::string& drawing = copy.at("xl/drawings/drawing1.xml");
    const std::vector<std::smatch> from = All(drawing, "<xdr:from>[\\s\\S]*?<xdr:row>(\\d+)<");
    ASSERT_EQ(from.size(), 2u);
    EXPECT_EQ(from[0][1].str() + " " + from[1][1].str(),
              std::string(c.First).substr(0, std::string(c.First).find(' ')) + " " +
                  std::string(c.Second).substr(0, std::string(c.Second).find(' ')));
    std::string vml;
    for (const auto& [name, data] : copy)
      if (name.rfind("xl/drawings/vmlDrawing", 0) == 0) vml = data;
    const std::string anchor = First(vml, "_x0000_s1025[\\s\\S]*?<x:Anchor>\\s*([^<]*?)\\s*<");
    EXPECT_EQ(anchor.substr(0, anchor.find(',', anchor.find(',', anchor.find(',') + 1) + 1)),
              "1, 0, " + std::string(c.First).substr(0, std::string(c.First).find(' ')))
        << vml;
  }
}

// An .xls whose embedded object's storage is gone: the xlsx copy holds the
// object as its picture, and the trace names the object and the storage.
// The .xls's ActiveX controls keep their data in a stream no package has a
// place for: each is left out with a trace entry of its own.
TEST(XlsxDrawingControls, WhatAnXlsCopyCannotCarryIsTraced) {
  struct TCase {
    const char* File;
    bool DropStorages;
    const char* Expected;  // in the trace
  } cases[] = {
      {"WithEmbeddedObjects.xls", true, "has no storage \"MBD"},
      {"WithCheckBoxes.xls", false, "has no data a package can carry: it was left out of the copy."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    std::vector<uint8_t> bytes = FileBytes(CorpusPath(c.File));
    if (c.DropStorages) {
      // The storages' names in the directory, "MBD" in UTF-16, renamed.
      int32_t renamed = 0;
      for (size_t i = 0; i + 6 <= bytes.size(); ++i)
        if (bytes[i] == 'M' && bytes[i + 1] == 0 && bytes[i + 2] == 'B' && bytes[i + 3] == 0 && bytes[i + 4] == 'D' &&
            bytes[i + 5] == 0) {
          bytes[i] = 'X';
          ++renamed;
        }
      ASSERT_GT(renamed, 0);
    }
    std::vector<std::string> traced;
    ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
      const std::u16string m = e.Get_Message();
      if (e.Get_Error() == TDedoDivError::XlsxPartNotSaved) traced.emplace_back(m.begin(), m.end());
    });
    DAziZada xls;
    OpenBytes(xls, bytes, TFileFormats::Xls);
    const int32_t images = xls.Get_ImageCount();
    traced.clear();
    const TParts copy = Members(SavedXlsx(xls));
    capture.Stop();
    int32_t named = 0;
    for (const std::string& t : traced) named += t.find(c.Expected) != std::string::npos ? 1 : 0;
    EXPECT_GT(named, 0) << (traced.empty() ? "nothing traced" : traced[0]);
    if (c.DropStorages) {
      // No entry, no embedding: the objects are pictures of the copy.
      EXPECT_EQ(First(copy.at("xl/worksheets/sheet1.xml"), "<oleObject"), "(none)");
      for (const auto& [name, data] : copy) EXPECT_EQ(name.find("embeddings/"), std::string::npos) << name;
      DAziZada again;
      TMemoryStream saved;
      const std::vector<uint8_t> copyBytes = SavedXlsx(xls);
      StreamWriteAll(saved, copyBytes.data(), int64_t(copyBytes.size()));
      saved.Seek(0, TSeekOrigin::soBeginning);
      again.Open(saved, TFileFormats::Xlsx);
      EXPECT_EQ(again.Get_ImageCount(), images);
    }
  }
}

// A sheet names its controls once: each control in its choice with its
// settings and in its fallback alone, both naming the same shape and
// property part, whether the drawing goes back as read or is written from
// the objects (once, or again from such a copy). Peers read each copy.
TEST(XlsxDrawingControls, ControlsAreWrittenOnceInTheirChoiceAndFallback) {
  const std::pair<const char*, std::vector<uint8_t>> books[] = {
      {"legacy drawing only", FileBytes(api_test::Fixture("kept_content/form_controls.xlsx"))},
      {"with a drawing", FormControlsWithDrawing()},
      {"grouped, with a drawing", GroupedControlsWithDrawing(false, false)}};
  enum class TRoad { KeptAsRead, ObjectsChanged, ObjectsChangedTwice };
  for (const auto& [bookName, book] : books) {
    for (const TRoad road : {TRoad::KeptAsRead, TRoad::ObjectsChanged, TRoad::ObjectsChangedTwice}) {
      const std::string what = std::string(bookName) + (road == TRoad::KeptAsRead       ? ", kept as read"
                                                        : road == TRoad::ObjectsChanged ? ", objects changed"
                                                                                        : ", objects changed twice");
      SCOPED_TRACE(what);
      std::vector<uint8_t> saved = Resaved(book, road != TRoad::KeptAsRead);
      if (road == TRoad::ObjectsChangedTwice) saved = Resaved(saved, true);
      const TParts parts = Members(saved);
      const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
      EXPECT_EQ(All(sheet, "<controls[\\s>]").size(), 1u) << sheet;
      const std::vector<std::smatch> entries =
          All(sheet, "<mc:AlternateContent[^>]*><mc:Choice[^>]*>(<control\\s[^>]*>)[\\s\\S]*?</mc:Choice>"
                     "<mc:Fallback>(<control\\s[^>]*/>)</mc:Fallback></mc:AlternateContent>");
      ASSERT_EQ(entries.size(), 2u) << sheet;
      EXPECT_EQ(All(sheet, "<control\\s").size(), 4u) << sheet;
      std::set<std::string> names;
      for (const std::smatch& entry : entries) {
        const std::string choice = entry[1].str(), fallback = entry[2].str();
        names.insert(Attribute(choice, "name"));
        for (const char* name : {"name", "shapeId", "r:id"})
          EXPECT_EQ(Attribute(fallback, name), Attribute(choice, name)) << name << "\n" << choice << "\n" << fallback;
        EXPECT_TRUE(Rels(parts, "xl/worksheets/sheet1.xml").count(Attribute(choice, "r:id"))) << choice;
      }
      EXPECT_EQ(names, (std::set<std::string>{"Check Box 1", "Button 2"}));
      ExpectPeersRead(saved, what);
    }
  }
}

// A colour of a legacy shape by what it names: the palette index after a
// system colour's word is another spelling of that colour (the writer does
// not keep it, on any road), and so are the words for black and white.
std::string LegacyColor(std::string text) {
  text = std::regex_replace(text, std::regex("\\s*\\[[0-9]+\\]$"), "");
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (text == "white") return "#ffffff";
  if (text == "black") return "#000000";
  return text;
}

// What the legacy shape of each button and check box of a package says of
// its look, by kind and caption: the shape's fill and outline (the VML
// defaults where it states none), the client data's automatic fill and line
// (off and on where it states none, as they read) and the text's alignment
// (left and top where it states none).
std::map<std::string, std::string> ControlLooks(const TParts& parts) {
  std::map<std::string, std::string> looks;
  const std::string vml = LegacyDrawingOf(parts);
  for (const std::smatch& shape : All(vml, "<v:shape\\s[^>]*>[\\s\\S]*?</v:shape>")) {
    const std::string text = shape.str();
    const std::string head = text.substr(0, text.find('>'));
    const std::string kind = Attribute(text, "ObjectType");
    if (kind != "Button" && kind != "Checkbox") continue;
    auto element = [&](const std::string& name, const std::string& none) {
      std::smatch m;
      return std::regex_search(text, m, std::regex("<x:" + name + ">\\s*([^<]*?)\\s*</x:" + name + ">"))
                 ? m[1].str()
                 : none;
    };
    auto attribute = [&](const std::string& name, const std::string& none) {
      const std::string value = Attribute(head, name);
      return value.empty() ? none : value;
    };
    const size_t box = std::min(text.find("<v:textbox"), text.size());
    const std::string caption = std::regex_replace(text.substr(box, text.find("</v:textbox>", box) - box),
                                                   std::regex("<[^>]*>|\\s"), "");
    looks[kind + " " + caption] = "filled " + attribute("filled", "t") + " fillcolor " +
                                  LegacyColor(attribute("fillcolor", "white")) + " stroked " +
                                  attribute("stroked", "t") + " strokecolor " +
                                  LegacyColor(attribute("strokecolor", "black")) + " AutoFill " +
                                  element("AutoFill", "False") + " AutoLine " + element("AutoLine", "True") +
                                  " TextHAlign " + element("TextHAlign", "Left") + " TextVAlign " +
                                  element("TextVAlign", "Top");
  }
  return looks;
}

// A button or a check box read from a file keeps the look its legacy shape
// gave it (no fill, no outline, their colours, the automatic line, the
// text's alignment) when the sheet's objects are written, not the look of a
// new control of its kind; written again from such a copy, it still does.
TEST(XlsxDrawingControls, ControlsReadFromAFileKeepTheirLookWhenWrittenFromTheObjects) {
  const std::pair<const char*, std::vector<uint8_t>> books[] = {
      {"form controls with a drawing", FormControlsWithDrawing()},
      {"grouped, with a drawing", GroupedControlsWithDrawing(false, false)},
      {"scoring objects", FileBytes(api_test::Fixture("scoring_objects/answers.xlsx"))},
      {"controls writer", FileBytes(api_test::Fixture("controls_writer/controls_xls.xlsx"))},
      {"written by LibreOffice", FileBytes(api_test::Fixture("xlsx_comments/libreoffice.xlsx"))},
      {"legacy drawing only", FileBytes(CorpusPath("45431.xlsm"))}};
  for (const auto& [bookName, book] : books) {
    SCOPED_TRACE(bookName);
    const std::map<std::string, std::string> read = ControlLooks(Members(book));
    ASSERT_FALSE(read.empty());
    const std::vector<uint8_t> once = Resaved(book, true);
    EXPECT_EQ(ControlLooks(Members(once)), read);
    EXPECT_EQ(ControlLooks(Members(Resaved(once, true))), read);
  }
}

// What each drawing shape that stands for a legacy shape (a form control's,
// an embedded object's) says of itself, by sheet drawing and name: its macro
// and text link as written (empty ones too), its black-and-white mode and
// its preset outline.
std::map<std::string, std::string> LegacyStandInWords(const TParts& parts) {
  std::map<std::string, std::string> words;
  for (const auto& [part, xml] : parts) {
    if (!std::regex_match(part, std::regex("xl/drawings/drawing[0-9]+\\.xml"))) continue;
    for (const std::smatch& shape : All(xml, "<xdr:sp[\\s>][\\s\\S]*?</xdr:sp>")) {
      const std::string text = shape.str();
      if (text.find("compatExt") == std::string::npos) continue;
      const std::string head = text.substr(0, text.find('>'));
      auto attribute = [&](const std::string& element, const std::string& name) {
        return std::regex_search(element, std::regex("\\s" + name + "\\s*=")) ? "\"" + Attribute(element, name) + "\""
                                                                               : std::string("none");
      };
      std::smatch m;
      const std::string spPr = std::regex_search(text, m, std::regex("<xdr:spPr[^>]*>")) ? m.str() : "";
      const std::string geometry =
          std::regex_search(text, m, std::regex("<a:prstGeom\\s[^>]*prst=\"([^\"]*)\"")) ? m[1].str() : "none";
      std::regex_search(text, m, std::regex("<xdr:cNvPr\\s[^>]*>"));
      words[part + " " + Attribute(m.str(), "name")] = "macro " + attribute(head, "macro") + " textlink " +
                                                       attribute(head, "textlink") + " bwMode " +
                                                       attribute(spPr, "bwMode") + " geometry " + geometry;
    }
  }
  return words;
}

// The drawing shapes of form controls and embedded objects, written from
// the objects (once, and again from such a copy), say what the file's said
// of themselves while their look did not change.
TEST(XlsxDrawingControls, ShapesOfControlsAndObjectsKeepTheirWordsWhenWrittenFromTheObjects) {
  const std::pair<const char*, std::vector<uint8_t>> books[] = {
      {"form controls with a drawing", FormControlsWithDrawing()},
      {"grouped, with a drawing", GroupedControlsWithDrawing(false, false)},
      {"scoring objects", FileBytes(api_test::Fixture("scoring_objects/answers.xlsx"))},
      {"embedded objects", FileBytes(CorpusPath("58325_db.xlsx"))},
      {"embedded objects, black and white", FileBytes(CorpusPath("bug64512_embed.xlsx"))}};
  for (const auto& [bookName, book] : books) {
    SCOPED_TRACE(bookName);
    const std::map<std::string, std::string> read = LegacyStandInWords(Members(book));
    ASSERT_FALSE(read.empty());
    const std::vector<uint8_t> once = Resaved(book, true);
    EXPECT_EQ(LegacyStandInWords(Members(once)), read);
    EXPECT_EQ(LegacyStandInWords(Members(Resaved(once, true))), read);
  }
}

} }  // namespace
}  // namespace dedodiv
