#!/usr/bin/python3
"""Starts the desktop's screen reader, Orca, in this session and prints what it speaks as it speaks it.

    orca_heard.py SECS      prints "ready" once Orca listens, then "said<TAB>TEXT" for each line it speaks,
                            for SECS seconds at most; then ends that Orca by its pid. "ended" when Orca
                            ended before it listened (another Orca of the user runs)
    orca_heard.py SECS busy also "busy" while Orca works (at most every 0.1 s): a caller that waits until it
                            stops knows that Orca has said all it had to say

Orca's speech is read from its debug output, written to a pseudo-terminal so that each line comes at once.
Its settings live in a folder of its own, made and removed here; it is never started with --replace."""
import os, pty, re, select, shutil, signal, subprocess, sys, tempfile, time


def main(seconds, busy):
    # Ended by its caller: Orca is ended with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    home = tempfile.mkdtemp()
    master, slave = pty.openpty()
    orca = subprocess.Popen(["orca", "-u", home, "--debug-file", os.ttyname(slave)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + seconds
    ready = False
    pending = b""
    told = 0.0
    try:
        while time.monotonic() < end and orca.poll() is None:
            readable, _, _ = select.select([master], [], [], 0.2)
            if not readable:
                continue
            pending += os.read(master, 65536)
            *lines, pending = pending.split(b"\n")
            if busy and ready and time.monotonic() - told > 0.1:
                told = time.monotonic()
                print("busy", flush=True)
            for raw in lines:
                line = raw.decode("utf-8", "replace")
                if not ready and "ORCA: Startup complete" in line:
                    ready = True
                    print("ready", flush=True)
                # The words end at the quote that ends the line or stands before the voice's settings, so
                # that an apostrophe in them ("Anna's") does not cut them.
                m = re.search(r"SPEECH OUTPUT: '(.*?)'(?=\s*$|\s*[{(]|\s+None)", line)
                if m:
                    print(f"said\t{m.group(1)}", flush=True)
        if not ready:
            # Orca runs once per user: another one (a user's own) makes this one end at once.
            print("ended", flush=True)
    finally:
        orca.terminate()
        try:
            orca.wait(5)
        except subprocess.TimeoutExpired:
            orca.kill()
        shutil.rmtree(home, ignore_errors=True)
    return 0


sys.exit(main(float(sys.argv[1]), sys.argv[2:3] == ["busy"]))
