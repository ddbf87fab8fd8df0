// The write-back on a workbook that refuses the column for the replies: an
// array formula or a data table runs across the column the insertion
// would split. The teacher reads why and what to do in the caption
// language, in a warning naming the column and the block, and no copy is
// written; writing into the next column as it is, as the warning offers,
// works.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>

#include "app/main_form.h"
#include "app/support/workbench_fixture.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/formula_contents.h"

namespace {

// Answers in B2:B6 and, beside them, a block over B8:D8 (C is where the
// replies' column goes).
void MakeAnswers(const std::filesystem::path& path, bool dataTable) {
  dedodiv::DAziZada xls;
  xls.NewFile(1);
  for (int32_t row = 2; row <= 6; ++row)
    xls.SetCellValue(row, 2, dedodiv::UString(u"answer ") + char16_t(u'0' + row), -1);
  if (dataTable) {
    // A one-row-input table: A10 the input, B8:D8 the values to try, A9 the
    // formula, results in B9:D9.
    xls.SetCellValue(10, 1, 1.0, -1);
    for (int32_t col = 2; col <= 4; ++col) xls.SetCellValue(8, col, double(col), -1);
    xls.SetCellValue(9, 1, dedodiv::TCellValue(dedodiv::TFormula::Create(u"=A10*2")), -1);
    xls.SetWhatIfTable(dedodiv::TXlsCellRange::Create(9, 2, 9, 4), dedodiv::TCellAddress::Create(10, 1),
                       dedodiv::TCellAddress());
  } else {
    xls.SetCellValue(8, 2,
                     dedodiv::TCellValue(dedodiv::TFormula::Create(u"{=ROW(A1:C1)*2}", {},
                                                                   dedodiv::TFormulaSpan::Create(1, 3, true))),
                     -1);
  }
  xls.Save(dedodiv::UString(path.u16string()));
}

struct TCase {
  const char* name;
  bool dataTable;
  bool japanese;
  const char* message;
};

// The refusal is a warning that names the block and the two ways on.
TEST(WriteBackRefusedInsert, TheTeacherReadsWhyAndWhatToDoAndNoCopyIsWritten) {
  const TCase cases[] = {
      {"array, English", false, false,
       "Failed to write Excel: The column for the replies cannot be inserted at C:C: an array formula there (B8:D8) "
       "spans that column, and only a whole array formula can be moved. Nothing was saved. To write the replies, "
       "move that array formula in Excel so that it no longer runs across columns B and C, save the workbook, and "
       "write the replies back again. Or uncheck \"Add Column for Answers\" and write the replies back again: they "
       "then go into column C as it is, and you are asked first if any of its cells in the rows of the answers hold "
       "data."},
      {"array, Japanese", false, true,
       "Excelへの書き込みに失敗しました: 回答用の列をC:Cに挿入できません。そこにある配列数式（B8:D8）がこの列をまたいで"
       "おり、配列数式は全体でしか移動できません。何も保存していません。回答を保存するには、Excelでその配列数式をB列と"
       "C列をまたがない位置に移動してブックを保存してから、もう一度回答を保存してください。または「回答を保存するため"
       "Excelを１列増やす」をオフにしてもう一度回答を保存すると、GPTの回答はC列にそのまま書き込まれます（生徒の回答の"
       "行にあるそのセルにデータがあれば、先に確認します）。"},
      {"data table, English", true, false,
       "Failed to write Excel: The column for the replies cannot be inserted at C:C: a data table there (B9:D9) spans "
       "that column, and only a whole data table can be moved. Nothing was saved. To write the replies, move that "
       "data table in Excel so that it no longer runs across columns B and C, save the workbook, and write the "
       "replies back again. Or uncheck \"Add Column for Answers\" and write the replies back again: they then go "
       "into column C as it is, and you are asked first if any of its cells in the rows of the answers hold data."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::filesystem::path book = dir.Path() / "answers.xlsx";
    MakeAnswers(book, c.dataTable);
    auto dialogs = std::make_shared<TFakeDialogs>();
    auto form = ImportedWithReplies(dir.Path(), book, dialogs, 2, 2, 6);
    if (c.japanese) form->CheckBox2->click();
    ASSERT_TRUE(form->CheckBox1->isChecked());
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(dialogs->Messages, QStringList({QString::fromUtf8(c.message)}));
    EXPECT_EQ(dialogs->Warnings, dialogs->Messages);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "answers2.xlsx"));

    // The way on the warning names: the replies go into column C as it is,
    // which holds nothing in the answers' rows; the block stays whole.
    dialogs->Messages.clear();
    form->CheckBox1->setChecked(false);
    form->Button12->click();
    FinishWorkers();
    EXPECT_TRUE(dialogs->Questions.isEmpty());
    ASSERT_EQ(FirstLines(dialogs->Messages).value(0),
              c.japanese ? "データがExcelに出力されました" : "Data has been exported to Excel.");
    dedodiv::DAziZada copy;
    copy.Open(dedodiv::UString((dir.Path() / "answers2.xlsx").u16string()));
    for (int32_t row = 2; row <= 6; ++row)
      EXPECT_EQ(copy.GetCellValue(row, 3).ToString().ToString(), u"R" + std::u16string(1, char16_t(u'0' + row)));
    const int32_t blockRow = c.dataTable ? 9 : 8;
    for (int32_t col = 2; col <= 4; ++col) {
      const dedodiv::TCellValue cell = copy.GetCellValue(blockRow, col);
      ASSERT_TRUE(cell.IsFormula()) << col;
      EXPECT_EQ(cell.AsFormula().Span.ColSpan(), 3) << col;
    }
  }
}

// Without the new column, replies that would land on a block's cells are
// refused before anything is written, naming the cells.
TEST(WriteBackRefusedInsert, RepliesOntoABlockAreRefusedNamingTheCells) {
  TTempDir dir;
  const std::filesystem::path book = dir.Path() / "answers.xlsx";
  MakeAnswers(book, false);
  auto dialogs = std::make_shared<TFakeDialogs>();
  auto form = ImportedWithReplies(dir.Path(), book, dialogs, 2, 2, 8);  // the array's first cell included
  form->CheckBox1->setChecked(false);
  form->Button12->click();
  FinishWorkers();
  EXPECT_TRUE(dialogs->Questions.isEmpty());
  EXPECT_EQ(dialogs->Warnings,
            QStringList({"Failed to write Excel: The replies cannot be written into C8: those cells belong to an "
                         "array formula or a data table, which only changes whole. Nothing was saved. Check \"Add "
                         "Column for Answers\" to write the replies into a new column, or move the array formula or "
                         "data table out of column C in Excel, save the workbook, and write the replies back again."}));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "answers2.xlsx"));
}

}  // namespace
