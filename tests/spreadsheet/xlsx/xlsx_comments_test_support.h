#pragma once
// Helpers of the comment tests: every note of a sheet by its A1 cell.

#include <map>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv::xlsx_test {

inline std::map<std::string, TNoteRecord*> AllNotes(const TSheet& sheet) {
  std::map<std::string, TNoteRecord*> out;
  const TNoteList& notes = *sheet.Notes;
  for (int32_t row = 0; row < notes.Count(); ++row) {
    const TBaseRowColRecordList* r = notes.RowAt(row);
    for (int32_t i = 0; r && i < r->Count(); ++i)
      if (auto* note = static_cast<TNoteRecord*>(r->Item(i).Get_AsRecord()))
        out[platform::Utf16ToUtf8(TCellAddress::Create(row + 1, r->Item(i).Get_Col() + 1).CellRef())] = note;
  }
  return out;
}

}  // namespace dedodiv::xlsx_test
