#pragma once
// Pictures ("blips") and picture fills. A picture is its encoded bytes with
// what the package said of them (part name, content type, compression
// state), its colour transforms, an optional photo layer and SVG version,
// and the XML of the children the reader did not interpret. A picture fill
// paints a shape with a picture, stretched into a rectangle or tiled.
//
// Pictures and picture fills do not change after construction (except
// ReleaseFillMode). A picture owns its transform list and photo layer; a
// picture fill shares its picture and owns its fill mode. Order, equality
// and hash agree: numbers compare exactly, the picture-store position,
// photo layer, SVG version and kept XML of a picture take no part.
//
// A picture read from a workbook opened from a file may leave its bytes in
// the package (its picture source): Get_PictureData reads them each time it
// is asked and the picture never holds them, so a save that writes them
// leaves nothing resident; a reader that only passes them on (into the
// picture store) takes the source instead.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/drawing_color.h"
#include "spreadsheet/drawing/drawing_values.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/values/drawing_coordinate.h"

namespace dedodiv {

using TBytes = std::vector<uint8_t>;
class TZipEntrySource;
using TPictureSource = std::shared_ptr<const TZipEntrySource>;

enum class TBlipCompression : int32_t { None = 0, Email = 1, Screen = 2, Print = 3, HQPrint = 4 };
enum class TBlipTransformType : int32_t { Unknown = 0, ColorChange = 1, AlphaModFix = 2 };

class TBlipTransform : public TDedoDivObject {
 public:
  explicit TBlipTransform(TBlipTransformType type) : FTransformType(type) {}
  virtual std::unique_ptr<TBlipTransform> Clone() const = 0;
  // 1 against none; the types, then (same class) the fields; 1 against another class.
  virtual int32_t CompareTo(const TBlipTransform* other) const;
  using TDedoDivObject::Equals;
  bool Equals(const TDedoDivObject* other) const override;
  int32_t GetHashCode() const override;
  TBlipTransformType FTransformType;

 protected:
  virtual int32_t CompareFields(const TBlipTransform& other) const = 0;
  virtual int32_t HashFields() const = 0;
};

class TAlphaModFixBlipTransform : public TBlipTransform {
 public:
  explicit TAlphaModFixBlipTransform(double alpha) : TBlipTransform(TBlipTransformType::AlphaModFix), FAlpha(alpha) {}
  static std::unique_ptr<TAlphaModFixBlipTransform> Create(double alpha) {
    return std::make_unique<TAlphaModFixBlipTransform>(alpha);
  }
  std::unique_ptr<TBlipTransform> Clone() const override { return Create(FAlpha); }
  double FAlpha;  // 1.0 is fully opaque

 protected:
  int32_t CompareFields(const TBlipTransform& other) const override;
  int32_t HashFields() const override;
};

class TColorChangeBlipTransform : public TBlipTransform {
 public:
  TColorChangeBlipTransform(const TDrawingColor& from, const TDrawingColor& to, bool useAlpha)
      : TBlipTransform(TBlipTransformType::ColorChange), FColorFrom(from), FColorTo(to), FUseAlpha(useAlpha) {}
  static std::unique_ptr<TColorChangeBlipTransform> Create(const TDrawingColor& from, const TDrawingColor& to,
                                                           bool useAlpha) {
    return std::make_unique<TColorChangeBlipTransform>(from, to, useAlpha);
  }
  std::unique_ptr<TBlipTransform> Clone() const override { return Create(FColorFrom, FColorTo, FUseAlpha); }
  TDrawingColor FColorFrom, FColorTo;
  bool FUseAlpha;

