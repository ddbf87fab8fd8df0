// The internal conditional-format rule: construction per kind, conversion
// from and to the public model, its differential format, formula texts,
// the 2010-extension decisions, reference upkeep, order and copy.

#include "spreadsheet/condfmt/cond_fmt_rule_dxf.h"

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

using Rule = TConditionalFormatRuleDXF;
using K = TConditionalFormatKind;

namespace {

[[noreturn]] void InvalidCF() { XlsMessages::ThrowException(TXlsErr::ErrInvalidCF); }

const TStrDataToken* OnlyString(const TParsedTokenList* tokens) {
  if (tokens == nullptr || tokens->Count() != 1) return nullptr;
  return dynamic_cast<const TStrDataToken*>(tokens->GetToken(0));
}

}  // namespace

Rule::TConditionalFormatRuleDXF(TConditionalFormatKind kind, const UString& id, int32_t dxfId, int32_t priority,
                                bool stopIfTrue)
    : Kind(kind), DxfId(dxfId), Priority(priority), StopIfTrue(stopIfTrue), ID(id) {}

Rule::~TConditionalFormatRuleDXF() = default;

// --- constructors of the kinds ---

std::unique_ptr<Rule> Rule::CreateExpression(const TCondFmtContext& ctx, const UString& id, int32_t dxfId,
                                             int32_t priority, bool stopIfTrue, const UString& formula1,
                                             const UString& formula2, int32_t baseRow, int32_t baseCol, bool isXlsx) {
  auto r = std::make_unique<Rule>(K::Expression, id, dxfId, priority, stopIfTrue);
  bool ext1 = false, ext2 = false;
  r->Formula1 = GetFormulaTokens(ctx, formula1, baseRow, baseCol, isXlsx, ext1);
  r->Formula2 = GetFormulaTokens(ctx, formula2, baseRow, baseCol, isXlsx, ext2);
  r->HasExternRefs = ext1 || ext2;
  return r;
}

std::unique_ptr<Rule> Rule::CreateCellIs(const TCondFmtContext& ctx, const UString& id, int32_t dxfId,
                                         int32_t priority, bool stopIfTrue, TConditionType conditionType,
                                         const UString& formula1, const UString& formula2, int32_t baseRow,
                                         int32_t baseCol, bool isXlsx) {
  auto r = CreateExpression(ctx, id, dxfId, priority, stopIfTrue, formula1, formula2, baseRow, baseCol, isXlsx);
  r->Kind = K::CellIs;
  r->ConditionType = conditionType;
  return r;
}

std::unique_ptr<Rule> Rule::CreateColorScale(const TCondFmtContext& ctx, const UString& id, int32_t dxfId,
                                             int32_t priority, bool stopIfTrue, const UString& formula,
                                             std::unique_ptr<TConditionalFormatDefColorScaleDXF> def, int32_t baseRow,
                                             int32_t baseCol, bool isXlsx) {
  auto r = std::make_unique<Rule>(K::ColorScale, id, dxfId, priority, stopIfTrue);
  r->Formula1 = GetFormulaTokens(ctx, formula, baseRow, baseCol, isXlsx, r->HasExternRefs);
  r->ColorScaleFormat = std::move(def);
  return r;
}

std::unique_ptr<Rule> Rule::CreateDataBar(const TCondFmtContext& ctx, const UString& id, int32_t dxfId,
                                          int32_t priority, bool stopIfTrue, const UString& formula,
                                          std::unique_ptr<TConditionalFormatDefDataBarDXF> def, int32_t baseRow,
                                          int32_t baseCol, bool isXlsx) {
  auto r = std::make_unique<Rule>(K::DataBar, id, dxfId, priority, stopIfTrue);
  r->Formula1 = GetFormulaTokens(ctx, formula, baseRow, baseCol, isXlsx, r->HasExternRefs);
  r->DataBarFormat = std::move(def);
  return r;
}

