// The body of a worksheet part as written: elements that are always there,
// elements that vanish, clamped columns, protection and merged cells seen
// in the XML of a package checked by zipfile and xmllint; and a whole small
// package (workbook, shared strings, styles, sheet) read by openpyxl.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/column_info.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/protection.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_writer.h"
#include "spreadsheet/package/zip_test_support.h"
#include "spreadsheet/xlsx/xlsx_record_writer.h"
#include "spreadsheet/xlsx/xlsx_writer_test_support.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TCellsOnlySheet;

using Book = xlsx_test::TWriterBook;

// The package a save writes; returns its bytes and fills `parts`.
std::vector<uint8_t> SavePackage(Book& b, std::map<std::string, std::string>& parts) {
  TMemoryStream out;
  {
    TOpenXmlWriter w(&out, true, TOpenXmlNamespaces::GetNamespaces(false));
    TXlsxRecordWriter writer(w, nullptr, b.W, nullptr, false);
    writer.Save(false, false);
    w.Finish();
  }
  parts = ziptest::CheckPackage(out.Data());
  for (auto& [name, text] : parts) text = std::regex_replace(text, std::regex(" />"), "/>");
  return out.Data();
}

std::string Body(Book& b) {
  std::map<std::string, std::string> parts;
  SavePackage(b, parts);
  return xlsx_test::SheetBody(parts);
}

// Besides the three fixed elements, a new sheet's page setup: its printer
// values were never set, so the printer defaults are off and the header
// and footer do not align with the margins (the binary format's default).
TEST(XlsxSheetWriter, EmptyWorksheetHasItsThreeFixedElementsAndItsPageSetup) {
  Book b;
  EXPECT_EQ(Body(b),
            "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultColWidth=\"9.140625\" defaultRowHeight=\"12.75\"/><sheetData/>"
            "<pageSetup usePrinterDefaults=\"0\"/><headerFooter alignWithMargins=\"0\"/></worksheet>");
}

TEST(XlsxSheetWriter, TheBaseColumnWidthReadIsWrittenBack) {
  Book b;
  b.Sheet().Columns->BaseColWidth = 10;
  EXPECT_NE(Body(b).find("<sheetFormatPr baseColWidth=\"10\" defaultColWidth="), std::string::npos) << Body(b);
}

TEST(XlsxSheetWriter, DimensionColumnsProtectionAndMergedCells) {
  Book b;
  TSheet& s = b.Sheet();
  s.Cells->SetValue(2, 3, 1.5, -1);  // D3 alone: no colon
  EXPECT_NE(Body(b).find("<dimension ref=\"D3\"/>"), std::string::npos);

  s.Cells->SetValue(6, 1, UString(u"answer"), -1);
  s.Columns->AddCol(std::make_unique<TColInfo>(1, 2, 256 * 20, 3, 0x2 | 0x1, true));
  s.Columns->AddCol(std::make_unique<TColInfo>(16380, 16390, 256 * 300, 0, 0x2, true));  // past the last column
  s.MergeCells(0, 0, 1, 1, false);
  TSheetProtectionOptions everythingAllowed{true, false, false, true, true, true, true, true,
                                            true,  true,  true,  true, true, true, true, true};
  s.SheetProtection->SetSheetProtectionOptions(everythingAllowed);
  const std::string body = Body(b);
  EXPECT_NE(body.find("<dimension ref=\"B3:D7\"/>"), std::string::npos) << body;
  EXPECT_NE(body.find("<cols><col min=\"2\" max=\"3\" width=\"20\" style=\"3\" hidden=\"1\" customWidth=\"1\"/>"
                      "<col min=\"16381\" max=\"16384\" width=\"255\" customWidth=\"1\"/></cols>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<sheetProtection sheet=\"1\" formatCells=\"0\" formatColumns=\"0\" formatRows=\"0\" "
                      "insertColumns=\"0\" insertRows=\"0\" insertHyperlinks=\"0\" deleteColumns=\"0\" "
                      "deleteRows=\"0\" sort=\"0\" autoFilter=\"0\" pivotTables=\"0\"/>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>"), std::string::npos) << body;
  // The schema order: columns, cells, protection, merged cells.
  EXPECT_LT(body.find("<cols>"), body.find("<sheetData>"));
  EXPECT_LT(body.find("</sheetData>"), body.find("<sheetProtection"));
  EXPECT_LT(body.find("<sheetProtection"), body.find("<mergeCells>"));
}

