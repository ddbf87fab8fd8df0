// The formula cell record over hand-built FORMULA bytes: load and save back
// byte for byte with every kind of cached result, the ARRAY and TABLE
// companions it writes behind itself, the Pocket Excel and xlsx forms,
// results stored from evaluation, shared formulas expanded per cell, and the
// bounds that let range changes skip a formula.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_biff8_converter.h"
#include "tests/spreadsheet/formula/test_tokens.h"
#include "tests/spreadsheet/recordbase/base_record_test_support.h"
#include "tests/spreadsheet/records/formula_bytes.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TMemoryDataStream;
using testing_support::TMemoryPxlStream;
using testing_support::TTestBiff8Converter;

using Bytes = std::vector<uint8_t>;
using testing_support::FormulaBody;
using testing_support::kA1Plus2;
using testing_support::kNumber15;

// What the record writes after the cell entry's header, row, column and XF.
Bytes Saved(TFormulaRecord& record) {
  TMemoryDataStream s;
  record.SaveToStream(s, nullptr, 0);
  return s.Bytes;
}

class FormulaRecordTest : public ::testing::Test {
 protected:
  TTestBiff8Converter Converter;
};

TEST_F(FormulaRecordTest, LoadedRecordSavesBackItsBytesWithTheChainZeroedAndCalcOnLoadCleared) {
  const Bytes body = FormulaBody(4, 2, kNumber15, 0x0003, kA1Plus2);
  auto record = TFormulaRecord::CreateFromBiff8(nullptr, body, nullptr);
  EXPECT_EQ(record->Row(), 4);
  EXPECT_EQ(record->Col(), 2);
  EXPECT_DOUBLE_EQ(record->FormulaValue().AsNumber(), 1.5);
  EXPECT_EQ(record->GetData()->Count(), 3);
  EXPECT_EQ(record->Recalculated(), 0);

  Bytes expected(body.begin() + 6, body.end());
  expected[8] = 0x01;  // option word without "calculate on load"
  std::fill(expected.begin() + 10, expected.begin() + 14, 0);
  EXPECT_EQ(Saved(*record), expected);
  // The size the sheet writer reserves is what was written, header, row, column and XF included.
  EXPECT_EQ(record->TotalSize(), int32_t(4 + 6 + expected.size()));
}

TEST_F(FormulaRecordTest, CachedResultsOfEveryKindSurviveLoadAndSaveWithTheirStringRecords) {
  struct Case {
    Bytes Result;
    const char16_t* Text;  // the STRING record's text handed in by the loader
    bool StringRecord;     // a STRING record follows on save
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, u"abc", true},   // text
      {{3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, nullptr, false},  // empty text
      {{1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, nullptr, false},  // TRUE
      {{2, 0, 7, 0, 0, 0, 0xFF, 0xFF}, nullptr, false},  // #DIV/0!
  };
  for (const Case& c : cases) {
    auto record = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(0, 0, c.Result, 0, kA1Plus2), nullptr);
    if (c.Text != nullptr) record->SetFormulaValue(c.Text);
    const Bytes saved = Saved(*record);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8), c.Result);
    const size_t fixedEnd = 8 + 2 + 4 + 2 + kA1Plus2.size();
    ASSERT_GE(saved.size(), fixedEnd);
    if (c.StringRecord) {
      ASSERT_GT(saved.size(), fixedEnd + 4);
      EXPECT_EQ(saved[fixedEnd], 0x07);  // STRING
      EXPECT_EQ(saved[fixedEnd + 1], 0x02);
      EXPECT_EQ(record->TotalSize(), int32_t(10 + saved.size()));
    } else {
      EXPECT_EQ(saved.size(), fixedEnd);
    }
  }
}

TEST_F(FormulaRecordTest, UnknownErrorCodeLoadsEmptyAndSavesNotAvailable) {
  auto record =
      TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(0, 0, {2, 0, 5, 0, 0, 0, 0xFF, 0xFF}, 0, kA1Plus2), nullptr);
  EXPECT_TRUE(record->FormulaValue().IsEmpty());
  const Bytes saved = Saved(*record);
  EXPECT_EQ(saved[0], 2);
  EXPECT_EQ(saved[2], 42);
}

