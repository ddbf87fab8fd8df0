#include "spreadsheet/formats/dxf_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/formats/fake_color_workbook.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_ext.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::RecordBytes;
using testing_support::TMemoryDataStream;

// A DXF body built from the documented layout: the fixed part, then the
// given properties.
struct Body {
  TBytes Bytes = TBytes(18, 0);
  int Count = 0;
  Body() {
    Bytes[0] = 0x8D;
    Bytes[1] = 0x08;
    Bytes[12] = 3;
  }
  Body& Prop(uint16_t type, const TBytes& value) {
    const uint16_t cb = uint16_t(4 + value.size());
    Bytes.insert(Bytes.end(), {uint8_t(type), uint8_t(type >> 8), uint8_t(cb), uint8_t(cb >> 8)});
    Bytes.insert(Bytes.end(), value.begin(), value.end());
    ++Count;
    Bytes[16] = uint8_t(Count);
    Bytes[17] = uint8_t(Count >> 8);
    return *this;
  }
};

TBytes Word(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
TBytes Text(const std::u16string& s) {
  TBytes b = Word(uint16_t(s.size()));
  for (char16_t c : s) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8)});
  return b;
}
TBytes Double(double v) {
  TBytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}
TBytes Cat(std::initializer_list<TBytes> parts) {
  TBytes r;
  for (const TBytes& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}
// An RGB colour value: type 2 with the valid bit, index 255, no tint.
TBytes Rgb(uint8_t r, uint8_t g, uint8_t b) { return {5, 255, 0, 0, r, g, b, 255}; }

struct Saver {
  testing::FakeColorWorkbook Colors;
  TBytes Save(TDXFRecord& dxf) {
    TSaveData s;
    s.Palette = &Colors;
    TMemoryDataStream out;
    dxf.SaveToStream(out, s, 0);
    EXPECT_EQ(int32_t(out.Bytes.size()), dxf.TotalSize());
    return out.Bytes;
  }
};

// The properties of a written record, as (type, value) pairs.
std::vector<std::pair<int, TBytes>> Props(const TBytes& record) {
  std::vector<std::pair<int, TBytes>> r;
  const int count = record[20] | record[21] << 8;
  size_t pos = 22;
  for (int i = 0; i < count; ++i) {
    const int type = record[pos] | record[pos + 1] << 8;
    const int cb = record[pos + 2] | record[pos + 3] << 8;
    r.emplace_back(type, TBytes(record.begin() + long(pos) + 4, record.begin() + long(pos) + cb));
    pos += size_t(cb);
  }
  EXPECT_EQ(pos, record.size());
  return r;
}

TEST(DXFRecord, RecordsOfManyPropertiesRoundTripByteForByte) {
  // In the order the record writes them.
  Body body;
  body.Prop(0x00, {0})                                                     // pattern 1 (None)
      .Prop(0x01, Rgb(255, 0, 0))                                          // foreground colour
      .Prop(0x05, Rgb(0, 0, 255))                                          // font colour
      .Prop(0x06, Cat({Rgb(0, 128, 0), Word(uint16_t(TZozBorderStyle::Thick))}))
      .Prop(0x0B, Cat({Rgb(0, 0, 0), Word(uint16_t(TZozBorderStyle::Thin))}))
      .Prop(0x0F, {2})                                                     // centred
      .Prop(0x12, Word(3))
      .Prop(0x14, {1})
      .Prop(0x18, Text(u"Calibri"))
      .Prop(0x19, Word(700))
      .Prop(0x1A, Word(0x22))
      .Prop(0x1B, Word(1))
      .Prop(0x1C, {0})
      .Prop(0x24, {0x40, 0x01, 0, 0})
      .Prop(0x25, {2})
      .Prop(0x26, Text(u"0.00%"))
      .Prop(0x29, Word(10))
      .Prop(0x2A, Word(0xFFFF))
      .Prop(0x2B, {1})
      .Prop(0x2C, {0});

  TDXFRecord dxf(0x088D, body.Bytes);
  EXPECT_TRUE(dxf.ApplyFill.FPattern && dxf.ApplyFill.FFgColor && !dxf.ApplyFill.FBgColor);
  EXPECT_EQ(dxf.Fill.Pattern, TZozPatternStyle::None);
  EXPECT_EQ(dxf.Fill.FgColor, TExcelColor::FromArgb(255, 0, 0, 0));
  EXPECT_EQ(dxf.Font.FName, u"Calibri");
  EXPECT_EQ(dxf.Font.FColor, TExcelColor::FromArgb(0, 0, 255, 0));
  EXPECT_EQ(dxf.Font.FSize20, 320);
  EXPECT_EQ(dxf.Font.FUnderline, TZozUnderline::DoubleAccounting);
  EXPECT_EQ(dxf.Font.FScheme, TFontScheme::Minor);
  EXPECT_TRUE(dxf.Font.FStyle.Contains(TZozFontStyles::Bold));
  EXPECT_TRUE(dxf.Font.FStyle.Contains(TZozFontStyles::Superscript));
  EXPECT_FALSE(dxf.Font.FStyle.Contains(TZozFontStyles::Italic));
  EXPECT_TRUE(dxf.ApplyFont.StyleEx.Contains(TZozFontStyles::Italic));
  EXPECT_TRUE(dxf.ApplyFont.StyleEx.Contains(TZozFontStyles::Subscript));
  EXPECT_EQ(dxf.Borders.Top.FStyle, TZozBorderStyle::Thick);
  EXPECT_TRUE(dxf.ApplyBorders.Top && !dxf.ApplyBorders.Bottom);
  ASSERT_TRUE(dxf.InsideBorders);
  EXPECT_TRUE(dxf.InsideBorders->HasVertical && !dxf.InsideBorders->HasHorizontal);
  EXPECT_EQ(dxf.Align.HAlignment, THZozAlignment::center);
  EXPECT_EQ(dxf.Align.Indent, 3);
  EXPECT_EQ(dxf.Align.RelativeIndent, 0xFFFF);
  EXPECT_TRUE(dxf.Align.WrapText);
  ASSERT_TRUE(dxf.Format);
  EXPECT_EQ(dxf.Format->FormatId(), 10);
  EXPECT_EQ(dxf.Format->FormatDef(), u"0.00%");
  EXPECT_TRUE(dxf.Protection.Locked && dxf.ApplyProtection.Locked);
  EXPECT_TRUE(!dxf.Protection.Hidden && dxf.ApplyProtection.Hidden);

  Saver saver;
  EXPECT_EQ(saver.Save(dxf), RecordBytes(0x088D, body.Bytes));
}

TEST(DXFRecord, ReadingEdgeCases) {
  {
    // Only a red foreground colour: solid, the colour applies, the pattern not.
    TDXFRecord dxf(0x088D, Body().Prop(0x01, Rgb(255, 0, 0)).Bytes);
    EXPECT_EQ(dxf.Fill.Pattern, TZozPatternStyle::Solid);
    EXPECT_TRUE(dxf.ApplyFill.FFgColor);
    EXPECT_FALSE(dxf.ApplyFill.FPattern);
    EXPECT_TRUE(dxf.Font.IsNull());
    EXPECT_TRUE(dxf.Borders.IsNull());
  }
  {
    // A format text without its id makes no number format.
    TDXFRecord dxf(0x088D, Body().Prop(0x26, Text(u"0.00%")).Bytes);
    EXPECT_FALSE(dxf.Format);
  }
  {
    // Types the model does not hold are skipped; an empty record is defaults.
    TDXFRecord dxf(0x088D, Body().Prop(0x0D, {1, 2, 3}).Prop(0x27, {}).Bytes);
    EXPECT_FALSE(dxf.HasAnyFill());
    EXPECT_EQ(dxf.Align.VAlignment, TVZozAlignment::bottom);
    EXPECT_TRUE(dxf.Protection.Locked);
  }
  {
    // A boolean counts only as 1.
    TDXFRecord dxf(0x088D, Body().Prop(0x2B, {2}).Prop(0x1D, {1}).Bytes);
    EXPECT_FALSE(dxf.Protection.Locked);
    EXPECT_TRUE(dxf.Font.FStyle.Contains(TZozFontStyles::StrikeOut));
  }
  {
    // A rectangular gradient with its stops in file order.
    TBytes gradient = Cat({{1, 0, 0, 0}, Double(0), Double(0.1), Double(0.2), Double(0.3), Double(0.4)});
    TDXFRecord dxf(0x088D, Body()
                               .Prop(0x03, gradient)
                               .Prop(0x04, Cat({Word(0), Double(0), Rgb(255, 0, 0)}))
                               .Prop(0x04, Cat({Word(1), Double(1), Rgb(0, 0, 255)}))
                               .Bytes);
    ASSERT_EQ(dxf.Fill.Pattern, TZozPatternStyle::Gradient);
    auto* rect = dynamic_cast<TExcelRectangularGradient*>(dxf.Fill.Get_Gradient().get());
    ASSERT_TRUE(rect);
    EXPECT_DOUBLE_EQ(rect->Get_Left(), 0.1);
    EXPECT_DOUBLE_EQ(rect->Get_Bottom(), 0.4);
    ASSERT_EQ(rect->Get_Stops().size(), 2u);
    EXPECT_EQ(rect->Get_Stops()[1].Get_Color(), TExcelColor::FromArgb(0, 0, 255, 0));
  }
}

TEST(DXFRecord, MalformedRecordsRaiseTheLibraryErrors) {
  // A stated size below the property's own head is refused as invalid.
  for (uint16_t cb : {0, 1, 3}) {
    Body body;
    body.Prop(0x2B, {1});
    body.Bytes[20] = uint8_t(cb);
    try {
      TDXFRecord dxf(0x088D, body.Bytes);
      FAIL() << "size " << cb << " accepted";
    } catch (const EDedoDivZizAduzuviException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
    }
  }
  // A property past the data, a value shorter than its type, more
  // properties than the data holds, no room for the count.
  Body pastEnd;
  pastEnd.Prop(0x2B, {1});
  pastEnd.Bytes[20] = 9;
  Body shortColor;
  shortColor.Prop(0x01, {5, 255, 0});
  Body missing;
  missing.Prop(0x2B, {1});
  missing.Bytes[16] = 2;
  for (const TBytes& bytes : {pastEnd.Bytes, shortColor.Bytes, missing.Bytes, TBytes(10, 0)})
    EXPECT_THROW(TDXFRecord(0x088D, bytes), ERangeError);
}

TEST(DXFRecord, WritingEdgeCases) {
  Saver saver;
  {
    TDXFRecord empty;
    TBytes bytes = saver.Save(empty);
    EXPECT_EQ(bytes.size(), 22u);
    EXPECT_TRUE(Props(bytes).empty());
  }
  {
    TDXFRecord dxf;
    dxf.ApplyProtection.Locked = true;
    dxf.Font = TZozFont::Create();
    dxf.Font.FName = std::u16string(40, u'x');
    dxf.Font.FUnderline = TZozUnderline::DoubleAccounting;
    dxf.ApplyFont = TZozApplyFont::Create();
    dxf.ApplyFont.Name = true;
    dxf.ApplyFont.Underline = true;
    dxf.ApplyAlign.HAlignment = true;
    dxf.Align.HAlignment = THZozAlignment::distributed;
    auto props = Props(saver.Save(dxf));
    std::vector<std::pair<int, TBytes>> expected = {
        {0x0F, {7}}, {0x15, {1}}, {0x18, Text(std::u16string(32, u'x'))}, {0x1A, Word(0x22)}, {0x2B, {1}}};
    EXPECT_EQ(props, expected);

    const TBytes saved = saver.Save(dxf);
    TDXFRecord back(0x088D, TBytes(saved.begin() + 4, saved.end()));
    EXPECT_TRUE(back.Protection.Locked && back.ApplyProtection.Locked);
    EXPECT_EQ(back.Font.FUnderline, TZozUnderline::DoubleAccounting);
  }
  {
    // A gradient fill: the gradient, then one stop each, and no pattern or colours.
    TDXFRecord dxf;
    TGradientStops stops = {TGradientStop::Create(0, TExcelColor::FromArgb(255, 0, 0, 0)),
                            TGradientStop::Create(0.5, TExcelColor::FromIndex(3)),
                            TGradientStop::Create(1, TExcelColor::FromTheme(TThemeColor(4)))};
    TZozFillPattern fill = TZozFillPattern::Create();
    fill.Set_Gradient(TExcelLinearGradient_Create(stops, 90));
    // Only the pattern flag survives a gradient, so only it is set here.
    dxf.SetFill(fill, TCondFmtApplyFill::Create(true, false, false));
    auto props = Props(saver.Save(dxf));
    ASSERT_EQ(props.size(), 4u);
    EXPECT_EQ(props[0].first, 0x03);
    EXPECT_EQ(props[0].second.size(), 44u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(props[size_t(i) + 1].first, 0x04);
      EXPECT_EQ(props[size_t(i) + 1].second[0], i);
    }
    // Indexed colours carry index + 7, theme colours their number.
    EXPECT_EQ(TBytes(props[2].second.begin() + 10, props[2].second.begin() + 12), (TBytes{3, 10}));
    EXPECT_EQ(TBytes(props[3].second.begin() + 10, props[3].second.begin() + 12), (TBytes{7, 4}));

    const TBytes saved = saver.Save(dxf);
    TDXFRecord back(0x088D, TBytes(saved.begin() + 4, saved.end()));
    EXPECT_TRUE(back.Equals(&dxf));
  }
}

// A tinted font colour keeps its base colour through any number of saves:
// the RGB bytes hold the colour without the tint written beside it.
TEST(DXFRecord, TintedFontColourDoesNotDriftAcrossSaves) {
  Saver saver;
  const TBytes tinted = {5, 255, 0x00, 0x40, 0x40, 0x80, 0xC0, 255};  // RGB 4080C0, tint +0.5
  TBytes saved = RecordBytes(0x088D, Body().Prop(0x05, tinted).Bytes);
  for (int round = 0; round < 3; ++round) {
    TDXFRecord dxf(0x088D, TBytes(saved.begin() + 4, saved.end()));
    EXPECT_EQ(dxf.Font.FColor.Get_RGB() & 0xFFFFFF, 0x4080C0) << round;
    saved = saver.Save(dxf);
    const auto props = Props(saved);
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0].second, tinted) << round;
  }
}

