// Part writer and kept fragments: deferred start tags, relationship ids,
// unique part names, the fixed value forms, kept part trees (cycles and
// external targets) and kept XML written into two saves and into a clone's
// save, each with ids of its own. Written packages are checked with
// python3's zipfile and every XML part with xmllint.

#include "spreadsheet/package/open_xml_writer.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/utf.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/future_storage.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/package_reader.h"
#include "spreadsheet/package/zip_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace ziptest;

std::string Utf8(std::u16string_view s) { return platform::Utf16ToUtf8(s); }

const TOpenXmlNamespaces& Transitional() { return TOpenXmlNamespaces::GetNamespaces(false); }

// XML written into memory through the part writer.
struct Fragment {
  TMemoryStream Stream;
  TOpenXmlWriter Writer{nullptr, true, Transitional()};
  Fragment() {
    Writer.CreatePart(Stream, false);
    Writer.WriteStartDocument(u"r", u"", u"");
  }
  std::string Text() {
    Writer.WriteEndDocument();
    Writer.Flush();
    const std::string all(Stream.Data().begin(), Stream.Data().end());
    return all.substr(all.find("?>") + 2);
  }
};

TEST(OpenXmlWriter, DeferredElementsAppearOnlyWithContent) {
  struct Case {
    const char* name;
    std::function<void(TOpenXmlWriter&)> write;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"default attribute only",
       [](TOpenXmlWriter& w) {
         w.WriteStartElement(u"a");
         w.WriteAtt(u"x", int32_t(0), int32_t(0));
         w.WriteEndElement();
       },
       "<r />"},
      {"other value",
       [](TOpenXmlWriter& w) {
         w.WriteStartElement(u"a");
         w.WriteAtt(u"x", int32_t(5), int32_t(0));
         w.WriteEndElement();
       },
       "<r><a x=\"5\" /></r>"},
      {"content only inside",
       [](TOpenXmlWriter& w) {
         w.WriteStartElement(u"outer");
         w.WriteStartElement(u"skipped");
         w.WriteEndElement();
         w.WriteStartElement(u"inner");
         w.WriteAtt(u"v", u"t");
         w.WriteEndElement();
         w.WriteEndElement();
       },
       "<r><outer><inner v=\"t\" /></outer></r>"},
      {"not deferred",
       [](TOpenXmlWriter& w) {
         w.WriteStartElement(u"x", false);
         w.WriteEndElement();
       },
       "<r><x /></r>"},
      {"empty text",
       [](TOpenXmlWriter& w) {
         w.WriteStartElement(u"t");
         w.WriteString(u"");
         w.WriteEndElement();
       },
       "<r><t /></r>"},
      {"typed elements",
       [](TOpenXmlWriter& w) {
         w.WriteElement(u"d", 3.0);
         w.WriteElement(u"d", 0.1);
         w.WriteElement(u"d", 3e9);
         w.WriteElement(u"b", true);
         w.WriteElement(u"s", u" two  spaces");
         w.WriteOptionalElement(u"o", true, false);
         w.WriteOptionalElement(u"n", false, false);
       },
       "<r><d>3</d><d>0.1</d><d>3000000000</d><b>1</b><s xml:space=\"preserve\"> two  spaces</s>"
       "<o val=\"0\" /></r>"},
  };
  for (const Case& c : cases) {
    Fragment f;
    c.write(f.Writer);
    EXPECT_EQ(f.Text(), c.expected) << c.name;
  }
}

