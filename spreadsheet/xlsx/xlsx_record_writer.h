#pragma once
// The one writer object of an xlsx save: it turns the workbook model into the
// parts of an Open XML package through a package writer, one operation per
// part (and per piece of a part). The writer holds no state between saves;
// everything it reads comes from the workbook and its globals, and nothing
// it is given is owned.
//
// Written so far: the workbook part, the body of a worksheet part, the
// shared strings part and the styles part. The save order itself (Save),
// the sheet parts around their bodies and the other parts come with the
// workbook object.

#include <cstdint>
#include <functional>
#include <optional>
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
class TDataValidation;
class TXlsxPivotCache;
class TXlsxPivotCacheList;
class TDataValidationList;
class IFormulaPrintGlobals;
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

  // --- Data validation in a sheet part ---
  // The workbook side of printing validation formulas (sheet prefixes,
  // names); none prints placeholders for what needs it.
  IFormulaPrintGlobals* FormulaGlobals = nullptr;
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
