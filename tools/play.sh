#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it from its game folder.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
tools/build.sh normal
cd build/game
exec ../quorvex
