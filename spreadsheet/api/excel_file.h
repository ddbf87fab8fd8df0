#pragma once
// The workbook API: the one object through which the program reaches a
// workbook. Rows and columns are counted from 1.

#include <cstdint>
#include <string>

#include "spreadsheet/api/workbook_enums.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/cell_value.h"

namespace dedodiv {

class TExcelFile {
 public:
  virtual ~TExcelFile() = default;

  // Opens the file, detecting its format; afterwards the sheet the workbook
  // opens on is the active sheet.
  virtual void Open(const UString& fileName) = 0;

  // Number of the last row that holds cells on the active sheet; 0 when empty.
  virtual int32_t Get_RowCount() = 0;
  int32_t RowCount() { return Get_RowCount(); }
  // Number of the last used column of the active sheet.
  virtual int32_t Get_ColCount() = 0;
  int32_t ColCount() { return Get_ColCount(); }

  virtual TCellValue GetCellValue(int32_t row, int32_t col) = 0;

  // Inserts `count` copies of the shape of `sourceRange` at (destRow, destCol)
  // of the active sheet, shifting cells as `insertMode` says.
  virtual void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                  int32_t count, TZozInsertMode insertMode, TRangeCopyMode copyMode) = 0;

  // Writes `text` as a string cell; format index -1 keeps the cell's format.
  virtual void SetCellValue(int32_t row, int32_t col, const UString& text, int32_t formatIndex) = 0;

  // Saves with the format the extension names; never replaces an existing
  // file unless overwriting is allowed.
  virtual void Save(const UString& fileName) = 0;
};

class DAziZada : public TExcelFile {
 public:
  DAziZada();
  ~DAziZada() override;

  void Open(const UString& fileName) override;
  int32_t Get_RowCount() override;
  int32_t Get_ColCount() override;
  TCellValue GetCellValue(int32_t row, int32_t col) override;
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                          TZozInsertMode insertMode, TRangeCopyMode copyMode) override;
  void SetCellValue(int32_t row, int32_t col, const UString& text, int32_t formatIndex) override;
  void Save(const UString& fileName) override;

  bool Get_AllowOverwritingFiles() const { return FAllowOverwritingFiles; }
  void Set_AllowOverwritingFiles(bool value) { FAllowOverwritingFiles = value; }

 private:
  bool FAllowOverwritingFiles = false;
};

}  // namespace dedodiv
