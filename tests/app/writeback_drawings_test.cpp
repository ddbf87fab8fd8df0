// The workbench's write-back on workbooks with drawings: the copy keeps
// them, and what they say about cells follows the inserted column.
// tests/fixtures/drawings_xlsxwriter.xlsx holds a picture, a chart and
// shapes; tests/fixtures/scoring_objects/answers.xlsx pictures of five
// kinds, form controls and an embedded object. The copies are read back
// with openpyxl (tests/peers/openpyxl_drawings.py) and python3-pil
// (tests/peers/pil_media_parts.py), and, for the second, as LibreOffice,
// python3-olefile and xmllint read the copy recorded beside it
// (tests/fixtures/make_scoring_objects.py).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/support/workbench_fixture.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/render/render_test_support.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "support/peer_script.h"

namespace {

const std::string kPython = "/usr/bin/python3";

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> OpenpyxlLines(const std::vector<uint8_t>& bytes) {
  std::string out;
  EXPECT_TRUE(::testing_support::RunPeerScript(kPython, "openpyxl_drawings", bytes, out));
  return Lines(out);
}

// The workbench with the answers of `answers` (a fixture, .xlsx or .xls)
// picked from B2:B6 and the replies a batch would have given, written back
// into a copy in `dir`; the copy's path.
std::filesystem::path WriteBack(const TTempDir& dir, const std::string& answers) {
  auto dialogs = std::make_shared<TFakeDialogs>();
  const std::string extension = std::filesystem::path(answers).extension().string();
  const std::filesystem::path book = dir.Path() / ("answers" + extension);
  std::filesystem::copy_file(std::string(MARKVANE_FIXTURES) + "/" + answers, book);
  auto form = ImportedWithReplies(dir.Path(), book, dialogs, 2, 2, 6);
  EXPECT_TRUE(form->CheckBox1->isChecked());
  form->Button12->click();
  FinishWorkers();
  EXPECT_EQ(FirstLines(dialogs->Messages), QStringList({"Data has been exported to Excel."}));
  return dir.Path() / ("answers2" + extension);
}

// "A1" -> {0, 1}: the column from 0, the row as written.
std::pair<int, int> CellOf(const std::string& cell) {
  int col = 0;
  size_t i = 0;
  for (; i < cell.size() && cell[i] >= 'A' && cell[i] <= 'Z'; ++i) col = col * 26 + (cell[i] - 'A' + 1);
  return {col - 1, std::atoi(cell.c_str() + i)};
}

std::string CellName(int col, int row) {
  std::string name;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) name.insert(name.begin(), char('A' + (c - 1) % 26));
  return name + std::to_string(row);
}

// The cell an object at `cell` of the source is at once the replies went in
// before C: one column further right from C on.
std::string Moved(const std::string& cell) {
  const auto [col, row] = CellOf(cell);
  return CellName(col >= 2 ? col + 1 : col, row);
}

TEST(WriteBackDrawings, TheCopyKeepsPicturesChartsAndShapesAndTheyFollowTheNewColumn) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl; import PIL"))
    GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempDir dir;
  const std::vector<std::string> lines = OpenpyxlLines(FileBytes(WriteBack(dir, "drawings_xlsxwriter.xlsx")));
  // The replies went in before C: the picture at C3 is at D3, the series
  // read E and F, the data labels B, and the rectangle at B20 stays.
  EXPECT_TRUE(Has(lines, "images=1"));
  EXPECT_TRUE(Has(lines, "charts=1"));
  EXPECT_TRUE(Has(lines, "image=3,2"));
  EXPECT_TRUE(Has(lines, "f=Answers!$E$2:$E$6"));
  EXPECT_TRUE(Has(lines, "f=Answers!$F$2:$F$6"));
  EXPECT_TRUE(Has(lines, "f=Answers!$B$2"));
  EXPECT_TRUE(Has(lines, "anchor=twoCellAnchor|-|1,19|1,21|sp"));
}

