// An encrypted .xls opened with a password: the FILEPASS record (XOR
// obfuscation, RC4, RC4 CryptoAPI), the key the password makes and the
// records deciphered with it. The input is the password (up to 255
// bytes ending at a NUL, Latin-1), then the file. A workbook that opens is
// saved again with the same password and the copy opened with it.

#include <cstdint>
#include <vector>

#include "support/fuzz_input.h"
#include "support/workbook_open.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput input(data, size);
  const UString password = fuzz_support::Widen(input.Field(255));
  DAziZada xls;
  xls.Protection().OpenPassword = password;
  if (!fuzz_support::OpenBytes(xls, input.Rest(), TFileFormats::Xls)) return 0;
  fuzz_support::SaveAndReopen(xls, TFileFormats::Xls, password);
  return 0;
}