TEST(OpenXmlWriter, FixedValueForms) {
  Fragment f;
  TOpenXmlWriter& w = f.Writer;
  w.WriteStartElement(u"e");
  w.WriteAttHexColor(u"c4", 0x00FF00, true);
  w.WriteAttHexColor(u"c", 0x00FF00, false);
  w.WriteAttHex(u"h", 255, 4);
  w.WriteAttPercent(u"p", 0.5);
  w.WriteAttAsPositiveAngleCircle(u"a1", -90, 0);
  w.WriteAttAsPositiveAngleCircle(u"a2", 450, 0);
  w.WriteAttAsPositiveAngleCircle(u"a3", 360, 0);
  w.WriteAttAsAngle(u"skip", 1.0, 60000);
  w.WriteAttAsRange(u"rng", TXlsCellRange::Create(0, 1, 0, 1), false);
  w.WriteAttAsRange(u"rng2", TXlsCellRange::Create(2, 1, 6, 3), false);
  const std::vector<TXlsCellRange> series = {TXlsCellRange::Create(0, 0, 1, 0), TXlsCellRange::Null(),
                                             TXlsCellRange::Create(2, 2, 2, 2)};
  w.WriteAttAsSeriesOfRanges(u"sq", &series, false);
  w.WriteAtt(u"dbl", 1e15);
  w.WriteAtt(u"neg", int64_t(-7));
  w.WriteAttTF(u"tf", true);
  w.WriteAttributeAsDrawingCoord(u"dc", NullableTDrawingCoordinate(TDrawingCoordinate::Create(12700)), 0);
  w.WriteAttributeAsDrawingCoord(u"dz", NullableTDrawingCoordinate(TDrawingCoordinate::Create(0)), 0);
  w.WriteEndElement();
  EXPECT_EQ(f.Text(),
            "<r><e c4=\"FF00FF00\" c=\"00FF00\" h=\"00FF\" p=\"50000\" a1=\"16200000\" a2=\"5400000\" "
            "a3=\"21600000\" rng=\"B1\" rng2=\"B3:D7\" sq=\"A1:A2 C3\" dbl=\"1E+15\" neg=\"-7\" tf=\"true\" "
            "dc=\"12700\" /></r>");

  TMemoryStream strictStream;
  TOpenXmlWriter strict(nullptr, true, TOpenXmlNamespaces::GetNamespaces(true));
  strict.CreatePart(strictStream, false);
  strict.WriteStartDocument(u"r", u"", u"");
  strict.WriteAttPercent(u"p", 0.5);
  strict.WriteEndDocument();
  strict.Flush();
  const std::string text(strictStream.Data().begin(), strictStream.Data().end());
  EXPECT_NE(text.find("p=\"50%\""), std::string::npos) << text;
}

TEST(OpenXmlWriter, RelationshipIdsPerSourcePart) {
  TOpenXmlWriter w(nullptr, true, Transitional());
  EXPECT_EQ(w.GetRId(u"/xl/workbook.xml", u"k1", false), u"rId1");
  EXPECT_EQ(w.GetRId(u"/xl/workbook.xml", u"k1", false), u"rId1");
  EXPECT_EQ(w.GetRId(u"/xl/workbook.xml", u"k2", true), u"rId2");
  EXPECT_EQ(w.GetRId(u"/xl/worksheets/sheet1.xml", u"k1", false), u"rId1");
  EXPECT_FALSE(w.CheckExistingTarget(u"/xl/workbook.xml", u"k1"));
  EXPECT_TRUE(w.CheckExistingTarget(u"/xl/workbook.xml", u"k2"));
  // A desired id granted when free, a generated one (skipping reserved ids)
  // when another key holds it.
  EXPECT_EQ(w.GetDesiredId(u"/s", u"a", u"rId2", false), u"rId2");
  EXPECT_EQ(w.GetDesiredId(u"/s", u"b", u"rId2", false), u"rId1");
  EXPECT_EQ(w.GetRId(u"/s", u"c", false), u"rId3");
  EXPECT_EQ(w.GetDesiredId(u"/s", u"a", u"rId9", false), u"rId2");

  TOpenXmlWriter plain(nullptr, false, Transitional());
  EXPECT_EQ(plain.GetRId(u"", u"x", false), u"flId1");
}

