// Comment boxes and form controls of a sheet drawing: creating them, their
// state (checked, selected item, spin values), their links to cells (the
// linked cell, the input range, the cell a shape's text shows) and their
// macros.

#include <utility>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawing/drawing_text.h"
#include "spreadsheet/drawing/image_utils.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/radio_button_cache.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

namespace {

constexpr int32_t HostControlShapeType = 201;
constexpr int32_t TextBoxShapeType = 202;

constexpr int32_t ObjButton = 7;
constexpr int32_t ObjCheckBox = 11;
constexpr int32_t ObjOptionButton = 12;
constexpr int32_t ObjSpinner = 16;
constexpr int32_t ObjScrollBar = 17;
constexpr int32_t ObjListBox = 18;
constexpr int32_t ObjComboBox = 20;
constexpr int32_t ObjPicture = 8;
// The longest string constant a printed link formula shows.
constexpr int32_t ShapeLinkStringConstant = 1000;

[[noreturn]] void ControlsLoadingError() { XlsMessages::ThrowException(TXlsErr::ErrLoadingEscher); }

// The client-data records of an object: those of its own shape, or of a
// group's own shape.
TEscherClientDataRecord* FirstClientData(TEscherContainerRecord* container, int32_t objType) {
  if (!container) return nullptr;
  const TEscherRecordList& children = container->ContainedRecords();
  for (int32_t i = 0; i < children.Count(); ++i) {
    auto* record = dynamic_cast<TEscherClientDataRecord*>(children.Item(i));
    if (!record || record->IsTextBox()) continue;
    const auto* obj = dynamic_cast<const ZUzObj*>(record->ClientData.get());
    if (!obj) continue;
    if (objType < 0 || obj->Get_ObjType() == objType) return record;
  }
  if (children.Count() > 0 && dynamic_cast<TEscherSpgrContainerRecord*>(container))
    return FirstClientData(dynamic_cast<TEscherContainerRecord*>(children.Item(0)), objType);
  return nullptr;
}

ZUzObj* ObjOfRecord(TEscherClientDataRecord* record) {
  return record ? dynamic_cast<ZUzObj*>(record->ClientData.get()) : nullptr;
}

TEscherClientDataRecord* TextBoxOf(TEscherContainerRecord* container) {
  if (!container) return nullptr;
  const TEscherRecordList& children = container->ContainedRecords();
  for (int32_t i = 0; i < children.Count(); ++i)
    if (auto* record = dynamic_cast<TEscherClientDataRecord*>(children.Item(i)); record && record->IsTextBox())
      return record;
  return nullptr;
}

void CopyTextProperties(const TObjectTextProperties& from, TObjectTextProperties& to) {
  to.FLockText = from.FLockText;
  to.FHAlignment = from.FHAlignment;
  to.FVAlignment = from.FVAlignment;
  to.FTextRotation = from.FTextRotation;
}

const TObjectProperties* AsObjectProperties(const TBaseImageProperties* props) {
  return dynamic_cast<const TObjectProperties*>(props);
}

}  // namespace

// --- Settings by kind ---

bool TDrawing::CanHandleObjLink(int32_t objType) {
  return objType == ObjCheckBox || objType == ObjOptionButton || objType == ObjSpinner || objType == ObjScrollBar ||
         objType == ObjListBox || objType == ObjComboBox;
}

bool TDrawing::CanHandleFmlaRange(int32_t objType) { return objType == ObjListBox || objType == ObjComboBox; }

bool TDrawing::CanHandleSpinner(int32_t objType) {
  return objType == ObjSpinner || objType == ObjScrollBar || objType == ObjListBox || objType == ObjComboBox;
}

bool TDrawing::GetDefault3D(int32_t objType) { return objType == ObjSpinner || objType == ObjScrollBar; }

// --- New objects ---

namespace {

// The text of a new control or comment box, in a client text box after
// the client data.
void AddTextBox(TEscherSpContainerRecord* shape, TEscherDwgGroupCache* group, TEscherDwgCache* cache,
                const TRichString& text, TDrawingWorkbook* workbook, const TObjectTextProperties& textProps) {
  auto record = std::make_unique<TEscherClientDataRecord>(group, cache, shape, Msofbt::ClientTextbox);
  TEscherClientDataRecord* r = record.get();
  shape->ContainedRecords().Add(std::move(record));
  auto txo = std::make_unique<TTXO>();
  txo->SetText(text, workbook);
  r->AssignClientData(std::move(txo), false);
  r->Set_LockText(textProps.FLockText);
  r->Set_HAlign(textProps.FHAlignment);
  r->Set_VAlign(textProps.FVAlignment);
  r->Set_TextRotation(textProps.FTextRotation);
}

}  // namespace

