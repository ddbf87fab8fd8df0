#pragma once
// Writing the chart model as a chart part (root "chartSpace"), in the order
// and with the omissions the schema asks for.
//
// Every reference is printed from its tokens as its cells now stand; with a
// workbook, each cache is computed anew from the cells (and a category
// reference is written as string, number or multi-level reference by what
// its cells now hold); without one, the caches are written as read. A
// reference whose text did not parse is written back as read with its
// cache. Literal data is always written as stored.
//
// Values outside the schema's ranges are brought into them: angles, sizes
// and percentages are clamped, and a style outside 1-48 and 101-148 is
// written as 2. More than 255 series in one group raise ErrTooManySeries.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/core/nullable.h"

namespace dedodiv {

class IFormulaPrintGlobals;
class TChartRangeCache;
class TDrawingWorkbook;
class TOpenXmlWriter;
class TXlsxChartSpace;
class TXlsxChartChartRecord;
class TXlsxChartTitle;
class TXlsxChartTx;
class TXlsxChartSerTx;
class TXlsxChartLayout;
class TXlsxChartStrRef;
class TXlsxChartNumRef;
class TXlsxChartRef;
class TXlsxChartFormulaRecord;
class TXlsxChartAxDataSource;
class TXlsxChartNumDataSource;
class TXlsxChartPlotArea;
class TXlsxChartDefinition;
class TXlsxChartSerBase;
class TXlsxChartAxis;
class TXlsxChartLegend;
class TXlsxChartDLbls;
class TXlsxChartDLbl;
class TXlsxChartMarker;
class TXlsxChartSurface;
class TXlsxChartPictureOptions;
class TXlsxChartTrendline;
class TXlsxChartErrBars;
class TXlsxChartUpDownBars;
class TXlsxChartDPtList;
class TFutureStorage;
struct TXlsxChartDLblShared;
struct TXlsxChartNumFmt;
struct TChartValueAndFormat;
struct TChartLineValues;

class TXlsxChartWriter {
 public:
  // xls and sheet (1-based) are the workbook and sheet the references are
  // evaluated in; a null xls writes the caches as stored. print names the
  // sheets and names of the workbook for the formula texts.
  TXlsxChartWriter(TOpenXmlWriter& dataStream, TDrawingWorkbook* xls, int32_t sheet, IFormulaPrintGlobals* print);

  TOpenXmlWriter& DataStream;
  TDrawingWorkbook* xls;
  int32_t Sheet;
  IFormulaPrintGlobals* Print;
  // The chart's user-shape part: when set, "userShapes" relates the chart
  // part to it in place of a userShapes element kept as read. The caller
  // writes the part.
  UString UserShapesUri;
  // The references evaluated for the charts of the save so far, shared by
  // their writers; none evaluates each reference where it is written.
  TChartRangeCache* Ranges = nullptr;

  // Whether the chart space keeps a userShapes element as read.
  static bool KeepsUserShapes(const TXlsxChartSpace& chartSpace);

  // The whole part into the part the package writer has open.
  void WriteChartPart(const TXlsxChartSpace& chartSpace);
  void WriteChartSpace(const TXlsxChartSpace& chartSpace);
  void WriteChart(const TXlsxChartChartRecord& chart);
  void WriteTitle(const TXlsxChartTitle* title);
  void WriteTx(const TXlsxChartTx* tx);
  void WriteLayout(const TXlsxChartLayout* layout, bool always, bool onlyPos = false);
  void WritePlotArea(const TXlsxChartPlotArea& plotArea);
  void WriteLegend(const TXlsxChartLegend* legend);

  // References and caches.
  void WriteF(const TXlsxChartFormulaRecord* f, std::u16string_view prefix = {});
  void WriteStrRef(const TXlsxChartStrRef& ref);
  void WriteNumRef(const TXlsxChartNumRef& ref);
  void WriteAxDataSource(std::u16string_view name, const TXlsxChartAxDataSource* source);
  void WriteNumDataSource(std::u16string_view name, const TXlsxChartNumDataSource* source);
  void WriteSerTx(const TXlsxChartSerTx* tx);

