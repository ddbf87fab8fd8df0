#pragma once
// The small leaves of the xlsx chart model: titles, series names, markers,
// number formats, the 3-D view, floor and walls, and picture options. They
// hold no behaviour beyond construction, deep copy and the keeping of the
// children a reader did not interpret (FutureStorage), written back as read.
//
// Shape properties (SpPr) are shared, reference-counted objects: a copy
// never shares them but gets a clone of its own; text properties (TxPr) are
// copied deeply. Objects that can hold a cell reference copy themselves with
// (different workbook, function cache), handed down to every formula.

#include <cstdint>
#include <memory>

#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/chart/xlsx_chart_layout.h"
#include "spreadsheet/chart/xlsx_chart_refs.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

// An independent copy of shape properties; none for none.
IObjectProperties CloneSpPr(const IObjectProperties& props);

// The title of a chart or of an axis.
class TXlsxChartTitle : public TDedoDivObject {
 public:
  ~TXlsxChartTitle() override;

  // Absent for an automatic title.
  std::unique_ptr<TXlsxChartTx> Tx;
  std::unique_ptr<TXlsxChartLayout> Layout;
  NullableBoolean Overlay;
  IObjectProperties SpPr;
  TTxPr TxPr;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartTitle> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartTitle"; }
};

// The name of a series: a cell reference, else the literal V.
class TXlsxChartSerTx : public TDedoDivObject {
 public:
  ~TXlsxChartSerTx() override;

  std::unique_ptr<TXlsxChartStrRef> StrRef;
  UString V;

  std::unique_ptr<TXlsxChartSerTx> Clone(bool diffWorkbook, TFunctionCache* functionCache) const;
  const char* ClassName() const noexcept override { return "TXlsxChartSerTx"; }
};

// A number format of axes, data labels and trendline labels; an empty code
// states none.
struct TXlsxChartNumFmt {
  UString FormatCode;
  bool SourceLinked = false;

  static TXlsxChartNumFmt Create() { return TXlsxChartNumFmt{}; }
  friend bool operator==(const TXlsxChartNumFmt&, const TXlsxChartNumFmt&) = default;
};

// The marker drawn at the points of a line, radar or scatter series, of a
// data point or of a pivot format.
class TXlsxChartMarker : public TDedoDivObject {
 public:
  // The symbol is chosen automatically; None with this false draws none.
  bool IsAutomaticShape = true;
  TChartMarkerType Symbol = TChartMarkerType::None;
  // In points; 0 states none.
  int32_t Size = 0;
  IObjectProperties SpPr;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartMarker> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartMarker"; }
};

// The 3-D view of a chart. HPercent and DepthPercent are fractions (1.0 is
// 100 %), 0 when not stated; Perspective 30 is the value left unwritten.
class TXlsxChartView3D : public TDedoDivObject {
 public:
  int32_t RotX = 0;
  double HPercent = 0.0;
  int32_t RotY = 0;
  double DepthPercent = 0.0;
  bool RAngAx = false;
  int32_t Perspective = 30;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartView3D> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartView3D"; }
};

enum class TXlsxChartPictureFormat : int32_t { Stretch = 0, Stack = 1, StackScale = 2 };

// How a picture fill is laid on a bar, an area, a wall or a data point.
class TXlsxChartPictureOptions : public TDedoDivObject {
 public:
  bool ApplyToFront = false;
  bool ApplyToSides = false;
  bool ApplyToEnd = false;
  TXlsxChartPictureFormat PictureFormat = TXlsxChartPictureFormat::Stretch;
  double PictureStackUnit = 0.0;

  std::unique_ptr<TXlsxChartPictureOptions> Clone() const { return std::make_unique<TXlsxChartPictureOptions>(*this); }
  const char* ClassName() const noexcept override { return "TXlsxChartPictureOptions"; }
};

// The floor, side wall or back wall of a 3-D chart.
class TXlsxChartSurface : public TDedoDivObject {
 public:
  ~TXlsxChartSurface() override;

  double Thickness = 0.0;  // as stated in the part
  IObjectProperties SpPr;
  std::unique_ptr<TXlsxChartPictureOptions> PictureOptions;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartSurface> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartSurface"; }
};

}  // namespace dedodiv