TEscherSpContainerRecord* TDrawing::AddNewComment(TDrawingWorkbook* workbook, const TObjectProperties& props,
                                                  const IRecordSheet* sheet, bool takeAutoFillAndLine) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(nullptr);
  TEscherSpContainerRecord* c = container.get();
  std::unique_ptr<TEscherOPTRecord> opt =
      TEscherOPTRecord::CreateFromDataNote(DwgGroupCache(), FRecordCache.get(), c, 0);
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyNote(FRecordCache->MaxObjId, &props, takeAutoFillAndLine);
  AddNewObject(nullptr, nullptr, std::move(container), TextBoxShapeType, props.FAnchor, THeaderOrFooterAnchor::Null(),
               sheet, std::move(opt), std::move(obj), props.Offs, props.Ext, false, 0, false);
  TObjectTextProperties textProps;
  if (props.FTextProperties) textProps.FHAlignment = props.FTextProperties->FHAlignment;
  AddTextBox(c, DwgGroupCache(), FRecordCache.get(), TRichString(), workbook, textProps);
  return c;
}

namespace {

struct TNewControl {
  std::unique_ptr<TEscherOPTRecord> Opt;
  std::unique_ptr<ZUzObj> Obj;
};

}  // namespace

// The common assembly of a new form control.
static int32_t AddFormsObjectOf(TDrawing& drawing, const TClientAnchor& anchor, const TRichString& text, bool hasText,
                                TDrawingWorkbook* workbook, const IRecordSheet* sheet, const TBaseImageProperties* props,
                                std::unique_ptr<TEscherSpContainerRecord> container,
                                std::unique_ptr<TEscherOPTRecord> opt, std::unique_ptr<ZUzObj> obj,
                                TVZozAlignment defaultVAlign, const UString* name, TEscherContainerRecord* parent,
                                TEscherClientDataRecord*& record) {
  const TObjectProperties* objProps = AsObjectProperties(props);
  TEscherSpContainerRecord* c = container.get();
  TEscherOPTRecord* optRecord = opt.get();
  ZUzObj* msObj = obj.get();
  const int32_t kind = msObj->Get_ObjType();
  record = drawing.AddNewObject(parent, parent, std::move(container), HostControlShapeType, anchor,
                                THeaderOrFooterAnchor::Null(), sheet, std::move(opt), std::move(obj),
                                objProps ? objProps->Offs : TDrawingPoint::Create(),
                                objProps ? objProps->Ext : TUISize::Create(0, 0), false, 0, false);
  msObj->SetObject3D(objProps ? objProps->FIs3D : TDrawing::GetDefault3D(kind));
  TObjectTextProperties textProps(true, THZozAlignment::left, defaultVAlign, TTextRotation::Normal);
  if (objProps && objProps->FTextProperties) CopyTextProperties(*objProps->FTextProperties, textProps);
  if (hasText) {
    const TRichString shown = objProps && !objProps->FText.TextExt.IsNull()
                                  ? TRichString(objProps->FText.TextExt.ToString())
                                  : text;
    AddTextBox(c, drawing.DwgGroupCache(), drawing.DwgCache(), shown, workbook, textProps);
  }
  if (objProps) {
    msObj->SetComboProps(objProps->FComboBoxProperties.get());
    msObj->SetSpinProps(objProps->FSpinProperties);
    if (objProps->FSpinProperties.HasValue()) msObj->SetObjectSpinValue(objProps->FSpinProperties.FVal);
  }
  if (name) optRecord->SetShapeName(*name);
  return drawing.DwgCache()->AnchorList ? drawing.DwgCache()->AnchorList->Count() - 1 : -1;
}

int32_t TDrawing::AddCheckbox(const TClientAnchor& anchor, const TRichString& text, TCheckboxState state,
                              TDrawingWorkbook* workbook, const IRecordSheet* sheet, const TBaseImageProperties* props,
                              const UString* name, TEscherContainerRecord* parent, TEscherClientDataRecord*& record) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  auto opt = TEscherOPTRecord::CreateFromDataRadioOrCheckbox(DwgGroupCache(), FRecordCache.get(), container.get());
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyCheckbox(FRecordCache->MaxObjId, props);
  if (state != TCheckboxState::Unchecked) obj->SetCheckbox(state);
  return AddFormsObjectOf(*this, anchor, text, true, workbook, sheet, props, std::move(container), std::move(opt),
                          std::move(obj), TVZozAlignment::center, name, parent, record);
}

int32_t TDrawing::AddRadioButton(const TClientAnchor& anchor, const TRichString& text, TCheckboxState state,
                                 TDrawingWorkbook* workbook, const IRecordSheet* sheet, const TBaseImageProperties* props,
                                 const UString* name, TEscherContainerRecord* parent,
                                 TEscherClientDataRecord*& record) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  auto opt = TEscherOPTRecord::CreateFromDataRadioOrCheckbox(DwgGroupCache(), FRecordCache.get(), container.get());
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyRadioButton(FRecordCache->MaxObjId, props);
  if (state != TCheckboxState::Unchecked) obj->SetCheckbox(state);
  return AddFormsObjectOf(*this, anchor, text, true, workbook, sheet, props, std::move(container), std::move(opt),
                          std::move(obj), TVZozAlignment::center, name, parent, record);
}

