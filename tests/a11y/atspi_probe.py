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
#   screen                  one reading of what shows, for a check of a whole screen: {"unnamed":
#                           the controls without a name, "cut": the controls partly drawn outside an
#                           object around them that does not scroll, "shared": the names that more
#                           than one row's menu button gives (each should say whose row it is)}
#
# The application is found by its name (the first argument, "velto" by default). With --self-test
# it checks instead what "screen" calls cut, on made-up boxes, and exits non-zero on a mistake.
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


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [box.x, box.y, box.x + box.width, box.y + box.height]


def has_scroll_bar(node, depth=2):
    """Whether a scroll bar is among the children of `node` or theirs (a scroll area holds its bars
    in containers of their own)."""
    try:
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_SCROLL_BAR or (depth > 1 and has_scroll_bar(child, depth - 1)):
                return True
    except Exception:
        pass
    return False


WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW}
VIEW_ROLES = {pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE}


class Around:
    """An object around a control, as met on the walk: its box, and whether it is a view that
    scrolls (read only when it hides some of a control)."""

    def __init__(self, node, box, outer):
        self.node, self.box, self.outer = node, box, outer
        self._own = None

    def own_view(self):
        # A list, table or tree is a view that scrolls its rows. A scroll area shows its bars (in
        # containers of their own) among its children; one whose bars are off holds a content
        # larger than itself that starts at or before its own corner.
        if self._own is None:
            self._own = False
            try:
                role = self.node.getRole()
                if role in VIEW_ROLES:
                    self._own = True
                elif role not in WINDOW_ROLES:
                    self._own = has_scroll_bar(self.node) or any(
                        content[0] <= self.box[0] and content[1] <= self.box[1] and
                        (content[2] > self.box[2] or content[3] > self.box[3])
                        for content in child_boxes(self.node))
            except Exception:
                pass
        return self._own

    def scrolls(self):
        # The view inside a scroll area, or the area itself.
        return self.own_view() or (self.outer is not None and self.outer.own_view())

    def is_window(self):
        try:
            return self.node.getRole() in WINDOW_ROLES
        except Exception:
            return False


def child_boxes(node):
    boxes = []
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None and showing(child):
            boxes.append(extents(child))
    return boxes


def clipped(box, around):
    """The objects around a control (`around`, nearest first) that hide part of what is still seen
    of it and do not scroll. Going out from the control, each keeps only what lies inside it: a
    view that scrolls may hide a row (it can be brought into view); anything else that hides some
    of what is left cuts it (a dialog wider than the window). What a view hides altogether is out
    of sight, not cut, unless the window is what hides it."""
    if box[2] <= box[0] or box[3] <= box[1]:
        return []
    seen = list(box)
    clippers = []
    for up in around:
        outer = up.box
        inside = [max(seen[0], outer[0]), max(seen[1], outer[1]), min(seen[2], outer[2]), min(seen[3], outer[3])]
        if inside == seen:
            continue
        if inside[0] >= inside[2] or inside[1] >= inside[3]:
            return clippers + [up] if up.is_window() else clippers
        if not up.scrolls():
            clippers.append(up)
        seen = inside
    return clippers


MENU_NAME = re.compile(r"(?i).*\b(actions|menu|options)\b.*")


def screen():
    """One walk of what shows: the unnamed controls, the cut ones and the menu names shared by rows."""
    unnamed, cut, names = [], [], {}
    app = application()
    if app is None:
        return {"unnamed": [], "cut": [], "shared": []}
    try:
        app.set_cache_mask(0)
        app.clear_cache()
    except Exception:
        pass

    def visit(node, around, depth):
        # `around`: the objects around `node`, nearest first.
        if node is None or depth > 60:
            return
        try:
            role = node.getRole()
            inner = around
            if role != pyatspi.ROLE_APPLICATION:
                states = node.getState()
                if not states.contains(pyatspi.STATE_SHOWING):
                    return
                box = extents(node)
                # Only what is found is described in full (each reading is a call to the program).
                if (role in CONTROL_ROLES or states.contains(pyatspi.STATE_FOCUSABLE)) and \
                        role != pyatspi.ROLE_SCROLL_BAR:
                    name = node.name or ""
                    if not name.strip():
                        entry = describe(node)
                        entry["parent"] = (around[0].node.getRoleName() + " " + (around[0].node.name or "")
                                           if around else "")
                        unnamed.append(entry)
                    by = clipped(box, around)
                    if by:
                        entry = describe(node)
                        entry["by"] = [{"name": up.node.name or "", "role": up.node.getRoleName(),
                                        "box": [up.box[0], up.box[1], up.box[2] - up.box[0], up.box[3] - up.box[1]]}
                                       for up in by]
                        cut.append(entry)
                    if MENU_NAME.fullmatch(name):
                        names[name] = names.get(name, 0) + 1
                inner = [Around(node, box, around[0] if around else None)] + around
            for index in range(node.childCount):
                visit(node.getChildAtIndex(index), inner, depth + 1)
        except Exception:
            return  # gone while read

    visit(app, [], 0)
    return {"unnamed": unnamed, "cut": cut, "shared": [name for name, count in names.items() if count > 1]}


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
    if command == "screen":
        return screen()
    if command == "ready":
        return application() is not None
    raise ValueError("unknown command " + command)


class MadeUp:
    """An object around a control for the self-test: a box, whether it scrolls, whether a window."""

    def __init__(self, name, box, scrolling=False, window=False):
        self.name, self.box, self.scrolling, self.window = name, box, scrolling, window

    def scrolls(self):
        return self.scrolling

    def is_window(self):
        return self.window


def self_test():
    window = MadeUp("window", [0, 0, 1280, 720], window=True)
    narrow = MadeUp("window", [0, 0, 945, 720], window=True)
    sheet = MadeUp("sheet", [89, 100, 1191, 700])
    view = MadeUp("view", [0, 0, 300, 530], scrolling=True)
    panel = MadeUp("panel", [0, 0, 300, 530])
    cases = [
        ("inside everything", [100, 100, 200, 140], [sheet, window], []),
        ("a sheet wider than the window", [900, 600, 1100, 640], [sheet, narrow], ["window"]),
        ("a row half out of a view that scrolls", [0, 500, 300, 560], [view, window], []),
        ("a row scrolled out of view", [0, 800, 300, 860], [view, window], []),
        ("half out of a panel that does not scroll", [0, 500, 300, 560], [panel, window], ["panel"]),
        ("wholly past the window's edge", [1300, 10, 1400, 50], [window], ["window"]),
        ("half out of the window behind a view", [0, 700, 300, 760], [MadeUp("view", [0, 0, 300, 900], True), window],
         ["window"]),
    ]
    wrong = 0
    for what, box, around, expected in cases:
        found = [up.name for up in clipped(box, around)]
        if found != expected:
            wrong += 1
            sys.stderr.write("%s: cut by %s, expected %s\n" % (what, found, expected))
    return wrong


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        sys.exit(1 if self_test() else 0)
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
