// The format records of BIFF8 charts: the LINEFORMAT and CHARTFORMAT bytes
// normalised at load, line widths and dashes, the checksum against its
// table values and an independent Python version
// (tests/fixtures/drawing_crc_python.txt), DrawingML properties read on
// first use, GELFRAME property tables across records, frame options, and
// every typed record refusing data too short for its fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_series.h"
#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/drawing/blip.h"
#include "spreadsheet/drawing/shape_styles.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/records/records_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;
using testing_support::TStream;

template <class T>
std::unique_ptr<T> Make(uint16_t id, TBytes data) {
  std::unique_ptr<TContinueRecord> chain;
  std::unique_ptr<TBaseRecord> record = CreateChartRecord(id, std::move(data), chain, nullptr, nullptr);
  T* typed = dynamic_cast<T*>(record.get());
  EXPECT_NE(typed, nullptr) << "id " << id;
  record.release();
  return std::unique_ptr<T>(typed);
}

TBytes LineFormat(uint32_t color, uint16_t style, uint16_t weight, uint16_t flags, uint16_t palette) {
  return Cat({Word(uint16_t(color)), Word(uint16_t(color >> 16)), Word(style), Word(weight), Word(flags),
              Word(palette)});
}

TEST(ChartFormatRecords, LineAndChartFormatsAreNormalisedAtLoadAndSavedSo) {
  struct TCase {
    const char* What;
    uint16_t Id;
    TBytes Read, Kept;
  };
  TBytes chartFormat(16, 0xAA);
  chartFormat = Cat({chartFormat, Word(0xFFFF), Word(3)});
  const TCase cases[] = {
      {"automatic colour with palette 8", 0x1007, LineFormat(0x112233, 0, 0, 0x0008, 8),
       LineFormat(0x112233, 0, 0, 0x0008, 77)},
      {"palette 77 without the flag", 0x1007, LineFormat(0x112233, 1, 1, 0x0001, 77),
       LineFormat(0x112233, 1, 1, 0x0009, 77)},
      {"neither", 0x1007, LineFormat(0x112233, 2, 2, 0x0004, 23), LineFormat(0x112233, 2, 2, 0x0004, 23)},
      {"a short line format stays as read", 0x1007, TBytes{1, 2, 3}, TBytes{1, 2, 3}},
      {"chart format flags 0xFFFF and reserved 0xAA", 0x1014, chartFormat,
       Cat({TBytes(16, 0), Word(0x0001), Word(3)})},
      {"a short chart format stays as read", 0x1014, TBytes(10, 0xAA), TBytes(10, 0xAA)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::unique_ptr<TContinueRecord> chain;
    std::unique_ptr<TBaseRecord> record = CreateChartRecord(c.Id, c.Read, chain, nullptr, nullptr);
    EXPECT_EQ(static_cast<TxBaseRecord&>(*record).Data, c.Kept);
    // Copies keep the normalised bytes.
    auto* chart = static_cast<TChartBaseRecord*>(record.get());
    EXPECT_EQ(chart->CopyTo(nullptr, nullptr)->Data, c.Kept);
  }

  // Through a whole workbook: the chart substream comes back normalised.
  testing_support::TStream part;
  part.Rec(0x1001, Word(0)).Rec(0x1002, TBytes(16, 0)).Rec(0x1033);
  part.Rec(0x1007, LineFormat(0, 5, 0xFFFF, 0, 77)).Rec(0x1014, chartFormat).Rec(0x1034);
  testing_support::TStream book;
  book.Rec(Xlr::BOF, Bof(0x0005));
  for (int i = 0; i < 5; ++i)
    book.Rec(Xlr::FONT, TBytes{200, 0, 0, 0, 0xFF, 0x7F, 0x90, 1, 0, 0, 0, 0, 0, 0, 1, 0, 'A'});
  book.Rec(Xlr::BOUNDSHEET, BoundSheet("Data")).Rec(Xlr::BOUNDSHEET, BoundSheet("Chart1", 0, 2)).Rec(Xlr::EOF_);
  book.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_);
  book.Rec(Xlr::BOF, Bof(0x0020)).Append(part).Rec(Xlr::EOF_);
  std::unique_ptr<TWorkbook> loaded = Load(book.Bytes);
  const std::vector<uint8_t> saved = Save(*loaded);
  const auto contains = [&](const TBytes& bytes) {
    return std::search(saved.begin(), saved.end(), bytes.begin(), bytes.end()) != saved.end();
  };
  EXPECT_TRUE(contains(LineFormat(0, 5, 0xFFFF, 0x0008, 77)));
  EXPECT_TRUE(contains(Cat({TBytes(16, 0), Word(0x0001), Word(3)})));
}

