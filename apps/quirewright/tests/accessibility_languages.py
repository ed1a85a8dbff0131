#!/usr/bin/env python3
"""What a screen reader hears of the interface in a language other than
English, read from the accessibility bus: with the sample open, every
widget's description (its tooltip) and the name and description of every
action a widget takes, first in English, then in each language given. In a
language each action is called by its English name still (a client finds
"press" by it) and heard by the words of the language's tables; a widget
described in English is described in the language, by other words than the
English unless the language lists the English as reading the same.

  accessibility_languages.py CLI PORT TABLES LANGUAGE...
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_helpers import app, connect, fail, ok, until, widget_id

cli, port, tables = sys.argv[1], sys.argv[2], sys.argv[3]
languages = sys.argv[4:]
connect(cli, port)

# The actions as a client calls them, with the English a person hears.
ACTIONS = {
    "press": ("Press", "Press the control"),
    "focus": ("Focus", "Move the keyboard focus to the control"),
    "increment": ("Increase", "Increase the value by a step"),
    "decrement": ("Decrease", "Decrease the value by a step"),
    "set value": ("Set Value", "Set the value"),
}
FIVE = {"de": 1, "fr": 2, "es": 3, "ja": 4, "zh": 5}


def rows(path):
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if line and not line.startswith("#"):
                    yield line.split("\t")
    except FileNotFoundError:
        return


def table(language):
    """The language's lookup as the program makes it: its own pairs first,
    then its column of the five-column table."""
    words = {}
    if language in FIVE:
        for cells in rows(f"{tables}/five.tsv"):
            if len(cells) == 6:
                words[cells[0]] = cells[FIVE[language]]
    for cells in rows(f"{tables}/{language}.tsv"):
        if len(cells) == 2:
            words[cells[0]] = cells[1]
    same = {cells[0] for cells in rows(f"{tables}/same-{language}.tsv")}
    return words, same


def heard(window):
    """Each widget's description, and the actions heard, by widget id; read
    again when a node went while it was read (the window was still drawing
    what the last request changed)."""
    for attempt in range(5):
        try:
            return heard_once(window)
        except GLib.GError:
            time.sleep(0.5)
    return heard_once(window)


def heard_once(window):
    descriptions, actions = {}, {}
    stack = [window]
    while stack:
        node = stack.pop()
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            stack.append(child)
            ident = widget_id(child)
            if not ident:
                continue
            if child.description:
                descriptions[ident] = child.description
            try:
                a = child.queryAction()
            except NotImplementedError:
                continue
            actions[ident] = [(a.getName(k), a.getLocalizedName(k), a.getDescription(k)) for k in range(a.nActions)]
    return descriptions, actions


desktop = pyatspi.Registry.getDesktop(0)
program = until("no application Omvex Rodove on the accessibility bus",
                lambda: next((desktop.getChildAtIndex(i) for i in range(desktop.childCount)
                              if desktop.getChildAtIndex(i).name == "Omvex Rodove"), None))
window = until("no window in the application", lambda: program.getChildAtIndex(0))


def file_menu_name():
    ui = app("--method", "ui.inspect")
    return ui["widgetLabels"].get("menu:File")


english_descriptions, english_actions = heard(window)
if not english_descriptions:
    fail("no widget of the sample's window is described")
for ident, acts in english_actions.items():
    for name, localized, description in acts:
        if name not in ACTIONS or (localized, description) != ACTIONS[name]:
            fail(f"{ident}: the action {name!r} is heard as {localized!r}, {description!r}")
ok(f"in English {len(english_descriptions)} widgets are described and their actions heard in English")

for language in languages:
    words, same = table(language)
    app("app.language", json.dumps({"lang": language}))
    until(f"the File menu did not become {words.get('File')!r}", lambda: file_menu_name() == words.get("File"))
    # The bus's tree follows the interface's next frames.
    until(f"the bus still names the menus in English in {language}",
          lambda: any(widget_id(n) == "menu:File" and n.name == words.get("File")
                      for n in pyatspi.utils.findAllDescendants(window, lambda n: n.getRole() == pyatspi.ROLE_MENU)))
    descriptions, actions = heard(window)
    for ident, acts in actions.items():
        for name, localized, description in acts:
            if name not in ACTIONS:
                fail(f"{ident}: an action called {name!r} in {language}")
            title, what = ACTIONS[name]
            if (localized, description) != (words.get(title), words.get(what)):
                fail(f"{ident}: the action {name!r} is heard as {localized!r}, {description!r} in {language}, "
                     f"not {words.get(title)!r}, {words.get(what)!r}")
    english_left = []
    for ident, english in english_descriptions.items():
        if ident not in descriptions:
            continue
        if descriptions[ident] == english and english not in same:
            english_left.append(f"{ident}: {english!r}")
    if english_left:
        fail(f"described in English in {language}:\n  " + "\n  ".join(english_left))
    ok(f"in {language} the {len(descriptions)} widgets described and the actions of {len(actions)} are heard "
       f"in the language")
