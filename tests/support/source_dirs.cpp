#include "support/source_dirs.h"

namespace markvane_test {

const char* FixturesDir() { return MARKVANE_FIXTURES_DIR; }

const char* ResourcesDir() { return MARKVANE_RESOURCES_DIR; }

}  // namespace markvane_test
