#pragma once
// The output streams that records write themselves into: the BIFF8 record
// stream of a binary workbook and the Pocket Excel stream. Their
// implementations belong to the compound-file writer and the Pocket Excel
// writer; records only see these operations.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dedodiv {

class IDataStream {
 public:
  virtual ~IDataStream() = default;
  // Writes the 4-byte record header: id and data length, little-endian.
  virtual void WriteHeader(uint16_t id, uint16_t size) = 0;
  virtual void Write16(uint16_t value) = 0;
  virtual void Write32(uint32_t value) = 0;
  virtual void Write(const uint8_t* bytes, size_t count) = 0;
  // Writes data bytes that are never enciphered, even in a workbook saved
  // with a password.
  virtual void WriteRaw(const uint8_t* bytes, size_t count) = 0;
  virtual void WriteByte(uint8_t value) { Write(&value, 1); }
  // A row or column word, refused outside the limits of the binary format.
  void WriteRow(int32_t row);
  void WriteCol(int32_t col);
  // The current position in the stream; the shared string table records
  // where each string starts. A stream that cannot tell refuses.
  virtual int64_t Position() const;
};

class TPxlStream {
 public:
  virtual ~TPxlStream() = default;
  virtual void WriteByte(uint8_t value) = 0;
  virtual void Write16(uint16_t value) = 0;
  virtual void Write(const uint8_t* bytes, size_t count) = 0;
  // A text in the Pocket Excel 8-bit string form (a count, then the characters).
  virtual void WriteString8(const std::u16string& text) = 0;
  // A text in the 16-bit string form: a 16-bit count, then UTF-16LE units.
  virtual void WriteString16(const std::u16string& text) {
    Write16(static_cast<uint16_t>(text.size()));
    for (char16_t c : text) Write16(static_cast<uint16_t>(c));
  }
};

}  // namespace dedodiv
