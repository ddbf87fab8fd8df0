// Criteria objects and the address records of the conditional aggregates.

#include "spreadsheet/functions/criteria.h"

#include <cstring>
#include <stdexcept>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/criteria_cache.h"
#include "spreadsheet/formula/wildcard_match.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/text_to_value.h"

namespace dedodiv {

namespace {

constexpr auto NoError = static_cast<TZozFormulaErrorValue>(255);

UString TrimBlanks(const UString& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == u' ') ++a;
  while (b > a && s[b - 1] == u' ') --b;
  return s.substr(a, b - a);
}

UString TextOf(const TFormulaValue& v) { return ZozConvert::ToString(TCellValue(v.AsSingleValue())); }

}  // namespace

// --------------------------------------------------------- Value criteria

bool TValueCriteria::Evaluate(TFormulaWorkbook* xls, TCalcState& calcState, TCalcStack calcStack, int32_t sheet,
                              int32_t row) {
  const TCellValue cell = xls->GetCellValueAndRecalc(sheet, row, Column, -1, calcState, calcStack);
  return MeetsCriteria(TExcelTypes::ConvertToAllowedObject(cell, xls->Get_OptionsDates1904()).ToFormulaValue());
}

bool TValueCriteria::CompareNotEqual(const TFormulaValue& value) const {
  int32_t r = 0;
  return !(Compare(value, r) && r == 0);
}

bool TValueCriteria::MeetsCriteria(const TFormulaValue& value) const {
  int32_t r = 0;
  switch (ct) {
    case TCriteriaType::EQ: return CompareEqual(value);
    case TCriteriaType::NE: return CompareNotEqual(value);
    case TCriteriaType::GT: return Compare(value, r) && r < 0;
    case TCriteriaType::GE: return Compare(value, r) && r <= 0;
    case TCriteriaType::LT: return Compare(value, r) && r > 0;
    case TCriteriaType::LE: return Compare(value, r) && r >= 0;
  }
  return false;
}

void TValueCriteria::CalcCriteria(UString& text, TCriteriaType& ct) {
  ct = TCriteriaType::EQ;
  if (text.empty()) return;
  const char16_t c0 = text[0];
  const char16_t c1 = text.size() > 1 ? text[1] : u'\0';
  size_t cut = 0;
  if (c0 == u'=') {
    cut = 1;
  } else if (c0 == u'<') {
    if (c1 == u'>') {
      ct = TCriteriaType::NE;
      cut = 2;
    } else if (c1 == u'=') {
      ct = TCriteriaType::LE;
      cut = 2;
    } else {
      ct = TCriteriaType::LT;
      cut = 1;
    }
  } else if (c0 == u'>') {
    if (c1 == u'=') {
      ct = TCriteriaType::GE;
      cut = 2;
    } else {
      ct = TCriteriaType::GT;
      cut = 1;
    }
  }
  text.erase(0, cut);
}

namespace {

// Whether a criterion's trimmed text reads as a date or a time, and its
// serial number. Parsing a date is dear and the formulas of a pass test the
// same few texts again and again: the pass's criteria cache keeps each
// text's answer (a number, or empty for a text that is no date).
bool SerialOfDateText(const UString& trimmed, bool dates1904, TCriteriaCache* cache, double& serial) {
  std::u16string key;
  if (cache != nullptr) {
    key = dates1904 ? u"\x1F" u"date text 1904:" : u"\x1F" u"date text 1900:";
    key += trimmed;
    TFormulaValue known;
    if (cache->TryGetResult(key, known)) {
      if (!known.IsNumber()) return false;
      serial = known.AsNumber();
      return true;
    }
  }
  const bool ok = ConvertDateToSerial(trimmed, dates1904, serial);
  if (cache != nullptr) cache->AddResult(key, ok ? TFormulaValue(serial) : TFormulaValue());
  return ok;
}

}  // namespace

