#pragma once
// The conditional formats callers of the workbook API see: TConditionalFormat
// (ranges, rules, pivot flag) and the 18 rule kinds.
//
// Rules are shared through std::shared_ptr; each I… name is the class itself
// (a caller switches on Kind and casts to the kind's class). A rule owns its
// definition, and Clone copies it deeply. Hash codes are computed from the
// members Equals compares (formulas folded to one case where Equals ignores
// case), so rules that are equal hash alike.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/condfmt/cond_fmt_def_standard.h"
#include "spreadsheet/condfmt/cond_fmt_defs.h"
#include "spreadsheet/condfmt/cond_fmt_enums.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class TConditionalFormatRule : public TRefCountObject {
 public:
  TConditionalFormatRule(TConditionalFormatKind kind, int32_t priority, bool stopIfTrue)
      : FKind(kind), FPriority(priority), FStopIfTrue(stopIfTrue) {}

  TConditionalFormatKind Get_Kind() const { return FKind; }
  void Set_Kind(TConditionalFormatKind v) { FKind = v; }
  int32_t Get_Priority() const { return FPriority; }
  void Set_Priority(int32_t v) { FPriority = v; }
  bool Get_StopIfTrue() const { return FStopIfTrue; }
  void Set_StopIfTrue(bool v) { FStopIfTrue = v; }

  // A new, independent rule of the same class.
  virtual std::shared_ptr<TConditionalFormatRule> Clone() const;
  virtual TCondFmtError CheckIsValid() const;
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  // True when Kind is the kind this class stands for.
  virtual bool KindMatchesClass() const { return false; }
  const char* ClassName() const noexcept override { return "TConditionalFormatRule"; }

 protected:
  TConditionalFormatRule(const TConditionalFormatRule& o)
      : TRefCountObject(), FKind(o.FKind), FPriority(o.FPriority), FStopIfTrue(o.FStopIfTrue) {}

 private:
  TConditionalFormatKind FKind;
  int32_t FPriority;
  bool FStopIfTrue;
};

class TConditionalFormatStandardDefRule : public TConditionalFormatRule {
 public:
  TConditionalFormatStandardDefRule(TConditionalFormatKind kind, int32_t priority, bool stopIfTrue)
      : TConditionalFormatRule(kind, priority, stopIfTrue) {}
  // The owned definition itself: changing it changes the rule.
  TConditionalFormatDefStandard* Get_FormatDef() const { return FFormatDef.get(); }

  std::shared_ptr<TConditionalFormatRule> Clone() const override;
  TCondFmtError CheckIsValid() const override { return FFormatDef->CheckIsValid(); }
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatStandardDefRule"; }

 protected:
  TConditionalFormatStandardDefRule(const TConditionalFormatStandardDefRule& o)
      : TConditionalFormatRule(o), FFormatDef(o.FFormatDef->CloneStandard()) {}

 private:
  std::unique_ptr<TConditionalFormatDefStandard> FFormatDef = std::make_unique<TConditionalFormatDefStandard>();
};

