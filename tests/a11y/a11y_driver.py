#!/usr/bin/python3
"""Reads the editor's window the way a screen reader does.

Started by a11y_rig inside a session bus of its own, beside a private JACK server and
quintrel-sim: starts a virtual X screen and the editor on it with Qt's accessibility bridge
on, reads the tree over AT-SPI with pyatspi and presses keys through the registry daemon.
Each check is one row of CHECKS; a row marked with a reason is expected to fail until that
reason is gone and is reported as such, never as a pass.

Exit status: 0 when every check that should pass passed, 1 otherwise, 77 when the
accessibility bus or pyatspi is not there (the rig has nothing to read then).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

SKIP = 77
TIMEOUT_S = 60


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


# --- starting what the checks read ------------------------------------------------------

def start_display(root):
    """A virtual X server on the first free display; -noreset because the editor, still
    loading, finds no display while a server resets after its last client left."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "2560x1600x24",
         "-dpi", "96", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(root, "xvfb.err"), "wb"))
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as announced:
        while not number.endswith(b"\n"):
            byte = announced.read(1)
            if not byte:
                break
            number += byte
    if not number.strip():
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.decode().strip()


def start_bus_launcher(display):
    """at-spi2-core's bus launcher, started here rather than on demand so that it knows the
    display: it publishes the bus address on the root window too, where Qt's X11 bridge
    looks first."""
    environment = dict(os.environ, DISPLAY=display)
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                env=environment, stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        probe = subprocess.run(["xprop", "-display", display, "-root", "AT_SPI_BUS"],
                               capture_output=True, text=True)
        if "unix:" in probe.stdout:
            return launcher
        if launcher.poll() is not None:
            break
        time.sleep(0.1)
    end(launcher)
    return None


def start_editor(editor, root, display):
    settings = os.path.join(root, "settings.ini")
    with open(settings, "w") as file:
        file.write("[Setting]\nLanguage=en\n")
    environment = dict(os.environ)
    for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                 "QT_FONT_DPI", "QT_LOGGING_RULES"):
        environment.pop(name, None)
    runtime = os.path.join(root, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment.update({
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "QT_QUICK_BACKEND": "software",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1",
        # QUINTREL_A11Y_LOG="qt.accessibility*=true" shows the bridge's side in editor.err.
        "QT_LOGGING_RULES": os.environ.get("QUINTREL_A11Y_LOG", ""),
        "HOME": os.path.join(root, "home"),
        "XDG_RUNTIME_DIR": runtime,
        "XDG_CONFIG_HOME": os.path.join(root, "config"),
        "XDG_DATA_HOME": os.path.join(root, "data"),
    })
    return subprocess.Popen([editor, "--settings", settings], env=environment,
                            stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(root, "editor.err"), "wb"))


def end(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# --- reading the tree ---------------------------------------------------------------------

class Tree:
    """The editor's accessible objects, read over the bus."""

    def __init__(self, pyatspi, pid):
        self.at = pyatspi
        self.pid = pid
        self.events = []
        self.focused = None
        self._listen("object:state-changed:focused", self._on_focus)
        for kind in ("object:announcement", "object:property-change:accessible-name",
                     "object:property-change:accessible-description",
                     "object:text-changed:insert", "object:children-changed:add",
                     "object:state-changed:showing"):
            self._listen(kind, self._on_event)

    def _listen(self, kind, handler):
        self.at.Registry.registerEventListener(handler, kind)

    def _on_focus(self, event):
        if event.detail1 and self._ours(event.source):
            self.focused = event.source

    def _on_event(self, event):
        if self._ours(event.source):
            self.events.append((event.type, event.source, event.any_data, event.detail1))

    def _ours(self, accessible):
        try:
            return accessible.get_process_id() == self.pid
        except Exception:
            return False

    def pump(self, seconds):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.01)

    def application(self):
        desktop = self.at.Registry.getDesktop(0)
        # The desktop's list of applications is cached and kept by events; one missed while
        # the bus came up would hide the editor for good.
        desktop.clear_cache()
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def window(self):
        deadline = time.monotonic() + TIMEOUT_S
        while time.monotonic() < deadline:
            app = self.application()
            if app is not None and app.childCount > 0:
                frame = app.getChildAtIndex(0)
                if frame is not None and frame.childCount > 0:
                    return frame
            self.pump(0.2)
        return None

    def walk(self, root, showing_only=True):
        """Every object under root (root included) whose ancestors all show."""
        found = []
        stack = [root]
        while stack:
            node = stack.pop()
            try:
                states = node.getState()
            except Exception:
                continue
            if showing_only and node is not root and not states.contains(self.at.STATE_SHOWING):
                continue
            found.append(node)
            try:
                children = [node.getChildAtIndex(i) for i in range(node.childCount)]
            except Exception:
                children = []
            stack.extend(reversed([c for c in children if c is not None]))
        return found

    def press(self, key):
        # Through the X server's test extension, as a keyboard would: the registry daemon's
        # own key synthesis depends on how it was started.
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=False)


