#pragma once
// The two caches of a recalculation pass as the workbook object owns them,
// and the one way they are opened and closed.
//
// A pass (a sheet's recalculation, or a conditional-format evaluation)
// opens them with a TRecalcCachePass: a fresh lookup cache and a started,
// empty aggregate cache; when the outermost pass ends both are dropped, so
// nothing read in one pass is seen after a cell changes. Within a pass the
// recalculation resets them whenever it starts a new pass number (every
// sweep of circular iteration), because the cell values they summarise
// change from sweep to sweep. Lookups ask LookupFor, which refuses the cache
// while a what-if substitution or a circular reference is being evaluated,
// as the aggregate cache's keys do.

#include <cstdint>
#include <memory>

#include "spreadsheet/formula/aggregate_cache.h"
#include "spreadsheet/formula/lookup_cache.h"

namespace dedodiv {

class TCalcState;
class TCoreExcelFile;

class TRecalcCaches {
 public:
  TAggregateCache Aggregate;

  // The lookup cache a lookup under this state may use; none outside a
  // pass, during a what-if substitution and once a circular reference was met.
  TLookupCache* LookupFor(const TCalcState& calcState) const;
  TLookupCache* Get_LookupCache() const { return FLookup.get(); }
  bool Get_InPass() const { return FDepth > 0; }

  // Empties both caches and keeps them open (a new pass number).
  void Reset();

 private:
  friend class TRecalcCachePass;
  void BeginPass();
  void EndPass();

  std::unique_ptr<TLookupCache> FLookup;
  int32_t FDepth = 0;
};

// Opens the workbook's caches for its lifetime; nothing without a workbook
// or caches. Nested passes share the outer pass's caches.
class TRecalcCachePass {
 public:
  explicit TRecalcCachePass(TCoreExcelFile* xls);
  explicit TRecalcCachePass(TRecalcCaches* caches);
  TRecalcCachePass(const TRecalcCachePass&) = delete;
  TRecalcCachePass& operator=(const TRecalcCachePass&) = delete;
  ~TRecalcCachePass();

 private:
  TRecalcCaches* FCaches;
};

}  // namespace dedodiv
