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
import os
import re
import sys

import pyatspi
from gi.repository import Atspi, Gio, GLib

CONTROL_ROLES = {int(role) for role in (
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
)}
ROLE_APPLICATION = int(pyatspi.ROLE_APPLICATION)
ROLE_SCROLL_BAR = int(pyatspi.ROLE_SCROLL_BAR)

APP_NAME = sys.argv[1] if len(sys.argv) > 1 else "velto"

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
ACTION = "org.a11y.atspi.Action"
PROPERTIES = "org.freedesktop.DBus.Properties"
REGISTRY = "org.a11y.atspi.Registry"
ROOT = "/org/a11y/atspi/accessible/root"

# How many calls may wait for their answers at once.
IN_FLIGHT = 256
# How long one call may take before the object counts as gone (milliseconds).
CALL_TIMEOUT = 10000


class Bus:
    """The accessibility bus. A reading of the program asks it many small questions (a state, the
    children, a name, a box for every object); they are sent together and answered together, so
    that a reading costs a few trips to the program rather than one trip a question."""

    def __init__(self):
        self.connection = None

    def connect(self):
        if self.connection is None:
            address = os.environ.get("AT_SPI_BUS_ADDRESS")
            if not address:
                session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
                address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                            GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, CALL_TIMEOUT,
                                            None).unpack()[0]
            self.connection = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        return self.connection

    def ask(self, questions):
        """The answers to `questions` ((bus name, path, interface, method, arguments) each), in
        their order: the unpacked reply, or None where the call failed (the object is gone, or has
        not that interface)."""
        connection = self.connect()
        answers = [None] * len(questions)
        if not questions:
            return answers
        loop = GLib.MainLoop()
        state = {"next": 0, "open": 0}

        def send():
            while state["next"] < len(questions) and state["open"] < IN_FLIGHT:
                index = state["next"]
                state["next"] += 1
                state["open"] += 1
                name, path, interface, method, arguments = questions[index]
                connection.call(name, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE,
                                CALL_TIMEOUT, None, answered, index)

        def answered(source, result, index):
            try:
                answers[index] = source.call_finish(result).unpack()
            except GLib.Error:
                answers[index] = None
            state["open"] -= 1
            send()
            if state["open"] == 0 and state["next"] == len(questions):
                loop.quit()

        send()
        loop.run()
        return answers

    def ask_one(self, name, path, interface, method, arguments=None):
        answer = self.ask([(name, path, interface, method, arguments)])[0]
        if answer is None:
            raise LookupError("%s.%s of %s failed" % (interface, method, path))
        return answer


BUS = Bus()
_application = None  # (bus name, path) of the program once found


def role_name(role):
    try:
        known = Atspi.Role(role)
        if known not in (Atspi.Role.EXTENDED, Atspi.Role.LAST_DEFINED):
            return Atspi.role_get_name(known)
    except (ValueError, TypeError):
        pass
    return ""


