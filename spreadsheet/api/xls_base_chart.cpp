// The shared part of the chart objects: connection, default fonts, checks.

#include "spreadsheet/api/xls_base_chart.h"

#include "platform/utf.h"
#include "spreadsheet/api/chart_sheets.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawing/ui_image.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet_auto_shapes.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/apivalues/image_properties.h"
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
// Objects and pictures live in the drawing of the chart's sheet: counted,
// described, given text, added, read, cleared and deleted there.

namespace {
constexpr int32_t PictureOption = 260;
}  // namespace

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
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  ObjectDrawing(objectIndex, objectPath)
      .SetObjectText(FWorkbook, nullptr, objectIndex - 1, objectPath, TRichString(), TDrawingRichString::Create(text),
                     TDrawing::PlainTextKind, nullptr);
}

void TXlsBaseChart::SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TRichString& text) {
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  ObjectDrawing(objectIndex, objectPath)
      .SetObjectText(FWorkbook, nullptr, objectIndex - 1, objectPath, text, TDrawingRichString::Null(),
                     TDrawing::RichTextKind, nullptr);
}

void TXlsBaseChart::SetObjectText(int32_t objectIndex, const std::u16string& objectPath,
                                  const TDrawingRichString& text) {
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  ObjectDrawing(objectIndex, objectPath)
      .SetObjectText(FWorkbook, nullptr, objectIndex - 1, objectPath, TRichString(), text, TDrawing::DrawingTextKind,
                     nullptr);
}

void TXlsBaseChart::DeleteObject(int32_t objectIndex) {
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  TZozChart& chart = CheckConnected();
  CheckRange(objectIndex, 1, Get_ObjectCount(), TZozParam::ObjectIndex);
  ChartDrawing(chart)->DeleteObject(objectIndex - 1);
}

void TXlsBaseChart::DeleteObject(int32_t objectIndex, const std::u16string& objectPath) {
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  ObjectDrawing(objectIndex, objectPath).DeleteObject(objectIndex - 1, objectPath);
}

TDrawing& TXlsBaseChart::PictureDrawing(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) {
  TZozChart& chart = CheckConnected();
  CheckRangeObjPathOrImageIndex(imageIndex, usesObjectIndex, objectPath);
  // A path skips the index check, so the chart may have no drawing.
  TDrawing* drawing = ChartDrawing(chart);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return *drawing;
}

void TXlsBaseChart::GetImage(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType,
                             TStream& stream, bool usesObjectIndex) {
  PictureDrawing(imageIndex, usesObjectIndex, objectPath)
      .GetDrawingFromStream(imageIndex - 1, objectPath, &stream, imageType, usesObjectIndex, PictureOption, false,
                            false);
}

bool TXlsBaseChart::HasImageAlternate(int32_t imageIndex, const std::u16string& objectPath, bool usesObjectIndex) {
  return PictureDrawing(imageIndex, usesObjectIndex, objectPath)
      .HasImageAlternate(imageIndex - 1, objectPath, usesObjectIndex);
}

void TXlsBaseChart::GetImageAlternate(int32_t imageIndex, const std::u16string& objectPath, TXlsImgType& imageType,
                                      TStream& stream, bool usesObjectIndex) {
  imageType = TXlsImgType::Unknown;
  PictureDrawing(imageIndex, usesObjectIndex, objectPath)
      .GetDrawingFromStream(imageIndex - 1, objectPath, &stream, imageType, usesObjectIndex, PictureOption, false,
                            true);
}

void TXlsBaseChart::AddImageToChart(const std::vector<uint8_t>& data, TXlsImgType imageType,
                                    const std::shared_ptr<TImageProperties>& properties, const TSVGBlip& svg) {
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  TZozChart& chart = CheckConnected();
  // The drawing counts rows and columns from 0.
  const IImageProperties props = properties ? properties->Dec() : nullptr;
  const UString shapeName = props ? props->FShapeName : UString();
  const int32_t sheetIndex = SheetIndex() - 1;
  TDrawing* drawing = ChartDrawing(chart);
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  drawing->AddImage(FWorkbook, data, imageType, props.get(), false, shapeName, &chart, sheetIndex, nullptr, false,
                    TImageUtils::GetJPEGOrientation(data), svg);
}

void TXlsBaseChart::AddImageAlternate(const std::vector<uint8_t>& data,
                                      const std::shared_ptr<TImageProperties>& properties,
                                      const std::vector<uint8_t>& svg) {
  const TSVGBlip svgBlip = svg.empty() ? TSVGBlip::Get_Empty() : TSVGBlip::Create(svg, UString(), u"image/svg+xml");
  AddImageToChart(data, TXlsImgType::Png, properties, svgBlip);
}

std::shared_ptr<TImageProperties> TXlsBaseChart::GetImageProperties(int32_t imageIndex) {
  return GetImageProperties(imageIndex, false, std::u16string());
}

