// Described objects of a sheet drawing: a public description becomes a
// group, a legacy control, a chart, a picture or a shape; the controls and
// camera pictures of an xlsx sheet's legacy drawing, merged with the
// DrawingML object of the same id; and which objects an xlsx file also
// writes into its legacy drawing.

#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/chart_space_maker.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/apivalues/control_definition.h"
#include "spreadsheet/apivalues/legacy_info.h"

namespace dedodiv {

namespace {

constexpr int32_t ObjGroupType = 0;
// The shape's description (alternative text) among its options.
constexpr int32_t DescriptionOption = 897;

TShapeProperties* LegacyShapeOptions(TObjectProperties& props) {
  return dynamic_cast<TShapeProperties*>(props.FShapeOptions.get());
}

const TShapeProperties* LegacyShapeOptions(const IObjectProperties& props) {
  return props ? dynamic_cast<const TShapeProperties*>(props->FShapeOptions.get()) : nullptr;
}

// The legacy group that holds the first shape of the group that names a
// legacy shape; none when no shape does.
IObjectProperties LegacyGroupOf(const TObjectProperties& group, const TObjPropLoader& legacy) {
  for (const IObjectProperties& member : group.FGroupedShapes) {
    if (!member || member->LegacyId.empty()) continue;
    if (IObjectProperties found = legacy.GroupOf(TObjPropLoader::ShapeIdOf(member->LegacyId))) return found;
  }
  return nullptr;
}

// An anchor whose two corners are one point covers nothing.
bool CoversNothing(const TClientAnchor& a) {
  return a.FCol1 == a.FCol2 && a.FRow1 == a.FRow2 && a.FDx1 == a.FDx2 && a.FDy1 == a.FDy2;
}

bool HasPictureFill(const TObjectProperties& props) {
  const auto* fill = dynamic_cast<const TBlipFill*>(props.BlipFill.get());
  return fill && fill->Get_Blip();
}

// A described chart space becomes a chart object holding a new chart of
// the sheet's workbook, which takes the chart space over. The description
// owns its chart space, so no chart holds it yet. Without a chart model to
// make the chart the object is left out, and the trace says so.
void AddDescribedChart(TDrawing& drawing, TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                       TObjectProperties& objProps, TEscherContainerRecord* parent, bool readingXlsx) {
  std::unique_ptr<IChartSubstream> chart;
  const TChartSpaceMaker maker = GetChartSpaceMaker();
  if (maker && sheet) chart = maker(sheet, objProps.XlsxExtension);
  if (!chart) {
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::XlsxPartNotSaved,
          u"A chart \"" + objProps.FShapeName + u"\" could not be made for the sheet's objects and is left out."));
    return;
  }
  drawing.AddChart(workbook, sheet, sheetIndex, &objProps, parent, readingXlsx, std::move(chart));
}

}  // namespace

int32_t TDrawing::GetLegacyId(const UString& text) { return TObjPropLoader::ShapeIdOf(text); }

