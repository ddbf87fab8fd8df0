// Series link values: one evaluation of the link's formula, then the
// points and their levels read along the range's longer side.

#include "spreadsheet/chart/chart_values.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/chart/chart_shown_formats.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/apivalues/number_format.h"

namespace dedodiv {

namespace {

TChartShownFormatReader& ShownFormatSlot() {
  static TChartShownFormatReader reader = nullptr;
  return reader;
}

// A series of one range reaching a sheet's last row or column (a whole
// column or row), or naming more cells than a column of the binary format
// holds, reaches only as far as the used range of its sheet: the cells past
// it are empty, and a million of them made a million points to build, copy
// and write a series. The tokens of the range so cut, or none when the range
// is an ordinary one or already within the used range; a smaller range keeps
// its size, empty points included, as the program's own caches do.
std::unique_ptr<TParsedTokenList> WithinUsedRange(TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet) {
  if (!xls || tokens.Count() != 1) return nullptr;
  TBaseParsedToken* token = tokens.GetToken(0);
  const TAreaToken* area = token ? token->AsAreaToken() : nullptr;
  if (!area || area->Get_CanHaveRelativeOffsets() || token->IsStatic()) return nullptr;
  TWorkbookInfo refInfo(xls, sheet, 0, 0, 0, 0, 0, 0, true);
  const TFormulaValue value = TFormulaRecord::EvaluateFormula(nullptr, tokens, refInfo, true);
  std::vector<TAddress> a;
  if (value.IsCellRange()) a = value.AsCellRange();
  else if (value.IsCellAddress()) a = value.AsCellAddress();
  if (a.size() != 2 || a[0].Sheet != a[1].Sheet || a[0].Xls != a[1].Xls || !a[0].BookName.empty()) return nullptr;
  // Addresses count rows and columns from 1, tokens from 0.
  const int32_t r1 = std::min(a[0].Row, a[1].Row), r2 = std::max(a[0].Row, a[1].Row);
  const int32_t c1 = std::min(a[0].Col, a[1].Col), c2 = std::max(a[0].Col, a[1].Col);
  const int64_t cells = (int64_t(r2) - r1 + 1) * (int64_t(c2) - c1 + 1);
  if (cells <= 65536 && r2 <= TZozConsts::Max_Rows() && c2 <= TZozConsts::Max_Columns()) return nullptr;
  // The cells are the workbook's the address names.
  TFormulaWorkbook* book = BookOf(a[0]);
  const int32_t s = a[0].Sheet;
  if (!book || s < 1 || s > book->Get_SheetCount()) return nullptr;
  const int32_t lastRow = std::clamp(book->GetRowCount(s), r1, r2);
  int32_t lastCol = c1;
  for (int32_t r = r1; r <= lastRow && lastCol < c2; ++r) {
    const int32_t n = book->ColCountInRow(s, r);
    if (n > 0) lastCol = std::max(lastCol, std::min(c2, book->ColFromIndex(s, r, n)));
  }
  if (lastRow == r2 && lastCol == c2) return nullptr;
  auto* cut = static_cast<TAreaToken*>(token->Clone());
  (cut->Row1 <= cut->Row2 ? cut->Row2 : cut->Row1) = lastRow - 1;
  (cut->Col1 <= cut->Col2 ? cut->Col2 : cut->Col1) = int16_t(lastCol - 1);
  return std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{cut});
}

}  // namespace

void SetChartShownFormatReader(TChartShownFormatReader reader) { ShownFormatSlot() = reader; }

std::u16string ChartShownFormat(TDrawingWorkbook& workbook, int32_t sheet, int32_t row, int32_t col) {
  if (TChartShownFormatReader reader = ShownFormatSlot()) return reader(workbook, sheet, row, col);
  return workbook.GetCellVisibleFormatDef(sheet, row, col);
}

bool TChartValues::IsSquare(const TFormulaValueArray* values) {
  return values && GetArrayLength(*values, 0) > 1 && GetArrayLength(*values, 1) > 1;
}

