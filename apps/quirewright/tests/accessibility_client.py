#!/usr/bin/env python3
"""A screen reader's client library against the running program: finds the
window, the menu bar and the File menu's entries by name and role on the
accessibility bus, presses "New Document…" through the bus and finds the
dialog, reads the dialog's fields and their names (each its label's),
the pane they stand in (a panel named as its content) and the relations
between them, opens its page size drop-down (named by
its label, not its size) and picks a size, reads and sets its pages field
through the value interface of a spin button, as its width, height and
margins are, sets it as text and presses OK by its bare name, opens the View
menu and finds its entries that can be ticked as check menu items named by
their words alone, sets a spin field of the control bar, steps it with its
arrow buttons and reads a length typed as "4p6" back as 4.5 picas through
the value interface, focuses a tools panel button, presses an icon column
button, a dock tab and a swatch row (a selected item of the named list of
swatches), finds the colour ramp, the glyph grid and a canvas scroll bar
named as the user sees them, compares every widget's name with
ui.inspect's, each checked against what ui.inspect and document.inspect
say, finds a panel's plain
text as a label, then opens a second window, which is published beside
the first and activated while the first is deactivated, and closes it
again. Walked with the Pages panel, the Properties panel, the Character
panel, the style panels, the Effects panel and the Paragraph Style
Options, Document Setup, Find/Change, Footnote Options, New
Cross-Reference and Find/Replace Font dialogs open, every list item stands
in a list, every number field and slider has bounds to read, no drop-down
is named by the value it shows and no pane repeats its dialog's name; a
selectable is a toggle button, a tab or a list item by what it stands in,
and the control bar's fields read the bounds of the command they send.
Heard by name, as ui.inspect names them: the control bar's scale, rotation,
shear and stroke weight fields with a frame selected and its paragraph
style box with text selected; Document Setup's and Color Settings' fields
and drop-downs by the label beside them; and the Swatches panel's Delete
Swatch, greyed with nothing picked, still listing its press.

  accessibility_client.py CLI PORT
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_helpers import app, children, connect, fail, find, find_all, inspect, ok, pump, until, widget_id

cli, port = sys.argv[1], sys.argv[2]
connect(cli, port)

# The window events heard, as (event, window name): delivered while the
# main context is run, which until() does between its tries.
heard = []


def listen(event):
    # A window event carries the window's name, which a closed window can
    # no longer be asked for.
    heard.append((event.type, event.any_data if isinstance(event.any_data, str) else ""))




def action(node, name):
    a = node.queryAction()
    names = [a.getName(i) for i in range(a.nActions)]
    if name not in names:
        fail(f"{widget_id(node)}: no action {name} among {names}")
    if not a.doAction(names.index(name)):
        fail(f"{widget_id(node)}: the bus refused {name}")


def related(node, kind):
    """The targets of the node's relation of that kind."""
    for r in node.getRelationSet():
        if r.getRelationType() == kind:
            return [r.getTarget(i) for i in range(r.getNTargets())]
    return []


def has(node, state):
    return node.getState().contains(state)


# --- the application, its window and menu bar ------------------------------------
desktop = pyatspi.Registry.getDesktop(0)
program = until("no application Omvex Rodove on the accessibility bus",
                lambda: find(desktop, lambda n: n.name == "Omvex Rodove"
                             and n.getRole() == pyatspi.ROLE_APPLICATION, depth=0))
window = until("no window in the application",
               lambda: find(program, lambda n: n.getRole() == pyatspi.ROLE_FRAME, depth=0))
ui = inspect()
if window.name != "Omvex Rodove":
    fail(f"the window is named {window.name!r}")
ext = window.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
if [ext.width, ext.height] != ui["window"]:
    fail(f"the window is {ext.width}x{ext.height} on the bus, {ui['window']} in ui.inspect")
ok(f"the application and its window {window.name!r}, {ext.width}x{ext.height} as ui.inspect says")

# --- every pane of the window says what part of it it is ------------------------------
panes = until("no pane in the window", lambda: find_all(window, lambda n: n.getRole() == pyatspi.ROLE_PANEL))
unnamed_panes = [widget_id(n) or repr(n) for n in panes if not n.name]
if unnamed_panes:
    fail(f"panes without a name in the window: {unnamed_panes}")
pane_names = {n.name for n in panes}
missing = {"Application Bar", "Tools", "Panels", "Panel Icons"} - pane_names
if missing:
    fail(f"no pane named {sorted(missing)} among {sorted(pane_names)}")
ok(f"the window's {len(panes)} panes are named: {sorted(pane_names)}")

bar = until("no menu bar", lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_MENU_BAR))
menus = children(bar)
names = [m.name for m in menus]
if "File" not in names or "Edit" not in names:
    fail(f"the menu bar holds {names}")
for m in menus:
    ident = widget_id(m)
    if m.getRole() != pyatspi.ROLE_MENU:
        fail(f"{ident} is a {m.getRoleName()}")
    if ui["widgetRoles"].get(ident) != "menu" or ui["widgetLabels"].get(ident) != m.name:
        fail(f"{ident}: ui.inspect says {ui['widgetRoles'].get(ident)} {ui['widgetLabels'].get(ident)!r}")
ok(f"the menu bar's menus {names}, named and cast as ui.inspect says")

