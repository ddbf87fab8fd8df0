// Package reader and writer: part lookup, content types, relationships, the
// refusal of malformed or truncated content-type and relationship parts, the
// parts and XML the writer produces, and checks against python3 (zipfile,
// openpyxl) and xmllint.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/utf.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/package_writer.h"
#include "spreadsheet/package/zip_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace ziptest;

std::string Utf8(const UString& s) { return platform::Utf16ToUtf8(s); }

const std::string TypesHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
const std::string RelsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const char* WorkbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";

std::string Rel(const std::string& id, const std::string& target, const std::string& type = "t",
                const std::string& extra = "") {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" + extra + "/>";
}

// A package of the given entries, every one stored.
Bytes Package(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<RawEntry> raw;
  for (const auto& [name, text] : entries) raw.emplace_back(name, text);
  return BuildRawZip(raw);
}

const std::vector<std::pair<std::string, std::string>> Sample = {
    {"[Content_Types].xml", TypesHead + "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                                std::string(WorkbookType) + "\"></Override></Types>"},
    {"_rels/.rels", RelsHead + Rel("rId1", "xl/workbook.xml", "main") + Rel("rId2", "/docProps/app.xml", "app") +
                        "</Relationships>"},
    {"xl/workbook.xml", "<workbook/>"},
    {"xl/_rels/workbook.xml.rels",
     RelsHead + Rel("rId2", "a") + Rel("rId10", "b") + Rel("rId1", "NULL") +
         "<Relationship Id=\"rId11\" Type=\"t\" Target=\"http://x\" TargetMode=\"external\"></Relationship>" +
         Rel("", "dropped") + Rel("rId3", "http://y", "u", " TargetMode=\"External\"") + "</Relationships>"},
    {"xl/media/image1.png", "png"},
    {"xl/unknown.bin", "bin"},
};

