#pragma once
// Thresholds of colour scales, data bars and icon sets as the sheet holds
// them: value objects with parsed formulas (relative references read from
// the sheet's first cell), their lists, and the three definitions an
// internal rule owns, with their conversions from and to the public model.
//
// A threshold is computed over the numbers of its rule's range and cached
// (CacheValue); CachedOk false means it could not be computed and the cell
// is drawn without the colour, bar or icon.
//
// The workbook is passed with the sheet (1-based) that formulas are parsed
// and evaluated on; printing takes the formula printer's cell and globals
// interfaces. Hash codes agree with Equals.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/condfmt/conditional_formats.h"
#include "spreadsheet/condfmt/cond_fmt_enums.h"
#include "spreadsheet/core/object_base.h"

namespace dedodiv {

class TDrawingWorkbook;
class TParsedTokenList;
class TSheetInfo;
class TDeletedRanges;
class IDeletedRangesNames;
class IFormulaPrintCells;
class IFormulaPrintGlobals;
struct TPendingStructRef;

// Where a threshold's formula is parsed, evaluated and printed.
struct TCondFmtContext {
  TDrawingWorkbook* Xls = nullptr;
  int32_t Sheet = 1;  // 1-based
  IFormulaPrintCells* Cells = nullptr;
  IFormulaPrintGlobals* Globals = nullptr;
  int32_t MaxStringConstantLen = 255;
  // While a file loads: where structured references of xlsx formulas go to
  // wait for their tables (read after the sheet's rules), which give them
  // their columns at the end of the load. Borrowed; none resolves them at
  // once.
  std::vector<TPendingStructRef>* StructRefs = nullptr;
};

class TConditionalFormatValueObjectDXF : public TDedoDivObject {
 public:
  TConditionalFormatValueObjectDXF();
  // Takes the token list over.
  TConditionalFormatValueObjectDXF(bool greaterThanOrEqual, TCfvoType voType, std::unique_ptr<TParsedTokenList> value,
                                   bool hasExternRefs);
  // Parses the text (SetValue).
  TConditionalFormatValueObjectDXF(const TCondFmtContext& ctx, bool greaterThanOrEqual, TCfvoType voType,
                                   const UString& value, int32_t baseRow, int32_t baseCol, bool isXlsx);
  ~TConditionalFormatValueObjectDXF() override;

  bool CachedOk = false;
  double CachedValue = 0;
  bool GreaterThanOrEqual = false;
  TCfvoType VoType = TCfvoType::Num;
  bool HasExternRefs = false;
  // A value of a file the parser refused, as written there (no "="),
  // written back as read.
  UString KeptValue;

  TParsedTokenList* Value() const { return FValue.get(); }
  void SetTokens(std::unique_ptr<TParsedTokenList> value);
  // An empty text changes nothing; isXlsx: the text has no leading "=".
  void SetValue(const TCondFmtContext& ctx, const UString& text, int32_t baseRow, int32_t baseCol, bool isXlsx);
  // The value printed from base cell (0, 0); empty without tokens.
  UString ValueText(const TCondFmtContext& ctx, bool xlsxText) const;
  std::unique_ptr<TConditionalFormatValueObject> ToPublicCFVO(const TCondFmtContext& ctx) const;
  static std::unique_ptr<TConditionalFormatValueObjectDXF> FromPublicCFVO(const TCondFmtContext& ctx,
                                                                          const TConditionalFormatValueObject& v);

  void CacheValue(const TCondFmtContext& ctx, double min, double max, std::span<const double> sorted);
  bool CalcValue(const TCondFmtContext& ctx, double min, double max, std::span<const double> sorted,
                 double& result) const;
  bool CalcFormula(const TCondFmtContext& ctx, int32_t baseRow, int32_t baseCol, double& result) const;
  bool GetCachedValue(double& value) const {
    value = CachedValue;
    return CachedOk;
  }
  // The threshold of a kind from its parameter p (valid when pOk), the
  // range's extremes and its sorted numbers.
  static bool Threshold(TCfvoType voType, bool pOk, double p, double min, double max, std::span<const double> sorted,
                        double& result);

  std::unique_ptr<TConditionalFormatValueObjectDXF> Clone(TSheetInfo& sheetInfo) const;
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatValueObjectDXF"; }

 private:
  std::unique_ptr<TParsedTokenList> FValue;
};

class TConditionalFormatValueListDXF : public TDedoDivObject {
 public:
  void Add(std::unique_ptr<TConditionalFormatValueObjectDXF> v) {
    if (v) FItems.push_back(std::move(v));
  }
  void Clear() { FItems.clear(); }
  int32_t Get_Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Count() const { return Get_Count(); }
  TConditionalFormatValueObjectDXF* Get_Item(int32_t index) const;
  // Takes every value object of source (which is left empty) in place of these.
  void MoveFrom(TConditionalFormatValueListDXF* source);
  void CopyTo(const TCondFmtContext& ctx, TConditionalFormatValueList& target, int32_t firstIndex) const;
  void CopyFrom(const TCondFmtContext& ctx, const TConditionalFormatValueList* source, bool clearFirst);
  std::unique_ptr<TConditionalFormatValueListDXF> Clone(TSheetInfo& sheetInfo) const;
  bool HasExternRefs() const;
  void UpdateDeletedRanges(TDeletedRanges& deletedRanges, IDeletedRangesNames& names);
  // Caches every threshold, in order.
  void CacheValues(const TCondFmtContext& ctx, double min, double max, std::span<const double> sorted);
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatValueListDXF"; }