// An empty font name in a file names no font, wherever it stands among the
// font properties: the properties read before it are kept, and the record
// saves the same way again after a reload.
TEST(DXFRecord, EmptyFontNameKeepsTheOtherFontProperties) {
  Saver saver;
  for (bool nameFirst : {false, true}) {
    SCOPED_TRACE(nameFirst);
    Body body;
    if (nameFirst) body.Prop(0x18, Word(0));
    body.Prop(0x20, {1});  // condensed
    if (!nameFirst) body.Prop(0x18, Word(0));
    TDXFRecord dxf(0x088D, body.Bytes);
    EXPECT_TRUE(dxf.ApplyFont.StyleEx.Contains(TZozFontStyles::Condense));
    EXPECT_FALSE(dxf.ApplyFont.Name);
    const TBytes saved = saver.Save(dxf);
    TDXFRecord again(0x088D, TBytes(saved.begin() + 4, saved.end()));
    EXPECT_EQ(saver.Save(again), saved);
  }
}

// NaN doubles of a file are read as 0, so a record equals its own copy.
TEST(DXFRecord, NaNGradientValuesAreReadAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TBytes gradient = Cat({TBytes(4, 0), Double(nan), TBytes(32, 0)});
  TBytes stop = Cat({Word(0), Double(nan), Rgb(1, 2, 3)});
  TDXFRecord dxf(0x088D, Body().Prop(0x03, gradient).Prop(0x04, stop).Bytes);
  ASSERT_TRUE(dxf.Fill.FGradient);
  auto* linear = dynamic_cast<const TExcelLinearGradient*>(dxf.Fill.FGradient.get());
  ASSERT_TRUE(linear);
  EXPECT_EQ(linear->Get_RotationAngle(), 0.0);
  EXPECT_EQ(linear->Get_Stops().at(0).Get_Position(), 0.0);
  std::unique_ptr<TBaseRecord> copy = dxf.DoCopyTo(nullptr);
  EXPECT_TRUE(dxf.Equals(copy.get()));

  // The XF extension's gradients read their doubles the same way.
  // Linear, angle, 32 unused bytes, one stop: RGB type, colour, position, tint.
  TBytes ext = Cat({Word(0), Word(0), Double(nan), TBytes(32, 0), Word(1), Word(0), Word(2), TBytes{1, 2, 3, 0},
                    Double(nan), Double(0)});
  IExcelGradientRef g = TBiff8GradientConverter::FromBiff8(ext, 0);
  ASSERT_TRUE(g);
  EXPECT_EQ(dynamic_cast<const TExcelLinearGradient*>(g.get())->Get_RotationAngle(), 0.0);
  EXPECT_EQ(g->Get_Stops().at(0).Get_Position(), 0.0);
}

