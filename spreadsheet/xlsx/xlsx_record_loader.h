#pragma once
// The xlsx loader: the one object that reads the parts of an xlsx or xlsm
// package into a workbook, and the fixed order in which it reads them. Every
// part a sheet needs (sheet list, external links, names, styles, shared
// strings) is read before the first sheet part.
//
// The order of the load lives here rather than in the workbook model, so the
// model never needs the readers. Readers that live in other files (the sheet
// part, defined names, the theme part) join the loader through
// `TXlsxReaderEntries`; an entry left empty is a reader not built in this
// library, and the loader then goes on without it as each entry says.
//
// Ownership: the loader borrows the part reader, the workbook and its shared
// string table; it owns nothing but its entries. One loader serves one load.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/formula/struct_ref_token.h"
#include "spreadsheet/xls/loader_workbook.h"
#include "spreadsheet/xlsx/xlsx_defined_names_reader.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

using UString = std::u16string;

class TOpenXmlReader;
class TOpenXmlNamespaces;
class TStream;
class TWorkbook;
class TWorkbookGlobals;
class TSheetList;
class TSheet;
class TXlsxFormulaBuilder;
class TSST;
class TDXFRecordList;
class TXlsxTableStyleRecordList;
class TThemeRecord;
class TSupBookRecord;
class TBaseRecord;
struct TReleaseRec;
class TXlsxRecordLoader;
struct TLegacyInfo;
struct TLegacyShapeType;
class TCommentLocator;
class TControlDefinition;
class TDrawing;
class TObjectProperties;
class TBaseImageProperties;
class TDrawingColor;
class IFillStyle;
class TDrawingGradientDef;
struct TDrawingGradientStop;
enum class TXlsImgType : uint8_t;
enum class TObjectType : int32_t;
enum class TListBoxSelectionType : int32_t;
enum class THZozAlignment : int32_t;
enum class TVZozAlignment : int32_t;
enum class THeaderAndFooterPos : int32_t;
enum class THeaderAndFooterKind : int32_t;
class TFileProps;
class TCustomDataStorageList;
struct TXlsxKeptParts;
class TVirtualReader;
class TXlsxQueryTableList;
class TTableSingleCellList;
class TPageSetup;

// What the loader takes of the workbook object: the file name for
// messages, what a problem in the file does, and the workbook whose fonts
// formatted texts name.
struct TXlsxLoadSettings {
  UString FileName;
  TExcelFileErrorActionsSet ErrorActions;
  bool RecoveryMode = false;
  TLoaderWorkbook* Xls = nullptr;
  // Where the document properties go; none leaves them unread.
  TFileProps* FileProps = nullptr;
  // Where the parts carried from load to save go (custom XML, connections,
  // XML maps, macros...); none leaves them unread.
  TXlsxKeptParts* KeptParts = nullptr;
  // In virtual mode: the reader the cells go to instead of their sheets,
  // which also chooses the sheets read.
  TVirtualReader* VirtualReader = nullptr;
};

// What the loader needs of other layers of the library, and the readers a
// caller may put in place of the library's own.
struct TXlsxReaderEntries {
  // Makes an empty sheet of the kind over the globals (the workbook model's
  // sheet kinds). Without it no sheet can be read, and a load that reaches
  // the first sheet fails.
  std::function<std::unique_ptr<TSheet>(TSheetType kind, TWorkbookGlobals&)> CreateSheet;
  // Makes the formula records of cells; none: the library's builder over
  // the formula parser, when the workbook object has a function cache, else
  // a formula cell ends the load.
  TXlsxFormulaBuilder* Formulas = nullptr;
  // Parses the formula texts of defined names; none: the formula parser
  // over the workbook object when it has a function cache, else the names
  // stay without definitions.
  TXlsxNameParser ParseName;
  // In place of the library's sheet reader: reads the sheet part the
  // relationship id names and appends exactly one sheet to the list.
  std::function<void(TXlsxRecordLoader&, const UString& relationshipId, TSheetList&, TWorkbookGlobals&)> ReadSheet;
  // Resolves the structured references met while formulas were parsed,
  // after the whole workbook is loaded.
  std::function<void(TXlsxRecordLoader&, TWorkbook&)> FixStructRefs;
  // Reads the package's theme part into the record (isPackage true) or the
  // "theme" element of the current part. Without it the record stays.
  std::function<void(TXlsxRecordLoader&, TThemeRecord&, bool isPackage)> ReadTheme;
};

