// The comments part and the legacy drawing parts as written: their XML
// (xmllint checks every part, the VML included), the notes openpyxl reads
// back from them after a column was inserted before the notes, the
// standard box of a note that had none, and the header picture's part.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/xlsx/xlsx_comments_test_support.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
using ziptest::CheckPackage;

const std::string Fixtures = std::string(MARKVANE_FIXTURES) + "/xlsx_comments/";

struct TWritten {
  std::vector<uint8_t> Package;
  std::map<std::string, std::string> Parts;
};

// The comments part and both legacy drawing parts of the first sheet, as
// the sheet-part writer asks for them.
TWritten WriteParts(TWorkbook& book, const TDrawingWorkbook* xls) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, xls, book, nullptr, false);
    TSheet& sheet = book.Sheets().Item(0);
    TSheetRelationship rel;
    rel.Uri = u"/xl/worksheets/sheet1.xml";
    const auto authors = sheet.Notes->GetAuthors();
    EXPECT_TRUE(writer.WriteCommentPart(sheet, 1, rel, *authors));
    int32_t counter = 1;
    writer.WriteLegacyDrawingPart(false, sheet, counter, rel);
    if (sheet.Notes->NeedsHeaderImagesDrawing()) writer.WriteLegacyDrawingPart(true, sheet, counter, rel);
    EXPECT_EQ(counter, sheet.Notes->NeedsHeaderImagesDrawing() ? 3 : 2);
    w.Finish();
  }
  TWritten written{out.Data(), CheckPackage(out.Data())};
  for (auto& [name, text] : written.Parts) text = std::regex_replace(text, std::regex(" />"), "/>");
  // xmllint sees the VML parts too.
  ziptest::TempDir dir;
  for (const auto& [name, text] : written.Parts)
    if (name.ends_with(".vml")) {
      ziptest::WriteFile(dir.File("p.vml"), std::vector<uint8_t>(text.begin(), text.end()));
      const auto lint = ziptest::RunTool("xmllint --noout '" + dir.File("p.vml") + "'");
      EXPECT_EQ(lint.Status, 0) << name << ": " << lint.Output;
    }
  return written;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(XlsxCommentsWriter, XlsxwriterNotesButtonAndHeaderPictureAreWrittenBack) {
  TBookWithFile book;
  book.Load(ziptest::ReadFile(Fixtures + "xlsxwriter.xlsx"), nullptr);
  const TWritten w = WriteParts(book.Workbook, &book.File);
  const std::string& comments = w.Parts.at("xl/comments1.xml");
  // Authors in order of first appearance by row, then column: B2 Teacher,
  // C4 Assistant, A6 the empty author (xlsxwriter's default).
  EXPECT_NE(comments.find("<authors><author>Teacher</author><author>Assistant</author><author/></authors>"),
            std::string::npos)
      << comments;
  EXPECT_NE(comments.find("<comment ref=\"B2\" authorId=\"0\"><text>"), std::string::npos) << comments;
  EXPECT_NE(comments.find("<comment ref=\"A6\" authorId=\"2\">"), std::string::npos);
  EXPECT_EQ(comments.find("shapeId"), std::string::npos);

  const std::string& vml = w.Parts.at("xl/drawings/vmlDrawing1.vml");
  EXPECT_EQ(Count(vml, "ObjectType=\"Note\""), 3);
  EXPECT_EQ(Count(vml, "ObjectType=\"Button\""), 1);
  EXPECT_EQ(Count(vml, "o:spt=\"202\""), 3);
  // The button keeps its shape id (the sheet part's entries name it); the
  // notes take the next free ones, escaped as the format wants.
  EXPECT_NE(vml.find("id=\"_x0000_s1025\""), std::string::npos) << vml;
  EXPECT_NE(vml.find("id=\"_x0000_s1026\""), std::string::npos);
  EXPECT_NE(vml.find("<o:idmap v:ext=\"edit\" data=\"1\""), std::string::npos);
  // C4's note is hidden, B2's shown: exactly the hidden ones say so (the
  // third note, A6, is hidden too).
  EXPECT_EQ(Count(vml, "visibility:hidden"), 2);
  // B2's box, as xlsxwriter anchored it, in unscaled pixels.
  EXPECT_NE(vml.find("<x:Anchor>2, 15, 0, 10, 4, 15, 4, 4</x:Anchor>"), std::string::npos) << vml;
  EXPECT_NE(vml.find("<x:Row>1</x:Row><x:Column>1</x:Column>"), std::string::npos);
  EXPECT_NE(vml.find("<x:FmlaMacro>[0]!my_macro</x:FmlaMacro>"), std::string::npos);
  // xlsxwriter's tooltip colour is a plain RGB colour.
  EXPECT_NE(vml.find("fillcolor=\"#ffffe1\""), std::string::npos);

  const std::string& hf = w.Parts.at("xl/drawings/vmlDrawing2.vml");
  EXPECT_NE(hf.find("<v:shape id=\"LH\" o:spid=\"_x0000_s1025\" type=\"#_x0000_t75\""), std::string::npos) << hf;
  // The 4 by 3 pixel picture: 3 by 2.25 points.
  EXPECT_NE(hf.find("width:3pt;height:2.25pt"), std::string::npos);
  EXPECT_TRUE(w.Parts.count("xl/media/image1.png"));
  EXPECT_NE(w.Parts.at("xl/drawings/_rels/vmlDrawing2.vml.rels").find("Target=\"../media/image1.png\""),
            std::string::npos);
}

