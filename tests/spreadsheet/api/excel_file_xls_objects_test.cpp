// The scoring cycle on .xls files with drawing objects: a column goes in
// before D, answers are written into D and the copy is saved as
// answers2.xls. The objects of the copy are the original's, moved with
// their cells as their anchors say: the fixture's picture moves and keeps
// its size, its text box stays where it was, every other object moves one
// column when it lies right of C; comments stay beside their cells. What
// LibreOffice, gnumeric, xlrd and an olefile record walk read of the
// original is recorded in tests/fixtures/xls_objects_libreoffice.txt by
// make_xls_objects.py; the same readers read the copy here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "support/peer_script.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

constexpr const char* kPython = "/usr/bin/python3";

std::filesystem::path Corpus(const std::string& name) {
  return std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / name;
}

std::vector<std::vector<std::string>> Lines(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

std::vector<std::vector<std::string>> Kind(const std::vector<std::vector<std::string>>& lines,
                                           const std::string& kind) {
  std::vector<std::vector<std::string>> out;
  for (const auto& l : lines)
    if (l[0] == kind) out.push_back(l);
  return out;
}

// The peers' reading of a file; extra: "lo", "gnumeric".
std::string Peers(const std::filesystem::path& file, const std::string& extra) {
  const std::string cmd = std::string(kPython) + " " + MARKVANE_FIXTURES + "/../peers/xls_objects.py " +
                          file.string() + " " + extra + " 2>&1";
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buf[65536];
  while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

// Where a corner column goes when a column goes in before D, for an anchor
// with these placement flags: flags 3 keep their place, the others move
// when they lie right of C; a bottom-right corner right of C of an object
// that moves and sizes (flags 0) moves alone.
std::pair<int32_t, int32_t> MovedCols(int32_t flags, int32_t col1, int32_t col2) {
  if (flags == 3) return {col1, col2};
  if (col1 >= 3) return {col1 + 1, col2 + 1};
  if (col2 >= 3 && flags == 0) return {col1, col2 + 1};
  return {col1, col2};
}

bool Has(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The workbench's job on the first sheet: a whole column before D, an
// answer in D of every used row, the copy saved.
void ScoringCycle(DAziZada& xls, const std::filesystem::path& copy) {
  xls.Set_ActiveSheet(1);
  const int32_t rows = std::max(xls.Get_RowCount(), 1);
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 4, 65536, 4), 1, 4, 1, TZozInsertMode::ShiftColRight,
                         TRangeCopyMode::None);
  for (int32_t row = 2; row <= std::min(rows, 200); ++row)
    xls.SetCellValue(row, 4, u"Reply " + U16(std::to_string(row)), -1);
  xls.Save(U16(copy.string()), TFileFormats::Xls);
}

struct TAnchorCols {
  int32_t Col1, Col2, Row1, Row2, Kind;
};

std::vector<std::vector<TAnchorCols>> Anchors(DAziZada& xls) {
  std::vector<std::vector<TAnchorCols>> out;
  TWorkbook& book = xls.Workbook();
  for (int32_t s = 0; s < book.Sheets().Count(); ++s) {
    out.emplace_back();
    const TDrawing* d = book.Sheets().Item(s).Notes->Drawing.get();
    if (!d || !d->DwgCache() || !d->DwgCache()->AnchorList) continue;
    const TEscherAnchorCache& list = *d->DwgCache()->AnchorList;
    for (int32_t i = 0; i < list.Count(); ++i)
      if (auto* a = dynamic_cast<const TEscherImageAnchorRecord*>(list.Item(i)))
        out.back().push_back({a->Col1, a->Col2, a->Row1, a->Row2, a->Flag & 3});
  }
  return out;
}

TEST(ExcelFileXlsObjects, TheCopyKeepsEveryObjectMovedWithItsCells) {
  TTempFolder folder;
  const std::filesystem::path copy = folder.Path / "answers2.xls";
  DAziZada xls;
  xls.Open(U16(Fixture("xls_objects_libreoffice.xls")));
  const auto before = Anchors(xls);
  ASSERT_GE(before.size(), 2u);
  ASSERT_GE(before[0].size(), 9u);
  ScoringCycle(xls, copy);

  // Read again: the same objects, moved by their kinds.
  DAziZada again;
  again.Open(U16(copy.string()));
  const auto after = Anchors(again);
  ASSERT_EQ(after.size(), before.size());
  for (size_t s = 0; s < before.size(); ++s) {
    ASSERT_EQ(after[s].size(), before[s].size()) << "sheet " << s;
    for (size_t i = 0; i < before[s].size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "sheet " << s << " object " << i);
      const TAnchorCols& b = before[s][i];
      const TAnchorCols& a = after[s][i];
      EXPECT_EQ(a.Kind, b.Kind);
      EXPECT_EQ(a.Row1, b.Row1);
      if (s != 0 || b.Kind == 3) {
        EXPECT_EQ(a.Col1, b.Col1);
        EXPECT_EQ(a.Col2, b.Col2);
      } else {
        EXPECT_EQ(a.Col1, b.Col1 >= 3 ? b.Col1 + 1 : b.Col1);
        EXPECT_EQ(a.Col2 - a.Col1, b.Col2 - b.Col1 + (b.Kind == 0 && b.Col1 < 3 && b.Col2 >= 3 ? 1 : 0));
      }
    }
  }

  if (!::testing_support::PythonHasModule(kPython, "xlrd") || !::testing_support::PythonHasModule(kPython, "olefile"))
    GTEST_SKIP() << "python3 with xlrd and olefile not available";
  const auto recorded = Lines(Read(Fixture("xls_objects_libreoffice.txt")));
  std::string extra;
  if (Has("soffice") && ::testing_support::PythonHasModule(kPython, "openpyxl")) extra += " lo";
  if (Has("ssconvert")) extra += " gnumeric";
  const auto read = Lines(Peers(copy, extra));

  // Notes at D or beyond move one column right, with their author and text.
  auto notes = Kind(recorded, "note");
  for (auto& n : notes)
    if (n[1] == "0" && std::stoi(n[3]) >= 3) n[3] = std::to_string(std::stoi(n[3]) + 1);
  EXPECT_EQ(Kind(read, "note"), notes);
  // Records of at most 8224 bytes, every OBJ and TXO after its atom; the
  // untouched sheet's drawing records byte for byte.
  for (const auto& r : Kind(read, "records")) EXPECT_LE(std::stoi(r[2]), 8224);
  EXPECT_EQ(Kind(read, "clients"), Kind(recorded, "clients"));
  const auto drawingsRead = Kind(read, "drawing"), drawingsRecorded = Kind(recorded, "drawing");
  ASSERT_EQ(drawingsRead.size(), 2u);
  EXPECT_EQ(drawingsRead[1], drawingsRecorded[1]);

  // The anchors as the file holds them (olefile): each moved by its flags;
  // the comment boxes beside their notes.
  const auto anchorsWas = Kind(recorded, "anchor");
  auto anchorsNow = anchorsWas;
  std::map<std::string, int32_t> flagsAt;  // "sheet col1 row1 col2 row2" of the original
  for (auto& a : anchorsNow) {
    flagsAt[a[1] + " " + a[3] + " " + a[4] + " " + a[5] + " " + a[6]] = std::stoi(a[2]);
    if (a[1] != "0") continue;
    const auto [c1, c2] = MovedCols(std::stoi(a[2]), std::stoi(a[3]), std::stoi(a[5]));
    a[3] = std::to_string(c1);
    a[5] = std::to_string(c2);
  }
  EXPECT_EQ(Kind(read, "anchor"), anchorsNow);
  // The three kinds are among them.
  std::set<int32_t> kinds;
  for (const auto& a : anchorsWas) kinds.insert(std::stoi(a[2]));
  EXPECT_EQ(kinds, (std::set<int32_t>{0, 2, 3}));

  if (extra.find("lo") != std::string::npos) {
    // LibreOffice's xlsx conversion: every object where its anchor went.
    auto move = [&](std::vector<std::vector<std::string>> lines, size_t first) {
      for (auto& a : lines) {
        if (a[1] != "0" || a[first + 2] == "-") continue;
        const auto it = flagsAt.find(a[1] + " " + a[first] + " " + a[first + 1] + " " + a[first + 2] + " " +
                                     a[first + 3]);
        if (it == flagsAt.end()) continue;
        const auto [c1, c2] = MovedCols(it->second, std::stoi(a[first]), std::stoi(a[first + 2]));
        a[first] = std::to_string(c1);
        a[first + 2] = std::to_string(c2);
      }
      return lines;
    };
    EXPECT_EQ(Kind(read, "lo-image"), move(Kind(recorded, "lo-image"), 2));
    EXPECT_EQ(Kind(read, "lo-anchor"), move(Kind(recorded, "lo-anchor"), 3));
  }
  if (extra.find("gnumeric") != std::string::npos) {
    // gnumeric: the same objects with their labels and placement; linked
    // cells right of C one column right, the input range in A where it was.
    const auto was = Kind(recorded, "gn-object"), now = Kind(read, "gn-object");
    ASSERT_EQ(now.size(), was.size());
    const std::map<std::string, std::string> moved{{"$I$2", "$J$2"}, {"$I$3", "$J$3"}, {"$I$4", "$J$4"},
                                                   {"$I$5", "$J$5"}, {"$I$6", "$J$6"}, {"-", "-"}};
    for (size_t i = 0; i < was.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(now[i][2], was[i][2]);
      EXPECT_EQ(now[i][5], was[i][5]);
      EXPECT_EQ(now[i][6], moved.at(was[i][6]));
      EXPECT_EQ(now[i][7], was[i][7]);
      EXPECT_EQ(now[i][3], was[i][3]);
    }
  }
}

