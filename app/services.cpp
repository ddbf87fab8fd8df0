#include "app/services.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/gui_port.h"
#include "app/responses.h"
#include "app/settings_files.h"

void TQtDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QString(), text);
}

void TQtDialogs::ShowWarning(QWidget* parent, const QString& text) { QMessageBox::warning(parent, QString(), text); }

bool TQtDialogs::AskYesNo(QWidget* parent, const QString& text, const QString& yes, const QString& no) {
  QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, parent);
  QPushButton* yesButton = box.addButton(yes, QMessageBox::YesRole);
  QPushButton* noButton = box.addButton(no, QMessageBox::NoRole);
  box.setDefaultButton(noButton);
  box.setEscapeButton(noButton);
  box.exec();
  return box.clickedButton() == yesButton;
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
