#!/bin/sh
# Times whole halvorin-cli runs of the three Viking commands with one and two workers, three
# rounds each, then the encoding of the same pictures alone. Compare CPU seconds (user +
# sys): on a shared machine wall-clock time mostly measures the other jobs.
# usage: bench/viking_run.sh [BUILD_DIR] [DTM_FILES] [LANDER_FRAMES] [GIF_FRAMES]
set -eu
build="${1:-build}"
dtm="${2:-120}"
frames="${3:-100}"
gifs="${4:-30}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench="$build/bin/bench_viking"
"$bench" corpus dtm "$work/dtm" "$dtm"
"$bench" corpus lander "$work/lander" "$frames"
"$bench" corpus lander "$work/gif" "$gifs"

clean() { find "$1" \( -name '*.png' -o -name '*.gif' -o -name '*.jpg' -o -name '*.lbl' \) -delete; }
timed() { # command folder format-flag
  for jobs in 1 2; do
    for round in 1 2 3; do
      clean "$2"
      printf '%s %s jobs %s, round %s: ' "$1" "$3" "$jobs" "$round"
      /usr/bin/time -f '%e s wall, %U s user, %S s sys, %M KB peak' \
        "$build/bin/halvorin-cli" "$1" "$2" "$3" --jobs "$jobs" --quiet
    done
  done
  clean "$2"
}
timed viking-dtm "$work/dtm" --png
timed viking-lander "$work/lander" --png
timed viking-lander-colour "$work/lander" --png
timed viking-lander-colour "$work/gif" --gif
"$bench" encode viking-dtm "$work/dtm" png
"$bench" encode viking-lander "$work/lander" png
"$bench" encode viking-lander-colour "$work/lander" png
"$bench" encode viking-lander-colour "$work/gif" gif
