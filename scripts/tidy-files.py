#!/usr/bin/env python3
"""Runs clang-tidy over the sources of src/ named in a build's compile commands, each file
once, and remembers which files it found clean.

A file is tidied again only when what clang-tidy would see changes: the key is a hash of
the file's preprocessed text (every header it includes, without line markers, so a clone
in another folder shares the key), its path inside the repository, the compile flags,
.clang-tidy and clang-tidy's version. Only clean results are remembered, so a finding is
reported on every run until it is mended.

usage: tidy-files.py BUILD_DIR LOG  (exit 0: no findings; 1: findings, written to LOG)
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CACHE = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "halvorin" / "tidy"
# GCC's own options that clang, which clang-tidy parses with, refuses as unknown.
GCC_ONLY = ("-fvect-cost-model",)


def for_clang(command):
    return " ".join(shlex.quote(a) for a in shlex.split(command) if not a.startswith(GCC_ONLY))


def entries(build):
    seen = set()
    for entry in json.loads((build / "compile_commands.json").read_text()):
        path = Path(entry["file"]).resolve()
        if path in seen or not path.is_relative_to(ROOT / "src"):
            continue
        seen.add(path)
        yield entry, path


def flags(entry):
    """The compile flags without the output, input and compiler: what shapes the parse."""
    args = shlex.split(entry["command"])[1:]
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c" and Path(arg).name != Path(entry["file"]).name:
            kept.append(arg)
    return kept


def key(entry, path, common):
    args = shlex.split(entry["command"])
    compiler, rest = args[0], flags(entry)
    text = subprocess.run([compiler, *rest, "-E", "-P", str(path)], cwd=entry["directory"],
                          capture_output=True, check=True).stdout
    digest = hashlib.sha256(common)
    digest.update(str(path.relative_to(ROOT)).encode())
    # Absolute include folders differ between clones; their meaning is in the text.
    digest.update(" ".join(a for a in rest if not a.startswith("-I")).encode())
    digest.update(text)
    return digest.hexdigest()


def tidy(entry, path, database):
    done = subprocess.run(["clang-tidy", "-p", str(database), "--quiet",
                           "--extra-arg=-Wno-unknown-warning-option", str(path)],
                          capture_output=True, text=True)
    output = done.stdout + done.stderr
    found = done.returncode != 0 or "warning: " in output or "error: " in output
    return found, output


def check(entry, path, database, common):
    try:
        mark = CACHE / key(entry, path, common)
    except subprocess.CalledProcessError:
        mark = None  # clang-tidy reports why the file does not compile
    if mark and mark.exists():
        return False, ""
    found, output = tidy(entry, path, database)
    if not found and mark:
        CACHE.mkdir(parents=True, exist_ok=True)
        mark.touch()
    return found, output


def main():
    build, log = Path(sys.argv[1]).resolve(), Path(sys.argv[2])
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout
    common = version + (ROOT / ".clang-tidy").read_bytes()
    jobs = os.cpu_count() or 1
    chosen = list(entries(build))
    with tempfile.TemporaryDirectory() as database:
        commands = [dict(e, command=for_clang(e["command"])) for e, _ in chosen]
        (Path(database) / "compile_commands.json").write_text(json.dumps(commands))
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results = list(pool.map(lambda e: check(*e, database, common), chosen))
    findings = [output for found, output in results if found]
    log.write_text("\n".join(findings))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
