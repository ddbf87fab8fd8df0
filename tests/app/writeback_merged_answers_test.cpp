// The write-back on answers merged with the cells where their replies go:
// a merged area would grow over the new column (or cover the next one) and
// hide the replies. The teacher is asked, naming the merged cells; yes
// unmerges them in the copy, so that every reply shows, as LibreOffice reads
// the copy (tests/peers/libreoffice_merged_cells.py); no writes nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/support/workbench_fixture.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "support/peer_script.h"

namespace {

using dedodiv::api_test::ReadBytes;
using dedodiv::api_test::SplitLines;

const std::string kPython = "/usr/bin/python3";

// Answers in C2:C9 with scores beside them in E, a title merged over A1:F1
// and a note merged over F3:G3. With `allRows` every answer is merged over
// C:D; else C4:D5 (two rows) and C7:D7 are.
void MakeAnswers(const std::filesystem::path& path, bool allRows) {
  dedodiv::DAziZada xls;
  xls.NewFile(1);
  xls.SetCellValue(1, 1, dedodiv::UString(u"Title"), -1);
  xls.MergeCells(1, 1, 1, 6);
  xls.SetCellValue(3, 6, dedodiv::UString(u"note"), -1);
  xls.MergeCells(3, 6, 3, 7);
  for (int32_t row = 2; row <= 9; ++row) {
    if (row != 5) xls.SetCellValue(row, 3, dedodiv::UString(u"answer ") + char16_t(u'0' + row), -1);
    xls.SetCellValue(row, 5, double(row), -1);
    if (allRows) xls.MergeCells(row, 3, row, 4);
  }
  if (!allRows) {
    xls.MergeCells(4, 3, 5, 4);
    xls.MergeCells(7, 3, 7, 4);
  }
  xls.Save(dedodiv::UString(path.u16string()));
}

// The merged areas of the copy as the library reads it back, as A1 ranges.
std::set<std::string> MergedAreas(const std::filesystem::path& copy) {
  dedodiv::DAziZada xls;
  xls.Open(dedodiv::UString(copy.u16string()));
  std::set<std::string> areas;
  for (int32_t i = 1; i <= xls.Get_CellMergedListCount(); ++i) areas.insert(ToUtf8(xls.CellMergedList(i).CellRef()));
  return areas;
}

// The cell's column letter and row, as "D7".
std::string Cell(char column, int row) { return std::string(1, column) + std::to_string(row); }

// True when `cell` lies in `area` ("C7:E7") but is not its first cell.
bool Covers(const std::string& area, const std::string& cell) {
  const size_t colon = area.find(':');
  const std::string first = area.substr(0, colon), last = area.substr(colon + 1);
  const auto row = [](const std::string& a) { return std::stoi(a.substr(1)); };
  return cell != first && cell[0] >= first[0] && cell[0] <= last[0] && row(cell) >= row(first) &&
         row(cell) <= row(last);
}

struct TCase {
  const char* name;
  const char* book;
  bool insertColumn;
  bool allRows;
  bool yes;
  bool japanese;
  const char* question;
  // With yes: the merged areas of the copy; the replies are in column D.
  std::set<std::string> merged;
};

TEST(WriteBackMergedAnswers, TheTeacherIsAskedAndEveryReplyShows) {
  const TCase cases[] = {
      {"insert, yes, xlsx", "answers.xlsx", true, false, true, false,
       "The merged cells C4:D5, C7:D7 run across the place where the column for the replies goes in (between columns "
       "C and D): they would grow over the new column and hide the replies in it. Unmerge them in the copy, so that "
       "every reply shows? The answers keep their cells in column C; the workbook itself stays as it is. No writes "
       "nothing.",
       // The title grows over the new column as Insert Column makes it; the
       // two-row answer keeps its rows; the note moves right.
       {"A1:G1", "C4:C5", "G3:H3"}},
      {"insert, yes, xls", "answers.xls", true, false, true, false, nullptr, {"A1:G1", "C4:C5", "G3:H3"}},
      {"insert, no, Japanese", "answers.xlsx", true, false, false, true,
       "結合セルC4:D5、C7:D7は、回答用の列を挿入する位置（C列とD列の間）をまたいでいるため、挿入した列に広がって、"
       "そこに書くGPTの回答を隠してしまいます。コピーではこれらのセルの結合を解除して、すべての回答が見えるように"
       "しますか？ 生徒の回答はC列のセルに残り、元のブックは変わりません。「いいえ」を選ぶと何も書き込みません。",
       {}},
      {"every row merged, no", "answers.xlsx", true, true, false, false,
       "The merged cells C2:D2, C3:D3, C4:D4, C5:D5, C6:D6 and 3 more run across the place where the column for the "
       "replies goes in (between columns C and D): they would grow over the new column and hide the replies in it. "
       "Unmerge them in the copy, so that every reply shows? The answers keep their cells in column C; the workbook "
       "itself stays as it is. No writes nothing.",
       {}},
      {"next column, yes, xls", "answers.xls", false, false, true, false,
       "The merged cells C4:D5, C7:D7 cover cells of column D, where the replies go, and would hide those replies. "
       "Unmerge them in the copy, so that every reply shows? The workbook itself stays as it is. No writes nothing.",
       {"A1:F1", "C4:C5", "F3:G3"}},
  };
  const bool libreOffice = ::testing_support::PythonHasModule(kPython, "uno") && access("/usr/bin/soffice", X_OK) == 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::filesystem::path book = dir.Path() / c.book;
    MakeAnswers(book, c.allRows);
    auto dialogs = std::make_shared<TFakeDialogs>();
    auto form = ImportedWithReplies(dir.Path(), book, dialogs, 3, 2, 9);
    if (c.japanese) form->CheckBox2->click();
    form->CheckBox1->setChecked(c.insertColumn);
    dialogs->Answers = {c.yes};
    form->Button12->click();
    FinishWorkers();
    ASSERT_EQ(dialogs->Questions.size(), 1);
    if (c.question != nullptr) EXPECT_EQ(dialogs->Questions[0], QString::fromUtf8(c.question));
    EXPECT_EQ(dialogs->Buttons, QStringList({c.japanese ? "はい/いいえ" : "Yes/No"}));
    const std::filesystem::path copy = dir.Path() / (book.stem().string() + "2" + book.extension().string());
    if (!c.yes) {
      EXPECT_FALSE(std::filesystem::exists(copy));
      EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
      EXPECT_EQ(MemoLines(form->Memo2).last(), c.japanese ? "[write] 何も保存していません。セルは何も変えていません。"
                                                          : "[write] Nothing was saved, and no cell was changed.");
      continue;
    }
    EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
    const QStringList output = MemoLines(form->Memo2);
    EXPECT_TRUE(output.contains("[write] The cells C4:D5 were unmerged in the copy, C4:C5 staying merged, so that "
                                "their replies in column D show."))
        << output.join("\n").toStdString();
    EXPECT_TRUE(output.contains("[write] The cells C7:D7 were unmerged in the copy, so that their replies in column D "
                                "show."));
    EXPECT_EQ(MergedAreas(copy), c.merged);
    if (!libreOffice) continue;
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "libreoffice_merged_cells", ReadBytes(copy), out));
    const std::vector<std::string> lines = SplitLines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "done") << out;
    std::set<std::string> areas;
    for (const std::string& line : lines)
      if (line.rfind("merged\t", 0) == 0) areas.insert(line.substr(7));
    EXPECT_EQ(areas, c.merged) << out;
    for (int row = 2; row <= 9; ++row) {
      const std::string reply = Cell('D', row);
      const std::string text = "R" + std::to_string(row);
      EXPECT_NE(std::find(lines.begin(), lines.end(),
                          reply + "\t" + ::testing_support::Utf16Hex(std::u16string(text.begin(), text.end()))),
                lines.end())
          << reply << "\n" << out;
      for (const std::string& area : areas) EXPECT_FALSE(Covers(area, reply)) << area << " hides " << reply;
    }
    // The answers and the scores are where the column put them.
    const char scores = c.insertColumn ? 'F' : 'E';
    EXPECT_NE(std::find(lines.begin(), lines.end(), Cell(scores, 7) + "\t" + ::testing_support::Utf16Hex(u"7")),
              lines.end())
        << out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "C7\t" + ::testing_support::Utf16Hex(u"answer 7")), lines.end())
        << out;
  }
}

}  // namespace
