#pragma once
// The format of a picture's data, as the picture loaders and writers of the
// drawing model and the record layer's picture constants name it.

#include <cstdint>

namespace dedodiv {

enum class TXlsImgType : uint8_t { Emf = 0, Wmf = 1, Jpeg = 2, Png = 3, Bmp = 4, Pict = 5, Tiff = 6, Gif = 7, Svg = 8, Unknown = 9 };

}  // namespace dedodiv
