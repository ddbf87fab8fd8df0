// The data validations of a worksheet part: "dataValidations" in the body
// for the rules the base schema can hold, and the same element in the
// 2009 extension namespace, inside the sheet's extension list, for rules
// whose formulas refer to other sheets. A rule's formulas are kept as
// tokens and turned into text here, read against the top-left cell of the
// rule's ranges as the reader takes them. Rules whose formulas could not be
// kept as tokens (structured references among them) stay with the sheet as
// they were read and are written after the others, as read.

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/model/dv_literals.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"
#include "spreadsheet/xlsx/xlsx_ext_namespaces.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_validation_reader.h"

namespace dedodiv {

namespace {

// The tokens of a rule's formula, read with the workbook's names: a name
// token is printed as the name it stands for (without them, as "#NAME?",
// which a sheet part's reader does not take, and the rule was lost).
std::unique_ptr<TParsedTokenList> ParseDvTokens(const TDvFormula& formula, const TNameRecordList* names) {
  bool hasSubtotal = false, hasAggregate = false;
  return Biff8FormulaConverter().ParseRPN(names, -1, -1, formula.Tokens, 0, int32_t(formula.Tokens.size()), false,
                                          hasSubtotal, hasAggregate, false, nullptr);
}

// A reference to a cell of another sheet (or a deleted one) among the tokens.
bool TokensReferToOtherSheets(const TDvFormula& formula, const TNameRecordList* names) {
  if (DvLiteralOf(formula)) return false;
  std::unique_ptr<TParsedTokenList> tokens = ParseDvTokens(formula, names);
  if (!tokens) return false;
  for (int32_t i = 0; i < tokens->Count(); ++i) {
    const int32_t id = tokens->GetToken(i)->GetBaseId();
    if (id >= 0x3A && id <= 0x3D) return true;  // ref3d, area3d and their error forms
  }
  return false;
}

// A sheet prefix ("!") outside the text's string constants.
bool TextRefersToOtherSheets(const UString& text) {
  char16_t quote = 0;
  for (char16_t c : text) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'!') {
      return true;
    }
  }
  return false;
}

// The rules of the sheet kept as read that belong in the element of that
// version: the extension's when a formula names another sheet.
std::vector<const TXlsxDataValidation*> KeptRules(const TSheet& sheet, bool is2010) {
  std::vector<const TXlsxDataValidation*> rules;
  if (!sheet.XlsxValidations) return rules;
  for (const TXlsxDataValidation& v : sheet.XlsxValidations->Validations)
    if ((TextRefersToOtherSheets(v.Info.FFirstFormula) || TextRefersToOtherSheets(v.Info.FSecondFormula)) == is2010)
      rules.push_back(&v);
  return rules;
}

}  // namespace

UString TXlsxRecordWriter::DvFormulaAsText(const std::optional<TDvFormula>& formula, const TCellAddress& base) const {
  if (!formula || formula->Tokens.empty()) return UString();
  if (DvFormulaText) return DvFormulaText(*formula, base);
  std::unique_ptr<TParsedTokenList> tokens = ParseDvTokens(*formula, Get_Globals().Names.get());
  if (!tokens) return UString();
  // Sheet prefixes and names are printed from the workbook's globals.
  TWorkbookPrintGlobals globals(Get_Globals());
  return u"=" + TFormulaConvertInternalToText::AsString(*tokens, base.Row(), base.Col(), nullptr, &globals, -1,
                                                        true, true, false, true, TWState{});
}

bool TXlsxRecordWriter::DvIsFromSpecifiedVersion(const TDataValidation& dv, bool Is2010) const {
  const TCellAddress base = TXlsxValidationReader::GetMinCellBase0(dv.Ranges());
  bool is2010 = false;
  for (const std::optional<TDvFormula>* f : {&dv.FirstFormula, &dv.SecondFormula}) {
    if (!f->has_value() || (*f)->Tokens.empty()) continue;
    if (DvFormulaText ? TextRefersToOtherSheets(DvFormulaText(**f, base))
                      : TokensReferToOtherSheets(**f, Get_Globals().Names.get()))
      is2010 = true;
  }
  return is2010 == Is2010;
}

int32_t TXlsxRecordWriter::CountVersion(const TDataValidationList& list, bool Is2010) const {
  int32_t n = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TDataValidation* dv = list.Item(i);
    if (dv != nullptr && !dv->IsEmpty() && DvIsFromSpecifiedVersion(*dv, Is2010)) ++n;
  }
  return n;
}

UString TXlsxRecordWriter::TruncStr(const UString& s, int32_t n) {
  if (int32_t(s.size()) <= n) return s;
  // Never half a surrogate pair: the rest of it could not be written.
  int32_t len = std::max(n, 0);
  CharUtils::SameOrLess(s, 0, len);
  return s.substr(0, size_t(len));
}

UString TXlsxRecordWriter::MakeDvExplicit(bool isExplicit, const UString& s) {
  if (!isExplicit) return s;
  UString r = s;
  std::replace(r.begin(), r.end(), u'\0', u',');
  return r;
}

UString TXlsxRecordWriter::SuppressStartFmla(const UString& s) { return !s.empty() && s[0] == u'=' ? s.substr(1) : s; }

UString TXlsxRecordWriter::GetDataValidationType(TDataValidationDataType type) {
  switch (type) {
    case TDataValidationDataType::WholeNumber:
      return u"whole";
    case TDataValidationDataType::Decimal:
      return u"decimal";
    case TDataValidationDataType::List:
      return u"list";
    case TDataValidationDataType::Date:
      return u"date";
    case TDataValidationDataType::Time:
      return u"time";
    case TDataValidationDataType::TextLenght:
      return u"textLength";
    case TDataValidationDataType::Custom:
      return u"custom";
    default:
      return UString();
  }
}

UString TXlsxRecordWriter::GetDataValidationOperator(TDataValidationConditionType condition) {
  switch (condition) {
    case TDataValidationConditionType::NotBetween:
      return u"notBetween";
    case TDataValidationConditionType::EqualTo:
      return u"equal";
    case TDataValidationConditionType::NotEqualTo:
      return u"notEqual";
    case TDataValidationConditionType::GreaterThan:
      return u"greaterThan";
    case TDataValidationConditionType::LessThan:
      return u"lessThan";
    case TDataValidationConditionType::GreaterThanOrEqualTo:
      return u"greaterThanOrEqual";
    case TDataValidationConditionType::LessThanOrEqualTo:
      return u"lessThanOrEqual";
    default:
      return UString();
  }
}

UString TXlsxRecordWriter::GetDataValidationImeMode(TDataValidationImeMode mode) {
  switch (mode) {
    case TDataValidationImeMode::Off:
      return u"off";
    case TDataValidationImeMode::On:
      return u"on";
    case TDataValidationImeMode::Disabled:
      return u"disabled";
    case TDataValidationImeMode::Hiragana:
      return u"hiragana";
    case TDataValidationImeMode::FullKatakana:
      return u"fullKatakana";
    case TDataValidationImeMode::HalfKatakana:
      return u"halfKatakana";
    case TDataValidationImeMode::FullAlpha:
      return u"fullAlpha";
    case TDataValidationImeMode::HalfAlpha:
      return u"halfAlpha";
    case TDataValidationImeMode::FullHangul:
      return u"fullHangul";
    case TDataValidationImeMode::HalfHangul:
      return u"halfHangul";
    default:
      return UString();
  }
}

UString TXlsxRecordWriter::GetDataValidationIcon(TDataValidationIcon icon) {
  switch (icon) {
    case TDataValidationIcon::Warning:
      return u"warning";
    case TDataValidationIcon::Information:
      return u"information";
    default:
      return UString();
  }
}

