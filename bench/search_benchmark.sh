#!/usr/bin/env bash
# Searches compressed texts with qmshgrep and with the peers that search their own compressed
# files, in paired rounds on one run, and prints one table a job with the targets.
#
#   bench/search_benchmark.sh [TEXT] [TAR] [RUNS]
#
# TEXT and TAR are the kernel documentation text and the kernel source tar of bench/inputs.sh
# unless given; BENCH_DIR is the work folder (build/bench/work), which keeps the compressed copies
# between runs. RUNS rounds (11 unless told; the tar and the folder get half as many, at least 5).
# Each input is compressed by its own tool: `qmsh` for qmshgrep, `lz4 -9` and `zstd -3` for the
# peers; the folder is the tar cut into 64 pieces, each compressed alone; the tar also as one file
# of independent pieces (`qmsh --independent`), which qmshgrep searches on all the cores. Beside the compressed
# searches stand plain grep and rg on the decoded files, and `qmshcat` through grep or alone, so
# that a reader sees what the compressed search costs. Ends with qmshgrep's peak resident memory
# on the tar (GNU time's maximum resident set size).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-$root/build/bench/work}
mkdir -p "$work"
source "$root/bench/inputs.sh"
text=$(realpath "${1:-$(kernel_docs_text "$work")}")
tar=$(realpath "${2:-$(kernel_tar "$work")}")
runs=${3:-11}
large_runs=$(( runs / 2 > 5 ? runs / 2 : 5 ))

need() { command -v "$1" >/dev/null || { echo "missing $1: apt-get install -y $2" >&2; exit 1; }; }
need lz4 lz4
need zstd zstd
need zstdgrep zstd
need rg ripgrep
need ug ugrep
need /usr/bin/time time

cmake --workflow --preset bench >/dev/null
build=$root/build/bench/src
[[ -x $build/qmshgrep/qmshgrep ]] || { echo "no $build/qmshgrep/qmshgrep: build the qmshgrep target" >&2; exit 1; }
# The tables show the commands as a user types them, on names relative to the search folder.
export PATH=$build/qmshgrep:$build/qmsh:$PATH
search=$work/search
mkdir -p "$search"
cd "$search"

# Each compressed copy is made once and kept while it is newer than its source.
fresh() { [[ -s $1 && $1 -nt $2 ]]; }
compress_three() {
    local source=$1 name=$2
    ln -sf "$source" "$name"
    fresh "$name.QMSH" "$source" || qmsh -c < "$source" > "$name.QMSH"
    fresh "$name.lz4" "$source" || lz4 -9 -q -c < "$source" > "$name.lz4"
    fresh "$name.zst" "$source" || zstd -3 -q -c < "$source" > "$name.zst"
}
compress_three "$text" text
compress_three "$tar" tar
# The tar written in independent pieces of the default size, which qmshgrep searches on all cores.
fresh tar-independent.QMSH "$tar" || qmsh --independent -c < "$tar" > tar-independent.QMSH
if ! fresh pieces-zst/piece-63.zst "$tar"; then
    rm -rf pieces pieces-qmsh pieces-lz4 pieces-zst
    mkdir pieces pieces-qmsh pieces-lz4 pieces-zst
    split -d -a 2 -n 64 "$tar" pieces/piece-
    # One compressor at a time, so that each may use the threads it likes.
    for piece in pieces/piece-*; do
        name=$(basename "$piece")
        qmsh -c < "$piece" > "pieces-qmsh/$name.QMSH"
    done
    printf '%s\n' pieces/piece-* | xargs -P 8 -I{} sh -c 'lz4 -9 -q -c < {} > pieces-lz4/$(basename {}).lz4'
    printf '%s\n' pieces/piece-* | xargs -P 8 -I{} sh -c 'zstd -3 -q -c < {} > pieces-zst/$(basename {}).zst'
fi

paired() { /usr/bin/python3 "$root/bench/paired_times.py" "$@"; }
fixed="-c -F spinlock"
regex="'spin_(un)?lock\\('"

echo "Search benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"
echo "Load average (1, 5, 15 minutes) at the start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "Text: $(basename "$text") ($(stat -c %s "$text") bytes); tar: $(basename "$tar") ($(stat -c %s "$tar") bytes)"
echo

