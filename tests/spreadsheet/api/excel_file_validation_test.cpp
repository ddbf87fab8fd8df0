// Data validation through the workbook object: rules with constant
// formulas added, read, cleared and saved (as openpyxl reads them), values
// checked one at a time and cells checked by rule, sheet and workbook, and
// the refusals for bad arguments and for formulas that need the BIFF8
// formula conversion.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace {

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

TEST(ExcelFileValidation, BadArgumentsAndFormulasThatNeedTheConverterAreRefused) {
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
      // References need the formula conversion.
      {Rule(TDataValidationDataType::List, TDataValidationConditionType::Between, u"=$A$1:$A$3", u""),
       "BIFF8 formula conversion"},
      {Rule(TDataValidationDataType::Custom, TDataValidationConditionType::Between, u"=A1>2", u""),
       "BIFF8 formula conversion"},
  };
  for (const auto& r : refused) {
    const std::string message = MessageOf([&] { xls.AddDataValidation(e5, r.Info); });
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
      {3, 2, TCellValue(u"B"), false, -1, "a"},   // list items compare ignoring case
      {3, 2, TCellValue(u"B"), true, -1, "B"},    // kept
      {3, 2, TCellValue(u"z"), true, 1, "B"},     // refused: the old value is back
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

TEST(ExcelFileValidation, ConstantRulesAreSavedAsOpenpyxlReadsThem) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.NewFile(1);
  AddRules(xls);
  xls.Save(folder.File("rules.xlsx"));
  std::string out;
  ASSERT_TRUE(
      ::testing_support::RunPeerScript(kPython, "openpyxl_validations", ReadBytes(folder.Path / "rules.xlsx"), out));
  // showDropDown is the file's inverted flag: true hides the list's arrow.
  EXPECT_EQ(SplitLines(out),
            (std::vector<std::string>{
                "Sheet1|B2:B5|list|between|\"a,b,c\"|None|False|False|True|True|stop|Wrong|Not allowed|None|None",
                "Sheet1|C2:C5|whole|between|1|10|False|True|True|True|stop|Wrong|Not allowed|None|None",
                "Sheet1|D2|decimal|greaterThan|0.5|None|False|True|True|True|stop|Wrong|Not allowed|None|None"}))
      << out;
}

}  // namespace
}  // namespace dedodiv
