// The globals section: a completed section written in its fixed order with
// its size told exactly, the one-sheet form, RECALCID by version, windows,
// macros, sheet deletion and the protection and file records it owns.

#include <gtest/gtest.h>

#include <algorithm>

#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xls/record_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;
using Records = std::vector<std::pair<uint16_t, TBytes>>;

class WorkbookGlobals : public ::testing::Test {
 protected:
  TWorkbookGlobals G{nullptr};
  TSaveData SaveData;

  void SetUp() override {
    SaveData.Globals = &G;
    G.EnsureRequiredRecords(true);
    G.InsertSheets(0, 0, u"Sheet", 3);
  }
  Records Save(int32_t sheetIndex = -1) {
    TPositionStream s;
    TXlsRecordWriter::SaveGlobals(G, s, SaveData, sheetIndex);
    EXPECT_EQ(int64_t(s.Bytes.size()), TXlsRecordWriter::GlobalsSize(G, SaveData, sheetIndex));
    return SplitRecords(s.Bytes);
  }
  static int32_t CountOf(const Records& r, uint16_t id) {
    return int32_t(std::count_if(r.begin(), r.end(), [id](const auto& x) { return x.first == id; }));
  }
  static int32_t IndexOf(const Records& r, uint16_t id) {
    for (size_t i = 0; i < r.size(); ++i)
      if (r[i].first == id) return int32_t(i);
    return -1;
  }
};

TEST_F(WorkbookGlobals, CompletedSectionIsWrittenInOrderWithItsExactSize) {
  G.DXF->Add(std::make_unique<TDXFRecord>());
  std::unique_ptr<TContinueRecord> none;
  G.TableStyles->Add(std::make_unique<TTableStylesRecord>(TTableStylesRecord::RecordId, TBytes(20, 0), none));
  const Records r = Save();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.front().first, 0x0809);
  EXPECT_EQ(r.front().second, TBytes(std::begin(TBOFRecord::WorkbookBof), std::end(TBOFRecord::WorkbookBof)));
  EXPECT_EQ(r.back().first, 0x000A);
  EXPECT_EQ(CountOf(r, 0x003D), 1);  // one default WINDOW1
  EXPECT_EQ(CountOf(r, 0x0085), 3);
  EXPECT_EQ(CountOf(r, 0x013D), 0);  // new sheets have no tab ids to write
  // No COUNTRY was read: the default one is written.
  ASSERT_GE(IndexOf(r, 0x008C), 0);
  EXPECT_EQ(r[size_t(IndexOf(r, 0x008C))].second, (TBytes{1, 0, 1, 0}));
  // The fixed order of what is present.
  const uint16_t order[] = {0x0809, 0x0161, 0x003D, 0x0040, 0x008D, 0x0022, 0x000E, 0x01B7, 0x0031, 0x00E0,
                            0x088D, 0x0293, 0x088E, 0x0160, 0x0085, 0x008C, 0x01C1, 0x00FC, 0x000A};
  int32_t last = -1;
  for (uint16_t id : order) {
    const int32_t at = IndexOf(r, id);
    EXPECT_GT(at, last) << std::hex << id;
    last = std::max(last, at);
  }
}

TEST_F(WorkbookGlobals, OneSheetFormWritesOnlyThatSheetAndOneDefaultWindow) {
  G.AddNewEmptyWindow1();
  G.SetActiveSheet(1, 2);
  G.SetSheetName(1, u"Answers");
  const Records r = Save(1);
  EXPECT_EQ(CountOf(r, 0x0085), 1);
  EXPECT_NE(std::search(r[size_t(IndexOf(r, 0x0085))].second.begin(), r[size_t(IndexOf(r, 0x0085))].second.end(),
                        std::begin("Answers"), std::end("Answers") - 1),
            r[size_t(IndexOf(r, 0x0085))].second.end());
  EXPECT_EQ(CountOf(r, 0x003D), 1);
  EXPECT_EQ(CountOf(Save(), 0x003D), 2);
  TPositionStream s;
  EXPECT_EQ(XlsErrorOf([&] { TXlsRecordWriter::SaveGlobals(G, s, SaveData, 3); }), TXlsErr::ErrInvalidSheetNo);
  EXPECT_TRUE(s.Bytes.empty());
}

TEST_F(WorkbookGlobals, RecalcIdFollowsTheVersion) {
  G.RecalcVersion = TRecalcVersion::AlwaysRecalc;
  EXPECT_EQ(CountOf(Save(), 0x01C1), 0);
  G.RecalcVersion = TRecalcVersion::SameAsInputFile;
  EXPECT_EQ(CountOf(Save(), 0x01C1), 0);  // the file had none
  G.RecalcVersion = TRecalcVersion::Excel2010;
  const Records r = Save();
  const TBytes& data = r[size_t(IndexOf(r, 0x01C1))].second;
  ASSERT_EQ(data.size(), 8u);
  EXPECT_EQ(data[4] | (data[5] << 8) | (data[6] << 16), 145621);
}

