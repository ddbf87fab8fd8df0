#pragma once
// A trie of delimiters for the text-splitting worksheet functions: how long
// is the longest stored string that starts (or, for a reversed trie, ends) at
// a position of a text. Characters compare ordinally or without case in the
// current culture; single UTF-16 code units are compared.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/object_base.h"

namespace dedodiv {

using UString = std::u16string;

// Compares two characters by their upper-case forms in the current culture.
class CharComparerIgnoreCaseCurrentCulture final : public TRefCountObject, public IComparer<char16_t> {
 public:
  // -1, 0 or 1.
  int32_t Compare(const char16_t& a, const char16_t& b) const override;
};

class TTrieNode : public TDedoDivObject {
 public:
  explicit TTrieNode(const IComparer<char16_t>* comparer) : FComparer(comparer) {}
  TTrieNode(const TTrieNode&) = delete;
  TTrieNode& operator=(const TTrieNode&) = delete;

  // The child for `c`, created and inserted when missing.
  TTrieNode* Add(char16_t c);
  // The child for `c`, or null.
  TTrieNode* Get(char16_t c) const;

  bool Get_Eof() const { return FEof; }
  void Set_Eof(bool eof) { FEof = eof; }

 private:
  // Position of the first child not ordered before `c`.
  size_t LowerBound(char16_t c) const;

  // Sorted by character with the trie's ordering; a child keeps the
  // character of the string that created it.
  std::vector<std::pair<char16_t, std::unique_ptr<TTrieNode>>> Children;
  bool FEof = false;
  const IComparer<char16_t>* FComparer;
};

class TTrie : public TDedoDivObject {
 public:
  // Adds every string of every row (rows of equal length, as formula arrays
  // are; the length of the first row is taken for every row).
  TTrie(const std::vector<std::vector<UString>>& groups, bool caseSensitive, bool reversed);
  TTrie(const TTrie&) = delete;
  TTrie& operator=(const TTrie&) = delete;

  // Adds one string; the empty string is ignored.
  void AddString(const UString& s);

  // The length of the longest stored string found at `start` (ending there
  // for a reversed trie), 0 when none or when `start` lies outside `text`.
  int32_t GetLongestString(const UString& text, int32_t start) const;
  int32_t GetLongestStringInReverse(const UString& text, int32_t start) const;

  bool Get_IsReversed() const { return IsReversed; }

 private:
  std::shared_ptr<const IComparer<char16_t>> FComparer;
  std::unique_ptr<TTrieNode> Root;
  bool IsReversed;
};

}  // namespace dedodiv
