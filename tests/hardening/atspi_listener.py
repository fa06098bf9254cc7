#!/usr/bin/env python3
"""Listens on the session's AT-SPI bus while a client scenario runs, then
judges what a screen reader (or any program on the bus) got from it.

    atspi_listener.py COMMAND [ARGS...]

The scenario (tests/hardening/a11y_bus.cpp) prints lines on its standard
output:  PROBE <name>  (a message shown until the listener has heard it;
the listener then creates the file named by QUORVIN_A11Y_READY),
PASSWORD <text>  (what it is about to type into a masked field),
EXPECT <text>  (a message that must be spoken), WAIT (the listener then
creates the file named by QUORVIN_A11Y_HEARD once it has heard every
expected message, while the client can still be asked about them),
LOOK <n> OPEN|CLOSED|SHOWN <name>  (the listener walks the client's tree on the
bus, as its cache of it stands, and then creates the file named by
QUORVIN_A11Y_LOOKED followed by <n>), LOOK <n> FOCUSED <role>: <name>  (the
same for the object the last focus event went to), DONE.

Fails when any event or text query holds a character typed into the masked
field, when the field does not say it is a password field, or when an
expected message does not produce, exactly once, the event a screen reader
speaks for a message that appears: "showing" of an object with the
notification role, named with the message. Fails when a dialog said to be
open is not in the tree showing and active (a screen reader counts it as a
dialog left open behind the focus then), or when a dialog said to be closed
is still in the tree showing, or when an object said to have shown is not
showing and visible in the bus's cache of it (having asked for the states of
every event's source, as a screen reader does), or when the last focus event
came from another object than the one said to have the focus (a screen
reader speaks the focused object's role and name). Runs under with_atspi.sh."""

import os
import subprocess
import sys
import tempfile
import threading
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as e:  # scripts/setup installs python3-pyatspi
    print(f"SKIP: python3-pyatspi is not installed ({e}); the accessibility-bus check did not run")
    sys.exit(77)


