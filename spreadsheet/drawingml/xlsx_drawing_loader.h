#pragma once
// Reading DrawingML values: the fill choice ("noFill", "solidFill",
// "gradFill", "blipFill", "pattFill", "grpFill"), outlines ("ln" and the
// elements shaped like it), effect lists and effect styles, and the three
// style lists of a theme's format scheme.
//
// The loader stands on the element a function names and leaves the reader
// after it. Every length, count and enumeration comes from the file: names
// outside a table read as the table's default, a malformed number raises
// the conversion error, a gradient without stops the invalid-file error.
// Errors inside one effect are passed on to the caller, never swallowed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "spreadsheet/chart/xlsx_chart_refs.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

class TDrawingWorkbook;
class TOpenXmlReader;
class TFillStyleList;
class TLineStyleList;
class TEffectStyleList;
class IRowColSize;
class TControlProperties;
// Drawing parts.
class TSheet;
class TWorkbookGlobals;
class TCommentLocator;
class TXlsxIdToShapeDictionary;
struct TLegacyInfo;
class TZozChart;
class TXlsxChartSpace;
class TParsedTokenList;
class TEscherRecord;
class TChartShapeProps;
class TChartShapePropsList;
struct TKeptDrawingList;

// What a shape-properties element is read for: a drawing object (every
// child), a chart element (no geometry, no transform) or the geometry-only
// shape properties of the 2012 chart extension.
enum class TSpPrType : int32_t { All = 0, Chart = 1, C15Chart = 2 };

class TXlsxDrawingLoader {
 public:
  // `xls` resolves palette indexes of legacy colours; it may be null.
  explicit TXlsxDrawingLoader(TOpenXmlReader& dataStream, const TDrawingWorkbook* xls = nullptr)
      : DataStream(dataStream), xls(xls) {}

  TOpenXmlReader& DataStream;
  const TDrawingWorkbook* xls;
  // For the hyperlinks of drawing objects: the workbook's hyperlink base,
  // and whether a link without a relationship is refused (it reads as an
  // empty link otherwise, and always in recovery mode).
  UString HyperlinkBase;
  bool ErrorOnInvalidHyperlink = false;
  bool RecoveryMode = false;

  // The colour choice inside the current container element.
  TDrawingColor GetDrawingColor();
  TDrawingColor GetDrawingColor(bool& found);

  // --- fills ---
  // True when the current element is a fill (then consumed; `fill` is the
  // fill read, null for a "solidFill" without colour or a picture fill);
  // false for any other element, which is left unread.
  bool ReadEG_Fill(IFillStylePtr& fill);
  IFillStylePtr ReadSolidFill();
  IFillStylePtr ReadGradFill();
  IFillStylePtr ReadPattFill();
  std::vector<TDrawingGradientStop> ReadGradientStops();
  TDrawingGradientStop ReadOneGradientStop();
  std::unique_ptr<TDrawingGradientDef> ReadLinearGrad();
  std::unique_ptr<TDrawingGradientDef> ReadPathGrad();
  TDrawingRelativeRect ReadDrawingRelativeRect();
  static TPathShadeType ReadPathShadeType(std::u16string_view text);
  static TFlipMode GetFlip(std::u16string_view text);
  static TDrawingPattern GetDrawingPattern(std::u16string_view text);
  static TDrawingRectAlign GetRectAlign(std::u16string_view text, TDrawingRectAlign defaultValue);
  // Appends the fills of a fill style list. A picture fill, which the style
  // lists do not model yet, takes its place as an absent entry, so the
  // entries after it keep their indexes.
  void ReadFillStyleLst(TFillStyleList& list);

  // --- lines ---
  ILineStylePtr ReadLineStyle();
  static NullableTPenAlignment GetPenAlignment(std::u16string_view text);
  static NullableTLineCap GetLineCap(std::u16string_view text);
  static NullableTCompoundLineType GetCompoundLineType(std::u16string_view text);
  static TLineDashing GetLineDashing(std::u16string_view text);
  TLineArrow GetLineEnd();
  static TArrowStyle GetLineEndType(std::u16string_view text);
  static TArrowWidth GetLineArrowWidth(std::u16string_view text);
  static TArrowLen GetLineArrowLen(std::u16string_view text);
  void ReadLnStyleLst(TLineStyleList& list);

