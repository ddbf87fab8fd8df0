// Conditional formats of a worksheet part, written from the sheet's store in
// two forms: the body's "conditionalFormatting" elements and, for what the
// base schema cannot hold (data bars' 2010 settings, the later icon sets,
// custom icons, formulas naming other sheets or that the parser refused),
// the 2010 block of the sheet's "extLst". Which rule goes where the rules
// decide (NeedsToBeSaved).
//
// A data bar is written in both forms, tied by one GUID kept in the rule's
// ID from the base pass to the 2010 pass of the same save. GUIDs come from
// CondFmtGuids when a caller set it (tests pin them), else are random.
// Formulas are printed relative to the top-left cell of the format's
// ranges, the cell they were read against.

#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"
#include "spreadsheet/xlsx/xlsx_ext_namespaces.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

using K = TConditionalFormatKind;
using Rule = TConditionalFormatRuleDXF;

[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid, {}); }

const char16_t* GetCFType(K kind) {
  switch (kind) {
    case K::Expression: return u"expression";
    case K::CellIs: return u"cellIs";
    case K::ColorScale: return u"colorScale";
    case K::DataBar: return u"dataBar";
    case K::IconSet: return u"iconSet";
    case K::TopN: return u"top10";
    case K::UniqueValues: return u"uniqueValues";
    case K::DuplicateValues: return u"duplicateValues";
    case K::ContainsText: return u"containsText";
    case K::NotContainsText: return u"notContainsText";
    case K::BeginsWith: return u"beginsWith";
    case K::EndsWith: return u"endsWith";
    case K::ContainsBlanks: return u"containsBlanks";
    case K::NotContainsBlanks: return u"notContainsBlanks";
    case K::ContainsErrors: return u"containsErrors";
    case K::NotContainsErrors: return u"notContainsErrors";
    case K::TimePeriod: return u"timePeriod";
    case K::AboveAverage: return u"aboveAverage";
  }
  Invalid();
}

const char16_t* GetCFConditionTypeForCellIs(TConditionType type) {
  switch (type) {
    case TConditionType::Between: return u"between";
    case TConditionType::NotBetween: return u"notBetween";
    case TConditionType::Equal: return u"equal";
    case TConditionType::NotEqual: return u"notEqual";
    case TConditionType::GreaterThan: return u"greaterThan";
    case TConditionType::LessThan: return u"lessThan";
    case TConditionType::GreaterOrEqual: return u"greaterThanOrEqual";
    case TConditionType::LessOrEqual: return u"lessThanOrEqual";
    default: return u"";
  }
}

const char16_t* GetIconSet(TCondFmtIconSet set) {
  static constexpr const char16_t* Names[] = {
      u"NoIcons", u"3Arrows", u"3ArrowsGray", u"3Flags", u"3TrafficLights1", u"3TrafficLights2", u"3Signs",
      u"3Symbols", u"3Symbols2", u"4Arrows", u"4ArrowsGray", u"4RedToBlack", u"4Rating", u"4TrafficLights",
      u"5Arrows", u"5ArrowsGray", u"5Rating", u"5Quarters", u"3Triangles", u"3Stars", u"5Boxes"};
  const int32_t i = int32_t(set);
  return i >= 0 && i < int32_t(std::size(Names)) ? Names[i] : u"3TrafficLights1";
}

const char16_t* GetCfvo(TCfvoType type, bool is2010) {
  switch (type) {
    case TCfvoType::Num: return u"num";
    case TCfvoType::Percent: return u"percent";
    case TCfvoType::Max: return u"max";
    case TCfvoType::Min: return u"min";
    case TCfvoType::Formula: return u"formula";
    case TCfvoType::Percentile: return u"percentile";
    case TCfvoType::AutoMin: return is2010 ? u"autoMin" : u"min";
    case TCfvoType::AutoMax: return is2010 ? u"autoMax" : u"max";
  }
  Invalid();
}

bool HasVal(TCfvoType type) {
  return type != TCfvoType::Max && type != TCfvoType::Min && type != TCfvoType::AutoMin &&
         type != TCfvoType::AutoMax;
}

bool IsRangeFormat(K kind) { return kind == K::ColorScale || kind == K::DataBar || kind == K::IconSet; }

UString NoStart(UString s) {
  if (!s.empty() && s[0] == u'=') s.erase(0, 1);
  return s;
}

