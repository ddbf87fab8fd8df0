// The number reader of number formats: digit placeholders "0", "#" and "?",
// decimal and group separators, scaling commas, "%", exponents, fractions and
// literal text between them, written into a pattern and filled with the
// rounded digits of the value; plus the native digit tables.
//
// The value is rounded once to the pattern (after a nudge of one unit in the
// last place away from zero, so that a decimal written exactly halfway rounds
// up), then written with at most 15 significant digits. The reader works on
// the absolute value: the driver decides the minus sign.

#include <charconv>
#include <cmath>
#include <vector>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/apivalues/number_format_internal.h"

namespace dedodiv {

namespace {

// Digits 0 to 9 of the native digit systems; empty entries have none.
const char16_t* const kNativeDigits[40] = {
    nullptr,
    nullptr,
    u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669",
    u"\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9",
    u"\u0966\u0967\u0968\u0969\u096A\u096B\u096C\u096D\u096E\u096F",
    u"\u09E6\u09E7\u09E8\u09E9\u09EA\u09EB\u09EC\u09ED\u09EE\u09EF",
    u"\u0A66\u0A67\u0A68\u0A69\u0A6A\u0A6B\u0A6C\u0A6D\u0A6E\u0A6F",
    u"\u0AE6\u0AE7\u0AE8\u0AE9\u0AEA\u0AEB\u0AEC\u0AED\u0AEE\u0AEF",
    u"\u0B66\u0B67\u0B68\u0B69\u0B6A\u0B6B\u0B6C\u0B6D\u0B6E\u0B6F",
    u"0\u0BE7\u0BE8\u0BE9\u0BEA\u0BEB\u0BEC\u0BED\u0BEE\u0BEF",
    u"\u0C66\u0C67\u0C68\u0C69\u0C6A\u0C6B\u0C6C\u0C6D\u0C6E\u0C6F",
    u"\u0CE6\u0CE7\u0CE8\u0CE9\u0CEA\u0CEB\u0CEC\u0CED\u0CEE\u0CEF",
    u"\u0D66\u0D67\u0D68\u0D69\u0D6A\u0D6B\u0D6C\u0D6D\u0D6E\u0D6F",
    u"\u0E50\u0E51\u0E52\u0E53\u0E54\u0E55\u0E56\u0E57\u0E58\u0E59",
    u"\u0ED0\u0ED1\u0ED2\u0ED3\u0ED4\u0ED5\u0ED6\u0ED7\u0ED8\u0ED9",
    u"\u0F20\u0F21\u0F22\u0F23\u0F24\u0F25\u0F26\u0F27\u0F28\u0F29",
    u"\u1040\u1041\u1042\u1043\u1044\u1045\u1046\u1047\u1048\u1049",
    u"0\u1369\u136A\u136B\u136C\u136D\u136E\u136F\u1370\u1371",
    u"\u17E0\u17E1\u17E2\u17E3\u17E4\u17E5\u17E6\u17E7\u17E8\u17E9",
    u"\u1810\u1811\u1812\u1813\u1814\u1815\u1816\u1817\u1818\u1819",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    u"〇一二三四五六七八九",
    u"〇壱弐参四伍六七八九",
    u"０１２３４５６７８９",
    u"○一二三四五六七八九",
    u"零壹贰叁肆伍陆柒捌玖",
    u"０１２３４５６７８９",
    u"○一二三四五六七八九",
    u"零壹貳參肆伍陸柒捌玖",
    u"０１２３４５６７８９",
    u"０一二三四五六七八九",
    u"零壹貳參四伍六七八九",
    u"０１２３４５６７８９",
    u"영일이삼사오육칠팔구",
};

}  // namespace

UString TZozNumberFormat::ConvertNumber(const UString& text, int32_t numberSystem) {
  if (numberSystem < 0 || numberSystem >= 40 || kNativeDigits[numberSystem] == nullptr) return text;
  const char16_t* digits = kNativeDigits[numberSystem];
  UString out = text;
  for (char16_t& c : out)
    if (c >= u'0' && c <= u'9') c = digits[c - u'0'];
  return out;
}

namespace number_format_detail {

namespace {

// The pattern positions of the digit placeholders of one part (mantissa or
// exponent) and where its decimal separator stands.
struct TDigitCollection {
  std::vector<int32_t> Decimals;
  int32_t DecimalSep = -1;  // placeholders before the decimal separator
  int32_t DecimalPos = -1;  // pattern position of the decimal separator

