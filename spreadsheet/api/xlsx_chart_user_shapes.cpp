// The user shapes of an xlsx chart through the chart API: texts, shapes and
// pictures drawn over the chart. They live in the drawing of the chart's
// sheet (a chart sheet's, or the embedded chart's own object's), where the
// shared chart object reads and changes them; the chart space's list says
// where each lies on the chart and follows the drawing after every change.

#include <cmath>
#include <memory>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/xlsx_chart.h"
#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/drawing/client_anchor.h"

namespace dedodiv {

namespace {

TDrawing* DrawingOf(const TZozChart& chart) { return chart.Notes ? chart.Notes->Drawing.get() : nullptr; }

TEscherSpgrContainerRecord* PatriarchOf(const TDrawing* drawing) {
  return drawing && drawing->DwgCache() ? drawing->DwgCache()->GetPatriarch() : nullptr;
}

// The patriarch's children from 1 (0 is its own shape).
std::vector<const TEscherRecord*> ShapesOf(const TEscherSpgrContainerRecord* patriarch) {
  std::vector<const TEscherRecord*> shapes;
  if (patriarch)
    for (int32_t i = 1; i < patriarch->ContainedRecords().Count(); ++i)
      shapes.push_back(patriarch->ContainedRecords().Item(i));
  return shapes;
}

// A fraction of the chart in 4000ths, truncated; a range error outside 32
// bits.
int32_t ChartCoordinate(double fraction) {
  const double value = std::trunc(fraction * 4000.0);
  if (!(value >= -2147483648.0 && value <= 2147483647.0))
    throw ERangeError(u"A chart shape's position does not fit in 32 bits.");
  return int32_t(value);
}

}  // namespace

int32_t TXlsxChart::Get_ObjectCount() {
  CheckConnected();
  TXlsxChartSpace* space = ChartSpace();
  return space && space->UserShapes ? space->UserShapes->Count() : 0;
}

void TXlsxChart::ChangeUserShapes(const std::function<void()>& change) {
  TZozChart& chart = CheckConnected();
  CheckChangeable();
  const std::vector<const TEscherRecord*> before = ShapesOf(PatriarchOf(DrawingOf(chart)));
  change();
  TXlsxChartSpace* space = ChartSpace();
  if (!space) return;
  // Each shape keeps the entry it had; one the change added gets an entry
  // from its anchor; the entries of shapes that went go with them.
  TEscherSpgrContainerRecord* patriarch = PatriarchOf(DrawingOf(chart));
  std::unique_ptr<TChartShapePropsList> old = std::move(space->UserShapes);
  auto list = std::make_unique<TChartShapePropsList>();
  const std::vector<const TEscherRecord*> after = ShapesOf(patriarch);
  for (size_t k = 0; k < after.size(); ++k) {
    std::unique_ptr<TChartShapeProps> entry;
    for (size_t j = 0; j < before.size() && !entry; ++j)
      if (before[j] == after[k] && old && j < old->Items.size() && old->Items[j]) entry = std::move(old->Items[j]);
    if (entry)
      entry->Patriarch = patriarch;
    else
      entry = TChartShapeProps::FromChild(patriarch, int32_t(k) + 1);
    list->Items.push_back(std::move(entry));
  }
  space->UserShapes = std::move(list);
  space->UserShapesChanged = true;
  // The sheet showing an embedded chart is saved from its objects, so that
  // the chart is written from its model.
  const int32_t sheetIndex = SheetIndex();
  TWorkbook* book = Workbook() ? DAziZada::GetWorkbook(Workbook()) : nullptr;
  if (book && sheetIndex >= 1 && sheetIndex <= book->Sheets().Count())
    TKeptDrawings::MarkObjectsChanged(book->Sheets().Item(sheetIndex - 1).KeptDrawings.get());
}

std::shared_ptr<TShapeProperties> TXlsxChart::GetObjectProperties(int32_t objectIndex, bool getShapeOptions) {
  TZozChart& chart = CheckConnected();
  CheckRange(objectIndex, 1, Get_ObjectCount(), TZozParam::ObjectIndex);
  const TChartShapeProps* shape = ChartSpace()->UserShapes->Items[size_t(objectIndex - 1)].get();
  // A shape the chart's drawing does not hold cannot be described.
  auto* patriarch = dynamic_cast<TEscherSpgrContainerRecord*>(shape ? shape->Patriarch : nullptr);
  TDrawing* drawing = DrawingOf(chart);
  if (!patriarch || !drawing || patriarch != PatriarchOf(drawing) ||
      objectIndex >= patriarch->ContainedRecords().Count())
    TZozMessages::ThrowException(TZozErr::ErrInvalidIndex);
  auto* container = dynamic_cast<TEscherContainerRecord*>(patriarch->ContainedRecords().Item(objectIndex));
  if (!container) TZozMessages::ThrowException(TZozErr::ErrInvalidIndex);
  std::shared_ptr<TShapeProperties> props =
      drawing->GetObjectProperties(Workbook(), container, objectIndex - 1, UString(), getShapeOptions);
  if (props)
    props->Set_Anchor(TClientAnchor::Create(true, TZozAnchorType::MoveAndResize, ChartCoordinate(shape->py1), 0,
                                            ChartCoordinate(shape->px1), 0, ChartCoordinate(shape->py2), 0,
                                            ChartCoordinate(shape->px2), 0));
  return props;
}

void TXlsxChart::SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const std::u16string& text) {
  ChangeUserShapes([&] { TXlsBaseChart::SetObjectText(objectIndex, objectPath, text); });
}

