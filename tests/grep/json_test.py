#!/usr/bin/env python3
"""qmshgrep --json: every line a message of json_lines.schema.json; each match and context line the
bytes of the decoded text at its offset, each submatch the bytes of its line at its span; the
statistics the sums of what was reported. With a peer search tool given, its JSON lines for the
decoded files carry the same messages, but for the times and byte counts.

    json_test.py QMSHGREP QMSH SCHEMA [PEER]
"""
import base64
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

QMSHGREP, QMSH, SCHEMA = (os.path.abspath(path) for path in sys.argv[1:4])
PEER = sys.argv[4] if len(sys.argv) > 4 else None

TEXTS = {
    "v.QMSH": b"alpha beta gamma\nBeta Alpha\nalphabet soup\none\ntwo\nthe gamma ray\n\ndelta\nbeta\n"
              b"epsilon alpha alpha\nseven\nALPHA\nalpha\n",
    "s.QMSH": b"".join(b"line %d of the sentences, %s\n" % (n, b"alpha" if n % 7 == 0 else b"marsh")
                       for n in range(2000)),
    "bad.QMSH": b"valid alpha\nnot \xff\xfe valid alpha\n",
    "crlf.QMSH": b"alpha one\r\ntwo\r\nlast alpha",
    "none.QMSH": b"nothing here\n",
}

# Option sets with the same meaning for both tools.
CASES = [
    (["alpha"], ["v.QMSH"]),
    (["-C", "1", "gamma"], ["v.QMSH", "s.QMSH"]),
    (["-i", "alpha"], ["v.QMSH"]),
    (["-e", "alpha", "-e", "beta"], ["v.QMSH", "none.QMSH"]),
    (["-m", "2", "-A", "1", "alpha"], ["v.QMSH", "s.QMSH"]),
    (["-v", "a"], ["v.QMSH"]),
    (["-w", "alpha"], ["v.QMSH", "crlf.QMSH"]),
    (["alpha"], ["bad.QMSH"]),
    (["omega"], ["v.QMSH", "none.QMSH"]),
    (["-F", "ALPHA"], ["v.QMSH"]),
]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def data_bytes(data):
    return data["text"].encode() if "text" in data else base64.b64decode(data["bytes"])


def run(command, directory):
    env = dict(os.environ, LC_ALL="C")
    env.pop("RIPGREP_CONFIG_PATH", None)
    return subprocess.run(command, cwd=directory, env=env, capture_output=True, check=False)


def check_messages(where, lines, text_of):
    """The messages of one run, each checked on its own and against the texts; returns them."""
    validator = jsonschema.Draft7Validator(json.load(open(SCHEMA)))
    messages = []
    for number, line in enumerate(lines, 1):
        try:
            message = json.loads(line)
        except ValueError as error:
            fail(f"{where}: line {number} is no JSON: {error}: {line[:200]!r}")
            continue
        for error in validator.iter_errors(message):
            fail(f"{where}: line {number} is not of the schema: {error.message[:300]}")
        messages.append(message)
    if not messages or messages[-1]["type"] != "summary":
        fail(f"{where}: the last message is not the summary")
        return messages
    totals = {"matched_lines": 0, "matches": 0, "searches_with_match": 0}
    reported = {"matched_lines": 0, "matches": 0}
    for message in messages:
        data = message["data"]
        if message["type"] in ("match", "context"):
            text = text_of(data_bytes(data["path"]).decode())
            line = data_bytes(data["lines"])
            at = data["absolute_offset"]
            if text[at:at + len(line)] != line:
                fail(f"{where}: {line[:80]!r} is not the text at offset {at}")
            if data["line_number"] != text[:at].count(b"\n") + 1:
                fail(f"{where}: line number {data['line_number']} of offset {at}")
            for submatch in data["submatches"]:
                if line[submatch["start"]:submatch["end"]] != data_bytes(submatch["match"]):
                    fail(f"{where}: submatch {submatch} is not the bytes of its line")
            if message["type"] == "match":
                reported["matched_lines"] += 1
                reported["matches"] += len(data["submatches"])
        elif message["type"] == "end":
            for key in totals:
                totals[key] += data["stats"][key]
    summary = messages[-1]["data"]["stats"]
    for key in totals:
        if summary[key] != totals[key]:
            fail(f"{where}: the summary's {key} {summary[key]} is not the files' {totals[key]}")
    for key in reported:
        if summary[key] != reported[key]:
            fail(f"{where}: the summary's {key} {summary[key]} is not the {reported[key]} reported")
    return messages


def comparable(messages):
    """The messages without what a peer may count otherwise: times and byte counts."""
    out = []
    for message in messages:
        data = dict(message["data"])
        data.pop("elapsed_total", None)
        if "stats" in data:
            data["stats"] = {key: data["stats"][key] for key in ("matched_lines", "matches", "searches_with_match")}
        out.append({"type": message["type"], "data": data})
    return out


def main():
    with tempfile.TemporaryDirectory() as work:
        packed_dir = os.path.join(work, "packed")
        plain_dir = os.path.join(work, "plain")
        os.mkdir(packed_dir)
        os.mkdir(plain_dir)
        for name, text in TEXTS.items():
            with open(os.path.join(plain_dir, name), "wb") as out:
                out.write(text)
            with open(os.path.join(packed_dir, name), "wb") as out:
                out.write(subprocess.run([QMSH, "-c"], input=text, capture_output=True, check=True).stdout)
        for args, files in CASES:
            where = " ".join(args + files)
            ours = run([QMSHGREP, "--json"] + args + files, packed_dir)
            if ours.stderr:
                fail(f"{where}: qmshgrep says {ours.stderr!r}")
            messages = check_messages(where, ours.stdout.decode().splitlines(), TEXTS.get)
            if PEER is not None:
                peer = run([PEER, "--json", "--no-config", "-j1", "-uuu"] + args + files, plain_dir)
                peer_messages = [json.loads(line) for line in peer.stdout.decode().splitlines()]
                if ours.returncode != peer.returncode:
                    fail(f"{where}: status {ours.returncode}, the peer's {peer.returncode}")
                if comparable(messages) != comparable(peer_messages):
                    fail(f"{where}: the messages differ from the peer's:\n  {comparable(messages)}\n"
                         f"  {comparable(peer_messages)}")
            print(f"{where}: {len(messages)} messages" + (", as the peer's" if PEER else ""))
        # Standard input, a file that cannot be read: messages still of the schema.
        with open(os.path.join(packed_dir, "v.QMSH"), "rb") as packed:
            stdin = subprocess.run([QMSHGREP, "--json", "alpha"], stdin=packed, cwd=packed_dir, capture_output=True,
                                   check=False, env=dict(os.environ, LC_ALL="C"))
        if stdin.returncode != 0:
            fail(f"standard input: status {stdin.returncode}: {stdin.stderr!r}")
        check_messages("standard input", stdin.stdout.decode().splitlines(), lambda name: TEXTS["v.QMSH"])
        missing = run([QMSHGREP, "--json", "alpha", "v.QMSH", "missing.QMSH"], packed_dir)
        if missing.returncode != 2 or b"missing.QMSH" not in missing.stderr:
            fail(f"a missing file: status {missing.returncode}, {missing.stderr!r}")
        check_messages("a missing file", missing.stdout.decode().splitlines(), TEXTS.get)
    if failures:
        sys.exit(f"{len(failures)} failures")


main()
