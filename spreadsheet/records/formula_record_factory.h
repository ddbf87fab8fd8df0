#pragma once
// How the cell store makes and feeds formula cells without knowing the
// formula records: the formula subsystem registers the builder that parses
// a formula text into a FORMULA record, and its records implement
// IFormulaCell. Until a builder is registered a formula value is refused.

#include <cstdint>
#include <functional>

namespace dedodiv {

class IRecordCells;
class TCellRecord;
class TCellValue;
struct TFormula;

// A formula cell as the cell store sees it.
class IFormulaCell {
 public:
  virtual ~IFormulaCell() = default;
  // A loaded value for the cell becomes the formula's cached result.
  virtual void SetCachedResult(const TCellValue& value) = 0;
};

// Parses the formula with relative references starting at (row, col) and
// builds its record (a TCellRecord answering IsFormula), owned by the caller.
using TFormulaRecordBuilder =
    std::function<TCellRecord*(IRecordCells& cells, int32_t row, int32_t col, const TFormula& formula)>;

// Registers the builder (an empty one unregisters it) and hands back the one
// it replaces, so that a temporary registration can be undone.
TFormulaRecordBuilder SetFormulaRecordBuilder(TFormulaRecordBuilder builder);
// The registered builder's record; without one "DedoDiv: Internal Error".
TCellRecord* CreateFormulaRecord(IRecordCells& cells, int32_t row, int32_t col, const TFormula& formula);

}  // namespace dedodiv
