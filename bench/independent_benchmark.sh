#!/usr/bin/env bash
# Streams of independent pieces (`qmsh --independent`, 64 MiB each) against the plain stream of the
# same tar: their sizes, and their decoding on every processor against one thread, in paired
# rounds.
#
#   bench/independent_benchmark.sh [TAR] [RUNS]
#
# TAR is the kernel source tar of bench/inputs.sh unless given; BENCH_DIR is the work folder
# (build/bench/work), which keeps both compressed copies between runs, beside those of
# search_benchmark.sh. RUNS rounds (7 unless told). Decoding to standard output goes to /dev/null;
# decoding to a file writes one fresh output each run, as a user's run does.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-$root/build/bench/work}
mkdir -p "$work/search"
source "$root/bench/inputs.sh"
tar=$(realpath "${1:-$(kernel_tar "$work")}")
runs=${2:-7}

cmake --workflow --preset bench >/dev/null
export PATH=$root/build/bench/src/qmsh:$PATH
cd "$work/search"

fresh() { [[ -s $1 && $1 -nt $2 ]]; }
fresh tar.QMSH "$tar" || qmsh -c < "$tar" > tar.QMSH
fresh tar-independent.QMSH "$tar" || qmsh -c --independent < "$tar" > tar-independent.QMSH
for stream in tar.QMSH tar-independent.QMSH; do
    qmshcat -T 0 "$stream" | cmp -s - "$tar" || { echo "$stream does not give the tar back" >&2; exit 1; }
done

paired() { /usr/bin/python3 "$root/bench/paired_times.py" "$@"; }
plain=$(stat -c %s tar.QMSH)
independent=$(stat -c %s tar-independent.QMSH)
grouped() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<< "$1"; }

echo "Independent pieces, $(date -u '+%Y-%m-%d %H:%M UTC'), $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"
echo "Load average (1, 5, 15 minutes) at the start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "Tar: $(basename "$tar") ($(stat -c %s "$tar") bytes)"
echo
echo "| Stream | Size | Against the plain stream | Target |"
echo "|---|---|---|---|"
echo "| \`qmsh -c\` | $(grouped "$plain") | 1.0000 | |"
awk -v plain="$plain" -v independent="$independent" -v shown="$(grouped "$independent")" 'BEGIN {
    larger = 100 * (independent - plain) / plain
    printf "| `qmsh -c --independent` | %s | %.4f | at most 1.0%% larger: %.2f%% larger, %s |\n",
        shown, independent / plain, larger, larger <= 1.0 ? "met" : "not met"
}'
echo

paired --runs "$runs" --json "$work/independent-qmshcat.json" --title "qmshcat of the independent pieces, every processor against one" \
    --target "-T 1=0.2" \
    "-T 0" "qmshcat -T 0 tar-independent.QMSH > /dev/null" \
    "-T 1" "qmshcat -T 1 tar-independent.QMSH > /dev/null"

paired --runs "$runs" --json "$work/independent-unqmsh.json" --title "unqmsh of the independent pieces to a file, every processor against one" \
    --target "-T 1=0.35" \
    "-T 0" "unqmsh -f -T 0 -o decoded.tar tar-independent.QMSH" \
    "-T 1" "unqmsh -f -T 1 -o decoded.tar tar-independent.QMSH"
rm -f decoded.tar

paired --runs "$runs" --json "$work/independent-plain.json" --title "qmshcat of the plain stream, every processor against one" \
    --target "-T 1=1.05" \
    "-T 0" "qmshcat -T 0 tar.QMSH > /dev/null" \
    "-T 1" "qmshcat -T 1 tar.QMSH > /dev/null"

echo "Load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
