// Inserting, deleting and moving cells across a workbook: the changed sheet's
// cells, columns and merged ranges, formulas on every sheet and the names
// all follow; a refused insertion leaves everything as it was; the cell
// store keeps row records and keep-together levels consistent.

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "spreadsheet/formats/xf_record.h"
#include "spreadsheet/formula/test_biff8_converter.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet_kind_double.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TKindSheet;
using testing_support::TRefFormula;
using testing_support::XlsErrorOf;

// A workbook name standing for one absolute rectangle of a sheet (its
// extern-sheet entry), as the name list holds it.
std::unique_ptr<TNameRecord> AreaName(const UString& text, int32_t externSheet, const TXlsCellRange& r) {
  auto tokens = std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{
      new TArea3dToken(Ptg::Area3d, externSheet, r.Top, r.Bottom, int16_t(r.Left), int16_t(r.Right), true, true, true,
                       true)});
  return std::make_unique<TNameRecord>(TNameRecords::NameRecordId, std::move(tokens), 0, text, UString(), -1,
                                       UString(), UString(), UString(), UString(), UString());
}

// Two sheets: "Answers" with values, formulas and merged cells, and "Scores"
// whose formulas refer into Answers.
struct TBook {
  TWorkbook Book{nullptr};
  TSheet& Answers() { return Book.Sheets().Item(0); }
  TSheet& Scores() { return Book.Sheets().Item(1); }

  TBook() {
    TWorkbookGlobals& g = Book.Globals();
    g.EnsureRequiredRecords(true);
    g.InsertSheets(0, 0, u"Sheet", 2);
    for (int32_t i = 0; i < 2; ++i) Book.Sheets().Add(std::make_unique<TKindSheet>(&g, TSheetType::Worksheet));
    g.References->EnsureLocalSupBook(2);
    const int32_t answers = g.References->AddSheet(2, 0);
    const int32_t scores = g.References->AddSheet(2, 1);
    g.Names->Add(AreaName(u"Answered", answers, TXlsCellRange::Create(0, 3, 2, 4)));  // D1:E3
    g.Names->Add(AreaName(u"Ids", answers, TXlsCellRange::Create(0, 0, 1, 1)));       // A1:B2
    g.Names->Add(AreaName(u"Totals", scores, TXlsCellRange::Create(0, 3, 0, 3)));     // Scores!D1

    TCellList& a = *Answers().Cells;
    const char16_t* head[] = {u"id", u"name", u"q1", u"answer", u"score", u"note"};
    for (int32_t c = 0; c < 6; ++c) a.SetValue(0, c, UString(head[c]), -1);
    for (int32_t r = 1; r <= 2; ++r)
      for (int32_t c = 0; c < 5; ++c) a.SetValue(r, c, double(r * 10 + c), -1);
    a.SetValue(5, 3, UString(u"lone"), -1);
    Put(a, 1, 5, new TRefFormula(0, 1, 4));  // F2 = E2
    Answers().Columns->SetColWidth(3, 3, 5000);
    Answers().MergeCells(9, 0, 9, 1, false);   // A10:B10, left of D
    Answers().MergeCells(9, 2, 9, 4, false);   // C10:E10, spans D
    Answers().MergeCells(11, 3, 11, 4, false);  // D12:E12, at D
    Answers().MergeCells(0, 7, 1, 8, false);    // H1:I2, right of D

    TCellList& s = *Scores().Cells;
    Put(s, 0, 0, new TRefFormula(0, 1, 3));  // A1 = Answers!D2
    Put(s, 0, 1, new TRefFormula(0, 1, 1));  // B1 = Answers!B2
    Put(s, 0, 2, new TRefFormula(1, 0, 5));  // C1 = Scores!F1
  }

  static void Put(TCellList& cells, int32_t row, int32_t col, TRefFormula* formula) {
    cells.AddRow(row);
    cells.AddRecord(TCell::Create(col, 0, formula), row);
  }

