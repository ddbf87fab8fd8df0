// The token list: popping, skipping, cloning, removal with jump fixing, and
// the evaluation driver with its error conventions and its depth bound.

#include "spreadsheet/formula/token_list.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/side_stack.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formula/aggregate.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/lambda_let.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/work_limits.h"
#include "spreadsheet/values/cell_address.h"

namespace dedodiv {

namespace {

// Without stack bounds for the thread, a fixed nesting bound.
constexpr int32_t FallbackMaxDepth = 2000;
constexpr size_t MinReservedStack = 256 * 1024;

struct TThreadStack {
  bool Initialized = false;
  uintptr_t Low = 0;  // 0 when unknown
  size_t Reserved = MinReservedStack;
  // What a formula may nest into by itself: the thread's stack less its
  // reserve.
  size_t Usable = 0;
};

thread_local TThreadStack tStack;
thread_local int32_t tDepth = 0;
// The lowest frame address an evaluation may reach: the thread's stack's
// bound, or on the side stack the bound of the formula being evaluated.
thread_local uintptr_t tFloor = 0;
// The side stack's own bound while evaluation runs on it, else 0.
thread_local uintptr_t tSideFloor = 0;
// The deepest frame address the evaluation on the side stack reached.
thread_local uintptr_t tDeepest = 0;
// The last outermost evaluation on the side stack went deeper than the
// thread's own stack holds: the next one starts there (an iterated ring
// dives once a pass).
thread_local bool tSideWanted = false;

uintptr_t FrameAddress() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

// Reads the thread's stack bounds, once a thread.
[[gnu::noinline]] void InitThreadStack() {
  tStack.Initialized = true;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr != nullptr && size > 0) {
      tStack.Low = reinterpret_cast<uintptr_t>(addr);
      tStack.Reserved = std::max(MinReservedStack, size / 8);
      tStack.Usable = size > tStack.Reserved ? size - tStack.Reserved : 0;
      tFloor = tStack.Low + tStack.Reserved;
    }
    pthread_attr_destroy(&attr);
  }
}

// Asked at every step of every evaluation: the bounds are read once.
inline const TThreadStack& ThreadStack() {
  if (!tStack.Initialized) InitThreadStack();
  return tStack;
}

class TDepthGuard {
 public:
  TDepthGuard() { ++tDepth; }
  ~TDepthGuard() { --tDepth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

  static bool TooDeep() {
    const TThreadStack& stack = ThreadStack();
    if (stack.Low == 0) return tDepth > FallbackMaxDepth;
    const uintptr_t here = FrameAddress();
    if (here < tDeepest) tDeepest = here;
    return here < tFloor;
  }
};

// On the side stack every formula list evaluated gets the room the
// thread's own stack gives it, measured from where it starts: a formula
// nested too deeply by itself is too deep on either stack, while a chain of
// cells, each its own list, goes as deep as the side stack.
class TListFloor {
 public:
  TListFloor() : FSaved(tFloor), FSet(tSideFloor != 0) {
    if (!FSet) return;
    const uintptr_t here = FrameAddress();
    const size_t usable = tStack.Usable;
    tFloor = here > tSideFloor + usable ? here - usable : tSideFloor;
  }
  ~TListFloor() {
    if (FSet) tFloor = FSaved;
  }
  TListFloor(const TListFloor&) = delete;
  TListFloor& operator=(const TListFloor&) = delete;

