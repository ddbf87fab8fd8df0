// libFuzzer target for the sheet settings readers: the input is a part
// read by its root element. A "workbook" has its defined names read, a
// "table" is read as a table part, and any other root as a worksheet whose
// settings go to their readers: columns and default sizes, sheet
// properties, views, printing, page breaks, the autofilter, conditional
// formats and data validation with their 2010 extension blocks. Only the
// library's exceptions are expected.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/condfmt/cond_fmt_store.h"
#include "spreadsheet/xlsx/xlsx_cond_fmt_reader.h"
#include "spreadsheet/xlsx/xlsx_defined_names_reader.h"
#include "spreadsheet/xlsx/xlsx_sheet_settings_reader.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/xlsx/xlsx_table_reader.h"
#include "spreadsheet/xlsx/xlsx_validation_reader.h"

namespace {

using namespace dedodiv;

void ReadWorksheet(TOpenXmlReader& r) {
  namespace S = TXlsxSheetSettingsReader;
  TWorkbookGlobals globals(nullptr);
  TWorkSheet sheet(&globals);
  sheet.Columns->AllowStandardWidth = true;
  TConditionalFormatDXFList condFmts;
  TDXFRecordList dxfs;
  TXlsxValidationTarget validations;
  validations.List = sheet.DataValidation.get();
  TXlsxSheetAutoFilter autoFilter;
  ReadXlsxChildren(r, [&] {
    const UString n = r.RecordLocalName();
    if (n == u"sheetPr") S::ReadSheetPr(r, sheet);
    else if (n == u"sheetViews") S::ReadSheetViews(r, *sheet.Windows, 2);
    else if (n == u"sheetFormatPr") S::ReadSheetFormatPr(r, *sheet.Columns, *sheet.SheetGlobals, TXlsxDefaultSizes{});
    else if (n == u"cols") S::ReadCols(r, *sheet.Columns);
    else if (n == u"pageMargins") S::ReadPageMargins(r, *sheet.PageSetup, u"left", u"top", u"right", u"bottom");
    else if (n == u"pageSetup") S::ReadPageSetup(r, *sheet.PageSetup);
    else if (n == u"printOptions") S::ReadPrintOptions(r, *sheet.PageSetup, *sheet.SheetGlobals);
    else if (n == u"headerFooter") S::ReadHeaderFooter(r, *sheet.PageSetup);
    else if (n == u"rowBreaks") S::ReadBreaks(r, *sheet.SheetGlobals->HPageBreaks);
    else if (n == u"colBreaks") S::ReadBreaks(r, *sheet.SheetGlobals->VPageBreaks);
    else if (n == u"autoFilter") TXlsxTableReader::ReadSheetAutoFilter(r, autoFilter);
    else if (n == u"conditionalFormatting") TXlsxCondFmtReader::ReadConditionalFormatting(r, condFmts, &dxfs, TCondFmtContext{});
    else if (n == u"dataValidations") TXlsxValidationReader::ReadDataValidations(r, validations, false);
    else if (n == u"extLst")
      ReadXlsxChildren(r, [&] {
        const UString uri = r.GetAttribute(u"uri");
        if (uri == TXlsxCondFmtReader::CfExtensionUri)
          TXlsxCondFmtReader::ReadConditionalFormatting2010(r, condFmts, &dxfs, TCondFmtContext{});
        else if (uri == TXlsxValidationReader::DvExtensionUri)
          TXlsxValidationReader::ReadDataValidations2010(r, validations);
        else
          r.FinishTagAndIgnoreChildren();
      });
    else r.FinishTagAndIgnoreChildren();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto stream = TMemoryStream_Create(std::vector<uint8_t>(data, data + size));
    std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
    r->DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    if (!r->NextTag()) return 0;
    const UString root = r->RecordLocalName();
    if (root == u"workbook") {
      std::vector<TXlsxDefinedName> names;
      TXlsxNameContext context;
      context.SheetCount = 2;
      context.RecoveryMode = true;
      ReadXlsxChildren(*r, [&] {
        if (r->RecordLocalName() == u"definedNames")
          TXlsxDefinedNamesReader::ReadDefinedNames(*r, names, context);
        else
          r->FinishTagAndIgnoreChildren();
      });
    } else if (root == u"table") {
      TXlsxTableList tables;
      TXlsxTableCache cache;
      TXlsxTableReader::ReadOneTable(*r, tables, cache, 1, TGUID{});
    } else {
      ReadWorksheet(*r);
    }
  } catch (const Exception&) {
    // Malformed input is refused with the library's exception.
  }
  return 0;
}