  // The rectangle a name of the list stands for now.
  TXlsCellRange NameRange(const UString& text) const {
    const TNameRecord* name = Book.Names().GetName(-1, text);
    if (name == nullptr || name->FormulaData()->Count() != 1) return TXlsCellRange::Null();
    auto* area = dynamic_cast<const TAreaToken*>(name->FormulaData()->GetToken(0));
    if (area == nullptr) return TXlsCellRange::Null();
    return TXlsCellRange::Create(area->Row1, area->Col1, area->Row2, area->Col2);
  }

  void InsertColumnBeforeD() {
    Book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 3, 0, 1,
                            TRangeCopyMode::None, TZozInsertMode::ShiftColRight, false);
  }
};

using TCellMap = std::map<std::pair<int32_t, int32_t>, UString>;

// Every cell of the sheet: its value as text, or "=sheet!row,col" for a reference formula.
TCellMap CellsOf(const TCellList& cells) {
  TCellMap out;
  for (int32_t r = 0; r < cells.Count(); ++r) {
    const TCellAndRowRecordList* row = cells.CellsAt(r);
    if (!row) continue;
    for (int32_t i = 0; i < row->Count(); ++i) {
      const TCell& cell = row->Item(i);
      UString text;
      if (auto* f = dynamic_cast<const TRefFormula*>(cell.Get_AsRecord()))
        text = u"=" + IntToString(f->RefSheet) + u"!" + IntToString(f->Row) + u"," + IntToString(f->Col);
      else
        text = cells.GetValue(r, cell.Get_Col()).ToSimpleString();
      out[{r, cell.Get_Col()}] = text;
    }
  }
  return out;
}

