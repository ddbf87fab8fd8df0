// The work one formula may ask of an evaluation stays bounded: arrays past
// the array limit, texts built per element past their budget and criteria
// walked past theirs give #NUM! with a trace entry instead of exhausting
// memory; and the functions that do something per element of a large array
// do it once (LARGE and SMALL sort their data once for every k, MATCH,
// VLOOKUP and HLOOKUP look many values up in one index, the conditional
// aggregates answer many "=", ">", ">=", "<" and "<=" criteria from one
// index of their range, MMULT multiplies in blocks) with the results of the
// work done element by element. The workbooks of the same formulas at full
// size are timed in fuzz/campaigns.md.
//
// The criteria cases are evaluated twice, without a recalculation pass (each
// criterion walked as a single criterion is) and inside one (the index), and
// must agree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/recalc_caches.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/functions/criteria_index.h"
#include "tests/spreadsheet/functions/function_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::Render;
using testing_support::TFunctionBook;
using E = TZozFormulaErrorValue;

struct TCase {
  const char16_t* Formula;
  const char* Expected;
};

// The work-limit entries the trace receives while it lives.
class TWorkLimitEntries {
 public:
  TWorkLimitEntries() {
    TDedoDivTrace::Set_OnError([this](TDedoDivErrorInfo& info) {
      if (info.Get_Error() == TDedoDivError::CalcWorkLimit) Messages.push_back(testing::Utf8(info.Get_Message()));
    });
  }
  ~TWorkLimitEntries() { TDedoDivTrace::Set_OnError({}); }
  std::vector<std::string> Messages;
};

class BoundedArrayWork : public ::testing::Test {
 protected:
  BoundedArrayWork() {
    auto& x = Book.Xls;
    // A1:A60: numbers 0 to 6 in turn, with texts (numbers as text, cases
    // apart), an error, a Boolean and a gap among them; B1:B60 the values
    // to sum, with a text and an error; A1000 one more number.
    for (int32_t r = 1; r <= 60; ++r) {
      x.SetCell(1, r, 1, static_cast<double>(r % 7));
      x.SetCell(1, r, 2, r * 1.5);
    }
    x.SetCell(1, 3, 1, UString(u"3"));
    x.SetCell(1, 9, 1, UString(u"x"));
    x.SetCell(1, 10, 1, UString(u"X"));
    x.SetCell(1, 11, 1, UString(u"Ab"));
    x.SetCell(1, 12, 1, TCellValue(E::ErrNA));
    x.SetCell(1, 13, 1, TCellValue(true));
    x.SetCell(1, 14, 1, TCellValue());
    x.SetCell(1, 15, 1, UString(u" 4 "));
    x.SetCell(1, 1000, 1, 5.0);
    x.SetCell(1, 20, 2, UString(u"7"));
    x.SetCell(1, 21, 2, TCellValue(E::ErrDiv0));
  }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      EXPECT_EQ(Book.Text(c.Formula), c.Expected);
    }
  }

  // The formula's result without a pass (each criterion walked) and inside
  // a pass (the criteria cache and the index), the same both times.
  void CheckIndexed(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Utf8(c.Formula));
      Book.Xls.ClearResults();
      const std::string walked = Book.Text(c.Formula);
      EXPECT_EQ(walked, c.Expected);
      Book.Xls.ClearResults();
      TRecalcCachePass pass(&Book.Xls);
      EXPECT_EQ(Book.Text(c.Formula), walked) << "inside a pass";
    }
  }

  TFunctionBook Book;
};

TEST_F(BoundedArrayWork, ArraysPastTheLimitGiveNumWithATraceEntry) {
  TWorkLimitEntries trace;
  Check({
      {u"=SUMPRODUCT(ROW(1:1048576)*COLUMN(A:XFD))", "#NUM!"},
      {u"{=SUM(ROW(1:4096)-COLUMN(A:FAN))}", "#NUM!"},
      {u"{=SUM(--(ROW(1:4096)=COLUMN(A:FAN)))}", "#NUM!"},
      {u"{=SUM(IF(ROW(1:4096)>COLUMN(A:FAN),1))}", "#NUM!"},
      {u"=SUMPRODUCT(ROW(1:4096)*COLUMN(A:FAN))", "#NUM!"},
      // Within the limit the work is done.
      {u"=SUMPRODUCT(ROW(1:100)*COLUMN(A:J))", "277750"},
  });
  ASSERT_EQ(trace.Messages.size(), 5u);
  EXPECT_NE(trace.Messages[0].find("1048576 x 16384"), std::string::npos) << trace.Messages[0];
}

