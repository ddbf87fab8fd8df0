// Writing a drawing object's shape properties ("spPr"), its geometry and its
// style references ("style"). Children are written with the prefix "a"; the
// writer's default prefix is restored however the writing ends.

#include <cmath>

#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv {

using namespace drawingml_xml;

namespace {

bool IsWrittenNoFill(const IFillStylePtr& fill) { return fill && dynamic_cast<const TNoFill*>(fill.get()) != nullptr; }

std::shared_ptr<TShapeProperties> ShapeOf(const TObjectProperties& props) {
  return std::dynamic_pointer_cast<TShapeProperties>(props.FShapeOptions);
}

UString GuideText(const IShapeGuide& guide) { return guide ? guide->NameOrValue() : UString(u"0"); }

int64_t Emu(double value) {
  if (!(value == value)) return 0;
  if (value > 9.2e18) return INT64_MAX;
  if (value < -9.2e18) return INT64_MIN;
  return int64_t(std::llround(value));
}

}  // namespace

std::u16string_view TXlsxDrawingWriter::GetBWMode(TBwMode mode) {
  switch (mode) {
    case TBwMode::Automatic: return u"auto";
    case TBwMode::GrayScale: return u"gray";
    case TBwMode::LightGrayScale: return u"ltGray";
    case TBwMode::InverseGray: return u"invGray";
    case TBwMode::GrayOutline: return u"grayWhite";
    case TBwMode::BlackTextLine: return u"blackGray";
    case TBwMode::HighContrast: return u"blackWhite";
    case TBwMode::Black: return u"black";
    case TBwMode::White: return u"white";
    case TBwMode::DontShow: return u"hidden";
    default: return {};
  }
}

