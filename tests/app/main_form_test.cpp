#include "app/chatter.h"
#include "app/main_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/support/workbench_fixture.h"

namespace {

class MainForm : public ::testing::Test {
 protected:
  std::unique_ptr<TForm1> Make() { return std::make_unique<TForm1>(TestServices(dir.Path(), dialogs)); }

  static void Type(TForm1& form, const QString& text) { form.Memo1->setPlainText(text); }

  TTempDir dir;
  std::shared_ptr<TFakeDialogs> dialogs = std::make_shared<TFakeDialogs>();
};

TEST_F(MainForm, EveryControlSitsWhereTheWindowDefinitionPutsIt) {
  auto form = Make();
  struct Place { const char* name; int x, y, w, h; bool hidden; };
  const Place places[] = {
      {"Memo1", 40, 40, 409, 153, false},    {"Memo2", 40, 275, 409, 166, false},
      {"Label2", 40, 250, 97, 17, false},    {"Label4", 125, 250, 300, 17, false},
      {"Memo3", 784, 186, 276, 209, false},  {"Button1", 576, 105, 201, 22, false},
      {"Button13", 576, 75, 201, 22, false}, {"Button7", 472, 45, 241, 22, false},
      {"Button11", 472, 146, 241, 22, false}, {"Edit2", 496, 185, 217, 32, true},
      {"Button2", 472, 215, 241, 22, false}, {"Button6", 160, 215, 241, 22, false},
      {"ProgressBar1", 504, 245, 177, 10, false}, {"Label3", 561, 273, 96, 17, true},
      {"Button12", 472, 346, 241, 22, false}, {"CheckBox1", 504, 376, 241, 19, false},
      {"Button3", 472, 435, 241, 22, false}, {"Button8", 824, 118, 185, 22, false},
      {"Button4", 824, 156, 185, 22, false}, {"Button5", 824, 411, 185, 22, false},
      {"Button9", 1017, 15, 60, 22, false},  {"Button10", 1017, 45, 60, 22, false},
      {"ComboBox1", 824, 45, 177, 32, true},
  };
  for (const Place& p : places) {
    QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(p.name));
    ASSERT_NE(w, nullptr) << p.name;
    EXPECT_EQ(w->geometry(), QRect(p.x, p.y, p.w, p.h)) << p.name;
    EXPECT_EQ(w->isHidden(), p.hidden) << p.name;
  }
  EXPECT_EQ(form->Label1->pos(), QPoint(40, 15));
  EXPECT_EQ(form->CheckBox2->pos(), QPoint(957, 75));
  EXPECT_EQ(form->size(), QSize(1100, 480));
  EXPECT_EQ(form->windowTitle(), "GPT_Markvane_ver1.7.64S");
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_FALSE(form->CheckBox2->isChecked());
}

TEST_F(MainForm, StartsWithBannerEmptyWorkspaceAndDefaultModel) {
  auto form = Make();
  EXPECT_EQ(MemoLines(form->Memo2), QStringList({"GPT_Markvane_ver1.7.64S", "Please make a new inquiry."}));
  EXPECT_EQ(form->Ask_Questions, QStringList({""}));
  EXPECT_EQ(form->QuestionIndex, 1);
  EXPECT_TRUE(form->Ans_Questions.isEmpty());
  EXPECT_EQ(form->Request_Model2, "gpt-4");
  EXPECT_EQ(form->Label4->text(), "model: gpt-4");
  EXPECT_EQ(form->CApiKeyVar2, "");
  EXPECT_FALSE(form->FInFlight6);
  EXPECT_EQ(form->Button2->text(), "Batch prompt query to GPT");
  EXPECT_EQ(form->Button6->text(), "Chat query to GPT");
  EXPECT_EQ(form->Button5->text(), "Confilm the answers");
  EXPECT_EQ(form->CheckBox2->text(), "日本語に切り替え");
  EXPECT_EQ(form->Label3->text(), "Completed!");
}

TEST_F(MainForm, ReadsKeyAndModelFilesAtStart) {
  dir.WriteBytes("config.txt", "sk-test");
  dir.WriteBytes("config2.txt", "o3");
  auto form = Make();
  EXPECT_EQ(form->CApiKeyVar2, "sk-test");
  EXPECT_EQ(form->Request_Model2, "o3");
  EXPECT_EQ(form->Label4->text(), "model: o3");
}

TEST_F(MainForm, StoresAnswersAndPromptInOrder) {
  auto form = Make();
  Type(*form, "");
  form->Button1->click();  // empty input: nothing
  EXPECT_EQ(form->QuestionIndex, 1);
  Type(*form, "Prompt first");
  form->Button7->click();
  EXPECT_EQ(form->Ask_Questions, QStringList({"Prompt first"}));
  EXPECT_EQ(form->QuestionIndex, 1);
  for (const char* answer : {"a1", "line one\nline two", "a3"}) {
    Type(*form, answer);
    form->Button1->click();
    EXPECT_TRUE(MemoText(form->Memo1).isEmpty());
  }
  Type(*form, "New prompt");
  form->Button7->click();
  EXPECT_EQ(form->Ask_Questions, QStringList({"New prompt", "a1", "line one\r\nline two", "a3"}));
  EXPECT_EQ(form->prompt_statement, "New prompt");

  form->Button8->click();
  EXPECT_EQ(MemoLines(form->Memo3), QStringList({"New prompt"}));
  form->Button4->click();
  EXPECT_EQ(MemoLines(form->Memo3), QStringList({"New prompt", "a1", "line one", "line two", "a3"}));
}

