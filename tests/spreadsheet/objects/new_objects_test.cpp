// New objects of a sheet drawing: the property records each kind starts
// with, child and header anchors, and a drawing built from nothing (a
// shape, a group of two, a connector between them, auto-filter drop-downs)
// that writes an xls file whose drawing group knows every shape id.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <functional>
#include <set>
#include <tuple>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/anchor_records.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/objects/rule_records.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using TEntries = std::vector<std::pair<int32_t, uint32_t>>;

TEntries EntriesOf(const TEscherOPTRecord& r) {
  TEntries out;
  for (const auto& [id, value] : r.Records()) out.emplace_back(id, uint32_t(value.AsNumber()));
  return out;
}

TEST(NewObjectProperties, EachKindStartsWithItsEntries) {
  using TMaker = std::function<std::unique_ptr<TEscherOPTRecord>()>;
  struct TCase {
    const char* Kind;
    TMaker Make;
    TEntries Expected;
  };
  TEscherDwgGroupCache g;
  TEscherDwgCache d;
  const TCase cases[] = {
      {"shape", [&] { return TEscherOPTRecord::CreateFromDataShape(&g, &d, nullptr); },
       {{191, 0x00080008}, {447, 0x00110010}}},
      {"group", [&] { return TEscherOPTRecord::CreateFromDataGroup(&g, &d, nullptr); },
       {{4, 0}, {127, 0x00040004}, {959, 0}}},
      {"note", [&] { return TEscherOPTRecord::CreateFromDataNote(&g, &d, nullptr, 7); },
       {{128, 0}, {191, 0x00080008}, {344, 0}, {385, 0x08000050}, {387, 0x08000050}, {447, 0x00110010}, {513, 0},
        {575, 0x00030003}, {959, 0x000A0002}}},
      {"auto filter", [&] { return TEscherOPTRecord::CreateFromDataAutoFilter(&g, &d, nullptr); },
       {{127, 0x01040104}, {191, 0x00080008}, {511, 0x00080000}, {959, 0x00020000}}},
      {"option button", [&] { return TEscherOPTRecord::CreateFromDataRadioOrCheckbox(&g, &d, nullptr); },
       {{127, 0x01000100}, {128, 0}, {133, 1}, {139, 2}, {191, 0x001A0008}, {383, 0x00290029}, {385, 0x08000041},
        {447, 0x00100000}, {448, 0x08000040}, {511, 0x00080000}}},
      {"group box", [&] { return TEscherOPTRecord::CreateFromDataGroupBox(&g, &d, nullptr); },
       {{127, 0x01000100}, {128, 0}, {133, 1}, {139, 2}, {191, 0x001A0008}, {447, 0x00100000}, {448, 0x08000040},
        {511, 0x00080008}}},
      {"spinner", [&] { return TEscherOPTRecord::CreateFromDataSpinScroll(&g, &d, nullptr); },
       {{127, 0x01040104}, {191, 0x00080008}, {448, 0x08000040}}},
      {"chart", [&] { return TEscherOPTRecord::CreateFromDataChart(&g, &d, nullptr); },
       {{127, 0x01040104}, {191, 0x00080008}, {385, 0x0800004E}, {447, 0x00100010}, {959, 0x00020000}}},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TEscherOPTRecord> r = c.Make();
    EXPECT_EQ(EntriesOf(*r), c.Expected) << c.Kind;
    EXPECT_EQ(r->Instance(), int32_t(c.Expected.size())) << c.Kind;
    EXPECT_EQ(r->TotalDataSize, int32_t(6 * c.Expected.size())) << c.Kind;
    EXPECT_TRUE(r->Loaded()) << c.Kind;
    const TBytes body = r->GetBiff8Data();
    ASSERT_EQ(body.size(), 6 * c.Expected.size()) << c.Kind;
    for (size_t i = 0; i < c.Expected.size(); ++i)
      EXPECT_EQ(body[6 * i] | body[6 * i + 1] << 8, c.Expected[i].first) << c.Kind << " entry " << i;
  }
}

