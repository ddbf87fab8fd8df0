#pragma once
// The one writer object of an xlsx save: it turns the workbook model into the
// parts of an Open XML package through a package writer, one operation per
// part (and per piece of a part). The writer holds no state between saves;
// everything it reads comes from the workbook and its globals, and nothing
// it is given is owned.
//
// Written so far: the workbook part, the body of a worksheet part, the
// shared strings part, the styles part and the table parts. The save order itself (Save),
// the sheet parts around their bodies and the other parts come with the
// workbook object.

#include <cstdint>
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
enum class TPanePosition : int32_t;
struct TZozApplyCellAlignment;
enum class TTableStyleType : int32_t;
class TXlsxTable;
class TXlsxTableList;
class TXlsxTableColumn;
class TFutureStorage;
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
  void WriteTableColumns(const TXlsxTable& table);
  void WriteTableColumn(const TXlsxTableColumn& column);
  void WriteTableFormula(std::u16string_view elementName, const TTableTotalFormula& formula);
  void WriteTableColumnXmlProp(const TTableColumnXmlProp& props);
  static UString GetTotalsRowFunction(TTableTotalsRowFunction function);
  void WriteTableStyleInfo(const TTableStyleInfo& styleInfo);
  static UString GetTableType(TTableType type);

  const char* ClassName() const noexcept override { return "TXlsxRecordWriter"; }

 private:
  TOpenXmlWriter& DataStream;
  const TOpenXmlNamespaces& OpenXmlNamespaces;
  const TCoreExcelFile* xls;
  TWorkbook& Workbook;
  TFileProps* FileProps;
  bool ConvertIndexedColorsToRGB;
};

}  // namespace dedodiv
