// Document properties of .xls workbooks: read from the property-set streams
// of the file (LibreOffice's and gnumeric's, checked against what LibreOffice
// and python3-olefile read from them), carried into the package store when
// one is set, kept across an .xls save but for the two times, and written
// into the package parts of an xlsx copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <map>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const char* const kPropFiles[] = {"xls_props_libreoffice.xls", "xls_props_gnumeric.xls"};

std::u16string FromHex(const std::string& hex) {
  std::u16string out;
  for (size_t i = 0; i + 3 < hex.size(); i += 4)
    out += char16_t(std::stoi(hex.substr(i, 2), nullptr, 16) | std::stoi(hex.substr(i + 2, 2), nullptr, 16) << 8);
  return out;
}

// The recorded lines of one file, split into words.
std::vector<std::vector<std::string>> Recorded(const std::string& file) {
  std::ifstream in(Fixture("xls_props_peers.txt"));
  std::vector<std::vector<std::string>> out;
  std::string line;
  bool mine = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      mine = line == "[" + file + "]";
      continue;
    }
    if (!mine) continue;
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= line.size()) {
      const size_t next = line.find(' ', at);
      words.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
      if (next == std::string::npos) break;
      at = next + 1;
    }
    out.push_back(words);
  }
  return out;
}

std::map<std::u16string, std::vector<uint8_t>> StreamsOf(const std::vector<uint8_t>& bytes) {
  auto in = TMemoryStream_Create(bytes);
  TOle2File file(*in);
  std::map<std::u16string, std::vector<uint8_t>> out;
  for (const std::u16string& path : file.ListStreams()) {
    file.SelectStream(path);
    std::vector<uint8_t> data(size_t(file.Length()));
    file.Read(data.data(), int64_t(data.size()));
    out[path.substr(path.rfind(u'\0') + 1)] = data;
  }
  return out;
}

TEST(ExcelFileXlsProps, StandardAndCustomPropertiesReadAsPeersReadThem) {
  const std::map<std::string, TPropertyId> meta = {{"title", TPropertyId::Title},
                                                   {"subject", TPropertyId::Subject},
                                                   {"author", TPropertyId::Author},
                                                   {"keywords", TPropertyId::Keywords},
                                                   {"comments", TPropertyId::Comments}};
  for (const char* name : kPropFiles) {
    SCOPED_TRACE(name);
    DAziZada xls;
    xls.Open(U16(Fixture(name)));
    size_t customs = 0;
    for (const auto& words : Recorded(name)) {
      if (words[0] == "meta") {
        EXPECT_EQ(xls.GetStandardProperty(meta.at(words[1])), FromHex(words[2])) << words[1];
      } else if (words[0] == "core" && words[1] == "created") {
        EXPECT_EQ(xls.GetStandardProperty(TPropertyId::CreateTimeDate), FromHex(words[2]));
      } else if (words[0] == "custom") {
        ++customs;
        const TDocumentCustomProperty p = xls.GetCustomProperty(FromHex(words[1]));
        const std::u16string expected = FromHex(words[3]);
        if (words[2] == "bool")
          EXPECT_EQ(p.Value, expected == u"1" ? u"true" : u"false");
        else
          EXPECT_EQ(p.Value, expected) << words[1];
        EXPECT_EQ(p.FmtId, u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");
      }
    }
    EXPECT_GE(customs, 4u);
    EXPECT_EQ(xls.GetCustomProperty(u"Points").PropType, TDocumentCustomPropertyType::Double);
    EXPECT_EQ(xls.GetCustomProperty(u"Checked").PropType, TDocumentCustomPropertyType::Boolean);
    EXPECT_EQ(xls.GetCustomProperty(u"Due").PropType, TDocumentCustomPropertyType::DateTime);
    // Lists come from the streams while the package store is empty.
    const std::vector<TPropertyId> used = xls.GetUsedStandardProperties(false);
    EXPECT_NE(std::find(used.begin(), used.end(), TPropertyId::CoreCodePage), used.end());
    EXPECT_NE(std::find(used.begin(), used.end(), TPropertyId::Title), used.end());
  }
}

// Setting a property moves the file's properties into the package store:
// the others keep their values, custom ones included.
TEST(ExcelFileXlsProps, SettingAPropertyKeepsTheFilesOthers) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_props_libreoffice.xls")));
  xls.SetCustomProperty(u"Reviewer", TDocumentCustomPropertyType::String, u"C");
  std::vector<std::u16string> names = xls.GetAllCustomProperties();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Checked", u"Course", u"Due", u"Points", u"Reviewer"}));

  const std::u16string subject = xls.GetStandardProperty(TPropertyId::Subject);
  xls.SetStandardProperty(TPropertyId::Title, u"New title");
  EXPECT_EQ(xls.GetStandardProperty(TPropertyId::Title), u"New title");
  EXPECT_EQ(xls.GetStandardProperty(TPropertyId::Subject), subject);
  const std::vector<TPropertyId> used = xls.GetUsedStandardProperties(false);
  EXPECT_EQ(std::find(used.begin(), used.end(), TPropertyId::CoreCodePage), used.end());
  // Ids the package store has no place for still read the streams.
  EXPECT_EQ(xls.GetStandardOLEProperty(TPropertyId::CoreCodePage), u"65001");
}

