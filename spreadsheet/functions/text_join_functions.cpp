// TEXTJOIN, CONCAT, TEXTBEFORE, TEXTAFTER, TEXTSPLIT and BAHTTEXT (see
// text_join_functions.h).

#include "spreadsheet/functions/text_join_functions.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet/formula/formula_roles.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/delimiter_trie.h"
#include "spreadsheet/functions/array_function_support.h"
#include "spreadsheet/functions/text_functions.h"
#include "spreadsheet/values/value_text.h"

namespace dedodiv {

using namespace array_functions;  // NOLINT

namespace {

constexpr size_t MaxJoined = static_cast<size_t>(MaxFormulaTextLength);

// The text a joined value contributes: a date as its serial number.
UString JoinText(const TFormulaValue& v, bool dates1904) {
  const TFormulaValue a = TBaseParsedToken::ConvertToAllowedObject(v, dates1904);
  if (a.IsString()) return a.AsString();
  return FormulaText(a.AsSingleValue());
}

// A joined text, charged to the recalculation's work by its length: #NUM!
// once the budget is spent, #VALUE! past a cell's limit.
TFormulaValue JoinedText(const UString& text) {
  if (!ChargeTextMade(static_cast<int64_t>(text.size()))) return Error(Err::ErrNum);
  if (text.size() > MaxJoined) return Error(Err::ErrValue);
  return TFormulaValue(text);
}

UString ElementText(const TSingleFormulaValue& v) {
  if (v.IsString()) return v.AsString();
  if (v.IsDateTime()) return FormulaText(TSingleFormulaValue(v.AsDateTime()));
  return FormulaText(v);
}

}  // namespace

// ------------------------------------------------------------ the aggregate

TTextJoinAggregate::TTextJoinAggregate(std::vector<UString> separators, bool ignoreEmpty)
    : Separator(std::move(separators)), IgnoreEmpty(ignoreEmpty), IgnoreEmptyOrNoDelim(ignoreEmpty || IsEmptySep(Separator)) {}

bool TTextJoinAggregate::IsEmptySep(const std::vector<UString>& separators) {
  for (const UString& s : separators)
    if (!s.empty()) return false;
  return true;
}

UString TTextJoinAggregate::NextSep() {
  if (Separator.empty()) return UString();
  SepPos = static_cast<int32_t>((static_cast<size_t>(SepPos + 1)) % Separator.size());
  return Separator[static_cast<size_t>(SepPos)];
}

TFormulaValue TTextJoinAggregate::Agg(TWorkbookInfo& info, const UString&, int32_t sheet1, int32_t sheet2,
                                      int32_t row1, int32_t col1, int32_t row2, int32_t col2, TCalcState& calcState,
                                      TCalcStack calcStack) {
  TBaseParsedToken::OrderRange(sheet1, sheet2, row1, col1, row2, col2);
  IFormulaCells* xls = info.Xls;
  if (xls == nullptr) return Error(Err::ErrRef);
  UString text;
  const bool fill = !IgnoreEmptyOrNoDelim;
  for (int32_t sheet = sheet1; sheet <= sheet2; ++sheet) {
    const int32_t lastRow = fill ? row2 : std::min(row2, xls->GetRowCount(sheet));
    for (int32_t row = row1; row <= lastRow; ++row) {
      if (calcState.Aborted) return Error(Err::ErrNA);
      if (calcState.IgnoreHidden && xls->GetRowHidden(sheet, row)) continue;
      int32_t p = col1;
      const int32_t start = xls->ColToIndex(sheet, row, col1);
      const int32_t count = start > 0 ? xls->ColCountInRow(sheet, row) : 0;
      for (int32_t index = start; start > 0 && index <= count; ++index) {
        const int32_t col = xls->ColFromIndex(sheet, row, index);
        if (col < col1) continue;
        if (col > col2) break;
        if (fill)
          for (int32_t k = p; k < col; ++k) AddSep(text);
        p = col;
        const TFormulaValue v = TBaseParsedToken::ConvertToAllowedObject(
            xls->GetCellValueAndRecalc(sheet, row, col, index, calcState, calcStack).ToFormulaValue(), info.Dates1904);
        if (v.IsError()) {
          if (calcState.IgnoreErrors) continue;
          return v;
        }
        const UString t = JoinText(v, info.Dates1904);
        if (!fill && !text.empty() && !t.empty()) AddSep(text);
        text += t;
        if (text.size() > MaxJoined) return JoinedText(text);
      }
      if (fill) {
        for (int32_t k = p; k < col2; ++k) AddSep(text);
        if (row != row2) AddSep(text);
      }
      if (text.size() > MaxJoined) return JoinedText(text);
    }
    if (fill && sheet != sheet2) AddSep(text);
  }
  return JoinedText(text);
}

TFormulaValue TTextJoinAggregate::AggValues(const TFormulaValue& right, const TFormulaValue& left, bool dates1904) {
  if (left.IsError()) return left;
  if (right.IsError()) return right;
  const UString a = JoinText(left, dates1904), b = JoinText(right, dates1904);
  UString r;
  if (IgnoreEmpty && a.empty())
    r = b;
  else if (IgnoreEmpty && b.empty())
    r = a;
  else
    r = a + NextSep() + b;
  return JoinedText(r);
}

TFormulaValue TTextJoinAggregate::AggArray(TFormulaValueArrayRef array) {
  UString text;
  bool first = true;
  if (array != nullptr)
    for (const auto& row : *array)
      for (const TSingleFormulaValue& item : row) {
        if (item.IsError()) return TFormulaValue(item);
        const UString t = ElementText(item);
        if (!first && (!IgnoreEmpty || (!text.empty() && !t.empty()))) AddSep(text);
        first = false;
        text += t;
        if (text.size() > MaxJoined) return JoinedText(text);
      }
  return JoinedText(text);
}

// ---------------------------------------------------------- TEXTJOIN, CONCAT

TFormulaValue TTextJoinAndConcatToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                                TCalcState& calcState, TCalcStack calcStack) {
  // The cursor sets the read position back before the first argument on
  // every path, errors included.
  TArgumentCursor args(*this, list);
  if (args.Failed()) return Error(Err::ErrNA);
  const std::vector<int32_t>& positions = args.Positions();
  if (IsConcat) return DoJoin(list, info, calcState, calcStack, {}, true, positions);
  if (FArgCount < 3) return Error(Err::ErrNA);

  bool ignoreEmpty = true;
  TFormulaValueArrayRef ignoreArray;
  args.MoveTo(1);
  const TFormulaValue e = GetBoolArgument(list, info, calcState, calcStack, ignoreEmpty, ignoreArray);
  if (!e.IsEmpty()) return e;

  args.MoveTo(0);
  TArraySource s;
  Err err = ReadSource(list, info, calcState, calcStack, s);
  if (err != NoErrorValue) return Error(err);
  std::vector<UString> separators;
  if (s.Array != nullptr) {
    for (const auto& row : *s.Array)
      for (const TSingleFormulaValue& item : row) separators.push_back(item.IsMissingArg() ? UString() : ElementText(item));
  } else {
    if (!AddressHasValue(s.First) || !AddressHasValue(s.Last)) return Error(Err::ErrNA);
    if (!s.SameBook()) return Error(Err::ErrRef);
    if (TooLarge(int64_t{s.Row2() - s.Row1() + 1} * (s.Sheet2() - s.Sheet1() + 1), s.Col2() - s.Col1() + 1))
      return Error(Err::ErrNum);
    for (int32_t sheet = s.Sheet1(); sheet <= s.Sheet2(); ++sheet)
      for (int32_t row = s.Row1(); row <= s.Row2(); ++row)
        for (int32_t col = s.Col1(); col <= s.Col2(); ++col)
          separators.push_back(ElementText(ReadCell(s, sheet, row, col, calcState, calcStack)));
  }

  if (ignoreArray == nullptr) return DoJoin(list, info, calcState, calcStack, separators, ignoreEmpty, positions);
  const auto rows = static_cast<int32_t>(ignoreArray->size());
  const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>((*ignoreArray)[0].size());
  TFormulaValueArrayRef r = NewArray(rows, cols);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      const TSingleFormulaValue& item = (*ignoreArray)[i][j];
      bool b = false;
      if (item.IsError())
        (*r)[i][j] = item;
      else if (!ExtToBool(TFormulaValue(item), b))
        (*r)[i][j] = TSingleFormulaValue(Err::ErrValue);
      else
        (*r)[i][j] = AsElement(DoJoin(list, info, calcState, calcStack, separators, b, positions));
    }
  return TFormulaValue(r);
}