// A stop colour of a type above 3 reads as automatic; it is written as the
// automatic background index with that colour's RGB, not black.
TEST(DXFRecord, AutomaticStopColourIsWrittenWithItsOwnRgb) {
  Saver saver;
  TBytes gradient = Cat({TBytes(4, 0), Double(45), TBytes(32, 0)});
  TBytes stop = Cat({Word(0), Double(0.5), TBytes{9, 0, 0, 0, 0x12, 0x34, 0x56, 255}});
  TDXFRecord dxf(0x088D, Body().Prop(0x03, gradient).Prop(0x04, stop).Bytes);
  const auto props = Props(saver.Save(dxf));
  ASSERT_EQ(props.size(), 2u);
  const TBytes color(props[1].second.begin() + 10, props[1].second.end());
  const TUIColor background = TExcelColor::FromBiff8ColorIndex(0x41).ToColor(nullptr);
  EXPECT_EQ(color, (TBytes{3, 0x41, 0, 0, background.Get_R(), background.Get_G(), background.Get_B(), 255}));
}

TEST(DXFRecord, ClonesShareNothingWithTheirSource) {
  TDXFRecord dxf;
  dxf.SetFormat(std::make_unique<TFormatRecord>(u"0.0", 170, false, u""));
  dxf.EnsureAllBorders();
  dxf.InsideBorders->HasVertical = true;
  TFutureStorageRecord kept{u"<ext/>", {}};
  dxf.AddFutureStorage(&kept);

  std::unique_ptr<TBaseRecord> copy = dxf.DoCopyTo(nullptr);
  auto* c = dynamic_cast<TDXFRecord*>(copy.get());
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->Equals(&dxf));
  EXPECT_NE(c->Format.get(), dxf.Format.get());
  EXPECT_NE(c->InsideBorders.get(), dxf.InsideBorders.get());
  ASSERT_TRUE(c->FutureStorage);
  EXPECT_NE(c->FutureStorage.get(), dxf.FutureStorage.get());
  c->FutureStorage->Records[0].Xml = u"<other/>";
  EXPECT_EQ(dxf.FutureStorage->Records[0].Xml, u"<ext/>");
  copy.reset();  // the source's parts stay alive
  EXPECT_EQ(dxf.Format->FormatDef(), u"0.0");
}

