// Reading graphic frames: a frame holds an object whose content lives
// elsewhere, named by the "uri" of its graphic data: an embedded chart (its
// own chart part, read into a chart space), a slicer or a timeline (kept as
// the XML of the graphic data, written back unchanged), or a web extension
// (its parts kept as read, and the picture of the fallback branch around
// its frame, which the drawing shows where add-ins do not run). A chart
// part the chart reader refuses is kept whole as read and reported; the
// load goes on. A chart sheet's frame is kept by its chart.

#include <functional>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_frame_namespaces.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/xlsx_web_addin.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/drawingml/xlsx_chart_reader.h"

namespace dedodiv {

namespace {

// Either flavour of the namespace.
bool IsFlavourOf(std::u16string_view ns, UString TOpenXmlNamespaces::*member) {
  return ns == TOpenXmlNamespaces::GetNamespaces(false).*member || ns == TOpenXmlNamespaces::GetNamespaces(true).*member;
}

// A chart part the chart reader refused, kept whole as read; none when the
// part is missing.
std::unique_ptr<TXlsxChartSpace> KeepRefusedChart(TOpenXmlReader& r, TZozChart* chartSheet, const UString& relationshipId,
                                                  const UString& reason) {
  // A missing part is dealt with as the load's options say: raised, or
  // reported and nothing kept.
  std::unique_ptr<TPartsAndRelationships> part = r.ReadAllParts(relationshipId);
  if (!part || part->ParentRelation.Target.empty()) return nullptr;
  const UString uri = r.ResolvePartUriFromCurrentPart(part->ParentRelation.Target);
  auto kept = std::make_unique<TXlsxChartSpace>();
  kept->ZozChart = chartSheet;
  kept->Style = 2;
  kept->KeptPart = std::move(part);
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved, u"The chart part " + uri + u" could not be read (" + reason +
                                             u"); it is kept as read and written back unchanged, and its references "
                                             u"do not follow changes of the cells."));
  return kept;
}

// What a chart sheet's graphic frame holds, apart from its chart.
IObjectProperties SheetChartFrameOf(const TObjectProperties& props) {
  IObjectProperties frame = TObjectProperties_Create();
  frame->FMacro = props.FMacro;
  frame->FPublished = props.FPublished;
  frame->XlsxId = props.XlsxId;
  frame->FShapeName = props.FShapeName;
  frame->FAltText = props.FAltText;
  frame->FHidden = props.FHidden;
  frame->FTitle = props.FTitle;
  frame->HLinkClick = props.HLinkClick;
  frame->HLinkHover = props.HLinkHover;
  frame->_XlsxNvPrExt = props._XlsxNvPrExt;
  frame->_XlsxAsRead = props._XlsxAsRead;
  frame->FLockAspectRatio = props.FLockAspectRatio;
  frame->_XlsxCNvKindPr = props._XlsxCNvKindPr;  // the frame's locks, as read
  frame->Offs = props.Offs;
  frame->Ext = props.Ext;
  return frame;
}

// Shows the reader's caller the elements of the alternate-content branches
// it passes over, for as long as one frame is read.
class TSkippedBranchWatch {
 public:
  TSkippedBranchWatch(TOpenXmlReader& r, std::function<void(const UString&)> onSkipped)
      : FReader(r), FPrevious(std::move(r.ProcessAlternates)) {
    r.ProcessAlternates = std::move(onSkipped);
  }
  ~TSkippedBranchWatch() { FReader.ProcessAlternates = std::move(FPrevious); }
  TSkippedBranchWatch(const TSkippedBranchWatch&) = delete;
  TSkippedBranchWatch& operator=(const TSkippedBranchWatch&) = delete;

 private:
  TOpenXmlReader& FReader;
  std::function<void(const UString&)> FPrevious;
};

