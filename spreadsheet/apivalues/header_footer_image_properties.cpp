#include "spreadsheet/apivalues/header_footer_image_properties.h"

#include <algorithm>

namespace dedodiv {

std::vector<uint8_t> THeaderOrFooterAnchor::ToBiff8() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(Length);
  for (int64_t v : {Width, Height}) {
    const uint32_t stored = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 0xFFFFFFFFLL));
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(stored >> (8 * i)));
  }
  return bytes;
}

THeaderOrFooterImageProperties::THeaderOrFooterImageProperties() {
  Set_CropArea(TCropArea::Null());
  FDefaultsToLockedAspectRatio = true;
}

THeaderOrFooterImageProperties::THeaderOrFooterImageProperties(
    const THeaderOrFooterAnchor& anchor, const UString& fileName, const TCropArea& cropArea, int64_t transparentColor,
    int32_t brightness, int32_t contrast, int32_t gamma, bool lock, bool print, bool published, bool disabled,
    bool defaultSize, bool autoFill, bool autoLine, bool autoPic, const UString& macro, bool preferRelativeSize,
    bool lockAspectRatio, bool biLevel, bool grayscale, bool /*dontCopyAnchor: both ways store the same value*/)
    : FAnchor(anchor) {
  FDefaultsToLockedAspectRatio = true;
  SetCropArea(cropArea);
  FFileName = fileName;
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
  FAutoPic = autoPic;
  FAutoLine = autoLine;
  FMacro = macro;
  FPreferRelativeSize = preferRelativeSize;
  FLockAspectRatio = lockAspectRatio;
  FBiLevel = biLevel;
  FGrayscale = grayscale;
}

std::shared_ptr<TBaseImageProperties> THeaderOrFooterImageProperties::MemberwiseClone() const {
  return std::shared_ptr<TBaseImageProperties>(new THeaderOrFooterImageProperties(*this));
}

std::shared_ptr<TBaseImageProperties> THeaderOrFooterImageProperties::Clone() const {
  std::shared_ptr<TBaseImageProperties> copy = TBaseImageProperties::Clone();
  static_cast<THeaderOrFooterImageProperties*>(copy.get())->FAnchor = FAnchor.Clone();
  return copy;
}

bool THeaderOrFooterImageProperties::Equals(const TRefCountObject* other) const {
  if (!TBaseImageProperties::Equals(other)) return false;
  return THeaderOrFooterAnchor::EqualValues(FAnchor, static_cast<const THeaderOrFooterImageProperties*>(other)->FAnchor);
}

}  // namespace dedodiv
