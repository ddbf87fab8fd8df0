// The unsupported-formula report: equality and hash of an entry, and the
// list that keeps the first of equal entries.

#include "spreadsheet/values/unsupported_formula.h"

#include <utility>

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/lists.h"

namespace dedodiv {

TUnsupportedFormula::TUnsupportedFormula(TUnsupportedFormulaErrorType errorType, const TCellAddress& cell,
                                         UString functionName, UString fileName,
                                         std::vector<TCellAddressWithFileName> stackTrace)
    : FErrorType(errorType),
      FCell(cell),
      FFunctionName(std::move(functionName)),
      FFileName(std::move(fileName)),
      FStackTrace(std::move(stackTrace)) {}

bool TUnsupportedFormula::Equals(const TDedoDivObject* other) const {
  const auto* o = dynamic_cast<const TUnsupportedFormula*>(other);
  return o != nullptr && o->FErrorType == FErrorType && o->FCell == FCell && o->FFunctionName == FFunctionName &&
         o->FFileName == FFileName && o->FStackTrace == FStackTrace;
}

int32_t TUnsupportedFormula::GetHashCode() const {
  return HashCoder::GetHash(int32_t(FErrorType), FCell.GetHashCode(), HashCoder::Hash(FFunctionName),
                            HashCoder::Hash(FFileName));
}

const TUnsupportedFormula& TUnsupportedFormulaList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) ThrowIndexOutOfBounds();
  return *FList[size_t(index)];
}

void TUnsupportedFormulaList::Add(std::unique_ptr<TUnsupportedFormula> entry) {
  if (!entry || FUsedCells.count(entry.get()) != 0) return;
  FUsedCells.insert(entry.get());
  FList.push_back(std::move(entry));
}

}  // namespace dedodiv
