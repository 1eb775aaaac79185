"""Draws the pictures of bench/charts.sh from its timed rounds and prints README's tables.

Speeds are megabytes (10^6 bytes) of the text a second, in both directions, from the median wall
time of whole runs; the ratio is the text's size over the compressed size. memcpy's speed is that
of copying the text between two buffers in this process (numpy's copy of a contiguous array is a
memcpy), the median of 31 copies.
"""

import argparse
import json
import os
import statistics
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.transforms import Bbox  # noqa: E402
import numpy  # noqa: E402

GROUP_STYLE = {
    "Quillmarsh": ("tab:red", "*", 14),
    "lz4": ("tab:blue", "o", 7),
    "zstd": ("tab:green", "s", 7),
    "gzip": ("tab:orange", "^", 8),
    "xz": ("tab:purple", "D", 7),
    "brotli": ("tab:brown", "v", 8),
}


def timed_group(work, name):
    """One group of bench/paired_times.py's rounds, from its JSON file in the work folder."""
    with open(os.path.join(work, f"charts-{name}.json")) as results:
        return json.load(results)


def medians(group):
    """Each command's median wall time, by name."""
    return {row["name"]: row["median"] for row in group["rows"]}


def load_range(*groups):
    """The load average of the last minute from the first group's start to the last one's end."""
    loads = [load for group in groups for load in (group["load_start"], group["load_end"])]
    return f"load average {min(loads):.1f} to {max(loads):.1f}"


def memcpy_speed(text_path):
    source = numpy.fromfile(text_path, dtype=numpy.uint8)
    target = numpy.empty_like(source)
    times = []
    for _ in range(31):
        start = time.perf_counter()
        numpy.copyto(target, source)
        times.append(time.perf_counter() - start)
    return source.size / statistics.median(times) / 1e6


def processor_name():
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown processor"


# Where a point's label may go, in points from the point, tried in turn: the first place where the
# text covers no other marker, no label placed before it and nothing outside the panel is taken.
LABEL_PLACES = ((6, 4), (6, -12), (-6, 4), (-6, -12), (-4, 9), (-4, -20), (14, -4), (-14, -4))


def marker_box(panel, point, size):
    x, y = panel.transData.transform(point)
    half = size * panel.figure.dpi / 72 / 2
    return Bbox.from_extents(x - half, y - half, x + half, y + half)


def place_labels(panel, points, obstacles):
    """points: (label, (x, y), colour, marker size, first place to try) for every marker of the panel;
    obstacles: the artists already in it that a label must not cover (the legend, the memcpy line's)."""
    renderer = panel.figure.canvas.get_renderer()
    inside = panel.get_window_extent(renderer)
    markers = [marker_box(panel, point, size) for _, point, _, size, _ in points]
    taken = [artist.get_window_extent(renderer) for artist in obstacles]
    for index, (text, point, colour, _, first) in enumerate(points):
        others = markers[:index] + markers[index + 1:] + taken
        for place in (first,) + LABEL_PLACES:
            label = panel.annotate(text, point, textcoords="offset points", xytext=place, fontsize=8,
                                   color=colour, ha="right" if place[0] < 0 else "left")
            box = label.get_window_extent(renderer)
            fits = inside.containsx(box.x0) and inside.containsx(box.x1) and inside.containsy(box.y0) \
                and inside.containsy(box.y1)
            if fits and not any(box.overlaps(other) for other in others):
                break
            label.remove()
        else:
            # Nowhere free: the first place, even if it touches a neighbour.
            label = panel.annotate(text, point, textcoords="offset points", xytext=first, fontsize=8,
                                   color=colour, ha="right" if first[0] < 0 else "left")
            box = label.get_window_extent(renderer)
        taken.append(box)


def ratio_speed_picture(codecs, compress, decompress, text_size, memcpy, path, caption):
    figure, panels = plt.subplots(1, 2, figsize=(13, 5.5), sharey=True)
    labelled = []
    for panel, times, direction in ((panels[0], compress, "Compression"),
                                    (panels[1], decompress, "Decompression")):
        points = []
        for name, group, size in codecs:
            if name not in times:
                continue
            colour, marker, marker_size = GROUP_STYLE[group]
            point = (text_size / times[name] / 1e6, text_size / size)
            panel.plot(*point, marker=marker, color=colour, markersize=marker_size, linestyle="none")
            if group != "Quillmarsh":
                label, first = name.split(" ", 1)[1], (6, 4)
            elif direction == "Decompression":
                label, first = "Quillmarsh", (9, 4)
            else:
                # The one-thread point shares its ratio with the default one: label it on the left.
                label, first = name, ((-9, -12) if name.endswith(" 1 thread") else (9, 4))
            points.append((label, point, colour, marker_size, first))
        panel.axvline(memcpy, color="grey", linestyle="--", linewidth=1)
        memcpy_label = panel.annotate(f"memcpy {memcpy:,.0f} MB/s", (memcpy, 0.02), xycoords=("data", "axes fraction"),
                       rotation=90, ha="right", va="bottom", fontsize=8, color="grey")
        panel.set_xscale("log")
        panel.set_xlabel(f"{direction} speed, MB/s (log scale)")
        panel.set_title(direction)
        panel.grid(True, which="both", alpha=0.3)
        panel.margins(x=0.08, y=0.08)
        labelled.append((panel, points, [memcpy_label]))
    panels[0].set_ylabel("Compression ratio (text size / compressed size)")
    for group, (colour, marker, marker_size) in GROUP_STYLE.items():
        panels[1].plot([], [], marker=marker, color=colour, linestyle="none", label=group)
    labelled[1][2].append(panels[1].legend(loc="upper right", fontsize=9))
    figure.suptitle(caption, fontsize=10)
    figure.tight_layout()
    # The labels go in last, once the panels have their final size.
    for panel, points, obstacles in labelled:
        place_labels(panel, points, obstacles)
    figure.savefig(path, dpi=110)


