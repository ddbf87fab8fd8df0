// Data validation through the workbook object: rules added, read, cleared
// and saved (as openpyxl reads them), values checked one at a time and cells
// checked by rule, sheet and workbook, and the refusals for bad arguments and
// for formula texts that do not parse. Rules with constants and rules whose
// formulas refer to cells (same sheet, other sheet, a name; absolute and
// relative) are both covered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

TDataValidationInfo Rule(TDataValidationDataType type, TDataValidationConditionType condition, const UString& f1,
                         const UString& f2, bool explicitList = false) {
  TDataValidationInfo info;
  info.FValidationType = type;
  info.FCondition = condition;
  info.FFirstFormula = f1;
  info.FSecondFormula = f2;
  info.FExplicitList = explicitList;
  info.FInCellDropDown = explicitList;
  info.FShowErrorBox = true;
  info.FErrorBoxCaption = u"Wrong";
  info.FErrorBoxText = u"Not allowed";
  return info;
}

std::vector<std::string> Cells(const std::vector<TCellAddress>& cells) {
  std::vector<std::string> out;
  for (const TCellAddress& a : cells) {
    const UString s = a.CellRef();
    out.emplace_back(s.begin(), s.end());
  }
  return out;
}

// What openpyxl prints of the rules of the workbook saved as an xlsx file.
std::string SavedAndReadByOpenpyxl(DAziZada& xls, const TTempFolder& folder, const std::string& name) {
  xls.Save(folder.File(name));
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_validations", ReadBytes(folder.Path / name), out));
  return out;
}

// The message a cell formula of the same text is refused with.
std::string ParseError(const UString& text) {
  DAziZada xls;
  xls.NewFile(1);
  return MessageOf([&] { xls.SetCellValue(1, 1, TCellValue(TFormula::Create(text)), -1); });
}

// B2:B5 a list, C2:C5 whole numbers 1 to 10, D2 decimals above 0.5.
void AddRules(DAziZada& xls) {
  xls.AddDataValidation(TXlsCellRange::Create(2, 2, 5, 2),
                        Rule(TDataValidationDataType::List, TDataValidationConditionType::Between, u"\"a,b,c\"", u"",
                             true));
  xls.AddDataValidation(TXlsCellRange::Create(2, 3, 5, 3), Rule(TDataValidationDataType::WholeNumber,
                                                                TDataValidationConditionType::Between, u"=1", u"=10"));
  xls.AddDataValidation(TXlsCellRange::Create(2, 4, 2, 4), Rule(TDataValidationDataType::Decimal,
                                                                TDataValidationConditionType::GreaterThan, u"0.5", u""));
}

TEST(ExcelFileValidation, RulesAreAddedReadAndClearedByRange) {
  DAziZada xls;
  xls.NewFile(1);
  AddRules(xls);
  ASSERT_EQ(xls.Get_DataValidationCount(), 3);

  const TDataValidationInfo list = xls.GetDataValidationInfo(1);
  EXPECT_EQ(list.FValidationType, TDataValidationDataType::List);
  EXPECT_TRUE(list.FExplicitList);
  EXPECT_EQ(list.FFirstFormula, UString(u"=\"a\0b\0c\"", 8));
  EXPECT_EQ(list.FErrorBoxText, u"Not allowed");

  TXlsCellRange where;
  const TDataValidationInfo whole = xls.GetDataValidation(4, 3, where);
  EXPECT_EQ(whole.FValidationType, TDataValidationDataType::WholeNumber);
  EXPECT_EQ(whole.FFirstFormula, u"=1");
  EXPECT_EQ(whole.FSecondFormula, u"=10");
  EXPECT_EQ(where.CellRef(), u"C2:C5");
  EXPECT_EQ(xls.GetDataValidationInfo(3).FFirstFormula, u"=0.5");
  EXPECT_EQ(xls.GetDataValidation(9, 9, where), TDataValidationInfo::Empty());
  EXPECT_TRUE(where.IsNull());

  // Clearing B3 leaves the rest of the list's cells under it.
  xls.ClearDataValidation(TXlsCellRange::Create(3, 2, 3, 2));
  std::vector<std::string> ranges;
  for (const TXlsCellRange& r : xls.GetDataValidationRanges(1)) {
    const UString s = r.CellRef();
    ranges.emplace_back(s.begin(), s.end());
  }
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges, (std::vector<std::string>{"B2", "B4:B5"}));
  // A new rule over cells takes them from the old one.
  xls.AddDataValidation(TXlsCellRange::Create(2, 2, 2, 3), Rule(TDataValidationDataType::TextLenght,
                                                                TDataValidationConditionType::LessThan, u"=4", u""));
  EXPECT_EQ(xls.GetDataValidation(2, 3, where).FValidationType, TDataValidationDataType::TextLenght);
  EXPECT_EQ(where.CellRef(), u"B2:C2");

  xls.ClearDataValidation();
  EXPECT_EQ(xls.Get_DataValidationCount(), 0);
}

