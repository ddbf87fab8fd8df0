// The DrawingML side of the shape property record: geometries made from the
// shape type and adjust values, the arrows' adjust values, text body
// settings, the tooltip record and the shadow as an effect.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/drawing/effects.h"
#include "spreadsheet/drawing/shape_presets.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/drawing_caches.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/xlsx_shape_record.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// One shape of a given type in a drawing, with its property record and,
// when given, an anchor.
struct TShapeFixture {
  TEscherDwgGroupCache GroupCache;
  TEscherDwgCache DwgCache;
  std::unique_ptr<TEscherContainerRecord> GroupRoot;
  std::unique_ptr<TEscherContainerRecord> Root;
  TEscherSpContainerRecord* Shape = nullptr;
  TEscherOPTRecord* Opt = nullptr;

  TShapeFixture(int32_t shapeType, const TClientAnchor* anchor) {
    DwgCache.CreateCaches();
    GroupRoot = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DggContainer, 0),
                                                         &GroupCache, nullptr, nullptr);
    GroupRoot->ContainedRecords().Add(std::make_unique<TEscherDggRecord>(&GroupCache, nullptr, GroupRoot.get()));
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader(0xF, Msofbt::DgContainer, 0), &GroupCache,
                                                    &DwgCache, nullptr);
    int32_t dgId = 0, first = 0;
    GroupCache.Dgg->GetNewDgIdAndCluster(dgId, first);
    Root->ContainedRecords().Add(std::make_unique<TEscherDgRecord>(0, dgId, first, &GroupCache, &DwgCache, Root.get()));
    auto patriarch = std::make_unique<TEscherSpgrContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpgrContainer, 0),
                                                                  &GroupCache, &DwgCache, Root.get());
    TEscherSpgrContainerRecord* p = patriarch.get();
    Root->ContainedRecords().Add(std::move(patriarch));
    auto shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0),
                                                            &GroupCache, &DwgCache, p);
    Shape = shape.get();
    p->ContainedRecords().Add(std::move(shape));
    Shape->ContainedRecords().Add(TEscherSpRecord::CreateNew((shapeType << 4) | 2, uint32_t(DwgCache.Dg->IncMaxShapeId()),
                                                             &GroupCache, &DwgCache, Shape, false, false, false, true,
                                                             true, false));
    auto opt = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes{}, &GroupCache,
                                                  &DwgCache, Shape);
    Opt = opt.get();
    Shape->ContainedRecords().Add(std::move(opt));
    if (anchor)
      Shape->ContainedRecords().Add(
          TEscherImageAnchorRecord::CreateFromData(*anchor, &GroupCache, &DwgCache, Shape, nullptr, false, false));
  }
  ~TShapeFixture() {
    Root.reset();
    GroupRoot.reset();
  }
};

struct TSizes {
  DAziZada Xls;
  TSizes() { Xls.NewFile(1); }
  IRowColSize* Sizes() { return Xls.Get_RowColSize(); }
  // An anchor over whole cells from B2: the given numbers of columns and rows.
  static TClientAnchor Cells(int32_t cols, int32_t rows) {
    return TClientAnchor::Create(TZozAnchorType::MoveAndResize, 2, 0, 2, 0, 2 + rows, 0, 2 + cols, 0);
  }
};

