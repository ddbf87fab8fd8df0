// Copies of damaged and hostile workbooks: a compound file whose root holds
// two streams named "Workbook" is read from the one its directory's tree
// names, and the .xls copy holds that stream alone, so a reopened copy shows
// the edits made after the open.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/ole2_file.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::MessageOf;

std::vector<uint8_t> Saved(DAziZada& xls, TFileFormats format) {
  TMemoryStream out;
  xls.Save(out, format);
  return out.Data();
}

void OpenBytes(DAziZada& xls, const std::vector<uint8_t>& bytes, TFileFormats format) {
  xls.Open(*TMemoryStream_Create(bytes), format);
}

size_t CountWith(const std::vector<std::u16string>& messages, std::u16string_view part) {
  size_t n = 0;
  for (const std::u16string& m : messages) n += m.find(part) != std::u16string::npos;
  return n;
}

// The workbook stream of an .xls file of one sheet whose A1:A5 hold
// first..first+4.
cfb_test::Bytes WorkbookStream(double first) {
  DAziZada xls;
  xls.NewFile(1);
  for (int32_t row = 1; row <= 5; ++row) xls.SetCellValue(row, 1, TCellValue(first + row - 1), -1);
  const std::vector<uint8_t> file = Saved(xls, TFileFormats::Xls);
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  cfb_test::Bytes stream(size_t(ole.Length()));
  ole.Read(stream.data(), int64_t(stream.size()));
  return stream;
}

// A compound file whose root holds entry 1 and entry 2, both "Workbook",
// and a property set (entry 3); `treeRoot` is the entry the root's tree
// starts at, the other hanging on its left.
std::vector<uint8_t> TwoWorkbookStreams(const cfb_test::Bytes& first, const cfb_test::Bytes& second, int32_t treeRoot) {
  using namespace cfb_test;
  TImage image = Build({{u"Workbook", 2, 0, first},
                        {u"Workbook", 2, 0, second},
                        {u"\x05" u"DocumentSummaryInformation", 2, 0, Pattern(4096, 5)}});
  const auto link = [&](size_t sid, int32_t left, int32_t right, int32_t child) {
    Bytes& sector = image.Sectors[image.DirStart + sid / 4];
    Put32(sector, (sid % 4) * 128 + 68, uint32_t(left));
    Put32(sector, (sid % 4) * 128 + 72, uint32_t(right));
    Put32(sector, (sid % 4) * 128 + 76, uint32_t(child));
  };
  link(0, -1, -1, treeRoot);
  link(size_t(treeRoot), 3 - treeRoot, 3, -1);
  link(size_t(3 - treeRoot), -1, -1, -1);
  link(3, -1, -1, -1);
  return image.Write();
}

double A(DAziZada& xls, int32_t row) {
  int32_t xf = -1;
  return xls.GetCellValue(1, row, 1, xf).AsNumber();
}

// The stream the tree names is read whichever entry the directory lists
// first, the other is named in the trace and left out of the .xls copy, and
// the copy reopened shows the row inserted and the rows deleted after the
// open. When the stream the tree names is no workbook (a property set
// renamed "Workbook" by the damage), the file is refused.
TEST(CompoundDirectoryNamesakes, TheStreamTheTreeNamesIsReadAndTheOtherIsNotCopied) {
  const cfb_test::Bytes stale = WorkbookStream(100), live = WorkbookStream(1);
  for (const int32_t treeRoot : {1, 2}) {
    SCOPED_TRACE(treeRoot);
    const std::vector<uint8_t> file =
        treeRoot == 1 ? TwoWorkbookStreams(live, stale, 1) : TwoWorkbookStreams(stale, live, 2);
    DAziZada xls;
    const auto traced = ::testing_support::TracedMessages([&] { OpenBytes(xls, file, TFileFormats::Automatic); });
    EXPECT_EQ(CountWith(traced, u"holds 2 streams named \"Workbook\""), 1u);
    EXPECT_EQ(A(xls, 1), 1);
    xls.Set_ActiveSheet(1);
    xls.InsertAndCopyRange(TXlsCellRange::Create(2, 1, 2, 1), 2, 1, 1, TZozInsertMode::ShiftRowDown,
                           TRangeCopyMode::All);
    xls.DeleteRange(TXlsCellRange::Create(3, 1, 4, 1), TZozInsertMode::ShiftRowDown);
    const std::vector<uint8_t> copy = Saved(xls, TFileFormats::Xls);
    auto in = TMemoryStream_Create(copy);
    TOle2File ole(*in);
    const std::vector<std::u16string> streams = ole.ListStreams();
    EXPECT_EQ(std::count_if(streams.begin(), streams.end(),
                            [](const std::u16string& p) { return p.ends_with(u"Workbook"); }),
              1);
    DAziZada back;
    OpenBytes(back, copy, TFileFormats::Xls);
    // 1, the copy of 2, then 4 and 5 where 2 and 3 went.
    EXPECT_EQ(std::vector<double>({A(back, 1), A(back, 2), A(back, 3), A(back, 4)}),
              std::vector<double>({1, 2, 4, 5}));
  }
  const std::vector<uint8_t> renamedSet = TwoWorkbookStreams(live, cfb_test::Pattern(4096, 7), 2);
  DAziZada refused;
  EXPECT_FALSE(MessageOf([&] { OpenBytes(refused, renamedSet, TFileFormats::Automatic); }).empty());
}

} }  // namespace
}  // namespace dedodiv