std::unique_ptr<Rule> Rule::CreateIconSet(const TCondFmtContext& ctx, const UString& id, int32_t dxfId,
                                          int32_t priority, bool stopIfTrue, const UString& formula,
                                          std::unique_ptr<TConditionalFormatDefIconSetDXF> def, int32_t baseRow,
                                          int32_t baseCol, bool isXlsx) {
  auto r = std::make_unique<Rule>(K::IconSet, id, dxfId, priority, stopIfTrue);
  r->Formula1 = GetFormulaTokens(ctx, formula, baseRow, baseCol, isXlsx, r->HasExternRefs);
  r->IconSetFormat = std::move(def);
  return r;
}

std::unique_ptr<Rule> Rule::CreateTopN(TConditionalFormatKind kind, const UString& id, int32_t dxfId, int32_t priority,
                                       bool stopIfTrue, int32_t rank, bool isBottom, bool isPercent) {
  auto r = std::make_unique<Rule>(kind, id, dxfId, priority, stopIfTrue);
  r->Rank = rank;
  r->IsBottom = isBottom;
  r->IsPercent = isPercent;
  return r;
}

std::unique_ptr<Rule> Rule::CreateText(const TCondFmtContext& ctx, TConditionalFormatKind kind, const UString& id,
                                       int32_t dxfId, int32_t priority, bool stopIfTrue, const UString& text,
                                       int32_t baseRow, int32_t baseCol, bool isXlsx, bool textIsString) {
  auto r = std::make_unique<Rule>(kind, id, dxfId, priority, stopIfTrue);
  if (textIsString) {
    std::vector<TBaseParsedToken*> one{new TStrDataToken(text, UString(), false)};
    r->Formula1 = std::make_unique<TParsedTokenList>(std::move(one));
  } else {
    r->Formula1 = GetFormulaTokens(ctx, text, baseRow, baseCol, isXlsx, r->HasExternRefs);
  }
  return r;
}

std::unique_ptr<Rule> Rule::CreateTimePeriod(const UString& id, int32_t dxfId, int32_t priority, bool stopIfTrue,
                                             TTimePeriod timePeriod) {
  auto r = std::make_unique<Rule>(K::TimePeriod, id, dxfId, priority, stopIfTrue);
  r->TimePeriod = timePeriod;
  return r;
}

std::unique_ptr<Rule> Rule::CreateAverage(const UString& id, int32_t dxfId, int32_t priority, bool stopIfTrue,
                                          bool isBelowAverage, bool includeAverage, int32_t stdDev) {
  auto r = std::make_unique<Rule>(K::AboveAverage, id, dxfId, priority, stopIfTrue);
  r->IsBelowAverage = isBelowAverage;
  r->IncludeAverage = includeAverage;
  r->StdDev = stdDev;
  return r;
}

// --- public model ---