# --- the File menu opened through the bus, New Document… pressed -------------------
file_menu = menus[names.index("File")]
action(file_menu, "press")
entries = until("the File menu did not open", lambda: children(file_menu))
until("the open File menu is not expanded", lambda: has(file_menu, pyatspi.STATE_EXPANDED))
ui = inspect()
for e in entries:
    ident = widget_id(e)
    if e.getRole() not in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU):
        fail(f"{ident} in the File menu is a {e.getRoleName()}")
    if ui["widgetRoles"].get(ident) not in ("menu item", "menu"):
        fail(f"{ident} is a {ui['widgetRoles'].get(ident)} in ui.inspect")
    if ident in ui["widgetLabels"] and ui["widgetLabels"][ident] != e.name:
        fail(f"{ident} is {e.name!r} on the bus and {ui['widgetLabels'][ident]!r} in ui.inspect")
new_document = next((e for e in entries if e.name == "New Document…"), None)
if new_document is None:
    fail(f"no New Document… among {[e.name for e in entries]}")
ok(f"the File menu opened through the bus: {len(entries)} entries, New Document… a {new_document.getRoleName()}")

action(new_document, "press")
dialog = until("no dialog after New Document…",
               lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_DIALOG))
ui = until("ui.inspect shows no New Document dialog",
           lambda: (lambda u: u if (u.get("dialog") or {}).get("id") == "newDocument" else None)(inspect()))
if dialog.name != "New Document":
    fail(f"the dialog is named {dialog.name!r}")
ok("New Document… pressed through the bus opens the New Document dialog")

# --- the dialog's fields read, its pages field set -------------------------------------
fields = until("the dialog shows no field",
               lambda: find_all(dialog, lambda n: n.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_SPIN_BUTTON)))
for f in fields:
    ident = widget_id(f)
    text = f.queryText().getText(0, -1)
    if ui["widgetValues"].get(ident) != text:
        fail(f"{ident} reads {text!r} on the bus and {ui['widgetValues'].get(ident)!r} in ui.inspect")
    if ui["widgetRoles"].get(ident) not in ("text field", "spin field"):
        fail(f"{ident} is a {ui['widgetRoles'].get(ident)} in ui.inspect")
pages = next((f for f in fields if widget_id(f) == "dialog_pages"), None)
if pages is None:
    fail(f"no pages field among {[widget_id(f) for f in fields]}")
ok(f"{len(fields)} fields of the dialog read as ui.inspect shows them (pages: {pages.queryText().getText(0, -1)!r})")
# Its labels are named by what they show, and each field by its label.
pages_label = find(dialog, lambda n: widget_id(n) == "dialog_label_pages")
if pages_label is None or pages_label.getRole() != pyatspi.ROLE_LABEL or pages_label.name != "Pages":
    fail("the pages field's label: " + (repr((pages_label.getRoleName(), pages_label.name)) if pages_label else "none"))
unnamed = [widget_id(f) for f in fields if not f.name]
if pages.name != "Pages" or unnamed:
    fail(f"the pages field is named {pages.name!r}; fields without a name: {unnamed}")
title = find(dialog, lambda n: widget_id(n) == "dialog_title")
if title is None or title.name != "New Document":
    fail(f"the dialog's title reads {title.name if title else None!r}")
ok("the dialog's title and labels are named by their text, and each field by its label")
# The dialog's scrolled body is one pane: a panel named as the dialog's
# content (its name said again would be heard twice) that holds the
# fields, with no unnamed pane around them.
pane = pages.parent
if pane is None or pane.getRole() != pyatspi.ROLE_PANEL or pane.name != "Content" or pane.parent != dialog:
    fail("the pages field stands in " + (repr((pane.getRoleName(), pane.name, widget_id(pane))) if pane else "nothing"))
unnamed_panes = [widget_id(n) for n in find_all(dialog, lambda n: n.getRole() == pyatspi.ROLE_PANEL and not n.name)]
if unnamed_panes:
    fail(f"unnamed panes in the dialog: {unnamed_panes}")
ok(f"the dialog's fields stand in its body, a panel named {pane.name!r} ({widget_id(pane)!r})")
# The relations between a field and its label, both ways.
labelled_by = [widget_id(n) for n in related(pages, pyatspi.RELATION_LABELLED_BY)]
if labelled_by != ["dialog_label_pages"]:
    fail(f"the pages field is labelled by {labelled_by}")
label_for = [widget_id(n) for n in related(pages_label, pyatspi.RELATION_LABEL_FOR)]
if "dialog_pages" not in label_for:
    fail(f"the pages label is the label for {label_for}")
unrelated = [widget_id(f) for f in fields if f.name and not related(f, pyatspi.RELATION_LABELLED_BY)
             and any(n.getRole() == pyatspi.ROLE_LABEL and n.name == f.name for n in children(f.parent))]
if unrelated:
    fail(f"fields named as a label beside them but not labelled by it: {unrelated}")
ok("the pages field is labelled by its label, which is the label for it, on the bus")

# --- the page size drop-down opened and a size picked through the bus ------------------------
preset = find(dialog, lambda n: widget_id(n) == "dialog_preset")
if preset is None or preset.getRole() != pyatspi.ROLE_COMBO_BOX:
    fail("the dialog's page size: " + (preset.getRoleName() if preset else "none"))
if ui["widgetRoles"].get("dialog_preset") != "combo box" or preset.name != ui["widgetLabels"].get("dialog_preset", ""):
    fail(f"dialog_preset is {preset.name!r} on the bus; ui.inspect: {ui['widgetRoles'].get('dialog_preset')} "
         f"{ui['widgetLabels'].get('dialog_preset')!r}")
