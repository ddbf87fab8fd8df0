// The shape property record: its table read from a body and written back,
// typed access and changes, the pictures it shares through the workbook's
// picture store, and copies.

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/client_data.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::XlsErrorOf;

void Put(TBytes& body, uint16_t word, uint32_t value) {
  body.push_back(uint8_t(word));
  body.push_back(uint8_t(word >> 8));
  for (int i = 0; i < 4; ++i) body.push_back(uint8_t(value >> (8 * i)));
}

// A complete record read from the body, instance `count`.
std::unique_ptr<TEscherOPTRecord> Load(int32_t count, TBytes body, TEscherDwgGroupCache* group = nullptr) {
  const int64_t size = int64_t(body.size());
  return std::make_unique<TEscherOPTRecord>(TEscherRecordHeader((count << 4) | 3, Msofbt::OPT, size), std::move(body),
                                            group, nullptr, nullptr);
}

std::unique_ptr<TEscherOPTRecord> Empty() { return Load(0, {}); }

// The body a record writes, checked against its header.
TBytes Written(const TEscherOPTRecord& r) {
  TBytes out = r.GetBiff8Data();
  EXPECT_EQ(int64_t(out.size()), r.TotalDataSize);
  EXPECT_TRUE(r.Loaded());
  return out;
}

