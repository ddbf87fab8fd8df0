// The controls and embedded objects of a sheet whose drawing is written from
// the workbook's objects: the sheet body's "oleObjects" and "controls"
// (each entry with its settings, preview picture and anchor) and the
// control-properties part of each form control. A sheet whose drawing goes
// back as read carries both elements as read, with the parts they name.
//
// Each entry names its drawing shape by the shape id the drawing part
// writes for the object, so the two meet again when the file is read.

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/drawingml/xlsx_sheet_sizes.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_shape_walk.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

constexpr char16_t X14MainNamespace[] = u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr char16_t CtrlPropContentType[] = u"application/vnd.ms-excel.controlproperties+xml";
constexpr char16_t CtrlPropRelationshipType[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/ctrlProp";
// The property of the shape's picture in its option table.
constexpr int32_t PictureOption = 260;

TDrawing* SheetDrawing(const TSheet& sheet) {
  TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
  return drawing && drawing->HasTree() ? drawing : nullptr;
}

// What the entry of a shape is; none for shapes that have none.
enum class TEntryKind { None, ActiveX, Form, Ole };

TEntryKind EntryKindOf(const TEscherOPTRecord& opt) {
  const ZUzObj* obj = opt.GetObj();
  if (!obj || int32_t(opt.ShapeId()) <= 0) return TEntryKind::None;
  if (obj->Get_IsActiveXWithData()) return TEntryKind::ActiveX;
  if (obj->Get_IsOleObject()) return TEntryKind::Ole;
  if (obj->Get_IsFormControl()) return TEntryKind::Form;
  return TEntryKind::None;
}

UString NumberText(int64_t value) {
  const std::string text = std::to_string(value);
  return UString(text.begin(), text.end());
}

// "from" or "to" in the anchor's namespace, its cells in the drawing's.
void WriteAnchorMarker(TOpenXmlWriter& w, std::u16string_view name, int32_t row, int32_t col,
                       const TDrawingCoordinate& rowOff, const TDrawingCoordinate& colOff) {
  if (row < 1 || col < 1) throw ERangeError(u"A drawing marker is out of range.");
  w.WriteStartElement(name, false);
  const UString saved = w.DefaultNamespacePrefix;
  w.DefaultNamespacePrefix = u"xdr";
  w.WriteElement(u"col", col - 1);
  w.WriteElement(u"colOff", NumberText(colOff.Get_Emu()));
  w.WriteElement(u"row", row - 1);
  w.WriteElement(u"rowOff", NumberText(rowOff.Get_Emu()));
  w.DefaultNamespacePrefix = saved;
  w.WriteEndElement();
}

std::u16string_view FormControlObjectType(TObjectType type) {
  switch (type) {
    case TObjectType::CheckBox: return u"CheckBox";
    case TObjectType::OptionButton: return u"Radio";
    case TObjectType::GroupBox: return u"GBox";
    case TObjectType::Button: return u"Button";
    case TObjectType::ComboBox: return u"Drop";
    case TObjectType::ListBox: return u"List";
    case TObjectType::LabelObj: return u"Label";
    case TObjectType::Spinner: return u"Spin";
    case TObjectType::ScrollBar: return u"Scroll";
    default: XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }
}

bool OneOf(TObjectType type, std::initializer_list<TObjectType> types) {
  for (TObjectType t : types)
    if (t == type) return true;
  return false;
}

// The 1-based numbers of the selected items, the last first.
UString TextMultiSelection(const std::vector<bool>& selected) {
  UString text;
  for (size_t i = selected.size(); i-- > 0;) {
    if (!selected[i]) continue;
    if (!text.empty()) text += u", ";
    text += NumberText(int64_t(i) + 1);
  }
  return text;
}

}  // namespace

