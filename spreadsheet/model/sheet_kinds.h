#pragma once
// The sheet kinds the loaders create from a BOF's substream type:
// worksheets (and dialog sheets, which are worksheets with the WSBOOL dialog
// bit), Excel 4 macro sheets, and the unsupported sheet that carries any
// other substream (VBA modules, workspaces) record for record from load to
// save. Chart sheets are their own kind (chart_sheet.h).
//
// The .xls writer writes worksheets and macro sheets in the worksheet
// record order, and the unsupported sheet as its BOF and exactly the
// records it read.

#include <memory>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/model/sheet.h"

namespace dedodiv {

class TMemoryStream;

class TWorkSheet : public TSheet {
 public:
  explicit TWorkSheet(TWorkbookGlobals* globals);

  // The empty .xls workbook a new workbook of that Excel version starts
  // from (one visible worksheet "Sheet1" and the version's default font,
  // row height and styles), read from the embedded EmptyFiles_zip; a new
  // stream positioned at 0. v2021 takes the 2019 workbook; v2003 and any
  // value not listed the one without a year. ErrInternal when the resource
  // is missing.
  static std::unique_ptr<TMemoryStream> GetEmptyWorkbook(TExcelFileFormat fileFormat);
  // The member name of EmptyFiles_zip GetEmptyWorkbook reads for the format.
  static UString EmptyWorkbookName(TExcelFileFormat fileFormat);

  // Dialog when the sheet globals' WSBOOL has its dialog bit.
  TSheetType SheetType() const override;
  std::unique_ptr<TSheet> CreateSheet(TWorkbookGlobals* globals) const override;

 protected:
  TWorkSheet(TWorkbookGlobals* globals, bool isMacro);
};

class TMacroSheet : public TWorkSheet {
 public:
  explicit TMacroSheet(TWorkbookGlobals* globals);

  TSheetType SheetType() const override { return TSheetType::Macro; }
  std::unique_ptr<TSheet> CreateSheet(TWorkbookGlobals* globals) const override;
  bool Get_International() const override { return FInternational; }
  void Set_International(bool value) override { FInternational = value; }

 private:
  bool FInternational = false;
};

class TZozUnsupportedSheet : public TSheet {
 public:
  explicit TZozUnsupportedSheet(TWorkbookGlobals* globals);

  TSheetType SheetType() const override { return TSheetType::Other; }
  std::unique_ptr<TSheet> CreateSheet(TWorkbookGlobals* globals) const override;

  // Keeps every record up to and including the matching EOF (nested
  // substreams included) in FutureRecords.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
};

// The kind a BOF's substream type asks for (0x0010 worksheet, 0x0040 macro
// sheet, 0x0020 chart sheet, anything but the globals unsupported), with a
// new id.
std::unique_ptr<TSheet> CreateSheetForBOFType(uint16_t bofType, TWorkbookGlobals* globals);

}  // namespace dedodiv