std::unique_ptr<Rule> Rule::FromPublicRule(const IConditionalFormatRule* rule, const TCondFmtContext& ctx,
                                           const TCondFmtFormatLists& lists) {
  if (rule == nullptr || !rule->KindMatchesClass()) InvalidCF();
  const int32_t priority = rule->Get_Priority();
  const bool stop = rule->Get_StopIfTrue();
  const K kind = rule->Get_Kind();
  auto dxfOf = [&](const IConditionalFormatRule* r) {
    return GetFormatDXF(static_cast<const TConditionalFormatStandardDefRule*>(r)->Get_FormatDef(), lists);
  };
  switch (kind) {
    case K::Expression: {
      auto* r = static_cast<const TConditionalExpressionRule*>(rule);
      auto result = CreateExpression(ctx, UString(), -1, priority, stop, r->Get_Formula(), UString(), 0, 0, false);
      result->DxfId = dxfOf(rule);
      return result;
    }
    case K::CellIs: {
      auto* r = static_cast<const TConditionalCellIsRule*>(rule);
      auto result = CreateCellIs(ctx, UString(), -1, priority, stop, r->Get_ConditionType(), r->Get_Formula1(),
                                 r->Get_Formula2(), 0, 0, false);
      result->DxfId = dxfOf(rule);
      return result;
    }
    case K::ColorScale: {
      auto* r = static_cast<const TConditionalColorScaleRule*>(rule);
      return CreateColorScale(ctx, UString(), -1, priority, stop, r->Get_Formula(),
                              TConditionalFormatDefColorScaleDXF::FromPublicColorScale(ctx, r->Get_FormatDef()), 0, 0,
                              false);
    }
    case K::DataBar: {
      auto* r = static_cast<const TConditionalDataBarRule*>(rule);
      return CreateDataBar(ctx, UString(), -1, priority, stop, r->Get_Formula(),
                           TConditionalFormatDefDataBarDXF::FromPublicDataBar(ctx, r->Get_FormatDef()), 0, 0, false);
    }
    case K::IconSet: {
      auto* r = static_cast<const TConditionalIconSetRule*>(rule);
      return CreateIconSet(ctx, UString(), -1, priority, stop, r->Get_Formula(),
                           TConditionalFormatDefIconSetDXF::FromPublicIconSet(ctx, r->Get_FormatDef()), 0, 0, false);
    }
    case K::TopN: {
      auto* r = static_cast<const TConditionalTopNRule*>(rule);
      return CreateTopN(K::TopN, UString(), dxfOf(rule), priority, stop, r->Get_Rank(), r->Get_IsBottom(),
                        r->Get_IsPercent());
    }
    case K::UniqueValues:
    case K::DuplicateValues:
    case K::ContainsBlanks:
    case K::NotContainsBlanks:
    case K::ContainsErrors:
    case K::NotContainsErrors:
      return std::make_unique<Rule>(kind, UString(), dxfOf(rule), priority, stop);
    case K::ContainsText:
    case K::NotContainsText:
    case K::BeginsWith:
    case K::EndsWith: {
      auto* r = static_cast<const TConditionalBaseTextRule*>(rule);
      const UString& text = r->Get_Text();
      auto result = CreateText(ctx, kind, UString(), -1, priority, stop, text, 0, 0, false, !StringIsFormula(text));
      result->DxfId = dxfOf(rule);
      return result;
    }
    case K::TimePeriod: {
      auto* r = static_cast<const TConditionalTimePeriodRule*>(rule);
      return CreateTimePeriod(UString(), dxfOf(rule), priority, stop, r->Get_TimePeriod());
    }
    case K::AboveAverage: {
      auto* r = static_cast<const TConditionalAboveAverageRule*>(rule);
      return CreateAverage(UString(), dxfOf(rule), priority, stop, r->Get_IsBelowAverage(), r->Get_IncludeAverage(),
                           r->Get_StdDev());
    }
  }
  InvalidCF();
}

