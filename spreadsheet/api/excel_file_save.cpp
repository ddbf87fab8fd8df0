// Saving a workbook.
//
// The format comes from the caller, else from the file name's extension,
// else from the default format, else from the format the workbook was
// opened in; the extension also decides, for this save only, whether the
// workbook is written as a template.
//
// A save to a file writes a temporary file in the target's folder and
// moves it into place only once it is complete: without
// AllowOverwritingFiles the move refuses a target that exists (also one
// that appeared while the save ran), with it the move replaces the target
// in one step. Whatever fails, the temporary file is removed, so a failed
// save leaves the folder as it was.
//
// Written: xlsx and xlsm packages, binary workbooks (.xls, .xlt), Pocket
// Excel files and delimited text (.csv, .txt: the active sheet's used range).
//
// A binary workbook is written into a copy of the compound file it was
// read from, in which only the workbook stream is new: macros, property
// sets and every other stream are kept byte for byte. A workbook not read
// from a compound file gets a new container holding the workbook stream
// and, when it was read from a package with macros, the macro project.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/xls_macro_project.h"
#include "spreadsheet/xls/xls_charts_for_xlsx.h"
#include "spreadsheet/api/xls_ole_embeddings.h"
#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/random.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/cell_metadata.h"
#include "spreadsheet/model/encryption_settings.h"
#include "spreadsheet/model/excel_table.h"
#include "spreadsheet/model/pivot_tables.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/custom_data_storage.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/encrypted_package.h"
#include "spreadsheet/xls/encrypting_data_stream.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xls/ole2_properties.h"
#include "spreadsheet/xls/pxl_stream.h"
#include "spreadsheet/xls/record_writer.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv {

namespace {

struct TExtensionFormat {
  const char16_t* Extension;
  TFileFormats Format;
  int8_t Template;  // 1 template, 0 not, -1 unchanged
};

constexpr TExtensionFormat kExtensions[] = {
    {u".xls", TFileFormats::Xls, 0},   {u".xlt", TFileFormats::Xls, 1},   {u".xlsx", TFileFormats::Xlsx, 0},
    {u".xltx", TFileFormats::Xlsx, 1}, {u".xlsm", TFileFormats::Xlsm, 0}, {u".xltm", TFileFormats::Xlsm, 1},
    {u".csv", TFileFormats::Text, -1}, {u".txt", TFileFormats::Text, -1}, {u".pxl", TFileFormats::Pxl, -1},
};

// The entry of the file name's extension (compared without case); none for
// another extension or no name.
const TExtensionFormat* FindExtension(const UString& fileName) {
  const size_t dot = fileName.rfind(u'.');
  const size_t slash = fileName.find_last_of(u"/\\");
  if (dot == UString::npos || (slash != UString::npos && dot < slash)) return nullptr;
  const UString extension = fileName.substr(dot);
  for (const TExtensionFormat& e : kExtensions)
    if (String_Equals(extension, e.Extension, StringComparison::OrdinalIgnoreCase)) return &e;
  return nullptr;
}

[[noreturn]] void RaiseFileExists(const UString& fileName) {
  throw EStreamError(u"Cannot save \"" + fileName +
                     u"\": the file already exists. Allow overwriting files to replace it.");
}

[[noreturn]] void RaiseSystem(const char* what, const std::string& path) {
  throw EStreamError(platform::Utf8ToUtf16(std::string(what) + " \"" + path + "\": " + std::strerror(errno)));
}

// A new file beside the target, created exclusively so that it is ours.
std::unique_ptr<TFileStream> CreateTemporaryBeside(const std::filesystem::path& target, std::string& tempPath) {
  const std::string folder = target.parent_path().empty() ? std::string(".") : target.parent_path().string();
  for (int attempt = 0;; ++attempt) {
    std::string name = "." + target.filename().string() + ".";
    const uint64_t n = TRandom::Create().Next64();
    static const char* digits = "0123456789abcdef";
    for (int i = 0; i < 12; ++i) name += digits[(n >> (4 * i)) & 15];
    tempPath = folder + "/" + name + ".tmp";
    try {
      return std::make_unique<TFileStream>(tempPath, TFileMode::CreateNew);
    } catch (const EStreamError&) {
      if (errno != EEXIST || attempt > 100) throw;
    }
  }
}

// Moves the finished file onto the target; without replace it never
// replaces a file that exists.
void MoveIntoPlace(const std::string& from, const std::string& to, bool replace, const UString& fileName) {
  if (replace) {
    if (::rename(from.c_str(), to.c_str()) != 0) RaiseSystem("Cannot save", to);
    return;
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) RaiseFileExists(fileName);
  if (errno != EINVAL && errno != ENOSYS) RaiseSystem("Cannot save", to);
  // A file system without the no-replace move: a hard link fails as well
  // when the target exists.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) RaiseFileExists(fileName);
    RaiseSystem("Cannot save", to);
  }
  ::unlink(from.c_str());
}

