// Copies of damaged and hostile workbooks: a compound file whose root holds
// two streams named "Workbook" is read from the one its directory's tree
// names, and the .xls copy holds that stream alone, so a reopened copy shows
// the edits made after the open; the comments of a package without a legacy
// drawing go into a later package as they would without the saves before it;
// an .xls copy of notes refuses rows and object ids past what the file holds
// and casts the standard box's shadow; an edit of one note's box read back
// from a package copy changes that note alone;
// a number format longer than a format may be keeps the file; a Pocket Excel
// save past the formats and fonts its cells can name is refused; a chart's
// whole-column series reach only as far as the sheet's used rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/apivalues/comment_properties.h"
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
using api_test::OpenBytes;
using api_test::Saved;
using xlsx_test::MainNsText;
using xlsx_test::RelNsText;
using xlsx_test::TMiniPackage;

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

// The text of a part of a package.
std::string PartOf(const std::vector<uint8_t>& package, const std::u16string& name) {
  TZippyReader zip(true);
  auto in = TMemoryStream_Create(package);
  zip.Open(*in);
  const std::unique_ptr<TStream> part = zip.GetFile(name);
  std::string text(size_t(part->Size()), '\0');
  part->ReadAll(reinterpret_cast<uint8_t*>(text.data()), int64_t(text.size()));
  return text;
}

std::string LegacyDrawingOf(const std::vector<uint8_t>& package) { return PartOf(package, u"xl/drawings/vmlDrawing1.vml"); }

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
      // A text copy writes every row to the last.
      if (lastRow && std::count(orders[k].begin(), orders[k].end(), TFileFormats::Text) > 0) continue;
      for (const TFileFormats format : orders[k]) {
        TMemoryStream out;
        const std::string refused = MessageOf([&] { xls.Save(out, format); });
        EXPECT_EQ(!refused.empty(), lastRow && format != TFileFormats::Pxl && format != TFileFormats::Text);
      }
      EXPECT_EQ(LegacyDrawingOf(Saved(xls, TFileFormats::Xlsx)), expected);
    }
  }
}

size_t ShadowsCast(const std::string& legacyDrawing) {
  size_t n = 0;
  for (size_t at = legacyDrawing.find("<v:shadow on=\"t\""); at != std::string::npos;
       at = legacyDrawing.find("<v:shadow on=\"t\"", at + 1))
    ++n;
  return n;
}

// The .xls copy of a note without a box of its own casts the shadow of the
// standard box, so the notes read back from it and saved as a package keep
// their shadows as the first package copy does.
TEST(CommentsWithoutDrawing, TheXlsCopyCastsTheStandardShadow) {
  DAziZada xls;
  OpenBytes(xls, CommentsWithoutDrawing(false), TFileFormats::Xlsx);
  DAziZada back;
  OpenBytes(back, Saved(xls, TFileFormats::Xls), TFileFormats::Xls);
  EXPECT_EQ(back.GetComment(5, 2).Value(), u"two");
  EXPECT_EQ(ShadowsCast(LegacyDrawingOf(Saved(back, TFileFormats::Xlsx))), 3u);
}

// The shapes of a legacy drawing, in order.
std::vector<std::string> ShapesOf(const std::string& legacyDrawing) {
  std::vector<std::string> shapes;
  for (size_t at = legacyDrawing.find("<v:shape "); at != std::string::npos;) {
    const size_t end = legacyDrawing.find("</v:shape>", at);
    if (end == std::string::npos) break;
    shapes.push_back(legacyDrawing.substr(at, end - at));
    at = legacyDrawing.find("<v:shape ", end);
  }
  return shapes;
}

// The package copy's notes read back share the look they were drawn with;
// an edit of one note's box, made in place on the box the workbook gives,
// changes that note alone: the other notes are written as before.
TEST(CommentsWithoutDrawing, AnEditOfOneBoxReadBackChangesThatBoxAlone) {
  DAziZada first;
  OpenBytes(first, CommentsWithoutDrawing(false), TFileFormats::Xlsx);
  const std::vector<uint8_t> copy = Saved(first, TFileFormats::Xlsx);
  DAziZada back;
  OpenBytes(back, copy, TFileFormats::Xlsx);
  const std::vector<std::string> before = ShapesOf(LegacyDrawingOf(copy));
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(ShapesOf(LegacyDrawingOf(Saved(back, TFileFormats::Xlsx))), before);

  ICommentProperties box = back.GetCommentProperties(5, 2);
  ASSERT_TRUE(box && box->FShapeFill && box->FShapeLine && box->FEffectStyle);
  box->FShapeFill->Set_HasFill(false);
  box->FShapeLine->Set_HasLine(false);
  box->FEffectStyle->EnsureEffectLst()->OuterShadow.reset();
  back.SetCommentProperties(5, 2, box);
  const std::vector<std::string> after = ShapesOf(LegacyDrawingOf(Saved(back, TFileFormats::Xlsx)));
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_NE(after[1].find("filled=\"f\""), std::string::npos) << after[1];
  EXPECT_NE(after[1].find("stroked=\"f\""), std::string::npos) << after[1];
  EXPECT_EQ(after[1].find("<v:shadow on=\"t\""), std::string::npos) << after[1];
  // The boxes the workbook gives of the other notes still show the look read.
  for (const auto& [row, col] : {std::pair{1, 4}, std::pair{9, 3}}) {
    const ICommentProperties other = back.GetCommentProperties(row, col);
    ASSERT_TRUE(other && other->FShapeFill && other->FShapeLine) << row;
    EXPECT_TRUE(other->FShapeFill->Get_HasFill()) << row;
    EXPECT_TRUE(other->FShapeLine->Get_HasLine()) << row;
  }
}