TEST_F(BoundedArrayWork, TextsBuiltPerElementStayWithinTheirBudget) {
  TWorkLimitEntries trace;
  Check({
      {u"=SUMPRODUCT(LEN(REPT(\"ab\",10)&ROW(1:100)))", "2192"},
      {u"=SUMPRODUCT(LEN(REPT(\"abcdefgh\",4000)&ROW(1:5000)))", "#NUM!"},
  });
  ASSERT_EQ(trace.Messages.size(), 1u);
  EXPECT_NE(trace.Messages[0].find("texts"), std::string::npos) << trace.Messages[0];
}

// Texts made element by element through the functions of single arguments
// (REPT, TEXT...) and the calls of MAP (MAKEARRAY, BYROW, BYCOL and SCAN
// alike) are counted as each is made, so that texts growing element by
// element stop at the budget instead of after the last element.
TEST_F(BoundedArrayWork, TextsGrowingPerElementStopAtTheBudget) {
  TWorkLimitEntries trace;
  Check({
      {u"=SUMPRODUCT(LEN(REPT(\"ab\",ROW(1:100))))", "10100"},
      {u"=SUMPRODUCT(LEN(REPT(\"ab\",ROW(1:20000))))", "#NUM!"},
      {u"=SUM(LEN(MAP(SEQUENCE(100),LAMBDA(x,REPT(\"a\",x)))))", "5050"},
      {u"=SUM(LEN(MAP(SEQUENCE(20000),LAMBDA(x,REPT(\"a\",x)))))", "#NUM!"},
  });
  EXPECT_GE(trace.Messages.size(), 2u);
  for (const std::string& m : trace.Messages) EXPECT_NE(m.find("texts"), std::string::npos) << m;
}

// A formula that met a bound gives #NUM! whatever it computes after, so the
// LAMBDA calls after it stop: of MAKEARRAY's elements whose MAP passes the
// text budget only the first builds its texts and writes its entry (a
// million such elements ran for minutes). Without a bound met every element
// is computed.
TEST_F(BoundedArrayWork, LambdaCallsStopOnceTheFormulaMetABound) {
  TWorkLimitEntries trace;
  {
    TWorkLimitWatch watch;  // as the recalculation watches each formula
    Book.Text(u"=ROWS(MAKEARRAY(20,1,LAMBDA(a,x,SUM(LEN(MAP(SEQUENCE(20000),LAMBDA(y,REPT(\"a\",y))))))))");
    EXPECT_TRUE(watch.Met());
  }
  ASSERT_EQ(trace.Messages.size(), 1u);
  EXPECT_NE(trace.Messages[0].find("texts"), std::string::npos) << trace.Messages[0];
  TWorkLimitWatch watch;
  EXPECT_EQ(Book.Text(u"=SUM(MAKEARRAY(1000,1,LAMBDA(a,x,ROWS(SEQUENCE(10,10)))))"), "10000");
  EXPECT_FALSE(watch.Met());
}

// PERCENTRANK given many values of x orders its data once and places each
// by bisection: each element is what the function gives for that x alone
// (values between, equal to, below and past the data, with repeated ones).
TEST_F(BoundedArrayWork, PercentRankOfManyValuesGivesWhatEachGivesAlone) {
  const std::vector<const char16_t*> xs = {u"-2", u"-1", u"0", u"0.5", u"1", u"2", u"2.5",
                                           u"3",  u"4",  u"6", u"6.5", u"7", u"8"};
  for (const char16_t* data : {u"A1:A60", u"{3,1,2,2,7,-1,2}", u"{5}", u"{4,4}"}) {
    UString list;
    for (const char16_t* x : xs) list += (list.empty() ? u"" : u",") + UString(x);
    const TFormulaValue many = Book.Eval(u"{=PERCENTRANK(" + UString(data) + u",{" + list + u"},4)}");
    ASSERT_TRUE(many.IsArray()) << testing::Utf8(data);
    for (size_t i = 0; i < xs.size(); ++i) {
      SCOPED_TRACE(testing::Utf8(UString(data) + u" x=" + xs[i]));
      EXPECT_EQ(Render(many.GetItems(0, static_cast<int32_t>(i))),
                Book.Text(u"=PERCENTRANK(" + UString(data) + u"," + xs[i] + u",4)"));
    }
  }
}