void TXlsxRecordWriter::WriteDataValidations(const TSheet& sheet, bool Is2010) {
  const TDataValidationList* list = sheet.DataValidation.get();
  if (list == nullptr) return;
  const std::vector<const TXlsxDataValidation*> kept = KeptRules(sheet, Is2010);
  const int32_t count = CountVersion(*list, Is2010) + int32_t(kept.size());
  if (count == 0) return;
  DataStream.WriteStartElement(u"dataValidations");
  if (Is2010) DataStream.WriteAtt(u"xmlns", u"xm", std::u16string_view(), std::u16string_view(XmNamespace));
  DataStream.WriteAtt(u"disablePrompts", list->Get_DisablePrompts(), false);
  // The input box's position: the binary record holds 32 bits, a sheet
  // part's reader takes 0 to 65535; one past that goes to the nearest end.
  const auto window = [this](std::u16string_view name, int32_t value) {
    const int32_t placed = std::clamp(value, 0, 65535);
    if (placed != value && TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::Undefined, u"The position " + Convert::ToString(int64_t(uint32_t(value)), CultureInfo::InvariantCulture) +
                                        u" of the data validations' input box (\"" + UString(name) +
                                        u"\") is past what the file holds; it is written as " +
                                        Convert::ToString(int64_t(placed), CultureInfo::InvariantCulture) + u"."));
    DataStream.WriteAtt(name, placed, 0);
  };
  window(u"xWindow", list->Get_xWindow());
  window(u"yWindow", list->Get_yWindow());
  DataStream.WriteAtt(u"count", count);
  for (int32_t i = 0; i < list->Count(); ++i) {
    const TDataValidation* dv = list->Item(i);
    if (dv == nullptr || dv->IsEmpty() || !DvIsFromSpecifiedVersion(*dv, Is2010)) continue;
    const TCellAddress base = TXlsxValidationReader::GetMinCellBase0(dv->Ranges());
    TDataValidationInfo info;
    info.FValidationType = dv->FValidationType;
    info.FCondition = dv->FCondition;
    info.FFirstFormula = DvFormulaAsText(dv->FirstFormula, base);
    info.FSecondFormula = DvFormulaAsText(dv->SecondFormula, base);
    info.FIgnoreEmptyCells = dv->FIgnoreEmptyCells;
    info.FInCellDropDown = dv->FInCellDropDown;
    info.FExplicitList = dv->FExplicitList;
    info.FShowErrorBox = dv->FShowErrorBox;
    info.FErrorBoxCaption = dv->FErrorBoxCaption;
    info.FErrorBoxText = dv->FErrorBoxText;
    info.FShowInputBox = dv->FShowInputBox;
    info.FInputBoxCaption = dv->FInputBoxCaption;
    info.FInputBoxText = dv->FInputBoxText;
    info.FErrorIcon = dv->FErrorIcon;
    info.FImeMode = dv->FImeMode;
    WriteDataValidation(info, dv->Ranges(), Is2010);
  }
  for (const TXlsxDataValidation* v : kept) WriteDataValidation(v->Info, v->Ranges, Is2010);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteDataValidation(const TDataValidationInfo& info, const std::vector<TXlsCellRange>& ranges,
                                            bool Is2010) {
  DataStream.WriteStartElement(u"dataValidation", false);
  DataStream.WriteAtt(u"type", GetDataValidationType(info.FValidationType), true);
  DataStream.WriteAtt(u"errorStyle", GetDataValidationIcon(info.FErrorIcon), true);
  DataStream.WriteAtt(u"imeMode", GetDataValidationImeMode(info.FImeMode), true);
  DataStream.WriteAtt(u"operator", GetDataValidationOperator(info.FCondition), true);
  DataStream.WriteAtt(u"allowBlank", info.FIgnoreEmptyCells, false);
  DataStream.WriteAtt(u"showDropDown", !info.FInCellDropDown, false);
  DataStream.WriteAtt(u"showInputMessage", info.FShowInputBox, false);
  DataStream.WriteAtt(u"showErrorMessage", info.FShowErrorBox, false);
  DataStream.WriteAtt(u"errorTitle", TruncStr(info.FErrorBoxCaption, TZozConsts::Max_DvErrorTitleLen()), true);
  DataStream.WriteAtt(u"error", TruncStr(info.FErrorBoxText, TZozConsts::Max_DvErrorTextLen()), true);
  DataStream.WriteAtt(u"promptTitle", TruncStr(info.FInputBoxCaption, TZozConsts::Max_DvInputTitleLen()), true);
  DataStream.WriteAtt(u"prompt", TruncStr(info.FInputBoxText, TZozConsts::Max_DvInputTextLen()), true);
  if (!Is2010) DataStream.WriteAttAsSeriesOfRanges(u"sqref", &ranges, false);

  auto formula = [&](std::u16string_view name, const UString& text) {
    if (text.empty()) return;
    if (Is2010) {
      DataStream.WriteStartElement(name, false);
      DataStream.WriteElement(u"f", text, true, u"xm", XmNamespace);
      DataStream.WriteEndElement();
    } else {
      DataStream.WriteElement(name, text);
    }
  };
  formula(u"formula1", MakeDvExplicit(info.FExplicitList, SuppressStartFmla(info.FFirstFormula)));
  formula(u"formula2", SuppressStartFmla(info.FSecondFormula));
  if (Is2010)
    DataStream.WriteElement(u"sqref", TOpenXmlWriter::GetSeriesOfRanges(ranges, false), true, u"xm", XmNamespace);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteDataValidations2010(const TSheet& sheet) {
  if (sheet.DataValidation == nullptr ||
      (CountVersion(*sheet.DataValidation, true) == 0 && KeptRules(sheet, true).empty()))
    return;
  DataStream.WriteStartElement(u"ext", false);
  DataStream.WriteAtt(u"xmlns", u"x14", std::u16string_view(), std::u16string_view(X14Namespace));
  DataStream.WriteAtt(u"uri", TXlsxValidationReader::DvExtensionUri);
  const UString saved = DataStream.DefaultNamespacePrefix;
  DataStream.DefaultNamespacePrefix = u"x14";
  try {
    WriteDataValidations(sheet, true);
  } catch (...) {
    DataStream.DefaultNamespacePrefix = saved;
    throw;
  }
  DataStream.DefaultNamespacePrefix = saved;
  DataStream.WriteEndElement();
}

}  // namespace dedodiv
