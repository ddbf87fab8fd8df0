#pragma once
// The decoding character source under the XML pull reader, and the line
// reader of delimited-text import over the same decoder.
//
// Bytes are read in chunks of 33,536 and decoded into one UTF-16 buffer
// allocated once, after the first chunk is read: a short input gets buffers
// of about its own size (see Init). The pull reader scans that buffer in
// place through
// `Buffer`, `BuffPos` and `BuffLen`. Index 0 of the buffer is kept free for
// one pushed-back character, so `Backup` works across a refill. UTF-8 and
// UTF-16 are decoded here; any other encoding goes through `TEncoding`.
// Invalid UTF-8 decodes to U+FFFD.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/package/xml_exception.h"

namespace dedodiv {

class TStream;

enum class TXMLEncodingType : uint8_t { ExternalEncoding = 0, UTF8 = 1, UTF16 = 2, BigEndianUTF16 = 3 };

class TXmlStreamReader {
 public:
  static constexpr int32_t StreamBuffSize = 0x8300;

  // XML: the encoding from a byte-order mark, the byte pattern of the first
  // characters, or (without a mark) the XML declaration. The stream is read
  // from its current position and not owned.
  explicit TXmlStreamReader(TStream& aStream);
  // Text in `aEncoding` (required), with a byte-order mark honoured when
  // `DetectBOM` is set or it names the given encoding.
  TXmlStreamReader(TStream& aStream, TEncodingPtr aEncoding, bool DetectBOM);
  TXmlStreamReader(const TXmlStreamReader&) = delete;
  TXmlStreamReader& operator=(const TXmlStreamReader&) = delete;
  ~TXmlStreamReader();

  // XML holds no control characters but tab, line feed and carriage
  // return: a document with another is refused as it is decoded, so that no
  // copy carries one into a file other readers refuse. Plain text (the
  // text import) may hold them.
  bool RefuseControlChars = false;

  bool Eof() {
    if (BuffPos < BuffLen) return false;
    Refill();
    return BuffPos >= BuffLen;
  }
  int32_t CharsInBuffer() {
    if (BuffPos >= BuffLen) Refill();
    return BuffLen - BuffPos;
  }
  // "Reached the end of the xml file." at the end of input.
  char16_t NextChar() {
    if (BuffPos >= BuffLen && !Refill()) ThrowXml(xml_messages::EndOfXml);
    return Buffer[BuffPos++];
  }
  char16_t PeekChar() {
    if (BuffPos >= BuffLen && !Refill()) ThrowXml(xml_messages::EndOfXml);
    return Buffer[BuffPos];
  }
  char16_t NextCharNotEOF() { return Buffer[BuffPos++]; }
  void MoveNext() { ++BuffPos; }
  // Steps back one unit; `c` is the unit stepped back over.
  void Backup(char16_t c) {
    --BuffPos;
    if (BuffPos == 0) Buffer[0] = c;
  }
  UString NextString(int32_t len);
  // A line ended by LF, CR or CR LF (terminator dropped); the rest at the end.
  UString ReadLine();

  TXMLEncodingType EncodingType = TXMLEncodingType::UTF8;
  const TEncoding* Encoding() const noexcept { return FEncoding.get(); }

  // Decodes the next chunk; false when no unit was added (end of input).
  // Only called when every decoded unit has been consumed.
  bool Refill();

  // Decoded units: [BuffPos, BuffLen) are unread; index 0 is the push-back slot.
  char16_t* Buffer = nullptr;
  int32_t BuffPos = 1;
  int32_t BuffLen = 1;

 private:
  void Init();
  // Drops bytes (a byte-order mark) from the front of the pending bytes.
  void DropBytes(int32_t count);
  static void CheckControl(char16_t c);
  int32_t DecodeUtf8(int32_t n);
  int32_t DecodeExternal(int32_t& n);

  TStream& FStream;
  TEncodingPtr FEncoding;
  std::unique_ptr<char16_t[]> FChars;
  std::unique_ptr<uint8_t[]> StreamBuff;
  int32_t StreamBuffLen = 0;
  // Bytes StreamBuff holds (at most StreamBuffSize) and units FChars holds.
  int32_t StreamBuffCapacity = 0;
  size_t CharCapacity = 0;
  bool EofReached = false;
};

// Line-oriented text reader over a decoder it owns.
class TDedoDivStreamReader {
 public:
  TDedoDivStreamReader(TStream& aStream, TEncodingPtr aEncoding, bool DetectBOM);
  ~TDedoDivStreamReader();
  bool GetEndOfStream();
  void Close();
  // -1 at the end, else the next unit (not consumed by Peek).
  int32_t Peek();
  int32_t Read();
  UString ReadLine();

  TXmlStreamReader* Reader() noexcept { return FReader.get(); }

 private:
  std::unique_ptr<TXmlStreamReader> FReader;
};

}  // namespace dedodiv
