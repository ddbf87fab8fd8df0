#include "spreadsheet/records/sheet_view_records.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

TBytes Saved(TBaseRecord& rec, TSaveData& save) {
  TPositionStream out;
  rec.SaveToStream(out, save, 0);
  EXPECT_EQ(int32_t(out.Bytes.size()), rec.TotalSize());
  return out.Bytes;
}

TEST(Window2Record, NewRecordsAndTheLengthCheck) {
  TSaveData save;
  TWindow2Record sheet(false), chart(true);
  EXPECT_EQ(Saved(sheet, save), RecordBytes(0x023E, {0xB6, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Saved(chart, save), RecordBytes(0x023E, {0xB6, 0, 0, 0, 0, 0, 64, 0, 0, 0}));

  TBytes loaded = {0xB6, 0x06, 5, 0, 2, 0, 64, 0, 0, 0, 60, 0, 85, 0, 7, 0, 0, 0};
  TWindow2Record rec(0x023E, loaded);
  EXPECT_EQ(Saved(rec, save), RecordBytes(0x023E, loaded));
  for (size_t len : {0u, 9u, 12u, 20u})
    EXPECT_EQ(XlsErrorOf([&] { TWindow2Record(0x023E, TBytes(len, 0)); }), TXlsErr::ErrExcelInvalid) << len;
}

TEST(Window2Record, ChartSheetsKeepOnlyTheSelection) {
  TWindow2Record rec(true);
  rec.FFlags = 0x06B6;
  rec.InChart = true;
  EXPECT_EQ(rec.Get_Flags(), 0x0210);
  EXPECT_FALSE(rec.Get_HideZeroValues());
  rec.Set_ShowGridLines(true);
  EXPECT_EQ(rec.RawOptions(), 0x0212);
}

TEST(Window2Record, SelectionAndCopies) {
  TWindow2Record rec(false);
  rec.Set_Selected(true);
  EXPECT_EQ(rec.RawOptions(), 0x06B6);
  rec.Set_Options(0x0001);
  EXPECT_EQ(rec.RawOptions(), 0x0601);
  auto copy = rec.DoCopyTo(nullptr);
  EXPECT_EQ(dynamic_cast<TWindow2Record&>(*copy).RawOptions(), 0x0001);
  EXPECT_EQ(rec.RawOptions(), 0x0601);
}

TEST(Window2Record, GridLineColour) {
  testing::FakeColorWorkbook workbook;
  TSaveData save;
  save.Palette = &workbook;
  TWindow2Record rec(false);
  rec.FGridLinesColor = TExcelColor::FromBiff8ColorIndex(10);
  EXPECT_EQ(Saved(rec, save)[10], 64);  // bit 5 set: automatic whatever is stored
  rec.SetGridLinesColor(TExcelColor::FromBiff8ColorIndex(10));
  EXPECT_EQ(rec.RawOptions() & 0x20, 0);
  EXPECT_EQ(Saved(rec, save)[10], 10);
  EXPECT_EQ(rec.GetGridLinesColor(&workbook), TExcelColor::FromBiff8ColorIndex(10));
}

TEST(ViewZooms, ClampingAndScl) {
  TWindow2Record rec(false);
  struct Case {
    int32_t set, stored;
  } zooms[] = {{0, 0}, {-5, 10}, {5, 10}, {401, 400}, {150, 150}};
  for (const Case& c : zooms) {
    rec.Set_SheetZoomNormalView(c.set);
    EXPECT_EQ(rec.Get_SheetZoomNormalView(), c.stored) << c.set;
  }
  struct Scl {
    uint8_t num, den;
    int32_t zoom;
  } scls[] = {{3, 4, 75}, {1, 3, 33}, {1, 8, 12}, {3, 8, 38}, {5, 0, 100}};
  for (const Scl& c : scls)
    EXPECT_EQ(TSCLRecord(TSCLRecord::RecordId, TBytes{c.num, 0, c.den, 0}).Get_Zoom(), c.zoom) << int(c.num);
  EXPECT_EQ(TSCLRecord(5).Data, TBytes({10, 0, 100, 0}));
  EXPECT_EQ(TSCLRecord(1000).Data, TBytes({0x90, 0x01, 100, 0}));
}

TEST(PlvRecord, FlagsAndZoom) {
  TPlvRecord plv(120, true, false, true);
  EXPECT_EQ(plv.Data, TBytes({0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 120, 0, 0x05, 0}));
  EXPECT_FALSE(plv.Get_ShowWhitespace());
  plv.Set_ShowWhitespace(true);
  plv.Set_ShowRuler(true);
  EXPECT_EQ(plv.Data[14], 0x03);
  plv.Set_ZoomPageLayout(3);
  EXPECT_EQ(plv.Get_ZoomPageLayout(), 10);
  TPlvRecord shortPlv(TPlvRecord::RecordId, TBytes(14, 0));
  EXPECT_THROW(shortPlv.Get_ShowRuler(), ERangeError);
}

TEST(PaneRecord, ActivePaneRepairs) {
  struct Case {
    int32_t rowSplit, colSplit;
    TPanePosition before, after;
  } cases[] = {
      {3, 0, TPanePosition::LowerRight, TPanePosition::LowerLeft},
      {0, 0, TPanePosition::LowerRight, TPanePosition::UpperLeft},
      {0, 2, TPanePosition::LowerRight, TPanePosition::UpperRight},
      {3, 2, TPanePosition::LowerRight, TPanePosition::LowerRight},
      {3, 0, TPanePosition::UpperRight, TPanePosition::UpperLeft},
      {0, 2, TPanePosition::LowerLeft, TPanePosition::UpperLeft},
  };
  for (const Case& c : cases) {
    TPaneRecord p;
    p.RowSplit = c.rowSplit;
    p.ColSplit = c.colSplit;
    p.ActivePane = int32_t(c.before);
    p.EnsureSelectedVisible();
    EXPECT_EQ(TPanePosition(p.ActivePane), c.after) << c.rowSplit << "," << c.colSplit;
    EXPECT_TRUE(p.IncludesPaneForSelection(TPanePosition(p.ActivePane)));
    EXPECT_TRUE(p.IncludesPaneForSelection(p.ActivePaneForSelection()));
  }
}

TEST(PaneRecord, FrozenPanesFollowInsertedAndDeletedRows) {
  const int32_t lastCol = TZozConsts::Max_Columns();
  struct Case {
    TXlsCellRange range;
    int32_t rowCount;
    bool frozen;
    int32_t split;
  } cases[] = {
      {TXlsCellRange::Create(1, 0, 1, lastCol), 2, true, 5},   // two rows inserted at row 1
      {TXlsCellRange::Create(1, 0, 5, lastCol), -1, true, 1},  // five rows deleted from row 1
      {TXlsCellRange::Create(3, 0, 3, lastCol), 2, true, 3},   // at the split: nothing
      {TXlsCellRange::Create(1, 0, 1, 5), 2, true, 3},         // not whole rows
      {TXlsCellRange::Create(1, 0, 1, lastCol), 2, false, 3},  // a split that is not frozen
  };
  for (const Case& c : cases) {
    TPaneRecord p;
    p.RowSplit = p.FirstVisibleRow = 3;
    p.ArrangeInsertRange(c.range, c.rowCount, 0, c.frozen);
    EXPECT_EQ(p.RowSplit, c.split);
    EXPECT_EQ(p.FirstVisibleRow, c.split);
  }
  TPaneRecord p;
  p.ColSplit = p.FirstVisibleCol = 4;
  p.ArrangeInsertRange(TXlsCellRange::Create(0, 2, TZozConsts::Max_Rows(), 3), 0, 1, true);
  EXPECT_EQ(p.ColSplit, 6);
}

TEST(PaneRecord, WritesAndRefusesBeforeWriting) {
  TBytes data = {2, 0, 3, 0, 10, 0, 4, 0, 0, 0};
  TPaneRecord p(0x0041, data);
  TSaveData save;
  EXPECT_EQ(Saved(p, save), RecordBytes(0x0041, data));
  testing_support::TMemoryPxlStream pxl;
  TPxlSaveData pxlSave;
  p.SaveToPxl(pxl, 0, pxlSave);
  EXPECT_EQ(pxl.Bytes, TBytes({0x41, 2, 0, 3, 0, 10, 0, 4, 0, 0}));

  p.FirstVisibleRow = 70000;
  TPositionStream out;
  EXPECT_EQ(XlsErrorOf([&] { p.SaveToStream(out, save, 0); }), TXlsErr::ErrTooManyRows);
  p.FirstVisibleRow = 0;
  p.FirstVisibleCol = 256;
  EXPECT_EQ(XlsErrorOf([&] { p.SaveToStream(out, save, 0); }), TXlsErr::ErrTooManyColumns);
  EXPECT_TRUE(out.Bytes.empty());
}

TEST(SyncAndCustomViews, RoundTrips) {
  TSaveData save;
  TSyncRecord sync(0x0097, TBytes{10, 0, 3, 0});
  EXPECT_EQ(Saved(sync, save), RecordBytes(0x0097, {10, 0, 3, 0}));
  TSyncRecord big(0, 300);
  TPositionStream out;
  EXPECT_EQ(XlsErrorOf([&] { big.SaveToStream(out, save, 0); }), TXlsErr::ErrTooManyColumns);
  EXPECT_TRUE(out.Bytes.empty());

  TBytes guid = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
  TUserSViewBeginRecord begin(TUserSViewBeginRecord::RecordId, guid);
  EXPECT_EQ(GuidToStringD(begin.Get_CustomView()), u"12345678-1234-5678-0102-030405060708");
  TPositionStream end;
  TUserSViewEndRecord::SaveRecord(end);
  EXPECT_EQ(end.Bytes, RecordBytes(0x01AB, {1, 0}));
  EXPECT_EQ(int32_t(end.Bytes.size()), TUserSViewEndRecord::StandardSize());
}

} }  // namespace
}  // namespace dedodiv
