// Position, font, link, label, axis, chart-group and text records of BIFF8
// charts: their fields, the public text options and data labels a TEXT
// record gives, and the fonts and number formats that FONTX, ALRUNS, IFMT
// and FBI name when a chart goes into another workbook.

#include <gtest/gtest.h>

#include <algorithm>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/chart/chart_axis_records.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_group_records.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_text_records.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/model/biff_stream_builder.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/formula_contents.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace testing_support;
using testing_support::TStream;

std::unique_ptr<TBaseRecord> Rec(uint16_t id, const TBytes& data) {
  std::unique_ptr<TContinueRecord> chain;
  return CreateChartRecord(id, data, chain, nullptr, nullptr);
}

template <class T>
std::unique_ptr<T> Make(uint16_t id, const TBytes& data) {
  std::unique_ptr<TBaseRecord> record = Rec(id, data);
  T* typed = dynamic_cast<T*>(record.get());
  EXPECT_NE(typed, nullptr) << "id " << id;
  record.release();
  return std::unique_ptr<T>(typed);
}

// Gives the record children: BEGIN, the records, END.
void Children(TChartBaseRecord& parent, std::vector<std::unique_ptr<TBaseRecord>> records) {
  auto list = std::make_unique<TChartRecordList>();
  list->Add(Rec(0x1033, {}));
  for (auto& r : records) list->Add(std::move(r));
  list->Add(Rec(0x1034, {}));
  parent.CreateChildren(std::move(list));
}

template <class... R>
std::vector<std::unique_ptr<TBaseRecord>> List(R&&... records) {
  std::vector<std::unique_ptr<TBaseRecord>> out;
  (out.push_back(std::forward<R>(records)), ...);
  return out;
}

TZozFont Named(const char16_t* name, int32_t size20 = 200) {
  TZozFont f = TZozFont::Create();
  f.FName = name;
  f.FSize20 = size20;
  return f;
}

// A workbook object with fonts "F0" .. "F<n-1>" (index 4 skipped).
struct TFontBook {
  DAziZada Xls;
  explicit TFontBook(int32_t count) {
    Xls.NewFile(1);
    for (int32_t i = 0; i < count; ++i) {
      if (i < Xls.Get_FontCount())
        Xls.SetFont(TFontRecordList::ExternalIndex(i), Named(Name(i).c_str()));
      else
        Xls.AddFont(Named(Name(i).c_str()));
    }
  }
  int32_t FontCount() const { return Xls.Get_FontCount(); }
  static std::u16string Name(int32_t position) { return u"F" + std::u16string(1, char16_t(u'0' + position)); }
};

TEST(ChartLabelRecords, PositionsLinksAndLegendEntries) {
  auto pos = Make<TChartPosRecord>(
      0x104F, Cat({Word(2), Word(2), Word(uint16_t(-10)), Word(0), Word(400), Word(0), Word(4000), Word(0), Word(2000),
                   Word(0)}));
  const TChartRelativeRectangle rect = pos->GetPlotAreaRectangle();
  EXPECT_DOUBLE_EQ(rect.FX1, -0.0025);
  EXPECT_DOUBLE_EQ(rect.FY1, 0.1);
  EXPECT_DOUBLE_EQ(rect.FX2, 1.0);
  EXPECT_DOUBLE_EQ(rect.FY2, 0.5);
  EXPECT_EQ(rect.FXMode, TChartLayoutMode::Edge);
  EXPECT_EQ(rect.FWidthMode, TChartLayoutMode::Factor);
  const TXlsChartLabelPosition label = pos->GetLabelRectangle();
  EXPECT_FALSE(label.FPointIs0to4000);
  EXPECT_EQ(label.FPoint.X, -10);

  // Only the low 16 bits of the axis group's fields count.
  auto parent = Make<TChartAxisParentRecord>(
      0x1041, Cat({Word(1), Word(5), Word(1), Word(0xFFF6), Word(0), Word(2000), Word(7), Word(4000), Word(0)}));
  const TChartRelativeRectangle group = parent->Get_RectAsCalculatedByExcel();
  EXPECT_DOUBLE_EQ(group.FX1, 5 / 4000.0);
  EXPECT_DOUBLE_EQ(group.FY1, -10 / 4000.0);
  EXPECT_DOUBLE_EQ(group.FX2, 0.5);
  EXPECT_DOUBLE_EQ(group.FY2, 1.0);
  EXPECT_EQ(parent->Get_Index(), 1);

  auto link = Make<TChartObjectLinkRecord>(0x1027, Cat({Word(4), Word(3), Word(0xFFFF)}));
  EXPECT_EQ(link->Get_DataPointIndex(), -1);
  EXPECT_EQ(link->Get_SeriesIndex(), 3);

  // A legend entry formatted by its last TEXT child, or without one.
  auto entry = Make<TChartLegendXnRecord>(0x1043, Cat({Word(0xFFFF), Word(3)}));
  EXPECT_EQ(entry->Get_SeriesId(), -1);
  std::unique_ptr<TLegendEntryOptions> plain = entry->GetLegendOptions(nullptr, 1.0);
  EXPECT_TRUE(plain->FEntryDeleted);
  EXPECT_FALSE(plain->FTextFormat);
  TBytes text(32, 0);
  text[0] = 3;
  Children(*entry, List(Rec(0x1025, TBytes(32, 0)), Rec(0x1025, text)));
  std::unique_ptr<TLegendEntryOptions> formatted = entry->GetLegendOptions(nullptr, 1.0);
  ASSERT_TRUE(formatted->FTextFormat);
  EXPECT_EQ(formatted->FTextFormat->Get_HAlign(), THZozAlignment::right);

  auto growth = Make<TChartPlotGrowthRecord>(0x1064, Cat({Word(0), Word(1), Word(0x8000), Word(1)}));
  EXPECT_EQ(growth->Get_YScaling(), 0x18000);
}

