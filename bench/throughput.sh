#!/usr/bin/env bash
# Files per second per core by product, for the throughput model of docs/scale.md: one
# worker (-j 1) over COUNT hard links of a real sample each, into an output folder.
# Prints CPU seconds per file (user + system of the process, which the host's other
# load barely moves), files/s per core, and the bytes read and written per file, from
# which the disk bandwidth that would become the limit follows.
#
# usage: bench/throughput.sh [BUILD_DIR] [COUNT]
set -euo pipefail
build="${1:-build}"
count="${2:-100}"
cli="$(realpath "$build/bin/halvorin-cli")"
samples="$(dirname "$0")/../../shared/samples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$cli" "$samples" "$work" "$count" <<'PY'
import os, shutil, subprocess, sys, time
cli, samples, work, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
cases = [  # command, sample, name of the n-th link
    ("galileo", "galileo/6300r.img", lambda n: f"{10000 + n}.img", "Galileo SSI 800x800"),
    ("cassini", "cassini/N1489034146_2.IMG", lambda n: f"N{1000000000 + n}_2.IMG", "Cassini ISS 1024x1024 8-bit"),
    ("cassini", "cassini/N1727539187_1.IMG", lambda n: f"N{1000000000 + n}_1.IMG", "Cassini ISS 1024x1024 16-bit"),
    ("magellan", "magellan/FF01.IMG", lambda n: f"FF{n:06d}.IMG", "Magellan 1024x1024"),
    ("auto", "imq/real/c4400436.imq", lambda n: f"c{4400000 + n}.imq", "Voyager compressed (auto: decompress + PNG)"),
]
print(f"{'product':45} {'CPU ms/file':>11} {'files/s/core':>12} {'in KB':>7} {'out KB':>7}")
for command, sample, name, caption in cases:
    tree, out = f"{work}/tree", f"{work}/out"
    shutil.rmtree(tree, ignore_errors=True)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(tree)
    seed = f"{work}/seed"
    shutil.copyfile(f"{samples}/{sample}", seed)
    for n in range(count):
        os.link(seed, f"{tree}/{name(n)}")
    proc = subprocess.Popen([cli, command, tree, "-j", "1", "-q", "--output-dir", out],
                            stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    cpu = usage.ru_utime + usage.ru_stime
    written = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(out) for f in fs)
    print(f"{caption:45} {cpu * 1000 / count:11.1f} {count / cpu:12.1f} "
          f"{os.path.getsize(seed) / 1024:7.0f} {written / count / 1024:7.0f}")
    os.remove(seed)
PY
