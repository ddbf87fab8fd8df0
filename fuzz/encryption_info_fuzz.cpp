// "EncryptionInfo" and "EncryptedPackage" of encrypted packages on untrusted
// bytes. The input is a 16-bit little-endian length, that many bytes of
// "EncryptionInfo" (standard or agile), then "EncryptedPackage". The
// password "password" is tried after the default one; what decrypts is read
// whole and at a few positions. Malformed bytes are the library's error,
// nothing else.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/encryption_factory.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/xls/encrypted_package.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!TEncryptionFactory::Assigned()) InitDedoDivCrypto();
  if (size < 2) return 0;
  const size_t infoSize = size_t(data[0] | (data[1] << 8));
  if (infoSize > size - 2) return 0;
  const std::vector<uint8_t> info(data + 2, data + 2 + infoSize);
  const std::vector<uint8_t> package(data + 2 + infoSize, data + size);
  TProtection protection(nullptr);
  protection.OpenPassword = u"password";
  TEncryptionData encryption(&protection);
  try {
    std::unique_ptr<TStream> plain = EncryptedDocReader::Decrypt(info, package, encryption);
    std::vector<uint8_t> buffer(4099);
    while (plain->Read(buffer.data(), int64_t(buffer.size())) > 0) {
    }
    plain->Seek(-1, TSeekOrigin::soEnd);
    plain->Read(buffer.data(), 10);
    plain->SetPosition(0);
    plain->Read(buffer.data(), 10);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
