// Pictures, transforms and picture fills: what takes part in equality, order
// and hash, copies independent of their sources, and the transform list's
// ownership when it grows.

#include "spreadsheet/drawing/blip.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/read_source.h"
#include "spreadsheet/package/parts_left_in_package.h"
#include "spreadsheet/package/zip_test_support.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::unique_ptr<TBlipTransformList> Transforms(double alpha) {
  std::vector<std::unique_ptr<TBlipTransform>> list;
  list.push_back(TColorChangeBlipTransform::Create(TDrawingColor::FromRgb(1, 2, 3), TDrawingColor::FromRgb(4, 5, 6),
                                                   true));
  list.push_back(TAlphaModFixBlipTransform::Create(alpha));
  return TBlipTransformList::Create(std::move(list));
}

TBlipPhotoLayer Layer(uint8_t b) { return TBlipPhotoLayer({b}, u"layer.png", u"image/png", nullptr); }

TEST(Blip, WhatTakesPartInEqualityAndHash) {
  const TBytes bytes = {1, 2, 3};
  const auto t1 = Transforms(0.5), t2 = Transforms(0.5);
  const TBlipPhotoLayer l1 = Layer(1), l2 = Layer(2);
  // Store position, photo layer, SVG version and kept XML do not count.
  const IBlipPtr a = TBlip_Create(TBlipCompression::Print, bytes, u"/xl/media/a.png", u"image/png", t1.get(), 3,
                                  &l1, {u"<x/>"}, TSVGBlip::Create({9}, u"a.svg", u"image/svg+xml"));
  const IBlipPtr b = TBlip_Create(TBlipCompression::Print, bytes, u"/xl/media/a.png", u"image/png", t2.get(), 7,
                                  &l2, {}, TSVGBlip::Get_Empty());
  EXPECT_TRUE(a->Equals(b.get()));
  EXPECT_EQ(a->CompareTo(b.get()), 0);
  EXPECT_EQ(a->GetHashCode(), b->GetHashCode());

  struct Case {
    const char* what;
    IBlipPtr other;
  };
  const auto t3 = Transforms(0.6);
  const Case differing[] = {
      {"compression", TBlip_Create(TBlipCompression::Screen, bytes, u"/xl/media/a.png", u"image/png", t1.get(),
                                   nullptr, {}, {})},
      {"bytes", TBlip_Create(TBlipCompression::Print, {1, 2, 4}, u"/xl/media/a.png", u"image/png", t1.get(), nullptr,
                             {}, {})},
      {"file name", TBlip_Create(TBlipCompression::Print, bytes, u"/xl/media/b.png", u"image/png", t1.get(), nullptr,
                                 {}, {})},
      {"content type", TBlip_Create(TBlipCompression::Print, bytes, u"/xl/media/a.png", u"image/x-png", t1.get(),
                                    nullptr, {}, {})},
      {"transforms", TBlip_Create(TBlipCompression::Print, bytes, u"/xl/media/a.png", u"image/png", t3.get(),
                                  nullptr, {}, {})},
      {"no transforms", TBlip_Create(TBlipCompression::Print, bytes, u"/xl/media/a.png", u"image/png")},
  };
  for (const Case& c : differing) {
    EXPECT_FALSE(a->Equals(c.other.get())) << c.what;
    EXPECT_NE(a->CompareTo(c.other.get()), 0) << c.what;
    EXPECT_EQ(a->CompareTo(c.other.get()), -c.other->CompareTo(a.get())) << c.what;
  }
  EXPECT_EQ(a->CompareTo(nullptr), -1);
  // Shorter bytes first, an empty array before any.
  const IBlipPtr shorter = TBlip_Create(TBlipCompression::Print, {9}, u"", u"");
  const IBlipPtr empty = TBlip_Create(TBlipCompression::Print, {}, u"", u"");
  EXPECT_LT(empty->CompareTo(shorter.get()), 0);
  EXPECT_LT(shorter->CompareTo(TBlip_Create(TBlipCompression::Print, {1, 1}, u"", u"").get()), 0);
}