def main():
    if len(sys.argv) < 2:
        print("usage: atspi_listener.py COMMAND [ARGS...]", file=sys.stderr)
        return 2
    folder = tempfile.mkdtemp(prefix="quorvin-a11y-")
    ready = os.path.join(folder, "ready")
    heard = os.path.join(folder, "heard")
    looked = os.path.join(folder, "looked-")
    said = {"probe": None, "password": None, "expect": [], "wait": False, "done": False}
    spoken = set()
    events = []  # (type, role, name, data, detail1, text of the source)
    lock = threading.Lock()

    def safe(f, default=""):
        try:
            return f()
        except Exception:  # the object may be gone by now
            return default

    def on_event(event):
        src = event.source
        # As a screen reader does for every event (and keeps what it got).
        safe(lambda: src.getState(), None)
        role = safe(lambda: src.getRoleName())
        name = safe(lambda: src.name)
        data = event.any_data if isinstance(event.any_data, str) else ""
        text = ""
        if event.type.startswith("object:text-changed") or role == "password text":
            text = safe(lambda: src.queryText().getText(0, -1))
        with lock:
            events.append((event.type, role, name, data, event.detail1, text))
            probe = said["probe"]
            if event.type.startswith("object:state-changed:showing") and event.detail1 == 1 and role == "notification":
                spoken.add(name)
            if said["wait"] and all(m in spoken for m in said["expect"]) and not os.path.exists(heard):
                open(heard, "w").close()
        if (probe and event.type.startswith("object:state-changed:showing") and event.detail1 == 1
                and role == "notification" and name == probe and not os.path.exists(ready)):
            open(ready, "w").close()

    pyatspi.Registry.registerEventListener(on_event, "object", "window")

    env = dict(os.environ, QUORVIN_A11Y_READY=ready, QUORVIN_A11Y_HEARD=heard, QUORVIN_A11Y_LOOKED=looked)
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, text=True, env=env)
    looks = []  # (what, dialog name, problem or None)

    def showing_dialogs():
        """Every dialog in the client's tree that says it shows, with its
        states; subtrees that do not show are left out."""
        app = None
        for a in pyatspi.Registry.getDesktop(0):
            if a is not None and safe(lambda: a.get_process_id(), -1) == child.pid:
                app = a
        if app is None:
            return None
        found = []

        def walk(obj, depth):
            for c in (safe(lambda: list(obj), []) if depth < 80 else []):
                if c is None:
                    continue
                states = safe(lambda: c.getState(), None)
                if states is None or states.contains(pyatspi.STATE_DEFUNCT) \
                        or not states.contains(pyatspi.STATE_SHOWING):
                    continue
                if safe(lambda: c.getRole(), None) == pyatspi.ROLE_DIALOG:
                    found.append((safe(lambda: c.name), states.contains(pyatspi.STATE_ACTIVE)))
                walk(c, depth + 1)

        walk(app, 0)
        return found

    def shown_named(name):
        """What the bus's cache says of the client's object named `name`."""
        for a in pyatspi.Registry.getDesktop(0):
            if a is None or safe(lambda: a.get_process_id(), -1) != child.pid:
                continue
            stack = [a]
            while stack:
                obj = stack.pop()
                for c in safe(lambda: list(obj), []):
                    if c is None:
                        continue
                    if safe(lambda: c.name) == name:
                        states = safe(lambda: c.getState(), None)
                        if states is None:
                            return "no states"
                        showing = states.contains(pyatspi.STATE_SHOWING)
                        visible = states.contains(pyatspi.STATE_VISIBLE)
                        return "showing and visible" if showing and visible else \
                            f"showing={int(showing)} visible={int(visible)}"
                    stack.append(c)
        return "not in the tree"

    def last_focus():
        with lock:
            focused = [(e[1], e[2]) for e in events if e[0] == "object:state-changed:focused" and e[4] == 1]
        return focused[-1] if focused else None

    def look(n, what, name, until):
        dialogs = showing_dialogs()
        if dialogs is None:
            problem = "the client is not on the bus"
        elif what == "FOCUSED":
            role, _, wanted = name.partition(": ")
            seen = last_focus()
            problem = None if seen == (role, wanted) else \
                f"the focus should be on {role} \"{wanted}\"; the last focus event came from {seen}"
        elif what == "SHOWN":
            seen = shown_named(name)
            problem = None if seen == "showing and visible" else \
                f"\"{name}\" shows, but a screen reader's cache of it says: {seen}"
        elif what == "OPEN":
            problem = None if (name, True) in dialogs else \
                f"the open dialog \"{name}\" is not in the tree as the active dialog; showing dialogs: {dialogs}"
        else:
            problem = None if not dialogs else \
                f"after \"{name}\" closed, dialogs still show in the tree: {dialogs}"
        # The client's events may still be on their way: a moment's grace.
        if problem and time.monotonic() < until:
            GLib.timeout_add(100, look, n, what, name, until)
            return False
        with lock:
            looks.append((what, name, problem))
        open(looked + str(n), "w").close()
        return False

    def read_child():
        for line in child.stdout:
            line = line.rstrip("\n")
            print(line)
            word, _, rest = line.partition(" ")
            with lock:
                if word == "PROBE":
                    said["probe"] = rest
                elif word == "PASSWORD":
                    said["password"] = rest
                elif word == "EXPECT":
                    said["expect"].append(rest)
                elif word == "WAIT":
                    said["wait"] = True
                    if all(m in spoken for m in said["expect"]) and not os.path.exists(heard):
                        open(heard, "w").close()
                elif word == "LOOK":
                    n, _, rest2 = rest.partition(" ")
                    what, _, name = rest2.partition(" ")
                    GLib.idle_add(look, n, what, name, time.monotonic() + 2)
                elif word == "DONE":
                    said["done"] = True
        child.wait()
        GLib.idle_add(lambda: pyatspi.Registry.stop())

    threading.Thread(target=read_child, daemon=True).start()
    pyatspi.Registry.start()
    code = child.wait()

    problems = []
    if code != 0 or not said["done"]:
        problems.append(f"the scenario failed (exit {code})")
    password = said["password"] or ""
    typed = set(password) - {" "}
    field_roles = set()
    for (etype, role, name, data, detail1, text) in events:
        if password and (password[:4] in data or password[:4] in text):
            problems.append(f"{etype} from {role} \"{name}\" holds the password: {data!r} {text!r}")
        if role in ("password text", "text") and name == "Password":
            field_roles.add(role)
            leaked = (set(data) | set(text)) & typed
            if leaked:
                problems.append(f"{etype} from the password field holds typed characters {sorted(leaked)}: "
                                f"{data!r} {text!r}")
    if password and field_roles != {"password text"}:
        problems.append(f"the password field says it is {sorted(field_roles) or 'nothing'}, not a password field")
    if password and not any(e[0].startswith("object:text-changed:insert") and e[1] == "password text"
                            for e in events):
        problems.append("typing into the password field sent no text event at all (the check saw nothing)")
    for message in said["expect"]:
        spoken = [e for e in events if e[0].startswith("object:state-changed:showing") and e[4] == 1
                  and e[1] == "notification" and e[2] == message]
        if len(spoken) != 1:
            seen = sorted({f"{e[0]} {e[1]} \"{e[2]}\"" for e in events if message in e[2]})
            problems.append(f"\"{message}\" was shown to screen readers {len(spoken)} times, not once; "
                            f"events naming it: {seen}")
    for (what, name, problem) in looks:
        if problem:
            problems.append(problem)
    for p in problems:
        print("FAIL:", p)
    if not problems:
        print(f"PASS: {len(events)} events; no typed character; {len(said['expect'])} messages spoken once each; "
              f"{len(looks)} looks at the tree and the focus")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
