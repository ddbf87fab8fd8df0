// Virtual mode: the cells of a binary workbook are handed to the object's
// events as they are read, sheet by sheet, instead of being kept; the
// application chooses, skips and stops sheets.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/records/records_test_support.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

namespace fs = std::filesystem;

std::u16string Describe(const TCellValue& v) {
  if (v.IsFormula())
    return u"=" + v.AsFormula().Text() + u" -> " + TCellValue(v.AsFormula().FormulaResult()).ToSimpleString();
  return v.ToSimpleString();
}

struct TSeen {
  int32_t Sheet;
  int32_t Row;
  int32_t Col;
  std::u16string Value;
  int32_t XF;
  bool operator==(const TSeen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TSeen& s) {
  return os << "sheet " << s.Sheet << " R" << s.Row << "C" << s.Col << " xf " << s.XF << " "
            << std::string(s.Value.begin(), s.Value.end());
}

// Every cell a normally opened workbook holds, in reading order.
std::vector<TSeen> KeptCells(DAziZada& xls) {
  std::vector<TSeen> cells;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    for (int32_t row = 1; row <= xls.Get_RowCount(); ++row)
      for (int32_t i = 1; i <= xls.ColCountInRow(row); ++i) {
        int32_t xf = -1;
        const TCellValue v = xls.GetCellValueIndexed(sheet, row, i, xf);
        cells.push_back({sheet, row, xls.ColFromIndex(sheet, row, i), Describe(v), xf});
      }
  }
  return cells;
}

bool HoldsNoCell(DAziZada& xls) {
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    xls.Set_ActiveSheet(sheet);
    for (int32_t row = 1; row <= xls.Get_RowCount(); ++row)
      if (xls.ColCountInRow(row) > 0) return false;
  }
  return true;
}

// Opens in virtual mode with handlers that record the cells; `onCell` may
// steer (it sees the cell's record), `start` the first sheet.
struct TVirtualOpen {
  DAziZada Xls;
  std::vector<TSeen> Seen;
  std::function<void(TVirtualCellReadEventArgs&)> OnCell;
  std::function<void(TVirtualCellStartReadingEventArgs&)> OnStart;
  int32_t Ended = 0;

  TVirtualOpen() {
    Xls.Set_VirtualMode(true);
    Xls.VirtualCellRead = [this](TExcelFile&, TVirtualCellReadEventArgs& e) {
      const TVirtualCellValue& c = e.Cell();
      Seen.push_back({c.Sheet(), c.Row(), c.Col(), Describe(c.Value()), c.XF()});
      if (OnCell) OnCell(e);
    };
    Xls.VirtualCellStartReading = [this](TExcelFile&, TVirtualCellStartReadingEventArgs& e) {
      if (OnStart) OnStart(e);
    };
    Xls.VirtualCellEndReading = [this](TExcelFile&, TVirtualCellEndReadingEventArgs&) { ++Ended; };
  }
  void Open(const std::vector<uint8_t>& bytes) {
    auto stream = TMemoryStream_Create(bytes);
    Xls.Open(*stream, TFileFormats::Automatic);
  }
};