// A standard-definition kind with no members of its own.
#define DEDODIV_CF_PLAIN_RULE(Name, KindValue)                                                        \
  class Name : public TConditionalFormatStandardDefRule {                                             \
   public:                                                                                            \
    Name(int32_t priority, bool stopIfTrue)                                                           \
        : TConditionalFormatStandardDefRule(TConditionalFormatKind::KindValue, priority, stopIfTrue) {} \
    std::shared_ptr<TConditionalFormatRule> Clone() const override {                                  \
      return std::shared_ptr<Name>(new Name(*this));                                                 \
    }                                                                                                 \
    bool KindMatchesClass() const override { return Get_Kind() == TConditionalFormatKind::KindValue; } \
    const char* ClassName() const noexcept override { return #Name; }                                 \
                                                                                                      \
   protected:                                                                                         \
    Name(const Name&) = default;                                                                      \
  };

DEDODIV_CF_PLAIN_RULE(TConditionalUniqueValuesRule, UniqueValues)
DEDODIV_CF_PLAIN_RULE(TConditionalDuplicateValuesRule, DuplicateValues)
DEDODIV_CF_PLAIN_RULE(TConditionalContainsBlanksRule, ContainsBlanks)
DEDODIV_CF_PLAIN_RULE(TConditionalNotContainsBlanksRule, NotContainsBlanks)
DEDODIV_CF_PLAIN_RULE(TConditionalContainsErrorsRule, ContainsErrors)
DEDODIV_CF_PLAIN_RULE(TConditionalNotContainsErrorsRule, NotContainsErrors)

class TConditionalExpressionRule : public TConditionalFormatStandardDefRule {
 public:
  TConditionalExpressionRule(int32_t priority, bool stopIfTrue, const UString& formula)
      : TConditionalFormatStandardDefRule(TConditionalFormatKind::Expression, priority, stopIfTrue),
        FFormula(formula) {}
  const UString& Get_Formula() const { return FFormula; }
  void Set_Formula(const UString& v) { FFormula = v; }
  std::shared_ptr<TConditionalFormatRule> Clone() const override {
    return std::shared_ptr<TConditionalExpressionRule>(new TConditionalExpressionRule(*this));
  }
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  bool KindMatchesClass() const override { return Get_Kind() == TConditionalFormatKind::Expression; }
  const char* ClassName() const noexcept override { return "TConditionalExpressionRule"; }

 protected:
  TConditionalExpressionRule(const TConditionalExpressionRule&) = default;

 private:
  UString FFormula;
};

class TConditionalCellIsRule : public TConditionalFormatStandardDefRule {
 public:
  TConditionalCellIsRule(int32_t priority, bool stopIfTrue, TConditionType conditionType, const UString& formula1,
                         const UString& formula2)
      : TConditionalFormatStandardDefRule(TConditionalFormatKind::CellIs, priority, stopIfTrue),
        FConditionType(conditionType), FFormula1(formula1), FFormula2(formula2) {}
  TConditionType Get_ConditionType() const { return FConditionType; }
  void Set_ConditionType(TConditionType v) { FConditionType = v; }
  const UString& Get_Formula1() const { return FFormula1; }
  void Set_Formula1(const UString& v) { FFormula1 = v; }
  const UString& Get_Formula2() const { return FFormula2; }
  void Set_Formula2(const UString& v) { FFormula2 = v; }
  std::shared_ptr<TConditionalFormatRule> Clone() const override {
    return std::shared_ptr<TConditionalCellIsRule>(new TConditionalCellIsRule(*this));
  }
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  bool KindMatchesClass() const override { return Get_Kind() == TConditionalFormatKind::CellIs; }
  const char* ClassName() const noexcept override { return "TConditionalCellIsRule"; }

 protected:
  TConditionalCellIsRule(const TConditionalCellIsRule&) = default;

 private:
  TConditionType FConditionType;
  UString FFormula1;
  UString FFormula2;
};

class TConditionalTopNRule : public TConditionalFormatStandardDefRule {
 public:
  TConditionalTopNRule(int32_t priority, bool stopIfTrue, int32_t rank, bool isBottom, bool isPercent)
      : TConditionalFormatStandardDefRule(TConditionalFormatKind::TopN, priority, stopIfTrue),
        FRank(rank), FIsBottom(isBottom), FIsPercent(isPercent) {}
  int32_t Get_Rank() const { return FRank; }
  void Set_Rank(int32_t v) { FRank = v; }
  bool Get_IsBottom() const { return FIsBottom; }
  void Set_IsBottom(bool v) { FIsBottom = v; }
  bool Get_IsPercent() const { return FIsPercent; }
  void Set_IsPercent(bool v) { FIsPercent = v; }
  std::shared_ptr<TConditionalFormatRule> Clone() const override {
    return std::shared_ptr<TConditionalTopNRule>(new TConditionalTopNRule(*this));
  }
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  bool KindMatchesClass() const override { return Get_Kind() == TConditionalFormatKind::TopN; }
  const char* ClassName() const noexcept override { return "TConditionalTopNRule"; }

 protected:
  TConditionalTopNRule(const TConditionalTopNRule&) = default;

 private:
  int32_t FRank;
  bool FIsBottom;
  bool FIsPercent;
};

class TConditionalTimePeriodRule : public TConditionalFormatStandardDefRule {
 public:
  TConditionalTimePeriodRule(int32_t priority, bool stopIfTrue, TTimePeriod timePeriod)
      : TConditionalFormatStandardDefRule(TConditionalFormatKind::TimePeriod, priority, stopIfTrue),
        FTimePeriod(timePeriod) {}
  TTimePeriod Get_TimePeriod() const { return FTimePeriod; }
  void Set_TimePeriod(TTimePeriod v) { FTimePeriod = v; }
  std::shared_ptr<TConditionalFormatRule> Clone() const override {
    return std::shared_ptr<TConditionalTimePeriodRule>(new TConditionalTimePeriodRule(*this));
  }
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  bool KindMatchesClass() const override { return Get_Kind() == TConditionalFormatKind::TimePeriod; }
  const char* ClassName() const noexcept override { return "TConditionalTimePeriodRule"; }

 protected:
  TConditionalTimePeriodRule(const TConditionalTimePeriodRule&) = default;

 private:
  TTimePeriod FTimePeriod;
};

class TConditionalAboveAverageRule : public TConditionalFormatStandardDefRule {
 public:
  TConditionalAboveAverageRule(int32_t priority, bool stopIfTrue, bool isBelowAverage, bool includeAverage,
                               int32_t stdDev)
      : TConditionalFormatStandardDefRule(TConditionalFormatKind::AboveAverage, priority, stopIfTrue),
        FIsBelowAverage(isBelowAverage), FIncludeAverage(includeAverage), FStdDev(stdDev) {}
  bool Get_IsBelowAverage() const { return FIsBelowAverage; }
  void Set_IsBelowAverage(bool v) { FIsBelowAverage = v; }
  bool Get_IncludeAverage() const { return FIncludeAverage; }
  void Set_IncludeAverage(bool v) { FIncludeAverage = v; }
  int32_t Get_StdDev() const { return FStdDev; }
  void Set_StdDev(int32_t v) { FStdDev = v; }
  std::shared_ptr<TConditionalFormatRule> Clone() const override {
    return std::shared_ptr<TConditionalAboveAverageRule>(new TConditionalAboveAverageRule(*this));
  }
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  bool KindMatchesClass() const override { return Get_Kind() == TConditionalFormatKind::AboveAverage; }
  const char* ClassName() const noexcept override { return "TConditionalAboveAverageRule"; }

 protected:
  TConditionalAboveAverageRule(const TConditionalAboveAverageRule&) = default;

 private:
  bool FIsBelowAverage;
  bool FIncludeAverage;
  int32_t FStdDev;
};

class TConditionalBaseTextRule : public TConditionalFormatStandardDefRule {
 public:
  TConditionalBaseTextRule(TConditionalFormatKind kind, int32_t priority, bool stopIfTrue, const UString& text)
      : TConditionalFormatStandardDefRule(kind, priority, stopIfTrue), FText(text) {}
  const UString& Get_Text() const { return FText; }
  void Set_Text(const UString& v) { FText = v; }
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalBaseTextRule"; }

 protected:
  TConditionalBaseTextRule(const TConditionalBaseTextRule&) = default;

 private:
  UString FText;
};

#define DEDODIV_CF_TEXT_RULE(Name, KindValue)                                                          \
  class Name : public TConditionalBaseTextRule {                                                       \
   public:                                                                                             \
    Name(int32_t priority, bool stopIfTrue, const UString& text)                                       \
        : TConditionalBaseTextRule(TConditionalFormatKind::KindValue, priority, stopIfTrue, text) {}   \
    std::shared_ptr<TConditionalFormatRule> Clone() const override {                                   \
      return std::shared_ptr<Name>(new Name(*this));                                                  \
    }                                                                                                  \
    bool KindMatchesClass() const override { return Get_Kind() == TConditionalFormatKind::KindValue; } \
    const char* ClassName() const noexcept override { return #Name; }                                  \
                                                                                                       \
   protected:                                                                                          \
    Name(const Name&) = default;                                                                       \
  };

DEDODIV_CF_TEXT_RULE(TConditionalContainsTextRule, ContainsText)
DEDODIV_CF_TEXT_RULE(TConditionalNotContainsTextRule, NotContainsText)
DEDODIV_CF_TEXT_RULE(TConditionalBeginsWithTextRule, BeginsWith)
DEDODIV_CF_TEXT_RULE(TConditionalEndsWithTextRule, EndsWith)

class TConditionalFormatValuesRule : public TConditionalFormatRule {
 public:
  TConditionalFormatValuesRule(TConditionalFormatKind kind, int32_t priority, bool stopIfTrue, const UString& formula)
      : TConditionalFormatRule(kind, priority, stopIfTrue), FFormula(formula) {}
  const UString& Get_Formula() const { return FFormula; }
  void Set_Formula(const UString& v) { FFormula = v; }
  // The owned definition of a colour scale, data bar or icon set.
  virtual TConditionalFormatDef* Definition() const = 0;
  TCondFmtError CheckIsValid() const override { return Definition()->CheckIsValid(); }
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatValuesRule"; }

 protected:
  TConditionalFormatValuesRule(const TConditionalFormatValuesRule&) = default;

 private:
  UString FFormula;
};

#define DEDODIV_CF_VALUES_RULE(Name, KindValue, DefClass)                                               \
  class Name : public TConditionalFormatValuesRule {                                                     \
   public:                                                                                               \
    Name(int32_t priority, const UString& formula)                                                       \
        : TConditionalFormatValuesRule(TConditionalFormatKind::KindValue, priority, false, formula) {}   \
    DefClass* Get_FormatDef() const { return FFormatDef.get(); }                                        \
    TConditionalFormatDef* Definition() const override { return FFormatDef.get(); }                     \
    std::shared_ptr<TConditionalFormatRule> Clone() const override {                                     \
      return std::shared_ptr<Name>(new Name(*this));                                                    \
    }                                                                                                    \
    bool KindMatchesClass() const override { return Get_Kind() == TConditionalFormatKind::KindValue; }   \
    const char* ClassName() const noexcept override { return #Name; }                                    \
                                                                                                         \
   protected:                                                                                            \
    Name(const Name& o)                                                                                  \
        : TConditionalFormatValuesRule(o),                                                               \
          FFormatDef(static_cast<DefClass*>(o.FFormatDef->Clone().release())) {}                         \
                                                                                                         \
   private:                                                                                              \
    std::unique_ptr<DefClass> FFormatDef = std::make_unique<DefClass>();                                 \
  };

DEDODIV_CF_VALUES_RULE(TConditionalColorScaleRule, ColorScale, TConditionalFormatDefColorScale)
DEDODIV_CF_VALUES_RULE(TConditionalDataBarRule, DataBar, TConditionalFormatDefDataBar)
DEDODIV_CF_VALUES_RULE(TConditionalIconSetRule, IconSet, TConditionalFormatDefIconSet)

#undef DEDODIV_CF_PLAIN_RULE
#undef DEDODIV_CF_TEXT_RULE
#undef DEDODIV_CF_VALUES_RULE

using IConditionalFormatRule = TConditionalFormatRule;
using IConditionalFormatStandardDefRule = TConditionalFormatStandardDefRule;
using IConditionalFormatValuesRule = TConditionalFormatValuesRule;
using IConditionalBaseTextRule = TConditionalBaseTextRule;
using IConditionalExpressionRule = TConditionalExpressionRule;
using IConditionalCellIsRule = TConditionalCellIsRule;
using IConditionalTopNRule = TConditionalTopNRule;
using IConditionalTimePeriodRule = TConditionalTimePeriodRule;
using IConditionalAboveAverageRule = TConditionalAboveAverageRule;
using IConditionalUniqueValuesRule = TConditionalUniqueValuesRule;
using IConditionalDuplicateValuesRule = TConditionalDuplicateValuesRule;
using IConditionalContainsBlanksRule = TConditionalContainsBlanksRule;
using IConditionalNotContainsBlanksRule = TConditionalNotContainsBlanksRule;
using IConditionalContainsErrorsRule = TConditionalContainsErrorsRule;
using IConditionalNotContainsErrorsRule = TConditionalNotContainsErrorsRule;
using IConditionalContainsTextRule = TConditionalContainsTextRule;
using IConditionalNotContainsTextRule = TConditionalNotContainsTextRule;
using IConditionalBeginsWithTextRule = TConditionalBeginsWithTextRule;
using IConditionalEndsWithTextRule = TConditionalEndsWithTextRule;
using IConditionalColorScaleRule = TConditionalColorScaleRule;
using IConditionalDataBarRule = TConditionalDataBarRule;
using IConditionalIconSetRule = TConditionalIconSetRule;
using IConditionalFormatRuleRef = std::shared_ptr<IConditionalFormatRule>;

// The factories the internal model builds public rules with.
std::shared_ptr<IConditionalExpressionRule> TConditionalExpressionRule_Create(int32_t priority, bool stopIfTrue,
                                                                              const UString& formula);
std::shared_ptr<IConditionalCellIsRule> TConditionalCellIsRule_Create(int32_t priority, bool stopIfTrue,
                                                                      TConditionType conditionType,
                                                                      const UString& formula1,
                                                                      const UString& formula2);
std::shared_ptr<IConditionalColorScaleRule> TConditionalColorScaleRule_Create(int32_t priority, const UString& formula);
std::shared_ptr<IConditionalDataBarRule> TConditionalDataBarRule_Create(int32_t priority, const UString& formula);
std::shared_ptr<IConditionalIconSetRule> TConditionalIconSetRule_Create(int32_t priority, const UString& formula);
std::shared_ptr<IConditionalTopNRule> TConditionalTopNRule_Create(int32_t priority, bool stopIfTrue, int32_t rank,
                                                                  bool isBottom, bool isPercent);
std::shared_ptr<IConditionalUniqueValuesRule> TConditionalUniqueValuesRule_Create(int32_t priority, bool stopIfTrue);
std::shared_ptr<IConditionalDuplicateValuesRule> TConditionalDuplicateValuesRule_Create(int32_t priority,
                                                                                        bool stopIfTrue);
std::shared_ptr<IConditionalContainsTextRule> TConditionalContainsTextRule_Create(int32_t priority, bool stopIfTrue,
                                                                                  const UString& text);
std::shared_ptr<IConditionalNotContainsTextRule> TConditionalNotContainsTextRule_Create(int32_t priority,
                                                                                        bool stopIfTrue,
                                                                                        const UString& text);
std::shared_ptr<IConditionalBeginsWithTextRule> TConditionalBeginsWithTextRule_Create(int32_t priority,
                                                                                      bool stopIfTrue,
                                                                                      const UString& text);
std::shared_ptr<IConditionalEndsWithTextRule> TConditionalEndsWithTextRule_Create(int32_t priority, bool stopIfTrue,
                                                                                  const UString& text);
std::shared_ptr<IConditionalContainsBlanksRule> TConditionalContainsBlanksRule_Create(int32_t priority,
                                                                                      bool stopIfTrue);
std::shared_ptr<IConditionalNotContainsBlanksRule> TConditionalNotContainsBlanksRule_Create(int32_t priority,
                                                                                            bool stopIfTrue);
std::shared_ptr<IConditionalContainsErrorsRule> TConditionalContainsErrorsRule_Create(int32_t priority,
                                                                                      bool stopIfTrue);
std::shared_ptr<IConditionalNotContainsErrorsRule> TConditionalNotContainsErrorsRule_Create(int32_t priority,
                                                                                            bool stopIfTrue);
std::shared_ptr<IConditionalTimePeriodRule> TConditionalTimePeriodRule_Create(int32_t priority, bool stopIfTrue,
                                                                              TTimePeriod timePeriod);
std::shared_ptr<IConditionalAboveAverageRule> TConditionalAboveAverageRule_Create(int32_t priority, bool stopIfTrue,
                                                                                  bool isBelowAverage,
                                                                                  bool includeAverage,
                                                                                  int32_t stdDev);

// Ranges are 1-based. Copies share the rule objects, as the API hands them.
struct TConditionalFormat {
  std::vector<IConditionalFormatRuleRef> Rules;
  std::vector<TXlsCellRange> Ranges;
  bool IsPivot = false;

  static TConditionalFormat Create(std::vector<TXlsCellRange> ranges, std::vector<IConditionalFormatRuleRef> rules,
                                   bool isPivot) {
    TConditionalFormat f;
    f.Ranges = std::move(ranges);
    f.Rules = std::move(rules);
    f.IsPivot = isPivot;
    return f;
  }
  // The first problem: ranges before rules; a missing rule counts as no rules.
  TCondFmtError CheckIsValid() const;
};

}  // namespace dedodiv
