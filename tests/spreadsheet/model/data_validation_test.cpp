// Data validations: DV and DVAL records written and read back, the text
// rules, the split of long rectangle lists, malformed records, the rules
// following inserted, deleted, copied and moved cells, and the rules of a
// file read through the index of their cells.

#include "spreadsheet/model/data_validation.h"

#include <gtest/gtest.h>

#include <random>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/test_biff8_converter.h"
#include "spreadsheet/sheetparts/range_list.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::ChainOf;
using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

TXlsCellRange R(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

bool Same(const TXlsCellRange& a, const TXlsCellRange& b) {
  return a.Top == b.Top && a.Left == b.Left && a.Bottom == b.Bottom && a.Right == b.Right;
}

// A whole-number rule between two constants (tokens of the numbers 1 and 9).
std::unique_ptr<TDataValidation> WholeBetween() {
  auto dv = std::make_unique<TDataValidation>();
  dv->FValidationType = TDataValidationDataType::WholeNumber;
  dv->FirstFormula = TDvFormula{{0x1E, 1, 0}};
  dv->SecondFormula = TDvFormula{{0x1E, 9, 0}};
  dv->FShowErrorBox = true;
  dv->FErrorBoxText = u"1 to 9";
  return dv;
}

std::vector<std::pair<uint16_t, TBytes>> Saved(TDataValidationList& list,
                                               const TXlsCellRange& range = TXlsCellRange::Null()) {
  TMemoryDataStream stream;
  TSaveData saveData;
  const int32_t size = list.TotalSize(range);
  list.SaveToStream(stream, saveData, range);
  EXPECT_EQ(size, int32_t(stream.Bytes.size()));
  return SplitRecords(stream.Bytes);
}

TEST(DataValidation, OptionWordsOfANewRule) {
  TDataValidationList list;
  auto dv = std::make_unique<TDataValidation>();
  EXPECT_EQ(dv->FErrorIcon, TDataValidationIcon::Information);
  list.AddRange(R(0, 0, 0, 0), std::move(dv), true);
  auto recs = Saved(list);
  EXPECT_EQ(byte_fields::GetWord(recs[1].second, 0), 0x0220);
  list.Item(0)->FInCellDropDown = true;
  recs = Saved(list);
  EXPECT_EQ(byte_fields::GetWord(recs[1].second, 0), 0x0020);
}

TEST(DataValidation, WrittenAndReadBack) {
  TDataValidationList list;
  auto dv = WholeBetween();
  dv->FCondition = TDataValidationConditionType::NotBetween;
  dv->FImeMode = TDataValidationImeMode::Hiragana;
  dv->FInputBoxCaption = u"Caption \x4E2D";
  dv->FInputBoxText = UString(300, u'i');
  dv->FErrorBoxText = UString(300, u'e');
  dv->Reserved1 = 7;
  list.AddRange(R(1, 1, 4, 2), std::move(dv), true);
  list.Item(0)->AddRange(R(10, 0, TZozConsts::Max_Rows(), 0));
  auto recs = Saved(list);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].first, 0x01B2);
  EXPECT_EQ(recs[0].second, (TBytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
  TDataValidation back;
  back.LoadFromStream(TxBaseRecord(0x01BE, recs[1].second));
  const TDataValidation& orig = *list.Item(0);
  EXPECT_EQ(back.FCondition, orig.FCondition);
  EXPECT_EQ(back.FImeMode, orig.FImeMode);
  EXPECT_EQ(back.FInputBoxCaption, orig.FInputBoxCaption);
  EXPECT_EQ(back.FErrorBoxCaption, u"");  // written as one U+0000
  EXPECT_EQ(back.FInputBoxText, UString(255, u'i'));
  EXPECT_EQ(back.FErrorBoxText, UString(225, u'e'));
  EXPECT_EQ(back.FirstFormula, orig.FirstFormula);
  EXPECT_EQ(back.Reserved1, 7);
  ASSERT_EQ(back.Ranges().size(), 2u);
  // The last row of the binary format reads back as the model's last row.
  EXPECT_TRUE(Same(back.Ranges()[1], R(10, 0, TZozConsts::Max_Rows(), 0)));
}

TEST(DataValidation, LongRectangleListsAndTheDvalCount) {
  TDataValidationList list;
  list.AddRange(R(0, 0, 0, 0), WholeBetween(), true);
  for (int32_t i = 1; i < 433; ++i) list.Item(0)->AddRange(R(2 * i, 2 * i % 200, 2 * i, 2 * i % 200));
  ASSERT_EQ(list.Item(0)->Ranges().size(), 433u);
  list.AddRange(R(0, 5, 0, 5), std::make_unique<TDataValidation>(), true);
  auto recs = Saved(list);
  ASSERT_EQ(recs.size(), 4u);
  // One DVAL counting the three DV records that follow it.
  EXPECT_EQ(byte_fields::GetCardinal(recs[0].second, 14), 3u);
  EXPECT_EQ(byte_fields::GetWord(recs[1].second, recs[1].second.size() - 2 - 8 * 432), 432);
  TDataValidation first, second;
  first.LoadFromStream(TxBaseRecord(0x01BE, recs[1].second));
  second.LoadFromStream(TxBaseRecord(0x01BE, recs[2].second));
  EXPECT_TRUE(first.IsDvInfo(second));
  EXPECT_EQ(second.Ranges().size(), 1u);
}

TEST(DataValidation, RulesReadWithoutDvalOrFormulasStillSave) {
  // A DV record read without a DVAL record and without its formulas.
  auto dv = WholeBetween();
  dv->FirstFormula.reset();
  dv->SecondFormula.reset();
  EXPECT_EQ(XlsErrorOf([&] { dv->CheckNullFormulas(); }), TXlsErr::ErrDataValidationFmla1Null);
  dv->FirstFormula = TDvFormula{{0x1E, 1, 0}};
  EXPECT_EQ(XlsErrorOf([&] { dv->CheckNullFormulas(); }), TXlsErr::ErrDataValidationFmla2Null);
  dv->FValidationType = TDataValidationDataType::List;
  EXPECT_NO_THROW(dv->CheckNullFormulas());
  dv->FValidationType = TDataValidationDataType::WholeNumber;
  dv->FirstFormula.reset();
  dv->AddRange(R(0, 0, 3, 0));
  TDataValidationList list;
  list.Add(std::move(dv));
  EXPECT_FALSE(list.HasHeader());
  auto recs = Saved(list);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].second.size(), 18u);
  EXPECT_EQ(byte_fields::GetCardinal(recs[0].second, 10), 0xFFFFFFFFu);
}

