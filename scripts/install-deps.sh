#!/usr/bin/env bash
# Installs what the build, the tests, the fuzzers (clang and its sanitizer and libFuzzer
# run-times) and the demo need (Debian 12). Idempotent.
set -euo pipefail
pkgs=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
      qt6-base-dev qt6-declarative-dev libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
      libxkbcommon-dev fonts-liberation fontconfig xvfb xauth poppler-utils postgresql
      qt6-translations-l10n qt6-l10n-tools clang libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
