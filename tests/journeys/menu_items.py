#!/usr/bin/env python3
"""The items of one of the program's menus, read from its resource script,
for the menu walk (the journey-*-menu-walk-*.sh scripts):

  menu_items.py RC MENU      one line an item, in menu order:
                             "KEY PATH ID CAPTION"

KEY is the mnemonic of the item's menu in the menu bar (lower case), PATH
the item's place under it: the number of Down presses from the menu's first
item, and for an item of a nested pop-up the presses there after Right,
joined by "." ("3", "2.4"). Separators take no press (the keyboard skips
them); pop-ups themselves are not items. CAPTION is the item's text without
its mnemonic.
"""
import re
import sys

ITEM = re.compile(r'^\s*MENUITEM\s+"([^"]*)"\s*,\s*(\d+)')
POPUP = re.compile(r'^\s*POPUP\s+"([^"]*)"')


def mnemonic(text):
    match = re.search(r"&(.)", text)
    return match.group(1).lower() if match else "?"


def caption(text):
    return re.sub(r"\(&.\)|&", "", text)


def items(lines, name):
    start = None
    for n, line in enumerate(lines):
        if re.match(r"^%s\s+MENU\b" % re.escape(name), line):
            start = n
            break
    if start is None:
        raise SystemExit("menu_items: no menu " + name)
    # A stack of [place counter, path] for the open pop-ups; the bar first.
    stack = []
    key = None
    out = []
    depth = 0
    for line in lines[start + 1:]:
        stripped = line.strip()
        if stripped == "BEGIN":
            depth += 1
            continue
        if stripped == "END":
            depth -= 1
            if depth == 0:
                break
            if stack:
                stack.pop()
            continue
        popup = POPUP.match(line)
        if popup:
            if depth == 1:
                key = mnemonic(popup.group(1))
                stack = [[0, []]]
            else:
                place = stack[-1][0]
                stack[-1][0] += 1
                stack.append([0, stack[-1][1] + [place]])
            continue
        item = ITEM.match(line)
        if item and stack:
            place = stack[-1][0]
            stack[-1][0] += 1
            path = ".".join(str(p) for p in stack[-1][1] + [place])
            out.append("%s %s %s %s" % (key, path, item.group(2), caption(item.group(1))))
    return out


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        lines = f.read().splitlines()
    for line in items(lines, argv[2]):
        print(line)


if __name__ == "__main__":
    main(sys.argv)
