#pragma once
// The one writer object of an xlsx save: it turns the workbook model into the
// parts of an Open XML package through a package writer, one operation per
// part (and per piece of a part). The writer holds no state between saves;
// everything it reads comes from the workbook and its globals, and nothing
// it is given is owned.
//
// `Save` writes every part in one fixed order: the workbook part first (it
// reserves the relationship ids of the parts it names before they exist),
// then shared strings, the sheet parts each followed by its own related
// parts, styles, theme and the workbook-level parts. Part writers whose
// model is not held yet have bodies that write nothing
// (xlsx_parts_pending.cpp).

#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/apivalues/image_properties.h"
#include "spreadsheet/values/table_formula.h"

namespace dedodiv {

class TOpenXmlWriter;
class TOpenXmlNamespaces;
class TDrawingWorkbook;
class IRowColSize;
class TWorkbook;
class TWorkbookGlobals;
class TNameRecord;
class TFileProps;  // the document properties (workbook object)
class TSSTEntry;
class TXFRecord;
class TXFRecordList;
class TStyleRecord;
class TDXFRecord;
class TXlsxTableStyleRecord;
class TPaletteRecord;
class TWindow1Record;
class TSheet;
class TNoteRecord;
class TNoteAuthorList;
class TObjectProperties;
class TDrawing;
class IFillStyle;
class TDrawingColor;
struct TClientAnchor;
struct TSheetRelationship;
struct THeaderOrFooterPicture;
enum class TObjectType : int32_t;
class TColInfo;
class TWindow;
class TSheetSelection;
class TPaneRecord;
class TPageSetup;
class TPlsRecord;
class TXlsxTableList;
class TPartsAndRelationships;
class TEscherOPTRecord;
class THLinkRecord;
class TCoreFileProps;
class TSupBookRecord;
struct TXlsxQueryTable;
class TXlsxQueryTableList;
class TTableSingleCellList;
class TCustomDataStorage;
class TXmlMap;
struct TXlsxKeptParts;
class IPageBreakList;
class TDataValidation;
class TXlsxPivotCache;
class TXlsxPivotCacheList;
class TDataValidationList;
struct TDvFormula;
struct TDataValidationInfo;
struct TXlsCellRange;
class TCellAddress;
enum class TDataValidationDataType : int32_t;
enum class TDataValidationConditionType : int32_t;
enum class TDataValidationImeMode : int32_t;
enum class TDataValidationIcon : int32_t;
enum class TPanePosition : int32_t;
struct TZozApplyCellAlignment;
enum class TTableStyleType : int32_t;
class TXlsxTable;
class TXlsxTableList;
struct TXlsxTableColumn;
class TFutureStorage;
class TXlsxDrawingWriter;
class TWorkbookPrintGlobals;
struct TXlsxAutoFilter;
struct TXlsxQueryTable;
struct TTableTotalFormula;
struct TTableColumnXmlProp;
struct TTableStyleInfo;
enum class TTableType : int32_t;
enum class TTableTotalsRowFunction : int32_t;

// How many related parts of each kind a save has written so far; the sheet
// writers count up before naming the next part, so numbers start at 1 and
// run across the workbook.
struct TPartNameCount {
  int32_t Pivot = 0;
  int32_t Query = 0;
  int32_t Timeline = 0;
  int32_t Controls = 0;
  int32_t Slicer = 0;
  int32_t Table = 0;
  int32_t TableSingleCell = 0;

  static TPartNameCount Create() { return {}; }
};

// One control of a sheet whose control-properties part is still to be
// written: the parts kept from the file read, or the shape options of a form
// control made in the model, with the name the sheet body gave its
// control-properties part. Neither pointer is owned.
struct TControlSaveInfo {
  const TPartsAndRelationships* Parts = nullptr;
  const TEscherOPTRecord* Opt = nullptr;
  UString Uri;

