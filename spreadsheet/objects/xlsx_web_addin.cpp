// Web add-ins read from drawing parts, with their fallback pictures.

#include "spreadsheet/objects/xlsx_web_addin.h"

#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

TXlsxWebAddin::TXlsxWebAddin(std::unique_ptr<TPartsAndRelationships> related)
    : TXlsxWebExtension(std::move(related)) {}

TXlsxWebAddin::~TXlsxWebAddin() = default;

std::unique_ptr<TXlsxObjectExtension> TXlsxWebAddin::MemberwiseClone() const {
  auto copy = std::make_unique<TXlsxWebAddin>(Related ? Related->Clone() : nullptr);
  copy->ExtensionXML = ExtensionXML;
  copy->ExtensionType = ExtensionType;
  copy->FallbackPicture = FallbackPicture;
  copy->FallbackLocks = FallbackLocks;
  copy->FallbackGeometry = FallbackGeometry;
  return copy;
}

std::unique_ptr<TXlsxObjectExtension> TXlsxWebAddin::Clone() const { return MemberwiseClone(); }

std::shared_ptr<TBlipFill> WebAddinFallbackPicture(const TXlsxObjectExtension* extension) {
  const auto* addin = dynamic_cast<const TXlsxWebAddin*>(extension);
  return addin ? addin->FallbackPicture : nullptr;
}

}  // namespace dedodiv