TEST(DataValidation, MalformedRecordsAreRefused) {
  TDataValidationList list;
  list.AddRange(R(0, 0, 1, 1), WholeBetween(), true);
  const TBytes good = Saved(list)[1].second;
  for (size_t cut : {size_t(0), size_t(3), size_t(10), good.size() - 12, good.size() - 1}) {
    TDataValidation dv;
    EXPECT_EQ(XlsErrorOf([&] { dv.LoadFromStream(TxBaseRecord(0x01BE, TBytes(good.begin(), good.begin() + cut))); }),
              TXlsErr::ErrExcelInvalid)
        << cut;
  }
  // The rectangles may continue into a CONTINUE part; a count beyond them may not.
  const size_t at = good.size() - 6;
  TDataValidation split;
  split.LoadFromStream(*ChainOf(0x01BE, {TBytes(good.begin(), good.begin() + at), TBytes(good.begin() + at, good.end())}));
  EXPECT_TRUE(Same(split.Ranges()[0], R(0, 0, 1, 1)));
  TBytes more = good;
  byte_fields::SetWord(more, more.size() - 10, 2);
  TDataValidation dv;
  EXPECT_EQ(XlsErrorOf([&] { dv.LoadFromStream(TxBaseRecord(0x01BE, more)); }), TXlsErr::ErrExcelInvalid);
  EXPECT_EQ(XlsErrorOf([&] { list.LoadDVal(TxBaseRecord(0x01B2, TBytes(10))); }), TXlsErr::ErrExcelInvalid);
}

TEST(DataValidation, AddingJoinsSplitsAndFinds) {
  TDataValidationList list;
  list.AddRange(R(0, 0, 2, 0), WholeBetween(), true);
  list.AddRange(R(3, 0, 5, 0), WholeBetween(), true);
  ASSERT_EQ(list.Count(), 1);
  ASSERT_EQ(list.Item(0)->Ranges().size(), 1u);
  EXPECT_TRUE(Same(list.Item(0)->Ranges()[0], R(0, 0, 5, 0)));
  // Another rule over the middle cuts those cells out of the first.
  list.AddRange(R(2, 0, 3, 0), std::make_unique<TDataValidation>(), true);
  ASSERT_EQ(list.Count(), 2);
  TXlsCellRange found;
  EXPECT_EQ(list.GetDataValidation(2, 0, found), 1);
  EXPECT_TRUE(Same(found, R(3, 1, 4, 1)));
  EXPECT_EQ(list.GetDataValidation(5, 0, found), 0);
  EXPECT_EQ(list.GetDataValidation(9, 9, found), -1);
  EXPECT_TRUE(found.IsNull());
  list.ClearRange(R(0, 0, 10, 10), true);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.HasHeader());
}