  static TControlSaveInfo Create(const TPartsAndRelationships* parts, const TEscherOPTRecord* opt,
                                 UString uri = UString()) {
    return {parts, opt, std::move(uri)};
  }
};

// What the workbook object decides for a save, read by the workbook part.
// The workbook object fills it before the save; the defaults are those of
// a new workbook.
struct TXlsxWorkbookSaveSettings {
  bool StrictOpenXml = false;
  // Formulas changed since their results were computed.
  bool NeedsRecalc = false;
  TFullRecalcOnLoadMode FullRecalcOnLoadMode = TFullRecalcOnLoadMode::Automatic;
  bool FullRecalcOnLoad = false;
  // Compatibility checking is written only when forced.
  bool ForceUseCheckCompatibility = false;
  // The workbook's code name as the xlsx file version gave it.
  UString CodeName07;
  // The file is saved with a password to open it.
  bool HasOpenPassword = false;
};

class TXlsxRecordWriter : public TDedoDivObject {
 public:
  // `xls` gives fonts of rich-text runs and the workbook settings; it may be
  // null (runs are then written with the default font).
  TXlsxRecordWriter(TOpenXmlWriter& DataStream, const TDrawingWorkbook* xls, TWorkbook& Workbook,
                    TFileProps* FileProps, bool ConvertIndexedColorsToRGB);

  // The whole package, in its fixed order. Before writing, the workbook is
  // prepared for saving and shared strings nothing refers to any more are
  // dropped (both change the model for good). The relationship parts and
  // the content types are written by the package writer's Finish, which
  // the caller runs after Save; a failure leaves the package unfinished.
  // `macroEnabled` and `isTemplate` choose the workbook part's content type
  // (xlsm and xltm are macro-enabled, xltx and xltm templates); macro parts
  // are written only with `macroEnabled`.
  ~TXlsxRecordWriter() override;

  void Save(bool macroEnabled, bool isTemplate);

  TWorkbookGlobals& Get_Globals() const;

  // The shared strings part, when the table holds a string.
  void WriteSST();
  // The "si" elements of the entries, then the table's kept XML.
  void WriteActualSST(const std::vector<TSSTEntry*>& entries);
  void WriteSi(const TSSTEntry& entry);
  void WriteSST_ExtLst();

  // The styles part, which every package has.
  void WriteStyles();
  void WriteActualStyles();
  void WriteNumFmts();
  void WriteNumFmt(int32_t id, const UString& formatCode);
  void WriteFonts();
  // Readers take the first two fills of a package as no fill and the 12.5%
  // grey pattern whatever they hold: a workbook whose fills stand otherwise
  // (made from an .xls) gets those two written first and its own after them.
  void WriteFills();
  void WriteBorders();
  // The style format each named style is written with: one style format
  // per named style, as readers of a package take it. A style that shares
  // its format with an earlier one, or names one the workbook does not
  // have, gets a copy written after the workbook's own style formats.
  struct TNamedStyleXfs {
    // By style index: the xfId written, -1 for a style left out.
    std::vector<int32_t> XfOfStyle;
    // The style formats the copies are made of, in the order written.
    std::vector<int32_t> CopiesOf;
  };
  TNamedStyleXfs NamedStyleXfs() const;
  void WriteCellStyleXfs();
  void WriteCellXfs();
  void WriteXFS(std::u16string_view name, const TXFRecordList& list, bool isStyle);
  void WriteXF(const TXFRecord& xf, bool isStyle);
  void WriteXFAttrs(const TXFRecord& xf, bool isStyle);
  void WriteLinkedStyle(const TLinkedStyle& linked, bool isStyle);
  // Font index of the model (no font 4) as an index of the fonts list.
  int32_t FixFont4(int32_t fontIndex) const;
  void WriteAlignment(const TZozCellAlignment& alignment, const TZozApplyCellAlignment& apply);
  void WriteProtection(const TZozProtection& protection, const TZozProtection& forced);
  void WriteCellStyles();
  void WriteStyle(const TStyleRecord& style, int32_t xfId);
  void WriteDxfs();
  void WriteDXF(const TDXFRecord& dxf);
  void WriteTableStyles();
  void WriteTableStyle(const TXlsxTableStyleRecord& style);
  void WriteTableStyleElement(TTableStyleType type, int32_t size, int32_t dxf);
  static UString GetStyleElementType(TTableStyleType type);
  void WriteColors();
  void WriteIndexedColors(const TPaletteRecord& palette);
  void WriteIndexedColor(uint32_t argb);
  void WriteMRUColors();
  void WriteStyles_ExtLst();

