#pragma once
// The compound file (OLE2 structured storage) that holds a binary workbook:
// the header, the FAT reached through the DIFAT, the MiniFAT, the directory,
// and sequential reads of one selected stream.
//
// Every byte of the file is untrusted. Header counts are bounded by the
// file's size before anything is allocated; chains that loop are caught by
// the cycle detector (a poisoned FAT entry refuses to be followed) and, for
// stream chains, by the stream size, which may not exceed the file; the
// directory tree is walked without recursion over siblings and a link that
// leads back to an entry already seen is refused. Bytes past the end of the
// file or of a stream raise ErrEofReached. Only 512-byte sectors are read;
// another sector size is refused with ErrExcelInvalid.
//
// The sector buffer keeps the last sector read together with a changed flag
// and a save, so that patching bytes in place can be added on top of it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/recordbase/data_stream.h"
#include "spreadsheet/records/record_input.h"

namespace dedodiv {

// Kinds of directory entries.
enum class STGTY : uint8_t { INVALID = 0, STORAGE = 1, STREAM = 2, LOCKBYTES = 3, PROPERTY = 4, ROOT = 5 };
// Colours of the directory's red-black tree.
enum class DECOLOR : uint8_t { RED = 0, BLACK = 1 };

namespace Ole2 {
constexpr uint32_t FREESECT = 0xFFFFFFFF;
constexpr uint32_t ENDOFCHAIN = 0xFFFFFFFE;
constexpr uint32_t FATSECT = 0xFFFFFFFD;
constexpr uint32_t DIFSECT = 0xFFFFFFFC;
constexpr int32_t HeaderSize = 512;
constexpr int32_t HeaderDataSize = 76;
constexpr int32_t HeaderDifatCount = 109;
constexpr int32_t DirEntrySize = 128;
// The sectors of the files written here (version 3), and the sector numbers
// one sector of the allocation table holds.
constexpr int32_t SectorSize = 512;
constexpr int32_t FatPerSector = SectorSize / 4;

// Stores a 32-bit value little-endian at `at`.
inline void PutCardinal(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
  at[2] = uint8_t(value >> 16);
  at[3] = uint8_t(value >> 24);
}
}  // namespace Ole2

class TOle2Header {
 public:
  static constexpr std::array<uint8_t, 8> FileSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

  // Reads the header at the stream's position. With avoidExceptions set, a
  // stream that is no compound file gives NotOleDoc instead of raising.
  TOle2Header(TStream& stream, bool avoidExceptions);

  bool NotOleDoc = false;
  std::array<uint8_t, Ole2::HeaderDataSize> Data{};
  int64_t StartOfs = 0;
  uint32_t SectorSize = 512;
  uint32_t uSectorShift = 9;
  uint32_t ulMiniSectorCutoff = 4096;

  uint32_t uMiniSectorShift() const { return BitOps::GetWord(Data, 32); }
  uint32_t MiniSectorSize() const { return 1u << uMiniSectorShift(); }
  uint32_t csectDir() const { return BitOps::GetCardinal(Data, 40); }
  uint32_t csectFat() const { return BitOps::GetCardinal(Data, 44); }
  uint32_t sectDirStart() const { return BitOps::GetCardinal(Data, 48); }
  uint32_t FulMiniSectorCutoff() const { return BitOps::GetCardinal(Data, 56); }
  uint32_t sectMiniFatStart() const { return BitOps::GetCardinal(Data, 60); }
  uint32_t csectMiniFat() const { return BitOps::GetCardinal(Data, 64); }
  uint32_t sectDifStart() const { return BitOps::GetCardinal(Data, 68); }
  uint32_t csectDif() const { return BitOps::GetCardinal(Data, 72); }

  int64_t SectToStPos(int64_t sector) const { return SectToStPos(sector, StartOfs); }
  int64_t SectToStPos(int64_t sector, int64_t base) const {
    return base + Ole2::HeaderSize + (sector << uSectorShift);
  }
  // The 76 header bytes at the stream's position.
  void Save(TStream& stream) const;
  // Whole sectors the file holds after its header (a cut last sector counts).
  int64_t FileSectors = 0;
};

// Marks the sectors the entries of a table point to: an entry that points to
// itself, past the table, or to a sector another entry already points to is
// poisoned, and following it raises ErrExcelInvalid.
class TOleCycleDetector {
 public:
  TOleCycleDetector(int64_t length, const TOle2Header* header);
  void Check(uint32_t sector, int64_t node);
  std::vector<bool> GetPoisoned() { return std::move(PoisonedNodes); }
  bool HasPoisoned() const { return FPoisonedCount > 0; }

