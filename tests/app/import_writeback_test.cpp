#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QTableView>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/main_form.h"
#include "app/open_excel2.h"
#include "app/support/workbench_fixture.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "support/local_http_server.h"

namespace {

using dedodiv::TCellValue;

class ImportAndWriteBack : public ::testing::Test {
 protected:
  ImportAndWriteBack() {
    book = (dir.Path() / "answers.xlsx").string();
    dir.WriteBytes("answers.xlsx", "stand-in");  // the import checks that the file exists
    TFakeSheet sheet;
    sheet.Cells[{1, 2}] = TCellValue::FromString(u"Answer");
    sheet.Cells[{1, 3}] = TCellValue::FromString(u"Note");
    sheet.Cells[{2, 2}] = TCellValue::FromString(u"Plants make sugar");
    sheet.Cells[{3, 2}] = TCellValue::FromNumber(42.5);
    // row 4 empty
    sheet.Cells[{5, 2}] = TCellValue::FromString(u"光合成です");
    sheet.Cells[{6, 2}] = TCellValue::FromBoolean(true);
    sheet.Cells[{2, 3}] = TCellValue::FromString(u"keep-C2");
    sheet.Cells[{7, 3}] = TCellValue::FromString(u"keep-C7");
    disk->Files[U16(book)] = sheet;
  }

  static std::u16string U16(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }

  std::unique_ptr<TForm1> Make() { return std::make_unique<TForm1>(TestServices(dir.Path(), dialogs, disk)); }

  // The user opens the workbook in the picker, clicks two cells and accepts.
  void PickRange(int firstRow, int firstCol, int lastRow, int lastCol, bool accept = true) {
    dialogs->FileToOpen = QString::fromStdString(book);
    dialogs->OnModal = [=](QDialog& d) {
      auto& picker = dynamic_cast<Topen_excel2&>(d);
      picker.Button1->click();
      FinishWorkers();
      picker.StringGrid1SelectCell(firstCol, firstRow);
      picker.StringGrid1SelectCell(lastCol, lastRow);
      if (accept) picker.Button2->click();
    };
  }

  TTempDir dir;
  std::string book;
  std::shared_ptr<TFakeDialogs> dialogs = std::make_shared<TFakeDialogs>();
  std::shared_ptr<TFakeDisk> disk = std::make_shared<TFakeDisk>();
};

TEST_F(ImportAndWriteBack, PickerShowsTheSheetAndTakesFirstAndLastCell) {
  Topen_excel2 picker(TestServices(dir.Path(), dialogs, disk));
  EXPECT_EQ(picker.windowTitle(), "Identifying the answer on Excel.");
  EXPECT_EQ(picker.size(), QSize(1000, 480));
  EXPECT_EQ(picker.StringGrid1->geometry(), QRect(40, 24, 577, 417));
  EXPECT_FALSE(picker.Button2->isEnabled());
  dialogs->FileToOpen = QString::fromStdString(book);
  picker.Button1->click();
  FinishWorkers();
  EXPECT_EQ(dialogs->Filters, QStringList({"Excel Files (*.xls *.xlsx *.xlsm)"}));
  const auto* model = picker.StringGrid1->model();
  EXPECT_EQ(model->rowCount(), 7);
  EXPECT_EQ(model->columnCount(), 3);
  EXPECT_EQ(model->index(2, 1).data().toString(), "42.5");
  EXPECT_EQ(model->index(5, 1).data().toString(), "TRUE");

  picker.StringGrid1SelectCell(1, 1);
  EXPECT_EQ(picker.Label3->text(), "1 1");
  EXPECT_FALSE(picker.Button1->isEnabled());
  picker.StringGrid1SelectCell(2, 5);  // another column
  EXPECT_EQ(picker.Label4->text(), "5 2");
  EXPECT_TRUE(picker.Button2->isEnabled());
  picker.Button2->click();
  EXPECT_EQ(dialogs->Messages, QStringList({"The values of the columns or rows are incorrect."}));
  picker.Japanese = true;  // the main window's captions are Japanese
  picker.Button2->click();
  EXPECT_EQ(dialogs->Messages.last(), "列または行の値が正しくありません。");
  picker.Button4->click();
  EXPECT_TRUE(picker.first_last_flag);
  EXPECT_EQ(picker.Label3->text(), "");
  EXPECT_TRUE(picker.Button1->isEnabled());
  EXPECT_FALSE(picker.Button2->isEnabled());
  picker.StringGrid1SelectCell(1, 1);
  picker.StringGrid1SelectCell(1, 5);
  EXPECT_EQ(std::vector<int>({picker.FValue1, picker.FValue2, picker.FValue3, picker.FValue4}),
            std::vector<int>({2, 2, 6, 2}));

  // Opening another workbook shows only that one.
  disk->Files[u"/other.xlsx"].Cells[{1, 1}] = TCellValue::FromString(u"x");
  dialogs->FileToOpen = "/other.xlsx";
  picker.Button4->click();
  picker.Button1->click();
  FinishWorkers();
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->columnCount(), 1);
}

