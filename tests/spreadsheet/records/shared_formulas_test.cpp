// Shared formulas by first cell: keys from pointer tokens, the first formula
// of a key kept, and SHRFMLA bodies whose token length runs past the body.

#include "spreadsheet/records/shared_formulas.h"

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/literal_tokens.h"

namespace dedodiv {
namespace {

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

}  // namespace
}  // namespace dedodiv