 private:
  void Mark(uint32_t sector);
  void Poison(int64_t entry);
  std::vector<bool> Sectors;
  std::vector<bool> PoisonedNodes;
  int64_t FPoisonedCount = 0;
};

class TOle2FAT {
 public:
  // The FAT of the file read from stream.
  TOle2FAT(const TOle2Header& header, TStream& stream);
  uint32_t GetNextSector(uint32_t sector) const;
  // Follows `links` links from start without the poison test; a link
  // outside the table raises.
  uint32_t FindSector(uint32_t start, int64_t links);
  int64_t Count() const { return int64_t(FEntries.size()); }
  uint32_t Entry(int64_t i) const { return FEntries[size_t(i)]; }
  int32_t uFATEntryShift() const { return int32_t(FHeader.uSectorShift) - 2; }
  bool IsPoisoned(uint32_t sector) const { return sector < FPoisoned.size() && FPoisoned[sector]; }

 private:
  void LoadDifSector(TStream& stream, std::span<const uint8_t> entries, TOleCycleDetector& detector,
                     int64_t maxEntries);
  const TOle2Header& FHeader;
  std::vector<uint32_t> FEntries;
  std::vector<bool> FPoisoned;
  int64_t LastFindSectorOfs = -1;
  int64_t LastFindSectorStart = -1;
  uint32_t LastFindSectorRes = 0;
};

class TOle2MiniFAT {
 public:
  TOle2MiniFAT(const TOle2Header& header, TStream& stream, const TOle2FAT& fat);
  uint32_t GetNextSector(uint32_t sector) const;
  uint32_t FindSector(uint32_t start, int64_t links) const;
  int64_t Count() const { return int64_t(FEntries.size()); }

 private:
  std::vector<uint32_t> FEntries;
  std::vector<bool> FPoisoned;
};

// One 512-byte sector of the file, loaded when a different one is asked for.
// Bytes past the end of the file read as zeros; asking for them raises.
class TSectorBuffer {
 public:
  TSectorBuffer(const TOle2Header& header, TStream& stream) : Header(header), DataStream(stream) {}
  void Load(int64_t sector);
  void Save();
  // Copies min(end - start, count) bytes from Data[start] to target+offset
  // (nothing with no target) and reports that number in copied.
  void Read(uint8_t* target, int64_t offset, int64_t& copied, int32_t start, int64_t count, int32_t end) const;
  // Replaces bytes of the loaded sector; they are written with Save.
  void Modify(int32_t offset, std::span<const uint8_t> bytes);

  std::array<uint8_t, 512> Data{};
  bool Changed = false;
  int64_t FSectorId = -1;

 private:
  const TOle2Header& Header;
  TStream& DataStream;
  int32_t FValid = 0;  // bytes of Data that came from the file
};

// One directory entry: a copy of its 128 bytes.
class TOle2Directory {
 public:
  explicit TOle2Directory(std::span<const uint8_t> data);
  std::array<uint8_t, Ole2::DirEntrySize> Data{};
  int64_t ulSize = 0;

  STGTY ObjType() const { return STGTY(Data[66]); }
  uint32_t SectStart() const { return BitOps::GetCardinal(Data, 116); }
  uint32_t xulSize() const { return BitOps::GetCardinal(Data, 120); }
  int32_t LeftSid() const { return BitOps::GetInt32(Data, 68); }
  int32_t RightSid() const { return BitOps::GetInt32(Data, 72); }
  int32_t ChildSid() const { return BitOps::GetInt32(Data, 76); }