TEST_F(MainForm, ListingRepliesAfterResetShowsEveryReply) {
  auto form = Make();
  form->Button5->click();
  EXPECT_TRUE(MemoLines(form->Memo3).isEmpty());  // no batch yet

  // A reset after a batch leaves the reply list longer than the answer list.
  form->Ans_Questions = {"", "r1", "r2"};
  form->Button5->click();
  EXPECT_EQ(MemoLines(form->Memo3), QStringList({"", "", " ", "", "r1", " ", "", "r2", " "}));
  EXPECT_TRUE(dialogs->Messages.isEmpty());
}

// Starting over drops the replies with the answers, and the conversation:
// nothing of the last class reaches the next one.
TEST_F(MainForm, ResetClearsTheWorkspaceRepliesAndConversationButKeepsSettings) {
  dir.WriteBytes("config.txt", "sk-x");
  auto form = Make();
  Type(*form, "p");
  form->Button7->click();
  Type(*form, "a");
  form->Button1->click();
  form->Ans_Questions = {"", "r"};
  form->FChatter6Obj->AddMessage("user", "an earlier question");
  const auto oldChat = form->FChatter6Obj;
  form->Button2->setEnabled(false);
  form->Label3->show();
  form->FValue1 = 3;
  form->Button3->click();
  EXPECT_EQ(form->Ask_Questions, QStringList({""}));
  EXPECT_EQ(form->QuestionIndex, 1);
  EXPECT_EQ(form->prompt_statement, "");
  EXPECT_TRUE(form->Ans_Questions.isEmpty());
  ASSERT_TRUE(form->FChatter6Obj);
  EXPECT_NE(form->FChatter6Obj, oldChat);
  EXPECT_TRUE(form->FChatter6Obj->Messages().empty());
  EXPECT_EQ(form->CApiKeyVar2, "sk-x");
  EXPECT_EQ(form->FValue1, 0);
  EXPECT_TRUE(form->Button2->isEnabled());
  EXPECT_TRUE(form->Label3->isHidden());
  EXPECT_EQ(MemoLines(form->Memo2), QStringList({"Please make a new inquiry."}));
}

TEST_F(MainForm, LanguageSwitchAppliesBothCaptionSetsAndAddsALineEach) {
  auto form = Make();
  form->CheckBox2->click();
  EXPECT_TRUE(form->change_lang);
  EXPECT_EQ(form->Button2->text(), "GPTに同じプロンプトを使って一括問合せ");
  EXPECT_EQ(form->Button5->text(), "戻ってきた回答の確認");
  EXPECT_EQ(form->Label1->text(), "ユーザーからの質問");
  EXPECT_GE(form->Label1->width(), form->Label1->sizeHint().width()) << "the caption is cut";
  EXPECT_EQ(form->CheckBox2->text(), "Switch to English");
  EXPECT_EQ(form->CheckBox1->text(), "回答を保存するためExcelを１列増やす");
  EXPECT_EQ(MemoLines(form->Memo2).last(), "新しい質問を入力して下さい.");

  form->Button3->click();
  EXPECT_EQ(MemoLines(form->Memo2), QStringList({"新しい質問を入力して下さい."}));
  EXPECT_EQ(form->Label2->text(), "From ChatGPT");

  form->CheckBox2->click();
  EXPECT_FALSE(form->change_lang);
  EXPECT_EQ(form->Button2->text(), "Inquire to ChatGPT using an array");
  EXPECT_EQ(form->Button6->text(), "Inquire to ChatGPT");
  EXPECT_EQ(form->CheckBox2->text(), "日本語に切り替え");
  EXPECT_EQ(MemoLines(form->Memo2).size(), 2);
  EXPECT_EQ(MemoLines(form->Memo2).last(), "Please make a new inquiry.");
}

TEST_F(MainForm, ModelListTogglesAndChoiceIsWrittenAtClose) {
  auto form = Make();
  form->Button10->click();
  EXPECT_FALSE(form->ComboBox1->isHidden());
  ASSERT_EQ(form->ComboBox1->count(), 6);
  EXPECT_EQ(form->ComboBox1->itemText(0), "gpt-5.2");
  EXPECT_EQ(form->ComboBox1->itemText(5), "gpt-3.5-turbo");
  EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
  EXPECT_EQ(form->Request_Model2, "gpt-4");
  form->Button10->click();
  EXPECT_TRUE(form->ComboBox1->isHidden());
  EXPECT_EQ(form->Request_Model2, "gpt-4");

  form->Button10->click();
  form->ComboBox1->setCurrentIndex(4);
  EXPECT_EQ(form->Request_Model2, "o3");
  EXPECT_TRUE(form->ComboBox1->isHidden());
  EXPECT_EQ(form->Label4->text(), "model: o3");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "config2.txt"));
  form->close();
  EXPECT_EQ(dir.ReadBytes("config2.txt"), "o3");
}