TFormulaValue TTextJoinAndConcatToken::DoJoin(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                              TCalcStack calcStack, const std::vector<UString>& separators,
                                              bool ignoreEmpty, const std::vector<int32_t>& positions) const {
  TTextJoinAggregate aggregate(separators, ignoreEmpty);
  UString joined, delimiter;
  size_t mark = 0;
  for (int32_t k = IsConcat ? 0 : 2; k < FArgCount; ++k) {
    if (joined.size() > mark) {
      delimiter = aggregate.NextSep();
      mark = joined.size();
    }
    list.MoveTo(positions[static_cast<size_t>(FArgCount - 1 - k)]);
    TFormulaValue v = list.EvaluateToken(info, &aggregate, calcState, calcStack);
    if (v.IsArray()) v = aggregate.AggArray(v.AsArray());
    if (v.IsError()) return v;
    const UString t = v.IsMissingArg() ? UString() : JoinText(v, info.Dates1904);
    if (k != 0 && (!ignoreEmpty || (!joined.empty() && !t.empty()))) joined += delimiter;
    joined += t;
    if (joined.size() > MaxJoined) return JoinedText(joined);
  }
  return JoinedText(joined);
}

// ---------------------------------------------------- TEXTBEFORE, TEXTAFTER

namespace {

// A delimiter list read as StringArray: false when there is none.
bool DelimiterList(const TFormulaValue& v, std::vector<std::vector<UString>>& texts) {
  texts.clear();
  if (v.IsString()) {
    texts.push_back({v.AsString()});
    return true;
  }
  if (!v.IsArray()) return false;
  const TFormulaValueArrayRef a = v.AsArray();
  if (a == nullptr || a->empty()) return false;
  for (const auto& row : *a) {
    std::vector<UString> line;
    for (const TSingleFormulaValue& item : row) line.push_back(item.IsString() ? item.AsString() : item.ToString());
    texts.push_back(std::move(line));
  }
  return true;
}

bool HasAnyEmpty(const std::vector<std::vector<UString>>& texts) {
  for (const auto& row : texts)
    for (const UString& s : row)
      if (s.empty()) return true;
  return false;
}

UString TextValue(const TFormulaValue& v) { return v.IsString() ? v.AsString() : FunctionValueText(v); }

}  // namespace