TEST(ChartLabelRecords, DataLabelContents) {
  struct TCase {
    TBytes Data;
    bool Values, Names;
    std::u16string Separator;
  };
  const TBytes head(12, 0);
  const TCase cases[] = {
      {head, false, false, u""},
      {Cat({head, Word(0x05)}), true, true, u""},
      {Cat({head, Word(0x05), Word(0)}), true, true, u""},
      {Cat({head, Word(0x04), Word(2), TBytes{0}, TBytes{';', ' '}}), true, false, u"; "},
      {Cat({head, Word(0x01), Word(1), TBytes{1}, Word(0x2192)}), false, true, u"\u2192"},
  };
  for (const TCase& c : cases) {
    auto contents = Make<TChartDataLabExtContentsRecord>(0x086B, c.Data);
    EXPECT_EQ(contents->Get_ShowValues(), c.Values) << c.Data.size();
    EXPECT_EQ(contents->Get_ShowSeriesName(), c.Names) << c.Data.size();
    EXPECT_EQ(contents->Get_Separator(), c.Separator) << c.Data.size();
  }
  // A separator whose count runs past the bytes present is refused.
  auto broken = Make<TChartDataLabExtContentsRecord>(0x086B, Cat({head, Word(0), Word(9), TBytes{0, 'a'}}));
  EXPECT_EQ(XlsErrorOf([&] { broken->Get_Separator(); }), TXlsErr::ErrExcelInvalid);
}

TEST(ChartLabelRecords, FontsOfTextsAndRuns) {
  TFontBook book(8);
  const int32_t count = book.FontCount();
  ASSERT_EQ(count, 8);
  struct TCase {
    int32_t Index;
    std::u16string Font;
  };
  // FontCount is accepted (the list's last font); beyond it, font 0.
  const TCase cases[] = {{0, u"F0"}, {3, u"F3"}, {5, u"F4"}, {count, u"F7"}, {count + 1, u"F0"}, {400, u"F0"}};
  for (const TCase& c : cases) {
    auto fontx = Make<TChartFontXRecord>(0x1026, Word(uint16_t(c.Index)));
    const TZozChartFont font = fontx->GetFont(&book.Xls, 2.0);
    EXPECT_EQ(font.FFont.FName, c.Font) << c.Index;
    EXPECT_EQ(font.FScale, 1.0);
  }

  struct TRuns {
    const char* What;
    TBytes Data;
    std::vector<std::pair<int32_t, std::u16string>> Runs;
  };
  const TRuns runs[] = {
      {"no runs", Word(0), {}},
      {"two runs", Cat({Word(2), Word(0), Word(6), Word(3), Word(2)}), {{0, u"F5"}, {3, u"F2"}}},
      {"a font naming no font", Cat({Word(1), Word(4), Word(300)}), {{4, u"F0"}}},
      {"a count past the runs held", Cat({Word(0xFFFF), Word(1), Word(1), Word(9)}), {{1, u"F1"}}},
  };
  for (const TRuns& r : runs) {
    SCOPED_TRACE(r.What);
    auto alruns = Make<TChartALRunsRecord>(0x1050, r.Data);
    const std::vector<TRTFRun> got = alruns->Runs(&book.Xls);
    ASSERT_EQ(got.size(), r.Runs.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].FirstChar, r.Runs[i].first);
      EXPECT_EQ(got[i].Font.FName, r.Runs[i].second);
    }
  }
}

