// The shared string table: loading, reference counting, numbering and the
// SST/EXTSST writer. The writer runs the same code with and without a
// stream, so TotalSize is exactly what SaveToStream writes.

#include "spreadsheet/drawingrole/drawing_workbook.h"
#include "spreadsheet/records/record_cells.h"
#include "spreadsheet/records/sst.h"

#include <algorithm>
#include <bit>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/values/style_workbook.h"
#include "spreadsheet/records/pxl_text.h"
#include "spreadsheet/records/record_workbook.h"
#include "spreadsheet/recordbase/save_data.h"

namespace dedodiv {

// --- TSSTEntry ---

namespace {

// A text longer than a cell holds (files may state up to 65,535
// characters) is cut to the cell's length, as other programs open it; the
// trace says so.
void TraceCut(size_t length) {
  if (!TDedoDivTrace::Get_HasListeners()) return;
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(
      TDedoDivError::RecoveryInvalidCell,
      u"A text of " + IntToString(int32_t(length)) + u" characters was cut to the " +
          IntToString(TSST::MaxStringLength) + u" a cell holds."));
}

}  // namespace

TSSTEntry::TSSTEntry(TxBaseRecord*& record, int32_t& pos) {
  TExcelString read = TExcelString::Create(TStrLenLength::is16bits, record, pos, true);
  if (read.Data.size() <= size_t(TSST::MaxStringLength)) {
    Own(std::move(read));
    return;
  }
  TraceCut(read.Data.size());
  // Runs that start inside the kept text stay; the phonetic block, which
  // counts positions of the whole text, goes.
  TBytes runs;
  const TBytes& given = read.RichTextFormats();
  for (size_t p = 0; p + 4 <= given.size(); p += 4)
    if ((given[p] | given[p + 1] << 8) < TSST::MaxStringLength)
      runs.insert(runs.end(), given.begin() + std::ptrdiff_t(p), given.begin() + std::ptrdiff_t(p + 4));
  Own(TExcelString::Create(TStrLenLength::is16bits, read.Data.substr(0, size_t(TSST::MaxStringLength)),
                           std::move(runs), read.CharSize() == 2));
}

TSSTEntry::TSSTEntry(TStyleWorkbook* file, const UString& given, std::span<const TRTFRun> givenRuns, bool forceWide) {
  const bool cut = given.size() > size_t(TSST::MaxStringLength);
  UString cutText;
  std::vector<TRTFRun> kept;
  if (cut) {
    TraceCut(given.size());
    cutText = given.substr(0, size_t(TSST::MaxStringLength));
    for (const TRTFRun& run : givenRuns)
      if (run.FirstChar < TSST::MaxStringLength) kept.push_back(run);
  }
  const UString& text = cut ? cutText : given;
  const std::span<const TRTFRun> runs = cut ? std::span<const TRTFRun>(kept) : givenRuns;
  TBytes runBytes;
  if (!runs.empty()) {
    if (!file) XlsMessages::ThrowException(TXlsErr::ErrInternal);
    int32_t byteCount = 0;
    runBytes = TRTFRun::ToRawByteArray(*file, runs, byteCount);
    runBytes.resize(size_t(byteCount));
  }
  Own(TExcelString::Create(TStrLenLength::is16bits, text, std::move(runBytes), forceWide));
}

TSSTEntry::TSSTEntry(std::u16string_view pooled, uint8_t optionFlags, int32_t hash)
    : FLength(uint32_t(pooled.size())),
      FHash(hash),
      FOptionFlags(optionFlags),
      FChars(pooled.empty() ? nullptr : pooled.data()) {}

void TSSTEntry::Own(TExcelString data) {
  FHash = data.Hash;
  FOptionFlags = data.OptionFlags;
  FData = std::make_unique<TExcelString>(std::move(data));
}

const TExcelString& TSSTEntry::NoData() {
  static const TExcelString none;
  return none;
}

bool TSSTEntry::Equals(const TSSTEntry& other) const {
  const TExcelString& mine = StringData();
  const TExcelString& theirs = other.StringData();
  return FOptionFlags == other.FOptionFlags && Text() == other.Text() &&
         mine.RichTextFormats() == theirs.RichTextFormats() && mine.FarEastData() == theirs.FarEastData();
}

namespace {
int32_t CompareBlocks(const TBytes& a, const TBytes& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}
}  // namespace

