// The XML pull reader. Runs of name, value and text characters are found in
// the decoder's buffer and appended to reused strings in one piece; the slow
// paths (references, escapes, comments, a run cut by a refill) go through
// the decoder's checked NextChar/PeekChar, which raise at the end of input.

#include "spreadsheet/package/xml_reader.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/core/convert.h"
#include "platform/utf.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/package/xml_chars.h"
#include "spreadsheet/package/xml_writer.h"

namespace dedodiv {

namespace {

const UString EmptyText;

inline int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The qualified name split at its last ":".
void SplitName(std::u16string_view qname, std::u16string_view& prefix, std::u16string_view& local) {
  const size_t colon = qname.rfind(u':');
  if (colon == std::u16string_view::npos) {
    prefix = {};
    local = qname;
  } else {
    prefix = qname.substr(0, colon);
    local = qname.substr(colon + 1);
  }
}

// Sets a name kept from tag to tag. Most tags of a part repeat the prefix,
// and an end tag the name, of the tag before, or have a name as short.
void SetName(UString& to, std::u16string_view from) {
  const size_t n = from.size();
  if (n <= to.size()) {
    // A name no longer than the one before (an end tag's, the "v" after a
    // "c") is written over it in place, without the general assign.
    char16_t* out = to.data();
    for (size_t i = 0; i < n; ++i) out[i] = from[i];
    to.resize(n);
    return;
  }
  to.assign(from);
}

// Legacy drawing markup is HTML-like (a text box's line break is often an
// unclosed <br>, which its writer closes): copies of it, and of elements in
// no namespace, are kept as they stand. Every other element kept as read is
// written back as XML, so its tags must nest.
bool CopyMustNest(std::u16string_view ns) {
  return !ns.empty() && ns.rfind(u"urn:schemas-microsoft-com:", 0) != 0;
}

}  // namespace

TXmlReader::TXmlReader(TStream& aStream) : FReader(std::make_unique<TXmlStreamReader>(aStream)) {
  FReader->RefuseControlChars = true;
}

TXmlReader::~TXmlReader() = default;

void TXmlReader::ClearAtts() {
  FAttsBaseLen = 0;
  if (!FAttsExtra.empty()) {
    FAttsExtra.clear();
    FExtraIndex.clear();
  }
}

void TXmlReader::SkipWhitespaceSlow() {
  TXmlStreamReader& r = *FReader;
  while (true) {
    if (r.BuffPos >= r.BuffLen && !r.Refill()) ThrowXml(xml_messages::InvalidXml);
    const char16_t* p = r.Buffer + r.BuffPos;
    const char16_t* e = r.Buffer + r.BuffLen;
    while (p < e && IsXmlSpace(*p)) ++p;
    r.BuffPos = static_cast<int32_t>(p - r.Buffer);
    if (p < e) return;
  }
}

// Appends the run of name characters to `out`.
static void ReadNameRun(TXmlStreamReader& r, UString& out) {
  while (true) {
    if (r.BuffPos >= r.BuffLen && !r.Refill()) ThrowXml(xml_messages::InvalidXml);
    const char16_t* start = r.Buffer + r.BuffPos;
    const char16_t* e = r.Buffer + r.BuffLen;
    const char16_t* p = start;
    while (p < e && !IsXmlNameEnd(*p)) ++p;
    out.append(start, static_cast<size_t>(p - start));
    r.BuffPos = static_cast<int32_t>(p - r.Buffer);
    if (p < e) return;
  }
}

bool TXmlReader::TestTagEnd() {
  TXmlStreamReader& r = *FReader;
  const char16_t c = r.PeekChar();
  if (c > u'>') return false;
  if (c == u'/') {
    r.MoveNext();
    if (r.NextChar() != u'>') ThrowXml(xml_messages::InvalidXml);
    FIsEmpty = true;
    FNamespaceStack.DecLevel();
    return true;
  }
  if (c == u'>') {
    r.MoveNext();
    return true;
  }
  return false;
}

// The name that starts at the reader's position when it ends inside the
// buffer (the reader then stands after it), else an empty view and the
// reader where it was.
static std::u16string_view NameInBuffer(TXmlStreamReader& r) {
  const char16_t* start = r.Buffer + r.BuffPos;
  const char16_t* e = r.Buffer + r.BuffLen;
  const char16_t* p = start;
  while (p < e && !IsXmlNameEnd(*p)) ++p;
  if (p == e || p == start) return {};
  r.BuffPos = static_cast<int32_t>(p - r.Buffer);
  return std::u16string_view(start, static_cast<size_t>(p - start));
}

bool TXmlReader::ReadName(UString& qname, UString* prefix, UString& local) {
  // A name read whole from the buffer is compared in place: the tags of a
  // part mostly repeat the name before (an end tag its start tag's).
  const std::u16string_view whole = FReader->BuffPos < FReader->BuffLen ? NameInBuffer(*FReader) : std::u16string_view();
  if (!whole.empty()) {
    SetName(qname, whole);
  } else {
    qname.clear();
    ReadNameRun(*FReader, qname);
  }
  std::u16string_view prefixPart, localPart;
  SplitName(qname, prefixPart, localPart);
  if (prefix) SetName(*prefix, prefixPart);
  SetName(local, localPart);
  SkipWhitespace();
  return TestTagEnd();
}

bool TXmlReader::Read() {
  ClearAtts();
  FEndTag = false;
  FIsEmpty = false;
  TXmlStreamReader& r = *FReader;
  while (true) {
    // Up to and past the next "<"; text between tags is passed over.
    while (true) {
      if (r.BuffPos >= r.BuffLen && !r.Refill()) return false;
      const char16_t* p = r.Buffer + r.BuffPos;
      const char16_t* e = r.Buffer + r.BuffLen;
      const char16_t* lt = std::find(p, e, u'<');
      if (lt != e) {
        r.BuffPos = static_cast<int32_t>(lt - r.Buffer) + 1;
        break;
      }
      r.BuffPos = r.BuffLen;
    }
    const char16_t c = r.PeekChar();
    if (c == u'!') {
      r.MoveNext();
      SkipBang(nullptr, false);
    } else if (c == u'?') {
      r.MoveNext();
      SkipProcessingInstruction(nullptr);
    } else {
      break;
    }
  }
  if (r.PeekChar() == u'/') {
    r.MoveNext();
    FEndTag = true;
    FNamespaceStack.DecLevel();
  } else {
    FNamespaceStack.IncLevel();
    if (FNamespaceStack.Level() > MaxDepth) ThrowXml(xml_messages::InvalidXml);
  }
  if (!ReadName(FTagName, &FRawNamespace, FLocalName)) ReadAttributes();
  return true;
}

void TXmlReader::ReadAttributes() {
  TXmlStreamReader& r = *FReader;
  do {
    SkipWhitespace();
    // A name that ends inside the buffer is split there and goes straight
    // into the attribute's names, before anything that may refill the
    // buffer; a declaration's, or one cut by the buffer's end, is copied
    // into the scratch text first.
    std::u16string_view qname = r.BuffPos < r.BuffLen ? NameInBuffer(r) : std::u16string_view();
    if (qname.empty()) {
      FScratch.clear();
      ReadNameRun(r, FScratch);
      qname = FScratch;
    }
    std::u16string_view prefix, local;
    SplitName(qname, prefix, local);
    const bool declaresPrefix = prefix == u"xmlns";
    const bool declaresDefault = prefix.empty() && local == u"xmlns";
    const bool declares = declaresPrefix || declaresDefault;
    const bool inBase = !declares && FAttsBaseLen < AttsBaseSize;
    TXmlAtt& att = inBase ? FAttsBase[static_cast<size_t>(FAttsBaseLen)] : FScratchAtt;
    if (declares) {
      if (qname.data() != FScratch.data()) FScratch.assign(qname);
      SplitName(FScratch, prefix, local);
    } else {
      SetName(att.Prefix, prefix);
      SetName(att.Name, local);
    }
    SkipWhitespace();
    if (r.NextChar() != u'=') ThrowXml(xml_messages::InvalidXml);
    SkipWhitespace();
    const char16_t quote = r.NextChar();
    if (quote != u'"' && quote != u'\'') ThrowXml(xml_messages::InvalidXml);
    ReadAttValue(quote, att.Value);
    if (declares) {
      // Lookups search the bindings in scope; a document never needs many.
      if (FNamespaceStack.Bindings().size() >= MaxBindings) ThrowXml(xml_messages::InvalidXml);
      FNamespaceStack.Add(declaresPrefix ? local : std::u16string_view(), att.Value, false);
    } else if (inBase) {
      ++FAttsBaseLen;
    } else {
      StoreExtra(att);
    }
    SkipWhitespace();
  } while (!TestTagEnd());
  if (!FAttsExtra.empty()) FinishExtra();
}

void TXmlReader::StoreExtra(TXmlAtt& att) {
  // Keyed by qualified name while the tag is read (a repeated one replaces
  // the earlier): attributes of one local name in different namespaces are
  // both kept.
  FScratch.assign(att.Prefix);
  FScratch += u':';
  FScratch += att.Name;
  const auto found = FExtraIndex.find(FScratch);
  if (found != FExtraIndex.end()) {
    std::swap(FAttsExtra[found->second].Att, att);
    return;
  }
  FExtraIndex.emplace(FScratch, FAttsExtra.size());
  TExtraAtt& extra = FAttsExtra.emplace_back();
  std::swap(extra.Att, att);
}

void TXmlReader::FinishExtra() {
  // Re-keyed by namespace name and local name, once every declaration of the
  // tag is known.
  FExtraIndex.clear();
  // Each prefix is resolved once, however many attributes use it.
  std::unordered_map<std::u16string_view, std::u16string_view> resolved;
  for (size_t i = 0; i < FAttsExtra.size(); ++i) {
    TExtraAtt& extra = FAttsExtra[i];
    auto found = resolved.find(extra.Att.Prefix);
    if (found == resolved.end())
      found = resolved.emplace(extra.Att.Prefix, FindAttNamespace(extra.Att.Prefix)).first;
    extra.Key.assign(found->second);
    extra.Key += u':';
    extra.Key += extra.Att.Name;
    FExtraIndex[extra.Key] = i;
  }
}

void TXmlReader::ReadAttValue(char16_t quote, UString& value) {
  TXmlStreamReader& r = *FReader;
  value.clear();
  while (true) {
    if (r.BuffPos >= r.BuffLen && !r.Refill()) ThrowXml(xml_messages::InvalidXml);
    const char16_t* start = r.Buffer + r.BuffPos;
    const char16_t* e = r.Buffer + r.BuffLen;
    const char16_t* p = start;
    while (p < e && *p != quote && *p != u'&' && *p != u'_') ++p;
    value.append(start, static_cast<size_t>(p - start));
    r.BuffPos = static_cast<int32_t>(p - r.Buffer);
    if (p == e) continue;
    const char16_t c = *p;
    r.MoveNext();
    if (c == quote) return;
    if (c == u'&')
      AppendReference(value);
    else
      AppendEscape(value);
  }
}

void TXmlReader::AppendReference(UString& out) {
  TXmlStreamReader& r = *FReader;
  char16_t buf[11];
  size_t len = 0;
  for (int i = 0; i < 11; ++i) {
    const char16_t c = r.NextChar();
    if (c == u';') break;
    buf[len++] = c;
  }
  const std::u16string_view name(buf, len);
  if (len > 1 && name[0] == u'#') {
    std::u16string_view digits = name.substr(1);
    int base = 10;
    if (digits.size() > 1 && digits[0] == u'x') {
      base = 16;
      digits.remove_prefix(1);
    }
    uint64_t cp = 0;
    for (char16_t d : digits) {
      const int v = HexValue(d);
      if (v < 0 || v >= base) ThrowXml(xml_messages::InvalidXml);
      cp = cp * static_cast<uint64_t>(base) + static_cast<uint64_t>(v);
      // Past the last code point there is no character.
      if (cp > 0x10FFFF) ThrowXml(xml_messages::InvalidXml);
    }
    platform::AppendUtf16(out, static_cast<char32_t>(cp));
    return;
  }
  if (name == u"amp")
    out.push_back(u'&');
  else if (name == u"quot")
    out.push_back(u'"');
  else if (name == u"lt")
    out.push_back(u'<');
  else if (name == u"gt")
    out.push_back(u'>');
  else if (name == u"apos")
    out.push_back(u'\'');
  else
    ThrowXml(xml_messages::InvalidXml);
}

void TXmlReader::AppendEscape(UString& out) {
  // After "_": "x" and four hexadecimal digits and "_" make one unit; any
  // other run stays literal and reading goes on with the unit that broke it.
  TXmlStreamReader& r = *FReader;
  if (r.PeekChar() != u'x') {
    out.push_back(u'_');
    return;
  }
  r.MoveNext();
  char16_t digits[4];
  int taken = 0;
  uint32_t value = 0;
  while (taken < 4) {
    const char16_t c = r.PeekChar();
    const int v = HexValue(c);
    if (v < 0) break;
    value = value * 16 + static_cast<uint32_t>(v);
    digits[taken++] = c;
    r.MoveNext();
  }
  if (taken == 4 && r.PeekChar() == u'_') {
    r.MoveNext();
    out.push_back(static_cast<char16_t>(value));
    return;
  }
  out += u"_x";
  out.append(digits, static_cast<size_t>(taken));
}

void TXmlReader::SkipBang(UString* copy, bool raw) {
  // After "<!": a comment or a CDATA section. With `raw` everything read goes
  // to `copy`; otherwise only the content of a CDATA section does.
  TXmlStreamReader& r = *FReader;
  UString* keep = raw ? copy : nullptr;
  auto next = [&]() {
    const char16_t c = r.NextChar();
    if (keep) keep->push_back(c);
    return c;
  };
  const char16_t c = next();
  if (c == u'-') {
    if (next() != u'-') ThrowXml(xml_messages::InvalidXml);
    while (true) {
      if (next() == u'-' && r.PeekChar() == u'-') {
        next();
        if (next() != u'>') ThrowXml(xml_messages::InvalidXml);
        return;
      }
    }
  }
  if (c != u'[') ThrowXml(xml_messages::InvalidXml);  // document type declarations included
  for (char16_t expected : std::u16string_view(u"CDATA["))
    if (next() != expected) ThrowXml(xml_messages::InvalidXml);
  int brackets = 0;
  while (true) {
    const char16_t d = r.NextChar();
    if (copy) copy->push_back(d);
    if (d == u'>' && brackets >= 2) {
      if (copy && !raw) copy->resize(copy->size() - 3);
      return;
    }
    brackets = d == u']' ? brackets + 1 : 0;
  }
}

void TXmlReader::SkipProcessingInstruction(UString* copy) {
  TXmlStreamReader& r = *FReader;
  bool question = false;
  while (true) {
    const char16_t c = r.NextChar();
    if (copy) copy->push_back(c);
    if (question && c == u'>') return;
    question = c == u'?';
  }
}

const TXmlAtt& TXmlReader::Attribute(int32_t index) const {
  if (index >= 0 && index < FAttsBaseLen) return FAttsBase[static_cast<size_t>(index)];
  const int64_t extra = static_cast<int64_t>(index) - FAttsBaseLen;
  if (index < 0 || extra >= static_cast<int64_t>(FAttsExtra.size()))
    throw EArgumentOutOfRangeException(u"Index out of bounds");
  return FAttsExtra[static_cast<size_t>(extra)].Att;
}

const UString& TXmlReader::GetAttribute(std::u16string_view attName, std::u16string_view attNamespace) {
  for (int32_t i = 0; i < FAttsBaseLen; ++i) {
    const TXmlAtt& a = FAttsBase[static_cast<size_t>(i)];
    if (a.Name != attName) continue;
    if (attNamespace.empty() || FindAttNamespace(a.Prefix) == attNamespace) return a.Value;
  }
  if (!FAttsExtra.empty()) {
    UString key(attNamespace);
    key += u':';
    key += attName;
    const auto found = FExtraIndex.find(key);
    if (found != FExtraIndex.end()) return FAttsExtra[found->second].Att.Value;
  }
  return EmptyText;
}

std::vector<TXmlAtt> TXmlReader::GetAttributes() const {
  std::vector<TXmlAtt> atts;
  atts.reserve(static_cast<size_t>(AttributeCount()));
  for (int32_t i = 0; i < AttributeCount(); ++i) atts.push_back(Attribute(i));
  return atts;
}

std::u16string_view TXmlReader::FindNamespace(std::u16string_view prefix) {
  std::u16string_view nm;
  if (FNamespaceStack.TryGetValue(prefix, nm)) return nm;
  if (prefix.empty()) return {};
  ThrowXml(xml_messages::NamespaceNotFound);
}

std::u16string_view TXmlReader::FindAttNamespace(std::u16string_view prefix) {
  if (prefix.empty()) return {};
  return FindNamespace(prefix);
}

UString TXmlReader::ReadElementContentAsString() {
  UString text;
  AppendElementContent(text);
  return text;
}

const UString& TXmlReader::ReadElementContent() {
  FContent.clear();
  AppendElementContent(FContent);
  return FContent;
}

void TXmlReader::AppendElementContent(UString& text) {
  if (FIsEmpty) {
    Read();
    return;
  }
  TXmlStreamReader& r = *FReader;
  while (true) {
    if (r.BuffPos >= r.BuffLen && !r.Refill()) ThrowXml(xml_messages::InvalidXml);
    const char16_t* start = r.Buffer + r.BuffPos;
    const char16_t* e = r.Buffer + r.BuffLen;
    const char16_t* p = start;
    while (p < e && *p != u'<' && *p != u'&' && *p != u'_' && *p != u'\r') ++p;
    text.append(start, static_cast<size_t>(p - start));
    r.BuffPos = static_cast<int32_t>(p - r.Buffer);
    if (p == e) continue;
    const char16_t c = r.NextCharNotEOF();
    switch (c) {
      case u'&': AppendReference(text); break;
      case u'_': AppendEscape(text); break;
      case u'\r':
        // CR LF and a lone CR both become LF.
        if (!r.Eof() && r.Buffer[r.BuffPos] == u'\n') r.MoveNext();
        text.push_back(u'\n');
        break;
      default: {  // "<"
        const char16_t next = r.PeekChar();
        if (next == u'/') {
          r.Backup(u'<');
          Read();  // the end tag
          Read();  // the node after it
          return;
        }
        r.MoveNext();
        if (next == u'!') {
          SkipBang(&text, false);
        } else if (next == u'?') {
          SkipProcessingInstruction(nullptr);
        } else {
          ThrowXml(xml_messages::InvalidXml);  // a child element has no place in text
        }
      }
    }
  }
}

int32_t TXmlReader::ReadElementContentAsInt() {
  const UString& text = ReadElementContent();
  size_t a = 0, b = text.size();
  while (a < b && text[a] <= u' ') ++a;
  while (b > a && text[b - 1] <= u' ') --b;
  if (a == 0 && b == text.size()) return Convert::ToInt32(text, CultureInfo::InvariantCulture);
  return Convert::ToInt32(text.substr(a, b - a), CultureInfo::InvariantCulture);
}

void TXmlReader::ReadStartElement(std::u16string_view element) {
  if (FTagName != element) ThrowXml(xml_messages::InvalidXml);
  Read();
}

void TXmlReader::Skip() {
  if (!FEndTag) {
    UString added;
    std::unordered_set<UString> used;
    ReadUntilCloseTagInternal(false, added, used);
  }
  Read();
}

UString TXmlReader::ReadUntilCloseTag() {
  UString added;
  std::unordered_set<UString> used;
  return ReadUntilCloseTagInternal(true, added, used);
}

UString TXmlReader::ReadUntilCloseTagInternal(bool ReturnString, UString& AddedPrefixes,
                                              std::unordered_set<UString>& UsedPrefixes) {
  if (FIsEmpty) return UString();
  TXmlStreamReader& r = *FReader;
  // Everything read is kept in `raw` when asked for; otherwise only the
  // names of tags are looked at.
  UString raw;
  UString name;
  int64_t depth = 1;
  // A copy is written back as it stands, so its tags must nest: the names
  // of the elements open inside it, innermost last.
  const bool nest = ReturnString && CopyMustNest(GetNamespace());
  std::vector<UString> open;
  auto next = [&]() {
    const char16_t c = r.NextChar();
    if (ReturnString) raw.push_back(c);
    return c;
  };
  auto nameRun = [&]() {
    name.clear();
    ReadNameRun(r, name);
    if (ReturnString) raw += name;
  };
  while (depth > 0) {
    // Up to the next "<".
    if (ReturnString) {
      if (next() != u'<') continue;
    } else {
      while (true) {
        if (r.BuffPos >= r.BuffLen && !r.Refill()) ThrowXml(xml_messages::EndOfXml);
        const char16_t* p = r.Buffer + r.BuffPos;
        const char16_t* e = r.Buffer + r.BuffLen;
        const char16_t* lt = std::find(p, e, u'<');
        r.BuffPos = static_cast<int32_t>(lt - r.Buffer);
        if (lt != e) break;
      }
      r.MoveNext();
    }
    const size_t tagStart = raw.size() - (ReturnString ? 1 : 0);
    const char16_t c = r.PeekChar();
    if (c == u'/') {
      next();
      nameRun();
      char16_t d = next();
      while (IsXmlSpace(d)) d = next();
      if (nest) {
        if (d != u'>') ThrowXml(xml_messages::InvalidXml);
        if (!open.empty()) {
          if (open.back() != name) ThrowXml(xml_messages::InvalidXml);
          open.pop_back();
          continue;
        }
        if (name != FTagName) ThrowXml(xml_messages::InvalidXml);
        depth = 0;
        raw.resize(tagStart);
        continue;
      }
      if (name == FTagName && d == u'>' && --depth == 0) raw.resize(tagStart);
      continue;
    }
    if (c == u'!') {
      // Comments and CDATA sections are copied whole and count no tags.
      next();
      SkipBang(ReturnString ? &raw : nullptr, true);
      continue;
    }
    if (c == u'?') {
      next();
      SkipProcessingInstruction(ReturnString ? &raw : nullptr);
      continue;
    }
    nameRun();
    const bool same = name == FTagName;
    // The rest of the tag, values in quotes included.
    char16_t quote = 0;
    char16_t last = 0;
    while (true) {
      const char16_t d = next();
      if (quote != 0) {
        if (d == quote) quote = 0;
      } else if (d == u'"' || d == u'\'') {
        quote = d;
      } else if (d == u'>') {
        break;
      }
      last = d;
    }
    if (last == u'/') continue;
    if (nest) open.push_back(name);
    else if (same) ++depth;
  }
  FEndTag = true;
  FIsEmpty = false;
  ClearAtts();
  FNamespaceStack.DecLevel();
  if (!ReturnString) return UString();
  // Declarations of the prefixes the copy uses that were made outside it: the
  // run before each ":" back to whitespace, "<" or "/". A run holding two
  // colons names no prefix, so one pass suffices.
  size_t runStart = 0;
  bool runHasColon = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char16_t c = raw[i];
    if (IsXmlSpace(c) || c == u'<' || c == u'/') {
      runStart = i + 1;
      runHasColon = false;
      continue;
    }
    if (c != u':') continue;
    const bool first = !runHasColon;
    runHasColon = true;
    if (!first || i == runStart) continue;
    const std::u16string_view p(raw.data() + runStart, i - runStart);
    std::u16string_view nm;
    if (!FNamespaceStack.TryGetValue(p, nm)) continue;
    if (!UsedPrefixes.insert(UString(p)).second) continue;
    AddedPrefixes += u" xmlns:";
    AddedPrefixes += p;
    AddedPrefixes += u"=\"";
    AddedPrefixes += TXmlWriter::DoEscape(nm, 0, true, true);
    AddedPrefixes += u'"';
  }
  // The prefixes markup compatibility names in attribute values (a
  // choice's Requires, Ignorable): a reader resolves them like any other,
  // so the copy declares them too.
  for (const std::u16string_view att : {std::u16string_view(u"Requires=\""), std::u16string_view(u"Ignorable=\"")}) {
    for (size_t at = raw.find(att); at != UString::npos; at = raw.find(att, at + 1)) {
      if (at == 0 || (raw[at - 1] != u':' && !IsXmlSpace(raw[at - 1]))) continue;
      const size_t begin = at + att.size();
      const size_t end = raw.find(u'"', begin);
      if (end == UString::npos) break;
      size_t i = begin;
      while (i < end) {
        while (i < end && IsXmlSpace(raw[i])) ++i;
        const size_t start = i;
        while (i < end && !IsXmlSpace(raw[i])) ++i;
        if (i == start) continue;
        const std::u16string_view p(raw.data() + start, i - start);
        std::u16string_view nm;
        if (!FNamespaceStack.TryGetValue(p, nm) || !UsedPrefixes.insert(UString(p)).second) continue;
        AddedPrefixes += u" xmlns:";
        AddedPrefixes += p;
        AddedPrefixes += u"=\"";
        AddedPrefixes += TXmlWriter::DoEscape(nm, 0, true, true);
        AddedPrefixes += u'"';
      }
    }
  }
  return raw;
}