TFormulaValue TTextBeforeAfterToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                              TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values{TFormulaValue(UString()),  TFormulaValue(UString()), TFormulaValue::MissingArg(),
                                    TFormulaValue(false),      TFormulaValue(false),     TFormulaValue(Err::ErrNA)};
  return DoArguments(list, info, calcState, calcStack, FArgCount, values,
                     {TArgType::String, TArgType::StringArray, TArgType::Object, TArgType::Boolean, TArgType::Boolean,
                      TArgType::Object},
                     false);
}

UString TTextBeforeAfterToken::StringPart(const UString& text, int32_t position, int32_t length) const {
  if (FAfter) return text.substr(std::min(text.size(), static_cast<size_t>(position) + static_cast<size_t>(length)));
  return text.substr(0, static_cast<size_t>(position));
}

TFormulaValue TTextBeforeAfterToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  const UString text = TextValue(values[0]);
  std::vector<std::vector<UString>> delimiters;
  DelimiterList(values[1], delimiters);
  const TFormulaValue& instance = values[2];
  if (instance.IsError()) return instance;
  int32_t n = 1;
  const bool instanceGiven = !instance.IsMissingArg();
  if (instanceGiven) {
    Err err = NoErrorValue;
    if (!GetInt(instance, n, err)) return Error(err);
  }
  bool matchMode = false, matchEnd = false;
  ExtToBool(values[3], matchMode);
  ExtToBool(values[4], matchEnd);
  const TFormulaValue ifNotFound = values[5].IsError() ? values[5] : TFormulaValue(TextValue(values[5]));
  if (n == 0) return Error(Err::ErrValue);
  const auto length = static_cast<int64_t>(text.size());
  if (HasAnyEmpty(delimiters)) return TextMade(StringPart(text, n > 0 ? 0 : static_cast<int32_t>(length), 0));
  const int64_t wanted = std::llabs(int64_t{n});
  if (instanceGiven) {
    bool fits = false;
    for (const auto& row : delimiters)
      for (const UString& d : row) fits = fits || static_cast<int64_t>(d.size()) + wanted <= length + 1;
    if (!fits) return Error(Err::ErrValue);
  }
  // The walk looks every character up in the delimiters' trie, about what
  // making the text costs.
  if (!ChargeTextMade(length)) return Error(Err::ErrNum);
  const TTrie trie(delimiters, !matchMode, n < 0);
  int64_t count = 0;
  if (n > 0) {
    for (int64_t p = 0; p < length;) {
      const int32_t l = trie.GetLongestString(text, static_cast<int32_t>(p));
      if (l == 0) {
        ++p;
        continue;
      }
      if (++count == wanted) return TextMade(StringPart(text, static_cast<int32_t>(p), l));
      p += l;
    }
    if (matchEnd && ++count == wanted) return TextMade(StringPart(text, static_cast<int32_t>(length), 0));
  } else {
    for (int64_t p = length - 1; p >= 0;) {
      const int32_t l = trie.GetLongestString(text, static_cast<int32_t>(p));
      if (l == 0) {
        --p;
        continue;
      }
      if (++count == wanted) return TextMade(StringPart(text, static_cast<int32_t>(p - l + 1), l));
      p -= l;
    }
    if (matchEnd && ++count == wanted) return TextMade(StringPart(text, 0, 0));
  }
  return ifNotFound;
}

