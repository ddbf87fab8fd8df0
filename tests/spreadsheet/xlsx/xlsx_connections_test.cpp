// The connections part: kept byte for byte from load to save, read into the
// connections model (defaults, every properties object, words that read as
// the default member, an extension list dropped) and written from a model
// with only what differs from the defaults. The part is hand-written
// (tests/fixtures/xlsx_connections.xml): the peer programs here make no
// connections.

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/xlsx/xlsx_connections.h"

#include <gtest/gtest.h>

#include <functional>

#include <fstream>
#include <sstream>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

std::string FixtureText() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xlsx_connections.xml", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TMiniPackage WithConnections(const std::string* connections) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  if (connections) {
    p.WorkbookRels["rId2"] = {"connections", "connections.xml"};
    p.Parts["xl/connections.xml"] = {"application/vnd.openxmlformats-officedocument.spreadsheetml.connections+xml",
                                     *connections};
  }
  return p;
}

TEST(XlsxConnections, KeptByteForByteFromLoadToSave) {
  const std::string text = FixtureText();
  ASSERT_FALSE(text.empty());
  TSheetDouble sheets;
  const TXlsxReaderEntries entries = sheets.Entries();
  TWorkbook w(nullptr);
  LoadBytes(WithConnections(&text).Bytes(), w, &entries);
  EXPECT_EQ(Utf8(w.Globals().XlsxConnections), text);

  TMemoryStream out;
  {
    TOpenXmlWriter x(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(x, nullptr, w, nullptr, false);
    writer.WriteWorkbook(false, false);
    writer.WriteConnections();
    x.Finish();
  }
  const std::map<std::string, std::string> parts = ziptest::CheckPackage(out.Data());
  ASSERT_TRUE(parts.count("xl/connections.xml"));
  EXPECT_EQ(parts.at("xl/connections.xml"), text);
  EXPECT_NE(parts.at("xl/_rels/workbook.xml.rels").find("relationships/connections"), std::string::npos);

  // Without the part there is no text and nothing is written.
  TWorkbook none(nullptr);
  LoadBytes(WithConnections(nullptr).Bytes(), none, &entries);
  EXPECT_TRUE(none.Globals().XlsxConnections.empty());
  EXPECT_EQ(TXlsxDataConnectionLoader::Create().ReadConnections(none.Globals().XlsxConnections, false), nullptr);
}

TEST(XlsxConnections, TheModelReadFromTheKeptText) {
  const std::shared_ptr<IDataConnections> list =
      TXlsxDataConnectionLoader::Create().ReadConnections(U16(FixtureText()), false);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 4);
  const TDataConnection& db = list->Item(0);
  EXPECT_EQ(db.ID, 1);
  EXPECT_TRUE(db.KeepAlive && db.Background && db.SaveData);
  EXPECT_EQ(db.ConnectionType, TDataConnectionType::ODBC);
  EXPECT_EQ(db.Credentials, TDataConnectionCredentialMethod::None);
  EXPECT_EQ(db.ReconnectionMethod, TDataConnectionReconnectionMethod::AsRequired);
  ASSERT_TRUE(db.DbProperties);
  EXPECT_EQ(db.DbProperties->Command, u"SELECT * FROM answers");
  EXPECT_FALSE(db.OlapProperties || db.WebQueryProperties || db.TextImportProperties || db.Parameters);

  const TDataConnection& text = list->Item(1);
  EXPECT_EQ(text.Name, u"Replies \u2013 text");
  EXPECT_TRUE(text.Deleted);
  ASSERT_TRUE(text.TextImportProperties);
  const TDataConnectionTextImportProperties& t = *text.TextImportProperties;
  EXPECT_EQ(t.DecimalSeparator, u".");
  EXPECT_EQ(t.ThousandsSeparator, u";");
  EXPECT_TRUE(t.SemicolonIsDelimiter && t.TabIsDelimiter && t.PromptForFileName && t.IsDelimited);
  EXPECT_EQ(t.Qualifier, TDataConnectionQualifier::SingleQuote);
  EXPECT_EQ(t.FileType, TDataConnectionFileType::Dos);
  ASSERT_EQ(t.TextFields.size(), 3u);
  EXPECT_EQ(t.TextFields[0].FieldType, TDataConnectionFieldType::General);
  EXPECT_EQ(t.TextFields[1].FieldType, TDataConnectionFieldType::Text);
  EXPECT_EQ(t.TextFields[1].Position, 4);
  EXPECT_EQ(t.TextFields[2].FieldType, TDataConnectionFieldType::Skip);

  const TDataConnection& web = list->Item(2);
  EXPECT_EQ(web.ReconnectionMethod, TDataConnectionReconnectionMethod::Never);
  EXPECT_EQ(web.MinRefreshableVersion, 2);
  ASSERT_TRUE(web.WebQueryProperties);
  EXPECT_EQ(web.WebQueryProperties->Url, u"https://example.org/marks?x=1&y=2");
  EXPECT_EQ(web.WebQueryProperties->HtmlFormat, TDataConnectionHtmlFormat::All);
  ASSERT_EQ(web.WebQueryProperties->Tables.size(), 3u);
  EXPECT_EQ(web.WebQueryProperties->Tables[0].TableName, std::optional<UString>(u"Table 1"));
  EXPECT_EQ(web.WebQueryProperties->Tables[1].TableIndex, std::optional<int32_t>(2));
  EXPECT_FALSE(web.WebQueryProperties->Tables[2].TableIndex || web.WebQueryProperties->Tables[2].TableName);
  ASSERT_TRUE(web.Parameters);
  ASSERT_EQ(web.Parameters->Items.size(), 2u);
  EXPECT_EQ(web.Parameters->Items[0].ParameterType, TDataConnectionParameterType::Cell);
  EXPECT_EQ(web.Parameters->Items[0].AsCell, u"Sheet1!$A$1");
  EXPECT_FALSE(web.Parameters->Items[0].AsInteger.has_value());
  EXPECT_EQ(web.Parameters->Items[1].AsInteger, std::optional<int32_t>(2026));
  EXPECT_FALSE(web.Parameters->Items[1].AsBoolean || web.Parameters->Items[1].AsDouble);

  const TDataConnection& cube = list->Item(3);
  EXPECT_EQ(cube.Credentials, TDataConnectionCredentialMethod::Integrated) << "an unknown word";
  ASSERT_TRUE(cube.OlapProperties);
  EXPECT_TRUE(cube.OlapProperties->Local);
  EXPECT_FALSE(cube.OlapProperties->LocalRefresh);
  EXPECT_FALSE(cube.OlapProperties->ServerFont);
  EXPECT_TRUE(cube.OlapProperties->ServerFill);
  EXPECT_EQ(cube.OlapProperties->RowDrillCount, 1000);

  // Written and read again: the same model; the extension list is gone.
  const UString again = TXlsxDataConnectionWriter::Create().WriteConnections(list.get(), false);
  EXPECT_EQ(Utf8(again).find("extLst"), std::string::npos);
  const std::shared_ptr<IDataConnections> reread = TXlsxDataConnectionLoader::Create().ReadConnections(again, false);
  ASSERT_EQ(reread->Count(), 4);
  EXPECT_EQ(TXlsxDataConnectionWriter::Create().WriteConnections(reread.get(), false), again);
}