 protected:
  int32_t CompareFields(const TBlipTransform& other) const override;
  int32_t HashFields() const override;
};

// A transform the reader does not interpret, written back as read.
class TUnknownBlipTransform : public TBlipTransform {
 public:
  TUnknownBlipTransform(UString name, UString def)
      : TBlipTransform(TBlipTransformType::Unknown), FTransformName(std::move(name)), FTransformDef(std::move(def)) {}
  static std::unique_ptr<TUnknownBlipTransform> Create(UString name, UString def) {
    return std::make_unique<TUnknownBlipTransform>(std::move(name), std::move(def));
  }
  std::unique_ptr<TBlipTransform> Clone() const override { return Create(FTransformName, FTransformDef); }
  UString FTransformName, FTransformDef;

 protected:
  // Names, then definitions; an empty text after a non-empty one.
  int32_t CompareFields(const TBlipTransform& other) const override;
  int32_t HashFields() const override;
};

// An ordered list of transforms; an entry may be empty.
class TBlipTransformList {
 public:
  // That many empty entries.
  static std::unique_ptr<TBlipTransformList> Create(int32_t count);
  // Takes the transforms.
  static std::unique_ptr<TBlipTransformList> Create(std::vector<std::unique_ptr<TBlipTransform>> list);
  std::unique_ptr<TBlipTransformList> Clone() const;
  // A list of this one's transforms followed by `transform`; consumes the list.
  static std::unique_ptr<TBlipTransformList> WithTransform(std::unique_ptr<TBlipTransformList> list,
                                                           std::unique_ptr<TBlipTransform> transform);
  int32_t Length() const { return int32_t(FList.size()); }
  // Raises the out-of-range error outside 0..Length-1; null for an empty entry.
  const TBlipTransform* Item(int32_t index) const;
  // Both none 0, only a none -1, only b none 1; then lengths, then entries.
  static int32_t Compare(const TBlipTransformList* a, const TBlipTransformList* b);
  static int32_t Hash(const TBlipTransformList* list);

  std::vector<std::unique_ptr<TBlipTransform>> FList;
};

// The extra picture layer of the image-properties extension.
class TBlipPhotoLayer : public TDedoDivObject {
 public:
  TBlipPhotoLayer(TBytes pictureData, UString imageFileName, UString contentType,
                  std::unique_ptr<TBlipTransformList> transforms)
      : PictureData(std::move(pictureData)), ImageFileName(std::move(imageFileName)),
        ContentType(std::move(contentType)), BlipTransforms(std::move(transforms)) {}
  std::unique_ptr<TBlipPhotoLayer> Clone() const;
  TBytes PictureData;
  UString ImageFileName;
  UString ContentType;
  std::unique_ptr<TBlipTransformList> BlipTransforms;
};

// The SVG version of a picture; empty when there is none.
struct TSVGBlip {
  TBytes FPictureData;
  UString FImageFileName;
  UString FContentType;

  static TSVGBlip Create(TBytes data, UString fileName, UString contentType) {
    return TSVGBlip{std::move(data), std::move(fileName), std::move(contentType)};
  }
  static TSVGBlip Get_Empty() { return TSVGBlip{}; }
  bool Get_IsEmpty() const { return FPictureData.empty(); }
  TSVGBlip Clone() const { return *this; }
};

class IBlip : public TRefCountObject {
 public:
  virtual std::shared_ptr<IBlip> Clone() const = 0;
  // -1 against none or anything but a picture; then compression, bytes,
  // file name, content type, transforms.
  virtual int32_t CompareTo(const TRefCountObject* other) const = 0;
  virtual TBlipCompression Get_CompressionState() const = 0;
  // A copy of the held bytes, or the bytes read from the picture source.
  virtual TBytes Get_PictureData() const = 0;
  virtual const TBlipTransformList* Get_BlipTransforms() const = 0;
  virtual const UString& Get_ImageFileName() const = 0;
  virtual const UString& Get_ContentType() const = 0;
  virtual int32_t Get_BStorePos() const = 0;
  virtual const TBlipPhotoLayer* Get_PhotoLayer() const = 0;
  virtual const TSVGBlip& Get_SVGBlip() const = 0;
  virtual const std::vector<UString>& Get_FutureStorage() const = 0;
  // The address of a linked picture (the target of its external
  // relationship); empty for a picture held in the package only. A picture
  // may be both linked and held (the held bytes show the last version seen).
  virtual const UString& Get_Link() const = 0;
  // The bytes left in the package, or none.
  virtual const TPictureSource& Get_PictureSource() const = 0;
  // Whether the picture has bytes, held or left in the package.
  bool HasPictureData() const { return Get_PictureSource() != nullptr || !Get_PictureData().empty(); }
};
using IBlipPtr = std::shared_ptr<IBlip>;

class TBlip : public IBlip {
 public:
  // Copies everything it is given.
  TBlip(TBlipCompression compression, const TBytes& data, const UString& fileName, const UString& contentType,
        const TBlipTransformList* transforms, int32_t bStorePos, const TBlipPhotoLayer* photoLayer,
        const std::vector<UString>& futureStorage, const TSVGBlip& svg, const UString& link = UString(),
        TPictureSource source = nullptr);
  std::shared_ptr<IBlip> Clone() const override;
  int32_t CompareTo(const TRefCountObject* other) const override;
  bool Equals(const TRefCountObject* other) const override;
  int32_t GetHashCode() const override;
  const char* ClassName() const noexcept override { return "TBlip"; }