// Compares a virtual open of `bytes` with a normal one: the events get
// exactly the cells a normal open keeps, with their values and formats, and
// the workbook keeps none of them. False when the file is refused either way.
bool VirtualOpenMatchesNormalOpen(const std::vector<uint8_t>& bytes, const std::string& name) {
  std::vector<TSeen> kept;
  int32_t sheets = 0;
  try {
    DAziZada normal;
    auto stream = TMemoryStream_Create(bytes);
    normal.Open(*stream, TFileFormats::Automatic);
    kept = KeptCells(normal);
    sheets = normal.Get_SheetCount();
  } catch (const EDedoDivException&) {
    return false;
  }
  TVirtualOpen v;
  try {
    v.Open(bytes);
  } catch (const EDedoDivException& e) {
    ADD_FAILURE() << name << " opens, but not in virtual mode: " << e.what();
    return true;
  }
  // The events come in the file's order, which need not be the rows'.
  const auto byPlace = [](const TSeen& a, const TSeen& b) {
    return std::tie(a.Sheet, a.Row, a.Col) < std::tie(b.Sheet, b.Row, b.Col);
  };
  std::stable_sort(v.Seen.begin(), v.Seen.end(), byPlace);
  // A file that writes a cell twice: the sheet keeps the later one.
  std::vector<TSeen> last;
  for (const TSeen& s : v.Seen) {
    if (!last.empty() && !byPlace(last.back(), s))
      last.back() = s;
    else
      last.push_back(s);
  }
  v.Seen = last;
  // Tables are read after the cells: a structured reference is delivered
  // as the file writes it, and only its result is compared.
  for (size_t i = 0; i < v.Seen.size() && i < kept.size(); ++i)
    if (kept[i].Value.starts_with(u"=") && v.Seen[i].Value.starts_with(u"=") &&
        kept[i].Value.find(u'[') != std::u16string::npos && v.Seen[i].Value.find(u'[') != std::u16string::npos) {
      const auto result = [](const std::u16string& text) { return text.substr(text.rfind(u" -> ")); };
      kept[i].Value = result(kept[i].Value);
      v.Seen[i].Value = result(v.Seen[i].Value);
    }
  EXPECT_EQ(v.Seen.size(), kept.size()) << name;
  const auto differs = std::mismatch(v.Seen.begin(), v.Seen.end(), kept.begin(), kept.end());
  if (differs.first != v.Seen.end() && differs.second != kept.end())
    ADD_FAILURE() << name << ": " << *differs.first << " delivered, " << *differs.second << " kept";
  EXPECT_EQ(v.Xls.Get_SheetCount(), sheets) << name;
  EXPECT_TRUE(HoldsNoCell(v.Xls)) << name;
  EXPECT_EQ(v.Ended, 1) << name;
  return true;
}

// The workbooks of the corpus with these extensions that open; how many
// were compared.
int32_t CompareCorpus(const std::vector<std::string>& extensions) {
  int32_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(MARKVANE_FIXTURES) / ".." / "corpus")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
    if (VirtualOpenMatchesNormalOpen(api_test::ReadBytes(entry.path()), entry.path().filename().string())) ++compared;
  }
  return compared;
}

TEST(VirtualMode, TheCorpusXlsWorkbooksHandEveryCellToTheEvents) {
  EXPECT_GT(CompareCorpus({".xls"}), 0) << "no .xls of the corpus was read";
}

TEST(VirtualMode, TheCorpusPackagesHandEveryCellToTheEvents) {
  EXPECT_GT(CompareCorpus({".xlsx", ".xlsm"}), 0) << "no package of the corpus was read";
}

