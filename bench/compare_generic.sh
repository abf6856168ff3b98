#!/usr/bin/env bash
# Halvorin's generic readers side by side with GDAL on the same corpus: the PDS3, PDS4,
# VICAR, ISIS and FITS samples of ../shared/samples/generic that GDAL opens, hard-linked
# COPIES times. halvorin-cli generic with one and two workers against GDAL's Python
# bindings converting every file in one process the way Halvorin does (band 1, the
# label's scale and offset, min..max over the values that are not GDAL's nodata onto
# 0..255; bytes as stored), both writing PNG. The figures are medians over the rounds,
# the contenders taking turns. Then every picture is compared, pixel for pixel.
#
# usage: bench/compare_generic.sh [BUILD_DIR] [COPIES] [ROUNDS]
set -euo pipefail
build="${1:-build}"
copies="${2:-20}"
rounds="${3:-3}"
cli="$build/bin/halvorin-cli"
samples="$(cd "$(dirname "$0")/.." && pwd)/../shared/samples/generic"
[ -x "$cli" ] || { echo "compare_generic.sh: $cli missing (build it first)" >&2; exit 2; }
python=/usr/bin/python3
"$python" -c 'from osgeo import gdal; import numpy' 2> /dev/null ||
  { echo "compare_generic.sh: needs python3-gdal and python3-numpy" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The single-image files GDAL reads (generic/SOURCES.md), each with the files beside it.
files=(
  pds3/lro_lroc_nac_edr/nacl.img pds3/lro_lroc_wac_edr/wac0000a1c4_cropped.img
  pds3/mex_hrsc/h0279_0000_re2_cropped.img pds3/selene_mi_vis/vis_cropped.img
  pds3/odyssey_themis_qube/V00821003RDR_cropped.QUB
  pds3/mro_crism_ddr/frt00003e25_01_de156l_ddr1.lbl
  pds3/mer_navcam_rad/1N546228391RADCYELP0684L0M1.IMG
  pds3/mer_hazcam_edr/1F483288473EFFCMUFP1214L0M1.IMG
  vicar/voyager2_raw_eol/C2069302_RAW.IMG vicar/cassini_iss_prefix/y2.vic
  vicar/galileo_nims_prefix/n0389703400.3.vic vicar/word_format/m.dat
  isis3/mro_hirise_scaled16/BG.cub isis3/lro_lola_dem_scaled16/ldem_4_reduced.cub
  isis3/clementine_uvvis_8bit/lub2303j.191.lev1.cub
  isis3/messenger_mdis_real/EN0213240738M.lev1.cub
  fits/hyb2_onc/hyb2_onc_20151203_000006_w2f_l2a.fit
  pds4/hyb2_tir/hyb2_tir_20180629_075501_l1.xml
)
: > "$work/list"
for c in $(seq 1 "$copies"); do
  for f in "${files[@]}"; do
    dir="$work/corpus/$c/$(dirname "$f")"
    if [ ! -d "$dir" ]; then
      mkdir -p "$dir"
      ln "$samples/$(dirname "$f")"/* "$dir/"
    fi
    echo "$dir/$(basename "$f")" >> "$work/list"
  done
done
total=$(wc -l < "$work/list")

cat > "$work/gdal_batch.py" << 'PY'
import sys
import numpy as np
from osgeo import gdal
gdal.UseExceptions()
out, listing = sys.argv[1], sys.argv[2]
png = gdal.GetDriverByName("PNG")
mem = gdal.GetDriverByName("MEM")
for n, path in enumerate(open(listing).read().split()):
    ds = gdal.Open(path)  # the band is the dataset's: it must stay referenced
    band = ds.GetRasterBand(1)
    values = band.ReadAsArray()
    scale, offset = band.GetScale() or 1.0, band.GetOffset() or 0.0
    nodata = band.GetNoDataValue()
    valid = np.ones(values.shape, bool) if nodata is None else values != nodata
    if values.dtype == np.uint8 and scale == 1 and offset == 0:
        grey = np.where(valid, values, 0).astype(np.uint8)
    else:
        v = (values.astype(np.float64) * scale + offset).astype(np.float32)
        valid &= np.isfinite(v) & (np.abs(v) < 1e30)
        lo, hi = (float(v[valid].min()), float(v[valid].max())) if valid.any() else (0.0, 0.0)
        g = (v.astype(np.float64) - lo) * 255.0 / (hi - lo) if hi > lo else np.zeros(v.shape)
        grey = np.where(valid & (g > 0), np.minimum(g, 255), 0).astype(np.uint8)
    ds = mem.Create("", grey.shape[1], grey.shape[0], 1, gdal.GDT_Byte)
    ds.GetRasterBand(1).WriteArray(grey)
    png.CreateCopy(f"{out}/{n}.png", ds)
PY

clean() {
  find "$work/corpus" -name '*.png' -delete
  rm -rf "$work/gdal"
  mkdir -p "$work/gdal"
}

run() {
  local start end
  clean
  start=$(date +%s.%N)
  case $1 in
    jobs1) "$cli" generic "$work/corpus" --png --jobs 1 --quiet || true ;;
    jobs2) "$cli" generic "$work/corpus" --png --jobs 2 --quiet || true ;;
    python) "$python" "$work/gdal_batch.py" "$work/gdal" "$work/list" ;;
  esac
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

contenders=(jobs1 jobs2 python)
declare -A seconds=()
echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $total files, $rounds rounds"
for round in $(seq 0 "$rounds"); do
  for k in 0 1 2; do
    who=${contenders[$(((k + round) % 3))]}
    t=$(run "$who")
    [ "$round" = 0 ] || seconds[$who]+="$t "
  done
done
printf '\n%-32s %9s %9s %10s\n' contender s files/s time/ours
for who in "${contenders[@]}"; do
  med=$(printf '%s\n' ${seconds[$who]} | median)
  ratio=$(paste <(printf '%s\n' ${seconds[$who]}) <(printf '%s\n' ${seconds[jobs1]}) |
    awk '{ print $1 / $2 }' | median)
  case $who in
    jobs1) label="halvorin-cli generic --jobs 1" ;;
    jobs2) label="halvorin-cli generic --jobs 2" ;;
    python) label="GDAL Python, one process" ;;
  esac
  printf '%-32s %9.2f %9.1f %10.2f\n' "$label" "$med" \
    "$(awk -v n="$total" -v t="$med" 'BEGIN { print n / t }')" "$ratio"
done

# Every picture of the first copy, pixel for pixel.
clean
"$cli" generic "$work/corpus/1" --png --quiet || true
head -n "${#files[@]}" "$work/list" > "$work/first"
"$python" "$work/gdal_batch.py" "$work/gdal" "$work/first"
"$python" - "$work" << 'PY'
import sys
from osgeo import gdal
gdal.UseExceptions()
work = sys.argv[1]
paths = open(work + "/first").read().split()
same = []
for n, path in enumerate(paths):
    ours = gdal.Open(path.rsplit(".", 1)[0] + ".png").ReadRaster()
    theirs = gdal.Open(f"{work}/gdal/{n}.png").ReadRaster()
    if ours == theirs:
        same.append(path)
    else:
        print("differs:", path.split("/corpus/1/")[1])
print(f"\npixel-equal to GDAL's picture: {len(same)} of {len(paths)} files")
PY
