// Reading the non-visual properties of drawing objects: identity, name,
// alternative text, visibility, hyperlinks, connector ends, picture and
// frame locks, and the legacy ids of controls and camera pictures.

#include "spreadsheet/core/messages.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

using namespace drawingml_xml;

void TXlsxDrawingLoader::ReadNvSpPr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"cNvPr") ReadCNvPr(props);
    else if (name == u"cNvSpPr") props->_XlsxCNvKindPr = r.GetXml();
    else if (name == u"nvPr") props->_XlsxNvPr = r.GetXml();
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadNvCxnSpPr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"cNvCxnSpPr") ReadCNvCxnSpPr(props);
    else if (name == u"cNvPr") ReadCNvPr(props);
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadCNvCxnSpPr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  TDrawingMLNamespaceScope scope(r);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"stCxn") EnsureShapeOptions(*props).Set_StartShapeConnection(ReadConnection());
    else if (name == u"endCxn") EnsureShapeOptions(*props).Set_EndShapeConnection(ReadConnection());
    // A connector keeps its locks as read in the place of its kind's element.
    else if (name == u"cxnSpLocks") props->_XlsxCNvKindPr = r.GetXml();
    else r.FinishTagAndIgnoreChildren();
  });
}

TShapeConnector TXlsxDrawingLoader::ReadConnection() {
  TOpenXmlReader& r = DataStream;
  const TShapeConnector c = TShapeConnector::Create(r.GetAttributeAsInt(u"id", -1), r.GetAttributeAsInt(u"idx", -1));
  r.FinishTagAndIgnoreChildren();
  return c;
}

void TXlsxDrawingLoader::ReadNvPicPr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"cNvPicPr") ReadCNvPicPr(props);
    else if (name == u"cNvPr") ReadCNvPr(props);
    else if (name == u"nvPr") props->_XlsxNvPr = r.GetXml();
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadCNvPicPr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  props->FPreferRelativeSize = r.GetAttributeAsBool(u"preferRelativeResize", true);
  TDrawingMLNamespaceScope scope(r);
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"picLocks") ReadPicLocks(props);
    else ReadCNvPicPr_ExtLst(props);
  });
}

void TXlsxDrawingLoader::ReadCNvPicPr_ExtLst(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"ext") ReadCNvPicPr_Ext(props);
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadCNvPicPr_Ext(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  if (r.GetAttribute(u"uri") != kCameraToolUri) {
    // Extensions the model does not know go back as read, in order.
    auto asRead = props->_XlsxAsRead ? std::make_shared<TXlsxObjectAsRead>(*props->_XlsxAsRead)
                                     : std::make_shared<TXlsxObjectAsRead>();
    asRead->CNvPicPrExt += r.GetXml();
    props->_XlsxAsRead = std::move(asRead);
    return;
  }
  ReadXlsxChildren(r, [&] {
    if (IsA14Element(r, u"cameraTool")) {
      props->FIsCameraObject = true;
      props->FLinkedFmla = r.GetAttribute(u"cellRange");
      props->LegacyId = r.GetAttribute(u"spid");
    }
    r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadPicLocks(const IObjectProperties& props) {
  ReadAGLocking(props);
  // The other locks, which the model does not hold, go back as read in the
  // place of the picture's kind-specific element.
  props->_XlsxCNvKindPr = DataStream.GetXml();
}

void TXlsxDrawingLoader::ReadAGLocking(const IObjectProperties& props) {
  // Of the ten lock flags the model holds only the aspect ratio's.
  props->FLockAspectRatio = DataStream.GetAttributeAsBool(u"noChangeAspect", false);
}

void TXlsxDrawingLoader::ReadNvGrpSpPr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"cNvGrpSpPr") props->_XlsxCNvKindPr = r.GetXml();
    else if (name == u"cNvPr") ReadCNvPr(props);
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadNvGraphicFramePr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"cNvGraphicFramePr") ReadCNvGraphicFramePr(props);
    else if (name == u"cNvPr") ReadCNvPr(props);
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadCNvGraphicFramePr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  TDrawingMLNamespaceScope scope(r);
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"graphicFrameLocks") ReadGraphicFrameLocks(props);
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadGraphicFrameLocks(const IObjectProperties& props) {
  props->FLockAspectRatio = DataStream.GetAttributeAsBool(u"noChangeAspect", false);
  // The other locks, which the model does not hold, go back as read.
  props->_XlsxCNvKindPr = DataStream.GetXml();
}

void TXlsxDrawingLoader::ReadCNvPr(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  TDrawingMLNamespaceScope scope(r);
  const int32_t id = r.GetAttributeAsInt(u"id", -1);
  if (id < 0) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  props->XlsxId = id;
  props->FShapeName = r.GetAttribute(u"name");
  props->FAltText = r.GetAttribute(u"descr");
  props->FHidden = r.GetAttributeAsBool(u"hidden", false);
  props->FTitle = r.GetAttribute(u"title");
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"extLst") ReadcNvPr_ExtLst(props);
    else if (name == u"hlinkClick") props->HLinkClick = ReadHlink();
    else if (name == u"hlinkHover") props->HLinkHover = ReadHlink();
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadcNvPr_ExtLst(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  ReadXlsxChildren(r, [&] {
    if (r.RecordName() == u"ext") ReadcNvPr_Ext(props);
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadcNvPr_Ext(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  if (r.GetAttribute(u"uri") != kCompatUri) {
    // Every extension the model does not know is kept, in order.
    props->_XlsxNvPrExt += r.GetXml();
    return;
  }
  ReadXlsxChildren(r, [&] {
    if (IsA14Element(r, u"compatExt")) props->LegacyId = r.GetAttribute(u"spid");
    r.FinishTagAndIgnoreChildren();
  });
}

TDrawingHyperlink TXlsxDrawingLoader::ReadHlink() {
  TOpenXmlReader& r = DataStream;
  TDrawingHyperlink link = TDrawingHyperlink::Create();
  const UString id = r.GetRelationship(u"id");
  if (id.empty()) {
    if (ErrorOnInvalidHyperlink && !RecoveryMode) XlsMessages::ThrowException(TXlsErr::ErrInvalidHyperLink);
  } else {
    link.Url = r.GetExternalLink(id);
  }
  link.BaseUrl = HyperlinkBase;
  link.Action = r.GetAttribute(u"action");
  link.Hint = r.GetAttribute(u"tooltip");
  link.TargetFrame = r.GetAttribute(u"tgtFrame");
  link.HighlightClick = r.GetAttributeAsBool(u"highlightClick", false);
  link.AddToHistory = r.GetAttributeAsBool(u"history", true);
  link.EndsSounds = r.GetAttributeAsBool(u"endSnd", false);
  r.FinishTagAndIgnoreChildren();
  return link;
}

}  // namespace dedodiv
