#pragma once
// Where the names, categories, values and label texts of an xlsx chart come
// from: a reference to cells, held as parsed formula tokens beside the values
// the part cached for it, or a literal written into the chart (the same
// classes without a formula).
//
// Every reference of the chart model is reached through these holders, so
// the adjustments (insert, move, copy, copy sheet, rename table, clear bounds,
// external references) are written here once; a literal has no formula and is
// never changed by them. A formula that cannot follow a change keeps the
// tokens it had and is reported to the trace, so one bad reference never
// leaves the chart half moved.
//
// Ownership: each holder owns what it holds; every copy is deep, and a copy of
// a formula gets tokens of its own (from the destination's function cache
// when it goes to another workbook) and no bounds.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

class TFormulaBounds;
class TFunctionCache;
class TParsedTokenList;
class TSheetInfo;
struct TXlsCellRange;

// One reference formula (the text of an f element) as tokens.
class TXlsxChartFormulaRecord : public TDedoDivObject {
 public:
  // No bounds and an empty token list.
  TXlsxChartFormulaRecord();
  // Takes the tokens over; none gives an empty list.
  explicit TXlsxChartFormulaRecord(std::unique_ptr<TParsedTokenList> tokens);
  ~TXlsxChartFormulaRecord() override;

  // What the references covered at the last shift; absent before the first
  // one, and then a later insertion always walks the tokens.
  std::unique_ptr<TFormulaBounds> Bounds;
  // Never null; empty for a text that did not parse.
  std::unique_ptr<TParsedTokenList> Tokens;
  // The text as read when it did not parse (the tokens are then empty): a
  // save writes it back unchanged.
  UString Text;

  // Tokens of its own and no bounds.
  std::unique_ptr<TXlsxChartFormulaRecord> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  // Drops bounds that record a sheet.
  void ClearBoundsToExternalSheets();
  // A token the shifter cannot read raises ErrBadChartFormula.
  bool HasExternRefs() const;

  // The worker of insertions and copies: an insertion the bounds say cannot
  // reach the references is skipped; a copy offset always walks them.
  void ArrangeTokensInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                int32_t copyRowOffset, int32_t copyColOffset, TSheetInfo& sheetInfo);
  void ArrangeTokensMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  const char* ClassName() const noexcept override { return "TXlsxChartFormulaRecord"; }

 private:
  template <class F>
  void Shift(F change);
};

// One point of a string cache or literal; idx is the point's place in the
// series (points may be missing, so it need not be the array position).
struct TXlsxChartStrVal {
  UString Value;
  int64_t idx = 0;
  TXlsxChartStrVal Clone() const { return *this; }
};

struct TXlsxChartNumVal {
  UString FormatCode;  // the point's own number format; empty for none
  TCellValue Value;
  int64_t idx = 0;
  TXlsxChartNumVal Clone() const { return *this; }
};

class TXlsxChartNumPointsPool;

// The points of a number cache or literal, held flat: one double a point,
// the point indexes only once some point is not at its position, and aside
// (by position) the few points that are no plain number (blanks, errors,
// texts kept as read) or carry a format of their own. A cache of a million
// points is then a million doubles. Points are read by value.
//
// The array of doubles is shared between copies (and with equal caches read
// in the same load, through a pool) until one of them changes: a change
// gives the changed one an array of its own first.
class TXlsxChartNumPoints {
 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TXlsxChartNumVal;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TXlsxChartNumVal;

    const_iterator(const TXlsxChartNumPoints* points, size_t at) : FPoints(points), FAt(at) {}
    TXlsxChartNumVal operator*() const { return (*FPoints)[FAt]; }
    const_iterator& operator++() {
      ++FAt;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++FAt;
      return was;
    }
    bool operator==(const const_iterator& other) const { return FAt == other.FAt; }

   private:
    const TXlsxChartNumPoints* FPoints;
    size_t FAt;
  };

  size_t size() const { return FNumbers ? FNumbers->size() : 0; }
  bool empty() const { return size() == 0; }
  TXlsxChartNumVal operator[](size_t at) const;
  TXlsxChartNumVal back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // The idx of the point at a position, without making the point.
  int64_t Idx(size_t at) const { return FIndexed ? FIdx[at] : int64_t(at); }
  // The number of a plain point; 0 for the others.
  double Number(size_t at) const { return (*FNumbers)[at]; }
  // A plain number point: no format of its own.
  void PushNumber(int64_t idx, double value);
  void push_back(const TXlsxChartNumVal& point);
  void reserve(size_t count) { OwnNumbers().reserve(count); }
  void clear();
  // Orders the points by idx; points of the same idx keep their order.
  void SortByIdx();

 private:
  friend class TXlsxChartNumPointsPool;

  void PushIdx(int64_t idx);
  // The array to change: made when there is none, copied while shared.
  std::vector<double>& OwnNumbers();

  // Null for no points.
  std::shared_ptr<std::vector<double>> FNumbers;
  // Every point's idx, once one is not its position (FIndexed).
  std::vector<int64_t> FIdx;
  bool FIndexed = false;
  // The points other than plain numbers, by ascending position.
  std::vector<std::pair<size_t, TXlsxChartNumVal>> FOthers;
};

