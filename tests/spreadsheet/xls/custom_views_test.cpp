// Custom views of .xls sheets: read into the sheet's views with their
// selection, page breaks, print settings and autofilter, written back right
// after the sheet's windows, found by their GUID, copied with their sheet and
// left alone by range operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/autofilter.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/windows.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/mem_ole2.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<uint8_t> Corpus(const std::string& name) {
  std::ifstream f(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct TRecord {
  uint16_t Id;
  std::vector<uint8_t> Body;
  friend bool operator<(const TRecord& a, const TRecord& b) {
    return a.Id != b.Id ? a.Id < b.Id : a.Body < b.Body;
  }
  friend bool operator==(const TRecord& a, const TRecord& b) { return a.Id == b.Id && a.Body == b.Body; }
};

// The records of the workbook stream in order.
std::vector<TRecord> Records(const std::vector<uint8_t>& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  std::vector<TRecord> out;
  while (ole.Position() + 4 <= ole.Length()) {
    uint8_t h[4];
    ole.Read(h, 4);
    TRecord r{uint16_t(h[0] | h[1] << 8), std::vector<uint8_t>(size_t(h[2] | h[3] << 8))};
    if (!r.Body.empty()) ole.Read(r.Body.data(), int32_t(r.Body.size()));
    out.push_back(std::move(r));
  }
  return out;
}

// Each view's records between USERSVIEWBEGIN and USERSVIEWEND, sorted (the
// writer puts them in its fixed order), keyed by view number. HEADERFOOTER
// records are left out: a file may put those of its views after the views,
// the writer puts each in its view.
std::vector<std::vector<TRecord>> ViewBlocks(const std::vector<TRecord>& records) {
  std::vector<std::vector<TRecord>> views;
  bool inside = false;
  for (const TRecord& r : records) {
    if (r.Id == 0x01AA) {
      views.emplace_back();
      inside = true;
    }
    if (inside && r.Id != 0x089C) views.back().push_back(r);
    if (r.Id == 0x01AB) inside = false;
  }
  for (auto& v : views) std::sort(v.begin(), v.end());
  return views;
}

// Every HEADERFOOTER record of the stream, sorted.
std::vector<TRecord> HeaderFooters(const std::vector<TRecord>& records) {
  std::vector<TRecord> out;
  std::copy_if(records.begin(), records.end(), std::back_inserter(out),
               [](const TRecord& r) { return r.Id == 0x089C; });
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CustomViews, CorpusViewsComeBackRecordForRecordAfterTheWindows) {
  for (const char* name : {"29982.xls", "49931.xls", "50939.xls"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Corpus(name);
    ASSERT_FALSE(bytes.empty());
    DAziZada xls;
    auto in = TMemoryStream_Create(bytes);
    xls.Open(*in, TFileFormats::Xls);
    int32_t views = 0;
    for (int32_t i = 0; i < xls.Workbook().Sheets().Count(); ++i)
      views += xls.Workbook().Sheets().Item(i).CustomViews->Count();
    const std::vector<TRecord> before = Records(bytes);
    EXPECT_EQ(size_t(views), ViewBlocks(before).size());

    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    const std::vector<TRecord> after = Records(out.Data());
    EXPECT_EQ(ViewBlocks(after), ViewBlocks(before));
    EXPECT_EQ(HeaderFooters(after), HeaderFooters(before));
    // Every view block follows the window records of its sheet or another view.
    for (size_t i = 1; i < after.size(); ++i) {
      if (after[i].Id != 0x01AA) continue;
      const uint16_t prev = after[i - 1].Id;
      EXPECT_TRUE(prev == 0x023E || prev == 0x00A0 || prev == 0x0041 || prev == 0x001D || prev == 0x088B ||
                  prev == 0x01AB)
          << std::hex << prev;
    }
  }
}

TEST(CustomViews, RowsInsertedAndSheetsCopiedLeaveViewsAsRead) {
  const std::vector<uint8_t> bytes = Corpus("49931.xls");
  DAziZada xls;
  auto in = TMemoryStream_Create(bytes);
  xls.Open(*in, TFileFormats::Xls);
  int32_t sheet = 0;
  while (xls.Workbook().Sheets().Item(sheet).CustomViews->Count() == 0) ++sheet;
  TSheet& s = xls.Workbook().Sheets().Item(sheet);
  const TGUID guid = (*s.CustomViews)[0].Guid();
  const auto selection = (*s.CustomViews)[0].Selection->GetSelection(3);

  xls.Set_ActiveSheet(sheet + 1);
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 3, 256), 1, 1, 1, TZozInsertMode::ShiftRowDown,
                         TRangeCopyMode::None);
  ASSERT_NE(s.CustomViews->Find(guid), nullptr);
  EXPECT_EQ(s.CustomViews->Find(guid)->Selection->GetSelection(3), selection);

  xls.InsertAndCopySheets(sheet + 1, sheet + 2, 1);
  TSheet& copy = xls.Workbook().Sheets().Item(sheet + 1);
  ASSERT_EQ(copy.CustomViews->Count(), s.CustomViews->Count());
  TCustomView* copied = copy.CustomViews->Find(guid);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, s.CustomViews->Find(guid));
  EXPECT_EQ(copied->Selection->GetSelection(3), selection);
  EXPECT_EQ(copy.GetCustomViewSetup(guid), copied->Setup.get());
}

