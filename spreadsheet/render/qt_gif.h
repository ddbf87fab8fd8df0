#pragma once
// GIF files written through giflib. A picture of at most 256 colours keeps
// them exactly; one of more is mapped onto the 216 colours of the 6 x 6 x 6
// colour cube. Pixels less than half opaque become the file's transparent
// colour, the others are written opaque.

#include <QByteArray>
#include <QImage>

namespace dedodiv {

// The picture as a GIF89a file of one frame. The status ValueOverflow for a
// picture wider or taller than a GIF holds (65,535 pixels).
QByteArray EncodeGif(const QImage& image);
// The picture as palette indexes (Format_Indexed8) with the palette the GIF
// file of it gets, the transparent colour clear black.
QImage ToGifPalette(const QImage& image);

}  // namespace dedodiv
