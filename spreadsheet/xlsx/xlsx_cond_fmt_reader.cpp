// Conditional formats of a worksheet part, read into the sheet's store.
// An element is first read into plain records (formulas as text); 2007
// formulas are read against the top-left cell of the format's ranges
// (smallest row and smallest column taken apart), those of the 2010 form
// against the same cell of the "xm:sqref" after the rules. The records then
// become the store's rules: a 2007 format is added with its rules' ids, and
// each 2010 rule joins the 2007 rule of its id (ignoring case) or, without
// one, makes a new format with the extension's ranges.
//
// A formula the parser refuses is kept as text and written back as read; a
// refused formula of the 2010 form sends its rule back there.

#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"

#include <algorithm>

#include "platform/utf.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/core/switch_words.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/xlsx/xlsx_sqref.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/xlsx/xlsx_styles_reader.h"

namespace dedodiv {

namespace {

using namespace TXlsxCondFmtReader;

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
};


void DropRulePart(TOpenXmlReader& r) { r.FinishTagAndIgnoreChildren(); }


int32_t HashGetConditionalFormatType(std::u16string_view w) noexcept {
  static constexpr TWordSwitch<18> Words(std::array<TSwitchWord, 18>{{
      {u"expression", 1}, {u"cellIs", 2}, {u"colorScale", 3}, {u"dataBar", 4}, {u"iconSet", 5}, {u"top10", 6},
      {u"uniqueValues", 7}, {u"duplicateValues", 8}, {u"containsText", 9}, {u"notContainsText", 10},
      {u"beginsWith", 11}, {u"endsWith", 12}, {u"containsBlanks", 13}, {u"notContainsBlanks", 14},
      {u"containsErrors", 15}, {u"notContainsErrors", 16}, {u"timePeriod", 17}, {u"aboveAverage", 18},
  }});
  return Words.Find(w);
}

int32_t HashGetCFConditionTypeForCellIs(std::u16string_view w) noexcept {
  static constexpr TWordSwitch<8> Words(std::array<TSwitchWord, 8>{{
      {u"between", 1}, {u"notBetween", 2}, {u"equal", 3}, {u"notEqual", 4}, {u"greaterThan", 5}, {u"lessThan", 6},
      {u"greaterThanOrEqual", 7}, {u"lessThanOrEqual", 8},
  }});
  return Words.Find(w);
}

int32_t HashGetCfvo(std::u16string_view w) noexcept {
  static constexpr TWordSwitch<8> Words(std::array<TSwitchWord, 8>{{
      {u"num", 1}, {u"percent", 2}, {u"max", 3}, {u"min", 4}, {u"formula", 5}, {u"percentile", 6}, {u"autoMin", 7},
      {u"autoMax", 8},
  }});
  return Words.Find(w);
}

int32_t HashGetIconSet(std::u16string_view w) noexcept {
  static constexpr TWordSwitch<20> Words(std::array<TSwitchWord, 20>{{
      {u"3Arrows", 1}, {u"3ArrowsGray", 2}, {u"3Flags", 3}, {u"3TrafficLights1", 4}, {u"3TrafficLights2", 5},
      {u"3Signs", 6}, {u"3Symbols", 7}, {u"3Symbols2", 8}, {u"4Arrows", 9}, {u"4ArrowsGray", 10},
      {u"4RedToBlack", 11}, {u"4Rating", 12}, {u"4TrafficLights", 13}, {u"5Arrows", 14}, {u"5ArrowsGray", 15},
      {u"5Rating", 16}, {u"5Quarters", 17}, {u"3Triangles", 18}, {u"3Stars", 19}, {u"5Boxes", 20},
  }});
  return Words.Find(w);
}

int32_t HashGetTimePeriod(std::u16string_view w) noexcept {
  static constexpr TWordSwitch<10> Words(std::array<TSwitchWord, 10>{{
      {u"today", 1}, {u"yesterday", 2}, {u"tomorrow", 3}, {u"last7Days", 4}, {u"thisMonth", 5}, {u"lastMonth", 6},
      {u"nextMonth", 7}, {u"thisWeek", 8}, {u"lastWeek", 9}, {u"nextWeek", 10},
  }});
  return Words.Find(w);
}

enum CfvoChild : int32_t {
  FcCfvo = 1, FcColor, FcFillColor, FcBorderColor, FcNegativeFillColor, FcNegativeBorderColor, FcAxisColor, FcCfIcon
};
int32_t HashFillCfvo(std::u16string_view name) noexcept {
  static constexpr TWordSwitch<8> Words(std::array<TSwitchWord, 8>{{
      {u"cfvo", FcCfvo}, {u"color", FcColor}, {u"fillColor", FcFillColor}, {u"borderColor", FcBorderColor},
      {u"negativeFillColor", FcNegativeFillColor}, {u"negativeBorderColor", FcNegativeBorderColor},
      {u"axisColor", FcAxisColor}, {u"cfIcon", FcCfIcon},
  }});
  return Words.Find(name);
}

// What a reading pass needs besides the reader.
struct TCfContext {
  TDXFRecordList* Dxfs;
  bool Is2010;
  int32_t Row, Col;
};

// The text of the "xm:f" child of a 2010 cfvo.
UString ReadCfvoFormula(TOpenXmlReader& r) {
  UString text;
  const UString xmF = UString(XmNamespace) + u":f";
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == xmF)
      text = r.ReadValueAsString();
    else
      DropRulePart(r);
  });
  return text;
}

