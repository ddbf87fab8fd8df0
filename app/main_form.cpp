#include "app/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "app/app_errors.h"
#include "app/chatter.h"
#include "app/gui_port.h"
#include "app/open_excel2.h"
#include "app/text_util.h"
#include "app/workbook_files.h"
#include "app/write_back.h"

namespace {

const char* const kHasLines = "markvaneHasLines";

QString What(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The beginning of every failure of the import, and of the write-back.
QString ImportFailedPrefix(bool japanese) {
  return Say(japanese, "The table holding the answers could not be identified: ", "回答が入った表が特定できませんでした: ");
}
QString WriteFailedPrefix(bool japanese) {
  return Say(japanese, "Failed to write Excel: ", "Excelへの書き込みに失敗しました: ");
}

// A failure as the output area shows it: its message alone. The class of
// the exception says nothing to a teacher.
QString FailureLine(const std::exception& e) {
  const QString message = What(e);
  return message.isEmpty() ? QStringLiteral("Unknown error") : message;
}

const QStringList& ModelList() {
  static const QStringList models = {QStringLiteral("gpt-5.2"), QStringLiteral("gpt-5.1"), QStringLiteral("gpt-5"),
                                     QStringLiteral("gpt-4o"),  QStringLiteral("o3"),      QStringLiteral("gpt-3.5-turbo")};
  return models;
}

std::filesystem::path ToPath(const QString& s) { return std::filesystem::path(s.toStdString()); }

// A control of the window definition: its name and its place.
template <typename T>
T* Place(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* control = new T(parent);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(x, y, w, h);
  return control;
}

}  // namespace

// --- text areas -------------------------------------------------------------

void AddMemoLine(QPlainTextEdit* memo, const QString& line) {
  const QString text = SplitLines(line).join(QLatin1Char('\n'));
  if (!memo->property(kHasLines).toBool() && memo->document()->isEmpty()) {
    memo->setPlainText(text);
  } else {
    // A new block each time, also when the area holds only empty lines.
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(text);
  }
  memo->setProperty(kHasLines, true);
  memo->moveCursor(QTextCursor::End);
}

void ClearMemo(QPlainTextEdit* memo) {
  memo->clear();
  memo->setProperty(kHasLines, false);
}

QStringList MemoLines(const QPlainTextEdit* memo) {
  if (!memo->property(kHasLines).toBool() && memo->document()->isEmpty()) return {};
  return memo->toPlainText().split(QLatin1Char('\n'));
}

QString MemoText(const QPlainTextEdit* memo) { return MemoLines(memo).join(QStringLiteral("\r\n")); }

// --- window -----------------------------------------------------------------

TForm1::TForm1(TWorkbenchServices services, QWidget* parent)
    : QWidget(parent),
      FServices(std::move(services)),
      FSettings(FServices.SettingsDir, FServices.AnsiCodePage.empty() ? DefaultAnsiCodePage() : FServices.AnsiCodePage),
      FAlive(std::make_shared<IWorkbenchWindow*>(this)),
      FPort(std::make_shared<TGuiPort>(FServices.Dispatcher, FAlive)) {
  CreateControls();
  FormCreate();
}

TForm1::~TForm1() {
  // A batch pausing before it tries again ends its pause now.
  StopBatch();
  // Updates still queued by workers find the window gone and are dropped.
  FAlive.reset();
  FChatter6Obj.reset();
}

void TForm1::CreateControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kProgramTitle));
  resize(1100, 480);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(550, 240));
  }

  auto memo = [this](const char* name, int x, int y, int w, int h) {
    auto* m = Place<QPlainTextEdit>(this, name, x, y, w, h);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return m;
  };
  auto button = [this](const char* name, int x, int y, int w, int h, const QString& caption) {
    auto* b = Place<QPushButton>(this, name, x, y, w, h);
    b->setText(caption);
    return b;
  };
  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };

  Memo1 = memo("Memo1", 40, 40, 409, 153);
  Label1 = label("Label1", QStringLiteral("From User"));
  Label1->move(40, 15);
  Label1->adjustSize();
  Memo2 = memo("Memo2", 40, 275, 409, 166);
  Label2 = label("Label2", QStringLiteral("From ChatGPT"));
  Label2->setGeometry(40, 250, 97, 17);
  // Label4 belongs with Label2, 85 units to its right; it is placed beside it
  // rather than inside it so that Label2's narrow box does not clip it.
  Label4 = label("Label4", QStringLiteral("Label4"));
  Label4->setGeometry(40 + 85, 250, 300, 17);
  Memo3 = memo("Memo3", 784, 186, 276, 209);
  Button1 = button("Button1", 576, 105, 201, 22, QStringLiteral("データを一つずつ問合せ配列に格納"));
  Button13 = button("Button13", 576, 75, 201, 22, QStringLiteral("前回のプロンプト"));
  Button7 = button("Button7", 472, 45, 241, 22, QStringLiteral("プロンプト（質問の指示）のセット"));
  Button11 = button("Button11", 472, 146, 241, 22, QStringLiteral("Excelからデータを問合せ配列に格納"));
  Edit2 = Place<QLineEdit>(this, "Edit2", 496, 185, 217, 32);
  Edit2->hide();
  Button2 = button("Button2", 472, 215, 241, 22, QStringLiteral("GPTに同じプロンプトを使って一括問合せ"));
  Button6 = button("Button6", 160, 215, 241, 22, QStringLiteral("GPTにチャットによる問い合わせ"));
  ProgressBar1 = Place<QProgressBar>(this, "ProgressBar1", 504, 245, 177, 10);
  ProgressBar1->setRange(0, 10);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  WorkbookBar = Place<QProgressBar>(this, "WorkbookBar", 504, 404, 177, 10);
  WorkbookBar->setRange(0, 0);  // moving: how long a workbook takes is not known
  WorkbookBar->setTextVisible(false);
  WorkbookBar->hide();
  Label3 = label("Label3", QStringLiteral("Completed!"));
  Label3->setGeometry(561, 273, 96, 17);
  Label3->hide();
  Button12 = button("Button12", 472, 346, 241, 22, QStringLiteral("GPTからの回答をExcelに保存"));
  CheckBox1 = Place<QCheckBox>(this, "CheckBox1", 504, 376, 241, 19);
  CheckBox1->setText(QStringLiteral("回答を保存するためExcelを１列増やす"));
  CheckBox1->setChecked(true);
  Button3 = button("Button3", 472, 435, 241, 22, QStringLiteral("問合せや配列の初期化"));
  Button8 = button("Button8", 824, 118, 185, 22, QStringLiteral("プロンプトの確認"));
  Button4 = button("Button4", 824, 156, 185, 22, QStringLiteral("問合せ配列の内容の確認"));
  Button5 = button("Button5", 824, 411, 185, 22, QStringLiteral("戻ってきた回答の確認"));
  Button9 = button("Button9", 1017, 15, 60, 22, QStringLiteral("APIキー"));
  // The key box shows dots; the check box beside it shows the key itself.
  // Both sit on the row of the "API key" button, clear of the buttons below.
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setEchoMode(QLineEdit::Password);
  Edit1->hide();
  CheckBox3 = new QCheckBox(QStringLiteral("キーを表示"), this);
  CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
  CheckBox3->hide();
  connect(CheckBox3, &QCheckBox::toggled, this, [this](bool shown) {
    Edit1->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
  });
  LayOutKeyBox();
  Button10 = button("Button10", 1017, 45, 60, 22, QStringLiteral("モデル"));
  ComboBox1 = Place<QComboBox>(this, "ComboBox1", 824, 45, 177, 32);
  ComboBox1->hide();
  CheckBox2 = new QCheckBox(QStringLiteral("日本語に切り替え"), this);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->move(957, 75);
  CheckBox2->adjustSize();

  auto on = [this](QPushButton* b, void (TForm1::*handler)()) {
    connect(b, &QPushButton::clicked, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
  };
  on(Button1, &TForm1::Button1Click);
  on(Button2, &TForm1::Button2Click);
  on(Button3, &TForm1::Button3Click);
  on(Button4, &TForm1::Button4Click);
  on(Button5, &TForm1::Button5Click);
  on(Button6, &TForm1::Button6Click);
  on(Button7, &TForm1::Button7Click);
  on(Button8, &TForm1::Button8Click);
  on(Button9, &TForm1::Button9Click);
  on(Button10, &TForm1::Button10Click);
  on(Button11, &TForm1::Button11Click);
  on(Button12, &TForm1::Button12Click);
  on(Button13, &TForm1::Button13Click);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFillingModels) Guard([this] { ComboBox1Change(); });
  });
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { Guard([this] { CheckBox2Click(); }); });
}