  // --- effects ---
  // Null for an empty element.
  std::unique_ptr<TEffectList> ReadEffectLst();
  std::unique_ptr<TBlurEffect> ReadBlur();
  std::unique_ptr<TFillOverlayEffect> ReadFillOverlay();
  std::unique_ptr<TGlowEffect> ReadGlow();
  std::unique_ptr<TInnerShadowEffect> ReadInnerShdw();
  std::unique_ptr<TOuterShadowEffect> ReadOuterShdw();
  std::unique_ptr<TPresetShadowEffect> ReadPrstShdw();
  std::unique_ptr<TReflectionEffect> ReadReflection();
  std::unique_ptr<TSoftEdgesEffect> ReadSoftEdge();
  std::unique_ptr<TEffectContainer> ReadEffectDag();
  static TOverlayBlendMode GetBlendMode(std::u16string_view text);
  static TPresetShadowEffectType GetPresetShadow(std::u16string_view text);
  // True when the current element is "effectLst", "effectDag", "scene3d" or
  // "sp3d" and was read into the style (created when null).
  bool ParseEffectStyle(IEffectStylePtr& style);
  static void EnsureEffectStyle(IEffectStylePtr& style, bool withProperties);
  void ReadEffectStyle(IEffectStylePtr& style);
  void ReadEffectStyleLst(TEffectStyleList& list);

  // --- shape properties and style references ---
  // "spPr" (any prefix) into the object. Children the model does not
  // interpret (and extensions of unknown uri) are kept as XML on the
  // object, except those the context leaves out.
  void ReadSpPr(const IObjectProperties& props, TSpPrType context);
  // One child of "spPr".
  void ReadSpPrChild(const IObjectProperties& props, TSpPrType context);
  // Reads an element kept as read with a loader of the same settings,
  // standing on the element.
  void ReadKeptFragment(const UString& xml, const std::function<void(TXlsxDrawingLoader&)>& read);
  void ReadXfrm(const IObjectProperties& props);
  TDrawingPoint ReadPoint();
  TUISize ReadSize();
  void ReadPrstGeom(const IObjectProperties& props);
  void ReadCustGeom(const IObjectProperties& props);
  // NotPrimitive for a name outside the preset table.
  static TShapeType GetAutoShapeKind(std::u16string_view presetName);
  void ReadGeomGuideList(const IObjectProperties& props);
  static void ReadGd(TShapeProperties& shape, const IShapeGuide& guide);
  void ReadSpPr_ExtLst(const IObjectProperties& props);
  void ReadSpPr_Ext(const IObjectProperties& props);
  void ReadShadowObscured(const IObjectProperties& props);
  void ReadHiddenFill(const IObjectProperties& props);
  void ReadHiddenLine(const IObjectProperties& props);
  static bool IsEmptyFill(const IShapeFill& fill);
  static bool IsEmptyLine(const IShapeLine& line);
  // The current outline element into the line, made when there is none.
  void ReadLn(IShapeLine& line, bool hasLine);
  static TBwMode GetBwMode(std::u16string_view text);
  // "style": the line, fill, effect and font references.
  void ReadStyle(const IObjectProperties& props);
  void ReadLnRef(const IObjectProperties& props);
  void ReadFillRef(const IObjectProperties& props);
  void ReadEffectRef(const IObjectProperties& props);
  void ReadFontRef(const IObjectProperties& props);
  static IShapeFill GetShapeFill(int32_t index, const TDrawingColor& color, const IShapeFill& current,
                                 bool forceNoFill, bool isHidden);
  static TFormattingType GetFormattingType(int32_t index);
  // --- non-visual properties ---
  // The non-visual block of each object kind. The kind-specific element of
  // shapes and groups, a connector's locks, and "nvPr" are kept whole as
  // XML.
  void ReadNvSpPr(const IObjectProperties& props);
  void ReadNvCxnSpPr(const IObjectProperties& props);
  void ReadCNvCxnSpPr(const IObjectProperties& props);
  TShapeConnector ReadConnection();
  void ReadNvPicPr(const IObjectProperties& props);
  void ReadCNvPicPr(const IObjectProperties& props);
  void ReadCNvPicPr_ExtLst(const IObjectProperties& props);
  void ReadCNvPicPr_Ext(const IObjectProperties& props);
  void ReadPicLocks(const IObjectProperties& props);
  void ReadAGLocking(const IObjectProperties& props);
  void ReadNvGrpSpPr(const IObjectProperties& props);
  void ReadNvGraphicFramePr(const IObjectProperties& props);
  void ReadCNvGraphicFramePr(const IObjectProperties& props);
  void ReadGraphicFrameLocks(const IObjectProperties& props);
  // "cNvPr": a missing or negative id raises the invalid-file error.
  void ReadCNvPr(const IObjectProperties& props);
  void ReadcNvPr_ExtLst(const IObjectProperties& props);
  // Extensions other than the legacy id's are kept as XML, all of them.
  void ReadcNvPr_Ext(const IObjectProperties& props);
  TDrawingHyperlink ReadHlink();