void FillCfvo(TOpenXmlReader& r, std::vector<TXlsxCfvo>& values, std::vector<TExcelColor>* colors, TXlsxDataBar* bar,
              std::vector<TXlsxCustomIcon>* icons, const TCfContext& cx) {
  ReadXlsxChildren(r, [&] {
    switch (HashFillCfvo(r.RecordLocalName())) {
      case FcCfvo: {
        TXlsxCfvo vo;
        vo.VoType = GetCfvo(r.GetAttribute(u"type"));
        vo.GreaterThanOrEqual = r.GetAttributeAsBool(u"gte", true);
        vo.Value.BaseRow = cx.Row;
        vo.Value.BaseCol = cx.Col;
        if (cx.Is2010) {
          vo.Value.Text = ReadCfvoFormula(r);
        } else {
          vo.Value.Text = r.GetAttribute(u"val");
          DropRulePart(r);
        }
        values.push_back(std::move(vo));
        break;
      }
      case FcColor:
        if (colors)
          colors->push_back(TXlsxColorReaderWriter::GetColor(r, TAutomaticColor::DefaultBackground));
        else if (bar)
          bar->FillColor = TXlsxColorReaderWriter::GetColor(r, TAutomaticColor::DefaultBackground);
        else
          DropRulePart(r);
        break;
      case FcFillColor:
      case FcNegativeFillColor:
        if (bar)
          (r.RecordLocalName() == u"fillColor" ? bar->FillColor : bar->NegativeFillColor) =
              TXlsxColorReaderWriter::GetColor(r, TAutomaticColor::DefaultBackground);
        else
          DropRulePart(r);
        break;
      case FcBorderColor:
      case FcNegativeBorderColor:
      case FcAxisColor:
        if (bar) {
          const UString& name = r.RecordLocalName();
          TExcelColor& target = name == u"borderColor"           ? bar->BorderColor
                                : name == u"negativeBorderColor" ? bar->NegativeBorderColor
                                                                 : bar->AxisColor;
          target = TXlsxColorReaderWriter::GetColor(r, TAutomaticColor::DefaultForeground);
        } else {
          DropRulePart(r);
        }
        break;
      case FcCfIcon:
        if (icons) icons->push_back({GetIconSet(r.GetAttribute(u"iconSet")), r.GetAttributeAsInt(u"iconId", 0)});
        DropRulePart(r);
        break;
      default:
        DropRulePart(r);
    }
  });
}