// .xls answer sheets (tests/fixtures/xls_chart_anchor, made by
// make_xls_chart_anchor.py) with an embedded chart over E2:L16 and a
// picture at L2, as the olefile record walk of tests/peers/xls_objects.py
// reads their client anchors ("anchor <sheet> <flags> <col1> <row1> <col2>
// <row2>", from 0). In answers.xls the chart moves and sizes with its cells
// and the picture moves: in the copy both are one column further right. As
// LibreOffice wrote it, the chart neither moves nor sizes (flags 3): it keeps
// its place on the sheet (the new column is wider than those around it, so
// its left edge now lies at the end of D) while the picture moves.
TEST(WriteBackDrawings, AnXlsChartMovesWithTheNewColumnAsItsFlagsSay) {
  if (!::testing_support::PythonHasModule(kPython, "olefile")) GTEST_SKIP() << "python3-olefile missing";
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"xls_chart_anchor/answers.xls", {"anchor 0 2 12 1 12 3", "anchor 0 0 5 1 12 15"}},
      {"xls_chart_anchor/answers_libreoffice.xls", {"anchor 0 0 12 1 12 3", "anchor 0 3 3 1 11 15"}},
  };
  for (const auto& [fixture, want] : cases) {
    SCOPED_TRACE(fixture);
    TTempDir dir;
    const std::vector<uint8_t> copy = FileBytes(WriteBack(dir, fixture));
    std::string out;
    ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "xls_objects", copy, out));
    std::vector<std::string> anchors;
    for (const std::string& line : Lines(out))
      if (line.rfind("anchor ", 0) == 0) anchors.push_back(line);
    EXPECT_EQ(anchors, want);
  }
}

