#include "spreadsheet/core/cell_function_data.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/excel_version_guard.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testsupport::ExcelVersionGuard;
using F = TFmReturnType;

TCellFunctionData WithParams(const char16_t* params) {
  return TCellFunctionData(1, u"TEST", 0, 255, true, F::Value, params);
}

TEST(CellFunctionData, ConstructorsSetTheirFields) {
  const TCellFunctionData sum(4, u"SUM", 0, 255, true, F::Value, u"R");
  EXPECT_FALSE(sum.Get_Volatile());
  EXPECT_FALSE(sum.Get_DoesNotAlterArray());
  EXPECT_EQ(sum.AvailableInExcel, TFunctionAvailableInExcel::Available);
  EXPECT_EQ(sum.Get_Index(), 4);
  EXPECT_EQ(sum.Get_Name(), u"SUM");
  EXPECT_EQ(sum.Get_ParamTypeStr(), u"R");

  const TCellFunctionData rand(63, u"RAND", 0, 0, false, F::Value, u"-");
  EXPECT_TRUE(rand.Get_Volatile());

  const TCellFunctionData c2(1, u"A", 0, 1, true, F::Value, u"V", true);
  EXPECT_TRUE(c2.Get_DoesNotAlterArray());
  const TCellFunctionData c3(1, u"A", 0, 1, true, F::Value, u"V", true, TFunctionAvailableInExcel::NotAvailable);
  EXPECT_TRUE(c3.Get_DoesNotAlterArray());
  EXPECT_EQ(c3.AvailableInExcel, TFunctionAvailableInExcel::NotAvailable);
  const TCellFunctionData c4(1, u"A", 0, 1, true, F::Value, u"V", true, true);
  EXPECT_TRUE(c4.FutureInXls && c4.FutureInXlsx && !c4.HasXlws);
  const TCellFunctionData c5(1, u"A", 0, 1, true, F::Value, u"V", false, true, true);
  EXPECT_TRUE(!c5.FutureInXls && c5.FutureInXlsx && c5.HasXlws);
  const TCellFunctionData c6(1, u"A", 0, 1, true, F::Value, u"V", TFunctionAvailableInExcel::NotAvailable);
  EXPECT_EQ(c6.AvailableInExcel, TFunctionAvailableInExcel::NotAvailable);
  EXPECT_FALSE(c6.Get_DoesNotAlterArray());
}

TEST(CellFunctionData, MaxArgCountFollowsTheFileFormatSwitch) {
  const TCellFunctionData open(4, u"SUM", 0, 255, true, F::Value, u"R");
  const TCellFunctionData three(1, u"IF", 2, 3, true, F::Value, u"VRR");
  ExcelVersionGuard modern(TExcelVersion::v2007);
  EXPECT_EQ(open.Get_MaxArgCount(), 255);
  EXPECT_EQ(three.Get_MaxArgCount(), 3);
  {
    ExcelVersionGuard old(TExcelVersion::v97_2003);
    EXPECT_EQ(open.Get_MaxArgCount(), 30);
    EXPECT_EQ(three.Get_MaxArgCount(), 3);
  }
  EXPECT_EQ(open.Get_MaxArgCount(), 255);
}

TEST(CellFunctionData, FutureName) {
  EXPECT_EQ(TCellFunctionData(1, u"CONCAT", 1, 255, true, F::Value, u"R", true, true, true).Get_FutureName(),
            u"_xlfn._xlws.CONCAT");
  EXPECT_EQ(TCellFunctionData(1, u"IFS", 1, 255, true, F::Value, u"V", true, true).Get_FutureName(), u"_xlfn.IFS");
  EXPECT_EQ(TCellFunctionData(1, u"X", 1, 255, true, F::Value, u"V", false, true).Get_FutureName(), u"");
  EXPECT_EQ(TCellFunctionData(1, u"SUM", 0, 255, true, F::Value, u"R").Get_FutureName(), u"");
}

TEST(CellFunctionData, ParamTypeRepeatsTheLastLetterOrTheGroup) {
  struct Case {
    const char16_t* params;
    std::vector<F> classes;  // for positions 0, 1, 2, ...
  };
  const Case cases[] = {
      {u"VRR", {F::Value, F::Ref, F::Ref, F::Ref, F::Ref}},
      {u"RRV(RV)", {F::Ref, F::Ref, F::Value, F::Ref, F::Value, F::Ref, F::Value}},
      {u"(RV)", {F::Ref, F::Value, F::Ref, F::Value}},
      {u"VA", {F::Value, F::Array, F::Array}},
      {u"-", {F::Value, F::Value}},
      {u"V(A)", {F::Value, F::Array, F::Array, F::Array}},
  };
  for (const Case& c : cases) {
    const TCellFunctionData d = WithParams(c.params);
    for (size_t i = 0; i < c.classes.size(); ++i)
      EXPECT_EQ(d.ParamType(static_cast<int32_t>(i)), c.classes[i]) << "position " << i;
  }
  EXPECT_EQ(WithParams(u"RRV(RV)").ParamType(1000001), F::Ref);
}

TEST(CellFunctionData, ParamTypeRaisesForUnknownLettersAndBrokenStrings) {
  for (const char16_t* params : {u"VXV", u"V()", u"V(", u""}) {
    const TCellFunctionData d = WithParams(params);
    EXPECT_THROW(
        {
          for (int32_t i = 0; i < 4; ++i) d.ParamType(i);
        },
        EDedoDivException);
  }
  try {
    WithParams(u"VX").ParamType(1);
    FAIL() << "no exception";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.Message(), u"DedoDiv: Internal Error.");
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInternal);
  }
  EXPECT_THROW(WithParams(u"V").ParamType(-1), EDedoDivException);
}

} }  // namespace
}  // namespace dedodiv
