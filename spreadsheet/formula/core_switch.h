#pragma once
// Word switches of the formula engine and of the rich-text and name readers
// built on it: each function turns a word into its case label, 0 when the
// word is none it knows. Labels are shared: a word has the same label in
// every switch that knows it (color 99, normal 176, small 219, ...).
//
// The tables are the compile-time word switches of the readers, so a hash
// match is always confirmed by comparing the word itself: a text that only
// collides with a known word's hash gets 0. Switches marked "lower-cased"
// expect their caller to lower-case the text first; the others are
// case-sensitive.

#include <cstdint>
#include <string_view>

namespace dedodiv {

namespace CoreSwitch {

// Special item of a structured reference (lower-cased): #all 33, #data 37,
// #headers 46, #this row 55, #totals 56.
int32_t HashAnalyzeRef(std::u16string_view text) noexcept;
// Attributes of the HTML font tag (lower-cased).
int32_t HashDoFont(std::u16string_view text) noexcept;
// CSS font-size keywords (lower-cased).
int32_t HashDoFontSize(std::u16string_view text) noexcept;
// CSS properties of a style attribute (lower-cased).
int32_t HashDoFontStyle(std::u16string_view text) noexcept;
// Values of font-style (lower-cased).
int32_t HashDoFontStyleFontStyle(std::u16string_view text) noexcept;
// Values of font-weight (lower-cased).
int32_t HashDoFontWeight(std::u16string_view text) noexcept;
// HTML colour names (lower-cased).
int32_t HashGetColor(std::u16string_view text) noexcept;
// HTML tag names of rich text, opening and closing (lower-cased).
int32_t HashGetFontIndex(std::u16string_view text) noexcept;
// Built-in defined names in their Open XML form ("_xlnm.Print_Area").
int32_t HashGetInternal(std::u16string_view text) noexcept;
// Open XML boolean attribute values: 0, 1, on, off, false, true.
int32_t HashToXlsxBoolean(std::u16string_view text) noexcept;
// Info type of the CELL function (lower-cased): the nine English words,
// each answering the label of its group (address 74, col 97, contents 103,
// filename 120, prefix 190, protect 193, row 207, type 58, width 253).
int32_t HashEvaluate(std::u16string_view text) noexcept;

}  // namespace CoreSwitch

}  // namespace dedodiv