void TForm1::Guard(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    ShowMessage(What(e));
  } catch (...) {
    ShowMessage(QStringLiteral("Unknown error"));
  }
}

void TForm1::ShowMessage(const QString& text) { FServices.Dialogs->ShowMessage(this, text); }

std::shared_ptr<TChatter40> TForm1::NewChatter() const {
  return std::make_shared<TChatter40>(FPort,
                                      TResponsesTransport{FServices.ChatHttp, FServices.SettingsDir, {}, FServices.Retry});
}

void TForm1::FormCreate() {
  try {
    CApiKeyVar2 = FSettings.ReadWholeText(kKeyFile).value_or(QString());
  } catch (const std::exception& e) {
    CApiKeyVar2.clear();
    AddOutputLine(FailureLine(e));
  }
  if (!FChatter6Obj) FChatter6Obj = NewChatter();
  FInFlight6 = false;
  try {
    const std::shared_ptr<TChatter40> banner = NewChatter();
    change_lang = false;
    load_model();
    init_value_set();
    init_lang_set2();
    banner->Run2();
    AddOutputLine(QStringLiteral("Please make a new inquiry."));
  } catch (const std::exception& e) {
    AddOutputLine(FailureLine(e));
  }
}

void TForm1::StopBatch() {
  if (FBatchStop) FBatchStop->store(true);
  FBatchStop.reset();
  FBatchRunning = false;
  ++FBatchRun;
}

