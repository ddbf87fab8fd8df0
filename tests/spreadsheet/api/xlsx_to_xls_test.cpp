// What a workbook read from a package carries into its .xls copy: the macro
// project of an .xlsm as the project storage of the compound file, with the
// code names the project knows the workbook and its sheets by; the pictures
// of its headers and footers; and trace entries for what it leaves out.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/xls_img_type.h"
#include "spreadsheet/package/parts_and_relationships.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/peer_script.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

const std::u16string kProjectPath = std::u16string(u"\0Root Entry\0_VBA_PROJECT_CUR", 28);

// The streams of a compound file below `prefix` (a full path), by the path
// that follows it, byte for byte.
std::map<std::u16string, std::vector<uint8_t>> StreamsBelow(const std::vector<uint8_t>& file,
                                                            const std::u16string& prefix) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  std::map<std::u16string, std::vector<uint8_t>> out;
  for (const std::u16string& path : ole.ListStreams()) {
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size() || path[prefix.size()] != u'\0')
      continue;
    EXPECT_TRUE(ole.SelectStream(path));
    std::vector<uint8_t> bytes(size_t(ole.Length()));
    if (!bytes.empty()) ole.Read(bytes.data(), int64_t(bytes.size()));
    out[path.substr(prefix.size())] = std::move(bytes);
  }
  return out;
}

std::vector<uint8_t> SaveXls(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  return out.Data();
}

TEST(XlsxToXls, TheMacroProjectOfAnXlsmBecomesTheProjectStorage) {
  DAziZada xlsm;
  xlsm.Open(U16(Fixture("xlsx_to_xls/macros.xlsm")));
  const auto parts = xlsm.GetMacroData();
  ASSERT_EQ(parts.size(), 1u);
  const auto project = StreamsBelow(parts[0]->Data, std::u16string(u"\0Root Entry", 11));
  ASSERT_FALSE(project.empty());

  const std::vector<uint8_t> copy = SaveXls(xlsm);
  // The project's streams sit under the storage byte for byte.
  EXPECT_EQ(StreamsBelow(copy, kProjectPath), project);
  // Saving did not give the package workbook the binary project record.
  EXPECT_FALSE(xlsm.GetMacroData().empty());

  DAziZada back;
  auto in = TMemoryStream_Create(copy);
  back.Open(*in, TFileFormats::Xls);
  EXPECT_TRUE(back.HasMacros());
  ASSERT_EQ(back.Get_SheetCount(), 3);
  const char16_t* sheetNames[] = {u"Marks", u"Notes", u"Data"};
  const char16_t* codeNames[] = {u"Sheet1", u"Sheet2", u"Sheet3"};
  for (int32_t i = 1; i <= 3; ++i) {
    back.Set_ActiveSheet(i);
    EXPECT_EQ(back.Get_SheetName(), sheetNames[i - 1]);
    EXPECT_EQ(back.Get_SheetCodeName(), codeNames[i - 1]);
  }
  const auto again = back.GetMacroData();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(StreamsBelow(again[0]->Data, std::u16string(u"\0Root Entry", 11)), project);

  // The copy saved again as .xlsm gives the project back.
  TMemoryStream xlsmAgain;
  back.Save(xlsmAgain, TFileFormats::Xlsm);
  DAziZada round;
  auto roundIn = TMemoryStream_Create(xlsmAgain.Data());
  round.Open(*roundIn, TFileFormats::Xlsm);
  const auto roundParts = round.GetMacroData();
  ASSERT_EQ(roundParts.size(), 1u);
  EXPECT_EQ(StreamsBelow(roundParts[0]->Data, std::u16string(u"\0Root Entry", 11)), project);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile")) GTEST_SKIP() << "python3-olefile not available";
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_xls_macros", copy, text));
  EXPECT_NE(text.find("project VBA/dir "), std::string::npos) << text;
  EXPECT_NE(text.find("project PROJECT "), std::string::npos) << text;
  size_t listed = 0;
  for (size_t at = text.find("project "); at != std::string::npos; at = text.find("\nproject ", at + 1)) ++listed;
  EXPECT_EQ(listed, project.size()) << text;
  EXPECT_NE(text.find("objproj 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("codename 0 ThisWorkbook\ncodename 1 Sheet1\ncodename 2 Sheet2\ncodename 3 Sheet3\n"),
            std::string::npos)
      << text;
  if (!::testing_support::PythonHasModule(python, "xlrd")) GTEST_SKIP() << "python3-xlrd not available";
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_sheet_kinds", copy, text));
  EXPECT_EQ(text, "sheet Marks\nsheet Notes\nsheet Data\n");
}

// A project file that is no compound file is left out of the copy, which is
// written all the same, and the trace says so.
TEST(XlsxToXls, AProjectThatCannotBeReadIsLeftOutWithATraceEntry) {
  DAziZada xlsm;
  xlsm.Open(U16(Fixture("xlsx_to_xls/macros.xlsm")));
  std::vector<std::unique_ptr<TPartsAndRelationships>> parts = xlsm.GetMacroData();
  ASSERT_EQ(parts.size(), 1u);
  parts[0]->Data = std::vector<uint8_t>(600, 0x41);
  xlsm.RemoveMacros();
  xlsm.SetMacrodata(std::move(parts));
  std::vector<uint8_t> copy;
  const auto traced = ::testing_support::TracedMessages([&] { copy = SaveXls(xlsm); });
  EXPECT_TRUE(StreamsBelow(copy, kProjectPath).empty());
  bool named = false;
  for (const auto& m : traced) named = named || m.find(u"macro project was left out") != std::u16string::npos;
  EXPECT_TRUE(named);
  DAziZada back;
  auto in = TMemoryStream_Create(copy);
  back.Open(*in, TFileFormats::Xls);
  EXPECT_EQ(back.Get_SheetCount(), 3);
  EXPECT_FALSE(back.HasMacros());
}

std::string Fnv64(const std::vector<uint8_t>& data) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : data) h = (h ^ b) * 0x100000001b3ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The workbook's .xlsx copy opened again into copy, its first sheet active.
void OpenPackageCopy(DAziZada& xls, DAziZada& copy) {
  TMemoryStream package;
  xls.Save(package, TFileFormats::Xlsx);
  auto in = TMemoryStream_Create(package.Data());
  copy.Open(*in, TFileFormats::Xlsx);
  copy.Set_ActiveSheet(1);
}