void TXlsxRecordWriter::CheckActiveXAndForms(const TSheet& sheet, bool& hasActiveX, bool& hasForms,
                                             bool& hasOle) const {
  hasActiveX = hasForms = hasOle = false;
  if (HasKeptDrawing(sheet)) return;
  TDrawing* drawing = SheetDrawing(sheet);
  if (!drawing) return;
  ForEachDrawingShape(*drawing, [&](TEscherOPTRecord& opt) {
    switch (EntryKindOf(opt)) {
      case TEntryKind::ActiveX: hasActiveX = true; break;
      case TEntryKind::Form: hasForms = true; break;
      case TEntryKind::Ole: hasOle = true; break;
      default: break;
    }
  });
}

namespace {

// An object a VML drawing shows: one that has an entry in the sheet body,
// or a camera picture.
bool ShownInLegacyDrawing(const TEscherOPTRecord& opt) {
  const ZUzObj* obj = opt.GetObj();
  if (!obj || int32_t(opt.ShapeId()) <= 0 || obj->Get_ObjType() == int32_t(TObjectType::Group)) return false;
  return TDrawing::LegacyMustBeSaved(*obj) && (EntryKindOf(opt) != TEntryKind::None || obj->Get_IsCamera());
}

// A group whose shapes, or its nested groups' shapes, the legacy drawing
// shows: it is a group there as well.
bool HoldsShownShapes(TEscherOPTRecord& opt) {
  const ZUzObj* obj = opt.GetObj();
  if (!obj || obj->Get_ObjType() != int32_t(TObjectType::Group) || int32_t(opt.ShapeId()) <= 0) return false;
  bool shown = false;
  auto visit = [&](TEscherOPTRecord& member) {
    if (&member != &opt && ShownInLegacyDrawing(member)) shown = true;
  };
  VisitShapeAndMembers(opt, visit);
  return shown;
}

}  // namespace

std::vector<int32_t> TXlsxRecordWriter::LegacyShapeIdsOfObjects(const TSheet& sheet) const {
  std::vector<int32_t> ids;
  if (HasKeptDrawing(sheet)) return ids;
  if (TDrawing* drawing = SheetDrawing(sheet))
    ForEachDrawingShape(*drawing, [&](TEscherOPTRecord& opt) {
      if (ShownInLegacyDrawing(opt) || HoldsShownShapes(opt)) ids.push_back(int32_t(opt.ShapeId()));
    });
  return ids;
}

bool TXlsxRecordWriter::NeedsLegacyDrawing(const TSheet& sheet) const {
  if (sheet.Notes->HasAnyNote() || !LegacyShapeIdsOfObjects(sheet).empty()) return true;
  // The legacy shapes the objects of a drawing kept as read took over go
  // with that drawing only (WriteLegacyObjects).
  const bool keptDrawing = HasKeptDrawing(sheet);
  if (const TDrawing* drawing = sheet.Notes->Drawing.get())
    for (const IObjectProperties& p : drawing->LegacyObjects())
      if (!p->Loaded || keptDrawing) return true;
  return false;
}

