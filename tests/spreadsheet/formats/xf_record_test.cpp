#include "spreadsheet/formats/xf_record.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_ext.h"
#include "spreadsheet/formats/xf_record_list.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TMemoryDataStream;

// MsoCrc32 computed bit by bit from its definition (polynomial 0xAF over the
// top byte, 16-bit table values), independent of the library's table.
uint32_t ReferenceCrc(const std::vector<uint8_t>& bytes, uint32_t crc = 0) {
  for (uint8_t b : bytes) {
    uint32_t v = ((crc >> 24) ^ b) << 24;
    for (int i = 0; i < 8; ++i) v = (v & 0x80000000u) ? (v << 1) ^ 0xAF : v << 1;
    crc = (crc << 8) ^ (v & 0xFFFF);
  }
  return crc;
}

struct Workbook {
  testing::FakeColorWorkbook Colors;
  TWorkbookGlobals Globals{&Colors};
  TSaveData Save() {
    TSaveData s;
    s.Palette = &Colors;
    s.Globals = &Globals;
    s.Styles = &Globals;
    s.BorderList = Globals.Borders.get();
    return s;
  }
  Workbook() { Globals.Fonts->AddFont(TZozFont::Create()); }
  // Minimum content with a plain font, so that nothing needs XFEXT.
  void EnsureMinimum() {
    Globals.CellXF->EnsureMinimumCellXFs(Globals);
    Globals.StyleXF->EnsureMinimumStyles(Globals);
    Globals.Fonts->SetFont(0, TZozFont::Create());
  }
};

const TBytes kOutline = {0x00, 0x00, 0x00, 0x00, 0xF5, 0xFF, 0x20, 0x00, 0x00, 0xF4,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};

TEST(XFCRC, TableAndChecksumFollowTheDocumentedAlgorithm) {
  EXPECT_EQ(TXFCRCRecord::CRCCacheEntry(1), 0x00AFu);
  EXPECT_EQ(TXFCRCRecord::CRCCacheEntry(0x80), 0x5780u);
  EXPECT_EQ(TXFCRCRecord::CRCCacheEntry(0xFF), 0x6565u);
  uint32_t crc = 0;
  TXFCRCRecord::UpdateCRC({}, crc);
  EXPECT_EQ(crc, 0u);
  for (const TBytes& bytes : {kOutline, TBytes{1, 2, 3, 0xFF, 0x80}, TBytes(200, 0x5A)}) {
    crc = 0;
    TXFCRCRecord::UpdateCRC(bytes, crc);
    EXPECT_EQ(crc, ReferenceCrc(bytes));
  }
}

TEST(XFRecord, Biff8RecordsRoundTripByteForByte) {
  const std::vector<TBytes> cases = {
      // cell XF: font 5, format 164, locked, parent 3, centre/bottom wrap, rotation 90, indent 2,
      // thin and double borders in palette colours, gray16 pattern, two colours, not-linked bits
      {5, 0, 164, 0, 0x31, 0, 0x2A, 90, 0x42, 0x7C, 0x61, 0x00, 0x0A, 0x4C, 0x0C, 0x06, 0x30, 0x44, 0x8A, 0x06},
      // style XF, parent 0xFFF
      {0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20},
      // solid fill with automatic colours and a diagonal, shrink and reading order, pivot button
      {1, 0, 9, 0, 0x01, 0, 0x03, 255, 0x90, 0x04, 0x00, 0x00, 0, 0xC0, 0x00, 0x40, 0x30, 0x04, 0x41, 0x60},
  };
  for (const TBytes& data : cases) {
    Workbook wb;
    TXFRecord xf(0xE0, data, *wb.Globals.Borders, *wb.Globals.Patterns, nullptr);
    TSaveData save = wb.Save();
    std::vector<int32_t> identity(4096);
    for (size_t i = 0; i < identity.size(); ++i) identity[i] = int32_t(i);
    EXPECT_EQ(xf.SaveToBiff8(save, &identity), data);
  }
}

