#pragma once
// The forward-only XML pull reader through which every XML part is read. It
// moves from tag to tag (`Read`) and passes over the text between tags; text
// is taken only on request (`ReadElementContentAsString`). It resolves
// prefixes through a namespace scope stack, decodes the five predefined
// entities, character references and the Open XML escape "_xHHHH_", can hand
// back the raw XML of an element, and refuses document type declarations.
//
// Speed: names and values are scanned in place in the decoder's buffer and
// copied once per run into strings that are reused from tag to tag; the first
// eleven attributes of a tag live in a fixed array. Every string reference
// returned here stays valid until the reader moves, but ReadElementContent's,
// which stays valid until its next call.
//
// Untrusted input: elements nest at most `MaxDepth` deep, at most
// `MaxBindings` namespace declarations are in scope, there are no
// user-defined entities, and every loop ends at the end of input.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "spreadsheet/package/xml_namespaces_scope.h"
#include "spreadsheet/package/xml_text_reader.h"

namespace dedodiv {

class TStream;

struct TXmlAtt {
  UString Name;    // local name
  UString Value;   // decoded value
  UString Prefix;  // as written, empty when none
};

class TXmlReader {
 public:
  static constexpr int32_t AttsBaseSize = 11;
  static constexpr int32_t MaxDepth = 4096;
  // Namespace declarations in scope at once.
  static constexpr size_t MaxBindings = 4096;

  // Reads `aStream` from its current position; the stream is not owned.
  explicit TXmlReader(TStream& aStream);
  TXmlReader(const TXmlReader&) = delete;
  TXmlReader& operator=(const TXmlReader&) = delete;
  ~TXmlReader();

  // The next start or end tag; false at the end of input.
  bool Read();
  bool Eof() { return FReader->Eof(); }

  const UString& Name() const noexcept { return FTagName; }
  const UString& LocalName() const noexcept { return FLocalName; }
  // The one character of a one-character local name, else 0.
  char16_t LocalNameChar() const noexcept { return FLocalName.size() == 1 ? FLocalName[0] : char16_t(0); }
  const UString& Prefix() const noexcept { return FRawNamespace; }
  // "Namespace not found." when the prefix is unbound.
  std::u16string_view NamespaceURI() { return GetNamespace(); }
  std::u16string_view GetNamespace() { return FindNamespace(FRawNamespace); }
  bool IsEmptyElement() const noexcept { return FIsEmpty; }
  bool AtEndElement() const noexcept { return FEndTag; }

  int32_t AttributeCount() const noexcept {
    return FAttsBaseLen + static_cast<int32_t>(FAttsExtra.size());
  }
  // Attribute `index` of GetAttributes' order, without copying.
  const TXmlAtt& Attribute(int32_t index) const;
  // The decoded value, or the empty text when there is no such attribute.
  const UString& GetAttribute(std::u16string_view attName) { return GetAttribute(attName, {}); }
  const UString& GetAttribute(std::u16string_view attName, std::u16string_view attNamespace);
  std::vector<TXmlAtt> GetAttributes() const;

  // The namespace bound to `prefix` (the default namespace for the empty one).
  std::u16string_view FindNamespace(std::u16string_view prefix);
  // The empty text for the empty prefix, else FindNamespace.
  std::u16string_view FindAttNamespace(std::u16string_view prefix);
  std::u16string_view LookupNamespace(std::u16string_view prefix) { return FindAttNamespace(prefix); }

  // The text of the current element; the reader then stands on the node
  // after its end tag.
  UString ReadElementContentAsString();
  // The same text in the reader's own reused buffer, for callers that only
  // parse it: valid until the next ReadElementContent or the reader's end.
  const UString& ReadElementContent();
  // The same text into the caller's string (its room reused).
  void ReadElementContent(UString& text) {
    text.clear();
    AppendElementContent(text);
  }
  int32_t ReadElementContentAsInt();
  // "Invalid XML file." unless Name() is `element`; then Read.
  void ReadStartElement(std::u16string_view element);
  // Past the current element's subtree and end tag, to the next tag.
  void Skip();
  // The raw inner XML of the current element; leaves the reader on its end tag.
  UString ReadUntilCloseTag();
  // The whole element as XML text, standing on its own; then Read.
  UString ReadOuterXml();
  // For a reader over the text of one element, not yet read: the element
  // with the values of the attributes `aNmRel`:`aTagId` moved into `Related`
  // and replaced by `RelGuid` and their 1-based number.
  UString ReadUntilCloseTagWithRelatedParts(bool ReturnString, std::vector<UString>& Related,
                                            std::u16string_view aNmRel, std::u16string_view aTagId,
                                            std::u16string_view RelGuid);

 private:
  struct TExtraAtt {
    TXmlAtt Att;
    UString Key;  // namespace name + ":" + local name, once the tag has ended
  };

  bool ReadName(UString& qname, UString* prefix, UString& local);
  bool TestTagEnd();
  void ReadAttributes();
  void ReadAttValue(char16_t quote, UString& value);
  void AppendReference(UString& out);
  void AppendEscape(UString& out);
  void AppendElementContent(UString& text);
  void SkipWhitespace() {
    // Most calls find no whitespace at all.
    const TXmlStreamReader& r = *FReader;
    if (r.BuffPos < r.BuffLen) {
      const char16_t c = r.Buffer[r.BuffPos];
      if (c > u' ' || (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')) return;
    }
    SkipWhitespaceSlow();
  }
  void SkipWhitespaceSlow();
  void SkipBang(UString* copy, bool raw);
  void SkipProcessingInstruction(UString* copy);
  void StoreExtra(TXmlAtt& att);
  void FinishExtra();
  UString ReadUntilCloseTagInternal(bool ReturnString, UString& AddedPrefixes, std::unordered_set<UString>& UsedPrefixes);
  void ClearAtts();

  std::unique_ptr<TXmlStreamReader> FReader;
  bool FEndTag = false;
  bool FIsEmpty = false;
  UString FTagName;
  UString FLocalName;
  UString FRawNamespace;
  TNamespaceStack FNamespaceStack;
  std::array<TXmlAtt, AttsBaseSize> FAttsBase;
  int32_t FAttsBaseLen = 0;
  std::vector<TExtraAtt> FAttsExtra;
  std::unordered_map<UString, size_t> FExtraIndex;
  TXmlAtt FScratchAtt;
  UString FScratch;
  UString FContent;  // ReadElementContent's text
};

}  // namespace dedodiv
