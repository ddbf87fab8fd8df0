#pragma once
// What the cell records ask of a sheet's cell list: the workbook it belongs
// to (the font list that rich text refers to). The sheet model's cell list
// implements it.

namespace dedodiv {

class TCoreExcelFile;

class TCellList {
 public:
  virtual ~TCellList() = default;
  virtual TCoreExcelFile* Get_Workbook() const = 0;
};

}  // namespace dedodiv
