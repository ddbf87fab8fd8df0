// Column letters, range boundaries and quoted sheet names against the answers
// an independent program gives for the same texts:
// tests/fixtures/cell_references_openpyxl.txt, recorded by
// tests/fixtures/make_cell_references_openpyxl.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/formula/cell_address_helper.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/stub_workbook.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::vector<std::vector<std::string>> LoadTable(const std::string& kind) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/cell_references_openpyxl.txt");
  if (!in) throw std::runtime_error("cell_references_openpyxl.txt missing");
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream f(line);
    std::string field;
    while (std::getline(f, field, '\t')) fields.push_back(field);
    if (!fields.empty() && fields[0] == kind) rows.push_back(fields);
  }
  if (rows.empty()) throw std::runtime_error("no rows of kind " + kind);
  return rows;
}

UString U16(const std::string& s) { return UString(s.begin(), s.end()); }  // the table is ASCII

// openpyxl leaves the open side of a whole row or column as "-".
int32_t Bound(const std::string& field, int32_t open) { return field == "-" ? open : std::stoi(field); }

TEST(CellReferencePeer, ColumnLettersBothWays) {
  for (const auto& row : LoadTable("col")) {
    const int32_t column = std::stoi(row[1]);
    const UString letters = U16(row[2]);
    EXPECT_EQ(TCellAddress::EncodeColumn(column), letters) << column;
    int32_t read = 0;
    EXPECT_EQ(TCellAddress::ReadSimpleCol(letters, 0, false, read), static_cast<int32_t>(letters.size()));
    EXPECT_EQ(read, column) << row[2];
  }
}

TEST(CellReferencePeer, RangeBoundaries) {
  for (const auto& row : LoadTable("range")) {
    const UString text = U16(row[1]);
    const TXlsCellRange r = TXlsCellRange::Create(text);
    int32_t left = Bound(row[2], 1), top = Bound(row[3], 1), right = Bound(row[4], 16384),
            bottom = Bound(row[5], 1048576);
    // Whole rows and columns come out ordered; cell corners stay as written.
    if (row[2] == "-" && top > bottom) std::swap(top, bottom);
    if (row[3] == "-" && left > right) std::swap(left, right);
    EXPECT_EQ(r, TXlsCellRange::Create(top, left, bottom, right)) << row[1];
  }
}

TEST(CellReferencePeer, QuotedSheetNamesWithApostrophesAndSpaces) {
  std::vector<UString> names;
  for (const auto& row : LoadTable("sheet")) names.push_back(U16(row[1]));
  testing_support::TStubWorkbook book(names);
  for (const auto& row : LoadTable("sheet")) {
    const UString name = U16(row[1]);
    const UString quoted = U16(row[2]);
    EXPECT_EQ(TCellAddress::QuoteSheet(name), quoted) << row[1];

    TCellAddress a;
    ASSERT_TRUE(a.TrySetCellRef(quoted + u"!B2")) << row[2];
    UString doubled;
    for (char16_t c : a.Sheet()) doubled += c == u'\'' ? UString(u"''") : UString(1, c);
    EXPECT_EQ(doubled, U16(row[3])) << row[2];

    TFormulaWorkbook* xls = nullptr;
    UString fileName;
    int32_t s1, s2, r1, c1, r2, c2;
    ASSERT_TRUE(TCellAddressHelper::TryParseAddress(&book, quoted + u"!B2:C3", 1, xls, fileName, s1, s2, r1, c1, r2,
                                                    c2))
        << row[2];
    EXPECT_EQ(book.GetSheetName(s1), name);
    EXPECT_EQ(s2, s1);
    EXPECT_EQ(r2, 3);
  }
}

} }  // namespace
}  // namespace dedodiv
