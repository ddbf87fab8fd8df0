// Find and Replace on the active sheet: whole and partial matches, case,
// dates told apart from numbers by the cell's format, formula text, the
// two walking orders from a start cell without wrapping round, text read
// as typed after a replacement, and the handler that may change or skip.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/values/unsupported_formula.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const TXlsCellRange kUsed = TXlsCellRange::Null();

class ExcelFileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    TDedoDivFormatSettings::SetThreadFormat(TDedoDivFormatSettings::CreateForLocale(u"en-US"));
    Xls.NewFile(1);
    TZozFormat date = Xls.GetFormat(0);
    date.Format = u"yyyy-mm-dd";
    DateXf = Xls.AddFormat(date);
    TZozFormat number = Xls.GetFormat(0);
    number.Format = u"0.00";
    NumberXf = Xls.AddFormat(number);
  }
  void TearDown() override { TDedoDivFormatSettings::SetThreadFormat(nullptr); }

  std::u16string Found(const TCellValue& value, bool byRows, bool caseInsensitive, bool inFormulas, bool whole,
                       const TCellAddress& start = TCellAddress()) {
    const TCellAddress a = Xls.Find(value, kUsed, start, byRows, caseInsensitive, inFormulas, whole);
    return a.HasValue() ? TCellAddress::Create(a.Row(), a.Col()).Get_CellRef() : u"none";
  }

  DAziZada Xls;
  int32_t DateXf = 0;
  int32_t NumberXf = 0;
};

TEST_F(ExcelFileSearch, FindMatchesByKindCaseAndFormat) {
  Xls.SetCellValue(1, 1, u"xxABCxx", -1);
  Xls.SetCellValue(2, 1, 45000.0, NumberXf);  // A2: the number 45000
  Xls.SetCellValue(2, 3, 45000.0, DateXf);    // C2: the same serial shown as a date
  Xls.SetCellValue(3, 2, Formula(u"=SUM(A2:A2)"), -1);
  Xls.SetCellValue(4, 3, u"abc", -1);
  struct TCase {
    const char* What;
    TCellValue Value;
    bool CaseInsensitive, InFormulas, Whole;
    std::u16string Want;
  } cases[] = {
      {"partial, case kept: only the exact case", TCellValue(u"abc"), false, false, false, u"C4"},
      {"partial, case ignored", TCellValue(u"abc"), true, false, false, u"A1"},
      {"whole contents, case ignored", TCellValue(u"ABC"), true, false, true, u"C4"},
      {"whole number: not the date cell", TCellValue(45000.0), false, false, true, u"A2"},
      {"whole date-time: only the date cell", TCellValue::CreateDateTime(45000.0), false, false, true, u"C2"},
      {"formula text", TCellValue(u"SUM"), false, true, false, u"B3"},
      {"formula text not searched", TCellValue(u"SUM"), false, false, false, u"none"},
      {"along the rows only stored cells are visited", TCellValue(), false, false, false, u"none"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Found(c.Value, false, c.CaseInsensitive, c.InFormulas, c.Whole), c.Want);
  }
  // Without whole contents the number also finds the date cell by its text.
  EXPECT_EQ(Found(TCellValue(45000.0), false, false, false, false, TCellAddress::Create(2, 1)), u"C2");
  // Down the columns the empty item finds the first empty position.
  EXPECT_EQ(Found(TCellValue(), true, false, false, false), u"A3");
}

TEST_F(ExcelFileSearch, WalkOrderAndNoWrap) {
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 3; ++c) Xls.SetCellValue(r, c, u"k", -1);
  struct TCase {
    bool ByRows;
    TCellAddress Start;
    std::u16string Want;
  } cases[] = {
      {false, TCellAddress(), u"A1"},
      {false, TCellAddress::Create(1, 1), u"B1"},
      {false, TCellAddress::Create(1, 3), u"A2"},  // past the last column: the next row
      {true, TCellAddress::Create(1, 1), u"A2"},
      {true, TCellAddress::Create(3, 1), u"B1"},  // past the last row: the next column
      {true, TCellAddress::Create(3, 3), u"none"},
      {false, TCellAddress::Create(3, 3), u"none"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Want.begin(), c.Want.end()));
    EXPECT_EQ(Found(TCellValue(u"k"), c.ByRows, false, false, true, c.Start), c.Want);
  }
  // A range limits the walk.
  const TCellAddress inRange = Xls.Find(TCellValue(u"k"), TXlsCellRange::Create(2, 2, 3, 3), TCellAddress(), false,
                                        false, false, true);
  EXPECT_EQ(TCellAddress::Create(inRange.Row(), inRange.Col()).Get_CellRef(), u"B2");
}

