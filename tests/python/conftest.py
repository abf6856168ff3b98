"""Shared set-up of the Python module's tests: where the module, the CLI and the real
mission files are (ctest passes them in the environment), and the CLI run they are
compared with."""

import os
import pathlib
import shutil
import subprocess
import sys

import numpy
import pytest
from PIL import Image as PilImage

sys.path.insert(0, os.environ.get("HALVORIN_PYTHON_PATH", "build/python"))

import halvorin  # noqa: E402

CLI = os.environ.get("HALVORIN_CLI", "build/bin/halvorin-cli")
SAMPLES = pathlib.Path(os.environ.get("HALVORIN_SAMPLES_DIR", "../shared/samples"))

# Every real file the readers take: where it lies below the samples, the name a run
# lists it under (the product's mask must match), and its product. A compressed image's
# CLI picture takes its two passes.
REAL_FILES = [
    ("imq/real/C2064910.IMQ", "C2064910.IMQ", "voyager-pass1"),
    ("imq/real/c4400436.imq", "c4400436.imq", "voyager-pass1"),
    ("imq/real/F427A03.IMQ", "F427A03.IMQ", "viking-orbiter-pass1"),
    ("cassini/N1489034146_2.IMG", "N1489034146_2.IMG", "cassini"),
    ("cassini/N1727539187_1.IMG", "N1727539187_1.IMG", "cassini"),
    ("cassini/N1488210398_2.IMG", "N1488210398_2.IMG", "cassini"),
    ("cassini/N1472853667_1.cropped.img", "N1472853667_1.img", "cassini"),
    ("cassini/W1472855646_5.cropped.img", "W1472855646_5.img", "cassini"),
    ("galileo/6300r.img", "6300r.img", "galileo"),
    ("galileo/C0003061900R.IMG", "00030.img", "galileo"),
    ("galileo/C0532836239R.IMG", "05328.img", "galileo"),
    ("magellan/FF01.IMG", "FF01.IMG", "magellan"),
    ("mgs/FHA01118.IMG", "FHA01118.IMG", "mgs"),
    ("mgs/ab102401_cropped.img", "ab102401.img", "mgs"),
    ("mgs/mc02_truncated.img", "mc02_truncated.img", "mgs"),
    ("voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "c0946940CLEANED.img", "voyager-cleaned"),
    ("voyager_vicar/V1NA_0947132_CLEAN.vic.ressar77", "c0947132CLEANED.img", "voyager-cleaned"),
    ("voyager_vicar/C2069302_GEOMED.IMG", "c2069302CLEANED.img", "voyager-cleaned"),
    ("messenger/EN0001426030M_truncated.IMG", "EN0001426030M.IMG", "messenger"),
]

COMPRESSED = {"voyager-pass1": "voyager-pass2", "viking-orbiter-pass1": "viking-orbiter-pass2"}


def sample(relative):
    path = SAMPLES / relative
    if not path.is_file():
        pytest.skip(f"{path} is not here")
    return path


def copied(relative, name, folder):
    """The sample under the name a run lists it by, in a folder of its own."""
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / name
    shutil.copyfile(sample(relative), target)
    return target


def run_cli(command, *args):
    done = subprocess.run([CLI, command, *map(str, args)], capture_output=True, text=True,
                          check=False)
    assert done.returncode in (0, 1, 3), done.stderr
    return done


def cli_picture(path, product, *options):
    """The CLI's PNG of the file at path (both passes for a compressed image), as an array."""
    if product in COMPRESSED:
        run_cli(product, path.parent)
        run_cli(COMPRESSED[product], path.parent, *options)
    else:
        run_cli(product, path, *options)
    picture = path.with_suffix(".png")
    assert picture.is_file(), f"the CLI wrote no {picture.name}"
    with PilImage.open(picture) as png:
        return numpy.array(png)
