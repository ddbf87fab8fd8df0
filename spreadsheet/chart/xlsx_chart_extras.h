#pragma once
// The remaining leaves of the xlsx chart model: the trendline of a series
// with its label, error bars, the up and down bars of line and stock charts,
// the display units of a value axis, the legend with its entries, and the
// multi-level category reference with its cache.
//
// Ownership follows the rest of the model: each object owns its members,
// every copy is deep and gets shape properties of its own. Of these, only
// error bars (their custom amounts), the trendline label's text, the
// display-units label's text and the multi-level reference hold references
// to cells; the series and the value axis that own them pass adjustments on.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_options.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/xlsx_chart_elements.h"
#include "spreadsheet/core/comparers.h"

namespace dedodiv {

enum class TXlsxChartTrendlineType : int32_t { Exp = 0, Linear = 1, Log = 2, MovingAvg = 3, Poly = 4, Power = 5 };

// The label with a trendline's equation and R-squared value.
class TXlsxChartTrendlineLbl : public TDedoDivObject {
 public:
  TXlsxChartTrendlineLbl() = default;
  // Takes the public label's number format only; its position is not kept.
  explicit TXlsxChartTrendlineLbl(const TChartTrendlineLabel& label);
  ~TXlsxChartTrendlineLbl() override;

  std::unique_ptr<TXlsxChartLayout> Layout;
  std::unique_ptr<TXlsxChartTx> Tx;
  TXlsxChartNumFmt NumFmt;
  IObjectProperties SpPr;
  TTxPr TxPr;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartTrendlineLbl> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  // A public label with a value, an empty position and this number format.
  TChartTrendlineLabel ToLineLabel() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartTrendlineLbl"; }
};

class TXlsxChartTrendline : public TDedoDivObject {
 public:
  TXlsxChartTrendline() = default;
  // From a public trendline; none raises ErrNullParameter.
  explicit TXlsxChartTrendline(const TChartTrendline* trendline);
  ~TXlsxChartTrendline() override;

  UString Name;
  IObjectProperties SpPr;
  TXlsxChartTrendlineType TrendlineType = TXlsxChartTrendlineType::Linear;
  int32_t Order = 2;
  int64_t Period = 2;
  double Forward = 0.0;
  double Backward = 0.0;
  NullableRealNumber Intercept;
  bool DispRSqr = false;
  bool DispEq = false;
  std::unique_ptr<TXlsxChartTrendlineLbl> TrendlineLbl;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartTrendline> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  IChartTrendline ToTTrendline() const;
  // The kinds correspond member by member; a value outside either
  // enumeration raises ErrInvalidValue.
  static TChartTrendlineType FromTrendlineType(TXlsxChartTrendlineType kind);
  static TXlsxChartTrendlineType ToTrendlineType(TChartTrendlineType kind);
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartTrendline"; }
};

enum class TXlsxChartErrDir : int32_t { X = 0, Y = 1 };
enum class TXlsxChartErrBarType : int32_t { Both = 0, Minus = 1, Plus = 2 };
enum class TXlsxChartErrValType : int32_t { Cust = 0, FixedVal = 1, Percentage = 2, StdDev = 3, StdErr = 4 };

// One set of error bars of a series. Plus and Minus are the custom amounts,
// references or literal numbers.
class TXlsxChartErrBars : public TDedoDivObject {
 public:
  ~TXlsxChartErrBars() override;

  TXlsxChartErrDir ErrDir = TXlsxChartErrDir::X;
  TXlsxChartErrBarType ErrBarType = TXlsxChartErrBarType::Both;
  TXlsxChartErrValType ErrValType = TXlsxChartErrValType::FixedVal;
  bool NoEndCap = false;
  std::unique_ptr<TXlsxChartNumDataSource> Plus;
  std::unique_ptr<TXlsxChartNumDataSource> Minus;
  double Val = 0.0;
  IObjectProperties SpPr;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartErrBars> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }

  // Plus, then Minus.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ClearBoundsToExternalSheets();
  bool HasExternRefs() const;

  // The conversions to and from the public error bars.
  static TChartErrorBarBarType ToPublic(TXlsxChartErrBarType value);
  static TChartErrorBarErrorType ToPublic(TXlsxChartErrValType value);
  static TChartErrorBarDirection ToPublic(TXlsxChartErrDir value);
  static TXlsxChartErrBarType FromPublic(TChartErrorBarBarType value);
  static TXlsxChartErrValType FromPublic(TChartErrorBarErrorType value);
  static TXlsxChartErrDir FromPublic(TChartErrorBarDirection value);
  const char* ClassName() const noexcept override { return "TXlsxChartErrBars"; }
};