// ---------------------------------------------------------------- TEXTSPLIT

TFormulaValue TTextSplitToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                        TCalcState& calcState, TCalcStack calcStack) {
  std::vector<TFormulaValue> values{TFormulaValue(UString()),   TFormulaValue::MissingArg(), TFormulaValue::MissingArg(),
                                    TFormulaValue(false),       TFormulaValue(int32_t{0}),   TFormulaValue(Err::ErrNA)};
  return DoArguments(list, info, calcState, calcStack, FArgCount, values,
                     {TArgType::String, TArgType::StringArray, TArgType::StringArray, TArgType::Boolean, TArgType::Int,
                      TArgType::Object},
                     false);
}

TFormulaValue TTextSplitToken::DoOneArg(TWorkbookInfo&, std::vector<TFormulaValue>& values) {
  const UString text = TextValue(values[0]);
  if (text.empty()) return Error(Err::ErrValue);
  // The pieces together are as long as the text.
  if (!ChargeTextMade(static_cast<int64_t>(text.size()))) return Error(Err::ErrNum);
  std::vector<std::vector<UString>> columns, rows;
  const bool hasColumns = DelimiterList(values[1], columns), hasRows = DelimiterList(values[2], rows);
  const auto nullOrMissing = [](bool present, const std::vector<std::vector<UString>>& d) {
    return !present || (d.size() == 1 && d[0].size() == 1 && d[0][0].empty());
  };
  if ((nullOrMissing(hasColumns, columns) && nullOrMissing(hasRows, rows)) || HasAnyEmpty(columns) ||
      HasAnyEmpty(rows))
    return Error(Err::ErrValue);
  bool ignoreEmpty = false;
  ExtToBool(values[3], ignoreEmpty);
  double mode = 0;
  values[4].TryToDouble(mode, false);
  if (mode != 0 && mode != 1) return Error(Err::ErrValue);
  const TFormulaValue pad = FArgCount >= 6 ? values[5] : Error(Err::ErrNA);
  const TTrie columnTrie(columns, mode == 0, false), rowTrie(rows, mode == 0, false);

  struct TSplitPart {
    int32_t StartPos, Length, Row, Col;
  };
  std::vector<TSplitPart> parts;
  const auto length = static_cast<int32_t>(text.size());
  int32_t p = 0, s = 0, r = 0, c = 0, w = 0;
  bool rowBreak = false;
  const auto moveToNextRow = [&] {
    w = std::max(w, c + 1);
    if (rowBreak) {
      ++r;
      c = 0;
      rowBreak = false;
    }
  };
  while (p < length) {
    const int32_t lc = columnTrie.GetLongestString(text, p);
    if (lc > 0) {
      moveToNextRow();
      if (s < p || !ignoreEmpty) {
        parts.push_back({s, p - s, r, c});
        ++c;
        w = std::max(w, c);
      }
      p += lc;
      s = p;
      rowBreak = false;
      continue;
    }
    const int32_t lr = rowTrie.GetLongestString(text, p);
    if (lr > 0) {
      if (s < p || !ignoreEmpty) {
        moveToNextRow();
        parts.push_back({s, p - s, r, c});
      }
      rowBreak = true;
      p += lr;
      s = p;
      continue;
    }
    ++p;
  }
  if (s < length || !ignoreEmpty) {
    moveToNextRow();
    parts.push_back({s, length - s, r, c});
    ++c;
    w = std::max(w, c);
  }
  if (w == 0) return Error(Err::ErrCalc);
  if (!FitsResult(int64_t{r} + 1, w)) return Error(Err::ErrValue);
  TFormulaValueArrayRef result = NewArray(r + 1, w);
  const TSingleFormulaValue padding = AsElement(pad);
  for (auto&& row : *result) std::fill(row.begin(), row.end(), padding);
  for (const TSplitPart& part : parts)
    (*result)[part.Row][part.Col] = TSingleFormulaValue(text.substr(static_cast<size_t>(part.StartPos),
                                                                    static_cast<size_t>(part.Length)));
  return TFormulaValue(result);
}