// The picture a skipped "blip" embeds, stretched over the frame; none
// without bytes. The reader stays where it stands.
std::shared_ptr<TBlipFill> FallbackPictureAt(TOpenXmlReader& r) {
  if (r.GetRelationship(u"embed").empty()) return nullptr;
  UString contentType, fileName;
  const TBytes data = r.GetRelationshipData(u"embed", 0, 0, contentType, fileName);
  if (data.empty()) return nullptr;
  const IBlipPtr blip = TBlip_Create(TBlipCompression::None, data, fileName, contentType, nullptr, -1, nullptr, {},
                                     TSVGBlip::Get_Empty());
  return TBlipFill_Create(0, true, blip.get(), NullableTDrawingRelativeRect(),
                          TBlipFillStretch::Create(TDrawingRelativeRect::Create(0, 0, 0, 0)));
}

// The "picLocks" element the reader stands on, with its locks (booleans of
// no namespace; a value no boolean has is left out); the reader stays where
// it stands.
UString FallbackLocksAt(TOpenXmlReader& r) {
  UString xml = u"<a:picLocks xmlns:a=\"" + TOpenXmlNamespaces::GetNamespaces(false).DrawingNamespace + u"\"";
  for (const TXlsxAttribute& att : r.GetAttributes()) {
    const bool boolean = att.Value == u"1" || att.Value == u"0" || att.Value == u"true" || att.Value == u"false";
    if (att.Namespace.empty() && !att.Name.empty() && boolean) xml += u" " + att.Name + u"=\"" + att.Value + u"\"";
  }
  return xml + u"/>";
}

}  // namespace

void TXlsxDrawingLoader::ReadGraphicFrame(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  props->FMacro = r.GetAttribute(u"macro");
  props->FPublished = r.GetAttributeAsBool(u"fPublished", false);
  // A web add-in's frame stands in a Choice; the Fallback after it, which
  // the reader passes over when the frame ends, holds the picture shown in
  // its place. The add-in keeps it, to write it back in the same place.
  TSkippedBranchWatch fallback(r, [&](const UString& name) {
    auto* addin = dynamic_cast<TXlsxWebAddin*>(props->XlsxExtension.get());
    if (!addin || r.AtEndElement()) return;
    if (name == u"blip" && !addin->FallbackPicture) addin->FallbackPicture = FallbackPictureAt(r);
    if (name == u"picLocks" && addin->FallbackLocks.empty()) addin->FallbackLocks = FallbackLocksAt(r);
    if (name == u"prstGeom" && addin->FallbackGeometry.empty()) addin->FallbackGeometry = r.GetAttribute(u"prst");
  });
  FUnreadGraphicUri.clear();
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (r.RecordLocalName() == u"graphic" && IsFlavourOf(r.RecordNamespace(), &TOpenXmlNamespaces::DrawingNamespace)) {
      props->XlsxExtension.reset();
      props->XlsxExtension = ReadGraphic();
      if (props->XlsxExtension && props->XlsxExtension->ExtensionType == TExtensionType::Chart)
        EnsureShapeOptions(*props).Set_ShapeType(TShapeType::HostControl);
    } else if (name == u"nvGraphicFramePr") {
      ReadNvGraphicFramePr(props);
    } else if (name == u"xfrm") {
      ReadXfrm(props);
    } else {
      r.FinishTagAndIgnoreChildren();
    }
  });
  // Content of a kind not read: the frame stays an object, without it.
  if (!props->XlsxExtension && !FUnreadGraphicUri.empty()) {
    LeaveOut(u"the content (of the kind \"" + FUnreadGraphicUri + u"\") of " +
             ObjectWords(u"graphicFrame", *props));
  }
  // A chart sheet's frame is no object of a drawing: its chart keeps it.
  if (auto* chart = dynamic_cast<TXlsxChartSpace*>(props->XlsxExtension.get())) {
    if (FFrameChartSheet) chart->FrameProps = SheetChartFrameOf(*props);
    else chart->EmbeddedFrameLocks = props->_XlsxCNvKindPr;
  }
}

std::unique_ptr<TXlsxObjectExtension> TXlsxDrawingLoader::ReadGraphic() {
  TOpenXmlReader& r = DataStream;
  std::unique_ptr<TXlsxObjectExtension> result;
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == u"graphicData" &&
        IsFlavourOf(r.RecordNamespace(), &TOpenXmlNamespaces::DrawingNamespace))
      result = ReadGraphicData();
    else
      r.FinishTagAndIgnoreChildren();
  });
  return result;
}

