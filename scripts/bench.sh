#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them; extra arguments go to Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target engine_bench
build/release/bench/engine_bench "$@"
