// The XML writer and its buffered text writer. UTF-8 and UTF-16 are encoded
// here straight from the caller's text into one byte buffer; other code pages
// gather units first and go through the code-page converter. Escaping scans a
// text once and copies unchanged runs in one piece.

#include "spreadsheet/package/xml_writer.h"

#include <algorithm>
#include <charconv>
#include <exception>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_exception.h"

namespace dedodiv {

namespace {

constexpr size_t MinByteBuffer = 65536;

// What a unit below U+0080 needs in text: 0 nothing, 1 an entity, 2 the
// "_xHHHH_" escape (or dropping), 3 a look at what follows ("_"), 4 LF and
// tab, which attribute values carry as character references (a reader would
// otherwise turn them into blanks).
constexpr auto AsciiKinds = [] {
  std::array<uint8_t, 128> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<size_t>(c)] = 2;
  t['\t'] = 4;
  t['\n'] = 4;
  t['&'] = t['<'] = t['>'] = t['"'] = 1;
  t['_'] = 3;
  return t;
}();

bool IsHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Unit j of s cannot stand in XML and is written as an "_x" escape.
bool IsSpecialAt(std::u16string_view s, size_t j) {
  const char16_t c = s[j];
  if (c < 0x20) return c != u'\t' && c != u'\n';
  if (c < 0xD800) return false;
  if (c <= 0xDBFF) return !(j + 1 < s.size() && s[j + 1] >= 0xDC00 && s[j + 1] <= 0xDFFF);
  if (c <= 0xDFFF) return j == 0 || !(s[j - 1] >= 0xD800 && s[j - 1] <= 0xDBFF);
  return c >= 0xFFFE;
}

// s[i] is "_" and starts "_x" + four hexadecimal digits + "_" as the reader
// would see it: the closing "_" may also be the first unit of the escape
// that replaces a unit XML cannot hold.
bool LooksLikeEscape(std::u16string_view s, size_t i, bool encodeSpecialChars) {
  return i + 6 < s.size() && s[i + 1] == u'x' && IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) &&
         IsHex(s[i + 5]) && (s[i + 6] == u'_' || (encodeSpecialChars && IsSpecialAt(s, i + 6)));
}

enum class Action : uint8_t { Keep, Entity, Special, Underscore, KeepPair };

// What unit i of s needs.
inline Action Classify(std::u16string_view s, size_t i, bool escapeLineFeed, bool encodeSpecialChars) {
  const char16_t c = s[i];
  if (c < 0x80) {
    switch (AsciiKinds[c]) {
      case 0: return Action::Keep;
      case 1: return Action::Entity;
      case 2: return Action::Special;
      case 3: return LooksLikeEscape(s, i, encodeSpecialChars) ? Action::Underscore : Action::Keep;
      default: return escapeLineFeed ? Action::Entity : Action::Keep;
    }
  }
  if (c < 0xD800) return Action::Keep;
  if (c <= 0xDBFF) return i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF ? Action::KeepPair
                                                                                       : Action::Special;
  if (c <= 0xDFFF) return Action::Special;  // a low surrogate without its high half
  return c >= 0xFFFE ? Action::Special : Action::Keep;
}

std::u16string_view EntityOf(char16_t c) {
  switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return u"&quot;";
    case u'\t': return u"&#x9;";
    default: return u"&#xA;";
  }
}

// "_x" + four upper-case hexadecimal digits + "_".
std::array<char16_t, 7> SpecialEscape(char16_t c) {
  constexpr char16_t digits[] = u"0123456789ABCDEF";
  return {u'_', u'x', digits[(c >> 12) & 0xF], digits[(c >> 8) & 0xF], digits[(c >> 4) & 0xF], digits[c & 0xF], u'_'};
}

// Writes `s` escaped through `append(view)`.
template <class Append>
void EscapeInto(std::u16string_view s, bool encodeSpecialChars, bool escapeLineFeed, Append&& append) {
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const Action a = Classify(s, i, escapeLineFeed, encodeSpecialChars);
    if (a == Action::Keep) continue;
    if (a == Action::KeepPair) {
      ++i;
      continue;
    }
    if (i > run) append(s.substr(run, i - run));
    run = i + 1;
    switch (a) {
      case Action::Entity: append(EntityOf(s[i])); break;
      case Action::Special:
        if (encodeSpecialChars) {
          const auto e = SpecialEscape(s[i]);
          append(std::u16string_view(e.data(), e.size()));
        }
        break;
      default:  // Action::Underscore
        if (encodeSpecialChars)
          append(u"_x005F_");
        else
          run = i;  // kept as it stands
        break;
    }
  }
  if (run < s.size()) append(s.substr(run));
}

bool IsXmlWhitespace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

}  // namespace