TEST(ExcelFileXlsObjects, CorpusFilesTakeTheCycleAndReopen) {
  const bool peers =
      ::testing_support::PythonHasModule(kPython, "xlrd") && ::testing_support::PythonHasModule(kPython, "olefile");
  for (const char* name : {"drawings.xls", "15228.xls", "36947.xls", "39512.xls", "45129.xls", "50939.xls"}) {
    SCOPED_TRACE(name);
    TTempFolder folder;
    const std::filesystem::path copy = folder.Path / "answers2.xls";
    DAziZada xls;
    xls.Open(U16(Corpus(name).string()));
    const auto before = Anchors(xls);
    ScoringCycle(xls, copy);
    DAziZada again;
    again.Open(U16(copy.string()));
    const auto after = Anchors(again);
    ASSERT_EQ(after.size(), before.size());
    for (size_t s = 0; s < before.size(); ++s) EXPECT_EQ(after[s].size(), before[s].size()) << "sheet " << s;
    if (!peers) continue;
    const auto original = Lines(Peers(Corpus(name), ""));
    const auto read = Lines(Peers(copy, ""));
    EXPECT_EQ(Kind(read, "clients"), Kind(original, "clients"));
    for (const auto& r : Kind(read, "records")) EXPECT_LE(std::stoi(r[2]), 8224);
    EXPECT_EQ(Kind(read, "note").size(), Kind(original, "note").size());
    EXPECT_EQ(Kind(read, "drawing").size(), Kind(original, "drawing").size());
    // LibreOffice opens the copy and finds the pictures the original has
    // (two files: a conversion takes a while).
    const std::string file = name;
    if ((file == "drawings.xls" || file == "50939.xls" || file == "15228.xls") && Has("soffice") &&
        ::testing_support::PythonHasModule(kPython, "openpyxl")) {
      const std::string lo = Peers(copy, "lo");
      EXPECT_EQ(lo.find("Traceback"), std::string::npos) << lo;
      const auto loOriginal = Lines(Peers(Corpus(name), "lo")), loCopy = Lines(lo);
      EXPECT_EQ(Kind(loCopy, "lo-image").size(), Kind(loOriginal, "lo-image").size());
      // Its notes, those of the first sheet from D on one column right, and
      // its conditional formats, as many rules in each range.
      auto notes = Kind(loOriginal, "lo-note");
      for (auto& n : notes)
        if (n[1] == "0" && std::stoi(n[2]) >= 3) n[2] = std::to_string(std::stoi(n[2]) + 1);
      auto notesRead = Kind(loCopy, "lo-note");
      std::sort(notes.begin(), notes.end());
      std::sort(notesRead.begin(), notesRead.end());
      EXPECT_EQ(notesRead, notes);
      auto counts = [](const std::vector<std::vector<std::string>>& cf) {
        std::map<std::string, int32_t> rules;
        for (const auto& l : cf) rules[l[1]] += std::stoi(l[3]);  // per sheet: the ranges move
        return rules;
      };
      EXPECT_EQ(counts(Kind(loCopy, "lo-cf")), counts(Kind(loOriginal, "lo-cf")));
    }
  }
}

} }  // namespace
}  // namespace dedodiv