// The readers of this library that the linker knows; a new loader starts
// with these.
TXlsxReaderEntries DefaultXlsxReaderEntries();

// What other parts of the library ask of a loader they get from the factory.
class TBaseXlsxRecordLoader {
 public:
  virtual ~TBaseXlsxRecordLoader() = default;
  // The children of the current "dxfs" element, appended to the list.
  virtual void ReadDxfs(TDXFRecordList& list) = 0;
  // The current "tableStyles" element; dxfOffset is added to every
  // differential-format index read.
  virtual void ReadTableStyles(TXlsxTableStyleRecordList& list, int32_t dxfOffset) = 0;
  virtual void ReadTheme(TThemeRecord& record, bool isPackage) = 0;
};

class TBaseXlsxRecordLoaderFactory {
 public:
  virtual ~TBaseXlsxRecordLoaderFactory() = default;
  virtual std::unique_ptr<TBaseXlsxRecordLoader> CreateClass(TOpenXmlReader& dataStream,
                                                             const TXlsxLoadSettings& settings) = 0;
};

// Loaders with no shared string table, for code that has a theme part or a
// table-style document open in a reader of its own.
class TXlsxRecordLoaderFactory : public TBaseXlsxRecordLoaderFactory {
 public:
  static TXlsxRecordLoaderFactory& Instance();
  std::unique_ptr<TBaseXlsxRecordLoader> CreateClass(TOpenXmlReader& dataStream,
                                                     const TXlsxLoadSettings& settings) override;
};

class TXlsxRecordLoader : public TBaseXlsxRecordLoader {
 public:
  // `sst` is the table shared strings go to; none for a loader that reads
  // no workbook.
  TXlsxRecordLoader(TOpenXmlReader& dataStream, TXlsxLoadSettings settings, TSST* sst);
  ~TXlsxRecordLoader() override;
  TXlsxRecordLoader(const TXlsxRecordLoader&) = delete;
  TXlsxRecordLoader& operator=(const TXlsxRecordLoader&) = delete;

  TOpenXmlReader& DataStream;
  const TXlsxLoadSettings Settings;
  TSST* SST;
  const TOpenXmlNamespaces* OpenXmlNamespaces;
  TXlsxReaderEntries Entries;
  // The workbook's defined names as read, in file order (their formula
  // texts are also in the load's NameDefinitions list). Each is appended
  // to the globals' name list as it is read; once the external links are
  // known the texts are parsed and the formulas move to those records.
  std::vector<TXlsxDefinedName> DefinedNames;
  // Structured references met while formulas were parsed, resolved when all
  // tables are known.
  std::unique_ptr<TPendingStructRefList> StructRefs;
  // The cells the workbook's arrays and data tables filled that the file
  // did not list, over all sheets (bounded by MaxUnlistedBlockCells).
  int64_t UnlistedBlockCells = 0;

  // The whole load of the workbook from the package, in the fixed order;
  // MacroEnabled tells whether the workbook part is of a macro-enabled
  // kind.
  void LoadXlsxWorkbook(TWorkbook& workbook, bool& MacroEnabled);

  // --- The workbook part ---
  // Sheet entries, settings, windows and protection into the globals; the
  // relationship ids of the external links and the formula texts of the
  // names into the two lists.
  void ReadWorkbook(TWorkbookGlobals& Globals, std::vector<UString>& ExternalRefs,
                    std::vector<UString>& NameDefinitions, bool& MacroEnabled);