TEST_F(BoundedArrayWork, LargeAndSmallSortOnceForEveryK) {
  Check({
      {u"{=SUM(LARGE(ROW(1:100),ROW(1:100)))}", "5050"},
      {u"{=SUM(LARGE(LARGE(ROW(1:100),ROW(1:100)),ROW(1:10)))}", "955"},
      {u"{=SUM(SMALL(IF(ROW(1:100)>50,ROW(1:100)),ROW(1:50)))}", "3775"},
      {u"{=SUM(SMALL(IF(ROW(1:100)>50,ROW(1:100)),ROW(1:51)))}", "#NUM!"},
      {u"{=LARGE({3,1,2,2},{1,2,3,4,5})}", "{3,2,2,1,#NUM!}"},
      {u"{=SMALL({3,1,2,2},{1;4})}", "{1;3}"},
      {u"{=LARGE(A16:A40,{1,2,30})}", "{6,6,#NUM!}"},
      {u"{=SMALL(B1:B19,{1,2,19,20})}", "{1.5,3,28.5,#NUM!}"},
      // A k that is no whole number of at least 1 fails the whole call; an
      // error among the data fails every k.
      {u"{=LARGE({3,1,2},{1,0,2})}", "#NUM!"},
      {u"{=LARGE({3,1,2},{1,\"x\"})}", "#VALUE!"},
      {u"{=LARGE(A1:A13,{1,2})}", "{#N/A,#N/A}"},
      {u"{=AGGREGATE(14,6,A1:A13,{1,2})}", "{6,5}"},
  });
}

TEST_F(BoundedArrayWork, MatchLooksManyValuesUpInOneIndex) {
  Check({
      {u"{=SUM(MATCH(ROW(1:100),ROW(1:100),0))}", "5050"},
      {u"{=MATCH({2,5,\"b\",\"B\",9,TRUE},{1,2,\"b\",2,5,TRUE},0)}", "{2,5,3,3,#N/A,6}"},
      // Wildcards, empty keys and nearest matches are scanned as before.
      {u"{=MATCH({\"b*\",\"a\",\"?\"},{\"x\",\"bc\",\"a\"},0)}", "{2,3,1}"},
      {u"{=MATCH({\"b*\",\"~*\",\"1*\",\"*\",\"?b\",\"B?\",\"a~\"},{1,\"1x\",TRUE,\"*\",\"ab\",\"bc\",\"a\"},0)}",
       "{6,4,2,2,5,6,7}"},
      {u"{=MATCH({2,4,0},{1,3,5},1)}", "{1,2,#N/A}"},
      {u"{=MATCH({1,2},{1,2;3,4},0)}", "{#N/A,#N/A}"},
      {u"{=MATCH({1,\"1\",3},{\"1\",1,3},{0,0,0})}", "{2,1,3}"},
      {u"{=MATCH(ROW(1:3)*1.5,{1.5,3.0000000000000004,3,4.5},0)}", "{1;3;4}"},
  });
}