TEST(Blip, TransformListsOrderAndGrow) {
  const auto list = Transforms(0.5);
  EXPECT_EQ(TBlipTransformList::Compare(list.get(), nullptr), 1);
  EXPECT_EQ(TBlipTransformList::Compare(nullptr, list.get()), -1);
  EXPECT_EQ(TBlipTransformList::Compare(nullptr, nullptr), 0);
  // Empty entries: both empty go on, only one empty orders it.
  auto holes = TBlipTransformList::Create(2);
  auto holes2 = TBlipTransformList::Create(2);
  EXPECT_EQ(TBlipTransformList::Compare(holes.get(), holes2.get()), 0);
  EXPECT_LT(TBlipTransformList::Compare(holes.get(), list.get()), 0);
  EXPECT_THROW(holes->Item(2), EDedoDivException);

  // An unknown transform with an empty name sorts after one with a name.
  const auto named = TUnknownBlipTransform::Create(u"duotone", u"<a:duotone/>");
  const auto unnamed = TUnknownBlipTransform::Create(u"", u"<a:x/>");
  EXPECT_GT(unnamed->CompareTo(named.get()), 0);
  EXPECT_LT(named->CompareTo(unnamed.get()), 0);
  EXPECT_EQ(named->CompareTo(nullptr), 1);

  // Growing without cloning keeps the very transform that was in the list.
  std::vector<std::unique_ptr<TBlipTransform>> one;
  one.push_back(TColorChangeBlipTransform::Create(TDrawingColor::FromRgb(0, 0, 0), TDrawingColor::FromRgb(1, 1, 1),
                                                  false));
  const TBlipTransform* first = one[0].get();
  auto grown = TBlipTransformList::WithTransform(TBlipTransformList::Create(std::move(one)),
                                                 TAlphaModFixBlipTransform::Create(0.25));
  ASSERT_EQ(grown->Length(), 2);
  EXPECT_EQ(grown->Item(0), first);
  EXPECT_EQ(grown->Item(1)->FTransformType, TBlipTransformType::AlphaModFix);
  // Clones are equal and independent.
  const auto copy = grown->Clone();
  EXPECT_EQ(TBlipTransformList::Compare(copy.get(), grown.get()), 0);
  EXPECT_NE(copy->Item(0), first);
  EXPECT_EQ(TBlipTransformList::Hash(copy.get()), TBlipTransformList::Hash(grown.get()));
}

TEST(BlipFill, ModesFillsAndCopies) {
  const auto s1 = TBlipFillStretch::Create(TDrawingRelativeRect::Create(0.1, 0, 0, 0.2));
  const auto s2 = TBlipFillStretch::Create(TDrawingRelativeRect::Create(0.1, 0, 0, 0.2));
  EXPECT_TRUE(s1->Equals(s2.get()));
  EXPECT_EQ(s1->GetHashCode(), s2->GetHashCode());
  const auto tile1 = TBlipFillTile::Create(TDrawingRectAlign::Top, TFlipMode::X, TDrawingCoordinate::Create(5),
                                           TDrawingCoordinate::Create(6), 1, 0.5);
  const auto tile2 = TBlipFillTile::Create(TDrawingRectAlign::Top, TFlipMode::X, TDrawingCoordinate::Create(5),
                                           TDrawingCoordinate::Create(6), 1, 0.75);
  EXPECT_FALSE(tile1->Equals(tile2.get()));
  EXPECT_LT(tile1->CompareTo(tile2.get()), 0);
  EXPECT_FALSE(s1->Equals(tile1.get()));
  EXPECT_EQ(TBlipFillMode::Compare(nullptr, s1.get()), 1);
  EXPECT_EQ(TBlipFillMode::Compare(nullptr, nullptr), 0);

  // The fill keeps its own copy of the picture.
  TBytes bytes = {7, 7, 7};
  const IBlipPtr picture = TBlip_Create(TBlipCompression::None, bytes, u"/xl/media/p.png", u"image/png");
  const auto fill = TBlipFill_Create(96, true, picture.get(), TDrawingRelativeRect::Create(0, 0, 0.5, 0),
                                     s1->Clone());
  bytes[0] = 0;
  EXPECT_EQ(fill->Get_Blip()->Get_PictureData(), (TBytes{7, 7, 7}));
  EXPECT_NE(fill->Get_Blip().get(), picture.get());

  // A copy shares the picture and clones the mode; it is equal and hashes alike.
  const IFillStylePtr copy = fill->Clone();
  const auto* same = dynamic_cast<const TBlipFill*>(copy.get());
  ASSERT_TRUE(same);
  EXPECT_EQ(same->Get_Blip().get(), fill->Get_Blip().get());
  EXPECT_NE(same->Get_FillMode(), fill->Get_FillMode());
  EXPECT_TRUE(fill->Equals(copy.get()));
  EXPECT_EQ(fill->GetHashCode(), copy->GetHashCode());
  EXPECT_EQ(fill->Get_FillStyleType(), TFillStyleType::Blip);
  // Placeholder colours inside pictures are not replaced.
  EXPECT_TRUE(fill->ReplacePhClr(TDrawingColor::FromRgb(1, 2, 3))->Equals(fill.get()));

  struct Case {
    const char* what;
    std::shared_ptr<TBlipFill> other;
  };
  const Case differing[] = {
      {"dpi", TBlipFill_Create(72, true, picture.get(), TDrawingRelativeRect::Create(0, 0, 0.5, 0), s1->Clone())},
      {"rotate", TBlipFill_Create(96, false, picture.get(), TDrawingRelativeRect::Create(0, 0, 0.5, 0), s1->Clone())},
      {"no picture", TBlipFill_Create(96, true, nullptr, TDrawingRelativeRect::Create(0, 0, 0.5, 0), s1->Clone())},
      {"no source", TBlipFill_Create(96, true, picture.get(), {}, s1->Clone())},
      {"tiled", TBlipFill_Create(96, true, picture.get(), TDrawingRelativeRect::Create(0, 0, 0.5, 0),
                                 tile1->Clone())},
      {"no mode", TBlipFill_Create(96, true, picture.get(), TDrawingRelativeRect::Create(0, 0, 0.5, 0), nullptr)},
  };
  for (const Case& c : differing) {
    EXPECT_FALSE(fill->Equals(c.other.get())) << c.what;
    EXPECT_NE(fill->CompareTo(c.other.get()), 0) << c.what;
  }
  EXPECT_EQ(fill->CompareTo(TSolidFill_Create(TDrawingColor::FromRgb(0, 0, 0)).get()) > 0,
            int32_t(TFillStyleType::Blip) > int32_t(TFillStyleType::Solid));

  auto released = std::const_pointer_cast<TBlipFill>(fill);
  const std::unique_ptr<TBlipFillMode> mode = released->ReleaseFillMode();
  EXPECT_TRUE(mode);
  EXPECT_FALSE(released->Get_FillMode());
}