// ---------------------------------------------------------------------------
// Comparison

std::unique_ptr<TDXFRecord> FontColorDxf(bool flagged, std::u16string name = u"Arial") {
  auto d = std::make_unique<TDXFRecord>();
  d->EnsureFont();
  d->Font.FName = name;
  d->Font.FColor = TExcelColor::FromArgb(255, 0, 0, 0);
  d->ApplyFont.Color = flagged;
  d->ApplyFont.Size20 = true;
  return d;
}

std::unique_ptr<TDXFRecord> FillDxf(TZozPatternStyle pattern, TExcelColor fg, TExcelColor bg, TCondFmtApplyFill m) {
  auto d = std::make_unique<TDXFRecord>();
  TZozFillPattern fill = TZozFillPattern::Create();
  fill.Pattern = pattern;
  fill.FgColor = fg;
  fill.BgColor = bg;
  d->SetFill(fill, m);
  return d;
}

TEST(DXFRecord, EqualityComparesOnlyWhatApplies) {
  const TExcelColor red = TExcelColor::FromArgb(255, 0, 0, 0), blue = TExcelColor::FromArgb(0, 0, 255, 0);
  const TCondFmtApplyFill all = TCondFmtApplyFill::Create(true);
  struct Case {
    const char* What;
    std::unique_ptr<TDXFRecord> A, B;
    bool Equal;
  };
  Case cases[] = {
      {"colour flag differs", FontColorDxf(true), FontColorDxf(false), false},
      {"unflagged names differ", FontColorDxf(true, u"Arial"), FontColorDxf(true, u"Calibri"), true},
      {"None patterns ignore colours", FillDxf(TZozPatternStyle::None, red, red, all),
       FillDxf(TZozPatternStyle::None, blue, blue, all), true},
      // A rule's solid fill shows its background: two rules that share only
      // the foreground are two formats.
      {"solid fills compare background", FillDxf(TZozPatternStyle::Solid, red, red, all),
       FillDxf(TZozPatternStyle::Solid, red, blue, all), false},
      {"solid fills compare foreground", FillDxf(TZozPatternStyle::Solid, red, red, all),
       FillDxf(TZozPatternStyle::Solid, blue, red, all), false},
      {"a fill naming no pattern compares background",
       FillDxf(TZozPatternStyle::Solid, red, red, TCondFmtApplyFill::Create(false, false, true)),
       FillDxf(TZozPatternStyle::Solid, red, blue, TCondFmtApplyFill::Create(false, false, true)), false},
      {"a solid fill naming no foreground compares background",
       FillDxf(TZozPatternStyle::Solid, red, red, TCondFmtApplyFill::Create(true, false, true)),
       FillDxf(TZozPatternStyle::Solid, red, blue, TCondFmtApplyFill::Create(true, false, true)), false},
      {"other patterns compare background", FillDxf(TZozPatternStyle::Gray50, red, red, all),
       FillDxf(TZozPatternStyle::Gray50, red, blue, all), false},
      {"fill masks differ", FillDxf(TZozPatternStyle::Solid, red, red, all),
       FillDxf(TZozPatternStyle::Solid, red, red, TCondFmtApplyFill::Create(false, true, true)), false},
      {"a font nothing applies equals no font", std::make_unique<TDXFRecord>(), [] {
         auto d = std::make_unique<TDXFRecord>();
         d->EnsureFont();
         return d;
       }(), true},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.A->Equals(c.B.get()), c.Equal) << c.What;
    EXPECT_EQ(c.B->Equals(c.A.get()), c.Equal) << c.What << " (reversed)";
    if (c.Equal) {
      EXPECT_EQ(c.A->GetHashCode(), c.B->GetHashCode()) << c.What;
    }
  }
  TDXFRecord plain;
  TFormatRecord notADxf(u"0", 170, false, u"");
  EXPECT_FALSE(plain.Equals(&notADxf));
}

