// The worksheet function table and the macro command table: look-ups by
// name and index, placeholders for unknown indexes, argument classes and the
// argument cap of the 97-2003 format.

#include "spreadsheet/formula/xls_function.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(XlsFunctionTest, LookupByNameIsExactAndUnprefixed) {
  const TCellFunctionData* sum = TXlsFunction::GetData(UString(u"SUM"));
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->Get_Index(), 4);
  EXPECT_EQ(TXlsFunction::GetData(UString(u"sum")), nullptr);
  EXPECT_EQ(TXlsFunction::GetData(UString(u"_xlfn.FILTER")), nullptr);
  ASSERT_NE(TXlsFunction::GetData(UString(u"FILTER")), nullptr);
  EXPECT_EQ(TXlsFunction::GetData(UString(u"FILTER"))->Get_Index(), 638);
}

TEST(XlsFunctionTest, LookupByIndex) {
  struct Case {
    int32_t index;
    const char16_t* name;  // null: not found
  };
  const Case cases[] = {
      {4, u"SUM"},     {103, nullptr},   {768, nullptr}, {-1, nullptr},       {0x8000, u"BEEP"},
      {0x8000 + 18, nullptr}, {0x8000 + 809, nullptr}, {0x8000 + 808, u"HIDEALL.INKANNOTS"},
      {0x8000 + 22, u"SET.PRINT.AREA"}, {0x8000 + 30, u"A1.R1C1"}, {0x8000 + 33, nullptr},
      {0x8000 + 755, u"OPTIONS.SPELL"}, {0x8000 + 754, nullptr},
      {255, u"USER.DEFINED"}, {641, u"UNIQUE"},   {577, nullptr},
  };
  for (const Case& c : cases) {
    bool found = true;
    const TCellFunctionData* data = TXlsFunction::GetData(c.index, found);
    if (c.name == nullptr) {
      EXPECT_FALSE(found) << c.index;
      EXPECT_EQ(data, nullptr) << c.index;
    } else {
      ASSERT_TRUE(found) << c.index;
      EXPECT_EQ(data->Get_Name(), UString(c.name));
      EXPECT_EQ(data->Get_Index(), c.index);
    }
  }
  bool found = false;
  const TCellFunctionData* beep = TXlsFunction::GetData(0x8000, found);
  EXPECT_EQ(beep->Get_MaxArgCount(), 255);
  EXPECT_EQ(beep->Get_ParamTypeStr(), u"V");
}

TEST(XlsFunctionTest, MissingIndexRaisesWithTheRange) {
  try {
    TXlsFunction::GetData(103);
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.Message(), UString(u"Invalid value for parameter \"Function id\": 103 is not on the range 0 - 767"));
  }
  EXPECT_EQ(TXlsFunction::GetData(1).Get_Name(), u"IF");
}

TEST(XlsFunctionTest, UnknownFunctionPlaceholderIsCreatedOnce) {
  const TCellFunctionData& a = TXlsFunction::GetUnknownFunction(400);
  EXPECT_EQ(a.Get_Name(), u"Unknown400");
  EXPECT_EQ(a.Get_Index(), 400);
  EXPECT_EQ(a.Get_MinArgCount(), 0);
  EXPECT_EQ(a.Get_MaxArgCount(), 255);
  EXPECT_EQ(a.Get_ParamTypeStr(), u"V");
  EXPECT_EQ(a.Get_ReturnType(), TFmReturnType::Value);
  EXPECT_FALSE(a.Get_Volatile());
  EXPECT_EQ(&TXlsFunction::GetUnknownFunction(400), &a);
}