TEST(ExcelFileValidation, BadArgumentsAndTextsThatDoNotParseAreRefused) {
  DAziZada closed;
  EXPECT_EQ(MessageOf([&] { closed.ClearDataValidation(); }), MessageOf([&] { closed.CheckConnected(); }));
  DAziZada xls;
  xls.NewFile(1);
  const std::string none = MessageOf([&] { xls.GetDataValidationInfo(1); });
  EXPECT_NE(none.find("DataValidationIndex"), std::string::npos) << none;
  AddRules(xls);
  const std::string zero = MessageOf([&] { xls.GetDataValidationInfo(0); });
  EXPECT_NE(zero.find("DataValidationIndex"), std::string::npos) << zero;
  EXPECT_NE(zero, none);
  EXPECT_NE(MessageOf([&] { xls.GetDataValidationRanges(4); }), "");
  TXlsCellRange where;
  EXPECT_EQ(MessageOf([&] { xls.GetDataValidation(0, 1, where); }), MessageOf([] { TExcelFile::CheckRow(0); }));

  const TXlsCellRange e5 = TXlsCellRange::Create(5, 5, 5, 5);
  struct {
    TDataValidationInfo Info;
    std::string Part;
  } refused[] = {
      {Rule(TDataValidationDataType::WholeNumber, TDataValidationConditionType::Between, u"", u""), "first formula"},
      {Rule(TDataValidationDataType::WholeNumber, TDataValidationConditionType::Between, u"=1", u""), "second formula"},
      {Rule(TDataValidationDataType::Decimal, TDataValidationConditionType::EqualTo, u"=" + UString(256, u'1'), u""),
       "more than 255"},
      // Texts that do not parse: the parser's own error.
      {Rule(TDataValidationDataType::Custom, TDataValidationConditionType::Between, u"=A1>", u""), ParseError(u"=A1>")},
      {Rule(TDataValidationDataType::List, TDataValidationConditionType::Between, u"=$A$1:", u""),
       ParseError(u"=$A$1:")},
      {Rule(TDataValidationDataType::Decimal, TDataValidationConditionType::LessThan, u"=NoSuchSheet!A1", u""),
       ParseError(u"=NoSuchSheet!A1")},
  };
  for (const auto& r : refused) {
    const std::string message = MessageOf([&] { xls.AddDataValidation(e5, r.Info); });
    EXPECT_FALSE(r.Part.empty());
    EXPECT_NE(message.find(r.Part), std::string::npos) << message;
  }
  // Nothing was added by the refused calls.
  EXPECT_EQ(xls.Get_DataValidationCount(), 3);
  // A list without a first formula is refused too; any value needs none.
  xls.AddDataValidation(e5, Rule(TDataValidationDataType::AnyValue, TDataValidationConditionType::Between, u"", u""));
  EXPECT_EQ(xls.Get_DataValidationCount(), 4);
}

TEST(ExcelFileValidation, ProposedValuesAreCheckedAndKeptOnlyWhenAskedAndValid) {
  DAziZada xls;
  xls.NewFile(1);
  AddRules(xls);
  xls.SetCellValue(3, 2, UString(u"a"), -1);
  struct {
    int32_t Row, Col;
    TCellValue Value;
    bool SetIfValid;
    int32_t Result;
    std::string After;
  } cases[] = {
      {3, 2, TCellValue(u"B"), false, 1, "a"},    // list items match the text exactly, case included
      {3, 2, TCellValue(u"b"), true, -1, "b"},    // kept
      {3, 2, TCellValue(u"z"), true, 1, "b"},     // refused: the old value is back
      {3, 3, TCellValue(7.0), true, -1, "7"},
      {3, 3, TCellValue(7.5), true, 2, "7"},      // whole numbers only
      {3, 3, TCellValue(11.0), false, 2, "7"},
      {3, 3, TCellValue(u"7"), false, 2, "7"},    // text is no number
      {2, 4, TCellValue(0.5), false, 3, ""},
      {2, 4, TCellValue(0.75), false, -1, ""},
      {9, 9, TCellValue(u"anything"), false, -1, ""},  // no rule
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xls.CheckDataValidation(c.Row, c.Col, c.Value, c.SetIfValid), c.Result) << c.Row << "," << c.Col;
    const TCellValue now = xls.GetCellValue(c.Row, c.Col);
    const UString text = now.IsEmpty() ? UString() : now.ToSimpleString();
    EXPECT_EQ(std::string(text.begin(), text.end()), c.After) << c.Row << "," << c.Col;
  }
  EXPECT_EQ(MessageOf([&] { xls.CheckDataValidation(1, 0, TCellValue(1.0), false); }),
            MessageOf([] { TExcelFile::CheckCol(0); }));
}