  // --- Document properties and parts carried from load to save ---
  // Each property reader puts a new set in place of the one held and fills
  // it from its part; a missing part leaves the new set empty.
  void ReadCoreFileProperties(TFileProps& FileProps);
  void ReadExtendedFileProperties(TFileProps& FileProps);
  void ReadCustomFileProperties(TFileProps& FileProps);
  // Reads nothing: the sheet metadata part is neither read nor carried.
  void ReadSheetMetadata(TWorkbookGlobals& Globals);
  // Clear the list, then fill it from the workbook part's relationships.
  void ReadCustomXMLData(TCustomDataStorageList& list);
  void ReadCustomData(TCustomDataStorageList& list);
  void ReadUserCustomization(TXlsxKeptParts& Kept);
  void ReadWebAddinTaskPanes(TXlsxKeptParts& Kept);
  void ReadDataModels(TXlsxKeptParts& Kept);
  void ReadWorkbookParts(TXlsxKeptParts& Kept);
  // Package-level parts of every relationship type nothing else reads.
  void ReadUnknownParts(TXlsxKeptParts& Kept);
  // The macro project with its related parts; none leaves the list held.
  void ReadMacros(TXlsxKeptParts& Kept);
  void ReadXmlMap(TXlsxKeptParts& Kept);
  // Of the sheet part being read: the text of each query-table part, and
  // the single cells of its one single-cell table part (none with two).
  // Every cell id read raises MaxTableId to it.
  void ReadQueryTables(TXlsxQueryTableList& list);
  // The print settings of the chart element the reader stands on: its
  // "headerFooter", "pageMargins" (named l, t, r, b) and "pageSetup"; the
  // caller owns the result.
  std::unique_ptr<TPageSetup> ReadChartPrintSettings();
  void ReadTableSingleCells(TTableSingleCellList& list, int32_t& MaxTableId);

  // --- Defined names ---
  void ReadDefinedNames(TWorkbookGlobals& Globals, std::vector<UString>& NameDefinitions);
  void LoadNameDefinitions(TWorkbookGlobals& Globals, const std::vector<UString>& NameDefinitions);

  // --- Sheets ---
  // Reads the sheet part the relationship id names into one new sheet,
  // appended to the list. A chart sheet whose chart cannot be read into
  // the model is read again as a sheet carried whole (traced).
  void ReadSheet(const UString& relationshipId, TSheetList& Sheets, TWorkbookGlobals& Globals);
  // One reading of the sheet; with carryChartSheet a chart sheet becomes a
  // sheet of kind Other that keeps its part as read.
  void ReadSheetAs(const UString& relationshipId, TSheetList& Sheets, TWorkbookGlobals& Globals,
                   bool carryChartSheet);
  // The drawings the sheet part names, kept as read with their formulas
  // parsed against the 1-based sheet; for a chart sheet carried whole (a
  // sheet of kind Other) the whole sheet part as well.
  void ReadKeptDrawings(const UString& relationshipId, TSheet& sheet, const std::vector<UString>& drawingRelIds,
                        int32_t sheetNumber, TWorkbookGlobals& Globals);
  // The same drawings into the sheet's drawing model (worksheets, dialog
  // and macro sheets), their controls joined with the legacy shapes and the
  // boxes of notes parked in the locator. A drawing the model cannot read
  // leaves the model as it was and is traced: the kept tree still holds it.
  void ReadModelDrawings(const UString& relationshipId, TSheet& sheet, TLegacyInfo& legacy,
                         TCommentLocator& comments, int32_t sheetNumber, TWorkbookGlobals& Globals);

