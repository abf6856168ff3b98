#!/bin/sh
# Times whole halvorin-cli runs over a generated Galileo corpus with one and two workers.
# usage: bench/run.sh [BUILD_DIR] [FILES]   (build in Release first: HALVORIN_BUILD_TYPE=Release scripts/build)
set -eu
build="${1:-build}"
files="${2:-300}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/galileo_corpus" "$work/corpus" "$files"
for jobs in 1 2; do
  for round in 1 2 3; do
    find "$work/corpus" -name '*.png' -delete
    find "$work/corpus" -name '*.lbl' -delete
    printf 'jobs %s, round %s: ' "$jobs" "$round"
    /usr/bin/time -f '%e s wall, %U s user, %S s sys, %M KB peak' \
      "$build/bin/halvorin-cli" galileo "$work/corpus" --jobs "$jobs" --quiet
  done
done