TEST(OptDrawingml, ArrowAdjustValuesForBinaryFiles) {
  TSizes s;
  // With 328 = 10800 the first value is 10800 / length * thickness, 21600
  // minus that for arrows that do not point back (for a right arrow 200 wide
  // and 100 high, 16200); the second is 10800 - 327 / 2 (8100 for 5400).
  // Arrows that point up or down are as long as they are high.
  const TClientAnchor wide = TSizes::Cells(5, 8);
  const TClientAnchor tall = TSizes::Cells(1, 12);
  auto scaled = [&](const TClientAnchor& a, bool vertical) {
    double h = 0, w = 0;
    a.CalcImageCoords(h, w, s.Sizes());
    EXPECT_GT(vertical ? h : w, vertical ? w : h);
    return int32_t(std::nearbyint(10800 / (vertical ? h : w) * std::min(w, h)));
  };
  const int32_t x = scaled(wide, false), xTall = scaled(tall, true);
  struct {
    const char* What;
    int32_t Type;
    const TClientAnchor* Anchor;
    int32_t First;
    int32_t Adj1, Adj2;
  } cases[] = {
      {"right arrow", 1021, &wide, 21600 - x, 327, 328},
      {"left arrow", 66, &wide, x, 327, 328},
      {"up-down arrow", 70, &tall, xTall, 328, 327},
      {"down arrow", 67, &tall, 21600 - xTall, 327, 328},
      {"right arrow without anchor", 1021, nullptr, 0, 327, 328},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TShapeFixture f(c.Type, c.Anchor);
    f.Opt->SetIntProperty(328, 10800, std::nullopt);
    f.Opt->SetIntProperty(327, 5400, std::nullopt);
    EXPECT_TRUE(f.Opt->IsArrow());
    const auto extra = f.Opt->GetArrowExtra(s.Sizes());
    EXPECT_EQ(extra[0].first, c.Adj1);
    EXPECT_EQ(extra[1].first, c.Adj2);
    EXPECT_EQ(extra[0].second, c.First);
    EXPECT_EQ(extra[1].second, 8100);
    // The table stays as it was.
    EXPECT_EQ(f.Opt->GetInt(327, 0), 5400);
    EXPECT_EQ(f.Opt->GetInt(328, 0), 10800);
  }
  // Halving rounds down: 327 = -3 gives 10800 + 2.
  TShapeFixture odd(1021, &wide);
  odd.Opt->SetIntProperty(327, -3, std::nullopt);
  EXPECT_EQ(odd.Opt->GetArrowExtra(s.Sizes())[1].second, 10802);
}

// The id and value of every simple entry of a written table.
std::map<int32_t, int32_t> Written(const TBytes& body, int32_t count) {
  std::map<int32_t, int32_t> out;
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = size_t(i) * 6;
    const int32_t word = body[at] | (body[at + 1] << 8);
    if (word & 0xC000) continue;
    out[word & 0x3FFF] = int32_t(uint32_t(body[at + 2]) | uint32_t(body[at + 3]) << 8 | uint32_t(body[at + 4]) << 16 |
                                 uint32_t(body[at + 5]) << 24);
  }
  return out;
}

IShapeGeom Preset(const UString& name, const std::vector<std::pair<const char16_t*, double>>& adjusts) {
  IShapeGeom geom = TShapeGeom_Create(name);
  for (const auto& [guide, value] : adjusts)
    geom->AvList().Add(TShapeGuide::Create(guide, std::make_unique<TShapeVal>(value)));
  return geom;
}