int32_t TSSTEntry::CompareTo(const TBaseRecord* other) const {
  const auto* o = dynamic_cast<const TSSTEntry*>(other);
  if (!o) return -1;  // absent records sort after present ones
  if (FOptionFlags != o->FOptionFlags) return FOptionFlags < o->FOptionFlags ? -1 : 1;
  const int c = Text().compare(o->Text());
  if (c != 0) return c < 0 ? -1 : 1;
  const int32_t r = CompareBlocks(StringData().RichTextFormats(), o->StringData().RichTextFormats());
  if (r != 0) return r;
  return CompareBlocks(StringData().FarEastData(), o->StringData().FarEastData());
}

std::unique_ptr<TBaseRecord> TSSTEntry::DoCopyTo(TSheetInfo*) const {
  auto* self = const_cast<TSSTEntry*>(this);
  self->AddRef();
  return std::unique_ptr<TBaseRecord>(self);
}

TCellValue TSSTEntry::GetValue(const IRecordCells* cells) const {
  TStyleWorkbook* workbook = HasRichText() && cells ? cells->Get_Workbook() : nullptr;
  if (workbook) return TCellValue(TRichString::Create(UString(Text()), StringData().RichTextFormats(), *workbook));
  return TCellValue(UString(Text()));
}

double TSSTEntry::GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const {
  kind = TCellValueType::StringValue;
  error = NoZozError();
  return Text().empty() ? 0.0 : 1.0;
}

void TSSTEntry::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) { dataStream.Write32(PosInTable); }

void TSSTEntry::SavePxlValue(TPxlStream& pxlStream) const { WritePxlCellText(pxlStream, UString(Text())); }

// --- TSST ---

TSST::TSST() { Rehash(32); }

TSST::~TSST() {
  for (TSSTEntry* e : FData) e->~TSSTEntry();
}

template <class... TArgs>
TSSTEntry* TSST::NewEntry(TArgs&&... args) {
  TSlot* slot = FFreeSlots;
  if (slot) {
    FFreeSlots = slot->NextFree;
  } else {
    if (FBlocks.empty() || FBlockUsed == FBlockSize) {
      // 64 entries at first, so that a small table stays small.
      const size_t size = FBlocks.empty() ? 64 : std::min<size_t>(FBlockSize * 2, 16384);
      FBlocks.push_back(std::make_unique_for_overwrite<TSlot[]>(size));
      FBlockSize = size;
      FBlockUsed = 0;
    }
    slot = &FBlocks.back()[FBlockUsed++];
  }
  try {
    return ::new (static_cast<void*>(slot->Bytes)) TSSTEntry(std::forward<TArgs>(args)...);
  } catch (...) {
    slot->NextFree = FFreeSlots;
    FFreeSlots = slot;
    throw;
  }
}

void TSST::FreeEntry(TSSTEntry* entry) {
  FDeadChars += entry->FChars ? entry->FLength : 0;
  entry->~TSSTEntry();
  auto* slot = ::new (static_cast<void*>(entry)) TSlot;
  slot->NextFree = FFreeSlots;
  FFreeSlots = slot;
}

std::u16string_view TSST::PoolText(std::u16string_view text) {
  if (text.empty()) return {};
  // 256 characters at first, so that a small table stays small.
  constexpr size_t MaxBlock = 32768;
  if (FTextBlocks.empty() || FTextBlockSize - FTextUsed < text.size()) {
    const size_t next = FTextBlockSize == 0 ? 256 : std::min(FTextBlockSize * 2, MaxBlock);
    if (text.size() > next) {
      // A long text has a block of its own, put before the one filling.
      auto block = std::make_unique_for_overwrite<char16_t[]>(text.size());
      std::copy(text.begin(), text.end(), block.get());
      const std::u16string_view kept(block.get(), text.size());
      FTextBlocks.insert(FTextBlocks.end() - (FTextBlocks.empty() ? 0 : 1), std::move(block));
      FPooledChars += text.size();
      return kept;
    }
    FTextBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(next));
    FTextBlockSize = next;
    FTextUsed = 0;
  }
  char16_t* to = FTextBlocks.back().get() + FTextUsed;
  std::copy(text.begin(), text.end(), to);
  FTextUsed += text.size();
  FPooledChars += text.size();
  return {to, text.size()};
}

