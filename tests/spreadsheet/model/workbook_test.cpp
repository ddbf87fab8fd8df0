// The workbook stream: every sheet entry points at its sheet's BOF, the
// one-sheet form, the visibility checks before a save, and sheets freed
// before the globals they borrow.

#include <gtest/gtest.h>

#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/operator_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/record_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TCellsOnlySheet;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

class Workbook : public ::testing::Test {
 protected:
  TWorkbook Book{nullptr};
  TSaveData SaveData;

  void SetUp() override {
    SaveData.Globals = &Book.Globals();
    Book.Globals().EnsureRequiredRecords(true);
    AddSheets(3);
  }
  void AddSheets(int32_t n) {
    const int32_t at = Book.Sheets().Count();
    Book.Globals().InsertSheets(at, 0, u"Sheet", n);
    for (int32_t i = 0; i < n; ++i) Book.Sheets().Add(std::make_unique<TCellsOnlySheet>(&Book.Globals()));
  }
  TCellsOnlySheet& Sheet(int32_t i) { return static_cast<TCellsOnlySheet&>(Book.Sheets().Item(i)); }
};

TEST_F(Workbook, EverySheetEntryPointsAtItsSheetsBof) {
  for (int32_t r = 0; r < 50; ++r) Sheet(1).Cells->SetValue(r, 0, UString(u"answer"), -1);
  Sheet(2).Cells->SetValue(0, 0, 0.25, -1);
  TPositionStream s;
  TXlsRecordWriter(Book).Save(s, SaveData);

  // Walk the stream: collect the BOF positions and the BOUNDSHEET offsets.
  std::vector<int64_t> bofs, offsets;
  size_t p = 0;
  for (const auto& [id, data] : SplitRecords(s.Bytes)) {
    if (id == 0x0809) bofs.push_back(int64_t(p));
    if (id == 0x0085) offsets.push_back(int64_t(data[0] | (data[1] << 8) | (data[2] << 16) | (data[3] << 24)));
    p += 4 + data.size();
  }
  ASSERT_EQ(bofs.size(), 4u);  // the globals and three sheets
  ASSERT_EQ(offsets.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(offsets[i], bofs[i + 1]) << i;
}

TEST_F(Workbook, OneSheetFormAndCountMismatch) {
  Sheet(2).Cells->SetValue(0, 0, 1.0, -1);
  TPositionStream s;
  TXlsRecordWriter(Book).SaveRange(s, SaveData, 2, TXlsCellRange::Create(0, 0, 0, 0));
  const auto records = SplitRecords(s.Bytes);
  int32_t bofs = 0, entries = 0;
  for (const auto& [id, data] : records) {
    bofs += id == 0x0809;
    entries += id == 0x0085;
  }
  EXPECT_EQ(bofs, 2);
  EXPECT_EQ(entries, 1);

  Book.Sheets().Add(std::make_unique<TCellsOnlySheet>(&Book.Globals()));  // no entry for it
  TPositionStream again;
  EXPECT_EQ(XlsErrorOf([&] { TXlsRecordWriter(Book).Save(again, SaveData); }), TXlsErr::ErrExcelInvalid);
}

TEST_F(Workbook, WindowsAddedAndDeletedOnEverySheet) {
  Sheet(1).Windows->FixWindows(1, false);
  Sheet(1).Windows->SetSelected(0, true);
  Book.Sheets().AddNewEmptyWindow();
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(Sheet(i).Windows->Window.size(), 2u) << i;
    ASSERT_NE(Sheet(i).Windows->Window[1]->Window2, nullptr) << i;
    EXPECT_FALSE(Sheet(i).IsSelected(1)) << i;
  }
  Book.Sheets().DeleteWindow(0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Sheet(i).Windows->Window.size(), 1u) << i;
  // The view that was second is now the first; the selected one is gone.
  EXPECT_FALSE(Sheet(1).IsSelected(0));
  EXPECT_NE(Sheet(1).Windows->Window[0]->Window2, nullptr);
}

TEST_F(Workbook, VisibilityIsCheckedBeforeSaving) {
  Book.Globals().SetFirstSheetVisible(0, 0);
  Book.Globals().SetSheetVisible(0, TXlsSheetVisible::Hidden);
  TPositionStream s;
  TXlsRecordWriter(Book).Save(s, SaveData);
  EXPECT_EQ(Book.Globals().GetFirstSheetVisible(0), 1);  // moved to the first visible sheet

  Sheet(0).Windows->FixWindows(1, false);
  Sheet(0).Windows->SetSelected(0, true);
  TPositionStream s2;
  EXPECT_EQ(XlsErrorOf([&] { TXlsRecordWriter(Book).Save(s2, SaveData); }), TXlsErr::ErrHiddenSheetSelected);

  Sheet(0).Windows->SetSelected(0, false);
  Book.Globals().SetSheetVisible(1, TXlsSheetVisible::VeryHidden);
  Book.Globals().SetSheetVisible(2, TXlsSheetVisible::Hidden);
  TPositionStream s3;
  EXPECT_EQ(XlsErrorOf([&] { TXlsRecordWriter(Book).Save(s3, SaveData); }), TXlsErr::ErrNoSheetVisible);
}

