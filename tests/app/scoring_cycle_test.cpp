// The workbench's whole job on a real workbook: the range picker opens an
// xlsx made by python3-xlsxwriter, the import takes the chosen answer
// column, a batch against the local server scores each answer, and the
// write-back saves a copy with the replies in a new column beside the
// answers. The copy is read back through the library.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/main_form.h"
#include "app/open_excel2.h"
#include "app/support/workbench_fixture.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "support/local_http_server.h"

namespace {

std::vector<char> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScoringCycle : public ::testing::Test {
 protected:
  ScoringCycle()
      : server([](const TLocalHttpServer::Request& r) {
          const auto items = ResponsesInputItems(r.Body);
          const std::string answer = items.empty() ? std::string() : items.back().second;
          return TLocalHttpServer::Reply{200, ResponsesReplyJson("Score for " + answer), "application/json"};
        }),
        root(server.Root()) {
    dir.WriteBytes("config.txt", "sk-good");
    book = dir.Path() / "answers.xlsx";
    std::filesystem::copy_file(std::string(MARKVANE_FIXTURES) + "/writeback_xlsxwriter.xlsx", book);
  }

  std::unique_ptr<TForm1> Make() {
    TWorkbenchServices services = TestServices(dir.Path(), dialogs);
    services.CreateWorkbook = [] { return std::make_unique<dedodiv::DAziZada>(); };
    return std::make_unique<TForm1>(services);
  }

  // The picker opens the workbook; the user clicks the first and the last
  // answer (grid rows and columns count from 0) and accepts.
  void PickAnswers(int firstRow, int lastRow, int col) {
    dialogs->FileToOpen = QString::fromStdString(book.string());
    dialogs->OnModal = [=](QDialog& d) {
      auto& picker = dynamic_cast<Topen_excel2&>(d);
      picker.Button1->click();
      FinishWorkers();
      picker.StringGrid1SelectCell(col, firstRow);
      picker.StringGrid1SelectCell(col, lastRow);
      picker.Button2->click();
    };
  }

  TTempDir dir;
  std::filesystem::path book;
  std::shared_ptr<TFakeDialogs> dialogs = std::make_shared<TFakeDialogs>();
  TLocalHttpServer server;
  TScopedApiRoot root;
};

TEST_F(ScoringCycle, AnswersFromAWorkbookAreScoredAndWrittenBesideThem) {
  const std::vector<char> original = Bytes(book);
  auto form = Make();
  form->Memo1->setPlainText("Score 0-5.");
  form->Button7->click();
  PickAnswers(1, 5, 2);  // C2:C6
  form->Button11->click();
  FinishWorkers();
  ASSERT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
  form->Button2->click();
  FinishWorkers();
  ASSERT_TRUE(form->CheckBox1->isChecked());
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
  EXPECT_EQ(Bytes(book), original) << "the workbook the answers came from is unchanged";

  dedodiv::DAziZada copy;
  copy.Open((dir.Path() / "answers2.xlsx").u16string());
  const auto text = [&](int32_t row, int32_t col) { return ToUtf8(copy.GetCellValue(row, col).ToString().ToString()); };
  EXPECT_EQ(text(2, 4), "Score for Plants make sugar from light");
  EXPECT_EQ(text(3, 4), "Score for Photosynthesis");
  EXPECT_EQ(text(4, 4), "No Answer");  // the blank answer was never sent
  EXPECT_EQ(text(6, 4), "Score for 42");
  // The answers stay; what stood right of them moved one column.
  EXPECT_EQ(text(2, 3), "Plants make sugar from light");
  EXPECT_EQ(text(1, 5), "Points");
  EXPECT_EQ(text(2, 5), "4");
  int32_t xf = -1;
  EXPECT_EQ(copy.GetCellValue(2, 9, xf).AsFormula().Text(), u"=E2*2+G2");
  EXPECT_EQ(copy.GetCellValue(2, 2, 2, xf).AsFormula().Text(), u"=SUM(Points)+Answers!I8");

  // A second write-back never replaces the copy.
  dialogs->Messages.clear();
  const std::vector<char> saved = Bytes(dir.Path() / "answers2.xlsx");
  form->Button12->click();
  FinishWorkers();
  // The message says where the copy is and what to do; nothing the window
  // does not offer.
  EXPECT_EQ(dialogs->Messages, QStringList({"Failed to write Excel: The copy \"" +
                                            QString::fromStdString((dir.Path() / "answers2.xlsx").string()) +
                                            "\" already exists; move or remove it to write the replies again."}));
  EXPECT_EQ(Bytes(dir.Path() / "answers2.xlsx"), saved);
}

// A teacher's .xls, as LibreOffice and gnumeric write them: the picker shows
// it, the import takes the chosen answers, and the replies are written back
// into a copy that is an .xls again, with the answers' neighbours shifted.
TEST_F(ScoringCycle, AnswersAreImportedFromAnXlsWorkbookAndWrittenBackAsXls) {
  for (const char* maker : {"libreoffice", "gnumeric"}) {
    SCOPED_TRACE(maker);
    dialogs->Messages.clear();
    book = dir.Path() / (std::string("answers_") + maker + ".xls");
    std::filesystem::copy_file(std::string(MARKVANE_FIXTURES) + "/xls_writeback_" + maker + ".xls", book);
    const std::vector<char> original = Bytes(book);
    auto form = Make();
    form->Memo1->setPlainText("Score 0-5.");
    form->Button7->click();
    PickAnswers(1, 5, 2);  // C2:C6
    form->Button11->click();
    FinishWorkers();
    ASSERT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
    EXPECT_EQ(form->Ask_Questions, QStringList({"Score 0-5.", "Plants make sugar from light", "Photosynthesis",
                                                "No Answer", "Light to chemical energy, stored as glucose", "42"}));
    form->Button2->click();
    FinishWorkers();
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
    EXPECT_EQ(Bytes(book), original);

    dedodiv::DAziZada copy;
    copy.Open((dir.Path() / (std::string("answers_") + maker + "2.xls")).u16string());
    EXPECT_EQ(copy.Get_FileFormatWhenOpened(), dedodiv::TFileFormats::Xls);
    const auto text = [&](int32_t row, int32_t col) {
      return ToUtf8(copy.GetCellValue(row, col).ToString().ToString());
    };
    EXPECT_EQ(text(2, 4), "Score for Plants make sugar from light");
    EXPECT_EQ(text(4, 4), "No Answer");
    EXPECT_EQ(text(6, 4), "Score for 42");
    EXPECT_EQ(text(2, 3), "Plants make sugar from light");
    EXPECT_EQ(text(1, 5), "Points");
    int32_t xf = -1;
    EXPECT_EQ(copy.GetCellValue(2, 9, xf).AsFormula().Text(), u"=E2*2+G2");
  }
}

// An .xls LibreOffice encrypted with the formats' default password opens
// without asking, and goes the whole road: its copy is encrypted again. In
// the second, LibreOffice enciphered the BOF of the chart on the first of
// two sheets, which the format leaves in clear.
TEST_F(ScoringCycle, AnXlsEncryptedWithTheDefaultPasswordGoesTheWholeRoad) {
  struct Case {
    const char* Fixture;
    int LastRow;
    QStringList Questions;
    const char* FirstReply;
  };
  const Case cases[] = {
      {"libreoffice_default_password", 1, {"", "Encrypted", "73"}, "Score for Encrypted"},
      {"libreoffice_default_password_chart", 3, {"", "1", "2", "3", "4"}, "Score for 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fixture);
    dialogs->Messages.clear();
    book = dir.Path() / (std::string(c.Fixture) + ".xls");
    std::filesystem::copy_file(std::string(MARKVANE_FIXTURES) + "/encrypted/" + c.Fixture + ".xls", book);
    auto form = Make();
    PickAnswers(0, c.LastRow, 0);  // A1 down
    form->Button11->click();
    FinishWorkers();
    ASSERT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
    EXPECT_EQ(form->Ask_Questions, c.Questions);
    form->Button2->click();
    FinishWorkers();
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
    const std::filesystem::path copyPath = dir.Path() / (std::string(c.Fixture) + "2.xls");
    const std::vector<char> bytes = Bytes(copyPath);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("Score for"), std::string::npos)
        << "the copy is not encrypted";
    dedodiv::DAziZada copy;
    copy.Open(copyPath.u16string());
    EXPECT_EQ(ToUtf8(copy.GetCellValue(1, 2).ToString().ToString()), c.FirstReply);
  }
}

// "Add Column for Answers" inserts a whole column, as Insert Column does: the
// widths and column formats of D onward move to E onward, and a merged block
// that reaches below the last used row keeps its shape.
TEST_F(ScoringCycle, TheAnswerColumnIsAWholeColumn) {
  std::filesystem::remove(book);
  std::filesystem::copy_file(std::string(MARKVANE_FIXTURES) + "/writeback_columns_openpyxl.xlsx", book);
  auto form = Make();
  PickAnswers(1, 5, 2);  // C2:C6
  form->Button11->click();
  FinishWorkers();
  ASSERT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
  form->Ans_Questions = QStringList({"", "R2", "R3", "No Answer", "R5", "R6"});
  form->Button12->click();
  FinishWorkers();
  ASSERT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));

  dedodiv::DAziZada original, copy;
  original.Open(book.u16string());
  copy.Open((dir.Path() / "answers2.xlsx").u16string());
  for (int32_t col = 1; col <= 8; ++col) {
    const int32_t from = col < 4 ? col : col - 1;  // D of the copy is the new column
    if (col == 4) continue;
    SCOPED_TRACE(col);
    EXPECT_EQ(copy.GetColWidth(col), original.GetColWidth(from));
    EXPECT_TRUE(copy.GetFormat(copy.GetColFormat(col)) == original.GetFormat(original.GetColFormat(from)));
  }
  EXPECT_EQ(ToUtf8(copy.GetCellValue(2, 4).ToString().ToString()), "R2");
  EXPECT_EQ(ToUtf8(copy.GetCellValue(2, 5).ToString().ToString()), "2");
  EXPECT_EQ(ToUtf8(copy.GetCellValue(20, 5).ToString().ToString()), "Teacher's notes");
  const dedodiv::TSheet& sheet = copy.Workbook().Sheets().Item(0);
  ASSERT_EQ(sheet.MergedCells->CellMergedListCount(), 1);
  const dedodiv::TXlsCellRange merged = sheet.CellMergedList(0);
  EXPECT_EQ(std::vector<int>({merged.Top, merged.Left, merged.Bottom, merged.Right}),
            std::vector<int>({20, 5, 25, 6}));  // E20:F25
}

}  // namespace