TEST(OptRecordTable, BodiesReadAndWrittenBack) {
  // Empty table.
  {
    auto r = Empty();
    EXPECT_TRUE(r->Records().empty());
    EXPECT_TRUE(Written(*r).empty());
  }
  // Simple, string and array entries, as a file holds them, come back as
  // they were; an array's data length comes from its own header.
  {
    TBytes body;
    Put(body, 4, 0x00018000);         // Rotation 1.5
    Put(body, 0x8000 | 325, 0);        // pVertices without data
    Put(body, 0x8000 | 326, 99);       // pSegmentInfo: 3 elements of 0xFFF0
    Put(body, 0x8000 | 896, 8);        // wzName "Box"
    Put(body, 959, 0x00020000);
    const TBytes array{3, 0, 3, 0, 0xF0, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    body.insert(body.end(), array.begin(), array.end());
    body.insert(body.end(), {0x42, 0, 0x6F, 0, 0x78, 0, 0, 0});
    auto r = Load(5, body);
    EXPECT_EQ(r->Rotation(), 1.5);
    EXPECT_EQ(r->ShapeName(), u"Box");
    EXPECT_EQ(r->GetByteArrayProp(326), array);
    EXPECT_TRUE(r->GetByteArrayProp(325).empty());
    EXPECT_EQ(r->PropLen(326), 24);
    EXPECT_TRUE(r->Visible());
    // The length the file gave the array stays while its data does.
    EXPECT_EQ(Written(*r), body);
    EXPECT_EQ(r->Instance(), 5);
    r->SetByteArrayProperty(326, array);
    TBytes expected = body;
    expected[6 * 2 + 2] = 18;  // new data: its real length
    EXPECT_EQ(Written(*r), expected);
  }
  // Entries out of order are written in ascending order.
  {
    TBytes body;
    Put(body, 500, 7);
    Put(body, 4, 0x10000);
    auto r = Load(2, body);
    TBytes expected;
    Put(expected, 4, 0x10000);
    Put(expected, 500, 7);
    EXPECT_EQ(Written(*r), expected);
  }
}

TEST(OptRecordTable, MalformedBodies) {
  struct Case {
    const char* what;
    int32_t count;
    TBytes body;
  };
  TBytes longData;
  Put(longData, 0x8000 | 896, 20);
  longData.insert(longData.end(), {1, 2, 3});
  TBytes arrayPastEnd;
  Put(arrayPastEnd, 0x8000 | 325, 4);
  arrayPastEnd.insert(arrayPastEnd.end(), {0xFF, 0xFF, 0, 0, 2, 0});
  TBytes arrayHeaderCut;
  Put(arrayHeaderCut, 0x8000 | 325, 4);
  arrayHeaderCut.insert(arrayHeaderCut.end(), {1, 0, 0});
  TBytes oneEntry;
  Put(oneEntry, 4, 1);
  // Bytes past the last entry's data are kept as read.
  TBytes tail = oneEntry;
  tail.insert(tail.end(), {7, 8, 9});
  EXPECT_EQ(Written(*Load(1, tail)), tail);
  for (const Case& c : {Case{"entries past the body", 2, oneEntry}, Case{"data past the body", 1, longData},
                        Case{"array past the body", 1, arrayPastEnd}, Case{"array header cut", 1, arrayHeaderCut}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(XlsErrorOf([&] { Load(c.count, c.body); }), TXlsErr::ErrLoadingEscher);
  }

  // A repeated id keeps its last value, and the record's sizes follow the
  // table, so it writes back.
  TBytes repeated;
  Put(repeated, 265, 1);
  Put(repeated, 265, 2);
  Put(repeated, 0x8000 | 896, 4);
  Put(repeated, 0x8000 | 896, 4);
  repeated.insert(repeated.end(), {0x41, 0, 0, 0, 0x42, 0, 0, 0});
  auto r = Load(4, repeated);
  EXPECT_EQ(r->Brightness(), 2);
  EXPECT_EQ(r->ShapeName(), u"B");
  EXPECT_EQ(r->Instance(), 2);
  EXPECT_EQ(r->TotalDataSize, 16);
  TBytes expected;
  Put(expected, 265, 2);
  Put(expected, 0x8000 | 896, 4);
  expected.insert(expected.end(), {0x42, 0, 0, 0});
  EXPECT_EQ(Written(*r), expected);

  // Picture entries: position 0, or no store to look in, is no picture.
  TBytes pictures;
  Put(pictures, 0x4000 | 260, 0);
  Put(pictures, 0x4000 | 390, 3);
  auto p = Load(2, pictures);
  EXPECT_FALSE(p->HasBlip());
  EXPECT_TRUE(p->LockAspectRatio());  // a picture locks by default
  TBytes empties;
  Put(empties, 0x4000 | 260, 0);
  Put(empties, 0x4000 | 390, 0);
  EXPECT_EQ(Written(*p), empties);
}

TEST(OptRecordTable, ChangesKeepInstanceAndSize) {
  auto r = Empty();
  r->SetBrightness(0);
  EXPECT_EQ(r->TotalDataSize, 0);
  r->SetBrightness(5);
  EXPECT_EQ(r->Instance(), 1);
  EXPECT_EQ(r->TotalDataSize, 6);
  r->SetBrightness(5);
  EXPECT_EQ(r->TotalDataSize, 6);
  r->SetBrightness(0);
  EXPECT_FALSE(r->HasProperty(265));
  EXPECT_EQ(r->Instance(), 0);

  r->SetShapeName(u"Box");
  EXPECT_EQ(r->PropLen(896), 14);
  r->SetStringProperty(193, u"{x}");
  EXPECT_EQ(r->GetByteArrayProp(193), (TBytes{'{', 'x', '}', 0}));
  r->SetByteArrayProperty(896, {0x41, 0, 0, 0, 0, 0});
  EXPECT_EQ(r->ShapeName(), u"A");
  r->SetShapeName(u"");
  EXPECT_FALSE(r->HasProperty(896));

  r->SetVisible(false);
  r->SetVisible(true);
  EXPECT_EQ(r->GetUInt(959, 0), 0x20000u);
  EXPECT_TRUE(r->Visible());
  r->SetLockAspectRatio(false);
  EXPECT_EQ(r->GetUInt(127, 0), 0x00800000u);
  EXPECT_FALSE(r->LockAspectRatio());
  r->SetPreferRelativeSize(true);
  EXPECT_TRUE(r->PreferRelativeSize());
  r->SetGrayscale(true);
  r->SetBiLevel(true);
  r->SetGrayscale(false);
  EXPECT_EQ(r->GetUInt(319, 0), 0x20002u);
  EXPECT_FALSE(r->Grayscale());
  EXPECT_TRUE(r->BiLevel());
  r->SetTransparentColor(-1);
  EXPECT_EQ(r->TransparentColor(), -1);
  r->SetTransparentColor(0xFFFFFF);
  EXPECT_EQ(r->TransparentColor(), 0xFFFFFF);

  r->SetInt1616Property(386, 0.5, 1.0);
  EXPECT_EQ(r->GetUInt(386, 0), 0x8000u);
  r->SetInt1616Property(386, 1.0, 1.0);
  EXPECT_FALSE(r->HasProperty(386));
  EXPECT_EQ(TEscherOPTRecord::To1616(1.5), 0x00018000u);
  EXPECT_EQ(TEscherOPTRecord::To1616(-1.5), 0xFFFE8000u);
  r->SetIntProperty(4, int32_t(TEscherOPTRecord::To1616(-1.5)), 0);
  EXPECT_EQ(r->Rotation(), -1.5);
  EXPECT_TRUE(r->GetBoolDef(831, 0x10, std::nullopt));
  EXPECT_TRUE(r->GetBoolDef(447, 0x10, true));

  // Every change left a table that writes in its own size.
  (void)Written(*r);
  r->RemoveProperties(300, 400);
  EXPECT_FALSE(r->HasProperty(386) || r->HasProperty(319));
  EXPECT_TRUE(r->HasProperty(263));
  r->RemoveProperties();
  EXPECT_EQ(r->TotalDataSize, 0);
}

TEST(OptRecordTable, PublicOptionsOfTheTable) {
  TBytes body;
  Put(body, 263, 0xFFFFFFFF);
  Put(body, 448, 0x80000000);
  Put(body, 0x8000 | 896, 4);
  body.insert(body.end(), {0x41, 0, 0, 0});
  auto r = Load(3, body);
  r->GradientBlendAlpha = {7};
  IShapeOptionList list = r->ShapeOptions();
  EXPECT_EQ(list->AsLong(TShapeOption::pictureTransparent, 0), -1);
  EXPECT_EQ(list->AsLong(TShapeOption::lineColor, 0), 0x80000000LL);
  EXPECT_EQ(list->AsUnicodeString(TShapeOption::wzName, u""), u"A");
  EXPECT_EQ(list->GetGradientStopAlpha(), TBytes{7});
  // The list's bytes are its own.
  r->SetShapeName(u"B");
  EXPECT_EQ(list->AsUnicodeString(TShapeOption::wzName, u""), u"A");
}

// --- Pictures through the store ---

struct TStoreFixture {
  TEscherDwgGroupCache Group;
  TEscherDwgCache Cache;
  std::unique_ptr<TEscherBStoreRecord> Store =
      std::make_unique<TEscherBStoreRecord>(TEscherRecordHeader(0x2F, Msofbt::BstoreContainer, 0), &Group, &Cache,
                                            nullptr);
};

const TBytes Png1{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
const TBytes Png2{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 9, 9, 9};

std::unique_ptr<TEscherOPTRecord> PictureShape(TStoreFixture& f, const TBytes& png) {
  auto r = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes(), &f.Group, &f.Cache,
                                              nullptr);
  const int32_t index = r->AddImg(png, TXlsImgType::Png);
  r->SetPicture(260, index);
  f.Store->Entry(index)->Release();  // AddImg's own reference
  return r;
}

TEST(OptRecordPictures, OnePictureSharedAndCounted) {
  TStoreFixture f;
  {
    auto a = PictureShape(f, Png1);
    auto b = PictureShape(f, Png1);
    ASSERT_EQ(f.Store->Get_Count(), 1);
    TEscherBSERecord* entry = f.Store->Entry(0);
    EXPECT_EQ(entry->Get_References(), 2u);
    EXPECT_EQ(a->GetBlipImgNull(260), entry);
    EXPECT_EQ(b->GetBlipImgNull(260), entry);
    EXPECT_TRUE(a->HasImgBlip());
    EXPECT_EQ(a->ImageType(260), TXlsImgType::Png);
    EXPECT_EQ(a->ImageType(390), TXlsImgType::Unknown);
    EXPECT_EQ(a->BStorePos(390), -1);
    TMemoryStream out;
    TXlsImgType type = TXlsImgType::Unknown;
    a->GetImageFromStream(&out, type, 260);
    EXPECT_EQ(out.Data(), Png1);

    // The table writes the store position of the picture.
    f.Store->FixBSEPositions();
    TBytes expected;
    Put(expected, 0x4000 | 260, 1);
    EXPECT_EQ(Written(*a), expected);

    // A fill picture and a replaced picture: both entries move over, the
    // old picture leaves the store when nothing shows it.
    a->SetPicture(390, 0);
    EXPECT_EQ(entry->Get_References(), 3u);
    a->ReplaceImg(Png2, TXlsImgType::Png);
    ASSERT_EQ(f.Store->Get_Count(), 2);
    EXPECT_EQ(entry->Get_References(), 1u);
    EXPECT_EQ(a->GetBlipImgNull(260), a->GetBlipImgNull(390));
    EXPECT_EQ(a->GetBlipImgNull(260)->Get_References(), 2u);
    b.reset();
    ASSERT_EQ(f.Store->Get_Count(), 1);
    EXPECT_EQ(f.Store->Entry(0), a->GetBlipImgNull(260));
  }
  EXPECT_EQ(f.Store->Get_Count(), 0);

  auto none = Empty();
  EXPECT_EQ(XlsErrorOf([&] { none->ChangeRef(nullptr); }), TXlsErr::ErrChangingEscher);
}

TEST(OptRecordPictures, LoadedReferencesAndWrongCounts) {
  TStoreFixture f;
  f.Store->AddEntry(EscherGraphToBSE::Convert(Png1, TXlsImgType::Png, &f.Group, &f.Cache));
  f.Store->FixBSEPositions();
  TEscherBSERecord* entry = f.Store->Entry(0);
  // The file says one reference; two shapes show the picture.
  entry->SetReferences(1);
  TBytes body;
  Put(body, 0x4000 | 260, 1);
  auto a = Load(1, body, &f.Group);
  auto b = Load(1, body, &f.Group);
  EXPECT_EQ(a->GetBlipImgNull(260), entry);
  EXPECT_EQ(Written(*a), body);
  EXPECT_EQ(entry->Holders(), 2);
  // Dropping one shape must not free the picture the other shows.
  a.reset();
  ASSERT_EQ(f.Store->Get_Count(), 1);
  EXPECT_EQ(b->GetBlipImgNull(260), entry);
  b.reset();
  EXPECT_EQ(f.Store->Get_Count(), 0);

  // A position past the store is an index error.
  f.Store->AddEntry(EscherGraphToBSE::Convert(Png1, TXlsImgType::Png, &f.Group, &f.Cache));
  TBytes far;
  Put(far, 0x4000 | 260, 2);
  EXPECT_THROW(Load(1, far, &f.Group), EArgumentOutOfRangeException);
}

TEST(OptRecordPictures, TransformsAndChildCoordinates) {
  auto r = Empty();
  EXPECT_EQ(r->GetXlsTransforms(), nullptr);
  r->SetTransparentColor(0x00FFFFFF);
  r->SetInt1616Property(386, 0.5, 1.0);
  const auto list = r->GetXlsTransforms();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Length(), 2);
  EXPECT_NE(dynamic_cast<const TColorChangeBlipTransform*>(list->Item(0)), nullptr);
  EXPECT_NE(dynamic_cast<const TAlphaModFixBlipTransform*>(list->Item(1)), nullptr);

  const auto coords = TEscherOPTRecord::CalcChildCoords({0, 0, 1000, 1000}, {250, 500, 750, 1000});
  ASSERT_TRUE(coords.has_value());
  EXPECT_EQ(*coords, (std::array<double, 4>{0.25, 0.5, 0.75, 1}));
  EXPECT_FALSE(TEscherOPTRecord::CalcChildCoords({0, 0, 0, 1000}, {250, 500, 750, 1000}).has_value());
}

TEST(OptRecordShape, CropRowAndTransformsKeptInTheTable) {
  auto r = Empty();
  r->SetCropArea(TCropArea::Create(100, 200, 300, 400));
  const TCropArea crop = r->CropArea();
  EXPECT_EQ(std::make_tuple(crop.CropFromTop, crop.CropFromBottom, crop.CropFromLeft, crop.CropFromRight),
            std::make_tuple(100, 200, 300, 400));
  // No crop leaves no entries; a null area removes them.
  r->SetCropArea(TCropArea::Create(0, 0, 0, 9));
  EXPECT_FALSE(r->HasProperty(256));
  EXPECT_EQ(r->GetInt(259, 0), 9);
  r->SetCropArea(TCropArea::Null());
  EXPECT_FALSE(r->HasProperty(259));

  EXPECT_EQ(r->Row(), 0);
  r->FixedRow = 7;
  EXPECT_EQ(r->Row(), 7);

  const TDrawingColor red = TDrawingColor::FromRgb(255, 0, 0);
  auto transparent = [](const TDrawingColor& c) {
    return TDrawingColor::AddTransform(c, {TColorTransform::Create(TColorTransformType::Alpha, 0)});
  };
  struct Case {
    const char* name;
    std::unique_ptr<TBlipTransform> transform;
    int32_t opacity;  // 386 before, 16.16; 0 for none
    int64_t transparentColor;
    int32_t opacityAfter;
  };
  Case cases[] = {
      {"opaque red to transparent red", TColorChangeBlipTransform::Create(red, transparent(red), true), 0, 0xFF,
       0x10000},
      {"to another colour", TColorChangeBlipTransform::Create(red, transparent(TDrawingColor::FromRgb(0, 0, 255)), true),
       0, -1, 0x10000},
      {"half of half", TAlphaModFixBlipTransform::Create(0.5), 0x8000, -1, 0x4000},
      {"half", TAlphaModFixBlipTransform::Create(0.5), 0, -1, 0x8000},
      {"kept aside", TUnknownBlipTransform::Create(u"grayscl", u""), 0, -1, 0x10000},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto shape = Empty();
    if (c.opacity) shape->SetInt1616Property(386, c.opacity / 65536.0, 1.0);
    std::vector<std::unique_ptr<TBlipTransform>> list;
    list.push_back(std::move(c.transform));
    const auto transforms = TBlipTransformList::Create(std::move(list));
    shape->SetBlipTransforms(nullptr, transforms.get());
    EXPECT_EQ(shape->TransparentColor(), c.transparentColor);
    EXPECT_EQ(shape->GetInt(386, 0x10000), c.opacityAfter);
    // The extras keep the list as given.
    EXPECT_EQ(TBlipTransformList::Compare(shape->GetBlipTransforms().get(), transforms.get()), 0);
    shape->SetBlipTransforms(nullptr, nullptr);
    EXPECT_EQ(shape->BlipExtra.Transforms, nullptr);
  }
}

TEST(OptRecordShape, ClientDataKindsAndTheTextObject) {
  TEscherDwgGroupCache group;
  TEscherDwgCache cache;
  TEscherSpContainerRecord shape(TEscherRecordHeader(0xF, Msofbt::SpContainer, 0), &group, &cache, nullptr);
  auto opt = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes(), &group, &cache,
                                                &shape);
  TEscherOPTRecord* r = opt.get();
  shape.ContainedRecords().Add(std::move(opt));
  EXPECT_EQ(r->GetObj(), nullptr);
  EXPECT_EQ(r->GetTXO(), nullptr);
  EXPECT_FALSE(r->Get_IsOleIcon());

  auto data = std::make_unique<TEscherClientDataRecord>(&group, &cache, &shape);
  int32_t id = 0;
  auto obj = ZUzObj::CreateEmptyImg(id, nullptr);
  obj->FObjRecord->AddPicFmla(u"Package", nullptr, nullptr);
  obj->FObjRecord->SetPioGrBit(0x0008, true);  // shown as an icon
  ZUzObj* held = obj.get();
  data->AssignClientData(std::move(obj), false);
  shape.ContainedRecords().Add(std::move(data));
  auto text = std::make_unique<TEscherClientDataRecord>(&group, &cache, &shape, Msofbt::ClientTextbox);
  auto txo = std::make_unique<TTXO>();
  TTXO* heldText = txo.get();
  text->AssignClientData(std::move(txo), false);
  shape.ContainedRecords().Add(std::move(text));

  EXPECT_EQ(r->GetObj(), held);
  EXPECT_EQ(r->GetTXO(), heldText);
  EXPECT_TRUE(r->Get_IsOleIcon());
  EXPECT_FALSE(r->Get_IsOleDDE());
  EXPECT_FALSE(r->Get_IsFormControl());
  EXPECT_FALSE(r->Get_IsActiveXOrFormControl());
  // Not a camera: no cells shown.
  EXPECT_TRUE(r->GetImageLink(nullptr).IsNull());
  EXPECT_EQ(r->GetImageLinkAsText(nullptr), u"");
}