void TXlsxDrawingWriter::WriteSpPr(const TObjectProperties& props) {
  TOpenXmlWriter& w = DataStream;
  const auto shape = ShapeOf(props);
  const IShapeOptionList options = shape ? shape->Get_ShapeOptions() : nullptr;
  w.WriteStartElement(u"spPr", false);
  if (options) {
    const std::u16string_view bw = GetBWMode(TBwMode(options->AsInt32(TShapeOption::bWMode, 0)));
    if (!bw.empty()) w.WriteAtt(u"bwMode", bw);
  }
  {
    TDrawingMLPrefixScope scope(w, u"a");
    WriteXfrm(props);
    if (shape && shape->Get_ShapeGeom()) WriteGeom(shape->Get_ShapeGeom());
    if (props.FShapeFill) WriteFill(props.FShapeFill->Get_FillStyle().get(), props.FShapeFill->Get_HasFill());
    if (props.FShapeLine)
      WriteLn(props.FShapeLine->Get_LineStyle().get(), props.FShapeLine->Get_HasLine(), false);
    if (props.FEffectStyle) WriteEffectStyle(props.FEffectStyle.get(), true);
    for (const UString& xml : props._XlsxSpPrKept) w.WriteRaw(xml);
    const bool obscured = options && options->AsBool(TShapeOption::fshadowObscured, false, 0);
    WriteSpPrExtLst(obscured, props.FShapeLine, props.FShapeFill, &props._XlsxSpPrExtKept);
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteXfrm(const TObjectProperties& props) {
  TOpenXmlWriter& w = DataStream;
  const auto shape = ShapeOf(props);
  w.WriteStartElement(u"xfrm", false);
  if (shape) {
    const IShapeOptionList options = shape->Get_ShapeOptions();
    double rotation = options ? options->As1616(TShapeOption::Rotation, 0) : 0;
    if (shape->Get_FlipH() != shape->Get_FlipV()) rotation = -rotation;
    const int64_t rot = Emu(rotation * 60000);
    if (rot != 0) w.WriteAtt(u"rot", rot);
    if (shape->Get_FlipH()) w.WriteAtt(u"flipH", true);
    if (shape->Get_FlipV()) w.WriteAtt(u"flipV", true);
  }
  {
    TDrawingMLPrefixScope scope(w, u"a");
    auto point = [&](std::u16string_view name, const TDrawingPoint& p) {
      w.WriteStartElement(name, false);
      w.WriteAtt(u"x", p.Fx.Get_Emu());
      w.WriteAtt(u"y", p.Fy.Get_Emu());
      w.WriteEndElement();
    };
    auto size = [&](std::u16string_view name, const TUISize& s) {
      w.WriteStartElement(name, false);
      w.WriteAtt(u"cx", Emu(s.FWidth));
      w.WriteAtt(u"cy", Emu(s.FHeight));
      w.WriteEndElement();
    };
    point(u"off", props.Offs);
    size(u"ext", props.Ext);
    if (props.ChOffs) point(u"chOff", *props.ChOffs);
    if (props.ChExt) size(u"chExt", *props.ChExt);
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteChartSpPr(const TObjectProperties& props, bool skipIfEmpty) {
  TOpenXmlWriter& w = DataStream;
  const auto shape = ShapeOf(props);
  const IShapeOptionList options = shape ? shape->Get_ShapeOptions() : nullptr;
  w.WriteStartElement(u"spPr", skipIfEmpty);
  {
    TDrawingMLPrefixScope scope(w, u"a");
    if (props.FShapeFill) WriteFill(props.FShapeFill->Get_FillStyle().get(), props.FShapeFill->Get_HasFill());
    if (props.FShapeLine)
      WriteLn(props.FShapeLine->Get_LineStyle().get(), props.FShapeLine->Get_HasLine(), true);
    if (props.FEffectStyle) WriteEffectStyle(props.FEffectStyle.get(), true);
    for (const UString& xml : props._XlsxSpPrKept) w.WriteRaw(xml);
    const bool obscured = options && options->AsBool(TShapeOption::fshadowObscured, false, 0);
    WriteSpPrExtLst(obscured, props.FShapeLine, props.FShapeFill, &props._XlsxSpPrExtKept);
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteC15ChartSpPr(const TObjectProperties& props) {
  TOpenXmlWriter& w = DataStream;
  const auto shape = ShapeOf(props);
  w.WriteStartElement(u"spPr", u"c15", false);
  {
    TDrawingMLPrefixScope scope(w, u"a");
    if (shape && !shape->Get_ShapeGeometry().empty()) w.WriteRaw(shape->Get_ShapeGeometry());
    else if (shape && shape->Get_ShapeGeom()) WriteGeom(shape->Get_ShapeGeom());
  }
  w.WriteEndElement();
}

bool TXlsxDrawingWriter::HasHiddenFill(const IShapeFill& fill) {
  return fill && fill->Get_FillStyle() && !IsWrittenNoFill(fill->Get_FillStyle()) && !fill->Get_HasFill();
}

bool TXlsxDrawingWriter::HasHiddenLine(const IShapeLine& line) {
  return line && line->Get_LineStyle() && !line->Get_HasLine();
}

void TXlsxDrawingWriter::WriteSpPrExtLst(bool shadowObscured, const IShapeLine& line, const IShapeFill& fill,
                                         const std::vector<UString>* keptExtensions) {
  const bool kept = keptExtensions && !keptExtensions->empty();
  if (!shadowObscured && !HasHiddenLine(line) && !HasHiddenFill(fill) && !kept) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"extLst", false);
  if (shadowObscured) {
    w.WriteStartElement(u"ext", false);
    w.WriteAtt(u"uri", kShadowObscuredUri);
    WriteShadowObscured(true);
    w.WriteEndElement();
  }
  if (HasHiddenFill(fill)) {
    w.WriteStartElement(u"ext", false);
    w.WriteAtt(u"uri", kHiddenFillUri);
    WriteHiddenFill(fill);
    w.WriteEndElement();
  }
  if (HasHiddenLine(line)) {
    w.WriteStartElement(u"ext", false);
    w.WriteAtt(u"uri", kHiddenLineUri);
    WriteHiddenLine(line);
    w.WriteEndElement();
  }
  if (kept)
    for (const UString& xml : *keptExtensions) w.WriteRaw(xml);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteShadowObscured(bool value) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"shadowObscured", u"a14", false, kA14Namespace);
  w.WriteAtt(u"val", value);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteHiddenFill(const IShapeFill& fill) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"hiddenFill", u"a14", false, kA14Namespace);
  WriteFill(fill->Get_FillStyle().get(), true);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteHiddenLine(const IShapeLine& line) {
  WriteLn(line->Get_LineStyle().get(), true, u"hiddenLine", u"a14", kA14Namespace, false);
}

// --- geometry ---

std::u16string_view TXlsxDrawingWriter::GetPathFill(TPathFillMode mode) {
  switch (mode) {
    case TPathFillMode::None: return u"none";
    case TPathFillMode::Lighten: return u"lighten";
    case TPathFillMode::LightenLess: return u"lightenLess";
    case TPathFillMode::Darken: return u"darken";
    case TPathFillMode::DarkenLess: return u"darkenLess";
    default: return u"norm";
  }
}

void TXlsxDrawingWriter::WriteGeom(const IShapeGeom& geom) {
  TDrawingMLPrefixScope scope(DataStream, u"a");
  const IShapeGeom g = geom ? geom : TShapeGeom_Create(u"rect");
  if (!g->Get_Name().empty()) WritePrstGeom(*g);
  else WriteCustGeom(*g);
}

void TXlsxDrawingWriter::WritePrstGeom(const TShapeGeom& geom) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"prstGeom", false);
  w.WriteAtt(u"prst", geom.Get_Name());
  WriteAvLst(geom);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteAvLst(const TShapeGeom& geom) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"avLst", false);
  WriteGuides(geom.AvList());
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteCustGeom(const TShapeGeom& geom) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"custGeom", false);
  WriteAvLst(geom);
  WriteGdLst(geom);
  WriteAhLst(geom);
  WriteCxnLst(geom);
  WriteRect(geom);
  WritePathLst(geom);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteGdLst(const TShapeGeom& geom) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"gdLst", false);
  WriteGuides(geom.GdList());
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteGuides(const TShapeGuideList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) WriteGuide(list.Item(i));
}

