#pragma once
// The one writer object of an xlsx save: it turns the workbook model into the
// parts of an Open XML package through a package writer, one operation per
// part (and per piece of a part). The writer holds no state between saves;
// everything it reads comes from the workbook and its globals, and nothing
// it is given is owned.
//
// Written so far: the workbook part, the body of a worksheet part (with
// its hyperlinks, print settings and page breaks), the shared strings and
// styles parts, the document-property parts, external links, and the parts
// carried from load to save (macro project, custom XML, connections, XML
// maps, slicer and timeline caches, query tables, single-cell tables...).
// The save order itself (Save), the sheet parts around their bodies and
// the other parts come with the workbook object.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/formats/zoz_format.h"

namespace dedodiv {

class TOpenXmlWriter;
class TOpenXmlNamespaces;
class TCoreExcelFile;
class TWorkbook;
class TWorkbookGlobals;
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
class TColInfo;
class TWindow;
class TSheetSelection;
class TPaneRecord;
class THLinkRecord;
class TPageSetup;
class TPlsRecord;
class TCoreFileProps;
class TSupBookRecord;
struct TXlsxQueryTable;
class TTableSingleCellList;
class TCustomDataStorage;
class TXmlMap;
struct TXlsxKeptParts;
class IPageBreakList;
enum class TPanePosition : int32_t;
struct TZozApplyCellAlignment;
enum class TTableStyleType : int32_t;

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
  TXlsxRecordWriter(TOpenXmlWriter& DataStream, const TCoreExcelFile* xls, TWorkbook& Workbook,
                    TFileProps* FileProps, bool ConvertIndexedColorsToRGB);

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
  void WriteFills();
  void WriteBorders();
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
  void WriteStyle(const TStyleRecord& style);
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
  void WriteBoundSheet(int32_t position);
  void WriteExternalReferences();
  void WriteCalcPr();
  void WriteCalcId();
  void WriteWorkbook_ExtLst();
  // The key under which the workbook part refers to the sheet at a 1-based
  // position before the sheet part has a name; it can be no part name.
  static UString SheetRelationshipKey(int32_t position);
  // The position among the written sheets (sheets of kind Other are not
  // written) of a sheet at a 0-based model position.
  int32_t WrittenSheetPosition(int32_t position) const;

  // --- The body of a sheet part ---
  // Every child of the sheet's root element the model holds something for.
  // `formatHasDate[xf]` tells which cell formats show dates (may be empty).
  void WriteActualSheet(TSheet& sheet, int32_t sheetPosition, std::span<const bool> formatHasDate);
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
  void WriteMergeCells(const TSheet& sheet);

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
  void WriteQueryTableParts(const std::vector<std::unique_ptr<TXlsxQueryTable>>& list, const UString& sheetUri,
                            int32_t& queryTableCount);
  void WriteQueryTablePart(const TXlsxQueryTable& queryTable);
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
  void WriteUnknownParts();
  // The macro project only into a macro-enabled file: saved as a plain
  // workbook, the macros are lost.
  void WriteMacros(bool macroEnabled);
  // Pivot slicer caches are numbered from 1, table slicer caches after them.
  UString GetSlicerCacheURI(bool table, int32_t index) const;
  static UString GetTimelineCacheURI(int32_t index);
  void WriteSlicerCacheParts(bool table);
  void WriteTimelineCacheParts();
  void WriteConnections();
  void WriteXmlMap();
  void WriteActualXmlMap(const TXmlMap& map);

  const char* ClassName() const noexcept override { return "TXlsxRecordWriter"; }

 private:
  TOpenXmlWriter& DataStream;
  const TOpenXmlNamespaces& OpenXmlNamespaces;
  const TCoreExcelFile* xls;
  TWorkbook& Workbook;
  TFileProps* FileProps;
  bool ConvertIndexedColorsToRGB;
  // The page setup being written stands in a chart part.
  bool FInChartPart = false;
};

}  // namespace dedodiv
