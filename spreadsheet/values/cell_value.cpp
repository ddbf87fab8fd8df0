// Cell values: constructors and conversions, typed reads, text, equality,
// hash and sort order; the conversions of ZozConvert and TExcelTypes.

#include "spreadsheet/values/cell_value.h"

#include <cmath>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {

namespace {

const char16_t* const CellKindNames[] = {u"Empty",   u"Number", u"DateTime", u"StringValue",
                                     u"Boolean", u"Error",  u"Formula"};

}  // namespace

UString CellValueTypeName(TCellValueType type) {
  const int32_t i = static_cast<int32_t>(type);
  if (i < 0 || i > 6) return IntToString(i);
  return CellKindNames[i];
}

TCellValue::TCellValue(const TFormula& formula)
    : FValueType(TCellValueType::Formula),
      FString(formula.Text()),
      FFormulaResult(formula.FormulaResult()),
      FFormulaSpan(formula.Span) {}

TCellValue::TCellValue(const TSingleFormulaValue& value) {
  switch (value.ValueType()) {
    case TFormulaValueType::Number:
      *this = TCellValue(value.AsNumber());
      break;
    case TFormulaValueType::DateTime:
      *this = CreateDateTime(value.AsDateTime());
      break;
    case TFormulaValueType::StringValue:
      *this = TCellValue(value.AsString());
      break;
    case TFormulaValueType::Boolean:
      *this = TCellValue(value.AsBoolean());
      break;
    case TFormulaValueType::Error:
      *this = TCellValue(value.AsError());
      break;
    case TFormulaValueType::CellAddress:
      *this = TCellValue(value.ToString());
      break;
    default:
      break;
  }
}

TCellValue::TCellValue(const TFormulaValue& value) : TCellValue(value.AsSingleValue()) {}

TCellValue TCellValue::CreateDateTime(double dateTime) {
  TCellValue v(dateTime);
  v.FValueType = TCellValueType::DateTime;
  return v;
}

void TCellValue::ThrowWrongKind(TCellValueType wanted) const {
  throw EDedoDivCoreException(
      StringFormat(u"The TCellValue contains a {0} and it can't be automatically converted to {1}",
                   {CellValueTypeName(FValueType), CellValueTypeName(wanted)}));
}

double TCellValue::AsNumber() const {
  if (!IsNumber()) ThrowWrongKind(TCellValueType::Number);
  return FNumber;
}

double TCellValue::AsDateTime() const {
  if (!IsDateTime()) ThrowWrongKind(TCellValueType::DateTime);
  return FNumber;
}

const TRichString& TCellValue::AsString() const {
  if (!IsString()) ThrowWrongKind(TCellValueType::StringValue);
  return FString;
}

bool TCellValue::AsBoolean() const {
  if (!IsBoolean()) ThrowWrongKind(TCellValueType::Boolean);
  return FNumber != 0;
}

TZozFormulaErrorValue TCellValue::AsError() const {
  if (!IsError()) ThrowWrongKind(TCellValueType::Error);
  const int32_t code = ErrorCodeFromNumber(FNumber);
  return code < 0 ? TZozFormulaErrorValue::ErrNA : static_cast<TZozFormulaErrorValue>(code);
}

TFormula TCellValue::AsFormula() const {
  if (!IsFormula()) ThrowWrongKind(TCellValueType::Formula);
  return TFormula::Create(FString.Value(), FFormulaResult, FFormulaSpan);
}

void TCellValue::ClearValue() {
  FValueType = TCellValueType::Empty;
  FNumber = 0;
  FString.Clear();
  FFormulaResult.ClearValue();
  FFormulaSpan = TFormulaSpan::Create(0, 0, false);
}

TRichString TCellValue::ToString() const {
  switch (FValueType) {
    case TCellValueType::Empty:
      return TRichString();
    case TCellValueType::Number:
      return GeneralNumberText(FNumber);
    case TCellValueType::DateTime:
      return DateTimeText(FNumber);
    case TCellValueType::StringValue:
      return FString;
    case TCellValueType::Boolean:
      return ZozBoolToStr(FNumber != 0);
    case TCellValueType::Error:
      return TFormulaMessages::ErrString(ErrorCodeFromNumber(FNumber));
    case TCellValueType::Formula:
      return FFormulaResult.ToString();
  }
  return TRichString(u"ERROR");
}

bool operator==(const TCellValue& a, const TCellValue& b) {
  if (a.FValueType != b.FValueType) return false;
  switch (a.FValueType) {
    case TCellValueType::Empty:
      return true;
    case TCellValueType::Number:
    case TCellValueType::DateTime:
      return a.FNumber == b.FNumber;
    case TCellValueType::StringValue:
      return a.FString == b.FString;
    case TCellValueType::Boolean:
      return (a.FNumber != 0) == (b.FNumber != 0);
    case TCellValueType::Error:
      return ErrorCodeFromNumber(a.FNumber) == ErrorCodeFromNumber(b.FNumber);
    case TCellValueType::Formula:
      return a.FFormulaSpan == b.FFormulaSpan && a.FString.Value() == b.FString.Value();
  }
  return false;
}

int32_t TCellValue::GetHashCode() const {
  switch (FValueType) {
    case TCellValueType::Empty:
      return 17;
    case TCellValueType::Number:
    case TCellValueType::DateTime:
      return HashCoder::Hash(FNumber);
    case TCellValueType::StringValue:
    case TCellValueType::Formula:
      return HashCoder::Hash(FString.Value());
    case TCellValueType::Boolean:
      return HashCoder::Hash(FNumber != 0);
    case TCellValueType::Error:
      return HashCoder::Hash(static_cast<int64_t>(ErrorCodeFromNumber(FNumber)));
  }
  return 0;
}

