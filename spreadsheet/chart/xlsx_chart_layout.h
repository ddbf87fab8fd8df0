#pragma once
// Where an element of an xlsx chart sits: automatically (no manual layout) or
// at the place and size its manual layout states, as fractions of the chart
// (Factor) or as edges (Edge). Every field is null unless the part states it.

#include <memory>

#include "spreadsheet/chart/chart_layout.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/package/future_storage.h"

namespace dedodiv {

class TXlsxChartManualLayout : public TDedoDivObject {
 public:
  NullableTXlsxChartLayoutTarget LayoutTarget;
  NullableTXlsxChartLayoutMode XMode;
  NullableTXlsxChartLayoutMode YMode;
  NullableTXlsxChartLayoutMode WMode;
  NullableTXlsxChartLayoutMode HMode;
  NullableRealNumber X;
  NullableRealNumber Y;
  NullableRealNumber W;
  NullableRealNumber H;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartManualLayout> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  const char* ClassName() const noexcept override { return "TXlsxChartManualLayout"; }
};

class TXlsxChartLayout : public TDedoDivObject {
 public:
  std::unique_ptr<TXlsxChartManualLayout> ManualLayout;
  std::unique_ptr<TFutureStorage> FutureStorage;

  std::unique_ptr<TXlsxChartLayout> Clone() const;
  void AddFutureStorage(TFutureStorageRecord record) { TFutureStorage::Add(FutureStorage, std::move(record)); }
  // A manual layout that states a width or a height.
  bool HasDimensions() const { return ManualLayout && (ManualLayout->W.HasValue() || ManualLayout->H.HasValue()); }
  const char* ClassName() const noexcept override { return "TXlsxChartLayout"; }
};

inline std::unique_ptr<TXlsxChartManualLayout> TXlsxChartManualLayout::Clone() const {
  auto copy = std::make_unique<TXlsxChartManualLayout>();
  copy->LayoutTarget = LayoutTarget;
  copy->XMode = XMode;
  copy->YMode = YMode;
  copy->WMode = WMode;
  copy->HMode = HMode;
  copy->X = X;
  copy->Y = Y;
  copy->W = W;
  copy->H = H;
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

inline std::unique_ptr<TXlsxChartLayout> TXlsxChartLayout::Clone() const {
  auto copy = std::make_unique<TXlsxChartLayout>();
  if (ManualLayout) copy->ManualLayout = ManualLayout->Clone();
  copy->FutureStorage = TFutureStorage::Clone(FutureStorage.get());
  return copy;
}

// Places the element by hand at the rectangle: each coordinate the rectangle
// does not leave automatic, in its mode, into the layout (made when missing).
inline void SetManualChartLayout(const TChartRelativeRectangle& rect, std::unique_ptr<TXlsxChartLayout>& layout,
                                 const NullableTXlsxChartLayoutTarget& target) {
  if (!layout) layout = std::make_unique<TXlsxChartLayout>();
  auto manual = std::make_unique<TXlsxChartManualLayout>();
  manual->LayoutTarget = target;
  auto put = [](TChartLayoutMode mode, double value, NullableRealNumber& coordinate,
                NullableTXlsxChartLayoutMode& slot) {
    if (mode == TChartLayoutMode::Auto) return;
    coordinate = value;
    slot = mode == TChartLayoutMode::Edge ? TXlsxChartLayoutMode::Edge : TXlsxChartLayoutMode::Factor;
  };
  put(rect.FXMode, rect.FX1, manual->X, manual->XMode);
  put(rect.FYMode, rect.FY1, manual->Y, manual->YMode);
  put(rect.FWidthMode, rect.FX2, manual->W, manual->WMode);
  put(rect.FHeightMode, rect.FY2, manual->H, manual->HMode);
  layout->ManualLayout = std::move(manual);
}

}  // namespace dedodiv
