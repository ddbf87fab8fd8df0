// The form controls of the active sheet: adding check boxes, option
// buttons, group boxes, list and combo boxes, buttons, labels, spinners and
// scroll bars, and reading and writing their state. A control linked to a
// cell keeps its state in the cell: reading prefers a usable cell value,
// writing sets the control and then the cell.

#include "spreadsheet/api/active_sheet_drawing.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workbook_drawing_api.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/formula/parsed_token.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_value.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

namespace {

TDrawing& FormsActiveDrawing(DAziZada& xls) {
  xls.CheckConnected();
  TDrawing* drawing = SheetObjectsDrawing(ImagesApiActiveSheet(xls));
  if (!drawing) XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher);
  return *drawing;
}

// Comes before any other check: a control without a place is a caller's
// fault even with no workbook open.
void CheckFormsAnchor(const TClientAnchor& anchor) {
  if (!anchor.HasValue()) TZozMessages::ThrowException(TZozErr::ErrNullParameter, {UString(u"anchor")});
}

const UString* FormsName(const UString& name) { return name.empty() ? nullptr : &name; }

// The sheet (1-based) and cell a control is linked to; false without a
// link or when the link names a sheet the workbook lacks.
bool FormsLinkedCell(DAziZada& xls, int32_t objectIndex, const UString& objectPath, bool& isLinked, int32_t& sheet,
                     TCellAddress& cell) {
  cell = xls.GetObjectLinkedCell(objectIndex, objectPath);
  isLinked = cell.HasValue();
  if (!isLinked) return false;
  sheet = xls.Get_ActiveSheet();
  if (!cell.Sheet().empty()) sheet = xls.GetSheetIndex(cell.Sheet(), false);
  return sheet >= 1;
}

// The value of the linked cell; empty without one (isLinked false), or for
// a link to a sheet that does not exist. A formula gives its result.
TCellValue GetLinkedValue(DAziZada& xls, int32_t objectIndex, const UString& objectPath, bool& isLinked) {
  int32_t sheet = 0;
  TCellAddress cell;
  if (!FormsLinkedCell(xls, objectIndex, objectPath, isLinked, sheet, cell)) return TCellValue();
  int32_t xf = -1;
  TCellValue value = xls.GetCellValue(sheet, cell.Row(), cell.Col(), xf);
  if (value.IsFormula()) value = TCellValue(value.ToSingleFormulaValue());
  return value;
}

// Writes value (selected) or nothing (not selected) to the linked cell,
// keeping its format; nothing without a link on an existing sheet.
void SetLinkedValue(DAziZada& xls, int32_t objectIndex, const UString& objectPath, bool selected,
                    const TCellValue& value) {
  bool isLinked = false;
  int32_t sheet = 0;
  TCellAddress cell;
  if (!FormsLinkedCell(xls, objectIndex, objectPath, isLinked, sheet, cell)) return;
  xls.SetCellValue(sheet, cell.Row(), cell.Col(), selected ? value : TCellValue(), -1);
}

// What a linked cell says of a numeric state.
enum class TLinkedState { Off, Number, FromControl };

TLinkedState LinkedNumber(DAziZada& xls, int32_t objectIndex, const UString& objectPath, int32_t& number) {
  number = 0;
  bool isLinked = false;
  const TCellValue value = GetLinkedValue(xls, objectIndex, objectPath, isLinked);
  if (!isLinked) return TLinkedState::FromControl;
  if (value.IsEmpty()) return TLinkedState::Off;
  if (value.IsError())
    return value.AsError() == TZozFormulaErrorValue::ErrNA ? TLinkedState::Off : TLinkedState::FromControl;
  double d = 0;
  if (!TBaseParsedToken::ExtToDouble(value.ToFormulaValue(), d, xls.Get_OptionsDates1904()))
    return TLinkedState::FromControl;
  if (!(d > 0) || !(d < 2147483647.0)) return TLinkedState::Off;
  number = int32_t(d);
  return TLinkedState::Number;
}

}  // namespace

// --- Check boxes ---