TEST(ChartFormatRecords, LineWidthsDashesAndLines) {
  struct TCase {
    uint16_t Style, Weight;
    int32_t Emu;
    TLineDashing Dashing;
    bool HasLine;
  };
  const TCase cases[] = {
      {0, 0xFFFF, 3175, TLineDashing::Solid, true},     {1, 0, 12700, TLineDashing::LongDashGEL, true},
      {2, 1, 25400, TLineDashing::DashSys, true},       {3, 2, 38100, TLineDashing::LongDashDotGEL, true},
      {4, 5, 12700, TLineDashing::LongDashDotDotGEL, true}, {5, 0, 12700, TLineDashing::Solid, false},
      {7, 0, 12700, TLineDashing::Solid, true},         {42, 0, 12700, TLineDashing::Solid, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Style);
    auto line = Make<TChartLineFormatRecord>(0x1007, LineFormat(0x00302010, c.Style, c.Weight, 0x0001, 8));
    EXPECT_EQ(line->Get_Weight(), c.Emu);
    IChartLineOptions options = line->GetLineFormat();
    const IShapeLine& shape = options->Get_Line();
    EXPECT_EQ(shape->Get_HasLine(), c.HasLine);
    EXPECT_EQ(shape->Get_LineStyle()->Get_Width().Value(), c.Emu);
    EXPECT_EQ(shape->Get_LineStyle()->Get_Dashing().Value(), c.Dashing);
    auto* solid = dynamic_cast<TSolidFill*>(shape->Get_LineStyle()->Get_Fill().get());
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->Get_Color(), TDrawingColor::FromRgb(0x10, 0x20, 0x30));
    IChartSeriesLineOptions series = line->GetSeriesLineFormat();
    EXPECT_TRUE(series->Get_AutomaticColors());
  }

  // The border of a marker: a solid narrow line of its foreground colour.
  TBytes marker = Cat({Word(0x2010), Word(0xFF30), Word(0x4050), Word(0x0060), Word(2), Word(0x0030), Word(8),
                       Word(9), Word(140), Word(1)});
  auto markerFormat = Make<TChartMarkerFormatRecord>(0x1009, marker);
  EXPECT_EQ(markerFormat->Get_ForeColor(), 0x302010);
  EXPECT_EQ(markerFormat->Get_BackColor(), 0x604050);
  EXPECT_EQ(markerFormat->Get_MarkerSize(), 140) << "the low 16 bits of the size";
  const ILineStylePtr border = markerFormat->GetLineOptions()->Get_Line()->Get_LineStyle();
  EXPECT_EQ(border->Get_Width().Value(), 12700);
  EXPECT_EQ(border->Get_Dashing().Value(), TLineDashing::Solid);
}

