// The public description of a drawing object: copies, derived text-box
// settings, nested options and anchors, alternate text.

#include "spreadsheet/drawing/shape_properties.h"

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/lists.h"

namespace dedodiv {

std::shared_ptr<TShapeProperties> TShapePropertiesList::Get_Item(int32_t index) const {
  if (index < 0 || index >= Get_Count()) ThrowIndexOutOfBounds();
  return FList[size_t(index)];
}

std::unique_ptr<TShapePropertiesList> TShapePropertiesList::Clone() const {
  auto copy = std::make_unique<TShapePropertiesList>();
  for (const auto& item : FList) copy->Add(item ? item->CloneProperties() : nullptr);
  return copy;
}

TShapeProperties::TShapeProperties(TObjectType objectType)
    : FObjectType(objectType),
      FShapeOptions(std::make_shared<TShapeOptionList>()),
      FShapeEffects(TEffectStyle_Create()) {}

TShapeProperties::~TShapeProperties() = default;

std::shared_ptr<IShapeProperties> TShapeProperties::Clone() const { return CloneProperties(); }

std::shared_ptr<TShapeProperties> TShapeProperties::CloneProperties() const {
  auto copy = std::make_shared<TShapeProperties>(FObjectType);
  copy->FShapeId = FShapeId;
  copy->FText = FText;
  copy->FTextFlags = FTextFlags;
  copy->FTextRotation = FTextRotation;
  copy->FRotateTextWithShape = FRotateTextWithShape;
  copy->FTextVerticalOverflow = FTextVerticalOverflow;
  copy->FTextHorizontalOverflow = FTextHorizontalOverflow;
  copy->FFlipH = FFlipH;
  copy->FFlipV = FFlipV;
  copy->FIsConnector = FIsConnector;
  copy->FStartShapeConnection = FStartShapeConnection;
  copy->FEndShapeConnection = FEndShapeConnection;
  copy->FAnchor = FAnchor;
  copy->FXlsxChartAnchor = FXlsxChartAnchor;
  if (FChildren) copy->FChildren = FChildren->Clone();
  copy->FShapeType = FShapeType;
  copy->FShapeName = FShapeName;
  copy->FObjectPathAbsolute = FObjectPathAbsolute;
  copy->FShapeOptions = FShapeOptions ? FShapeOptions->Clone() : nullptr;
  copy->FPrint = FPrint;
  copy->FIsLocked = FIsLocked;
  copy->FVisible = FVisible;
  copy->FShapeGeom = FShapeGeom ? FShapeGeom->Clone() : nullptr;
  copy->FShapeThemeFont = FShapeThemeFont ? FShapeThemeFont->Clone() : nullptr;
  copy->FShapeGeometry = FShapeGeometry;
  copy->FIsActiveX = FIsActiveX;
  copy->FIsOleObject = FIsOleObject;
  copy->FIsInternal = FIsInternal;
  copy->FShapeFill = FShapeFill ? FShapeFill->Clone() : nullptr;
  copy->FShapeLine = FShapeLine ? FShapeLine->Clone() : nullptr;
  copy->FShapeEffects = FShapeEffects ? FShapeEffects->Clone() : TEffectStyle_Create();
  copy->FShapeThemeEffects = FShapeThemeEffects;
  copy->FzOrder = FzOrder;
  copy->ObjId = ObjId;
  copy->ShadowColor = ShadowColor;
  copy->LegacyTextBoxXml = LegacyTextBoxXml;
  copy->LegacyShapeType = LegacyShapeType;
  copy->LegacyClipFormat = LegacyClipFormat;
  copy->LegacyKept = LegacyKept;
  return copy;
}

std::shared_ptr<TShapeProperties> TShapeProperties::Children(int32_t index) const {
  if (!FChildren) ThrowIndexOutOfBounds();
  return FChildren->Get_Item(index - 1);
}

void TShapeProperties::AddChild(std::shared_ptr<TShapeProperties> child) {
  if (!FChildren) FChildren = std::make_unique<TShapePropertiesList>();
  FChildren->Add(std::move(child));
}

TRichString TShapeProperties::TextAsRichString(const TStyleWorkbook* workbook) const {
  if (FText.Get_IsEmpty()) return TRichString::Create(UString());
  return FText.ToRichString(workbook, FShapeThemeFont.get());
}

UString TShapeProperties::ObjectPath() const {
  if (FObjectPathAbsolute.empty() || FObjectPathAbsolute[0] != u'\\') return UString();
  const UString rest = FObjectPathAbsolute.substr(1);
  const size_t slash = rest.find(u'\\');
  if (slash == UString::npos || slash == 0) return UString();
  return rest.substr(slash + 1);
}

UString TShapeProperties::ObjectPathShapeId() const {
  return u"|" + Convert::ToString(FShapeId, CultureInfo::InvariantCulture);
}

THZozAlignment TShapeProperties::Get_TextHorizontalAlignment() const {
  switch ((FTextFlags >> 1) & 7) {
    case 2: return THZozAlignment::center;
    case 3: return THZozAlignment::right;
    case 4: return THZozAlignment::justify;
    default: return THZozAlignment::left;
  }
}

void TShapeProperties::Set_TextHorizontalAlignment(THZozAlignment v) {
  int32_t code = 1;
  switch (v) {
    case THZozAlignment::center:
    case THZozAlignment::center_across_selection: code = 2; break;
    case THZozAlignment::right: code = 3; break;
    case THZozAlignment::fill:
    case THZozAlignment::justify:
    case THZozAlignment::distributed: code = 4; break;
    default: code = 1; break;
  }
  FTextFlags = (FTextFlags & ~(7 << 1)) | (code << 1);
}

TVZozAlignment TShapeProperties::Get_TextVerticalAlignment() const {
  switch ((FTextFlags >> 4) & 7) {
    case 2: return TVZozAlignment::center;
    case 3: return TVZozAlignment::bottom;
    case 4: return TVZozAlignment::justify;
    default: return TVZozAlignment::top;
  }
}

void TShapeProperties::Set_TextVerticalAlignment(TVZozAlignment v) {
  int32_t code = 1;
  switch (v) {
    case TVZozAlignment::center: code = 2; break;
    case TVZozAlignment::bottom: code = 3; break;
    case TVZozAlignment::justify:
    case TVZozAlignment::distributed: code = 4; break;
    default: code = 1; break;
  }
  FTextFlags = (FTextFlags & ~(7 << 4)) | (code << 4);
}

TTextRotation TShapeProperties::Get_TextRotated() const {
  switch (FTextRotation) {
    case 1: return TTextRotation::Vertical;
    case 2: return TTextRotation::Rotated90Degrees;
    case 3: return TTextRotation::RotatedMinus90Degrees;
    default: return TTextRotation::Normal;
  }
}

void TShapeProperties::Set_TextRotated(TTextRotation v) {
  switch (v) {
    case TTextRotation::Vertical: FTextRotation = 1; break;
    case TTextRotation::Rotated90Degrees: FTextRotation = 2; break;
    case TTextRotation::RotatedMinus90Degrees: FTextRotation = 3; break;
    default: FTextRotation = 0; break;
  }
}

IShapeOptionList TShapeProperties::NestedOptions() const { return GetNestedOptions(*this); }
TClientAnchor TShapeProperties::NestedAnchor() const { return GetNestedAnchor(*this); }

IShapeOptionList TShapeProperties::GetNestedOptions(const TShapeProperties& properties) {
  const TShapeProperties* p = &properties;
  // Down the first children while there is no anchor; a chain of groups
  // ends, it never loops, since every level is a child of the one above.
  while (!p->FAnchor.HasValue() && p->ChildrenCount() > 0) {
    const std::shared_ptr<TShapeProperties> child = p->FChildren->Get_Item(0);
    if (!child) return nullptr;
    p = child.get();
  }
  return p->FShapeOptions;
}

TClientAnchor TShapeProperties::GetNestedAnchor(const TShapeProperties& properties) {
  if (!properties.FAnchor.HasValue() && properties.ChildrenCount() >= 2) {
    const std::shared_ptr<TShapeProperties> first = properties.FChildren->Get_Item(0);
    if (first && first->FShapeType == TShapeType::NotPrimitive) return first->FAnchor;
  }
  return properties.FAnchor;
}

UString TShapeProperties::GetAlternateText() const {
  const IShapeOptionList o = NestedOptions();
  if (!o) return UString();
  UString text = o->AsUnicodeString(TShapeOption::wzDescription, UString());
  if (!text.empty()) return text;
  text = o->AsUnicodeString(TShapeOption::gtextUNICODE, UString());
  if (!text.empty()) return text;
  return o->AsUnicodeString(TShapeOption::gtextRTF, FShapeName);
}

bool TShapeProperties::HasShadow() const {
  if (FShapeEffects && FShapeEffects->HasOuterShadowEffect()) return true;
  if (FShapeOptions) return FShapeOptions->AsBool(TShapeOption::fshadowObscured, false, 1);
  return false;
}

TXlsImgType TShapeProperties::GetEmbeddedBlipType(const TBytes& bytes) {
  if (bytes.size() < 4) return TXlsImgType::Unknown;
  switch ((uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8)) >> 4) {
    case 0x216: return TXlsImgType::Wmf;
    case 0x3D4: return TXlsImgType::Emf;
    case 0x46A: return TXlsImgType::Jpeg;
    case 0x6E0: return TXlsImgType::Png;
    case 0x7A8: return TXlsImgType::Bmp;
    default: return TXlsImgType::Unknown;
  }
}

}  // namespace dedodiv
