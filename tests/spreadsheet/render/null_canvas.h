#pragma once
// A canvas that draws nothing: the base of test canvases that record only
// the operations a test looks at.

#include "spreadsheet/render/base_graphics.h"

namespace dedodiv::render_test {

class NullCanvas : public TBaseGraphics {
 public:
  TUIRectangle Get_ClipBounds() override { return {}; }
  bool Get_CanRenderRichText() override { return false; }
  void ReleaseGraphics() override {}
  void Rotate(double, double, double) override {}
  void Scale(double, double) override {}
  void Scale(double, double, double, double) override {}
  TUIPointF Transform(const TUIPointF& point) override { return point; }
  using TBaseGraphics::Transform;
  std::vector<double> GetMatrix() override { return {1, 0, 0, 1, 0, 0}; }
  void DrawString(const TTextAndUnicodeInfo&, TUIFont&, const TUITextDecoration&, TUIBrush*, double&, double, bool,
                  double, TUIInfo*) override {}
  void DrawString(const TTextAndUnicodeInfo&, TUIFont&, const TUITextDecoration&, TUIPen*, TUIBrush*, double&, double,
                  bool, double, TUIInfo*) override {}
  TUISize MeasureString(const TTextAndUnicodeInfo&, TUIFont&, const TUIPointF&, TUIInfo*) override { return {}; }
  TUISize MeasureString(const TTextAndUnicodeInfo&, TUIFont&, TUIInfo*) override { return {}; }
  TUISize MeasureStringEmptyHasHeight(const TTextAndUnicodeInfo&, TUIFont&, TUIInfo*) override { return {}; }
  double IncX(double delta, TZozReadingOrder) override { return delta; }
  double FontDescent(TUIFont&) override { return 0; }
  double FontLinespacing(TUIFont&) override { return 0; }
  void DrawLineWithoutArrows(TUIPen*, double, double, double, double) override {}
  void DrawLinesWithoutArrows(TUIPen*, const std::vector<TUIPointF>&) override {}
  void FillRectangle(TUIBrush*, const TUIRectangle&) override {}
  void FillRectangle(TUIBrush*, const TUIRectangle&, TClippingStyle) override {}
  void FillRectangle(TUIBrush*, double, double, double, double) override {}
  void DrawRectangle(TUIPen*, double, double, double, double) override {}
  void DrawAndFillRectangle(TUIPen*, TUIBrush*, double, double, double, double) override {}
  void DrawImage(TUIImage&, const TUIRectangle&, const TUIRectangle&, int64_t, int32_t, int32_t, int32_t, TUIColor,
                 TStream*, TStream*) override {}
  void DrawAndFillBeziersWithoutArrows(TUIPen*, TUIBrush*, const std::vector<std::vector<TUIPointF>>&,
                                       const std::vector<bool>&, TClippingStyle) override {}
  void DrawAndFillPolygon(TUIPen*, TUIBrush*, const std::vector<TUIPointF>&, TClippingStyle) override {}
  using TBaseGraphics::DrawAndFillPolygon;
  void SetClipIntersect(const TUIRectangle&) override {}
  void SetClipReplace(const TUIRectangle&) override {}
  void ResetClip() override {}
  void SaveState() override {}
  void RestoreState() override {}
};

}  // namespace dedodiv::render_test