// Two workbooks whose fonts differ: the source has "A" at every position
// and "Src5", "Src9" at list positions 4 and 8 (indexes 5 and 9); the
// destination has its own fonts and one custom number format.
struct TTwoBooks {
  std::unique_ptr<TWorkbook> Source, Dest;
  TTwoBooks() {
    Source = Load(Book({u"A", u"A", u"A", u"A", u"Src5", u"A", u"A", u"A", u"Src9"}));
    Dest = Load(Book({u"D0", u"D1", u"D2", u"D3", u"D5"}));
  }
  static std::vector<uint8_t> Book(const std::vector<std::u16string>& fonts) {
    testing_support::TStream st;
    st.Rec(Xlr::BOF, Bof(0x0005));
    for (const std::u16string& name : fonts) {
      TBytes font{200, 0, 0, 0, 0xFF, 0x7F, 0x90, 1, 0, 0, 0, 0, 0, 0, uint8_t(name.size()), 0};
      for (char16_t ch : name) font.push_back(uint8_t(ch));
      st.Rec(Xlr::FONT, font);
    }
    st.Rec(Xlr::BOUNDSHEET, BoundSheet("Data")).Rec(Xlr::EOF_);
    st.Rec(Xlr::BOF, Bof(0x0010)).Rec(Xlr::EOF_);
    return st.Bytes;
  }
  TSheetInfo Info() { return TSheetInfo(0, 0, 0, &Source->Globals(), &Dest->Globals(), nullptr, nullptr, false); }
  TZozFont DestFont(int32_t index) { return Dest->Globals().Fonts->GetFont(index); }
};

TEST(ChartLabelRecords, FontsFollowAChartIntoAnotherWorkbook) {
  TTwoBooks books;
  TSheetInfo info = books.Info();
  TChartRecordList cache;

  auto alruns = Make<TChartALRunsRecord>(0x1050, Cat({Word(2), Word(0), Word(5), Word(4), Word(9)}));
  const TBytes before = alruns->Data;
  std::unique_ptr<TChartBaseRecord> runsCopy = alruns->CopyTo(cache.GetCache(), &info);
  EXPECT_EQ(alruns->Data, before) << "the source chart is unchanged";
  EXPECT_EQ(books.DestFont(runsCopy->GetWord(4)).FName, u"Src5");
  EXPECT_EQ(books.DestFont(runsCopy->GetWord(8)).FName, u"Src9");
  EXPECT_EQ(runsCopy->GetWord(2), 0);
  EXPECT_EQ(runsCopy->GetWord(6), 4) << "character positions stay";

  auto fontx = Make<TChartFontXRecord>(0x1026, Word(9));
  std::unique_ptr<TChartBaseRecord> fontCopy = fontx->CopyTo(cache.GetCache(), &info);
  EXPECT_EQ(books.DestFont(fontCopy->GetWord(0)).FName, u"Src9");
  EXPECT_EQ(fontCopy->GetWord(0), runsCopy->GetWord(8)) << "an equal font is found, not added again";

  // An index naming no font stands for font 0; a run table cut inside its
  // last index stops there.
  auto cut = Make<TChartALRunsRecord>(0x1050, Cat({Word(2), Word(0), Word(200), Word(1), TBytes{9}}));
  std::unique_ptr<TChartBaseRecord> cutCopy = cut->CopyTo(cache.GetCache(), &info);
  EXPECT_EQ(books.DestFont(cutCopy->GetWord(4)), books.Source->Globals().Fonts->GetFont(0));
  EXPECT_EQ(cutCopy->Data.back(), 9);

  // Within one workbook reusable fonts keep their index.
  TSheetInfo same(0, 0, 0, &books.Source->Globals(), &books.Source->Globals(), nullptr, nullptr, false);
  EXPECT_EQ(alruns->CopyTo(cache.GetCache(), &same)->Data, before);
  EXPECT_EQ(fontx->CopyTo(cache.GetCache(), nullptr)->Data, Word(9));
}

