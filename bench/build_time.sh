#!/usr/bin/env bash
# Clean build timing: configures a fresh build folder, builds everything (no
# compiler cache), then prints the wall time of the build and the ten slowest
# translation units as ninja recorded them. With --test it also times the
# whole suite afterwards.
#
#   bench/build_time.sh [--test] [BUILD_DIR]      default BUILD_DIR: build-time/
#   taskset -c 0,1 bench/build_time.sh --test     as a 2-core CI machine sees it
#
# Parallelism follows the CPUs the process may use (nproc honours taskset).
# QUILLERY_BUILD_TYPE picks the build type (RelWithDebInfo, like scripts/build);
# QUILLERY_BENCH=ON builds the benchmarks too (scripts/build-bench), which
# the default build leaves out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

run_tests=0
if [ "${1:-}" = "--test" ]; then
  run_tests=1
  shift
fi
build=${1:-$root/build-time}
type=${QUILLERY_BUILD_TYPE:-RelWithDebInfo}
jobs=$(nproc)

rm -rf "$build"
configure_start=$(date +%s.%N)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQUILLERY_BENCH="${QUILLERY_BENCH:-OFF}" \
  -UCMAKE_CXX_COMPILER_LAUNCHER >/dev/null
build_start=$(date +%s.%N)
cmake --build "$build" --parallel "$jobs" >/dev/null
build_end=$(date +%s.%N)

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
echo "configure: $(seconds "$configure_start" "$build_start") s"
echo "clean build ($type, $jobs jobs): $(seconds "$build_start" "$build_end") s"

# .ninja_log lines after the header: start_ms end_ms mtime output hash.
echo "slowest translation units (s):"
awk -F'\t' '!/^#/ && $4 ~ /\.o$/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$build/.ninja_log" |
  sort -rn | awk 'NR <= 10'

if ((run_tests)); then
  test_start=$(date +%s.%N)
  status=0
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" >"$build/ctest.log" 2>&1 || status=$?
  test_end=$(date +%s.%N)
  echo "suite ($jobs jobs): $(seconds "$test_start" "$test_end") s, $(grep -E 'tests passed' "$build/ctest.log" || echo 'see ctest.log')"
  echo "clean build + suite: $(seconds "$build_start" "$test_end") s"
  exit "$status"
fi
