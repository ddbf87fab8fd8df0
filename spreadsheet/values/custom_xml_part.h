#pragma once
// One custom XML data part of a package in the form the workbook API hands
// out and takes: its id, its XML text and the schemas its properties name.

#include <string>
#include <vector>

#include "spreadsheet/core/base64_uri.h"

namespace dedodiv {

struct TCustomXmlPart {
  TGUID Id;
  UString Xml;
  // A copy of the caller's array: the two never share storage.
  std::vector<UString> Schemas;

  static TCustomXmlPart Create(const TGUID& id, const UString& xml, const std::vector<UString>& schemas) {
    return TCustomXmlPart{id, xml, schemas};
  }
};

}  // namespace dedodiv
