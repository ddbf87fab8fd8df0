#pragma once
// The custom document property record: one property of a workbook's custom
// property set, with its name, the property set and id it is stored under,
// an optional link to a cell, its type and its value as text.

#include <cstdint>
#include <string>

namespace dedodiv {

using UString = std::u16string;

enum class TDocumentCustomPropertyType : int32_t {
  String = 0, Double = 1, Long = 2, Boolean = 3, DateTime = 4, Blob = 5, Unknown = 6
};

struct TDocumentCustomProperty {
  UString Name;
  UString FmtId;
  int32_t PId = 0;
  UString LinkTarget;
  // The local name of the value element of a type the library does not
  // know; empty otherwise.
  UString PropTypeStr;
  TDocumentCustomPropertyType PropType = TDocumentCustomPropertyType::Unknown;
  UString Value;

  static TDocumentCustomProperty Create(UString aName, UString aFmtId, int32_t aPId, UString aLinkTarget,
                                        TDocumentCustomPropertyType aPropType, UString aValue,
                                        UString aPropTypeStr = UString()) {
    return TDocumentCustomProperty{std::move(aName), std::move(aFmtId), aPId,     std::move(aLinkTarget),
                                   std::move(aPropTypeStr), aPropType, std::move(aValue)};
  }
  static TDocumentCustomProperty Get_Empty() { return TDocumentCustomProperty{}; }
  bool IsEmpty() const { return Name.empty() && Value.empty() && PId == 0; }
  friend bool operator==(const TDocumentCustomProperty&, const TDocumentCustomProperty&) = default;
};

}  // namespace dedodiv
