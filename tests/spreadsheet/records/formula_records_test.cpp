// The FORMULA record's fixed part and the cached-result rules: results of
// every kind through the eight bytes and back, truncated bodies, what a
// calculated value is kept as, precision-as-displayed and the xlsx forms.

#include "spreadsheet/records/formula_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using TFormulaResults::FormulaResultAsByteArray;
using TFormulaResults::ReadResult;

TEST(FormulaRecordsTest, CachedResultsOfEveryKindReadBackEqual) {
  struct Case {
    TSingleFormulaValue Value;
    uint8_t Byte0;  // type byte when not a number
    bool Number;
    bool String;    // a STRING record follows
  } cases[] = {
      {TSingleFormulaValue(-1.5), 0, true, false},
      {TSingleFormulaValue(UString(u"abc")), 0, false, true},
      {TSingleFormulaValue(UString()), 3, false, false},
      {TSingleFormulaValue(true), 1, false, false},
      {TSingleFormulaValue(false), 1, false, false},
      {TSingleFormulaValue(TZozFormulaErrorValue::ErrDiv0), 2, false, false},
      {TSingleFormulaValue(TZozFormulaErrorValue::ErrSpill), 2, false, false},
  };
  for (const Case& c : cases) {
    const auto bytes = FormulaResultAsByteArray(c.Value);
    if (!c.Number) {
      EXPECT_EQ(bytes[0], c.Byte0);
      EXPECT_EQ(bytes[6], 0xFF);
      EXPECT_EQ(bytes[7], 0xFF);
    }
    EXPECT_EQ(TFormulaResults::NeedsStringRecord(c.Value), c.String);
    bool expectsString = false;
    TSingleFormulaValue back = ReadResult(bytes, expectsString);
    EXPECT_EQ(expectsString, c.String);
    // The text itself comes from the STRING record.
    if (c.String) back = TSingleFormulaValue(c.Value.AsString());
    EXPECT_TRUE(back == c.Value);
  }
}