// Before a save the names without a definition that no formula uses go
// (defined names staying: WorkbookLoad.NamesAndTheirComments...).
TEST_F(Workbook, UnusedNamesWithoutADefinitionGoBeforeASave) {
  TNameRecordList& names = Book.Names();
  names.AddAddin(u"NOBODYCALLS", false);
  ASSERT_EQ(names.Count(), 1);
  TPositionStream s;
  TXlsRecordWriter(Book).Save(s, SaveData);
  EXPECT_EQ(names.Count(), 0);
  for (const auto& r : SplitRecords(s.Bytes)) EXPECT_NE(r.first, 0x0018);
}

TEST_F(Workbook, SheetsAreFoundByTheirId) {
  for (int32_t i = 0; i < 3; ++i) Sheet(i).SheetID = TGUID{uint32_t(i), 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
  const TGUID second = Sheet(1).SheetID;
  EXPECT_EQ(Book.Sheets().FindSheetID(second), 1);
  TGUID other = second;
  other.D4[7] ^= 1;
  EXPECT_EQ(Book.Sheets().FindSheetID(other), -1);
}

// A name of the oldest formats' reading takes the place of its references
// with its definition; then the temporary names go and the numbers of the
// names after them follow.
TEST_F(Workbook, TemporaryNamesAreInlinedAndRemoved) {
  TNameRecordList& names = Book.Names();
  auto add = [&](const UString& name, std::vector<TBaseParsedToken*> tokens) {
    names.Add(std::make_unique<TNameRecord>(0x0018, std::make_unique<TParsedTokenList>(std::move(tokens)), 0, name,
                                            u"", -1, u"", u"", u"", u"", u""));
  };
  add(u"\u0001tmp", {new TIntDataToken(TFormulaValue(int32_t(5)))});
  add(u"Total", {new TIntDataToken(TFormulaValue(int32_t(1))), new TNameToken(0x23, 1), &TAddToken::Instance()});
  add(u"Plain", {new TNameToken(0x23, 2)});
  add(u"\u0001", {new TIntDataToken(TFormulaValue(int32_t(9)))});  // one character: no temporary name
  EXPECT_TRUE(TWorkbookGlobals::IsInvalidName(u"\u0001tmp"));
  EXPECT_FALSE(TWorkbookGlobals::IsInvalidName(u"\u0001"));
  EXPECT_FALSE(TWorkbookGlobals::IsInvalidName(u"tmp"));

  Book.Globals().RemoveTempNames();
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.Item(0).Name, u"Total");
  const TParsedTokenList& total = *names.Item(0).FormulaData();
  ASSERT_EQ(total.Count(), 3);
  EXPECT_NE(dynamic_cast<TIntDataToken*>(total.GetToken(1)), nullptr) << "the temporary definition in its place";
  EXPECT_EQ(total.GetToken(2), &TAddToken::Instance());
  // A reference to a name that stays keeps its token, renumbered.
  const auto* plain = dynamic_cast<const TNameToken*>(names.Item(1).FormulaData()->GetToken(0));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->NameIndex, 1);
}

TEST_F(Workbook, R1C1AndNewFile) {
  Book.Set_R1C1(true);
  EXPECT_FALSE(Book.Globals().CalcOptions.A1RefMode);
  EXPECT_TRUE(Book.Get_R1C1());
  Book.NewFile();
  EXPECT_EQ(Book.Sheets().Count(), 0);
  EXPECT_EQ(Book.Globals().Get_SheetCount(), 0);
  EXPECT_FALSE(Book.Get_R1C1());
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST_F(Workbook, TheActiveSheetIsTheOneSelected) {
  for (int32_t i = 0; i < 3; ++i) Sheet(i).EnsureRequiredRecords();
  Sheet(0).Windows->SetSelected(0, true);
  Sheet(1).Windows->SetSelected(0, true);
  Book.Globals().SetFirstSheetVisible(0, 1);
  Book.SetActiveSheet(0, 2);
  EXPECT_EQ(Book.GetActiveSheet(0), 2);
  EXPECT_EQ(Book.Globals().GetFirstSheetVisible(0), 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Sheet(i).IsSelected(0), i == 2) << i;
  EXPECT_FALSE(Book.IsWorkSheet(0)) << "the test sheets are no worksheet kind";
  EXPECT_THROW(Book.WorkSheets(0), EDedoDivException);
}

// Formulas whose tokens are one 3-D reference through the given entry,
// with a cached result.
void PutFormula(TCellList& cells, int32_t row, int32_t col, int32_t externSheet, double result) {
  auto* formula = new TFormulaRecord(
      row, col, TXlsCellRange::Null(),
      std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{new TRef3dToken(0x3A, externSheet, 0, 0, true, true)}),
      nullptr, TSingleFormulaValue(result), 0, false, 0, false);
  cells.AddRecord(TCell::Create(col, 21, formula), row);
}

