// Print jobs on a PDF printer or on images, drawn directly or through a bitmap.

#include "spreadsheet/render/qt_printing.h"

#include <QPageLayout>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "spreadsheet/render/qt_canvas.h"
#include "spreadsheet/render/qt_runtime.h"

namespace dedodiv {

namespace {

QPageLayout::Orientation QtOrientation(TUIPrinterOrientation o) {
  return o == TUIPrinterOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace

// --- PDF printer ---

TToolkitPrinter::TToolkitPrinter() : P(&Printer()) {}

TToolkitPrinter::TToolkitPrinter(QPrinter& printer) : P(&printer) {}

TToolkitPrinter::~TToolkitPrinter() {
  if (FPainter && FPainter->isActive()) FPainter->end();
}

QPrinter& TToolkitPrinter::Printer() {
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageMargins(QMarginsF(0, 0, 0, 0));
    return p;
  }();
  return *printer;
}

UString TToolkitPrinter::GetTitle() { return FromQ(P->docName()); }
void TToolkitPrinter::SetTitle(const UString& value) { P->setDocName(ToQ(value)); }

TUIPrinterOrientation TToolkitPrinter::GetPrinterOrientation() {
  return P->pageLayout().orientation() == QPageLayout::Landscape ? TUIPrinterOrientation::Landscape
                                                                  : TUIPrinterOrientation::Portrait;
}

void TToolkitPrinter::SetPrinterOrientation(TUIPrinterOrientation value) {
  if (!P->setPageOrientation(QtOrientation(value))) throw EPrinter(u"Operation not supported on selected printer");
}

QPainter* TToolkitPrinter::Handle() { return Printing() ? FPainter.get() : nullptr; }

bool TToolkitPrinter::Printing() { return FPainter && FPainter->isActive(); }

void TToolkitPrinter::BeginDoc() {
  if (Printing()) throw EPrinter(u"Printing in progress");
  FPainter = std::make_unique<QPainter>();
  if (!FPainter->begin(P)) {
    FPainter.reset();
    throw EPrinter(u"Can't start printing: " + FromQ(P->outputFileName()));
  }
  FPageNumber = 1;
}

void TToolkitPrinter::EndDoc() {
  if (FPainter && FPainter->isActive()) FPainter->end();
  FPainter.reset();
}

void TToolkitPrinter::NextPage(TUIPrinterOrientation orientation) {
  if (!Printing()) throw EGeneralException(u"Trying to create new page without calling BeginPrint");
  if (orientation != GetPrinterOrientation()) SetPrinterOrientation(orientation);
  if (!P->newPage()) Check(TGdipStatus::Win32Error);
  ++FPageNumber;
}

int32_t TToolkitPrinter::PageHeight() { return P->height(); }
int32_t TToolkitPrinter::PageWidth() { return P->width(); }

int32_t TToolkitPrinter::GetDeviceCaps(TPrinterCap cap) {
  const int32_t dpi = P->resolution();
  const QPageLayout layout = P->pageLayout();
  switch (cap) {
    case TPrinterCap::LogPixelsX:
    case TPrinterCap::LogPixelsY: return dpi;
    case TPrinterCap::PhysicalWidth: return layout.fullRectPixels(dpi).width();
    case TPrinterCap::PhysicalHeight: return layout.fullRectPixels(dpi).height();
    case TPrinterCap::PhysicalOffsetX: return layout.paintRectPixels(dpi).x();
    case TPrinterCap::PhysicalOffsetY: return layout.paintRectPixels(dpi).y();
  }
  return 0;
}

// --- Image pages ---

TImagePrinter::TImagePrinter(const QPageSize& pageSize, int32_t dpi) : FPageSize(pageSize), FDpi(dpi) {}

TImagePrinter::~TImagePrinter() {
  if (FPainter) FPainter->end();
}

QSize TImagePrinter::PagePixels() const {
  const QSize portrait = FPageSize.sizePixels(FDpi);
  return FOrientation == TUIPrinterOrientation::Landscape ? portrait.transposed() : portrait;
}

QPainter* TImagePrinter::Handle() { return FPainter.get(); }

void TImagePrinter::StartPage() {
  const QSize size = PagePixels();
  FPage = QImage(size, QImage::Format_ARGB32);
  if (FPage.isNull()) Check(TGdipStatus::OutOfMemory);
  FPage.fill(Qt::white);
  const int dpm = int(FDpi / 0.0254 + 0.5);
  FPage.setDotsPerMeterX(dpm);
  FPage.setDotsPerMeterY(dpm);
  FPainter = std::make_unique<QPainter>(&FPage);
}

void TImagePrinter::FinishPage() {
  FPainter->end();
  FPainter.reset();
  FPages.push_back(FPage);
  FPage = QImage();
  if (OnPage) OnPage(FPages.back());
}

void TImagePrinter::BeginDoc() {
  if (Printing()) throw EPrinter(u"Printing in progress");
  FPages.clear();
  StartPage();
}

void TImagePrinter::EndDoc() {
  if (Printing()) FinishPage();
}

void TImagePrinter::NextPage(TUIPrinterOrientation orientation) {
  if (!Printing()) throw EGeneralException(u"Trying to create new page without calling BeginPrint");
  FinishPage();
  FOrientation = orientation;
  StartPage();
}

int32_t TImagePrinter::PageHeight() { return PagePixels().height(); }
int32_t TImagePrinter::PageWidth() { return PagePixels().width(); }

int32_t TImagePrinter::GetDeviceCaps(TPrinterCap cap) {
  switch (cap) {
    case TPrinterCap::LogPixelsX:
    case TPrinterCap::LogPixelsY: return FDpi;
    case TPrinterCap::PhysicalWidth: return PagePixels().width();
    case TPrinterCap::PhysicalHeight: return PagePixels().height();
    case TPrinterCap::PhysicalOffsetX:
    case TPrinterCap::PhysicalOffsetY: return 0;
  }
  return 0;
}

// --- The printer ---

TGdipUIPrinter::TGdipUIPrinter(int32_t bitmapDpi)
    : FBitmapDpi(bitmapDpi), VPrinter(std::make_unique<TToolkitPrinter>()) {}

TGdipUIPrinter::~TGdipUIPrinter() {
  try {
    // A page bitmap not finished is dropped, not printed.
    ReleaseCanvas();
    FBitmap = QImage();
    if (VPrinter && VPrinter->Printing()) VPrinter->EndDoc();
  } catch (...) {
    // A job that cannot be finished is given up with its printer.
  }
  VPrinter.reset();
  FCanvas.reset();
}

void TGdipUIPrinter::SetAbstractPrinter(std::unique_ptr<TAbstractPrinter> printer) {
  ReleaseCanvas();
  FBitmap = QImage();
  FCanvas.reset();
  VPrinter = std::move(printer);
}

UString TGdipUIPrinter::GetTitle() const { return VPrinter->GetTitle(); }
void TGdipUIPrinter::SetTitle(const UString& value) { VPrinter->SetTitle(value); }

bool TGdipUIPrinter::GetLandscape() const {
  return VPrinter->GetPrinterOrientation() == TUIPrinterOrientation::Landscape;
}

void TGdipUIPrinter::SetLandscape(bool value) {
  NextPageOrientation = value ? TUIPrinterOrientation::Landscape : TUIPrinterOrientation::Portrait;
  HasPrinterOrientation = true;
}

void TGdipUIPrinter::AttachToCanvas() {
  if (FBitmapDpi >= 0) {
    CreateBitmap();
    return;
  }
  QPainter* painter = VPrinter->Handle();
  if (painter == nullptr) Check(TGdipStatus::InvalidParameter);
  auto graphics = std::make_unique<TNativeGraphics>(*painter);
  graphics->SetPageUnit(TGdipUnit::Point);
  FCanvas = std::make_shared<GdiPlusGraphics>(graphics.release(), true);
}

// The page's bitmap: the page in the orientation it will have, at the
// bitmap's resolution (never finer than the page), measured in points so
// that drawing covers the whole page.
void TGdipUIPrinter::CreateBitmap() {
  const double ppiX = VPrinter->GetDeviceCaps(TPrinterCap::LogPixelsX);
  const double ppiY = VPrinter->GetDeviceCaps(TPrinterCap::LogPixelsY);
  double sx = 1, sy = 1;
  if (FBitmapDpi > 0) sx = ppiX / FBitmapDpi, sy = ppiY / FBitmapDpi;
  const bool asPrinter = OrientedAsPrinter();
  const int32_t pageW = asPrinter ? VPrinter->PageWidth() : VPrinter->PageHeight();
  const int32_t pageH = asPrinter ? VPrinter->PageHeight() : VPrinter->PageWidth();
  auto pixels = [](double v, int32_t page) {
    const double r = std::isfinite(v) ? std::nearbyint(v) : double(page);
    return std::max<int32_t>(int32_t(std::min<double>(r, page)), 100);
  };
  const int32_t w = pixels(pageW / sx, pageW), h = pixels(pageH / sy, pageH);
  QImage bitmap(w, h, QImage::Format_RGB32);
  if (bitmap.isNull()) Check(TGdipStatus::OutOfMemory);
  bitmap.fill(Qt::white);
  const int dpm = int(std::lround(96 / 0.0254));
  bitmap.setDotsPerMeterX(dpm);
  bitmap.setDotsPerMeterY(dpm);
  FBitmap = std::move(bitmap);
  auto graphics = std::make_unique<TNativeGraphics>(FBitmap);
  graphics->SetPageUnit(TGdipUnit::Point);
  const float scaleX = pageW > 0 ? float(ppiX / 96 * w / pageW) : 1.0f;
  const float scaleY = pageH > 0 ? float(ppiY / 96 * h / pageH) : 1.0f;
  graphics->SetWorldTransform(QTransform::fromScale(scaleX, scaleY));
  FCanvas = std::make_shared<GdiPlusGraphics>(graphics.release(), true);
}

void TGdipUIPrinter::ReleaseCanvas() {
  if (FCanvas) FCanvas->ReleaseGraphics();
}

// Finishes the page: its bitmap, if any, is stretched over the whole page.
void TGdipUIPrinter::DumpBitmap() {
  ReleaseCanvas();
  if (FBitmap.isNull()) return;
  const QImage bitmap = std::move(FBitmap);
  FBitmap = QImage();
  QPainter* painter = VPrinter->Canvas_Handle();
  if (painter == nullptr || !painter->isActive()) Check(TGdipStatus::InvalidParameter);
  painter->save();
  painter->resetTransform();
  painter->setClipping(false);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawImage(QRectF(0, 0, VPrinter->PageWidth(), VPrinter->PageHeight()), bitmap,
                     QRectF(0, 0, bitmap.width(), bitmap.height()));
  painter->restore();
}

void TGdipUIPrinter::BeginDoc() {
  if (HasPrinterOrientation) VPrinter->SetPrinterOrientation(NextPageOrientation);
  VPrinter->BeginDoc();
  AttachToCanvas();
}

void TGdipUIPrinter::NewPage() {
  DumpBitmap();
  VPrinter->NextPage(NextPageOrientation);
  AttachToCanvas();
}

void TGdipUIPrinter::EndDoc() {
  try {
    DumpBitmap();
  } catch (...) {
    if (VPrinter->Printing()) VPrinter->EndDoc();
    throw;
  }
  if (VPrinter->Printing()) VPrinter->EndDoc();
}

bool TGdipUIPrinter::OrientedAsPrinter() const {
  return !HasPrinterOrientation || VPrinter->GetPrinterOrientation() == NextPageOrientation;
}

TUIRectangle TGdipUIPrinter::RotateRect(const TUIRectangle& r) const {
  if (OrientedAsPrinter()) return r;
  return TUIRectangle{r.FY, r.FX, r.FHeight, r.FWidth};
}

TUIRectangle TGdipUIPrinter::PagePhysicalSize() const {
  const double x = VPrinter->GetDeviceCaps(TPrinterCap::LogPixelsX);
  const double y = VPrinter->GetDeviceCaps(TPrinterCap::LogPixelsY);
  if (x == 0 || y == 0) return TUIRectangle::Get_Empty();
  return RotateRect(TUIRectangle{0, 0, VPrinter->GetDeviceCaps(TPrinterCap::PhysicalWidth) * 100.0 / x,
                                 VPrinter->GetDeviceCaps(TPrinterCap::PhysicalHeight) * 100.0 / y});
}

TUIRectangle TGdipUIPrinter::PagePrintableSize() const {
  const double x = VPrinter->GetDeviceCaps(TPrinterCap::LogPixelsX);
  const double y = VPrinter->GetDeviceCaps(TPrinterCap::LogPixelsY);
  if (x == 0 || y == 0) return TUIRectangle::Get_Empty();
  return RotateRect(TUIRectangle{VPrinter->GetDeviceCaps(TPrinterCap::PhysicalOffsetX) * 100.0 / x,
                                 VPrinter->GetDeviceCaps(TPrinterCap::PhysicalOffsetY) * 100.0 / y,
                                 VPrinter->PageWidth() * 100.0 / x, VPrinter->PageHeight() * 100.0 / y});
}

}  // namespace dedodiv
