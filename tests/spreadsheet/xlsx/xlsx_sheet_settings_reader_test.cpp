// Sheet settings read from small worksheet fragments: width conversion and
// the default column width, column runs that are ignored or cut, the
// default row height without "defaultRowHeight" (taken as twips, not
// multiplied again), sheet properties, views of other workbook views,
// window flags and panes, the print option word, printer resolutions and
// page numbers, and manual page breaks.

#include "spreadsheet/xlsx/xlsx_sheet_settings_reader.h"

#include <gtest/gtest.h>

#include <limits>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/model/page_breaks.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/xlsx/xlsx_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace xlsx_test;
using testing_support::TCellsOnlySheet;
namespace R = TXlsxSheetSettingsReader;

const std::string Ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

struct TTestSheet {
  TWorkbookGlobals Globals{nullptr};
  TCellsOnlySheet Sheet{&Globals};
};

// A reader on the element of `xml`, which stands inside a worksheet as in
// a sheet part, with the main namespace set.
struct TOn : Doc {
  explicit TOn(const std::string& xml) : Doc("<worksheet"  ">" + xml + "<next/></worksheet>") {
    R().DefaultNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    R().NextTag();
  }
  // The reader stands after the element.
  bool AtNext() const { return Reader->RecordLocalName() == u"next"; }
};

TEST(XlsxSheetSettings, WidthsConvertToQuarterCharactersRoundingHalvesToEven) {
  struct Case {
    double chars;
    int32_t units;
  } cases[] = {{8.4296875, 2158}, {0.001953125, 0}, {0.005859375, 2}, {20, 5120}};
  for (const Case& c : cases) EXPECT_EQ(R::ConvertWidth(c.chars), c.units) << c.chars;
  EXPECT_THROW(R::ConvertWidth(1e10), ERangeError);
  EXPECT_THROW(R::ConvertWidth(std::numeric_limits<double>::quiet_NaN()), ERangeError);
  EXPECT_DOUBLE_EQ(R::GetDefColWidth(7, 8), 2340.0 / 256);
}

TEST(XlsxSheetSettings, ColumnRunsKeepTheirOptionsAndBadRunsAreIgnored) {
  TTestSheet t;
  TOn d("<cols" 
        "><col min=\"2\" max=\"4\" width=\"20\" customWidth=\"1\"/><col min=\"0\" max=\"5\" width=\"3\"/>"
        "<col min=\"6\" max=\"0\" width=\"3\"/><col min=\"9\" max=\"7\" width=\"3\"/>"
        "<col min=\"10\" max=\"10\" customWidth=\"1\" outlineLevel=\"9\" hidden=\"1\" collapsed=\"1\" style=\"3\"/>"
        "<col min=\"12\" max=\"99999\" bestFit=\"1\" phonetic=\"1\"/><other/></cols>");
  R::ReadCols(d.R(), *t.Sheet.Columns);
  EXPECT_TRUE(d.AtNext());
  const TColInfoList& cols = *t.Sheet.Columns;
  ASSERT_EQ(cols.Count(), 3);
  const TColInfo* a = cols.ColumnAtCol(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FirstCol, 1);
  EXPECT_EQ(a->LastCol, 3);
  EXPECT_EQ(a->Width(), 5120);
  EXPECT_EQ(a->Options(), 0x0002);
  EXPECT_EQ(cols.ColumnAtCol(0), nullptr);
  EXPECT_EQ(cols.ColumnAtCol(5), nullptr);
  EXPECT_EQ(cols.ColumnAtCol(7), nullptr);
  const TColInfo* b = cols.ColumnAtCol(9);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 2158) << "no width: 8.43 characters";
  EXPECT_EQ(b->Options(), 0x0001 | 0x0100 | 0x1000) << "no custom width without a width; level 9 is 1";
  EXPECT_EQ(b->XF, 3);
  const TColInfo* c = cols.ColumnAtCol(11);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->LastCol, TZozConsts::Max_Columns()) << "a run past the last column is cut there";
  EXPECT_EQ(c->Options(), 0x0004 | 0x0008);
}