IConditionalFormatRuleRef Rule::ToPublicRule(const TCondFmtContext& ctx, const TCondFmtFormatLists& lists) const {
  auto f1 = [&] { return Formula1Text(ctx, 0, 0, false); };
  std::shared_ptr<TConditionalFormatStandardDefRule> std;
  switch (Kind) {
    case K::Expression:
      std = TConditionalExpressionRule_Create(Priority, StopIfTrue, f1());
      break;
    case K::CellIs:
      std = TConditionalCellIsRule_Create(Priority, StopIfTrue, ConditionType, f1(), Formula2Text(ctx, 0, 0, false));
      break;
    case K::ColorScale: {
      auto r = TConditionalColorScaleRule_Create(Priority, f1());
      if (ColorScaleFormat) ColorScaleFormat->ToPublicColorScale(ctx, *r);
      return r;
    }
    case K::DataBar: {
      auto r = TConditionalDataBarRule_Create(Priority, f1());
      if (DataBarFormat) DataBarFormat->ToPublicDataBar(ctx, *r);
      return r;
    }
    case K::IconSet: {
      auto r = TConditionalIconSetRule_Create(Priority, f1());
      if (IconSetFormat) IconSetFormat->ToPublicIconSet(ctx, *r);
      return r;
    }
    case K::TopN:
      std = TConditionalTopNRule_Create(Priority, StopIfTrue, Rank, IsBottom, IsPercent);
      break;
    case K::UniqueValues:
      std = TConditionalUniqueValuesRule_Create(Priority, StopIfTrue);
      break;
    case K::DuplicateValues:
      std = TConditionalDuplicateValuesRule_Create(Priority, StopIfTrue);
      break;
    case K::ContainsText:
      std = TConditionalContainsTextRule_Create(Priority, StopIfTrue, Formula1TextOrString(ctx, 0, 0, false));
      break;
    case K::NotContainsText:
      std = TConditionalNotContainsTextRule_Create(Priority, StopIfTrue, Formula1TextOrString(ctx, 0, 0, false));
      break;
    case K::BeginsWith:
      std = TConditionalBeginsWithTextRule_Create(Priority, StopIfTrue, Formula1TextOrString(ctx, 0, 0, false));
      break;
    case K::EndsWith:
      std = TConditionalEndsWithTextRule_Create(Priority, StopIfTrue, Formula1TextOrString(ctx, 0, 0, false));
      break;
    case K::ContainsBlanks:
      std = TConditionalContainsBlanksRule_Create(Priority, StopIfTrue);
      break;
    case K::NotContainsBlanks:
      std = TConditionalNotContainsBlanksRule_Create(Priority, StopIfTrue);
      break;
    case K::ContainsErrors:
      std = TConditionalContainsErrorsRule_Create(Priority, StopIfTrue);
      break;
    case K::NotContainsErrors:
      std = TConditionalNotContainsErrorsRule_Create(Priority, StopIfTrue);
      break;
    case K::TimePeriod:
      std = TConditionalTimePeriodRule_Create(Priority, StopIfTrue, TimePeriod);
      break;
    case K::AboveAverage:
      std = TConditionalAboveAverageRule_Create(Priority, StopIfTrue, IsBelowAverage, IncludeAverage, StdDev);
      break;
  }
  if (!std) InvalidCF();
  FormatDefault(lists, *std);
  return std;
}

uint16_t Rule::GetApplyFontStyle(bool boldAndItalic, bool strikeout, bool subSuperscript) {
  uint16_t r = 0;
  if (boldAndItalic) r |= 1 | 2;
  if (strikeout) r |= 4;
  if (subSuperscript) r |= 8 | 16;
  return r;
}