// The first two "formula" or "f" children, and the inline differential
// format of a 2010 rule.
void ReadCFFormula(TOpenXmlReader& r, UString& f1, UString& f2, int32_t& dxfId, const TCfContext& cx) {
  int32_t n = 0;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name == u"formula" || name == u"f") {
      UString text = r.ReadValueAsString();
      if (n == 0) f1 = std::move(text);
      else if (n == 1) f2 = std::move(text);
      ++n;
    } else if (name == u"dxf" && cx.Dxfs) {
      auto dxf = std::make_unique<TDXFRecord>();
      TXlsxStylesReader::ReadDxf(r, *dxf, false, UString());
      bool existed = false;
      dxfId = cx.Dxfs->AddIfNotExists(dxf, existed);
    } else {
      DropRulePart(r);
    }
  });
}

// The id in the extension list of a 2007 data-bar rule.
UString ReadCF_ExtLst(TOpenXmlReader& r) {
  UString id;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() != u"ext" || r.GetAttribute(u"uri") != u"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}") {
      DropRulePart(r);
      return;
    }
    ReadXlsxChildren(r, [&] {
      if (r.RecordLocalName() == u"id")
        id = r.ReadValueAsString();
      else
        DropRulePart(r);
    });
  });
  return id;
}

TXlsxCfFormula Formula(UString text, const TCfContext& cx) { return TXlsxCfFormula{std::move(text), cx.Row, cx.Col}; }

// The children of a colour-scale, data-bar or icon-set rule.
void ReadVisualRule(TOpenXmlReader& r, TXlsxCfRule& rule, const TCfContext& cx) {
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name == u"formula" || name == u"f") {
      rule.Formula1 = Formula(r.ReadValueAsString(), cx);
    } else if (rule.Kind == TConditionalFormatKind::ColorScale && name == u"colorScale") {
      if (!rule.ColorScale) rule.ColorScale = std::make_unique<TXlsxColorScale>();
      FillCfvo(r, rule.ColorScale->Values, &rule.ColorScale->Colors, nullptr, nullptr, cx);
    } else if (rule.Kind == TConditionalFormatKind::DataBar && name == u"dataBar") {
      if (!rule.DataBar) {
        auto bar = std::make_unique<TXlsxDataBar>();
        bar->MinLength = r.GetAttributeAsInt(u"minLength", 10);
        bar->MaxLength = r.GetAttributeAsInt(u"maxLength", 90);
        bar->ShowValues = r.GetAttributeAsBool(u"showValue", true);
        bar->HasBorders = r.GetAttributeAsBool(u"border", false);
        bar->IsGradient = r.GetAttributeAsBool(u"gradient", true);
        bar->Direction = GetDataBarDirection(r.GetAttribute(u"direction"));
        bar->IsNegativeBarColorSameAsPositive = r.GetAttributeAsBool(u"negativeBarColorSameAsPositive", false);
        bar->IsNegativeBarBorderColorSameAsPositive =
            r.GetAttributeAsBool(u"negativeBarBorderColorSameAsPositive", true);
        bar->AxisPosition =
            cx.Is2010 ? GetDataBarAxisPosition(r.GetAttribute(u"axisPosition")) : TDataBarAxisPosition::None;
        rule.DataBar = std::move(bar);
      }
      FillCfvo(r, rule.DataBar->Values, nullptr, rule.DataBar.get(), nullptr, cx);
    } else if (rule.Kind == TConditionalFormatKind::DataBar && name == u"extLst") {
      if (!rule.DataBar) rule.DataBar = std::make_unique<TXlsxDataBar>();
      UString id = ReadCF_ExtLst(r);
      if (!cx.Is2010) rule.ID = std::move(id);
    } else if (rule.Kind == TConditionalFormatKind::IconSet && name == u"iconSet") {
      if (!rule.IconSet) {
        auto icons = std::make_unique<TXlsxIconSet>();
        const UString& set = r.GetAttribute(u"iconSet");
        icons->IconSet = set.empty() ? TCondFmtIconSet::Set3TrafficLights1 : GetIconSet(set);
        icons->ShowValues = r.GetAttributeAsBool(u"showValue", true);
        icons->Reverse = r.GetAttributeAsBool(u"reverse", false);
        rule.IconSet = std::move(icons);
      }
      std::vector<TXlsxCustomIcon> custom;
      FillCfvo(r, rule.IconSet->Values, nullptr, nullptr, &custom, cx);
      if (!custom.empty()) rule.IconSet->CustomIcons = std::move(custom);
    } else {
      DropRulePart(r);
    }
  });
}

