#!/usr/bin/env bash
# Times Quillmarsh against the usual compressors on one text, with hyperfine, in one run so that
# the ratios hold on a noisy machine. Prints sizes, median wall times and their ratios to gzip.
#
#   bench/benchmark.sh [TEXT] [RUNS] [MORE_INPUTS...]
#
# It ends with the in-memory benchmark (build/bench/bench/memory_bench, built by the bench preset
# against Debian's liblz4 and libzstd, which it installs when missing): the library's calls against
# LZ4_compress_HC, LZ4_decompress_safe, ZSTD_compress and ZSTD_decompress on the text, the tar
# prefix and MORE_INPUTS, and the small prefixes of the text. Then the Python row
# (bench/python_bench.py): the package's compress, decompress and open().read() against the C
# library's calls and Debian's lz4, zstandard and gzip modules in one process, and its grep against
# re over lz4.frame.open(...) lines.
#
# Without TEXT it builds the usual large English text: every *.rst file of the kernel
# documentation from Debian's linux-source package, concatenated (about 24 MB). The compression
# rows against lz4 -9 also use the first 100,000,000 bytes of that package's tar (TAR, built when
# missing), and the threads row sets QUILLMARSH_THREADS. The decoding tables at the end time mode
# d against `lz4 -d -f` (of the same input compressed by `lz4 -9`) on the text, the tar prefix and
# each of MORE_INPUTS, and mode D searching "spinlock" against `lz4 -dc | tee | grep -n -F`.
# Every decoding run writes a fresh output file, as a user's run does.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-$root/build/bench/work}
runs=${2:-5}
more_inputs=("${@:3}")
mkdir -p "$work"
source "$root/bench/inputs.sh"

need() { command -v "$1" >/dev/null || { echo "missing $1: apt-get install -y $2" >&2; exit 1; }; }
need hyperfine hyperfine
need gzip gzip
need zstd zstd
need lz4 lz4
need xz xz-utils
need brotli brotli

# The in-memory benchmark's peers, as libraries.
if ! command -v pkg-config >/dev/null || ! pkg-config --exists liblz4 libzstd; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y liblz4-dev libzstd-dev pkg-config
fi

text=${1:-$(kernel_docs_text "$work")}

cmake --workflow --preset bench >/dev/null
program=$root/build/bench/src/quillmarsh
memory_bench=$root/build/bench/bench/memory_bench
qmsh=$work/text.QMSH
"$program" c "$text" "$qmsh" >/dev/null

echo "Text: $text ($(stat -c %s "$text") bytes)"
echo
echo "| Compressor | Size | Ratio |"
echo "|---|---|---|"
size_row() { printf '| %s | %s | %.3f |\n' "$1" "$2" "$(echo "$2 / $(stat -c %s "$text")" | bc -l)"; }
size_row "quillmarsh c" "$(stat -c %s "$qmsh")"
"$program" C "$text" "$work/text-near.QMSH" >/dev/null
size_row "quillmarsh C" "$(stat -c %s "$work/text-near.QMSH")"
for tool in "gzip -6" "gzip -1" "zstd -3" "lz4 -1" "xz -1" "brotli -q 5"; do
    size_row "$tool" "$($tool -c < "$text" | wc -c)"
done
echo

zstd -3 -q -f "$text" -o "$work/text.zst"
gzip -6 -c "$text" > "$work/text.gz"
lz4 -1 -q -f "$text" "$work/text.lz4"

hyperfine --runs "$runs" --warmup 1 --style basic --export-json "$work/compress.json" \
    -n "quillmarsh c" "$program c $text $work/out.QMSH" \
    -n "quillmarsh C" "$program C $text $work/out.QMSH" \
    -n "gzip -6" "gzip -6 -c $text > $work/out.gz" \
    -n "zstd -3" "zstd -3 -q -c $text > $work/out.zst" \
    -n "xz -1" "xz -1 -c $text > $work/out.xz" >/dev/null
hyperfine --runs "$runs" --warmup 1 --style basic --export-json "$work/decompress.json" \
    -n "quillmarsh d" "$program d $qmsh $work/out.txt" \
    -n "quillmarsh D (search 'scheduler')" "echo scheduler | $program D $qmsh $work/out-D.txt" \
    -n "gzip -d" "gzip -d -c $work/text.gz > $work/out.txt" \
    -n "zstd -d" "zstd -d -q -c $work/text.zst > $work/out.txt" \
    -n "lz4 -d" "lz4 -d -q -c $work/text.lz4 > $work/out.txt" >/dev/null
# Medians, and each command's time as a multiple of the gzip row measured in the same run.
medians() {
    python3 - "$1" "$2" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = next(r["median"] for r in results if r["command"].startswith(sys.argv[2]))
print("| Command | Median wall s | vs " + sys.argv[2] + " |")
print("|---|---|---|")
for r in results:
    print(f"| {r['command']} | {r['median']:.3f} | {r['median'] / base:.2f} |")
PY
}
compression_against_lz4() {
    local name=$1 input=$2
    hyperfine --runs "$runs" --warmup 1 --style basic --export-json "$work/lz4-$name.json" \
        -n "quillmarsh c" "$program c $input $work/out.QMSH" \
        -n "quillmarsh C" "$program C $input $work/out.QMSH" \
        -n "lz4 -9" "lz4 -9 -q -c $input > $work/out.lz4" \
        -n "zstd -3" "zstd -3 -q -c $input > $work/out.zst" \
        -n "gzip -6" "gzip -6 -c $input > $work/out.gz" >/dev/null
    echo "Compression of $name ($(stat -c %s "$input") bytes), $(nproc) cores:"
    medians "$work/lz4-$name.json" "lz4 -9"
    for mode in c C; do
        /usr/bin/time -f "%M" -o "$work/peak.txt" "$program" "$mode" "$input" "$work/out.QMSH" >/dev/null
        echo "Peak resident memory of mode $mode: $(( $(cat "$work/peak.txt") / 1024 )) MiB"
    done
    echo
}