void TDrawing::MixShapeWithLegacy(const TObjectProperties& shape, TObjectProperties& legacy) {
  legacy.FText = shape.FText.Clone();
  if (!shape.FShapeName.empty()) legacy.FShapeName = shape.FShapeName;
  if (!shape.FAltText.empty()) legacy.FAltText = shape.FAltText;
  // A drawing's anchor that covers nothing (some writers give a control's
  // drawing shape one at the sheet's first cell) leaves the object where
  // its legacy shape puts it, when that shape has a place.
  const bool legacyPlaces = legacy.FAnchor.HasValue() && !CoversNothing(legacy.FAnchor);
  if (!shape.FAnchor.HasValue()) {
    legacy.FAnchor = TClientAnchor::Null();
    legacy.Offs = shape.Offs;
    legacy.Ext = shape.Ext;
    legacy.ChOffs = shape.ChOffs;
    legacy.ChExt = shape.ChExt;
  } else if (CoversNothing(shape.FAnchor) && legacyPlaces) {
    // The legacy shape's anchor as read stays, with its text, and so does
    // how it moves with its cells; the edit mode the drawing's anchor named
    // goes back on the drawing's shape while the object stays there.
    if (TShapeProperties* options = LegacyShapeOptions(legacy);
        options && shape._XlsxAsRead && shape._XlsxAsRead->Anchor && shape._XlsxAsRead->Anchor->StatesEditAs)
      options->LegacyKept.EnsureControl().DrawingEditAs =
          TLegacyDrawingEditAs{shape.FAnchor.FAnchorType, legacy.FAnchor.Dec()};
  } else {
    // The legacy shape's anchor text as read stands for the drawing's
    // anchor while they name the same cells: the object keeps it for as
    // long as it stays where the drawing put it.
    if (TShapeProperties* options = LegacyShapeOptions(legacy); options && options->LegacyKept.Anchor) {
      std::optional<TLegacyVmlAnchor>& kept = options->LegacyKept.Anchor;
      const TClientAnchor& a = shape.FAnchor;
      const TClientAnchor& m = kept->Made;
      if (a.FCol1 == m.FCol1 && a.FRow1 == m.FRow1 && a.FCol2 == m.FCol2 && a.FRow2 == m.FRow2)
        kept->Made = a;
      else
        kept.reset();
    }
    legacy.FAnchor = shape.FAnchor;
    legacy.IncNoCopy();
    // The anchor element as the drawing wrote it goes with the anchor it
    // made, so that an unmoved object says it again.
    if (shape._XlsxAsRead && shape._XlsxAsRead->Anchor) {
      auto asRead = legacy._XlsxAsRead ? std::make_shared<TXlsxObjectAsRead>(*legacy._XlsxAsRead)
                                       : std::make_shared<TXlsxObjectAsRead>();
      asRead->Anchor = shape._XlsxAsRead->Anchor;
      legacy._XlsxAsRead = std::move(asRead);
    }
  }
  legacy.FIsCameraObject = shape.FIsCameraObject;
  // A camera picture whose legacy shape does not name its cells shows those
  // its camera tool names.
  if (shape.FIsCameraObject && legacy.FLinkedFmla.empty()) legacy.FLinkedFmla = shape.FLinkedFmla;
  // The drawing's outline of the object: the legacy shape has none.
  const auto* shapeOptions = dynamic_cast<const TShapeProperties*>(shape.FShapeOptions.get());
  TShapeProperties* legacyOptions = LegacyShapeOptions(legacy);
  // A form control's fill and line are those of its legacy shape, which
  // shows it; its drawing shape's look is kept apart, as read.
  if (!legacyOptions || !IsFormControlKind(legacyOptions->Get_ObjectType())) {
    if (shape.FShapeFill) legacy.FShapeFill = shape.FShapeFill;
    if (shape.FShapeLine) legacy.FShapeLine = shape.FShapeLine;
  }
  if (shapeOptions && shapeOptions->Get_ShapeGeom() && legacyOptions && !legacyOptions->Get_ShapeGeom())
    legacyOptions->Set_ShapeGeom(shapeOptions->Get_ShapeGeom());
  // What the drawing's shape says of itself beyond the legacy shape: its
  // black-and-white mode, its look as read and its extensions (an id of its
  // own among them).
  const IShapeOptionList shapeList = shapeOptions ? shapeOptions->Get_ShapeOptions() : nullptr;
  const int32_t bwMode = shapeList ? shapeList->AsInt32(TShapeOption::bWMode, 0) : 0;
  if (bwMode != 0 && legacyOptions) {
    if (!legacyOptions->Get_ShapeOptions()) legacyOptions->Set_ShapeOptions(std::make_shared<TShapeOptionList>());
    legacyOptions->Get_ShapeOptions()->SetLong(TShapeOption::bWMode, bwMode, 0);
  }
  if (shape._XlsxLookAsRead) legacy._XlsxLookAsRead = shape._XlsxLookAsRead;
  if (!shape._XlsxNvPrExt.empty()) legacy._XlsxNvPrExt = shape._XlsxNvPrExt;
}