  TBlipCompression Get_CompressionState() const override { return FCompressionState; }
  TBytes Get_PictureData() const override;
  const TBlipTransformList* Get_BlipTransforms() const override { return FBlipTransforms.get(); }
  const UString& Get_ImageFileName() const override { return FImageFileName; }
  const UString& Get_ContentType() const override { return FContentType; }
  int32_t Get_BStorePos() const override { return FBStorePos; }
  const TBlipPhotoLayer* Get_PhotoLayer() const override { return FPhotoLayer.get(); }
  const TSVGBlip& Get_SVGBlip() const override { return FSVGBlip; }
  const std::vector<UString>& Get_FutureStorage() const override { return FFutureStorage; }
  const UString& Get_Link() const override { return FLink; }
  const TPictureSource& Get_PictureSource() const override { return FPictureSource; }

 private:
  TBlipCompression FCompressionState;
  // The bytes are held, not left in the package.
  bool HoldsBytes() const { return !FPictureSource || !FPictureData.empty(); }
  // Empty when there is a source: its bytes are read when asked for.
  TBytes FPictureData;
  TPictureSource FPictureSource;
  UString FImageFileName;
  UString FContentType;
  std::unique_ptr<TBlipTransformList> FBlipTransforms;
  std::unique_ptr<TBlipPhotoLayer> FPhotoLayer;
  TSVGBlip FSVGBlip;
  int32_t FBStorePos;
  std::vector<UString> FFutureStorage;
  UString FLink;
};

IBlipPtr TBlip_Create(TBlipCompression compression, const TBytes& data, const UString& fileName,
                      const UString& contentType);
IBlipPtr TBlip_Create(TBlipCompression compression, const TBytes& data, const UString& fileName,
                      const UString& contentType, const TBlipTransformList* transforms,
                      const TBlipPhotoLayer* photoLayer, const std::vector<UString>& futureStorage,
                      const TSVGBlip& svg);
IBlipPtr TBlip_Create(TBlipCompression compression, const TBytes& data, const UString& fileName,
                      const UString& contentType, const TBlipTransformList* transforms, int32_t bStorePos,
                      const TBlipPhotoLayer* photoLayer, const std::vector<UString>& futureStorage,
                      const TSVGBlip& svg, const UString& link = UString(), TPictureSource source = nullptr);

// How a picture covers the shape.
class TBlipFillMode : public TDedoDivObject {
 public:
  virtual int32_t CompareTo(const TBlipFillMode* /*other*/) const { return 0; }
  virtual std::unique_ptr<TBlipFillMode> Clone() const = 0;
  using TDedoDivObject::Equals;
  bool Equals(const TDedoDivObject* other) const override;
  // With a present, a's order; with a none, 1 when b is present, else 0.
  static int32_t Compare(const TBlipFillMode* a, const TBlipFillMode* b);
};

class TBlipFillStretch : public TBlipFillMode {
 public:
  explicit TBlipFillStretch(const TDrawingRelativeRect& fillRect) : FFillRect(fillRect) {}
  static std::unique_ptr<TBlipFillStretch> Create(const TDrawingRelativeRect& fillRect) {
    return std::make_unique<TBlipFillStretch>(fillRect);
  }
  int32_t CompareTo(const TBlipFillMode* other) const override;
  std::unique_ptr<TBlipFillMode> Clone() const override { return Create(FFillRect); }
  int32_t GetHashCode() const override { return FFillRect.GetHashCode(); }
  TDrawingRelativeRect FFillRect;
};

class TBlipFillTile : public TBlipFillMode {
 public:
  TBlipFillTile(TDrawingRectAlign align, TFlipMode flip, TDrawingCoordinate tx, TDrawingCoordinate ty, double scaleX,
                double scaleY)
      : FAlign(align), FFlip(flip), FTx(tx), FTy(ty), FScaleX(scaleX), FScaleY(scaleY) {}
  static std::unique_ptr<TBlipFillTile> Create(TDrawingRectAlign align, TFlipMode flip, TDrawingCoordinate tx,
                                               TDrawingCoordinate ty, double scaleX, double scaleY) {
    return std::make_unique<TBlipFillTile>(align, flip, tx, ty, scaleX, scaleY);
  }
  int32_t CompareTo(const TBlipFillMode* other) const override;
  std::unique_ptr<TBlipFillMode> Clone() const override {
    return Create(FAlign, FFlip, FTx, FTy, FScaleX, FScaleY);
  }
  int32_t GetHashCode() const override;
  TDrawingRectAlign FAlign;
  TFlipMode FFlip;
  TDrawingCoordinate FTx, FTy;
  double FScaleX, FScaleY;
};

class TBlipFill : public IBlipFill {
 public:
  // Stores a clone of the picture and takes the fill mode (either may be none).
  TBlipFill(int32_t dpi, bool rotateWithShape, const IBlip* blip, NullableTDrawingRelativeRect sourceRect,
            std::unique_ptr<TBlipFillMode> fillMode);
  // Shares the picture, clones the fill mode.
  std::shared_ptr<IFillStyle> Clone() const override;
  const char* ClassName() const noexcept override { return "TBlipFill"; }

