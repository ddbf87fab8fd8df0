// Reading a compound file: header, FAT through the DIFAT, MiniFAT, the
// directory and the selected stream. See ole2_file.h for the guards against
// malformed files.

#include "spreadsheet/xls/ole2_file.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

namespace {

constexpr int32_t kEntriesPerSector = 128;  // 512-byte sectors of 32-bit entries

[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }
[[noreturn]] void EofReached(int64_t missing) { XlsMessages::ThrowException(TXlsErr::ErrEofReached, {missing}); }
[[noreturn]] void IndexOutOfBounds() { throw EArgumentOutOfRangeException(u"Index out of bounds"); }

// Visits every entry of the sibling tree from `first`, right before left,
// until `stop` says so: the entry it stopped at, or -1. A link out of the
// directory or back to an entry already met is invalid.
template <class F>
int32_t WalkSiblings(const TDirEntryList& dirs, int32_t first, F&& stop) {
  std::vector<bool> seen(dirs.size(), false);
  std::vector<int32_t> pending{first};
  while (!pending.empty()) {
    const int32_t at = pending.back();
    pending.pop_back();
    if (at < 0) continue;
    if (size_t(at) >= dirs.size() || seen[size_t(at)]) Invalid();
    seen[size_t(at)] = true;
    if (stop(at)) return at;
    pending.push_back(dirs[size_t(at)].LeftSid);
    pending.push_back(dirs[size_t(at)].RightSid);
  }
  return -1;
}

// Reads the 512 bytes of a table sector (FAT, DIFAT, MiniFAT, directory).
// A sector that starts past the end of the file raises; the missing tail of
// a cut last sector reads as free entries.
void ReadTableSector(TStream& stream, const TOle2Header& header, uint32_t sector, std::span<uint8_t> out) {
  const int64_t pos = header.SectToStPos(sector);
  const int64_t size = stream.Size();
  if (pos >= size) EofReached(int64_t(out.size()));
  stream.SetPosition(pos);
  const int64_t want = std::min<int64_t>(int64_t(out.size()), size - pos);
  stream.ReadAll(out.data(), want);
  std::fill(out.begin() + want, out.end(), uint8_t(0xFF));
}

uint32_t EntryAt(std::span<const uint8_t> bytes, int32_t i) { return BitOps::GetCardinal(bytes, i * 4); }

bool SameName(const UString& a, const UString& b) {
  return String_Equals(a, b, StringComparison::InvariantCultureIgnoreCase);
}

}  // namespace

// --- TOle2Header ---

TOle2Header::TOle2Header(TStream& stream, bool avoidExceptions) {
  StartOfs = stream.Position();
  const int64_t size = stream.Size();
  bool isOle = size - StartOfs >= Ole2::HeaderDataSize;
  if (isOle) {
    stream.ReadAll(Data.data(), Ole2::HeaderDataSize);
    isOle = std::equal(FileSignature.begin(), FileSignature.end(), Data.begin());
  }
  if (!isOle) {
    if (!avoidExceptions) XlsMessages::ThrowException(TXlsErr::ErrFileIsNotXLS);
    NotOleDoc = true;
    stream.SetPosition(StartOfs);
    return;
  }
  uSectorShift = BitOps::GetWord(Data, 30);
  // The sector buffer holds 512 bytes; files with other sector sizes are
  // not read.
  if (uSectorShift != 9) Invalid();
  SectorSize = 1u << uSectorShift;
  const uint32_t miniShift = uMiniSectorShift();
  if (miniShift == 0 || miniShift > uSectorShift) Invalid();
  ulMiniSectorCutoff = BitOps::GetCardinal(Data, 56);
  const int64_t body = size - StartOfs - Ole2::HeaderSize;
  FileSectors = body <= 0 ? 0 : (body + SectorSize - 1) / SectorSize;
  // Every table sector is a sector of the file: larger counts are lies and
  // would size tables from nothing.
  if (int64_t(csectFat()) > FileSectors || int64_t(csectDif()) > FileSectors ||
      int64_t(csectMiniFat()) > FileSectors)
    Invalid();
}