TCheckboxState TWorkbookDrawingApi::GetCheckboxState(int32_t objectIndex, const UString& objectPath) {
  TDrawing& drawing = CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  bool isLinked = false;
  const TCellValue value = GetLinkedValue(FWorkbook, objectIndex, objectPath, isLinked);
  if (isLinked) {
    if (value.IsEmpty()) return TCheckboxState::Unchecked;
    bool checked = false;
    if (value.IsError()) {
      if (value.AsError() == TZozFormulaErrorValue::ErrNA) return TCheckboxState::Indeterminate;
    } else if (TBaseParsedToken::ExtToBool(value.ToFormulaValue(), checked)) {
      return checked ? TCheckboxState::Checked : TCheckboxState::Unchecked;
    }
  }
  return drawing.GetCheckbox(objectIndex - 1, objectPath);
}

void TWorkbookDrawingApi::SetCheckboxState(int32_t objectIndex, const UString& objectPath, TCheckboxState value) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true).SetCheckbox(objectIndex - 1, objectPath, value);
  const TCellValue cell = value == TCheckboxState::Checked     ? TCellValue(true)
                          : value == TCheckboxState::Unchecked ? TCellValue(false)
                                                               : TCellValue(TZozFormulaErrorValue::ErrNA);
  SetLinkedValue(FWorkbook, objectIndex, objectPath, true, cell);
}

int32_t TWorkbookDrawingApi::AddCheckbox(const TClientAnchor& anchor, const TRichString& text, TCheckboxState value,
                                         const TCellAddress& linkedCell, const UString& name) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckFormsAnchor(anchor);
  TDrawing& drawing = FormsActiveDrawing(FWorkbook);
  TEscherClientDataRecord* record = nullptr;
  const int32_t index =
      drawing.AddCheckbox(TDrawing::DecAnchor(anchor), text, value, &FWorkbook, &ImagesApiActiveSheet(FWorkbook),
                          nullptr, FormsName(name), nullptr, record) +
      1;
  if (linkedCell.HasValue()) {
    FWorkbook.SetObjectLinkedCell(index, UString(), linkedCell);
    SetCheckboxState(index, UString(), value);
  }
  return index;
}

// --- Option buttons and group boxes ---

bool TWorkbookDrawingApi::GetRadioButtonState(int32_t objectIndex, const UString& objectPath) {
  TDrawing& drawing = CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  int32_t selected = 0;
  switch (LinkedNumber(FWorkbook, objectIndex, objectPath, selected)) {
    case TLinkedState::Off:
      return false;
    case TLinkedState::Number:
      return selected == drawing.GetRbPosition(objectIndex - 1, objectPath, FWorkbook.Get_RowColSize());
    case TLinkedState::FromControl:
      break;
  }
  return drawing.GetRadioButton(objectIndex - 1, objectPath);
}

void TWorkbookDrawingApi::SetRadioButtonState(int32_t objectIndex, const UString& objectPath, bool selected) {
  const TObjectsChangeMark changeMark(FWorkbook);
  TDrawing& drawing = CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  int32_t position = 0;
  bool changed = false;
  drawing.SetRadioButton(objectIndex - 1, objectPath, selected, position, FWorkbook.Get_RowColSize(), changed);
  // The group's cell holds the place of its selected button.
  if (changed) SetLinkedValue(FWorkbook, objectIndex, objectPath, selected, TCellValue(double(position)));
}

int32_t TWorkbookDrawingApi::AddRadioButton(const TClientAnchor& anchor, const TRichString& text, const UString& name) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckFormsAnchor(anchor);
  TDrawing& drawing = FormsActiveDrawing(FWorkbook);
  TEscherClientDataRecord* record = nullptr;
  return drawing.AddRadioButton(TDrawing::DecAnchor(anchor), text, TCheckboxState::Unchecked, &FWorkbook,
                                &ImagesApiActiveSheet(FWorkbook), nullptr, FormsName(name), nullptr, record) +
         1;
}

int32_t TWorkbookDrawingApi::AddGroupBox(const TClientAnchor& anchor, const TRichString& text, const UString& name) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckFormsAnchor(anchor);
  TDrawing& drawing = FormsActiveDrawing(FWorkbook);
  TEscherClientDataRecord* record = nullptr;
  return drawing.AddGroupBox(TDrawing::DecAnchor(anchor), text, &FWorkbook, &ImagesApiActiveSheet(FWorkbook), nullptr,
                             FormsName(name), nullptr, record) +
         1;
}