int32_t TDrawing::AddGroupBox(const TClientAnchor& anchor, const TRichString& text, TDrawingWorkbook* workbook,
                              const IRecordSheet* sheet, const TBaseImageProperties* props, const UString* name,
                              TEscherContainerRecord* parent, TEscherClientDataRecord*& record) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  auto opt = TEscherOPTRecord::CreateFromDataGroupBox(DwgGroupCache(), FRecordCache.get(), container.get());
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyGroupBox(FRecordCache->MaxObjId, props);
  return AddFormsObjectOf(*this, anchor, text, true, workbook, sheet, props, std::move(container), std::move(opt),
                          std::move(obj), TVZozAlignment::top, name, parent, record);
}

int32_t TDrawing::AddComboBox(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                              const TBaseImageProperties* props, const UString* name, TEscherContainerRecord* parent,
                              TEscherClientDataRecord*& record) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  auto opt = TEscherOPTRecord::CreateFromDataComboBox(DwgGroupCache(), FRecordCache.get(), container.get());
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyComboBox(FRecordCache->MaxObjId, props);
  return AddFormsObjectOf(*this, anchor, TRichString(), false, workbook, sheet, props, std::move(container),
                          std::move(opt), std::move(obj), TVZozAlignment::center, name, parent, record);
}

int32_t TDrawing::AddListBox(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                             const TBaseImageProperties* props, const UString* name,
                             TListBoxSelectionType selectionType, TEscherContainerRecord* parent,
                             TEscherClientDataRecord*& record) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  auto opt = TEscherOPTRecord::CreateFromDataListBox(DwgGroupCache(), FRecordCache.get(), container.get());
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyListBox(FRecordCache->MaxObjId, props);
  obj->Set_SelectionType(selectionType);
  return AddFormsObjectOf(*this, anchor, TRichString(), false, workbook, sheet, props, std::move(container),
                          std::move(opt), std::move(obj), TVZozAlignment::center, name, parent, record);
}

int32_t TDrawing::AddLabel(const TClientAnchor& anchor, const TRichString& text, TDrawingWorkbook* workbook,
                           const IRecordSheet* sheet, const TBaseImageProperties* props, const UString* name,
                           TEscherContainerRecord* parent, TEscherClientDataRecord*& record) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  auto opt = TEscherOPTRecord::CreateFromDataLabel(DwgGroupCache(), FRecordCache.get(), container.get());
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyLabel(FRecordCache->MaxObjId, props);
  return AddFormsObjectOf(*this, anchor, text, true, workbook, sheet, props, std::move(container), std::move(opt),
                          std::move(obj), TVZozAlignment::center, name, parent, record);
}

int32_t TDrawing::AddSpinner(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                             const TBaseImageProperties* props, const UString* name, TEscherContainerRecord* parent,
                             TEscherClientDataRecord*& record) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  auto opt = TEscherOPTRecord::CreateFromDataSpinScroll(DwgGroupCache(), FRecordCache.get(), container.get());
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptySpinner(FRecordCache->MaxObjId, props);
  return AddFormsObjectOf(*this, anchor, TRichString(), false, workbook, sheet, props, std::move(container),
                          std::move(opt), std::move(obj), TVZozAlignment::center, name, parent, record);
}

int32_t TDrawing::AddScrollBar(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                               const TBaseImageProperties* props, const UString* name, TEscherContainerRecord* parent,
                               TEscherClientDataRecord*& record) {
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  auto opt = TEscherOPTRecord::CreateFromDataSpinScroll(DwgGroupCache(), FRecordCache.get(), container.get());
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyScrollBar(FRecordCache->MaxObjId, props);
  return AddFormsObjectOf(*this, anchor, TRichString(), false, workbook, sheet, props, std::move(container),
                          std::move(opt), std::move(obj), TVZozAlignment::center, name, parent, record);
}

int32_t TDrawing::AddButton(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                            const TBaseImageProperties* props, TEscherContainerRecord* parent,
                            TEscherClientDataRecord*& record) {
  const TObjectProperties* objProps = AsObjectProperties(props);
  std::unique_ptr<TEscherSpContainerRecord> container = CreateSPContainer(parent);
  TEscherSpContainerRecord* c = container.get();
  auto opt = TEscherOPTRecord::CreateFromDataButton(DwgGroupCache(), FRecordCache.get(), c);
  std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyButton(FRecordCache->MaxObjId, props);
  record = AddNewObject(parent, parent, std::move(container), HostControlShapeType, anchor,
                        THeaderOrFooterAnchor::Null(), sheet, std::move(opt), std::move(obj),
                        objProps ? objProps->Offs : TDrawingPoint::Create(),
                        objProps ? objProps->Ext : TUISize::Create(0, 0), false, 0, false);
  TObjectTextProperties textProps;
  if (objProps && objProps->FTextProperties) CopyTextProperties(*objProps->FTextProperties, textProps);
  const TRichString text = objProps && !objProps->FText.TextExt.IsNull()
                               ? TRichString(objProps->FText.TextExt.ToString())
                               : TRichString();
  AddTextBox(c, DwgGroupCache(), FRecordCache.get(), text, workbook, textProps);
  return FRecordCache->AnchorList->Count() - 1;
}