// One rule; none for a type, or a time period, this reader does not know.
std::unique_ptr<TXlsxCfRule> ReadcfRule(TOpenXmlReader& r, const TCfContext& cx) {
  bool known = false;
  auto rule = std::make_unique<TXlsxCfRule>();
  rule->Kind = GetConditionalFormatType(r.GetAttribute(u"type"), known);
  if (!known) {
    DropRulePart(r);
    return nullptr;
  }
  rule->DxfId = r.GetAttributeAsInt(u"dxfId", -1);
  rule->Priority = r.GetAttributeAsInt(u"priority", 0);
  rule->StopIfTrue = r.GetAttributeAsBool(u"stopIfTrue", false);
  rule->ID = r.GetAttribute(u"id");
  UString f1, f2;
  switch (rule->Kind) {
    case TConditionalFormatKind::Expression:
      ReadCFFormula(r, f1, f2, rule->DxfId, cx);
      rule->Formula1 = Formula(std::move(f1), cx);
      break;
    case TConditionalFormatKind::CellIs:
      rule->ConditionType = GetCFConditionTypeForCellIs(r.GetAttribute(u"operator"));
      ReadCFFormula(r, f1, f2, rule->DxfId, cx);
      rule->Formula1 = Formula(std::move(f1), cx);
      rule->Formula2 = Formula(std::move(f2), cx);
      break;
    case TConditionalFormatKind::ColorScale:
    case TConditionalFormatKind::DataBar:
    case TConditionalFormatKind::IconSet:
      // A body data bar is known by the id in its extension list alone.
      if (rule->Kind == TConditionalFormatKind::DataBar && !cx.Is2010) rule->ID.clear();
      ReadVisualRule(r, *rule, cx);
      break;
    case TConditionalFormatKind::TopN:
      rule->IsBottom = r.GetAttributeAsBool(u"bottom", false);
      rule->IsPercent = r.GetAttributeAsBool(u"percent", false);
      rule->Rank = r.GetAttributeAsInt(u"rank", 0);
      DropRulePart(r);
      break;
    case TConditionalFormatKind::ContainsText:
    case TConditionalFormatKind::NotContainsText:
    case TConditionalFormatKind::BeginsWith:
    case TConditionalFormatKind::EndsWith:
      if (cx.Is2010) {
        ReadCFFormula(r, f1, f2, rule->DxfId, cx);
        rule->Formula1 = Formula(std::move(f2), cx);
      } else {
        rule->Formula1 = Formula(r.GetAttribute(u"text"), cx);
        rule->Formula1IsLiteral = true;
        DropRulePart(r);
      }
      break;
    case TConditionalFormatKind::TimePeriod:
      rule->TimePeriod = GetTimePeriod(r.GetAttribute(u"timePeriod"), known);
      DropRulePart(r);
      // A period the rule cannot be evaluated by is no rule.
      if (!known) return nullptr;
      break;
    case TConditionalFormatKind::AboveAverage:
      rule->IsBelowAverage = !r.GetAttributeAsBool(u"aboveAverage", true);
      rule->IncludeAverage = r.GetAttributeAsBool(u"equalAverage", false);
      rule->StdDev = r.GetAttributeAsInt(u"stdDev", 0);
      DropRulePart(r);
      break;
    default:
      DropRulePart(r);
  }
  return rule;
}