  // --- shapes, connectors and groups ---
  // Groups nest at most this deep; deeper ones are refused as invalid.
  static constexpr int32_t MaxGroupDepth = 64;
  void ReadSp(const IObjectProperties& props);
  void ReadCxnSp(const IObjectProperties& props);
  // A group with its members ("sp", "cxnSp" and nested "grpSp"); other
  // children are skipped.
  void ReadGrpSp(const IObjectProperties& props);
  // "grpSpPr": the transform; fills, effects and scene kept as XML.
  void ReadGrpSpPr(const IObjectProperties& props);
  // True when the current element is a shape, connector or group, then read.
  bool ReadEG_ObjectChoices(const IObjectProperties& props);

  // --- pictures ---
  // "pic": macro, published flag, picture fill (with the picture's bytes
  // through its relationship), non-visual block, shape properties, style.
  void ReadPic(const IObjectProperties& props);
  // The current "blipFill" (any prefix) as a picture fill. Children of a
  // picture that the model does not interpret are kept as XML, each in its
  // place; extensions of other uri too.
  std::shared_ptr<TBlipFill> ReadBlipFill();
  void ReadBlipFill(TFillStyleList& list);
  // "blip" with the bytes, content type and name of the part it embeds.
  IBlipPtr ReadBlip();
  // The children of a "blip" (`extra` given) or of a photo layer (none:
  // an "extLst" is then kept as a transform like any other child).
  struct TBlipExtensions {
    std::vector<UString> FutureStorage;
    std::unique_ptr<TBlipPhotoLayer> PhotoLayer;
    TSVGBlip SVGBlip;
  };
  std::unique_ptr<TBlipTransformList> ReadBlipTransforms(TBlipExtensions* extra);
  void ReadClrChange(std::vector<std::unique_ptr<TBlipTransform>>& transforms);
  void ReadBlip_ExtLst(TBlipExtensions& extra);
  void ReadImgProps(TBlipExtensions& extra);
  void ReadSvgBlip(TBlipExtensions& extra);
  static TBlipCompression GetBlipCompression(std::u16string_view text);
  std::unique_ptr<TBlipFillTile> ReadTile();
  // Null for a "stretch" without "fillRect".
  std::unique_ptr<TBlipFillStretch> ReadStretch();
  // A shape's DrawingML fragment kept inside a binary file's drawing
  // record: the reader stands in the fragment's package. Fills the
  // properties; adds nothing to any sheet and leaves the anchor alone.
  void ReadDownRevDrawing(const IObjectProperties& props);
  void ReadDownRevAnchor(const IObjectProperties& props);
  // The "anchor" of a form control in a sheet part, in the public 1-based
  // form, measured with the sheet's sizes (no anchor without them).
  void ReadObjectAnchor(IRowColSize* sheetSizes, TControlProperties& control);