void TDrawing::KeepControlAsRead(TDrawingWorkbook* workbook, TEscherClientDataRecord* record,
                                 const TObjectProperties& objProps) {
  ZUzObj* obj = ObjOfRecord(record);
  TEscherSpContainerRecord* shape = record ? ShapeContainerOf(record->Parent()) : nullptr;
  TEscherOPTRecord* opt = shape ? shape->Opt() : nullptr;
  if (!obj || !opt) return;
  obj->SetObjFlags(0x2000, objProps.FAutoFill);
  obj->SetObjFlags(0x4000, objProps.FAutoLine);
  // Fill and outline as read, which the legacy shape is written from, and
  // in the table with their colours (those of a shape that shows neither
  // too).
  if (objProps.FShapeFill) {
    opt->SetFillColor(workbook, objProps.FShapeFill, TSystemColor::Window, true);
    if (const auto* solid = dynamic_cast<const TSolidFill*>(objProps.FShapeFill->Get_FillStyle().get()))
      opt->SetBiff8Fill(workbook, 385, TSystemColor::Window, solid->Get_Color());
  }
  if (objProps.FShapeLine) {
    opt->SetLineStyle(workbook, objProps.FShapeLine, TSystemColor::WindowText);
    const ILineStylePtr style = objProps.FShapeLine->Get_LineStyle();
    if (const auto* solid = dynamic_cast<const TSolidFill*>(style ? style->Get_Fill().get() : nullptr))
      opt->SetBiff8Fill(workbook, 448, TSystemColor::WindowText, solid->Get_Color());
  }
  // The drawing's shape: its outline, its black-and-white mode, and its
  // look as read for as long as the table's look stays the one made here.
  const auto* options = dynamic_cast<const TShapeProperties*>(objProps.FShapeOptions.get());
  if (options && options->Get_ShapeGeom()) opt->SetShapeGeom(workbook, true, options->Get_ShapeGeom());
  if (const IShapeOptionList list = options ? options->Get_ShapeOptions() : nullptr)
    opt->SetIntProperty(772, list->AsInt32(TShapeOption::bWMode, 0), 0);
  if (objProps._XlsxLookAsRead) {
    obj->XlsxLookAsRead = objProps._XlsxLookAsRead;
    obj->XlsxLookEntries = opt->LookEntries();
  }
}

// --- ActiveX controls and OLE objects ---

namespace {

// The picture an ActiveX control or OLE object shows: that of the
// description's picture fill, else the placeholder (the picture store
// takes no picture without a kind).
void EmbeddedPicture(TObjectProperties& objProps, TBytes& data, TXlsImgType& imgType) {
  const auto* fill = dynamic_cast<const TBlipFill*>(objProps.BlipFill.get());
  const IBlipPtr blip = fill ? fill->Get_Blip() : nullptr;
  TBytes bytes = blip ? blip->Get_PictureData() : TBytes();
  if (!bytes.empty()) {
    data = std::move(bytes);
    imgType = TDrawing::GetImageType(data, blip->Get_ContentType());
    objProps.FFileName = blip->Get_ImageFileName();
    objProps.SetCropArea(TDrawing::GetCropArea(fill->Get_SourceRect()));
    TImageUtils::CheckImgValid(data, imgType, true);
    return;
  }
  data = TDrawing::EmptyBmp();
  imgType = TXlsImgType::Bmp;
}

// The common assembly of an ActiveX control (activeX) or an OLE object.
int32_t AddEmbeddedObjectOf(TDrawing& drawing, bool activeX, const TClientAnchor& anchor, TDrawingWorkbook* workbook,
                            const IRecordSheet* sheet, TObjectProperties& objProps,
                            const TPartsAndRelationships* relationships, std::unique_ptr<TObjFormula> linkFmla,
                            std::unique_ptr<TObjFormula> rangeFmla, TEscherContainerRecord* parent) {
  TBytes data;
  TXlsImgType imgType = TXlsImgType::Unknown;
  EmbeddedPicture(objProps, data, imgType);
  if (drawing.DrawingGroup()) drawing.DrawingGroup()->EnsureDwgGroup();
  std::unique_ptr<TEscherSpContainerRecord> container = drawing.CreateSPContainer(parent);
  TEscherDwgCache* cache = drawing.DwgCache();
  std::unique_ptr<TEscherOPTRecord> opt =
      activeX ? TEscherOPTRecord::CreateFromDataActiveX(data, imgType, &objProps, objProps.FShapeName,
                                                        drawing.DwgGroupCache(), cache, container.get())
              : TEscherOPTRecord::CreateFromDataOleObject(data, imgType, &objProps, objProps.FShapeName,
                                                          objProps.OleIcon, drawing.DwgGroupCache(), cache,
                                                          container.get());
  std::unique_ptr<TPartsAndRelationships> parts = relationships ? relationships->Clone() : nullptr;
  std::unique_ptr<ZUzObj> obj =
      activeX ? ZUzObj::CreateEmptyActiveX(cache->MaxObjId, &objProps, UString(), std::move(parts),
                                           std::move(linkFmla), std::move(rangeFmla))
              : ZUzObj::CreateEmptyOleObject(cache->MaxObjId, &objProps, std::move(parts), std::move(linkFmla),
                                             std::move(rangeFmla));
  TEscherOPTRecord* optRecord = opt.get();
  ZUzObj* msObj = obj.get();
  TEscherClientDataRecord* record = nullptr;
  const int32_t index =
      AddFormsObjectOf(drawing, anchor, TRichString(), false, workbook, sheet, &objProps, std::move(container),
                       std::move(opt), std::move(obj), TVZozAlignment::center, nullptr, parent, record);
  // Whether the file fills and outlines the object, and the geometry it
  // gives it; the record's own colours (the window's, its text's) stand.
  if (objProps.FShapeFill) optRecord->SetBoolFillProp(objProps.FShapeFill->Get_HasFill(), 447, 4);
  if (objProps.FShapeLine) optRecord->SetBoolFillProp(objProps.FShapeLine->Get_HasLine(), 511, 3);
  const auto* shape = dynamic_cast<const TShapeProperties*>(objProps.FShapeOptions.get());
  if (shape && shape->Get_ShapeGeom()) optRecord->SetShapeGeom(workbook, true, shape->Get_ShapeGeom());
  if (const IShapeOptionList options = shape ? shape->Get_ShapeOptions() : nullptr)
    optRecord->SetIntProperty(772, options->AsInt32(TShapeOption::bWMode, 0), 0);
  // The drawing's shape as the file wrote it: its look, kept for as long as
  // the table's look stays the one made of it, and its extensions.
  if (objProps._XlsxLookAsRead) {
    msObj->XlsxLookAsRead = objProps._XlsxLookAsRead;
    msObj->XlsxLookEntries = optRecord->LookEntries();
  }
  if (!objProps._XlsxNvPrExt.empty()) msObj->XlsxNvPrExt = objProps._XlsxNvPrExt;
  // Its anchor element as read, for as long as the object stays put.
  if (objProps._XlsxAsRead && objProps._XlsxAsRead->Anchor) {
    auto asRead = std::make_shared<TXlsxObjectAsRead>();
    asRead->Anchor = objProps._XlsxAsRead->Anchor;
    msObj->XlsxAsRead = std::move(asRead);
  }
  return index;
}

}  // namespace

