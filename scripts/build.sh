#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, C++20). KYX_BUILD_TYPE=Release (as CI builds) optimises as the
# default RelWithDebInfo does but leaves the debug information out, a large part of a clean build's time, and
# compiles eight sources at a time (KYX_UNITY_BUILD), which reads the Qt and GoogleTest headers once a batch
# instead of once a file: a clean build takes about a third of the time. A developer's build keeps a unit a file, so
# that a changed file recompiles alone.
# KYX_BUILD_DIR names another build folder (the demo keeps its own, so that it never reconfigures a developer's);
# KYX_PROGRAM_ONLY=1 leaves the test programs and benchmarks out: the program, its plug-ins and tools, the shipped
# files and the VIN data are all that is built.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KYX_BUILD_DIR:-build}"
build_type="${KYX_BUILD_TYPE:-RelWithDebInfo}"
flags=()
if [ "$build_type" = Release ]; then
  flags=(-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DKYX_UNITY_BUILD=ON)
fi
if [ "${KYX_PROGRAM_ONLY:-0}" = 1 ]; then
  flags+=(-DKYX_BUILD_TESTS=OFF -DKYX_BUILD_BENCH=OFF)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${flags[@]}" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