  // --- text ---
  // "rPr", "endParaRPr" or "defRPr".
  TDrawingTextProperties ReadRPr();
  static NullableTDrawingUnderlineStyle GetUnderline(std::u16string_view text);
  static NullableTDrawingTextStrike GetStrike(std::u16string_view text);
  static NullableTDrawingTextCapitalization GetCap(std::u16string_view text);
  // A text body ("txBody", or a chart's "rich" or "txPr") into the record;
  // `textProps` (may be null) takes the alignment and rotation of a shape's
  // text. Children of a paragraph that the model does not interpret are
  // kept as XML, all of them, in order.
  void ReadTxBody(TTxPr& txPr, TObjectTextProperties* textProps);
  void ReadBodyPr(TBodyPr& bodyPr, TObjectTextProperties* textProps);
  void ReadP(std::vector<TDrawingTextParagraph>& paragraphs);
  TDrawingParagraphProperties ReadPPr();
  TDrawingTextRun ReadR();
  TDrawingTextRun ReadBr();
  TDrawingTextRun ReadFld();
  UString ReadT();
  static TVZozAlignment GetVAlign(std::u16string_view text);
  static TTextVerticalType GetVerticalText(std::u16string_view text);
  static NullableTDrawingAlignment GetDrawingAlign(std::u16string_view text);
  static TDrawingFontAlign GetDrawingFontAlign(std::u16string_view text);
  static THZozAlignment GetHAlign(const NullableTDrawingAlignment& align);

  // The shape properties of the object, made (with an option list) when absent.
  static TShapeProperties& EnsureShapeOptions(TObjectProperties& props);

  // --- drawing parts ---
  // The workbook the objects join (the one being loaded); without it the
  // objects are still read, but text links and chart references are not.
  TDrawingWorkbook* Workbook = nullptr;
  // Parses a formula text of the sheet (0-based) into tokens; null for a
  // text it refuses. Without it the drawing's own parser is used.
  std::function<std::unique_ptr<TParsedTokenList>(int32_t sheetIndex, const UString& text)> ParseFormula;

  // The drawing part at partUri (a part of the package the reader reads)
  // into the sheet: one object per anchor, added to the sheet's drawing;
  // the box of a comment waiting in the locator goes to its note, and the
  // chart of a chart sheet to the sheet. legacy, comments and idToShape
  // may be null.
  void ReadDrawing(const UString& partUri, TSheet& sheet, int32_t sheetIndex, TLegacyInfo* legacy,
                   TCommentLocator* comments, TXlsxIdToShapeDictionary* idToShape);
  // The same for the part the reader has selected already.
  void ReadDrawingRoots(TSheet& sheet, int32_t sheetIndex, TLegacyInfo* legacy, TCommentLocator* comments,
                        TXlsxIdToShapeDictionary* idToShape);
  void ReadWsDr(TSheet& sheet, int32_t sheetIndex, TLegacyInfo* legacy, TCommentLocator* comments,
                TXlsxIdToShapeDictionary* idToShape);
  void ReadCellAnchor(TSheet& sheet, int32_t sheetIndex, TCellAnchorType kind, TLegacyInfo* legacy,
                      TCommentLocator* comments, TXlsxIdToShapeDictionary* idToShape);
  // The content of one anchor element into props; without a sheet the
  // object gets no anchor. The anchor is 0-based, of the kind read.
  void ReadObjProps(TSheet* sheet, TWorkbookGlobals* globals, TCellAnchorType kind, const IObjectProperties& props);
  // "from" or "to": rows and columns 1-based, 0 where the marker has none.
  void ReadMarker(int32_t& row, int32_t& col, TDrawingCoordinate& rowOff, TDrawingCoordinate& colOff);
  void ReadPos(TDrawingCoordinate& x, TDrawingCoordinate& y);
  void ReadExt(TDrawingCoordinate& cx, TDrawingCoordinate& cy);
  // "absolute", "oneCell", else MoveAndResize.
  static TZozAnchorType GetZozAnchor(std::u16string_view editAs);
  void ReadClientData(const IObjectProperties& props);
  // The object of an anchor: a picture, a graphic frame, or what
  // ReadEG_ObjectChoices takes. False when the element is none of them.
  bool ReadAnchoredObject(const IObjectProperties& props);

