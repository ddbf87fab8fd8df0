// Shared helpers of the value layer; see zoz_utils.h.

#include "spreadsheet/values/zoz_utils.h"

#include <cmath>

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv::ZozUtils {

double RoundForCompare(double x) {
  // Magnitudes whose scaled value reaches 2^52 have no digits left to round
  // and come back exactly.
  const double scaled = x * 1e8;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return x;
  return ZozMath::Round(x, 8);
}

UString UnQuote(const UString& text, char16_t quote) {
  if (text.size() < 2 || text[0] != quote) return text;
  const size_t last = text.size() - 1;
  UString out;
  size_t i = 1;
  bool closed = false;
  while (i < last) {
    if (text[i] == quote) {
      if (text[i + 1] != quote) {
        closed = true;
        break;
      }
      ++i;
    }
    out += text[i];
    ++i;
  }
  if (!closed) {
    // The walk stops before the last character: it closes the text only
    // when it is the quote itself.
    if (i != last || text[last] != quote) return text;
  }
  if (i + 1 < text.size()) out.append(text, i + 1, UString::npos);
  return out;
}

bool CompareMem(std::span<const uint8_t> a, std::span<const uint8_t> b) { return BitOps::CompareMem(a, b); }

bool CompareMem(std::span<const uint8_t> a, int32_t startA, std::span<const uint8_t> b, int32_t startB, int32_t count) {
  if (count < 0) throw ERangeError(u"Range check error");
  if (static_cast<int64_t>(a.size()) < static_cast<int64_t>(startA) + count ||
      static_cast<int64_t>(b.size()) < static_cast<int64_t>(startB) + count)
    return false;
  if (startA < 0 || startB < 0 || (count > 0 && (static_cast<size_t>(startA) >= a.size() || static_cast<size_t>(startB) >= b.size())))
    throw ERangeError(u"Range check error");
  return BitOps::CompareMem(a.subspan(static_cast<size_t>(startA), static_cast<size_t>(count)),
                            b.subspan(static_cast<size_t>(startB), static_cast<size_t>(count)));
}

int32_t CompareArray(std::span<const uint8_t> a, std::span<const uint8_t> b) { return BitOps::CompareMemOrdinal(a, b); }

int32_t CompareArray(std::span<const UString> a, std::span<const UString> b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const int32_t c = String_Compare(a[i], b[i], StringComparison::Ordinal);
    if (c != 0) return c;
  }
  return 0;
}

double MathMod(double a, double b) { return ZozMath::Modulus(ZozMath::Modulus(a, b) + b, b); }

bool IsSubnormal(double x) { return std::fpclassify(x) == FP_SUBNORMAL; }

int32_t SchemeDelimiterPos(const UString& url) {
  const size_t p = url.find(u"://");
  return p == UString::npos ? -1 : static_cast<int32_t>(p) + 3;
}

bool IsAbsoluteUri(const UString& url) {
  const size_t p = url.find(u"://");
  return (p != UString::npos && p > 0) || StartsWith(url, u"mailto:");
}

bool IsRootUri(const UString& url) {
  if (url.empty()) return false;
  size_t end = url.find_first_of(u"/\\");
  if (end == UString::npos) end = url.size() - 1;
  const size_t colon = url.find(u':', 1);
  return colon != UString::npos && colon <= end;
}

UString GetLinkRoot(const UString& url) {
  const int32_t scheme = SchemeDelimiterPos(url);
  const size_t slash = url.find_first_of(u"/\\", scheme < 0 ? 0 : static_cast<size_t>(scheme));
  if (slash != UString::npos && slash > 0) return url.substr(0, slash);
  return url;
}

UString JoinHyperlinks(const UString& base, const UString& link) {
  if (link.empty()) return UString();
  if (IsRootUri(link)) return link;
  if (base.empty()) return link;
  if (link[0] == u'/' || link[0] == u'\\') return GetLinkRoot(base) + link;
  const int32_t scheme = SchemeDelimiterPos(base);
  const int64_t stop = scheme < 0 ? 0 : scheme;
  for (int64_t i = static_cast<int64_t>(base.size()) - 1; i >= stop; --i) {
    if (base[static_cast<size_t>(i)] == u'/' || base[static_cast<size_t>(i)] == u'\\') {
      if (i > 0) return base.substr(0, static_cast<size_t>(i) + 1) + link;
      break;
    }
  }
  return base + u"/" + link;
}

// --- Typed reads ---------------------------------------------------------------

bool IsValType(const TCellValue& value, double& out) {
  out = value.IsNumber() ? value.AsNumber() : 0;
  return value.IsNumber();
}

bool IsType(const TCellValue& value, UString& out) {
  out = value.IsString() ? value.AsString().Value() : UString();
  return value.IsString();
}

bool IsValType(const TCellValue& value, bool& out) {
  out = value.IsBoolean() && value.AsBoolean();
  return value.IsBoolean();
}

bool IsValType(const TCellValue& value, TZozFormulaErrorValue& out) {
  out = value.IsError() ? value.AsError() : TZozFormulaErrorValue::ErrNA;
  return value.IsError();
}

bool IsValType(const TFormulaValue& value, double& out) {
  out = value.IsNumber() ? value.AsNumber() : 0;
  return value.IsNumber();
}

bool IsType(const TFormulaValue& value, UString& out) {
  out = value.IsString() ? value.AsString() : UString();
  return value.IsString();
}

bool IsValType(const TFormulaValue& value, TZozFormulaErrorValue& out) {
  out = value.IsError() ? value.AsError() : TZozFormulaErrorValue::ErrNA;
  return value.IsError();
}

bool IsValType(const TSingleFormulaValue& value, double& out) {
  out = value.IsNumber() ? value.AsNumber() : 0;
  return value.IsNumber();
}

bool IsType(const TSingleFormulaValue& value, UString& out) {
  out = value.IsString() ? value.AsString() : UString();
  return value.IsString();
}

bool IsValType(const TSingleFormulaValue& value, bool& out) {
  out = value.IsBoolean() && value.AsBoolean();
  return value.IsBoolean();
}

bool IsValType(const TSingleFormulaValue& value, TZozFormulaErrorValue& out) {
  out = value.IsError() ? value.AsError() : TZozFormulaErrorValue::ErrNA;
  return value.IsError();
}

}  // namespace dedodiv::ZozUtils