TEST(XlsxCommentsWriter, OpenpyxlReadsTheNotesBackOnTheirCellsAfterAColumnIsInserted) {
  if (!::testing_support::PythonHasModule(ziptest::Python(), "openpyxl")) GTEST_SKIP() << "openpyxl missing";
  TBookWithFile book;
  book.Load(ziptest::ReadFile(Fixtures + "xlsxwriter.xlsx"), nullptr);
  TSheet& sheet = book.Workbook.Sheets().Item(0);
  // The scoring cycle: one column inserted at B, so B2 -> C2, C4 -> D4; A6 stays.
  TWorkbookGlobals& globals = book.Workbook.Globals();
  TSheetInfo info{0, 0, 0, &globals, &globals, &sheet, &sheet, false};
  sheet.InsertAndCopyRange(TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 1), 0, 1, 0, 1,
                           TRangeCopyMode::None, TZozInsertMode::ShiftColRight, &info);
  const TWritten w = WriteParts(book.Workbook, &book.File);
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_comments", w.Package, output));
  using ::testing_support::Utf16Hex;
  std::map<std::string, std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines[line.substr(0, line.find('\t'))] = line;
  ASSERT_EQ(lines.size(), 3u) << output;
  EXPECT_EQ(lines["C2"], "C2\t" + Utf16Hex(u"Teacher") + "\t" + Utf16Hex(u"Shown note"));
  EXPECT_EQ(lines["D4"], "D4\t" + Utf16Hex(u"Assistant") + "\t" + Utf16Hex(u"Hidden note"));
  // openpyxl shows the empty author as "None", as it did for the original.
  EXPECT_EQ(lines["A6"], "A6\t" + Utf16Hex(u"None") + "\t" + Utf16Hex(u"Third note"));
  // The box moved with its cell: C2's box now starts in column D; the
  // button over E2 moved to F2.
  const std::string& vml = w.Parts.at("xl/drawings/vmlDrawing1.vml");
  EXPECT_NE(vml.find("<x:Anchor>3, 15, 0, 10, 5, 15, 4, 4</x:Anchor>"), std::string::npos);
  EXPECT_NE(vml.find("<x:Anchor>5, 0, 1, 0, 6, 0, 2, 0</x:Anchor>"), std::string::npos) << vml;
}

TEST(XlsxCommentsWriter, LibreOfficeNotesAndButtonAreWrittenBack) {
  // LibreOffice names every shape "shape_0" (no shape id) and keeps the
  // button's caption in its text box. The notes keep that id; the button
  // meets its entry and its drawing shape (the id cannot tell them, its
  // kind does), so its legacy shape says the object's name and number.
  TBookWithFile book;
  book.Load(ziptest::ReadFile(Fixtures + "libreoffice.xlsx"), nullptr);
  const TWritten w = WriteParts(book.Workbook, &book.File);
  const std::string& vml = w.Parts.at("xl/drawings/vmlDrawing1.vml");
  EXPECT_EQ(Count(vml, "ObjectType=\"Note\""), 3);
  EXPECT_EQ(Count(vml, "ObjectType=\"Button\""), 1);
  EXPECT_NE(vml.find(">Press</div>"), std::string::npos) << vml;
  EXPECT_EQ(Count(vml, "id=\"shape_0\""), 3);
  EXPECT_NE(vml.find("<v:shape id=\"Button 1\""), std::string::npos) << vml;
  EXPECT_EQ(Count(vml, "o:spid=\"_x0000_s"), 4);
  EXPECT_EQ(Count(w.Parts.at("xl/comments1.xml"), "<comment "), 3);
}

