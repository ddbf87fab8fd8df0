// Random edits of real workbooks of tests/corpus, each made to the workbook
// and, apart, to its .xlsx and .xls copies saved before the first edit and
// opened again. After every edit the three must hold the same cells, the
// same sheets and the same defined names, and every formula and every
// name's definition must read as an oracle of this file says: it keeps the
// formulas' text as references (A1 cells, areas, whole columns and rows, on
// the formula's sheet or another one, spans of sheets and other books kept
// apart) and moves them itself for whole rows and columns inserted or
// deleted, blocks inserted with the cells beside them shifted, the copies
// of a block placed there, sheet copies, and formulas and names written
// through the workbook object. It shares nothing with the library's
// shifting code. A run is fixed by its seed; a failure names the file, the
// edits so far, the cell and the texts that differ.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/edit_differential.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using edit_test::Utf8;

constexpr int32_t kMaxRow = 1048576;
constexpr int32_t kMaxCol = 16384;

// --- The oracle's reading of formula text ---

// One reference of a formula: a cell, an area, whole columns or whole rows,
// 1-based, with the "$" of each part. Sheet is empty for the formula's own
// sheet; Foreign marks a span of sheets or another book's sheet, which row
// and column edits of one sheet leave alone.
struct TRef {
  enum TKind { Cell, Area, Cols, Rows } Kind = Cell;
  std::string Sheet;
  bool Foreign = false;
  bool Error = false;  // #REF!, after the sheet when there is one
  int32_t R1 = 0, C1 = 0, R2 = 0, C2 = 0;
  bool AR1 = false, AC1 = false, AR2 = false, AC2 = false;
};

// A formula as text around its references.
struct TPiece {
  std::string Text;  // literal text when Ref is empty
  std::optional<TRef> Ref;
};
using TPieces = std::vector<TPiece>;

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '$' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

// "$AB" or "AB": the column, or 0.
int32_t ColumnOf(const std::string& s, size_t& pos, bool& abs) {
  abs = pos < s.size() && s[pos] == '$';
  size_t i = pos + (abs ? 1 : 0);
  int32_t col = 0;
  size_t letters = 0;
  while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) {
    col = col * 26 + ((s[i] & ~0x20) - 'A' + 1);
    ++i;
    if (++letters > 3) return 0;
  }
  if (letters == 0 || col > kMaxCol) return 0;
  pos = i;
  return col;
}

int32_t RowOf(const std::string& s, size_t& pos, bool& abs) {
  abs = pos < s.size() && s[pos] == '$';
  size_t i = pos + (abs ? 1 : 0);
  int64_t row = 0;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    row = row * 10 + (s[i] - '0');
    ++i;
    if (++digits > 7) return 0;
  }
  if (digits == 0 || row < 1 || row > kMaxRow) return 0;
  pos = i;
  return int32_t(row);
}

// A whole word as a cell ("$B$3"), a column ("$B") or a row ("3").
bool ReadCell(const std::string& w, int32_t& row, int32_t& col, bool& ar, bool& ac) {
  size_t pos = 0;
  col = ColumnOf(w, pos, ac);
  if (col == 0) return false;
  row = RowOf(w, pos, ar);
  return row != 0 && pos == w.size();
}
bool ReadColumn(const std::string& w, int32_t& col, bool& ac) {
  size_t pos = 0;
  col = ColumnOf(w, pos, ac);
  return col != 0 && pos == w.size();
}
bool ReadRow(const std::string& w, int32_t& row, bool& ar) {
  size_t pos = 0;
  row = RowOf(w, pos, ar);
  return row != 0 && pos == w.size();
}

std::string ReadWord(const std::string& s, size_t& i) {
  const size_t start = i;
  while (i < s.size() && IsWordChar(s[i])) ++i;
  return s.substr(start, i - start);
}

// The reference at i (after the sheet, when there is one): a cell or area,
// columns, rows or #REF!; false (i unchanged) for anything else.
bool ReadRef(const std::string& s, size_t& i, TRef& ref) {
  if (s.compare(i, 5, "#REF!") == 0) {
    ref.Error = true;
    i += 5;
    return true;
  }
  size_t j = i;
  const std::string first = ReadWord(s, j);
  if (first.empty() || (j < s.size() && (s[j] == '(' || s[j] == '[' || s[j] == '!'))) return false;
  size_t k = j;
  std::string second;
  if (k < s.size() && s[k] == ':') {
    ++k;
    second = ReadWord(s, k);
    if (k < s.size() && (s[k] == '(' || s[k] == '[' || s[k] == '!')) second.clear();
  }
  if (ReadCell(first, ref.R1, ref.C1, ref.AR1, ref.AC1)) {
    if (!second.empty() && ReadCell(second, ref.R2, ref.C2, ref.AR2, ref.AC2)) {
      ref.Kind = TRef::Area;
      i = k;
    } else {
      ref.Kind = TRef::Cell;
      i = j;
    }
    return true;
  }
  if (second.empty()) return false;
  if (ReadColumn(first, ref.C1, ref.AC1) && ReadColumn(second, ref.C2, ref.AC2)) {
    ref.Kind = TRef::Cols;
    i = k;
    return true;
  }
  if (ReadRow(first, ref.R1, ref.AR1) && ReadRow(second, ref.R2, ref.AR2)) {
    ref.Kind = TRef::Rows;
    i = k;
    return true;
  }
  return false;
}

