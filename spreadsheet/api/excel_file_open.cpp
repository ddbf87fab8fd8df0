// Opening a workbook and making a new one.
//
// The format is told by the first bytes: a zip package goes to the xlsx
// loader; a compound file with a BIFF8 "Workbook" stream (or a "Book" stream
// that starts with a BIFF8 BOF) goes to the BIFF8 loader, which deciphers an
// encrypted workbook (FILEPASS) with the passwords of Protection(); an
// encrypted package is decrypted and read as the xlsx it holds. A "Book"
// stream of Excel 5.0/95 goes to the BIFF5/7 loader, a plain record stream
// that starts with the BOF of an Excel 2.x to 4.0 worksheet to the BIFF2-4
// loader; their notes become comments once the workbook stands. A Pocket
// Excel file is read into a workbook of its own, which then moves into a
// new one-sheet workbook (its formats after that workbook's). Bytes that are
// none of these but read as text open as delimited text, tab-delimited when
// the first line has tabs and none of the delimiter given. A
// stream of zero bytes, or one already at its end, is refused
// before anything changes. Any other failure puts the object back into its
// not-connected state with a fresh model: nothing half-loaded stays
// reachable.
//
// A new workbook is built here from the model's parts (the globals with the
// records every workbook has, and empty worksheets) rather than read from a
// stored empty file.

#include <algorithm>
#include <array>
#include <span>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/read_source.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/records/formula_cache.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/virtual_reader.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xls/encrypted_package.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xls/pxl_record_loader.h"
#include "spreadsheet/xls/sheet_template.h"
#include "spreadsheet/xls/xls2_4_record_loader.h"
#include "spreadsheet/xls/xls95_record_loader.h"
#include "spreadsheet/xls/xls_table_records.h"
#include "spreadsheet/xls/record_loader.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"

