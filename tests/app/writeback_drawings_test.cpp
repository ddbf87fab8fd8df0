// The workbench's write-back on a workbook with a picture, a chart and
// shapes (tests/fixtures/drawings_xlsxwriter.xlsx): the copy keeps them,
// and what they say about cells follows the inserted column. The copy is
// read back with openpyxl (tests/peers/openpyxl_drawings.py).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/open_excel2.h"
#include "app/support/workbench_fixture.h"
#include "spreadsheet/api/excel_file.h"
#include "support/peer_script.h"

namespace {

const std::string kPython = "/usr/bin/python3";

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(WriteBackDrawings, TheCopyKeepsPicturesChartsAndShapesAndTheyFollowTheNewColumn) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl; import PIL"))
    GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempDir dir;
  auto dialogs = std::make_shared<TFakeDialogs>();
  const std::filesystem::path book = dir.Path() / "answers.xlsx";
  std::filesystem::copy_file(std::string(MARKVANE_FIXTURES) + "/drawings_xlsxwriter.xlsx", book);
  TWorkbenchServices services = TestServices(dir.Path(), dialogs);
  services.CreateWorkbook = [] { return std::make_unique<dedodiv::DAziZada>(); };
  auto form = std::make_unique<TForm1>(services);
  // The answers of B2:B6 (grid rows and columns count from 0), with the
  // replies a batch would have given.
  dialogs->FileToOpen = QString::fromStdString(book.string());
  dialogs->OnModal = [](QDialog& d) {
    auto& picker = dynamic_cast<Topen_excel2&>(d);
    picker.Button1->click();
    picker.StringGrid1SelectCell(1, 1);
    picker.StringGrid1SelectCell(1, 5);
    picker.Button2->click();
  };
  form->Button11->click();
  ASSERT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
  form->Ans_Questions = QStringList{"", "R2", "R3", "R4", "R5", "R6"};
  ASSERT_TRUE(form->CheckBox1->isChecked());
  form->Button12->click();
  EXPECT_EQ(dialogs->Messages, QStringList({"Data has been exported to Excel."}));

  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_drawings", FileBytes(dir.Path() / "answers2.xlsx"),
                                               out));
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < out.size(); at = end + 1) {
    end = std::min(out.find('\n', at), out.size());
    lines.push_back(out.substr(at, end - at));
  }
  // The replies went in before C: the picture at C3 is at D3, the series
  // read E and F, the data labels B, and the rectangle at B20 stays.
  EXPECT_TRUE(Has(lines, "images=1"));
  EXPECT_TRUE(Has(lines, "charts=1"));
  EXPECT_TRUE(Has(lines, "image=3,2"));
  EXPECT_TRUE(Has(lines, "f=Answers!$E$2:$E$6"));
  EXPECT_TRUE(Has(lines, "f=Answers!$F$2:$F$6"));
  EXPECT_TRUE(Has(lines, "f=Answers!$B$2"));
  EXPECT_TRUE(Has(lines, "anchor=twoCellAnchor|-|1,19|1,21|sp"));
}

}  // namespace
