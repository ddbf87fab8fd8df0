#pragma once
// The floor of the graphics back-end: starting the Qt GUI layer the fonts and
// pictures need (on the offscreen platform when the machine has no display),
// the status check every back-end operation reports its failures through, and
// the small conversions the other back-end files share.
//
// Statuses keep the numbering and the texts of the status table the library's
// messages were written for, so a failure reads the same whatever back-end
// raised it: "Error in GDI+: 13 (Unknown Image Format)".

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/drawing/ui_graphics.h"

namespace dedodiv {

using UString = std::u16string;

enum class TGdipStatus : int32_t {
  Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, ObjectBusy = 4, InsufficientBuffer = 5,
  NotImplemented = 6, Win32Error = 7, WrongState = 8, Aborted = 9, FileNotFound = 10, ValueOverflow = 11,
  AccessDenied = 12, UnknownImageFormat = 13, FontFamilyNotFound = 14, FontStyleNotFound = 15,
  NotTrueTypeFont = 16, UnsupportedGdiplusVersion = 17, GdiplusNotInitialized = 18, PropertyNotFound = 19,
  PropertyNotSupported = 20
};

// Returns for Ok; raises EGeneralException "Error in GDI+: n (name)" for any
// other status ("Unknown error" outside the table).
void Check(int32_t status);
inline void Check(TGdipStatus status) { Check(int32_t(status)); }
// The text the table gives a status ("Invalid Parameter"), "Unknown error"
// outside 0..20.
UString StatusName(int32_t status);

// Starts the back-end for the token unless it is already started (non-zero):
// makes sure a Qt GUI application object exists, creating one on the
// offscreen platform when no display is set and none was asked for.
void InitGDIPlus(uint64_t& token);
// Stops the back-end for the token and sets it to 0. The application object
// the back-end created stays for the rest of the process: Qt does not support
// making a second one after the first is gone, and fonts made by callers may
// outlive the factory.
void ShutdownGDIPlus(uint64_t& token);
// How many tokens are started now.
int32_t StartedTokens();

// A 5 x 5 colour matrix, row by row: rows are the input red, green, blue,
// alpha and the constant 1; columns the output red, green, blue, alpha and w.
using TColorMatrix = std::array<float, 25>;
TColorMatrix ColorMatrixCreate(const std::array<float, 25>& values);

// The library's UTF-16 text as Qt's and back.
inline QString ToQ(const UString& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
inline UString FromQ(const QString& s) {
  return UString(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
}

struct TPointF32 {
  float X = 0;
  float Y = 0;
};

struct GdipTransform {
  // The points clamped into the coordinate range the back-end draws safely
  // (PointOutside), as single-precision points. Empty when no point was
  // inside the range in both coordinates. The caller's points are not
  // changed: the clamping works on a copy.
  static std::vector<TPointF32> ToPointF(const std::vector<TUIPointF>& points);
};

}  // namespace dedodiv
