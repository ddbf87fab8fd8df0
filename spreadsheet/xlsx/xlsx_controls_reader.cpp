// The controls and OLE entries of a sheet part with their control-property
// parts, filed by shape id for the drawing shapes that show them, and the
// pictures of the page header and footer read from their legacy drawings.

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_shape_walk.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/apivalues/control_definition.h"
#include "spreadsheet/apivalues/legacy_info.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_sheet_reader.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/xlsx/xlsx_vml.h"

namespace dedodiv {

namespace {

constexpr char16_t OfficeNamespaceUri[] = u"urn:schemas-microsoft-com:office:office";
constexpr char16_t CtrlPropType[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/ctrlProp";
constexpr char16_t CtrlPropStrictType[] = u"http://purl.oclc.org/ooxml/officeDocument/relationships/ctrlProp";
constexpr char16_t FormControlNs[] = u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";


}  // namespace

// ---------------------------------------------------------------------------
// Controls and OLE entries

namespace {

// Whether the sheet kept a "controls" or "oleObjects" element as read.
bool KeptControlEntries(const TSheet& sheet) {
  if (!sheet.FutureStorage) return false;
  for (const TFutureStorageRecord& record : sheet.FutureStorage->Records) {
    if (!record.ParentTag().Name.empty()) continue;
    const std::u16string_view xml(record.Xml);
    const size_t start = xml.find(u'<');
    if (start == std::u16string_view::npos) continue;
    const size_t end = xml.find_first_of(u" \t\r\n/>", start + 1);
    std::u16string_view name = xml.substr(start + 1, end == std::u16string_view::npos ? end : end - start - 1);
    if (const size_t colon = name.find(u':'); colon != std::u16string_view::npos) name.remove_prefix(colon + 1);
    if (name == u"controls" || name == u"oleObjects") return true;
  }
  return false;
}

UString Trimmed(const UString& id) {
  size_t first = 0, last = id.size();
  while (first < last && id[first] <= u' ') ++first;
  while (last > first && id[last - 1] <= u' ') --last;
  return id.substr(first, last - first);
}

}  // namespace

void TXlsxRecordLoader::ReadControlEntries(const UString& relationshipId, TSheet& Sheet, TLegacyInfo& Legacy) {
  const UString id = Trimmed(relationshipId);
  if (id.empty() || !KeptControlEntries(Sheet)) return;
  // The entries join the shapes of the same id: the DrawingML shape that
  // names the legacy shape (or has the id itself) when the sheet has a
  // drawing, else the legacy shape alone. The elements stay kept as read
  // for a sheet whose drawing goes back as read.
  try {
    ReadControlEntriesOfPart(id, Sheet, Legacy);
  } catch (const Exception& e) {
    // The elements are kept as read and go back with the sheet; only their
    // objects lack what the entries say.
    Legacy.Controls.clear();
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
          u"The controls and embedded objects of a sheet could not be read into its objects: " + e.Message(),
          Settings.FileName, UString()));
  }
}

void TXlsxRecordLoader::ReadControlEntriesOfPart(const UString& id, TSheet& Sheet, TLegacyInfo& Legacy) {
  TOpenXmlReader& r = DataStream;
  r.SelectSheet(id);
  if (!r.CurrentPart()) return;
  // The root, then its children: the two lists are read, the rest passed.
  while (r.RecordLocalName().empty() || r.AtEndElement())
    if (!r.NextTag()) return;
  r.PushAlternateContent(TExcelFileFormat::v2013);
  if (r.IsSimpleTag()) {
    r.PopAlternateContent();
    return;
  }
  const UString start = r.RecordRawName();
  if (!r.NextTag()) {
    r.PopAlternateContent();
    return;
  }
  while (!r.AtEndElementAndPopAlternateContent(start)) {
    const UString& name = r.RecordName();
    if (name == u"controls")
      ReadControls(Sheet, Legacy.Controls);
    else if (name == u"oleObjects")
      ReadOleObjects(Sheet, Legacy.Controls);
    else
      r.FinishTagAndIgnoreChildren();
    if (r.Eof()) break;
  }
}

void TXlsxRecordLoader::ReadControls(TSheet& Sheet, std::map<int32_t, std::unique_ptr<TControlDefinition>>& Controls) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() != u"control") {
      r.GetXml();
      return;
    }
    auto def = std::make_unique<TControlDefinition>(true);
    ReadControlOrOle(Sheet, *def);
    if (def->ShapeId >= 0) Controls[def->ShapeId] = std::move(def);
  });
}