void TXlsxRecordWriter::WriteObjectsAsLegacyShapes(TSheet& sheet) {
  if (HasKeptDrawing(sheet)) return;
  TDrawing* drawing = SheetDrawing(sheet);
  if (!drawing) return;
  TDrawingSheetSizes sizes(const_cast<TDrawingWorkbook*>(xls), sheet);
  TWorkbookPrintGlobals print(Get_Globals());
  // The drawing part's description of a shape the legacy drawing shows,
  // with what the VML client data says of a control.
  const auto describe = [&](TEscherOPTRecord& opt) {
    const ZUzObj& obj = *opt.GetObj();
    IObjectProperties props = DrawingWriter().DescribeFromRecords(sheet, opt);
    const auto type = TObjectType(obj.Get_ObjType());
    props->FDefaultSize = obj.Get_IsDefaultSize();
    props->FDisabled = obj.Get_IsDisabled();
    props->FAutoFill = obj.Get_IsAutoFill();
    props->FAutoLine = obj.Get_IsAutoLine();
    props->FAutoPic = obj.Get_IsAutoPic();
    props->FCheckboxState = obj.GetCheckbox();
    props->FLinkedFmla = obj.GetFmlaLinkXlsx(&print);
    props->FMacro = obj.GetFmlaMacroXlsx(&print);
    props->FIs3D = obj.GetObject3D();
    if (obj.HasSpinProps()) {
      props->FSpinProperties = obj.GetSpinProps();
      props->FSpinProperties.FVal = obj.GetObjectSpinValue(false, 0);
    }
    if (std::unique_ptr<TComboBoxProperties> list = obj.GetComboProps()) {
      list->FFormulaRange = obj.GetFmlaRangeXlsx(&print);
      props->FComboBoxProperties = std::move(list);
    }
    props->FIsCameraObject = obj.Get_IsCamera();
    // The text's alignment where the file that gave the control stated it,
    // as its text object holds it now.
    if (const TTXO* text = opt.GetTXO(); text && props->FTextProperties) {
      if (obj.LegacyKept.StatesHAlign) props->FTextProperties->FHAlignment = text->GetHAlign();
      if (obj.LegacyKept.StatesVAlign) props->FTextProperties->FVAlignment = text->GetVAlign();
    }
    if (auto* options = dynamic_cast<TShapeProperties*>(props->FShapeOptions.get())) {
      options->LegacyShapeType = obj.LegacyShapeType;
      options->LegacyClipFormat = obj.LegacyClipFormat;
      options->LegacyKept = obj.LegacyKept;
    }
    // A picture object shows its picture.
    const int32_t storePos = opt.HasBlip() ? opt.BStorePos(PictureOption) : 0;
    if (type == TObjectType::Picture && storePos >= 1) {
      const TBytes bytes = DrawingWriter().StorePictureBytes(storePos);
      const UString contentType = TXlsxDrawingWriter::GetContentTypeOrEmpty(opt.ImageType(PictureOption));
      if (!bytes.empty() && !contentType.empty()) {
        const IBlipPtr blip = TBlip_Create(TBlipCompression::None, bytes, UString(), contentType);
        props->BlipFill = TBlipFill_Create(0, true, blip.get(), NullableTDrawingRelativeRect(), nullptr);
      }
    }
    return props;
  };
  // A group of the drawing that holds shapes the legacy drawing shows is a
  // group there too, with its locks, holding those shapes (and the nested
  // groups that hold some) placed in its own space.
  const std::function<IObjectProperties(TEscherOPTRecord&, int32_t)> describeGroup = [&](TEscherOPTRecord& opt,
                                                                                         int32_t depth) {
    IObjectProperties group;
    const TEscherSpContainerRecord* own = opt.GetSP();
    const TEscherContainerRecord* container = own ? own->Parent() : nullptr;
    if (!container || depth > MaxWalkedGroupDepth) return group;
    std::vector<IObjectProperties> members;
    const TEscherRecordList& records = container->ContainedRecords();
    for (int32_t i = 1; i < records.Count(); ++i) {
      const TEscherRecord* record = records.Item(i);
      if (const auto* nested = dynamic_cast<const TEscherSpgrContainerRecord*>(record)) {
        const auto* shape = nested->ContainedRecords().Count() > 0
                                ? dynamic_cast<const TEscherSpContainerRecord*>(nested->ContainedRecords().Item(0))
                                : nullptr;
        if (shape && shape->Opt())
          if (IObjectProperties inner = describeGroup(*shape->Opt(), depth + 1)) members.push_back(inner);
        continue;
      }
      const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(record);
      TEscherOPTRecord* memberOpt = shape ? shape->Opt() : nullptr;
      if (!memberOpt || !ShownInLegacyDrawing(*memberOpt)) continue;
      IObjectProperties member = describe(*memberOpt);
      member->LegacyId = UString(1, u'\0') + u"s" + NumberText(int64_t(memberOpt->ShapeId()));
      members.push_back(member);
    }
    if (members.empty()) return group;
    group = DrawingWriter().DescribeFromRecords(sheet, opt);
    group->_XlsxAsRead.reset();
    group->LegacyId = UString(1, u'\0') + u"s" + NumberText(int64_t(opt.ShapeId()));
    auto options = std::make_shared<TShapeProperties>();
    options->Set_ObjectType(TObjectType::Group);
    if (const ZUzObj* obj = opt.GetObj()) options->LegacyKept = obj->LegacyKept;
    group->FShapeOptions = options;
    group->FGroupedShapes = std::move(members);
    return group;
  };
  for (int32_t i = 0; i < drawing->Get_ObjectCount(); ++i) {
    TEscherOPTRecord* opt = drawing->GetOPT(i);
    const ZUzObj* obj = opt ? opt->GetObj() : nullptr;
    if (!obj) continue;
    // A shape on its own place over the sheet.
    const auto writeAlone = [&](TEscherOPTRecord& shape) {
      if (!ShownInLegacyDrawing(shape)) return;
      const TClientAnchor anchor = TDrawing::GetObjectAnchorAbsolute(&shape, &sizes);
      if (!anchor.HasValue()) return;
      WriteLegacyObject(-1, -1, TObjectType(shape.GetObj()->Get_ObjType()), describe(shape).get(), anchor,
                        int32_t(shape.ShapeId()));
    };
    if (obj->Get_ObjType() == int32_t(TObjectType::Group)) {
      IObjectProperties group = describeGroup(*opt, 0);
      if (!group) continue;
      group->FAnchor = TDrawing::GetObjectAnchorAbsolute(opt, &sizes);
      // A group without a place over the sheet leaves its shapes each on
      // its own.
      if (group->FAnchor.HasValue()) WriteLegacyGroup(sheet, *group, false, 0);
      else VisitShapeAndMembers(*opt, writeAlone);
      continue;
    }
    writeAlone(*opt);
  }
}

