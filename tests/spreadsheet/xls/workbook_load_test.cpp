// Loading workbooks from BIFF8 streams: streams our own writer produced
// come back with their values, sheets, windows, protection and carried
// records, and save again to the same bytes; small hand-built streams show
// how each kind of record is placed; malformed streams are refused with the
// library's exception.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "support/peer_script.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/model/model_test_support.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/test_biff8_converter.h"
#include "spreadsheet/xls/record_dispatcher.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/protection_records.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/shared_formulas.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xls/record_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;  // the stream builders
using testing_support::TStream;
using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

// --- Round trips through our own writer ---

// Two worksheets with every plain value kind, merged cells, column widths,
// protection, a hidden entry, a carried record in each section and the
// file records of the globals.
std::unique_ptr<TWorkbook> BuildBook() {
  auto book = std::make_unique<TWorkbook>(nullptr);
  TWorkbookGlobals& g = book->Globals();
  g.EnsureRequiredRecords(true);
  g.InsertSheets(0, 0, u"Sheet", 2);
  for (int32_t i = 0; i < 2; ++i) {
    auto sheet = std::make_unique<TWorkSheet>(&g);
    sheet->EnsureRequiredRecords();
    book->Sheets().Add(std::move(sheet));
  }
  g.SetSheetName(0, u"Answers \u00e9");
  g.SetSheetName(1, u"Hidden");
  g.SetSheetVisible(1, TXlsSheetVisible::Hidden);
  g.Dates1904 = true;
  g.WorkbookProtection->Protect = std::make_unique<TProtectRecord>(true);
  g.FileEncryption->SetWriteProt(std::make_unique<TWriteProtRecord>());
  g.FutureRecords.Add(std::make_unique<TxBaseRecord>(0x0123, TBytes{1, 2, 3}));

  TSheet& s = book->Sheets().Item(0);
  s.Cells->SetValue(0, 0, UString(u"text \u4e2d"), -1);
  s.Cells->SetValue(0, 1, 0.5, -1);        // RK
  s.Cells->SetValue(1, 1, 0.1234567, -1);  // NUMBER
  s.Cells->SetValue(2, 0, TCellValue(true), -1);
  s.Cells->SetValue(2, 1, TCellValue(TZozFormulaErrorValue::ErrDiv0), -1);
  for (int32_t r = 10; r < 300; ++r) s.Cells->SetValue(r, 3, double(r), -1);
  s.Columns->SetColWidth(0, 0, 5000);
  s.MergeCells(4, 0, 5, 2, false);
  s.MergeCells(7, 4, 7, 6, false);
  s.SheetProtection->Protect = std::make_unique<TProtectRecord>(true);
  s.SheetProtection->Password = std::make_unique<TPasswordRecord>(uint16_t(0xCC1A));
  s.SheetGlobals->PrintGridLines = true;
  s.PageSetup->LeftMargin = 1.25;
  s.SheetGlobals->HPageBreaks->AddBreak(20, false);
  s.FutureRecords.Add(std::make_unique<TxBaseRecord>(0x0456, TBytes{9, 8}));
  book->Sheets().Item(1).Cells->SetValue(0, 0, 42.0, -1);
  s.Windows->SetSelected(0, true);
  book->Sheets().Item(1).Windows->SetSelected(0, false);
  return book;
}

TEST(WorkbookLoad, OwnStreamReadsBackAndSavesToTheSameBytes) {
  std::unique_ptr<TWorkbook> source = BuildBook();
  const std::vector<uint8_t> first = Save(*source);
  std::unique_ptr<TWorkbook> book = Load(first);

  TWorkbookGlobals& g = book->Globals();
  ASSERT_EQ(book->Sheets().Count(), 2);
  ASSERT_EQ(g.Get_SheetCount(), 2);
  EXPECT_EQ(g.GetSheetName(0), u"Answers \u00e9");
  EXPECT_EQ(g.GetSheetVisible(1), TXlsSheetVisible::Hidden);
  EXPECT_TRUE(g.Dates1904);
  ASSERT_TRUE(g.WorkbookProtection->Protect);
  EXPECT_TRUE(g.WorkbookProtection->Protect->Get_Protected());
  EXPECT_TRUE(g.FileEncryption->WriteProt());
  ASSERT_EQ(g.FutureRecords.Count(), 1);
  EXPECT_EQ(g.FutureRecords[0]->GetId(), 0x0123);

  TSheet& s = book->Sheets().Item(0);
  EXPECT_EQ(s.SheetType(), TSheetType::Worksheet);
  EXPECT_EQ(s.Cells->GetValue(0, 0), TCellValue(u"text \u4e2d"));
  EXPECT_EQ(s.Cells->GetValue(0, 1), TCellValue(0.5));
  EXPECT_EQ(s.Cells->GetValue(1, 1), TCellValue(0.1234567));
  EXPECT_EQ(s.Cells->GetValue(2, 0), TCellValue(true));
  EXPECT_EQ(s.Cells->GetValue(2, 1), TCellValue(TZozFormulaErrorValue::ErrDiv0));
  EXPECT_EQ(s.Cells->GetValue(299, 3), TCellValue(299.0));
  ASSERT_NE(s.Columns->ColumnAtCol(0), nullptr);
  EXPECT_EQ(s.Columns->ColumnAtCol(0)->Width(), 5000);
  ASSERT_EQ(s.CellMergedListCount(), 2);
  EXPECT_EQ(s.CellMergedBounds(5, 1), TXlsCellRange::Create(4, 0, 5, 2));
  EXPECT_TRUE(s.SheetProtection->Protect->Get_Protected());
  EXPECT_EQ(s.SheetProtection->Password->GetHash(), 0xCC1A);
  EXPECT_TRUE(s.SheetGlobals->PrintGridLines);
  EXPECT_EQ(s.PageSetup->LeftMargin, 1.25);
  ASSERT_EQ(s.SheetGlobals->HPageBreaks->RealCount(), 1);
  EXPECT_EQ(s.SheetGlobals->HPageBreaks->Item(0)->Get_Id(), 20);
  ASSERT_EQ(s.FutureRecords.Count(), 1);
  EXPECT_EQ(s.FutureRecords[0]->GetId(), 0x0456);
  EXPECT_TRUE(s.IsSelected(0));
  EXPECT_FALSE(book->Sheets().Item(1).IsSelected(0));
  EXPECT_FALSE(SameGuid(s.SheetID, book->Sheets().Item(1).SheetID));

  // Loading and saving again keeps every record but the cell formats,
  // which the format records complete with their default colours on the
  // first load; from then on the bytes stay the same, offsets included.
  const std::vector<uint8_t> second = Save(*book);
  const auto withoutFormats = [](const std::vector<uint8_t>& bytes) {
    auto records = SplitRecords(bytes);
    std::erase_if(records, [](const auto& r) { return r.first == Xlr::XF || r.first == 0x087C || r.first == 0x087D; });
    // The BOUNDSHEET offsets and the string index move with them.
    std::erase_if(records, [](const auto& r) { return r.first == Xlr::EXTSST; });
    for (auto& r : records)
      if (r.first == Xlr::BOUNDSHEET) std::fill(r.second.begin(), r.second.begin() + 4, 0);
    return records;
  };
  EXPECT_EQ(withoutFormats(second), withoutFormats(first));
  EXPECT_EQ(Save(*Load(second)), second);
}

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string Hex16(const UString& s) { return ::testing_support::Utf16Hex(s); }

