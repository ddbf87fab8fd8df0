#include "spreadsheet/api/document_properties.h"

#include "spreadsheet/api/excel_file.h"

namespace dedodiv {

UString TDocumentProperties::GetStandardProperty(TPropertyId propertyId) const {
  return FXls->GetStandardProperty(propertyId);
}

}  // namespace dedodiv
