// Reading a drawing part ("wsDr") into a sheet: the three anchor kinds with
// their cell markers, the client data, and what happens to each object
// read: a comment's box goes to its note, a chart sheet's chart to the
// sheet, everything else joins the sheet's drawing.
//
// Markers count rows and columns from 0 in the part and from 1 here; the
// anchors the objects keep count from 0 again. Lengths are EMU, turned into
// pixels (9525 EMU each) against the sheet's own row heights and column
// widths.

#include <algorithm>
#include <cmath>
#include <limits>

#include "spreadsheet/chart/xlsx_chart_space.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawingml/drawingml_scopes.h"
#include "spreadsheet/drawingml/xlsx_drawing_loader.h"
#include "spreadsheet/drawingml/xlsx_sheet_sizes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/apivalues/legacy_info.h"

namespace dedodiv {

namespace {

constexpr double EmuPerPixel = 9525.0;

// Pixels of an EMU length, refused when they leave 32 bits.
double PixelsOfEmu(const TDrawingCoordinate& c) {
  const double pixels = double(c.Get_Emu()) / EmuPerPixel;
  if (!(std::fabs(pixels) <= double(std::numeric_limits<int32_t>::max())))
    throw ERangeError(u"A drawing length does not fit in 32 bits.");
  return pixels;
}

TDrawingCoordinate EmuOfPixels(int32_t pixels) {
  return TDrawingCoordinate::Create(int64_t(std::llround(double(pixels) * EmuPerPixel)));
}

// A marker's row or column, from 0 in the part to 1 here.
int32_t OneBased(int32_t value) {
  if (value == std::numeric_limits<int32_t>::max()) throw ERangeError(u"A drawing marker is out of range.");
  return value + 1;
}

// Puts the reader's part back however the reading ends.
struct TPartRestore {
  TOpenXmlReader& Reader;
  ~TPartRestore() { Reader.PopPart(); }
};

// Removes the markup-compatibility level however the element ends.
struct TAlternateContentLevel {
  TOpenXmlReader& Reader;
  explicit TAlternateContentLevel(TOpenXmlReader& r) : Reader(r) { r.PushAlternateContent(TExcelFileFormat::v2013); }
  ~TAlternateContentLevel() { Reader.PopAlternateContent(); }
};

// The shape container of what the drawing made for an object: a group's
// container, or the container of a shape's client data.
TEscherContainerRecord* ContainerOfAdded(TEscherRecord* added) {
  if (auto* container = dynamic_cast<TEscherContainerRecord*>(added)) return container;
  return added ? dynamic_cast<TEscherContainerRecord*>(added->Parent()) : nullptr;
}

// The containers the drawing made for an object of the part, entered under
// the part's ids: a group's own shape, then each member in its place. A
// group whose members did not each make one container is entered no
// deeper than its own shape.
void EnterIds(TEscherContainerRecord* container, const TObjectProperties& props, TXlsxIdToShapeDictionary& ids) {
  if (!container) return;
  auto* group = dynamic_cast<TEscherSpgrContainerRecord*>(container);
  if (!group) {
    if (props.XlsxId > 0) ids.Add(props.XlsxId, container);
    return;
  }
  const TEscherRecordList& members = group->ContainedRecords();
  if (members.Count() == 0) return;
  if (props.XlsxId > 0)
    if (auto* own = dynamic_cast<TEscherContainerRecord*>(members.Item(0))) ids.Add(props.XlsxId, own);
  if (size_t(members.Count()) != props.FGroupedShapes.size() + 1) return;
  for (size_t i = 0; i < props.FGroupedShapes.size(); ++i)
    if (props.FGroupedShapes[i])
      EnterIds(dynamic_cast<TEscherContainerRecord*>(members.Item(int32_t(i) + 1)), *props.FGroupedShapes[i], ids);
}

// The containers at the top level; a drawing not made yet counts the one
// its patriarch's own shape will have.
int32_t TopLevelCount(const TDrawing& drawing) {
  const TEscherDwgCache* cache = drawing.DwgCache();
  return cache && cache->Patriarch ? cache->Patriarch->ContainedRecords().Count() : 1;
}

// The connectors read from the part join the shapes the part's ids name,
// under the shape ids the drawing gave them.
void JoinConnectors(TSheet& sheet, const TXlsxIdToShapeDictionary& ids) {
  TDrawing* drawing = sheet.Notes ? sheet.Notes->Drawing.get() : nullptr;
  TEscherDwgCache* cache = drawing ? drawing->DwgCache() : nullptr;
  if (!cache || !cache->Solver) return;
  const TEscherRecordList& rules = cache->Solver->ContainedRecords();
  for (int32_t i = 0; i < rules.Count(); ++i)
    if (auto* rule = dynamic_cast<TEscherConnectorRuleRecord*>(rules.Item(i)); rule && (rule->XlsxSp1 > 0 || rule->XlsxSp2 > 0))
      rule->FixPointersXlsx(ids);
}

// Whether the element names an object an anchor or a group may hold.
bool IsObjectElement(std::u16string_view name) {
  return name == u"sp" || name == u"cxnSp" || name == u"grpSp" || name == u"pic" || name == u"graphicFrame";
}

}  // namespace

UString TXlsxDrawingLoader::ObjectWords(const UString& element, const TObjectProperties& props) {
  UString words = u"the object \"" + element + u"\"";
  if (!props.FShapeName.empty()) words += u" named \"" + props.FShapeName + u"\"";
  if (props.XlsxId >= 0) words += u" (id " + IntToString(props.XlsxId) + u")";
  return words;
}

void TXlsxDrawingLoader::LeaveOut(const UString& what) {
  TOpenXmlReader& r = DataStream;
  const UString where =
      u" (in " + (r.CurrentPart() ? r.CurrentPart()->Uri() : UString(u"the drawing part")) + u")";
  if (FKeptDrawings) {
    // The trees go back as read while the objects do not change.
    FKeptDrawings->NoteLeftOutByLoad(what + where);
    return;
  }
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
        TDedoDivError::XlsxPartNotSaved,
        u"Not read: " + what + where + u"; it is left out of the sheet's objects and of a copy."));
}