TEST(ChildAnchor, RotationsNearAQuarterTurnTurnTheBox) {
  struct TCase {
    double Rotation;
    std::array<int64_t, 4> Box;
  };
  // A box 100 wide and 40 high at (10, 20), centre (60, 40).
  const std::array<int64_t, 4> upright{10, 20, 110, 60};
  const std::array<int64_t, 4> turned{40, -10, 80, 90};
  const TCase cases[] = {{0, upright},      {44.9, upright}, {45, turned},   {90, turned},  {135, upright},
                         {-90, turned},     {270, turned},   {315, upright}, {-45, upright}, {450, turned},
                         {224.99, upright}, {225, turned}};
  for (const TCase& c : cases) {
    auto r = TEscherChildAnchorRecord::CreateFromData(nullptr, nullptr, nullptr, 10, 20, 40, 100, c.Rotation);
    EXPECT_EQ(r->Bounds64(), c.Box) << c.Rotation;
    std::array<int64_t, 4> probe{};
    auto plain = TEscherChildAnchorRecord::CreateFromData(nullptr, nullptr, nullptr, 10, 20, 40, 100, 0);
    plain->SwapCoords(&probe, c.Rotation);
    EXPECT_EQ(probe, c.Box) << c.Rotation;
    EXPECT_EQ(plain->Bounds64(), upright) << "a probe leaves the record as it is";
  }
  // Beyond 32 bits the corners are kept at the limits, and read back so.
  auto wide = TEscherChildAnchorRecord::CreateFromData(nullptr, nullptr, nullptr, -3000000000LL, 5, 10,
                                                       6000000000LL, 0);
  EXPECT_EQ(wide->Bounds64(), (std::array<int64_t, 4>{INT32_MIN, 5, INT32_MAX, 15}));
  EXPECT_EQ(wide->TotalSizeNoSplit(), 24);
}