int32_t Rule::GetFormatDXF(const TConditionalFormatDef* def, const TCondFmtFormatLists& lists) {
  if (def == nullptr) return -1;
  auto* d = dynamic_cast<const TConditionalFormatDefStandard*>(def);
  if (d == nullptr) InvalidCF();
  if (lists.Dxfs == nullptr) return -1;
  auto record = std::make_unique<TDXFRecord>();
  if (d->HasFontBlock()) {
    // The name is a placeholder that is never applied.
    record->Font = TZozFont::Create(u".", d->Font.Size20, d->Font.Color, d->Font.Style, d->Font.Underline, 0, 0,
                                    TFontScheme::None);
    TZozApplyFont mask = TZozApplyFont::Create();
    mask.Size20 = d->ApplyFont.FSize20;
    mask.Color = d->ApplyFont.FColor;
    mask.StyleEx = TZozFontStyleSet::FromBits(
        GetApplyFontStyle(d->ApplyFont.FBoldAndItalic, d->ApplyFont.FStrikeout, d->ApplyFont.FSubSuperscript));
    mask.Underline = d->ApplyFont.FUnderline;
    record->ApplyFont = mask;
  }
  if (d->Get_ApplyNumericFormat() && !d->Get_NumericFormat().empty() && lists.Formats != nullptr) {
    // The format may be one a file stated longer than a new one may be.
    const int32_t id = lists.Formats->AddFormatAsRead(d->Get_NumericFormat());
    record->SetFormat(TFormatRecord::AsRead(d->Get_NumericFormat(), id));
  }
  record->ApplyFill = d->ApplyFill;
  record->Fill = d->Fill.Clone();
  if (d->HasBorderBlock()) {
    record->EnsureBorders();  // an apply mask with a value and nothing applied yet
    record->Borders = TZozBorders::Create();
    record->ApplyBorders.Left = d->ApplyBorders.FLeft;
    record->Borders.Left = d->Borders.Left;
    record->ApplyBorders.Top = d->ApplyBorders.FTop;
    record->Borders.Top = d->Borders.Top;
    record->ApplyBorders.Bottom = d->ApplyBorders.FBottom;
    record->Borders.Bottom = d->Borders.Bottom;
    record->ApplyBorders.Right = d->ApplyBorders.FRight;
    record->Borders.Right = d->Borders.Right;
  }
  bool existed = false;
  return lists.Dxfs->AddIfNotExists(record, existed);  // an equal record already there keeps its place
}

void Rule::FormatDefault(const TCondFmtFormatLists& lists, TConditionalFormatStandardDefRule& rule) const {
  if (DxfId < 0 || lists.Dxfs == nullptr || DxfId >= lists.Dxfs->Count()) return;
  const TDXFRecord* dxf = lists.Dxfs->Item(DxfId);
  if (dxf == nullptr) return;
  TConditionalFormatDefStandard& def = *rule.Get_FormatDef();
  if (dxf->ApplyFont.HasValue() && !dxf->Font.IsNull()) {
    def.ApplyFont.FSize20 = dxf->ApplyFont.Size20;
    def.Font.Size20 = dxf->Font.FSize20;
    def.ApplyFont.FColor = dxf->ApplyFont.Color;
    def.Font.Color = dxf->Font.FColor;
    def.ApplyFont.FBoldAndItalic = dxf->ApplyFont.HasStyleBoldAndItalic();
    def.ApplyFont.FStrikeout = dxf->ApplyFont.HasStyleStrikeout();
    def.ApplyFont.FSubSuperscript = dxf->ApplyFont.HasStyleSubSuperscript();
    def.Font.Style = dxf->Font.FStyle;
    def.ApplyFont.FUnderline = dxf->ApplyFont.Underline;
    def.Font.Underline = dxf->Font.FUnderline;
  }
  def.Set_ApplyNumericFormat(dxf->Format != nullptr);
  if (dxf->Format) def.Set_NumericFormat(dxf->Format->FormatDef());
  def.ApplyFill = dxf->ApplyFill;
  def.Fill = dxf->Fill.Clone();
  if (dxf->ApplyBorders.HasValue() && dxf->Borders.HasValue()) {
    def.ApplyBorders.FLeft = dxf->ApplyBorders.Left;
    def.Borders.Left = dxf->Borders.Left;
    def.ApplyBorders.FRight = dxf->ApplyBorders.Right;
    def.Borders.Right = dxf->Borders.Right;
    def.ApplyBorders.FTop = dxf->ApplyBorders.Top;
    def.Borders.Top = dxf->Borders.Top;
    def.ApplyBorders.FBottom = dxf->ApplyBorders.Bottom;
    def.Borders.Bottom = dxf->Borders.Bottom;
  }
}

