#pragma once
// What the conditional aggregates (SUMIFS, COUNTIF and their kin) have read
// of their ranges during one recalculation pass, so that many formulas over
// the same ranges read each cell once and test each distinct criterion
// against a range once:
// - a range's values as the criteria see them and, apart, its cells read as
//   numbers, both dense over the range's rows up to the sheet's last used row
//   (a position without a stored cell is empty), with a bit per position
//   saying whether a cell is stored there;
// - per range and criterion, a bit per position saying whether the value
//   there meets it, and whether the empty value does (the rows past the
//   sheet's end);
// - whole results by a key the caller makes of everything they depend on;
// - per line (one row or one column) and direction, the running largest or
//   smallest value in scan order, so that a nearest-value MATCH or LOOKUP
//   finds where its scan would stop by bisection;
// - rectangles as the array operands read them (a number as it is, else the
//   value a cell may hand a formula), so that the SUMPRODUCTs over the same
//   columns read their cells once;
// - whole columns of values as the range aggregates read them (each cell as
//   a number, its kind and error), rows 1 to the sheet's last, for columns
//   that hold no formula, so that many sums of parts of a column (at a
//   start each formula computes) read its cells once.
//
// Decisions a reader needs:
// - The cache is only valid within one pass and reached through
//   TRecalcCaches::CriteriaFor, which keeps it out of what-if substitution,
//   circular references and the flags that change what a read sees.
// - A read that meets a formula being calculated (a circular reference)
//   breaks the cache for the rest of the pass: what it read may be a stale
//   result. Entries a caller already holds stay alive; the caller asks
//   Broken after each read and falls back to its plain walk.
// - Ranges below MinCells positions (cheaper to walk than to key), above
//   MaxCells, or past MaxTotalCells in all, are not read: the caller walks
//   them as before.
// - One cache may serve several threads at once (the threads of a threaded
//   recalculation share one): the maps are kept under a lock, and each
//   range's values, numbers, criterion matches and extremes are made by the
//   first thread that asks while the others wait for them, then read without
//   a lock. What is handed out never changes again. The fill locks are
//   recursive: within one thread a fill may meet a formula whose own
//   evaluation asks for the same range (a cycle), as on a single thread.

#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "spreadsheet/formula/cell_reader.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

class IFormulaCells;
class ICellReader;
// A column of a sheet as a pass keeps it: a place a row (rows 1 to the
// sheet's last), and the rows whose cells are errors, so that a walk of rows
// holding none (a sum) can leave out the checks for them.
struct TKeptColumn {
  std::vector<TNumberCell> Cells;
  // A row's number (a date as its serial number), 0 for a row holding none,
  // beside Cells: a sum of rows holding no error reads these 8 bytes a row.
  std::vector<double> Numbers;
  // 1-based, ascending: the stored cells with an error code or of the error kind.
  std::vector<int32_t> ErrorRows;
  // Whether no cell of rows row1..row2 (1-based) is an error.
  bool NoErrorIn(int64_t row1, int64_t row2) const;
  // The sum of the numbers of rows row1..row2 (1-based, within the column),
  // added in row order from 0 as a walk of the cells adds them.
  double SumOf(int64_t row1, int64_t row2) const;
};

// One block of one sheet: its 1-based top-left cell and its extent.
struct TCriteriaRange {
  IFormulaCells* Xls = nullptr;
  int32_t Sheet = 0;
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t Rows = 0;
  int32_t Cols = 0;
};

// The bits of a block, one per position in row order.
using TPositionBits = std::vector<uint64_t>;

class TCriteriaRangeData {
 public:
  // Rows of the block up to the sheet's last used row; positions past
  // OwnRows * Cols hold no cell.
  int32_t OwnRows = 0;
  int32_t Cols = 0;
  TPositionBits Stored;
  // The values as a criterion tests them (read for the whole block once).
  std::atomic<bool> HasValues{false};
  std::vector<TFormulaValue> Values;
  // The cells read as numbers: the number, its kind and whether it is an error.
  std::atomic<bool> HasNumbers{false};
  std::vector<double> Numbers;
  std::vector<TCellValueType> Kinds;
  std::vector<bool> Errors;