// ---------------------------------------------------------------- TXmlStreamWriter

TXmlStreamWriter::TXmlStreamWriter(TStream& aStream, TEncodingPtr aEncoding, int32_t aBufferSize, bool AddPreamble)
    : FStream(aStream),
      FEncoding(aEncoding ? std::move(aEncoding) : TEncoding::Shared(TUTF8EncodingNoBom::Instance())),
      FUncaught(std::uncaught_exceptions()) {
  FCodePage = static_cast<uint32_t>(FEncoding->CodePage());
  FDirect = FCodePage == 65001 || FCodePage == 1200 || FCodePage == 1201;
  FBytes.resize(std::max(static_cast<size_t>(std::max(aBufferSize, 0)), MinByteBuffer));
  if (AddPreamble) {
    const std::vector<uint8_t> preamble = FEncoding->GetPreamble();
    if (!preamble.empty() && FStream.Size() == 0) {
      std::copy(preamble.begin(), preamble.end(), FBytes.begin());
      BuffLen = preamble.size();
    }
  }
}

TXmlStreamWriter::~TXmlStreamWriter() {
  // Best effort, and nothing at all while an exception unwinds.
  if (std::uncaught_exceptions() != FUncaught) return;
  try {
    Flush();
  } catch (...) {
  }
}

void TXmlStreamWriter::FlushBytes() {
  if (BuffLen == 0) return;
  StreamWriteAll(FStream, FBytes.data(), static_cast<int64_t>(BuffLen));
  BuffLen = 0;
}

void TXmlStreamWriter::AppendUnitsDirect(const char16_t* p, size_t n) {
  uint8_t* out = FBytes.data() + BuffLen;
  const char16_t* end = p + n;
  if (FCodePage == 65001) {
    while (p < end) {
      // Runs of ASCII, the commonest text, go a unit a byte without the
      // other forms' tests; where SSE2 is at hand, eight units at a time
      // are tested and narrowed in one step each.
#if defined(__SSE2__)
      while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<int16_t>(0xFF80)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
        p += 8;
        out += 8;
      }
#endif
      while (p < end && *p < 0x80) *out++ = static_cast<uint8_t>(*p++);
      if (p == end) break;
      const char16_t c = *p++;
      if (c < 0x800) {
        *out++ = static_cast<uint8_t>(0xC0 | (c >> 6));
        *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        if (c <= 0xDBFF && p == end) {
          FPendingHigh = c;  // its low half may come with the next text
          break;
        }
        if (c <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) {
          const uint32_t cp = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (*p++ - 0xDC00);
          *out++ = static_cast<uint8_t>(0xF0 | (cp >> 18));
          *out++ = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
          *out++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
          *out++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        } else {
          // An unpaired surrogate has no UTF-8 form.
          *out++ = 0xEF, *out++ = 0xBF, *out++ = 0xBD;
        }
      } else {
        *out++ = static_cast<uint8_t>(0xE0 | (c >> 12));
        *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
      }
    }
  } else {
    const bool big = FCodePage == 1201;
    for (; p < end; ++p) {
      const char16_t c = *p;
      *out++ = static_cast<uint8_t>(big ? c >> 8 : c & 0xFF);
      *out++ = static_cast<uint8_t>(big ? c & 0xFF : c >> 8);
    }
  }
  BuffLen = static_cast<size_t>(out - FBytes.data());
}

void TXmlStreamWriter::WriteSlow(std::u16string_view s) {
  if (!FDirect) {
    StrBuff.append(s);
    if (StrBuff.size() >= StrBuffMax) EncodePending();
    return;
  }
  while (!s.empty()) {
    if (FBytes.size() - BuffLen < 8) FlushBytes();
    if (FPendingHigh != 0) {
      const char16_t high = FPendingHigh;
      FPendingHigh = 0;
      if (s[0] >= 0xDC00 && s[0] <= 0xDFFF) {
        const char16_t pair[2] = {high, s[0]};
        AppendUnitsDirect(pair, 2);
        s.remove_prefix(1);
        continue;
      }
      const char16_t lone = 0xFFFD;
      AppendUnitsDirect(&lone, 1);
    }
    const size_t room = (FBytes.size() - BuffLen) / 3;
    if (room == 0) {
      FlushBytes();
      continue;
    }
    const size_t chunk = std::min(room, s.size());
    AppendUnitsDirect(s.data(), chunk);
    s.remove_prefix(chunk);
  }
}

