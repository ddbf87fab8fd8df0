// The real-file corpus (tests/corpus) recalculated: every formula of the
// workbooks the spreadsheet program itself saved last (listed in
// tests/fixtures/functions/program_saved_workbooks.txt, .xls and package
// files alike) and of every other xlsx and xlsm file that opens is calculated
// again, and its result must be the one its file carries (numbers within 1e-9
// relative, since files keep 15 or 17 digits; texts exactly; errors by code).
// Left out are the formulas that call a volatile function, read another
// workbook or a DDE link, and every formula that reads one of those, through
// cells or names, however far. Formulas that call a function the library does
// not calculate keep their stored result and so agree by construction; they
// are counted apart. The differences that are known, each with its reason,
// are listed in tests/fixtures/functions/corpus_recalc_differences.txt.
//
// With MARKVANE_CORPUS_RECALC_DUMP set to a path, the test writes there every
// formula that differs (listed or not), with the figures and the count of
// differences by function at its top. With MARKVANE_CORPUS_RECALC_CELLS set
// to a path, it writes there every compared formula of the workbooks the
// program saved, one line each, for tests/peers/peers_corpus_recalc.py to
// recalculate in the peers: the fields are parted by tabs and a tab, a line
// break or a backslash inside one is written \t, \n, \r or \\:
//   file (under tests/corpus), sheet number, sheet name, cell, formula text,
//   saved result, our result, the functions it reads (through names too)
//   that the library does not calculate, all the functions it reads, both
//   parted by commas
// where a result is "n:" and the number to 17 digits, "s:" and the text,
// "b:TRUE" or "b:FALSE", "e:" and the error's name, or "empty". The peers'
// figures on these cells are in tests/fixtures/functions/corpus_recalc_peers.md.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/public_tokens.h"
#include "spreadsheet/formula/token_list_builder.h"
#include "spreadsheet/formula/xls_function.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

namespace fs = std::filesystem;

bool SameResult(const TSingleFormulaValue& a, const TSingleFormulaValue& b) {
  if (a.IsNumber() && b.IsNumber()) {
    const double x = a.AsNumber(), y = b.AsNumber();
    return x == y || std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y)) ||
           (std::fabs(x) < 1e-12 && std::fabs(y) < 1e-12);
  }
  // An empty stored result and an empty text are the same cell to a reader.
  if ((a.IsEmpty() && b.IsString() && b.AsString().empty()) || (b.IsEmpty() && a.IsString() && a.AsString().empty()))
    return true;
  return a == b;
}

std::string ColumnLetters(int32_t col) {
  std::string s;
  for (; col > 0; col = (col - 1) / 26) s.insert(s.begin(), char('A' + (col - 1) % 26));
  return s;
}

std::string Upper(const UString& s) {
  std::string out = platform::Utf16ToUtf8(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// Functions whose result may change while their arguments do not, beyond
// those the function table marks volatile.
bool VolatileFunction(const std::string& name) {
  static const std::set<std::string> names = {"RAND", "RANDBETWEEN", "RANDARRAY", "NOW", "TODAY", "OFFSET",
                                              "INDIRECT", "CELL", "INFO"};
  if (names.count(name) != 0) return true;
  const TCellFunctionData* data = TXlsFunction::GetData(platform::Utf8ToUtf16(name));
  return data != nullptr && data->Get_Volatile();
}

// A function of the table that no token class calculates.
bool UncalculatedFunction(const std::string& name) {
  const TCellFunctionData* data = TXlsFunction::GetData(platform::Utf8ToUtf16(name));
  return data != nullptr && !FunctionTokenFactory::Calculated(data->Get_Index());
}

// What a formula (or a name) reads, as far as its tokens tell.
struct TReads {
  struct TArea {
    int32_t Sheet1, Sheet2, Row1, Col1, Row2, Col2;  // 1-based, inclusive
  };
  std::vector<TArea> Areas;
  bool Everything = false;  // reads what its tokens do not locate (a table, a relative name)
  bool Outside = false;     // volatile, another workbook or a DDE link
  bool Uncalculated = false;
  std::set<std::string> Functions;

  void Add(const TReads& other) {
    Areas.insert(Areas.end(), other.Areas.begin(), other.Areas.end());
    Everything |= other.Everything;
    Outside |= other.Outside;
    Uncalculated |= other.Uncalculated;
    Functions.insert(other.Functions.begin(), other.Functions.end());
  }
};

// Whether a formula's text names a name of another workbook ("Book.xls!Name")
// or a DDE link (whose server and topic the character 3 parts): the public
// tokens show such a name as a token they cannot represent.
bool NamesAnotherBook(const UString& text) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'"') quoted = !quoted;
    if (quoted) continue;
    if (c == u'\x03') return true;
    if (c != u'!') continue;
    size_t start = i;
    while (start > 0 && text[start - 1] != u'(' && text[start - 1] != u',' && text[start - 1] != u'=' &&
           text[start - 1] != u'*' && text[start - 1] != u'+' && text[start - 1] != u'-' && text[start - 1] != u'/' &&
           text[start - 1] != u'&' && text[start - 1] != u' ')
      --start;
    const std::string book = Upper(text.substr(start, i - start));
    if (book.find(".XL") != std::string::npos && book.find('[') == std::string::npos) return true;
  }
  return false;
}