// VLOOKUP and HLOOKUP of many values in a table array find each row
// (column) in one index of its first column (row), where each value
// scanned it: what the scan of each value finds, texts equal ignoring case,
// the first of equal keys; wildcards are still scanned. LOOKUP answers a
// number in a search array of numbers in order by bisection, as its scan
// would (the last of equal numbers); other search arrays are scanned within
// MATCH's budget.
TEST_F(BoundedArrayWork, LookupsOfManyValuesInAnArrayUseOneIndex) {
  Check({
      {u"{=SUM(VLOOKUP(ROW(1:100),CHOOSE({1,2},ROW(1:100),ROW(1:100)*2),2,FALSE))}", "10100"},
      {u"{=VLOOKUP({2,5,\"b\",\"B\",9,TRUE},{1,10;2,20;\"b\",30;5,50;TRUE,60},2,FALSE)}", "{20,50,30,30,#N/A,60}"},
      {u"{=VLOOKUP({2,2},{2,1;2,5},2,FALSE)}", "{1,1}"},
      {u"{=VLOOKUP({1,2},{1,10;2,20},3,FALSE)}", "{#REF!,#REF!}"},
      {u"{=VLOOKUP({\"b*\",\"?\",\"a\"},{\"a\",1;\"bc\",2},2,FALSE)}", "{2,1,1}"},
      {u"{=HLOOKUP({3,1,\"x\",7},{1,2,3,\"X\";10,20,30,40},2,FALSE)}", "{30,10,40,#N/A}"},
      {u"{=SUM(HLOOKUP(COLUMN(A:CV),CHOOSE({1;2},COLUMN(A:CV),COLUMN(A:CV)*2),2,FALSE))}", "10100"},
      {u"{=SUM(LOOKUP(ROW(1:100),ROW(1:100),ROW(1:100)*2))}", "10100"},
      {u"{=SUM(LOOKUP((ROW(1:100)+1)/2,ROW(1:100),ROW(1:100)*2))}", "5100"},
      {u"{=LOOKUP({0.5,1,1.5,3,100,\"x\"},{1,2,3},{10,20,30})}", "{#N/A,10,10,30,30,#N/A}"},
      {u"{=LOOKUP({1,2,5},{1,3,2,4},{10,30,20,40})}", "{10,10,40}"},
      {u"{=LOOKUP({2,9},{1,2,2,3})}", "{2,3}"},
  });
}

TEST_F(BoundedArrayWork, MmultInBlocksGivesThePlainProduct) {
  Check({
      {u"{=SUM(MMULT(ROW(1:3)+COLUMN(A:C)*0,ROW(1:3)+COLUMN(A:C)*0))}", "108"},
      {u"{=MMULT({1,2;3,4},{5;6})}", "{17;39}"},
      {u"{=MMULT({0.1,0.2,0.3},{0.3;0.2;0.1})}", "0.1"},
      {u"{=SUM(MMULT(ROW(1:100)/7+COLUMN(A:CV)*0,ROW(1:100)/3+COLUMN(A:CV)*0))}", "121440476.1904772"},
      // The first element that is no number, in the order of the plain loop.
      {u"{=MMULT({1,2;3,4},{1,\"x\";#N/A,2})}", "#N/A"},
      {u"{=MMULT({1,\"y\";3,4},{1,\"x\";#N/A,2})}", "#VALUE!"},
      {u"{=MMULT({1,2;3,#DIV/0!},{1,\"x\";2,2})}", "#VALUE!"},
      {u"{=MMULT({1,2;3,#DIV/0!},{1,3;2,2})}", "#DIV/0!"},
      {u"{=MMULT({1,2},{1,2})}", "#VALUE!"},
  });
}

TEST_F(BoundedArrayWork, MmultRefusesOperandsPastItsBoundBeforeReadingThem) {
  TWorkLimitEntries trace;
  const int32_t reads = Book.Xls.CellReads;
  Check({{u"{=SUM(MMULT(A1:E1048576,A1:E5))}", "#NUM!"}});
  EXPECT_LE(Book.Xls.CellReads - reads, 25);
  ASSERT_EQ(trace.Messages.size(), 1u);
  EXPECT_NE(trace.Messages[0].find("MMULT was given an operand of 1048576 x 5 values"), std::string::npos)
      << trace.Messages[0];
}

TEST_F(BoundedArrayWork, ManyCriteriaGiveWhatEachCriterionWalkedGives) {
  CheckIndexed({
      {u"=SUMPRODUCT(COUNTIF(A1:A60,ROW(1:10)-1))", "54"},
      {u"{=COUNTIF(A1:A60,{0,3,\"3\",4,\"x\",\"ab\",TRUE,\"\",\"<>\",\">4\",\"a*\",\"#N/A\"})}",
       "{7,8,8,9,2,1,1,1,59,14,1,1}"},
      {u"=SUMPRODUCT(COUNTIF(A:A,ROW(1:20)))", "48"},
      {u"{=SUMIF(A1:A60,{3,\"x\",\"X\",4,\"<2\"},B1:B60)}", "{403.5,28.5,28.5,438,694.5}"},
      {u"{=SUMIF(A1:A60,ROW(1:6),B2:B61)}", "{381;403.5;415.5;360;316.5;325.5}"},
      {u"{=AVERAGEIF(A1:A60,{5,6,\"x\",\"zz\"},B1:B60)}", "{48,52.75,14.25,#DIV/0!}"},
      {u"{=SUMIFS(B1:B60,A1:A60,ROW(1:6)-1)}", "{325.5;369;391.5;403.5;438;336}"},
      {u"{=COUNTIFS(A1:A60,{0,\"3\",\"x\",\">=5\",\"\"})}", "{7,8,2,14,1}"},
      {u"{=SUM(SUMIFS(A:A,A:A,ROW(1:20)))}", "159"},
      {u"{=MAXIFS(B1:B60,A1:A60,{1,2,\"ab\"})}", "{85.5,87,16.5}"},
  });
}

