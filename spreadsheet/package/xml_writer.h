#pragma once
// The streaming XML writer every saved XML part goes through, and the
// buffered text writer beneath it that encodes UTF-16 text into a byte stream.
//
// Output only reaches the stream on `Flush` (or when a buffer fills): call
// `Flush` on the success path. Destructors flush as a best effort and never
// throw, and write nothing while an exception is unwinding, so a failed save
// does not look complete.
//
// Text and attribute values are escaped so that the output is always
// well-formed: the markup characters as entities, LF and tab in attributes
// as character references (so that readers do not turn them into blanks),
// and every unit XML cannot hold (controls other than tab and LF,
// CR, U+FFFE, U+FFFF and unpaired surrogates) as the Open XML escape
// "_xHHHH_" that the reader turns back into the same unit; a literal text that
// looks like such an escape gets its underscore escaped. Names are the
// caller's responsibility.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/package/xml_namespaces_scope.h"

namespace dedodiv {

class TStream;

class TXmlStreamWriter {
 public:
  // `aEncoding` null means UTF-8. A byte-order mark is written first only when
  // `AddPreamble` is set and the stream is empty.
  TXmlStreamWriter(TStream& aStream, TEncodingPtr aEncoding, int32_t aBufferSize, bool AddPreamble);
  TXmlStreamWriter(const TXmlStreamWriter&) = delete;
  TXmlStreamWriter& operator=(const TXmlStreamWriter&) = delete;
  ~TXmlStreamWriter();

  void Close() { Flush(); }
  // Everything written so far reaches the stream.
  void Flush();

  void Write(std::u16string_view s) {
    if (FDirect && FPendingHigh == 0 && FBytes.size() - BuffLen >= s.size() * 3) {
      AppendUnitsDirect(s.data(), s.size());
      return;
    }
    WriteSlow(s);
  }
  void Write(char16_t c) { Write(std::u16string_view(&c, 1)); }
  // Keeps literals from taking the bool form.
  void Write(const char16_t* s) { Write(std::u16string_view(s)); }
  void Write(const UString& s) { Write(std::u16string_view(s)); }
  void Write(bool value);  // "-1" for true, "0" for false
  void Write(int32_t value);
  void Write(int64_t value);
  void Write(uint32_t value);
  void Write(uint64_t value);
  void WriteLine();  // CR LF
  template <class T>
  void WriteLine(const T& value) {
    Write(value);
    WriteLine();
  }

  const TEncoding& Encoding() const noexcept { return *FEncoding; }
  const TEncodingPtr& EncodingPtr() const noexcept { return FEncoding; }
  int32_t CodePage() const noexcept { return static_cast<int32_t>(FCodePage); }
  // The characters written so far that the encoding cannot hold, each
  // written as its substitute.
  size_t Substituted() const noexcept { return FSubstituted; }
  bool AutoFlush = false;  // kept, not consulted
  bool OwnsStream = false;

 private:
  void WriteSlow(std::u16string_view s);
  void AppendUnitsDirect(const char16_t* p, size_t n);
  void EncodePending();
  void FlushBytes();

  TStream& FStream;
  TEncodingPtr FEncoding;
  uint32_t FCodePage = 65001;
  bool FDirect = true;  // UTF-8 and UTF-16 are encoded here, straight into the byte buffer
  std::vector<uint8_t> FBytes;
  size_t BuffLen = 0;
  char16_t FPendingHigh = 0;  // a high surrogate waiting for its low half (direct forms)
  UString StrBuff;            // pending units of the other encodings
  size_t StrBuffMax = 4096;
  size_t FSubstituted = 0;
  int FUncaught = 0;
};

class TXmlWriter {
 public:
  // `Encoding` null means UTF-8 without byte-order mark; with an explicit
  // encoding, `AddPreamble` writes its mark.
  TXmlWriter(TStream& aStream, bool AddPreamble = false, TEncodingPtr Encoding = nullptr);
  TXmlWriter(const TXmlWriter&) = delete;
  TXmlWriter& operator=(const TXmlWriter&) = delete;
  ~TXmlWriter();

  const TEncoding& Encoding() const noexcept { return st->Encoding(); }
  void Flush() { st->Flush(); }
  TXmlStreamWriter& Stream() noexcept { return *st; }

  bool EncodeSpecialChars() const noexcept { return FEncodeSpecialChars; }
  void SetEncodeSpecialChars(bool value) noexcept { FEncodeSpecialChars = value; }

  // The prefix bound to the namespace name `nm`, or the empty text.
  UString LookupPrefix(std::u16string_view nm);

  void WriteStartDocument(bool standalone, std::u16string_view encodingName = u"utf-8");
  // "Internal error in xml writer." while an element is open; writes nothing.
  void WriteEndDocument();

  void WriteStartElement(std::u16string_view LocalName) { WriteStartElement({}, LocalName, {}); }
  void WriteStartElement(std::u16string_view LocalName, std::u16string_view Ns) {
    WriteStartElement({}, LocalName, Ns);
  }
  void WriteStartElement(std::u16string_view Prefix, std::u16string_view LocalName, std::u16string_view Ns);
  void WriteEndElement();

  void WriteAttributeString(std::u16string_view LocalName, std::u16string_view Value) {
    WriteAttributeString({}, LocalName, {}, Value);
  }
  void WriteAttributeString(std::u16string_view LocalName, std::u16string_view Ns, std::u16string_view Value) {
    WriteAttributeString({}, LocalName, Ns, Value);
  }
  void WriteAttributeString(std::u16string_view Prefix, std::u16string_view LocalName, std::u16string_view Ns,
                            std::u16string_view Value);

  // Text content; with `PreserveWhitespace`, text whose white space would be
  // lost also gets xml:space="preserve" on the open start tag.
  void WriteString(std::u16string_view s, bool PreserveWhitespace = false);
  void WriteElementString(std::u16string_view Prefix, std::u16string_view LocalName, std::u16string_view Ns,
                          std::u16string_view Value);
  // Closes an open start tag, then writes `s` unchanged.
  void WriteRaw(std::u16string_view s);

  // Whether `s` needs escaping, from which 0-based position (`start`), and
  // whether its white space needs preserving. With `FullWhitespaceScan`
  // clear the scan stops at the first unit to escape.
  static bool NeedsEscape(std::u16string_view s, bool& NeedsPreserveWhitespace, bool& LastWasWhitespace,
                          size_t& start, bool FullWhitespaceScan, bool EscapeLineFeed);
  // `s` escaped from `start` on (the part before `start` copied unchanged).
  static UString DoEscape(std::u16string_view s, size_t start, bool EncodeSpecialChars, bool EscapeLineFeed);

  int32_t OpenElementCount() const noexcept { return static_cast<int32_t>(FTagStarts.size()); }

 private:
  void CloseStartTag();
  void WriteEscaped(std::u16string_view s, bool EscapeLineFeed);
  std::u16string_view PushTag(std::u16string_view prefix, std::u16string_view local);

  std::unique_ptr<TXmlStreamWriter> st;
  // The qualified names of the open elements, back to back, with their starts.
  UString FTagNames;
  std::vector<uint32_t> FTagStarts;
  bool TagIsVirgin = false;
  TNamespaceStack FNamespaceStack;
  bool FEncodeSpecialChars = true;
};

}  // namespace dedodiv
