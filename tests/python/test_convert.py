"""halvorin.convert is the CLI's run: the same pictures and counts, and raw files deleted
only when asked with delete_raw=True, through the run's own deletion rules."""

import re

import pytest

import halvorin
from conftest import copied, run_cli

FOLDER = [
    ("cassini/N1489034146_2.IMG", "N1489034146_2.IMG"),
    ("cassini/N1472853667_1.cropped.img", "N1472853667_1.IMG"),
    ("galileo/6300r.img", "6300r.img"),
    ("imq/real/C2064910.IMQ", "C2064910.IMQ"),
]


def folder_of_samples(folder):
    for relative, name in FOLDER:
        copied(relative, name, folder)
    return folder


def tree(folder):
    """Every file below folder and its bytes; the decompression record's facts about the
    compressed file's place on disk differ from copy to copy and are left out."""
    return {p.relative_to(folder).as_posix():
            re.sub(rb"IMQ_(MTIME_NS|DEVICE|INODE)=\d+", b"", p.read_bytes())
            for p in folder.rglob("*") if p.is_file()}


def summary_counts(line):
    def count(word):
        found = re.search(r"(\d+) " + word, line)
        return int(found.group(1)) if found else 0
    return {"files": count("files?:"), "written": count("converted"),
            "incomplete": count("incomplete"), "failed": count("failed"),
            "deleted": count("deleted")}


@pytest.mark.parametrize("command,options,delete", [
    ("auto", (), False),
    ("cassini", ("--stretch=percentile",), False),
    ("cassini", ("--delete-raw",), True),
])
def test_convert_equals_the_clis_run(tmp_path, command, options, delete):
    by_cli = folder_of_samples(tmp_path / "cli")
    by_python = folder_of_samples(tmp_path / "python")
    line = run_cli(command, by_cli, *options).stdout.strip().splitlines()[-1]
    stretch = "percentile" if "--stretch=percentile" in options else None
    counts = halvorin.convert(by_python, command=command, stretch=stretch, delete_raw=delete,
                              jobs=2)
    assert tree(by_python) == tree(by_cli)
    assert {k: counts[k] for k in summary_counts(line)} == summary_counts(line), line
    assert counts["written"] > 0


def test_only_delete_raw_true_deletes(tmp_path):
    folder = folder_of_samples(tmp_path / "kept")
    before = set(tree(folder))
    with pytest.raises(TypeError):
        halvorin.convert(folder, command="cassini", delete_raw=1)
    counts = halvorin.convert(folder, command="cassini")
    assert counts["deleted"] == 0 and counts["written"] == 1 and before <= set(tree(folder))

    folder = folder_of_samples(tmp_path / "deleted")
    counts = halvorin.convert(folder, command="cassini", delete_raw=True)
    left = set(tree(folder))
    # The complete frame goes after its picture; the cut-off one stays with its picture.
    assert "N1489034146_2.IMG" not in left and "N1489034146_2.png" in left
    assert "N1472853667_1.IMG" in left and counts["deleted"] == 1


def test_a_missing_folder_or_unknown_command_raises(tmp_path):
    with pytest.raises(halvorin.Error):
        halvorin.convert(tmp_path / "nothing here")
    with pytest.raises(ValueError):
        halvorin.convert(tmp_path, command="no-such-command")
    with pytest.raises(ValueError):
        halvorin.convert(tmp_path, formats=["tiff"])