 private:
  std::vector<std::unique_ptr<TConditionalFormatValueObjectDXF>> FItems;
};

class TConditionalFormatValueAndColorListDXF : public TDedoDivObject {
 public:
  TConditionalFormatValueListDXF Values;
  TConditionalFormatColorList Colors;
  std::unique_ptr<TConditionalFormatValueAndColorListDXF> Clone(TSheetInfo& sheetInfo) const;
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatValueAndColorListDXF"; }
};

class TConditionalFormatDefColorScaleDXF : public TDedoDivObject {
 public:
  TConditionalFormatValueAndColorListDXF ValuesAndColors;

  static std::unique_ptr<TConditionalFormatDefColorScaleDXF> FromPublicColorScale(const TCondFmtContext& ctx,
                                                                                 const TConditionalFormatDef* def);
  void ToPublicColorScale(const TCondFmtContext& ctx, TConditionalColorScaleRule& rule) const;
  std::unique_ptr<TConditionalFormatDefColorScaleDXF> Clone(TSheetInfo& sheetInfo) const;
  bool HasExternRefs() const { return ValuesAndColors.Values.HasExternRefs(); }
  void UpdateDeletedRanges(TDeletedRanges& d, IDeletedRangesNames& n) { ValuesAndColors.Values.UpdateDeletedRanges(d, n); }
  TConditionalFormatValueListDXF& ValueList() { return ValuesAndColors.Values; }
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatDefColorScaleDXF"; }
};

class TConditionalFormatDefDataBarDXF : public TDedoDivObject {
 public:
  TConditionalFormatValueListDXF Values;
  TDataBarColors Colors;
  int32_t MaxLength = 0;
  int32_t MinLength = 0;
  bool ShowValues = false;
  bool HasBorders = false;
  bool IsGradient = false;
  TDataBarDirection Direction = TDataBarDirection::Context;
  bool IsNegativeBarColorSameAsPositive = false;
  bool IsNegativeBarBorderColorSameAsPositive = false;
  TDataBarAxisPosition AxisPosition = TDataBarAxisPosition::Automatic;
  // The lengths a file's base form gave when its 2010 form gave others
  // (programs reading only the base form show these); -1: none apart.
  int32_t BaseMinLength = -1;
  int32_t BaseMaxLength = -1;
  // Whether the base form showed the cell values, when its 2010 form said
  // otherwise; -1: none apart.
  int32_t BaseShowValues = -1;

  static std::unique_ptr<TConditionalFormatDefDataBarDXF> FromPublicDataBar(const TCondFmtContext& ctx,
                                                                           const TConditionalFormatDef* def);
  // The internal value object for a public one; none gives an empty one of the given type.
  static std::unique_ptr<TConditionalFormatValueObjectDXF> ToPublicCFVO(const TCondFmtContext& ctx,
                                                                        const TConditionalFormatValueObject* v,
                                                                        TCfvoType autoType);
  void ToPublicDataBar(const TCondFmtContext& ctx, TConditionalDataBarRule& rule) const;
  std::unique_ptr<TConditionalFormatDefDataBarDXF> Clone(TSheetInfo& sheetInfo) const;
  bool HasExternRefs() const { return Values.HasExternRefs(); }
  void UpdateDeletedRanges(TDeletedRanges& d, IDeletedRangesNames& n) { Values.UpdateDeletedRanges(d, n); }
  TConditionalFormatValueListDXF& ValueList() { return Values; }
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatDefDataBarDXF"; }
};

class TConditionalFormatDefIconSetDXF : public TDedoDivObject {
 public:
  TConditionalFormatValueListDXF Values;
  TCondFmtIconSet IconSet = TCondFmtIconSet::None;
  std::vector<TConditionalFormatCustomIconDef> CustomIcons;
  bool Reverse = false;
  bool ShowValues = false;

  bool Get_IsCustom() const { return !CustomIcons.empty(); }
  static std::unique_ptr<TConditionalFormatDefIconSetDXF> FromPublicIconSet(const TCondFmtContext& ctx,
                                                                           const TConditionalFormatDef* def);
  void ToPublicIconSet(const TCondFmtContext& ctx, TConditionalIconSetRule& rule) const;
  std::unique_ptr<TConditionalFormatDefIconSetDXF> Clone(TSheetInfo& sheetInfo) const;
  bool HasExternRefs() const { return Values.HasExternRefs(); }
  void UpdateDeletedRanges(TDeletedRanges& d, IDeletedRangesNames& n) { Values.UpdateDeletedRanges(d, n); }
  TConditionalFormatValueListDXF& ValueList() { return Values; }
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TConditionalFormatDefIconSetDXF"; }
};

}  // namespace dedodiv