void TForm1::init_value_set() {
  // Starting over stops the batch in flight, which would otherwise go on
  // sending (and paying for) requests and fill the new workspace's replies.
  StopBatch();
  ++FResetCount;
  ClearMemo(Memo1);
  ClearMemo(Memo2);
  ClearMemo(Memo3);
  QuestionIndex = 0;
  Conversation.clear();
  prompt_statement.clear();
  Label2->setText(QStringLiteral("From ChatGPT"));
  Label4->setText(QStringLiteral("model: ") + Request_Model2);
  Ask_Questions = QStringList{QString()};
  QuestionIndex = 1;
  // The replies belong to the answers just dropped, and the conversation to
  // what was said before: the next class starts with neither.
  Ans_Questions.clear();
  FChatter6Obj = NewChatter();
  FValue1 = FValue2 = FValue3 = FValue4 = 0;
  FImportFirstIndex = 1;
  ProgressBar1->setValue(0);
  Button2->setEnabled(true);
  Label3->hide();
}

namespace {

struct TCaptionRow {
  const char* Name;
  const char* Japanese;
  const char* English;
  const char* EnglishAtStart;
};

// Control, Japanese, English, English at start-up.
const TCaptionRow kCaptions[] = {
    {"Button9", "APIキー", "API key", "API key"},
    {"Button10", "モデル", "Model", "Model"},
    {"Button8", "プロンプトの確認", "Confirm the prompt", "Confirm the prompt"},
    {"Button4", "問合せ配列の内容の確認", "Confirm the questions", "Confirm the questions"},
    {"Button5", "戻ってきた回答の確認", "Confilm the answers", "Confilm the answers"},
    {"Button7", "プロンプト（質問の指示）のセット", "Setting the prompt statement", "Setting the prompt statement"},
    {"Button13", "前回のプロンプト", "Call the saved prompt", "Call the saved prompt"},
    {"Button1", "データを一つずつ問合せ配列に格納", "Storing questions in the array", "Storing questions in the array"},
    {"Button11", "Excelからデータを問合せ配列に格納", "Storing questions from Excel", "Storing questions from Excel"},
    {"Button2", "GPTに同じプロンプトを使って一括問合せ", "Inquire to ChatGPT using an array", "Batch prompt query to GPT"},
    {"Button12", "GPTからの回答をExcelに保存", "Write the answers back to Excel", "Write the answers back to Excel"},
    {"CheckBox1", "回答を保存するためExcelを１列増やす", "Add Column for Answers", "Add Column for Answers"},
    {"Button3", "問合せや配列の初期化", "Inquiry and array initialization", "Inquiry and array initialization"},
    {"Label1", "ユーザーからの質問", "From User", "From User"},
    {"Button6", "GPTにチャットによる問い合わせ", "Inquire to ChatGPT", "Chat query to GPT"},
    {"Label2", "GPTからの回答", "From ChatGPT", "From ChatGPT"},
    {"CheckBox2", "Switch to English", "日本語に切り替え", "日本語に切り替え"},
    {"CheckBox3", "キーを表示", "Show key", "Show key"},
};

void SetCaption(QWidget* owner, const char* name, const char* text) {
  QWidget* w = owner->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
  const QString caption = QString::fromUtf8(text);
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(caption);
    if (qobject_cast<QCheckBox*>(w) && std::string_view(name) == "CheckBox2") b->adjustSize();
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(caption);
    // Sized to its text, as at start-up, so that no caption is cut.
    if (std::string_view(name) == "Label1") l->adjustSize();
  }
}

}  // namespace