std::shared_ptr<TImageProperties> TXlsBaseChart::GetImageProperties(int32_t imageIndex, bool usesObjectIndex,
                                                                    const std::u16string& objectPath) {
  TDrawing& drawing = PictureDrawing(imageIndex, usesObjectIndex, objectPath);
  IImageProperties props = drawing.GetImageProperties(FWorkbook, imageIndex - 1, usesObjectIndex, objectPath);
  // Rows and columns count from 1 here.
  if (props) props->IncNoCopy();
  return props;
}

void TXlsBaseChart::DeleteImage(int32_t imageIndex) { DeleteImage(imageIndex, false, std::u16string()); }

void TXlsBaseChart::DeleteImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) {
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  PictureDrawing(imageIndex, usesObjectIndex, objectPath).DeleteImage(imageIndex - 1, usesObjectIndex, objectPath);
}

std::u16string TXlsBaseChart::GetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath) {
  TDrawing& drawing = ObjectDrawing(objectIndex, objectPath);
  if (!FWorkbook) TZozMessages::ThrowException(TZozErr::ErrNotConnected);
  TWorkbookPrintGlobals globals(FWorkbook->Workbook().Globals());
  return drawing.GetShapeLinkFormula(objectIndex - 1, objectPath, &globals);
}

void TXlsBaseChart::SetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath,
                                       const TCellAddress& linkedCell) {
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  TDrawing& drawing = ObjectDrawing(objectIndex, objectPath);
  // An address without value unlinks the text.
  const UString formula = linkedCell.HasValue() ? linkedCell.CellRef() : UString();
  drawing.SetShapeLinkAndGetNewFieldId(FWorkbook, SheetIndex() - 1, formula, objectIndex - 1, objectPath);
}

std::u16string TXlsBaseChart::ImageIndexToObjectPath(int32_t imageIndex) {
  TZozChart& chart = CheckConnected();
  CheckRange(imageIndex, 1, Get_ImageCount(), TZozParam::ImageIndex);
  return ChartDrawing(chart)->ImageIndexToObjectPath(imageIndex - 1);
}

void TXlsBaseChart::AddImage(const std::vector<uint8_t>& data, TXlsImgType imageType,
                             const std::shared_ptr<TImageProperties>& properties) {
  AddImageToChart(data, imageType, properties, TSVGBlip::Get_Empty());
}

namespace {

// A memory stream's whole content; of another stream, `count` bytes from its
// position (count < 0: up to its end).
std::vector<uint8_t> ChartPictureBytes(TStream& stream, bool toEnd) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) return memory->Data();
  const int64_t size = stream.Size();
  const int64_t count = toEnd ? size - stream.Position() : size;
  if (count <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  stream.ReadAll(bytes.data(), count);
  return bytes;
}

}  // namespace

void TXlsBaseChart::AddImage(TStream& stream, TXlsImgType imageType,
                             const std::shared_ptr<TImageProperties>& properties) {
  AddImage(ChartPictureBytes(stream, false), imageType, properties);
}

void TXlsBaseChart::AddImage(const TUIImage& image, const std::shared_ptr<TImageProperties>& properties) {
  TMemoryStream stream;
  const bool jpeg = image.Get_RawFormat() == TXlsImgType::Jpeg;
  const TXlsImgType type = jpeg ? TXlsImgType::Jpeg : TXlsImgType::Png;
  const_cast<TUIImage&>(image).Save(stream, type);
  AddImage(stream.Data(), type, properties);
}

void TXlsBaseChart::AddImage(const std::vector<uint8_t>& data, const std::shared_ptr<TImageProperties>& properties) {
  if (data.empty()) {
    AddImage(data, TXlsImgType::Bmp, properties);
    return;
  }
  TBytes picture = TImageUtils::StripOLEHeader(data);
  TXlsImgType type = TImageUtils::GetImageType(picture);
  TImageUtils::CheckImgValid(picture, type, true);
  AddImage(picture, type, properties);
}

void TXlsBaseChart::AddImage(TStream& stream, const std::shared_ptr<TImageProperties>& properties) {
  AddImage(ChartPictureBytes(stream, true), properties);
}

void TXlsBaseChart::AddImage(const std::u16string& fileName, const std::shared_ptr<TImageProperties>& properties) {
  TFileStream file(platform::Utf16ToUtf8(fileName), TFileMode::OpenRead);
  AddImage(file, properties);
}

void TXlsBaseChart::ClearImage(int32_t imageIndex) { ClearImage(imageIndex, false, std::u16string()); }

void TXlsBaseChart::ClearImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) {
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  PictureDrawing(imageIndex, usesObjectIndex, objectPath).ClearImage(imageIndex - 1, usesObjectIndex, objectPath);
}

int32_t TXlsBaseChart::AddAutoShape(const std::shared_ptr<IShapeProperties>& properties) {
  const TChartChangeMark mark(FWorkbook, SheetIndex());
  TZozChart& chart = CheckConnected();
  if (!ChartDrawing(chart)) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  // The description's anchor counts from 1, in the chart's coordinates.
  TSheetAutoShapes::AddAutoShape(chart, FWorkbook, SheetIndex() - 1, properties, nullptr);
  return Get_ObjectCount();
}

}  // namespace dedodiv