int32_t TDrawing::AddActiveX(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                             TObjectProperties& objProps, const TPartsAndRelationships* relationships,
                             std::unique_ptr<TObjFormula> linkFmla, std::unique_ptr<TObjFormula> rangeFmla,
                             TEscherContainerRecord* parent) {
  return AddEmbeddedObjectOf(*this, true, anchor, workbook, sheet, objProps, relationships, std::move(linkFmla),
                             std::move(rangeFmla), parent);
}

int32_t TDrawing::AddOleObject(const TClientAnchor& anchor, TDrawingWorkbook* workbook, const IRecordSheet* sheet,
                               TObjectProperties& objProps, const TPartsAndRelationships* relationships,
                               std::unique_ptr<TObjFormula> linkFmla, std::unique_ptr<TObjFormula> rangeFmla,
                               TEscherContainerRecord* parent) {
  return AddEmbeddedObjectOf(*this, false, anchor, workbook, sheet, objProps, relationships, std::move(linkFmla),
                             std::move(rangeFmla), parent);
}

// --- State ---

namespace {

TEscherContainerRecord* CheckedContainer(TDrawing& drawing, int32_t objectIndex, const UString& path) {
  if (!drawing.DwgCache() || !drawing.DwgCache()->Patriarch) ControlsLoadingError();
  return drawing.FindObjectContainer(objectIndex, path);
}

}  // namespace

TCheckboxState TDrawing::GetCheckbox(int32_t objectIndex, const UString& path) {
  return GetCheckboxOrRadioButton(objectIndex, path, ObjCheckBox);
}

bool TDrawing::GetRadioButton(int32_t objectIndex, const UString& path) {
  return GetCheckboxOrRadioButton(objectIndex, path, ObjOptionButton) == TCheckboxState::Checked;
}

TCheckboxState TDrawing::GetCheckboxOrRadioButton(int32_t objectIndex, const UString& path, int32_t kind) {
  const ZUzObj* obj = ObjOfRecord(FirstClientData(CheckedContainer(*this, objectIndex, path), kind));
  return obj ? obj->GetCheckbox() : TCheckboxState::Indeterminate;
}

bool TDrawing::SetCheckbox(int32_t objectIndex, const UString& path, TCheckboxState state) {
  TEscherContainerRecord* container = nullptr;
  return SetCheckOrRadio(objectIndex, path, state, ObjCheckBox, container);
}

bool TDrawing::SetCheckOrRadio(int32_t objectIndex, const UString& path, TCheckboxState state, int32_t kind,
                               TEscherContainerRecord*& container) {
  container = CheckedContainer(*this, objectIndex, path);
  ZUzObj* obj = ObjOfRecord(FirstClientData(container, kind));
  return obj && obj->SetCheckbox(state);
}