  // --- The workbook part ---
  TXlsxWorkbookSaveSettings WorkbookSettings;
  // The part, with the content type the two flags choose.
  void WriteWorkbook(bool macroEnabled, bool isTemplate);
  void WriteActualWorkbook();
  void WriteFileVersion();
  void WriteFileSharing();
  void WriteWorkbookPr();
  void WriteWorkbookProtection();
  void WriteBookViews();
  void WriteBookView(const TWindow1Record& window);
  void WriteBoundSheets();
  void WriteBoundSheet(int32_t position, uint32_t sheetId);
  void WriteExternalReferences();
  // Every name of the list in list order, but a filter range of a sheet
  // without autofilter; each through WriteDefinedName.
  void WriteDefinedNames();
  // Nothing for an add-in name, a name whose formula prints empty, or a name
  // local to a sheet that is not written; localSheetId counts written sheets.
  void WriteDefinedName(const TNameRecord& name);
  // Whether the 0-based sheet exists and has an autofilter.
  bool HasAutoFilter(int32_t sheet) const;
  void WriteCalcPr();
  void WriteCalcId();
  void WriteWorkbook_ExtLst();
  // The key under which the workbook part refers to the sheet at a 1-based
  // position before the sheet part has a name; it can be no part name.
  static UString SheetRelationshipKey(int32_t position);
  // The position among the written sheets (sheets of kind Other are not
  // written) of a sheet at a 0-based model position.
  int32_t WrittenSheetPosition(int32_t position) const;

  // --- The sheet parts ---
  // Every sheet but those of kind Other, each followed by its related parts.
  void WriteSheets();
  // Per cell format: whether its number format shows a date or a time.
  // Only strict packages need it (dates are then written as text); empty
  // otherwise.
  std::vector<bool> PreLoadFormatHasDate() const;
  // One sheet part at a 1-based position. `vmlParts` numbers the VML parts
  // as they are written, `vmlRefs` as the bodies refer to them; both and
  // `partCount` run across the workbook.
  void WriteSheet(TSheet& sheet, int32_t sheetPosition, int32_t& vmlParts, int32_t& vmlRefs,
                  TPartNameCount& partCount, std::span<const bool> formatHasDate);
  void WriteRelatedParts(TSheet& sheet, int32_t sheetPosition, int32_t& vmlParts,
                         const TSheetRelationship& sheetRel, const TNoteAuthorList* authors,
                         TPartNameCount& partCount, const std::vector<TControlSaveInfo>& controls);
  // Whether the sheet needs a drawing part.
  bool HasDrawings(TSheetType kind, const TSheet& sheet, bool hasComments) const;
  // --- Drawings and sheet parts kept as read (xlsx_kept_drawings_io.cpp) ---
  // Whether the sheet at a 0-based position has a part in the package: every
  // kind but Other, and an Other sheet kept whole (a chart sheet).
  bool IsWrittenSheet(int32_t position) const;
  // Whether the sheet writes a drawing kept as read: it holds one, and its
  // objects cannot be saved in its place.
  bool HasKeptDrawing(const TSheet& sheet) const;
  // Whether the sheet's objects are saved in place of its kept drawing:
  // always when they hold the whole of it; when they changed after the
  // load, also when they lack a related part (traced as left out); never
  // when the load could not read the drawing into them or the sheet's
  // controls and embedded objects name its shapes.
  bool WritesChangedObjects(const TSheet& sheet) const;
  // Why a sheet whose objects changed still writes its kept drawing (for the
  // trace); empty when nothing keeps it.
  UString ChangedObjectsKeptBecause(const TSheet& sheet) const;
  // Whether the sheet's drawing objects need a drawing part written from
  // the drawing model: the sheet writes no kept drawing, and holds an
  // object a drawing part takes (or is a chart sheet).
  bool HasModelDrawing(const TSheet& sheet) const;
  // The name of the model's drawing part of the sheet at a 1-based
  // position, chosen when the sheet body refers to it: the position's own
  // unless a part of the package holds it already.
  UString ModelDrawingUri(int32_t sheetPosition);
  // The writer of the model's drawing parts, shared by every sheet of the
  // save (picture numbers, pending charts).
  TXlsxDrawingWriter& DrawingWriter();
  // The sheet body's "drawing" naming the first kept drawing.
  void WriteKeptDrawingRef(const TSheet& sheet);
  // A sheet of kind Other: its kept part with its related parts and its
  // drawings, related from the workbook part in its place; without a kept
  // part the sheet is left out, and the trace says so.
  void WriteKeptSheet(TSheet& sheet, int32_t sheetPosition);
  int32_t SheetIndexOf(const TSheet& sheet) const;
  void WriteControlParts(TSheet& sheet, const UString& sheetUri, const std::vector<TControlSaveInfo>& controls,
                         int32_t& controlsCounter);
  static UString GetCtrlPropUri(int32_t n);
  // The key under which a sheet refers to a control-properties part.
  static UString CtrlPropRelationshipKey(const UString& partUri);
  // --- Controls and embedded objects of the sheet body (xlsx_controls_writer.cpp) ---
  // What the sheet's drawing objects give its "controls" and "oleObjects"
  // (groups entered): ActiveX controls with their parts, form controls,
  // embedded objects. All false for a sheet whose drawing is written as
  // read, which carries these elements as read.
  void CheckActiveXAndForms(const TSheet& sheet, bool& hasActiveX, bool& hasForms, bool& hasOle) const;
  // The objects of a sheet whose drawing is written from them that a VML
  // drawing shows too (form controls, embedded objects, ActiveX controls,
  // camera pictures): their shape ids, and each as a VML shape.
  std::vector<int32_t> LegacyShapeIdsOfObjects(const TSheet& sheet) const;
  void WriteObjectsAsLegacyShapes(TSheet& sheet);
  // Whether the sheet has a VML drawing: notes, legacy shapes, or such
  // objects.
  bool NeedsLegacyDrawing(const TSheet& sheet) const;
  // --- The connections part ---
  // The kept text of the workbook's connections, when there is one.
  void WriteConnections();