  int32_t Count() const { return static_cast<int32_t>(Decimals.size()); }
};

// Positions (in the section) of the parts of a fraction pattern, and the
// fraction found for a value.
struct TFraction {
  int32_t DivPos = -1, DenStart = -1, DenEnd = -1, NumStart = -1, NumEnd = -1;
  double FixedDen = -1;
  const UString* FullFormat = nullptr;
  int32_t StartFullFormat = 0;
  bool HasQuot = false;
  bool DenRunEnded = false;
  // The last placeholder of the whole part, and what the parts' placeholders
  // ask for: "?" aligns (blanks keep their width), "0" always shows a digit.
  int32_t QuotEnd = -1;
  bool QuotHasQ = false, QuotHasZero = false;
  bool RunHasQ = false, RunHasZero = false;
  bool NumFirstIsQ = false;
  bool DenHasQ = false;
  int32_t DenQCount = 0;
  double Quot = 0, Num = 0, Den = 0;

  bool HasDen() const { return DenStart >= 0; }
  bool HasDiv() const { return DivPos >= 0; }
  bool IsFixed() const { return FixedDen > 0; }
  int64_t MaxDen() const {
    int32_t n = DenEnd - DenStart + 1;
    if (!HasDen() || n < 1) n = 1;
    if (n > 15) n = 15;
    int64_t m = 1;
    for (int32_t i = 0; i < n; ++i) m *= 10;
    return m - 1;
  }

  void AddToNum(int32_t pos, char16_t c) {
    if (NumEnd >= 0 && pos != NumEnd + 1) {
      HasQuot = true;
      QuotEnd = NumEnd;
      QuotHasQ = QuotHasQ || RunHasQ;
      QuotHasZero = QuotHasZero || RunHasZero;
      RunHasQ = RunHasZero = false;
      NumStart = pos;
      NumFirstIsQ = c == u'?';
    }
    if (NumStart < 0) {
      NumStart = pos;
      NumFirstIsQ = c == u'?';
    }
    RunHasQ = RunHasQ || c == u'?';
    RunHasZero = RunHasZero || c == u'0';
    NumEnd = pos;
  }
  void AddToDen(int32_t pos, char16_t c) {
    if (DenStart < 0) {
      DenStart = DenEnd = pos;
    } else if (!DenRunEnded && pos == DenEnd + 1) {
      DenEnd = pos;
    } else {
      DenRunEnded = true;
      return;
    }
    if (c == u'?') {
      DenHasQ = true;
      ++DenQCount;
    }
  }
  bool NumHasQ() const { return RunHasQ; }
  bool NumHasZero() const { return RunHasZero; }
  void DoDiv(int32_t pos) {
    if (DivPos < 0) DivPos = pos;
  }

  UString Sub(int32_t from, int32_t to) const {  // [from, to)
    if (from < 0) from = 0;
    if (to > Len(*FullFormat)) to = Len(*FullFormat);
    return to > from ? FullFormat->substr(static_cast<size_t>(from), static_cast<size_t>(to - from)) : UString();
  }
  // The whole part up to its last placeholder, and the text between it and
  // the numerator.
  UString FormatQuot() const { return Sub(StartFullFormat, QuotEnd + 1); }
  UString FormatSeparator() const { return Sub(QuotEnd + 1, NumStart); }
  UString FormatNum() const { return Sub(HasQuot ? NumStart : StartFullFormat, DivPos); }
  UString FormatDen() const {
    if (DenStart < DivPos || DenStart < 0) return UString();
    if (IsFixed()) return Sub(DivPos + 1, DenStart) + u"#";
    return Sub(DivPos + 1, DenEnd + 1);
  }
  UString FormatLast() const { return DenEnd >= 0 ? Sub(DenEnd + 1, Len(*FullFormat)) : UString(); }

