#pragma once
// The shared formulas met while one sheet is loaded. A cell of a shared
// block holds only a pointer token to the block's first cell; the SHRFMLA
// record after the block's first FORMULA record holds the tokens, with
// references relative to the cell using them. Formulas are kept by the key
// of their first cell (row in the high 32 bits, column in the low 32,
// 0-based); the first formula stored under a key stays.
//
// The record dispatcher feeds the list in file order: every FORMULA record
// through ApplyTo (a cell of a block already met takes its own copy of the
// tokens, made ordinary for its cell) and every SHRFMLA record through
// AddFromRecord with the FORMULA record before it. After loading no formula
// points at a shared formula any more.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

class TFormulaRecord;
class TFunctionCache;
class TNameRecordList;

class TSharedFormula {
 public:
  TSharedFormula(uint64_t key, std::unique_ptr<TParsedTokenList> data) : Key(key), Data(std::move(data)) {}
  // The tokens of a SHRFMLA body, relative references kept relative.
  static std::unique_ptr<TSharedFormula> CreateFromBiff8(const TNameRecordList* names, uint64_t key,
                                                         std::span<const uint8_t> body, TFunctionCache* functionCache);

  // The token bytes of a SHRFMLA record body: the length at offset 8 and the
  // bytes from offset 10, any array data behind them included. A body too
  // short for the length it claims raises ErrExcelInvalid.
  static std::span<const uint8_t> TokenBytes(std::span<const uint8_t> body, int32_t& tokenLength);
  // The key of a formula that is one pointer token, false for any other.
  static bool IsExp(const TParsedTokenList& tokens, uint64_t& key);
  static uint64_t MakeKey(int32_t row, int32_t col) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) | static_cast<uint32_t>(col);
  }

  const uint64_t Key;
  const std::unique_ptr<TParsedTokenList> Data;
};

class TShrFmlaRecordList {
 public:
  // Null when no formula is stored under the key.
  TSharedFormula* TryGetValue(uint64_t key) const;
  // Takes the formula (leaving the pointer empty) unless one is already
  // stored under its key; then the caller keeps it and gets false.
  bool Add(std::unique_ptr<TSharedFormula>& formula);
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }

  // A loaded FORMULA record: when it points at a shared formula of the list
  // it takes that formula's tokens for its cell.
  void ApplyTo(TFormulaRecord& formula) const;
  // A SHRFMLA record: the formula before it must point at a block (else
  // ErrExcelInvalid); the block's tokens are kept (unless a formula of that
  // key is kept already) and that formula takes them.
  void AddFromRecord(TFormulaRecord* lastFormula, const TNameRecordList* names, std::span<const uint8_t> body,
                     TFunctionCache* functionCache);

 private:
  std::unordered_map<uint64_t, std::unique_ptr<TSharedFormula>> FList;
};

}  // namespace dedodiv
