// The picture store: pictures into entries and back in their own format,
// the order and equality of entries, and their positions.

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <vector>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/md5_stream.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/records/records_test_support.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::XlsErrorOf;

struct TStore {
  TEscherDwgGroupCache Group;
  TEscherDwgCache Cache;
  TEscherBStoreRecord Store{TEscherRecordHeader(0x2F, Msofbt::BstoreContainer, 0), &Group, &Cache, nullptr};

  std::unique_ptr<TEscherBSERecord> Convert(const TBytes& data, TXlsImgType type) {
    return EscherGraphToBSE::Convert(data, type, &Group, &Cache);
  }
};

TBytes Extract(const TEscherBSERecord& entry, TXlsImgType& type) {
  TMemoryStream out;
  entry.SaveGraphicToStream(&out, type);
  return out.Data();
}

void Put32(TBytes& b, size_t at, uint32_t v) { byte_fields::SetCardinal(b, int64_t(at), v); }
void Put16(TBytes& b, size_t at, uint16_t v) { byte_fields::SetWord(b, int64_t(at), v); }

// A bitmap file: 14-byte file header, an info header of headerSize bytes
// with the bit count, the colour count and the compression, a colour table
// and 4 pixel bytes.
TBytes Bitmap(uint32_t headerSize, uint16_t bits, uint32_t used, uint32_t tableBytes, uint32_t compression = 0) {
  TBytes b(14 + headerSize + tableBytes + 4, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, 14 + headerSize + tableBytes);
  Put32(b, 14, headerSize);
  if (headerSize == 12) {
    Put16(b, 14 + 10, bits);
  } else {
    Put16(b, 14 + 14, bits);
    Put32(b, 14 + 16, compression);
    Put32(b, 14 + 32, used);
  }
  return b;
}

TEST(PictureStore, BitmapsGetTheirFileHeaderBack) {
  struct Case {
    const char* what;
    TBytes bmp;
    uint32_t pixels;
  };
  for (const Case& c : {Case{"8 bits, full table", Bitmap(40, 8, 0, 1024), 14 + 40 + 1024},
                        Case{"24 bits, no table", Bitmap(40, 24, 0, 0), 54},
                        Case{"core header, 4 bits", Bitmap(12, 4, 0, 48), 14 + 12 + 48},
                        Case{"8 bits, 16 colours used", Bitmap(40, 8, 16, 64), 14 + 40 + 64},
                        Case{"16 bits with masks", Bitmap(40, 16, 0, 12, 3), 14 + 40 + 12},
                        Case{"V5 header, 32 bits", Bitmap(124, 32, 0, 0, 3), 14 + 124},
                        Case{"colour count beyond the data", Bitmap(40, 8, 0x40000000, 0), 14 + 40 + 4}}) {
    SCOPED_TRACE(c.what);
    TStore s;
    auto entry = s.Convert(c.bmp, TXlsImgType::Bmp);
    EXPECT_EQ(entry->ImageType(), TXlsImgType::Bmp);
    TXlsImgType type = TXlsImgType::Unknown;
    const TBytes out = Extract(*entry, type);
    EXPECT_EQ(type, TXlsImgType::Bmp);
    ASSERT_EQ(out.size(), c.bmp.size());
    EXPECT_EQ(byte_fields::GetCardinal(out, 2), uint32_t(out.size()));
    EXPECT_EQ(byte_fields::GetCardinal(out, 10), c.pixels);
    EXPECT_TRUE(std::equal(out.begin() + 14, out.end(), c.bmp.begin() + 14));
  }
}

TEST(PictureStore, EntryLayoutAndDigest) {
  TStore s;
  const TBytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
  auto entry = s.Convert(png, TXlsImgType::Png);
  const TBytes& d = entry->Data;
  TMd5Stream md5;
  md5.Write(png.data(), int64_t(png.size()));
  const auto digest = md5.GetDigest();
  EXPECT_EQ(entry->Instance(), 6);
  EXPECT_EQ(entry->Version(), 2);
  EXPECT_EQ(d[0], 6);
  EXPECT_EQ(d[1], 4);
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), d.begin() + 2));
  EXPECT_EQ(byte_fields::GetWord(d, 18), 0x00FF);
  EXPECT_EQ(byte_fields::GetCardinal(d, 20), uint32_t(8 + 16 + 1 + png.size()));
  EXPECT_EQ(entry->Get_References(), 0u);
  // The blip: instance 0x6E0, type 0xF01E, the digest again, tag 0xFF.
  EXPECT_EQ(byte_fields::GetWord(d, 36), 0x6E00);
  EXPECT_EQ(byte_fields::GetWord(d, 38), 0xF01E);
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), d.begin() + 44));
  EXPECT_EQ(d[60], 0xFF);
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_EQ(Extract(*entry, type), png);

  // A blip whose instance says it carries a second id skips it.
  TBytes second = d;
  byte_fields::SetWord(second, 36, 0x6E10);
  second.insert(second.begin() + 60, 16, 0xAA);
  TMemoryStream out;
  TEscherBSERecord::SaveGraphicToStream(second, &out, type);
  EXPECT_EQ(out.Data(), png);

  // Pictures without a stored form are refused.
  for (TXlsImgType bad : {TXlsImgType::Pict, TXlsImgType::Svg, TXlsImgType::Unknown}) {
    try {
      s.Convert(png, bad);
      ADD_FAILURE() << "no error";
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInvalidImage);
    }
  }
  // Cut bodies are refused when read.
  TBytes cut(d.begin(), d.begin() + 50);
  EXPECT_EQ(XlsErrorOf([&] { TEscherBSERecord::SaveGraphicToStream(cut, &out, type); }), TXlsErr::ErrLoadingEscher);
}