void TXlsxRecordLoader::ReadOleObjects(TSheet& Sheet, std::map<int32_t, std::unique_ptr<TControlDefinition>>& Controls) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() != u"oleObject") {
      r.GetXml();
      return;
    }
    auto def = std::make_unique<TControlDefinition>(false);
    ReadControlOrOle(Sheet, *def);
    if (def->ShapeId >= 0) Controls[def->ShapeId] = std::move(def);
  });
}

void TXlsxRecordLoader::ReadControlOrOle(TSheet& Sheet, TControlDefinition& Definition) {
  TOpenXmlReader& r = DataStream;
  Definition.ShapeId = r.GetAttributeAsInt(u"shapeId", -1);
  if (!Definition.IsControl) {
    Definition.OleProgId = r.GetAttribute(u"progId");
    Definition.OleLink = r.GetAttribute(u"link");
    Definition.OleIcon = r.GetAttribute(u"dvAspect") == u"DVASPECT_ICON";
    Definition.OleUpdate = r.GetAttribute(u"oleUpdate");
    Definition.OleAutoLoad = r.GetAttributeAsBool(u"autoLoad", false);
  }
  const UString id = r.GetRelationship(u"id");
  if (!id.empty()) {
    const UString type = r.GetRelationshipType(id);
    if (type == CtrlPropType || type == CtrlPropStrictType)
      ReadCtrlProp(Sheet, Definition, id);
    else
      Definition.RelatedParts = r.ReadAllParts(id);
  }
  Definition.Name = r.GetAttribute(u"name");
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"controlPr" || name == u"objectPr")
      ReadControlPr(Sheet, Definition);
    else
      r.GetXml();
  });
}

void TXlsxRecordLoader::ReadCtrlProp(TSheet& Sheet, TControlDefinition& Definition, const UString& RelationshipId) {
  TOpenXmlReader& r = DataStream;
  if (!XlsxVml::PartExists(r, RelationshipId)) return;
  r.SelectFromCurrentPartAndPush(RelationshipId, FormControlNs, false);
  // The part is usually one empty root element, after which the reader is
  // already at the end of the part: each root is taken before that is asked.
  if (r.CurrentPart()) {
    if (r.RecordLocalName().empty()) r.NextTag();
    while (!r.RecordLocalName().empty() && !r.AtEndElement()) {
      if (r.RecordName() == u"formControlPr")
        ReadformControlPr(Sheet, Definition);
      else
        r.GetXml();
      if (r.Eof()) break;
    }
  }
  r.PopPart();
}

void TXlsxRecordLoader::ReadformControlPr(TSheet&, TControlDefinition& Definition) {
  TOpenXmlReader& r = DataStream;
  auto p = std::make_unique<TFormControlProperties>();
  p->ObjectType = GetFormControlPrObjectType(r.GetAttribute(u"objectType"));
  p->Checked = GetChecked(r.GetAttribute(u"checked"));
  p->DropLines = r.GetAttributeAsInt(u"dropLines", -1);
  p->SpinDx = r.GetAttributeAsInt(u"dx", -1);
  p->LinkedCell = r.GetAttribute(u"fmlaLink");
  p->ListFillRange = r.GetAttribute(u"fmlaRange");
  if (p->LinkedCell.empty()) p->LinkedCell = r.GetAttribute(u"fmlaTxbx");
  if (r.GetAttributeAsBool(u"horiz", false)) p->SpinIsHorizontal = true;
  p->SpinIncr = r.GetAttributeAsInt(u"inc", 1);
  p->LockText = r.GetAttributeAsBool(u"lockText", false);
  p->SpinMax = r.GetAttributeAsInt(u"max", 0);
  p->SpinMin = r.GetAttributeAsInt(u"min", 0);
  p->MultiSel = GetMultiSel(r.GetAttribute(u"multiSel"));
  p->FIs3d = !r.GetAttributeAsBool(u"noThreeD", false);
  p->SpinPage = r.GetAttributeAsInt(u"page", -1);
  p->ComboSel = r.GetAttributeAsInt(u"sel", -1);
  p->ComboSelType = GetSelTypeOXML(r.GetAttribute(u"seltype"));
  p->SpinVal = r.GetAttributeAsInt(u"val", -1);
  Definition.FormControlProps = std::move(p);
  r.GetXml();
}

