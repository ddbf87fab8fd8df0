// Cell comments through the workbook object: numbering in column order,
// what replacing, removing and re-boxing a comment keeps, the standard box,
// the argument checks and their messages, and comments on answer cells
// saved, moved by an inserted column and read back by openpyxl and by our
// own reader.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/merged_cells.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/values/rich_string.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

std::string Text(const TRichString& s) { return std::string(s.Value().begin(), s.Value().end()); }

TZozFont Font(const UString& name, TZozFontStyles style) {
  TZozFont font = TZozFont::Create();
  font.FName = name;
  font.FSize20 = 220;
  font.FStyle = {style};
  return font;
}

// A visible box of 3 columns by 4 rows starting at the 1-based (row, col).
IImageProperties VisibleBox(int32_t row, int32_t col) {
  auto box = std::make_shared<TCommentProperties>(
      TClientAnchor::Create(TZozAnchorType::MoveAndResize, row, 10, col, 20, row + 4, 30, col + 3, 40), u"", u"",
      TCropArea::Create(), -1, 0, 65536, 0, true, true, false, false, false, false, true, false, u"", u"", u"",
      false, nullptr, false, nullptr, nullptr, false, false, nullptr, false, true, 0);
  return box;
}

TEST(ExcelFileComments, NumberedInColumnOrderAndReplacedOnlyWhereAsked) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.CommentRowCount(), 0);
  xls.SetComment(3, 5, TRichString(u"on E"), u"Ann", nullptr, true);
  xls.SetComment(3, 2, TRichString(u"on B"), u"Bob", nullptr, true);
  EXPECT_EQ(xls.CommentRowCount(), 3);
  EXPECT_EQ(xls.CommentCountRow(3), 2);
  EXPECT_EQ(xls.CommentCountRow(2), 0);
  EXPECT_EQ(xls.CommentCountRow(50), 0);
  EXPECT_EQ(xls.GetCommentRowCol(3, 1), 2);
  EXPECT_EQ(xls.GetCommentRowCol(3, 2), 5);
  EXPECT_EQ(Text(xls.GetCommentRow(3, 1)), "on B");
  EXPECT_EQ(Text(xls.GetComment(3, 5)), "on E");
  EXPECT_TRUE(xls.GetComment(3, 4).IsEmpty());
  EXPECT_EQ(xls.GetCommentProperties(3, 4), nullptr);

  // A second text without box replaces only the text: author and box stay.
  const TClientAnchor boxBefore = xls.GetCommentProperties(3, 5)->FAnchor;
  xls.SetComment(3, 5, TRichString(u"on E again"), u"Someone else", nullptr, true);
  EXPECT_EQ(Text(xls.GetComment(3, 5)), "on E again");
  EXPECT_EQ(xls.GetCommentAuthor(3, 5), u"Ann");
  EXPECT_EQ(xls.GetCommentProperties(3, 5)->FAnchor, boxBefore);

  // With a box the comment is made anew in the same place.
  xls.SetComment(3, 5, TRichString(u"boxed"), u"Cid", VisibleBox(1, 1), true);
  EXPECT_EQ(xls.CommentCountRow(3), 2);
  EXPECT_EQ(xls.GetCommentAuthor(3, 5), u"Cid");

  // By position: the text only, or a new box that keeps the author.
  xls.SetCommentRow(3, 2, TRichString(u"by position"), nullptr, true);
  EXPECT_EQ(Text(xls.GetComment(3, 5)), "by position");
  xls.SetCommentRow(3, 2, TRichString(u"by position, boxed"), VisibleBox(2, 2), true);
  EXPECT_EQ(Text(xls.GetComment(3, 5)), "by position, boxed");
  EXPECT_EQ(xls.GetCommentAuthor(3, 5), u"Cid");
  EXPECT_EQ(xls.GetCommentPropertiesRow(3, 2)->FAnchor.FRow1, 2);

  // Removing: an empty text with the flag; nothing happens on a cell without one.
  xls.SetComment(4, 4, TRichString(), u"x", nullptr, true);
  EXPECT_EQ(xls.CommentRowCount(), 3);
  xls.SetComment(3, 2, TRichString(), u"", nullptr, true);
  xls.SetCommentRow(3, 1, TRichString(), nullptr, true);
  EXPECT_EQ(xls.CommentCountRow(3), 0);
  EXPECT_EQ(xls.CommentRowCount(), 3);
  // Without the flag an empty text is a comment of its own, with the standard box.
  xls.SetComment(2, 2, TRichString(), u"Dee", nullptr, false);
  EXPECT_EQ(xls.CommentCountRow(2), 1);
  EXPECT_TRUE(xls.GetCommentProperties(2, 2)->Get_Hidden());
}