namespace {

// The writer of one sheet's entries.
class TControlsBody {
 public:
  TControlsBody(TXlsxRecordWriter& writer, TOpenXmlWriter& dataStream, const TDrawingWorkbook* xls, TSheet& sheet,
                std::vector<TControlSaveInfo>& controls, int32_t& counter)
      : W(writer), w(dataStream), Xls(xls), Sheet(sheet), Controls(controls), Counter(counter),
        Print(writer.Get_Globals()) {}

  void WriteAll(bool oleObjects) {
    TDrawing* drawing = SheetDrawing(Sheet);
    if (!drawing) return;
    ForEachDrawingShape(*drawing, [&](TEscherOPTRecord& opt) {
      const TEntryKind kind = EntryKindOf(opt);
      if (kind == TEntryKind::None || (kind == TEntryKind::Ole) != oleObjects) return;
      WriteControl(opt, kind);
    });
  }

 private:
  void StartChoice() {
    w.WriteStartAlternateContent();
    w.WriteChoice(u"x14", X14MainNamespace);
  }

  void WriteControl(TEscherOPTRecord& opt, TEntryKind kind) {
    const ZUzObj& obj = *opt.GetObj();
    const bool ole = kind == TEntryKind::Ole;
    StartChoice();
    const TPartsAndRelationships* parts = obj.GetRelatedParts();
    UString uri;
    if (parts) {
      uri = parts->ParentRelation.Target;
    } else if (kind == TEntryKind::Form) {
      // A name no part of the package holds yet.
      do {
        if (Counter == INT32_MAX) XlsMessages::ThrowException(TXlsErr::ErrInternal);
        uri = TXlsxRecordWriter::GetCtrlPropUri(++Counter);
      } while (w.CreateUniqueUri(uri) != uri || Named.contains(uri));
      Named.insert(uri);
    }
    const bool related = parts != nullptr || kind == TEntryKind::Form;
    StartWriteControlDef(opt, obj, ole, uri, related);
    WriteControlPr(opt, obj, kind);
    Controls.push_back(TControlSaveInfo::Create(parts, &opt, parts ? UString() : uri));
    w.WriteEndElement();
    // Readers that do not know the settings find the entry alone, naming
    // the same part.
    w.WriteEndElement();
    w.WriteStartElement(u"Fallback", u"mc", false, MarkupCompatibilityNamespace);
    StartWriteControlDef(opt, obj, ole, uri, related);
    w.WriteEndElement();
    w.WriteEndElement();
    w.WriteEndElement();
  }