std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> MergedOf(const TSheet& sheet) {
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> out;
  for (int32_t i = 0; i < sheet.CellMergedListCount(); ++i) {
    const TXlsCellRange r = sheet.CellMergedList(i);  // 1-based
    out.emplace_back(r.Top - 1, r.Left - 1, r.Bottom - 1, r.Right - 1);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(RangeOperations, ColumnInsertedBeforeDMovesCellsFormulasMergedCellsAndNames) {
  TBook b;
  b.InsertColumnBeforeD();

  TCellMap expected = {{{0, 0}, u"id"}, {{0, 1}, u"name"}, {{0, 2}, u"q1"},
                       {{0, 4}, u"answer"}, {{0, 5}, u"score"}, {{0, 6}, u"note"},
                       {{5, 4}, u"lone"}, {{1, 6}, u"=0!1,5"}};
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 0; c < 5; ++c) expected[{r, c < 3 ? c : c + 1}] = TCellValue(double(r * 10 + c)).ToSimpleString();
  EXPECT_EQ(CellsOf(*b.Answers().Cells), expected);
  EXPECT_EQ(CellsOf(*b.Scores().Cells), (TCellMap{{{0, 0}, u"=0!1,4"}, {{0, 1}, u"=0!1,1"}, {{0, 2}, u"=1!0,5"}}));

  using M = std::tuple<int32_t, int32_t, int32_t, int32_t>;
  EXPECT_EQ(MergedOf(b.Answers()),
            (std::vector<M>{{0, 8, 1, 9}, {9, 0, 9, 1}, {9, 2, 9, 5}, {11, 4, 11, 5}}));

  EXPECT_EQ(b.Answers().Columns->ColumnAtCol(4)->Width(), 5000);
  EXPECT_EQ(b.Answers().Columns->ColumnAtCol(3), nullptr);

  EXPECT_EQ(b.NameRange(u"Answered"), TXlsCellRange::Create(0, 4, 2, 5));
  EXPECT_EQ(b.NameRange(u"Ids"), TXlsCellRange::Create(0, 0, 1, 1));
  EXPECT_EQ(b.NameRange(u"Totals"), TXlsCellRange::Create(0, 3, 0, 3));
  // The rows that hold cells keep their ROW records.
  for (int32_t r : {0, 1, 2, 5}) EXPECT_TRUE(b.Answers().Cells->HasRow(r)) << r;
}

// A validation of D2:D3 whose formula reads D2 + 1 (cell reference with
// relative row and column, the integer 1, +) as BIFF8 bytes.
TBytes RefPlusOne(uint16_t row, uint8_t col) { return {0x24, uint8_t(row), uint8_t(row >> 8), col, 0xC0, 0x1E, 1, 0, 0x03}; }

TEST(RangeOperations, ColumnInsertedBeforeDMovesValidationsWithTheirFormulasHyperlinksAndNotes) {
  testing_support::TTestBiff8Converter converter;
  TBook b;
  auto dv = std::make_unique<TDataValidation>();
  dv->FValidationType = TDataValidationDataType::WholeNumber;
  dv->FCondition = TDataValidationConditionType::GreaterThan;
  dv->FirstFormula = TDvFormula{RefPlusOne(1, 3)};
  dv->AddRange(TXlsCellRange::Create(1, 3, 2, 3));
  b.Answers().DataValidation->Add(std::move(dv));
  b.Answers().HLinks->Add(THLinkRecord::CreateNew(
      TXlsCellRange::Create(4, 3, 4, 3), THyperLink::Create(THyperLinkType::URL, u"http://example.com", u"", u"", u"")));
  b.Answers().Notes->AddRecord(5, 3, TNoteRecord::CreateNew(u"Ana"));

  b.InsertColumnBeforeD();

  const TDataValidation& moved = *b.Answers().DataValidation->Item(0);
  EXPECT_EQ(moved.Ranges(), std::vector<TXlsCellRange>{TXlsCellRange::Create(1, 4, 2, 4)});
  ASSERT_TRUE(moved.FirstFormula);
  EXPECT_EQ(moved.FirstFormula->Tokens, RefPlusOne(1, 4));
  TWState state;
  EXPECT_EQ(moved.GetDataValidationInfo(nullptr, nullptr, false, state).FFirstFormula, u"=E2+1");
  // Seen from the rule's own first cell, as an xlsx file stores it.
  EXPECT_EQ(moved.GetDataValidationInfo(nullptr, nullptr, true, state).FFirstFormula, u"=E2+1");
  EXPECT_EQ(b.Answers().HLinks->Item(0)->GetCellRange(), TXlsCellRange::Create(4, 4, 4, 4));
  EXPECT_EQ(b.Answers().Notes->GetNote(5, 3), nullptr);
  ASSERT_NE(b.Answers().Notes->GetNote(5, 4), nullptr);
  EXPECT_EQ(b.Answers().Notes->GetNote(5, 4)->Author, u"Ana");

  // Deleting column B takes them one column back, formula included.
  b.Book.DeleteRange(0, TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 1), TZozInsertMode::ShiftColRight, false);
  EXPECT_EQ(b.Answers().DataValidation->Item(0)->FirstFormula->Tokens, RefPlusOne(1, 3));
  EXPECT_EQ(b.Answers().HLinks->Item(0)->GetCellRange(), TXlsCellRange::Create(4, 3, 4, 3));
}

TEST(RangeOperations, ValidationFormulasTheConverterCannotReadStopTheInsertion) {
  testing_support::TTestBiff8Converter converter;
  TBook b;
  auto dv = std::make_unique<TDataValidation>();
  dv->FValidationType = TDataValidationDataType::Custom;
  dv->FirstFormula = TDvFormula{{0x17, 1, 0, 'x'}};  // a text constant, unknown to the stand-in
  dv->AddRange(TXlsCellRange::Create(1, 3, 2, 3));
  b.Answers().DataValidation->Add(std::move(dv));
  const TCellMap before = CellsOf(*b.Answers().Cells);
  EXPECT_ANY_THROW(b.InsertColumnBeforeD());
  EXPECT_EQ(CellsOf(*b.Answers().Cells), before);
  EXPECT_EQ(b.Answers().DataValidation->Item(0)->Ranges(),
            std::vector<TXlsCellRange>{TXlsCellRange::Create(1, 3, 2, 3)});
}

