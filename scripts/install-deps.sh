#!/usr/bin/env bash
# Installs, only when missing, every Debian package that the build, the tests, the benchmarks
# and the programs need. Safe to run again and again: it does nothing once all are present.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  libgecode-dev libtinyxml-dev minisat cadical libcadical-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  python3 python3-dev pybind11-dev python3-matplotlib python3-numpy
  nlohmann-json3-dev parallel slurm-wlm munge
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