TEST_F(WorkbookGlobals, SectionWithoutBofIsNotSaved) {
  TWorkbookGlobals fresh(nullptr);
  TPositionStream s;
  EXPECT_EQ(XlsErrorOf([&] { TXlsRecordWriter::SaveGlobals(fresh, s, SaveData, -1); }), TXlsErr::ErrSectionNotLoaded);
  EXPECT_TRUE(s.Bytes.empty());
}

TEST_F(WorkbookGlobals, WindowOptionsAndDeletion) {
  G.SetWindowsOptions(0, 0xFF);
  EXPECT_EQ(G.GetWindowOptions(0), 0x3B);
  G.Window1[0]->Set_Options(0xC4);
  G.SetWindowsOptions(0, 0x01);
  EXPECT_EQ(G.Window1[0]->Get_Options(), 0xC5);  // the stored 0xC4 bits stay

  G.DeleteWindow1(-1);
  G.DeleteWindow1(1);
  EXPECT_EQ(G.Window1.size(), 1u);
  G.DeleteWindow1(0);
  EXPECT_TRUE(G.Window1.empty());
  EXPECT_THROW(G.GetActiveSheet(0), ERangeError);
}

TEST_F(WorkbookGlobals, DeletingSheetsChecksBeforeChanging) {
  // A count past the last entry changes nothing.
  EXPECT_EQ(XlsErrorOf([&] { G.DeleteSheets(1, 5); }), TXlsErr::ErrInvalidSheetNo);
  EXPECT_EQ(G.Get_SheetCount(), 3);

  G.Set_HasMacro(true);
  G.ObNoMacros = std::make_unique<TxBaseRecord>(0x01BD, TBytes());
  EXPECT_EQ(XlsErrorOf([&] { G.DeleteSheets(0, 1); }), TXlsErr::ErrCantDeleteSheetWithMacros);
  EXPECT_EQ(CountOf(Save(), 0x00D3), 1);
  G.Set_HasMacro(false);
  const Records r = Save();
  EXPECT_EQ(CountOf(r, 0x00D3) + CountOf(r, 0x01BD), 0);

  G.DeleteSheets(0, 2);
  ASSERT_EQ(G.Get_SheetCount(), 1);
  EXPECT_EQ(G.GetSheetName(0), u"Sheet3");
  EXPECT_EQ(G.BoundSheets->SheetNames().Item(u"Sheet3"), 0);
  EXPECT_EQ(G.BoundSheets->SheetNames().Count(), 1);
}

TEST(WorkbookGlobalsParts, OwnProtectionAndFileRecordsFromCreation) {
  auto globals = std::make_unique<TWorkbookGlobals>(nullptr);
  ASSERT_NE(globals->WorkbookProtection, nullptr);
  ASSERT_NE(globals->FileEncryption, nullptr);
  EXPECT_EQ(globals->WorkbookProtection->TotalSize(), 0);
  EXPECT_EQ(globals->FileEncryption->TotalSize(), 0);
  // Records given to them are freed with the globals.
  globals->WorkbookProtection->Password = std::make_unique<TPasswordRecord>(0x1234);
  globals->FileEncryption->SetWriteProt(std::make_unique<TWriteProtRecord>());
  EXPECT_GT(globals->WorkbookProtection->TotalSize(), 0);
  EXPECT_GT(globals->FileEncryption->TotalSize(), 0);
  globals.reset();
}

TEST_F(WorkbookGlobals, PocketExcelMergeTakesTheSectionParts) {
  TWorkbookGlobals source(nullptr);
  source.EnsureRequiredRecords(true);
  source.InsertSheets(0, 0, u"Pxl", 1);
  source.SST->AddString(nullptr, u"kept", {});
  source.Country = std::make_unique<TCountryRecord>(0x008C, TBytes{7, 0, 7, 0});
  G.MergeFromPxlGlobals(source);
  EXPECT_EQ(G.Get_SheetCount(), 1);
  EXPECT_EQ(G.GetSheetName(0), u"Pxl1");
  EXPECT_EQ(G.SST->Count(), 1);
  EXPECT_EQ(source.Get_SheetCount(), 0);
  EXPECT_TRUE(source.Window1.empty());
  const Records r = Save();
  EXPECT_EQ(r[size_t(IndexOf(r, 0x008C))].second, (TBytes{7, 0, 7, 0}));
}

} }  // namespace
}  // namespace dedodiv
