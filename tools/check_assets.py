#!/usr/bin/env python3
"""Fails when the checked-in assets differ from what the generators write.

    python3 tools/check_assets.py [asset-root]

Runs every tools/gen_*.py into a scratch folder and compares file by file:
a generated file that differs or is missing from the asset root, and a file
under a generated folder that no generator writes (edited or left over by
hand), are both reported. `make assets` writes them all again. Standard
library only.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
# Folders whose every file comes from a generator; fonts and shaders are sources.
GENERATED = ("Audio", "Data", "MaterIals", "Prefabs", "Scenes", "Sprites", "Textures")


def generators():
    return sorted(f for f in os.listdir(HERE) if f.startswith("gen_") and f.endswith(".py"))


def files_under(root):
    out = set()
    for d, _, names in os.walk(root):
        for n in names:
            out.add(os.path.relpath(os.path.join(d, n), root))
    return out


def main(argv):
    assets = os.path.abspath(argv[0]) if argv else os.path.join(HERE, "..", "assets")
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        for g in generators():
            run = subprocess.run([sys.executable, os.path.join(HERE, g), scratch], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                problems.append(f"{g} failed: {run.stderr.strip()}")
        made = files_under(scratch)
        for rel in sorted(made):
            mine = os.path.join(assets, rel)
            if not os.path.exists(mine):
                problems.append(f"missing: {rel}")
            elif not filecmp.cmp(os.path.join(scratch, rel), mine, shallow=False):
                problems.append(f"differs from its generator: {rel}")
        for rel in sorted(files_under(assets) - made):
            if rel.split(os.sep)[0] in GENERATED:
                problems.append(f"written by no generator: {rel}")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} asset(s) out of step; run `make assets` (or fix the generator)")
        return 1
    print(f"{len(made)} generated assets match their generators")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
