#pragma once
// Word switches of the readers: a reader turns a text (an element name, an
// attribute value, an extension uri) into the case number of the word it is,
// and branches on the number. Each switch is a compile-time table of
// (hash, word, case) sorted by hash; the hash is the library's SwitchHash, so
// finding a word costs one hash and a binary search, with no allocation.
//
// A hash match alone is not trusted: the text is compared with the word
// afterwards, so a text that merely collides with a word's hash gets 0 like
// any other unknown text. Case numbers are chosen per caller (a local enum);
// 0 always means "no word", and the empty text is never a word.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

namespace switch_detail {

constexpr uint32_t RotL(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
constexpr uint32_t MixK(uint32_t k) { return RotL(k * 0xCC9E2D51u, 15) * 0x1B873593u; }
constexpr uint32_t MixH(uint32_t h, uint32_t k) { return RotL(h ^ MixK(k), 13) * 5 + 0xE6546B64u; }

}  // namespace switch_detail

// SwitchHash at compile time: MurmurHash3 x86 32, seed 0, over the UTF-16LE
// bytes of the text.
constexpr uint32_t ConstSwitchHash(std::u16string_view s) {
  using namespace switch_detail;
  const size_t n = s.size();
  uint32_t h = 0;
  for (size_t i = 0; i + 1 < n; i += 2) h = MixH(h, s[i] | (static_cast<uint32_t>(s[i + 1]) << 16));
  if (n & 1) h ^= MixK(s[n - 1]);
  h ^= static_cast<uint32_t>(n * 2);
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

struct TSwitchWord {
  std::u16string_view Word;
  int32_t Case = 0;
};

template <size_t N>
class TWordSwitch {
 public:
  // The words must be distinct and non-empty, and each case number above 0.
  consteval explicit TWordSwitch(const std::array<TSwitchWord, N>& words) {
    for (size_t i = 0; i < N; ++i) {
      if (words[i].Word.empty() || words[i].Case <= 0) throw "a switch word is empty or has no case number";
      FEntries[i] = Entry{ConstSwitchHash(words[i].Word), words[i].Word, words[i].Case};
    }
    std::sort(FEntries.begin(), FEntries.end(), [](const Entry& a, const Entry& b) {
      return a.Hash < b.Hash || (a.Hash == b.Hash && a.Word < b.Word);
    });
    for (size_t i = 1; i < N; ++i)
      if (FEntries[i].Word == FEntries[i - 1].Word) throw "a switch word is listed twice";
  }

  // The case number of the word `text` is, 0 when it is none of them.
  int32_t Find(std::u16string_view text) const noexcept { return FindHashed(text, SwitchHash(text)); }
  // The same with the text's hash already known.
  constexpr int32_t FindHashed(std::u16string_view text, uint32_t hash) const noexcept {
    auto it = std::lower_bound(FEntries.begin(), FEntries.end(), hash,
                               [](const Entry& e, uint32_t h) { return e.Hash < h; });
    for (; it != FEntries.end() && it->Hash == hash; ++it)
      if (it->Word == text) return it->Case;
    return 0;
  }

 private:
  struct Entry {
    uint32_t Hash = 0;
    std::u16string_view Word;
    int32_t Case = 0;
  };
  std::array<Entry, N> FEntries{};
};

// The switches of the package layer's own readers.
namespace ZizAduzuviSwitch {

enum TReadAlternateContent : int32_t { AltChoice = 1, AltFallback = 2 };
// The qualified names (namespace URI, ":", local name) of the two branch
// elements of a markup-compatibility block.
int32_t HashReadAlternateContent(std::u16string_view recordName) noexcept;

}  // namespace ZizAduzuviSwitch

}  // namespace dedodiv
