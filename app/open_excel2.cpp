#include "app/open_excel2.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "app/gui_port.h"
#include "app/workbook_files.h"

// --- grid model -------------------------------------------------------------

void TWorkbookGridModel::SetWorkbook(std::unique_ptr<dedodiv::TExcelFile> workbook) {
  beginResetModel();
  FWorkbook = std::move(workbook);
  FRows = 0;
  FCols = 0;
  if (FWorkbook) {
    constexpr int32_t kMax = std::numeric_limits<int>::max();
    FRows = std::clamp<int32_t>(FWorkbook->RowCount(), 0, kMax);
    FCols = std::clamp<int32_t>(FWorkbook->ColCount(), 0, kMax);
  }
  endResetModel();
}

int TWorkbookGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TWorkbookGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FCols; }

QVariant TWorkbookGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !FWorkbook || !index.isValid()) return QVariant();
  try {
    return QString::fromStdU16String(FWorkbook->GetCellValue(index.row() + 1, index.column() + 1).ToString().ToString());
  } catch (const std::exception&) {
    return QVariant();  // a cell that cannot be read shows empty
  }
}

// --- picker -----------------------------------------------------------------

Topen_excel2::Topen_excel2(TWorkbenchServices services, QWidget* parent)
    : QDialog(parent), FServices(std::move(services)) {
  setObjectName(QStringLiteral("open_excel2"));
  setWindowTitle(QStringLiteral("Identifying the answer on Excel."));
  resize(1000, 480);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(500, 240));
  }

  FModel = new TWorkbookGridModel(this);
  StringGrid1 = new QTableView(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(40, 24, 577, 417);
  StringGrid1->setModel(FModel);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

  auto button = [this](const char* name, int x, int y, int w, int h, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Never narrower than its caption needs, whatever the font.
    b->setGeometry(x, y, std::max(w, b->sizeHint().width()), h);
    b->setAutoDefault(false);
    return b;
  };
  auto label = [this](const char* name, int x, int y, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->move(x, y);
    return l;
  };
  Button1 = button("Button1", 656, 80, 289, 22, QStringLiteral("問い合わせたいデータの入ったExcelの特定"));
  // A label is as wide as its text (at least its box of the window
  // definition), and the cell shown beside it starts after it.
  auto labelPair = [&](const char* name, const char* cellName, int y, const QString& text) {
    QLabel* caption = label(name, 696, y, text);
    caption->resize(std::max(128, caption->sizeHint().width()), std::max(17, caption->sizeHint().height()));
    QLabel* cell = label(cellName, std::max(832, caption->geometry().right() + 9), y, QString());
    cell->resize(100, caption->height());
    return std::make_pair(caption, cell);
  };
  std::tie(Label1, Label3) = labelPair("Label1", "Label3", 128, QStringLiteral("問合せを行うデータの最初"));
  std::tie(Label2, Label4) = labelPair("Label2", "Label4", 176, QStringLiteral("問合せを行うデータの最後"));
  Button2 = button("Button2", 656, 226, 289, 22, QStringLiteral("問い合わせたいデータを配列に格納"));
  Button2->setEnabled(false);
  Button4 = button("Button4", 720, 296, 225, 22, QStringLiteral("選び直す"));
  Button3 = button("Button3", 720, 419, 225, 22, QStringLiteral("何もせずに終わる"));
  LoadBar = new QProgressBar(this);
  LoadBar->setObjectName(QStringLiteral("LoadBar"));
  LoadBar->setGeometry(656, 108, 289, 10);
  LoadBar->setRange(0, 0);  // moving: how long a load takes is not known
  LoadBar->setTextVisible(false);
  LoadBar->hide();

  connect(Button1, &QPushButton::clicked, this, [this] { Guard([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { Guard([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { Guard([this] { Button3Click(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { Guard([this] { Button4Click(); }); });
  // Only the user's clicks choose cells; moving the selection by code does not.
  connect(StringGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
    Guard([this, index] { StringGrid1SelectCell(index.column(), index.row()); });
  });
}

void Topen_excel2::Guard(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    FServices.Dialogs->ShowMessage(this, QString::fromUtf8(e.what()));
  }
}

void Topen_excel2::Button1Click() {
  const std::optional<QString> path =
      FServices.Dialogs->OpenFile(this, QStringLiteral("Excel Files (*.xls *.xlsx *.xlsm)"));
  if (!path) return;
  // The grid never shows a workbook other than the one the import will
  // read: nothing of an earlier one stays while this one loads, and the
  // choice of cells starts again.
  FFileName.clear();
  FModel->SetWorkbook(nullptr);
  Button4Click();
  ShowLoading(true);
  // A large workbook takes seconds to read: it loads on a worker, and the
  // window goes on answering meanwhile.
  auto loaded = std::make_shared<std::unique_ptr<dedodiv::TExcelFile>>();
  RunOffThread(
      FServices.Dispatcher, this,
      [create = FServices.CreateWorkbook, fileName = *path, loaded, japanese = Japanese] {
        std::unique_ptr<dedodiv::TExcelFile> workbook = create();
        OpenWorkbook(*workbook, fileName, false, japanese);
        *loaded = std::move(workbook);
      },
      [this, fileName = *path, loaded](std::exception_ptr failure) {
        ShowLoading(false);
        if (failure) {
          Guard([&failure] { std::rethrow_exception(failure); });
          return;
        }
        FFileName = fileName;
        FModel->SetWorkbook(std::move(*loaded));
      });
}

bool Topen_excel2::Loading() const { return !LoadBar->isHidden(); }

void Topen_excel2::ShowLoading(bool loading) {
  LoadBar->setVisible(loading);
  Button1->setEnabled(!loading);
  setCursor(loading ? Qt::BusyCursor : Qt::ArrowCursor);
}

void Topen_excel2::StringGrid1SelectCell(int column, int row) {
  if (first_last_flag) {
    Addquestions1(row, column);
  } else {
    Addquestions2(row, column);
  }
  first_last_flag = !first_last_flag;
}

void Topen_excel2::Addquestions1(int row, int column) {
  Label3->setText(QStringLiteral("%1 %2").arg(row).arg(column));
  FValue1 = row + 1;
  FValue2 = column + 1;
  Button1->setEnabled(false);
}

void Topen_excel2::Addquestions2(int row, int column) {
  Label4->setText(QStringLiteral("%1 %2").arg(row).arg(column));
  FValue3 = row + 1;
  FValue4 = column + 1;
  Button2->setEnabled(true);
}

void Topen_excel2::Button2Click() {
  if (FValue2 == FValue4 && FValue3 >= FValue1) {
    accept();
    return;
  }
  FServices.Dialogs->ShowMessage(this, Japanese ? QStringLiteral("列または行の値が正しくありません。")
                                                : QStringLiteral("The values of the columns or rows are incorrect."));
}

void Topen_excel2::Button3Click() {
  FValue1 = FValue2 = FValue3 = FValue4 = 0;
  FFileName.clear();
  reject();
}

void Topen_excel2::Button4Click() {
  first_last_flag = true;
  Label3->clear();
  Label4->clear();
  Button1->setEnabled(!Loading());
  Button2->setEnabled(false);
}
