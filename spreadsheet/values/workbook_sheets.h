#pragma once
// What the values and the readers of reference text ask of a workbook: its
// sheets by name and index, the active sheet, and the settings that change
// how a value reads (the 1904 date system, R1C1 notation, the file name).
// Declared here, on the floor of the values, so that they can name the
// workbook they were read in (a table's header lookups, the start of a
// virtual-mode reading) without reaching up to the formula engine, whose
// workbook role (formula/formula_workbook.h) derives from it. Sheets are
// counted from 1.

#include <cstdint>
#include <string>

namespace dedodiv {

class IWorkbookSheets {
 public:
  virtual ~IWorkbookSheets() = default;

  // The number of sheets; sheets 1 to it are valid.
  virtual int32_t Get_SheetCount() const = 0;
  // The name of a 1-based sheet; raises for an index outside the sheet list.
  virtual std::u16string GetSheetName(int32_t sheetIndex) const = 0;
  // The 1-based index of the sheet with that name. A missing sheet raises
  // ErrInvalidSheet, or gives 0 or less when raiseOnMissing is false.
  virtual int32_t GetSheetIndex(const std::u16string& sheetName, bool raiseOnMissing) const = 0;
  // The active sheet, counted from 1; 0 when there is none.
  virtual int32_t Get_ActiveSheet() const = 0;
  virtual bool Get_OptionsDates1904() const = 0;
  // Whether the workbook shows references in R1C1 notation.
  virtual bool Get_OptionsR1C1() const = 0;
  // The file (with its folder) the workbook was opened from or last saved
  // to; empty when there is none.
  virtual std::u16string Get_ActiveFileName() const = 0;
};

}  // namespace dedodiv
