// The workbench's whole job on real workbooks: open, insert a column before
// D over the used rows, write a reply into each row, save the copy. openpyxl
// reads the copy, and what it finds is compared with the workbook as made
// (every cell one column further right) and with what LibreOffice gave for
// the same job (formula texts, merged cells, names, the autofilter), both
// recorded by tests/fixtures/make_writeback_cycle.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "support/peer_script.h"

namespace { namespace MARKVANE_UNITY_ID {

using namespace dedodiv;

constexpr const char* kPython = "/usr/bin/python3";

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '|')) fields.push_back(field);
  if (!line.empty() && line.back() == '|') fields.emplace_back();
  return fields;
}

std::string JoinFields(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "|" : "") + fields[i];
  return out;
}

// The [before] and [after] dumps of a fixture's recorded answers.
struct TRecorded {
  std::vector<std::string> Before, After;
};

TRecorded ReadRecorded(const std::string& name) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/" + name);
  TRecorded r;
  std::vector<std::string>* into = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line == "[before]") into = &r.Before;
    else if (line == "[after]") into = &r.After;
    else if (into && !line.empty()) into->push_back(line);
  }
  return r;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// "C7" -> column letter(s) and row digits; the fixtures stay within A..Z.
std::string ShiftRight(const std::string& coordinate) {
  std::string col, row;
  for (char c : coordinate) (c >= 'A' && c <= 'Z' ? col : row) += c;
  if (col.size() == 1 && col[0] >= 'D') col[0] = char(col[0] + 1);
  return col + row;
}

class WriteBackCycle : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_FAIL() << "run scripts/install-deps.sh";
    dir = std::filesystem::temp_directory_path() / ("writeback_cycle_" + std::to_string(getpid()) + "_" + GetParam());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    book = dir / (std::string("writeback_") + GetParam() + ".xlsx");
    std::filesystem::copy_file(std::string(MARKVANE_FIXTURES) + "/" + book.filename().string(), book);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir, book;
};

TEST_P(WriteBackCycle, CopyHasTheRepliesBesideTheAnswersAndEverythingElseShifted) {
  const std::vector<uint8_t> original = ReadBytes(book);
  const std::filesystem::path copy = dir / (book.stem().string() + "2.xlsx");

  int32_t rows = 0;
  {
    DAziZada workbook;
    workbook.Open(Widen(book.string()));
    rows = workbook.RowCount();
    ASSERT_EQ(rows, 12);
    workbook.InsertAndCopyRange(TXlsCellRange::Create(1, 4, rows, 4), 1, 4, 1, TZozInsertMode::ShiftRangeRight,
                                TRangeCopyMode::None);
    for (int32_t row = 1; row <= rows; ++row)
      workbook.SetCellValue(row, 4, Widen("Reply " + std::to_string(row)), -1);
    workbook.Save(Widen(copy.string()));
  }
  EXPECT_EQ(ReadBytes(book), original) << "the workbook that was read must not change";

  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_workbook_dump", ReadBytes(copy), output));
  std::set<std::string> got;
  {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) got.insert(line);
  }

  const TRecorded recorded = ReadRecorded(std::string("writeback_") + GetParam() + ".txt");
  // What LibreOffice's copy says of formulas, merged cells and names.
  // LibreOffice writes the booleans of a workbook it saves as the formulas
  // TRUE() and FALSE(): the workbook as made tells what a cell held.
  const auto isBoolean = [](const std::string& formula) { return formula == "=TRUE()" || formula == "=FALSE()"; };
  std::map<std::string, std::string> libreOfficeFormula;
  std::set<std::string> expected;
  for (const std::string& line : recorded.After) {
    const std::vector<std::string> f = SplitFields(line);
    if (f[0] == "cell" && f[3] == "f" && !isBoolean(f[4])) libreOfficeFormula[f[1] + "!" + f[2]] = f[4];
    if (f[0] == "merged" || f[0] == "name") expected.insert(line);
    if (f[0] == "sheet") {
      // LibreOffice drops the frozen panes of a document it opened hidden;
      // the panes are those of the workbook as made.
      for (const std::string& before : recorded.Before) {
        const std::vector<std::string> b = SplitFields(before);
        if (b[0] == "sheet" && b[1] == f[1]) expected.insert(JoinFields({"sheet", f[1], b[2], f[3]}));
      }
    }
  }
  const std::string firstSheet = SplitFields(recorded.Before.front())[1];
  for (const std::string& line : recorded.Before) {
    std::vector<std::string> f = SplitFields(line);
    if (f[0] != "cell") continue;
    if (f[1] == firstSheet) f[2] = ShiftRight(f[2]);
    if (f[3] == "f" && !isBoolean(f[4])) {
      const auto lo = libreOfficeFormula.find(f[1] + "!" + f[2]);
      ASSERT_NE(lo, libreOfficeFormula.end()) << line;
      f[4] = lo->second;
    }
    expected.insert(JoinFields(f));
  }
  // The replies: text in D of every used row. Their format is not compared:
  // LibreOffice gives an inserted cell the format of its left neighbour.
  std::set<std::string> replies;
  for (int32_t row = 1; row <= rows; ++row)
    replies.insert("cell|" + firstSheet + "|D" + std::to_string(row) + "|s|Reply " + std::to_string(row));

  for (const std::string& line : got) {
    const std::vector<std::string> f = SplitFields(line);
    if (f[0] == "cell" && f[1] == firstSheet && f[2].size() >= 2 && f[2][0] == 'D' && f[2][1] >= '0' && f[2][1] <= '9') {
      EXPECT_EQ(replies.erase(JoinFields({f[0], f[1], f[2], f[3], f[4]})), 1u) << "unexpected " << line;
      continue;
    }
    EXPECT_EQ(expected.erase(line), 1u) << "unexpected in the copy: " << line;
  }
  for (const std::string& line : expected) ADD_FAILURE() << "missing from the copy: " << line;
  for (const std::string& line : replies) ADD_FAILURE() << "missing reply: " << line;

  // A second write-back never replaces the copy.
  const std::vector<uint8_t> saved = ReadBytes(copy);
  DAziZada again;
  again.Open(Widen(book.string()));
  EXPECT_THROW(again.Save(Widen(copy.string())), EDedoDivException);
  EXPECT_EQ(ReadBytes(copy), saved);
}

INSTANTIATE_TEST_SUITE_P(Makers, WriteBackCycle, ::testing::Values("xlsxwriter", "libreoffice"));

} }  // namespace