// The loaded model in the lines tests/peers/xlrd_load.py prints.
std::string Describe(TWorkbook& book) {
  std::string out;
  for (int32_t i = 0; i < book.Sheets().Count(); ++i) {
    const TXlsSheetVisible v = book.Globals().GetSheetVisible(i);
    out += "sheet " + Hex16(book.Globals().GetSheetName(i)) + " " +
           std::to_string(v == TXlsSheetVisible::Visible ? 0 : v == TXlsSheetVisible::Hidden ? 1 : 2) + "\n";
    TSheet& s = book.Sheets().Item(i);
    for (int32_t r = 0; r < s.Cells->Count(); ++r) {
      TCellAndRowRecordList* row = s.Cells->CellsAt(r);
      for (int32_t k = 0; row && k < row->Count(); ++k) {
        const TCell cell = row->Item(k);
        const TCellValue value = cell.GetValue(s.Cells.get());
        std::string kind, text;
        if (value.IsString()) {
          kind = "1";
          text = Hex16(value.ToSimpleString());
        } else if (value.IsNumber()) {
          const double d = value.AsNumber();
          kind = "2";
          text = Hex(reinterpret_cast<const uint8_t*>(&d), 8);
        } else if (value.IsBoolean()) {
          kind = "4";
          text = value.AsBoolean() ? "1" : "0";
        } else if (value.IsError()) {
          kind = "5";
          text = std::to_string(int(value.AsError()));
        } else {
          kind = "6";
          text = "-";
        }
        out += "cell " + std::to_string(r) + " " + std::to_string(cell.Get_Col()) + " " + kind + " " + text + "\n";
      }
    }
    std::vector<TXlsCellRange> merged;
    for (int32_t m = 0; m < s.CellMergedListCount(); ++m) merged.push_back(s.CellMergedList(m));
    std::sort(merged.begin(), merged.end(), [](const TXlsCellRange& a, const TXlsCellRange& b) {
      return std::tie(a.Top, a.Bottom, a.Left, a.Right) < std::tie(b.Top, b.Bottom, b.Left, b.Right);
    });
    for (const TXlsCellRange& m : merged)
      // The list answers 1-based ranges.
      out += "merge " + std::to_string(m.Top - 1) + " " + std::to_string(m.Bottom) + " " + std::to_string(m.Left - 1) +
             " " + std::to_string(m.Right) + "\n";
  }
  return out;
}

// xlrd reads the same bytes we loaded and finds the same sheets, cells and
// merged ranges.
TEST(WorkbookLoad, XlrdReadsWhatWasLoaded) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd"))
    GTEST_SKIP() << "python3 with xlrd not available";
  std::unique_ptr<TWorkbook> source = BuildBook();
  const std::vector<uint8_t> bytes = Save(*source);
  std::unique_ptr<TWorkbook> book = Load(bytes);
  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_load", bytes, text));
  EXPECT_EQ(Describe(*book), text);
}