  // --- graphic frames ---
  // "graphicFrame": macro, published flag, non-visual block, transform and
  // the graphic (a chart, a slicer or timeline kept as XML, a web
  // extension with its parts) as the object's extension.
  void ReadGraphicFrame(const IObjectProperties& props);
  std::unique_ptr<TXlsxObjectExtension> ReadGraphic();
  std::unique_ptr<TXlsxObjectExtension> ReadGraphicData();
  UString ReadWebExtensionRef();
  std::unique_ptr<TXlsxChartSpace> ReadChart();

  // --- chart user shapes ---
  // The user-shape part of a chart: its anchors into the list and, with a
  // sheet, their objects into the sheet's drawing.
  void ReadChartDrawing(TSheet* sheet, int32_t sheetIndex, const UString& partUri, TChartShapePropsList& list);
  void ReadChartUserShapes(TSheet* sheet, int32_t sheetIndex, TChartShapePropsList& list);
  void ReadChartAnchor(TChartShapeProps& shapeProps, const IObjectProperties& props, bool absolute);
  void ReadCTMarker(double& x, double& y);
  void ReadCTExt(double& cx, double& cy);
  // Chart coordinates: fractions times 4000; ErrExcelInvalid outside 32 bits.
  static TClientAnchor GetAnchor(const TChartShapeProps& shapeProps);
  void AddObjectToChart(TSheet* sheet, int32_t sheetIndex, const IObjectProperties& props,
                        TChartShapeProps& shapeProps);
  // The user-shape part into the drawing of the chart object and the chart
  // space's list. A part the drawing refuses leaves the drawing as it was
  // and no list, marks the shapes incomplete and is reported to the trace:
  // the part kept as read is written back.
  void ReadUserShapesIntoChart(TZozChart& chart, int32_t sheetIndex, const UString& partUri,
                               TXlsxChartSpace& chartSpace);
  // An embedded chart's object is made after its frame has been read: its
  // user shapes wait for it, and are read here when the chart space is the
  // one waiting.
  void ReadPendingUserShapes(TZozChart& chart, int32_t sheetIndex);

 private:
  int32_t FGroupDepth = 0;
  // While one anchor is read: the globals and the chart sheet a graphic
  // frame's chart belongs to.
  TWorkbookGlobals* FFrameGlobals = nullptr;
  TZozChart* FFrameChartSheet = nullptr;
  int32_t FFrameSheetIndex = 0;
  // The chart space of the last frame read whose user shapes wait for its
  // chart object, and their part.
  const TXlsxChartSpace* FPendingUserShapesChart = nullptr;
  UString FPendingUserShapesUri;
  // The number caches of the drawing's charts, shared where equal.
  TXlsxChartNumPointsPool FChartNumbers;
  // While a drawing part is read: the sheet's trees kept as read, where
  // what the part holds but the objects will not is noted (none: it goes
  // to the trace); the local name of the object element of the anchor last
  // read (empty when it held none); the uri of the last graphic data of a
  // kind not read.
  TKeptDrawingList* FKeptDrawings = nullptr;
  UString FAnchoredElement;
  UString FUnreadGraphicUri;
  // The relationship of the last picture read whose bytes could not be had.
  UString FPictureWithoutBytes;
  // Notes `what` (of the part being read) as left out of the objects.
  void LeaveOut(const UString& what);
  // How the notes name an object: its element, name and id as far as the
  // part gave them.
  static UString ObjectWords(const UString& element, const TObjectProperties& props);
  std::unique_ptr<TParsedTokenList> ParseLink(int32_t sheetIndex, const UString& text);
  void LinkText(TSheet& sheet, int32_t sheetIndex, const TObjectProperties& props, TEscherRecord* shape);
};

}  // namespace dedodiv
