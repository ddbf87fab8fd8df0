// UsableCores over sched_getaffinity; where the mask cannot be read (more
// CPUs than a cpu_set_t holds) the machine's count stands in.

#include "platform/cpu_cores.h"

#include <sched.h>

#include <thread>

namespace platform {

int32_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? static_cast<int32_t>(machine) : 1;
}

}  // namespace platform
