#pragma once
// A worksheet of the sheet reader's tests: its own workbook globals, a
// formula builder that keeps texts, and a reader over a sheet part given as
// XML (the root and the main namespace are added when the text has none).

#include <memory>
#include <string>

#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xlsx/xlsx_formula_double.h"
#include "spreadsheet/xlsx/xlsx_sheet_reader.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv::xlsx_test {

inline constexpr char MainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

struct SheetRead {
  TWorkbookGlobals Globals{nullptr};
  testing_support::TCellsOnlySheet Sheet{&Globals};
  TTextFormulaBuilder Builder;
  TLegacyInfo Legacy;
  std::vector<TXlsxSheetSetting> Settings;  // the setting readers asked for, in order

  TXlsxSheetReadOptions Options(bool recovery = false) {
    TXlsxSheetReadOptions o;
    o.Cells.SST = Globals.SST.get();
    o.Cells.Formulas = &Builder;
    o.Cells.RecoveryMode = recovery;
    o.ReadSetting = [this](TXlsxSheetSetting s, TSheet&, int32_t) {
      Settings.push_back(s);
      return false;
    };
    return o;
  }
  // Reads `children` as the content of a worksheet root.
  void Read(const std::string& children, bool recovery = false) {
    ReadWith(children, Options(recovery));
  }
  void ReadWith(const std::string& children, TXlsxSheetReadOptions options) {
    Doc d(std::string("<worksheet xmlns=\"") + MainNs +
          "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + children +
          "</worksheet>");
    d.R().DefaultNamespace = U16(MainNs);
    TXlsxSheetReader reader(d.R(), std::move(options));
    reader.ReadSheet(Sheet, 1, Legacy);
  }
  void ReadData(const std::string& rows, bool recovery = false) { Read("<sheetData>" + rows + "</sheetData>", recovery); }

  TCellValue Value(int32_t row, int32_t col) const { return Sheet.Cells->GetValue(row, col); }
  TCell Cell(int32_t row, int32_t col) const { return Sheet.Cells->GetCell(row, col); }
  TFormulaTextRecord* Formula(int32_t row, int32_t col) const {
    return dynamic_cast<TFormulaTextRecord*>(Cell(row, col).Get_AsCell());
  }
};

}  // namespace dedodiv::xlsx_test
