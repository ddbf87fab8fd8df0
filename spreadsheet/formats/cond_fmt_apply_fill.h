#pragma once
// Which parts of a fill a conditional or differential format sets.

#include <cstdint>

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

struct TCondFmtApplyFill {
  bool FPattern = false;
  bool FFgColor = false;
  bool FBgColor = false;

  static TCondFmtApplyFill Create() { return {}; }
  static TCondFmtApplyFill Create(bool all) { return {all, all, all}; }
  static TCondFmtApplyFill Create(bool pattern, bool fgColor, bool bgColor) { return {pattern, fgColor, bgColor}; }
  bool Pattern() const { return FPattern; }
  bool FgColor() const { return FFgColor; }
  bool BgColor() const { return FBgColor; }
  bool Get_Pattern() const { return FPattern; }
  void Set_Pattern(bool v) { FPattern = v; }
  bool Get_FgColor() const { return FFgColor; }
  void Set_FgColor(bool v) { FFgColor = v; }
  bool Get_BgColor() const { return FBgColor; }
  void Set_BgColor(bool v) { FBgColor = v; }
  bool IsEmpty() const { return !FPattern && !FFgColor && !FBgColor; }
  int32_t GetHashCode() const {
    const HashCoder::TValue v[] = {FPattern, FFgColor, FBgColor};
    return HashCoder::GetHashObj(v);
  }
  friend bool operator==(const TCondFmtApplyFill&, const TCondFmtApplyFill&) = default;
};

}  // namespace dedodiv