 private:
  uintptr_t FSaved;
  bool FSet;
};

// Runs `work` on the thread's side stack, with the bounds of evaluation
// set for it and put back after; false when there is no side stack to run
// on, or it is no deeper than the thread's own. `ranOut`: the work goes on
// where the thread's own stack ran out.
template <class F>
bool OnSideStack(F& work, bool ranOut) {
  const TThreadStack& stack = ThreadStack();
  if (stack.Low == 0 || tSideFloor != 0) return false;
  platform::TSideStack* side = platform::TSideStack::OfThisThread();
  if (side == nullptr || side->High() - side->Low() <= stack.Usable + stack.Reserved) return false;
  struct TRun {
    F* Work;
    uintptr_t SideFloor;
    bool RanOut;
    static void Go(void* p) {
      auto* run = static_cast<TRun*>(p);
      struct TOnSide {
        explicit TOnSide(uintptr_t floor) { tSideFloor = floor; }
        ~TOnSide() { tSideFloor = 0; }
        TOnSide(const TOnSide&) = delete;
        TOnSide& operator=(const TOnSide&) = delete;
      } onSide(run->SideFloor);
      const uintptr_t entry = FrameAddress();
      tDeepest = entry;
      // Set again however the work ends: a failure leaves the next
      // evaluation where it starts.
      tSideWanted = false;
      const TListFloor floor;
      (*run->Work)();
      tSideWanted = run->RanOut || entry - tDeepest > tStack.Usable;
    }
  } run{&work, side->Low() + stack.Reserved, ranOut};
  return side->Run(&TRun::Go, &run);
}

TFormulaValue TooComplex(const TWorkbookInfo& info) {
  info.AddUnsupported(TUnsupportedFormulaErrorType::FormulaTooComplex, UString());
  UString sheet;
  try {
    if (info.Xls != nullptr && info.SheetIndexBase1 >= 1) sheet = info.Xls->GetSheetName(info.SheetIndexBase1);
  } catch (const Exception&) {
    sheet.clear();  // the cell alone
  }
  TraceNestedTooDeeply(TCellAddress::Create(sheet, info.Row + 1, info.Col + 1, false, false).CellRef());
  return TFormulaValue(TZozFormulaErrorValue::ErrNA);
}

// The outermost evaluation on the thread: the cells the stop passed on its
// way out, and the order of their calculation.
class TChainEngine {
 public:
  TChainEngine() { tEngine = this; }
  ~TChainEngine() {
    // Ended by another failure: what is still under way is not.
    for (auto& left : FLeft) left->Abandon();
    for (auto& left : FWork) left->Abandon();
    tEngine = nullptr;
  }
  TChainEngine(const TChainEngine&) = delete;
  TChainEngine& operator=(const TChainEngine&) = delete;

  static TChainEngine* Active() { return tEngine; }
  void Leave(std::unique_ptr<TLeftCalculation> left) { FLeft.push_back(std::move(left)); }
  bool AnyLeft() const { return !FLeft.empty(); }

  // Calculates the cells left, the deepest first: a cell left again leaves
  // the cells below it on top of it, so the cells are calculated in the
  // order of an unbounded stack; a cell that leaves only itself nests too
  // deeply by itself and gives up. Every turn calculates a cell or puts
  // cells not met before on the work, so the work ends.
  void CalculateLeft(TCalcState& calcState) {
    TakeLeft(nullptr);
    while (!FWork.empty()) {
      TLeftCalculation& top = *FWork.back();
      if (!top.Done()) {
        try {
          top.Calculate();
        } catch (const TFormulaTooDeep&) {
          if (TakeLeft(&top)) continue;
          top.GiveUp();
        }
      }
      calcState.HasCircularRefs = calcState.HasCircularRefs || top.State().HasCircularRefs;
      calcState.Aborted = calcState.Aborted || top.State().Aborted;
      FWork.pop_back();
    }
  }

 private:
  static thread_local TChainEngine* tEngine;

  // Moves the cells left onto the work, the deepest last; `again` (the
  // cell being calculated, which left itself last) is on it already. False
  // when no other cell was left.
  bool TakeLeft(const TLeftCalculation* again) {
    std::vector<std::unique_ptr<TLeftCalculation>> left = std::move(FLeft);
    FLeft.clear();
    if (again != nullptr && !left.empty() && left.back()->Key() == again->Key()) left.pop_back();
    for (auto it = left.rbegin(); it != left.rend(); ++it) FWork.push_back(std::move(*it));
    return !left.empty();
  }

  std::vector<std::unique_ptr<TLeftCalculation>> FLeft;
  std::vector<std::unique_ptr<TLeftCalculation>> FWork;
};

thread_local TChainEngine* TChainEngine::tEngine = nullptr;

}  // namespace

