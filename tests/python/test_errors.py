"""What halvorin does with files it cannot use: errors that name the file, and damaged
files that are never passed off as whole."""

import numpy
import pytest

import halvorin
from conftest import sample


def test_a_missing_file_raises_with_its_path(tmp_path):
    missing = tmp_path / "N0000000000_1.IMG"
    with pytest.raises(halvorin.Error) as raised:
        halvorin.read(missing, "cassini")
    assert raised.value.path == str(missing)
    assert str(missing) in str(raised.value)


@pytest.mark.parametrize("name,content,product", [
    ("N1234567890_1.IMG", b"not an image at all\n" * 50, None),
    ("N1234567890_1.IMG", b"not an image at all\n" * 50, "cassini"),
    ("notes.txt", b"PDS_VERSION_ID = PDS3\nEND\n", None),
])
def test_a_file_of_no_product_raises_with_its_path(tmp_path, name, content, product):
    path = tmp_path / name
    path.write_bytes(content)
    with pytest.raises(halvorin.Error) as raised:
        halvorin.read(path, product)
    assert raised.value.path == str(path) and raised.value.reason


def test_a_product_the_file_is_not_raises():
    # Pathfinder pixels without their label: no product's file, whatever it is called.
    path = sample("pathfinder/i943630r.raw")
    with pytest.raises(halvorin.Error, match="not a file of pathfinder"):
        halvorin.read_bytes(path.read_bytes(), "i943630r.img", "pathfinder")


def test_an_unknown_product_or_stretch_is_a_value_error():
    path = sample("cassini/N1489034146_2.IMG")
    with pytest.raises(ValueError):
        halvorin.read(path, "no-such-product")
    with pytest.raises(ValueError):
        halvorin.picture(halvorin.read(path), stretch="gamma")


CUT_FILES = [
    ("cassini/N1727539187_1.IMG", "N1727539187_1.IMG", "cassini"),
    ("imq/real/C2064910.IMQ", "C2064910.IMQ", "voyager-pass1"),
    ("imq/real/F427A03.IMQ", "F427A03.IMQ", "viking-orbiter-pass1"),
    ("galileo/6300r.img", "6300r.img", "galileo"),
    ("mgs/FHA01118.IMG", "FHA01118.IMG", "mgs"),
]


@pytest.mark.parametrize("relative,name,product", CUT_FILES, ids=[r[1] for r in CUT_FILES])
@pytest.mark.parametrize("kept", [0.0, 0.004, 0.3, 0.97])
def test_a_cut_file_raises_or_is_incomplete(relative, name, product, kept):
    whole = sample(relative).read_bytes()
    cut = whole[: int(len(whole) * kept)]
    try:
        image = halvorin.read_bytes(cut, name, product)
    except halvorin.Error as error:
        assert error.path == name
        return
    assert not image.complete
    assert image.data.size > 0


def test_the_cut_part_of_an_image_reads_as_zero():
    path = sample("cassini/N1472853667_1.cropped.img")  # 10 of 1024 lines
    image = halvorin.read(path)
    assert not image.complete and image.data.shape == (1024, 1024)
    assert image.data[:10].any() and not image.data[10:].any()
