// Settings of a workbook and its sheets that an xlsx file states and the
// model does not act on, opened and saved through the workbook object: they
// come back as the file had them (the outline depth of the rows, a hidden
// row without cells or format, compatibility checking, the protection of an
// unprotected sheet, the first tab shown, page margins, data bars, function
// categories, a base column width stated alone, a fill over a system
// colour), and the peers read the copy as they read the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;

const char kSheetType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

std::vector<uint8_t> Package(const std::string& workbookChildren, const std::string& sheetChildren) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(workbookChildren);
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      kSheetType, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + MainNsText + "\">" +
                      sheetChildren + "</worksheet>"};
  return p.Bytes();
}

std::vector<uint8_t> Resaved(const std::vector<uint8_t>& bytes) {
  DAziZada xls;
  auto in = TMemoryStream_Create(bytes);
  xls.Open(*in, TFileFormats::Xlsx);
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  return out.Data();
}

std::string Peer(const std::string& script, const std::vector<uint8_t>& bytes) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", script, bytes, out));
  return out;
}

// A part's text with its empty elements closed as "<x/>".
std::string Tidy(std::string text) {
  for (size_t at = text.find(" />"); at != std::string::npos; at = text.find(" />", at)) text.erase(at, 1);
  return text;
}

const char kSheet[] =
    "<sheetFormatPr defaultRowHeight=\"15\" outlineLevelRow=\"1\"/><sheetData>"
    "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
    "<row r=\"2\" ht=\"18.5\" customHeight=\"1\"><c r=\"A2\"><v>2</v></c></row>"
    "<row r=\"3\" hidden=\"1\"/>"
    "<row r=\"4\" hidden=\"1\" outlineLevel=\"1\"><c r=\"A4\"><v>4</v></c></row>"
    "<row r=\"5\" hidden=\"1\" ht=\"20\"/>"
    "<row r=\"6\" hidden=\"1\" ht=\"0\" customHeight=\"1\"><c r=\"A6\"><v>6</v></c></row>"
    "<row r=\"7\" ht=\"18.1322\" customHeight=\"1\"><c r=\"A7\"><v>7</v></c></row>"
    "<row r=\"8\" ht=\"15.004\"/>"
    "</sheetData>";

const char kWorkbook[] =
    "<workbookPr checkCompatibility=\"1\"/>"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"191029\"/>";

TEST(XlsxSettingsKept, SheetAndWorkbookSettingsComeBackAsTheFileHadThem) {
  const std::vector<uint8_t> file = Package(kWorkbook, kSheet);
  const std::vector<uint8_t> copy = Resaved(file);
  const auto parts = ziptest::CheckPackage(copy);
  ASSERT_TRUE(parts.count("xl/worksheets/sheet1.xml"));
  const std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("outlineLevelRow=\"1\""), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<row r=\"3\""), std::string::npos) << sheet;
  // Heights finer than the twip come back as read.
  EXPECT_NE(sheet.find("<row r=\"7\" ht=\"18.1322\""), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<row r=\"8\" ht=\"15.004\""), std::string::npos) << sheet;
  const std::string& workbook = parts.at("xl/workbook.xml");
  EXPECT_NE(workbook.find("checkCompatibility=\"1\""), std::string::npos) << workbook;

  // Without them nothing is added.
  const auto plain = ziptest::CheckPackage(
      Resaved(Package("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>",
                      "<sheetData><row r=\"1\" ht=\"20\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>")));
  EXPECT_EQ(plain.at("xl/workbook.xml").find("checkCompatibility"), std::string::npos);
  EXPECT_EQ(plain.at("xl/worksheets/sheet1.xml").find("outlineLevelRow"), std::string::npos);
  EXPECT_NE(plain.at("xl/worksheets/sheet1.xml").find("ht=\"20\""), std::string::npos);

  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "no python3-openpyxl";
  EXPECT_EQ(Peer("openpyxl_row_col", copy), Peer("openpyxl_row_col", file));
}

