// The workbench's main job on a workbook with drawing objects, as one
// process: open it, insert a column before D over the used rows, write one
// text per row into it and save the copy as xlsx; the objects lie right of
// the column and move with it. The last argument picks what is done to the
// objects and so how the drawing of the copy is written:
//
//   objects  nothing: the drawing is written from the workbook's objects
//            (anchors measured over the sheet's sizes, charts from their
//            model, caches taken from the cells), as every drawing the
//            objects hold is;
//   kept     the sheet's objects are taken as not holding the whole drawing,
//            which is then written from the tree kept as read, its anchors
//            and chart formulas moved (the road of a drawing the load could
//            not read into the objects);
//   text     the text of object 1 (a shape) is changed through the
//            workbook's drawing operations: written from the objects;
//   name     the same, object 1 renamed (any object kind).
//
//   drawing_writeback_bench IN.xlsx OUT.xlsx objects|kept|text|name
//
// Prints the time of each phase (freeing the workbook included), the
// objects and pictures of the sheet, the road its drawing took, what the
// save traced as left out (the first three), and the process's peak
// resident size. The copy must not exist yet. MARKVANE_DEFLATE_THREADS sets
// the threads that deflate it.
//
// Inputs: bench/make_drawing_books.py (5,000 shapes with and without sizes
// of their own, 500 pictures of 1 to 5 MB, 50 charts of 10 series of 10,000
// points, one scatter series of 1,000,000 points). bench/drawing_writeback_peer.py
// is LibreOffice headless doing the same job; bench/count_drawing_objects.py
// counts what a copy holds, through openpyxl and the drawing parts. For
// example, from the repository root after building the Release bench tree:
//
//   bench/make_drawing_books.py /tmp/books
//   for road in objects kept; do rm -f /tmp/out.xlsx
//     /usr/bin/time -v build/bench/bench/drawing_writeback_bench /tmp/books/shapes.xlsx /tmp/out.xlsx $road
//     bench/count_drawing_objects.py /tmp/out.xlsx; done
//   /usr/bin/time -v bench/drawing_writeback_peer.py /tmp/books/charts.xlsx /tmp/lo.xlsx

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/workbook_drawing_api.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/package/zip_writer.h"
#include "spreadsheet/values/cell_range.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kibibytes on Linux
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

const char* Road(const dedodiv::TSheet& sheet) {
  const dedodiv::TKeptDrawingList* kept = sheet.KeptDrawings.get();
  if (!kept || kept->Items.empty()) return "objects (no drawing kept as read)";
  if (kept->ObjectsIncomplete) return "kept tree (the objects do not hold all of it)";
  return "objects";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string road = argc == 4 ? argv[3] : "";
  if (road != "objects" && road != "kept" && road != "text" && road != "name") {
    std::fprintf(stderr, "usage: %s IN.xlsx OUT.xlsx objects|kept|text|name\n", argv[0]);
    return 2;
  }
  if (const char* threads = std::getenv("MARKVANE_DEFLATE_THREADS"))
    dedodiv::TZippyWriter::SetDeflateThreads(std::atoi(threads));
  std::vector<std::string> traced;
  dedodiv::TDedoDivTrace::Set_OnError([&traced](dedodiv::TDedoDivErrorInfo& info) {
    traced.push_back(Narrow(info.Get_Message()));
  });
  try {
    const auto start = Clock::now();
    auto book = std::make_unique<dedodiv::DAziZada>();
    dedodiv::DAziZada& workbook = *book;
    workbook.Open(Widen(argv[1]));
    const auto opened = Clock::now();
    const int32_t objects = workbook.Get_ObjectCount();
    const int32_t pictures = workbook.Get_ImageCount();

    const int32_t rows = workbook.RowCount();
    constexpr int32_t kColumnD = 4;
    workbook.InsertAndCopyRange(dedodiv::TXlsCellRange::Create(1, kColumnD, rows, kColumnD), 1, kColumnD, 1,
                                dedodiv::TZozInsertMode::ShiftRangeRight, dedodiv::TRangeCopyMode::None);
    const auto inserted = Clock::now();

    for (int32_t row = 1; row <= rows; ++row)
      workbook.SetCellValue(row, kColumnD, u"Score " + Widen(std::to_string(row % 11)) + u": reviewed", -1);
    if (road == "text")
      dedodiv::TWorkbookDrawingApi(workbook).SetObjectText(1, u"", std::u16string(u"Reviewed: moved right"));
    else if (road == "name")
      workbook.SetObjectName(1, u"", workbook.GetObjectName(1) + u" (reviewed)");
    else if (road == "kept")
      for (int32_t i = 0; i < workbook.Workbook().Sheets().Count(); ++i)
        if (auto& kept = workbook.Workbook().Sheets().Item(i).KeptDrawings) kept->ObjectsIncomplete = true;
    const auto written = Clock::now();
    const char* taken = Road(workbook.Workbook().Sheets().Item(workbook.Get_ActiveSheet() - 1));

    workbook.Save(Widen(argv[2]));
    const auto saved = Clock::now();
    book.reset();
    const auto freed = Clock::now();
    dedodiv::TDedoDivTrace::Set_OnError(nullptr);

    std::printf(
        "rows %d\nobjects %d\npictures %d\ndrawing written from %s\nopen %.0f ms\ninsert %.0f ms\nwrite %.0f ms\n"
        "save %.0f ms\nfree %.0f ms\ntotal %.0f ms\npeak %.1f MiB\ntraced %zu\n",
        rows, objects, pictures, taken, Ms(start, opened), Ms(opened, inserted), Ms(inserted, written),
        Ms(written, saved), Ms(saved, freed), Ms(start, freed), PeakKiB() / 1024.0, traced.size());
    for (size_t i = 0; i < traced.size() && i < 3; ++i) std::printf("  %s\n", traced[i].c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "drawing_writeback_bench: %s\n", e.what());
    return 1;
  }
}