void TOle2Header::Save(TStream& stream) const { stream.WriteAll(Data.data(), int64_t(Data.size())); }

// --- TOleCycleDetector ---

TOleCycleDetector::TOleCycleDetector(int64_t length, const TOle2Header* header)
    : Sectors(size_t(length), false), PoisonedNodes(size_t(length), false) {
  if (!header) return;
  Mark(header->sectDirStart());
  if (int32_t(header->sectDifStart()) > 0) Mark(header->sectDifStart());
  if (int32_t(header->sectMiniFatStart()) > 0) Mark(header->sectMiniFatStart());
}

void TOleCycleDetector::Mark(uint32_t sector) {
  if (sector < Sectors.size()) Sectors[sector] = true;
}

void TOleCycleDetector::Poison(int64_t entry) {
  if (entry < 0) return;
  if (size_t(entry) >= PoisonedNodes.size()) PoisonedNodes.resize(size_t(entry) + 1, false);
  if (!PoisonedNodes[size_t(entry)]) ++FPoisonedCount;
  PoisonedNodes[size_t(entry)] = true;
}

void TOleCycleDetector::Check(uint32_t sector, int64_t node) {
  if (int32_t(sector) < 0) return;
  if (int64_t(sector) == node - 1 || sector >= Sectors.size() || Sectors[sector]) {
    Poison(node - 1);
    return;
  }
  Sectors[sector] = true;
}

// --- TOle2FAT ---

TOle2FAT::TOle2FAT(const TOle2Header& header, TStream& stream) : FHeader(header) {
  const int64_t e = kEntriesPerSector;
  const int64_t expected = int64_t(header.csectFat()) * e + Ole2::HeaderDifatCount + 16;
  // What a file of this size can need: one FAT sector per 128 sectors, the
  // header's slots and the free slots of the DIFAT sectors.
  const int64_t maxEntries = (header.FileSectors + Ole2::HeaderDifatCount + 2 * (kEntriesPerSector - 1)) * e;
  FEntries.reserve(size_t(std::min(expected, maxEntries)));
  TOleCycleDetector detector(expected, &header);

  std::array<uint8_t, 512> buffer{};
  stream.SetPosition(header.StartOfs + Ole2::HeaderDataSize);
  const int64_t left = stream.Size() - stream.Position();
  const int64_t headerDifat = Ole2::HeaderDifatCount * 4;
  if (left < headerDifat) EofReached(headerDifat - left);
  stream.ReadAll(buffer.data(), headerDifat);
  LoadDifSector(stream, std::span<const uint8_t>(buffer.data(), size_t(headerDifat)), detector, maxEntries);

  uint32_t difSector = header.sectDifStart();
  for (uint32_t i = 0; i < header.csectDif(); ++i) {
    if (difSector == Ole2::ENDOFCHAIN) Invalid();
    ReadTableSector(stream, header, difSector, buffer);
    std::array<uint8_t, 512> entries = buffer;
    difSector = EntryAt(entries, kEntriesPerSector - 1);
    LoadDifSector(stream, std::span<const uint8_t>(entries.data(), 508), detector, maxEntries);
  }
  FPoisoned = detector.GetPoisoned();
}

void TOle2FAT::LoadDifSector(TStream& stream, std::span<const uint8_t> entries, TOleCycleDetector& detector,
                             int64_t maxEntries) {
  std::array<uint8_t, 512> fatSector{};
  for (int32_t i = 0; i < int32_t(entries.size() / 4); ++i) {
    const uint32_t entry = EntryAt(entries, i);
    if (entry == Ole2::ENDOFCHAIN) return;
    if (int64_t(FEntries.size()) + kEntriesPerSector > maxEntries) Invalid();
    if (entry == Ole2::FREESECT) {
      // Keeps FAT indexes aligned with sector numbers.
      FEntries.insert(FEntries.end(), kEntriesPerSector, Ole2::FREESECT);
      continue;
    }
    ReadTableSector(stream, FHeader, entry, fatSector);
    for (int32_t k = 0; k < kEntriesPerSector; ++k) {
      const uint32_t value = EntryAt(fatSector, k);
      FEntries.push_back(value);
      detector.Check(value, int64_t(FEntries.size()));
    }
  }
}

