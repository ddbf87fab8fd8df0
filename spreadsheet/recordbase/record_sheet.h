#pragma once
// The sheet as the records see it. Records, drawing objects and the record
// loader hold the sheet they belong to, are saved with or are copied to as
// this interface; the model's sheet (model/sheet.h) is the one class that
// implements it.

#include <cstdint>
#include <string>

namespace dedodiv {

struct TXlsCellRange;

// What formulas and their records ask of the sheet they stand on: the
// recalculation pass it is in, and the names its copies of Excel tables
// took.
class IRecordSheet {
 public:
  virtual ~IRecordSheet() = default;

  // The recalculation pass the sheet is in; 0 (no pass) without cells.
  virtual uint16_t RecalcVer() const = 0;
  // Whether the sheet holds a table list.
  virtual bool HasTables() const = 0;
  // The name the sheet's copy of a table has, or the name itself (the sheet
  // holds a table list); with a range, only a copy made at that range counts.
  virtual std::u16string CopiedTableName(const std::u16string& name) const = 0;
  virtual std::u16string CopiedTableName(const std::u16string& name, const TXlsCellRange& range) const = 0;
};

}  // namespace dedodiv
