#pragma once
// What every canvas shares: the black and white brushes that exist between
// CreateSFormat and DestroySFormat, points under a given matrix, the tag and
// link hooks (empty here), and lines and open curves with arrow heads: the
// line is shortened so that it does not show through its heads, drawn by the
// back-end's operation without arrows, and the heads are drawn at the
// original ends. The device work is left to the back-end.

#include <memory>
#include <vector>

#include "spreadsheet/render/zoz_graphics.h"

namespace dedodiv {

class TBaseGraphics : public IZozGraphics {
 public:
  TBaseGraphics() = default;
  ~TBaseGraphics() override;
  TBaseGraphics(const TBaseGraphics&) = delete;
  TBaseGraphics& operator=(const TBaseGraphics&) = delete;

  int32_t Get_CurrentTagId() override { return 0; }
  void CreateSFormat() override;
  void DestroySFormat() override;
  TUIPointF Transform(const TUIPointF& point) override = 0;
  TUIPointF Transform(const TUIPointF& point, const std::vector<double>& matrix) override;
  void SaveTransform() override { SaveState(); }
  void ResetTransform() override { RestoreState(); }

  void DrawLine(TUIPen* pen, double x1, double y1, double x2, double y2) override;
  void DrawLines(TUIPen* pen, const std::vector<TUIPointF>& points) override;
  // Arrow heads only for one open path drawn with a pen and no clipping.
  void DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, const std::vector<std::vector<TUIPointF>>& paths,
                          const std::vector<bool>& closed, TClippingStyle clippingStyle) override;
  void DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points, bool closed,
                          TClippingStyle clippingStyle) override;
  void DrawAndFillBeziers(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                          bool closed) override;
  void DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points,
                          TClippingStyle clippingStyle) override = 0;
  void DrawAndFillPolygon(TUIPen* pen, TUIBrush* brush, const std::vector<TUIPointF>& points) override;

  void AddHyperlink(double, double, double, double, const UString&, const UString&) override {}
  void AddHyperlinkLocal(double, double, double, double, int32_t, double, double) override {}
  void AddComment(double, double, double, double, const UString&) override {}
  void TagContentBegin(TTagType, const UString&) override {}
  void TagCellBegin(int32_t, int32_t) override {}
  void TagContentEnd() override {}
  void ResetCurrentTag() override {}
  void TagRow(int32_t, int32_t) override {}

  TUISolidBrush* Get_BrushesWhite() override { return FBrushesWhite.get(); }
  TUISolidBrush* Get_BrushesBlack() override { return FBrushesBlack.get(); }

 private:
  std::unique_ptr<TUISolidBrush> FBrushesBlack;
  std::unique_ptr<TUISolidBrush> FBrushesWhite;
};

}  // namespace dedodiv
