#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds a C program against it four ways (CMake
# package and pkg-config, shared and static), runs each, and compares what it writes with the
# program's own compression of the same input.
#
#   run.sh BUILD_DIR QUILLMARSH_PROGRAM INPUT
set -euo pipefail
build=$1
program=$2
input=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
"$program" c "$input" "$work/expected.QMSH" >/dev/null

check() {
    local name=$1
    shift
    "$@" "$input" "$work/$name.QMSH" >/dev/null
    cmp "$work/expected.QMSH" "$work/$name.QMSH"
    echo "$name: same bytes as the program"
}

cmake -S "$here" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake" >/dev/null
libdir=$(dirname "$(find "$work/prefix" -name 'libquillmarsh.so.1' | head -n 1)")
LD_LIBRARY_PATH=$libdir check cmake-shared "$work/cmake/consumer_shared"
check cmake-static "$work/cmake/consumer_static"

if ! command -v pkg-config >/dev/null; then
    echo "no pkg-config: the pkg-config builds are left out"
    exit 0
fi
pc_dir=$(dirname "$(find "$work/prefix" -name quillmarsh.pc | head -n 1)")
flags=(-std=c99 -Wall -Wextra -Wpedantic -Werror)
cc "${flags[@]}" "$here/consumer.c" -o "$work/pc-shared" $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs quillmarsh)
LD_LIBRARY_PATH=$libdir check pkg-config-shared "$work/pc-shared"

# A prefix with the static library alone, so that the link cannot pick the shared one.
cp -a "$work/prefix" "$work/static-prefix"
rm -f "$work/static-prefix"/lib*/libquillmarsh.so* "$work/static-prefix"/lib/*/libquillmarsh.so*
static_pc_dir=${pc_dir/$work\/prefix/$work\/static-prefix}
cc "${flags[@]}" "$here/consumer.c" -o "$work/pc-static" \
    $(PKG_CONFIG_PATH=$static_pc_dir pkg-config --static --cflags --libs quillmarsh)
if ldd "$work/pc-static" | grep -q libquillmarsh; then
    echo "pc-static links the shared library" >&2
    exit 1
fi
check pkg-config-static "$work/pc-static"

# The example of README.md, as a reader would build it.
sed -n '/<!-- library example/,/^```$/p' "$here/../../README.md" | sed '1,2d;$d' > "$work/readme_example.c"
cc "${flags[@]}" "$work/readme_example.c" -o "$work/readme-example" \
    $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs quillmarsh)
LD_LIBRARY_PATH=$libdir "$work/readme-example" | grep -q ': QMSH_OK, the heron keeps the shallows'
echo "README example: compiles and runs"

# The examples of the library's manual page, as a reader would build them: the one-shot round
# trip, and the streaming decompressor, which must give the input back and fail on a cut stream.
awk -v out="$work/manual_example" '
    /^\.nf$/ { getline line; if (line !~ /^#include <quillmarsh/) next
               examples++; file = out examples ".c"; print line > file
               while ((getline line) > 0 && line != ".fi") { gsub(/\\e/, "\\", line); print line > file }
               close(file) }' "$here/../../man/qmsh.3"
for example in "$work"/manual_example*.c; do
    cc "${flags[@]}" "$example" -o "${example%.c}" $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs quillmarsh)
done
LD_LIBRARY_PATH=$libdir "$work/manual_example1" | grep -q ' bytes, equal$'
LD_LIBRARY_PATH=$libdir "$work/manual_example2" <"$work/expected.QMSH" | cmp - "$input"
head -c -1 "$work/expected.QMSH" >"$work/cut.QMSH"
if LD_LIBRARY_PATH=$libdir "$work/manual_example2" <"$work/cut.QMSH" >/dev/null 2>"$work/cut.err"; then
    echo "the manual's streaming example accepts a cut stream" >&2
    exit 1
fi
grep -q 'QMSH_ERROR_TRUNCATED_INPUT' "$work/cut.err"
echo "manual page examples: compile and run"
