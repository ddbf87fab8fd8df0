// Chart substreams from untrusted bytes: the input is the chart part of a
// chart sheet (the records behind its BOF), set into a workbook that also
// holds the sheet its series refer to. A chart that loads has every field
// of every typed record read, its texts, labels, frames and legend entries
// built, follows a column inserted into that sheet, is copied into another
// workbook (fonts and number formats carried) and saves; malformed bytes
// are the library's error, nothing else.

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/drawingml/chart_shape_props_reader.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/recordbase/counting_stream.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/formula_contents.h"
#include "spreadsheet/xls/record_writer.h"
#include "spreadsheet/xls/workbook_load.h"

using namespace dedodiv;

namespace {

void Rec(std::vector<uint8_t>& out, uint16_t id, std::vector<uint8_t> data) {
  out.insert(out.end(), {uint8_t(id), uint8_t(id >> 8), uint8_t(data.size()), uint8_t(data.size() >> 8)});
  out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> Bof(uint8_t type) { return {0x00, 0x06, type, 0, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0, 1, 0, 6, 4, 0, 0}; }

std::vector<uint8_t> Font(char name) { return {200, 0, 0, 0, 0xFF, 0x7F, 0x90, 1, 0, 0, 0, 0, 0, 0, 1, 0, uint8_t(name)}; }

// The globals, a data sheet, an empty sheet and the chart sheet's BOF.
std::vector<uint8_t> Head(char font) {
  std::vector<uint8_t> stream;
  Rec(stream, 0x0809, Bof(0x05));
  for (int i = 0; i < 6; ++i) Rec(stream, 0x0031, Font(char(font + i)));
  Rec(stream, 0x0085, {0, 0, 0, 0, 0, 0, 4, 0, 'D', 'a', 't', 'a'});
  Rec(stream, 0x0085, {0, 0, 0, 0, 0, 2, 5, 0, 'C', 'h', 'a', 'r', 't'});
  Rec(stream, 0x01AE, {2, 0, 1, 4});
  Rec(stream, 0x0017, {1, 0, 0, 0, 0, 0, 0, 0});
  Rec(stream, 0x000A, {});
  Rec(stream, 0x0809, Bof(0x10));
  Rec(stream, 0x000A, {});
  Rec(stream, 0x0809, Bof(0x20));
  return stream;
}

// The workbook the chart's fonts are read from.
class TFontsOf : public TDrawingWorkbook {
 public:
  explicit TFontsOf(TWorkbookGlobals& globals) : FGlobals(globals) {}
  TUIColor GetColorPalette(int32_t) const override { return TUIColor(); }
  int32_t NearestColorIndex(TUIColor) const override { return 1; }
  int32_t GetColorPaletteVersion() const override { return 0; }
  TDrawingColor GetColorTheme(TThemeColor) const override { return TDrawingColor(); }
  TZozFont GetFont(int32_t index) const override { return FGlobals.Fonts->GetFont(index); }

 private:
  TWorkbookGlobals& FGlobals;
};

volatile int64_t sink = 0;
volatile double sinkDouble = 0;
// Each value is taken on its own: a sum of the fields could overflow their
// type, which is the harness's fault, not the reader's.
template <class... T>
void Sink(T... values) {
  auto one = [](auto value) {
    if constexpr (std::is_floating_point_v<decltype(value)>)
      sinkDouble = value;
    else
      sink = int64_t(uint64_t(sink) + uint64_t(int64_t(value)));
  };
  (one(values), ...);
}

template <class F>
void Ask(F&& ask) {
  try {
    ask();
  } catch (const EDedoDivException&) {
  }
}

// Every field and conversion of one record; each failure is its own.
void ReadRecord(TBaseRecord* record, TChartRecordList& list, int32_t index, TDrawingWorkbook* xls) {
  if (auto* r = dynamic_cast<TChartLineFormatRecord*>(record)) {
    Ask([&] { r->GetLineFormat(); });
    Ask([&] { r->GetSeriesLineFormat(); });
    Ask([&] { r->Get_LineColorIndex(); });
  } else if (auto* r = dynamic_cast<TChartAreaFormatRecord*>(record)) {
    Ask([&] { Sink(r->Get_ForeColor(), r->Get_BackColor(), r->Get_Pattern(), r->Get_Flags(), r->Get_FrameRoundedCorners()); });
  } else if (auto* r = dynamic_cast<TChartGelFrameRecord*>(record)) {
    Ask([&] {
      int32_t at = index;
      r->ShapeProperties(list, at);
    });
  } else if (auto* r = dynamic_cast<TChartFrameRecord*>(record)) {
    Ask([&] { r->OptionFlags(); });
    Ask([&] { r->GetFrameOptions(xls, true); });
  } else if (auto* r = dynamic_cast<TChartShapePropsStreamRecord*>(record)) {
    Ask([&] { r->ObjectContextSeries(xls); });
    Ask([&] { r->ObjectContextAxis(xls) ; r->ObjectContextOther(xls); r->HasAutoFillColors(xls); });
    Ask([&] { r->HasAutoLineColors(xls); r->ObjProps(xls); r->FillLine(xls); r->Fill(xls); });
    Ask([&] { r->FillMarker(nullptr, xls); });
    Ask([&] { r->CheckCRC(r->Data); });
  } else if (auto* r = dynamic_cast<TChartMarkerFormatRecord*>(record)) {
    Ask([&] { Sink(r->Get_ForeColor(), r->Get_BackColor(), r->Get_MarkerType(), r->Get_Flags(), r->Get_MarkerSize()); });
    Ask([&] { r->GetLineOptions(); });
  } else if (auto* r = dynamic_cast<TChartPieFormatRecord*>(record)) {
    Ask([&] { r->Get_PercentSliceDistance(); });
  } else if (auto* r = dynamic_cast<TChartSerFmtRecord*>(record)) {
    Ask([&] { r->Get_Flags(); });
  } else if (auto* r = dynamic_cast<TChartDataFormatRecord*>(record)) {
    Ask([&] { Sink(r->Get_PointNumber(), r->Get_SeriesIndex(), r->Get_SeriesNumber()); });
  } else if (auto* r = dynamic_cast<TChartSerAuxErrBarRecord*>(record)) {
    Ask([&] { r->Get_Direction(); r->Get_BarType(); r->Get_ErrorType(); r->Get_IsTShaped(); });
    Ask([&] { r->Get_NumValue(); });
  } else if (auto* r = dynamic_cast<TChartPosRecord*>(record)) {
    Ask([&] { r->GetPlotAreaRectangle(); r->GetLabelRectangle(); });
  } else if (auto* r = dynamic_cast<TChartFontXRecord*>(record)) {
    Ask([&] { r->GetFont(xls, 1.0); });
  } else if (auto* r = dynamic_cast<TChartObjectLinkRecord*>(record)) {
    Ask([&] { Sink(r->Get_LinkType(), r->Get_SeriesIndex(), r->Get_DataPointIndex()); });
  } else if (auto* r = dynamic_cast<TChartDataLabExtContentsRecord*>(record)) {
    Ask([&] { Sink(r->Get_ShowSeriesName(), r->Get_ShowCategories(), r->Get_ShowValues(),
         r->Get_ShowPercents(), r->Get_ShowBubbles()); });
    Ask([&] { r->Get_Separator(); });
  } else if (auto* r = dynamic_cast<TChartALRunsRecord*>(record)) {
    Ask([&] { r->Runs(xls); });
  } else if (auto* r = dynamic_cast<TChartLegendXnRecord*>(record)) {
    Ask([&] { r->Get_SeriesId(); r->GetLegendOptions(xls, 1.0); });
  } else if (auto* r = dynamic_cast<TChartSerParentRecord*>(record)) {
    Ask([&] { r->ParentSeries(); });
  } else if (auto* r = dynamic_cast<TChartDefaultTextRecord*>(record)) {
    Ask([&] { r->Get_AppliesTo(); });
  } else if (auto* r = dynamic_cast<TChartPlotGrowthRecord*>(record)) {
    Ask([&] { Sink(r->Get_XScaling(), r->Get_YScaling()); });
  } else if (auto* r = dynamic_cast<TChartAxisParentRecord*>(record)) {
    Ask([&] { r->Get_Index(); r->Get_RectAsCalculatedByExcel(); });
  } else if (auto* r = dynamic_cast<TChartAxisRecord*>(record)) {
    Ask([&] { r->Get_AxisType(); });
  } else if (auto* r = dynamic_cast<TChartAxcExtRecord*>(record)) {
    Ask([&] {
      Sink(r->Get_Min(), r->Get_Max(), r->Get_MajorValue(), r->Get_MajorUnits(), r->Get_MinorValue(),
           r->Get_MinorUnits(), r->Get_BaseUnits(), r->Get_AxisOptions());
    });
  } else if (auto* r = dynamic_cast<TChartValueRangeRecord*>(record)) {
    Ask([&] { Sink(r->Get_Min(), r->Get_Max(), r->Get_Major(), r->Get_Minor(), r->Get_CrossValue(), r->Get_AxisOptions()); });
  } else if (auto* r = dynamic_cast<TChartTickRecord*>(record)) {
    Ask([&] {
      Sink(r->Get_MajorType(), r->Get_MinorType(), r->Get_LabelPosition(), r->Get_BackgroundMode(),
           r->Get_LabelColor(), r->Get_Rotation());
    });
  } else if (auto* r = dynamic_cast<TChartCatSerRangeRecord*>(record)) {
    Ask([&] { Sink(r->Get_CatCross(), r->Get_LabelFrequency(), r->Get_TickFrequency(), r->Get_Flags()); });
  } else if (auto* r = dynamic_cast<TChartAxisLineFormatRecord*>(record)) {
    Ask([&] { r->Get_AxisType(); });
  } else if (auto* r = dynamic_cast<TChartIFmtRecord*>(record)) {
    Ask([&] { r->Get_FormatIndex(); });
  } else if (auto* r = dynamic_cast<TChartChartLineRecord*>(record)) {
    Ask([&] { Sink(r->Get_HasDropLines(), r->Get_HasHiLoLines(), r->Get_HasSeriesLines()); });
  } else if (auto* r = dynamic_cast<TChartDropBarRecord*>(record)) {
    Ask([&] { r->Get_GapWidth(); });
    Ask([&] { r->GetFrame(xls); });
  } else if (auto* r = dynamic_cast<TChartChartFormatRecord*>(record)) {
    Ask([&] { Sink(r->Get_ChangeColorsOnEachSeries(), r->Get_ZOrder()); });
  } else if (auto* r = dynamic_cast<TChartAreaRecord*>(record)) {
    Ask([&] { r->Get_Flags(); });
  } else if (auto* r = dynamic_cast<TChartLineRecord*>(record)) {
    Ask([&] { r->Get_Flags(); });
  } else if (auto* r = dynamic_cast<TChartBarRecord*>(record)) {
    Ask([&] { Sink(r->Get_BarOverlap(), r->Get_CategoriesOverlap(), r->Get_Flags()); });
  } else if (auto* r = dynamic_cast<TChartPieRecord*>(record)) {
    Ask([&] { Sink(r->Get_FirstSliceAngle(), r->Get_DonutRadius(), r->Get_Flags()); });
  } else if (auto* r = dynamic_cast<TChartScatterRecord*>(record)) {
    Ask([&] { Sink(r->Get_PercentOfLargestBubble(), r->Get_BubbleSize(), r->Get_Flags()); });
  } else if (auto* r = dynamic_cast<TChart3DRecord*>(record)) {
    Ask([&] {
      Sink(r->Get_Rotation(), r->Get_Elevation(), r->Get_Distance(), r->Get_Height(), r->Get_Depth(), r->Get_OptionFlags());
    });
  } else if (auto* r = dynamic_cast<TChartLegendRecord*>(record)) {
    Ask([&] { Sink(r->Get_xPos(), r->Get_yPos(), r->Get_xSize(), r->Get_ySize()); r->Position(); });
    Ask([&] { r->LegendType(nullptr); r->PositionZeroBased(); });
    Ask([&] { r->CanOverlap(nullptr); });
  } else if (auto* r = dynamic_cast<TChartShtPropsRecord*>(record)) {
    Ask([&] { r->Get_PlotEmptyCells(); r->Get_AutoScalePlotArea(); r->Get_ShowDataInHiddenRowsAndCols(); });
  } else if (auto* r = dynamic_cast<TChartTextRecord*>(record)) {
    Ask([&] { r->GetTextOptions(xls, 1.0); });
    Ask([&] { r->GetDataLabel(xls, nullptr, nullptr, nullptr, 1, false, true, 1.0, TWState(), false); });
    Ask([&] { r->SeriesIndex(); });
  } else if (auto* r = dynamic_cast<TChartFBIRecord*>(record)) {
    Ask([&] { r->Get_FontId(); });
  }
}

// Iteratively, so that a deep tree costs no stack.
void ReadTree(TChartRecordList& top, TDrawingWorkbook* xls) {
  std::vector<TChartRecordList*> pending{&top};
  while (!pending.empty()) {
    TChartRecordList* list = pending.back();
    pending.pop_back();
    for (int32_t i = 0; i < list->Count(); ++i) {
      ReadRecord(list->Item(i), *list, i, xls);
      if (TChartBaseRecord* chart = list->ChartAt(i); chart && chart->FChildren) pending.push_back(chart->FChildren.get());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The DrawingML a shape-properties stream carries is read as a workbook
  // reads it.
  static const bool registered = (RegisterChartShapePropsReader(), true);
  (void)registered;
  std::vector<uint8_t> stream = Head('A');
  stream.insert(stream.end(), data, data + size);
  Rec(stream, 0x000A, {});

  TWorkbook book(nullptr);
  try {
    LoadBiff8WorkbookStream(book, std::span<const uint8_t>(stream));
  } catch (const EDedoDivException&) {
    return 0;
  }
  TFontsOf fonts(book.Globals());
  for (int32_t s = 0; s < book.Sheets().Count(); ++s)
    if (auto* chart = dynamic_cast<TZozChart*>(&book.Sheets().Item(s))) ReadTree(chart->Chart->ChartRecords, &fonts);
  try {
    book.InsertAndCopyRange(0, TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 3, 0, 1,
                            TRangeCopyMode::None, TZozInsertMode::ShiftColRight, false);
    TCountingStream out;
    TSaveData saveData;
    saveData.Globals = &book.Globals();
    TXlsRecordWriter(book).Save(out, saveData);
  } catch (const EDedoDivException&) {
  }
  // Into a workbook with other fonts: the chart's fonts and number formats
  // go along.
  std::vector<uint8_t> other = Head('M');
  Rec(other, 0x000A, {});
  try {
    TWorkbook dest(nullptr);
    LoadBiff8WorkbookStream(dest, std::span<const uint8_t>(other));
    dest.InsertSheets(1, dest.Sheets().Count(), 1, &book, nullptr, false);
    TCountingStream out;
    TSaveData saveData;
    saveData.Globals = &dest.Globals();
    TXlsRecordWriter(dest).Save(out, saveData);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
