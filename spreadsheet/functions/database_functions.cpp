// The walk of the database functions: arguments, field, criteria rows and
// the fold of the selected records.

#include "spreadsheet/functions/database_functions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/functions/criteria.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {

namespace {

using Err = TZozFormulaErrorValue;

TFormulaValue Error(Err e) { return TFormulaValue(e); }

// A block on one sheet of one workbook, 1-based and ordered.
struct TBlock {
  TFormulaWorkbook* Xls = nullptr;
  int32_t Sheet = 0, Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
};

// A reference argument of one area, on one sheet, of at least two rows.
bool ReadBlock(const TFormulaValue& v, TBlock& b) {
  if (v.IsError()) return false;
  TAddress first, last;
  if (TBaseParsedToken::GetRange(v, first, last, Err::ErrValue) != NoErrorValue) return false;
  if (first.Xls == nullptr || first.Xls != last.Xls || first.BookName != last.BookName || first.Sheet != last.Sheet)
    return false;
  b.Xls = BookOf(first);
  b.Sheet = first.Sheet;
  b.Row1 = std::min(first.Row, last.Row);
  b.Row2 = std::max(first.Row, last.Row);
  b.Col1 = std::min(first.Col, last.Col);
  b.Col2 = std::max(first.Col, last.Col);
  return b.Row1 < b.Row2;
}

TFormulaValue CellValue(const TBlock& b, int32_t row, int32_t col, TCalcState& calcState, TCalcStack calcStack) {
  return TBaseParsedToken::ConvertToAllowedObject(
      b.Xls->GetCellValueAndRecalc(b.Sheet, row, col, -1, calcState, calcStack).ToFormulaValue(),
      b.Xls->Get_OptionsDates1904());
}

UString HeaderText(const TBlock& b, int32_t col, TCalcState& calcState, TCalcStack calcStack) {
  const TFormulaValue v = CellValue(b, b.Row1, col, calcState, calcStack);
  return v.IsEmpty() ? UString() : v.ToString();
}

// A condition written as a formula under a header that names no field.
class TFormulaCriteria final : public ICriteria {
 public:
  TFormulaCriteria(std::unique_ptr<TParsedTokenList> tokens, int32_t sheet, int32_t row, int32_t col,
                   int32_t firstRecordRow)
      : FTokens(std::move(tokens)), FSheet(sheet), FRow(row), FCol(col), FFirstRecordRow(firstRecordRow) {}

  bool Evaluate(TFormulaWorkbook* xls, TCalcState& calcState, TCalcStack calcStack, int32_t, int32_t row) override {
    TWorkbookInfo info(xls, FSheet, FRow - 1 + (row - FFirstRecordRow), FCol - 1, 1, 1, 0, 0, false);
    info.Dates1904 = xls->Get_OptionsDates1904();
    const TFormulaValue v = FTokens->EvaluateAll(info, calcState, calcStack);
    return v.IsBoolean() && v.AsBoolean();
  }

 private:
  std::unique_ptr<TParsedTokenList> FTokens;
  int32_t FSheet, FRow, FCol, FFirstRecordRow;
};

// The condition a criteria cell under a field's header sets. A text without
// an operator matches the texts that begin with it ("top" is "top*": the
// empty text matches every text and no empty cell); after an operator a
// text is compared as a text, so "=TRUE" or FALSE written as text never
// meets a Boolean. Other values and texts of numbers and dates are the
// conditional aggregates' criteria.
ICriteriaRef FieldCriteria(const TFormulaValue& v, int32_t column, bool dates1904) {
  if (!v.IsString()) return TValueCriteria_Create(v, column, dates1904);
  UString rest = v.AsString();
  TCriteriaType ct = TCriteriaType::EQ;
  TValueCriteria::CalcCriteria(rest, ct);
  const bool bare = rest.size() == v.AsString().size();
  IValueCriteriaRef c = TValueCriteria::FindCorrectType(ct, column, TFormulaValue(rest), dates1904);
  if (dynamic_cast<const TBoolCriteria*>(c.get()) != nullptr)
    c = std::make_shared<TStringWithWildcardsCriteria>(ct, column, rest);
  if (bare && dynamic_cast<const TStringWithWildcardsCriteria*>(c.get()) != nullptr)
    c = std::make_shared<TStringWithWildcardsCriteria>(TCriteriaType::EQ, column, rest + u"*");
  return c;
}

bool IsNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'\\'; }
bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.'; }