TSingleFormulaValue TCellValue::ToSingleFormulaValue() const {
  switch (FValueType) {
    case TCellValueType::Number:
      return TSingleFormulaValue(FNumber);
    case TCellValueType::DateTime:
      return TSingleFormulaValue::CreateDateTime(FNumber);
    case TCellValueType::StringValue:
      return TSingleFormulaValue(FString.Value());
    case TCellValueType::Boolean:
      return TSingleFormulaValue(FNumber != 0);
    case TCellValueType::Error:
      return TSingleFormulaValue(AsError());
    case TCellValueType::Formula:
      return FFormulaResult;
    default:
      return TSingleFormulaValue();
  }
}

// --- Sort order ---------------------------------------------------------------

namespace {

// The rank of a kind in the sort order; date-times rank as numbers.
int32_t SortRank(TCellValueType t) {
  switch (t) {
    case TCellValueType::Number:
    case TCellValueType::DateTime:
      return 0;
    case TCellValueType::StringValue:
      return 1;
    case TCellValueType::Boolean:
      return 2;
    case TCellValueType::Error:
      return 3;
    default:
      return 4;
  }
}

int32_t CompareNumbers(double a, double b) {
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA || nanB) return nanA == nanB ? 0 : (nanA ? 1 : -1);
  return CompareToValues(a, b);
}

}  // namespace

int32_t CompareCellValues(const TCellValue& a, const TCellValue& b) {
  // A formula sorts as its cached result (which is never a formula); other
  // values are compared where they are, without a copy.
  if (a.IsFormula() || b.IsFormula())
    return CompareCellValues(a.IsFormula() ? TCellValue(a.AsFormula().FormulaResult()) : a,
                             b.IsFormula() ? TCellValue(b.AsFormula().FormulaResult()) : b);
  const int32_t ra = SortRank(a.ValueType()), rb = SortRank(b.ValueType());
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0:
      return CompareNumbers(a.IsNumber() ? a.AsNumber() : a.AsDateTime(), b.IsNumber() ? b.AsNumber() : b.AsDateTime());
    case 1: {
      const int32_t c = String_Compare(a.AsString().Value(), b.AsString().Value(), StringComparison::CurrentCultureIgnoreCase);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 2:
      return CompareToValues(a.AsBoolean(), b.AsBoolean());
    case 3:
      return CompareToValues(static_cast<int32_t>(a.AsError()), static_cast<int32_t>(b.AsError()));
    default:
      return 0;
  }
}

// --- ZozConvert --------------------------------------------------------------

UString ZozConvert::ToString(const TCellValue& value) {
  if (value.IsEmpty()) return UString();
  if (value.IsBoolean()) return ZozBoolToStr(value.AsBoolean());
  return value.ToSimpleString();
}

bool ZozConvert::ToXlsxBoolean(const UString& text) {
  if (text == u"1" || text == u"true" || text == u"on") return true;
  if (text == u"0" || text == u"false" || text == u"off") return false;
  TZozMessages::ThrowException(TZozErr::ErrInvalidCellValue, {text});
}

// --- TExcelTypes -------------------------------------------------------------

TCellValue TExcelTypes::ConvertToAllowedObject(const TCellValue& value, bool dates1904) {
  switch (value.ValueType()) {
    case TCellValueType::DateTime:
      return TCellValue(TZozDateTime::ToOADate(value.AsDateTime(), dates1904));
    case TCellValueType::Formula:
      return ConvertToAllowedObject(TCellValue(value.AsFormula().FormulaResult()), dates1904);
    default:
      return value;
  }
}

TSingleFormulaValue TExcelTypes::ConvertToAllowedObject(const TSingleFormulaValue& value, bool dates1904) {
  if (value.IsDateTime()) return TSingleFormulaValue(TZozDateTime::ToOADate(value.AsDateTime(), dates1904));
  return value;
}

TFormulaValue TExcelTypes::ConvertToAllowedObject(const TFormulaValue& value, bool dates1904) {
  if (value.IsArray()) {
    const TFormulaValueArrayRef array = value.AsArray();
    if (GetArrayLength(*array, 0) == 0 || GetArrayLength(*array, 1) == 0 || array->empty())
      return TFormulaValue::Empty();
    return TFormulaValue(ConvertToAllowedObject((*array)[0][0], dates1904));
  }
  if (value.IsDateTime()) return TFormulaValue(TZozDateTime::ToOADate(value.AsDateTime(), dates1904));
  if (value.IsMissingArg()) return TFormulaValue(0.0);
  return value;
}

double TExcelTypes::GetNumberFromObject(const TCellValue& value, TCellValueType& kind, TZozFormulaErrorValue& error) {
  const TCellValue v = ConvertToAllowedObject(value, true);
  kind = v.ValueType();
  error = static_cast<TZozFormulaErrorValue>(NoFormulaError);
  switch (kind) {
    case TCellValueType::Number:
      return v.AsNumber();
    case TCellValueType::Error:
      error = v.AsError();
      return 0;
    case TCellValueType::Boolean:
      return v.AsBoolean() ? 1 : 0;
    case TCellValueType::StringValue:
      return v.AsString().Value().empty() ? 0 : 1;
    default:
      return 0;
  }
}

}  // namespace dedodiv