TEST_F(FormulaRecordTest, FormulaLengthPastTheBodyIsRefusedBeforeAnyTokenIsRead) {
  Bytes body = FormulaBody(0, 0, kNumber15, 0, kA1Plus2);
  body.resize(body.size() - 2);  // cce still says 9
  EXPECT_THROW(TFormulaRecord::CreateFromBiff8(nullptr, body, nullptr), EDedoDivException);
  EXPECT_EQ(Converter.ParseCalls, 0);
}

TEST_F(FormulaRecordTest, StoredResultsFollowTheirKinds) {
  TFormulaRecord record(0, 0, TXlsCellRange(), nullptr, nullptr, TSingleFormulaValue(), 0, false, 0, false);
  EXPECT_EQ(record.Recalculated(), 1);
  struct Case {
    TFormulaValue In;
    TSingleFormulaValue Out;
  } cases[] = {
      {TFormulaValue(), TSingleFormulaValue(0.0)},
      {TFormulaValue::MissingArg(), TSingleFormulaValue(0.0)},
      {TFormulaValue::FromLambda(1), TSingleFormulaValue(TZozFormulaErrorValue::ErrCalc)},
      {TFormulaValue(UString(u"x")), TSingleFormulaValue(UString(u"x"))},
      {TFormulaValue(TZozFormulaErrorValue::ErrRef), TSingleFormulaValue(TZozFormulaErrorValue::ErrRef)},
  };
  for (const Case& c : cases) {
    record.SetFormulaResult(c.In, false);
    EXPECT_EQ(TFormulaValue(record.FormulaValue()), TFormulaValue(c.Out));
  }
  testing_support::TFakeWorkbook book;
  record.SetFormulaResult(TFormulaValue(std::numeric_limits<double>::infinity()), false, &book, 1);
  EXPECT_EQ(record.FormulaValue().AsError(), TZozFormulaErrorValue::ErrNum);
}

class TRoundingBook : public testing_support::TFakeWorkbook {
 public:
  bool Get_OptionsPrecisionAsDisplayed() const override { return true; }
  std::u16string GetCellVisibleFormatDef(int32_t, int32_t, int32_t) const override { return Format; }
  UString Format;
};

TEST_F(FormulaRecordTest, PrecisionAsDisplayedRoundsOnlyWhatASectionShows) {
  TRoundingBook book;
  TFormulaRecord record(0, 0, TXlsCellRange(), nullptr, nullptr, TSingleFormulaValue(), 0, false, 0, false);
  struct Case {
    const char16_t* Format;
    double In;
    double Out;
  } cases[] = {
      {u"0.0%", 0.123456, 0.123},
      {u"0.00", 2.345, 2.35},
      {u"\"text\"", 2.345, 2.345},
      {u"", 2.345, 2.345},
  };
  for (const Case& c : cases) {
    book.Format = c.Format;
    record.SetFormulaResult(TFormulaValue(c.In), false, &book, 1);
    ASSERT_TRUE(record.FormulaValue().IsNumber()) << std::string(c.Format, c.Format + std::char_traits<char16_t>::length(c.Format));
    EXPECT_DOUBLE_EQ(record.FormulaValue().AsNumber(), c.Out);
  }
}

