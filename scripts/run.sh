#!/usr/bin/env bash
# Installs what is needed, builds, installs the program into its own folder and starts it.
# The folder of the program file is its settings folder: data there survives rebuilds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
dest="${ZEPHARO_HOME:-$HOME/zepharo}"
mkdir -p "$dest"
install -m 755 build/bin/zepharo "$dest/zepharo.new"
mv -f "$dest/zepharo.new" "$dest/zepharo"
exec "$dest/zepharo"
