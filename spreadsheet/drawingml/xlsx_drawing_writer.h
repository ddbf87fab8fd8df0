#pragma once
// Writing DrawingML values: fills, outlines ("ln" and the elements shaped
// like it), effect lists and effect styles, and the three style lists of a
// theme's format scheme, each list filled up to the three entries the
// schema asks for.
//
// Elements are written with the writer's default prefix. Attributes equal
// to their default are left out; booleans are "1" and "0"; angles are
// written in 1/60000 degree, directions wrapped into one turn and skews
// kept strictly inside -90..90 degrees, as the schema's angle types demand.

#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <optional>
#include <vector>

#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/drawingml/xlsx_sheet_and_id.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "spreadsheet/values/xls_img_type.h"

namespace dedodiv {

class TOpenXmlWriter;
class TDrawingWorkbook;
class TWorkbook;
class TFillStyleList;
class TLineStyleList;
class TEffectStyleList;
class TEscherOPTRecord;
class TEscherBSERecord;
// Drawing parts.
class TSheet;
class ZUzObj;
class TXlsxChartSpace;
class TZozChart;
class TChartShapeProps;
class TChartShapePropsList;
class IFormulaPrintGlobals;
class TPartsAndRelationships;
class TXlsxWebExtension;
enum class TSheetType : uint8_t;

// A web extension's parts to write after the sheets: the part that refers
// to them and the parts as they were read.
struct TXlsxWebExtAndUri {
  UString SourceUri;
  const TPartsAndRelationships* Parts = nullptr;  // borrowed from the workbook

  static TXlsxWebExtAndUri Create(const UString& uri, const TPartsAndRelationships* parts) {
    return TXlsxWebExtAndUri{uri, parts};
  }
};

// A chart part to write after the sheets: its name, its chart and the
// sheet whose drawing holds its frame.
struct TXlsxChartAndUri {
  UString ChartUri;
  TXlsxChartSpace* Chart = nullptr;  // borrowed from the workbook
  TSheetAndId SheetAndId;
  // The part whose relationship names the chart part; the relationship is
  // made when the chart part is written.
  UString SourceUri;

  static TXlsxChartAndUri Create(const UString& uri, TXlsxChartSpace* chart, const TSheetAndId& sheetAndId) {
    return TXlsxChartAndUri{uri, chart, sheetAndId, UString()};
  }
};

class TXlsxDrawingWriter {
 public:
  explicit TXlsxDrawingWriter(TOpenXmlWriter& dataStream) : DataStream(dataStream) {}

  TOpenXmlWriter& DataStream;
  // The workbook being saved: its picture store names the media parts of
  // pictures. Null when only values are written (theme parts, tests).
  const TDrawingWorkbook* xls = nullptr;
  TWorkbook* Workbook = nullptr;

  // The colour element with its transforms, inside the open container.
  void WriteColorDef(const TDrawingColor& color);

  // --- fills ---
  // Nothing for a null fill; "noFill" whatever the fill when `hasFill` is false.
  void WriteFill(const IFillStyle* fill, bool hasFill);
  void WritePatternFill(const TPatternFill& fill);
  void WriteGradientFill(const TGradientFill& fill);
  void WriteGsLst(const TGradientFill& fill);
  void WriteLinGrad(const TDrawingLinearGradient& gradient);
  void WritePathGrad(const TDrawingPathGradient& gradient);
  // Written even when empty; each edge only when not 0.
  void WriteRelativeRect(std::u16string_view name, const TDrawingRelativeRect& rect);
  static std::u16string_view GetPathShadeType(TPathShadeType value);
  static std::u16string_view GetDrawingPattern(TDrawingPattern value);
  static std::u16string_view GetFlip(TFlipMode value);
  static std::u16string_view GetRectAlign(TDrawingRectAlign value);
  // "fillStyleLst" with the fills of the list.
  void WriteFillStyleLst(const TFillStyleList* list);
  // At least three fills; a missing or absent one is the built-in fill (or
  // background fill) of its position.
  void WriteGenericFillStyle(const TFillStyleList* list, bool isBackground);

