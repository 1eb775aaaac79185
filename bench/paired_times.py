"""Times one command against its peers in paired rounds and prints a Markdown table.

    paired_times.py [--runs N] [--title TEXT] [--json FILE] [--target NAME=LIMIT]...
                    NAME COMMAND [NAME COMMAND]...

The first command is ours, the others its peers. Each round runs every command once, a whole
process through the shell with its output read from a pipe, in an order that turns round from one
round to the next, so that each pair ran seconds apart on the same load; a warm-up round comes
first and its output is kept. The table gives each command's median wall time, ours against it as
the median of the rounds' ratios (and their range), and the number of lines the output counts
(grep -c's figure, summed over the lines of a recursive -c). A target LIMIT for a peer is met when
that median ratio is at most LIMIT. The title line and the JSON file give the load average of the
last minute as the rounds began and as they ended.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time


def run(command):
    # Standard output is a pipe, never /dev/null: GNU grep stops at the first match when its
    # output is /dev/null, as if told -q.
    start = time.perf_counter()
    done = subprocess.run(command, shell=True, executable="/bin/bash",
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if done.returncode not in (0, 1):
        sys.exit(f"paired_times: exit status {done.returncode} from: {command}")
    return elapsed, done.stdout


def counted_lines(output):
    """grep -c's count, or the sum of a recursive -c's NAME:COUNT lines."""
    total = 0
    for line in output.decode(errors="replace").splitlines():
        field = line.rsplit(":", 1)[-1].strip()
        if field.isdigit():
            total += int(field)
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--title", default="")
    parser.add_argument("--json")
    parser.add_argument("--target", action="append", default=[])
    parser.add_argument("pairs", nargs="+")
    arguments = parser.parse_args()
    if len(arguments.pairs) % 2 or len(arguments.pairs) < 4:
        parser.error("give NAME COMMAND pairs, ours first and at least one peer")
    names, commands = arguments.pairs[0::2], arguments.pairs[1::2]
    targets = {}
    for target in arguments.target:
        name, limit = target.rsplit("=", 1)
        if name not in names:
            parser.error(f"target for an unknown command: {name}")
        targets[name] = float(limit)

    load_start = os.getloadavg()[0]
    counts = [counted_lines(run(command)[1]) for command in commands]
    times = [[] for _ in commands]
    for round_number in range(arguments.runs):
        order = list(range(len(commands)))
        if round_number % 2:
            order.reverse()
        for index in order:
            times[index].append(run(commands[index])[0])

    load_end = os.getloadavg()[0]
    ours = times[0]
    rows = []
    for name, command, seconds, count in zip(names, commands, times, counts):
        ratios = [a / b for a, b in zip(ours, seconds)]
        row = {"name": name, "command": command, "median": statistics.median(seconds),
               "ratio": statistics.median(ratios), "low": min(ratios), "high": max(ratios),
               "count": count}
        if name in targets:
            row["target"] = targets[name]
            row["met"] = row["ratio"] <= targets[name]
        rows.append(row)

    print(f"{arguments.title} (paired medians of {arguments.runs} rounds; load average {load_start:.2f} "
          f"at the start, {load_end:.2f} at the end)")
    print()
    print(f"| Command | Median s | {names[0]} against it (range) | Lines | Target |")
    print("|---|---|---|---|---|")
    for row in rows:
        against = "" if row is rows[0] else f"{row['ratio']:.2f} ({row['low']:.2f} to {row['high']:.2f})"
        target = ""
        if "target" in row:
            target = f"at most {row['target']:g}: {'met' if row['met'] else 'not met'}"
        seconds = f"{row['median']:.4f}" if row["median"] < 0.1 else f"{row['median']:.3f}"
        print(f"| `{row['command']}` | {seconds} | {against} | {row['count']:,} | {target} |")
    print()
    if arguments.json:
        with open(arguments.json, "w") as out:
            json.dump({"title": arguments.title, "runs": arguments.runs, "load_start": load_start,
                       "load_end": load_end, "rows": rows}, out, indent=1)


if __name__ == "__main__":
    main()