TEST(RangeOperations, ValidationFormulasMoveWithTheLibrarysConverter) {
  // No stand-in: the library's own converter reads and writes the bytes.
  TBook b;
  auto dv = std::make_unique<TDataValidation>();
  dv->FValidationType = TDataValidationDataType::WholeNumber;
  dv->FirstFormula = TDvFormula{RefPlusOne(1, 3)};
  dv->AddRange(TXlsCellRange::Create(1, 3, 2, 3));
  b.Answers().DataValidation->Add(std::move(dv));
  b.InsertColumnBeforeD();
  EXPECT_EQ(b.Answers().DataValidation->Item(0)->FirstFormula->Tokens, RefPlusOne(1, 4));
  EXPECT_EQ(b.Answers().DataValidation->Item(0)->Ranges(),
            std::vector<TXlsCellRange>{TXlsCellRange::Create(1, 4, 2, 4)});
}

TEST(RangeOperations, InsertionThatPushesAnythingPastTheLastColumnChangesNothing) {
  const int32_t last = TZozConsts::Max_Columns();
  const std::function<void(TBook&)> blockers[] = {
      [&](TBook& b) { b.Answers().Cells->SetValue(3, last, 1.0, -1); },
      // Notes, hyperlinks and validations follow the cells: they must refuse
      // before the cells moved. (Merged ranges are clamped at the edge instead.)
      [&](TBook& b) {
        b.Answers().HLinks->Add(THLinkRecord::CreateNew(TXlsCellRange::Create(30, last, 30, last),
                                                        THyperLink::Create(THyperLinkType::URL, u"http://x", u"",
                                                                           u"", u"", u"")));
      },
      [&](TBook& b) {
        b.Answers().DataValidation->AddRange(TXlsCellRange::Create(40, last, 41, last),
                                             std::make_unique<TDataValidation>(), true);
      },
  };
  for (const auto& block : blockers) {
    TBook b;
    block(b);
    const TCellMap answers = CellsOf(*b.Answers().Cells);
    const TCellMap scores = CellsOf(*b.Scores().Cells);
    const auto merged = MergedOf(b.Answers());
    EXPECT_EQ(XlsErrorOf([&] { b.InsertColumnBeforeD(); }), TXlsErr::ErrTooManyColumns);
    EXPECT_EQ(CellsOf(*b.Answers().Cells), answers);
    EXPECT_EQ(CellsOf(*b.Scores().Cells), scores);
    EXPECT_EQ(MergedOf(b.Answers()), merged);
    EXPECT_EQ(b.NameRange(u"Answered"), TXlsCellRange::Create(0, 3, 2, 4));
    ASSERT_NE(b.Answers().Columns->ColumnAtCol(3), nullptr);
    EXPECT_EQ(b.Answers().Columns->ColumnAtCol(3)->Width(), 5000);
  }
}

