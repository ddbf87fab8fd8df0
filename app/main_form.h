#pragma once
// The main window: the input, output and inspection areas, the commands, and
// the workspace they work on.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/gui_port.h"
#include "app/services.h"
#include "app/settings_files.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TChatter40;
struct TResponsesTransport;

// Adds `line` to a text area as one line (or several, when it holds breaks).
void AddMemoLine(QPlainTextEdit* memo, const QString& line);
void ClearMemo(QPlainTextEdit* memo);
// The whole text of a text area: its lines joined by CR LF.
QString MemoText(const QPlainTextEdit* memo);
QStringList MemoLines(const QPlainTextEdit* memo);

class TForm1 : public QWidget, public IWorkbenchWindow {
 public:
  explicit TForm1(TWorkbenchServices services, QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls, named as in the window definition.
  QPlainTextEdit* Memo1;
  QPlainTextEdit* Memo2;
  QPlainTextEdit* Memo3;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button6;
  QPushButton* Button7;
  QPushButton* Button8;
  QPushButton* Button9;
  QPushButton* Button10;
  QPushButton* Button11;
  QPushButton* Button12;
  QPushButton* Button13;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QComboBox* ComboBox1;
  QProgressBar* ProgressBar1;
  // Shown, moving, while a workbook is read or written off the window's
  // thread (the import and the write-back).
  QProgressBar* WorkbookBar;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  // Beside the API key box: shows the key in clear while checked.
  QCheckBox* CheckBox3;

  // The workspace.
  QStringList Ask_Questions;
  QStringList Ans_Questions;
  int32_t QuestionIndex = 0;
  QString prompt_statement;
  QString Conversation;
  QString CApiKeyVar2;
  QString Request_Model2;
  int32_t FValue1 = 0;
  int32_t FValue2 = 0;
  int32_t FValue3 = 0;
  int32_t FValue4 = 0;
  QString FFileName;
  bool change_lang = false;
  std::shared_ptr<TChatter40> FChatter6Obj;
  bool FInFlight6 = false;
  // Index in the answer list of the answer read from row FValue1 by the last
  // import; the write-back maps the rows from there.
  int32_t FImportFirstIndex = 1;
  // The batch the window follows: its number and its stop flag. A reset
  // stops it and moves on to a new number, so its late updates are dropped.
  uint64_t FBatchRun = 0;
  std::shared_ptr<std::atomic<bool>> FBatchStop;
  // True from the start of a batch until its worker has ended or it was stopped.
  bool FBatchRunning = false;
  // Workspace resets so far: an import that ends after one is dropped.
  uint64_t FResetCount = 0;

  void FormCreate();
  void init_value_set();
  void init_lang_set();
  void init_lang_set2();

  void save_prompt();
  void load_prompt();
  void load_model();
  void save_model();
  // Reads the chosen range on a worker and stores its answers; then `done`
  // runs on the GUI thread with the failure's message, or none.
  void read_questions_from_excel(std::function<void(const std::optional<QString>& failure)> done);
  // Writes the replies into the copy on a worker; a failure is shown, and
  // `saved` runs on the GUI thread with the confirmation: the copy written,
  // the rows without a reply, and what the copy leaves out.
  void write_answers_to_excel(std::function<void(const QString& saved)> saved);

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  void Button11Click();
  void Button12Click();
  void Button13Click();
  void ComboBox1Change();
  void CheckBox2Click();

  // Updates that workers queue.
  void AddOutputLine(const QString& line) override;
  void ResizeReplies(int32_t count) override;
  void StartProgress(int32_t maximum) override;
  void SetProgress(int32_t value) override;
  void StoreReply(int32_t index, const QString& reply) override;
  void ShowCompleted() override;
  void ShowBatchStopped(const QString& text) override;
  // Without a key the batch stopped before its first request: it has not
  // run, and its button stays ready for the key its lines ask for.
  void BatchEnded(bool keyless) override;
  // The "Answer: " line, the transcript's reply entry (while the transcript
  // is the one sent), the output scrolled to its end.
  void ShowChatAnswer(const QString& reply, const QString& sentTranscript) override;
  // The chat button comes back and the busy flag goes.
  void ChatTurnEnded() override;

  const TWorkbenchServices& Services() const { return FServices; }
  const TSettingsFiles& Settings() const { return FSettings; }
  std::shared_ptr<TGuiPort> Port() const { return FPort; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  // Places the API key box and its check box for the caption shown.
  void LayOutKeyBox();
  // Stops the batch under way, if any: it sends no further request and none
  // of its updates lands any more.
  void StopBatch();
  // Import and write-back under way: the bar moves, their buttons wait.
  void ShowWorkbookBusy(bool busy);
  void StoreAnswer(const QString& text);
  std::shared_ptr<TChatter40> NewChatter() const;
  // Runs a command; what escapes it is shown in a message dialog.
  void Guard(const std::function<void()>& command);
  void ShowMessage(const QString& text);

  TWorkbenchServices FServices;
  TSettingsFiles FSettings;
  std::shared_ptr<IWorkbenchWindow*> FAlive;
  std::shared_ptr<TGuiPort> FPort;
  bool FFillingModels = false;
};