class Node:
    """An object of the program as one reading found it."""

    def __init__(self, reference, parent=None, depth=0):
        self.bus_name, self.path = reference
        self.parent = parent
        self.depth = depth
        self.states = None  # the state bits; None once the object is gone
        self.role = None
        self.child_references = None
        self.children = None  # every child read, showing or not (Nodes)
        self.name = None
        self.box = None  # [x, y, width, height]; None where it has none
        self.description = None
        self.actions = None

    def has(self, state):
        bits = self.states
        return bits is not None and bool((bits[int(state) // 32] >> (int(state) % 32)) & 1)

    def showing(self):
        return self.states is not None and (self.has(pyatspi.STATE_SHOWING) or self.role == ROLE_APPLICATION)

    def question(self, interface, method, arguments=None):
        return (self.bus_name, self.path, interface, method, arguments)

    def role_text(self):
        return role_name(self.role) if self.role is not None else ""

    def shown_children(self):
        return [child for child in (self.children or []) if child.showing()]

    def read_children(self):
        """Reads the children of an object the walk did not go into (one not showing)."""
        if self.children is None:
            references = self.child_references
            if references is None:
                answer = BUS.ask([self.question(ACCESSIBLE, "GetChildren")])[0]
                references = answer[0] if answer else []
            self.children = [Node(reference, self, self.depth + 1) for reference in references]
            read(self.children, ("state", "role"))
        return self.children


# What read() can ask of an object.
QUESTIONS = {
    "state": (ACCESSIBLE, "GetState", None),
    "role": (ACCESSIBLE, "GetRole", None),
    "children": (ACCESSIBLE, "GetChildren", None),
    "name": (PROPERTIES, "Get", GLib.Variant("(ss)", (ACCESSIBLE, "Name"))),
    "description": (PROPERTIES, "Get", GLib.Variant("(ss)", (ACCESSIBLE, "Description"))),
    "box": (COMPONENT, "GetExtents", GLib.Variant("(u)", (int(pyatspi.DESKTOP_COORDS),))),
    "actions": (ACTION, "GetActions", None),
}


def read(nodes, what):
    """Reads `what` (keys of QUESTIONS) of every node in `nodes`, all in one exchange."""
    questions = [node.question(*QUESTIONS[key]) for node in nodes for key in what]
    answers = iter(BUS.ask(questions))
    for node in nodes:
        for key in what:
            answer = next(answers)
            if key == "state":
                node.states = list(answer[0]) if answer else None
            elif key == "role":
                node.role = answer[0] if answer else None
            elif key == "children":
                node.child_references = answer[0] if answer else []
            elif key in ("name", "description"):
                setattr(node, key, answer[0] if answer else "")
            elif key == "box":
                node.box = list(answer[0]) if answer else None
            elif key == "actions":
                node.actions = [action[0] for action in answer[0]] if answer else []


def application():
    """The program's root object, found among the applications on the bus by its name."""
    global _application
    if _application is not None:
        node = Node(_application)
        read([node], ("state", "role", "name"))
        if node.states is not None and node.name == APP_NAME:
            return node
        _application = None
    answer = BUS.ask([(REGISTRY, ROOT, ACCESSIBLE, "GetChildren", None)])[0]
    candidates = [Node(reference) for reference in (answer[0] if answer else [])]
    read(candidates, ("name",))
    for node in candidates:
        if node.name == APP_NAME:
            _application = (node.bus_name, node.path)
            read([node], ("state", "role"))
            return node
    return None


def nodes(what=()):
    """Every showing object of the program, depth first (an object before what it holds), with
    `what` read of each besides its state, role and children. Nothing but where the program
    is on the bus is remembered between commands: its objects are read anew each time."""
    app = application()
    if app is None:
        return []
    # One exchange a level of the tree: the states, roles and children of all its objects.
    read([app], ("children",))
    level = [app]
    while level:
        below = []
        for node in level:
            if node.depth >= 60:
                node.children = []
                continue
            node.children = [Node(reference, node, node.depth + 1) for reference in node.child_references]
            below.extend(node.children)
        read(below, ("state", "role", "children"))
        level = [node for node in below if node.showing()]
    found = []

    def visit(node):
        found.append(node)
        for child in node.shown_children():
            visit(child)

    visit(app)
    read(found, what)
    return found


def describe(nodes_):
    """What a test reads of each object: name, path (the same while the object lives), role,
    description, actions, box and states."""
    read([node for node in nodes_ if node.name is None], ("name",))
    read([node for node in nodes_ if node.box is None], ("box",))
    read(nodes_, ("description", "actions"))
    entries = []
    for node in nodes_:
        entries.append({
            "name": node.name or "", "path": node.path, "role": node.role_text(),
            "description": node.description or "",
            "actions": node.actions or [], "box": node.box,
            "focused": node.has(pyatspi.STATE_FOCUSED), "focusable": node.has(pyatspi.STATE_FOCUSABLE),
            "enabled": node.has(pyatspi.STATE_ENABLED), "checkable": node.has(pyatspi.STATE_CHECKABLE),
            "checked": node.has(pyatspi.STATE_CHECKED),
        })
    return entries


def around(node):
    """The objects around `node` up to the application, nearest first."""
    result = []
    up = node.parent
    while up is not None and up.role != ROLE_APPLICATION:
        result.append(up)
        up = up.parent
    return result


def edges(box):
    return [box[0], box[1], box[0] + box[2], box[1] + box[3]]


def cut_by(node):
    """The objects around `node` that do not hold all of it."""
    box = node.box
    if box is None:
        raise LookupError("no box for " + (node.name or node.path))
    found = []
    for up in around(node):
        outer = up.box
        if outer is None:
            raise LookupError("no box for " + (up.name or up.path))
        if (box[0] < outer[0] or box[1] < outer[1] or box[0] + box[2] > outer[0] + outer[2]
                or box[1] + box[3] > outer[1] + outer[3]):
            found.append(up)
    return found


def has_scroll_bar(node, depth=2):
    """Whether a scroll bar is among the children of `node` or theirs (a scroll area holds its bars
    in containers of their own)."""
    for child in node.read_children():
        if child.role == ROLE_SCROLL_BAR or (depth > 1 and has_scroll_bar(child, depth - 1)):
            return True
    return False


WINDOW_ROLES = {int(pyatspi.ROLE_FRAME), int(pyatspi.ROLE_DIALOG), int(pyatspi.ROLE_WINDOW)}
VIEW_ROLES = {int(role) for role in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE,
                                     pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE)}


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
            role = self.node.role
            if role in VIEW_ROLES:
                self._own = True
            elif role not in WINDOW_ROLES:
                self._own = has_scroll_bar(self.node) or any(
                    content[0] <= self.box[0] and content[1] <= self.box[1] and
                    (content[2] > self.box[2] or content[3] > self.box[3])
                    for content in child_boxes(self.node))
        return self._own

    def scrolls(self):
        # The view inside a scroll area, or the area itself.
        return self.own_view() or (self.outer is not None and self.outer.own_view())

    def is_window(self):
        return self.node.role in WINDOW_ROLES


def child_boxes(node):
    return [edges(child.box) for child in node.shown_children() if child.box is not None]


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


def is_control(node):
    return (node.role in CONTROL_ROLES or node.has(pyatspi.STATE_FOCUSABLE)) and \
        node.role != ROLE_SCROLL_BAR


def screen():
    """One reading of what shows: the unnamed controls, the cut ones and the menu names shared by
    rows."""
    unnamed, cut, names = [], [], {}
    found = nodes(("name", "box"))
    if not found:
        return {"unnamed": [], "cut": [], "shared": []}

    def visit(node, outside):
        # `outside`: the objects around `node`, nearest first.
        inner = outside
        if node.role != ROLE_APPLICATION:
            box = edges(node.box) if node.box is not None else None
            if box is None:
                return  # gone while read
            if is_control(node):
                name = node.name or ""
                if not name.strip():
                    entry = describe([node])[0]
                    entry["parent"] = (outside[0].node.role_text() + " " + (outside[0].node.name or "")
                                       if outside else "")
                    unnamed.append(entry)
                by = clipped(box, outside)
                if by:
                    entry = describe([node])[0]
                    entry["by"] = [{"name": up.node.name or "", "role": up.node.role_text(),
                                    "box": [up.box[0], up.box[1], up.box[2] - up.box[0], up.box[3] - up.box[1]]}
                                   for up in by]
                    cut.append(entry)
                if MENU_NAME.fullmatch(name):
                    names[name] = names.get(name, 0) + 1
            inner = [Around(node, box, outside[0] if outside else None)] + outside
        for child in node.shown_children():
            visit(child, inner)

    visit(found[0], [])
    return {"unnamed": unnamed, "cut": cut, "shared": [name for name, count in names.items() if count > 1]}


def half_shown(node):
    """What of `node` can be seen (the part inside every object around it), when that is some of it
    but not all; None otherwise."""
    box = node.box
    if box is None:
        return None
    left, top, right, bottom = edges(box)
    for up in around(node):
        if up.box is None:
            return None
        outer = edges(up.box)
        left, top = max(left, outer[0]), max(top, outer[1])
        right, bottom = min(right, outer[2]), min(bottom, outer[3])
    seen = left < right and top < bottom
    whole = (left, top, right, bottom) == tuple(edges(box))
    if seen and not whole:
        return {"name": node.name, "box": list(box), "seen": [left, top, right - left, bottom - top]}
    return None


def answer(command, argument):
    if command == "focused":
        return describe([node for node in nodes() if node.has(pyatspi.STATE_FOCUSED)])
    if command == "controls":
        return describe([node for node in nodes() if is_control(node)])
    if command == "find":
        return describe([node for node in nodes(("name",)) if (node.name or "") == argument])
    if command == "do":
        name, _, wanted = argument.partition("\t")
        named = [node for node in nodes(("name",)) if (node.name or "") == name]
        read(named, ("actions",))
        for node in named:
            if wanted in (node.actions or []):
                return bool(BUS.ask_one(*node.question(ACTION, "DoAction",
                                                       GLib.Variant("(i)", (node.actions.index(wanted),))))[0])
        return False
    if command == "cut":
        # The objects around the named one that do not hold all of it: where it is drawn cut.
        result = []
        for node in nodes(("name", "box")):
            if (node.name or "") == argument:
                result.extend(describe(cut_by(node)))
        return result
    if command == "cut-focused":
        result = []
        for node in nodes(("box",)):
            if node.has(pyatspi.STATE_FOCUSED):
                result.extend(describe(cut_by(node)))
        return result
    if command == "half-shown":
        pattern = re.compile(argument)
        shown = [half_shown(node) for node in nodes(("name", "box")) if pattern.fullmatch(node.name or "")]
        return [entry for entry in shown if entry is not None]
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