std::unique_ptr<TXlsxObjectExtension> TXlsxDrawingLoader::ReadGraphicData() {
  TOpenXmlReader& r = DataStream;
  const UString uri = r.GetAttribute(u"uri");
  if (IsFlavourOf(uri, &TOpenXmlNamespaces::ChartNamespace)) {
    std::unique_ptr<TXlsxChartSpace> chart = ReadChart();
    if (chart) chart->ExtensionType = TExtensionType::Chart;
    return chart;
  }
  if (uri == drawingml_xml::kSlicer2010Namespace) {
    const TExtensionType kind = r.AlternateContentNamespace() == drawingml_xml::kSlicer2012Namespace
                                    ? TExtensionType::TableSlicer
                                    : TExtensionType::Slicer;
    return std::make_unique<TXlsxObjectExtension>(r.GetInnerXml(), kind);
  }
  if (uri == drawingml_xml::kTimeslicerNamespace)
    return std::make_unique<TXlsxObjectExtension>(r.GetInnerXml(), TExtensionType::Timeline);
  if (uri == drawingml_xml::kWebExtensionNamespace) {
    const UString id = ReadWebExtensionRef();
    if (id.empty()) {
      FUnreadGraphicUri = uri;
      return nullptr;
    }
    auto extension = std::make_unique<TXlsxWebAddin>(r.ReadAllParts(id));
    extension->ExtensionType = TExtensionType::WebExtension;
    return extension;
  }
  FUnreadGraphicUri = uri.empty() ? UString(u"(none)") : uri;
  r.FinishTagAndIgnoreChildren();
  return nullptr;
}

UString TXlsxDrawingLoader::ReadWebExtensionRef() {
  TOpenXmlReader& r = DataStream;
  UString id;
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == u"webextensionref" && r.RecordNamespace() == drawingml_xml::kWebExtensionNamespace)
      id = r.GetRelationship(u"id");
    r.FinishTagAndIgnoreChildren();
  });
  return id;
}

std::unique_ptr<TXlsxChartSpace> TXlsxDrawingLoader::ReadChart() {
  TOpenXmlReader& r = DataStream;
  std::unique_ptr<TXlsxChartSpace> result;
  const int32_t sheetIndex = FFrameSheetIndex;
  TXlsxChartReader::TFormulaParser parse = [this, sheetIndex](const UString& text) {
    std::unique_ptr<TParsedTokenList> tokens;
    try {
      tokens = ParseLink(sheetIndex, text);
    } catch (const EDedoDivException&) {
      tokens.reset();  // the reference keeps its text
    }
    return tokens;
  };
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() != u"chart" || !IsFlavourOf(r.RecordNamespace(), &TOpenXmlNamespaces::ChartNamespace)) {
      r.FinishTagAndIgnoreChildren();
      return;
    }
    auto space = std::make_unique<TXlsxChartSpace>();
    space->ZozChart = FFrameChartSheet;
    const UString id = r.GetRelationship(u"id");
    TXlsxChartReader reader(r, parse);
    reader.NumberPool = &FChartNumbers;
    // A chart sheet's drawing takes the chart's user shapes; an embedded
    // chart's object, which holds them, is made after the frame.
    FPendingUserShapesChart = nullptr;
    TZozChart* chartSheet = FFrameChartSheet;
    reader.ReadUserShapes = [this, chartSheet, sheetIndex](const UString& uri, TXlsxChartSpace& chartSpace) {
      if (chartSheet) {
        ReadUserShapesIntoChart(*chartSheet, sheetIndex, uri, chartSpace);
        return;
      }
      FPendingUserShapesChart = &chartSpace;
      FPendingUserShapesUri = uri;
    };
    // Alternate content the chart part passes over is the chart's own
    // business, not the drawing's.
    const TAlternatesPassedOverUncounted uncounted(r);
    try {
      reader.ReadChart(id, *space);
    } catch (const EDedoDivException& e) {
      FPendingUserShapesChart = nullptr;
      space = KeepRefusedChart(r, FFrameChartSheet, id, e.Message());
    }
    r.FinishTagAndIgnoreChildren();
    result = std::move(space);
  });
  return result;
}

}  // namespace dedodiv
