// The DrawingML shape properties that .xls chart records carry beside their
// binary formats (SHAPEPROPSSTREAM), read through the reader the library
// registers: the fill and line of the element as Excel writes them, children
// a chart element has no place for kept as XML, and XML that cannot be read
// reported while the record keeps its bytes and its automatic colours.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/drawing/fills.h"
#include "spreadsheet/drawing/line_style.h"
#include "spreadsheet/drawingml/chart_shape_props_reader.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

constexpr const char* DrawingNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// A SHAPEPROPSSTREAM of the context holding the XML.
std::unique_ptr<TChartShapePropsStreamRecord> Stream(uint16_t context, const std::string& xml) {
  TBytes data(24, 0);
  data[0] = 0xA4;
  data[1] = 0x08;
  data[12] = uint8_t(context);
  data[20] = uint8_t(xml.size());
  data[21] = uint8_t(xml.size() >> 8);
  data.insert(data.end(), xml.begin(), xml.end());
  return std::make_unique<TChartShapePropsStreamRecord>(0x08A4, std::move(data));
}

int64_t Rgb(const IFillStylePtr& style) {
  const auto* solid = dynamic_cast<const TSolidFill*>(style.get());
  return solid ? solid->Get_Color().Get_RGB() & 0xFFFFFF : -1;
}

struct TTraced {
  std::vector<UString> Messages;
  ::testing_support::TTraceCapture Capture{[this](TDedoDivErrorInfo& e) { Messages.push_back(e.Get_Message()); }};
};

TEST(ChartShapePropsReader, TheRecordsReadTheirDrawingMLThroughTheRegisteredReader) {
  RegisterChartShapePropsReader();
  // As Excel writes it: a declaration, a line break and the element.
  const std::string excel = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a:spPr ") +
                            DrawingNs +
                            "><a:solidFill><a:srgbClr val=\"9999FF\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
                            "<a:srgbClr val=\"000000\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln></a:spPr>";
  TTraced traced;
  auto series = Stream(0, excel);
  EXPECT_EQ(Rgb(series->Fill(nullptr)), 0x9999FF);
  const ILineStylePtr line = series->FillLine(nullptr);
  ASSERT_TRUE(line);
  EXPECT_EQ(Rgb(line->Get_Fill()), 0x000000);
  EXPECT_EQ(line->Get_Width().Value(), 12700);
  EXPECT_EQ(line->Get_Dashing().Value(), TLineDashing::DashGEL);
  EXPECT_FALSE(series->HasAutoFillColors(nullptr));
  EXPECT_FALSE(series->HasAutoLineColors(nullptr));
  EXPECT_EQ(series->ObjectContextSeries(nullptr), TObjectOptContextSeries::Series);

  // A chart element has no geometry or transform: they are passed over.
  auto axis = Stream(1, std::string("<a:spPr ") + DrawingNs +
                            "><a:xfrm><a:off x=\"1\" y=\"1\"/></a:xfrm><a:prstGeom prst=\"rect\"/><a:noFill/>"
                            "<a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/>"
                            "</a:scene3d><a:ln><a:noFill/></a:ln></a:spPr>");
  ASSERT_TRUE(axis->Fill(nullptr));
  EXPECT_EQ(axis->Fill(nullptr)->Get_FillStyleType(), TFillStyleType::NoFill);
  EXPECT_EQ(axis->FillLine(nullptr)->Get_Fill()->Get_FillStyleType(), TFillStyleType::NoFill);
  EXPECT_EQ(axis->ObjectContextAxis(nullptr), TObjectOptContextAxis::MajorGridLines);
  const IObjectProperties props = axis->ObjProps(nullptr);
  ASSERT_TRUE(props);
  EXPECT_TRUE(props->FEffectStyle) << "the scene";
  EXPECT_TRUE(props->_XlsxSpPrKept.empty());
  // Only the element is read: only automatic colours where it has none.
  auto empty = Stream(0, std::string("<a:spPr ") + DrawingNs + "/>");
  EXPECT_FALSE(empty->Fill(nullptr));
  EXPECT_TRUE(empty->HasAutoFillColors(nullptr));
  EXPECT_TRUE(empty->HasAutoLineColors(nullptr));
  EXPECT_TRUE(traced.Messages.empty());

  // XML cut short, or no XML at all: nothing is read, the binary formats
  // stay in use, and the bytes are those read.
  for (const std::string& bad : {excel.substr(0, excel.size() / 2), std::string("   "), std::string("<a:spPr")}) {
    SCOPED_TRACE(bad);
    TTraced badTrace;
    auto record = Stream(0, bad);
    const TBytes before = record->Data;
    EXPECT_FALSE(record->Fill(nullptr));
    EXPECT_FALSE(record->FillLine(nullptr));
    EXPECT_FALSE(record->ObjProps(nullptr));
    EXPECT_TRUE(record->HasAutoFillColors(nullptr));
    EXPECT_EQ(record->Data, before);
    for (const UString& message : badTrace.Messages) EXPECT_NE(message.find(u"kept unread"), UString::npos);
  }
}

} }  // namespace
}  // namespace dedodiv
