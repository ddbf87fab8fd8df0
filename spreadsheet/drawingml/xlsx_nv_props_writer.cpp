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
  WriteCNvPr(std::max<int64_t>(id, 0), name, props.FAltText, props.FHidden, props.FTitle, props.HLinkClick, props.HLinkHover,
             props._XlsxNvPrExt, !props.LegacyId.empty());
}

void TXlsxDrawingWriter::WriteNvSpPr(const TObjectProperties& props, int64_t id, const UString& name,
                                     bool isComment) {
  TOpenXmlWriter& w = DataStream;
  w.WriteStartElement(u"nvSpPr", true);
  WriteCNvPr(props, id, name);
  if (!props._XlsxCNvKindPr.empty() && !isComment) w.WriteRaw(props._XlsxCNvKindPr);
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
    w.WriteStartElement(u"picLocks", true);
    if (props.FLockAspectRatio) w.WriteAtt(u"noChangeAspect", true);
    w.WriteEndElement();
  }
  w.WriteEndElement();
  if (!props._XlsxNvPr.empty()) w.WriteRaw(props._XlsxNvPr);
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
  WriteCNvGraphicFramePr(props.FLockAspectRatio);
  w.WriteEndElement();
}

}  // namespace dedodiv