TEST(WorkbookLoad, MacroAndDialogSheetsKeepTheirKind) {
  TStream st;
  st.Globals({"Macro", "Dialog"});
  st.Rec(Xlr::BOF, Bof(0x0040)).Rec(0x0061, Word(0)).Rec(Xlr::EOF_);
  st.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::WSBOOL, Word(0x0010)).Rec(Xlr::EOF_);
  std::unique_ptr<TWorkbook> book = Load(st.Bytes);
  ASSERT_EQ(book->Sheets().Count(), 2);
  EXPECT_EQ(book->SheetType(0), TSheetType::Macro);
  EXPECT_TRUE(book->Sheets().Item(0).Get_International());
  EXPECT_TRUE(book->Sheets().Item(0).Cells->IsMacro);
  EXPECT_EQ(book->SheetType(1), TSheetType::Dialog);
  EXPECT_FALSE(book->Sheets().Item(1).Columns->AllowStandardWidth);

  // Both write their kind back: INTL after the macro sheet's BOF.
  std::unique_ptr<TWorkbook> again = Load(Save(*book));
  EXPECT_EQ(again->SheetType(0), TSheetType::Macro);
  EXPECT_TRUE(again->Sheets().Item(0).Get_International());
  EXPECT_EQ(again->SheetType(1), TSheetType::Dialog);
}

TEST(WorkbookLoad, UnsupportedSubstreamIsCarriedByteForByte) {
  TStream sheet;
  sheet.Rec(Xlr::BOF, Bof(0x0006)).Rec(0x0123, {1, 2, 3});
  // A nested substream inside it, closed by its own EOF.
  sheet.Rec(Xlr::BOF, Bof(0x0020)).Rec(0x1001, Word(0)).Rec(Xlr::EOF_);
  sheet.Rec(0x0124, {}).Rec(Xlr::EOF_);
  TStream st;
  st.Globals({"Module"});
  st.Bytes.insert(st.Bytes.end(), sheet.Bytes.begin(), sheet.Bytes.end());

  std::unique_ptr<TWorkbook> book = Load(st.Bytes);
  ASSERT_EQ(book->Sheets().Count(), 1);
  EXPECT_EQ(book->SheetType(0), TSheetType::Other);
  TPositionStream out;
  TSaveData saveData;
  TSheet& s = book->Sheets().Item(0);
  // The BOF is written as this library writes BOFs; everything behind it
  // comes back as read.
  TXlsRecordWriter::SaveSheet(s, out, saveData, TXlsCellRange::Null());
  const std::vector<uint8_t> tail(sheet.Bytes.begin() + 20, sheet.Bytes.end());
  ASSERT_GE(out.Bytes.size(), 20u);
  EXPECT_EQ(std::vector<uint8_t>(out.Bytes.begin() + 20, out.Bytes.end()), tail);
  EXPECT_EQ(TXlsRecordWriter::SheetSize(s, saveData, TXlsCellRange::Null()), int64_t(out.Bytes.size()));
}

// --- Where records go ---

TEST(WorkbookLoad, TextCellsBecomeSharedStrings) {
  TStream st;
  st.Globals({"S"});
  st.Rec(Xlr::BOF, Bof(0x0010));
  // LABEL with a 16-bit count and compressed characters; RSTRING with one run.
  st.Rec(Xlr::LABEL, Cat({CellHead(0, 0, 0), Word(2), {0}, {'h', 'i'}}));
  st.Rec(Xlr::RSTRING, Cat({CellHead(1, 0, 0), Word(2), {0}, {'h', 'i'}, Word(1), Word(0), Word(0)}));
  st.Rec(Xlr::MULRK, Cat({Word(2), Word(1), Word(0), {0x02, 0, 0, 0}, Word(0), {0x06, 0, 0, 0}, Word(2)}));
  st.Rec(Xlr::MULBLANK, Cat({Word(3), Word(0), Word(0), Word(0), Word(1)}));
  st.Rec(Xlr::EOF_);
  std::unique_ptr<TWorkbook> book = Load(st.Bytes);
  TCellList& cells = *book->Sheets().Item(0).Cells;
  EXPECT_EQ(cells.GetValue(0, 0), TCellValue(u"hi"));
  ASSERT_NE(cells.GetCell(0, 0).Get_AsLabel(), nullptr);
  ASSERT_NE(cells.GetCell(1, 0).Get_AsLabel(), nullptr);
  EXPECT_EQ(cells.GetValue(1, 0).ToSimpleString(), u"hi");
  EXPECT_EQ(cells.GetValue(2, 1), TCellValue(0.0));
  EXPECT_EQ(cells.GetValue(2, 2), TCellValue(1.0));
  EXPECT_TRUE(cells.GetCell(3, 0).Get_IsBlank());
  EXPECT_TRUE(cells.GetCell(3, 1).Get_IsBlank());
}

