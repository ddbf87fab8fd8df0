// The write path of the compound file: a copy of a compound file in which
// one stream of the root is replaced and named entries may be dropped.
//
// Output layout, after the 512-byte header: for each directory sector of
// the source, in chain order, the sectors of every large stream it lists
// (and of the root's mini stream), each stream as one contiguous chain,
// then the rewritten directory sector; the source's MiniFAT sectors; the
// new stream's sectors; the DIFAT sectors; the FAT sectors, padded with
// 0xFF to a whole sector. Streams the writer does not replace are copied
// sector by sector, as many sectors as their size needs.
//
// The output is gathered in memory and reaches the output stream in one
// write when FinishStream runs; a save that fails before that writes
// nothing.

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/xls/ole2_file.h"

namespace dedodiv {

namespace {

[[noreturn]] void InvalidCopy() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }
[[noreturn]] void InvalidStream() { XlsMessages::ThrowException(TXlsErr::ErrInvalidStream, {UString()}); }

using Ole2::SectorSize;
using Ole2::FatPerSector;
using Ole2::PutCardinal;

// The entries of the directory tree under the root. Every link is checked
// before it is followed: one that leads outside the directory, back to an
// entry already reached (a cycle) or to an entry another link also reaches
// raises ErrExcelInvalid. A negative link is no link. The repair below
// stands on this: it only meets entries of a tree whose links are sound.
std::vector<bool> TreeEntries(const TDirEntryList& dirs) {
  std::vector<bool> inTree(dirs.size(), false);
  std::vector<int32_t> pending{0};
  while (!pending.empty()) {
    const int32_t sid = pending.back();
    pending.pop_back();
    if (sid < 0) continue;
    if (size_t(sid) >= dirs.size() || inTree[size_t(sid)]) InvalidCopy();
    inTree[size_t(sid)] = true;
    const TOneDirEntry& entry = dirs[size_t(sid)];
    pending.push_back(entry.LeftSid);
    pending.push_back(entry.RightSid);
    pending.push_back(entry.ChildSid);
  }
  return inTree;
}

// Marks an entry and everything it holds as deleted; at depth 0 its own
// siblings stay. The walk keeps to the side of the tree the entry is on: an
// entry outside the tree (a leftover, whose links lead anywhere) takes with
// it only entries that are outside the tree too.
void MarkDeleted(int32_t index, TDirEntryList& dirs, int32_t depth, const std::vector<bool>& inTree) {
  const bool side = inTree[size_t(index)];
  std::vector<std::pair<int32_t, int32_t>> pending{{index, depth}};
  while (!pending.empty()) {
    const auto [sid, level] = pending.back();
    pending.pop_back();
    if (sid < 0 || size_t(sid) >= dirs.size() || inTree[size_t(sid)] != side || dirs[size_t(sid)].Deleted) continue;
    TOneDirEntry& entry = dirs[size_t(sid)];
    entry.Deleted = true;
    pending.push_back({entry.ChildSid, level + 1});
    if (level > 0) {
      pending.push_back({entry.LeftSid, level});
      pending.push_back({entry.RightSid, level});
    }
  }
}

// Binary-search-tree removal of the entry `link` points to, over the
// sibling links; gives the link that replaces it. The tree is sound
// (TreeEntries), and stays so.
int32_t DeleteNode(TDirEntryList& dirs, int32_t link) {
  TOneDirEntry& node = dirs[size_t(link)];
  if (node.LeftSid < 0) return node.RightSid;
  if (node.RightSid < 0) return node.LeftSid;
  // The in-order successor: the leftmost entry of the right subtree.
  int32_t parent = -1;
  int32_t successor = node.RightSid;
  while (dirs[size_t(successor)].LeftSid >= 0) {
    parent = successor;
    successor = dirs[size_t(successor)].LeftSid;
  }
  TOneDirEntry& s = dirs[size_t(successor)];
  s.LeftSid = node.LeftSid;
  if (parent >= 0) {
    dirs[size_t(parent)].LeftSid = s.RightSid;
    s.RightSid = node.RightSid;
  }
  return successor;
}

// Takes the deleted entries out of the sibling trees under the root.
void FixTree(TDirEntryList& dirs) {
  std::vector<int32_t*> pending{&dirs[0].ChildSid};
  while (!pending.empty()) {
    int32_t* link = pending.back();
    pending.pop_back();
    while (*link >= 0 && dirs[size_t(*link)].Deleted) *link = DeleteNode(dirs, *link);
    if (*link < 0) continue;
    TOneDirEntry& entry = dirs[size_t(*link)];
    pending.push_back(&entry.LeftSid);
    pending.push_back(&entry.RightSid);
    pending.push_back(&entry.ChildSid);
  }
}

}  // namespace

