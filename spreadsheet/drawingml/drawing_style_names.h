#pragma once
// The attribute texts of the DrawingML fill, line and effect enumerations,
// each table in the order of its enumeration, shared by the reader and the
// writer so both directions agree.

#include <cstdint>
#include <string_view>

namespace dedodiv::drawing_style_names {

// TFlipMode.
inline constexpr std::u16string_view kFlipNames[] = {u"none", u"x", u"y", u"xy"};
// TPathShadeType.
inline constexpr std::u16string_view kPathShadeNames[] = {u"shape", u"circle", u"rect"};
// TDrawingPattern.
inline constexpr std::u16string_view kPatternNames[] = {
    u"pct5",      u"pct10",     u"pct20",      u"pct25",      u"pct30",      u"pct40",     u"pct50",
    u"pct60",     u"pct70",     u"pct75",      u"pct80",      u"pct90",      u"horz",      u"vert",
    u"ltHorz",    u"ltVert",    u"dkHorz",     u"dkVert",     u"narHorz",    u"narVert",   u"dashHorz",
    u"dashVert",  u"cross",     u"dnDiag",     u"upDiag",     u"ltDnDiag",   u"ltUpDiag",  u"dkDnDiag",
    u"dkUpDiag",  u"wdDnDiag",  u"wdUpDiag",   u"dashDnDiag", u"dashUpDiag", u"diagCross", u"smCheck",
    u"lgCheck",   u"smGrid",    u"lgGrid",     u"dotGrid",    u"smConfetti", u"lgConfetti", u"horzBrick",
    u"diagBrick", u"solidDmnd", u"openDmnd",   u"dotDmnd",    u"plaid",      u"sphere",    u"weave",
    u"divot",     u"shingle",   u"wave",       u"trellis",    u"zigZag"};
// TDrawingRectAlign.
inline constexpr std::u16string_view kRectAlignNames[] = {u"tl", u"t", u"tr", u"l", u"ctr",
                                                          u"r",  u"bl", u"b", u"br"};
// TPenAlignment, TLineCap, TCompoundLineType.
inline constexpr std::u16string_view kPenAlignNames[] = {u"ctr", u"in"};
inline constexpr std::u16string_view kLineCapNames[] = {u"rnd", u"sq", u"flat"};
inline constexpr std::u16string_view kCompoundNames[] = {u"sng", u"dbl", u"thickThin", u"thinThick", u"tri"};
// TLineDashing.
inline constexpr std::u16string_view kDashNames[] = {
    u"solid", u"sysDash", u"sysDot", u"sysDashDot", u"sysDashDotDot", u"dot",
    u"dash",  u"lgDash",  u"dashDot", u"lgDashDot", u"lgDashDotDot"};
// TArrowStyle.
inline constexpr std::u16string_view kArrowNames[] = {u"none", u"triangle", u"stealth",
                                                      u"diamond", u"oval", u"arrow"};
// TArrowLen and TArrowWidth.
inline constexpr std::u16string_view kArrowSizeNames[] = {u"sm", u"med", u"lg"};
// TOverlayBlendMode.
inline constexpr std::u16string_view kBlendNames[] = {u"over", u"mult", u"screen", u"darken", u"lighten"};

// The position of the text in the table; -1 when it is not there.
template <size_t N>
int32_t IndexOf(const std::u16string_view (&table)[N], std::u16string_view text) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == text) return int32_t(i);
  return -1;
}

// The text of a value; `fallback` for a value outside the table.
template <size_t N>
std::u16string_view NameOf(const std::u16string_view (&table)[N], int32_t value, std::u16string_view fallback) {
  return value >= 0 && size_t(value) < N ? table[size_t(value)] : fallback;
}

}  // namespace dedodiv::drawing_style_names