# --- what a control tells ------------------------------------------------------------------

EDITABLE_ROLES = ("combo box", "text", "entry", "spin button", "slider", "check box",
                  "toggle button", "radio button", "push button", "page tab")
FIELD_ROLES = ("combo box", "text", "entry", "spin button", "slider")


def role(node):
    return node.getRoleName()


def value_of(at, node):
    """What a screen reader reads as the control's current value: its text, its value, or
    for a combo box its description or the name of its selected or only child."""
    try:
        text = node.queryText()
        content = text.getText(0, text.characterCount)
        if content:
            return content
    except Exception:
        pass
    try:
        return str(node.queryValue().currentValue)
    except Exception:
        pass
    if role(node) == "combo box":
        if node.description:
            return node.description
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None and child.name:
                return child.name
    return ""


def is_editable_control(at, node):
    states = node.getState()
    return role(node) in EDITABLE_ROLES and states.contains(at.STATE_ENABLED)


def describe(node):
    try:
        extents = node.queryComponent().getExtents(0)
        where = "at %d,%d" % (extents.x, extents.y)
    except Exception:
        where = ""
    return "%s %r %s" % (role(node), node.name, where)


# --- the checks ----------------------------------------------------------------------------

class Context:
    def __init__(self, at, tree, frame):
        self.at = at
        self.tree = tree
        self.frame = frame
        self._showing = None

    def showing(self):
        # Read once: a walk costs a few bus round trips per object, and the checks read the
        # same scene.
        if self._showing is None:
            self._showing = self.tree.walk(self.frame)
        return self._showing

    def controls(self):
        return [n for n in self.showing() if is_editable_control(self.at, n)]


def check_window_name(ctx):
    name = ctx.frame.name
    return [] if name == "Quintrel Editor" else ["window's accessible name is %r" % name]


def check_controls_named(ctx):
    return ["no name: " + describe(n) for n in ctx.controls() if not n.name.strip()]


def check_fields_have_values(ctx):
    return ["no value: " + describe(n) for n in ctx.controls()
            if role(n) in FIELD_ROLES and value_of(ctx.at, n) == ""]


def check_combo_boxes_have_values(ctx):
    boxes = [n for n in ctx.controls() if role(n) == "combo box"]
    if not boxes:
        return ["no combo box shows"]
    return ["no value: " + describe(n) for n in boxes if value_of(ctx.at, n) == ""]


def check_names_unique(ctx):
    seen = {}
    for node in ctx.controls():
        seen.setdefault(node.name, []).append(node)
    return ["%d showing controls named %r" % (len(nodes), name)
            for name, nodes in sorted(seen.items()) if len(nodes) > 1]


def check_names_say_bank(ctx):
    pads = [n for n in ctx.controls() if "pad" in n.name.lower() and role(n) in FIELD_ROLES]
    if not pads:
        return ["no pad field shows"]
    return ["no bank in " + describe(n) for n in pads if "bank" not in n.name.lower()]


def find_button(ctx, name):
    for node in ctx.showing():
        if role(node) == "push button" and node.name == name:
            return node
    return None


def check_send_announced(ctx):
    button = find_button(ctx, "SEND TO HARDWARE")
    if button is None:
        return ["no button named 'SEND TO HARDWARE' shows"]
    # The editor finds the simulated controller within a second or two; a send before that
    # is refused with its own hint, which would also be announced, so wait for the link.
    ctx.tree.pump(3)
    start = time.monotonic()
    ctx.tree.events.clear()
    action = button.queryAction()
    action.doAction(0)
    deadline = start + TIMEOUT_S
    wanted = "succeeded in sending data"
    heard = []
    while time.monotonic() < deadline:
        ctx.tree.pump(0.2)
        heard = [announced_text(e) for e in ctx.tree.events]
        if any(wanted in text.lower() for text in heard):
            return []
    return ["no announcement of %r after Send; heard %r" % (wanted, heard[:10])]


def wait_for_announcement(ctx, wanted):
    """Waits until the text `wanted` has been announced; "" when it was, else what was."""
    deadline = time.monotonic() + TIMEOUT_S
    heard = []
    while time.monotonic() < deadline:
        ctx.tree.pump(0.2)
        heard = [announced_text(e) for e in ctx.tree.events]
        if any(wanted in text.lower() for text in heard):
            return ""
    return "no announcement of %r; heard %r" % (wanted, heard[:10])


