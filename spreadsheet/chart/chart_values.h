#pragma once
// What a series link shows: the values its formula gives in the current
// state of the workbook (one per data point), the number formats of the
// cells it refers to, and multi-level category texts built from ranges
// more than one cell wide and high. Shared by the charts over BIFF8
// records and over chart parts, which pass their links' tokens.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

class TDrawingWorkbook;
class TParsedTokenList;

using TChartFormatList = std::vector<UString>;

// The values of a link: the evaluated array itself (raw values asked for),
// or one cell value per point; neither for no values.
struct TFormulaOrCellArray {
  std::optional<TFormulaValueArray> FmlaArray;
  std::optional<std::vector<TCellValue>> CellArray;

  static TFormulaOrCellArray Create(std::vector<TCellValue> cells) {
    TFormulaOrCellArray r;
    r.CellArray = std::move(cells);
    return r;
  }
  static TFormulaOrCellArray Empty() { return {}; }
};

struct TChartValues {
  TChartValues() = delete;

  // The values of the tokens evaluated on the 1-based sheet. getFormats
  // fills formats with the number formats of the cells referred to;
  // allowSquare lets squareDown say how a two-dimensional range is read
  // (points down the columns when true), which otherwise receives the
  // reading chosen. dataValuesHidden reads hidden rows and columns too.
  // emptyArray is set for an array without columns; returnRawValues gives
  // the evaluated array as it is.
  static TFormulaOrCellArray CalcValues(TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet,
                                        bool getFormats, TChartFormatList& formats, bool allowSquare, bool& squareDown,
                                        bool dataValuesHidden, bool& emptyArray, bool returnRawValues,
                                        const UString& negativeDates);
  // One cell value per point; the levels of a point beyond the first are
  // joined into one text, innermost first, one level per line.
  static TFormulaOrCellArray NormalizeCalculatedValues(TDrawingWorkbook* xls, bool getFormats, TChartFormatList& formats,
                                                       bool allowSquare, bool& squareDown,
                                                       const TFormulaValueArray& values, const UString& negativeDates);
  // More than one row and more than one column.
  static bool IsSquare(const TFormulaValueArray* values);
  // A text unchanged; anything else under the format at row * width + col
  // (General without one).
  static UString GetFormattedString(TDrawingWorkbook* xls, const TSingleFormulaValue& value,
                                    const TChartFormatList& formats, int32_t row, int32_t col, int32_t width,
                                    const UString& negativeDates);
  // The number formats of the cells a reference names, in value order.
  static TChartFormatList GetCellFormats(TDrawingWorkbook* xls, const TFormulaValue& value);
  static TChartFormatList GetOneRange(TDrawingWorkbook* xls, const TAddress& first, const TAddress& second);
  // The first of the formats CalcValues fills for the tokens (asking for
  // that one alone); none where it fills none.
  static std::optional<UString> FirstCellFormat(TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet);
  // The formats CalcValues fills when asked for them: those of every cell
  // the tokens refer to.
  static TChartFormatList CellFormats(TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet);
  // The cells the tokens name, every area on every sheet they span, as the
  // formula gives them as a reference: no cell is read.
  static int64_t NamedCells(TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet);
  // The most cells a save evaluates for a series or a cache of a chart (as
  // many as a whole column of the grid): their values are evaluated in full,
  // the empty ones too, so a reference of a few bytes naming millions of
  // cells would make a save walk and keep millions of values. Past it the
  // savers go without the values.
  static constexpr int64_t MaxEvaluatedCells = int64_t(1) << 20;
  // One row per point, one column per level.
  static TFormulaValueArray WrapMultiArray(bool multiDown, const TFormulaOrCellArray& values);
  // The formats laid out like the values.
  static std::vector<std::vector<UString>> Make2Dim(bool transpose, const TFormulaValueArray& values,
                                                   const TChartFormatList& formats);
};

// The references of the charts written in one save, each evaluated once for
// all of them: a range that many series name (one category column under
// every chart, a value column that several charts show) is walked once
// instead of once per series. A reference is the same when its tokens are
// and it is evaluated on the same sheet of the same workbook; the answers
// hold only while the cells do not change, so a cache lives for one save.
// Past the budget of values and formats held, an answer is computed anew
// on every request and not kept, as without a cache (a budget of 0 keeps
// nothing). The answers are those of TChartValues, to the byte.
class TChartRangeCache {
 public:
  explicit TChartRangeCache(size_t budget);
  ~TChartRangeCache();
  TChartRangeCache(const TChartRangeCache&) = delete;
  TChartRangeCache& operator=(const TChartRangeCache&) = delete;

  // key is a text that the same tokens always give (their printed formula):
  // it finds the candidates, and the tokens decide among them.

  // The values of CalcValues asked for the evaluated array as it is,
  // without formats and with hidden cells left out; emptyArray as it sets it.
  std::shared_ptr<const TFormulaOrCellArray> Values(std::u16string_view key, TParsedTokenList& tokens,
                                                    TDrawingWorkbook* xls, int32_t sheet, bool& emptyArray);
  // TChartValues::CellFormats of the tokens.
  std::shared_ptr<const TChartFormatList> Formats(std::u16string_view key, TParsedTokenList& tokens,
                                                  TDrawingWorkbook* xls, int32_t sheet);
  // TChartValues::FirstCellFormat of the tokens.
  std::optional<UString> FirstFormat(std::u16string_view key, TParsedTokenList& tokens, TDrawingWorkbook* xls,
                                     int32_t sheet);

  // The values, formats and references held, counted against the budget.
  size_t Held() const { return FHeld; }

 private:
  struct TEntry;
  // The entry of the tokens; a new one when there is room, else none.
  TEntry* Find(std::u16string_view key, TParsedTokenList& tokens, TDrawingWorkbook* xls, int32_t sheet);
  bool Take(size_t count);

  size_t FBudget;
  size_t FHeld = 0;
  std::unordered_map<UString, std::vector<std::unique_ptr<TEntry>>> FEntries;
};

}  // namespace dedodiv
