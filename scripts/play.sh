#!/usr/bin/env bash
# Sets up, builds the optimised game and starts it: in a window on a desktop, else the
# narrated new-player demo in the terminal. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release -DSHOOTER_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release --target shooter
exec build/release/app/shooter "$@"
