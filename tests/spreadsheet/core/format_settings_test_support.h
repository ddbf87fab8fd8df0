#pragma once
// Pins the current format settings of the calling thread for one test.

#include "spreadsheet/core/format_settings.h"

namespace dedodiv::testing_support {

// The settings of a locale (empty for the invariant one) while in scope.
class CurrentLocale {
 public:
  explicit CurrentLocale(const UString& name) {
    TDedoDivFormatSettings::SetThreadFormat(TDedoDivFormatSettings::CreateForLocale(name));
  }
  ~CurrentLocale() { TDedoDivFormatSettings::SetThreadFormat(nullptr); }
  CurrentLocale(const CurrentLocale&) = delete;
  CurrentLocale& operator=(const CurrentLocale&) = delete;
};

}  // namespace dedodiv::testing_support
