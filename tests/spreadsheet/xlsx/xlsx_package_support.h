#pragma once
// Helpers of the loader tests: small xlsx packages made in memory from the
// XML of their parts, and a load of such a package (or of a file) into a
// workbook whose sheets are read by a stand-in that only appends an empty
// worksheet, unless the library's own sheet reader is asked for.

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/xls/loader_workbook.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xls/file_props.h"
#include "spreadsheet/xlsx/xlsx_kept_parts.h"
#include "spreadsheet/xlsx/xlsx_record_loader.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"

namespace dedodiv::xlsx_test {

inline constexpr char MainNsText[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr char RelNsText[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A package of a workbook part, its relationships and further parts.
struct TMiniPackage {
  std::string WorkbookXml;
  std::string WorkbookContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
  // Where the package's officeDocument relationship points.
  std::string WorkbookTarget = "xl/workbook.xml";
  // Relationships of the workbook part: id -> (type tail, target, external).
  struct Rel {
    std::string Type, Target;
    bool External = false;
  };
  std::map<std::string, Rel> WorkbookRels;
  // Further parts: name (without leading "/") -> (content type, XML).
  std::map<std::string, std::pair<std::string, std::string>> Parts;
  // Relationship parts of further parts: name of the rels part -> XML.
  std::map<std::string, std::string> OtherRels;

  // A workbook element with the children given, in the main namespace.
  static std::string Workbook(const std::string& children) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") + MainNsText +
           "\" xmlns:r=\"" + RelNsText + "\">" + children + "</workbook>";
  }

  std::vector<uint8_t> Bytes() const {
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
        WorkbookContentType + "\"/>";
    for (const auto& [name, part] : Parts)
      types += "<Override PartName=\"/" + name + "\" ContentType=\"" + part.first + "\"/>";
    types += "</Types>";
    const std::string root =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"" + WorkbookTarget + "\"/></Relationships>";
    std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, rel] : WorkbookRels)
      rels += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/" +
              "relationships/" + rel.Type + "\" Target=\"" + rel.Target + "\"" +
              (rel.External ? " TargetMode=\"External\"" : "") + "/>";
    rels += "</Relationships>";
    std::vector<ziptest::RawEntry> entries{{"[Content_Types].xml", types, 8},
                                           {"_rels/.rels", root, 8},
                                           {"xl/workbook.xml", WorkbookXml, 8},
                                           {"xl/_rels/workbook.xml.rels", rels, 8}};
    for (const auto& [name, part] : Parts) entries.emplace_back(name, part.second, 8);
    for (const auto& [name, xml] : OtherRels) entries.emplace_back(name, xml, 8);
    return ziptest::BuildRawZip(entries);
  }
};

// Stand-in of the sheet reader: an empty worksheet per entry, and the
// relationship ids it was asked for.
struct TSheetDouble {
  std::vector<UString> Asked;
  TXlsxReaderEntries Entries() {
    TXlsxReaderEntries entries = DefaultXlsxReaderEntries();
    entries.ReadSheet = [this](TXlsxRecordLoader&, const UString& relId, TSheetList& sheets,
                               TWorkbookGlobals& globals) {
      Asked.push_back(relId);
      sheets.Add(std::make_unique<testing_support::TCellsOnlySheet>(&globals));
    };
    return entries;
  }
};

// The workbook object as the readers see it: fonts of formatted texts from
// the font list of the workbook being loaded, the standard palette, and
// (when asked for) the function cache the formula parser shares tokens
// through, which must then outlive the workbook's formulas.
class TLoadingWorkbookFile : public TLoaderWorkbook {
 public:
  explicit TLoadingWorkbookFile(const TWorkbook& workbook, bool withFunctionCache = false)
      : FWorkbook(workbook), FWithFunctionCache(withFunctionCache) {}
  TUIColor GetColorPalette(int32_t index) const override { return FWorkbook.Globals().GetRgbColorPalette(index - 1); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor::FromRgb(0, 0, 0); }
  TZozFont GetFont(int32_t index) const override { return FWorkbook.Globals().Fonts->GetFont(index); }
  int32_t AddFont(const TZozFont& font) override { return FWorkbook.Globals().Fonts->AddFont(font); }
  // Sheets by name for the formula parser, 1-based.
  int32_t Get_SheetCount() const override { return FWorkbook.Globals().Get_SheetCount(); }
  int32_t GetSheetIndex(const std::u16string& sheetName, bool raiseOnMissing) const override {
    const int32_t i = FWorkbook.Globals().BoundSheets->SheetNames().Item(sheetName);
    if (i >= 0) return i + 1;
    return TFormulaWorkbook::GetSheetIndex(sheetName, raiseOnMissing);
  }
  std::u16string GetSheetName(int32_t sheetIndex) const override {
    if (sheetIndex < 1 || sheetIndex > Get_SheetCount()) return TFormulaWorkbook::GetSheetName(sheetIndex);
    return FWorkbook.Globals().GetSheetName(sheetIndex - 1);
  }
  TFunctionCache* Get_FunctionCache() override { return FWithFunctionCache ? &FFunctionCache : nullptr; }

 private:
  const TWorkbook& FWorkbook;
  bool FWithFunctionCache;
  TFunctionCache FFunctionCache;
};

