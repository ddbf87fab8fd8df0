// The shared part of the chart objects: connection, default fonts, checks.

#include "spreadsheet/api/xls_base_chart.h"

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

TXlsBaseChart::TXlsBaseChart(DAziZada* workbook, TZozChart* chart, TCellList* cellList, bool ownsCellList)
    : FWorkbook(workbook), FWasConnected(chart != nullptr), FCellList(cellList) {
  if (chart) FChart = chart->AliveToken();
  if (ownsCellList) FOwnedCellList.reset(cellList);
  if (FWorkbook && FWorkbook->Get_ActiveSheet() > 0) FCurrentSheet = FWorkbook->Get_SheetID();
}

TXlsBaseChart::~TXlsBaseChart() = default;

TZozChart* TXlsBaseChart::CurrentChart() const {
  // The token's pointer stays valid for as long as the chart lives; only
  // whether it still lives is asked here.
  return FChart.expired() ? nullptr : FChart.lock().get();
}

int32_t TXlsBaseChart::SheetIndex() const {
  if (!FWorkbook || FWorkbook->Get_ActiveSheet() < 1) return 0;
  return FWorkbook->GetSheetIndexFromID(FCurrentSheet);
}

TZozChart& TXlsBaseChart::CheckConnected() const {
  TZozChart* chart = CurrentChart();
  if (!chart) TZozMessages::ThrowException(TZozErr::ErrNotConnected);
  return *chart;
}

void TXlsBaseChart::CheckRange(int32_t value, int32_t min, int32_t max, TZozParam param) {
  TExcelFile::CheckRange(value, min, max, param);
}

void TXlsBaseChart::CheckRangeObjPath(const std::u16string& objectPath, int32_t value, int32_t min, int32_t max,
                                      TZozParam param) {
  DAziZada::CheckRangeObjPath(objectPath, value, min, max, param);
}

void TXlsBaseChart::CheckRangeObjPathOrImageIndex(int32_t index, bool usesObjectIndex,
                                                  const std::u16string& objectPath) {
  if (usesObjectIndex)
    CheckRangeObjPath(objectPath, index, 1, Get_ObjectCount(), TZozParam::ImageIndex);
  else
    CheckRange(index, 1, Get_ImageCount(), TZozParam::ImageIndex);
}

void TXlsBaseChart::Set_DefaultFont(const TZozChartFont&) {
  throw EGeneralException(u"Setting the default font is not supported in xls files.");
}

IChartSeries TXlsBaseChart::RefSeries() {
  const TCellValue ref(TZozFormulaErrorValue::ErrRef);
  IChartSeries series = TChartSeries_Create();
  series->Set_TitleValue(ref);
  series->Set_DataValues({ref});
  series->Set_CategoriesValues({ref});
  return series;
}

void TXlsBaseChart::DoAfterConstruction(bool isXlsx) {
  // The theme's Dark1 colour as RGB, and the Latin face of its minor font.
  TExcelColor dark1;
  UString minorFace;
  if (FWorkbook && FWorkbook->Get_ActiveSheet() > 0) {
    dark1 = TExcelColor::FromUIColor(FWorkbook->GetColorTheme(TPrimaryThemeColor::Dark1).ToColor(FWorkbook));
    if (std::unique_ptr<TThemeFont> minor = FWorkbook->GetThemeFont(TFontScheme::Minor))
      minorFace = minor->Latin.TypefaceName(FWorkbook);
  }
  auto themed = [&](int32_t size20) {
    TZozChartFont font = TZozChartFont::Create(TZozFont::Create());
    font.FFont.FSize20 = size20;
    if (!minorFace.empty()) {
      font.FFont.FName = minorFace;
      font.FFont.FScheme = TFontScheme::Minor;
    }
    font.FFont.FStyle = TZozFontStyleSet();
    font.FFont.FColor = dark1;
    font.FScale = 1.0;
    return font;
  };
  if (FDefaultFont.IsNull()) FDefaultFont = themed(200);
  if (FDefaultLabelFont.IsNull()) FDefaultLabelFont = FDefaultFont;
  if (FDefaultAxisFont.IsNull()) {
    if (isXlsx) {
      FDefaultAxisFont = themed(200);
    } else {
      TZozFont normal = FWorkbook && FWorkbook->Get_ActiveSheet() > 0 ? FWorkbook->GetFormat(0).Font : TZozFont::Create();
      FDefaultAxisFont = TZozChartFont::Create(normal);
    }
    FDefaultAxisFont.FScale = 1.0;
  }
  if (FDefaultTitleFont.IsNull()) {
    FDefaultTitleFont = FDefaultFont;
    if (isXlsx) {
      FDefaultTitleFont.FFont.FSize20 = 360;
      FDefaultTitleFont.FFont.FStyle = TZozFontStyleSet({TZozFontStyles::Bold});
    }
  }
  if (FDefaultAxisTitleFont.IsNull()) {
    FDefaultAxisTitleFont = FDefaultAxisFont;
    if (isXlsx) FDefaultAxisTitleFont.FFont.FStyle = TZozFontStyleSet({TZozFontStyles::Bold});
  }
}

