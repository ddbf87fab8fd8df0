// Control definitions and their merge into the object properties of the
// drawing shape that shows the control.

#include "spreadsheet/apivalues/control_definition.h"

#include "spreadsheet/drawing/blip.h"

namespace dedodiv {

namespace {

TShapeProperties& EnsureShapeOptions(TObjectProperties& props) {
  auto* options = dynamic_cast<TShapeProperties*>(props.FShapeOptions.get());
  if (!options) {
    auto made = std::make_shared<TShapeProperties>(props.FShapeOptions ? props.FShapeOptions->Get_ObjectType()
                                                                       : TObjectType::Undefined);
    options = made.get();
    props.FShapeOptions = std::move(made);
  }
  return *options;
}

}  // namespace

std::shared_ptr<TBaseImageProperties> TControlProperties::MemberwiseClone() const {
  return std::shared_ptr<TBaseImageProperties>(new TControlProperties(*this));
}

void TControlProperties::Mix(TObjectProperties& ObjProps) const {
  ObjProps.OleDDE = OleDDE;
  if (!ImageData.empty()) {
    const IBlipPtr blip = TBlip_Create(TBlipCompression::None, ImageData, UString(), ImageContentType);
    ObjProps.BlipFill = TBlipFill_Create(0, false, blip.get(), {}, TBlipFillStretch::Create({}));
  }
  ObjProps.FLock = Locked;
  ObjProps.FDefaultSize = FDefaultSize;
  ObjProps.FPrint = FPrint;
  if (StatesPrint) EnsureShapeOptions(ObjProps).LegacyKept.EntryStatesPrint = true;
  ObjProps.FDisabled = FDisabled;
  ObjProps.FAutoFill = FAutoFill;
  ObjProps.FAutoLine = FAutoLine;
  ObjProps.FAutoPic = FAutoPic;
  ObjProps.FMacro = FMacro;
  // An entry without alternative text leaves the shape's.
  if (!AltText.empty()) ObjProps.FAltText = AltText;
  ObjProps.FLinkedFmla = LinkedCell;
  if (ObjProps.FComboBoxProperties) ObjProps.FComboBoxProperties->FFormulaRange = ListFillRange;
  if (Anchor.HasValue() && ObjProps.FAnchor.HasValue()) ObjProps.FAnchor = Anchor;
}

void TFormControlProperties::Mix(TObjectProperties& ObjProps) const {
  TShapeProperties& options = EnsureShapeOptions(ObjProps);
  if (options.Get_ObjectType() == TObjectType::Undefined) options.Set_ObjectType(ObjectType);
  if (ObjProps.FSpinProperties.IsNull()) ObjProps.FSpinProperties = TSpinProperties::Create();
  if (!ObjProps.FTextProperties) ObjProps.FTextProperties = std::make_unique<TObjectTextProperties>();
  ObjProps.EnsureComboBoxProperties();
  TComboBoxProperties& combo = *ObjProps.FComboBoxProperties;
  TSpinProperties& spin = ObjProps.FSpinProperties;
  if (DropLines >= 0) combo.FDropLines = DropLines;
  if (Checked >= 0 && Checked <= 2) ObjProps.FCheckboxState = TCheckboxState(Checked);
  if (!LinkedCell.empty()) ObjProps.FLinkedFmla = LinkedCell;
  if (!ListFillRange.empty()) combo.FFormulaRange = ListFillRange;
  if (SpinDx >= 0) spin.Dx = SpinDx;
  if (SpinIsHorizontal) spin.IsHorizontal = true;
  spin.Incr = SpinIncr;
  ObjProps.FTextProperties->FLockText = LockText;
  spin.Min = SpinMin;
  spin.Max = SpinMax;
  combo.FMultiSel = MultiSel;
  ObjProps.FIs3D = FIs3d;
  if (SpinPage >= 0) spin.Page = SpinPage;
  if (ComboSel >= 0) combo.FSel = ComboSel;
  combo.FSelectionType = ComboSelType;
  if (SpinVal >= 0) spin.FVal = SpinVal;
}

void TControlDefinition::MixProps(TObjectProperties& ObjProps) const {
  if (!Name.empty()) ObjProps.FShapeName = Name;
  if (ControlProps) ControlProps->Mix(ObjProps);
  if (FormControlProps) {
    FormControlProps->Mix(ObjProps);
  } else {
    TShapeProperties& options = EnsureShapeOptions(ObjProps);
    if (options.Get_ObjectType() == TObjectType::Undefined) options.Set_ObjectType(TObjectType::Picture);
  }
  if (IsControl) return;
  ObjProps.OleProgId = OleProgId;
  ObjProps.OleLink = OleLink;
  ObjProps.OleUpdate = OleUpdate;
  ObjProps.OleAutoLoad = OleAutoLoad;
  ObjProps.OleIcon = OleIcon;
}

}  // namespace dedodiv
