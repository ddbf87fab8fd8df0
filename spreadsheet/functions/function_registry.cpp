// Which token class evaluates which index of the function table, and with
// which constructor flags.

#include "spreadsheet/functions/function_registry.h"

#include <memory>

#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/functions/conversion_functions.h"
#include "spreadsheet/functions/database_functions.h"
#include "spreadsheet/functions/date_functions.h"
#include "spreadsheet/functions/dynamic_array_functions.h"
#include "spreadsheet/functions/financial_functions.h"
#include "spreadsheet/functions/info_functions.h"
#include "spreadsheet/functions/logical_functions.h"
#include "spreadsheet/functions/lookup_functions.h"
#include "spreadsheet/functions/math_functions.h"
#include "spreadsheet/functions/range_if_functions.h"
#include "spreadsheet/functions/range_ifs_functions.h"
#include "spreadsheet/functions/rank_functions.h"
#include "spreadsheet/functions/range_aggregates.h"
#include "spreadsheet/functions/reference_functions.h"
#include "spreadsheet/functions/statistical_functions.h"
#include "spreadsheet/functions/subtotal_functions.h"
#include "spreadsheet/functions/sumproduct_functions.h"
#include "spreadsheet/functions/text_functions.h"
#include "spreadsheet/functions/distribution_functions.h"
#include "spreadsheet/functions/radix_functions.h"

