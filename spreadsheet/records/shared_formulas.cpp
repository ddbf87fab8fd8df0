// Shared formulas of the sheet being loaded.

#include "spreadsheet/records/shared_formulas.h"

#include "spreadsheet/core/byte_ops.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/attr_tokens.h"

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

}  // namespace dedodiv
