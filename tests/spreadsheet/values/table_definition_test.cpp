// Table definitions: columns by id, position and name, names read from the
// header cells when a workbook is given, and value equality.

#include "spreadsheet/values/table_definition.h"

#include <gtest/gtest.h>

#include <map>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/values/stub_workbook.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::string U8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TTableDefinition Definition(const std::vector<std::pair<std::u16string, int32_t>>& columns) {
  TTableDefinition d;
  d.Set_Name(u"Sales");
  d.Set_Range(TXlsCellRange::Create(2, 3, 10, 2 + int32_t(columns.size())));
  d.Set_HasHeaderRow(true);
  for (const auto& [name, id] : columns) d.AddColumn(TTableColumnDefinition::Create(name, id));
  return d;
}

TEST(TableDefinition, ColumnsByIdPositionAndName) {
  const TTableDefinition empty;
  EXPECT_FALSE(empty.Get_Range().HasValue);
  EXPECT_EQ(empty.Get_ColumnCount(), 0);
  EXPECT_EQ(empty.Get_Style().GetHashCode(), TTableStyle().GetHashCode());

  TTableDefinition d = Definition({{u"Region", 1}, {u"Sales", 2}, {u"Cost", 5}});
  EXPECT_EQ(d.ColumnInGridFromId(5), 5);
  EXPECT_EQ(d.ColumnInGridFromId(3), -1);
  EXPECT_EQ(d.ColumnFromName(u"sales", nullptr, 1).Id, 2);
  EXPECT_EQ(d.ColumnFromName(u"Nothing", nullptr, 1), TTableColumnDefinition::Create(u"", -1));
  EXPECT_EQ(d.ColumnFromId(4, nullptr, 1).Id, -1);
  EXPECT_EQ(U8(d.ColumnFromId(5, nullptr, 1).Name), "Cost");
  // A second column with an id already there takes it over.
  d.AddColumn(TTableColumnDefinition::Create(u"Later", 5));
  EXPECT_EQ(U8(d.ColumnFromId(5, nullptr, 1).Name), "Later");
  d.ClearColumns();
  EXPECT_EQ(d.ColumnInGridFromId(1), -1);
}

TEST(TableDefinition, PositionsOutsideTheColumnsRaise) {
  auto message = [](const TTableDefinition& d, int32_t pos) -> std::string {
    try {
      d.ColumnFromPos(pos);
    } catch (const EDedoDivException& e) {
      return e.what();
    }
    return "(none)";
  };
  const TTableDefinition d = Definition({{u"A", 1}, {u"B", 2}});
  EXPECT_EQ(message(d, 1), "(none)");
  EXPECT_EQ(message(d, -1), "Invalid value for parameter \"columnPosition\": -1 is not on the range 0 - 1");
  EXPECT_EQ(message(d, 2), "Invalid value for parameter \"columnPosition\": 2 is not on the range 0 - 1");
  EXPECT_EQ(message(TTableDefinition(), 0), "Invalid value for parameter \"columnPosition\": 0 is not on the range 0 - -1");
}

TEST(TableDefinition, HeaderCellsNameTheColumnsWhenAWorkbookIsGiven) {
  TTableDefinition d = Definition({{u"Region", 1}, {u"Sales", 2}});
  std::map<int32_t, std::u16string> headers{{3, u"Region"}, {4, u"Revenue"}};
  d.HeaderReader = [&](IWorkbookSheets&, int32_t sheet, int32_t row, int32_t col) -> std::u16string {
    return sheet == 1 && row == 2 ? headers[col] : u"";
  };
  testing_support::TStubWorkbook xls({u"Sheet1"});
  const TTableColumnDefinition found = d.ColumnFromName(u"Revenue", &xls, 1);
  EXPECT_EQ(found.Id, 2);
  EXPECT_EQ(U8(found.Name), "Revenue");
  EXPECT_EQ(d.ColumnFromName(u"Sales", &xls, 1).Id, -1) << "the sheet's header wins over the stored name";
  EXPECT_EQ(U8(d.ColumnFromId(2, &xls, 1).Name), "Revenue");
  EXPECT_EQ(U8(d.ColumnFromPos(1).Name), "Sales");
  d.Set_HasHeaderRow(false);
  EXPECT_EQ(d.ColumnFromName(u"Sales", &xls, 1).Id, 2) << "without a header row the stored names answer";
}

TEST(TableDefinition, EqualityAndHashes) {
  TTableDefinition a = Definition({{u"A", 1}, {u"B", 2}});
  TTableDefinition b = Definition({{u"A", 1}, {u"B", 2}});
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  TTableDefinition swapped = Definition({{u"B", 2}, {u"A", 1}});
  EXPECT_FALSE(a.Equals(swapped));
  TTableColumnDefinition withFormula = TTableColumnDefinition::Create(u"C", 3);
  withFormula.CalculatedColumnFormula = TTableFormula::Create(u"=[@A]*2", false);
  TTableColumnDefinition arrayFormula = withFormula;
  arrayFormula.CalculatedColumnFormula = TTableFormula::Create(u"=[@A]*2", true);
  EXPECT_FALSE(withFormula == arrayFormula);
  a.AddColumn(withFormula);
  b.AddColumn(arrayFormula);
  EXPECT_FALSE(a.Equals(b));
  b.Set_Style(TTableStyle::Create(u"TableStyleLight1", false, false, false, true));
  EXPECT_FALSE(b.Get_Style() == TTableStyle());
}

} }  // namespace
}  // namespace dedodiv
