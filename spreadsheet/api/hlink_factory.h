#pragma once
// The hyperlink service the workbook layer gives the layers below it: the
// shape options of drawing objects keep click hyperlinks as the body of a
// BIFF8 hyperlink record, and the password hash of the binary format. The
// workbook object installs it once, when the first one is made.

#include <cstdint>
#include <string>

#include "spreadsheet/values/hyperlink_factory.h"

namespace dedodiv {

class THLinkFactoryImpl : public THLinkFactory {
 public:
  // The bytes are a hyperlink record body, its 8-byte cell range first.
  THyperLink GetHyperlinkProperties(const TBytes& data, const UString& text) override;
  TBytes GetHyperlinkStream(const THyperLink& link) override;
  uint16_t CalcHash(const UString& password) override;
};

// Installs the service (a service installed before is freed).
void InitDedoDivHLink();
void ShutdownDedoDivHLink();

}  // namespace dedodiv