// Walks the public tokens of a workbook's formulas and names.
class TReadsWalker {
 public:
  explicit TReadsWalker(DAziZada& xls) : FXls(xls) {}

  TReads OfCell(int32_t sheet, int32_t row, int32_t col, const UString& text) {
    try {
      FRow = row;
      FCol = col;
      TReads r = OfTokens(*FXls.GetFormulaTokens(sheet, row, col), sheet, 0);
      r.Outside |= NamesAnotherBook(text);
      return r;
    } catch (const EDedoDivException&) {
      TReads r;
      r.Everything = true;
      return r;
    }
  }

 private:
  int32_t SheetOf(const UString& name, int32_t current) const {
    if (name.empty()) return current;
    return FXls.GetSheetIndex(name, false);
  }

  TReads OfName(const TTokenName& token, int32_t sheet, int depth) {
    TReads r;
    if (!token.WorkbookName.empty()) {
      r.Outside = true;
      return r;
    }
    const int32_t local = token.Sheet.empty() ? sheet : SheetOf(token.Sheet, sheet);
    const std::string key = std::to_string(local) + "|" + Upper(token.Get_Name());
    const auto known = FNames.find(key);
    if (known != FNames.end()) return known->second;
    if (depth > 32) {
      r.Everything = true;
      return r;
    }
    FNames[key] = r;  // a name that reads itself reads nothing more
    TXlsNamedRange name = FXls.GetNamedRange(token.Get_Name(), -1, local);
    if (name.IsNull()) name = FXls.GetNamedRange(token.Get_Name(), -1, 0);
    if (!name.IsNull()) {
      UString text = name.RangeFormula;
      try {
        if (text.empty() || text == u"=") {
          if (name.SheetIndex > 0)
            r.Areas.push_back({name.SheetIndex, name.SheetIndex, name.Top, name.Left, name.Bottom, name.Right});
        } else {
          if (text[0] != u'=') text.insert(text.begin(), u'=');
          r = OfTokens(*FXls.GetTokens(local > 0 ? local : sheet, text), local > 0 ? local : sheet, depth + 1);
          r.Outside |= NamesAnotherBook(text);
        }
      } catch (const EDedoDivException&) {
        r.Everything = true;
      }
    }
    FNames[key] = r;
    return r;
  }