action(preset, "press")
until("the page size list did not open", lambda: has(preset, pyatspi.STATE_EXPANDED))
sizes = until("the open page size list holds no entries", lambda: children(preset))
# A size other than the one the face shows.
face = ui["widgetValues"].get("dialog_preset", "")
picked = "A4" if face == "Letter" else "Letter"
letter = next((n for n in sizes if n.name == picked), None)
if letter is None or letter.getRole() != pyatspi.ROLE_LIST_ITEM:
    fail(f"no {picked} entry among {[(widget_id(n), n.getRoleName(), n.name) for n in sizes]}")
before = (inspect().get("dialog") or {}).get("fields", {})
action(letter, "press")
fields_now = until(lambda: f"picking {picked} did not set the dialog's size: {before} now "
                   f"{(inspect().get('dialog') or {}).get('fields')}",
                   lambda: (lambda f: f if f.get("width") != before.get("width") or
                            f.get("height") != before.get("height") else None)(
                       (inspect().get("dialog") or {}).get("fields", {})))
until("the page size list stays open", lambda: not has(preset, pyatspi.STATE_EXPANDED))
until(f"the drop-down does not show {picked}", lambda: inspect()["widgetValues"].get("dialog_preset") == picked)
ok(f"the page size drop-down opened through the bus, its {len(sizes)} entries list items under it; "
   f"{picked} pressed sets {fields_now.get('width')} x {fields_now.get('height')}")

# The dialog's lengths and counts are number fields to a screen reader:
# spin buttons whose value interface reads the number and sets it.
numbers = [f for f in fields if widget_id(f) in ("dialog_width", "dialog_height", "dialog_pages", "dialog_marginTop")]
not_spin = [(widget_id(f), f.getRoleName()) for f in numbers if f.getRole() != pyatspi.ROLE_SPIN_BUTTON]
if len(numbers) != 4 or not_spin:
    fail(f"the dialog's number fields: {[widget_id(f) for f in numbers]}, not spin buttons: {not_spin}")
shown_pages = float((inspect().get("dialog") or {}).get("fields", {}).get("pages") or 0)
if pages.queryValue().currentValue != shown_pages:
    fail(f"the pages field's value reads {pages.queryValue().currentValue}, its text {shown_pages}")
pages.queryValue().currentValue = 4
until("the pages field did not take 4 through its value",
      lambda: str((inspect().get("dialog") or {}).get("fields", {}).get("pages")) == "4")
ok("the dialog's width, height, pages and margin are spin buttons; the pages field's value reads and sets its number")
if preset.name == inspect()["widgetValues"].get("dialog_preset"):
    fail(f"the page size drop-down is named by the size it shows ({preset.name!r})")

pages.queryEditableText().setTextContents("3")
until("the pages field did not take 3",
      lambda: str((inspect().get("dialog") or {}).get("fields", {}).get("pages")) == "3")
until("the bus does not read 3 in the pages field", lambda: pages.queryText().getText(0, -1) == "3")
# Named by its words: "OK", not the caption padded to widen the button.
ok_button = find(dialog, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "OK")
if ok_button is None:
    fail("no OK button in the dialog: " + repr([(widget_id(n), n.getRoleName(), n.name) for n in
                                                 find_all(dialog, lambda n: widget_id(n).startswith("dialog_"))]))
action(ok_button, "press")
until("the dialog did not close", lambda: inspect().get("dialog") is None)
doc = until("no document", lambda: app("--method", "document.inspect"))
if doc.get("pageCount") != 3:
    fail(f"the new document has {doc.get('pageCount')} pages")
ok("the pages field set to 3 and OK pressed through the bus: document.inspect counts 3 pages")

# --- the View menu's entries that can be ticked ------------------------------------------
# Each is a check menu item named by its words, ticked as the setting is:
# the check mark is its state, not part of its name.
view_menu = menus[names.index("View")]
action(view_menu, "press")
view_entries = until("the View menu did not open", lambda: children(view_menu))
padded = [e.name for e in view_entries if e.name != e.name.strip() or e.name.startswith("\u2713")]
if padded:
    fail(f"View menu entries named with their check column: {padded}")
rulers = next((e for e in view_entries if e.name == "Show/Hide Rulers"), None)
if rulers is None or rulers.getRole() != pyatspi.ROLE_CHECK_MENU_ITEM:
    fail("the rulers entry: " + repr([(e.getRoleName(), e.name) for e in view_entries][:12]))
shown = bool(inspect()["ui"].get("rulers"))
if has(rulers, pyatspi.STATE_CHECKED) != shown:
    fail(f"the rulers entry is checked {has(rulers, pyatspi.STATE_CHECKED)} on the bus, the rulers shown {shown}")
checkable = [e.name for e in view_entries if e.getRole() == pyatspi.ROLE_CHECK_MENU_ITEM]
rulers_name = rulers.name  # the entry leaves the bus with its menu
# Pressed, it turns the rulers the other way and the menu closes.
action(rulers, "press")
until("pressing the rulers entry did not turn the rulers", lambda: bool(inspect()["ui"].get("rulers")) != shown)
until("the View menu stays open", lambda: not has(view_menu, pyatspi.STATE_EXPANDED))
app("--method", "ui.set", json.dumps({"rulers": shown}))
ok(f"the View menu's {len(checkable)} entries that can be ticked are check menu items named by their words; "
   f"{rulers_name!r} checked {shown} as the rulers are, and pressed turns them")

