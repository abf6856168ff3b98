#!/usr/bin/env bash
# Halvorin side by side with GDAL on the same corpus of real Galileo frames (copies of the
# frames in ../shared/samples/galileo): halvorin-cli with one and two workers, and where
# installed a gdal_translate process per file and GDAL's Python bindings converting every
# file in one process. Per round each contender runs once, in turns that rotate from
# round to round, so the host's drift falls on all of them; the figures are medians over
# the rounds, the ratios medians of the rounds' ratios (wall clock). Prints files/s, the
# ratios of each one's time to halvorin-cli --jobs 1's and the bytes written, then checks that the pictures of
# a few frames are pixel-equal to GDAL's.
#
# usage: bench/compare.sh [BUILD_DIR] [FILES] [ROUNDS] [FORMATS]
#   BUILD_DIR  a Release build with halvorin-cli and galileo_corpus (default build-release)
#   FILES      frames in the corpus (default 200)
#   ROUNDS     counted rounds after one warm-up round (default 3)
#   FORMATS    "png jpg" (default); JPEG at quality 90 on both sides
set -euo pipefail
build="${1:-build-release}"
files="${2:-200}"
rounds="${3:-3}"
formats="${4:-png jpg}"
cli="$build/bin/halvorin-cli"
for tool in "$cli" "$build/bin/galileo_corpus"; do
  [ -x "$tool" ] || { echo "compare.sh: $tool missing (build it first)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/galileo_corpus" "$work/corpus" "$files" --real
find "$work/corpus" -type f -name '*.img' | sort > "$work/list"
mkdir -p "$work/gdal"

have_translate=0
command -v gdal_translate > /dev/null 2>&1 && have_translate=1
# The bindings come with the system's Python (python3-gdal), which may not be the first
# python3 on the PATH.
have_python=0
for python in python3 /usr/bin/python3; do
  if "$python" -c 'from osgeo import gdal' > /dev/null 2>&1; then have_python=1; break; fi
done

cat > "$work/gdal_batch.py" << 'PY'
import sys
from osgeo import gdal
gdal.UseExceptions()
fmt, out, listing = sys.argv[1], sys.argv[2], sys.argv[3]
driver = gdal.GetDriverByName("PNG" if fmt == "png" else "JPEG")
options = [] if fmt == "png" else ["QUALITY=90"]
for path in open(listing).read().split():
    name = path.split("/")[-2] + "_" + path.split("/")[-1].rsplit(".", 1)[0] + "." + fmt
    driver.CreateCopy(out + "/" + name, gdal.Open(path), options=options)
PY

clean() {
  find "$work/corpus" \( -name '*.png' -o -name '*.jpg' -o -name '*.gif' \) -delete
  find "$work/gdal" -type f -delete
}

# Runs one contender; prints its wall-clock seconds.
run() {
  local who=$1 fmt=$2 start end
  clean
  start=$(date +%s.%N)
  case $who in
    jobs1) "$cli" galileo "$work/corpus" "--$fmt" --jobs 1 --quiet ;;
    jobs2) "$cli" galileo "$work/corpus" "--$fmt" --jobs 2 --quiet ;;
    translate)
      local driver=PNG opts=()
      [ "$fmt" = jpg ] && driver=JPEG opts=(-co QUALITY=90)
      while read -r f; do
        d=${f%/*}
        gdal_translate -q -of "$driver" "${opts[@]}" "$f" \
          "$work/gdal/${d##*/}_$(basename "${f%.*}").$fmt"
      done < "$work/list" ;;
    python) "$python" "$work/gdal_batch.py" "$fmt" "$work/gdal" "$work/list" ;;
  esac
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

bytes() {
  case $1 in
    jobs1 | jobs2) find "$work/corpus" -name "*.$2" -printf '%s\n' ;;
    *) find "$work/gdal" -name "*.$2" -printf '%s\n' ;;
  esac | awk '{ s += $1 } END { print s + 0 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

contenders=(jobs1 jobs2)
[ $have_translate = 1 ] && contenders+=(translate)
[ $have_python = 1 ] && contenders+=(python)
[ $have_translate = 1 ] || echo "gdal_translate not installed: its column is left out"
[ $have_python = 1 ] || echo "GDAL's Python bindings (python3-gdal) not installed: their column is left out"
echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $files frames, $rounds rounds"

for fmt in $formats; do
  declare -A seconds=() size=()
  n=${#contenders[@]}
  for round in $(seq 0 "$rounds"); do
    for k in $(seq 0 $((n - 1))); do
      who=${contenders[$(((k + round) % n))]}
      t=$(run "$who" "$fmt")
      size[$who]=$(bytes "$who" "$fmt")
      [ "$round" = 0 ] && continue # warm-up
      seconds[$who]+="$t "
    done
  done
  printf '\n%s: %-26s %9s %9s %12s %10s\n' "${fmt^^}" "contender" "s" "files/s" "bytes" "time/ours"
  for who in "${contenders[@]}"; do
    med=$(printf '%s\n' ${seconds[$who]} | median)
    # Ratio per round: this contender's time over halvorin-cli --jobs 1's in the same round.
    ratio=$(paste <(printf '%s\n' ${seconds[$who]}) <(printf '%s\n' ${seconds[jobs1]}) |
      awk '{ print $1 / $2 }' | median)
    case $who in
      jobs1) label="halvorin-cli --jobs 1" ;;
      jobs2) label="halvorin-cli --jobs 2" ;;
      translate) label="gdal_translate per file" ;;
      python) label="GDAL Python, one process" ;;
    esac
    printf '     %-26s %9.2f %9.1f %12d %10.2f\n' "$label" "$med" "$(awk -v n="$files" -v t="$med" 'BEGIN { print n / t }')" \
      "${size[$who]}" "$ratio"
  done
  unset seconds size
done

# The pictures themselves: a few frames read back through GDAL on both sides (PNG only;
# JPEG decoders may differ in rounding).
if [ $have_python = 1 ] && [[ " $formats " == *" png "* ]]; then
  clean
  "$cli" galileo "$work/corpus" --png --jobs 2 --quiet
  head -3 "$work/list" > "$work/few"
  "$python" "$work/gdal_batch.py" png "$work/gdal" "$work/few"
  "$python" - "$work" << 'PY'
import sys
from osgeo import gdal
gdal.UseExceptions()
work = sys.argv[1]
same = 0
paths = open(work + "/few").read().split()
for path in paths:
    ours = path.rsplit(".", 1)[0] + ".png"
    theirs = work + "/gdal/" + path.split("/")[-2] + "_" + path.split("/")[-1].rsplit(".", 1)[0] + ".png"
    a = gdal.Open(ours).ReadRaster()
    b = gdal.Open(theirs).ReadRaster()
    same += a == b
print(f"\npixel-equal to GDAL's PNG: {same} of {len(paths)} frames")
PY
fi
