#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, `fuzz` preset) and runs them, each for SECONDS
# (default 60), JOBS at a time (default half the cores, at least 1). Each target grows a
# working corpus in build/fuzz-corpus/<target>; what crashes one, leaks or hangs is copied
# to tests/fuzz/regressions/<name>/, where ctest replays it from then on.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      targets: script scene profile ads_config device prefs
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

scripts/setup.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in tests/fuzz/*_fuzz.cpp; do
        n=$(basename "$f" .cpp)
        targets+=("${n%_fuzz}")
    done
fi

run() {
    local name=$1 binary=build/fuzz/tests/fuzz/$1_fuzz
    local corpus=build/fuzz-corpus/$name artifacts=build/fuzz-artifacts/$name/
    mkdir -p "$corpus" "$artifacts" "tests/fuzz/regressions/$name"
    mapfile -t seeds < "$binary.seeds"
    local existing=()
    for s in "${seeds[@]}"; do [ -d "$s" ] && existing+=("$s"); done
    # -max_len: small inputs run fast and reach every branch; the largest shipped scene is
    # cut to its first part. -rss_limit_mb: a reader that swallows memory is a finding.
    "$binary" "$corpus" "${existing[@]}" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts" -print_final_stats=1 > "build/fuzz-artifacts/$name.log" 2>&1 || true
    local found=0
    for a in "$artifacts"crash-* "$artifacts"leak-* "$artifacts"timeout-* "$artifacts"oom-*; do
        [ -e "$a" ] || continue
        cp "$a" "tests/fuzz/regressions/$name/"
        found=$((found + 1))
    done
    local execs
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz-artifacts/$name.log" | grep -o '[0-9]*$' || echo 0)
    echo "$name: ${seconds}s, ${execs:-0} runs ($(( ${execs:-0} / (seconds > 0 ? seconds : 1) ))/s), $found new finding(s); log build/fuzz-artifacts/$name.log"
}

running=0
for t in "${targets[@]}"; do
    run "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait
