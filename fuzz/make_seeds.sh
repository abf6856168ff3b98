#!/bin/sh
# make_seeds.sh OUT SAMPLES TARGET: the seed corpus of one fuzz target in OUT: the
# mission files of SAMPLES that the target's reader meets (copied, never kept in the
# repository) and small hand-made files, including the damage archives hold.
set -eu
out="$1"; samples="$2"; target="$3"
mkdir -p "$out"

# seed NAME TEXT...: a file of printf-formatted text.
seed() { name="$1"; shift; printf "$@" > "$out/$name"; }
# copy FOLDER...: every sample file below the folders.
copy() {
  for folder in "$@"; do
    [ -e "$samples/$folder" ] || continue
    find "$samples/$folder" -type f ! -name '*.md' ! -name '*.raw4' | while read -r f; do
      dest="$out/$(echo "$f" | sed "s|^$samples/||; s|/|_|g")"
      cp "$f" "$dest" && chmod u+w "$dest"
    done
  done
}
# generic_seeds FORMAT...: the real files of generic/FORMAT up to 256 KiB.
generic_seeds() {
  for format in "$@"; do
    [ -d "$samples/generic/$format" ] || continue
    find "$samples/generic/$format" -type f -size -256k ! -name '*.md' | while read -r f; do
      dest="$out/$(echo "$f" | sed "s|^$samples/||; s|/|_|g")"
      cp "$f" "$dest" && chmod u+w "$dest"
    done
  done
}
# pad N: N bytes of a ramp, the image behind a label.
pad() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%c", 65 + i % 26 }'; }

pds='PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 64\r\nLABEL_RECORDS = 4\r\n^IMAGE = 5\r\nOBJECT = IMAGE\r\n LINES = 8\r\n LINE_SAMPLES = 8\r\n SAMPLE_BITS = 8\r\n SAMPLE_TYPE = MSB_UNSIGNED_INTEGER\r\nEND_OBJECT = IMAGE\r\nEND\r\n'
pds16='RECORD_BYTES = 32\r\n^IMAGE = 2\r\n LINES = 4\r\n LINE_SAMPLES = 4\r\n SAMPLE_BITS = 16\r\n SAMPLE_TYPE = MSB_INTEGER\r\nEND\r\n'
vicar="LBLSIZE=100             FORMAT='BYTE'  TYPE='IMAGE'  RECSIZE=8  NL=4  NS=8  NLB=0  "
vicar16="LBLSIZE=100             FORMAT='HALF'  INTFMT='LOW'  RECSIZE=16  NL=4  NS=8  NLB=1 "
sep='\n@@part@@\n'

pds_seeds() { seed pds "$pds"; { printf "$pds"; pad 320; } > "$out/pds_image"
              { printf "$pds16"; pad 96; } > "$out/pds16_image"; }
vicar_seeds() { { printf '%-100s' "$vicar"; pad 32; } > "$out/vicar_byte"
                { printf '%-100s' "$vicar16"; pad 80; } > "$out/vicar_half"; }
# A record-form label: little-endian 16-bit lengths before each record, then the image.
record_seeds() { printf '\026\000 LINES = 4           \027\000 LINE_SAMPLES = 5     \000\003\000END\000' > "$out/records"
                 { printf ' LINES = 4\r\n LINE_SAMPLES = 5\r\nEND\r\n'; pad 40; } > "$out/text_label"; }

case "$target" in
  imq) copy imq ;;
  pds_label) pds_seeds; copy mgs/ab102401_cropped.img messenger magellan ;;
  vicar_label) vicar_seeds; copy cassini/N1488210398_2.IMG ;;
  label_scans) pds_seeds; record_seeds ;;
  recognise) pds_seeds; vicar_seeds; record_seeds; copy cassini/N1488210398_2.IMG messenger mgs/ab102401_cropped.img
      { printf 'LINES=2\000'; pad 2000; } > "$out/galileo" ;;
  decode_giotto) seed label "$pds16" ; { printf "$pds16" | sed 's/\^IMAGE = 2/^IMAGE = "X.IMG"/'; printf "$sep"; pad 32; } > "$out/detached" ;;
  decode_mariner10|decode_mariner9-raw|decode_mariner9-pds) pad 2904 > "$out/records"
      { printf 'PDS_VERSION_ID = PDS3\r\nRECORD_BYTES = 968\r\nEND\r\n'; pad 2880; } > "$out/archive" ;;
  decode_magellan) pds_seeds; copy magellan ;;
  decode_messenger) pds_seeds; copy messenger ;;
  decode_viking-dtm|decode_viking-lander) record_seeds; pds_seeds ;;
  decode_viking-lander-colour) record_seeds; { printf ' LINES = 4\r\n LINE_SAMPLES = 5\r\nEND\r\n'; pad 40; printf "$sep"; pad 60; printf "$sep"; pad 50; } > "$out/channels" ;;
  decode_viking-orbiter-pass2|decode_voyager-pass2) pad 64 > "$out/bare"
      { pad 64; printf "$sep"; printf 'LINES = 8\r\nLINE_SAMPLES = 8\r\nEND\r\n'; } > "$out/with_label" ;;
  decode_pathfinder) pds_seeds; copy pathfinder ;;
  decode_mgs) pds_seeds; copy mgs ;;
  decode_galileo) { printf 'LINES=2\000'; pad 2000; } > "$out/marker"; copy galileo ;;
  decode_cassini) vicar_seeds; copy cassini ;;
  decode_voyager-cleaned) vicar_seeds; copy voyager_vicar ;;
  write_png|write_jpg|write_gif)
      { printf 'mgs\n'; printf "$pds"; pad 320; } > "$out/mgs"
      { printf 'cassini\n'; printf '%-100s' "$vicar16"; pad 80; } > "$out/cassini"
      { printf 'viking-lander-colour\n LINES = 4\r\n LINE_SAMPLES = 5\r\nEND\r\n'; pad 40; printf "$sep"; pad 60; printf "$sep"; pad 50; } > "$out/colour"
      { printf 'galileo\n'; printf 'LINES=2\000'; pad 2000; } > "$out/galileo" ;;
  # The other missions' readers start from the small real files of their format; a
  # detached label's data file goes in as the second part, named data.img.
  decode_generic) pds_seeds; vicar_seeds; generic_seeds pds3 pds4 vicar isis3 fits ;;
  raster_pds3) pds_seeds; generic_seeds pds3
      { printf 'PDS_VERSION_ID = PDS3\r\nRECORD_BYTES = 8\r\n^IMAGE = "DATA.IMG"\r\nOBJECT = IMAGE\r\n LINES = 4\r\n LINE_SAMPLES = 8\r\n SAMPLE_BITS = 8\r\nEND_OBJECT = IMAGE\r\nEND\r\n'; printf "$sep"; pad 32; } > "$out/detached" ;;
  raster_pds4) generic_seeds pds4 ;;
  raster_vicar) vicar_seeds; generic_seeds vicar ;;
  raster_isis) generic_seeds isis3 ;;
  raster_fits) generic_seeds fits pds4 ;;
  # A product without seeds of its own starts from every label form.
  decode_*) pds_seeds; vicar_seeds; record_seeds ;;
  *) echo "make_seeds.sh: no seeds for $target" >&2; exit 1 ;;
esac
