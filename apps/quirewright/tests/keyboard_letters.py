#!/usr/bin/python3
"""Puts the letters of the languages the scripts type on keys of the
display's keyboard, each letter on a key of its own, its capital on the
same key with Shift, as a keyboard of the language holds them. Run once on
a fresh display, before any program starts.

The display's keyboard (a US one) lacks é, ñ, « and the like. xdotool
types such a letter by binding it to a spare key for its one press and
taking it off at once; a program that reads the press after that (a busy
one reads its input a frame at a time) finds the key bound to nothing,
and the letter is lost. The keyboard has only a few keys bound to nothing
(19), so a text of more letters than that went on losing some. Bound
here, before the program reads the keyboard, the letters stay on their
keys for the display's life and xdotool types them as it types "a".

The keys taken are those that hold only the multimedia and launch keys'
symbols, which no script presses; the keys bound to nothing stay free for
xdotool's own bindings (a letter outside the set, Cyrillic say). Keys the
program reads by position whatever they hold (Cut, Copy, Paste, Back,
Forward, F13 to F24) are left alone.
    keyboard_letters.py [MORE-LETTERS]
"""
import sys

from Xlib import X, display

# The multimedia keys' symbols (XF86*).
VENDOR_FIRST, VENDOR_LAST = 0x1008FF00, 0x1008FFFF
# The keys the program knows by position (evdev key codes): Copy, Paste,
# Cut, Back, Forward, and F13 to F24.
BY_POSITION = {141, 143, 145, 166, 167, *range(191, 203)}

# Punctuation and signs of the interface languages beyond Latin-1.
PUNCTUATION = "\u2026\u2019\u2018\u201c\u201d\u2013\u2014\u20ac\u201e\u201a\u2039\u203a"


def keysym_of(ch):
    code = ord(ch)
    return code if 0x20 <= code <= 0xFF else 0x01000000 | code


def wanted_keys(more):
    """The keys to bind, each a pair of symbols (Shift gives the second)."""
    chars = [chr(c) for c in range(0xA0, 0x100)] + ["\u0153"] + list(PUNCTUATION) + list(more)
    chars = list(dict.fromkeys(ch for ch in chars if ord(ch) >= 0x80))
    keys, paired = [], set()
    # A small letter and its capital on one key.
    for ch in chars:
        upper = ch.upper()
        if ch.islower() and len(upper) == 1 and upper != ch:
            keys.append((keysym_of(ch), keysym_of(upper)))
            paired.update((ch, upper))
    # The rest, signs and letters without a case, two to a key.
    singles = [keysym_of(ch) for ch in chars if ch not in paired]
    for i in range(0, len(singles), 2):
        pair = singles[i:i + 2]
        keys.append((pair[0], pair[-1]))
    return keys


def main():
    more = sys.argv[1] if len(sys.argv) > 1 else ""
    d = display.Display()
    first = d.display.info.min_keycode
    count = d.display.info.max_keycode - first + 1
    keymap = d.get_keyboard_mapping(first, count)
    held = {sym for syms in keymap for sym in syms if sym != X.NoSymbol}

    def vendor_only(syms):
        bound = [s for s in syms if s != X.NoSymbol]
        return bound and all(VENDOR_FIRST <= s <= VENDOR_LAST for s in bound)

    free = [first + i for i, syms in enumerate(keymap) if vendor_only(syms) and first + i not in BY_POSITION]
    keys = [k for k in wanted_keys(more) if k[0] not in held]
    if len(keys) > len(free):
        sys.exit(f"keyboard_letters: {len(keys)} keys wanted, {len(free)} free")
    for code, (lower, upper) in zip(free, keys):
        d.change_keyboard_mapping(code, [(lower, upper)])
    d.sync()


if __name__ == "__main__":
    main()
