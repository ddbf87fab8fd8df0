// Scenarios, query tables and data connections of real .xls sheets: kept in
// the sheet's carried lists, written back record for record in their place
// (scenarios before the sort and filter records, so before the rows), and
// copied with their sheet.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/records/mem_ole2.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

std::vector<uint8_t> Corpus(const std::string& name) {
  std::ifstream f(std::string(MARKVANE_FIXTURES) + "/../corpus/poi/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The bytes of every record of a list.
std::vector<std::vector<uint8_t>> Written(TMiscRecordList& list) {
  std::vector<std::vector<uint8_t>> out;
  for (int32_t i = 0; i < list.Count(); ++i) {
    TMemoryStream s;
    MemOle2 data(s);
    TSaveData saveData;
    list.Item(i)->SaveToStream(data, saveData, 0);
    out.push_back(s.Data());
  }
  return out;
}

struct TCarried {
  size_t Scenarios = 0, Queries = 0, DConns = 0;
  bool ScenMan = false, DCon = false;
};

TCarried Count(DAziZada& xls) {
  TCarried c;
  for (int32_t i = 0; i < xls.Workbook().Sheets().Count(); ++i) {
    TSheet& s = xls.Workbook().Sheets().Item(i);
    c.Scenarios += size_t(s.Scenarios.Scenarios.Count());
    c.Queries += size_t(s.QueryTables.QueryItems.Count());
    c.DConns += size_t(s.DConn.DConList.Count());
    c.ScenMan = c.ScenMan || s.Scenarios.ScenMan != nullptr;
    c.DCon = c.DCon || s.DConn.DCon != nullptr;
  }
  return c;
}

TEST(CarriedSheetData, KeptAndWrittenBackInTheirPlace) {
  for (const char* name : {"45365-2.xls", "15228.xls", "44593.xls"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Corpus(name);
    ASSERT_FALSE(bytes.empty());
    DAziZada xls;
    auto in = TMemoryStream_Create(bytes);
    xls.Open(*in, TFileFormats::Xls);
    const TCarried read = Count(xls);
    EXPECT_TRUE(read.Queries > 0 || read.ScenMan || read.DCon);
    TMemoryStream out;
    xls.Save(out, TFileFormats::Xls);
    DAziZada again;
    auto back = TMemoryStream_Create(out.Data());
    again.Open(*back, TFileFormats::Xls);
    const TCarried saved = Count(again);
    EXPECT_EQ(saved.Scenarios, read.Scenarios);
    EXPECT_EQ(saved.Queries, read.Queries);
    EXPECT_EQ(saved.DConns, read.DConns);
    EXPECT_EQ(saved.ScenMan, read.ScenMan);
    EXPECT_EQ(saved.DCon, read.DCon);
    for (int32_t i = 0; i < xls.Workbook().Sheets().Count(); ++i) {
      EXPECT_EQ(Written(again.Workbook().Sheets().Item(i).QueryTables.QueryItems),
                Written(xls.Workbook().Sheets().Item(i).QueryTables.QueryItems));
      EXPECT_EQ(Written(again.Workbook().Sheets().Item(i).Scenarios.Scenarios),
                Written(xls.Workbook().Sheets().Item(i).Scenarios.Scenarios));
    }
    // Scenarios stand before the sheet's rows.
    if (read.ScenMan) {
      auto copy = TMemoryStream_Create(out.Data());
      TOle2File file(*copy);
      ASSERT_TRUE(file.SelectStream(u"Workbook"));
      int64_t scenman = -1, firstRowAfterBof = -1, bofs = 0, at = 0;
      while (file.Position() + 4 <= file.Length()) {
        uint8_t h[4];
        file.Read(h, 4);
        const uint16_t id = uint16_t(h[0] | h[1] << 8);
        if (id == 0x0809) ++bofs;
        if (id == 0x00AE && scenman < 0) scenman = at;
        if (id == 0x0208 && bofs >= 2 && scenman >= 0 && firstRowAfterBof < 0) firstRowAfterBof = at;
        file.SeekForward(file.Position() + (h[2] | h[3] << 8));
        ++at;
      }
      EXPECT_GE(scenman, 0);
      EXPECT_GT(firstRowAfterBof, scenman);
    }
    // A copied sheet takes its carried data along.
    if (read.Queries > 0) {
      int32_t sheet = 0;
      while (xls.Workbook().Sheets().Item(sheet).QueryTables.QueryItems.Count() == 0) ++sheet;
      xls.InsertAndCopySheets(sheet + 1, 1, 1);
      EXPECT_EQ(Written(xls.Workbook().Sheets().Item(0).QueryTables.QueryItems),
                Written(xls.Workbook().Sheets().Item(sheet + 1).QueryTables.QueryItems));
    }
  }
}

} }  // namespace
}  // namespace dedodiv
