// CONVERT: the unit table, its decimal prefixes and the conversion within
// one category. Names are looked up by their exact text.

#include <cmath>
#include <unordered_map>

#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/functions/numeric_addins.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;
using TUnitMap = std::unordered_map<UString, double>;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

// The linear categories in the order a from-unit is tried; temperature
// comes after magnetism and before volume.
const std::vector<TUnitMap>& LinearCategories() {
  static const std::vector<TUnitMap> categories = {
      {{u"g", 1}, {u"sg", 14593.9029372064}, {u"lbm", 453.59237}, {u"u", 1.66053100460465e-24},
       {u"ozm", 28.349523125}},
      {{u"m", 1}, {u"mi", 1609.344}, {u"Nmi", 1852}, {u"in", 0.0254}, {u"ft", 0.3048}, {u"yd", 0.9144},
       {u"ang", 1e-10}, {u"pica", 0.00423333333333333}},
      {{u"yr", 31557600}, {u"day", 86400}, {u"hr", 3600}, {u"mn", 60}, {u"sec", 1}},
      {{u"p", 1}, {u"Pa", 1}, {u"at", 101325}, {u"atm", 101325}, {u"mmHg", 133.322368421053}},
      {{u"N", 1}, {u"dy", 1e-05}, {u"dyn", 1e-05}, {u"lbf", 4.4482216152605}},
      {{u"J", 1}, {u"e", 1e-07}, {u"c", 4.184}, {u"cal", 4.1868}, {u"eV", 1.60219000146921e-19},
       {u"ev", 1.60219000146921e-19}, {u"HPh", 2684519.53769617}, {u"hh", 2684519.53769617}, {u"Wh", 3600},
       {u"wh", 3600}, {u"flb", 1.3558179483314}, {u"BTU", 1055.05585262}, {u"btu", 1055.05585262}},
      {{u"HP", 1}, {u"h", 1}, {u"W", 0.00134102208959503}, {u"w", 0.00134102208959503}},
      {{u"T", 1}, {u"ga", 0.0001}},
  };
  return categories;
}

const TUnitMap& Volumes() {
  static const TUnitMap volumes = {
      {u"tsp", 1},   {u"tbs", 3},   {u"oz", 6},     {u"cup", 48},
      {u"pt", 96},   {u"us_pt", 96}, {u"uk_pt", 115.291192848466}, {u"qt", 192},
      {u"gal", 768}, {u"l", 202.884136211058}, {u"lt", 202.884136211058}};
  return volumes;
}

struct TTemperature {
  double Factor, Offset;
};

bool ToTemperature(const UString& unit, TTemperature& t) {
  static const std::unordered_map<UString, TTemperature> units = {
      {u"C", {1, 0}},   {u"cel", {1, 0}},       {u"F", {0.5555555555555556, -32}},
      {u"fah", {0.5555555555555556, -32}},      {u"K", {1, -273.15}}, {u"kel", {1, -273.15}}};
  const auto it = units.find(unit);
  if (it == units.end()) return false;
  t = it->second;
  return true;
}

bool CanHavePrefix(const UString& unit) {
  static const std::unordered_map<UString, bool> prefixable = {
      {u"J", true},  {u"K", true},   {u"N", true},   {u"T", true},   {u"W", true},   {u"c", true},
      {u"e", true},  {u"g", true},   {u"l", true},   {u"m", true},   {u"p", true},   {u"u", true},
      {u"w", true},  {u"Pa", true},  {u"Wh", true},  {u"at", true},  {u"dy", true},  {u"eV", true},
      {u"ev", true}, {u"ga", true},  {u"lt", true},  {u"wh", true},  {u"ang", true}, {u"atm", true},
      {u"cal", true}, {u"dyn", true}, {u"kel", true}, {u"sec", true}, {u"mmHg", true}};
  return unit.size() >= 2 && prefixable.count(unit.substr(1)) > 0;
}

double GetPrefix(char16_t c) {
  switch (c) {
    case u'E': return 1e18;
    case u'P': return 1e15;
    case u'T': return 1e12;
    case u'G': return 1e9;
    case u'M': return 1e6;
    case u'k': return 1e3;
    case u'h': return 1e2;
    case u'e': return 1e1;
    case u'd': return 1e-1;
    case u'c': return 1e-2;
    case u'm': return 1e-3;
    case u'u': return 1e-6;
    case u'n': return 1e-9;
    case u'p': return 1e-12;
    case u'f': return 1e-15;
    case u'a': return 1e-18;
    default: return 0;
  }
}

// The unit without a prefix it carries, and the prefix's value (1 without).
UString GetRealUnit(const UString& unit, double& prefix) {
  prefix = 1;
  if (CanHavePrefix(unit)) {
    const double p = GetPrefix(unit[0]);
    if (p != 0) {
      prefix = p;
      return unit.substr(1);
    }
  }
  return unit;
}

}  // namespace

TFormulaValue TConvertImpl::DoConversion(double number, const UString& fromUnit, const UString& toUnit) {
  double fromPrefix = 1, toPrefix = 1;
  const UString from = GetRealUnit(fromUnit, fromPrefix);
  const UString to = GetRealUnit(toUnit, toPrefix);
  number *= fromPrefix;
  double value = 0;
  bool found = false;
  for (const TUnitMap& category : LinearCategories()) {
    const auto f = category.find(from);
    if (f == category.end()) continue;
    const auto t = category.find(to);
    if (t == category.end()) return Error(Err::ErrNA);
    value = number * f->second / t->second;
    found = true;
    break;
  }
  if (!found) {
    TTemperature f{}, t{};
    if (ToTemperature(from, f)) {
      if (!ToTemperature(to, t)) return Error(Err::ErrNA);
      value = (number + f.Offset) * f.Factor / t.Factor - t.Offset;
    } else {
      const auto fv = Volumes().find(from);
      if (fv == Volumes().end()) return Error(Err::ErrNA);
      const auto tv = Volumes().find(to);
      if (tv == Volumes().end()) return Error(Err::ErrNA);
      value = number * fv->second / tv->second;
    }
  }
  value /= toPrefix;
  if (!std::isfinite(value)) return Error(Err::ErrNum);
  return TFormulaValue(value);
}

TFormulaValue TConvertImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& p) {
  Err err = Err::ErrNA;
  if (!CheckParameters(p, 3, err)) return Error(err);
  double number = 0;
  UString from, to;
  TFormulaWorkbook& xls = *args.Xls();
  if (!TryGetDouble(xls, p[0], number, err) || !TryGetString(xls, p[1], from, err) ||
      !TryGetString(xls, p[2], to, err))
    return Error(err);
  return DoConversion(number, from, to);
}

}  // namespace dedodiv
