// Document properties through the workbook object: standard properties by
// id and custom ones by name, read from and written to the package store,
// on a new workbook and on one read from a file whose other properties must
// stay as they were; openpyxl and the unzipped custom part read the copy.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/base64_uri.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;
using Id = TPropertyId;
using Type = TDocumentCustomPropertyType;

const std::string kPython = "/usr/bin/python3";

std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(Fixture(name));
  return SplitLines(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

TEST(ExcelFileDocProps, PropertiesSetOnAnOpenedWorkbookKeepTheOthers) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl")) GTEST_SKIP() << "python3-openpyxl missing";
  TTempFolder folder;
  DAziZada xls;
  xls.Open(U16(Fixture("xlsx_doc_props.xlsm")));
  EXPECT_EQ(xls.GetStandardProperty(Id::Title), u"Scores of class 3");
  EXPECT_EQ(xls.GetStandardProperty(Id::LinksBase), u"https://school.example/");
  EXPECT_EQ(xls.GetAllCustomProperties(),
            (std::vector<UString>{u"Checked by", u"Pages", u"Weight", u"Final", u"Due"}));
  const TDocumentCustomProperty pages = xls.GetCustomProperty(u"Pages");
  EXPECT_EQ(pages.PropType, Type::Long);
  EXPECT_EQ(pages.Value, u"12");
  EXPECT_EQ(pages.PId, 3);
  EXPECT_TRUE(xls.GetCustomProperty(u"Nothing").IsEmpty());

  // A custom property set first leaves the file's own ones in place.
  xls.SetCustomProperty(u"Reviewer", Type::String, u"B. Third");
  xls.SetCustomProperty(u"Pages", Type::Long, u"13");
  xls.SetCustomProperty(u"Weight", Type::Double, u"");  // removes it
  xls.SetStandardProperty(Id::Title, u"Scores of class 4");
  xls.SetStandardProperty(Id::Author, u"N. Newteacher");
  xls.SetStandardProperty(Id::Company, u"South School");
  xls.SetStandardProperty(Id::CreateTimeDate, u"2025-01-02T03:04:05Z");
  xls.Save(folder.File("props.xlsm"));

  std::string out;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_doc_props", ReadBytes(folder.Path / "props.xlsm"),
                                               out));
  std::vector<std::string> expected;
  for (const std::string& line : FixtureLines("xlsx_doc_props.txt")) {
    if (line.rfind("custom\tWeight", 0) == 0) continue;
    if (line.rfind("app\tTitlesOfParts", 0) == 0 || line.rfind("app\tWorksheets", 0) == 0) continue;
    if (line == "core\ttitle\tScores of class 3") {
      expected.push_back("core\ttitle\tScores of class 4");
    } else if (line == "core\tcreator\tT. Teacher") {
      expected.push_back("core\tcreator\tN. Newteacher");
    } else if (line == "core\tcreated\t2024-03-05 08:30:00") {
      expected.push_back("core\tcreated\t2025-01-02 03:04:05");
    } else if (line.rfind("custom\tPages", 0) == 0) {
      expected.push_back("custom\tPages\t3\ti4\t13");
    } else if (line == "app\tCompany\tNorth School") {
      expected.push_back("app\tCompany\tSouth School");
    } else {
      expected.push_back(line);
    }
    // The new property comes after the file's own, with the next free id.
    if (line.rfind("custom\tDue", 0) == 0) expected.push_back("custom\tReviewer\t7\tlpwstr\tB. Third");
  }
  std::vector<std::string> got;
  for (const std::string& line : SplitLines(out))
    if (line.rfind("app\tTitlesOfParts", 0) != 0 && line.rfind("app\tWorksheets", 0) != 0) got.push_back(line);
  EXPECT_EQ(got, expected) << out;
}