IValueCriteriaRef TValueCriteria::FindCorrectType(TCriteriaType ct, int32_t column, const TFormulaValue& value,
                                                  bool dates1904, TCriteriaCache* cache) {
  if (value.IsEmpty()) return std::make_shared<TNullCriteria>(ct, column);
  const UString text = TextOf(value);
  if (value.IsNumber()) return std::make_shared<TDoubleCriteria>(ct, column, value.AsNumber());
  double d = 0;
  if (!value.IsError() && !value.IsBoolean()) {
    const UString trimmed = TrimBlanks(text);
    if (ConvertToNumber(trimmed, CultureInfo::CurrentCulture, d)) return std::make_shared<TDoubleCriteria>(ct, column, d);
    // A date or a time written as text ("1/1/2020", "12:00") stands for its
    // serial number, as a typed cell would.
    if (!trimmed.empty() && SerialOfDateText(trimmed, dates1904, cache, d))
      return std::make_shared<TDoubleCriteria>(ct, column, d);
  }
  if (value.IsBoolean()) return std::make_shared<TBoolCriteria>(ct, column, value.AsBoolean());
  if (String_Equals(text, u"TRUE", StringComparison::OrdinalIgnoreCase))
    return std::make_shared<TBoolCriteria>(ct, column, true);
  if (String_Equals(text, u"FALSE", StringComparison::OrdinalIgnoreCase))
    return std::make_shared<TBoolCriteria>(ct, column, false);
  if (value.IsError()) return std::make_shared<TErrCriteria>(ct, column, value.AsError());
  TZozFormulaErrorValue error = NoError;
  if (TFormulaMessages::StringToErrCode(TrimBlanks(text), error) && error != NoError)
    return std::make_shared<TErrCriteria>(ct, column, error);
  return std::make_shared<TStringWithWildcardsCriteria>(ct, column, text);
}

IValueCriteriaRef TValueCriteria::CreateNew(const TFormulaValue& value, int32_t column, bool dates1904,
                                            TCriteriaCache* cache) {
  TCriteriaType ct = TCriteriaType::EQ;
  if (value.IsString()) {
    UString text = value.AsString();
    CalcCriteria(text, ct);
    if (text.empty() && !value.AsString().empty() && (ct == TCriteriaType::EQ || ct == TCriteriaType::NE))
      return std::make_shared<TStringWithWildcardsCriteria>(ct, column, text, true);
    return FindCorrectType(ct, column, TFormulaValue(text), dates1904, cache);
  }
  return FindCorrectType(ct, column, value, dates1904, cache);
}

IValueCriteriaRef TValueCriteria_Create(const TFormulaValue& value, int32_t column, bool dates1904,
                                        TCriteriaCache* cache) {
  return TValueCriteria::CreateNew(value, column, dates1904, cache);
}

bool TNullCriteria::Compare(const TFormulaValue&, int32_t&) const { return false; }
bool TNullCriteria::CompareEqual(const TFormulaValue& value) const {
  return value.IsNumber() && value.AsNumber() == 0;
}

bool TDoubleCriteria::Compare(const TFormulaValue& value, int32_t& r) const {
  if (!value.IsNumber()) return false;
  r = CompareToValues(Value, value.AsNumber());
  return true;
}
bool TDoubleCriteria::MeetsNumber(double x) const {
  switch (ct) {
    case TCriteriaType::EQ: return x == Value;
    case TCriteriaType::NE: return CompareToValues(Value, x) != 0;
    case TCriteriaType::GT: return CompareToValues(Value, x) < 0;
    case TCriteriaType::GE: return CompareToValues(Value, x) <= 0;
    case TCriteriaType::LT: return CompareToValues(Value, x) > 0;
    case TCriteriaType::LE: return CompareToValues(Value, x) >= 0;
  }
  return false;
}
bool TDoubleCriteria::CompareEqual(const TFormulaValue& value) const {
  if (value.IsNumber()) return value.AsNumber() == Value;
  if (!value.IsString()) return false;
  double d = 0;
  return ConvertToNumber(TextOf(value), CultureInfo::CurrentCulture, d) && d == Value;
}