TEST(WorkbookLoad, GlobalsAndSheetSettingsReachTheirParts) {
  TStream st;
  st.Rec(Xlr::BOF, Bof(0x0005));
  st.Rec(Xlr::WINDOW1, TBytes(18, 0)).Rec(Xlr::WINDOW1, TBytes(18, 0));
  st.Rec(Xlr::PRECISION, Word(1)).Rec(0x0060);
  st.Rec(Xlr::INTERFACEHDR, Word(1200)).Rec(0x00C1, Word(0)).Rec(Xlr::INTERFACEEND);
  st.Rec(Xlr::BOUNDSHEET, BoundSheet("S"));
  st.Rec(Xlr::EOF_);
  st.Rec(Xlr::BOF, Bof(0x0010));
  st.Rec(Xlr::DEFCOLWIDTH, Word(12));
  // Two views: the second WINDOW2 opens the second window, and the PANE
  // and SCL behind each go to that window.
  TBytes window2 = Cat({Word(0x06B6), Word(0), Word(0), Word(0), Word(0), Word(0), Word(0), TBytes(4, 0)});
  st.Rec(Xlr::WINDOW2, window2).Rec(Xlr::SCL, Cat({Word(3), Word(2)}));
  st.Rec(Xlr::WINDOW2, window2).Rec(Xlr::SCL, Cat({Word(1), Word(2)}));
  st.Rec(Xlr::PROTECT, Word(1)).Rec(Xlr::REFMODE, Word(0)).Rec(Xlr::CALCCOUNT, Word(7)).Rec(Xlr::EOF_);
  std::unique_ptr<TWorkbook> book = Load(st.Bytes);
  const TWorkbookGlobals& g = book->Globals();
  EXPECT_FALSE(g.PrecisionAsDisplayed);  // the value 1 means full precision
  EXPECT_TRUE(g.IsXltTemplate);
  EXPECT_TRUE(book->Get_R1C1());  // REFMODE 0 in the sheet
  EXPECT_EQ(g.CalcOptions.CalcCount, 7);
  EXPECT_EQ(g.Window1.size(), 2u);
  EXPECT_EQ(g.FileEncryption->InterfaceHdr.Count(), 3);
  EXPECT_FALSE(g.LoadingInterfaceHdr);
  TSheet& s = book->Sheets().Item(0);
  EXPECT_EQ(s.Columns->DefColWidthChars, 12);
  ASSERT_EQ(s.Windows->Window.size(), 2u);
  EXPECT_EQ(s.Windows->GetZoom(0), 150);
  EXPECT_EQ(s.Windows->GetZoom(1), 50);
  EXPECT_TRUE(s.SheetProtection->Protect->Get_Protected());
  // Required records were made for what the stream lacked.
  EXPECT_TRUE(s.SheetGlobals->Guts);
  EXPECT_TRUE(s.SheetGlobals->DefRowHeight);
}

TEST(WorkbookLoad, HyperlinksKeepTheirTooltipsAndReferencesTheirBooks) {
  std::unique_ptr<TWorkbook> source = BuildBook();
  TSheet& s = source->Sheets().Item(0);
  s.HLinks->Add(THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0),
                                        THyperLink::Create(THyperLinkType::URL, u"http://example.com/", u"site", u"",
                                                           u"", u"go there")));
  TReferences& refs = *source->Globals().References;
  const int32_t local = refs.AddSheet(2, 1);
  std::unique_ptr<TWorkbook> book = Load(Save(*source));
  TSheet& loaded = book->Sheets().Item(0);
  ASSERT_EQ(loaded.HLinks->Count(), 1);
  const THyperLink link = loaded.HLinks->Item(0)->GetProperties(u"");
  EXPECT_EQ(link.FText, u"http://example.com/");
  EXPECT_EQ(link.FHint, u"go there");
  EXPECT_EQ(book->Globals().References->AddSheet(2, 1), local);  // found, not added again
}

// A custom view's settings go to the view and a chart embedded in the sheet
// is carried as read: they change none of the sheet's own settings and do
// not end the sheet early.
TEST(WorkbookLoad, CustomViewsAndEmbeddedSubstreamsAreKeptApart) {
  TStream st;
  st.Globals({"S"});
  st.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::LEFTMARGIN, Cat({TBytes(6, 0), {0xF0, 0x3F}}));
  st.Rec(0x01AA, TBytes(64, 1)).Rec(Xlr::LEFTMARGIN, Cat({TBytes(7, 0), {0x40}})).Rec(0x01AB, Word(0));
  st.Rec(Xlr::BOF, Bof(0x0020)).Rec(0x1001, Word(0)).Rec(Xlr::EOF_);
  st.Rec(Xlr::GRIDSET, Word(0)).Rec(Xlr::EOF_);
  std::unique_ptr<TWorkbook> book = Load(st.Bytes);
  TSheet& s = book->Sheets().Item(0);
  EXPECT_EQ(s.PageSetup->LeftMargin, 1.0);
  EXPECT_FALSE(s.SheetGlobals->GridSet);  // read after the chart: the sheet went on
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < s.FutureRecords.Count(); ++i) ids.push_back(s.FutureRecords[i]->GetId());
  EXPECT_EQ(ids, (std::vector<int32_t>{Xlr::BOF, 0x1001, Xlr::EOF_}));
  ASSERT_EQ(s.CustomViews->Count(), 1);
  EXPECT_EQ((*s.CustomViews)[0].Setup->LeftMargin, 2.0);
}

// Records the sheet only carries are written back at their own places of
// the section (not all at its end), and only by the sheet kinds that have
// such a place: in the others they stay carried, never lost.
TEST(WorkbookLoad, CarriedSheetRecordsGoBackToTheirPlaces) {
  const std::vector<uint16_t> carried = {0x00E9, 0x0418, 0x015F, 0x0872, 0x0801, 0x013F, 0x0868};
  TStream st;
  st.Globals({"Work", "Macro"});
  for (uint16_t type : {uint16_t(0x0010), uint16_t(0x0040)}) {
    st.Rec(Xlr::BOF, Bof(type));
    for (uint16_t id : carried) st.Rec(id, TBytes{uint8_t(id), 7});
    st.Rec(Xlr::EOF_);
  }
  std::unique_ptr<TWorkbook> book = Load(st.Bytes);
  const TSheet& work = book->Sheets().Item(0);
  EXPECT_NE(work.BgPic, nullptr);
  EXPECT_NE(work.LRng, nullptr);
  EXPECT_EQ((std::vector<int32_t>{work.BigNames.Count(), work.RRSort.Count(), work.WebPub.Count(),
                                  work.Feat.Count(), work.Feat11.Count(), work.FutureRecords.Count()}),
            (std::vector<int32_t>{1, 1, 1, 1, 1, 0}));
  const TSheet& macro = book->Sheets().Item(1);
  EXPECT_EQ(macro.LRng, nullptr);
  EXPECT_EQ(macro.WebPub.Count(), 0);
  EXPECT_EQ(macro.FutureRecords.Count(), 2) << "LABELRANGES and WEBPUB stay carried";

  // The sections as written: each record once, in the writer's order.
  std::vector<std::vector<uint16_t>> sections;
  for (const auto& [id, data] : SplitRecords(Save(*book))) {
    if (id == Xlr::BOF) sections.emplace_back();
    if (std::find(carried.begin(), carried.end(), id) != carried.end()) sections.back().push_back(id);
  }
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[1], (std::vector<uint16_t>{0x00E9, 0x0418, 0x013F, 0x015F, 0x0801, 0x0868, 0x0872}));
  EXPECT_EQ(sections[2], (std::vector<uint16_t>{0x00E9, 0x0418, 0x013F, 0x0868, 0x0872, 0x015F, 0x0801}));
}