  int64_t Positions() const { return int64_t{OwnRows} * Cols; }
  bool IsStored(int64_t p) const { return (Stored[size_t(p >> 6)] >> (p & 63)) & 1; }

  // Held while Values or Numbers are read in.
  std::recursive_mutex Fill;
};

struct TCriteriaMatches {
  // The range's OwnRows * Cols.
  int64_t Positions = 0;
  // A bit per position; the bits past Positions in the last word are EmptyMeets.
  TPositionBits Bits;
  bool EmptyMeets = false;
};

// A line's values in scan order, for the nearest-value matches: the offsets
// holding a value they compare (neither empty nor an error) and, at each,
// the offset of the largest (or smallest) value met up to there. Numbers
// order exactly here, so that the extreme is never a number merely within
// the comparison's tolerance of a larger one.
struct TRunningExtremes {
  std::shared_ptr<const TCriteriaRangeData> Data;
  std::vector<int32_t> Offsets;
  std::vector<int32_t> Extremes;
};

class TCriteriaCache {
 public:
  // Positions of one range, and of all ranges of a pass, read at most.
  static constexpr int64_t MinCells = 32;
  static constexpr int64_t MaxCells = int64_t{1} << 21;
  static constexpr int64_t MaxTotalCells = int64_t{1} << 22;
  static constexpr int64_t ColumnPartRows = 8192;
  // Positions whose matches the criteria of a pass keep together (a bit
  // each: 32 MB).
  static constexpr int64_t MaxMatchPositions = int64_t{1} << 28;

  TCriteriaCache() = default;
  TCriteriaCache(const TCriteriaCache&) = delete;
  TCriteriaCache& operator=(const TCriteriaCache&) = delete;

  // The range's values as criteria see them (each cell converted as dates1904
  // says); null when the range is too large, the read was aborted or the cache broke.
  std::shared_ptr<const TCriteriaRangeData> Values(const TCriteriaRange& range, bool dates1904, TCalcState& calcState,
                                                   TCalcStack calcStack);
  // The range's cells read as numbers; null as for Values.
  std::shared_ptr<const TCriteriaRangeData> Numbers(const TCriteriaRange& range, TCalcState& calcState,
                                                    TCalcStack calcStack);
  // The positions of the range whose value meets the criterion that
  // criterionKey names (see KeyOf); meets says it for one value. Null as for
  // Values, and when the matches kept would pass MaxMatchPositions or the
  // recalculation's budget of work is spent (a new criterion's matches are
  // a walk of the range, charged to it).
  std::shared_ptr<const TCriteriaMatches> Matches(const TCriteriaRange& range, bool dates1904,
                                                  const std::u16string& criterionKey,
                                                  const std::function<bool(const TFormulaValue&)>& meets,
                                                  TCalcState& calcState, TCalcStack calcStack);

  // The running extremes of a line (Rows or Cols is 1), the largest values
  // when largest, else the smallest. Null as for Values, when a value does
  // not order (NaN), and when the line holds values of more than one kind.
  std::shared_ptr<const TRunningExtremes> RunningExtremes(const TCriteriaRange& line, bool dates1904, bool largest,
                                                          TCalcState& calcState, TCalcStack calcStack);

  // The block's values (range.Rows rows of range.Cols, row after row) as
  // fill puts them into a run of empty values, read by the first thread
  // that asks and kept when the read finished without a stop or a cycle
  // (every formula in the block is then calculated for this pass); later
  // calls get them without reading. Null, with fill not called, when the
  // block is too small or too large (MaxTotalCells for all blocks, apart
  // from the ranges above) or the cache broke; a read that is not
  // kept is handed back all the same, to this caller only.
  using TBlockValues = std::vector<TFormulaValue>;
  std::shared_ptr<const TBlockValues> Block(const TCriteriaRange& range, bool dates1904,
                                            const std::function<void(TFormulaValue*)>& fill,
                                            const TCalcState& calcState);

