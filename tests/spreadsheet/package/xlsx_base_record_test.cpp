// Records that exist only for xlsx stand in record lists with id and size 0,
// write nothing to xls, and copy with their kept fragment.

#include "spreadsheet/records/xlsx_base_record.h"

#include <gtest/gtest.h>

#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(XlsxBaseRecord, HasNoIdNoSizeAndWritesNothing) {
  TFutureStorageListRecord record(TFutureStorageRecord(u"<ext uri=\"{A}\"/>"));
  record.Record.FUri = u"{A}";
  EXPECT_EQ(record.GetId(), 0);
  EXPECT_EQ(record.TotalSize(), 0);
  EXPECT_EQ(record.TotalSizeNoHeaders(), 0);
  testing_support::TMemoryDataStream out;
  TSaveData save;
  record.SaveToStream(out, save, 0);
  EXPECT_TRUE(out.Bytes.empty());

  std::unique_ptr<TBaseRecord> copy = TBaseRecord::Clone(&record, nullptr);
  auto* kept = dynamic_cast<TFutureStorageListRecord*>(copy.get());
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, &record);
  EXPECT_EQ(kept->Record, record.Record);
  EXPECT_EQ(kept->Record.ExtUri(), u"{A}");
}

} }  // namespace
}  // namespace dedodiv