// ">", ">=", "<" and "<=" criteria on numbers are answered from the index as
// "=" ones are, a lookup per criterion: 20000 of them against a column used
// down to row 100000 compute, where each walked the column (the budget
// counted 2^31 positions and gave #NUM!). LibreOffice gives the same values
// on the same data but for its reading of TRUE (A13) as the number 1, which
// an ordering criterion on a number then meets; criteria the index does not
// serve ("<>") still walk.
TEST_F(BoundedArrayWork, OrderedCriteriaAreAnsweredFromTheIndex) {
  CheckIndexed({
      {u"=SUMPRODUCT(COUNTIF(A:A,\">=\"&(ROW(1:40)-20)/4))", "1668"},
      {u"=SUMPRODUCT(COUNTIFS(A:A,\"<\"&ROW(1:20)/2))", "742"},
      {u"=SUMPRODUCT(SUMIF(A:A,\">=\"&ROW(1:20),B:B))", "7590"},
      {u"=SUMPRODUCT(SUMIF(A1:A60,\"<\"&ROW(1:20)/4,B2:B61))", "22908"},
      {u"=SUMPRODUCT(SUMIFS(B:B,A:A,\">\"&ROW(1:20)))", "5362.5"},
      {u"=SUMPRODUCT(IFERROR(AVERAGEIF(A:A,\">\"&ROW(1:20)/4,B:B),0))", "1024.894230769231"},
      {u"=SUMPRODUCT(MAXIFS(B:B,A:A,\">\"&ROW(1:20)/4))", "1762.5"},
      {u"=SUMPRODUCT(MINIFS(B:B,A:A,\"<=\"&ROW(1:20)/4,B:B,\"<80\"))", "57"},
      {u"=SUMPRODUCT(COUNTIF(A:A,\"<>\"&ROW(1:20)))", "20971474"},
      // A number within the comparison's tolerance of the criterion is equal
      // to it; a text ("3", " 4 ") or a Boolean never meets an ordering
      // criterion on a number.
      {u"{=COUNTIF(A1:A60,{\">3\",\"<=2\",\">=6\",\"<0\",\">2.5\",\">=1\",\">x\",\"<3\",\">=0\",\"<=0\","
       u"\">6\",\"<6.0000000001\",\">-1\",\"<=-0.5\",\">=2\",\">1\"})}",
       "{22,23,7,0,29,45,0,23,52,7,0,52,52,0,37,37}"},
  });
  Book.Xls.SetCell(1, 100000, 1, 7.0);
  TWorkLimitEntries trace;
  TRecalcCachePass pass(&Book.Xls);
  Check({
      {u"=SUMPRODUCT(COUNTIF(A:A,\">\"&ROW(1:20000)))", "119"},
      {u"{=SUM(COUNTIF(A:A,\"<=\"&ROW(1:20000)))}", "1079881"},
  });
  EXPECT_TRUE(trace.Messages.empty()) << trace.Messages[0];
}

