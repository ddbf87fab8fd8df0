#pragma once
// Settings and per-file state that tie whole-file encryption and file-level
// write protection to the workbook: the encryption choices, the password
// request, the state a compound file shares with its engine while one file
// is read or written, and the WRITEPROT / FILESHARING / WRITEACCESS records.
//
// The password handler is asked only when neither the given password nor the
// formats' default one opens the file, so a right password is never replaced
// by the handler's answer. The answer goes to the file's state only; the
// workbook's open password is left as it was.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "spreadsheet/core/object_base.h"
#include "spreadsheet/recordbase/record_list.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/records/encryption_engines.h"

namespace dedodiv {

class TDrawingWorkbook;
class TProtection;

// Kind of xls encryption used when saving with a password.
enum class TEncryptionType : int32_t { XorEncryption = 0, Standard = 1, Strong = 2 };
// TEncryptionAlgorithm and DefaultOpenPassword come with the engines.

class TOnPasswordEventArgs {
 public:
  explicit TOnPasswordEventArgs(TDrawingWorkbook* xls) : FXls(xls) {}
  UString Password;  // the handler puts its answer here
  // The workbook the password is asked for, as the model holds it (none for
  // a file read without a workbook object).
  TDrawingWorkbook* Xls() const { return FXls; }

 private:
  TDrawingWorkbook* FXls;  // not owned
};

using OnPasswordEventHandler = std::function<void(TOnPasswordEventArgs&)>;

class TEncryptionData : public TDedoDivObject {
 public:
  explicit TEncryptionData(const TProtection* protection);

  const TProtection* Protection;  // not owned; none when no workbook API stands behind the file
  UString ReadPassword;
  std::unique_ptr<TEncryptionEngine> Engine;  // none: no encryption
  int32_t ActualRecordLen = 0;  // body length of the record being written

  // The FILEPASS record the engine adds to the workbook stream.
  int32_t TotalSize() const;
  void OnPassword(TOnPasswordEventArgs& args) const;
  bool AssignedOnPassword() const;
  TDrawingWorkbook* Xls() const;

  // Finds a password that `opens` accepts: the read password, then the
  // default one, then the handler's answer. Raises ErrInvalidPassword when
  // none does; on success ReadPassword holds the password that worked.
  void FindReadPassword(const std::function<bool(const UString&)>& opens);
  // Sets Engine from a loaded FILEPASS record, asking as above.
  void CreateReadEngine(const TFilePassRecord& filePass);
  const char* ClassName() const noexcept override { return "TEncryptionData"; }
};

// The password an xls save enciphers with; empty to save in clear.
UString XlsSavePassword(const UString& openPassword, bool hasWorkbookPassword);
// Raises ErrNotSupportedEncryption for a value outside the three kinds.
void CheckXlsEncryptionType(TEncryptionType type);

class TFileEncryption : public TDedoDivObject {
 public:
  TWriteProtRecord* WriteProt() const { return FWriteProt.get(); }
  TFileSharingRecord* FileSharing() const { return FFileSharing.get(); }
  // Each frees the record held before; none is allowed.
  void SetWriteProt(std::unique_ptr<TWriteProtRecord> value) { FWriteProt = std::move(value); }
  void SetFileSharing(std::unique_ptr<TFileSharingRecord> value) { FFileSharing = std::move(value); }

  std::unique_ptr<TWriteAccessRecord> WriteAccess;
  TBaseRecordList<TBaseRecord> InterfaceHdr;  // INTERFACEHDR .. INTERFACEEND as loaded

  int32_t TotalSize() const;
  // WRITEPROT, which goes before FILEPASS.
  void SaveFirstPart(IDataStream& dataStream, TSaveData& saveData) const;
  // The interface-header block, WRITEACCESS, FILESHARING.
  void SaveSecondPart(IDataStream& dataStream, TSaveData& saveData);
  const char* ClassName() const noexcept override { return "TFileEncryption"; }

 private:
  std::unique_ptr<TWriteProtRecord> FWriteProt;
  std::unique_ptr<TFileSharingRecord> FFileSharing;
};

}  // namespace dedodiv
