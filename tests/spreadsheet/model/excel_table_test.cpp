// The table model while its sheet changes: insertions and deletions through
// the sheet's range operations (a column gained inside a table gets a free
// "ColumnN" name, written into its blank header cell), copies with free
// names and new ids, the workbook's cache of names, and the column names
// read again from the header cells before a save.

#include "spreadsheet/model/excel_table.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/xlsx/xlsx_formula_double.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
using testing_support::TCellsOnlySheet;

TXlsCellRange R(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

// A sheet whose table "Scores" covers rows 1..5 and columns 1..3 (B2:D6)
// with the header cells Col1, Col2 and Col3 (ids 1 to 3); the second column
// has a calculated formula and a data style.
struct TSheetWithTable {
  TWorkbookGlobals Globals{nullptr};
  TCellsOnlySheet Sheet{&Globals};
  TXlsxTableCache& Cache() { return *Globals.TableCache; }
  TXlsxTable& Table(int32_t i = 0) { return *Sheet.XlsxTables->Item(i); }

  TSheetWithTable() {
    Sheet.XlsxTables = std::make_unique<TXlsxTableList>();
    AddTable(u"Scores", R(1, 1, 5, 3), 1);
  }
  TXlsxTable& AddTable(const UString& name, const TXlsCellRange& range, int32_t id) {
    auto t = std::make_unique<TXlsxTable>();
    t->DisplayName = name;
    t->Id = id;
    t->SetRef(range);
    t->StyleInfo = std::make_unique<TTableStyleInfo>();
    t->StyleInfo->Name = u"TableStyleMedium2";
    for (int32_t c = range.Left; c <= range.Right; ++c) {
      auto column = std::make_unique<TXlsxTableColumn>();
      column->Id = c - range.Left + 1;
      column->Name = u"Col" + UString(1, char16_t(u'0' + column->Id));
      if (column->Id == 2) {
        column->CalculatedColumnFormulaTmp = TTableFormula::Create(u"[@Col1]*2", false);
        column->DataCellStyle = u"Good";
        column->DataDxfId = 3;
      }
      Sheet.Cells->SetValue(range.Top, c, column->Name, -1);
      t->AddColumn(std::move(column));
    }
    TXlsxTable& added = *t;
    Sheet.XlsxTables->AddTable(std::move(t));
    Cache().Add(&added);
    return added;
  }
  // The program's own insertion: one column of blank cells over the given
  // rows, shifted right.
  void InsertColumn(int32_t col, int32_t top, int32_t bottom) {
    TSheetInfo info = Info();
    Sheet.InsertAndCopyRange(R(top, col, bottom, col), top, col, 0, 1, TRangeCopyMode::None,
                             TZozInsertMode::ShiftRangeRight, &info);
  }
  // The context of a change on this sheet, sheet 0 of its workbook.
  TSheetInfo Info() {
    TSheetInfo info;
    info.InsSheet = info.SourceFormulaSheet = info.DestFormulaSheet = 0;
    info.SourceGlobals = info.DestGlobals = &Globals;
    info.SourceSheet = info.DestSheet = &Sheet;
    return info;
  }
  std::string Names() {
    std::string s;
    for (const auto& c : Table().Columns) s += Utf8(c->Name) + "#" + std::to_string(c->Id) + " ";
    return s;
  }
};

TEST(XlsxTableModel, ColumnInsertionMovesWidensOrLeavesTheTable) {
  {
    TSheetWithTable s;
    s.InsertColumn(1, 0, 10);  // at the first column
    EXPECT_EQ(s.Table().GetRange(), R(1, 2, 5, 4));
    EXPECT_EQ(s.Names(), "Col1#1 Col2#2 Col3#3 ");
  }
  {
    TSheetWithTable s;
    s.InsertColumn(4, 0, 10);  // right of the last column
    EXPECT_EQ(s.Table().GetRange(), R(1, 1, 5, 3));
  }
  {
    TSheetWithTable s;
    s.InsertColumn(2, 3, 10);  // rows that do not cover the table
    EXPECT_EQ(s.Table().GetRange(), R(1, 1, 5, 3));
    EXPECT_EQ(s.Table().Columns.Count(), 3);
  }
  {
    TSheetWithTable s;
    s.InsertColumn(3, 0, 10);  // strictly inside, left of Col3
    EXPECT_EQ(s.Table().GetRange(), R(1, 1, 5, 4));
    EXPECT_EQ(s.Names(), "Col1#1 Col2#2 Column4#4 Col3#3 ");
    const TXlsxTableColumn& gained = *s.Table().Columns.Item(2);
    ASSERT_TRUE(gained.CalculatedColumnFormulaTmp) << "copied from the column left of it";
    EXPECT_EQ(Utf8(gained.CalculatedColumnFormulaTmp->FFormula), "[@Col1]*2");
    EXPECT_EQ(Utf8(gained.DataCellStyle), "Good");
    EXPECT_EQ(gained.DataDxfId, 3);
    EXPECT_EQ(Utf8(s.Sheet.Cells->GetValue(1, 3).ToSimpleString()), "Column4")
        << "the blank header cell takes the new name, so the table stays valid";
    EXPECT_EQ(Utf8(s.Sheet.Cells->GetValue(1, 4).ToSimpleString()), "Col3");
    EXPECT_NO_THROW(s.Table().Columns.UpdateColumns(s.Table(), s.Sheet.Cells.get()));
    EXPECT_EQ(s.Names(), "Col1#1 Col2#2 Column4#4 Col3#3 ");
  }
}

TEST(XlsxTableModel, AnInsertionThatWouldPushATableOffTheSheetChangesNothing) {
  TSheetWithTable s;
  const int32_t last = TZozConsts::Max_Columns();
  s.Table().SetRef(R(1, last, 5, last));
  s.Table().Columns.RemoveRange(1, 2);
  s.Sheet.Cells->SetValue(3, 0, 7.0, -1);
  EXPECT_THROW(s.InsertColumn(0, 0, 10), EDedoDivException);
  EXPECT_EQ(s.Sheet.Cells->GetValue(3, 0).AsNumber(), 7.0) << "refused before any part moved";
  EXPECT_EQ(s.Table().GetRange(), R(1, last, 5, last));
}

TEST(XlsxTableModel, ANewColumnNameSkipsTakenNumbersAndIds) {
  TSheetWithTable s;
  s.Table().Columns.Item(0)->Name = u"column7";
  s.Table().Columns.Item(2)->Id = 9;
  EXPECT_EQ(s.Table().Columns.CalcNewId(), 10);
  s.Table().Columns.Item(2)->Id = 3;
  EXPECT_EQ(s.Table().Columns.CalcNewId(), 8);
  s.Table().Columns.Item(0)->Name = u"Column7x";
  EXPECT_EQ(s.Table().Columns.CalcNewId(), 4) << "only a number after the word counts";
}

TEST(XlsxTableModel, RowInsertionAndAutofilterFollow) {
  TSheetWithTable s;
  s.Table().AutoFilter = std::make_unique<TXlsxAutoFilter>();
  s.Table().AutoFilter->Ref = R(1, 1, 5, 3);
  // Two whole rows inserted at row 3 (inside the table).
  s.Sheet.InsertAndCopyRange(R(3, 0, 3, TZozConsts::Max_Columns()), 3, 0, 2, 0, TRangeCopyMode::None,
                             TZozInsertMode::ShiftRowDown, nullptr);
  EXPECT_EQ(s.Table().GetRange(), R(1, 1, 7, 3));
  EXPECT_EQ(s.Table().AutoFilter->Ref, R(1, 1, 7, 3));
  EXPECT_EQ(s.Table().Columns.Count(), 3);
}

TEST(XlsxTableModel, DeletionNarrowsOrRemovesTheTable) {
  {
    TSheetWithTable s;
    s.Sheet.DeleteRange(R(0, 2, 10, 2), 0, 1, nullptr);  // the inner column Col2
    EXPECT_EQ(s.Table().GetRange(), R(1, 1, 5, 2));
    EXPECT_EQ(s.Names(), "Col1#1 Col3#3 ");
  }
  {
    TSheetWithTable s;
    s.Sheet.DeleteRange(R(0, 2, 10, 5), 0, 1, nullptr);  // the last two columns and two beyond
    EXPECT_EQ(s.Table().GetRange(), R(1, 1, 5, 1));
    EXPECT_EQ(s.Names(), "Col1#1 ");
  }
  {
    TSheetWithTable s;
    s.Sheet.DeleteRange(R(0, 0, 10, 1), 0, 1, nullptr);  // a column before the table
    EXPECT_EQ(s.Table().GetRange(), R(1, 0, 5, 1)) << "moved left, the first column deleted";
  }
  {
    TSheetWithTable s;
    s.Sheet.DeleteRange(R(0, 0, 10, 5), 0, 1, nullptr);  // the whole table
    EXPECT_EQ(s.Sheet.XlsxTables->Count(), 0);
    EXPECT_FALSE(s.Cache().Contains(u"Scores"));
  }
  {
    TSheetWithTable s;
    const int32_t last = TZozConsts::Max_Rows();
    s.Table().SetRef(R(10, 1, last, 3));
    s.Sheet.DeleteRange(R(2, 0, 3, TZozConsts::Max_Columns()), 1, 0, nullptr);
    EXPECT_EQ(s.Table().GetRange(), R(8, 1, last, 3)) << "a bottom edge on the last row stays there";
  }
}

TEST(XlsxTableModel, CopiedTablesGetFreeNamesAndNewIds) {
  TSheetWithTable s;
  s.AddTable(u"Other", R(20, 0, 22, 0), 7);
  // Copy B1:D10 (holding Scores) to F1, inserting the cells.
  s.Sheet.InsertAndCopyRange(R(0, 1, 9, 3), 0, 5, 0, 1, TRangeCopyMode::All, TZozInsertMode::ShiftRangeRight,
                             nullptr);
  ASSERT_EQ(s.Sheet.XlsxTables->Count(), 3);
  const TXlsxTable& copy = *s.Sheet.XlsxTables->Last();
  EXPECT_EQ(Utf8(copy.DisplayName), "Scores2");
  EXPECT_EQ(Utf8(copy.Name), "Scores2");
  EXPECT_EQ(Utf8(copy.OriginalName), "Scores");
  EXPECT_EQ(copy.Id, 8) << "one above the highest id of the workbook";
  EXPECT_EQ(copy.GetRange(), R(1, 5, 5, 7));
  ASSERT_EQ(copy.Columns.Count(), 3);
  EXPECT_NE(copy.Columns.Item(1), s.Table().Columns.Item(1));
  EXPECT_EQ(Utf8(s.Sheet.XlsxTables->FindCopiedTo(u"Scores")), "Scores2");
  EXPECT_EQ(Utf8(s.Sheet.XlsxTables->FindCopiedTo(u"Scores", R(0, 0, 3, 3))), "Scores");
  EXPECT_EQ(Utf8(s.Sheet.XlsxTables->FindCopiedTo(u"Nothing")), "Nothing");
  EXPECT_EQ(s.Cache().Find(u"scores2"), &copy);
  EXPECT_EQ(Utf8(s.Sheet.XlsxTables->FindTableName(3, 6)), "Scores2");
}

TEST(XlsxTableModel, ACopiedSheetCopiesItsTablesUnderFreeNames) {
  TSheetWithTable s;
  TSheetInfo info;
  info.SourceGlobals = info.DestGlobals = &s.Globals;
  std::unique_ptr<TSheet> copy = TSheet::Clone(&s.Sheet, info);
  ASSERT_TRUE(copy->XlsxTables);
  ASSERT_EQ(copy->XlsxTables->Count(), 1);
  EXPECT_EQ(Utf8(copy->XlsxTables->Item(0)->DisplayName), "Scores2");
  EXPECT_EQ(s.Cache().Count(), 2);
  copy.reset();
  EXPECT_EQ(s.Cache().Count(), 1) << "a sheet that goes takes its tables' names out of the cache";
  EXPECT_TRUE(s.Cache().Contains(u"SCORES"));
  {
    // A sheet whose table was never registered leaves the entry of another
    // table of the same name alone.
    TCellsOnlySheet other(&s.Globals);
    other.XlsxTables = std::make_unique<TXlsxTableList>();
    auto t = std::make_unique<TXlsxTable>();
    t->DisplayName = u"Scores";
    other.XlsxTables->AddTable(std::move(t));
  }
  EXPECT_EQ(s.Cache().Find(u"Scores"), &s.Table());
}

TEST(XlsxTableModel, TheCacheKeepsNamesUniqueIgnoringCase) {
  TXlsxTableCache cache;
  std::vector<std::unique_ptr<TXlsxTable>> tables;
  auto add = [&](const UString& name, const TNameExists& defined = {}) {
    tables.push_back(std::make_unique<TXlsxTable>());
    tables.back()->DisplayName = name;
    tables.back()->Id = int32_t(tables.size());
    cache.Add(tables.back().get(), defined);
    return Utf8(tables.back()->DisplayName);
  };
  EXPECT_EQ(add(u"Table1"), "Table1");
  EXPECT_EQ(add(u"Table2"), "Table2");
  EXPECT_EQ(add(u"Table1"), "Table3");
  EXPECT_EQ(add(u"Sales"), "Sales");
  EXPECT_EQ(add(u"sales"), "sales2");
  EXPECT_EQ(add(u"Costs", [](const UString& n) { return n == u"Costs"; }), "Costs1")
      << "a defined name of the same text";
  EXPECT_EQ(add(u"Q3Sales12"), "Q3Sales12");
  EXPECT_EQ(add(u"Q3Sales12"), "Q3Sales13");
  EXPECT_EQ(cache.MaxId, int32_t(tables.size()));
  EXPECT_EQ(cache.GetNextId(), int32_t(tables.size()) + 1);

  UString base;
  int64_t n = 0;
  TXlsxTableCache::SplitName(u"Q3Sales12", base, n);
  EXPECT_EQ(Utf8(base) + "/" + std::to_string(n), "Q3Sales/12");
  TXlsxTableCache::SplitName(u"Sales", base, n);
  EXPECT_EQ(Utf8(base) + "/" + std::to_string(n), "Sales/1");
  TXlsxTableCache::SplitName(u"", base, n);
  EXPECT_EQ(Utf8(base) + "/" + std::to_string(n), "/0");

  UString renamed = u"TABLE1";
  cache.Rename(u"table2", renamed);
  EXPECT_EQ(Utf8(renamed), "TABLE4") << "Table1 is taken, so the next number after the highest";
  EXPECT_EQ(Utf8(tables[1]->Name), "TABLE4");
  EXPECT_EQ(Utf8(tables[1]->DisplayName), "TABLE4");
  EXPECT_FALSE(cache.Contains(u"Table2"));
  EXPECT_EQ(cache.Find(u"table4"), tables[1].get());
  UString missing = u"X";
  EXPECT_THROW(cache.Rename(u"Nope", missing), EDedoDivException);
  EXPECT_THROW(cache.GetSheet(u"Nope"), EDedoDivException);
}

TEST(XlsxTableModel, RenamingAndRemovingOnASheet) {
  TSheetWithTable s;
  for (const char16_t* bad : {u"A1", u"1abc", u"", u"R1C1"}) {
    UString name = bad;
    EXPECT_THROW(s.Sheet.XlsxTables->RenameTable(u"Scores", name, &s.Cache(), {}), EDedoDivException)
        << Utf8(bad);
  }
  UString name = u"Marks";
  s.Sheet.XlsxTables->RenameTable(u"scores", name, &s.Cache(), {});
  EXPECT_EQ(Utf8(s.Table().DisplayName), "Marks");
  EXPECT_EQ(s.Cache().Find(u"marks"), &s.Table());
  EXPECT_THROW(s.Sheet.XlsxTables->RemoveTable(u"marks", &s.Cache()), EDedoDivException)
      << "removal by name is case-sensitive";
  s.Table().Columns.Item(1)->CalculatedColumnFormulaTmp->FFormula =
      u"SUM(scores[Col1])+LEN(\"Scores[x]\")+MyScores[a]+Scores[[#This Row],[Col1]]";
  s.Sheet.XlsxTables->ArrangeRenameTable(u"Scores", u"Marks");
  EXPECT_EQ(Utf8(s.Table().Columns.Item(1)->CalculatedColumnFormulaTmp->FFormula),
            "SUM(Marks[Col1])+LEN(\"Scores[x]\")+MyScores[a]+Marks[[#This Row],[Col1]]")
      << "references to the table, not texts or longer names";
  s.Sheet.XlsxTables->RemoveTable(u"Marks", &s.Cache());
  EXPECT_EQ(s.Sheet.XlsxTables->Count(), 0);
  EXPECT_EQ(s.Cache().Count(), 0);
}

TEST(XlsxTableModel, UpdateColumnsReadsHeadersAndRefusesBadOnes) {
  auto message = [](TSheetWithTable& s) -> std::string {
    try {
      s.Table().Columns.UpdateColumns(s.Table(), s.Sheet.Cells.get());
    } catch (const EDedoDivException& e) {
      return e.what();
    }
    return "(none)";
  };
  {
    TSheetWithTable s;
    s.Sheet.Cells->SetValue(1, 2, UString(u"Renamed"), -1);
    EXPECT_EQ(message(s), "(none)");
    EXPECT_EQ(s.Names(), "Col1#1 Renamed#2 Col3#3 ");
  }
  {
    TSheetWithTable s;
    s.Sheet.Cells->SetValue(1, 2, 2024.0, -1);
    EXPECT_EQ(message(s),
              "The value at cell \"C2\" must be a string. Table headers can't have formulas or numbers or be empty.");
  }
  {
    TSheetWithTable s;
    s.Sheet.Cells->SetValue(1, 3, UString(u"COL1"), -1);
    EXPECT_EQ(message(s),
              "Cells used for table headers must be unique ignoring the case. The cells B2 and D2 have the same value.");
  }
  {
    TSheetWithTable s;
    s.Table().C2 = 4;
    EXPECT_EQ(message(s),
              "The number of columns for table \"Scores\" is different from the number of columns in the table range.");
  }
  {
    TSheetWithTable s;
    s.Sheet.Cells->ClearCell(1, 2);
    EXPECT_EQ(message(s), "(none)") << "a blank header keeps the column's name";
    EXPECT_EQ(s.Names(), "Col1#1 Col2#2 Col3#3 ");
  }
  {
    TSheetWithTable s;  // the totals row takes its label from the sheet
    s.Table().TotalsRowCount = 1;
    s.Table().Columns.Item(0)->TotalsRowFunction = TTableTotalsRowFunction::Sum;
    s.Sheet.Cells->SetValue(5, 1, UString(u"Total"), -1);
    EXPECT_EQ(message(s), "(none)");
    EXPECT_EQ(Utf8(s.Table().Columns.Item(0)->TotalsRowLabel), "Total");
    EXPECT_EQ(s.Table().Columns.Item(0)->TotalsRowFunction, TTableTotalsRowFunction::None);
  }
}

TEST(XlsxTableModel, TotalsFunctionsComeFromSubtotalFormulasOverTheColumn) {
  struct Case {
    const char16_t* Formula;
    TTableTotalsRowFunction Function;
    bool KeepsFormula;
  };
  for (const Case& c : std::vector<Case>{
           {u"=SUBTOTAL(109,[Col2])", TTableTotalsRowFunction::Sum, false},
           {u"=SUBTOTAL(110,Scores[col2])", TTableTotalsRowFunction::Variance, false},
           {u"=SUBTOTAL(101,[Col2])", TTableTotalsRowFunction::Average, false},
           {u"=SUBTOTAL(109,[Col1])", TTableTotalsRowFunction::Custom, true},
           {u"=SUBTOTAL(109,Other[Col2])", TTableTotalsRowFunction::Custom, true},
           {u"=SUBTOTAL(106,[Col2])", TTableTotalsRowFunction::Custom, true},
           {u"=SUBTOTAL(109,[Col2])+1", TTableTotalsRowFunction::Custom, true},
           {u"=SUM(C3:C5)", TTableTotalsRowFunction::Custom, true},
       }) {
    SCOPED_TRACE(Utf8(c.Formula));
    TSheetWithTable s;
    s.Table().TotalsRowCount = 1;
    auto record = std::make_unique<TFormulaTextRecord>();
    record->Text = c.Formula;
    s.Sheet.Cells->AddRecord(TCell::Create(2, 0, std::move(record)), 5);
    s.Table().Columns.UpdateColumns(s.Table(), s.Sheet.Cells.get());
    const TXlsxTableColumn& col = *s.Table().Columns.Item(1);
    EXPECT_EQ(col.TotalsRowFunction, c.Function);
    EXPECT_FALSE(col.TotalsRowFormula) << "a cell holding only its text gives no tokens";
    ASSERT_EQ(bool(col.TotalsRowFormulaTmp), c.KeepsFormula);
    if (c.KeepsFormula) {
      EXPECT_EQ(Utf8(col.TotalsRowFormulaTmp->FFormula), Utf8(c.Formula).substr(1));
    }
  }
}

TEST(XlsxTableModel, TablesToAndFromDefinitions) {
  TSheetWithTable s;
  TXlsxTable& t = s.Table();
  t.StyleInfo->ShowRowStripes = true;
  t.Columns.Item(0)->TotalsRowFunction = TTableTotalsRowFunction::CountNums;
  const TTableDefinition d = t.ToTableDefinition();
  EXPECT_EQ(Utf8(d.Get_Name()), "Scores");
  EXPECT_EQ(d.Get_Range(), R(2, 2, 6, 4)) << "counted from 1";
  EXPECT_TRUE(d.Get_HasHeaderRow());
  EXPECT_FALSE(d.Get_HasTotalsRow());
  EXPECT_FALSE(d.Get_HasAutofilter());
  EXPECT_EQ(d.Get_Style(), TTableStyle::Create(u"TableStyleMedium2", false, false, false, true));
  ASSERT_EQ(d.Get_ColumnCount(), 3);
  EXPECT_EQ(d.ColumnFromPos(0).TotalsRowFunction, TTotalsRowFunction::CountNums);
  ASSERT_TRUE(d.ColumnFromPos(1).CalculatedColumnFormula);
  EXPECT_EQ(Utf8(d.ColumnFromPos(1).CalculatedColumnFormula->FFormula), "[@Col1]*2");

  // Back again: names from the header cells, the rest from the definition.
  std::unique_ptr<TXlsxTable> copy = TXlsxTable::FromTableDefinition(d, 9, TGUID{}, s.Sheet.Cells.get());
  EXPECT_EQ(copy->GetRange(), t.GetRange());
  EXPECT_EQ(copy->Id, 9);
  EXPECT_TRUE(copy->ToTableDefinition().Equals(d));

  TTableDefinition bad = d;
  bad.Set_Name(u"1st");
  EXPECT_THROW(TXlsxTable::FromTableDefinition(bad, 1, TGUID{}, s.Sheet.Cells.get()), EDedoDivException);
  // Without a header row the definition must name every column.
  TTableDefinition noHeader;
  noHeader.Set_Name(u"Short");
  noHeader.Set_Range(R(10, 1, 12, 3));
  noHeader.AddColumn(TTableColumnDefinition::Create(u"a", 1));
  noHeader.AddColumn(TTableColumnDefinition::Create(u"b", 2));
  EXPECT_THROW(TXlsxTable::FromTableDefinition(noHeader, 1, TGUID{}, s.Sheet.Cells.get()), EDedoDivException);
  noHeader.AddColumn(TTableColumnDefinition::Create(u"c", 3));
  noHeader.Set_HasAutofilter(true);
  noHeader.Set_HasTotalsRow(true);
  std::unique_ptr<TXlsxTable> made = TXlsxTable::FromTableDefinition(noHeader, 1, TGUID{}, s.Sheet.Cells.get());
  EXPECT_EQ(made->Columns.Count(), 3);
  EXPECT_EQ(Utf8(made->Columns.Item(2)->Name), "c");
  ASSERT_TRUE(made->AutoFilter);
  EXPECT_EQ(made->AutoFilter->Ref, R(9, 0, 10, 2)) << "one row shorter than the table with a totals row";

  EXPECT_THROW(ToTotalsRowFunction(TTableTotalsRowFunction(10)), EDedoDivException);
  EXPECT_THROW(FromTotalsRowFunction(TTotalsRowFunction(-1)), EDedoDivException);
}

} }  // namespace
}  // namespace dedodiv