TFormulaOrCellArray TChartValues::CalcValues(TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet,
                                             bool getFormats, TChartFormatList& formats, bool allowSquare,
                                             bool& squareDown, bool dataValuesHidden, bool& emptyArray,
                                             bool returnRawValues, const UString& negativeDates) {
  emptyArray = false;
  if (tokens.Count() == 0) return TFormulaOrCellArray::Empty();
  const std::unique_ptr<TParsedTokenList> cut = WithinUsedRange(tokens, xls, sheet);
  if (cut)
    return CalcValues(*cut, xls, sheet, getFormats, formats, allowSquare, squareDown, dataValuesHidden, emptyArray,
                      returnRawValues, negativeDates);
  // Every cell of the reference would be read and kept, the empty ones too:
  // past the bound the chart goes without the values (a save of an .xls
  // copy, a drawing), as the .xlsx writer leaves such a cache as it was.
  if (NamedCells(tokens, xls, sheet) > MaxEvaluatedCells) return TFormulaOrCellArray::Empty();
  TWorkbookInfo info(xls, sheet, 0, 0, 0, 0, 0, 0, true);
  TArrayAggregate filtered(false);
  TBaseAggregate* aggregate = dataValuesHidden ? &TArrayAggregate::Instance() : &filtered;
  TFormulaValue value = TFormulaRecord::EvaluateFormula(aggregate, tokens, info, false);
  TFormulaValueArrayRef array = value.IsArray() ? value.AsArray() : nullptr;
  if (getFormats || IsSquare(array.get())) formats = CellFormats(tokens, xls, sheet);
  if (array) {
    if (GetArrayLength(*array, 0) == 0 || GetArrayLength(*array, 1) == 0) {
      emptyArray = true;
      return TFormulaOrCellArray::Empty();
    }
    if (returnRawValues) {
      // The evaluation's own array is taken over; one shared elsewhere (a
      // cell's array result) is copied.
      value = TFormulaValue();
      TFormulaOrCellArray raw;
      if (array.use_count() == 1) raw.FmlaArray = std::move(*array);
      else raw.FmlaArray = *array;
      return raw;
    }
    return NormalizeCalculatedValues(xls, getFormats, formats, allowSquare, squareDown, *array, negativeDates);
  }
  return TFormulaOrCellArray::Create({TCellValue(value.AsSingleValue())});
}

TFormulaOrCellArray TChartValues::NormalizeCalculatedValues(TDrawingWorkbook* xls, bool getFormats,
                                                            TChartFormatList& formats, bool allowSquare,
                                                            bool& squareDown, const TFormulaValueArray& values,
                                                            const UString& negativeDates) {
  const int32_t rows = GetArrayLength(values, 0);
  const int32_t cols = GetArrayLength(values, 1);
  const bool across = rows <= 1 || (cols > 1 && !squareDown);
  if (!allowSquare) squareDown = !across;
  const int32_t count = across ? cols : rows;
  const int32_t levels = across ? rows : cols;
  std::vector<TCellValue> cells(size_t(std::max(count, 0)));
  const auto at = [&](int32_t r, int32_t c) -> TSingleFormulaValue {
    if (r < 0 || size_t(r) >= values.size() || c < 0 || size_t(c) >= values[size_t(r)].size()) return {};
    return values[size_t(r)][size_t(c)];
  };
  // A point of several levels is the text of each level, the last first,
  // one a line: its pieces are gathered and joined once, as a text grown a
  // level at a time would be copied whole at every level.
  std::vector<UString> pieces;
  for (int32_t i = 0; i < count && levels > 0; ++i) {
    const TSingleFormulaValue first = across ? at(0, i) : at(i, 0);
    if (levels <= 1) {
      cells[size_t(i)] = TCellValue(first);
      continue;
    }
    pieces.clear();
    // The first level as the second one's row reads it.
    pieces.push_back(GetFormattedString(xls, TCellValue(first).ToSingleFormulaValue(), formats, across ? 1 : i, 0,
                                        cols, negativeDates));
    size_t length = pieces.back().size();
    for (int32_t j = 1; j < levels; ++j) {
      const TSingleFormulaValue v = across ? at(j, i) : at(i, j);
      const int32_t row = across ? j : i;
      const int32_t col = across ? i : j;
      pieces.push_back(GetFormattedString(xls, v, formats, row, col, cols, negativeDates));
      length += pieces.back().size() + 1;
    }
    UString text;
    text.reserve(length);
    for (size_t k = pieces.size(); k-- > 0;) {
      text += pieces[k];
      if (k > 0) text += u'\n';
    }
    cells[size_t(i)] = TCellValue(std::move(text));
  }
  if (getFormats && levels > 1) formats.resize(size_t(std::max(count, 0)));
  return TFormulaOrCellArray::Create(std::move(cells));
}