// The text of the first "connection" element the model writes.
std::string Written(const std::function<void(TDataConnection&)>& fill) {
  std::shared_ptr<IDataConnections> list = TDataConnections_Create();
  fill(list->Add());
  const std::string xml = Utf8(TXlsxDataConnectionWriter::Create().WriteConnections(list.get(), false));
  const size_t start = xml.find("<connection ");
  const size_t end = xml.find("</connections>");
  return start == std::string::npos ? xml : xml.substr(start, end - start);
}

TEST(XlsxConnections, WrittenWithOnlyWhatDiffersFromTheDefaults) {
  struct Case {
    const char* what;
    std::function<void(TDataConnection&)> fill;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"defaults",
       [](TDataConnection& c) {
         c.ID = 7;
         c.Name = u"Plain";
         c.RefreshedVersion = 0;
       },
       "<connection id=\"7\" name=\"Plain\" refreshedVersion=\"0\" />"},
      {"OLE DB without properties", [](TDataConnection& c) { c.ConnectionType = TDataConnectionType::CustomOLEDB; },
       "<connection type=\"5\" refreshedVersion=\"0\"><dbPr connection=\"\" "
       "command=\"\" /></connection>"},
      {"text import without properties, with them",
       [](TDataConnection& c) {
         c.ConnectionType = TDataConnectionType::Text;
         c.TextImportProperties = std::make_unique<TDataConnectionTextImportProperties>();
         c.TextImportProperties->ThousandsSeparator = u";";
       },
       "<connection type=\"6\" refreshedVersion=\"0\"><textPr thousands=\";\" "
       "/></connection>"},
      {"web tables by name, index and neither",
       [](TDataConnection& c) {
         c.WebQueryProperties = std::make_unique<TDataConnectionWebQueryProperties>();
         c.WebQueryProperties->Tables = {{std::nullopt, UString(u"T")}, {3, std::nullopt}, {}};
       },
       "<connection refreshedVersion=\"0\"><webPr><tables count=\"3\"><s "
       "v=\"T\" /><x v=\"3\" /><m />"
       "</tables></webPr></connection>"},
      {"a parameter with only an integer",
       [](TDataConnection& c) {
         c.Parameters = std::make_unique<TDataConnectionParameters>();
         c.Parameters->Items.emplace_back().AsInteger = 5;
       },
       "<connection refreshedVersion=\"0\"><parameters count=\"1\"><parameter "
       "integer=\"5\" /></parameters>"
       "</connection>"},
      {"an empty parameter list",
       [](TDataConnection& c) { c.Parameters = std::make_unique<TDataConnectionParameters>(); },
       "<connection refreshedVersion=\"0\" />"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.fill), c.expected) << c.what;
  EXPECT_EQ(TXlsxDataConnectionWriter::Create().WriteConnections(nullptr, false), u"");
}