void TDeepChains::Leave(std::unique_ptr<TLeftCalculation> left) {
  if (TChainEngine* engine = TChainEngine::Active()) engine->Leave(std::move(left));
  else left->Abandon();
}

namespace TEvaluationDepth {
int32_t Current() { return tDepth; }
size_t ReservedStackBytes() { return ThreadStack().Reserved; }
}  // namespace TEvaluationDepth

TParsedTokenList::~TParsedTokenList() {
  for (TBaseParsedToken* token : FList) TBaseParsedToken::FreeToken(token);
}

TBaseParsedToken*& TParsedTokenList::At(int32_t index) {
  if (index < 0 || index >= Count()) throw ERangeError(u"Token index out of bounds");
  return FList[static_cast<size_t>(index)];
}

TBaseParsedToken* TParsedTokenList::GetToken(int32_t index) const {
  return const_cast<TParsedTokenList*>(this)->At(index);
}

TBaseParsedToken* TParsedTokenList::LightPop() {
  --Position;
  return At(Position);
}

TBaseParsedToken* TParsedTokenList::LightPopSkipWs() {
  --Position;
  while (Position >= 0 && dynamic_cast<TIgnoreInCalcToken*>(At(Position)) != nullptr) --Position;
  return At(Position);
}

TBaseParsedToken* TParsedTokenList::PeekSkipWs() const {
  for (int32_t p = std::min(Position, Count()) - 1; p >= 0; --p) {
    TBaseParsedToken* token = FList[static_cast<size_t>(p)];
    if (dynamic_cast<TIgnoreInCalcToken*>(token) == nullptr) return token;
  }
  return nullptr;
}

TBaseParsedToken* TParsedTokenList::ForwardPop() {
  ++Position;
  return At(Position);
}

// --- Skipping ---

bool TParsedTokenList::FlushOperands(int32_t count) {
  int64_t pending = count;
  while (pending > 0) {
    if (Position < 1) return false;
    // IF and the other lazy functions skip their untaken operands here, a
    // token at a time: inside the list, the tokens are read in place.
    TBaseParsedToken* token = Position <= Count() ? FList[static_cast<size_t>(--Position)] : LightPop();
    pending += static_cast<int64_t>(token->FlushOperandCount()) - 1;
  }
  return true;
}

bool TParsedTokenList::Flush() { return FlushOperands(1); }

bool TParsedTokenList::ReducesToOneValue() const {
  int64_t pending = 1;
  int32_t p = Count();
  while (pending > 0) {
    if (p < 1) return false;
    pending += static_cast<int64_t>(FList[static_cast<size_t>(--p)]->FlushOperandCount()) - 1;
  }
  for (int32_t i = 0; i < p; ++i)
    if (dynamic_cast<const TIgnoreInCalcToken*>(FList[static_cast<size_t>(i)]) == nullptr) return false;
  return true;
}

void TParsedTokenList::FlushEx() {
  if (!Flush()) TZozMessages::ThrowException(TZozErr::ErrFormulaInvalid, {UString()});
}

bool TBaseParsedToken::Flush(TParsedTokenList& list) const { return list.FlushOperands(FlushOperandCount()); }

// --- Evaluation ---

TFormulaValue TParsedTokenList::EvaluateAll(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateAll(info, nullptr, calcState, calcStack);
}

TFormulaValue TParsedTokenList::EvaluateAll(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                                            TCalcStack calcStack) {
  const TListFloor floor;
  ResetPositionToLast();
  const size_t lambdasBefore = calcState.LambdaFunctions.size();
  TFormulaValue result = EvaluateToken(info, aggregate, calcState, calcStack);
  TLambdas::ReleaseCreatedSince(calcState, lambdasBefore, result);
  return result;
}

TFormulaValue TParsedTokenList::EvaluateAllRef(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  const TListFloor floor;
  ResetPositionToLast();
  return EvaluateTokenRef(info, calcState, calcStack);
}

