#!/usr/bin/python3
# Reads the program's window as a screen reader does, over the desktop's accessibility bus
# (AT-SPI). A long-lived helper of the real-window tests: one command a line on stdin, one JSON
# answer a line on stdout.
#
#   focused                 the showing objects that say they have the keyboard focus
#   controls                every showing object a user acts on: role, name, actions, extents
#   find <name>             the showing objects of that name
#   do <name>\t<action>     runs the named action of the first showing object of that name
#   cut <name>              the objects around the named one that do not hold all of it
#   cut-focused             the same for each focused object
#   half-shown <pattern>    the objects whose name matches the regular expression of which only a
#                           part is inside all the objects around them (some of it seen, not all)
#
# The application is found by its name (the first argument, "velto" by default).
import json
import re
import sys

import pyatspi

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_LINK,
    pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_SLIDER,
}

APP_NAME = sys.argv[1] if len(sys.argv) > 1 else "velto"


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == APP_NAME:
            return app
    return None


def showing(node):
    try:
        states = node.getState()
        return states.contains(pyatspi.STATE_SHOWING) or node.getRole() == pyatspi.ROLE_APPLICATION
    except Exception:
        return False


def walk(node, found, depth=0):
    """Every showing object under `node`, depth first."""
    if node is None or depth > 60 or not showing(node):
        return
    found.append(node)
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        walk(child, found, depth + 1)


def describe(node):
    entry = {"name": node.name or "", "role": node.getRoleName(), "description": node.description or ""}
    try:
        action = node.queryAction()
        entry["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        entry["actions"] = []
    except Exception:
        entry["actions"] = []
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        entry["box"] = [box.x, box.y, box.width, box.height]
    except Exception:
        entry["box"] = None
    states = node.getState()
    entry["focused"] = states.contains(pyatspi.STATE_FOCUSED)
    entry["focusable"] = states.contains(pyatspi.STATE_FOCUSABLE)
    entry["enabled"] = states.contains(pyatspi.STATE_ENABLED)
    entry["checkable"] = states.contains(pyatspi.STATE_CHECKABLE)
    entry["checked"] = states.contains(pyatspi.STATE_CHECKED)
    return entry


def nodes():
    app = application()
    found = []
    if app is not None:
        # Nothing is remembered between commands: states and children are read from the program
        # each time (no event loop runs here to keep a cache up to date).
        try:
            app.set_cache_mask(0)
            app.clear_cache()
        except Exception:
            pass
        walk(app, found)
    return found


def cut_by(node):
    """The objects around `node` that do not hold all of it."""
    found = []
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    up = node.parent
    while up is not None and up.getRole() != pyatspi.ROLE_APPLICATION:
        outer = up.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if (box.x < outer.x or box.y < outer.y or box.x + box.width > outer.x + outer.width
                or box.y + box.height > outer.y + outer.height):
            found.append(up)
        up = up.parent
    return found


def answer(command, argument):
    if command == "focused":
        return [describe(n) for n in nodes() if n.getState().contains(pyatspi.STATE_FOCUSED)]
    if command == "controls":
        result = []
        for node in nodes():
            states = node.getState()
            if node.getRole() in CONTROL_ROLES or states.contains(pyatspi.STATE_FOCUSABLE):
                if node.getRole() != pyatspi.ROLE_SCROLL_BAR:
                    result.append(describe(node))
        return result
    if command == "find":
        return [describe(n) for n in nodes() if (n.name or "") == argument]
    if command == "do":
        name, _, wanted = argument.partition("\t")
        for node in nodes():
            if (node.name or "") != name:
                continue
            action = node.queryAction()
            for index in range(action.nActions):
                if action.getName(index) == wanted:
                    return bool(action.doAction(index))
        return False
    if command == "cut":
        # The objects around the named one that do not hold all of it: where it is drawn cut.
        result = []
        for node in nodes():
            if (node.name or "") == argument:
                result.extend(describe(up) for up in cut_by(node))
        return result
    if command == "cut-focused":
        result = []
        for node in nodes():
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                result.extend(describe(up) for up in cut_by(node))
        return result
    if command == "half-shown":
        pattern = re.compile(argument)
        result = []
        for node in nodes():
            if not pattern.fullmatch(node.name or ""):
                continue
            # What of it can be seen: the part inside every object around it.
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            left, top, right, bottom = box.x, box.y, box.x + box.width, box.y + box.height
            up = node.parent
            while up is not None and up.getRole() != pyatspi.ROLE_APPLICATION:
                outer = up.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                left, top = max(left, outer.x), max(top, outer.y)
                right, bottom = min(right, outer.x + outer.width), min(bottom, outer.y + outer.height)
                up = up.parent
            seen = left < right and top < bottom
            whole = (left, top, right, bottom) == (box.x, box.y, box.x + box.width, box.y + box.height)
            if seen and not whole:
                result.append({"name": node.name, "box": [box.x, box.y, box.width, box.height],
                               "seen": [left, top, right - left, bottom - top]})
        return result
    if command == "ready":
        return application() is not None
    raise ValueError("unknown command " + command)


def main():
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        command, _, argument = line.partition(" ")
        try:
            reply = {"ok": True, "value": answer(command, argument)}
        except Exception as error:  # the answer says what went wrong; the test decides
            reply = {"ok": False, "error": repr(error)}
        sys.stdout.write(json.dumps(reply) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
