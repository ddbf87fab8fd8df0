#pragma once
// One sheet part of a package read into one sheet of the workbook: the kind
// of sheet from the part's root element, then the root's children in
// document order, each handed to its reader. Cells, merged cells,
// hyperlinks and protection are read here; the sheet settings read
// elsewhere (columns, views, page setup, tables, conditional formats,
// validation, controls) are reached through `ReadSetting`, and an element
// no reader takes is kept with the sheet for the save rather than lost.
//
// The sheet kinds live in the workbook model: the caller makes and adds the
// sheet (`AddSheet`), so this reader only decides which kind it is.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/apivalues/control_definition.h"
#include "spreadsheet/apivalues/legacy_info.h"
#include "spreadsheet/xls/loader_workbook.h"
#include "spreadsheet/xlsx/xlsx_cell_reader.h"
#include "spreadsheet/xlsx/xlsx_sheet_settings_reader.h"

namespace dedodiv {

struct TPendingStructRef;

class TOpenXmlReader;
class TSheet;
class TDXFRecordList;
class TXlsxTableCache;
class THLinkRecord;
struct TProtectedRange;
struct THyperLink;
enum class THyperLinkType : uint8_t;

// Sheet elements whose readers live elsewhere.
enum class TXlsxSheetSetting : int32_t {
  SheetPr = 1,
  SheetViews,
  SheetFormatPr,
  Cols,
  AutoFilter,
  ConditionalFormatting,
  DataValidations,
  PrintOptions,
  PageMargins,
  PageSetup,
  HeaderFooter,
  RowBreaks,
  ColBreaks,
  TableParts,
  OleObjects,
  Controls,
  Picture,
  // Extension entries, the reader standing on the "ext" element.
  ConditionalFormatting2010,
  DataValidations2010,
  PivotSlicers,
  TableSlicers,
  Timelines,
};

using TXlsxSettingReader = std::function<bool(TXlsxSheetSetting setting, TSheet& sheet, int32_t sheetNumber)>;

// What reading the sheet settings needs of the workbook.
struct TXlsxSheetSettingsContext {
  TXlsxDefaultSizes DefaultSizes;
  int32_t BookViewCount = 1;
  TDXFRecordList* Dxfs = nullptr;  // the workbook's differential formats
  // The workbook's tables by name; the sheet's tables are read only with one.
  TXlsxTableCache* TableCache = nullptr;
  // Parses the tables' column formulas; without it they are held as text.
  TXlsxFormulaBuilder* Formulas = nullptr;
  // Parses the conditional formats' formulas; without it they are kept as text.
  TLoaderWorkbook* Xls = nullptr;
  // Where the structured references of those formulas wait for the tables,
  // with the cells' (the tables are read after the rules).
  std::vector<TPendingStructRef>* StructRefs = nullptr;
  // Told of a sheet whose page setup says the printer's defaults are not in
  // use beside settings of its own, which the page setup cannot hold with
  // them; none drops the word.
  std::function<void(TSheet&)> PrinterDefaultsUnused;
  // Reads the settings the sheet readers do not (tables, slicers,
  // timelines, the background picture, OLE objects and controls); none keeps
  // them.
  TXlsxSettingReader Others;
};

struct TXlsxSheetReadOptions {
  TXlsxCellReadContext Cells;  // SheetNumber is set for every sheet read
  // The workbook's hyperlink base, joined in front of relative targets.
  UString HyperlinkBase;
  // A hyperlink with neither target nor location raises (outside recovery).
  bool ErrorOnInvalidHyperlink = false;
  bool IsStrict = false;
  // Makes a sheet of the kind, adds it to the workbook's sheet list and
  // gives it with its 1-based position.
  std::function<TSheet&(TSheetType kind, int32_t& sheetNumber)> AddSheet;
  // Reads the element the part reader stands on (all of it) into the sheet;
  // false when there is no such reader, and the element is then kept.
  TXlsxSettingReader ReadSetting;
};

class TXlsxSheetReader {
 public:
  TXlsxSheetReader(TOpenXmlReader& DataStream, TXlsxSheetReadOptions options);

  // Selects the sheet part of the relationship and reads it into a new
  // sheet; an empty id gives an empty worksheet. The legacy drawing and
  // drawing ids of the part are left in `legacyInfo`.
  TSheet& ReadSheet(const UString& relationshipId, TLegacyInfo& legacyInfo);
  // The children of the root element the reader stands on.
  void ReadSheet(TSheet& sheet, int32_t sheetNumber, TLegacyInfo& legacyInfo);
  void ReadSheetData(TSheet& sheet, int32_t sheetNumber);
  void ReadMergeCells(TSheet& sheet);
  void ReadHyperlinks(TSheet& sheet);
  std::unique_ptr<THLinkRecord> ReadHyperlink();
  // The kind of a link from its joined address; a "file:///" target loses
  // those characters.
  static THyperLinkType GetHyperLinkType(const UString& fullAddress, bool isAbsolute, THyperLink& link);
  void ReadSheetProtection(TSheet& sheet);
  void ReadProtectedRanges(TSheet& sheet);
  std::optional<TProtectedRange> ReadProtectedRange();
  void ReadSheet_ExtLst(TSheet& sheet);
  void ReadExt(TSheet& sheet);

  // A setting reader over the sheet settings readers: columns and default
  // sizes, sheet properties, views, printing, page breaks, the sheet's
  // autofilter, conditional formats and data validation (both forms), and
  // the sheet's tables when the context has a table cache.
  static TXlsxSettingReader SettingsReader(TOpenXmlReader& DataStream, TXlsxSheetSettingsContext context);

  // The kind of sheet a root element makes: its local name in the main
  // namespace, or any element of the macro namespace; Other for the rest.
  static TSheetType SheetKindOf(std::u16string_view recordName, std::u16string_view localName,
                                std::u16string_view ns);

 private:
  bool Setting(TXlsxSheetSetting setting, TSheet& sheet, int32_t sheetNumber);
  void Keep(TSheet& sheet);
  void Drop();
  void ReadRelId(std::vector<UString>& list);

  TOpenXmlReader& DataStream;
  TXlsxSheetReadOptions Options;
};

}  // namespace dedodiv
