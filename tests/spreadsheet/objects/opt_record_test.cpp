// The shape property record: its table read from a body and written back,
// typed access and changes, the pictures it shares through the workbook's
// picture store, and copies.

#include <gtest/gtest.h>

#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/shape_records.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/records/sheet_info.h"

namespace dedodiv {
namespace {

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

}  // namespace
}  // namespace dedodiv
