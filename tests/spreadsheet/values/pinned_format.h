#pragma once
// Pins the calling thread's format settings to the invariant ones, changed by
// the test, while in scope.

#include <functional>
#include <memory>

#include "spreadsheet/core/format_settings.h"

namespace dedodiv::testing {

class PinnedFormat {
 public:
  explicit PinnedFormat(const std::function<void(TFormatSettingsRecord&)>& change = nullptr,
                        const UString& localeName = u"en-US") {
    TFormatSettingsRecord fmt = TDedoDivFormatSettings::CreateInvariantFormat();
    if (change) change(fmt);
    TDedoDivFormatSettings::SetThreadFormat(std::make_shared<TDedoDivFormatSettings>(localeName, fmt));
  }
  ~PinnedFormat() { TDedoDivFormatSettings::SetThreadFormat(nullptr); }
  PinnedFormat(const PinnedFormat&) = delete;
  PinnedFormat& operator=(const PinnedFormat&) = delete;
};

// Comma decimals and point grouping, as many European locales write numbers.
inline void CommaDecimals(TFormatSettingsRecord& fmt) {
  fmt.DecimalSeparator = u',';
  fmt.ThousandSeparator = u'.';
}

}  // namespace dedodiv::testing