std::vector<uint8_t> HeaderPicture(DAziZada& xls, THeaderAndFooterPos pos, TXlsImgType& type) {
  TMemoryStream out;
  xls.GetHeaderOrFooterImage(THeaderAndFooterKind::Default, pos, type, out);
  return out.Data();
}

// The pictures of the headers and footers (the legacy drawing the sheet
// names for them) go into the copy as the sheet's HFPicture drawing, with
// the header and footer texts that show them.
TEST(XlsxToXls, HeaderAndFooterPicturesGoIntoTheCopy) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_to_xls/header_pictures.xlsx")));
  xlsx.Set_ActiveSheet(1);
  TXlsImgType type = TXlsImgType::Unknown;
  const std::vector<uint8_t> red = HeaderPicture(xlsx, THeaderAndFooterPos::HeaderCenter, type);
  ASSERT_FALSE(red.empty());
  EXPECT_EQ(type, TXlsImgType::Png);
  const std::vector<uint8_t> blue = HeaderPicture(xlsx, THeaderAndFooterPos::FooterLeft, type);
  ASSERT_FALSE(blue.empty());

  const std::vector<uint8_t> copy = SaveXls(xlsx);
  DAziZada back;
  auto in = TMemoryStream_Create(copy);
  back.Open(*in, TFileFormats::Xls);
  back.Set_ActiveSheet(1);
  EXPECT_EQ(back.GetPageHeaderAndFooter().Get_DefaultHeader(), u"&CTitle &G");
  EXPECT_EQ(back.GetPageHeaderAndFooter().Get_DefaultFooter(), u"&L&G&RPage &P");
  EXPECT_EQ(HeaderPicture(back, THeaderAndFooterPos::HeaderCenter, type), red);
  EXPECT_EQ(type, TXlsImgType::Png);
  EXPECT_EQ(HeaderPicture(back, THeaderAndFooterPos::FooterLeft, type), blue);
  // The pictures stay the workbook's: a second copy holds them once more
  // (no more than once), and a package copy still has them.
  const std::vector<uint8_t> second = SaveXls(xlsx);
  EXPECT_EQ(second.size(), copy.size());
  DAziZada again;
  OpenPackageCopy(xlsx, again);
  EXPECT_EQ(HeaderPicture(again, THeaderAndFooterPos::HeaderCenter, type), red);
  EXPECT_EQ(HeaderPicture(again, THeaderAndFooterPos::FooterLeft, type), blue);

  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "olefile")) GTEST_SKIP() << "python3-olefile not available";
  std::string text;
  const std::string expected = "picture 1 CH png " + Fnv64(red) + "\npicture 1 LF png " + Fnv64(blue) + "\n";
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_header_pictures", copy, text));
  EXPECT_EQ(text, expected);
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "olefile_header_pictures", second, text));
  EXPECT_EQ(text, expected);
}

