// Conditional formats through the workbook: adding, replacing, reading and
// removing them on the active sheet, the format a cell shows, and the
// scoring cycle (open, insert the answer column, save) on a workbook with a
// format of every kind (tests/fixtures/cond_fmt_kinds.xlsx,
// make_cond_fmt_kinds.py): every rule of the copy, as openpyxl and the
// sheet part show it, is the rule of the original moved one column, and
// LibreOffice reads the same data bars and icon sets from both.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::string kPython = "/usr/bin/python3";

std::string Shell(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((cmd + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return out;
  char buf[65536];
  while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

std::string Dump(const std::string& args) {
  return Shell(kPython + " " + std::string(MARKVANE_FIXTURES) + "/../peers/cond_formats_dump.py " + args);
}

std::shared_ptr<TConditionalCellIsRule> Greater(const UString& value, int32_t priority) {
  auto rule = TConditionalCellIsRule_Create(priority, false, TConditionType::GreaterThan, value, UString());
  auto* def = rule->Get_FormatDef();
  def->ApplyFill = TCondFmtApplyFill::Create(true);
  def->Fill.Pattern = TZozPatternStyle::Solid;
  def->Fill.FgColor = TExcelColor::FromArgb(255, 0, 0, 0);
  def->Fill.BgColor = def->Fill.FgColor;
  return rule;
}

TConditionalFormat OneRule(const TXlsCellRange& range, IConditionalFormatRuleRef rule) {
  return TConditionalFormat::Create({range}, {std::move(rule)}, false);
}

TEST(ExcelFileCondFmt, AddSetGetRemoveAndClear) {
  DAziZada xls;
  xls.NewFile(1);
  EXPECT_EQ(xls.Get_ConditionalFormatCount(), 0);
  xls.AddConditionalFormat(OneRule(TXlsCellRange::Create(2, 2, 10, 2), Greater(u"=5", 1)));
  xls.AddConditionalFormat(OneRule(TXlsCellRange::Create(1, 1, 3, 1), Greater(u"=$B$1", 2)));
  ASSERT_EQ(xls.Get_ConditionalFormatCount(), 2);
  const TConditionalFormat first = xls.GetConditionalFormat(1);
  ASSERT_EQ(first.Ranges.size(), 1u);
  EXPECT_EQ(first.Ranges[0], TXlsCellRange::Create(2, 2, 10, 2)) << "1-based as given";
  ASSERT_EQ(first.Rules.size(), 1u);
  auto* rule = dynamic_cast<TConditionalCellIsRule*>(first.Rules[0].get());
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->Get_Formula1(), u"=5");
  EXPECT_EQ(rule->Get_FormatDef()->Fill.Pattern, TZozPatternStyle::Solid);

  xls.SetConditionalFormat(2, OneRule(TXlsCellRange::Create(4, 4, 4, 4), Greater(u"=7", 2)));
  EXPECT_EQ(xls.GetConditionalFormat(2).Ranges[0], TXlsCellRange::Create(4, 4, 4, 4));

  // A failed call changes nothing.
  EXPECT_THROW(xls.AddConditionalFormat(OneRule(TXlsCellRange::Create(1, 1, 0, 1), Greater(u"=1", 1))),
               EDedoDivException)
      << "a bottom of 0 is no row";
  EXPECT_THROW(xls.GetConditionalFormat(3), EDedoDivException);
  EXPECT_THROW(xls.SetConditionalFormat(0, first), EDedoDivException);
  EXPECT_THROW(xls.RemoveConditionalFormat(3), EDedoDivException);
  EXPECT_EQ(xls.Get_ConditionalFormatCount(), 2);

  xls.RemoveConditionalFormat(1);
  ASSERT_EQ(xls.Get_ConditionalFormatCount(), 1);
  EXPECT_EQ(xls.GetConditionalFormat(1).Ranges[0], TXlsCellRange::Create(4, 4, 4, 4));
  xls.ClearConditionalFormatsInSheet();
  EXPECT_EQ(xls.Get_ConditionalFormatCount(), 0);
  EXPECT_TRUE(xls.ConditionallyModifyFormat(TZozFormat::Create(), 4, 4, false).IsNull());
}

TEST(ExcelFileCondFmt, TheFormatACellShowsFollowsItsValue) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t row = 1; row <= 5; ++row) xls.SetCellValue(row, 1, TCellValue(double(row * 2)), -1);
  xls.AddConditionalFormat(OneRule(TXlsCellRange::Create(1, 1, 5, 1), Greater(u"=5", 1)));
  auto shows = [&](int32_t row) { return !xls.ConditionallyModifyFormat(TZozFormat::Create(), row, 1, false).IsNull(); };
  EXPECT_EQ((std::vector<bool>{shows(1), shows(2), shows(3), shows(4), shows(5)}),
            (std::vector<bool>{false, false, true, true, true}));
  xls.SetCellValue(1, 1, TCellValue(9.0), -1);
  EXPECT_TRUE(shows(1)) << "a changed value shows at once";
  // The formula follows an inserted column; the format stays on its cells.
  xls.SetCellValue(1, 3, TCellValue(1.0), -1);
  xls.AddConditionalFormat(OneRule(TXlsCellRange::Create(1, 2, 5, 2), Greater(u"=$C1", 2)));
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
  const TConditionalFormat moved = xls.GetConditionalFormat(2);
  EXPECT_EQ(moved.Ranges[0], TXlsCellRange::Create(1, 3, 5, 3));
  EXPECT_EQ(dynamic_cast<TConditionalCellIsRule*>(moved.Rules[0].get())->Get_Formula1(), u"=$D1");
  EXPECT_THROW(xls.ConditionallyModifyFormat(TZozFormat::Create(), 0, 1, false), EDedoDivException);
}

