#pragma once
// What every chart object of the chart API shares, whatever the chart is
// stored as: the connection to the workbook and to the chart sheet (or the
// sheet part of an embedded chart) that holds it, the chart's default
// fonts, and the checks of arguments with their messages.
//
// The chart object keeps the sheet by its id and the chart by a token that
// expires when the chart is freed: after the chart's sheet is deleted the
// object never reaches the freed chart. Pictures and shapes on a chart live
// in the drawing of the chart's sheet: objects and pictures are counted,
// described, given text, added, read, cleared and deleted there (indexes
// count from 1 here, from 0 in the drawing); adding shapes is not part of
// the library yet and raises its not-implemented error.

#include <cstdint>
#include <memory>

#include "spreadsheet/chart/chart_fill_line.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/excel_chart_interface.h"
#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/core_enums.h"

namespace dedodiv {

class DAziZada;
class TCellList;
class TDrawing;
class TZozChart;
struct TSVGBlip;

class TXlsBaseChart : public IExcelChart {
 public:
  // chart may be none: the object is then not connected. With
  // ownsCellList the object frees cellList.
  TXlsBaseChart(DAziZada* workbook, TZozChart* chart, TCellList* cellList, bool ownsCellList);
  ~TXlsBaseChart() override;
  TXlsBaseChart(const TXlsBaseChart&) = delete;
  TXlsBaseChart& operator=(const TXlsBaseChart&) = delete;

  // --- Default fonts ---
  TZozChartFont Get_DefaultFont() override { return FDefaultFont; }
  // Always refused here.
  void Set_DefaultFont(const TZozChartFont& value) override;
  TZozChartFont Get_DefaultLabelFont() override { return FDefaultLabelFont; }
  TZozChartFont Get_DefaultAxisFont() override { return FDefaultAxisFont; }
  TZozChartFont Get_DefaultAxisTitleFont() override { return FDefaultAxisTitleFont; }
  TZozChartFont Get_DefaultTitleFont() override { return FDefaultTitleFont; }

  // --- Pictures and shapes on the chart ---
  std::shared_ptr<TShapeProperties> GetObjectProperties(int32_t objectIndex, bool getShapeOptions) override;
  void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const std::u16string& text) override;
  void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TRichString& text) override;
  void SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TDrawingRichString& text) override;
  void DeleteObject(int32_t objectIndex) override;
  void DeleteObject(int32_t objectIndex, const std::u16string& objectPath) override;
  void GetImage(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType, TStream& stream,
                bool usesObjectIndex) override;
  bool HasImageAlternate(int32_t imageIndex, const std::u16string& objectPath, bool usesObjectIndex) override;
  void GetImageAlternate(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType,
                         TStream& stream, bool usesObjectIndex) override;
  void AddImageAlternate(const std::vector<uint8_t>& data, const std::shared_ptr<TImageProperties>& properties,
                         const std::vector<uint8_t>& svg) override;
  std::shared_ptr<TImageProperties> GetImageProperties(int32_t imageIndex) override;
  std::shared_ptr<TImageProperties> GetImageProperties(int32_t imageIndex, bool usesObjectIndex,
                                                       const std::u16string& objectPath) override;
  void DeleteImage(int32_t imageIndex) override;
  void DeleteImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) override;
  std::u16string GetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath) override;
  void SetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath,
                          const TCellAddress& linkedCell) override;
  std::u16string ImageIndexToObjectPath(int32_t imageIndex) override;
  int32_t Get_ObjectCount() override;
  int32_t Get_ImageCount() override;
  void AddImage(const std::vector<uint8_t>& data, TXlsImgType imageType,
                const std::shared_ptr<TImageProperties>& properties) override;
  void AddImage(TStream& stream, TXlsImgType imageType, const std::shared_ptr<TImageProperties>& properties) override;
  void AddImage(const TUIImage& image, const std::shared_ptr<TImageProperties>& properties) override;
  void AddImage(const std::vector<uint8_t>& data, const std::shared_ptr<TImageProperties>& properties) override;
  void AddImage(TStream& stream, const std::shared_ptr<TImageProperties>& properties) override;
  void AddImage(const std::u16string& fileName, const std::shared_ptr<TImageProperties>& properties) override;
  void ClearImage(int32_t imageIndex) override;
  void ClearImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) override;
  int32_t AddAutoShape(const std::shared_ptr<IShapeProperties>& properties) override;

  // --- Checks ---
  // Raises ErrNotConnected ("There is no open file.") when the object has
  // no chart: made without one, or its chart went with its sheet.
  TZozChart& CheckConnected() const;
  // The 1-based value must lie in min..max: ErrInvalidValue2 when the list
  // is empty (max < min), ErrInvalidValue otherwise.
  static void CheckRange(int32_t value, int32_t min, int32_t max, TZozParam param);
  static void CheckRangeObjPath(const std::u16string& objectPath, int32_t value, int32_t min, int32_t max,
                                TZozParam param);
  void CheckRangeObjPathOrImageIndex(int32_t index, bool usesObjectIndex, const std::u16string& objectPath);

  DAziZada* Workbook() const { return FWorkbook; }
  const TGUID& CurrentSheet() const { return FCurrentSheet; }
  // The chart, or none when the object was made without one or the chart
  // has gone with its sheet.
  TZozChart* CurrentChart() const;
  // Made over a chart that has since been freed.
  bool ChartGone() const { return FWasConnected && !CurrentChart(); }
  // The 1-based index of the chart's sheet; 0 when it no longer exists.
  int32_t SheetIndex() const;
  TCellList* CellList() const { return FCellList; }

 protected:
  // Fills every default font still null, from the workbook's theme and
  // cell formats.
  void DoAfterConstruction(bool isXlsx);
  // What a series reads as once its chart is gone: #REF! for its title,
  // values and categories.
  static IChartSeries RefSeries();

  TZozChartFont FDefaultFont = TZozChartFont::Null();
  TZozChartFont FDefaultLabelFont = TZozChartFont::Null();
  TZozChartFont FDefaultAxisFont = TZozChartFont::Null();
  TZozChartFont FDefaultTitleFont = TZozChartFont::Null();
  TZozChartFont FDefaultAxisTitleFont = TZozChartFont::Null();
  double FVerticalFontScaling = 1.0;
  double FHorizontalFontScaling = 1.0;

 private:
  // The drawing of the chart's sheet, or none.
  static TDrawing* ChartDrawing(const TZozChart& chart);
  // The drawing holding the object at the index or path, after the checks;
  // ErrLoadingEscher when a path names an object of a chart without one.
  TDrawing& ObjectDrawing(int32_t objectIndex, const std::u16string& objectPath);
  // The same for a picture index (or, usesObjectIndex, an object index).
  TDrawing& PictureDrawing(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath);
  // What every AddImage form ends in: the picture joins the chart sheet's
  // drawing (the properties' rows and columns counting from 1).
  void AddImageToChart(const std::vector<uint8_t>& data, TXlsImgType imageType,
                       const std::shared_ptr<TImageProperties>& properties, const TSVGBlip& svg);

  DAziZada* FWorkbook;
  TGUID FCurrentSheet{};
  bool FWasConnected = false;
  std::weak_ptr<TZozChart> FChart;
  TCellList* FCellList;
  std::unique_ptr<TCellList> FOwnedCellList;
};

}  // namespace dedodiv