// A package whose array and data table hold their formula only in the
// top-left cell: the other cells come as formula cells of the block with
// their stored values, as a normal open keeps them, and every cell openpyxl
// lists arrives with its value.
TEST(VirtualMode, BlocksOfAPackageArriveAsTheirFormulas) {
  const std::vector<uint8_t> bytes = api_test::ReadBytes(fs::path(MARKVANE_FIXTURES) / "virtual_blocks.xlsx");
  ASSERT_TRUE(VirtualOpenMatchesNormalOpen(bytes, "virtual_blocks.xlsx"));
  TVirtualOpen v;
  std::map<std::tuple<int32_t, int32_t, int32_t>, TCellValue> values;
  v.OnCell = [&](TVirtualCellReadEventArgs& e) {
    values[{e.Cell().Sheet(), e.Cell().Row(), e.Cell().Col()}] = e.Cell().Value();
  };
  v.Open(bytes);
  const auto result = [](const TCellValue& value) {
    const TCellValue r = value.IsFormula() ? TCellValue(value.AsFormula().FormulaResult()) : value;
    const std::u16string text = r.ToSimpleString();
    return std::string(text.begin(), text.end());
  };
  std::ifstream peer(fs::path(MARKVANE_FIXTURES) / "virtual_blocks_openpyxl.txt");
  std::string line;
  int32_t listed = 0;
  while (std::getline(peer, line)) {
    std::istringstream fields(line);
    int32_t sheet = 0, row = 0, col = 0;
    std::string value;
    fields >> sheet >> row >> col;
    std::getline(fields >> std::ws, value);
    if (value == "True" || value == "False") value = value == "True" ? "TRUE" : "FALSE";
    const auto it = values.find({sheet, row, col});
    ASSERT_NE(it, values.end()) << line;
    EXPECT_EQ(result(it->second), value) << line;
    ++listed;
  }
  // The one blank cell is delivered too; openpyxl lists no value for it.
  EXPECT_EQ(values.size(), size_t(listed) + 1);
  struct TCase {
    int32_t Row, Col;
    bool Formula;
  };
  const TCase cases[] = {
      {1, 4, true},   // the array's top-left cell
      {2, 5, true},   // a value inside the array
      {2, 6, true},   // a later cell of the shared formula
      {6, 2, true},   // a value inside the data table
      {6, 1, false},  // a value beside the table
  };
  for (const TCase& c : cases)
    EXPECT_EQ(values.at({1, c.Row, c.Col}).IsFormula(), c.Formula) << "R" << c.Row << "C" << c.Col;
}

// A three-sheet workbook, one row of two cells per sheet ("Sheet1" 1 and
// 2, "Sheet2" 3 and 4, ...), saved as .xls or .xlsx.
std::vector<uint8_t> ThreeSheets(TFileFormats format) {
  DAziZada xls;
  xls.NewFile(3);
  for (int32_t sheet = 1; sheet <= 3; ++sheet) {
    xls.Set_ActiveSheet(sheet);
    xls.SetCellValue(1, 1, TCellValue(double(2 * sheet - 1)), -1);
    xls.SetCellValue(1, 2, TCellValue(double(2 * sheet)), -1);
  }
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

TEST(VirtualMode, TheApplicationChoosesSkipsAndStopsSheets) {
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    SCOPED_TRACE(format == TFileFormats::Xls ? "xls" : "xlsx");
    const std::vector<uint8_t> book = ThreeSheets(format);
    struct TCase {
      const char* What;
      std::function<void(TVirtualCellStartReadingEventArgs&)> Start;
      std::function<void(TVirtualCellReadEventArgs&)> Cell;
      std::vector<double> Expected;  // the values delivered, in order
    };
    const TCase cases[] = {
        {"every sheet in order", nullptr, nullptr, {1, 2, 3, 4, 5, 6}},
        {"no first sheet: nothing is read", [](auto& e) { e.Set_NextSheet(u""); }, nullptr, {}},
        {"starting at the last sheet", [](auto& e) { e.Set_NextSheet(u"Sheet3"); }, nullptr, {5, 6}},
        {"stopping on the first cell", nullptr, [](auto& e) { e.Set_NextSheet(u""); }, {1}},
        {"jumping from the first cell to the last sheet",
         nullptr,
         [](auto& e) {
           if (e.Cell().Sheet() == 1) e.Set_NextSheet(u"Sheet3");
         },
         {1, 5, 6}},
        {"stopping after the last cell of a sheet",
         nullptr,
         [](auto& e) {
           if (e.Cell().Col() == 2 && e.Cell().Sheet() == 2) e.Set_NextSheet(u"");
         },
         {1, 2, 3, 4}},
    };
    for (const TCase& c : cases) {
      TVirtualOpen v;
      v.OnStart = c.Start;
      v.OnCell = c.Cell;
      v.Open(book);
      std::vector<double> got;
      for (const TSeen& s : v.Seen) got.push_back(std::stod(std::string(s.Value.begin(), s.Value.end())));
      EXPECT_EQ(got, c.Expected) << c.What;
      EXPECT_EQ(v.Xls.Get_SheetCount(), 3) << c.What << ": sheets not read stay, empty";
      EXPECT_TRUE(HoldsNoCell(v.Xls)) << c.What;
    }
    // The last cell of a sheet comes before the sheet after it is chosen: the
    // proposed next sheet is the following one.
    TVirtualOpen v;
    std::vector<std::u16string> next;
    v.OnCell = [&](TVirtualCellReadEventArgs& e) { next.push_back(e.NextSheet()); };
    v.Open(book);
    EXPECT_EQ(next, (std::vector<std::u16string>{u"Sheet1", u"Sheet2", u"Sheet2", u"Sheet3", u"Sheet3", u""}));
  }
}