TEST(ExcelFileDocProps, WhichStandardPropertiesAreStoredAndListed) {
  DAziZada xls;
  EXPECT_EQ(MessageOf([&] { xls.SetStandardProperty(Id::Title, u"x"); }), "There is no open file.");
  EXPECT_EQ(MessageOf([&] { xls.RemoveAllProperties(); }), "There is no open file.");
  xls.NewFile(1);
  EXPECT_EQ(xls.GetStandardProperty(Id::Title), u"");
  // A new workbook starts from the empty workbook's property sets, which
  // hold their code pages and its creation and last-saved times.
  EXPECT_EQ(xls.GetUsedStandardProperties(false), (std::vector<Id>{Id::CoreCodePage, Id::CreateTimeDate,
                                                                   Id::LastSavedTimeDate, Id::ExtendedCodePage}));
  EXPECT_EQ(xls.GetUsedStandardProperties(true), std::vector<Id>{Id::CreateTimeDate});

  // Not settable, yet stored; listed only when every property is asked for.
  xls.SetStandardProperty(Id::RevisionNumber, u"5");
  EXPECT_EQ(xls.GetStandardProperty(Id::RevisionNumber), u"5");
  EXPECT_EQ(xls.GetUsedStandardProperties(false),
            (std::vector<Id>{Id::RevisionNumber, Id::CreateTimeDate, Id::LastSavedTimeDate}));
  EXPECT_EQ(xls.GetUsedStandardProperties(true), std::vector<Id>{Id::CreateTimeDate});
  // A property the package has no place for stores nothing.
  xls.SetStandardProperty(Id::NumberOfPages, u"3");
  EXPECT_EQ(xls.GetStandardProperty(Id::NumberOfPages), u"");
  EXPECT_EQ(xls.GetStandardProperty(Id::TotalEditingTime), u"");

  xls.SetStandardProperty(Id::Manager, u"Head");
  xls.SetStandardProperty(Id::Title, u"T");
  xls.SetStandardProperty(Id::Category, u"C");
  EXPECT_EQ(xls.GetUsedStandardProperties(true),
            (std::vector<Id>{Id::Category, Id::Title, Id::CreateTimeDate, Id::Manager}));
  for (Id id : {Id::Title, Id::Author, Id::CreateTimeDate, Id::Category, Id::LinksBase, Id::Version})
    EXPECT_TRUE(DAziZada::IsPropSeteable(id)) << int32_t(id);
  for (Id id : {Id::RevisionNumber, Id::LastSavedTimeDate, Id::NameOfCreatingApplication, Id::NumberOfPages})
    EXPECT_FALSE(DAziZada::IsPropSeteable(id)) << int32_t(id);

  xls.SetCustomProperty(u"Note", Type::String, u"kept?");
  xls.RemoveAllProperties();
  EXPECT_EQ(xls.GetStandardProperty(Id::Title), u"");
  EXPECT_EQ(xls.GetStandardProperty(Id::Manager), u"");
  EXPECT_TRUE(xls.GetUsedStandardProperties(false).empty());
  EXPECT_TRUE(xls.GetAllCustomProperties().empty());
}

TEST(ExcelFileDocProps, DatePropertiesTakeOnlyDatesAFileCanHold) {
  DAziZada xls;
  xls.NewFile(1);
  for (const char16_t* good : {u"2024-03-05T08:30Z", u"2024-03-05T08:30:00", u"2024-03-05T08:30:00.25Z",
                               u"2024-03-05T08:30:00+02:00", u""}) {
    xls.SetStandardProperty(Id::CreateTimeDate, good);
    EXPECT_EQ(xls.GetStandardProperty(Id::CreateTimeDate), good);
  }
  // Readers refuse a package whose dates are other text.
  for (const char16_t* bad : {u"yesterday", u"2024-03-05", u"2024-13-05T08:30Z", u"2024-03-05T08:30:00Zx",
                              u"2024-03-05T08:30:00+2", u"2024-03-05T08:30:00."})
    for (Id id : {Id::CreateTimeDate, Id::LastSavedTimeDate, Id::LastPrinted})
      EXPECT_NE(MessageOf([&] { xls.SetStandardProperty(id, bad); }).find("is not a date and time"), std::string::npos)
          << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  EXPECT_EQ(xls.GetStandardProperty(Id::CreateTimeDate), u"");
}

