// The legacy VML drawing parts of a worksheet: one for the notes' boxes and
// the legacy objects (form controls and the like), one for the pictures of
// the page header and footer.
//
// Shape ids: a legacy object keeps the id it was read with (the sheet
// part's control entries name it); notes get the free ids after those, from
// the part's own cluster of 1024 ids on. A note without a box of its own is
// drawn with the standard comment box beside its cell.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_reader.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/drawingml/xlsx_sheet_sizes.h"
#include "spreadsheet/model/note_links.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/values/html_entities.h"
#include "spreadsheet/values/rich_string.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_shape_walk.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/apivalues/legacy_info.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_vml.h"

namespace dedodiv {

namespace {

constexpr std::u16string_view VmlNs = u"urn:schemas-microsoft-com:vml";
constexpr std::u16string_view OfficeNs = u"urn:schemas-microsoft-com:office:office";
constexpr std::u16string_view ExcelNs = u"urn:schemas-microsoft-com:office:excel";
constexpr char16_t VmlContentType[] = u"application/vnd.openxmlformats-officedocument.vmlDrawing";
constexpr char16_t VmlRelationshipType[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";

UString Int(int64_t v) { return Convert::ToString(v, CultureInfo::InvariantCulture); }

// Points with at most two decimals ("0.##").
UString Points(double v) {
  const double rounded = std::nearbyint(v * 100) / 100;
  return Convert::ToString(rounded, CultureInfo::InvariantCulture);
}

// Whether kept text-box markup names only the prefixes this part declares
// (v, o and x): markup that leans on other declarations of its old part
// cannot be written here as it stands.
bool OnlyDeclaredPrefixes(const UString& xml) {
  for (size_t at = xml.find(u'<'); at != UString::npos; at = xml.find(u'<', at + 1)) {
    size_t i = at + 1;
    if (i < xml.size() && xml[i] == u'/') ++i;
    const size_t start = i;
    while (i < xml.size() && xml[i] != u':' && xml[i] != u'>' && xml[i] != u' ' && xml[i] != u'/') ++i;
    if (i >= xml.size() || xml[i] != u':') continue;
    const UString prefix = xml.substr(start, i - start);
    if (prefix != u"v" && prefix != u"o" && prefix != u"x") return false;
  }
  return true;
}

// Text-box markup as VML files hold it is HTML-like: a line break is often
// an unclosed <br>. The markup is written back closed, and only when it is
// then well-formed XML; otherwise the box is written without it.
UString WellFormedTextBox(const UString& xml) {
  UString fixed;
  fixed.reserve(xml.size());
  for (size_t i = 0; i < xml.size(); ++i) {
    fixed += xml[i];
    if (xml[i] != u'<' || i + 3 >= xml.size()) continue;
    const char16_t b = xml[i + 1], r = xml[i + 2];
    if ((b == u'b' || b == u'B') && (r == u'r' || r == u'R') && xml[i + 3] == u'>') {
      fixed += u"br/>";
      i += 3;
    }
  }
  try {
    const std::string text = "<r xmlns:v=\"urn:v\" xmlns:o=\"urn:o\" xmlns:x=\"urn:x\">" +
                             platform::Utf16ToUtf8(fixed) + "</r>";
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(text.begin(), text.end()));
    TXmlReader reader(*stream);
    while (reader.Read()) {
    }
  } catch (const std::exception&) {
    return UString();
  }
  return fixed;
}

const TShapeProperties* LegacyOptions(const TObjectProperties* props) {
  return props ? dynamic_cast<const TShapeProperties*>(props->FShapeOptions.get()) : nullptr;
}

const TOuterShadowEffect* OuterShadowOfBox(const TObjectProperties* props) {
  if (!props || !props->FEffectStyle || !props->FEffectStyle->Get_Properties()) return nullptr;
  const TEffectList* list = props->FEffectStyle->Get_Properties()->Get_EffectLst();
  return list ? list->OuterShadow.get() : nullptr;
}

// The alpha of a colour; 1 when it has none.
double LegacyOpacityOf(const TDrawingColor& color) {
  for (const TColorTransform& t : color.InternalColorTransform())
    if (t.FColorTransformType == TColorTransformType::Alpha) return t.FValue;
  return 1;
}

// A fraction as an invariant decimal with at most six places.
UString Fraction(double v) {
  return Convert::ToString(std::nearbyint(v * 1e6) / 1e6, CultureInfo::InvariantCulture);
}

const TLegacyVmlKept* KeptOf(const TObjectProperties* props) {
  const TShapeProperties* options = LegacyOptions(props);
  return options && !options->LegacyKept.Empty() ? &options->LegacyKept : nullptr;
}

// The attributes kept for one element of the shape, but for those named in
// skip (which the model wrote).
void WriteKeptAttributes(TOpenXmlWriter& w, const TLegacyVmlKept* kept, TLegacyVmlElement element,
                         std::initializer_list<std::u16string_view> skip = {}) {
  if (!kept) return;
  for (const TLegacyVmlAttribute a : kept->Attributes) {
    if (a.Element != element || std::find(skip.begin(), skip.end(), a.Name) != skip.end()) continue;
    if (a.Office)
      w.WriteAtt(u"o", a.Name, OfficeNs, a.Value);
    else
      w.WriteAtt(a.Name, a.Value);
  }
}

// The items of the style kept as read, each after a ";": those that place
// the shape only while its anchor is the one read with them.
UString KeptStyle(const TLegacyVmlKept* kept, bool placeHolds) {
  UString style;
  if (!kept) return style;
  for (const TLegacyVmlAttribute a : kept->Attributes) {
    if (a.Element != TLegacyVmlElement::Style) continue;
    const bool places = a.Name == u"left" || a.Name == u"top" || a.Name == u"margin-left" ||
                        a.Name == u"margin-top" || a.Name == u"width" || a.Name == u"height";
    if (!places || placeHolds) {
      style += u";";
      style += a.Name;
      style += u":";
      style += a.Value;
    }
  }
  return style;
}

// The text a colour of an element is written as: the text the file named
// it by (a palette word, a system word with its palette index) while that
// still names the colour, else the writer's own.
UString KeptColorText(const TLegacyVmlKept* kept, TLegacyVmlElement element, std::u16string_view name,
                      const TDrawingColor& color, const TDrawingWorkbook* xls) {
  const UString written = TXlsxRecordWriter::GetColorFill(color, xls);
  const std::optional<std::u16string_view> read = kept ? kept->Find(element, false, name) : std::nullopt;
  TDrawingColor named;
  if (read && XlsxVml::LegacyColorOfText(UString(*read), xls, named, TDrawingColor::FromRgb(255, 255, 255)) &&
      TXlsxRecordWriter::GetColorFill(named, xls) == written)
    return UString(*read);
  return written;
}

// A stroke's arrow head at one end: its style, width and length (medium
// for a width or length without a word).
void WriteLegacyArrow(TOpenXmlWriter& w, std::u16string_view end, const NullableTLineArrow& arrow) {
  if (!arrow.HasValue()) return;
  const TLineArrow a = arrow.Value();
  const std::u16string_view word = XlsxVml::LegacyWordOf(XlsxVml::LegacyArrowStyles, a.FStyle);
  if (word.empty()) return;
  const UString name = UString(end) + u"arrow";
  w.WriteAtt(name, word);
  const std::u16string_view width = XlsxVml::LegacyWordOf(XlsxVml::LegacyArrowWidths, a.FWidth);
  w.WriteAtt(name + u"width", width.empty() ? std::u16string_view(u"medium") : width);
  const std::u16string_view length = XlsxVml::LegacyWordOf(XlsxVml::LegacyArrowLengths, a.FLen);
  w.WriteAtt(name + u"length", length.empty() ? std::u16string_view(u"medium") : length);
}

bool IsLegacyGroup(const TObjectProperties* props) {
  const TShapeProperties* options = LegacyOptions(props);
  return options && options->Get_ObjectType() == TObjectType::Group;
}

// The shape ids of an object and of the shapes its group holds.
void CollectLegacyIds(const TObjectProperties& props, std::set<int32_t>& ids, int32_t depth) {
  const int32_t id = TObjPropLoader::ShapeIdOf(props.LegacyId);
  if (id >= 0) ids.insert(id);
  if (depth >= 64) return;
  for (const IObjectProperties& member : props.FGroupedShapes)
    if (member) CollectLegacyIds(*member, ids, depth + 1);
}

// A whole number of a group's space.
UString SpaceNumber(double v) {
  return Convert::ToString(int64_t(std::llround(std::clamp(v, -9.0e15, 9.0e15))), CultureInfo::InvariantCulture);
}

// The place of a shape in its group's space, as its style gives it.
UString PlaceInGroup(const TObjectProperties& props) {
  return u"left:" + SpaceNumber(double(props.Offs.Fx.FEmu)) + u";top:" + SpaceNumber(double(props.Offs.Fy.FEmu)) +
         u";width:" + SpaceNumber(props.Ext.FWidth) + u";height:" + SpaceNumber(props.Ext.FHeight);
}

// The part's o:shapelayout with the shape-id clusters it uses.
void WriteShapeLayout(TOpenXmlWriter& w, const UString& idData) {
  w.WriteStartElement(u"shapelayout", u"o", false, OfficeNs);
  w.WriteAtt(u"v", u"ext", VmlNs, u"edit");
  w.WriteStartElement(u"idmap", u"o", false, OfficeNs);
  w.WriteAtt(u"v", u"ext", VmlNs, u"edit");
  w.WriteAtt(u"data", idData);
  w.WriteEndElement();
  w.WriteEndElement();
}

// The shape types written in a part for the shapes read with them: a
// picture frame (the picture of an embedded object) and a host control. A
// shape drawn with one of them names it, as the shape was read; any other
// shape is written with a host control's number and outline of its own.
constexpr int32_t PictureFrameType = 75;
constexpr int32_t HostControlType = 201;

int32_t WrittenShapeType(const TShapeProperties* options) {
  if (!options) return 0;
  const int32_t spt = options->LegacyShapeType;
  return spt == PictureFrameType || spt == HostControlType ? spt : 0;
}

// The shape types the part's legacy objects are drawn with, their groups'
// shapes included.
void CollectShapeTypes(const TObjectProperties& props, std::set<int32_t>& types, int32_t depth) {
  if (const int32_t spt = WrittenShapeType(LegacyOptions(&props))) types.insert(spt);
  if (depth >= 64) return;
  for (const IObjectProperties& member : props.FGroupedShapes)
    if (member) CollectShapeTypes(*member, types, depth + 1);
}

UString ShapeTypeId(int32_t spt) { return UString(1, u'\0') + u"t" + Int(spt); }

// The number of the shape type a shape's type names ("#" and the id), -1
// for a type of another form.
int32_t ShapeTypeNumber(const UString& type) {
  if (type.size() < 4 || type.compare(0, 3, u"#" + UString(1, u'\0') + u"t") != 0) return -1;
  int32_t spt = 0;
  return TryParse(type.substr(3), NumberStyles::Integer, CultureInfo::InvariantCulture, spt) ? spt : -1;
}

void WriteHostControlType(TOpenXmlWriter& w) {
  w.WriteStartElement(u"shapetype", u"v", false, VmlNs);
  w.WriteAtt(u"id", ShapeTypeId(HostControlType));
  w.WriteAtt(u"coordsize", u"21600,21600");
  w.WriteAtt(u"o", u"spt", OfficeNs, Int(HostControlType));
  w.WriteAtt(u"path", u"m,l,21600r21600,l21600,xe");
  w.WriteStartElement(u"stroke", u"v", false, VmlNs);
  w.WriteAtt(u"joinstyle", u"miter");
  w.WriteEndElement();
  w.WriteStartElement(u"path", u"v", false, VmlNs);
  w.WriteAtt(u"shadowok", u"f");
  w.WriteAtt(u"o", u"extrusionok", OfficeNs, u"f");
  w.WriteAtt(u"strokeok", u"f");
  w.WriteAtt(u"fillok", u"f");
  w.WriteAtt(u"o", u"connecttype", OfficeNs, u"rect");
  w.WriteEndElement();
  w.WriteStartElement(u"lock", u"o", false, OfficeNs);
  w.WriteAtt(u"v", u"ext", VmlNs, u"edit");
  w.WriteAtt(u"shapetype", u"t");
  w.WriteEndElement();
  w.WriteEndElement();
}

}  // namespace

UString TXlsxRecordWriter::GetLegDrawURI(int32_t n) {
  return u"/xl/drawings/vmlDrawing" + Int(n) + u".vml";
}

UString TXlsxRecordWriter::CalcIdData(const std::vector<int32_t>& shapeIds) {
  std::set<int32_t> clusters;
  for (int32_t id : shapeIds)
    if (id >= 0) clusters.insert(id / 1024);
  UString data;
  for (int32_t c : clusters) {
    if (!data.empty()) data += u",";
    data += Int(c);
  }
  return data;
}

UString TXlsxRecordWriter::GetNameId(int32_t shapeId) { return UString(1, u'\0') + u"s" + Int(shapeId); }

UString TXlsxRecordWriter::GetSelTypeLegacy(int32_t selType) {
  return selType == 1 ? u"Multi" : selType == 2 ? u"Extend" : u"Single";
}

UString TXlsxRecordWriter::GetSelTypeOXml(int32_t selType) {
  return selType == 1 ? u"multi" : selType == 2 ? u"extend" : u"single";
}

UString TXlsxRecordWriter::GetColorFill(const TDrawingColor& color, const TDrawingWorkbook* workbook) {
  if (color.Get_ColorType() == TDrawingColorType::System) {
    static constexpr std::pair<TSystemColor, const char16_t*> names[] = {
        {TSystemColor::BtnFace, u"buttonFace"},     {TSystemColor::BtnHighlight, u"buttonHighlight"},
        {TSystemColor::BtnShadow, u"buttonShadow"}, {TSystemColor::BtnText, u"buttonText"},
        {TSystemColor::Highlight, u"highlight"},    {TSystemColor::InfoBk, u"infoBackground"},
        {TSystemColor::InfoText, u"infoText"},      {TSystemColor::ScrollBar, u"scrollbar"},
        {TSystemColor::Window, u"window"},          {TSystemColor::WindowFrame, u"windowFrame"},
        {TSystemColor::WindowText, u"windowText"},
    };
    for (const auto& [sys, name] : names)
      if (color.Get_System() == sys) {
        const int32_t index = XlsxVml::Biff8IndexOfSysColor(sys);
        return index > 0 ? UString(name) + u" [" + Int(index) + u"]" : UString(name);
      }
  }
  const TUIColor c = color.ToColor(workbook);
  static const char16_t* hex = u"0123456789abcdef";
  UString s = u"#";
  for (int32_t shift : {16, 8, 0}) {
    const int32_t b = int32_t((c.Value >> shift) & 0xFF);
    s += hex[b >> 4];
    s += hex[b & 15];
  }
  return s;
}

UString TXlsxRecordWriter::GetColorString(const IFillStyle* fill, const TDrawingWorkbook* workbook) {
  if (auto* solid = dynamic_cast<const TSolidFill*>(fill)) return GetColorFill(solid->Get_Color(), workbook);
  return UString();
}

// ---------------------------------------------------------------------------
// The part

void TXlsxRecordWriter::WriteLegacyDrawingPart(bool isHeaderFooter, TSheet& sheet, int32_t& vmlCounter,
                                               const TSheetRelationship& sheetRel) {
  if (OpenXmlNamespaces.IsStrict || WorkbookSettings.StrictOpenXml) return;
  const UString uri = GetLegDrawURI(vmlCounter);
  ++vmlCounter;
  DataStream.CreatePart(uri, VmlContentType);
  DataStream.CreateRelationshipFromUri(sheetRel.Uri, VmlRelationshipType);
  DataStream.WriteStartDocument(u"xml", u"", u"");
  DataStream.WriteAttRaw(u"xmlns", {}, u"v", VmlNs);
  DataStream.WriteAttRaw(u"xmlns", {}, u"o", OfficeNs);
  DataStream.WriteAttRaw(u"xmlns", {}, u"x", ExcelNs);
  if (isHeaderFooter)
    WriteLegacyDrawingHFObjects(sheet);
  else {
    std::vector<int32_t> ids;
    WriteLegacyDrawingObjects(sheet, ids);
  }
  DataStream.WriteEndDocument();
}

void TXlsxRecordWriter::WriteLegacyDrawingObjects(TSheet& sheet, std::vector<int32_t>& shapeIds) {
  // The ids the legacy objects keep; the notes take free ones from the
  // next cluster of 1024 on.
  std::set<int32_t> used;
  const bool keptDrawing = HasKeptDrawing(sheet);
  if (sheet.Notes->Drawing)
    for (const IObjectProperties& p : sheet.Notes->Drawing->LegacyObjects()) {
      if (p->Loaded && !keptDrawing) continue;
      CollectLegacyIds(*p, used, 0);
    }
  for (const int32_t id : LegacyShapeIdsOfObjects(sheet)) used.insert(id);
  int32_t next = 1025;
  int32_t notes = 0;
  for (int32_t row = 0; row < sheet.Notes->Count(); ++row)
    if (const TBaseRowColRecordList* r = sheet.Notes->RowAt(row)) notes += r->Count();
  std::vector<int32_t> noteIds;
  for (int32_t i = 0; i < notes; ++i) {
    while (used.count(next)) ++next;
    noteIds.push_back(next++);
  }
  // A legacy object read with no id (some programs write none) takes a
  // free one, and keeps it: readers find a control's shape by its id.
  if (sheet.Notes->Drawing)
    for (const IObjectProperties& p : sheet.Notes->Drawing->LegacyObjects()) {
      if (!p || (p->Loaded && !keptDrawing) || IsLegacyGroup(p.get()) ||
          TObjPropLoader::ShapeIdOf(p->LegacyId) >= 0)
        continue;
      while (used.count(next)) ++next;
      p->LegacyId = UString(1, u'\0') + u"s" + Int(next);
      used.insert(next++);
    }
  shapeIds.assign(used.begin(), used.end());
  shapeIds.insert(shapeIds.end(), noteIds.begin(), noteIds.end());

  WriteShapeLayout(DataStream, CalcIdData(shapeIds));
  std::set<int32_t> shapeTypes;
  if (sheet.Notes->Drawing)
    for (const IObjectProperties& p : sheet.Notes->Drawing->LegacyObjects())
      if (p && (!p->Loaded || keptDrawing)) CollectShapeTypes(*p, shapeTypes, 0);
  // And the objects of the drawing that took legacy shapes over.
  if (TDrawing* drawing = sheet.Notes->Drawing.get(); drawing && drawing->HasTree() && !keptDrawing)
    ForEachDrawingShape(*drawing, [&](TEscherOPTRecord& opt) {
      const ZUzObj* obj = opt.GetObj();
      if (obj && (obj->LegacyShapeType == PictureFrameType || obj->LegacyShapeType == HostControlType))
        shapeTypes.insert(obj->LegacyShapeType);
    });
  if (shapeTypes.count(PictureFrameType)) WriteLegacyDrawingHFPreamble();
  if (shapeTypes.count(HostControlType)) WriteHostControlType(DataStream);

  TDrawingSheetSizes sizes(const_cast<TDrawingWorkbook*>(xls), sheet);
  LegacySizes = &sizes;
  LegacyShapeTypesWritten.assign(shapeTypes.begin(), shapeTypes.end());
  struct TForget {
    IRowColSize*& Sizes;
    std::vector<int32_t>& Types;
    ~TForget() {
      Sizes = nullptr;
      Types.clear();
    }
  } forget{LegacySizes, LegacyShapeTypesWritten};
  WriteLegacyComments(sheet, noteIds);
  WriteLegacyObjects(sheet);
  WriteObjectsAsLegacyShapes(sheet);
}

void TXlsxRecordWriter::WriteLegacyComments(TSheet& sheet, const std::vector<int32_t>& noteIds) {
  size_t next = 0;
  // The sheet's row and column sizes, made once at the first note drawn by a
  // shape for every box it places (one table a note made such a sheet of many
  // notes and rows slow to save).
  std::unique_ptr<TAnchorSheetSizes> sizes;
  std::optional<TAnchorSizesScope> scope;
  for (int32_t row = 0; row < sheet.Notes->Count(); ++row) {
    const TBaseRowColRecordList* r = sheet.Notes->RowAt(row);
    for (int32_t i = 0; r && i < r->Count() && next < noteIds.size(); ++i)
      if (auto* note = static_cast<const TNoteRecord*>(r->Item(i).Get_AsRecord())) {
        // A note read with a shape of the sheet's drawing (from an xls file)
        // has the look and place its shape's records give.
        const int32_t col = r->Item(i).Get_Col();
        if (!note->Box && note->Dwg && !note->StandardBoxShape && !scope) {
          sizes = AnchorSheetSizesOf(&sheet);
          scope.emplace(&sheet, sizes.get());
        }
        if (!note->Box && note->Dwg)
          if (const auto drawn = GetCommentProperties(*note, row, col, &sheet, xls)) {
            WriteLegacyObject(row, col, TObjectType::Comment, drawn.get(), drawn->FAnchor, noteIds[next++]);
            continue;
          }
        WriteOneLegacyDrawingComment(row, col, *note, noteIds[next++]);
      }
  }
}

void TXlsxRecordWriter::WriteOneLegacyDrawingComment(int32_t row, int32_t col, const TNoteRecord& note,
                                                     int32_t shapeId) {
  const TClientAnchor anchor = note.Box && note.BoxAnchor.HasValue()
                                   ? note.GetAnchor(row, col)
                                   : XlsxVml::StandardNoteAnchor(LegacySizes, row, col, TZozAnchorType::MoveAndResize);
  WriteLegacyObject(row, col, TObjectType::Comment, note.Box.get(), anchor, shapeId);
}

void TXlsxRecordWriter::WriteLegacyObjects(TSheet& sheet) {
  if (!sheet.Notes->Drawing) return;
  // A shape the objects of a drawing kept as read took over (marked
  // Loaded) goes back with that drawing only; a drawing written from the
  // objects has them write their own.
  const bool keptDrawing = HasKeptDrawing(sheet);
  for (const IObjectProperties& p : sheet.Notes->Drawing->LegacyObjects()) {
    if (p->Loaded && !keptDrawing) continue;
    if (IsLegacyGroup(p.get())) {
      WriteLegacyGroup(sheet, *p, false, 0);
      continue;
    }
    const TShapeProperties* options = LegacyOptions(p.get());
    const TObjectType type = options ? options->Get_ObjectType() : TObjectType::Undefined;
    WriteLegacyObject(-1, -1, type, p.get(), p->FAnchor, TObjPropLoader::ShapeIdOf(p->LegacyId));
  }
}

void TXlsxRecordWriter::WriteLegacyGroup(const TSheet& sheet, const TObjectProperties& group, bool nested,
                                         int32_t depth) {
  UString place;
  if (nested) {
    place = PlaceInGroup(group);
  } else {
    if (!group.FAnchor.HasValue()) return;
    // The place read, while the group keeps the anchor made of it; else
    // the place its anchor gives over the sheet's sizes.
    const TXlsxAnchorAsRead* read =
        group._XlsxAsRead && group._XlsxAsRead->Anchor ? &*group._XlsxAsRead->Anchor : nullptr;
    double left, top, width, height;
    if (read && read->Made == group.FAnchor) {
      left = double(read->X) / 12700;
      top = double(read->Y) / 12700;
      width = double(read->Cx) / 12700;
      height = double(read->Cy) / 12700;
    } else {
      TDrawingSheetSizes sizes(const_cast<TDrawingWorkbook*>(xls), sheet);
      double right, bottom;
      XlsxVml::LegacyRectOfAnchor(sizes, group.FAnchor, left, top, right, bottom);
      // On whole pixels, in points.
      const auto points = [](double pixels) { return std::nearbyint(pixels) * 0.75; };
      width = std::max(points(right) - points(left), 0.0);
      height = std::max(points(bottom) - points(top), 0.0);
      left = points(left);
      top = points(top);
    }
    place = u"margin-left:" + Points(left) + u"pt;margin-top:" + Points(top) + u"pt;width:" + Points(width) +
            u"pt;height:" + Points(height) + u"pt";
  }
  const int32_t shapeId = TObjPropLoader::ShapeIdOf(group.LegacyId);
  DataStream.WriteStartElement(u"group", u"v", false, VmlNs);
  if (!group.FShapeName.empty())
    DataStream.WriteAtt(u"id", group.FShapeName);
  else if (shapeId >= 1)
    DataStream.WriteAtt(u"id", GetNameId(shapeId));
  if (!group.FShapeName.empty() && shapeId >= 0) DataStream.WriteAtt(u"o", u"spid", OfficeNs, GetNameId(shapeId));
  DataStream.WriteAtt(u"alt", group.FAltText);
  DataStream.WriteAtt(u"style",
                      u"position:absolute;" + place + (group.FHidden ? u";visibility:hidden" : u""));
  const TDrawingPoint origin = group.GetChOffs();
  const TUISize size = group.GetChExt();
  DataStream.WriteAtt(u"coordorigin",
                      SpaceNumber(double(origin.Fx.FEmu)) + u"," + SpaceNumber(double(origin.Fy.FEmu)));
  DataStream.WriteAtt(u"coordsize", SpaceNumber(size.FWidth) + u"," + SpaceNumber(size.FHeight));
  if (const TLegacyVmlKept* kept = KeptOf(&group); kept && kept->Has(TLegacyVmlElement::Lock)) {
    DataStream.WriteStartElement(u"lock", u"o", false, OfficeNs);
    DataStream.WriteAtt(u"v", u"ext", VmlNs, u"edit");
    WriteKeptAttributes(DataStream, kept, TLegacyVmlElement::Lock);
    DataStream.WriteEndElement();
  }
  // A shape a drawing written from the objects took over is written by
  // its object.
  const bool keptDrawing = HasKeptDrawing(sheet);
  for (const IObjectProperties& member : group.FGroupedShapes) {
    if (!member || (member->Loaded && !keptDrawing)) continue;
    if (IsLegacyGroup(member.get())) {
      if (depth < 64) WriteLegacyGroup(sheet, *member, true, depth + 1);
      continue;
    }
    const TShapeProperties* options = LegacyOptions(member.get());
    const TObjectType type = options ? options->Get_ObjectType() : TObjectType::Undefined;
    WriteLegacyObject(-1, -1, type, member.get(), TClientAnchor::Null(), TObjPropLoader::ShapeIdOf(member->LegacyId),
                      PlaceInGroup(*member));
  }
  DataStream.WriteEndElement();
}

// ---------------------------------------------------------------------------
// One shape

void TXlsxRecordWriter::WriteLegacyObject(int32_t row, int32_t col, TObjectType objectType,
                                          const TObjectProperties* props, const TClientAnchor& anchor,
                                          int32_t shapeId, const UString& place) {
  const bool isNote = objectType == TObjectType::Comment;
  const TShapeProperties* options = LegacyOptions(props);
  // A shape type of the part gives the shape its number and outline; a
  // picture frame's also turns fill and line off unless the shape turns
  // them on.
  const int32_t shapeType = isNote ? 0 : WrittenShapeType(options);
  const bool typeUnfilled = shapeType == PictureFrameType;
  DataStream.WriteStartElement(u"shape", u"v", false, VmlNs);
  const UString name = props ? props->FShapeName : UString();
  if (!name.empty())
    DataStream.WriteAtt(u"id", name);
  else if (shapeId >= 1)
    DataStream.WriteAtt(u"id", GetNameId(shapeId));
  const TLegacyVmlKept* kept = KeptOf(props);
  if (shapeType) {
    DataStream.WriteAtt(u"type", u"#" + ShapeTypeId(shapeType));
  } else if (const std::optional<std::u16string_view> type =
                 kept ? kept->Find(TLegacyVmlElement::Shape, false, u"type") : std::nullopt) {
    // A type that named no shape type of the part read goes back as read,
    // but for one naming a shape type this part defines: the shape would
    // take that one's outline and switches.
    const int32_t number = ShapeTypeNumber(UString(*type));
    if (std::find(LegacyShapeTypesWritten.begin(), LegacyShapeTypesWritten.end(), number) ==
        LegacyShapeTypesWritten.end())
      DataStream.WriteAtt(u"type", *type);
  }
  if (props) DataStream.WriteAtt(u"alt", props->FAltText);

  // A note without a box of its own is filled with the tooltip colour.
  IShapeFill fill = props ? props->FShapeFill : nullptr;
  if (!props && isNote)
    fill = TShapeFill_Create(true, TSolidFill_Create(TDrawingColor::FromSystem(TSystemColor::InfoBk)));
  if (fill) {
    const IFillStyle* style = fill->Get_FillStyle().get();
    // A fill turned off (v:fill on="f") has no fill style of its own.
    const bool noFill = style && style->Get_FillStyleType() == TFillStyleType::NoFill;
    if (!fill->Get_HasFill() || noFill)
      DataStream.WriteAtt(u"filled", u"f");
    else if (typeUnfilled)
      DataStream.WriteAtt(u"filled", u"t");
    UString fillColor;
    if (auto* solid = dynamic_cast<const TSolidFill*>(style))
      fillColor = KeptColorText(kept, TLegacyVmlElement::Shape, u"fillcolor", solid->Get_Color(), xls);
    // A gradient's first colour, as it is written (turned round, see
    // WriteLegacyFill), is the shape's fill colour.
    if (auto* gradient = dynamic_cast<const TGradientFill*>(style); gradient && !gradient->Get_GradientStops().empty())
      fillColor = KeptColorText(kept, TLegacyVmlElement::Shape, u"fillcolor",
                                gradient->Get_GradientStops().back().Get_Color(), xls);
    DataStream.WriteAtt(u"fillcolor", fillColor);
  }
  const IShapeLine line = props ? props->FShapeLine : nullptr;
  const ILineStylePtr lineStyle = line ? line->Get_LineStyle() : nullptr;
  if (line) {
    const IFillStylePtr lineFill = lineStyle ? lineStyle->Get_Fill() : nullptr;
    const bool noFill = lineFill && lineFill->Get_FillStyleType() == TFillStyleType::NoFill;
    if (!line->Get_HasLine() || noFill)
      DataStream.WriteAtt(u"stroked", u"f");
    else if (typeUnfilled)
      DataStream.WriteAtt(u"stroked", u"t");
    if (auto* solid = dynamic_cast<const TSolidFill*>(lineFill.get()); solid && !noFill)
      DataStream.WriteAtt(u"strokecolor",
                          KeptColorText(kept, TLegacyVmlElement::Shape, u"strokecolor", solid->Get_Color(), xls));
    if (lineStyle && lineStyle->Get_Width().HasValue())
      DataStream.WriteAtt(u"strokeweight", Points(lineStyle->Get_Width().Value() / 12700.0) + u"pt");
  }
  const bool hidden = props ? props->FHidden : isNote;
  DataStream.WriteAtt(u"style", u"position:absolute" + (place.empty() ? UString() : u";" + place) +
                                    KeptStyle(kept, place.empty() && kept && kept->Anchor &&
                                                        XlsxVml::LegacyAnchorHolds(*kept->Anchor, LegacySizes, anchor)) +
                                    (hidden ? u";visibility:hidden" : u""));
  // The outline of a control's shape is its shape type's: a path of its
  // own makes readers draw a plain polygon in place of the control.
  if (!shapeType) {
    DataStream.WriteAtt(u"coordsize", u"21600,21600");
    if (isNote) DataStream.WriteAtt(u"path", u"m,l,21600r21600,l21600,xe");
    DataStream.WriteAtt(u"o", u"spt", OfficeNs, isNote ? u"202" : u"201");
  }
  if (shapeType == PictureFrameType && props && !props->FPreferRelativeSize)
    DataStream.WriteAtt(u"o", u"preferrelative", OfficeNs, u"f");
  const bool autoMargins = !props || props->FForceAutoMargins;
  if (autoMargins) DataStream.WriteAtt(u"o", u"insetmode", OfficeNs, u"auto");
  WriteKeptAttributes(DataStream, kept, TLegacyVmlElement::Shape,
                      autoMargins ? std::initializer_list<std::u16string_view>{u"insetmode", u"type", u"fillcolor",
                                                                               u"strokecolor"}
                                  : std::initializer_list<std::u16string_view>{u"type", u"fillcolor", u"strokecolor"});
  if (!name.empty() && shapeId >= 0) DataStream.WriteAtt(u"o", u"spid", OfficeNs, GetNameId(shapeId));

  const bool filled = fill && fill->Get_HasFill() && fill->Get_FillStyle() &&
                      fill->Get_FillStyle()->Get_FillStyleType() != TFillStyleType::NoFill;
  const bool fillWritten = filled && WriteLegacyFill(*fill->Get_FillStyle(), props);
  // What the fill element said beside the fill goes back also when the
  // shape has none (a control's mouse-click flag): the element without an
  // "on" leaves the shape's own "filled" in force.
  if (!fillWritten && kept && kept->Has(TLegacyVmlElement::Fill)) {
    DataStream.WriteStartElement(u"fill", u"v", false, VmlNs);
    WriteKeptAttributes(DataStream, kept, TLegacyVmlElement::Fill);
    DataStream.WriteEndElement();
  }
  // The join always; dashes, caps and compound lines of a visible line.
  // A note read with no stroke goes back without one while its line
  // names none of these.
  const bool strokeSaysNothing =
      !lineStyle || (!lineStyle->Get_Join().HasValue() && !lineStyle->Get_Dashing().HasValue() &&
                     !lineStyle->Get_LineCap().HasValue() && !lineStyle->Get_CompoundLineType().HasValue() &&
                     !lineStyle->Get_HeadArrow().HasValue() && !lineStyle->Get_TailArrow().HasValue());
  if (!(isNote && kept && kept->NoStroke && strokeSaysNothing)) {
    DataStream.WriteStartElement(u"stroke", u"v", false, VmlNs);
    DataStream.WriteAtt(u"joinstyle",
                        XlsxVml::GetLegacyJoinStyle(lineStyle ? lineStyle->Get_Join() : NullableTLineJoin()));
    if (line && line->Get_HasLine() && lineStyle) {
      if (lineStyle->Get_Dashing().HasValue() && lineStyle->Get_Dashing().Value() != TLineDashing::Solid)
        DataStream.WriteAtt(u"dashstyle", XlsxVml::GetLegacyDashStyle(lineStyle->Get_Dashing().Value()));
      if (lineStyle->Get_LineCap().HasValue())
        DataStream.WriteAtt(u"endcap", XlsxVml::GetLegacyEndCapStyle(lineStyle->Get_LineCap().Value()));
      if (lineStyle->Get_CompoundLineType().HasValue())
        DataStream.WriteAtt(u"linestyle",
                            XlsxVml::GetLegacyCompoundLineStyle(lineStyle->Get_CompoundLineType().Value()));
      WriteLegacyArrow(DataStream, u"start", lineStyle->Get_HeadArrow());
      WriteLegacyArrow(DataStream, u"end", lineStyle->Get_TailArrow());
    }
    DataStream.WriteEndElement();
  }
  if (props && props->BlipFill)
    if (auto* blip = dynamic_cast<const TBlipFill*>(props->BlipFill.get());
        blip && blip->Get_Blip() && blip->Get_Blip()->HasPictureData()) {
      DataStream.WriteStartElement(u"imagedata", u"v", false, VmlNs);
      WriteLegacyImageAtts(blip->Get_Blip()->Get_PictureData(), blip->Get_Blip()->Get_ContentType(), props);
      DataStream.WriteEndElement();
    }
  // The outer shadow of the shape's effects; a note without a box of its
  // own casts the standard black one.
  const TOuterShadowEffect* shadow = OuterShadowOfBox(props);
  if (!shadow && props && kept && kept->Has(TLegacyVmlElement::Shadow)) {
    // A shadow read turned off goes back as read (one that casts none
    // now, turned off, says only its colour).
    DataStream.WriteStartElement(u"shadow", u"v", false, VmlNs);
    WriteKeptAttributes(DataStream, kept, TLegacyVmlElement::Shadow);
    DataStream.WriteEndElement();
  } else if (shadow || (!props && isNote)) {
    DataStream.WriteStartElement(u"shadow", u"v", false, VmlNs);
    DataStream.WriteAtt(u"on", u"t");
    DataStream.WriteAtt(u"color", shadow ? KeptColorText(kept, TLegacyVmlElement::Shadow, u"color",
                                                         shadow->Get_ShadowColor(), xls)
                                         : UString(u"black"));
    if (shadow) {
      // Its opacity and offset when they are not the standard ones.
      const double opacity = LegacyOpacityOf(shadow->Get_ShadowColor());
      if (opacity >= 0 && opacity < 1) DataStream.WriteAtt(u"opacity", Fraction(opacity));
      const UString offset = XlsxVml::LegacyShadowOffsetText(shadow->Get_Distance(), shadow->Get_Direction());
      if (!offset.empty()) DataStream.WriteAtt(u"offset", offset);
    }
    DataStream.WriteAtt(u"obscured", u"t");
    DataStream.WriteEndElement();
  }
  // A shape type gives the shape its path settings.
  if (!shapeType) {
    DataStream.WriteStartElement(u"path", u"v", false, VmlNs);
    if (isNote) {
      DataStream.WriteAtt(u"gradientshapeok", u"t");
      DataStream.WriteAtt(u"o", u"connecttype", OfficeNs, u"none");
    } else {
      DataStream.WriteAtt(u"o", u"extrusionok", OfficeNs, u"f");
      DataStream.WriteAtt(u"o", u"connecttype", OfficeNs, u"rect");
    }
    DataStream.WriteEndElement();
  }
  if ((props && props->FLockAspectRatio) || (kept && kept->Has(TLegacyVmlElement::Lock))) {
    DataStream.WriteStartElement(u"lock", u"o", false, OfficeNs);
    DataStream.WriteAtt(u"v", u"ext", VmlNs, u"edit");
    WriteKeptAttributes(DataStream, kept, TLegacyVmlElement::Lock);
    if (props && props->FLockAspectRatio) DataStream.WriteAtt(u"aspectratio", u"t");
    DataStream.WriteEndElement();
  }

  DataStream.WriteStartElement(u"textbox", u"v", false, VmlNs);
  UString style = u"mso-direction-alt:auto";
  if (props && props->FAutoSize) style += u";mso-fit-shape-to-text:t";
  if (props && props->FTextProperties) switch (props->FTextProperties->FTextRotation) {
      case TTextRotation::Rotated90Degrees: style += u";layout-flow:vertical;mso-layout-flow-alt:bottom-to-top"; break;
      case TTextRotation::RotatedMinus90Degrees: style += u";layout-flow:vertical"; break;
      case TTextRotation::Vertical: style += u";layout-flow:vertical;mso-layout-flow-alt:top-to-bottom"; break;
      default: break;
    }
  DataStream.WriteAtt(u"style", style);
  WriteKeptAttributes(DataStream, kept, TLegacyVmlElement::TextBox);
  // A note's text lives in the comments part; other objects keep the text
  // their box held.
  const UString textBox = !isNote && options && !options->LegacyTextBoxXml.empty() &&
                                  OnlyDeclaredPrefixes(options->LegacyTextBoxXml)
                              ? WellFormedTextBox(options->LegacyTextBoxXml)
                              : UString();
  if (!textBox.empty()) {
    DataStream.WriteRaw(textBox);
  } else {
    DataStream.WriteStartElement(u"div", u"", false);
    DataStream.WriteAtt(u"style", u"text-align:left");
    // The text of any other object (a control's caption) as HTML, every
    // run with its full font: the base font matches no real one.
    if (!isNote && props) {
      const TRichString text = props->GetRichText(xls);
      if (text.Length() > 0) {
        TZozFont base = TZozFont::Create();
        base.FName = u"";
        // The part is XML: line breaks closed, spaces and other characters
        // as XML holds them (no HTML entities).
        DataStream.WriteRaw(text.ToHtml(xls, base, THtmlVersion::XHTML_10, THtmlStyle::Simple, 65001, nullptr, true,
                                        TEnterStyle::Legacy2003Xml, 1.0, UString()));
      }
    }
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
  WriteClientData(row, col, objectType, anchor, props);
  DataStream.WriteEndElement();
}

bool TXlsxRecordWriter::WriteLegacyFill(const IFillStyle& fill, const TObjectProperties* props) {
  const TLegacyVmlKept* kept = KeptOf(props);
  if (auto* solid = dynamic_cast<const TSolidFill*>(&fill)) {
    // A see-through solid fill keeps its opacity.
    const double opacity = LegacyOpacityOf(solid->Get_Color());
    if (!(opacity >= 0 && opacity < 1)) return false;
    DataStream.WriteStartElement(u"fill", u"v", false, VmlNs);
    DataStream.WriteAtt(u"opacity", Convert::ToString(opacity, CultureInfo::InvariantCulture));
    WriteKeptAttributes(DataStream, kept, TLegacyVmlElement::Fill);
    DataStream.WriteEndElement();
    return true;
  }
  if (auto* gradient = dynamic_cast<const TGradientFill*>(&fill)) {
    // Written with a focus of 100%, as other programs write their
    // gradients: the stops turned round, the first colour the shape's fill
    // colour, the last colour2, each end with its own opacity.
    const std::vector<TDrawingGradientStop> stops = XlsxVml::LegacyFocusedStops(gradient->Get_GradientStops(), 1);
    const auto* path = dynamic_cast<const TDrawingPathGradient*>(gradient->Get_GradientDef());
    const auto* linear = dynamic_cast<const TDrawingLinearGradient*>(gradient->Get_GradientDef());
    DataStream.WriteStartElement(u"fill", u"v", false, VmlNs);
    if (!stops.empty()) {
      const double opacity = LegacyOpacityOf(stops.front().Get_Color());
      if (opacity >= 0 && opacity < 1) DataStream.WriteAtt(u"opacity", Fraction(opacity));
      DataStream.WriteAtt(u"color2",
                          KeptColorText(kept, TLegacyVmlElement::Fill, u"color2", stops.back().Get_Color(), xls));
      const double opacity2 = LegacyOpacityOf(stops.back().Get_Color());
      if (opacity2 >= 0 && opacity2 < 1) DataStream.WriteAtt(u"o", u"opacity2", OfficeNs, Fraction(opacity2));
      if (stops.size() > 2) {
        UString colors;
        for (const TDrawingGradientStop& stop : stops) {
          if (!colors.empty()) colors += u";";
          colors += Fraction(stop.Get_Position()) + u" " + GetColorFill(stop.Get_Color(), xls);
        }
        DataStream.WriteAtt(u"colors", colors);
      }
    }
    DataStream.WriteAtt(u"rotate", gradient->Get_RotateWithShape() ? u"t" : u"f");
    if (linear && linear->Get_Angle() != 0)
      DataStream.WriteAtt(u"angle", Convert::ToString(linear->Get_Angle(), CultureInfo::InvariantCulture));
    DataStream.WriteAtt(u"focus", u"100%");
    if (path && path->Get_FillToRect().HasValue()) {
      const TDrawingRelativeRect r = path->Get_FillToRect().Value();
      DataStream.WriteAtt(u"focusposition", Fraction(r.FLeft) + u"," + Fraction(r.FTop));
      DataStream.WriteAtt(u"focussize",
                          Fraction(1 - r.FLeft - r.FRight) + u"," + Fraction(1 - r.FTop - r.FBottom));
    }
    DataStream.WriteAtt(u"type", path ? u"gradientRadial" : u"gradient");
    WriteKeptAttributes(DataStream, kept, TLegacyVmlElement::Fill,
                        stops.empty() ? std::initializer_list<std::u16string_view>{}
                                      : std::initializer_list<std::u16string_view>{u"color2"});
    DataStream.WriteEndElement();
    return true;
  }
  if (auto* blip = dynamic_cast<const TBlipFill*>(&fill); blip && blip->Get_Blip()) {
    DataStream.WriteStartElement(u"fill", u"v", false, VmlNs);
    WriteLegacyImageAtts(blip->Get_Blip()->Get_PictureData(), blip->Get_Blip()->Get_ContentType(), props);
    DataStream.WriteAtt(u"rotate", blip->Get_RotateWithShape() ? u"t" : u"f");
    DataStream.WriteAtt(u"type", blip->IsTiled() ? u"tile" : u"frame");
    WriteKeptAttributes(DataStream, kept, TLegacyVmlElement::Fill);
    DataStream.WriteEndElement();
    return true;
  }
  return false;
}

void TXlsxRecordWriter::WriteClientData(int32_t row, int32_t col, TObjectType objectType,
                                        const TClientAnchor& anchor, const TObjectProperties* props) {
  const UString word = XlsxVml::VmlWordOf(objectType);
  if (word.empty()) return;
  auto empty = [&](const char16_t* name) {
    DataStream.WriteStartElement(name, u"x", false, ExcelNs);
    DataStream.WriteEndElement();
  };
  auto element = [&](const char16_t* name, const UString& value) {
    DataStream.WriteElement(name, value, false, u"x", ExcelNs);
  };
  DataStream.WriteStartElement(u"ClientData", u"x", false, ExcelNs);
  DataStream.WriteAtt(u"ObjectType", word);
  if (anchor.HasValue()) {
    if (anchor.FAnchorType == TZozAnchorType::DontMoveAndDontResize) empty(u"MoveWithCells");
    if (anchor.FAnchorType != TZozAnchorType::MoveAndResize) empty(u"SizeWithCells");
    UString text;
    auto add = [&](int64_t v) {
      if (!text.empty()) text += u", ";
      text += Int(v);
    };
    const TLegacyVmlKept* kept = KeptOf(props);
    if (!anchor.FChartCoords && kept && kept->Anchor && !kept->Anchor->Text.empty() &&
        XlsxVml::LegacyAnchorHolds(*kept->Anchor, LegacySizes, anchor)) {
      // Figures measured by the program that wrote them (not always at
      // this writer's resolution) say the same place again; a shape its
      // style alone placed had none, and its anchor is measured.
      text = kept->Anchor->Text;
    } else if (anchor.FChartCoords) {
      for (int32_t v : {anchor.FCol1, anchor.FDx1, anchor.FRow1, anchor.FDy1, anchor.FCol2, anchor.FDx2, anchor.FRow2,
                        anchor.FDy2})
        add(v);
    } else {
      // Offsets in pixels of the very cell they lie in.
      add(anchor.FCol1);
      add(XlsxVml::DxToPix(LegacySizes, anchor.FCol1, anchor.FDx1));
      add(anchor.FRow1);
      add(XlsxVml::DyToPix(LegacySizes, anchor.FRow1, anchor.FDy1));
      add(anchor.FCol2);
      add(XlsxVml::DxToPix(LegacySizes, anchor.FCol2, anchor.FDx2));
      add(anchor.FRow2);
      add(XlsxVml::DyToPix(LegacySizes, anchor.FRow2, anchor.FDy2));
    }
    element(u"Anchor", text);
  }
  if (props) {
    if (!props->FLock) element(u"Locked", u"False");
    if (props->FDefaultSize) empty(u"DefaultSize");
    if (!props->FPrint) element(u"PrintObject", u"False");
    if (props->FDisabled) empty(u"Disabled");
    if (!props->FAutoFill) element(u"AutoFill", u"False");
    if (!props->FAutoLine) element(u"AutoLine", u"False");
    if (objectType == TObjectType::CheckBox || objectType == TObjectType::OptionButton)
      element(u"Checked", Int(int32_t(props->FCheckboxState)));
    if (!props->FLinkedFmla.empty()) element(u"FmlaLink", props->FLinkedFmla);
    // Scroll settings belong to the kinds that scroll.
    if (props->FSpinProperties.HasValue() &&
        (objectType == TObjectType::Spinner || objectType == TObjectType::ScrollBar ||
         objectType == TObjectType::ListBox || objectType == TObjectType::ComboBox)) {
      const TSpinProperties& s = props->FSpinProperties;
      element(u"Val", Int(s.FVal));
      element(u"Min", Int(s.Min));
      element(u"Max", Int(s.Max));
      element(u"Inc", Int(s.Incr));
      element(u"Page", Int(s.Page));
      if (s.IsHorizontal) {
        // In the words it was read with, when they say so.
        const TLegacyVmlKept* kept = KeptOf(props);
        const std::u16string& horiz = kept ? kept->Control().HorizText : std::u16string();
        if (!horiz.empty() && horiz != u"false" && horiz != u"f" && horiz != u"False") element(u"Horiz", horiz);
        else
          empty(u"Horiz");
      }
      element(u"Dx", Int(s.Dx));
    }
    if (const TComboBoxProperties* c = props->FComboBoxProperties.get()) {
      if (!c->FFormulaRange.empty()) element(u"FmlaRange", c->FFormulaRange);
      if (objectType == TObjectType::ListBox || objectType == TObjectType::ComboBox) {
        element(u"Sel", Int(c->FSel));
        if (c->FDropLines > 0) element(u"DropLines", Int(c->FDropLines));
        // A single selection too where the file stated it.
        const TLegacyVmlKept* kept = KeptOf(props);
        if (c->FSelectionType != TListBoxSelectionType::Single || (kept && kept->StatesSelType))
          element(u"SelType", GetSelTypeLegacy(int32_t(c->FSelectionType)));
        UString sel;
        for (size_t i = c->FMultiSel.size(); i-- > 0;)
          if (c->FMultiSel[i]) sel += (sel.empty() ? u"" : u", ") + Int(int64_t(i) + 1);
        if (!sel.empty()) element(u"MultiSel", sel);
      }
    }
    if (!props->FMacro.empty()) element(u"FmlaMacro", props->FMacro);
    if (!props->FIs3D && objectType != TObjectType::Comment)
      empty(objectType == TObjectType::ListBox || objectType == TObjectType::ComboBox ? u"NoThreeD2" : u"NoThreeD");
    // The clipboard format of the picture of an embedded object or a
    // control, as read; a control made here shows a picture.
    const TShapeProperties* options = LegacyOptions(props);
    const bool activeX = options && options->Get_IsActiveX();
    const UString clipFormat = options && !options->LegacyClipFormat.empty() ? options->LegacyClipFormat
                               : activeX                                     ? UString(u"Pict")
                                                                             : UString();
    if (!clipFormat.empty()) {
      element(u"CF", clipFormat);
      if (props->FAutoPic) empty(u"AutoPict");
    }
    if (activeX) empty(u"MapOCX");
    if (props->FIsCameraObject) empty(u"Camera");
    if (const TObjectTextProperties* t = props->FTextProperties.get()) {
      // The defaults too where the file stated them.
      const TLegacyVmlKept* kept = KeptOf(props);
      if (kept && kept->StatesHAlign && t->FHAlignment == THZozAlignment::left) element(u"TextHAlign", u"Left");
      if (kept && kept->StatesVAlign && t->FVAlignment == TVZozAlignment::top) element(u"TextVAlign", u"Top");
      switch (t->FHAlignment) {
        case THZozAlignment::center: element(u"TextHAlign", u"Center"); break;
        case THZozAlignment::right: element(u"TextHAlign", u"Right"); break;
        case THZozAlignment::justify: element(u"TextHAlign", u"Justify"); break;
        case THZozAlignment::distributed: element(u"TextHAlign", u"Distributed"); break;
        default: break;
      }
      switch (t->FVAlignment) {
        case TVZozAlignment::center: element(u"TextVAlign", u"Center"); break;
        case TVZozAlignment::bottom: element(u"TextVAlign", u"Bottom"); break;
        case TVZozAlignment::justify: element(u"TextVAlign", u"Justify"); break;
        case TVZozAlignment::distributed: element(u"TextVAlign", u"Distributed"); break;
        default: break;
      }
      if (!t->FLockText) element(u"LockText", u"False");
    }
  } else {
    element(u"AutoFill", u"False");
  }
  if (row >= 0) element(u"Row", Int(row));
  if (col >= 0) element(u"Column", Int(col));
  DataStream.WriteEndElement();
}

// ---------------------------------------------------------------------------
// Pictures

void TXlsxRecordWriter::WriteLegacyImageAtts(const std::vector<uint8_t>& data, const UString& contentType,
                                             const TBaseImageProperties* props) {
  const TXlsImgType type = TDrawing::GetImageType(data, contentType);
  if (data.empty() || type == TXlsImgType::Unknown) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  const UString vmlUri = DataStream.CurrentUri();
  // One media part for equal bytes across the save, the drawings' too.
  const UString media = DrawingWriter().WriteBlipData(TDrawing::ContentTypeOf(type), 0, data, false, u"embed");
  DataStream.WriteAtt(u"o", u"relid", OfficeNs, DataStream.GetRId(vmlUri, media, false));
  if (!props) return;
  DataStream.WriteAtt(u"o", u"title", OfficeNs, props->FFileName);
  auto ff = [&](const char16_t* name, int32_t value, int32_t def) {
    if (value != def) DataStream.WriteAtt(name, Int(value) + u"f");
  };
  const TCropArea& crop = props->FCropArea;
  ff(u"croptop", std::max(crop.CropFromTop, 0), 0);
  ff(u"cropbottom", std::max(crop.CropFromBottom, 0), 0);
  ff(u"cropleft", std::max(crop.CropFromLeft, 0), 0);
  ff(u"cropright", std::max(crop.CropFromRight, 0), 0);
  ff(u"blacklevel", props->FBrightness, 0);
  ff(u"gain", props->FContrast, 65536);
  ff(u"gamma", props->FGamma, 0);
  if (props->FTransparentColor != -1)
    DataStream.WriteAtt(u"chromakey", GetColorFill(TDrawingColor::FromColor(TUIColor::Create(
                                                       0xFF000000LL | (props->FTransparentColor & 0xFFFFFF))),
                                                   xls));
  if (props->FGrayscale) DataStream.WriteAtt(u"grayscale", u"t");
  if (props->FBiLevel) DataStream.WriteAtt(u"bilevel", u"t");
}

void TXlsxRecordWriter::WriteLegacyDrawingHFPreamble() {
  DataStream.WriteStartElement(u"shapetype", u"v", false, VmlNs);
  DataStream.WriteAtt(u"id", UString(1, u'\0') + u"t75");
  DataStream.WriteAtt(u"coordsize", u"21600,21600");
  DataStream.WriteAtt(u"o", u"spt", OfficeNs, u"75");
  DataStream.WriteAtt(u"o", u"preferrelative", OfficeNs, u"t");
  DataStream.WriteAtt(u"path", u"m@4@5l@4@11@9@11@9@5xe");
  DataStream.WriteAtt(u"filled", u"f");
  DataStream.WriteAtt(u"stroked", u"f");
  DataStream.WriteStartElement(u"stroke", u"v", false, VmlNs);
  DataStream.WriteAtt(u"joinstyle", u"miter");
  DataStream.WriteEndElement();
  DataStream.WriteStartElement(u"formulas", u"v", false, VmlNs);
  for (const char16_t* eqn :
       {u"if lineDrawn pixelLineWidth 0", u"sum @0 1 0", u"sum 0 0 @1", u"prod @2 1 2", u"prod @3 21600 pixelWidth",
        u"prod @3 21600 pixelHeight", u"sum @0 0 1", u"prod @6 1 2", u"prod @7 21600 pixelWidth", u"sum @8 21600 0",
        u"prod @7 21600 pixelHeight", u"sum @10 21600 0"}) {
    DataStream.WriteStartElement(u"f", u"v", false, VmlNs);
    DataStream.WriteAtt(u"eqn", eqn);
    DataStream.WriteEndElement();
  }
  DataStream.WriteEndElement();
  DataStream.WriteStartElement(u"path", u"v", false, VmlNs);
  DataStream.WriteAtt(u"o", u"extrusionok", OfficeNs, u"f");
  DataStream.WriteAtt(u"gradientshapeok", u"t");
  DataStream.WriteAtt(u"o", u"connecttype", OfficeNs, u"rect");
  DataStream.WriteEndElement();
  DataStream.WriteStartElement(u"lock", u"o", false, OfficeNs);
  DataStream.WriteAtt(u"v", u"ext", VmlNs, u"edit");
  DataStream.WriteAtt(u"aspectratio", u"t");
  DataStream.WriteEndElement();
  DataStream.WriteEndElement();
}

std::vector<THeaderOrFooterPicture> TXlsxRecordWriter::HeaderPicturesOf(const TSheet& sheet) {
  TDrawing* drawing = sheet.Notes ? sheet.Notes->HeaderImages.get() : nullptr;
  if (!drawing) return {};
  if (!drawing->HeaderOrFooterPictures().empty() || !drawing->HasTree()) return drawing->HeaderOrFooterPictures();
  std::vector<THeaderOrFooterPicture> pictures;
  for (const THeaderAndFooterKind kind :
       {THeaderAndFooterKind::Default, THeaderAndFooterKind::FirstPage, THeaderAndFooterKind::EvenPages})
    for (int32_t place = int32_t(THeaderAndFooterPos::HeaderLeft); place <= int32_t(THeaderAndFooterPos::FooterRight);
         ++place) {
      const auto pos = THeaderAndFooterPos(place);
      TMemoryStream data;
      TXlsImgType type = TXlsImgType::Unknown;
      drawing->GetDrawingFromStream(kind, pos, &data, type);
      if (data.Data().empty()) continue;
      pictures.push_back({kind, pos, data.Data(), type, drawing->GetHeaderOrFooterImageProperties(kind, pos)});
    }
  return pictures;
}

bool TXlsxRecordWriter::HasHeaderPictures(const TSheet& sheet) {
  const TDrawing* drawing = sheet.Notes ? sheet.Notes->HeaderImages.get() : nullptr;
  if (!drawing) return false;
  if (!drawing->HeaderOrFooterPictures().empty()) return true;
  return drawing->HasTree() && !HeaderPicturesOf(sheet).empty();
}

void TXlsxRecordWriter::WriteLegacyDrawingHFObjects(TSheet& sheet) {
  const std::vector<THeaderOrFooterPicture> pictures = HeaderPicturesOf(sheet);
  std::vector<int32_t> ids;
  for (size_t i = 0; i < pictures.size(); ++i) ids.push_back(1025 + int32_t(i));
  WriteShapeLayout(DataStream, CalcIdData(ids));
  WriteLegacyDrawingHFPreamble();
  for (size_t i = 0; i < pictures.size(); ++i) WriteLegacyHFImage(pictures[i], int32_t(i), ids[i]);
}

void TXlsxRecordWriter::WriteLegacyHFImage(const THeaderOrFooterPicture& picture, int32_t index, int32_t shapeId) {
  static constexpr const char16_t* places[] = {u"LH", u"CH", u"RH", u"LF", u"CF", u"RF"};
  static constexpr const char16_t* kinds[] = {u"", u"FIRST", u"EVEN"};
  const int32_t pos = std::clamp(int32_t(picture.Pos), 0, 5);
  const int32_t kind = std::clamp(int32_t(picture.Kind), 0, 2);
  const THeaderOrFooterAnchor size =
      picture.Properties ? picture.Properties->Get_Anchor() : THeaderOrFooterAnchor::Null();
  DataStream.WriteStartElement(u"shape", u"v", false, VmlNs);
  DataStream.WriteAtt(u"id", UString(places[pos]) + kinds[kind]);
  DataStream.WriteAtt(u"o", u"spid", OfficeNs, GetNameId(shapeId));
  DataStream.WriteAtt(u"type", UString(u"#") + u'\0' + u"t75");
  DataStream.WriteAtt(u"style", u"position:absolute;margin-left:0;margin-top:0;width:" +
                                    Convert::ToString(double(size.Width) * 72 / 96, CultureInfo::InvariantCulture) +
                                    u"pt;height:" +
                                    Convert::ToString(double(size.Height) * 72 / 96, CultureInfo::InvariantCulture) +
                                    u"pt;z-index:" + Int(index + 1));
  if (picture.Properties && !picture.Properties->FPreferRelativeSize)
    DataStream.WriteAtt(u"o", u"preferrelative", OfficeNs, u"f");
  DataStream.WriteStartElement(u"imagedata", u"v", false, VmlNs);
  WriteLegacyImageAtts(picture.Data, TDrawing::ContentTypeOf(picture.ImageType), picture.Properties.get());
  DataStream.WriteEndElement();
  DataStream.WriteStartElement(u"lock", u"o", false, OfficeNs);
  DataStream.WriteAtt(u"v", u"ext", VmlNs, u"edit");
  DataStream.WriteAtt(u"rotation", u"t");
  if (picture.Properties && !picture.Properties->FLockAspectRatio) DataStream.WriteAtt(u"aspectratio", u"f");
  DataStream.WriteEndElement();
  DataStream.WriteEndElement();
}

}  // namespace dedodiv
