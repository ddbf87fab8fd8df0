#pragma once
// The processors the program may run on, for sizing pools of worker
// threads: the calling thread's CPU affinity, which taskset, cgroup CPU sets
// and container limits narrow, rather than every processor of the machine.

#include <cstdint>

namespace platform {

// The CPUs the calling thread may run on; at least 1.
int32_t UsableCores();

}  // namespace platform