// A sheet whose cells or notes reach past row 65536 is refused by the .xls
// save with the first such row, before its notes are given shapes; at row
// 65536 the note is written and read back.
TEST(NotesInXls, RowsPastTheFileRefuseTheSaveWithTheRow) {
  struct TCase {
    int32_t CellRow, NoteRow;
    const char* Refused;  // the row named, none for a save written
  };
  const TCase cases[] = {{1048576, 2, "1048576"}, {0, 70000, "70000"}, {65537, 65537, "65537"}, {65536, 65536, nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.NoteRow);
    DAziZada xls;
    xls.NewFile(1);
    if (c.CellRow > 0) xls.SetCellValue(c.CellRow, 1, TCellValue(1.0), -1);
    xls.SetComment(c.NoteRow, 2, TRichString(u"note"), u"a", nullptr, false);
    std::vector<uint8_t> file;
    const std::string message = MessageOf([&] { file = Saved(xls, TFileFormats::Xls); });
    if (c.Refused) {
      EXPECT_NE(message.find(std::string("Too many rows (") + c.Refused + ")"), std::string::npos) << message;
      continue;
    }
    ASSERT_EQ(message, "");
    DAziZada back;
    OpenBytes(back, file, TFileFormats::Xls);
    EXPECT_EQ(back.GetComment(c.NoteRow, 2).Value(), u"note");
  }
}

// Sets the object id of the one note of an .xls file, in its OBJ record and
// in its NOTE record at B2; false when either is not found once.
bool SetNoteObjectId(std::vector<uint8_t>& file, uint16_t id) {
  const uint8_t cmo[] = {0x15, 0x00, 0x12, 0x00, 0x19, 0x00};
  const uint8_t note[] = {0x1C, 0x00};
  std::vector<size_t> objs, notes;
  for (size_t i = 0; i + 12 <= file.size(); ++i) {
    if (std::equal(std::begin(cmo), std::end(cmo), file.begin() + i)) objs.push_back(i + 6);
    if (std::equal(std::begin(note), std::end(note), file.begin() + i) && file[i + 4] == 1 && file[i + 5] == 0 &&
        file[i + 6] == 1 && file[i + 7] == 0)
      notes.push_back(i + 10);
  }
  if (objs.size() != 1 || notes.size() != 1) return false;
  for (const size_t at : {objs[0], notes[0]}) {
    file[at] = uint8_t(id & 0xFF);
    file[at + 1] = uint8_t(id >> 8);
  }
  return true;
}

// An .xls sheet holds as many notes as an object id counts: one more note
// than the ids left refuses the .xls save, where the ids went round and the
// notes read back showed each other's texts. The note of the last id is
// read, written and read back; the package copy holds both notes.
TEST(NotesInXls, MoreNotesThanObjectIdsRefuseTheSave) {
  DAziZada xls;
  xls.NewFile(1);
  xls.SetComment(2, 2, TRichString(u"last id"), u"a", nullptr, false);
  std::vector<uint8_t> file = Saved(xls, TFileFormats::Xls);
  ASSERT_TRUE(SetNoteObjectId(file, 0xFFFF));
  DAziZada full;
  OpenBytes(full, file, TFileFormats::Xls);
  EXPECT_EQ(full.GetComment(2, 2).Value(), u"last id");
  DAziZada again;
  OpenBytes(again, Saved(full, TFileFormats::Xls), TFileFormats::Xls);
  EXPECT_EQ(again.GetComment(2, 2).Value(), u"last id");

  full.SetComment(3, 3, TRichString(u"one more"), u"a", nullptr, false);
  const std::string message = MessageOf([&] { Saved(full, TFileFormats::Xls); });
  EXPECT_NE(message.find("Too many entries"), std::string::npos) << message;
  DAziZada package;
  OpenBytes(package, Saved(full, TFileFormats::Xlsx), TFileFormats::Xlsx);
  EXPECT_EQ(package.GetComment(2, 2).Value(), u"last id");
  EXPECT_EQ(package.GetComment(3, 3).Value(), u"one more");
}

