// The matcher, its two actions and the walk over a range used by
// DAziZada::Find and DAziZada::Replace. Everything here goes through the
// workbook object's public operations, rows and columns from 1.

#include "spreadsheet/api/search_replace.h"

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/apivalues/number_format.h"
#include "spreadsheet/values/unsupported_formula.h"

namespace dedodiv {

// --- Wildcards ---------------------------------------------------------------------

TWildcardPattern::TWildcardPattern(const UString& pattern, bool caseInsensitive) : FCaseInsensitive(caseInsensitive) {
  const UString folded = Folded(pattern);
  TSegment segment;
  for (size_t i = 0; i < folded.size(); ++i) {
    const char16_t c = folded[i];
    if (c == u'*') {
      if (i == 0) FLeadingStar = true;
      if (i + 1 == folded.size()) FTrailingStar = true;
      if (!segment.empty()) FSegments.push_back(std::move(segment));
      segment.clear();
    } else if (c == u'~' && i + 1 < folded.size() &&
               (folded[i + 1] == u'*' || folded[i + 1] == u'?' || folded[i + 1] == u'~')) {
      segment.push_back({folded[++i], false});
    } else {
      segment.push_back({c, c == u'?'});
    }
  }
  if (!segment.empty()) FSegments.push_back(std::move(segment));
}

bool TWildcardPattern::HasWildcards(const UString& text) { return text.find_first_of(u"*?~") != UString::npos; }

UString TWildcardPattern::Folded(const UString& text) const {
  return FCaseInsensitive ? String_ToUpperInvariant(text) : text;
}

bool TWildcardPattern::At(const UString& text, size_t pos, const TSegment& segment) const {
  if (pos > text.size() || text.size() - pos < segment.size()) return false;
  for (size_t i = 0; i < segment.size(); ++i)
    if (!segment[i].Any && text[pos + i] != segment[i].Char) return false;
  return true;
}

size_t TWildcardPattern::First(const UString& text, size_t from, size_t limit, const TSegment& segment) const {
  for (size_t pos = from; pos + segment.size() <= limit; ++pos)
    if (At(text, pos, segment)) return pos;
  return UString::npos;
}

size_t TWildcardPattern::Last(const UString& text, size_t from, const TSegment& segment) const {
  if (text.size() < segment.size()) return UString::npos;
  for (size_t pos = text.size() - segment.size() + 1; pos-- > from;)
    if (At(text, pos, segment)) return pos;
  return UString::npos;
}

bool TWildcardPattern::MatchesWhole(const UString& given) const {
  const UString text = Folded(given);
  const size_t n = text.size(), k = FSegments.size();
  if (k == 0) return FLeadingStar || n == 0;
  size_t pos = 0, first = 0, last = k, limit = n;
  if (!FLeadingStar) {
    if (!At(text, 0, FSegments[0])) return false;
    pos = FSegments[0].size();
    first = 1;
  }
  if (!FTrailingStar) {
    if (first == k) return pos == n;
    const TSegment& tail = FSegments[k - 1];
    if (n < tail.size() || n - tail.size() < pos || !At(text, n - tail.size(), tail)) return false;
    last = k - 1;
    limit = n - tail.size();
  }
  // The pieces between, each at the first place it fits.
  for (size_t i = first; i < last; ++i) {
    const size_t p = First(text, pos, limit, FSegments[i]);
    if (p == UString::npos) return false;
    pos = p + FSegments[i].size();
  }
  return true;
}

bool TWildcardPattern::Find(const UString& given, size_t from, size_t& start, size_t& length) const {
  const UString text = Folded(given);
  const size_t n = text.size(), k = FSegments.size();
  if (from > n) return false;
  if (k == 0) {
    if (!FLeadingStar) return false;
    start = from;
    length = n - from;
    return true;
  }
  // The leftmost start; a later one would place every piece later still, so
  // the first place the first piece fits decides.
  size_t pos = from, i = 0;
  start = from;
  if (!FLeadingStar) {
    start = First(text, from, n, FSegments[0]);
    if (start == UString::npos) return false;
    pos = start + FSegments[0].size();
    i = 1;
  }
  // The longest end: the last piece as late as it fits, or the text's end
  // after a star.
  const size_t earliest = FTrailingStar || i == k ? k : k - 1;
  for (; i < earliest; ++i) {
    const size_t p = First(text, pos, n, FSegments[i]);
    if (p == UString::npos) return false;
    pos = p + FSegments[i].size();
  }
  if (i < k) {
    const size_t p = Last(text, pos, FSegments[k - 1]);
    if (p == UString::npos) return false;
    pos = p + FSegments[k - 1].size();
  } else if (FTrailingStar) {
    pos = n;
  }
  length = pos - start;
  return true;
}

std::vector<std::pair<size_t, size_t>> TWildcardPattern::FindAll(const UString& text) const {
  std::vector<std::pair<size_t, size_t>> matches;
  size_t from = 0, start = 0, length = 0;
  while (Find(text, from, start, length)) {
    matches.emplace_back(start, length);
    // An empty match (a lone star at the end) ends the search.
    if (length == 0) break;
    from = start + length;
  }
  return matches;
}

namespace {

// The text with each match replaced: runs keep their place in the text kept,
// a run that started inside a replaced part is dropped, and of runs meeting
// at one place the last is kept.
TRichString ReplaceMatches(const TRichString& old, const std::vector<std::pair<size_t, size_t>>& matches,
                           const UString& newText) {
  const UString& text = old.Value();
  UString out;
  size_t pos = 0;
  for (const auto& [start, length] : matches) {
    out.append(text, pos, start - pos);
    out += newText;
    pos = start + length;
  }
  out.append(text, pos, UString::npos);

  std::vector<TRTFRun> runs;
  size_t m = 0;
  int64_t shift = 0;
  for (const TRTFRun& run : old.GetRuns()) {
    const size_t first = size_t(std::max(run.FirstChar, 0));
    while (m < matches.size() && matches[m].first + matches[m].second <= first && matches[m].second > 0) {
      shift += int64_t(newText.size()) - int64_t(matches[m].second);
      ++m;
    }
    if (m < matches.size() && matches[m].first <= first && first < matches[m].first + matches[m].second) continue;
    const int32_t moved = int32_t(int64_t(first) + shift);
    if (moved >= int32_t(out.size())) continue;
    if (!runs.empty() && runs.back().FirstChar == moved) runs.pop_back();
    runs.push_back(TRTFRun::Create(moved, run.Font));
  }
  return TRichString(std::move(out), runs);
}

}  // namespace

// --- The matcher ---------------------------------------------------------------------

TSearchOrReplace::TSearchOrReplace(const TCellValue& searchItem, bool caseInsensitive, bool searchInFormulas,
                                   bool wholeCellContents, bool dates1904)
    : FStringComparison(caseInsensitive ? StringComparison::CurrentCultureIgnoreCase
                                        : StringComparison::CurrentCulture),
      FCaseInsensitive(caseInsensitive),
      FSearchInFormulas(searchInFormulas),
      FWholeCellContents(wholeCellContents),
      SearchItem(TExcelTypes::ConvertToAllowedObject(searchItem, dates1904)),
      SearchItemIsDate(searchItem.IsDateTime()),
      SearchItemOrig(searchItem),
      Dates1904(dates1904) {
  if (searchItem.IsString()) SearchStr = searchItem.AsString().Value();
  if (!SearchItem.IsEmpty()) SearchToStr = SearchItem.ToSimpleString();
  UpperSearchItem = ToUpper(SearchToStr, CultureInfo::CurrentCulture);
  if (searchItem.IsString() && TWildcardPattern::HasWildcards(SearchStr)) Pattern.emplace(SearchStr, caseInsensitive);
}

bool TSearchOrReplace::CellShowsDates(DAziZada& xls, int32_t row, int32_t col) {
  const int32_t xf = xls.GetCellFormat(row, col);
  return TZozNumberFormat::HasDateOrTime(xls.GetFormatString(std::max(xf, 0)));
}

bool TSearchOrReplace::Go(DAziZada& xls, const TCellValue& value, int32_t row, int32_t col) {
  TCellValue compared = value;
  if (FSearchInFormulas && value.IsFormula()) {
    const TFormula formula = value.AsFormula();
    if (!formula.Span.IsTopLeft()) return false;
    compared = TCellValue(formula.Text());
  }
  // The empty item finds the empty cells and nothing else.
  if (SearchItem.IsEmpty()) return compared.IsEmpty() && OnFound(xls, value, row, col, false);
  if (compared.IsEmpty()) return false;

  if (Pattern) {
    const UString text = compared.ToSimpleString();
    if (Pattern->MatchesWhole(text)) return OnFound(xls, value, row, col, false);
    size_t start = 0, length = 0;
    return !FWholeCellContents && Pattern->Find(text, 0, start, length) && OnFound(xls, value, row, col, true);
  }
  if (SearchItem.IsString()) {
    if (compared.IsString() && String_Equals(compared.AsString().Value(), SearchStr, FStringComparison))
      return OnFound(xls, value, row, col, false);
  } else if (compared == SearchItem &&
             (!compared.IsNumber() || CellShowsDates(xls, row, col) == SearchItemIsDate)) {
    return OnFound(xls, value, row, col, false);
  }
  if (FWholeCellContents) return false;

  const UString text = compared.ToSimpleString();
  const UString& searched = FCaseInsensitive ? UpperSearchItem : SearchToStr;
  if (IndexOf0(text, searched, FStringComparison) < 0) return false;
  return OnFound(xls, value, row, col, !String_Equals(text, searched, FStringComparison));
}

bool TSearch::Go(DAziZada& xls, const TCellValue& value, int32_t row, int32_t col) {
  Cell = TCellAddress();
  return TSearchOrReplace::Go(xls, value, row, col);
}

bool TSearch::OnFound(DAziZada&, const TCellValue&, int32_t row, int32_t col, bool) {
  Cell = TCellAddress::Create(row, col);
  return true;
}

TReplace::TReplace(const TCellValue& searchItem, const TCellValue& replaceItem, bool caseInsensitive,
                   bool searchInFormulas, bool wholeCellContents, bool dates1904, TReplaceActionHandler replaceAction)
    : TSearchOrReplace(searchItem, caseInsensitive, searchInFormulas, wholeCellContents, dates1904),
      ReplaceItem(replaceItem.IsDateTime() ? replaceItem : TExcelTypes::ConvertToAllowedObject(replaceItem, dates1904)),
      NewValue(replaceItem.ToString()),
      ReplaceAction(std::move(replaceAction)) {}

bool TReplace::IsDateTime(DAziZada& xls, int32_t row, int32_t col, const TCellValue& newValue) {
  return newValue.IsDateTime() && CellShowsDates(xls, row, col);
}

bool TReplace::OnFound(DAziZada& xls, const TCellValue& oldValue, int32_t row, int32_t col, bool partialMatch) {
  int32_t xf = xls.GetCellFormat(row, col);
  if ((oldValue.IsFormula() && !FSearchInFormulas) || oldValue.IsEmpty()) return false;

  const bool direct = (oldValue.IsBoolean() && ReplaceItem.IsBoolean()) ||
                      (oldValue.IsNumber() && ReplaceItem.IsNumber()) || IsDateTime(xls, row, col, ReplaceItem);
  if (!partialMatch && direct) {
    DoReplaceAction(xls, row, col, xf, TExcelTypes::ConvertToAllowedObject(ReplaceItem, Dates1904));
    return false;
  }

  TRichString newText = NewValue;
  if (partialMatch) {
    TRichString oldText;
    if (oldValue.IsString())
      oldText = oldValue.AsString();
    else if (oldValue.IsFormula())
      oldText = TRichString(oldValue.AsFormula().Text());
    else
      oldText = oldValue.ToString();
    newText = Pattern ? ReplaceMatches(oldText, Pattern->FindAll(oldText.Value()), NewValue.Value())
                      : oldText.Replace(SearchToStr, NewValue.Value(), FCaseInsensitive);
  }

  TCellValue newCell;
  const UString& plain = newText.Value();
  if (!plain.empty() && plain[0] == u'=') {
    const TFormulaSpan span = oldValue.IsFormula() ? oldValue.AsFormula().Span : TFormulaSpan::Create();
    newCell = TCellValue(TFormula::Create(plain, TSingleFormulaValue(), span));
  } else {
    if (oldValue.IsFormula() && !oldValue.AsFormula().Span.IsOneCell()) return false;
    newCell = xls.ConvertString(newText, xf, {});
  }
  DoReplaceAction(xls, row, col, xf, newCell);
  return false;
}

void TReplace::DoReplaceAction(DAziZada& xls, int32_t row, int32_t col, int32_t xf, const TCellValue& value) {
  ++ReplaceCount;
  if (!ReplaceAction) {
    xls.SetCellValue(row, col, value, xf);
    return;
  }
  TReplaceAction action(row, col, ReplaceCount, xf, value);
  ReplaceAction(action);
  if (!action.SkipReplacement) xls.SetCellValue(row, col, action.Get_CellValue(), action.Get_XF());
}

void TSearchAndReplace::Search(DAziZada& xls, const TXlsCellRange& range, const TCellAddress& start, bool byRows,
                               TSearchOrReplace& action) {
  const TXlsCellRange bounds =
      range.HasValue ? range : TXlsCellRange::Create(1, 1, xls.RowCount(), xls.Get_ColCountOnlyData());
  int32_t startRow = bounds.Top;
  int32_t startCol = bounds.Left;
  if (start.HasValue()) {
    startRow = start.Row();
    startCol = start.Col();
    if (byRows) {
      if (++startRow > bounds.Bottom) startRow = bounds.Top, ++startCol;
    } else {
      if (++startCol > bounds.Right) startCol = bounds.Left, ++startRow;
    }
  }
  const bool found = byRows ? SearchByRows(xls, bounds, startRow, startCol, action)
                            : SearchByCols(xls, bounds, startRow, startCol, action);
  if (!found) action.Clear();
}

bool TSearchAndReplace::SearchByRows(DAziZada& xls, const TXlsCellRange& bounds, int32_t startRow, int32_t startCol,
                                     TSearchOrReplace& action) {
  const int32_t lastRow = std::min(bounds.Bottom, xls.RowCount());
  // The last used column of the rows seen in the first two columns: past it
  // every later column is empty, so the walk stops there.
  int32_t lastUsedCol = 0;
  for (int32_t col = startCol; col <= bounds.Right; ++col) {
    const bool measuring = col - startCol < 2;
    if (!measuring && col > lastUsedCol) break;
    for (int32_t row = col == startCol ? startRow : bounds.Top; row <= lastRow; ++row) {
      if (measuring) {
        const int32_t cells = xls.ColCountInRow(row);
        if (cells > 0) lastUsedCol = std::max(lastUsedCol, xls.ColFromIndex(row, cells));
      }
      if (action.Go(xls, xls.GetCellValue(row, col), row, col)) return true;
    }
  }
  return false;
}

bool TSearchAndReplace::SearchByCols(DAziZada& xls, const TXlsCellRange& bounds, int32_t startRow, int32_t startCol,
                                     TSearchOrReplace& action) {
  const int32_t lastRow = std::min(bounds.Bottom, xls.RowCount());
  const int32_t sheet = xls.Get_ActiveSheet();
  for (int32_t row = startRow; row <= lastRow; ++row) {
    int32_t fromCol = row == startRow ? startCol : bounds.Left;
    // Positions are found afresh from the column after each cell, so a
    // replacement that removes or adds a cell does not upset the walk.
    while (fromCol <= bounds.Right) {
      const int32_t index = xls.ColToIndex(row, fromCol);
      if (index < 1 || index > xls.ColCountInRow(row)) break;
      const int32_t col = xls.ColFromIndex(row, index);
      if (col > bounds.Right) break;
      if (col >= bounds.Left) {
        int32_t xf = -1;
        if (action.Go(xls, xls.GetCellValueIndexed(sheet, row, index, xf), row, col)) return true;
      }
      fromCol = col + 1;
    }
  }
  return false;
}

}  // namespace dedodiv
