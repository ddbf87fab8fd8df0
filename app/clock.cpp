#include "app/clock.h"

#include <chrono>

TNowParts NowParts(bool utc) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  TNowParts parts;
  parts.Milliseconds = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  if (utc) {
    gmtime_r(&secs, &parts.Fields);
  } else {
    localtime_r(&secs, &parts.Fields);
  }
  return parts;
}
