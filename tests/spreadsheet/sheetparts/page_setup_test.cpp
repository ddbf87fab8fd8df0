// Page setup: the records a new, a changed and a chart page setup write,
// in order, with sizes that match, and independent copies.

#include "spreadsheet/sheetparts/page_setup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

std::vector<std::pair<uint16_t, TBytes>> Saved(const TPageSetup& setup) {
  TMemoryDataStream stream;
  TSaveData saveData;
  const int32_t size = setup.TotalSize();
  setup.SaveToStream(stream, saveData, TGUID{});
  EXPECT_EQ(size, int32_t(stream.Bytes.size()));
  return SplitRecords(stream.Bytes);
}

std::vector<uint16_t> Ids(const std::vector<std::pair<uint16_t, TBytes>>& recs) {
  std::vector<uint16_t> ids;
  for (const auto& r : recs) ids.push_back(r.first);
  return ids;
}

TEST(PageSetup, NewPageSetupWritesTheDefaults) {
  TPageSetup setup;
  auto recs = Saved(setup);
  EXPECT_EQ(Ids(recs), (std::vector<uint16_t>{0x0014, 0x0015, 0x0083, 0x0084, 0x00A1}));
  EXPECT_TRUE(recs[0].second.empty());
  EXPECT_EQ(recs[2].second, (TBytes{0, 0}));
}

TEST(PageSetup, MarginsHeadersAndChartPrintSize) {
  TPageSetup setup;
  setup.LeftMargin = 60;
  setup.BottomMargin = 0;
  setup.HCenter = true;
  setup.HeaderAndFooter.FDefaultHeader = u"&CTitle";
  setup.HeaderAndFooter.FDiffFirstPage = true;
  setup.HeaderAndFooter.FFirstFooter = u"first";
  setup.EnsureRequiredRecords(true);
  auto recs = Saved(setup);
  EXPECT_EQ(Ids(recs), (std::vector<uint16_t>{0x0014, 0x0015, 0x0083, 0x0084, 0x0026, 0x0029, 0x00A1, 0x0033, 0x089C}));
  double left = 0;
  std::memcpy(&left, recs[4].second.data(), 8);
  EXPECT_EQ(left, 49.0);
  EXPECT_EQ(recs[7].second, (TBytes{3, 0}));
  EXPECT_EQ(recs[2].second, (TBytes{1, 0}));

  setup.HeaderAndFooter.FDefaultFooter = UString(256, u'f');
  EXPECT_EQ(XlsErrorOf([&] { setup.TotalSize(); }), TXlsErr::ErrHeaderFooterStringTooLong);
}

TEST(PageSetup, CopiesAreIndependent) {
  TPageSetup setup;
  setup.TopMargin = 1.5;
  setup.Pls = TPlsRecord::FromLongData(TBytes(10, 7));
  auto values = setup.MemberwiseClone();
  EXPECT_EQ(values->Setup(), nullptr);
  EXPECT_EQ(values->Pls, nullptr);
  EXPECT_EQ(values->TopMargin, 1.5);
  auto full = setup.Clone(nullptr);
  setup.TopMargin = 2;
  setup.Setup()->Set_Scale(50);
  EXPECT_EQ(Saved(*full).size(), Saved(setup).size());
  EXPECT_NE(full->Setup(), setup.Setup());
  EXPECT_NE(full->Setup()->Get_Scale(), 50);
  EXPECT_EQ(full->TopMargin, 1.5);
  EXPECT_EQ(full->Pls->Data, setup.Pls->Data);
}

} }  // namespace
}  // namespace dedodiv