// Cells that come after the application stopped a sheet are not delivered,
// but the records completing a formula among them (its text result) still
// find it, and the sheet chosen stays chosen while the stopped sheet's
// remaining cells go by.
TEST(VirtualMode, CellsAfterAStopAreDroppedWhileTheirFormulasComplete) {
  DAziZada book;
  book.NewFile(2);
  book.SetCellValue(1, 1, TCellValue(1.0), -1);
  book.SetCellValue(2, 1, TCellValue(TFormula::Create(u"=\"a\"&\"b\"")), -1);
  book.SetCellValue(3, 1, TCellValue(3.0), -1);
  book.SetCellValue(4, 1, TCellValue(TFormula::Create(u"=REPT(\"c\",2)")), -1);
  book.Set_ActiveSheet(2);
  book.SetCellValue(1, 1, TCellValue(4.0), -1);
  TMemoryStream out;
  book.Save(out, TFileFormats::Xls);
  struct TCase {
    const char* What;
    std::function<void(TVirtualCellReadEventArgs&)> Cell;
    std::vector<std::u16string> Expected;
  };
  const TCase cases[] = {
      {"stopping on the first cell", [](auto& e) { e.Set_NextSheet(u""); }, {u"1"}},
      {"jumping from the first cell to the next sheet", [](auto& e) {
         if (e.Cell().Sheet() == 1) e.Set_NextSheet(u"Sheet2");
       },
       {u"1", u"4"}},
      {"stopping on the text formula",
       [](auto& e) {
         if (e.Cell().Row() == 2) e.Set_NextSheet(u"");
       },
       {u"1", u"ab"}},
  };
  for (const TCase& c : cases) {
    TVirtualOpen v;
    v.OnCell = c.Cell;
    v.Open(out.Data());
    std::vector<std::u16string> got;
    // A formula's result is what tells its text record was read.
    for (const TSeen& s : v.Seen) {
      const size_t arrow = s.Value.find(u" -> ");
      got.push_back(arrow == std::u16string::npos ? s.Value : s.Value.substr(arrow + 4));
    }
    EXPECT_EQ(got, c.Expected) << c.What;
    EXPECT_TRUE(HoldsNoCell(v.Xls)) << c.What;
  }
}

TEST(VirtualMode, ASheetReadAlreadyOrUnknownIsRefused) {
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    SCOPED_TRACE(format == TFileFormats::Xls ? "xls" : "xlsx");
    const std::vector<uint8_t> book = ThreeSheets(format);
    {
      TVirtualOpen v;
      v.OnCell = [](TVirtualCellReadEventArgs& e) {
        if (e.Cell().Sheet() == 2) e.Set_NextSheet(u"Sheet1");
      };
      EXPECT_EQ(testing_support::XlsErrorOf([&] { v.Open(book); }), TXlsErr::SheetAlreadyProcessed);
    }
    {
      TVirtualOpen v;
      v.OnStart = [](TVirtualCellStartReadingEventArgs& e) { e.Set_NextSheet(u"Nowhere"); };
      EXPECT_NE(api_test::MessageOf([&] { v.Open(book); }).find("Nowhere"), std::string::npos);
    }
  }
}

} }  // namespace
}  // namespace dedodiv