// Restores the workbook's template flag however the save ends.
struct TTemplateFlag {
  DAziZada& Xls;
  bool Saved;
  ~TTemplateFlag() { Xls.Set_IsXltTemplate(Saved); }
};

// The file time of a date kept in the document's properties (ISO 8601
// text); false when the text is no date.
bool KeptFileTime(const UString& text, uint64_t& fileTime) {
  if (text.empty()) return false;
  try {
    fileTime = uint64_t(TZozDateTime::ToFileTimeUtc(Convert::ToISODateTime(text)));
    return true;
  } catch (const EDedoDivException&) {
    return false;
  }
}

// Sets the summary information's creation and last-saved times of a saved
// compound file: to the time of the save, or to the date the document's
// properties keep (PreserveCreationDate / PreserveModifiedDate, or dates
// read from a package), which a time already stored to the second is left.
void SetXlsFileTimes(TMemoryStream& image, bool repeatable, const TCoreFileProps* core) {
  // The summary information of the root (an embedded object's own set
  // stays as it is); a repeatable save gives a fixed time.
  const int64_t seconds =
      repeatable ? 315532800  // 1980-01-01T00:00:00Z
                      : std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  const uint64_t now = TOle2Properties::FileTimeFromUnix(seconds);
  image.SetPosition(0);
  TOle2File file(image);
  const TDirEntryList dirs = file.ListDirs(false);
  if (dirs.empty()) return;
  const UString path = UString(1, u'\0') + dirs[0].Name + u'\0' + u"\x05SummaryInformation";
  if (!file.SelectStream(path, true)) return;
  try {
    TOle2Properties stored;
    stored.Load(file, false, 0);
    struct TTime {
      uint32_t Id;
      bool Keep;
      const UString* Kept;
    } const times[] = {
        {TOle2Properties::PidCreateTime, core != nullptr && core->HasCreationDate, core ? &core->CreationDate : nullptr},
        {TOle2Properties::PidLastSaveTime, core != nullptr && core->HasModifiedDate,
         core ? &core->ModifiedDate : nullptr},
    };
    for (const TTime& t : times) {
      uint64_t value = now;
      if (t.Keep && KeptFileTime(*t.Kept, value)) {
        const std::vector<TOleProperty> was = stored.GetValue(t.Id);
        const UString kept = TOleProperty::FromDateTime(TZozDateTime::FromFileTimeUtc(int64_t(value))).ToString();
        if (was.size() == 1 && was[0].OleType == TOlePropertyType::DateTime && was[0].ToString() == kept) continue;
      }
      TOle2Properties::SetFileTimes(file, value, t.Id == TOle2Properties::PidCreateTime,
                                    t.Id == TOle2Properties::PidLastSaveTime);
    }
  } catch (const EDedoDivException&) {
    // A property set this library cannot read is carried over unchanged.
  }
}

// Lends the macro project of the .xls a workbook was read from to one
// package save.
class TLentMacroProject {
 public:
  TLentMacroProject(TXlsxKeptParts* kept, const std::vector<uint8_t>* compoundFile, bool macroEnabled) {
    if (!kept || !compoundFile || !macroEnabled || kept->HasMacros()) return;
    std::unique_ptr<TPartsAndRelationships> project = XlsMacroProject(*compoundFile);
    if (!project) return;
    kept->MacroData.push_back(std::move(project));
    FKept = kept;
  }
  ~TLentMacroProject() {
    if (FKept) FKept->MacroData.pop_back();
  }
  TLentMacroProject(const TLentMacroProject&) = delete;
  TLentMacroProject& operator=(const TLentMacroProject&) = delete;

 private:
  TXlsxKeptParts* FKept = nullptr;
};

