#pragma once
// The current time broken into calendar fields, with its milliseconds.

#include <ctime>

struct TNowParts {
  std::tm Fields{};
  int Milliseconds = 0;
};

// Now, as UTC or as local time.
TNowParts NowParts(bool utc);