TFormulaValue TParsedTokenList::EvaluateToken(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateToken(info, nullptr, calcState, calcStack);
}

TFormulaValue TParsedTokenList::EvaluateToken(TWorkbookInfo& info, TBaseAggregate* aggregate,
                                              TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateGuarded(info, aggregate, calcState, calcStack, false);
}

TFormulaValue TParsedTokenList::EvaluateTokenRef(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack) {
  return EvaluateGuarded(info, nullptr, calcState, calcStack, true);
}

TFormulaValue TParsedTokenList::EvaluateGuarded(TWorkbookInfo& info, TBaseAggregate* aggregate,
                                                TCalcState& calcState, TCalcStack calcStack, bool asRef) {
  // Only the outermost evaluation on the thread stops a formula nested too
  // deeply, so the unwinding passes every level in one go; an evaluation
  // the outermost one runs from its own stack, calculating a cell left, is
  // no outermost one.
  if (tDepth > 0 || TChainEngine::Active() != nullptr)
    return EvaluateStep(info, aggregate, calcState, calcStack, asRef);
  TChainEngine engine;
  const int32_t start = Position;
  TFormulaValue result;
  // One evaluation: false when the stop cut it short, leaving cells to
  // calculate first.
  auto evaluate = [&] {
    try {
      result = EvaluateStep(info, aggregate, calcState, calcStack, asRef);
    } catch (const TFormulaTooDeep&) {
      if (engine.AnyLeft()) return false;
      result = TooComplex(info);
    }
    return true;
  };
  // The cells left are calculated now, so that the evaluation again finds
  // them calculated, as far as it went, and goes further.
  auto calculateLeft = [&] {
    do {
      engine.CalculateLeft(calcState);
      Position = start;
    } while (!evaluate());
  };
  if (tSideWanted) {
    auto whole = [&] {
      if (!evaluate()) calculateLeft();
    };
    if (OnSideStack(whole, false)) return result;
  }
  if (evaluate()) return result;
  // A chain of cells found at run time ran past the end of the thread's
  // stack: the rest of it goes on on the side stack, in dives as deep as
  // that one allows, and where there is none, from this one.
  if (!OnSideStack(calculateLeft, true)) calculateLeft();
  return result;
}

TFormulaValue TParsedTokenList::EvaluateStep(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                                             TCalcStack calcStack, bool asRef) {
  TDepthGuard guard;
  if (TDepthGuard::TooDeep()) throw TFormulaTooDeep();
  if (Position <= 0) return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  if (asRef) return LightPop()->EvaluateRef(*this, info, calcState, calcStack);

  TBaseAggregate& agg = aggregate != nullptr ? *aggregate
                        : (info.IsArrayFormula || info.SumProductCount > 0)
                            ? static_cast<TBaseAggregate&>(TArrayAggregate::Instance())
                            : static_cast<TBaseAggregate&>(TErr2Aggregate::Instance());
  try {
    // Inside the list the token is read in place; past its end LightPop
    // raises the range failure, #N/A below.
    TBaseParsedToken* token = Position <= Count() ? FList[static_cast<size_t>(--Position)] : LightPop();
    TFormulaValue result = token->Evaluate(*this, info, agg, calcState, calcStack);
    if (result.IsNumber() && !result.IsArray() && !std::isfinite(result.AsNumber()))
      return TFormulaValue(TZozFormulaErrorValue::ErrNum);
    return result;
  } catch (const EMathError&) {
    return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  } catch (const EConvertError&) {
    // Caught before the library's root, from which it derives.
    return TFormulaValue(TZozFormulaErrorValue::ErrNum);
  } catch (const EDedoDivException&) {
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  } catch (const Exception&) {
    // The range and type failures the library raises where a platform
    // routine would. Allocation failures and failures of other kinds are
    // not worksheet errors and pass on.
    return TFormulaValue(TZozFormulaErrorValue::ErrNA);
  }
}

// --- Whole-list operations ---

