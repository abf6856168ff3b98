"""A read takes the listed file from the disk once and answers its recognition, its label
and its decode from those bytes, and the memory of arrays Python frees serves later reads:
neither may show in what a read gives."""

import numpy
import pytest

import halvorin
from conftest import copied, sample

HEAD = 64 * 1024  # what recognition looks at

# Cut lengths around the recognition head and the label's first head, and the whole file.
CUTS = [100, 4096, HEAD - 1, HEAD, HEAD + 1, 2 * HEAD, 800_000, None]

FRAMES = [
    ("cassini/N1727539187_1.IMG", "N1727539187_1.IMG", "cassini"),
    ("galileo/6300r.img", "6300r.img", "galileo"),
    ("voyager_vicar/C2069302_GEOMED.IMG", "c2069302CLEANED.img", "voyager-cleaned"),
]


def outcome(read):
    """What a read gives, or the error it raises, in a form that compares."""
    try:
        image = read()
    except halvorin.Error as error:
        return ("error", error.reason)
    return (image.product, image.complete, image.label, image.data.dtype.str,
            image.data.shape, image.data.tobytes())


@pytest.mark.parametrize("relative,name,product", FRAMES, ids=[row[1] for row in FRAMES])
@pytest.mark.parametrize("cut", CUTS)
@pytest.mark.parametrize("named", [True, False], ids=["named", "recognised"])
def test_a_file_cut_anywhere_reads_as_its_bytes_do(relative, name, product, cut, named,
                                                    tmp_path):
    whole = sample(relative).read_bytes()
    content = whole if cut is None else whole[:cut]
    path = tmp_path / name
    path.write_bytes(content)
    wanted = product if named else None
    from_disk = outcome(lambda: halvorin.read(path, wanted))
    from_memory = outcome(lambda: halvorin.read_bytes(content, name, wanted))
    assert from_disk == from_memory


def test_a_file_that_changes_between_reads_reads_as_it_is_now(tmp_path):
    first, second, third = FRAMES
    path = copied(first[0], "N1000000000_1.IMG", tmp_path)
    before = halvorin.read(path, "cassini").data.copy()
    # Other sizes, then the same size with other bytes: each read sees the file as it
    # is, never the bytes of the read before.
    for relative, product in [(second[0], "galileo"), (third[0], "voyager-cleaned")]:
        content = sample(relative).read_bytes()
        path.write_bytes(content)
        numpy.testing.assert_array_equal(
            halvorin.read(path, product).data,
            halvorin.read_bytes(content, path.name, product).data)
    changed = bytearray(sample(first[0]).read_bytes())
    middle = len(changed) // 2
    changed[middle:middle + 4096] = b"\x0f" * 4096
    path.write_bytes(bytes(changed))
    after = halvorin.read(path, "cassini").data
    assert after.shape == before.shape and not numpy.array_equal(after, before)
    numpy.testing.assert_array_equal(after[:100], before[:100])


def test_arrays_kept_and_freed_never_share_memory(tmp_path):
    kept = []
    for round_ in range(3):
        for relative, name, product in FRAMES:
            data = halvorin.read(sample(relative), product).data
            if round_ == 1:
                kept.append((data, data.copy()))
            del data
    for data, copy in kept:
        numpy.testing.assert_array_equal(data, copy)
    addresses = {data.__array_interface__["data"][0] for data, _ in kept}
    assert len(addresses) == len(kept)


def test_memory_freed_by_a_whole_frame_shows_none_of_it_in_a_cut_one():
    whole = halvorin.read(sample("cassini/N1472853667_1.cropped.img"), "cassini")
    assert not whole.complete
    for _ in range(3):
        full = halvorin.read(sample("cassini/N1489034146_2.IMG"), "cassini").data
        assert full[10:].any()
        del full
        cut = halvorin.read(sample("cassini/N1472853667_1.cropped.img"), "cassini").data
        assert cut.shape == (1024, 1024) and not cut[10:].any()
        numpy.testing.assert_array_equal(cut, whole.data)


def test_a_file_over_its_products_cap_is_refused_and_the_next_read_is_whole(tmp_path):
    # Galileo frames may be 2,000,000 bytes at most: a frame with zeros behind it is refused
    # before it is read, as from bytes, and leaves nothing behind for the next read.
    frame = sample("galileo/6300r.img").read_bytes()
    large = tmp_path / "6300r.img"
    large.write_bytes(frame + bytes(2_000_001 - len(frame)))
    with pytest.raises(halvorin.Error) as from_disk:
        halvorin.read(large, "galileo")
    with pytest.raises(halvorin.Error) as from_memory:
        halvorin.read_bytes(large.read_bytes(), large.name, "galileo")
    assert from_disk.value.path == str(large)
    assert from_disk.value.reason == from_memory.value.reason
    whole = halvorin.read(sample("galileo/6300r.img"), "galileo")
    assert whole.complete
    numpy.testing.assert_array_equal(whole.data,
                                      halvorin.read_bytes(frame, "6300r.img", "galileo").data)
