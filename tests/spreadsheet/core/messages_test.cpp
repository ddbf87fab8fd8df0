#include "spreadsheet/core/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/message_tables.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

namespace mt = message_tables;

std::string U8(const UString& s) { return platform::Utf16ToUtf8(s); }

// Every code of both error tables yields its own text, unformatted without
// values, and raises the matching exception class carrying the code.
TEST(MessagesTest, EveryErrorCodeYieldsItsTextAndRaisesWithItsCode) {
  int zozCodes = 0;
  for (int32_t code = 0; code < 218; ++code) {
    const auto& entry = mt::ZozErrTexts[code];
    if (!entry.Text) {
      EXPECT_EQ(code, 54) << "only 54 is no core code";
      continue;
    }
    ++zozCodes;
    const auto c = static_cast<TZozErr>(code);
    ASSERT_EQ(U8(TZozMessages::GetString(c)), U8(entry.Text)) << code;
    try {
      TZozMessages::ThrowException(c);
      ADD_FAILURE() << "no exception for " << code;
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), c);
      EXPECT_EQ(U8(e.Message()), U8(entry.Text));
    }
  }
  EXPECT_EQ(zozCodes, 217);
  for (int32_t code = 0; code < 114; ++code) {
    const auto c = static_cast<TXlsErr>(code);
    ASSERT_NE(mt::XlsErrTexts[code].Text, nullptr) << code;
    ASSERT_EQ(U8(XlsMessages::GetString(c)), U8(mt::XlsErrTexts[code].Text));
    try {
      XlsMessages::ThrowException(c, {1, 2, 3, 4});
      ADD_FAILURE() << "no exception for " << code;
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), c);
      EXPECT_STREQ(e.ClassName(), "EDedoDivZizAduzuviException");
    }
  }
}

// Texts whose quoting, spacing or spelling is easy to get wrong.
TEST(MessagesTest, TrickyTextsStandExactly) {
  struct Case { TZozErr code; const char* text; };
  const Case zoz[] = {
      {TZozErr::ErrInternal, "DedoDiv: Internal Error."},
      {TZozErr::ErrFormulaTooLong, "Formula too long: \"{0}\"'"},
      {TZozErr::ErrFormulaStart, "Formula must start with \"=\" or \"{{=\": \"{0}\"'"},
      {TZozErr::ErrMissingArgs, "Missing Arguments on function \"{0}\" "},
      {TZozErr::ErrWorkbookNull, "\"Workbook\" parameter cannot be null for this method."},
      {TZozErr::ErrUndefinedUserFunction,
       "User defined function \"{0}\" is null. Verify that on the code \"SetUserFunction({0}, "
       "functionImp)\", functionImp is not null."},
      {TZozErr::ErrFontNotFound, "Can't find font \"{0}\". We will use font \"{1}\" as a substitute font."},
  };
  for (const auto& c : zoz) EXPECT_EQ(U8(TZozMessages::GetString(c.code)), c.text);
  EXPECT_EQ(static_cast<int>(TZozErr::ErrUndefinedUserFunction), 55);
  EXPECT_EQ(static_cast<int>(TZozErr::ErrRepeatedLambdaParameter), 212);
  EXPECT_EQ(static_cast<int>(TZozErr::ErrFontInvalid), 217);

  struct XCase { TXlsErr code; const char* text; };
  const XCase xls[] = {
      {TXlsErr::ErrInternal, "DedoDiv: Internal Error"},
      {TXlsErr::ErrBadFormula, "Formula at Row {0}, column {1}  is not supported. Token Id: 0x{2:X2}"},
      {TXlsErr::ErrStringTooLong,
       "The string \"{0}\" is longer than the maximum allowed by Excel ({1} characters)\" "},
      {TXlsErr::ErrObjectNotFound, "Can't find the ObjectPath \"{0}\". "},
      {TXlsErr::ErrTooManyXFDefs, "There are too many cell formats in this file. "},
      {TXlsErr::ErrThisOverloadDoesntSupportArrays, "This version of the method doesn't support array formulas."},
  };
  for (const auto& c : xls) EXPECT_EQ(U8(XlsMessages::GetString(c.code)), c.text);

  EXPECT_EQ(U8(TZozMessages::GetString(TZozMessage::TxtSeries)), "Series");
  EXPECT_EQ(U8(TZozMessages::GetString(TCondFmtError::TopLessThan0)), "One range has a Top less than 0;");
  EXPECT_EQ(U8(TZozMessages::GetString(TCondFmtError::ColorScalesMustHaveTheSameNumberOfValuesAndColors)),
            "The number of colors in the color scale must be the same as the number of values.");
}