// A height set through the workbook replaces the one read, and a row moved
// by an insertion takes its exact height along.
TEST(XlsxSettingsKept, AHeightSetReplacesTheExactOneRead) {
  DAziZada xls;
  auto in = TMemoryStream_Create(Package(kWorkbook, kSheet));
  xls.Open(*in, TFileFormats::Xlsx);
  xls.SetRowHeight(7, 362);
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TZozInsertMode::ShiftRowDown,
                         TRangeCopyMode::None);
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  const std::string sheet = ziptest::CheckPackage(out.Data()).at("xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<row r=\"8\" ht=\"18.1\""), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<row r=\"9\" ht=\"15.004\""), std::string::npos) << sheet;
}

// The default row height of a sheet comes back as the file gave it, finer
// than the twips the .xls records hold; one beyond them comes back at the
// greatest height, and one set through the workbook replaces it. openpyxl
// reads the copy's default height as it read the file's.
TEST(XlsxSettingsKept, DefaultRowHeightComesBackAsRead) {
  const struct {
    const char* Given;
    const char* Written;
    int32_t Twips;
  } cases[] = {{"18.1322", "18.1322", 362}, {"15.004", "15.004", 300}, {"14.4", "14.4", 288},
               {"12.75", "12.75", 255},     {"0.01", "0.01", 0},        {"409.9", "409.5", 8190}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Given);
    const std::vector<uint8_t> file =
        Package("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>",
                std::string("<sheetFormatPr defaultRowHeight=\"") + c.Given +
                    "\" customHeight=\"1\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
    DAziZada xls;
    auto in = TMemoryStream_Create(file);
    xls.Open(*in, TFileFormats::Xlsx);
    EXPECT_EQ(xls.Get_DefaultRowHeight(), c.Twips);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xlsx);
    const std::string sheet = ziptest::CheckPackage(out.Data()).at("xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find(std::string("defaultRowHeight=\"") + c.Written + "\""), std::string::npos) << sheet;
    // The row of no height of its own is written without one.
    EXPECT_NE(sheet.find("<row r=\"1\">"), std::string::npos) << sheet;

    xls.Set_DefaultRowHeight(300);
    TMemoryStream changed;
    xls.Save(changed, TFileFormats::Xlsx);
    const std::string set = ziptest::CheckPackage(changed.Data()).at("xl/worksheets/sheet1.xml");
    EXPECT_NE(set.find("defaultRowHeight=\"15\""), std::string::npos) << set;

    if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) continue;
    EXPECT_EQ(Peer("openpyxl_sheet_format", out.Data()), std::string("S\t") + c.Written + "\t1\t-\n");
    if (c.Given == std::string(c.Written))
      EXPECT_EQ(Peer("openpyxl_sheet_format", out.Data()), Peer("openpyxl_sheet_format", file));
  }
}

// openpyxl writes a sheet format with baseColWidth and no defaultColWidth,
// and a solid fill over the system background colour (bgColor
// indexed="65"). The copy states no defaultColWidth either, until a default
// width is set, and keeps the colour's index, where it made it automatic.
TEST(XlsxSettingsKept, BaseWidthAloneAndSystemFillColoursComeBack) {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/copies_sheet_format_openpyxl.xlsx", std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(file.empty());
  const std::string read = Peer("openpyxl_widths_fills", file);
  ASSERT_EQ(read,
            "Formats\twidths\t8\t-\n"
            "Formats\tA1\tsolid\trgb:FFFFFF00\tindexed:65\n"
            "Formats\tA2\tsolid\trgb:FFFFFF00\tindexed:65\n");
  DAziZada xls;
  auto stream = TMemoryStream_Create(file);
  xls.Open(*stream, TFileFormats::Xlsx);
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  EXPECT_EQ(Peer("openpyxl_widths_fills", out.Data()), read);
  EXPECT_NE(Tidy(ziptest::CheckPackage(out.Data()).at("xl/styles.xml")).find("<bgColor indexed=\"65\"/>"),
            std::string::npos);

  xls.Set_DefaultColWidth(xls.Get_DefaultColWidth() + 256);
  TMemoryStream changed;
  xls.Save(changed, TFileFormats::Xlsx);
  const std::string widened = Peer("openpyxl_widths_fills", changed.Data());
  EXPECT_EQ(widened.rfind("Formats\twidths\t8\t", 0), 0u) << widened;
  EXPECT_EQ(widened.find("Formats\twidths\t8\t-"), std::string::npos) << widened;
}