// The top-left cell of the ranges: smallest row and smallest column, each
// on its own; (0, 0) for none.
void CalcTopCell(const std::vector<TXlsCellRange>& ranges, int32_t& row, int32_t& col) {
  row = col = 0;
  for (size_t i = 0; i < ranges.size(); ++i) {
    row = i == 0 ? ranges[i].Top : std::min(row, ranges[i].Top);
    col = i == 0 ? ranges[i].Left : std::min(col, ranges[i].Left);
  }
}

// ---- from records to the store's rules ----

// The tokens of a formula; none for an empty text, and none with the text
// kept when the parser refuses it.
std::unique_ptr<TParsedTokenList> Parse(const TCondFmtContext& ctx, const TXlsxCfFormula& f, UString& kept,
                                        bool& externRefs) {
  kept.clear();
  if (f.IsEmpty()) return nullptr;
  if (ctx.Xls == nullptr) {
    kept = f.Text;
    return nullptr;
  }
  try {
    return TConditionalFormatRuleDXF::GetFormulaTokens(ctx, f.Text, f.BaseRow, f.BaseCol, true, externRefs);
  } catch (const EDedoDivException& e) {
    if (TDedoDivTrace::Get_Enabled())
      TDedoDivTrace::Write(std::make_unique<TRecoveryInvalidFormulaTokens>(e.Message(), f.Text));
    kept = f.Text;
    return nullptr;
  }
}

void AddValues(const TCondFmtContext& ctx, const std::vector<TXlsxCfvo>& values, TConditionalFormatValueListDXF& list,
               bool is2010) {
  for (const TXlsxCfvo& v : values) {
    bool ext = false;
    UString kept;
    auto tokens = Parse(ctx, v.Value, kept, ext);
    // A value read from the base form goes back there, whatever it refers to.
    auto vo = std::make_unique<TConditionalFormatValueObjectDXF>(v.GreaterThanOrEqual, v.VoType, std::move(tokens),
                                                                 is2010 && (ext || !kept.empty()));
    vo->KeptValue = std::move(kept);
    list.Add(std::move(vo));
  }
}