// A trace entry for what a save left out.
void TraceLeftOut(const UString& message, const UString& fileName) {
  TDedoDivTrace::Write(std::make_unique<TXlsxPartNotSavedError>(message, fileName, UString()));
}

// The compound file an .xls copy is written into when the workbook holds
// the macro project of a package: the streams of the container kept for
// the copy (its emptied workbook stream and property sets; a workbook
// stream alone when there is none) beside the project as the
// "_VBA_PROJECT_CUR" storage. Empty when there is no such project, or it
// cannot go in: a container that holds storages of its own (the file an
// .xls was read from, which keeps its own project) is kept as it is, and a
// project file that cannot be read is left out, each with a trace entry;
// so are the parts that go with the project (its signature).
std::vector<uint8_t> ContainerWithProject(const std::vector<uint8_t>* container, const UString& workbookName,
                                          const TXlsxKeptParts* kept, const UString& fileName) {
  const TPartsAndRelationships* project = nullptr;
  if (kept)
    for (const auto& part : kept->MacroData)
      if (part && !part->Data.empty() && !project) project = part.get();
  if (!project) return {};
  const auto leftOut = [&](const UString& what) {
    if (TDedoDivTrace::Get_HasListeners()) TraceLeftOut(what, fileName);
  };
  try {
    std::vector<TOle2File::TRootStream> streams;
    if (container && !container->empty()) {
      auto source = TMemoryStream_Create(*container);
      TOle2File file(*source);
      const TDirEntryList dirs = file.ListDirs(false);
      for (size_t i = 1; i < dirs.size(); ++i)
        if (dirs[i].DirType == STGTY::STORAGE) {
          leftOut(u"The macro project set on the workbook was left out of the .xls copy, which keeps the "
                  u"storages of the file it was read from.");
          return {};
        }
      const UString root = UString(1, u'\0') + dirs[0].Name + u'\0';
      for (const UString& path : file.ListStreams()) {
        if (!file.SelectStream(path)) continue;
        TOle2File::TRootStream stream{path.substr(root.size()), {}};
        if (stream.Name != workbookName) {
          stream.Data.resize(size_t(file.Length()));
          if (!stream.Data.empty()) file.Read(stream.Data.data(), int64_t(stream.Data.size()));
        }
        streams.push_back(std::move(stream));
      }
    } else {
      streams.push_back({workbookName, {}});
    }
    auto source = TMemoryStream_Create(project->Data);
    TOle2File file(*source);
    TMemoryStream out;
    file.PutRootInStorage(streams, u"_VBA_PROJECT_CUR", out);
    if (kept->MacroData.size() > 1 || !project->RelatedParts.empty())
      leftOut(u"The parts that go with the macro project (such as its signature) were left out of the .xls "
              u"copy; the project itself is kept.");
    return out.Data();
  } catch (const EDedoDivException& e) {
    leftOut(u"The macro project was left out of the .xls copy: its file could not be read (" + e.Message() +
            u").");
  }
  return {};
}

// Names, once per kind and sheet, what a workbook read from a package holds
// that its .xls copy leaves out: pictures placed in cells, pivot tables, and
// the workbook's custom XML parts (the writer names what tables leave out).
void TraceLeftOutOfXls(const TWorkbook& workbook, const TXlsxKeptParts* kept, const UString& fileName) {
  if (!TDedoDivTrace::Get_HasListeners()) return;
  const TWorkbookGlobals& globals = workbook.Globals();
  for (int32_t i = 0; i < workbook.Sheets().Count(); ++i) {
    const TSheet& sheet = workbook.Sheets().Item(i);
    const UString name = u"\"" + globals.GetSheetName(i) + u"\"";
    if (sheet.XlsxCellMetadata && sheet.XlsxCellMetadata->HasValueMetadata())
      TraceLeftOut(u"The pictures placed in cells of sheet " + name +
                       u" were left out of the .xls copy, which cannot hold them; the cells keep the value they "
                       u"were read with.",
                   fileName);
    if (sheet.XlsxPivotTables && sheet.XlsxPivotTables->Count() > 0)
      TraceLeftOut(u"The pivot tables of sheet " + name +
                       u" were left out of the .xls copy, which cannot hold them as read; their cells keep their "
                       u"values.",
                   fileName);
  }
  if (kept && kept->CustomXMLData.Get_Count() > 0)
    TraceLeftOut(u"The workbook's custom XML parts were left out of the .xls copy, which cannot hold them.",
                 fileName);
}

