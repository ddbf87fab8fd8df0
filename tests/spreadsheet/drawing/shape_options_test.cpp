// Shape option ids and kinds, boolean groups, 16.16 numbers, option values
// and the option list.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/drawing/shape_options.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using O = TShapeOption;
using L = TShapeOptionList;

// The message of the core exception f raises, with its code.
std::pair<TZozErr, UString> CoreErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivCoreException& e) {
    return {e.ErrorCode(), e.Message()};
  }
  ADD_FAILURE() << "no EDedoDivCoreException raised";
  return {TZozErr::ErrInternal, {}};
}

TEST(ShapeOptionIds, KindsNamesAndCountsFollowTheTable) {
  // Every kind has as many ids as the table says; unlisted ids are Unknown.
  std::map<TShapeOptionType, int32_t> counts;
  int32_t named = 0;
  for (int32_t id = 0; id < 0x4000; ++id) {
    if (!TShapeOptionName(id).empty()) ++named;
    ++counts[L::ShapeOptionType(id)];
  }
  EXPECT_EQ(named, 302);
  EXPECT_EQ(counts[TShapeOptionType::FixedPoint], 64);
  EXPECT_EQ(counts[TShapeOptionType::SignedInt], 63);
  EXPECT_EQ(counts[TShapeOptionType::UnsignedInt], 48);
  EXPECT_EQ(counts[TShapeOptionType::Hyperlink], 1);
  EXPECT_EQ(counts[TShapeOptionType::Bool], 91);
  EXPECT_EQ(counts[TShapeOptionType::String], 11);
  EXPECT_EQ(counts[TShapeOptionType::ByteArray], 18);
  EXPECT_EQ(counts[TShapeOptionType::Image], 3);

  struct Case {
    int32_t id;
    TShapeOptionType type;
    std::u16string_view name;
  };
  for (const Case& c : {Case{505, TShapeOptionType::Unknown, u"fInsetPen"}, Case{0, TShapeOptionType::Unknown, u"None"},
                        Case{1000, TShapeOptionType::Unknown, u""}, Case{898, TShapeOptionType::Hyperlink, u"pihlShape"},
                        Case{4, TShapeOptionType::FixedPoint, u"Rotation"}, Case{459, TShapeOptionType::SignedInt, u"lineWidth"},
                        Case{937, TShapeOptionType::ByteArray, u"xlsxShapeDefinition"},
                        Case{390, TShapeOptionType::Image, u"fillBlip"}, Case{1551, TShapeOptionType::ByteArray, u"lineBottomDashStyle"},
                        Case{-1, TShapeOptionType::Unknown, u""}}) {
    EXPECT_EQ(L::ShapeOptionType(c.id), c.type) << c.id;
    EXPECT_EQ(TShapeOptionName(c.id), c.name) << c.id;
  }
  EXPECT_TRUE(L::IsASCII(193));
  EXPECT_TRUE(L::IsUTF8(780));
  EXPECT_FALSE(L::IsASCII(896) || L::IsUTF8(896));
}

TEST(ShapeOptionIds, BooleansFindTheirGroupAndBit) {
  struct Case {
    O option;
    int32_t key, bit;
  };
  for (const Case& c : {Case{O::fLine, 511, 3}, Case{O::fPerspective, 639, 0}, Case{O::lineWidth, 459, 0},
                        Case{O::fPrint, 959, 0}, Case{O::fLayoutInCell, 959, 15}, Case{O::LockRotation, 127, 8},
                        Case{O::gtextFReverseRows, 255, 15}, Case{O::fShadow, 575, 1}, Case{O::fOleIcon, 831, 5},
                        Case{O::None, 0, 0}}) {
    int32_t bit = -5;
    EXPECT_EQ(L::CalcBoolKey(int32_t(c.option), bit), c.key) << TShapeOptionName(c.option).size();
    EXPECT_EQ(bit, c.bit) << c.key;
  }
}