TZozAnchorType TXlsxDrawingLoader::GetZozAnchor(std::u16string_view editAs) {
  if (editAs == u"absolute") return TZozAnchorType::DontMoveAndDontResize;
  if (editAs == u"oneCell") return TZozAnchorType::MoveAndDontResize;
  return TZozAnchorType::MoveAndResize;
}

void TXlsxDrawingLoader::ReadDrawing(const UString& partUri, TSheet& sheet, int32_t sheetIndex,
                                     TLegacyInfo* legacy, TCommentLocator* comments,
                                     TXlsxIdToShapeDictionary* idToShape) {
  TOpenXmlReader& r = DataStream;
  r.PushPart();
  TPartRestore restore{r};
  r.SelectMasterPartFromUri(partUri, r.OpenXmlNamespaces->SpreadsheetDrawingNamespace);
  ReadDrawingRoots(sheet, sheetIndex, legacy, comments, idToShape);
}

void TXlsxDrawingLoader::ReadDrawingRoots(TSheet& sheet, int32_t sheetIndex, TLegacyInfo* legacy,
                                          TCommentLocator* comments, TXlsxIdToShapeDictionary* idToShape) {
  TOpenXmlReader& r = DataStream;
  r.DefaultNamespace = r.OpenXmlNamespaces->SpreadsheetDrawingNamespace;
  TXlsxIdToShapeDictionary ownIds;
  TXlsxIdToShapeDictionary& ids = idToShape ? *idToShape : ownIds;
  // Reading changes no row height or column width: every anchor of the part
  // measures against one table of the sheet's sizes instead of making its own.
  const std::unique_ptr<TAnchorSheetSizes> sizes = AnchorSheetSizesOf(&sheet);
  TAnchorSizesScope sizesScope(&sheet, sizes.get());
  struct TKeptReset {
    TXlsxDrawingLoader& Loader;
    TKeptDrawingList* Previous;
    ~TKeptReset() { Loader.FKeptDrawings = Previous; }
  } keptReset{*this, FKeptDrawings};
  FKeptDrawings = sheet.KeptDrawings.get();
  ReadPartRoots(r, u"wsDr", [&] { ReadWsDr(sheet, sheetIndex, legacy, comments, &ids); });
  JoinConnectors(sheet, ids);
}

