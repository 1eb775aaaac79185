# The benchmarks' inputs, sourced by the scripts beside it. Each function prints the path of its
# input, building it in the work folder (its first argument) when it is missing.
#
# The text: every *.rst file of the kernel documentation from Debian's linux-source package,
# concatenated (about 24 MB). The tar: that package's whole tar, decompressed (about 1.37 GB); the
# tar prefix: its first 100,000,000 bytes.

linux_source_tarball() {
    local tarball
    tarball=$(ls /usr/src/linux-source-*.tar.xz 2>/dev/null | head -n 1 || true)
    [[ -n $tarball ]] || { echo "no linux-source: apt-get install -y linux-source" >&2; return 1; }
    echo "$tarball"
}

kernel_docs_text() {
    local work=$1 text=$1/kernel-docs.txt tarball
    if [[ ! -s $text ]]; then
        tarball=$(linux_source_tarball) || return 1
        tar -xJf "$tarball" -C "$work" --wildcards '*/Documentation/*.rst'
        find "$work"/linux-source-*/Documentation -name '*.rst' -print0 | sort -z | xargs -0 cat > "$text"
        rm -rf "$work"/linux-source-*
    fi
    echo "$text"
}

kernel_tar() {
    local work=$1 tar=$1/linux.tar tarball
    if [[ ! -s $tar ]]; then
        tarball=$(linux_source_tarball) || return 1
        xz -dc "$tarball" > "$tar.partial" && mv "$tar.partial" "$tar"
    fi
    echo "$tar"
}

kernel_tar_prefix() {
    local work=$1 prefix=$1/tar100m tarball
    if [[ ! -s $prefix ]]; then
        tarball=$(linux_source_tarball) || return 1
        # head ends the pipe early, so xz's broken pipe is expected.
        xz -dc "$tarball" | head -c 100000000 > "$prefix" || true
    fi
    echo "$prefix"
}
