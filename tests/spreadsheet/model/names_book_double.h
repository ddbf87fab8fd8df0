#pragma once
// What a real name list asks of its workbook, answered by the formula
// tests' fake workbook: names are parsed for it, none is in use elsewhere.

#include <memory>

#include "spreadsheet/formula/fake_workbook.h"
#include "spreadsheet/records/name_list.h"

namespace dedodiv::testing_support {

class TNamesBook : public INameListWorkbook {
 public:
  TFakeWorkbook Book{{u"Sheet1", u"Sheet2"}};
  TDrawingWorkbook* Xls() override { return &Book; }
  bool HasTable(const UString&) const override { return false; }
  void DeleteCountry() override {}
  std::unique_ptr<TDeletedRanges> FindUnreferencedRanges(int32_t, int32_t) override {
    return std::make_unique<TDeletedRanges>(0);
  }
  void UpdateDeletedRanges(int32_t, int32_t, TDeletedRanges&) override {}
};

}  // namespace dedodiv::testing_support
