// The write-back on a workbook that refuses the column for the replies: an
// array formula or a data table runs across the column the insertion
// would split. The teacher reads why in the caption language, the column
// named, and no copy is written.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>

#include "app/main_form.h"
#include "app/open_excel2.h"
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

TEST(WriteBackRefusedInsert, TheTeacherReadsWhyAndNoCopyIsWritten) {
  const TCase cases[] = {
      {"array, English", false, false,
       "Failed to write Excel: The column for the replies cannot be inserted at C:C: an array formula there spans "
       "that column, and only a whole array formula can be moved. Nothing was saved."},
      {"array, Japanese", false, true,
       "Excelへの書き込みに失敗しました: 回答用の列をC:Cに挿入できません。そこにある配列数式がこの列をまたいでおり、"
       "配列数式は全体でしか移動できません。何も保存していません。"},
      {"data table, English", true, false,
       "Failed to write Excel: The column for the replies cannot be inserted at C:C: a data table there spans that "
       "column, and only a whole data table can be moved. Nothing was saved."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::filesystem::path book = dir.Path() / "answers.xlsx";
    MakeAnswers(book, c.dataTable);
    auto dialogs = std::make_shared<TFakeDialogs>();
    TWorkbenchServices services = TestServices(dir.Path(), dialogs);
    services.CreateWorkbook = [] { return std::make_unique<dedodiv::DAziZada>(); };
    auto form = std::make_unique<TForm1>(services);
    if (c.japanese) form->CheckBox2->click();
    dialogs->FileToOpen = QString::fromStdString(book.string());
    dialogs->OnModal = [](QDialog& d) {
      auto& picker = dynamic_cast<Topen_excel2&>(d);
      picker.Button1->click();
      FinishWorkers();
      picker.StringGrid1SelectCell(1, 1);
      picker.StringGrid1SelectCell(1, 5);
      picker.Button2->click();
    };
    form->Button11->click();
    FinishWorkers();
    ASSERT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
    form->Ans_Questions = QStringList{"", "R2", "R3", "R4", "R5", "R6"};
    ASSERT_TRUE(form->CheckBox1->isChecked());
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(dialogs->Messages, QStringList({QString::fromUtf8(c.message)}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "answers2.xlsx"));
  }
}

}  // namespace
