#pragma once
// Test doubles and helpers shared by the workbench suites: temporary
// settings directories, recorded dialogs, an in-memory workbook store, and a
// main window built on them.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/services.h"
#include "spreadsheet/api/excel_file.h"

class TForm1;

// A fresh directory under the system's temporary directory, removed at the end.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  const std::filesystem::path& Path() const { return FPath; }
  std::string ReadBytes(const std::string& name) const;
  void WriteBytes(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path FPath;
};

class TFakeDialogs : public IDialogs {
 public:
  void ShowMessage(QWidget*, const QString& text) override { Messages.push_back(text); }
  // Shown like any message, and noted as a warning.
  void ShowWarning(QWidget*, const QString& text) override {
    Messages.push_back(text);
    Warnings.push_back(text);
  }
  // Answered from Answers, oldest first; "no" once they are used up.
  bool AskYesNo(QWidget*, const QString& text, const QString& yes, const QString& no) override {
    Questions.push_back(text);
    Buttons.push_back(yes + QStringLiteral("/") + no);
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::optional<QString> OpenFile(QWidget*, const QString& filter) override {
    Filters.push_back(filter);
    return FileToOpen;
  }
  void ShowModal(QDialog& dialog) override {
    if (OnModal) OnModal(dialog);
  }

  QStringList Messages;
  QStringList Warnings;
  QStringList Questions;
  // The captions of each question's buttons, "yes/no".
  QStringList Buttons;
  std::deque<bool> Answers;
  QStringList Filters;
  std::optional<QString> FileToOpen;
  std::function<void(QDialog&)> OnModal;
};

// Workbooks kept in memory by file name, as the fake workbook opens and saves them.
struct TFakeSheet {
  std::map<std::pair<int, int>, dedodiv::TCellValue> Cells;
  std::map<std::pair<int, int>, int> Formats;  // a format index per cell
  int32_t ColCount() const;
  int32_t RowCount() const;
  std::u16string Text(int row, int col) const;
};

struct TFakeDisk {
  std::map<std::u16string, TFakeSheet> Files;
  std::vector<std::string> Calls;
  // When set, called with the file name when a workbook opens (before it
  // is read) and before a save; either fails when its hook throws.
  std::function<void(const std::u16string&)> OnOpen;
  std::function<void(const std::u16string&)> OnSave;
};

class TFakeWorkbook : public dedodiv::TExcelFile {
 public:
  explicit TFakeWorkbook(std::shared_ptr<TFakeDisk> disk) : FDisk(std::move(disk)) {}
  void Open(const std::u16string& fileName) override;
  int32_t Get_RowCount() override { return FSheet.RowCount(); }
  int32_t Get_ColCount() override { return FSheet.ColCount(); }
  dedodiv::TCellValue GetCellValue(int32_t row, int32_t col) override;
  void InsertAndCopyRange(const dedodiv::TXlsCellRange& range, int32_t destRow, int32_t destCol, int32_t count,
                          dedodiv::TZozInsertMode insertMode, dedodiv::TRangeCopyMode copyMode) override;
  void SetCellValue(int32_t row, int32_t col, const std::u16string& text, int32_t formatIndex) override;
  void Save(const std::u16string& fileName) override;
  // The workbench never asks a workbook for colours.
  dedodiv::TUIColor GetColorPalette(int32_t) const override { return dedodiv::TUIColor::Empty(); }
  int32_t NearestColorIndex(dedodiv::TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  dedodiv::TDrawingColor GetColorTheme(dedodiv::TThemeColor) const override { return dedodiv::TDrawingColor(); }

 private:
  std::shared_ptr<TFakeDisk> FDisk;
  TFakeSheet FSheet;
};

// Services for a main window under test: settings in `dir`, real libcurl with
// the given time-outs, Qt's queue, recorded dialogs, fake workbooks on `disk`.
TWorkbenchServices TestServices(const std::filesystem::path& dir, std::shared_ptr<TFakeDialogs> dialogs,
                                std::shared_ptr<TFakeDisk> disk = std::make_shared<TFakeDisk>(),
                                int32_t responseTimeoutMs = 20000);

// The picker's part of an import: it opens `book`, and the user picks the
// cells of column `column` from row `firstRow` to `lastRow` (counted from 1)
// and accepts.
void PickColumn(TFakeDialogs& dialogs, const std::filesystem::path& book, int column, int firstRow, int lastRow);

// A main window over the workbook library itself, settings in `dir`, that
// has imported the answers of `book` so (no dialog shown) and holds the
// reply "R<row>" for each, as a batch would have made them.
std::unique_ptr<TForm1> ImportedWithReplies(const std::filesystem::path& dir, const std::filesystem::path& book,
                                            const std::shared_ptr<TFakeDialogs>& dialogs, int column, int firstRow,
                                            int lastRow);

// Waits for every worker to end, then runs the updates they queued, until
// no update starts another worker.
void FinishWorkers();
// Runs the updates queued so far.
void RunQueuedUpdates();

std::string ToUtf8(const std::u16string& s);
// The first line of each message (a confirmation goes on with the copy's name).
QStringList FirstLines(const QStringList& messages);

// Reply bodies of the two endpoints carrying one text.
std::string ResponsesReplyJson(const std::string& text);
std::string ChatReplyJson(const std::string& content);
// The (role, text) of every input item of a Responses request body.
std::vector<std::pair<std::string, std::string>> ResponsesInputItems(const std::string& body);
// A member's text, read the way the workbench reads it; empty when missing.
std::string JsonMemberText(const std::string& json, const std::string& name);