TEST(XFRecord, LoadingEdgeCases) {
  Workbook wb;
  TBytes data(20, 0);
  data[8] = 0x20;              // merge cell bit
  data[17] = 17 << 2;          // pattern code 17
  TXFRecord xf(0xE0, data, *wb.Globals.Borders, *wb.Globals.Patterns, nullptr);
  EXPECT_EQ(wb.Globals.Patterns->Item(xf.FFillPattern).Pattern, TZozPatternStyle::Gray16);
  TSaveData save = wb.Save();
  EXPECT_EQ(xf.SaveToBiff8(save, nullptr)[8], 0) << "the merge bit is not kept";
  EXPECT_EQ(xf.SaveToBiff8(save, nullptr)[5] >> 4, 0xF) << "no map writes parent 0xFFF";

  data.resize(19);  // short record: a range error, nothing added
  int32_t fills = wb.Globals.Patterns->Count();
  EXPECT_THROW(TXFRecord(0xE0, data, *wb.Globals.Borders, *wb.Globals.Patterns, nullptr), ERangeError);
  EXPECT_EQ(wb.Globals.Patterns->Count(), fills);

  TBytes biff5(16, 0);
  for (auto [orientation, rotation] : {std::pair{1, 255}, {2, 90}, {3, 180}, {0, 0}}) {
    biff5[7] = uint8_t(orientation);
    auto old = TXFRecord::CreateBiff5(0xE0, biff5, *wb.Globals.Borders, *wb.Globals.Patterns, nullptr);
    EXPECT_EQ(old->FAlignment.Rotation, rotation);
  }
}

TEST(XFRecord, SavingEdgeCases) {
  Workbook wb;
  TZozFormat f = TZozFormat::CreateStandard2007();
  f.Indent = 20;
  f.Borders.Left = TZozOneBorder::Create(TZozBorderStyle::Thin, TExcelColor::FromBiff8ColorIndex(0));
  TGradientStops stops = {TGradientStop::Create(0, TExcelColor::FromIndex(3)),
                          TGradientStop::Create(1, TExcelColor::FromIndex(5))};
  f.FillPattern.Set_Gradient(TExcelLinearGradient_Create(stops, 45));
  wb.Globals.CellXF->EnsureMinimumCellXFs(wb.Globals);
  TXFRecord xf(f, false, wb.Globals, true);
  TSaveData save = wb.Save();
  TBytes bytes = xf.SaveToBiff8(save, nullptr);
  EXPECT_EQ(bytes[8] & 0x0F, 15) << "indent is limited to 15";
  EXPECT_EQ(bytes[12] & 0x7F, 0x40) << "a drawn border with colour 0 gets 0x40";
  EXPECT_EQ(bytes[17] >> 2, 1) << "a gradient is written solid";
  EXPECT_EQ(bytes[18] & 0x7F, 3 + 7) << "in the colour of its first stop";
  EXPECT_EQ((bytes[18] >> 7 | bytes[19] << 1) & 0x7F, 0x40) << "with an automatic background";
  EXPECT_NE(bytes[17] & 0x02, 0) << "a cell XF that needs XFEXT says so";

  wb.Globals.XlsBiffVersion = TXlsBiffVersion::Excel2003;
  EXPECT_EQ(xf.SaveToBiff8(save, nullptr)[17] & 0x02, 0);
  EXPECT_EQ(xf.XFExtLen(wb.Globals), 0);

  // Save data that names no format lists is refused, not followed.
  save.Styles = nullptr;
  save.BorderList = nullptr;
  EXPECT_THROW(xf.SaveToBiff8(save, nullptr), EDedoDivZizAduzuviException);
}

