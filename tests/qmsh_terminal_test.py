#!/usr/bin/env python3
"""qmsh on a terminal: a progress line overwritten in place and cleared before the summary line
that follows each file, nothing at all with -q, and no compressed data written to a terminal
unless -f says so.

Usage: qmsh_terminal_test.py PATH_TO_QMSH
"""
import os
import pty
import random
import re
import select
import subprocess
import sys
import tempfile

TIMEOUT = 120.0


def words(size):
    """A text of a random vocabulary."""
    rng = random.Random(7)
    vocabulary = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(1, 9)))
                  for _ in range(3000)]
    out = []
    total = 0
    while total < size:
        word = vocabulary[int(rng.random() ** 3 * len(vocabulary))] + rng.choice("  \n")
        out.append(word)
        total += len(word)
    return "".join(out).encode()[:size]


def run_on_terminal(args, cwd, stdout_on_terminal, stdin_on_terminal=False):
    """Runs the program with standard error (and standard output or input, if asked) on a
    terminal; its status and everything the terminal got."""
    master, slave = pty.openpty()
    stdout = slave if stdout_on_terminal else subprocess.DEVNULL
    stdin = slave if stdin_on_terminal else subprocess.DEVNULL
    process = subprocess.Popen(args, cwd=cwd, stdin=stdin, stdout=stdout, stderr=slave)
    os.close(slave)
    screen = bytearray()
    while True:
        ready = select.select([master], [], [], TIMEOUT)[0]
        if not ready:
            process.kill()
            raise AssertionError("timed out; screen so far: %r" % bytes(screen[-300:]))
        try:
            data = os.read(master, 65536)
        except OSError:  # the terminal's master reports EIO once the program has ended
            data = b""
        if not data:
            break
        screen += data
    os.close(master)
    return process.wait(), bytes(screen)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main():
    qmsh = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        # Three blocks of 16 MiB: the compressor takes the input a block at a time, so the progress
        # line has something to show after the first.
        with open(os.path.join(work, "first.txt"), "wb") as f:
            f.write(words(34_000_000))
        with open(os.path.join(work, "second.txt"), "wb") as f:
            f.write(words(100_000))

        status, screen = run_on_terminal([qmsh, "first.txt", "second.txt"], work, False)
        check(status == 0, "status %d: %r" % (status, screen[-300:]))
        # The terminal turns each line feed into CR LF.
        lines = screen.replace(b"\r\n", b"\n")
        summary = rb"(first|second)\.txt: [0-9]+\.[0-9]{2}% \((34\.0 MB|100 KB) => [0-9.]+ [KM]B, \1\.txt\.QMSH\)\n"
        summaries = re.findall(summary, lines)
        check(len(summaries) == 2, "two summary lines: %r" % lines[-400:])
        check(re.search(rb"\rfirst\.txt: [0-9]+% \([0-9.]+ MB of 34\.0 MB, [0-9.]+ [KMG]B/s\) *", screen),
              "a progress line shows: %r" % screen[:400])
        # A progress line is blanked out before the summary line is written, and the screen ends
        # on a fresh line.
        for match in re.finditer(summary, lines):
            before = lines[:match.start()]
            if not before.endswith(b"\n") and before:
                check(re.search(rb"\r +\r$", before), "cleared before the summary: %r" % before[-200:])
        check(lines.endswith(b".QMSH)\n"), "ends with the last summary: %r" % lines[-200:])

        status, screen = run_on_terminal([qmsh, "-q", "-f", "second.txt"], work, False)
        check(status == 0 and screen == b"", "-q prints nothing: %d %r" % (status, screen[:300]))

        status, screen = run_on_terminal([qmsh, "-c", "first.txt"], work, True)
        check(status == 1, "refused with status 1, not %d" % status)
        check(screen.replace(b"\r\n", b"\n") ==
              b"qmsh: compressed data is not written to a terminal; use -f to force\n", repr(screen[:300]))
        status, screen = run_on_terminal([qmsh, "-cf", "-q", "second.txt"], work, True)
        check(status == 0 and len(screen) > 10_000, "forced: %d, %d bytes" % (status, len(screen)))
        # Decompressed data may go to a terminal.
        with open(os.path.join(work, "small.txt"), "wb") as f:
            f.write(b"a line for the screen\n")
        status, _ = run_on_terminal([qmsh, "-q", "small.txt"], work, False)
        status, screen = run_on_terminal([qmsh, "-dcq", "small.txt.QMSH"], work, True)
        check(status == 0 and screen == b"a line for the screen\r\n", "%d %r" % (status, screen))
        # Nor is compressed data read from one: the run would only wait for typed bytes.
        for args in ([qmsh, "-d"], [qmsh, "-t", "-"], [qmsh, "-l"]):
            status, screen = run_on_terminal(args, work, False, True)
            check(status == 1, "%s: status %d" % (args[1:], status))
            check(screen.replace(b"\r\n", b"\n").endswith(
                b"qmsh: compressed data is not read from a terminal; use -f to force\n"), repr(screen[:300]))
    print("qmsh terminal test passed")


if __name__ == "__main__":
    main()