void TSST::PoolOwnText(TSSTEntry& entry) {
  if (!entry.FData || (entry.FOptionFlags & 0x0C) != 0 || !entry.FData->RichTextFormats().empty() ||
      !entry.FData->FarEastData().empty())
    return;
  const std::u16string_view pooled = PoolText(entry.FData->Data);
  entry.FChars = pooled.empty() ? nullptr : pooled.data();
  entry.FLength = uint32_t(pooled.size());
  entry.FData.reset();
}

void TSST::CompactText() {
  // Dead characters cost at most as much as live ones, and a small table
  // is not worth the copy.
  if (FDeadChars <= FPooledChars - FDeadChars || FDeadChars < 65536) return;
  const size_t live = FPooledChars - FDeadChars;
  std::vector<std::unique_ptr<char16_t[]>> blocks;
  if (live > 0) blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(live));
  size_t used = 0;
  for (TSSTEntry* e : FData) {
    if (!e->FChars) continue;
    char16_t* to = blocks.back().get() + used;
    std::copy(e->FChars, e->FChars + e->FLength, to);
    e->FChars = to;
    used += e->FLength;
  }
  FTextBlocks.swap(blocks);
  FTextBlockSize = live;
  FTextUsed = used;
  FPooledChars = used;
  FDeadChars = 0;
}

size_t TSST::FirstSlot(int32_t hash) const {
  // Fibonacci hashing spreads the hash's bits over the slot number.
  return size_t((uint64_t(uint32_t(hash)) * 0x9E3779B97F4A7C15ull) >> FSlotShift);
}

void TSST::Rehash(size_t slotCount) {
  FSlots.assign(slotCount, 0);
  FSlotShift = 64 - std::countr_zero(slotCount);
  for (size_t i = 0; i < FData.size(); ++i) Place(uint64_t(uint32_t(FData[i]->GetHashCode())) << 32 | uint64_t(i + 1));
}

void TSST::Grow(size_t slotCount) {
  // The old slots hold every entry's hash and position: the entries
  // themselves are not read again.
  std::vector<uint64_t> old(slotCount, 0);
  old.swap(FSlots);
  FSlotShift = 64 - std::countr_zero(slotCount);
  for (const uint64_t v : old)
    if (v != 0) Place(v);
}

void TSST::Place(uint64_t slotValue) {
  const size_t mask = FSlots.size() - 1;
  size_t slot = FirstSlot(int32_t(uint32_t(slotValue >> 32)));
  while (FSlots[slot] != 0) slot = (slot + 1) & mask;
  FSlots[slot] = slotValue;
}

void TSST::Reserve(int64_t count) {
  if (count <= 0) return;
  // The count comes from the file: a larger one than the strings that follow
  // costs no more than this room, and a table beyond it grows as it fills.
  const auto wanted = size_t(std::min<int64_t>(count, int64_t{1} << 20));
  ReserveEntries(wanted);
  FIndexData.reserve(wanted);
}

void TSST::ReserveForText(int64_t bytes) {
  if (bytes >= 64) ReserveEntries(size_t(bytes / 64));
}

void TSST::ReserveEntries(size_t count) {
  FData.reserve(count);
  size_t slots = FSlots.size();
  while (slots < 2 * count) slots *= 2;
  if (slots != FSlots.size()) Grow(slots);
}

void TSST::Append(TSSTEntry* entry) {
  if (2 * (FData.size() + 1) > FSlots.size()) Grow(FSlots.size() * 2);
  FData.push_back(entry);
  Place(uint64_t(uint32_t(entry->GetHashCode())) << 32 | uint64_t(FData.size()));
}

TSSTEntry* TSST::FindPlain(std::u16string_view text, uint8_t optionFlags, int32_t hash) const {
  const size_t mask = FSlots.size() - 1;
  const uint64_t high = uint64_t(uint32_t(hash)) << 32;
  for (size_t slot = FirstSlot(hash); FSlots[slot] != 0; slot = (slot + 1) & mask) {
    const uint64_t v = FSlots[slot];
    if ((v & 0xFFFFFFFF00000000ull) != high) continue;
    TSSTEntry* e = FData[size_t(v & 0xFFFFFFFFu) - 1];
    if (e->FOptionFlags != optionFlags || e->Text() != text) continue;
    const TExcelString& d = e->StringData();
    if (d.RichTextFormats().empty() && d.FarEastData().empty()) return e;
  }
  return nullptr;
}