TEST(ChartFormatRecords, TheChecksumOfShapeProperties) {
  const uint32_t* cache = TDrawingCRC::Cache();
  EXPECT_EQ(cache[1], 0xAFu);
  EXPECT_EQ(cache[2], 0x15Eu);
  EXPECT_EQ(cache[255], 0x6565u);
  EXPECT_EQ(TDrawingCRC::CRC(0, {}), 0u);

  std::ifstream f(std::string(MARKVANE_FIXTURES) + "/drawing_crc_python.txt");
  ASSERT_TRUE(f) << "drawing_crc_python.txt is missing";
  int lines = 0;
  for (std::string line; std::getline(f, line); ++lines) {
    std::istringstream fields(line);
    std::string initial, hex, expected;
    fields >> initial >> hex >> expected;
    TBytes bytes;
    if (hex != "-")
      for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    EXPECT_EQ(TDrawingCRC::CRC(uint32_t(std::stoul(initial, nullptr, 16)), bytes), std::stoul(expected, nullptr, 16))
        << line.substr(0, 40);
  }
  EXPECT_GT(lines, 0);

  // What the checksum covers, and the record's test of it.
  auto line = Make<TChartLineFormatRecord>(0x1007, LineFormat(0x00CCBBAA, 3, 0xFFFF, 0x0001, 12));
  auto area = Make<TChartAreaFormatRecord>(
      0x100A, Cat({Word(0x2211), Word(0x0033), Word(0x5544), Word(0x0066), Word(1), Word(0), Word(8), Word(9)}));
  const TBytes lineOnly = TChartShapePropsStreamRecord::CheckSumData(*line, nullptr, false);
  EXPECT_EQ(lineOnly, (TBytes{12, 3, 0, 1, 0xAA, 0xBB, 0xCC, 0}));
  const TBytes withArea = TChartShapePropsStreamRecord::CheckSumData(*line, area.get(), false);
  EXPECT_EQ(withArea, Cat({lineOnly, TBytes{0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0, 1}}));
  EXPECT_EQ(TChartShapePropsStreamRecord::CheckSumData(*line, area.get(), true), lineOnly) << "a GELFRAME beside it";
  const uint32_t crc = TDrawingCRC::CRC(0, withArea);
  auto props = Make<TChartShapePropsStreamRecord>(
      0x08A4, Cat({TBytes(12, 0), Word(0), Word(0), Word(uint16_t(crc)), Word(uint16_t(crc >> 16)), TBytes(4, 0)}));
  EXPECT_TRUE(props->CheckCRC(withArea));
  EXPECT_FALSE(props->CheckCRC(lineOnly));
}

// A stand-in for the DrawingML reader: a solid red fill and a 2 pt line of
// the colour the XML's first byte names ('n' for no line fill), counting
// the bytes it was given.
size_t GivenXml = 0;
IObjectProperties FakeSpPr(std::span<const uint8_t> xml, TDrawingWorkbook*) {
  GivenXml = xml.size();
  if (!xml.empty() && xml[0] == 'x') throw EDedoDivException(u"bad xml");
  auto props = std::make_shared<TObjectProperties>();
  IFillStylePtr lineFill = !xml.empty() && xml[0] == 'n' ? TNoFill_Create()
                                                         : TSolidFill_Create(TDrawingColor::FromRgb(0, 0, 255));
  props->Set_ShapeBorder(TShapeLine_Create(true, TLineStyle_Create(lineFill, NullableInt32(25400))));
  IFillStylePtr fill = !xml.empty() && xml[0] == 'p'
                           ? IFillStylePtr(TBlipFill_Create(96, false, nullptr, {}, nullptr))
                           : TSolidFill_Create(TDrawingColor::FromRgb(255, 0, 0));
  props->Set_ShapeFill(TShapeFill_Create(true, fill));
  return props;
}

TBytes ShapeProps(uint16_t context, const std::string& xml, uint32_t storedLength) {
  return Cat({TBytes(12, 0), Word(context), Word(0), TBytes(4, 0), Word(uint16_t(storedLength)),
              Word(uint16_t(storedLength >> 16)), TBytes(xml.begin(), xml.end())});
}

