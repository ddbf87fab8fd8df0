#pragma once
// The process-wide table of built-in worksheet functions and macro-sheet
// commands: look-up by name (exact, upper case, no file-format prefix), by
// function index (0 to 767) and by command number (index with bit 0x8000).
// The tables are built once on first use and never change afterwards; the
// only later additions are placeholder records for function indexes a
// workbook uses but the table lacks, made under a lock. Every record lives
// as long as the process, so callers keep plain pointers to them.

#include <cstdint>

#include "spreadsheet/core/cell_function_data.h"

namespace dedodiv {

// The function indexes this library gives to functions that the BIFF8 format
// has no number for, in ascending order from 512.
enum class TFutureFunctions : int32_t {
  CeilingPrecise = 512, FloorPrecise, IsoCeiling, Aggregate, PercentileExc, QuartileExc, BetaDist, BetaInv,
  BinomDist, BinomInv, ChisqDistRt, ChisqInvRt, ChisqTest, ConfidenceNorm, CovarianceP, ExponDist, FDistRt,
  FInvRt, FTest, GammaDist, GammaInv, HypGeomDist, LogNormDist, LogNormInv, ModeSngl, NegBinom, NormDist,
  NormInv, NormSDist, NormSInv, PercentileInc, QuartileInc, PercentRankInc, PoissonDist, RankEq, RankAvg, StDevP,
  StDevS, TDist2T, TDistRT, TInv2T, TTest, VarP, VarS, WeibullDist, ZTest, Days, IsoWeekNum, BitAnd, BitOr,
  BitXor, BitRShift, BitLShift, PDuration, RRI, IsFormula, Sheet, Sheets, IFNA, XORLogical, FormulaText, ACot,
  ACotH, Arabic, Base, Ceiling_Math, Combina, Cot, CotH, Csc, CscH, Decimal, Iso_Ceiling, Sec, SecH,
  BINOM_DIST_RANGE, Gamma, Gauss, PermutationA, Phi, Skew_P, NumberValue, Unichar, Unicode, EncodeUrl, MUnit,
  TextJoin, Concat, Ifs, Switch, MinIfs, MaxIfs, CeilingMath, FloorMath, CumIPMT, CumPrinc, XLookup, XMatch,
  RandArray, Sequence, Lambda, Let, Single, ValueToText, ArrayToText, IsOmitted, TextBefore, TextAfter, TextSplit,
  VStack, HStack, ToRow, ToCol, WrapRows, WrapCols, Take, Drop, ChooseRows, ChooseCols, Expand, MakeArray, ByRow,
  ByCol, Map, Reduce, Scan, Filter, Sort, SortBy, Unique
};

class TXlsFunction {
 public:
  TXlsFunction() = delete;

  static constexpr int32_t IndexFuncCount = 768;
  static constexpr int32_t MacroFuncCount = 809;
  static constexpr int32_t MacroBit = 0x8000;
  // Indexes other parts fetch directly.
  static constexpr int32_t UserDefinedIndex = 255;
  static constexpr int32_t SumIndex = 4;

  // The worksheet function of that exact name, or null.
  static const TCellFunctionData* GetData(const UString& name);
  // A worksheet function by index or, with bit 0x8000 set, a macro command;
  // null with `found` false when there is none.
  static const TCellFunctionData* GetData(int32_t index, bool& found);
  static const TCellFunctionData* GetDataMacro(int32_t commandNumber, bool& found);
  // As above, but raises ErrInvalidValue when nothing is found.
  static const TCellFunctionData& GetData(int32_t index);
  // The placeholder for an index the table lacks: created at the first
  // request, the same record at every later one.
  static const TCellFunctionData& GetUnknownFunction(int32_t index);

  // How many slots of each index table hold a record.
  static int32_t IndexFuncRecordCount();
  static int32_t MacroFuncRecordCount();
};

}  // namespace dedodiv
