// Data validation of both forms: explicit lists, the base cell of several
// ranges, defaults, the header values taken only from attributes present,
// the 2010 block read in the x14 namespace with the reader's own namespace
// restored afterwards, and the validations applied to the sheet's list.

#include "spreadsheet/xlsx/xlsx_validation_reader.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
namespace V = TXlsxValidationReader;

const char16_t MainNs[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string Ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const std::string ExtNs =
    " xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\""
    " xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"";

struct TRead {
  TDataValidationList List;
  TXlsxValidationTarget Target;
  TRead() { Target.List = &List; }
  void Body(const std::string& inner, const std::string& attrs = "") {
    Doc d("<dataValidations" + Ns + attrs + ">" + inner + "</dataValidations>");
    d.R().DefaultNamespace = MainNs;
    V::ReadDataValidations(d.R(), Target, false);
  }
  // The extension element; the reader's main namespace is checked afterwards.
  void Ext(const std::string& inner) {
    Doc d("<ext" + Ns + ExtNs + " uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\">" + inner + "</ext>");
    d.R().DefaultNamespace = MainNs;
    V::ReadDataValidations2010(d.R(), Target);
    EXPECT_EQ(d.R().DefaultNamespace, MainNs);
  }
};

std::string Text(const UString& s) {
  std::string out = Utf8(s);
  for (char& c : out)
    if (c == '\0') c = '|';
  return out;
}

TEST(XlsxValidation, ListsFormulasAndDefaults) {
  TRead t;
  t.Body(
      "<dataValidation type=\"list\" sqref=\"A1\"><formula1>\"Yes,No,Ma,ybe\"</formula1></dataValidation>"
      "<dataValidation type=\"list\" showDropDown=\"1\" sqref=\"A2\"><formula1>$B$1:$B$4</formula1></dataValidation>"
      "<dataValidation type=\"whole\" operator=\"lessThan\" errorStyle=\"information\" imeMode=\"hiragana\" "
      "allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" errorTitle=\"t\" error=\"e\" promptTitle=\"pt\" "
      "prompt=\"p\" sqref=\"A3\"><formula1>1</formula1><formula2>2</formula2><formula1>3</formula1>"
      "<other/></dataValidation>"
      "<dataValidation type=\"bogus\" operator=\"bogus\" errorStyle=\"bogus\" imeMode=\"bogus\" sqref=\"A4\"/>"
      "<dataValidation type=\"list\" sqref=\"\"><formula1>\"a,b\"</formula1></dataValidation>");
  ASSERT_EQ(t.Target.Validations.size(), 4u) << "a validation of no cells is dropped";
  const TDataValidationInfo& list = t.Target.Validations[0].Info;
  EXPECT_TRUE(list.FExplicitList);
  EXPECT_EQ(Text(list.FFirstFormula), "=\"Yes|No|Ma|ybe\"") << "every comma, also one inside an item";
  EXPECT_TRUE(list.FInCellDropDown);
  const TDataValidationInfo& ref = t.Target.Validations[1].Info;
  EXPECT_FALSE(ref.FExplicitList);
  EXPECT_EQ(Utf8(ref.FFirstFormula), "=$B$1:$B$4");
  EXPECT_FALSE(ref.FInCellDropDown) << "showDropDown hides the drop-down";
  const TDataValidationInfo& whole = t.Target.Validations[2].Info;
  EXPECT_EQ(whole.FValidationType, TDataValidationDataType::WholeNumber);
  EXPECT_EQ(whole.FCondition, TDataValidationConditionType::LessThan);
  EXPECT_EQ(whole.FErrorIcon, TDataValidationIcon::Information);
  EXPECT_EQ(whole.FImeMode, TDataValidationImeMode::Hiragana);
  EXPECT_TRUE(whole.FIgnoreEmptyCells && whole.FShowInputBox && whole.FShowErrorBox);
  EXPECT_EQ(Utf8(whole.FErrorBoxCaption + whole.FErrorBoxText + whole.FInputBoxCaption + whole.FInputBoxText), "teptp");
  EXPECT_EQ(Utf8(whole.FFirstFormula), "=3") << "a later formula1 replaces the first";
  EXPECT_EQ(Utf8(whole.FSecondFormula), "=2");
  EXPECT_EQ(t.Target.Validations[3].Info, [] {
    TDataValidationInfo e = TDataValidationInfo::Empty();
    e.FInCellDropDown = true;
    return e;
  }()) << "unknown words give the first member; an empty element has no formulas";
}

TEST(XlsxValidation, TheBaseCellIsTheStartOfTheTopLeftMostRange) {
  struct Case {
    std::string sqref;
    int32_t row, col;
  } cases[] = {{"A5 C1", 0, 2}, {"C1 A5", 4, 0}, {"B2:C5 D1", 0, 3}, {"D4 B4:B9", 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sqref);
    std::vector<TXlsCellRange> ranges = TOpenXmlReader::ParseStringIntoSeriesOfRanges(false, U16(c.sqref));
    const TCellAddress base = V::GetMinCellBase0(ranges);
    EXPECT_EQ(base.Row(), c.row);
    EXPECT_EQ(base.Col(), c.col);
  }
  EXPECT_TRUE(V::GetMinCellBase0({}).IsNull());
}

TEST(XlsxValidation, The2010BlockAddsItsValidationsAndKeepsTheHeaderItDoesNotState) {
  TRead t;
  t.Body("<dataValidation type=\"list\" sqref=\"A1\"><formula1>\"x\"</formula1></dataValidation>",
         " disablePrompts=\"1\" xWindow=\"7\"");
  t.Ext(
      "<x14:dataValidations count=\"1\" yWindow=\"9\"><x14:dataValidation type=\"list\" allowBlank=\"1\" "
      "sqref=\"Z9\"><x14:formula1><xm:f>Other!$A$1:$A$3</xm:f></x14:formula1><x14:formula2><other/></x14:formula2>"
      "<xm:sqref>C3:C9 B7</xm:sqref></x14:dataValidation></x14:dataValidations>");
  EXPECT_TRUE(t.List.Get_DisablePrompts()) << "the 2010 element does not state it";
  EXPECT_EQ(t.List.Get_xWindow(), 7);
  EXPECT_EQ(t.List.Get_yWindow(), 9);
  ASSERT_EQ(t.Target.Validations.size(), 2u);
  const TXlsxDataValidation& dv = t.Target.Validations[1];
  EXPECT_EQ(Utf8(dv.Info.FFirstFormula), "=Other!$A$1:$A$3");
  EXPECT_TRUE(dv.Info.FSecondFormula.empty());
  ASSERT_EQ(dv.Ranges.size(), 2u) << "the sqref attribute of the 2010 form is not read";
  EXPECT_EQ(dv.Base.Row(), 6) << "B7 lies left of C3";
  EXPECT_EQ(dv.Base.Col(), 1);

  // An exception inside the block leaves the reader's own namespace in place too.
  TRead broken;
  Doc d("<ext" + Ns + ExtNs + "><x14:dataValidations><x14:dataValidation allowBlank=\"maybe\"/>"
        "</x14:dataValidations></ext>");
  d.R().DefaultNamespace = MainNs;
  EXPECT_THROW(V::ReadDataValidations2010(d.R(), broken.Target), EDedoDivException);
  EXPECT_EQ(d.R().DefaultNamespace, MainNs);
}

TEST(XlsxValidation, AppliedValidationsConvertTheirFormulasAgainstTheBaseCell) {
  TRead t;
  t.Body("<dataValidation type=\"decimal\" operator=\"between\" sqref=\"B2:B3 D1\"><formula1>A1</formula1>"
         "<formula2>9</formula2></dataValidation>");
  std::vector<std::pair<std::string, std::string>> converted;
  TDataValidationList list;
  V::ApplyValidations(t.Target.Validations, list, [&](const UString& text, const TCellAddress& base) {
    converted.emplace_back(Utf8(text), std::to_string(base.Row()) + "," + std::to_string(base.Col()));
    return TDvFormula{TBytes(text.begin(), text.end())};
  });
  ASSERT_EQ(converted.size(), 2u);
  EXPECT_EQ(converted[0].first, "=A1");
  EXPECT_EQ(converted[0].second, "0,3") << "D1 stands higher than B2";
  ASSERT_EQ(list.Count(), 1) << "one rule holds both ranges";
  EXPECT_EQ(list.Item(0)->Ranges().size(), 2u);
  EXPECT_EQ(list.Item(0)->FValidationType, TDataValidationDataType::Decimal);
  ASSERT_TRUE(list.Item(0)->SecondFormula);
}

// Each element stays a rule of its own, as the file keeps it: equal
// definitions on neighbouring cells are not joined, a rule's ranges stay as
// listed, and a later element takes its cells from an earlier one.
TEST(XlsxValidation, AppliedElementsStayRulesOfTheirOwn) {
  TRead t;
  t.Body("<dataValidation type=\"list\" sqref=\"B1\"><formula1>\"a,b\"</formula1></dataValidation>"
         "<dataValidation type=\"list\" sqref=\"C1\"><formula1>\"a,b\"</formula1></dataValidation>"
         "<dataValidation type=\"whole\" sqref=\"F1 G1\"><formula1>1</formula1><formula2>2</formula2>"
         "</dataValidation>"
         "<dataValidation type=\"list\" sqref=\"A1:B1\"><formula1>\"a,b\"</formula1></dataValidation>");
  TDataValidationList list;
  V::ApplyValidations(t.Target.Validations, list, [](const UString& text, const TCellAddress&) {
    return TDvFormula{TBytes(text.begin(), text.end())};
  });
  const auto cells = [&](int32_t i) {
    std::string out;
    for (const TXlsCellRange& r : list.Item(i)->Ranges())
      out += (out.empty() ? "" : " ") + std::to_string(r.Top) + "," + std::to_string(r.Left) + ":" +
             std::to_string(r.Bottom) + "," + std::to_string(r.Right);
    return out;
  };
  ASSERT_EQ(list.Count(), 3) << "B1 went to the last element, which holds it too";
  EXPECT_EQ(cells(0), "0,2:0,2");
  EXPECT_EQ(cells(1), "0,5:0,5 0,6:0,6") << "the ranges of one element as listed";
  EXPECT_EQ(cells(2), "0,0:0,1");
  EXPECT_TRUE(list.HasHeader());
}

} }  // namespace
}  // namespace dedodiv
