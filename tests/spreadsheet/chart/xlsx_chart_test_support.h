#pragma once
// What the tests of the xlsx chart model share: a workbook whose cells the
// references point at, formula records parsed from text, their text printed
// back, and the sheet information of a change on the workbook's first sheet.

#include <memory>

#include "spreadsheet/api/excel_file.h"
#include <gtest/gtest.h>

#include "spreadsheet/chart/xlsx_chart_labels.h"
#include "spreadsheet/chart/xlsx_chart_refs.h"
#include "spreadsheet/chart/xlsx_chart_series_base.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/formula/formula_printer.h"
#include "spreadsheet/formula/text_to_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv::xlsx_chart_test {

// The printer's view of a workbook: its sheet names and defined names.
class TBookPrintCells final : public IFormulaPrintCells {
 public:
  explicit TBookPrintCells(DAziZada& xls) : FGlobals(xls.Workbook().Globals()) {}
  IFormulaPrintGlobals* PrintGlobals() const override { return const_cast<TWorkbookPrintGlobals*>(&FGlobals); }
  TParsedTokenList* ArrayFormula(int32_t, int32_t) const override { return nullptr; }
  bool TableFormula(int32_t, int32_t, TTableFormulaInputs&) const override { return false; }

 private:
  TWorkbookPrintGlobals FGlobals;
};

// A book with the sheets Data and Other.
inline std::unique_ptr<DAziZada> NewBook() {
  auto xls = std::make_unique<DAziZada>();
  xls->NewFile(2);
  xls->Set_ActiveSheet(1);
  xls->Set_SheetName(u"Data");
  xls->Set_ActiveSheet(2);
  xls->Set_SheetName(u"Other");
  xls->Set_ActiveSheet(1);
  return xls;
}

// A formula record of the text as the chart model parses references: every
// reference three-dimensional, on Data when it names no sheet.
inline std::unique_ptr<TXlsxChartFormulaRecord> Parse(DAziZada& xls, const UString& text) {
  TFormulaConvertTextToInternal parser(&xls, 1, true, text, true, false, true, xls.GetSheetName(1),
                                       TFmReturnType::Ref, false);
  parser.Parse();
  return std::make_unique<TXlsxChartFormulaRecord>(parser.GetTokens());
}

// The formula's text without the leading "=".
inline UString Text(DAziZada& xls, const TXlsxChartFormulaRecord& f) {
  TBookPrintCells cells(xls);
  return TFormulaConvertInternalToText::AsString(*f.Tokens, 0, 0, &cells, cells.PrintGlobals(), -1, false, false,
                                                 false, true, TWState());
}

// A change on the sheet (0-based) of the book, the chart standing on Data.
inline TSheetInfo InfoFor(DAziZada& xls, int32_t changedSheet) {
  TWorkbook& book = xls.Workbook();
  TSheet* sheet = &book.Sheets().Item(0);
  return TSheetInfo(changedSheet, 0, 0, &book.Globals(), &book.Globals(), sheet, sheet, false);
}

inline TXlsCellRange ColumnsFrom(int32_t col, int32_t count) {
  return TXlsCellRange::Create(0, col, TZozConsts::Max_Rows(), col + count - 1);
}

inline TXlsCellRange RowsFrom(int32_t row, int32_t count) {
  return TXlsCellRange::Create(row, 0, row + count - 1, TZozConsts::Max_Columns());
}

// Shape properties with a red fill and a line of one point.
inline IObjectProperties RedShape() {
  IObjectProperties props = TObjectProperties_Create();
  props->Set_ShapeFill(TShapeFill_Create(true, std::make_shared<TSolidFill>(TDrawingColor::FromRgb(255, 0, 0))));
  props->Set_ShapeBorder(TShapeLine_Create(true, std::make_shared<TLineStyle>(nullptr, NullableInt32(12700))));
  return props;
}

// The copy's shape properties are its own: equal in content, another object.
inline void ExpectOwnShape(const IObjectProperties& copy, const IObjectProperties& source, const char* what) {
  ASSERT_TRUE(copy) << what;
  EXPECT_NE(copy.get(), source.get()) << what;
  ASSERT_TRUE(copy->Get_ShapeFill()) << what;
  EXPECT_NE(copy->Get_ShapeFill().get(), source->Get_ShapeFill().get()) << what;
  EXPECT_TRUE(copy->Equals(source.get())) << what;
}

// A set of three labels, the third with a text from cells.
inline std::unique_ptr<TXlsxChartDLbls> Labels(DAziZada& xls) {
  auto labels = std::make_unique<TXlsxChartDLbls>();
  for (int i = 0; i < 3; ++i) {
    auto label = std::make_unique<TXlsxChartDLbl>();
    label->Idx = i;
    labels->Labels.push_back(std::move(label));
  }
  labels->Labels[1]->Delete = true;
  labels->Labels[1]->Group.Shared.ShowVal = true;
  labels->Labels[1]->Group.XForSave = true;
  labels->Labels[1]->Group.Layout = std::make_unique<TXlsxChartLayout>();
  labels->Labels[2]->Group.Tx = std::make_unique<TXlsxChartTx>();
  labels->Labels[2]->Group.Tx->StrRef = std::make_unique<TXlsxChartStrRef>();
  labels->Labels[2]->Group.Tx->StrRef->f = Parse(xls, u"=Data!$C$4");
  labels->Group.LeaderLines = RedShape();
  labels->Group.ShowLeaderLines = true;
  labels->Group.Shared.SpPr = RedShape();
  labels->Group.Shared.Separator = u"; ";
  return labels;
}

// A series kind with a marker and a smooth flag, as line series have.
class TTestSeries : public TXlsxChartSerBaseWithAxis {
 public:
  std::unique_ptr<TXlsxChartMarker> Marker;
  bool Smooth = false;

  std::unique_ptr<TXlsxChartSerBase> CreateInstance() const override { return std::make_unique<TTestSeries>(); }
  void CopyTo(TXlsxChartSerBase& dest, bool diffWorkbook, TFunctionCache* cache) const override {
    TXlsxChartSerBaseWithAxis::CopyTo(dest, diffWorkbook, cache);
    auto& d = static_cast<TTestSeries&>(dest);
    d.Marker = Marker ? Marker->Clone() : nullptr;
    d.Smooth = Smooth;
  }
  std::unique_ptr<TChartSeriesOptions> GetDefaultSeriesOptions() const override {
    return TChartSeriesOptions::CreateNoClone(-1, GetFillOptions(SpPr, false), GetLineOptions(SpPr), nullptr,
                                              GetMarkerOptions(Marker.get()),
                                              std::make_unique<TChartSeriesMiscOptions>(Smooth, false, false), true);
  }
  void SetDefaultSeriesOptions(const TChartSeriesOptions& options) override {
    TXlsxChartSerBaseWithAxis::SetDefaultSeriesOptions(options);
    SetMarkerOptions(options, Marker);
    if (options.MiscOptions()) Smooth = options.MiscOptions()->FSmoothedLines;
  }
  bool GetSeriesSmooth() const override { return Smooth; }
  void SetSeriesSmooth(bool value) override { Smooth = value; }
};

}  // namespace dedodiv::xlsx_chart_test
