#pragma once
// Where a rendered number-format text holds characters whose final look
// depends on the cell: the fill character of "*x" (repeated to fill the cell)
// and the spaces of "_x" (each as wide as x). Positions count UTF-16 code units
// of the rendered text; renderers keep them right while they insert and remove
// characters.

#include <cstdint>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

struct TCharAndPos {
  int32_t FPos = 0;
  UString FChar;  // one character or one surrogate pair

  static TCharAndPos Create() { return TCharAndPos(); }
  int32_t Pos() const { return FPos; }
  const UString& Char() const { return FChar; }
  friend bool operator==(const TCharAndPos&, const TCharAndPos&) = default;
};

struct TAdaptativeFormats {
  int32_t FWildcardPos = -1;
  std::vector<TCharAndPos> FSeparators;  // ascending by position

  static TAdaptativeFormats Create() { return TAdaptativeFormats(); }

  int32_t WildcardPos() const { return FWildcardPos; }
  const std::vector<TCharAndPos>& Separators() const { return FSeparators; }
  bool IsEmpty() const { return FWildcardPos < 0 && FSeparators.empty(); }

  // The character of `format` at `formatPos` (with its low surrogate) stands
  // for the space at `outputPos`; nothing when formatPos is outside the text.
  void AddSeparator(const UString& format, int32_t formatPos, int32_t outputPos);
  void AddSeparator(const UString& text, int32_t outputPos);
  // Appends `other`, moved by `offset`; its fill position counts only when
  // this record has none.
  void Mix(const TAdaptativeFormats& other, int32_t offset);
  void InsertedPosition(int32_t pos) { InsertedPosition(pos, 1); }
  void InsertedPosition(int32_t pos, int32_t count);
  void RemovedPosition(int32_t pos, int32_t count);

  friend bool operator==(const TAdaptativeFormats&, const TAdaptativeFormats&) = default;
};

}  // namespace dedodiv