TEscherRecord* TDrawing::AddObject(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                                   TObjectProperties& objProps, TEscherContainerRecord* parent, bool readingXlsx,
                                   const TLegacyControls* legacyControls, TObjPropLoader* legacyObjProps) {
  TShapeProperties* options = LegacyShapeOptions(objProps);
  if (options && options->Get_ObjectType() == TObjectType::Group) {
    if (objProps.FGroupedShapes.empty()) return nullptr;
    // A group whose shapes are those of a legacy group keeps that group's
    // locks, written back with it.
    if (legacyObjProps && options->LegacyKept.Empty())
      if (const TShapeProperties* legacyGroup = LegacyShapeOptions(LegacyGroupOf(objProps, *legacyObjProps)))
        options->LegacyKept = legacyGroup->LegacyKept;
    TEscherContainerRecord* group = AddGroup(workbook, sheet, sheetIndex, objProps, parent, readingXlsx);
    for (const IObjectProperties& member : objProps.FGroupedShapes)
      if (member) AddObject(workbook, sheet, sheetIndex, *member, group, readingXlsx, legacyControls, legacyObjProps);
    return group;
  }
  const bool hasLegacyData = legacyControls || legacyObjProps;
  if (hasLegacyData && (!objProps.LegacyId.empty() ||
                        (objProps.XlsxId >= 0 && legacyControls && legacyControls->count(objProps.XlsxId)))) {
    const int32_t id = !objProps.LegacyId.empty() ? GetLegacyId(objProps.LegacyId) : objProps.XlsxId;
    TObjectProperties* described = &objProps;
    IObjectProperties legacy;
    // A shape of a legacy group is taken by a shape of a group alone: a
    // loose shape of the drawing leaves the legacy group whole.
    const bool inLegacyGroup = legacyObjProps && legacyObjProps->GroupOf(id);
    const bool fromLegacy = legacyObjProps && (parent || !inLegacyGroup) &&
                            legacyObjProps->TryGetValue(id, legacy) && legacy;
    if (fromLegacy) {
      // A shape of a legacy group stays as read in its group, which a
      // drawing kept as read writes back whole.
      if (inLegacyGroup) legacy = std::static_pointer_cast<TObjectProperties>(legacy->Clone());
      legacyObjProps->MarkAlreadyLoaded(id);
      MixShapeWithLegacy(objProps, *legacy);
      described = legacy.get();
    }
    const TControlDefinition* definition = nullptr;
    if (legacyControls)
      if (auto found = legacyControls->find(id); found != legacyControls->end()) definition = found->second.get();
    if (definition) {
      // The drawing shape's own name and description, where the entry
      // gives the control others (one program writes the two swapped).
      const UString drawingName = objProps.FShapeName, drawingDescr = objProps.FAltText;
      definition->MixProps(*described);
      if (TShapeProperties* o = LegacyShapeOptions(*described)) {
        if (!drawingName.empty() && drawingName != described->FShapeName)
          o->LegacyKept.EnsureControl().DrawingName = TLegacyDrawingWords{drawingName, described->FShapeName};
        if (!drawingDescr.empty() && drawingDescr != described->FAltText)
          o->LegacyKept.EnsureControl().DrawingDescr = TLegacyDrawingWords{drawingDescr, described->FAltText};
      }
      if (TShapeProperties* o = LegacyShapeOptions(*described); o && o->Get_ObjectType() == TObjectType::Picture) {
        o->Set_IsActiveX(definition->IsControl);
        o->Set_IsOleObject(!definition->IsControl);
      }
    }
    if (fromLegacy || definition)
      AddLegacyObject(workbook, parent, sheetIndex, sheet, *described,
                      definition ? definition->RelatedParts.get() : nullptr, fromLegacy);
    return nullptr;
  }
  if (objProps.XlsxExtension && objProps.XlsxExtension->ExtensionType == TExtensionType::Chart) {
    AddDescribedChart(*this, workbook, sheet, sheetIndex, objProps, parent, readingXlsx);
    return nullptr;
  }
  if (objProps.BlipFill) {
    AddImage(workbook, sheet, sheetIndex, objProps, parent, readingXlsx, nullptr);
    return nullptr;
  }
  return AddShape(workbook, sheet, sheetIndex, objProps, parent, readingXlsx);
}

void TDrawing::AddCameraImage(TDrawingWorkbook* workbook, const IRecordSheet* sheet, int32_t sheetIndex,
                              TObjectProperties& objProps, std::unique_ptr<TObjFormula> cameraFormula,
                              TEscherContainerRecord* parent) {
  AddImage(workbook, sheet, sheetIndex, objProps, parent, true, std::move(cameraFormula));
}