TEST(ChartAxisRecords, FieldsAndNumberFormatsOfCopies) {
  auto tick = Make<TChartTickRecord>(0x101E, Cat({TBytes{2, 1, 3, 1, 10, 20, 30, 0}, TBytes(20, 0), Word(45)}));
  EXPECT_EQ(TChartBaseRecord::ColorFromLong(tick->Get_LabelColor()), TUIColor::FromArgb(255, 10, 20, 30));
  EXPECT_EQ(tick->Get_Rotation(), 45);
  EXPECT_EQ(tick->Get_LabelPosition(), 3);
  for (uint16_t kind : {0, 1, 2, 3}) {
    auto line = Make<TChartChartLineRecord>(0x101C, Word(kind));
    EXPECT_EQ(line->Get_HasDropLines(), kind == 0);
    EXPECT_EQ(line->Get_HasHiLoLines(), kind == 1);
    EXPECT_EQ(line->Get_HasSeriesLines(), kind == 2);
  }
  TBytes range(40, 0);
  range[22] = 0x10;  // major unit 4.0
  range[23] = 0x40;
  auto values = Make<TChartValueRangeRecord>(0x101F, Cat({range, Word(0x1F1F)}));
  EXPECT_EQ(values->Get_Major(), 4.0);
  EXPECT_EQ(values->Get_AxisOptions() & 0xFF, 0x1F) << "bits above 7 are no option";

  TTwoBooks books;
  const int32_t custom = books.Source->Globals().Formats->AddFormat(u"0.0\" pts\"");
  auto ifmt = Make<TChartIFmtRecord>(0x104E, Word(uint16_t(custom)));
  TChartRecordList cache;
  TSheetInfo info = books.Info();
  std::unique_ptr<TChartBaseRecord> copy = ifmt->CopyTo(cache.GetCache(), &info);
  EXPECT_EQ(books.Dest->Globals().Formats->Format(copy->GetWord(0)), u"0.0\" pts\"");
  EXPECT_EQ(ifmt->Get_FormatIndex(), custom);
  TSheetInfo same(0, 0, 0, &books.Source->Globals(), &books.Source->Globals(), nullptr, nullptr, false);
  EXPECT_EQ(ifmt->CopyTo(cache.GetCache(), &same)->Data, Word(uint16_t(custom)));
}

TEST(ChartGroupRecords, KindsLegendsAndSheetSettings) {
  auto bar = Make<TChartBarRecord>(0x1017, Cat({Word(uint16_t(-30)), Word(80), Word(0x0006)}));
  EXPECT_EQ(bar->Get_BarOverlap(), -30);
  EXPECT_EQ(bar->Get_CategoriesOverlap(), 80);
  EXPECT_EQ(bar->Get_Flags(), 6);
  EXPECT_NE(dynamic_cast<TChartFormatBaseRecord*>(bar.get()), nullptr);
  for (uint16_t id : {0x101A, 0x1017, 0x1018, 0x1019, 0x103E, 0x101B, 0x103F})
    EXPECT_NE(dynamic_cast<TChartFormatBaseRecord*>(Rec(id, TBytes(6, 0)).get()), nullptr) << id;
  auto pie = Make<TChartPieRecord>(0x1019, Cat({Word(90), Word(50), Word(2)}));
  EXPECT_EQ(pie->Get_DonutRadius(), 50);
  EXPECT_EQ(pie->Get_FirstSliceAngle(), 90);

  struct TProps {
    uint8_t Flags;
    bool AutoScale, Hidden;
  };
  for (const TProps& p : {TProps{0, true, true}, TProps{0x10, false, true}, TProps{0x02, true, false}}) {
    auto props = Make<TChartShtPropsRecord>(0x1044, TBytes{p.Flags, 0, 2, 0});
    EXPECT_EQ(props->Get_AutoScalePlotArea(), p.AutoScale) << int(p.Flags);
    EXPECT_EQ(props->Get_ShowDataInHiddenRowsAndCols(), p.Hidden) << int(p.Flags);
    EXPECT_EQ(props->Get_PlotEmptyCells(), TPlotEmptyCells::Interpolated);
  }

  // A legend placed on the right whose frame is not sized automatically is
  // not docked; an overlay token of the newer settings decides overlap.
  const TBytes legendData = Cat({Word(100), Word(0), Word(200), Word(0), Word(1000), Word(0), Word(400), Word(0),
                                 TBytes{3, 1}, Word(0x1F)});
  auto legend = Make<TChartLegendRecord>(0x1015, legendData);
  EXPECT_EQ(legend->LegendType(nullptr), TChartLegendPlacement::Right);
  EXPECT_FALSE(legend->CanOverlap(nullptr));
  EXPECT_DOUBLE_EQ(legend->Position().FX2, 0.25);
  EXPECT_TRUE(legend->PositionZeroBased().IsNull());
  const TBytes overlay = Cat({TBytes(12, 0), Word(10), Word(0), Word(0), Word(15), TBytes{2, 0}, Word(47), TBytes{1, 0}});
  Children(*legend, List(Rec(0x1032, Cat({Word(0), Word(2)})), Rec(0x089E, overlay)));
  EXPECT_EQ(legend->LegendType(nullptr), TChartLegendPlacement::NotDocked);
  EXPECT_TRUE(legend->CanOverlap(nullptr));
  // The copy finds its own records.
  std::unique_ptr<TChartBaseRecord> copy = legend->CopyTo(TChartRecordList().GetCache(), nullptr);
  EXPECT_EQ(dynamic_cast<TChartLegendRecord&>(*copy).LegendType(nullptr), TChartLegendPlacement::NotDocked);
}

