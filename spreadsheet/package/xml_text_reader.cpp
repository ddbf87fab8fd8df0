// Decoding character source: chunked byte reads decoded into one UTF-16
// buffer. A multi-byte character cut by the chunk end waits for the next
// chunk (at most three bytes are held back, so a refill always makes
// progress); the encoding is decided once, when the reader is created.

#include "spreadsheet/package/xml_text_reader.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/xml_encoding.h"

namespace dedodiv {

namespace {

constexpr char16_t Replacement = 0xFFFD;

// The byte buffer's first size; it doubles while the first chunk fills it.
constexpr int32_t FirstBuffSize = 512;

TXMLEncodingType TypeOfCodePage(int32_t codePage) {
  switch (codePage) {
    case xml_code_pages::Utf8: return TXMLEncodingType::UTF8;
    case xml_code_pages::Utf16LE: return TXMLEncodingType::UTF16;
    case xml_code_pages::Utf16BE: return TXMLEncodingType::BigEndianUTF16;
    default: return TXMLEncodingType::ExternalEncoding;
  }
}

TEncodingPtr OwnEncoding(TXMLEncodingType type) {
  switch (type) {
    case TXMLEncodingType::UTF16: return TEncoding::Shared(TEncoding::Unicode());
    case TXMLEncodingType::BigEndianUTF16: return TEncoding::Shared(TEncoding::BigEndianUnicode());
    default: return TEncoding::Shared(TEncoding::UTF8());
  }
}

}  // namespace

void TXmlStreamReader::Init() {
  // The first chunk: read until it is full or the stream has no more. The
  // byte buffer grows with what the stream gives, so a part of a few hundred
  // bytes (most parts of a package) costs buffers of its size, not of a
  // chunk. Once the stream has filled a whole chunk the buffer has its full
  // size; when it has not, the stream has ended and nothing more is read:
  // either way every later chunk fits, and the chunks are those of a
  // buffer of full size. Left uninitialised: only decoded units and read
  // bytes are ever looked at.
  StreamBuffCapacity = std::min(FirstBuffSize, StreamBuffSize);
  StreamBuff = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(StreamBuffCapacity));
  while (!EofReached) {
    if (StreamBuffLen == StreamBuffCapacity) {
      if (StreamBuffCapacity >= StreamBuffSize) break;
      const int32_t grown = std::min(2 * StreamBuffCapacity, StreamBuffSize);
      auto bigger = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(grown));
      std::memcpy(bigger.get(), StreamBuff.get(), static_cast<size_t>(StreamBuffLen));
      StreamBuff = std::move(bigger);
      StreamBuffCapacity = grown;
    }
    const int64_t got = FStream.Read(StreamBuff.get() + StreamBuffLen, StreamBuffCapacity - StreamBuffLen);
    if (got <= 0)
      EofReached = true;
    else
      StreamBuffLen += static_cast<int32_t>(got);
  }
  // Room for what one chunk can decode to, plus the push-back slot.
  CharCapacity = 2 * static_cast<size_t>(StreamBuffCapacity) + 2;
  FChars = std::make_unique_for_overwrite<char16_t[]>(CharCapacity);
  Buffer = FChars.get();
}

void TXmlStreamReader::DropBytes(int32_t count) {
  std::memmove(StreamBuff.get(), StreamBuff.get() + count, static_cast<size_t>(StreamBuffLen - count));
  StreamBuffLen -= count;
}

TXmlStreamReader::TXmlStreamReader(TStream& aStream) : FStream(aStream) {
  Init();
  const int32_t n = StreamBuffLen;
  EncodingType = TXMLEncodingType::UTF8;
  if (n == 0) {
    FEncoding = OwnEncoding(EncodingType);
    return;
  }
  if (n == 1) ThrowXml(xml_messages::InvalidXml);
  const uint8_t b0 = StreamBuff[0], b1 = StreamBuff[1];
  int32_t skip = 0;
  if (n <= 4) {
    // Too short for a declaration: the first two bytes decide.
    if (b0 == 0x00) {
      EncodingType = TXMLEncodingType::BigEndianUTF16;
    } else if (b0 == 0xEF) {
      skip = std::min(n, 3);
    } else if (b0 == 0xFE) {
      EncodingType = TXMLEncodingType::BigEndianUTF16;
      skip = 2;
    } else if (b0 == 0xFF) {
      EncodingType = TXMLEncodingType::UTF16;
      skip = 2;
    } else if (b1 == 0x00) {
      EncodingType = TXMLEncodingType::UTF16;
    }
    FEncoding = OwnEncoding(EncodingType);
  } else {
    // A byte-order mark wins over the declaration; without one, the byte
    // pattern and then the declaration decide.
    const TBytes head(StreamBuff.get(), StreamBuff.get() + std::min(n, 1024));
    const TEncodingPtr utf8 = TEncoding::Shared(TEncoding::UTF8());
    int32_t extraBytes = 0, bomLength = 0;
    TEncodingPtr encoding = XmlDeclUtil::GetEncodingToTry(head, utf8, extraBytes, bomLength);
    if (bomLength > 0) {
      skip = bomLength;
    } else {
      int32_t byteIndex = 0;
      encoding = XmlDeclUtil::GetEncodingFromBytes(head, utf8, byteIndex);
      skip = byteIndex;
    }
    EncodingType = TypeOfCodePage(encoding->CodePage());
    FEncoding = EncodingType == TXMLEncodingType::ExternalEncoding ? encoding : OwnEncoding(EncodingType);
  }
  if (skip > 0) DropBytes(skip);
}