// The up and down bars of a line or stock chart. GapWidth is a fraction.
class TXlsxChartUpDownBars : public TDedoDivObject {
 public:
  double GapWidth = 1.5;
  IObjectProperties UpBars;
  IObjectProperties DownBars;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartUpDownBars> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartUpDownBars"; }
};

// Custom: the unit is the number in CustUnit.
enum class TXlsxChartBuiltInUnit : int32_t {
  Custom = 0,
  Hundreds = 1,
  Thousands = 2,
  TenThousands = 3,
  HundredThousands = 4,
  Millions = 5,
  TenMillions = 6,
  HundredMillions = 7,
  Billions = 8,
  Trillions = 9
};

// The label that names the display unit of a value axis.
class TXlsxChartDispUnitsLbl : public TDedoDivObject {
 public:
  ~TXlsxChartDispUnitsLbl() override;

  std::unique_ptr<TXlsxChartLayout> Layout;
  std::unique_ptr<TXlsxChartTx> Tx;
  IObjectProperties SpPr;
  TTxPr TxPr;

  std::unique_ptr<TXlsxChartDispUnitsLbl> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  const char* ClassName() const noexcept override { return "TXlsxChartDispUnitsLbl"; }
};

class TXlsxChartDispUnits : public TDedoDivObject {
 public:
  ~TXlsxChartDispUnits() override;

  TXlsxChartBuiltInUnit BuiltInUnit = TXlsxChartBuiltInUnit::Custom;
  double CustUnit = 0.0;
  std::unique_ptr<TXlsxChartDispUnitsLbl> DispUnitsLbl;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartDispUnits> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartDispUnits"; }
};

struct TXlsxChartLegendEntryData {
  TTxPr TxPr;

  static TXlsxChartLegendEntryData Create() { return TXlsxChartLegendEntryData{}; }
  TXlsxChartLegendEntryData Clone() const { return TXlsxChartLegendEntryData{TxPr.Clone()}; }
};

class TXlsxChartLegendEntry : public TDedoDivObject {
 public:
  int64_t Idx = 0;
  // The entry is removed from the legend.
  bool Delete = false;
  TXlsxChartLegendEntryData Data;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartLegendEntry> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartLegendEntry"; }
};

class TXlsxChartLegend : public TDedoDivObject {
 public:
  ~TXlsxChartLegend() override;

  TChartLegendPlacement LegendPlacement = TChartLegendPlacement::Right;
  // In file order.
  std::vector<std::unique_ptr<TXlsxChartLegendEntry>> LegendEntries;
  std::unique_ptr<TXlsxChartLayout> Layout;
  NullableBoolean Overlay;
  IObjectProperties SpPr;
  TTxPr TxPr;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartLegend> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartLegend"; }
};

// One level of multi-level category labels.
class TXlsxChartLvl : public TDedoDivObject {
 public:
  std::vector<TXlsxChartStrVal> Pt;

  std::unique_ptr<TXlsxChartLvl> Clone() const;
  const char* ClassName() const noexcept override { return "TXlsxChartLvl"; }
};

class TXlsxChartMultiLvlStrData : public TDedoDivObject {
 public:
  ~TXlsxChartMultiLvlStrData() override;

  // In file order.
  std::vector<std::unique_ptr<TXlsxChartLvl>> Lvl;
  int64_t PtCount = -1;  // the number of points stated; -1 for none
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartMultiLvlStrData> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartMultiLvlStrData"; }
};

// Categories given by a reference to several rows or columns of labels;
// the reference moves, the cache stays.
class TXlsxChartMultiLvlStrRef : public TXlsxChartRef {
 public:
  ~TXlsxChartMultiLvlStrRef() override;

  std::unique_ptr<TXlsxChartMultiLvlStrData> MultiLvlStrCache;

  std::unique_ptr<TXlsxChartMultiLvlStrRef> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  std::unique_ptr<TXlsxChartRef> CloneBase(bool diffWorkbook, TFunctionCache* functionCache) const override {
    return Clone(diffWorkbook, functionCache);
  }
  const char* ClassName() const noexcept override { return "TXlsxChartMultiLvlStrRef"; }
};

// Orders the points of a number cache by index, empty entries first.
class TXlsxChartNumValIdxComparer : public TRefCountObject, public IComparer<const TXlsxChartNumVal*> {
 public:
  int32_t Compare(const TXlsxChartNumVal* const& a, const TXlsxChartNumVal* const& b) const override;
  // For sorting a cache's points in place.
  bool operator()(const TXlsxChartNumVal& a, const TXlsxChartNumVal& b) const { return a.idx < b.idx; }
  const char* ClassName() const noexcept override { return "TXlsxChartNumValIdxComparer"; }
};

}  // namespace dedodiv
