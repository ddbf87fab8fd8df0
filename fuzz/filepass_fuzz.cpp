// FILEPASS record bodies on untrusted bytes: the body picks an engine (XOR,
// RC4 or RC4 CryptoAPI) and its fields; the engine checks the default
// password and deciphers a few bytes. Malformed bodies are the library's
// error, nothing else.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/records/encryption_engines.h"
#include "spreadsheet/records/protection_records.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!TEncryptionFactory::Assigned()) InitDedoDivCrypto();
  if (size > 8224) return 0;  // more than a record holds
  std::unique_ptr<TContinueRecord> none;
  try {
    TFilePassRecord record(0x002F, TBytes(data, data + size), false, none);
    std::unique_ptr<TEncryptionEngine> engine = record.CreateEncryptionEngine(u"");
    engine->CheckHash(u"");
    engine->CheckHash(u"password");
    const std::vector<uint8_t> bytes(64, 0x5A);
    engine->Decode(bytes, 1020, 0, 64, 64);
    engine->Decode(bytes, 30, 8, 16, 64);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
