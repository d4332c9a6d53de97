#!/usr/bin/env bash
# Builds the shell and the bare web view it is measured against (default preset), then runs every
# benchmark offscreen and prints the table. Options go to bench/bench.py (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target orvane orvane-bench-baseline -j"$(nproc)"
exec python3 bench/bench.py --build-dir build/default "$@"
