// Embedded charts added to a sheet drawing: a host-control frame whose OBJ
// record holds the chart; and the slot of the maker that turns the chart
// spaces of described objects into charts.

#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/objects/chart_space_maker.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"

namespace dedodiv {

namespace {

constexpr int32_t ChartFrameShape = 201;  // the host-control frame

TChartSpaceMaker& ChartSpaceMakerSlot() {
  static TChartSpaceMaker slot = nullptr;
  return slot;
}

}  // namespace

void SetChartSpaceMaker(TChartSpaceMaker maker) { ChartSpaceMakerSlot() = maker; }
TChartSpaceMaker GetChartSpaceMaker() { return ChartSpaceMakerSlot(); }

TEscherClientDataRecord* TDrawing::AddChart(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                                            TObjectProperties* objProps, TEscherContainerRecord* parent,
                                            bool readingXlsx, std::unique_ptr<IChartSubstream> chart) {
  if (!objProps) return nullptr;
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  TEscherSpContainerRecord* c = container.get();
  std::unique_ptr<TEscherOPTRecord> opt = TEscherOPTRecord::CreateFromDataChart(DwgGroupCache(), FRecordCache.get(), c);
  TEscherOPTRecord* optRecord = opt.get();
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyChart(FRecordCache->MaxObjId, std::move(chart), objProps, true);
  ZUzObj* msObj = obj.get();
  ProcessWebExtension(objProps, obj.get());
  obj->TakeXlsxKept(*objProps);
  TEscherClientDataRecord* record =
      AddNewObject(parent, parent, std::move(container), ChartFrameShape, objProps->FAnchor,
                   THeaderOrFooterAnchor::Null(), sheet, std::move(opt), std::move(obj), objProps->Offs,
                   objProps->Ext, false, GetRotation(*objProps), false);
  const auto* options = dynamic_cast<const TShapeProperties*>(objProps->FShapeOptions.get());
  SetShapeProps(options, optRecord, c);
  if (objProps->FText.TextExt.HasValue())
    SetObjectTextExt(optRecord, objProps->FText.TextExt, workbook, options, objProps->FTextProperties.get());
  AssignMacro(workbook, sheetIndex, objProps, msObj, readingXlsx);
  if (!objProps->FShapeName.empty()) optRecord->SetShapeName(objProps->FShapeName);
  // The frame's extended properties are not the sheet's to measure.
  SetExtendedProps(workbook, nullptr, objProps, optRecord, TSystemColor::None, TSystemColor::InfoBk, readingXlsx);
  return record;
}

TEscherClientDataRecord* TDrawing::AddChartFrom1BasedAnchor(TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                                                            int32_t sheetIndex, const TShapeProperties* shapeProps,
                                                            TEscherContainerRecord* parent, bool readingXlsx,
                                                            std::unique_ptr<IChartSubstream> chart) {
  if (!shapeProps || !shapeProps->Get_ShapeOptions()) return nullptr;
  const TClientAnchor anchor =
      shapeProps->Get_Anchor().HasValue() ? shapeProps->Get_Anchor().Dec() : TClientAnchor::Null();
  TObjectProperties props(anchor, shapeProps->Get_ShapeName());
  props.FShapeOptions = shapeProps->Clone();
  props.HLinkClick = shapeProps->Get_ShapeOptions()->AsHyperLink(
      dynamic_cast<const TShapeOptionWorkbook*>(workbook),
      TShapeOption::pihlShape, TDrawingHyperlink::Null());
  props.FText.TextExt = shapeProps->Get_Text();
  props.FTextHorizontalOverflow = shapeProps->Get_TextHorizontalOverflow();
  props.FTextVerticalOverflow = shapeProps->Get_TextVerticalOverflow();
  props.FPrint = shapeProps->Get_Print();
  props.FLock = shapeProps->Get_IsLocked();
  return AddChart(workbook, sheet, sheetIndex, &props, parent, readingXlsx, std::move(chart));
}

}  // namespace dedodiv
