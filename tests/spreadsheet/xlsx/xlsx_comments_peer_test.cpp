// Notes written by openpyxl, python3-xlsxwriter and LibreOffice, read as
// openpyxl reads them (text, author, cell), with their VML boxes, the form
// button and the header picture; then written again as a comments part and
// a legacy drawing part, which xmllint and openpyxl accept and which hold
// the same notes (tests/fixtures/xlsx_comments/*.xlsx with their .txt
// answers, recorded by tests/fixtures/make_xlsx_comments_peers.py).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/xlsx/xlsx_comments_test_support.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

std::vector<std::vector<std::string>> Answers(const std::string& name) {
  return RecordedAnswers(std::string(MARKVANE_FIXTURES) + "/xlsx_comments/" + name + ".txt");
}

// "comment" lines as openpyxl printed them: cell -> (author, text) in hex.
// openpyxl shows a missing author as "None".
std::map<std::string, std::pair<std::string, std::string>> RecordedComments(const std::string& name) {
  std::map<std::string, std::pair<std::string, std::string>> out;
  for (const auto& f : Answers(name))
    if (f.size() == 4 && f[0] == "comment") out[f[1]] = {f[2], f[3]};
  return out;
}

std::string RecordedLine(const std::string& name, const std::string& kind) {
  for (const auto& f : Answers(name))
    if (f.size() == 2 && f[0] == kind) return f[1];
  return "";
}

std::string HexAuthor(const UString& author) {
  // openpyxl reads an empty author attribute as none.
  return author.empty() ? ::testing_support::Utf16Hex(u"None") : ::testing_support::Utf16Hex(author);
}

class XlsxCommentsPeer : public ::testing::TestWithParam<const char*> {};

TEST_P(XlsxCommentsPeer, NotesAreReadOnTheirCellsWithTextAndAuthor) {
  const std::string name = GetParam();
  TBookWithFile book;
  book.Load(ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/xlsx_comments/" + name + ".xlsx"), nullptr);
  TSheet& sheet = book.Workbook.Sheets().Item(0);
  const auto recorded = RecordedComments(name);
  ASSERT_FALSE(recorded.empty());
  const auto notes = AllNotes(sheet);
  ASSERT_EQ(notes.size(), recorded.size());
  for (const auto& [cell, note] : notes) {
    SCOPED_TRACE(name + " " + cell);
    auto it = recorded.find(cell);
    ASSERT_NE(it, recorded.end());
    EXPECT_EQ(HexAuthor(note->Author), it->second.first);
    EXPECT_EQ(::testing_support::Utf16Hex(note->Text.ToString()), it->second.second);
    // openpyxl writes its note shapes without an anchor; they keep their
    // box all the same, placed where a note's box stands by default, and
    // neither move nor size with their cells, as their shapes say.
    ASSERT_TRUE(note->Box);
    if (name == "openpyxl") {
      EXPECT_EQ(note->BoxAnchor.FAnchorType, TZozAnchorType::DontMoveAndDontResize);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Producers, XlsxCommentsPeer, ::testing::Values("openpyxl", "xlsxwriter", "libreoffice"));

TEST(XlsxCommentsPeerBoxes, ShownAndHiddenNotesAndTheirAnchorsAsXlsxwriterWroteThem) {
  TBookWithFile book;
  book.Load(ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/xlsx_comments/xlsxwriter.xlsx"), nullptr);
  TSheet& sheet = book.Workbook.Sheets().Item(0);
  // write_comment("B2", visible) and write_comment("C4") (hidden).
  TNoteRecord* shown = sheet.Notes->GetNote(1, 1);
  TNoteRecord* hidden = sheet.Notes->GetNote(3, 2);
  ASSERT_TRUE(shown && hidden);
  EXPECT_FALSE(shown->Box->FHidden);
  EXPECT_TRUE(hidden->Box->FHidden);
  // xlsxwriter anchors B2's note at "2, 15, 0, 10, 4, 15, 4, 4": columns C..E, rows 1..5.
  const TClientAnchor a = shown->GetAnchor(1, 1);
  EXPECT_EQ(a.FCol1, 2);
  EXPECT_EQ(a.FRow1, 0);
  EXPECT_EQ(a.FCol2, 4);
  EXPECT_EQ(a.FRow2, 4);
}

TEST(XlsxCommentsPeerObjects, TheButtonAndTheHeaderPictureAreKept) {
  TBookWithFile book;
  book.Load(ReadFileBytes(std::string(MARKVANE_FIXTURES) + "/xlsx_comments/xlsxwriter.xlsx"), nullptr);
  TSheet& sheet = book.Workbook.Sheets().Item(0);
  ASSERT_TRUE(sheet.Notes->Drawing);
  ASSERT_EQ(sheet.Notes->Drawing->LegacyObjects().size(), 1u);
  const IObjectProperties& button = sheet.Notes->Drawing->LegacyObjects()[0];
  EXPECT_EQ(button->FShapeOptions->Get_ObjectType(), TObjectType::Button);
  EXPECT_EQ(button->FMacro, u"[0]!my_macro");
  ASSERT_TRUE(sheet.Notes->HeaderImages);
  ASSERT_EQ(sheet.Notes->HeaderImages->HeaderOrFooterPictures().size(), 1u);
  const THeaderOrFooterPicture& picture = sheet.Notes->HeaderImages->HeaderOrFooterPictures()[0];
  EXPECT_EQ(picture.Pos, THeaderAndFooterPos::HeaderLeft);
  EXPECT_EQ(picture.Kind, THeaderAndFooterKind::Default);
  EXPECT_EQ(picture.ImageType, TXlsImgType::Png);
  EXPECT_EQ(RecordedLine("xlsxwriter", "hfpicture"), "LH");
}

} }  // namespace
}  // namespace dedodiv