// Reads a formula's text ("=..." or "{=...}" for an array) or a name's
// definition into pieces.
TPieces Parse(const std::string& text) {
  TPieces pieces;
  const auto literal = [&](const std::string& t) {
    if (!pieces.empty() && !pieces.back().Ref) pieces.back().Text += t;
    else pieces.push_back(TPiece{t, std::nullopt});
  };
  size_t i = 0;
  if (text.size() > 2 && text[0] == '{' && text[1] == '=') {
    literal("{=");
    i = 2;
  }
  const size_t end = text.size() > 2 && text[0] == '{' && text.back() == '}' ? text.size() - 1 : text.size();
  while (i < end) {
    const char c = text[i];
    if (c == '"') {
      size_t j = i + 1;
      while (j < end && !(text[j] == '"' && (j + 1 >= end || text[j + 1] != '"'))) j += text[j] == '"' ? 2 : 1;
      literal(text.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    if (c == '{' || c == '[') {
      // An array constant, a table's arguments or a book's number: no
      // reference of this workbook inside.
      const char close = c == '{' ? '}' : ']';
      int depth = 0;
      size_t j = i;
      for (; j < end; ++j) {
        if (text[j] == c) ++depth;
        if (text[j] == close && --depth == 0) break;
      }
      const std::string group = text.substr(i, j + 1 - i);
      i = j + 1;
      // "[1]Sheet1!A1": a sheet of another book.
      size_t k = i;
      const std::string sheet = ReadWord(text, k);
      TRef ref;
      if (c == '[' && !sheet.empty() && k < end && text[k] == '!' && (++k, ReadRef(text, k, ref))) {
        ref.Sheet = group + sheet;
        ref.Foreign = true;
        pieces.push_back(TPiece{{}, ref});
        i = k;
        continue;
      }
      literal(group);
      continue;
    }
    if (c == '\'') {
      std::string sheet;
      size_t j = i + 1;
      for (; j < end; ++j) {
        if (text[j] == '\'') {
          if (j + 1 < end && text[j + 1] == '\'') {
            sheet += '\'';
            ++j;
            continue;
          }
          break;
        }
        sheet += text[j];
      }
      size_t k = j + 1;
      TRef ref;
      if (k < end && text[k] == '!' && (++k, ReadRef(text, k, ref))) {
        ref.Sheet = sheet;
        ref.Foreign = sheet.find('[') != std::string::npos || sheet.find(':') != std::string::npos;
        pieces.push_back(TPiece{{}, ref});
        i = k;
      } else {
        literal(text.substr(i, k - i));
        i = k;
      }
      continue;
    }
    if (c == '#') {
      // An error value; "#REF!" before a reference stands for a deleted
      // sheet, which no edit reaches.
      size_t j = i + 1;
      while (j < end && (IsWordChar(text[j]) || text[j] == '/')) ++j;
      if (j < end && (text[j] == '!' || text[j] == '?')) ++j;
      TRef ref;
      size_t k = j;
      if (text.compare(i, j - i, "#REF!") == 0 && k < end && IsWordChar(text[k]) && ReadRef(text, k, ref)) {
        ref.Sheet = "#REF!";
        ref.Foreign = true;
        pieces.push_back(TPiece{{}, ref});
        i = k;
        continue;
      }
      literal(text.substr(i, j - i));
      i = j;
      continue;
    }
    if (IsWordChar(c)) {
      size_t j = i;
      const std::string word = ReadWord(text, j);
      // "Sheet1!" or "Sheet1:Sheet3!" before a reference.
      size_t k = j;
      std::string sheet = word;
      bool span = false;
      if (k < end && text[k] == ':') {
        size_t m = k + 1;
        const std::string last = ReadWord(text, m);
        if (!last.empty() && m < end && text[m] == '!') {
          sheet += ":" + last;
          span = true;
          k = m;
        }
      }
      TRef ref;
      if (k < end && text[k] == '!') {
        size_t m = k + 1;
        if (ReadRef(text, m, ref)) {
          ref.Sheet = sheet;
          ref.Foreign = span;
          pieces.push_back(TPiece{{}, ref});
          i = m;
          continue;
        }
      }
      size_t m = i;
      if (ReadRef(text, m, ref)) {
        pieces.push_back(TPiece{{}, ref});
        i = m;
        continue;
      }
      literal(word);
      i = j;
      continue;
    }
    literal(std::string(1, c));
    ++i;
  }
  if (end < text.size()) literal(text.substr(end));
  return pieces;
}

std::string ColumnText(int32_t col) {
  std::string s;
  for (; col > 0; col = (col - 1) / 26) s.insert(s.begin(), char('A' + (col - 1) % 26));
  return s;
}

// The pieces as text again, every sheet quoted: two texts that read alike
// give the same form, however the library quotes.
std::string Canonical(const TPieces& pieces) {
  std::string out;
  for (const TPiece& p : pieces) {
    if (!p.Ref) {
      out += p.Text;
      continue;
    }
    const TRef& r = *p.Ref;
    if (!r.Sheet.empty()) {
      std::string quoted;
      for (char ch : r.Sheet) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
      out += "'" + quoted + "'!";
    }
    if (r.Error) {
      out += "#REF!";
      continue;
    }
    const auto d = [](bool abs) { return abs ? std::string("$") : std::string(); };
    const auto cell = [&](int32_t row, int32_t col, bool ar, bool ac) {
      return d(ac) + ColumnText(col) + d(ar) + std::to_string(row);
    };
    switch (r.Kind) {
      case TRef::Cell: out += cell(r.R1, r.C1, r.AR1, r.AC1); break;
      case TRef::Area: out += cell(r.R1, r.C1, r.AR1, r.AC1) + ":" + cell(r.R2, r.C2, r.AR2, r.AC2); break;
      case TRef::Cols: out += d(r.AC1) + ColumnText(r.C1) + ":" + d(r.AC2) + ColumnText(r.C2); break;
      case TRef::Rows: out += d(r.AR1) + std::to_string(r.R1) + ":" + d(r.AR2) + std::to_string(r.R2); break;
    }
  }
  return out;
}

std::string Canonical(const std::string& text) { return Canonical(Parse(text)); }

// --- The oracle's moves ---

// Cells inserted (count > 0) or deleted (count < 0, from `first` on) along
// one axis of a sheet, within a band of the other axis (all of it for whole
// rows or columns).
struct TShift {
  std::string Sheet;
  bool Rows = true;
  int32_t First = 0, Count = 0;
  int32_t Band1 = 1, Band2 = 0;  // on the other axis
  bool WholeBand() const { return Band1 == 1 && Band2 == (Rows ? kMaxCol : kMaxRow); }
  int32_t Max() const { return Rows ? kMaxRow : kMaxCol; }
  bool InBand(int32_t v) const { return v >= Band1 && v <= Band2; }
  // A position on the axis; 0 when it falls into deleted cells or off the
  // sheet.
  int32_t Move(int32_t v) const {
    if (v < First) return v;
    if (Count > 0) return int64_t{v} + Count > Max() ? 0 : v + Count;
    return v < First - Count ? 0 : v + Count;
  }
};

// An interval [a, b] along the shifted axis: false when it goes whole. An
// end at the sheet's last row (column) stays there.
bool MoveSpan(const TShift& s, int32_t& a, int32_t& b) {
  if (s.Count > 0) {
    // All the rows (columns) there are stay all of them.
    if (a == 1 && b == s.Max()) return true;
    if (a >= s.First) a += s.Count;
    if (b >= s.First && b != s.Max()) b = std::min(b + s.Count, s.Max());
    return a <= s.Max();
  }
  const int32_t d1 = s.First, d2 = s.First - s.Count - 1;
  if (a >= d1 && b <= d2) return false;
  const auto moved = [&](int32_t v, bool start) { return v > d2 ? v + s.Count : v >= d1 ? (start ? d1 : d1 - 1) : v; };
  a = moved(a, true);
  if (b != s.Max()) b = moved(b, false);
  return true;
}

void Shift(TRef& r, const TShift& s) {
  if (r.Error || r.Foreign) return;
  int32_t& a = s.Rows ? r.R1 : r.C1;
  int32_t& b = s.Rows ? r.R2 : r.C2;
  switch (r.Kind) {
    case TRef::Cell: {
      if (!s.InBand(s.Rows ? r.C1 : r.R1)) return;
      const int32_t moved = s.Move(a);
      if (moved == 0) r.Error = true;
      else a = moved;
      return;
    }
    case TRef::Area: {
      const int32_t o1 = s.Rows ? r.C1 : r.R1, o2 = s.Rows ? r.C2 : r.R2;
      if (!s.InBand(std::min(o1, o2)) || !s.InBand(std::max(o1, o2))) return;
      // The corners keep their order (F9:E3 stays the other way round).
      const bool reversed = a > b;
      if (reversed) std::swap(a, b);
      if (!MoveSpan(s, a, b)) r.Error = true;
      if (reversed) std::swap(a, b);
      return;
    }
    case TRef::Cols:
    case TRef::Rows:
      // Whole columns follow a column change of the whole height, whole
      // rows a row change of the whole width.
      if ((r.Kind == TRef::Rows) != s.Rows || !s.WholeBand()) return;
      {
        const bool reversed = a > b;
        if (reversed) std::swap(a, b);
        if (!MoveSpan(s, a, b)) r.Error = true;
        if (reversed) std::swap(a, b);
      }
      return;
  }
}

// A formula copied by (dRow, dCol): its relative parts move; a reference
// that would leave the sheet becomes #REF!.
void CopyShift(TRef& r, int32_t dRow, int32_t dCol) {
  if (r.Error) return;
  const auto move = [&](int32_t& v, bool abs, int32_t d, int32_t max) {
    if (abs) return true;
    v += d;
    return v >= 1 && v <= max;
  };
  bool ok = true;
  if (r.Kind != TRef::Cols) {
    ok = move(r.R1, r.AR1, dRow, kMaxRow) && ok;
    if (r.Kind != TRef::Cell) ok = move(r.R2, r.AR2, dRow, kMaxRow) && ok;
  }
  if (r.Kind != TRef::Rows) {
    ok = move(r.C1, r.AC1, dCol, kMaxCol) && ok;
    if (r.Kind != TRef::Cell) ok = move(r.C2, r.AC2, dCol, kMaxCol) && ok;
  }
  if (!ok) r.Error = true;
}

struct TCellKey {
  std::string Sheet;
  int32_t Row = 0, Col = 0;
  bool operator<(const TCellKey& o) const {
    return std::tie(Sheet, Row, Col) < std::tie(o.Sheet, o.Row, o.Col);
  }
};

// What the oracle expects: every formula by its cell and every defined
// name by its text and sheet.
struct TExpected {
  std::map<TCellKey, TPieces> Formulas;
  std::map<std::string, std::pair<std::string, TPieces>> Names;  // key -> (local sheet, definition)

  void ApplyShift(const TShift& s) {
    std::map<TCellKey, TPieces> moved;
    for (auto& [key, pieces] : Formulas) {
      for (TPiece& p : pieces)
        if (p.Ref && (p.Ref->Sheet.empty() ? key.Sheet : p.Ref->Sheet) == s.Sheet) Shift(*p.Ref, s);
      TCellKey k = key;
      if (k.Sheet == s.Sheet && s.InBand(s.Rows ? k.Col : k.Row)) {
        int32_t& v = s.Rows ? k.Row : k.Col;
        v = s.Move(v);
        if (v == 0) continue;
      }
      moved[k] = std::move(pieces);
    }
    Formulas = std::move(moved);
    for (auto& [key, name] : Names)
      for (TPiece& p : name.second)
        if (p.Ref && p.Ref->Sheet == s.Sheet) Shift(*p.Ref, s);
  }
};

// --- The books ---

std::map<TCellKey, std::string> FormulaTexts(DAziZada& xls) {
  std::map<TCellKey, std::string> out;
  for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet) {
    const std::string name = Utf8(xls.GetSheetName(sheet));
    for (int32_t row = 1; row <= xls.GetRowCount(sheet); ++row)
      for (int32_t i = 1; i <= xls.ColCountInRow(sheet, row); ++i) {
        const int32_t col = xls.ColFromIndex(sheet, row, i);
        int32_t xf = -1;
        const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
        if (v.IsFormula()) out[TCellKey{name, row, col}] = Utf8(v.AsFormula().Text());
      }
  }
  return out;
}

// Every defined name: "text!local sheet" -> its definition.
std::map<std::string, std::string> NameTexts(DAziZada& xls) {
  std::map<std::string, std::string> out;
  for (int32_t i = 1; i <= xls.NamedRangeCount(); ++i) {
    const TXlsNamedRange n = xls.GetNamedRange(i);
    const std::string local = n.NameSheetIndex > 0 ? Utf8(xls.GetSheetName(n.NameSheetIndex)) : std::string();
    std::string def = Utf8(n.RangeFormula);
    if (def.empty() && n.SheetIndex > 0)
      def = "'" + Utf8(xls.GetSheetName(n.SheetIndex)) + "'!" +
            Utf8(TCellAddress::Create(n.Top, n.Left, true, true).CellRef()) + ":" +
            Utf8(TCellAddress::Create(n.Bottom, n.Right, true, true).CellRef());
    out[Utf8(n.Name) + "!" + local] = def;
  }
  return out;
}

std::string CellText(const TCellKey& k) { return k.Sheet + "!" + ColumnText(k.Col) + std::to_string(k.Row); }

std::string Quoted(const std::string& sheet) {
  std::string q;
  for (char ch : sheet) q += ch == '\'' ? std::string("''") : std::string(1, ch);
  return "'" + q + "'";
}

class TCopyEditRun {
 public:
  TCopyEditRun(std::string file, uint32_t seed) : FFile(std::move(file)), FRandom(seed) {}

  // Opens the file and its copies; false with a failure when a copy does
  // not start as the workbook is.
  bool Start() {
    FBooks.push_back({"the workbook", std::make_unique<DAziZada>()});
    FBooks[0].Book->Open(platform::Utf8ToUtf16(api_test::Fixture("../corpus/" + FFile)));
    for (const TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls})
      FBooks.push_back(
          {format == TFileFormats::Xls ? "the .xls copy" : "the .xlsx copy", api_test::Reopened(Model(), format)});
    for (const auto& [key, text] : FormulaTexts(Model())) FExpected.Formulas[key] = Parse(text);
    for (const auto& [key, text] : NameTexts(Model()))
      FExpected.Names[key] = {key.substr(key.find('!') + 1), Parse(text)};
    return Compare("as opened");
  }

  // Runs the edits; stops at the first failure.
  void Run(int32_t edits) {
    for (int32_t i = 0; i < edits && FFailure.empty(); ++i) {
      const std::string what = RandomEdit();
      FLog += "\n  " + std::to_string(i + 1) + ". " + what;
      Compare(what);
    }
  }

  const std::string& Failure() const { return FFailure; }
  int32_t Applied() const { return FApplied; }
  int32_t Refused() const { return FRefused; }

 private:
  struct TBook {
    const char* Name;
    std::unique_ptr<DAziZada> Book;
  };
  std::string FFile;
  std::mt19937 FRandom;
  std::vector<TBook> FBooks;
  TExpected FExpected;
  std::string FLog;
  std::string FFailure;
  int32_t FApplied = 0, FRefused = 0;

  DAziZada& Model() { return *FBooks[0].Book; }
  int32_t Below(int32_t n) { return n <= 1 ? 0 : int32_t(FRandom() % uint32_t(n)); }

  void Fail(const std::string& message) {
    if (FFailure.empty()) FFailure = FFile + ": " + message + "\n edits:" + FLog;
  }

  // The same edit to every book: the workbook decides; its copies must
  // take it alike, or refuse it alike. True when it was taken.
  bool Apply(const std::function<void(DAziZada&)>& edit, std::string& what) {
    std::vector<std::string> outcomes;
    for (TBook& b : FBooks) {
      try {
        edit(*b.Book);
        outcomes.push_back("");
      } catch (const EDedoDivException& e) {
        outcomes.push_back(Utf8(e.Message()));
      }
    }
    for (size_t i = 1; i < outcomes.size(); ++i)
      if (outcomes[i] != outcomes[0])
        Fail(what + ": the workbook " + (outcomes[0].empty() ? "took it" : "refused it: " + outcomes[0]) + "; " +
             FBooks[i].Name + " " + (outcomes[i].empty() ? "took it" : "refused it: " + outcomes[i]));
    if (!outcomes[0].empty()) {
      what += " (refused: " + outcomes[0] + ")";
      ++FRefused;
      return false;
    }
    ++FApplied;
    return true;
  }

  std::vector<int32_t> Worksheets() {
    std::vector<int32_t> sheets;
    for (int32_t s = 1; s <= Model().Get_SheetCount(); ++s)
      if (Model().GetSheetType(s) == TSheetType::Worksheet) sheets.push_back(s);
    return sheets;
  }

  std::string SheetName(int32_t sheet) { return Utf8(Model().GetSheetName(sheet)); }

  // A row or column near the used part of the sheet.
  int32_t RowNear(int32_t sheet) { return 1 + Below(std::max(Model().GetRowCount(sheet), 1) + 3); }
  int32_t ColNear(int32_t sheet) { return 1 + Below(std::max(Model().GetColCount(sheet, false), 1) + 3); }

  std::string RandomEdit() {
    const std::vector<int32_t> sheets = Worksheets();
    const int32_t sheet = sheets[size_t(Below(int32_t(sheets.size())))];
    const std::string name = SheetName(sheet);
    for (TBook& b : FBooks) b.Book->Set_ActiveSheet(sheet);
    switch (Below(10)) {
      case 0:
      case 1:
        return WholeLines(sheet, name, true, 1 + Below(3));
      case 2:
      case 3:
        return WholeLines(sheet, name, false, 1 + Below(2));
      case 4:
        return WholeLines(sheet, name, Below(2) == 0, -(1 + Below(2)));
      case 5:
      case 6:
        return CopiedBlock(sheet, name);
      case 7:
        return SheetCopy(sheet, name);
      case 8:
        return FormulaNamingOtherSheets(sheet, name);
      default:
        return NameOnOtherSheet(sheet, name);
    }
  }

  // Whole rows (or columns) inserted before `at` (count > 0) or deleted from it.
  std::string WholeLines(int32_t sheet, const std::string& name, bool rows, int32_t count) {
    const int32_t at = rows ? RowNear(sheet) : ColNear(sheet);
    const int32_t n = std::abs(count);
    const std::string lines = rows ? std::to_string(at) + ".." + std::to_string(at + n - 1)
                                   : ColumnText(at) + ".." + ColumnText(at + n - 1);
    std::string what = (rows ? "rows " : "columns ") + lines + (count > 0 ? " inserted" : " deleted") + " on " + name;
    const TXlsCellRange range =
        rows ? TXlsCellRange::Create(at, 1, at + n - 1, 1) : TXlsCellRange::Create(1, at, 1, at + n - 1);
    const TZozInsertMode mode = rows ? TZozInsertMode::ShiftRowDown : TZozInsertMode::ShiftColRight;
    const bool taken = Apply(
        [&](DAziZada& x) {
          if (count > 0) x.InsertAndCopyRange(range, rows ? at : 1, rows ? 1 : at, 1, mode, TRangeCopyMode::None);
          else x.DeleteRange(range, mode);
        },
        what);
    if (taken) {
      TShift s{name, rows, at, count, 1, rows ? kMaxCol : kMaxRow};
      FExpected.ApplyShift(s);
    }
    return what;
  }

  // A block of the sheet copied `count` times into room made below it (or
  // right of it): cells shifted within the block's columns (rows), or whole
  // rows (columns).
  std::string CopiedBlock(int32_t sheet, const std::string& name) {
    const int32_t top = RowNear(sheet), left = ColNear(sheet);
    const int32_t height = 1 + Below(3), width = 1 + Below(3), count = 1 + Below(2);
    const bool down = Below(2) == 0, whole = Below(3) == 0;
    const int32_t destRow = down ? top + height + Below(4) : top;
    const int32_t destCol = down ? left : left + width + Below(4);
    const TXlsCellRange source = TXlsCellRange::Create(top, left, top + height - 1, left + width - 1);
    const TZozInsertMode mode = down ? (whole ? TZozInsertMode::ShiftRowDown : TZozInsertMode::ShiftRangeDown)
                                     : (whole ? TZozInsertMode::ShiftColRight : TZozInsertMode::ShiftRangeRight);
    std::string what = "InsertAndCopyRange(" + CellText({name, top, left}) + ":" + ColumnText(left + width - 1) +
                       std::to_string(top + height - 1) + " to " + ColumnText(destCol) + std::to_string(destRow) +
                       ", " + std::to_string(count) + (down ? ", down" : ", right") + (whole ? " whole" : "") +
                       ", All)";
    if (!Apply([&](DAziZada& x) { x.InsertAndCopyRange(source, destRow, destCol, count, mode, TRangeCopyMode::All); },
               what))
      return what;
    // The room, then the copies: the block lies before the room, so it
    // stands where it stood, with what the room did to its references.
    TShift s{name, down, down ? destRow : destCol, count * (down ? height : width), 1, down ? kMaxCol : kMaxRow};
    if (!whole) {
      s.Band1 = down ? destCol : destRow;
      s.Band2 = down ? destCol + width - 1 : destRow + height - 1;
    }
    FExpected.ApplyShift(s);
    // Whole rows (columns) copy every cell of the block's rows (columns).
    const int32_t fromRow = whole && !down ? 1 : top, toRow = whole && !down ? kMaxRow : top + height - 1;
    const int32_t fromCol = whole && down ? 1 : left, toCol = whole && down ? kMaxCol : left + width - 1;
    std::vector<std::pair<TCellKey, TPieces>> copies;
    for (const auto& [key, pieces] : FExpected.Formulas) {
      if (key.Sheet != name || key.Row < fromRow || key.Row > toRow || key.Col < fromCol || key.Col > toCol)
        continue;
      for (int32_t k = 0; k < count; ++k) {
        const int32_t dRow = whole && !down ? 0 : destRow - top + (down ? k * height : 0);
        const int32_t dCol = whole && down ? 0 : destCol - left + (down ? 0 : k * width);
        TPieces copy = pieces;
        for (TPiece& p : copy)
          if (p.Ref) CopyShift(*p.Ref, dRow, dCol);
        copies.push_back({TCellKey{name, key.Row + dRow, key.Col + dCol}, std::move(copy)});
      }
    }
    // The room holds only what was copied into it.
    const int32_t roomTop = down ? destRow : whole ? 1 : destRow;
    const int32_t roomBottom = down ? destRow + count * height - 1 : whole ? kMaxRow : destRow + height - 1;
    const int32_t roomLeft = down ? (whole ? 1 : destCol) : destCol;
    const int32_t roomRight = down ? (whole ? kMaxCol : destCol + width - 1) : destCol + count * width - 1;
    for (auto i = FExpected.Formulas.begin(); i != FExpected.Formulas.end();) {
      const TCellKey& k = i->first;
      const bool inRoom = k.Sheet == name && k.Row >= roomTop && k.Row <= roomBottom && k.Col >= roomLeft &&
                          k.Col <= roomRight;
      i = inRoom ? FExpected.Formulas.erase(i) : std::next(i);
    }
    for (auto& [key, pieces] : copies) FExpected.Formulas[key] = std::move(pieces);
    return what;
  }

  // The sheet copied before a sheet: references of its formulas and of its
  // own names to the sheet itself follow to the copy.
  std::string SheetCopy(int32_t sheet, const std::string& name) {
    if (Model().Get_SheetCount() >= 8) return WholeLines(sheet, name, true, 1);
    const int32_t before = 1 + Below(Model().Get_SheetCount() + 1);
    std::string what = "sheet " + name + " copied before sheet " + std::to_string(before);
    if (!Apply([&](DAziZada& x) { x.InsertAndCopySheets(sheet, before, 1); }, what)) return what;
    const std::string copyName = SheetName(before);
    what += " as " + copyName;
    const auto follow = [&](TPieces pieces) {
      for (TPiece& p : pieces)
        if (p.Ref && p.Ref->Sheet == name) p.Ref->Sheet = copyName;
      return pieces;
    };
    std::vector<std::pair<TCellKey, TPieces>> copies;
    for (const auto& [key, pieces] : FExpected.Formulas)
      if (key.Sheet == name) copies.push_back({TCellKey{copyName, key.Row, key.Col}, follow(pieces)});
    for (auto& [key, pieces] : copies) FExpected.Formulas[key] = std::move(pieces);
    std::vector<std::pair<std::string, std::pair<std::string, TPieces>>> names;
    for (const auto& [key, n] : FExpected.Names)
      if (n.first == name) names.push_back({key.substr(0, key.find('!') + 1) + copyName, {copyName, follow(n.second)}});
    for (auto& [key, n] : names) FExpected.Names[key] = std::move(n);
    return what;
  }

  // A reference to a random place, relative, absolute or mixed.
  std::string RandomRef(bool area) {
    const auto part = [&](bool row) {
      const bool abs = Below(3) == 0;
      return (abs ? std::string("$") : std::string()) +
             (row ? std::to_string(1 + Below(30)) : ColumnText(1 + Below(8)));
    };
    std::string ref = part(false) + part(true);
    if (area) ref += ":" + part(false) + part(true);
    return ref;
  }

  std::string OtherSheet(int32_t sheet) {
    const std::vector<int32_t> sheets = Worksheets();
    int32_t other = sheets[size_t(Below(int32_t(sheets.size())))];
    if (other == sheet && sheets.size() > 1)
      other = sheets[(size_t(Below(int32_t(sheets.size()) - 1)) + 1) % sheets.size()];
    return SheetName(other);
  }

  // A formula naming other sheets (and, when there is one, a name defined
  // by this run) written into a cell.
  std::string FormulaNamingOtherSheets(int32_t sheet, const std::string& name) {
    const int32_t row = RowNear(sheet), col = ColNear(sheet);
    std::string text = "=" + Quoted(OtherSheet(sheet)) + "!" + RandomRef(false);
    switch (Below(3)) {
      case 0: text += "*2"; break;
      case 1: text = "=SUM(" + Quoted(OtherSheet(sheet)) + "!" + RandomRef(true) + ")+" + RandomRef(false); break;
      default: text += "+COUNT(" + Quoted(OtherSheet(sheet)) + "!" + RandomRef(true) + ")"; break;
    }
    if (FExpected.Names.count("EditedRange!")) text += "+SUM(EditedRange)";
    std::string what = "formula " + text + " in " + CellText({name, row, col});
    const UString formula = platform::Utf8ToUtf16(text);
    if (Apply([&](DAziZada& x) { x.SetCellValue(sheet, row, col, TCellValue(TFormula::Create(formula)), -1); }, what))
      FExpected.Formulas[TCellKey{name, row, col}] = Parse(text);
    return what;
  }

  // A name whose definition is on another sheet.
  std::string NameOnOtherSheet(int32_t sheet, const std::string&) {
    const std::string def = Quoted(OtherSheet(sheet)) + "!" + "$" + ColumnText(1 + Below(6)) + "$" +
                            std::to_string(1 + Below(20)) + ":$" + ColumnText(7 + Below(3)) + "$" +
                            std::to_string(21 + Below(10));
    std::string what = "name EditedRange = " + def;
    const UString text = platform::Utf8ToUtf16("=" + def);
    if (Apply([&](DAziZada& x) { x.SetNamedRange(TXlsNamedRange::Create(u"EditedRange", 0, 0, text)); }, what))
      FExpected.Names["EditedRange!"] = {std::string(), Parse(def)};
    return what;
  }

  // The books against each other, then the workbook against the oracle.
  bool Compare(const std::string& what) {
    const std::map<std::string, std::string> cells = edit_test::Cells(Model(), false);
    const std::map<std::string, std::string> names = NameTexts(Model());
    for (size_t i = 1; i < FBooks.size() && FFailure.empty(); ++i) {
      const std::string diff = edit_test::FirstDifference(cells, edit_test::Cells(*FBooks[i].Book, false));
      if (!diff.empty()) Fail("after " + what + ", the workbook / " + FBooks[i].Name + ": " + diff);
      const std::string names2 = edit_test::FirstDifference(names, NameTexts(*FBooks[i].Book));
      if (!names2.empty()) Fail("after " + what + ", names of the workbook / " + FBooks[i].Name + ": " + names2);
    }
    if (!FFailure.empty()) return false;
    const std::map<TCellKey, std::string> formulas = FormulaTexts(Model());
    for (const auto& [key, pieces] : FExpected.Formulas) {
      const auto found = formulas.find(key);
      const std::string expected = Canonical(pieces);
      if (found == formulas.end()) {
        Fail("after " + what + ", " + CellText(key) + ": no formula; expected " + expected);
        return false;
      }
      if (Canonical(found->second) != expected) {
        Fail("after " + what + ", " + CellText(key) + ": the books hold " + found->second + "; expected " + expected);
        return false;
      }
    }
    for (const auto& [key, text] : formulas)
      if (!FExpected.Formulas.count(key)) {
        Fail("after " + what + ", " + CellText(key) + ": the books hold " + text + "; expected no formula");
        return false;
      }
    for (const auto& [key, name] : FExpected.Names) {
      const auto found = names.find(key);
      const std::string expected = Canonical(name.second);
      if (found == names.end() || Canonical(found->second) != expected) {
        Fail("after " + what + ", the name " + key + ": the books hold " +
             (found == names.end() ? std::string("no such name") : found->second) + "; expected " + expected);
        return false;
      }
    }
    return true;
  }
};