  void StartWriteControlDef(const TEscherOPTRecord& opt, const ZUzObj& obj, bool ole, const UString& uri,
                            bool related) {
    if (ole) {
      w.WriteStartElement(u"oleObject", false);
      w.WriteAtt(u"progId", obj.OleProgId.empty() ? ProgIdOf(obj) : obj.OleProgId, true);
      if (obj.Get_IsOleIcon()) w.WriteAtt(u"dvAspect", u"DVASPECT_ICON");
      w.WriteAtt(u"link", obj.OleLink, true);
      w.WriteAtt(u"oleUpdate", obj.OleUpdate, true);
      w.WriteAtt(u"autoLoad", obj.Get_IsOleAutoLoad(), false);
    } else {
      w.WriteStartElement(u"control", false);
      w.WriteAtt(u"name", opt.ShapeName(), true);
    }
    w.WriteAtt(u"shapeId", int64_t(opt.ShapeId()));
    if (related && !uri.empty())
      w.WriteRelationship(u"id", w.CurrentUri(), TXlsxRecordWriter::CtrlPropRelationshipKey(uri));
  }

  // The program id an .xls object names in its picture formula.
  static UString ProgIdOf(const ZUzObj& obj) {
    const TObjRecord* record = obj.ObjRecord();
    const TPicFmlaObjSubrecord* picture = record ? record->recpf() : nullptr;
    const TObjFormula* formula = picture ? picture->OFmla.get() : nullptr;
    if (!formula) return UString();
    const TBytes& embed = formula->EmbedInfo;
    // 3, the length of the class name, a reserved byte, then the name: its
    // flag byte and its characters, 8-bit or 16-bit, up to a NUL.
    if (embed.size() < 4 || embed[0] != 3) return UString();
    const size_t count = embed[1];
    const bool wide = embed[3] & 1;
    UString text;
    for (size_t i = 0, at = 4; i < count && at + (wide ? 1 : 0) < embed.size(); ++i) {
      const char16_t c = wide ? char16_t(embed[at] | (embed[at + 1] << 8)) : char16_t(embed[at]);
      at += wide ? 2 : 1;
      if (c == 0) break;
      text += c;
    }
    return text;
  }

  void WriteControlPr(TEscherOPTRecord& opt, const ZUzObj& obj, TEntryKind kind) {
    const bool ole = kind == TEntryKind::Ole;
    w.WriteStartElement(ole ? u"objectPr" : u"controlPr", true);
    w.WriteAtt(u"locked", obj.Get_IsLocked(), true);
    w.WriteAtt(u"defaultSize", obj.Get_IsDefaultSize(), true);
    // Stated at its default too where the entry read stated it.
    if (obj.LegacyKept.EntryStatesPrint)
      w.WriteAtt(u"print", obj.Get_IsPrintable());
    else
      w.WriteAtt(u"print", obj.Get_IsPrintable(), true);
    w.WriteAtt(u"disabled", obj.Get_IsDisabled(), false);
    w.WriteAtt(u"autoFill", obj.Get_IsAutoFill(), true);
    w.WriteAtt(u"autoLine", obj.Get_IsAutoLine(), true);
    w.WriteAtt(u"autoPict", obj.Get_IsAutoPic(), true);
    w.WriteAtt(u"macro", obj.GetFmlaMacroXlsx(&Print), true);
    w.WriteAtt(u"altText", opt.AltText(), true);
    if (ole) w.WriteAtt(u"dde", obj.Get_IsOleDDE(), false);
    if (kind == TEntryKind::ActiveX) {
      w.WriteAtt(u"linkedCell", obj.GetFmlaLinkXlsx(&Print), true);
      w.WriteAtt(u"listFillRange", obj.GetFmlaRangeXlsx(&Print), true);
    }
    // The preview picture, in the media part the drawing shows it from.
    const int32_t storePos = opt.HasBlip() ? opt.BStorePos(PictureOption) : 0;
    if (storePos >= 1)
      W.DrawingWriter().WriteBlipDataId(TXlsxDrawingWriter::GetContentTypeOrEmpty(opt.ImageType(PictureOption)),
                                        storePos, TBytes(), true);
    TDrawingSheetSizes sizes(const_cast<TDrawingWorkbook*>(Xls), Sheet);
    const TClientAnchor absolute = TDrawing::GetObjectAnchorAbsolute(&opt, &sizes);
    if (absolute.HasValue()) WriteObjectAnchor(absolute.Inc(), opt);
    w.WriteEndElement();
  }