void TXmlStreamWriter::EncodePending() {
  if (StrBuff.empty()) return;
  const std::vector<uint8_t> bytes = FEncoding->GetBytes(StrBuff, &FSubstituted);
  if (bytes.empty()) ThrowXml(xml_messages::CannotEncode);
  if (FBytes.size() - BuffLen < bytes.size()) FlushBytes();
  if (bytes.size() > FBytes.size()) FBytes.resize(bytes.size() + 1024);
  std::copy(bytes.begin(), bytes.end(), FBytes.begin() + static_cast<std::ptrdiff_t>(BuffLen));
  BuffLen += bytes.size();
  StrBuff.clear();
}

void TXmlStreamWriter::Flush() {
  if (FPendingHigh != 0) {
    FPendingHigh = 0;
    if (FBytes.size() - BuffLen < 3) FlushBytes();
    const char16_t lone = 0xFFFD;
    AppendUnitsDirect(&lone, 1);
  }
  EncodePending();
  FlushBytes();
}

void TXmlStreamWriter::Write(bool value) { Write(std::u16string_view(value ? u"-1" : u"0")); }

namespace {
template <class T>
void WriteInteger(TXmlStreamWriter& w, T value) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  char16_t units[24];
  const auto n = static_cast<size_t>(r.ptr - digits);
  for (size_t i = 0; i < n; ++i) units[i] = static_cast<char16_t>(digits[i]);
  w.Write(std::u16string_view(units, n));
}
}  // namespace

void TXmlStreamWriter::Write(int32_t value) { WriteInteger(*this, value); }
void TXmlStreamWriter::Write(int64_t value) { WriteInteger(*this, value); }
void TXmlStreamWriter::Write(uint32_t value) { WriteInteger(*this, value); }
void TXmlStreamWriter::Write(uint64_t value) { WriteInteger(*this, value); }
void TXmlStreamWriter::WriteLine() { Write(std::u16string_view(u"\r\n")); }

// ---------------------------------------------------------------- TXmlWriter

TXmlWriter::TXmlWriter(TStream& aStream, bool AddPreamble, TEncodingPtr Encoding) {
  const bool explicitEncoding = Encoding != nullptr;
  st = std::make_unique<TXmlStreamWriter>(aStream, std::move(Encoding), 4096, AddPreamble && explicitEncoding);
}

TXmlWriter::~TXmlWriter() = default;

UString TXmlWriter::LookupPrefix(std::u16string_view nm) {
  std::u16string_view prefix;
  return FNamespaceStack.TryGetValue(nm, prefix) ? UString(prefix) : UString();
}

void TXmlWriter::WriteStartDocument(bool standalone, std::u16string_view encodingName) {
  st->Write(u"<?xml version=\"1.0\" encoding=\"");
  st->Write(encodingName);
  st->Write(standalone ? std::u16string_view(u"\" standalone=\"yes\"?>") : std::u16string_view(u"\" standalone=\"no\"?>"));
}

void TXmlWriter::WriteEndDocument() {
  if (!FTagStarts.empty()) ThrowXml(xml_messages::WriterInternalError);
}

void TXmlWriter::CloseStartTag() {
  FNamespaceStack.WritePrefixes(*st);
  st->Write(u'>');
  TagIsVirgin = false;
}

std::u16string_view TXmlWriter::PushTag(std::u16string_view prefix, std::u16string_view local) {
  const size_t start = FTagNames.size();
  FTagStarts.push_back(static_cast<uint32_t>(start));
  if (!prefix.empty()) {
    FTagNames.append(prefix);
    FTagNames.push_back(u':');
  }
  FTagNames.append(local);
  return std::u16string_view(FTagNames).substr(start);
}

void TXmlWriter::WriteStartElement(std::u16string_view Prefix, std::u16string_view LocalName,
                                   std::u16string_view Ns) {
  if (TagIsVirgin) CloseStartTag();
  // The level goes up first, so that a closed sibling's bindings are gone
  // before the namespace is looked up.
  FNamespaceStack.IncLevel();
  TagIsVirgin = true;
  if (Prefix.empty() && Ns.empty()) {
    st->Write(u'<');
    st->Write(PushTag({}, LocalName));
    return;
  }
  // One lookup: the prefix in force for Ns, and whether Ns needs declaring.
  std::u16string_view bound;
  const bool isBound = !Ns.empty() && FNamespaceStack.TryGetValue(Ns, bound);
  const std::u16string_view prefix = Prefix.empty() && isBound ? bound : Prefix;
  const std::u16string_view qname = PushTag(prefix, LocalName);
  st->Write(u'<');
  st->Write(qname);
  if (Ns.empty() || (isBound && (Prefix.empty() || bound == Prefix))) return;
  const size_t prefixLength = qname.size() - LocalName.size();
  FNamespaceStack.Add(Ns, qname.substr(0, prefixLength > 0 ? prefixLength - 1 : 0), false);
}

