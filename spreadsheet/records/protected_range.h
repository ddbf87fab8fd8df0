#pragma once
// A range of a protected sheet that users may still edit, with its own
// password: the sheet keeps these as values and writes one FEAT record each.
// The fields stay public because the record readers fill them directly; the
// setters are the checked way in for everything else.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

struct TProtectedRange {
  std::u16string Password;  // plain text; carried and compared, never written
  std::vector<TXlsCellRange> Ranges;  // bounds as the binary records count them, from 0
  std::u16string Name;
  std::u16string PasswordHash;  // hexadecimal text, empty for no password
  std::u16string EncryptionAlgorithm;  // carried and compared only
  std::u16string SecurityDescriptorXLSX;
  std::vector<uint8_t> SecurityDescriptorXLS;

  // Refuses an empty array ("aRanges") and a range without value ("aRanges[i]").
  void SetRanges(const std::vector<TXlsCellRange>& ranges);
  // Also forgets the plain password.
  void SetPasswordHash(const std::u16string& hash);
  void SetSecurityDescriptorXLS(const std::vector<uint8_t>& bytes) { SecurityDescriptorXLS = bytes; }

  static bool SameRanges(const std::vector<TXlsCellRange>& a, const std::vector<TXlsCellRange>& b);
  bool Equals(const TProtectedRange& other) const;
  friend bool operator==(const TProtectedRange& a, const TProtectedRange& b) { return a.Equals(b); }
};

}  // namespace dedodiv
