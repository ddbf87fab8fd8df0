#pragma once
// A formula as a flat list of tokens in reverse Polish order, with a read
// position, and the evaluation driver over it. Evaluation is pull-driven:
// the driver pops the last token and each token pulls its operands from the
// same list, the last operand first.
//
// The list owns its tokens except the static ones (FreeToken). Every index
// access is checked and a bad one raises ERangeError, which evaluation turns
// into #N/A. The driver never raises to its caller for library, math or
// conversion failures; allocation failures and failures of other kinds pass
// on. Evaluation depth is bounded by the native stack left to the thread.
// The stop (TFormulaTooDeep) unwinds to the outermost evaluation as an
// object that is no exception class, so tokens clean up with RAII and never
// catch (...). On its way it passes the formula cells whose calculation it
// cut short, which leave themselves (TDeepChains::Leave): a chain of cells
// whose links are found as it is evaluated (INDIRECT or OFFSET of the next
// cell) is deeper than any stack. The outermost evaluation then calculates
// those cells, the deepest first, each under the marks of the cells above
// it still under way, as an unbounded stack would have reached them, and
// evaluates again. It does so on the thread's side stack
// (platform/side_stack.h), which holds dives of some 10^5 cells, so that
// the stop unwinds a chain once where it unwound every cell's frames; where
// there is none, or a dive outgrows it too, from its own shallow stack. A
// formula nested too deeply by itself (on the side stack: more deeply than
// the thread's own stack holds) evaluates to #N/A, is reported as too
// complex and named in the trace.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spreadsheet/formula/parsed_token.h"

namespace dedodiv {

class TParsedTokenList {
 public:
  TParsedTokenList() = default;
  // Adopts the tokens; position 0.
  explicit TParsedTokenList(std::vector<TBaseParsedToken*> tokens) : FList(std::move(tokens)) {}
  TParsedTokenList(const TParsedTokenList&) = delete;
  TParsedTokenList& operator=(const TParsedTokenList&) = delete;
  ~TParsedTokenList();

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  // The tokens in list order.
  std::span<const TBaseParsedToken* const> Tokens() const { return {FList.data(), FList.size()}; }
  bool IsEmpty() const { return FList.empty(); }
  // Drops the tokens without freeing any (they went to another owner).
  void ClearAndNotDestroy() { FList.clear(); }

  int32_t Position = 0;
  int32_t TextLength = 0;

  // --- Position and popping ---
  void ResetPositionToLast() { Position = Count(); }
  void ResetPositionToStart() { Position = -1; }
  int32_t SavePosition() const { return Position; }
  void RestorePosition(int32_t p) { Position = p; }
  void MoveTo(int32_t p) { Position = p; }
  bool Bof() const { return FList.empty() || Position <= 0; }
  bool Eof() const { return FList.empty() || Position >= Count() - 1; }
  TBaseParsedToken* LightPop();
  TBaseParsedToken* LightPopSkipWs();
  // The first token before the position that takes part in calculation, or
  // none; the position does not change.
  TBaseParsedToken* PeekSkipWs() const;
  TBaseParsedToken* ForwardPop();
  void MoveBack() { --Position; }
  TBaseParsedToken* GetToken(int32_t index) const;

  // --- Evaluation ---
  TFormulaValue EvaluateAll(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack);
  TFormulaValue EvaluateAll(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                            TCalcStack calcStack);
  TFormulaValue EvaluateAllRef(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack);
  TFormulaValue EvaluateToken(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack);
  // An absent aggregator means the default one.
  TFormulaValue EvaluateToken(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                              TCalcStack calcStack);
  // Converts no failure itself; callers outside EvaluateToken must expect
  // exceptions.
  TFormulaValue EvaluateTokenRef(TWorkbookInfo& info, TCalcState& calcState, TCalcStack calcStack);

  // --- Subexpression skipping ---
  // Moves the position before the subexpression that ends at it; false when
  // the list runs out first.
  bool Flush();
  // Skips `count` subexpressions.
  bool FlushOperands(int32_t count);
  // Flush, raising ErrFormulaInvalid when it fails.
  void FlushEx();
  // Whether the tokens make one value, as every writer's do: each operator
  // and function finds its operands and no value is left over beside the
  // result. Spaces and memory tokens in front of the expression stand for
  // nothing. The position does not change.
  bool ReducesToOneValue() const;

  // --- Whole-list operations ---
  // Owned tokens are copied; static tokens are shared; with useCache the
  // cached tokens are replaced by the equal tokens of that cache.
  std::unique_ptr<TParsedTokenList> Clone(bool useCache, TFunctionCache* cache) const;
  bool SameTokens(const TParsedTokenList* other) const;
  // Removes the token at the position, fixing the jump positions of the
  // others; the position stays.
  void RemoveToken();
  static void FixJumps(TBaseParsedToken* token, int32_t position);
  void UnShare(int32_t row, int32_t col, TGridSize gridSize);
  void ArrangeRelativeRefs(int32_t row, int32_t col, TGridSize gridSize);
  // Replaces the token at the position by a relative #REF! cell reference.
  void ConvertTokenToErrRef();
  bool IsArrayFormula() const;
  void ArrangeRenameTable(const UString& oldName, const UString& newName);

  // --- Memory ahead of a read ---
  // A caller about to walk many lists, each a few tokens apart in memory,
  // asks for the next ones' memory while it works on the one before: the
  // list's array of tokens, and then the tokens themselves.
  void PrefetchArray() const { __builtin_prefetch(FList.data()); }
  void PrefetchTokens() const {
    for (const TBaseParsedToken* token : FList) __builtin_prefetch(token);
  }

 private:
  TBaseParsedToken*& At(int32_t index);
  TFormulaValue EvaluateGuarded(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                                TCalcStack calcStack, bool asRef);
  TFormulaValue EvaluateStep(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState,
                             TCalcStack calcStack, bool asRef);

  std::vector<TBaseParsedToken*> FList;
};

// Raised when an evaluation would nest deeper than the thread's stack
// allows (see above).
struct TFormulaTooDeep {};

// A formula cell whose calculation TFormulaTooDeep cut short, left under
// way, to be calculated by the outermost evaluation on the thread.
class TLeftCalculation {
 public:
  virtual ~TLeftCalculation() = default;
  // The cell, one object for every time it is left.
  virtual const void* Key() const = 0;
  // Whether it was calculated since it was left.
  virtual bool Done() const = 0;
  // Calculates it from the calling thread's stack as it stands; the stop
  // may pass again, leaving the cells deeper down.
  virtual void Calculate() = 0;
  // The formula nests too deeply by itself: its value is the error, with a
  // trace entry naming the cell.
  virtual void GiveUp() = 0;
  // Takes its under-way mark off: the evaluation that would calculate it
  // ended another way.
  virtual void Abandon() = 0;
  // The state its calculation ran in, whose circular-reference and abort
  // flags go to the evaluation that calculated it.
  virtual const TCalcState& State() const = 0;
};

namespace TDeepChains {
// Called by a formula cell's calculation as TFormulaTooDeep passes through
// it, the deepest cell first.
void Leave(std::unique_ptr<TLeftCalculation> left);
}  // namespace TDeepChains

// The nesting of evaluation on the calling thread; exposed for tests and for
// the recalculation, which reports formulas nested too deeply.
namespace TEvaluationDepth {
// The number of evaluation calls active on this thread.
int32_t Current();
// The stack bytes kept free below the deepest evaluation call.
size_t ReservedStackBytes();
}  // namespace TEvaluationDepth

}  // namespace dedodiv