// Installs a reader for the scope and puts back the one installed before
// (the workbook object installs the library's own).
struct TReaderGuard {
  TChartShapePropsReader Previous = GetChartShapePropsReader();
  explicit TReaderGuard(TChartShapePropsReader reader) { SetChartShapePropsReader(reader); }
  ~TReaderGuard() { SetChartShapePropsReader(Previous); }
};

TEST(ChartFormatRecords, ShapePropertiesAreReadOnceFromTheBytesPresent) {
  // Too short for the XML, or for the context.
  auto twenty = Make<TChartShapePropsStreamRecord>(0x08A4, ShapeProps(1, "", 0));
  twenty->Data.resize(20);
  EXPECT_EQ(twenty->ObjectContextSeries(nullptr), TObjectOptContextSeries::Markers);
  EXPECT_TRUE(twenty->HasAutoFillColors(nullptr));
  EXPECT_TRUE(twenty->HasAutoLineColors(nullptr));
  EXPECT_FALSE(twenty->ObjProps(nullptr));
  auto twelve = Make<TChartShapePropsStreamRecord>(0x08A4, TBytes(12, 7));
  EXPECT_EQ(twelve->ObjectContextSeries(nullptr), TObjectOptContextSeries::Series);
  EXPECT_EQ(twelve->ObjectContextAxis(nullptr), TObjectOptContextAxis::Axis);
  EXPECT_EQ(twelve->ObjectContextOther(nullptr), TObjectOptContextOther::DropLines);
  EXPECT_FALSE(twelve->HasAutoFillColors(nullptr));

  // The context by the kind of parent.
  struct TContext {
    uint16_t Stored;
    TObjectOptContextSeries Series;
    TObjectOptContextAxis Axis;
    TObjectOptContextOther Other;
  };
  const TContext contexts[] = {
      {0, TObjectOptContextSeries::Series, TObjectOptContextAxis::Axis, TObjectOptContextOther::DropLines},
      {1, TObjectOptContextSeries::Markers, TObjectOptContextAxis::MajorGridLines, TObjectOptContextOther::HiLoLines},
      {2, TObjectOptContextSeries::Unknown, TObjectOptContextAxis::MinorGridLines,
       TObjectOptContextOther::LeaderLines},
      {3, TObjectOptContextSeries::Unknown, TObjectOptContextAxis::WallsOrFloors, TObjectOptContextOther::SeriesLines},
      {9, TObjectOptContextSeries::Unknown, TObjectOptContextAxis::Unknown, TObjectOptContextOther::Unknown},
  };
  for (const TContext& c : contexts) {
    auto record = Make<TChartShapePropsStreamRecord>(0x08A4, TBytes(Cat({TBytes(12, 0), Word(c.Stored), Word(0)})));
    EXPECT_EQ(record->ObjectContextSeries(nullptr), c.Series) << c.Stored;
    EXPECT_EQ(record->ObjectContextAxis(nullptr), c.Axis) << c.Stored;
    EXPECT_EQ(record->ObjectContextOther(nullptr), c.Other) << c.Stored;
  }

  // Without a DrawingML reader the XML cannot be read: the record says so
  // once and then answers as read, with automatic colours.
  const TBytes xml = ShapeProps(0, "<c:spPr/>", 9);
  auto unread = Make<TChartShapePropsStreamRecord>(0x08A4, xml);
  {
    TReaderGuard none(nullptr);
    EXPECT_EQ(XlsErrorOf([&] { unread->Fill(nullptr); }), TXlsErr::ErrNotImplemented);
  }
  EXPECT_TRUE(unread->Parsed());
  EXPECT_FALSE(unread->Fill(nullptr));
  EXPECT_TRUE(unread->HasAutoFillColors(nullptr));

  TReaderGuard guard(&FakeSpPr);
  // A stored length past the bytes present reads what is there; the bytes
  // stay as read.
  auto longer = Make<TChartShapePropsStreamRecord>(0x08A4, ShapeProps(0, "<c:spPr/>", 0x10000 + 500));
  EXPECT_EQ(longer->Fill(nullptr)->Get_FillStyleType(), TFillStyleType::Solid);
  EXPECT_EQ(GivenXml, 9u);
  EXPECT_FALSE(longer->HasAutoFillColors(nullptr));
  EXPECT_EQ(longer->Data, ShapeProps(0, "<c:spPr/>", 0x10000 + 500));
  auto shorter = Make<TChartShapePropsStreamRecord>(0x08A4, ShapeProps(0, "<c:spPr/>", 4));
  shorter->Parse(nullptr);
  EXPECT_EQ(GivenXml, 4u);
  // A reader that fails leaves the record read, with automatic colours.
  auto bad = Make<TChartShapePropsStreamRecord>(0x08A4, ShapeProps(0, "xxxxxx", 6));
  EXPECT_THROW(bad->Parse(nullptr), EDedoDivException);
  EXPECT_TRUE(bad->Parsed());
  EXPECT_TRUE(bad->HasAutoLineColors(nullptr));
  // A copy keeps what was read and shares it.
  std::unique_ptr<TChartBaseRecord> copy = longer->CopyTo(nullptr, nullptr);
  auto& copied = dynamic_cast<TChartShapePropsStreamRecord&>(*copy);
  EXPECT_TRUE(copied.Parsed());
  EXPECT_EQ(copied.ObjProps(nullptr), longer->ObjProps(nullptr));
}