void TXlsxDrawingLoader::ReadWsDr(TSheet& sheet, int32_t sheetIndex, TLegacyInfo* legacy,
                                  TCommentLocator* comments, TXlsxIdToShapeDictionary* idToShape) {
  TOpenXmlReader& r = DataStream;
  TAlternateContentLevel level(r);
  const int64_t passedOver = r.AlternateBlocksPassedOver;
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"absoluteAnchor") {
      ReadCellAnchor(sheet, sheetIndex, TCellAnchorType::Absolute, legacy, comments, idToShape);
    } else if (name == u"oneCellAnchor") {
      ReadCellAnchor(sheet, sheetIndex, TCellAnchorType::OneCell, legacy, comments, idToShape);
    } else if (name == u"twoCellAnchor") {
      ReadCellAnchor(sheet, sheetIndex, TCellAnchorType::TwoCell, legacy, comments, idToShape);
    } else {
      LeaveOut(u"an element \"" + r.RecordLocalName() + u"\" of a kind the drawing does not hold");
      r.FinishTagAndIgnoreChildren();
    }
  });
  // Blocks of which this reader takes no branch, anywhere in the part (the
  // parts of charts read on the way count their own).
  if (r.AlternateBlocksPassedOver > passedOver)
    LeaveOut(IntToString(int32_t(std::min<int64_t>(r.AlternateBlocksPassedOver - passedOver, INT32_MAX))) +
             u" alternate-content block(s) with no branch this reader takes (one requires \"" +
             r.LastPassedOverRequires + u"\")");
}

