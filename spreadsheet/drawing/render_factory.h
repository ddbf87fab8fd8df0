#pragma once
// The process-wide slot of the render engine: the component that would lay
// out and draw sheets, cells and objects (page breaks, pictures of ranges,
// autofit of rows and columns). This program installs none, so asking for it
// raises; the slot is there for an engine linked into another program.

#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/values/text_reading_order.h"

namespace dedodiv {

// A drawing surface of the engine, used to measure text.
class TRenderGraphics {
 public:
  virtual ~TRenderGraphics() = default;
};

// A font of the engine, made for one graphics object.
class TRenderFont {
 public:
  virtual ~TRenderFont() = default;
};

// One laid-out line of text, in points.
struct TRenderTextLine {
  double Width = 0;
  double Height = 0;
};

class TRenderFactory {
 public:
  virtual ~TRenderFactory() = default;

  // Frees the engine installed so far and installs `factory`.
  static void AssignFactory(std::unique_ptr<TRenderFactory> factory);
  static void ReleaseFactory();
  // The installed engine, or null.
  static TRenderFactory* Installed();

  // What the autofit calculators measure with. An engine that does not
  // measure text keeps these, which raise ErrNotSupported.
  virtual std::unique_ptr<TRenderGraphics> CreateGraphics();
  virtual std::unique_ptr<TRenderFont> CreateFont(TRenderGraphics& graphics, const TZozFont& font, double scale);
  // The angle in degrees (counter-clockwise) that a format's rotation
  // draws text at, and whether the text is stacked one character a line.
  // Rotations 1..90 go up, 91..180 down by rotation - 90 degrees, 255 is
  // stacked; on a right-to-left sheet the angle turns the other way.
  virtual void RotationAngle(int32_t rotation, bool rightToLeft, double& angle, bool& stacked);
  // The lines `text` breaks into in `font` when no line may be wider than
  // maxWidth points; a line feed always starts a new line.
  virtual std::vector<TRenderTextLine> LayoutText(TRenderGraphics& graphics, TRenderFont& font,
                                                   TTextAndUnicodeInfo& text, double maxWidth);
};

// The installed render engine; raises the platform's exception "DedoDiv
// render engine has not been initialized for the current platform. ..."
// when there is none.
TRenderFactory& RenderFactory();

}  // namespace dedodiv