TBytes Text(uint8_t h, uint8_t v, int32_t x, int32_t y, uint16_t flags, uint16_t flags2, uint8_t rotation) {
  const auto dword = [](int32_t value) { return Cat({Word(uint16_t(value)), Word(uint16_t(uint32_t(value) >> 16))}); };
  return Cat({TBytes{h, v}, Word(2), dword(0x00302010), dword(x), dword(y), dword(0), dword(0), Word(flags), Word(0),
              Word(flags2), TBytes{rotation, 0}});
}

TEST(ChartTextRecords, TextOptionsAndDataLabels) {
  struct TCase {
    uint8_t H, V;
    THZozAlignment HAlign;
    TVZozAlignment VAlign;
  };
  for (const TCase& c : {TCase{7, 0, THZozAlignment::left, TVZozAlignment::top},
                         TCase{2, 3, THZozAlignment::center, TVZozAlignment::bottom},
                         TCase{4, 4, THZozAlignment::justify, TVZozAlignment::justify}}) {
    auto text = Make<TChartTextRecord>(0x1025, Text(c.H, c.V, -50, 5000, 0, 0, 45));
    bool automatic = true;
    TXlsChartLabelPosition position;
    NullableTChartRelativeRectangle rect;
    IChartTextOptions options = text->GetTextBaseOptions(automatic, position, rect);
    EXPECT_EQ(options->Get_HAlign(), c.HAlign);
    EXPECT_EQ(options->Get_VAlign(), c.VAlign);
    EXPECT_EQ(options->Get_BackgroundMode(), TBackgroundMode::Opaque);
    EXPECT_EQ(options->Get_Rotation().Value(), 45);
    EXPECT_FALSE(automatic);
    EXPECT_TRUE(position.FPointIs0to4000);
    EXPECT_EQ(position.FPoint.X, 0);
    EXPECT_EQ(position.FPoint.Y, 4000);
  }

  // A POS child places the text; the last FONTX gives its font.
  TFontBook book(6);
  auto titled = Make<TChartTextRecord>(0x1025, Text(1, 1, 100, 100, 0, 0, 0));
  Children(*titled, List(Rec(0x104F, Cat({Word(2), Word(2), Word(300), Word(0), Word(700), TBytes(10, 0)})),
                         Rec(0x1026, Word(2)), Rec(0x1026, Word(5))));
  bool automatic = false;
  TXlsChartLabelPosition position;
  NullableTChartRelativeRectangle rect;
  titled->GetTextBaseOptions(automatic, position, rect);
  EXPECT_FALSE(position.FPointIs0to4000);
  EXPECT_EQ(position.FPoint.X, 300);
  EXPECT_EQ(titled->GetTextOptions(&book.Xls, 1.0)->Get_Font().FFont.FName, u"F4");

  // A data label: flags, then the contents record, link, font and runs.
  struct TLabel {
    const char* What;
    uint16_t Flags;
    bool WithContents;
    bool Values, Categories, Bubbles;
    TLabelDataValue Type;
  };
  const TLabel labels[] = {
      {"category and percentage without category", 0x0800, false, false, true, false, TLabelDataValue::Manual},
      {"contents turn the values off", 0x0004, true, false, false, true, TLabelDataValue::Manual},
      {"series info", 0x0014, false, true, false, false, TLabelDataValue::SeriesInfo},
  };
  for (const TLabel& l : labels) {
    SCOPED_TRACE(l.What);
    auto label = Make<TChartTextRecord>(0x1025, Text(0, 0, 10, 20, l.Flags, 0x0003, 0));
    auto children = List(Rec(0x1027, Cat({Word(4), Word(1), Word(2)})), Rec(0x1026, Word(3)));
    if (l.WithContents) children.push_back(Rec(0x086B, Cat({TBytes(12, 0), Word(0x10)})));
    Children(*label, std::move(children));
    IDataLabel got = label->GetDataLabel(&book.Xls, nullptr, nullptr, nullptr, 1, false, true, 1.0, TWState(), false);
    TDataLabelOptions* options = got->Get_LabelOptions();
    EXPECT_EQ(options->FShowValues, l.Values);
    EXPECT_EQ(options->FShowCategories, l.Categories);
    EXPECT_EQ(options->FShowBubbles, l.Bubbles);
    EXPECT_EQ(options->FDataType, l.Type);
    EXPECT_EQ(options->FPosition, TDataLabelPosition::Center);
    EXPECT_EQ(got->Get_LinkedTo(), TLinkOption::DataLabel);
    EXPECT_EQ(got->Get_SeriesIndex(), 1);
    EXPECT_EQ(got->Get_DataPointIndex(), 2);
    EXPECT_EQ(got->Get_TextOptions()->Get_Font().FFont.FName, u"F3");
    EXPECT_TRUE(got->Get_LabelValues().empty());
    EXPECT_EQ(label->SeriesIndex(), 1);
  }
}