const TStrDataToken* OnlyString(const TParsedTokenList* tokens) {
  if (tokens == nullptr || tokens->Count() != 1) return nullptr;
  return dynamic_cast<const TStrDataToken*>(tokens->GetToken(0));
}

UString TimePeriodFormula(TTimePeriod period, const UString& c, const char16_t*& name) {
  switch (period) {
    case TTimePeriod::Today: name = u"today"; return u"FLOOR(" + c + u",1)=TODAY()";
    case TTimePeriod::Yesterday: name = u"yesterday"; return u"FLOOR(" + c + u",1)=TODAY()-1";
    case TTimePeriod::Tomorrow: name = u"tomorrow"; return u"FLOOR(" + c + u",1)=TODAY()+1";
    case TTimePeriod::Last7Days:
      name = u"last7Days";
      return u"AND(TODAY()-FLOOR(" + c + u",1)<=6,FLOOR(" + c + u",1)<=TODAY())";
    case TTimePeriod::ThisMonth:
      name = u"thisMonth";
      return u"AND(MONTH(" + c + u")=MONTH(TODAY()),YEAR(" + c + u")=YEAR(TODAY()))";
    case TTimePeriod::LastMonth:
      name = u"lastMonth";
      return u"AND(MONTH(" + c + u")=MONTH(EDATE(TODAY(),0-1)),YEAR(" + c + u")=YEAR(EDATE(TODAY(),0-1)))";
    case TTimePeriod::NextMonth:
      name = u"nextMonth";
      return u"AND(MONTH(" + c + u")=MONTH(EDATE(TODAY(),0+1)),YEAR(" + c + u")=YEAR(EDATE(TODAY(),0+1)))";
    case TTimePeriod::ThisWeek:
      name = u"thisWeek";
      return u"AND(TODAY()-ROUNDDOWN(" + c + u",0)<=WEEKDAY(TODAY())-1,ROUNDDOWN(" + c +
             u",0)-TODAY()<=7-WEEKDAY(TODAY()))";
    case TTimePeriod::LastWeek:
      name = u"lastWeek";
      return u"AND(TODAY()-ROUNDDOWN(" + c + u",0)>=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN(" + c +
             u",0)<(WEEKDAY(TODAY())+7))";
    case TTimePeriod::NextWeek:
      name = u"nextWeek";
      return u"AND(ROUNDDOWN(" + c + u",0)-TODAY()>(7-WEEKDAY(TODAY())),ROUNDDOWN(" + c +
             u",0)-TODAY()<(15-WEEKDAY(TODAY())))";
  }
  Invalid();
}

UString RandomGuid() {
  UString g = GuidToStringB(NewGuid());
  for (char16_t& ch : g)
    if (ch >= u'a' && ch <= u'f') ch = char16_t(ch - u'a' + u'A');
  return g;
}

// One format's writing state.
struct TCfWriter {
  TOpenXmlWriter& W;
  const TDrawingWorkbook* Xls;
  bool ConvertIndexedToRGB;
  TCondFmtContext Ctx;
  int32_t TopRow = 0, TopCol = 0;
  UString TopCell;
  bool Is2010 = false;
  const std::function<UString()>& NewGuid;
  const std::function<void(int32_t)>& WriteDxf;

  UString Text(const TParsedTokenList* tokens, const UString& kept) const {
    if (tokens == nullptr) return kept;
    return NoStart(Rule::GenericFormulaText(tokens, Ctx, TopRow, TopCol, true));
  }
  void Formula(const UString& text) {
    if (text.empty()) return;
    if (Is2010) W.WriteElement(u"f", text, true, u"xm", XmNamespace);
    else W.WriteElement(u"formula", text);
  }
  void Color(std::u16string_view name, const TExcelColor& c) {
    W.WriteStartElement(name, false);
    TXlsxColorReaderWriter::WriteColor(Xls, W, c, ConvertIndexedToRGB);
    W.WriteEndElement();
  }
  void Cfvos(const TConditionalFormatValueListDXF& values) {
    for (int32_t i = 0; i < values.Count(); ++i) {
      const TConditionalFormatValueObjectDXF& v = *values.Get_Item(i);
      W.WriteStartElement(u"cfvo", false);
      W.WriteAtt(u"type", GetCfvo(v.VoType, Is2010));
      const UString text = HasVal(v.VoType) ? Text(v.Value(), v.KeptValue) : UString();
      if (!Is2010 && HasVal(v.VoType)) W.WriteAtt(u"val", text);
      W.WriteAtt(u"gte", v.GreaterThanOrEqual, true);
      if (Is2010 && !text.empty()) W.WriteElement(u"f", text, true, u"xm", XmNamespace);
      W.WriteEndElement();
    }
  }

