#!/usr/bin/env python3
"""Prints the graph of the game's folders drawn from the include lines of src/.

    tools/folder_graph.py [--files] [SOURCE_ROOT]

Every arrow "a -> b  N" says that N include lines of folder a name a header of
folder b. Against the order of cmake/game_layers.txt it then lists the arrows
that run the wrong way (a lower room that includes a higher one, or two rooms
of one rank that include each other) with their file and line, and the sets of
folders that reach each other (the cycles). The engine (platform/) is left
out: every game folder may include it, it includes none.
"""

import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
INCLUDE = re.compile(r'^\s*#\s*include\s*"(([a-z_]+)/[^"]+)"')


def read_order(path):
    """The ranks, lowest first (each a list of folders), and the set of
    (file, header) includes still allowed against the order."""
    ranks, allowed = [], set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if words[:1] == ["allow"]:
                allowed.add(tuple(words[1:3]))
            elif words:
                ranks.append(words)
    return ranks, allowed


def arrows(src):
    """{(from, to): [file:line, ...]} for includes between two game folders."""
    found = {}
    for folder in sorted(os.listdir(src)):
        top = os.path.join(src, folder)
        if folder == "platform" or not os.path.isdir(top):
            continue
        for base, _, names in sorted(os.walk(top)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if m and m.group(2) not in (folder, "platform"):
                            where = (os.path.relpath(path, src), number, m.group(1))
                            found.setdefault((folder, m.group(2)), []).append(where)
    return found


def cycles(edges):
    """The strongly connected sets of more than one folder (Tarjan)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def main(argv):
    files = "--files" in argv
    rest = [a for a in argv if a != "--files"]
    src = rest[0] if rest else os.path.join(ROOT, "src")
    ranks, allowed = read_order(os.path.join(ROOT, "cmake", "game_layers.txt"))
    rank = {folder: i for i, line in enumerate(ranks) for folder in line}
    found = arrows(src)

    print("order: " + " < ".join(", ".join(line) for line in ranks))
    print("\narrows (include lines):")
    for (a, b), where in sorted(found.items()):
        print("  %-12s -> %-12s %3d" % (a, b, len(where)))

    wrong = {
        edge: where
        for edge, where in found.items()
        if edge[0] not in rank or edge[1] not in rank or rank[edge[0]] <= rank[edge[1]]
    }
    lines = sum(len(w) for w in wrong.values())
    files_wrong = len({w[0] for where in wrong.values() for w in where})
    print("\nwrong-way arrows: %d (%d include lines in %d files)" % (len(wrong), lines, files_wrong))
    for (a, b), where in sorted(wrong.items()):
        print("  %s -> %s  %d" % (a, b, len(where)))
        if files:
            for path, number, header in where:
                mark = "  (allowed for now)" if (path, header) in allowed else ""
                print("      %s:%d %s%s" % (path, number, header, mark))

    groups = cycles(found)
    print("\nfolder cycles: %d" % len(groups))
    for group in groups:
        print("  " + " ".join(group))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
