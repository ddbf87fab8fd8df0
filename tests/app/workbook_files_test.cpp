// The workbench with workbooks a teacher may bring that are not plain:
// encrypted ones (the copy is encrypted as the original, and
// msoffcrypto-tool opens it with the same password), ones with a password
// of their own, damaged ones, files that are no workbook, and a copy that
// cannot be written. Each refusal says what happened to the file and what
// the teacher can do.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/open_excel2.h"
#include "app/support/workbench_fixture.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/records/encryption_keys.h"

namespace {

const std::string kPython = "/usr/bin/python3";

// Decrypts argv[1] with the password argv[2] and prints "encrypted True"
// (or False), then "cell <row> <col> <text>" for each text cell of the
// first sheet, rows and columns from 1: openpyxl reads a package, xlrd a
// binary workbook.
const char* const kReadEncrypted = R"PY(
import io, sys
import msoffcrypto
data = open(sys.argv[1], "rb").read()
office = msoffcrypto.OfficeFile(io.BytesIO(data))
print("encrypted", office.is_encrypted())
office.load_key(password=sys.argv[2])
plain = io.BytesIO()
office.decrypt(plain)
if plain.getvalue()[:2] == b"PK":
    import openpyxl
    sheet = openpyxl.load_workbook(plain).worksheets[0]
    cells = [(c.row, c.column, c.value) for row in sheet.iter_rows() for c in row]
else:
    import xlrd
    sheet = xlrd.open_workbook(file_contents=plain.getvalue()).sheet_by_index(0)
    cells = [(r + 1, c + 1, sheet.cell_value(r, c)) for r in range(sheet.nrows) for c in range(sheet.ncols)]
for row, col, value in cells:
    if isinstance(value, str) and value:
        print("cell", row, col, value)
)PY";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class WorkbookFiles : public ::testing::Test {
 protected:
  // The workbench on the library's workbooks.
  TWorkbenchServices Services() {
    TWorkbenchServices services = TestServices(dir.Path(), dialogs);
    services.CreateWorkbook = [] { return std::make_unique<dedodiv::DAziZada>(); };
    return services;
  }
  std::unique_ptr<TForm1> Make() { return std::make_unique<TForm1>(Services()); }

  // The messages the picker shows when it opens `file`.
  QStringList PickerMessages(const std::filesystem::path& file, bool japanese = false) {
    dialogs->Messages.clear();
    Topen_excel2 picker(Services());
    picker.Japanese = japanese;
    dialogs->FileToOpen = QString::fromStdString(file.string());
    picker.Button1->click();
    FinishWorkers();
    EXPECT_EQ(picker.FFileName, "");
    EXPECT_EQ(picker.GridModel()->rowCount(), 0);
    return dialogs->Messages;
  }

  // `fixture` saved by the library as `name` in the test's folder, with
  // `password` to open (none: as it is).
  std::filesystem::path Prepare(const std::string& fixture, const std::string& name,
                                const std::u16string& password) {
    const std::filesystem::path path = dir.Path() / name;
    dedodiv::DAziZada xls;
    xls.Open((std::filesystem::path(MARKVANE_FIXTURES) / fixture).u16string());
    xls.Protection().OpenPassword = password;
    xls.Save(path.u16string());
    return path;
  }

  // The picker opens `book`, the user picks C2:C6 and accepts.
  void PickAnswers(const std::filesystem::path& book) { PickColumn(*dialogs, book, 3, 2, 6); }

  // What kReadEncrypted prints for `file` with `password`.
  std::vector<std::string> ReadEncrypted(const std::filesystem::path& file, const std::string& password) {
    const std::filesystem::path script = dir.Path() / "read_encrypted.py";
    std::ofstream(script) << kReadEncrypted;
    const std::string cmd = kPython + " " + script.string() + " " + file.string() + " " + password + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
      char buf[4096];
      while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
      pclose(pipe);
    }
    return Lines(out);
  }

  TTempDir dir;
  std::shared_ptr<TFakeDialogs> dialogs = std::make_shared<TFakeDialogs>();
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// A workbook encrypted with the formats' default password opens without a
// word; its copy is encrypted with that password again, as .xlsx and as .xls.
TEST_F(WorkbookFiles, TheCopyOfAnEncryptedWorkbookIsEncryptedWithTheSamePassword) {
  const std::string password = ToUtf8(dedodiv::DefaultOpenPassword);
  struct Case {
    const char* Fixture;
    const char* Name;
    const char* Copy;
  };
  for (const Case& c : {Case{"writeback_xlsxwriter.xlsx", "answers.xlsx", "answers2.xlsx"},
                        Case{"xls_writeback_libreoffice.xls", "answers.xls", "answers2.xls"}}) {
    SCOPED_TRACE(c.Name);
    dialogs->Messages.clear();
    const std::filesystem::path book = Prepare(c.Fixture, c.Name, dedodiv::DefaultOpenPassword);
    ASSERT_TRUE(Has(ReadEncrypted(book, password), "encrypted True")) << "the workbook to import is not encrypted";
    auto form = Make();
    PickAnswers(book);
    form->Button11->click();
    FinishWorkers();
    ASSERT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
    ASSERT_EQ(form->Ask_Questions.size(), 6);
    form->Ans_Questions = QStringList({"", "R2", "R3", "No Answer", "R5", "R6"});
    form->Button12->click();
    FinishWorkers();
    EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));

    const std::vector<std::string> copy = ReadEncrypted(dir.Path() / c.Copy, password);
    EXPECT_TRUE(Has(copy, "encrypted True")) << Joined(copy);
    EXPECT_TRUE(Has(copy, "cell 2 4 R2")) << Joined(copy);
    EXPECT_TRUE(Has(copy, "cell 6 4 R6")) << Joined(copy);
    EXPECT_TRUE(Has(copy, "cell 2 3 Plants make sugar from light")) << Joined(copy);
    EXPECT_TRUE(Has(copy, "cell 1 5 Points")) << Joined(copy);  // moved right with the new column
  }
}