// Pictures (PNG at A8, JPEG at D8, EMF at F8, a cropped PNG at D14, a PNG
// with an SVG of its own at F14), a form button at D20, a form check box at
// F20 linked to D2 and an embedded object at D24; the replies go in before
// C, so all but the first are one column further right.
TEST(WriteBackDrawings, PicturesControlsAndAnEmbeddedObjectMoveWithTheirCells) {
  if (!::testing_support::PythonHasModule(kPython, "openpyxl; import PIL"))
    GTEST_SKIP() << "python3-openpyxl or python3-pil missing";
  TTempDir dir;
  const std::filesystem::path source = std::filesystem::path(MARKVANE_FIXTURES) / "scoring_objects" / "answers.xlsx";
  const std::filesystem::path recorded = source.parent_path() / "copy.xlsx";
  const std::vector<uint8_t> copy = FileBytes(WriteBack(dir, "scoring_objects/answers.xlsx"));
  if (std::getenv("MARKVANE_RECORD_FIXTURES"))
    std::ofstream(recorded, std::ios::binary)
        .write(reinterpret_cast<const char*>(copy.data()), std::streamsize(copy.size()));

  // The peers read the recorded copy: what is written now must be it, the
  // time of saving aside.
  auto parts = dedodiv::render_test::Members(copy);
  auto recordedParts = dedodiv::render_test::Members(FileBytes(recorded));
  parts.erase("docProps/core.xml");
  recordedParts.erase("docProps/core.xml");
  EXPECT_TRUE(parts == recordedParts) << "the copy changed: run the test with MARKVANE_RECORD_FIXTURES=1, then "
                                         "tests/fixtures/make_scoring_objects.py peers";

  // Every picture and the embedded package are the source's bytes, each in
  // one part, under the same content type, decoded by python3-pil alike.
  std::string sourceMedia, copyMedia;
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "pil_media_parts", FileBytes(source), sourceMedia));
  ASSERT_TRUE(::testing_support::RunPeerScript(kPython, "pil_media_parts", copy, copyMedia));
  EXPECT_EQ(Lines(copyMedia).size(), 8u) << sourceMedia;
  EXPECT_EQ(copyMedia, sourceMedia);

  // LibreOffice: each object where it was, one column right from C on, the
  // check box bound to E2, the captions kept.
  std::map<std::string, std::map<std::string, std::string>> objects, links, labels;
  std::map<std::string, std::vector<std::string>> embeddings, xmllint;
  std::ifstream peers(source.parent_path() / "peers.txt");
  for (std::string line; std::getline(peers, line);) {
    std::istringstream in(line);
    std::string file, peer, what, kind, name, cell;
    in >> file >> peer >> what;
    if (peer == "libreoffice" && what == "object") {
      in >> kind >> name >> cell;
      objects[file][kind + " " + name] = cell;
    } else if (peer == "libreoffice" && (what == "link" || what == "label")) {
      in >> name >> cell;
      (what == "link" ? links : labels)[file][name] = cell;
    } else if (peer == "olefile") {
      in >> kind;
      embeddings[file].push_back(kind);
    } else if (peer == "xmllint") {
      in >> kind;
      xmllint[file].push_back(what + " " + kind);
    }
  }
  const std::map<std::string, std::string>& before = objects["answers.xlsx"];
  const std::map<std::string, std::string>& after = objects["copy.xlsx"];
  EXPECT_EQ(before.size(), 8u) << "LibreOffice reads five pictures, two controls and the object's picture";
  std::map<std::string, std::string> expected;
  for (const auto& [object, cell] : before) expected[object] = Moved(cell);
  // The embedded object's picture is named by its legacy shape: the source's
  // has a number only, the copy's the object's name.
  ASSERT_TRUE(expected.contains("picture Picture_3"));
  expected["picture Object_3"] = expected["picture Picture_3"];
  expected.erase("picture Picture_3");
  EXPECT_EQ(after, expected);
  EXPECT_EQ(links["answers.xlsx"], (std::map<std::string, std::string>{{"Check_Box_2", "Answers.D2"}}));
  EXPECT_EQ(links["copy.xlsx"], (std::map<std::string, std::string>{{"Check_Box_2", "Answers.E2"}}));
  // The controls keep their captions.
  EXPECT_EQ(labels["answers.xlsx"], (std::map<std::string, std::string>{{"Button_1", "Mark"}, {"Check_Box_2", "Marked"}}));
  EXPECT_EQ(labels["copy.xlsx"], labels["answers.xlsx"]);
  // python3-olefile reads the same package, xmllint accepts every part.
  EXPECT_EQ(embeddings["copy.xlsx"], embeddings["answers.xlsx"]);
  EXPECT_FALSE(xmllint["copy.xlsx"].empty());
  for (const std::string& part : xmllint["copy.xlsx"]) EXPECT_EQ(part.substr(part.size() - 2), " 0") << part;

  // openpyxl, now: the pictures it reads, in order, one column right from C on.
  std::vector<std::string> wanted;
  for (const std::string& line : OpenpyxlLines(FileBytes(source)))
    if (line.rfind("image=", 0) == 0) {
      const int col = std::atoi(line.c_str() + 6);
      wanted.push_back("image=" + std::to_string(col >= 2 ? col + 1 : col) + line.substr(line.find(',')));
    }
  EXPECT_FALSE(wanted.empty());
  std::vector<std::string> images;
  for (const std::string& line : OpenpyxlLines(copy))
    if (line.rfind("image=", 0) == 0) images.push_back(line);
  EXPECT_EQ(images, wanted);

  // The library itself: the same objects under the same names, moved.
  dedodiv::DAziZada original, written;
  original.Open(source.u16string());
  written.Open((dir.Path() / "answers2.xlsx").u16string());
  ASSERT_EQ(written.Get_ObjectCount(), original.Get_ObjectCount());
  for (int32_t i = 1; i <= original.Get_ObjectCount(); ++i) {
    SCOPED_TRACE(ToUtf8(original.GetObjectName(i)));
    EXPECT_EQ(written.GetObjectName(i), original.GetObjectName(i));
    const int32_t col = original.GetObjectAnchor(i).Get_Col1();
    EXPECT_EQ(written.GetObjectAnchor(i).Get_Col1(), col >= 3 ? col + 1 : col);
    EXPECT_EQ(written.GetObjectAnchor(i).Get_Row1(), original.GetObjectAnchor(i).Get_Row1());
  }
}

}  // namespace