// A condition formula may name a field by its header, as a name the
// workbook does not define: each such name becomes a reference to the
// field's cell in the first record, relative, so that the formula reads each
// record's cell in turn. Texts, quoted sheet names, function names and the
// parts of references are left as they are.
UString FieldNamesAsReferences(const UString& text, const TBlock& db, const std::vector<UString>& headers,
                               const TFormulaWorkbook& book, int32_t criteriaSheet) {
  UString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if (c == u'"' || c == u'\'') {
      const size_t end = text.find(c, i + 1);
      const size_t stop = end == UString::npos ? text.size() : end + 1;
      out.append(text, i, stop - i);
      i = stop;
      continue;
    }
    if (!IsNameStart(c) || (i > 0 && (IsNameChar(text[i - 1]) || text[i - 1] == u'!' || text[i - 1] == u'$'))) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    const UString word = text.substr(i, end - i);
    const char16_t next = end < text.size() ? text[end] : u'\0';
    int32_t field = -1;
    if (next != u'(' && next != u'!' && next != u'[' && next != u':')
      for (size_t d = 0; d < headers.size() && field < 0; ++d)
        if (!headers[d].empty() && String_Equals(headers[d], word, StringComparison::CurrentCultureIgnoreCase))
          field = db.Col1 + static_cast<int32_t>(d);
    if (field >= 0) {
      // A name the workbook defines keeps its meaning.
      for (int32_t local : {criteriaSheet, 0}) {
        const int32_t index = book.FindNamedRange(word, local);
        if (index < 1) continue;
        UString nameText;
        bool isAddin = false, error = false;
        const TParsedTokenList* tokens = book.GetNamedRangeData(index, nameText, isAddin, error);
        if (!error && (isAddin || (tokens != nullptr && !tokens->IsEmpty()))) field = -1;
      }
    }
    if (field < 0) {
      out += word;
    } else {
      if (db.Sheet != criteriaSheet) {
        UString sheet = book.GetSheetName(db.Sheet);
        for (size_t q = sheet.find(u'\''); q != UString::npos; q = sheet.find(u'\'', q + 2)) sheet.insert(q, 1, u'\'');
        out += u"'" + sheet + u"'!";
      }
      out += TCellAddress::Create(db.Row1 + 1, field).CellRef();
    }
    i = end;
  }
  return out;
}

// The rows of conditions; an empty row selects every record.
using TCriteriaRows = std::vector<std::vector<ICriteriaRef>>;

// What reading a cell of the criteria, or testing a condition against a
// record, is charged to the recalculation's budget: each reads a cell
// through the workbook, some times the cost of a value made.
constexpr int64_t kCellWork = 4;

// The criteria rows are read to the sheet's last row: the rows below it are
// empty, and one empty row selects every record as any number of them do,
// so a criteria range over a whole sheet costs what its data does. False
// once the recalculation's budget is spent.
Err FillCriteria(const TBlock& db, const TBlock& cr, TCalcState& calcState, TCalcStack calcStack,
                 TCriteriaRows& rows) {
  const int32_t lastRow = std::min(cr.Row2, std::max(cr.Xls->GetRowCount(cr.Sheet), cr.Row1));
  const int64_t columnCount = int64_t{cr.Col2} - cr.Col1 + 1;
  if (!ChargeWork(kCellWork * columnCount * (int64_t{lastRow} - cr.Row1 + 1))) return Err::ErrNum;
  // The database column each criteria header names, or -1; the database's
  // headers are read once, and each criteria header's search among them is
  // charged as the comparisons it may make.
  std::vector<UString> dbHeaders;
  const auto readHeaders = [&] {
    if (dbHeaders.empty())
      for (int32_t d = db.Col1; d <= db.Col2; ++d) dbHeaders.push_back(HeaderText(db, d, calcState, calcStack));
  };
  std::vector<int32_t> columns;
  for (int32_t c = cr.Col1; c <= cr.Col2; ++c) {
    // A header that is an error names nothing a condition could be about.
    if (CellValue(cr, cr.Row1, c, calcState, calcStack).IsError()) return Err::ErrValue;
    const UString header = HeaderText(cr, c, calcState, calcStack);
    int32_t found = -1;
    if (!header.empty()) {
      readHeaders();
      if (!ChargeWork(static_cast<int64_t>(dbHeaders.size()))) return Err::ErrNum;
      for (size_t d = 0; d < dbHeaders.size() && found < 0; ++d)
        if (String_Equals(dbHeaders[d], header, StringComparison::CurrentCultureIgnoreCase))
          found = db.Col1 + static_cast<int32_t>(d);
    }
    columns.push_back(found);
  }
  for (int32_t r = cr.Row1 + 1; r <= lastRow; ++r) {
    std::vector<ICriteriaRef>& row = rows.emplace_back();
    for (int32_t c = cr.Col1; c <= cr.Col2; ++c) {
      const int32_t column = columns[static_cast<size_t>(c - cr.Col1)];
      if (column >= 0) {
        const TFormulaValue v = CellValue(cr, r, c, calcState, calcStack);
        if (!v.IsEmpty()) row.push_back(FieldCriteria(v, column, cr.Xls->Get_OptionsDates1904()));
        continue;
      }
      const TCellValue cell = cr.Xls->GetCellValueNoRecalc(cr.Sheet, r, c, -1, calcState, calcStack);
      if (cell.IsEmpty()) continue;
      if (cell.IsFormula()) {
        readHeaders();
        const UString text = FieldNamesAsReferences(cell.AsFormula().Text(), db, dbHeaders, *cr.Xls, cr.Sheet);
        TFormulaConvertTextToInternal parser(cr.Xls, cr.Sheet, false, text, true, true);
        parser.SetStartForRelativeRefs(r - 1, c - 1);
        parser.Parse();
        row.push_back(std::make_shared<TFormulaCriteria>(parser.GetTokens(), cr.Sheet, r, c, db.Row1 + 1));
        continue;
      }
      bool b = false;
      if (TBaseParsedToken::ExtToBool(cell.ToFormulaValue(), b) && b) continue;
      row.assign(1, TFalseCriteria_Create());
      break;
    }
  }
  if (lastRow < cr.Row2) rows.emplace_back();
  return NoErrorValue;
}

