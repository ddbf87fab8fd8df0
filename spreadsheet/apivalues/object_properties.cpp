#include "spreadsheet/apivalues/object_properties.h"

#include "spreadsheet/values/style_workbook.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

bool TObjectTextProperties::EqualValues(const TObjectTextProperties* a, const TObjectTextProperties* b) {
  if (!a || !b) return a == b;
  return a->FLockText == b->FLockText && a->FHAlignment == b->FHAlignment && a->FVAlignment == b->FVAlignment &&
         a->FTextRotation == b->FTextRotation;
}

// --- text bodies ---

TBodyPr TBodyPr::Create(TTextVertOverflow vertOverflow, TTextHorzOverflow horzOverflow) {
  TBodyPr r;
  r.FHasValue = true;
  r.TextVertOverflow = vertOverflow;
  r.TextHorzOverflow = horzOverflow;
  return r;
}

TBodyPr TBodyPr::Create(std::optional<TDrawingCoordinate> al, std::optional<TDrawingCoordinate> at,
                        std::optional<TDrawingCoordinate> ar, std::optional<TDrawingCoordinate> ab,
                        TVZozAlignment aVAlign, bool aCenterInShape, bool aUpright, TTextVerticalType aVerticalType,
                        std::optional<double> aRotation, const UString& axml, bool aAutofit, bool aWrap,
                        TTextVertOverflow aTextVertOverflow, TTextHorzOverflow aTextHorzOverflow) {
  TBodyPr r;
  r.l = al;
  r.t = at;
  r.r = ar;
  r.b = ab;
  r.VAlign = aVAlign;
  r.CenterInShape = aCenterInShape;
  r.Upright = aUpright;
  r.VerticalType = aVerticalType;
  r.Rotation = aRotation;
  r.xml = axml;
  r.FHasValue = true;
  r.Autofit = aAutofit;
  r.Wrap = aWrap;
  r.TextVertOverflow = aTextVertOverflow;
  r.TextHorzOverflow = aTextHorzOverflow;
  return r;
}

TBodyPr TBodyPr::Clone() const {
  return Create(l, t, r, b, VAlign, CenterInShape, Upright, VerticalType, Rotation, xml, Autofit, Wrap,
                TextVertOverflow, TextHorzOverflow);
}

int32_t TBodyPr::AnchorTextV() const {
  switch (VAlign) {
    case TVZozAlignment::center:
      return 1;
    case TVZozAlignment::bottom:
      return 2;
    default:
      return 0;
  }
}

bool TBodyPr::Equals(const TBodyPr& o) const {
  if (IsNull() || o.IsNull()) return IsNull() == o.IsNull();
  return l == o.l && t == o.t && r == o.r && b == o.b && VAlign == o.VAlign && CenterInShape == o.CenterInShape &&
         Upright == o.Upright && VerticalType == o.VerticalType && Rotation == o.Rotation && xml == o.xml &&
         Autofit == o.Autofit && Wrap == o.Wrap && TextVertOverflow == o.TextVertOverflow &&
         TextHorzOverflow == o.TextHorzOverflow;
}

TTxPr TTxPr::Clone() const {
  TTxPr r;
  r.TextExt = TextExt;
  if (BodyPr.HasValue()) r.BodyPr = BodyPr.Clone();
  r.LstStyle = LstStyle;
  return r;
}

// --- extensions ---

TXlsxWebExtension::TXlsxWebExtension(std::unique_ptr<TPartsAndRelationships> related)
    : TXlsxObjectExtension(UString(), TExtensionType::WebExtension), Related(std::move(related)) {}

TXlsxWebExtension::~TXlsxWebExtension() = default;

std::unique_ptr<TXlsxObjectExtension> TXlsxWebExtension::MemberwiseClone() const {
  // An owned parts tree cannot be shared, so even the plain copy gets its own.
  auto copy = std::make_unique<TXlsxWebExtension>(Related ? Related->Clone() : nullptr);
  copy->ExtensionXML = ExtensionXML;
  copy->ExtensionType = ExtensionType;
  return copy;
}