TEST(DXFRecord, EmptyInsideBordersCountAsNone) {
  TDXFRecord a, b;
  a.EnsureAllBorders();
  b.EnsureAllBorders();
  b.InsideBorders.reset();
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_TRUE(b.Equals(&a));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  a.InsideBorders->HasHorizontal = true;
  EXPECT_FALSE(a.Equals(&b));
}

// ---------------------------------------------------------------------------
// Applying onto a cell format

TEST(DXFRecord, AppliedOntoACellFormat) {
  const TExcelColor red = TExcelColor::FromArgb(255, 0, 0, 0), blue = TExcelColor::FromArgb(0, 0, 255, 0);
  TZozFormat cell = TZozFormat::Create();
  cell.FillPattern = TZozFillPattern::Create();
  cell.Font.FStyle = {TZozFontStyles::Italic};
  cell.Borders = TZozBorders::Create();

  TDXFRecord dxf;
  // Only a background colour: the cell becomes solid in that colour.
  dxf.SetFill(FillDxf(TZozPatternStyle::Solid, TExcelColor::Automatic(), red,
                      TCondFmtApplyFill::Create(false, false, true))
                  ->Fill,
              TCondFmtApplyFill::Create(false, false, true));
  dxf.EnsureFont();
  dxf.Font.FStyle = {TZozFontStyles::Bold};
  dxf.Font.FColor = blue;
  dxf.ApplyFont.StyleEx = {TZozFontStyles::Bold};
  dxf.ApplyFont.Color = true;
  dxf.EnsureAllBorders();
  dxf.Borders.Left = TZozOneBorder::Create(TZozBorderStyle::Double, red);
  dxf.Borders.Diagonal = TZozOneBorder::Create(TZozBorderStyle::Thin, red);
  dxf.ApplyBorders.Left = true;
  dxf.ApplyBorders.Diagonal = true;

  TZozFormat expected = cell.Clone();
  expected.FillPattern.Pattern = TZozPatternStyle::Solid;
  expected.FillPattern.FgColor = red;
  expected.Font.FStyle = {TZozFontStyles::Bold};  // italic goes: the DXF's font is not italic
  expected.Font.FColor = blue;
  expected.Borders.Left = dxf.Borders.Left;  // the diagonal is never applied

  dxf.ModifyPattern(cell.FillPattern);
  dxf.ModifyFont(cell.Font);
  dxf.ModifyBorders(cell.Borders);
  EXPECT_TRUE(cell.Equals(expected));

  // Onto a patterned cell the colours keep their sides.
  TZozFillPattern gray = TZozFillPattern::Create();
  gray.Pattern = TZozPatternStyle::Gray25;
  dxf.ModifyPattern(gray);
  EXPECT_EQ(gray.Pattern, TZozPatternStyle::Gray25);
  EXPECT_EQ(gray.BgColor, red);
  EXPECT_TRUE(gray.FgColor.IsAutomatic());
}

