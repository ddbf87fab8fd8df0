// Part reader: opening packages (transitional, strict, none), selecting parts
// with the part stack, whole parts and part trees (cycles, external targets,
// missing parts), and the XML walk: markup compatibility, nesting, names
// and typed attributes.

#include "spreadsheet/package/open_xml_reader.h"

#include <gtest/gtest.h>

#include "platform/utf.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/values/cell_value.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace ziptest;

std::string Utf8(std::u16string_view s) { return platform::Utf16ToUtf8(s); }

const std::string RelsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const std::string OfficeDocument = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const std::string StrictOfficeDocument = "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

std::string Rel(const std::string& id, const std::string& target, const std::string& type = "t",
                bool external = false) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}

std::string Types(const std::string& workbookType =
                      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
         workbookType + "\"/></Types>";
}

Bytes Package(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<RawEntry> raw;
  for (const auto& [name, text] : entries) raw.emplace_back(name, text, 8);
  return BuildRawZip(raw);
}

// A reader with the stream it reads.
struct Opened {
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  bool Strict = false;
};

Opened Open(const Bytes& bytes, TExcelFileErrorActionsSet actions = {}, bool requiresWorkbook = true) {
  Opened o;
  o.Stream = MemoryOf(bytes);
  o.Reader = std::make_unique<TOpenXmlReader>(*o.Stream, false, u"book.xlsx", actions, false, requiresWorkbook,
                                              o.Strict);
  return o;
}

TXlsErr XlsCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivZizAduzuviException& e) {
    return e.ErrorCode();
  }
  ADD_FAILURE() << "no exception";
  return TXlsErr::ErrInternal;
}

// A workbook with two sheets, the second one missing, a sheet that relates to
// a drawing, and the drawing relating back to the sheet, to an image, to an
// external address and to a part that does not exist.
Bytes CyclicBook() {
  return Package({
      {"[Content_Types].xml", Types()},
      {"_rels/.rels", RelsHead + Rel("rId1", "xl/workbook.xml", OfficeDocument) + "</Relationships>"},
      {"xl/workbook.xml", "<workbook><sheets><sheet r:id=\"rId1\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
                          "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       RelsHead + Rel("rId1", "worksheets/sheet1.xml") + Rel("rId2", "worksheets/sheet2.xml") + "</Relationships>"},
      {"xl/worksheets/sheet1.xml", "<worksheet><drawing id=\"d\"/><after/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", RelsHead + Rel("rId5", "../drawings/drawing1.xml") + "</Relationships>"},
      {"xl/drawings/drawing1.xml", "<wsDr><pic/></wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels",
       RelsHead + Rel("rId1", "../worksheets/sheet1.xml") + Rel("rId2", "../media/image1.bin") +
           Rel("rId3", "https://example.com/a?b=1", "link", true) + Rel("rId4", "../media/gone.bin") +
           Rel("rId6", "NULL") + "</Relationships>"},
      {"xl/media/image1.bin", "0123456789"},
  });
}

TEST(OpenXmlReader, ResolvePartUri) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    const char16_t* expected;
  };
  for (const Case& c : {Case{u"/xl/workbook.xml", u"worksheets/sheet1.xml", u"/xl/worksheets/sheet1.xml"},
                        Case{u"", u"xl/workbook.xml", u"/xl/workbook.xml"},
                        Case{u"/xl/worksheets/sheet1.xml", u"../media/image1.png", u"/xl/media/image1.png"},
                        Case{u"/xl/worksheets/sheet1.xml", u"/abs.xml", u"/abs.xml"},
                        Case{u"/xl/workbook.xml", u"../../x.xml", u"x.xml"},
                        Case{u"/xl/a/b/c.xml", u"../../d/./e.xml", u"/xl/d/./e.xml"}})
    EXPECT_EQ(TOpenXmlManager::ResolvePartUri(c.a, c.b), c.expected) << Utf8(c.b);
}