  // The fields of the entry at byte `pos` of a directory sector.
  static int32_t GetNameSize(std::span<const uint8_t> sector, int32_t pos);
  static UString GetName(std::span<const uint8_t> sector, int32_t pos);
  static STGTY GetType(std::span<const uint8_t> sector, int32_t pos) { return STGTY(sector[size_t(pos) + 66]); }
  static DECOLOR GetColor(std::span<const uint8_t> sector, int32_t pos) { return DECOLOR(sector[size_t(pos) + 67]); }
  static int32_t GetLeftSid(std::span<const uint8_t> sector, int32_t pos) { return BitOps::GetInt32(sector, pos + 68); }
  static int32_t GetRightSid(std::span<const uint8_t> sector, int32_t pos) { return BitOps::GetInt32(sector, pos + 72); }
  static int32_t GetChildSid(std::span<const uint8_t> sector, int32_t pos) { return BitOps::GetInt32(sector, pos + 76); }
  static uint32_t GetSectStart(std::span<const uint8_t> sector, int32_t pos) {
    return BitOps::GetCardinal(sector, pos + 116);
  }
  static uint32_t GetSize(std::span<const uint8_t> sector, int32_t pos) { return BitOps::GetCardinal(sector, pos + 120); }
};

struct TOneDirEntry {
  UString Name;
  int32_t LeftSid = -1;
  int32_t RightSid = -1;
  int32_t ChildSid = -1;
  bool Deleted = false;
  DECOLOR Color = DECOLOR::RED;
  STGTY DirType = STGTY::INVALID;
  std::unique_ptr<TOle2Directory> Ole2Dir;
};

using TDirEntryList = std::vector<TOneDirEntry>;

// Reads a compound file, and writes a copy of it in which one stream is
// replaced: PrepareForWrite copies every other stream to the output, the
// write operations (the IDataStream of the record writers) fill the new
// stream, and FinishStream lays out the new stream, the DIFAT and the FAT
// and writes the header.
class TOle2File : public TRecordInput, public IDataStream {
 public:
  // Opens the compound file that starts at the stream's position; the
  // stream stays the caller's and must outlive this object.
  explicit TOle2File(TStream& stream) : TOle2File(stream, false) {}
  TOle2File(TStream& stream, bool avoidExceptions);
  ~TOle2File() override;
  TOle2File(const TOle2File&) = delete;
  TOle2File& operator=(const TOle2File&) = delete;

  bool NotOleDoc() const { return FNotOleDoc; }

  // Selects a stream by plain name, a child of the root, or by full path
  // (each component preceded by U+0000, the first being the root's name).
  // Names compare as the directory orders them (ignoring case), and each is
  // looked up in the tree of its storage's children as that order leads
  // (a tree out of order is searched whole): the entry the directory names,
  // the one the writer replaces, also when a damaged directory gives two
  // siblings one name or holds the name in another storage too.
  bool SelectStream(const UString& name) { return SelectStream(name, false); }
  bool SelectStream(const UString& name, bool allowMissing);

  int64_t Length() const;
  // While writing: the bytes written to the new stream so far.
  int64_t Position() const override { return FPrepared ? int64_t(FNewStream.size()) : StreamPos; }
  void SetPosition(int64_t position);
  void Read(uint8_t* buffer, int64_t count) override;
  bool NextEof(int64_t count) const override { return StreamPos + count >= Length(); }
  void SeekForward(int64_t position) override;
  int64_t Size() const override { return Length(); }
  bool PeekAt(int64_t position, uint8_t* buffer, int64_t count) override;

  // The names of the streams whose stated size is more than the whole file
  // holds: their bytes cannot be known, and a copy of the file can only
  // leave them out. A name that a sound entry shares is not listed.
  std::vector<UString> StreamsPastTheFile();
  // Full paths of every stream, in directory-walk order.
  std::vector<UString> ListStreams();
  // The whole directory, indexed by entry number.
  TDirEntryList ListDirs(bool withData);
  // The root's child of that name, as SelectStream finds it.
  std::unique_ptr<TOle2Directory> FindDir(const UString& name);
  std::unique_ptr<TOle2Directory> FindDirWithPath(const UString& path);

  const TOle2Header& Header() const { return *FHeader; }
  const TOle2Directory* Dir() const { return DIR.get(); }

  // Replaces bytes of the selected stream at the current position and
  // writes them back to the file; the position does not move. A write that
  // crosses a sector border is split over the sectors it covers.
  void OverWrite(std::span<const uint8_t> bytes);