TEST(OptDrawingml, ArrowsWrittenToBinaryFiles) {
  TSizes s;
  const TClientAnchor wide = TSizes::Cells(5, 8);
  const TClientAnchor tall = TSizes::Cells(1, 12);
  // An adjust value of the DrawingML way (in the binary scale) measured
  // along the shape.
  auto scaled = [&](const TClientAnchor& a, bool vertical, double value = 10800) {
    double h = 0, w = 0;
    a.CalcImageCoords(h, w, s.Sizes());
    return int32_t(std::nearbyint(value / (vertical ? h : w) * std::min(w, h)));
  };
  const int32_t x = scaled(wide, false), xTall = scaled(tall, true), head = scaled(wide, false, 17280);
  enum class TFrom { DrawingML, XlsDescription, XlsAlone };
  struct {
    const char* What;
    int32_t Type;
    const TClientAnchor* Anchor;
    TFrom From;
    std::optional<int32_t> Stored327, Stored328;
    int32_t Written327, Written328;
    std::vector<std::pair<const char16_t*, double>> Adjusts = {};
  } cases[] = {
      // Measured the DrawingML way: the head's length (328) along the shape,
      // the shaft (327) as the distance of its edge from the middle.
      {"right arrow of an xlsx file", 1021, &wide, TFrom::DrawingML, 5400, 10800, 21600 - x, 8100},
      {"left arrow of an xlsx file", 66, &wide, TFrom::DrawingML, 5400, 10800, x, 8100},
      // The outline's own values win over the table's: a head of 80000 and
      // a shaft of 60000.
      {"right arrow made with its outline's values", 1021, &wide, TFrom::DrawingML, 5400, 10800, 21600 - head, 4320,
       {{u"adj1", 60000}, {u"adj2", 80000}}},
      // An up-down arrow left at its defaults: both are written, the head
      // measured on the shape (the binary default, 4320, is another head).
      {"up-down arrow of an xlsx file at its defaults", 70, &tall, TFrom::DrawingML, {}, {}, 5400, xTall},
      // The binary file's own values stay, with or without a description.
      {"right arrow of an xls file with its description", 1021, &wide, TFrom::XlsDescription, 14000, 4000, 14000,
       4000},
      {"right arrow of an xls file", 1021, &wide, TFrom::XlsAlone, 14000, 4000, 14000, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TShapeFixture f(c.Type, c.Anchor);
    if (c.Stored327) f.Opt->SetIntProperty(327, *c.Stored327, std::nullopt);
    if (c.Stored328) f.Opt->SetIntProperty(328, *c.Stored328, std::nullopt);
    const UString name = UString(*TDrawingPresetGeom::FromShapeType(TShapeType(c.Type)));
    if (c.From == TFrom::DrawingML) f.Opt->SetShapeGeom(nullptr, false, Preset(name, c.Adjusts));
    if (c.From == TFrom::XlsDescription) f.Opt->SetShapeGeomFromXls(Preset(name, c.Adjusts));
    EXPECT_EQ(f.Opt->ArrowAdjustsFromDrawingML(), c.From == TFrom::DrawingML);
    const std::map<int32_t, int32_t> table = {{327, f.Opt->GetInt(327, -1)}, {328, f.Opt->GetInt(328, -1)}};
    const std::map<int32_t, int32_t> written = Written(f.Opt->GetBiff8Data(s.Sizes()), f.Opt->Instance());
    ASSERT_EQ(written.count(327), 1u);
    ASSERT_EQ(written.count(328), 1u);
    EXPECT_EQ(written.at(327), c.Written327);
    EXPECT_EQ(written.at(328), c.Written328);
    // The table keeps what it holds.
    EXPECT_EQ(f.Opt->GetInt(327, -1), table.at(327));
    EXPECT_EQ(f.Opt->GetInt(328, -1), table.at(328));
    // A copy measures its adjust values the same way.
    const std::unique_ptr<TEscherRecord> copy = f.Opt->MemberwiseClone();
    EXPECT_EQ(static_cast<TEscherOPTRecord&>(*copy).BinaryArrowAdjusts, c.From == TFrom::XlsDescription);
  }
  // A geometry taken from DrawingML afterwards measures them the DrawingML
  // way again.
  TShapeFixture f(1021, &wide);
  f.Opt->SetShapeGeomFromXls(Preset(u"rightArrow", {}));
  f.Opt->SetShapeGeom(nullptr, false, Preset(u"rightArrow", {}));
  EXPECT_TRUE(f.Opt->ArrowAdjustsFromDrawingML());
}

TEST(OptDrawingml, DescriptionsOfXlsArrowsMeasureTheDrawingmlWay) {
  // An xls arrow whose description gives adj1 60000 and leaves adj2 at the
  // preset's 50000: the described options take both in the binary scale, as
  // the xlsx reader stores them; the table keeps the binary values.
  TShapeFixture f(1021, nullptr);
  f.Opt->SetIntProperty(327, 14000, std::nullopt);
  f.Opt->SetIntProperty(328, 4000, std::nullopt);
  f.Opt->SetShapeGeomFromXls(Preset(u"rightArrow", {{u"adj1", 60000}}));
  TShapeOptionList options;
  f.Opt->DescribeArrowAdjusts(options);
  EXPECT_EQ(options.AsLong(TShapeOption::adjustValue, -1), 12960);
  EXPECT_EQ(options.AsLong(TShapeOption::adjust2Value, -1), 10800);
  EXPECT_EQ(f.Opt->GetInt(327, -1), 14000);
  // Other shapes describe their table as it is.
  for (const bool fromXls : {false, true}) {
    TShapeFixture other(fromXls ? 1 : 1021, nullptr);
    other.Opt->SetIntProperty(327, 14000, std::nullopt);
    if (fromXls) other.Opt->SetShapeGeomFromXls(Preset(u"rect", {}));
    else other.Opt->SetShapeGeom(nullptr, false, Preset(u"rightArrow", {}));
    TShapeOptionList untouched;
    other.Opt->DescribeArrowAdjusts(untouched);
    EXPECT_EQ(untouched.Count(), 0);
  }
}

TEST(OptDrawingml, GeometryOfBinaryShapes) {
  TSizes s;
  // A rounded rectangle with its adjust value gives the preset with it; one
  // without gives the preset's default, through the binary scale.
  {
    TShapeFixture f(2, nullptr);
    f.Opt->SetIntProperty(327, 3600, std::nullopt);
    const IShapeGeom g = f.Opt->GetGeom(s.Sizes());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Get_Name(), u"roundRect");
    ASSERT_EQ(g->AvList().Count(), 1);
    EXPECT_EQ(g->AvList().Item(0)->Name(), u"adj");
    TShapeEvaluation e;
    EXPECT_EQ(g->AvList().Item(0)->Value(0, TDrawingRelativeRect::Create(0, 0, 0, 0), e), 16667);
    // Written as xlsx: the whole preset, with this adjust value.
    f.Opt->ShapeGeom = g;
    const IShapeGeom final = f.Opt->GetFinalShapeGeom();
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->PathList().Count(), TShapePresets::Find(u"roundRect")->PathList().Count());
    EXPECT_GT(final->GdList().Count(), 0);
  }
  {
    TShapeFixture f(2, nullptr);
    const IShapeGeom g = f.Opt->GetGeom(s.Sizes());
    TShapeEvaluation e;
    EXPECT_EQ(g->AvList().Item(0)->Value(0, TDrawingRelativeRect::Create(0, 0, 0, 0), e), 16667);
  }
  // A type without a preset (a text box) has no geometry.
  EXPECT_EQ(TShapeFixture(202, nullptr).Opt->GetGeom(s.Sizes()), nullptr);
  // A kept custom geometry is written as a copy; so is a preset name the
  // table does not know.
  for (const UString& name : {UString(), UString(u"notAPreset")}) {
    TShapeFixture f(1, nullptr);
    f.Opt->ShapeGeom = TShapeGeom_Create(name);
    const IShapeGeom final = f.Opt->GetFinalShapeGeom();
    ASSERT_NE(final, nullptr);
    EXPECT_NE(final, f.Opt->ShapeGeom);
    EXPECT_EQ(final->Get_Name(), name);
    EXPECT_EQ(f.Opt->GetGeom(s.Sizes()), f.Opt->ShapeGeom);
  }
}

