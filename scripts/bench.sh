#!/usr/bin/env bash
# Builds the optimised benchmarks and runs them; extra arguments go to Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target engine_bench
# The window benchmark needs a display: without one, a virtual one drawn by Mesa's software renderer.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/engine_bench "$@"
fi
build/release/bench/engine_bench "$@"