TEST(ChartFormatRecords, FramesTakeTheLastWordOfTheirChildren) {
  TReaderGuard guard(&FakeSpPr);
  const TBytes area = Cat({Word(0x00FF), Word(0), Word(0), Word(0), Word(1), Word(0x0002), Word(8), Word(9)});
  struct TCase {
    const char* What;
    std::vector<std::pair<uint16_t, TBytes>> Children;
    bool DefaultLine;
    // The line's width (0: none held), the fill's kind (-1: none), corners, xlsx mode.
    int32_t LineWidth;
    int32_t FillKind;
    bool Corners, Xlsx;
  };
  const TCase cases[] = {
      {"no children", {}, true, 0, -1, false, false},
      {"legacy line and area", {{0x1007, LineFormat(0, 0, 1, 0, 8)}, {0x100A, area}}, false, 25400,
       int32_t(TFillStyleType::Solid), true, false},
      {"DrawingML after them wins", {{0x1007, LineFormat(0, 0, 2, 0, 8)}, {0x100A, area}, {0x08A4, ShapeProps(0, "s", 1)}},
       false, 25400, int32_t(TFillStyleType::Solid), true, true},
      {"a DrawingML picture fill keeps the area", {{0x100A, area}, {0x08A4, ShapeProps(0, "p", 1)}}, false, 25400,
       int32_t(TFillStyleType::Solid), true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TChartRecordList list;
    for (const auto& [id, data] : c.Children) {
      std::unique_ptr<TContinueRecord> chain;
      list.Add(CreateChartRecord(id, data, chain, nullptr, nullptr));
    }
    IChartFrameOptions frame = TChartFrameRecord::GetFrameOptions(nullptr, &list, c.DefaultLine);
    if (c.LineWidth == 0)
      EXPECT_FALSE(frame->Get_LineOptions());
    else
      EXPECT_EQ(frame->Get_LineOptions()->Get_Line()->Get_LineStyle()->Get_Width().Value(), c.LineWidth);
    if (c.FillKind < 0)
      EXPECT_FALSE(frame->Get_FillOptions());
    else
      EXPECT_EQ(int32_t(frame->Get_FillOptions()->Get_Fill()->Get_FillStyle()->Get_FillStyleType()), c.FillKind);
    EXPECT_EQ(frame->Get_RoundedCorners(), c.Corners);
    EXPECT_EQ(frame->Get_XlsxMode(), c.Xlsx);
  }

  // A DrawingML line whose fill is empty draws no line.
  TChartRecordList list;
  std::unique_ptr<TContinueRecord> chain;
  list.Add(CreateChartRecord(0x08A4, ShapeProps(0, "n", 1), chain, nullptr, nullptr));
  EXPECT_FALSE(TChartFrameRecord::GetFrameOptions(nullptr, &list, true)->Get_LineOptions()->Get_Line()->Get_HasLine());
  // A drop bar without children has neither line nor fill.
  auto bar = Make<TChartDropBarRecord>(0x103D, Word(150));
  IChartFrameOptions barFrame = bar->GetFrame(nullptr);
  EXPECT_FALSE(barFrame->Get_LineOptions());
  EXPECT_FALSE(barFrame->Get_FillOptions());
}

// An Office Drawing property table (one fill colour) whose body of 12
// bytes is split after split bytes.
std::pair<TBytes, TBytes> GelFrame(size_t split, uint32_t bodyLength = 12) {
  const TBytes body = Cat({Word(0x0181), Word(0x00FF), Word(0), Word(0x01BF), Word(0x0010), Word(0x0010)});
  const TBytes head = Cat({Word(0x0023), Word(0xF00B), Word(uint16_t(bodyLength)), Word(uint16_t(bodyLength >> 16))});
  return {Cat({head, TBytes(body.begin(), body.begin() + long(split))}), TBytes(body.begin() + long(split), body.end())};
}

TEST(ChartFormatRecords, GelFramePropertyTablesAreReadAcrossRecordsAndNoFurther) {
  struct TCase {
    const char* What;
    size_t Split;
    bool Second;
    uint32_t BodyLength;
    int32_t EndIndex;  // -1: refused
  };
  const TCase cases[] = {
      {"whole in one record", 12, false, 12, 0},
      {"continued in the next record", 5, true, 12, 1},
      {"a length no record holds", 12, false, 0x7FFFFFF0, -1},
      {"a length past the next record", 5, true, 40, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const auto [first, rest] = GelFrame(c.Split, c.BodyLength);
    TChartRecordList list;
    std::unique_ptr<TContinueRecord> chain;
    list.Add(CreateChartRecord(0x1066, first, chain, nullptr, nullptr));
    if (c.Second) list.Add(CreateChartRecord(0x1066, rest, chain, nullptr, nullptr));
    list.Add(CreateChartRecord(0x1007, LineFormat(0, 0, 0, 0, 8), chain, nullptr, nullptr));
    auto& gel = dynamic_cast<TChartGelFrameRecord&>(*list.Item(0));
    int32_t index = 0;
    if (c.EndIndex < 0) {
      EXPECT_EQ(XlsErrorOf([&] { gel.ShapeProperties(list, index); }), TXlsErr::ErrLoadingEscher);
      continue;
    }
    std::unique_ptr<TEscherOPTRecord> opt = gel.ShapeProperties(list, index);
    EXPECT_EQ(index, c.EndIndex);
    EXPECT_EQ(opt->GetUInt(0x0181, 0), 0xFFu);
    EXPECT_EQ(opt->GetUInt(0x01BF, 0), 0x00100010u);
  }
}

TEST(ChartFormatRecords, SmallAccessors) {
  auto point = Make<TChartDataFormatRecord>(0x1006, Cat({Word(0xFFFF), Word(2), Word(3), Word(0)}));
  EXPECT_EQ(point->Get_PointNumber(), -1);
  point->Set_SeriesIndex(7);
  EXPECT_EQ(point->Data, Cat({Word(0xFFFF), Word(7), Word(3), Word(0)}));
  struct TErrBar {
    uint8_t Side;
    TChartErrorBarDirection Direction;
    TChartErrorBarBarType Type;
  };
  const TErrBar bars[] = {{1, TChartErrorBarDirection::Horizontal, TChartErrorBarBarType::Plus},
                          {2, TChartErrorBarDirection::Horizontal, TChartErrorBarBarType::Minus},
                          {3, TChartErrorBarDirection::Vertical, TChartErrorBarBarType::Plus},
                          {4, TChartErrorBarDirection::Vertical, TChartErrorBarBarType::Minus},
                          {9, TChartErrorBarDirection::Vertical, TChartErrorBarBarType::None}};
  for (const TErrBar& b : bars) {
    auto bar = Make<TChartSerAuxErrBarRecord>(
        0x105B, TBytes{b.Side, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0x14, 0x40, 0, 0});
    EXPECT_EQ(bar->Get_Direction(), b.Direction) << int(b.Side);
    EXPECT_EQ(bar->Get_BarType(), b.Type) << int(b.Side);
    EXPECT_EQ(bar->Get_ErrorType(), TChartErrorBarErrorType::FixedValue);
    EXPECT_TRUE(bar->Get_IsTShaped());
    EXPECT_EQ(bar->Get_NumValue(), 5.0);
  }
  auto area = Make<TChartAreaFormatRecord>(0x100A, Cat({TBytes(10, 0), Word(0x0002), TBytes(4, 0)}));
  EXPECT_TRUE(area->Get_FrameRoundedCorners());
}

// Every typed record refuses data too short for the field asked.
TEST(ChartTypedRecords, FieldsPastTheBytesPresentAreRefused) {
  struct TCase {
    uint16_t Id;
    std::function<void(TBaseRecord&)> Ask;
  };
  const TCase cases[] = {
      {0x1007, [](TBaseRecord& r) { dynamic_cast<TChartLineFormatRecord&>(r).GetLineFormat(); }},
      {0x100A, [](TBaseRecord& r) { dynamic_cast<TChartAreaFormatRecord&>(r).Get_FrameRoundedCorners(); }},
      {0x1032, [](TBaseRecord& r) { dynamic_cast<TChartFrameRecord&>(r).OptionFlags(); }},
      {0x1066, [](TBaseRecord& r) {
         int32_t index = 0;
         TChartRecordList list;
         dynamic_cast<TChartGelFrameRecord&>(r).ShapeProperties(list, index);
       }},
      {0x08A4, [](TBaseRecord& r) { dynamic_cast<TChartShapePropsStreamRecord&>(r).CheckCRC({}); }},
      {0x1009, [](TBaseRecord& r) { dynamic_cast<TChartMarkerFormatRecord&>(r).Get_MarkerSize(); }},
      {0x100B, [](TBaseRecord& r) { dynamic_cast<TChartPieFormatRecord&>(r).Get_PercentSliceDistance(); }},
      {0x105D, [](TBaseRecord& r) { dynamic_cast<TChartSerFmtRecord&>(r).Get_Flags(); }},
      {0x1006, [](TBaseRecord& r) { dynamic_cast<TChartDataFormatRecord&>(r).Set_SeriesIndex(1); }},
      {0x105B, [](TBaseRecord& r) { dynamic_cast<TChartSerAuxErrBarRecord&>(r).Get_NumValue(); }},
      {0x104F, [](TBaseRecord& r) { dynamic_cast<TChartPosRecord&>(r).GetPlotAreaRectangle(); }},
      {0x1026, [](TBaseRecord& r) { dynamic_cast<TChartFontXRecord&>(r).Get_FontIndex(); }},
      {0x1027, [](TBaseRecord& r) { dynamic_cast<TChartObjectLinkRecord&>(r).Get_DataPointIndex(); }},
      {0x1050, [](TBaseRecord& r) { dynamic_cast<TChartALRunsRecord&>(r).RunCount(); }},
      {0x1043, [](TBaseRecord& r) { dynamic_cast<TChartLegendXnRecord&>(r).Get_EntryFormatted(); }},
      {0x104A, [](TBaseRecord& r) { dynamic_cast<TChartSerParentRecord&>(r).ParentSeries(); }},
      {0x1024, [](TBaseRecord& r) { dynamic_cast<TChartDefaultTextRecord&>(r).Get_AppliesTo(); }},
      {0x1064, [](TBaseRecord& r) { dynamic_cast<TChartPlotGrowthRecord&>(r).Get_YScaling(); }},
      {0x1041, [](TBaseRecord& r) { dynamic_cast<TChartAxisParentRecord&>(r).Get_RectAsCalculatedByExcel(); }},
      {0x101D, [](TBaseRecord& r) { dynamic_cast<TChartAxisRecord&>(r).Get_AxisType(); }},
      {0x1062, [](TBaseRecord& r) { dynamic_cast<TChartAxcExtRecord&>(r).Get_AxisOptions(); }},
      {0x101F, [](TBaseRecord& r) { dynamic_cast<TChartValueRangeRecord&>(r).Get_CrossValue(); }},
      {0x101E, [](TBaseRecord& r) { dynamic_cast<TChartTickRecord&>(r).Get_Rotation(); }},
      {0x1020, [](TBaseRecord& r) { dynamic_cast<TChartCatSerRangeRecord&>(r).Get_Flags(); }},
      {0x1021, [](TBaseRecord& r) { dynamic_cast<TChartAxisLineFormatRecord&>(r).Get_AxisType(); }},
      {0x104E, [](TBaseRecord& r) { dynamic_cast<TChartIFmtRecord&>(r).Get_FormatIndex(); }},
      {0x101C, [](TBaseRecord& r) { dynamic_cast<TChartChartLineRecord&>(r).Get_HasSeriesLines(); }},
      {0x103D, [](TBaseRecord& r) { dynamic_cast<TChartDropBarRecord&>(r).Get_GapWidth(); }},
      {0x1014, [](TBaseRecord& r) { dynamic_cast<TChartChartFormatRecord&>(r).Get_ZOrder(); }},
      {0x101A, [](TBaseRecord& r) { dynamic_cast<TChartAreaRecord&>(r).Get_Flags(); }},
      {0x1017, [](TBaseRecord& r) { dynamic_cast<TChartBarRecord&>(r).Get_Flags(); }},
      {0x1018, [](TBaseRecord& r) { dynamic_cast<TChartLineRecord&>(r).Get_Flags(); }},
      {0x1019, [](TBaseRecord& r) { dynamic_cast<TChartPieRecord&>(r).Get_Flags(); }},
      {0x101B, [](TBaseRecord& r) { dynamic_cast<TChartScatterRecord&>(r).Get_Flags(); }},
      {0x103A, [](TBaseRecord& r) { dynamic_cast<TChart3DRecord&>(r).Get_OptionFlags(); }},
      {0x1015, [](TBaseRecord& r) { dynamic_cast<TChartLegendRecord&>(r).GetOldLegendType(); }},
      {0x1044, [](TBaseRecord& r) { dynamic_cast<TChartShtPropsRecord&>(r).Get_PlotEmptyCells(); }},
      {0x1025, [](TBaseRecord& r) { dynamic_cast<TChartTextRecord&>(r).GetTextOptions(nullptr, 1.0); }},
      {0x1060, [](TBaseRecord& r) { dynamic_cast<TChartFBIRecord&>(r).Set_FontId(1); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    std::unique_ptr<TContinueRecord> chain;
    // One byte short of the field asked (each asks its last field).
    for (const TBytes& data : {TBytes{}, TBytes(1, 0xFF)}) {
      std::unique_ptr<TBaseRecord> record = CreateChartRecord(c.Id, data, chain, nullptr, nullptr);
      EXPECT_EQ(XlsErrorOf([&] { c.Ask(*record); }), TXlsErr::ErrExcelInvalid);
    }
  }
}

} }  // namespace
}  // namespace dedodiv