  void Calc(double x) {
    if (IsFixed()) {
      Den = FixedDen;
      if (HasQuot) {
        Quot = std::floor(x);
        Num = ZozMath::Round((x - Quot) * Den);
        if (Num >= Den) {
          Quot += 1;
          Num -= Den;
        }
      } else {
        Quot = 0;
        Num = ZozMath::Round(x * Den);
      }
      return;
    }
    // The closest fraction, not only the last convergent: 0.3 under ?/? is
    // 2/7, as 0.30000000000000004 is.
    Quot = HasQuot ? ZozMath::Floor(x, true) : 0;
    MathUtils::NearestFraction(x - Quot, MaxDen(), Num, Den);
    if (Num < 0) Num = 0;  // x a hair below the whole part the tolerant floor gave
    // A fraction that comes out whole joins the whole part, as it does for a
    // fixed denominator: 0.9999 under # ?/? is 1, not 1/1, and 1.95 is 2.
    if (HasQuot && Num >= Den) {
      Quot += 1;
      Num = 0;
    }
  }
};

bool IsPlaceholder(char16_t c) { return c == u'0' || c == u'#' || c == u'?'; }

// One unit in the last place away from zero.
double NextDouble(double x) {
  if (x == 0 || !std::isfinite(x) || std::fabs(x) > 1.5e308) return x;
  return std::nextafter(x, x > 0 ? HUGE_VAL : -HUGE_VAL);
}

// Significant digits and decimal exponent of |x| rounded to `count` digits.
void Scientific(double x, int count, std::string& digits, int& exponent) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, count - 1);
  const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = text.find('e');
  digits.clear();
  for (size_t i = 0; i < e; ++i)
    if (text[i] >= '0' && text[i] <= '9') digits += text[i];
  exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
}

// |x| in fixed notation with at most 15 significant digits and 15 decimals:
// the integer digits without leading zeros and the decimals without trailing
// zeros.
void ExpandDigits(double x, std::string& intDigits, std::string& fracDigits) {
  intDigits.clear();
  fracDigits.clear();
  if (x == 0 || !std::isfinite(x)) return;
  std::string d;
  int e = 0;
  Scientific(x, 15, d, e);
  if (e < -1) {
    if (e + 16 >= 1) {
      Scientific(x, e + 16, d, e);
    } else {
      char buf[64];
      const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, 15);
      std::string_view t(buf, static_cast<size_t>(r.ptr - buf));
      const size_t dot = t.find('.');
      fracDigits = std::string(t.substr(dot + 1));
      while (!fracDigits.empty() && fracDigits.back() == '0') fracDigits.pop_back();
      if (t[0] == '1') intDigits.push_back('1');
      return;
    }
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  if (e >= 0) {
    const size_t n = static_cast<size_t>(e) + 1;
    intDigits = d.substr(0, std::min(n, d.size()));
    if (intDigits.size() < n) intDigits.append(n - intDigits.size(), '0');
    if (d.size() > n) fracDigits = d.substr(n);
  } else {
    fracDigits.assign(static_cast<size_t>(-e - 1), '0');
    fracDigits += d;
  }
  while (!fracDigits.empty() && fracDigits.back() == '0') fracDigits.pop_back();
  if (intDigits == "0") intDigits.clear();
}

double PowerOfTen(int e) { return std::pow(10.0, e); }

// Writes the digits into the placeholders of one part, from the last
// placeholder to the first; digits left of the leftmost placeholder are
// inserted before it.
void ReplaceDigits(UString& pat, const TDigitCollection& coll, const std::string& intDigits,
                   const std::string& fracDigits, bool grouping, char16_t thousandSep, bool decimalsAsZero,
                   bool forceRightAlign, TAdaptativeFormats& af) {
  const int32_t ds = coll.DecimalSep;
  const int32_t nInt = static_cast<int32_t>(intDigits.size());
  const int32_t nFrac = static_cast<int32_t>(fracDigits.size());
  auto groupAfter = [&](int32_t power) { return grouping && thousandSep != 0 && power > 0 && power % 3 == 0; };
  for (int32_t k = coll.Count() - 1; k >= 0; --k) {
    const int32_t pos = coll.Decimals[static_cast<size_t>(k)];
    const int32_t power = ds - 1 - k;
    bool exists;
    char digit = '0';
    if (power >= 0) {
      exists = power < nInt;
      if (exists) digit = intDigits[static_cast<size_t>(nInt - 1 - power)];
    } else {
      exists = -power <= nFrac;
      if (exists) digit = fracDigits[static_cast<size_t>(-power - 1)];
    }
    const char16_t c = pat[static_cast<size_t>(pos)];
    if (exists || c == u'0' || (decimalsAsZero && power < 0)) {
      pat[static_cast<size_t>(pos)] = static_cast<char16_t>(digit);
      if (groupAfter(power)) {
        pat.insert(static_cast<size_t>(pos) + 1, 1, thousandSep);
        af.InsertedPosition(pos + 1, 1);
      }
    } else if (c == u'#') {
      pat.erase(static_cast<size_t>(pos), 1);
      af.RemovedPosition(pos, 1);
    } else if (forceRightAlign) {
      pat.erase(static_cast<size_t>(pos), 1);
      af.RemovedPosition(pos, 1);
      pat += u' ';
    } else {
      // A blank "?" keeps its place, and so does the group separator after it.
      pat[static_cast<size_t>(pos)] = u' ';
      af.AddSeparator(u"0", pos);
      if (groupAfter(power)) {
        pat.insert(static_cast<size_t>(pos) + 1, 1, u' ');
        af.InsertedPosition(pos + 1, 1);
      }
    }
  }
  if (nInt > ds && ds >= 0) {
    UString extra;
    for (int32_t power = nInt - 1; power >= ds; --power) {
      extra += static_cast<char16_t>(intDigits[static_cast<size_t>(nInt - 1 - power)]);
      if (groupAfter(power)) extra += thousandSep;
    }
    int32_t at = ds > 0 && coll.Count() > 0 ? coll.Decimals[0] : coll.DecimalPos;
    if (at < 0 || at > Len(pat)) at = Len(pat);
    pat.insert(static_cast<size_t>(at), extra);
    af.InsertedPosition(at, Len(extra));
  }
}

bool IsBlankText(const UString& out, size_t from) {
  for (size_t i = from; i < out.size(); ++i)
    if (out[i] > u' ') return false;
  return true;
}

}  // namespace

