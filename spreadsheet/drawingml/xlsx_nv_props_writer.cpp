// Writing the non-visual properties of drawing objects and the hyperlinks of
// drawing objects and text runs.

#include <algorithm>

#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_writer.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

using namespace drawingml_xml;

namespace {

UString NumberText(int64_t v) {
  const std::string s = std::to_string(v);
  return UString(s.begin(), s.end());
}

// Whether a kept XML fragment is the element of that local name: what an
// object of one kind kept is not written into another kind's block.
bool IsElement(const UString& xml, std::u16string_view localName) {
  const size_t open = xml.find(u'<');
  if (open == UString::npos) return false;
  size_t end = open + 1;
  while (end < xml.size() && xml[end] != u' ' && xml[end] != u'>' && xml[end] != u'/' && xml[end] != u'\t' &&
         xml[end] != u'\r' && xml[end] != u'\n')
    ++end;
  std::u16string_view name(xml.data() + open + 1, end - open - 1);
  if (const size_t colon = name.find(u':'); colon != std::u16string_view::npos) name = name.substr(colon + 1);
  return name == localName;
}

// The "picLocks" element kept as read, its aspect lock set to the one given:
// the attribute is left as it stands when it says the same, else taken out
// and, for a locked aspect, put again after the element's name.
UString PicLocksWithAspect(const UString& xml, bool lockAspect) {
  const size_t open = xml.find(u'<');
  const size_t tagEnd = xml.find(u'>', open == UString::npos ? 0 : open);
  if (open == UString::npos || tagEnd == UString::npos) return xml;
  size_t nameEnd = open + 1;
  while (nameEnd < tagEnd && xml[nameEnd] != u' ' && xml[nameEnd] != u'\t' && xml[nameEnd] != u'\r' &&
         xml[nameEnd] != u'\n' && xml[nameEnd] != u'/')
    ++nameEnd;
  UString result = xml;
  bool locked = false;
  const std::u16string_view name = u"noChangeAspect";
  for (size_t at = xml.find(name, nameEnd); at != UString::npos && at < tagEnd; at = xml.find(name, at + 1)) {
    // The attribute itself, not one whose name ends the same way.
    const char16_t before = xml[at - 1];
    if (before != u' ' && before != u'\t' && before != u'\r' && before != u'\n') continue;
    size_t q = at + name.size();
    while (q < tagEnd && (xml[q] == u' ' || xml[q] == u'=')) ++q;
    if (q >= tagEnd || (xml[q] != u'"' && xml[q] != u'\'')) break;
    const size_t close = xml.find(xml[q], q + 1);
    if (close == UString::npos || close > tagEnd) break;
    const UString value = xml.substr(q + 1, close - q - 1);
    locked = value == u"1" || value == u"true";
    if (locked == lockAspect) return xml;
    size_t from = at;
    while (from > nameEnd && (xml[from - 1] == u' ' || xml[from - 1] == u'\t' || xml[from - 1] == u'\r' ||
                              xml[from - 1] == u'\n'))
      --from;
    result.erase(from, close + 1 - from);
    break;
  }
  if (!locked && !lockAspect) return result;
  if (lockAspect) result.insert(nameEnd, u" noChangeAspect=\"1\"");
  return result;
}

}  // namespace

UString TXlsxDrawingWriter::GetObjName(TObjectType objectType, TShapeType shapeType, bool isControlOrOle) {
  if (isControlOrOle && objectType == TObjectType::Picture) return u"Object";
  if (objectType == TObjectType::MicrosoftOfficeDrawing) return UString(TShapeTypeRTTI(int32_t(shapeType)));
  return UString(TObjectTypeRTTI(int32_t(objectType)));
}

