#include "spreadsheet/formats/palette_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/recordbase/base_record_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(PaletteRecord, StandardPaletteMatchesAnIndependentReader) {
  // Table written by python3-xlrd's default BIFF8 colour map.
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xlrd_default_palette_b8.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  const TPaletteRecord& standard = TPaletteRecord::StandardPalette();
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int index = 0;
    std::string hex;
    fields >> index >> hex;
    uint32_t rgb = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    EXPECT_EQ(uint32_t(standard.GetRgbColor(index - 8).ToArgb()), 0xFF000000u | rgb) << "colour index " << index;
    ++rows;
  }
  EXPECT_EQ(rows, 56);
  EXPECT_TRUE(standard.IsStandard());
}

TEST(PaletteRecord, ShortRecordIsCompletedFromTheStandardPalette) {
  TBytes data(2 + 16 * 4, 0x11);
  data[0] = 16;
  data[1] = 0;
  std::unique_ptr<TContinueRecord> none;
  TPaletteRecord rec(Xlr::PALETTE, data, none);
  EXPECT_EQ(rec.GetWord(0), 56);
  EXPECT_EQ(rec.DataSize(), 226);
  EXPECT_EQ(rec.GetColor(15), 0x11111111u);
  EXPECT_EQ(rec.GetColor(16), TPaletteRecord::StandardPaletteData()[16]);
  EXPECT_EQ(rec.GetColor(55), 0x00333333u);
  // Written back as the completed 226-byte record.
  testing_support::TMemoryDataStream out;
  TSaveData save;
  rec.SaveToStream(out, save, 0);
  EXPECT_EQ(out.Bytes.size(), 230u);
  TPaletteRecord empty(Xlr::PALETTE, TBytes{}, none);
  EXPECT_TRUE(empty.IsStandard());
}

TEST(PaletteRecord, FileRecordRoundTripsByteForByte) {
  TBytes data = TPaletteRecord::CreateStandard()->Data;
  data[2] = 0x12;
  data[5] = 0x7E;  // reserved byte as read
  std::unique_ptr<TContinueRecord> none;
  TPaletteRecord rec(Xlr::PALETTE, data, none);
  testing_support::TMemoryDataStream out;
  TSaveData save;
  rec.SaveToStream(out, save, 0);
  EXPECT_EQ(out.Bytes, testing_support::RecordBytes(Xlr::PALETTE, data));
}

TEST(PaletteRecord, SetColorUpdatesBytesCachesAndVersion) {
  auto rec = TPaletteRecord::CreateStandard();
  rec->SetColor(0, TUIColor::FromArgb(int32_t(0xFFFF0000u)));
  EXPECT_EQ(rec->GetColor(0), 0x000000FFu);
  EXPECT_EQ(uint32_t(rec->GetRgbColor(0).ToArgb()), 0xFFFF0000u);
  EXPECT_EQ(rec->Version(), 1);
  EXPECT_FALSE(rec->IsStandard());
  EXPECT_FALSE(rec->ContainsColor(TUIColor::FromArgb(int32_t(0xFF000000u))));
  EXPECT_THROW(rec->SetColor(56, TUIColor::FromArgb(0)), EDedoDivZizAduzuviException);
  EXPECT_THROW(rec->GetColor(-1), EDedoDivZizAduzuviException);
  EXPECT_EQ(rec->Version(), 1);
}

TEST(PaletteRecord, ContainsColorStaysTrueWhileAnotherEntryHoldsIt) {
  auto rec = TPaletteRecord::CreateStandard();
  EXPECT_TRUE(rec->ContainsColor(TUIColor::FromArgb(int32_t(0xFFC0C0C0u))));
  EXPECT_FALSE(rec->ContainsColor(TUIColor::FromArgb(int32_t(0xFFC0C0C1u))));
  // FF00FF sits at entries 6 and 25.
  rec->SetColor(6, TUIColor::FromArgb(int32_t(0xFF123456u)));
  EXPECT_TRUE(rec->ContainsColor(TUIColor::FromArgb(int32_t(0xFFFF00FFu))));
  rec->SetColor(25, TUIColor::FromArgb(int32_t(0xFF123456u)));
  EXPECT_FALSE(rec->ContainsColor(TUIColor::FromArgb(int32_t(0xFFFF00FFu))));
  EXPECT_TRUE(rec->ContainsColor(TUIColor::FromArgb(int32_t(0xFF123456u))));
}

TEST(PaletteRecord, CopyIsIndependent) {
  auto rec = TPaletteRecord::CreateStandard();
  rec->SetColor(1, TUIColor::FromArgb(int32_t(0xFF010203u)));
  auto copy = std::unique_ptr<TPaletteRecord>(static_cast<TPaletteRecord*>(rec->DoCopyTo(nullptr).release()));
  EXPECT_EQ(copy->Version(), 1);
  copy->SetColor(1, TUIColor::FromArgb(int32_t(0xFF040506u)));
  EXPECT_EQ(uint32_t(rec->GetRgbColor(1).ToArgb()), 0xFF010203u);
  EXPECT_TRUE(rec->ContainsColor(TUIColor::FromArgb(int32_t(0xFF010203u))));
  EXPECT_FALSE(copy->ContainsColor(TUIColor::FromArgb(int32_t(0xFF010203u))));
}

TEST(PaletteRecord, LabCacheFollowsTheEntries) {
  const TPaletteRecord& standard = TPaletteRecord::StandardPalette();
  EXPECT_NEAR(standard.GetLabColor(0).FL0, 0.0, 1e-9);     // black
  EXPECT_NEAR(standard.GetLabColor(1).FL0, 100.0, 0.01);   // white
  EXPECT_GT(standard.GetLabColor(2).Fa0, 50.0);            // red is strongly +a
}

} }  // namespace
}  // namespace dedodiv
