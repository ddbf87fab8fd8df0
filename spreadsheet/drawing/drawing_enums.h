#pragma once
// Line and text enumerations of the DrawingML value model, carried as values
// and compared by ordinal.

#include <cstdint>

#include "spreadsheet/core/nullable.h"

namespace dedodiv {

enum class TPenAlignment : uint8_t { Center = 0, Inset = 1 };

enum class TLineCap : uint8_t { Round = 0, Square = 1, Flat = 2 };

enum class TCompoundLineType : uint8_t { Single = 0, Double = 1, ThickThin = 2, ThinThick = 3, Triple = 4 };

enum class TDrawingUnderlineStyle : uint8_t {
  None = 0, Words = 1, Single = 2, Double = 3, Heavy = 4, Dotted = 5, DottedHeavy = 6, Dash = 7,
  DashHeavy = 8, DashLong = 9, DashLongHeavy = 10, DotDash = 11, DotDashHeavy = 12, DotDotDash = 13,
  DotDotDashHeavy = 14, Wavy = 15, WavyHeavy = 16, WavyDouble = 17
};

enum class TDrawingTextStrike : uint8_t { None = 0, Single = 1, Double = 2 };

enum class TDrawingTextCapitalization : uint8_t { None = 0, Small = 1, All = 2 };

enum class TDrawingAlignment : uint8_t {
  Left = 0, Center = 1, Right = 2, Justified = 3, JustLow = 4, Distributed = 5, ThaiDist = 6
};

// A nullable form of each record above, as the public model uses them.
using NullableTPenAlignment = TNullable<TPenAlignment, u"NullableTPenAlignment">;
using NullableTLineCap = TNullable<TLineCap, u"NullableTLineCap">;
using NullableTCompoundLineType = TNullable<TCompoundLineType, u"NullableTCompoundLineType">;
using NullableTDrawingUnderlineStyle = TNullable<TDrawingUnderlineStyle, u"NullableTDrawingUnderlineStyle">;
using NullableTDrawingTextStrike = TNullable<TDrawingTextStrike, u"NullableTDrawingTextStrike">;
using NullableTDrawingTextCapitalization =
    TNullable<TDrawingTextCapitalization, u"NullableTDrawingTextCapitalization">;
using NullableTDrawingAlignment = TNullable<TDrawingAlignment, u"NullableTDrawingAlignment">;

}  // namespace dedodiv