// The texts are made with the invariant settings of the number formatter:
// the workbook's 1904 dates and a text of its own for dates that cannot be
// shown are not passed on yet.
UString TChartValues::GetFormattedString([[maybe_unused]] TDrawingWorkbook* xls, const TSingleFormulaValue& value,
                                         const TChartFormatList& formats, int32_t row, int32_t col, int32_t width,
                                         [[maybe_unused]] const UString& negativeDates) {
  if (value.Get_ValueType() == TFormulaValueType::StringValue) return value.AsString();
  const int64_t index = int64_t(row) * width + col;
  const UString format = index >= 0 && index < int64_t(formats.size()) ? formats[size_t(index)] : UString();
  return TZozNumberFormat::FormatValue(TCellValue(value), format, nullptr);
}

namespace {

// The cells between two corners whose formats are read: none without a
// workbook, and none for a whole-column reference, which names a million
// cells whose formats are not worth a million strings.
struct TFormatBlock {
  int32_t S1 = 0, S2 = -1, R1 = 0, R2 = -1, C1 = 0, C2 = -1;
  int64_t Total = 0;

  TFormatBlock(TDrawingWorkbook* xls, const TAddress& first, const TAddress& second) {
    if (!xls) return;
    S1 = std::min(first.Sheet, second.Sheet), S2 = std::max(first.Sheet, second.Sheet);
    R1 = std::min(first.Row, second.Row), R2 = std::max(first.Row, second.Row);
    C1 = std::min(first.Col, second.Col), C2 = std::max(first.Col, second.Col);
    Total = (int64_t(S2) - S1 + 1) * (int64_t(R2) - R1 + 1) * (int64_t(C2) - C1 + 1);
    if (Total <= 0 || Total > 1048576) Total = 0;
  }
};

}  // namespace

TChartFormatList TChartValues::GetOneRange(TDrawingWorkbook* xls, const TAddress& first, const TAddress& second) {
  TChartFormatList out;
  const TFormatBlock block(xls, first, second);
  if (block.Total == 0) return out;
  out.reserve(size_t(block.Total));
  for (int32_t s = block.S1; s <= block.S2; ++s)
    for (int32_t r = block.R1; r <= block.R2; ++r)
      for (int32_t c = block.C1; c <= block.C2; ++c) out.push_back(ChartShownFormat(*xls, s, r, c));
  return out;
}

TChartFormatList TChartValues::CellFormats(TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet) {
  // The formats of the points the values have.
  if (const std::unique_ptr<TParsedTokenList> cut = WithinUsedRange(tokens, xls, sheet))
    return CellFormats(*cut, xls, sheet);
  TWorkbookInfo refInfo(xls, sheet, 0, 0, 0, 0, 0, 0, true);
  return GetCellFormats(xls, TFormulaRecord::EvaluateFormula(nullptr, tokens, refInfo, true));
}

