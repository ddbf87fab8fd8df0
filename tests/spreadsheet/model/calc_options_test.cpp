// The calculation block: defaults written byte for byte, loaded values and
// the low-16-bit iteration count.

#include <gtest/gtest.h>

#include "spreadsheet/model/calc_options.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;

TEST(CalcOptions, NewInstanceWritesTheDefaultBlock) {
  TCalcOptions options;
  TMemoryDataStream s;
  options.SaveToStream(s);
  ASSERT_EQ(int32_t(s.Bytes.size()), TCalcOptions::TotalSize());
  auto records = SplitRecords(s.Bytes);
  ASSERT_EQ(records.size(), 6u);
  const std::pair<uint16_t, TBytes> expected[] = {
      {0x000D, {1, 0}}, {0x000C, {100, 0}}, {0x000F, {1, 0}}, {0x0011, {0, 0}},
      {0x0010, {0xFC, 0xA9, 0xF1, 0xD2, 0x4D, 0x62, 0x50, 0x3F}},  // 0.001
      {0x005F, {1, 0}}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(records[i].first, expected[i].first) << i;
    EXPECT_EQ(records[i].second, expected[i].second) << i;
  }
}

TEST(CalcOptions, LoadedValuesComeBackAndCountKeepsLow16Bits) {
  TCalcOptions options;
  EXPECT_TRUE(options.LoadRecord(0x000D, {0, 0}));
  EXPECT_TRUE(options.LoadRecord(0x000F, {0, 0}));
  EXPECT_TRUE(options.LoadRecord(0x0011, {1, 0}));
  EXPECT_TRUE(options.LoadRecord(0x005F, {2, 0}));  // only 1 means true
  EXPECT_TRUE(options.LoadRecord(0x0010, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
  EXPECT_FALSE(options.LoadRecord(0x0022, {1, 0}));
  EXPECT_EQ(options.CalcMode, TSheetCalcMode::Manual);
  EXPECT_FALSE(options.A1RefMode);
  EXPECT_TRUE(options.IterationEnabled);
  EXPECT_FALSE(options.SaveRecalc);
  EXPECT_EQ(options.Delta, 0.5);

  // Short data reads as zero.
  options.LoadRecord(0x0010, {1, 2});
  options.LoadRecord(0x000C, {7});
  EXPECT_EQ(options.Delta, 0.0);
  EXPECT_EQ(options.CalcCount, 0);

  options.CalcCount = 65536 + 5;
  TMemoryDataStream s;
  options.SaveToStream(s);
  auto records = SplitRecords(s.Bytes);
  EXPECT_EQ(records[1].second, (TBytes{5, 0}));
}

} }  // namespace
}  // namespace dedodiv
