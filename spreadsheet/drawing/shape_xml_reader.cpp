#include "spreadsheet/drawing/shape_xml_reader.h"

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/xml_chars.h"

namespace dedodiv {

namespace {

// Restores the reader's default namespace however the reading ends.
class TDefaultNamespaceScope {
 public:
  TDefaultNamespaceScope(TOpenXmlReader& r, const UString& ns) : FReader(r), FSaved(r.DefaultNamespace) {
    r.DefaultNamespace = ns;
  }
  ~TDefaultNamespaceScope() { FReader.DefaultNamespace = FSaved; }
  TDefaultNamespaceScope(const TDefaultNamespaceScope&) = delete;
  TDefaultNamespaceScope& operator=(const TDefaultNamespaceScope&) = delete;

 private:
  TOpenXmlReader& FReader;
  UString FSaved;
};

std::vector<UString> SplitWords(const UString& text) {
  std::vector<UString> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsXmlSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsXmlSpace(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

UString Trim(const UString& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsXmlSpace(text[b])) ++b;
  while (e > b && IsXmlSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

int32_t OperatorArgCount(const UString& op) {
  static constexpr std::u16string_view three[] = {u"*/", u"+-", u"+/", u"?:", u"cat2", u"mod", u"pin", u"sat2"};
  static constexpr std::u16string_view two[] = {u"at2", u"cos", u"max", u"min", u"sin", u"tan"};
  for (const auto w : three)
    if (op == w) return 3;
  for (const auto w : two)
    if (op == w) return 2;
  if (op == u"abs" || op == u"sqrt") return 1;
  return 0;
}

}  // namespace

IShapeGeom TXlsxShapeReader::ReadShapeDef(const UString& name) {
  TOpenXmlReader& r = DataStream;
  IShapeGeom geom = TShapeGeom_Create(name);
  TDefaultNamespaceScope scope(r, r.OpenXmlNamespaces->DrawingNamespace);
  ReadXlsxChildren(r, [&] {
    const UString& child = r.RecordName();
    if (child == u"avLst") ReadGdLst(*geom, geom->AvList());
    else if (child == u"gdLst") ReadGdLst(*geom, geom->GdList());
    else if (child == u"ahLst") ReadAhLst(*geom);
    else if (child == u"cxnLst") ReadCxnLst(*geom);
    else if (child == u"rect") ReadRect(*geom);
    else if (child == u"pathLst") ReadPathLst(*geom);
    else r.FinishTagAndIgnoreChildren();
  });
  return geom;
}

TPathFillMode TXlsxShapeReader::GetPathFill(std::u16string_view text) {
  if (text == u"none") return TPathFillMode::None;
  if (text == u"lighten") return TPathFillMode::Lighten;
  if (text == u"lightenLess") return TPathFillMode::LightenLess;
  if (text == u"darken") return TPathFillMode::Darken;
  if (text == u"darkenLess") return TPathFillMode::DarkenLess;
  return TPathFillMode::Norm;
}

void TXlsxShapeReader::ReadGdLst(TShapeGeom& geom, TShapeGuideList& list) {
  // Each guide joins its list at once, so that later formulas can use it.
  ReadXlsxList(DataStream, u"gd", [&] { list.Add(ReadGuide(geom)); });
}

IShapeGuide TXlsxShapeReader::ReadGuide(TShapeGeom& geom) {
  TOpenXmlReader& r = DataStream;
  const UString name = r.GetAttribute(u"name");
  const UString fmla = Trim(r.GetAttribute(u"fmla"));
  r.FinishTagAndIgnoreChildren();
  return TShapeGuide::Create(name, GetShapeFmla(geom, fmla));
}

std::unique_ptr<TShapeFormula> TXlsxShapeReader::GetShapeFmla(TShapeGeom& geom, const UString& text) {
  const std::vector<UString> words = SplitWords(text);
  if (words.empty()) return std::make_unique<TShapeUndefFormula>(text);
  const UString& op = words[0];
  if (op == u"val") {
    if (words.size() < 2) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    IShapeGuide named;
    if (geom.FindGuide(words[1], true, named)) {
      if (!named->Fmla()) return nullptr;
      return named->Fmla()->Clone(geom);
    }
    return std::make_unique<TShapeVal>(Convert::ToDouble(words[1], CultureInfo::InvariantCulture));
  }
  const int32_t count = OperatorArgCount(op);
  if (count == 0) return std::make_unique<TShapeUndefFormula>(text);
  if (int32_t(words.size()) - 1 < count) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  IShapeGuide args[3];
  for (int32_t i = 0; i < count; ++i) args[i] = GetGuide(geom, words[size_t(i) + 1]);
  return TShapeFormula::CreateOperator(op, args[0], args[1], args[2]);
}

void TXlsxShapeReader::ReadAhLst(TShapeGeom& geom) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    const UString& child = r.RecordName();
    if (child == u"ahXY") {
      auto h = std::make_unique<TShapeAdjustHandleXY>();
      h->GdRefX = GetGuideFromAttAllowNull(geom, u"gdRefX");
      h->MinX = GetGuideFromAttAllowNull(geom, u"minX");
      h->MaxX = GetGuideFromAttAllowNull(geom, u"maxX");
      h->GdRefY = GetGuideFromAttAllowNull(geom, u"gdRefY");
      h->MinY = GetGuideFromAttAllowNull(geom, u"minY");
      h->MaxY = GetGuideFromAttAllowNull(geom, u"maxY");
      h->Location = ReadPoint(geom, u"pos");
      geom.AhList().Add(std::move(h));
    } else if (child == u"ahPolar") {
      auto h = std::make_unique<TShapeAdjustHandlePolar>();
      h->GdRefR = GetGuideFromAttAllowNull(geom, u"gdRefR");
      h->MinR = GetGuideFromAttAllowNull(geom, u"minR");
      h->MaxR = GetGuideFromAttAllowNull(geom, u"maxR");
      h->GdRefAng = GetGuideFromAttAllowNull(geom, u"gdRefAng");
      h->MinAng = GetGuideFromAttAllowNull(geom, u"minAng");
      h->MaxAng = GetGuideFromAttAllowNull(geom, u"maxAng");
      h->Location = ReadPoint(geom, u"pos");
      geom.AhList().Add(std::move(h));
    } else {
      r.FinishTagAndIgnoreChildren();
    }
  });
}

void TXlsxShapeReader::ReadCxnLst(TShapeGeom& geom) {
  ReadXlsxList(DataStream, u"cxn", [&] {
    auto c = std::make_unique<TShapeConnection>();
    c->Angle = GetGuideFromAtt(geom, u"ang");
    c->Position = ReadPoint(geom, u"pos");
    geom.ConnList().Add(std::move(c));
  });
}

void TXlsxShapeReader::ReadRect(TShapeGeom& geom) {
  auto rect = std::make_unique<TShapeTextRect>();
  rect->Left = GetGuideFromAtt(geom, u"l");
  rect->Top = GetGuideFromAtt(geom, u"t");
  rect->Right = GetGuideFromAtt(geom, u"r");
  rect->Bottom = GetGuideFromAtt(geom, u"b");
  DataStream.FinishTagAndIgnoreChildren();
  geom.SetTextRect(std::move(rect));
}

void TXlsxShapeReader::ReadPathLst(TShapeGeom& geom) {
  ReadXlsxList(DataStream, u"path", [&] { geom.PathList().Add(ReadPath(geom)); });
}

std::unique_ptr<TShapePath> TXlsxShapeReader::ReadPath(TShapeGeom& geom) {
  TOpenXmlReader& r = DataStream;
  auto path = std::make_unique<TShapePath>();
  path->Width = r.GetAttributeAsInt(u"w", 0);
  path->Height = r.GetAttributeAsInt(u"h", 0);
  path->PathFill = GetPathFill(r.GetAttribute(u"fill"));
  path->PathStroke = r.GetAttributeAsBool(u"stroke", true);
  path->ExtrusionOk = r.GetAttributeAsBool(u"extrusionOk", true);
  ReadXlsxChildren(r, [&] {
    const UString& child = r.RecordName();
    if (child == u"moveTo") {
      path->Actions.push_back(std::make_unique<TShapeActionMoveTo>(ReadPoint(geom, u"pt")));
    } else if (child == u"lnTo") {
      path->Actions.push_back(std::make_unique<TShapeActionLineTo>(ReadPoint(geom, u"pt")));
    } else if (child == u"arcTo") {
      auto arc = std::make_unique<TShapeActionArcTo>();
      arc->WidthRadius = GetGuideFromAtt(geom, u"wR");
      arc->HeightRadius = GetGuideFromAtt(geom, u"hR");
      arc->StartAngle = GetGuideFromAtt(geom, u"stAng");
      arc->SwingAngle = GetGuideFromAtt(geom, u"swAng");
      r.FinishTagAndIgnoreChildren();
      path->Actions.push_back(std::move(arc));
    } else if (child == u"cubicBezTo") {
      path->Actions.push_back(std::make_unique<TShapeActionCubicBezierTo>(ReadPts(geom, u"pt")));
    } else if (child == u"quadBezTo") {
      path->Actions.push_back(std::make_unique<TShapeActionQuadBezierTo>(ReadPts(geom, u"pt")));
    } else if (child == u"close") {
      r.FinishTagAndIgnoreChildren();
      path->Actions.push_back(std::make_unique<TShapeActionClose>());
    } else {
      r.FinishTagAndIgnoreChildren();
    }
  });
  return path;
}

std::vector<TShapePoint> TXlsxShapeReader::ReadPts(TShapeGeom& geom, std::u16string_view childName) {
  TOpenXmlReader& r = DataStream;
  std::vector<TShapePoint> points;
  ReadXlsxList(r, childName, [&] {
    IShapeGuide x = GetGuideFromAtt(geom, u"x");
    IShapeGuide y = GetGuideFromAtt(geom, u"y");
    r.FinishTagAndIgnoreChildren();
    points.push_back(TShapePoint::Create(std::move(x), std::move(y)));
  });
  return points;
}

TShapePoint TXlsxShapeReader::ReadPoint(TShapeGeom& geom, std::u16string_view childName) {
  std::vector<TShapePoint> points = ReadPts(geom, childName);
  if (points.size() != 1) TZozMessages::ThrowException(TZozErr::ErrInternal);
  return std::move(points[0]);
}

IShapeGuide TXlsxShapeReader::GetGuide(const TShapeGeom& geom, const UString& text) {
  IShapeGuide guide;
  if (geom.FindGuide(text, true, guide)) return guide;
  return TShapeGuide::Create(UString(), std::make_unique<TShapeVal>(Convert::ToDouble(text, CultureInfo::InvariantCulture)));
}

IShapeGuide TXlsxShapeReader::GetGuideFromAtt(const TShapeGeom& geom, std::u16string_view att) {
  return GetGuide(geom, DataStream.GetAttribute(att));
}

IShapeGuide TXlsxShapeReader::GetGuideFromAttAllowNull(const TShapeGeom& geom, std::u16string_view att) {
  const UString& text = DataStream.GetAttribute(att);
  if (text.empty()) return nullptr;
  return GetGuide(geom, text);
}

}  // namespace dedodiv