TEST_F(ExcelFileSearch, ReplaceTextsNumbersAndFormulas) {
  Xls.SetCellValue(1, 1, u"banana", -1);
  Xls.SetCellValue(2, 1, u"1x2", -1);
  Xls.SetCellValue(3, 1, u"XMAS", -1);
  Xls.SetCellValue(4, 1, Formula(u"=SUM(B1:B2)"), -1);
  Xls.SetCellValue(5, 1, 7.0, -1);
  EXPECT_EQ(Xls.Replace(TCellValue(u"a"), TCellValue(u"b"), kUsed, false, false, false), 1);
  EXPECT_EQ(Xls.GetCellValue(1, 1).ToSimpleString(), u"bbnbnb");
  // The result is read as typed text: 1x2 without x is the number 12.
  EXPECT_EQ(Xls.Replace(TCellValue(u"x"), TCellValue(u""), kUsed, true, false, false), 2);
  EXPECT_TRUE(Xls.GetCellValue(2, 1).IsNumber());
  EXPECT_EQ(Xls.GetCellValue(2, 1).AsNumber(), 12);
  EXPECT_EQ(Xls.GetCellValue(3, 1).ToSimpleString(), u"MAS");
  // A formula is left alone unless formulas are searched; a new text
  // starting with "=" is a formula.
  EXPECT_EQ(Xls.Replace(TCellValue(u"SUM"), TCellValue(u"MAX"), kUsed, false, false, false), 0);
  EXPECT_EQ(Xls.Replace(TCellValue(u"SUM"), TCellValue(u"MAX"), kUsed, false, true, false), 1);
  EXPECT_EQ(FormulaText(Xls, 1, 4, 1), u"=MAX(B1:B2)");
  EXPECT_EQ(Xls.Replace(TCellValue(u"mas"), TCellValue(u"=1+1"), kUsed, false, false, true), 0);
  EXPECT_EQ(Xls.Replace(TCellValue(u"mas"), TCellValue(u"=1+1"), kUsed, true, false, true), 1);
  EXPECT_EQ(FormulaText(Xls, 1, 3, 1), u"=1+1");
  // A whole number replaced by a number keeps its kind.
  EXPECT_EQ(Xls.Replace(TCellValue(7.0), TCellValue(8.0), kUsed, false, false, true), 1);
  EXPECT_EQ(Xls.GetCellValue(5, 1).AsNumber(), 8);
  EXPECT_TRUE(Xls.Get_NeedsRecalc());
}

TEST_F(ExcelFileSearch, HandlerChangesSkipsAndCounts) {
  for (int32_t r = 1; r <= 3; ++r) Xls.SetCellValue(r, 2, u"old", -1);
  std::vector<std::string> seen;
  const int32_t count = Xls.Replace(TCellValue(u"old"), TCellValue(u"new"), kUsed, false, false, true,
                                    [&](TReplaceAction& a) {
                                      seen.push_back(std::to_string(a.Row()) + "," + std::to_string(a.Col()) + "#" +
                                                     std::to_string(a.ReplacementNumber()));
                                      if (a.Row() == 2) a.SkipReplacement = true;
                                      if (a.Row() == 3) a.Set_CellValue(TCellValue(u"changed"));
                                    });
  EXPECT_EQ(count, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"1,2#1", "2,2#2", "3,2#3"}));
  EXPECT_EQ(Xls.GetCellValue(1, 2).ToSimpleString(), u"new");
  EXPECT_EQ(Xls.GetCellValue(2, 2).ToSimpleString(), u"old");
  EXPECT_EQ(Xls.GetCellValue(3, 2).ToSimpleString(), u"changed");
  // The handler's exception passes through; cells already replaced stay.
  EXPECT_THROW(Xls.Replace(TCellValue(u"new"), TCellValue(u"x"), kUsed, false, false, true,
                           [](TReplaceAction&) { throw std::runtime_error("stop"); }),
               std::runtime_error);
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.Find(TCellValue(1.0), kUsed, TCellAddress(), false, false, false, false); }),
            "There is no open file.");
}

// --- Wildcards, against LibreOffice's replace-all with wildcards
// (tests/fixtures/make_text_search_peers.py) ---

// The texts the script replaces in, in column A from row 1.
const char16_t* const kWildcardTexts[] = {u"abc", u"a*c", u"axxc yy", u"a?c", u"abcabc",
                                          u"ab",  u"xaybzc", u"a~b", u"A1c", u"aXc!"};

