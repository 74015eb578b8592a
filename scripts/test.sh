#!/usr/bin/env bash
# Sets up and builds LIRN and runs the whole test suite (headless: GUI tests get a virtual
# display), then runs it again built with sanitizers: every test under AddressSanitizer and UBSan,
# the threaded tests under ThreadSanitizer. Extra arguments go to every ctest run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LIRN_BUILD_DIR:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/setup.sh" --tests

# run_tests <build dir> [ctest arguments...]
run_tests() {
    local dir="$1"
    shift
    xvfb-run -a -s "-screen 0 1280x800x24" \
        ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" "$@"
}

# build_sanitized <build dir> <sanitizers> <target>: a tree of its own, JUCE and plug-in included.
build_sanitized() {
    echo "lirn: building $3 with -fsanitize=$2 in $1"
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLIRN_SANITIZE="$2" \
        >/dev/null
    cmake --build "$1" --parallel "$jobs" --target "$3"
}

run_tests "$build" "$@"

# alloc_dealloc_mismatch=0: LLVM inside Mesa allocates with the nothrow operator new, which the GL
# tests' allocation counter does not replace, and frees through the operator delete it does: ASan
# would call every such pair a mismatch. intercept_tls_get_addr=0: the runtime misreads the
# dynamic TLS of a library the GL tests load, and LeakSanitizer crashes scanning that bogus range
# (leak checking itself stays on). Set before the build: the LV2 bundle's build step runs
# instrumented too.
export ASAN_OPTIONS=alloc_dealloc_mismatch=0:intercept_tls_get_addr=0
export LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_sanitized "$build-asan" address,undefined lirn_tests
run_tests "$build-asan" "$@"

export TSAN_OPTIONS="suppressions=$root/tests/tsan-suppressions.txt:halt_on_error=1"
build_sanitized "$build-tsan" thread lirn_threaded_tests
run_tests "$build-tsan" -L threaded "$@"