  // --- lines ---
  // "ln" with the default prefix; in the chart form the element is written
  // even when it stays empty.
  void WriteLn(const ILineStyle* line, bool hasLine, bool chartForm);
  void WriteLn(const ILineStyle* line, bool hasLine, std::u16string_view elementName, std::u16string_view prefix,
               std::u16string_view namespaceUri, bool chartForm);
  // Nothing for an arrow of style None.
  void WriteArrow(std::u16string_view elementName, const TLineArrow& arrow);
  static std::u16string_view GetArrowType(TArrowStyle value);
  static std::u16string_view GetArrowWidth(TArrowWidth value);
  static std::u16string_view GetArrowLen(TArrowLen value);
  static std::u16string_view GetDashing(const NullableTLineDashing& value);
  static std::u16string_view GetLineCap(TLineCap value);
  static std::u16string_view GetCompoundLineStyle(TCompoundLineType value);
  static std::u16string_view GetPenAlign(TPenAlignment value);
  // "lnStyleLst": at least three lines, the built-in ones standing in.
  void WriteLnStyleLst(const TLineStyleList* list);

  // --- effects ---
  void WriteEffectStyle(const IEffectStyle* style, bool omitIfEmpty);
  void WriteEffectProperties(const IEffectProperties* properties);
  void WriteEffectDag(const TEffectContainer& container);
  void WriteEffectLst(const TEffectList& list);
  // Empty for a value outside the table.
  static std::u16string_view GetPresetShadow(TPresetShadowEffectType value);
  static std::u16string_view GetBlendMode(TOverlayBlendMode value);
  // "effectStyleLst": at least three styles, an empty effect list standing in.
  void WriteEffectStyleLst(const TEffectStyleList* list);

  // --- shape properties and style references ---
  // "spPr" of an object as a reader left it (with the writer's current
  // prefix, children with "a"): bwMode, transform, geometry when it has
  // one, fill, line, effects, the children kept as XML, the extension list.
  void WriteSpPr(const TObjectProperties& props);
  // "xfrm" with the rotation, flips, offset and extent of the object, and
  // its child offset and extent when it has them.
  void WriteXfrm(const TObjectProperties& props);
  // "spPr" of a chart element: no bwMode, transform or geometry; the line
  // is written even when empty.
  // With skipIfEmpty an spPr that would hold nothing is left out.
  void WriteChartSpPr(const TObjectProperties& props, bool skipIfEmpty = false);
  // "c15:spPr" of the 2012 chart extension: the kept geometry XML, else the
  // geometry.
  void WriteC15ChartSpPr(const TObjectProperties& props);
  // Nothing unless the flag is set, a hidden line or fill is there, or
  // extensions were kept.
  void WriteSpPrExtLst(bool shadowObscured, const IShapeLine& line, const IShapeFill& fill,
                       const std::vector<UString>* keptExtensions = nullptr);
  void WriteShadowObscured(bool value);
  void WriteHiddenFill(const IShapeFill& fill);
  void WriteHiddenLine(const IShapeLine& line);
  // A fill style other than none that the shape does not show.
  static bool HasHiddenFill(const IShapeFill& fill);
  // A line style that the shape does not show.
  static bool HasHiddenLine(const IShapeLine& line);
  // Empty for Color and Automatic, which are not written.
  static std::u16string_view GetBWMode(TBwMode mode);

  // A preset geometry (it has a name) or a custom one; a null geometry is
  // written as the rectangle preset.
  void WriteGeom(const IShapeGeom& geom);
  void WritePrstGeom(const TShapeGeom& geom);
  void WriteAvLst(const TShapeGeom& geom);
  void WriteCustGeom(const TShapeGeom& geom);
  void WriteGdLst(const TShapeGeom& geom);
  void WriteAhLst(const TShapeGeom& geom);
  void WriteCxnLst(const TShapeGeom& geom);
  void WriteRect(const TShapeGeom& geom);
  void WritePathLst(const TShapeGeom& geom);
  // One "gd" per named guide.
  void WriteGuides(const TShapeGuideList& list);
  void WriteGuide(const IShapeGuide& guide);
  void WriteAdjustHandle(const TShapeAdjustHandle& handle);
  void WriteCxn(const TShapeConnection& connection);
  void WritePath(const TShapePath& path);
  void WriteBezPoints(const TShapeActionBezierTo& action);
  void WritePos(std::u16string_view elementName, const TShapePoint& point);
  static std::u16string_view GetPathFill(TPathFillMode mode);