// --- List and combo boxes ---

int32_t TWorkbookDrawingApi::GetObjectSelection(int32_t objectIndex, const UString& objectPath) {
  TDrawing& drawing = CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  int32_t selected = 0;
  const TLinkedState state = LinkedNumber(FWorkbook, objectIndex, objectPath, selected);
  if (state != TLinkedState::FromControl) return selected;
  return drawing.GetObjectSelection(objectIndex - 1, objectPath);
}

void TWorkbookDrawingApi::SetObjectSelection(int32_t objectIndex, const UString& objectPath, int32_t selectedItem) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true)
      .SetObjectSelection(objectIndex - 1, objectPath, selectedItem);
  SetLinkedValue(FWorkbook, objectIndex, objectPath, true, TCellValue(double(selectedItem)));
}

namespace {

// The settings every new list or combo box takes after the drawing made it.
void FinishListControl(TWorkbookDrawingApi& api, DAziZada& xls, TDrawing& drawing, int32_t index,
                       const TCellAddress& linkedCell, const TCellAddressRange& inputRange, int32_t selectedItem) {
  drawing.SetObjectSelection(index - 1, UString(), selectedItem);
  if (inputRange.HasValue()) api.SetObjectInputRange(index, UString(), inputRange);
  if (linkedCell.HasValue()) {
    xls.SetObjectLinkedCell(index, UString(), linkedCell);
    api.SetObjectSelection(index, UString(), selectedItem);
  }
}

}  // namespace

int32_t TWorkbookDrawingApi::AddComboBox(const TClientAnchor& anchor, const UString& name,
                                         const TCellAddress& linkedCell, const TCellAddressRange& inputRange,
                                         int32_t selectedItem) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckFormsAnchor(anchor);
  TDrawing& drawing = FormsActiveDrawing(FWorkbook);
  TEscherClientDataRecord* record = nullptr;
  const int32_t index = drawing.AddComboBox(TDrawing::DecAnchor(anchor), &FWorkbook, &ImagesApiActiveSheet(FWorkbook),
                                            nullptr, FormsName(name), nullptr, record) +
                        1;
  FinishListControl(*this, FWorkbook, drawing, index, linkedCell, inputRange, selectedItem);
  return index;
}

int32_t TWorkbookDrawingApi::AddListBox(const TClientAnchor& anchor, const UString& name,
                                        const TCellAddress& linkedCell, const TCellAddressRange& inputRange,
                                        TListBoxSelectionType selectionType, int32_t selectedItem) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckFormsAnchor(anchor);
  TDrawing& drawing = FormsActiveDrawing(FWorkbook);
  TEscherClientDataRecord* record = nullptr;
  const int32_t index = drawing.AddListBox(TDrawing::DecAnchor(anchor), &FWorkbook, &ImagesApiActiveSheet(FWorkbook),
                                           nullptr, FormsName(name), selectionType, nullptr, record) +
                        1;
  FinishListControl(*this, FWorkbook, drawing, index, linkedCell, inputRange, selectedItem);
  return index;
}

// --- Spinners and scroll bars ---

TSpinProperties TWorkbookDrawingApi::GetObjectSpinProperties(int32_t objectIndex, const UString& objectPath) {
  return CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true)
      .GetObjectSpinProperties(objectIndex - 1, objectPath);
}

void TWorkbookDrawingApi::SetObjectSpinProperties(int32_t objectIndex, const UString& objectPath,
                                                  const TSpinProperties& spinProps) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true)
      .SetObjectSpinProperties(objectIndex - 1, objectPath, spinProps);
}

int32_t TWorkbookDrawingApi::GetObjectSpinValue(int32_t objectIndex, const UString& objectPath) {
  TDrawing& drawing = CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true);
  int32_t value = 0;
  const TLinkedState state = LinkedNumber(FWorkbook, objectIndex, objectPath, value);
  if (state != TLinkedState::FromControl) return value;
  return drawing.GetObjectSpinValue(objectIndex - 1, objectPath);
}