TEST(XlsFunctionTest, RowMarks) {
  const auto& get = [](const char16_t* n) { return *TXlsFunction::GetData(UString(n)); };
  EXPECT_EQ(get(u"INDEX").Get_ReturnType(), TFmReturnType::Ref);
  EXPECT_EQ(get(u"MMULT").Get_ReturnType(), TFmReturnType::Array);
  EXPECT_EQ(get(u"MAP").Get_ReturnType(), TFmReturnType::Array);
  EXPECT_EQ(get(u"REDUCE").Get_ReturnType(), TFmReturnType::Value);
  EXPECT_TRUE(get(u"OFFSET").Get_Volatile());
  EXPECT_FALSE(get(u"SUM").Get_Volatile());
  EXPECT_TRUE(get(u"TYPE").Get_DoesNotAlterArray());
  EXPECT_EQ(get(u"TYPE").AvailableInExcel, TFunctionAvailableInExcel::Available);
  EXPECT_TRUE(get(u"REGISTER").Get_DoesNotAlterArray());
  EXPECT_EQ(get(u"REGISTER").AvailableInExcel, TFunctionAvailableInExcel::NotAvailable);
  EXPECT_EQ(get(u"USER.DEFINED").AvailableInExcel, TFunctionAvailableInExcel::NotAvailable);
  EXPECT_EQ(get(u"FILTER").Get_FutureName(), u"_xlfn._xlws.FILTER");
  EXPECT_EQ(get(u"IFERROR").Get_FutureName(), u"_xlfn.IFERROR");
  EXPECT_FALSE(get(u"IFERROR").FutureInXlsx);
  EXPECT_EQ(get(u"XLOOKUP").Get_FutureName(), u"_xlfn.XLOOKUP");
  EXPECT_TRUE(get(u"XLOOKUP").FutureInXlsx);
  EXPECT_FALSE(get(u"CUMIPMT").FutureInXlsx);
  EXPECT_EQ(get(u"SUM").Get_FutureName(), u"");
}

TEST(XlsFunctionTest, ParamTypeRepeatsTheGroupOrTheLastLetter) {
  const TCellFunctionData& sumifs = *TXlsFunction::GetData(UString(u"SUMIFS"));
  const TFmReturnType R = TFmReturnType::Ref, V = TFmReturnType::Value;
  const TFmReturnType expected[] = {R, R, V, R, V, R, V};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(sumifs.ParamType(i), expected[i]) << i;
  EXPECT_EQ(TXlsFunction::GetData(UString(u"IF"))->ParamType(5), R);
  EXPECT_EQ(TXlsFunction::GetData(UString(u"INDEX"))->ParamType(0), R);
  EXPECT_EQ(TXlsFunction::GetData(UString(u"PI"))->ParamType(0), V);
}

TEST(XlsFunctionTest, MaxArgCountIsCappedUnderThe97Format) {
  struct Case {
    const char16_t* name;
    int32_t max2007, max97;
  };
  const Case cases[] = {{u"SUM", 255, 30}, {u"REGISTER", 32, 30}, {u"LAMBDA", 253, 30}, {u"CHOOSE", 255, 30},
                        {u"IF", 3, 3}};
  const TExcelVersion saved = TZozConsts::Get_ExcelVersion();
  for (const Case& c : cases) {
    const TCellFunctionData& d = *TXlsFunction::GetData(UString(c.name));
    TZozConsts::Set_ExcelVersion(TExcelVersion::v2007);
    EXPECT_EQ(d.Get_MaxArgCount(), c.max2007);
    TZozConsts::Set_ExcelVersion(TExcelVersion::v97_2003);
    EXPECT_EQ(d.Get_MaxArgCount(), c.max97);
    EXPECT_EQ(d.Get_MinArgCount(), TXlsFunction::GetData(UString(c.name))->Get_MinArgCount());
  }
  TZozConsts::Set_ExcelVersion(saved);
}

TEST(XlsFunctionTest, TableSizes) {
  EXPECT_EQ(TXlsFunction::IndexFuncRecordCount(), 470);
  EXPECT_EQ(TXlsFunction::MacroFuncRecordCount(), 396);
}

} }  // namespace
}  // namespace dedodiv
