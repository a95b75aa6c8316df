#!/usr/bin/env python3
"""Bytes that viewcfg sends to the terminal for one arrow key in a radio dialog,
against a full redraw of the same screen.

Runs the built viewcfg on a batch file in a pseudo-terminal of 80 x 25, opens the
Mouse Control dialog from the menu bar, presses the down arrow once and counts
the bytes written for it; then makes the program draw the whole page again (a
resize to the same size) and counts those. Prints both and their ratio.

Usage: bench/viewcfg_bytes.py [path/to/viewcfg] [TERM]
"""
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

QUIET = 0.3  # seconds without output that end one measurement
DEFAULT_LINE = "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 %1\r\n"


def read_until_quiet(fd, limit=10.0):
    data = b""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], QUIET)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def set_size(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


def measure(viewcfg, term):
    work = tempfile.mkdtemp(prefix="viewcfg_bytes_")
    with open(os.path.join(work, "view.bat"), "w", newline="") as f:
        f.write(DEFAULT_LINE)
    master, slave = os.openpty()
    set_size(slave, 25, 80)

    def child_setup():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    env = dict(os.environ, TERM=term, ESCDELAY="25")
    proc = subprocess.Popen([viewcfg, "view.bat"], cwd=work, stdin=slave, stdout=slave,
                            stderr=slave, preexec_fn=child_setup, env=env)
    os.close(slave)
    try:
        first = read_until_quiet(master)  # the backdrop and the opening notice
        os.write(master, b" ")            # dismiss the notice
        read_until_quiet(master)
        os.write(master, b"\x1b[C" * 4)   # Colors -> Mouse
        read_until_quiet(master)
        os.write(master, b"\r")           # open the Mouse Control dialog
        dialog = read_until_quiet(master)
        os.write(master, b"\x1b[B")       # one arrow key in the radio dialog
        arrow = read_until_quiet(master)
        set_size(master, 25, 80)          # same size: the page is drawn whole again
        os.kill(proc.pid, signal.SIGWINCH)
        redraw = read_until_quiet(master)
        os.write(master, b"\x1bx")        # ALT-X: the dialog and the editing end unchanged
        read_until_quiet(master)
        return first, dialog, arrow, redraw
    finally:
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        os.close(master)
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    viewcfg = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "bin", "viewcfg"))
    term = sys.argv[2] if len(sys.argv) > 2 else "xterm-256color"
    if not os.access(viewcfg, os.X_OK):
        sys.exit(f"viewcfg not found at {viewcfg}: build first or give its path")
    first, dialog, arrow, redraw = measure(viewcfg, term)
    print(f"viewcfg terminal output, TERM={term}, 80x25")
    print(f"  {'first screen (backdrop and notice)':40s} {len(first):7d} bytes")
    print(f"  {'opening the Mouse Control dialog':40s} {len(dialog):7d} bytes")
    print(f"  {'one arrow key in the radio dialog':40s} {len(arrow):7d} bytes")
    print(f"  {'full redraw of the same screen':40s} {len(redraw):7d} bytes")
    if arrow and redraw:
        print(f"  arrow key / full redraw: {len(arrow) / len(redraw):.3f}")


if __name__ == "__main__":
    main()
