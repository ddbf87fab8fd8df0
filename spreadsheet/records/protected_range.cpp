// An allow-edit range of a sheet: its ranges, password hash and equality.
#include "spreadsheet/records/protected_range.h"

#include <charconv>

#include "spreadsheet/core/messages.h"

namespace dedodiv {

// --- TProtectedRange ---

void TProtectedRange::SetRanges(const std::vector<TXlsCellRange>& ranges) {
  if (ranges.empty()) TZozMessages::ThrowException(TZozErr::ErrNullParameter, {u"aRanges"});
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].IsNull()) {
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
      TZozMessages::ThrowException(TZozErr::ErrNullParameter,
                                   {u"aRanges[" + UString(digits, end) + u"]"});
    }
  }
  Ranges = ranges;
}

void TProtectedRange::SetPasswordHash(const std::u16string& hash) {
  PasswordHash = hash;
  Password.clear();
}

bool TProtectedRange::SameRanges(const std::vector<TXlsCellRange>& a, const std::vector<TXlsCellRange>& b) {
  return a == b;
}

bool TProtectedRange::Equals(const TProtectedRange& other) const {
  return Password == other.Password && Name == other.Name && PasswordHash == other.PasswordHash &&
         EncryptionAlgorithm == other.EncryptionAlgorithm && SecurityDescriptorXLSX == other.SecurityDescriptorXLSX &&
         SameRanges(Ranges, other.Ranges) && SecurityDescriptorXLS == other.SecurityDescriptorXLS;
}

}  // namespace dedodiv
