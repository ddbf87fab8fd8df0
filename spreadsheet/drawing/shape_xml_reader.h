#pragma once
// Reads the DrawingML description of a geometry ("custGeom", "prstGeom" or
// a preset of the preset table) into a TShapeGeom. The reader stands on the
// geometry element and is left after it. DrawingML elements are matched by
// local name whatever their prefix; anything the geometry does not know is
// skipped with its content.
//
// A guide can use the adjust values, the guides read before it and the
// built-in guides; a name it cannot resolve must be a number, else the
// number conversion error is raised. A point element that does not hold
// exactly one point, or a formula short of arguments, raises the
// invalid-file error. The reader's default namespace is restored on every
// way out.

#include <cstdint>
#include <string_view>
#include <vector>

#include "spreadsheet/drawing/shape_geom.h"

namespace dedodiv {

class TOpenXmlReader;

class TXlsxShapeReader : public TDedoDivObject {
 public:
  explicit TXlsxShapeReader(TOpenXmlReader& dataStream) : DataStream(dataStream) {}
  const char* ClassName() const noexcept override { return "TXlsxShapeReader"; }

  // A new geometry of the name (empty for a custom geometry) with the
  // content of the current element.
  IShapeGeom ReadShapeDef(const UString& name);

  static TPathFillMode GetPathFill(std::u16string_view text);

  TOpenXmlReader& DataStream;

 private:
  void ReadGdLst(TShapeGeom& geom, TShapeGuideList& list);
  IShapeGuide ReadGuide(TShapeGeom& geom);
  std::unique_ptr<TShapeFormula> GetShapeFmla(TShapeGeom& geom, const UString& text);
  void ReadAhLst(TShapeGeom& geom);
  void ReadCxnLst(TShapeGeom& geom);
  void ReadRect(TShapeGeom& geom);
  void ReadPathLst(TShapeGeom& geom);
  std::unique_ptr<TShapePath> ReadPath(TShapeGeom& geom);
  std::vector<TShapePoint> ReadPts(TShapeGeom& geom, std::u16string_view childName);
  TShapePoint ReadPoint(TShapeGeom& geom, std::u16string_view childName);
  static IShapeGuide GetGuide(const TShapeGeom& geom, const UString& text);
  IShapeGuide GetGuideFromAtt(const TShapeGeom& geom, std::u16string_view att);
  IShapeGuide GetGuideFromAttAllowNull(const TShapeGeom& geom, std::u16string_view att);
};

}  // namespace dedodiv