// Whether the compound file an .xls was read from holds a macro project.
bool HoldsProjectStorage(const std::vector<uint8_t>* compoundFile) {
  if (!compoundFile || compoundFile->empty()) return false;
  auto source = TMemoryStream_Create(*compoundFile);
  TOle2File file(*source, true);
  return !file.NotOleDoc() && file.FindDirWithPath(UString(u"\0Root Entry\0_VBA_PROJECT_CUR", 28)) != nullptr;
}

// For one save, gives the workbook the record that says it has a macro
// project when its project goes into the .xls copy, or takes it away when
// the copy holds none.
class TLentProjectRecord {
 public:
  TLentProjectRecord(TWorkbookGlobals& globals, bool hasProject) : FGlobals(globals) {
    if (hasProject == globals.Get_HasMacro()) return;
    FChanged = true;
    if (hasProject)
      globals.Set_HasMacro(true);
    else
      FTaken = std::move(globals.ObjProj);
  }
  ~TLentProjectRecord() {
    if (FChanged) FGlobals.ObjProj = std::move(FTaken);
  }
  TLentProjectRecord(const TLentProjectRecord&) = delete;
  TLentProjectRecord& operator=(const TLentProjectRecord&) = delete;

 private:
  TWorkbookGlobals& FGlobals;
  bool FChanged = false;
  std::unique_ptr<TBaseRecord> FTaken;
};

}  // namespace

std::unique_ptr<TPartsAndRelationships> XlsMacroProject(const std::vector<uint8_t>& compoundFile) {
  auto source = TMemoryStream_Create(compoundFile);
  TOle2File file(*source);
  TMemoryStream project;
  file.GetStorages(UString(u"\0Root Entry\0_VBA_PROJECT_CUR", 28), project);
  if (project.Size() == 0) return nullptr;
  auto part = std::make_unique<TPartsAndRelationships>();
  part->Data = project.Data();
  part->ContentType = u"application/vnd.ms-office.vbaProject";
  part->ParentRelation.Target = u"vbaProject.bin";
  part->ParentRelation.RelType = u"http://schemas.microsoft.com/office/2006/relationships/vbaProject";
  return part;
}

TFileFormats DAziZada::GetFinalFileFormat(const UString& fileName, TFileFormats fileFormat, bool& isTemplate) const {
  const TExtensionFormat* extension = FindExtension(fileName);
  isTemplate = extension && extension->Template >= 0 ? extension->Template == 1 : Get_IsXltTemplate();
  if (fileFormat == TFileFormats::Automatic)
    fileFormat = extension ? extension->Format : FDefaultFileFormat;
  return fileFormat == TFileFormats::Automatic ? FFileFormatWhenOpened : fileFormat;
}

void DAziZada::Save(const UString& fileName, TFileFormats fileFormat) {
  Save(fileName, fileFormat, FTextDelimiter, nullptr);
}

void DAziZada::Save(TStream& stream, TFileFormats fileFormat) { Save(stream, fileFormat, FTextDelimiter, nullptr); }