// ----------------------------------------------------------------- BAHTTEXT

namespace {

const char16_t* const Digits[] = {u"", u"หนึ่ง", u"สอง", u"สาม", u"สี่", u"ห้า", u"หก", u"เจ็ด", u"แปด", u"เก้า"};
const char16_t* const Tens[] = {u"", u"สิบ", u"ร้อย", u"พัน", u"หมื่น", u"แสน", u"ล้าน"};

bool AllDigits(const UString& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A number written with an exponent, in plain digits with two decimals.
UString RemoveExp(const UString& text) {
  const size_t e = text.find_first_of(u"Ee");
  int64_t exponent = 0;
  bool negative = false;
  size_t i = e + 1;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && exponent < 100000; ++i)
    exponent = exponent * 10 + (text[i] - u'0');
  if (negative) return u"0.00";
  UString mantissa = text.substr(0, e);
  const size_t point = mantissa.find(u'.');
  if (point != UString::npos) {
    exponent -= static_cast<int64_t>(mantissa.size() - point - 1);
    mantissa.erase(point, 1);
  }
  if (exponent < 0) return u"0.00";
  return mantissa + UString(static_cast<size_t>(exponent), u'0') + u".00";
}

}  // namespace

TFormulaValue TBahtTextToken::Calc(double x, bool) { return Convert(x); }

TFormulaValue TBahtTextToken::Convert(double x) {
  UString r = x < 0 ? u"ลบ" : u"";
  UString t = FormatFloatCulture(std::fabs(x), u"0.00", true);
  if (t.find_first_of(u"Ee") != UString::npos) t = RemoveExp(t);
  const size_t point = t.find(u'.');
  const UString whole = t.substr(0, point);
  const UString fraction = point == UString::npos ? UString() : t.substr(point + 1);
  if (!AllDigits(whole) || !AllDigits(fraction)) return Error(Err::ErrNum);
  if (!(whole == u"0" && fraction != u"00")) r += ConvertOnePart(whole) + u"บาท";
  if (fraction == u"00") return TFormulaValue(r + u"ถ้วน");
  return TFormulaValue(r + ConvertOnePart(fraction[0] == u'0' ? fraction.substr(1) : fraction) + u"สตางค์");
}

UString TBahtTextToken::ConvertOnePart(const UString& digits) {
  UString r;
  if (digits.empty()) return r;
  size_t size = (digits.size() - 1) % 6 + 1;
  for (size_t at = 0; at < digits.size(); at += size, size = 6) {
    r += ConvertNumberTo999999(digits.substr(at, size));
    if (at + size < digits.size()) r += u"ล้าน";
  }
  return r;
}

UString TBahtTextToken::ConvertNumberTo999999(const UString& group) {
  if (group == u"0") return u"ศูนย์";
  UString r;
  const size_t n = group.size();
  for (size_t i = 0; i < n; ++i) {
    const int d = group[i] - u'0';
    if (d <= 0 || d > 9) continue;
    if (i == n - 1 && d == 1 && n >= 2)
      r += u"เอ็ด";
    else if (i + 2 == n && d == 1)
      ;
    else if (i + 2 == n && d == 2)
      r += u"ยี่";
    else
      r += Digits[d];
    r += Tens[n - 1 - i];
  }
  return r;
}

}  // namespace dedodiv