void Rule::ModifyFormatDXF(const TCondFmtFormatLists& lists, TZozFormat& format) const {
  if (DxfId < 0 || lists.Dxfs == nullptr || DxfId >= lists.Dxfs->Count()) return;
  const TDXFRecord* dxf = lists.Dxfs->Item(DxfId);
  if (dxf == nullptr) return;
  if (dxf->ApplyFont.HasValue()) dxf->ModifyFont(format.Font);
  if (dxf->ApplyBorders.HasValue()) dxf->ModifyBorders(format.Borders);
  if (dxf->HasAnyFill()) dxf->ModifyPattern(format.FillPattern);
  if (dxf->Format) format.Format = dxf->Format->FormatDef();
}

bool Rule::HasNumericBlock(const TDXFRecordList& dxfs) const {
  if (DxfId < 0 || DxfId >= dxfs.Count()) return false;
  const TDXFRecord* dxf = dxfs.Item(DxfId);
  return dxf != nullptr && dxf->Format != nullptr;
}

// --- formulas ---

std::unique_ptr<TParsedTokenList> Rule::GetFormulaTokens(const TCondFmtContext& ctx, const UString& text,
                                                         int32_t baseRow, int32_t baseCol, bool isXlsx,
                                                         bool& hasExternRefs) {
  if (text.empty()) return nullptr;
  if (ctx.Xls == nullptr) throw EDedoDivException(u"A workbook is needed to read a conditional-format formula.");
  TFormulaConvertTextToInternal parser(ctx.Xls, ctx.Sheet, true, isXlsx ? u"=" + text : text, true, true);
  if (isXlsx) parser.SetReadingXlsx(ctx.StructRefs);
  parser.SetReadingCFsOrDVs();
  parser.SetStartForRelativeRefs(baseRow, baseCol);
  parser.Parse();
  std::unique_ptr<TParsedTokenList> tokens = parser.GetTokens();
  if (!tokens) TZozMessages::ThrowException(TZozErr::ErrInternal);
  if (TTokenManipulator::HasExternRefs(*tokens, false)) hasExternRefs = true;
  return tokens;
}

bool Rule::StringIsFormula(const UString& s) {
  const UString& start = TFormulaMessages::TokenString(TFormulaToken::fmStartFormula);
  return !s.empty() && s.compare(0, start.size(), start) == 0;
}

UString Rule::GenericFormulaText(const TParsedTokenList* tokens, const TCondFmtContext& ctx, int32_t row, int32_t col,
                                 bool xlsxText) {
  if (tokens == nullptr) return UString();
  return TFormulaConvertInternalToText::AsString(const_cast<TParsedTokenList&>(*tokens), row, col, ctx.Cells,
                                                 ctx.Globals, ctx.MaxStringConstantLen, xlsxText, true, false, false,
                                                 TWState{});
}

UString Rule::Formula1TextOrString(const TCondFmtContext& ctx, int32_t row, int32_t col, bool xlsxText) const {
  // An empty text stays empty rather than turning into the formula ="".
  if (const TStrDataToken* s = OnlyString(Formula1.get()); s != nullptr && !StringIsFormula(s->GetData()))
    return s->GetData();
  return Formula1Text(ctx, row, col, xlsxText);
}

bool Rule::IsEmptyFormula1() const { return Formula1 == nullptr || Formula1->Count() == 0; }
bool Rule::IsEmptyFormula2() const { return Formula2 == nullptr || Formula2->Count() == 0; }

// --- saving decisions ---

bool Rule::IsIconSet2010(TCondFmtIconSet iconSet) {
  return iconSet == TCondFmtIconSet::None || iconSet == TCondFmtIconSet::Set3Triangles ||
         iconSet == TCondFmtIconSet::Set3Stars || iconSet == TCondFmtIconSet::Set5Boxes;
}

