#pragma once
// The enumerations of conditional formats, shared by the public rules, the
// internal rules, the xlsx reader and the BIFF8 records.

#include <cstdint>

namespace dedodiv {

enum class TConditionalFormatKind : int32_t {
  Expression = 0, CellIs = 1, ColorScale = 2, DataBar = 3, IconSet = 4, TopN = 5, UniqueValues = 6,
  DuplicateValues = 7, ContainsText = 8, NotContainsText = 9, BeginsWith = 10, EndsWith = 11, ContainsBlanks = 12,
  NotContainsBlanks = 13, ContainsErrors = 14, NotContainsErrors = 15, TimePeriod = 16, AboveAverage = 17
};
enum class TConditionType : int32_t {
  NoComparison = 0, Between = 1, NotBetween = 2, Equal = 3, NotEqual = 4, GreaterThan = 5, LessThan = 6,
  GreaterOrEqual = 7, LessOrEqual = 8
};
enum class TCfvoType : int32_t { Num = 0, Percent = 1, Max = 2, Min = 3, Formula = 4, Percentile = 5, AutoMin = 6, AutoMax = 7 };
enum class TCondFmtIconSet : int32_t {
  None = 0, Set3Arrows = 1, Set3ArrowsGray = 2, Set3Flags = 3, Set3TrafficLights1 = 4, Set3TrafficLights2 = 5,
  Set3Signs = 6, Set3Symbols = 7, Set3Symbols2 = 8, Set4Arrows = 9, Set4ArrowsGray = 10, Set4RedToBlack = 11,
  Set4Rating = 12, Set4TrafficLights = 13, Set5Arrows = 14, Set5ArrowsGray = 15, Set5Rating = 16, Set5Quarters = 17,
  Set3Triangles = 18, Set3Stars = 19, Set5Boxes = 20
};
enum class TDataBarDirection : int32_t { Context = 0, LeftToRight = 1, RightToLeft = 2 };
enum class TDataBarAxisPosition : int32_t { Automatic = 0, Middle = 1, None = 2 };
enum class TTimePeriod : int32_t {
  Today = 0, Yesterday = 1, Tomorrow = 2, Last7Days = 3, ThisMonth = 4, LastMonth = 5, NextMonth = 6, ThisWeek = 7,
  LastWeek = 8, NextWeek = 9
};

}  // namespace dedodiv