void TDrawing::SetRadioButton(int32_t objectIndex, const UString& path, bool checked, int32_t& position,
                              IRowColSize* rowColSize, bool& changed) {
  changed = false;
  position = 0;
  TEscherContainerRecord* container = nullptr;
  const bool accepted = SetCheckOrRadio(objectIndex, path, checked ? TCheckboxState::Checked : TCheckboxState::Unchecked,
                                        ObjOptionButton, container);
  if (!container || !accepted) return;
  changed = true;
  if (checked) UncheckOthersInGroup(container, rowColSize, position);
}

void TDrawing::UncheckOthersInGroup(TEscherContainerRecord* container, IRowColSize* rowColSize, int32_t& position) {
  position = 0;
  if (!container || !FRecordCache->Obj || !FRecordCache->RadioButtons) return;
  std::shared_ptr<const TRadioGroupCache::TButtons> buttons;
  if (!FRecordCache->RadioButtons->Find(container, buttons, rowColSize) || !buttons) return;
  for (size_t i = 0; i < buttons->size(); ++i) {
    TEscherClientDataRecord* button = (*buttons)[i];
    if (button->Parent() == container) {
      position = int32_t(i) + 1;
      continue;
    }
    if (ZUzObj* obj = ObjOfRecord(button)) obj->SetCheckbox(TCheckboxState::Unchecked);
  }
}

int32_t TDrawing::GetRbPosition(int32_t objectIndex, const UString& path, IRowColSize* rowColSize) {
  TEscherContainerRecord* container = CheckedContainer(*this, objectIndex, path);
  if (!container || !FRecordCache->RadioButtons) return 0;
  std::shared_ptr<const TRadioGroupCache::TButtons> buttons;
  if (!FRecordCache->RadioButtons->Find(container, buttons, rowColSize) || !buttons) return 0;
  for (size_t i = 0; i < buttons->size(); ++i)
    if ((*buttons)[i]->Parent() == container) return int32_t(i) + 1;
  return 0;
}

int32_t TDrawing::GetObjectSelection(int32_t objectIndex, const UString& path) {
  const ZUzObj* obj = ObjOfRecord(FirstClientData(CheckedContainer(*this, objectIndex, path), -1));
  return obj ? obj->GetObjectSelection() : 0;
}

void TDrawing::SetObjectSelection(int32_t objectIndex, const UString& path, int32_t value) {
  if (ZUzObj* obj = ObjOfRecord(FirstClientData(CheckedContainer(*this, objectIndex, path), -1)))
    obj->SetObjectSelection(value);
}

int32_t TDrawing::GetObjectSpinValue(int32_t objectIndex, const UString& path) {
  const ZUzObj* obj = ObjOfRecord(FirstClientData(CheckedContainer(*this, objectIndex, path), -1));
  return obj ? obj->GetObjectSpinValue(false, -1) : 0;
}

void TDrawing::SetObjectSpinValue(int32_t objectIndex, const UString& path, int32_t value) {
  if (ZUzObj* obj = ObjOfRecord(FirstClientData(CheckedContainer(*this, objectIndex, path), -1)))
    obj->SetObjectSpinValue(value);
}

TSpinProperties TDrawing::GetObjectSpinProperties(int32_t objectIndex, const UString& path) {
  const ZUzObj* obj = ObjOfRecord(FirstClientData(CheckedContainer(*this, objectIndex, path), -1));
  return obj ? obj->GetSpinProps() : TSpinProperties::Null();
}

void TDrawing::SetObjectSpinProperties(int32_t objectIndex, const UString& path, const TSpinProperties& props) {
  ZUzObj* obj = ObjOfRecord(FirstClientData(CheckedContainer(*this, objectIndex, path), -1));
  if (obj && CanHandleSpinner(obj->Get_ObjType())) obj->SetSpinProps(props);
}

// --- Links ---

TCellAddress TDrawing::GetObjectLink(int32_t objectIndex, const UString& path, TDrawingWorkbook* workbook) {
  TEscherClientDataRecord* record = FirstClientData(CheckedContainer(*this, objectIndex, path), -1);
  const ZUzObj* obj = ObjOfRecord(record);
  if (!obj) return TCellAddress();
  if (obj->Get_ObjType() == ObjOptionButton && FRecordCache->RadioButtons) {
    std::shared_ptr<const TRadioGroupCache::TButtons> buttons;
    if (FRecordCache->RadioButtons->Find(record->Parent(), buttons, nullptr) && buttons && !buttons->empty())
      if (const ZUzObj* first = ObjOfRecord(buttons->front())) return first->GetObjectLink(workbook);
  }
  return obj->GetObjectLink(workbook);
}

void TDrawing::SetObjectLink(TEscherClientDataRecord* clientData, int32_t objectIndex, const UString& path,
                             const TCellAddress& cell, std::unique_ptr<TParsedTokenList> tokens,
                             TDrawingWorkbook* workbook) {
  TEscherClientDataRecord* record =
      clientData ? clientData : FirstClientData(CheckedContainer(*this, objectIndex, path), -1);
  ZUzObj* obj = ObjOfRecord(record);
  if (!obj) return;
  if (!obj->Get_IsActiveX() && !CanHandleObjLink(obj->Get_ObjType())) return;
  if (obj->Get_ObjType() == ObjOptionButton && FRecordCache->RadioButtons) {
    if (!tokens && cell.HasValue()) tokens = ZUzObj::GetTokensFromAddress(workbook, cell);
    FRecordCache->RadioButtons->ChangeFmla(workbook, record, std::move(tokens), false);
    return;
  }
  obj->SetObjFormulaLink(workbook, cell, std::move(tokens));
}