void TWorkbookDrawingApi::SetObjectSpinValue(int32_t objectIndex, const UString& objectPath, int32_t value) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckedObjectDrawing(FWorkbook, objectIndex, objectPath, true).SetObjectSpinValue(objectIndex - 1, objectPath, value);
  SetLinkedValue(FWorkbook, objectIndex, objectPath, true, TCellValue(double(value)));
}

namespace {

// Spinners and scroll bars are made alike.
using TSpinControlAdder = int32_t (TDrawing::*)(const TClientAnchor&, TDrawingWorkbook*, const IRecordSheet*,
                                                const TBaseImageProperties*, const UString*, TEscherContainerRecord*,
                                                TEscherClientDataRecord*&);

int32_t AddSpinControl(TWorkbookDrawingApi& api, DAziZada& xls, TSpinControlAdder add, const TClientAnchor& anchor,
                       const UString& name, const TCellAddress& linkedCell, const TSpinProperties& spinProps) {
  CheckFormsAnchor(anchor);
  TDrawing& drawing = FormsActiveDrawing(xls);
  TEscherClientDataRecord* record = nullptr;
  const int32_t index = (drawing.*add)(TDrawing::DecAnchor(anchor), &xls, &ImagesApiActiveSheet(xls), nullptr,
                                       FormsName(name), nullptr, record) +
                        1;
  if (spinProps.HasValue()) api.SetObjectSpinProperties(index, UString(), spinProps);
  if (linkedCell.HasValue()) xls.SetObjectLinkedCell(index, UString(), linkedCell);
  return index;
}

}  // namespace

int32_t TWorkbookDrawingApi::AddSpinner(const TClientAnchor& anchor, const UString& name,
                                        const TCellAddress& linkedCell, const TSpinProperties& spinProps) {
  const TObjectsChangeMark changeMark(FWorkbook);
  return AddSpinControl(*this, FWorkbook, &TDrawing::AddSpinner, anchor, name, linkedCell, spinProps);
}

int32_t TWorkbookDrawingApi::AddScrollBar(const TClientAnchor& anchor, const UString& name,
                                          const TCellAddress& linkedCell, const TSpinProperties& spinProps) {
  const TObjectsChangeMark changeMark(FWorkbook);
  return AddSpinControl(*this, FWorkbook, &TDrawing::AddScrollBar, anchor, name, linkedCell, spinProps);
}

// --- Buttons and labels ---

int32_t TWorkbookDrawingApi::AddButton(const TClientAnchor& anchor, const TRichString& text, const UString& name,
                                       const UString& macro) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckFormsAnchor(anchor);
  TDrawing& drawing = FormsActiveDrawing(FWorkbook);
  // A button draws its own look: a solid window-text outline, centred
  // text, and it is not printed.
  TObjectProperties props(TDrawing::DecAnchor(anchor), name);
  props.FShapeLine = TShapeLine_Create(
      true, TLineStyle_Create(std::make_shared<TSolidFill>(TDrawingColor::FromSystem(TSystemColor::WindowText))));
  props.FPrint = false;
  props.FText.TextExt = TDrawingRichString::FromRichString(text, &FWorkbook, TDrawingAlignment::Center);
  props.FTextProperties = std::make_unique<TObjectTextProperties>(true, THZozAlignment::center, TVZozAlignment::center,
                                                                  TTextRotation::Normal);
  TEscherClientDataRecord* record = nullptr;
  const int32_t index =
      drawing.AddButton(props.FAnchor, &FWorkbook, &ImagesApiActiveSheet(FWorkbook), &props, nullptr, record) + 1;
  // The drawing makes a button without a name of its own.
  if (!name.empty()) FWorkbook.SetObjectName(index, UString(), name);
  FWorkbook.SetObjectMacro(index, UString(), macro);
  return index;
}

int32_t TWorkbookDrawingApi::AddLabel(const TClientAnchor& anchor, const TRichString& text, const UString& name) {
  const TObjectsChangeMark changeMark(FWorkbook);
  CheckFormsAnchor(anchor);
  TDrawing& drawing = FormsActiveDrawing(FWorkbook);
  TEscherClientDataRecord* record = nullptr;
  return drawing.AddLabel(TDrawing::DecAnchor(anchor), text, &FWorkbook, &ImagesApiActiveSheet(FWorkbook), nullptr,
                          FormsName(name), nullptr, record) +
         1;
}

}  // namespace dedodiv
