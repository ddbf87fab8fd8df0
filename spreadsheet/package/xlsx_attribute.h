#pragma once
// One attribute of an Open XML element as it was read, kept by the readers
// that hand attributes on (kept extension parents, for one).

#include <string>

namespace dedodiv {

struct TXlsxAttribute {
  std::u16string Namespace;  // URI of the prefix, empty without one
  std::u16string Name;       // local name
  std::u16string Value;
  std::u16string Prefix;

  static TXlsxAttribute Create(std::u16string aNamespace, std::u16string aName, std::u16string aValue,
                               std::u16string aPrefix) {
    return TXlsxAttribute{std::move(aNamespace), std::move(aName), std::move(aValue), std::move(aPrefix)};
  }
  friend bool operator==(const TXlsxAttribute&, const TXlsxAttribute&) = default;
};

}  // namespace dedodiv
