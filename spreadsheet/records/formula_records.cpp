// The FORMULA record's fixed part and the cached-result rules.

#include "spreadsheet/records/formula_records.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/format_sections.h"

namespace dedodiv {

namespace {

constexpr int32_t kFixedSize = 22;  // up to and including cce

[[noreturn]] void RaiseTruncated() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

bool IsKnownErrorCode(uint8_t code) {
  switch (code) {
    case 0: case 7: case 15: case 23: case 29: case 36: case 42: case 43: case 48: case 49: case 50:
      return true;
    default:
      return false;
  }
}

}  // namespace

TSingleFormulaValue TFormulaResults::ReadResult(std::span<const uint8_t> bytes, bool& expectsString) {
  expectsString = false;
  if (bytes.size() < 8) RaiseTruncated();
  if (BitConverter::ToUInt16(bytes, 6) != 0xFFFF) return TSingleFormulaValue(BitConverter::ToDouble(bytes, 0));
  switch (bytes[0]) {
    case 0:
      expectsString = true;
      return TSingleFormulaValue(UString());
    case 1:
      return TSingleFormulaValue(bytes[2] == 1);
    case 2:
      if (!IsKnownErrorCode(bytes[2])) return TSingleFormulaValue();
      return TSingleFormulaValue(static_cast<TZozFormulaErrorValue>(bytes[2]));
    case 3:
      return TSingleFormulaValue(UString());
    default:
      return TSingleFormulaValue();
  }
}

std::array<uint8_t, 8> TFormulaResults::FormulaResultAsByteArray(const TSingleFormulaValue& value) {
  std::array<uint8_t, 8> r{};
  if (value.IsNumber() || value.IsDateTime()) {
    const double d = value.IsNumber() ? value.AsNumber() : value.AsDateTime();
    std::memcpy(r.data(), &d, 8);  // little-endian host, as the record
    return r;
  }
  r[6] = 0xFF;
  r[7] = 0xFF;
  if (value.IsString()) {
    if (value.AsString().empty()) r[0] = 3;
  } else if (value.IsBoolean()) {
    r[0] = 1;
    r[2] = value.AsBoolean() ? 1 : 0;
  } else {
    r[0] = 2;
    r[2] = value.IsError() ? static_cast<uint8_t>(value.AsError()) : static_cast<uint8_t>(TZozFormulaErrorValue::ErrNA);
  }
  return r;
}

TFormulaRecordBody TFormulaResults::ReadBody(std::span<const uint8_t> body) {
  if (body.size() < kFixedSize) RaiseTruncated();
  TFormulaRecordBody r;
  r.Row = BitConverter::ToUInt16(body, 0);
  r.Col = BitConverter::ToUInt16(body, 2);
  r.XF = BitConverter::ToUInt16(body, 4);
  r.Value = ReadResult(body.subspan(6, 8), r.ExpectsString);
  r.OptionFlags = BitConverter::ToUInt16(body, 14);
  r.FormulaLength = BitConverter::ToUInt16(body, 20);
  if (static_cast<size_t>(kFixedSize) + static_cast<size_t>(r.FormulaLength) > body.size()) RaiseTruncated();
  r.Formula.assign(body.begin() + kFixedSize, body.end());
  return r;
}

std::vector<uint8_t> TFormulaResults::WriteBody(int32_t row, int32_t col, int32_t xf, const TSingleFormulaValue& value,
                                                uint16_t optionFlags, std::span<const uint8_t> formula, int32_t cce) {
  if (cce < 0 || cce > 0xFFFF || static_cast<size_t>(cce) > formula.size())
    TZozMessages::ThrowException(TZozErr::ErrInternal);
  std::vector<uint8_t> b(kFixedSize + formula.size(), 0);
  BitOps::SetWord(b, 0, row);
  BitOps::SetWord(b, 2, col);
  BitOps::SetWord(b, 4, xf);
  const auto result = FormulaResultAsByteArray(value);
  std::memcpy(b.data() + 6, result.data(), 8);
  BitOps::SetWord(b, 14, optionFlags & ~OptionCalcOnLoad);
  BitOps::SetWord(b, 20, cce);
  if (!formula.empty()) std::memcpy(b.data() + kFixedSize, formula.data(), formula.size());
  return b;
}

bool TFormulaResults::NeedsStringRecord(const TSingleFormulaValue& value) {
  return value.IsString() && !value.AsString().empty();
}

TSingleFormulaValue TFormulaResults::StoredResult(const TSingleFormulaValue& value) {
  switch (value.ValueType()) {
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime:
    case TFormulaValueType::StringValue:
    case TFormulaValueType::Boolean:
    case TFormulaValueType::Error:
      return value;
    case TFormulaValueType::Lambda:
      return TSingleFormulaValue(TZozFormulaErrorValue::ErrCalc);
    case TFormulaValueType::Empty:
    case TFormulaValueType::MissingArg:
      return TSingleFormulaValue(0.0);
    default:
      return TSingleFormulaValue(TZozFormulaErrorValue::ErrNA);
  }
}

double TFormulaResults::TrimPrecisionAsDisplayed(double value, const UString& format) {
  if (format.empty()) return value;
  const TFormatSettingsRecord invariant = TDedoDivFormatSettings::CreateInvariantFormat();
  const TFormatSections sections(invariant, format);
  bool matches = false;
  bool suppressNegative = false;
  bool isGeneral = false;
  const UString section = sections.GetSection(value, matches, suppressNegative, isGeneral);
  // Where no section applies the cell shows a row of hashes, but the value
  // it holds stays the number.
  if (!matches || isGeneral) return value;
  int32_t percents = 0;
  int32_t decimals = 0;
  bool afterPoint = false;
  bool digits = false;
  for (char16_t ch : section) {
    if (ch == u'%') {
      ++percents;
    } else if (ch == u'.') {
      afterPoint = true;
      decimals = 0;
    } else if (ch == u'0' || ch == u'#') {
      digits = true;
      if (afterPoint) ++decimals;
    }
  }
  if (!digits) return value;
  return TBaseParsedToken::UpRound(value, percents * 2 + decimals);
}

UString TFormulaResults::XlsxType(const TSingleFormulaValue& value, bool saveNumbersAsDates) {
  if (value.IsNumber() || value.IsDateTime()) {
    const double d = value.IsNumber() ? value.AsNumber() : value.AsDateTime();
    if (!std::isfinite(d)) return u"e";
    return saveNumbersAsDates ? u"d" : UString();
  }
  if (value.IsError()) return u"e";
  if (value.IsString()) return u"str";
  if (value.IsBoolean()) return u"b";
  return UString();
}

UString TFormulaResults::XlsxValueText(const TSingleFormulaValue& value, bool dates1904, bool& hasValue) {
  hasValue = true;
  if (value.IsNumber() || value.IsDateTime()) {
    double d = value.IsNumber() ? value.AsNumber() : value.AsDateTime();
    if (!std::isfinite(d)) return TFormulaMessages::ErrString(TZozFormulaErrorValue::ErrNum);
    if (value.IsDateTime() && dates1904) d -= 1462;
    if (std::fpclassify(d) == FP_SUBNORMAL) d = 0;
    return Convert::ToStringRoundtrip(d, CultureInfo::InvariantCulture);
  }
  if (value.IsString()) return value.AsString();
  if (value.IsBoolean()) return value.AsBoolean() ? u"1" : u"0";
  if (value.IsError()) {
    const auto code = static_cast<int32_t>(value.AsError());
    // Errors newer than the format's own list are saved as #VALUE!.
    return TFormulaMessages::ErrString(code >= 48 ? static_cast<int32_t>(TZozFormulaErrorValue::ErrValue) : code);
  }
  hasValue = false;
  return UString();
}

UString TFormulaResults::ArrayRef(int32_t row, int32_t col, int32_t rowCount, int32_t colCount) {
  auto a1 = [](int32_t r, int32_t c) { return TCellAddress::EncodeColumn(c) + IntToString(r); };
  const UString first = a1(row + 1, col + 1);
  if (rowCount <= 1 && colCount <= 1) return first;
  return first + u":" + a1(row + rowCount, col + colCount);
}

}  // namespace dedodiv