TObjectType TXlsxRecordLoader::GetFormControlPrObjectType(const UString& text) {
  return XlsxVml::ObjectTypeOfFormControlWord(text);
}

int32_t TXlsxRecordLoader::GetChecked(const UString& text) {
  if (text == u"Checked") return 1;
  if (text == u"Mixed") return 2;
  if (text == u"Unchecked") return 0;
  return -1;
}

TListBoxSelectionType TXlsxRecordLoader::GetSelTypeOXML(const UString& text) {
  if (text == u"multi") return TListBoxSelectionType::Multi;
  if (text == u"extend") return TListBoxSelectionType::Extend;
  return TListBoxSelectionType::Single;
}

void TXlsxRecordLoader::ReadControlPr(TSheet&, TControlDefinition& Definition) {
  TOpenXmlReader& r = DataStream;
  auto p = std::make_shared<TControlProperties>();
  p->Locked = r.GetAttributeAsBool(u"locked", true);
  p->FDefaultSize = r.GetAttributeAsBool(u"defaultSize", true);
  p->FPrint = r.GetAttributeAsBool(u"print", true);
  p->StatesPrint = r.HasAttribute(u"print");
  p->FDisabled = r.GetAttributeAsBool(u"disabled", false);
  p->RecalcAlways = r.GetAttributeAsBool(u"recalcAlways", false);
  p->UIObject = r.GetAttributeAsBool(u"uiObject", false);
  p->FAutoFill = r.GetAttributeAsBool(u"autoFill", true);
  p->FAutoLine = r.GetAttributeAsBool(u"autoLine", true);
  p->FAutoPic = r.GetAttributeAsBool(u"autoPict", true);
  p->FMacro = r.GetAttribute(u"macro");
  p->AltText = r.GetAttribute(u"altText");
  p->LinkedCell = r.GetAttribute(u"linkedCell");
  p->ListFillRange = r.GetAttribute(u"listFillRange");
  p->CF = r.GetAttribute(u"cf");
  if (p->CF.empty()) p->CF = u"pict";
  if (!Definition.IsControl) p->OleDDE = r.GetAttributeAsBool(u"dde", false);
  UString contentType, fileName;
  std::vector<uint8_t> bytes = r.GetRelationshipData(u"id", 0, 0, contentType, fileName);
  if (!bytes.empty()) {
    p->ImageData = std::move(bytes);
    p->ImageFileName = fileName;
    p->ImageContentType = contentType;
  }
  Definition.ControlProps = p;
  // The anchor is read with the DrawingML drawings; the control keeps the
  // one of its legacy shape until then. Its cells alone are kept here, to
  // find a legacy shape that has no id of its own.
  int32_t cells[4] = {-1, -1, -1, -1};
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() != u"anchor") {
      r.GetXml();
      return;
    }
    ReadXlsxChildren(r, [&] {
      const UString corner = r.RecordLocalName();
      if (corner != u"from" && corner != u"to") {
        r.GetXml();
        return;
      }
      int32_t* cell = corner == u"from" ? cells : cells + 2;
      ReadXlsxChildren(r, [&] {
        const UString& name = r.RecordLocalName();
        if (name == u"col") cell[0] = r.ReadValueAsInt();
        else if (name == u"row") cell[1] = r.ReadValueAsInt();
        else r.GetXml();
      });
    });
  });
  if (std::all_of(std::begin(cells), std::end(cells), [](int32_t c) { return c >= 0; }))
    Definition.AnchorCells = std::array<int32_t, 4>{cells[0], cells[1], cells[2], cells[3]};
}

// ---------------------------------------------------------------------------
// Legacy shapes without a number

namespace {

TObjectType LegacyKindOf(const TObjectProperties& props) {
  const auto* options = dynamic_cast<const TShapeProperties*>(props.FShapeOptions.get());
  return options ? options->Get_ObjectType() : TObjectType::Undefined;
}

// The legacy shape's anchor (1-based while the sheet is read) names the
// cells of the entry's anchor.
bool SameCells(const TObjectProperties& shape, const TControlDefinition& entry) {
  if (!entry.AnchorCells || !shape.FAnchor.HasValue()) return false;
  const std::array<int32_t, 4>& c = *entry.AnchorCells;
  const TClientAnchor& a = shape.FAnchor;
  return a.FCol1 == c[0] + 1 && a.FRow1 == c[1] + 1 && a.FCol2 == c[2] + 1 && a.FRow2 == c[3] + 1;
}

}  // namespace

