// The lookup cache: entries per searched range, exact positions by value,
// and the nearest-value answers over lazily sorted copies of what was read.

#include "spreadsheet/formula/lookup_cache.h"

#include "platform/platform_error.h"
#include "platform/unicode.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/format_settings.h"
#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/lists.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_math.h"

namespace dedodiv {

namespace {

int32_t CompareDoubleKeys(const TDoubleAndInt& a, const TDoubleAndInt& b) { return CompareToValues(a.Key, b.Key); }

int32_t CompareStringKeys(const TStringAndInt& a, const TStringAndInt& b) {
  const int32_t c = String_Compare(a.Key, b.Key, StringComparison::OrdinalIgnoreCase);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The lowest index before `index` whose key is exactly the key at `index`.
template <class T>
int32_t CalcFirst(const std::vector<T>& list, int32_t index) {
  while (index > 0 && list[static_cast<size_t>(index - 1)].Key == list[static_cast<size_t>(index)].Key) --index;
  return index;
}

// Bisection with first-of-equals: the first equal element; else, looking
// for larger, the insertion point (== count when nothing is larger); else
// the first of the elements carrying the greatest smaller key (-1 when none).
template <class T, class CompareAt>
int32_t BisectFirst(const std::vector<T>& list, bool larger, CompareAt compareAt) {
  const int32_t count = static_cast<int32_t>(list.size());
  const int32_t found = ListHelper::Search(list, count, compareAt);
  if (found >= 0) return CalcFirst(list, found);
  const int32_t insertion = ~found;
  if (larger) return insertion;
  const int32_t i = insertion - 1;
  if (i <= 0) return i;
  return CalcFirst(list, i);
}

TSingleFormulaValue None(int32_t& position) {
  position = -1;
  return TSingleFormulaValue();
}

// The comparer's hash with its bits mixed, so that the low bits that pick a
// slot differ for near numbers too.
uint32_t SpreadHash(const TSingleFormulaValue& value) {
  auto h = static_cast<uint32_t>(TLookupCacheValueComparer().GetHashCode(value));
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

}  // namespace

// --- Keys and comparers ---

int32_t TLookupCacheKey::GetHashCode() const {
  return HashCoder::GetHash(Sheet, Row1, Col1, Row2, Col2,
                            HashCoder::Hash(ReverseOrder) * 2 + static_cast<int32_t>(Texts));
}

std::shared_ptr<const TLookupCacheKeyComparer> TLookupCacheKeyComparer::Instance() {
  static const auto instance = std::make_shared<const TLookupCacheKeyComparer>();
  return instance;
}

bool TLookupCacheValueComparer::Equals(const TSingleFormulaValue& stored, const TSingleFormulaValue& searched) const {
  if (stored.IsString())
    return searched.IsString() && String_Equals(stored.AsString(), searched.AsString(), StringComparison::OrdinalIgnoreCase);
  return stored == searched;
}

int32_t TLookupCacheValueComparer::GetHashCode(const TSingleFormulaValue& value) const {
  switch (value.ValueType()) {
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime:
      return HashCoder::Hash(value.RawNumber());
    case TFormulaValueType::StringValue:
      return HashCoder::HashCaseInsensitive(value.AsString());
    case TFormulaValueType::Boolean:
      return HashCoder::Hash(value.AsBoolean());
    case TFormulaValueType::Error:
      return HashCoder::Hash(static_cast<int64_t>(value.AsError()));
    case TFormulaValueType::MissingArg:
      return -1;
    case TFormulaValueType::CellAddress:
      return -2;
    case TFormulaValueType::CellRange:
      return -3;
    case TFormulaValueType::Range3D:
      return -4;
    case TFormulaValueType::Average:
      return -5;
    case TFormulaValueType::Empty:
    case TFormulaValueType::Lambda:
      return 0;
  }
  return 0;
}

std::shared_ptr<const TLookupCacheValueComparer> TLookupCacheValueComparer::Instance() {
  static const auto instance = std::make_shared<const TLookupCacheValueComparer>();
  return instance;
}

// --- One searched range ---

TLookupCacheValue::TLookupCacheValue(int32_t firstRow, bool hasNearest, TLookupTexts texts)
    : LastRowScanned(firstRow - 1), FHasNearest(hasNearest), FTexts(texts) {}

std::string TLookupCacheValue::TextKeyOf(const TSingleFormulaValue& value) const {
  if (FTexts != TLookupTexts::Collated || !value.IsString()) return {};
  // The bytes the current culture's collation orders by, ignoring case: equal
  // exactly when String_Compare under CurrentCultureIgnoreCase gives 0.
  try {
    return platform::LocaleSortKey(value.AsString(), TDedoDivFormatSettings::Current().LocaleTag(), true);
  } catch (const platform::PlatformError& e) {
    RaisePlatformError(e);
  }
}

uint32_t TLookupCacheValue::HashOf(const TSingleFormulaValue& value, const std::string& textKey) const {
  if (FTexts != TLookupTexts::Collated || !value.IsString()) return SpreadHash(value);
  // FNV-1a over the culture key, then the length: texts of other lengths never match.
  uint32_t h = 2166136261u;
  for (const char c : textKey) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  h = (h ^ static_cast<uint32_t>(value.AsString().size())) * 16777619u;
  h ^= h >> 16;
  return h;
}

size_t TLookupCacheValue::SlotOf(const TSingleFormulaValue& value, const std::string& textKey, uint32_t hash) const {
  const TLookupCacheValueComparer comparer;
  const bool collated = FTexts == TLookupTexts::Collated;
  const size_t mask = FSlots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = FSlots[i];
    if (slot.Index < 0) return i;
    if (slot.Hash != hash) continue;
    const auto k = static_cast<size_t>(slot.Index);
    const TSingleFormulaValue& stored = FKeys[k];
    const bool same = collated && stored.IsString()
                          ? value.IsString() && stored.AsString().size() == value.AsString().size() &&
                                FTextKeys[k] == textKey
                          : comparer.Equals(stored, value);
    if (same) return i;
  }
}

void TLookupCacheValue::Rehash(size_t slotCount) {
  std::vector<TSlot> slots(slotCount);
  const size_t mask = slotCount - 1;
  for (const TSlot& slot : FSlots) {
    if (slot.Index < 0) continue;
    size_t i = slot.Hash & mask;
    while (slots[i].Index >= 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  FSlots.swap(slots);
}

bool TLookupCacheValue::FirstPosition(const TSingleFormulaValue& value, int32_t& position) const {
  if (FSlots.empty()) return false;
  const std::string textKey = TextKeyOf(value);
  const TSlot& slot = FSlots[SlotOf(value, textKey, HashOf(value, textKey))];
  if (slot.Index < 0) return false;
  position = FPositions[static_cast<size_t>(slot.Index)];
  return true;
}

void TLookupCacheValue::RecordFirstPosition(const TSingleFormulaValue& value, int32_t position) {
  if (FSlots.empty()) Rehash(16);
  std::string textKey = TextKeyOf(value);
  const uint32_t hash = HashOf(value, textKey);
  size_t at = SlotOf(value, textKey, hash);
  if (FSlots[at].Index >= 0) return;
  if ((FKeys.size() + 1) * 2 > FSlots.size()) {
    Rehash(FSlots.size() * 2);
    at = SlotOf(value, textKey, hash);
  }
  FSlots[at] = TSlot{hash, static_cast<int32_t>(FKeys.size())};
  FKeys.push_back(value);
  FPositions.push_back(position);
  if (FTexts == TLookupTexts::Collated) FTextKeys.push_back(std::move(textKey));
}

void TLookupCacheValue::Reserve(size_t values) {
  FKeys.reserve(values);
  FPositions.reserve(values);
  size_t slots = 16;
  while (slots < values * 2) slots *= 2;
  if (slots > FSlots.size()) Rehash(slots);
}

void TLookupCacheValue::AddSortedValue(const TSingleFormulaValue& value, int32_t position) {
  switch (value.ValueType()) {
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime:
      SortedDoubles.push_back(TDoubleAndInt{value.RawNumber(), position});
      HasSortedDoubles = true;
      SortedDoublesSorted = false;
      break;
    case TFormulaValueType::StringValue:
      SortedStrings.push_back(TStringAndInt{value.AsString(), position});
      HasSortedStrings = true;
      SortedStringsSorted = false;
      break;
    case TFormulaValueType::Boolean:
      if (value.AsBoolean()) {
        if (TruePos < 0) TruePos = position;
      } else if (FalsePos < 0) {
        FalsePos = position;
      }
      break;
    default:
      break;
  }
}

void TLookupCacheValue::SortDoubles() {
  if (SortedDoublesSorted) return;
  SortedDoubles.shrink_to_fit();
  ListHelper::MergeSort(SortedDoubles, static_cast<int32_t>(SortedDoubles.size()), CompareDoubleKeys);
  SortedDoublesSorted = true;
}

void TLookupCacheValue::SortStrings() {
  if (SortedStringsSorted) return;
  SortedStrings.shrink_to_fit();
  ListHelper::MergeSort(SortedStrings, static_cast<int32_t>(SortedStrings.size()), CompareStringKeys);
  SortedStringsSorted = true;
}

int32_t TLookupCacheValue::BinarySearchDoubles(double probe, bool larger) {
  SortDoubles();
  return BisectFirst(SortedDoubles, larger, [probe](const TDoubleAndInt& at) { return CompareToValues(at.Key, probe); });
}

int32_t TLookupCacheValue::BinarySearchStrings(const UString& probe, bool larger) {
  SortStrings();
  const TStringAndInt p{probe, 0};
  return BisectFirst(SortedStrings, larger, [&p](const TStringAndInt& at) { return CompareStringKeys(at, p); });
}

TSingleFormulaValue TLookupCacheValue::BiggerThanNumber(int32_t& position) {
  if (HasSortedStrings && !SortedStrings.empty()) {
    SortStrings();
    position = SortedStrings.front().Position;
    return TSingleFormulaValue(SortedStrings.front().Key);
  }
  return BiggerThanString(position);
}

TSingleFormulaValue TLookupCacheValue::BiggerThanString(int32_t& position) {
  if (FalsePos >= 0) {
    position = FalsePos;
    return TSingleFormulaValue(false);
  }
  if (TruePos >= 0) {
    position = TruePos;
    return TSingleFormulaValue(true);
  }
  return None(position);
}

TSingleFormulaValue TLookupCacheValue::SmallerThanString(int32_t& position) {
  if (HasSortedDoubles && !SortedDoubles.empty()) {
    SortDoubles();
    position = SortedDoubles.back().Position;
    return TSingleFormulaValue(SortedDoubles.back().Key);
  }
  return None(position);
}

TSingleFormulaValue TLookupCacheValue::SmallerThanBool(int32_t& position) {
  if (HasSortedStrings && !SortedStrings.empty()) {
    SortStrings();
    position = SortedStrings.back().Position;
    return TSingleFormulaValue(SortedStrings.back().Key);
  }
  return SmallerThanString(position);
}

TSingleFormulaValue TLookupCacheValue::FindLargerOrSmaller(const TSingleFormulaValue& value, bool larger,
                                                           int32_t& position) {
  position = -1;
  switch (value.ValueType()) {
    case TFormulaValueType::Number:
    case TFormulaValueType::DateTime: {
      if (!HasSortedDoubles) return larger ? BiggerThanNumber(position) : None(position);
      const int32_t i = BinarySearchDoubles(value.RawNumber(), larger);
      if (i < 0) return None(position);
      if (i < static_cast<int32_t>(SortedDoubles.size())) {
        position = SortedDoubles[static_cast<size_t>(i)].Position;
        return TSingleFormulaValue(SortedDoubles[static_cast<size_t>(i)].Key);
      }
      return BiggerThanNumber(position);
    }
    case TFormulaValueType::StringValue: {
      if (!HasSortedStrings) return larger ? BiggerThanString(position) : SmallerThanString(position);
      const int32_t i = BinarySearchStrings(value.AsString(), larger);
      if (i < 0) return SmallerThanString(position);
      if (i < static_cast<int32_t>(SortedStrings.size())) {
        position = SortedStrings[static_cast<size_t>(i)].Position;
        return TSingleFormulaValue(SortedStrings[static_cast<size_t>(i)].Key);
      }
      return BiggerThanString(position);
    }
    case TFormulaValueType::Boolean:
      if (value.AsBoolean()) {
        if (TruePos >= 0) {
          position = TruePos;
          return TSingleFormulaValue(true);
        }
        if (larger) return None(position);
        if (FalsePos >= 0) {
          position = FalsePos;
          return TSingleFormulaValue(false);
        }
        return SmallerThanBool(position);
      }
      if (FalsePos >= 0) {
        position = FalsePos;
        return TSingleFormulaValue(false);
      }
      if (larger) {
        if (TruePos >= 0) {
          position = TruePos;
          return TSingleFormulaValue(true);
        }
        return None(position);
      }
      return SmallerThanBool(position);
    default:
      return None(position);
  }
}

// --- The cache ---

TLookupCache::TLookupCache() : List(TLookupCacheKeyComparer::Instance()) {}

TLookupCacheValue* TLookupCache::Find(const TLookupCacheKey& key) const {
  if (FLastEntry != nullptr && key == FLastKey) return FLastEntry;
  TLookupCacheValue* entry = nullptr;
  if (List.TryGetValue(key, entry)) {
    FLastKey = key;
    FLastEntry = entry;
  }
  return entry;
}

bool TLookupCache::TryGetValue(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                               const TFormulaValue& value, bool reverse, TLookupTexts texts,
                               int32_t& position) const {
  position = -1;
  const TSingleFormulaValue v = value.AsSingleValue();
  if (v.IsEmpty()) return false;
  const TLookupCacheValue* entry = Find(TLookupCacheKey{sheet, row1, col1, row2, col2, reverse, texts});
  if (entry != nullptr && entry->FirstPosition(v, position)) return true;
  position = -1;
  return false;
}

int32_t TLookupCache::GetLastRowScanned(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                                        bool reverse, TLookupTexts texts, int32_t defaultValue) const {
  const TLookupCacheValue* entry = Find(TLookupCacheKey{sheet, row1, col1, row2, col2, reverse, texts});
  return entry ? entry->LastRowScanned : defaultValue;
}

TFormulaValue TLookupCache::SmallerOrLargerValueScanned(int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                                                        int32_t col2, bool reverse, TLookupTexts texts,
                                                        const TFormulaValue& value, bool larger, int32_t& position) {
  position = -1;
  TLookupCacheValue* entry = Find(TLookupCacheKey{sheet, row1, col1, row2, col2, reverse, texts});
  if (!entry) return TFormulaValue();
  return TFormulaValue(entry->FindLargerOrSmaller(value.AsSingleValue(), larger, position));
}

void TLookupCache::AddVal(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool reverse,
                          TLookupTexts texts, int32_t position, const TFormulaValue& value, int32_t lastRowScanned,
                          bool hasNearest) {
  const TSingleFormulaValue v = value.AsSingleValue();
  if (v.IsEmpty()) return;
  if (static_cast<int64_t>(row2) - row1 < MinRowSpan) return;
  const TLookupCacheKey key{sheet, row1, col1, row2, col2, reverse, texts};
  TLookupCacheValue* entry = Find(key);
  if (entry == nullptr) {
    entry = new TLookupCacheValue(row1, hasNearest, texts);
    List.Add(key, entry);
  }
  entry->RecordFirstPosition(v, position);
  entry->LastRowScanned = lastRowScanned;
  // The entry's own flag decides: its sorted lists must hold every row its
  // scans read, also those read by exact lookups.
  if (entry->HasNearest()) entry->AddSortedValue(v, position);
}

void TLookupCache::EnsureNearest(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                                 bool reverse, TLookupTexts texts) {
  const TLookupCacheKey key{sheet, row1, col1, row2, col2, reverse, texts};
  TLookupCacheValue* entry = nullptr;
  if (List.TryGetValue(key, entry) && !entry->HasNearest()) {
    if (FLastEntry == entry) FLastEntry = nullptr;
    List.Remove(key);
  }
}

}  // namespace dedodiv

namespace dedodiv {

// --- Whole entries shared among threads ---

const TLookupCacheValue* TSharedLookupIndex::Whole(const TLookupCacheKey& key, int32_t firstRow, const TFill& fill) {
  TSlot* slot = nullptr;
  {
    const std::lock_guard<std::mutex> lock(FLock);
    std::unique_ptr<TSlot>& at = FSlots[key];
    if (at == nullptr) at = std::make_unique<TSlot>();
    slot = at.get();
  }
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value.get();
  const std::lock_guard<std::mutex> lock(slot->Fill);
  if (slot->Ready.load(std::memory_order_acquire)) return slot->Value.get();
  auto entry = std::make_unique<TLookupCacheValue>(firstRow, false, key.Texts);
  if (!fill(*entry)) return nullptr;
  slot->Value = std::move(entry);
  slot->Ready.store(true, std::memory_order_release);
  return slot->Value.get();
}

const TLookupCacheValue* TLookupCache::Whole(int32_t sheet, int32_t row1, int32_t lastRow, int32_t col,
                                             bool reverse, TLookupTexts texts,
                                             const TSharedLookupIndex::TFill& fill) {
  if (FShared == nullptr || static_cast<int64_t>(lastRow) - row1 < MinRowSpan) return nullptr;
  const TLookupCacheKey key{sheet, row1, col, lastRow, col, reverse, texts};
  if (FLastWhole != nullptr && key == FLastWholeKey) return FLastWhole;
  const TLookupCacheValue* entry = FShared->Whole(key, row1, fill);
  if (entry != nullptr) {
    FLastWholeKey = key;
    FLastWhole = entry;
  }
  return entry;
}

}  // namespace dedodiv
