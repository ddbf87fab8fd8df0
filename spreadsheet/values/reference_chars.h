#pragma once
// The characters of cell-reference text, shared by the address and range
// readers and writers: they are those of the formula token table.

namespace dedodiv::reference_chars {

constexpr char16_t kQuote = u'\'';      // quotes a sheet name
constexpr char16_t kSheetEnd = u'!';    // ends the sheet part
constexpr char16_t kAbsolute = u'$';    // an absolute A1 coordinate
constexpr char16_t kRangeSep = u':';    // between the corners of a range
constexpr char16_t kBookOpen = u'[';    // encloses a workbook name
constexpr char16_t kBookClose = u']';
constexpr char16_t kRelOpen = u'[';     // encloses a relative R1C1 offset
constexpr char16_t kRelClose = u']';
constexpr char16_t kMinus = u'-';

}  // namespace dedodiv::reference_chars