TEST(RangeOperations, ArgumentsAreCheckedBeforeAnythingChanges) {
  TBook b;
  const TCellMap before = CellsOf(*b.Answers().Cells);
  const int32_t maxRows = TZozConsts::Max_Rows();
  struct Case {
    std::function<void()> call;
    TXlsErr error;
  };
  const Case cases[] = {
      // The last row of the copies just past the sheet.
      {[&] { b.Book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 0, 1, 0), maxRows, 0, 1, 0,
                                       TRangeCopyMode::None, TZozInsertMode::ShiftRowDown, false); },
       TXlsErr::ErrBadCopyRows},
      // A copy into its own source rows.
      {[&] { b.Book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 0, 5, 0), 3, 0, 1, 0, TRangeCopyMode::All,
                                       TZozInsertMode::ShiftRowDown, false); },
       TXlsErr::ErrBadCopyRows},
      {[&] { b.Book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 3, 0, 2), 0, 3, 0, 1, TRangeCopyMode::None,
                                       TZozInsertMode::ShiftColRight, false); },
       TXlsErr::ErrBadCopyCols},
      {[&] { b.Book.InsertAndCopyRange(2, TXlsCellRange::Create(0, 3, 0, 3), 0, 3, 0, 1, TRangeCopyMode::None,
                                       TZozInsertMode::ShiftColRight, false); },
       TXlsErr::ErrInvalidSheetNo},
      {[&] { b.Book.MoveRange(0, TXlsCellRange::Create(0, 0, 1, 1), maxRows, 0, true); }, TXlsErr::ErrBadMoveCall},
      {[&] { b.Book.DeleteRange(5, TXlsCellRange::Create(0, 0, 1, 1), TZozInsertMode::ShiftRowDown, false); },
       TXlsErr::ErrInvalidSheetNo},
  };
  for (const Case& c : cases) EXPECT_EQ(XlsErrorOf(c.call), c.error);
  EXPECT_EQ(CellsOf(*b.Answers().Cells), before);

  // Copies in None mode may start inside the source rows; the last row of the sheet is reachable.
  b.Book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 0, 5, 0), 3, 0, 1, 0, TRangeCopyMode::None,
                            TZozInsertMode::ShiftRangeDown, false);
}

TEST(RangeOperations, DeleteAndMoveColumnsCarryFormulasAlong) {
  TBook b;
  // Delete column B: C..F move left, Scores!B1 loses its cell.
  b.Book.DeleteRange(0, TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 1), TZozInsertMode::ShiftColRight,
                     false);
  EXPECT_EQ(b.Answers().Cells->GetValue(0, 1).ToSimpleString(), u"q1");
  EXPECT_EQ(CellsOf(*b.Scores().Cells), (TCellMap{{{0, 0}, u"=0!1,2"}, {{0, 1}, u"=0!-1,-1"}, {{0, 2}, u"=1!0,5"}}));

  // Move A2:B3 to K20: the moved cells land there, the references follow.
  b.Book.MoveRange(0, TXlsCellRange::Create(1, 0, 2, 1), 19, 10, true);
  EXPECT_EQ(b.Answers().Cells->GetValue(19, 10).ToSimpleString(), TCellValue(10.0).ToSimpleString());
  EXPECT_TRUE(b.Answers().Cells->GetValue(1, 0).IsEmpty());
  EXPECT_TRUE(b.Answers().Cells->HasRow(20));
  b.Scores().Cells->AddRecord(TCell::Create(5, 0, new TRefFormula(0, 2, 1)), 0);
  b.Book.MoveRange(0, TXlsCellRange::Create(19, 10, 20, 11), 2, 0, true);
  EXPECT_EQ(CellsOf(*b.Scores().Cells).at({0, 5}), u"=0!2,1");
}

TEST(RangeOperations, ClearingWithoutShiftingKeepsFormatsUnlessAsked) {
  TBook b;
  TCellList& a = *b.Answers().Cells;
  a.SetFormat(1, 0, 3);
  b.Book.DeleteRange(0, TXlsCellRange::Create(1, 0, 1, 0), TZozInsertMode::NoneDown, false);
  EXPECT_TRUE(a.GetValue(1, 0).IsEmpty());
  EXPECT_EQ(a.GetXFFormat(1, 0, -1), 3);
  EXPECT_EQ(a.GetValue(1, 1), TCellValue(11.0));  // nothing shifted
  b.Book.DeleteRange(0, TXlsCellRange::Create(1, 0, 1, 0), TZozInsertMode::NoneRight, true);
  EXPECT_EQ(a.GetXFFormat(1, 0, -1), -1);
}

