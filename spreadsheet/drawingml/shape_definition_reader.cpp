#include "spreadsheet/drawingml/shape_definition_reader.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_sheet_sizes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/xlsx_shape_record.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

namespace {

// What the shape part said, as the record keeps it.
void CopyShapeData(const TObjectProperties& props, TXlsxShapeData& data) {
  if (props.FText.BodyPr.HasValue()) data.RotateText = !props.FText.BodyPr.Upright;
  data.Title = props.FTitle;
  data.Description = props.FAltText;
  data.TxPr = props.FText;
  data.HorzOverflow = props.FTextHorizontalOverflow;
  data.VertOverflow = props.FTextVerticalOverflow;
  // A shape drawn with effects takes its fill and line from the binary
  // properties, as the effects were drawn over them.
  const IEffectPropertiesPtr effects = props.FEffectStyle ? props.FEffectStyle->Get_Properties() : nullptr;
  if (!effects || !effects->Get_HasEffects()) {
    data.ShapeLine = props.FShapeLine;
    data.ShapeFill = props.FShapeFill;
  }
  data.ShapeEffects = props.FShapeEffects;
  const auto* shape = dynamic_cast<const TShapeProperties*>(props.FShapeOptions.get());
  if (!shape) return;
  data.ShapeGeom = shape->Get_ShapeGeom();
  data.ShapeOptions = shape->Get_ShapeOptions();
  if (shape->Get_XlsxChartAnchor().HasValue()) data.XlsxChartAnchor = shape->Get_XlsxChartAnchor();
  data.ShapeFont = shape->Get_ShapeThemeFont();
  data.XShapeType = shape->Get_ShapeType();
}

}  // namespace

void ReadXlsShapeDefinition(TDrawingWorkbook* workbook, std::span<const uint8_t> package, TXlsxShapeData& data) {
  TXlsxShapeData read;
  try {
    TMemoryStream stream;
    StreamWriteAll(stream, package.data(), int64_t(package.size()));
    stream.Seek(0, TSeekOrigin::soBeginning);
    bool strict = false;
    const TExcelFileErrorActionsSet actions{TExcelFileErrorActions::ErrorOnTooManyPageBreaks,
                                            TExcelFileErrorActions::ErrorOnFormulaConstantTooLong,
                                            TExcelFileErrorActions::ErrorOnRowHeightTooBig,
                                            TExcelFileErrorActions::ErrorOnXlsxInvalidName,
                                            TExcelFileErrorActions::ErrorOnXlsxMissingPart,
                                            TExcelFileErrorActions::ErrorOnXlsxInvalidFormula,
                                            TExcelFileErrorActions::ErrorOnXlsxInvalidHyperlink};
    TOpenXmlReader reader(stream, false, UString(), actions, false, false, strict);
    auto props = TObjectProperties_Create();
    props->FShapeOptions = TShapeProperties::Create();
    TXlsxDrawingLoader(reader, workbook).ReadDownRevDrawing(props);
    CopyShapeData(*props, read);
  } catch (const Exception& e) {
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::XlsxPartNotSaved,
          u"The DrawingML description of a shape could not be read and is kept unread: " + e.Message()));
    return;
  }
  // The tooltip is the record's own.
  data = std::move(read);
}

namespace {

std::unique_ptr<IRowColSize> SheetSizes(IRecordSheet& savingSheet) {
  TSheet& sheet = *TSheet::Of(&savingSheet);
  // The sizes only read the workbook.
  const TWorkbookGlobals* globals = sheet.FWorkbookGlobals;
  return std::make_unique<TDrawingSheetSizes>(globals ? const_cast<TDrawingWorkbook*>(globals->Workbook) : nullptr,
                                              sheet);
}

}  // namespace

void RegisterXlsShapeDefinitionReader() {
  TEscherXlsxShapeRecord::SetShapeDefinitionReader(&ReadXlsShapeDefinition);
  TEscherOPTRecord::SetSheetSizesProvider(&SheetSizes);
}

}  // namespace dedodiv