  // The cells of column col of the sheet, rows 1 to the sheet's last, as
  // reader.ReadColumnNumbers reads them, once the walks of all threads have
  // asked for half as many of its cells as it has rows (`cells` the ones
  // asked now): reading a column whole costs about a walk of it. Read in
  // parts by the threads that ask from the moment a walk passes that mark,
  // and kept for the pass. Null before, and while the parts other threads
  // took are still read (settled false), and
  // (settled true) when the column holds a formula, cannot be read so, is
  // longer than MaxCells or would pass MaxTotalCells for all columns, or
  // the cache broke.
  using TColumnNumbers = TKeptColumn;
  std::shared_ptr<const TColumnNumbers> ColumnNumbers(IFormulaCells* xls, ICellReader& reader, int32_t sheet,
                                                      int32_t col, int64_t cells, const TCalcState& calcState,
                                                      bool& settled);

  bool TryGetResult(const std::u16string& key, TFormulaValue& value) const;
  void AddResult(const std::u16string& key, const TFormulaValue& value);

  // Appends the block's place and extent.
  static void KeyOf(const TCriteriaRange& range, std::u16string& key);
  // Appends the text of an object's type: the calls of one function share it.
  static void KeyOfType(const std::type_info& type, std::u16string& key);

  // A circular reference was met: nothing more is looked up or stored.
  void Break();
  bool Broken() const { return FBroken.load(std::memory_order_acquire); }

 private:
  // One made object: made once by the first thread that asks, under Fill.
  template <class T>
  struct TMade {
    std::recursive_mutex Fill;
    std::atomic<bool> Ready{false};
    std::shared_ptr<T> Value;
  };
  template <class T>
  using TMadeMap = std::unordered_map<std::u16string, std::shared_ptr<TMade<T>>>;
  // The slot of the key, made empty when missing; null once broken.
  template <class T>
  std::shared_ptr<TMade<T>> Slot(TMadeMap<T>& map, std::u16string key);

  std::shared_ptr<TCriteriaRangeData> Entry(const TCriteriaRange& range, bool dates1904);
  bool ReadStored(const TCriteriaRange& range, TCriteriaRangeData& data);

  std::atomic<bool> FBroken{false};
  mutable std::mutex FLock;  // over the maps and the counts of cells
  int64_t FTotalCells = 0;
  // The blocks' cells, counted apart: blocks never crowd out the criteria's ranges.
  int64_t FBlockCells = 0;
  int64_t FColumnCells = 0;
  int64_t FMatchPositions = 0;
  std::unordered_map<std::u16string, std::shared_ptr<TCriteriaRangeData>> FRanges;
  TMadeMap<const TCriteriaMatches> FMatches;
  std::unordered_map<std::u16string, TFormulaValue> FResults;
  TMadeMap<const TRunningExtremes> FExtremes;
  TMadeMap<const TBlockValues> FBlocks;
  // A column asked for: its cells asked so far, and once read its numbers.
  // The read is made in parts of ColumnPartRows rows, which every thread
  // asking for the column while it is read takes in turn; the one that
  // ends the last part makes the column ready.
  struct TColumnSlot {
    std::mutex Fill;
    std::atomic<int64_t> Asked{0};
    std::atomic<bool> Ready{false};
    std::shared_ptr<const TColumnNumbers> Value;
    // Made under Fill before Started is set, then read without a lock.
    std::atomic<bool> Started{false};
    std::shared_ptr<TColumnNumbers> Reading;
    std::vector<std::vector<int32_t>> PartErrors;
    int64_t Rows = 0;
    int64_t Parts = 0;
    std::atomic<int64_t> NextPart{0};
    std::atomic<int64_t> DoneParts{0};
    std::atomic<bool> Failed{false};
  };
  // Reads part `part` of the slot's column; true when it was the last.
  bool ReadColumnPart(TColumnSlot& slot, ICellReader& reader, int32_t sheet, int32_t col, int64_t part,
                      const TCalcState& calcState);
  std::unordered_map<std::u16string, std::shared_ptr<TColumnSlot>> FColumns;
};

}  // namespace dedodiv