uint32_t TOle2FAT::GetNextSector(uint32_t sector) const {
  if (sector >= FEntries.size()) IndexOutOfBounds();
  if (IsPoisoned(sector)) Invalid();
  return FEntries[sector];
}

uint32_t TOle2FAT::FindSector(uint32_t start, int64_t links) {
  int64_t from = 0;
  uint32_t sector = start;
  if (int64_t(start) == LastFindSectorStart && links >= LastFindSectorOfs) {
    from = LastFindSectorOfs;
    sector = LastFindSectorRes;
  }
  for (int64_t i = from; i < links; ++i) {
    if (sector >= FEntries.size()) IndexOutOfBounds();
    sector = FEntries[sector];
  }
  LastFindSectorStart = start;
  LastFindSectorOfs = links;
  LastFindSectorRes = sector;
  return sector;
}

// --- TOle2MiniFAT ---

TOle2MiniFAT::TOle2MiniFAT(const TOle2Header& header, TStream& stream, const TOle2FAT& fat) {
  const uint32_t count = header.csectMiniFat();
  // A count with no chain behind it (some writers leave the count of a
  // file that has no mini stream) is an empty table: a stream that needs
  // the table is refused when it is read.
  if (count == 0 || header.sectMiniFatStart() == Ole2::ENDOFCHAIN) return;
  const int64_t expected = int64_t(count) * kEntriesPerSector + 16;
  FEntries.reserve(size_t(expected));
  TOleCycleDetector detector(expected, nullptr);
  std::array<uint8_t, 512> buffer{};
  uint32_t sector = header.sectMiniFatStart();
  for (uint32_t i = 0; i < count; ++i) {
    if (sector == Ole2::ENDOFCHAIN) Invalid();
    ReadTableSector(stream, header, sector, buffer);
    for (int32_t k = 0; k < kEntriesPerSector; ++k) {
      const uint32_t value = EntryAt(buffer, k);
      FEntries.push_back(value);
      detector.Check(value, int64_t(FEntries.size()));
    }
    // The chain's last sector may end it, whatever count the header gives.
    if (i + 1 < count) sector = fat.GetNextSector(sector);
  }
  FPoisoned = detector.GetPoisoned();
}

uint32_t TOle2MiniFAT::GetNextSector(uint32_t sector) const {
  if (sector >= FEntries.size()) IndexOutOfBounds();
  if (sector < FPoisoned.size() && FPoisoned[sector]) Invalid();
  return FEntries[sector];
}

uint32_t TOle2MiniFAT::FindSector(uint32_t start, int64_t links) const {
  uint32_t sector = start;
  for (int64_t i = 0; i < links; ++i) {
    if (sector >= FEntries.size()) IndexOutOfBounds();
    sector = FEntries[sector];
  }
  return sector;
}

// --- TSectorBuffer ---

void TSectorBuffer::Load(int64_t sector) {
  if (sector == FSectorId) return;
  if (Changed) Save();
  const int64_t pos = Header.SectToStPos(sector);
  const int64_t size = DataStream.Size();
  FValid = 0;
  if (pos < size) {
    DataStream.SetPosition(pos);
    const int64_t want = std::min<int64_t>(int64_t(Data.size()), size - pos);
    DataStream.ReadAll(Data.data(), want);
    FValid = int32_t(want);
  }
  std::fill(Data.begin() + FValid, Data.end(), uint8_t(0));
  FSectorId = sector;
}

void TSectorBuffer::Save() {
  if (FSectorId < 0) return;
  DataStream.SetPosition(Header.SectToStPos(FSectorId));
  DataStream.WriteAll(Data.data(), int64_t(Data.size()));
  Changed = false;
}

void TSectorBuffer::Read(uint8_t* target, int64_t offset, int64_t& copied, int32_t start, int64_t count,
                         int32_t end) const {
  copied = std::min<int64_t>(end - start, count);
  // Bytes the file does not hold are not made up.
  if (start + copied > FValid) EofReached(start + copied - std::max(FValid, start));
  if (target) std::memcpy(target + offset, Data.data() + start, size_t(copied));
}