// A picture whose bytes were left in the package reads them each time it is
// asked and holds none: it equals, and hashes as, a picture holding the
// same bytes, two pictures of the same part are equal, and once the file is
// changed in place its bytes can no longer be had (they were not kept from
// an earlier read).
TEST(Blip, APictureLeftInThePackageReadsItsBytesWhenAskedAndKeepsNone) {
  std::string png = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 3000; ++i) png += char(i * 7);
  ziptest::TempDir dir;
  const std::string path = dir.File("pictures.zip");
  ziptest::WriteFile(path, ziptest::BuildRawZip({ziptest::RawEntry("xl/media/image1.png", png, 8)}));
  TReadSourceStream file(OpenFileReadSource(path));
  TZippyReader reader(true);
  reader.Open(file);
  const auto source =
      std::make_shared<const TZipEntrySource>(file.Source(), reader.FileList().ItemsByName(u"xl/media/image1.png"));
  reader.Close();

  const TBytes bytes(png.begin(), png.end());
  auto left = [&] {
    return TBlip_Create(TBlipCompression::None, {}, u"image1.png", u"image/png", nullptr, -1, nullptr, {},
                        TSVGBlip::Get_Empty(), UString(), source);
  };
  const IBlipPtr a = left(), b = left();
  const IBlipPtr held = TBlip_Create(TBlipCompression::None, bytes, u"image1.png", u"image/png");
  EXPECT_EQ(a->Get_PictureData(), bytes);
  EXPECT_EQ(a->Get_PictureData(), bytes);
  EXPECT_EQ(a->CompareTo(b.get()), 0);
  EXPECT_EQ(a->CompareTo(held.get()), 0);
  EXPECT_EQ(held->CompareTo(a.get()), 0);
  EXPECT_EQ(a->GetHashCode(), held->GetHashCode());
  EXPECT_EQ(a->Clone()->Get_PictureData(), bytes);

  struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  EXPECT_NE(ziptest::MessageOf([&] { (void)a->Get_PictureData(); }).find("was changed after the workbook was opened"),
            std::string::npos);
  EXPECT_TRUE(a->HasPictureData());
}

} }  // namespace
}  // namespace dedodiv
