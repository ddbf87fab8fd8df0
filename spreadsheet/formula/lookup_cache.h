#pragma once
// What the linear lookups (VLOOKUP, XLOOKUP, MATCH, LOOKUP) have already
// read of each searched range during one recalculation pass: the first
// position of every value seen, how far the scans got, and, for entries made
// by lookups that want the nearest smaller or larger value, the numbers and
// texts seen (sorted lazily, stable, when a nearest-value query needs them)
// and the first FALSE and TRUE.
//
// Decisions a reader needs:
// - An entry made for nearest values keeps its sorted lists complete: every
//   value recorded into it extends them, whoever records it, so a nearest
//   query never misses rows an exact lookup scanned.
// - Ranges of fewer than 6 rows and empty values are never recorded.
// - The cache is only valid within one pass; lookups reach it through
//   TRecalcCaches::LookupFor, which keeps it out of what-if substitution and
//   circular iteration.
// - The threads of a threaded recalculation each keep their own cache and
//   share whole entries besides (TSharedLookupIndex): there every cell a
//   lookup reads is final before the lookup runs, so the first thread that
//   searches a range reads all of it once, and every thread answers exact
//   lookups from that entry without a lock. A single thread never reads
//   past a scan's stop (a formula further down may depend on the lookup).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/core/dictionary.h"
#include "spreadsheet/core/object_base.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

// How an entry tells texts apart: equal ignoring case by simple folding (the
// exact searches), or equal as the current culture collates them ignoring
// case and of one length (a search in wildcard mode for a key without
// wildcards). The two can disagree on texts beyond ASCII, so an entry serves
// the searches of its own rule only.
enum class TLookupTexts : uint8_t { Folded, Collated };

struct TLookupCacheKey {
  int32_t Sheet = 0;
  int32_t Row1 = 0;
  int32_t Col1 = 0;
  int32_t Row2 = 0;
  int32_t Col2 = 0;
  bool ReverseOrder = false;
  TLookupTexts Texts = TLookupTexts::Folded;

  friend bool operator==(const TLookupCacheKey& a, const TLookupCacheKey& b) {
    return a.Sheet == b.Sheet && a.Row1 == b.Row1 && a.Col1 == b.Col1 && a.Row2 == b.Row2 && a.Col2 == b.Col2 &&
           a.ReverseOrder == b.ReverseOrder && a.Texts == b.Texts;
  }
  int32_t GetHashCode() const;
};

class TLookupCacheKeyComparer final : public IEqualityComparer<TLookupCacheKey> {
 public:
  bool Equals(const TLookupCacheKey& l, const TLookupCacheKey& r) const override { return l == r; }
  int32_t GetHashCode(const TLookupCacheKey& value) const override { return value.GetHashCode(); }
  static std::shared_ptr<const TLookupCacheKeyComparer> Instance();
};

struct TDoubleAndInt {
  double Key = 0;
  int32_t Position = 0;
};

struct TStringAndInt {
  UString Key;
  int32_t Position = 0;
};

// Texts equal ignoring case are one value; every other kind compares as
// the value type does (same kind, exactly the same value).
class TLookupCacheValueComparer final : public IEqualityComparer<TSingleFormulaValue> {
 public:
  bool Equals(const TSingleFormulaValue& stored, const TSingleFormulaValue& searched) const override;
  int32_t GetHashCode(const TSingleFormulaValue& value) const override;
  static std::shared_ptr<const TLookupCacheValueComparer> Instance();
};

// The data of one searched range.
class TLookupCacheValue : public TDedoDivObject {
 public:
  TLookupCacheValue(int32_t firstRow, bool hasNearest, TLookupTexts texts);

  bool HasNearest() const { return FHasNearest; }

  // The position recorded first for a value equal to this one (texts equal
  // under the entry's rule); false, position untouched, when none was.
  bool FirstPosition(const TSingleFormulaValue& value, int32_t& position) const;
  // Records where the value was read, unless an equal value was recorded
  // before it.
  void RecordFirstPosition(const TSingleFormulaValue& value, int32_t position);

  // The nearest recorded value greater (larger) or smaller than the probe,
  // or equal to it, in the order numbers < texts < FALSE < TRUE; empty with
  // position -1 when there is none.
  TSingleFormulaValue FindLargerOrSmaller(const TSingleFormulaValue& value, bool larger, int32_t& position);
  void AddSortedValue(const TSingleFormulaValue& value, int32_t position);
  // Room for this many distinct values without growing.
  void Reserve(size_t values);

  std::vector<TDoubleAndInt> SortedDoubles;
  bool HasSortedDoubles = false;
  bool SortedDoublesSorted = false;
  std::vector<TStringAndInt> SortedStrings;
  bool HasSortedStrings = false;
  bool SortedStringsSorted = false;
  int32_t FalsePos = -1;
  int32_t TruePos = -1;
  int32_t LastRowScanned;