// The pictures of an .xls file's headers stay in its drawing records: they
// are read, replaced, added and removed there, and the next .xls copy holds
// what the workbook shows, without a trace entry.
TEST(XlsxToXls, HeaderPicturesOfAnXlsFileAreChangedWhereTheyStand) {
  DAziZada xlsx;
  xlsx.Open(U16(Fixture("xlsx_to_xls/header_pictures.xlsx")));
  xlsx.Set_ActiveSheet(1);
  TXlsImgType type = TXlsImgType::Unknown;
  const std::vector<uint8_t> red = HeaderPicture(xlsx, THeaderAndFooterPos::HeaderCenter, type);
  const std::vector<uint8_t> blue = HeaderPicture(xlsx, THeaderAndFooterPos::FooterLeft, type);
  ASSERT_FALSE(red.empty());
  ASSERT_NE(red, blue);
  DAziZada xls;
  auto in = TMemoryStream_Create(SaveXls(xlsx));
  xls.Open(*in, TFileFormats::Xls);
  xls.Set_ActiveSheet(1);
  ASSERT_NE(xls.GetHeaderOrFooterImageProperties(THeaderAndFooterKind::Default, THeaderAndFooterPos::HeaderCenter),
            nullptr);
  xls.SetHeaderOrFooterImage(THeaderAndFooterKind::Default, THeaderAndFooterPos::HeaderCenter, blue,
                             TXlsImgType::Png, nullptr);
  xls.SetHeaderOrFooterImage(THeaderAndFooterKind::Default, THeaderAndFooterPos::HeaderRight, red, TXlsImgType::Png,
                             nullptr);
  xls.SetHeaderOrFooterImage(THeaderAndFooterKind::Default, THeaderAndFooterPos::FooterLeft, {}, TXlsImgType::Png,
                             nullptr);
  EXPECT_EQ(HeaderPicture(xls, THeaderAndFooterPos::HeaderCenter, type), blue);
  EXPECT_EQ(HeaderPicture(xls, THeaderAndFooterPos::HeaderRight, type), red);
  EXPECT_TRUE(HeaderPicture(xls, THeaderAndFooterPos::FooterLeft, type).empty());
  std::vector<uint8_t> copy;
  const auto traced = ::testing_support::TracedMessages([&] { copy = SaveXls(xls); });
  for (const auto& m : traced) EXPECT_EQ(m.find(u"Header and footer pictures"), std::u16string::npos);
  DAziZada back;
  auto copyIn = TMemoryStream_Create(copy);
  back.Open(*copyIn, TFileFormats::Xls);
  back.Set_ActiveSheet(1);
  EXPECT_EQ(HeaderPicture(back, THeaderAndFooterPos::HeaderCenter, type), blue);
  EXPECT_EQ(HeaderPicture(back, THeaderAndFooterPos::HeaderRight, type), red);
  EXPECT_TRUE(HeaderPicture(back, THeaderAndFooterPos::FooterLeft, type).empty());
  // And a package copy of the changed file holds them too.
  DAziZada again;
  OpenPackageCopy(xls, again);
  EXPECT_EQ(HeaderPicture(again, THeaderAndFooterPos::HeaderCenter, type), blue);
  EXPECT_EQ(HeaderPicture(again, THeaderAndFooterPos::HeaderRight, type), red);
  EXPECT_TRUE(HeaderPicture(again, THeaderAndFooterPos::FooterLeft, type).empty());
}

// What a copy cannot hold is named in the trace, once per kind and sheet:
// on the road to .xls pictures placed in cells, pivot tables and custom XML
// parts; on the road to .xlsx the macro project.
TEST(XlsxToXls, WhatTheCopyLeavesOutIsTracedOncePerKindAndSheet) {
  struct TCase {
    const char* File;
    TFileFormats Format;
    const char16_t* Named;
    size_t Times;
  } const cases[] = {
      {"kept_content/cell_metadata.xlsx", TFileFormats::Xls, u"pictures placed in cells of sheet \"Answers\"", 1},
      // Its table, totals row and all, goes into the copy.
      {"kept_content/table_totals.xlsx", TFileFormats::Xls, u"ables of sheet \"Answers\"", 0},
      {"../corpus/poi/64450.xlsx", TFileFormats::Xls, u"pivot tables of sheet", 1},
      {"xlsx_doc_props.xlsm", TFileFormats::Xls, u"custom XML parts", 1},
      // Its project is a stand-in that is no compound file.
      {"xlsx_doc_props.xlsm", TFileFormats::Xls, u"macro project was left out of the .xls copy", 1},
      {"xlsx_to_xls/macros.xlsm", TFileFormats::Xls, u"left out", 0},
      {"xlsx_to_xls/macros.xlsm", TFileFormats::Xlsx, u"macro project was left out of the copy", 1},
      {"xlsx_to_xls/macros.xlsm", TFileFormats::Xlsm, u"macro project", 0},
      {"../corpus/poi/SimpleMacro.xls", TFileFormats::Xlsx, u"macro project was left out of the copy", 1},
      {"../corpus/poi/SimpleMacro.xls", TFileFormats::Xlsm, u"macro project", 0},
      {"../corpus/poi/SimpleMacro.xls", TFileFormats::Xls, u"macro project", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " " + std::to_string(int(c.Format)));
    DAziZada xls;
    xls.Open(U16(Fixture(c.File)));
    TMemoryStream out;
    const auto traced = ::testing_support::TracedMessages([&] { xls.Save(out, c.Format); });
    size_t times = 0;
    for (const auto& m : traced) times += m.find(c.Named) != std::u16string::npos ? 1 : 0;
    EXPECT_EQ(times, c.Times);
  }
}

} }  // namespace
}  // namespace dedodiv
