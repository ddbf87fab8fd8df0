#pragma once
// Drawing surfaces of the Qt back-end.
//
// TGdipUIGraphics is a painting context on a target: a QImage drawn on in
// place (the toolkit bitmap), one of this back-end's pictures, or a context
// made elsewhere. TGdipUIGraphicsCreator is a 32-bit ARGB bitmap of a pixel
// size and resolution with a context on it, measured in points once made;
// canvases on it borrow its context, and UnlockImage hands the bitmap out
// once (painting on it ends then). TGdipUIMultiPageParameters writes pictures
// as the pages of one TIFF file through libtiff: 8-bit RGBA pages with LZW,
// or for fax 1-bit pages (black where a pixel laid on white is darker than
// middle grey) with CCITT group 3 or 4 compression. The file is built in
// memory and written to the stream by SaveEnd.

#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/render/qt_canvas.h"

namespace dedodiv {

class TGdipUIImage;
class TStream;

class TGdipUIGraphics : public TUIGraphics {
 public:
  // Owns the context.
  explicit TGdipUIGraphics(std::unique_ptr<TNativeGraphics> graphics);
  // Draws straight into the target's pixels until destroyed, scaled by
  // `scale`; a target that cannot be painted on gives the status
  // InvalidParameter.
  TGdipUIGraphics(QImage& target, float scale);
  // Draws on the picture, which must be one of this back-end's ("Invalid
  // class typecast" otherwise) in a format that can be painted on.
  explicit TGdipUIGraphics(TUIImage& image);
  ~TGdipUIGraphics() override;

  // Fills the whole target with the colour's 32-bit ARGB value, inside the clip.
  void Clear(TUIColor color) override;
  // The page unit becomes points; the unit before is kept (one, not a stack).
  void PushPageUnitAndSetPoints() override;
  void RestorePageUnit() override;
  // Unless smoothing is None the text is drawn anti-aliased, grid fitted.
  void SetMode(TInterpolationMode interpolation, TSmoothingMode smoothing) override;
  void SetScale(float scale);

  TNativeGraphics* Handle() const { return FGraphics.get(); }

 private:
  std::unique_ptr<TNativeGraphics> FGraphics;
  TGdipUnit OriginalPageUnits = TGdipUnit::Display;
};

class TGdipUIGraphicsCreator : public TUIGraphicsCreator {
 public:
  // A width x height bitmap at `resolution` dots per inch, filled with the
  // background unless it is empty (one pixel beyond the right and bottom
  // edges, so no edge is left out), then measured in points.
  TGdipUIGraphicsCreator(double resolution, TSmoothingMode smoothing, bool antiAliasText,
                         TInterpolationMode interpolation, TUIColor background, int32_t width, int32_t height);
  ~TGdipUIGraphicsCreator() override;

  TSmoothingMode Get_SmoothingMode() const override;
  void Set_SmoothingMode(TSmoothingMode value) override;
  // A new canvas on the creator's context; it must not outlive the creator.
  std::shared_ptr<IZozGraphics> GetCanvas();
  TUIGraphics* GetGraphics() override { return ImageGraphics.get(); }
  // The bitmap, once; painting on it ends. A second call raises the status
  // WrongState.
  std::unique_ptr<TUIImage> UnlockImage() override;

 private:
  std::unique_ptr<TGdipUIImage> bmp;
  std::unique_ptr<TGdipUIGraphics> ImageGraphics;
};

class TGdipUIMultiPageParameters : public TUIMultiPageSaver {
 public:
  // Starts the file with its first page. paramCount 2 with Fax or Fax4 adds
  // the CCITT compression; any other export type writes plain pages.
  TGdipUIMultiPageParameters(TStream& stream, int32_t paramCount, TImageExportType exportType,
                             const QImage& firstPage);
  ~TGdipUIMultiPageParameters() override;

  // The page must be one of this back-end's pictures ("Invalid class typecast").
  void SaveAdd(TDedoDivObject& page) override;
  // Completes the file and writes it to the stream; afterwards SaveAdd and
  // SaveEnd raise the status WrongState.
  void SaveEnd() override;

  // The compression of every page: 0 none (plain pages), 3 or 4 for CCITT.
  int32_t Get_Compression() const { return FCompression; }

 private:
  struct TTiffFile;
  void AddPage(const QImage& page);

  TStream* FStream;
  int32_t FCompression = 0;
  int32_t FPages = 0;
  std::unique_ptr<TTiffFile> FFile;
};

}  // namespace dedodiv
