#!/usr/bin/env python3
"""Every program the build and the tests call comes from a package that
scripts/install-deps.sh installs, or from Debian's required base (what a
debootstrap root holds), or is pulled in by one of those packages.

The programs are read from the shell the project runs (scripts, end-to-end
tests, CI, the Makefile's recipes, CMake's commands), plus the ones other
tools run behind the scenes (CPack's Debian generator runs `file` and
dpkg-shlibdeps, for one). Each is looked up on PATH and its package asked
of dpkg.

usage: check-tools.py SOURCE-DIR    (exit 77, skipped, off Debian)
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

# Programs run by other programs, which no script of ours names.
BEHIND_THE_SCENES = {
    "file": "CPack's Debian generator",
    "dpkg-shlibdeps": "CPack's Debian generator (the Depends field)",
    "xauth": "xvfb-run",
    "Xvfb": "xvfb-run",
    "c++": "CMake (the compiler)",
    "cc": "CMake (the C compiler)",
    "ninja": "CMake's generator",
    "gzip": "the manual page and changelog",
}

SHELL_WORDS = set("""
    if then else elif fi for while until do done case esac in function select
    time ! { } [[ ]] [ test echo printf read cd pwd set unset export local
    return exit shift source . eval exec trap wait true false break continue
    declare typeset readonly let mapfile readarray command builtin type hash
    kill jobs umask getopts alias shopt pushd popd dirs disown ulimit
""".split())
# Words that run the next word as the program.
WRAPPERS = {"env", "exec", "command", "nice", "nohup", "setsid", "timeout", "xargs",
            "sudo", "chroot", "xvfb-run", "time", "setpriv", "stdbuf"}


def install_deps_packages(src):
    out = subprocess.run(["bash", str(src / "scripts/install-deps.sh"), "test", "--list"],
                         check=True, capture_output=True, text=True).stdout
    return set(out.split())


def strip_heredocs(lines):
    """Drops the bodies of here-documents (input text, Python, game scripts)."""
    kept, end = [], None
    for line in lines:
        if end is not None:
            if line.strip() == end:
                end = None
            continue
        m = re.search(r"<<-?\s*['\"]?([A-Za-z_][A-Za-z0-9_]*)['\"]?", line)
        if m and "<<<" not in line:
            end = m.group(1)
        kept.append(line)
    return kept


def command_words(line):
    """The words in command position on one line of shell."""
    line = re.sub(r"(^|\s)#.*$", "", line)
    words = []
    for seg in re.split(r"\|\||&&|[|;&`(]|\$\(|\bthen\b|\bdo\b|\belse\b", line):
        toks = seg.split()
        i = 0
        while i < len(toks):
            t = toks[i]
            if re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", t) or t in ("!", "{", "}", "if", "while",
                                                                   "until", "time"):
                i += 1
                continue
            if t in WRAPPERS:
                words.append(t)
                i += 1
                # Options and a duration of the wrapper come before the program.
                while i < len(toks) and (toks[i].startswith("-") or re.match(r"^[0-9.]+[smh]?$", toks[i])
                                         or re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", toks[i])):
                    i += 1
                continue
            words.append(t)
            break
    return words


# Not scanned: the package list itself, and the fresh-root check, which is
# run by hand and checks its own needs (root, debootstrap).
NOT_SCANNED = {"scripts/install-deps.sh", "scripts/fresh-check.sh"}


def scanned_files(src):
    for pattern in ("scripts/*.sh", "tests/**/*.sh", "bench/*.sh", "tools/*.sh", ".ci/*"):
        for path in sorted(src.glob(pattern)):
            rel = path.relative_to(src)
            # npm's packages for the browser test (tests/web/node_modules) bring
            # scripts of their own that nothing here runs.
            if str(rel) not in NOT_SCANNED and "node_modules" not in rel.parts:
                yield path


def programs_called(src):
    found = {}
    for path in scanned_files(src):
        if not path.is_file():
            continue
        for line in strip_heredocs(path.read_text(errors="replace").splitlines()):
            for m in re.finditer(r"command -v ([A-Za-z0-9_.+-]+)", line):
                found.setdefault(m.group(1), str(path.relative_to(src)))
            for w in command_words(line):
                found.setdefault(w, str(path.relative_to(src)))
    makefile = src / "Makefile"
    for line in makefile.read_text().splitlines():
        if line.startswith("\t"):
            for w in command_words(line.strip().lstrip("@-")):
                found.setdefault(w, "Makefile")
    for path in [src / "CMakeLists.txt", *sorted((src / "cmake").glob("**/*.cmake"))]:
        for m in re.finditer(r"COMMAND\s+([A-Za-z][A-Za-z0-9_.+-]*)", path.read_text()):
            found.setdefault(m.group(1), str(path.relative_to(src)))
    for tool, why in BEHIND_THE_SCENES.items():
        found.setdefault(tool, why)
    # Keep real programs only: not shell words, variables or paths of ours.
    return {w: where for w, where in found.items()
            if w not in SHELL_WORDS and re.match(r"^[A-Za-z][A-Za-z0-9_.+-]*$", w)}


def dpkg_table():
    """Installed packages: priority, and what each depends on and provides."""
    out = subprocess.run(
        ["dpkg-query", "-W", "-f=${Package}\t${Priority}\t${Essential}\t${Pre-Depends}, ${Depends}\t${Provides}\n"],
        check=True, capture_output=True, text=True).stdout
    table, provides = {}, {}
    for row in out.splitlines():
        name, prio, essential, deps, prov = (row.split("\t") + [""] * 5)[:5]
        alts = []
        for dep in deps.split(","):
            names = [re.sub(r"[\s(:].*", "", d.strip()) for d in dep.split("|")]
            alts.append([n for n in names if n])
        table[name] = (prio, essential == "yes", [a for a in alts if a])
        for p in prov.split(","):
            p = re.sub(r"[\s(].*", "", p.strip())
            if p:
                provides.setdefault(p, []).append(name)
    return table, provides


def closure(roots, table, provides):
    seen, todo = set(), list(roots)
    while todo:
        p = todo.pop()
        for real in [p] + provides.get(p, []):
            if real in seen or real not in table:
                continue
            seen.add(real)
            for alts in table[real][2]:
                todo.extend(alts)
    return seen


def packages_of(programs):
    """{program: (path on PATH, [packages])} in one dpkg query; a program not
    on PATH has path None, one no package owns an empty list."""
    paths = {}
    for program in programs:
        path = shutil.which(program)
        if not path:
            continue
        real = os.path.realpath(path)
        # dpkg knows a file by the path its package gave: /bin is /usr/bin here.
        names = {path, real}
        for n in list(names):
            if n.startswith("/usr/bin/"):
                names.add("/bin/" + n[len("/usr/bin/"):])
            elif n.startswith("/bin/"):
                names.add("/usr/bin/" + n[len("/bin/"):])
        paths[program] = (path, names)
    owner = {}
    every = sorted({n for _, names in paths.values() for n in names})
    if every:
        out = subprocess.run(["dpkg-query", "-S", *every], capture_output=True, text=True).stdout
        for row in out.splitlines():
            pkgs, _, file = row.rpartition(": ")
            owner.setdefault(file.strip(), set()).update(
                q.split(":")[0].strip() for q in pkgs.split(","))
    result = {}
    for program in programs:
        if program not in paths:
            result[program] = (None, None)
            continue
        path, names = paths[program]
        result[program] = (path, sorted(set().union(*(owner.get(n, set()) for n in names))))
    return result


def main():
    src = Path(sys.argv[1]).resolve()
    if not shutil.which("dpkg-query"):
        print("skipped: not a Debian system")
        return 77
    listed = install_deps_packages(src)
    table, provides = dpkg_table()
    base = {p for p, (prio, essential, _) in table.items() if prio == "required" or essential}
    allowed = closure(listed | base, table, provides)
    ours = {"quarry"} | {p.stem for p in src.glob("scripts/*")}
    problems = []
    checked = 0
    called = {w: where for w, where in programs_called(src).items() if w not in ours}
    owners = packages_of(called)
    for program, where in sorted(called.items()):
        path, packages = owners[program]
        if path is None:
            # Words of the shell that are not programs here (a function, a
            # game script's command) are not programs of any package either;
            # only the ones a script tests for with `command -v` must exist.
            if re.search(rf"command -v {re.escape(program)}\b", "\n".join(
                    p.read_text(errors="replace") for p in scanned_files(src) if p.is_file())) \
                    or program in BEHIND_THE_SCENES:
                problems.append(f"{program} (called by {where}) is not installed: "
                                "add its package to scripts/install-deps.sh")
            continue
        if not packages:
            continue  # not from a package (a local install): nothing to check
        checked += 1
        if not any(p in allowed for p in packages):
            problems.append(f"{program} (called by {where}) comes from {', '.join(packages)}, "
                            "which scripts/install-deps.sh does not install")
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print(f"ok: {checked} programs, each from a listed package or the base system")
    return 0


if __name__ == "__main__":
    sys.exit(main())