  TReads OfTokens(const ITokenList& tokens, int32_t sheet, int depth) {
    TReads r;
    for (int32_t i = 0; i < tokens.Count(); ++i) {
      const TToken* token = tokens.Item(i);
      switch (token->TokenType()) {
        case TTokenType::CellAddress: {
          const auto* t = static_cast<const TTokenCellAddress*>(token);
          if (!t->ExternalBookName.empty()) {
            r.Outside = true;
            break;
          }
          const int32_t s = SheetOf(t->Get_Address().Sheet(), sheet);
          r.Areas.push_back({s, s, t->Get_Address().Row(), t->Get_Address().Col(), t->Get_Address().Row(),
                             t->Get_Address().Col()});
          break;
        }
        case TTokenType::CellRange: {
          const auto* t = static_cast<const TTokenCellRange*>(token);
          if (!t->ExternalBookName.empty()) {
            r.Outside = true;
            break;
          }
          const int32_t s1 = SheetOf(t->Sheet1, sheet);
          const int32_t s2 = t->Sheet2.empty() ? s1 : SheetOf(t->Sheet2, sheet);
          r.Areas.push_back({std::min(s1, s2), std::max(s1, s2), std::min(t->Row1, t->Row2),
                             std::min(t->Col1, t->Col2), std::max(t->Row1, t->Row2), std::max(t->Col1, t->Col2)});
          break;
        }
        case TTokenType::RelativeCellAddress:
        case TTokenType::RelativeCellRange: {
          const UString& book = token->TokenType() == TTokenType::RelativeCellAddress
                                    ? static_cast<const TTokenRelativeCellAddress*>(token)->ExternalBookName
                                    : static_cast<const TTokenRelativeCellRange*>(token)->ExternalBookName;
          if (!book.empty())
            r.Outside = true;
          else
            r.Everything = true;
          break;
        }
        case TTokenType::FunctionToken: {
          const auto* t = static_cast<const TTokenFunction*>(token);
          const std::string name = Upper(t->FunctionName);
          r.Functions.insert(name);
          if (VolatileFunction(name)) r.Outside = true;
          if (UncalculatedFunction(name)) r.Uncalculated = true;
          break;
        }
        case TTokenType::Name: r.Add(OfName(*static_cast<const TTokenName*>(token), sheet, depth)); break;
        case TTokenType::StructuredReference: {
          const auto* t = static_cast<const TTokenStructuredReference*>(token);
          if (!t->WorkbookName.empty()) {
            r.Outside = true;
            break;
          }
          // The whole table, and a cell more on each side for its header
          // and totals.
          std::unique_ptr<TTableDefinition> enclosing;
          const ITableDefinition* table = nullptr;
          int32_t tableSheet = sheet;
          if (t->TableName.empty()) {
            enclosing = FXls.GetTableAtCell(sheet, FRow, FCol);
            table = enclosing.get();
          } else {
            tableSheet = FXls.GetTableSheet(t->TableName);
            table = FXls.GetTable(t->TableName, true);
          }
          if (table == nullptr || tableSheet < 1) {
            r.Everything = true;
            break;
          }
          const TXlsCellRange range = table->Get_Range();
          r.Areas.push_back({tableSheet, tableSheet, std::max(1, range.Top - 1), std::max(1, range.Left - 1),
                             range.Bottom + 1, range.Right + 1});
          break;
        }
        default: break;
      }
    }
    return r;
  }

  DAziZada& FXls;
  int32_t FRow = 0, FCol = 0;  // the formula's cell
  std::map<std::string, TReads> FNames;
};

struct TStored {
  int32_t Sheet, Row, Col;
  TSingleFormulaValue Result;
  std::u16string Text;
  TReads Reads;
  bool Left = false;  // left out: reads what is outside the workbook, however far
};

// Marks every formula that reads, through any chain of cells, one that
// reads outside the workbook.
void LeaveOutWhatReadsOutside(std::vector<TStored>& stored) {
  // The cells left out, per sheet, ordered by column then row.
  std::map<int32_t, std::set<std::pair<int32_t, int32_t>>> left;
  for (TStored& s : stored)
    if (s.Reads.Outside) {
      s.Left = true;
      left[s.Sheet].insert({s.Col, s.Row});
    }
  if (left.empty()) return;
  const auto readsLeft = [&left](const TReads& reads) {
    if (reads.Everything) return true;
    for (const TReads::TArea& a : reads.Areas)
      for (int32_t sheet = a.Sheet1; sheet <= a.Sheet2; ++sheet) {
        const auto cells = left.find(sheet);
        if (cells == left.end()) continue;
        for (auto it = cells->second.lower_bound({a.Col1, a.Row1}); it != cells->second.end() && it->first <= a.Col2;
             ++it)
          if (it->second >= a.Row1 && it->second <= a.Row2) return true;
      }
    return false;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (TStored& s : stored)
      if (!s.Left && readsLeft(s.Reads)) {
        s.Left = true;
        left[s.Sheet].insert({s.Col, s.Row});
        changed = true;
      }
  }
}

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