  // "style" of an object: only when it has all four references.
  void WriteStyle(const TObjectProperties& props);
  void WriteStyle(const IShapeLine& line, const IShapeFill& fill, const IShapeEffects& effects,
                  const std::shared_ptr<TShapeFont>& font);
  void WriteLnRef(const TShapeLine& line);
  void WriteFillRef(const TShapeFill& fill);
  void WriteEffectRef(const TShapeEffects& effects);
  void WriteFontRef(const TShapeFont& font);
  static std::u16string_view GetFontIdx(TFontScheme scheme);

  // --- non-visual properties ---
  // "cNvPr": id and name always, description, title and hidden when set; a
  // control of a transitional file gets its legacy shape id; the two
  // hyperlinks when not empty; the kept extension XML inside "extLst".
  void WriteCNvPr(int64_t id, const UString& name, const UString& descr, bool hidden, const UString& title,
                  const TDrawingHyperlink& hlinkClick, const TDrawingHyperlink& hlinkHover, const UString& keptExt,
                  bool isControl);
  // The name of an object without one, before its id: "Object" for a
  // control or OLE object shown as a picture, the shape type of an Office
  // drawing, else the object type.
  static UString GetObjName(TObjectType objectType, TShapeType shapeType, bool isControlOrOle);
  // A hyperlink element with its relationship to the address; nothing for
  // a link without address.
  void WriteDrawingHLink(std::u16string_view elementName, const TDrawingHyperlink& link);
  // "cNvSpPr": a comment's is a text box with locked arrowheads.
  void WriteCNvSpPr(bool isComment);
  void WriteCNvGraphicFramePr(bool locked);
  // The blocks of an object as a reader left it, with its id and name
  // (made from its kind when it has none) as given.
  void WriteNvSpPr(const TObjectProperties& props, int64_t id, const UString& name, bool isComment);
  void WriteNvCxnSpPr(const TObjectProperties& props, int64_t id, const UString& name);
  void WriteNvPicPr(const TObjectProperties& props, int64_t id, const UString& name);
  // The camera tool of a camera picture: the cells it shows and its legacy shape.
  void WriteCameraTool(const TObjectProperties& props);
  void WriteNvGrpSpPr(const TObjectProperties& props, int64_t id, const UString& name);
  void WriteNvGraphicFramePr(const TObjectProperties& props, int64_t id, const UString& name);
  void WriteCNvPr(const TObjectProperties& props, int64_t id, const UString& name);

  // --- shapes, connectors and groups ---
  // The macro, published flag and (with textLink) text link of an object's
  // element: those the file stated, and for an object made in code those
  // that are set.
  void WriteObjectAttributes(const TObjectProperties& props, bool textLink);
  // An object as a reader left it, with the id and name it was read with:
  // "sp" (macro, published flag, text lock, text link, non-visual block,
  // shape properties, style, text body) or "cxnSp".
  void WriteShape(const TObjectProperties& props, bool keptXml);
  // "grpSp" with its members in order.
  void WriteGroup(const TObjectProperties& props, bool keptXml);
  // A shape, connector or group; false for any other object.
  bool WriteEG_ObjectChoice(const TObjectProperties& props, bool keptXml);