# --- a panel's plain text, which is no widget, is a label ---------------------------------
# The Properties panel of the document heads a section "Margins": a label on
# the bus, named by what it says, and not a widget of ui.inspect.
heading = until(lambda: "no Margins label in the window: " + repr(
                    [n.name for n in find_all(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL)]),
                lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == "Margins"))
if not widget_id(heading).startswith("text:") or widget_id(heading) in inspect()["widgets"]:
    fail(f"the Margins heading goes by {widget_id(heading)!r}, a widget of ui.inspect")
ext = heading.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
if ext.width <= 0 or ext.height <= 0:
    fail(f"the Margins heading has no extent: {ext.width}x{ext.height}")
if heading.parent is None or heading.parent.getRole() == pyatspi.ROLE_FRAME:
    fail("the Margins heading is not inside its panel")
ok(f"the Properties panel's plain text {heading.name!r} is a label on the bus ({widget_id(heading)!r}), "
   "not an ui.inspect widget")

# --- a spin field of the control bar set ------------------------------------------------
app("frame.create", json.dumps({"rect": [72, 72, 216, 216]}))
app("edit.selectAll", "{}")
app("--method", "ui.set", json.dumps({"controlBar": True}))
def w_field():
    return find(window, lambda n: widget_id(n) == "cw" and n.getRole() == pyatspi.ROLE_SPIN_BUTTON)
end = time.time() + 15
while w_field() is None and time.time() < end:
    time.sleep(0.1)
width = w_field()
if width is None:
    u = inspect()
    fail(f"no W spin field in the control bar: ui.inspect has {u['widgetRoles'].get('cw')} {u['widgets'].get('cw')}, "
         f"the bus {[(widget_id(n), n.getRoleName()) for n in find_all(window, lambda n: widget_id(n) in ('cw', 'cx'))]}")
before = width.queryText().getText(0, -1)
width.queryValue().currentValue = 200
until("the W field did not take 200", lambda: inspect()["widgetValues"].get("cw", "").startswith("200"))
shown = until("the bus does not read 200 in the W field",
              lambda: (lambda t: t if t.startswith("200") else None)(width.queryText().getText(0, -1)))
ok(f"the control bar's W spin field set from {before!r} to {shown!r} through the bus, as ui.inspect shows it")

# Its arrows are buttons beside it, named for what they do to it.
up = until("no arrow up of the W field on the bus", lambda: find(window, lambda n: widget_id(n) == "cw.up"))
down = find(window, lambda n: widget_id(n) == "cw.down")
if up.getRole() != pyatspi.ROLE_PUSH_BUTTON or up.name != "Increase W" or down is None or down.name != "Decrease W":
    fail(f"the W field's arrows: {up.getRoleName()} {up.name!r}, {down.name if down else None!r}")
stepped_from = inspect()["widgetValues"].get("cw", "")
action(up, "press")
until(f"the W field's arrow up did not step it from {stepped_from!r}",
      lambda: inspect()["widgetValues"].get("cw", "") != stepped_from)
ok(f"the W field's arrows are buttons {up.name!r} and {down.name!r}; pressed, the first steps "
   f"{stepped_from!r} to {inspect()['widgetValues'].get('cw')!r}")

# A length reads through the value interface in the unit the field shows:
# "4p6" is 4.5 picas, not the 4 the text begins with; in a document measured
# in millimetres (New Document's A4 above) the field shows it as 19.05 mm.
in_mm = inspect()["widgetValues"].get("cw", "").endswith("mm")
shown_as, read_as = ("19.05 mm", 19.05) if in_mm else ("4p6", 4.5)
width.queryEditableText().setTextContents("4p6")
until(lambda: f"the W field does not show {shown_as}: {inspect()['widgetValues'].get('cw')!r}",
      lambda: inspect()["widgetValues"].get("cw") == shown_as)
value = until(f"the bus does not read the W field as {read_as}",
              lambda: (lambda v: v if abs(v - read_as) < 1e-9 else None)(width.queryValue().currentValue))
step = width.queryValue().minimumIncrement
ok(f"the W field given '4p6' shows {shown_as!r} and reads {value} through the value interface (step {step}), "
   f"in the unit it shows")

# --- an icon column button pressed through the bus ----------------------------------------
icon = until("no icon_stroke on the bus", lambda: find(window, lambda n: widget_id(n) == "icon_stroke"))
if icon.getRole() != pyatspi.ROLE_PUSH_BUTTON or icon.name != inspect()["widgetLabels"].get("icon_stroke"):
    fail(f"icon_stroke is a {icon.getRoleName()} named {icon.name!r}")
action(icon, "press")
until("pressing the Stroke button did not open the Stroke panel",
      lambda: inspect()["ui"].get("openPanel") == "stroke")
until("the Stroke button is not selected on the bus while its panel is open",
      lambda: has(icon, pyatspi.STATE_SELECTED))
ok(f"the icon column's button {icon.name!r} pressed through the bus opens its panel and is selected")

# --- a dock tab and a swatch row pressed through the bus -------------------------------------
tab = until("no Pages tab of the dock on the bus",
            lambda: find(window, lambda n: widget_id(n) == "docktab_pages"))
if tab.getRole() != pyatspi.ROLE_PAGE_TAB or tab.name != inspect()["widgetLabels"].get("docktab_pages"):
    fail(f"docktab_pages is a {tab.getRoleName()} named {tab.name!r}")