TEST(XFRecord, EqualityIgnoresIdAndCachesAndClonesOwnTheirFragments) {
  Workbook wb;
  TBytes data(20, 0);
  TXFRecord a(0xE0, data, *wb.Globals.Borders, *wb.Globals.Patterns, nullptr);
  auto b = a.Clone();
  b->Id = 0x43;
  b->FgColor.Index = 9;
  EXPECT_TRUE(a.Equals(*b));
  EXPECT_EQ(a.GetHashCode(), b->GetHashCode());

  TFutureStorageRecord fragment{u"<ext/>", {}};
  a.AddFutureStorage(&fragment);
  EXPECT_FALSE(a.Equals(*b));
  auto c = a.Clone();
  ASSERT_TRUE(c->FutureStorage);
  EXPECT_NE(c->FutureStorage.get(), a.FutureStorage.get());
  EXPECT_TRUE(c->Equals(a));
}

TEST(XFRecord, FormatSetThroughThePublicModelComesBackEqual) {
  Workbook wb;
  wb.Globals.CellXF->EnsureMinimumCellXFs(wb.Globals);
  wb.Globals.StyleXF->EnsureMinimumStyles(wb.Globals);
  TZozFormat f = TZozFormat::CreateStandard2007();
  f.Font.FName = u"Courier New";
  f.Font.FSize20 = 260;
  f.Font.FColor = TExcelColor::FromArgb(0x123456);
  f.Font.FStyle = {TZozFontStyles::Bold, TZozFontStyles::Italic};
  f.Format = u"0.00%";
  f.Borders.SetAllBorders(TZozBorderStyle::Dashed, TExcelColor::FromIndex(12));
  f.FillPattern.Pattern = TZozPatternStyle::Gray25;
  f.FillPattern.FgColor = TExcelColor::FromTheme(TThemeColor(5), -0.25);
  f.HAlignment = THZozAlignment::right;
  f.VAlignment = TVZozAlignment::center;
  f.WrapText = true;
  f.Rotation = 45;
  f.Indent = 3;
  f.Locked = false;
  f.Hidden = true;
  f.ReadingOrder = TZozReadingOrder::RightToLeft;
  f.ParentStyle = u"Normal";
  f.LinkedStyle.FAutomaticChoose = false;
  f.LinkedStyle.FLinkedFont = false;
  TXFRecord xf(f, false, wb.Globals, true);
  const TWorkbookGlobals& g = wb.Globals;
  TZozFormat back = xf.ZozFormat(*g.Styles, *g.Fonts, *g.Formats, *g.Borders, *g.Patterns);
  EXPECT_EQ(back.Font, f.Font);
  EXPECT_EQ(back.Borders, f.Borders);
  EXPECT_EQ(back.FillPattern, f.FillPattern);
  EXPECT_EQ(back.Format, f.Format);
  EXPECT_EQ(back.ParentStyle, f.ParentStyle);
  EXPECT_EQ(back.LinkedStyle, f.LinkedStyle);
  EXPECT_EQ(back, f);
}

TEST(XFRecordList, CacheFollowsAddsAndDeletes) {
  Workbook wb;
  TXFRecordList list;
  auto make = [&](uint8_t font) {
    TBytes d(20, 0);
    d[0] = font;
    return std::make_unique<TXFRecord>(0xE0, d, *wb.Globals.Borders, *wb.Globals.Patterns, nullptr);
  };
  list.Add(make(1));
  list.Add(make(2));
  list.Add(make(1));
  int32_t pos = -2;
  auto probe = make(1);
  ASSERT_TRUE(list.FindFormat(*probe, pos));
  EXPECT_EQ(pos, 2) << "the last added of equal XFs";
  list.Delete(2);
  ASSERT_TRUE(list.FindFormat(*probe, pos));
  EXPECT_EQ(pos, 0);
  list.Insert(0, make(3));
  ASSERT_TRUE(list.FindFormat(*probe, pos));
  EXPECT_EQ(pos, 1);
  list.InvalidateCache(1, [](TXFRecord& xf) { xf.FFontIndex = 7; });
  EXPECT_FALSE(list.FindFormat(*probe, pos));
  EXPECT_EQ(pos, -1);
  auto seven = make(7);
  ASSERT_TRUE(list.FindFormat(*seven, pos));
  EXPECT_EQ(pos, 1);
}