void TSectorBuffer::Modify(int32_t offset, std::span<const uint8_t> bytes) {
  if (offset < 0 || offset + int64_t(bytes.size()) > int64_t(Data.size())) Invalid();
  std::copy(bytes.begin(), bytes.end(), Data.begin() + offset);
  Changed = true;
}

// --- TOle2Directory ---

TOle2Directory::TOle2Directory(std::span<const uint8_t> data) {
  if (data.size() < Data.size()) Invalid();
  std::copy(data.begin(), data.begin() + Data.size(), Data.begin());
  ulSize = xulSize();
}

int32_t TOle2Directory::GetNameSize(std::span<const uint8_t> sector, int32_t pos) {
  const int32_t n = sector[size_t(pos) + 64];
  return n < 2 || n > 64 ? 0 : n - 2;
}

UString TOle2Directory::GetName(std::span<const uint8_t> sector, int32_t pos) {
  const int32_t bytes = GetNameSize(sector, pos);
  UString name;
  name.reserve(size_t(bytes / 2));
  for (int32_t i = 0; i + 1 < bytes; i += 2) name.push_back(char16_t(BitOps::GetWord(sector, pos + i)));
  return name;
}

// --- TOle2File ---

TOle2File::TOle2File(TStream& stream, bool avoidExceptions) {
  FStream = std::make_unique<TBufferedReadStream>(stream);
  FHeader = std::make_unique<TOle2Header>(*FStream, avoidExceptions);
  if (FHeader->NotOleDoc) {
    FNotOleDoc = true;
    return;
  }
  FAT = std::make_unique<TOle2FAT>(*FHeader, *FStream);
  MiniFAT = std::make_unique<TOle2MiniFAT>(*FHeader, *FStream, *FAT);
  std::array<uint8_t, 512> dir{};
  ReadTableSector(*FStream, *FHeader, FHeader->sectDirStart(), dir);
  ROOT = std::make_unique<TOle2Directory>(dir);
  SectorBuffer = std::make_unique<TSectorBuffer>(*FHeader, *FStream);
}

TOle2File::~TOle2File() = default;

void TOle2File::ReadSectorBytes(uint32_t sector, std::span<uint8_t> out) {
  ReadTableSector(*FStream, *FHeader, sector, out);
}

template <class F>
void TOle2File::WalkDirectory(F&& f) {
  std::array<uint8_t, 512> buffer{};
  uint32_t sector = FHeader->sectDirStart();
  int64_t walked = 0;
  while (sector != Ole2::ENDOFCHAIN) {
    // A chain longer than the FAT has looped.
    if (++walked > FAT->Count()) Invalid();
    ReadSectorBytes(sector, buffer);
    if (!f(std::span<const uint8_t>(buffer))) return;
    sector = FAT->GetNextSector(sector);
  }
}

std::unique_ptr<TOle2Directory> TOle2File::FindDir(const UString& name) {
  TDirEntryList dirs = ListDirs(true);
  if (dirs.empty()) return nullptr;
  const int32_t sid = FindChild(dirs, dirs[0].ChildSid, name);
  if (sid < 0) return nullptr;
  return std::move(dirs[size_t(sid)].Ole2Dir);
}

int32_t TOle2File::FindChild(const TDirEntryList& dirs, int32_t first, const UString& name) {
  // The siblings are a binary search tree in the order of CompareEntryNames.
  std::vector<bool> seen(dirs.size(), false);
  for (int32_t sid = first; sid >= 0;) {
    if (size_t(sid) >= dirs.size() || seen[size_t(sid)]) Invalid();
    seen[size_t(sid)] = true;
    const int32_t c = CompareEntryNames(name, dirs[size_t(sid)].Name);
    if (c == 0) return sid;
    sid = c < 0 ? dirs[size_t(sid)].LeftSid : dirs[size_t(sid)].RightSid;
  }
  // A tree out of order (some writers link siblings as a list) is searched
  // whole.
  return WalkSiblings(dirs, first, [&](int32_t at) { return CompareEntryNames(name, dirs[size_t(at)].Name) == 0; });
}