TEST(WorkbookLoad, HyperlinkTooltipNeedsItsHyperlink) {
  TStream st;
  st.Globals({"S"});
  st.Rec(Xlr::BOF, Bof(0x0010));
  const TBytes tip = Cat({Word(0x0800), Word(0), Word(0), Word(0), Word(0), {'a', 0, 0, 0}});
  st.Rec(0x0800, tip);
  st.Rec(Xlr::EOF_);
  EXPECT_EQ(XlsErrorOf([&] { Load(st.Bytes); }), TXlsErr::ErrExcelInvalid);

  // Right after its HLINK it is taken; with a record in between it is not.
  TPositionStream link;
  TSaveData saveData;
  THLinkRecord::CreateNew(TXlsCellRange::Create(0, 0, 0, 0),
                          THyperLink::Create(THyperLinkType::URL, u"http://a/", u"", u"", u""))
      ->SaveToStream(link, saveData);
  const TBytes hlink = SplitRecords(link.Bytes).at(0).second;
  TStream good;
  good.Globals({"S"});
  good.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::HLINK, hlink).Rec(0x0800, tip).Rec(Xlr::EOF_);
  EXPECT_EQ(Load(good.Bytes)->Sheets().Item(0).HLinks->Item(0)->GetProperties(u"").FHint, u"a");
  TStream apart;
  apart.Globals({"S"});
  apart.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::HLINK, hlink).Rec(Xlr::GRIDSET, Word(1)).Rec(0x0800, tip).Rec(Xlr::EOF_);
  EXPECT_EQ(XlsErrorOf([&] { Load(apart.Bytes); }), TXlsErr::ErrExcelInvalid);
}

// An allow-edit range whose FEAT record goes on in a CONTINUE record is
// read whole; a second range with the same title is dropped and the load
// goes on.
TEST(WorkbookLoad, ProtectedRangesAcrossContinueAndRepeatedTitles) {
  TProtectedRange range;
  range.Name = u"Answers";
  range.Ranges = {TXlsCellRange::Create(1, 2, 10, 3)};
  TPositionStream saved;
  TSheetProtectUserRangesRecord::SaveRecord(saved, range);
  const TBytes data = SplitRecords(saved.Bytes).at(0).second;
  TStream st;
  st.Globals({"S"});
  st.Rec(Xlr::BOF, Bof(0x0010));
  st.Rec(Xlr::FEAT, TBytes(data.begin(), data.begin() + 30)).Rec(Xlr::CONTINUE, TBytes(data.begin() + 30, data.end()));
  range.Ranges = {TXlsCellRange::Create(20, 0, 20, 0)};
  TPositionStream again;
  TSheetProtectUserRangesRecord::SaveRecord(again, range);
  st.Rec(Xlr::FEAT, SplitRecords(again.Bytes).at(0).second);
  st.Rec(Xlr::EOF_);
  std::unique_ptr<TWorkbook> book = Load(st.Bytes);
  const TProtectedRangeList& list = *book->Sheets().Item(0).SheetProtection->ProtectedRanges;
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0).Name, u"Answers");
  ASSERT_EQ(list.Item(0).Ranges.size(), 1u);
  EXPECT_EQ(list.Item(0).Ranges[0], TXlsCellRange::Create(1, 2, 10, 3));
}

// Merged ranges: a record whose count claims more ranges than it holds is
// refused; a reversed range, which no sound file holds, is dropped.
TEST(WorkbookLoad, MergedCellRecordsAreChecked) {
  const auto sheetWith = [](const TBytes& mergeData) {
    TStream st;
    st.Globals({"S"});
    st.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::MERGECELLS, mergeData).Rec(Xlr::EOF_);
    return st.Bytes;
  };
  std::unique_ptr<TWorkbook> book =
      Load(sheetWith(Cat({Word(2), Word(1), Word(3), Word(0), Word(2), Word(5), Word(4), Word(0), Word(0)})));
  TSheet& s = book->Sheets().Item(0);
  ASSERT_EQ(s.CellMergedListCount(), 1);
  EXPECT_EQ(s.CellMergedBounds(2, 1), TXlsCellRange::Create(1, 0, 3, 2));
  EXPECT_EQ(XlsErrorOf([&] { Load(sheetWith(Cat({Word(5), Word(1), Word(3), Word(0), Word(2)}))); }),
            TXlsErr::ErrExcelInvalid);
}