TEST(PackageReader, PartsAndContentTypes) {
  auto ms = MemoryOf(Package(Sample));
  TPackageReader p(*ms);
  auto wb = p.GetPart(u"/XL/Workbook.xml");
  ASSERT_TRUE(wb);
  EXPECT_EQ(wb->Uri(), u"/XL/Workbook.xml");
  EXPECT_EQ(Utf8(wb->ContentType()), WorkbookType);
  EXPECT_EQ(ReadAll(wb->GetStream()), "<workbook/>");
  auto noSlash = p.GetPart(u"xl/workbook.xml");
  ASSERT_TRUE(noSlash);
  EXPECT_EQ(Utf8(noSlash->ContentType()), WorkbookType);
  auto image = p.GetPart(u"/xl/media/image1.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->ContentType(), u"image/png");
  EXPECT_EQ(ReadAll(image->GetStream()), "png");
  EXPECT_FALSE(p.GetPart(u"/xl/missing.xml"));
  EXPECT_TRUE(p.PartExists(u"/xl/UNKNOWN.bin"));
  EXPECT_EQ(MessageOf([&] { p.GetPart(u"/xl/unknown.bin"); }), "File doesn't have a valid content-type");

  auto none = MemoryOf(Package({{"xl/workbook.xml", "<workbook/>"}}));
  TPackageReader withoutTypes(*none);
  EXPECT_EQ(MessageOf([&] { withoutTypes.GetPart(u"/xl/workbook.xml"); }), "File doesn'exist inside the zip file.");

  auto notZip = MemoryOf(Bytes(100, 'x'));
  EXPECT_EQ(MessageOf([&] { TPackageReader bad(*notZip); }), "Invalid zip file.");
}

TEST(PackageReader, Relationships) {
  auto ms = MemoryOf(Package(Sample));
  TPackageReader p(*ms);
  EXPECT_EQ(p.GetRelationshipByType(u"main"), u"/xl/workbook.xml");
  EXPECT_EQ(p.GetRelationshipByType(u"app"), u"/docProps/app.xml");
  EXPECT_EQ(p.GetRelationshipByType(u"other"), u"");

  auto wb = p.GetPart(u"/xl/workbook.xml");
  std::vector<std::string> ids;
  for (const TRelationship& r : wb->GetAllRelations()) ids.push_back(Utf8(r.Id));
  EXPECT_EQ(ids, (std::vector<std::string>{"rId1", "rId10", "rId11", "rId2", "rId3"}));
  std::vector<std::string> targets;
  for (const TRelationship& r : wb->GetRelationshipsByType(u"t")) targets.push_back(Utf8(r.Target));
  EXPECT_EQ(targets, (std::vector<std::string>{"a", "b", "http://x"}));  // NULL left out, order read
  EXPECT_EQ(wb->GetRelationship(u"rId1").Target, u"NULL");
  EXPECT_EQ(wb->GetRelationship(u"rId11").TargetMode, TTargetMode::Internal);
  EXPECT_EQ(wb->GetRelationship(u"rId3").TargetMode, TTargetMode::External);

  auto image = p.GetPart(u"/xl/media/image1.png");
  EXPECT_TRUE(image->GetAllRelations().empty());
  EXPECT_EQ(MessageOf([&] { image->GetRelationship(u"rId1"); }), "Key not found in uDictionary");
  TRelationship r{u"x", u"y", u"z", TTargetMode::External};
  EXPECT_FALSE(image->TryGetRelationship(u"rId1", r));
  EXPECT_EQ(r, TRelationship());
  // The cache answers the same dictionary again.
  EXPECT_EQ(&p.GetRelations(u"/xl/workbook.xml"), &p.GetRelations(u"/xl/workbook.xml"));
}

TEST(PackageReader, MalformedAndTruncatedParts) {
  const std::string okTypes = TypesHead + "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
  struct Case {
    const char* What;
    std::string Types, Rels;
    const char* Expected;  // nullptr: any exception
  };
  const std::vector<Case> cases = {
      {"rels cut after a relationship", okTypes, RelsHead + Rel("rId1", "a"), "Invalid file."},
      {"rels cut after one without id", okTypes, RelsHead + Rel("", "a"), "Invalid file."},
      {"rels cut in a tag", okTypes, RelsHead + "<Relationship Id=\"r", nullptr},
      {"rels with a child element", okTypes, RelsHead + "<Relationship Id=\"a\"><x/></Relationship></Relationships>",
       "Invalid file."},
      {"rels with a wrong root", okTypes, "<Rels/>", "Invalid file."},
      {"rels empty", okTypes, "", "Invalid file."},
      {"rels id twice", okTypes, RelsHead + Rel("a", "1") + Rel("a", "2") + "</Relationships>",
       "Duplicated key in uDictionary"},
      {"types cut", TypesHead + "<Default Extension=\"xml\" ContentType=\"application/xml\"/>", "", "Invalid file."},
      {"types with another element", TypesHead + "<Other/></Types>", "", "Invalid file."},
      {"types wrong root", "<Typ/>", "", "Invalid file."},
      {"png twice", TypesHead + "<Default Extension=\"png\" ContentType=\"a\"/><Default Extension=\"PNG\" ContentType=\"b\"/></Types>",
       "", "Duplicated key in uDictionary"},
      {"override twice", TypesHead + "<Override PartName=\"/A.xml\" ContentType=\"a\"/><Override PartName=\"a.xml\" ContentType=\"b\"/></Types>",
       "", "Duplicated key in uDictionary"},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> entries = {{"[Content_Types].xml", c.Types}, {"a.xml", "<a/>"}};
    if (!c.Rels.empty() || std::string(c.What) == "rels empty") entries.emplace_back("_rels/a.xml.rels", c.Rels);
    auto ms = MemoryOf(Package(entries));
    TPackageReader p(*ms);
    const std::string message = MessageOf([&] {
      auto part = p.GetPart(u"/a.xml");
      if (part) part->GetAllRelations();
    });
    if (c.Expected)
      EXPECT_EQ(message, c.Expected) << c.What;
    else
      EXPECT_NE(message, "(no exception)") << c.What;
  }
}

TEST(PackageReader, EmptyRootsMeanNothing) {
  auto ms = MemoryOf(Package({{"[Content_Types].xml", "<Types/>"},
                              {"a.xml", ""},
                              {"_rels/.rels", "<Relationships/>"}}));
  TPackageReader p(*ms);
  EXPECT_EQ(MessageOf([&] { p.GetPart(u"/a.xml"); }), "File doesn't have a valid content-type");
  EXPECT_EQ(p.GetRelations(u"").Get_Count(), 0);
}

TEST(PackageNames, Functions) {
  EXPECT_EQ(Uri2ZipFileName(u"/xl/workbook.xml"), u"xl/workbook.xml");
  EXPECT_EQ(Uri2ZipFileName(u"xl/workbook.xml"), u"xl/workbook.xml");
  EXPECT_EQ(MakeAbsolute(u""), u"/");
  EXPECT_EQ(TContentTypes::MakeAbsolute(u""), u"");
  EXPECT_EQ(MakeAbsolute(u"/a"), u"/a");
  EXPECT_EQ(GetExtension(u"/xl/media/image1.PNG"), u"PNG");
  EXPECT_EQ(GetExtension(u"/xl.d/noext"), u"");
  EXPECT_EQ(GetExtension(u"/x/a."), u"");
  EXPECT_EQ(GetRelationsPath(u"/xl/workbook.xml"), u"xl/_rels/workbook.xml.rels");
  EXPECT_EQ(GetRelationsPath(u""), u"_rels/.rels");
  EXPECT_EQ(GetRelationsPath(u"/"), u"_rels/.rels");
}

std::string EntryText(TZippyReader& zip, const UString& name) {
  auto s = zip.GetFile(name);
  return ReadAll(*s);
}

TEST(PackageWriter, EmptyPackage) {
  TMemoryStream ms;
  {
    TPackageWriter w(ms);
    w.Finish();
  }
  TZippyReader zip(false);
  zip.Open(ms);
  ASSERT_EQ(zip.FileList().Count(), 1);
  EXPECT_EQ(EntryText(zip, u"[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\" />"
            "<Default Extension=\"xml\" ContentType=\"application/xml\" /></Types>");
}

TEST(PackageWriter, WorkbookLayout) {
  const UString sheetType = u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
  const UString ns = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  TMemoryStream ms;
  {
    TPackageWriter w(ms);
    w.CreateRelationship(u"", u"xl/workbook.xml", TTargetMode::Internal, ns + u"officeDocument", u"rId1");
    auto wb = w.CreatePart(u"/xl/workbook.xml", platform::Utf8ToUtf16(WorkbookType));
    StreamWriteAll(wb->GetStream(), "<workbook/>", 11);
    w.CreateRelationship(u"/xl/workbook.xml", u"worksheets/sheet2.xml", TTargetMode::Internal, ns + u"worksheet", u"rId9");
    w.CreateRelationship(u"/xl/workbook.xml", u"worksheets/sheet1.xml", TTargetMode::Internal, ns + u"worksheet", u"rId2");
    w.CreateRelationship(u"/xl/workbook.xml", u"http://a?b&c", TTargetMode::External, ns + u"hyperlink", u"rId3");
    w.CreatePart(u"/xl/worksheets/sheet1.xml", sheetType);
    w.CreatePart(u"/xl/worksheets/sheet2.xml", sheetType);
    w.CreatePart(u"/xl/media/image1.png", u"image/png");
    w.CreatePart(u"/xl/media/image2.PNG", u"image/png");
    w.CreatePart(u"/xl/media/x.png", u"image/other");
    w.CreatePart(u"/xl/noext", u"application/octet-stream");
    w.Finish();
  }
  TZippyReader zip(false);
  zip.Open(ms);
  std::vector<std::string> names;
  for (int i = 0; i < zip.FileList().Count(); ++i) names.push_back(Utf8(zip.FileList().ItemsByIndex(i).FileName));
  EXPECT_EQ(names, (std::vector<std::string>{"xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                             "xl/media/image1.png", "xl/media/image2.PNG", "xl/media/x.png", "xl/noext",
                                             "_rels/.rels", "xl/_rels/workbook.xml.rels", "[Content_Types].xml"}));
  EXPECT_EQ(zip.FileList().ItemsByName(u"xl/media/image1.png").CompressionMode, TCompressionMode::cmStored);
  EXPECT_EQ(zip.FileList().ItemsByName(u"xl/_rels/workbook.xml.rels").CompressionMode, TCompressionMode::cmDeflated);
  EXPECT_EQ(EntryText(zip, u"xl/_rels/workbook.xml.rels"),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId9\" Type=\"" + Utf8(ns) + "worksheet\" Target=\"worksheets/sheet2.xml\" />"
            "<Relationship Id=\"rId2\" Type=\"" + Utf8(ns) + "worksheet\" Target=\"worksheets/sheet1.xml\" />"
            "<Relationship Id=\"rId3\" Type=\"" + Utf8(ns) + "hyperlink\" Target=\"http://a?b&amp;c\" TargetMode=\"External\" />"
            "</Relationships>");
  EXPECT_EQ(EntryText(zip, u"[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\" />"
            "<Default Extension=\"xml\" ContentType=\"application/xml\" />"
            "<Default Extension=\"png\" ContentType=\"image/png\" />"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + std::string(WorkbookType) + "\" />"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + Utf8(sheetType) + "\" />"
            "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + Utf8(sheetType) + "\" />"
            "<Override PartName=\"/xl/media/x.png\" ContentType=\"image/other\" />"
            "<Override PartName=\"/xl/noext\" ContentType=\"application/octet-stream\" />"
            "</Types>");

  // Read back through the package reader.
  TPackageReader p(ms);
  EXPECT_EQ(p.GetRelationshipByType(ns + u"officeDocument"), u"/xl/workbook.xml");
  auto wb = p.GetPart(u"/xl/workbook.xml");
  EXPECT_EQ(ReadAll(wb->GetStream()), "<workbook/>");
  EXPECT_EQ(wb->GetRelationship(u"rId3").Target, u"http://a?b&c");
  EXPECT_EQ(wb->GetRelationship(u"rId3").TargetMode, TTargetMode::External);
  EXPECT_EQ(p.GetPart(u"/xl/media/image2.PNG")->ContentType(), u"image/png");
}

TEST(PackageWriter, UnfinishedOrFailedPackagesAreIncomplete) {
  TMemoryStream unfinished;
  {
    TPackageWriter w(unfinished);
    auto part = w.CreatePart(u"/xl/workbook.xml", u"a");
    StreamWriteAll(part->GetStream(), "<workbook/>", 11);
    w.CreateRelationship(u"", u"xl/workbook.xml", TTargetMode::Internal, u"t", u"rId1");
  }
  EXPECT_EQ(MessageOf([&] { TPackageReader p(unfinished); }), "Invalid zip file.");

  // A stream that takes only the first bytes.
  struct TShortStream : TMemoryStream {
    int64_t Write(const void* b, int64_t n) override { return Position() + n > 200 ? 0 : TMemoryStream::Write(b, n); }
  } shortStream;
  TPackageWriter w(shortStream);
  auto part = w.CreatePart(u"/xl/big.bin", u"a");
  std::string data(200000, '\0');
  std::mt19937 random(3);
  for (char& c : data) c = static_cast<char>(random());  // does not compress
  // The part's text is deflated in chunks as it comes: the refused write
  // shows at the write or, for the last chunks, at the finish.
  bool raised = false;
  try {
    StreamWriteAll(part->GetStream(), data.data(), static_cast<int64_t>(data.size()));
  } catch (const EWriteError&) {
    raised = true;
  }
  if (raised) {
    EXPECT_THROW(w.Finish(), Exception);
  } else {
    EXPECT_THROW(w.Finish(), EWriteError);
  }
}

// python3 (zipfile and ElementTree) lists the package parts, the content
// types and every relationship of an openpyxl workbook; our reader must see
// the same.
constexpr const char* OpenpyxlPackage = R"PY(
import sys, zipfile, openpyxl
from xml.etree import ElementTree as ET
path = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = 'answer'
ws.cell(row=2, column=1, value=42)
wb.create_sheet('Second')
wb.save(path)
z = zipfile.ZipFile(path)
ct = ET.fromstring(z.read('[Content_Types].xml'))
for e in ct:
    tag = e.tag.split('}')[1]
    if tag == 'Override':
        print('ct', e.get('PartName'), e.get('ContentType'))
for name in z.namelist():
    if name.endswith('.rels'):
        src = '/' + name.replace('_rels/', '')[:-5]
        if src == '/': src = ''
        for r in ET.fromstring(z.read(name)):
            print('rel', src or '-', r.get('Id'), r.get('Type'), r.get('Target'))
)PY";

TEST(PackagePeers, ReadsAnOpenpyxlWorkbook) {
  TempDir dir;
  const std::string script = dir.File("make.py");
  std::ofstream(script) << OpenpyxlPackage;
  const std::string book = dir.File("book.xlsx");
  const ToolResult listed = RunTool(Python() + " '" + script + "' '" + book + "'");
  if (listed.Status != 0) GTEST_SKIP() << "python3-openpyxl not available: " << listed.Output;
  TFileStream file(book, TFileMode::OpenRead);
  TPackageReader p(file);
  std::istringstream lines(listed.Output);
  std::string kind;
  int overrides = 0, relationships = 0;
  while (lines >> kind) {
    if (kind == "ct") {
      std::string part, type;
      lines >> part >> type;
      auto reader = p.GetPart(platform::Utf8ToUtf16(part));
      ASSERT_TRUE(reader) << part;
      EXPECT_EQ(Utf8(reader->ContentType()), type) << part;
      ++overrides;
    } else {
      std::string source, id, type, target;
      lines >> source >> id >> type >> target;
      const TRelationship r = p.GetRelationship(source == "-" ? UString() : platform::Utf8ToUtf16(source),
                                                platform::Utf8ToUtf16(id));
      EXPECT_EQ(Utf8(r.RelType), type);
      EXPECT_EQ(Utf8(r.Target), target);
      ++relationships;
    }
  }
  EXPECT_GT(overrides, 3);
  EXPECT_GT(relationships, 4);
  const TOpenXmlNamespaces& ns = TOpenXmlNamespaces::GetNamespaces(false);
  EXPECT_EQ(p.GetRelationshipByType(ns.documentRelationshipType), u"/xl/workbook.xml");
}

// A minimal workbook written through our package writer opens in openpyxl,
// and its XML parts pass xmllint.
TEST(PackagePeers, OpenpyxlReadsOurPackage) {
  TempDir dir;
  const std::string book = dir.File("ours.xlsx");
  const TOpenXmlNamespaces& ns = TOpenXmlNamespaces::GetNamespaces(false);
  const std::string main = Utf8(ns.MainNamespace), rel = Utf8(ns.RelationshipNamespace);
  {
    TFileStream file(book, TFileMode::CreateNew);
    TPackageWriter w(file);
    auto write = [&](const UString& uri, const UString& type, const std::string& text) {
      auto part = w.CreatePart(uri, type);
      StreamWriteAll(part->GetStream(), text.data(), static_cast<int64_t>(text.size()));
    };
    w.CreateRelationship(u"", u"xl/workbook.xml", TTargetMode::Internal, ns.documentRelationshipType, u"rId1");
    write(u"/xl/workbook.xml", platform::Utf8ToUtf16(WorkbookType),
          "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
              "\"><sheets><sheet name=\"Answers\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    w.CreateRelationship(u"/xl/workbook.xml", u"worksheets/sheet1.xml", TTargetMode::Internal,
                         ns.WorksheetRelationshipType, u"rId1");
    write(u"/xl/worksheets/sheet1.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
          "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>42</v></c></row></sheetData></worksheet>");
    w.Finish();
  }
  const ToolResult read = RunTool(Python() + " -c \"import sys, openpyxl; wb = openpyxl.load_workbook(sys.argv[1]); "
                                             "print(wb.sheetnames[0], wb.active['A1'].value)\" '" + book + "'");
  if (read.Output.find("No module named") != std::string::npos) GTEST_SKIP() << "python3-openpyxl not available";
  EXPECT_EQ(read.Output, "Answers 42\n");
  if (!HasTool("xmllint")) GTEST_SKIP() << "xmllint not installed";
  const std::string out = dir.File("x");
  std::filesystem::create_directory(out);
  ASSERT_EQ(RunTool("cd '" + out + "' && unzip -q '" + book + "'").Status, 0);
  for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels"}) {
    const ToolResult lint = RunTool("xmllint --noout '" + out + "/" + part + "'");
    EXPECT_EQ(lint.Status, 0) << part << ": " << lint.Output;
  }
}

} }  // namespace
}  // namespace dedodiv