std::vector<int32_t> TOle2File::SiblingsNamedLike(const TDirEntryList& dirs, int32_t first, int32_t sid) {
  std::vector<int32_t> found;
  WalkSiblings(dirs, first, [&](int32_t at) {
    if (at != sid && CompareEntryNames(dirs[size_t(sid)].Name, dirs[size_t(at)].Name) == 0) found.push_back(at);
    return false;
  });
  std::sort(found.begin(), found.end());
  return found;
}

TDirEntryList TOle2File::ListDirs(bool withData) {
  TDirEntryList list;
  list.reserve(4);
  WalkDirectory([&](std::span<const uint8_t> sector) {
    for (int32_t pos = 0; pos < int32_t(sector.size()); pos += Ole2::DirEntrySize) {
      TOneDirEntry entry;
      entry.Name = TOle2Directory::GetName(sector, pos);
      entry.LeftSid = TOle2Directory::GetLeftSid(sector, pos);
      entry.RightSid = TOle2Directory::GetRightSid(sector, pos);
      entry.ChildSid = TOle2Directory::GetChildSid(sector, pos);
      entry.Color = TOle2Directory::GetColor(sector, pos);
      entry.DirType = TOle2Directory::GetType(sector, pos);
      if (withData)
        entry.Ole2Dir = std::make_unique<TOle2Directory>(sector.subspan(size_t(pos), Ole2::DirEntrySize));
      list.push_back(std::move(entry));
    }
    return true;
  });
  return list;
}

int32_t TOle2File::FindPath(const TDirEntryList& dirs, int32_t root, const std::vector<UString>& parts) {
  if (root < 0 || size_t(root) >= dirs.size() || !SameName(dirs[size_t(root)].Name, parts[0])) return -1;
  // Each name below the root is looked up among the children of the storage
  // before it, as a plain name is among the root's.
  int32_t sid = root;
  for (size_t index = 1; index < parts.size() && sid >= 0; ++index)
    sid = FindChild(dirs, dirs[size_t(sid)].ChildSid, parts[index]);
  return sid;
}

std::vector<UString> TOle2File::PathParts(const UString& path) {
  std::vector<UString> parts;
  UString part;
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == u'\0') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(path[i]);
    }
  }
  parts.push_back(part);
  return parts;
}

std::unique_ptr<TOle2Directory> TOle2File::FindDirWithPath(const UString& path) {
  if (path.empty()) return nullptr;
  const std::vector<UString> parts = PathParts(path);
  TDirEntryList dirs = ListDirs(true);
  if (dirs.empty()) return nullptr;
  const int32_t sid = FindPath(dirs, 0, parts);
  if (sid < 0) return nullptr;
  return std::move(dirs[size_t(sid)].Ole2Dir);
}

std::vector<UString> TOle2File::StreamsPastTheFile() {
  const TDirEntryList dirs = ListDirs(true);
  const int64_t fileBytes = FHeader->FileSectors * int64_t(FHeader->SectorSize);
  std::vector<UString> past;
  std::vector<UString> sound;
  for (size_t i = 1; i < dirs.size(); ++i) {
    if (dirs[i].DirType != STGTY::STREAM || !dirs[i].Ole2Dir) continue;
    (int64_t(dirs[i].Ole2Dir->ulSize) > fileBytes ? past : sound).push_back(dirs[i].Name);
  }
  std::erase_if(past, [&](const UString& name) { return std::find(sound.begin(), sound.end(), name) != sound.end(); });
  return past;
}

std::vector<UString> TOle2File::ListStreams() {
  TDirEntryList dirs = ListDirs(false);
  std::vector<UString> result;
  if (dirs.empty()) return result;
  std::vector<bool> seen(dirs.size(), false);
  struct TPending {
    int32_t Sid;
    UString Prefix;
  };
  std::vector<TPending> pending{{0, UString()}};
  while (!pending.empty()) {
    TPending item = std::move(pending.back());
    pending.pop_back();
    if (item.Sid < 0) continue;
    if (size_t(item.Sid) >= dirs.size() || seen[size_t(item.Sid)]) Invalid();
    seen[size_t(item.Sid)] = true;
    const TOneDirEntry& entry = dirs[size_t(item.Sid)];
    if (entry.DirType == STGTY::STREAM) result.push_back(item.Prefix + u'\0' + entry.Name);
    // Popped in the order: left, right, child.
    pending.push_back({entry.ChildSid, item.Prefix + u'\0' + entry.Name});
    pending.push_back({entry.RightSid, item.Prefix});
    pending.push_back({entry.LeftSid, item.Prefix});
  }
  return result;
}

