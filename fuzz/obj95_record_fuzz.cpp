// An OBJ record of a BIFF2 to BIFF5 file from untrusted bytes: the first
// byte is the file version (2 to 5), the rest the record. Every field,
// the anchor, the picture's name and its formula tokens are read, and the
// formula converted by a stand-in that hands the tokens back; offsets past
// the record are the library's error.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/objects/obj95_record.h"
#include "spreadsheet/objects/obj_record.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const int32_t version = 2 + in.Byte() % 4;
  std::unique_ptr<TContinueRecord> chain;
  ZUzObj95 obj(in.Rest(), nullptr, chain, nullptr);
  (void)obj.ObjType();
  (void)obj.Picture_cchName();
  (void)obj.PictureNameIndex();
  try {
    (void)obj.Anchor();
  } catch (const EDedoDivException&) {
    // Rows and columns beyond the sheet.
  }
  static const TEncodingPtr encoding = TEncoding::GetEncoding(u"windows-1252");
  try {
    (void)obj.ShapeName(encoding.get(), version);
    (void)obj.PictureFormulaTokens();
    (void)obj.GetObjectFormula(version, nullptr, nullptr, [](std::span<const uint8_t> tokens, int32_t& extra) {
      extra = 0;
      return TBytes(tokens.begin(), tokens.end());
    });
  } catch (const EDedoDivException&) {
    return 0;
  }
  (void)obj.DoCopyTo(nullptr);
  return 0;
}
