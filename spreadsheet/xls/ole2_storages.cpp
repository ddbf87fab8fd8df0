// Extracting one storage of a compound file as a compound file of its own,
// whose root holds what the storage held (an .xls's macro project becomes
// the project file of an .xlsm), and the way back: a file whose root's
// content goes into a storage of a new file, beside an empty stream (an
// .xlsm's project file becomes the project storage of an .xls).
//
// Output layout, after the 512-byte header: the sectors of the large
// streams, each as one chain; the new mini stream, padded to a whole
// sector; the MiniFAT, padded with 0xFF; the directory (the root, the new
// stream and storage when there are, then the entries of the storage
// numbered in post-order: an entry's child subtree, its left and its right
// sibling subtree, then the entry itself), padded with unused entries; the
// DIFAT sectors and the FAT. Every entry copied is black. The source is
// only read: its chains are walked with a check that no sector comes
// twice, so a chain that loops is refused.

#include <algorithm>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {

namespace {

[[noreturn]] void InvalidStorage() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

using Ole2::SectorSize;
using Ole2::FatPerSector;
using Ole2::PutCardinal;
constexpr int32_t DirPerSector = SectorSize / Ole2::DirEntrySize;

// A directory entry of that name and type, red, with no links, no stream
// and no class.
std::array<uint8_t, Ole2::DirEntrySize> NewDirEntry(const UString& name, STGTY type) {
  std::array<uint8_t, Ole2::DirEntrySize> e{};
  for (size_t i = 0; i < name.size() && i < 31; ++i) {
    e[2 * i] = uint8_t(name[i]);
    e[2 * i + 1] = uint8_t(name[i] >> 8);
  }
  e[64] = uint8_t((std::min<size_t>(name.size(), 31) + 1) * 2);
  e[66] = uint8_t(type);
  e[67] = uint8_t(DECOLOR::RED);
  PutCardinal(e.data() + 68, 0xFFFFFFFF);
  PutCardinal(e.data() + 72, 0xFFFFFFFF);
  PutCardinal(e.data() + 76, 0xFFFFFFFF);
  PutCardinal(e.data() + 116, type == STGTY::STREAM ? Ole2::ENDOFCHAIN : 0);
  return e;
}

// Appends a chain of `count` sectors starting at the table's end.
void AddChain(std::vector<uint32_t>& table, int64_t count) {
  const uint32_t first = uint32_t(table.size());
  for (int64_t i = 0; i < count; ++i)
    table.push_back(i + 1 < count ? first + uint32_t(i) + 1 : Ole2::ENDOFCHAIN);
}

}  // namespace

void TOle2File::GetStorages(const UString& path, TStream& output) {
  if (path.empty()) return;
  const std::vector<UString> parts = PathParts(path);
  TDirEntryList dirs = ListDirs(true);
  if (dirs.empty()) return;
  const int32_t storage = FindPath(dirs, 0, parts);
  if (storage < 0) return;
  if (dirs[size_t(storage)].DirType != STGTY::STORAGE)
    throw EDedoDivException(u"This method must be called only for a directory");
  WriteStorageCopy(dirs, storage, nullptr, UString(), output);
}

void TOle2File::PutRootInStorage(const std::vector<TRootStream>& streams, const UString& storageName,
                                 TStream& output) {
  const auto badName = [](const UString& name) { return name.empty() || name.size() > 31; };
  bool refused = badName(storageName);
  for (size_t i = 0; i < streams.size() && !refused; ++i) {
    refused = badName(streams[i].Name) || CompareEntryNames(streams[i].Name, storageName) == 0;
    for (size_t j = 0; j < i && !refused; ++j) refused = CompareEntryNames(streams[i].Name, streams[j].Name) == 0;
  }
  if (refused)
    throw EDedoDivException(u"The names of the streams and the storage beside them must differ and be 1 to 31 "
                            u"characters");
  if (FNotOleDoc) InvalidStorage();
  const TDirEntryList dirs = ListDirs(true);
  if (dirs.empty()) InvalidStorage();
  WriteStorageCopy(dirs, 0, &streams, storageName, output);
}