TEST(OpenXmlWriter, UniquePartNames) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, Transitional());
  for (const char16_t* used : {u"/xl/media/image1.png", u"/xl/foo.xml", u"/x123456.bin", u"/a007.xml"})
    w.WritePart(used, u"application/octet-stream", {1});
  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
  for (const Case& c : {Case{u"/xl/media/image1.png", u"/xl/media/image2.png"}, Case{u"/xl/foo.xml", u"/xl/foo1.xml"},
                        Case{u"/x123456.bin", u"/x123457.bin"}, Case{u"/a007.xml", u"/a8.xml"},
                        Case{u"/free.xml", u"/free.xml"}})
    EXPECT_EQ(w.CreateUniqueUri(c.in), c.out) << Utf8(c.in);
  try {
    w.WritePart(u"/xl/foo.xml", u"application/xml", {});
    FAIL();
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInternal);
  }
  EXPECT_EQ(w.GetSheetRelationship(TSheetType::Worksheet, false).Uri, u"/xl/worksheets/sheet1.xml");
  EXPECT_EQ(w.GetSheetRelationship(TSheetType::Worksheet, false).Uri, u"/xl/worksheets/sheet2.xml");
  EXPECT_EQ(w.GetSheetRelationship(TSheetType::Chart, false).Uri, u"/xl/chartsheets/sheet1.xml");
  EXPECT_ANY_THROW(w.GetSheetRelationship(TSheetType::Other, false));
}

// --- Packages written and read back -----------------------------------------

// A part given by what makes its bytes is made only once the part being
// written has closed, one after the other in the order given; one made
// empty is no part.
TEST(OpenXmlWriter, PartsMadeWhenTheirTurnComes) {
  TMemoryStream out;
  std::vector<int> made;
  {
    TOpenXmlWriter w(&out, true, Transitional());
    w.CreatePart(u"/xl/drawings/drawing1.xml", u"application/xml");
    w.WriteStartDocument(u"wsDr", true);
    const auto maker = [&made](int n, std::vector<uint8_t> bytes) {
      return [&made, n, bytes] {
        made.push_back(n);
        return bytes;
      };
    };
    w.PushWritePart(u"/xl/media/image1.png", u"image/png", maker(1, {1, 2, 3}));
    w.PushWritePart(u"/xl/media/image2.png", u"image/png", maker(2, {}));
    w.PushWritePart(u"/xl/media/image3.png", u"image/png", std::vector<uint8_t>{7});
    w.PushWritePart(u"/xl/media/image4.png", u"image/png", maker(4, {9, 9}));
    EXPECT_TRUE(made.empty());
    w.WriteEndDocument();
    w.Finish();
  }
  EXPECT_EQ(made, (std::vector<int>{1, 2, 4}));
  auto stream = MemoryOf(out.Data());
  TPackageReader reader(*stream);
  const auto bytesOf = [&reader](const UString& uri) -> std::string {
    std::unique_ptr<TPackagePartReader> part = reader.GetPart(uri);
    return part ? ReadAll(part->GetStream()) : "(none)";
  };
  EXPECT_EQ(bytesOf(u"/xl/media/image1.png"), std::string("\1\2\3"));
  EXPECT_EQ(bytesOf(u"/xl/media/image2.png"), "(none)");
  EXPECT_EQ(bytesOf(u"/xl/media/image3.png"), std::string("\7"));
  EXPECT_EQ(bytesOf(u"/xl/media/image4.png"), std::string("\11\11"));
}

const std::string RelsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const std::string OfficeDocument = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const std::string ImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const std::string LinkType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
const std::string ControlType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/control";
const std::string BinaryType = "http://schemas.microsoft.com/office/2006/relationships/activeXControlBinary";

std::string Rel(const std::string& id, const std::string& target, const std::string& type, bool external = false) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}

const std::string SheetXml =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<drawing r:id=\"rId3\"/>"
    "<controls><control r:id=\"rId10\" n=\"choice\"/><control r:id=\"rId10\" n=\"fallback\"/></controls>"
    "<extLst><ext uri=\"{AAAA}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
    "<x14:pic r:id=\"rId7\" r:embed=\"keep\"/><x14:link r:id=\"rId8\"/><x14:gone r:id=\"rId9\" n=\"1\"/>"
    "<x14:again r:id=\"rId7\"/></ext></extLst></worksheet>";

