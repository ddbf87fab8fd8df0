#!/usr/bin/env bash
# Installs what is missing, builds the workbench and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DMARKVANE_TESTS=OFF
# The settings files live beside the program.
exec build/release/gpt_markvane "$@"