TEST(WorkbookLoad, SectionsAfterTheDeclaredSheetsAreNotRead) {
  TStream st;
  st.Globals({"A", "B", "C"});
  for (int i = 0; i < 4; ++i) st.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_);
  EXPECT_EQ(Load(st.Bytes)->Sheets().Count(), 3);

  // An EOF between sections is skipped.
  TStream extraEof;
  extraEof.Globals({"A"});
  extraEof.Rec(Xlr::EOF_).Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_);
  EXPECT_EQ(Load(extraEof.Bytes)->Sheets().Count(), 1);
}

// FORMULA cells with what follows them: the STRING of a text result, the
// ARRAY behind an array formula, and the tokens of a shared block (SHRFMLA)
// for the first cell and for every later cell that points at the block.
TEST(WorkbookLoad, FormulaRecordsGetTheirStringsArraysAndSharedTokens) {
  testing_support::TTestBiff8Converter converter;
  const TBytes number15 = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  const TBytes text = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  const TBytes a1Plus2 = {0x44, 0, 0, 0x00, 0xC0, 0x1E, 2, 0, 0x03};
  const auto formula = [](uint16_t row, uint16_t col, const TBytes& result, uint16_t options, const TBytes& tokens) {
    return Cat({CellHead(row, col, 0), result, Word(options), TBytes(4, 0), Word(uint16_t(tokens.size())), tokens});
  };
  // The block B3:B4 whose first cell is B3: =A3*2 relative to each cell.
  const TBytes pointer = {0x01, 2, 0, 1, 0};
  const TBytes shared = Cat({{2, 0, 3, 0, 1, 1, 0, 2}, Word(9), {0x4C, 0, 0, 0xFF, 0xC0, 0x1E, 2, 0, 0x05}});
  TStream st;
  st.Globals({"S"});
  st.Rec(Xlr::BOF, Bof(0x0010));
  st.Rec(Xlr::FORMULA, formula(0, 1, number15, 0, a1Plus2));
  st.Rec(Xlr::FORMULA, formula(1, 1, text, 0, a1Plus2)).Rec(Xlr::STRING, Cat({Word(2), {0}, {'o', 'k'}}));
  st.Rec(Xlr::FORMULA, formula(2, 1, number15, 0x08, pointer)).Rec(Xlr::SHRFMLA, shared);
  st.Rec(Xlr::FORMULA, formula(3, 1, number15, 0x08, pointer));
  st.Rec(0x0406, formula(4, 1, number15, 0, a1Plus2));  // the older id of the same record
  st.Rec(Xlr::EOF_);
  std::unique_ptr<TWorkbook> book = Load(st.Bytes);
  TCellList& cells = *book->Sheets().Item(0).Cells;
  const auto formulaAt = [&](int32_t row) { return dynamic_cast<TFormulaRecord*>(cells.GetCell(row, 1).Get_AsCell()); };
  ASSERT_NE(formulaAt(0), nullptr);
  EXPECT_DOUBLE_EQ(formulaAt(0)->FormulaValue().AsNumber(), 1.5);
  EXPECT_EQ(formulaAt(0)->GetData()->Count(), 3);
  ASSERT_NE(formulaAt(1), nullptr);
  EXPECT_EQ(TCellValue(formulaAt(1)->FormulaValue()), TCellValue(u"ok"));
  for (int32_t row : {2, 3}) {
    SCOPED_TRACE(row);
    ASSERT_NE(formulaAt(row), nullptr);
    uint64_t key = 0;
    EXPECT_FALSE(formulaAt(row)->IsExp(key));  // the pointer was replaced by the block's tokens
    EXPECT_EQ(formulaAt(row)->GetData()->Count(), 3);
  }
  ASSERT_NE(formulaAt(4), nullptr);
  EXPECT_DOUBLE_EQ(formulaAt(4)->FormulaValue().AsNumber(), 1.5);
  EXPECT_EQ(formulaAt(4)->GetData()->Count(), 3);

  // Without a FORMULA before it, a SHRFMLA, ARRAY, TABLE or STRING is refused.
  for (uint16_t id : {Xlr::SHRFMLA, Xlr::ARRAY, Xlr::TABLE, Xlr::STRING}) {
    TStream lone;
    lone.Globals({"S"});
    lone.Rec(Xlr::BOF, Bof(0x0010)).Rec(id, shared).Rec(Xlr::EOF_);
    EXPECT_EQ(XlsErrorOf([&] { Load(lone.Bytes); }), TXlsErr::ErrExcelInvalid) << id;
  }
}

// A NAME body with an 8-bit name and formula bytes; itab 0 is the workbook.
TBytes NameBody(uint16_t options, const std::string& name, uint16_t itab, const TBytes& formula) {
  TBytes d = Cat({Word(options), {0, uint8_t(name.size())}, Word(uint16_t(formula.size())), Word(0), Word(itab),
                  {0, 0, 0, 0}, {0}});
  d.insert(d.end(), name.begin(), name.end());
  d.insert(d.end(), formula.begin(), formula.end());
  return d;
}

