#!/usr/bin/env bash
# Sets up, builds everything once with the sanitizers and runs every unit test and scenario.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -j"$(nproc)"