void TXlsxDrawingLoader::ReadCellAnchor(TSheet& sheet, int32_t sheetIndex, TCellAnchorType kind,
                                        TLegacyInfo* legacy, TCommentLocator* comments,
                                        TXlsxIdToShapeDictionary* idToShape) {
  IObjectProperties props = TObjectProperties_Create();
  props->FShapeOptions = TShapeProperties::Create();
  EnsureShapeOptions(*props);
  TWorkbookGlobals* globals = sheet.FWorkbookGlobals;
  TZozChart* chartSheet = sheet.SheetType() == TSheetType::Chart ? dynamic_cast<TZozChart*>(&sheet) : nullptr;
  FFrameGlobals = globals;
  FFrameChartSheet = chartSheet;
  FFrameSheetIndex = sheetIndex;
  struct TFrameReset {
    TXlsxDrawingLoader& Loader;
    ~TFrameReset() {
      Loader.FFrameGlobals = nullptr;
      Loader.FFrameChartSheet = nullptr;
    }
  } frameReset{*this};
  ReadObjProps(&sheet, globals, kind, props);

  // The comment is taken from the locator, so that it is not shown again
  // with the standard box as one no drawing claimed.
  if (comments && sheet.Notes && comments->FindComment(props->XlsxId)) {
    const std::unique_ptr<TXlsxCommentInfo> comment = comments->TakeComment(props->XlsxId);
    sheet.Notes
        ->AddNewComment(comment->CellRef.Get_Row() - 1, comment->CellRef.Get_Col() - 1, comment->CommentText,
                        comment->Author, props)
        .Uid = comment->Uid;
    return;
  }

  const bool isChart = props->XlsxExtension && props->XlsxExtension->ExtensionType == TExtensionType::Chart;
  if (isChart && chartSheet) {
    auto definition = std::make_unique<TChartDef>(globals);
    definition->XlsxChart.reset(static_cast<TXlsxChartSpace*>(props->XlsxExtension.release()));
    definition->XlsxChart->ZozChart = chartSheet;
    chartSheet->Chart = std::move(definition);
    return;
  }
  const UString element = FAnchoredElement;
  // An anchor of no object makes none (a shape of nothing would be made of
  // it otherwise, and written in a copy).
  if (element.empty() || !sheet.Notes) {
    LeaveOut(element.empty() ? UString(u"an anchor holding no object") : ObjectWords(element, *props));
    return;
  }
  TDrawing& drawing = sheet.Notes->EnsureDrawing();
  const int32_t before = TopLevelCount(drawing);
  TEscherRecord* shape = nullptr;
  if (isChart) {
    // An embedded chart: the chart space under a chart object of its own,
    // which the drawing object holds.
    auto definition = std::make_unique<TChartDef>(globals);
    definition->XlsxChart.reset(static_cast<TXlsxChartSpace*>(props->XlsxExtension.release()));
    auto chart = std::make_unique<TZozChart>(globals, true, std::move(definition));
    chart->Chart->XlsxChart->ZozChart = chart.get();
    ReadPendingUserShapes(*chart, sheetIndex);
    TEscherClientDataRecord* record =
        drawing.AddChart(Workbook, &sheet, sheetIndex, props.get(), nullptr, true, std::move(chart));
    shape = record ? record->Parent() : nullptr;
  } else {
    shape = drawing.AddObject(Workbook, &sheet, sheetIndex, *props, nullptr, true,
                              legacy ? &legacy->Controls : nullptr, legacy ? &legacy->ObjProps : nullptr);
  }
  // An object without a place, or that made nothing, is noted, unless it
  // stands for a legacy shape or a control, which the legacy drawing
  // places and gives the sheet.
  const bool legacyRouted =
      !props->LegacyId.empty() || (legacy && props->XlsxId >= 0 && legacy->Controls.count(props->XlsxId) > 0);
  if (!legacyRouted && !props->FAnchor.HasValue())
    LeaveOut(ObjectWords(element, *props) + u", which its anchor gives no place");
  else if (!legacyRouted && TopLevelCount(drawing) == before)
    LeaveOut(ObjectWords(element, *props) + u", of which no object could be made");
  // What the object made is the one container added at the top level
  // (pictures and groups included, which the drawing does not hand back).
  if (idToShape && TopLevelCount(drawing) == before + 1)
    EnterIds(dynamic_cast<TEscherContainerRecord*>(
                 drawing.DwgCache()->Patriarch->ContainedRecords().Item(TopLevelCount(drawing) - 1)),
             *props, *idToShape);
  TEscherContainerRecord* container = ContainerOfAdded(shape);
  if (!container) return;
  LinkText(sheet, sheetIndex, *props, container);
}

std::unique_ptr<TParsedTokenList> TXlsxDrawingLoader::ParseLink(int32_t sheetIndex, const UString& text) {
  if (ParseFormula) return ParseFormula(sheetIndex, text);
  return TDrawing::GetFmlaTokens(Workbook, sheetIndex, text);
}

void TXlsxDrawingLoader::LinkText(TSheet& sheet, int32_t sheetIndex, const TObjectProperties& props,
                                  TEscherRecord* shape) {
  if (props.FLinkedFmla.empty() || !props.LegacyId.empty() || !sheet.Notes) return;
  TEscherContainerRecord* container = ContainerOfAdded(shape);
  if (!container) return;
  std::unique_ptr<TParsedTokenList> tokens;
  try {
    tokens = ParseLink(sheetIndex, props.FLinkedFmla);
  } catch (const EDedoDivException&) {
    tokens.reset();
  }
  if (!tokens) {
    // The shape keeps the text it shows; the link to the cell is gone.
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
          TDedoDivError::XlsxPartNotSaved, u"A shape's text link that does not parse was dropped: " + props.FLinkedFmla));
    return;
  }
  sheet.Notes->EnsureDrawing().SetShapeLink(container, std::move(tokens));
}