bool Passes(const TCriteriaRows& rows, const TBlock& db, int32_t row, TCalcState& calcState, TCalcStack calcStack) {
  for (const auto& conditions : rows) {
    bool all = true;
    for (const ICriteriaRef& c : conditions)
      if (!c->Evaluate(db.Xls, calcState, calcStack, db.Sheet, row)) {
        all = false;
        break;
      }
    if (all) return true;
  }
  return false;
}

struct TDbState {
  int64_t Count = 0;
  double Sum = 0;
  bool First = true;
  TFormulaValue Value;
  // The second pass of the variances.
  bool Deviations = false;
  double Avg = 0;
  double AvgSum = 0;
};

// Folds one selected value; anything but the empty value ends the walk.
TFormulaValue Fold(TDatabaseKind kind, const TFormulaValue& v, TDbState& s) {
  switch (kind) {
    case TDatabaseKind::Count:
      if (v.IsNumber()) ++s.Count;
      return TFormulaValue();
    case TDatabaseKind::CountA:
      if (!v.IsEmpty()) ++s.Count;
      return TFormulaValue();
    case TDatabaseKind::Get:
      // A selected record whose field is empty, or an empty text, gives
      // nothing to get.
      if (v.IsEmpty() || (v.IsString() && v.AsString().empty())) return TFormulaValue();
      if (s.Count >= 1) return Error(Err::ErrNum);
      ++s.Count;
      s.Value = v;
      return TFormulaValue();
    default: break;
  }
  if (v.IsError()) return v;
  if (!v.IsNumber()) return TFormulaValue();
  const double x = v.AsNumber();
  switch (kind) {
    case TDatabaseKind::Sum: s.Sum += x; break;
    case TDatabaseKind::Average: s.Sum += x, ++s.Count; break;
    case TDatabaseKind::Min:
    case TDatabaseKind::Max:
      if (s.First || (kind == TDatabaseKind::Min ? x < s.Sum : x > s.Sum)) s.Sum = x;
      s.First = false;
      break;
    case TDatabaseKind::Product:
      s.Sum = s.First ? x : s.Sum * x;
      s.First = false;
      break;
    case TDatabaseKind::Var:
    case TDatabaseKind::StDev:
      if (s.Deviations)
        s.AvgSum += (x - s.Avg) * (x - s.Avg);
      else
        s.Sum += x, ++s.Count;
      break;
    default: break;
  }
  return TFormulaValue();
}