// Every caption and label of the picker shows whole, whatever the font,
// and the cell shown beside a label starts after it.
TEST_F(ImportAndWriteBack, PickerCaptionsAndLabelsAreNotCut) {
  Topen_excel2 picker(TestServices(dir.Path(), dialogs, disk));
  for (QPushButton* b : {picker.Button1, picker.Button2, picker.Button3, picker.Button4}) {
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
  }
  for (QLabel* l : {picker.Label1, picker.Label2}) {
    EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    EXPECT_EQ(l->x(), 696);
  }
  EXPECT_GT(picker.Label3->x(), picker.Label1->geometry().right());
  EXPECT_GT(picker.Label4->x(), picker.Label2->geometry().right());
  EXPECT_EQ(picker.Label3->y(), picker.Label1->y());
}

// A workbook chosen in the picker and gone before the import is read is
// named, in the caption language.
TEST_F(ImportAndWriteBack, AWorkbookGoneBeforeTheImportIsNamed) {
  auto form = Make();
  dialogs->FileToOpen = QString::fromStdString(book);
  dialogs->OnModal = [this](QDialog& d) {
    auto& picker = dynamic_cast<Topen_excel2&>(d);
    picker.Button1->click();
    FinishWorkers();
    picker.StringGrid1SelectCell(1, 1);
    picker.StringGrid1SelectCell(1, 2);
    std::filesystem::remove(book);
    picker.Button2->click();
  };
  form->Button11->click();
  FinishWorkers();
  ASSERT_EQ(dialogs->Messages.size(), 1);
  EXPECT_EQ(dialogs->Messages[0], "The table holding the answers could not be identified: The workbook "
                                  "\"answers.xlsx\" is no longer in the folder \"" +
                                      QString::fromStdString(dir.Path().string()) +
                                      "\" (it was moved, renamed or deleted); nothing was read from it. Choose it "
                                      "again where it is now.");
}

TEST_F(ImportAndWriteBack, PickerReportsAWorkbookThatCannotBeOpened) {
  Topen_excel2 picker(TestServices(dir.Path(), dialogs, disk));
  dialogs->FileToOpen = "/missing.xlsx";
  picker.Button1->click();
  FinishWorkers();
  ASSERT_EQ(dialogs->Messages.size(), 1);
  EXPECT_TRUE(dialogs->Messages[0].startsWith("Cannot open"));
  EXPECT_EQ(picker.FFileName, "");
}

TEST_F(ImportAndWriteBack, AWorkbookThatCannotBeOpenedClearsTheGridOfTheOneBefore) {
  Topen_excel2 picker(TestServices(dir.Path(), dialogs, disk));
  dialogs->FileToOpen = QString::fromStdString(book);
  picker.Button1->click();
  FinishWorkers();
  picker.StringGrid1SelectCell(1, 1);
  picker.StringGrid1SelectCell(1, 5);
  ASSERT_EQ(picker.StringGrid1->model()->rowCount(), 7);
  picker.Button4->click();
  dialogs->FileToOpen = "/missing.xlsx";
  picker.Button1->click();
  FinishWorkers();
  ASSERT_EQ(dialogs->Messages.size(), 1);
  // Nothing of the workbook before stays to be picked from.
  EXPECT_EQ(picker.StringGrid1->model()->rowCount(), 0);
  EXPECT_EQ(picker.StringGrid1->model()->columnCount(), 0);
  EXPECT_EQ(picker.FFileName, "");
  EXPECT_TRUE(picker.first_last_flag);
  EXPECT_EQ(picker.Label3->text(), "");
  EXPECT_FALSE(picker.Button2->isEnabled());
  EXPECT_TRUE(picker.Button1->isEnabled());
}

TEST_F(ImportAndWriteBack, ImportStoresOneAnswerPerRowAfterTheOnesTyped) {
  auto form = Make();
  form->Memo1->setPlainText("typed answer");
  form->Button1->click();
  form->Memo1->setPlainText("left in the input area");
  PickRange(1, 1, 5, 1);
  form->Button11->click();
  FinishWorkers();
  EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
  EXPECT_EQ(form->Ask_Questions,
            QStringList({"", "typed answer", "Plants make sugar", "42.5", "No Answer", "光合成です", "TRUE"}));
  EXPECT_EQ(MemoText(form->Memo1), "left in the input area");
  EXPECT_EQ(std::vector<int>({form->FValue1, form->FValue2, form->FValue3, form->FValue4}),
            std::vector<int>({2, 2, 6, 2}));
  EXPECT_EQ(form->Edit2->text(), QString("2 2 6 2 ") + QString::fromStdString(book));
  const QStringList lines = MemoLines(form->Memo2);
  EXPECT_EQ(lines.mid(2), QStringList({"[load] rows 2..6, col 2, file=" + QString::fromStdString(book),
                                       "[select] file=" + QString::fromStdString(book), "[select] rows 2..6, col 2"}));
  form->Button11->click();  // the same range again
  FinishWorkers();
  EXPECT_EQ(form->Ask_Questions.size(), 12);
}