  // --- pictures ---
  // Before each part that may hold pictures: no picture relationship made
  // from it yet.
  void InitImages();
  // "pic" of an object as a reader left it: non-visual block, picture fill
  // (its media part shared with equal pictures), shape properties.
  void WritePic(const TObjectProperties& props);
  // The content of an open "blipFill".
  void WriteBlipFill(const TBlipFill& fill);
  // A picture's own "blipFill" with the current prefix, its content with "a".
  void WriteDrawingBlipFill(const TBlipFill& fill);
  void WriteBlip(const IBlip& blip);
  void WriteBlipTransforms(const TBlipTransformList* list);
  void WriteTile(const TBlipFillTile& tile);
  void WriteStretch(const TBlipFillStretch& stretch);
  // Empty for None.
  static std::u16string_view GetCompressionState(TBlipCompression value);
  // The picture fill of a picture shape from its property table: the
  // store's picture by position, its crop as source rectangle, stretched.
  static std::shared_ptr<TBlipFill> GetBlipFill(const TEscherOPTRecord& opt);
  static NullableTDrawingRelativeRect GetSrcRect(const TCropArea& crop);
  static double GetCrop(int32_t value);
  // Unknown raises the invalid-file error; GetContentTypeOrEmpty gives ""
  // for it instead.
  static UString GetContentType(TXlsImgType type);
  static UString GetContentTypeOrEmpty(TXlsImgType type);
  // ".png" and the like for the picture content types, else empty.
  static std::u16string_view GetDefaultExt(std::u16string_view contentType);
  // "image<n><ext>", or "hdphoto<n>.wdp" for an HD photo.
  static UString GetMediaFileName(std::u16string_view contentType, int32_t number);
  // The media folder beside the folder of `baseUri`, with the prefix before it.
  static UString GetMediaUri(const UString& baseUri, const UString& fileName, std::u16string_view prefix);
  // The media part of the number as seen from the current part.
  UString GetBlipFileName(std::u16string_view contentType, int32_t number) const;
  // The relationship attribute ("embed", or "id" for WriteBlipDataId) of a
  // picture from the current part, and its media part: a store picture
  // (`storePos` 1 or more) by its number; any other by its bytes, one
  // part for equal bytes across the save. A picture without content type
  // takes the one of its bytes, else the save stops with the invalid-image
  // error. The last form gives the media part's name (legacy drawings
  // name it in an attribute of their own).
  void WriteBlipData(const UString& contentType, int32_t storePos, const TBytes& data, bool writeAttribute);
  void WriteBlipDataId(const UString& contentType, int32_t storePos, const TBytes& data, bool writeAttribute);
  UString WriteBlipData(const UString& contentType, int32_t storePos, const TBytes& data, bool writeAttribute,
                        std::u16string_view attributeName);
  // Pictures are told apart by their length and SHA-256 digest, so that
  // the store's pictures left in their package are not read to compare them
  // and no picture is held a second time as a key.
  using TPictureKey = std::pair<int64_t, std::array<uint8_t, 32>>;
  static TPictureKey PictureKey(const TBytes& data);
  bool ImageExists(const TPictureKey& key, int32_t& number) const;
  // The store's pictures by their bytes, numbered from 1, once per save;
  // of equal pictures the first keeps its number. A picture left in its
  // package whose digest was not taken waits by its length until a picture
  // of that length is looked for (TakeLeftStoreImages), so that a save
  // reads none of them only to name pictures of other lengths.
  void FillExtraImages();
  void TakeLeftStoreImages(int64_t size);
  std::multimap<int64_t, int32_t> LeftStoreImages;
  // The last number given to a picture outside the store: starts after the
  // workbook's stored pictures, raised before the first use when it is lower.
  int32_t ExtraImageFileId = 0;
  std::map<TPictureKey, int32_t> ExtraImages;
  std::unordered_set<UString> ImageRelsInSheet;
  // Set by the workbook's save: a store picture gets its media part with the
  // first drawing naming it (else the parts are left to the caller).
  bool WritesStoreMedia = false;
  // The media part each picture number was given in this save: its own
  // name unless a part of the package held it already.
  std::map<int32_t, UString> MediaUris;
  UString MediaUriOf(std::u16string_view contentType, int32_t number);
  // The workbook's store picture of a 1-based number, and its bytes; none
  // outside the store.
  const TEscherBSERecord* StoreEntry(int32_t number) const;
  TBytes StorePictureBytes(int32_t number) const;

 private:
  int32_t StoredPictureCount() const;
  bool FExtraImagesReady = false;
  bool FExtraImagesFilled = false;

 public:

