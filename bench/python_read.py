#!/usr/bin/python3
"""Reading frames from Python: halvorin.read against GDAL's Python bindings (osgeo.gdal,
python3-gdal) on the real files both read, the same files in the same order, both from
the page cache (each file is read once before timing).

Run: PYTHONPATH=build/python /usr/bin/python3 bench/python_read.py [SAMPLES] [FRAMES]
(SAMPLES defaults to ../shared/samples, FRAMES to 200). Prints, per file, the median time
of each reader and the ratio, then the totals over FRAMES frames taken round the files."""

import pathlib
import statistics
import sys
import time

import numpy
from osgeo import gdal

import halvorin

gdal.UseExceptions()

# Files GDAL's VICAR and PDS drivers read too, with the product halvorin reads them as.
FILES = [
    ("cassini/N1489034146_2.IMG", "cassini"),
    ("cassini/N1727539187_1.IMG", "cassini"),
    ("cassini/N1488210398_2.IMG", "cassini"),
    ("galileo/6300r.img", "galileo"),
    ("galileo/C0532836239R.IMG", "galileo"),
    ("magellan/FF01.IMG", "magellan"),
    ("voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "voyager-cleaned"),
    ("voyager_vicar/C2069302_GEOMED.IMG", "voyager-cleaned"),
]


def with_halvorin(path, product):
    return halvorin.read(path, product).data


def with_gdal(path, _product):
    dataset = gdal.Open(str(path))
    data = dataset.ReadAsArray()
    dataset = None
    return data


def timed(read, path, product):
    start = time.perf_counter()
    read(path, product)
    return time.perf_counter() - start


def main():
    samples = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "../shared/samples")
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    files = [(samples / relative, product) for relative, product in FILES
             if (samples / relative).is_file()]
    if not files:
        sys.exit(f"no sample files below {samples}")
    for path, product in files:  # the same values, and both from the page cache
        ours, theirs = with_halvorin(path, product), with_gdal(path, product)
        same = numpy.array_equal(ours.astype(numpy.int64), theirs.astype(numpy.int64))
        print(f"{path.name}: {ours.shape} {ours.dtype}; GDAL {theirs.dtype}; "
              f"values {'equal' if same else 'DIFFER'}")
    times = {path: {"halvorin": [], "gdal": []} for path, _ in files}
    for frame in range(frames):
        path, product = files[frame % len(files)]
        # Alternating which reader goes first keeps either from gaining on the caches.
        order = [("halvorin", with_halvorin), ("gdal", with_gdal)]
        for name, read in order if frame % 2 == 0 else reversed(order):
            times[path][name].append(timed(read, path, product))
    print(f"\n{'file':45} {'halvorin ms':>12} {'GDAL ms':>9} {'ratio':>6}")
    for path, spent in times.items():
        ours, theirs = statistics.median(spent["halvorin"]), statistics.median(spent["gdal"])
        print(f"{path.name:45} {ours * 1e3:12.3f} {theirs * 1e3:9.3f} {theirs / ours:6.1f}")
    ours = sum(sum(s["halvorin"]) for s in times.values())
    theirs = sum(sum(s["gdal"]) for s in times.values())
    print(f"\n{frames} frames: halvorin {ours:.3f} s, GDAL {theirs:.3f} s: "
          f"{theirs / ours:.1f}x")


if __name__ == "__main__":
    main()