TCellAddressRange TDrawing::GetObjectInputRange(int32_t objectIndex, const UString& path, TDrawingWorkbook* workbook) {
  const ZUzObj* obj = ObjOfRecord(FirstClientData(CheckedContainer(*this, objectIndex, path), -1));
  return obj ? obj->GetObjectInputRange(workbook) : TCellAddressRange::Null();
}

void TDrawing::SetFormulaRange(TEscherClientDataRecord* clientData, int32_t objectIndex, const UString& path,
                               const TCellAddressRange& range, std::unique_ptr<TParsedTokenList> tokens,
                               TDrawingWorkbook* workbook) {
  TEscherClientDataRecord* record =
      clientData ? clientData : FirstClientData(CheckedContainer(*this, objectIndex, path), -1);
  ZUzObj* obj = ObjOfRecord(record);
  if (!obj) return;
  const bool activeX = obj->Get_IsActiveX();
  if (!activeX && !CanHandleFmlaRange(obj->Get_ObjType())) return;
  obj->SetObjFormulaRange(workbook, range, std::move(tokens), activeX);
}

UString TDrawing::GetObjectMacro(int32_t objectIndex, const UString& path, IFormulaPrintGlobals* globals) {
  const ZUzObj* obj = ObjOfRecord(FirstClientData(CheckedContainer(*this, objectIndex, path), -1));
  return obj ? obj->GetObjectMacro(globals) : UString();
}

void TDrawing::SetButtonMacro(TEscherClientDataRecord* clientData, int32_t objectIndex, const UString& path,
                              std::unique_ptr<TParsedTokenList> tokens) {
  TEscherContainerRecord* container =
      clientData ? clientData->Parent() : CheckedContainer(*this, objectIndex, path);
  ZUzObj* obj = ObjOfRecord(FirstClientData(container, -1));
  if (!obj) return;
  obj->SetObjFormulaMacro(std::move(tokens));
  // A macro set through the workbook is no longer the one the file wrote.
  if (!clientData && obj->XlsxAsRead && !obj->XlsxAsRead->MacroAsRead.empty()) {
    auto asRead = std::make_shared<TXlsxObjectAsRead>(*obj->XlsxAsRead);
    asRead->MacroAsRead.clear();
    obj->XlsxAsRead = std::move(asRead);
  }
}

UString TDrawing::GetShapeLink(int32_t objectIndex, const UString& path, TDrawingWorkbook* workbook,
                               IFormulaPrintGlobals* globals) {
  TEscherContainerRecord* container = CheckedContainer(*this, objectIndex, path);
  if (!container) return UString();
  if (TEscherClientDataRecord* textBox = TextBoxOf(container)) {
    auto* txo = dynamic_cast<TTXO*>(textBox->ClientData.get());
    return txo && txo->IsLinkedText() ? txo->GetText(workbook).ToString() : UString();
  }
  return GetCameraLink(container, globals);
}

UString TDrawing::GetCameraLink(TEscherContainerRecord* container, IFormulaPrintGlobals* globals) {
  TEscherSpContainerRecord* shape = ShapeContainerOf(container);
  return shape && shape->Opt() ? shape->Opt()->GetImageLinkAsText(globals) : UString();
}

UString TDrawing::GetShapeLinkFormula(int32_t objectIndex, const UString& path, IFormulaPrintGlobals* globals) {
  TEscherContainerRecord* container = CheckedContainer(*this, objectIndex, path);
  if (!container) return UString();
  if (TEscherClientDataRecord* textBox = TextBoxOf(container)) {
    const auto* txo = dynamic_cast<const TTXO*>(textBox->ClientData.get());
    TParsedTokenList* tokens = txo ? txo->Tokens() : nullptr;
    if (!tokens || tokens->Count() == 0) return UString();
    return TFormulaConvertInternalToText::AsString(*tokens, 0, 0, nullptr, globals, ShapeLinkStringConstant, false,
                                                   TWState());
  }
  return GetCameraLink(container, globals);
}

void TDrawing::SetShapeLinkAndGetNewFieldId(TDrawingWorkbook* workbook, int32_t sheetIndex, const UString& formula,
                                            int32_t objectIndex, const UString& path) {
  TEscherContainerRecord* container = CheckedContainer(*this, objectIndex, path);
  if (!container) return;
  TEscherClientDataRecord* clientData = FirstClientData(container, -1);
  if (!clientData) return;
  ZUzObj* obj = ObjOfRecord(clientData);
  if (obj && obj->Get_ObjType() == ObjPicture) {
    // A camera picture shows the cells of its picture formula.
    std::unique_ptr<TParsedTokenList> tokens = GetFmlaTokens(workbook, sheetIndex, formula);
    obj->EnsurePicFormula();
    obj->SetObjFormulaLink(workbook, TCellAddress(), std::move(tokens));
    return;
  }
  SetShapeLink(workbook, sheetIndex, formula, clientData);
  TEscherSpContainerRecord* shape = ShapeContainerOf(clientData->Parent());
  if (TEscherOPTRecord* opt = shape ? shape->Opt() : nullptr)
    if (!opt->TxPr.TextExt.IsNull()) opt->SetTextExt(opt->TxPr.TextExt.WithNewFieldIds());
}