// The checks' edge cases, each rule over A1 of a sheet of its own: the
// limits are taken as given, a blank cell that the rule does not ignore is
// checked as 0 or the empty text, a text length is the length of any
// value's text, and a custom rule's result converts to a Boolean.
TEST(ExcelFileValidation, ChecksTakeLimitsAsGivenAndBlankCellsAsEmptyValues) {
  using T = TDataValidationDataType;
  using C = TDataValidationConditionType;
  struct {
    TDataValidationInfo Rule;
    TCellValue Value;
    bool Passes;
  } cases[] = {
      {Rule(T::Decimal, C::Between, u"=10", u"=1"), TCellValue(5.0), false},
      {Rule(T::Decimal, C::NotBetween, u"=10", u"=1"), TCellValue(5.0), true},
      {Rule(T::WholeNumber, C::Between, u"=1", u"=10"), TCellValue(), false},
      {Rule(T::WholeNumber, C::Between, u"=-1", u"=1"), TCellValue(), true},
      {Rule(T::TextLenght, C::LessThanOrEqualTo, u"=3", u""), TCellValue(1234.0), false},
      {Rule(T::TextLenght, C::LessThanOrEqualTo, u"=3", u""), TCellValue(u"abc"), true},
      {Rule(T::TextLenght, C::LessThanOrEqualTo, u"=3", u""), TCellValue(), true},
      {Rule(T::Custom, C::Between, u"=\"TRUE\"", u""), TCellValue(1.0), true},
      {Rule(T::Custom, C::Between, u"=\"yes\"", u""), TCellValue(1.0), false},
      {Rule(T::Custom, C::Between, u"=2", u""), TCellValue(1.0), true},
  };
  int32_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    DAziZada xls;
    xls.NewFile(1);
    xls.AddDataValidation(TXlsCellRange::Create(1, 1, 1, 1), c.Rule);
    EXPECT_EQ(xls.CheckDataValidation(1, 1, c.Value, false) == -1, c.Passes);
    ++n;
  }
}

TEST(ExcelFileValidation, CellsAreCheckedByRuleSheetAndWorkbookUpToMaxErrors) {
  DAziZada xls;
  xls.NewFile(2);
  AddRules(xls);
  // Blank cells fail: the rules do not ignore them.
  xls.SetCellValue(2, 2, UString(u"c"), -1);
  xls.SetCellValue(3, 2, UString(u"x"), -1);
  for (int32_t r = 2; r <= 5; ++r) xls.SetCellValue(r, 3, double(r * 3), -1);  // 6 9 12 15
  xls.SetCellValue(2, 4, 2.0, -1);
  xls.Set_ActiveSheet(2);
  xls.AddDataValidation(TXlsCellRange::Create(1, 1, 1, 2), Rule(TDataValidationDataType::TextLenght,
                                                                TDataValidationConditionType::LessThanOrEqualTo,
                                                                u"=3", u""));
  xls.SetCellValue(1, 1, UString(u"long text"), -1);
  xls.SetCellValue(1, 2, UString(u"ok"), -1);
  xls.Set_ActiveSheet(1);

  EXPECT_EQ(Cells(xls.CheckDataValidation(1, 0)),
            (std::vector<std::string>{"Sheet1!B3", "Sheet1!B4", "Sheet1!B5"}));
  EXPECT_EQ(Cells(xls.CheckDataValidation(2, 1)), (std::vector<std::string>{"Sheet1!C4"}));
  EXPECT_EQ(Cells(xls.CheckDataValidationsInSheet(1, 0)),
            (std::vector<std::string>{"Sheet1!B3", "Sheet1!B4", "Sheet1!B5", "Sheet1!C4", "Sheet1!C5"}));
  // The limit is checked after each rule.
  EXPECT_EQ(Cells(xls.CheckDataValidationsInSheet(1, 4)),
            (std::vector<std::string>{"Sheet1!B3", "Sheet1!B4", "Sheet1!B5", "Sheet1!C4"}));
  EXPECT_EQ(Cells(xls.CheckDataValidationsInSheet(2, 0)), (std::vector<std::string>{"Sheet2!A1"}));
  EXPECT_EQ(Cells(xls.CheckDataValidationsInWorkbook(0)),
            (std::vector<std::string>{"Sheet1!B3", "Sheet1!B4", "Sheet1!B5", "Sheet1!C4", "Sheet1!C5",
                                      "Sheet2!A1"}));
  EXPECT_EQ(Cells(xls.CheckDataValidationsInWorkbook(1)), (std::vector<std::string>{"Sheet1!B3"}));
  EXPECT_EQ(MessageOf([&] { xls.CheckDataValidationsInSheet(3, 0); }), MessageOf([&] { xls.CheckSheet(3); }));
}