  void DataBar(Rule& rule, bool inBase) {
    const TConditionalFormatDefDataBarDXF& bar = *rule.DataBarFormat;
    if (!Is2010) {
      rule.ID = NewGuid();
      W.WriteStartElement(u"dataBar", false);
      const int32_t minLength = bar.BaseMinLength >= 0 ? bar.BaseMinLength : bar.MinLength;
      const int32_t maxLength = bar.BaseMaxLength >= 0 ? bar.BaseMaxLength : bar.MaxLength;
      // A new bar's lengths of 0 and 100 are the 2010 form's alone; the
      // base form states lengths a file gave it.
      if (bar.BaseMinLength >= 0 || minLength != 0 || maxLength != 100) {
        W.WriteAtt(u"minLength", minLength, 10);
        W.WriteAtt(u"maxLength", maxLength, 90);
      }
      W.WriteAtt(u"showValue", bar.BaseShowValues >= 0 ? bar.BaseShowValues != 0 : bar.ShowValues, true);
      Cfvos(bar.Values);
      Color(u"color", bar.Colors.FillColor);
      W.WriteEndElement();
      W.WriteStartElement(u"extLst", false);
      W.WriteStartElement(u"ext", false);
      W.WriteAtt(u"xmlns", u"x14", std::u16string_view(), std::u16string_view(X14Namespace));
      W.WriteAtt(u"uri", u"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}");
      W.WriteElement(u"id", rule.ID, true, u"x14", X14Namespace);
      W.WriteEndElement();
      W.WriteEndElement();
      return;
    }
    W.WriteStartElement(u"dataBar", false);
    W.WriteAtt(u"minLength", bar.MinLength, 10);
    W.WriteAtt(u"maxLength", bar.MaxLength, 90);
    W.WriteAtt(u"showValue", bar.ShowValues, true);
    W.WriteAtt(u"border", bar.HasBorders, false);
    W.WriteAtt(u"gradient", bar.IsGradient, true);
    if (bar.Direction == TDataBarDirection::LeftToRight) W.WriteAtt(u"direction", u"leftToRight");
    else if (bar.Direction == TDataBarDirection::RightToLeft) W.WriteAtt(u"direction", u"rightToLeft");
    W.WriteAtt(u"negativeBarColorSameAsPositive", bar.IsNegativeBarColorSameAsPositive, false);
    W.WriteAtt(u"negativeBarBorderColorSameAsPositive", bar.IsNegativeBarBorderColorSameAsPositive, true);
    if (bar.AxisPosition == TDataBarAxisPosition::Middle) W.WriteAtt(u"axisPosition", u"middle");
    else if (bar.AxisPosition == TDataBarAxisPosition::None) W.WriteAtt(u"axisPosition", u"none");
    Cfvos(bar.Values);
    if (!inBase) Color(u"fillColor", bar.Colors.FillColor);
    if (bar.HasBorders) Color(u"borderColor", bar.Colors.BorderColor);
    if (!bar.IsNegativeBarColorSameAsPositive) Color(u"negativeFillColor", bar.Colors.NegativeFillColor);
    if (bar.HasBorders && !bar.IsNegativeBarBorderColorSameAsPositive)
      Color(u"negativeBorderColor", bar.Colors.NegativeBorderColor);
    // A bar drawn without an axis keeps the colour the file gave its axis.
    if (bar.AxisPosition != TDataBarAxisPosition::None || !bar.Colors.AxisColor.IsAutomatic())
      Color(u"axisColor", bar.Colors.AxisColor);
    W.WriteEndElement();
  }

  void IconSet(const TConditionalFormatDefIconSetDXF& set) {
    W.WriteStartElement(u"iconSet", false);
    if (set.IconSet != TCondFmtIconSet::Set3TrafficLights1) W.WriteAtt(u"iconSet", GetIconSet(set.IconSet));
    W.WriteAtt(u"showValue", set.ShowValues, true);
    W.WriteAtt(u"reverse", set.Reverse, false);
    if (Is2010) W.WriteAtt(u"custom", set.Get_IsCustom(), false);
    Cfvos(set.Values);
    if (Is2010 && set.Get_IsCustom())
      for (const TConditionalFormatCustomIconDef& icon : set.CustomIcons) {
        W.WriteStartElement(u"cfIcon", false);
        W.WriteAtt(u"iconSet", GetIconSet(icon.FIconSet));
        W.WriteAtt(u"iconId", icon.FIconNumber);
        W.WriteEndElement();
      }
    W.WriteEndElement();
  }