// A password of the workbook's own cannot be given to the workbench: the
// refusal says the file is protected with a password and how to go on.
TEST_F(WorkbookFiles, AWorkbookWithAPasswordOfItsOwnIsRefusedWithWhatToDo) {
  std::filesystem::copy_file(std::filesystem::path(MARKVANE_FIXTURES) / "encrypted/libreoffice_password.xls",
                             dir.Path() / "protected.xls");
  Prepare("writeback_xlsxwriter.xlsx", "protected.xlsx", u"Tr0ub4dor");
  for (const char* name : {"protected.xls", "protected.xlsx"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PickerMessages(dir.Path() / name),
              QStringList({QStringLiteral("The workbook \"%1\" is protected with a password to open, and the "
                                          "workbench cannot open such a workbook; nothing was read from it. Open it "
                                          "in Excel with its password, save a copy without the password to open, "
                                          "and choose that copy.")
                               .arg(name)}));
  }
}

// A damaged workbook and a file that is no workbook (nor text): what
// happened and what to do, in place of the library's own words.
TEST_F(WorkbookFiles, AFileThatIsNoReadableWorkbookIsExplained) {
  std::ifstream in(std::filesystem::path(MARKVANE_FIXTURES) / "xls_writeback_libreoffice.xls", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  dir.WriteBytes("cut.xls", whole.substr(0, whole.size() / 2));
  // Bytes that are neither a workbook nor text (a text file under a
  // workbook's name opens as text).
  static constexpr char kBinary[] = "\x7F" "ELF\x02\x01\x01\x00\x00\x00\x03\x00\x3E\x00";
  dir.WriteBytes("table.xlsx", std::string(kBinary, sizeof kBinary - 1));
  const QStringList cut = PickerMessages(dir.Path() / "cut.xls");
  EXPECT_EQ(cut, QStringList({"The workbook \"cut.xls\" ends before its content does: the file is damaged or was "
                              "not copied whole; nothing was read from it. Copy it again from where it came from "
                              "(or let Excel repair it and save it), and choose it again."}));
  EXPECT_EQ(PickerMessages(dir.Path() / "table.xlsx"),
            QStringList({"The file \"table.xlsx\" is not an Excel workbook the workbench can read (it may be a text "
                         "or CSV file, or a workbook of a very old Excel, under a workbook's name); nothing was read "
                         "from it. Open it in Excel, save it as an Excel workbook (.xlsx), and choose that file."}));
}

// What the library says of a damaged package (a cut zip, XML that is not
// well-formed, a zip that holds no workbook, a file gone) is told as what
// happened to which file and what to do, in the caption language.
TEST_F(WorkbookFiles, ADamagedPackageIsExplainedInTheCaptionLanguage) {
  std::ifstream in(std::filesystem::path(MARKVANE_FIXTURES) / "writeback_xlsxwriter.xlsx", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  dir.WriteBytes("cut.xlsx", whole.substr(0, whole.size() * 2 / 3));
  const std::filesystem::path script = dir.Path() / "zips.py";
  dir.WriteBytes("zips.py", R"(import sys, zipfile
src, folder = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(folder + "/notes.xlsx", "w") as z:
    z.writestr("readme.txt", "no workbook here")
with zipfile.ZipFile(src) as a, zipfile.ZipFile(folder + "/badxml.xlsx", "w") as b:
    for item in a.infolist():
        data = a.read(item.filename)
        if item.filename == "xl/workbook.xml":
            data = data[: len(data) // 2]
        b.writestr(item, data)
)");
  ASSERT_EQ(std::system(("python3 " + script.string() + " " +
                         (std::filesystem::path(MARKVANE_FIXTURES) / "writeback_xlsxwriter.xlsx").string() + " " +
                         dir.Path().string())
                            .c_str()),
            0);
  const struct {
    const char* File;
    const char* Start;
  } cases[] = {
      {"cut.xlsx", "The workbook \"cut.xlsx\" could not be unpacked: the file is damaged or was not copied whole;"},
      {"badxml.xlsx", "The workbook \"badxml.xlsx\" holds a part that is not well-formed:"},
      {"notes.xlsx", "The file \"notes.xlsx\" could not be read as an Excel workbook: it is damaged, or it is another "
                     "kind of file (a zip archive, say)"},
      {"gone.xlsx", "The workbook \"gone.xlsx\" is no longer in the folder"},
  };
  for (const auto& c : cases) {
    const QStringList messages = PickerMessages(dir.Path() / c.File);
    ASSERT_EQ(messages.size(), 1) << c.File;
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.Start))) << messages[0].toStdString();
  }
  const QStringList japanese = PickerMessages(dir.Path() / "cut.xlsx", true);
  ASSERT_EQ(japanese.size(), 1);
  EXPECT_TRUE(japanese[0].startsWith("ブック「cut.xlsx」を展開できませんでした。")) << japanese[0].toStdString();
}