// Each standard rule of the fixture, evaluated cell by cell, agrees with
// what LibreOffice calculates for the rule's condition written as a formula
// (cond_fmt_kinds_libreoffice.txt: "<priority>|<T or F for rows 2 to 11>").
TEST(ExcelFileCondFmt, EachConditionHoldsWhereLibreOfficeFindsItTrue) {
  std::ifstream in(Fixture("cond_fmt_kinds_libreoffice.txt"));
  ASSERT_TRUE(in) << "cond_fmt_kinds_libreoffice.txt missing";
  DAziZada xls;
  xls.Open(U16(Fixture("cond_fmt_kinds.xlsx")));
  // The file holds no results for its formulas (=1/0, =NA()): calculate them.
  xls.Recalc(true);
  TConditionalFormatDXFList& store = *xls.Workbook().Sheets().Item(0).XlsxConditionalFormats;
  TCondFmtWorkbookCells cells(xls);
  TCondFmtContext ctx;
  ctx.Xls = &xls;
  ctx.Sheet = 1;
  int32_t checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const int32_t priority = std::stoi(line.substr(0, line.find('|')));
    const std::string theirs = line.substr(line.find('|') + 1);
    SCOPED_TRACE(line);
    bool found = false;
    for (int32_t i = 0; i < store.Count() && !found; ++i) {
      TConditionalFormatDXF& format = store.Item(i);
      for (const auto& rule : format.Rules()) {
        if (rule->Priority != priority) continue;
        found = true;
        format.Recalc(cells, ctx);
        std::string ours;
        for (int32_t row = 1; row <= 10; ++row)
          ours += rule->Evaluate(cells, ctx, row, format.AllRange().C1) ? 'T' : 'F';
        EXPECT_EQ(ours, theirs);
        ++checked;
      }
    }
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(checked, 17);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out = SplitLines(text);
  std::erase_if(out, [](const std::string& l) { return l.empty(); });
  return out;
}

// The answer column of the scoring cycle: one column inserted at `column`
// (1-based) over every row, nothing copied.
void InsertAnswerColumn(DAziZada& xls, int32_t column) {
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, column, 1, column), 1, column, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
}

TEST(ExcelFileCondFmt, TheScoringCycleKeepsEveryRuleMovedWithTheAnswerColumn) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  const std::string fixture = Fixture("cond_fmt_kinds.xlsx");
  for (const int32_t column : {2, 12}) {
    SCOPED_TRACE("column " + std::to_string(column));
    DAziZada xls;
    xls.Open(U16(fixture));
    InsertAnswerColumn(xls, column);
    const std::string copy = (folder.Path / ("copy" + std::to_string(column) + ".xlsx")).string();
    xls.Save(U16(copy));
    std::vector<std::string> expected = Lines(Dump(fixture + " " + std::to_string(column)));
    // Text rules are written with the text's length as a formula (the
    // original has it as a number): LEFT(B2,2)="ch" is LEFT(B2,LEN("ch"))="ch".
    const std::regex edge(R"((LEFT|RIGHT)\(([A-Z]+\d+),\d+\)=("[^"]*"))");
    for (std::string& l : expected) l = std::regex_replace(l, edge, "$1($2,LEN($3))=$3");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> actual = Lines(Dump(copy));
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(Shell("unzip -p " + copy + " xl/worksheets/sheet1.xml | xmllint --noout -"), "")
        << "the sheet part is well-formed XML";
  }
}

TEST(ExcelFileCondFmt, LibreOfficeReadsTheSameBarsAndIconsFromTheCopy) {
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice missing";
  TTempFolder folder;
  const std::string fixture = Fixture("cond_fmt_kinds.xlsx");
  DAziZada xls;
  xls.Open(U16(fixture));
  InsertAnswerColumn(xls, 2);
  const std::string copy = (folder.Path / "copy.xlsx").string();
  xls.Save(U16(copy));
  const std::string profile = "-env:UserInstallation=file://" + (folder.Path / "profile").string();
  const std::string convert = "/usr/bin/soffice " + profile + " --headless --convert-to ods --outdir " +
                              folder.Path.string() + " ";
  Shell(convert + fixture);
  Shell(convert + copy);
  const std::string original = Dump("ods " + (folder.Path / "cond_fmt_kinds.ods").string() + " 2");
  const std::string ours = Dump("ods " + (folder.Path / "copy.ods").string());
  ASSERT_NE(original.find("data-bar"), std::string::npos) << original;
  ASSERT_NE(original.find("icon-set"), std::string::npos) << original;
  EXPECT_EQ(Lines(ours), Lines(original));
}

} }  // namespace
}  // namespace dedodiv
