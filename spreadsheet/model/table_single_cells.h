#pragma once
// Cells of a sheet bound to elements of an XML map ("single-cell tables"):
// each keeps its element name, its attributes and the XML of its children as
// read, while its address and id are live. The address follows rows and
// columns inserted into or deleted from the sheet; a cell whose block is
// deleted, or that is pushed off the sheet, is removed. Ids come from the
// workbook's table id counter.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/package/xlsx_attribute.h"
#include "spreadsheet/values/cell_address.h"
#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

using UString = std::u16string;

class TTableSingleCell {
 public:
  // The element's name as written in the part, prefix included.
  UString Name;
  // Every attribute of the element in document order; "r" and "id" are
  // written from Address and Id.
  std::vector<TXlsxAttribute> Attributes;
  // The XML of each child element, in order.
  std::vector<UString> Tags;
  // 1-based; (0, 0) in a new cell.
  TCellAddress Address = TCellAddress::Create(0, 0);
  int32_t Id = -1;

  void AddTag(const UString& xml) { Tags.push_back(xml); }
  // A copy with the id given.
  std::unique_ptr<TTableSingleCell> Clone(int32_t newId) const;
  // The cell follows the block inserted rowCount/colCount times (negative:
  // deleted); false when it left the sheet.
  bool ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount);
};

class TTableSingleCellList {
 public:
  // The attributes of the part's root element, kept for the writer.
  std::vector<TXlsxAttribute> Attributes;

  TTableSingleCell& Add() { return *FList.emplace_back(std::make_unique<TTableSingleCell>()); }
  int32_t Get_Count() const { return static_cast<int32_t>(FList.size()); }
  const TTableSingleCell& Item(int32_t index) const { return *FList.at(static_cast<size_t>(index)); }
  TTableSingleCell& Item(int32_t index) { return *FList.at(static_cast<size_t>(index)); }
  // A copy of the root attributes and of every cell, each taking its id
  // from nextId.
  void CopyTo(TTableSingleCellList& dest, const std::function<int32_t()>& nextId) const;
  // Cells inside a deleted block, or pushed off the sheet, are removed.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount);

 private:
  std::vector<std::unique_ptr<TTableSingleCell>> FList;
};

}  // namespace dedodiv
