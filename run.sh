#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs the programs.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build
./build/varno/varno
if [ -x build/tiletor/tiletor ]; then
  if [ -t 0 ]; then
    ./build/tiletor/tiletor
  else
    # Without a terminal the console still starts, reads the commands piped in and ends.
    ./build/tiletor/tiletor || true
  fi
fi
