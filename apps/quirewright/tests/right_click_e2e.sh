#!/usr/bin/env bash
# Right-click menus end to end, under the test X server: a layer row's, a
# paragraph style row's, a page thumbnail's and a docked panel tab's menus
# opened by a real secondary click and an entry picked by a real click,
# each leaving the document (or the dock) that the same request over the
# control port leaves.
# Screenshots are left in OUT-FOLDER.
#   right_click_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
# A document with a second layer "Art" (the active one) over the first and
# a paragraph style "Headline", and a text frame ($frame) selected.
make_document() {
  app file.new >/dev/null
  app layer.new '{"name": "Art"}' >/dev/null
  app style.paragraph.create '{"name": "Headline"}' >/dev/null
  frame=$(app frame.create '{"rect": [72, 72, 300, 200], "content": "text", "text": "Grid Notes"}' | jq '.id')
  app selection.set "{\"ids\": [$frame]}" >/dev/null
}
layer_id() { app document.inspect | jq -r --arg n "$1" '.layers[] | select(.name == $n) | .id'; }
layers_of() { app document.inspect | jq -S -c '[.layers[] | {name, visible, locked}]'; }
pages_of() { app document.inspect | jq -S -c '[.spreads[] | [.pages[] | {parent, side}]]'; }
dock_of() { app --method ui.inspect | jq -S -c '.ui | {docking, dockingHidden}'; }
styles_of() { app type.selectionAttrs '{}' | jq -S -c .; }

fresh by-hand
make_document
# --- a layer row: Hide Others ---------------------------------------------------
app window.panel.activate '{"panel": "layers"}' >/dev/null
art=$(layer_id Art)
wait_for "layers.layer.$art"
click "layers.layer.$art" 3
wait_for "layer_menu.Hide Others"
[ -z "$(widget "layer_menu.Merge into Active Layer")" ] || fail "the active layer's menu offers Merge into Active Layer"
shot layer-menu
click "layer_menu.Hide Others"
until_ui '.widgets["layer_menu.Hide Others"] == null' || fail "the layer menu stayed open after the pick"
layers_by_hand=$(layers_of)
# --- a paragraph style row: Apply -----------------------------------------------
app window.panel.activate '{"panel": "paragraphStyles"}' >/dev/null
wait_for pstyle.Headline
click pstyle.Headline 3
wait_for style_menu.style.paragraph.apply
shot style-menu
click style_menu.style.paragraph.apply
until_ui '.widgets["style_menu.style.paragraph.apply"] == null' || fail "the style menu stayed open after the pick"
styles_by_hand=$(styles_of)
# --- a page thumbnail: Duplicate Spread ------------------------------------------
app window.panel.activate '{"panel": "pages"}' >/dev/null
wait_for pages.page.0
click pages.page.0 3
wait_for "page_menu.Duplicate Spread"
shot page-menu
click "page_menu.Duplicate Spread"
until_ui '.widgets["page_menu.Duplicate Spread"] == null' || fail "the page menu stayed open after the pick"
pages_by_hand=$(pages_of)
# --- a docked panel's tab: Close Panel ------------------------------------------
wait_for dock.tab.layers
click dock.tab.layers 3
wait_for dock.tab_menu.close
wait_for dock.tab_menu.float
shot tab-menu
click dock.tab_menu.close
until_ui '.widgets["dock.tab_menu.close"] == null' || fail "the tab menu stayed open after the pick"
until_ui '.widgets["dock.tab.layers"] == null' || fail "Close Panel left the Layers tab"
dock_by_hand=$(dock_of)
quit

fresh by-requests
make_document
app layer.others "{\"id\": $(layer_id Art), \"hide\": true}" >/dev/null
app style.paragraph.apply '{"name": "Headline"}' >/dev/null
app layout.pages.duplicateSpread '{"spread": 0}' >/dev/null
# The panels brought forward in the order the clicks above did.
app window.panel.activate '{"panel": "layers"}' >/dev/null
app window.panel.activate '{"panel": "paragraphStyles"}' >/dev/null
app window.panel.activate '{"panel": "pages"}' >/dev/null
app window.panel.close '{"panel": "layers"}' >/dev/null
layers_by_requests=$(layers_of)
styles_by_requests=$(styles_of)
pages_by_requests=$(pages_of)
dock_by_requests=$(dock_of)
quit

[ "$layers_by_hand" = "$layers_by_requests" ] || fail "Hide Others gave $layers_by_hand, layer.others $layers_by_requests"
ok "a layer row's Hide Others by right click leaves the layers layer.others leaves"
[ "$styles_by_hand" = "$styles_by_requests" ] && [[ "$styles_by_hand" == *Headline* ]] ||
  fail "Apply gave $styles_by_hand, style.paragraph.apply $styles_by_requests"
ok "a style row's Apply by right click styles the text as style.paragraph.apply does"
[ "$pages_by_hand" = "$pages_by_requests" ] && [ "$(echo "$pages_by_hand" | jq length)" -gt 1 ] ||
  fail "Duplicate Spread gave $pages_by_hand, layout.pages.duplicateSpread $pages_by_requests"
ok "a page thumbnail's Duplicate Spread by right click leaves the spreads the request leaves"
[ "$dock_by_hand" = "$dock_by_requests" ] || fail "Close Panel gave $dock_by_hand, window.panel.close $dock_by_requests"
ok "a docked tab's Close Panel by right click leaves the dock window.panel.close leaves"
