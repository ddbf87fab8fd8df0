// Opening a workbook and making a new one.
//
// The format is told by the first bytes: a zip package goes to the xlsx
// loader; a compound file or a plain binary record stream is a binary
// workbook, refused until the compound-file reader and the binary loaders
// exist. A stream of zero bytes, or one already at its end, is refused
// before anything changes. Any other failure puts the object back into its
// not-connected state with a fresh model: nothing half-loaded stays
// reachable.
//
// A new workbook is built here from the model's parts (the globals with the
// records every workbook has, and empty worksheets) rather than read from a
// stored empty file.

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formula/formula_cache.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"

namespace dedodiv {

namespace {

enum class TStreamKind { Package, CompoundFile, BinaryRecords, Unknown };

// Reads the first bytes and goes back to where the stream stood.
TStreamKind DetectKind(TStream& stream) {
  const int64_t start = stream.Position();
  std::array<uint8_t, 8> head{};
  int64_t got = 0;
  while (got < int64_t(head.size())) {
    const int64_t n = stream.Read(head.data() + got, int64_t(head.size()) - got);
    if (n <= 0) break;
    got += n;
  }
  stream.SetPosition(start);
  static constexpr std::array<uint8_t, 8> kCompound = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (got >= 8 && head == kCompound) return TStreamKind::CompoundFile;
  if (got >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4) return TStreamKind::Package;
  // A BOF record of BIFF2 to BIFF8 (0x0009, 0x0209, 0x0409, 0x0809) with a
  // length a BOF can have.
  if (got >= 4 && head[0] == 0x09 && (head[1] == 0 || head[1] == 2 || head[1] == 4 || head[1] == 8)) {
    const int32_t length = head[2] | (head[3] << 8);
    if (length >= 4 && length <= 20) return TStreamKind::BinaryRecords;
  }
  return TStreamKind::Unknown;
}

void CheckInvalidStream(TStream& stream) {
  const int64_t size = stream.Size();
  if (size == 0) XlsMessages::ThrowException(TXlsErr::ErrFileSize0);
  if (stream.Position() >= size) XlsMessages::ThrowException(TXlsErr::ErrStreamAtEnd);
}

// A workbook saved with a password to open is a compound file too, holding
// the encrypted package in a stream of that name; the directory entry
// spells the name in UTF-16. Reads the stream to its end in blocks and goes
// back to where it stood.
bool HoldsEncryptedPackage(TStream& stream) {
  static constexpr char kName[] = "EncryptedPackage";
  std::vector<uint8_t> pattern;
  for (const char* c = kName; *c; ++c) pattern.insert(pattern.end(), {uint8_t(*c), 0});
  const int64_t start = stream.Position();
  std::vector<uint8_t> buffer(65536 + pattern.size());
  size_t kept = 0;
  bool found = false;
  while (!found) {
    const int64_t n = stream.Read(buffer.data() + kept, int64_t(buffer.size() - kept));
    if (n <= 0) break;
    const size_t size = kept + size_t(n);
    found = std::search(buffer.begin(), buffer.begin() + std::ptrdiff_t(size), pattern.begin(), pattern.end()) !=
            buffer.begin() + std::ptrdiff_t(size);
    // The name may straddle two blocks.
    kept = std::min(size, pattern.size() - 1);
    std::copy(buffer.begin() + std::ptrdiff_t(size - kept), buffer.begin() + std::ptrdiff_t(size), buffer.begin());
  }
  stream.SetPosition(start);
  return found;
}

// Handing the cells to the application as they are read needs a reader
// that does not keep them, which the loaders do not have yet; loading the
// workbook instead would call no handler and keep every cell.
[[noreturn]] void RefuseVirtualMode() {
  throw EDedoDivException(
      u"Reading a workbook in virtual mode is not supported yet; turn VirtualMode off to open the file.");
}

[[noreturn]] void RefuseBinaryWorkbook(TStream& stream) {
  if (HoldsEncryptedPackage(stream))
    throw EDedoDivException(u"This workbook is protected with a password to open (encrypted). Opening encrypted "
                            u"workbooks is not supported yet; save it without the password and open that copy.");
  throw EDedoDivException(
      u"This file is a binary Excel workbook (.xls). Reading .xls files is not supported yet; save it as "
      u".xlsx and open that copy.");
}

}  // namespace

void DAziZada::NewFile(int32_t sheetCount) {
  CheckRange(sheetCount, 1, 65531, TZozParam::SheetCount);
  FActiveFileName.clear();
  try {
    ResetModel();
    TWorkbookGlobals& g = FWorkbook->Globals();
    g.EnsureRequiredRecords(true);
    g.InsertSheets(0, 0, u"Sheet", sheetCount);
    FWorkbook->AddEmptySheets(sheetCount);
    FWorkbook->Sheets().Item(0).Windows->SetSelected(0, true);
  } catch (...) {
    Disconnect();
    throw;
  }
  AfterOpen(TFileFormats::Xls);
}

void DAziZada::Open(const UString& fileName, TFileFormats fileFormat) {
  if (FVirtualMode) RefuseVirtualMode();
  FActiveFileName.clear();
  std::unique_ptr<TFileStream> file;
  try {
    const std::string path = platform::Utf16ToUtf8(fileName);
    // A folder opens for reading too, and would read as no workbook at all.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
      throw EStreamError(u"Cannot open file \"" + fileName + u"\": it is a folder, not a file.");
    file = std::make_unique<TFileStream>(path, TFileMode::OpenRead);
  } catch (...) {
    Disconnect();
    throw;
  }
  FLoadingFileName = fileName;
  try {
    OpenStream(*file, fileFormat);
  } catch (...) {
    FLoadingFileName.clear();
    throw;
  }
  FLoadingFileName.clear();
  FActiveFileName = fileName;
  TVirtualCellEndReadingEventArgs ended;
  OnVirtualCellEndReading(*this, ended);
}

void DAziZada::Open(TStream& stream, TFileFormats fileFormat) {
  OpenStream(stream, fileFormat);
  TVirtualCellEndReadingEventArgs ended;
  OnVirtualCellEndReading(*this, ended);
}

void DAziZada::OpenStream(TStream& stream, TFileFormats fileFormat) {
  if (FVirtualMode) RefuseVirtualMode();
  FActiveFileName.clear();
  // Neither check changes the workbook.
  if (fileFormat != TFileFormats::Text) CheckInvalidStream(stream);
  try {
    switch (fileFormat) {
      case TFileFormats::Automatic:
        if (RefuseXls(stream, true)) break;
        if (!OpenXlsx(stream, true)) XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
        break;
      case TFileFormats::Xls: RefuseXls(stream, false); break;
      case TFileFormats::Xlsx:
      case TFileFormats::Xlsm: OpenXlsx(stream, false); break;
      case TFileFormats::Text:
        throw EDedoDivException(u"Opening delimited text as a workbook is not supported yet.");
      case TFileFormats::Pxl: throw EDedoDivException(u"Opening Pocket Excel files is not supported yet.");
      default: XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
    }
  } catch (...) {
    Disconnect();
    throw;
  }
}

bool DAziZada::RefuseXls(TStream& stream, bool avoidExceptions) {
  const TStreamKind kind = DetectKind(stream);
  if (kind == TStreamKind::CompoundFile || kind == TStreamKind::BinaryRecords) RefuseBinaryWorkbook(stream);
  if (!avoidExceptions) XlsMessages::ThrowException(TXlsErr::ErrFileIsNotXLS);
  return false;
}

bool DAziZada::OpenXlsx(TStream& stream, bool avoidExceptions) {
  if (avoidExceptions && DetectKind(stream) != TStreamKind::Package) return false;
  FActiveSheet = 0;
  ResetModel();
  const TXlsxLoadSettings settings = XlsxLoadSettings();
  bool macroEnabled = false;
  if (stream.Position() == 0) {
    macroEnabled = LoadXlsxFromStream(stream, *FWorkbook, settings);
  } else {
    // The package reader counts offsets from the start of its stream.
    TMemoryStream rest;
    Sh::CopyStream(stream, rest);
    rest.SetPosition(0);
    macroEnabled = LoadXlsxFromStream(rest, *FWorkbook, settings);
  }
  if (FWorkbook->Sheets().Count() < 1) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  AfterOpen(macroEnabled ? TFileFormats::Xlsm : TFileFormats::Xlsx);
  return true;
}

void DAziZada::AfterOpen(TFileFormats fileFormat) {
  TWorkbookGlobals& g = FWorkbook->Globals();
  g.AllowEnteringEmptyStrings = FAllowEnteringEmptyStrings;
  ReadActiveSheet();
  FFileFormatWhenOpened = fileFormat;
  FRecalculating = false;
  FNeedsRecalc = false;
  bool cleared = false;
  if (FRecalcMode == TRecalcMode::Manual) {
    // Manual mode drops the results read; the workbook then owes a
    // recalculation, which a save asks the reading program for.
    for (int32_t i = 0; i < FWorkbook->Sheets().Count(); ++i) {
      TSheet& sheet = FWorkbook->Sheets().Item(i);
      if (!sheet.Cells) continue;
      TFormulaCache& cache = sheet.Cells->FormulaCache();
      cleared = cleared || cache.FirstFormula() != nullptr;
      cache.ClearResults();
    }
  }
  Set_NeedsRecalc(g.FullRecalcOnLoad || cleared);
}

}  // namespace dedodiv