void TXmlWriter::WriteEndElement() {
  if (FTagStarts.empty()) ThrowXml(xml_messages::WriterInternalError);
  const size_t start = FTagStarts.back();
  if (TagIsVirgin) {
    FNamespaceStack.WritePrefixes(*st);
    st->Write(u" />");
    TagIsVirgin = false;
  } else {
    st->Write(u"</");
    st->Write(std::u16string_view(FTagNames).substr(start));
    st->Write(u'>');
  }
  FTagNames.resize(start);
  FTagStarts.pop_back();
  FNamespaceStack.DecLevel();
}

void TXmlWriter::WriteAttributeString(std::u16string_view Prefix, std::u16string_view LocalName,
                                      std::u16string_view Ns, std::u16string_view Value) {
  // An attribute outside an open start tag would make the output malformed.
  if (!TagIsVirgin) ThrowXml(xml_messages::WriterInternalError);
  if (Prefix == u"xmlns") {
    if (!Ns.empty()) {
      FNamespaceStack.Add(Value, LocalName, false);
      return;
    }
    FNamespaceStack.Add(Value, LocalName, true);
  }
  st->Write(u' ');
  std::u16string_view prefix = Prefix;
  if (!Ns.empty()) {
    std::u16string_view bound;
    if (FNamespaceStack.TryGetValue(Ns, bound) && (!bound.empty() || Prefix.empty())) {
      prefix = bound;
    } else {
      FNamespaceStack.Add(Ns, Prefix, false);
    }
  }
  if (!prefix.empty()) {
    st->Write(prefix);
    if (!LocalName.empty()) st->Write(u':');
  }
  st->Write(LocalName);
  st->Write(u"=\"");
  WriteEscaped(Value, true);
  st->Write(u'"');
}

void TXmlWriter::WriteEscaped(std::u16string_view s, bool EscapeLineFeed) {
  EscapeInto(s, FEncodeSpecialChars, EscapeLineFeed, [this](std::u16string_view piece) { st->Write(piece); });
}

void TXmlWriter::WriteString(std::u16string_view s, bool PreserveWhitespace) {
  bool needsPreserve = false, lastWasWhitespace = false;
  size_t start = 0;
  const bool escape = NeedsEscape(s, needsPreserve, lastWasWhitespace, start, true, false);
  if (needsPreserve && PreserveWhitespace && TagIsVirgin) WriteAttributeString(u"xml", u"space", {}, u"preserve");
  if (s.empty()) return;
  if (TagIsVirgin) CloseStartTag();
  if (!escape) {
    st->Write(s);
    return;
  }
  st->Write(s.substr(0, start));
  WriteEscaped(s.substr(start), false);
}

void TXmlWriter::WriteElementString(std::u16string_view Prefix, std::u16string_view LocalName,
                                    std::u16string_view Ns, std::u16string_view Value) {
  WriteStartElement(Prefix, LocalName, Ns);
  if (!Value.empty()) WriteString(Value, false);
  WriteEndElement();
}

void TXmlWriter::WriteRaw(std::u16string_view s) {
  if (TagIsVirgin) CloseStartTag();
  st->Write(s);
}

bool TXmlWriter::NeedsEscape(std::u16string_view s, bool& NeedsPreserveWhitespace, bool& LastWasWhitespace,
                             size_t& start, bool FullWhitespaceScan, bool EscapeLineFeed) {
  NeedsPreserveWhitespace = false;
  LastWasWhitespace = false;
  start = s.size();
  bool found = false;
  if (!s.empty() && IsXmlWhitespace(s.front()) && !(EscapeLineFeed && s.front() != u' '))
    NeedsPreserveWhitespace = true;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const bool ws = c == u' ' || ((c == u'\t' || c == u'\n') && !EscapeLineFeed);
    if (ws && LastWasWhitespace) NeedsPreserveWhitespace = true;
    LastWasWhitespace = ws;
    if (!found) {
      const Action a = Classify(s, i, EscapeLineFeed, true);
      if (a == Action::KeepPair) {
        ++i;
        LastWasWhitespace = false;
        continue;
      }
      if (a != Action::Keep) {
        found = true;
        start = i;
        if (!FullWhitespaceScan) return true;
      }
    }
  }
  if (LastWasWhitespace) NeedsPreserveWhitespace = true;
  return found;
}

UString TXmlWriter::DoEscape(std::u16string_view s, size_t start, bool EncodeSpecialChars, bool EscapeLineFeed) {
  start = std::min(start, s.size());
  UString out(s.substr(0, start));
  out.reserve(s.size() + 16);
  EscapeInto(s.substr(start), EncodeSpecialChars, EscapeLineFeed,
             [&out](std::u16string_view piece) { out.append(piece); });
  return out;
}

}  // namespace dedodiv
