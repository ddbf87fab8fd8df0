#pragma once
// What the formula printer asks of a workbook, answered from its globals:
// the extern-sheet table for 3-D references, the defined names and the
// external names by position, and the book prefixes of other workbooks.
//
// The object borrows the globals; it must not outlive them. A built-in name
// prints as its "_xlnm." text in xlsx and without that prefix otherwise; a
// name position the list does not hold prints as #NAME?. Tables come from
// the workbook object the globals belong to.

#include <cstdint>
#include <string>

#include "spreadsheet/formula/formula_printer.h"

namespace dedodiv {

class TNameRecord;
class TWorkbookGlobals;

class TWorkbookPrintGlobals : public IFormulaPrintGlobals {
 public:
  // sheet: the 0-based sheet whose formulas are printed, -1 when none is
  // known. A name local to another sheet is printed with that sheet
  // ("Data!Rate"), as it is when a formula reaches it through its sheet.
  explicit TWorkbookPrintGlobals(const TWorkbookGlobals& globals, int32_t sheet = -1)
      : FGlobals(globals), FSheet(sheet) {}

  int32_t ExternRefsCount() const override;
  void GetSheetsFromExternSheet(int32_t externSheet, int32_t& firstSheet, int32_t& lastSheet) const override;
  UString GetSheetName(int32_t externSheet, bool writingXlsx, bool writingCFsOrDvs, bool inMacroSheet) const override;
  UString GetName(int32_t externSheet, int32_t nameIndex, bool writingXlsx) const override;
  UString GetNameXPrefix(int32_t externSheet, int32_t nameIndex, bool writingXlsx) const override;
  UString GetBookPrefix(int32_t externSheet, bool writingXlsx) const override;
  UString StructRefText(const TStructRefToken& token, bool writingXlsx) const override;
  bool GetUserDefinedFunctionName(const UString& name, UString& registeredName) const override;

  // The text a defined name is written with: built-in names by their
  // "_xlnm." text in xlsx, without the prefix otherwise.
  static UString NameText(const UString& name, bool writingXlsx);

 private:
  // Whether the entry points into this workbook (or no entry is given).
  bool IsLocal(int32_t externSheet) const;
  // Whether the entry is the workbook's own book entry.
  bool ThroughBook(int32_t externSheet) const;
  // Whether the name is printed after its sheet.
  bool WithItsSheet(const TNameRecord& name, int32_t externSheet) const;

  const TWorkbookGlobals& FGlobals;
  int32_t FSheet;
};

}  // namespace dedodiv