void TXlsxDrawingWriter::WriteGuide(const IShapeGuide& guide) {
  if (!guide || guide->Name().empty()) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"gd", false);
  w.WriteAtt(u"name", guide->Name());
  w.WriteAtt(u"fmla", guide->Fmla() ? guide->Fmla()->XlsxString() : UString(u"val 0"));
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteAhLst(const TShapeGeom& geom) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"ahLst", false);
  for (const auto& handle : geom.AhList()) WriteAdjustHandle(*handle);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteAdjustHandle(const TShapeAdjustHandle& handle) {
  TOpenXmlWriter& w = DataStream;
  auto att = [&](std::u16string_view name, const IShapeGuide& guide) {
    if (guide) w.WriteAtt(name, guide->NameOrValue());
  };
  if (const auto* xy = dynamic_cast<const TShapeAdjustHandleXY*>(&handle)) {
    w.WriteStartElement(u"ahXY", false);
    if (xy->GdRefX) {
      att(u"gdRefX", xy->GdRefX);
      att(u"minX", xy->MinX);
      att(u"maxX", xy->MaxX);
    }
    if (xy->GdRefY) {
      att(u"gdRefY", xy->GdRefY);
      att(u"minY", xy->MinY);
      att(u"maxY", xy->MaxY);
    }
  } else {
    const auto& polar = static_cast<const TShapeAdjustHandlePolar&>(handle);
    w.WriteStartElement(u"ahPolar", false);
    if (polar.GdRefR) {
      att(u"gdRefR", polar.GdRefR);
      att(u"minR", polar.MinR);
      att(u"maxR", polar.MaxR);
    }
    if (polar.GdRefAng) {
      att(u"gdRefAng", polar.GdRefAng);
      att(u"minAng", polar.MinAng);
      att(u"maxAng", polar.MaxAng);
    }
  }
  WritePos(u"pos", handle.Location);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteCxnLst(const TShapeGeom& geom) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"cxnLst", false);
  for (const auto& cxn : geom.ConnList()) WriteCxn(*cxn);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteCxn(const TShapeConnection& connection) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"cxn", false);
  w.WriteAtt(u"ang", GuideText(connection.Angle));
  WritePos(u"pos", connection.Position);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteRect(const TShapeGeom& geom) {
  const TShapeTextRect* rect = geom.TextRect();
  if (!rect) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"rect", false);
  w.WriteAtt(u"l", GuideText(rect->Left));
  w.WriteAtt(u"t", GuideText(rect->Top));
  w.WriteAtt(u"r", GuideText(rect->Right));
  w.WriteAtt(u"b", GuideText(rect->Bottom));
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WritePathLst(const TShapeGeom& geom) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"pathLst", false);
  for (const auto& path : geom.PathList()) WritePath(*path);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WritePath(const TShapePath& path) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"path", false);
  if (path.Width != 0) w.WriteAtt(u"w", path.Width);
  if (path.Height != 0) w.WriteAtt(u"h", path.Height);
  w.WriteAtt(u"fill", GetPathFill(path.PathFill));
  if (!path.PathStroke) w.WriteAtt(u"stroke", false);
  if (!path.ExtrusionOk) w.WriteAtt(u"extrusionOk", false);
  for (const auto& action : path.Actions) {
    switch (action->ActionType) {
      case TShapeActionType::Close:
        w.WriteStartElement(u"close", false);
        w.WriteEndElement();
        break;
      case TShapeActionType::MoveTo:
      case TShapeActionType::LineTo:
        w.WriteStartElement(action->ActionType == TShapeActionType::MoveTo ? u"moveTo" : u"lnTo", false);
        WritePos(u"pt", static_cast<const TShapeActionPointTo&>(*action).Target);
        w.WriteEndElement();
        break;
      case TShapeActionType::ArcTo: {
        const auto& arc = static_cast<const TShapeActionArcTo&>(*action);
        w.WriteStartElement(u"arcTo", false);
        w.WriteAtt(u"wR", GuideText(arc.WidthRadius));
        w.WriteAtt(u"hR", GuideText(arc.HeightRadius));
        w.WriteAtt(u"stAng", GuideText(arc.StartAngle));
        w.WriteAtt(u"swAng", GuideText(arc.SwingAngle));
        w.WriteEndElement();
        break;
      }
      case TShapeActionType::CubicBezierTo:
      case TShapeActionType::QuadBezierTo:
        WriteBezPoints(static_cast<const TShapeActionBezierTo&>(*action));
        break;
    }
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteBezPoints(const TShapeActionBezierTo& action) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(action.ActionType == TShapeActionType::CubicBezierTo ? u"cubicBezTo" : u"quadBezTo", false);
  for (const TShapePoint& p : action.Target) WritePos(u"pt", p);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WritePos(std::u16string_view elementName, const TShapePoint& point) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(elementName, false);
  w.WriteAtt(u"x", GuideText(point.x));
  w.WriteAtt(u"y", GuideText(point.y));
  w.WriteEndElement();
}