TEST(WorkbookLoad, NamesAndTheirCommentsGoToTheNameListAndSaveByteForByte) {
  testing_support::TTestBiff8Converter converter;
  const TBytes five = NameBody(0, "Five", 0, {0x1E, 5, 0});
  const TBytes local = NameBody(0x0001, "Local", 2, {0x1E, 7, 0, 0x1E, 1, 0, 0x03});
  const TBytes printArea = NameBody(0x0020, std::string(1, '\x06'), 1, {0x1E, 2, 0});
  const TBytes empty = NameBody(0, "Empty", 0, {});
  const TBytes comment = Cat({Word(0x0894), TBytes(10, 0), Word(4), Word(7), {0}, {'F', 'i', 'v', 'e'}, {0},
                              {'t', 'h', 'e', ' ', 's', 'u', 'm'}});
  TStream st;
  st.Rec(Xlr::BOF, Bof(0x0005)).Rec(Xlr::BOUNDSHEET, BoundSheet("A")).Rec(Xlr::BOUNDSHEET, BoundSheet("B"));
  st.Rec(Xlr::NAME, five).Rec(Xlr::NAME, local).Rec(Xlr::NAME, printArea).Rec(Xlr::NAME, empty);
  st.Rec(0x0894, comment).Rec(Xlr::EOF_);
  for (int32_t i = 0; i < 2; ++i) st.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_);
  std::unique_ptr<TWorkbook> book = Load(st.Bytes);

  TNameRecordList& names = book->Names();
  ASSERT_EQ(names.Count(), 4);
  EXPECT_EQ(names.Item(0).Name, u"Five");
  EXPECT_EQ(names.Item(0).RangeSheet, -1);
  EXPECT_EQ(names.Item(0).Comment, u"the sum");
  EXPECT_EQ(names.Item(0).FormulaData()->Count(), 1);
  EXPECT_EQ(names.Item(1).RangeSheet, 1);
  EXPECT_EQ(names.Item(1).OptionFlags, 0x0001);
  EXPECT_EQ(names.Item(1).FormulaData()->Count(), 3);
  EXPECT_EQ(names.Item(2).Name, UString(1, char16_t(6)));
  EXPECT_EQ(names.GetNamePos(0, UString(1, char16_t(6))), 2);
  EXPECT_FALSE(names.Item(3).HasFormulaData());
  EXPECT_FALSE(book->Globals().FutureRecords.Count() > 0);

  // The NAME records, and the comment behind the name it belongs to; the
  // name without a definition that nothing uses goes before the save.
  std::vector<std::pair<uint16_t, TBytes>> written;
  for (const auto& r : SplitRecords(Save(*book)))
    if (r.first == Xlr::NAME || r.first == 0x0894) written.push_back(r);
  const std::vector<std::pair<uint16_t, TBytes>> expected = {
      {Xlr::NAME, five}, {0x0894, comment}, {Xlr::NAME, local}, {Xlr::NAME, printArea}};
  EXPECT_EQ(written, expected);

  // A NAME whose formula runs past its record, or local to a sheet the
  // workbook does not have, is refused.
  TBytes cut = five;
  cut[4] = 9;
  for (const TBytes& name : {cut, NameBody(0, "Far", 2, {0x1E, 5, 0})}) {
    TStream bad;
    bad.Rec(Xlr::BOF, Bof(0x0005)).Rec(Xlr::BOUNDSHEET, BoundSheet("A")).Rec(Xlr::NAME, name).Rec(Xlr::EOF_);
    bad.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_);
    EXPECT_EQ(XlsErrorOf([&] { Load(bad.Bytes); }), TXlsErr::ErrExcelInvalid);
  }
}

// --- Malformed streams ---

TEST(WorkbookLoad, MalformedStreamsAreRefused) {
  const auto withSheet = [](const std::function<void(TStream&)>& body) {
    TStream st;
    st.Globals({"S"});
    st.Rec(Xlr::BOF, Bof(0x0010));
    body(st);
    return st.Bytes;
  };
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TXlsErr Error;
  };
  std::vector<TCase> cases;
  cases.push_back({"empty stream", {}, TXlsErr::ErrExcelInvalid});
  cases.push_back({"no BOF first", TStream().Rec(Xlr::NUMBER, TBytes(14, 0)).Bytes, TXlsErr::ErrExcelInvalid});
  cases.push_back({"sheet before the globals", TStream().Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_).Bytes,
                   TXlsErr::ErrExcelInvalid});
  // A stream that ends without an EOF reads as if one followed: the globals
  // close, and the sheet they declare is missing.
  cases.push_back({"globals never closed",
                   TStream().Rec(Xlr::BOF, Bof(0x0005)).Rec(Xlr::BOUNDSHEET, BoundSheet("A")).Bytes,
                   TXlsErr::ErrExcelInvalid});
  cases.push_back({"declared sheet missing", TStream().Globals({"A", "B"}).Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_).Bytes,
                   TXlsErr::ErrExcelInvalid});
  cases.push_back({"short NUMBER", withSheet([](TStream& s) { s.Rec(Xlr::NUMBER, TBytes(10, 0)).Rec(Xlr::EOF_); }),
                   TXlsErr::ErrExcelInvalid});
  cases.push_back({"short cell head", withSheet([](TStream& s) { s.Rec(Xlr::BLANK, TBytes(3, 0)).Rec(Xlr::EOF_); }),
                   TXlsErr::ErrExcelInvalid});
  cases.push_back({"LABELSST past the table",
                   withSheet([](TStream& s) { s.Rec(Xlr::LABELSST, Cat({CellHead(0, 0, 0), {5, 0, 0, 0}})).Rec(Xlr::EOF_); }),
                   TXlsErr::ErrExcelInvalid});
  cases.push_back({"column past the sheet",
                   withSheet([](TStream& s) { s.Rec(Xlr::BLANK, CellHead(0, 0x7FFF, 0)).Rec(Xlr::EOF_); }),
                   TXlsErr::ErrExcelInvalid});
  cases.push_back({"encrypted", TStream().Rec(Xlr::BOF, Bof(0x0005)).Rec(Xlr::FILEPASS, TBytes(6, 0)).Rec(Xlr::EOF_).Bytes,
                   TXlsErr::ErrNotSupportedEncryption});
  {
    // A record whose stated length runs past the end of the stream.
    std::vector<uint8_t> cut = withSheet([](TStream& s) { s.Rec(Xlr::NUMBER, TBytes(14, 0)).Rec(Xlr::EOF_); });
    cut.resize(cut.size() - 10);
    cases.push_back({"record cut short", cut, TXlsErr::ErrEofReached});
  }
  {
    // A stated length larger than any record may hold.
    TStream st;
    st.Globals({"S"});
    st.Bytes.insert(st.Bytes.end(), {0x09, 0x08, 0xFF, 0xFF});
    st.Bytes.resize(st.Bytes.size() + 0xFFFF);
    cases.push_back({"oversized record", st.Bytes, TXlsErr::ErrExcelInvalid});
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(XlsErrorOf([&] { Load(c.Bytes); }), c.Error);
  }
  // The last sheet cut before its EOF keeps what it read.
  std::unique_ptr<TWorkbook> cut = Load(withSheet([](TStream& s) { s.Rec(Xlr::BLANK, CellHead(0, 0, 0)); }));
  ASSERT_EQ(cut->Sheets().Count(), 1);
  EXPECT_NE(cut->Sheets().Item(0).Cells->CellsAt(0), nullptr);
}