// A font that states no size (openpyxl writes one for a bold font made
// without a size) has the first font's size, the Normal style's, where it
// came back at 10 pt; the copy states that size, which gnumeric shows for
// the file as well.
TEST(XlsxSettingsKept, AFontWithoutASizeHasTheSizeOfTheFirstFont) {
  struct TCase {
    const char* File;
    int32_t Size20;
    const char* CopyA1;
  };
  const TCase cases[] = {
      {"copies_font_sizes_openpyxl.xlsx", 220, "A1|General|Calibri|11.0|True|"},
      {"copies_font_sizes_16_openpyxl.xlsx", 320, "A1|General|Calibri|16.0|True|"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    std::ifstream in(std::string(MARKVANE_FIXTURES) + "/" + c.File, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(file.empty());
    DAziZada xls;
    auto stream = TMemoryStream_Create(file);
    xls.Open(*stream, TFileFormats::Xlsx);
    EXPECT_EQ(xls.GetFormat(xls.GetCellFormat(1, 1, 1)).Font.FSize20, c.Size20);
    EXPECT_EQ(xls.GetFormat(xls.GetCellFormat(1, 2, 1)).Font.FSize20, 280);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xlsx);
    if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "no python3-openpyxl";
    const std::string read = Peer("openpyxl_cell_formats", out.Data());
    EXPECT_EQ(read.rfind(c.CopyA1, 0), 0u) << read;
    EXPECT_NE(read.find("\nA2|General|Calibri|14.0|False|"), std::string::npos) << read;
  }
}

// A defined name whose formula is a reference that was deleted opens and
// comes back as such, bare or with its sheet.
TEST(XlsxSettingsKept, DefinedNamesOfDeletedReferencesOpenAndComeBack) {
  const struct {
    const char* Formula;
    const char* Written;
  } cases[] = {{"#REF!", "#REF!"}, {"S!#REF!", "S!#REF!"}, {"SUM(S!#REF!)", "SUM(S!#REF!)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Formula);
    const std::vector<uint8_t> file = Package(std::string("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                                                          "<definedNames><definedName name=\"Gone\">") +
                                                  c.Formula + "</definedName></definedNames>",
                                              "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
    std::vector<uint8_t> copy;
    ASSERT_NO_THROW(copy = Resaved(file));
    const auto parts = ziptest::CheckPackage(copy);
    const std::string& workbook = parts.at("xl/workbook.xml");
    EXPECT_NE(workbook.find(std::string("<definedName name=\"Gone\">") + c.Written + "</definedName>"), std::string::npos)
        << workbook;
  }
}

// A view whose cells were deleted names them "#REF!" (its first cell, the
// pane's first cell, the active cell and the selection): such a workbook
// opens, as openpyxl and LibreOffice open it, where it was refused
// ("Invalid Cell"); the view takes its defaults there and the copy names
// cells openpyxl reads. An address that is no cell at all is still refused.
TEST(XlsxSettingsKept, ViewCellsWrittenAsRefErrorsOpen) {
  const std::string data = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
  const std::string views[] = {
      "<sheetViews><sheetView workbookViewId=\"0\" topLeftCell=\"#REF!\"/></sheetViews>",
      std::string("<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"1\" ") +
          "topLeftCell=\"#REF!\" activePane=\"bottomRight\" state=\"frozen\"/><selection pane=\"bottomRight\" " +
          "activeCell=\"#REF!\" sqref=\"#REF!\"/></sheetView></sheetViews>",
      std::string("<sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"B2\" ") +
          "sqref=\"#REF! B2 C3:D4\"/></sheetView></sheetViews>",
  };
  for (const std::string& view : views) {
    SCOPED_TRACE(view);
    const std::vector<uint8_t> file = Package(kWorkbook, view + data);
    ASSERT_NE(Peer("openpyxl_sheet_format", file).find("S\t"), std::string::npos);
    std::vector<uint8_t> copy;
    ASSERT_NO_THROW(copy = Resaved(file));
    const std::string sheet = ziptest::CheckPackage(copy).at("xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet.find("#REF!"), std::string::npos) << sheet;
    EXPECT_EQ(Peer("openpyxl_sheet_format", copy).rfind("S\t", 0), 0u);
  }
  const std::string kept = ziptest::CheckPackage(Resaved(Package(kWorkbook, views[2] + data)))
                               .at("xl/worksheets/sheet1.xml");
  EXPECT_NE(kept.find("sqref=\"B2 C3:D4\""), std::string::npos) << kept;
  EXPECT_THROW(Resaved(Package(kWorkbook,
                               "<sheetViews><sheetView workbookViewId=\"0\" topLeftCell=\"B#\"/></sheetViews>" + data)),
               EDedoDivException);
}

// The protection of a sheet that is not protected keeps what the next
// protection takes over: the actions it allows, the locks of objects and
// scenarios, and its password. An element that says only "not protected",
// or none, is left out. openpyxl reads the copy's
// protection as it read the file's.
TEST(XlsxSettingsKept, ProtectionOfAnUnprotectedSheetComesBack) {
  const struct {
    const char* Given;
    const char* Written;  // "" for no element
  } cases[] = {
      {"<sheetProtection selectLockedCells=\"1\" selectUnlockedCells=\"1\"/>",
       "<sheetProtection selectLockedCells=\"1\" selectUnlockedCells=\"1\"/>"},
      {"<sheetProtection selectLockedCells=\"1\"/>", "<sheetProtection selectLockedCells=\"1\"/>"},
      {"<sheetProtection deleteColumns=\"0\" deleteRows=\"0\"/>",
       "<sheetProtection deleteColumns=\"0\" deleteRows=\"0\"/>"},
      {"<sheetProtection sheet=\"0\" autoFilter=\"0\"/>", "<sheetProtection autoFilter=\"0\"/>"},
      {"<sheetProtection password=\"CC3D\"/>", "<sheetProtection password=\"CC3D\"/>"},
      {"<sheetProtection objects=\"1\" scenarios=\"1\"/>", "<sheetProtection objects=\"1\" scenarios=\"1\"/>"},
      {"<sheetProtection sheet=\"0\" objects=\"1\"/>", "<sheetProtection objects=\"1\"/>"},
      {"<sheetProtection scenarios=\"1\" selectLockedCells=\"1\"/>",
       "<sheetProtection scenarios=\"1\" selectLockedCells=\"1\"/>"},
      {"<sheetProtection sheet=\"0\"/>", ""},
      {"<sheetProtection/>", ""},
      {"", ""},
  };
  const bool openpyxl = ::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Given);
    const std::vector<uint8_t> file =
        Package("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>",
                std::string("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>") + c.Given);
    const std::vector<uint8_t> copy = Resaved(file);
    const std::string sheet = Tidy(ziptest::CheckPackage(copy).at("xl/worksheets/sheet1.xml"));
    if (*c.Written == 0) {
      EXPECT_EQ(sheet.find("<sheetProtection"), std::string::npos) << sheet;
      continue;
    }
    EXPECT_NE(sheet.find(c.Written), std::string::npos) << sheet;
    if (openpyxl) EXPECT_EQ(Peer("openpyxl_sheet_protection", copy), Peer("openpyxl_sheet_protection", file));
  }
}

// The first tab a window shows and the stronger hash of the password that
// reserves the workbook for writing come back; a password set through the
// workbook replaces the hash read. openpyxl reads the copy's view as it read
// the file's.
TEST(XlsxSettingsKept, FirstTabShownAndWriteReservationHashComeBack) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(
      "<fileSharing readOnlyRecommended=\"1\" userName=\"Ann\" algorithmName=\"SHA-512\" hashValue=\"aGFzaA==\" "
      "saltValue=\"c2FsdA==\" spinCount=\"100000\"/><bookViews><workbookView xWindow=\"0\" yWindow=\"0\" "
      "windowWidth=\"1000\" windowHeight=\"800\" firstSheet=\"1\" activeTab=\"2\"/></bookViews><sheets>"
      "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/>"
      "<sheet name=\"C\" sheetId=\"3\" r:id=\"rId3\"/></sheets>");
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    p.WorkbookRels["rId" + n] = {"worksheet", "worksheets/sheet" + n + ".xml"};
    p.Parts["xl/worksheets/sheet" + n + ".xml"] = {
        kSheetType, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + MainNsText +
                        "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>" + n + "</v></c></row></sheetData></worksheet>"};
  }
  const std::vector<uint8_t> file = p.Bytes();
  const std::vector<uint8_t> copy = Resaved(file);
  const std::string workbook = Tidy(ziptest::CheckPackage(copy).at("xl/workbook.xml"));
  EXPECT_NE(workbook.find("firstSheet=\"1\""), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("activeTab=\"2\""), std::string::npos) << workbook;
  for (const char* kept : {"readOnlyRecommended=\"1\"", "userName=\"Ann\"", "algorithmName=\"SHA-512\"",
                           "hashValue=\"aGFzaA==\"", "saltValue=\"c2FsdA==\"", "spinCount=\"100000\""})
    EXPECT_NE(workbook.find(kept), std::string::npos) << kept << "\n" << workbook;

  // A reservation password set through the workbook takes the place of the
  // hash read.
  DAziZada xls;
  auto in = TMemoryStream_Create(file);
  xls.Open(*in, TFileFormats::Xlsx);
  xls.SetModifyPassword(u"secret", true, u"Bob");
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  const std::string changed = Tidy(ziptest::CheckPackage(out.Data()).at("xl/workbook.xml"));
  EXPECT_EQ(changed.find("hashValue"), std::string::npos) << changed;
  EXPECT_NE(changed.find("reservationPassword=\""), std::string::npos) << changed;

  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "no python3-openpyxl";
  EXPECT_EQ(Peer("openpyxl_book_views", copy), "1\t2\n");
  EXPECT_EQ(Peer("openpyxl_book_views", copy), Peer("openpyxl_book_views", file));
}