// ---------------------------------------------------------------------------
// The list

TEST(DXFRecordList, SharesEqualFormatsAndKeepsItsCacheInStep) {
  const TExcelColor red = TExcelColor::FromArgb(255, 0, 0, 0);
  auto make = [&](int n) {
    return FillDxf(TZozPatternStyle::Solid, TExcelColor::FromIndex(n), red, TCondFmtApplyFill::Create(true));
  };
  TDXFRecordList list;
  for (int i = 0; i < 6; ++i) list.Add(make(i == 5 ? 11 : i + 10));  // equal DXFs at 1 and 5

  bool existed = false;
  auto probe = make(13);
  EXPECT_EQ(list.AddIfNotExists(probe, existed), 3);
  EXPECT_TRUE(existed);
  EXPECT_TRUE(probe);  // still the caller's
  EXPECT_EQ(list.Count(), 6);
  auto fresh = make(40);
  EXPECT_EQ(list.AddIfNotExists(fresh, existed), 6);
  EXPECT_FALSE(existed);
  EXPECT_FALSE(fresh);
  list.Delete(6);

  list.Insert(0, make(50));
  EXPECT_EQ(list.CachedPosition(*make(13)), 4);
  list.Delete(0);

  // Loaded with equal DXFs at 1 and 5, the cache names 5.
  EXPECT_EQ(list.CachedPosition(*make(11)), 5);
  {
    TDXFRecordList copy;
    for (int i = 0; i < 6; ++i) copy.Add(list[i]->Clone());
    copy.Delete(5);
    EXPECT_EQ(copy.CachedPosition(*make(11)), 1);
  }
  list.Delete(1);
  EXPECT_EQ(list.CachedPosition(*make(11)), 4);
  EXPECT_EQ(list.CachedPosition(*make(13)), 2);

  // A record handed out of the list is no longer named by the cache.
  std::unique_ptr<TDXFRecord> taken = list.NilRecord(4);
  EXPECT_EQ(list.CachedPosition(*make(11)), -1);
  taken.reset();
  auto again = make(11);
  EXPECT_EQ(list.AddIfNotExists(again, existed), 5);
  EXPECT_FALSE(existed);

  list.Clear();
  EXPECT_EQ(list.CachedPosition(*make(13)), -1);
}

