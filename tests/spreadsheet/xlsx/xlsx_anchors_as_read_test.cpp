// Anchors of objects read from an xlsx drawing go back with the markers the
// file wrote (EMU offsets the model's anchor units round) while the object
// stays where it was read; a moved object's markers are measured again. The
// legacy drawing's shapes alike: their anchor text (pixels of whatever
// resolution the writing program measured at) and the place their style
// gives go back as read while the shape stays put over cells of the same
// sizes; then they are measured again, and the rest of the style and a
// shadow that casts none stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// The from/to markers of a part in order, prefixes and blanks taken out:
// "col,colOff,row,rowOff" each.
std::vector<std::string> Markers(const std::string& xml) {
  std::vector<std::string> found;
  static const std::regex marker(
      "<(?:xdr:)?(from|to)>\\s*<xdr:col>(\\d+)</xdr:col>\\s*<xdr:colOff>(-?\\d+)</xdr:colOff>\\s*"
      "<xdr:row>(\\d+)</xdr:row>\\s*<xdr:rowOff>(-?\\d+)</xdr:rowOff>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), marker), end; it != end; ++it)
    found.push_back((*it)[1].str() + " " + (*it)[2].str() + "," + (*it)[3].str() + "," + (*it)[4].str() + "," +
                    (*it)[5].str());
  return found;
}

// Two embedded objects whose drawing shapes and sheet entries place them
// with offsets of 384810 and 156210 EMU (40.4 and 16.4 pixels): both the
// drawing part and the sheet's object entries keep them on an unchanged
// copy. A column inserted before the objects moves them one column right,
// offsets measured from the model's anchor.
TEST(XlsxAnchorsAsRead, EmbeddedObjectsKeepTheirMarkers) {
  const std::string file =
      (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / "bug64512_embed.xlsx").string();
  const std::map<std::string, std::string> source = ziptest::CheckPackage(api_test::ReadBytes(file));
  const std::vector<std::string> parts = {"xl/drawings/drawing1.xml", "xl/worksheets/sheet1.xml"};
  const std::vector<std::string> expected = {"from 1,0,1,0", "to 4,384810,3,156210", "from 1,0,5,0",
                                             "to 4,384810,7,156210"};
  for (const std::string& part : parts) EXPECT_EQ(Markers(source.at(part)), expected) << part;

  api_test::TTempFolder folder;
  DAziZada xls;
  xls.Open(api_test::U16(file));
  xls.Save(folder.File("copy.xlsx"));
  const std::map<std::string, std::string> copy = ziptest::CheckPackage(api_test::ReadBytes(folder.Path / "copy.xlsx"));
  for (const std::string& part : parts) EXPECT_EQ(Markers(copy.at(part)), expected) << part;

  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1,
                         TZozInsertMode::ShiftColRight, TRangeCopyMode::None);
  xls.Save(folder.File("moved.xlsx"));
  const std::map<std::string, std::string> moved =
      ziptest::CheckPackage(api_test::ReadBytes(folder.Path / "moved.xlsx"));
  for (const std::string& part : parts) {
    SCOPED_TRACE(part);
    const std::vector<std::string> markers = Markers(moved.at(part));
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0], "from 2,0,1,0");
    EXPECT_EQ(markers[1].rfind("to 5,", 0), 0u) << markers[1];
    EXPECT_EQ(markers[2], "from 2,0,5,0");
    EXPECT_EQ(markers[3].rfind("to 5,", 0), 0u) << markers[3];
  }
}

// The legacy shapes of a VML part in order: the anchor text with its
// blanks collapsed, the style without blanks, and the shadow element's
// attributes ("" for none).
struct TLegacyShapeSeen {
  std::string Anchor, Style, Shadow;
};

std::vector<TLegacyShapeSeen> LegacyShapes(const std::string& vml) {
  std::vector<TLegacyShapeSeen> found;
  static const std::regex shape("<v:shape\\s[\\s\\S]*?</v:shape>");
  static const std::regex anchor("<x:Anchor>([^<]*)</x:Anchor>");
  static const std::regex style("<v:shape\\s[^>]*?\\sstyle=([\"'])([^\"']*)\\1");
  static const std::regex shadow("<v:shadow\\s([^>]*?)/?>");
  static const std::regex blanks("\\s+");
  for (std::sregex_iterator it(vml.begin(), vml.end(), shape), end; it != end; ++it) {
    const std::string xml = it->str();
    std::smatch m;
    TLegacyShapeSeen seen;
    if (std::regex_search(xml, m, anchor)) seen.Anchor = std::regex_replace(m[1].str(), blanks, " ");
    if (!seen.Anchor.empty() && seen.Anchor.front() == ' ') seen.Anchor.erase(0, 1);
    if (std::regex_search(xml, m, style)) seen.Style = std::regex_replace(m[2].str(), blanks, "");
    if (std::regex_search(xml, m, shadow)) {
      // Its attributes sorted, each name="value".
      static const std::regex att("[A-Za-z:0-9]+=\"[^\"]*\"");
      const std::string atts = m[1].str();
      std::vector<std::string> sorted;
      for (std::sregex_iterator a(atts.begin(), atts.end(), att), none; a != none; ++a) sorted.push_back(a->str());
      std::sort(sorted.begin(), sorted.end());
      for (const std::string& a : sorted) seen.Shadow += (seen.Shadow.empty() ? "" : " ") + a;
    }
    found.push_back(seen);
  }
  return found;
}