  // --- Pivot caches and pivot tables ---
  // "pivotCaches" of the workbook part: each cache a pivot table uses, with
  // the name of the part it gets in this save.
  void WritePivotCaches();
  void WriteOnePivotCache(TXlsxPivotCacheList& caches, int32_t& counter, bool timeline);
  // The cache definition parts the workbook part named, marked for refresh.
  void WritePivotCacheParts();
  void WriteOnePivotCachePart(TXlsxPivotCache& cache);
  // The pivot table parts of a sheet, related from the sheet part; the
  // counter numbers them across the workbook.
  void WritePivotTableParts(TSheet& sheet, const UString& sheetUri, int32_t& pivotCounter);

  // --- The body of a sheet part ---
  // Every child of the sheet's root element the model holds something for.
  // `formatHasDate[xf]` tells which cell formats show dates (may be empty);
  // `authors` are the sheet's note authors (none or empty: no notes);
  // `controls` receives the controls whose parts are still to be written;
  // `vmlRefs` numbers the VML parts the body refers to.
  void WriteActualSheet(TSheet& sheet, int32_t sheetPosition, const TNoteAuthorList* authors,
                        std::vector<TControlSaveInfo>& controls, std::span<const bool> formatHasDate,
                        int32_t& vmlRefs, TPartNameCount& partCount);
  void WriteSheetPr(const TSheet& sheet);
  void WriteActualSheetPr(const TSheet& sheet);
  void WriteDimension(const TSheet& sheet);
  void WriteSheetViews(const TSheet& sheet);
  void WriteSheetView(bool isChart, const TWindow& window, int32_t index);
  void WritePane(const TWindow& window);
  void WriteSelection(const TSheetSelection& selection, TPanePosition pos, const TPaneRecord* pane);
  static UString GetPanePos(TPanePosition pos);
  void WriteSheetFormatPr(const TSheet& sheet);
  void WriteCols(const TSheet& sheet);
  void WriteOneColumn(int32_t defaultWidth, const TColInfo& run, int32_t min, int32_t max);
  void WriteSheetData(const TSheet& sheet, std::span<const bool> formatHasDate);
  void WriteSheetProtection(const TSheet& sheet);
  void WriteProtectedRanges(const TSheet& sheet);
  // The sheet's autofilter, when its range lies inside the sheet, with the
  // children kept from load (criteria and sort state included).
  void WriteAutoFilter(const TSheet& sheet, int32_t sheetPosition);
  void WriteMergeCells(const TSheet& sheet);
  // The conditional formats of the sheet's store: the body's elements, or
  // with `is2010` the elements of the extension entry
  // (xlsx_cond_fmt_writer.cpp).
  void WriteConditionalFormatting(const TSheet& sheet, bool is2010);
  // The extension entry with the 2010 form, when a rule needs it.
  void WriteConditionalFormats2010(const TSheet& sheet);
  // The GUIDs tying a data bar's two forms and naming 2010 rules; none:
  // random ones.
  std::function<UString()> CondFmtGuids;
  void WriteDrawing(const TSheet& sheet, bool hasComments, int32_t sheetPosition);
  void WriteLegacyDrawing(const TSheet& sheet, const TNoteAuthorList* authors, int32_t& vmlRefs);
  void WriteLegacyDrawingHF(const TSheet& sheet, int32_t& vmlRefs);
  void WriteTableParts(const TSheet& sheet, int32_t tableBase);
  void WriteSheet_ExtLst(const TSheet& sheet, const TPartNameCount& partCount);

