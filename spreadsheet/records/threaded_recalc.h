#pragma once
// Recalculation of the workbook's plain formulas on several threads, before
// the sheets' own passes calculate the rest.
//
// A formula is plain when everything it reads is known from its tokens:
// cell and range references into this workbook (on its own sheet or on
// others), literals, operators other than the range operator, and functions
// of a fixed list whose results depend on their arguments alone, the
// library's own add-in functions that read nothing but their parameters
// (NETWORKDAYS, WORKDAY and their .INTL forms, called through an add-in name
// no defined name hides), and OFFSET where it can read no formula left to
// calculate (it then follows every formula of the sheets its references
// name; on its own sheet, or where those sheets hold more than 64 formulas,
// it stays serial). Other names, INDIRECT, the other volatile functions,
// structured references, array and table formulas, dynamic arrays, formulas
// with what-if data, a formula too long to nest safely on a worker's stack
// and every formula on a reference cycle are left to the serial passes, and
// so is every formula that reads one of them. The plain formulas are put in levels (a formula's level is one
// more than the highest level it reads), and each level is calculated at
// once: by a small pool of threads when it holds enough formulas to pay for
// them, else on the calling thread. A level starts when the one before has
// ended, so a formula only ever reads results that are final. The threads
// that read the formulas' tokens for the levels calculate the formulas that
// read no formula as they go, while the tokens are at hand; the first level
// then holds only the rest.
//
// Nothing shared is written while a level runs but the shared indexes: each
// thread has its own pass caches (lookup, aggregate; dropped at the end),
// its own calculation state, and writes only the records it calculates. The
// criteria cache and the whole lookup entries are one for all threads: each
// index is made once, by the first thread that needs it while the others
// wait, and read without a lock after. Reading a formula cell already
// calculated does not touch it. A worker that would have to calculate a
// formula it reads (its tokens said less than the evaluation read) stops
// that formula instead, drops its own caches, and leaves the formula, and
// everything reading it, to the serial passes.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace dedodiv {

class IRecordCells;
class TFormulaWorkbook;
class TFormulaCache;
class TFormulaRecord;

// The workbook's check for the formulas the engine holds at their results
// as read, told of a sheet's records one at a time in list order: it marks
// the ones it holds calculated in their sheet's pass.
class IHeldFormulas {
 public:
  virtual ~IHeldFormulas() = default;
  // A record of the (0-based) sheet, after the ones before it in its list.
  virtual void Check(int32_t sheet, TFormulaRecord& record) = 0;
  // The sheet's records have all been told.
  virtual void EndSheet(int32_t sheet) = 0;
  // Every sheet's records have been told, before any formula is calculated
  // but those the check was not told of.
  virtual void EndChecks() = 0;
};

// One sheet of the workbook, in sheet order.
struct TRecalcSheet {
  TFormulaCache* Formulas = nullptr;
  IRecordCells* Cells = nullptr;
};

// What a recalculation worked out about a workbook's formulas, kept for the
// next one while nothing changes them: the formulas the engine holds at
// their results as read, and the plain formulas in levels. Working that out
// walks every formula record of the workbook, which for a workbook of
// formulas over a few cells each costs as much as calculating them on a
// second thread. The workbook forgets the plan on every change it is told
// of; a change of the sheets or of a sheet's formula list (a record added
// or removed, references moved) makes the plan start again by itself.
class TRecalcPlan {
 public:
  // A record held at its result, and its 0-based sheet.
  struct THeldRecord {
    TFormulaRecord* Record;
    int32_t Sheet;
  };

  TRecalcPlan();
  ~TRecalcPlan();
  TRecalcPlan(const TRecalcPlan&) = delete;
  TRecalcPlan& operator=(const TRecalcPlan&) = delete;

  // Forgets everything worked out.
  void Forget();
  // Keeps what was worked out only when it was worked out for these sheets
  // as they stand now and for the same `setting` (any other fact the work
  // read, folded into a number by the caller).
  void Check(const std::vector<TRecalcSheet>& sheets, uint64_t setting);