// The pairs of a multi-criteria function that all name one range are
// answered from that range's index where every criterion of an element is
// one on numbers: a position meets them when its number lies in the run of
// each. D1:D40 holds negative numbers, duplicates, numbers within the
// comparison's tolerance of others, a date, numbers as text, texts, Booleans,
// errors and gaps; E1:E40 the values summed. Each result is the walk's
// (without a pass), element by element; elements whose criteria the index
// does not list (a Boolean, a blank, an error, "<>", a text) and pairs over
// different ranges walk inside the pass too.
TEST_F(BoundedArrayWork, SeveralCriteriaOnOneRangeGiveWhatTheWalkGives) {
  auto& x = Book.Xls;
  const double d[] = {-3, -2.5, 0, 0, 1, 1, 1, 2, 2, 2.0000000000001, 5, -0.5, 7, 1e-13, -1e-13, 3, 3, 10, -10, 4};
  for (int32_t r = 1; r <= 20; ++r) x.SetCell(1, r, 4, d[r - 1]);
  x.SetCell(1, 21, 4, UString(u"2"));
  x.SetCell(1, 22, 4, UString(u"-1"));
  x.SetCell(1, 23, 4, UString(u"abc"));
  x.SetCell(1, 24, 4, TCellValue(true));
  x.SetCell(1, 25, 4, TCellValue(false));
  x.SetCell(1, 26, 4, TCellValue(E::ErrDiv0));
  x.SetCell(1, 28, 4, TCellValue::CreateDateTime(44927));  // 1/1/2023
  x.SetCell(1, 29, 4, 44927.5);
  x.SetCell(1, 30, 4, UString(u" 3 "));
  for (int32_t r = 31; r <= 38; ++r) x.SetCell(1, r, 4, double(r % 4) - 1);
  for (int32_t r = 1; r <= 40; ++r) x.SetCell(1, r, 5, r * 0.1);
  x.SetCell(1, 7, 5, UString(u"x"));
  x.SetCell(1, 8, 5, TCellValue(E::ErrNA));
  CheckIndexed({
      // Each number against the numbers up to 2 past it, at the edges too.
      {u"=SUMPRODUCT(COUNTIFS(D1:D40,\">\"&D1:D20,D1:D40,\"<=\"&(D1:D20+2)))", "93"},
      {u"=SUMPRODUCT(COUNTIFS(D1:D40,\">=\"&D1:D20,D1:D40,\"<\"&(D1:D20+2)))", "124"},
      // The whole column, with errors, texts and Booleans among the criteria.
      {u"{=COUNTIFS(D:D,\">\"&D1:D40,D:D,\"<\"&(D1:D40+1000))}",
       "{26;25;16;16;11;11;11;6;6;6;2;22;1;16;16;4;4;0;27;3;6;23;0;0;0;1;0;1;0;4;6;23;16;11;6;23;16;11;0;0}"},
      // Criteria as numbers: "=" meets the numbers and the texts read as them.
      {u"{=COUNTIFS(D1:D40,D1:D40,D1:D40,\">=-1\")}",
       "{0;0;4;4;5;5;5;4;4;1;1;1;1;1;1;2;2;1;0;1;4;2;0;0;0;0;4;1;1;2;4;2;4;5;4;2;4;5;4;4}"},
      {u"{=COUNTIFS(D1:D40,ROW(1:20)-3,D1:D40,ROW(1:20)-3,D1:D40,\"<=\"&ROW(1:20))}",
       "{0;2;4;5;4;2;1;1;0;1;0;0;1;0;0;0;0;0;0;0}"},
      {u"{=COUNTIFS(D1:D40,ROW(1:20)-3,D1:D40,INT(ROW(1:20)/2)-2)}", "{0;3;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0}"},
      // Three pairs, texts and numbers as criteria, dates written as text.
      {u"{=COUNTIFS(D1:D40,\">\"&(ROW(1:20)-10)/2,D1:D40,\"<\"&ROW(1:20),D1:D40,\"<>2\")}",
       "{11;16;16;17;17;18;18;17;16;10;11;6;6;6;6;4;4;3;3;2}"},
      {u"{=COUNTIFS(D:D,\">=1/1/2023\",D:D,\"<\"&(44927+ROW(1:20)/20))}", "{1;1;1;1;1;1;1;1;1;1;2;2;2;2;2;2;2;2;2;2}"},
      {u"{=COUNTIFS(D1:D40,{\">0\",\">=0\",\"<0\",\"<=0\",\"=0\",0,\"0\",\"-0\",\">-0.5\",\">=-0.5\",\"<-0.5\","
       u"\"<=2\",\">2\",\"=2\",\"2\",\" 3 \",TRUE,\"\",\"abc\",\"<>\",\"#DIV/0!\",\">=1e-13\"},"
       u"D1:D40,{\"<3\",\"<3\",\">-3\",\">-10\",\"<=1\",\">=0\",\"<1\",\">-1\",\"<=2\",\"<2\",\">=-10\",\">=2\","
       u"\"<10\",\">1\",\"<=2\",\">0\",\">0\",\"<5\",\"<5\",\"<5\",\"<5\",\"<=1e-13\"})}",
       "{10,16,4,11,4,4,4,4,16,12,5,5,5,4,4,2,0,0,0,25,0,6}"},
      // The sums of the positions met, in the walk's order.
      {u"=SUMPRODUCT(SUMIFS(E1:E40,D1:D40,\">\"&D1:D20,D1:D40,\"<=\"&(D1:D20+2)))", "161"},
      {u"{=SUMIFS(E:E,D:D,\">=\"&(ROW(1:20)-5)/2,D:D,\"<\"&ROW(1:20)/2)}",
       "{18.6;18.6;26.900000000000002;20.1;27.400000000000002;16.8;20.1;11.8;13.8;5.300000000000001;6.4;3.1;"
       "3.1;1.1;2.4000000000000004;1.3;1.3;1.3;1.3;0}"},
      {u"{=SUMIFS(D1:D40,D1:D40,\">\"&(ROW(1:20)-5)/2,D1:D40,\"<=\"&ROW(1:20)/2)}",
       "{-2.5;2.5;4.5;15.0000000000001;15.0000000000001;21.0000000000001;16.0000000000001;20.0000000000001;"
       "10;15;9;9;5;12;7;7;7;7;0;10}"},
      {u"{=AVERAGEIFS(E1:E40,D1:D40,\">\"&(ROW(1:20)-5)/2,D1:D40,\"<\"&ROW(1:20)/4)}",
       "{2.066666666666667;2.066666666666667;1.6857142857142857;1.7666666666666668;2.075;2.075;#DIV/0!;"
       "#DIV/0!;#DIV/0!;#DIV/0!;#DIV/0!;#DIV/0!;#DIV/0!;#DIV/0!;#DIV/0!;#DIV/0!;#DIV/0!;#DIV/0!;#DIV/0!;"
       "#DIV/0!}"},
      {u"{=MAXIFS(E1:E40,D1:D40,\">=\"&(ROW(1:20)-5),D1:D40,\"<\"&ROW(1:20))}",
       "{3.7;3.8000000000000003;3.8000000000000003;3.8000000000000003;3.8000000000000003;3.8000000000000003;"
       "3.5;2;2;1.3;1.8;1.8;1.8;1.8;1.8;0;0;0;0;0}"},
      {u"{=MINIFS(E1:E40,D1:D40,\">=\"&(ROW(1:20)-5),D1:D40,\"<\"&ROW(1:20))}",
       "{0.1;0.1;0.30000000000000004;0.30000000000000004;0.30000000000000004;0.5;0.9;1.1;1.1;1.1;1.3;1.3;"
       "1.8;1.8;1.8;0;0;0;0;0}"},
      // Different ranges (another column, the same one a row lower): every
      // element walks.
      {u"{=COUNTIFS(D1:D40,\">\"&(ROW(1:20)-5),E1:E40,\"<\"&ROW(1:20)/4)}",
       "{2;3;4;5;5;4;4;3;3;2;2;3;3;3;2;2;2;2;2;2}"},
      {u"{=COUNTIFS(D1:D40,\">\"&(ROW(1:20)-5),D2:D41,\"<\"&ROW(1:20)/4)}",
       "{11;10;9;7;7;5;3;3;3;2;2;1;1;1;0;0;0;0;0;0}"},
  });
}

TEST(BoundedWorkMechanism, BudgetsRefuseOnceAndTraceWhy) {
  TWorkLimitEntries trace;
  TCriteriaWork work;
  EXPECT_TRUE(work.Add(MaxCriteriaWork - 1));
  EXPECT_TRUE(work.Add(1));
  EXPECT_FALSE(work.Add(1));
  EXPECT_FALSE(work.Add(1));
  ASSERT_EQ(trace.Messages.size(), 1u);  // one entry, at the first refusal

  EXPECT_TRUE(ArrayFitsLimit(2048, 4096));
  EXPECT_FALSE(ArrayFitsLimit(2049, 4096));
  EXPECT_FALSE(ArrayFitsLimit(1048576, 16384));
  EXPECT_EQ(trace.Messages.size(), 3u);
}

}  // namespace MARKVANE_UNITY_ID
}  // namespace
}  // namespace dedodiv