TEST(ExcelFileDocProps, CustomPropertiesByName) {
  DAziZada xls;
  xls.NewFile(1);
  // Without an id, each property takes the next free one: none replaces
  // another, and setting one again keeps its id.
  xls.SetCustomProperty(u"First", Type::String, u"a");
  xls.SetCustomProperty(u"Second", Type::Boolean, u"true");
  xls.SetCustomProperty(u"First", Type::String, u"b");
  EXPECT_EQ(xls.GetAllCustomProperties(), (std::vector<UString>{u"First", u"Second"}));
  EXPECT_EQ(xls.GetCustomProperty(u"First").Value, u"b");
  EXPECT_EQ(xls.GetCustomProperty(u"First").PId, 2);
  EXPECT_EQ(xls.GetCustomProperty(u"Second").PId, 3);
  // An id given is used.
  xls.SetCustomProperty(u"Third", Type::Long, u"7", 10);
  EXPECT_EQ(xls.GetCustomProperty(u"Third").PId, 10);
  // An empty value removes, whatever the letter case.
  xls.SetCustomProperty(u"second", Type::String, u"");
  EXPECT_EQ(xls.GetAllCustomProperties(), (std::vector<UString>{u"First", u"Third"}));
  EXPECT_NE(MessageOf([&] { xls.SetCustomProperty(u"", Type::String, u"x"); }), "");
  // A value must fit its type, or the custom part could not be read.
  struct TCase {
    Type PropType;
    const char16_t* Value;
    bool Taken;
  } cases[] = {
      {Type::Long, u"-2147483648", true},   {Type::Long, u"2147483648", false}, {Type::Long, u"12abc", false},
      {Type::Double, u"0.25", true},        {Type::Double, u"1e3", true},       {Type::Double, u"0,25", false},
      {Type::Boolean, u"false", true},      {Type::Boolean, u"1", true},        {Type::Boolean, u"yes", false},
      {Type::DateTime, u"2024-04-01T00:00:00Z", true}, {Type::DateTime, u"1 April", false},
      {Type::Blob, u"AAE=", true},          {Type::Blob, u"not base64!", false},
      {Type::String, u"anything at all", true},
  };
  for (const TCase& c : cases) {
    const std::string message = MessageOf([&] { xls.SetCustomProperty(u"Typed", c.PropType, c.Value); });
    EXPECT_EQ(message.empty(), c.Taken) << message;
    EXPECT_EQ(xls.GetCustomProperty(u"Typed").Value == c.Value, c.Taken) << message;
    xls.SetCustomProperty(u"Typed", c.PropType, u"");
  }
}

TEST(ExcelFileDocProps, TheHyperlinkBaseOfALinkBaseCustomProperty) {
  DAziZada xls;
  xls.NewFile(1);
  const std::u16string base = u"https://base.example/\u00e9";
  TBytes bytes;
  for (char16_t c : base + u'\0') {
    bytes.push_back(uint8_t(c));
    bytes.push_back(uint8_t(c >> 8));
  }
  xls.SetCustomProperty(u"_PID_LINKBASE", Type::Blob, ToBase64String(bytes));
  EXPECT_EQ(xls.GetStandardProperty(Id::LinksBase), base);
  // Setting any property moves the base into the package's own field.
  xls.SetStandardProperty(Id::Title, u"T");
  xls.SetCustomProperty(u"_PID_LINKBASE", Type::Blob, u"");
  EXPECT_EQ(xls.GetStandardProperty(Id::LinksBase), base);

  DAziZada other;
  other.NewFile(1);
  // As a file may hold it: a text that is no Base64.
  other.SetCustomProperty(u"_PID_LINKBASE", Type::String, u"not base64!");
  EXPECT_EQ(other.GetStandardProperty(Id::LinksBase), u"");
}

} }  // namespace
}  // namespace dedodiv