// A workbook whose sheet keeps an extension with relationships (an image, a
// web address, a missing part) and relates to a drawing whose
// relationships go back to the sheet and out to a web address. Its list of
// controls names one control part twice; the control part relates to its
// binary, to itself and back to the sheet.
Bytes SourceBook() {
  std::vector<RawEntry> raw;
  auto add = [&](const std::string& name, const std::string& text) { raw.emplace_back(name, text, 8); };
  add("[Content_Types].xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.activeX\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>");
  add("_rels/.rels", RelsHead + Rel("rId1", "xl/workbook.xml", OfficeDocument) + "</Relationships>");
  add("xl/workbook.xml", "<workbook/>");
  add("xl/_rels/workbook.xml.rels", RelsHead + Rel("rId1", "worksheets/sheet1.xml", "ws") + "</Relationships>");
  add("xl/worksheets/sheet1.xml", SheetXml);
  add("xl/worksheets/_rels/sheet1.xml.rels",
      RelsHead + Rel("rId3", "../drawings/drawing1.xml", "dr") + Rel("rId7", "../media/image1.png", ImageType) +
          Rel("rId8", "https://example.com/?a=1&amp;b=2", LinkType, true) +
          Rel("rId9", "../media/missing.png", ImageType) + Rel("rId10", "../activeX/activeX1.xml", ControlType) +
          "</Relationships>");
  add("xl/activeX/activeX1.xml", "<ocx persistence=\"persistStorage\"/>");
  add("xl/activeX/_rels/activeX1.xml.rels",
      RelsHead + Rel("rId1", "activeX1.bin", BinaryType) + Rel("rId2", "../worksheets/sheet1.xml", "ws") +
          Rel("rId3", "activeX1.xml", "self") + "</Relationships>");
  add("xl/activeX/activeX1.bin", std::string("BIN\0\1", 5));
  add("xl/drawings/drawing1.xml", "<wsDr/>");
  add("xl/drawings/_rels/drawing1.xml.rels",
      RelsHead + Rel("rId1", "drawing2.xml", "dr") + Rel("rId4", "https://example.com/d", LinkType, true) +
          Rel("rId5", "#Sheet3!A1", LinkType) + "</Relationships>");
  add("xl/drawings/drawing2.xml", "<wsDr2/>");
  add("xl/drawings/_rels/drawing2.xml.rels", RelsHead + Rel("rId2", "drawing1.xml", "dr") + "</Relationships>");
  add("xl/media/image1.png", "PNGDATA");
  return BuildRawZip(raw);
}

// The relationships of one part as read back by the package reader:
// id -> target (external ones marked with a leading "!").
std::map<UString, UString> RelsOf(const Bytes& package, const UString& part) {
  auto stream = MemoryOf(package);
  TPackageReader reader(*stream);
  std::map<UString, UString> result;
  for (const TRelationship& r : reader.GetRelations(part).Values())
    result[r.Id] = (r.TargetMode == TTargetMode::External ? u"!" : u"") + r.Target;
  return result;
}

struct Source {
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
  Source() {
    Stream = MemoryOf(SourceBook());
    bool strict = false;
    Reader = std::make_unique<TOpenXmlReader>(*Stream, false, u"src.xlsx", TExcelFileErrorActionsSet(), false, true,
                                              strict);
    Reader->SelectSheet(u"rId1");
    EXPECT_TRUE(Reader->NextTag());  // worksheet
  }
  // Walks to the element of the given local name.
  void To(std::u16string_view name) {
    while (Reader->RecordLocalName() != name || Reader->AtEndElement()) ASSERT_TRUE(Reader->NextTag());
  }
};