TEST(HeaderAnchor, KeepsTheSizeOfAPicture) {
  auto a = TEscherHeaderAnchorRecord::CreateFromData(THeaderOrFooterAnchor::Create(0x1'0000'0102LL, 300), nullptr,
                                                     nullptr, nullptr);
  EXPECT_EQ(a->Width, 0x102u) << "the low 32 bits";
  EXPECT_EQ(a->GetBiff8Data(nullptr), (TBytes{0x02, 0x01, 0, 0, 0x2C, 0x01, 0, 0}));
  TEscherHeaderAnchorRecord loaded(TEscherRecordHeader(0, Msofbt::ClientAnchor, 8), nullptr, nullptr, nullptr);
  const TBytes body{0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
  loaded.LoadBiff8(body);
  EXPECT_EQ(loaded.GetHeaderAnchor().Width, 0xFFFFFFFFLL);
  EXPECT_EQ(loaded.GetHeaderAnchor().Height, 7);
  EXPECT_EQ(loaded.GetBiff8Data(nullptr), body);
  EXPECT_EQ(loaded.CompareRec(a.get()), 1);
  bool inRange = true;
  EXPECT_FALSE(loaded.AllowCopy(true, 0, 100, 0, 100, inRange));
  EXPECT_FALSE(loaded.AllowDelete(0, 100, 0, 100));
}

// --- A drawing built from nothing ---

std::shared_ptr<TObjectProperties> Description(TShapeType type, const TClientAnchor& anchor, const UString& name) {
  auto props = std::make_shared<TObjectProperties>(anchor, name);
  auto options = std::make_shared<TShapeProperties>();
  options->Set_ShapeType(type);
  props->FShapeOptions = options;
  return props;
}

TClientAnchor Cells(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  return TClientAnchor::Create(TZozAnchorType::MoveAndResize, r1, 0, c1, 0, r2, 0, c2, 0);
}

struct TNewDrawing {
  DAziZada Xls;
  TSheet* Sheet = nullptr;
  TDrawing* Dwg = nullptr;
  TNewDrawing() {
    Xls.NewFile(1);
    Sheet = &Xls.Workbook().Sheets().Item(0);
    Dwg = Sheet->Notes->Drawing.get();
  }
  TEscherDwgCache& Cache() { return *Dwg->DwgCache(); }
  static TEscherSpContainerRecord* Shape(TEscherClientDataRecord* r) { return ShapeContainerOf(r->Parent()); }
};

TEST(NewDrawing, TheSkeletonComesWithTheFirstShape) {
  TNewDrawing n;
  ASSERT_NE(n.Dwg, nullptr);
  auto props = Description(TShapeType::Rectangle, Cells(1, 1, 3, 2), u"Box");
  TEscherClientDataRecord* box = n.Dwg->AddShape(nullptr, n.Sheet, 0, *props, nullptr, false);
  ASSERT_NE(box, nullptr);
  const TEscherRecordList& top = n.Dwg->DgContainer()->ContainedRecords();
  ASSERT_EQ(top.Count(), 2);
  auto* dg = dynamic_cast<TEscherDgRecord*>(top.Item(0));
  auto* patriarch = dynamic_cast<TEscherSpgrContainerRecord*>(top.Item(1));
  ASSERT_TRUE(dg && patriarch);
  ASSERT_EQ(patriarch->ContainedRecords().Count(), 2);
  auto* own = dynamic_cast<TEscherSpContainerRecord*>(patriarch->ContainedRecords().Item(0));
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->ContainedRecords().Count(), 2);
  EXPECT_EQ(own->ContainedRecords().Item(0)->Id, Msofbt::Spgr);
  EXPECT_EQ(*own->ContainedRecords().Item(0)->GetData(), TBytes(16));
  const uint32_t ownFlags = own->SP()->Flags();
  EXPECT_EQ(ownFlags, TShapeFlags::Group | TShapeFlags::Patriarch);
  EXPECT_EQ(own->SP()->ShapeId() % 1024, 0u) << "the first id of the cluster";
  TEscherSpContainerRecord* shape = TNewDrawing::Shape(box);
  EXPECT_EQ(shape->SP()->ShapeId(), own->SP()->ShapeId() + 1);
  EXPECT_EQ(shape->SP()->ShapeType(), int32_t(TShapeType::Rectangle));
  EXPECT_EQ(shape->SP()->Flags(), TShapeFlags::HaveAnchor | TShapeFlags::HaveSpt);
  EXPECT_EQ(n.Cache().OptByName->FindObj(u"box"), shape->Opt());
  EXPECT_EQ(n.Cache().OptByName->FindObjByShapeId(int64_t(shape->SP()->ShapeId())), shape->Opt());
  // The record order of one object.
  const int32_t ids[] = {Msofbt::Sp, Msofbt::OPT, Msofbt::ClientAnchor, Msofbt::ClientData};
  ASSERT_EQ(shape->ContainedRecords().Count(), 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(shape->ContainedRecords().Item(i)->Id, ids[i]);
  EXPECT_EQ(n.Dwg->GetChart(0, u""), nullptr);

  // A shape type 0 has no type flag.
  auto plain = Description(TShapeType::NotPrimitive, Cells(4, 1, 5, 2), u"");
  TEscherClientDataRecord* none = n.Dwg->AddShape(nullptr, n.Sheet, 0, *plain, nullptr, false);
  EXPECT_EQ(TNewDrawing::Shape(none)->SP()->Flags() & TShapeFlags::HaveSpt, 0u);
  EXPECT_EQ(TNewDrawing::Shape(none)->SP()->Instance(), 0);
  // Without shape options nothing is added.
  TObjectProperties bare(Cells(1, 1, 2, 2), u"x");
  EXPECT_EQ(n.Dwg->AddShape(nullptr, n.Sheet, 0, bare, nullptr, false), nullptr);
}

TEST(NewDrawing, GroupsConnectorsAndDropDowns) {
  TNewDrawing n;
  auto first = Description(TShapeType::Rectangle, Cells(1, 1, 3, 2), u"First");
  TEscherClientDataRecord* a = n.Dwg->AddShape(nullptr, n.Sheet, 0, *first, nullptr, false);
  const uint32_t aId = TNewDrawing::Shape(a)->SP()->ShapeId();

  auto groupProps = Description(TShapeType::NotPrimitive, Cells(5, 1, 10, 4), u"Pair");
  groupProps->ChOffs = TDrawingPoint{TDrawingCoordinate::Create(0), TDrawingCoordinate::Create(0)};
  groupProps->ChExt = TUISize::Create(1000, 500);
  TEscherContainerRecord* group = n.Dwg->AddGroup(nullptr, n.Sheet, 0, *groupProps, nullptr, false);
  TEscherClientDataRecord* members[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto m = Description(TShapeType::Ellipse, TClientAnchor::Null(), i == 0 ? u"Left" : u"Right");
    m->Offs = TDrawingPoint{TDrawingCoordinate::Create(500 * i), TDrawingCoordinate::Create(10)};
    m->Ext = TUISize::Create(400.9, 200.7);
    members[i] = n.Dwg->AddShape(nullptr, n.Sheet, 0, *m, group, false);
  }
  // The group's own shape first: group record, shape, properties, anchor,
  // client data.
  auto* own = dynamic_cast<TEscherSpContainerRecord*>(group->ContainedRecords().Item(0));
  ASSERT_NE(own, nullptr);
  const int32_t ownIds[] = {Msofbt::Spgr, Msofbt::Sp, Msofbt::OPT, Msofbt::ClientAnchor, Msofbt::ClientData};
  ASSERT_EQ(own->ContainedRecords().Count(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(own->ContainedRecords().Item(i)->Id, ownIds[i]);
  EXPECT_EQ(own->SP()->Flags() & (TShapeFlags::Group | TShapeFlags::Child), TShapeFlags::Group);
  EXPECT_EQ(group->ContainedRecords().Count(), 3);
  TEscherSpContainerRecord* right = TNewDrawing::Shape(members[1]);
  EXPECT_NE(right->SP()->Flags() & TShapeFlags::Child, 0u);
  ASSERT_NE(right->ChildAnchor(), nullptr);
  EXPECT_EQ(right->ChildAnchor()->Bounds64(), (std::array<int64_t, 4>{500, 10, 900, 210})) << "fractions cut";
  EXPECT_EQ(n.Cache().OptByName->FindObj(u"pair"), own->Opt());
  // A shape added with the patriarch as its parent is a top-level shape.
  auto top = Description(TShapeType::Rectangle, Cells(12, 1, 13, 2), u"Top");
  TEscherClientDataRecord* t = n.Dwg->AddShape(nullptr, n.Sheet, 0, *top, n.Cache().Patriarch, false);
  EXPECT_EQ(TNewDrawing::Shape(t)->SP()->Flags() & TShapeFlags::Child, 0u);

  // Two connectors: one rule container, two rules.
  const uint32_t leftId = TNewDrawing::Shape(members[0])->SP()->ShapeId();
  for (int i = 0; i < 2; ++i) {
    auto line = Description(TShapeType::StraightConnector1, Cells(3, 1, 5, 1), u"");
    auto options = std::static_pointer_cast<TShapeProperties>(line->FShapeOptions);
    options->Set_IsConnector(true);
    options->Set_StartShapeConnection(TShapeConnector::Create(int32_t(aId), 2));
    options->Set_EndShapeConnection(TShapeConnector::Create(int32_t(leftId), 0));
    TEscherClientDataRecord* connector = n.Dwg->AddShape(nullptr, n.Sheet, 0, *line, nullptr, false);
    EXPECT_NE(TNewDrawing::Shape(connector)->SP()->Flags() & TShapeFlags::Connector, 0u);
  }
  ASSERT_NE(n.Cache().Solver, nullptr);
  EXPECT_EQ(n.Cache().Solver->Parent(), n.Dwg->DgContainer());
  ASSERT_EQ(n.Cache().Solver->ContainedRecords().Count(), 2);
  auto* rule = dynamic_cast<TEscherConnectorRuleRecord*>(n.Cache().Solver->ContainedRecords().Item(1));
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->SpIds(0), aId);
  EXPECT_EQ(rule->SpIds(1), leftId);
  EXPECT_EQ(rule->CpA(), 2u);
  EXPECT_EQ(rule->RuleId(), 4u);

  // Drop-downs over the header row.
  const int32_t before = n.Cache().AnchorList->Count();
  n.Dwg->AddAutoFilter(5, {{2, 4}, {7, 7}}, n.Sheet);
  ASSERT_EQ(n.Cache().AnchorList->Count(), before + 2);
  const std::array<int32_t, 4> spans[2] = {{5, 2, 6, 5}, {5, 7, 6, 8}};
  for (int i = 0; i < 2; ++i) {
    auto* anchor = dynamic_cast<TEscherImageAnchorRecord*>(n.Cache().AnchorList->Item(before + i));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ((std::array<int32_t, 4>{anchor->Row1, anchor->Col1, anchor->Row2, anchor->Col2}), spans[i]);
    EXPECT_EQ(anchor->Dx1 + anchor->Dy1 + anchor->Dx2 + anchor->Dy2, 0);
    EXPECT_EQ(anchor->Get_AnchorType(), TZozAnchorType::MoveAndResize);
    EXPECT_EQ(ShapeContainerOf(anchor->Parent())->SP()->ShapeType(), 201);
  }
  n.Dwg->RemoveAutoFilter();
  EXPECT_EQ(n.Cache().AnchorList->Count(), before);
  EXPECT_EQ(TNewDrawing::Shape(a)->SP()->ShapeId(), aId) << "other objects stay";
}

TEST(NewDrawing, ReplacingAShapeWithoutAnObjRecord) {
  TNewDrawing n;
  auto props = Description(TShapeType::Rectangle, Cells(1, 1, 3, 2), u"Kept");
  n.Dwg->AddShape(nullptr, n.Sheet, 0, *props, nullptr, false);
  // An object made without client data.
  std::unique_ptr<TEscherSpContainerRecord> c = n.Dwg->CreateSPContainer(nullptr);
  TEscherSpContainerRecord* raw = c.get();
  n.Dwg->AddNewObject(std::move(c), 1, Cells(4, 1, 6, 2), n.Sheet,
                      TEscherOPTRecord::CreateFromDataShape(n.Dwg->DwgGroupCache(), &n.Cache(), raw), nullptr);
  auto next = Description(TShapeType::Ellipse, Cells(4, 1, 8, 3), u"Renamed");
  n.Dwg->SetShape(-1, u"|" + std::u16string(api_test::U16(std::to_string(raw->SP()->ShapeId()))), nullptr, n.Sheet,
                  0, *next, false, true);
  EXPECT_EQ(raw->Opt()->ShapeName(), u"Renamed");
  EXPECT_EQ(n.Cache().OptByName->FindObj(u"renamed"), raw->Opt());
  auto* anchor = dynamic_cast<TEscherImageAnchorRecord*>(raw->ClientAnchor());
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->Row2, 8);
  // A path that names nothing changes nothing.
  n.Dwg->SetShape(-1, u"@nothing", nullptr, n.Sheet, 0, *next, false, true);
}

TEST(NewDrawing, ExtensionsMoveToTheObject) {
  struct TCase {
    TExtensionType Kind;
    const char16_t* TextStart;  // none: no placeholder
  };
  const TCase cases[] = {{TExtensionType::Slicer, u"This shape represents a slicer."},
                         {TExtensionType::TableSlicer, u"This shape represents a table slicer."},
                         {TExtensionType::Timeline, u"Timeline: Works in Excel or higher."},
                         {TExtensionType::WebExtension, nullptr}};
  for (const TCase& c : cases) {
    TDrawing dwg;
    TObjectProperties props(Cells(1, 1, 2, 2), u"x");
    props.XlsxExtension = std::make_unique<TXlsxObjectExtension>(u"<ext/>", c.Kind);
    int32_t id = 0;
    std::unique_ptr<ZUzObj> obj = ZUzObj::CreateEmptyShape(id, nullptr, false);
    dwg.ProcessWebExtension(&props, obj.get());
    EXPECT_EQ(props.XlsxExtension, nullptr);
    ASSERT_NE(obj->XlsxExtension, nullptr);
    EXPECT_EQ(obj->XlsxExtension->ExtensionType, c.Kind);
    EXPECT_EQ(props.FShapeFill != nullptr, c.TextStart != nullptr);
    EXPECT_EQ(props.FShapeLine != nullptr, c.TextStart != nullptr);
    const UString text = props.FText.TextExt.ToString();
    if (c.TextStart)
      EXPECT_EQ(text.rfind(c.TextStart, 0), 0u) << int(c.Kind);
    else
      EXPECT_TRUE(text.empty());
  }
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// Per sheet drawing: its id, the Dg record's shape count and last id, the
// shapes it holds, their largest id, and whether every id lies in a
// cluster the drawing group gives that drawing, below the cluster's used
// count.
using TDwgSummary = std::tuple<int32_t, uint32_t, uint32_t, uint32_t, uint32_t, bool>;

std::vector<TDwgSummary> Summary(DAziZada& xls) {
  std::vector<TDwgSummary> out;
  TEscherDggRecord* dgg = xls.Workbook().Globals().DrawingGroup->RecordCache().Dgg;
  for (int32_t s = 0; s < xls.Workbook().Sheets().Count(); ++s) {
    TDrawing* drawing = xls.Workbook().Sheets().Item(s).Notes->Drawing.get();
    if (!drawing || !drawing->HasTree() || !drawing->DwgCache()->Dg) continue;
    TEscherDwgCache& cache = *drawing->DwgCache();
    const int32_t dgId = cache.Dg->Instance();
    uint32_t count = 0, last = 0;
    bool inOwn = dgg != nullptr;
    for (int32_t i = 0; i < cache.Shape->Count(); ++i) {
      const uint32_t id = cache.Shape->Item(i)->ShapeId();
      const int32_t cluster = int32_t(id / 1024) - 1;
      inOwn = inOwn && cluster >= 0 && cluster < dgg->ClusterCount() && dgg->ClusterOwner(cluster) == dgId &&
              int32_t(id % 1024) < dgg->ClusterUsed(cluster);
      ++count;
      last = std::max(last, id);
    }
    out.emplace_back(dgId, cache.Dg->ShapeCount(), cache.Dg->LastShapeId(), count, last, inOwn);
  }
  return out;
}

// lastAhead: a drawing whose Dg, as its file has it, names a last id one
// past its shapes.
void ExpectClustersCoverShapes(DAziZada& xls, const std::string& what, int32_t lastAhead = -1) {
  const std::vector<TDwgSummary> summary = Summary(xls);
  EXPECT_FALSE(summary.empty()) << what;
  for (const auto& [dgId, dgCount, dgLast, count, last, inOwn] : summary) {
    EXPECT_TRUE(inOwn) << what << ", drawing " << dgId;
    EXPECT_EQ(dgCount, count) << what << ", drawing " << dgId;
    EXPECT_EQ(dgLast, dgId == lastAhead ? last + 1 : last) << what << ", drawing " << dgId;
  }
}

TBytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The workbook stream of an .xls file: the property sets beside it hold the
// time of each save.
TBytes BookStreamOf(const TBytes& file) {
  auto in = TMemoryStream_Create(file);
  TOle2File ole(*in);
  EXPECT_TRUE(ole.SelectStream(u"Workbook"));
  TBytes bytes(size_t(ole.Length()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// "key value" lines of a recorded peer answer.
std::map<std::string, std::string> PeerAnswers(const std::string& name) {
  std::map<std::string, std::string> out;
  std::ifstream in(api_test::Fixture(name));
  std::string key, value;
  while (in >> key >> value) out[key] = value;
  return out;
}

std::filesystem::path SavedXls(DAziZada& xls, const std::string& name) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  xls.Save(api_test::U16(path.string()), TFileFormats::Xls);
  return path;
}

TEST(NewDrawing, ADrawingBuiltFromNothingWritesAnXlsFile) {
  TNewDrawing n;
  auto first = Description(TShapeType::Rectangle, Cells(1, 1, 3, 2), u"First");
  TEscherClientDataRecord* a = n.Dwg->AddShape(nullptr, n.Sheet, 0, *first, nullptr, false);
  auto groupProps = Description(TShapeType::NotPrimitive, Cells(5, 1, 10, 4), u"Pair");
  groupProps->ChOffs = TDrawingPoint{TDrawingCoordinate::Create(0), TDrawingCoordinate::Create(0)};
  groupProps->ChExt = TUISize::Create(1000, 500);
  TEscherContainerRecord* group = n.Dwg->AddGroup(nullptr, n.Sheet, 0, *groupProps, nullptr, false);
  TEscherClientDataRecord* left = nullptr;
  for (int i = 0; i < 2; ++i) {
    auto m = Description(TShapeType::Ellipse, TClientAnchor::Null(), i == 0 ? u"Left" : u"Right");
    m->Offs = TDrawingPoint{TDrawingCoordinate::Create(500 * i), TDrawingCoordinate::Create(10)};
    m->Ext = TUISize::Create(400, 200);
    TEscherClientDataRecord* r = n.Dwg->AddShape(nullptr, n.Sheet, 0, *m, group, false);
    if (i == 0) left = r;
  }
  auto line = Description(TShapeType::StraightConnector1, Cells(3, 1, 5, 2), u"Link");
  auto options = std::static_pointer_cast<TShapeProperties>(line->FShapeOptions);
  options->Set_IsConnector(true);
  options->Set_StartShapeConnection(TShapeConnector::Create(int32_t(TNewDrawing::Shape(a)->SP()->ShapeId()), 2));
  options->Set_EndShapeConnection(TShapeConnector::Create(int32_t(TNewDrawing::Shape(left)->SP()->ShapeId()), 0));
  n.Dwg->AddShape(nullptr, n.Sheet, 0, *line, nullptr, false);
  n.Dwg->AddAutoFilter(0, {{0, 2}}, n.Sheet);
  ExpectClustersCoverShapes(n.Xls, "built");

  const std::filesystem::path path = SavedXls(n.Xls, "new_drawing_built.xls");
  DAziZada back;
  back.Open(api_test::U16(path.string()));
  const TBytes written = ReadAll(path);
  std::filesystem::remove(path);
  // The peers read the file as fixtures/new_drawing/built.xls holds it
  // (new_drawing/peers.txt): what is written now must be that file's
  // workbook stream.
  const std::filesystem::path recorded = api_test::Fixture("new_drawing/built.xls");
  if (std::getenv("MARKVANE_RECORD_FIXTURES")) std::ofstream(recorded, std::ios::binary).write(
      reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
  EXPECT_EQ(BookStreamOf(written), BookStreamOf(ReadAll(recorded)));
  const std::map<std::string, std::string> peers = PeerAnswers("new_drawing/peers.txt");
  EXPECT_EQ(peers.at("xlrd.sheets"), "1");
  // LibreOffice: the shape, the group with its two members, the connector
  // (the drop-down is the auto-filter's, not a shape of its own there).
  EXPECT_EQ(peers.at("libreoffice.shapes"), "3");
  EXPECT_EQ(peers.at("libreoffice.group.members"), "2");
  EXPECT_EQ(peers.at("libreoffice.first.cell"), "1,1");
  EXPECT_EQ(peers.at("libreoffice.group.cell"), "5,1");
  EXPECT_EQ(peers.at("olefile.clusters_cover_shapes"), "yes");
  EXPECT_EQ(peers.at("olefile.dg_shape_count"), "7");
  EXPECT_EQ(peers.at("olefile.shape_records"), "7");
  ExpectClustersCoverShapes(back, "read back");
  TDrawing& read = *back.Workbook().Sheets().Item(0).Notes->Drawing;
  TEscherDwgCache& cache = *read.DwgCache();
  // Shape, group with its two members, connector, drop-down, and the
  // patriarch's own shape.
  EXPECT_EQ(cache.Shape->Count(), 7);
  EXPECT_EQ(cache.AnchorList->Count(), 4) << "the top-level objects";
  ASSERT_NE(cache.Solver, nullptr);
  ASSERT_EQ(cache.Solver->ContainedRecords().Count(), 1);
  auto* rule = dynamic_cast<TEscherConnectorRuleRecord*>(cache.Solver->ContainedRecords().Item(0));
  ASSERT_NE(rule, nullptr);
  ASSERT_NE(rule->StartShape(), nullptr);
  ASSERT_NE(rule->EndShape(), nullptr);
  ASSERT_NE(rule->ConnectorShape(), nullptr);
  EXPECT_EQ(cache.OptByName->FindObj(u"first")->GetSP()->SP(), rule->StartShape());
  EXPECT_EQ(cache.OptByName->FindObj(u"left")->GetSP()->SP(), rule->EndShape());
  EXPECT_EQ(cache.OptByName->FindObj(u"link")->GetSP()->SP(), rule->ConnectorShape());
  EXPECT_EQ(cache.OptByName->GetUsedClusters().size(), 1u);
}

TEST(NewDrawing, RulesOfRealFilesFollowCopiesAndDeletedShapes) {
  for (const std::string file : {"12843-1.xls", "56450.xls"}) {
    DAziZada xls;
    xls.Open(api_test::U16(api_test::Fixture("../corpus/poi/" + file)));
    // 12843-1.xls keeps its clusters in step with its shapes (the Dg of its
    // first chart sheet's drawing, 2, names one id past them); 56450.xls
    // does not (its Dg counts shapes it no longer holds), and keeps what it
    // has when written.
    if (file == "12843-1.xls") ExpectClustersCoverShapes(xls, file, 2);
    const std::vector<TDwgSummary> asRead = Summary(xls);
    // Every loaded rule points at the shape its id names.
    for (int32_t s = 0; s < xls.Workbook().Sheets().Count(); ++s) {
      TDrawing* drawing = xls.Workbook().Sheets().Item(s).Notes->Drawing.get();
      if (!drawing || !drawing->HasTree() || !drawing->DwgCache()->Solver) continue;
      const TEscherRecordList& rules = drawing->DwgCache()->Solver->ContainedRecords();
      for (int32_t i = 0; i < rules.Count(); ++i)
        if (auto* rule = dynamic_cast<TEscherOneShapeRuleRecord*>(rules.Item(i))) {
          ASSERT_NE(rule->Shape, nullptr) << file << " sheet " << s;
          EXPECT_EQ(rule->Shape->ShapeId(), rule->SpId());
          EXPECT_LE(int64_t(rule->RuleId()), drawing->DwgCache()->Solver->MaxRuleId);
        }
    }
    {
      const std::filesystem::path path = SavedXls(xls, "rules_" + file);
      DAziZada back;
      back.Open(api_test::U16(path.string()));
      std::filesystem::remove(path);
      EXPECT_EQ(Summary(back), asRead) << file;
    }
    // A copied sheet's rules point at the copies; a freed shape takes its
    // rule with it.
    for (int32_t s = 0; s < xls.Workbook().Sheets().Count(); ++s) {
      TDrawing* drawing = xls.Workbook().Sheets().Item(s).Notes->Drawing.get();
      if (!drawing || !drawing->HasTree() || !drawing->DwgCache()->Solver ||
          drawing->DwgCache()->Solver->ContainedRecords().Count() == 0)
        continue;
      const int32_t ruleCount = drawing->DwgCache()->Solver->ContainedRecords().Count();
      xls.InsertAndCopySheets(s + 1, s + 2, 1);
      TDrawing& copy = *xls.Workbook().Sheets().Item(s + 1).Notes->Drawing;
      ASSERT_NE(copy.DwgCache()->Solver, nullptr);
      TEscherRecordList& rules = copy.DwgCache()->Solver->ContainedRecords();
      ASSERT_EQ(rules.Count(), ruleCount);
      auto* rule = dynamic_cast<TEscherOneShapeRuleRecord*>(rules.Item(0));
      ASSERT_TRUE(rule && rule->Shape);
      EXPECT_EQ(rule->Shape->DwgCache, copy.DwgCache());
      EXPECT_EQ(rule->Shape->ShapeId(), rule->SpId());
      TEscherRecord* root = rule->Shape->FindRoot();
      ASSERT_NE(root, nullptr);
      copy.DwgCache()->Patriarch->ContainedRecords().Remove(root);
      EXPECT_LT(rules.Count(), ruleCount);
      break;
    }
  }
}

} }  // namespace
}  // namespace dedodiv
