// Every comment written to an .xls file is written with its box: comments
// a program adds or replaces, comments read from an xlsx file and comments
// copied with a range from another sheet each get a text box in the
// sheet's drawing, with their text, the box's visibility and a place
// beside their cell. Reopened here and read by xlrd (which finds a note
// only through its box's OBJ and TXO records).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

constexpr const char* kPython = "/usr/bin/python3";

struct TExpectedNote {
  int32_t Sheet, Row, Col;  // 1-based
  std::u16string Text, Author;
};

const TNoteRecord* NoteOf(DAziZada& xls, const TExpectedNote& n) {
  return xls.Workbook().Sheets().Item(n.Sheet - 1).Notes->GetNote(n.Row - 1, n.Col - 1);
}

// What xlrd reads of the file's notes: (sheet, row, col, author, text),
// 0-based, texts as UTF-16LE hex.
std::set<std::tuple<int32_t, int32_t, int32_t, std::string, std::string>> XlrdNotes(const std::u16string& file) {
  std::ifstream in(std::string(file.begin(), file.end()), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "xls_objects", bytes, out));
  std::set<std::tuple<int32_t, int32_t, int32_t, std::string, std::string>> notes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string kind, author, text;
    int32_t s = 0, r = 0, c = 0;
    if (f >> kind && kind == "note" && f >> s >> r >> c >> author >> text) notes.insert({s, r, c, author, text});
  }
  return notes;
}

void ExpectBoxes(const std::u16string& file, const std::vector<TExpectedNote>& expected) {
  DAziZada again;
  again.Open(file);
  for (const TExpectedNote& n : expected) {
    SCOPED_TRACE(std::string(n.Text.begin(), n.Text.end()));
    const TNoteRecord* note = NoteOf(again, n);
    ASSERT_NE(note, nullptr);
    EXPECT_NE(note->Dwg, nullptr);
    EXPECT_NE(note->ObjId, 0);
    again.Set_ActiveSheet(n.Sheet);
    EXPECT_EQ(again.GetComment(n.Row, n.Col).Value(), n.Text);
    EXPECT_EQ(again.GetCommentAuthor(n.Row, n.Col), n.Author);
    // The box is read back from its records: beside its cell, one column
    // right of it.
    ICommentProperties box = again.GetCommentProperties(n.Row, n.Col);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ObjId, note->ObjId);
    EXPECT_GE(box->FAnchor.FCol1, n.Col);
    EXPECT_LE(box->FAnchor.FCol1, n.Col + 2);
    EXPECT_LE(std::abs(box->FAnchor.FRow1 - n.Row), 2);
  }
  if (!::testing_support::PythonHasModule(kPython, "xlrd")) return;
  const auto notes = XlrdNotes(file);
  EXPECT_EQ(notes.size(), expected.size());
  for (const TExpectedNote& n : expected)
    EXPECT_EQ(notes.count({n.Sheet - 1, n.Row - 1, n.Col - 1, ::testing_support::Utf16Hex(n.Author),
                           ::testing_support::Utf16Hex(n.Text)}),
              1u)
        << std::string(n.Text.begin(), n.Text.end());
}

TEST(ExcelFileXlsCommentBoxes, AddedReplacedAndXlsxCommentsAreWrittenWithTheirBoxes) {
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(2);
  xls.SetComment(2, 2, u"Check the spelling", u"Ann", nullptr);
  // Replaced by a shown box of its own.
  xls.SetComment(5, 4, u"Shown remark", u"Bob", nullptr);
  ICommentProperties shown = xls.GetCommentProperties(5, 4);
  shown->FHidden = false;
  xls.SetComment(5, 4, u"Shown remark", u"Bob", shown);
  xls.SetComment(1, 1, u"To be replaced", u"Ann", nullptr);
  xls.SetComment(1, 1, u"Replaced", u"Cy", xls.GetCommentProperties(1, 1));
  xls.Set_ActiveSheet(2);
  xls.SetComment(3, 3, u"Second sheet", u"Ann", nullptr);
  const std::vector<TExpectedNote> expected = {{1, 2, 2, u"Check the spelling", u"Ann"},
                                               {1, 5, 4, u"Shown remark", u"Bob"},
                                               {1, 1, 1, u"Replaced", u"Cy"},
                                               {2, 3, 3, u"Second sheet", u"Ann"}};
  xls.Save(folder.File("made.xls"), TFileFormats::Xls);
  ExpectBoxes(folder.File("made.xls"), expected);
  {
    DAziZada again;
    again.Open(folder.File("made.xls"));
    again.Set_ActiveSheet(1);
    EXPECT_TRUE(again.GetCommentProperties(2, 2)->FHidden);
    EXPECT_FALSE(again.GetCommentProperties(5, 4)->FHidden);
    // Readers show a comment by its NOTE record's flag.
    EXPECT_EQ(NoteOf(again, expected[0])->OptionFlags & 2, 0);
    EXPECT_EQ(NoteOf(again, expected[1])->OptionFlags & 2, 2);
  }

  // Through xlsx and back to xls.
  xls.Save(folder.File("made.xlsx"), TFileFormats::Xlsx);
  DAziZada fromXlsx;
  fromXlsx.Open(folder.File("made.xlsx"));
  fromXlsx.Save(folder.File("from_xlsx.xls"), TFileFormats::Xls);
  ExpectBoxes(folder.File("from_xlsx.xls"), expected);

  // A box already drawn is not drawn twice: saved again, the file reads the
  // same notes.
  DAziZada twice;
  twice.Open(folder.File("from_xlsx.xls"));
  twice.Save(folder.File("twice.xls"), TFileFormats::Xls);
  ExpectBoxes(folder.File("twice.xls"), expected);
}

TEST(ExcelFileXlsCommentBoxes, CommentsCopiedFromAnotherSheetBringTheirBoxes) {
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("xls_objects_libreoffice.xls")));
  const std::u16string text = xls.GetComment(2, 2).Value();
  const std::u16string author = xls.GetCommentAuthor(2, 2);
  ASSERT_FALSE(text.empty());
  // B2 of the first sheet, with its comment, into the second sheet at B10.
  xls.Set_ActiveSheet(2);
  xls.InsertAndCopyRange(TXlsCellRange::Create(2, 2, 2, 2), 10, 2, 1, TZozInsertMode::NoneDown,
                         TRangeCopyMode::All, &xls, 1);
  EXPECT_EQ(xls.GetComment(10, 2).Value(), text);
  xls.Save(folder.File("copied.xls"), TFileFormats::Xls);

  DAziZada again;
  again.Open(folder.File("copied.xls"));
  const TNoteRecord* note = NoteOf(again, {2, 10, 2, text, author});
  ASSERT_NE(note, nullptr);
  EXPECT_NE(note->Dwg, nullptr);
  // The source keeps its own.
  EXPECT_NE(NoteOf(again, {1, 2, 2, text, author})->Dwg, nullptr);
  if (!::testing_support::PythonHasModule(kPython, "xlrd")) return;
  EXPECT_EQ(XlrdNotes(folder.File("copied.xls"))
                .count({1, 9, 1, ::testing_support::Utf16Hex(author), ::testing_support::Utf16Hex(text)}),
            1u);
}

} }  // namespace
}  // namespace dedodiv