  int32_t Get_Dpi() const { return FDpi; }
  bool Get_RotateWithShape() const { return FRotateWithShape; }
  IBlipPtr Get_Blip() const { return FBlip; }
  NullableTDrawingRelativeRect Get_SourceRect() const { return FSourceRect; }
  const TBlipFillMode* Get_FillMode() const { return FFillMode.get(); }
  // Hands the fill mode over and leaves the fill without one.
  std::unique_ptr<TBlipFillMode> ReleaseFillMode() { return std::move(FFillMode); }
  // A tiled fill.
  bool IsTiled() const { return dynamic_cast<const TBlipFillTile*>(FFillMode.get()) != nullptr; }

 protected:
  int32_t CompareFields(const IFillStyle& other) const override;
  int32_t HashFields() const override;

 private:
  TBlipFill() = default;
  int32_t FDpi = 0;
  bool FRotateWithShape = false;
  IBlipPtr FBlip;
  NullableTDrawingRelativeRect FSourceRect;
  std::unique_ptr<TBlipFillMode> FFillMode;
};
std::shared_ptr<TBlipFill> TBlipFill_Create(int32_t dpi, bool rotateWithShape, const IBlip* blip,
                                            NullableTDrawingRelativeRect sourceRect,
                                            std::unique_ptr<TBlipFillMode> fillMode);

}  // namespace dedodiv
