#!/bin/sh
# Times whole halvorin-cli processes over a corpus of real Galileo frames (copies of the
# frames in ../shared/samples/galileo) with one and two workers. bench_run measures the
# same in-process against encoding alone; compare.sh puts GDAL beside it.
# usage: bench/run.sh [BUILD_DIR] [FILES]   (a Release build: HALVORIN_BUILD_TYPE=Release)
set -eu
build="${1:-build-release}"
files="${2:-300}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/galileo_corpus" "$work/corpus" "$files" --real
for jobs in 1 2; do
  for round in 1 2 3; do
    find "$work/corpus" -name '*.png' -delete
    find "$work/corpus" -name '*.lbl' -delete
    printf 'jobs %s, round %s: ' "$jobs" "$round"
    /usr/bin/time -f '%e s wall, %U s user, %S s sys, %M KB peak, %R minor faults' \
      "$build/bin/halvorin-cli" galileo "$work/corpus" --jobs "$jobs" --quiet
  done
done
