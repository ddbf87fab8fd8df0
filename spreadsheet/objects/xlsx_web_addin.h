#pragma once
// A web add-in read from a drawing part: its parts as read, and the picture
// the drawing shows in its place where add-ins do not run (the fallback
// branch of the block around its frame). The add-in stays a frame of its
// own kind; the picture goes back into the fallback when the drawing is
// written from the objects.

#include <memory>

#include "spreadsheet/apivalues/object_properties.h"

namespace dedodiv {

class TBlipFill;

class TXlsxWebAddin : public TXlsxWebExtension {
 public:
  explicit TXlsxWebAddin(std::unique_ptr<TPartsAndRelationships> related);
  ~TXlsxWebAddin() override;
  // None when the fallback held no picture with bytes.
  // Copies share it: a blip fill is not changed once made.
  std::shared_ptr<TBlipFill> FallbackPicture;
  // The picture's locks ("picLocks", written back as read) and the name of
  // its preset geometry ("rect"); empty when the fallback gave none.
  UString FallbackLocks;
  UString FallbackGeometry;
  std::unique_ptr<TXlsxObjectExtension> MemberwiseClone() const override;
  std::unique_ptr<TXlsxObjectExtension> Clone() const override;
  const char* ClassName() const noexcept override { return "TXlsxWebAddin"; }
};

// The fallback picture of an object's add-in; none for other objects.
std::shared_ptr<TBlipFill> WebAddinFallbackPicture(const TXlsxObjectExtension* extension);

}  // namespace dedodiv