  // --- Legacy drawings, comments, controls and header/footer pictures ---
  // Run after each worksheet part, in this order: header/footer pictures,
  // legacy drawings (note boxes into the locator, other shapes into the
  // context), comments; then the shapes no drawing claimed join the sheet.
  // `beforeLeftovers` runs once the legacy shapes and comments are read,
  // before the shapes no drawing claimed join the sheet.
  void ReadLegacyObjects(TSheet& Sheet, TLegacyInfo& Legacy,
                         const std::function<void(TCommentLocator&)>& beforeLeftovers = {});
  void LoadLegacyDrawingsAndComments(const std::vector<UString>& RelIds, TSheet& Sheet, TLegacyInfo& Legacy,
                                     TCommentLocator& Locator);
  void ReadLegacyDrawingXml(TCommentLocator& Locator, TSheet& Sheet, TLegacyInfo& Legacy);
  void ReadLegacyShapeType(std::map<int32_t, TLegacyShapeType>& ShapeTypes);
  TLegacyShapeType GetShapeType(const std::map<int32_t, TLegacyShapeType>& ShapeTypes);
  static int32_t GetLegacyShapeTypeId(const UString& text);
  void ReadLegacyShape(TCommentLocator& Locator, TSheet& Sheet, TLegacyInfo& Legacy,
                       const std::map<int32_t, TLegacyShapeType>& ShapeTypes);
  // One v:shape, with the kind its client data names; none for an empty
  // element.
  std::shared_ptr<TObjectProperties> ReadLegacyShapeElement(TSheet& Sheet,
                                                            const std::map<int32_t, TLegacyShapeType>& ShapeTypes,
                                                            TObjectType& objectType, int32_t& cellRow,
                                                            int32_t& cellCol);
  // A v:group of the root becomes a group object placed over the sheet's
  // cells; its shapes (and nested groups) keep their places in its space.
  // `left` counts the shapes a group held that could not be read.
  void ReadLegacyGroup(TSheet& Sheet, TLegacyInfo& Legacy, std::map<int32_t, TLegacyShapeType>& ShapeTypes);
  std::shared_ptr<TObjectProperties> ReadLegacyGroupElement(TSheet& Sheet,
                                                            std::map<int32_t, TLegacyShapeType>& ShapeTypes,
                                                            int32_t depth, int32_t& left);
  // Cell is the 1-based row and column of the shape's Row and Column.
  void ReadClientData(TObjectProperties& props, TSheet& Sheet, TObjectType& objectType, int32_t& cellRow,
                      int32_t& cellCol);
  void ReadActualClientData(TObjectType objectType, TObjectProperties& props, int32_t& cellRow, int32_t& cellCol,
                            TSheet& Sheet);
  static int32_t gs(const std::vector<UString>& parts, int32_t index, double divisor);
  static std::vector<bool> GetMultiSel(const UString& text);
  static TListBoxSelectionType GetSelTypeLegacy(const UString& text);
  THZozAlignment ReadLegacyHAlignment();
  TVZozAlignment ReadLegacyVAlignment();
  static void SetIsOCX(TObjectProperties& props, bool value);
  static int64_t GetLegacyMeasureInEMU(const UString& text);
  static int64_t GetLegacyMeasureInPix(const UString& text);
  static int64_t GetLong(double value);
  void ReadImageData(std::vector<uint8_t>& bytes, TXlsImgType& imageType, TBaseImageProperties& props);
  int32_t ReadLegacyPercentFF(std::u16string_view attName, int32_t defaultValue);
  void AddOneComment(TCommentLocator& Locator, std::shared_ptr<TObjectProperties> props, int32_t cellRow,
                     int32_t cellCol);