action(tab, "press")
until("pressing the Pages tab did not bring it forward", lambda: inspect()["ui"].get("dockTab") == "pages")
until("the Pages tab is not selected on the bus", lambda: has(tab, pyatspi.STATE_SELECTED))
ok(f"the dock's tab {tab.name!r} pressed through the bus is the dock's tab in ui.inspect, selected on the bus")

app("--method", "ui.set", json.dumps({"panel": "swatches"}))
row_id = "swatch_row:C=100 M=0 Y=0 K=0"
def swatch_row():
    return find(window, lambda n: widget_id(n) == row_id and n.getRole() == pyatspi.ROLE_LIST_ITEM
                and n.name == "C=100 M=0 Y=0 K=0")
row = until(lambda: f"no list item {row_id} named by its swatch on the bus: " + repr(
                [(n.getRoleName(), n.name) for n in find_all(window, lambda n: widget_id(n) == row_id)]) +
            f"; ui.inspect: {inspect()['widgetRoles'].get(row_id)} {inspect()['widgetLabels'].get(row_id)!r}",
            swatch_row)
def fills():
    doc = app("--method", "document.inspect")
    return [item.get("fill") for spread in doc.get("spreads", []) for item in spread.get("items", [])]
if "C=100 M=0 Y=0 K=0" in fills():
    fail(f"the frame is filled with the swatch before the row is pressed: {fills()}")
if row.parent is None or row.parent.getRole() != pyatspi.ROLE_LIST_BOX or row.parent.name != "Swatches":
    fail(f"the swatch row's parent: {(row.parent.getRoleName(), row.parent.name) if row.parent else None}")
action(row, "press")
until(lambda: f"pressing the swatch row did not fill the frame with it: document.inspect's fills {fills()}",
      lambda: "C=100 M=0 Y=0 K=0" in fills())
until("the pressed swatch row is not selected on the bus", lambda: has(row, pyatspi.STATE_SELECTED))
ok(f"the swatch row {row.name!r}, a list item of the list {row.parent.name!r}, pressed through the bus fills "
   "the selected frame with it and is selected")

# --- the drawn controls, named as the user sees them ----------------------------------------
for panel, drawn, role, name in [("color", "color_ramp", pyatspi.ROLE_PUSH_BUTTON, "Color Ramp"),
                                 ("glyphs", "glyph_grid", pyatspi.ROLE_PUSH_BUTTON, "Glyph Grid"),
                                 ("glyphs", "canvas_scroll_v", pyatspi.ROLE_SLIDER, "Vertical Scroll Bar")]:
    app("--method", "ui.set", json.dumps({"panel": panel}))
    node = until(f"no {drawn} on the bus with the {panel} panel open",
                 lambda: find(window, lambda n: widget_id(n) == drawn))
    if node.getRole() != role or node.name != name:
        fail(f"{drawn} is a {node.getRoleName()} named {node.name!r}, not {name!r}")
ok("the colour ramp, the glyph grid and the canvas's scroll bar are a button, a button and a slider named "
   "'Color Ramp', 'Glyph Grid' and 'Vertical Scroll Bar'")

# --- every widget ui.inspect lists is named as the bus names it ----------------------------
def names_on_the_bus():
    out = {}
    stack = [window]
    while stack:
        node = stack.pop()
        try:
            kids = children(node)
        except GLib.GError:
            continue
        for child in kids:
            if child is None:
                continue
            # A node the program took away while the walk went on (a panel
            # just switched redraws its widgets) is no longer on the bus.
            try:
                ident, name = widget_id(child), child.name
            except GLib.GError:
                continue
            if ident:
                out[ident] = name
            stack.append(child)
    return out
def disagreeing():
    bus, ui = names_on_the_bus(), inspect()
    return {i: (n, ui["widgetLabels"].get(i, "")) for i, n in bus.items()
            if i in ui["widgets"] and n != ui["widgetLabels"].get(i, "")}
# The tree may change between the walk and ui.inspect: a name that
# disagrees is looked at once more.
wrong = disagreeing()
if wrong:
    time.sleep(0.5)
    again = disagreeing()
    wrong = {i: v for i, v in again.items() if i in wrong}
if wrong:
    fail(f"names on the bus and in ui.inspect's widgetLabels differ: {dict(list(wrong.items())[:10])}")
ok(f"the {len(names_on_the_bus())} widgets on the bus are named as ui.inspect's widgetLabels names them")

# --- a tools panel button focused ----------------------------------------------------------
ui = inspect()
# The tools panel's icon buttons: selectable buttons named by their tooltips.
button_id = next((n for n, r in ui["widgetRoles"].items() if r == "button" and n in ui["widgetLabels"]
                  and "selectable" in ui["widgetStates"].get(n, []) and "focusable" in ui["widgetStates"][n]), None)
if button_id is None:
    fail("no selectable button in ui.inspect")
button = until(f"no {button_id} on the bus", lambda: find(window, lambda n: widget_id(n) == button_id))
button.queryComponent().grabFocus()
until(f"{button_id} did not take the focus", lambda: has(button, pyatspi.STATE_FOCUSED))
ui = inspect()
if "focused" not in ui["widgetStates"].get(button_id, []):
    fail(f"{button_id} is focused on the bus, not in ui.inspect: {ui['widgetStates'].get(button_id)}")
selected = has(button, pyatspi.STATE_SELECTED)
if selected != ("selected" in ui["widgetStates"][button_id]) or button.name != ui["widgetLabels"][button_id]:
    fail(f"{button_id}: {button.name!r} selected {selected} on the bus; ui.inspect: {ui['widgetLabels'][button_id]!r} "
         f"{ui['widgetStates'][button_id]}")
