// Namespace scope stack shared by the XML pull reader and the XML writer.

#include "spreadsheet/package/xml_namespaces_scope.h"

#include "spreadsheet/package/xml_chars.h"
#include "spreadsheet/package/xml_writer.h"

namespace dedodiv {

TNamespaceStack::TNamespaceStack() {
  IncLevel();
  Add(u"xml", u"xml", true);
  Add(u"", u"", true);
  InvalidateCache();
}

void TNamespaceStack::Add(std::u16string_view pref, std::u16string_view nm, bool Written) {
  TNamespaceAndLevel& b = FNamespaceList.emplace_back();
  b.Level = GlobalLevel;
  b.Written = Written;
  b.Pref.assign(pref);
  b.Nm.assign(nm);
  FCached = static_cast<int32_t>(FNamespaceList.size()) - 1;
}

void TNamespaceStack::DoDecLevel() {
  --GlobalLevel;
  PendingDelete = false;
  size_t stop = FNamespaceList.size();
  while (stop > 1 && FNamespaceList[stop - 1].Level > GlobalLevel) --stop;
  if (stop == 0) stop = 1;  // position 0 always stays
  if (stop < FNamespaceList.size()) {
    FNamespaceList.resize(stop);
    InvalidateCache();
  }
}

void TNamespaceStack::IncLevel() {
  if (PendingDelete) DoDecLevel();
  ++GlobalLevel;
}

void TNamespaceStack::DecLevel() {
  if (PendingDelete) DoDecLevel();
  PendingDelete = true;
}

bool TNamespaceStack::TryGetValue(std::u16string_view pref, std::u16string_view& nm) {
  if (FCached >= 0) {
    const TNamespaceAndLevel& b = FNamespaceList[static_cast<size_t>(FCached)];
    if (SameXmlText(b.Pref, pref)) {
      nm = b.Nm;
      return true;
    }
  }
  return TryGetValueSlow(pref, nm);
}

bool TNamespaceStack::TryGetValueSlow(std::u16string_view pref, std::u16string_view& nm) {
  for (size_t i = FNamespaceList.size(); i-- > 0;) {
    if (SameXmlText(FNamespaceList[i].Pref, pref)) {
      FCached = static_cast<int32_t>(i);
      nm = FNamespaceList[i].Nm;
      return true;
    }
  }
  return false;
}

bool TNamespaceStack::AlreadyExists(std::u16string_view pref, std::u16string_view nm) {
  std::u16string_view found;
  return TryGetValue(pref, found) && SameXmlText(found, nm);
}

bool TNamespaceStack::EmptyCached() const noexcept {
  return FCached >= 0 && FNamespaceList[static_cast<size_t>(FCached)].Pref.empty();
}

UString TNamespaceStack::GetPrefixes(std::unordered_set<UString>& UsedPrefixes) const {
  UString out;
  const int32_t level = GlobalLevel;
  // In the order the element declares them, so that XML read and written
  // again keeps its declarations as they were.
  for (size_t i = 0; i < FNamespaceList.size(); ++i) {
    const TNamespaceAndLevel& b = FNamespaceList[i];
    if (b.Level < level) continue;
    out += u" xmlns";
    if (!b.Pref.empty()) out += u':';
    out += b.Pref;
    out += u"=\"";
    out += TXmlWriter::DoEscape(b.Nm, 0, true, true);  // a name read from a file may hold "&" or "<"
    out += u'"';
    UsedPrefixes.insert(b.Pref);
  }
  return out;
}

void TNamespaceStack::WritePrefixes(TXmlStreamWriter& st) const {
  const int32_t level = GlobalLevel;
  for (size_t i = FNamespaceList.size(); i-- > 0;) {
    const TNamespaceAndLevel& b = FNamespaceList[i];
    if (b.Level < level) break;  // bindings are added in level order
    if (b.Written) continue;
    st.Write(u" xmlns");
    if (!b.Nm.empty()) {
      st.Write(u':');
      st.Write(b.Nm);
    }
    st.Write(u"=\"");
    st.Write(TXmlWriter::DoEscape(b.Pref, 0, true, true));
    st.Write(u'"');
  }
}

}  // namespace dedodiv