namespace dedodiv {

namespace {

enum class TStreamKind { Package, CompoundFile, BinaryRecords, Unknown };

// Reads up to head.size() first bytes and goes back to where the stream
// stood; the count read.
int64_t PeekHead(TStream& stream, std::span<uint8_t> head) {
  const int64_t start = stream.Position();
  int64_t got = 0;
  while (got < int64_t(head.size())) {
    const int64_t n = stream.Read(head.data() + got, int64_t(head.size()) - got);
    if (n <= 0) break;
    got += n;
  }
  stream.SetPosition(start);
  return got;
}

// The kind of file the stream starts as.
TStreamKind DetectKind(TStream& stream) {
  std::array<uint8_t, 8> head{};
  const int64_t got = PeekHead(stream, head);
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

// Whether the stream starts as a Pocket Excel workbook; it stays where it
// stood.
bool StartsAsPxl(TStream& stream) {
  std::array<uint8_t, 5> head{};
  return PeekHead(stream, head) == int64_t(head.size()) && TPxlRecordLoader::CheckHeader(head);
}

// Whether the bytes are UTF-8, a sequence cut by their end included.
bool IsUtf8(std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t b = bytes[i];
    const size_t more = b < 0x80 ? 0 : b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : 9;
    if (more == 9) return false;
    for (size_t k = 1; k <= more && i + k < bytes.size(); ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// Whether the bytes from the stream's position read as text: a UTF-16
// byte-order mark, or no control character but tab, line ends, form feed
// and the end-of-file mark at their start, in the encoding given or in
// UTF-8 when none is.
bool StartsAsText(std::span<const uint8_t> head, bool encodingGiven) {
  auto control = [](uint32_t c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A; };
  const bool littleEndian = head.size() >= 2 && head[0] == 0xFF && head[1] == 0xFE;
  if (littleEndian || (head.size() >= 2 && head[0] == 0xFE && head[1] == 0xFF)) {
    for (size_t i = 2; i + 1 < head.size(); i += 2) {
      const uint32_t c = littleEndian ? head[i] | (head[i + 1] << 8) : (head[i] << 8) | head[i + 1];
      if (control(c) || c >= 0xFFFE) return false;
    }
    return true;
  }
  return std::none_of(head.begin(), head.end(), control) && (encodingGiven || IsUtf8(head));
}

// The delimiter of a text that automatic detection opens: the one given,
// unless the first line has none of it and has tabs, as text saved
// tab-delimited has.
char16_t DetectedDelimiter(std::span<const uint8_t> head, char16_t delimiter) {
  const auto lineEnd = std::find_if(head.begin(), head.end(), [](uint8_t b) { return b == '\n' || b == '\r'; });
  const std::span<const uint8_t> line(head.begin(), lineEnd);
  auto has = [&](char16_t c) { return c < 0x80 && std::find(line.begin(), line.end(), uint8_t(c)) != line.end(); };
  return !has(delimiter) && has(u'\t') ? u'\t' : delimiter;
}

void CheckInvalidStream(TStream& stream) {
  const int64_t size = stream.Size();
  if (size == 0) XlsMessages::ThrowException(TXlsErr::ErrFileSize0);
  if (stream.Position() >= size) XlsMessages::ThrowException(TXlsErr::ErrStreamAtEnd);
}

// Files whose loader cannot hand its cells to the application as they are
// read; loading them instead would call no handler and keep every cell.
[[noreturn]] void RefuseVirtualMode(const UString& format) {
  throw EDedoDivException(u"Reading " + format +
                          u" files in virtual mode is not supported yet; turn VirtualMode off to open the file.");
}

// In virtual mode, the reader that hands the cells of an open to the
// object's events; none otherwise.
std::unique_ptr<TVirtualReader> MakeVirtualReader(DAziZada& xls) {
  if (!xls.Get_VirtualMode()) return nullptr;
  return std::make_unique<TVirtualReader>(
      xls, [&xls](TVirtualCellStartReadingEventArgs& e) { xls.OnVirtualCellStartReading(xls, e); },
      [&xls](TVirtualCellReadEventArgs& e) { xls.OnVirtualCellRead(xls, e); });
}

// The BIFF version a record stream declares in its first BOF: 0x0600 for
// BIFF8; 0 when it does not start with a BIFF8-style BOF.
uint16_t StreamBofVersion(TOle2File& file) {
  if (file.Length() < 8) return 0;
  uint8_t head[8];
  file.Read(head, 8);
  file.SetPosition(0);
  if (head[0] != 0x09 || head[1] != 0x08) return 0;
  return uint16_t(head[4] | (head[5] << 8));
}

// The notes of an Excel 5.0/95 file become comments in the standard box, on
// their own sheets; the active sheet stays the one the file opens on.
void NotesToComments(DAziZada& xls, const std::map<int32_t, std::vector<std::unique_ptr<TBiff5NoteRecord>>>& notes) {
  const int32_t active = xls.Get_ActiveSheet();
  for (const auto& [sheet, list] : notes) {
    if (sheet < 0 || sheet >= xls.Get_SheetCount()) continue;
    xls.Set_ActiveSheet(sheet + 1);
    for (const std::unique_ptr<TBiff5NoteRecord>& note : list) {
      if (note->Row < 1 || note->Col < 1) continue;
      xls.SetComment(note->Row, note->Col, note->Note, UString(),
                     TCommentProperties_CreateStandard(note->Row, note->Col, &xls));
    }
  }
  if (xls.Get_ActiveSheet() != active) xls.Set_ActiveSheet(active);
}

}  // namespace

void DAziZada::NewFile(int32_t sheetCount) { NewFile(sheetCount, TExcelFileFormat::v2003); }

void DAziZada::NewFileWithoutTemplate(int32_t sheetCount) {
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

void DAziZada::NewFile(int32_t sheetCount, TExcelFileFormat fileFormat) {
  CheckRange(sheetCount, 1, 65531, TZozParam::SheetCount);
  FActiveFileName.clear();
  // The empty workbook is built, not read for the application: virtual
  // mode has nothing to hand over and stays off meanwhile.
  struct TVirtualModeOff {
    bool& Mode;
    const bool Saved = Mode;
    ~TVirtualModeOff() { Mode = Saved; }
  } virtualModeOff{FVirtualMode};
  FVirtualMode = false;
  try {
    std::unique_ptr<TMemoryStream> empty = TWorkSheet::GetEmptyWorkbook(fileFormat);
    OpenXls(*empty, false);
    // A new workbook is not bound to the grid of the format it starts from.
    FXlsGrid = false;
    // The further sheets come from the same version's workbook.
    for (int32_t i = 1; i < sheetCount; ++i)
      FWorkbook->InsertSheets(-1, i, 1, nullptr, CreateWorkSheetFromTemplate(&FWorkbook->Globals(), fileFormat));
    Set_ActiveSheet(1);
  } catch (...) {
    Disconnect();
    throw;
  }
}

void DAziZada::Open(const UString& fileName, TFileFormats fileFormat) {
  Open(fileName, fileFormat, FTextDelimiter, 1, 1, {}, {}, nullptr, true);
}

void DAziZada::Open(TStream& stream, TFileFormats fileFormat) {
  Open(stream, fileFormat, FTextDelimiter, 1, 1, {}, {}, nullptr, true);
}

void DAziZada::Open(const UString& fileName, TFileFormats fileFormat, char16_t delimiter, int32_t firstRow,
                    int32_t firstCol, std::span<const TColumnImportType> columnFormats,
                    std::span<const UString> dateFormats, std::shared_ptr<const TEncoding> fileEncoding,
                    bool detectEncodingFromByteOrderMarks) {
  const TTextOpenOptions text{delimiter,   firstRow, firstCol, columnFormats, dateFormats, std::move(fileEncoding),
                              detectEncodingFromByteOrderMarks};
  FActiveFileName.clear();
  std::unique_ptr<TStream> file;
  try {
    const std::string path = platform::Utf16ToUtf8(fileName);
    // A folder opens for reading too, and would read as no workbook at all.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
      throw EStreamError(u"Cannot open file \"" + fileName + u"\": it is a folder, not a file.");
    // A package read from a regular file leaves its large kept parts
    // (pictures, charts) in the file, held open while they need it.
    if (std::shared_ptr<const TReadSource> source = OpenFileReadSource(path))
      file = std::make_unique<TReadSourceStream>(std::move(source));
    else
      file = std::make_unique<TFileStream>(path, TFileMode::OpenRead);
  } catch (...) {
    Disconnect();
    throw;
  }
  FLoadingFileName = fileName;
  try {
    OpenStream(*file, fileFormat, text);
  } catch (...) {
    FLoadingFileName.clear();
    throw;
  }
  FLoadingFileName.clear();
  FActiveFileName = fileName;
  TVirtualCellEndReadingEventArgs ended;
  OnVirtualCellEndReading(*this, ended);
}

void DAziZada::Open(TStream& stream, TFileFormats fileFormat, char16_t delimiter, int32_t firstRow, int32_t firstCol,
                    std::span<const TColumnImportType> columnFormats, std::span<const UString> dateFormats,
                    std::shared_ptr<const TEncoding> fileEncoding, bool detectEncodingFromByteOrderMarks) {
  const TTextOpenOptions text{delimiter,   firstRow, firstCol, columnFormats, dateFormats, std::move(fileEncoding),
                              detectEncodingFromByteOrderMarks};
  OpenStream(stream, fileFormat, text);
  TVirtualCellEndReadingEventArgs ended;
  OnVirtualCellEndReading(*this, ended);
}

void DAziZada::OpenStream(TStream& stream, TFileFormats fileFormat, const TTextOpenOptions& text) {
  FActiveFileName.clear();
  // Neither check changes the workbook.
  if (fileFormat != TFileFormats::Text) CheckInvalidStream(stream);
  // Nor does the refusal of a format virtual mode cannot read.
  if (FVirtualMode) {
    if (fileFormat == TFileFormats::Pxl ||
        (fileFormat == TFileFormats::Automatic && DetectKind(stream) == TStreamKind::Unknown && StartsAsPxl(stream)))
      RefuseVirtualMode(u"Pocket Excel");
  }
  // A Pocket Excel workbook: false when the stream is none and
  // avoidExceptions is set.
  auto openPxl = [&](bool avoidExceptions) {
    // A Pocket Excel file is small, and read whole.
    const int64_t start = stream.Position();
    TMemoryStream rest;
    Sh::CopyStream(stream, rest);
    const std::vector<uint8_t>& bytes = rest.Data();
    if (!TPxlRecordLoader::CheckHeader(bytes)) {
      stream.SetPosition(start);
      if (avoidExceptions) return false;
      XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
    }
    // The sheets of the file are only known once it is read.
    if (FVirtualMode) RefuseVirtualMode(u"Pocket Excel");
    const UString fileName = FLoadingFileName;
    // The file is read before the workbook it goes into is built, so that
    // a file refused costs no workbook: the reader is told that workbook's
    // cell formats and default font beforehand, and the formulas it reads
    // go into the fresh function cache the workbook then keeps. An object
    // that holds no workbook has that fresh model already: it was reset
    // when the object was made or when it was last disconnected.
    if (FActiveSheet > 0) {
      FActiveSheet = 0;
      ResetModel();
    }
    TWorkbook read(this);
    TExternSheetList externSheets;
    {
      TPxlRecordLoader loader(bytes, read.Globals(), externSheets, TPxlRecordLoader::NewWorkbookXFCount,
                              TPxlRecordLoader::NewWorkbookColMult(), fileName);
      read.LoadFromStream(loader);
    }
    if (read.Sheets().Count() < 1) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    {
      struct TKeepCache {
        bool& Keep;
        ~TKeepCache() { Keep = false; }
      } keep{FKeepFunctionCache};
      FKeepFunctionCache = true;
      NewFile(1);
    }
    FLoadingFileName = fileName;
    // The 3-D references of the formulas, entry i at index i.
    TXls95RecordLoader::AddToReferences(read.Globals(), externSheets);
    FWorkbook->AddEmptySheets(read.Sheets().Count());
    FWorkbook->MergeFromPxlWorkbook(read);
    // A save as .xls writes a compound file of its own.
    FOtherStreams.reset();
    AfterOpen(TFileFormats::Pxl);
    return true;
  };
  try {
    switch (fileFormat) {
      case TFileFormats::Automatic: {
        const int64_t start = stream.Position();
        if (OpenXls(stream, true)) break;
        if (OpenXlsx(stream, true)) break;
        if (StartsAsPxl(stream) && openPxl(true)) break;
        // None of the workbook formats: text, when the bytes are text (a
        // container the loaders refused is not).
        stream.SetPosition(start);
        std::array<uint8_t, 65536> head{};
        const std::span<const uint8_t> first(head.data(), size_t(PeekHead(stream, head)));
        if (DetectKind(stream) != TStreamKind::Unknown || first.empty() || !StartsAsText(first, text.Encoding != nullptr))
          XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
        OpenText(stream, DetectedDelimiter(first, text.Delimiter), text.FirstRow, text.FirstCol, text.ColumnFormats,
                 text.DateFormats, text.Encoding, text.DetectEncodingFromByteOrderMarks);
        break;
      }
      case TFileFormats::Xls: OpenXls(stream, false); break;
      case TFileFormats::Xlsx:
      case TFileFormats::Xlsm: OpenXlsx(stream, false); break;
      case TFileFormats::Text:
        OpenText(stream, text.Delimiter, text.FirstRow, text.FirstCol, text.ColumnFormats, text.DateFormats,
                 text.Encoding, text.DetectEncodingFromByteOrderMarks);
        break;
      case TFileFormats::Pxl: openPxl(false); break;
      default: XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
    }
  } catch (...) {
    Disconnect();
    throw;
  }
}

std::shared_ptr<const std::vector<uint8_t>> DAziZada::GetGenericOtherStreams() {
  std::unique_ptr<TMemoryStream> empty = TWorkSheet::GetEmptyWorkbook(TExcelFileFormat::v2007);
  TOle2File file(*empty);
  TMemoryStream kept;
  file.PrepareForWrite(kept, u"Workbook", {});
  file.FinishStream();
  return std::make_shared<const std::vector<uint8_t>>(kept.Data());
}

void DAziZada::KeepOtherStreams(TOle2File& file, const UString& workbookName) {
  // The file, its workbook stream emptied, kept for the saves: what this
  // library does not read goes back as it came. A container the copy
  // cannot be made of (a workbook stream inside a storage) is not kept, and
  // the save writes a container of its own, and says so: whatever else the
  // container held is not in the copies.
  // A stream that states more bytes than the file holds cannot be read or
  // copied: it is left out, and the others are kept.
  try {
    const std::vector<UString> unreadable = file.StreamsPastTheFile();
    TMemoryStream kept;
    file.PrepareForWrite(kept, workbookName, unreadable);
    file.FinishStream();
    FOtherStreams = std::make_shared<const std::vector<uint8_t>>(kept.Data());
    FOtherStreamsWorkbookName = workbookName;
    if (TDedoDivTrace::Get_HasListeners())
      for (const UString& name : unreadable)
        TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
            u"The file's stream \"" + name +
                u"\" states more bytes than the file holds: it cannot be read, and a save leaves it out.",
            UString(), UString()));
    if (file.DroppedNamesakes() > 0 && TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
          u"The file's directory holds " + IntToString(file.DroppedNamesakes() + 1) + u" streams named \"" +
              workbookName + u"\" beside each other: the one its directory tree names was read, and a save " +
              u"leaves the other" + (file.DroppedNamesakes() > 1 ? u"s" : u"") + u" out.",
          UString(), UString()));
    if (TDedoDivTrace::Get_HasListeners())
      for (const TOle2File::TCutStream& cut : file.CutStreams())
        TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
            u"The file's stream \"" + cut.Name + u"\" states " +
                Convert::ToString(cut.StatedSize, CultureInfo::InvariantCulture) + u" bytes but its sectors end after " +
                Convert::ToString(cut.CopiedSize, CultureInfo::InvariantCulture) +
                u": a save keeps the bytes it has and states their size.",
            UString(), UString()));
  } catch (const EDedoDivZizAduzuviException& e) {
    FOtherStreams.reset();
    if (TDedoDivTrace::Get_HasListeners())
      TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(
          u"The file's other streams cannot be kept for saving (" + e.Message() +
              u"): a save writes the workbook stream alone.",
          UString(), UString()));
  }
}

