// Shared formulas of the sheet being loaded.

#include "spreadsheet/records/shared_formulas.h"

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/token_manipulator.h"
#include "spreadsheet/formula/biff8_formula_conversion.h"

namespace dedodiv {

std::span<const uint8_t> TSharedFormula::TokenBytes(std::span<const uint8_t> body, int32_t& tokenLength) {
  constexpr size_t kTokensAt = 10;
  if (body.size() < kTokensAt) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  tokenLength = BitConverter::ToUInt16(body, 8);
  if (kTokensAt + static_cast<size_t>(tokenLength) > body.size()) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  return body.subspan(kTokensAt);
}

bool TSharedFormula::IsExp(const TParsedTokenList& tokens, uint64_t& key) {
  key = 0;
  if (tokens.Count() != 1) return false;
  const auto* exp = dynamic_cast<const TExp_Token*>(tokens.GetToken(0));
  if (exp == nullptr) return false;
  key = MakeKey(exp->Row, exp->Col);
  return true;
}

TSharedFormula* TShrFmlaRecordList::TryGetValue(uint64_t key) const {
  auto it = FList.find(key);
  return it == FList.end() ? nullptr : it->second.get();
}

bool TShrFmlaRecordList::Add(std::unique_ptr<TSharedFormula>& formula) {
  if (formula == nullptr || FList.count(formula->Key) != 0) return false;
  const uint64_t key = formula->Key;
  FList.emplace(key, std::move(formula));
  return true;
}

std::unique_ptr<TSharedFormula> TSharedFormula::CreateFromBiff8(const TNameRecordList* names, uint64_t key,
                                                                std::span<const uint8_t> body,
                                                                TFunctionCache* functionCache) {
  int32_t length = 0;
  TokenBytes(body, length);
  bool hasSubtotal = false;
  bool hasAggregate = false;
  std::unique_ptr<TParsedTokenList> tokens = TTokenManipulator::CreateFromBiff8(
      names, -1, -1, body, 10, length, true, functionCache, hasSubtotal, hasAggregate);
  return std::make_unique<TSharedFormula>(key, std::move(tokens));
}

void TShrFmlaRecordList::ApplyTo(TFormulaRecord& formula) const {
  uint64_t key = 0;
  if (!formula.IsExp(key)) return;
  if (const TSharedFormula* shared = TryGetValue(key))
    formula.MixShared(*shared->Data, formula.Row(), formula.Col(), TGridSize::Grid97);
}

void TShrFmlaRecordList::AddFromRecord(TFormulaRecord* lastFormula, const TNameRecordList* names,
                                       std::span<const uint8_t> body, TFunctionCache* functionCache) {
  uint64_t key = 0;
  if (lastFormula == nullptr || !lastFormula->IsExp(key)) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  std::unique_ptr<TSharedFormula> shared = TSharedFormula::CreateFromBiff8(names, key, body, functionCache);
  TSharedFormula* source = shared.get();
  Add(shared);  // a second formula of the key stays with us and still serves the formula before it
  lastFormula->MixShared(*source->Data, lastFormula->Row(), lastFormula->Col(), TGridSize::Grid97);
}

}  // namespace dedodiv
