// Opening with the encryption kept, and the teacher's texts for failed
// opens and saves, chosen by the library's error codes and exception kinds.

#include "app/workbook_files.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "app/app_errors.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/message_codes.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/package/xml_exception.h"
#include "spreadsheet/package/zip_reader.h"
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

void OpenWorkbook(dedodiv::TExcelFile& workbook, const QString& fileName, bool keepEncryption, bool japanese) {
  try {
    auto* xls = keepEncryption ? dynamic_cast<dedodiv::DAziZada*>(&workbook) : nullptr;
    if (xls != nullptr) {
      OpenKeepingEncryption(*xls, fileName.toStdU16String());
    } else {
      workbook.Open(fileName.toStdU16String());
    }
  } catch (const std::exception& e) {
    if (const std::optional<QString> text = OpenFailureText(e, fileName, japanese)) {
      throw EWorkbenchError(text->toStdString());
    }
    throw;
  }
}

void SaveWorkbook(dedodiv::TExcelFile& workbook, const QString& copyName, bool japanese) {
  try {
    workbook.Save(copyName.toStdU16String());
  } catch (const std::exception& e) {
    if (const std::optional<QString> text = SaveFailureText(e, copyName, japanese)) {
      throw EWorkbenchError(text->toStdString());
    }
    throw;
  }
}

QString MissingWorkbookText(const QString& fileName, bool japanese) {
  return QString::fromUtf8(japanese ? "ブック「%1」がフォルダー「%2」にありません（移動、名前の変更、削除のいずれかが"
                                      "行われました）。何も読み込んでいません。今ある場所から選び直してください。"
                                    : "The workbook \"%1\" is no longer in the folder \"%2\" (it was moved, renamed or "
                                      "deleted); nothing was read from it. Choose it again where it is now.")
      .arg(NameOf(fileName), FolderOf(fileName));
}

QString MovedWorkbookText(const QString& fileName, bool japanese) {
  return QString::fromUtf8(japanese ? "ブック「%1」がフォルダー「%2」にありません（移動、名前の変更、削除のいずれかが"
                                      "行われました）。何も保存していません。回答はこのブックから読み込んだ回答に対するもの"
                                      "なので、ブックを元のフォルダーに元の名前で戻してから（コピーでもかまいません）、"
                                      "もう一度回答を保存してください。読み込み直すと、回答は最初からやり直しになります。"
                                    : "The workbook \"%1\" is no longer in the folder \"%2\" (it was moved, renamed or "
                                      "deleted); nothing was saved. The replies belong to the answers read from it: put "
                                      "it back in that folder under that name (a copy of it will do) and write the "
                                      "replies back again. Importing it again would start the replies over.")
      .arg(NameOf(fileName), FolderOf(fileName));
}