// The import's messages in the caption language; leaving the picker
// without a choice is no error and says nothing.
TEST_F(ImportAndWriteBack, ImportChecksTheChoiceWithItsMessages) {
  struct Case {
    std::function<void()> pick;
    QString english;
    QString japanese;
  };
  const Case cases[] = {
      {[this] { dialogs->OnModal = [](QDialog& d) { dynamic_cast<Topen_excel2&>(d).Button3->click(); }; }, "", ""},
      {[this] { dialogs->OnModal = [](QDialog&) {}; }, "", ""},  // closed at once
      {[this] {  // a workbook opened, no cell chosen, closed
         PickRange(1, 1, 5, 1, false);
         dialogs->OnModal = [](QDialog& d) {
           auto& picker = dynamic_cast<Topen_excel2&>(d);
           picker.Button1->click();
           FinishWorkers();
         };
       },
       "", ""},
      {[this] { PickRange(1, 1, 5, 2, false); },
       "The table holding the answers could not be identified: The first column (2) and the last column (3) differ. "
       "Choose the cells in one column.",
       "回答が入った表が特定できませんでした: 開始列(2)と終了列(3)が異なります。同一列を選択してください。"},
      {[this] { PickRange(5, 1, 1, 1, false); },
       "The table holding the answers could not be identified: The last row is before the first row. Check the range "
       "chosen.",
       "回答が入った表が特定できませんでした: 終了行が開始行より小さいです。指定範囲を見直してください。"},
  };
  for (const bool japanese : {false, true}) {
    for (const Case& c : cases) {
      dialogs->Messages.clear();
      auto form = Make();
      if (japanese) form->CheckBox2->click();
      c.pick();
      form->Button11->click();
      FinishWorkers();
      const QString message = japanese ? c.japanese : c.english;
      EXPECT_EQ(dialogs->Messages, message.isEmpty() ? QStringList() : QStringList({message}));
      EXPECT_EQ(form->Ask_Questions.size(), 1);
    }
  }
}

