// Checks the cell, row and shared-string writers against xlrd: a workbook
// stream is assembled from this library's records (xlrd also reads a BIFF8
// stream without its compound file) and every cell xlrd reports is compared
// with what was written. Skipped when python3 with xlrd is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "support/peer_script.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/records/row_records.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/records/sheet_view_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/records/workbook_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::TPositionStream;

std::string Hex16(const UString& s) { return ::testing_support::Utf16Hex(s); }

struct Expected {
  int ctype;  // xlrd: 1 text, 2 number, 4 boolean, 5 error
  std::string text;
  double number = 0;
};

TEST(CellStreamPeer, XlrdReadsWhatTheRecordsWrite) {
  const std::string python = "/usr/bin/python3";
  if (!::testing_support::PythonHasModule(python, "xlrd"))
    GTEST_SKIP() << "python3 with xlrd not available";

  TSST sst;
  std::map<std::pair<int, int>, Expected> expected;
  TCellAndRowRecordList row0;
  const double sub = std::numeric_limits<double>::denorm_min() * 3;
  auto number = [&](int col, double v, std::unique_ptr<TCellRecord> rec) {
    row0.Add(TCell::Create(col, 0, std::move(rec)));
    expected[{0, col}] = {2, "", v};
  };
  number(0, 0.5, std::make_unique<TRKRecord>(0.5));
  number(1, 123456789, std::make_unique<TRKRecord>(123456789.0));
  number(2, 1.23, std::make_unique<TRKRecord>(1.23));
  number(3, -12345.67, std::make_unique<TRKRecord>(-12345.67));
  number(4, 1e-300, std::make_unique<TNumberRecord>(1e-300));
  number(5, 0.0, std::make_unique<TNumberRecord>(sub));
  number(6, 1073741825.0, std::make_unique<TNumberRecord>(1073741825.0));
  row0.Add(TCell::Create(7, 0, std::make_unique<TNumberRecord>(std::nan(""))));
  expected[{0, 7}] = {5, "36"};
  row0.Add(TCell::Create(8, 0, std::make_unique<TNumberRecord>(-INFINITY)));
  expected[{0, 8}] = {5, "36"};
  row0.Add(TCell::Create(9, 0, std::make_unique<TBoolErrRecord>(true)));
  expected[{0, 9}] = {4, "1"};
  row0.Add(TCell::Create(10, 0, std::make_unique<TBoolErrRecord>(TZozFormulaErrorValue::ErrDiv0)));
  expected[{0, 10}] = {5, "7"};
  row0.Add(TCell::Create(11, 0, std::make_unique<TBoolErrRecord>(TZozFormulaErrorValue::ErrSpill)));
  expected[{0, 11}] = {5, "15"};
  row0.Add(TCell::CreateBlank(12, 0));
  row0.Add(TCell::CreateBlank(13, 0));

  // Texts of all forms down column 0 from row 1, several over 8 KB.
  std::vector<std::unique_ptr<TCellAndRowRecordList>> rows;
  for (int r = 1; r <= 120; ++r) {
    UString text = u"r" + std::u16string(1, char16_t(u'0' + r % 10));
    switch (r % 4) {
      case 0: text += UString(size_t(r * 7), u'a'); break;
      case 1: text += UString(size_t(r * 3), u'\u3042') + u"x"; break;
      case 2: text += UString(20, u'L') + UString(size_t(r), u'\u65E5'); break;
      default: text += UString(size_t(8500 + r), r % 8 == 3 ? u'\u00E9' : u'\u4E2D'); break;
    }
    text += UString(size_t(r / 10), u'#');
    auto row = std::make_unique<TCellAndRowRecordList>();
    row->Add(TCell::Create(0, 0, sst.AddString(nullptr, text, {})));
    row->Add(TCell::CreateRK(1, 0, int32_t(uint32_t(r) * 4 + 2)));
    expected[{r, 0}] = {1, Hex16(text)};
    expected[{r, 1}] = {2, "", double(r)};
    rows.push_back(std::move(row));
  }

  TSaveData save;
  save.Repeatable = true;
  // Globals: BOF, the 16 XFs a reader expects, BOUNDSHEET, SST, EOF.
  auto bof = TBOFRecord::CreateEmptyWorkbook(4, -1);
  std::vector<std::unique_ptr<TxBaseRecord>> xfs;
  for (int i = 0; i < 16; ++i) {
    TBytes xf(20, 0);
    byte_fields::SetWord(xf, 4, i < 15 ? 0xFFF5 : 0x0001);
    xfs.push_back(std::make_unique<TxBaseRecord>(0x00E0, xf));
  }
  TBoundSheetRecord sheetEntry(0, 0, u"Answers\u00E9");
  TEOFRecord eof;
  int64_t globalsSize = bof->TotalSize() + sheetEntry.TotalSize() + sst.TotalSize(true) + eof.TotalSize();
  for (auto& xf : xfs) globalsSize += xf->TotalSize();
  sheetEntry.SetOffset(globalsSize);

  TPositionStream out;
  bof->SaveToStream(out, save, 0);
  for (auto& xf : xfs) xf->SaveToStream(out, save, 0);
  sheetEntry.SaveToStream(out, save, 0);
  sst.SaveToStream(out, save);
  eof.SaveToStream(out, save, 0);
  ASSERT_EQ(int64_t(out.Bytes.size()), globalsSize);

  TBOFRecord::CreateEmptyWorksheet(TSheetType::Worksheet)->SaveToStream(out, save, 0);
  TRowRecord(0, false, 300, true, false, false, 0, false, false, false).SaveToStream(out, save, 0, 0, 14);
  const size_t cellsStart = out.Bytes.size();
  row0.SaveToStream(out, save, 0);
  EXPECT_EQ(int32_t(out.Bytes.size() - cellsStart), row0.Get_TotalSize());
  for (size_t i = 0; i < rows.size(); ++i) rows[i]->SaveToStream(out, save, int32_t(i + 1));
  TWindow2Record(false).SaveToStream(out, save, 0);
  eof.SaveToStream(out, save, 0);

  std::string text;
  ASSERT_TRUE(::testing_support::RunPeerScript(python, "xlrd_cells", out.Bytes, text));

  std::istringstream lines(text);
  std::string first;
  std::getline(lines, first);
  ASSERT_EQ(first, "sheet " + Hex16(u"Answers\u00E9")) << text.substr(0, 2000);
  size_t seen = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int r = -1, c = -1, ctype = -1;
    std::string value;
    fields >> r >> c >> ctype >> value;
    auto it = expected.find({r, c});
    ASSERT_NE(it, expected.end()) << line;
    EXPECT_EQ(ctype, it->second.ctype) << line;
    if (ctype == 2) {
      double v = 0;
      std::from_chars(value.data(), value.data() + value.size(), v);
      EXPECT_EQ(v, it->second.number) << line;
    } else {
      EXPECT_EQ(value, it->second.text) << r << "," << c;
    }
    ++seen;
  }
  EXPECT_EQ(seen, expected.size());
}

} }  // namespace
}  // namespace dedodiv
