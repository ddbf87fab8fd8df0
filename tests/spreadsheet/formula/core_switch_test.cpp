// Formula word switches: labels of known words, case left to the caller,
// and the empty text known to none. (The word check after a hash match is
// tested with the switch mechanism itself.)

#include "spreadsheet/formula/core_switch.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace CoreSwitch;

TEST(CoreSwitch, LabelsOfKnownWords) {
  struct Case {
    int32_t (*fn)(std::u16string_view) noexcept;
    std::u16string_view text;
    int32_t expected;
  };
  const Case cases[] = {
      {HashAnalyzeRef, u"#this row", 55}, {HashAnalyzeRef, u"#This Row", 0},   {HashAnalyzeRef, u"#all", 33},
      {HashDoFont, u"color", 99},          {HashDoFontStyle, u"color", 99},     {HashDoFontSize, u"medium", 164},
      {HashDoFontSize, u"Medium", 0},      {HashDoFontWeight, u"normal", 176},  {HashDoFontStyleFontStyle, u"normal", 176},
      {HashGetColor, u"yellow", 260},      {HashGetColor, u"orange", 0},        {HashGetFontIndex, u"/h6", 45},
      {HashGetFontIndex, u"small", 219},   {HashGetFontIndex, u"/small", 50},   {HashGetInternal, u"_xlnm.Print_Area", 70},
      {HashGetInternal, u"Print_Area", 0}, {HashGetInternal, u"_xlnm.print_area", 0},
      {HashToXlsxBoolean, u"true", 240},   {HashToXlsxBoolean, u"TRUE", 0},     {HashToXlsxBoolean, u"0", 1},
      {HashEvaluate, u"filename", 120},    {HashEvaluate, u"color", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
  for (auto fn : {HashAnalyzeRef, HashDoFont, HashDoFontSize, HashDoFontStyle, HashDoFontStyleFontStyle,
                  HashDoFontWeight, HashGetColor, HashGetFontIndex, HashGetInternal, HashToXlsxBoolean, HashEvaluate})
    EXPECT_EQ(fn(u""), 0);
}

} }  // namespace
}  // namespace dedodiv
