#!/usr/bin/env bash
# Configures and builds one build folder: tools/build.sh [normal|sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-normal}
case "$kind" in
  normal)   dir=build;      flags=() ;;
  sanitize) dir=build-asan; flags=(-DQUORVEX_SANITIZE=ON -DQUORVEX_BENCHMARKS=OFF) ;;
  *) echo "usage: tools/build.sh [normal|sanitize]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
