#pragma once
// The property-set streams of a compound file (the summary and document
// summary information). A binary workbook's save carries them over byte
// for byte and only patches the creation and last-saved times.

#include <cstdint>

namespace dedodiv {

class TOle2File;

class TOle2Properties {
 public:
  // Property ids of the summary set's two times.
  static constexpr uint32_t PidCreateTime = 12;
  static constexpr uint32_t PidLastSaveTime = 13;

  // Overwrites in place, in the first section of the stream selected in
  // `file`, the creation and the last-saved time (each only when its flag
  // is set) with `fileTime`, a count of 100-nanosecond intervals since
  // 1601-01-01 UTC. A time that is absent or not stored as a file time is
  // left alone. A stream that is no property set raises ErrExcelInvalid;
  // counts are bounded by the bytes the stream holds.
  static void SetFileTimes(TOle2File& file, uint64_t fileTime, bool setCreated, bool setSaved);
  // The file time of a Unix time in seconds.
  static uint64_t FileTimeFromUnix(int64_t seconds);
};

}  // namespace dedodiv
