#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the release build with every folder,
# then platform/, ui/, audio/ and library/ again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

"$root/scripts/build.sh" build
"$root/scripts/build.sh" build-asan -DORVANE_SANITIZE=ON -DORVANE_CORE_ONLY=ON -DORVANE_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo

status=0
ctest --test-dir "$root/build" --output-on-failure -j 2 || status=1
ctest --test-dir "$root/build-asan" --output-on-failure -j 2 || status=1
exit $status