TEST(MessagesTest, ValuesFillThePlaceholders) {
  EXPECT_EQ(U8(TZozMessages::GetString(TZozErr::ErrInvalidRow)), "Invalid row index: \"{0}\"");
  EXPECT_EQ(U8(TZozMessages::GetString(TZozErr::ErrInvalidRow, {7})), "Invalid row index: \"7\"");
  EXPECT_EQ(U8(TZozMessages::GetString(TZozErr::ErrFormulaStart, {u"A1"})),
            "Formula must start with \"=\" or \"{=\": \"A1\"'");
  EXPECT_EQ(U8(XlsMessages::GetString(TXlsErr::ErrWrongExcelRecord, {0x1AB})), "Record with ID 0x1AB is invalid");
  // The token id is the third value, not the row again.
  EXPECT_EQ(U8(XlsMessages::GetString(TXlsErr::ErrBadFormula, {10, 3, 1})),
            "Formula at Row 10, column 3  is not supported. Token Id: 0x01");
  try {
    TZozMessages::ThrowException(TZozErr::ErrInvalidSheet, {u"Data"});
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidSheet);
    EXPECT_EQ(static_cast<int>(e.ErrorCode()), 9);
    EXPECT_STREQ(e.what(), "Sheet does not exist: \"Data\"");
  }
}

TEST(MessagesTest, ExceptionClasses) {
  EDedoDivCoreException plain(u"x");
  EXPECT_EQ(plain.ErrorCode(), TZozErr::ErrInternal);
  EXPECT_STREQ(plain.ClassName(), "EDedoDivCoreException");

  bool caughtAsCore = false, caughtAsRoot = false;
  try {
    try {
      TZozMessages::ThrowException(TCondFmtError::NullRules);
    } catch (const EDedoDivCoreException&) {
      caughtAsCore = true;
    }
  } catch (const EDedoDivException& e) {
    caughtAsRoot = true;
    EXPECT_STREQ(e.ClassName(), "EDedoDivException");
    EXPECT_EQ(U8(e.Message()), "There are no rules.");
  }
  EXPECT_FALSE(caughtAsCore);
  EXPECT_TRUE(caughtAsRoot);

  ETokenException token(u"t", TXlsErr::ErrBadToken);
  EXPECT_EQ(token.Token(), 0);
  EXPECT_STREQ(token.ClassName(), "ETokenException");
}

TEST(FormulaMessagesTest, TokensAndErrorTexts) {
  EXPECT_EQ(U8(TFormulaMessages::TokenString(TFormulaToken::fmIntersect)), " ");
  EXPECT_EQ(TFormulaMessages::TokenChar(TFormulaToken::fmIntersect), u' ');
  EXPECT_EQ(TFormulaMessages::TokenChar(TFormulaToken::fmNE), u'<');
  EXPECT_EQ(U8(TFormulaMessages::TokenString(TFormulaToken::fmNE)), "<>");
  EXPECT_EQ(U8(TFormulaMessages::TokenString(TFormulaToken::fmTableText)), "TABLE");
  EXPECT_EQ(TFormulaMessages::TokenChar(TFormulaToken::fmTableText), u'T');
  EXPECT_EQ(U8(TFormulaMessages::TokenString(TFormulaToken::fmR1C1RelativeRefEnd)), "]");
  EXPECT_THROW(TFormulaMessages::TokenString(static_cast<TFormulaToken>(39)), ERangeError);
  EXPECT_EQ(U8(ZozBoolToStr(true)), "TRUE");
  EXPECT_EQ(U8(ZozBoolToStr(false)), "FALSE");

  EXPECT_EQ(U8(TFormulaMessages::ErrString(1)), "");
  EXPECT_EQ(U8(TFormulaMessages::ErrString(51)), "#N/A");
  EXPECT_EQ(U8(TFormulaMessages::ErrString(-1)), "#N/A");
  EXPECT_EQ(U8(TFormulaMessages::ErrString(43)), "#GETTING_DATA");
  EXPECT_EQ(U8(TFormulaMessages::ErrString(29)), "#NAME?");

  // Every error text reads back as its code; other codes are invalid.
  int valid = 0;
  for (int32_t code = -1; code <= 256; ++code) {
    if (!IsValidFormulaErrorCode(code)) continue;
    ++valid;
    int32_t back = -5;
    EXPECT_TRUE(TFormulaMessages::StringToErrCode(TFormulaMessages::ErrString(code), back));
    EXPECT_EQ(back, code);
  }
  EXPECT_EQ(valid, 11);

  int32_t out = 0;
  EXPECT_FALSE(TFormulaMessages::StringToErrCode(u"#n/a", out));
  EXPECT_EQ(out, NoFormulaError);
  EXPECT_EQ(TFormulaMessages::StringToErrCode(u"#SPILL!", false), 49);
  EXPECT_EQ(TFormulaMessages::StringToErrCode(u"oops", false), 42);
  try {
    TFormulaMessages::StringToErrCode(u"oops", true);
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidErrorCode);
    EXPECT_STREQ(e.what(), "Invalid error code: \"oops\".");
  }
  EXPECT_EQ(U8(TFormulaMessages::FloatToString(1234.5)), "1234.5");
}

} }  // namespace
}  // namespace dedodiv