void TXlsxDrawingLoader::ReadObjProps(TSheet* sheet, TWorkbookGlobals*, TCellAnchorType kind,
                                      const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  const UString editAs = r.GetAttribute(u"editAs");
  const bool statesEditAs = !editAs.empty();
  TZozAnchorType anchorType = GetZozAnchor(editAs);
  FAnchoredElement.clear();
  if (r.IsSimpleTag()) {
    r.NextTag();
    return;
  }
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  TDrawingCoordinate rowOff1, colOff1, rowOff2, colOff2, x, y, cx, cy;
  {
    TAlternateContentLevel level(r);
    ReadXlsxChildren(r, [&] {
      const UString& name = r.RecordName();
      if (name == u"from" && kind != TCellAnchorType::Absolute) {
        ReadMarker(row1, col1, rowOff1, colOff1);
      } else if (name == u"to" && kind == TCellAnchorType::TwoCell) {
        ReadMarker(row2, col2, rowOff2, colOff2);
      } else if (name == u"pos" && kind == TCellAnchorType::Absolute) {
        ReadPos(x, y);
      } else if (name == u"ext" && kind != TCellAnchorType::TwoCell) {
        ReadExt(cx, cy);
      } else if (name == u"clientData") {
        ReadClientData(props);
      } else if (IsObjectElement(name) && !FAnchoredElement.empty()) {
        // An anchor holds one object: a second one would be read over the
        // first.
        LeaveOut(u"a second object \"" + name + u"\" of one anchor");
        r.FinishTagAndIgnoreChildren();
      } else {
        UString element = name;
        if (ReadAnchoredObject(props)) {
          FAnchoredElement = std::move(element);
        } else {
          LeaveOut(u"an element \"" + r.RecordLocalName() + u"\" of an anchor, of a kind the drawing does not hold");
          r.FinishTagAndIgnoreChildren();
        }
      }
    });
  }
  // A chart sheet's chart keeps where its frame stands and the client
  // data's flags, to be written back as read.
  if (auto* chart = FFrameChartSheet ? dynamic_cast<TXlsxChartSpace*>(props->XlsxExtension.get()) : nullptr;
      chart && chart->FrameProps) {
    chart->FrameProps->FLock = props->FLock;
    chart->FrameProps->FPrint = props->FPrint;
    if (kind == TCellAnchorType::Absolute)
      chart->SheetAnchor = TXlsxChartSpace::TSheetAnchor{x.Get_Emu(), y.Get_Emu(), cx.Get_Emu(), cy.Get_Emu()};
  }
  if (!sheet) return;
  TDrawingSheetSizes sizes(Workbook, *sheet);
  if (kind == TCellAnchorType::Absolute) {
    const TClientAnchor from = TClientAnchor::Create(anchorType, 1, 0.0, 1, 0.0, PixelsOfEmu(y), PixelsOfEmu(x), &sizes);
    row1 = from.FRow2;
    rowOff1 = EmuOfPixels(from.Dy2Pix(&sizes));
    col1 = from.FCol2;
    colOff1 = EmuOfPixels(from.Dx2Pix(&sizes));
  }
  bool anchored = false;
  if (kind != TCellAnchorType::TwoCell) {
    anchorType = kind == TCellAnchorType::Absolute ? TZozAnchorType::DontMoveAndDontResize
                                                   : TZozAnchorType::MoveAndDontResize;
    if (cx.Get_Emu() > 0 && cy.Get_Emu() > 0) {
      props->FAnchor = TClientAnchor::Create(anchorType, row1, PixelsOfEmu(rowOff1), col1, PixelsOfEmu(colOff1),
                                             PixelsOfEmu(cy), PixelsOfEmu(cx), &sizes)
                           .Dec();
      anchored = true;
    }
  } else if (row1 > 0 && row2 > 0) {
    props->FAnchor = TClientAnchor::Create(anchorType, row1, PixelsOfEmu(rowOff1), col1, PixelsOfEmu(colOff1), row2,
                                           PixelsOfEmu(rowOff2), col2, PixelsOfEmu(colOff2), &sizes, false)
                         .Dec();
    anchored = true;
  }
  if (anchored) {
    props->FAnchor.FChartCoords = sheet->SheetType() == TSheetType::Chart;
    props->FAnchor.CellAnchorType = kind;
    // The anchor element's own values, which the model's anchor rounds:
    // written back while the object keeps the anchor they made.
    auto asRead = props->_XlsxAsRead ? std::make_shared<TXlsxObjectAsRead>(*props->_XlsxAsRead)
                                     : std::make_shared<TXlsxObjectAsRead>();
    TXlsxAnchorAsRead& a = asRead->Anchor.emplace();
    a.Kind = kind;
    a.Row1 = row1;
    a.Col1 = col1;
    a.Row2 = row2;
    a.Col2 = col2;
    a.RowOff1 = rowOff1.Get_Emu();
    a.ColOff1 = colOff1.Get_Emu();
    a.RowOff2 = rowOff2.Get_Emu();
    a.ColOff2 = colOff2.Get_Emu();
    a.X = x.Get_Emu();
    a.Y = y.Get_Emu();
    a.Cx = cx.Get_Emu();
    a.Cy = cy.Get_Emu();
    a.StatesEditAs = statesEditAs && kind == TCellAnchorType::TwoCell;
    a.Made = props->FAnchor;
    props->_XlsxAsRead = std::move(asRead);
  }
}

