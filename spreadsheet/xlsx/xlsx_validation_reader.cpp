// Data validation of a worksheet part (2007 body form and 2010 extension
// form). Formula texts get "=" in front; an explicit list (a list whose
// first formula starts with a double quote) has every comma replaced by
// U+0000, the separator the validation model keeps between list items.

#include "spreadsheet/xlsx/xlsx_validation_reader.h"

#include <algorithm>

#include "spreadsheet/model/data_validation.h"
#include "spreadsheet/sheetparts/range_list.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/core/switch_words.h"
#include "spreadsheet/xlsx/xlsx_sqref.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

void Drop(TOpenXmlReader& r) { r.FinishTagAndIgnoreChildren(); }

int32_t HashGetValidationType(std::u16string_view w) noexcept {
  static constexpr TWordSwitch<7> Words(std::array<TSwitchWord, 7>{{
      {u"whole", 1}, {u"decimal", 2}, {u"list", 3}, {u"date", 4}, {u"time", 5}, {u"textLength", 6}, {u"custom", 7},
  }});
  return Words.Find(w);
}

int32_t HashGetValidationCondition(std::u16string_view w) noexcept {
  static constexpr TWordSwitch<7> Words(std::array<TSwitchWord, 7>{{
      {u"notBetween", 1}, {u"equal", 2}, {u"notEqual", 3}, {u"greaterThan", 4}, {u"lessThan", 5},
      {u"greaterThanOrEqual", 6}, {u"lessThanOrEqual", 7},
  }});
  return Words.Find(w);
}

int32_t HashGetValidationIcon(std::u16string_view w) noexcept {
  static constexpr TWordSwitch<2> Words(std::array<TSwitchWord, 2>{{{u"warning", 1}, {u"information", 2}}});
  return Words.Find(w);
}

int32_t HashGetImeMode(std::u16string_view w) noexcept {
  static constexpr TWordSwitch<10> Words(std::array<TSwitchWord, 10>{{
      {u"off", 1}, {u"on", 2}, {u"disabled", 3}, {u"hiragana", 4}, {u"fullKatakana", 5}, {u"halfKatakana", 6},
      {u"fullAlpha", 7}, {u"halfAlpha", 8}, {u"fullHangul", 9}, {u"halfHangul", 10},
  }});
  return Words.Find(w);
}

// The text of the "xm:f" child of an "x14:formula1" or "x14:formula2".
UString ReadDV2010Formula(TOpenXmlReader& r) {
  UString text;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == UString(XmNamespace) + u":f")
      text = r.ReadValueAsString();
    else
      Drop(r);
  });
  return text;
}

void ReadDataValidation(TOpenXmlReader& r, TXlsxValidationTarget& target, bool is2010) {
  using namespace TXlsxValidationReader;
  TXlsxDataValidation dv;
  TDataValidationInfo& info = dv.Info;
  info.FValidationType = GetValidationType(r.GetAttribute(u"type"));
  info.FErrorIcon = GetValidationIcon(r.GetAttribute(u"errorStyle"));
  info.FImeMode = GetImeMode(r.GetAttribute(u"imeMode"));
  info.FCondition = GetValidationCondition(r.GetAttribute(u"operator"));
  info.FIgnoreEmptyCells = r.GetAttributeAsBool(u"allowBlank", false);
  info.FInCellDropDown = !r.GetAttributeAsBool(u"showDropDown", false);
  info.FShowInputBox = r.GetAttributeAsBool(u"showInputMessage", false);
  info.FShowErrorBox = r.GetAttributeAsBool(u"showErrorMessage", false);
  info.FErrorBoxCaption = r.GetAttribute(u"errorTitle");
  info.FErrorBoxText = r.GetAttribute(u"error");
  info.FInputBoxCaption = r.GetAttribute(u"promptTitle");
  info.FInputBoxText = r.GetAttribute(u"prompt");
  bool deleted = false;
  if (!is2010) dv.Ranges = TXlsxSqref::Read(r.GetAttribute(u"sqref"), u"a data validation", deleted);

  if (r.IsSimpleTag()) {
    r.NextTag();
  } else {
    const UString xmSqref = UString(XmNamespace) + u":sqref";
    ReadXlsxChildren(r, [&] {
      const UString& name = r.RecordName();
      if (name == u"formula1")
        info.FFirstFormula = is2010 ? ReadDV2010Formula(r) : r.ReadValueAsString();
      else if (name == u"formula2")
        info.FSecondFormula = is2010 ? ReadDV2010Formula(r) : r.ReadValueAsString();
      else if (is2010 && name == xmSqref)
        dv.Ranges = TXlsxSqref::Read(r.ReadValueAsString(), u"a data validation", deleted);
      else
        Drop(r);
    });
    info.FExplicitList = info.FValidationType == TDataValidationDataType::List && !info.FFirstFormula.empty() &&
                         info.FFirstFormula[0] == u'"';
    if (!info.FFirstFormula.empty()) info.FFirstFormula.insert(0, u"=");
    if (!info.FSecondFormula.empty()) info.FSecondFormula.insert(0, u"=");
  }
  if (info.FExplicitList) std::replace(info.FFirstFormula.begin(), info.FFirstFormula.end(), u',', u'\0');
  dv.Base = GetMinCellBase0(dv.Ranges);
  // A validation of no cells has nothing to apply to (one whose cells were
  // all deleted was named in the trace).
  if (!dv.Ranges.empty()) target.Validations.push_back(std::move(dv));
}

}  // namespace