// USERSVIEWBEGIN body: the GUID in the first 16 bytes, the rest zero.
std::unique_ptr<TUserSViewBeginRecord> ViewRecord(uint8_t first) {
  TBytes data(64, 0);
  data[0] = first;
  return std::make_unique<TUserSViewBeginRecord>(0x01AA, data);
}

TEST(CustomViews, LookupsByGuid) {
  DAziZada xls;
  xls.NewFile(1);
  TSheet& s = xls.Workbook().Sheets().Item(0);
  // No views: the empty id is the sheet's own settings, another id none.
  EXPECT_EQ(s.GetCustomViewSetup(TGUID()), s.PageSetup.get());
  EXPECT_EQ(s.GetCustomViewAutoFilter(TGUID()), s.SortAndFilter->AutoFilter.get());
  TGUID other;
  other.D1 = 7;
  EXPECT_EQ(s.GetCustomViewSetup(other), nullptr);
  EXPECT_EQ(s.GetCustomViewAutoFilter(other), nullptr);

  // Two views with one id: both stay, the lookup finds the later.
  TCustomView& first = s.CustomViews->Add(ViewRecord(7));
  TCustomView& second = s.CustomViews->Add(ViewRecord(7));
  EXPECT_EQ(s.CustomViews->Count(), 2);
  EXPECT_EQ(s.GetCustomViewSetup(other), second.Setup.get());
  EXPECT_EQ(s.GetCustomViewAutoFilter(other), second.AutoFilter.get());
  EXPECT_NE(&first, &second);
}

TEST(CustomViews, PrintSettingsOfAViewStayWithThatViewAndFirstAndEvenPageHeadersLoad) {
  DAziZada xls;
  xls.NewFile(1);
  TSheet& s = xls.Workbook().Sheets().Item(0);
  TGUID guid;
  guid.D1 = 9;
  TCustomView& view = s.CustomViews->Add(ViewRecord(9));
  view.Setup->LeftMargin = 2.5;
  view.Setup->HeaderAndFooter.FDiffFirstPage = true;
  view.Setup->HeaderAndFooter.FFirstHeader = u"&Cfirst page of the view";
  // The sheet's own even-page header survives a load as well.
  s.PageSetup->HeaderAndFooter.FDiffEvenPages = true;
  s.PageSetup->HeaderAndFooter.FEvenHeader = u"&Reven pages";
  std::unique_ptr<TContinueRecord> none;
  view.HPageBreaks->AddRecord(TxBaseRecord(0x001B, TBytes{1, 0, 5, 0, 0, 0, 255, 0}, none));

  TMemoryStream out;
  xls.Save(out, TFileFormats::Xls);
  DAziZada back;
  auto in = TMemoryStream_Create(out.Data());
  back.Open(*in, TFileFormats::Xls);
  TSheet& b = back.Workbook().Sheets().Item(0);
  ASSERT_EQ(b.CustomViews->Count(), 1);
  TPageSetup* setup = b.GetCustomViewSetup(guid);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->LeftMargin, 2.5);
  EXPECT_TRUE(setup->HeaderAndFooter.FDiffFirstPage);
  EXPECT_EQ(setup->HeaderAndFooter.FFirstHeader, u"&Cfirst page of the view");
  EXPECT_FALSE(b.PageSetup->HeaderAndFooter.FDiffFirstPage);
  EXPECT_TRUE(b.PageSetup->HeaderAndFooter.FDiffEvenPages);
  EXPECT_EQ(b.PageSetup->HeaderAndFooter.FEvenHeader, u"&Reven pages");
  EXPECT_FALSE(setup->HeaderAndFooter.FDiffEvenPages);
  EXPECT_NE(b.PageSetup->LeftMargin, 2.5);
  EXPECT_TRUE(b.CustomViews->Find(guid)->HPageBreaks->HasPageBreak(5));
  EXPECT_FALSE(b.SheetGlobals->HPageBreaks->HasPageBreak(5));
}

} }  // namespace
}  // namespace dedodiv