// Page margins come back as the same numbers, also those that need more
// than fifteen digits; openpyxl reads the copy's margins as it read the
// file's.
TEST(XlsxSettingsKept, PageMarginsComeBackExactly) {
  const char* margins[] = {"0.7", "1.6666666666666667", "0.51181102362204722", "0.30000000000000004", "0", "0.1"};
  std::string given = "<pageMargins";
  const char* names[] = {"left", "right", "top", "bottom", "header", "footer"};
  for (int i = 0; i < 6; ++i) given += std::string(" ") + names[i] + "=\"" + margins[i] + "\"";
  given += "/>";
  const std::vector<uint8_t> file = Package(
      "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>",
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" + given);
  const std::vector<uint8_t> copy = Resaved(file);
  const std::string sheet = Tidy(ziptest::CheckPackage(copy).at("xl/worksheets/sheet1.xml"));
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(sheet.find(std::string(names[i]) + "=\"" + margins[i] + "\""), std::string::npos)
        << names[i] << "\n" << sheet;
  if (!::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl")) GTEST_SKIP() << "no python3-openpyxl";
  EXPECT_EQ(Peer("openpyxl_page_margins", copy), Peer("openpyxl_page_margins", file));
}

// The function categories of a binary workbook (here 14 built in, the
// macro function "square" in the 14th) go into its xlsx copy before the
// names, and come back when the copy is saved again (without a second
// declaration of the workbook's namespace); a workbook that states none gets
// none.
TEST(XlsxSettingsKept, FunctionCategoriesOfABinaryWorkbookComeBack) {
  std::ifstream f(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/SquareMacro.xls", std::ios::binary);
  const std::vector<uint8_t> xlsBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(xlsBytes.empty());
  DAziZada xls;
  auto in = TMemoryStream_Create(xlsBytes);
  xls.Open(*in, TFileFormats::Xls);
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  const std::string workbook = Tidy(ziptest::CheckPackage(out.Data()).at("xl/workbook.xml"));
  const size_t groups = workbook.find("<functionGroups builtInGroupCount=\"14\"/>");
  EXPECT_NE(groups, std::string::npos) << workbook;
  EXPECT_LT(workbook.find("</sheets>"), groups) << workbook;
  EXPECT_LT(groups, workbook.find("<definedNames>")) << workbook;
  EXPECT_NE(workbook.find("<definedName name=\"square\" function=\"1\" vbProcedure=\"1\" xlm=\"1\" "
                          "functionGroupId=\"14\"/>"),
            std::string::npos)
      << workbook;

  const std::string again = Tidy(ziptest::CheckPackage(Resaved(out.Data())).at("xl/workbook.xml"));
  const size_t kept = again.find("<functionGroups");
  ASSERT_NE(kept, std::string::npos) << again;
  EXPECT_EQ(again.find("<functionGroups", kept + 1), std::string::npos) << again;
  EXPECT_NE(again.substr(kept, again.find('>', kept) - kept).find("builtInGroupCount=\"14\""), std::string::npos)
      << again;
  // The kept element is in the workbook element's namespace, which it does
  // not declare again.
  EXPECT_EQ(again.substr(kept, again.find('>', kept) - kept).find("xmlns"), std::string::npos) << again;

  const std::string plain = Tidy(ziptest::CheckPackage(
      Resaved(Package("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>", "<sheetData/>")))
                                .at("xl/workbook.xml"));
  EXPECT_EQ(plain.find("functionGroups"), std::string::npos) << plain;
}

// A sheet of five numbers in A1:A5 with the base-form rule and the 2010
// block given.
std::vector<uint8_t> BarPackage(const std::string& baseRule, const std::string& rules2010) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook("<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  std::string cells;
  for (int row = 1; row <= 5; ++row)
    cells += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" +
             std::to_string(row - 2) + "</v></c></row>";
  std::string sheet = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + MainNsText +
                      "\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" "
                      "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"><sheetData>" +
                      cells + "</sheetData><conditionalFormatting sqref=\"A1:A5\">" + baseRule +
                      "</conditionalFormatting>";
  if (!rules2010.empty())
    sheet += "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"><x14:conditionalFormattings>"
             "<x14:conditionalFormatting>" + rules2010 + "<xm:sqref>A1:A5</xm:sqref></x14:conditionalFormatting>"
             "</x14:conditionalFormattings></ext></extLst>";
  p.Parts["xl/worksheets/sheet1.xml"] = {kSheetType, sheet + "</worksheet>"};
  return p.Bytes();
}

std::vector<std::string> DumpLines(const std::vector<uint8_t>& bytes) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript("/usr/bin/python3", "cond_formats_dump", bytes, out));
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const char kId[] = "{0C295E9C-3CD1-A54C-BCB3-9EEAFE6F9B46}";

std::string BaseBar(const std::string& attributes, bool twin) {
  return "<cfRule type=\"dataBar\" priority=\"1\"><dataBar" + attributes +
         "><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar>" +
         (twin ? std::string("<extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\"><x14:id>") + kId +
                     "</x14:id></ext></extLst>"
               : std::string()) +
         "</cfRule>";
}

std::string Bar2010(const std::string& attributes, const std::string& colours) {
  return std::string("<x14:cfRule type=\"dataBar\" id=\"") + kId + "\"><x14:dataBar" + attributes +
         "><x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/>" + colours + "</x14:dataBar></x14:cfRule>";
}

// Data bars: the base form keeps the lengths and the showing of values the
// file gave it, and the 2010 form keeps the colour of an axis the bar does
// not draw. Every line the
// peers' view of the conditional formats gives of the file (openpyxl for the
// base form, the sheet part's XML for the 2010 block) is one of the copy's.
TEST(XlsxSettingsKept, DataBarLengthsAndAxisColourComeBack) {
  const struct {
    const char* What;
    std::string Base, Rules2010;
    const char* Written;  // in the copy's sheet part
  } cases[] = {
      {"base form alone, full lengths", BaseBar(" minLength=\"0\" maxLength=\"100\"", false), "",
       "<dataBar minLength=\"0\" maxLength=\"100\">"},
      {"base form alone, lengths and no values shown", BaseBar(" minLength=\"5\" maxLength=\"95\" showValue=\"0\"", false),
       "", "<dataBar minLength=\"5\" maxLength=\"95\" showValue=\"0\">"},
      {"base form with full lengths and its twin", BaseBar(" minLength=\"0\" maxLength=\"100\"", true),
       Bar2010(" minLength=\"0\" maxLength=\"100\"",
               "<x14:negativeFillColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF000000\"/>"),
       "<dataBar minLength=\"0\" maxLength=\"100\">"},
      {"no axis drawn, its colour given", BaseBar("", true),
       Bar2010(" minLength=\"0\" maxLength=\"100\" gradient=\"0\" axisPosition=\"none\"",
               "<x14:negativeFillColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF0000FF\"/>"),
       "<x14:axisColor rgb=\"FF0000FF\"/>"},
      {"middle axis, borders, right to left", BaseBar("", true),
       Bar2010(" minLength=\"3\" maxLength=\"97\" border=\"1\" direction=\"rightToLeft\" "
               "negativeBarBorderColorSameAsPositive=\"0\" axisPosition=\"middle\"",
               "<x14:borderColor rgb=\"FF112233\"/><x14:negativeFillColor rgb=\"FFFF0000\"/>"
               "<x14:negativeBorderColor rgb=\"FF445566\"/><x14:axisColor rgb=\"FF778899\"/>"),
       "<x14:axisColor rgb=\"FF778899\"/>"},
      // The 2010 form shows the values, the base form does not, and the
      // other way round: each form keeps its own.
      {"values hidden by the base form alone", BaseBar(" showValue=\"0\"", true),
       Bar2010(" minLength=\"0\" maxLength=\"100\"", "<x14:negativeFillColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF000000\"/>"),
       "<x14:dataBar minLength=\"0\" maxLength=\"100\"><x14:cfvo"},
      {"values hidden by the 2010 form alone", BaseBar("", true),
       Bar2010(" minLength=\"0\" maxLength=\"100\" showValue=\"0\"", "<x14:negativeFillColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF000000\"/>"),
       "<x14:dataBar minLength=\"0\" maxLength=\"100\" showValue=\"0\""},
  };
  const bool openpyxl = ::testing_support::PythonHasModule("/usr/bin/python3", "openpyxl");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<uint8_t> file = BarPackage(c.Base, c.Rules2010);
    const std::vector<uint8_t> copy = Resaved(file);
    std::string sheet = ziptest::CheckPackage(copy).at("xl/worksheets/sheet1.xml");
    for (size_t at = sheet.find(" />"); at != std::string::npos; at = sheet.find(" />", at)) sheet.erase(at, 1);
    EXPECT_NE(sheet.find(c.Written), std::string::npos) << sheet;
    if (!openpyxl) continue;
    const std::vector<std::string> before = DumpLines(file), after = DumpLines(copy);
    ASSERT_FALSE(before.empty());
    for (const std::string& line : before)
      EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << line << "\nnot in the copy's:\n"
                                                                          << ::testing::PrintToString(after);
  }
}

} }  // namespace
}  // namespace dedodiv