// A package of one sheet whose A1 (1.5) takes a number format of `length`
// characters, as does the differential format of a conditional format over
// A1:A3.
std::vector<uint8_t> LongFormat(size_t length) {
  std::string code = "0.00\"" + std::string(length - 6, 'x') + "\"";
  std::string quoted;
  for (const char c : code) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.WorkbookRels["rId2"] = {"styles", "styles.xml"};
  p.Parts["xl/styles.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"") + MainNsText +
          "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" + quoted +
          "\"/></numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills "
          "count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
          "</fill></fills><borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
          "<cellXfs count=\"2\"><xf xfId=\"0\"/><xf xfId=\"0\" numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs>"
          "<dxfs count=\"1\"><dxf><numFmt numFmtId=\"165\" formatCode=\"" + quoted + "\"/></dxf></dxfs></styleSheet>"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + MainNsText + "\" xmlns:r=\"" +
          RelNsText + "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1.5</v></c></row></sheetData>"
          "<conditionalFormatting sqref=\"A1:A3\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
          "operator=\"greaterThan\"><formula>1</formula></cfRule></conditionalFormatting></worksheet>"};
  return p.Bytes();
}

// A format over 255 characters opens, named in the trace, and goes into the
// .xlsx and .xls copies as read, a conditional format's too (whose rule the
// .xls copy lost while its format was made with the check of a new one); one longer than a binary format record holds
// is read as General; a Pocket Excel copy, which counts a format's characters
// in a byte, shows General and says so.
TEST(LongNumberFormats, AFormatLongerThanAFormatMayBeKeepsTheFile) {
  for (const size_t length : {size_t(300), size_t(5000)}) {
    SCOPED_TRACE(length);
    const bool kept = length <= 4096;
    DAziZada xls;
    const auto traced = ::testing_support::TracedMessages([&] { OpenBytes(xls, LongFormat(length), TFileFormats::Xlsx); });
    EXPECT_GE(CountWith(traced, u"characters long, more than the 255 a format may have"), 1u);
    const std::u16string shown = xls.GetCellVisibleFormatDef(1, 1, 1);
    EXPECT_EQ(shown.size() == length, kept);
    if (!kept) EXPECT_EQ(shown, u"General");
    xls.Set_ActiveSheet(1);
    const int32_t rules = xls.Get_ConditionalFormatCount();
    EXPECT_EQ(rules, 1);
    for (const TFileFormats format : {TFileFormats::Xlsx, TFileFormats::Xls}) {
      DAziZada back;
      OpenBytes(back, Saved(xls, format), format);
      EXPECT_EQ(back.GetCellVisibleFormatDef(1, 1, 1), shown);
      back.Set_ActiveSheet(1);
      EXPECT_EQ(back.Get_ConditionalFormatCount(), rules);
    }
    std::vector<uint8_t> pxl;
    const auto pxlTraced = ::testing_support::TracedMessages([&] { pxl = Saved(xls, TFileFormats::Pxl); });
    EXPECT_EQ(CountWith(pxlTraced, u"longer than the 255 characters a Pocket Excel file holds") >= 1, kept);
    DAziZada back;
    OpenBytes(back, pxl, TFileFormats::Pxl);
    EXPECT_EQ(back.GetCellVisibleFormatDef(1, 1, 1), u"General");
  }
}

// A package of one sheet whose styles part lists `formats` cell formats, A1
// taking the last.
std::vector<uint8_t> ManyCellFormats(int32_t formats) {
  std::string xfs;
  for (int32_t i = 0; i < formats; ++i) xfs += "<xf xfId=\"0\" fontId=\"0\"/>";
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.WorkbookRels["rId2"] = {"styles", "styles.xml"};
  p.Parts["xl/styles.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"") + MainNsText +
          "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"2\"><fill>"
          "<patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
          "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs count=\"" +
          std::to_string(formats) + "\">" + xfs + "</cellXfs></styleSheet>"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + MainNsText + "\" xmlns:r=\"" +
          RelNsText + "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"" + std::to_string(formats - 1) +
          "\"><v>1</v></c></row></sheetData></worksheet>"};
  return p.Bytes();
}