TEST(PictureStore, MetafilesDeflatedAndRestored) {
  TStore s;
  // A WMF with its placeable header: bounds (-5, 10, 300, 200), 0x1111
  // units per inch.
  TBytes wmf(22 + 40, 0x11);
  Put32(wmf, 0, 0x9AC6CDD7);
  Put16(wmf, 4, 0);
  Put16(wmf, 6, uint16_t(-5));
  Put16(wmf, 8, 10);
  Put16(wmf, 10, 300);
  Put16(wmf, 12, 200);
  auto entry = s.Convert(wmf, TXlsImgType::Wmf);
  const TBytes& d = entry->Data;
  const size_t q = 36 + 8 + 16;
  EXPECT_EQ(byte_fields::GetCardinal(d, q), uint32_t(wmf.size()));
  EXPECT_EQ(int32_t(byte_fields::GetCardinal(d, q + 4)), -5);
  // Its size in EMU: 305 by 190 units at 4369 units per inch.
  EXPECT_EQ(byte_fields::GetCardinal(d, q + 20), (305u * 914400 + 4369 / 2) / 4369);
  EXPECT_EQ(byte_fields::GetCardinal(d, q + 24), (190u * 914400 + 4369 / 2) / 4369);
  EXPECT_EQ(byte_fields::GetCardinal(d, q + 28), uint32_t(d.size() - q - 34));
  EXPECT_EQ(d[q + 32], 0);
  EXPECT_EQ(d[q + 33], 0xFE);
  // zlib inflates the stored data to the metafile without its header.
  TBytes inflated(wmf.size());
  uLongf len = uLongf(inflated.size());
  ASSERT_EQ(uncompress(inflated.data(), &len, d.data() + q + 34, uLong(d.size() - q - 34)), Z_OK);
  inflated.resize(len);
  EXPECT_EQ(inflated, TBytes(wmf.begin() + 22, wmf.end()));

  TXlsImgType type = TXlsImgType::Unknown;
  const TBytes out = Extract(*entry, type);
  EXPECT_EQ(type, TXlsImgType::Wmf);
  ASSERT_EQ(out.size(), wmf.size());
  EXPECT_EQ(byte_fields::GetCardinal(out, 0), 0x9AC6CDD7u);
  EXPECT_EQ(int16_t(byte_fields::GetWord(out, 6)), -5);
  EXPECT_EQ(byte_fields::GetWord(out, 14), 0x1111);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= byte_fields::GetWord(out, int64_t(i));
  EXPECT_EQ(byte_fields::GetWord(out, 20), sum);
  EXPECT_TRUE(std::equal(out.begin() + 22, out.end(), wmf.begin() + 22));

  // An EMF: bounds from its header, size in EMU from its millimetre frame.
  TBytes emf(88, 0);
  Put32(emf, 0, 1);
  Put32(emf, 8, 1);
  Put32(emf, 12, 2);
  Put32(emf, 16, 3);
  Put32(emf, 20, 4);
  Put32(emf, 24, 100);
  Put32(emf, 28, 200);
  Put32(emf, 32, 1100);
  Put32(emf, 36, 2200);
  auto e = s.Convert(emf, TXlsImgType::Emf);
  EXPECT_EQ(e->Instance(), 2);
  EXPECT_EQ(byte_fields::GetWord(e->Data, 36), 0x3D40);
  EXPECT_EQ(byte_fields::GetCardinal(e->Data, q + 4), 1u);
  EXPECT_EQ(byte_fields::GetCardinal(e->Data, q + 20), 1000u * 360);
  EXPECT_EQ(byte_fields::GetCardinal(e->Data, q + 24), 2000u * 360);
  EXPECT_EQ(Extract(*e, type), emf);
  EXPECT_EQ(type, TXlsImgType::Emf);
  EXPECT_THROW(s.Convert(TBytes(20, 0), TXlsImgType::Emf), EDedoDivCoreException);
}

