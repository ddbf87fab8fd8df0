#include "app/services.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "app/gui_port.h"
#include "app/responses.h"
#include "app/settings_files.h"

void TQtDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QString(), text);
}

std::optional<QString> TQtDialogs::OpenFile(QWidget* parent, const QString& filter) {
  const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void TQtDialogs::ShowModal(QDialog& dialog) { dialog.exec(); }

TWorkbenchServices TWorkbenchServices::Defaults() {
  TWorkbenchServices s;
  s.SettingsDir = ExecutableDir();
  s.AnsiCodePage = DefaultAnsiCodePage();
  s.Http = ResponsesHttpOptions();
  s.ChatHttp = ResponsesHttpOptions(30000, 90000);
  s.Dispatcher = std::make_shared<TQtDispatcher>();
  s.Dialogs = std::make_shared<TQtDialogs>();
  s.CreateWorkbook = [] { return std::make_unique<dedodiv::DAziZada>(); };
  return s;
}
