#pragma once
// The sizes that cells' texts need when drawn: the width a column needs, the
// height a row needs for wrapped or rotated text, and the box a comment's
// text needs. They measure through the render engine; creating a calculator
// without one raises the engine's not-initialised error. Rows and columns of
// the cell calculators count from 0, as the autofit passes give them.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/drawing/render_factory.h"
#include "spreadsheet/values/zoz_format.h"
#include "spreadsheet/model/autofit.h"
#include "spreadsheet/drawing/client_anchor.h"
#include "spreadsheet/values/rich_string.h"

namespace dedodiv {

class DAziZada;

class TAutofitCalcBase {
 public:
  explicit TAutofitCalcBase(DAziZada& workbook);
  virtual ~TAutofitCalcBase();
  TAutofitCalcBase(const TAutofitCalcBase&) = delete;
  TAutofitCalcBase& operator=(const TAutofitCalcBase&) = delete;

 protected:
  struct TLaidOut {
    bool HasLines = false;
    double Width = 0;   // the widest line, turned by the angle
    double Height = 0;  // the lines' heights added up, turned by the angle
  };
  bool ValidXF(int32_t xf) const { return xf >= 0 && xf < int32_t(FFormats.size()); }
  TRenderFont& FontFor(int32_t xf);
  double Margin(const DAziZada& workbook) const;
  double Indentation(int32_t xf) const;
  // The format's angle in degrees and whether it stacks.
  void Angle(const DAziZada& workbook, int32_t xf, double& angle, bool& stacked) const;
  std::vector<TRenderTextLine> Layout(int32_t xf, const TRichString& text, double maxWidth);

  std::vector<TZozFormat> FFormats;
  std::vector<TZozFont> XFFonts;
  double FSpaceWidth = 0;
  std::unique_ptr<TRenderGraphics> gr;

 private:
  std::map<int32_t, std::unique_ptr<TRenderFont>> FFonts;
};

class TColWidthCalc : public TAutofitCalcBase {
 public:
  explicit TColWidthCalc(DAziZada& workbook);
  // The width, in column-width units, the cell's text needs; 0 for a cell
  // of a merged range over several columns, which goes to multipleCells.
  int32_t CalcCellWidth(int32_t row, int32_t col, const TRichString& text, int32_t xf, DAziZada& workbook,
                        double rowHeightScale, double widthScale, TMultipleCellAutofitList* multipleCells);
};

class TRowHeightCalc : public TAutofitCalcBase {
 public:
  explicit TRowHeightCalc(DAziZada& workbook);
  // The height, in twips, the cell's text needs; the format's own height
  // for a cell of a merged range over several rows, which goes to
  // multipleCells. A format outside the workbook's needs 255.
  int32_t CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t xf, DAziZada& workbook,
                         double heightScale, double colWidthScale, TMultipleCellAutofitList* multipleCells);
  // An anchor with the corner and width of `anchor` and the height the text
  // needs in the first format's font.
  TClientAnchor CalcCommentHeight(DAziZada& workbook, const TRichString& text, bool keepMinimum, double scale,
                                  double extra, const TClientAnchor& anchor, double minimum);
  // Resizes the box, at most five times, towards width / height = ratio.
  TClientAnchor CalcCommentHeight(DAziZada& workbook, const TRichString& text, double ratio, bool keepSize,
                                  double scale, double extra, const TClientAnchor& anchor);

  std::vector<int32_t> XFHeight;
};

// The autofit passes' view of a workbook's active sheet, measuring with
// the two calculators.
class TWorkbookAutofitMeasurer : public IAutofitMeasurer {
 public:
  explicit TWorkbookAutofitMeasurer(DAziZada& workbook);
  double RowMultDisplay() override;
  double ColMultDisplay() override;
  TRichString DisplayedText(int32_t row, int32_t col, int32_t& xf) override;
  bool IsTextValue(int32_t row, int32_t col) override;
  int32_t CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t xf, double heightScale,
                         double colWidthScale, TMultipleCellAutofitList* multipleCells) override;
  int32_t CalcCellWidth(int32_t row, int32_t col, const TRichString& text, int32_t xf, double rowHeightScale,
                        double widthScale, TMultipleCellAutofitList* multipleCells) override;

 private:
  DAziZada& FWorkbook;
  std::unique_ptr<TRowHeightCalc> FRows;
  std::unique_ptr<TColWidthCalc> FCols;
};

}  // namespace dedodiv
