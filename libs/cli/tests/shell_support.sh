# Sourced by the shell tests: $cli is the program under test, $work a
# fresh folder removed at exit, `check NAME COMMAND...` counts failures and
# `finish` ends with the verdict.
cli=$1
# Python helpers of the tests (pixels.py) are found beside this file.
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
finish() { exit $((failures > 0)); }
# q FILTER TEXT: whether the JSON TEXT matches the jq FILTER; an empty
# TEXT (a command that printed nothing) is no match, where jq -e would
# take no input as success.
q() { test -n "$2" && jq -e "$1" >/dev/null 2>&1 <<<"$2"; }
# The id of the sample's story whose text starts with $1, read from the
# serialised sample document.
sample_story_starting_with() {
  "$cli" run --sample --cmd file.serialize >"$work/serialized.json" 2>/dev/null
  python3 - "$1" "$work/serialized.json" <<'PY'
import base64, io, json, sys, zipfile
package = zipfile.ZipFile(io.BytesIO(base64.b64decode(json.load(open(sys.argv[2]))["base64"])))
stories = json.loads(package.read("document.json"))["stories"]
print(next(key for key, s in stories.items() if s["text"].startswith(sys.argv[1])))
PY
}
# write_png FILE WIDTH HEIGHT: an RGB PNG of a colour gradient, written by
# Python's zlib so that no image tool is needed.
write_png() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
name, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
rows = b"".join(b"\0" + b"".join(bytes((x * 255 // w, y * 255 // h, 128)) for x in range(w)) for y in range(h))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + \
    chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(name, "wb").write(png)
PY
}
