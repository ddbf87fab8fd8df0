#pragma once
// A picture of a page header or footer: the common picture flags and a size
// in pixels, with no cells to anchor to. In a binary header/footer drawing
// the size is stored as two 32-bit unsigned values; a size beyond them is
// stored as the largest value rather than cut to its low bits.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "spreadsheet/apivalues/image_properties.h"

namespace dedodiv {

struct THeaderOrFooterAnchor {
  int64_t Width = 0;   // pixels
  int64_t Height = 0;  // pixels

  static constexpr int32_t Length = 8;
  static THeaderOrFooterAnchor Create(int64_t width, int64_t height) { return THeaderOrFooterAnchor{width, height}; }
  static THeaderOrFooterAnchor Null() { return THeaderOrFooterAnchor{}; }
  THeaderOrFooterAnchor Clone() const { return *this; }
  bool IsNull() const { return Width == 0 && Height == 0; }
  bool HasValue() const { return !IsNull(); }
  static bool EqualValues(const THeaderOrFooterAnchor& a, const THeaderOrFooterAnchor& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
    return a.Width == b.Width && a.Height == b.Height;
  }
  // The stored form: width, then height, each clamped to 0..0xFFFFFFFF.
  std::vector<uint8_t> ToBiff8() const;
};

class THeaderOrFooterImageProperties;
using IHeaderOrFooterImageProperties = std::shared_ptr<THeaderOrFooterImageProperties>;

class THeaderOrFooterImageProperties : public TBaseImageProperties {
 public:
  // The base defaults, a locked aspect ratio by default and a null anchor.
  THeaderOrFooterImageProperties();
  THeaderOrFooterImageProperties(const THeaderOrFooterAnchor& anchor, const UString& fileName,
                                 const TCropArea& cropArea, int64_t transparentColor, int32_t brightness,
                                 int32_t contrast, int32_t gamma, bool lock, bool print, bool published,
                                 bool disabled, bool defaultSize, bool autoFill, bool autoLine, bool autoPic,
                                 const UString& macro, bool preferRelativeSize, bool lockAspectRatio, bool biLevel,
                                 bool grayscale, bool dontCopyAnchor);

  THeaderOrFooterAnchor FAnchor;
  THeaderOrFooterAnchor Get_Anchor() const { return FAnchor; }
  void Set_Anchor(const THeaderOrFooterAnchor& value) { FAnchor = value; }

  std::shared_ptr<TBaseImageProperties> MemberwiseClone() const override;
  std::shared_ptr<TBaseImageProperties> Clone() const override;
  // The base fields and the anchors.
  bool Equals(const TRefCountObject* other) const override;
  const char* ClassName() const noexcept override { return "THeaderOrFooterImageProperties"; }

 protected:
  THeaderOrFooterImageProperties(const THeaderOrFooterImageProperties& other) = default;
};

template <class... Args>
IHeaderOrFooterImageProperties THeaderOrFooterImageProperties_Create(Args&&... args) {
  return std::make_shared<THeaderOrFooterImageProperties>(std::forward<Args>(args)...);
}

}  // namespace dedodiv
