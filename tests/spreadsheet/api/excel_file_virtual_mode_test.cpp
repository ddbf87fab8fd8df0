// Virtual mode: the cells of a binary workbook are handed to the object's
// events as they are read, sheet by sheet, instead of being kept; the
// application chooses, skips and stops sheets.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/records/records_test_support.h"
#include "tests/spreadsheet/api/excel_file_test_support.h"

namespace dedodiv {
namespace {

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

// Every .xls of the corpus that opens: the events get exactly the cells a
// normal open keeps, with their values and formats, and the workbook keeps
// none of them.
TEST(VirtualMode, TheCorpusWorkbooksHandEveryCellToTheEvents) {
  int32_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(MARKVANE_FIXTURES) / ".." / "corpus")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xls") continue;
    const std::vector<uint8_t> bytes = api_test::ReadBytes(entry.path());
    std::vector<TSeen> kept;
    int32_t sheets = 0;
    try {
      DAziZada normal;
      auto stream = TMemoryStream_Create(bytes);
      normal.Open(*stream, TFileFormats::Automatic);
      kept = KeptCells(normal);
      sheets = normal.Get_SheetCount();
    } catch (const EDedoDivException&) {
      continue;  // refused either way
    }
    TVirtualOpen v;
    try {
      v.Open(bytes);
    } catch (const EDedoDivException& e) {
      ADD_FAILURE() << entry.path().filename() << " opens, but not in virtual mode: " << e.what();
      continue;
    }
    // The events come in the file's order, which need not be the rows'.
    const auto byPlace = [](const TSeen& a, const TSeen& b) {
      return std::tie(a.Sheet, a.Row, a.Col) < std::tie(b.Sheet, b.Row, b.Col);
    };
    std::stable_sort(v.Seen.begin(), v.Seen.end(), byPlace);
    // A file that writes a cell twice: the sheet keeps the later one.
    std::vector<TSeen> last;
    for (const TSeen& s : v.Seen) {
      if (!last.empty() && !byPlace(last.back(), s)) last.back() = s;
      else last.push_back(s);
    }
    v.Seen = last;
    EXPECT_EQ(v.Seen.size(), kept.size()) << entry.path().filename();
    const auto differs = std::mismatch(v.Seen.begin(), v.Seen.end(), kept.begin(), kept.end());
    if (differs.first != v.Seen.end() && differs.second != kept.end())
      ADD_FAILURE() << entry.path().filename() << ": " << *differs.first << " delivered, " << *differs.second
                    << " kept";
    EXPECT_EQ(v.Xls.Get_SheetCount(), sheets) << entry.path().filename();
    EXPECT_TRUE(HoldsNoCell(v.Xls)) << entry.path().filename();
    EXPECT_EQ(v.Ended, 1);
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no workbook of the corpus was read";
}

// A three-sheet workbook, one row of two cells per sheet ("Sheet1" 1 and
// 2, "Sheet2" 3 and 4, ...), saved as .xls.
std::vector<uint8_t> ThreeSheets() {
  DAziZada xls;
  xls.NewFile(3);
  for (int32_t sheet = 1; sheet <= 3; ++sheet) {
    xls.Set_ActiveSheet(sheet);
    xls.SetCellValue(1, 1, TCellValue(double(2 * sheet - 1)), -1);
    xls.SetCellValue(1, 2, TCellValue(double(2 * sheet)), -1);
  }
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  return out.Data();
}

TEST(VirtualMode, TheApplicationChoosesSkipsAndStopsSheets) {
  const std::vector<uint8_t> book = ThreeSheets();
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
      {"jumping from the first cell to the last sheet", nullptr,
       [](auto& e) {
         if (e.Cell().Sheet() == 1) e.Set_NextSheet(u"Sheet3");
       },
       {1, 5, 6}},
      {"stopping after the last cell of a sheet", nullptr,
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

TEST(VirtualMode, ASheetReadAlreadyOrUnknownIsRefused) {
  const std::vector<uint8_t> book = ThreeSheets();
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

// Formats whose loaders cannot hand their cells over are refused, not read
// into the workbook behind the application's back.
TEST(VirtualMode, PackagesArePassedByWithAClearRefusal) {
  DAziZada plain;
  plain.NewFile(1);
  plain.SetCellValue(1, 1, TCellValue(1.0), -1);
  TMemoryStream xlsx;
  plain.Save(xlsx, TFileFormats::Xlsx);
  TVirtualOpen v;
  EXPECT_NE(api_test::MessageOf([&] { v.Open(xlsx.Data()); }).find("virtual mode"), std::string::npos);
  EXPECT_TRUE(v.Seen.empty());
}

}  // namespace
}  // namespace dedodiv