const UString SheetType = u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// A package with one sheet holding the kept fragments; `before` runs before
// the sheet part is made (to take ids or names).
Bytes SaveSheet(const TFutureStorage& storage, const std::function<void(TOpenXmlWriter&)>& before = {}) {
  TMemoryStream out;
  TOpenXmlWriter w(&out, true, Transitional());
  if (before) before(w);
  w.CreatePart(u"/xl/worksheets/sheet1.xml", SheetType);
  w.WriteStartDocument(u"worksheet", true);
  w.WriteStartElement(u"extLst");
  w.WriteFutureStorage(&storage);
  w.WriteEndElement();
  w.WriteEndDocument();
  w.Finish();
  return out.Data();
}

TEST(FutureStorage, KeptElementsGetFreshIdsInEverySave) {
  Source src;
  src.To(u"ext");
  std::unique_ptr<TFutureStorage> storage;
  TFutureStorage::Add(storage, TFutureStorageRecord::Create(*src.Reader));
  EXPECT_EQ(src.Reader->RecordLocalName(), u"extLst");  // past the element, on its parent's end
  ASSERT_EQ(storage->Count(), 1);
  const TFutureStorageRecord& kept = storage->Item(0);
  const std::string P = Utf8(FutureStoragePlaceholder);
  EXPECT_NE(Utf8(kept.Xml).find("r:id=\"" + P + "1\" r:embed=\"keep\""), std::string::npos) << Utf8(kept.Xml);
  EXPECT_NE(Utf8(kept.Xml).find("r:id=\"" + P + "4\""), std::string::npos);
  ASSERT_TRUE(kept.RelatedParts);
  ASSERT_EQ(kept.RelatedParts->size(), 4u);
  EXPECT_EQ((*kept.RelatedParts)[0].Relationship.Target, u"/xl/media/image1.png");
  EXPECT_EQ((*kept.RelatedParts)[1].Relationship.TargetMode, TTargetMode::External);
  EXPECT_TRUE((*kept.RelatedParts)[2].Data.empty());  // the missing part
  const UString keptXml = kept.Xml;

  // First save: every source id is free.
  const Bytes first = SaveSheet(*storage);
  std::map<std::string, std::string> parts = CheckPackage(first);
  const std::string sheet1 = parts["xl/worksheets/sheet1.xml"];
  EXPECT_NE(sheet1.find("<x14:pic r:id=\"rId7\" r:embed=\"keep\""), std::string::npos) << sheet1;
  EXPECT_NE(sheet1.find("<x14:link r:id=\"rId8\""), std::string::npos) << sheet1;
  // No id can stand for the missing part: its attribute is left out.
  EXPECT_NE(sheet1.find("<x14:gone n=\"1\""), std::string::npos) << sheet1;
  EXPECT_EQ(sheet1.find(P), std::string::npos);
  EXPECT_EQ(parts["xl/media/image1.png"], "PNGDATA");
  const std::map<UString, UString> rels1 = RelsOf(first, u"/xl/worksheets/sheet1.xml");
  EXPECT_EQ(rels1.at(u"rId7"), u"../media/image1.png");
  EXPECT_EQ(rels1.at(u"rId8"), u"!https://example.com/?a=1&b=2");
  // The second reference to the image part names the same relationship.
  EXPECT_NE(sheet1.find("<x14:again r:id=\"rId7\""), std::string::npos) << sheet1;
  EXPECT_FALSE(rels1.count(u"rId1"));
  EXPECT_FALSE(parts.count("xl/media/image2.png"));
  EXPECT_EQ(storage->Item(0).Xml, keptXml);  // the record keeps its placeholders

  // A clone saved where the source ids and the image's name are taken.
  std::unique_ptr<TFutureStorage> clone = TFutureStorage::Clone(storage.get());
  EXPECT_EQ(clone->Item(0).RelatedParts, storage->Item(0).RelatedParts);  // shared bytes
  const Bytes second = SaveSheet(*clone, [](TOpenXmlWriter& w) {
    for (const char16_t* id : {u"rId7", u"rId8"})
      w.CreateRelationshipToUriWithUriDesiredRId(u"/xl/worksheets/sheet1.xml", u"/xl/other.xml", TTargetMode::Internal, u"o",
                                                 UString(u"other") + id, id);
    w.WritePart(u"/xl/media/image1.png", u"image/png", {'o', 'l', 'd'});
  });
  parts = CheckPackage(second);
  const std::map<UString, UString> rels2 = RelsOf(second, u"/xl/worksheets/sheet1.xml");
  const std::string sheet2 = parts["xl/worksheets/sheet1.xml"];
  EXPECT_NE(sheet2.find("<x14:pic r:id=\"rId1\""), std::string::npos) << sheet2;
  EXPECT_NE(sheet2.find("<x14:link r:id=\"rId2\""), std::string::npos) << sheet2;
  EXPECT_NE(sheet2.find("<x14:again r:id=\"rId1\""), std::string::npos) << sheet2;
  EXPECT_EQ(rels2.at(u"rId1"), u"../media/image2.png");
  EXPECT_EQ(rels2.at(u"rId2"), u"!https://example.com/?a=1&b=2");
  EXPECT_EQ(rels2.at(u"rId7"), u"../other.xml");
  EXPECT_EQ(parts["xl/media/image2.png"], "PNGDATA");
  EXPECT_EQ(parts["xl/media/image1.png"], "old");

  // The first record saved again: the same ids as the first time.
  EXPECT_EQ(CheckPackage(SaveSheet(*storage))["xl/worksheets/sheet1.xml"], sheet1);
}