ok(f"the panel button {button_id} ({button.name!r}, selected {selected}) focused through the bus, "
   "and focused in ui.inspect too")

# --- the tree walked in several states: lists, ranges and names by kind ---------------------
def walk_faults():
    """What a screen reader's user would trip over anywhere in the window: a
    field or a drop-down without a name, a label or a pane that offers
    actions, a greyed button that offers none, a list item outside a list,
    a value with no bounds (the doubles' whole range), a drop-down named by
    the value it shows, a pane inside a dialog named as the dialog."""
    faults, shown = [], inspect()["widgetValues"]
    stack = [(window, [])]
    while stack:
        node, above = stack.pop()
        for child in children(node):
            if child is None:
                continue
            ident, role = widget_id(child), child.getRole()
            where = f"{ident or child.name!r} ({child.getRoleName()})"
            if role == pyatspi.ROLE_LIST_ITEM and node.getRole() not in (pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_COMBO_BOX):
                faults.append(f"{where}: a list item in the {node.getRoleName()} {widget_id(node) or node.name!r}")
            try:
                value = child.queryValue()
            except NotImplementedError:
                value = None
            if value is not None:
                low, high = value.minimumValue, value.maximumValue
                if not (abs(low) < 1e300 and abs(high) < 1e300 and low <= high):
                    faults.append(f"{where}: a range from {low} to {high}")
            elif role in (pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER):
                faults.append(f"{where}: a number with no bounds to read")
            if role in (pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_ENTRY, pyatspi.ROLE_COMBO_BOX) and not child.name:
                faults.append(f"{where}: no name")
            try:
                actions = child.queryAction().nActions
            except NotImplementedError:
                actions = 0
            if role in (pyatspi.ROLE_LABEL, pyatspi.ROLE_PANEL) and actions:
                faults.append(f"{where}: a {child.getRoleName()} with {actions} actions")
            if role == pyatspi.ROLE_PUSH_BUTTON and not has(child, pyatspi.STATE_ENABLED) and not actions:
                faults.append(f"{where}: greyed and offering no action")
            if role == pyatspi.ROLE_COMBO_BOX and child.name and child.name == shown.get(ident):
                faults.append(f"{where}: named by the value it shows")
            if role == pyatspi.ROLE_PANEL:
                dialog_above = next((n for n in reversed(above + [node]) if n.getRole() == pyatspi.ROLE_DIALOG), None)
                if dialog_above is not None and child.name == dialog_above.name:
                    faults.append(f"{where}: a pane named as its dialog")
            stack.append((child, above + [node]))
    return faults


def walked(state):
    # A node the program took away while the walk went on is walked again.
    for _ in range(5):
        try:
            faults = walk_faults()
            break
        except GLib.GError:
            time.sleep(0.5)
    else:
        faults = walk_faults()
    if faults:
        fail(f"{state}: " + "; ".join(faults[:12]))


def node(ident):
    return until(f"no {ident} on the bus", lambda: find(window, lambda n: widget_id(n) == ident))


def heard_as_named(state, expected):
    """Each (id, role, name): the control is of that role on the bus and is
    heard by that name, the name ui.inspect's widgetLabels gives it."""
    labels = inspect()["widgetLabels"]
    for ident, role, name in expected:
        n = node(ident)
        if n.getRole() != role or n.name != name or labels.get(ident) != name:
            fail(f"{state}: {ident} is a {n.getRoleName()} named {n.name!r} on the bus and "
                 f"{labels.get(ident)!r} in ui.inspect, where {name!r} was expected")
    ok(f"{state}: " + ", ".join(f"{ident} heard as {name!r}" for ident, _, name in expected))


app("--method", "ui.set", json.dumps({"panel": "pages"}))
page_row = node("pages.page.0")
parent_row = node("pages.parent.none")
lists = [(page_row.parent.getRoleName(), page_row.parent.name), (parent_row.parent.getRoleName(), parent_row.parent.name)]
if lists != [("list box", "Pages"), ("list box", "Parent Pages")]:
    fail(f"the Pages panel's page and parent rows stand in {lists}")
walked("the Pages panel")
ok("the Pages panel's rows are items of the lists 'Pages' and 'Parent Pages'")

app("edit.deselectAll", "{}")
app("--method", "ui.set", json.dumps({"panel": "properties"}))
count = node("pagecount").queryValue()
scroll = node("canvas_scroll_v").queryValue()
if (count.minimumValue, count.maximumValue, count.currentValue) != (1, 9999, 3):
    fail(f"the page count reads {count.currentValue} from {count.minimumValue} to {count.maximumValue}")
if not (scroll.minimumValue == 0 <= scroll.currentValue <= scroll.maximumValue < 1e6):
    fail(f"the vertical scroll bar reads {scroll.currentValue} from {scroll.minimumValue} to {scroll.maximumValue}")
walked("the Properties panel")
ok(f"the page count reads 3 of 1 to 9999, the scroll bar {scroll.currentValue:.0f} of 0 to {scroll.maximumValue:.0f}")

