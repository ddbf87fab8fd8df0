#pragma once
// The caches of a recalculation pass as the workbook object owns them, and
// the one way they are opened and closed.
//
// A pass (a sheet's recalculation, or a conditional-format evaluation)
// opens them with a TRecalcCachePass: a fresh lookup cache and a started,
// empty aggregate cache; when the outermost pass ends both are dropped, so
// nothing read in one pass is seen after a cell changes. Within a pass the
// recalculation resets them whenever it starts a new pass number (every
// sweep of circular iteration), because the cell values they summarise
// change from sweep to sweep. Lookups ask LookupFor, which refuses the cache
// while a what-if substitution or a circular reference is being evaluated,
// as the aggregate cache's keys do. The conditional aggregates ask
// CriteriaFor, which also refuses it while a verifying recalculation traces
// its reads, under the flags that change what a read sees, and for the rest
// of a pass once a circular reference was met (CycleMet). A thread that
// calculates formulas beside others opens its own caches and installs them
// for itself (TThreadScope); every user asks For, which hands those out on
// that thread. Such threads share one criteria cache and the whole lookup
// entries (Share): each index is made once for all of them.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/formula/aggregate_cache.h"
#include "spreadsheet/formula/lookup_cache.h"
#include "spreadsheet/values/formula_value.h"

namespace dedodiv {

class TCalcState;
class IFormulaCalc;
class TCriteriaCache;
class ICellReader;
class IFormulaCells;
struct TKeptColumn;
struct TUserDefinedFunctionContainer;

// What a user-defined function made of the numbers of a range argument
// (the working days' holidays as sorted days, each once): the numbers, or
// the error the read of the range stopped at.
struct TKeptRangeNumbers {
  bool Failed = false;
  TZozFormulaErrorValue Error = TZozFormulaErrorValue::ErrNA;
  std::vector<double> Numbers;
};

class TRecalcCaches {
 public:
  TAggregateCache Aggregate;

  // The lookup cache a lookup under this state may use; none outside a
  // pass, during a what-if substitution and once a circular reference was met.
  TLookupCache* LookupFor(const TCalcState& calcState) const;
  TLookupCache* Get_LookupCache() const { return FLookup.get(); }
  // The criteria cache the conditional aggregates of xls may use under this
  // state; none where LookupFor gives none, during a verifying
  // recalculation, under IgnoreHidden, IgnoreErrors or InSubTotal, and once
  // a circular reference was met in this pass.
  TCriteriaCache* CriteriaFor(const TCalcState& calcState, const IFormulaCalc* xls) const;
  // A formula being calculated was read again: what the criteria cache read
  // may be a stale result, so it is dropped for the rest of the pass.
  void CycleMet();
  bool Get_InPass() const { return FDepth > 0; }

  // The 1-based sheets an entry of xls's external-sheet table names in xls
  // itself, as found once in this pass (the table and the sheet names do not
  // change while formulas are calculated); false when not found yet, or
  // outside a pass. Entries naming another workbook are not kept.
  bool FindExternSheets(const IFormulaCalc* xls, int32_t externSheet, int32_t& sheet1, int32_t& sheet2) const;
  void KeepExternSheets(const IFormulaCalc* xls, int32_t externSheet, int32_t sheet1, int32_t sheet2);

  // The registered function a call through an add-in name (externSheet -1
  // for an internal name) of a formula on the 1-based sheet calls, with the
  // function's name, as found once in this pass: the names, the external-name
  // table and the registrations do not change while formulas are calculated.
  // Only calls that reach a function are kept. False when not found yet, or
  // outside a pass.
  struct TAddinCall {
    std::u16string Name;
    std::shared_ptr<TUserDefinedFunctionContainer> Function;
  };
  const TAddinCall* FindAddinCall(const IFormulaCalc* xls, int32_t externSheet, int32_t nameIndex,
                                  int32_t sheet) const;
  void KeepAddinCall(const IFormulaCalc* xls, int32_t externSheet, int32_t nameIndex, int32_t sheet,
                     TAddinCall call);

  // The values a user-defined function's reader took from a range of one
  // sheet of xls, in its order (TUserDefinedFunction::ProcessRange: numbers,
  // and last the error it stopped at, if any), once read whole on this thread
  // in this pass. Their users ask CriteriaFor first: what a read sees changes
  // with the same states, and a circular reference drops them.
  const std::vector<TSingleFormulaValue>* FindRangeValues(const IFormulaCalc* xls, int32_t sheet, int32_t top,
                                                          int32_t left, int32_t bottom, int32_t right) const;
  void KeepRangeValues(const IFormulaCalc* xls, int32_t sheet, int32_t top, int32_t left, int32_t bottom,
                       int32_t right, std::vector<TSingleFormulaValue> values);
  // What a user-defined function made of the numbers its reader took from
  // such a range in this pass, under a kind of the function's own. Kept and
  // dropped as the range's values are.
  const TKeptRangeNumbers* FindRangeNumbers(const IFormulaCalc* xls, int32_t kind, int32_t sheet, int32_t top,
                                        int32_t left, int32_t bottom, int32_t right) const;
  void KeepRangeNumbers(const IFormulaCalc* xls, int32_t kind, int32_t sheet, int32_t top, int32_t left,
                        int32_t bottom, int32_t right, TKeptRangeNumbers numbers);

