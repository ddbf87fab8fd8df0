#pragma once
// Fonts of the Qt back-end. A font is a Qt font of a family, a size in points
// and a bold/italic style, with the family Qt actually found reported as its
// name (the abstract font notices a substitution by it). Widths are typographic
// advances: unhinted, measured once on a large reference size and scaled to
// the size and resolution asked for, so that they are proportional to the
// design widths at every resolution, as column widths need.
//
// Font files given as bytes are registered with Qt once per process, found
// again by their content (TGdipUIFontCollection).

#include <QFont>
#include <QRawFont>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "spreadsheet/drawing/ui_graphics.h"

namespace dedodiv {

using TBytes = std::vector<uint8_t>;

// The design metrics of a face in font units, as the OS/2, hhea and head
// tables give them.
struct TFontDesignMetrics {
  int32_t EmHeight = 0;
  int32_t CellAscent = 0;
  int32_t CellDescent = 0;
  // Ascent plus descent plus the external leading the hhea line gap adds.
  int32_t LineSpacing = 0;
};

class TGdipUIFont : public TUIFont {
 public:
  // By family name; a family that is not installed falls back to Qt's
  // match for it, a sans-serif face when nothing is closer.
  TGdipUIFont(const UString& name, double sizeInPoints, TUIFontStyles style);
  // Face `fontIndex` of the font file in `data` (ErrInternal when it has no
  // such face; ERangeError for empty bytes).
  TGdipUIFont(const TBytes& data, double sizeInPoints, TUIFontStyles style, int32_t fontIndex);
  // Over a Qt font made elsewhere.
  explicit TGdipUIFont(const QFont& font);

  // The closest font that can be made: "Arial" through the ordinary creation
  // path when the family is not installed; otherwise the style, then the style
  // with italic added, without italic, with bold added, without bold, then
  // regular, the first the family has; ErrFontNotSupported when none.
  static std::unique_ptr<TUIFont> CreateSimilarFontInternal(const UString& name, double sizeInPoints,
                                                            TUIFontStyles style);

  UString Get_Name() const override { return FName; }
  double Get_SizeInPoints() const override { return FSize; }
  TUIFontStyles Get_Style() const override { return FStyle; }
  // The line spacing in pixels at dpi.
  double GetHeight(int32_t dpi) const override;
  // The advance width of the text in pixels at dpi, trailing spaces
  // included; line feeds are measured as U+0000.
  double GetWidth(const UString& text, int32_t dpi, int32_t readingOrder) const override;
  // Extra leading and descent, in points.
  double FontLinespacing() const override;
  double FontDescent() const override;

  const QFont& Handle() const { return FFont; }
  // Bold 1, italic 2.
  int32_t Get_NativeStyle() const { return int32_t(FStyle.ToBits() & 3); }
  TFontDesignMetrics DesignMetrics() const;

  // The style set of bits (bold 1, italic 2); other bits are dropped.
  static TUIFontStyles GetStyle(int32_t bits) { return TUIFontStyles::FromBits(uint8_t(bits & 3)); }
  static int32_t GetStyle(TUIFontStyles style) { return int32_t(style.ToBits() & 3); }

 private:
  void CacheFont();
  double MeasureText(const UString& text, int32_t dpi, bool rightToLeft) const;

  QFont FFont;
  // The same face at the reference size the widths are measured on.
  QFont FMeasureFont;
  UString FName;
  double FSize = 0;
  TUIFontStyles FStyle;
  mutable double CachedDescent = 0;
  mutable double CachedLinespacing = 0;
};

// The font files registered from bytes, one Qt application font per
// distinct content, kept for the rest of the process. Guarded by a lock:
// fonts may be made from bytes on several threads at once.
class TGdipUIFontCollection {
 public:
  // The families of the font file, in the order of its faces. ERangeError for
  // empty bytes, in which case nothing is registered.
  static QStringList GetFontCollection(const TBytes& data);
  // How many distinct font files were registered.
  static size_t Count();

 private:
  static std::recursive_mutex& Access();
  static std::map<TBytes, QStringList>& Collections();
};

}  // namespace dedodiv