TEST(ExcelFileComments, ANewBoxNeverCostsTheCommentItsTextOrAuthor) {
  DAziZada xls;
  xls.NewFile(1);
  const TRichString rich(u"Check the units", std::vector<TRTFRun>{TRTFRun::Create(6, Font(u"Arial", TZozFontStyles::Bold))});
  xls.SetComment(4, 3, rich, u"Teacher", nullptr, false);
  xls.SetComment(6, 2, TRichString(), u"Quiet", nullptr, false);

  // The box by cell: text, runs and author stay; the box is the one given.
  xls.SetCommentProperties(4, 3, VisibleBox(2, 5));
  EXPECT_EQ(xls.GetComment(4, 3), rich);
  EXPECT_EQ(xls.GetCommentAuthor(4, 3), u"Teacher");
  ICommentProperties box = xls.GetCommentProperties(4, 3);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->Get_Hidden());
  EXPECT_EQ(box->FAnchor, VisibleBox(2, 5)->FAnchor);
  // What was read is a copy: changing it changes nothing until set back.
  box->Set_Hidden(true);
  EXPECT_FALSE(xls.GetCommentProperties(4, 3)->Get_Hidden());
  xls.SetCommentProperties(4, 3, box);
  EXPECT_TRUE(xls.GetCommentProperties(4, 3)->Get_Hidden());

  // By position, on a comment whose text is empty: it stays, with its author.
  xls.SetCommentPropertiesRow(6, 1, VisibleBox(7, 7));
  EXPECT_EQ(xls.CommentCountRow(6), 1);
  EXPECT_EQ(xls.GetCommentAuthor(6, 2), u"Quiet");
  EXPECT_EQ(xls.GetCommentPropertiesRow(6, 1)->FAnchor.FCol1, 7);

  // Picture properties that are not a box lend their anchor to the standard box.
  auto picture = std::make_shared<TImageProperties>(VisibleBox(9, 9)->FAnchor, u"", u"named");
  xls.SetCommentProperties(6, 2, picture);
  box = xls.GetCommentProperties(6, 2);
  EXPECT_EQ(box->FAnchor, picture->FAnchor);
  EXPECT_EQ(box->FShapeName, u"named");
  EXPECT_TRUE(box->Get_Hidden());
  EXPECT_EQ(xls.GetCommentAuthor(6, 2), u"Quiet");

  // A cell without comment gets an empty one with the box.
  xls.SetCommentProperties(8, 1, nullptr);
  EXPECT_EQ(xls.CommentCountRow(8), 1);
  EXPECT_TRUE(xls.GetComment(8, 1).IsEmpty());
}