TEST_F(Workbook, FormulasToOtherWorkbooksBecomeTheirValues) {
  TReferences& refs = *Book.Globals().References;
  refs.EnsureLocalSupBook(3);
  const int32_t own = refs.AddSheet(3, 1);
  const int32_t other = refs.AddSheetFromExternalFile(u"C:\\x\\Book.xls", u"S1", u"S1");
  TCellList& cells = *Sheet(0).Cells;
  PutFormula(cells, 0, 0, own, 1.5);
  PutFormula(cells, 0, 1, other, 2.5);
  PutFormula(cells, 1, 0, other, 3.5);

  Book.ConvertFormulasToValues(0, true);
  EXPECT_NE(cells.FormulaAt(0, 0), nullptr) << "a reference into this workbook stays a formula";
  EXPECT_EQ(cells.FormulaAt(0, 1), nullptr);
  EXPECT_EQ(cells.GetValue(0, 1), TCellValue::Create(2.5));
  EXPECT_EQ(cells.GetValue(1, 0), TCellValue::Create(3.5));
  EXPECT_EQ(cells.CellsAt(0)->Item(1).Get_XF(), 21) << "the format stays";

  Book.ConvertFormulasToValues(0, false);
  EXPECT_EQ(cells.FormulaAt(0, 0), nullptr);
  EXPECT_EQ(cells.GetValue(0, 0), TCellValue::Create(1.5));
}

TEST_F(Workbook, ACopiedSheetsFormulasReferToTheCopy) {
  TReferences& refs = *Book.Globals().References;
  refs.EnsureLocalSupBook(3);
  PutFormula(*Sheet(0).Cells, 0, 1, refs.AddSheet(3, 0), 1.0);  // Sheet1!B1 = Sheet1!A1
  PutFormula(*Sheet(0).Cells, 0, 2, refs.AddSheet(3, 1), 2.0);  // Sheet1!C1 = Sheet2!A1
  Book.InsertSheets(0, 3, 1, nullptr, nullptr);
  ASSERT_EQ(Book.Sheets().Count(), 4);
  auto sheetOf = [&](int32_t sheet, int32_t col) {
    const TFormulaRecord* f = Book.Sheets().Item(sheet).Cells->FormulaAt(0, col);
    const auto* ref = dynamic_cast<const TRef3dToken*>(f->GetData()->GetToken(0));
    return refs.ExternRef(ref->ExternSheet()).FirstSheet;
  };
  EXPECT_EQ(sheetOf(3, 1), 3) << "the copy refers to itself";
  EXPECT_EQ(sheetOf(3, 2), 1) << "references to other sheets stay";
  EXPECT_EQ(sheetOf(0, 1), 0);
}

TEST_F(Workbook, SheetsOfAWorkbookWithMacrosGetUniqueValidCodeNames) {
  Book.Globals().SetSheetName(0, u"Data");
  Book.Globals().SetSheetName(1, u"1 x");
  Sheet(2).CodeNameRecord = std::make_unique<TCodeNameRecord>(u"DATA");
  Book.FixCodeNames();
  EXPECT_FALSE(Sheet(0).CodeNameRecord) << "nothing without macros";

  Book.Globals().Set_HasMacro(true);
  Book.FixCodeNames();
  ASSERT_TRUE(Sheet(0).CodeNameRecord && Sheet(1).CodeNameRecord);
  EXPECT_EQ(Sheet(0).CodeNameRecord->Get_SheetName(), u"Data1") << "Data is taken, ignoring case";
  EXPECT_EQ(Sheet(1).CodeNameRecord->Get_SheetName(), u"x") << "made valid from the sheet name";
  EXPECT_EQ(Sheet(1).CodeName, u"x");
  EXPECT_EQ(Sheet(2).CodeNameRecord->Get_SheetName(), u"DATA");
}

TEST_F(Workbook, EmptySheetsInsertedWithTheirRequiredRecords) {
  Book.InsertSheets(-1, 0, 2, nullptr, nullptr);
  ASSERT_EQ(Book.Sheets().Count(), 5);
  EXPECT_EQ(Book.Globals().Get_SheetCount(), 5);
  for (int32_t i : {0, 1}) {
    EXPECT_TRUE(Book.IsWorkSheet(i));
    EXPECT_TRUE(Book.Sheets().Item(i).sBOF && Book.Sheets().Item(i).sEOF);
    EXPECT_FALSE(Book.Sheets().Item(i).Windows->Window.empty());
  }
  // A ready sheet goes in only once.
  EXPECT_EQ(XlsErrorOf([&] {
              Book.InsertSheets(-1, 0, 2, nullptr, std::make_unique<TWorkSheet>(&Book.Globals()));
            }),
            TXlsErr::ErrInternal);
  EXPECT_EQ(Book.Sheets().Count(), 5);
}

} }  // namespace
}  // namespace dedodiv