// The library writes a hidden temporary file first and names it when that
// fails; the teacher is told of the copy and its folder.
TEST_F(WorkbookFiles, ACopyThatCannotBeWrittenNamesTheCopyAndItsFolder) {
  const QString expected =
      QStringLiteral("Failed to write Excel: The copy \"answers2.xlsx\" could not be written in the folder \"%1\": "
                     "the folder may be read-only, you may not be allowed to write in it, or the disk may be full. "
                     "Nothing was saved, and the workbook is unchanged. The replies are kept: once the folder can be "
                     "written in, write the replies again.")
          .arg(QString::fromStdString(dir.Path().string()));
  const std::filesystem::path book = Prepare("writeback_xlsxwriter.xlsx", "answers.xlsx", u"");
  const auto writeBack = [&](TWorkbenchServices services) {
    dialogs->Messages.clear();
    TForm1 form(std::move(services));
    PickAnswers(book);
    form.Button11->click();
    FinishWorkers();
    form.Ans_Questions = QStringList({"", "R2", "R3", "No Answer", "R5", "R6"});
    form.Button12->click();
    FinishWorkers();
    return dialogs->Messages;
  };

  // As the library fails in a folder it may not write in.
  auto disk = std::make_shared<TFakeDisk>();
  disk->Files[book.u16string()].Cells[{2, 3}] = dedodiv::TCellValue::FromString(u"an answer");
  disk->OnSave = [](const std::u16string& name) {
    const std::filesystem::path copy(name);
    throw dedodiv::EStreamError(u"Cannot open file \"" + copy.parent_path().u16string() + u"/." +
                                copy.filename().u16string() + u".3f09a1c2b7d4.tmp\": Permission denied");
  };
  EXPECT_EQ(writeBack(TestServices(dir.Path(), dialogs, disk)), QStringList({expected}));

  // The library itself, when the folder refuses (it does not for root).
  chmod(dir.Path().c_str(), 0555);
  const bool refuses = access(dir.Path().c_str(), W_OK) != 0;
  if (refuses) {
    EXPECT_EQ(writeBack(Services()), QStringList({expected}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "answers2.xlsx"));
  }
  chmod(dir.Path().c_str(), 0755);
}

}  // namespace
