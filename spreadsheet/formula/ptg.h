#pragma once
// Token identifiers of formula token lists and the small enumerations that
// travel with evaluation. Identifiers are plain 32-bit integers because a
// token stores its full code: the BIFF8 code of the reference class with the
// operand class in bits 5 and 6 (value 0x40, array 0x60) added; tokens with
// no BIFF8 form have negative identifiers.

#include <cstdint>

// TFmReturnType, the operand class a formula, a function result or an
// argument asks for, is the function table's own.
#include "spreadsheet/core/cell_function_data.h"

namespace dedodiv {

namespace Ptg {
constexpr int32_t Exp = 1, Tbl = 2, Add = 3, Sub = 4, Mul = 5, Div = 6, Power = 7, Concat = 8, LT = 9, LE = 10,
                  EQ = 11, GE = 12, GT = 13, NE = 14, Isect = 15, Union = 16, Range = 17, Uplus = 18, Uminus = 19,
                  Percent = 20, Paren = 21, MissArg = 22, Str = 23, Attr = 25, Sheet = 26, EndSheet = 27, Err = 28,
                  Bool = 29, Int = 30, Num = 31, Array = 32, Func = 33, FuncVar = 34, Name = 35, Ref = 36, Area = 37,
                  MemArea = 38, MemErr = 39, MemNoMem = 40, MemFunc = 41, RefErr = 42, AreaErr = 43, RefN = 44,
                  AreaN = 45, MemAreaN = 46, MemNoMemN = 47, NameX = 57, Ref3d = 58, Area3d = 59, Ref3dErr = 60,
                  Area3dErr = 61, StructRef = -1, VirtualModeStructRef = -2, LambdaParamRef = -3,
                  LambdaParamDef = -4, LambdaParamRefCaptured = -5, Max = 255;
}  // namespace Ptg

// The identifier without its operand class: every class variant maps to its
// reference-class code; negative identifiers and those below 32 map to
// themselves.
constexpr int32_t CalcBaseToken(int32_t id) {
  if (id < 0) return id;
  if ((id & 64) != 0) return (id & 63) | 32;
  return id & 63;
}

// The sheet size whose wrap-around applies when relative references are rebased.
enum class TGridSize : int32_t { Grid95 = 0, Grid97 = 1, Grid2007 = 2 };

// Problems evaluation reports to the workbook without stopping.
enum class TUnsupportedFormulaErrorType : int32_t {
  FormulaTooComplex = 0, MissingFunction = 1, FunctionalityNotImplemented = 2, CircularReference = 3,
  ExternalReference = 4
};

// The declared type of a function argument.
enum class TArgType : int32_t { Int = 0, UInt = 1, Double = 2, String = 3, Boolean = 4, Object = 5, StringArray = 6 };

}  // namespace dedodiv