void TForm1::init_lang_set() {
  for (const TCaptionRow& row : kCaptions) SetCaption(this, row.Name, change_lang ? row.Japanese : row.English);
  LayOutKeyBox();
  AddOutputLine(change_lang ? QStringLiteral("新しい質問を入力して下さい.") : QStringLiteral("Please make a new inquiry."));
}

void TForm1::init_lang_set2() {
  for (const TCaptionRow& row : kCaptions) SetCaption(this, row.Name, row.EnglishAtStart);
  LayOutKeyBox();
}

void TForm1::LayOutKeyBox() {
  // From x 624 to the "API key" button, on its row: the check box as wide as
  // its caption at the right, the key box filling the rest.
  constexpr int kLeft = 624;
  constexpr int kGap = 6;
  const QRect button = Button9->geometry();
  const QSize toggle = CheckBox3->sizeHint();
  const int toggleLeft = button.left() - kGap - toggle.width();
  CheckBox3->setGeometry(toggleLeft, button.top() + (button.height() - toggle.height()) / 2, toggle.width(),
                         toggle.height());
  Edit1->setGeometry(kLeft, button.top(), toggleLeft - kGap - kLeft, button.height());
}

// --- settings ---------------------------------------------------------------

void TForm1::save_prompt() { FSettings.WriteUtf8(kPromptFile, prompt_statement, true, false); }

void TForm1::load_prompt() {
  const std::optional<QString> text = FSettings.ReadUtf8Text(kPromptFile);
  if (!text) return;
  ClearMemo(Memo1);
  Memo1->setPlainText(SplitLines(*text).join(QLatin1Char('\n')));
}

void TForm1::load_model() {
  Request_Model2 = FSettings.ReadWholeText(kModelFile).value_or(QStringLiteral("gpt-4"));
}

void TForm1::save_model() { FSettings.WriteUtf8(kModelFile, Request_Model2, false, false); }

void TForm1::closeEvent(QCloseEvent* event) {
  Guard([this] { save_model(); });
  event->accept();
}

// --- commands ---------------------------------------------------------------

void TForm1::StoreAnswer(const QString& text) {
  if (QuestionIndex >= Ask_Questions.size()) Ask_Questions.resize(QuestionIndex + 1);
  Ask_Questions[QuestionIndex] = text;
  ++QuestionIndex;
}

void TForm1::Button1Click() {
  const QString text = MemoText(Memo1);
  if (text.isEmpty()) return;
  StoreAnswer(text);
  ClearMemo(Memo1);
}

