"""halvorin.read against the CLI on every real file: the same product, the same
picture, and stored values that are the file's own."""

import numpy
import pytest

import halvorin
from conftest import REAL_FILES, cli_picture, copied, sample

NAMES = [row[1] for row in REAL_FILES]


@pytest.mark.parametrize("relative,name,product", REAL_FILES, ids=NAMES)
def test_picture_equals_the_clis(relative, name, product, tmp_path):
    path = copied(relative, name, tmp_path)
    image = halvorin.read(path, product)
    assert image.product == product
    for stretch, options in ((None, ()), ("percentile", ("--stretch=percentile",))):
        folder = tmp_path / (stretch or "plain")
        expected = cli_picture(copied(relative, name, folder), product, *options)
        numpy.testing.assert_array_equal(halvorin.picture(image, stretch=stretch), expected)


@pytest.mark.parametrize("relative,name,product", REAL_FILES, ids=NAMES)
def test_stored_values_equal_the_clis_16_bit_picture(relative, name, product, tmp_path):
    path = copied(relative, name, tmp_path)
    image = halvorin.read(path, product)
    data = image.data
    if data.dtype == numpy.uint8:
        # 8-bit images are drawn as stored unless stretched.
        drawn = halvorin.picture(image)
        numpy.testing.assert_array_equal(data[: drawn.shape[0]], drawn)
        return
    words = cli_picture(copied(relative, name, tmp_path / "png16"), product, "--png16")
    if data.dtype == numpy.int16:
        words = (words.astype(numpy.int32) - 32768).astype(numpy.int16)
    numpy.testing.assert_array_equal(data[: words.shape[0]], words.astype(data.dtype))


def test_16_bit_values_are_the_files_own_in_host_order():
    # N1727539187_1: a VICAR label of 4144 bytes, one binary header record of 2072, then
    # 1024 lines of a 24-byte prefix and 1024 big-endian samples.
    path = sample("cassini/N1727539187_1.IMG")
    raw = numpy.fromfile(path, dtype=numpy.uint8)[4144 + 2072 :].reshape(1024, 2072)
    expected = raw[:, 24:].copy().view(">u2")
    image = halvorin.read(path)
    assert image.data.dtype == numpy.uint16 and image.complete
    numpy.testing.assert_array_equal(image.data, expected)


def test_signed_little_endian_values():
    path = sample("voyager_vicar/C2069302_GEOMED.IMG")
    image = halvorin.read_bytes(path.read_bytes(), "c2069302CLEANED.img")
    assert image.data.dtype == numpy.int16
    assert (image.data.min(), image.data.max()) == (-1930, 2968)


@pytest.mark.parametrize("relative", ["imq/real/C2064910.IMQ", "imq/real/F427A03.IMQ"])
def test_decompress_equals_the_reference_decompressor(relative):
    path = sample(relative)
    reference = numpy.fromfile(path.with_suffix(".raw4"), dtype=numpy.uint8)
    image = halvorin.decompress(path)
    assert image.complete
    numpy.testing.assert_array_equal(image.data.ravel(), reference)
    assert image.label["IMAGE"]["LINES"] == image.data.shape[0]
    numpy.testing.assert_array_equal(halvorin.read(path).data, image.data)


@pytest.mark.parametrize("relative,product", [("imq/real/C2064910.IMQ", "voyager-pass1"),
                                              ("imq/real/F427A03.IMQ", "viking-orbiter-pass1"),
                                              ("cassini/N1727539187_1.IMG", "cassini"),
                                              ("galileo/6300r.img", "galileo")])
def test_without_a_product_the_file_is_recognised(relative, product):
    assert halvorin.read(sample(relative)).product == product


def test_labels_nest_by_object_and_keep_vicar_items():
    voyager = halvorin.read(sample("imq/real/C2064910.IMQ")).label
    assert voyager["IMAGE"]["LINE_SAMPLES"] == 800
    assert voyager["IMAGE"]["SAMPLE_TYPE"] == "UNSIGNED_INTEGER"
    cassini = halvorin.read(sample("cassini/N1489034146_2.IMG")).label
    assert (cassini["NL"], cassini["NS"], cassini["FORMAT"]) == (1024, 1024, "BYTE")
    assert cassini["TASK"][0]["TASK"]


def test_read_bytes_equals_read(tmp_path):
    for relative, name, product in REAL_FILES:
        path = copied(relative, name, tmp_path)
        from_disk = halvorin.read(path, product)
        from_memory = halvorin.read_bytes(path.read_bytes(), name, product)
        assert (from_memory.product, from_memory.complete) == (from_disk.product,
                                                               from_disk.complete), name
        assert from_memory.label == from_disk.label, name
        numpy.testing.assert_array_equal(from_memory.data, from_disk.data, err_msg=name)
        numpy.testing.assert_array_equal(halvorin.picture(from_memory),
                                         halvorin.picture(from_disk), err_msg=name)


def test_threads_read_side_by_side_as_one_does(tmp_path):
    # The GIL is let go while a file decodes, and each thread keeps buffers of its own:
    # files read by several threads at once come out as read one after the other.
    from concurrent.futures import ThreadPoolExecutor
    paths = [(copied(relative, name, tmp_path / name), product)
             for relative, name, product in REAL_FILES]
    alone = [halvorin.read(path, product).data for path, product in paths]
    with ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(lambda job: halvorin.read(*job).data, paths * 3))
    for index, data in enumerate(together):
        numpy.testing.assert_array_equal(data, alone[index % len(paths)])