TEST_F(FormulaRecordTest, ArrayAnchorWritesItsArrayRecordKeepingTheLoadedChainUntilRecalculated) {
  auto anchor = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(1, 1, kNumber15, 0, {0x01, 1, 0, 1, 0}), nullptr);
  const Bytes arrayBody = {1, 0, 2, 0, 1, 2, 1, 0, 1, 2, 3, 4, 3, 0, 0x1E, 7, 0};
  auto array = TArrayRecord::CreateFromBiff8(nullptr, TArrayRecord::RecordId, arrayBody, nullptr);
  EXPECT_EQ(array->RowCount(), 2);
  EXPECT_EQ(array->ColCount(), 2);
  anchor->SetArrayRecord(std::move(array));

  auto arrayPart = [&](uint16_t recalcVer) {
    TMemoryDataStream s;
    anchor->SaveToStream(s, nullptr, recalcVer);
    const size_t fixedEnd = 8 + 2 + 4 + 2 + 5;
    return Bytes(s.Bytes.begin() + fixedEnd, s.Bytes.end());
  };
  Bytes expected = {0x21, 0x02, 17, 0};
  expected.insert(expected.end(), arrayBody.begin(), arrayBody.end());
  EXPECT_EQ(arrayPart(5), expected);
  anchor->ArrayRecord()->Recalculated = 5;
  std::fill(expected.begin() + 12, expected.begin() + 16, 0);
  EXPECT_EQ(arrayPart(5), expected);
  EXPECT_EQ(anchor->TotalSize(), int32_t(10 + 21 + expected.size()));

  // The array record alone cannot be written.
  TSaveData saveData;
  TMemoryDataStream s;
  EXPECT_THROW(anchor->ArrayRecord()->SaveToStream(s, saveData, 0), EDedoDivException);
}

TEST_F(FormulaRecordTest, ArrayRecordsRefuseBodiesTooShortAndColumnsTheFormatCannotHold) {
  const Bytes truncated = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0x1E, 7, 0};  // cce 9, 3 bytes there
  EXPECT_THROW(TArrayRecord::CreateFromBiff8(nullptr, TArrayRecord::RecordId, truncated, nullptr), EDedoDivException);
  EXPECT_EQ(Converter.ParseCalls, 0);
  // An array whose last column lies past 255 is refused instead of being
  // written with its columns cut to a byte.
  const TArrayRecord wide(TArrayRecord::RecordId, TXlsCellRange::Create(0, 0, 0, 3),
                          testing_support::MakeList({new TIntDataToken(7)}), 0);
  TMemoryDataStream s;
  EXPECT_THROW(wide.SaveToStream(s, nullptr, 0, 254, 0), EDedoDivException);
  EXPECT_NO_THROW(wide.SaveToStream(s, nullptr, 0, 252, 0));
}

TEST_F(FormulaRecordTest, TableAnchorWritesItsTableRecordBehindItself) {
  auto anchor = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(2, 2, kNumber15, 0, {0x02, 2, 0, 2, 0}), nullptr);
  anchor->SetTableRecord(std::make_unique<TTableRecord>(TTableRecord::Create(0, 2, 2, 4, 3, 7, 1, 0, 0)));
  TMemoryDataStream s;
  anchor->SaveToStream(s, nullptr, 0);
  const size_t fixedEnd = 8 + 2 + 4 + 2 + 5;
  ASSERT_EQ(s.Bytes.size(), fixedEnd + 4 + 16);
  EXPECT_EQ(s.Bytes[fixedEnd], 0x36);
  EXPECT_EQ(s.Bytes[fixedEnd + 1], 0x02);
  EXPECT_EQ(anchor->TotalSize(), int32_t(10 + s.Bytes.size()));
}

TEST_F(FormulaRecordTest, CompanionsComeAndGoWithTheirHolder) {
  TFormulaRecord record(0, 0, TXlsCellRange(), nullptr, nullptr, TSingleFormulaValue(), 0, false, 0, false);
  record.SetWhatIf(3, 4, 1);
  ASSERT_NE(record.WhatIf(), nullptr);
  record.SetIsRecalculated(9);
  EXPECT_TRUE(record.IsRecalculated(9));
  EXPECT_EQ(record.Recalculated(), 1);  // the record's own mark is untouched
  record.SetWhatIfFormulaResult(TFormulaValue(4.0), false);
  EXPECT_DOUBLE_EQ(record.WhatIfFormulaValue().AsNumber(), 4.0);
  EXPECT_DOUBLE_EQ(record.FormulaValue().AsNumber(), 0.0);  // the record's own result is untouched
  record.SetWhatIf(3, 4, 1);  // the same substitution keeps its data
  EXPECT_TRUE(record.IsRecalculated(9));
  record.SetWhatIf(0, 0, 0);
  EXPECT_EQ(record.WhatIf(), nullptr);
  EXPECT_TRUE(record.IsRecalculated(1));
}

