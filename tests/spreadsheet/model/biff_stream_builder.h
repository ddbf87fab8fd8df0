#pragma once
// Workbook streams built by hand for the loading tests: records as id,
// length and data, a globals section declaring the sheets, and loading and
// saving a whole workbook through our own reader and writer.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/model/workbook.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/xls/record_writer.h"
#include "spreadsheet/xls/workbook_load.h"

namespace dedodiv::testing_support {

inline TBytes Word(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

inline TBytes Cat(std::initializer_list<TBytes> parts) {
  TBytes out;
  for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline TBytes Bof(uint16_t type) {
  TBytes d = {0x00, 0x06, 0, 0, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01, 0x00, 0x06, 0x04, 0x00, 0x00};
  d[2] = uint8_t(type);
  d[3] = uint8_t(type >> 8);
  return d;
}

// A BOUNDSHEET with an 8-bit name.
inline TBytes BoundSheet(const std::string& name, uint8_t visibility = 0, uint8_t kind = 0) {
  TBytes d = {0, 0, 0, 0, visibility, kind, uint8_t(name.size()), 0};
  d.insert(d.end(), name.begin(), name.end());
  return d;
}

inline TBytes CellHead(uint16_t row, uint16_t col, uint16_t xf) { return Cat({Word(row), Word(col), Word(xf)}); }

struct TStream {
  std::vector<uint8_t> Bytes;
  TStream& Rec(uint16_t id, const TBytes& data = {}) {
    const TBytes head = Cat({Word(id), Word(uint16_t(data.size()))});
    Bytes.insert(Bytes.end(), head.begin(), head.end());
    Bytes.insert(Bytes.end(), data.begin(), data.end());
    return *this;
  }
  TStream& Append(const TStream& other) {
    Bytes.insert(Bytes.end(), other.Bytes.begin(), other.Bytes.end());
    return *this;
  }
  // A globals section declaring the given sheets.
  TStream& Globals(const std::vector<std::string>& names) {
    Rec(Xlr::BOF, Bof(0x0005));
    for (const std::string& n : names) Rec(Xlr::BOUNDSHEET, BoundSheet(n));
    return Rec(Xlr::EOF_);
  }
};

inline std::unique_ptr<TWorkbook> Load(const std::vector<uint8_t>& bytes) {
  auto book = std::make_unique<TWorkbook>(nullptr);
  LoadBiff8WorkbookStream(*book, bytes);
  return book;
}

inline std::vector<uint8_t> Save(TWorkbook& book) {
  TPositionStream out;
  TSaveData saveData;
  saveData.Globals = &book.Globals();
  TXlsRecordWriter(book).Save(out, saveData);
  return out.Bytes;
}

}  // namespace dedodiv::testing_support
