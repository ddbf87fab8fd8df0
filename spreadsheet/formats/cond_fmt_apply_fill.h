#pragma once
// Which parts of a fill a conditional or differential format sets.

namespace dedodiv {

struct TCondFmtApplyFill {
  bool FPattern = false;
  bool FFgColor = false;
  bool FBgColor = false;

  static TCondFmtApplyFill Create(bool all) { return {all, all, all}; }
  static TCondFmtApplyFill Create(bool pattern, bool fgColor, bool bgColor) { return {pattern, fgColor, bgColor}; }
  bool Pattern() const { return FPattern; }
  bool FgColor() const { return FFgColor; }
  bool BgColor() const { return FBgColor; }
  friend bool operator==(const TCondFmtApplyFill&, const TCondFmtApplyFill&) = default;
};

}  // namespace dedodiv