bool Rule::RuleNeeds2010() const {
  if (HasExternRefs) return true;
  switch (Kind) {
    case K::ColorScale:
      return ColorScaleFormat && ColorScaleFormat->HasExternRefs();
    case K::DataBar:
      return true;
    case K::IconSet:
      if (!IconSetFormat) return false;
      return IconSetFormat->HasExternRefs() || IconSetFormat->Get_IsCustom() || IsIconSet2010(IconSetFormat->IconSet);
    case K::ContainsText:
    case K::NotContainsText:
    case K::BeginsWith:
    case K::EndsWith:
      if (!Formula1) return false;
      if (const TStrDataToken* s = OnlyString(Formula1.get())) return StringIsFormula(s->GetData());
      return true;
    default:
      return false;
  }
}

bool Rule::NeedsToBeSaved(bool in2010List) const {
  if (Kind == K::DataBar) {
    if (in2010List) return true;
    return !(HasExternRefs || (DataBarFormat && DataBarFormat->HasExternRefs()));
  }
  return RuleNeeds2010() == in2010List;
}

bool Rule::NeedsToBeCopied() const {
  switch (Kind) {
    case K::ColorScale:
    case K::DataBar:
    case K::IconSet:
    case K::TopN:
    case K::UniqueValues:
    case K::DuplicateValues:
    case K::AboveAverage:
      return true;
    default:
      return false;
  }
}

void Rule::MixWith2010(TConditionalFormatRuleDXF* twin) {
  if (twin == nullptr || twin == this || twin->Kind != Kind) return;
  if (Kind == K::DataBar && DataBarFormat && twin->DataBarFormat) {
    TConditionalFormatDefDataBarDXF& a = *DataBarFormat;
    TConditionalFormatDefDataBarDXF& b = *twin->DataBarFormat;
    a.HasBorders = b.HasBorders;
    a.IsGradient = b.IsGradient;
    a.Direction = b.Direction;
    a.IsNegativeBarColorSameAsPositive = b.IsNegativeBarColorSameAsPositive;
    a.IsNegativeBarBorderColorSameAsPositive = b.IsNegativeBarBorderColorSameAsPositive;
    a.AxisPosition = b.AxisPosition;
    a.Colors.BorderColor = b.Colors.BorderColor;
    a.Colors.NegativeFillColor = b.Colors.NegativeFillColor;
    a.Colors.NegativeBorderColor = b.Colors.NegativeBorderColor;
    a.Colors.AxisColor = b.Colors.AxisColor;
    a.Values.MoveFrom(&b.Values);
    if (a.MinLength != b.MinLength || a.MaxLength != b.MaxLength) {
      a.BaseMinLength = a.MinLength;
      a.BaseMaxLength = a.MaxLength;
    }
    a.MinLength = b.MinLength;
    a.MaxLength = b.MaxLength;
    if (a.ShowValues != b.ShowValues) a.BaseShowValues = a.ShowValues ? 1 : 0;
    a.ShowValues = b.ShowValues;
  } else if (Kind == K::IconSet && IconSetFormat && twin->IconSetFormat) {
    IconSetFormat->IconSet = twin->IconSetFormat->IconSet;
    IconSetFormat->CustomIcons = twin->IconSetFormat->CustomIcons;
  }
}

// --- reference upkeep ---

template <class F>
void Rule::ForEachTokenList(F&& f) {
  if (Formula1) f(*Formula1);
  if (Formula2) f(*Formula2);
  auto values = [&](TConditionalFormatValueListDXF& list) {
    for (int32_t i = 0; i < list.Count(); ++i)
      if (TParsedTokenList* t = list.Get_Item(i)->Value()) f(*t);
  };
  if (ColorScaleFormat) values(ColorScaleFormat->ValueList());
  if (DataBarFormat) values(DataBarFormat->ValueList());
  if (IconSetFormat) values(IconSetFormat->ValueList());
}

void Rule::ArrangeInsertRange(const TXlsCellRange& range, int32_t baseRow, int32_t baseCol, int32_t rowCount,
                              int32_t colCount, TSheetInfo& sheetInfo) {
  try {
    ForEachTokenList([&](TParsedTokenList& t) {
      TTokenManipulator::ArrangeInsertAndCopyRange(t, range, baseRow, baseCol, rowCount, colCount, 0, 0, sheetInfo,
                                                   true, nullptr);
    });
  } catch (const ETokenException& e) {
    XlsMessages::ThrowException(TXlsErr::ErrBadCF, {e.Token()});
  }
}