  void Text(const Rule& rule) {
    UString f = Text(rule.Formula1.get(), rule.KeptFormula1);
    if (f.empty()) f = u"\"\"";
    const char16_t* op = u"";
    UString pattern;
    switch (rule.Kind) {
      case K::ContainsText: op = u"containsText"; pattern = u"NOT(ISERROR(SEARCH(" + f + u"," + TopCell + u")))"; break;
      case K::NotContainsText: op = u"notContains"; pattern = u"ISERROR(SEARCH(" + f + u"," + TopCell + u"))"; break;
      case K::BeginsWith: op = u"beginsWith"; pattern = u"LEFT(" + TopCell + u",LEN(" + f + u"))=" + f; break;
      default: op = u"endsWith"; pattern = u"RIGHT(" + TopCell + u",LEN(" + f + u"))=" + f; break;
    }
    W.WriteAtt(u"operator", op);
    if (!Is2010) {
      const TStrDataToken* s = OnlyString(rule.Formula1.get());
      W.WriteAtt(u"text", s ? UString(s->GetData()) : UString());
    }
    Formula(pattern);
    if (Is2010) Formula(f);
  }

  void CfRule(Rule& rule, bool inBase) {
    W.WriteStartElement(u"cfRule", false);
    W.WriteAtt(u"type", GetCFType(rule.Kind));
    if (!Is2010 && rule.DxfId >= 0) W.WriteAtt(u"dxfId", rule.DxfId);
    if (rule.Priority != 0 && (!Is2010 || !inBase)) W.WriteAtt(u"priority", rule.Priority);
    if (!IsRangeFormat(rule.Kind)) W.WriteAtt(u"stopIfTrue", rule.StopIfTrue, false);
    if (Is2010) {
      if (rule.Kind == K::DataBar) {
        if (!inBase || rule.ID.empty()) rule.ID = NewGuid();
        W.WriteAtt(u"id", rule.ID);
      } else {
        W.WriteAtt(u"id", NewGuid());
      }
    }
    const UString f1 = Text(rule.Formula1.get(), rule.KeptFormula1);
    switch (rule.Kind) {
      case K::Expression: Formula(f1); break;
      case K::CellIs:
        if (rule.ConditionType != TConditionType::NoComparison)
          W.WriteAtt(u"operator", GetCFConditionTypeForCellIs(rule.ConditionType));
        Formula(f1);
        Formula(Text(rule.Formula2.get(), rule.KeptFormula2));
        break;
      case K::ColorScale:
        if (!rule.ColorScaleFormat) break;
        Formula(f1);
        W.WriteStartElement(u"colorScale", false);
        Cfvos(rule.ColorScaleFormat->ValuesAndColors.Values);
        for (int32_t i = 0; i < rule.ColorScaleFormat->ValuesAndColors.Colors.Count(); ++i)
          Color(u"color", rule.ColorScaleFormat->ValuesAndColors.Colors.Get_Item(i));
        W.WriteEndElement();
        break;
      case K::DataBar:
        if (!rule.DataBarFormat) break;
        if (Is2010 && !f1.empty()) W.WriteAtt(u"activePresent", true);
        Formula(f1);
        DataBar(rule, inBase);
        break;
      case K::IconSet:
        if (!rule.IconSetFormat) break;
        if (Is2010 && !f1.empty()) W.WriteAtt(u"activePresent", true);
        Formula(f1);
        IconSet(*rule.IconSetFormat);
        break;
      case K::TopN:
        W.WriteAtt(u"percent", rule.IsPercent, false);
        W.WriteAtt(u"bottom", rule.IsBottom, false);
        W.WriteAtt(u"rank", rule.Rank);
        break;
      case K::ContainsText:
      case K::NotContainsText:
      case K::BeginsWith:
      case K::EndsWith: Text(rule); break;
      case K::ContainsBlanks:
      case K::NotContainsBlanks:
        Formula(u"LEN(TRIM(" + TopCell + (rule.Kind == K::ContainsBlanks ? u"))=0" : u"))>0"));
        break;
      case K::ContainsErrors: Formula(u"ISERROR(" + TopCell + u")"); break;
      case K::NotContainsErrors: Formula(u"NOT(ISERROR(" + TopCell + u"))"); break;
      case K::TimePeriod: {
        const char16_t* name = u"";
        const UString formula = TimePeriodFormula(rule.TimePeriod, TopCell, name);
        W.WriteAtt(u"timePeriod", name);
        Formula(formula);
        break;
      }
      case K::AboveAverage:
        W.WriteAtt(u"aboveAverage", !rule.IsBelowAverage, true);
        W.WriteAtt(u"equalAverage", rule.IncludeAverage, false);
        W.WriteAtt(u"stdDev", rule.StdDev, 0);
        break;
      case K::UniqueValues:
      case K::DuplicateValues: break;
    }
    if (Is2010 && rule.DxfId >= 0) WriteDxf(rule.DxfId);
    W.WriteEndElement();
  }
};

}  // namespace

