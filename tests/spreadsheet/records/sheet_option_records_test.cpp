#include "spreadsheet/records/sheet_option_records.h"

#include <gtest/gtest.h>

#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::ChainOf;
using testing_support::TPositionStream;
using testing_support::XlsErrorOf;

TEST(GutsRecord, GutterWidthsAndLevelCounts) {
  TGutsRecord g;
  EXPECT_TRUE(g.RecalcNeeded);
  g.Set_RowLevel(3);
  g.Set_ColLevel(9);
  EXPECT_EQ(g.Data, TBytes({65, 0, 113, 0, 4, 0, 8, 0}));
  EXPECT_EQ(g.Get_RowLevel(), 4);
  EXPECT_EQ(g.Get_ColLevel(), 8);
  g.Set_RowLevel(-2);
  EXPECT_EQ(g.Get_RowLevel(), 0);
  auto copy = g.DoCopyTo(nullptr);
  EXPECT_TRUE(dynamic_cast<TGutsRecord&>(*copy).RecalcNeeded);
  TGutsRecord loaded(TGutsRecord::RecordId, TBytes(8, 0));
  EXPECT_FALSE(loaded.RecalcNeeded);
}

TEST(DefaultRowHeight, ClampsAndWritesPocketExcel) {
  TDefaultRowHeightRecord d;
  EXPECT_EQ(d.Get_Height(), 255);
  EXPECT_EQ(d.Get_Flags(), 0);
  d.Set_Height(9000);
  EXPECT_EQ(d.Get_Height(), 8190);
  d.Set_Height(-1);
  EXPECT_EQ(d.Get_Height(), 0);
  d.Set_Height(300);
  d.Set_Flags(0x0003);
  testing_support::TMemoryPxlStream out;
  TPxlSaveData pxl;
  d.SaveToPxl(out, 0, pxl);
  EXPECT_EQ(out.Bytes, TBytes({0x25, 1, 0, 0x2C, 0x01}));
}

TEST(WsBool, BitsReadAndWritten) {
  TWsBool w = TWsBoolRecord::GetData(TBytes{0xC1, 0x04});
  EXPECT_EQ(w, TWsBool::Init());
  TWsBool both = TWsBoolRecord::GetData(TBytes{0x00, 0x08});  // bit 11 alone also shows the gutters
  EXPECT_TRUE(both.DspGuts);
  TPositionStream out;
  TWsBoolRecord::SaveWsBool(out, TWsBool::Init());
  TWsBool all = TWsBoolRecord::GetData(TBytes{0xFF, 0xFF});
  TWsBoolRecord::SaveWsBool(out, all);
  EXPECT_EQ(out.Bytes, TBytes({0x81, 0, 2, 0, 0xC1, 0x04, 0x81, 0, 2, 0, 0xF1, 0xF5}));
  EXPECT_EQ(int32_t(out.Bytes.size()), 2 * TWsBoolRecord::StandardSize());
}

TEST(DefColWidth, WidthIsClamped) {
  TPositionStream out;
  TDefColWidthRecord::SaveRecord(out, 300);
  TDefColWidthRecord::SaveRecord(out, -5);
  EXPECT_EQ(out.Bytes, TBytes({0x55, 0, 2, 0, 255, 0, 0x55, 0, 2, 0, 0, 0}));
  testing_support::TMemoryPxlStream pxl;
  TDefColWidthRecord::SaveToPxl(pxl, 8);
  EXPECT_EQ(pxl.Bytes, TBytes({0x55, 0, 0, 0, 8, 0, 0}));
}

TEST(SheetExt, ShortRecordGivesAPaletteColour) {
  TBytes data(20, 0);
  data[0] = 0x62;
  data[1] = 0x08;
  data[16] = 10;
  TSheetExtRecord rec(TSheetExtRecord::RecordId, data);
  EXPECT_EQ(rec.SheetColor, TExcelColor::FromBiff8ColorIndex(10));
  EXPECT_TRUE(rec.CondFmtCalc);
  EXPECT_FALSE(rec.NotPublished);
}

TEST(SheetExt, WritesEachColourKindAndReadsItBack) {
  testing::FakeColorWorkbook workbook;
  TSaveData save;
  save.Palette = &workbook;
  struct Case {
    TExcelColor color;
    uint32_t kind;
  };
  const Case cases[] = {
      {TExcelColor::FromArgb(0xFF, 0x80, 0x00, 0.25), 2},
      {TExcelColor::FromTheme(TThemeColor(4), -0.5), 3},
      {TExcelColor::FromBiff8ColorIndex(12), 1},
  };
  for (const Case& c : cases) {
    TSheetExtRecord rec(c.color);
    rec.NotPublished = true;
    TPositionStream out;
    rec.SaveToStream(out, save, 0);
    ASSERT_EQ(int32_t(out.Bytes.size()), rec.TotalSize());
    TBytes data(out.Bytes.begin() + 4, out.Bytes.end());
    EXPECT_EQ(byte_fields::GetCardinal(data, 12), 40u);
    EXPECT_EQ(byte_fields::GetCardinal(data, 24), c.kind);
    const uint32_t p = byte_fields::GetCardinal(data, 16);
    EXPECT_TRUE(p == 127 || (p >= 8 && p < 64)) << p;
    TSheetExtRecord back(TSheetExtRecord::RecordId, data);
    EXPECT_EQ(back.SheetColor, c.color) << c.kind;
    EXPECT_TRUE(back.CondFmtCalc);
    EXPECT_TRUE(back.NotPublished);
  }
  TSheetExtRecord rgb(TExcelColor::FromArgb(0xFF, 0x80, 0x00, 0));
  TPositionStream out;
  rgb.SaveToStream(out, save, 0);
  EXPECT_EQ(TBytes(out.Bytes.begin() + 32, out.Bytes.begin() + 36), TBytes({0xFF, 0x80, 0x00, 0xFF}));
  // Without a palette an RGB colour has no palette entry: 127.
  TSaveData noPalette;
  TPositionStream out2;
  rgb.SaveToStream(out2, noPalette, 0);
  EXPECT_EQ(out2.Bytes[20], 127);
}

TEST(MergeCells, ReadsAcrossContinueAndRefusesAnOversizedCount) {
  TBytes first = {2, 0, 1, 0, 3, 0, 2, 0, 4};
  TBytes second = {0, 0, 0, 9, 0, 0, 0, 1, 0};
  auto rec = ChainOf(TCellMergingRecord::RecordId, {first, second});
  std::vector<TXlsCellRange> merged;
  TCellMergingRecord::LoadFromStream(*rec, merged);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].Top, 1);
  EXPECT_EQ(merged[0].Bottom, 3);
  EXPECT_EQ(merged[0].Left, 2);
  EXPECT_EQ(merged[0].Right, 4);
  EXPECT_EQ(merged[1].Bottom, 9);
  EXPECT_EQ(merged[1].Right, 1);

  TxBaseRecord huge(TCellMergingRecord::RecordId, {0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<TXlsCellRange> none;
  EXPECT_EQ(XlsErrorOf([&] { TCellMergingRecord::LoadFromStream(huge, none); }), TXlsErr::ErrExcelInvalid);
  EXPECT_TRUE(none.empty());
}

} }  // namespace
}  // namespace dedodiv