// A kept element's related part keeps the parts it relates to, as deep as
// they go, under the ids its bytes name: a control part its binary, a link
// to itself the name it was written as, a link back to the sheet the sheet.
// Two references to the part write it once. Records compare by value.
TEST(FutureStorage, KeptPartsKeepWhatTheyRelateToAndArePartsOnce) {
  Source src;
  src.To(u"controls");
  std::unique_ptr<TFutureStorage> storage;
  TFutureStorage::Add(storage, TFutureStorageRecord::Create(*src.Reader));
  const TFutureStorageRecord& kept = storage->Item(0);
  ASSERT_TRUE(kept.RelatedParts);
  ASSERT_EQ(kept.RelatedParts->size(), 2u);
  const TFutureRelatedParts& control = (*kept.RelatedParts)[0];
  EXPECT_EQ(control.Relationship.Target, u"/xl/activeX/activeX1.xml");
  ASSERT_TRUE(control.Related);
  ASSERT_EQ(control.Related->size(), 3u);
  // The link back to the sheet is a link: the sheet is not read into it.
  for (const auto& child : *control.Related)
    if (child->ParentRelation.Id == u"rId2") EXPECT_TRUE(child->Data.empty() && child->ContentType.empty());

  // By value: equal trees read twice are equal, a byte of a binary differs.
  TFutureRelatedParts other = control;
  EXPECT_EQ(other, control);
  auto copy = std::make_shared<TFutureRelatedParts::TRelatedTree>();
  for (const auto& child : *control.Related) copy->push_back(child->Clone());
  other.Related = copy;
  EXPECT_EQ(other, control);
  EXPECT_EQ(TFutureStorageRecord(kept), kept);
  for (auto& child : *copy)
    if (child->ParentRelation.Id == u"rId1") child->Data.back() ^= 1;
  EXPECT_NE(other, control);
  other.Related.reset();
  EXPECT_NE(other, control);

  const std::map<UString, UString> controlRels{
      {u"rId1", u"activeX1.bin"}, {u"rId2", u"../worksheets/sheet1.xml"}, {u"rId3", u"activeX1.xml"}};
  const Bytes first = SaveSheet(*storage);
  std::map<std::string, std::string> parts = CheckPackage(first);
  const std::string sheet1 = parts["xl/worksheets/sheet1.xml"];
  EXPECT_NE(sheet1.find("><control r:id=\"rId10\" n=\"choice\"/><control r:id=\"rId10\" n=\"fallback\"/></controls>"),
            std::string::npos)
      << sheet1;
  EXPECT_EQ(RelsOf(first, u"/xl/worksheets/sheet1.xml"),
            (std::map<UString, UString>{{u"rId10", u"../activeX/activeX1.xml"}}));
  EXPECT_EQ(parts["xl/activeX/activeX1.xml"], "<ocx persistence=\"persistStorage\"/>");
  EXPECT_EQ(parts["xl/activeX/activeX1.bin"], std::string("BIN\0\1", 5));
  EXPECT_FALSE(parts.count("xl/activeX/activeX2.xml"));
  EXPECT_EQ(RelsOf(first, u"/xl/activeX/activeX1.xml"), controlRels);

  // Saved where the names read are taken: the tree follows the new names.
  const Bytes second = SaveSheet(*storage, [](TOpenXmlWriter& w) {
    w.WritePart(u"/xl/activeX/activeX1.xml", u"application/xml", {'<', 'o', '/', '>'});
    w.WritePart(u"/xl/activeX/activeX1.bin", u"application/vnd.ms-office.activeX", {'o'});
  });
  parts = CheckPackage(second);
  EXPECT_EQ(parts["xl/activeX/activeX2.xml"], "<ocx persistence=\"persistStorage\"/>");
  EXPECT_EQ(parts["xl/activeX/activeX2.bin"], std::string("BIN\0\1", 5));
  EXPECT_FALSE(parts.count("xl/activeX/activeX3.xml"));
  EXPECT_EQ(RelsOf(second, u"/xl/activeX/activeX2.xml"),
            (std::map<UString, UString>{
                {u"rId1", u"activeX2.bin"}, {u"rId2", u"../worksheets/sheet1.xml"}, {u"rId3", u"activeX2.xml"}}));
}

