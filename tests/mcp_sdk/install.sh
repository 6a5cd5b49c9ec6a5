#!/usr/bin/env bash
# Installs the MCP client SDK that the end-to-end test drives into the build
# folder: the pinned versions of package-lock.json, without install scripts.
# A second run with the same lock file installs nothing.
#   install.sh <folder of this script> <install folder>
set -euo pipefail
src=$1
dest=$2
mkdir -p "$dest"
cp "$src/package.json" "$src/package-lock.json" "$src/client.mjs" "$dest/"
if [ -f "$dest/node_modules/.lock-installed" ] && cmp -s "$src/package-lock.json" "$dest/node_modules/.lock-installed"; then
  exit 0
fi
cd "$dest"
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
cp package-lock.json node_modules/.lock-installed