UString TXmlReader::ReadOuterXml() {
  std::unordered_set<UString> used;
  UString head = u"<" + FTagName;
  head += FNamespaceStack.GetPrefixes(used);
  auto declare = [&](const UString& prefix) {
    if (used.count(prefix)) return;
    std::u16string_view nm;
    if (!FNamespaceStack.TryGetValue(prefix, nm) || (prefix.empty() && nm.empty())) return;
    used.insert(prefix);
    head += prefix.empty() ? UString(u" xmlns") : u" xmlns:" + prefix;
    head += u"=\"";
    head += TXmlWriter::DoEscape(nm, 0, true, true);  // a name read may hold "&" or "<"
    head += u'"';
  };
  const int32_t count = AttributeCount();
  for (int32_t i = 0; i < count; ++i) {
    const UString& prefix = Attribute(i).Prefix;
    if (!prefix.empty()) declare(prefix);
  }
  declare(FRawNamespace);
  UString atts;
  for (int32_t i = 0; i < count; ++i) {
    const TXmlAtt& a = Attribute(i);
    atts += u' ';
    if (!a.Prefix.empty()) {
      atts += a.Prefix;
      atts += u':';
    }
    atts += a.Name;
    atts += u" = \"";
    bool preserve = false, lastWs = false;
    size_t start = 0;
    if (TXmlWriter::NeedsEscape(a.Value, preserve, lastWs, start, false, true))
      atts += TXmlWriter::DoEscape(a.Value, start, true, true);
    else
      atts += a.Value;
    atts += u'"';
  }
  UString result;
  if (FIsEmpty) {
    result = head + atts + u" />";
  } else {
    UString added;
    const UString inner = ReadUntilCloseTagInternal(true, added, used);
    result = head + added + atts + u">" + inner + u"</" + FTagName + u">";
  }
  Read();
  return result;
}