TEST(OptDrawingml, BodySettingsIntoTheTable) {
  TShapeFixture f(202, nullptr);
  TBodyPr body = TBodyPr::Create();
  body.FHasValue = true;
  body.l = TDrawingCoordinate::Create(int64_t(91440));
  body.t = TDrawingCoordinate::Create(int64_t(45720));
  body.r = TDrawingCoordinate::Create(int64_t(91440));
  body.b = TDrawingCoordinate::Create(int64_t(45720));
  f.Opt->SetIntProperty(133, 1, std::nullopt);
  f.Opt->SetBodyPr(body, false);
  for (const int32_t id : {129, 130, 131, 132}) EXPECT_FALSE(f.Opt->HasProperty(id)) << id;
  EXPECT_EQ(f.Opt->GetInt(133, -1), 2) << "no wrap";
  EXPECT_FALSE(f.Opt->HasProperty(135));

  // An inset of 0 is stored; wrapping keeps what 133 held; fit to text sets
  // its flag and use bit.
  body.l = TDrawingCoordinate::Create(int64_t(0));
  body.b.reset();
  body.Wrap = true;
  body.Autofit = true;
  body.VAlign = TVZozAlignment::center;
  f.Opt->SetIntProperty(133, 1, std::nullopt);
  f.Opt->SetBodyPr(body, false);
  EXPECT_TRUE(f.Opt->HasProperty(129));
  EXPECT_EQ(f.Opt->GetInt(129, -1), 0);
  EXPECT_FALSE(f.Opt->HasProperty(132));
  EXPECT_EQ(f.Opt->GetInt(133, -1), 1);
  EXPECT_EQ(f.Opt->GetInt(135, -1), 1);
  EXPECT_EQ(f.Opt->GetUInt(191, 0) & 0x20002u, 0x20002u);
  body.Autofit = false;
  f.Opt->SetBodyPr(body, false);
  EXPECT_EQ(f.Opt->GetUInt(191, 0) & 0x20002u, 0u);
  // The margins-ignored flag goes unless kept.
  f.Opt->SetUIntProperty(191, 0x80008, std::nullopt);
  EXPECT_FALSE(f.Opt->UseTextMargins());
  f.Opt->SetBodyPr(body, true);
  EXPECT_FALSE(f.Opt->UseTextMargins());
  f.Opt->SetBodyPr(body, false);
  EXPECT_TRUE(f.Opt->UseTextMargins());
}

