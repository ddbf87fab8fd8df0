#pragma once
// What the windows reach outside themselves, gathered so that the tests can
// put their own in: the settings directory, the HTTP client, the GUI queue,
// the dialogs and the workbook.

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/responses.h"
#include "openai/http.h"
#include "spreadsheet/api/excel_file.h"

class QDialog;
class QWidget;
class IUiDispatcher;

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // A failure or a refusal, with the warning icon.
  virtual void ShowWarning(QWidget* parent, const QString& text) = 0;
  // A question with the warning icon and the buttons `yes` and `no`, `no`
  // the default; true when the user chose `yes`.
  virtual bool AskYesNo(QWidget* parent, const QString& text, const QString& yes, const QString& no) = 0;
  // The chosen file, or nothing when the user cancelled. `filter` is in Qt's
  // form, "Name (*.a *.b)".
  virtual std::optional<QString> OpenFile(QWidget* parent, const QString& filter) = 0;
  // Shows `dialog` modally and returns when it has closed.
  virtual void ShowModal(QDialog& dialog) = 0;
};

class TQtDialogs : public IDialogs {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowWarning(QWidget* parent, const QString& text) override;
  bool AskYesNo(QWidget* parent, const QString& text, const QString& yes, const QString& no) override;
  std::optional<QString> OpenFile(QWidget* parent, const QString& filter) override;
  void ShowModal(QDialog& dialog) override;
};

using TWorkbookFactory = std::function<std::unique_ptr<dedodiv::TExcelFile>()>;

struct TWorkbenchServices {
  std::filesystem::path SettingsDir;
  std::string AnsiCodePage;
  // Time limits of the batch's Responses requests.
  openai::THttpOptions Http;
  // Time limits of a chat turn's requests: a person waits for the reply.
  openai::THttpOptions ChatHttp;
  // How the batch tries again a request the server turned away for the moment.
  TRetryPolicy Retry;
  std::shared_ptr<IUiDispatcher> Dispatcher;
  std::shared_ptr<IDialogs> Dialogs;
  TWorkbookFactory CreateWorkbook;

  // The program's own: the executable's directory, libcurl, Qt's queue and
  // dialogs, and the spreadsheet library.
  static TWorkbenchServices Defaults();
};
