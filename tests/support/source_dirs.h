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

// Names the file-local namespace of a test source. The unity build defines it
// anew for each source it joins into a batch; compiled alone, a source gets
// this one.
#ifndef MARKVANE_UNITY_ID
#define MARKVANE_UNITY_ID markvane_unity_file
#endif
