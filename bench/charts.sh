#!/usr/bin/env bash
# The pictures and tables of README's performance section, from one run on one text: the
# compression ratio against compression and against decompression speed for Quillmarsh and the
# usual compressors at several levels, with the speed of memcpy, and the compression time by
# thread count.
#
#   bench/charts.sh [TEXT] [RUNS] [PICTURES_DIR]
#
# TEXT is the kernel documentation text of bench/inputs.sh unless given; BENCH_DIR is the work
# folder (build/bench/work). Each command is a whole process reading a file and writing to
# /dev/null, timed in interleaved rounds (paired_times.py: each round runs every command of a group
# once, so that a burst of other work on the host falls on all of them alike rather than on one):
# RUNS rounds (5 unless told) for the compressions, 3 for the slowest levels, at least 10 for the
# decompressions. The peers run on one thread, as they do by default; Quillmarsh is shown on every
# processor and on one. Draws ratio-speed.png and threads.png into PICTURES_DIR (bench/) and prints
# the tables, with the machine's processor and core count.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-$root/build/bench/work}
runs=${2:-5}
pictures=${3:-$root/bench}
mkdir -p "$work" "$pictures"
source "$root/bench/inputs.sh"
text=${1:-$(kernel_docs_text "$work")}

need() { command -v "$1" >/dev/null || { echo "missing $1: apt-get install -y $2" >&2; exit 1; }; }
need gzip gzip
need zstd zstd
need lz4 lz4
need xz xz-utils
need brotli brotli
if ! /usr/bin/python3 -c 'import matplotlib, numpy' 2>/dev/null; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y python3-matplotlib python3-numpy
fi

cmake --workflow --preset bench >/dev/null
qmsh=$root/build/bench/src/qmsh/qmsh
cores=$(nproc)

# One line a compressor: its name, its group in the pictures, its compression command (standard
# input to standard output) and its decompression command; the slow ones get fewer runs.
codecs=$(cat <<EOF
Quillmarsh, $cores threads|Quillmarsh|$qmsh -c|$qmsh -dc
Quillmarsh, 1 thread|Quillmarsh|$qmsh -c -T 1|$qmsh -dc
Quillmarsh --near|Quillmarsh|$qmsh -c --near|$qmsh -dc
lz4 -1|lz4|lz4 -1 -c|lz4 -dc
lz4 -9|lz4|lz4 -9 -c|lz4 -dc
zstd -1|zstd|zstd -1 -c|zstd -dc
zstd -3|zstd|zstd -3 -c|zstd -dc
zstd -19|zstd|zstd -19 -c|zstd -dc
gzip -1|gzip|gzip -1 -c|gzip -dc
gzip -6|gzip|gzip -6 -c|gzip -dc
gzip -9|gzip|gzip -9 -c|gzip -dc
xz -1|xz|xz -1 -c|xz -dc
xz -6|xz|xz -6 -c|xz -dc
brotli -q 1|brotli|brotli -q 1 -c|brotli -dc
brotli -q 5|brotli|brotli -q 5 -c|brotli -dc
brotli -q 9|brotli|brotli -q 9 -c|brotli -dc
brotli -q 11|brotli|brotli -q 11 -c|brotli -dc
EOF
)
slow='^(zstd -19|xz -6|brotli -q 9|brotli -q 11)$'

fast_compress=() slow_compress=() decompress=()
: > "$work/charts-codecs.txt"
while IFS='|' read -r name group pack unpack; do
    file=$work/chart-$(echo "$name" | tr -c 'A-Za-z0-9\n' _)
    $pack < "$text" > "$file"
    $unpack < "$file" | cmp -s - "$text" || { echo "$name does not give the text back" >&2; exit 1; }
    echo "$name|$group|$(stat -c %s "$file")" >> "$work/charts-codecs.txt"
    if [[ $name =~ $slow ]]; then
        slow_compress+=("$name" "$pack < $text > /dev/null")
    else
        fast_compress+=("$name" "$pack < $text > /dev/null")
    fi
    [[ $name == "Quillmarsh, 1 thread" || $name == "Quillmarsh --near" ]] && continue
    decompress+=("$name" "$unpack < $file > /dev/null")
done <<< "$codecs"

threads=()
for n in $(printf '%s\n' 1 2 3 4 6 8 10 12 "$cores" | awk -v cores="$cores" '$1 <= cores' | sort -nu); do
    threads+=("$n threads" "$qmsh -c -T $n < $text > /dev/null")
done

started=$(date -u '+%Y-%m-%d %H:%M UTC')
# Each group's table, against its first command, goes to the work folder; the pictures use the medians.
: > "$work/charts-rounds.md"
rounds() { /usr/bin/python3 "$root/bench/paired_times.py" --json "$@" >> "$work/charts-rounds.md"; }
rounds "$work/charts-compress-fast.json" --title Compression --runs "$runs" "${fast_compress[@]}"
rounds "$work/charts-compress-slow.json" --title "Compression, the slowest levels" --runs 3 "${slow_compress[@]}"
rounds "$work/charts-decompress.json" --title Decompression --runs $(( runs > 10 ? runs : 10 )) "${decompress[@]}"
rounds "$work/charts-threads.json" --title "Compression by threads" --runs "$runs" "${threads[@]}" \
    "lz4 -9" "lz4 -9 -c < $text > /dev/null" "zstd -3" "zstd -3 -c < $text > /dev/null"

/usr/bin/python3 "$root/bench/plot_charts.py" --work "$work" --text "$text" --pictures "$pictures" \
    --started "$started" --cores "$cores"
