#pragma once
// Formula text evaluated on the fake workbook with the worksheet functions
// registered, and results written as short texts so that a table of cases
// reads like the formulas themselves: 3, 0.5, TRUE, "abc", #DIV/0!, and
// arrays as {1,2;3,4}.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/utf.h"
#include "tests/spreadsheet/formula/recording_parser.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/functions/function_registry.h"
#include "tests/spreadsheet/formula/fake_workbook.h"

namespace dedodiv::testing_support {

inline std::string ErrorText(TZozFormulaErrorValue e) {
  switch (e) {
    case TZozFormulaErrorValue::ErrNull: return "#NULL!";
    case TZozFormulaErrorValue::ErrDiv0: return "#DIV/0!";
    case TZozFormulaErrorValue::ErrValue: return "#VALUE!";
    case TZozFormulaErrorValue::ErrRef: return "#REF!";
    case TZozFormulaErrorValue::ErrName: return "#NAME?";
    case TZozFormulaErrorValue::ErrNum: return "#NUM!";
    case TZozFormulaErrorValue::ErrNA: return "#N/A";
    case TZozFormulaErrorValue::ErrCalc: return "#CALC!";
    default: return "#ERR" + std::to_string(static_cast<int>(e));
  }
}

inline std::string NumberText(double d) {
  // Whole numbers in full, as a sheet shows them.
  if (d == std::trunc(d) && std::fabs(d) < 1e17) return std::to_string(static_cast<int64_t>(d));
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
  return std::string(buffer, r.ptr);
}

inline std::string Render(const TSingleFormulaValue& v) {
  if (v.IsNumber()) return NumberText(v.AsNumber());
  if (v.IsBoolean()) return v.AsBoolean() ? "TRUE" : "FALSE";
  if (v.IsError()) return ErrorText(v.AsError());
  if (v.IsString()) return "\"" + dedodiv::testing::Utf8(v.AsString()) + "\"";
  if (v.IsEmpty()) return "";
  if (v.IsMissingArg()) return "<missing>";
  return "<kind " + std::to_string(static_cast<int>(v.ValueType())) + ">";
}

inline std::string Render(const TFormulaValue& v) {
  if (!v.IsArray()) return Render(v.AsSingleValue());
  std::string out = "{";
  for (int32_t r = 0; r < v.GetLength(0); ++r) {
    if (r > 0) out += ";";
    for (int32_t c = 0; c < v.GetLength(1); ++c) {
      if (c > 0) out += ",";
      out += Render(v.GetItems(r, c));
    }
  }
  return out + "}";
}

// The fake workbook with the functions registered; formulas are read and
// evaluated at a cell (row and column 1-based, Z100 unless moved).
class TFunctionBook {
 public:
  TFunctionBook() { RegisterWorksheetFunctions(); }

  std::unique_ptr<TParsedTokenList> Parse(const UString& text) {
    TFormulaConvertTextToInternal c(&Xls, Sheet, true, text, true, false, false, UString(), TFmReturnType::Value,
                                    false);
    c.SetStartForRelativeRefs(Row - 1, Col - 1);
    c.Parse();
    return c.GetTokens();
  }

  TFormulaValue Eval(const UString& text) {
    auto list = Parse(text);
    TWorkbookInfo info(&Xls, Sheet, Row - 1, Col - 1, 1, 1, 0, 0, text.size() > 0 && text[0] == u'{');
    return list->EvaluateAll(info, State, TCalcStack::Create());
  }

  std::string Text(const UString& text) { return Render(Eval(text)); }

  // A formula stored in a cell, read back through the workbook.
  void SetFormula(int32_t sheet, int32_t row, int32_t col, const UString& text) {
    Xls.SetFormula(sheet, row, col, Parse(text));
  }

  TFakeWorkbook Xls{{u"Sheet1", u"Sheet2", u"Sheet3"}};
  TCalcState State;
  int32_t Sheet = 1;
  int32_t Row = 100;
  int32_t Col = 26;
};

}  // namespace dedodiv::testing_support
