// A workbook stream with 200 chart sheets, each plotting three series of a
// data sheet of 1,000 rows by 10 columns, opened into the model, shifted by
// one column inserted before D of the data sheet, and saved; against the
// same workbook without its chart sheets, so that the difference is what
// the charts cost. The streams are made in memory (record by record, as a
// file written by the spreadsheet program lays them out).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/recordbase/counting_stream.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/record_writer.h"
#include "spreadsheet/xls/workbook_load.h"

namespace {

using namespace dedodiv;

constexpr int kCharts = 200;
constexpr int kRows = 1000;
constexpr int kCols = 10;

void Rec(std::vector<uint8_t>& out, uint16_t id, const std::vector<uint8_t>& data = {}) {
  out.insert(out.end(), {uint8_t(id), uint8_t(id >> 8), uint8_t(data.size()), uint8_t(data.size() >> 8)});
  out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> Bof(uint8_t type) { return {0x00, 0x06, type, 0, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0, 1, 0, 6, 4, 0, 0}; }

std::vector<uint8_t> Words(std::initializer_list<int> words) {
  std::vector<uint8_t> out;
  for (int w : words) out.insert(out.end(), {uint8_t(w), uint8_t(w >> 8)});
  return out;
}

// A series link over column col of the data sheet, rows 2 to kRows.
std::vector<uint8_t> Link(int linkId, int col) {
  std::vector<uint8_t> d = {uint8_t(linkId), 2, 0, 0, 0, 0, 11, 0, 0x3B};
  const std::vector<uint8_t> area = Words({0, 1, kRows - 1, col, col});
  d.insert(d.end(), area.begin(), area.end());
  return d;
}

std::vector<uint8_t> Book(int charts) {
  std::vector<uint8_t> s;
  Rec(s, 0x0809, Bof(0x05));
  const std::string data = "Data";
  std::vector<uint8_t> sheet = {0, 0, 0, 0, 0, 0, uint8_t(data.size()), 0};
  sheet.insert(sheet.end(), data.begin(), data.end());
  Rec(s, 0x0085, sheet);
  for (int i = 0; i < charts; ++i) {
    const std::string name = "C" + std::to_string(i);
    std::vector<uint8_t> entry = {0, 0, 0, 0, 0, 2, uint8_t(name.size()), 0};
    entry.insert(entry.end(), name.begin(), name.end());
    Rec(s, 0x0085, entry);
  }
  Rec(s, 0x01AE, Words({1 + charts, 0x0401}));
  Rec(s, 0x0017, Words({1, 0, 0, 0}));
  Rec(s, 0x000A);
  Rec(s, 0x0809, Bof(0x10));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      std::vector<uint8_t> cell = Words({r, c, 0});
      cell.insert(cell.end(), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
      Rec(s, 0x0203, cell);
    }
  Rec(s, 0x000A);
  for (int i = 0; i < charts; ++i) {
    Rec(s, 0x0809, Bof(0x20));
    Rec(s, 0x1001, Words({0}));
    Rec(s, 0x1002, std::vector<uint8_t>(16, 0));
    Rec(s, 0x1033);
    for (int series = 0; series < 3; ++series) {
      Rec(s, 0x1003, std::vector<uint8_t>(12, 0));
      Rec(s, 0x1033);
      Rec(s, 0x1051, Link(0, 2 + 3 * series));
      Rec(s, 0x1051, Link(1, 2 + 3 * series));
      Rec(s, 0x1051, Link(2, 0));
      Rec(s, 0x1051, {3, 1, 0, 0, 0, 0, 0, 0});
      Rec(s, 0x1006, std::vector<uint8_t>(8, 0));
      Rec(s, 0x1034);
    }
    Rec(s, 0x1034);
    Rec(s, 0x000A);
  }
  return s;
}

void Cycle(benchmark::State& state, int charts) {
  const std::vector<uint8_t> bytes = Book(charts);
  int64_t written = 0;
  for (auto _ : state) {
    TWorkbook book(nullptr);
    LoadBiff8WorkbookStream(book, std::span<const uint8_t>(bytes));
    book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 3, 0, 1,
                            TRangeCopyMode::None, TZozInsertMode::ShiftColRight, false);
    TCountingStream out;
    TSaveData saveData;
    saveData.Globals = &book.Globals();
    TXlsRecordWriter(book).Save(out, saveData);
    written = out.Position();
  }
  state.counters["bytes_in"] = double(bytes.size());
  state.counters["bytes_out"] = double(written);
}

void BM_OpenShiftSaveWithCharts(benchmark::State& state) { Cycle(state, kCharts); }
void BM_OpenShiftSaveWithoutCharts(benchmark::State& state) { Cycle(state, 0); }

BENCHMARK(BM_OpenShiftSaveWithCharts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenShiftSaveWithoutCharts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