  // --- drawing parts ---
  // Prints the formulas of objects (text links, macros) and charts; none:
  // they are left out.
  IFormulaPrintGlobals* Print = nullptr;
  // The part name of drawing number n.
  static UString GetDrawingUri(int32_t drawingNumber);
  // The drawing part of the sheet, related from the sheet's part (none:
  // no relationship is made).
  void WriteDrawing(TSheet& sheet, int32_t drawingNumber, const UString& sheetUri);
  // The root element and every object of the sheet, into the part the
  // writer has open.
  void WriteDrawingDocument(TSheet& sheet, int32_t drawingNumber);
  // Whether an object goes into the drawing part (by the kind of its
  // client data); no client data is never saved.
  static bool DrawingMustBeSaved(TSheetType sheetType, const ZUzObj* obj, const TEscherOPTRecord* opt,
                                 bool isStrict);
  // A marker from a 1-based row and column; ERangeError when they are not
  // at least 1.
  void WriteMarker(std::u16string_view elementName, std::u16string_view prefix, int32_t row, int32_t col,
                   const TDrawingCoordinate& rowOff, const TDrawingCoordinate& colOff);
  void WriteActualDrawing(const TSheetAndId& sheetAndId);
  void WriteSheetChartDrawing(const TSheetAndId& sheetAndId);
  // One object with its 1-based anchor, in the anchor element of its kind.
  void WriteOneActualDrawing(const TClientAnchor& anchor, const TSheetAndId& sheetAndId, TEscherOPTRecord& opt);
  // Controls, camera pictures and OLE objects stand in an a14 choice with
  // an empty fallback; true when the wrapper was opened.
  bool WriteStartAlternateContent(TSheetType sheetType, TEscherOPTRecord& opt);
  void WriteEndAlternateContent(bool wrapped);
  void WriteAbsoluteAnchor(const TClientAnchor& anchor, const TSheetAndId& sheetAndId, TEscherOPTRecord& opt);
  void WriteOneCellAnchor(const TClientAnchor& anchor, const TSheetAndId& sheetAndId, TEscherOPTRecord& opt);
  void WriteTwoCellAnchor(const TClientAnchor& anchor, const TSheetAndId& sheetAndId, TEscherOPTRecord& opt);
  // The start of the anchor element with its markers, position and extent;
  // with the object's records, as the file said them while the anchor is
  // the one read.
  void WriteStartAbsoluteAnchor(const TClientAnchor& anchor, TSheet& sheet, const TEscherOPTRecord* opt = nullptr);
  void WriteStartOneCellAnchor(const TClientAnchor& anchor, TSheet& sheet, const TEscherOPTRecord* opt = nullptr);
  void WriteStartTwoCellAnchor(const TClientAnchor& anchor, TSheet& sheet, const TEscherOPTRecord* opt = nullptr);
  // What an anchor element states, in EMU: markers (rows and columns from
  // 1), position and extent; the rectangle is the object's place on the
  // sheet, measured the way the markers are.
  struct TAnchorValues {
    int32_t Row1 = 1, Col1 = 1, Row2 = 1, Col2 = 1;
    int64_t RowOff1 = 0, ColOff1 = 0, RowOff2 = 0, ColOff2 = 0;
    int64_t X = 0, Y = 0, Cx = 0, Cy = 0;
    // A two-cell anchor read with "editAs" naming the default.
    bool StatesEditAs = false;
    // The edit mode a control's drawing shape named beside the place its
    // legacy shape gave, while the control stays there.
    std::optional<TZozAnchorType> EditAs;
  };
  // Of an anchor (1-based): the values read from the file while the
  // object's anchor is still the one they made, else measured from the
  // anchor against the sheet's sizes. The rectangle of a cell anchor is
  // measured only when asked for.
  TAnchorValues AnchorValues(const TClientAnchor& anchor, TSheet& sheet, const TEscherOPTRecord* opt,
                             bool withRectangle = false);
  // Empty for MoveAndResize, the schema's default.
  static std::u16string_view GetZozAnchor(TZozAnchorType anchorType);
  void WriteClientData(bool locked, bool printable);
  void WriteEG_ObjectChoices(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt, const ZUzObj* obj);
  void WriteComment(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt);
  // "pic" of a picture from its records, with its picture fill.
  void WritePicture(TSheet& sheet, TEscherOPTRecord& opt);
  void WriteActiveXDrawing(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt);
  void WriteOfficeDrawing(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt, const ZUzObj* obj);
  // The shape's text holds XML this writer does not interpret.
  static bool ShapeNeeds2010(const TEscherOPTRecord& opt);
  // A group from its records: its own shape, then its members in order.
  void WriteGroup(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt, const ZUzObj* obj);
  // The description of an object as its records hold it, in the form the
  // object writers take: shape id as its id, transform from its child
  // anchor (and its own space for a group).
  IObjectProperties DescribeFromRecords(TSheet& sheet, TEscherOPTRecord& opt);
  // The look the object's shape was read with, given to its description
  // while the shape table's look is still the one made of it (entries);
  // else what the table does not hold of it.
  static void GiveLookAsRead(const TXlsxLookAsRead& look, const TBytes& entries, const TEscherOPTRecord& opt,
                             TObjectProperties& props);

  // --- graphic frames ---
  // Chart parts, named when their frame is written and written after the
  // sheets by WriteCharts, in this order.
  std::vector<TXlsxChartAndUri> PendingCharts;
  int32_t ExtraChartDrawingFileId = 0;
  void WriteChartOrExtension(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt, const ZUzObj* obj);
  void WriteSheetChart(const TSheetAndId& sheetAndId, TZozChart& chartSheet);
  void WriteGraphic(const TSheetAndId& sheetAndId, const ZUzObj* obj, TZozChart* chartSheet);
  // A chart's reference: its part is named and queued now.
  void WriteChartDef(const TSheetAndId& sheetAndId, TXlsxChartSpace* chart);
  // The queued chart parts; print names the sheets for the references.
  void WriteCharts(IFormulaPrintGlobals* print);