struct TLegacyChange {
  const char* Name;
  std::function<void(DAziZada&)> Apply;
  // The anchor texts written, each whole or as its start when the shape
  // was measured again (its offsets then the writer's).
  std::vector<std::string> Anchors;
  bool Measured;
};

// Saves the file after the change and compares its legacy shapes: an
// unchanged shape says its anchor and style as read; a measured one starts
// its anchor as given, differs from the text read, and its style keeps
// what does not place it.
void ExpectLegacyShapes(const std::string& name, const std::vector<TLegacyChange>& cases) {
  const std::string file = (std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name).string();
  const std::vector<TLegacyShapeSeen> read =
      LegacyShapes(ziptest::CheckPackage(api_test::ReadBytes(file)).at("xl/drawings/vmlDrawing1.vml"));
  for (const TLegacyChange& c : cases) {
    SCOPED_TRACE(c.Name);
    api_test::TTempFolder folder;
    DAziZada xls;
    xls.Open(api_test::U16(file));
    c.Apply(xls);
    xls.Save(folder.File("copy.xlsx"));
    const std::vector<TLegacyShapeSeen> written = LegacyShapes(
        ziptest::CheckPackage(api_test::ReadBytes(folder.Path / "copy.xlsx")).at("xl/drawings/vmlDrawing1.vml"));
    ASSERT_EQ(written.size(), read.size());
    ASSERT_EQ(c.Anchors.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(written[i].Shadow, read[i].Shadow);
      if (!c.Measured) {
        EXPECT_EQ(written[i].Anchor, c.Anchors[i]);
        EXPECT_EQ(written[i].Anchor, read[i].Anchor);
        EXPECT_EQ(written[i].Style, read[i].Style);
        continue;
      }
      EXPECT_EQ(written[i].Anchor.rfind(c.Anchors[i], 0), 0u) << written[i].Anchor;
      EXPECT_NE(written[i].Anchor, read[i].Anchor);
      // The style read less its place.
      const std::regex place(";(margin-left|margin-top|width|height):[^;]*");
      EXPECT_EQ(written[i].Style, std::regex_replace(read[i].Style, place, "")) << read[i].Style;
    }
  }
}

// The legacy shapes of two embedded objects say 101 and 41 pixels where
// their drawing's markers say 40.4 and 16.4 (pixels at two and a half times
// the writer's resolution). An unchanged copy keeps the figures and the
// place in points; moved or over a wider column, the shape is measured
// from its anchor again.
TEST(XlsxAnchorsAsRead, EmbeddedObjectsLegacyShapesKeepTheirAnchorText) {
  const auto insertColumn = [](DAziZada& xls) {
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftColRight,
                           TRangeCopyMode::None);
  };
  const auto widenEnd = [](DAziZada& xls) { xls.SetColWidth(5, xls.GetColWidth(5) * 2); };
  ExpectLegacyShapes("bug64512_embed.xlsx",
                     {{"unchanged", [](DAziZada&) {}, {"1, 0, 1, 0, 4, 101, 3, 41", "1, 0, 5, 0, 4, 101, 7, 41"}, false},
                      {"a column inserted before", insertColumn, {"2, 0, 1, 0, 5, ", "2, 0, 5, 0, 5, "}, true},
                      {"the end column widened", widenEnd, {"1, 0, 1, 0, 4, ", "1, 0, 5, 0, 4, "}, true}});
}

// Notes whose style places them in points beside their anchor, with a
// z-index, and whose shadow element casts none: unchanged, they say all of
// it again; moved down a row, their anchor is measured and the place left
// out, while the z-index and the shadow stay.
TEST(XlsxAnchorsAsRead, NotesKeepTheirStyleAndShadow) {
  const auto insertRow = [](DAziZada& xls) {
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftRowDown,
                           TRangeCopyMode::None);
  };
  ExpectLegacyShapes("64759.xlsx",
                     {{"unchanged", [](DAziZada&) {}, {"3, 15, 0, 2, 5, 13, 4, 14", "2, 15, 1, 5, 3, 14, 5, 14"}, false},
                      {"a row inserted above", insertRow, {"3, 15, 1, ", "2, 15, 2, "}, true}});
}

