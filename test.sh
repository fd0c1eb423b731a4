#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: a normal build and
# one under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh libgtest-dev libgmock-dev xvfb xauth
jobs=$(nproc)
status=0
for config in test asan; do
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$config" = asan ] && flags=(-DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON)
  cmake -S . -B "build/$config" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "build/$config" -j "$jobs"
  echo "== tests ($config build)"
  ctest --test-dir "build/$config" -j "$jobs" --output-on-failure || status=1
done
exit $status