int32_t TOle2File::CompareEntryNames(const UString& a, const UString& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = Char_ToUpperInvariant(a[i]);
    const char16_t y = Char_ToUpperInvariant(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void TOle2File::CheckPrepared() const {
  if (!FPrepared || FFinished) InvalidStream();
}

void TOle2File::ReadDataSector(uint32_t sector, std::span<uint8_t> out) {
  const int64_t pos = FHeader->SectToStPos(sector);
  const int64_t size = FStream->Size();
  if (pos >= size) XlsMessages::ThrowException(TXlsErr::ErrEofReached, {int64_t(out.size())});
  FStream->SetPosition(pos);
  const int64_t want = std::min<int64_t>(int64_t(out.size()), size - pos);
  FStream->ReadAll(out.data(), want);
  std::fill(out.begin() + want, out.end(), uint8_t(0));
}

void TOle2File::PrepareForWrite(TStream& output, const UString& streamName, const std::vector<UString>& dropNames) {
  if (FPrepared || FNotOleDoc) InvalidStream();
  if (FHeader->SectorSize != uint32_t(SectorSize)) InvalidCopy();
  FImage.clear();
  FNewFAT.clear();
  FNewStream.clear();
  FCutStreams.clear();
  FDroppedNamesakes = 0;
  FDirEntryPos = -1;
  DIR.reset();

  TDirEntryList dirs = ListDirs(false);
  if (dirs.empty()) InvalidCopy();
  bool recolour = false;
  const bool dropping = !dropNames.empty();
  if (dropping) {
    const std::vector<bool> inTree = TreeEntries(dirs);
    for (size_t i = 1; i < dirs.size(); ++i) {
      if (std::find(dropNames.begin(), dropNames.end(), dirs[i].Name) == dropNames.end()) continue;
      if (dirs[i].DirType == STGTY::INVALID) continue;
      if (!dirs[i].Deleted && dirs[i].Color == DECOLOR::BLACK) recolour = true;
      MarkDeleted(int32_t(i), dirs, 0, inTree);
    }
    FixTree(dirs);
  }

  // The replaced stream: a child of the root, found as the reader finds it.
  // Other streams of the root by that name (a damaged directory) are not
  // copied: the copy's readers would meet the source's stream beside the
  // new one.
  const int32_t target = FindChild(dirs, dirs[0].ChildSid, streamName);
  if (target < 0 || dirs[size_t(target)].DirType != STGTY::STREAM || dirs[size_t(target)].Deleted)
    InvalidStream();
  std::vector<int32_t> namesakes = SiblingsNamedLike(dirs, dirs[0].ChildSid, target);
  std::erase_if(namesakes, [&](int32_t sid) { return dirs[size_t(sid)].DirType != STGTY::STREAM; });
  if (!namesakes.empty()) {
    const std::vector<bool> inTree = TreeEntries(dirs);
    for (const int32_t sid : namesakes) {
      if (dirs[size_t(sid)].Color == DECOLOR::BLACK) recolour = true;
      MarkDeleted(sid, dirs, 0, inTree);
    }
    FixTree(dirs);
    FDroppedNamesakes = int32_t(namesakes.size());
  }
  const bool relink = dropping || !namesakes.empty();

  const int64_t fileBytes = FHeader->FileSectors * SectorSize;
  std::array<uint8_t, SectorSize> sectorBytes{};
  // Appends one sector to the output; `next` is its FAT entry.
  auto append = [&](std::span<const uint8_t> bytes, uint32_t next) {
    FImage.insert(FImage.end(), bytes.begin(), bytes.end());
    FNewFAT.push_back(next);
  };
  // Copies the chain of a large stream; gives its new first sector and the
  // size the copy holds. A chain that ends before the stated size is copied
  // as far as it goes, and its size is what was copied: whole sectors (none
  // when there is no chain), and for a stream at least the cutoff (zero
  // sectors follow), since a shorter size would send readers to the mini
  // stream.
  struct TCopied {
    uint32_t First;
    int64_t Size;
  };
  const int64_t cutoff = FHeader->ulMiniSectorCutoff;
  auto copyChain = [&](uint32_t start, int64_t size, bool stream) -> TCopied {
    if (size <= 0) return {Ole2::ENDOFCHAIN, size};
    if (start == Ole2::ENDOFCHAIN) return {Ole2::ENDOFCHAIN, 0};
    if (size > fileBytes) InvalidCopy();
    const uint32_t first = uint32_t(FNewFAT.size());
    uint32_t sector = start;
    int64_t copied = 0;
    while (copied < size) {
      if (int64_t(sector) >= FAT->Count() || FAT->IsPoisoned(sector)) InvalidCopy();
      ReadDataSector(sector, sectorBytes);
      copied += SectorSize;
      const bool last = copied >= size;
      append(sectorBytes, last ? Ole2::ENDOFCHAIN : uint32_t(FNewFAT.size() + 1));
      if (last) return {first, size};
      sector = FAT->GetNextSector(sector);
      if (sector == Ole2::ENDOFCHAIN) break;
    }
    sectorBytes.fill(0);
    while (stream && copied < cutoff) {
      FNewFAT.back() = uint32_t(FNewFAT.size());
      append(sectorBytes, Ole2::ENDOFCHAIN);
      copied += SectorSize;
    }
    FNewFAT.back() = Ole2::ENDOFCHAIN;
    return {first, copied};
  };

  FNewHeader = FHeader->Data;
  int64_t sid = 0;
  int64_t previousDir = -1;
  uint32_t sector = FHeader->sectDirStart();
  int64_t walked = 0;
  std::array<uint8_t, SectorSize> dirSector{};
  while (sector != Ole2::ENDOFCHAIN) {
    if (++walked > FAT->Count()) InvalidCopy();
    ReadSectorBytes(sector, dirSector);
    int32_t targetPos = -1;
    for (int32_t pos = 0; pos < SectorSize; pos += Ole2::DirEntrySize, ++sid) {
      uint8_t* e = dirSector.data() + pos;
      if (size_t(sid) >= dirs.size()) continue;
      const TOneDirEntry& entry = dirs[size_t(sid)];
      if (recolour) e[67] = uint8_t(DECOLOR::BLACK);
      if (entry.Deleted) {
        std::memset(e, 0, Ole2::DirEntrySize);
        PutCardinal(e + 68, 0xFFFFFFFF);
        PutCardinal(e + 72, 0xFFFFFFFF);
        PutCardinal(e + 76, 0xFFFFFFFF);
        continue;
      }
      if (relink) {
        PutCardinal(e + 68, uint32_t(entry.LeftSid));
        PutCardinal(e + 72, uint32_t(entry.RightSid));
        PutCardinal(e + 76, uint32_t(entry.ChildSid));
      }
      const STGTY type = STGTY(e[66]);
      const uint32_t start = BitOps::GetCardinal(std::span<const uint8_t>(dirSector), pos + 116);
      const int64_t size = BitOps::GetCardinal(std::span<const uint8_t>(dirSector), pos + 120);
      if (sid == target) {
        PutCardinal(e + 116, Ole2::ENDOFCHAIN);
        PutCardinal(e + 120, 0);
        PutCardinal(e + 124, 0);
        targetPos = pos;
        continue;
      }
      const bool large = type == STGTY::STREAM && size >= cutoff;
      if (!large && type != STGTY::ROOT) continue;
      const TCopied copy = copyChain(start, size, type == STGTY::STREAM);
      PutCardinal(e + 116, copy.First);
      if (copy.Size != size) {
        PutCardinal(e + 120, uint32_t(copy.Size));
        FCutStreams.push_back({entry.Name, size, copy.Size});
      }
    }
    if (targetPos >= 0) FDirEntryPos = int64_t(FImage.size()) + targetPos;
    const uint32_t here = uint32_t(FNewFAT.size());
    append(dirSector, Ole2::ENDOFCHAIN);
    if (previousDir < 0)
      PutCardinal(FNewHeader.data() + 48, here);
    else
      FNewFAT[size_t(previousDir)] = here;
    previousDir = here;
    sector = FAT->GetNextSector(sector);
  }
  if (FDirEntryPos < 0) InvalidStream();

  // The MiniFAT, sector by sector to its end.
  uint32_t miniSector = FHeader->sectMiniFatStart();
  int64_t previousMini = -1;
  uint32_t miniCount = 0;
  walked = 0;
  PutCardinal(FNewHeader.data() + 60, Ole2::ENDOFCHAIN);
  while (miniSector != Ole2::ENDOFCHAIN && miniSector != Ole2::FREESECT) {
    if (++walked > FAT->Count() || int64_t(miniSector) >= FAT->Count()) InvalidCopy();
    ReadSectorBytes(miniSector, sectorBytes);
    const uint32_t here = uint32_t(FNewFAT.size());
    append(sectorBytes, Ole2::ENDOFCHAIN);
    if (previousMini < 0)
      PutCardinal(FNewHeader.data() + 60, here);
    else
      FNewFAT[size_t(previousMini)] = here;
    previousMini = here;
    ++miniCount;
    miniSector = FAT->GetNextSector(miniSector);
  }
  PutCardinal(FNewHeader.data() + 64, miniCount);

  FOutput = &output;
  FOutputStart = output.Position();
  FPrepared = true;
}

void TOle2File::FinishStream() {
  CheckPrepared();
  // A stream shorter than the cutoff would be read from the mini stream, so
  // it is padded to the cutoff. The cutoff is the header's word: padding to
  // more than the standard 4096 bytes is done only within the size of the
  // source file, and a cutoff beyond both is refused (the copy would have
  // been as large as the header said, up to 4 GB from a file of a few sectors).
  // The padding is a whole number of empty record headers (up to 3 bytes
  // past the cutoff), so that a reader of records finds no part of a header
  // at the end of the stream.
  const int64_t cutoff = FHeader->ulMiniSectorCutoff;
  const int64_t written = int64_t(FNewStream.size());
  if (written < cutoff) {
    const int64_t sourceSize = (FHeader->FileSectors + 1) * int64_t(SectorSize);
    if (cutoff > 4096 && cutoff > sourceSize) InvalidCopy();
    FNewStream.resize(size_t(written + (cutoff - written + 3) / 4 * 4), 0);
  }
  const int64_t size = int64_t(FNewStream.size());
  const int64_t streamSectors = (size + SectorSize - 1) / SectorSize;
  const int64_t c = int64_t(FNewFAT.size());

  // FAT and DIFAT counts: the FAT describes every sector, itself included.
  int64_t difCount = 0;
  int64_t fatCount = 0;
  for (;;) {
    const int64_t total = c + streamSectors + difCount;
    fatCount = (total + FatPerSector - 1) / FatPerSector;
    while ((total + fatCount + FatPerSector - 1) / FatPerSector > fatCount) ++fatCount;
    const int64_t newDif = fatCount <= Ole2::HeaderDifatCount ? 0 : (fatCount - 110) / (FatPerSector - 1) + 1;
    if (newDif == difCount) break;
    difCount = newDif;
  }
  const int64_t difStart = c + streamSectors;
  const int64_t fatStart = difStart + difCount;

  // The replaced entry: its first sector and its size.
  PutCardinal(FImage.data() + FDirEntryPos + 116, uint32_t(c));
  PutCardinal(FImage.data() + FDirEntryPos + 120, uint32_t(size));
  PutCardinal(FImage.data() + FDirEntryPos + 124, 0);

  PutCardinal(FNewHeader.data() + 44, uint32_t(fatCount));
  PutCardinal(FNewHeader.data() + 68, difCount == 0 ? Ole2::ENDOFCHAIN : uint32_t(difStart));
  PutCardinal(FNewHeader.data() + 72, uint32_t(difCount));

  std::vector<uint8_t> header(SectorSize, 0xFF);
  std::copy(FNewHeader.begin(), FNewHeader.end(), header.begin());
  for (int64_t i = 0; i < std::min<int64_t>(fatCount, Ole2::HeaderDifatCount); ++i)
    PutCardinal(header.data() + Ole2::HeaderDataSize + 4 * i, uint32_t(fatStart + i));

  // The new stream, padded to a whole sector.
  FImage.insert(FImage.end(), FNewStream.begin(), FNewStream.end());
  FImage.resize(size_t((c + streamSectors) * SectorSize), 0);

  // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
  for (int64_t i = 0; i < difCount; ++i) {
    std::array<uint8_t, SectorSize> dif;
    dif.fill(0xFF);
    for (int64_t j = 0; j < FatPerSector - 1; ++j) {
      const int64_t fat = Ole2::HeaderDifatCount + i * (FatPerSector - 1) + j;
      if (fat >= fatCount) break;
      PutCardinal(dif.data() + 4 * j, uint32_t(fatStart + fat));
    }
    if (i + 1 < difCount) PutCardinal(dif.data() + SectorSize - 4, uint32_t(difStart + i + 1));
    FImage.insert(FImage.end(), dif.begin(), dif.end());
  }

  // The FAT.
  std::vector<uint32_t> fat = std::move(FNewFAT);
  for (int64_t i = 0; i < streamSectors; ++i)
    fat.push_back(i + 1 < streamSectors ? uint32_t(c + i + 1) : Ole2::ENDOFCHAIN);
  fat.insert(fat.end(), size_t(difCount), Ole2::DIFSECT);
  fat.insert(fat.end(), size_t(fatCount), Ole2::FATSECT);
  fat.resize(size_t(fatCount * FatPerSector), Ole2::FREESECT);
  const size_t fatPos = FImage.size();
  FImage.resize(fatPos + fat.size() * 4);
  for (size_t i = 0; i < fat.size(); ++i) PutCardinal(FImage.data() + fatPos + 4 * i, fat[i]);

  FFinished = true;
  FOutput->SetPosition(FOutputStart);
  FOutput->WriteAll(header.data(), int64_t(header.size()));
  FOutput->WriteAll(FImage.data(), int64_t(FImage.size()));
  FImage.clear();
  FImage.shrink_to_fit();
  FNewStream.clear();
  FNewStream.shrink_to_fit();
}

std::vector<uint8_t> TOle2File::EmptyCompoundFile(const UString& streamName) {
  if (streamName.empty() || streamName.size() > 31) InvalidStream();
  // The header, the directory in sector 0 and the FAT in sector 1.
  std::vector<uint8_t> file(size_t(3 * SectorSize), 0);
  uint8_t* h = file.data();
  std::copy(TOle2Header::FileSignature.begin(), TOle2Header::FileSignature.end(), h);
  const uint8_t fixed[] = {0x3E, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0x09, 0x00, 0x06, 0x00};
  std::copy(std::begin(fixed), std::end(fixed), h + 24);
  PutCardinal(h + 44, 1);  // one FAT sector
  PutCardinal(h + 48, 0);  // the directory
  PutCardinal(h + 56, 4096);
  PutCardinal(h + 60, Ole2::ENDOFCHAIN);
  PutCardinal(h + 68, Ole2::ENDOFCHAIN);
  std::fill(h + Ole2::HeaderDataSize, h + SectorSize, uint8_t(0xFF));
  PutCardinal(h + Ole2::HeaderDataSize, 1);

  uint8_t* dir = file.data() + SectorSize;
  auto entry = [&](int32_t index, const UString& name, STGTY type, int32_t child) {
    uint8_t* e = dir + index * Ole2::DirEntrySize;
    for (size_t i = 0; i < name.size(); ++i) {
      e[2 * i] = uint8_t(name[i]);
      e[2 * i + 1] = uint8_t(name[i] >> 8);
    }
    e[64] = uint8_t((name.size() + 1) * 2);
    e[66] = uint8_t(type);
    e[67] = uint8_t(DECOLOR::BLACK);
    PutCardinal(e + 68, 0xFFFFFFFF);
    PutCardinal(e + 72, 0xFFFFFFFF);
    PutCardinal(e + 76, uint32_t(child));
    PutCardinal(e + 116, Ole2::ENDOFCHAIN);
  };
  entry(0, u"Root Entry", STGTY::ROOT, 1);
  entry(1, streamName, STGTY::STREAM, -1);
  for (int32_t i = 2; i < SectorSize / Ole2::DirEntrySize; ++i) {
    uint8_t* e = dir + i * Ole2::DirEntrySize;
    PutCardinal(e + 68, 0xFFFFFFFF);
    PutCardinal(e + 72, 0xFFFFFFFF);
    PutCardinal(e + 76, 0xFFFFFFFF);
  }

  uint8_t* fat = file.data() + 2 * SectorSize;
  std::fill(fat, fat + SectorSize, uint8_t(0xFF));
  PutCardinal(fat, Ole2::ENDOFCHAIN);
  PutCardinal(fat + 4, Ole2::FATSECT);
  return file;
}

void TOle2File::WriteHeader(uint16_t id, uint16_t size) {
  const uint8_t bytes[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(size), uint8_t(size >> 8)};
  WriteRaw(bytes, 4);
}

void TOle2File::Write16(uint16_t value) {
  const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  WriteRaw(bytes, 2);
}

void TOle2File::Write32(uint32_t value) {
  uint8_t bytes[4];
  PutCardinal(bytes, value);
  WriteRaw(bytes, 4);
}

void TOle2File::WriteByte(uint8_t value) { WriteRaw(&value, 1); }

void TOle2File::Write(const uint8_t* bytes, size_t count) { WriteRaw(bytes, count); }

void TOle2File::WriteRaw(const uint8_t* bytes, size_t count) {
  CheckPrepared();
  if (count == 0) return;
  FNewStream.insert(FNewStream.end(), bytes, bytes + count);
}

void TOle2File::OverWrite(std::span<const uint8_t> bytes) {
  if (!DIR || bytes.empty()) return;
  if (FPrepared) InvalidStream();
  const int64_t size = Length();
  if (StreamPos + int64_t(bytes.size()) > size)
    XlsMessages::ThrowException(TXlsErr::ErrEofReached, {StreamPos + int64_t(bytes.size()) - size});
  const bool mini = size < int64_t(FHeader->ulMiniSectorCutoff);
  const uint32_t miniShift = FHeader->uMiniSectorShift();
  const uint32_t unit = mini ? (1u << miniShift) : FHeader->SectorSize;
  const uint32_t d = FHeader->uSectorShift - miniShift;
  int64_t pos = StreamPos;
  size_t done = 0;
  // One piece per sector (or mini sector) the bytes touch.
  while (done < bytes.size()) {
    const int64_t inUnit = pos % unit;
    const size_t piece = size_t(std::min<int64_t>(int64_t(bytes.size() - done), unit - inUnit));
    int32_t offset = 0;
    uint32_t sector = 0;
    if (mini) {
      const uint32_t m = MiniFAT->FindSector(DIR->SectStart(), pos >> miniShift);
      if (int64_t(m) >= MiniFAT->Count()) InvalidCopy();
      sector = FAT->FindSector(ROOT->SectStart(), int64_t(m) >> d);
      offset = int32_t(((m & ((1u << d) - 1)) << miniShift) + inUnit);
    } else {
      sector = FAT->FindSector(DIR->SectStart(), pos >> FHeader->uSectorShift);
      offset = int32_t(inUnit);
    }
    SectorBuffer->Load(sector);
    SectorBuffer->Modify(offset, bytes.subspan(done, piece));
    SectorBuffer->Save();
    done += piece;
    pos += int64_t(piece);
  }
}

}  // namespace dedodiv