  // Value leaves.
  void WriteChartBool(std::u16string_view name, bool value);
  void WriteChartBool(std::u16string_view name, const NullableBoolean& value);
  void WriteChartDouble(std::u16string_view name, double value);
  void WriteChartLong(std::u16string_view name, int64_t value);
  void WriteChartInt(std::u16string_view name, int64_t value, int64_t min, int64_t max);
  void WriteChartPercent(std::u16string_view name, double fraction, int64_t min, int64_t max);
  void WriteChartVal(std::u16string_view name, std::u16string_view word);

  // The number text of a cache point or a value leaf.
  static UString NumberText(double value);
  // The same text written into a buffer, for the numbers most points hold
  // (whole numbers below 1E14, and numbers of at most 15 significant digits
  // from 1E-3 to 1E14); 0 for the others, which only NumberText writes.
  static size_t NumberText(double value, std::span<char16_t, 24> out);

 private:
  void WriteSeriesDefinition(const TXlsxChartDefinition& group);
  void WriteSeries(const TXlsxChartDefinition& group, const TXlsxChartSerBase& ser);
  void WriteDPts(const TXlsxChartDPtList* points, bool invertAlways);
  void WriteTrendline(const TXlsxChartTrendline* trendline);
  void WriteErrBars(const TXlsxChartErrBars& errBars);
  void WriteUpDownBars(const TXlsxChartUpDownBars* bars);
  void WriteSerExtLst(const TXlsxChartSerBase& ser);
  void WriteDLbls(const TXlsxChartDLbls* labels, bool seriesFlavour, bool plainLeaderLines);
  void WriteDLbl(const TXlsxChartDLbl& label);
  void WriteDLblShared(const TXlsxChartDLblShared& shared, bool writeDefaults);
  void WriteDLblSharedExt(const TXlsxChartDLblShared& shared);
  void WriteNumFmt(const TXlsxChartNumFmt& format);
  void WriteMarker(const TXlsxChartMarker* marker);
  void WriteSurface(std::u16string_view name, const TXlsxChartSurface* surface);
  void WritePictureOptions(const TXlsxChartPictureOptions* options);
  void WriteAxis(const TXlsxChartAxis& axis);
  void WriteStyle(int32_t style);
  void WriteExtLst(const TFutureStorage* storage);
  void WriteKeptRef(const TXlsxChartRef& ref);
  void WriteStrCache(std::u16string_view name, const TXlsxChartStrRef& ref, std::u16string_view prefix = {});
  void WriteNumCache(std::u16string_view name, const TXlsxChartNumRef& ref);
  void WriteRefreshedCache(std::u16string_view name, std::u16string_view prefix, const TChartValueAndFormat& values,
                           bool numeric, bool multiLevel);
  bool Refreshes(const TXlsxChartFormulaRecord* f) const;
  // The text of a reference as "f" holds it.
  UString FormulaText(const TXlsxChartFormulaRecord* f) const;
  // Ranges, else a cache that keeps nothing, made in none.
  TChartRangeCache& RangeCache(std::optional<TChartRangeCache>& none);
  TChartValueAndFormat GetValues(const TXlsxChartFormulaRecord& f, bool multiLevel);
  // The values of a reference along one row or one column, as evaluated;
  // none for any other (a block, one value, nothing).
  std::optional<TChartLineValues> GetLineValues(const TXlsxChartFormulaRecord& f);
  // The number cache of such a reference, as WriteRefreshedCache writes it
  // from GetValues, without a text or a value made a point.
  void WriteLineNumCache(const TChartLineValues& line, const TXlsxChartFormulaRecord& f);
  // One point of a number cache: "pt" with its idx and "v". The markup of
  // such points waits in FPointMarkup until FlushPoints writes it, which
  // must come before anything else is written.
  void WriteNumberPoint(int64_t idx, double number);
  void FlushPoints();
  void StartElement(std::u16string_view name, bool always);
  void EndElement();

  // The markup of the points not yet written, in the same room for every
  // cache, written whenever it holds a piece of this many units.
  static constexpr size_t kPointMarkupPiece = 16384;
  UString FPointMarkup;
};

}  // namespace dedodiv