TEST(OptRecordShape, APictureWaitingForItsCellsIsAPng) {
  TStoreFixture f;
  const TBytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xFF, 0xD9};
  auto r = std::make_unique<TEscherOPTRecord>(TEscherRecordHeader(3, Msofbt::OPT, 0), TBytes(), &f.Group, &f.Cache,
                                              nullptr);
  const int32_t index = r->AddImg(jpeg, TXlsImgType::Jpeg);
  r->SetPicture(260, index);
  f.Store->Entry(index)->Release();
  EXPECT_EQ(r->ImageType(260), TXlsImgType::Jpeg);
  r->SetBSEImageLink(TCellAddressRange::Create(TCellAddress::Create(1, 1), TCellAddress::Create(3, 2)));
  EXPECT_EQ(r->ImageType(260), TXlsImgType::Png);
  EXPECT_EQ(r->ImageType(390), TXlsImgType::Unknown);
  r->SetBSEImageLink(TCellAddressRange::Null());
  EXPECT_EQ(r->ImageType(260), TXlsImgType::Jpeg);
}

TEST(OptRecordShape, PaletteColoursKeepTheirLookInAnotherWorkbook) {
  DAziZada a, b;
  a.NewFile(1);
  b.NewFile(1);
  TWorkbookGlobals& ga = a.Workbook().Globals();
  TWorkbookGlobals& gb = b.Workbook().Globals();
  gb.SetColorPalette(2, TUIColor::FromArgb(0x12, 0x34, 0x56));
  const TUIColor shown = ga.GetRgbColorPalette(2);
  const uint32_t explicitShown =
      0x01000000u | uint32_t(shown.Get_R()) | uint32_t(shown.Get_G()) << 8 | uint32_t(shown.Get_B()) << 16;
  struct Case {
    int32_t id;
    uint32_t value;
    TWorkbookGlobals* dest;
    uint32_t copied;
  };
  const Case cases[] = {
      {385, 0x0800000A, &gb, explicitShown},  // palette entry 2 differs there
      {448, 0x0800000A, &ga, 0x0800000A},     // the same workbook
      {385, 0x08000009, &gb, 0x08000009},     // entry 1 is the same in both
      {385, 0x08000003, &gb, 0x08000003},     // a fixed colour
      {385, 0x0000FF00, &gb, 0x0000FF00},     // an explicit colour
      {459, 0x0800000A, &gb, 0x0800000A},     // not a colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto r = Empty();
    r->SetUIntProperty(c.id, c.value, std::nullopt);
    TSheetInfo info(0, 0, 0, &ga, c.dest, nullptr, nullptr, false);
    auto copy = r->DoCopyTo(0, 0, nullptr, nullptr, info);
    EXPECT_EQ(static_cast<TEscherOPTRecord&>(*copy).GetUInt(c.id, 0), c.copied);
  }
}

} }  // namespace
}  // namespace dedodiv