// Real files whose formulas and names read other sheets, written by the
// program, LibreOffice and other libraries; .xls and .xlsx.
const char* const kFiles[] = {
    "poi/14330-1.xls",   "poi/19599-1.xls",     "poi/27364.xls",      "poi/3dFormulas.xls", "poi/50939.xls",
    "poi/56737.xls",     "poi/56737.xlsx",      "poi/58616.xlsx",     "poi/61652.xlsx",     "poi/ErrPtg.xls",
    "poi/FormulaRefs.xls", "poi/FormulaSheetRange.xls", "poi/IfFunctionTestCaseData.xls", "poi/clone_sheet.xlsx",
    "poi/51998.xlsx",
};

TEST(ReopenedCopyEdits, EditsOfRealBooksMoveReferencesAsTheOracleAndTheCopiesDo) {
  uint32_t seed = 154;
  int32_t applied = 0, refused = 0;
  for (const char* file : kFiles) {
    TCopyEditRun run(file, seed++);
    if (run.Start()) run.Run(16);
    EXPECT_EQ(run.Failure(), "");
    applied += run.Applied();
    refused += run.Refused();
  }
  // Most edits must be taken for the run to say anything.
  EXPECT_GT(applied, 4 * refused);
}

} }  // namespace
}  // namespace dedodiv