 private:
  // One slot of the index over FKeys: the spread hash of a value and its
  // index in FKeys, -1 for a free slot.
  struct TSlot {
    uint32_t Hash = 0;
    int32_t Index = -1;
  };
  // The culture key of a text under the collated rule, else empty.
  std::string TextKeyOf(const TSingleFormulaValue& value) const;
  uint32_t HashOf(const TSingleFormulaValue& value, const std::string& textKey) const;
  // The slot holding a value equal to this one, else the free slot that
  // ends its probe.
  size_t SlotOf(const TSingleFormulaValue& value, const std::string& textKey, uint32_t hash) const;
  void Rehash(size_t slotCount);

  void SortDoubles();
  void SortStrings();
  int32_t BinarySearchDoubles(double probe, bool larger);
  int32_t BinarySearchStrings(const UString& probe, bool larger);
  TSingleFormulaValue BiggerThanNumber(int32_t& position);
  TSingleFormulaValue BiggerThanString(int32_t& position);
  TSingleFormulaValue SmallerThanString(int32_t& position);
  TSingleFormulaValue SmallerThanBool(int32_t& position);

  bool FHasNearest;
  TLookupTexts FTexts;
  // The distinct values recorded, in the order met, with their first
  // positions, and an open-addressed index over them (a power of two of
  // slots, at most half of them used, probed linearly). Growing moves the
  // slots alone, never the values.
  std::vector<TSingleFormulaValue> FKeys;
  std::vector<int32_t> FPositions;
  // Under the collated rule, the culture key of each value in FKeys (empty
  // for a value that is no text).
  std::vector<std::string> FTextKeys;
  std::vector<TSlot> FSlots;
};

// Whole entries of searched ranges, shared by the threads of one threaded
// recalculation and dropped with it.
class TSharedLookupIndex {
 public:
  // Records every value of a searched range into the entry, in scan order;
  // false when the read did not finish (nothing is then kept).
  using TFill = std::function<bool(TLookupCacheValue& entry)>;

  // The whole entry of what the key names (a range, or the one column of it
  // a search reads): made by the first thread that asks while the others
  // wait, then read by all without a lock. Null when the fill failed (a
  // later ask tries again); a fill that throws keeps nothing.
  const TLookupCacheValue* Whole(const TLookupCacheKey& key, int32_t firstRow, const TFill& fill);

 private:
  struct TSlot {
    std::mutex Fill;
    std::atomic<bool> Ready{false};
    std::unique_ptr<TLookupCacheValue> Value;
  };
  struct THash {
    size_t operator()(const TLookupCacheKey& key) const { return static_cast<size_t>(key.GetHashCode()); }
  };
  std::mutex FLock;  // over FSlots
  std::unordered_map<TLookupCacheKey, std::unique_ptr<TSlot>, THash> FSlots;
};

class TLookupCache : public TDedoDivObject {
 public:
  // Ranges with last row - first row below this are not recorded.
  static constexpr int32_t MinRowSpan = 5;

  TLookupCache();
  TLookupCache(const TLookupCache&) = delete;
  TLookupCache& operator=(const TLookupCache&) = delete;

  // The first position where a value equal to the searched one was
  // recorded; false (position -1) for an empty value or nothing recorded.
  // Every call names its entry by the range, the direction and the rule of texts.
  bool TryGetValue(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                   const TFormulaValue& value, bool reverse, TLookupTexts texts, int32_t& position) const;
  int32_t GetLastRowScanned(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool reverse,
                            TLookupTexts texts, int32_t defaultValue) const;
  TFormulaValue SmallerOrLargerValueScanned(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                                            bool reverse, TLookupTexts texts, const TFormulaValue& value,
                                            bool larger, int32_t& position);
  // Records one value read by a scan at position, and how far the scan got.
  void AddVal(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool reverse,
              TLookupTexts texts, int32_t position, const TFormulaValue& value, int32_t lastRowScanned,
              bool hasNearest);
  // Drops an entry recorded without nearest values, so that the scan that
  // follows rebuilds it with them.
  void EnsureNearest(int32_t sheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool reverse,
                     TLookupTexts texts);

  int32_t Count() const { return List.Get_Count(); }

  // Whole entries come from the index shared with other threads; none
  // without one (a single thread scans as far as it must). A whole entry
  // is keyed by the cells its fill reads (rows row1 to lastRow of column
  // col), so that lookups over tables of different widths share it.
  void Share(std::shared_ptr<TSharedLookupIndex> index) { FShared = std::move(index); }
  const TLookupCacheValue* Whole(int32_t sheet, int32_t row1, int32_t lastRow, int32_t col, bool reverse,
                                 TLookupTexts texts, const TSharedLookupIndex::TFill& fill);

 private:
  TLookupCacheValue* Find(const TLookupCacheKey& key) const;

  TFVDictionary<TLookupCacheKey, TLookupCacheValue> List;
  // The entry found last: a scan asks for the same range once per cell.
  mutable TLookupCacheKey FLastKey;
  mutable TLookupCacheValue* FLastEntry = nullptr;
  std::shared_ptr<TSharedLookupIndex> FShared;
  // The whole entry found last.
  TLookupCacheKey FLastWholeKey;
  const TLookupCacheValue* FLastWhole = nullptr;
};

}  // namespace dedodiv