  // --- Written by other part writers (bodies in their own files) ---
  // Sheet body.
  void WritePicture(const TSheet& sheet);
  void WriteOleObjects(TSheet& sheet, std::vector<TControlSaveInfo>& controls, int32_t& controlsCounter);
  void WriteControls(TSheet& sheet, std::vector<TControlSaveInfo>& controls, int32_t& controlsCounter);
  // The extension block that refers to the sheet's timeline parts, numbered
  // on from timelineBase (xlsx_timelines.cpp, as the parts themselves).
  void WriteTimelines(const TSheet& sheet, int32_t timelineBase);
  static UString GetTimelineUri(int32_t n);
  // Related parts of a sheet.
  void WriteDrawingPart(TSheet& sheet, int32_t sheetPosition, const UString& sheetUri);
  void WriteFormControlPart(TSheet& sheet, const UString& sheetUri, const TControlSaveInfo& control,
                            int32_t& controlsCounter);
  void WriteTimelineParts(TSheet& sheet, const TSheetRelationship& sheetRel, int32_t& timelineCounter);
  void WriteQueryTableParts(TSheet& sheet, int32_t sheetPosition, const TSheetRelationship& sheetRel,
                            int32_t& queryCounter);
  void WriteTableSingleCellsParts(TSheet& sheet, const TSheetRelationship& sheetRel, int32_t& singleCellCounter);
  // Workbook-level parts.
  void WriteMedia();
  void WriteCharts();
  void WriteWebExtensions();

  // --- The comments part of a sheet (xlsx_comments_writer.cpp) ---
  // "/xl/comments" + n + ".xml" with its relationship from the sheet part;
  // `authors` is the list the sheet body was written with.
  bool WriteCommentPart(TSheet& sheet, int32_t n, const TSheetRelationship& sheetRel,
                        const TNoteAuthorList& authors);
  void WriteActualComments(TSheet& sheet, const TNoteAuthorList& authors);
  // The threaded comments kept beside the notes, related from the sheet.
  void WriteThreadedCommentParts(const TSheet& sheet, const TSheetRelationship& sheetRel);
  void WriteAuthors(const TNoteAuthorList& authors);
  void WriteActualAuthors(const TNoteAuthorList& authors);
  void WriteCommentList(TSheet& sheet, const TNoteAuthorList& authors);
  void WriteOneComment(const TNoteAuthorList& authors, int32_t row, int32_t col, const TNoteRecord& note);
  void WriteCommentText(const TNoteRecord& note);
  void WriteCommentPr(const TNoteRecord& note);
  void WriteComments_ExtLst(TSheet& sheet);

