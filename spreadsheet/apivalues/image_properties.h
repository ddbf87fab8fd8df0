#pragma once
// The public properties of a picture on a sheet: anchor, file and shape
// names, crop, colour adjustments, protection and print flags, macro,
// alternative text and title. TBaseImageProperties holds the part that the
// properties of other drawing objects share.
//
// The objects are reference-counted and handed out as shared pointers.
// Clone gives an independent copy (anchor, picture fill and shape options
// included); Equals compares the fields named below and nothing else, and
// is false for an object of another class.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

using UString = std::u16string;

// How much of the picture is cut away at each edge, in 1/65536 of its
// height (top, bottom) or width (left, right).
struct TCropArea {
  int32_t CropFromTop = 0;
  int32_t CropFromBottom = 0;
  int32_t CropFromLeft = 0;
  int32_t CropFromRight = 0;

  static TCropArea Create() { return TCropArea{}; }
  static TCropArea Create(int32_t top, int32_t bottom, int32_t left, int32_t right) {
    return TCropArea{top, bottom, left, right};
  }
  static TCropArea Null() { return TCropArea{-1, -1, -1, -1}; }
  // All four negative.
  bool IsNull() const { return CropFromTop < 0 && CropFromBottom < 0 && CropFromLeft < 0 && CropFromRight < 0; }
  static bool EqualValues(const TCropArea& a, const TCropArea& b) { return a == b; }
  friend bool operator==(const TCropArea&, const TCropArea&) = default;
};

enum class TDedoDivImageVertAlign : int32_t { Top = 0, Center = 1, Bottom = 2 };
enum class TDedoDivImageHorizAlign : int32_t { Left = 0, Center = 1, Right = 2 };

class TBaseImageProperties;
class TImageProperties;
using IBaseImageProperties = std::shared_ptr<TBaseImageProperties>;
using IImageProperties = std::shared_ptr<TImageProperties>;

class TBaseImageProperties : public TRefCountObject {
 public:
  TBaseImageProperties() = default;

  UString FFileName;
  TCropArea FCropArea;
  int64_t FTransparentColor = -1;  // -1: none
  int32_t FContrast = 65536;       // 1.0 in 16.16 fixed point: unchanged
  int32_t FBrightness = 0;
  int32_t FGamma = 0;
  bool FLock = true;
  bool FPrint = true;
  bool FPublished = false;
  bool FDisabled = false;
  bool FDefaultSize = false;
  bool FAutoFill = false;
  bool FAutoLine = false;
  bool FAutoPic = true;
  UString FMacro;
  bool FPreferRelativeSize = true;
  bool FLockAspectRatio = true;
  bool FGrayscale = false;
  bool FBiLevel = false;
  std::shared_ptr<IBlipFill> BlipFill;

  // A copy of the same class with every field; shared parts stay shared.
  virtual std::shared_ptr<TBaseImageProperties> MemberwiseClone() const;
  // An independent copy: the crop set again through its setter and its own picture fill.
  virtual std::shared_ptr<TBaseImageProperties> Clone() const;
  // Same class, and equal file name, crop, transparent colour, contrast,
  // brightness, gamma, lock, print, published, macro, relative size, aspect
  // ratio lock, bi-level and grey-scale.
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TBaseImageProperties"; }

  // A null crop area is stored as no crop.
  void SetCropArea(const TCropArea& value);
  const TCropArea& Get_CropArea() const { return FCropArea; }
  void Set_CropArea(const TCropArea& value) { SetCropArea(value); }
  bool Get_DefaultsToLockedAspectRatio() const { return FDefaultsToLockedAspectRatio; }

 protected:
  TBaseImageProperties(const TBaseImageProperties& other);
  bool FDefaultsToLockedAspectRatio = false;
};

class TImageProperties : public TBaseImageProperties {
 public:
  // The base defaults, no crop, and an anchor without value.
  TImageProperties();
  TImageProperties(const TClientAnchor& anchor, const UString& fileName, const UString& shapeName);
  TImageProperties(const TClientAnchor& anchor, const UString& fileName, const UString& shapeName,
                   const TCropArea& cropArea, int64_t transparentColor, int32_t brightness, int32_t contrast,
                   int32_t gamma, bool lock, bool print, bool published, bool disabled, bool defaultSize,
                   bool autoFill, bool autoLine, bool autoPic, const UString& title, const UString& altText,
                   const UString& macro, bool preferRelativeSize, bool lockAspectRatio, bool biLevel, bool grayscale,
                   bool dontCopyAnchor, bool isCameraObject);

  TClientAnchor FAnchor;
  UString FShapeName;
  UString FAltText;
  UString FTitle;
  bool FIsCameraObject = false;
  IShapePropertiesPtr FShapeOptions;

  std::shared_ptr<TBaseImageProperties> MemberwiseClone() const override;
  // Also a clone of the shape options.
  std::shared_ptr<TBaseImageProperties> Clone() const override;
  // The base fields plus anchor, shape name, alternative text and title.
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "TImageProperties"; }

  // A copy with the anchor's rows and columns one higher or lower.
  virtual IImageProperties Inc() const;
  virtual IImageProperties Dec() const;
  // The same, on this object's anchor.
  virtual TImageProperties* IncNoCopy();
  virtual TImageProperties* DecNoCopy();
  IShapePropertiesPtr ShapeOptions() const { return FShapeOptions; }

 protected:
  TImageProperties(const TImageProperties& other) = default;
};

// The object made by the constructor with the same arguments.
template <class... Args>
IImageProperties TImageProperties_Create(Args&&... args) {
  return std::make_shared<TImageProperties>(std::forward<Args>(args)...);
}

}  // namespace dedodiv