TEST(DataValidation, FollowsInsertedColumnsAndDeletedRows) {
  TDataValidationList list;
  list.AddRange(R(0, 0, 9, 0), WholeBetween(), true);
  list.AddRange(R(0, 2, 9, 3), std::make_unique<TDataValidation>(), true);
  // One whole column inserted at B.
  list.InsertAndCopyRange(R(0, 1, TZozConsts::Max_Rows(), 1), 0, 1, 0, 1, TRangeCopyMode::None,
                          TZozInsertMode::ShiftColRight);
  EXPECT_TRUE(Same(list.Item(0)->Ranges()[0], R(0, 0, 9, 0)));
  EXPECT_TRUE(Same(list.Item(1)->Ranges()[0], R(0, 3, 9, 4)));
  // Rows 5..14 deleted: a rectangle reaching into them keeps its rows above.
  list.DeleteRange(R(5, 0, 14, TZozConsts::Max_Columns()), 1, 0);
  EXPECT_TRUE(Same(list.Item(0)->Ranges()[0], R(0, 0, 4, 0)));
  // Deleting every row of the rules removes them.
  list.DeleteRange(R(0, 0, 4, TZozConsts::Max_Columns()), 1, 0);
  EXPECT_EQ(list.Count(), 0);
}

// A rule to the sheet's last row (or column) keeps running to it: rows and
// columns inserted push only empty lines off the sheet instead of being
// refused, and deleted ones above it leave it at the end.
TEST(DataValidation, RulesToTheSheetsLastLineStayThere) {
  const int32_t lastRow = TZozConsts::Max_Rows(), lastCol = TZozConsts::Max_Columns();
  TDataValidationList list;
  list.AddRange(R(4, 0, lastRow, 0), WholeBetween(), true);
  list.AddRange(R(2, 3, 2, lastCol), std::make_unique<TDataValidation>(), true);
  list.InsertAndCopyRange(R(1, 0, 1, lastCol), 1, 0, 2, 0, TRangeCopyMode::None, TZozInsertMode::ShiftRowDown);
  EXPECT_TRUE(Same(list.Item(0)->Ranges()[0], R(6, 0, lastRow, 0)));
  list.InsertAndCopyRange(R(0, 1, lastRow, 1), 0, 1, 0, 1, TRangeCopyMode::None, TZozInsertMode::ShiftColRight);
  EXPECT_TRUE(Same(list.Item(1)->Ranges()[0], R(4, 4, 4, lastCol)));
  list.DeleteRange(R(0, 0, 2, lastCol), 1, 0);
  EXPECT_TRUE(Same(list.Item(0)->Ranges()[0], R(3, 0, lastRow, 0)));
  list.DeleteRange(R(0, 2, lastRow, 2), 0, 1);
  EXPECT_TRUE(Same(list.Item(1)->Ranges()[0], R(1, 3, 1, lastCol)));
  // Rows deleted down to the last one take the end with them.
  list.DeleteRange(R(lastRow - 9, 0, lastRow, lastCol), 1, 0);
  EXPECT_TRUE(Same(list.Item(0)->Ranges()[0], R(3, 0, lastRow - 10, 0)));
}

TEST(DataValidation, CopiedRowsExtendTheRuleAndMovesCarryIt) {
  TDataValidationList list;
  list.AddRange(R(0, 0, 0, 1), WholeBetween(), true);
  // Row 0 copied into two new rows below it.
  list.InsertAndCopyRange(R(0, 0, 0, TZozConsts::Max_Columns()), 1, 0, 2, 0, TRangeCopyMode::All,
                          TZozInsertMode::ShiftRowDown);
  ASSERT_EQ(list.Item(0)->Ranges().size(), 1u);
  EXPECT_TRUE(Same(list.Item(0)->Ranges()[0], R(0, 0, 2, 1)));
  list.AddRange(R(10, 5, 10, 5), std::make_unique<TDataValidation>(), true);
  list.MoveRange(R(0, 0, 2, 1), 10, 4);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(Same(list.Item(0)->Ranges()[0], R(10, 4, 12, 5)));
}

