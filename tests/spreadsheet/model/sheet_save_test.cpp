// The section of a worksheet, dialog sheet and macro sheet: the size told
// before the save is the bytes written, for whole sheets and ranges (which
// leave out the notes); the
// order and choice of records per kind; the cell store's DIMENSIONS, used
// range and blocks of 32 rows; and the globals' file, protection,
// reference and name records in their places.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet_kind_double.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/values/hyperlink.h"
#include "spreadsheet/xls/record_writer.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TKindSheet;
using testing_support::TPositionStream;

std::vector<uint16_t> Ids(const std::vector<std::pair<uint16_t, TBytes>>& records) {
  std::vector<uint16_t> ids;
  for (const auto& r : records) ids.push_back(r.first);
  return ids;
}

bool Has(const std::vector<uint16_t>& ids, uint16_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

size_t PosOf(const std::vector<uint16_t>& ids, uint16_t id) {
  return size_t(std::find(ids.begin(), ids.end(), id) - ids.begin());
}

// A sheet with something in every part the section writes.
void Fill(TSheet& sheet) {
  for (int32_t r = 0; r < 40; ++r) {
    sheet.Cells->SetValue(r, 1, r * 1.0, -1);
    sheet.Cells->SetValue(r, 2, 0.123456789 + r, -1);
  }
  sheet.Columns->SetColWidth(1, 3, 4000);
  sheet.Columns->DefColWidthChars256 = 2000;
  sheet.MergeCells(2, 3, 4, 5, false);
  sheet.MergeCells(50, 0, 51, 1, false);
  sheet.HLinks->Add(THLinkRecord::CreateNew(TXlsCellRange::Create(1, 1, 1, 1),
                                            THyperLink::Create(THyperLinkType::URL, u"http://example.com", u"",
                                                               u"", u"", u"")));
  sheet.DataValidation->AddRange(TXlsCellRange::Create(5, 2, 9, 2), std::make_unique<TDataValidation>(), true);
  sheet.SheetGlobals->HPageBreaks->InsertRows(0, 0);
  sheet.FutureRecords.Add(std::make_unique<TxBaseRecord>(0x0867, TBytes{1, 2, 3}));
  sheet.BigNames.Add(std::make_unique<TxBaseRecord>(0x0418, TBytes{4}));
  sheet.Notes->AddRecord(3, 2, TNoteRecord::CreateNew(u"Ana"));
}

TEST(SheetSave, SizeToldIsBytesWrittenForEveryKindAndRange) {
  const TSheetType kinds[] = {TSheetType::Worksheet, TSheetType::Dialog, TSheetType::Macro};
  const TXlsCellRange ranges[] = {TXlsCellRange::Null(), TXlsCellRange::Create(3, 2, 20, 4)};
  for (TSheetType kind : kinds)
    for (bool filled : {false, true})
      for (const TXlsCellRange& range : ranges) {
        TWorkbookGlobals globals;
        TKindSheet sheet(&globals, kind, kind == TSheetType::Macro);
        if (filled) Fill(sheet);
        TSaveData saveData;
        saveData.SavingSheet = &sheet;
        const int64_t size = TXlsRecordWriter::SheetSize(sheet, saveData, range);
        TPositionStream out;
        TXlsRecordWriter::SaveSheet(sheet, out, saveData, range);
        SCOPED_TRACE(::testing::Message() << int(kind) << " filled " << filled << " range " << !range.IsNull());
        EXPECT_EQ(size, int64_t(out.Bytes.size()));
        const std::vector<uint16_t> ids = Ids(SplitRecords(out.Bytes));
        ASSERT_GE(ids.size(), 2u);
        EXPECT_EQ(ids.front(), 0x0809);
        EXPECT_EQ(ids.back(), 0x000A);
        // A range save leaves out the notes.
        EXPECT_EQ(Has(ids, 0x001C), filled && range.IsNull());
      }
}

TEST(SheetSave, EachKindWritesItsRecordsInOrder) {
  for (TSheetType kind : {TSheetType::Worksheet, TSheetType::Dialog, TSheetType::Macro}) {
    SCOPED_TRACE(int(kind));
    TWorkbookGlobals globals;
    TKindSheet sheet(&globals, kind, kind == TSheetType::Macro);
    Fill(sheet);
    TSaveData saveData;
    TPositionStream out;
    TXlsRecordWriter::SaveSheet(sheet, out, saveData, TXlsCellRange::Null());
    const std::vector<uint16_t> ids = Ids(SplitRecords(out.Bytes));

    // BOF, then INTL only for the international macro sheet.
    EXPECT_EQ(ids[1] == 0x0061, kind == TSheetType::Macro);
    // Print options before the page setup, cells after the columns, windows after the cells.
    EXPECT_LT(PosOf(ids, 0x002A), PosOf(ids, 0x0081));
    EXPECT_LT(PosOf(ids, 0x0081), PosOf(ids, 0x0055));
    EXPECT_LT(PosOf(ids, 0x0055), PosOf(ids, 0x0200));
    EXPECT_LT(PosOf(ids, 0x0200), PosOf(ids, 0x023E));
    EXPECT_LT(PosOf(ids, 0x0418), PosOf(ids, 0x0055));  // the carried names before the columns
    EXPECT_EQ(ids[ids.size() - 2], 0x0867);              // the carried records last

    const bool dialog = kind == TSheetType::Dialog;
    const bool worksheet = kind == TSheetType::Worksheet;
    EXPECT_EQ(Has(ids, 0x007D), !dialog);  // COLINFO
    EXPECT_EQ(Has(ids, 0x0099), !dialog);  // STANDARDWIDTH
    EXPECT_EQ(Has(ids, 0x00E5), worksheet);
    EXPECT_EQ(Has(ids, 0x01B8), worksheet);
    EXPECT_EQ(Has(ids, 0x01B2), worksheet);
    if (worksheet) {
      EXPECT_LT(PosOf(ids, 0x023E), PosOf(ids, 0x0099));
      EXPECT_LT(PosOf(ids, 0x0099), PosOf(ids, 0x00E5));
      EXPECT_LT(PosOf(ids, 0x00E5), PosOf(ids, 0x01B8));
      EXPECT_LT(PosOf(ids, 0x01B8), PosOf(ids, 0x01B2));
    }
  }
}

TEST(SheetSave, WsBoolWordAndMissingSection) {
  TWorkbookGlobals globals;
  TKindSheet sheet(&globals, TSheetType::Worksheet);
  sheet.SheetGlobals->WsBool = TWsBool();
  sheet.SheetGlobals->WsBool.ShowAutoBreaks = sheet.SheetGlobals->WsBool.RowSumsBelow =
      sheet.SheetGlobals->WsBool.ColSumsRight = true;
  TSaveData saveData;
  TPositionStream out;
  TXlsRecordWriter::SaveSheet(sheet, out, saveData, TXlsCellRange::Null());
  bool seen = false;
  for (const auto& r : SplitRecords(out.Bytes)) {
    if (r.first != 0x0081) continue;
    seen = true;
    EXPECT_EQ(byte_fields::GetWord(r.second, 0), 0x00C1);
  }
  EXPECT_TRUE(seen);

  sheet.sEOF.reset();
  TPositionStream none;
  EXPECT_EQ(testing_support::XlsErrorOf([&] { TXlsRecordWriter::SaveSheet(sheet, none, saveData, TXlsCellRange::Null()); }),
            TXlsErr::ErrSectionNotLoaded);
  EXPECT_TRUE(none.Bytes.empty());
}

// --- The cell store ---

struct TSavedCells {
  std::vector<std::pair<uint16_t, TBytes>> Records;
  int64_t Size = 0;
};

TSavedCells SaveCells(TCellList& cells, const TXlsCellRange& range) {
  TSaveData saveData;
  TPositionStream out;
  cells.SaveToStream(out, saveData, range);
  TSavedCells saved{SplitRecords(out.Bytes), int64_t(out.Bytes.size())};
  return saved;
}

TEST(CellListSave, RowRecordsOfABlockOf32GoBeforeItsCells) {
  testing_support::TSheetCells s;
  for (int32_t r = 0; r < 40; ++r) s.Cells.SetValue(r, 0, double(r), -1);
  const TSavedCells saved = SaveCells(s.Cells, TXlsCellRange::Null());
  std::vector<uint16_t> expected = {0x0200};
  for (int32_t block : {32, 8}) {
    expected.insert(expected.end(), size_t(block), 0x0208);
    expected.insert(expected.end(), size_t(block), 0x027E);
  }
  EXPECT_EQ(Ids(saved.Records), expected);
  EXPECT_EQ(saved.Size, s.Cells.TotalSizeAll());
  // Row 32 opens the second block.
  EXPECT_EQ(byte_fields::GetWord(saved.Records[65].second, 0), 32);
}

TEST(CellListSave, DimensionsOfTheUsedRange) {
  struct Case {
    const char* name;
    std::function<void(testing_support::TSheetCells&)> fill;
    uint32_t firstRow, lastRowPlus1;
    uint16_t firstCol, lastColPlus1;
  };
  const Case cases[] = {
      {"empty", [](auto&) {}, 0, 0, 0, 1},
      {"block B3:D7", [](auto& s) { s.Cells.SetValue(2, 1, 1.0, -1); s.Cells.SetValue(6, 3, 1.0, -1); }, 2, 7, 1, 4},
      // A formatted column does not move an unset left edge.
      {"formatted column E", [](auto& s) { s.Columns.SetColFormat(4, 4, 3); }, 0, 0, 0, 5},
      // A row format alone (no cells) still counts as a used row.
      {"row record only", [](auto& s) { s.Cells.SetRowHeight(9, 600); }, 9, 10, 0, 1},
      // A loaded cell whose row came without a ROW record is still written.
      {"loaded row without record",
       [](auto& s) {
         s.Cells.AddRecord(TCell::CreateBlank(6, 3), 1);
         s.Cells.SetValue(4, 0, 1.0, -1);
       },
       1, 5, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TSheetCells s;
    c.fill(s);
    const TSavedCells saved = SaveCells(s.Cells, TXlsCellRange::Null());
    ASSERT_EQ(saved.Records[0].first, 0x0200);
    const TBytes& d = saved.Records[0].second;
    EXPECT_EQ(byte_fields::GetCardinal(d, 0), c.firstRow);
    EXPECT_EQ(byte_fields::GetCardinal(d, 4), c.lastRowPlus1);
    EXPECT_EQ(byte_fields::GetWord(d, 8), c.firstCol);
    EXPECT_EQ(byte_fields::GetWord(d, 10), c.lastColPlus1);
  }

  // A range past what the record holds is clamped.
  TPositionStream out;
  TCellList::WriteDimensions(out, TXlsCellRange::Create(-3, 0, 69999, 300));
  const TBytes d = SplitRecords(out.Bytes)[0].second;
  EXPECT_EQ(byte_fields::GetCardinal(d, 0), 0u);
  EXPECT_EQ(byte_fields::GetCardinal(d, 4), 0x10000u);
  EXPECT_EQ(byte_fields::GetWord(d, 10), 256);
}

TEST(CellListSave, RangeSaveNarrowsRowsAndCells) {
  testing_support::TSheetCells s;
  for (int32_t c = 0; c < 10; ++c) s.Cells.SetValue(0, c, double(c), -1);
  s.Cells.SetValue(1, 8, 1.0, -1);
  const TXlsCellRange range = TXlsCellRange::Create(0, 2, 5, 4);
  s.Cells.UsedRange(nullptr);  // refreshes the group columns, as a save does
  const TSavedCells saved = SaveCells(s.Cells, range);
  EXPECT_EQ(saved.Size, s.Cells.TotalRangeSize(range));
  int32_t cells = 0;
  for (const auto& [id, data] : saved.Records) {
    if (id == 0x0208) {
      EXPECT_GE(byte_fields::GetWord(data, 2), 2);
      EXPECT_LE(byte_fields::GetWord(data, 4), 5);
    }
    if (id == 0x00BD) cells += (int32_t(data.size()) - 6) / 6;  // one MULRK for columns C:E
  }
  EXPECT_EQ(cells, 3);
  EXPECT_EQ(s.Cells.TotalRangeSize(TXlsCellRange::Create(100, 0, 200, 5)), 18);
}

// --- Globals ---

class TFilePassEngine : public TEncryptionEngine {
 public:
  std::vector<uint8_t> GetFilePassRecord() override { return {0x2F, 0x00, 0x02, 0x00, 0xAB, 0xCD}; }
  int32_t GetFilePassRecordLen() override { return 6; }
  // Nothing else is asked of it here.
  bool CheckHash(const UString&) override { return true; }
  std::vector<uint8_t> Decode(const std::vector<uint8_t>& d, int64_t, int32_t, int32_t, int32_t) override { return d; }
  std::vector<uint8_t> Encode(const std::vector<uint8_t>& d, int64_t, int32_t, int32_t, int32_t) override { return d; }
  uint8_t Encode(uint8_t v, int64_t, int32_t) override { return v; }
  uint16_t Encode(uint16_t v, int64_t, int32_t) override { return v; }
  uint32_t Encode(uint32_t v, int64_t, int32_t) override { return v; }
  void Encode(uint8_t*, int64_t, int32_t, int32_t) override {}
};

TEST(GlobalsSave, FileProtectionReferencesAndNamesInTheirPlaces) {
  TWorkbookGlobals g;
  g.EnsureRequiredRecords(true);
  g.InsertSheets(0, 0, u"Sheet", 2);
  g.FileEncryption->SetWriteProt(std::make_unique<TWriteProtRecord>());
  g.WorkbookProtection->Protect = std::make_unique<TProtectRecord>(true);
  g.References->AddSheet(2, 1);
  g.Names->Add(std::make_unique<TNameRecord>(TNameRecords::NameRecordId, nullptr, 0, u"Empty", UString(), -1,
                                             UString(), UString(), UString(), UString(), UString()));
  TSaveData saveData;
  saveData.Globals = &g;
  saveData.FilePass = TFilePassEngine().GetFilePassRecord();

  const int64_t size = TXlsRecordWriter::GlobalsSize(g, saveData, -1);
  TPositionStream out;
  TXlsRecordWriter::SaveGlobals(g, out, saveData, -1);
  EXPECT_EQ(size, int64_t(out.Bytes.size()));
  const std::vector<uint16_t> ids = Ids(SplitRecords(out.Bytes));
  // BOF, WRITEPROT, then FILEPASS written as it is, never enciphered.
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids[1], 0x0086);
  EXPECT_EQ(ids[2], 0x002F);
  const std::pair<size_t, size_t> filePass{size_t(g.sBOF->TotalSize() + g.FileEncryption->WriteProt()->TotalSize()),
                                           6};
  EXPECT_NE(std::find(out.RawRanges.begin(), out.RawRanges.end(), filePass), out.RawRanges.end());
  // Workbook protection before the windows, references and names after COUNTRY.
  EXPECT_LT(PosOf(ids, 0x0012), PosOf(ids, 0x003D));
  EXPECT_LT(PosOf(ids, 0x008C), PosOf(ids, 0x01AE));
  EXPECT_LT(PosOf(ids, 0x01AE), PosOf(ids, 0x0017));
  EXPECT_LT(PosOf(ids, 0x0017), PosOf(ids, 0x0018));
  EXPECT_LT(PosOf(ids, 0x0018), PosOf(ids, 0x00FC));
}

} }  // namespace
}  // namespace dedodiv
