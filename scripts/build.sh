#!/usr/bin/env bash
# build.sh <build-dir> [extra cmake options...]: configures (once) and builds.
# MARKVANE_JOBS limits the parallel jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
jobs=${MARKVANE_JOBS:-$(nproc)}
cmake --build "$dir" --parallel "$jobs"