// The .xls copy keeps both property streams byte for byte but for the two
// times; a time kept with the preserve flag stays as the file holds it.
TEST(ExcelFileXlsProps, AnXlsCopyKeepsThePropertyStreamsButTheTimes) {
  for (const bool preserve : {false, true}) {
    SCOPED_TRACE(preserve);
    const std::vector<uint8_t> original = ReadBytes(Fixture("xls_props_libreoffice.xls"));
    DAziZada xls;
    auto in = TMemoryStream_Create(original);
    xls.Open(*in, TFileFormats::Xls);
    const std::u16string created = xls.GetStandardProperty(TPropertyId::CreateTimeDate);
    if (preserve) xls.Set_PreserveCreationDate(true);
    xls.SetStandardProperty(TPropertyId::Title, u"Not written into an .xls");
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    const auto before = StreamsOf(original);
    const auto after = StreamsOf(out.Data());
    const std::u16string summary = u"\x05SummaryInformation";
    const std::u16string docSummary = u"\x05" u"DocumentSummaryInformation";
    EXPECT_EQ(after.at(docSummary), before.at(docSummary));
    ASSERT_EQ(after.at(summary).size(), before.at(summary).size());
    size_t changed = 0;
    for (size_t i = 0; i < before.at(summary).size(); ++i) changed += before.at(summary)[i] != after.at(summary)[i];
    EXPECT_GT(changed, 0u);
    EXPECT_LE(changed, 16u);

    DAziZada again;
    auto copy = TMemoryStream_Create(out.Data());
    again.Open(*copy, TFileFormats::Xls);
    EXPECT_EQ(again.GetStandardProperty(TPropertyId::Title), xls.GetStandardOLEProperty(TPropertyId::Title));
    const std::u16string savedCreated = again.GetStandardProperty(TPropertyId::CreateTimeDate);
    if (preserve) {
      EXPECT_EQ(savedCreated, created);
    } else {
      EXPECT_NE(savedCreated, created);
      std::tm tm{};
      const std::string text(savedCreated.begin(), savedCreated.end());
      ASSERT_NE(strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm), nullptr) << text;
      EXPECT_LE(std::abs(double(timegm(&tm) - std::time(nullptr))), 300.0);
    }
  }
}

// An xlsx copy of an .xls carries its properties in the package parts.
TEST(ExcelFileXlsProps, AnXlsxCopyCarriesThePropertiesInItsParts) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_props_gnumeric.xls")));
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  DAziZada again;
  auto in = TMemoryStream_Create(out.Data());
  again.Open(*in, TFileFormats::Xlsx);
  for (TPropertyId id : {TPropertyId::Title, TPropertyId::Subject, TPropertyId::Author, TPropertyId::Keywords,
                         TPropertyId::Comments})
    EXPECT_EQ(again.GetStandardProperty(id), xls.GetStandardOLEProperty(id)) << int(id);
  for (const char16_t* name : {u"Course", u"Points", u"Checked", u"Due"}) {
    const TDocumentCustomProperty theirs = xls.GetCustomProperty(name);
    const TDocumentCustomProperty ours = again.GetCustomProperty(name);
    EXPECT_EQ(ours.Value, theirs.Value);
    EXPECT_EQ(ours.PropType, theirs.PropType);
  }
}

// Without properties an .xls copy has no property streams, and reads give
// empty texts.
TEST(ExcelFileXlsProps, RemovingAllPropertiesDropsTheStreams) {
  DAziZada xls;
  xls.Open(U16(Fixture("xls_props_libreoffice.xls")));
  EXPECT_FALSE(xls.GetStandardProperty(TPropertyId::Title).empty());
  xls.RemoveAllProperties();
  EXPECT_TRUE(xls.GetStandardProperty(TPropertyId::Title).empty());
  EXPECT_TRUE(xls.GetAllCustomProperties().empty());
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  const auto streams = StreamsOf(out.Data());
  EXPECT_EQ(streams.count(u"\x05SummaryInformation"), 0u);
  EXPECT_EQ(streams.count(u"\x05" u"DocumentSummaryInformation"), 0u);
  EXPECT_EQ(streams.count(u"Workbook"), 1u);
}

} }  // namespace
}  // namespace dedodiv