void TForm1::Button2Click() {
  // The worker gets its own copies of everything it reads; replies and lines
  // come back only as queued updates, which land while this batch is the
  // window's current one.
  StopBatch();
  const uint64_t run = FBatchRun;
  FBatchStop = std::make_shared<std::atomic<bool>>(false);
  const std::shared_ptr<const std::atomic<bool>> stop = FBatchStop;
  // Asked only while the window exists.
  const auto port =
      std::make_shared<TGuiPort>(FServices.Dispatcher, FAlive, [this, run] { return FBatchRun == run; });
  const TResponsesTransport transport{FServices.Http, FServices.SettingsDir, {}, FServices.Retry};
  const QStringList answers = Ask_Questions;
  const QString model = Request_Model2;
  const QString key = CApiKeyVar2;
  const bool japanese = change_lang;
  StartWorker([port, transport, answers, model, key, stop, japanese] {
    try {
      auto chatter = std::make_shared<TChatter40>(port, transport);
      chatter->SetStop(stop);
      chatter->SetJapanese(japanese);
      chatter->SetModel(model);
      chatter->SetApiKey(key);
      chatter->SetAnswers(answers);
      chatter->Run();
    } catch (const std::exception& e) {
      port->AddLine(FailureLine(e));
    }
    port->Post([keyless = TrimText(key).isEmpty()](IWorkbenchWindow& window) { window.BatchEnded(keyless); });
  });
  FBatchRunning = true;
  Button2->setEnabled(false);
}

void TForm1::Button3Click() {
  init_value_set();
  AddOutputLine(change_lang ? QStringLiteral("新しい質問を入力して下さい.") : QStringLiteral("Please make a new inquiry."));
}

void TForm1::Button4Click() {
  ClearMemo(Memo3);
  for (const QString& item : Ask_Questions) AddMemoLine(Memo3, item);
}

void TForm1::Button5Click() {
  ClearMemo(Memo3);
  for (qsizetype i = 0; i < Ans_Questions.size(); ++i) {
    AddMemoLine(Memo3, i < Ask_Questions.size() ? Ask_Questions.at(i) : QString());
    AddMemoLine(Memo3, Ans_Questions.at(i));
    AddMemoLine(Memo3, QStringLiteral(" "));
  }
}

void TForm1::Button6Click() {
  if (FInFlight6) {
    AddOutputLine(Say(change_lang, "[Button6] A chat query is running. Please wait until it has finished.",
                      "[Button6] 実行中です。完了をお待ちください。"));
    return;
  }
  Button6->setEnabled(false);
  FInFlight6 = true;
  if (!FChatter6Obj) FChatter6Obj = NewChatter();
  // The input is taken and the transcript extended here, on the GUI thread,
  // so the worker never touches the input area or the workspace.
  const QString input = MemoText(Memo1);
  ClearMemo(Memo1);
  if (!input.isEmpty()) Conversation += UserEntry(input);
  FChatter6Obj->SetModel(Request_Model2);
  FChatter6Obj->SetApiKey(CApiKeyVar2);
  FChatter6Obj->SetJapanese(change_lang);
  FChatter6Obj->SetTranscript(Conversation);
  const std::shared_ptr<TChatter40> chatter = FChatter6Obj;
  const std::shared_ptr<TGuiPort> port = FPort;
  StartWorker([chatter, port, input] {
    try {
      chatter->Run3(input);
    } catch (const std::exception& e) {
      port->AddLine(QStringLiteral("[Error] ") + FailureLine(e));
    } catch (...) {
      port->AddLine(QStringLiteral("[Error] Unknown error"));
    }
    // Always the last update of the turn.
    port->Post([](IWorkbenchWindow& window) { window.ChatTurnEnded(); });
  });
}

void TForm1::Button7Click() {
  const QString text = MemoText(Memo1);
  if (text.isEmpty()) return;
  prompt_statement = text;
  Ask_Questions[0] = text;
  ClearMemo(Memo1);
  save_prompt();
}

void TForm1::Button8Click() {
  ClearMemo(Memo3);
  AddMemoLine(Memo3, prompt_statement);
}

void TForm1::Button9Click() {
  if (Edit1->isHidden()) {
    const QString key = FSettings.ReadWholeText(kKeyFile).value_or(QString());
    // The key is masked again each time the box opens.
    CheckBox3->setChecked(false);
    Edit1->show();
    CheckBox3->show();
    Edit1->setText(key);
    // What is typed next goes into the key box.
    Edit1->setFocus(Qt::OtherFocusReason);
    return;
  }
  const QString key = Edit1->text();
  FSettings.WriteUtf8(kKeyFile, key, false, true);
  Edit1->hide();
  CheckBox3->hide();
  CApiKeyVar2 = key;
}

