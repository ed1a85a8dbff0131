#!/usr/bin/env bash
# The panels' footer and row buttons end to end, under the test X server:
# the pages footer's "plus" clicked with real X input adds a page after the
# page in view, a tag's "Delete" (its context menu, open while a frame is
# selected) removes the tag, and a tracked change's "Accept" and "Reject"
# (the row's context menu) settle it, each leaving the document that the
# engine command gives over the control port. Screenshots are left in OUT-FOLDER.
#   panel_rows_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run

document() { app document.inspect | jq -S 'del(.title, .path)'; }

launch rows

# --- the pages footer's plus ------------------------------------------------------
three_pages() {
  app file.new '{"pages": 3, "facingPages": false}' >/dev/null
  app view.goToPage '{"page": 2}' >/dev/null
  sleep 0.3
}
three_pages
app window.panel.activate '{"panel": "pages"}' >/dev/null
wait_for pages.new
shot pages-footer
click pages.new
until_doc '.pageCount == 4' || fail "the footer's plus left $(app document.inspect | jq .pageCount) pages"
document >"$t/pages-by-x.json"
three_pages
app layout.pages.insert '{"after": 1, "count": 1}' >/dev/null
document >"$t/pages-by-request.json"
diff "$t/pages-by-x.json" "$t/pages-by-request.json" >&2 || fail "the footer's plus and layout.pages.insert differ"
ok "the pages footer's plus adds a page after the page in view, as layout.pages.insert does"

# --- a tag's Delete ---------------------------------------------------------------
two_tags() {
  app file.new '{}' >/dev/null
  app xml.newTag '{"name": "figure"}' >/dev/null
  app xml.newTag '{"name": "caption"}' >/dev/null
  app frame.create '{"rect": [300, 300, 400, 400]}' >/dev/null
}
two_tags
app window.panel.float '{"panel": "tags", "x": 420, "y": 120}' >/dev/null
wait_for tag:figure
[ -z "$(widget tag_delete:figure)" ] || fail "a tag row still has a Delete button of its own"
click tag:figure 3
wait_for tag_menu.delete
shot tags-rows
click tag_menu.delete
for _ in $(seq 1 100); do [ "$(app xml.tags | jq -c '[.tags[].name]')" = '["caption"]' ] && break; sleep 0.05; done
[ "$(app xml.tags | jq -c '[.tags[].name]')" = '["caption"]' ] || fail "the row's Delete left $(app xml.tags | jq -c '[.tags[].name]')"
document >"$t/tags-by-x.json"
two_tags
app xml.deleteTag '{"name": "figure"}' >/dev/null
document >"$t/tags-by-request.json"
diff "$t/tags-by-x.json" "$t/tags-by-request.json" >&2 || fail "the tag row's Delete and xml.deleteTag differ"
app window.panel.close '{"panel": "tags"}' >/dev/null || true
ok "a tag's context-menu Delete removes the tag as xml.deleteTag does"

# --- a tracked change's Accept ------------------------------------------------------
tracked() {
  app file.new '{}' >/dev/null
  caret_in_new_frame
  app text.insert '{"text": "Kept "}' >/dev/null
  app changes.track '{"on": true}' >/dev/null
  app text.insert '{"text": "inserted while tracking"}' >/dev/null
}
tracked
change=$(app changes.list | jq -c '.[0] | {story, start}')
app window.panel.float '{"panel": "trackChanges", "x": 420, "y": 120}' >/dev/null
wait_for change:0
[ -z "$(widget change_accept:0)" ] || fail "a change row still has an Accept button of its own"
shot track-changes-rows
click change:0 3
wait_for change_menu.accept
click change_menu.accept
for _ in $(seq 1 100); do [ "$(app changes.list | jq length)" = 0 ] && break; sleep 0.05; done
[ "$(app changes.list | jq length)" = 0 ] || fail "the row's Accept left $(app changes.list | jq -c .)"
document >"$t/changes-by-x.json"
jq -e '[.. | objects | select(has("preview")) | .preview][0] | test("Kept inserted while tracking")' \
  "$t/changes-by-x.json" >/dev/null || fail "the accepted text is not in the story"
tracked
app changes.accept "$change" >/dev/null
document >"$t/changes-by-request.json"
diff "$t/changes-by-x.json" "$t/changes-by-request.json" >&2 || fail "the change row's Accept and changes.accept differ"
ok "a tracked change's context-menu Accept settles it as changes.accept does"

# --- the row buttons in Arabic --------------------------------------------------------
tracked
app app.language '{"lang": "ar"}' >/dev/null
app window.panel.float '{"panel": "trackChanges", "x": 420, "y": 120}' >/dev/null
wait_for change:0
sleep 0.3
click change:0 3
wait_for change_menu.reject
shot track-changes-rows-arabic
click change_menu.reject
for _ in $(seq 1 100); do [ "$(app changes.list | jq length)" = 0 ] && break; sleep 0.05; done
[ "$(app changes.list | jq length)" = 0 ] || fail "in Arabic the row's Reject left $(app changes.list | jq -c .)"
[[ "$(app document.inspect | jq -r '[.. | objects | select(has("preview")) | .preview][0]')" != *"inserted while tracking"* ]] ||
  fail "the rejected text is still in the story"
ok "in Arabic a tracked change's context-menu Reject takes the inserted text out"