// A button's caption as VML files often hold it, with unclosed <br> line
// breaks, goes back closed, so the part is well-formed XML.
TEST(XlsxCommentsWriter, ACaptionWithUnclosedLineBreaksIsWrittenBackClosed) {
  TBookWithFile book;
  book.Load(ziptest::ReadFile(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/BrNotClosed.xlsx"), nullptr);
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, &book.File, book.Workbook, nullptr, false);
    TSheetRelationship rel;
    rel.Uri = u"/xl/worksheets/sheet1.xml";
    int32_t counter = 1;
    writer.WriteLegacyDrawingPart(false, book.Workbook.Sheets().Item(0), counter, rel);
    w.Finish();
  }
  const std::string vml = CheckPackage(out.Data()).at("xl/drawings/vmlDrawing1.vml");
  EXPECT_EQ(Count(vml, "ObjectType=\"Button\""), 1);
  EXPECT_NE(vml.find("<b>Multi<br/>"), std::string::npos) << vml;
  EXPECT_EQ(Count(vml, "<br/>"), 2) << vml;
}

// The caption of an .xls button, which the VML part gets as HTML made from
// its text: a line break ("Repair Results" / "Columns" in this corpus file)
// went out as an unclosed <br>, and the .xlsx copy was no XML.
TEST(XlsxCommentsWriter, AnXlsButtonsCaptionIsWrittenAsXml) {
  DAziZada xls;
  xls.Open(platform::Utf8ToUtf16(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/50939.xls"));
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  const std::map<std::string, std::string> parts = CheckPackage(out.Data());
  const std::string& vml = parts.at("xl/drawings/vmlDrawing1.vml");
  EXPECT_NE(vml.find("Repair Results<br />Columns"), std::string::npos) << vml;
  ziptest::TempDir dir;
  ziptest::WriteFile(dir.File("p.vml"), std::vector<uint8_t>(vml.begin(), vml.end()));
  const auto lint = ziptest::RunTool("xmllint --noout '" + dir.File("p.vml") + "'");
  EXPECT_EQ(lint.Status, 0) << lint.Output;
}

TEST(XlsxCommentsWriter, RichTextAndNotesWithoutAnAnchorSurvive) {
  // openpyxl writes no anchor for its note shapes: the notes are kept and
  // written with the standard box beside their cell, in the look their
  // shapes had and following their cells as the shapes said (neither moved
  // nor sized with them).
  TBookWithFile book;
  book.Load(ziptest::ReadFile(Fixtures + "openpyxl.xlsx"), nullptr);
  const TWritten w = WriteParts(book.Workbook, &book.File);
  const std::string& comments = w.Parts.at("xl/comments1.xml");
  EXPECT_NE(comments.find("Good answer.\nSee line two."), std::string::npos) << comments;
  EXPECT_NE(comments.find("<author/>"), std::string::npos);
  const std::string& vml = w.Parts.at("xl/drawings/vmlDrawing1.vml");
  EXPECT_EQ(Count(vml, "ObjectType=\"Note\""), 3);
  // B2's standard box: 130 by 75 pixels from 14 pixels into C and 8 pixels
  // into row 1, measured against default cells.
  EXPECT_NE(vml.find("<x:Anchor>2, 14, 0, 8, 4, 16, 4, 3</x:Anchor>"), std::string::npos) << vml;
  EXPECT_EQ(Count(vml, "fillcolor=\"#ffffe1\""), 3) << vml;
  EXPECT_EQ(Count(vml, "<x:MoveWithCells/><x:SizeWithCells/><x:Anchor>"), 3) << vml;
}

} }  // namespace
}  // namespace dedodiv