void TDrawing::AddLegacyObject(TDrawingWorkbook* workbook, TEscherContainerRecord* parent, int32_t sheetIndex,
                               const IRecordSheet* sheet, TObjectProperties& objProps,
                               const TPartsAndRelationships* relationships, bool fromLegacy) {
  const TShapeProperties* options = LegacyShapeOptions(objProps);
  if (!options) return;
  // Descriptions of the legacy drawing count rows and columns from 1; a
  // DrawingML description that reaches here unmerged counts from 0.
  TClientAnchor anchor = objProps.FAnchor;
  if (fromLegacy && anchor.HasValue()) anchor = anchor.Dec();
  TEscherClientDataRecord* record = nullptr;
  TRichString text = objProps.GetRichText(workbook);
  // A control's caption stands in its legacy shape's text box when the
  // drawing's shape that took the legacy shape over had no text.
  bool captionFromLegacy = false;
  if (fromLegacy && text.Length() == 0 && workbook && !options->LegacyTextBoxXml.empty()) {
    text.SetFromHtml(options->LegacyTextBoxXml, workbook->GetFormat(0), workbook, true);
    captionFromLegacy = text.Length() > 0;
  }
  switch (options->Get_ObjectType()) {
    case TObjectType::Button:
      AddButton(anchor, workbook, sheet, &objProps, parent, record);
      // A button takes the text of the description, none here: the caption
      // of its legacy text box goes in after.
      if (captionFromLegacy && record)
        if (auto* shape = dynamic_cast<TEscherContainerRecord*>(record->Parent()))
          SetObjectText(shape, text, workbook, objProps.FTextProperties.get());
      SetMacro(workbook, sheetIndex, &objProps, record);
      break;
    case TObjectType::CheckBox:
      AddCheckbox(anchor, text, objProps.FCheckboxState, workbook, sheet, &objProps, nullptr, parent, record);
      SetObjLink(workbook, sheetIndex, &objProps, record);
      SetMacro(workbook, sheetIndex, &objProps, record);
      break;
    case TObjectType::OptionButton:
      AddRadioButton(anchor, text, objProps.FCheckboxState, workbook, sheet, &objProps, nullptr, parent, record);
      SetObjLink(workbook, sheetIndex, &objProps, record);
      SetMacro(workbook, sheetIndex, &objProps, record);
      break;
    case TObjectType::LabelObj:
      AddLabel(anchor, text, workbook, sheet, &objProps, nullptr, parent, record);
      SetShapeLink(workbook, sheetIndex, objProps.FLinkedFmla, record);
      SetMacro(workbook, sheetIndex, &objProps, record);
      break;
    case TObjectType::Spinner:
      AddSpinner(anchor, workbook, sheet, &objProps, nullptr, parent, record);
      SetObjLink(workbook, sheetIndex, &objProps, record);
      SetMacro(workbook, sheetIndex, &objProps, record);
      break;
    case TObjectType::ScrollBar:
      AddScrollBar(anchor, workbook, sheet, &objProps, nullptr, parent, record);
      SetObjLink(workbook, sheetIndex, &objProps, record);
      SetMacro(workbook, sheetIndex, &objProps, record);
      break;
    case TObjectType::ListBox: {
      const TListBoxSelectionType selection = objProps.FComboBoxProperties
                                                  ? objProps.FComboBoxProperties->FSelectionType
                                                  : TListBoxSelectionType::Single;
      AddListBox(anchor, workbook, sheet, &objProps, nullptr, selection, parent, record);
      SetObjLink(workbook, sheetIndex, &objProps, record);
      SetObjectRange(workbook, sheetIndex, &objProps, record);
      SetMacro(workbook, sheetIndex, &objProps, record);
      break;
    }
    case TObjectType::GroupBox:
      AddGroupBox(anchor, text, workbook, sheet, &objProps, nullptr, parent, record);
      SetMacro(workbook, sheetIndex, &objProps, record);
      break;
    case TObjectType::ComboBox:
      AddComboBox(anchor, workbook, sheet, &objProps, nullptr, parent, record);
      SetObjLink(workbook, sheetIndex, &objProps, record);
      SetObjectRange(workbook, sheetIndex, &objProps, record);
      SetMacro(workbook, sheetIndex, &objProps, record);
      break;
    case TObjectType::Picture:
      if ((options->Get_IsActiveX() || options->Get_IsOleObject()) && HasPictureFill(objProps)) {
        std::unique_ptr<TObjFormula> link = GetActiveXObjFmla(workbook, sheetIndex, objProps.FLinkedFmla);
        std::unique_ptr<TObjFormula> range = GetActiveXObjFmla(
            workbook, sheetIndex,
            objProps.FComboBoxProperties ? objProps.FComboBoxProperties->FFormulaRange : UString());
        if (options->Get_IsActiveX())
          AddActiveX(anchor, workbook, sheet, objProps, relationships, std::move(link), std::move(range), parent);
        else
          AddOleObject(anchor, workbook, sheet, objProps, relationships, std::move(link), std::move(range), parent);
        break;
      }
      // Camera pictures need their linked formula and picture.
      if (!options->Get_IsActiveX() && !options->Get_IsOleObject() && objProps.FIsCameraObject &&
          !objProps.FLinkedFmla.empty() && HasPictureFill(objProps)) {
        std::unique_ptr<TObjFormula> formula = GetActiveXObjFmla(workbook, sheetIndex, objProps.FLinkedFmla);
        if (objProps.FAnchor.HasValue()) objProps.FAnchor = anchor;
        AddCameraImage(workbook, sheet, sheetIndex, objProps, std::move(formula), parent);
      }
      break;
    default: break;
  }
  if (record) KeepControlAsRead(workbook, record, objProps);
  // A form control keeps its name: the sheet part's entry is written with it.
  const auto* shape = record ? dynamic_cast<TEscherSpContainerRecord*>(record->Parent()) : nullptr;
  if (shape && shape->Opt() && !objProps.FShapeName.empty() && shape->Opt()->ShapeName().empty())
    shape->Opt()->SetShapeName(objProps.FShapeName);
  // And its description, which its drawing shape and its entry say too.
  if (shape && shape->Opt() && !objProps.FAltText.empty() && shape->Opt()->AltText().empty())
    shape->Opt()->SetStringProperty(DescriptionOption, objProps.FAltText);
  // The text body properties its drawing shape was read with (the text's
  // anchor among them) go back with that shape; the legacy shape keeps its
  // own text box.
  if (shape && shape->Opt() && objProps.FText.BodyPr.HasValue() && !shape->Opt()->TxPr.BodyPr.HasValue())
    shape->Opt()->TxPr.BodyPr = objProps.FText.BodyPr;
}