void TXlsxRecordWriter::WriteConditionalFormatting(const TSheet& sheet, bool is2010) {
  TConditionalFormatDXFList* list = sheet.XlsxConditionalFormats.get();
  if (list == nullptr) return;
  TWorkbookPrintGlobals print(Get_Globals());
  const std::function<UString()> guids = CondFmtGuids ? CondFmtGuids : std::function<UString()>(RandomGuid);
  const std::function<void(int32_t)> writeDxf = [this](int32_t dxfId) {
    const TDXFRecordList* dxfs = Get_Globals().DXF.get();
    if (dxfs && dxfId < dxfs->Count() && dxfs->Item(dxfId)) WriteDXF(*dxfs->Item(dxfId));
  };
  for (int32_t i = 0; i < list->Count(); ++i) {
    if (!list->NeedsToBeSaved(i, is2010)) continue;
    TConditionalFormatDXF& format = list->Item(i);
    // A format without cells has nowhere to apply: it is not written.
    if (format.Ranges().Count() == 0) continue;
    const std::vector<TXlsCellRange> ranges = format.XlsRanges(false);
    TCfWriter w{DataStream, xls, ConvertIndexedColorsToRGB, TCondFmtContext{}, 0, 0, UString(), is2010, guids,
                writeDxf};
    w.Ctx.Globals = &print;
    w.Ctx.MaxStringConstantLen = -1;
    const TCellAddress top = TXlsCellRange::CalcTopCell(ranges, false);
    w.TopRow = top.Row();
    w.TopCol = top.Col();
    w.TopCell = TCellAddress::Create(top.Row() + 1, top.Col() + 1).Get_CellRef();
    DataStream.WriteStartElement(u"conditionalFormatting", false);
    if (is2010) DataStream.WriteAtt(u"xmlns", u"xm", std::u16string_view(), std::u16string_view(XmNamespace));
    DataStream.WriteAtt(u"pivot", format.IsPivot(), false);
    if (!is2010) DataStream.WriteAttAsSeriesOfRanges(u"sqref", &ranges, false);
    for (auto& rule : format.Rules())
      if (rule->NeedsToBeSaved(is2010)) w.CfRule(*rule, rule->NeedsToBeSaved(false));
    if (is2010)
      DataStream.WriteElement(u"sqref", TOpenXmlWriter::GetSeriesOfRanges(ranges, false), true, u"xm", XmNamespace);
    DataStream.WriteEndElement();
  }
}

void TXlsxRecordWriter::WriteConditionalFormats2010(const TSheet& sheet) {
  if (!sheet.XlsxConditionalFormats || !sheet.XlsxConditionalFormats->Has2010Entries()) return;
  DataStream.WriteStartElement(u"ext", false);
  DataStream.WriteAtt(u"xmlns", u"x14", std::u16string_view(), std::u16string_view(X14Namespace));
  DataStream.WriteAtt(u"uri", TXlsxCondFmtReader::CfExtensionUri);
  const UString saved = DataStream.DefaultNamespacePrefix;
  DataStream.DefaultNamespacePrefix = u"x14";
  try {
    DataStream.WriteStartElement(u"conditionalFormattings", false);
    WriteConditionalFormatting(sheet, true);
    DataStream.WriteEndElement();
  } catch (...) {
    DataStream.DefaultNamespacePrefix = saved;
    throw;
  }
  DataStream.DefaultNamespacePrefix = saved;
  DataStream.WriteEndElement();
}

}  // namespace dedodiv