bool DAziZada::OpenXls(TStream& stream, bool avoidExceptions) {
  const TStreamKind kind = DetectKind(stream);
  if (kind == TStreamKind::BinaryRecords) {
    // An Excel 2.x to 4.0 worksheet; the file is small, and read whole.
    const int64_t start = stream.Position();
    TMemoryStream rest;
    Sh::CopyStream(stream, rest);
    const std::vector<uint8_t>& bytes = rest.Data();
    const int32_t version = TXls2_4RecordLoader::CheckHeader(bytes);
    if (version == 0) {
      stream.SetPosition(start);
      // A workbook, chart or macro file of these versions, or a bare record
      // stream of a later one: not an xls file this reads.
      if (avoidExceptions) return false;
      XlsMessages::ThrowException(TXlsErr::ErrFileIsNotXLS);
    }
    FActiveSheet = 0;
    ResetModel();
    // The one sheet is named after the file.
    UString sheetName = u"Sheet";
    if (!FLoadingFileName.empty()) {
      const std::filesystem::path path(platform::Utf16ToUtf8(FLoadingFileName));
      sheetName = TSheetNameList::MakeValidSheetName(platform::Utf8ToUtf16(path.stem().string()));
    }
    std::map<int32_t, std::vector<std::unique_ptr<TBiff5NoteRecord>>> notes;
    {
      TMemoryRecordInput input(bytes);
      TXls2_4RecordLoader loader(input, FWorkbook->Globals(), version);
      std::unique_ptr<TVirtualReader> reader = MakeVirtualReader(*this);
      loader.VirtualReader = reader.get();
      loader.LoadWorkbook(*FWorkbook, sheetName);
      notes = loader.TakeNotes();
    }
    // A save writes a compound file of its own.
    FOtherStreams.reset();
    AfterOpen(TFileFormats::Xls);
    NotesToComments(*this, notes);
    return true;
  }
  if (kind != TStreamKind::CompoundFile) {
    if (!avoidExceptions) XlsMessages::ThrowException(TXlsErr::ErrFileIsNotXLS);
    return false;
  }
  const int64_t start = stream.Position();
  TOle2File file(stream);
  if (file.SelectStream(u"EncryptedPackage", true)) {
    // An encrypted xlsx: the package inside is what opens.
    stream.SetPosition(start);
    return OpenXlsx(stream, false);
  }
  bool biff8 = false;
  bool biff5 = false;
  UString workbookName = u"Workbook";
  if (file.SelectStream(u"Workbook", true)) {
    const uint16_t version = StreamBofVersion(file);
    // A "Workbook" stream that starts with an Excel 5.0/95 BOF holds BIFF5.
    biff5 = version == 0x0500;
    biff8 = !biff5;
  } else if (file.SelectStream(u"Book", true)) {
    // The older stream name holds BIFF5/7, or BIFF8 written under it.
    biff8 = StreamBofVersion(file) == 0x0600;
    biff5 = !biff8;
    workbookName = u"Book";
  }
  if (biff5) {
    FActiveSheet = 0;
    ResetModel();
    std::map<int32_t, std::vector<std::unique_ptr<TBiff5NoteRecord>>> notes;
    {
      TXls95RecordLoader loader(file, FWorkbook->Globals());
      std::unique_ptr<TVirtualReader> reader = MakeVirtualReader(*this);
      loader.VirtualReader = reader.get();
      FWorkbook->LoadFromStream(loader);
      loader.FinishLoading(*FWorkbook);
      notes = loader.TakeNotes();
    }
    if (FWorkbook->Sheets().Count() < 1) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
    // The file's other streams (document properties among them) go back
    // with a save, which writes BIFF8 into the stream read.
    KeepOtherStreams(file, workbookName);
    AfterOpen(TFileFormats::Xls);
    NotesToComments(*this, notes);
    return true;
  }
  if (!biff8) {
    if (avoidExceptions) {
      stream.SetPosition(start);
      return false;
    }
    XlsMessages::ThrowException(TXlsErr::ErrFileIsNotXLS);
  }
  FActiveSheet = 0;
  ResetModel();
  TEncryptionData encryption(&Protection());
  {
    TXlsRecordLoader loader(file, FWorkbook->Globals());
    loader.SetEncryption(&encryption);
    std::unique_ptr<TVirtualReader> reader = MakeVirtualReader(*this);
    loader.VirtualReader = reader.get();
    FWorkbook->LoadFromStream(loader);
  }
  ReadXlsTables(*FWorkbook);
  // The password that opened the file is the one its copies are saved with.
  if (encryption.Engine) Protection().OpenPassword = encryption.ReadPassword;
  if (FWorkbook->Sheets().Count() < 1) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  KeepOtherStreams(file, workbookName);
  AfterOpen(TFileFormats::Xls);
  return true;
}