TEST(CellListRanges, RowsDeletedBelowAKeepTogetherGroupLowerItsLevel) {
  testing_support::TSheetCells s;
  s.Cells.KeepRowsTogeher(3, 4, 2, true);  // row 4 (0-based 3) at level 2
  s.Cells.KeepRowsTogeher(4, 5, 1, true);  // row 5 at level 1
  s.Cells.KeepRowsTogeher(5, 6, 3, true);  // row 6 at level 3
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  s.Cells.DeleteRange(TXlsCellRange::Create(4, 0, 5, TZozConsts::Max_Columns()), 1, 0, &info);
  EXPECT_EQ(s.Cells.GetKeepRowsTogeher(3), 1);
}

TEST(CellListRanges, InsertedRowsMoveFormulasAndCopiesGetRowRecords) {
  testing_support::TSheetCells s;
  TBook::Put(s.Cells, 10, 0, new TRefFormula(0, 9, 0));  // A11 = A10
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  s.Cells.InsertAndCopyRange(TXlsCellRange::Create(9, 0, 10, TZozConsts::Max_Columns()), TZozInsertMode::ShiftRowDown,
                             9, 0, 1, 0, TRangeCopyMode::None, &info);
  const auto* f = dynamic_cast<const TRefFormula*>(s.Cells.GetCell(12, 0).Get_AsRecord());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Row, 11);
}


TEST(CellListCopy, CellsCopiedToAnotherWorkbookBringTextsAndFormats) {
  testing_support::TSheetCells from, to;
  for (auto* g : {&from.Globals, &to.Globals}) g->EnsureRequiredRecords(true);
  TZozFormat money = TZozFormat::Create();
  money.Format = u"0.00 \u20ac";
  const int32_t xf = from.Globals.CellXF->Add(std::make_unique<TXFRecord>(money, false, from.Globals, false));
  from.Cells.SetValue(0, 0, UString(u"answer"), xf);
  from.Cells.SetValue(0, 1, 2.5, xf);
  TBook::Put(from.Cells, 0, 2, new TRefFormula(0, 0, 0));
  to.Cells.SetValue(5, 5, 7.0, -1);
  to.Cells.SetValue(5, 6, 8.0, -1);
  const int32_t xfsBefore = to.Globals.CellXF->Count();

  to.Cells.CopyCell(0, 0, from.Cells, 0, 0, 3, 1, TRangeCopyMode::All, nullptr, nullptr);
  to.Cells.CopyCell(0, 0, from.Cells, 0, 1, 3, 2, TRangeCopyMode::All, nullptr, nullptr);
  to.Cells.CopyCell(0, 0, from.Cells, 0, 2, 4, 4, TRangeCopyMode::All, nullptr, nullptr);
  // Only formulas: a number stays where a non-formula would have gone.
  to.Cells.CopyCell(0, 0, from.Cells, 0, 1, 5, 5, TRangeCopyMode::OnlyFormulas, nullptr, nullptr);
  // Formats only: the value stays, the format comes.
  to.Cells.CopyCell(0, 0, from.Cells, 0, 1, 5, 6, TRangeCopyMode::Formats, nullptr, nullptr);

  EXPECT_EQ(to.Cells.GetValue(3, 1).ToSimpleString(), u"answer");
  EXPECT_EQ(to.Globals.SST->Count(), 1);
  EXPECT_EQ(to.Cells.GetValue(3, 2), TCellValue(2.5));
  EXPECT_EQ(to.Cells.GetValue(5, 5), TCellValue(7.0));
  EXPECT_EQ(to.Cells.GetValue(5, 6), TCellValue(8.0));
  // One new XF, shared by the three cells that took it.
  EXPECT_EQ(to.Globals.CellXF->Count(), xfsBefore + 1);
  const int32_t copied = to.Cells.GetXFFormat(3, 1, -1);
  EXPECT_EQ(copied, xfsBefore);
  EXPECT_EQ(to.Cells.GetXFFormat(3, 2, -1), copied);
  EXPECT_EQ(to.Cells.GetXFFormat(5, 6, -1), copied);
  // The formula travelled 4 rows down and 2 columns right.
  const auto* f = dynamic_cast<const TRefFormula*>(to.Cells.GetCell(4, 4).Get_AsRecord());
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Arranged.size(), 1u);
  EXPECT_EQ(f->Arranged[0].RowOffset, 4);
  EXPECT_EQ(f->Arranged[0].ColOffset, 2);
  EXPECT_TRUE(to.Cells.HasRow(4));

  // An empty source clears the destination.
  to.Cells.CopyCell(0, 0, from.Cells, 9, 9, 3, 1, TRangeCopyMode::All, nullptr, nullptr);
  EXPECT_TRUE(to.Cells.GetValue(3, 1).IsEmpty());
}