  // --- The legacy VML drawing parts of a sheet (xlsx_vml_writer.cpp) ---
  // One part: the notes' boxes and legacy objects, or (isHeaderFooter) the
  // header/footer pictures. `vmlCounter` is the workbook-wide part counter,
  // read and incremented. Nothing is written for a strict package.
  void WriteLegacyDrawingPart(bool isHeaderFooter, TSheet& sheet, int32_t& vmlCounter,
                              const TSheetRelationship& sheetRel);
  static UString GetLegDrawURI(int32_t n);
  // The "data" of o:idmap: the shape-id clusters the part's shapes use.
  static UString CalcIdData(const std::vector<int32_t>& shapeIds);
  void WriteLegacyDrawingObjects(TSheet& sheet, std::vector<int32_t>& shapeIds);
  void WriteLegacyDrawingHFObjects(TSheet& sheet);
  // The sheet's header and footer pictures: those of its drawing's list
  // (read from a package, or set through the workbook), else those its
  // record tree holds (read from a binary file), kind after kind and
  // section after section.
  static std::vector<THeaderOrFooterPicture> HeaderPicturesOf(const TSheet& sheet);
  // Whether the sheet has any of them (the list's are not copied to know).
  static bool HasHeaderPictures(const TSheet& sheet);
  // Every note, row by row, with the shape ids given in that order.
  void WriteLegacyComments(TSheet& sheet, const std::vector<int32_t>& noteIds);
  void WriteOneLegacyDrawingComment(int32_t row, int32_t col, const TNoteRecord& note, int32_t shapeId);
  void WriteLegacyObjects(TSheet& sheet);
  // `place`, when given, is the style's place of a shape in its group's
  // space ("left:..;top:..;width:..;height:..").
  void WriteLegacyObject(int32_t row, int32_t col, TObjectType objectType, const TObjectProperties* props,
                         const TClientAnchor& anchor, int32_t shapeId, const UString& place = UString());
  // A group object as a v:group: placed on the sheet by its anchor, or in
  // its parent group's space; its shapes in its own space.
  void WriteLegacyGroup(const TSheet& sheet, const TObjectProperties& group, bool nested, int32_t depth);
  void WriteClientData(int32_t row, int32_t col, TObjectType objectType, const TClientAnchor& anchor,
                       const TObjectProperties* props);
  // The column widths and row heights of the sheet whose legacy drawing is
  // being written, which anchor offsets are turned into pixels over.
  IRowColSize* LegacySizes = nullptr;
  // The shape types that part defines (their numbers), which a shape's
  // type as read must not name unless it is drawn with one of them.
  std::vector<int32_t> LegacyShapeTypesWritten;
  void WriteLegacyDrawingHFPreamble();
  void WriteLegacyHFImage(const THeaderOrFooterPicture& picture, int32_t index, int32_t shapeId);
  void WriteLegacyImageAtts(const std::vector<uint8_t>& data, const UString& contentType,
                            const TBaseImageProperties* props);
  // The v:fill of a filled shape whose fill needs one: a see-through solid
  // colour, a gradient or a picture; nothing for any other fill. Whether it
  // wrote one.
  bool WriteLegacyFill(const IFillStyle& fill, const TObjectProperties* props);
  static UString GetColorFill(const TDrawingColor& color, const TDrawingWorkbook* xls);
  static UString GetColorString(const IFillStyle* fill, const TDrawingWorkbook* xls);
  static UString GetNameId(int32_t shapeId);
  static UString GetSelTypeLegacy(int32_t selType);
  static UString GetSelTypeOXml(int32_t selType);

  // --- Hyperlinks, print settings and page breaks of a sheet part ---
  void WriteHyperlinks(const TSheet& sheet);
  void WriteHyperlink(const THLinkRecord& link);
  void WritePrintOptions(const TSheet& sheet);
  // The attribute names of the four margins: "left"... in sheet parts,
  // "l"... in the print settings of charts.
  void WritePageMargins(const TPageSetup* pageSetup, std::u16string_view left, std::u16string_view top,
                        std::u16string_view right, std::u16string_view bottom);
  // sheetPosition (1-based) names the printer-settings part.
  void WritePageSetup(bool isChart, TPageSetup* pageSetup, int32_t sheetPosition);
  void WriteHeaderFooter(const TPageSetup* pageSetup);
  void WriteRowBreaks(const TSheet& sheet);
  void WriteColBreaks(const TSheet& sheet);
  // Too many breaks raise ErrTooManyPageBreaks when the workbook's error
  // actions ask for it; otherwise they are all written and traced once.
  void WriteBreaks(const IPageBreakList& breaks);
  // "headerFooter", "pageMargins" and "pageSetup" inside a chart part.
  void WriteChartPrintSettings(bool isChart, TPageSetup* pageSetup, int32_t sheetPosition);
  // The printer-settings part of the sheet at a 1-based position, and its
  // bytes: the driver data the record and its continuations hold.
  static UString GetPrinterSettingsURI(int32_t sheetPosition);
  static std::vector<uint8_t> GetPrinterSettings(const TPlsRecord& pls);
  // The file name the trace entries of this save name.
  UString ActiveFileName;
  // When not empty, the time written for a creation or modification date
  // the document does not hold, in place of the current time, so that
  // saving the same workbook again gives the same bytes.
  UString FixedTime;