TXmlStreamReader::TXmlStreamReader(TStream& aStream, TEncodingPtr aEncoding, bool DetectBOM) : FStream(aStream) {
  if (!aEncoding) throw Exception(u"An encoding is required to read text");
  Init();
  int32_t codePage = aEncoding->CodePage();
  const int32_t n = StreamBuffLen;
  if (n >= 3) {
    const uint8_t b0 = StreamBuff[0], b1 = StreamBuff[1];
    if (b0 == 0xFF && b1 == 0xFE && (DetectBOM || codePage == xml_code_pages::Utf16LE)) {
      codePage = xml_code_pages::Utf16LE;
      DropBytes(2);
    } else if (b0 == 0xFE && b1 == 0xFF && (DetectBOM || codePage == xml_code_pages::Utf16BE)) {
      codePage = xml_code_pages::Utf16BE;
      DropBytes(2);
    } else if (b0 == 0xEF && b1 == 0xBB && n >= 4 && (DetectBOM || codePage == xml_code_pages::Utf8)) {
      if (StreamBuff[2] == 0xBF) {
        codePage = xml_code_pages::Utf8;
        DropBytes(3);
      }
    }
  }
  EncodingType = TypeOfCodePage(codePage);
  FEncoding = EncodingType == TXMLEncodingType::ExternalEncoding ? std::move(aEncoding) : OwnEncoding(EncodingType);
}

TXmlStreamReader::~TXmlStreamReader() = default;

void TXmlStreamReader::CheckControl(char16_t c) {
  if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ThrowXml(xml_messages::InvalidXmlChar);
}

int32_t TXmlStreamReader::DecodeUtf8(int32_t n) {
  const uint8_t* b = StreamBuff.get();
  if (!EofReached) {
    // Hold back a sequence the chunk end may have cut.
    int32_t k = n, trail = 0;
    while (k > 0 && trail < 3 && (b[k - 1] & 0xC0) == 0x80) {
      --k;
      ++trail;
    }
    if (k > 0 && b[k - 1] >= 0xC0) --k;
    n = k;
  }
  char16_t* out = Buffer + 1;
  int32_t i = 0;
  while (i < n) {
    // ASCII runs, eight bytes at a time where they are aligned with nothing.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, b + i, 8);
      if (w & 0x8080808080808080ULL) break;
      // A byte below 0x20 among the eight (tab and line ends are common).
      if (RefuseControlChars && ((w - 0x2020202020202020ULL) & ~w & 0x8080808080808080ULL))
        for (int j = 0; j < 8; ++j) CheckControl(b[i + j]);
      for (int j = 0; j < 8; ++j) out[j] = b[i + j];
      out += 8;
      i += 8;
    }
    if (i >= n) break;
    const uint8_t c = b[i];
    if (c < 0x80) {
      if (RefuseControlChars) CheckControl(c);
      *out++ = c;
      ++i;
      continue;
    }
    int32_t len;
    uint32_t cp;
    uint32_t min;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      *out++ = Replacement;
      ++i;
      continue;
    }
    int32_t j = 1;
    for (; j < len && i + j < n && (b[i + j] & 0xC0) == 0x80; ++j) cp = (cp << 6) | (b[i + j] & 0x3F);
    if (j < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      *out++ = Replacement;
      i += j;  // the lead byte and the continuation bytes that belonged to it
      continue;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(cp);
    }
  }
  const auto units = static_cast<int32_t>(out - (Buffer + 1));
  // The held-back bytes move to the front for the next chunk.
  std::memmove(StreamBuff.get(), StreamBuff.get() + n, static_cast<size_t>(StreamBuffLen - n));
  StreamBuffLen -= n;
  return units;
}

