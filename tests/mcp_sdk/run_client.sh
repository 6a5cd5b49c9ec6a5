#!/usr/bin/env bash
# Runs the SDK client against the executable with a data folder of its own.
#   run_client.sh <node> <client.mjs> <quillery executable>
set -euo pipefail
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$1" "$2" "$3" "$data"