std::unique_ptr<TConditionalFormatRuleDXF> ToRule(const TXlsxCfRule& x, const TCondFmtContext& ctx, bool is2010) {
  auto r = std::make_unique<TConditionalFormatRuleDXF>(x.Kind, x.ID, x.DxfId, x.Priority, x.StopIfTrue);
  r->ConditionType = x.ConditionType;
  r->IsBottom = x.IsBottom;
  r->IsPercent = x.IsPercent;
  r->Rank = x.Rank;
  r->TimePeriod = x.TimePeriod;
  r->IsBelowAverage = x.IsBelowAverage;
  r->IncludeAverage = x.IncludeAverage;
  r->StdDev = x.StdDev;
  bool ext = false;
  if (x.Formula1IsLiteral) {
    if (!x.Formula1.IsEmpty()) {
      std::vector<TBaseParsedToken*> one{new TStrDataToken(x.Formula1.Text, UString(), false)};
      r->Formula1 = std::make_unique<TParsedTokenList>(std::move(one));
    }
  } else {
    r->Formula1 = Parse(ctx, x.Formula1, r->KeptFormula1, ext);
  }
  r->Formula2 = Parse(ctx, x.Formula2, r->KeptFormula2, ext);
  // A rule goes back to the form it came from: one of the base form stays
  // there even when it refers to other sheets (programs reading only that
  // form, and the files that wrote it, have it there), one of the 2010 form
  // that refers to other sheets or could not be read stays in the 2010 form.
  r->HasExternRefs = is2010 && (ext || !r->KeptFormula1.empty() || !r->KeptFormula2.empty());
  if (x.ColorScale) {
    auto def = std::make_unique<TConditionalFormatDefColorScaleDXF>();
    AddValues(ctx, x.ColorScale->Values, def->ValuesAndColors.Values, is2010);
    for (const TExcelColor& c : x.ColorScale->Colors) def->ValuesAndColors.Colors.Add(c);
    r->ColorScaleFormat = std::move(def);
  }
  if (x.DataBar) {
    const TXlsxDataBar& b = *x.DataBar;
    auto def = std::make_unique<TConditionalFormatDefDataBarDXF>();
    AddValues(ctx, b.Values, def->Values, is2010);
    def->Colors.FillColor = b.FillColor;
    def->Colors.BorderColor = b.BorderColor;
    def->Colors.NegativeFillColor = b.NegativeFillColor;
    def->Colors.NegativeBorderColor = b.NegativeBorderColor;
    def->Colors.AxisColor = b.AxisColor;
    def->MinLength = b.MinLength;
    def->MaxLength = b.MaxLength;
    // The base form's lengths go back as read, also those a new bar leaves
    // out of it (a 2010 twin read later gives the bar its own).
    if (!is2010) {
      def->BaseMinLength = b.MinLength;
      def->BaseMaxLength = b.MaxLength;
    }
    def->ShowValues = b.ShowValues;
    def->HasBorders = b.HasBorders;
    def->IsGradient = b.IsGradient;
    def->Direction = b.Direction;
    def->IsNegativeBarColorSameAsPositive = b.IsNegativeBarColorSameAsPositive;
    def->IsNegativeBarBorderColorSameAsPositive = b.IsNegativeBarBorderColorSameAsPositive;
    def->AxisPosition = b.AxisPosition;
    r->DataBarFormat = std::move(def);
  }
  if (x.IconSet) {
    auto def = std::make_unique<TConditionalFormatDefIconSetDXF>();
    AddValues(ctx, x.IconSet->Values, def->Values, is2010);
    def->IconSet = x.IconSet->IconSet;
    for (const TXlsxCustomIcon& icon : x.IconSet->CustomIcons)
      def->CustomIcons.push_back(TConditionalFormatCustomIconDef::Create(icon.IconSet, icon.IconNumber));
    def->Reverse = x.IconSet->Reverse;
    def->ShowValues = x.IconSet->ShowValues;
    r->IconSetFormat = std::move(def);
  }
  return r;
}

void ReadFormattingElement(TOpenXmlReader& r, TConditionalFormatDXFList& list, TDXFRecordList* dxfs,
                           const TCondFmtContext& ctx, bool is2010) {
  std::vector<TXlsCellRange> ranges;
  bool deleted = false;
  if (!is2010) ranges = TXlsxSqref::Read(r.GetAttribute(u"sqref"), u"a conditional format", deleted);
  const bool pivot = r.GetAttributeAsBool(u"pivot", false);
  std::vector<std::unique_ptr<TXlsxCfRule>> records;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordLocalName();
    if (name == u"cfRule") {
      TCfContext cx{dxfs, is2010, 0, 0};
      if (!is2010) CalcTopCell(ranges, cx.Row, cx.Col);
      if (auto rule = ReadcfRule(r, cx)) records.push_back(std::move(rule));
    } else if (name == u"sqref") {
      ranges = TXlsxSqref::Read(r.ReadValueAsString(), u"a conditional format", deleted);
    } else {
      DropRulePart(r);
    }
  });
  // A format whose cells were all deleted applies to none: it is left out,
  // as the trace says.
  if (records.empty() || deleted) return;
  if (is2010) {
    int32_t row = 0, col = 0;
    CalcTopCell(ranges, row, col);
    for (auto& rec : records) rec->SetBaseCell(row, col);
  }
  std::vector<std::unique_ptr<TConditionalFormatRuleDXF>> rules;
  rules.reserve(records.size());
  for (const auto& rec : records) rules.push_back(ToRule(*rec, ctx, is2010));
  auto rangeList = TConditionalFormatDXF::RangeListOf(ranges, false);
  if (is2010) {
    list.Mix(pivot, std::move(rangeList), std::move(rules));
    return;
  }
  std::vector<TConditionalFormatRuleDXF*> ids;
  for (const auto& rule : rules) ids.push_back(rule.get());
  list.Add(std::make_unique<TConditionalFormatDXF>(pivot, std::move(rules), std::move(rangeList)));
  list.AddIds(ids);
}

}  // namespace

