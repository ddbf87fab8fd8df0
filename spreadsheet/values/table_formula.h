#pragma once
// The formula of a table column: its text and whether it is an array formula.

#include <string>

#include "spreadsheet/core/nullable.h"

namespace dedodiv {

struct TTableFormula {
  std::u16string FFormula;
  bool FIsArray = false;

  static TTableFormula Create(std::u16string formula, bool isArray) {
    return TTableFormula{std::move(formula), isArray};
  }
  const std::u16string& Get_Formula() const { return FFormula; }
  bool Get_IsArray() const { return FIsArray; }
  friend bool operator==(const TTableFormula&, const TTableFormula&) = default;
};

// A nullable form of each record above, as the public model uses them.
using NullableTTableFormula = TNullable<TTableFormula, u"NullableTTableFormula">;

}  // namespace dedodiv