TEST(ShapeOptionIds, FixedPointBothWays) {
  struct Decode {
    int64_t raw;
    double value;
  };
  for (const Decode& c : {Decode{0x00018000, 1.5}, Decode{0xFFFE8000, -1.5}, Decode{0x0000FFFF, 0.9999847412109375},
                          Decode{0x7FFF0000, 32767.0}, Decode{0x80000000, -32768.0},
                          Decode{int64_t(0x1234567800018000), 1.5}, Decode{-98304, -1.5}})
    EXPECT_EQ(L::Get1616(c.raw), c.value) << c.raw;
  struct Encode {
    double value;
    int64_t raw;
  };
  for (const Encode& c : {Encode{1.5, 0x18000}, Encode{0.3, 0x4CCC}, Encode{100.1, 0x641999}, Encode{1.99999, 0x1FFFF},
                          Encode{-1.5, -98304}, Encode{-2.0000000000000004, -131072}, Encode{2.9999999999999996, 0x2FFFF},
                          Encode{0.0, 0}})
    EXPECT_EQ(L::To1616(c.value), c.raw) << c.value;
  EXPECT_EQ(uint32_t(L::To1616(-1.5)), 0xFFFE8000u);
  EXPECT_THROW(L::To1616(std::nan("")), ERangeError);
  EXPECT_THROW(L::To1616(1e300), ERangeError);
}

TEST(ShapeOptionValues, KindsCopiesAndEquality) {
  const auto bytes = std::make_shared<const TBytes>(TBytes{1, 2, 3});
  const TShapeOptionValue array = TShapeOptionValue::Create(bytes);
  const TShapeOptionValue image = TShapeOptionValue::Create(bytes, true);
  const TShapeOptionValue number = TShapeOptionValue::Create(7);
  const TShapeOptionValue bse = TShapeOptionValue::Create(true, 7);

  EXPECT_TRUE(TShapeOptionValue::Null() == TShapeOptionValue());
  EXPECT_FALSE(number == TShapeOptionValue::Null());
  EXPECT_FALSE(TShapeOptionValue::Null() == number);
  EXPECT_TRUE(number == bse);  // the picture-store mark takes no part
  EXPECT_TRUE(array == TShapeOptionValue::Create(array));
  EXPECT_TRUE(array.Clone() == array);
  EXPECT_FALSE(array == TShapeOptionValue::Create(std::make_shared<const TBytes>(TBytes{1, 2, 3})));
  EXPECT_FALSE(array == image);
  EXPECT_TRUE(TShapeOptionValue::Create(bse).IsBSE());

  EXPECT_TRUE(array.Get_IsHyperlink());
  EXPECT_FALSE(image.Get_IsHyperlink());
  EXPECT_EQ(image.Get_AsByteArray(), *bytes);
  EXPECT_TRUE(number.Get_AsByteArray().empty());
  EXPECT_EQ(number.Get_AsNumber(), 7);

  const auto [code, message] = CoreErrorOf([&] { (void)array.Get_AsNumber(); });
  EXPECT_EQ(code, TZozErr::ErrValueIsNotOfType);
  EXPECT_EQ(message, u"Incompatible Types: Value is of type ByteArray and should be of type Number.");
  EXPECT_EQ(CoreErrorOf([&] { (void)number.AsHyperlink(u""); }).first, TZozErr::ErrValueIsNotOfType);
}