void TForm1::Button10Click() {
  if (!ComboBox1->isHidden()) {
    ComboBox1->hide();
    return;
  }
  FFillingModels = true;
  ComboBox1->clear();
  ComboBox1->addItems(ModelList());
  ComboBox1->setCurrentIndex(-1);
  FFillingModels = false;
  ComboBox1->show();
}

void TForm1::ComboBox1Change() {
  if (ComboBox1->currentIndex() < 0) return;
  Request_Model2 = ComboBox1->currentText();
  ComboBox1->hide();
  Label2->setText(QStringLiteral("From ChatGPT"));
  Label4->setText(QStringLiteral("model: ") + Request_Model2);
}

void TForm1::Button13Click() { load_prompt(); }

void TForm1::CheckBox2Click() {
  change_lang = !change_lang;
  init_lang_set();
}

// --- import -----------------------------------------------------------------

void TForm1::Button11Click() {
  std::unique_ptr<Topen_excel2> picker;
  try {
    picker = std::make_unique<Topen_excel2>(FServices);
    picker->Japanese = change_lang;
    FServices.Dialogs->ShowModal(*picker);
    // The picker's choice is checked before it replaces the file and range
    // of the last import: a pick that is left, or that names no workbook,
    // keeps them, so the replies of a batch can still be written back.
    const int32_t v1 = picker->FValue1, v2 = picker->FValue2, v3 = picker->FValue3, v4 = picker->FValue4;
    const QString fileName = picker->FFileName;
    Edit2->setText(QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(QString::number(v1), QString::number(v2), QString::number(v3), QString::number(v4),
                            fileName));
    // Left without a choice ("何もせずに終わる", or closed before a workbook
    // and both cells were chosen): the teacher changed their mind, which is
    // no error; the answers, file and range stay as they were.
    if (picker->result() != QDialog::Accepted && (fileName.isEmpty() || v1 < 1 || v3 < 1)) return;
    const bool japanese = change_lang;
    std::error_code ec;
    if (fileName.isEmpty()) {
      throw EWorkbenchError(Say(japanese, "No Excel file was chosen.", "Excelファイルが指定されていません。").toStdString());
    }
    if (!std::filesystem::is_regular_file(ToPath(fileName), ec)) {
      // Chosen in the picker, and gone since.
      throw EWorkbenchError(MissingWorkbookText(fileName, japanese).toStdString());
    }
    if (v1 < 1 || v2 < 1 || v3 < 1 || v4 < 1) {
      throw EWorkbenchError(Say(japanese, "The rows and columns chosen are not valid (they must be numbers of 1 or "
                                          "more).",
                                "行/列の指定が不正です（1以上の数値にしてください）。")
                                .toStdString());
    }
    if (v2 != v4) {
      throw EWorkbenchError(Say(japanese, "The first column (%1) and the last column (%2) differ. Choose the cells in "
                                          "one column.",
                                "開始列(%1)と終了列(%2)が異なります。同一列を選択してください。")
                                .arg(QString::number(v2), QString::number(v4))
                                .toStdString());
    }
    if (v3 < v1) {
      throw EWorkbenchError(Say(japanese, "The last row is before the first row. Check the range chosen.",
                                "終了行が開始行より小さいです。指定範囲を見直してください。")
                                .toStdString());
    }
    const int32_t earlier[] = {FValue1, FValue2, FValue3, FValue4, FImportFirstIndex};
    const QString earlierFile = FFileName;
    FValue1 = v1;
    FValue2 = v2;
    FValue3 = v3;
    FValue4 = v4;
    FFileName = fileName;
    read_questions_from_excel([this, earlier, earlierFile](const std::optional<QString>& failure) {
      if (failure) {
        // A workbook that cannot be read gave no answers: the earlier import
        // stays the one the replies belong to.
        FValue1 = earlier[0];
        FValue2 = earlier[1];
        FValue3 = earlier[2];
        FValue4 = earlier[3];
        FImportFirstIndex = earlier[4];
        FFileName = earlierFile;
        ShowMessage(ImportFailedPrefix(change_lang) + *failure);
        return;
      }
      AddOutputLine(QStringLiteral("[select] file=%1").arg(FFileName));
      AddOutputLine(QStringLiteral("[select] rows %1..%2, col %3")
                        .arg(QString::number(FValue1), QString::number(FValue3), QString::number(FValue2)));
    });
  } catch (const std::exception& e) {
    ShowMessage(ImportFailedPrefix(change_lang) + What(e));
  }
}

