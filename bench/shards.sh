#!/usr/bin/env bash
# An archive run split over two processes (--shard 0/2 and 1/2, one worker each, into an
# output folder) on trees of hard links to one real frame, from 1,000 to 100,000 files:
# the time per file should stay flat and each process's peak memory (max RSS) under
# 50 MB. The frame is the truncated Cassini sample (10 lines): a small picture, so that
# what grows with the tree (listing, sharding, the folders' name lists, the stream)
# is what the figures show. A second run over the same tree finds every file done:
# the cost of resuming. Prints one line per size and run.
#
# usage: bench/shards.sh [BUILD_DIR] [SIZES...]
#   BUILD_DIR  a build with halvorin-cli (default build)
#   SIZES      files in the tree (default 1000 10000 100000)
set -euo pipefail
build="${1:-build}"
shift || true
sizes=("${@:-1000 10000 100000}")
read -r -a sizes <<<"${sizes[*]}"
cli="$(realpath "$build/bin/halvorin-cli")"
sample="$(dirname "$0")/../../shared/samples/cassini/N1472853667_1.cropped.img"
[ -x "$cli" ] || { echo "shards.sh: $cli missing (build it first)" >&2; exit 2; }
[ -f "$sample" ] || { echo "shards.sh: $sample missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$sample" "$work/seed.img"

# Starts both shards at once; prints wall seconds and each one's max RSS in MB.
run_two() {
    python3 - "$cli" "$1" "$2" <<'PY'
import os, subprocess, sys, time
cli, tree, out = sys.argv[1:]
start = time.monotonic()
procs = [subprocess.Popen([cli, "cassini", tree, "--shard", f"{k}/2", "-j", "1", "-q",
                           "--output-dir", out],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
         for k in range(2)]
rss = {}
while len(rss) < 2:
    pid, status, usage = os.wait4(-1, 0)
    rss[pid] = usage.ru_maxrss / 1024
    if os.waitstatus_to_exitcode(status) not in (0, 3):  # 3: incomplete, as this frame is
        sys.exit(f"a shard ended with {os.waitstatus_to_exitcode(status)}")
print(f"{time.monotonic() - start:.2f} " + " ".join(f"{v:.1f}" for v in rss.values()))
PY
}

printf '%8s %-7s %9s %10s %9s %s\n' files run seconds "us/file" "files/s" "max RSS MB (each)"
for n in "${sizes[@]}"; do
    rm -rf "$work/tree" "$work/out" "$work"/seed-*.img
    python3 - "$work" "$n" <<'PY'
import os, shutil, sys
work, n = sys.argv[1], int(sys.argv[2])
for i in range(n):  # folders of 1,000, as archive volumes hold them
    folder = f"{work}/tree/VOL{i // 1000}"
    if i % 1000 == 0:
        os.makedirs(folder)
    seed = f"{work}/seed-{i // 50000}.img"  # ext4 allows 65,000 links to a file
    if i % 50000 == 0:
        shutil.copyfile(f"{work}/seed.img", seed)
    os.link(seed, f"{folder}/N{1000000000 + i}_1.img")
PY
    for run in convert resume; do
        read -r seconds a b < <(run_two "$work/tree" "$work/out")
        awk -v n="$n" -v r="$run" -v s="$seconds" -v a="$a" -v b="$b" \
            'BEGIN { printf "%8d %-7s %9.2f %10.0f %9.0f %s %s\n", n, r, s, s * 1e6 / n, n / s, a, b }'
    done
done