TSSTEntry* TSST::Intern(TSSTEntry* entry) {
  const int32_t hash = entry->GetHashCode();
  const size_t mask = FSlots.size() - 1;
  const uint64_t high = uint64_t(uint32_t(hash)) << 32;
  for (size_t slot = FirstSlot(hash); FSlots[slot] != 0; slot = (slot + 1) & mask) {
    const uint64_t v = FSlots[slot];
    if ((v & 0xFFFFFFFF00000000ull) != high) continue;
    TSSTEntry* e = FData[size_t(v & 0xFFFFFFFFu) - 1];
    if (e->Equals(*entry)) {
      FreeEntry(entry);
      return e;
    }
  }
  AppendNew(entry);
  return entry;
}

void TSST::AppendNew(TSSTEntry* entry) {
  try {
    Append(entry);
  } catch (...) {
    FreeEntry(entry);
    throw;
  }
}

void TSST::Load(TxBaseRecord& sst) {
  for (TSSTEntry* e : FData) FreeEntry(e);
  FData.clear();
  // No entry is left to use the text blocks.
  FTextBlocks.clear();
  FTextBlockSize = FTextUsed = FPooledChars = FDeadChars = 0;
  Rehash(32);
  // Every string takes at least 3 bytes, so the stated count cannot ask for
  // more room than the chain can fill.
  const int64_t room = std::min<int64_t>(sst.GetCardinal(4), BytesLeftInChain(&sst, 8) / 3);
  Reserve(room);
  FIndexData.clear();
  FIndexData.reserve(size_t(room));
  TxBaseRecord* rec = &sst;
  int32_t pos = 8;
  while (pos < rec->DataSize() || rec->ContinueRec) {
    TSSTEntry* read = NewEntry(rec, pos);
    TSSTEntry* kept = Intern(read);
    if (kept == read) PoolOwnText(*kept);
    FIndexData.push_back(kept);
  }
}

TSSTEntry* TSST::FindOrAdd(TStyleWorkbook* file, const UString& text, std::span<const TRTFRun> runs) {
  if (!runs.empty() || text.size() > size_t(MaxStringLength)) return Intern(NewEntry(file, text, runs, false));
  return FindOrAddPlain(text);
}

TSSTEntry* TSST::FindOrAddPlain(std::u16string_view text) {
  // A text longer than a cell holds is cut (and traced) by the entry.
  if (text.size() > size_t(MaxStringLength)) return Intern(NewEntry(nullptr, UString(text), std::span<const TRTFRun>(), false));
  // A plain text no entry holds cannot equal an entry with runs or far-east
  // bytes either: it goes in without a second search.
  const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 255; });
  const uint8_t flags = wide ? 0x01 : 0x00;
  const int32_t hash = HashCoder::Hash(text);
  if (TSSTEntry* e = FindPlain(text, flags, hash)) return e;
  TSSTEntry* e = NewEntry(PoolText(text), flags, hash);
  AppendNew(e);
  return e;
}

void TSST::LoadXml(TStyleWorkbook* file, const UString& text, std::span<const TRTFRun> runs) {
  FIndexData.push_back(FindOrAdd(file, text, runs));
}

TSSTEntry* TSST::AttachToSST(int64_t index) {
  if (index < 0 || index >= int64_t(FIndexData.size())) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  TSSTEntry* e = FIndexData[size_t(index)];
  e->AddRef();
  return e;
}

TSSTEntry* TSST::AddString(TStyleWorkbook* file, const UString& text, std::span<const TRTFRun> runs) {
  TSSTEntry* e = FindOrAdd(file, text, runs);
  e->AddRef();
  return e;
}

TSSTEntry* TSST::AddString(std::u16string_view text) {
  TSSTEntry* e = FindOrAddPlain(text);
  e->AddRef();
  return e;
}

TSSTEntry* TSST::CreateEntryFromOtherString(TSST& sst, TStyleWorkbook* file, const TCellValue& value) {
  if (value.IsString() && value.AsString().RTFRunCount() > 0) return sst.AddString(value.AsString(), file);
  return sst.AddString(file, value.ToSimpleString(), {});
}

void TSST::FixRefs() {
  size_t kept = 0;
  for (TSSTEntry* e : FData) {
    if (e->FRefs <= 0)
      FreeEntry(e);
    else
      FData[kept++] = e;
  }
  if (kept == FData.size()) return;
  FData.resize(kept);
  CompactText();
  size_t slots = 32;
  while (slots < 2 * kept) slots *= 2;
  Rehash(slots);
}