TEST(ShapeOptionList, NumbersWithDefaultsAndTypedSetters) {
  L list;
  list.SetLong(O::lineWidth, 9525, 9525);
  EXPECT_EQ(list.AsLong(O::lineWidth, 12700), 12700);
  list.SetLong(O::lineWidth, 100, 9525);
  EXPECT_EQ(list.AsLong(O::lineWidth, 12700), 100);
  list.SetLong(O::lineWidth, 9525, 9525);
  EXPECT_EQ(list.Count(), 0);

  list.SetValue(O::fillOpacity, 0.5);
  EXPECT_EQ(list.AsLong(O::fillOpacity, -1), 0x8000);
  EXPECT_EQ(list.As1616(O::fillOpacity, 1.0), 0.5);
  list.SetValue(O::fillOpacity, 0.0);
  EXPECT_EQ(list.Get_Item(O::fillOpacity).IsNull(), true);
  list.SetValue(O::lineWidth, 2.9);
  EXPECT_EQ(list.AsLong(O::lineWidth, 0), 2);
  list.SetValue(O::lineWidth, -2.9);
  EXPECT_EQ(list.AsLong(O::lineWidth, 0), -2);
  list.SetValue(O::fillColor, 1.0);
  EXPECT_EQ(list.AsLong(O::fillColor, 0), 1);

  list.SetLong(O::lineColor, 0x80000000LL, 0);
  EXPECT_EQ(list.AsInt32(O::lineColor, -1), INT32_MIN);
  EXPECT_EQ(list.AsUInt32(O::lineColor, 0), 2147483648u);
  list.SetLong(O::lineColor, 0xFFFFFFFFLL, 0);
  EXPECT_EQ(list.AsSignedLong(O::lineColor, 0), -1);
  EXPECT_EQ(list.AsInt32(O::fillBackColor, -7), -7);
  EXPECT_EQ(list.AsUInt32(O::fillBackColor, 0xFFFFFFF9u), 0xFFFFFFF9u);

  // A value of another kind reads as the default.
  list.SetBytes(O::pVertices, {1, 2});
  EXPECT_EQ(list.AsLong(O::pVertices, 5), 5);
  EXPECT_EQ(list.As1616(O::pVertices, 2.5), 2.5);

  // Each setter refuses an option of another type, naming it.
  struct Bad {
    std::function<void(L&)> set;
    std::u16string_view name;
  };
  for (const Bad& b : {Bad{[](L& l) { l.SetValue(O::fLine, 3.0); }, u"fLine"},
                       Bad{[](L& l) { l.SetValue(O::lineWidth, true); }, u"lineWidth"},
                       Bad{[](L& l) { l.SetValue(O::wzName, TDrawingHyperlink::Create()); }, u"wzName"},
                       Bad{[](L& l) { l.SetValue(O::lineWidth, u"x"); }, u"lineWidth"},
                       Bad{[](L& l) { l.SetImage(O::pVertices, {1}); }, u"pVertices"},
                       Bad{[](L& l) { l.SetBytes(O::pib, {1}); }, u"pib"},
                       Bad{[](L& l) { l.SetValue(O::pibName, 1.0); }, u"pibName"}}) {
    const auto [code, message] = CoreErrorOf([&] { b.set(list); });
    EXPECT_EQ(code, TZozErr::ErrInvalidTypeForShapeOption);
    EXPECT_EQ(message, u"Value type is invalid for ShapeOption \"" + UString(b.name) + u"\".");
  }
}

TEST(ShapeOptionList, BooleansUseTheirGroupValue) {
  L list;
  list.SetBool(O::fPrint, false);
  EXPECT_EQ(list.AsLong(O::fPrint, -1), 0x00010000);
  EXPECT_FALSE(list.AsBool(O::fPrint, true));
  EXPECT_TRUE(list.AsBool(O::fHidden, true));  // its use bit is clear
  EXPECT_FALSE(list.AsBool(O::fHidden, false));
  list.SetBool(O::fHidden, true);
  EXPECT_EQ(list.AsLong(O::fPrint, -1), 0x00030002);
  list.SetValue(O::fHidden, false);
  EXPECT_EQ(list.AsLong(O::fPrint, -1), 0x00030000);

  L shadow;
  shadow.SetBool(O::fShadow, true);
  EXPECT_EQ(shadow.AsLong(O::fshadowObscured, 0), 0x00020002);
  EXPECT_TRUE(shadow.AsBool(O::fshadowObscured, false, 1));
  EXPECT_FALSE(shadow.AsBool(O::fshadowObscured, false, 0));

  // The group value is 32 bits: bits above are not kept.
  L wide;
  wide.SetLong(O::fNoLineDrawDash, 0x100000000LL | 0x00080008, 0);
  wide.SetBool(O::fLine, false);
  EXPECT_EQ(wide.AsLong(O::fNoLineDrawDash, 0), 0x00080000);
}

TEST(ShapeOptionList, TextInTheEncodingOfEachOption) {
  L list;
  list.SetString(O::wzName, u"Box");
  EXPECT_EQ(list.AsByteArray(O::wzName), (TBytes{0x42, 0, 0x6F, 0, 0x78, 0, 0, 0}));
  EXPECT_EQ(list.AsUnicodeString(O::wzName, u"-"), u"Box");
  list.SetBytes(O::pVertices, {});
  list.Add(O::wzName, TShapeOptionValue::Create(std::make_shared<const TBytes>(TBytes{0x41, 0, 0, 0, 0, 0})));
  EXPECT_EQ(list.AsUnicodeString(O::wzName, u"-"), u"A");
  list.SetString(O::wzName, u"");
  EXPECT_EQ(list.AsUnicodeString(O::wzName, u"-"), u"-");

  list.SetValue(O::gtextRTF, u"{\\rtf}");
  EXPECT_EQ(list.AsByteArray(O::gtextRTF), (TBytes{'{', '\\', 'r', 't', 'f', '}', 0}));
  list.SetValue(O::wzEquationXML, u"<m>\u00E9</m>");
  EXPECT_EQ(list.AsByteArray(O::wzEquationXML), (TBytes{'<', 'm', '>', 0xC3, 0xA9, '<', '/', 'm', '>', 0}));
  EXPECT_EQ(list.AsUnicodeString(O::wzEquationXML, u""), u"<m>\u00E9</m>");
  // Bytes that are no UTF-8 or no whole UTF-16 unit read without overrun.
  EXPECT_EQ(L::DecodeString(780, {0xE2, 0x82}), u"\uFFFD");
  EXPECT_EQ(L::DecodeString(896, {0x41, 0, 0x42}), u"A");
}