TEST(OpenXmlReader, OpensTransitionalStrictOrNoWorkbook) {
  auto book = [](const std::string& relType) {
    return Package({{"[Content_Types].xml", Types()},
                    {"_rels/.rels", RelsHead + Rel("rId1", "xl/workbook.xml", relType) + "</Relationships>"},
                    {"xl/workbook.xml", "<workbook/>"}});
  };
  Opened t = Open(book(OfficeDocument));
  EXPECT_FALSE(t.Strict);
  EXPECT_EQ(t.Reader->GetWorkbookUri(), u"/xl/workbook.xml");
  EXPECT_FALSE(t.Reader->OpenXmlNamespaces->IsStrict);

  Opened s = Open(book(StrictOfficeDocument));
  EXPECT_TRUE(s.Strict);
  EXPECT_TRUE(s.Reader->OpenXmlNamespaces->IsStrict);

  EXPECT_EQ(XlsCode([&] { Open(book("other")); }), TXlsErr::ErrExcelInvalid);
  Opened none = Open(book("other"), {}, false);
  EXPECT_EQ(none.Reader->GetWorkbookUri(), u"");
  bool macro = false, tmpl = false;
  EXPECT_EQ(XlsCode([&] { none.Reader->SelectWorkbook(macro, tmpl); }), TXlsErr::ErrMissingPart);
}

TEST(OpenXmlReader, TryModeTellsOtherFormatsApart) {
  bool strict = false;
  auto text = MemoryOf(Bytes{'a', ';', 'b', '\n', '1'});
  TOpenXmlReader r(*text, true, u"f", {}, false, true, strict);
  EXPECT_TRUE(r.NotXlsx());
  EXPECT_FALSE(r.NextTag());
  auto tiny = MemoryOf(Bytes{'P', 'K'});
  EXPECT_THROW(TOpenXmlReader(*tiny, true, u"f", {}, false, true, strict), EStreamError);
}

TEST(OpenXmlReader, SelectsWorkbookAndSheetsAndReportsMissingParts) {
  Opened o = Open(Package({{"[Content_Types].xml", Types("application/vnd.ms-excel.template.macroEnabled.main+xml")},
                           {"_rels/.rels", RelsHead + Rel("rId1", "xl/workbook.xml", OfficeDocument) + "</Relationships>"},
                           {"xl/workbook.xml", "<workbook/>"},
                           {"xl/_rels/workbook.xml.rels", RelsHead + Rel("rId9", "worksheets/s.xml") + "</Relationships>"}}));
  bool macro = false, tmpl = false;
  o.Reader->SelectWorkbook(macro, tmpl);
  EXPECT_TRUE(macro);
  EXPECT_TRUE(tmpl);
  ASSERT_TRUE(o.Reader->NextTag());
  EXPECT_EQ(o.Reader->RecordLocalName(), u"workbook");
  try {
    o.Reader->SelectSheet(u"rId9");
    FAIL();
  } catch (const EDedoDivZizAduzuviException& e) {
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrMissingPart);
    EXPECT_EQ(e.Message(), u"The file \"book.xlsx\" doesn't contain the part \"/xl/worksheets/s.xml\".");
  }
  EXPECT_TRUE(o.Reader->Eof());
  EXPECT_FALSE(o.Reader->NextTag());
  EXPECT_ANY_THROW(o.Reader->SelectSheet(u"rId404"));
}

TEST(OpenXmlReader, PushAndPopReturnToWhereTheWalkStopped) {
  Opened o = Open(CyclicBook());
  o.Reader->SelectSheet(u"rId1");
  ASSERT_TRUE(o.Reader->NextTag());  // worksheet
  ASSERT_TRUE(o.Reader->NextTag());  // drawing
  EXPECT_EQ(o.Reader->RecordLocalName(), u"drawing");
  o.Reader->SelectFromCurrentPartAndPush(u"rId5", u"");
  ASSERT_TRUE(o.Reader->NextTag());
  EXPECT_EQ(o.Reader->RecordName(), u"wsDr");
  EXPECT_EQ(o.Reader->CurrentPart()->Uri(), u"/xl/drawings/drawing1.xml");
  o.Reader->PopPart();
  EXPECT_EQ(o.Reader->RecordLocalName(), u"drawing");
  EXPECT_EQ(o.Reader->GetAttribute(u"id"), u"d");
  o.Reader->FinishTag();
  EXPECT_EQ(o.Reader->RecordLocalName(), u"after");
  EXPECT_ANY_THROW(o.Reader->PopPart());
}