std::vector<TSSTEntry*> TSST::PrepareToSave(bool repeatable, int64_t& totalRefs) {
  std::vector<TSSTEntry*> entries(FData);
  if (repeatable)
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TSSTEntry* a, const TSSTEntry* b) { return a->CompareTo(b) < 0; });
  totalRefs = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i]->PosInTable = uint32_t(i);
    totalRefs += entries[i]->FRefs;
  }
  return entries;
}

namespace {

// The record buffer of the SST writer; without a stream it only counts.
struct TSSTBuffer {
  IDataStream* Stream;
  TBytes Buf = TBytes(TSST::RecordBufferSize, 0);
  int32_t Pos = 12;
  int64_t BeginRecordPos = 0;
  int64_t TotalSize = 0;

  int32_t Free() const { return int32_t(Buf.size()) - Pos; }

  void CloseRecord() {
    if (Stream) {
      byte_fields::SetWord(Buf, 2, uint16_t(Pos - 4));
      Stream->WriteHeader(byte_fields::GetWord(Buf, 0), uint16_t(Pos - 4));
      Stream->Write(Buf.data() + 4, size_t(Pos - 4));
    }
    TotalSize += Pos;
  }
  void AddContinue() {
    CloseRecord();
    if (Stream) BeginRecordPos = Stream->Position();
    byte_fields::SetWord(Buf, 0, Xlr::CONTINUE);
    Buf[4] = Buf[5] = 0;
    Pos = 4;
  }
  void Put8(uint8_t v) { Buf[size_t(Pos++)] = v; }
  void Put16(uint16_t v) {
    Put8(uint8_t(v));
    Put8(uint8_t(v >> 8));
  }
  void Put32(uint32_t v) {
    Put16(uint16_t(v));
    Put16(uint16_t(v >> 16));
  }
  // Run or far-east bytes, cut only at multiples of 4.
  void PutBlock(const TBytes& block) {
    size_t done = 0;
    while (done < block.size()) {
      const size_t chunk = std::min(block.size() - done, size_t(Free()) & ~size_t(3));
      if (chunk == 0) {
        AddContinue();
        continue;
      }
      std::copy(block.begin() + done, block.begin() + done + chunk, Buf.begin() + Pos);
      Pos += int32_t(chunk);
      done += chunk;
    }
  }
};

void WriteEntry(TSSTEntry& entry, TSSTBuffer& b) {
  const TExcelString& s = entry.StringData();
  const std::u16string_view text = entry.Text();
  if (b.Free() < 32) b.AddContinue();
  if (b.Stream) {
    entry.AbsStreamPos = b.Stream->Position() + b.Pos;
    entry.RecordStreamPos = uint16_t(entry.AbsStreamPos - b.BeginRecordPos);
  }
  if (text.size() > size_t(TSST::MaxStringLength))
    XlsMessages::ThrowException(TXlsErr::ErrStringTooLong, {UString(text), TSST::MaxStringLength});
  b.Put16(uint16_t(text.size()));
  int32_t optionPos = b.Pos;
  b.Put8(entry.OptionFlags());
  if (entry.HasRichText()) b.Put16(uint16_t(s.RichTextFormatsLen() / 4));
  if (entry.HasFarInfo()) b.Put32(uint32_t(s.FarEastDataLen()));
  const bool wide = (entry.OptionFlags() & 0x01) != 0;
  size_t done = 0;
  while (done < text.size()) {
    const size_t rest = text.size() - done;
    const size_t u = std::min(rest, size_t(b.Free()));
    const size_t v = std::min(rest, size_t(b.Free()) / 2);
    size_t w = u;
    if (wide) {
      w = 0;
      while (w < u && text[done + w] <= 255) ++w;
    }
    if (w >= v) {
      b.Buf[size_t(optionPos)] &= uint8_t(~0x01);
      for (size_t i = 0; i < w; ++i) b.Put8(uint8_t(text[done + i]));
      done += w;
    } else {
      b.Buf[size_t(optionPos)] |= 0x01;
      for (size_t i = 0; i < v; ++i) b.Put16(uint16_t(text[done + i]));
      done += v;
    }
    if (done < text.size()) {
      b.AddContinue();
      optionPos = 4;
      b.Buf[4] = 0;
      b.Pos = 5;
    }
  }
  if (entry.HasRichText()) b.PutBlock(s.RichTextFormats());
  if (entry.HasFarInfo()) b.PutBlock(s.FarEastData());
}

}  // namespace

