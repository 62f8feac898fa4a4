#!/usr/bin/env python3
"""Where a .wasm's bytes go: its sections, and its code by function group.

    scripts/web/wasm_sizes.py FILE.wasm [--top N]

Function names come from the module's name section: the build's
quarry-names target is the node program linked with them kept
(cmake --build build-web --target quarry-names, then
build-web/quarry-names.wasm). Functions are grouped by the library or
namespace their demangled name starts with.
"""
import argparse
import collections
import shutil
import subprocess
import sys


def leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def sections(data):
    if data[:4] != b"\0asm":
        sys.exit("not a wasm module")
    at = 8
    while at < len(data):
        kind = data[at]
        size, body = leb(data, at + 1)
        yield kind, data[body:body + size], body + size - at
        at = body + size


NAMES = {0: "custom", 1: "type", 2: "import", 3: "function", 4: "table", 5: "memory",
         6: "global", 7: "export", 8: "start", 9: "element", 10: "code", 11: "data",
         12: "datacount"}


def group(name):
    """The library or namespace a demangled function name belongs to."""
    n = name
    for prefix in ("non-virtual thunk to ", "virtual thunk to ", "vtable for ", "typeinfo for "):
        if n.startswith(prefix):
            n = n[len(prefix):]
    if n.startswith("bt") or n.startswith("gim") or "bt" == n[:2]:
        return "Bullet"
    if n.startswith("dt") or n.startswith("rc") or n.startswith("duDebug"):
        return "Recast/Detour"
    if n.startswith("SDL_") or n.startswith("Emscripten_") or n.startswith("Mix_") or n.startswith("SDL"):
        return "SDL2 / SDL2_mixer"
    if n.startswith("stbi") or n.startswith("stbtt") or n.startswith("stbiw") or n.startswith("stb"):
        return "stb"
    if n.startswith("std::") or n.startswith("__cxx") or n.startswith("__cxa") or n.startswith("operator new") \
            or n.startswith("operator delete"):
        return "C++ library"
    if n.startswith("nlohmann::"):
        return "nlohmann::json"
    if n.startswith("CLI::"):
        return "CLI11"
    if n.startswith("fmt::") or n.startswith("spdlog::"):
        return "spdlog / fmt"
    if n.startswith("glm::"):
        return "glm"
    head = n.split("(")[0]
    if "::" in head:
        first = head.split("::")[0].split("<")[0].strip()
        if first.startswith("(anonymous"):
            return "(anonymous namespace)"
        return first if first else "other"
    if head[:1] == "_" or head.islower() or head.startswith("$"):
        return "C library / runtime"
    return "game (no namespace)"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("wasm")
    ap.add_argument("--top", type=int, default=25)
    a = ap.parse_args()
    data = open(a.wasm, "rb").read()
    bodies, names, imported = [], {}, 0
    print(f"{a.wasm}: {len(data):,} bytes")
    for kind, body, total in sections(data):
        label = NAMES.get(kind, str(kind))
        if kind == 0:
            n, at = leb(body, 0)
            label += ":" + body[at:at + n].decode(errors="replace")
            if body[at:at + n] == b"name":
                at += n
                while at < len(body):
                    sub, at = leb(body, at)
                    size, at = leb(body, at)
                    end = at + size
                    if sub == 1:
                        count, p = leb(body, at)
                        for _ in range(count):
                            index, p = leb(body, p)
                            ln, p = leb(body, p)
                            names[index] = body[p:p + ln].decode(errors="replace")
                            p += ln
                    at = end
        elif kind == 2:
            count, p = leb(body, 0)
            for _ in range(count):
                for _ in range(2):
                    ln, p = leb(body, p)
                    p += ln
                desc = body[p]
                p += 1
                if desc == 0:
                    imported += 1
                    _, p = leb(body, p)
                elif desc == 1:
                    p += 1
                    flags, p = leb(body, p)
                    _, p = leb(body, p)
                    if flags & 1:
                        _, p = leb(body, p)
                elif desc == 2:
                    flags, p = leb(body, p)
                    _, p = leb(body, p)
                    if flags & 1:
                        _, p = leb(body, p)
                else:
                    p += 2
        elif kind == 10:
            count, p = leb(body, 0)
            for _ in range(count):
                size, q = leb(body, p)
                bodies.append(q + size - p)
                p = q + size
        print(f"  section {label:<24} {total:>10,}")
    if not names:
        print("(no function names: link with --profiling-funcs for the breakdown)")
        return
    raw = [names.get(imported + i, f"func{imported + i}") for i in range(len(bodies))]
    filt = shutil.which("llvm-cxxfilt") or shutil.which("c++filt")
    demangled = raw
    if filt:
        out = subprocess.run([filt], input="\n".join(raw), capture_output=True, text=True).stdout
        demangled = out.split("\n")[:len(raw)]
    groups = collections.Counter()
    for name, size in zip(demangled, bodies):
        groups[group(name)] += size
    code = sum(bodies)
    print(f"\ncode by group ({len(bodies):,} functions, {code:,} bytes):")
    for g, size in groups.most_common(a.top):
        print(f"  {size:>10,}  {100 * size / code:5.1f}%  {g}")
    print(f"\nbiggest functions:")
    for name, size in sorted(zip(demangled, bodies), key=lambda x: -x[1])[:a.top]:
        print(f"  {size:>10,}  {name[:110]}")


if __name__ == "__main__":
    main()