TEST(OpenXmlReader, WholePartsAndRelationshipData) {
  Opened o = Open(CyclicBook());
  UString ct;
  std::vector<uint8_t> data = o.Reader->GetPart(u"/xl/media/image1.bin", ct);
  EXPECT_EQ(std::string(data.begin(), data.end()), "0123456789");
  EXPECT_EQ(ct, u"application/octet-stream");

  o.Reader->SelectMasterPartFromUri(u"/xl/drawings/drawing1.xml", u"");
  std::vector<uint8_t> padded = o.Reader->GetRelationshipData(2, 2, o.Reader->CurrentPart()->Uri(),
                                                              u"../media/image1.bin", ct);
  ASSERT_EQ(padded.size(), 12u);
  EXPECT_EQ(padded[0], 0);
  EXPECT_EQ(padded[1], 0);
  EXPECT_EQ(padded[2], '0');

  TRelationship rel;
  EXPECT_TRUE(o.Reader->GetRelationshipDataById(u"rId3", 0, 0, ct, rel).empty());  // external
  EXPECT_EQ(rel.Target, u"https://example.com/a?b=1");
  EXPECT_TRUE(o.Reader->GetRelationshipDataById(u"rId6", 0, 0, ct, rel).empty());  // "NULL"
  EXPECT_EQ(rel.Id, u"");
  EXPECT_TRUE(o.Reader->GetRelationshipDataById(u"rId77", 0, 0, ct, rel).empty());
  EXPECT_EQ(rel.Id, u"");
  EXPECT_EQ(o.Reader->GetExternalLink(u"rId3"), u"https://example.com/a?b=1");
  EXPECT_EQ(o.Reader->GetRelationshipType(u"rId3"), u"link");
}

TEST(OpenXmlReader, PartTreesStopAtCyclesAndKeepExternalTargets) {
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& info) {
    traced.push_back(static_cast<TXlsxMissingPartError&>(info).Get_PartName());
  });
  Opened o = Open(CyclicBook());
  o.Reader->SelectSheet(u"rId1");
  std::unique_ptr<TPartsAndRelationships> tree = o.Reader->ReadAllParts(u"rId5");
  capture.Stop();

  EXPECT_EQ(std::string(tree->Data.begin(), tree->Data.end()), "<wsDr><pic/></wsDr>");
  EXPECT_EQ(tree->ParentRelation.Id, u"rId5");
  // rId1 to the sheet is read; the sheet's relationship back to the drawing
  // closes a cycle and stays a link without data.
  ASSERT_EQ(tree->RelatedParts.size(), 3u);
  const TPartsAndRelationships& sheet = *tree->RelatedParts[0];
  EXPECT_EQ(sheet.ParentRelation.Id, u"rId1");
  ASSERT_EQ(sheet.RelatedParts.size(), 1u);
  const TPartsAndRelationships& back = *sheet.RelatedParts[0];
  EXPECT_EQ(back.ParentRelation.Id, u"rId5");
  EXPECT_TRUE(back.Data.empty());
  EXPECT_TRUE(back.ContentType.empty());
  EXPECT_TRUE(back.RelatedParts.empty());
  EXPECT_EQ(tree->RelatedParts[1]->ParentRelation.Id, u"rId2");
  EXPECT_EQ(tree->RelatedParts[1]->Data.size(), 10u);
  const TPartsAndRelationships& link = *tree->RelatedParts[2];
  EXPECT_EQ(link.ParentRelation.TargetMode, TTargetMode::External);
  EXPECT_TRUE(link.Data.empty());
  // The missing part went to the trace; the external address did not.
  EXPECT_EQ(traced, std::vector<UString>{u"/xl/media/gone.bin"});

  Opened strictActions = Open(CyclicBook(), {TExcelFileErrorActions::ErrorOnXlsxMissingPart});
  strictActions.Reader->SelectSheet(u"rId1");
  EXPECT_EQ(XlsCode([&] { strictActions.Reader->ReadAllParts(u"rId5"); }), TXlsErr::ErrMissingPart);

  // From the package root, the whole tree through the workbook: the second
  // sheet is missing and passed over in silence.
  std::vector<std::unique_ptr<TPartsAndRelationships>> all = strictActions.Reader->GetAllParts(u"", std::vector<UString>{});
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0]->RelatedParts.size(), 1u);
  EXPECT_EQ(all[0]->RelatedParts[0]->ParentRelation.Target, u"worksheets/sheet1.xml");
}