void TXlsxRecordLoader::NumberUnnumberedLegacyShapes(TLegacyInfo& Legacy) {
  // Form-control entries no legacy shape answers to, in the order of their
  // shape ids (the order their writers give them).
  std::vector<const TControlDefinition*> entries;
  for (const auto& [shapeId, definition] : Legacy.Controls) {
    IObjectProperties found;
    if (definition && definition->IsControl && definition->FormControlProps &&
        !Legacy.ObjProps.TryGetValue(shapeId, found))
      entries.push_back(definition.get());
  }
  if (entries.empty()) return;
  std::vector<IObjectProperties> shapes;
  for (int32_t i = 0; i < Legacy.ObjProps.Get_Count(); ++i) {
    const IObjectProperties& props = Legacy.ObjProps.GetFromList(i);
    if (props && !props->Loaded && TObjPropLoader::ShapeIdOf(props->LegacyId) < 0 &&
        IsFormControlKind(LegacyKindOf(*props)))
      shapes.push_back(props);
  }
  if (shapes.empty()) return;
  std::vector<bool> shapeTaken(shapes.size()), entryTaken(entries.size());
  auto take = [&](size_t s, size_t e) {
    const int32_t id = entries[e]->ShapeId;
    shapes[s]->LegacyId = UString(1, u'\0') + u"s" + IntToString(id);
    Legacy.ObjProps.ObjPropLocator[id] = shapes[s];
    shapeTaken[s] = entryTaken[e] = true;
  };
  // The cells first, then the order, each within one kind of control.
  for (const bool byCells : {true, false})
    for (size_t s = 0; s < shapes.size(); ++s) {
      if (shapeTaken[s]) continue;
      const TObjectType kind = LegacyKindOf(*shapes[s]);
      for (size_t e = 0; e < entries.size(); ++e) {
        if (entryTaken[e] || entries[e]->FormControlProps->ObjectType != kind) continue;
        if (byCells && !SameCells(*shapes[s], *entries[e])) continue;
        take(s, e);
        break;
      }
    }
}

// ---------------------------------------------------------------------------
// Controls of a drawing kept as read

void TXlsxRecordLoader::CheckKeptDrawingControls(TSheet& Sheet, const TLegacyInfo& Legacy) {
  TKeptDrawingList* kept = Sheet.KeptDrawings.get();
  if (!kept || kept->Items.empty() || !kept->Items.front()->Parts || kept->ObjectsIncomplete || !Sheet.Notes) return;
  TDrawing* drawing = Sheet.Notes->Drawing.get();
  if (!drawing) return;
  // The legacy shapes the drawing's objects took over, and the entries of
  // the two lists.
  int32_t taken = 0, oleEntries = 0, controlEntries = 0;
  for (const IObjectProperties& p : drawing->LegacyObjects())
    if (p->Loaded) ++taken;
  for (const auto& [shapeId, definition] : Legacy.Controls) ++(definition->IsControl ? controlEntries : oleEntries);
  int32_t shown = 0, ole = 0, controls = 0;
  if (drawing->HasTree())
    ForEachDrawingShape(*drawing, [&](TEscherOPTRecord& opt) {
      const ZUzObj* obj = opt.GetObj();
      if (!obj || obj->Get_ObjType() == int32_t(TObjectType::Group)) return;
      if (TDrawing::LegacyMustBeSaved(*obj)) ++shown;
      if (obj->Get_IsActiveXWithData()) ++controls;
      else if (obj->Get_IsOleObject()) ++ole;
      else if (obj->Get_IsFormControl()) ++controls;
    });
  // Written from the objects, the sheet has its objects write the shapes
  // they took over, and a list they hold entries of is written from them
  // alone: a shape or an entry that did not become an object would be
  // lost, so the drawing goes back as read whatever changes.
  const bool lost = shown < taken || (ole > 0 && ole < oleEntries) || (controls > 0 && controls < controlEntries);
  if (!lost) return;
  kept->ObjectsIncomplete = true;
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
        u"Some controls or embedded objects of a sheet could not be read into its objects; its drawing is kept "
        u"as read.",
        Settings.FileName, kept->Items.front()->Parts->ParentRelation.Target));
}

// ---------------------------------------------------------------------------
// Header and footer pictures

void TXlsxRecordLoader::ReadHeaderImages(TDrawing& Drawing, const std::vector<UString>& RelIds) {
  XlsxVml::ReadLegacyDrawingParts(DataStream, RelIds, [&] { ReadLegacyDrawingHFXml(Drawing); });
}