void CheckNumber(TRenderContext& ctx, TSectionCulture& culture, double value, const UString& section, int32_t& pos,
                 UString& out, TAdaptativeFormats& af, bool forceRightAlign, bool& showsAsZero, int32_t depth) {
  const int32_t len = Len(section);
  if (pos >= len) {
    showsAsZero = false;
    return;
  }
  if (depth > 4) return;  // fraction parts never nest this deep

  // Scan the rest of the section into a pattern.
  TSectionCulture scanCulture = culture;
  UString pat;
  TDigitCollection mant, expo;
  TDigitCollection* cur = &mant;
  std::vector<int32_t> commas;  // pattern positions; ~position for group separators
  int32_t ePos = -1;
  bool hideExpSign = false;
  TFraction frac;
  frac.FullFormat = &section;
  frac.StartFullFormat = pos;
  TAdaptativeFormats local;
  int32_t percents = 0;
  const char16_t baseDec = ctx.Base->DecimalSeparator != 0 ? ctx.Base->DecimalSeparator : u'.';
  const char16_t baseGroup = ctx.Base->ThousandSeparator != 0 ? ctx.Base->ThousandSeparator : u',';
  int32_t i = pos;
  while (i < len) {
    const char16_t c = section[static_cast<size_t>(i)];
    if (c == u'[') {
      if (i + 1 < len && section[static_cast<size_t>(i) + 1] == u'$') {
        const int32_t before = i;
        CheckRegionalSettings(section, scanCulture, i, pat, false);
        if (i != before) continue;
      } else if (const size_t close = section.find(u']', static_cast<size_t>(i)); close != UString::npos) {
        // A colour or condition after the first bracket of the section
        // ("[>100][Red]0") is no text to show.
        i = static_cast<int32_t>(close) + 1;
        continue;
      }
    }
    if (frac.HasDiv() && frac.DenStart < 0 && c >= u'1' && c <= u'9') {
      // A fixed denominator: up to 15 digits.
      frac.DenStart = i;
      double den = 0;
      int32_t n = 0;
      while (i < len && n < 15 && section[static_cast<size_t>(i)] >= u'0' && section[static_cast<size_t>(i)] <= u'9') {
        den = den * 10 + (section[static_cast<size_t>(i)] - u'0');
        ++i;
        ++n;
      }
      frac.FixedDen = den;
      frac.DenEnd = i - 1;
      continue;
    }
    if (IsPlaceholder(c)) {
      cur->Decimals.push_back(Len(pat));
      pat += c;
      if (ePos < 0) {
        if (frac.HasDiv()) frac.AddToDen(i, c);
        else frac.AddToNum(i, c);
      }
      ++i;
      continue;
    }
    if (c == u'%') {
      ++percents;
      pat += c;
      ++i;
      continue;
    }
    if (c == u'*' || c == u'_' || c == u'\\') {
      if (i + 1 >= len) {
        i += 2;
        continue;
      }
      const int32_t n = CharLen(section, i + 1);
      if (c == u'*') {
        local.FWildcardPos = Len(pat);
        pat.append(section, static_cast<size_t>(i) + 1, static_cast<size_t>(n));
      } else if (c == u'_') {
        local.AddSeparator(section, i + 1, Len(pat));
        pat += u' ';
      } else {
        pat.append(section, static_cast<size_t>(i) + 1, static_cast<size_t>(n));
      }
      i += 1 + n;
      continue;
    }
    if (c == u'"') {
      const size_t close = section.find(u'"', static_cast<size_t>(i) + 1);
      const size_t end = close == UString::npos ? section.size() : close;
      pat.append(section, static_cast<size_t>(i) + 1, end - static_cast<size_t>(i) - 1);
      i = static_cast<int32_t>(close == UString::npos ? section.size() : close + 1);
      continue;
    }
    if (c == u'/') {
      pat += c;
      frac.DoDiv(i);
      ++i;
      continue;
    }
    if ((c == u'E' || c == u'e') && ePos < 0 && i + 1 < len) {
      hideExpSign = section[static_cast<size_t>(i) + 1] == u'-';
      ePos = Len(pat);
      pat += c;
      i += 2;
      cur = &expo;
      continue;
    }
    if (c == baseDec) {
      if (cur->DecimalSep < 0) {
        cur->DecimalSep = cur->Count();
        cur->DecimalPos = Len(pat);
      }
      pat += scanCulture.Get().DecimalSeparator != 0 ? scanCulture.Get().DecimalSeparator : u'.';
      ++i;
      continue;
    }
    if (c == baseGroup) {
      if (pat.empty()) {
        pat += u',';
      } else {
        int32_t before = i - 1;
        while (before >= pos && section[static_cast<size_t>(before)] == baseGroup) --before;
        const bool prevIsLetter = i > 0 && Char_IsLetter(section[static_cast<size_t>(i) - 1]);
        const bool nextIsPlaceholder = i + 1 < len && IsPlaceholder(section[static_cast<size_t>(i) + 1]);
        const bool beforeIsPlaceholder = before >= pos && IsPlaceholder(section[static_cast<size_t>(before)]);
        if (!prevIsLetter && nextIsPlaceholder && beforeIsPlaceholder) commas.push_back(~Len(pat));
        else commas.push_back(Len(pat));
      }
      ++i;
      continue;
    }
    pat += c;
    ++i;
  }
  if (mant.Count() == 0 && expo.Count() == 0) {
    showsAsZero = true;
    return;
  }
  // The pattern is ours from here on.
  culture = scanCulture;
  ctx.Outputs->PercentCount += percents;
  pos = len;
  if (mant.DecimalSep < 0) {
    mant.DecimalSep = mant.Count();
    mant.DecimalPos = ePos >= 0 ? ePos : Len(pat);
  }
  if (expo.DecimalSep < 0) {
    expo.DecimalSep = expo.Count();
    expo.DecimalPos = Len(pat);
  }
  const double absValue = std::fabs(value);
  double v = absValue * PowerOfTen(2 * percents);

  if (frac.HasDiv()) {
    frac.Calc(v);
    auto renderPart = [&](double partValue, const UString& part, bool rightAlign) {
      int32_t p = 0;
      CheckNumber(ctx, culture, partValue, part, p, out, af, rightAlign, showsAsZero, depth + 1);
    };
    // Blanks a stretch of the output keeping its width, or takes it out.
    auto blank = [&](size_t from, bool keepWidth) {
      if (keepWidth) {
        for (size_t k = from; k < out.size(); ++k) out[k] = u' ';
      } else {
        af.RemovedPosition(static_cast<int32_t>(from), Len(out) - static_cast<int32_t>(from));
        out.erase(from);
      }
    };
    if (!frac.HasQuot) {
      // A zero numerator with no whole part shows its 0 in its last
      // placeholder, and the fraction goes on: 0 under ?/? is 0/1.
      UString numPattern = frac.FormatNum();
      if (frac.Num == 0 && !frac.NumHasZero() && frac.NumEnd >= frac.StartFullFormat)
        numPattern[static_cast<size_t>(frac.NumEnd - frac.StartFullFormat)] = u'0';
      renderPart(frac.Num, numPattern, false);
      out += u'/';
      renderPart(frac.Den, frac.FormatDen(), true);
      const UString last = frac.FormatLast();
      if (!last.empty()) renderPart(0, u"#" + last, false);
      return;
    }
    // A whole part, the text between it and the numerator, the fraction.
    // The text between shows only beside both parts; where a part is blank
    // it is blank too, as wide as written where "?" placeholders align the
    // column, else taken out: 0.75 under #\:#/# is 3/4, 2 is 2, and 2
    // under # ?/? is 2 and four blanks. A number that shows no digit at all
    // shows 0 for its whole part.
    const UString numPattern = frac.FormatNum();
    const bool numShowsZero = frac.NumHasZero();
    const bool nothingShown = frac.Quot == 0 && frac.Num == 0 && !frac.QuotHasZero && !numShowsZero;
    const bool quotShown = frac.Quot != 0 || frac.QuotHasZero || nothingShown;
    UString quotPattern = frac.FormatQuot();
    if (nothingShown) quotPattern[static_cast<size_t>(frac.QuotEnd - frac.StartFullFormat)] = u'0';
    renderPart(frac.Quot, quotPattern, false);
    const size_t sepStart = out.size();
    const UString separator = frac.FormatSeparator();
    if (!separator.empty()) renderPart(0, u"#" + separator, false);
    const size_t numStart = out.size();
    renderPart(frac.Num, numPattern, false);
    if (!IsBlankText(out, numStart)) {
      if (!quotShown) {
        // The numerator's digits after a blank whole part: the text between
        // goes unless "?" placeholders align it.
        UString num = out.substr(numStart);
        out.erase(numStart);
        blank(sepStart, frac.QuotHasQ || frac.NumFirstIsQ);
        out += num;
      }
      out += u'/';
      renderPart(frac.Den, frac.FormatDen(), true);
    } else {
      // No fraction to show: the text between, the numerator, the bar and
      // the denominator keep their width where "?" aligns them.
      const bool align = frac.NumHasQ() || frac.DenHasQ;
      blank(numStart, align);
      if (align) out.append(static_cast<size_t>(1 + frac.DenQCount), u' ');
      UString rest = out.substr(numStart);
      out.erase(numStart);
      blank(sepStart, align || frac.QuotHasQ);
      out += rest;
    }
    const UString last = frac.FormatLast();
    if (!last.empty()) renderPart(0, u"#" + last, false);
    return;
  }

  // Scaling commas and grouping. A comma scales after the last placeholder,
  // and after the last whole-number placeholder with the decimal point still
  // to come: #,.#, shows 1234567 as 1.2.
  bool grouping = false;
  const int32_t lastMant = mant.Count() > 0 ? mant.Decimals.back() : -1;
  const int32_t lastWhole = mant.DecimalSep > 0 ? mant.Decimals[static_cast<size_t>(mant.DecimalSep) - 1] : -1;
  for (size_t k = commas.size(); k-- > 0;) {
    if (commas[k] < 0) {
      grouping = true;
      break;
    }
    if (commas[k] > lastMant || (lastWhole >= 0 && commas[k] > lastWhole && commas[k] <= mant.DecimalPos)) v /= 1000;
  }

  const int32_t decimals = mant.Count() - mant.DecimalSep;
  auto roundTo = [&](double x, bool plain) {
    if (decimals >= 16) return x;
    x = NextDouble(x);
    if (plain && std::fabs(x) >= 1e251) return ZozMath::Round(x, 0);
    return ZozMath::Round(x, decimals);
  };
  int32_t exponent = 0;
  double rounded;
  if (ePos >= 0) {
    v = absValue;
    const int32_t n = mant.DecimalSep > 0 ? mant.DecimalSep : 1;
    auto mantissaFor = [&](int32_t e) { return e >= 0 ? v / PowerOfTen(e) : v * PowerOfTen(-e); };
    if (v != 0) {
      std::string d;
      int e10 = 0;
      Scientific(v, 15, d, e10);
      exponent = static_cast<int32_t>(std::floor(static_cast<double>(e10) / n)) * n;
      if (exponent < -308) exponent = 0;
    }
    rounded = roundTo(mantissaFor(exponent), false);
    // A mantissa that rounds up to the next power of the step moves the
    // exponent (9.999 under 0.00E+00 is 1.00E+01, not 10.00E+00).
    if (v != 0 && rounded >= PowerOfTen(n) && exponent + n <= 308) {
      exponent += n;
      rounded = roundTo(mantissaFor(exponent), false);
    }
  } else {
    rounded = roundTo(v, true);
  }
  std::string intDigits, fracDigits;
  ExpandDigits(rounded, intDigits, fracDigits);
  if (!intDigits.empty() || !fracDigits.empty()) showsAsZero = false;
  const char16_t thousandSep = culture.Get().ThousandSeparator;
  if (ePos >= 0) {
    // The exponent shows at least one digit, and its sign stands right
    // before its digits, after any text written between "E+" and them.
    const std::string expDigits = std::to_string(std::abs(exponent));
    const bool sign = exponent < 0 || !hideExpSign;
    const int32_t signAt = expo.Count() > 0 ? expo.Decimals[0] : ePos + 1;
    if (sign) {
      pat.insert(static_cast<size_t>(signAt), 1, exponent < 0 ? u'-' : u'+');
      for (int32_t& d : expo.Decimals)
        if (d >= signAt) ++d;
      if (expo.DecimalPos >= signAt) ++expo.DecimalPos;
      local.InsertedPosition(signAt, 1);
    }
    ReplaceDigits(pat, expo, expDigits, std::string(), false, 0, false, false, local);
    // Zero in scientific notation shows a 0 in every whole-number place.
    if (rounded == 0)
      for (int32_t k = 0; k < mant.DecimalSep; ++k) pat[static_cast<size_t>(mant.Decimals[static_cast<size_t>(k)])] = u'0';
  }
  ReplaceDigits(pat, mant, intDigits, fracDigits, grouping, thousandSep, false, forceRightAlign, local);
  af.Mix(local, Len(out));
  out += TZozNumberFormat::ConvertNumber(pat, culture.NumberSystem);
}

}  // namespace number_format_detail

}  // namespace dedodiv
