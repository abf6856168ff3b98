"""PDS4 and FITS labels as dicts, on the real generic samples."""

import numpy
import pytest

import halvorin
from conftest import SAMPLES, sample

GENERIC = SAMPLES / "generic"
PDS4_LABELS = sorted(str(p.relative_to(SAMPLES)) for p in GENERIC.glob("pds4/*/*.xml"))
FITS_FILES = sorted(str(p.relative_to(SAMPLES)) for p in GENERIC.glob("fits/*/*.fit*"))


def readable(relative):
    try:
        return halvorin.read(sample(relative))
    except halvorin.Error:  # a label whose arrays make no picture (complex values)
        pytest.skip(f"{relative} holds no image halvorin reads")


def walk(value):
    """Every value nested in a label, leaves and dicts alike."""
    yield value
    if isinstance(value, dict):
        children = value.values()
    else:
        children = value if isinstance(value, list) else []
    for child in children:
        yield from walk(child)


def test_pds4_label_nests_elements_keeps_units_and_types_values():
    label = halvorin.read(sample("generic/pds4/hyb2_tir/hyb2_tir_20180629_075501_l1.xml")).label
    product = label["Product_Observational"]
    identification = product["Identification_Area"]
    assert identification["logical_identifier"].startswith("urn:jaxa:darts:hyb2_tir:")
    assert identification["information_model_version"] == "1.14.0.0"  # no number: text
    area = product["File_Area_Observational"]
    assert area["File"]["file_size"] == {"value": 400320, "unit": "byte"}
    assert area["File"]["creation_date_time"] == "2021-06-29T06:36:17Z"
    image = area["Array_2D_Image"]
    axes = image["Axis_Array"]  # repeated: a list in the label's order
    assert [a["axis_name"] for a in axes] == ["Line", "Sample"]
    assert all(isinstance(a["elements"], int) for a in axes)
    assert image["Element_Array"]["data_type"] == "IEEE754MSBSingle"
    assert "xmlns" in product


@pytest.mark.parametrize("relative", PDS4_LABELS)
def test_every_pds4_label_is_a_dict_of_its_root_with_the_arrays_sizes(relative):
    image = readable(relative)
    (root, product), = image.label.items()
    assert root.startswith("Product_")
    sizes = [value["elements"] for value in walk(product)
             if isinstance(value, dict) and "axis_name" in value and "elements" in value]
    assert sizes, relative
    assert all(isinstance(n, int) for n in sizes)
    # The drawn array is one of the label's: its sizes are among the axes'.
    assert set(image.data.shape[-2:]) <= set(sizes), relative
    for value in walk(product):
        assert isinstance(value, (dict, list, str, int, float)), (relative, value)
        if isinstance(value, float):
            assert numpy.isfinite(value), relative  # "NaN" and "inf" stay text


def test_fits_headers_by_hdu_with_typed_values():
    path = sample("generic/fits/hyb2_onc/hyb2_onc_20151203_000006_w2f_l2a.fit")
    image = halvorin.read(path)
    assert list(image.label) == ["PRIMARY", "ONC-LEVEL2a"]
    primary, extension = image.label["PRIMARY"], image.label["ONC-LEVEL2a"]
    assert primary["SIMPLE"] is True and primary["NAXIS"] == 0
    assert primary["TELESCOP"] == "HAYABUSA2"
    assert primary["FTYPEVER"] == "20210921"  # a quoted string stays text
    assert extension["XTENSION"] == "IMAGE" and extension["BITPIX"] == 16
    assert (extension["NAXIS2"], extension["NAXIS1"]) == image.data.shape
    memory = halvorin.read_bytes(path.read_bytes(), path.name)
    assert memory.label == image.label


@pytest.mark.parametrize("relative", FITS_FILES)
def test_every_fits_file_gives_each_hdu_its_header(relative):
    image = readable(relative)
    names = list(image.label)
    assert names[0] == "PRIMARY" and len(set(names)) == len(names)
    for name, header in image.label.items():
        assert isinstance(header["BITPIX"], int) and isinstance(header["NAXIS"], int), name
        assert ("SIMPLE" in header) == (name == "PRIMARY"), name
        for keyword in ("COMMENT", "HISTORY"):
            if keyword in header:
                assert isinstance(header[keyword], (str, list)), name
