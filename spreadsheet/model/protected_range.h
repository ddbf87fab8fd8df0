#pragma once
// A range of a protected sheet that users may still edit, with its own
// password: the sheet keeps these as values and writes one FEAT record each.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

struct TProtectedRange {
  std::vector<TXlsCellRange> Ranges;  // bounds as the binary records count them, from 0
  std::u16string Name;
  std::u16string PasswordHash;  // hexadecimal text, empty for no password
  std::vector<uint8_t> SecurityDescriptorXLS;
};

}  // namespace dedodiv
