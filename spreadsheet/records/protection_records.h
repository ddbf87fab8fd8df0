#pragma once
// Protection records of the workbook globals and of each sheet: the
// protection flags, the 16-bit password hashes, the sheet-protection
// feature header with its allowed actions, the protected ranges of FEAT
// records, file sharing, write access, and FILEPASS, which exists only while
// a workbook loads and picks its decryption engine.
//
// Records keep their data bytes and read fixed offsets in them, so a loaded
// record writes back every byte it does not know.

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/records/protected_range.h"
#include "spreadsheet/records/raw_records.h"

namespace dedodiv {

class TEncryptionEngine;
using UString = std::u16string;

// Record ids this file needs beyond those of Xlr.
struct XlrProtection {
  static constexpr uint16_t WRITEPROT = 0x0086;
};

// A flag record: the word 1 when protected, 0 when not; any other word reads
// as not protected.
class TBaseProtectRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  TBaseProtectRecord(int32_t id, bool isProtected);
  bool Get_Protected() const;
  void Set_Protected(bool value);
};

#define DEDODIV_PROTECT_RECORD(Name, RecordId)                               \
  class Name : public TRecordWithCopy<Name, TBaseProtectRecord> {           \
   public:                                                                   \
    using TRecordWithCopy<Name, TBaseProtectRecord>::TRecordWithCopy;        \
    explicit Name(bool isProtected = false) : TRecordWithCopy(RecordId, isProtected) {} \
  };

DEDODIV_PROTECT_RECORD(TProtectRecord, Xlr::PROTECT)
DEDODIV_PROTECT_RECORD(TWindowProtectRecord, Xlr::WINDOWPROTECT)
DEDODIV_PROTECT_RECORD(TObjProtectRecord, Xlr::OBJPROTECT)
DEDODIV_PROTECT_RECORD(TScenProtectRecord, Xlr::SCENPROTECT)
DEDODIV_PROTECT_RECORD(TProt4RevRecord, Xlr::PROT4REV)
#undef DEDODIV_PROTECT_RECORD

// PASSWORD: the 16-bit hash (0 = none), plus the xlsx form of the password,
// which only the xlsx reader and writer use.
class TPasswordRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  explicit TPasswordRecord(uint16_t hash = 0);
  TPasswordRecord(const UString& algorithmName, const UString& hashValue, const UString& saltValue,
                  int32_t spinCount);

  UString XlsxAlgorithmName;
  UString XlsxHashValue;  // Base64 text as in the package
  UString XlsxSaltValue;
  int32_t XlsxSpinCount = 0;

  // Clears the xlsx values; stores 0 for an empty password, else its hash.
  void SetPassword(const UString& password);
  uint16_t GetHash() const { return GetWord(0); }
  bool Get_HasXlsValue() const { return GetHash() != 0; }
  bool Get_HasXlsxValue() const { return !XlsxHashValue.empty(); }
  bool Get_HasAnyValue() const { return Get_HasXlsValue() || Get_HasXlsxValue(); }
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
};

class TProt4RevPassRecord : public TRecordWithCopy<TProt4RevPassRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
  TProt4RevPassRecord();
  void SetPassword(const UString& password);
  // The 16-bit password hash; 0 when the record holds none.
  uint16_t Get_Hash() const { return Data.size() < 2 ? 0 : uint16_t(GetWord(0)); }
};

// FEATHDR of any kind but sheet protection, kept as read.
class TFeatHdrRecord : public TRecordWithCopy<TFeatHdrRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
  // A sheet-protection header when the data has more than 13 bytes and its
  // shared feature type (byte 12) is 2; a raw header otherwise.
  static std::unique_ptr<TFeatHdrRecord> CreateAndCheck(int32_t id, TBytes data,
                                                        std::unique_ptr<TContinueRecord>& continueRec);
};

// FEATHDR of sheet protection: 23 bytes, the allowed actions in the low 16
// bits of the word at 19 (a set bit: users may do it on the protected sheet).
class TSheetProtectRecord : public TRecordWithCopy<TSheetProtectRecord, TFeatHdrRecord> {
 public:
  static constexpr int32_t DataLen = 23;
  TSheetProtectRecord();
  // Data shorter than 23 bytes is widened: the flag word starts as 0x0044,
  // the loaded bytes lie over the start, then the fixed fields are filled.
  TSheetProtectRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec);

  void FillFixedData();
  bool GetProtect(int32_t bit) const;
  void SetProtect(int32_t bit, bool value);
};

// FEAT records of protected ranges, read and written from TProtectedRange values.
struct TSheetProtectUserRangesRecord {
  static bool IsProtectUserRangeRecord(const TBytes& data);
  // Ranges past the end of the data, or a title that runs past it, are refused.
  static TProtectedRange GetProtectedRange(const TBytes& data);
  // The same for a loaded record, read whole across its CONTINUE parts.
  static TProtectedRange GetProtectedRange(const TxBaseRecord& record);
  static int32_t Biff8Size(const TProtectedRange& range);
  static void SaveRecord(IDataStream& dataStream, const TProtectedRange& range);
};

// FILESHARING: read-only recommendation, write-reservation hash, user name.
class TFileSharingRecord : public TRecordWithCopy<TFileSharingRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
  // With passwordIsHash, the password is the hash as hexadecimal text of 1 to
  // 4 digits (other lengths give 0); otherwise it is hashed.
  TFileSharingRecord(bool recommendReadOnly, const UString& password, const UString& userName, bool passwordIsHash);

  void SetPassword(const UString& password);
  bool Get_RecommendReadOnly() const;
  void Set_RecommendReadOnly(bool value);
  uint16_t Get_HashedPass() const { return GetWord(2); }
  UString Get_User() const;
};

class TWriteProtRecord : public TRecordWithCopy<TWriteProtRecord> {
 public:
  using TRecordWithCopy::TRecordWithCopy;
  TWriteProtRecord();
};

// WRITEACCESS: the user name, blank-filled to the length of the data.
class TWriteAccessRecord : public TRecordWithCopy<TWriteAccessRecord> {
 public:
  static constexpr int32_t StandardDataLen = 112;
  using TRecordWithCopy::TRecordWithCopy;

  UString Get_UserName() const;
  // Names of 32 characters or more keep their first 31. Data too short for
  // the name grows to the standard 112 bytes; otherwise it keeps its length.
  void Set_UserName(const UString& name);
  // Nothing when the save excludes write access.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t row) override;
};

// FILEPASS: read while loading, to build the decryption engine.
class TFilePassRecord : public TxBaseRecord {
 public:
  TFilePassRecord(int32_t id, TBytes data, bool isPxl, std::unique_ptr<TContinueRecord>& continueRec);
  bool IsPxl = false;

  // 0 XOR obfuscation, 1 RC4, 2 RC4 through the CryptoAPI.
  int32_t Get_EncryptionType() const;
  // The engine for the record's method; a record too short for its method
  // is refused as invalid, an unsupported method raises ErrNotSupportedEncryption.
  std::unique_ptr<TEncryptionEngine> CreateEncryptionEngine(const UString& password) const;
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
};

}  // namespace dedodiv
