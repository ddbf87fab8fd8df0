#pragma once
// The conditional formats of a worksheet as read, in both forms: the body's
// "conditionalFormatting" elements and the "x14:conditionalFormattings"
// block of the sheet's extension list, whose rules are tied to the body's
// by rule id (the reader is xlsx/xlsx_cond_fmt_reader.h).
//
// Until the sheet's conditional-format store exists, what is read is held
// here twice: every element whole, for the save to write back as it came,
// and its rules read into plain records (formulas as text, read against the
// base cell given with them), with a 2010 rule merged into the 2007 rule of
// the same id and kind. A rule of an unknown type, or a time-period rule
// without a known period, is dropped.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/condfmt/cond_fmt_enums.h"
#include "spreadsheet/formats/excel_color.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

// A formula as written (no "="), read against a 0-based base cell.
struct TXlsxCfFormula {
  UString Text;
  int32_t BaseRow = 0;
  int32_t BaseCol = 0;
  bool IsEmpty() const { return Text.empty(); }
};

// One "cfvo".
struct TXlsxCfvo {
  TCfvoType VoType = TCfvoType::Num;
  bool GreaterThanOrEqual = true;
  TXlsxCfFormula Value;
};

struct TXlsxCustomIcon {
  TCondFmtIconSet IconSet = TCondFmtIconSet::None;
  int32_t IconNumber = 0;
};

struct TXlsxColorScale {
  std::vector<TXlsxCfvo> Values;
  std::vector<TExcelColor> Colors;
};

struct TXlsxDataBar {
  std::vector<TXlsxCfvo> Values;
  TExcelColor FillColor, BorderColor, NegativeFillColor, NegativeBorderColor, AxisColor;
  int32_t MinLength = 10;
  int32_t MaxLength = 90;
  bool ShowValues = true;
  bool HasBorders = false;
  bool IsGradient = true;
  TDataBarDirection Direction = TDataBarDirection::Context;
  bool IsNegativeBarColorSameAsPositive = false;
  bool IsNegativeBarBorderColorSameAsPositive = true;
  TDataBarAxisPosition AxisPosition = TDataBarAxisPosition::Automatic;
};

struct TXlsxIconSet {
  std::vector<TXlsxCfvo> Values;
  TCondFmtIconSet IconSet = TCondFmtIconSet::Set3TrafficLights1;
  std::vector<TXlsxCustomIcon> CustomIcons;
  bool Reverse = false;
  bool ShowValues = true;
};

struct TXlsxCfRule {
  TConditionalFormatKind Kind = TConditionalFormatKind::Expression;
  UString ID;
  int32_t DxfId = -1;
  int32_t Priority = 0;
  bool StopIfTrue = false;
  TXlsxCfFormula Formula1;
  TXlsxCfFormula Formula2;
  // A text rule of the 2007 form: Formula1 holds the text itself, not a formula.
  bool Formula1IsLiteral = false;
  TConditionType ConditionType = TConditionType::NoComparison;
  std::unique_ptr<TXlsxColorScale> ColorScale;
  std::unique_ptr<TXlsxDataBar> DataBar;
  std::unique_ptr<TXlsxIconSet> IconSet;
  bool IsBottom = false;
  bool IsPercent = false;
  int32_t Rank = 0;
  TTimePeriod TimePeriod = TTimePeriod::Today;
  bool IsBelowAverage = false;
  bool IncludeAverage = false;
  int32_t StdDev = 0;

  // Reads every formula of the rule, its values' included, against this cell.
  void SetBaseCell(int32_t row, int32_t col);
  // Takes the 2010 settings of a rule of the same kind (data bars, icon sets).
  void MixWith2010(TXlsxCfRule& rule2010);
};

struct TXlsxCondFmt {
  bool Pivot = false;
  std::vector<TXlsCellRange> Ranges;  // 0-based
  std::vector<std::unique_ptr<TXlsxCfRule>> Rules;
};

// A sheet's conditional formats as read.
struct TXlsxCondFmtList {
  std::vector<std::unique_ptr<TXlsxCondFmt>> Formats;
  // The elements as read, 2007 ones and the 2010 extension, for the save.
  std::unique_ptr<TFutureStorage> FutureStorage;
  // The formulas of those elements as tokens, one entry a record of
  // FutureStorage, each with the record's formulas in the order its text
  // holds them (references as cells, read against the top-left cell of the
  // first range of their element); null where the parser refused the text.
  // Records without an entry, or whose entry does not match their text,
  // keep their formulas as written.
  std::vector<std::vector<std::unique_ptr<TParsedTokenList>>> KeptFormulas;
  // 2007 rules by their id in lower case, until the 2010 block is read.
  std::map<UString, TXlsxCfRule*> RulesByID;
};

}  // namespace dedodiv