// --- Pictures and shapes ---
// Objects are counted, described, given text and deleted in the drawing of
// the chart's sheet. The picture operations and adding shapes are not part
// of the library yet: each checks its connection and arguments as far as it
// can and then raises the not-implemented error naming the operation.

void TXlsBaseChart::RaiseNoDrawing(const char16_t* operation) {
  XlsMessages::ThrowException(TXlsErr::ErrNotImplemented, {UString(operation)});
}

TDrawing* TXlsBaseChart::ChartDrawing(const TZozChart& chart) {
  return chart.Notes ? chart.Notes->Drawing.get() : nullptr;
}

int32_t TXlsBaseChart::Get_ObjectCount() {
  const TDrawing* drawing = ChartDrawing(CheckConnected());
  return drawing ? drawing->Get_ObjectCount() : 0;
}

int32_t TXlsBaseChart::Get_ImageCount() {
  const TDrawing* drawing = ChartDrawing(CheckConnected());
  const TEscherDwgCache* cache = drawing ? drawing->DwgCache() : nullptr;
  return cache && cache->Blip ? cache->Blip->ImageCount() : 0;
}

std::shared_ptr<TShapeProperties> TXlsBaseChart::GetObjectProperties(int32_t objectIndex, bool getShapeOptions) {
  TZozChart& chart = CheckConnected();
  CheckRange(objectIndex, 1, Get_ObjectCount(), TZozParam::ObjectIndex);
  return ChartDrawing(chart)->GetObjectProperties(FWorkbook, nullptr, objectIndex - 1, UString(), getShapeOptions);
}

TDrawing& TXlsBaseChart::ObjectDrawing(int32_t objectIndex, const std::u16string& objectPath) {
  TZozChart& chart = CheckConnected();
  CheckRangeObjPath(objectPath, objectIndex, 1, Get_ObjectCount(), TZozParam::ObjectIndex);
  // A path skips the index check, so the chart may have no drawing.
  TDrawing* drawing = ChartDrawing(chart);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return *drawing;
}

void TXlsBaseChart::SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const std::u16string& text) {
  ObjectDrawing(objectIndex, objectPath)
      .SetObjectText(FWorkbook, nullptr, objectIndex - 1, objectPath, TRichString(), TDrawingRichString::Create(text),
                     TDrawing::PlainTextKind, nullptr);
}

void TXlsBaseChart::SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TRichString& text) {
  ObjectDrawing(objectIndex, objectPath)
      .SetObjectText(FWorkbook, nullptr, objectIndex - 1, objectPath, text, TDrawingRichString::Null(),
                     TDrawing::RichTextKind, nullptr);
}

void TXlsBaseChart::SetObjectText(int32_t objectIndex, const std::u16string& objectPath,
                                  const TDrawingRichString& text) {
  ObjectDrawing(objectIndex, objectPath)
      .SetObjectText(FWorkbook, nullptr, objectIndex - 1, objectPath, TRichString(), text, TDrawing::DrawingTextKind,
                     nullptr);
}

void TXlsBaseChart::DeleteObject(int32_t objectIndex) {
  TZozChart& chart = CheckConnected();
  CheckRange(objectIndex, 1, Get_ObjectCount(), TZozParam::ObjectIndex);
  ChartDrawing(chart)->DeleteObject(objectIndex - 1);
}

void TXlsBaseChart::DeleteObject(int32_t objectIndex, const std::u16string& objectPath) {
  ObjectDrawing(objectIndex, objectPath).DeleteObject(objectIndex - 1, objectPath);
}