// Reads the three arguments and walks the records: the empty value after a
// complete walk, else the value that ended it.
TFormulaValue LoopRecords(TDatabaseKind kind, TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                          TCalcStack calcStack, TDbState& s) {
  TBlock cr, db;
  const TFormulaValue criteria = list.EvaluateTokenRef(info, calcState, calcStack);
  if (!ReadBlock(criteria, cr)) {
    list.FlushOperands(2);
    return Error(Err::ErrValue);
  }
  const TFormulaValue field = list.EvaluateToken(info, calcState, calcStack);
  if (field.IsError()) {
    list.Flush();
    return field;
  }
  const TFormulaValue database = list.EvaluateTokenRef(info, calcState, calcStack);
  if (!ReadBlock(database, db)) return Error(Err::ErrValue);

  int32_t fieldNumber = -1;
  const TFormulaValue f = TBaseParsedToken::ConvertToAllowedObject(field, info.Dates1904);
  if (f.IsString()) {
    for (int32_t c = db.Col1; c <= db.Col2 && fieldNumber < 0; ++c)
      if (String_Equals(HeaderText(db, c, calcState, calcStack), f.AsString(),
                        StringComparison::CurrentCultureIgnoreCase))
        fieldNumber = c - db.Col1 + 1;
  } else {
    double d = 0;
    if (!TBaseParsedToken::ExtToDouble(f, d, info.Dates1904)) return Error(Err::ErrValue);
    d = ZozMath::Floor(d, true);
    if (d < 1 || d > static_cast<double>(db.Col2 - db.Col1 + 1)) return Error(Err::ErrValue);
    fieldNumber = static_cast<int32_t>(d);
  }
  if (fieldNumber < 1 || fieldNumber > db.Col2 - db.Col1 + 1) return Error(Err::ErrValue);
  const int32_t fieldCol = db.Col1 + fieldNumber - 1;

  TCriteriaRows rows;
  const Err criteriaError = FillCriteria(db, cr, calcState, calcStack, rows);
  if (criteriaError != NoErrorValue) return Error(criteriaError);
  int64_t conditions = 0;
  for (const auto& row : rows) conditions += static_cast<int64_t>(row.size());
  const int64_t recordWork = kCellWork * std::max<int64_t>(1, conditions);
  const int32_t lastRow = std::min(db.Row2, std::max(db.Xls->GetRowCount(db.Sheet), db.Row1));
  for (int32_t r = db.Row1 + 1; r <= lastRow; ++r) {
    if (calcState.Aborted) return Error(Err::ErrNA);
    if (!ChargeWork(recordWork)) return Error(Err::ErrNum);
    if (!Passes(rows, db, r, calcState, calcStack)) continue;
    const TFormulaValue v = Fold(kind, CellValue(db, r, fieldCol, calcState, calcStack), s);
    if (!v.IsEmpty()) return v;
  }
  // Records below the sheet's last row are empty: they fold nothing, and
  // an empty field is nothing DGET gets.
  return TFormulaValue();
}

}  // namespace

TFormulaValue TDatabaseToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                       TCalcState& calcState, TCalcStack calcStack) {
  TDbState s;
  const int32_t position = list.SavePosition();
  const TFormulaValue e = LoopRecords(Kind, list, info, calcState, calcStack, s);
  if (!e.IsEmpty()) return e;
  switch (Kind) {
    case TDatabaseKind::Count:
    case TDatabaseKind::CountA: return TFormulaValue(static_cast<double>(s.Count));
    case TDatabaseKind::Sum: return TFormulaValue(s.Sum);
    case TDatabaseKind::Average:
      if (s.Count == 0) return Error(Err::ErrDiv0);
      return TFormulaValue(s.Sum / static_cast<double>(s.Count));
    case TDatabaseKind::Min:
    case TDatabaseKind::Max: return TFormulaValue(s.First ? 0.0 : s.Sum);
    case TDatabaseKind::Product: return TFormulaValue(s.First ? 0.0 : s.Sum);
    case TDatabaseKind::Get:
      if (s.Count != 1) return Error(Err::ErrValue);
      return s.Value;
    case TDatabaseKind::Var:
    case TDatabaseKind::StDev: {
      if (s.Count - P <= 0) return Error(Err::ErrDiv0);
      s.Avg = s.Sum / static_cast<double>(s.Count);
      s.Deviations = true;
      list.RestorePosition(position);
      const TFormulaValue again = LoopRecords(Kind, list, info, calcState, calcStack, s);
      if (!again.IsEmpty()) return again;
      const double variance = s.AvgSum / static_cast<double>(s.Count - P);
      return TFormulaValue(Kind == TDatabaseKind::StDev ? std::sqrt(variance) : variance);
    }
  }
  return Error(Err::ErrValue);
}

}  // namespace dedodiv