TEST_F(FormulaRecordTest, PocketExcelFormOrTheValueWhenTheFormatCannotHoldTheFormula) {
  auto record = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(3, 1, kNumber15, 0x0001, kA1Plus2), nullptr);
  TPxlSaveData saveData;
  TMemoryPxlStream converted;
  record->SaveToPxl(converted, 3, 1, 0, saveData);
  Bytes expected = {6, 3, 0, 1, 0, 0};
  expected.insert(expected.end(), kNumber15.begin(), kNumber15.end());
  // One option byte (always calculate), then the formula's length.
  expected.insert(expected.end(), {0x01, uint8_t(kA1Plus2.size()), 0});
  expected.insert(expected.end(), kA1Plus2.begin(), kA1Plus2.end());
  EXPECT_EQ(converted.Bytes, expected);

  Converter.RefusePxl = true;
  TMemoryPxlStream asValue;
  record->SaveToPxl(asValue, 3, 1, 0, saveData);
  Bytes number = {3, 3, 0, 1, 0, 0};
  number.insert(number.end(), kNumber15.begin(), kNumber15.end());
  EXPECT_EQ(asValue.Bytes, number);
}

TEST_F(FormulaRecordTest, SharedTokensAreExpandedForEachCellOfTheBlock) {
  // =A2*2 shared from B2 down to B4: the column one left, the same row.
  const Bytes shared = {0x4C, 0, 0, 0xFF, 0xC0, 0x1E, 2, 0, 0x05};
  bool sub = false, agg = false;
  auto tokens = Converter.ParseRPN(nullptr, -1, -1, shared, 0, int32_t(shared.size()), true, sub, agg, false, nullptr);
  const UString expected[] = {u"=A2*2", u"=A3*2", u"=A4*2"};
  for (int32_t i = 0; i < 3; ++i) {
    auto cell = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(1 + i, 1, kNumber15, 0x0008, {0x01, 1, 0, 1, 0}),
                                                nullptr);
    uint64_t key = 0;
    ASSERT_TRUE(cell->IsExp(key));
    EXPECT_EQ(key, (uint64_t(1) << 32) + 1);
    cell->MixShared(*tokens, 1 + i, TGridSize::Grid97);
    EXPECT_FALSE(cell->IsExp(key));
    EXPECT_EQ(cell->OptionFlags & 0x0008, 0);
    EXPECT_EQ(cell->GetValue(nullptr).AsFormula().Text(), expected[i]);
  }
  // The shared tokens themselves stay relative.
  EXPECT_NE(dynamic_cast<TRefNToken*>(tokens->GetToken(0)), nullptr);
}

TEST_F(FormulaRecordTest, ArrayResultsAreEvaluatedOncePerPassAndFailuresBecomeOneByOneErrors) {
  testing_support::TFakeWorkbook book;
  TArrayRecord array(TArrayRecord::RecordId, TXlsCellRange::Create(0, 0, 0, 0),
                     testing_support::MakeList({new TIntDataToken(7)}), 0);
  TWorkbookInfo info(&book, 1, 0, 0, 1, 1, 0, 0, true);
  TCalcState state;
  const auto& first = array.GetValueAndRecalc(info, state, TCalcStack(), 3);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_DOUBLE_EQ(first[0][0].AsNumber(), 7.0);
  EXPECT_EQ(array.Recalculated, 3);
  EXPECT_EQ(array.Recalculating, 0);
  array.ArrResult[0][0] = TSingleFormulaValue(1.0);  // a current result is not evaluated again
  EXPECT_DOUBLE_EQ(array.GetValueAndRecalc(info, state, TCalcStack(), 3)[0][0].AsNumber(), 1.0);

  TArrayRecord reentered(TArrayRecord::RecordId, TXlsCellRange::Create(0, 0, 0, 0),
                         testing_support::MakeList({new testing_support::TRaisingToken([] {
                           throw EMathError(u"overflow");
                         })}),
                         0);
  const auto& failed = reentered.GetValueAndRecalc(info, state, TCalcStack(), 4);
  EXPECT_EQ(failed[0][0].AsError(), TZozFormulaErrorValue::ErrNum);
}

