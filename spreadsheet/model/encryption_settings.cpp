// Encryption state of one file being read or written, the password search,
// and the file-level write-protection records.
#include "spreadsheet/model/encryption_settings.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/protection.h"

namespace dedodiv {

TEncryptionData::TEncryptionData(const TProtection* protection)
    : Protection(protection), ReadPassword(protection ? protection->OpenPassword : UString()) {}

int32_t TEncryptionData::TotalSize() const { return Engine ? Engine->GetFilePassRecordLen() : 0; }

void TEncryptionData::OnPassword(TOnPasswordEventArgs& args) const {
  if (Protection) Protection->DoOnPassword(args);
}

bool TEncryptionData::AssignedOnPassword() const { return Protection && Protection->AssignedOnPassword(); }

TDrawingWorkbook* TEncryptionData::Xls() const { return Protection ? Protection->Xls() : nullptr; }

void TEncryptionData::FindReadPassword(const std::function<bool(const UString&)>& opens) {
  if (opens(ReadPassword)) return;
  // An empty password already stood for the default one.
  if (!ReadPassword.empty() && opens(UString())) {
    ReadPassword.clear();
    return;
  }
  if (AssignedOnPassword()) {
    TOnPasswordEventArgs args(Xls());
    OnPassword(args);
    ReadPassword = args.Password;
    if (opens(ReadPassword)) return;
  }
  XlsMessages::ThrowException(TXlsErr::ErrInvalidPassword);
}

void TEncryptionData::CreateReadEngine(const TFilePassRecord& filePass) {
  std::unique_ptr<TEncryptionEngine> engine;
  FindReadPassword([&](const UString& password) {
    engine = filePass.CreateEncryptionEngine(password);
    return engine->CheckHash(password);
  });
  Engine = std::move(engine);
}

UString XlsSavePassword(const UString& openPassword, bool hasWorkbookPassword) {
  if (openPassword.empty() && hasWorkbookPassword) return DefaultOpenPassword;
  return openPassword;
}

void CheckXlsEncryptionType(TEncryptionType type) {
  switch (type) {
    case TEncryptionType::XorEncryption:
    case TEncryptionType::Standard:
    case TEncryptionType::Strong:
      return;
  }
  XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
}

int32_t TFileEncryption::TotalSize() const {
  int32_t size = InterfaceHdr.Get_TotalSize();
  if (FWriteProt) size += FWriteProt->TotalSize();
  if (WriteAccess) size += WriteAccess->TotalSize();
  if (FFileSharing) size += FFileSharing->TotalSize();
  return size;
}

void TFileEncryption::SaveFirstPart(IDataStream& dataStream, TSaveData& saveData) const {
  if (FWriteProt) FWriteProt->SaveToStream(dataStream, saveData, 0);
}

void TFileEncryption::SaveSecondPart(IDataStream& dataStream, TSaveData& saveData) {
  InterfaceHdr.SaveToStream(dataStream, saveData, 0);
  if (WriteAccess) WriteAccess->SaveToStream(dataStream, saveData, 0);
  if (FFileSharing) FFileSharing->SaveToStream(dataStream, saveData, 0);
}

}  // namespace dedodiv