void TXlsBaseChart::GetImage(int32_t, const std::u16string&, TXlsImgType&, TStream&, bool) {
  CheckConnected();
  RaiseNoDrawing(u"TDrawing.GetDrawingFromStream");
}

bool TXlsBaseChart::HasImageAlternate(int32_t, const std::u16string&, bool) {
  CheckConnected();
  RaiseNoDrawing(u"TDrawing.HasImageAlternate");
}

void TXlsBaseChart::GetImageAlternate(int32_t, const std::u16string&, TXlsImgType& imageType, TStream&, bool) {
  imageType = TXlsImgType::Unknown;
  CheckConnected();
  RaiseNoDrawing(u"TDrawing.GetDrawingFromStream");
}

void TXlsBaseChart::AddImageAlternate(const std::vector<uint8_t>&, const std::shared_ptr<TImageProperties>&,
                                      const std::vector<uint8_t>&) {
  CheckConnected();
  RaiseNoDrawing(u"TZozChart.AddImage");
}

std::shared_ptr<TImageProperties> TXlsBaseChart::GetImageProperties(int32_t imageIndex) {
  return GetImageProperties(imageIndex, false, std::u16string());
}

std::shared_ptr<TImageProperties> TXlsBaseChart::GetImageProperties(int32_t, bool, const std::u16string&) {
  CheckConnected();
  RaiseNoDrawing(u"TDrawing.GetImageProperties");
}

void TXlsBaseChart::DeleteImage(int32_t imageIndex) { DeleteImage(imageIndex, false, std::u16string()); }

void TXlsBaseChart::DeleteImage(int32_t, bool, const std::u16string&) {
  CheckConnected();
  RaiseNoDrawing(u"TZozChart.DeleteImage");
}

std::u16string TXlsBaseChart::GetShapeLinkedCell(int32_t, const std::u16string&) {
  CheckConnected();
  RaiseNoDrawing(u"TDrawing.GetObjectLinkedCell");
}

void TXlsBaseChart::SetShapeLinkedCell(int32_t, const std::u16string&, const TCellAddress&) {
  CheckConnected();
  RaiseNoDrawing(u"TDrawing.SetObjectLinkedCell");
}

std::u16string TXlsBaseChart::ImageIndexToObjectPath(int32_t) {
  CheckConnected();
  RaiseNoDrawing(u"TDrawing.ImageIndexToObjectPath");
}

void TXlsBaseChart::AddImage(const std::vector<uint8_t>&, TXlsImgType, const std::shared_ptr<TImageProperties>&) {
  CheckConnected();
  RaiseNoDrawing(u"TZozChart.AddImage");
}

void TXlsBaseChart::AddImage(TStream&, TXlsImgType, const std::shared_ptr<TImageProperties>&) {
  CheckConnected();
  RaiseNoDrawing(u"TZozChart.AddImage");
}

void TXlsBaseChart::AddImage(const TUIImage&, const std::shared_ptr<TImageProperties>&) {
  CheckConnected();
  RaiseNoDrawing(u"TZozChart.AddImage");
}

void TXlsBaseChart::AddImage(const std::vector<uint8_t>&, const std::shared_ptr<TImageProperties>&) {
  CheckConnected();
  RaiseNoDrawing(u"TZozChart.AddImage");
}

void TXlsBaseChart::AddImage(TStream&, const std::shared_ptr<TImageProperties>&) {
  CheckConnected();
  RaiseNoDrawing(u"TZozChart.AddImage");
}

void TXlsBaseChart::AddImage(const std::u16string&, const std::shared_ptr<TImageProperties>&) {
  CheckConnected();
  RaiseNoDrawing(u"TZozChart.AddImage");
}

void TXlsBaseChart::ClearImage(int32_t imageIndex) { ClearImage(imageIndex, false, std::u16string()); }

void TXlsBaseChart::ClearImage(int32_t, bool, const std::u16string&) {
  CheckConnected();
  RaiseNoDrawing(u"TDrawing.ClearImage");
}

int32_t TXlsBaseChart::AddAutoShape(const std::shared_ptr<IShapeProperties>&) {
  CheckConnected();
  RaiseNoDrawing(u"TZozChart.AddAutoShape");
}

}  // namespace dedodiv