TEST(DXFRecordList, ARecordChangedInPlaceIsCachedByItsNewValue) {
  // As the conditional formats of an .xls read them: equal formats added one
  // by one, then changed by later records. The cache must never hold a
  // record under a value it had before, nor one handed out of the list.
  const TExcelColor red = TExcelColor::FromArgb(255, 0, 0, 0);
  auto make = [&](int n) {
    return FillDxf(TZozPatternStyle::Solid, TExcelColor::FromIndex(n), red, TCondFmtApplyFill::Create(true));
  };
  TDXFRecordList list;
  for (int i = 0; i < 3; ++i) list.Add(make(10));  // the cache names 2
  list.ChangeItem(2, [&](TDXFRecord& dxf) { dxf.Fill.FgColor = TExcelColor::FromIndex(20); });
  EXPECT_EQ(list.CachedPosition(*make(20)), 2);
  EXPECT_EQ(list.CachedPosition(*make(10)), 0) << "the old value names another record that has it";
  EXPECT_THROW(list.ChangeItem(0,
                               [&](TDXFRecord& dxf) {
                                 dxf.Fill.FgColor = TExcelColor::FromIndex(30);
                                 throw ERangeError(u"Range check error");
                               }),
               ERangeError);
  EXPECT_EQ(list.CachedPosition(*make(30)), 0) << "a change cut short is cached as far as it went";
  EXPECT_EQ(list.CachedPosition(*make(10)), 1);

  // Every record handed out and freed: the cache names none of them.
  for (int i = 0; i < 3; ++i) list.NilRecord(i).reset();
  for (int n : {10, 20, 30}) EXPECT_EQ(list.CachedPosition(*make(n)), -1) << n;
  list.ChangeItem(1, [](TDXFRecord&) { FAIL() << "an empty slot is not changed"; });
}

} }  // namespace
}  // namespace dedodiv