// A button and a check box whose client data has an empty anchor: their
// style alone places them (as some programs write them), over 20-pixel
// rows and columns of 64 pixels but B, of 124. An unchanged copy keeps both
// with their style as read and an anchor measured from it; a column
// inserted before them moves them, measured again and without the place
// of the style; an .xls copy keeps them in the same cells.
TEST(XlsxAnchorsAsRead, ControlsPlacedByTheirStyleAlone) {
  const std::string button = "position:absolute;margin-left:150pt;margin-top:30pt;width:96pt;height:22.5pt;z-index:1";
  const std::string box = "position:absolute;margin-left:0;margin-top:61.5pt;width:48pt;height:15pt;z-index:2";
  xlsx_test::TMiniPackage p;
  p.WorkbookXml = xlsx_test::TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + xlsx_test::MainNsText + "\" xmlns:r=\"" + xlsx_test::RelNsText +
          "\"><sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"2\" max=\"2\" width=\"17.7109375\" "
          "customWidth=\"1\"/></cols><sheetData/><legacyDrawing r:id=\"rV\"/></worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rV\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" "
      "Target=\"../drawings/vmlDrawing1.vml\"/></Relationships>";
  p.Parts["xl/drawings/vmlDrawing1.vml"] = {
      "application/vnd.openxmlformats-officedocument.vmlDrawing",
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shapetype id=\"_x0000_t201\" o:spt=\"201\"/>"
      "<v:shape type=\"#_x0000_t201\" style=\"" + button + ";\"><v:textbox><div>Push me</div></v:textbox>"
      "<x:ClientData ObjectType=\"Button\"><x:Anchor/></x:ClientData></v:shape>"
      "<v:shape type=\"#_x0000_t201\" style=\"" + box + "\"><v:textbox><div>Tick</div></v:textbox>"
      "<x:ClientData ObjectType=\"Checkbox\"><x:Anchor/><x:Checked>1</x:Checked><x:FmlaLink>$D$1</x:FmlaLink>"
      "</x:ClientData></v:shape></xml>"};
  api_test::TTempFolder folder;
  ziptest::WriteFile((folder.Path / "styled.xlsx").string(), p.Bytes());

  struct TCase {
    const char* Name;
    std::function<void(DAziZada&)> Apply;
    std::vector<std::string> Anchors, Styles;
  };
  const std::vector<TCase> cases = {
      {"unchanged", [](DAziZada&) {}, {"2, 12, 2, 0, 4, 12, 3, 10", "0, 0, 4, 2, 1, 0, 5, 2"}, {button, box}},
      {"a column inserted before",
       [](DAziZada& xls) {
         xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftColRight,
                                TRangeCopyMode::None);
       },
       {"3, 12, 2, 0, 5, 12, 3, 10", "1, 0, 4, 2, 2, 0, 5, 2"},
       {"position:absolute;z-index:1", "position:absolute;z-index:2"}}};
  const auto shapesOf = [&](const std::string& name) {
    return LegacyShapes(
        ziptest::CheckPackage(api_test::ReadBytes(folder.Path / name)).at("xl/drawings/vmlDrawing1.vml"));
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string copy = std::string(c.Name) + ".xlsx", again = std::string(c.Name) + " again.xlsx";
    DAziZada xls;
    xls.Open(folder.File("styled.xlsx"));
    c.Apply(xls);
    xls.Save(folder.File(copy));
    const std::vector<TLegacyShapeSeen> written = shapesOf(copy);
    ASSERT_EQ(written.size(), 2u);
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i].Anchor, c.Anchors[i]) << i;
      EXPECT_EQ(written[i].Style, c.Styles[i]) << i;
    }
    // A copy of the copy says the same.
    DAziZada reopened;
    reopened.Open(folder.File(copy));
    reopened.Save(folder.File(again));
    const std::vector<TLegacyShapeSeen> rewritten = shapesOf(again);
    ASSERT_EQ(rewritten.size(), 2u);
    for (size_t i = 0; i < rewritten.size(); ++i) {
      EXPECT_EQ(rewritten[i].Anchor, written[i].Anchor) << i;
      EXPECT_EQ(rewritten[i].Style, written[i].Style) << i;
    }
  }

  // The .xls copy holds both as objects of the sheet's drawing, in the cells
  // their style gave, the check box with its state and linked cell.
  DAziZada xls;
  xls.Open(folder.File("styled.xlsx"));
  xls.Save(folder.File("copy.xls"));
  DAziZada binary;
  binary.Open(folder.File("copy.xls"));
  ASSERT_EQ(binary.Get_ObjectCount(), 2);
  const std::vector<std::vector<int32_t>> cells = {{2, 2, 4, 3}, {0, 4, 1, 5}};
  const TObjectType kinds[] = {TObjectType::Button, TObjectType::CheckBox};
  for (int32_t i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const TClientAnchor a = binary.GetObjectAnchor(i);
    EXPECT_EQ(std::vector<int32_t>({a.FCol1 - 1, a.FRow1 - 1, a.FCol2 - 1, a.FRow2 - 1}), cells[size_t(i - 1)]);
    EXPECT_EQ(binary.GetObjectProperties(i, u"", true)->Get_ObjectType(), kinds[i - 1]);
  }
  const TCellAddress linked = binary.GetObjectLinkedCell(2);
  EXPECT_EQ(std::vector<int32_t>({linked.Get_Row(), linked.Get_Col()}), std::vector<int32_t>({1, 4}));
}

} }  // namespace
}  // namespace dedodiv