namespace {

QString FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return What(e);
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace

void TForm1::ShowWorkbookBusy(bool busy) {
  WorkbookBar->setVisible(busy);
  Button11->setEnabled(!busy);
  Button12->setEnabled(!busy);
}

void TForm1::read_questions_from_excel(std::function<void(const std::optional<QString>&)> done) {
  const QString fileName = FFileName;
  const int32_t first = FValue1;
  const int32_t last = FValue3;
  const int32_t column = FValue2;
  // The workbook is opened and its cells read on a worker: a large workbook
  // takes seconds, and the window goes on answering meanwhile.
  auto texts = std::make_shared<QStringList>();
  const uint64_t resets = FResetCount;
  const bool japanese = change_lang;
  ShowWorkbookBusy(true);
  RunOffThread(
      FServices.Dispatcher, this,
      [create = FServices.CreateWorkbook, fileName, first, last, column, texts, japanese] {
        const std::unique_ptr<dedodiv::TExcelFile> workbook = create();
        OpenWorkbook(*workbook, fileName, false, japanese);
        if (last < first) {
          throw EWorkbenchError(Say(japanese, "The range to read is not valid (last row < first row).",
                                    "読み取り範囲が不正です（終了行 < 開始行）。")
                                    .toStdString());
        }
        for (int32_t row = first; row <= last; ++row) {
          *texts << QString::fromStdU16String(workbook->GetCellValue(row, column).ToString().ToString());
        }
      },
      [this, done = std::move(done), fileName, first, last, column, texts, resets](std::exception_ptr failure) {
        ShowWorkbookBusy(false);
        // Started over meanwhile: the new workspace takes nothing of it.
        if (FResetCount != resets) return;
        if (failure) {
          done(FailureText(failure));
          return;
        }
        AddOutputLine(QStringLiteral("[load] rows %1..%2, col %3, file=%4")
                          .arg(QString::number(first), QString::number(last), QString::number(column), fileName));
        FImportFirstIndex = QuestionIndex;
        // Each cell becomes one answer as it stands; text left in the input
        // area stays there and does not leak into a student's answer.
        for (const QString& text : *texts) StoreAnswer(text.isEmpty() ? QStringLiteral("No Answer") : ToCrLf(text));
        // Replies made before belong to other answers: the new ones get
        // theirs from the next batch, and a batch still under way (over the
        // answers it was started with) stops sending.
        Ans_Questions.clear();
        if (FBatchRunning) {
          StopBatch();
          Button2->setEnabled(true);
          ProgressBar1->setValue(0);
          AddOutputLine(change_lang
                            ? QStringLiteral("新しい回答を読み込んだため、実行中の一括問合せを止めました。一括問合せをもう一度"
                                             "実行してください。")
                            : QStringLiteral("New answers were imported, so the batch under way was stopped; run the "
                                             "batch again."));
        }
        done(std::nullopt);
      });
}

// --- write-back -------------------------------------------------------------

void TForm1::write_answers_to_excel(std::function<void(const QString& saved)> saved) {
  TWriteBackJob job;
  job.FileName = FFileName;
  job.First = FValue1;
  job.Last = FValue3;
  job.Column = FValue2;
  job.FirstIndex = FImportFirstIndex;
  job.InsertColumn = CheckBox1->isChecked();
  job.Japanese = change_lang;
  job.BatchRunning = FBatchRunning;
  job.BatchCanRun = Button2->isEnabled();
  job.Answers = Ask_Questions;
  job.Replies = Ans_Questions;
  // Opening, changing and saving a large workbook takes seconds: it runs on
  // a worker, and the window goes on answering meanwhile. Between reading
  // the workbook and writing the copy, the teacher is asked about what the
  // replies would hide or write over.
  auto result = std::make_shared<TWriteBackResult>();
  auto shared = std::make_shared<const TWriteBackJob>(std::move(job));
  ShowWorkbookBusy(true);
  RunOffThread(
      FServices.Dispatcher, this,
      [shared, create = FServices.CreateWorkbook, result] { PrepareWriteBack(*shared, create, *result); },
      [this, saved = std::move(saved), shared, result](std::exception_ptr failure) mutable {
        const TWriteBackJob& job = *shared;
        for (const QString& line : result->Lines) AddOutputLine(line);
        result->Lines.clear();
        if (failure) {
          ShowWorkbookBusy(false);
          FServices.Dialogs->ShowWarning(this, WriteFailedPrefix(job.Japanese) + FailureText(failure));
          return;
        }
        const QString yes = Say(job.Japanese, "Yes", "はい");
        const QString no = Say(job.Japanese, "No", "いいえ");
        auto ask = [this, &yes, &no](const QString& question) {
          return FServices.Dialogs->AskYesNo(this, question, yes, no);
        };
        const bool agreed = (result->HidingMerges.empty() || ask(HidingMergesQuestion(job, *result))) &&
                            (result->Overwritten.isEmpty() || ask(OverwriteQuestion(job, *result)));
        if (!agreed) {
          ShowWorkbookBusy(false);
          AddOutputLine(Say(job.Japanese, "[write] Nothing was saved, and no cell was changed.",
                            "[write] 何も保存していません。セルは何も変えていません。"));
          // The workbook goes on a worker: a large one takes a while to free.
          StartWorker([workbook = std::move(result->Workbook)] {});
          return;
        }
        RunOffThread(
            FServices.Dispatcher, this, [shared, result] { FinishWriteBack(*shared, *result); },
            [this, saved = std::move(saved), shared, result](std::exception_ptr failure) {
              const TWriteBackJob& job = *shared;
              ShowWorkbookBusy(false);
              for (const QString& line : result->Lines) AddOutputLine(line);
              if (failure) {
                FServices.Dialogs->ShowWarning(this, WriteFailedPrefix(job.Japanese) + FailureText(failure));
                return;
              }
              saved(SavedText(*result, job.Japanese, job.BatchCanRun));
            });
      });
}

void TForm1::Button12Click() {
  write_answers_to_excel([this](const QString& saved) { ShowMessage(saved); });
}

// --- queued updates ---------------------------------------------------------

void TForm1::AddOutputLine(const QString& line) { AddMemoLine(Memo2, line); }

void TForm1::ResizeReplies(int32_t count) { Ans_Questions.resize(std::max<int32_t>(count, 0)); }

void TForm1::StartProgress(int32_t maximum) {
  // A maximum of 0 would make the bar spin as "busy"; an empty bar of 1 shows
  // the same nothing-to-do.
  ProgressBar1->setRange(0, std::max<int32_t>(maximum, 1));
  ProgressBar1->setValue(0);
  Label3->hide();
}

void TForm1::SetProgress(int32_t value) { ProgressBar1->setValue(value); }

void TForm1::StoreReply(int32_t index, const QString& reply) {
  if (index >= 0 && index < Ans_Questions.size()) Ans_Questions[index] = reply;
}

void TForm1::ShowCompleted() { Label3->show(); }

void TForm1::ShowBatchStopped(const QString& text) {
  AddOutputLine(text);
  // Once the key is set right, the batch can run again over the same answers.
  Button2->setEnabled(true);
  ShowMessage(text);
}

void TForm1::BatchEnded(bool keyless) {
  FBatchRunning = false;
  if (keyless) Button2->setEnabled(true);
}

void TForm1::ChatTurnEnded() {
  Button6->setEnabled(true);
  FInFlight6 = false;
}

void TForm1::ShowChatAnswer(const QString& reply, const QString& sentTranscript) {
  AddOutputLine(QStringLiteral("Answer: ") + reply);
  // A reset during the turn emptied the transcript; the reply of the old
  // conversation then stays out of the new one.
  if (Conversation == sentTranscript) Conversation += ReplyEntry(reply);
  Memo2->moveCursor(QTextCursor::End);
  Memo2->ensureCursorVisible();
}