TEST(ShapeOptionList, ImagesHyperlinksCloneAndEquality) {
  L list;
  list.SetImage(O::pib, {1, 2, 3});
  EXPECT_TRUE(list.Get_Item(O::pib).Get_IsImageByteArray());
  EXPECT_TRUE(list.AsImage(nullptr, u"", O::pib).empty());
  EXPECT_TRUE(list.AsByteArray(O::pib).empty());
  list.SetBytes(O::pVertices, {9, 9});
  EXPECT_EQ(list.AsImage(nullptr, u"", O::pVertices), (TBytes{9, 9}));
  list.Add(O::fillBlip, TShapeOptionValue::Create(true, 0));
  EXPECT_TRUE(list.AsImage(nullptr, u"", O::fillBlip).empty());

  // A picture-store reference asks the workbook, telling a fill picture.
  struct Book : TShapeOptionWorkbook {
    UString LinksBase() const override { return u"http://base/"; }
    TBytes PictureFromStore(int32_t index, const UString&, bool fill, bool alternate) override {
      return {uint8_t(index), uint8_t(fill), uint8_t(alternate)};
    }
  } book;
  list.Add(O::fillBlip, TShapeOptionValue::Create(true, 4));
  EXPECT_EQ(list.AsImage(&book, u"\\1", O::fillBlip), (TBytes{4, 1, 0}));
  EXPECT_EQ(list.AsImageAlternate(&book, u"\\1", O::fillBlip), (TBytes{4, 1, 1}));
  list.Add(O::fillBlip, TShapeOptionValue::Create(false, 4));
  EXPECT_TRUE(list.AsImage(&book, u"\\1", O::fillBlip).empty());

  const TDrawingHyperlink def = TDrawingHyperlink::Create(u"def", u"", u"", u"", u"", false, false, false);
  EXPECT_EQ(list.AsHyperLink(O::pihlShape, def).Url, u"def");
  list.SetValue(O::pihlShape, TDrawingHyperlink::Create(u"http://x/", u"", u"", u"", u"", false, false, false));
  EXPECT_EQ(list.AsHyperLink(O::pihlShape, def).Url, u"http://x/");
  EXPECT_TRUE(list.Get_Item(O::pihlShape).IsNull());

  list.SetGradientStopAlpha(nullptr);
  const TBytes alpha{1, 2};
  list.SetGradientStopAlpha(&alpha);
  EXPECT_EQ(list.GetGradientStopAlpha(), alpha);
  list.SetLong(O::lineWidth, 5, 0);
  list.SetLong(O::Rotation, 6, 0);
  const std::vector<int32_t> keys = list.Get_Keys();
  EXPECT_EQ(keys.back(), 4);  // insertion order, not id order

  const IShapeOptionList copy = list.Clone();
  EXPECT_EQ(copy->Get_Keys(), keys);
  EXPECT_EQ(copy->GetGradientStopAlpha(), alpha);
  // The hyperlink set on the list is copied too: a copied description keeps it.
  EXPECT_EQ(copy->DrawingHLink, list.DrawingHLink);
  EXPECT_TRUE(copy->Equals(&list));
  copy->SetValue(O::pihlShape, TDrawingHyperlink::Null());
  EXPECT_FALSE(copy->Equals(&list));
  copy->SetValue(O::pihlShape, list.DrawingHLink);
  EXPECT_TRUE(copy->Equals(&list));
  EXPECT_TRUE(list.Equals(copy.get()));
  const TBytes other{1, 3};
  copy->SetGradientStopAlpha(&other);
  EXPECT_FALSE(copy->Equals(&list));
  copy->SetGradientStopAlpha(&alpha);
  copy->SetLong(O::lineWidth, 7, 0);
  EXPECT_FALSE(copy->Equals(&list));
  EXPECT_FALSE(list.Equals(nullptr));
}

} }  // namespace
}  // namespace dedodiv
