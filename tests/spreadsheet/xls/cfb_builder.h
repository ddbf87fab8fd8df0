#pragma once
// Compound files built by hand for the reader's tests: streams and storages
// under the root, streams below the cutoff packed into the mini stream, the
// FAT listed in the header's DIFAT. The image keeps its tables apart until
// Bytes() lays them out, so a test can poison a FAT entry or change a header
// field first.

#include <cstdint>
#include <string>
#include <vector>

namespace dedodiv::cfb_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

struct TEntry {
  std::u16string Name;
  uint8_t Type = 2;  // 1 storage, 2 stream
  int32_t Parent = 0;  // index in Entries + 1; 0 is the root
  Bytes Data;
};

struct TImage {
  Bytes Header = Bytes(512, 0);
  std::vector<Bytes> Sectors;     // every sector after the header, FAT sectors included
  std::vector<uint32_t> Fat;      // one entry per sector
  std::vector<uint32_t> FatSectors;
  uint32_t DirStart = 0;

  // The file: header with the DIFAT, the FAT written into its sectors.
  Bytes Write() const {
    Bytes out = Header;
    std::vector<Bytes> sectors = Sectors;
    for (size_t i = 0; i < FatSectors.size(); ++i)
      for (size_t k = 0; k < 128; ++k) {
        const size_t index = i * 128 + k;
        Put32(sectors[FatSectors[i]], k * 4, index < Fat.size() ? Fat[index] : 0xFFFFFFFF);
      }
    for (const Bytes& s : sectors) out.insert(out.end(), s.begin(), s.end());
    return out;
  }
};

// Lays out the entries: regular streams, the mini stream, the MiniFAT, the
// directory and the FAT, in that order.
inline TImage Build(const std::vector<TEntry>& entries, uint32_t cutoff = 4096) {
  TImage img;
  auto addChain = [&](size_t count) -> uint32_t {
    if (count == 0) return 0xFFFFFFFE;
    const uint32_t first = uint32_t(img.Sectors.size());
    for (size_t i = 0; i < count; ++i) {
      img.Sectors.emplace_back(512, 0);
      img.Fat.push_back(i + 1 < count ? uint32_t(img.Sectors.size()) : 0xFFFFFFFE);
    }
    return first;
  };
  std::vector<uint32_t> start(entries.size(), 0xFFFFFFFE);
  Bytes mini;
  std::vector<uint32_t> miniFat;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TEntry& e = entries[i];
    if (e.Type != 2 || e.Data.empty()) continue;
    if (e.Data.size() >= cutoff) {
      start[i] = addChain((e.Data.size() + 511) / 512);
      for (size_t k = 0; k < e.Data.size(); ++k) img.Sectors[start[i] + k / 512][k % 512] = e.Data[k];
    } else {
      const size_t count = (e.Data.size() + 63) / 64;
      start[i] = uint32_t(miniFat.size());
      for (size_t k = 0; k < count; ++k)
        miniFat.push_back(k + 1 < count ? uint32_t(miniFat.size() + 1) : 0xFFFFFFFE);
      Bytes block = e.Data;
      block.resize(count * 64, 0);
      mini.insert(mini.end(), block.begin(), block.end());
    }
  }
  const uint32_t miniStart = addChain((mini.size() + 511) / 512);
  for (size_t k = 0; k < mini.size(); ++k) img.Sectors[miniStart + k / 512][k % 512] = mini[k];
  const size_t miniFatSectors = (miniFat.size() + 127) / 128;
  const uint32_t miniFatStart = addChain(miniFatSectors);
  for (size_t k = 0; k < miniFatSectors * 128; ++k)
    Put32(img.Sectors[miniFatStart + k / 128], (k % 128) * 4, k < miniFat.size() ? miniFat[k] : 0xFFFFFFFF);

  // Directory: the root, then every entry; the children of a storage hang
  // from it as a chain of right siblings.
  const size_t dirEntries = entries.size() + 1;
  img.DirStart = addChain((dirEntries + 3) / 4);
  auto entryAt = [&](size_t sid) -> uint8_t* { return &img.Sectors[img.DirStart + sid / 4][(sid % 4) * 128]; };
  std::vector<int32_t> child(dirEntries, -1), right(dirEntries, -1), last(dirEntries, -1);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t sid = i + 1;
    const size_t parent = size_t(entries[i].Parent);
    if (last[parent] < 0)
      child[parent] = int32_t(sid);
    else
      right[size_t(last[parent])] = int32_t(sid);
    last[parent] = int32_t(sid);
  }
  for (size_t sid = 0; sid < dirEntries; ++sid) {
    const std::u16string name = sid == 0 ? u"Root Entry" : entries[sid - 1].Name;
    Bytes e(128, 0);
    for (size_t k = 0; k < name.size() && k < 31; ++k) Put16(e, k * 2, name[k]);
    Put16(e, 64, uint32_t((name.size() + 1) * 2));
    e[66] = sid == 0 ? 5 : entries[sid - 1].Type;
    e[67] = 1;
    Put32(e, 68, 0xFFFFFFFF);
    Put32(e, 72, uint32_t(right[sid]));
    Put32(e, 76, uint32_t(child[sid]));
    if (sid == 0) {
      Put32(e, 116, mini.empty() ? 0xFFFFFFFE : miniStart);
      Put32(e, 120, uint32_t(mini.size()));
    } else {
      Put32(e, 116, start[sid - 1]);
      Put32(e, 120, uint32_t(entries[sid - 1].Data.size()));
    }
    std::copy(e.begin(), e.end(), entryAt(sid));
  }
  for (size_t sid = dirEntries; sid % 4 != 0; ++sid) {
    uint8_t* e = entryAt(sid);
    for (int k = 68; k < 80; ++k) e[k] = 0xFF;
  }

  // FAT sectors last, marked as such in the FAT.
  size_t fatCount = 1;
  while ((img.Sectors.size() + fatCount + 127) / 128 > fatCount) ++fatCount;
  for (size_t i = 0; i < fatCount; ++i) {
    img.FatSectors.push_back(uint32_t(img.Sectors.size()));
    img.Sectors.emplace_back(512, 0);
    img.Fat.push_back(0xFFFFFFFD);
  }

  Bytes& h = img.Header;
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(sig, sig + 8, h.begin());
  Put16(h, 24, 0x3E);
  Put16(h, 26, 3);
  Put16(h, 28, 0xFFFE);
  Put16(h, 30, 9);
  Put16(h, 32, 6);
  Put32(h, 44, uint32_t(fatCount));
  Put32(h, 48, img.DirStart);
  Put32(h, 56, cutoff);
  Put32(h, 60, miniFatSectors ? miniFatStart : 0xFFFFFFFE);
  Put32(h, 64, uint32_t(miniFatSectors));
  Put32(h, 68, 0xFFFFFFFE);
  Put32(h, 72, 0);
  for (size_t i = 0; i < 109; ++i) Put32(h, 76 + i * 4, i < fatCount ? img.FatSectors[i] : 0xFFFFFFFF);
  return img;
}

// A file with one stream under the root.
inline Bytes OneStream(const std::u16string& name, const Bytes& data) {
  return Build({{name, 2, 0, data}}).Write();
}

inline Bytes Pattern(size_t n, uint32_t seed = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return b;
}

}  // namespace dedodiv::cfb_test