// --- Legacy objects of an xlsx file ---

bool TDrawing::IsComboButNotSpecial(const ZUzObj& msObj, int32_t objType) {
  return objType == int32_t(TObjectType::ComboBox) && !msObj.Get_IsSpecialDropdown();
}

bool TDrawing::LegacyMustBeSaved(const ZUzObj& msObj) {
  const int32_t kind = msObj.Get_ObjType();
  switch (TObjectType(kind)) {
    case TObjectType::ComboBox: return IsComboButNotSpecial(msObj, kind);
    case TObjectType::Picture:
      return msObj.Get_IsActiveXWithData() || msObj.Get_IsCamera() || msObj.Get_IsOleObject();
    default: return IsFormControlKind(TObjectType(kind));
  }
}

namespace {

// Nested groups end with the depth a loaded tree may have.
bool LegacyMustBeSavedAt(const TEscherContainerRecord* container, int32_t depth) {
  const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(container);
  const auto* obj = shape ? dynamic_cast<const ZUzObj*>(shape->ClientData()) : nullptr;
  if (!obj) return false;
  if (TDrawing::LegacyMustBeSaved(*obj)) return true;
  if (obj->Get_ObjType() != ObjGroupType || depth > 64) return false;
  const TEscherContainerRecord* group = container->Parent();
  if (!group) return false;
  const TEscherRecordList& members = group->ContainedRecords();
  for (int32_t i = 1; i < members.Count(); ++i) {
    const TEscherRecord* member = members.Item(i);
    if (const auto* nested = dynamic_cast<const TEscherSpgrContainerRecord*>(member)) {
      if (nested->ContainedRecords().Count() == 0) continue;
      member = nested->ContainedRecords().Item(0);
    }
    if (LegacyMustBeSavedAt(dynamic_cast<const TEscherContainerRecord*>(member), depth + 1)) return true;
  }
  return false;
}

}  // namespace

bool TDrawing::LegacyMustBeSaved(const TEscherContainerRecord* container) {
  return LegacyMustBeSavedAt(container, 0);
}

bool TDrawing::LegacyMustBeSaved(int32_t objectIndex) const {
  if (!FRecordCache || !FRecordCache->AnchorList) return false;
  if (objectIndex < 0 || objectIndex >= FRecordCache->AnchorList->VisibleCount()) return false;
  return LegacyMustBeSaved(FRecordCache->AnchorList->VisibleItem(objectIndex)->Parent());
}

bool TDrawing::HasLegacy() const {
  if (!FRecordCache || !FRecordCache->AnchorList) return false;
  for (int32_t i = 0; i < FRecordCache->AnchorList->VisibleCount(); ++i)
    if (LegacyMustBeSaved(i)) return true;
  return false;
}

}  // namespace dedodiv