  // Starts writing a copy of this file to `output` (from its position) in
  // which the root's child stream `streamName` is replaced, and the entries
  // named in `dropNames` (compared exactly), with everything they hold, are
  // left out. Raises ErrInvalidStream when already prepared or when the
  // stream to replace is missing.
  void PrepareForWrite(TStream& output, const UString& streamName, const std::vector<UString>& dropNames);
  // Completes the copy: the new stream (at least the mini-stream cutoff
  // long, padded with zeros), the DIFAT, the FAT and the header.
  void FinishStream();
  bool PreparedForWrite() const { return FPrepared; }
  // The streams the last PrepareForWrite copied shorter than their entries
  // said (their chains end early): the copy's entries state what they hold.
  struct TCutStream {
    UString Name;
    int64_t StatedSize = 0;
    int64_t CopiedSize = 0;
  };
  const std::vector<TCutStream>& CutStreams() const { return FCutStreams; }
  // The streams of the root the last PrepareForWrite left out because they
  // bear the replaced stream's name beside it (a damaged directory): a copy
  // holding them would give readers the old stream for the new one.
  int32_t DroppedNamesakes() const { return FDroppedNamesakes; }
  // Writes to `output` (from its position) a new compound file whose root
  // holds what the storage at `path` (a full path, as SelectStream takes
  // it) holds: an .xls's macro project "\0Root Entry\0_VBA_PROJECT_CUR"
  // becomes the project file of an .xlsm. Writes nothing when the path
  // names no entry; a path that names a stream raises. Deselects the
  // current stream; this file is only read. A chain of the storage's
  // streams that loops raises ErrExcelInvalid.
  void GetStorages(const UString& path, TStream& output);
  // A stream of the root of a file written by PutRootInStorage.
  struct TRootStream {
    UString Name;
    std::vector<uint8_t> Data;
  };
  // The other way: writes to `output` a new compound file whose root holds
  // the streams given and a storage `storageName` that holds what this
  // file's root holds: the project file of an .xlsm becomes the
  // "_VBA_PROJECT_CUR" storage of the container an .xls is written into,
  // beside its (empty) workbook stream and property sets. The names must
  // differ and be 1 to 31 characters long. A chain that loops raises
  // ErrExcelInvalid; this file is only read.
  void PutRootInStorage(const std::vector<TRootStream>& streams, const UString& storageName, TStream& output);
  // The smallest compound file holding one empty stream of the root: the
  // container a workbook that was never read from a compound file is
  // written into.
  static std::vector<uint8_t> EmptyCompoundFile(const UString& streamName);

  void WriteHeader(uint16_t id, uint16_t size) override;
  void Write16(uint16_t value) override;
  void Write32(uint32_t value) override;
  void Write(const uint8_t* bytes, size_t count) override;
  void WriteRaw(const uint8_t* bytes, size_t count) override;
  void WriteByte(uint8_t value) override;

 private:
  void CheckPrepared() const;
  // The stream data sector `sector` of a chain into out (a cut last sector
  // reads as zeros).
  void ReadDataSector(uint32_t sector, std::span<uint8_t> out);
  // Reads count bytes at the start of `sector` into out.
  void ReadSectorBytes(uint32_t sector, std::span<uint8_t> out);
  // Calls f(sector bytes) for each directory sector, in chain order.
  template <class F>
  void WalkDirectory(F&& f);
  // Writes the storage `storage` of dirs as the content of a new file (see
  // GetStorages), under the root itself or, with streams, under a storage
  // of that name beside those streams (see PutRootInStorage).
  void WriteStorageCopy(const TDirEntryList& dirs, int32_t storage, const std::vector<TRootStream>* streams,
                        const UString& storageName, TStream& output);
  // The order of sibling entries: shorter names first, names of one length
  // compared upper-cased.
  static int32_t CompareEntryNames(const UString& a, const UString& b);
  // The names of a path: the first unit is dropped and the others split at
  // each NUL.
  static std::vector<UString> PathParts(const UString& path);
  // The entry named by the path whose first part is the name of entry
  // `root`, or -1.
  static int32_t FindPath(const TDirEntryList& dirs, int32_t root, const std::vector<UString>& parts);
  // The entry of that name in the sibling tree from `first` (a storage's
  // child link), or -1. A link out of the directory or back to an entry
  // already met raises ErrExcelInvalid.
  static int32_t FindChild(const TDirEntryList& dirs, int32_t first, const UString& name);
  // The other entries of the sibling tree from `first` whose name is the
  // name of entry `sid`, in directory order.
  static std::vector<int32_t> SiblingsNamedLike(const TDirEntryList& dirs, int32_t first, int32_t sid);

  std::unique_ptr<TBufferedReadStream> FStream;
  std::unique_ptr<TOle2Header> FHeader;
  std::unique_ptr<TOle2FAT> FAT;
  std::unique_ptr<TOle2MiniFAT> MiniFAT;
  std::unique_ptr<TSectorBuffer> SectorBuffer;
  std::unique_ptr<TOle2Directory> ROOT;
  std::unique_ptr<TOle2Directory> DIR;
  int64_t StreamPos = 0;
  bool FNotOleDoc = false;

  // Writing.
  bool FPrepared = false;
  bool FFinished = false;
  TStream* FOutput = nullptr;
  int64_t FOutputStart = 0;
  std::vector<uint8_t> FImage;      // the output after its header, sector by sector
  std::vector<uint32_t> FNewFAT;    // entries of the sectors in FImage
  std::vector<uint8_t> FNewStream;  // the replaced stream's new bytes
  std::array<uint8_t, Ole2::HeaderDataSize> FNewHeader{};
  int64_t FDirEntryPos = -1;  // the replaced entry's offset in FImage
  std::vector<TCutStream> FCutStreams;
  int32_t FDroppedNamesakes = 0;
};

}  // namespace dedodiv