bool TBoolCriteria::Compare(const TFormulaValue& value, int32_t& r) const {
  if (!value.IsBoolean()) return false;
  r = CompareToValues(Value, value.AsBoolean());
  return true;
}
bool TBoolCriteria::CompareEqual(const TFormulaValue& value) const {
  return value.IsBoolean() && value.AsBoolean() == Value;
}

bool TErrCriteria::Compare(const TFormulaValue& value, int32_t& r) const {
  if (!value.IsError()) return false;
  r = CompareToValues(static_cast<int32_t>(Error), static_cast<int32_t>(value.AsError()));
  return true;
}
bool TErrCriteria::CompareEqual(const TFormulaValue& value) const {
  return value.IsError() && value.AsError() == Error;
}

TStringWithWildcardsCriteria::TStringWithWildcardsCriteria(TCriteriaType ct, int32_t column, const UString& value,
                                                           bool blankOnly)
    : TValueCriteria(ct, column),
      Value(value),
      ValueHasWildcards(TBaseParsedToken::HasWildcards(value)),
      BlankOnly(blankOnly) {}

bool TStringWithWildcardsCriteria::Compare(const TFormulaValue& value, int32_t& r) const {
  if (Value.empty() && !ValueHasWildcards) return false;
  if (!value.IsString()) return false;
  r = String_Compare(Value, value.AsString(), StringComparison::CurrentCultureIgnoreCase);
  return true;
}

bool TStringWithWildcardsCriteria::CompareEqual(const TFormulaValue& value) const {
  if (value.IsEmpty()) return Value.empty();
  if (BlankOnly) return false;
  if (!value.IsString()) return false;
  // A text against a criterion text, as the wildcard comparison takes it,
  // without making a value of the criterion for each cell.
  if (!Value.empty()) {
    const UString text = value.AsString();
    if (ValueHasWildcards)
      return TWildcardMatch::Matches(Value, text, StringComparison::CurrentCultureIgnoreCase, false);
    return String_Equals(text, Value, StringComparison::InvariantCultureIgnoreCase);
  }
  TZozFormulaErrorValue err = NoErrorValue;
  const int32_t r = TBaseParsedToken::CompareWithWildcards(value, TFormulaValue(Value), Value, ValueHasWildcards,
                                                           true, false, err);
  return r == 0 && err == NoErrorValue;
}

bool TStringWithWildcardsCriteria::CompareNotEqual(const TFormulaValue& value) const { return !CompareEqual(value); }

ICriteriaRef TFalseCriteria_Create() { return std::make_shared<TFalseCriteria>(); }

// --------------------------------------------------------- Keys

namespace {

void AppendHead(std::u16string& key, char16_t kind, TCriteriaType ct) {
  key.push_back(kind);
  key.push_back(static_cast<char16_t>(static_cast<int32_t>(ct)));
}

void AppendBits(std::u16string& key, double d) {
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 4; ++i) key.push_back(static_cast<char16_t>((bits >> (16 * i)) & 0xFFFF));
}

}  // namespace

void TNullCriteria::AppendKey(std::u16string& key) const { AppendHead(key, u'n', ct); }

void TDoubleCriteria::AppendKey(std::u16string& key) const {
  AppendHead(key, u'd', ct);
  AppendBits(key, Value);
}

void TBoolCriteria::AppendKey(std::u16string& key) const {
  AppendHead(key, u'b', ct);
  key.push_back(Value ? u'1' : u'0');
}

void TErrCriteria::AppendKey(std::u16string& key) const {
  AppendHead(key, u'e', ct);
  key.push_back(static_cast<char16_t>(static_cast<int32_t>(Error) & 0xFFFF));
}