std::set<std::string> KnownDifferences() {
  std::set<std::string> known;
  for (const std::string& line : Lines(fs::path(MARKVANE_FIXTURES) / "functions" / "corpus_recalc_differences.txt"))
    known.insert(line.substr(0, line.find(" -- ")));
  return known;
}

struct TFigures {
  int64_t Formulas = 0, LeftOut = 0, Compared = 0, Equal = 0, Held = 0;
};

std::string Percent(int64_t part, int64_t whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f%%", whole == 0 ? 100.0 : 100.0 * double(part) / double(whole));
  return buf;
}

// The functions read, or those of them not calculated, parted by commas.
std::string FunctionList(const TReads& reads, bool uncalculatedOnly = false) {
  std::string list;
  for (const std::string& f : reads.Functions)
    if (!uncalculatedOnly || UncalculatedFunction(f)) list += (list.empty() ? "" : ",") + f;
  return list;
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// A result as a line of MARKVANE_CORPUS_RECALC_CELLS gives it.
std::string Encoded(const TSingleFormulaValue& v) {
  if (v.IsEmpty()) return "empty";
  if (v.IsNumber() || v.IsDateTime()) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "n:%.17g", v.IsNumber() ? v.AsNumber() : v.AsDateTime());
    return buf;
  }
  if (v.IsString()) return "s:" + Escaped(platform::Utf16ToUtf8(v.AsString()));
  if (v.IsBoolean()) return v.AsBoolean() ? "b:TRUE" : "b:FALSE";
  return (v.IsError() ? "e:" : "?:") + Escaped(platform::Utf16ToUtf8(v.ToString()));
}

std::string Show(const TSingleFormulaValue& v) {
  std::string s = platform::Utf16ToUtf8(v.ToString());
  if (v.IsString()) return "\"" + s + "\"";
  if (v.IsEmpty()) return "(empty)";
  if (v.IsNumber()) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v.AsNumber());
    return buf;
  }
  return s;
}