TEST(DataValidation, HeaderSettingsAndBlocks) {
  TDataValidationList list;
  try {
    list.Set_xWindow(65536);
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidValue);
  }
  EXPECT_FALSE(list.HasHeader());
  list.Set_xWindow(10);
  list.Set_DisablePrompts(true);
  EXPECT_EQ(list.Get_xWindow(), 10);
  EXPECT_TRUE(list.Get_DisablePrompts());
  // Applying a rule to an empty list with clearHeaderWhenEmpty starts from a fresh header.
  list.AddRange(R(0, 0, 0, 0), WholeBetween(), true);
  EXPECT_EQ(list.Get_xWindow(), 0);
  list.Set_xWindow(10);
  list.Set_DisablePrompts(true);
  EXPECT_EQ(Saved(list)[0].second, (TBytes{1, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
  EXPECT_TRUE(Saved(list, R(5, 5, 9, 9)).empty());
  EXPECT_EQ(list.GetCount(R(0, 0, 1, 1)), 1);
  TDataValidationList copy;
  copy.CopyFrom(&list);
  EXPECT_EQ(Saved(copy), Saved(list));
  EXPECT_EQ(XlsErrorOf([&] { copy.CopyFrom(&copy); }), TXlsErr::ErrInternal);
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// The stand-in converter, also reading a 3-D cell reference (3A: sheet
// entry, row, column) as list sources on other sheets use.
class TConverterWith3d : public testing_support::TTestBiff8Converter {
 public:
  std::unique_ptr<TParsedTokenList> ParseRPN(const IBiff8FormulaNames* names, int32_t row, int32_t col,
                                             std::span<const uint8_t> data, int32_t start, int32_t length,
                                             bool relative3d, bool& hasSubtotal, bool& hasAggregate, bool fmlaObject,
                                             TFunctionCache* cache) override {
    if (length != 7 || data[size_t(start)] != 0x3A)
      return TTestBiff8Converter::ParseRPN(names, row, col, data, start, length, relative3d, hasSubtotal,
                                           hasAggregate, fmlaObject, cache);
    hasSubtotal = hasAggregate = false;
    const auto word = [&](int32_t at) { return uint16_t(data[size_t(at)] | (data[size_t(at) + 1] << 8)); };
    return std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{
        new TRef3dToken(0x3A, word(start + 1), word(start + 3), int16_t(word(start + 5) & 0xFF), true, true)});
  }
};

std::unique_ptr<TDataValidation> ListFrom(TBytes source, const TXlsCellRange& cells) {
  auto dv = std::make_unique<TDataValidation>();
  dv->FValidationType = TDataValidationDataType::List;
  dv->FInCellDropDown = true;
  dv->FirstFormula = TDvFormula{std::move(source)};
  dv->AddRange(cells);
  return dv;
}

// Rules read through the index of their cells end as rules added one by one
// over the whole list do (AddRule): rectangles of one cell, of a few rows
// and columns, beside and over each other, and whole rows and columns that
// take cells from many, with rules left with no cells gone after Finish.
TEST(DataValidationReading, EndsAsRulesAddedOverTheWholeListDo) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rnd(seed);
    const auto pick = [&](int32_t n) { return int32_t(rnd() % uint32_t(n)); };
    TDataValidationList added, read;
    TDataValidationReading reading(read);
    for (int32_t k = 0; k < 300; ++k) {
      std::vector<TXlsCellRange> ranges;
      for (int32_t n = 1 + pick(3); n > 0; --n) {
        const int32_t kind = pick(20);
        const int32_t top = pick(200), left = pick(40);
        if (kind == 0)
          ranges.push_back(R(0, left, TZozConsts::Max_Rows(), left));
        else if (kind == 1)
          ranges.push_back(R(top, 0, top, TZozConsts::Max_Columns()));
        else if (kind < 8)
          ranges.push_back(R(top, left, top + pick(40), left + pick(12)));
        else
          ranges.push_back(R(top, left, top, left));
      }
      auto dv = WholeBetween();
      dv->FErrorBoxText = IntToString(k);
      added.AddRule(dv->Clone(), ranges);
      reading.Add(std::move(dv), ranges);
    }
    reading.Finish();
    ASSERT_EQ(read.Count(), added.Count());
    for (int32_t i = 0; i < added.Count(); ++i) {
      EXPECT_EQ(read.Item(i)->FErrorBoxText, added.Item(i)->FErrorBoxText);
      const std::vector<TXlsCellRange>& a = added.Item(i)->Ranges();
      const std::vector<TXlsCellRange>& b = read.Item(i)->Ranges();
      ASSERT_EQ(a.size(), b.size());
      for (size_t j = 0; j < a.size(); ++j) EXPECT_TRUE(Same(a[j], b[j]));
    }
  }
}

