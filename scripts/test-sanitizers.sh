#!/usr/bin/env bash
# Builds the whole program and every test, the dialogs' included, with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the tests (offscreen). Any report fails the run: the
# build stops on the first undefined behaviour, and the only leaks let through are those
# inside the font library (scripts/sanitizers/lsan-tests.supp), which caches fonts for good.
#   HALVORA_SANITIZE_BUILD_DIR  build folder (build-sanitize)
#   HALVORA_JOBS                parallel compile and test jobs (all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HALVORA_SANITIZE_BUILD_DIR:-build-sanitize}
jobs=${HALVORA_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVORA_SANITIZE=ON -DHALVORA_BUILD_UI=ON \
      -DHALVORA_BUILD_BENCH=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build "$build" --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/scripts/sanitizers/lsan-tests.supp":print_suppressions=0 \
QT_QPA_PLATFORM=offscreen \
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
