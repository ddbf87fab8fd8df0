#!/usr/bin/env bash
# Installs what is missing, builds with the address and undefined-behaviour
# sanitizers, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
# Line tables are enough for the sanitizers' reports and halve the objects.
# clang builds the test tree: with its precompiled headers the build takes
# half of g++'s time.
# The library and its test program compile as unity builds (sources in
# batches of 16): the headers they share are compiled once per batch.
bash scripts/build.sh build/asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DMARKVANE_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DMARKVANE_UNITY=ON
# Unoptimised sanitized frames are several times larger than a release
# build's: the deepest formulas the parser accepts need more than the usual
# 8 MB of stack there.
ulimit -s 65536 2>/dev/null || true
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}
# The corpus-wide suites each take up to ten minutes here when every core is
# busy with the others; a hang still ends at twenty.
ctest --test-dir build/asan --output-on-failure --parallel "$(nproc)" --timeout 1200