TEST(CorpusRecalc, FormulasGiveTheResultsTheirFilesCarry) {
  const fs::path root = fs::path(MARKVANE_FIXTURES) / ".." / "corpus";
  std::set<std::string> programSaved;
  for (const std::string& line : Lines(fs::path(MARKVANE_FIXTURES) / "functions" / "program_saved_workbooks.txt"))
    programSaved.insert(fs::path(line).filename().string());
  ASSERT_FALSE(programSaved.empty());
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() &&
        (ext == ".xlsx" || ext == ".xlsm" || programSaved.count(entry.path().filename().string()) != 0))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  const std::set<std::string> known = KnownDifferences();
  const char* dumpPath = std::getenv("MARKVANE_CORPUS_RECALC_DUMP");
  const char* cellsPath = std::getenv("MARKVANE_CORPUS_RECALC_CELLS");
  std::ostringstream dump;
  std::ofstream cells;
  if (cellsPath != nullptr) {
    cells.open(cellsPath);
    ASSERT_TRUE(cells) << cellsPath;
  }
  std::map<std::string, int64_t> byFunction;
  TFigures saved, others;
  int64_t unlisted = 0, listedFound = 0;
  std::set<std::string> found;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    const bool isSaved = programSaved.count(name) != 0;
    TFigures& figures = isSaved ? saved : others;
    DAziZada xls;
    std::vector<TStored> stored;
    try {
      xls.Open(platform::Utf8ToUtf16(file.string()));
      TReadsWalker walker(xls);
      for (int32_t sheet = 1; sheet <= xls.Get_SheetCount(); ++sheet)
        for (int32_t row = 1; row <= xls.GetRowCount(sheet); ++row)
          for (int32_t i = 1; i <= xls.ColCountInRow(sheet, row); ++i) {
            const int32_t col = xls.ColFromIndex(sheet, row, i);
            int32_t xf = -1;
            const TCellValue v = xls.GetCellValue(sheet, row, col, xf);
            if (v.IsFormula())
              stored.push_back({sheet, row, col, v.AsFormula().FormulaResult(), v.AsFormula().Text(),
                                walker.OfCell(sheet, row, col, v.AsFormula().Text())});
          }
      LeaveOutWhatReadsOutside(stored);
      xls.Recalc(true);
    } catch (const EDedoDivException& e) {
      // Refused or not calculable as a whole: the corpus reader tests say
      // which, but a file the program saved must calculate unless the list
      // says why it is refused ("file|(open)").
      if (known.count(name + "|(open)") != 0)
        found.insert(name + "|(open)");
      else if (isSaved)
        ADD_FAILURE() << name << ": " << e.what();
      continue;
    }
    for (const TStored& s : stored) {
      ++figures.Formulas;
      if (s.Left) {
        ++figures.LeftOut;
        continue;
      }
      int32_t xf = -1;
      const TCellValue v = xls.GetCellValue(s.Sheet, s.Row, s.Col, xf);
      ++figures.Compared;
      if (s.Reads.Uncalculated) ++figures.Held;
      const TSingleFormulaValue now = v.IsFormula() ? v.AsFormula().FormulaResult() : TSingleFormulaValue();
      if (cells.is_open() && isSaved)
        cells << Escaped(file.lexically_relative(root).generic_string()) << '\t' << s.Sheet << '\t'
              << Escaped(platform::Utf16ToUtf8(xls.GetSheetName(s.Sheet))) << '\t' << ColumnLetters(s.Col) << s.Row
              << '\t' << Escaped(platform::Utf16ToUtf8(s.Text)) << '\t' << Encoded(s.Result) << '\t'
              << (v.IsFormula() ? Encoded(now) : "?:(no formula)") << '\t' << FunctionList(s.Reads, true) << '\t'
              << FunctionList(s.Reads) << '\n';
      if (v.IsFormula() && SameResult(now, s.Result)) {
        ++figures.Equal;
        continue;
      }
      const std::string where = name + "|" + platform::Utf16ToUtf8(xls.GetSheetName(s.Sheet)) + "!" +
                                ColumnLetters(s.Col) + std::to_string(s.Row);
      const bool listed = known.count(where) != 0;
      const std::string line = where + " " + platform::Utf16ToUtf8(s.Text) + " saved " + Show(s.Result) +
                               " ours " + (v.IsFormula() ? Show(now) : "(no formula)");
      if (listed) {
        found.insert(where);
        ++listedFound;
      } else {
        ++unlisted;
        ADD_FAILURE() << line;
      }
      if (dumpPath != nullptr) {
        if (isSaved)
          for (const std::string& f : s.Reads.Functions) ++byFunction[f];
        if (s.Reads.Functions.empty() && isSaved) ++byFunction["(no function)"];
        dump << (isSaved ? "saved " : "other ") << (listed ? "listed " : "NEW ") << line << " ["
             << FunctionList(s.Reads) << "]\n";
      }
    }
  }
  for (const std::string& k : known)
    if (found.count(k) == 0) std::printf("listed but equal now: %s\n", k.c_str());
  std::ostringstream summary;
  summary << "workbooks the program saved: " << saved.Formulas << " formulas, " << saved.LeftOut
          << " left out (volatile, other workbooks, DDE, and what reads them), " << saved.Compared << " compared, "
          << saved.Equal << " equal (" << Percent(saved.Equal, saved.Compared) << "), of which " << saved.Held
          << " call a function not calculated\n"
          << "other workbooks: " << others.Formulas << " formulas, " << others.LeftOut << " left out, "
          << others.Compared << " compared, " << others.Equal << " equal ("
          << Percent(others.Equal, others.Compared) << ")\n"
          << "differences: " << listedFound << " listed, " << unlisted << " not listed\n";
  std::printf("%s", summary.str().c_str());
  if (dumpPath != nullptr) {
    std::ofstream out(dumpPath);
    out << summary.str() << "differences of the workbooks the program saved, by function:\n";
    std::vector<std::pair<int64_t, std::string>> counts;
    for (const auto& [f, n] : byFunction) counts.push_back({-n, f});
    std::sort(counts.begin(), counts.end());
    for (const auto& [n, f] : counts) out << "  " << f << " " << -n << "\n";
    out << "\n" << dump.str();
  }
}

} }  // namespace
}  // namespace dedodiv