std::optional<UString> TChartValues::FirstCellFormat(TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet) {
  if (tokens.Count() == 0) return std::nullopt;
  TWorkbookInfo refInfo(xls, sheet, 0, 0, 0, 0, 0, 0, true);
  const TFormulaValue value = TFormulaRecord::EvaluateFormula(nullptr, tokens, refInfo, true);
  // As GetCellFormats orders them: a range's areas last first.
  std::vector<TAddress> a;
  if (value.IsCellAddress()) {
    a = value.AsCellAddress();
    if (a.size() == 1)
      return xls ? std::optional<UString>(ChartShownFormat(*xls, a[0].Sheet, a[0].Row, a[0].Col)) : std::nullopt;
    if (a.size() != 2) return std::nullopt;
  } else if (value.IsCellRange()) {
    a = value.AsCellRange();
  }
  for (size_t k = a.size() / 2; k-- > 0;) {
    const TFormatBlock block(xls, a[2 * k], a[2 * k + 1]);
    if (block.Total > 0) return ChartShownFormat(*xls, block.S1, block.R1, block.C1);
  }
  return std::nullopt;
}

int64_t TChartValues::NamedCells(TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet) {
  if (tokens.Count() == 0) return 0;
  TWorkbookInfo refInfo(xls, sheet, 0, 0, 0, 0, 0, 0, true);
  const TFormulaValue value = TFormulaRecord::EvaluateFormula(nullptr, tokens, refInfo, true);
  std::vector<TAddress> a;
  if (value.IsCellAddress()) a = value.AsCellAddress();
  else if (value.IsCellRange()) a = value.AsCellRange();
  if (a.size() == 1) return 1;
  const auto span = [](int32_t x, int32_t y) { return (x > y ? int64_t(x) - y : int64_t(y) - x) + 1; };
  int64_t total = 0;
  for (size_t k = 0; k + 1 < a.size(); k += 2)
    total += span(a[k].Sheet, a[k + 1].Sheet) * span(a[k].Row, a[k + 1].Row) * span(a[k].Col, a[k + 1].Col);
  return total;
}

TChartFormatList TChartValues::GetCellFormats(TDrawingWorkbook* xls, const TFormulaValue& value) {
  TChartFormatList out;
  if (value.IsCellAddress()) {
    const std::vector<TAddress> a = value.AsCellAddress();
    if (a.size() == 1 && xls) return {ChartShownFormat(*xls, a[0].Sheet, a[0].Row, a[0].Col)};
    if (a.size() == 2) return GetOneRange(xls, a[0], a[1]);
    return out;
  }
  if (value.IsCellRange()) {
    const std::vector<TAddress> a = value.AsCellRange();
    for (size_t k = a.size() / 2; k-- > 0;) {
      const TChartFormatList one = GetOneRange(xls, a[2 * k], a[2 * k + 1]);
      out.insert(out.end(), one.begin(), one.end());
    }
  }
  return out;
}

TFormulaValueArray TChartValues::WrapMultiArray(bool multiDown, const TFormulaOrCellArray& values) {
  if (values.FmlaArray) {
    const TFormulaValueArray& a = *values.FmlaArray;
    const int32_t rows = GetArrayLength(a, 0), cols = GetArrayLength(a, 1);
    if ((multiDown && rows != 1) || cols == 1) return a;
    TFormulaValueArray t(size_t(std::max(cols, 0)), TFormulaValueRow(a.size()));
    for (size_t r = 0; r < a.size(); ++r)
      for (size_t c = 0; c < a[r].size() && c < t.size(); ++c) t[c][r] = a[r][c];
    return t;
  }
  TFormulaValueArray out;
  if (values.CellArray)
    for (const TCellValue& v : *values.CellArray) out.push_back({v.ToSingleFormulaValue()});
  return out;
}

std::vector<std::vector<UString>> TChartValues::Make2Dim(bool transpose, const TFormulaValueArray& values,
                                                        const TChartFormatList& formats) {
  const int32_t rows = GetArrayLength(values, 0), cols = GetArrayLength(values, 1);
  std::vector<std::vector<UString>> out(size_t(std::max(rows, 0)), std::vector<UString>(size_t(std::max(cols, 0))));
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t k = 0; k < cols; ++k) {
      const int64_t index = transpose ? int64_t(k) * rows + j : int64_t(j) * cols + k;
      if (index < int64_t(formats.size())) out[size_t(j)][size_t(k)] = formats[size_t(index)];
    }
  return out;
}

// --- the cache of one save ---