// Sheet1 H1:H3 colours and I1:I2 limits 5 and 10, "Colours" naming H1:H3,
// Sheet2 A1:A2 "x" and "y"; rules over them, each row of the table below
// one rule with values that pass and fail at cells it holds.
struct TRefRule {
  TXlsCellRange Range;
  TDataValidationInfo Info;
  std::string ReadBack;  // first|second formula as read back
};

std::vector<TRefRule> RefRules() {
  using T = TDataValidationDataType;
  using C = TDataValidationConditionType;
  return {
      {TXlsCellRange::Create(2, 2, 5, 2), Rule(T::List, C::Between, u"=$H$1:$H$3", u""), "=$H$1:$H$3|"},
      {TXlsCellRange::Create(2, 3, 3, 3), Rule(T::List, C::Between, u"Sheet2!$A$1:$A$2", u""),
       "=Sheet2!$A$1:$A$2|"},
      {TXlsCellRange::Create(2, 4, 2, 4), Rule(T::List, C::Between, u"=Colours", u""), "=Colours|"},
      {TXlsCellRange::Create(2, 5, 5, 5), Rule(T::WholeNumber, C::Between, u"=$I$1", u"=$I$2"), "=$I$1|=$I$2"},
      // Relative: the limit is the cell above the one checked.
      {TXlsCellRange::Create(2, 6, 5, 6), Rule(T::Decimal, C::GreaterThan, u"=F1", u""), "=F1|"},
      {TXlsCellRange::Create(2, 7, 6, 7), Rule(T::Custom, C::Between, u"=(G2>0)*(G2<$I$2)", u""),
       "=(G2>0)*(G2<$I$2)|"},
      {TXlsCellRange::Create(2, 10, 3, 10), Rule(T::TextLenght, C::LessThanOrEqualTo, u"=$I$1-1", u""),
       "=$I$1-1|"},
      // A whole column: its numbers compare as numbers.
      {TXlsCellRange::Create(2, 11, 2, 11), Rule(T::List, C::Between, u"=$I:$I", u""), "=$I:$I|"},
  };
}

void AddRefRules(DAziZada& xls) {
  xls.Set_ActiveSheet(2);
  xls.SetCellValue(1, 1, UString(u"x"), -1);
  xls.SetCellValue(2, 1, UString(u"y"), -1);
  xls.Set_ActiveSheet(1);
  const char16_t* colours[] = {u"red", u"green", u"blue"};
  for (int32_t r = 1; r <= 3; ++r) xls.SetCellValue(r, 8, UString(colours[r - 1]), -1);
  xls.SetCellValue(1, 9, 5.0, -1);
  xls.SetCellValue(2, 9, 10.0, -1);
  xls.SetNamedRange(TXlsNamedRange::Create(u"Colours", 0, 1, 1, 8, 3, 8, 0, u""));
  for (const TRefRule& rule : RefRules()) xls.AddDataValidation(rule.Range, rule.Info);
}

std::string Narrow(const UString& s) { return std::string(s.begin(), s.end()); }

