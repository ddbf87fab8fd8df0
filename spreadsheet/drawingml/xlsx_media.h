#pragma once
// Names shared by the readers and writers of pictures: the extension ids
// of a picture's photo layer and SVG version, their namespaces, the
// relationship type of HD photos and the texts of the compression states.

#include <string_view>

namespace dedodiv::xlsx_media {

inline constexpr std::u16string_view kImgPropsUri = u"{BEBA8EAE-BF5A-486C-A8C5-ECC9F3942E4B}";
inline constexpr std::u16string_view kSvgBlipUri = u"{96DAC541-7B7A-43D3-8B79-37D633B846F1}";
inline constexpr std::u16string_view kSvgNamespace = u"http://schemas.microsoft.com/office/drawing/2016/SVG/main";
inline constexpr std::u16string_view kHdPhotoContentType = u"image/vnd.ms-photo";
inline constexpr std::u16string_view kHdPhotoRelationshipType =
    u"http://schemas.microsoft.com/office/2007/relationships/hdphoto";
// By TBlipCompression; None has no text.
inline constexpr std::u16string_view kCompressionStates[] = {u"", u"email", u"screen", u"print", u"hqprint"};

}  // namespace dedodiv::xlsx_media