  // The cells of a column of xls as the pass keeps them
  // (TCriteriaCache::ColumnNumbers of criteria, the cache CriteriaFor gave),
  // `cells` of them asked for now; null before the walks have asked for
  // enough of them, and for a column the pass cannot keep. Once the answer
  // is settled this thread has it without asking the shared cache again.
  std::shared_ptr<const TKeptColumn> KeptColumn(TCriteriaCache& criteria, IFormulaCells* xls,
                                                             ICellReader& reader, int32_t sheet, int32_t col,
                                                             int64_t cells, const TCalcState& calcState);

  // Empties the caches and keeps them open (a new pass number). A shared
  // criteria cache is kept: what it holds was read whole, never stale.
  void Reset();

  // For the rest of the open pass: the criteria cache is the one given,
  // shared with other threads, and the lookup cache takes whole entries from
  // the index given. Only for threads that never read a formula not yet
  // calculated (a read that would calculate one stops the formula instead).
  void Share(std::shared_ptr<TCriteriaCache> criteria, std::shared_ptr<TSharedLookupIndex> lookups);

  // The caches evaluation on this thread uses for xls: the thread's own
  // while a scope is open on it, else the workbook's (none without one).
  static TRecalcCaches* For(IFormulaCalc* xls);
  // Whether a scope is open on this thread: it calculates formulas beside
  // other threads.
  static bool ThreadHasOwn();
  // Installs a recalculation thread's own caches for its lifetime.
  class TThreadScope {
   public:
    explicit TThreadScope(TRecalcCaches* caches);
    TThreadScope(const TThreadScope&) = delete;
    TThreadScope& operator=(const TThreadScope&) = delete;
    ~TThreadScope();

   private:
    TRecalcCaches* FSaved;
  };

 private:
  friend class TRecalcCachePass;
  void BeginPass();
  void EndPass();

  std::unique_ptr<TLookupCache> FLookup;
  std::shared_ptr<TCriteriaCache> FCriteria;
  std::shared_ptr<TSharedLookupIndex> FSharedLookups;
  struct TExternSheets {
    const IFormulaCalc* Xls;
    int32_t Sheet1, Sheet2;
  };
  std::unordered_map<int32_t, TExternSheets> FExternSheets;
  // Each column this thread's walks asked for, and its answer once settled.
  struct TColumnKey {
    const IFormulaCells* Xls;
    int32_t Sheet, Col;
    bool operator==(const TColumnKey&) const = default;
  };
  struct TColumnKeyHash {
    size_t operator()(const TColumnKey& k) const {
      return std::hash<const void*>()(k.Xls) ^ (size_t(uint32_t(k.Sheet)) << 20) ^
             size_t(uint32_t(k.Col)) * 0x9E3779B1u;
    }
  };
  struct TColumnDemand {
    bool Settled = false;
    std::shared_ptr<const TKeptColumn> Column;
  };
  std::unordered_map<TColumnKey, TColumnDemand, TColumnKeyHash> FColumns;
  struct TAddinKey {
    const IFormulaCalc* Xls;
    int32_t ExternSheet, Name, Sheet;
    bool operator==(const TAddinKey&) const = default;
  };
  struct TAddinKeyHash {
    size_t operator()(const TAddinKey& k) const {
      return std::hash<const void*>()(k.Xls) ^ (size_t(uint32_t(k.ExternSheet)) * 0x9E3779B1u) ^
             (size_t(uint32_t(k.Name)) << 12) ^ size_t(uint32_t(k.Sheet));
    }
  };
  std::unordered_map<TAddinKey, TAddinCall, TAddinKeyHash> FAddinCalls;
  struct TRangeKey {
    const IFormulaCalc* Xls;
    int32_t Sheet, Top, Left, Bottom, Right;
    bool operator==(const TRangeKey&) const = default;
  };
  struct TRangeKeyHash {
    size_t operator()(const TRangeKey& k) const {
      size_t h = std::hash<const void*>()(k.Xls);
      for (const int32_t v : {k.Sheet, k.Top, k.Left, k.Bottom, k.Right}) h = h * 0x100000001B3ull ^ uint32_t(v);
      return h;
    }
  };
  std::unordered_map<TRangeKey, std::vector<TSingleFormulaValue>, TRangeKeyHash> FRangeValues;
  struct TNumbersKey {
    TRangeKey Range;
    int32_t Kind;
    bool operator==(const TNumbersKey&) const = default;
  };
  struct TNumbersKeyHash {
    size_t operator()(const TNumbersKey& k) const { return TRangeKeyHash()(k.Range) ^ uint32_t(k.Kind); }
  };
  std::unordered_map<TNumbersKey, TKeptRangeNumbers, TNumbersKeyHash> FRangeNumbers;
  bool FCriteriaShared = false;
  bool FCycleMet = false;
  int32_t FDepth = 0;
};

// Opens the workbook's caches for its lifetime; nothing without a workbook
// or caches. Nested passes share the outer pass's caches.
class TRecalcCachePass {
 public:
  explicit TRecalcCachePass(IFormulaCalc* xls);
  explicit TRecalcCachePass(TRecalcCaches* caches);
  TRecalcCachePass(const TRecalcCachePass&) = delete;
  TRecalcCachePass& operator=(const TRecalcCachePass&) = delete;
  ~TRecalcCachePass();

 private:
  TRecalcCaches* FCaches;
};

}  // namespace dedodiv