int32_t TXmlStreamReader::DecodeExternal(int32_t& n) {
  const uint8_t* b = StreamBuff.get();
  if (!EofReached) {
    // Cut where no character can continue: after whole UTF-32 units, else
    // after a byte below 0x40, which the usual multi-byte code pages never
    // use inside a character (XML markup is full of them). The rest waits.
    const int32_t codePage = FEncoding->CodePage();
    if (codePage == xml_code_pages::Utf32LE || codePage == xml_code_pages::Utf32BE) {
      n -= n % 4;
    } else {
      for (int32_t k = n; k > 0 && k > n - 64; --k) {
        if (b[k - 1] < 0x40) {
          n = k;
          break;
        }
      }
    }
  }
  const UString text = FEncoding->GetString(std::span<const uint8_t>(b, static_cast<size_t>(n)));
  if (text.empty() && n > 0) ThrowXml(xml_messages::InvalidCharsForEncoding);
  if (RefuseControlChars)
    for (const char16_t c : text)
      if (c < 0x20) CheckControl(c);
  if (text.size() + 1 > CharCapacity) ThrowXml(xml_messages::UnexpectedError);
  std::copy(text.begin(), text.end(), Buffer + 1);
  return static_cast<int32_t>(text.size());
}

bool TXmlStreamReader::Refill() {
  while (true) {
    while (!EofReached && StreamBuffLen < StreamBuffCapacity) {
      const int64_t got = FStream.Read(StreamBuff.get() + StreamBuffLen, StreamBuffCapacity - StreamBuffLen);
      if (got <= 0)
        EofReached = true;
      else
        StreamBuffLen += static_cast<int32_t>(got);
    }
    if (StreamBuffLen == 0) return false;
    int32_t units = 0;
    int32_t n = StreamBuffLen;
    switch (EncodingType) {
      case TXMLEncodingType::UTF8: units = DecodeUtf8(n); break;
      case TXMLEncodingType::UTF16:
      case TXMLEncodingType::BigEndianUTF16: {
        const bool big = EncodingType == TXMLEncodingType::BigEndianUTF16;
        const uint8_t* b = StreamBuff.get();
        const int32_t whole = n / 2;
        char16_t* out = Buffer + 1;
        for (int32_t k = 0; k < whole; ++k) {
          const uint8_t lo = b[2 * k + (big ? 1 : 0)], hi = b[2 * k + (big ? 0 : 1)];
          out[k] = static_cast<char16_t>(lo | (hi << 8));
          if (RefuseControlChars && out[k] < 0x20) CheckControl(out[k]);
        }
        units = whole;
        int32_t used = whole * 2;
        if (EofReached && n % 2 != 0) {
          out[units++] = Replacement;  // a lone last byte
          used = n;
        }
        std::memmove(StreamBuff.get(), StreamBuff.get() + used, static_cast<size_t>(n - used));
        StreamBuffLen -= used;
        break;
      }
      case TXMLEncodingType::ExternalEncoding:
        units = DecodeExternal(n);
        std::memmove(StreamBuff.get(), StreamBuff.get() + n, static_cast<size_t>(StreamBuffLen - n));
        StreamBuffLen -= n;
        break;
    }
    if (units > 0) {
      BuffPos = 1;
      BuffLen = units + 1;
      return true;
    }
    // Nothing decoded from a full buffer cannot happen (at most three bytes
    // are held back); at the end of input every byte is decoded.
    if (EofReached && StreamBuffLen == 0) return false;
    if (StreamBuffLen >= StreamBuffCapacity) ThrowXml(xml_messages::UnexpectedError);
  }
}

UString TXmlStreamReader::NextString(int32_t len) {
  UString s;
  s.reserve(static_cast<size_t>(std::max(len, 0)));
  for (int32_t i = 0; i < len; ++i) s.push_back(NextChar());
  return s;
}

UString TXmlStreamReader::ReadLine() {
  UString line;
  while (!Eof()) {
    const char16_t c = NextCharNotEOF();
    if (c == u'\n') return line;
    if (c == u'\r') {
      if (!Eof() && Buffer[BuffPos] == u'\n') MoveNext();
      return line;
    }
    line.push_back(c);
  }
  return line;
}

TDedoDivStreamReader::TDedoDivStreamReader(TStream& aStream, TEncodingPtr aEncoding, bool DetectBOM)
    : FReader(std::make_unique<TXmlStreamReader>(aStream, std::move(aEncoding), DetectBOM)) {}

TDedoDivStreamReader::~TDedoDivStreamReader() { Close(); }

bool TDedoDivStreamReader::GetEndOfStream() { return !FReader || FReader->Eof(); }

void TDedoDivStreamReader::Close() { FReader.reset(); }

int32_t TDedoDivStreamReader::Peek() {
  if (!FReader || FReader->Eof()) return -1;
  return FReader->Buffer[FReader->BuffPos];
}

int32_t TDedoDivStreamReader::Read() {
  if (!FReader || FReader->Eof()) return -1;
  return FReader->NextCharNotEOF();
}

UString TDedoDivStreamReader::ReadLine() { return FReader ? FReader->ReadLine() : UString(); }

}  // namespace dedodiv
