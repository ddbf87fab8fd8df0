// Sections and conditions of number-format codes.

#include "spreadsheet/values/format_sections.h"

#include <cmath>

#include "spreadsheet/values/text_to_value.h"

namespace dedodiv {

TFormatSections::TFormatSections(const TFormatSettingsRecord& baseCulture, const UString& format)
    : FFormat(format), FBaseCulture(&baseCulture) {
  if (!FFormat.empty()) ParseSections();
}

void TFormatSections::ParseSections() {
  const int32_t len = static_cast<int32_t>(FFormat.size());
  bool inQuotes = false;
  int32_t start = 0, index = 0;
  int32_t i = 0;
  auto store = [&](int32_t end) {
    if (end > start) FSections[static_cast<size_t>(index)].Value = FFormat.substr(start, end - start);
  };
  while (i < len) {
    const char16_t c = FFormat[static_cast<size_t>(i)];
    if (c == u'"') {
      inQuotes = !inQuotes;
      ++i;
      continue;
    }
    if (inQuotes) {
      ++i;
      continue;
    }
    if (c == u'*' || c == u'_' || c == u'\\') {
      i += 2;
      continue;
    }
    if (c == u'[') {
      bool targets = false, sup = false, supComp = false;
      if (EvalCondition(*FBaseCulture, FFormat, i + 1, 0, targets, sup, supComp))
        FSections[static_cast<size_t>(index)].StartCondition = i + 1;
      const size_t close = FFormat.find(u']', static_cast<size_t>(i));
      i = close == UString::npos ? len : static_cast<int32_t>(close) + 1;
      continue;
    }
    if (c == u';') {
      store(i);
      ++index;
      FSectionCount = index;
      if (index >= 4) return MakeAtSectionLast();
      start = i + 1;
    }
    ++i;
  }
  store(len);
  ++index;
  FSectionCount = index;
  MakeAtSectionLast();
}

namespace {

// An "@" that is no quoted or escaped text: the text placeholder.
bool HasTextPlaceholder(const UString& section) {
  for (size_t i = 0; i < section.size(); ++i) {
    const char16_t c = section[i];
    if (c == u'"') {
      const size_t close = section.find(u'"', i + 1);
      if (close == UString::npos) return false;
      i = close;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'@') {
      return true;
    }
  }
  return false;
}

}  // namespace

void TFormatSections::MakeAtSectionLast() {
  const int32_t n = FSectionCount < 3 ? FSectionCount : 3;
  for (int32_t i = 0; i < n; ++i) {
    const UString& v = FSections[static_cast<size_t>(i)].Value;
    if (HasTextPlaceholder(v)) {
      FSections[3] = FSections[static_cast<size_t>(i)];
      FSectionExists[3] = true;
      for (int32_t k = i; k < 3; ++k) {
        FSections[static_cast<size_t>(k)] = TFormatSection();
        FSectionExists[static_cast<size_t>(k)] = false;
      }
      FSectionCount = 4;
      return;
    }
    FSectionExists[static_cast<size_t>(i)] = true;
  }
}

bool TFormatSections::EvalCondition(const TFormatSettingsRecord& culture, const UString& format, int32_t pos,
                                    double value, bool& targetsThis, bool& suppressNegativeSign,
                                    bool& suppressNegativeSignComp) {
  targetsThis = suppressNegativeSign = suppressNegativeSignComp = false;
  if (pos < 0 || static_cast<size_t>(pos) + 3 > format.size()) return false;
  const char16_t c0 = format[static_cast<size_t>(pos)], c1 = format[static_cast<size_t>(pos) + 1];
  enum class Op { LE, NE, LT, EQ, GE, GT } op;
  int32_t opLen = 1;
  if (c0 == u'<' && c1 == u'=') op = Op::LE, opLen = 2;
  else if (c0 == u'<' && c1 == u'>') op = Op::NE, opLen = 2;
  else if (c0 == u'<') op = Op::LT;
  else if (c0 == u'=') op = Op::EQ;
  else if (c0 == u'>' && c1 == u'=') op = Op::GE, opLen = 2;
  else if (c0 == u'>') op = Op::GT;
  else return false;
  const size_t numStart = static_cast<size_t>(pos + opLen);
  const size_t close = format.find(u']', numStart);
  if (close == UString::npos) return false;
  double n = 0;
  TNumberFormat signs;
  if (!ConvertToNumber(format.substr(numStart, close - numStart), culture, n, signs)) return false;
  switch (op) {
    case Op::LE: targetsThis = value <= n, suppressNegativeSign = n <= 0, suppressNegativeSignComp = true; break;
    case Op::NE: targetsThis = !(value == n), suppressNegativeSignComp = true; break;
    case Op::LT: targetsThis = value < n, suppressNegativeSign = n <= 0, suppressNegativeSignComp = true; break;
    case Op::EQ: targetsThis = value == n, suppressNegativeSign = true; break;
    case Op::GE: targetsThis = value >= n, suppressNegativeSignComp = n <= 0; break;
    case Op::GT: targetsThis = value > n, suppressNegativeSignComp = n <= 0; break;
  }
  return true;
}

int32_t TFormatSections::GetTargetedSection(double value, bool& suppressNegativeSign, bool& sectionMatches) const {
  std::array<TNullableResultCondition, 4> conditions;
  sectionMatches = true;
  suppressNegativeSign = false;
  for (int32_t i = 0; i < FSectionCount && i < 4; ++i) {
    const int32_t start = FSections[static_cast<size_t>(i)].StartCondition;
    if (start <= 0) continue;
    bool targets = false, sup = false, supComp = false;
    if (!EvalCondition(*FBaseCulture, FFormat, start, value, targets, sup, supComp)) continue;
    if (targets) {
      suppressNegativeSign = sup;
      return i;
    }
    conditions[static_cast<size_t>(i)] = TResultCondition{sup, supComp, true};
  }
  // No condition held: the default rules.
  const int32_t n = FSectionCount;
  int32_t chosen;
  if (!conditions[0] && (value > 0 || n <= 1 || (value == 0 && n <= 2))) {
    chosen = 0;
  } else if (!conditions[1] && (value < 0 || n <= 2) && FSectionExists[1]) {
    chosen = 1;
    suppressNegativeSign = (n == 2 && conditions[0]) ? conditions[0]->SuppressNegComp : true;
  } else {
    chosen = conditions[2] ? 3 : 2;
    if (!FSectionExists[static_cast<size_t>(chosen)]) chosen = 0;
  }
  if (FSections[static_cast<size_t>(chosen)].StartCondition > 0) sectionMatches = false;
  return chosen;
}

UString TFormatSections::GetSection(double value, bool& sectionMatches, bool& suppressNegativeSign,
                                    bool& isGeneral) const {
  const int32_t i = GetTargetedSection(value, suppressNegativeSign, sectionMatches);
  isGeneral = !FSectionExists[static_cast<size_t>(i)];
  if (!sectionMatches) return UString();
  return FSections[static_cast<size_t>(i)].Value;
}

bool TFormatSections::ConvertRichToString() const {
  return FSectionCount >= 4 && FSections[3].Value != u"@";
}

}  // namespace dedodiv
