#pragma once
// Preset shapes: the names DrawingML gives the preset geometries and the
// shape types of the binary drawing records they stand for, the geometries
// themselves, and the conversion of adjust values between the two scales
// (DrawingML counts in 100000ths, the binary shape options
// adjustValue..adjust10Value in 21600ths).
//
// The geometries come from the embedded table PresetShapes_xml (one zlib
// stream of XML), read on first use: threads that ask at once may each read
// it, but one dictionary is published and every caller gets that one; it
// never changes afterwards, so callers look up and clone without a lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "spreadsheet/drawing/shape_geom.h"
#include "spreadsheet/drawing/shape_options.h"
#include "spreadsheet/drawing/shape_type.h"

namespace dedodiv {

class TDrawingPresetGeom {
 public:
  // The preset name of a shape type ("rect" for Rectangle); none for the
  // types without a preset geometry (text effects, picture frames, ...).
  static std::optional<std::u16string_view> FromShapeType(TShapeType shapeType);
  // The shape type of a preset name, compared exactly; none for any other
  // text. "rightArrow" gives RightArrow, "trapezoid" Trapezoid2007.
  static std::optional<TShapeType> FromString(std::u16string_view name);
  // How many names the second table holds.
  static int32_t NameCount();
};

class TStream;

// Preset name to geometry, names compared exactly.
using TPresetShapeList = std::unordered_map<std::u16string, IShapeGeom>;

class TShapePresets {
 public:
  // The preset geometries, read on first use. Callers look geometries up
  // and clone them; neither the dictionary nor its geometries change.
  // When reading fails nothing is published and the next call tries again.
  static const TPresetShapeList& ShapeList();
  // A new dictionary read from the embedded table: a missing table, a table
  // that ends after its root's start tag or a root of another name raise
  // ErrInternal; errors of a geometry reach the caller.
  static std::unique_ptr<TPresetShapeList> ReadShapes();
  // The XML of the embedded table, inflated.
  static std::unique_ptr<TStream> GetPresetStream();
  // The preset's geometry, none for a name the table does not have.
  static IShapeGeom Find(std::u16string_view name);

  // The binary option of an adjust value's name: "adj" (any case) is
  // adjustValue, "adj1".."adj10" adjustValue..adjust10Value; none otherwise.
  static std::optional<TShapeOption> GetBiff8Adjust(std::u16string_view name);
  // A binary adjust value in the DrawingML scale, rounded half to even.
  static int32_t ConvertAdjustFromBiff8(int32_t value);
  // A DrawingML adjust value in the binary scale, rounded half to even and
  // kept at most 21600 (except the second adjust of an arrow); `def` is the
  // binary default of the shape type's adjust values.
  static int64_t ConvertAdjustToBiff8(TShapeOption option, TShapeType shapeType, double value, int64_t& def);
};

}  // namespace dedodiv
