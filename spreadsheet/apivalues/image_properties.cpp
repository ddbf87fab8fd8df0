#include "spreadsheet/apivalues/image_properties.h"

#include <typeinfo>

namespace dedodiv {

TBaseImageProperties::TBaseImageProperties(const TBaseImageProperties& o)
    : TRefCountObject(),
      FFileName(o.FFileName),
      FCropArea(o.FCropArea),
      FTransparentColor(o.FTransparentColor),
      FContrast(o.FContrast),
      FBrightness(o.FBrightness),
      FGamma(o.FGamma),
      FLock(o.FLock),
      FPrint(o.FPrint),
      FPublished(o.FPublished),
      FDisabled(o.FDisabled),
      FDefaultSize(o.FDefaultSize),
      FAutoFill(o.FAutoFill),
      FAutoLine(o.FAutoLine),
      FAutoPic(o.FAutoPic),
      FMacro(o.FMacro),
      FPreferRelativeSize(o.FPreferRelativeSize),
      FLockAspectRatio(o.FLockAspectRatio),
      FGrayscale(o.FGrayscale),
      FBiLevel(o.FBiLevel),
      BlipFill(o.BlipFill),
      FDefaultsToLockedAspectRatio(o.FDefaultsToLockedAspectRatio) {}

std::shared_ptr<TBaseImageProperties> TBaseImageProperties::MemberwiseClone() const {
  return std::shared_ptr<TBaseImageProperties>(new TBaseImageProperties(*this));
}

std::shared_ptr<TBaseImageProperties> TBaseImageProperties::Clone() const {
  std::shared_ptr<TBaseImageProperties> copy = MemberwiseClone();
  copy->SetCropArea(FCropArea);
  if (BlipFill) copy->BlipFill = std::static_pointer_cast<IBlipFill>(BlipFill->Clone());
  return copy;
}

bool TBaseImageProperties::Equals(const TRefCountObject* other) const {
  if (!other || typeid(*other) != typeid(*this)) return false;
  auto* o = static_cast<const TBaseImageProperties*>(other);
  return FFileName == o->FFileName && FCropArea == o->FCropArea && FTransparentColor == o->FTransparentColor &&
         FContrast == o->FContrast && FBrightness == o->FBrightness && FGamma == o->FGamma && FLock == o->FLock &&
         FPrint == o->FPrint && FPublished == o->FPublished && FMacro == o->FMacro &&
         FPreferRelativeSize == o->FPreferRelativeSize && FLockAspectRatio == o->FLockAspectRatio &&
         FBiLevel == o->FBiLevel && FGrayscale == o->FGrayscale;
}

void TBaseImageProperties::SetCropArea(const TCropArea& value) {
  FCropArea = value.IsNull() ? TCropArea::Create() : value;
}

TImageProperties::TImageProperties() { SetCropArea(TCropArea::Null()); }

TImageProperties::TImageProperties(const TClientAnchor& anchor, const UString& fileName, const UString& shapeName)
    : FAnchor(anchor.Clone()), FShapeName(shapeName) {
  FFileName = fileName;
  FDefaultsToLockedAspectRatio = true;
}

TImageProperties::TImageProperties(const TClientAnchor& anchor, const UString& fileName, const UString& shapeName,
                                   const TCropArea& cropArea, int64_t transparentColor, int32_t brightness,
                                   int32_t contrast, int32_t gamma, bool lock, bool print, bool published,
                                   bool disabled, bool defaultSize, bool autoFill, bool autoLine, bool autoPic,
                                   const UString& title, const UString& altText, const UString& macro,
                                   bool preferRelativeSize, bool lockAspectRatio, bool biLevel, bool grayscale,
                                   bool dontCopyAnchor, bool isCameraObject)
    : FAnchor(dontCopyAnchor ? anchor : anchor.Clone()),
      FShapeName(shapeName),
      FAltText(altText),
      FTitle(title),
      FIsCameraObject(isCameraObject) {
  FFileName = fileName;
  SetCropArea(cropArea);
  FTransparentColor = transparentColor;
  FBrightness = brightness;
  FContrast = contrast;
  FGamma = gamma;
  FLock = lock;
  FPrint = print;
  FPublished = published;
  FDisabled = disabled;
  FDefaultSize = defaultSize;
  FAutoFill = autoFill;
  FAutoLine = autoLine;
  FAutoPic = autoPic;
  FMacro = macro;
  FPreferRelativeSize = preferRelativeSize;
  FLockAspectRatio = lockAspectRatio;
  FBiLevel = biLevel;
  FGrayscale = grayscale;
  FDefaultsToLockedAspectRatio = true;
}

std::shared_ptr<TBaseImageProperties> TImageProperties::MemberwiseClone() const {
  return std::shared_ptr<TBaseImageProperties>(new TImageProperties(*this));
}

std::shared_ptr<TBaseImageProperties> TImageProperties::Clone() const {
  std::shared_ptr<TBaseImageProperties> base = TBaseImageProperties::Clone();
  auto* copy = static_cast<TImageProperties*>(base.get());
  if (FAnchor.HasValue()) copy->FAnchor = FAnchor.Clone();
  if (FShapeOptions) copy->FShapeOptions = FShapeOptions->Clone();
  return base;
}

bool TImageProperties::Equals(const TRefCountObject* other) const {
  if (!TBaseImageProperties::Equals(other)) return false;
  auto* o = static_cast<const TImageProperties*>(other);
  return FAnchor == o->FAnchor && FShapeName == o->FShapeName && FAltText == o->FAltText && FTitle == o->FTitle;
}

IImageProperties TImageProperties::Inc() const {
  auto copy = std::static_pointer_cast<TImageProperties>(Clone());
  copy->IncNoCopy();
  return copy;
}

IImageProperties TImageProperties::Dec() const {
  auto copy = std::static_pointer_cast<TImageProperties>(Clone());
  copy->DecNoCopy();
  return copy;
}

TImageProperties* TImageProperties::IncNoCopy() {
  FAnchor = FAnchor.Inc();
  return this;
}

TImageProperties* TImageProperties::DecNoCopy() {
  FAnchor = FAnchor.Dec();
  return this;
}

}  // namespace dedodiv
