// Constant validation formulas and their BIFF8 tokens: what is a constant,
// how it reads back, and token bytes that are not one constant.

#include <gtest/gtest.h>

#include <optional>

#include "spreadsheet/model/dv_literals.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(DvLiterals, ConstantsRoundTripAndOtherFormulasAreNotConstants) {
  struct {
    UString Text;
    bool ExplicitList;
    uint8_t Token;      // 0: not a constant
    UString ReadBack;
  } cases[] = {
      {u"=5", false, 0x1E, u"=5"},
      {u"65535", false, 0x1E, u"=65535"},
      {u"=65536", false, 0x1F, u"=65536"},
      {u"=-2.5", false, 0x1F, u"=-2.5"},
      {u"=\"say \"\"hi\"\"\"", false, 0x17, u"=\"say \"\"hi\"\"\""},
      {u"\"a,b\"", true, 0x17, UString(u"=\"a\0b\"", 6)},
      {u"\"a,b\"", false, 0x17, u"=\"a,b\""},
      {u"=A1", false, 0, u""},
      {u"=1+2", false, 0, u""},
      {u"=SUM(1)", false, 0, u""},
      {u"=\"open", false, 0, u""},
      {u"=\"a\"b\"", false, 0, u""},
      {u"=5", true, 0, u""},  // a list needs a quoted text
      {u"=\"" + UString(256, u'x') + u"\"", false, 0, u""},
  };
  for (const auto& c : cases) {
    const std::optional<TDvFormula> f = DvLiteralFormula(c.Text, c.ExplicitList);
    const std::string label(c.Text.begin(), c.Text.end());
    if (c.Token == 0) {
      EXPECT_FALSE(f.has_value()) << label;
      continue;
    }
    ASSERT_TRUE(f.has_value()) << label;
    EXPECT_EQ(f->Tokens[0], c.Token) << label;
    EXPECT_EQ(DvLiteralText(*f), c.ReadBack) << label;
  }
}

TEST(DvLiteralsBytes, BytesThatAreNotExactlyOneConstantAreRefused) {
  const TBytes refused[] = {
      {},
      {0x1E, 0x01},                    // short integer
      {0x1E, 0x01, 0x00, 0x03},        // a constant and more
      {0x17, 0x03, 0x00, 'a', 'b'},    // short text
      {0x17, 0x01, 0x01, 'a'},         // half a UTF-16 character
      {0x1F, 0, 0, 0, 0, 0, 0, 0},     // short number
      {0x24, 0, 0, 0, 0},              // a reference
  };
  for (const TBytes& b : refused) EXPECT_FALSE(DvLiteralOf(TDvFormula{b}).has_value()) << b.size();
  // One-byte characters read as written.
  const std::optional<TDvLiteral> text = DvLiteralOf(TDvFormula{{0x17, 0x02, 0x00, 'o', 'k'}});
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->Text, u"ok");
}

} }  // namespace
}  // namespace dedodiv