void DAziZada::Save(const UString& fileName, TFileFormats fileFormat, char16_t delimiter,
                    std::shared_ptr<const TEncoding> fileEncoding) {
  CheckConnected();
  bool isTemplate = false;
  const TFileFormats format = GetFinalFileFormat(fileName, fileFormat, isTemplate);
  if (format == TFileFormats::Xlsm && FStrictOpenXml) TZozMessages::ThrowException(TZozErr::ErrCantSaveStrictXlsm);

  const std::filesystem::path target(platform::Utf16ToUtf8(fileName));
  std::error_code ec;
  // Checked first so that no work is done for a save that cannot succeed;
  // the move checks again.
  if (!FAllowOverwritingFiles && std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
    RaiseFileExists(fileName);

  std::string tempPath;
  std::unique_ptr<TFileStream> file = CreateTemporaryBeside(target, tempPath);
  try {
    {
      TTemplateFlag restore{*this, Get_IsXltTemplate()};
      Set_IsXltTemplate(isTemplate);
      DoSave(*file, format, isTemplate, delimiter, fileEncoding);
    }
    file.reset();
    MoveIntoPlace(tempPath, target.string(), FAllowOverwritingFiles, fileName);
  } catch (...) {
    file.reset();
    ::unlink(tempPath.c_str());
    throw;
  }
  FActiveFileName = fileName;
}

void DAziZada::Save(TStream& stream, TFileFormats fileFormat, char16_t delimiter,
                    std::shared_ptr<const TEncoding> fileEncoding) {
  CheckConnected();
  bool isTemplate = false;
  const TFileFormats format = GetFinalFileFormat(UString(), fileFormat, isTemplate);
  TTemplateFlag restore{*this, Get_IsXltTemplate()};
  Set_IsXltTemplate(isTemplate);
  DoSave(stream, format, isTemplate, delimiter, fileEncoding);
}

void DAziZada::DoSave(TStream& stream, TFileFormats fileFormat, bool isTemplate, char16_t delimiter,
                      const std::shared_ptr<const TEncoding>& fileEncoding) {
  // The active sheet is selected in the first window; a sheet that is not
  // visible is selected in none.
  TWorkbookGlobals& g = FWorkbook->Globals();
  const int32_t windows = int32_t(g.Window1.size());
  for (int32_t w = 0; w < windows; ++w) {
    for (int32_t i = 0; i < FWorkbook->Sheets().Count(); ++i) {
      TSheet& sheet = FWorkbook->Sheets().Item(i);
      if (w == 0 && i == FActiveSheet - 1) sheet.Windows->SetSelected(w, true);
      if (g.GetSheetVisible(i) != TXlsSheetVisible::Visible) sheet.Windows->SetSelected(w, false);
    }
  }
  Recalc(false);
  switch (fileFormat) {
    case TFileFormats::Automatic: XlsMessages::ThrowException(TXlsErr::ErrInternal);
    case TFileFormats::Xlsx: SaveAsXlsx(stream, false, isTemplate); break;
    case TFileFormats::Xlsm:
      if (FStrictOpenXml) TZozMessages::ThrowException(TZozErr::ErrCantSaveStrictXlsm);
      SaveAsXlsx(stream, true, isTemplate);
      break;
    case TFileFormats::Pxl: {
      // A workbook read from a package has no section records of its own.
      EnsureBiffSections();
      TPxlOutputStream pxl(stream);
      TXlsRecordWriter(*FWorkbook).SavePxl(pxl);
      break;
    }
    case TFileFormats::Xls: SaveAsXls(stream); break;
    case TFileFormats::Text: SaveAsText(stream, delimiter, fileEncoding); break;
    default: XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
  }
}

void DAziZada::EnsureBiffSections() {
  // A workbook read from a package has no BIFF section records (BOF, EOF)
  // of its own.
  FWorkbook->Globals().EnsureRequiredRecords(true);
  for (int32_t i = 0; i < FWorkbook->Sheets().Count(); ++i) FWorkbook->Sheets().Item(i).EnsureRequiredRecords();
}

void DAziZada::SaveAsXls(TStream& stream) {
  TMemoryStream source;
  UString workbookName = u"Workbook";
  const std::vector<uint8_t> withProject =
      ContainerWithProject(FOtherStreams.get(), FOtherStreams ? FOtherStreamsWorkbookName : workbookName,
                           FKeptParts.get(), FActiveFileName);
  if (!withProject.empty()) {
    source.WriteAll(withProject.data(), int64_t(withProject.size()));
    if (FOtherStreams) workbookName = FOtherStreamsWorkbookName;
  } else if (FOtherStreams) {
    source.WriteAll(FOtherStreams->data(), int64_t(FOtherStreams->size()));
    workbookName = FOtherStreamsWorkbookName;
  } else {
    const std::vector<uint8_t> empty = TOle2File::EmptyCompoundFile(workbookName);
    source.WriteAll(empty.data(), int64_t(empty.size()));
  }
  source.SetPosition(0);
  EnsureBiffSections();
  // A package's project that could not go in leaves no record behind.
  const bool hasProject = !withProject.empty() || HoldsProjectStorage(FOtherStreams.get()) ||
                          (!FKeptParts->HasMacros() && FWorkbook->Globals().Get_HasMacro());
  const TLentProjectRecord projectRecord(FWorkbook->Globals(), hasProject);
  TraceLeftOutOfXls(*FWorkbook, FKeptParts.get(), FActiveFileName);
  const TLentXlsCharts xlsxCharts(*this, FActiveFileName);
  TMemoryStream image;
  {
    TOle2File file(source);
    file.PrepareForWrite(image, workbookName, {});
    // Results that were not calculated (a Manual workbook): without the
    // calculation engine's id the reading program recalculates on load.
    FWorkbook->Globals().RecalcVersion = FNeedsRecalc ? TRecalcVersion::AlwaysRecalc : FRecalcVersion;
    TSaveData saveData;
    saveData.Globals = &FWorkbook->Globals();
    saveData.Palette = this;
    saveData.Repeatable = FRepeatableSave;
    // A password to open (or, for a workbook with a structure password, the
    // formats' default one) enciphers the records.
    TEncryptionData encryption(nullptr);
    const UString password = XlsSavePassword(Protection().OpenPassword, Get_HasWorkbookPassword());
    if (password.empty()) {
      TXlsRecordWriter(*FWorkbook).Save(file, saveData);
    } else {
      switch (Protection().EncryptionType) {
        case TEncryptionType::XorEncryption: encryption.Engine = std::make_unique<TXorEncryption>(password); break;
        case TEncryptionType::Standard: encryption.Engine = std::make_unique<TStandardEncryption>(password); break;
        case TEncryptionType::Strong: encryption.Engine = std::make_unique<TStrongEncryption>(password); break;
        default: XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
      }
      saveData.FilePass = encryption.Engine->GetFilePassRecord();
      TEncryptingDataStream enciphered(file, *encryption.Engine);
      TXlsRecordWriter(*FWorkbook).Save(enciphered, saveData);
    }
    file.FinishStream();
  }
  SetXlsFileTimes(image, FRepeatableSave, FFileProps->Core.get());
  stream.WriteAll(image.Data().data(), int64_t(image.Data().size()));
}


void DAziZada::SaveAsXlsx(TStream& stream, bool macroEnabled, bool isTemplate) {
  // A binary workbook's properties go into the package's parts.
  EnsurePackageProps();
  // With a password to open, the package goes out encrypted.
  std::unique_ptr<TXlsxCryptoStreamWriter> encrypted;
  if (!Protection().OpenPassword.empty()) encrypted = std::make_unique<TXlsxCryptoStreamWriter>(stream, Protection());
  TOpenXmlWriter writer(encrypted ? encrypted.get() : &stream, FXlsxExtraCompatibility,
                        TOpenXmlNamespaces::GetNamespaces(FStrictOpenXml));
  TXlsxRecordWriter recordWriter(writer, this, *FWorkbook, FFileProps.get(),
                                 FXlsxCompatibilityConvertIndexedColorsToRGB);
  recordWriter.KeptParts = FKeptParts.get();
  // Only a macro-enabled package holds a macro project.
  if (!macroEnabled && TDedoDivTrace::Get_HasListeners() &&
      (FKeptParts->HasMacros() || HoldsProjectStorage(FOtherStreams.get())))
    TraceLeftOut(u"The macro project was left out of the copy: only a macro-enabled workbook (.xlsm, .xltm) holds "
                 u"one.",
                 FActiveFileName);
  const TLentMacroProject xlsMacros(FKeptParts.get(), FOtherStreams.get(), macroEnabled);
  const TLentOleEmbeddings xlsEmbeddings(*FWorkbook, FOtherStreams.get(), FActiveFileName);
  const TLentXlsxCharts xlsCharts(*this, FActiveFileName);
  recordWriter.ActiveFileName = FActiveFileName;
  if (FRepeatableSave) recordWriter.FixedTime = RepeatableSaveTime();
  TXlsxWorkbookSaveSettings& settings = recordWriter.WorkbookSettings;
  settings.StrictOpenXml = FStrictOpenXml;
  // Results that were not calculated (a Manual workbook): the reading
  // program is asked to recalculate.
  settings.NeedsRecalc = FNeedsRecalc;
  settings.FullRecalcOnLoad = FWorkbook->Globals().FullRecalcOnLoad || FNeedsRecalc;
  settings.CodeName07 = FWorkbook->Globals().CodeName07;
  settings.FullRecalcOnLoadMode = FWorkbook->Globals().FullRecalcOnLoadMode;
  settings.ForceUseCheckCompatibility = FWorkbook->Globals().ForceUseCheckCompatibility;
  FWorkbook->Globals().RecalcVersion = FRecalcVersion;
  recordWriter.Save(macroEnabled, isTemplate);
  writer.Finish();
  if (encrypted) encrypted->FinishEncryption();
}

}  // namespace dedodiv