TEST(ExcelFileComments, StandardBoxRightOfTheMergedBlockAndInsideRowOne) {
  DAziZada xls;
  xls.NewFile(1);
  xls.Workbook().Sheets().Item(0).MergedCells->MergeCells(4, 1, 5, 3, false);  // B5:D6
  xls.SetComment(5, 2, TRichString(u"merged"), u"", nullptr, false);
  ICommentProperties box = xls.GetCommentProperties(5, 2);
  EXPECT_EQ(box->FAnchor.FCol1, 5);
  EXPECT_EQ(box->FAnchor.FRow1, 4);
  EXPECT_EQ(box->FAnchor.FAnchorType, TZozAnchorType::DontMoveAndDontResize);
  EXPECT_TRUE(box->Get_Hidden());

  xls.SetComment(1, 1, TRichString(u"top"), u"", nullptr, false);
  box = xls.GetCommentProperties(1, 1);
  EXPECT_EQ(box->FAnchor.FRow1, 1);
  EXPECT_EQ(box->FAnchor.FCol1, 2);

  // The box is measured with the sheet's own sizes: 130 pixels fit into a
  // wide column, and 75 pixels into a tall row.
  xls.SetColWidth(9, 60 * 256);
  xls.SetRowHeight(9, 2000);
  xls.SetComment(10, 8, TRichString(u"wide"), u"", nullptr, false);
  box = xls.GetCommentProperties(10, 8);
  EXPECT_EQ(box->FAnchor.FCol1, 9);
  EXPECT_EQ(box->FAnchor.FCol2, 9);
  EXPECT_EQ(box->FAnchor.FRow1, 9);
  EXPECT_EQ(box->FAnchor.FRow2, 9);
}

TEST(ExcelFileComments, ChecksComeInOrderWithTheirMessagesAndChangeNothing) {
  const std::string noFile = "There is no open file.";
  const std::string row0 = "Invalid row index: \"0\"";
  const std::string rowPast = "Invalid row index: \"" + std::to_string(TZozConsts::Max_Rows() + 2) + "\"";
  const std::string colPast = "Invalid column index: \"" + std::to_string(TZozConsts::Max_Columns() + 2) + "\"";
  const std::string noElements = "Invalid value for parameter \"CommentIndex\": 1 There are no elements in the list.";
  const std::string outside = "Invalid value for parameter \"CommentIndex\": 3 is not on the range 1 - 2";

  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.CommentRowCount(); }), noFile);
  EXPECT_EQ(MessageOf([&] { closed.GetComment(0, 0); }), noFile);
  EXPECT_EQ(MessageOf([&] { closed.SetCommentRow(0, 0, TRichString(), nullptr, true); }), noFile);

  DAziZada xls;
  xls.NewFile(1);
  xls.SetComment(2, 1, TRichString(u"a"), u"A", nullptr, true);
  xls.SetComment(2, 3, TRichString(u"c"), u"C", nullptr, true);
  const int32_t pastRow = TZozConsts::Max_Rows() + 2, pastCol = TZozConsts::Max_Columns() + 2;
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"count of row 0", [&] { xls.CommentCountRow(0); }, row0},
      {"row before column", [&] { xls.GetComment(0, pastCol); }, row0},
      {"column", [&] { xls.GetCommentProperties(2, pastCol); }, colPast},
      {"row past the sheet", [&] { xls.SetComment(pastRow, 1, TRichString(u"x"), u"", nullptr, true); }, rowPast},
      {"index in a row without comments", [&] { xls.GetCommentRow(5, 1); }, noElements},
      {"index past the row", [&] { xls.GetCommentRowCol(2, 3); }, outside},
      {"index past the row, setting", [&] { xls.SetCommentRow(2, 3, TRichString(), nullptr, true); }, outside},
      {"index 0, properties",
       [&] { xls.SetCommentPropertiesRow(2, 0, VisibleBox(1, 1)); },
       "Invalid value for parameter \"CommentIndex\": 0 is not on the range 1 - 2"},
      {"index, reading the box", [&] { xls.GetCommentPropertiesRow(9, 1); }, noElements},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf(c.call), c.message) << c.what;
  // The last row and column of the sheet are fine.
  EXPECT_NO_THROW(xls.GetComment(pastRow - 1, pastCol - 1));
  EXPECT_EQ(xls.CommentRowCount(), 2);
  EXPECT_EQ(Text(xls.GetComment(2, 3)), "c");
  EXPECT_EQ(xls.GetCommentAuthor(2, 1), u"A");

  // A comment on the sheet's last cell gets a box kept inside the sheet.
  xls.SetComment(pastRow - 1, pastCol - 1, TRichString(u"edge"), u"", nullptr, false);
  const TClientAnchor edge = xls.GetCommentProperties(pastRow - 1, pastCol - 1)->FAnchor;
  EXPECT_EQ(edge.FRow2, pastRow - 1);
  EXPECT_EQ(edge.FCol2, pastCol - 1);
  EXPECT_EQ(xls.CommentRowCount(), pastRow - 1);
}