namespace dedodiv {

namespace {

// Classes taking the call's argument count.
template <class T>
std::unique_ptr<TBaseFunctionToken> WithCount(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<T>(argCount, id, p);
}

// Classes with a fixed argument count.
template <class T>
std::unique_ptr<TBaseFunctionToken> Fixed(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<T>(id, p);
}

template <bool IsCol>
std::unique_ptr<TBaseFunctionToken> RowCol(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<TRowColToken>(argCount, id, p, IsCol);
}

template <bool IsCol>
std::unique_ptr<TBaseFunctionToken> RowsCols(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TRowsColsToken>(id, p, IsCol);
}

template <bool Odd>
std::unique_ptr<TBaseFunctionToken> OddEven(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TBaseOddEvenToken>(id, p, Odd);
}

template <bool Up>
std::unique_ptr<TBaseFunctionToken> RoundUpDown(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TBaseRoundToken>(id, p, Up);
}

template <TCeilingFloorKind Kind, bool Iso>
std::unique_ptr<TBaseFunctionToken> CeilingFloor(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<TCeilingFloorPresToken>(argCount, id, p, Kind, Iso);
}

template <TPermutCombinKind Kind>
std::unique_ptr<TBaseFunctionToken> PermutCombin(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TBasePermutCombinToken>(id, p, Kind);
}

template <TBitOp Op>
std::unique_ptr<TBaseFunctionToken> BitOp(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TBaseBitOpToken>(id, p, Op);
}

// Lookups and conditional aggregates.
void RegisterLookups() {
  using FunctionTokenFactory::Register;
  Register(28, WithCount<TLookupToken>);
  Register(64, WithCount<TMatchToken>);
  Register(101, WithCount<THLookupToken>);
  Register(102, WithCount<TVLookupToken>);
  Register(345, WithCount<TSumIfToken>);
  Register(346, WithCount<TCountIfToken>);
  Register(483, WithCount<TAverageIfToken>);
  Register(608, WithCount<TXLookupToken>);
  Register(609, WithCount<TXMatchToken>);
}

// Spread, shape and order statistics; the multi-criteria aggregates.
template <int32_t NOfs, bool CountAnything>
std::unique_ptr<TBaseFunctionToken> StDev(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<TBaseStDevToken>(argCount, id, p, NOfs, CountAnything);
}

template <int32_t P, bool CountAnything>
std::unique_ptr<TBaseFunctionToken> Var(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<TVarToken>(argCount, id, p, P, CountAnything);
}

template <TMomentKind Kind>
std::unique_ptr<TBaseFunctionToken> Moment(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<TMomentToken>(argCount, id, p, Kind);
}

template <bool IsCorrel>
std::unique_ptr<TBaseFunctionToken> Paired(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TPairedArrayToken>(id, p, IsCorrel);
}

template <bool DoMax>
std::unique_ptr<TBaseFunctionToken> SmallLarge(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TSmallLargeToken>(DoMax, id, p);
}

template <bool DoQuartile, bool Exclusive>
std::unique_ptr<TBaseFunctionToken> Percentile(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TPercentileToken>(id, p, DoQuartile, Exclusive);
}

template <class T, bool AllowTransposed>
std::unique_ptr<TBaseFunctionToken> SumProduct(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<T>(AllowTransposed ? 2 : argCount, id, p, AllowTransposed);
}

template <bool IsAvg>
std::unique_ptr<TBaseFunctionToken> Rank(int32_t id, const TFunctionParams& p, uint8_t argCount) {
  return std::make_unique<TRankToken>(argCount, id, p, IsAvg);
}

template <TDatabaseKind Kind, int32_t P = 0>
std::unique_ptr<TBaseFunctionToken> Database(int32_t id, const TFunctionParams& p, uint8_t) {
  return std::make_unique<TDatabaseToken>(id, p, Kind, P);
}

void RegisterStatistics() {
  using FunctionTokenFactory::Register;
  Register(12, StDev<1, false>);
  Register(549, StDev<1, false>);
  Register(193, StDev<0, false>);
  Register(548, StDev<0, false>);
  Register(366, StDev<1, true>);
  Register(364, StDev<0, true>);
  Register(46, Var<1, false>);
  Register(555, Var<1, false>);
  Register(194, Var<0, false>);
  Register(554, Var<0, false>);
  Register(367, Var<1, true>);
  Register(365, Var<0, true>);
  Register(269, Moment<TMomentKind::AveDev>);
  Register(318, Moment<TMomentKind::DevSq>);
  Register(322, Moment<TMomentKind::Kurt>);
  Register(323, Moment<TMomentKind::Skew>);
  Register(307, Paired<true>);
  Register(308, Paired<false>);
  Register(526, Paired<false>);
  Register(227, WithCount<TMedianToken>);
  Register(330, WithCount<TModeToken>);
  Register(536, WithCount<TModeToken>);
  Register(325, SmallLarge<true>);
  Register(326, SmallLarge<false>);
  Register(327, Percentile<true, false>);
  Register(543, Percentile<true, false>);
  Register(328, Percentile<false, false>);
  Register(542, Percentile<false, false>);
  Register(516, Percentile<false, true>);
  Register(517, Percentile<true, true>);
  Register(481, WithCount<TCountIfsToken>);
  Register(482, WithCount<TSumIfsToken>);
  Register(484, WithCount<TAverageIfsToken>);
  Register(602, WithCount<TMinIfsToken>);
  Register(603, WithCount<TMaxIfsToken>);
  Register(228, SumProduct<TSumProductToken, false>);
  Register(303, SumProduct<TSumXmY2Token, true>);
  Register(304, SumProduct<TSumX2mY2Token, true>);
  Register(305, SumProduct<TSumX2pY2Token, true>);
  Register(306, SumProduct<TChiTestToken, true>);
  Register(524, SumProduct<TChiTestToken, true>);
  Register(216, Rank<false>);
  Register(546, Rank<false>);
  Register(547, Rank<true>);
  Register(329, WithCount<TPercentRankToken>);
  Register(544, WithCount<TPercentRankToken>);
  Register(252, Fixed<TFrequencyToken>);
  Register(344, WithCount<TSubTotalToken>);
  Register(515, WithCount<TAggregateToken>);
  Register(40, Database<TDatabaseKind::Count>);
  Register(41, Database<TDatabaseKind::Sum>);
  Register(42, Database<TDatabaseKind::Average>);
  Register(43, Database<TDatabaseKind::Min>);
  Register(44, Database<TDatabaseKind::Max>);
  Register(45, Database<TDatabaseKind::StDev, 1>);
  Register(47, Database<TDatabaseKind::Var, 1>);
  Register(189, Database<TDatabaseKind::Product>);
  Register(195, Database<TDatabaseKind::StDev, 0>);
  Register(196, Database<TDatabaseKind::Var, 0>);
  Register(199, Database<TDatabaseKind::CountA>);
  Register(235, Database<TDatabaseKind::Get>);
}

void RegisterAll() {
  using FunctionTokenFactory::Register;
  // Aggregates.
  Register(0, WithCount<TCountToken>);
  Register(4, WithCount<TSumToken>);
  Register(5, WithCount<TAverageToken>);
  Register(6, WithCount<TMinToken>);
  Register(7, WithCount<TMaxToken>);
  Register(169, WithCount<TCountAToken>);
  Register(183, WithCount<TProductToken>);
  Register(319, WithCount<TGeoMeanToken>);
  Register(320, WithCount<THarMeanToken>);
  Register(321, WithCount<TSumSqToken>);
  Register(347, WithCount<TCountBlankToken>);
  Register(361, WithCount<TAverageAToken>);
  Register(362, WithCount<TMaxAToken>);
  Register(363, WithCount<TMinAToken>);
  // Conditions and logic.
  Register(1, WithCount<TIFToken>);
  Register(600, WithCount<TIfsToken>);
  Register(601, WithCount<TSwitchToken>);
  Register(480, Fixed<TIfErrorToken>);
  Register(570, Fixed<TIfNAToken>);
  Register(34, Fixed<TTrueToken>);
  Register(35, Fixed<TFalseToken>);
  Register(36, WithCount<TAndToken>);
  Register(37, WithCount<TOrToken>);
  Register(571, WithCount<TXORToken>);
  Register(38, Fixed<TNotToken>);
  // One number.
  Register(15, Fixed<TSinToken>);
  Register(16, Fixed<TCosToken>);
  Register(17, Fixed<TTanToken>);
  Register(98, Fixed<TAsinToken>);
  Register(99, Fixed<TAcosToken>);
  Register(18, Fixed<TAtanToken>);
  Register(229, Fixed<TSinhToken>);
  Register(230, Fixed<TCoshToken>);
  Register(231, Fixed<TTanhToken>);
  Register(232, Fixed<TAsinhToken>);
  Register(233, Fixed<TAcoshToken>);
  Register(234, Fixed<TAtanhToken>);
  Register(579, Fixed<TCotToken>);
  Register(573, Fixed<TACotToken>);
  Register(580, Fixed<TCothToken>);
  Register(574, Fixed<TACothToken>);
  Register(581, Fixed<TCscToken>);
  Register(582, Fixed<TCscHToken>);
  Register(585, Fixed<TSecToken>);
  Register(586, Fixed<TSecHToken>);
  Register(342, Fixed<TRadiansToken>);
  Register(343, Fixed<TDegreesToken>);
  Register(19, Fixed<TPiToken>);
  Register(21, Fixed<TExpToken>);
  Register(22, Fixed<TLnToken>);
  Register(23, Fixed<TLog10Token>);
  Register(20, Fixed<TSqrtToken>);
  Register(24, Fixed<TAbsToken>);
  Register(26, Fixed<TSignToken>);
  // Rounding.
  Register(25, Fixed<TIntToken>);
  Register(279, OddEven<false>);
  Register(298, OddEven<true>);
  Register(27, Fixed<TRoundToken>);
  Register(212, RoundUpDown<true>);
  Register(213, RoundUpDown<false>);
  Register(197, WithCount<TTruncToken>);
  Register(288, Fixed<TCeilingToken>);
  Register(285, Fixed<TFloorToken>);
  Register(512, CeilingFloor<TCeilingFloorKind::CeilingPrecise, false>);
  Register(514, CeilingFloor<TCeilingFloorKind::CeilingPrecise, true>);
  Register(513, CeilingFloor<TCeilingFloorKind::FloorPrecise, false>);
  Register(604, CeilingFloor<TCeilingFloorKind::CeilingMath, false>);
  Register(605, CeilingFloor<TCeilingFloorKind::FloorMath, false>);
  // Two numbers and combinatorics.
  Register(39, Fixed<TModToken>);
  Register(337, Fixed<TPowerFuncToken>);
  Register(97, Fixed<TAtan2Token>);
  Register(109, WithCount<TLogToken>);
  Register(184, Fixed<TFactToken>);
  Register(276, PermutCombin<TPermutCombinKind::Combin>);
  Register(299, PermutCombin<TPermutCombinKind::Permut>);
  Register(578, PermutCombin<TPermutCombinKind::Combina>);
  Register(590, PermutCombin<TPermutCombinKind::Permutationa>);
  Register(63, Fixed<TRandToken>);
  // Bits, numerals, matrices.
  Register(560, BitOp<TBitOp::And>);
  Register(561, BitOp<TBitOp::Or>);
  Register(562, BitOp<TBitOp::Xor>);
  Register(564, BitOp<TBitOp::LShift>);
  Register(563, BitOp<TBitOp::RShift>);
  Register(354, WithCount<TRomanToken>);
  Register(575, Fixed<TArabicToken>);
  Register(165, Fixed<TMMultToken>);
  Register(597, Fixed<TMUnitToken>);
  RegisterLookups();
  // Text.
  Register(32, Fixed<TLengthToken>);
  Register(112, Fixed<TLowerToken>);
  Register(113, Fixed<TUpperToken>);
  Register(114, Fixed<TProperToken>);
  Register(118, Fixed<TTrimToken>);
  Register(162, Fixed<TCleanToken>);
  Register(214, Fixed<TAscToken>);
  Register(121, Fixed<TCodeToken>);
  Register(595, Fixed<TUnicodeToken>);
  Register(111, Fixed<TCharToken>);
  Register(594, Fixed<TUnicharToken>);
  Register(115, WithCount<TLeftToken>);
  Register(116, WithCount<TRightToken>);
  Register(31, Fixed<TMidToken>);
  Register(336, WithCount<TConcatenateToken>);
  Register(30, Fixed<TReptToken>);
  Register(117, Fixed<TExactToken>);
  Register(124, WithCount<TFindToken>);
  Register(82, WithCount<TSearchToken>);
  Register(119, Fixed<TReplaceToken>);
  Register(120, WithCount<TSubstituteToken>);
  // Dates and times.
  Register(65, WithCount<TDateToken>);
  Register(66, WithCount<TTimeToken>);
  Register(67, Fixed<TDayToken>);
  Register(68, Fixed<TMonthToken>);
  Register(69, Fixed<TYearToken>);
  Register(70, WithCount<TWeekDayToken>);
  Register(71, Fixed<THourToken>);
  Register(72, Fixed<TMinuteToken>);
  Register(73, Fixed<TSecondToken>);
  Register(74, Fixed<TNowToken>);
  Register(140, Fixed<TDateValueToken>);
  Register(141, Fixed<TTimeValueToken>);
  Register(220, WithCount<TDays360Token>);
  Register(221, Fixed<TTodayToken>);
  Register(351, WithCount<TDateDifToken>);
  Register(558, WithCount<TDaysToken>);
  Register(559, Fixed<TIsoWeekNumToken>);
  // Information.
  Register(2, Fixed<TIsNAToken>);
  Register(3, Fixed<TIsErrorToken>);
  Register(126, Fixed<TIsErrToken>);
  Register(127, Fixed<TIsTextToken>);
  Register(128, Fixed<TIsNumberToken>);
  Register(129, Fixed<TIsBlankToken>);
  Register(190, Fixed<TIsNonTextToken>);
  Register(198, Fixed<TIsLogicalToken>);
  Register(261, Fixed<TErrorTypeToken>);
  Register(10, Fixed<TNaToken>);
  Register(86, Fixed<TTypeToken>);
  Register(105, Fixed<TIsRefToken>);
  Register(125, WithCount<TCellToken>);
  Register(568, WithCount<TSheetToken>);
  Register(569, WithCount<TSheetsToken>);
  Register(567, Fixed<TIsFormulaToken>);
  Register(572, Fixed<TFormulaTextToken>);
  // References.
  Register(8, RowCol<false>);
  Register(9, RowCol<true>);
  Register(76, RowsCols<false>);
  Register(77, RowsCols<true>);
  Register(75, Fixed<TAreasToken>);
  Register(78, WithCount<TOffsetToken>);
  Register(29, WithCount<TIndexToken>);
  Register(219, WithCount<TAddressToken>);
  Register(148, WithCount<TIndirectToken>);
  Register(100, WithCount<TChooseToken>);
  Register(614, Fixed<TSingleToken>);
  Register(83, Fixed<TTransposeToken>);
  Register(359, WithCount<THyperlinkToken>);
  // Conversion.
  Register(48, Fixed<TTextToken>);
  Register(33, Fixed<TValueToken>);
  Register(130, Fixed<TTToken>);
  Register(131, Fixed<TNToken>);
  Register(13, WithCount<TDollarToken>);
  Register(14, WithCount<TFixedToken>);
  Register(593, WithCount<TNumberValueToken>);
  Register(615, WithCount<TValueToTextToken>);
  Register(616, WithCount<TArrayToTextToken>);
  RegisterStatistics();
  // Loans, cash flows and depreciation.
  RegisterFinancialFunctions();
  // Dynamic arrays, lambda-calling functions, joining and splitting text.
  RegisterDynamicArrayFunctions();
  // Distributions, regression, radix conversions.
  RegisterDistributionFunctions();
  RegisterRadixFunctions();
}

}  // namespace

void RegisterWorksheetFunctions() {
  static const bool registered = [] {
    RegisterAll();
    return true;
  }();
  (void)registered;
}

}  // namespace dedodiv
