#pragma once
// The namespace bindings in scope at the current element depth. The pull
// reader keys them by prefix (value: namespace name); the writer keys them by
// namespace name (value: prefix). A level decrease is deferred until the next
// level change, so an element's bindings stay visible while its end tag is the
// current node. The binding at position 0 ("xml") is never removed. The
// one-entry lookup cache is an index into the list, dropped whenever bindings
// are removed.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

class TXmlStreamWriter;

struct TNamespaceAndLevel {
  int32_t Level = 0;
  bool Written = false;  // the writer needs no output for it at tag close
  UString Pref;          // the key
  UString Nm;            // the value
};

class TNamespaceStack {
 public:
  TNamespaceStack();

  void Add(std::u16string_view pref, std::u16string_view nm, bool Written);
  void IncLevel();
  void DecLevel();

  // The value of the newest binding of `pref`; the view stays valid until the
  // bindings change.
  bool TryGetValue(std::u16string_view pref, std::u16string_view& nm);
  bool TryGetValueSlow(std::u16string_view pref, std::u16string_view& nm);
  // The newest binding of `pref` has the value `nm`.
  bool AlreadyExists(std::u16string_view pref, std::u16string_view nm);
  // The cached key is the empty text.
  bool EmptyCached() const noexcept;
  void InvalidateCache() noexcept { FCached = -1; }

  // " xmlns:p = "name"" for each binding of the current depth or deeper,
  // newest first; each key goes into `UsedPrefixes`.
  UString GetPrefixes(std::unordered_set<UString>& UsedPrefixes) const;
  // " xmlns:p="name"" for each binding of the current depth or deeper that is
  // not marked written, newest first (writer form: key = name, value = prefix).
  void WritePrefixes(TXmlStreamWriter& st) const;

  int32_t Level() const noexcept { return GlobalLevel - (PendingDelete ? 1 : 0); }
  const std::vector<TNamespaceAndLevel>& Bindings() const noexcept { return FNamespaceList; }

 private:
  void DoDecLevel();

  std::vector<TNamespaceAndLevel> FNamespaceList;
  int32_t GlobalLevel = 0;
  bool PendingDelete = false;
  int32_t FCached = -1;  // index of the cached binding, -1 when invalid
};

}  // namespace dedodiv