// The number caches read while one drawing loads, by their doubles: a cache
// whose points are plain numbers at their positions and equal, bit for bit,
// those of one read before takes that one's array, and its own is freed at
// once. The categories every series of a chart names, and a range plotted by
// several charts, are then one array.
class TXlsxChartNumPointsPool {
 public:
  void Share(TXlsxChartNumPoints& points);

 private:
  std::unordered_multimap<size_t, std::shared_ptr<std::vector<double>>> FArrays;
};

class TXlsxChartStrData : public TDedoDivObject {
 public:
  std::vector<TXlsxChartStrVal> Pt;
  // The number of points the file stated (blank points have no entry);
  // -1 when it stated none.
  int64_t PtCount = -1;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartStrData> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartStrData"; }
};

class TXlsxChartNumData : public TDedoDivObject {
 public:
  UString FormatCode;  // the number format of the whole cache; empty for none
  TXlsxChartNumPoints Pt;
  int64_t PtCount = -1;  // as for text caches
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartNumData> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartNumData"; }
};

// A reference with its cache; without f, a literal whose cache holds its
// points.
class TXlsxChartRef : public TDedoDivObject {
 public:
  ~TXlsxChartRef() override;

  std::unique_ptr<TXlsxChartFormulaRecord> f;
  std::unique_ptr<TFutureStorage> FutureStorage;

  // A deep copy of the concrete class.
  virtual std::unique_ptr<TXlsxChartRef> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const = 0;
  void CopyTo(TXlsxChartRef& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ClearBoundsToExternalSheets();
  bool HasExternRefs() const;
};

class TXlsxChartStrRef : public TXlsxChartRef {
 public:
  std::unique_ptr<TXlsxChartStrData> StrCache;

  std::unique_ptr<TXlsxChartStrRef> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartRef> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxChartStrRef"; }
};

class TXlsxChartNumRef : public TXlsxChartRef {
 public:
  std::unique_ptr<TXlsxChartNumData> NumCache;

  std::unique_ptr<TXlsxChartNumRef> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartRef> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxChartNumRef"; }
};

// The text of a title, a label or a display-units label: from cells when
// StrRef is present, else the rich text.
class TXlsxChartTx : public TDedoDivObject {
 public:
  ~TXlsxChartTx() override;

  TTxPr Rich;
  std::unique_ptr<TXlsxChartStrRef> StrRef;

  std::unique_ptr<TXlsxChartTx> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ClearBoundsToExternalSheets();
  bool HasExternRefs() const;
  const char* ClassName() const noexcept override { return "TXlsxChartTx"; }
};

// What RefOrLit of a category source holds: StrRef and StrLit a string
// reference (with and without f), NumRef and NumLit a number reference,
// MultiStrRef a multi-level string reference.
enum class TAxDataSourceType : int32_t { StrRef = 0, MultiStrRef = 1, NumRef = 2, StrLit = 3, NumLit = 4 };

// The categories (or X values) of a series.
class TXlsxChartAxDataSource : public TDedoDivObject {
 public:
  explicit TXlsxChartAxDataSource(TAxDataSourceType sourceType = TAxDataSourceType::StrRef)
      : SourceType(sourceType) {}
  ~TXlsxChartAxDataSource() override;

  TAxDataSourceType SourceType;
  std::unique_ptr<TXlsxChartRef> RefOrLit;

  std::unique_ptr<TXlsxChartAxDataSource> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ClearBoundsToExternalSheets();
  bool HasExternRefs() const;
  const char* ClassName() const noexcept override { return "TXlsxChartAxDataSource"; }
};

// The values of a series, of bubble sizes or of custom error amounts: a
// reference (IsNumRef) or literal numbers.
class TXlsxChartNumDataSource : public TDedoDivObject {
 public:
  ~TXlsxChartNumDataSource() override;

  bool IsNumRef = false;
  std::unique_ptr<TXlsxChartNumRef> NumRefOrLit;

  std::unique_ptr<TXlsxChartNumDataSource> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ClearBoundsToExternalSheets();
  bool HasExternRefs() const;
  const char* ClassName() const noexcept override { return "TXlsxChartNumDataSource"; }
};

}  // namespace dedodiv