  // --- chart user shapes ---
  // The part name of chart drawing number n.
  static UString ChartDrawingName(int32_t number);
  // The user-shape part of a chart: one anchor per entry whose shape the
  // drawing holds and saves.
  void WriteChartDrawing(const TSheetAndId& sheetAndId, int32_t number, const TChartShapePropsList& list);
  // The same under the part name given.
  void WriteChartDrawing(const TSheetAndId& sheetAndId, const UString& partUri, const TChartShapePropsList& list);
  void WriteActualChartDrawing(const TSheetAndId& sheetAndId, const TChartShapeProps& shapeProps, int32_t index);
  void WriteChartAnchorCoord(std::u16string_view elementName, double value);
  // The user shapes a chart's part is written from: the entries of the list
  // fitted to the shapes the chart's drawing holds. None when the
  // userShapes element and part kept as read go back instead: the shapes
  // did not change since they were read, or could not all be read (what
  // changed is then reported as left out), or there are none.
  static std::unique_ptr<TChartShapePropsList> UserShapesToWrite(const TXlsxChartSpace& chart);

  // --- text ---
  // The run properties element: "rPr" and "endParaRPr" deferred (left out
  // when empty), "defRPr" at once.
  void WriteRpr(std::u16string_view elementName, const TDrawingTextProperties& props, bool deferred);
  void WriteRprAtts(const TDrawingTextProperties& props);
  void WriteRprElements(const TDrawingTextProperties& props);
  static std::u16string_view GetUnderline(TDrawingUnderlineStyle value);
  static std::u16string_view GetStrike(TDrawingTextStrike value);
  static std::u16string_view GetCap(TDrawingTextCapitalization value);
  // Chart form: nothing for an empty record; the element with the writer's
  // current prefix, its children with "a".
  void WriteTxBody(std::u16string_view elementName, const TTxPr& txPr, bool keptXml);
  // A shape's "txBody" from the text it was read with: its "bodyPr" as read
  // when there is one.
  void WriteShapeTxBody(const TTxPr& txPr, bool keptXml);
  void WriteBodyPr(const TBodyPr& bodyPr);
  // "bodyPr" of a shape from its options (wrap, insets, anchor, autofit),
  // the vertical alignment and rotation code of its text object, and the
  // overflows stored with it (clip when none). Insets come from the options
  // when the shape uses its own margins, else the built-in narrow ones.
  void WriteShapeBodyPr(const TShapeOptionList& options, TVZozAlignment vAlign, int32_t rotationCode,
                        bool useTextMargins, std::optional<TTextVertOverflow> vertOverflow,
                        std::optional<TTextHorzOverflow> horzOverflow);
  void WriteLstStyle(const UString& xml);
  // One empty paragraph for a text without paragraphs.
  void WritePs(const TDrawingRichString& text, bool keptXml);
  void WritePpr(const TDrawingParagraphProperties& props);
  void WriteR(const TDrawingTextRun& run);
  static std::u16string_view GetTextVertOverflow(TTextVertOverflow value);
  static std::u16string_view GetTextHorzOverflow(TTextHorzOverflow value);
  static std::u16string_view GetVerticalText(TTextVerticalType value);
  static std::u16string_view GetAnchorFromVAlign(TVZozAlignment value);
  static std::u16string_view GetDrawingAlign(TDrawingAlignment value);
  static std::u16string_view GetDrawingFontAlign(TDrawingFontAlign value);

  // --- web extensions ---
  // The frame in a Choice that needs web extensions, with the object's
  // picture as the Fallback (empty when it has none).
  void WriteWebExtension(const TSheetAndId& sheetAndId, TEscherOPTRecord& opt, const ZUzObj* obj);
  // "webextensionref": the relationship id is reserved now and made when
  // the parts are written.
  void WriteWebExtension(const TXlsxWebExtension& extension);
  // The web extensions' parts, as they were read, related from the parts
  // that name them.
  void WritePendingWebExtensions();
  std::vector<TXlsxWebExtAndUri> PendingWebExtensions;
};

}  // namespace dedodiv