TEST(DataValidationFormulas, ListsFromOtherSheetsAreOfTheLaterKind) {
  TConverterWith3d converter;
  TDataValidationList list;
  list.Add(ListFrom({0x3A, 0, 0, 4, 0, 1, 0}, R(0, 0, 9, 0)));        // another sheet's B5
  list.Add(ListFrom({0x24, 4, 0, 1, 0}, R(0, 1, 9, 1)));              // this sheet's $B$5
  list.Add(WholeBetween());
  list.Item(2)->AddRange(R(0, 2, 0, 2));
  EXPECT_EQ(list.CountVersion(true, nullptr), 1);
  EXPECT_EQ(list.CountVersion(false, nullptr), 2);
  EXPECT_TRUE(list.DvIsFromSpecifiedVersion(0, true, nullptr));
  EXPECT_FALSE(list.DvIsFromSpecifiedVersion(1, true, nullptr));
  EXPECT_TRUE(list.Has2010Entries(nullptr));
  EXPECT_THROW(list.DvIsFromSpecifiedVersion(3, true, nullptr), EDedoDivException);
}

TEST(DataValidationFormulas, TheRuleOfACellAsText) {
  testing_support::TTestBiff8Converter converter;
  TDataValidationList list;
  list.Add(WholeBetween());
  list.Item(0)->AddRange(R(2, 1, 4, 1));  // B3:B5
  list.Add(ListFrom({0x24, 4, 0, 1, 0}, R(2, 1, 2, 3)));
  TWState state;
  TXlsCellRange range;
  // B3 is in both: the first in list order answers, with its 1-based rectangle.
  TDataValidationInfo info = list.GetDataValidation(2, 1, range, nullptr, nullptr, false, state);
  EXPECT_EQ(info.FValidationType, TDataValidationDataType::WholeNumber);
  EXPECT_EQ(info.FFirstFormula, u"=1");
  EXPECT_EQ(info.FSecondFormula, u"=9");
  EXPECT_EQ(info.FErrorBoxText, u"1 to 9");
  EXPECT_TRUE(Same(range, R(3, 2, 5, 2)));
  info = list.GetDataValidation(2, 3, range, nullptr, nullptr, false, state);
  EXPECT_EQ(info.FValidationType, TDataValidationDataType::List);
  EXPECT_EQ(info.FFirstFormula, u"=$B$5");
  EXPECT_TRUE(info.FSecondFormula.empty());
  // A cell without a rule: the empty definition and no range.
  EXPECT_EQ(list.GetDataValidation(0, 0, range, nullptr, nullptr, false, state), TDataValidationInfo::Empty());
  EXPECT_TRUE(range.IsNull());
  EXPECT_EQ(list.GetDataValidation(1, nullptr, nullptr, true, state).FFirstFormula, u"=$B$5");
}

// Relative formulas are seen from the base cell an xlsx file writes them
// from: a later rectangle with a smaller first row or column gives both.
TEST(DataValidationFormulas, RelativeFormulasAreSeenFromTheRulesBaseCell) {
  struct {
    const char* Name;
    std::vector<TXlsCellRange> Ranges;
    int32_t Row, Col;  // the base cell, 0-based
  } cases[] = {
      {"the smaller column of the second rectangle", {R(4, 1, 5, 2), R(9, 0, 11, 0)}, 9, 0},
      {"the smaller row of the second rectangle", {R(4, 1, 5, 2), R(1, 6, 1, 6)}, 1, 6},
      {"the first rectangle starts top left", {R(2, 2, 3, 3), R(7, 5, 7, 5)}, 2, 2},
      {"one rectangle", {R(6, 3, 8, 3)}, 6, 3},
  };
  testing_support::TTestBiff8Converter converter;
  for (const auto& c : cases) {
    const TCellAddress base = MinCellBase0(c.Ranges);
    EXPECT_EQ((std::pair{base.Row(), base.Col()}), (std::pair{c.Row, c.Col})) << c.Name;
    auto dv = std::make_unique<TDataValidation>();
    dv->FValidationType = TDataValidationDataType::WholeNumber;
    // The cell itself, as a relative offset of 0 rows and 0 columns.
    dv->FirstFormula = TDvFormula{{0x2C, 0, 0, 0, 0xC0}};
    for (const TXlsCellRange& r : c.Ranges) dv->AddRange(r);
    TWState state;
    const UString expected = u"=" + TCellAddress::Create(c.Row + 1, c.Col + 1).CellRef();
    EXPECT_EQ(dv->GetDataValidationInfo(nullptr, nullptr, true, state).FFirstFormula, expected) << c.Name;
    EXPECT_EQ(dv->GetDataValidationInfo(nullptr, nullptr, false, state).FFirstFormula, u"=A1") << c.Name;
  }
  EXPECT_TRUE(MinCellBase0(std::vector<TXlsCellRange>{}).IsNull());
}

} }  // namespace
}  // namespace dedodiv