struct TChartRangeCache::TEntry {
  TDrawingWorkbook* Xls = nullptr;
  int32_t Sheet = 0;
  std::unique_ptr<TParsedTokenList> Tokens;  // a copy: the chart's own may go first
  std::shared_ptr<const TFormulaOrCellArray> Values;
  bool EmptyArray = false;
  std::shared_ptr<const TChartFormatList> Formats;
  bool FirstFormatKnown = false;
  std::optional<UString> FirstFormat;
};

namespace {

size_t CountOf(const TFormulaOrCellArray& values) {
  size_t count = 0;
  if (values.FmlaArray)
    for (const auto& row : *values.FmlaArray) count += row.size() + 1;
  if (values.CellArray) count += values.CellArray->size();
  return count;
}

}  // namespace

TChartRangeCache::TChartRangeCache(size_t budget) : FBudget(budget) {}

TChartRangeCache::~TChartRangeCache() = default;

bool TChartRangeCache::Take(size_t count) {
  if (count > FBudget - FHeld) return false;
  FHeld += count;
  return true;
}

TChartRangeCache::TEntry* TChartRangeCache::Find(std::u16string_view key, TParsedTokenList& tokens,
                                                 TDrawingWorkbook* xls, int32_t sheet) {
  if (FBudget == 0) return nullptr;
  auto found = FEntries.find(UString(key));
  if (found != FEntries.end())
    for (const std::unique_ptr<TEntry>& entry : found->second)
      if (entry->Xls == xls && entry->Sheet == sheet && entry->Tokens->SameTokens(&tokens)) return entry.get();
  // A reference counts as one more, so that references without values
  // cannot grow the cache without end either.
  if (!Take(1)) return nullptr;
  auto entry = std::make_unique<TEntry>();
  entry->Xls = xls;
  entry->Sheet = sheet;
  entry->Tokens = tokens.Clone(false, nullptr);
  TEntry* made = entry.get();
  if (found == FEntries.end()) found = FEntries.emplace(UString(key), std::vector<std::unique_ptr<TEntry>>()).first;
  found->second.push_back(std::move(entry));
  return made;
}

std::shared_ptr<const TFormulaOrCellArray> TChartRangeCache::Values(std::u16string_view key, TParsedTokenList& tokens,
                                                                    TDrawingWorkbook* xls, int32_t sheet,
                                                                    bool& emptyArray) {
  TEntry* entry = Find(key, tokens, xls, sheet);
  if (entry && entry->Values) {
    emptyArray = entry->EmptyArray;
    return entry->Values;
  }
  TChartFormatList formats;
  bool squareDown = false;
  auto values = std::make_shared<const TFormulaOrCellArray>(TChartValues::CalcValues(
      tokens, xls, sheet, false, formats, false, squareDown, false, emptyArray, true, UString()));
  if (entry && Take(CountOf(*values))) {
    entry->Values = values;
    entry->EmptyArray = emptyArray;
  }
  return values;
}

std::shared_ptr<const TChartFormatList> TChartRangeCache::Formats(std::u16string_view key, TParsedTokenList& tokens,
                                                                  TDrawingWorkbook* xls, int32_t sheet) {
  TEntry* entry = Find(key, tokens, xls, sheet);
  if (entry && entry->Formats) return entry->Formats;
  auto formats = std::make_shared<const TChartFormatList>(TChartValues::CellFormats(tokens, xls, sheet));
  if (entry && Take(formats->size())) entry->Formats = formats;
  return formats;
}

std::optional<UString> TChartRangeCache::FirstFormat(std::u16string_view key, TParsedTokenList& tokens,
                                                     TDrawingWorkbook* xls, int32_t sheet) {
  TEntry* entry = Find(key, tokens, xls, sheet);
  if (entry && entry->FirstFormatKnown) return entry->FirstFormat;
  std::optional<UString> format = TChartValues::FirstCellFormat(tokens, xls, sheet);
  if (entry) {
    entry->FirstFormat = format;
    entry->FirstFormatKnown = true;
  }
  return format;
}

}  // namespace dedodiv