TEST(FutureStorage, PlaceholdersAreReplacedWholeAndAddAndCloneHandleNone) {
  const UString P = FutureStoragePlaceholder;
  TFutureStorageRecord record(u"<a r:id=\"" + P + u"1\" b=\"" + P + u"12\"><c r:id=\"" + P + u"1\"/></a>");
  std::vector<UString> ids(12);
  ids[0] = u"rId5";
  ids[11] = u"rId6";
  EXPECT_EQ(record.SubstituteIds(ids), u"<a r:id=\"rId5\" b=\"rId6\"><c r:id=\"rId5\"/></a>");
  ids[0].clear();
  EXPECT_EQ(record.SubstituteIds(ids), u"<a b=\"rId6\"><c/></a>");

  std::unique_ptr<TFutureStorage> none;
  TFutureStorage::Add(none, static_cast<const TFutureStorageRecord*>(nullptr));
  EXPECT_FALSE(none);
  EXPECT_FALSE(TFutureStorage::Clone(nullptr));
  TFutureStorage::Add(none, TFutureStorageRecord(u"<x/>"));
  EXPECT_ANY_THROW(none->Item(1));
  EXPECT_EQ(none->Item(0).ExtUri(), u"");
}

TEST(FutureStorage, ExtensionEntriesAreWrittenInsideTheirParent) {
  const std::string ext = "<ext uri=\"{AAAA}\"><a/></ext>";
  auto stream = MemoryOf(Bytes(ext.begin(), ext.end()));
  std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
  ASSERT_TRUE(reader->NextTag());
  std::unique_ptr<TFutureStorage> storage;
  TFutureStorage::Add(storage, TFutureStorageRecord::CreateExtLst(
                                   *reader, u"wrap", u"w", u"urn:wrap",
                                   {TXlsxAttribute::Create(u"", u"kind", u"k", u"")}, u"{AAAA}"));
  TFutureStorage::Add(storage, TFutureStorageRecord(u"<other/>"));
  Fragment f;
  f.Writer.WriteFutureStorage(storage.get(), u"{aaaa}");
  const std::string text = f.Text();
  EXPECT_EQ(text, "<r><w:wrap kind=\"k\" xmlns:w=\"urn:wrap\"><ext uri=\"{AAAA}\"><a/></ext></w:wrap></r>");
  EXPECT_EQ(text.find("<other/>"), std::string::npos);
  Fragment g;
  g.Writer.WriteFutureStorage(storage.get(), u"", {u"{AAAA}"});
  EXPECT_EQ(g.Text(), "<r><other/></r>");
}