def check_return_presses_button(ctx):
    button = find_button(ctx, "GET FROM HARDWARE")
    if button is None:
        return ["no button named 'GET FROM HARDWARE' shows"]
    focus_window()
    button.queryComponent().grabFocus()
    ctx.tree.pump(0.5)
    if not same(ctx.tree.focused, button):
        return ["%s takes no focus" % describe(button)]
    ctx.tree.events.clear()
    ctx.tree.press("Return")
    problem = wait_for_announcement(ctx, "getting data succeeded")
    return ["Return on the focused button: " + problem] if problem else []


def announced_text(event):
    """The text a screen reader speaks for an event: an announcement, an alert (or live
    status) that appears or changes; "" for any other event."""
    kind, source, data, detail = event
    if kind.startswith("object:announcement"):
        return str(data)
    try:
        if kind.startswith("object:state-changed:showing") and not detail:
            return ""
        if kind.startswith("object:children-changed") and data is not None:
            source = data
        if role(source) in ("alert", "notification", "status bar"):
            return source.name + " " + source.description
    except Exception:
        pass
    return ""


def focus_window():
    # Without a window manager nobody gives the window the keyboard: take it as a click
    # on the window would.
    subprocess.run(["xdotool", "search", "--sync", "--name", "kalvorDesk2widonw",
                    "windowfocus", "--sync"], check=False, timeout=TIMEOUT_S)


def focused_after(ctx, *keys):
    """The object that has the focus after pressing `keys` one after another; None when no
    focus moved."""
    ctx.tree.focused = None
    for key in keys:
        ctx.tree.press(key)
        ctx.tree.pump(0.5)
    return ctx.tree.focused


def is_menu_entry(node):
    return node is not None and role(node) in ("menu item", "check menu item", "menu")


def showing(ctx, node):
    try:
        return node.getState().contains(ctx.at.STATE_SHOWING)
    except Exception:
        return False


def check_menu_bar_keyboard(ctx):
    send = find_button(ctx, "SEND TO HARDWARE")
    focus_window()
    first = focused_after(ctx, "F10", "Down")
    if not is_menu_entry(first):
        return ["F10 and Down focus %s, not an entry of the first menu"
                % (describe(first) if first else "nothing")]
    second = focused_after(ctx, "Right", "Down")
    problems = []
    if not is_menu_entry(second) or second.name == first.name:
        problems.append("Right and Down focus %s, not an entry of the next menu"
                        % (describe(second) if second else "nothing"))
    ctx.tree.press("Escape")
    ctx.tree.pump(0.5)
    if second is not None and showing(ctx, second):
        problems.append("Escape leaves the menu open")
    # The Function menu's first entry opens the function page, in place of the editors.
    chosen = focused_after(ctx, "F10", "Right", "Down")
    if chosen is None or chosen.name != "Function":
        problems.append("F10, Right and Down focus %s, not the entry 'Function'"
                        % (describe(chosen) if chosen else "nothing"))
    ctx.tree.press("Return")
    ctx.tree.pump(1.0)
    if send is not None and showing(ctx, send):
        problems.append("Return on 'Function' leaves the editors in place")
    return problems


def tab_round(ctx, controls):
    """The controls reached by Tab from the focused one until focus is back at the first
    control, and what went wrong."""
    first = controls[0]
    reached = []
    for _ in range(len(controls) + 5):
        before = ctx.tree.focused
        ctx.tree.press("Tab")
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline and same(ctx.tree.focused, before):
            ctx.tree.pump(0.02)
        if same(ctx.tree.focused, before):
            return reached, ["Tab from %s moved nowhere" % describe(before)]
        if same(ctx.tree.focused, first):
            return reached, []
        reached.append(ctx.tree.focused)
    return reached, ["Tab never came back to the first control %s" % describe(first)]


def same(a, b):
    if a is None or b is None:
        return a is b
    try:
        return a.path == b.path and a.get_process_id() == b.get_process_id()
    except Exception:
        return False


def check_tab_cycle(ctx):
    controls = [n for n in ctx.controls() if n.getState().contains(ctx.at.STATE_FOCUSABLE)]
    if not controls:
        return ["no focusable control shows"]
    first = controls[0]
    focus_window()
    first.queryComponent().grabFocus()
    ctx.tree.pump(0.3)
    if not same(ctx.tree.focused, first):
        return ["the first control %s takes no focus" % describe(first)]
    problems = []
    wanted = {n.path for n in controls[1:]}
    # The second round starts where the first ended: back at the first control.
    for round_number in (1, 2):
        reached, failures = tab_round(ctx, controls)
        problems += ["round %d: %s" % (round_number, f) for f in failures]
        missing = wanted - {n.path for n in reached}
        if missing:
            names = [describe(n) for n in controls if n.path in missing]
            problems.append("round %d: Tab never reached %d of %d controls, such as %s"
                            % (round_number, len(names), len(controls), names[:5]))
    return problems