bool TOle2File::SelectStream(const UString& name, bool allowMissing) {
  DIR.reset();
  StreamPos = 0;
  std::unique_ptr<TOle2Directory> found =
      name.empty() || name[0] != u'\0' ? FindDir(name) : FindDirWithPath(name);
  if (!found) {
    if (allowMissing) return false;
    XlsMessages::ThrowException(TXlsErr::ErrFileIsNotXLS);
  }
  DIR = std::move(found);
  return true;
}

int64_t TOle2File::Length() const {
  if (!DIR || DIR->ObjType() != STGTY::STREAM) return 0;
  return DIR->ulSize;
}

void TOle2File::SetPosition(int64_t position) {
  if (position < 0 || position > Length()) XlsMessages::ThrowException(TXlsErr::ErrInvalidStream, {UString()});
  StreamPos = position;
}

void TOle2File::SeekForward(int64_t position) {
  if (position < StreamPos) Invalid();
  if (position == StreamPos) return;
  Read(nullptr, position - StreamPos);
}

bool TOle2File::PeekAt(int64_t position, uint8_t* buffer, int64_t count) {
  if (position < 0 || count < 0 || position > Length() - count) return false;
  const int64_t saved = StreamPos;
  StreamPos = position;
  try {
    Read(buffer, count);
  } catch (...) {
    StreamPos = saved;
    throw;
  }
  StreamPos = saved;
  return true;
}

void TOle2File::Read(uint8_t* buffer, int64_t count) {
  if (count <= 0 || !DIR) return;
  const int64_t size = Length();
  if (StreamPos + count > size) EofReached(StreamPos + count - size);
  const int64_t fileBytes = FHeader->FileSectors * FHeader->SectorSize;
  int64_t done = 0;
  if (size < int64_t(FHeader->ulMiniSectorCutoff)) {
    const uint32_t miniShift = FHeader->uMiniSectorShift();
    const uint32_t miniSize = 1u << miniShift;
    const uint32_t d = FHeader->uSectorShift - miniShift;
    // Mini sectors live in the root's stream, which lies inside the file.
    const int64_t miniStreamSize = std::min<int64_t>(ROOT->xulSize(), fileBytes);
    uint32_t mini = MiniFAT->FindSector(DIR->SectStart(), StreamPos >> miniShift);
    while (done < count) {
      if (int64_t(mini) >= MiniFAT->Count() || (int64_t(mini) << miniShift) >= miniStreamSize) Invalid();
      const uint32_t sector = FAT->FindSector(ROOT->SectStart(), int64_t(mini) >> d);
      SectorBuffer->Load(sector);
      const int32_t miniStart = int32_t((mini & ((1u << d) - 1)) << miniShift);
      const int32_t start = miniStart + int32_t(StreamPos % miniSize);
      int64_t copied = 0;
      SectorBuffer->Read(buffer, done, copied, start, count - done, miniStart + int32_t(miniSize));
      done += copied;
      StreamPos += copied;
      if (done < count) mini = MiniFAT->GetNextSector(mini);
    }
    return;
  }
  // A stream's sectors are sectors of the file; a longer stream has a chain
  // that loops.
  if (size > fileBytes) Invalid();
  uint32_t sector = FAT->FindSector(DIR->SectStart(), StreamPos >> FHeader->uSectorShift);
  while (done < count) {
    SectorBuffer->Load(sector);
    const int32_t start = int32_t(StreamPos % FHeader->SectorSize);
    int64_t copied = 0;
    SectorBuffer->Read(buffer, done, copied, start, count - done, int32_t(FHeader->SectorSize));
    done += copied;
    StreamPos += copied;
    if (done < count) sector = FAT->GetNextSector(sector);
  }
}

}  // namespace dedodiv
