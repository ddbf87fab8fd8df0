#include "app/support/workbench_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <fstream>
#include <sstream>

#include "app/gui_port.h"
#include "app/main_form.h"
#include "app/open_excel2.h"
#include "app/json_text.h"
#include "app/responses.h"
#include "openai/http.h"
#include "platform/utf.h"
#include "spreadsheet/core/dedodiv_exception.h"

namespace {

// The workbench suites need a QApplication (offscreen) for their windows,
// and the REST client's HTTP layer for the chat turns, as the program has.
class TQtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "workbench_tests";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<QApplication>(argc, argv);
    openai::InitializeHttpLayer();
  }
  void TearDown() override {
    FinishWorkers();
    openai::FinalizeHttpLayer();
    FApp.reset();
  }

 private:
  std::unique_ptr<QApplication> FApp;
};

[[maybe_unused]] ::testing::Environment* const gQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "markvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}

std::string TTempDir::ReadBytes(const std::string& name) const {
  std::ifstream in(FPath / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TTempDir::WriteBytes(const std::string& name, const std::string& bytes) const {
  std::ofstream out(FPath / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int32_t TFakeSheet::RowCount() const {
  int32_t n = 0;
  for (const auto& [key, value] : Cells) n = std::max(n, key.first);
  return n;
}

int32_t TFakeSheet::ColCount() const {
  int32_t n = 0;
  for (const auto& [key, value] : Cells) n = std::max(n, key.second);
  return n;
}

std::u16string TFakeSheet::Text(int row, int col) const {
  const auto it = Cells.find({row, col});
  return it == Cells.end() ? std::u16string() : it->second.ToString().ToString();
}

void TFakeWorkbook::Open(const std::u16string& fileName) {
  FDisk->Calls.push_back("Open " + ToUtf8(fileName));
  if (FDisk->OnOpen) FDisk->OnOpen(fileName);
  const auto it = FDisk->Files.find(fileName);
  if (it == FDisk->Files.end()) throw dedodiv::EDedoDivException(u"Cannot open the file \"" + fileName + u"\".");
  FSheet = it->second;
}

dedodiv::TCellValue TFakeWorkbook::GetCellValue(int32_t row, int32_t col) {
  const auto it = FSheet.Cells.find({row, col});
  return it == FSheet.Cells.end() ? dedodiv::TCellValue() : it->second;
}

void TFakeWorkbook::InsertAndCopyRange(const dedodiv::TXlsCellRange& range, int32_t destRow, int32_t destCol,
                                       int32_t count, dedodiv::TZozInsertMode insertMode,
                                       dedodiv::TRangeCopyMode copyMode) {
  FDisk->Calls.push_back("Insert rows " + std::to_string(range.Top) + ".." + std::to_string(range.Bottom) +
                         " cols " + std::to_string(range.Left) + ".." + std::to_string(range.Right) + " at " +
                         std::to_string(destRow) + "," + std::to_string(destCol) + " x" + std::to_string(count) +
                         (insertMode == dedodiv::TZozInsertMode::ShiftRangeRight ? " ShiftRangeRight"
                          : insertMode == dedodiv::TZozInsertMode::ShiftColRight ? " ShiftColRight"
                                                                                 : " other") +
                         (copyMode == dedodiv::TRangeCopyMode::None ? " None" : " other"));
  const int32_t width = (range.Right - range.Left + 1) * count;
  const bool wholeColumns = insertMode == dedodiv::TZozInsertMode::ShiftColRight;
  auto shift = [&](auto& cells) {
    std::remove_reference_t<decltype(cells)> moved;
    for (const auto& [key, value] : cells) {
      const bool inRows = wholeColumns || (key.first >= range.Top && key.first <= range.Bottom);
      moved[{key.first, inRows && key.second >= destCol ? key.second + width : key.second}] = value;
    }
    cells = std::move(moved);
  };
  shift(FSheet.Cells);
  shift(FSheet.Formats);
}

void TFakeWorkbook::SetCellValue(int32_t row, int32_t col, const std::u16string& text, int32_t formatIndex) {
  FDisk->Calls.push_back("Set " + std::to_string(row) + "," + std::to_string(col) + " " + ToUtf8(text) + " fmt " +
                         std::to_string(formatIndex));
  FSheet.Cells[{row, col}] = dedodiv::TCellValue::FromString(text);
}

void TFakeWorkbook::Save(const std::u16string& fileName) {
  FDisk->Calls.push_back("Save " + ToUtf8(fileName));
  if (FDisk->OnSave) FDisk->OnSave(fileName);
  if (FDisk->Files.count(fileName)) throw dedodiv::EDedoDivException(u"The file \"" + fileName + u"\" already exists.");
  FDisk->Files[fileName] = FSheet;
}

TWorkbenchServices TestServices(const std::filesystem::path& dir, std::shared_ptr<TFakeDialogs> dialogs,
                                std::shared_ptr<TFakeDisk> disk, int32_t responseTimeoutMs) {
  TWorkbenchServices s;
  s.SettingsDir = dir;
  s.AnsiCodePage = "windows-1252";
  s.Http = ResponsesHttpOptions(5000, responseTimeoutMs);
  s.ChatHttp = s.Http;
  // Short pauses: the tests of trying again do not wait for real ones.
  s.Retry.PausesMs = {20, 20, 20};
  s.Dispatcher = std::make_shared<TQtDispatcher>();
  s.Dialogs = std::move(dialogs);
  s.CreateWorkbook = [disk] { return std::make_unique<TFakeWorkbook>(disk); };
  return s;
}

void PickColumn(TFakeDialogs& dialogs, const std::filesystem::path& book, int column, int firstRow, int lastRow) {
  dialogs.FileToOpen = QString::fromStdString(book.string());
  dialogs.OnModal = [=](QDialog& d) {
    auto& picker = dynamic_cast<Topen_excel2&>(d);
    picker.Button1->click();
    FinishWorkers();
    // Grid rows and columns count from 0.
    picker.StringGrid1SelectCell(column - 1, firstRow - 1);
    picker.StringGrid1SelectCell(column - 1, lastRow - 1);
    picker.Button2->click();
  };
}

std::unique_ptr<TForm1> ImportedWithReplies(const std::filesystem::path& dir, const std::filesystem::path& book,
                                            const std::shared_ptr<TFakeDialogs>& dialogs, int column, int firstRow,
                                            int lastRow) {
  TWorkbenchServices services = TestServices(dir, dialogs);
  services.CreateWorkbook = [] { return std::make_unique<dedodiv::DAziZada>(); };
  auto form = std::make_unique<TForm1>(services);
  PickColumn(*dialogs, book, column, firstRow, lastRow);
  form->Button11->click();
  FinishWorkers();
  EXPECT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
  form->Ans_Questions = QStringList{""};
  for (int row = firstRow; row <= lastRow; ++row) form->Ans_Questions << QStringLiteral("R%1").arg(row);
  return form;
}

void RunQueuedUpdates() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

void FinishWorkers() {
  // An update may start a further worker (the write-back's second step):
  // its updates run too.
  for (;;) {
    const size_t joined = JoinWorkers();
    RunQueuedUpdates();
    if (joined == 0) break;
  }
}

std::string ToUtf8(const std::u16string& s) { return platform::Utf16ToUtf8(s); }

QStringList FirstLines(const QStringList& messages) {
  QStringList lines;
  for (const QString& message : messages) lines << message.section(QLatin1Char('\n'), 0, 0);
  return lines;
}

std::string ResponsesReplyJson(const std::string& text) {
  return R"({"output":[{"type":"message","content":[{"type":"output_text","text":)" + JsonQuote(text) + "}]}]}";
}

std::string ChatReplyJson(const std::string& content) {
  return R"({"id":"c1","choices":[{"index":0,"message":{"role":"assistant","content":)" + JsonQuote(content) +
         "}}]}";
}

std::vector<std::pair<std::string, std::string>> ResponsesInputItems(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> items;
  const TJsonPtr json = ParseJsonText(body);
  const TJson* input = json ? JsonArrayMember(*json, "input") : nullptr;
  if (!input) return items;
  for (const auto& item : input->Elements()) {
    const TJson* content = JsonArrayMember(*item, "content");
    const TJson* first = content && !content->Elements().empty() ? content->Elements()[0].get() : nullptr;
    items.emplace_back(MemberAsText(*item, "role").value_or(""), first ? MemberAsText(*first, "text").value_or("") : "");
  }
  return items;
}

std::string JsonMemberText(const std::string& json, const std::string& name) {
  const TJsonPtr parsed = ParseJsonText(json);
  return parsed ? MemberAsText(*parsed, name).value_or("") : "";
}