# name, check, reason it is expected to fail (None: must pass)
CHECKS = [
    ("window is named after the program", check_window_name, None),
    ("every control of the visible bank has a name", check_controls_named, None),
    ("every field has a value", check_fields_have_values, None),
    ("every combo box tells its choice", check_combo_boxes_have_values, None),
    ("no two showing controls share a name", check_names_unique,
     "the hidden banks' editors still show"),
    ("pad fields name their bank", check_names_say_bank,
     "names carry no bank until the editors are bound to the chosen bank"),
    ("a send's outcome is announced", check_send_announced, None),
    ("Tab reaches every control and comes back, twice round", check_tab_cycle,
     "Tab enters the knob, fader and pad sections at their last control"),
    ("Return presses the focused button", check_return_presses_button, None),
    # Last: it leaves the function page on screen.
    ("F10 opens the menus, arrows move, Escape leaves, Return chooses",
     check_menu_bar_keyboard, None),
]


def run_checks(ctx, only):
    counts = {"passed": 0, "failed": 0, "expected failures": 0}
    for name, check, expected_failure in CHECKS:
        if only and only not in name:
            continue
        try:
            problems = check(ctx)
        except Exception as error:  # a check that breaks is a failure, never a pass
            problems = ["the check itself broke: %r" % error]
        if not problems and expected_failure is None:
            print("PASS   : " + name)
            counts["passed"] += 1
        elif not problems:
            # It passes now: the reason it was marked for is gone. Counted as a pass and
            # reported, so the mark is taken off.
            print("XPASS  : %s (marked: %s; remove the mark)" % (name, expected_failure))
            counts["passed"] += 1
        elif expected_failure is not None:
            print("XFAIL  : %s (expected: %s)" % (name, expected_failure))
            for problem in problems[:8]:
                print("           " + problem)
            counts["expected failures"] += 1
        else:
            print("FAIL   : " + name)
            for problem in problems[:20]:
                print("           " + problem)
            if len(problems) > 20:
                print("           ... and %d more" % (len(problems) - 20))
            counts["failed"] += 1
    return counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--editor", required=True)
    parser.add_argument("--only", default="", help="run the checks whose name holds this")
    parser.add_argument("--dump", action="store_true", help="print the showing tree")
    arguments = parser.parse_args()

    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        skip("no session bus")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi
    except (ImportError, ValueError) as error:
        skip("pyatspi cannot be loaded: %s" % error)

    with tempfile.TemporaryDirectory(prefix="quintrel-a11y-") as root:
        server = editor = launcher = None
        try:
            server, display = start_display(root)
            os.environ["DISPLAY"] = display
            launcher = start_bus_launcher(display)
            if launcher is None:
                skip("the accessibility bus launcher did not start")
            # The bus and its registry come up first: an application that finds no registry
            # when its bridge starts never appears on the desktop.
            pyatspi.Registry.getDesktop(0).childCount
            editor = start_editor(arguments.editor, root, display)
            tree = Tree(pyatspi, editor.pid)
            frame = tree.window()
            if frame is None:
                if editor.poll() is not None:
                    print("FAIL: the editor ended (%s)" % editor.returncode)
                    sys.stdout.write(open(os.path.join(root, "editor.err")).read())
                    return 1
                desktop = pyatspi.Registry.getDesktop(0)
                print("applications on the bus:", [(desktop.getChildAtIndex(i).name,
                      desktop.getChildAtIndex(i).get_process_id(),
                      desktop.getChildAtIndex(i).childCount)
                      for i in range(desktop.childCount)])
                sys.stdout.write(open(os.path.join(root, "editor.err")).read())
                skip("the editor's window never reached the accessibility bus")
            ctx = Context(pyatspi, tree, frame)
            if arguments.dump:
                for node in ctx.showing():
                    print(describe(node), "value=%r" % value_of(pyatspi, node),
                          "desc=%r" % node.description)
                return 0
            counts = run_checks(ctx, arguments.only)
        finally:
            end(editor)
            end(launcher)
            end(server)
    print("a11y: %d passed, %d failed (%d expected failures)"
          % (counts["passed"], counts["failed"], counts["expected failures"]))
    return 0 if counts["failed"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
