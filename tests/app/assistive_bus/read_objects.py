#!/usr/bin/python3
"""Reads the objects of the application whose process id is given, as a screen reader does over AT-SPI.

    read_objects.py PID tree          prints each showing object: ROLE<TAB>NAME<TAB>STATES (comma-separated)
    read_objects.py PID events SECS   prints "ready", then each notification that shows (NAME) within SECS
"""
import sys
import time

import pyatspi
from gi.repository import GLib


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for k in range(desktop.childCount):
        app = desktop.getChildAtIndex(k)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def tree(app):
    def walk(o, depth):
        if o is None or depth > 40:
            return
        try:
            states = o.getState()
            if depth > 1 and not states.contains(pyatspi.STATE_SHOWING):
                return
            names = [pyatspi.stateToString(s) for s in states.getStates()]
            print(f"{o.getRoleName()}\t{o.name or ''}\t{','.join(names)}", flush=True)
            for k in range(min(o.childCount, 500)):
                walk(o.getChildAtIndex(k), depth + 1)
        except Exception:
            return
    walk(app, 0)


def events(pid, seconds):
    def heard(event):
        try:
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION \
                    and event.host_application.get_process_id() == pid:
                print(f"notification\t{event.source.name}", flush=True)
        except Exception:
            pass
    pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing")
    # Heard as a screen reader hears them, so that the names kept of the objects follow their changes.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-name")
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()


def main():
    pid, what = int(sys.argv[1]), sys.argv[2]
    app = application(pid)
    for _ in range(50):  # the application stands on the bus a moment after it turns its accessibility on
        if app is not None:
            break
        time.sleep(0.1)
        app = application(pid)
    if app is None:
        print("no application", flush=True)
        return 1
    if what == "tree":
        tree(app)
    else:
        events(pid, float(sys.argv[3]))
    return 0


sys.exit(main())