TEST(RangeOperations, WholeColumnsCopiedWithTheirWidths) {
  TBook b;
  // Two copies of column B, inserted before D.
  b.Answers().Columns->SetColWidth(1, 1, 3000);
  b.Book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 1, TZozConsts::Max_Rows(), 1), 0, 3, 0, 2,
                            TRangeCopyMode::All, TZozInsertMode::ShiftColRight, false);
  for (int32_t c : {3, 4}) {
    EXPECT_EQ(b.Answers().Cells->GetValue(0, c).ToSimpleString(), u"name") << c;
    EXPECT_EQ(b.Answers().Cells->GetValue(1, c).ToSimpleString(), TCellValue(11.0).ToSimpleString()) << c;
    ASSERT_NE(b.Answers().Columns->ColumnAtCol(c), nullptr);
    EXPECT_EQ(b.Answers().Columns->ColumnAtCol(c)->Width(), 3000);
  }
  EXPECT_EQ(b.Answers().Cells->GetValue(0, 5).ToSimpleString(), u"answer");
  EXPECT_EQ(b.Answers().Columns->ColumnAtCol(5)->Width(), 5000);
}

TEST(RangeOperations, SheetsCopiedAndDeletedKeepEntriesInStep) {
  TBook b;
  b.Book.Globals().SetSheetName(0, u"Answers");
  b.Book.InsertSheets(0, 0, 2, nullptr, nullptr);
  ASSERT_EQ(b.Book.Sheets().Count(), 4);
  EXPECT_EQ(b.Book.Globals().Get_SheetCount(), 4);
  // The copies hold the cells of the source, which now stands at 2.
  EXPECT_EQ(b.Book.Sheets().Item(0).Cells->GetValue(0, 3).ToSimpleString(), u"answer");
  EXPECT_EQ(b.Book.Sheets().Item(2).Cells->GetValue(0, 3).ToSimpleString(), u"answer");
  int32_t index;
  EXPECT_TRUE(b.Book.FindSheet(u"ANSWERS", index));
  EXPECT_EQ(index, 2);

  // A count past the last sheet deletes up to it.
  b.Book.DeleteSheets(3, 5);
  EXPECT_EQ(b.Book.Sheets().Count(), 3);
  EXPECT_EQ(b.Book.Globals().Get_SheetCount(), 3);
  b.Book.DeleteSheets(3, 1);
  EXPECT_EQ(b.Book.Sheets().Count(), 3);
  EXPECT_EQ(XlsErrorOf([&] { b.Book.DeleteSheets(4, 1); }), TXlsErr::ErrInvalidSheetNo);
  EXPECT_EQ(XlsErrorOf([&] { b.Book.InsertSheets(3, 0, 1, nullptr, nullptr); }), TXlsErr::ErrInvalidSheetNo);
  EXPECT_EQ(b.Book.Sheets().Count(), 3);
}

} }  // namespace
}  // namespace dedodiv