void TOle2File::WriteStorageCopy(const TDirEntryList& dirs, int32_t storage, const std::vector<TRootStream>* streams,
                                 const UString& storageName, TStream& output) {
  DIR.reset();
  // Beside the root's own entries, in a storage: the streams given, then
  // the storage that holds the copy.
  const bool inStorage = streams != nullptr;
  const int32_t first = inStorage ? int32_t(streams->size()) + 2 : 1;

  // The entries below the storage, numbered in post-order from `first`; a
  // link that leads back to an entry already taken is refused.
  std::vector<int32_t> number(dirs.size(), -1);
  std::vector<int32_t> order;  // source sids, by their new number - first
  std::vector<bool> taken(dirs.size(), false);
  {
    struct TFrame {
      int32_t Sid;
      int Stage;
    };
    std::vector<TFrame> stack;
    auto push = [&](int32_t sid) {
      if (sid < 0) return;
      if (size_t(sid) >= dirs.size() || taken[size_t(sid)] || sid == storage || sid == 0) InvalidStorage();
      taken[size_t(sid)] = true;
      stack.push_back({sid, 0});
    };
    push(dirs[size_t(storage)].ChildSid);
    while (!stack.empty()) {
      TFrame& f = stack.back();
      const TOneDirEntry& e = dirs[size_t(f.Sid)];
      switch (f.Stage++) {
        case 0: push(e.ChildSid); break;
        case 1: push(e.LeftSid); break;
        case 2: push(e.RightSid); break;
        default:
          order.push_back(f.Sid);
          number[size_t(f.Sid)] = int32_t(order.size()) - 1 + first;
          stack.pop_back();
          break;
      }
    }
  }

  const int64_t cutoff = FHeader->ulMiniSectorCutoff;
  const uint32_t miniShift = FHeader->uMiniSectorShift();
  const int64_t miniSize = int64_t(1) << miniShift;
  std::vector<uint8_t> image;  // the sectors after the header
  std::vector<uint32_t> fat;
  std::vector<uint8_t> mini;
  std::vector<uint32_t> miniFat;
  std::vector<std::array<uint8_t, Ole2::DirEntrySize>> entries(order.size());

  // Lays out a stream's bytes (its size, padded to whole units) in the mini
  // stream or in sectors of its own, and points its entry at them.
  const auto place = [&](std::array<uint8_t, Ole2::DirEntrySize>& bytes, std::vector<uint8_t>& data, int64_t size) {
    const bool small = size < cutoff;
    const int64_t unit = small ? miniSize : SectorSize;
    const int64_t count = (size + unit - 1) / unit;
    data.resize(size_t(count * unit), 0);
    PutCardinal(bytes.data() + 120, uint32_t(size));
    PutCardinal(bytes.data() + 124, 0);
    if (count == 0) {
      PutCardinal(bytes.data() + 116, Ole2::ENDOFCHAIN);
    } else if (small) {
      PutCardinal(bytes.data() + 116, uint32_t(miniFat.size()));
      AddChain(miniFat, count);
      mini.insert(mini.end(), data.begin(), data.end());
    } else {
      PutCardinal(bytes.data() + 116, uint32_t(fat.size()));
      AddChain(fat, count);
      image.insert(image.end(), data.begin(), data.end());
    }
  };

  for (size_t k = 0; k < order.size(); ++k) {
    const TOneDirEntry& e = dirs[size_t(order[k])];
    std::array<uint8_t, Ole2::DirEntrySize>& bytes = entries[k];
    std::copy(e.Ole2Dir->Data.begin(), e.Ole2Dir->Data.end(), bytes.begin());
    bytes[67] = uint8_t(DECOLOR::BLACK);
    auto link = [&](int32_t sid) { return sid < 0 ? 0xFFFFFFFFu : uint32_t(number[size_t(sid)]); };
    PutCardinal(bytes.data() + 68, link(e.LeftSid));
    PutCardinal(bytes.data() + 72, link(e.RightSid));
    PutCardinal(bytes.data() + 76, link(e.ChildSid));
    if (e.DirType != STGTY::STREAM) continue;

    // The stream's chain, checked sector by sector, then its bytes.
    const int64_t size = e.Ole2Dir->xulSize();
    const bool small = size < cutoff;
    const int64_t unit = small ? miniSize : SectorSize;
    const int64_t count = (size + unit - 1) / unit;
    if (small ? count > MiniFAT->Count() : count > FAT->Count()) InvalidStorage();
    {
      std::vector<bool> visited(size_t(small ? MiniFAT->Count() : FAT->Count()), false);
      uint32_t sector = e.Ole2Dir->SectStart();
      for (int64_t i = 0; i < count; ++i) {
        if (sector >= visited.size() || visited[sector]) InvalidStorage();
        visited[sector] = true;
        sector = small ? MiniFAT->GetNextSector(sector) : FAT->GetNextSector(sector);
      }
    }
    std::vector<uint8_t> data(size_t(count * unit), 0);
    DIR = std::make_unique<TOle2Directory>(e.Ole2Dir->Data);
    StreamPos = 0;
    Read(data.data(), size);
    DIR.reset();
    StreamPos = 0;
    place(bytes, data, size);
  }

  // The root: the source's entry, holding the new mini stream and the
  // storage's child. In a storage, a new root holds the streams given and
  // the storage, which holds the source's child, as a balanced tree of
  // black siblings in name order.
  const int32_t child = dirs[size_t(storage)].ChildSid;
  const uint32_t childLink = child < 0 ? 0xFFFFFFFFu : uint32_t(number[size_t(child)]);
  std::array<uint8_t, Ole2::DirEntrySize> root = inStorage ? NewDirEntry(u"Root Entry", STGTY::ROOT) : ROOT->Data;
  std::vector<std::array<uint8_t, Ole2::DirEntrySize>> beside;
  root[67] = uint8_t(DECOLOR::BLACK);
  PutCardinal(root.data() + 68, 0xFFFFFFFF);
  PutCardinal(root.data() + 72, 0xFFFFFFFF);
  PutCardinal(root.data() + 76, childLink);
  PutCardinal(root.data() + 124, 0);
  if (inStorage) {
    for (const TRootStream& stream : *streams) {
      beside.push_back(NewDirEntry(stream.Name, STGTY::STREAM));
      std::vector<uint8_t> data = stream.Data;
      place(beside.back(), data, int64_t(data.size()));
    }
    beside.push_back(NewDirEntry(storageName, STGTY::STORAGE));
    PutCardinal(beside.back().data() + 76, childLink);
    // Entry k of beside is entry k + 1 of the directory.
    std::vector<int32_t> sorted(beside.size());
    for (size_t k = 0; k < sorted.size(); ++k) sorted[k] = int32_t(k);
    const auto nameOf = [&](int32_t k) {
      return size_t(k) < streams->size() ? (*streams)[size_t(k)].Name : storageName;
    };
    std::sort(sorted.begin(), sorted.end(),
              [&](int32_t a, int32_t b) { return CompareEntryNames(nameOf(a), nameOf(b)) < 0; });
    struct TSpan {
      int32_t Lo, Hi;  // sorted[Lo..Hi)
      uint8_t* Link;   // where the middle entry's number goes
    };
    std::vector<TSpan> spans{{0, int32_t(sorted.size()), root.data() + 76}};
    while (!spans.empty()) {
      const TSpan span = spans.back();
      spans.pop_back();
      if (span.Lo >= span.Hi) continue;
      const int32_t middle = (span.Lo + span.Hi) / 2;
      std::array<uint8_t, Ole2::DirEntrySize>& e = beside[size_t(sorted[size_t(middle)])];
      e[67] = uint8_t(DECOLOR::BLACK);
      PutCardinal(span.Link, uint32_t(sorted[size_t(middle)] + 1));
      spans.push_back({span.Lo, middle, e.data() + 68});
      spans.push_back({middle + 1, span.Hi, e.data() + 72});
    }
  }
  if (mini.empty()) {
    PutCardinal(root.data() + 116, Ole2::ENDOFCHAIN);
    PutCardinal(root.data() + 120, 0);
  } else {
    PutCardinal(root.data() + 116, uint32_t(fat.size()));
    PutCardinal(root.data() + 120, uint32_t(mini.size()));
    const int64_t sectors = (int64_t(mini.size()) + SectorSize - 1) / SectorSize;
    mini.resize(size_t(sectors * SectorSize), 0);
    image.insert(image.end(), mini.begin(), mini.end());
    AddChain(fat, sectors);
  }

  std::array<uint8_t, Ole2::HeaderDataSize> header = FHeader->Data;
  // The MiniFAT.
  if (miniFat.empty()) {
    PutCardinal(header.data() + 60, Ole2::ENDOFCHAIN);
    PutCardinal(header.data() + 64, 0);
  } else {
    const int64_t sectors = (int64_t(miniFat.size()) + FatPerSector - 1) / FatPerSector;
    PutCardinal(header.data() + 60, uint32_t(fat.size()));
    PutCardinal(header.data() + 64, uint32_t(sectors));
    miniFat.resize(size_t(sectors * FatPerSector), Ole2::FREESECT);
    const size_t at = image.size();
    image.resize(at + miniFat.size() * 4);
    for (size_t i = 0; i < miniFat.size(); ++i) PutCardinal(image.data() + at + 4 * i, miniFat[i]);
    AddChain(fat, sectors);
  }

  // The directory: the root, the entries, unused entries to a whole sector.
  {
    const int64_t n = int64_t(entries.size()) + first;
    const int64_t sectors = (n + DirPerSector - 1) / DirPerSector;
    PutCardinal(header.data() + 48, uint32_t(fat.size()));
    PutCardinal(header.data() + 40, 0);
    image.insert(image.end(), root.begin(), root.end());
    for (const auto& e : beside) image.insert(image.end(), e.begin(), e.end());
    for (const auto& e : entries) image.insert(image.end(), e.begin(), e.end());
    for (int64_t i = n; i < sectors * DirPerSector; ++i) {
      std::array<uint8_t, Ole2::DirEntrySize> unused{};
      PutCardinal(unused.data() + 68, 0xFFFFFFFF);
      PutCardinal(unused.data() + 72, 0xFFFFFFFF);
      PutCardinal(unused.data() + 76, 0xFFFFFFFF);
      image.insert(image.end(), unused.begin(), unused.end());
    }
    AddChain(fat, sectors);
  }

  // FAT and DIFAT: the FAT describes every sector, itself included.
  const int64_t c = int64_t(fat.size());
  int64_t difCount = 0;
  int64_t fatCount = 0;
  for (;;) {
    const int64_t total = c + difCount;
    fatCount = (total + FatPerSector - 1) / FatPerSector;
    while ((total + fatCount + FatPerSector - 1) / FatPerSector > fatCount) ++fatCount;
    const int64_t newDif = fatCount <= Ole2::HeaderDifatCount ? 0 : (fatCount - 110) / (FatPerSector - 1) + 1;
    if (newDif == difCount) break;
    difCount = newDif;
  }
  const int64_t difStart = c;
  const int64_t fatStart = difStart + difCount;
  PutCardinal(header.data() + 44, uint32_t(fatCount));
  PutCardinal(header.data() + 68, difCount == 0 ? Ole2::ENDOFCHAIN : uint32_t(difStart));
  PutCardinal(header.data() + 72, uint32_t(difCount));
  std::vector<uint8_t> head(SectorSize, 0xFF);
  std::copy(header.begin(), header.end(), head.begin());
  for (int64_t i = 0; i < std::min<int64_t>(fatCount, Ole2::HeaderDifatCount); ++i)
    PutCardinal(head.data() + Ole2::HeaderDataSize + 4 * i, uint32_t(fatStart + i));
  for (int64_t i = 0; i < difCount; ++i) {
    std::array<uint8_t, SectorSize> dif;
    dif.fill(0xFF);
    for (int64_t j = 0; j < FatPerSector - 1; ++j) {
      const int64_t index = Ole2::HeaderDifatCount + i * (FatPerSector - 1) + j;
      if (index >= fatCount) break;
      PutCardinal(dif.data() + 4 * j, uint32_t(fatStart + index));
    }
    if (i + 1 < difCount) PutCardinal(dif.data() + SectorSize - 4, uint32_t(difStart + i + 1));
    image.insert(image.end(), dif.begin(), dif.end());
  }
  fat.insert(fat.end(), size_t(difCount), Ole2::DIFSECT);
  fat.insert(fat.end(), size_t(fatCount), Ole2::FATSECT);
  fat.resize(size_t(fatCount * FatPerSector), Ole2::FREESECT);
  const size_t fatPos = image.size();
  image.resize(fatPos + fat.size() * 4);
  for (size_t i = 0; i < fat.size(); ++i) PutCardinal(image.data() + fatPos + 4 * i, fat[i]);

  output.WriteAll(head.data(), int64_t(head.size()));
  output.WriteAll(image.data(), int64_t(image.size()));
}

}  // namespace dedodiv
