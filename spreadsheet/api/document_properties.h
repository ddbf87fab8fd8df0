#pragma once
// What the rest of the library asks of a workbook's document properties:
// the standard properties as text (the hyperlink base among them).

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/values/document_properties.h"

namespace dedodiv {

class DAziZada;

class TDocumentProperties {
 public:
  explicit TDocumentProperties(const DAziZada* xls) : FXls(xls) {}
  // The workbook's answer as it comes: an empty text for a property it
  // does not have.
  UString GetStandardProperty(TPropertyId propertyId) const;

 private:
  const DAziZada* FXls;
};

}  // namespace dedodiv