  // The markers the drawing's anchor gets: as read while the object has not
  // moved, else measured from the anchor.
  void WriteObjectAnchor(const TClientAnchor& anchor, const TEscherOPTRecord& opt) {
    w.WriteStartElement(u"anchor", false);
    if (anchor.FAnchorType != TZozAnchorType::DontMoveAndDontResize) w.WriteAtt(u"moveWithCells", true);
    if (anchor.FAnchorType == TZozAnchorType::MoveAndResize) w.WriteAtt(u"sizeWithCells", true);
    w.WriteAttRaw(u"xmlns", {}, u"xdr", w.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
    const TXlsxDrawingWriter::TAnchorValues v = W.DrawingWriter().AnchorValues(anchor, Sheet, &opt);
    WriteAnchorMarker(w, u"from", v.Row1, v.Col1, TDrawingCoordinate::Create(v.RowOff1),
                      TDrawingCoordinate::Create(v.ColOff1));
    WriteAnchorMarker(w, u"to", v.Row2, v.Col2, TDrawingCoordinate::Create(v.RowOff2),
                      TDrawingCoordinate::Create(v.ColOff2));
    w.WriteEndElement();
  }

  TXlsxRecordWriter& W;
  TOpenXmlWriter& w;
  const TDrawingWorkbook* Xls;
  TSheet& Sheet;
  std::vector<TControlSaveInfo>& Controls;
  int32_t& Counter;
  TWorkbookPrintGlobals Print;
  std::unordered_set<UString> Named;
};

void WriteFormControlPr(TOpenXmlWriter& w, TWorkbookPrintGlobals& print, const TEscherOPTRecord& opt,
                        const ZUzObj& obj) {
  using T = TObjectType;
  const T type = T(obj.Get_ObjType());
  w.WriteAtt(u"objectType", FormControlObjectType(type));
  if (OneOf(type, {T::CheckBox, T::OptionButton})) {
    const TCheckboxState state = obj.GetCheckbox();
    if (state == TCheckboxState::Checked) w.WriteAtt(u"checked", u"Checked");
    else if (state == TCheckboxState::Indeterminate) w.WriteAtt(u"checked", u"Mixed");
  }
  const std::unique_ptr<TComboBoxProperties> list = obj.GetComboProps();
  if (type == T::ComboBox && list && list->FDropLines > 0 && list->FDropLines != 8)
    w.WriteAtt(u"dropLines", list->FDropLines);
  if (type == T::ComboBox) w.WriteAtt(u"dropStyle", u"combo");
  const bool spin = obj.HasSpinProps();
  const TSpinProperties s = spin ? obj.GetSpinProps() : TSpinProperties::Create();
  if (spin) w.WriteAtt(u"dx", s.Dx);
  if (type == T::OptionButton && obj.GetRbFirstInGroup()) w.WriteAtt(u"firstButton", true);
  if (OneOf(type, {T::CheckBox, T::OptionButton, T::ScrollBar, T::Spinner, T::ComboBox, T::ListBox}))
    w.WriteAtt(u"fmlaLink", obj.GetFmlaLinkXlsx(&print), true);
  if (OneOf(type, {T::ComboBox, T::ListBox})) w.WriteAtt(u"fmlaRange", obj.GetFmlaRangeXlsx(&print), true);
  const TTXO* txo = opt.GetTXO();
  if (OneOf(type, {T::LabelObj, T::EditBox}) && txo && txo->LinkedText && txo->LinkedText->Tokens() &&
      txo->LinkedText->Tokens()->Count() > 0)
    w.WriteAtt(u"fmlaTxbx",
               TFormulaConvertInternalToText::AsString(*txo->LinkedText->Tokens(), 0, 0, nullptr, &print,
                                                       TZozConsts::Max_FormulaStringConstant(), true, TWState()),
               true);
  const bool scrolls = spin && OneOf(type, {T::ScrollBar, T::Spinner});
  if (scrolls && type == T::ScrollBar && s.IsHorizontal) w.WriteAtt(u"horiz", true);
  if (scrolls) w.WriteAtt(u"inc", s.Incr, 1);
  if (OneOf(type, {T::Button, T::OptionButton, T::CheckBox, T::LabelObj}) && txo && txo->Get_LockText())
    w.WriteAtt(u"lockText", true);
  if (scrolls) {
    w.WriteAtt(u"max", s.Max, 0);
    w.WriteAtt(u"min", s.Min, 0);
  }
  if (type == T::ListBox && obj.Get_SelectionType() == TListBoxSelectionType::Multi)
    w.WriteAtt(u"multiSel", TextMultiSelection(obj.GetObjectMultiSelection()), true);
  if (OneOf(type, {T::CheckBox, T::OptionButton, T::GroupBox, T::ScrollBar, T::ComboBox, T::ListBox, T::Spinner}) &&
      !obj.GetObject3D())
    w.WriteAtt(u"noThreeD", true);
  if (scrolls) w.WriteAtt(u"page", s.Page);
  if (OneOf(type, {T::ListBox, T::ComboBox}) && list) {
    w.WriteAtt(u"sel", list->FSel);
    if (type == T::ListBox && list->FSelectionType != TListBoxSelectionType::Single)
      w.WriteAtt(u"seltype", list->FSelectionType == TListBoxSelectionType::Multi ? u"multi" : u"extend");
  }
  if (spin) w.WriteAtt(u"val", obj.GetObjectSpinValue(false, 0));
}

}  // namespace

void TXlsxRecordWriter::WriteOleObjects(TSheet& sheet, std::vector<TControlSaveInfo>& controls,
                                        int32_t& controlsCounter) {
  bool activeX = false, forms = false, ole = false;
  CheckActiveXAndForms(sheet, activeX, forms, ole);
  if (!ole) return;
  DataStream.WriteStartElement(u"oleObjects", true);
  TControlsBody(*this, DataStream, xls, sheet, controls, controlsCounter).WriteAll(true);
  DataStream.WriteEndElement();
}

void TXlsxRecordWriter::WriteControls(TSheet& sheet, std::vector<TControlSaveInfo>& controls,
                                      int32_t& controlsCounter) {
  bool activeX = false, forms = false, ole = false;
  CheckActiveXAndForms(sheet, activeX, forms, ole);
  if (!activeX && !forms) return;
  // Form controls alone are an extension older readers pass over.
  const bool wrapped = !activeX;
  if (wrapped) {
    DataStream.WriteStartAlternateContent();
    DataStream.WriteChoice(u"x14", X14MainNamespace);
  }
  DataStream.WriteStartElement(u"controls", true);
  TControlsBody(*this, DataStream, xls, sheet, controls, controlsCounter).WriteAll(false);
  DataStream.WriteEndElement();
  if (wrapped) {
    DataStream.WriteEndElement();
    DataStream.WriteEndElement();
  }
}

void TXlsxRecordWriter::WriteFormControlPart(TSheet& /*sheet*/, const UString& sheetUri, const TControlSaveInfo& control,
                                             int32_t& /*controlsCounter*/) {
  const ZUzObj* obj = control.Opt ? control.Opt->GetObj() : nullptr;
  if (!obj || !obj->Get_IsFormControl()) return;
  if (control.Uri.empty()) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  DataStream.CreatePart(control.Uri, CtrlPropContentType);
  DataStream.CreateRelationshipToUriWithUriId(sheetUri, control.Uri, TTargetMode::Internal, CtrlPropRelationshipType,
                                              CtrlPropRelationshipKey(control.Uri));
  DataStream.WriteStartDocument(u"formControlPr", u"", X14MainNamespace);
  TWorkbookPrintGlobals print(Get_Globals());
  WriteFormControlPr(DataStream, print, *control.Opt, *obj);
  DataStream.WriteEndDocument();
}

}  // namespace dedodiv
