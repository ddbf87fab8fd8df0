// Copies of damaged and hostile workbooks: a compound file whose root holds
// two streams named "Workbook" is read from the one its directory's tree
// names, and the .xls copy holds that stream alone, so a reopened copy shows
// the edits made after the open; the comments of a package without a legacy
// drawing go into a later package as they would without the saves before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/xls/cfb_builder.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::MessageOf;
using xlsx_test::MainNsText;
using xlsx_test::RelNsText;
using xlsx_test::TMiniPackage;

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

// A package of one sheet holding A1 (and, with lastRow, a value at row
// 1048576) and three comments in a comments part, with no legacy drawing.
std::vector<uint8_t> CommentsWithoutDrawing(bool lastRow) {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + MainNsText +
          "\" xmlns:r=\"" + RelNsText + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
          (lastRow ? "<row r=\"1048576\"><c r=\"A1048576\"><v>2</v></c></row>" : "") + "</sheetData></worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" )"
      R"(Target="../comments1.xml"/></Relationships>)";
  p.Parts["xl/comments1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml",
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><comments xmlns=\"") + MainNsText +
          "\"><authors><author>a</author></authors><commentList>"
          "<comment ref=\"D1\" authorId=\"0\"><text><r><t>one</t></r></text></comment>"
          "<comment ref=\"B5\" authorId=\"0\"><text><t>two</t></text></comment>"
          "<comment ref=\"C9\" authorId=\"0\"><text><t>three</t></text></comment></commentList></comments>"};
  return p.Bytes();
}

// The text of the legacy drawing of a package's first sheet.
std::string LegacyDrawingOf(const std::vector<uint8_t>& package) {
  TZippyReader zip(true);
  auto in = TMemoryStream_Create(package);
  zip.Open(*in);
  const std::unique_ptr<TStream> part = zip.GetFile(u"xl/drawings/vmlDrawing1.vml");
  std::string text(size_t(part->Size()), '\0');
  part->ReadAll(reinterpret_cast<uint8_t*>(text.data()), int64_t(text.size()));
  return text;
}

// An .xls save gives each comment a shape for its box, and whatever saves
// came before (the .xls one refused for the row past its limit, or written),
// the package written last holds the comments as the first package does,
// the standard shadow included.
TEST(CommentsWithoutDrawing, SavesBeforeAPackageChangeNothingItWrites) {
  const std::vector<std::vector<TFileFormats>> orders = {
      {TFileFormats::Xls},
      {TFileFormats::Pxl, TFileFormats::Xls},
      {TFileFormats::Xls, TFileFormats::Pxl},
      {TFileFormats::Text, TFileFormats::Xls},
      {TFileFormats::Xls, TFileFormats::Xls},
  };
  for (const bool lastRow : {true, false}) {
    SCOPED_TRACE(lastRow);
    const std::vector<uint8_t> source = CommentsWithoutDrawing(lastRow);
    DAziZada first;
    OpenBytes(first, source, TFileFormats::Xlsx);
    const std::string expected = LegacyDrawingOf(Saved(first, TFileFormats::Xlsx));
    size_t shadows = 0;
    for (size_t at = expected.find("<v:shadow on=\"t\""); at != std::string::npos;
         at = expected.find("<v:shadow on=\"t\"", at + 1))
      ++shadows;
    EXPECT_EQ(shadows, 3u);
    for (size_t k = 0; k < orders.size(); ++k) {
      SCOPED_TRACE(k);
      DAziZada xls;
      OpenBytes(xls, source, TFileFormats::Xlsx);
      for (const TFileFormats format : orders[k]) {
        TMemoryStream out;
        const std::string refused = MessageOf([&] { xls.Save(out, format); });
        EXPECT_EQ(!refused.empty(), lastRow && format != TFileFormats::Pxl && format != TFileFormats::Text);
      }
      EXPECT_EQ(LegacyDrawingOf(Saved(xls, TFileFormats::Xlsx)), expected);
    }
  }
}

} }  // namespace
}  // namespace dedodiv