TEST_F(MainForm, KeyCommandShowsTheFileAndStoresTheTypedKeyForTheOwnerOnly) {
  dir.WriteBytes("config.txt", "old-key");
  auto form = Make();
  form->Memo1->setFocus();
  form->Button9->click();
  EXPECT_FALSE(form->Edit1->isHidden());
  EXPECT_EQ(form->Edit1->text(), "old-key");
  // The box that appeared takes what is typed next.
  EXPECT_EQ(form->focusWidget(), form->Edit1);
  form->Edit1->setText(" sk-ünï ");
  form->Button9->click();
  EXPECT_TRUE(form->Edit1->isHidden());
  EXPECT_EQ(form->CApiKeyVar2, " sk-ünï ");
  EXPECT_EQ(dir.ReadBytes("config.txt"), " sk-\xC3\xBCn\xC3\xAF ");
  struct stat st {};
  ASSERT_EQ(stat((dir.Path() / "config.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The key box shows dots until the teacher asks to see the key, and sits
// with its check box on the row of the "API key" button, clear of every other
// control and with its caption whole, in both caption languages.
TEST_F(MainForm, KeyBoxIsMaskedAndClearOfTheOtherControls) {
  dir.WriteBytes("config.txt", "sk-secret");
  auto form = Make();
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    if (japanese) form->CheckBox2->click();
    EXPECT_EQ(form->CheckBox3->text(), japanese ? "キーを表示" : "Show key");
    form->Button10->click();  // the model list open as well
    form->Button9->click();
    ASSERT_FALSE(form->Edit1->isHidden());
    ASSERT_FALSE(form->CheckBox3->isHidden());
    EXPECT_EQ(form->Edit1->text(), "sk-secret");
    EXPECT_EQ(form->Edit1->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form->CheckBox3->isChecked());
    EXPECT_GE(form->CheckBox3->width(), form->CheckBox3->sizeHint().width()) << "the caption is cut";
    EXPECT_GE(form->Edit1->width(), 200);
    for (QWidget* keyRow : {static_cast<QWidget*>(form->Edit1), static_cast<QWidget*>(form->CheckBox3)}) {
      EXPECT_TRUE(form->rect().contains(keyRow->geometry())) << keyRow->objectName().toStdString();
      for (QWidget* other : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == form->Edit1 || other == form->CheckBox3 || other->isHidden()) continue;
        EXPECT_FALSE(keyRow->geometry().intersects(other->geometry()))
            << keyRow->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
      }
    }
    form->CheckBox3->click();
    EXPECT_EQ(form->Edit1->echoMode(), QLineEdit::Normal);
    form->Button9->click();  // stored: box and check box go
    EXPECT_TRUE(form->CheckBox3->isHidden());
    EXPECT_EQ(form->CApiKeyVar2, "sk-secret");
    form->Button9->click();  // open again: masked again
    EXPECT_EQ(form->Edit1->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form->CheckBox3->isChecked());
    form->Button9->click();
    form->Button10->click();
  }
}

TEST_F(MainForm, PromptRoundTripsThroughItsFileWithAByteOrderMark) {
  auto form = Make();
  Type(*form, "日本語の採点基準\n二行目");
  form->Button7->click();
  EXPECT_EQ(dir.ReadBytes("prompt.txt"),
            "\xEF\xBB\xBF" + QStringLiteral("日本語の採点基準\r\n二行目").toStdString());
  form->Button13->click();
  EXPECT_EQ(MemoText(form->Memo1), "日本語の採点基準\r\n二行目");
  EXPECT_EQ(form->prompt_statement, "日本語の採点基準\r\n二行目");
}

TEST_F(MainForm, CallingTheSavedPromptWithoutAFileChangesNothing) {
  auto form = Make();
  Type(*form, "kept");
  form->Button13->click();
  EXPECT_EQ(MemoText(form->Memo1), "kept");
}

TEST_F(MainForm, AFailingCommandIsShownInADialog) {
  auto form = Make();
  // The settings directory is gone: writing the prompt file fails.
  std::filesystem::remove_all(dir.Path());
  Type(*form, "prompt");
  form->Button7->click();
  ASSERT_EQ(dialogs->Messages.size(), 1);
  EXPECT_TRUE(dialogs->Messages[0].startsWith("Cannot write")) << dialogs->Messages[0].toStdString();
  EXPECT_EQ(form->prompt_statement, "prompt");
}

TEST_F(MainForm, UnreadableKeyFileIsReportedInTheOutputArea) {
  std::filesystem::create_directory(dir.Path() / "config.txt");  // a directory, not a file
  auto form = Make();
  const QStringList lines = MemoLines(form->Memo2);
  ASSERT_EQ(lines.size(), 2);  // the reset clears the line; start-up goes on
  EXPECT_EQ(form->CApiKeyVar2, "");
  EXPECT_EQ(lines[1], "Please make a new inquiry.");
}

}  // namespace