void TXlsxChart::SetObjectText(int32_t objectIndex, const std::u16string& objectPath, const TRichString& text) {
  ChangeUserShapes([&] { TXlsBaseChart::SetObjectText(objectIndex, objectPath, text); });
}

void TXlsxChart::SetObjectText(int32_t objectIndex, const std::u16string& objectPath,
                               const TDrawingRichString& text) {
  ChangeUserShapes([&] { TXlsBaseChart::SetObjectText(objectIndex, objectPath, text); });
}

void TXlsxChart::DeleteObject(int32_t objectIndex) {
  ChangeUserShapes([&] { TXlsBaseChart::DeleteObject(objectIndex); });
}

void TXlsxChart::DeleteObject(int32_t objectIndex, const std::u16string& objectPath) {
  ChangeUserShapes([&] { TXlsBaseChart::DeleteObject(objectIndex, objectPath); });
}

void TXlsxChart::AddImage(const std::vector<uint8_t>& data, TXlsImgType imageType,
                          const std::shared_ptr<TImageProperties>& properties) {
  ChangeUserShapes([&] { TXlsBaseChart::AddImage(data, imageType, properties); });
}

void TXlsxChart::AddImageAlternate(const std::vector<uint8_t>& data,
                                   const std::shared_ptr<TImageProperties>& properties,
                                   const std::vector<uint8_t>& svg) {
  ChangeUserShapes([&] { TXlsBaseChart::AddImageAlternate(data, properties, svg); });
}

int32_t TXlsxChart::AddAutoShape(const std::shared_ptr<IShapeProperties>& properties) {
  ChangeUserShapes([&] { TXlsBaseChart::AddAutoShape(properties); });
  return Get_ObjectCount();
}

void TXlsxChart::DeleteImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) {
  ChangeUserShapes([&] { TXlsBaseChart::DeleteImage(imageIndex, usesObjectIndex, objectPath); });
}

void TXlsxChart::ClearImage(int32_t imageIndex, bool usesObjectIndex, const std::u16string& objectPath) {
  ChangeUserShapes([&] { TXlsBaseChart::ClearImage(imageIndex, usesObjectIndex, objectPath); });
}

void TXlsxChart::SetShapeLinkedCell(int32_t objectIndex, const std::u16string& objectPath,
                                    const TCellAddress& linkedCell) {
  ChangeUserShapes([&] { TXlsBaseChart::SetShapeLinkedCell(objectIndex, objectPath, linkedCell); });
}

}  // namespace dedodiv