TEST(OptDrawingml, ShadowOfTheTableAsAnEffect) {
  TShapeFixture f(1, nullptr);
  EXPECT_EQ(f.Opt->GetEffectProps(nullptr), nullptr);
  f.Opt->SetUIntProperty(575, 0x20002, std::nullopt);
  const IEffectStylePtr style = f.Opt->GetEffectProps(nullptr);
  ASSERT_NE(style, nullptr);
  ASSERT_TRUE(style->Get_Properties());
  const TEffectList* list = style->Get_Properties()->Get_EffectLst();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->OuterShadow, nullptr);
  EXPECT_EQ(list->OuterShadow->Get_Distance(), 35921);
  EXPECT_DOUBLE_EQ(list->OuterShadow->Get_Direction(), 45);
  EXPECT_EQ(list->OuterShadow->Get_BlurRadius(), 0);
  EXPECT_EQ(list->OuterShadow->Get_ShadowAlignment(), TDrawingRectAlign::Center);
  EXPECT_EQ(f.Opt->GetRawEffectProps(), nullptr) << "the style is not kept";
  // A kept style wins.
  f.Opt->SetEffectProps(style);
  EXPECT_NE(f.Opt->GetEffectProps(nullptr), nullptr);
  EXPECT_NE(f.Opt->GetRawEffectProps(), style) << "a copy is kept";
}

TEST(OptDrawingml, TooltipLivesInTheDrawingmlRecord) {
  TShapeFixture f(1, nullptr);
  EXPECT_EQ(f.Opt->XlsxShapeRecord(), nullptr);
  f.Opt->SetHint(u"");
  EXPECT_EQ(f.Opt->XlsxShapeRecord(), nullptr) << "nothing to keep";
  f.Opt->SetHint(u"abc");
  TEscherXlsxShapeRecord* record = f.Opt->XlsxShapeRecord();
  ASSERT_NE(record, nullptr);
  const TEscherRecordList& children = f.Shape->ContainedRecords();
  EXPECT_EQ(children.IndexOf(record), children.IndexOf(f.Opt) + 1) << "right after the property record";
  EXPECT_EQ(record->HLinkHint(nullptr), u"abc");
  f.Opt->SetHint(u"de");
  EXPECT_EQ(f.Opt->XlsxShapeRecord(), record);
  EXPECT_EQ(record->HLinkHint(nullptr), u"de");
  f.Opt->SetHint(u"");
  EXPECT_EQ(record->HLinkHint(nullptr), u"");
  EXPECT_EQ(record->Instance(), 0);
  // Without a shape container nothing happens.
  auto loose = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes{}, nullptr, nullptr,
                                                  nullptr);
  loose->SetHint(u"x");
  EXPECT_EQ(loose->XlsxShapeRecord(), nullptr);
}

TEST(OptDrawingml, ShapesFromXlsxKeepTheirOutline) {
  DAziZada xls;
  xls.NewFile(1);
  TSheet* sheet = &xls.Workbook().Sheets().Item(0);
  TDrawing* dwg = sheet->Notes->Drawing.get();
  IShapeGeom rounded = TShapeGeom_Create(u"roundRect");
  rounded->AvList().Add(TShapeGuide::Create(u"adj", std::make_unique<TShapeVal>(30000)));
  IShapeGeom custom = TShapeGeom_Create(UString());
  custom->GdList().Add(TShapeGuide::Create(u"g", std::make_unique<TShapeVal>(5)));
  for (const IShapeGeom& geom : {rounded, custom}) {
    auto props = std::make_shared<TObjectProperties>(
        TClientAnchor::Create(TZozAnchorType::MoveAndResize, 1, 0, 1, 0, 4, 0, 3, 0), u"shape");
    auto shape = std::make_shared<TShapeProperties>(TObjectType::Rectangle);
    shape->Set_ShapeType(TShapeType::RoundRectangle);
    shape->Set_ShapeGeom(geom);
    props->FShapeOptions = shape;
    ASSERT_NE(dwg->AddObject(&xls, sheet, 0, *props, nullptr, true, nullptr, nullptr), nullptr);
  }
  ASSERT_EQ(dwg->Get_ObjectCount(), 2);
  // The preset comes back whole with the shape's adjust value; the custom
  // outline as it was given.
  const IShapeGeom first = dwg->GetObjectProperties(&xls, nullptr, 0, UString(), true)->Get_ShapeGeom();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Get_Name(), u"roundRect");
  ASSERT_EQ(first->AvList().Count(), 1);
  TShapeEvaluation e;
  EXPECT_EQ(first->AvList().Item(0)->Value(0, TDrawingRelativeRect::Create(0, 0, 0, 0), e), 30000);
  EXPECT_EQ(first->GdList().Count(), TShapePresets::Find(u"roundRect")->GdList().Count());
  const IShapeGeom second = dwg->GetObjectProperties(&xls, nullptr, 1, UString(), true)->Get_ShapeGeom();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->Get_Name().empty());
  ASSERT_EQ(second->GdList().Count(), 1);
  EXPECT_NE(second, custom);
}

} }  // namespace
}  // namespace dedodiv