TEST(OpenXmlReader, DeepPartChainsAreRefused) {
  std::vector<std::pair<std::string, std::string>> entries = {
      {"[Content_Types].xml", Types()},
      {"_rels/.rels", RelsHead + Rel("rId1", "xl/workbook.xml", OfficeDocument) + "</Relationships>"},
      {"xl/workbook.xml", "<workbook/>"},
      {"xl/_rels/workbook.xml.rels", RelsHead + Rel("rId1", "p0.xml") + "</Relationships>"}};
  for (int i = 0; i < 200; ++i) {
    entries.push_back({"xl/p" + std::to_string(i) + ".xml", "<p/>"});
    entries.push_back({"xl/_rels/p" + std::to_string(i) + ".xml.rels",
                       RelsHead + Rel("rId1", "p" + std::to_string(i + 1) + ".xml") + "</Relationships>"});
  }
  Opened o = Open(Package(entries));
  bool macro, tmpl;
  o.Reader->SelectWorkbook(macro, tmpl);
  EXPECT_EQ(XlsCode([&] { o.Reader->ReadAllParts(u"rId1"); }), TXlsErr::ErrExcelInvalid);
}

// --- The XML walk ---------------------------------------------------------

const std::string McDecl = " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
const std::string X14Decl = " xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"";
const std::string A14Decl = " xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\"";
const std::string X15Decl = " xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\"";

struct Doc {
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
};

Doc Xml(const std::string& text) {
  Doc d;
  d.Stream = MemoryOf(Bytes(text.begin(), text.end()));
  d.Reader = TOpenXmlReader::CreateFromSimpleStream(*d.Stream, false);
  return d;
}

// One element in the usual reading pattern: "name(child,child)".
std::string Element(TOpenXmlReader& r) {
  std::string name = Utf8(r.RecordLocalName());
  if (r.IsSimpleTag()) {
    r.NextTag();
    return name;
  }
  const UString start = r.RecordRawName();
  if (!r.NextTag()) return name + "?";
  std::string out = name + "(";
  bool first = true;
  while (!r.AtEndElement(start)) {
    if (!first) out += ",";
    first = false;
    out += Element(r);
  }
  return out + ")";
}

std::string WalkAll(const std::string& text, TExcelFileFormat format = TExcelFileFormat::v2007) {
  Doc d = Xml(text);
  d.Reader->PushAlternateContent(format);
  if (!d.Reader->NextTag()) return "";
  std::string out = Element(*d.Reader);
  EXPECT_EQ(d.Reader->ReadingAlternateContent(), 0) << text;
  return out;
}

TEST(XmlWalk, AlternateContentTakesTheFirstAcceptedBranch) {
  const std::string block = "<r" + McDecl + X14Decl + X15Decl + A14Decl +
                            "><a/><mc:AlternateContent><mc:Choice Requires=\"x15\"><c15/></mc:Choice>"
                            "<mc:Choice Requires=\"x14\"><c14><d/></c14></mc:Choice>"
                            "<mc:Fallback><f/></mc:Fallback></mc:AlternateContent><z/></r>";
  struct Case {
    TExcelFileFormat format;
    const char* expected;
  };
  for (const Case& c : {Case{TExcelFileFormat::v2007, "r(a,f,z)"}, Case{TExcelFileFormat::v2010, "r(a,c14(d),z)"},
                        Case{TExcelFileFormat::v2013, "r(a,c15,z)"}, Case{TExcelFileFormat::v2023, "r(a,c15,z)"}})
    EXPECT_EQ(WalkAll(block, c.format), c.expected) << static_cast<int>(c.format);
}

