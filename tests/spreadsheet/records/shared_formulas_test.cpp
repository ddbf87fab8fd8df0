// Shared formulas by first cell: keys from pointer tokens, the first formula
// of a key kept, and SHRFMLA bodies whose token length runs past the body;
// then a filled-down block loaded from hand-built FORMULA and SHRFMLA bytes
// in file order, each cell ending with its own formula.

#include "spreadsheet/records/shared_formulas.h"

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "tests/spreadsheet/formula/test_biff8_converter.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::unique_ptr<TParsedTokenList> List(std::vector<TBaseParsedToken*> tokens) {
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

TEST(SharedFormulasTest, KeysComeFromASinglePointerToken) {
  uint64_t key = 7;
  EXPECT_TRUE(TSharedFormula::IsExp(*List({new TExp_Token(1, 1)}), key));
  EXPECT_EQ(key, (uint64_t{1} << 32) + 1);
  EXPECT_FALSE(TSharedFormula::IsExp(*List({new TNumDataToken(1)}), key));
  EXPECT_FALSE(TSharedFormula::IsExp(*List({new TExp_Token(1, 1), new TNumDataToken(1)}), key));
  EXPECT_FALSE(TSharedFormula::IsExp(*List({}), key));
  EXPECT_EQ(TSharedFormula::MakeKey(65535, 255), (uint64_t{65535} << 32) + 255);
}

TEST(SharedFormulasTest, TheFirstFormulaOfAKeyStays) {
  TShrFmlaRecordList list;
  const uint64_t key = TSharedFormula::MakeKey(1, 1);
  EXPECT_EQ(list.TryGetValue(key), nullptr);
  auto first = std::make_unique<TSharedFormula>(key, List({new TNumDataToken(1)}));
  TSharedFormula* firstRaw = first.get();
  EXPECT_TRUE(list.Add(first));
  EXPECT_EQ(first, nullptr);
  // The list does not take the second; the caller still hands its tokens to
  // the formula just before it.
  auto second = std::make_unique<TSharedFormula>(key, List({new TNumDataToken(2)}));
  EXPECT_FALSE(list.Add(second));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Data->Count(), 1);
  EXPECT_EQ(list.TryGetValue(key), firstRaw);
  EXPECT_EQ(list.Count(), 1);
}

TEST(SharedFormulasTest, TokenLengthIsCheckedAgainstTheBody) {
  std::vector<uint8_t> body = {1, 0, 3, 0, 1, 1, 0, 3, 3, 0, 0x1E, 0x02, 0x00};
  int32_t length = 0;
  const auto bytes = TSharedFormula::TokenBytes(body, length);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(bytes.size(), 3u);
  body[8] = 4;
  EXPECT_THROW(TSharedFormula::TokenBytes(body, length), EDedoDivException);
  EXPECT_THROW(TSharedFormula::TokenBytes(std::span<const uint8_t>(body.data(), 9), length), EDedoDivException);
}

// A FORMULA body at (row, col) holding one pointer token to the block at B2.
std::vector<uint8_t> PointerFormula(int32_t row, int32_t col) {
  return {uint8_t(row), 0, uint8_t(col), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x08, 0, 0, 0, 0, 0, 5, 0,
          0x01, 1, 0, 1, 0};
}

// A SHRFMLA body for B2:B4 whose tokens are the given bytes.
std::vector<uint8_t> SharedBody(const std::vector<uint8_t>& tokens) {
  std::vector<uint8_t> b = {1, 0, 3, 0, 1, 1, 0, 3, uint8_t(tokens.size()), 0};
  b.insert(b.end(), tokens.begin(), tokens.end());
  return b;
}

// =A2*2 relative to B2: the cell one column left in the same row, times 2.
const std::vector<uint8_t> kLeftTimes2 = {0x4C, 0, 0, 0xFF, 0xC0, 0x1E, 2, 0, 0x05};
// =A2+3 in the same relative form.
const std::vector<uint8_t> kLeftPlus3 = {0x4C, 0, 0, 0xFF, 0xC0, 0x1E, 3, 0, 0x03};

UString Text(const TFormulaRecord& f) { return f.GetValue(nullptr).AsFormula().Text(); }

TEST(SharedFormulasTest, AFilledDownBlockGivesEveryCellItsOwnFormula) {
  testing_support::TTestBiff8Converter converter;
  TShrFmlaRecordList list;
  std::vector<std::unique_ptr<TFormulaRecord>> cells;
  for (int32_t row = 1; row <= 3; ++row) {
    auto f = TFormulaRecord::CreateFromBiff8(nullptr, PointerFormula(row, 1), nullptr);
    list.ApplyTo(*f);
    if (row == 1) list.AddFromRecord(f.get(), nullptr, SharedBody(kLeftTimes2), nullptr);
    cells.push_back(std::move(f));
  }
  EXPECT_EQ(Text(*cells[0]), u"=A2*2");
  EXPECT_EQ(Text(*cells[1]), u"=A3*2");
  EXPECT_EQ(Text(*cells[2]), u"=A4*2");
  for (const auto& f : cells) {
    uint64_t key = 0;
    EXPECT_FALSE(f->IsExp(key));
    EXPECT_EQ(f->OptionFlags & 0x0008, 0);  // saved as a full formula
  }
}

TEST(SharedFormulasTest, ASecondBlockOfTheSameKeyServesOnlyTheFormulaBeforeIt) {
  testing_support::TTestBiff8Converter converter;
  TShrFmlaRecordList list;
  auto first = TFormulaRecord::CreateFromBiff8(nullptr, PointerFormula(1, 1), nullptr);
  list.AddFromRecord(first.get(), nullptr, SharedBody(kLeftTimes2), nullptr);
  auto second = TFormulaRecord::CreateFromBiff8(nullptr, PointerFormula(2, 1), nullptr);
  list.AddFromRecord(second.get(), nullptr, SharedBody(kLeftPlus3), nullptr);
  auto third = TFormulaRecord::CreateFromBiff8(nullptr, PointerFormula(3, 1), nullptr);
  list.ApplyTo(*third);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(Text(*second), u"=A3+3");
  EXPECT_EQ(Text(*third), u"=A4*2");
}

TEST(SharedFormulasTest, ABlockWithoutAPointingFormulaBeforeItIsRefused) {
  testing_support::TTestBiff8Converter converter;
  TShrFmlaRecordList list;
  EXPECT_THROW(list.AddFromRecord(nullptr, nullptr, SharedBody(kLeftTimes2), nullptr), EDedoDivException);
  std::vector<uint8_t> plain = PointerFormula(1, 1);
  plain[22] = 0x1E;  // =1 instead of a pointer
  plain[23] = 1;
  plain[24] = 0;
  plain.resize(25);
  plain[20] = 3;
  auto f = TFormulaRecord::CreateFromBiff8(nullptr, plain, nullptr);
  EXPECT_THROW(list.AddFromRecord(f.get(), nullptr, SharedBody(kLeftTimes2), nullptr), EDedoDivException);
  // A pointer whose block never came keeps its pointer.
  auto lone = TFormulaRecord::CreateFromBiff8(nullptr, PointerFormula(5, 5), nullptr);
  list.ApplyTo(*lone);
  uint64_t key = 0;
  EXPECT_TRUE(lone->IsExp(key));
}

} }  // namespace
}  // namespace dedodiv