TEST(ExcelFileValidation, RulesReferringToCellsAreReadBackAsTextAndCheckedAtTheCell) {
  DAziZada xls;
  xls.NewFile(2);
  AddRefRules(xls);
  const std::vector<TRefRule> rules = RefRules();
  ASSERT_EQ(xls.Get_DataValidationCount(), int32_t(rules.size()));
  for (int32_t i = 1; i <= int32_t(rules.size()); ++i) {
    const TDataValidationInfo info = xls.GetDataValidationInfo(i);
    EXPECT_EQ(Narrow(info.FFirstFormula) + "|" + Narrow(info.FSecondFormula), rules[size_t(i - 1)].ReadBack) << i;
    TXlsCellRange where;
    EXPECT_EQ(xls.GetDataValidation(rules[size_t(i - 1)].Range.Bottom, rules[size_t(i - 1)].Range.Right, where),
              info)
        << i;
  }

  xls.SetCellValue(1, 6, 2.0, -1);  // F1
  xls.SetCellValue(2, 6, 4.0, -1);  // F2
  struct {
    int32_t Row, Col;
    TCellValue Value;
    int32_t Result;
  } cases[] = {
      {3, 2, TCellValue(u"Green"), -1}, {3, 2, TCellValue(u"purple"), 1}, {3, 2, TCellValue(5.0), 1},
      {3, 3, TCellValue(u"y"), -1},     {3, 3, TCellValue(u"red"), 2},
      {2, 4, TCellValue(u"BLUE"), -1},  {2, 4, TCellValue(u"x"), 3},
      {4, 5, TCellValue(5.0), -1},      {4, 5, TCellValue(10.0), -1},    {4, 5, TCellValue(11.0), 4},
      {2, 6, TCellValue(3.0), -1},      {2, 6, TCellValue(1.0), 5},      // above F1 = 2
      {3, 6, TCellValue(5.0), -1},      {3, 6, TCellValue(3.0), 5},      // above F2 = 4
      {6, 7, TCellValue(9.0), -1},      {6, 7, TCellValue(10.0), 6},     {6, 7, TCellValue(-1.0), 6},
      {3, 10, TCellValue(u"four"), -1}, {3, 10, TCellValue(u"fives"), 7},
      {2, 11, TCellValue(10.0), -1},    {2, 11, TCellValue(7.0), 8},     {2, 11, TCellValue(u"x"), 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xls.CheckDataValidation(c.Row, c.Col, c.Value, false), c.Result)
        << c.Row << "," << c.Col << " " << Narrow(c.Value.ToSimpleString());

  // Limits and lists are read when the check runs.
  xls.SetCellValue(2, 9, 20.0, -1);
  EXPECT_EQ(xls.CheckDataValidation(4, 5, TCellValue(11.0), false), -1);
  xls.SetCellValue(2, 9, TCellValue(TFormula::Create(u"=I1*2")), -1);  // 10 again, through a formula
  EXPECT_EQ(xls.CheckDataValidation(4, 5, TCellValue(11.0), false), 4);
  xls.SetCellValue(1, 8, UString(u"purple"), -1);
  EXPECT_EQ(xls.CheckDataValidation(3, 2, TCellValue(u"purple"), true), -1);
  EXPECT_EQ(Narrow(xls.GetCellValue(3, 2).ToSimpleString()), "purple");
}

TEST(ExcelFileValidation, ARelativeCustomRuleIsWorkedOutAtEachCellItHolds) {
  DAziZada xls;
  xls.NewFile(1);
  // B2:B6 must exceed the cell to their left and stay below $D$1.
  xls.SetCellValue(1, 4, 100.0, -1);
  const double left[] = {1, 2, 3, 4, 5}, values[] = {2, 1, 3.5, 100, 6};
  for (int32_t i = 0; i < 5; ++i) {
    xls.SetCellValue(2 + i, 1, left[i], -1);
    xls.SetCellValue(2 + i, 2, values[i], -1);
  }
  xls.AddDataValidation(TXlsCellRange::Create(2, 2, 6, 2),
                        Rule(TDataValidationDataType::Custom, TDataValidationConditionType::Between,
                             u"=AND(B2>A2,B2<$D$1)", u""));
  xls.AddDataValidation(TXlsCellRange::Create(2, 3, 6, 3),
                        Rule(TDataValidationDataType::Custom, TDataValidationConditionType::Between,
                             u"=(C2>B2)*(C2<$D$1)", u""));
  xls.Set_ActiveSheet(1);
  EXPECT_EQ(Narrow(xls.GetDataValidationInfo(2).FFirstFormula), "=(C2>B2)*(C2<$D$1)");
  for (int32_t i = 0; i < 5; ++i) xls.SetCellValue(2 + i, 3, values[i] + 1, -1);
  xls.SetCellValue(4, 3, 0.0, -1);
  // C4 holds 0, not above B4; C5 holds 101, not below D1.
  EXPECT_EQ(Cells(xls.CheckDataValidation(2, 0)), (std::vector<std::string>{"Sheet1!C4", "Sheet1!C5"}));
  EXPECT_EQ(xls.CheckDataValidation(4, 3, TCellValue(4.0), false), -1);
  EXPECT_EQ(xls.CheckDataValidation(4, 3, TCellValue(3.5), false), 2);
  // B3 holds 1, not above A3; B5 holds 100, not below D1.
  EXPECT_EQ(Narrow(xls.GetDataValidationInfo(1).FFirstFormula), "=AND(B2>A2,B2<$D$1)");
  EXPECT_EQ(Cells(xls.CheckDataValidation(1, 0)), (std::vector<std::string>{"Sheet1!B3", "Sheet1!B5"}));
}

TEST(ExcelFileValidation, RulesReferringToCellsAreSavedAsOpenpyxlReadsThem) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(2);
  AddRefRules(xls);
  const std::string out = SavedAndReadByOpenpyxl(xls, folder, "refs.xlsx");
  // The list over Sheet2 goes to the sheet's extension list, which openpyxl
  // does not read; it is read back by our own reader below.
  const std::string tail = "|False|True|True|True|stop|Wrong|Not allowed|None|None";
  EXPECT_EQ(SplitLines(out), (std::vector<std::string>{
                                 "Sheet1|B2:B5|list|between|$H$1:$H$3|None" + tail,
                                 "Sheet1|D2|list|between|Colours|None" + tail,
                                 "Sheet1|E2:E5|whole|between|$I$1|$I$2" + tail,
                                 "Sheet1|F2:F5|decimal|greaterThan|F1|None" + tail,
                                 "Sheet1|G2:G6|custom|between|(G2>0)*(G2<$I$2)|None" + tail,
                                 "Sheet1|J2:J3|textLength|lessThanOrEqual|$I$1-1|None" + tail,
                                 "Sheet1|K2|list|between|$I:$I|None" + tail,
                             }))
      << out;

  DAziZada copy;
  copy.Open(folder.File("refs.xlsx"));
  const std::vector<TRefRule> rules = RefRules();
  ASSERT_EQ(copy.Get_DataValidationCount(), int32_t(rules.size()));
  for (const TRefRule& rule : rules) {
    TXlsCellRange where;
    const TDataValidationInfo info = copy.GetDataValidation(rule.Range.Top, rule.Range.Left, where);
    EXPECT_EQ(Narrow(info.FFirstFormula) + "|" + Narrow(info.FSecondFormula), rule.ReadBack);
    EXPECT_EQ(where, rule.Range);
  }
  // And they check in the copy as they did in the original (the rule over
  // Sheet2, read from the extension list, comes last there).
  EXPECT_EQ(copy.CheckDataValidation(3, 3, TCellValue(u"y"), false), -1);
  EXPECT_NE(copy.CheckDataValidation(3, 3, TCellValue(u"red"), false), -1);
  EXPECT_EQ(copy.CheckDataValidation(4, 7, TCellValue(9.0), false), -1);
  EXPECT_NE(copy.CheckDataValidation(4, 5, TCellValue(11.0), false), -1);
}

TEST(ExcelFileValidation, ConstantRulesAreSavedAsOpenpyxlReadsThem) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  AddRules(xls);
  const std::string out = SavedAndReadByOpenpyxl(xls, folder, "rules.xlsx");
  // showDropDown is the file's inverted flag: true hides the list's arrow.
  EXPECT_EQ(SplitLines(out),
            (std::vector<std::string>{
                "Sheet1|B2:B5|list|between|\"a,b,c\"|None|False|False|True|True|stop|Wrong|Not allowed|None|None",
                "Sheet1|C2:C5|whole|between|1|10|False|True|True|True|stop|Wrong|Not allowed|None|None",
                "Sheet1|D2|decimal|greaterThan|0.5|None|False|True|True|True|stop|Wrong|Not allowed|None|None"}))
      << out;
}

} }  // namespace
}  // namespace dedodiv