// A metafile whose stored data does not inflate (a damaged file) comes out
// as the entry stores it, so that a copy keeps it whole, with a trace entry
// naming what; its digest is taken from those bytes.
TEST(PictureStore, MetafilesThatDoNotInflateComeOutAsStored) {
  TStore s;
  TBytes wmf(22 + 400, 0);
  Put32(wmf, 0, 0x9AC6CDD7);
  Put16(wmf, 10, 300);
  Put16(wmf, 12, 200);
  for (size_t i = 22; i < wmf.size(); ++i) wmf[i] = uint8_t(i * 7);
  TBytes emf(88 + 400, 0);
  Put32(emf, 0, 1);
  Put32(emf, 16, 3);
  Put32(emf, 20, 4);
  for (size_t i = 88; i < emf.size(); ++i) emf[i] = uint8_t(i * 13);
  const size_t q = 36 + 8 + 16;
  struct Case {
    const char* what;
    TXlsImgType type;
    std::function<void(TBytes&)> damage;
    const char16_t* traced;
  };
  const Case cases[] = {
      // Block type 3 does not exist.
      {"a WMF with a bad block", TXlsImgType::Wmf, [&](TBytes& d) { d[q + 34 + 2] |= 0x06; }, u"A WMF picture"},
      {"an EMF with a bad block", TXlsImgType::Emf, [&](TBytes& d) { d[q + 34 + 2] |= 0x06; }, u"An EMF picture"},
      {"an EMF cut short", TXlsImgType::Emf, [&](TBytes& d) { d.resize(q + 34 + 10); }, u"An EMF picture"},
  };
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    traced.clear();
    auto entry = s.Convert(c.type == TXlsImgType::Wmf ? wmf : emf, c.type);
    c.damage(entry->Data);
    const TBytes stored(entry->Data.begin() + q + 34, entry->Data.end());
    TXlsImgType type = TXlsImgType::Unknown;
    EXPECT_EQ(Extract(*entry, type), stored);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find(c.traced), UString::npos);
    EXPECT_NE(traced[0].find(u"cannot be inflated"), UString::npos);
    int64_t size = 0;
    entry->GraphicDigest(size);
    EXPECT_EQ(size, int64_t(stored.size()));
  }
  capture.Stop();
}

TEST(PictureStore, OrderEqualityAndPositions) {
  TStore s;
  const TBytes a{0x89, 'P', 'N', 'G', 1}, b{0x89, 'P', 'N', 'G', 2}, longer{0x89, 'P', 'N', 'G', 1, 2};
  auto ea = s.Convert(a, TXlsImgType::Png);
  auto eb = s.Convert(b, TXlsImgType::Png);
  auto el = s.Convert(longer, TXlsImgType::Png);
  // Equal sizes order by digest, the first differing byte deciding.
  const int32_t byDigest = ea->CompareRec(eb.get());
  size_t i = 2;
  while (ea->Data[i] == eb->Data[i]) ++i;
  EXPECT_EQ(byDigest, ea->Data[i] < eb->Data[i] ? -1 : 1);
  EXPECT_EQ(ea->CompareRec(el.get()), -1);
  EXPECT_EQ(ea->CompareRec(nullptr), -1);

  // The same picture under another name is the same entry.
  auto named = [&](char16_t letter) {
    auto e = s.Convert(a, TXlsImgType::Png);
    e->Data[33] = 2;
    e->Data.insert(e->Data.begin() + 36, {uint8_t(letter), 0});
    e->TotalDataSize += 2;
    e->LoadedDataSize += 2;
    return e;
  };
  EXPECT_EQ(named(u'x')->CompareRec(named(u'y').get()), 0);
  TXlsImgType type = TXlsImgType::Unknown;
  EXPECT_EQ(Extract(*named(u'x'), type), a);

  s.Store.AddEntry(std::move(el));
  s.Store.AddEntry(std::move(ea));
  s.Store.AddEntry(std::move(eb));
  const int32_t again = s.Store.AddEntry(s.Convert(a, TXlsImgType::Png));
  ASSERT_EQ(s.Store.Get_Count(), 3);
  EXPECT_EQ(s.Store.Entry(again)->Data, s.Convert(a, TXlsImgType::Png)->Data);
  s.Store.FixBSEPositions();
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(s.Store.Entry(k)->BStorePos, k + 1);
  // The longer picture sorts last.
  EXPECT_EQ(s.Store.Entry(2)->Data.size(), s.Store.Entry(0)->Data.size() + 1);

  // Adding and releasing: the count goes up and down, then the entry goes.
  TEscherBSERecord* entry = s.Store.Entry(0);
  entry->AddRef();
  entry->AddRef();
  EXPECT_EQ(entry->Get_References(), 2u);
  entry->Release();
  EXPECT_EQ(s.Store.Get_Count(), 3);
  entry->Release();
  EXPECT_EQ(s.Store.Get_Count(), 2);

  // One store to a group.
  EXPECT_EQ(XlsErrorOf([&] {
              TEscherBStoreRecord(TEscherRecordHeader(0x2F, Msofbt::BstoreContainer, 0), &s.Group, &s.Cache, nullptr);
            }),
            TXlsErr::ErrBStoreDuplicated);
}

} }  // namespace
}  // namespace dedodiv