void TXlsxRecordLoader::ReadLegacyDrawingHFXml(TDrawing& Drawing) {
  std::map<int32_t, TLegacyShapeType> shapeTypes;
  XlsxVml::ReadShapesOfRoot(
      DataStream, shapeTypes, [&](const auto& types) { ReadLegacyShapeHF(Drawing, types); },
      [&](auto& types) { ReadLegacyShapeType(types); });
}

void TXlsxRecordLoader::ReadLegacyShapeHF(TDrawing& Drawing, const std::map<int32_t, TLegacyShapeType>& ShapeTypes) {
  TOpenXmlReader& r = DataStream;
  const UString id = r.GetAttribute(u"id");
  // A shape that names no section of the headers and footers, or holds no
  // picture that can be read, is left out, and the trace says so.
  const UString part = r.CurrentPart() ? r.CurrentPart()->Uri() : UString(u"the legacy drawing");
  const auto leftOut = [&](const UString& why) {
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::Undefined, u"A shape (\"" + id + u"\") of the header and footer drawing " + part + u" " +
                                        why + u": it is left out of the page setup's pictures and of a copy."));
  };
  THeaderAndFooterPos pos{};
  if (id.size() < 2 || !GetHeaderAndFooterPos(id.substr(0, 2), pos)) {
    leftOut(u"names no section of the headers and footers");
    r.FinishTagAndIgnoreChildren();
    return;
  }
  THeaderAndFooterKind kind = THeaderAndFooterKind::Default;
  if (id.size() > 2 && !GetHeaderAndFooterKind(id.substr(2), kind)) {
    leftOut(u"names no kind of page");
    r.FinishTagAndIgnoreChildren();
    return;
  }
  std::vector<uint8_t> bytes;
  TXlsImgType imageType = TXlsImgType::Unknown;
  auto props = std::make_shared<THeaderOrFooterImageProperties>();
  const TLegacyShapeType shapeType = GetShapeType(ShapeTypes);
  int64_t width = 0, height = 0;
  for (const auto& [name, value] : XlsxVml::StyleItems(r.GetAttribute(u"style"))) {
    if (name == u"width") width = GetLegacyMeasureInPix(value);
    else if (name == u"height") height = GetLegacyMeasureInPix(value);
  }
  props->Set_Anchor(THeaderOrFooterAnchor::Create(width, height));
  props->FPreferRelativeSize = GetLegacyBoolean(r.GetAttribute(u"preferrelative", OfficeNamespaceUri), true);
  if (r.IsSimpleTag()) {
    leftOut(u"holds no picture");
    r.NextTag();
    return;
  }
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (XlsxVml::IsOffice(name, u"lock"))
      props->FLockAspectRatio = ReadLock(shapeType.LockAspectRatio);
    else if (XlsxVml::IsVml(name, u"imagedata"))
      ReadImageData(bytes, imageType, *props);
    else
      r.GetXml();
  });
  if (!bytes.empty() && imageType != TXlsImgType::Unknown)
    Drawing.AssignHeaderOrFooterDrawing(kind, pos, std::move(bytes), imageType, std::move(props));
  else
    leftOut(u"holds no picture that can be read");
}

bool TXlsxRecordLoader::GetHeaderAndFooterPos(const UString& text, THeaderAndFooterPos& pos) {
  static constexpr std::pair<const char16_t*, THeaderAndFooterPos> places[] = {
      {u"LH", THeaderAndFooterPos::HeaderLeft},   {u"CH", THeaderAndFooterPos::HeaderCenter},
      {u"RH", THeaderAndFooterPos::HeaderRight},  {u"LF", THeaderAndFooterPos::FooterLeft},
      {u"CF", THeaderAndFooterPos::FooterCenter}, {u"RF", THeaderAndFooterPos::FooterRight},
  };
  for (const auto& [word, p] : places)
    if (text == word) {
      pos = p;
      return true;
    }
  pos = THeaderAndFooterPos::HeaderLeft;
  return false;
}

bool TXlsxRecordLoader::GetHeaderAndFooterKind(const UString& text, THeaderAndFooterKind& kind) {
  kind = THeaderAndFooterKind::Default;
  if (text == u"FIRST") kind = THeaderAndFooterKind::FirstPage;
  else if (text == u"EVEN") kind = THeaderAndFooterKind::EvenPages;
  else return false;
  return true;
}

}  // namespace dedodiv
