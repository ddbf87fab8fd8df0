#pragma once
// The range picker: shows a workbook's sheet in a grid and takes the first
// and the last cell of the answers.

#include <QAbstractTableModel>
#include <QDialog>
#include <cstdint>
#include <memory>

#include "app/services.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

// The cells of the sheet a workbook opens on, read when they are shown, so
// that a large sheet opens at once.
class TWorkbookGridModel : public QAbstractTableModel {
 public:
  explicit TWorkbookGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Takes the workbook; replaces whatever was shown before.
  void SetWorkbook(std::unique_ptr<dedodiv::TExcelFile> workbook);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::unique_ptr<dedodiv::TExcelFile> FWorkbook;
  int FRows = 0;
  int FCols = 0;
};

class Topen_excel2 : public QDialog {
 public:
  explicit Topen_excel2(TWorkbenchServices services, QWidget* parent = nullptr);

  QTableView* StringGrid1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  // Shown, moving, while a workbook loads off the window's thread.
  QProgressBar* LoadBar;

  bool first_last_flag = true;
  int32_t FValue1 = 0;
  int32_t FValue2 = 0;
  int32_t FValue3 = 0;
  int32_t FValue4 = 0;
  QString FFileName;
  // The caption language of the main window: the picker's messages follow it.
  bool Japanese = false;

  // Asks for a workbook and loads it off the window's thread; the grid
  // shows it when it has loaded (or the failure is shown).
  void Button1Click();
  bool Loading() const;
  // Column and row of the grid, counted from 0.
  void StringGrid1SelectCell(int column, int row);
  void Addquestions1(int row, int column);
  void Addquestions2(int row, int column);
  void Button2Click();
  void Button3Click();
  void Button4Click();

  TWorkbookGridModel* GridModel() const { return FModel; }

 private:
  void Guard(const std::function<void()>& command);
  void ShowLoading(bool loading);

  TWorkbenchServices FServices;
  TWorkbookGridModel* FModel;
};