bool DAziZada::OpenXlsx(TStream& stream, bool avoidExceptions) {
  const TStreamKind kind = DetectKind(stream);
  if (kind == TStreamKind::CompoundFile && EncryptedDocReader::IsValidFile(stream)) {
    TEncryptionData encryption(&Protection());
    std::unique_ptr<TStream> package = EncryptedDocReader::Decrypt(stream, encryption);
    OpenXlsx(*package, false);
    Protection().OpenPassword = encryption.ReadPassword;
    return true;
  }
  if (avoidExceptions && kind != TStreamKind::Package) return false;
  FActiveSheet = 0;
  ResetModel();
  TXlsxLoadSettings settings = XlsxLoadSettings();
  std::unique_ptr<TVirtualReader> reader = MakeVirtualReader(*this);
  settings.VirtualReader = reader.get();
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
  // An .xls copy of a package gets the property sets of the empty
  // workbook, whose times the save sets.
  try {
    FOtherStreams = GetGenericOtherStreams();
    FOtherStreamsWorkbookName = u"Workbook";
  } catch (const EDedoDivException&) {
    FOtherStreams.reset();
  }
  AfterOpen(macroEnabled ? TFileFormats::Xlsm : TFileFormats::Xlsx);
  return true;
}

void DAziZada::AfterOpen(TFileFormats fileFormat) {
  TWorkbookGlobals& g = FWorkbook->Globals();
  g.AllowEnteringEmptyStrings = FAllowEnteringEmptyStrings;
  ReadActiveSheet();
  FFileFormatWhenOpened = fileFormat;
  FXlsGrid = fileFormat == TFileFormats::Xls;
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