std::unique_ptr<TParsedTokenList> TParsedTokenList::Clone(bool useCache, TFunctionCache* cache) const {
  std::vector<TBaseParsedToken*> tokens;
  tokens.reserve(FList.size());
  try {
    for (TBaseParsedToken* token : FList) {
      if (useCache && cache != nullptr && token->IsCached())
        tokens.push_back(token->FullClone(*cache));
      else
        tokens.push_back(token->Clone());
    }
  } catch (...) {
    for (TBaseParsedToken* token : tokens) TBaseParsedToken::FreeToken(token);
    throw;
  }
  auto clone = std::make_unique<TParsedTokenList>(std::move(tokens));
  // The length of the text it was parsed from goes with it: the binary
  // save refuses a formula longer than that format takes by it.
  clone->TextLength = TextLength;
  return clone;
}

bool TParsedTokenList::SameTokens(const TParsedTokenList* other) const {
  if (other == nullptr || other->Count() != Count()) return false;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TBaseParsedToken* mine = FList[static_cast<size_t>(i)];
    TBaseParsedToken* theirs = other->FList[static_cast<size_t>(i)];
    if (mine != theirs && !mine->Same(theirs)) return false;
  }
  return true;
}

void TParsedTokenList::FixJumps(TBaseParsedToken* token, int32_t position) {
  if (auto* jump = dynamic_cast<TAttrGotoToken*>(token)) {
    if (jump->PositionOfNextPtg > position) --jump->PositionOfNextPtg;
  } else if (auto* choose = dynamic_cast<TAttrOptChooseToken*>(token)) {
    for (int32_t& p : choose->PositionOfNextPtg)
      if (p > position) --p;
  } else if (auto* mem = dynamic_cast<TSimpleMemToken*>(token)) {
    if (mem->PositionOfNextPtg > position) --mem->PositionOfNextPtg;
  }
}

void TParsedTokenList::RemoveToken() {
  if (Position < 0 || Position >= Count()) TZozMessages::ThrowException(TZozErr::ErrInternal);
  auto removedAt = static_cast<size_t>(Position);
  TBaseParsedToken* removed = FList[removedAt];
  for (size_t i = removedAt + 1; i < FList.size(); ++i) FixJumps(FList[i], -1);
  for (size_t i = 0; i < removedAt; ++i) FixJumps(FList[i], Position);
  FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(removedAt));
  TBaseParsedToken::FreeToken(removed);
}

namespace {
TBaseRefToken& RefTokenAt(TBaseParsedToken* token) {
  auto* ref = dynamic_cast<TBaseRefToken*>(token);
  if (ref == nullptr) throw ERangeError(u"The token is not a reference token");
  return *ref;
}
}  // namespace

void TParsedTokenList::UnShare(int32_t row, int32_t col, TGridSize gridSize) {
  TBaseParsedToken*& slot = At(Position);
  TBaseParsedToken* replacement = RefTokenAt(slot).UnShare(row, col, gridSize);
  TBaseParsedToken* old = slot;
  slot = replacement;
  TBaseParsedToken::FreeToken(old);
}

void TParsedTokenList::ArrangeRelativeRefs(int32_t row, int32_t col, TGridSize gridSize) {
  RefTokenAt(At(Position)).ArrangeRelativeRef(row, col, gridSize);
}

void TParsedTokenList::ConvertTokenToErrRef() {
  TBaseParsedToken*& slot = At(Position);
  auto replacement = std::make_unique<TRefToken>(Ptg::RefErr, 0, 0, false, false);
  TBaseParsedToken::FreeToken(slot);
  slot = replacement.release();
}

bool TParsedTokenList::IsArrayFormula() const {
  return FList.size() == 1 && dynamic_cast<TExp_Token*>(FList[0]) != nullptr;
}

void TParsedTokenList::ArrangeRenameTable(const UString& oldName, const UString& newName) {
  std::vector<TBaseParsedToken*> snapshot = FList;
  for (TBaseParsedToken* token : snapshot) token->RenameTableRef(oldName, newName);
}

}  // namespace dedodiv