made = app("frame.create", json.dumps({"rect": [72, 300, 300, 400], "content": "text", "text": "Body text"}))
app("text.select", json.dumps({"story": made["story"], "anchor": 0, "focus": 4}))
family = node("cb_font_family")
shown_family = inspect()["widgetValues"].get("cb_font_family")
if family.getRole() != pyatspi.ROLE_COMBO_BOX or family.name != "Font Family" or not shown_family:
    fail(f"the font family drop-down is a {family.getRoleName()} named {family.name!r} showing {shown_family!r}")
walked("the control bar with text selected")
ok(f"the font family drop-down is named 'Font Family' and shows {shown_family!r}")
heard_as_named("the control bar with text selected",
               [("cb_paragraph_style", pyatspi.ROLE_COMBO_BOX, "Paragraph Style")])

# Painted ticks and pressed faces are heard as they are drawn: a feature box
# of the Typography panel and the Character panel's Bold, on and off.
def heard_as(ident):
    n = node(ident)
    return n.getRoleName(), has(n, pyatspi.STATE_CHECKED), has(n, pyatspi.STATE_PRESSED)


for panel, ident, command, role in (("typography", "otf_liga", "type.feature", "check box"),
                                    ("character", "char_bold", "type.bold", "toggle button")):
    app("--method", "ui.set", json.dumps({"panel": panel}))
    for on in (True, False):
        app(command, json.dumps({"features": {"liga": on}} if command == "type.feature" else {}))
        checked = "checked" in inspect()["widgetStates"].get(ident, [])
        if checked != on:
            fail(f"{ident} is not checked {on} in ui.inspect after {command}")
        got = until(f"{ident} not heard as drawn", lambda: (lambda h: h if h[1] == checked else None)(heard_as(ident)))
        if got[0] != role or (role == "toggle button" and got[2] != checked):
            fail(f"{ident} is heard as {got}, ui.inspect says checked {checked}")
    ok(f"{ident} is a {role} heard checked and not, as ui.inspect lists it")

app("--method", "ui.dialog.open", json.dumps({"id": "paragraphStyleOptions", "fields": {"new": True}}))
section = node("dialog_section_indents")
body = node("dialog_body")
if (section.parent.getRoleName(), section.parent.name) != ("list box", "Sections"):
    fail(f"the style dialog's sections stand in {section.parent.getRoleName()} {section.parent.name!r}")
action(section, "press")
until(lambda: f"the style dialog's body is named {body.name!r} with Indents and Spacing shown",
      lambda: node("dialog_body").name == "Indents and Spacing")
walked("the Paragraph Style Options dialog")
app("--method", "ui.dialog.cancel", "{}")
until("the style dialog did not close", lambda: inspect().get("dialog") is None)
ok("the style dialog's sections are items of the list 'Sections', its body named by the section it shows")

# A selectable is what it stands in makes it: the orientation buttons are
# toggle buttons, Find/Change's modes and the footnote pages tabs of a tab
# list, the rows of a dialog's or a panel's list items of a named list.
def read_as(ident, role, holder, holder_name):
    n = node(ident)
    got = (n.getRoleName(), n.parent.getRoleName(), n.parent.name)
    if (n.getRole(), n.parent.getRole(), n.parent.name) != (role, holder, holder_name):
        fail(f"{ident} is {got}")
    return n


def dialog_walked(kind, checks, fields=()):
    app("--method", "ui.dialog.open", json.dumps({"id": kind}))
    until(f"no {kind} dialog", lambda: (inspect().get("dialog") or {}).get("id") == kind)
    for ident, role, holder, holder_name, *states in checks:
        n = read_as(ident, role, holder, holder_name)
        for state, on in states:
            if has(n, state) != on:
                fail(f"{ident} is {'not ' if on else ''}{state}")
    if fields:
        heard_as_named(f"the {kind} dialog", fields)
    walked(f"the {kind} dialog")
    app("--method", "ui.dialog.cancel", "{}")
    until(f"the {kind} dialog did not close", lambda: inspect().get("dialog") is None)


app("file.newSample", "{}")
# The sample's pages are upright: Portrait is the one checked.
dialog_walked("documentSetup", [("dialog_portrait", pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_PANEL, "Content",
                                 (pyatspi.STATE_CHECKED, True)),
                                ("dialog_landscape", pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_PANEL, "Content",
                                 (pyatspi.STATE_CHECKED, False))],
               # Fields and drop-downs heard by the label beside them.
               [("dialog_intent", pyatspi.ROLE_COMBO_BOX, "Intent:"),
                ("dialog_pages", pyatspi.ROLE_SPIN_BUTTON, "Number of Pages:"),
                ("dialog_size", pyatspi.ROLE_COMBO_BOX, "Size:"),
                ("dialog_width", pyatspi.ROLE_SPIN_BUTTON, "Width:")])
dialog_walked("colorSettings", [], [("dialog_rgb", pyatspi.ROLE_COMBO_BOX, "RGB:"),
                                    ("dialog_cmyk", pyatspi.ROLE_COMBO_BOX, "CMYK:"),
                                    ("dialog_intent", pyatspi.ROLE_COMBO_BOX, "Intent:")])
dialog_walked("findChange", [("dialog_mode_text", pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_PAGE_TAB_LIST, ""),
                             ("dialog_mode_grep", pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_PAGE_TAB_LIST, "")])
dialog_walked("footnoteOptions", [("dialog_tab_numbering", pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_PAGE_TAB_LIST, "")])
dialog_walked("insertXref", [("dialog_xref_style_0", pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_LIST_BOX, "Paragraph Styles")])
dialog_walked("findFont", [("dialog_font_0", pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_LIST_BOX, "Fonts in Document")])
ok("the orientation buttons are toggle buttons, Find/Change's modes and the footnote pages tabs of a tab list, "
   "the cross-reference styles and the fonts items of the lists 'Paragraph Styles' and 'Fonts in Document'")

