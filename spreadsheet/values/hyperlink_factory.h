#pragma once
// The slot through which the drawing objects reach the hyperlink and
// password-hash code of the BIFF8 file layer: the workbook interface
// installs its factory at start-up (api/hlink_factory.h) and releases it at
// shutdown; the slot owns the installed factory and is not written in
// between.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/values/hyperlink.h"

namespace dedodiv {

using UString = std::u16string;
using TBytes = std::vector<uint8_t>;

class THLinkFactory {
 public:
  virtual ~THLinkFactory() = default;

  // The hyperlink that the bytes of a BIFF8 hyperlink record describe.
  virtual THyperLink GetHyperlinkProperties(const TBytes& data, const UString& text) = 0;
  // The body of a BIFF8 hyperlink record for the link, without the record's
  // leading 8-byte cell range (the screen tip is not part of it).
  virtual TBytes GetHyperlinkStream(const THyperLink& link) = 0;
  // The password hash of the XOR protection of the BIFF8 format.
  virtual uint16_t CalcHash(const UString& password) = 0;

  static void AssignFactory(std::unique_ptr<THLinkFactory> factory);
  static void ReleaseFactory();
  // Empties the slot without freeing its factory, which goes to the caller
  // (null when none was installed).
  static std::unique_ptr<THLinkFactory> TakeFactory();
  static THLinkFactory* Installed();
};

// The installed hyperlink factory; raises when none is installed.
THLinkFactory& HLinkFactory();

}  // namespace dedodiv