# The text on 1, 2, 4 and 8 threads and on every processor, against lz4 -9 in the same run, and
# each one's speedup over one thread.
threads_row() {
    local commands=()
    for threads in 1 2 4 8; do
        commands+=(-n "quillmarsh c, QUILLMARSH_THREADS=$threads" "QUILLMARSH_THREADS=$threads $program c $text $work/out.QMSH")
    done
    commands+=(-n "quillmarsh c, all $(nproc) processors" "$program c $text $work/out.QMSH")
    hyperfine --runs "$runs" --warmup 1 --style basic --export-json "$work/threads.json" "${commands[@]}" \
        -n "lz4 -9" "lz4 -9 -q -c $text > $work/out.lz4" >/dev/null
    echo "Threads, mode c on the text, $(nproc) cores:"
    python3 - "$work/threads.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
lz4 = next(r["median"] for r in results if r["command"] == "lz4 -9")
one = next(r["median"] for r in results if r["command"].endswith("QUILLMARSH_THREADS=1"))
print("| Command | Median wall s | vs lz4 -9 | speedup over one thread |")
print("|---|---|---|---|")
for r in results:
    speedup = f"{one / r['median']:.2f}" if r["command"].startswith("quillmarsh") else ""
    print(f"| {r['command']} | {r['median']:.3f} | {r['median'] / lz4:.2f} | {speedup} |")
PY
    echo
}

tar_prefix=${TAR:-$(kernel_tar_prefix "$work")}

echo "Compression:"
medians "$work/compress.json" "gzip"
echo
compression_against_lz4 text "$text"
compression_against_lz4 tar "$tar_prefix"
threads_row
echo
echo "Decompression:"
medians "$work/decompress.json" "gzip"

# Decoding against lz4, each command's time as a multiple of its peer's measured in the same run.
# Mode d gets a fresh output file for each run (the preparation removes it; lz4 -d -f overwrites
# its own), so its output is checked once before the timing.
decode_rows() {
    local input=$1 name=$2
    "$program" c "$input" "$work/$name.QMSH" >/dev/null
    lz4 -9 -q -f "$input" "$work/$name-9.lz4"
    "$program" d "$work/$name.QMSH" "$work/out-$name.d" >/dev/null
    cmp -s "$input" "$work/out-$name.d" || { echo "quillmarsh d of $name differs from the input" >&2; exit 1; }
    hyperfine --runs "$runs" --warmup 1 --style basic --export-json "$work/decode-$name.json" \
        --prepare "rm -f $work/out-$name.d" \
        -n "quillmarsh d ($name)" "$program d $work/$name.QMSH $work/out-$name.d" \
        -n "lz4 -d -f ($name)" "lz4 -d -f -q $work/$name-9.lz4 $work/out-$name.lz4d" >/dev/null
    medians "$work/decode-$name.json" "lz4"
}
echo
echo "Decoding, text ($(stat -c %s "$text") bytes):"
decode_rows "$text" text
for input in "$tar_prefix" "${more_inputs[@]}"; do
    echo
    echo "Decoding, $(basename "$input") ($(stat -c %s "$input") bytes):"
    decode_rows "$input" "$(basename "$input" | tr -c 'A-Za-z0-9\n' _)"
done
echo
echo "Mode D against a pipeline that decodes, writes and searches the text:"
hyperfine --runs "$runs" --warmup 1 --style basic --export-json "$work/dump.json" \
    --prepare "rm -f $work/out-D.txt" \
    -n "quillmarsh D (search 'spinlock')" "echo spinlock | $program D $work/text.QMSH $work/out-D.txt" \
    -n "lz4 -dc | tee | grep -n -F spinlock" "lz4 -dc $work/text-9.lz4 | tee $work/out-tee.txt | grep -n -F spinlock" >/dev/null
medians "$work/dump.json" "lz4"
echo
"$memory_bench" --runs "$runs" "$text" "$tar_prefix" "${more_inputs[@]}"

# The Python package (python/), installed into a virtual environment of the system's Python,
# against the C library's own calls and the lz4, zstandard and gzip modules in one process.
if ! /usr/bin/python3 -c 'import lz4.frame, zstandard, numpy, venv' 2>/dev/null; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y python3-venv python3-lz4 python3-zstandard \
        python3-numpy || true
fi
if /usr/bin/python3 -c 'import lz4.frame, zstandard, numpy, venv' 2>/dev/null; then
    rm -rf "$work/python-venv"
    /usr/bin/python3 -m venv --system-site-packages "$work/python-venv"
    "$work/python-venv/bin/python" -m pip install --quiet --no-build-isolation --no-index "$root/python"
    echo
    "$work/python-venv/bin/python" "$root/bench/python_bench.py" "$text" "$root/build/bench/lib/libquillmarsh.so.1" "$runs"
else
    echo "no Python row: apt-get install -y python3-venv python3-lz4 python3-zstandard python3-numpy" >&2
fi
