// The word tables of the formula engine's switches; labels as listed with
// each function.

#include "spreadsheet/formula/core_switch.h"

#include <array>

#include "spreadsheet/core/switch_words.h"

namespace dedodiv::CoreSwitch {

namespace {

template <size_t N>
using Words = std::array<TSwitchWord, N>;

}  // namespace

int32_t HashAnalyzeRef(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<5> S(Words<5>{{
      {u"#all", 33}, {u"#data", 37}, {u"#headers", 46}, {u"#this row", 55}, {u"#totals", 56}}});
  return S.Find(text);
}

int32_t HashDoFont(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<5> S(Words<5>{{
      {u"color", 99}, {u"face", 116}, {u"point-size", 185}, {u"size", 216}, {u"style", 228}}});
  return S.Find(text);
}

int32_t HashDoFontSize(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<10> S(Words<10>{{{u"large", 153},
                                                {u"larger", 154},
                                                {u"medium", 164},
                                                {u"small", 219},
                                                {u"smaller", 220},
                                                {u"x-large", 255},
                                                {u"x-small", 256},
                                                {u"xx-large", 257},
                                                {u"xx-small", 258},
                                                {u"xxx-large", 259}}});
  return S.Find(text);
}

int32_t HashDoFontStyle(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<5> S(Words<5>{{{u"color", 99},
                                              {u"font-family", 124},
                                              {u"font-size", 125},
                                              {u"font-style", 126},
                                              {u"font-weight", 127}}});
  return S.Find(text);
}

int32_t HashDoFontStyleFontStyle(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<3> S(Words<3>{{{u"italic", 147}, {u"normal", 176}, {u"oblique", 177}}});
  return S.Find(text);
}

int32_t HashDoFontWeight(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<4> S(
      Words<4>{{{u"bold", 89}, {u"bolder", 90}, {u"lighter", 159}, {u"normal", 176}}});
  return S.Find(text);
}

int32_t HashGetColor(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<16> S(Words<16>{{{u"aqua", 80},
                                                {u"black", 87},
                                                {u"blue", 88},
                                                {u"fuchsia", 129},
                                                {u"gray", 131},
                                                {u"green", 132},
                                                {u"lime", 161},
                                                {u"maroon", 163},
                                                {u"navy", 167},
                                                {u"olive", 182},
                                                {u"purple", 198},
                                                {u"red", 201},
                                                {u"silver", 214},
                                                {u"teal", 237},
                                                {u"white", 252},
                                                {u"yellow", 260}}});
  return S.Find(text);
}

int32_t HashGetFontIndex(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<38> S(Words<38>{{
      {u"/b", 34},     {u"/big", 35},    {u"/em", 38},     {u"/font", 39},   {u"/h1", 40},  {u"/h2", 41},
      {u"/h3", 42},    {u"/h4", 43},     {u"/h5", 44},     {u"/h6", 45},     {u"/i", 47},   {u"/s", 49},
      {u"/small", 50}, {u"/strike", 51}, {u"/strong", 52}, {u"/sub", 53},    {u"/sup", 54}, {u"/tt", 57},
      {u"/u", 59},     {u"b", 81},       {u"big", 86},     {u"em", 112},     {u"font", 123}, {u"h1", 133},
      {u"h2", 134},    {u"h3", 135},     {u"h4", 136},     {u"h5", 137},     {u"h6", 138},  {u"i", 139},
      {u"s", 208},     {u"small", 219},  {u"strike", 225}, {u"strong", 226}, {u"sub", 229}, {u"sup", 231},
      {u"tt", 241},    {u"u", 244}}});
  return S.Find(text);
}

int32_t HashGetInternal(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<14> S(Words<14>{{{u"_xlnm._FilterDatabase", 60},
                                                {u"_xlnm.Auto_Activate", 61},
                                                {u"_xlnm.Auto_Close", 62},
                                                {u"_xlnm.Auto_Deactivate", 63},
                                                {u"_xlnm.Auto_Open", 64},
                                                {u"_xlnm.Consolidate_Area", 65},
                                                {u"_xlnm.Criteria", 66},
                                                {u"_xlnm.Data_Form", 67},
                                                {u"_xlnm.Database", 68},
                                                {u"_xlnm.Extract", 69},
                                                {u"_xlnm.Print_Area", 70},
                                                {u"_xlnm.Print_Titles", 71},
                                                {u"_xlnm.Recorder", 72},
                                                {u"_xlnm.Sheet_Title", 73}}});
  return S.Find(text);
}

int32_t HashToXlsxBoolean(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<6> S(
      Words<6>{{{u"0", 1}, {u"1", 32}, {u"on", 48}, {u"false", 117}, {u"off", 181}, {u"true", 240}}});
  return S.Find(text);
}

int32_t HashEvaluate(std::u16string_view text) noexcept {
  static constexpr TWordSwitch<9> S(Words<9>{{{u"address", 74},
                                              {u"col", 97},
                                              {u"contents", 103},
                                              {u"filename", 120},
                                              {u"prefix", 190},
                                              {u"protect", 193},
                                              {u"row", 207},
                                              {u"type", 58},
                                              {u"width", 253}}});
  return S.Find(text);
}

}  // namespace dedodiv::CoreSwitch