TEST_F(FormulaRecordTest, ACopyIsIndependentWithoutResultOrMarks) {
  auto anchor = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(0, 0, kNumber15, 0, {0x01, 0, 0, 0, 0}), nullptr);
  anchor->SetArrayRecord(std::make_unique<TArrayRecord>(TArrayRecord::RecordId, TXlsCellRange::Create(0, 0, 1, 1),
                                                        testing_support::MakeList({new TIntDataToken(7)}), 1));
  anchor->ArrayRecord()->Recalculated = 5;
  anchor->SetRecalculated(5);
  auto copy = std::unique_ptr<TFormulaRecord>(static_cast<TFormulaRecord*>(anchor->DoCopyTo(nullptr).release()));
  EXPECT_TRUE(copy->FormulaValue().IsEmpty());
  EXPECT_EQ(copy->Recalculated(), 0);
  ASSERT_NE(copy->ArrayRecord(), nullptr);
  EXPECT_NE(copy->ArrayRecord(), anchor->ArrayRecord());
  EXPECT_NE(copy->ArrayRecord()->Data.get(), anchor->ArrayRecord()->Data.get());
  EXPECT_EQ(copy->ArrayRecord()->Recalculated, 0);
  EXPECT_EQ(copy->ArrayRecord()->OptionFlags, 1);
}

TEST(FormulaBoundsTest, ChangesOutsideTheRecordedReferencesAreSkipped) {
  TFormulaBounds b;
  b.AddRow(4);
  b.AddRow(9);
  b.AddCol(2);
  b.AddCol(3);
  TSheetInfo same(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  TSheetInfo other(1, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  struct Case {
    TXlsCellRange Range;
    int32_t Rows, Cols;
    const TSheetInfo* Info;
    bool Out;
  } cases[] = {
      {TXlsCellRange::Create(10, 0, 10, 10), 1, 0, &same, true},   // rows inserted below
      {TXlsCellRange::Create(3, 0, 3, 10), 1, 0, &same, false},    // rows inserted above
      {TXlsCellRange::Create(0, 5, 20, 5), 0, 1, &same, true},     // columns right of them
      {TXlsCellRange::Create(0, 1, 20, 1), 0, 1, &same, false},    // columns left of them
      {TXlsCellRange::Create(3, 0, 3, 10), 1, 0, &other, true},    // another sheet, no 3-D reference
  };
  for (const Case& c : cases) EXPECT_EQ(b.OutBounds(c.Range, *c.Info, c.Rows, c.Cols), c.Out);
  b.Sheet1 = -2;
  EXPECT_FALSE(b.OutBounds(TXlsCellRange::Create(10, 0, 10, 10), same, 1, 0));
}

TEST_F(FormulaRecordTest, InsertingRowsAboveMovesTheCellWithoutWalkingTokensThatLieAbove) {
  auto record = TFormulaRecord::CreateFromBiff8(nullptr, FormulaBody(20, 1, kNumber15, 0, kA1Plus2), nullptr);
  record->ClearBounds();
  record->Bounds()->AddRow(0);
  record->Bounds()->AddCol(0);
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  record->ArrangeInsertRange(record->Row(), TXlsCellRange::Create(10, 0, 12, 255), 2, 0, info);
  EXPECT_EQ(record->Row(), 26);
  EXPECT_EQ(record->GetValue(nullptr).AsFormula().Text(), u"=A1+2");
}

} }  // namespace
}  // namespace dedodiv
