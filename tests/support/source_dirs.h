#pragma once

// Where the test programs find their fixture files and the embedded
// resources. The paths are compiled into one small file only, so the other
// test sources compile to the same objects whichever checkout builds them.
// Every test source gets this header ahead of its own includes.
namespace markvane_test {
const char* FixturesDir();
const char* ResourcesDir();
}  // namespace markvane_test

#define MARKVANE_FIXTURES (::markvane_test::FixturesDir())
#define MARKVANE_RESOURCES (::markvane_test::ResourcesDir())