  // The held formulas, when known: whether there was one, and the records
  // to mark calculated at the start of each pass.
  bool HeldKnown() const { return FHeldKnown; }
  bool Held() const { return FHeld; }
  const std::vector<THeldRecord>& HeldRecords() const { return FHeldRecords; }
  void KeepHeld(bool held, std::vector<THeldRecord> records);

  // Whether the last run calculated every formula of the (0-based) sheet,
  // so that the sheet's own pass would find nothing left to do.
  bool SheetDone(size_t sheet) const { return sheet < FDone.size() && FDone[sheet]; }

  // The plain formulas in levels (made and read by TThreadedRecalc::Run).
  struct TLevels;

 private:
  friend class TThreadedRecalc;
  std::vector<const TFormulaCache*> FSheets;
  std::vector<uint64_t> FChanges;
  uint64_t FSetting = 0;
  bool FHeldKnown = false;
  bool FHeld = false;
  std::vector<THeldRecord> FHeldRecords;
  std::unique_ptr<TLevels> FLevels;
  std::vector<bool> FDone;
};

class TThreadedRecalc {
 public:
  // The least weight of one level that is shared among threads: a formula
  // weighs 1, and 1 more for every 64 cells of the ranges it reads.
  static constexpr int32_t DefaultGrain = 512;
  // The most tokens of a formula calculated on a worker.
  static constexpr int32_t MaxTokens = 400;
  // The most threads a recalculation uses.
  static constexpr int32_t MaxThreads = 8;
  // The threads the default setting takes where the process may use two
  // cores or more: more lost time to the allocator on the bench books.
  static constexpr int32_t DefaultMaxThreads = 4;

  // The threads a workbook's Recalc shares its plain formulas among, for
  // every workbook of the process: 0 (the default) DefaultMaxThreads where
  // the process may use two cores or more (its CPU affinity), else 1; 1
  // calculates every formula on the calling thread, in the sheets' passes
  // alone. Results are the same whatever the count. Negative counts are
  // taken as 0, larger ones as MaxThreads.
  static void SetThreads(int32_t count);
  static int32_t Threads();
  // What a setting of 0 comes to on this machine; the setting otherwise.
  static int32_t EffectiveThreads();
  // The least weight of one level shared among threads (at least 1;
  // DefaultGrain unless set): a lighter level runs on the calling thread.
  static void SetGrain(int32_t formulas);
  static int32_t Grain();

  // Calculates the plain formulas of every sheet not yet current in its
  // sheet's pass, on up to `threads` threads (the calling one included).
  // With `held`, the formulas the engine holds are not marked yet: the run
  // tells the check of every record whose tokens can hold what it looks
  // for (every record, unless the graph of the levels is made: that reads
  // the tokens of every formula once on the threads and finds the ones whose
  // tokens cannot), in list order, before any formula is calculated.
  // Nothing is done on one thread, or when no graph is made (for fewer than
  // `grain` formulas, or 16 where the grain is larger): the serial passes
  // calculate them all. A level lighter than `grain` is calculated on the
  // calling thread.
  // Failures of the formulas become their results, as in the serial pass;
  // allocation failures are raised on the calling thread after the workers
  // have stopped. Returns how many formulas were calculated. With a plan,
  // the levels it holds are calculated (made and kept in it when it holds
  // none), and the plan says afterwards which sheets have nothing left.
  static int64_t Run(TFormulaWorkbook* xls, const std::vector<TRecalcSheet>& sheets, int32_t threads, int32_t grain,
                     TRecalcPlan* plan = nullptr, IHeldFormulas* held = nullptr);

  // Called by a formula record about to be calculated: on a worker thread
  // of a level, any record but the one the worker is calculating raises a
  // stop that the worker catches (the record is left to the serial passes).
  static void CheckCalculatedHere(const TFormulaRecord* record);
  // How many formulas the last Run on this thread left to the serial passes
  // because a worker met an uncalculated formula; for tests.
  static int64_t LastStops();
};

}  // namespace dedodiv
