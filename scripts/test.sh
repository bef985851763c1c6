#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# A real print queue for the printing tests; they say so and skip where it cannot be made.
bash scripts/setup-test-printer.sh || echo "no test print queue: the print-queue test is skipped"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