void Rule::ArrangeMoveRange(const TXlsCellRange& range, int32_t baseRow, int32_t baseCol, int32_t newRow,
                            int32_t newCol, TSheetInfo& sheetInfo) {
  try {
    ForEachTokenList([&](TParsedTokenList& t) {
      TTokenManipulator::ArrangeMoveRange(t, range, baseRow, baseCol, newRow, newCol, sheetInfo, nullptr);
    });
  } catch (const ETokenException& e) {
    XlsMessages::ThrowException(TXlsErr::ErrBadCF, {e.Token()});
  }
}

void Rule::ArrangeRelativeRefs(int32_t rowOffset, int32_t colOffset) {
  ForEachTokenList([&](TParsedTokenList& t) {
    TTokenManipulator::ArrangeRelativeRefs(t, rowOffset, colOffset, TGridSize::Grid2007);
  });
}

void Rule::ArrangeCopySheet(TSheetInfo& sheetInfo) {
  ForEachTokenList([&](TParsedTokenList& t) { TTokenManipulator::ArrangeInsertSheets(t, sheetInfo); });
}

void Rule::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  ForEachTokenList([&](TParsedTokenList& t) { t.ArrangeRenameTable(oldName, newName); });
}

void Rule::UpdateDeletedRanges(TDeletedRanges& deletedRanges) {
  ForEachTokenList([&](TParsedTokenList& t) {
    TTokenManipulator::UpdateDeletedRanges(t, deletedRanges, deletedRanges.Names());
  });
}

int32_t Rule::CompareTo(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const Rule*>(other);
  if (b == nullptr) return -1;
  return Priority < b->Priority ? -1 : (Priority > b->Priority ? 1 : 0);
}

std::unique_ptr<Rule> Rule::Clone(TSheetInfo& sheetInfo) const {
  auto r = std::make_unique<Rule>(Kind, ID, DxfId, Priority, StopIfTrue);
  r->HasExternRefs = HasExternRefs;
  r->TopNValueInRange = TopNValueInRange;
  r->AverageValueInRange = AverageValueInRange;
  r->AverageValueInRangeValid = AverageValueInRangeValid;
  r->StdDevValueInRange = StdDevValueInRange;
  r->Duplicates = Duplicates;  // shared: it lives as long as either store holds it
  r->ConditionType = ConditionType;
  r->IsBottom = IsBottom;
  r->IsPercent = IsPercent;
  r->Rank = Rank;
  r->TimePeriod = TimePeriod;
  r->IsBelowAverage = IsBelowAverage;
  r->IncludeAverage = IncludeAverage;
  r->StdDev = StdDev;
  r->KeptFormula1 = KeptFormula1;
  r->KeptFormula2 = KeptFormula2;
  r->FromCFRecord = FromCFRecord;
  if (DataBarFormat) r->DataBarFormat = DataBarFormat->Clone(sheetInfo);
  if (IconSetFormat) r->IconSetFormat = IconSetFormat->Clone(sheetInfo);
  if (ColorScaleFormat) r->ColorScaleFormat = ColorScaleFormat->Clone(sheetInfo);
  for (auto [from, to] : {std::pair{&Formula1, &r->Formula1}, std::pair{&Formula2, &r->Formula2}}) {
    if (*from) {
      *to = (*from)->Clone(sheetInfo.DiffWorkbook(), nullptr);
      TTokenManipulator::ArrangeInsertSheets(**to, sheetInfo);
    }
  }
  r->DxfId = sheetInfo.CopyDXF(DxfId);
  return r;
}

}  // namespace dedodiv