TEST(ExcelFileComments, CommentsOnAnswerCellsSurviveAnInsertedColumnAndTheSave) {
  TTempFolder folder;
  const TRichString feedback(u"Bonne r\u00e9ponse",
                             std::vector<TRTFRun>{TRTFRun::Create(0, Font(u"Calibri", TZozFontStyles::Bold)),
                                                  TRTFRun::Create(6, Font(u"Calibri", TZozFontStyles::Italic))});
  {
    DAziZada xls;
    xls.NewFile(1);
    xls.SetCellValue(1, 1, UString(u"Answer"), -1);
    xls.SetCellValue(2, 1, UString(u"Photosynthesis needs light"), -1);
    xls.SetCellValue(3, 1, UString(u"Mitochondria"), -1);
    xls.SetComment(2, 1, feedback, u"Ms. Okafor", nullptr, false);
    xls.SetComment(3, 1, TRichString(u"Say why"), u"", nullptr, false);
    xls.SetComment(3, 2, TRichString(u"Shown"), u"Mr. Lind", VisibleBox(3, 4), false);
    // A column inserted before the answers moves the comments with them.
    xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftColRight,
                           TRangeCopyMode::None);
    EXPECT_TRUE(xls.GetComment(2, 1).IsEmpty());
    EXPECT_EQ(xls.GetComment(2, 2), feedback);
    EXPECT_EQ(xls.GetCommentRowCol(3, 2), 3);
    EXPECT_EQ(xls.GetCommentProperties(3, 3)->FAnchor.FCol1, 5);
    xls.Save(folder.File("scored.xlsx"));
  }

  if (::testing_support::PythonHasModule(kPython, "openpyxl")) {
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_cell_comments",
                                                 ReadBytes(folder.Path / "scored.xlsx"), out));
    using ::testing_support::Utf16Hex;
    // openpyxl turns an empty author element into the text "None".
    const std::vector<std::string> expected = {
        "Sheet1\tB2\t" + Utf16Hex(u"Ms. Okafor") + "\t" + Utf16Hex(u"Bonne r\u00e9ponse"),
        "Sheet1\tB3\t" + Utf16Hex(u"None") + "\t" + Utf16Hex(u"Say why"),
        "Sheet1\tC3\t" + Utf16Hex(u"Mr. Lind") + "\t" + Utf16Hex(u"Shown"),
    };
    EXPECT_EQ(SplitLines(out), expected) << out;
  }

  DAziZada copy;
  copy.Open(folder.File("scored.xlsx"));
  EXPECT_EQ(copy.CommentRowCount(), 3);
  EXPECT_EQ(copy.GetComment(2, 2), feedback);
  EXPECT_EQ(copy.GetCommentAuthor(2, 2), u"Ms. Okafor");
  EXPECT_EQ(Text(copy.GetComment(3, 2)), "Say why");
  EXPECT_EQ(copy.GetCommentAuthor(3, 2), u"");
  EXPECT_EQ(copy.GetCommentAuthor(3, 3), u"Mr. Lind");
  EXPECT_TRUE(copy.GetCommentProperties(2, 2)->Get_Hidden());
  ICommentProperties shown = copy.GetCommentProperties(3, 3);
  EXPECT_FALSE(shown->Get_Hidden());
  EXPECT_EQ(shown->FAnchor.FRow1, 3);
  EXPECT_EQ(shown->FAnchor.FCol1, 5);
  EXPECT_EQ(shown->FAnchor.FRow2, 7);
  EXPECT_EQ(shown->FAnchor.FCol2, 8);
}

} }  // namespace
}  // namespace dedodiv