TDataValidationDataType TXlsxValidationReader::GetValidationType(std::u16string_view word) {
  return TDataValidationDataType(HashGetValidationType(word));
}
TDataValidationConditionType TXlsxValidationReader::GetValidationCondition(std::u16string_view word) {
  return TDataValidationConditionType(HashGetValidationCondition(word));
}
TDataValidationIcon TXlsxValidationReader::GetValidationIcon(std::u16string_view word) {
  return TDataValidationIcon(HashGetValidationIcon(word));
}
TDataValidationImeMode TXlsxValidationReader::GetImeMode(std::u16string_view word) {
  return TDataValidationImeMode(HashGetImeMode(word));
}

TCellAddress TXlsxValidationReader::GetMinCellBase0(const std::vector<TXlsCellRange>& ranges) {
  return MinCellBase0(ranges);
}

void TXlsxValidationReader::ReadDataValidations(TOpenXmlReader& r, TXlsxValidationTarget& Target, bool is2010) {
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  // The header takes only what the element states: a 2010 block without
  // these attributes keeps what the body's element set.
  if (Target.List) {
    if (r.HasAttribute(u"disablePrompts")) Target.List->Set_DisablePrompts(r.GetAttributeAsBool(u"disablePrompts", false));
    if (r.HasAttribute(u"xWindow")) Target.List->Set_xWindow(r.GetAttributeAsInt(u"xWindow", 0));
    if (r.HasAttribute(u"yWindow")) Target.List->Set_yWindow(r.GetAttributeAsInt(u"yWindow", 0));
  }
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"dataValidation")
      ReadDataValidation(r, Target, is2010);
    else
      Drop(r);
  });
}

void TXlsxValidationReader::ReadDataValidations2010(TOpenXmlReader& r, TXlsxValidationTarget& Target) {
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  TDefaultNamespaceGuard guard(r, X14Namespace);
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"dataValidations")
      ReadDataValidations(r, Target, true);
    else
      Drop(r);
  });
}

void TXlsxValidationReader::ApplyValidations(const std::vector<TXlsxDataValidation>& Validations,
                                             TDataValidationList& List, const TDvFormulaConverter& Convert) {
  TDataValidationReading reading(List);
  ApplyValidations(Validations, reading, Convert);
  reading.Finish();
}

void TXlsxValidationReader::ApplyValidations(const std::vector<TXlsxDataValidation>& Validations,
                                             TDataValidationReading& reading, const TDvFormulaConverter& Convert) {
  for (const TXlsxDataValidation& v : Validations) {
    const TDataValidationInfo& info = v.Info;
    TDataValidation dv;
    dv.FValidationType = info.FValidationType;
    dv.FCondition = info.FCondition;
    if (!info.FFirstFormula.empty()) dv.FirstFormula = Convert(info.FFirstFormula, v.Base);
    if (!info.FSecondFormula.empty()) dv.SecondFormula = Convert(info.FSecondFormula, v.Base);
    dv.FIgnoreEmptyCells = info.FIgnoreEmptyCells;
    dv.FInCellDropDown = info.FInCellDropDown;
    dv.FExplicitList = info.FExplicitList;
    dv.FShowErrorBox = info.FShowErrorBox;
    dv.FErrorBoxCaption = info.FErrorBoxCaption;
    dv.FErrorBoxText = info.FErrorBoxText;
    dv.FShowInputBox = info.FShowInputBox;
    dv.FInputBoxCaption = info.FInputBoxCaption;
    dv.FInputBoxText = info.FInputBoxText;
    dv.FErrorIcon = info.FErrorIcon;
    dv.FImeMode = info.FImeMode;
    // One rule per element, even beside an equal one: the file keeps them
    // apart. The formulas are written at the base cell of its cells.
    reading.Add(dv.Clone(), v.Ranges, nullptr, v.Base);
  }
}

}  // namespace dedodiv