// --- style references ---

std::u16string_view TXlsxDrawingWriter::GetFontIdx(TFontScheme scheme) {
  switch (scheme) {
    case TFontScheme::Minor: return u"minor";
    case TFontScheme::Major: return u"major";
    default: return u"none";
  }
}

void TXlsxDrawingWriter::WriteStyle(const TObjectProperties& props) {
  const auto shape = ShapeOf(props);
  WriteStyle(props.FShapeLine, props.FShapeFill, props.FShapeEffects,
             shape ? shape->Get_ShapeThemeFont() : nullptr);
}

void TXlsxDrawingWriter::WriteStyle(const IShapeLine& line, const IShapeFill& fill, const IShapeEffects& effects,
                                    const std::shared_ptr<TShapeFont>& font) {
  if (!line || !fill || !effects || !font) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"style", false);
  {
    TDrawingMLPrefixScope scope(w, u"a");
    WriteLnRef(*line);
    WriteFillRef(*fill);
    WriteEffectRef(*effects);
    WriteFontRef(*font);
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteLnRef(const TShapeLine& line) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"lnRef", false);
  w.WriteAtt(u"idx", line.GetIdx());
  if (line.Get_ThemeColor().HasValue()) WriteColorDef(line.Get_ThemeColor().Value());
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteFillRef(const TShapeFill& fill) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"fillRef", false);
  w.WriteAtt(u"idx", fill.GetIdx());
  if (fill.Get_ThemeColor().HasValue()) WriteColorDef(fill.Get_ThemeColor().Value());
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteEffectRef(const TShapeEffects& effects) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"effectRef", false);
  w.WriteAtt(u"idx", int32_t(effects.Get_ThemeStyle()));
  WriteColorDef(effects.Get_ThemeColor());
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteFontRef(const TShapeFont& font) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"fontRef", false);
  w.WriteAtt(u"idx", GetFontIdx(font.Get_ThemeScheme()));
  WriteColorDef(font.Get_ThemeColor());
  w.WriteEndElement();
}

}  // namespace dedodiv