UString TXmlReader::ReadUntilCloseTagWithRelatedParts(bool ReturnString, std::vector<UString>& Related,
                                                      std::u16string_view aNmRel, std::u16string_view aTagId,
                                                      std::u16string_view RelGuid) {
  if (FIsEmpty) return UString();
  TXmlStreamReader& r = *FReader;
  UString out;
  UString value;
  int64_t depth = 1;
  bool first = true;
  while (depth > 0) {
    const char16_t c = r.NextChar();
    out.push_back(c);
    if (c != u'<') continue;
    const char16_t kind = r.PeekChar();
    if (kind == u'/') {
      r.MoveNext();
      out.push_back(u'/');
      while (true) {
        const char16_t d = r.NextChar();
        out.push_back(d);
        if (d == u'>') break;
      }
      --depth;
      continue;
    }
    if (kind == u'!' || kind == u'?') {
      // Comments, CDATA sections and processing instructions are copied whole.
      r.MoveNext();
      out.push_back(kind);
      if (kind == u'?') {
        SkipProcessingInstruction(&out);
      } else {
        SkipBang(&out, true);
      }
      continue;
    }
    if (!first) ++depth;
    first = false;
    ReadNameRun(r, out);
    while (true) {
      // Whitespace is copied as it stands; each attribute is rewritten whole.
      char16_t d = r.NextChar();
      while (IsXmlSpace(d)) {
        out.push_back(d);
        d = r.NextChar();
      }
      if (d == u'>') {
        out.push_back(d);
        break;
      }
      if (d == u'/') {
        out.push_back(d);
        if (r.NextChar() != u'>') ThrowXml(xml_messages::InvalidXml);
        out.push_back(u'>');
        --depth;
        break;
      }
      r.Backup(d);
      FScratch.clear();
      ReadNameRun(r, FScratch);
      SkipWhitespace();
      if (r.NextChar() != u'=') ThrowXml(xml_messages::InvalidXml);
      SkipWhitespace();
      const char16_t quote = r.NextChar();
      if (quote != u'"' && quote != u'\'') ThrowXml(xml_messages::InvalidXml);
      value.clear();
      while (true) {
        const char16_t v = r.NextChar();
        if (v == quote) break;
        value.push_back(v);
      }
      std::u16string_view prefix, local;
      SplitName(FScratch, prefix, local);
      const bool declaresPrefix = prefix == u"xmlns";
      if (declaresPrefix || (prefix.empty() && local == u"xmlns")) {
        if (FNamespaceStack.Bindings().size() >= MaxBindings) ThrowXml(xml_messages::InvalidXml);
        FNamespaceStack.Add(declaresPrefix ? local : std::u16string_view(), value, false);
      }
      std::u16string_view nm;
      if (!prefix.empty() && local == aTagId && FNamespaceStack.TryGetValue(prefix, nm) && nm == aNmRel) {
        Related.push_back(value);
        value.assign(RelGuid);
        value += Convert::ToString(static_cast<int32_t>(Related.size()), CultureInfo::InvariantCulture);
      }
      // Quotation marks, unless the value holds one.
      const char16_t q = value.find(u'"') == UString::npos ? u'"' : u'\'';
      out += FScratch;
      out += u'=';
      out.push_back(q);
      out += value;
      out.push_back(q);
    }
  }
  FEndTag = true;
  ClearAtts();
  return ReturnString ? out : UString();
}

}  // namespace dedodiv