void TDrawing::SetShapeLink(TEscherContainerRecord* container, std::unique_ptr<TParsedTokenList> tokens) {
  if (!container) return;
  TEscherClientDataRecord* textBox = TextBoxOf(container);
  if (!textBox) {
    if (!tokens) return;
    auto record = std::make_unique<TEscherClientDataRecord>(DwgGroupCache(), FRecordCache.get(), container,
                                                            Msofbt::ClientTextbox);
    textBox = record.get();
    container->ContainedRecords().Add(std::move(record));
    textBox->AssignClientData(std::make_unique<TTXO>(), true);
  }
  if (auto* txo = dynamic_cast<TTXO*>(textBox->ClientData.get())) txo->SetLinkedCell(std::move(tokens));
}

void TDrawing::SetShapeLink(TDrawingWorkbook* workbook, int32_t sheetIndex, const UString& formula,
                            TEscherClientDataRecord* clientData) {
  if (!clientData) return;
  SetShapeLink(clientData->Parent(), GetFmlaTokens(workbook, sheetIndex, formula));
}

// --- Formulas of new objects ---

std::unique_ptr<TParsedTokenList> TDrawing::GetFmlaTokens(TDrawingWorkbook* workbook, int32_t sheetIndex,
                                                          const UString& formula) {
  if (formula.empty()) return nullptr;
  const UString start = TFormulaMessages::TokenString(TFormulaToken::fmStartFormula);
  const bool hasStart = formula.compare(0, start.size(), start) == 0;
  TFormulaConvertTextToInternal parser(workbook, sheetIndex + 1, true, hasStart ? formula : start + formula, true,
                                       false, false, UString(), TFmReturnType::Ref, false);
  parser.SetReadingXlsx(nullptr);
  parser.Parse();
  return parser.GetTokens();
}

std::unique_ptr<TObjFormula> TDrawing::GetActiveXObjFmla(TDrawingWorkbook* workbook, int32_t sheetIndex,
                                                         const UString& formula) {
  std::unique_ptr<TParsedTokenList> tokens = GetFmlaTokens(workbook, sheetIndex, formula);
  return std::make_unique<TObjFormula>(tokens ? std::move(tokens) : std::make_unique<TParsedTokenList>());
}

void TDrawing::SetObjLink(TDrawingWorkbook* workbook, int32_t sheetIndex, const TObjectProperties* objProps,
                          TEscherClientDataRecord* clientData) {
  if (!objProps) return;
  if (std::unique_ptr<TParsedTokenList> tokens = GetFmlaTokens(workbook, sheetIndex, objProps->FLinkedFmla))
    SetObjectLink(clientData, -1, UString(), TCellAddress(), std::move(tokens), workbook);
}

void TDrawing::SetObjectRange(TDrawingWorkbook* workbook, int32_t sheetIndex, const TObjectProperties* objProps,
                              TEscherClientDataRecord* clientData) {
  if (!objProps || !objProps->FComboBoxProperties) return;
  if (auto tokens = GetFmlaTokens(workbook, sheetIndex, objProps->FComboBoxProperties->FFormulaRange))
    SetFormulaRange(clientData, -1, UString(), TCellAddressRange::Null(), std::move(tokens), workbook);
}

void TDrawing::SetMacro(TDrawingWorkbook* workbook, int32_t sheetIndex, const TBaseImageProperties* objProps,
                        TEscherClientDataRecord* clientData) {
  if (!objProps || objProps->FMacro.empty()) return;
  SetButtonMacro(clientData, -1, UString(), GetFmlaTokens(workbook, sheetIndex, objProps->FMacro));
}

void TDrawing::AssignMacro(TDrawingWorkbook* workbook, int32_t sheetIndex, const TBaseImageProperties* objProps,
                           ZUzObj* clientData, bool readingXlsx) {
  if (!objProps || objProps->FMacro.empty() || !clientData) return;
  std::unique_ptr<TParsedTokenList> tokens;
  if (readingXlsx) {
    // A file read in recovery mode keeps its object without the macro the
    // text could not give.
    try {
      tokens = GetFmlaTokens(workbook, sheetIndex, objProps->FMacro);
    } catch (const EDedoDivException&) {
      if (!workbook || !workbook->Get_RecoveryMode()) throw;
      return;
    }
  } else {
    TFormulaConvertTextToInternal parser(workbook, sheetIndex + 1, true, objProps->FMacro, true, false, false,
                                         UString(), TFmReturnType::Ref, false);
    parser.Parse();
    tokens = parser.GetTokens();
  }
  clientData->SetObjFormulaMacro(std::move(tokens));
}

}  // namespace dedodiv