TEST(ChartTextRecords, ChartFontsGoWithTheChart) {
  TTwoBooks books;
  TWorkbookGlobals& source = books.Source->Globals();
  auto fbi = Make<TChartFBIRecord>(0x1060, Cat({TBytes(8, 1), Word(6)}));
  fbi->Globals = &source;
  fbi->KeepFont();
  EXPECT_FALSE(source.Fonts->Item(5)->Reuse) << "index 6 is list position 5";

  // Into another workbook: the font at position 5 is copied there as a
  // font of its own, and the source font remembers where it went.
  const int32_t destFonts = books.Dest->Globals().Fonts->Count();
  TChartRecordList cache;
  TSheetInfo info = books.Info();
  std::unique_ptr<TChartBaseRecord> copied = fbi->CopyTo(cache.GetCache(), &info);
  auto& copy = dynamic_cast<TChartFBIRecord&>(*copied);
  EXPECT_EQ(books.Dest->Globals().Fonts->Count(), destFonts + 1);
  EXPECT_EQ(copy.Get_FontId(), TFontRecordList::ExternalIndex(destFonts));
  EXPECT_FALSE(books.Dest->Globals().Fonts->GetFontRecord(copy.Get_FontId())->Reuse);
  EXPECT_EQ(source.Fonts->Item(5)->CopiedTo, copy.Get_FontId());
  EXPECT_EQ(copy.Globals, &books.Dest->Globals());
  EXPECT_EQ(fbi->Get_FontId(), 6);
  EXPECT_EQ(fbi->Globals, &source);
  // A FONTX naming that font in the copy takes the same font.
  auto fontx = Make<TChartFontXRecord>(0x1026, Word(6));
  EXPECT_EQ(fontx->CopyTo(cache.GetCache(), &info)->GetWord(0), copy.Get_FontId());

  // Within one workbook the chart gets a font of its own too, never merged.
  const int32_t sourceFonts = source.Fonts->Count();
  TSheetInfo same(0, 0, 0, &source, &source, nullptr, nullptr, false);
  std::unique_ptr<TChartBaseRecord> again = fbi->CopyTo(cache.GetCache(), &same);
  EXPECT_EQ(source.Fonts->Count(), sourceFonts + 1);
  EXPECT_EQ(dynamic_cast<TChartFBIRecord&>(*again).Get_FontId(), TFontRecordList::ExternalIndex(sourceFonts));
  // An index that names no font stands for font 0.
  auto stray = Make<TChartFBIRecord>(0x1060, Cat({TBytes(8, 1), Word(300)}));
  stray->Globals = &source;
  std::unique_ptr<TChartBaseRecord> strayCopy = stray->CopyTo(cache.GetCache(), &info);
  EXPECT_EQ(books.DestFont(dynamic_cast<TChartFBIRecord&>(*strayCopy).Get_FontId()),
            books.Source->Globals().Fonts->GetFont(0));
}

} }  // namespace
}  // namespace dedodiv