TEST_F(ExcelFileSearch, WildcardsReplaceAsTheSpreadsheetProgramDoes) {
  // kind|search -> the texts after LibreOffice's replacement by "#".
  std::map<std::string, std::vector<std::u16string>> libreoffice;
  {
    std::ifstream in(Fixture("text_search_peers.txt"));
    std::string line;
    while (std::getline(in, line)) {
      const size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
      const std::string kind = line.substr(0, a);
      if (kind != "replace" && kind != "whole") continue;
      libreoffice[line.substr(0, b)].push_back(U16(line.substr(c + 1)));
    }
  }
  ASSERT_EQ(libreoffice.size(), 14u);
  // Where the expected texts differ from LibreOffice's: a star takes as much
  // of the text as it can (LibreOffice's takes as little inside a text, and
  // then finds no whole match), and "~" is the escape (LibreOffice's is
  // another character).
  std::map<std::string, std::vector<std::u16string>> expected = libreoffice;
  expected["replace|a*c"][4] = u"#";
  expected["whole|a*c"][4] = u"#";
  const std::vector<std::u16string> texts(std::begin(kWildcardTexts), std::end(kWildcardTexts));
  auto replaced = [&](size_t row, const char16_t* text) {
    std::vector<std::u16string> t = texts;
    t[row] = text;
    return t;
  };
  expected["replace|a~*c"] = expected["whole|a~*c"] = replaced(1, u"#");
  expected["replace|a~?c"] = expected["whole|a~?c"] = replaced(3, u"#");
  expected["replace|~~"] = replaced(7, u"a#b");
  expected["whole|~~"] = texts;

  for (const auto& [key, want] : expected) {
    SCOPED_TRACE(key);
    const bool whole = key.starts_with("whole");
    const std::u16string search = U16(key.substr(key.find('|') + 1));
    Xls.NewFile(1);
    for (size_t r = 0; r < texts.size(); ++r) Xls.SetCellValue(int32_t(r) + 1, 1, texts[r], -1);
    Xls.Replace(TCellValue(search), TCellValue(u"#"), kUsed, false, false, whole);
    std::vector<std::u16string> got;
    for (size_t r = 0; r < texts.size(); ++r) got.push_back(Xls.GetCellValue(int32_t(r) + 1, 1).ToSimpleString());
    EXPECT_EQ(got, want);
  }
}

TEST_F(ExcelFileSearch, WildcardsFindAndKeepTheRunsOfTheTextLeft) {
  for (size_t r = 0; r < std::size(kWildcardTexts); ++r) Xls.SetCellValue(int32_t(r) + 1, 1, kWildcardTexts[r], -1);
  EXPECT_EQ(Found(TCellValue(u"x*z"), false, false, false, false), u"A7");
  EXPECT_EQ(Found(TCellValue(u"x*z"), false, false, false, true), u"none");
  EXPECT_EQ(Found(TCellValue(u"A?C"), false, true, false, true), u"A1");
  EXPECT_EQ(Found(TCellValue(u"A?c"), false, false, false, true), u"A9");
  // "~" escapes itself; before another character it is a tilde.
  EXPECT_EQ(Found(TCellValue(u"a~~b"), false, false, false, true), u"A8");
  EXPECT_EQ(Found(TCellValue(u"~b"), false, false, false, false), u"A8");
  EXPECT_EQ(Found(TCellValue(u"*!"), false, false, false, true), u"A10");

  // Bold from "yy" on: the replaced part goes, the run after it moves.
  TZozFont bold = Xls.GetFormat(0).Font;
  bold.FStyle.Include(TZozFontStyles::Bold);
  const TRTFRun runs[] = {TRTFRun::Create(5, bold)};
  Xls.SetCellValue(3, 1, TCellValue(TRichString(u"axxc yy", runs)), -1);
  EXPECT_EQ(Xls.Replace(TCellValue(u"a?*c"), TCellValue(u"long text"), TXlsCellRange::Create(3, 1, 3, 1), false, false,
                        false),
            1);
  const TRichString got = Xls.GetCellValue(3, 1).AsString();
  EXPECT_EQ(got.Value(), u"long text yy");
  ASSERT_EQ(got.RTFRunCount(), 1);
  EXPECT_EQ(got.RTFRun(0).FirstChar, 10);
  EXPECT_TRUE(got.RTFRun(0).Font.FStyle.Contains(TZozFontStyles::Bold));
}

} }  // namespace
}  // namespace dedodiv
