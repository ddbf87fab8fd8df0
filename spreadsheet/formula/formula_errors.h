#pragma once
// The failure of a floating-point operation inside a formula (overflow,
// division by zero, an invalid operation or a result that is no finite
// number). Arithmetic checks its results and raises it; evaluation turns it
// into #NUM!, as it does a failed conversion (EConvertError).

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {

class EMathError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EMathError"; }
};

}  // namespace dedodiv