TEST(XlsxConnections, MalformedTextIsRefusedAndStrictTextRead) {
  EXPECT_THROW(TXlsxDataConnectionLoader::Create().ReadConnections(u"<connections><connection", false),
               EDedoDivException);
  const UString strict =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><connections "
      u"xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"><connection "
      u"id=\"3\" name=\"S\"/></connections>";
  const std::shared_ptr<IDataConnections> list = TXlsxDataConnectionLoader::Create().ReadConnections(strict, true);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Item(0).Name, u"S");
  EXPECT_NE(Utf8(TXlsxDataConnectionWriter::Create().WriteConnections(list.get(), true))
                .find("xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\""),
            std::string::npos);
}

// Connections compare by every field, property objects by their contents;
// the list takes connections in, replaces and removes them, and refuses
// an index past its end before anything is freed.
TEST(XlsxConnections, EqualityAndListOperations) {
  TDataConnection a, b;
  EXPECT_TRUE(a == b);  // both without any property object
  b.Description = u"x";
  EXPECT_FALSE(a == b);
  b.Description.clear();
  a.DbProperties = std::make_unique<TDataConnectionDbProperties>();
  EXPECT_FALSE(a == b);
  b.DbProperties = std::make_unique<TDataConnectionDbProperties>();
  EXPECT_TRUE(a == b);
  b.DbProperties->Command = u"SELECT 1";
  EXPECT_FALSE(a == b);
  TDataConnectionTable unnamed, alsoUnnamed;
  EXPECT_TRUE(unnamed == alsoUnnamed);
  alsoUnnamed.TableIndex = 0;
  EXPECT_FALSE(unnamed == alsoUnnamed);
  TDataConnectionParameter p;
  p.AsBoolean = true;
  p.AsInteger = 3;  // independent of each other
  EXPECT_EQ(p.AsBoolean, std::optional<bool>(true));

  std::shared_ptr<IDataConnections> list = TDataConnections_Create();
  auto named = [](const char16_t* name) {
    auto c = std::make_unique<TDataConnection>();
    c->Name = name;
    return c;
  };
  EXPECT_EQ(list->Add(named(u"one")), 0);
  EXPECT_EQ(list->Add(named(u"two")), 1);
  list->Set_Item(0, named(u"first"));
  EXPECT_EQ(list->Item(0).Name, u"first");
  EXPECT_ANY_THROW(list->Set_Item(2, named(u"past")));
  EXPECT_EQ(list->Count(), 2);
  list->RemoveAt(0);
  EXPECT_EQ(list->Item(0).Name, u"two");
  EXPECT_ANY_THROW(list->RemoveAt(1));
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
}

TEST(XlsxConnections, EqualValuesHashAlike) {
  // Two connections read from one text are equal and hash alike, property
  // objects and lists included; each change below moves the hash.
  const auto make = [] {
    auto c = std::make_unique<TDataConnection>();
    c->Name = u"Marks";
    c->WebQueryProperties = std::make_unique<TDataConnectionWebQueryProperties>();
    c->WebQueryProperties->Tables = {TDataConnectionTable{1, std::nullopt}, TDataConnectionTable{std::nullopt, u"t"}};
    c->Parameters = std::make_unique<TDataConnectionParameters>();
    c->Parameters->Items.resize(2);
    c->Parameters->Items[1].AsDouble = 2.5;
    return c;
  };
  const auto a = make();
  EXPECT_EQ(a->GetHashCode(), make()->GetHashCode());
  EXPECT_EQ(TDataConnection().GetHashCode(), TDataConnection().GetHashCode());

  const std::function<void(TDataConnection&)> changes[] = {
      [](TDataConnection& c) { c.Description = u"x"; },
      [](TDataConnection& c) { c.OlapProperties = std::make_unique<TDataConnectionOlapProperties>(); },
      [](TDataConnection& c) { c.WebQueryProperties.reset(); },
      [](TDataConnection& c) { std::swap(c.WebQueryProperties->Tables[0], c.WebQueryProperties->Tables[1]); },
      [](TDataConnection& c) { c.WebQueryProperties->Tables.pop_back(); },
      [](TDataConnection& c) { c.Parameters->Items[0].AsInteger = 4; },
      [](TDataConnection& c) { c.Parameters->Items[1].AsDouble = 2.25; },
      [](TDataConnection& c) { c.ID = int64_t(1) << 40; },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    auto b = make();
    changes[i](*b);
    EXPECT_FALSE(*a == *b) << i;
    EXPECT_NE(a->GetHashCode(), b->GetHashCode()) << i;
  }
  // A table hashes by its index, else its name, else 0.
  EXPECT_EQ((TDataConnectionTable{7, u"ignored"}.GetHashCode()), 7);
  EXPECT_EQ((TDataConnectionTable{std::nullopt, u"t"}.GetHashCode()), HashCoder::Hash(UString(u"t")));
  EXPECT_EQ(TDataConnectionTable{}.GetHashCode(), 0);
}

} }  // namespace
}  // namespace dedodiv
