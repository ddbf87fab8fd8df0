#pragma once
// The bases of every series of an xlsx chart: what all series share (index,
// order, name, shape properties; then categories, values, data-label range,
// data labels and data points) and the work the chart API needs of a series:
// building it from a public series and back, converting the formatting of
// single points to and from public series options, evaluating its
// references against the workbook as it stands, and passing every
// adjustment down to those references.
//
// SetValue parses every definition before it changes anything, so a text
// that does not parse leaves the series as it was. Values are always taken
// from the cells; the caches of the part are read only for literals. A
// literal of numbers keeps only numbers and errors as points (a text, a
// blank or a logical value is a missing point), and a literal is read back
// as at most max(points, 1,048,576) values: points past that are left out
// and reported to the trace.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_values.h"
#include "spreadsheet/chart/xlsx_chart_bases.h"

namespace dedodiv {

class IFormulaPrintCells;
class TChartErrorBars;
class TDrawingWorkbook;
struct TWState;

class TXlsxChartSerBase : public TDedoDivObject {
 public:
  ~TXlsxChartSerBase() override;

  int64_t Idx = 0;
  int64_t Order = 0;
  std::unique_ptr<TXlsxChartSerTx> Tx;
  IObjectProperties SpPr;
  std::unique_ptr<TFutureStorage> FutureStorage;

  // Copies every field, cloning what is owned.
  virtual void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const;
  // A new empty series of the same class.
  virtual std::unique_ptr<TXlsxChartSerBase> CreateInstance() const = 0;
  virtual void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                  TSheetInfo& sheetInfo);
  virtual void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo);
  virtual void ArrangeRenameTable(const UString& oldName, const UString& newName);
  virtual void ArrangeCopySheet(TSheetInfo& sheetInfo);
  virtual void ClearBoundsToExternalSheets();
  virtual void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo);
  virtual bool HasExternRefs() const;
  // A new public series describing this one; sheetIndex (from 1) is the
  // sheet the references are evaluated on.
  virtual IChartSeries GetValuesAndDefinition(TDrawingWorkbook* xls, IFormulaPrintCells* cells, int32_t sheetIndex,
                                              bool getDefinitions, bool getValues, bool getOptions,
                                              const TWState& wState, bool dataValuesHidden,
                                              int32_t chartOptionsIndex) = 0;
  // None here; bubble series give their sizes.
  virtual IChartBubbleSeries GetBubblesValuesAndDefinition(TDrawingWorkbook* xls, IFormulaPrintCells* cells,
                                                           int32_t sheetIndex, bool getDefinitions, bool getValues,
                                                           const TWState& wState, bool dataValuesHidden);
  // Rebuilds the series from a public one; a negative series index keeps
  // Idx and Order.
  virtual void SetValue(TDrawingWorkbook* xls, int32_t sheetIndex, const IChartSeries& series, int32_t seriesIndex) = 0;

  // CreateInstance, then CopyTo: the deep copy of any series.
  std::unique_ptr<TXlsxChartSerBase> BaseClone(bool diffWorkbook, TFunctionCache* functionCache) const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }

  // The text parsed as a reference formula on the sheet (from 1): every
  // reference three-dimensional, on that sheet when it names none. A text
  // that does not parse raises the parser's error.
  static std::unique_ptr<TXlsxChartFormulaRecord> GetFormula(TDrawingWorkbook* xls, int32_t sheetIndex,
                                                             const UString& text);
  // The formula's text; empty for none.
  static UString GetTextDefinition(const TXlsxChartFormulaRecord* formula, IFormulaPrintCells* cells,
                                   const TWState& wState);
  // New, empty shape properties when there are none.
  static void EnsureSpPr(IObjectProperties& props);
  const char* ClassName() const noexcept override { return "TXlsxChartSerBase"; }

 protected:
  // The name parsed from a public title definition: a reference for a text
  // that starts with "=" (blanks before it allowed), else the literal.
  static std::unique_ptr<TXlsxChartSerTx> MakeSerTx(TDrawingWorkbook* xls, int32_t sheetIndex,
                                                    const UString& definition);
};

// What a values source gives the public series.
struct TXlsxChartValValues {
  UString Definition;
  std::vector<TCellValue> Values;
  std::vector<UString> Formats;
  // The reference gave an array without columns.
  bool Hidden = false;
};

class TXlsxChartSerBaseWithAxis : public TXlsxChartSerBase {
 public:
  ~TXlsxChartSerBaseWithAxis() override;