std::unique_ptr<TXlsxObjectExtension> TXlsxWebExtension::Clone() const { return MemberwiseClone(); }

// --- object properties ---

TObjectProperties::TObjectProperties()
    : FTextProperties(std::make_unique<TObjectTextProperties>()), FEffectStyle(TEffectStyle_Create()) {
  FDefaultsToLockedAspectRatio = false;
  FLockAspectRatio = false;
}

TObjectProperties::TObjectProperties(const TClientAnchor& anchor, const UString& shapeName)
    : TImageProperties(anchor, UString(), shapeName), FEffectStyle(TEffectStyle_Create()) {
  FDefaultsToLockedAspectRatio = false;
  FLockAspectRatio = false;
}

TObjectProperties::TObjectProperties(
    const TClientAnchor& anchor, const UString& fileName, const UString& shapeName, const TCropArea& cropArea,
    int64_t transparentColor, int32_t brightness, int32_t contrast, int32_t gamma, bool lock, bool print,
    bool published, bool disabled, bool defaultSize, bool autoFill, bool autoLine, bool autoPic, const UString& title,
    const UString& altText, const UString& macro, bool lockAspectRatio,
    std::unique_ptr<TObjectTextProperties> textProperties, bool autoSize, IShapeFill shapeFill, IShapeLine shapeLine,
    bool hidden, bool is3D, bool dontCopyAnchor, bool isCameraObject, TTextHorzOverflow horzOverflow,
    TTextVertOverflow vertOverflow)
    : TImageProperties(anchor, fileName, shapeName, cropArea, transparentColor, brightness, contrast, gamma, lock,
                       print, published, disabled, defaultSize, autoFill, autoLine, autoPic, title, altText, macro,
                       false, lockAspectRatio, false, false, dontCopyAnchor, isCameraObject),
      FTextProperties(textProperties ? std::move(textProperties) : std::make_unique<TObjectTextProperties>()),
      FAutoSize(autoSize),
      FHidden(hidden),
      FIs3D(is3D),
      FShapeFill(std::move(shapeFill)),
      FShapeLine(std::move(shapeLine)),
      FTextVerticalOverflow(vertOverflow),
      FTextHorizontalOverflow(horzOverflow),
      FEffectStyle(TEffectStyle_Create()) {
  FDefaultsToLockedAspectRatio = false;
}

TObjectProperties::~TObjectProperties() = default;

TObjectProperties::TObjectProperties(const TObjectProperties& o)
    : TImageProperties(o),
      FTextProperties(o.FTextProperties ? o.FTextProperties->Clone() : nullptr),
      FAutoSize(o.FAutoSize),
      FHidden(o.FHidden),
      FCheckboxState(o.FCheckboxState),
      FLinkedFmla(o.FLinkedFmla),
      FIs3D(o.FIs3D),
      XlsxId(o.XlsxId),
      FForceNoFill(o.FForceNoFill),
      FIsHiddenFill(o.FIsHiddenFill),
      FForceNoLine(o.FForceNoLine),
      FIsHiddenLine(o.FIsHiddenLine),
      FShapeFill(o.FShapeFill),
      FInvertedFill(o.FInvertedFill),
      FShapeLine(o.FShapeLine),
      OleIcon(o.OleIcon),
      OleProgId(o.OleProgId),
      OleLink(o.OleLink),
      OleUpdate(o.OleUpdate),
      OleAutoLoad(o.OleAutoLoad),
      OleDDE(o.OleDDE),
      FForceAutoMargins(o.FForceAutoMargins),
      FText(o.FText),
      FTextVerticalOverflow(o.FTextVerticalOverflow),
      FTextHorizontalOverflow(o.FTextHorizontalOverflow),
      HLinkClick(o.HLinkClick),
      HLinkHover(o.HLinkHover),
      FEffectStyle(o.FEffectStyle),
      FShapeEffects(o.FShapeEffects),
      XlsxExtension(o.XlsxExtension ? o.XlsxExtension->Clone() : nullptr),
      _XlsxNvPrExt(o._XlsxNvPrExt),
      FComboBoxProperties(o.FComboBoxProperties ? o.FComboBoxProperties->Clone() : nullptr),
      FSpinProperties(o.FSpinProperties),
      FGroupedShapes(o.FGroupedShapes),
      Offs(o.Offs),
      Ext(o.Ext),
      ChOffs(o.ChOffs),
      ChExt(o.ChExt),
      LegacyId(o.LegacyId),
      Loaded(o.Loaded),
      _XlsxSpPrKept(o._XlsxSpPrKept),
      _XlsxSpPrExtKept(o._XlsxSpPrExtKept),
      _XlsxCNvKindPr(o._XlsxCNvKindPr),
      _XlsxNvPr(o._XlsxNvPr),
      _XlsxAsRead(o._XlsxAsRead),
      _XlsxLookAsRead(o._XlsxLookAsRead) {}