// Rows 1 and column A frozen, the cell C5 selected in the lower-right pane.
void FreezeAtB2(TSheet& s) {
  TWindow& w = *s.Windows->Window[0];
  w.EnsureRequiredRecords(false);
  w.Window2->Set_IsFrozen(true);
  w.Window2->Set_IsFrozenButNoSplit(true);
  w.Window2->Set_Selected(true);
  w.Window2->ScaleInNormalView = 150;
  w.Pane = std::make_unique<TPaneRecord>();
  w.Pane->RowSplit = 1;
  w.Pane->ColSplit = 1;
  w.Pane->FirstVisibleRow = 1;
  w.Pane->FirstVisibleCol = 1;
  w.Pane->ActivePane = int32_t(TPanePosition::LowerRight);
  w.Selection = std::make_unique<TSheetSelection>();
  w.Selection->Select(int32_t(TPanePosition::LowerRight), {TXlsCellRange::Create(4, 2, 4, 2)}, 4, 2, 0);
}

TEST(XlsxSheetWriter, FrozenPaneAndItsSelection) {
  Book b;
  FreezeAtB2(b.Sheet());
  const std::string body = Body(b);
  EXPECT_NE(body.find("<sheetViews><sheetView tabSelected=\"1\" topLeftCell=\"A1\" zoomScaleNormal=\"150\" "
                      "workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" "
                      "activePane=\"bottomRight\" state=\"frozen\"/>"
                      "<selection pane=\"bottomRight\" activeCell=\"C5\" sqref=\"C5\"/></sheetView></sheetViews>"),
            std::string::npos)
      << body;
}

TEST(XlsxSheetWriter, OpenpyxlReadsValuesMergedCellsAndColumns) {
  Book b(2);
  TSheet& s = b.Sheet();
  s.Cells->SetValue(0, 0, UString(u"Question"), -1);
  s.Cells->SetValue(0, 1, UString(u"Reply & <score>"), -1);
  s.Cells->SetValue(1, 0, UString(u"Question"), -1);
  s.Cells->SetValue(1, 1, 0.75, -1);
  s.Cells->SetValue(4, 2, -12.0, -1);
  s.MergeCells(2, 0, 3, 1, false);
  s.Columns->AddCol(std::make_unique<TColInfo>(1, 1, 256 * 30, 0, 0x2, true));
  FreezeAtB2(s);
  b.Sheet(1).Cells->SetValue(0, 0, 3.0, -1);
  std::map<std::string, std::string> parts;
  const std::vector<uint8_t> bytes = SavePackage(b, parts);
  std::string output;
  ASSERT_TRUE(::testing_support::RunPeerScript(ziptest::Python(), "openpyxl_sheet_cells", bytes, output));
  EXPECT_EQ(output,
            "sheet=Sheet1|A1:C5\n"
            "merged=A3:B4\n"
            "freeze=B2\n"
            "col=B|2-2|30.0|False\n"
            "protected=False\n"
            "A1|s|Question\n"
            "B1|s|Reply & <score>\n"
            "A2|s|Question\n"
            "B2|n|0.75\n"
            "C5|n|-12\n"
            "sheet=Sheet2|A1:A1\n"
            "merged=\n"
            "freeze=None\n"
            "protected=False\n"
            "A1|n|3\n");
}

} }  // namespace
}  // namespace dedodiv
