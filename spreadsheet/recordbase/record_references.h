#pragma once
// The workbook's 3-D and external reference table as the records see it:
// the formula records, the defined names, the conditional formats and the
// BIFF8 formula converter read and add EXTERNSHEET entries through it. The
// model's reference table (model/references.h) is the one class that
// implements it.

#include <cstdint>

namespace dedodiv {

// The first and last sheet (0-based) an EXTERNSHEET entry spans.
struct TSheetRange {
  int32_t FirstSheet = 0;
  int32_t LastSheet = 0;
  static TSheetRange Create(int32_t firstSheet, int32_t lastSheet) { return {firstSheet, lastSheet}; }
};

// The EXTERNSHEET entries of a workbook, as what reads, shifts and copies
// formulas asks of them. An entry (an extern sheet index) names a
// supporting book and a first and last sheet in it.
class IRecordReferences {
 public:
  virtual ~IRecordReferences() = default;

  // How many EXTERNSHEET entries the table holds.
  virtual int32_t ExternRefsCount() const = 0;
  // The SUPBOOK position of this workbook, or -1 when it has none.
  virtual int32_t LocalSupBook() const = 0;
  // Whether the entry names sheets of this workbook.
  virtual bool IsLocalSheet(int32_t sheetRef) const = 0;
  // The sheet of this workbook the entry names alone, or -1.
  virtual int32_t GetJustOneSheet(int32_t sheetRef) const = 0;
  // The sheets the entry spans.
  virtual TSheetRange GetAllSheets(int32_t sheetRef) const = 0;
  // The entry naming sheets sheet1 to sheet2 of book supBook, or -1.
  virtual int32_t FindExternSheet(int32_t supBook, int32_t sheet1, int32_t sheet2) const = 0;
  // The entry of one sheet of this workbook (of sheetCount sheets), added
  // when missing.
  virtual int32_t AddLocalSheet(int32_t sheetCount, int32_t sheet) = 0;
  // This table's entry for external name externNameIndex (counted from 1)
  // of entry externSheetIndex of source, added when missing; the name's
  // index moves with it.
  virtual int32_t CopyExternName(int32_t externSheetIndex, int32_t& externNameIndex,
                                 const IRecordReferences& source) = 0;
};

}  // namespace dedodiv
