// The sheet drawing's legacy objects and header/footer pictures, and the
// picture kinds told from their first bytes.

#include "spreadsheet/objects/sheet_drawing.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

namespace {

bool StartsWithBytes(const std::vector<uint8_t>& data, size_t at, const char* bytes, size_t n) {
  return data.size() >= at + n && std::memcmp(data.data() + at, bytes, n) == 0;
}

struct TImageKindName {
  TXlsImgType Type;
  const char16_t* ContentType;
  const char16_t* Extension;
};

constexpr TImageKindName ImageKinds[] = {
    {TXlsImgType::Emf, u"image/x-emf", u"emf"},   {TXlsImgType::Wmf, u"image/x-wmf", u"wmf"},
    {TXlsImgType::Jpeg, u"image/jpeg", u"jpeg"},  {TXlsImgType::Png, u"image/png", u"png"},
    {TXlsImgType::Bmp, u"image/bmp", u"bmp"},     {TXlsImgType::Pict, u"image/pict", u"pict"},
    {TXlsImgType::Tiff, u"image/tiff", u"tiff"},  {TXlsImgType::Gif, u"image/gif", u"gif"},
    {TXlsImgType::Svg, u"image/svg+xml", u"svg"},
};

}  // namespace

TXlsImgType TDrawing::GetImageType(const std::vector<uint8_t>& data, const UString& contentType) {
  if (StartsWithBytes(data, 0, "\x89PNG", 4)) return TXlsImgType::Png;
  if (StartsWithBytes(data, 0, "\xFF\xD8\xFF", 3)) return TXlsImgType::Jpeg;
  if (StartsWithBytes(data, 0, "GIF8", 4)) return TXlsImgType::Gif;
  if (StartsWithBytes(data, 0, "II*\0", 4) || StartsWithBytes(data, 0, "MM\0*", 4)) return TXlsImgType::Tiff;
  if (StartsWithBytes(data, 40, " EMF", 4)) return TXlsImgType::Emf;
  if (StartsWithBytes(data, 0, "\xD7\xCD\xC6\x9A", 4) || StartsWithBytes(data, 0, "\x01\x00\x09\x00", 4))
    return TXlsImgType::Wmf;
  if (StartsWithBytes(data, 0, "BM", 2)) return TXlsImgType::Bmp;
  const UString lower = String_ToLowerInvariant(contentType);
  for (const TImageKindName& kind : ImageKinds)
    if (lower == kind.ContentType) return kind.Type;
  if (lower == u"image/jpg" || lower == u"image/pjpeg") return TXlsImgType::Jpeg;
  if (lower == u"image/emf") return TXlsImgType::Emf;
  if (lower == u"image/wmf") return TXlsImgType::Wmf;
  return TXlsImgType::Unknown;
}

UString TDrawing::ContentTypeOf(TXlsImgType type) {
  for (const TImageKindName& kind : ImageKinds)
    if (kind.Type == type) return kind.ContentType;
  return UString();
}

UString TDrawing::ExtensionOf(TXlsImgType type) {
  for (const TImageKindName& kind : ImageKinds)
    if (kind.Type == type) return kind.Extension;
  return u"bin";
}

void TDrawing::AddLegacyObject(IObjectProperties props) {
  if (props) FLegacyObjects.push_back(std::move(props));
}

void TDrawing::AssignHeaderOrFooterDrawing(THeaderAndFooterKind kind, THeaderAndFooterPos pos,
                                           std::vector<uint8_t> data, TXlsImgType imageType,
                                           IHeaderOrFooterImageProperties properties) {
  THeaderOrFooterPicture picture{kind, pos, std::move(data), imageType, std::move(properties)};
  auto same = std::find_if(FHeaderPictures.begin(), FHeaderPictures.end(),
                           [&](const THeaderOrFooterPicture& p) { return p.Kind == kind && p.Pos == pos; });
  if (same != FHeaderPictures.end())
    *same = std::move(picture);
  else
    FHeaderPictures.push_back(std::move(picture));
}

std::unique_ptr<TDrawing> TDrawing::Clone() const {
  auto copy = std::make_unique<TDrawing>();
  for (const IObjectProperties& p : FLegacyObjects)
    copy->FLegacyObjects.push_back(std::static_pointer_cast<TObjectProperties>(p->Clone()));
  copy->FHeaderPictures = FHeaderPictures;
  for (THeaderOrFooterPicture& p : copy->FHeaderPictures)
    if (p.Properties) p.Properties = std::static_pointer_cast<THeaderOrFooterImageProperties>(p.Properties->Clone());
  return copy;
}

}  // namespace dedodiv