TEST(XlsxSheetSettings, DefaultSizesFallBackToTheDefaultFont) {
  struct Case {
    std::string attrs;
    int32_t width256, heightTwips, flags;
    int32_t base = -1;  // the base width kept for the save
  } cases[] = {
      // Without defaultRowHeight the font's height is already twips: not 20 times 255.
      {"", 2340, 255, 0},
      {" baseColWidth=\"0\"", 2340, 255, 0, 8},
      {" baseColWidth=\"10\"", 2925, 255, 0, 10},
      {" defaultColWidth=\"10.5390625\" defaultRowHeight=\"18\" customHeight=\"1\" zeroHeight=\"1\" thickTop=\"1\" "
       "thickBottom=\"1\"",
       2698, 360, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    TTestSheet t;
    t.Sheet.Columns->AllowStandardWidth = true;
    TOn d("<sheetFormatPr" + c.attrs + "/>");
    R::ReadSheetFormatPr(d.R(), *t.Sheet.Columns, *t.Sheet.SheetGlobals, TXlsxDefaultSizes{7, 255});
    EXPECT_TRUE(d.AtNext());
    EXPECT_EQ(t.Sheet.Columns->Get_DefColWidth(), c.width256);
    EXPECT_EQ(t.Sheet.SheetGlobals->DefRowHeight->Get_Height(), c.heightTwips);
    EXPECT_EQ(t.Sheet.SheetGlobals->DefRowHeight->Get_Flags(), c.flags);
    EXPECT_EQ(t.Sheet.Columns->BaseColWidth, c.base);
  }
}

TEST(XlsxSheetSettings, SheetPropertiesFillTheOptionsAndTheSheetExtension) {
  TTestSheet t;
  TOn d("<sheetPr" 
        " published=\"0\" syncRef=\"C5\" syncHorizontal=\"1\" transitionEvaluation=\"1\" codeName=\"Blatt1\" "
        "filterMode=\"1\"><outlinePr summaryBelow=\"0\" applyStyles=\"1\"/><pageSetUpPr autoPageBreaks=\"0\" "
        "fitToPage=\"1\"/><unknown/></sheetPr>");
  R::ReadSheetPr(d.R(), t.Sheet);
  EXPECT_TRUE(d.AtNext());
  ASSERT_TRUE(t.Sheet.SheetExt);
  EXPECT_TRUE(t.Sheet.SheetExt->NotPublished);
  EXPECT_TRUE(t.Sheet.SheetExt->CondFmtCalc);
  EXPECT_TRUE(t.Sheet.SheetExt->SheetColor.IsAutomatic()) << "made with the automatic colour";
  ASSERT_TRUE(t.Sheet.SheetGlobals->Sync);
  EXPECT_EQ(t.Sheet.SheetGlobals->Sync->Row, 4);
  EXPECT_EQ(t.Sheet.SheetGlobals->Sync->Col, 2);
  const TWsBool& ws = t.Sheet.SheetGlobals->WsBool;
  EXPECT_TRUE(ws.SyncHoriz && ws.AltExprEval && ws.ApplyStyles && ws.FitToPage && ws.ColSumsRight && ws.DspGuts);
  EXPECT_FALSE(ws.SyncVert || ws.AltFormulaEntry || ws.RowSumsBelow || ws.ShowAutoBreaks);
  EXPECT_EQ(Utf8(t.Sheet.CodeName), "Blatt1");
  EXPECT_TRUE(t.Sheet.SortAndFilter->FilterMode);

  TTestSheet plain;
  TOn e("<sheetPr"  "/>");
  R::ReadSheetPr(e.R(), plain.Sheet);
  EXPECT_FALSE(plain.Sheet.SheetExt);
  EXPECT_EQ(plain.Sheet.SheetGlobals->WsBool, TWsBool::Init());
}

TEST(XlsxSheetSettings, ViewsGoToTheirWorkbookViewAndKeepUnknownChildren) {
  const std::string views = "<sheetViews" 
                            "><sheetView workbookViewId=\"1\" zoomScale=\"75\"/><sheetView workbookViewId=\"0\"/>"
                            "<extra/></sheetViews>";
  for (int32_t bookViews : {1, 2}) {
    SCOPED_TRACE(bookViews);
    TTestSheet t;
    t.Sheet.Windows->Window.clear();
    TOn d(views);
    R::ReadSheetViews(d.R(), *t.Sheet.Windows, bookViews);
    EXPECT_TRUE(d.AtNext());
    const auto& w = t.Sheet.Windows->Window;
    ASSERT_EQ(int32_t(w.size()), bookViews);
    EXPECT_FALSE(w[0]->Scl) << "a view without zoomScale has no zoom record";
    EXPECT_EQ(w[0]->Window2->RawOptions(), 0x0B6) << "the default flags";
    ASSERT_TRUE(w.back()->FutureStorage);
    EXPECT_EQ(w.back()->FutureStorage->Count(), 1);
    if (bookViews == 2) {
      EXPECT_EQ(w[1]->Scl->Get_Zoom(), 75);
    }
  }
}

TEST(XlsxSheetSettings, ViewFlagsPanesAndSelections) {
  struct Case {
    std::string xml;
    int32_t flags;
  } cases[] = {
      {"<sheetView view=\"pageBreakPreview\" showGridLines=\"0\" showZeros=\"0\" rightToLeft=\"1\" tabSelected=\"1\" "
       "showFormulas=\"1\"/>",
       0x001 | 0x004 | 0x020 | 0x040 | 0x080 | 0x200 | 0x800},
      {"<sheetView view=\"pageLayout\"><pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" activePane=\"bottomRight\" "
       "state=\"frozen\"/></sheetView>",
       0x0B6 | 0x008 | 0x100},
      {"<sheetView><pane xSplit=\"1\" ySplit=\"2\" state=\"frozenSplit\"/></sheetView>", 0x0B6 | 0x008},
      {"<sheetView><pane xSplit=\"1500.7\" ySplit=\"600\" state=\"split\"/></sheetView>", 0x0B6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    TWindow w;
    int32_t id = -1;
    TOn d(c.xml);
    R::ReadSheetView(d.R(), w, id);
    EXPECT_TRUE(d.AtNext());
    EXPECT_EQ(id, 0);
    EXPECT_EQ(w.Window2->RawOptions(), c.flags);
    EXPECT_EQ(w.Plv->Get_PageLayoutPreview(), c.xml.find("pageLayout") != std::string::npos);
  }
  TWindow w;
  int32_t id = 0;
  TOn d("<sheetView" 
        "><pane xSplit=\"1500.7\" ySplit=\"2\" topLeftCell=\"C4\" activePane=\"topRight\"/>"
        "<selection pane=\"topRight\" sqref=\"D5:E6 A1\" activeCellId=\"1\"/><selection activeCell=\"B2\" "
        "sqref=\"A1:C3\"/>"
        "</sheetView>");
  R::ReadSheetView(d.R(), w, id);
  EXPECT_TRUE(d.AtNext());
  EXPECT_EQ(w.Pane->ColSplit, 1500);
  EXPECT_EQ(w.Pane->RowSplit, 2);
  EXPECT_EQ(w.Pane->FirstVisibleRow, 3);
  EXPECT_EQ(w.Pane->FirstVisibleCol, 2);
  EXPECT_EQ(w.Pane->ActivePane, int32_t(TPanePosition::UpperRight));
  const TPaneSelection* upperRight = w.Selection->CalcPane(int32_t(TPanePosition::UpperRight));
  ASSERT_NE(upperRight, nullptr);
  EXPECT_EQ(upperRight->ActiveRow, 4) << "no activeCell: the model takes the first range's corner";
  EXPECT_EQ(upperRight->ActiveCol, 3);
  EXPECT_EQ(upperRight->ActiveSel, 1);
  ASSERT_EQ(upperRight->SelectedCells.size(), 2u);
  EXPECT_EQ(upperRight->SelectedCells[0].Top, 4);
  const TPaneSelection* upperLeft = w.Selection->CalcPane(int32_t(TPanePosition::UpperLeft));
  ASSERT_NE(upperLeft, nullptr);
  EXPECT_EQ(upperLeft->ActiveRow, 1);
  EXPECT_EQ(upperLeft->ActiveCol, 1);
}

TEST(XlsxSheetSettings, PageSetupPacksTheOptionWord) {
  struct Case {
    std::string attrs;
    int32_t options;
  } cases[] = {
      {"orientation=\"landscape\"", 0x000},
      {"orientation=\"portrait\"", 0x002},
      {"orientation=\"default\"", 0x040},
      {"cellComments=\"asDisplayed\"", 0x020},
      {"cellComments=\"atEnd\"", 0x220},
      {"cellComments=\"none\"", 0x000},
      {"errors=\"blank\"", 0x400},
      {"errors=\"dash\"", 0x800},
      {"errors=\"NA\"", 0xC00},
      {"errors=\"displayed\"", 0x000},
      {"usePrinterDefaults=\"0\"", 0x004},
      {"pageOrder=\"overThenDown\" blackAndWhite=\"1\" draft=\"1\" useFirstPageNumber=\"1\"", 0x099},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    TPageSetup ps;
    ps.Setup()->InitXlsx();
    TOn d("<pageSetup"  " " + c.attrs + "/>");
    R::ReadPageSetup(d.R(), ps);
    EXPECT_TRUE(d.AtNext());
    EXPECT_EQ(ps.Setup()->GetWord(10), c.options);
    EXPECT_FALSE(ps.Pls) << "no printer settings part";
  }
}

TEST(XlsxSheetSettings, PageSetupNumbersResolutionsAndMargins) {
  struct Case {
    std::string attrs;
    int32_t pageStart, hRes, vRes;
  } cases[] = {
      {"firstPageNumber=\"70000\" horizontalDpi=\"-1\" verticalDpi=\"4294967296\"", 4464, 600, 600},
      {"firstPageNumber=\"65535\" horizontalDpi=\"300\" verticalDpi=\"70000\"", -1, 300, 600},
      {"", 1, 600, 600},
      // A printer's quality code (-4: high, -1: draft) in its unsigned 32-bit form.
      {"horizontalDpi=\"4294967292\" verticalDpi=\"4294967295\"", 1, 0xFFFC, 0xFFFF},
      {"horizontalDpi=\"4294967291\"", 1, 600, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    TPageSetup ps;
    ps.Setup()->InitXlsx();
    TOn d("<pageSetup"  " " + c.attrs + " paperSize=\"9\" scale=\"55\" copies=\"3\"/>");
    R::ReadPageSetup(d.R(), ps);
    EXPECT_TRUE(d.AtNext());
    TSetupRecord& s = *ps.Setup();
    EXPECT_EQ(s.GetInt16(4), c.pageStart);
    EXPECT_EQ(s.GetWord(12), c.hRes);
    EXPECT_EQ(s.GetWord(14), c.vRes);
    EXPECT_EQ(s.GetWord(0), 9);
    EXPECT_EQ(s.GetWord(2), 55);
    EXPECT_EQ(s.GetWord(32), 3);
  }
  // Printer defaults not in use, but the element gives its own paper,
  // orientation, scale and resolution (as LibreOffice writes them): they
  // are in use, so that a save writes them again.
  TPageSetup unused;
  unused.Setup()->InitXlsx();
  TOn e("<pageSetup usePrinterDefaults=\"0\" orientation=\"landscape\" paperSize=\"9\" scale=\"55\" "
        "horizontalDpi=\"300\"/>");
  R::ReadPageSetup(e.R(), unused);
  EXPECT_EQ(unused.Setup()->GetWord(10), 0x000);
  EXPECT_EQ(unused.Setup()->GetWord(0), 9);
  EXPECT_EQ(unused.Setup()->GetWord(2), 55);
  EXPECT_EQ(unused.Setup()->GetWord(12), 300);
  TPageSetup ps;
  TOn d("<pageMargins"  "/>");
  R::ReadPageMargins(d.R(), ps, u"left", u"top", u"right", u"bottom");
  EXPECT_TRUE(d.AtNext());
  EXPECT_EQ(ps.LeftMargin, 0);
  EXPECT_EQ(ps.BottomMargin, 0) << "a margin the element leaves out is 0";
}

TEST(XlsxSheetSettings, HeaderFooterTakesOnlyTheTextsThatAreThere) {
  TPageSetup ps;
  TOn d("<headerFooter"  " differentFirst=\"1\" scaleWithDoc=\"0\"><firstHeader>&amp;CTitle</firstHeader>"
                                "<bogus>x</bogus></headerFooter>");
  R::ReadHeaderFooter(d.R(), ps);
  EXPECT_TRUE(d.AtNext());
  const THeaderAndFooter& hf = ps.HeaderAndFooter;
  EXPECT_TRUE(hf.FDiffFirstPage);
  EXPECT_FALSE(hf.FDiffEvenPages);
  EXPECT_FALSE(hf.FScaleWithDoc);
  EXPECT_TRUE(hf.FAlignMargins);
  EXPECT_EQ(Utf8(hf.FFirstHeader), "&CTitle");
  EXPECT_TRUE(hf.FDefaultHeader.empty() && hf.FDefaultFooter.empty() && hf.FEvenHeader.empty());
}

TEST(XlsxSheetSettings, OnlyManualBreaksAreAddedAsTheyStand) {
  THPageBreakList breaks;
  TOn d("<rowBreaks" 
        " count=\"4\"><brk id=\"5\" max=\"16383\" man=\"1\"/><brk id=\"7\"/><brk id=\"9\" man=\"0\"/>"
        "<brk id=\"5\" min=\"2\" max=\"3\" man=\"1\"/><other man=\"1\" id=\"1\"/></rowBreaks>");
  R::ReadBreaks(d.R(), breaks);
  EXPECT_TRUE(d.AtNext());
  ASSERT_EQ(breaks.RealCount(), 2);
  EXPECT_EQ(breaks.Item(0)->Get_Id(), 5);
  EXPECT_EQ(breaks.Item(0)->Get_Max(), 16383);
  EXPECT_EQ(breaks.Item(1)->Get_Id(), 5);
  EXPECT_EQ(breaks.Item(1)->Get_Min(), 2);
  EXPECT_FALSE(breaks.Item(1)->GoesAfter);
}

} }  // namespace
}  // namespace dedodiv
