// The little logic of the graphics classes that lives above the back-end.

#include "spreadsheet/drawing/ui_image.h"

#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/drawing/graphics_factory.h"

namespace dedodiv {

std::unique_ptr<TUIImage> TUIImage::FromStream(TStream& stream) { return GraphicsFactory().CreateImage(stream); }

TXlsImgType TUIImage::ImageTypeFromExtension(const UString& fileName) {
  const size_t dot = fileName.rfind(u'.');
  if (dot == UString::npos) return TXlsImgType::Png;
  const UString ext = String_ToLowerInvariant(fileName.substr(dot));
  struct TExtension {
    const char16_t* Text;
    TXlsImgType Type;
  };
  // ".jpg" and ".tif" are the same formats as their long forms.
  static constexpr TExtension kExtensions[] = {
      {u".emf", TXlsImgType::Emf},  {u".wmf", TXlsImgType::Wmf},   {u".jpeg", TXlsImgType::Jpeg},
      {u".jpg", TXlsImgType::Jpeg}, {u".png", TXlsImgType::Png},   {u".bmp", TXlsImgType::Bmp},
      {u".pict", TXlsImgType::Pict}, {u".tiff", TXlsImgType::Tiff}, {u".tif", TXlsImgType::Tiff},
      {u".gif", TXlsImgType::Gif},
  };
  for (const TExtension& e : kExtensions)
    if (ext == e.Text) return e.Type;
  return TXlsImgType::Png;
}

}  // namespace dedodiv