  std::unique_ptr<TXlsxChartAxDataSource> Cat;
  std::unique_ptr<TXlsxChartNumDataSource> Val;
  // The cells whose texts the data labels may show.
  std::unique_ptr<TXlsxChartStrRef> DatalabelsRange;
  std::unique_ptr<TXlsxChartDLbls> DLbls;
  std::unique_ptr<TXlsxChartDPtList> DPts;

  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* functionCache) const override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          TSheetInfo& sheetInfo) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TSheetInfo& sheetInfo) override;
  void ArrangeRenameTable(const UString& oldName, const UString& newName) override;
  void ArrangeCopySheet(TSheetInfo& sheetInfo) override;
  void ClearBoundsToExternalSheets() override;
  void ArrangeCopyRange(int32_t rowOffset, int32_t colOffset, TSheetInfo& sheetInfo) override;
  bool HasExternRefs() const override;
  IChartSeries GetValuesAndDefinition(TDrawingWorkbook* xls, IFormulaPrintCells* cells, int32_t sheetIndex,
                                      bool getDefinitions, bool getValues, bool getOptions, const TWState& wState,
                                      bool dataValuesHidden, int32_t chartOptionsIndex) override;
  void SetValue(TDrawingWorkbook* xls, int32_t sheetIndex, const IChartSeries& series, int32_t seriesIndex) override;

  // Error bars: nothing here; series that carry them add them.
  virtual void LoadErrorBars(TChartSeries& series, TDrawingWorkbook* xls, int32_t sheetIndex, IFormulaPrintCells* cells,
                             const TWState& wState);
  virtual void SetErrorBars(TDrawingWorkbook* xls, int32_t sheetIndex, const TChartErrorBars* horizontalErrorBars,
                            const TChartErrorBars* verticalErrorBars);
  // The public options of the whole series (point -1).
  virtual std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const = 0;
  // The fill and line of options for the whole series into SpPr.
  virtual void SetDefaultSeriesOptions(const TChartSeriesOptions& options);
  virtual bool GetSeriesSmooth() const = 0;
  virtual void SetSeriesSmooth(bool value) = 0;

  // Replaces the data points by the points of the public options.
  void SetSeriesOptions(const TSeriesOptionsList& list);
  // One entry per data point numbered 0 to 2147483646, then the whole
  // series as -1.
  void GetSeriesOptions(TSeriesOptionsList& list) const;

  // A values source from a public definition (a reference, cache empty) or,
  // without one, from the values as literal numbers with their formats.
  static std::unique_ptr<TXlsxChartNumDataSource> GetNumRefOrLit(TDrawingWorkbook* xls, int32_t sheetIndex,
                                                                 const UString& definition,
                                                                 const std::vector<TCellValue>& values,
                                                                 const std::vector<UString>& formats);
  // The definition and values of a values source (the series' values or a
  // bubble series' sizes).
  static TXlsxChartValValues GetValValues(const TXlsxChartNumDataSource& source, TDrawingWorkbook* xls,
                                          IFormulaPrintCells* cells, int32_t sheetIndex, bool getDefinitions,
                                          bool getValues, const TWState& wState, bool dataValuesHidden,
                                          bool& squareDown);
  // The values of a literal: entry j the point whose idx is j, empty where
  // none is. A number cache gives its own format code for every entry.
  static std::vector<TCellValue> DataValues(const TXlsxChartNumData& cache, std::vector<UString>& formats);
  static std::vector<TCellValue> DataValues(const TXlsxChartStrData& cache);

  // The conversions between shape properties and public options, shared by
  // the series kinds.
  static IChartSeriesFillOptions GetFillOptions(const IObjectProperties& spPr, bool invertIfNegative);
  static IChartSeriesLineOptions GetLineOptions(const IObjectProperties& spPr);
  static std::unique_ptr<TChartSeriesMarkerOptions> GetMarkerOptions(const TXlsxChartMarker* marker);
  static std::unique_ptr<TChartSeriesPieOptions> GetPieOptions(const NullableInt64& explosion);
  // The fill and line of the options (when they carry them) into spPr,
  // creating it.
  static void SetFillAndLine(const TChartSeriesOptions& options, IObjectProperties& spPr);
  // A new marker from the options' marker options, when they carry them.
  static void SetMarkerOptions(const TChartSeriesOptions& options, std::unique_ptr<TXlsxChartMarker>& marker);
  static std::unique_ptr<TChartSeriesOptions> GetOneSeriesOption(bool smooth, int32_t pointNumber,
                                                                 const TXlsxChartDPt& point);
  const char* ClassName() const noexcept override { return "TXlsxChartSerBaseWithAxis"; }

 private:
  template <class F>
  void ForEachReference(F f) const;
};

}  // namespace dedodiv