# The Swatches panel as a flyout, its title the label it is dragged by;
# with no swatch picked, Delete Swatch is greyed on the bus as in
# ui.inspect, and still lists its press, which is refused while greyed.
app("--method", "ui.set", json.dumps({"panel": "swatches"}))
head = node("flyhead")
if head.getRole() != pyatspi.ROLE_LABEL:
    fail(f"the flyout's title is a {head.getRoleName()}")
trash = node("swatch_delete")
trash_states = inspect()["widgetStates"].get("swatch_delete", [])
trash_actions = [trash.queryAction().getName(i) for i in range(trash.queryAction().nActions)]
if has(trash, pyatspi.STATE_ENABLED) or has(trash, pyatspi.STATE_SENSITIVE) or "disabled" not in trash_states:
    fail(f"Delete Swatch with nothing picked: enabled {has(trash, pyatspi.STATE_ENABLED)}, sensitive "
         f"{has(trash, pyatspi.STATE_SENSITIVE)} on the bus; {trash_states} in ui.inspect")
if "press" not in trash_actions:
    fail(f"the greyed Delete Swatch offers {trash_actions}")
walked("the Swatches panel")
ok(f"Delete Swatch ({trash.name!r}) is greyed on the bus and in ui.inspect and lists {trash_actions}")

for panel, ident, holder_name in [("paragraphStyles", "pstyle.Body", "Paragraph Styles"),
                                  ("characterStyles", "cstyle.[None]", "Character Styles")]:
    app("--method", "ui.set", json.dumps({"panel": panel}))
    read_as(ident, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_LIST_BOX, holder_name)
    walked(f"the {panel} panel")
ok("the style panels' rows are items of the lists 'Paragraph Styles' and 'Character Styles'")

# The control bar's and the panels' number fields read the bounds of the
# number they send: the font size type.char's, the opacity object.opacity's
# in per cent, the rotation transform.set's.
made = app("frame.create", json.dumps({"rect": [72, 72, 300, 200]}))
app("edit.selectAll", "{}")
# With a drop shadow, whose fields the Effects panel shows.
app("object.dropShadow", json.dumps({"on": True}))
for panel in ("properties", "effects"):
    app("--method", "ui.set", json.dumps({"panel": panel}))
    walked(f"the {panel} panel with a frame selected")
for ident, low, high in [("cop", 0, 100), ("crot", -360, 360), ("csx", -10000, 10000), ("eop", 0, 100),
                         ("dso", 0, 100)]:
    v = node(ident).queryValue()
    if (v.minimumValue, v.maximumValue) != (low, high):
        fail(f"{ident} reads {v.minimumValue} to {v.maximumValue}, not {low} to {high}")
walked("the control bar with a frame selected")
heard_as_named("the control bar with a frame selected",
               [("csx", pyatspi.ROLE_SPIN_BUTTON, "Scale X Percentage"),
                ("csy", pyatspi.ROLE_SPIN_BUTTON, "Scale Y Percentage"),
                ("crot", pyatspi.ROLE_SPIN_BUTTON, "Rotation Angle"),
                ("cshr", pyatspi.ROLE_SPIN_BUTTON, "Shear X Angle"),
                ("csw", pyatspi.ROLE_SPIN_BUTTON, "Stroke Weight")])
ok("the control bar's opacity, rotation and scale and the Effects panel's opacity and shadow opacity read 0 to "
   "100, -360 to 360, -10000 to 10000, 0 to 100 and 0 to 100")

# --- a second window: published beside the first, its activation heard ---------------------
pyatspi.Registry.registerEventListener(listen, "window:create", "window:activate", "window:deactivate",
                                       "window:destroy")
frames = lambda: [n for n in children(program) if n.getRole() == pyatspi.ROLE_FRAME]
app("window.newWindow", json.dumps({"on": True}))
title = until("no second window in ui.inspect", lambda: (inspect().get("secondWindow") or {}).get("title"))
second = until(f"no second window {title!r} on the bus",
               lambda: next((n for n in frames() if n.name == title), None))
# Its widgets go by the names the window knows them by, as the first's do.
until("the second window shows no canvas", lambda: find(second, lambda n: widget_id(n) == "canvas"))
if widget_id(second) != "window":
    fail(f"the second window's id is {widget_id(second)!r}")
until(lambda: f"no window:activate for {title!r} (heard {heard})", lambda: ("window:activate", title) in heard)
until(lambda: f"no window:deactivate for {window.name!r} (heard {heard})",
      lambda: ("window:deactivate", window.name) in heard)
until("the second window is not active on the bus", lambda: has(second, pyatspi.STATE_ACTIVE))
if has(window, pyatspi.STATE_ACTIVE):
    fail("the first window is still active beside the second")
ok(f"the second window {title!r} is the application's second window on the bus; it was activated "
   "and the first deactivated")

app("window.newWindow", json.dumps({"on": False}))
until(lambda: f"the second window stays on the bus: {[n.name for n in frames()]}", lambda: len(frames()) == 1)
until(lambda: f"no window:destroy for {title!r} (heard {heard})", lambda: ("window:destroy", title) in heard)
until("the first window is not active again", lambda: has(window, pyatspi.STATE_ACTIVE))
ok("the second window closed: it left the bus and the first window is active again")
