#pragma once
// Printing through the Qt back-end.
//
// TGdipUIPrinter runs a print job and gives the renderer a canvas per page,
// measured in points from the top left of the printable area. It drives an
// abstract printer: TToolkitPrinter over a QPrinter that writes PDF (the
// process-wide one unless another is given), so a job needs no print
// server; TImagePrinter, set with SetAbstractPrinter, paints each page on an
// image instead and hands the pages out as they are finished. A page is
// drawn on the printer's own page, or on a bitmap at a lower resolution that
// is stretched over the whole page when the page is finished. The paper
// orientation may change between pages. A canvas is valid until the next
// NewPage or EndDoc; after that it draws nothing.

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/ui_graphics.h"
#include "spreadsheet/render/zoz_graphics.h"

class QPrinter;

namespace dedodiv {

enum class TUIPrinterOrientation : uint8_t { Portrait = 0, Landscape = 1 };

// What the printer's device reports: resolution, the whole sheet and the
// printable area's offset from its corner, in device pixels.
enum class TPrinterCap : uint8_t {
  LogPixelsX, LogPixelsY, PhysicalWidth, PhysicalHeight, PhysicalOffsetX, PhysicalOffsetY
};

// The failures the toolkit's printer reports.
class EPrinter : public EDedoDivException {
 public:
  using EDedoDivException::EDedoDivException;
  const char* ClassName() const noexcept override { return "EPrinter"; }
};

class TAbstractPrinter {
 public:
  virtual ~TAbstractPrinter() = default;
  virtual UString GetTitle() = 0;
  virtual void SetTitle(const UString& value) = 0;
  virtual TUIPrinterOrientation GetPrinterOrientation() = 0;
  // Takes effect from the next page a job starts.
  virtual void SetPrinterOrientation(TUIPrinterOrientation value) = 0;
  // The painter of the current page; null while no job runs.
  virtual QPainter* Handle() = 0;
  virtual bool Printing() = 0;
  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  // Ends the page and starts the next one in the orientation; "Trying to
  // create new page without calling BeginPrint" outside a job.
  virtual void NextPage(TUIPrinterOrientation orientation) = 0;
  // The printable area in device pixels.
  virtual int32_t PageHeight() = 0;
  virtual int32_t PageWidth() = 0;
  // The painter a page bitmap is drawn with; the page's painter unless an
  // adapter says otherwise.
  virtual QPainter* Canvas_Handle() { return Handle(); }
  virtual int32_t GetDeviceCaps(TPrinterCap cap) = 0;

  TUIPrinterOrientation Get_Orientation() { return GetPrinterOrientation(); }
  void Set_Orientation(TUIPrinterOrientation value) { SetPrinterOrientation(value); }
};

class TToolkitPrinter : public TAbstractPrinter {
 public:
  // Over the process-wide printer.
  TToolkitPrinter();
  // Over `printer`, which must outlive this object.
  explicit TToolkitPrinter(QPrinter& printer);
  ~TToolkitPrinter() override;

  // The process-wide printer: PDF output at 1,200 dots per inch on A4
  // without margins; a job needs its output file name set first.
  static QPrinter& Printer();

  UString GetTitle() override;
  void SetTitle(const UString& value) override;
  TUIPrinterOrientation GetPrinterOrientation() override;
  void SetPrinterOrientation(TUIPrinterOrientation value) override;
  QPainter* Handle() override;
  bool Printing() override;
  // "Can't start printing: " and the output file when Qt refuses the job.
  void BeginDoc() override;
  void EndDoc() override;
  // "Operation not supported on selected printer" (EPrinter) when the
  // printer refuses the orientation.
  void NextPage(TUIPrinterOrientation orientation) override;
  int32_t PageHeight() override;
  int32_t PageWidth() override;
  int32_t GetDeviceCaps(TPrinterCap cap) override;
  // Pages started in the running or last job.
  int32_t PageNumber() const { return FPageNumber; }

 private:
  QPrinter* P;
  std::unique_ptr<QPainter> FPainter;
  int32_t FPageNumber = 0;
};

// Pages painted on images of a page size at a resolution, white, 32-bit ARGB.
class TImagePrinter : public TAbstractPrinter {
 public:
  TImagePrinter(const QPageSize& pageSize, int32_t dpi);
  ~TImagePrinter() override;

  UString GetTitle() override { return FTitle; }
  void SetTitle(const UString& value) override { FTitle = value; }
  TUIPrinterOrientation GetPrinterOrientation() override { return FOrientation; }
  void SetPrinterOrientation(TUIPrinterOrientation value) override { FOrientation = value; }
  QPainter* Handle() override;
  bool Printing() override { return FPainter != nullptr; }
  void BeginDoc() override;
  void EndDoc() override;
  void NextPage(TUIPrinterOrientation orientation) override;
  int32_t PageHeight() override;
  int32_t PageWidth() override;
  int32_t GetDeviceCaps(TPrinterCap cap) override;

  // Called with each page when it is finished.
  std::function<void(const QImage& page)> OnPage;
  // The finished pages of the running or last job.
  const std::vector<QImage>& Pages() const { return FPages; }

 private:
  void StartPage();
  void FinishPage();
  QSize PagePixels() const;

  QPageSize FPageSize;
  int32_t FDpi;
  UString FTitle;
  TUIPrinterOrientation FOrientation = TUIPrinterOrientation::Portrait;
  QImage FPage;
  std::unique_ptr<QPainter> FPainter;
  std::vector<QImage> FPages;
};

class TGdipUIPrinter : public TUIPrinter {
 public:
  // bitmapDpi below 0 draws on the printer's page; 0 or more draws each page
  // on a white bitmap at that many dots per inch (0: the printer's own), at
  // most the page's pixels and at least 100 x 100, stretched over the whole
  // page when the page is finished.
  explicit TGdipUIPrinter(int32_t bitmapDpi);
  ~TGdipUIPrinter() override;

  UString GetTitle() const override;
  void SetTitle(const UString& value) override;
  // The printer's orientation now, not the one asked for.
  bool GetLandscape() const override;
  // Asks for the orientation of the next page (or of the first, before BeginDoc).
  void SetLandscape(bool value) override;
  void BeginDoc() override;
  // Ends the job even when finishing the last page failed, then passes the error on.
  void EndDoc() override;
  void NewPage() override;
  // The canvas of the current page.
  std::shared_ptr<IZozGraphics> Canvas() { return FCanvas; }
  // Hundredths of an inch, width and height swapped while the orientation
  // asked for differs from the printer's; empty for a printer without a resolution.
  TUIRectangle PagePrintableSize() const override;
  TUIRectangle PagePhysicalSize() const override;
  // Takes the adapter in place of the current one.
  void SetAbstractPrinter(std::unique_ptr<TAbstractPrinter> printer);

  TAbstractPrinter& Get_Printer() const { return *VPrinter; }
  // The bitmap of the page being drawn; null when the page is drawn directly.
  const QImage& Get_Bitmap() const { return FBitmap; }

 private:
  void AttachToCanvas();
  void CreateBitmap();
  void ReleaseCanvas();
  void DumpBitmap();
  bool OrientedAsPrinter() const;
  TUIRectangle RotateRect(const TUIRectangle& r) const;

  std::shared_ptr<IZozGraphics> FCanvas;
  QImage FBitmap;
  int32_t FBitmapDpi;
  TUIPrinterOrientation NextPageOrientation = TUIPrinterOrientation::Portrait;
  bool HasPrinterOrientation = false;
  std::unique_ptr<TAbstractPrinter> VPrinter;
};

}  // namespace dedodiv