// Bytes of a BIFF8 XF section as another program lays it out: style XF 0,
// the 14 outline styles, cell XF 0, one more style and two cell XFs, then
// XFCRC and the XFEXT of the cell XF with a true-colour fill.
struct Section {
  std::vector<TBytes> XFs;
  TBytes Ext;
  std::vector<uint8_t> Bytes;

  Section() {
    TBytes styleXf = {0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
    XFs.push_back(styleXf);
    for (int i = 0; i < 14; ++i) XFs.push_back(kOutline);
    TBytes cell0 = {0, 0, 0, 0, 0x01, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
    XFs.push_back(cell0);
    TBytes style16 = {5, 0, 10, 0, 0xF5, 0xFF, 0x20, 0, 0, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
    XFs.push_back(style16);
    // parent 16, solid fill palette index 10 (true colour in XFEXT), has-XFEXT bit
    TBytes cell1 = {0, 0, 0, 0, 0x01, 0x01, 0x20, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0x06, 0x0A, 0x20};
    XFs.push_back(cell1);
    TBytes cell2 = {5, 0, 3, 0, 0x01, 0, 0x21, 0, 0, 0x08, 0x01, 0, 0x08, 0, 0, 0, 0, 0, 0xC0, 0x20};
    XFs.push_back(cell2);
    uint32_t crc = 0;
    for (const TBytes& x : XFs) {
      auto r = RecordBytes(0xE0, x);
      Bytes.insert(Bytes.end(), r.begin(), r.end());
      crc = ReferenceCrc(x, crc);
    }
    TBytes xfcrc = {0x7C, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(XFs.size()), 0,
                    uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)};
    auto r = RecordBytes(0x087C, xfcrc);
    Bytes.insert(Bytes.end(), r.begin(), r.end());
    Ext = {0x7D, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 17, 0, 0, 0, 1, 0,
           4,    0,    20, 0, 2, 0, 0, 0, 0x12, 0x34, 0x56, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    r = RecordBytes(0x087D, Ext);
    Bytes.insert(Bytes.end(), r.begin(), r.end());
  }
};

TEST(XFRecordList, SectionRoundTripsByteForByteWithItsChecksum) {
  Section section;
  Workbook wb;
  wb.Globals.InitBiff8X();
  uint32_t crc = 0;
  for (const TBytes& x : section.XFs) {
    wb.Globals.Biff8XF->Add(std::make_unique<TXFRecord>(0xE0, x, *wb.Globals.Borders, *wb.Globals.Patterns,
                                                          wb.Globals.Biff8XF.get()));
    TXFCRCRecord::UpdateCRC(x, crc);
  }
  // What the STYLE records of the file say: positions 1..14 are the outline styles.
  int32_t pos = 1;
  for (int32_t level = 0; level < 7; ++level)
    for (int32_t id = 1; id <= 2; ++id) wb.Globals.Styles->SetStyle(TBuiltInStyles::GetName(id, level), pos++);
  TBytes stored(section.Bytes.end() - 24 - 4 - int32_t(section.Ext.size()), section.Bytes.end() - 4 - int32_t(section.Ext.size()));
  TXFCRCRecord xfcrc(TBytes(stored.begin() + 4, stored.end()));
  EXPECT_EQ(xfcrc.XFCount, int32_t(section.XFs.size()));
  EXPECT_EQ(xfcrc.CRC, crc) << "our checksum of the XF records equals the stored one";

  TXFExtRecordList exts;
  exts.Add(std::make_unique<TXFExtRecord>(0x087D, section.Ext));
  wb.Globals.Biff8XF->AddExt(exts, wb.Globals);
  const TZozFillPattern& fill = wb.Globals.Patterns->ItemRef(wb.Globals.CellXF->Item(1)->FFillPattern);
  EXPECT_EQ(fill.FgColor, TExcelColor::FromArgb(0x12, 0x34, 0x56, 0));
  EXPECT_EQ(wb.Globals.CellXF->Item(1)->FParent, 15) << "parent position 16 is style XF 15";

  TMemoryDataStream out;
  TSaveData save = wb.Save();
  wb.Globals.StyleXF->SaveAllToStream(out, save, *wb.Globals.CellXF);
  EXPECT_EQ(out.Bytes, section.Bytes);
  EXPECT_EQ(wb.Globals.StyleXF->SizeWithXFExt(wb.Globals, *wb.Globals.CellXF), int32_t(section.Bytes.size()));
  EXPECT_EQ(save.AddedRecords[0], 0);
}

TEST(XFRecordList, EmptyWorkbookGetsOutlineDefaultsAndTheLimitHolds) {
  Workbook wb;
  wb.EnsureMinimum();
  ASSERT_EQ(wb.Globals.CellXF->Count(), 1);
  ASSERT_EQ(wb.Globals.StyleXF->Count(), 1);
  EXPECT_EQ(wb.Globals.Styles->GetStyle(TBuiltInStyles::GetName(0, 0)), 0);

  TMemoryDataStream out;
  TSaveData save = wb.Save();
  wb.Globals.StyleXF->SaveAllToStream(out, save, *wb.Globals.CellXF);
  EXPECT_EQ(save.AddedRecords[0], 14);
  ASSERT_EQ(out.Bytes.size(), 16u * 24);
  EXPECT_EQ(TBytes(out.Bytes.begin() + 24 + 4, out.Bytes.begin() + 48), kOutline);

  for (int i = 0; i < 4048; ++i) wb.Globals.CellXF->Add(wb.Globals.CellXF->Item(0)->Clone());
  TMemoryDataStream ok;
  EXPECT_NO_THROW(wb.Globals.StyleXF->SaveAllToStream(ok, save, *wb.Globals.CellXF));
  wb.Globals.CellXF->Add(wb.Globals.CellXF->Item(0)->Clone());
  TMemoryDataStream tooMany;
  EXPECT_THROW(wb.Globals.StyleXF->SaveAllToStream(tooMany, save, *wb.Globals.CellXF),
               EDedoDivZizAduzuviException);
  EXPECT_TRUE(tooMany.Bytes.empty());
}

// An outline style naming XF 0, or an XF another outline style names, must
// not write that XF twice: its slot gets the default outline, in the size
// pass and the write alike, and the cell XFs keep their parent.
TEST(XFRecordList, OutlineStylesNeverWriteAStyleXFTwice) {
  for (int styleXFs : {1, 2}) {
    SCOPED_TRACE(styleXFs);
    Workbook wb;
    wb.EnsureMinimum();
    if (styleXFs == 2) wb.Globals.StyleXF->Add(wb.Globals.StyleXF->Item(0)->Clone());
    const int32_t named = styleXFs - 1;  // XF 0, or XF 1 named twice
    wb.Globals.Styles->SetStyle(TBuiltInStyles::GetName(2, 0), named);
    if (styleXFs == 2) wb.Globals.Styles->SetStyle(TBuiltInStyles::GetName(1, 0), named);

    TMemoryDataStream out;
    TSaveData save = wb.Save();
    ASSERT_NO_THROW(wb.Globals.StyleXF->SaveAllToStream(out, save, *wb.Globals.CellXF));
    EXPECT_EQ(out.Bytes.size(), 16u * 24);
    EXPECT_EQ(wb.Globals.StyleXF->SizeWithXFExt(wb.Globals, *wb.Globals.CellXF), int32_t(out.Bytes.size()));
    EXPECT_EQ(save.AddedRecords[0], 16 - 1 - styleXFs);
    EXPECT_EQ(save.StylesSavedAtPos[0], 0) << "the Normal XF stays at position 0";
    const size_t cell0 = 15 * 24 + 4;  // the cell XF's parent field names position 0
    EXPECT_EQ(out.Bytes[cell0 + 4] | (out.Bytes[cell0 + 5] << 8), 0x0001) << "parent 0, cell XF";
  }
}

TEST(XFExt, PropertiesAreWrittenAsDocumented) {
  struct Case {
    TExcelColor Color;
    std::vector<uint8_t> Expected;  // kind, tint, value
  };
  const std::vector<Case> cases = {
      {TExcelColor::FromTheme(TThemeColor(4), -0.5), {3, 0, 0x00, 0xC0, 4, 0, 0, 0}},
      {TExcelColor::FromTheme(TThemeColor(4), 1.0), {3, 0, 0xFF, 0x7F, 4, 0, 0, 0}},
      {TExcelColor::FromArgb(0x11, 0x22, 0x33, 0), {2, 0, 0, 0, 0x11, 0x22, 0x33, 0xFF}},
  };
  for (const Case& c : cases) {
    TMemoryDataStream out;
    TXFRecord::WriteSpecialColor(out, 13, c.Color);
    ASSERT_EQ(out.Bytes.size(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes.begin() + 4, out.Bytes.begin() + 12), c.Expected);
  }
  TMemoryDataStream indent;
  TXFRecord::WriteSpecialIdent(indent, 300);
  EXPECT_EQ(indent.Bytes, (std::vector<uint8_t>{15, 0, 6, 0, 250, 0}));
  TMemoryDataStream gradient;
  TXFRecord::WriteGradient(gradient, *TExcelLinearGradient_Create());
  EXPECT_EQ(gradient.Bytes.size(), 52u);
}

TEST(XFExt, IndentOnlyWritesOneRecordOf26Bytes) {
  Workbook wb;
  wb.EnsureMinimum();
  wb.Globals.CellXF->InvalidateCache(0, [](TXFRecord& xf) { xf.FAlignment.Indent = 20; });
  TMemoryDataStream out;
  TSaveData save = wb.Save();
  wb.Globals.StyleXF->SaveAllToStream(out, save, *wb.Globals.CellXF);
  // 16 XF records, XFCRC, then one XFEXT with 20 + 6 data bytes
  ASSERT_EQ(out.Bytes.size(), 16u * 24 + 24 + 30);
  const size_t ext = 16 * 24 + 24;
  EXPECT_EQ(out.Bytes[ext + 2], 26);
  EXPECT_EQ(out.Bytes[ext + 4 + 14], 15) << "written for cell XF 0 at position 15";
}

TEST(XFExt, MalformedPropertiesAreRefused) {
  Workbook wb;
  TBytes data(20, 0);
  TXFRecord xf(0xE0, data, *wb.Globals.Borders, *wb.Globals.Patterns, nullptr);
  for (uint8_t size : {0, 3}) {
    TBytes ext(28, 0);
    ext[18] = 1;
    ext[20] = 15;
    ext[22] = size;
    TXFExtRecord rec(0x087D, ext);
    int32_t pos = 20;
    EXPECT_THROW(rec.GetProp(pos), EDedoDivZizAduzuviException) << int(size);
    EXPECT_THROW(xf.AddExt(rec, wb.Globals), EDedoDivZizAduzuviException);
  }
  TBytes longProp(28, 0);
  longProp[18] = 1;
  longProp[22] = 40;
  TXFExtRecord rec(0x087D, longProp);
  int32_t pos = 20;
  EXPECT_THROW(rec.GetProp(pos), ERangeError);
}

} }  // namespace
}  // namespace dedodiv