void TStringWithWildcardsCriteria::AppendKey(std::u16string& key) const {
  AppendHead(key, BlankOnly ? u'b' : u's', ct);
  AppendBits(key, static_cast<double>(Value.size()));
  key += Value;
}

// --------------------------------------------------------- Address records

TAddressOrError TAddressOrError::Create(const TAddressArray& addresses) {
  TAddressOrError r;
  r.Address = addresses;
  r.Error = NoError;
  return r;
}

TAddressOrError TAddressOrError::Create(TZozFormulaErrorValue error) {
  TAddressOrError r;
  r.Error = error;
  return r;
}

TAddressOrErrorMatrix TAddressOrErrorMatrix::Create(const TAddressArray& addresses) {
  TAddressOrErrorMatrix m;
  m.Matrix = std::make_shared<std::vector<std::vector<TAddressOrError>>>(
      1, std::vector<TAddressOrError>{TAddressOrError::Create(addresses)});
  return m;
}

TAddressOrErrorMatrix TAddressOrErrorMatrix::Create(int32_t rows, int32_t cols) {
  TAddressOrErrorMatrix m;
  m.Matrix = std::make_shared<std::vector<std::vector<TAddressOrError>>>(
      static_cast<size_t>(std::max(rows, 0)), std::vector<TAddressOrError>(static_cast<size_t>(std::max(cols, 0))));
  return m;
}

int32_t GetErrArrayLength(const TAddressOrErrorMatrix& matrix, int32_t dimension) {
  const int32_t rows = matrix.Matrix == nullptr ? 0 : static_cast<int32_t>(matrix.Matrix->size());
  if (dimension == 0) return std::max(1, rows);
  if (dimension == 1) return rows == 0 ? 1 : std::max(1, static_cast<int32_t>((*matrix.Matrix)[0].size()));
  throw std::invalid_argument("Dimension must be 0 or 1");
}

int32_t TAddressOrErrorMatrix::GetLength(int32_t dimension) const { return GetErrArrayLength(*this, dimension); }

TAddressOrError TAddressOrErrorMatrix::GetItem(int32_t row, int32_t col) const {
  if (GetLength(0) == 1) row = 0;
  if (GetLength(1) == 1) col = 0;
  if (Matrix == nullptr || row < 0 || col < 0 || static_cast<size_t>(row) >= Matrix->size() ||
      static_cast<size_t>(col) >= (*Matrix)[row].size())
    return TAddressOrError::Create(TZozFormulaErrorValue::ErrNA);
  return (*Matrix)[row][col];
}

void TAddressOrErrorMatrix::SetItem(int32_t row, int32_t col, const TAddressOrError& item) {
  (*Matrix).at(static_cast<size_t>(row)).at(static_cast<size_t>(col)) = item;
}

TAddressOrError TAddressOrErrorMatrix::CheckFirstValidRange() const {
  if (Matrix != nullptr)
    for (const auto& row : *Matrix)
      for (const TAddressOrError& item : row)
        if (!item.Address.empty()) return item;
  return TAddressOrError::Create(TZozFormulaErrorValue::ErrNA);
}

TCriteriaAndAddressList::TCriteriaAndAddressList(int32_t count)
    : CriteriaAndAddress(static_cast<size_t>(std::max(count, 0))),
      FirstValidRange(TAddressOrError::Create(TZozFormulaErrorValue::ErrNA)) {}

void TCriteriaAndAddressList::SetCriteria(int32_t index, const TValueCriteriaMatrix& criteria) {
  CriteriaAndAddress.at(static_cast<size_t>(index)).Criteria = std::make_shared<TValueCriteriaMatrix>(criteria);
}

void TCriteriaAndAddressList::SetRange(int32_t index, const TAddressOrErrorMatrix& matrix) {
  if (FirstValidRange.Address.empty()) FirstValidRange = matrix.CheckFirstValidRange();
  CriteriaAndAddress.at(static_cast<size_t>(index)).Range = matrix;
}

}  // namespace dedodiv
