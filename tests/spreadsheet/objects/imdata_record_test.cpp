// Pictures of BIFF5 objects (IMDATA): the kind the header names, the bytes
// handed out with their continuations, the bitmap file header put in front
// of a bitmap, and copies that outlive their source.

#include <gtest/gtest.h>

#include "spreadsheet/objects/imdata_record.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TBytes Body(int32_t format, int32_t environment, const TBytes& picture) {
  TBytes body = {uint8_t(format), 0, uint8_t(environment), 0};
  const uint32_t length = uint32_t(picture.size());
  for (int i = 0; i < 4; ++i) body.push_back(uint8_t(length >> (8 * i)));
  body.insert(body.end(), picture.begin(), picture.end());
  return body;
}

std::unique_ptr<TImDataRecord> Record(TBytes body, std::vector<TBytes> continues = {}) {
  std::unique_ptr<TContinueRecord> chain;
  for (auto it = continues.rbegin(); it != continues.rend(); ++it) {
    auto part = std::make_unique<TContinueRecord>(Xlr::CONTINUE, *it);
    part->ContinueRec = std::move(chain);
    chain = std::move(part);
  }
  return std::make_unique<TImDataRecord>(std::move(body), nullptr, chain);
}

uint32_t Cardinal(const TBytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(ImDataRecord, TheFormatAndEnvironmentNameThePicturesKind) {
  struct TCase {
    TBytes Body;
    TXlsImgType Type;
  };
  for (const TCase& c : {TCase{Body(2, 1, {}), TXlsImgType::Wmf}, TCase{Body(2, 2, {}), TXlsImgType::Unknown},
                         TCase{Body(9, 1, {}), TXlsImgType::Png}, TCase{Body(9, 2, {}), TXlsImgType::Png},
                         TCase{Body(0xE, 1, {}), TXlsImgType::Unknown}, TCase{TBytes{9}, TXlsImgType::Unknown},
                         TCase{TBytes{}, TXlsImgType::Unknown}}) {
    const auto r = Record(c.Body);
    EXPECT_EQ(r->ImgType(), c.Type) << r->Format() << "," << r->Environment();
    if (c.Type == TXlsImgType::Unknown) EXPECT_TRUE(r->ImgData().empty());
  }
}

TEST(ImDataRecord, AMetafileComesWithoutItsHeadersAndWithItsContinuations) {
  // 8 bytes of the metafile's own header, then the metafile.
  const auto r = Record(Body(2, 1, {0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x10, 0x11, 1, 2, 3}), {{4, 5}, {6}});
  EXPECT_EQ(r->ImgType(), TXlsImgType::Wmf);
  EXPECT_EQ(r->GetDataStream(false), (TBytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(r->ImgData(), (TBytes{1, 2, 3, 4, 5, 6}));
  // A body cut inside the headers gives only the continuations.
  EXPECT_EQ(Record(Body(2, 1, {0xA, 0xB}), {{7}})->ImgData(), (TBytes{7}));
}

TEST(ImDataRecord, ABitmapGetsAFileHeaderFromTheBytesPresent) {
  // A core header (12 bytes, 24 bits per pixel) and one pixel of 4 bytes.
  const TBytes core = {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 0x10, 0x20, 0x30, 0};
  const auto r = Record(Body(9, 1, core));
  const TBytes file = r->GetDataStream(true);
  ASSERT_EQ(file.size(), 14 + core.size());
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Cardinal(file, 2), file.size());
  EXPECT_EQ(Cardinal(file, 10), 14u + 12u) << "no colour table at 24 bits";
  EXPECT_EQ(TBytes(file.begin() + 14, file.end()), core);

  // An info header of 40 bytes at 4 bits with two colours used.
  TBytes info(40, 0);
  info[0] = 40;
  info[14] = 4;
  info[32] = 2;
  info.resize(40 + 2 * 4 + 4, 0);
  EXPECT_EQ(Cardinal(Record(Body(9, 1, info))->GetDataStream(true), 10), 14u + 40u + 8u);
  // A length field that claims more than is there: the header counts what
  // is there, and the pixel offset never points past the end.
  TBytes lying = Body(9, 1, {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 8, 0});
  lying[4] = 0xFF;
  lying[5] = 0xFF;
  const TBytes cut = Record(lying)->GetDataStream(true);
  EXPECT_EQ(Cardinal(cut, 2), cut.size());
  EXPECT_LE(Cardinal(cut, 10), cut.size());
  // Bytes that do not decode give no picture, and no error.
  EXPECT_TRUE(Record(Body(9, 1, {1, 2, 3}))->ImgData().empty());
}

TEST(ImDataRecord, ACopyOwnsItsObjectAndContinuations) {
  std::unique_ptr<TContinueRecord> chain = std::make_unique<TContinueRecord>(Xlr::CONTINUE, TBytes{9, 9});
  auto obj = std::make_unique<TxBaseRecord>(0x5D, TBytes{1, 2, 3});
  auto source = std::make_unique<TImDataRecord>(Body(2, 1, TBytes(8, 0)), std::move(obj), chain);
  EXPECT_EQ(chain, nullptr) << "the record takes the chain";
  std::unique_ptr<TImDataRecord> copy = source->MemberwiseClone();
  std::unique_ptr<TBaseRecord> viaCopyTo = source->DoCopyTo(nullptr);
  source.reset();
  ASSERT_NE(copy->LastObj, nullptr);
  EXPECT_EQ(copy->LastObj->Data, (TBytes{1, 2, 3}));
  EXPECT_EQ(copy->ImgData(), (TBytes{9, 9}));
  EXPECT_EQ(copy->Get_GetId(), TImDataRecord::RecordId);
  ASSERT_NE(dynamic_cast<TImDataRecord*>(viaCopyTo.get()), nullptr);
  EXPECT_EQ(static_cast<TImDataRecord&>(*viaCopyTo).ImgData(), (TBytes{9, 9}));
}

} }  // namespace
}  // namespace dedodiv