void TXlsxDrawingWriter::WriteCNvPr(int64_t id, const UString& name, const UString& descr, bool hidden,
                                    const UString& title, const TDrawingHyperlink& hlinkClick,
                                    const TDrawingHyperlink& hlinkHover, const UString& keptExt, bool isControl) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"cNvPr", false);
  w.WriteAtt(u"id", id);
  // The name is required: an empty one is written empty.
  if (name.empty()) w.WriteEmptyAtt(u"name");
  else w.WriteAtt(u"name", name);
  if (!descr.empty()) w.WriteAtt(u"descr", descr);
  if (!title.empty()) w.WriteAtt(u"title", title);
  if (hidden) w.WriteAtt(u"hidden", true);
  {
    // The schema wants the hyperlinks first and one extension list after them.
    TDrawingMLPrefixScope scope(w, u"a");
    WriteDrawingHLink(u"hlinkClick", hlinkClick);
    WriteDrawingHLink(u"hlinkHover", hlinkHover);
    const bool compat = !w.OpenXmlNamespaces->IsStrict && isControl;
    if (compat || !keptExt.empty()) {
      w.WriteStartElement(u"extLst", false);
      if (compat) {
        w.WriteStartElement(u"ext", false);
        w.WriteAtt(u"uri", kCompatUri);
        w.WriteStartElement(u"compatExt", u"a14", false, kA14Namespace);
        w.WriteAtt(u"spid", UString(1, u'\0') + u"s" + NumberText(id));
        w.WriteEndElement();
        w.WriteEndElement();
      }
      if (!keptExt.empty()) w.WriteRaw(keptExt);
      w.WriteEndElement();
    }
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteDrawingHLink(std::u16string_view elementName, const TDrawingHyperlink& link) {
  if (link.Url.empty()) return;
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(elementName, u"a", true);
  const UString full = ZozUtils::JoinHyperlinks(link.BaseUrl, link.Url);
  const TTargetMode mode = full.empty() || full[0] == u'#' ? TTargetMode::Internal : TTargetMode::External;
  const UString& source = w.CurrentUri();
  w.CreateRelationshipToUri(source, link.Url, mode, w.OpenXmlNamespaces->HyperlinkRelationshipType);
  w.WriteRelationship(u"id", source, link.Url);
  if (!link.Action.empty()) w.WriteAtt(u"action", link.Action);
  if (!link.TargetFrame.empty()) w.WriteAtt(u"tgtFrame", link.TargetFrame);
  if (!link.Hint.empty()) w.WriteAtt(u"tooltip", link.Hint);
  if (!link.AddToHistory) w.WriteAtt(u"history", false);
  if (link.HighlightClick) w.WriteAtt(u"highlightClick", true);
  if (link.EndsSounds) w.WriteAtt(u"endSnd", true);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteCNvSpPr(bool isComment) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"cNvSpPr", false);
  if (isComment) {
    w.WriteAtt(u"txBox", true);
    w.WriteStartElement(u"spLocks", u"a", false);
    w.WriteAtt(u"noChangeArrowheads", true);
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteCNvGraphicFramePr(bool locked) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"cNvGraphicFramePr", false);
  {
    TDrawingMLPrefixScope scope(w, u"a");
    w.WriteStartElement(u"graphicFrameLocks", true);
    if (locked) w.WriteAtt(u"noChangeAspect", true);
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteCNvPr(const TObjectProperties& props, int64_t id, const UString& name) {
  // An object read without identity (no cNvPr) still needs the required id.
  // An object shown by a legacy shape names it (DescribeFromRecords).
  // A camera picture names its legacy shape in its camera tool instead.
  WriteCNvPr(std::max<int64_t>(id, 0), name, props.FAltText, props.FHidden, props.FTitle, props.HLinkClick, props.HLinkHover,
             props._XlsxNvPrExt, !props.LegacyId.empty() && !props.FIsCameraObject);
}

void TXlsxDrawingWriter::WriteNvSpPr(const TObjectProperties& props, int64_t id, const UString& name,
                                     bool isComment) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"nvSpPr", true);
  if (!props.LegacyId.empty() && !w.OpenXmlNamespaces->IsStrict) {
    // The shape of a control or an embedded object, which its legacy shape
    // shows: hidden in a transitional file.
    WriteCNvPr(std::max<int64_t>(id, 0), name, props.FAltText, true, props.FTitle, props.HLinkClick, props.HLinkHover,
               props._XlsxNvPrExt, true);
  } else {
    WriteCNvPr(props, id, name);
  }
  if (!isComment && IsElement(props._XlsxCNvKindPr, u"cNvSpPr")) w.WriteRaw(props._XlsxCNvKindPr);
  else WriteCNvSpPr(isComment);
  if (!props._XlsxNvPr.empty()) w.WriteRaw(props._XlsxNvPr);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteNvCxnSpPr(const TObjectProperties& props, int64_t id, const UString& name) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"nvCxnSpPr", true);
  WriteCNvPr(props, id, name);
  w.WriteStartElement(u"cNvCxnSpPr", false);
  if (!props._XlsxCNvKindPr.empty()) w.WriteRaw(props._XlsxCNvKindPr);
  if (const auto shape = std::dynamic_pointer_cast<TShapeProperties>(props.FShapeOptions)) {
    auto end = [&](std::u16string_view element, const TShapeConnector& c) {
      // No shape has id 0: an end whose shape was not found joins nothing.
      if (c.Get_ShapeId() <= 0) return;
      w.WriteStartElement(element, u"a", false);
      w.WriteAtt(u"id", c.Get_ShapeId());
      // The site is required and unsigned: an end read without one gets the first.
      w.WriteAtt(u"idx", std::max(c.Get_AnchorPoint(), 0));
      w.WriteEndElement();
    };
    end(u"stCxn", shape->Get_StartShapeConnection());
    end(u"endCxn", shape->Get_EndShapeConnection());
  }
  w.WriteEndElement();
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteNvPicPr(const TObjectProperties& props, int64_t id, const UString& name) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"nvPicPr", false);
  WriteCNvPr(props, id, name);
  w.WriteStartElement(u"cNvPicPr", false);
  if (!props.FPreferRelativeSize) w.WriteAtt(u"preferRelativeResize", false);
  {
    TDrawingMLPrefixScope scope(w, u"a");
    // The locks kept as read, else the aspect lock the model holds.
    if (IsElement(props._XlsxCNvKindPr, u"picLocks")) {
      w.WriteRaw(PicLocksWithAspect(props._XlsxCNvKindPr, props.FLockAspectRatio));
    } else {
      w.WriteStartElement(u"picLocks", true);
      if (props.FLockAspectRatio) w.WriteAtt(u"noChangeAspect", true);
      w.WriteEndElement();
    }
    const bool kept = props._XlsxAsRead && !props._XlsxAsRead->CNvPicPrExt.empty();
    const bool camera = props.FIsCameraObject && !props.LegacyId.empty();
    if (kept || camera) {
      w.WriteStartElement(u"extLst", false);
      if (kept) w.WriteRaw(props._XlsxAsRead->CNvPicPrExt);
      if (camera) WriteCameraTool(props);
      w.WriteEndElement();
    }
  }
  w.WriteEndElement();
  if (!props._XlsxNvPr.empty()) w.WriteRaw(props._XlsxNvPr);
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteCameraTool(const TObjectProperties& props) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"ext", false);
  w.WriteAtt(u"uri", kCameraToolUri);
  w.WriteStartElement(u"cameraTool", u"a14", false, kA14Namespace);
  // The range is optional: a camera picture whose range was deleted shows none.
  if (!props.FLinkedFmla.empty()) w.WriteAtt(u"cellRange", props.FLinkedFmla);
  w.WriteAtt(u"spid", props.LegacyId);
  w.WriteEndElement();
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteNvGrpSpPr(const TObjectProperties& props, int64_t id, const UString& name) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"nvGrpSpPr", false);
  WriteCNvPr(props, id, name);
  if (!props._XlsxCNvKindPr.empty()) {
    w.WriteRaw(props._XlsxCNvKindPr);
  } else {
    w.WriteStartElement(u"cNvGrpSpPr", false);
    w.WriteEndElement();
  }
  w.WriteEndElement();
}

void TXlsxDrawingWriter::WriteNvGraphicFramePr(const TObjectProperties& props, int64_t id, const UString& name) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"nvGraphicFramePr", true);
  WriteCNvPr(props, id, name);
  if (IsElement(props._XlsxCNvKindPr, u"graphicFrameLocks")) {
    // The locks kept as read, with the aspect lock the model holds.
    w.WriteStartElement(u"cNvGraphicFramePr", false);
    w.WriteRaw(PicLocksWithAspect(props._XlsxCNvKindPr, props.FLockAspectRatio));
    w.WriteEndElement();
  } else {
    WriteCNvGraphicFramePr(props.FLockAspectRatio);
  }
  w.WriteEndElement();
}

}  // namespace dedodiv