TEST(FormulaRecordsTest, UnknownErrorBytesReadEmptyAndEmptyResultsSaveAsNA) {
  const std::vector<uint8_t> bytes = {2, 0, 5, 0, 0, 0, 0xFF, 0xFF};
  bool expectsString = true;
  const TSingleFormulaValue v = ReadResult(bytes, expectsString);
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_FALSE(expectsString);
  const auto saved = FormulaResultAsByteArray(v);
  EXPECT_EQ(saved[0], 2);
  EXPECT_EQ(saved[2], 42);
  const std::vector<uint8_t> unknownType = {9, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  EXPECT_TRUE(ReadResult(unknownType, expectsString).IsEmpty());
}

TEST(FormulaRecordsTest, BodyWritesAndReadsBack) {
  const std::vector<uint8_t> formula = {0x1E, 0x05, 0x00, 0xAA};  // cce 3, one byte of array data behind
  const auto body = TFormulaResults::WriteBody(4, 2, 17, TSingleFormulaValue(2.25),
                                               TFormulaResults::OptionAlwaysCalc | TFormulaResults::OptionCalcOnLoad,
                                               formula, 3);
  ASSERT_EQ(body.size(), 22u + formula.size());
  EXPECT_EQ(std::vector<uint8_t>(body.begin() + 16, body.begin() + 20), std::vector<uint8_t>(4, 0)) << "chain";
  const TFormulaRecordBody r = TFormulaResults::ReadBody(body);
  EXPECT_EQ(r.Row, 4);
  EXPECT_EQ(r.Col, 2);
  EXPECT_EQ(r.XF, 17);
  EXPECT_EQ(r.Value.AsNumber(), 2.25);
  EXPECT_EQ(r.OptionFlags, TFormulaResults::OptionAlwaysCalc) << "calculate-on-load is not saved";
  EXPECT_EQ(r.FormulaLength, 3);
  EXPECT_EQ(r.Formula, formula);
}

TEST(FormulaRecordsTest, TruncatedBodiesAreRefused) {
  std::vector<uint8_t> body = TFormulaResults::WriteBody(0, 0, 0, TSingleFormulaValue(1.0), 0,
                                                         std::vector<uint8_t>{0x1E, 0x01, 0x00}, 3);
  body[20] = 4;  // claims one byte more than the body holds
  EXPECT_THROW(TFormulaResults::ReadBody(body), EDedoDivException);
  EXPECT_THROW(TFormulaResults::ReadBody(std::span<const uint8_t>(body.data(), 21)), EDedoDivException);
  bool expectsString = false;
  EXPECT_THROW(ReadResult(std::span<const uint8_t>(body.data(), 7), expectsString), EDedoDivException);
}

TEST(FormulaRecordsTest, CalculatedValuesAreStoredAsCellResults) {
  EXPECT_EQ(TFormulaResults::StoredResult(TSingleFormulaValue()).AsNumber(), 0.0);
  EXPECT_EQ(TFormulaResults::StoredResult(TSingleFormulaValue::MissingArg()).AsNumber(), 0.0);
  EXPECT_EQ(TFormulaResults::StoredResult(TSingleFormulaValue::FromLambda(1)).AsError(), TZozFormulaErrorValue::ErrCalc);
  EXPECT_EQ(TFormulaResults::StoredResult(TSingleFormulaValue::Create(TAverageValue())).AsError(),
            TZozFormulaErrorValue::ErrNA);
  EXPECT_EQ(TFormulaResults::StoredResult(TSingleFormulaValue(UString(u"x"))).AsString(), u"x");
}

TEST(FormulaRecordsTest, PrecisionAsDisplayedRoundsToTheShownDecimals) {
  struct Case {
    const char16_t* Format;
    double Value;
    double Expected;
  } cases[] = {
      {u"0.0%", 0.123456, 0.123},
      {u"0.00", 2.344, 2.34},
      {u"0", -2.5, -3},
      {u"#,##0.0;(#,##0.00)", -1.234, -1.23},
      {u"", 1.23456, 1.23456},
      {u"General", 1.23456, 1.23456},
      {u"\"none\"", 1.23456, 1.23456},
      // No section applies to 5: the value stays the number it is.
      {u"[>100]0;[<-100]0", 5.4321, 5.4321},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TFormulaResults::TrimPrecisionAsDisplayed(c.Value, c.Format), c.Expected) << static_cast<int>(&c - cases);
}

TEST(FormulaRecordsTest, XlsxTypeAndValue) {
  struct Case {
    TSingleFormulaValue Value;
    const char16_t* Type;
    const char16_t* Text;
    bool HasValue;
  } cases[] = {
      {TSingleFormulaValue(0.5), u"", u"0.5", true},
      {TSingleFormulaValue(std::numeric_limits<double>::quiet_NaN()), u"e", u"#NUM!", true},
      {TSingleFormulaValue(std::numeric_limits<double>::denorm_min()), u"", u"0", true},
      {TSingleFormulaValue(UString(u"a")), u"str", u"a", true},
      {TSingleFormulaValue(true), u"b", u"1", true},
      {TSingleFormulaValue(TZozFormulaErrorValue::ErrSpill), u"e", u"#VALUE!", true},
      {TSingleFormulaValue(TZozFormulaErrorValue::ErrRef), u"e", u"#REF!", true},
      {TSingleFormulaValue(), u"", u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TFormulaResults::XlsxType(c.Value, false), c.Type);
    bool hasValue = false;
    EXPECT_EQ(TFormulaResults::XlsxValueText(c.Value, false, hasValue), c.Text);
    EXPECT_EQ(hasValue, c.HasValue);
  }
  EXPECT_EQ(TFormulaResults::XlsxType(TSingleFormulaValue(1.0), true), u"d");
}

TEST(FormulaRecordsTest, ArrayRefNamesOneCellAlone) {
  EXPECT_EQ(TFormulaResults::ArrayRef(0, 0, 1, 1), u"A1");
  EXPECT_EQ(TFormulaResults::ArrayRef(1, 1, 2, 3), u"B2:D3");
}

} }  // namespace
}  // namespace dedodiv