TEST(XmlWalk, BlocksWithoutAnAcceptedBranchVanish) {
  struct Case {
    std::string xml;
    const char* expected;
  };
  const std::string head = "<r" + McDecl + X14Decl + A14Decl + ">";
  for (const Case& c : {
           // no Requires: refused; no Fallback: the block is gone
           Case{head + "<mc:AlternateContent><mc:Choice><x/></mc:Choice></mc:AlternateContent><z/></r>", "r(z)"},
           Case{head + "<mc:AlternateContent/><z/></r>", "r(z)"},
           // a 2010/11 namespace is refused under 2010, the 2010 drawing one is taken
           Case{head + "<mc:AlternateContent><mc:Choice Requires=\"a14\"><y/></mc:Choice></mc:AlternateContent></r>",
                "r(y)"},
           // an accepted branch written empty, then the end of the parent
           Case{head + "<mc:AlternateContent><mc:Choice Requires=\"x14\"/><mc:Fallback><f/></mc:Fallback>"
                       "</mc:AlternateContent></r>",
                "r()"},
           Case{head + "<mc:AlternateContent><mc:Fallback/></mc:AlternateContent><z/></r>", "r(z)"},
       })
    EXPECT_EQ(WalkAll(c.xml, TExcelFileFormat::v2010), c.expected) << c.xml;
}

TEST(XmlWalk, ABlockInsideABranchEndsOnlyItself) {
  // Inside the accepted Choice stands a block none of whose branches is
  // accepted; its end must not be taken for the end of the Choice.
  const std::string xml = "<r" + McDecl + X14Decl + X15Decl +
                          "><mc:AlternateContent><mc:Choice Requires=\"x14\"><a/>"
                          "<mc:AlternateContent><mc:Choice Requires=\"x15\"><no/></mc:Choice></mc:AlternateContent>"
                          "<b/>"
                          "<mc:AlternateContent><mc:Choice Requires=\"x14\"><in/></mc:Choice>"
                          "<mc:Fallback><mc:AlternateContent><mc:Fallback><deep/></mc:Fallback></mc:AlternateContent>"
                          "</mc:Fallback></mc:AlternateContent><c/>"
                          "</mc:Choice><mc:Fallback><f/></mc:Fallback></mc:AlternateContent><z/></r>";
  EXPECT_EQ(WalkAll(xml, TExcelFileFormat::v2010), "r(a,b,in,c,z)");
  EXPECT_EQ(WalkAll(xml, TExcelFileFormat::v2007), "r(f,z)");
}

// An element taken whole (kept as read) leaves the reader at the next tag
// as any move does: a block right after it is entered, and the branch it
// ends is left.
TEST(XmlWalk, AnElementTakenWholeLeavesTheReaderAtTheNextTag) {
  const std::string xml = "<r" + McDecl + X14Decl +
                          "><k><x/></k><mc:AlternateContent><mc:Choice Requires=\"x14\"><c14/><in><y/></in>"
                          "</mc:Choice><mc:Fallback><f/></mc:Fallback></mc:AlternateContent><z/></r>";
  Doc d = Xml(xml);
  d.Reader->PushAlternateContent(TExcelFileFormat::v2010);
  ASSERT_TRUE(d.Reader->NextTag());
  const UString start = d.Reader->RecordRawName();
  ASSERT_TRUE(d.Reader->NextTag());
  std::vector<std::string> seen;
  while (!d.Reader->AtEndElement(start)) {
    const std::string name = Utf8(d.Reader->RecordLocalName());
    seen.push_back(name);
    if (name == "k")
      EXPECT_EQ(Utf8(d.Reader->GetXml()), "<k><x/></k>");
    else if (name == "in")
      EXPECT_EQ(Utf8(d.Reader->GetInnerXml()), "<y/>");
    else
      d.Reader->NextTag();
  }
  EXPECT_EQ(seen, std::vector<std::string>({"k", "c14", "in", "z"}));
  EXPECT_EQ(d.Reader->ReadingAlternateContent(), 0);
}