// A cell names its format by a word in a Pocket Excel file, counted after
// the reader's own first format: a workbook of more cell formats than that
// names is refused by the save, with the counts, instead of written as a
// copy our reader refuses; one at the limit goes out and comes back.
TEST(PocketExcelLimits, MoreCellFormatsThanAWordNamesRefuseTheSave) {
  for (const int32_t formats : {65535, 65536}) {
    SCOPED_TRACE(formats);
    DAziZada xls;
    OpenBytes(xls, ManyCellFormats(formats), TFileFormats::Xlsx);
    TMemoryStream out;
    const std::string message = MessageOf([&] { xls.Save(out, TFileFormats::Pxl); });
    if (formats > 65535) {
      EXPECT_NE(message.find("a Pocket Excel file holds at most 65535 of each"), std::string::npos) << message;
      continue;
    }
    ASSERT_EQ(message, "");
    DAziZada back;
    OpenBytes(back, out.Data(), TFileFormats::Pxl);
    int32_t xf = -1;
    EXPECT_EQ(back.GetCellValue(1, 1, 1, xf).AsNumber(), 1);
  }
}

// A package of one sheet "Data" holding A1:B5 and a line chart of two
// series: the whole column A, and the ordinary range B1:B10.
std::vector<uint8_t> WholeColumnChart() {
  TMiniPackage p;
  p.WorkbookXml = TMiniPackage::Workbook(R"(<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  std::string rows;
  for (int r = 1; r <= 5; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
            "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" + std::to_string(10 * r) + "</v></c></row>";
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + MainNsText + "\" xmlns:r=\"" +
          RelNsText + "\"><sheetData>" + rows + "</sheetData><drawing r:id=\"rId1\"/></worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" )"
      R"(Target="../drawings/drawing1.xml"/></Relationships>)";
  p.Parts["xl/drawings/drawing1.xml"] = {
      "application/vnd.openxmlformats-officedocument.drawing+xml",
      R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><xdr:twoCellAnchor><xdr:from><xdr:col>3)"
      R"(</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to>)"
      R"(<xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>15</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>)"
      R"(<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="C"/><xdr:cNvGraphicFramePr/>)"
      R"(</xdr:nvGraphicFramePr><xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic>)"
      R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart )"
      R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1"/>)"
      R"(</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>)"};
  p.OtherRels["xl/drawings/_rels/drawing1.xml.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart" )"
      R"(Target="../charts/chart1.xml"/></Relationships>)";
  const auto series = [](int idx, const char* ref) {
    return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(idx) +
           "\"/><c:val><c:numRef><c:f>" + ref + "</c:f></c:numRef></c:val></c:ser>";
  };
  p.Parts["xl/charts/chart1.xml"] = {
      "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
      R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><c:chart><c:plotArea>)"
      R"(<c:layout/><c:lineChart><c:grouping val="standard"/>)" + series(0, "Data!$A:$A") + series(1, "Data!$B$1:$B$10") +
          R"(<c:axId val="1"/><c:axId val="2"/></c:lineChart><c:catAx><c:axId val="1"/><c:scaling><c:orientation )"
          R"(val="minMax"/></c:scaling><c:axPos val="b"/><c:crossAx val="2"/></c:catAx><c:valAx><c:axId val="2"/>)"
          R"(<c:scaling><c:orientation val="minMax"/></c:scaling><c:axPos val="l"/><c:crossAx val="1"/></c:valAx>)"
          R"(</c:plotArea></c:chart></c:chartSpace>)"};
  return p.Bytes();
}

// The point counts a chart part's caches give, in order.
std::vector<std::string> PointCounts(const std::string& chart) {
  std::vector<std::string> counts;
  for (size_t at = chart.find("<c:ptCount val=\""); at != std::string::npos; at = chart.find("<c:ptCount val=\"", at + 1))
    counts.push_back(chart.substr(at + 16, chart.find('"', at + 16) - at - 16));
  return counts;
}

// A whole-column series has the points of the sheet's used rows in the
// package's cache, saved alone or after an .xls save, and in the .xls
// copy's chart as read back into a package; an ordinary range keeps its
// size, its empty points too.
TEST(ChartSeriesReach, AWholeColumnSeriesReachesTheUsedRowsOnly) {
  DAziZada xls;
  OpenBytes(xls, WholeColumnChart(), TFileFormats::Xlsx);
  const std::vector<std::string> expected = {"5", "10"};
  EXPECT_EQ(PointCounts(PartOf(Saved(xls, TFileFormats::Xlsx), u"xl/charts/chart1.xml")), expected);
  const std::vector<uint8_t> binary = Saved(xls, TFileFormats::Xls);
  EXPECT_EQ(PointCounts(PartOf(Saved(xls, TFileFormats::Xlsx), u"xl/charts/chart1.xml")), expected);
  DAziZada back;
  OpenBytes(back, binary, TFileFormats::Xls);
  const std::string copied = PartOf(Saved(back, TFileFormats::Xlsx), u"xl/charts/chart1.xml");
  EXPECT_NE(copied.find("Data!$A:$A"), std::string::npos);
  EXPECT_EQ(PointCounts(copied), expected);
}

} }  // namespace
}  // namespace dedodiv
