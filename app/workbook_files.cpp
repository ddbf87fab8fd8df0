// Opening with the encryption kept, and the teacher's texts for failed
// opens and saves, chosen by the library's error codes and exception kinds.

#include "app/workbook_files.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "app/app_errors.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/records/encryption_keys.h"

namespace {

using dedodiv::TXlsErr;
using dedodiv::TZozErr;

// A password no file is encrypted with (control characters, shorter than
// the 16 characters the oldest methods refuse): it stays the workbook's
// password only when the file was not encrypted.
constexpr const char16_t* kProbe = u"\x01markvane\x01";

// True when `e` is a library failure of the kind TException with one of `codes`.
template <class TException, class TCode>
bool HasCode(const std::exception& e, std::initializer_list<TCode> codes) {
  const auto* x = dynamic_cast<const TException*>(&e);
  return x != nullptr && std::find(codes.begin(), codes.end(), x->ErrorCode()) != codes.end();
}

bool IsXlsError(const std::exception& e, std::initializer_list<TXlsErr> codes) {
  return HasCode<dedodiv::EDedoDivZizAduzuviException>(e, codes);
}

bool IsCoreError(const std::exception& e, std::initializer_list<TZozErr> codes) {
  return HasCode<dedodiv::EDedoDivCoreException>(e, codes);
}

QString NameOf(const QString& path) {
  return QString::fromStdU16String(std::filesystem::path(path.toStdU16String()).filename().u16string());
}

QString FolderOf(const QString& path) {
  const std::filesystem::path folder = std::filesystem::path(path.toStdU16String()).parent_path();
  return QString::fromStdU16String((folder.empty() ? std::filesystem::path(".") : folder).u16string());
}

// Opening tries the workbook's password first and then the default one, and
// keeps the one that opened an encrypted file as the workbook's password;
// the default one is kept as the empty text, which saves in clear.
void OpenKeepingEncryption(dedodiv::DAziZada& xls, const std::u16string& fileName) {
  dedodiv::TProtection& protection = xls.Protection();
  protection.OpenPassword = kProbe;
  try {
    xls.Open(fileName);
  } catch (...) {
    protection.OpenPassword.clear();
    throw;
  }
  if (protection.OpenPassword == kProbe) {
    protection.OpenPassword.clear();  // not encrypted: the copy is not either
  } else if (protection.OpenPassword.empty()) {
    // Opened with the default password: the copy is encrypted with it too.
    protection.OpenPassword = dedodiv::DefaultOpenPassword;
  }
}

}  // namespace

void OpenWorkbook(dedodiv::TExcelFile& workbook, const QString& fileName, bool keepEncryption) {
  try {
    auto* xls = keepEncryption ? dynamic_cast<dedodiv::DAziZada*>(&workbook) : nullptr;
    if (xls != nullptr) {
      OpenKeepingEncryption(*xls, fileName.toStdU16String());
    } else {
      workbook.Open(fileName.toStdU16String());
    }
  } catch (const std::exception& e) {
    if (const std::optional<QString> text = OpenFailureText(e, fileName)) throw EWorkbenchError(text->toStdString());
    throw;
  }
}

void SaveWorkbook(dedodiv::TExcelFile& workbook, const QString& copyName) {
  try {
    workbook.Save(copyName.toStdU16String());
  } catch (const std::exception& e) {
    if (const std::optional<QString> text = SaveFailureText(e, copyName)) throw EWorkbenchError(text->toStdString());
    throw;
  }
}

std::optional<QString> OpenFailureText(const std::exception& e, const QString& fileName) {
  const QString name = NameOf(fileName);
  if (IsXlsError(e, {TXlsErr::ErrInvalidPassword, TXlsErr::ErrFileIsPasswordProtected})) {
    return QStringLiteral(
               "The workbook \"%1\" is protected with a password to open, and the workbench cannot open such a "
               "workbook; nothing was read from it. Open it in Excel with its password, save a copy without the "
               "password to open, and choose that copy.")
        .arg(name);
  }
  if (IsXlsError(e, {TXlsErr::ErrNotSupportedEncryption})) {
    return QStringLiteral(
               "The workbook \"%1\" is encrypted in a way the workbench cannot read; nothing was read from it. "
               "Open it in Excel, save a copy without a password to open, and choose that copy.")
        .arg(name);
  }
  if (IsXlsError(e, {TXlsErr::ErrFileIsNotSupported, TXlsErr::ErrFileIsNotXLS, TXlsErr::ErrFileSize0,
                     TXlsErr::ErrPxlIsInvalid, TXlsErr::ErrInvalidVersion})) {
    return QStringLiteral(
               "The file \"%1\" is not an Excel workbook the workbench can read (it may be a text or CSV file, or "
               "a workbook of a very old Excel, under a workbook's name); nothing was read from it. Open it in "
               "Excel, save it as an Excel workbook (.xlsx), and choose that file.")
        .arg(name);
  }
  if (IsXlsError(e, {TXlsErr::ErrEofReached}) || IsCoreError(e, {TZozErr::ErrEofReached})) {
    return QStringLiteral(
               "The workbook \"%1\" ends before its content does: the file is damaged or was not copied whole; "
               "nothing was read from it. Copy it again from where it came from (or let Excel repair it and save "
               "it), and choose it again.")
        .arg(name);
  }
  return std::nullopt;
}

std::optional<QString> SaveFailureText(const std::exception& e, const QString& copyName) {
  if (dynamic_cast<const dedodiv::EStreamError*>(&e) == nullptr) return std::nullopt;
  const QString folder = FolderOf(copyName);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(copyName.toStdU16String()), ec)) {
    // Another program wrote a file of that name while the copy was made.
    return QStringLiteral(
               "The copy \"%1\" appeared in the folder \"%2\" while the workbench was writing it, and was left as "
               "it is; nothing was saved. Move or remove it to write the replies again.")
        .arg(NameOf(copyName), folder);
  }
  // The library names the temporary file it writes first; the teacher
  // knows the copy and its folder.
  return QStringLiteral(
             "The copy \"%1\" could not be written in the folder \"%2\": the folder may be read-only, you may "
             "not be allowed to write in it, or the disk may be full. Nothing was saved, and the workbook is "
             "unchanged. The replies are kept: once the folder can be written in, write the replies again.")
      .arg(NameOf(copyName), folder);
}