  // VML values.
  static bool GetLegacyBoolean(const UString& text);
  static bool GetLegacyBoolean(const UString& text, bool defaultValue);
  bool ReadLegacyBoolean();
  double GetLegacyDouble(std::u16string_view attName, double defaultValue);
  static bool ReadLegacyDouble(const UString& text, double& value);
  bool ReadLegacyColor(const UString& text, TDrawingColor& color, const TDrawingColor& defaultColor) const;
  bool GetLegacyIndexedColor(const UString& text, TDrawingColor& color, const TDrawingColor& defaultColor) const;
  static bool TryGetSysColor(const UString& text, TDrawingColor& color, const TDrawingColor& defaultColor);
  TDrawingColor ReadLegacyColorDef(const UString& text, const TDrawingColor& defaultColor) const;
  std::shared_ptr<IFillStyle> ReadLegacyFillColor(const UString& text, std::shared_ptr<IFillStyle> fallback,
                                                  const TDrawingColor& defaultColor) const;
  std::shared_ptr<IFillStyle> ReadLegacyFill(double& opacity, const std::shared_ptr<IFillStyle>& currentSolidFill);
  std::vector<TDrawingGradientStop> ReadLegacyGradientStops(const TDrawingColor& color1, const TDrawingColor& color2,
                                                            const UString& colors) const;
  std::unique_ptr<TDrawingGradientDef> ReadLegacyLinearGradientDef();
  std::unique_ptr<TDrawingGradientDef> ReadLegacyRadialGradientDef();
  // Dash, caps, compound type and joins of a v:stroke into the shape's line.
  void ReadLegacyStroke(TObjectProperties& props);
  // A v:shadow that is on: the outer shadow of the shape's effects.
  void ReadLegacyShadow(TObjectProperties& props);
  void ReadTextBox(TObjectProperties& props);
  void ReadTextStyle(TObjectProperties& props);
  static bool ReadShapeStyle(const UString& style);
  bool ReadLock(bool defaultValue);
  static std::shared_ptr<TObjectProperties> CreateStandardObjProps();

  // Comments.
  void ReadComments(TSheet* Sheet, TCommentLocator& Locator);
  void ReadCommentPart(TSheet& Sheet, const UString& PartName, TCommentLocator& Locator);
  void ReadActualComments(TSheet& Sheet, TCommentLocator& Locator);
  void ReadAuthors(std::vector<UString>& Authors);
  void ReadCommentList(const std::vector<UString>& Authors, TSheet& Sheet, TCommentLocator& Locator);
  void ReadComment(const std::vector<UString>& Authors, TSheet& Sheet, TCommentLocator& Locator);

  // Controls and OLE entries of the sheet part. The sheet reader keeps the
  // two elements as read (a drawing kept as read names them); this reads
  // them a second time, from the sheet part, into the control table.
  void ReadControlEntries(const UString& relationshipId, TSheet& Sheet, TLegacyInfo& Legacy);
  void ReadControlEntriesOfPart(const UString& id, TSheet& Sheet, TLegacyInfo& Legacy);
  // A sheet whose drawing is kept as read, some of whose legacy shapes or
  // entries did not become objects, keeps the drawing whatever changes
  // (ObjectsIncomplete).
  void CheckKeptDrawingControls(TSheet& Sheet, const TLegacyInfo& Legacy);
  // Legacy shapes written without a number (every one with the same id and
  // no o:spid) take the number of the form-control entry they show, which
  // no legacy shape holds: the entry's anchor cells and kind find the
  // shape, else its kind and the order of the two lists.
  static void NumberUnnumberedLegacyShapes(TLegacyInfo& Legacy);
  void ReadControls(TSheet& Sheet, std::map<int32_t, std::unique_ptr<TControlDefinition>>& Controls);
  void ReadOleObjects(TSheet& Sheet, std::map<int32_t, std::unique_ptr<TControlDefinition>>& Controls);
  void ReadControlOrOle(TSheet& Sheet, TControlDefinition& Definition);
  void ReadCtrlProp(TSheet& Sheet, TControlDefinition& Definition, const UString& RelationshipId);
  void ReadformControlPr(TSheet& Sheet, TControlDefinition& Definition);
  static TObjectType GetFormControlPrObjectType(const UString& text);
  static int32_t GetChecked(const UString& text);
  static TListBoxSelectionType GetSelTypeOXML(const UString& text);
  void ReadControlPr(TSheet& Sheet, TControlDefinition& Definition);

  // Header and footer pictures.
  void ReadHeaderImages(TDrawing& Drawing, const std::vector<UString>& RelIds);
  void ReadLegacyDrawingHFXml(TDrawing& Drawing);
  void ReadLegacyShapeHF(TDrawing& Drawing, const std::map<int32_t, TLegacyShapeType>& ShapeTypes);
  static bool GetHeaderAndFooterPos(const UString& text, THeaderAndFooterPos& pos);
  static bool GetHeaderAndFooterKind(const UString& text, THeaderAndFooterKind& kind);

