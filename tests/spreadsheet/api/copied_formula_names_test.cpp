// A sheet copied from another workbook: the names its formulas use are
// found or made in this workbook, so the copies read what they read there.

#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/formula/named_range.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Formula;
using api_test::FormulaText;

std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(CopiedFormulaNames, ASheetFromAnotherWorkbookBringsTheNamesItsFormulasUse) {
  DAziZada source;
  source.NewFile(1);
  source.SetNamedRange(TXlsNamedRange::Create(u"Rate", 0, 0, u"=Sheet1!$A$1"));
  source.SetNamedRange(TXlsNamedRange::Create(u"Unused", 0, 0, u"=Sheet1!$A$2"));
  source.SetNamedRange(TXlsNamedRange::Create(u"Double", 0, 0, u"=Rate*2"));
  source.SetCellValue(1, 1, 1, 5.0, -1);
  source.SetCellValue(1, 1, 2, Formula(u"=Double+Rate"), -1);

  DAziZada dest;
  dest.NewFile(1);
  dest.SetNamedRange(TXlsNamedRange::Create(u"Other", 0, 0, u"=1"));
  dest.InsertAndCopySheets(1, 2, 1, &source);

  EXPECT_EQ(Utf8(FormulaText(dest, 2, 1, 2)), "=Double+Rate");
  // Both names came along (Double uses Rate); the unused one did not.
  const TXlsNamedRange rate = dest.GetNamedRange(u"Rate", -1, 2);
  const TXlsNamedRange twice = dest.GetNamedRange(u"Double", -1, 2);
  ASSERT_FALSE(rate.IsNull());
  ASSERT_FALSE(twice.IsNull());
  EXPECT_EQ(Utf8(twice.RangeFormula), "Rate*2");
  EXPECT_TRUE(dest.GetNamedRange(u"Unused", -1, 2).IsNull());
  EXPECT_TRUE(dest.GetNamedRange(u"Unused", -1, 0).IsNull());
  dest.Recalc(true);
  int32_t xf = -1;
  EXPECT_EQ(dest.GetCellValue(2, 1, 2, xf).AsFormula().FormulaResult(), TSingleFormulaValue(15.0));
}

} }  // namespace
}  // namespace dedodiv
