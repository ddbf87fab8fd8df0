#pragma once
// Data labels of the xlsx chart model: the settings of all labels of a series
// or chart group (TXlsxChartDLbls), the overriding label of one point
// (TXlsxChartDLbl) with the records they share, and the pivot formats of a
// pivot chart.
//
// A point's label may carry its own text, which may refer to cells: labels
// copy with (different workbook, function cache) and pass the adjustments to
// that text. Pivot formats take no part in adjustments. Every flag is null
// unless the part states it.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/xlsx_chart_elements.h"

namespace dedodiv {

// NotSpecified: no position stated (none is written).
enum class TXlsxChartDLblPos : int32_t {
  NotSpecified = 0,
  Bottom = 1,
  BestFit = 2,
  Center = 3,
  InsideBase = 4,
  InsideEnd = 5,
  Left = 6,
  OutsideEnd = 7,
  Right = 8,
  Top = 9
};

// What a label and a set of labels have in common.
struct TXlsxChartDLblShared {
  TXlsxChartNumFmt NumFmt;
  IObjectProperties SpPr;
  TTxPr TxPr;
  TXlsxChartDLblPos DLblPos = TXlsxChartDLblPos::NotSpecified;
  NullableBoolean ShowLegendKey;
  NullableBoolean ShowVal;
  NullableBoolean ShowCatName;
  NullableBoolean ShowSerName;
  NullableBoolean ShowPercent;
  NullableBoolean ShowBubbleSize;
  // Shows the texts of the series' data-label range.
  NullableBoolean ShowDataLabelsRange;
  UString Separator;

  static TXlsxChartDLblShared Create() { return TXlsxChartDLblShared{}; }
  // Shape and text properties of its own.
  TXlsxChartDLblShared Clone() const;
};

// The settings of one point's label; it owns its layout and text.
struct TXlsxChartDLblGroup {
  TXlsxChartDLblShared Shared;
  std::unique_ptr<TXlsxChartLayout> Layout;
  std::unique_ptr<TXlsxChartTx> Tx;
  NullableBoolean XForSave;

  static TXlsxChartDLblGroup Create() { return TXlsxChartDLblGroup{}; }
  TXlsxChartDLblGroup Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  // Frees the layout and the text.
  void Cleanup() {
    Layout.reset();
    Tx.reset();
  }
};

// The settings of all labels.
struct TXlsxChartDLblsGroup {
  TXlsxChartDLblShared Shared;
  NullableBoolean ShowLeaderLines;
  IObjectProperties LeaderLines;

  static TXlsxChartDLblsGroup Create() { return TXlsxChartDLblsGroup{}; }
  TXlsxChartDLblsGroup Clone() const;
};

// The label of one point.
class TXlsxChartDLbl : public TDedoDivObject {
 public:
  ~TXlsxChartDLbl() override;

  int64_t Idx = 0;
  // The point shows no label; the other settings are then not used.
  bool Delete = false;
  TXlsxChartDLblGroup Group;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartDLbl> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ClearBoundsToExternalSheets();
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  bool HasExternRefs() const;
  const char* ClassName() const noexcept override { return "TXlsxChartDLbl"; }
};

// The labels of a series or of a chart group.
class TXlsxChartDLbls : public TDedoDivObject {
 public:
  ~TXlsxChartDLbls() override;

  // The per-point overrides, in file order; an entry may be empty.
  std::vector<std::unique_ptr<TXlsxChartDLbl>> Labels;
  bool Delete = false;
  TXlsxChartDLblsGroup Group;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartDLbls> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, TSheetInfo& sheetInfo);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  void ArrangeRenameTable(const UString& oldName, const UString& newName);
  void ArrangeCopySheet(TSheetInfo& sheetInfo);
  void ClearBoundsToExternalSheets();
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  // True at the first label whose text is.
  bool HasExternRefs() const;
  const char* ClassName() const noexcept override { return "TXlsxChartDLbls"; }
};

// The format of one item of a pivot chart.
class TXlsxChartPivotFmt : public TDedoDivObject {
 public:
  ~TXlsxChartPivotFmt() override;

  int64_t Idx = 0;
  IObjectProperties SpPr;
  TTxPr TxPr;
  std::unique_ptr<TXlsxChartMarker> Marker;
  std::unique_ptr<TXlsxChartDLbl> DLbl;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartPivotFmt> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartPivotFmt"; }
};

class TXlsxChartPivotFmts : public TDedoDivObject {
 public:
  ~TXlsxChartPivotFmts() override;

  // In file order.
  std::vector<std::unique_ptr<TXlsxChartPivotFmt>> PivotFmts;

  std::unique_ptr<TXlsxChartPivotFmts> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  const char* ClassName() const noexcept override { return "TXlsxChartPivotFmts"; }
};

}  // namespace dedodiv
