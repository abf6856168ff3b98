#!/bin/sh
# Times whole halvorin-cli runs of the PDS-labelled products over generated corpora with
# one and two workers, then the same pictures decoded and encoded alone (pds_encode).
# usage: bench/pds_run.sh [BUILD_DIR] [FILES_PER_COMMAND] [ROUNDS]
set -eu
build="${1:-build}"
files="${2:-100}"
rounds="${3:-3}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/pds_corpus" "$work" "$files"
for command in pathfinder mgs giotto magellan messenger; do
  for jobs in 1 2; do
    for round in $(seq "$rounds"); do
      find "$work/$command" -name '*.png' -delete
      [ "$command" = giotto ] || find "$work/$command" -name '*.lbl' -delete
      printf '%s jobs %s round %s: ' "$command" "$jobs" "$round"
      /usr/bin/time -f '%e s wall, %U s user, %S s sys, %M KB peak' \
        "$build/bin/halvorin-cli" "$command" "$work/$command" --jobs "$jobs" --quiet
    done
  done
done
"$build/bin/pds_encode" "$work"