def threads_picture(threads, peers, path, caption):
    counts = sorted(threads)
    seconds = [threads[n] for n in counts]
    figure, axes = plt.subplots(figsize=(7.5, 5))
    axes.plot(counts, seconds, marker="*", markersize=11, color="tab:red", label="Quillmarsh")
    axes.plot(counts, [seconds[0] / n for n in counts], linestyle=":", color="tab:red", alpha=0.5,
              label="one thread's time / threads")
    for (name, value), colour in zip(peers.items(), ("tab:blue", "tab:green")):
        axes.axhline(value, linestyle="--", color=colour, label=f"{name} (one thread)")
    axes.set_xlabel("Threads")
    axes.set_ylabel("Compression time, median wall s")
    axes.set_xticks(counts)
    axes.set_ylim(bottom=0)
    axes.grid(True, alpha=0.3)
    axes.legend(fontsize=9)
    axes.set_title(caption, fontsize=10)
    figure.tight_layout()
    figure.savefig(path, dpi=110)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--text", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--started", required=True)
    parser.add_argument("--cores", type=int, required=True)
    parser.add_argument("--memcpy", type=float, help="memcpy's MB/s, when drawing again a run's pictures")
    arguments = parser.parse_args()

    work = arguments.work
    text_size = os.path.getsize(arguments.text)
    with open(os.path.join(work, "charts-codecs.txt")) as listing:
        codecs = [(name, group, int(size)) for name, group, size in
                  (line.rstrip("\n").split("|") for line in listing)]
    groups = {name: timed_group(work, name) for name in ("compress-fast", "compress-slow", "decompress", "threads")}
    compress = medians(groups["compress-fast"])
    compress.update(medians(groups["compress-slow"]))
    decompress = medians(groups["decompress"])
    thread_rows = medians(groups["threads"])
    threads = {int(name.split()[0]): value for name, value in thread_rows.items()
               if name.endswith("threads")}
    peers = {name: value for name, value in thread_rows.items() if not name.endswith("threads")}
    memcpy = arguments.memcpy or memcpy_speed(arguments.text)

    machine = f"{processor_name()}, {arguments.cores} cores"
    text = f"{os.path.basename(arguments.text)} ({text_size:,} bytes)"
    where = f"{text}, {arguments.started}, {machine}"
    ratio_load = load_range(groups["compress-fast"], groups["compress-slow"], groups["decompress"])
    threads_load = load_range(groups["threads"])
    ratio_speed_picture(codecs, compress, decompress, text_size, memcpy,
                        os.path.join(arguments.pictures, "ratio-speed.png"),
                        f"Ratio against speed, {where}, {ratio_load}\n"
                        "whole runs, medians of interleaved rounds; the peers on one thread")
    threads_picture(threads, peers, os.path.join(arguments.pictures, "threads.png"),
                    f"Compression time by threads, {text}\n{arguments.started}, {machine}, {threads_load}")

    print(f"Run of {arguments.started} on {machine}, {text}; memcpy {memcpy:,.0f} MB/s")
    print(f"Compressions and decompressions at {ratio_load}; threads at {threads_load}")
    print()
    lz4_compress, lz4_decompress = compress["lz4 -9"], decompress["lz4 -9"]
    print("| Compression | Size | Ratio | Median s | MB/s | vs `lz4 -9` |")
    print("|---|---|---|---|---|---|")
    for name, _, size in codecs:
        seconds = compress[name]
        print(f"| `{name}` | {size:,} ({100 * size / text_size:.1f}%) | {text_size / size:.2f} "
              f"| {seconds:.3f} | {text_size / seconds / 1e6:,.1f} | {seconds / lz4_compress:.2f} |")
    print()
    print("| Decompression | Median s | MB/s | vs `lz4 -9`'s file |")
    print("|---|---|---|---|")
    for name, _, _ in codecs:
        if name in decompress:
            seconds = decompress[name]
            print(f"| `{name}` | {seconds:.4f} | {text_size / seconds / 1e6:,.0f} "
                  f"| {seconds / lz4_decompress:.2f} |")
    print()
    counts = sorted(threads)
    print("| Threads | " + " | ".join(str(n) for n in counts) + " |")
    print("|---" * (len(counts) + 1) + "|")
    print("| Median s | " + " | ".join(f"{threads[n]:.3f}" for n in counts) + " |")
    print("| Speedup | " + " | ".join(f"{threads[counts[0]] / threads[n]:.2f}" for n in counts) + " |")
    for name, value in peers.items():
        print(f"| vs `{name}` | " + " | ".join(f"{threads[n] / value:.2f}" for n in counts) + " |")


if __name__ == "__main__":
    main()