TEST(XmlWalk, RequiresWithSeveralPrefixes) {
  const std::string xml = "<r" + McDecl + X14Decl + A14Decl + X15Decl +
                          "><mc:AlternateContent><mc:Choice Requires=\" x14  a14 \"><y/></mc:Choice>"
                          "<mc:Fallback><f/></mc:Fallback></mc:AlternateContent></r>";
  EXPECT_EQ(WalkAll(xml, TExcelFileFormat::v2010), "r(y)");
  const std::string mixed = "<r" + McDecl + X14Decl + X15Decl +
                            "><mc:AlternateContent><mc:Choice Requires=\"x14 x15\"><y/></mc:Choice>"
                            "<mc:Fallback><f/></mc:Fallback></mc:AlternateContent></r>";
  EXPECT_EQ(WalkAll(mixed, TExcelFileFormat::v2010), "r(f)");
  EXPECT_EQ(WalkAll(mixed, TExcelFileFormat::v2013), "r(y)");

  // The branch reports the namespace of its first prefix.
  Doc d = Xml(xml);
  d.Reader->PushAlternateContent(TExcelFileFormat::v2013);
  ASSERT_TRUE(d.Reader->NextTag());
  ASSERT_TRUE(d.Reader->NextTag());
  EXPECT_EQ(d.Reader->RecordLocalName(), u"y");
  EXPECT_EQ(d.Reader->AlternateContentNamespace(), u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main");

  const std::string undeclared =
      "<r" + McDecl + "><mc:AlternateContent><mc:Choice Requires=\"q\"><y/></mc:Choice></mc:AlternateContent></r>";
  try {
    WalkAll(undeclared, TExcelFileFormat::v2013);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Namespace not found.");
  }
}

TEST(XmlWalk, TheRestOfABlockIsReportedAfterItsBranch) {
  const std::string xml = "<r" + McDecl + X14Decl +
                          "><mc:AlternateContent><mc:Choice Requires=\"x14\"><a/></mc:Choice>"
                          "<mc:Fallback><b><mc:AlternateContent/></b></mc:Fallback></mc:AlternateContent><z/></r>";
  Doc d = Xml(xml);
  std::vector<std::string> passed;
  d.Reader->ProcessAlternates = [&](const UString& s) { passed.push_back(Utf8(s)); };
  d.Reader->PushAlternateContent(TExcelFileFormat::v2013);
  ASSERT_TRUE(d.Reader->NextTag());
  EXPECT_EQ(Element(*d.Reader), "r(a,z)");
  EXPECT_EQ(passed, (std::vector<std::string>{"Choice", "Fallback", "b", "AlternateContent", "b", "Fallback"}));
}

TEST(XmlWalk, NestingBeyondTheLimitIsRefused) {
  std::string xml = "<r" + McDecl + ">";
  for (int i = 0; i < 102; ++i) xml += "<mc:AlternateContent><mc:Fallback>";
  xml += "<x/>";
  for (int i = 0; i < 102; ++i) xml += "</mc:Fallback></mc:AlternateContent>";
  xml += "</r>";
  EXPECT_EQ(XlsCode([&] { WalkAll(xml); }), TXlsErr::ErrExcelInvalid);
}

TEST(XmlWalk, IgnoringChildrenCountsNestedElementsOfTheSameName) {
  Doc d = Xml("<r><a><a><a/></a><b/></a><z/></r>");
  ASSERT_TRUE(d.Reader->NextTag());
  ASSERT_TRUE(d.Reader->NextTag());
  EXPECT_EQ(d.Reader->RecordName(), u"a");
  d.Reader->FinishTagAndIgnoreChildren();
  EXPECT_EQ(d.Reader->RecordName(), u"z");
  d.Reader->FinishTagAndIgnoreChildren();
  EXPECT_TRUE(d.Reader->AtEndElement(u"r"));

  // Unknown nested elements taken whole, text and all.
  Doc g = Xml("<r xmlns:u=\"urn:u\"><u:x a=\"1\"><u:x>t</u:x></u:x><z/></r>");
  ASSERT_TRUE(g.Reader->NextTag());
  ASSERT_TRUE(g.Reader->NextTag());
  const UString xml = g.Reader->GetXml();
  EXPECT_NE(xml.find(u"xmlns:u=\"urn:u\""), UString::npos);
  EXPECT_NE(xml.find(u"<u:x>t</u:x></u:x>"), UString::npos);
  EXPECT_EQ(g.Reader->RecordName(), u"z");
}

TEST(XmlWalk, APartThatEndsInsideAnElementIsRefused) {
  for (const char* text : {"<r><a>", "<r><a><b/>", "<r><a/>"}) {
    Doc d = Xml(text);
    EXPECT_ANY_THROW({
      d.Reader->NextTag();
      Element(*d.Reader);
    }) << text;
  }
  Doc d = Xml("<r><a/><b></r>");
  ASSERT_TRUE(d.Reader->NextTag());
  EXPECT_EQ(XlsCode([&] { Element(*d.Reader); }), TXlsErr::ErrExcelInvalid);
}

TEST(XmlWalk, RecordNamesInAndOutOfTheDefaultNamespace) {
  Doc d = Xml("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"" + X14Decl +
              "><row/><x14:sparkline/><plain xmlns=\"\"/>"
              // The default namespace but for its last letter, and cut short.
              "<y:row xmlns:y=\"http://schemas.openxmlformats.org/spreadsheetml/2006/maiN\"/>"
              "<z:row xmlns:z=\"http://schemas.openxmlformats.org/spreadsheetml/2006/mai\"/></worksheet>");
  d.Reader->DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  ASSERT_TRUE(d.Reader->NextTag());
  ASSERT_TRUE(d.Reader->NextTag());
  EXPECT_EQ(d.Reader->RecordName(), u"row");
  d.Reader->NextTag();
  EXPECT_EQ(d.Reader->RecordName(), u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main:sparkline");
  EXPECT_EQ(d.Reader->RecordRawName(), u"x14:sparkline");
  EXPECT_EQ(d.Reader->RecordLocalName(), u"sparkline");
  d.Reader->NextTag();
  EXPECT_EQ(d.Reader->RecordName(), u":plain");
  d.Reader->NextTag();
  EXPECT_EQ(d.Reader->RecordName(), u"http://schemas.openxmlformats.org/spreadsheetml/2006/maiN:row");
  d.Reader->NextTag();
  EXPECT_EQ(d.Reader->RecordName(), u"http://schemas.openxmlformats.org/spreadsheetml/2006/mai:row");
}

TEST(XmlWalk, TypedAttributes) {
  Doc d = Xml(
      "<e xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" b1=\"on\" b2=\"True\" "
      "empty=\"\" p1=\"12.5%\" p2=\"12500\" ang=\"5400000\" hex=\"FF\" c1=\"914400\" c2=\"12\" c3=\"2.54cm\" "
      "c4=\"1in\" c5=\"3px\" c6=\"1pc\" rng=\"A1:B2\" ser=\"A1:A2  C3 \" r:id=\"rId7\" n=\"-42\" d=\"1.5E3\"/>");
  TOpenXmlReader& r = *d.Reader;
  ASSERT_TRUE(r.NextTag());
  EXPECT_TRUE(r.GetAttributeAsBool(u"b1", false));
  EXPECT_ANY_THROW(r.GetAttributeAsBool(u"b2", false));
  EXPECT_TRUE(r.GetAttributeAsBool(u"empty", true));
  EXPECT_FALSE(r.HasAttribute(u"empty"));
  EXPECT_TRUE(r.GetAttributeAsNullableBool(u"missing").IsNull());
  EXPECT_DOUBLE_EQ(r.GetAttributeAsPercent(u"p1", 0), 0.125);
  EXPECT_DOUBLE_EQ(r.GetAttributeAsPercent(u"p2", 0), 0.125);
  // A percentage the writer could not write back as whole thousandths is
  // refused on reading, not when the workbook is saved.
  for (const char16_t* text : {u"1e300", u"-1e300%", u"INF", u"NaN%", u"92233720368547758080"})
    EXPECT_THROW(TOpenXmlReader::GetAttributeAsPercent(UString(text)), EConvertError) << platform::Utf16ToUtf8(text);
  EXPECT_DOUBLE_EQ(TOpenXmlReader::GetAttributeAsPercent(UString(u"-2147483648")), -21474.83648);
  EXPECT_DOUBLE_EQ(r.GetAttributeAsAngle(u"ang", 0), 90.0);
  EXPECT_DOUBLE_EQ(r.GetAttributeAsAngle(u"missing", 60000), 1.0);
  EXPECT_EQ(r.GetAttributeAsHex(u"hex", 0), 255);
  EXPECT_EQ(r.GetAttributeAsInt(u"n", 0), -42);
  EXPECT_EQ(r.GetAttributeAsNullableInt(u"n").Value(), -42);
  EXPECT_DOUBLE_EQ(r.GetAttributeAsDouble(u"d", 0), 1500.0);
  struct Coord {
    const char16_t* att;
    int64_t emu;
  };
  for (const Coord& c : {Coord{u"c1", 914400}, Coord{u"c2", 12}, Coord{u"c3", 914400}, Coord{u"c4", 914400},
                         Coord{u"c6", 152400}})
    EXPECT_EQ(r.GetAttributeAsDrawingCoord(c.att, {}).Get_Emu(), c.emu) << Utf8(c.att);
  EXPECT_ANY_THROW(r.GetAttributeAsDrawingCoord(u"c5", {}));
  const TXlsCellRange zero = r.GetAttributeAsRange(u"rng", false);
  EXPECT_EQ(zero.Top, 0);
  EXPECT_EQ(zero.Right, 1);
  const TXlsCellRange one = r.GetAttributeAsRange(u"rng", true);
  EXPECT_EQ(one.Top, 1);
  EXPECT_EQ(one.Right, 2);
  EXPECT_TRUE(r.GetAttributeAsRange(u"missing", false).IsNull());
  EXPECT_EQ(r.GetAttributeAsSeriesOfRanges(u"ser", false).size(), 2u);
  EXPECT_EQ(r.GetAttribute(u"id"), u"rId7");
  EXPECT_EQ(r.GetRelationship(u"id"), u"rId7");
  const std::vector<TXlsxAttribute> atts = r.GetAttributes();
  ASSERT_EQ(atts.size(), 18u);
  EXPECT_EQ(atts[0].Name, u"b1");
  EXPECT_EQ(atts[15], TXlsxAttribute::Create(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                                             u"id", u"rId7", u"r"));
}

TEST(XmlWalk, TextContent) {
  Doc d = Xml("<r><s>a &amp; b</s><i> 7 </i><v>1.5</v><e>#N/A</e><x>oops</x><z/></r>");
  TOpenXmlReader& r = *d.Reader;
  ASSERT_TRUE(r.NextTag());
  ASSERT_TRUE(r.NextTag());
  EXPECT_EQ(r.ReadValueAsString(), u"a & b");
  EXPECT_EQ(r.ReadValueAsInt(), 7);
  EXPECT_EQ(r.ReadValueAsDoubleOrError().ToSimpleString(), u"1.5");
  EXPECT_EQ(r.ReadValueAsDoubleOrError().ToSimpleString(), u"#N/A");
  try {
    r.ReadValueAsDoubleOrError();
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidErrorCode);
  }
  EXPECT_EQ(r.RecordName(), u"z");
}

// Several attributes read in one walk give what GetAttribute gives for each
// name: the first of a name whatever its prefix, empty for an absent or empty
// one, past the reader's fixed array of attributes too, and for each time a
// name is asked.
TEST(XmlWalk, AttributesByNameAgreeWithOneByOne) {
  const std::string twelve = "a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\" a7=\"7\" a8=\"8\" a9=\"9\" "
                             "a10=\"10\" a11=\"11\" a12=\"12\"";
  const std::string tags[] = {
      "<c r=\"B7\" s=\"3\" t=\"inlineStr\"/>",
      "<c/>",
      "<c t=\"\" s=\"0\"/>",
      "<c xmlns:x=\"urn:x\" x:r=\"first\" r=\"second\" rr=\"long\" s=\"9\"/>",
      "<c " + twelve + " r=\"late\" x:s=\"prefixed\" xmlns:x=\"urn:x\"/>",
      "<c a1=\"\" " + twelve.substr(7) + " a1b=\"x\"/>",
  };
  // A name asked twice is found for both.
  const std::u16string_view names[] = {u"r", u"s", u"t", u"a1", u"a12", u"rr", u"", u"missing", u"a11", u"r"};
  for (const std::string& tag : tags) {
    SCOPED_TRACE(tag);
    Doc d = Xml(tag);
    TOpenXmlReader& r = *d.Reader;
    ASSERT_TRUE(r.NextTag());
    const UString* values[std::size(names)];
    r.GetAttributesByName(names, values);
    for (size_t i = 0; i < std::size(names); ++i) {
      SCOPED_TRACE(Utf8(names[i]));
      ASSERT_NE(values[i], nullptr);
      EXPECT_EQ(*values[i], r.GetAttribute(names[i]));
    }
  }
}

} }  // namespace
}  // namespace dedodiv