TEST(OpenXmlWriter, KeptPartTreesKeepCyclesAndExternalTargets) {
  Source src;
  std::unique_ptr<TPartsAndRelationships> tree = src.Reader->ReadAllParts(u"rId3");
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, Transitional());
    w.CreatePart(u"/xl/worksheets/sheet1.xml", SheetType);
    w.WriteStartDocument(u"worksheet", true);
    w.WriteEndDocument();
    w.WriteAllParts(u"/xl/worksheets/sheet1.xml", *tree, true);
    w.Finish();
  }
  const std::map<std::string, std::string> parts = CheckPackage(out.Data());
  EXPECT_EQ(parts.at("xl/drawings/drawing1.xml"), "<wsDr/>");
  EXPECT_EQ(parts.at("xl/drawings/drawing2.xml"), "<wsDr2/>");
  EXPECT_EQ(RelsOf(out.Data(), u"/xl/worksheets/sheet1.xml"),
            (std::map<UString, UString>{{u"rId1", u"../drawings/drawing1.xml"}}));
  EXPECT_EQ(RelsOf(out.Data(), u"/xl/drawings/drawing1.xml"),
            (std::map<UString, UString>{{u"rId1", u"drawing2.xml"}, {u"rId4", u"!https://example.com/d"}, {u"rId5", u"#Sheet3!A1"}}));
  // drawing2's relationship back to drawing1 points at the part written.
  EXPECT_EQ(RelsOf(out.Data(), u"/xl/drawings/drawing2.xml"), (std::map<UString, UString>{{u"rId2", u"drawing1.xml"}}));
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(OpenXmlWriter, AlternateContentReadsBackByFileFormat) {
  Fragment f;
  TOpenXmlWriter& w = f.Writer;
  w.WriteStartAlternateContent();
  w.WriteChoice(TExcelFileFormat::v2010, false);
  w.WriteStartElement(u"new", u"x14", false);
  w.WriteEndElement();
  w.WriteEndElement();
  w.WriteChoice(TExcelFileFormat::v2007, false);
  w.WriteElement(u"old", u"");
  w.WriteEndElement();
  w.WriteEndElement();
  EXPECT_ANY_THROW(w.WriteChoice(TExcelFileFormat::v2013, false));
  const std::string xml = f.Text();
  EXPECT_EQ(xml.find("<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                     "<mc:Choice "),
            3u)
      << xml;
  for (const auto& [format, expected] : {std::pair{TExcelFileFormat::v2010, u"new"}, {TExcelFileFormat::v2007, u"old"}}) {
    auto stream = MemoryOf(Bytes(xml.begin(), xml.end()));
    std::unique_ptr<TOpenXmlReader> r = TOpenXmlReader::CreateFromSimpleStream(*stream, false);
    r->PushAlternateContent(format);
    ASSERT_TRUE(r->NextTag());
    ASSERT_TRUE(r->NextTag());
    EXPECT_EQ(r->RecordLocalName(), expected) << xml;
  }
}

TEST(OpenXmlWriter, RawXmlDropsADeclarationTheOutputAlreadyHas) {
  Fragment f;
  TOpenXmlWriter& w = f.Writer;
  w.WriteStartElement(u"graphic", u"a", false, u"http://schemas.openxmlformats.org/drawingml/2006/main");
  w.DefaultNamespacePrefix = u"a";
  // The strict form of the same namespace counts as the same.
  w.WriteRaw(u"<a:ext xmlns:a=\"http://purl.oclc.org/ooxml/drawingml/main\" uri=\"u\"/>");
  w.WriteRaw(u"<a:ext xmlns:a=\"urn:other\"/>");
  w.DefaultNamespacePrefix.clear();
  w.WriteEndElement();
  EXPECT_EQ(f.Text(),
            "<r><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
            "<a:ext uri=\"u\"/><a:ext xmlns:a=\"urn:other\"/></a:graphic></r>");
}

} }  // namespace
}  // namespace dedodiv