std::shared_ptr<TBaseImageProperties> TObjectProperties::MemberwiseClone() const {
  return std::shared_ptr<TBaseImageProperties>(new TObjectProperties(*this));
}

std::shared_ptr<TBaseImageProperties> TObjectProperties::Clone() const {
  // A failure on the way frees the partial copy with its last reference.
  std::shared_ptr<TBaseImageProperties> result = TImageProperties::Clone();
  auto* c = static_cast<TObjectProperties*>(result.get());
  if (FShapeFill) c->FShapeFill = FShapeFill->Clone();
  if (FInvertedFill) c->FInvertedFill = FInvertedFill->Clone();
  if (FShapeLine) c->FShapeLine = FShapeLine->Clone();
  c->FText = FText.Clone();
  c->HLinkClick = HLinkClick.Clone();
  c->HLinkHover = HLinkHover.Clone();
  if (FEffectStyle) c->FEffectStyle = FEffectStyle->Clone();
  if (FShapeEffects) c->FShapeEffects = FShapeEffects->Clone();
  if (FSpinProperties.HasValue()) c->FSpinProperties = FSpinProperties.Clone();
  std::vector<IObjectProperties> children;
  children.reserve(FGroupedShapes.size());
  for (const IObjectProperties& child : FGroupedShapes)
    children.push_back(child ? std::static_pointer_cast<TObjectProperties>(child->Clone()) : nullptr);
  c->FGroupedShapes = std::move(children);
  return result;
}

bool TObjectProperties::Equals(const TRefCountObject* other) const {
  if (!TImageProperties::Equals(other)) return false;
  auto* o = static_cast<const TObjectProperties*>(other);
  return TObjectTextProperties::EqualValues(FTextProperties.get(), o->FTextProperties.get()) &&
         FAutoSize == o->FAutoSize && EqualsRef(FShapeFill, o->FShapeFill) &&
         EqualsRef(FInvertedFill, o->FInvertedFill) && EqualsRef(FShapeLine, o->FShapeLine) &&
         EqualsRef(FShapeEffects, o->FShapeEffects) && EqualsRef(FEffectStyle, o->FEffectStyle) &&
         HLinkClick == o->HLinkClick && HLinkHover == o->HLinkHover && FText == o->FText &&
         FTextVerticalOverflow == o->FTextVerticalOverflow && FTextHorizontalOverflow == o->FTextHorizontalOverflow &&
         FHidden == o->FHidden && FIs3D == o->FIs3D;
}

TRichString TObjectProperties::GetRichText(const TStyleWorkbook* xls) const {
  if (FText.TextExt.IsNull()) return TRichString();
  std::shared_ptr<TShapeFont> font = FShapeOptions ? FShapeOptions->Get_ShapeThemeFont() : nullptr;
  return FText.TextExt.ToRichString(xls, font.get());
}

void TObjectProperties::EnsureComboBoxProperties() {
  if (!FComboBoxProperties) FComboBoxProperties = std::make_unique<TComboBoxProperties>();
}

}  // namespace dedodiv
