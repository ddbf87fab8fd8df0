#pragma once
// The elements of a table style: the regions of a table or pivot table that
// a table style can format, each with the type name Open XML files use.

#include <cstdint>
#include <string>

namespace dedodiv {

using UString = std::u16string;

enum class TTableStyleType : int32_t {
  WholeTable = 0, HeaderRow = 1, TotalRow = 2, FirstColumn = 3, LastColumn = 4, FirstRowStripe = 5,
  SecondRowStripe = 6, FirstColumnStripe = 7, SecondColumnStripe = 8, FirstHeaderCell = 9, LastHeaderCell = 10,
  FirstTotalCell = 11, LastTotalCell = 12, FirstSubtotalColumn = 13, SecondSubtotalColumn = 14,
  ThirdSubtotalColumn = 15, FirstSubtotalRow = 16, SecondSubtotalRow = 17, ThirdSubtotalRow = 18, BlankRow = 19,
  FirstColumnSubheading = 20, SecondColumnSubheading = 21, ThirdColumnSubheading = 22, FirstRowSubheading = 23,
  SecondRowSubheading = 24, ThirdRowSubheading = 25, PageFieldLabels = 26, PageFieldValues = 27,
};

constexpr int32_t TableStyleTypeCount = 28;

constexpr bool IsTableStyleType(int32_t value) { return value >= 0 && value < TableStyleTypeCount; }

// The Open XML element type ("wholeTable", "headerRow", ...); the empty text
// outside the enumeration.
inline UString TableStyleTypeName(TTableStyleType type) {
  static const char16_t* const names[TableStyleTypeCount] = {
      u"wholeTable", u"headerRow", u"totalRow", u"firstColumn", u"lastColumn", u"firstRowStripe",
      u"secondRowStripe", u"firstColumnStripe", u"secondColumnStripe", u"firstHeaderCell", u"lastHeaderCell",
      u"firstTotalCell", u"lastTotalCell", u"firstSubtotalColumn", u"secondSubtotalColumn", u"thirdSubtotalColumn",
      u"firstSubtotalRow", u"secondSubtotalRow", u"thirdSubtotalRow", u"blankRow", u"firstColumnSubheading",
      u"secondColumnSubheading", u"thirdColumnSubheading", u"firstRowSubheading", u"secondRowSubheading",
      u"thirdRowSubheading", u"pageFieldLabels", u"pageFieldValues",
  };
  return IsTableStyleType(int32_t(type)) ? UString(names[int32_t(type)]) : UString();
}

}  // namespace dedodiv