  // --- Document properties ---
  // The core and extended parts always, the custom part when a custom
  // property exists. A missing core set is made empty (and kept in the
  // store when there is one).
  void WriteCoreFileProperties();
  void WriteActualCoreFileProperties(const TCoreFileProps& core);
  // The current time in UTC as ISO 8601 text ("2024-05-01T10:20:30Z").
  static UString GetUtcCreationTime();
  void WriteExtendedFileProperties();
  void WriteActualExtendedFileProperties();
  // The first two numbers of a version, as "07.0022" for "7.22.1".
  static UString GetAppVersion(std::u16string_view version);
  // 1 open password, 2 read-only recommended, 8 shared-workbook password.
  int32_t GetDocSecurity() const;
  void WriteHeadingPairs(int32_t visibleSheets);
  void WriteTitlesOfParts(const std::vector<UString>& names);
  void WriteCustomFileProperties();
  // An element of the default namespace, or of the prefix's, when the text
  // is not empty.
  void WriteElementNotNull(std::u16string_view name, std::u16string_view text);
  void WriteElementNotNull(std::u16string_view name, std::u16string_view prefix, std::u16string_view text);
  // A W3C date-time element.
  void WriteElementDate(std::u16string_view name, std::u16string_view prefix, std::u16string_view date);

  // --- External link parts ---
  // One part per supporting book an xlsx file can hold, numbered by the
  // book's position in the reference table (skipped books leave gaps).
  void WriteExternalLinks();
  void WriteExternalLink(int32_t index, const TSupBookRecord& record);
  static bool SupBookNeedsSaving(const TSupBookRecord& record);
  void WriteActualExternalLink(const TSupBookRecord& record);
  void WriteExternalBooks(const TSupBookRecord& record);
  void WriteExternalSheetNames(const TSupBookRecord& record);
  void WriteExternalDefinedNames(const TSupBookRecord& record);
  void WriteOleOrDDELink(const TSupBookRecord& record, const UString& link);
  void WriteDdeLink(const TSupBookRecord& record, const UString& link);
  void WriteOleLink(const TSupBookRecord& record, const UString& link);
  // The relationship to the part of the link after its separator, and the
  // part before it as the attribute `beforeName`.
  void WriteOleOrDdeRelationship(const UString& link, std::u16string_view beforeName);
  // The relationship target of a book's path: "file:///" before an absolute
  // path, seven characters percent-escaped, backslashes of relative paths
  // as "/".
  static UString ExternalLinkTarget(const UString& path);

  // --- Query-table and single-cell table parts of a sheet ---
  // Numbered by workbook-wide counters, counted up before each part.
  void WriteQueryTableParts(const TXlsxQueryTableList& list, const UString& sheetUri, int32_t& queryTableCount);
  // The part named uri, holding the query table's text as read; the
  // caller relates it.
  void WriteQueryTablePart(const UString& uri, const TXlsxQueryTable& queryTable);
  void WriteTableSingleCellsParts(const TTableSingleCellList& list, const UString& sheetUri, int32_t& singleCellCount);
  // The kept root attributes, then one element per cell with "r" and "id"
  // from its live address and id.
  void WriteActualTableSingleCellsData(const TTableSingleCellList& list);

  // --- Workbook-level parts carried from load to save ---
  // What the load kept; none writes none of these parts.
  const TXlsxKeptParts* KeptParts = nullptr;
  void WriteCustomXML();
  void WriteCustomXMLProps(const UString& itemUri, int32_t& propCounter, const TCustomDataStorage& item);
  void WriteCustomData();
  void WriteCustomItemData(const UString& itemUri, const TCustomDataStorage& item);
  void WriteUserCustomizations();
  void WriteWebAddinTaskPanes();
  void WriteDataModels();
  void WriteWorkbookParts();
  void WriteUnknownParts();
  // The macro project only into a macro-enabled file: saved as a plain
  // workbook, the macros are lost.
  void WriteMacros(bool macroEnabled);
  // Pivot slicer caches are numbered from 1, table slicer caches after them.
  UString GetSlicerCacheURI(bool table, int32_t index) const;
  static UString GetTimelineCacheURI(int32_t index);
  void WriteSlicerCacheParts(bool table);
  void WriteTimelineCacheParts();
  // The workbook's extension blocks of the timeline caches: the pivot caches
  // only timelines use, and the references to the cache parts.
  void WriteTimelineCaches();
  void WriteXmlMap();
  void WriteActualXmlMap(const TXmlMap& map);

  // --- Data validation in a sheet part ---
  // In place of the registered formula converter and the printer: the text
  // ("=" and the formula) of a validation formula read against the 0-based
  // base cell.
  std::function<UString(const TDvFormula&, const TCellAddress& base)> DvFormulaText;
  // "dataValidations" with the rules of the form: the base schema's, or the
  // 2010 form of rules whose formulas refer to other sheets.
  void WriteDataValidations(const TSheet& sheet, bool Is2010);
  void WriteDataValidation(const TDataValidationInfo& info, const std::vector<TXlsCellRange>& ranges, bool Is2010);
  // The sheet's extension entry holding the 2010 form; nothing without such
  // rules.
  void WriteDataValidations2010(const TSheet& sheet);
  // Whether the rule belongs to the form: the 2010 form takes the rules
  // with a formula that refers to another sheet.
  bool DvIsFromSpecifiedVersion(const TDataValidation& dv, bool Is2010) const;
  int32_t CountVersion(const TDataValidationList& list, bool Is2010) const;
  // The first n characters (a surrogate pair is not split).
  static UString TruncStr(const UString& s, int32_t n);
  static UString MakeDvExplicit(bool isExplicit, const UString& s);
  static UString SuppressStartFmla(const UString& s);
  static UString GetDataValidationType(TDataValidationDataType type);
  static UString GetDataValidationOperator(TDataValidationConditionType condition);
  static UString GetDataValidationImeMode(TDataValidationImeMode mode);
  static UString GetDataValidationIcon(TDataValidationIcon icon);
  UString DvFormulaAsText(const std::optional<TDvFormula>& formula, const TCellAddress& base) const;

  // --- Table parts (xlsx_table_writer.cpp) ---
  // One table part per table of the sheet, numbered by the workbook-wide
  // table counter and related from the sheet part; a table fed by a query
  // also gets its query-table part (query counter). The columns are read
  // again from the sheet first, so a header that is not text, two equal
  // headers or a table without data rows stop the save.
  void WriteTablePartDefs(TSheet& sheet, const TXlsxTableList& tables, const UString& sheetPartName,
                          int32_t& tableCounter, int32_t& queryCounter);
  static UString GetTableUri(int32_t n);
  void WriteTablePartDef(TSheet& sheet, TXlsxTable& table);
  // The query table's part, related from the current (table) part.
  void WriteQueryTablePartsForTable(const UString& tablePartName, const TXlsxQueryTable& queryTable,
                                    int32_t& queryCounter);
  void WriteAutoFilter(const TXlsxAutoFilter& autoFilter);
  // Filter criteria are written back with the autofilter's kept children.
  void WriteFilterColumn() {}
  // A kept sort state, written back whole; nothing without one.
  void WriteSortState(const TFutureStorage* sortState);
  void WriteTableColumns(const TXlsxTable& table, const TSheet& sheet);
  void WriteTableColumn(const TXlsxTableColumn& column, const TSheet& sheet);
  // The formula printed against the sheet's workbook, or the text held in
  // its place; nothing when there is neither.
  void WriteTableFormula(std::u16string_view elementName, const TTableTotalFormula* formula,
                         const std::optional<TTableFormula>& heldText, const TSheet& sheet);
  void WriteTableColumnXmlProp(const TTableColumnXmlProp& props);
  static UString GetTotalsRowFunction(TTableTotalsRowFunction function);
  void WriteTableStyleInfo(const TTableStyleInfo& styleInfo);
  static UString GetTableType(TTableType type);

  const char* ClassName() const noexcept override { return "TXlsxRecordWriter"; }

 private:
  TOpenXmlWriter& DataStream;
  const TOpenXmlNamespaces& OpenXmlNamespaces;
  const TDrawingWorkbook* xls;
  TWorkbook& Workbook;
  TFileProps* FileProps;
  bool ConvertIndexedColorsToRGB;
  // The page setup being written stands in a chart part.
  bool FInChartPart = false;
  std::unique_ptr<TXlsxDrawingWriter> FDrawingWriter;
  std::unique_ptr<TWorkbookPrintGlobals> FDrawingPrint;
  // The drawing number the body of the sheet being written chose.
  int32_t FModelDrawingNumber = 0;
  // By fill of the workbook: the fillId written (WriteFills makes it).
  std::vector<int32_t> FFillIds;
};

}  // namespace dedodiv
