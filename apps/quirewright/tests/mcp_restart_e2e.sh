#!/usr/bin/env bash
# The MCP SDK client on `quirewright-cli mcp --connect PORT` while the
# desktop program quits and starts again on the same port (with a new
# control token): the server answers the calls made meanwhile with the
# error and works on in the new program.
#   mcp_restart_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI SDK-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 sdk=$3
. "$(dirname "$0")/start_program.sh"
begin_run
export OM_NO_SPLASH=1
if [ ! -d "$sdk/node_modules/@modelcontextprotocol/sdk" ]; then
  echo "skip MCP SDK client: no node_modules in $sdk (run ./setup.sh test)"
  exit 0
fi
start first --sample
node "$here/mcp_restart.mjs" "$sdk" "$qw" "$cli" "$port" "$t" || fail "MCP SDK client across a restart"
ok "the MCP SDK client works on across the program's restart"