bool TXlsxDrawingLoader::ReadAnchoredObject(const IObjectProperties& props) { return ReadEG_ObjectChoices(props); }

void TXlsxDrawingLoader::ReadMarker(int32_t& row, int32_t& col, TDrawingCoordinate& rowOff,
                                    TDrawingCoordinate& colOff) {
  TOpenXmlReader& r = DataStream;
  row = col = 0;
  rowOff = colOff = TDrawingCoordinate::Create(0);
  ReadXlsxChildren(r, [&] {
    const UString& name = r.RecordName();
    if (name == u"col") col = OneBased(r.ReadValueAsInt());
    else if (name == u"row") row = OneBased(r.ReadValueAsInt());
    else if (name == u"colOff") colOff = TOpenXmlReader::GetAttributeAsDrawingCoord(r.ReadValueAsString());
    else if (name == u"rowOff") rowOff = TOpenXmlReader::GetAttributeAsDrawingCoord(r.ReadValueAsString());
    else r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDrawingLoader::ReadPos(TDrawingCoordinate& x, TDrawingCoordinate& y) {
  TOpenXmlReader& r = DataStream;
  x = r.GetAttributeAsDrawingCoord(u"x", TDrawingCoordinate::Create(0));
  y = r.GetAttributeAsDrawingCoord(u"y", TDrawingCoordinate::Create(0));
  r.FinishTagAndIgnoreChildren();
}

void TXlsxDrawingLoader::ReadExt(TDrawingCoordinate& cx, TDrawingCoordinate& cy) {
  TOpenXmlReader& r = DataStream;
  cx = r.GetAttributeAsDrawingCoord(u"cx", TDrawingCoordinate::Create(0));
  cy = r.GetAttributeAsDrawingCoord(u"cy", TDrawingCoordinate::Create(0));
  r.FinishTagAndIgnoreChildren();
}

void TXlsxDrawingLoader::ReadClientData(const IObjectProperties& props) {
  TOpenXmlReader& r = DataStream;
  props->FLock = r.GetAttributeAsBool(u"fLocksWithSheet", true);
  props->FPrint = r.GetAttributeAsBool(u"fPrintsWithSheet", true);
  r.FinishTagAndIgnoreChildren();
}

}  // namespace dedodiv
