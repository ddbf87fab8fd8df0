// The autofilter over the workbook's real name list: the range is the
// sheet's filter-range name, so it moves with an inserted column as every
// name does, and the criteria stay with the sheet.

#include "spreadsheet/model/autofilter_names.h"

#include <gtest/gtest.h>

#include "model_test_support.h"
#include "names_book_double.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/fake_workbook.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/xlsx/xlsx_sheet_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TNamesBook;

TXlsCellRange R(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

// Globals with a name list whose external-sheet entries are those of the
// workbook the names are parsed with, entry for entry.
class AutoFilterNames : public ::testing::Test {
 protected:
  AutoFilterNames() {
    Globals.InsertSheets(0, 0, u"Sheet", 2);
    Globals.References->EnsureLocalSupBook(2);
    for (int32_t i = 0; i < 2; ++i) {
      const UString name = i == 0 ? u"Sheet1" : u"Sheet2";
      Globals.SetSheetName(i, name);
      Globals.References->AddSheet(2, i);
      NamesBook.Book.AddExternSheet(name, name);
    }
  }
  TNameRecordList& AttachNames() {
    Globals.Names = std::make_unique<TNameRecordList>(&NamesBook);
    return dynamic_cast<TNameRecordList&>(*Globals.Names);
  }

  TNamesBook NamesBook;
  TWorkbookGlobals Globals{&NamesBook.Book};
  testing_support::TCellsOnlySheet Sheet{&Globals};
  const int32_t SheetIndex = 1;
};

TEST_F(AutoFilterNames, TheRangeMovesWithAnInsertedColumnAndTheCriteriaStay) {
  TNameRecordList& names = AttachNames();
  std::unique_ptr<TAutoFilterNames> workbook = AutoFilterNamesOf(Globals);
  ASSERT_NE(workbook, nullptr);

  Sheet.SetAutoFilter(*workbook, SheetIndex, 0, 1, 9, 3);
  std::unique_ptr<TContinueRecord> none;
  Sheet.SortAndFilter->AutoFilter->Filters.Add(
      std::make_unique<TAutoFilterRecord>(Xlr::AUTOFILTER, TBytes{1, 0, 0, 0, 9, 9}, none));
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(Sheet.GetAutoFilterRange(*workbook, SheetIndex), R(0, 1, 9, 3));

  // Setting it again replaces the name in place.
  Sheet.SetAutoFilter(*workbook, SheetIndex, 0, 1, 19, 3);
  EXPECT_EQ(names.Count(), 1);
  EXPECT_EQ(Sheet.GetAutoFilterRange(*workbook, SheetIndex), R(0, 1, 19, 3));

  // A column inserted before A on that sheet moves it; one on the other
  // sheet does not.
  const TXlsCellRange columnA = R(0, 0, TZozConsts::Max_Rows(), 0);
  TSheetInfo other(0, 0, 0, &Globals, &Globals, nullptr, nullptr, false);
  names.ArrangeInsertRange(columnA, 0, 1, other);
  EXPECT_EQ(Sheet.GetAutoFilterRange(*workbook, SheetIndex), R(0, 1, 19, 3));
  TSheetInfo here(SheetIndex, SheetIndex, SheetIndex, &Globals, &Globals, nullptr, nullptr, false);
  names.ArrangeInsertRange(columnA, 0, 1, here);
  EXPECT_EQ(Sheet.GetAutoFilterRange(*workbook, SheetIndex), R(0, 2, 19, 4));
  EXPECT_TRUE(Sheet.HasAutoFilter());
  EXPECT_EQ(Sheet.SortAndFilter->AutoFilter->Filters.Count(), 1);

  // Removed: no range although the name stays.
  Sheet.RemoveAutoFilter(*workbook, SheetIndex);
  EXPECT_TRUE(Sheet.GetAutoFilterRange(*workbook, SheetIndex).IsNull());
  EXPECT_EQ(names.Count(), 1);
}

// The sheet part's autoFilter element and filterMode flag land in the one
// autofilter of the sheet: the range in the filter-range name, the
// criteria kept whole.
TEST_F(AutoFilterNames, AnXlsxAutoFilterBecomesTheSheetsAutoFilter) {
  TNameRecordList& names = AttachNames();
  xlsx_test::Doc d(std::string("<worksheet xmlns=\"") + xlsx_test::MainNs +
                   "\"><sheetPr filterMode=\"1\"/><sheetData/><autoFilter ref=\"B1:D10\">"
                   "<filterColumn colId=\"1\"><filters><filter val=\"x\"/></filters></filterColumn>"
                   "</autoFilter></worksheet>");
  d.R().DefaultNamespace = xlsx_test::U16(xlsx_test::MainNs);
  xlsx_test::SheetRead s;
  TXlsxSheetReadOptions o = s.Options();
  o.ReadSetting = TXlsxSheetReader::SettingsReader(d.R(), TXlsxSheetSettingsContext{});
  TXlsxSheetReader reader(d.R(), std::move(o));
  TLegacyInfo legacy;
  reader.ReadSheet(Sheet, SheetIndex + 1, legacy);

  EXPECT_TRUE(Sheet.SortAndFilter->FilterMode);
  EXPECT_EQ(Sheet.SortAndFilter->AutoFilter->AutoFilterInfo, 3);
  ASSERT_EQ(names.Count(), 1);
  TAutoFilterNames workbook(names, Globals, &NamesBook.Book);
  EXPECT_EQ(Sheet.GetAutoFilterRange(workbook, SheetIndex), R(0, 1, 9, 3));
  EXPECT_EQ(AutoFilterRangeOf(Sheet, SheetIndex), R(0, 1, 9, 3)) << "as a writer reads it";
  ASSERT_TRUE(Sheet.SortAndFilter->AutoFilter->FutureStorage);
  ASSERT_EQ(Sheet.SortAndFilter->AutoFilter->FutureStorage->Count(), 1);
  EXPECT_NE(xlsx_test::Utf8(Sheet.SortAndFilter->AutoFilter->FutureStorage->Records[0].Xml).find("filterColumn"),
            std::string::npos);
}

} }  // namespace
}  // namespace dedodiv