std::optional<QString> OpenFailureText(const std::exception& e, const QString& fileName, bool japanese) {
  const QString name = NameOf(fileName);
  auto say = [japanese, &name](const char* english, const char* inJapanese) {
    return QString::fromUtf8(japanese ? inJapanese : english).arg(name);
  };
  std::error_code ec;
  if (dynamic_cast<const dedodiv::EStreamError*>(&e) != nullptr &&
      !std::filesystem::is_regular_file(std::filesystem::path(fileName.toStdU16String()), ec)) {
    return MissingWorkbookText(fileName, japanese);
  }
  if (IsXlsError(e, {TXlsErr::ErrInvalidPassword, TXlsErr::ErrFileIsPasswordProtected})) {
    return say(
        "The workbook \"%1\" is protected with a password to open, and the workbench cannot open such a workbook; "
        "nothing was read from it. Open it in Excel with its password, save a copy without the password to open, "
        "and choose that copy.",
        "ブック「%1」には読み取りパスワードが設定されているため、開けません。何も読み込んでいません。Excelでパスワードを"
        "入力して開き、読み取りパスワードなしで別名保存したファイルを選んでください。");
  }
  if (IsXlsError(e, {TXlsErr::ErrNotSupportedEncryption})) {
    return say(
        "The workbook \"%1\" is encrypted in a way the workbench cannot read; nothing was read from it. Open it in "
        "Excel, save a copy without a password to open, and choose that copy.",
        "ブック「%1」は読み取れない方式で暗号化されています。何も読み込んでいません。Excelで開き、読み取りパスワードなしで"
        "別名保存したファイルを選んでください。");
  }
  if (IsXlsError(e, {TXlsErr::ErrFileIsNotSupported, TXlsErr::ErrFileIsNotXLS, TXlsErr::ErrFileSize0,
                     TXlsErr::ErrPxlIsInvalid, TXlsErr::ErrInvalidVersion})) {
    return say(
        "The file \"%1\" is not an Excel workbook the workbench can read (it may be a text or CSV file, or a "
        "workbook of a very old Excel, under a workbook's name); nothing was read from it. Open it in Excel, save it "
        "as an Excel workbook (.xlsx), and choose that file.",
        "ファイル「%1」は読み取れるExcelのブックではありません（テキストやCSVのファイル、または古いExcelのブックに"
        "ブックの名前が付いているのかもしれません）。何も読み込んでいません。Excelで開いてExcelブック（.xlsx）として"
        "保存し、そのファイルを選んでください。");
  }
  if (IsXlsError(e, {TXlsErr::ErrEofReached}) || IsCoreError(e, {TZozErr::ErrEofReached})) {
    return say(
        "The workbook \"%1\" ends before its content does: the file is damaged or was not copied whole; nothing was "
        "read from it. Copy it again from where it came from (or let Excel repair it and save it), and choose it "
        "again.",
        "ブック「%1」は内容の途中で終わっています。ファイルが壊れているか、最後までコピーされていません。何も読み込んで"
        "いません。元の場所からもう一度コピーし（またはExcelで修復して保存し）、選び直してください。");
  }
  if (dynamic_cast<const dedodiv::EZipException*>(&e) != nullptr ||
      IsCoreError(e, {TZozErr::ErrInvalidZip, TZozErr::ErrInvalidLocalHeader, TZozErr::ErrReadingOutOfBounds,
                      TZozErr::ErrCompressionNotSupported})) {
    return say(
        "The workbook \"%1\" could not be unpacked: the file is damaged or was not copied whole; nothing was read "
        "from it. Copy it again from where it came from (or let Excel repair it and save it), and choose it again.",
        "ブック「%1」を展開できませんでした。ファイルが壊れているか、最後までコピーされていません。何も読み込んで"
        "いません。元の場所からもう一度コピーし（またはExcelで修復して保存し）、選び直してください。");
  }
  if (dynamic_cast<const dedodiv::EXmlException*>(&e) != nullptr) {
    return say(
        "The workbook \"%1\" holds a part that is not well-formed: the file is damaged, or the program that wrote it "
        "did not follow the format; nothing was read from it. Open it in Excel, save it again as an Excel workbook "
        "(.xlsx), and choose that file.",
        "ブック「%1」の中に形式の正しくない部分があります。ファイルが壊れているか、書き出したプログラムが形式に"
        "従っていません。何も読み込んでいません。Excelで開いてExcelブック（.xlsx）として保存し直し、そのファイルを選んで"
        "ください。");
  }
  if (IsXlsError(e, {TXlsErr::ErrExcelInvalid}) ||
      IsCoreError(e, {TZozErr::ErrInvalidXlsxFile, TZozErr::ErrInvalidContentType})) {
    return say(
        "The file \"%1\" could not be read as an Excel workbook: it is damaged, or it is another kind of file (a zip "
        "archive, say) under a workbook's name; nothing was read from it. Open it in Excel, save it as an Excel "
        "workbook (.xlsx), and choose that file.",
        "ファイル「%1」をExcelのブックとして読み取れませんでした。壊れているか、ブックの名前が付いた別の種類のファイル"
        "（zipアーカイブなど）です。何も読み込んでいません。Excelで開いてExcelブック（.xlsx）として保存し、そのファイル"
        "を選んでください。");
  }
  return std::nullopt;
}

std::optional<QString> SaveFailureText(const std::exception& e, const QString& copyName, bool japanese) {
  if (dynamic_cast<const dedodiv::EStreamError*>(&e) == nullptr) return std::nullopt;
  const QString folder = FolderOf(copyName);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(copyName.toStdU16String()), ec)) {
    // Another program wrote a file of that name while the copy was made.
    return QString::fromUtf8(japanese ? "保存している間に、コピー「%1」がフォルダー「%2」に作られたため、そのままにしました。"
                                        "何も保存していません。回答をもう一度保存するには、そのファイルを移動するか削除して"
                                        "ください。"
                                      : "The copy \"%1\" appeared in the folder \"%2\" while the workbench was writing "
                                        "it, and was left as it is; nothing was saved. Move or remove it to write the "
                                        "replies again.")
        .arg(NameOf(copyName), folder);
  }
  // The library names the temporary file it writes first; the teacher
  // knows the copy and its folder.
  return QString::fromUtf8(japanese ? "コピー「%1」をフォルダー「%2」に書き込めませんでした。フォルダーが読み取り専用か、"
                                      "書き込む権限がないか、ディスクがいっぱいです。何も保存しておらず、ブックは変わって"
                                      "いません。回答は残っているので、フォルダーに書き込めるようになってから、もう一度"
                                      "回答を保存してください。"
                                    : "The copy \"%1\" could not be written in the folder \"%2\": the folder may be "
                                      "read-only, you may not be allowed to write in it, or the disk may be full. "
                                      "Nothing was saved, and the workbook is unchanged. The replies are kept: once the "
                                      "folder can be written in, write the replies again.")
      .arg(NameOf(copyName), folder);
}