int64_t TSST::Write(IDataStream* dataStream, const std::vector<TSSTEntry*>& entries, int64_t totalRefs) {
  TSSTBuffer b{dataStream};
  if (dataStream) b.BeginRecordPos = dataStream->Position();
  byte_fields::SetWord(b.Buf, 0, TSSTRecord::RecordId);
  byte_fields::SetCardinal(b.Buf, 4, uint32_t(totalRefs));
  byte_fields::SetCardinal(b.Buf, 8, uint32_t(entries.size()));
  for (TSSTEntry* e : entries) WriteEntry(*e, b);
  b.CloseRecord();
  return b.TotalSize;
}

int32_t TSST::ExtSSTSize(int32_t count) {
  const int32_t perBucket = std::max(8, count / 128 + 1);
  const int32_t buckets = count == 0 ? 0 : (count - 1) / perBucket + 1;
  return 6 + 8 * buckets;
}

void TSST::WriteExtSST(IDataStream& dataStream, const std::vector<TSSTEntry*>& entries) {
  const int32_t count = int32_t(entries.size());
  const int32_t perBucket = std::max(8, count / 128 + 1);
  dataStream.WriteHeader(ExtSSTId, uint16_t(ExtSSTSize(count) - 4));
  dataStream.Write16(uint16_t(perBucket));
  for (int32_t i = 0; i < count; i += perBucket) {
    dataStream.Write32(uint32_t(entries[size_t(i)]->AbsStreamPos));
    dataStream.Write32(entries[size_t(i)]->RecordStreamPos);
  }
}

void TSST::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {
  int64_t totalRefs = 0;
  const std::vector<TSSTEntry*> entries = PrepareToSave(saveData.Repeatable, totalRefs);
  Write(&dataStream, entries, totalRefs);
  WriteExtSST(dataStream, entries);
}

int32_t TSST::TotalSize(bool repeatable) {
  int64_t totalRefs = 0;
  const std::vector<TSSTEntry*> entries = PrepareToSave(repeatable, totalRefs);
  return int32_t(Write(nullptr, entries, totalRefs) + ExtSSTSize(int32_t(entries.size())));
}

// --- LABEL, RSTRING, kept text ---

TCellValue TLabelRecord::GetValue(const IRecordCells*) const {
  UString text;
  int32_t size = 0;
  StrOps::GetSimpleString(true, Data, 6, false, 0, text, size);
  return TCellValue(text);
}

double TLabelRecord::GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const {
  kind = TCellValueType::StringValue;
  error = NoZozError();
  return GetValue(nullptr).ToSimpleString().empty() ? 0.0 : 1.0;
}

void TLabelRecord::SaveToStream(IDataStream& dataStream, TSaveData&, int32_t) {
  if (Data.size() > 6) dataStream.Write(Data.data() + 6, Data.size() - 6);
}

TCellValue TRStringRecord::GetValue(const IRecordCells* cells) const {
  UString text;
  int32_t size = 0;
  StrOps::GetSimpleString(true, Data, 6, false, 0, text, size);
  TStyleWorkbook* workbook = cells ? cells->Get_Workbook() : nullptr;
  if (!workbook) return TCellValue(text);
  const int64_t runsAt = 6 + int64_t(size);
  const int32_t runCount = byte_fields::GetWord(Data, runsAt);
  if (runsAt + 2 + 4 * int64_t(runCount) > int64_t(Data.size())) throw ERangeError(u"Range check error");
  return TCellValue(TRichString::Create(
      text, std::span<const uint8_t>(Data.data() + runsAt + 2, size_t(4 * runCount)), *workbook));
}

double TxLabelRecord::GetNumericValue(TCellValueType& kind, TZozFormulaErrorValue& error) const {
  kind = TCellValueType::StringValue;
  error = NoZozError();
  return Value.empty() ? 0.0 : 1.0;
}

void TxLabelRecord::SaveToStream(IDataStream&, TSaveData&, int32_t) { XlsMessages::ThrowException(TXlsErr::ErrInternal); }

}  // namespace dedodiv
