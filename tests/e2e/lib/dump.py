"""The JSON lines the game's `dump` script command prints."""
import json
import sys


def parse(text):
    """Every dump in the game's output `text`, in order."""
    return [json.loads(line) for line in text.splitlines() if line.startswith("{")]


def read(path):
    """Every dump in the output file at `path`, in order."""
    with open(path) as f:
        return parse(f.read())


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)