// The workbook object with what the parser needs of a workbook to read
// defined names: sheets into the extern-sheet table of the globals, and
// names looked up and added in the name list.
class TParsingWorkbookFile : public TLoadingWorkbookFile {
 public:
  explicit TParsingWorkbookFile(TWorkbook& workbook) : TLoadingWorkbookFile(workbook, true), FBook(workbook) {}
  int32_t GetExternSheet(const std::u16string& bookName, const std::u16string& sheet1,
                         const std::u16string& sheet2) override {
    if (!bookName.empty()) return TFormulaWorkbook::GetExternSheet(bookName, sheet1, sheet2);
    TWorkbookGlobals& g = FBook.Globals();
    const int32_t first = g.BoundSheets->SheetNames().Item(sheet1);
    const int32_t last = sheet2.empty() ? first : g.BoundSheets->SheetNames().Item(sheet2);
    if (first < 0 || last < 0) throw EDedoDivException(u"no such sheet");
    g.References->EnsureLocalSupBook(g.Get_SheetCount());
    return g.References->AddSheet(g.Get_SheetCount(), first, last);
  }
  int32_t AddSheetRef(int32_t sheet) override {
    TWorkbookGlobals& g = FBook.Globals();
    g.References->EnsureLocalSupBook(g.Get_SheetCount());
    return g.References->AddSheet(g.Get_SheetCount(), sheet - 1);
  }
  int32_t FindNamedRange(const std::u16string& name, int32_t sheetIndex) const override {
    return FBook.Names().GetNamePos(sheetIndex > 0 ? sheetIndex - 1 : -1, name) + 1;
  }
  int32_t AddEmptyName(const std::u16string& name, int32_t sheet, int32_t optionFlags) override {
    FBook.Names().Add(std::make_unique<TNameRecord>(TNameRecords::NameRecordId, nullptr, optionFlags, name,
                                                    UString(), sheet - 1, UString(), UString(), UString(),
                                                    UString(), UString()));
    return FBook.Names().Count() - 1;
  }

 private:
  TWorkbook& FBook;
};

// Loads bytes into the workbook; `entries` none uses the library's readers.
// Without `file` the workbook object has no function cache, so formulas
// need a builder among the entries.
inline bool LoadBytes(const std::vector<uint8_t>& bytes, TWorkbook& workbook,
                      const TXlsxReaderEntries* entries = nullptr, bool recovery = false,
                      TLoadingWorkbookFile* file = nullptr) {
  auto stream = TMemoryStream_Create(bytes);
  TLoadingWorkbookFile local(workbook);
  TXlsxLoadSettings settings;
  settings.FileName = u"test.xlsx";
  settings.RecoveryMode = recovery;
  settings.Xls = file ? file : &local;
  return LoadXlsxFromStream(*stream, workbook, settings, entries);
}

// A package loaded with the sheet stand-in.
struct TLoadedPackage {
  TSheetDouble Double;
  TWorkbook Workbook{nullptr};
  bool Macro = false;
  explicit TLoadedPackage(const TMiniPackage& package) {
    const TXlsxReaderEntries entries = Double.Entries();
    Macro = LoadBytes(package.Bytes(), Workbook, &entries);
  }
  TWorkbookGlobals& G() { return Workbook.Globals(); }
};

// The message of the library exception loading the package raises, or
// "(no exception)".
inline std::string LoadError(const TMiniPackage& package) {
  try {
    TLoadedPackage loaded(package);
  } catch (const EDedoDivException& e) {
    return e.what();
  }
  return "(no exception)";
}

// A workbook with its workbook object, which goes last: the formulas'
// shared tokens live in its function cache.
struct TBookWithFile {
  TLoadingWorkbookFile File{Workbook, true};
  TWorkbook Workbook{nullptr};
  bool Load(const std::vector<uint8_t>& bytes, const TXlsxReaderEntries* entries) {
    return LoadBytes(bytes, Workbook, entries, false, &File);
  }
};

// An empty worksheet part (`file` numbers it from 1) for the sheet at the
// 0-based model position, related from the workbook part under the key the
// workbook part reserved for it.
inline void WriteEmptySheetPart(TOpenXmlWriter& w, int32_t position, int32_t file) {
  const UString workbook = TOpenXmlNamespaces::WorkbookURI().ToString();
  const std::string name = "/xl/worksheets/sheet" + std::to_string(file) + ".xml";
  const UString uri(name.begin(), name.end());
  w.CreatePart(uri, u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
  w.CreateRelationshipToUriWithUriId(workbook, uri, TTargetMode::Internal,
                                     w.OpenXmlNamespaces->WorksheetRelationshipType,
                                     TXlsxRecordWriter::SheetRelationshipKey(position + 1));
  w.WriteStartDocument(u"worksheet", false);
  w.WriteStartElement(u"sheetData", false);
  w.WriteEndElement();
  w.WriteEndDocument();
}

// The lines of a peer script's answer file, split at tabs (a trailing tab
// gives a last empty field).
inline std::vector<std::vector<std::string>> RecordedAnswers(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    if (!line.empty()) fields.push_back(line.substr(start));
    lines.push_back(fields);
  }
  return lines;
}
// A workbook loaded with its document properties and the parts a package
// carries from load to save.
struct TLoadedWithKeptParts {
  TWorkbook Workbook{nullptr};
  TFileProps Props;
  TXlsxKeptParts Kept;
  explicit TLoadedWithKeptParts(const std::vector<uint8_t>& bytes) {
    auto stream = TMemoryStream_Create(bytes);
    TLoadingWorkbookFile file(Workbook);
    TXlsxLoadSettings settings;
    settings.FileName = u"test.xlsx";
    settings.Xls = &file;
    settings.FileProps = &Props;
    settings.KeptParts = &Kept;
    LoadXlsxFromStream(*stream, Workbook, settings);
  }
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace dedodiv::xlsx_test
