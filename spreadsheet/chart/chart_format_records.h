#pragma once
// The format records of a BIFF8 chart: how lines, areas, markers, pie
// slices, error bars and boxes are drawn (LINEFORMAT, AREAFORMAT, GELFRAME,
// FRAME, SHAPEPROPSSTREAM, MARKERFORMAT, PIEFORMAT, SERFMT, DATAFORMAT,
// SERAUXERRBAR), with their conversions into the public line, fill and
// frame options, and the checksum that ties DrawingML shape properties to
// the legacy formatting beside them.
//
// The data bytes are each record's whole state and are written back as
// read, except LINEFORMAT, which normalises its automatic-colour flag and
// palette index once, at load. Accessors read fields at fixed offsets and
// raise ErrExcelInvalid when the record is too short for the field.
//
// SHAPEPROPSSTREAM carries its DrawingML as XML text, read on first use by
// the reader the DrawingML layer registers (SetChartShapePropsReader).

#include <cstdint>
#include <memory>
#include <span>

#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_group_options.h"
#include "spreadsheet/chart/chart_plot_options.h"
#include "spreadsheet/chart/chart_records.h"
#include "spreadsheet/chart/chart_text_options.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_arrow.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

class TDrawingWorkbook;
class TChartSeriesMarkerOptions;
class TEscherOPTRecord;

namespace XlrChart {
constexpr uint16_t LINEFORMAT = 0x1007;
constexpr uint16_t MARKERFORMAT = 0x1009;
constexpr uint16_t AREAFORMAT = 0x100A;
constexpr uint16_t PIEFORMAT = 0x100B;
constexpr uint16_t FRAME = 0x1032;
constexpr uint16_t SERAUXTREND = 0x104B;
constexpr uint16_t SERAUXERRBAR = 0x105B;
constexpr uint16_t SERFMT = 0x105D;
constexpr uint16_t GELFRAME = 0x1066;
constexpr uint16_t SHAPEPROPSSTREAM = 0x08A4;
}  // namespace XlrChart

// The meaning of a DrawingML properties record by the kind of its parent.
enum class TObjectOptContextSeries : int32_t { Unknown = 0, Series = 1, Markers = 2 };
enum class TObjectOptContextAxis : int32_t {
  Unknown = 0,
  Axis = 1,
  MajorGridLines = 2,
  MinorGridLines = 3,
  WallsOrFloors = 4
};
enum class TObjectOptContextOther : int32_t { Unknown = 0, DropLines = 1, HiLoLines = 2, LeaderLines = 3, SeriesLines = 4 };

// The checksum of the Office shared data structures (MsoCrc32Compute).
struct TDrawingCRC {
  TDrawingCRC() = delete;
  // The 256 entries of its table, built once.
  static const uint32_t* Cache();
  static uint32_t CRC(uint32_t initialValue, std::span<const uint8_t> bytes);
};

class TChartLineFormatRecord : public TxChartBaseRecord {
 public:
  // Normalises the bytes: the automatic-colour flag (bit 3 of the flags)
  // and palette index 77 are made to agree. A record too short for both
  // fields stays as read.
  TChartLineFormatRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& chain);
  TChartLineFormatRecord(int32_t id, TBytes data);

  int32_t Get_LineColor() const { return int32_t(FieldCardinal(0)); }
  int32_t Get_LineStyle() const { return FieldWord(4); }
  int32_t Get_WeightRaw() const { return FieldWord(6); }
  // The width in EMU: hairline 3175, narrow 12700, medium 25400, wide
  // 38100; any other weight narrow.
  int32_t Get_Weight() const;
  int32_t Get_Flags() const { return FieldWord(8); }
  int32_t Get_LineColorIndex() const { return FieldWord(10); }
  // Solid for the plain, none and grey styles and any unknown one.
  static TLineDashing GetDashStyle(TChartLineStyle style);
  // The line in the stored colour, width and dashing; style 5 has no line.
  IChartLineOptions GetLineFormat() const;
  // The same line, automatic colours from flag bit 0.
  IChartSeriesLineOptions GetSeriesLineFormat() const;
  // The shape line both conversions wrap.
  IShapeLine GetShapeLine() const;

 protected:
  DEDODIV_CHART_CLONE(TChartLineFormatRecord)

 private:
  void Normalize();
};

class TChartAreaFormatRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_ForeColor() const { return int32_t(FieldCardinal(0)); }
  int32_t Get_BackColor() const { return int32_t(FieldCardinal(4)); }
  int32_t Get_Pattern() const { return FieldWord(8); }
  int32_t Get_Flags() const { return FieldWord(10); }
  bool Get_FrameRoundedCorners() const { return (FieldByte(10) & 0x02) != 0; }

 protected:
  DEDODIV_CHART_CLONE(TChartAreaFormatRecord)
};

// A property table of the Office Drawing format (the fill of the element)
// whose body may run on into the records after the GELFRAME.
class TChartGelFrameRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  // The table assembled from this record, at index of list, and as many of
  // the plain records after it as its body needs; index ends on the last
  // record read. The body grows only with the bytes the records hold: a
  // table that runs past the list raises ErrLoadingEscher.
  std::unique_ptr<TEscherOPTRecord> ShapeProperties(const TChartRecordList& list, int32_t& index) const;

 protected:
  DEDODIV_CHART_CLONE(TChartGelFrameRecord)
};

class TChartFrameRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t OptionFlags() const { return FieldWord(2); }
  // The border, fill and corners the children give; defaultLine says
  // whether a DrawingML record without a line of its own draws one.
  IChartFrameOptions GetFrameOptions(TDrawingWorkbook* workbook, bool defaultLine) const;
  // The same from any child list (drop bars hold their formats directly).
  static IChartFrameOptions GetFrameOptions(TDrawingWorkbook* workbook, const TChartRecordList* children,
                                            bool defaultLine);

 protected:
  DEDODIV_CHART_CLONE(TChartFrameRecord)
};

// Reads the spPr element a SHAPEPROPSSTREAM record carries.
using TChartShapePropsReader = IObjectProperties (*)(std::span<const uint8_t> xml, TDrawingWorkbook* workbook);
// Installed by the DrawingML layer; without one, reading the XML of a record
// raises ErrNotImplemented.
void SetChartShapePropsReader(TChartShapePropsReader reader);
TChartShapePropsReader GetChartShapePropsReader();

class TChartShapePropsStreamRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;

  // Reads context and XML once; a failure leaves the record read (later
  // calls do not try again) with both automatic flags set.
  void Parse(TDrawingWorkbook* workbook);
  TObjectOptContextSeries ObjectContextSeries(TDrawingWorkbook* workbook);
  TObjectOptContextAxis ObjectContextAxis(TDrawingWorkbook* workbook);
  TObjectOptContextOther ObjectContextOther(TDrawingWorkbook* workbook);
  bool HasAutoFillColors(TDrawingWorkbook* workbook);
  bool HasAutoLineColors(TDrawingWorkbook* workbook);
  IObjectProperties ObjProps(TDrawingWorkbook* workbook);
  // The style of the properties' line, or none.
  ILineStylePtr FillLine(TDrawingWorkbook* workbook);
  // The style of the properties' fill, or none. A fill that only names a
  // theme style gives none here.
  IFillStylePtr Fill(TDrawingWorkbook* workbook);
  // Border and fill of the marker from the properties.
  void FillMarker(TChartSeriesMarkerOptions* markerOptions, TDrawingWorkbook* workbook);
  // The checksum of data equals the one stored at 16.
  bool CheckCRC(std::span<const uint8_t> data) const;
  // What the checksum covers: 8 bytes of the line, and 9 of the area when
  // there is an area with its automatic flag clear and no GELFRAME.
  static TBytes CheckSumData(const TChartLineFormatRecord& line, const TChartAreaFormatRecord* area,
                             bool hasGelFrame);

  bool Parsed() const { return FParsed; }

 protected:
  // The copy keeps the parse state and shares the parsed properties.
  std::unique_ptr<TChartBaseRecord> MemberwiseClone() const override;

 private:
  bool FParsed = false;
  bool FHasAutoFillColors = false;
  bool FHasAutoLineColors = false;
  IObjectProperties FObjProps;
  int32_t FObjectContext = 0;
};

class TChartMarkerFormatRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_ForeColor() const { return int32_t(FieldCardinal(0) & 0xFFFFFF); }
  int32_t Get_BackColor() const { return int32_t(FieldCardinal(4) & 0xFFFFFF); }
  int32_t Get_MarkerType() const { return FieldWord(8); }
  int32_t Get_Flags() const { return FieldWord(10); }
  int32_t Get_MarkerSize() const { return FieldWord(16); }
  // The border: a solid narrow line of the foreground colour.
  IChartLineOptions GetLineOptions() const;

 protected:
  DEDODIV_CHART_CLONE(TChartMarkerFormatRecord)
};

class TChartPieFormatRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_PercentSliceDistance() const { return FieldWord(0); }

 protected:
  DEDODIV_CHART_CLONE(TChartPieFormatRecord)
};

class TChartSerFmtRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  int32_t Get_Flags() const { return FieldWord(0); }

 protected:
  DEDODIV_CHART_CLONE(TChartSerFmtRecord)
};

class TChartDataFormatRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  // -1 for the whole series.
  int32_t Get_PointNumber() const;
  int32_t Get_SeriesIndex() const { return FieldWord(2); }
  void Set_SeriesIndex(int32_t value);
  int32_t Get_SeriesNumber() const { return FieldWord(4); }

 protected:
  DEDODIV_CHART_CLONE(TChartDataFormatRecord)
};

class TChartSerAuxErrBarRecord : public TxChartBaseRecord {
 public:
  using TxChartBaseRecord::TxChartBaseRecord;
  TChartErrorBarDirection Get_Direction() const;
  TChartErrorBarBarType Get_BarType() const;
  TChartErrorBarErrorType Get_ErrorType() const { return TChartErrorBarErrorType(FieldByte(1)); }
  bool Get_IsTShaped() const { return FieldByte(2) != 0; }
  double Get_NumValue() const { return FieldDouble(4); }

 protected:
  DEDODIV_CHART_CLONE(TChartSerAuxErrBarRecord)
};

// The trendline a SERAUXTREND record (kept as a generic chart record)
// describes, drawn with line. Data: the kind (0 polynomial, which order 1
// makes linear; 1 exponential; 2 logarithmic; 3 power; 4 moving average),
// the order or period, the intercept (NaN when it is computed), the
// equation and R-squared flags, and how far the line runs forward and
// backward. A kind the records do not name, or a record too short for its
// fields, raises ErrExcelInvalid.
IChartTrendline TrendlineOfSerAuxTrend(const TChartBaseRecord& record, IChartLineOptions line);

}  // namespace dedodiv