// After an import (and the batch on it), a pick that is left or fails keeps
// the file and range the replies belong to, and the write-back still works.
TEST_F(ImportAndWriteBack, ALeftOrFailedPickKeepsTheEarlierFileAndRange) {
  const QString prefix = "The table holding the answers could not be identified: ";
  struct Case {
    const char* Name;
    std::function<void(QDialog&)> Pick;
    QString Message;  // the last message; "-": none at all; empty: the import's, on "Cannot open"
  };
  const Case cases[] = {
      {"left with its button", [](QDialog& d) { dynamic_cast<Topen_excel2&>(d).Button3->click(); }, "-"},
      {"closed without a choice", [](QDialog&) {}, "-"},
      {"another file that cannot be opened",
       [this](QDialog& d) {
         auto& picker = dynamic_cast<Topen_excel2&>(d);
         dialogs->FileToOpen = "/missing.xlsx";
         picker.Button1->click();
         FinishWorkers();
         picker.Button2->click();  // disabled: the choice started again
       },
       "Cannot open the file \"/missing.xlsx\"."},  // the picker's; leaving it is no error
      {"the same cells of a second workbook that fails to open",
       [this](QDialog& d) {
         auto& picker = dynamic_cast<Topen_excel2&>(d);
         const std::string second = (dir.Path() / "second.xlsx").string();
         dir.WriteBytes("second.xlsx", "stand-in");
         disk->Files[U16(second)] = disk->Files.at(U16(book));
         dialogs->FileToOpen = QString::fromStdString(second);
         picker.Button1->click();
         FinishWorkers();
         picker.StringGrid1SelectCell(2, 1);
         picker.StringGrid1SelectCell(2, 3);
         disk->Files.erase(U16(second));  // gone, or unreadable, by the time it is read
         picker.Button2->click();
       },
       ""},
      {"cells in two columns",
       [](QDialog& d) {
         auto& picker = dynamic_cast<Topen_excel2&>(d);
         picker.Button1->click();
         FinishWorkers();
         picker.StringGrid1SelectCell(1, 1);
         picker.StringGrid1SelectCell(2, 3);
       },
       prefix + "The first column (2) and the last column (3) differ. Choose the cells in one column."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    disk->Files.erase(U16((dir.Path() / "answers2.xlsx").string()));
    dialogs->Messages.clear();
    auto form = Make();
    PickRange(1, 1, 5, 1);
    form->Button11->click();
    FinishWorkers();
    ASSERT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
    form->Ans_Questions = QStringList({"", "R2", "R3", "No Answer", "R5", "R6"});

    dialogs->FileToOpen = QString::fromStdString(book);
    dialogs->OnModal = c.Pick;
    form->Button11->click();
    FinishWorkers();
    // The import's own message comes last (after the picker's, when it
    // could not open a file).
    if (c.Message == "-") {
      EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
    } else if (c.Message.isEmpty()) {
      ASSERT_FALSE(dialogs->Messages.isEmpty());
      EXPECT_TRUE(dialogs->Messages.back().startsWith(prefix + "Cannot open")) << dialogs->Messages.back().toStdString();
    } else {
      EXPECT_EQ(dialogs->Messages, QStringList({c.Message}));
    }
    EXPECT_EQ(form->FFileName, QString::fromStdString(book));
    EXPECT_EQ(std::vector<int>({form->FValue1, form->FValue2, form->FValue3, form->FValue4}),
              std::vector<int>({2, 2, 6, 2}));
    EXPECT_EQ(form->Ask_Questions.size(), 6);

    dialogs->Messages.clear();
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
    EXPECT_EQ(ToUtf8(disk->Files[U16((dir.Path() / "answers2.xlsx").string())].Text(6, 3)), "R6");
  }
}

// Holds a worker until the test lets it go (at the latest when the gate goes).
class TGate {
 public:
  ~TGate() { Release(); }
  void Wait() {
    std::unique_lock<std::mutex> lock(FMutex);
    FReleased.wait(lock, [this] { return FOpen; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(FMutex);
    FOpen = true;
    FReleased.notify_all();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FReleased;
  bool FOpen = false;
};

// Loading into the picker, the import and the write-back wait for a workbook
// that takes long to read or write on a worker, with a moving bar; the
// window goes on answering meanwhile, and what they made lands when they end.
TEST_F(ImportAndWriteBack, LoadingImportingAndSavingLeaveTheWindowResponsive) {
  auto openGate = std::make_shared<TGate>();
  auto holdOpen = std::make_shared<std::atomic<bool>>(true);
  disk->OnOpen = [openGate, holdOpen](const std::u16string&) {
    if (holdOpen->exchange(false)) openGate->Wait();
  };
  {
    Topen_excel2 picker(TestServices(dir.Path(), dialogs, disk));
    dialogs->FileToOpen = QString::fromStdString(book);
    picker.Button1->click();
    EXPECT_TRUE(picker.Loading());
    EXPECT_FALSE(picker.LoadBar->isHidden());
    EXPECT_FALSE(picker.Button1->isEnabled());
    EXPECT_EQ(picker.StringGrid1->model()->rowCount(), 0);
    picker.Button4->click();  // the window answers
    EXPECT_FALSE(picker.Button1->isEnabled()) << "a second load while the first runs";
    openGate->Release();
    FinishWorkers();
    EXPECT_FALSE(picker.Loading());
    EXPECT_TRUE(picker.LoadBar->isHidden());
    EXPECT_TRUE(picker.Button1->isEnabled());
    EXPECT_EQ(picker.StringGrid1->model()->rowCount(), 7);
    EXPECT_EQ(picker.FFileName, QString::fromStdString(book));
  }

  auto form = Make();
  openGate = std::make_shared<TGate>();
  disk->OnOpen = [openGate, holdOpen](const std::u16string&) {
    if (holdOpen->exchange(false)) openGate->Wait();
  };
  PickRange(1, 1, 5, 1);
  const auto pick = dialogs->OnModal;
  dialogs->OnModal = [pick, holdOpen](QDialog& d) {
    pick(d);
    holdOpen->store(true);  // the import's own open is held
  };
  form->Button11->click();
  EXPECT_FALSE(form->WorkbookBar->isHidden());
  EXPECT_FALSE(form->Button11->isEnabled());
  EXPECT_FALSE(form->Button12->isEnabled());
  EXPECT_EQ(form->Ask_Questions.size(), 1);
  form->Memo1->setPlainText("typed meanwhile");
  form->Button1->click();
  openGate->Release();
  FinishWorkers();
  EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
  EXPECT_TRUE(form->WorkbookBar->isHidden());
  EXPECT_TRUE(form->Button11->isEnabled());
  EXPECT_EQ(form->Ask_Questions, QStringList({"", "typed meanwhile", "Plants make sugar", "42.5", "No Answer",
                                              "光合成です", "TRUE"}));

  auto saveGate = std::make_shared<TGate>();
  disk->OnSave = [saveGate](const std::u16string&) { saveGate->Wait(); };
  form->Ans_Questions = QStringList({"", "", "R2", "R3", "No Answer", "R5", "R6"});
  form->Button12->click();
  EXPECT_FALSE(form->WorkbookBar->isHidden());
  EXPECT_FALSE(form->Button12->isEnabled());
  EXPECT_TRUE(dialogs->Messages.isEmpty());
  form->Button4->click();  // the window answers
  EXPECT_EQ(MemoLines(form->Memo3).size(), 7);
  saveGate->Release();
  FinishWorkers();
  EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
  EXPECT_TRUE(form->WorkbookBar->isHidden());
  EXPECT_TRUE(form->Button12->isEnabled());
  EXPECT_EQ(ToUtf8(disk->Files.at(U16((dir.Path() / "answers2.xlsx").string())).Text(6, 3)), "R6");
}

// Starting over while an import reads: the new workspace takes nothing of it.
TEST_F(ImportAndWriteBack, StartingOverDropsTheImportUnderWay) {
  auto gate = std::make_shared<TGate>();
  auto holdOpen = std::make_shared<std::atomic<bool>>(false);
  disk->OnOpen = [gate, holdOpen](const std::u16string&) {
    if (holdOpen->exchange(false)) gate->Wait();
  };
  auto form = Make();
  PickRange(1, 1, 5, 1);
  const auto pick = dialogs->OnModal;
  dialogs->OnModal = [pick, holdOpen](QDialog& d) {
    pick(d);
    holdOpen->store(true);
  };
  form->Button11->click();
  form->Button3->click();
  gate->Release();
  FinishWorkers();
  EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
  EXPECT_EQ(form->Ask_Questions, QStringList({""}));
  EXPECT_EQ(MemoLines(form->Memo2), QStringList({"Please make a new inquiry."}));
  EXPECT_TRUE(form->Button11->isEnabled());
}

class WriteBack : public ImportAndWriteBack {
 protected:
  // Imports B2:B6 and gives the answers the replies a batch would have.
  std::unique_ptr<TForm1> Imported(bool typedFirst = false) {
    auto form = Make();
    if (typedFirst) {
      form->Memo1->setPlainText("typed before the import");
      form->Button1->click();
    }
    PickRange(1, 1, 5, 1);
    form->Button11->click();
    FinishWorkers();
    form->Ans_Questions = QStringList{""};
    if (typedFirst) form->Ans_Questions << "reply to typed";
    form->Ans_Questions << "R2" << "R3" << "No Answer" << "R5" << "R6";
    return form;
  }

  std::u16string CopyName() const { return U16((dir.Path() / "answers2.xlsx").string()); }
  const TFakeSheet& Copy() const { return disk->Files.at(CopyName()); }
};

TEST_F(WriteBack, InsertsAColumnAndWritesRepliesBesideTheirAnswers) {
  auto form = Imported(true);
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
  const TFakeSheet& copy = Copy();
  for (int row = 2; row <= 6; ++row) {
    EXPECT_EQ(ToUtf8(copy.Text(row, 3)), form->Ans_Questions[row].toStdString()) << row;
  }
  EXPECT_EQ(ToUtf8(copy.Text(2, 4)), "keep-C2");  // moved one column right
  EXPECT_EQ(ToUtf8(copy.Text(7, 4)), "keep-C7");
  EXPECT_EQ(ToUtf8(copy.Text(1, 4)), "Note");
  EXPECT_EQ(ToUtf8(copy.Text(2, 2)), "Plants make sugar");
  EXPECT_EQ(ToUtf8(disk->Files.at(U16(book)).Text(2, 3)), "keep-C2");  // the imported workbook is unchanged
  EXPECT_NE(std::find(disk->Calls.begin(), disk->Calls.end(), "Insert rows 1..1 cols 3..3 at 1,3 x1 ShiftColRight None"),
            disk->Calls.end());
  EXPECT_NE(std::find(disk->Calls.begin(), disk->Calls.end(), "Set 2,3 R2 fmt -1"), disk->Calls.end());
}

// The confirmation names the copy, counts the rows whose request failed,
// and says what gets them replies: the batch once more, which after a
// batch has run takes a start-over first (its button waits for one).
TEST_F(WriteBack, TheConfirmationNamesTheCopyAndTheRowsWithoutAReply) {
  auto form = Imported();
  form->Ans_Questions[2] = "Can't Get Answer";
  form->Ans_Questions[5] = "Could not retrieve an answer.";
  form->Button2->setEnabled(false);  // as a batch leaves it
  form->Button12->click();
  FinishWorkers();
  const QString copy = QString::fromStdU16String(CopyName());
  EXPECT_EQ(dialogs->Messages,
            QStringList({"Data has been exported to Excel.\nThe copy: " + copy +
                         "\n2 of the rows got no reply (row 3, 6) and hold \"Can't Get Answer\" or \"Could not "
                         "retrieve an answer.\" in the copy; the output area says why. The batch runs once after each "
                         "start-over; to get replies for them, remove or move this copy, press \"Inquiry and array "
                         "initialization\", set the prompt again (\"Call the saved prompt\", then \"Setting the prompt "
                         "statement\"), import the answers again and run the batch (every answer is sent again), then "
                         "write the replies back."}));
  EXPECT_EQ(ToUtf8(Copy().Text(3, 3)), "Can't Get Answer");
  auto again = [&] {
    std::filesystem::remove(std::filesystem::path(copy.toStdString()));
    disk->Files.erase(CopyName());
    dialogs->Messages.clear();
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(dialogs->Messages.size(), 1);
    return dialogs->Messages.value(0);
  };
  form->change_lang = true;
  QString message = again();
  EXPECT_EQ(message.section('\n', 0, 1), "データがExcelに出力されました\n保存先: " + copy);
  EXPECT_TRUE(message.contains("2行（3、6行目）はGPTから回答が得られず")) << message.toStdString();
  EXPECT_TRUE(message.contains("一括問合せは初期化の後に一度だけ実行できます。")) << message.toStdString();
  // While the batch can run, running it is all it takes.
  form->change_lang = false;
  form->Button2->setEnabled(true);
  message = again();
  EXPECT_TRUE(message.endsWith("the output area says why. To get replies for them, remove or move this copy, run the "
                               "batch again (every answer is sent again), then write the replies back."))
      << message.toStdString();
}

// Replies are made for the answers a batch was given: answers imported
// since (another class, the same class again) and a batch that stopped or
// still runs leave rows without a reply, and the write-back says to run the
// batch rather than put other students' replies beside them.
TEST_F(WriteBack, RepliesNotMadeForTheAnswersNowImportedAreRefused) {
  auto form = Imported();
  form->Button11->click();  // the next class: the same range once more
  FinishWorkers();
  EXPECT_TRUE(form->Ans_Questions.isEmpty());
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(dialogs->Messages, QStringList({"Failed to write Excel: There is no reply for row 2; run the batch first."}));
  dialogs->Messages.clear();
  form->Ans_Questions = QStringList({"", "R", "R", "R", "R", "R", "R2", "", "", "", ""});  // a batch stopped at row 2
  form->change_lang = true;
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(dialogs->Messages,
            QStringList({"Excelへの書き込みに失敗しました: 3行目の回答に対するGPTの回答がありません。一括問合せを実行して"
                         "から、回答を保存してください。"}));
  // After a batch its button waits for a start-over: the message says so.
  dialogs->Messages.clear();
  form->change_lang = false;
  form->Button2->setEnabled(false);
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(dialogs->Messages,
            QStringList({"Failed to write Excel: There is no reply for row 3. The batch runs once after each "
                         "start-over; to run it for these answers, press \"Inquiry and array initialization\", set the "
                         "prompt again (\"Call the saved prompt\", then \"Setting the prompt statement\"), import the "
                         "answers again and run the batch (every answer is sent again), then write the replies back."}));
  EXPECT_EQ(disk->Files.count(CopyName()), 0u);
}

// A workbook moved away after the import: the replies belong to the
// answers read from it, so the message says to put it back (importing it
// again would start the replies over), and once it is back the write-back
// works.
TEST_F(WriteBack, AWorkbookMovedAwayIsToBePutBack) {
  auto form = Imported();
  const std::filesystem::path moved = dir.Path() / "elsewhere.xlsx";
  std::filesystem::rename(book, moved);
  const QString folder = QString::fromStdString(dir.Path().string());
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(dialogs->Messages,
            QStringList({"Failed to write Excel: The workbook \"answers.xlsx\" is no longer in the folder \"" + folder +
                         "\" (it was moved, renamed or deleted); nothing was saved. The replies belong to the answers "
                         "read from it: put it back in that folder under that name (a copy of it will do) and write "
                         "the replies back again. Importing it again would start the replies over."}));
  dialogs->Messages.clear();
  form->CheckBox2->click();
  form->Button12->click();
  FinishWorkers();
  ASSERT_EQ(dialogs->Messages.size(), 1);
  EXPECT_TRUE(dialogs->Messages[0].startsWith("Excelへの書き込みに失敗しました: ブック「answers.xlsx」がフォルダー「" + folder +
                                              "」にありません"))
      << dialogs->Messages[0].toStdString();
  EXPECT_EQ(disk->Files.count(CopyName()), 0u);

  std::filesystem::rename(moved, book);  // put back, as the message says
  dialogs->Messages.clear();
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"データがExcelに出力されました"}));
  EXPECT_EQ(ToUtf8(Copy().Text(6, 3)), "R6");
}

// The advice of the confirmation, followed step by step after a batch in
// which one answer got no reply, ends with a copy holding every reply.
TEST_F(WriteBack, TheAdviceForRowsWithoutAReplyWorks) {
  std::atomic<bool> silent{true};
  TLocalHttpServer server([&silent](const TLocalHttpServer::Request& r) -> TLocalHttpServer::Reply {
    const auto items = ResponsesInputItems(r.Body);
    const std::string answer = items.empty() ? std::string() : items.back().second;
    if (answer == "42.5" && silent.load()) return {200, R"({"output":[]})"};
    return {200, ResponsesReplyJson("Score for " + answer)};
  });
  TScopedApiRoot root(server.Root());
  dir.WriteBytes("config.txt", "sk-good");
  auto form = Make();
  form->Memo1->setPlainText("Score 0-5.");
  form->Button7->click();
  PickRange(1, 1, 5, 1);
  form->Button11->click();
  FinishWorkers();
  form->Button2->click();
  FinishWorkers();
  ASSERT_FALSE(form->Label3->isHidden());  // the batch has finished
  EXPECT_FALSE(form->Button2->isEnabled());
  form->Button12->click();
  FinishWorkers();
  ASSERT_EQ(dialogs->Messages.size(), 1);
  EXPECT_TRUE(dialogs->Messages[0].contains("1 of the rows got no reply (row 3)")) << dialogs->Messages[0].toStdString();
  EXPECT_TRUE(dialogs->Messages[0].contains("press \"Inquiry and array initialization\"")) << dialogs->Messages[0].toStdString();
  EXPECT_EQ(ToUtf8(Copy().Text(3, 3)), "Can't Get Answer");

  // As the message says: the copy moved away, start over, the prompt set
  // again, the answers imported again, the batch run, the replies written.
  silent = false;
  disk->Files.erase(CopyName());
  dialogs->Messages.clear();
  form->Button3->click();
  form->Button13->click();
  form->Button7->click();
  form->Button11->click();
  FinishWorkers();
  ASSERT_TRUE(form->Button2->isEnabled());
  form->Button2->click();
  FinishWorkers();
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
  EXPECT_EQ(dialogs->Messages.value(0).count('\n'), 1) << "rows without a reply remain";
  EXPECT_EQ(ToUtf8(Copy().Text(3, 3)), "Score for 42.5");
  EXPECT_EQ(ToUtf8(Copy().Text(2, 3)), "Score for Plants make sugar");
}

// Without the new column the replies go into the next column in their rows;
// cells there that hold data are written over only when the teacher says
// yes to the question naming them, and no writes nothing.
TEST_F(WriteBack, WithoutTheNewColumnCellsHoldingDataAreWrittenOverOnlyWhenTheTeacherAgrees) {
  struct Case {
    const char* name;
    bool holdsData;  // C2 holds "keep-C2", C3 the empty text
    bool japanese;
    bool yes;
    const char* question;
  };
  const Case cases[] = {
      {"no", true, false, false,
       "\"Add Column for Answers\" is unchecked, so the replies go into column C, which holds data in 1 of the "
       "answers' rows: C2. Write the replies over that data in the copy? The workbook itself stays as it is. No "
       "writes nothing."},
      {"yes, Japanese", true, true, true,
       "「回答を保存するためExcelを１列増やす」がオフなので、GPTの回答はC列に書き込みますが、生徒の回答の行にあるそのセル"
       "のうち1個にはデータがあります: C2。コピーではこれらのセルをGPTの回答で上書きしますか？ 元のブックは変わりません。"
       "「いいえ」を選ぶと何も書き込みません。"},
      {"nothing to write over", false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    disk->Files.erase(CopyName());
    TFakeSheet& sheet = disk->Files[U16(book)];
    sheet.Cells[{3, 3}] = TCellValue::FromString(u"");
    if (c.holdsData) {
      sheet.Cells[{2, 3}] = TCellValue::FromString(u"keep-C2");
    } else {
      sheet.Cells.erase({2, 3});
    }
    dialogs->Messages.clear();
    dialogs->Questions.clear();
    dialogs->Buttons.clear();
    dialogs->Answers = {c.yes};
    auto form = Imported();
    form->CheckBox1->setChecked(false);
    if (c.japanese) form->CheckBox2->click();
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(dialogs->Questions, c.question ? QStringList({QString::fromUtf8(c.question)}) : QStringList());
    if (c.question) EXPECT_EQ(dialogs->Buttons, QStringList({c.japanese ? "はい/いいえ" : "Yes/No"}));
    if (c.question && !c.yes) {
      EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
      EXPECT_FALSE(disk->Files.count(CopyName()));
      EXPECT_EQ(MemoLines(form->Memo2).last(), "[write] Nothing was saved, and no cell was changed.");
      continue;
    }
    EXPECT_EQ(FirstLines(dialogs->Messages),
              QStringList({c.japanese ? "データがExcelに出力されました" : "Data has been exported to Excel."}));
    EXPECT_EQ(ToUtf8(Copy().Text(2, 3)), "R2");
    EXPECT_EQ(ToUtf8(Copy().Text(3, 3)), "R3");
    EXPECT_EQ(ToUtf8(Copy().Text(7, 3)), "keep-C7");  // outside the answers' rows
    EXPECT_EQ(ToUtf8(Copy().Text(1, 3)), "Note");
  }
}

TEST_F(WriteBack, MissingRepliesOfTrailingBlankAnswersAreNoAnswer) {
  disk->Files[U16(book)].Cells.erase({6, 2});  // the last answer is blank: the batch never sent it
  auto form = Imported();
  form->Ans_Questions.resize(5);  // replies up to the last non-blank answer
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
  EXPECT_EQ(ToUtf8(Copy().Text(6, 3)), "No Answer");
}

TEST_F(WriteBack, RepliesLongerThanACellHoldsAreCutAndSaid) {
  auto form = Imported();
  const QString longReply = QString(32766, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
  form->Ans_Questions[1] = QString(32767, QLatin1Char('b'));  // exactly what a cell holds
  form->Ans_Questions[2] = longReply;                          // a surrogate pair straddles the limit
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
  EXPECT_EQ(Copy().Text(2, 3).size(), 32767u);
  EXPECT_EQ(Copy().Text(3, 3), std::u16string(32766, u'a'));
  const QString output = form->Memo2->toPlainText();
  EXPECT_FALSE(output.contains("[write] row 2")) << output.toStdString();
  EXPECT_TRUE(output.contains("[write] row 3: the reply has 32772 characters, more than a cell holds; only the first "
                              "32766 were written."))
      << output.toStdString();
}

TEST_F(WriteBack, FailuresAreShownAndSaveNothing) {
  {
    auto form = Imported();
    form->Ans_Questions = QStringList{""};  // no batch ran
    int opens = 0;
    disk->OnOpen = [&opens](const std::u16string&) { ++opens; };
    form->Button12->click();
    FinishWorkers();
    ASSERT_EQ(dialogs->Messages.size(), 1);
    EXPECT_EQ(dialogs->Messages[0], "Failed to write Excel: There is no reply for row 2; run the batch first.");
    EXPECT_EQ(opens, 0) << "said without reading the workbook, which can take minutes";
    EXPECT_EQ(disk->Files.count(CopyName()), 0u);
    disk->OnOpen = nullptr;
  }
  {
    dialogs->Messages.clear();
    auto form = Imported();
    form->Button12->click();
    FinishWorkers();
    form->Button12->click();  // the copy exists now
    FinishWorkers();
    ASSERT_EQ(dialogs->Messages.size(), 2);
    EXPECT_TRUE(dialogs->Messages[1].startsWith("Failed to write Excel: The file")) << dialogs->Messages[1].toStdString();
  }
  {
    dialogs->Messages.clear();
    // Nothing imported, or started over since the import.
    const QString nothing =
        "Failed to write Excel: No answers have been imported from a workbook since the start or since starting "
        "over. Import the answers with \"Storing questions from Excel\", run the batch, then write the replies back.";
    auto form = Make();
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(dialogs->Messages, QStringList({nothing}));
    dialogs->Messages.clear();
    auto reset = Imported();
    reset->Button3->click();
    reset->Button12->click();
    FinishWorkers();
    EXPECT_EQ(dialogs->Messages, QStringList({nothing}));
  }
  {
    dialogs->Messages.clear();
    auto form = Imported();
    form->FBatchRunning = true;  // its last replies are still to come
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(dialogs->Messages, QStringList({"Failed to write Excel: The batch is still running; write the replies "
                                              "back once it shows \"Completed!\"."}));
  }
  {
    dialogs->Messages.clear();
    auto form = Imported();
    form->FValue3 = 1;  // range without rows
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(dialogs->Messages, QStringList({"Failed to write Excel: Invalid row range: check FValue1/FValue3."}));
    dialogs->Messages.clear();
    form->change_lang = true;
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(dialogs->Messages,
              QStringList({"Excelへの書き込みに失敗しました: 行の範囲が不正です: FValue1/FValue3を確認してください。"}));
  }
}

TEST(WorkbookApi, AFileThatCannotBeOpenedLeavesNoWorkbook) {
  dedodiv::DAziZada workbook;
  try {
    workbook.Open(u"/nonexistent-folder/answers.xlsx");
    FAIL() << "Open succeeded";
  } catch (const dedodiv::EDedoDivException& e) {
    EXPECT_NE(std::string(e.what()).find("answers.xlsx"), std::string::npos) << e.what();
  }
  try {
    workbook.RowCount();
    FAIL() << "RowCount answered without a workbook";
  } catch (const dedodiv::EDedoDivException& e) {
    EXPECT_STREQ(e.what(), "There is no open file.");
  }
  EXPECT_FALSE(workbook.Get_AllowOverwritingFiles());
}

TEST(CellValues, TextOfEachKind) {
  EXPECT_EQ(TCellValue().ToString().ToString(), u"");
  EXPECT_EQ(TCellValue::FromString(u"abc").ToString().ToString(), u"abc");
  EXPECT_EQ(TCellValue::FromBoolean(false).ToString().ToString(), u"FALSE");
  struct Case { double n; const char16_t* text; };
  for (const Case& c : {Case{3, u"3"}, Case{-0.5, u"-0.5"}, Case{0.1 + 0.2, u"0.3"}, Case{1e20, u"1E20"},
                        Case{123456789012345678.0, u"1.23456789012346E17"}, Case{1.5e-7, u"1.5E-7"}}) {
    EXPECT_EQ(TCellValue::FromNumber(c.n).ToString().ToString(), c.text) << c.n;
  }
}

}  // namespace