paired --runs "$runs" --json "$work/search-text.json" --title "The text, $fixed" \
    --target "rg -z, .lz4=0.45" --target "ug -z, .lz4=0.8" \
    qmshgrep "qmshgrep $fixed text.QMSH" \
    "rg -z, .lz4" "rg -z $fixed text.lz4" \
    "ug -z, .lz4" "ug -z $fixed text.lz4" \
    "rg -z, .zst" "rg -z $fixed text.zst" \
    "zstdgrep" "zstdgrep $fixed text.zst" \
    "qmshcat | grep" "qmshcat text.QMSH | grep $fixed" \
    "grep, plain" "grep $fixed text" \
    "rg, plain" "rg $fixed text"

paired --runs "$runs" --json "$work/search-text-regex.json" --title "The text, -c -i -E $regex" \
    qmshgrep "qmshgrep -c -i -E $regex text.QMSH" \
    "rg -z -i, .lz4" "rg -z -c -i $regex text.lz4" \
    "ug -z -i, .lz4" "ug -z -c -i -E $regex text.lz4" \
    "rg -z -i, .zst" "rg -z -c -i $regex text.zst" \
    "grep, plain" "grep -c -i -E $regex text" \
    "rg, plain" "rg -c -i $regex text"

paired --runs "$large_runs" --json "$work/search-tar.json" --title "The tar as one file, $fixed" \
    --target "rg -z, .lz4=0.4" --target "rg -z, .zst=0.45" \
    qmshgrep "qmshgrep $fixed tar.QMSH" \
    "rg -z, .lz4" "rg -z $fixed tar.lz4" \
    "rg -z, .zst" "rg -z $fixed tar.zst" \
    "zstdgrep" "zstdgrep $fixed tar.zst" \
    "qmshcat alone" "qmshcat tar.QMSH > /dev/null" \
    "grep, plain" "grep $fixed tar" \
    "rg, plain" "rg $fixed tar"

paired --runs "$large_runs" --json "$work/search-tar-regex.json" --title "The tar as one file, -c -i -E $regex" \
    --target "rg -z -i, .lz4=0.6" --target "rg -z -i, .zst=0.6" \
    qmshgrep "qmshgrep -c -i -E $regex tar.QMSH" \
    "rg -z -i, .lz4" "rg -z -c -i $regex tar.lz4" \
    "rg -z -i, .zst" "rg -z -c -i $regex tar.zst" \
    "grep, plain" "grep -c -i -E $regex tar" \
    "rg, plain" "rg -c -i $regex tar"

paired --runs "$large_runs" --json "$work/search-tar-independent.json" \
    --title "The tar as one file of independent pieces, $fixed" \
    --target "rg -z, .lz4=0.15" \
    qmshgrep "qmshgrep $fixed tar-independent.QMSH" \
    "rg -z, .lz4" "rg -z $fixed tar.lz4" \
    "qmshgrep, one stream" "qmshgrep $fixed tar.QMSH"

# In a folder rg skips every file that holds a zero byte, as each piece of a tar does; --binary has
# it search them as it searches a file named on its command line.
paired --runs "$large_runs" --json "$work/search-pieces.json" --title "64 pieces of the tar, -r $fixed" \
    --target "rg -z, .lz4=0.5" \
    qmshgrep "qmshgrep -r $fixed pieces-qmsh" \
    "rg -z, .lz4" "rg -z --binary $fixed pieces-lz4" \
    "rg -z, .zst" "rg -z --binary $fixed pieces-zst" \
    "zstdgrep" "zstdgrep $fixed pieces-zst/*" \
    "grep, plain" "grep -r $fixed pieces" \
    "rg, plain" "rg --binary $fixed pieces"

for options in "$fixed" "-c -i -E $regex"; do
    eval "/usr/bin/time -f %M -o peak.txt qmshgrep $options tar.QMSH" >/dev/null
    echo "Peak resident memory of \`qmshgrep $options\` on the tar: $(( $(cat peak.txt) / 1024 )) MiB"
done
eval "/usr/bin/time -f %M -o peak.txt qmshgrep $fixed tar-independent.QMSH" >/dev/null
echo "Peak resident memory of \`qmshgrep $fixed\` on the tar of independent pieces (the mapped file" \
    "counted): $(( $(cat peak.txt) / 1024 )) MiB"
echo "Load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
