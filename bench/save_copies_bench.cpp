// Opening one workbook and saving it in several formats one after another,
// each copy opened again, for timing under /usr/bin/time what one save costs
// after others (fuzz/campaigns.md times the damaged files of the fuzz rounds
// with it):
//
//   save_copies_bench BOOK [FORMAT ...] [--edit] [--keep DIR]
//
// FORMAT is xls, xlsx, xlsm, pxl or text, in the order the saves run; a
// format may be named more than once. --edit inserts a row at A2 and deletes
// A3:A4 after the open, as the fuzz target does. --keep writes each copy to
// DIR as copy<N>.<format>, to compare copies with other programs. Prints the wall time of the
// open and of each save and reopen, the size of each copy or the message of
// a save or open refused, and how many trace entries each step wrote.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/values/cell_range.h"

namespace {

struct TFormat {
  const char* Name;
  dedodiv::TFileFormats Format;
};

constexpr TFormat kFormats[] = {{"xls", dedodiv::TFileFormats::Xls},   {"xlsx", dedodiv::TFileFormats::Xlsx},
                                {"xlsm", dedodiv::TFileFormats::Xlsm}, {"pxl", dedodiv::TFileFormats::Pxl},
                                {"text", dedodiv::TFileFormats::Text}};

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string book;
  std::vector<TFormat> saves;
  bool edit = false;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    bool known = false;
    for (const TFormat& f : kFormats)
      if (arg == f.Name) {
        saves.push_back(f);
        known = true;
      }
    if (known) continue;
    if (arg == "--edit")
      edit = true;
    else if (arg == "--keep" && i + 1 < argc)
      keep = argv[++i];
    else if (book.empty())
      book = arg;
    else {
      std::fprintf(stderr, "not a format: %s\n", arg.c_str());
      return 2;
    }
  }
  if (book.empty()) {
    std::fprintf(stderr, "usage: save_copies_bench BOOK [xls|xlsx|xlsm|pxl|text ...] [--edit]\n");
    return 2;
  }
  int entries = 0;
  std::string first;
  dedodiv::TDedoDivTrace::Set_Enabled(true);
  dedodiv::TDedoDivTrace::Set_OnError([&](dedodiv::TDedoDivErrorInfo& info) {
    if (entries++ == 0) first = platform::Utf16ToUtf8(info.Get_Message());
  });
  const auto report = [&](const char* step, double ms) {
    std::printf("%s_ms %.0f trace_entries %d%s%s\n", step, ms, entries, entries > 0 ? " first: " : "", first.c_str());
    entries = 0;
    first.clear();
  };
  dedodiv::DAziZada workbook;
  try {
    auto start = std::chrono::steady_clock::now();
    workbook.Open(platform::Utf8ToUtf16(book));
    report("open", MsSince(start));
    if (edit) {
      start = std::chrono::steady_clock::now();
      workbook.Set_ActiveSheet(1);
      workbook.InsertAndCopyRange(dedodiv::TXlsCellRange::Create(2, 1, 2, 1), 2, 1, 1,
                                  dedodiv::TZozInsertMode::ShiftRowDown, dedodiv::TRangeCopyMode::All);
      workbook.DeleteRange(dedodiv::TXlsCellRange::Create(3, 1, 4, 1), dedodiv::TZozInsertMode::ShiftRowDown);
      report("edit", MsSince(start));
    }
  } catch (const dedodiv::EDedoDivException& e) {
    std::fprintf(stderr, "open: %s\n", platform::Utf16ToUtf8(e.Message()).c_str());
    return 1;
  }
  int refused = 0;
  int copies = 0;
  for (const TFormat& f : saves) {
    dedodiv::TMemoryStream out;
    auto start = std::chrono::steady_clock::now();
    try {
      workbook.Save(out, f.Format);
    } catch (const dedodiv::EDedoDivException& e) {
      std::printf("save_%s refused: %s\n", f.Name, platform::Utf16ToUtf8(e.Message()).c_str());
      report((std::string("save_") + f.Name).c_str(), MsSince(start));
      continue;
    }
    report((std::string("save_") + f.Name).c_str(), MsSince(start));
    std::printf("size_%s %lld\n", f.Name, static_cast<long long>(out.Size()));
    if (!keep.empty()) {
      std::ofstream file(keep + "/copy" + std::to_string(++copies) + "." + f.Name, std::ios::binary);
      file.write(reinterpret_cast<const char*>(out.Data().data()), std::streamsize(out.Data().size()));
    }
    out.SetPosition(0);
    start = std::chrono::steady_clock::now();
    try {
      dedodiv::DAziZada copy;
      copy.Open(out, f.Format);
    } catch (const dedodiv::EDedoDivException& e) {
      std::printf("reopen_%s REFUSED: %s\n", f.Name, platform::Utf16ToUtf8(e.Message()).c_str());
      ++refused;
    }
    report((std::string("reopen_") + f.Name).c_str(), MsSince(start));
  }
  return refused == 0 ? 0 : 1;
}
