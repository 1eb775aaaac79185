#!/usr/bin/env python3
"""Mode D in a real terminal: the prompt is on the screen before anything is typed, and the text
is already written out in full while the program waits at the prompt, also when the compressed
input comes through a FIFO, whose size no seek can tell. The same through pipes, where no terminal
driver flushes the prompt on the program's behalf.

Usage: dumper_terminal_test.py PATH_TO_QUILLMARSH
"""
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

PROMPT = b"Input Pattern (it is case-sensitive; hit only 'Enter' to skip): "
TEXT = b"".join(b"line %d of the fen, where the reeds grow\r\n" % i for i in range(5000)) + b"the heron\r\n"
TIMEOUT = 20.0


def literal_stream(text):
    """A QMSH stream of literal runs of at most 64 bytes."""
    out = bytearray()
    for at in range(0, len(text), 64):
        run = text[at:at + 64]
        out.append(len(run) - 1)
        out += run
    return bytes(out)


def read_some(fd, deadline, waiting_for):
    """One read of whatever the program has written; b"" once it has closed its end."""
    left = deadline - time.monotonic()
    ready = select.select([fd], [], [], max(left, 0))[0]
    if not ready:
        raise AssertionError("timed out waiting for %s" % waiting_for)
    try:
        return os.read(fd, 65536)
    except OSError:  # a terminal's master reports EIO once the program has ended
        return b""


def read_until(fd, wanted, screen):
    """Reads into `screen` until `wanted` is on it."""
    deadline = time.monotonic() + TIMEOUT
    while wanted not in screen:
        data = read_some(fd, deadline, "%r; screen so far: %r" % (wanted, bytes(screen[-300:])))
        if not data:
            raise AssertionError("program ended before %r; screen: %r" % (wanted, bytes(screen[-300:])))
        screen += data
    return screen


def drain(fd, screen):
    """Reads into `screen` until the program has closed its end."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        data = read_some(fd, deadline, "the end of the output; screen so far: %r" % bytes(screen[-300:]))
        if not data:
            return screen
        screen += data


def start(program, compressed, output):
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(program, [program, "D", compressed, output])
    return pid, fd


def exit_status(pid):
    deadline = time.monotonic() + TIMEOUT
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            raise AssertionError("the program did not end")
        time.sleep(0.01)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def fed_through_fifo(directory, data):
    """A FIFO that a thread fills with `data` once the program opens it."""
    path = os.path.join(directory, "fen.fifo")
    os.mkfifo(path)

    def feed():
        with open(path, "wb") as fifo:
            fifo.write(data)

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()
    return path, writer


def prompt_then_search(program, directory, compressed, output_name):
    output = os.path.join(directory, output_name)
    pid, fd = start(program, compressed, output)
    screen = read_until(fd, PROMPT, bytearray())
    # Nothing has been typed yet: the prompt was flushed, and the whole text is already written.
    check(screen.endswith(PROMPT), "the screen does not end with the prompt: %r" % bytes(screen[-200:]))
    with open(output, "rb") as written:
        check(written.read() == TEXT, "the output file does not hold the whole text at the prompt")
    os.write(fd, b"heron\n")
    screen = drain(fd, screen)
    status = exit_status(pid)
    check(status == 0, "exit status %d" % status)
    shown = bytes(screen).replace(b"\r\n", b"\n")
    header = b"holding the 'heron' pattern found at line #0,000,005,001:\n[..."
    check(header in shown, "no context header for the typed pattern: %r" % shown[-1000:])
    check(shown.endswith(b"the heron\n...] /" + output.encode() + b"/\n"), "context does not end as expected")


def interrupted_at_the_prompt(program, directory, compressed):
    output = os.path.join(directory, "interrupted.txt")
    pid, fd = start(program, compressed, output)
    read_until(fd, PROMPT, bytearray())
    os.write(fd, b"\x03")  # Ctrl-C: the terminal sends SIGINT
    drain(fd, bytearray())
    status = exit_status(pid)
    check(status == 128 + signal.SIGINT, "exit status %d after Ctrl-C" % status)
    with open(output, "rb") as written:
        check(written.read() == TEXT, "the text written before the prompt was not kept")


def prompt_through_pipes(program, directory, compressed):
    output = os.path.join(directory, "piped.txt")
    with subprocess.Popen([program, "D", compressed, output], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE) as process:
        screen = read_until(process.stdout.fileno(), PROMPT, bytearray())
        check(screen.endswith(PROMPT), "output does not end with the prompt: %r" % bytes(screen[-200:]))
        process.stdin.write(b"reeds grow\r\n")
        process.stdin.close()
        screen = drain(process.stdout.fileno(), screen)
        check(process.wait() == 0, "exit status %d" % process.returncode)
    check(screen.count(b"holding the 'reeds grow\r' pattern found at line #") == 5000,
          "the pattern with its carriage return is not found on every line")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as directory:
        compressed = os.path.join(directory, "fen.QMSH")
        with open(compressed, "wb") as out:
            out.write(literal_stream(TEXT))
        prompt_then_search(program, directory, compressed, "typed.txt")
        fifo, writer = fed_through_fifo(directory, literal_stream(TEXT))
        prompt_then_search(program, directory, fifo, "from_fifo.txt")
        writer.join(TIMEOUT)
        check(not writer.is_alive(), "the program did not read the FIFO to its end")
        interrupted_at_the_prompt(program, directory, compressed)
        prompt_through_pipes(program, directory, compressed)
    print("ok")


if __name__ == "__main__":
    main()
