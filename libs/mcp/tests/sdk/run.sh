#!/usr/bin/env bash
# Runs the SDK client test when Node.js and the test's packages are there
# (./setup.sh test installs them); otherwise reports the test as skipped.
#   run.sh PATH-TO-quirewright-cli
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null || [ ! -d "$here/node_modules/@modelcontextprotocol/sdk" ] || [ ! -d "$here/node_modules/ajv" ]; then
  echo "skipped: Node.js or the test's npm packages are missing (run: cd $here && npm ci)"
  exit 77
fi
exec node "$here/sdk_client_test.mjs" "$1"