void TXlsxCfRule::SetBaseCell(int32_t row, int32_t col) {
  auto move = [&](TXlsxCfFormula& f) {
    f.BaseRow = row;
    f.BaseCol = col;
  };
  auto moveValues = [&](std::vector<TXlsxCfvo>& values) {
    for (TXlsxCfvo& v : values) move(v.Value);
  };
  move(Formula1);
  move(Formula2);
  if (ColorScale) moveValues(ColorScale->Values);
  if (DataBar) moveValues(DataBar->Values);
  if (IconSet) moveValues(IconSet->Values);
}

TConditionalFormatKind TXlsxCondFmtReader::GetConditionalFormatType(std::u16string_view word, bool& known) {
  const int32_t n = HashGetConditionalFormatType(word);
  known = n > 0;
  return TConditionalFormatKind(known ? n - 1 : 0);
}

TConditionType TXlsxCondFmtReader::GetCFConditionTypeForCellIs(std::u16string_view word) {
  return TConditionType(HashGetCFConditionTypeForCellIs(word));
}

TCfvoType TXlsxCondFmtReader::GetCfvo(std::u16string_view word) {
  const int32_t n = HashGetCfvo(word);
  if (n == 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid, {});
  return TCfvoType(n - 1);
}

TCondFmtIconSet TXlsxCondFmtReader::GetIconSet(std::u16string_view word) { return TCondFmtIconSet(HashGetIconSet(word)); }

TDataBarDirection TXlsxCondFmtReader::GetDataBarDirection(std::u16string_view word) {
  if (word == u"leftToRight") return TDataBarDirection::LeftToRight;
  if (word == u"rightToLeft") return TDataBarDirection::RightToLeft;
  return TDataBarDirection::Context;
}

TDataBarAxisPosition TXlsxCondFmtReader::GetDataBarAxisPosition(std::u16string_view word) {
  if (word == u"middle") return TDataBarAxisPosition::Middle;
  if (word == u"none") return TDataBarAxisPosition::None;
  return TDataBarAxisPosition::Automatic;
}

TTimePeriod TXlsxCondFmtReader::GetTimePeriod(std::u16string_view word, bool& known) {
  const int32_t n = HashGetTimePeriod(word);
  known = n > 0;
  return TTimePeriod(known ? n - 1 : 0);
}

void TXlsxCondFmtReader::ReadConditionalFormatting(TOpenXmlReader& r, TConditionalFormatDXFList& List,
                                                   TDXFRecordList* Dxfs, const TCondFmtContext& Context) {
  ReadFormattingElement(r, List, Dxfs, Context, false);
}

void TXlsxCondFmtReader::ReadConditionalFormatting2010(TOpenXmlReader& r, TConditionalFormatDXFList& List,
                                                       TDXFRecordList* Dxfs, const TCondFmtContext& Context) {
  // The ids serve this block alone, also when reading it fails.
  struct TIdsCleared {
    TConditionalFormatDXFList& List;
    ~TIdsCleared() { List.ClearIds(); }
  } clearIds{List};
  TDefaultNamespaceGuard guard(r, X14Namespace);
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() != u"conditionalFormattings") {
      DropRulePart(r);
      return;
    }
    ReadXlsxChildren(r, [&] {
      if (r.RecordLocalName() == u"conditionalFormatting")
        ReadFormattingElement(r, List, Dxfs, Context, true);
      else
        DropRulePart(r);
    });
  });
}

}  // namespace dedodiv
