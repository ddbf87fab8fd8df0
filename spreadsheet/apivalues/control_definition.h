#pragma once
// What an xlsx sheet says about one form control or OLE object outside its
// drawing shape: the entry of the sheet's "controls" or "oleObjects" list
// (with its controlPr/objectPr settings) and, for form controls, the state
// of its control-properties part. Definitions are filed by shape id while a
// sheet is read, and merged into the object properties of the shape with
// that id (MixProps) when the sheet's drawing receives it.
//
// Ownership: a definition owns its related parts and both property objects.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

// The controlPr or objectPr settings of an entry.
class TControlProperties : public TBaseImageProperties {
 public:
  // Picture defaults; every field below empty, false or null.
  TControlProperties() = default;

  std::vector<uint8_t> ImageData;
  UString ImageFileName;
  UString ImageContentType;
  UString AltText;
  UString CF;
  UString ListFillRange;
  bool Locked = false;
  bool RecalcAlways = false;
  bool UIObject = false;
  bool OleDDE = false;
  // The entry stated "print", although it is the default.
  bool StatesPrint = false;
  UString LinkedCell;
  TClientAnchor Anchor = TClientAnchor::Null();

  std::shared_ptr<TBaseImageProperties> MemberwiseClone() const override;
  // Copies these settings onto the object: picture fill, flags, linked
  // cell, list range and (for an object that has one) the anchor.
  void Mix(TObjectProperties& ObjProps) const;
  const char* ClassName() const noexcept override { return "TControlProperties"; }

 protected:
  TControlProperties(const TControlProperties& other) = default;
};

// The formControlPr element of a control-properties part. -1 in DropLines,
// Checked, SpinDx, SpinPage, ComboSel and SpinVal means "not given": the
// merge then leaves the object's value alone.
class TFormControlProperties : public TDedoDivObject {
 public:
  TObjectType ObjectType = TObjectType::Undefined;
  int32_t DropLines = -1;
  int32_t Checked = -1;
  int32_t SpinDx = -1;
  bool SpinIsHorizontal = false;
  int32_t SpinIncr = 1;
  bool LockText = false;
  int32_t SpinMax = 0;
  int32_t SpinMin = 0;
  std::vector<bool> MultiSel;
  bool FIs3d = false;
  int32_t SpinPage = -1;
  int32_t ComboSel = -1;
  int32_t SpinVal = -1;
  UString LinkedCell;
  UString ListFillRange;
  TListBoxSelectionType ComboSelType = TListBoxSelectionType::Single;

  void Mix(TObjectProperties& ObjProps) const;
  const char* ClassName() const noexcept override { return "TFormControlProperties"; }
};

class TControlDefinition : public TDedoDivObject {
 public:
  explicit TControlDefinition(bool aIsControl) : IsControl(aIsControl) {}

  bool IsControl;
  int32_t ShapeId = 0;
  std::unique_ptr<TPartsAndRelationships> RelatedParts;
  UString Name;
  UString OleProgId;
  UString OleLink;
  UString OleUpdate;
  bool OleAutoLoad = false;
  bool OleIcon = false;
  std::shared_ptr<TControlProperties> ControlProps;
  std::unique_ptr<TFormControlProperties> FormControlProps;
  // The cells the entry's own anchor names (first column, first row, last
  // column, last row, from 0), when it states them: they find the legacy
  // shape of an entry whose legacy shape has no id to be found by.
  std::optional<std::array<int32_t, 4>> AnchorCells;

  // Merges the definition into the object's properties: name, control
  // settings, then form-control state (which wins), then the OLE fields of
  // an OLE entry. An object left without a type becomes a picture.
  void MixProps(TObjectProperties& ObjProps) const;
  const char* ClassName() const noexcept override { return "TControlDefinition"; }
};

}  // namespace dedodiv
