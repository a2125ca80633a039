#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan and runs every test there, with
# the leak checks on (no suppressions: the suites run clean, Qt and system libraries included).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKYX_SANITIZE=ON -DKYX_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
cd build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$(nproc)" --timeout 900