  // --- The connections part ---
  // Its text into the globals, kept as read.
  void ReadConnections(TWorkbookGlobals& Globals);

  // --- Styles and shared strings ---
  void ReadStyles(TWorkbookGlobals& Globals);
  void ReadSST();
  void ReadDxfs(TDXFRecordList& list) override;
  void ReadTableStyles(TXlsxTableStyleRecordList& list, int32_t dxfOffset) override;
  void ReadTheme(TThemeRecord& record, bool isPackage) override;

  // --- External links ---
  // The links of the part the workbook's relationship LinkId names, each
  // appended to the globals' reference table.
  void ReadExternalLink(TWorkbookGlobals& Globals, const UString& LinkId);
  // The file name a relationship of the current part names: the target as
  // written, without a leading "file:///", percent-escapes undone.
  UString GetExternalFilename(const UString& relationshipId);
  // One cached value of an external link by its type attribute: a number
  // (RK when it fits), boolean, error, text or the shared blank; none for a
  // type that is not read.
  static std::unique_ptr<TBaseRecord, TReleaseRec> GetSimpleExternalCell(const UString& value, const UString& type,
                                                                       bool Dates1904);

 private:
  TXlsxNameContext NameContext(TWorkbookGlobals& Globals) const;
  TXlsxNameParser NameParser();
  // Where this load's first name went in the name list.
  int32_t FFirstName = 0;
  // The legacy shapes read now are a group's, which places them itself.
  bool FInLegacyGroup = false;
  TXlsxFormulaBuilder* FormulaBuilder(const TWorkbookGlobals& Globals);
  std::unique_ptr<TXlsxFormulaBuilder> FOwnFormulas;
  void ReadActualWorkbook(TWorkbookGlobals& Globals, std::vector<UString>& ExternalRefs,
                          std::vector<UString>& NameDefinitions);
  void ReadSheets(TWorkbookGlobals& Globals);
  void ReadWorkbookPr(TWorkbookGlobals& Globals);
  void ReadBookViews(TWorkbookGlobals& Globals);
  void ReadCalcPr(TWorkbookGlobals& Globals);
  void ReadExternalReferences(std::vector<UString>& ExternalRefs);
  void ReadFileVersion(TWorkbookGlobals& Globals);
  void ReadFileSharing(TWorkbookGlobals& Globals);
  void ReadWorkbookProtection(TWorkbookGlobals& Globals);
  void ReadWorkbookExtLst(TWorkbookGlobals& Globals);
  // The extension that lists the pivot caches only timelines use.
  void ReadTimelinePivotCaches(TWorkbookGlobals& Globals);

  void ReadActualExternalLink(TWorkbookGlobals& Globals);
  std::unique_ptr<TSupBookRecord> ReadExternalBook(bool Dates1904);
  void ReadExternalSheetNames(TSupBookRecord& link);
  void ReadExternalDefinedNames(TSupBookRecord& link);
  void ReadExternalSheetDataSet(TSupBookRecord& link, bool Dates1904);
  void ReadExternalSheetData(TSupBookRecord& link, bool Dates1904);
  void ReadExternalRow(TSupBookRecord& link, int32_t sheet, bool Dates1904);
  void ReadExternalCell(TSupBookRecord& link, int32_t sheet, int32_t row, int32_t& col, bool Dates1904);
  std::unique_ptr<TSupBookRecord> ReadOleLink();
  std::unique_ptr<TSupBookRecord> ReadDdeLink();
};

// Opens the xlsx or xlsm package in the stream into the workbook, which
// starts again empty: the part reader, the loader, the load, then the
// fix-ups of a finished load. Gives whether the workbook is macro-enabled.
// `entries`, when given, replace the loader's default readers.
bool LoadXlsxFromStream(TStream& stream, TWorkbook& workbook, const TXlsxLoadSettings& settings,
                        const TXlsxReaderEntries* entries = nullptr);

}  // namespace dedodiv
