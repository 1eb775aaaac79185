#!/usr/bin/env bash
# Makes the Debian packages of a build with cpack and has lintian check them: any error or warning
# fails. Then checks that each package holds what it is for, where Debian looks for it.
#
#   debian_packages.sh BUILD_DIR MULTIARCH_TRIPLET
set -euo pipefail
build=$1
triplet=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
packages=("$work"/*.deb)
echo "packages: ${packages[*]##*/}"
# lintian says, on its standard error, that it runs as root; its findings go to standard output.
if ! lintian --fail-on error,warning --display-info "${packages[@]}" 2>/dev/null >"$work/lintian.txt"; then
    cat "$work/lintian.txt" >&2
    echo "lintian reports errors or warnings" >&2
    exit 1
fi
cat "$work/lintian.txt"

holds() {
    local package=$1 path=$2
    dpkg-deb --contents "$work/${package}_"*.deb >"$work/contents.txt"
    if ! grep -q " ./$path\( -> .*\)\?$" "$work/contents.txt"; then
        echo "$package does not hold /$path" >&2
        exit 1
    fi
}
holds quillmarsh usr/bin/quillmarsh
holds quillmarsh usr/share/man/man1/quillmarsh.1.gz
for program in qmsh unqmsh qmshcat qmshgrep; do
    holds quillmarsh "usr/bin/$program"
    holds quillmarsh "usr/share/man/man1/$program.1.gz"
done
holds libquillmarsh1 "usr/lib/$triplet/libquillmarsh.so.1"
holds libquillmarsh-dev "usr/lib/$triplet/libquillmarsh.so"
holds libquillmarsh-dev "usr/lib/$triplet/pkgconfig/quillmarsh.pc"
holds libquillmarsh-dev "usr/lib/$triplet/cmake/quillmarsh/quillmarshConfig.cmake"
holds libquillmarsh-dev usr/share/man/man3/qmsh_compressor_write.3.gz
for package in quillmarsh libquillmarsh1 libquillmarsh-dev; do
    holds "$package" "usr/share/doc/$package/copyright"
    holds "$package" "usr/share/doc/$package/changelog.gz"
done
# The copyright file is machine-readable: paragraphs of fields, each continuation line indented.
dpkg-deb --fsys-tarfile "$work/quillmarsh_"*.deb | tar -xO ./usr/share/doc/quillmarsh/copyright >"$work/copyright"
if grep -nvE '^([A-Za-z-]+:( .*)?| .+)?$' "$work/copyright" >&2; then
    echo "the copyright file has lines that are neither a field nor its continuation" >&2
    exit 1
fi
grep -q '^License: BSD-2-Clause$' "$work/copyright"
echo "lintian: no error, no warning; each package holds its files"
