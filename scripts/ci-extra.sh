#!/usr/bin/env bash
# CI, extra step: the worker-thread passes of the compressor, the threaded improvement pass, and
# searches and in-process compressions on several threads at once, under ThreadSanitizer. Only
# the library and those test programs are built; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VARNO_CI_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNO_TSAN=ON -DVARNO_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target varno_compressor_passes_mt_test varno_compressor_local_test \
  varno_search_concurrent_test compressor_concurrent_test
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# Run the programs directly: a report makes one exit non-zero even when every test passed.
build-tsan/tests/varno/compressor_passes/varno_compressor_passes_mt_test
build-tsan/tests/varno/compressor_local/varno_compressor_local_test --gtest_filter='Improve.*'
build-tsan/tests/varno/search/varno_search_concurrent_test
build-tsan/tests/varno/compressor/compressor_concurrent_test