TEST(WorkbookLoad, EmptySheetsHaveTheirRequiredRecords) {
  TWorkbook book(nullptr);
  book.Globals().EnsureRequiredRecords(true);
  book.AddEmptySheets(2);
  book.AddEmptySheets(1);  // nothing: the list already holds more
  ASSERT_EQ(book.Sheets().Count(), 2);
  TSheet& s = book.Sheets().Item(1);
  EXPECT_EQ(s.sBOF->BOFType(), 0x0010);
  EXPECT_TRUE(s.sEOF);
  EXPECT_EQ(s.Windows->Window.size(), 1u);
  EXPECT_TRUE(s.SheetGlobals->Guts);
  EXPECT_TRUE(s.SheetGlobals->DefRowHeight);
  EXPECT_TRUE(s.SheetGlobals->GridSet);
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;  // the stream builders
using testing_support::TStream;

// The autofilter's records read into the sheet's sort and filter state and
// written back in their place, before the cells.
TEST(WorkbookLoad, SortAndFilterRecordsReachTheSheetsOneAutoFilter) {
  const TBytes criteria = {0, 0, 0x00, 0x00, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  const TBytes sortData = Cat({TBytes(12, 0), Word(0x0010), TBytes{7, 7}});  // of the autofilter kind
  const TBytes tableSort = Cat({TBytes(12, 0), Word(0x0008)});             // of a table
  TStream st;
  st.Globals({"S"});
  st.Rec(Xlr::BOF, Bof(0x0010));
  st.Rec(Xlr::NUMBER, Cat({CellHead(0, 0, 15), TBytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}}));
  st.Rec(Xlr::FILTERMODE).Rec(Xlr::AUTOFILTERINFO, Word(3)).Rec(Xlr::AUTOFILTER, criteria);
  st.Rec(0x0895, sortData).Rec(0x0895, tableSort).Rec(Xlr::EOF_);
  std::unique_ptr<TWorkbook> book = Load(st.Bytes);
  TSheet& s = book->Sheets().Item(0);
  const TSortAndFilter& sf = *s.SortAndFilter;
  EXPECT_TRUE(sf.FilterMode);
  EXPECT_EQ(sf.AutoFilter->AutoFilterInfo, 3);
  ASSERT_EQ(sf.AutoFilter->Filters.Count(), 1);
  EXPECT_EQ(sf.AutoFilter->Sort12.Count(), 1);
  EXPECT_EQ(s.Feat11.Count(), 1) << "a table's sort state stays with the tables' records";
  EXPECT_EQ(s.FutureRecords.Count(), 0);

  const std::vector<uint8_t> saved = Save(*book);
  std::unique_ptr<TWorkbook> again = Load(saved);
  const TSortAndFilter& back = *again->Sheets().Item(0).SortAndFilter;
  EXPECT_TRUE(back.FilterMode);
  EXPECT_EQ(back.AutoFilter->AutoFilterInfo, 3);
  ASSERT_EQ(back.AutoFilter->Filters.Count(), 1);
  EXPECT_EQ(static_cast<const TxBaseRecord*>(back.AutoFilter->Filters.Item(0))->Data, criteria);
  // In the sheet section they come before DIMENSIONS, in the state's order.
  std::vector<uint16_t> ids;
  bool inSheet = false;
  for (const auto& [id, data] : SplitRecords(saved)) {
    if (id == Xlr::BOF) inSheet = data.size() > 2 && data[2] == 0x10;
    if (inSheet && (id == Xlr::FILTERMODE || id == Xlr::AUTOFILTERINFO || id == Xlr::AUTOFILTER || id == 0x0895 ||
                    id == Xlr::DIMENSIONS))
      ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{Xlr::FILTERMODE, Xlr::AUTOFILTERINFO, Xlr::AUTOFILTER, 0x0895,
                                        Xlr::DIMENSIONS, 0x0895}));
}

} }  // namespace
}  // namespace dedodiv
