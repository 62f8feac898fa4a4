#!/usr/bin/env python3
"""Balance reports of autoplay runs (`quarry --autoplay --report FILE.json`).

    balance.py run QUARRY OUT_DIR [--seeds 1-10] [--jobs 2] [--dt S] [--game-time S] [--worlds N]
                   [--human] [--prefix NAME] [--assets DIR]
        plays one fresh game per seed and writes OUT_DIR/NAME-N.json (NAME: seed); --human
        plays as a person does (quarry --autoplay-human); prints each game's cost (its game
        time and the CPU seconds it took) and the cost per game hour
    balance.py runs QUARRY OUT_DIR [--jobs 2] [--assets DIR] --set NAME SEEDS DT WORLDS GAME_TIME fast|human ...
        the games of every set in one pool, the longest expected first (NAME-SEED.json)
    balance.py table REPORT...      milestone medians and ranges over the runs
    balance.py chart REPORT OUT.png money over time with the milestones marked
    balance.py gate REPORT...       exits 1 when a run misses a bound (see BOUNDS)
    balance.py waits REPORT...      per run: the longest wait between milestones, the share of
                                    play in waits over 2 minutes, each world's length, and how
                                    soon a new world's first worker house was paid

Only the standard library: the chart is drawn and encoded here.
"""
import argparse
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib
from concurrent.futures import ThreadPoolExecutor

# Game-time bounds (seconds) a fresh game must keep, and problems it must not show.
BOUNDS = [
    ("first money", 30),
    ("mine 1 worker house paid", 180),
    ("mine 2 reached", 15 * 60),
    ("world 1 finished", 45 * 60),
]
FORBIDDEN_PROBLEMS = ("fall", "stuck", "frozen panel", "ride while digging", "no progress")
# Every world a fast run finished must have taken at most this long, and every
# mine of any run must have had its worker house paid.
WORLD_BOUND = 60 * 60
# Shown in the table even when no run reached them.
EXPECTED = ["first money", "mine 1 worker house paid", "mine 1 worker 1 hired", "mine 1 passageway paid",
            "mine 2 reached", "world 1 finished"]


def load(path):
    with open(path) as f:
        return json.load(f)


def milestone_times(report):
    return {m["name"]: m["time"] for m in report["milestones"]}


def fmt_time(t):
    if t is None:
        return "-"
    m, s = divmod(int(round(t)), 60)
    return f"{m}:{s:02d}"


# ------------------------------------------------------------------ run --

def parse_seeds(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def expected_cost(game):
    """How long a game is expected to take, for the order games start in: the
    frames it plays grow with the worlds and with the frames per second."""
    return game["worlds"] / game["dt"]


def play(args, games):
    """Plays `games` (dicts: prefix, seed, dt, worlds, game_time, human) in
    one pool of args.jobs, the dearest first so that the longest game does
    not start last and run alone at the end, and prints what each cost."""
    os.makedirs(args.out_dir, exist_ok=True)

    def one(game):
        data = tempfile.mkdtemp(prefix="quarry-autoplay-")
        report = os.path.join(args.out_dir, f"{game['prefix']}-{game['seed']}.json")
        cmd = [args.quarry, "--headless", "--autoplay", "--seed", str(game["seed"]), "--dt", str(game["dt"]),
               "--game-time", str(game["game_time"]), "--autoplay-worlds", str(game["worlds"]),
               "--data-dir", data, "--report", report]
        if args.assets:
            cmd += ["--assets", args.assets]
        if game["human"]:
            cmd += ["--autoplay-human"]
        try:
            p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            err = p.stderr.read()
            p.stderr.close()
            # wait4: this game's own CPU time, whatever else the pool runs.
            _, status, usage = os.wait4(p.pid, 0)
            p.returncode = os.waitstatus_to_exitcode(status)
        finally:
            shutil.rmtree(data, ignore_errors=True)
        cpu = usage.ru_utime + usage.ru_stime
        if p.returncode != 0:
            return game, cpu, None, f"exit {p.returncode}: {err.strip()[-300:]}"
        try:
            game_time = load(report)["gameTime"]
        except (OSError, ValueError, KeyError) as e:
            return game, cpu, None, f"no report: {e}"
        return game, cpu, game_time, None

    order = sorted(games, key=lambda g: (-expected_cost(g), g["prefix"], g["seed"]))
    failed = False
    total_cpu = total_game = 0.0
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for game, cpu, game_time, err in pool.map(one, order):
            name = f"{game['prefix']}-{game['seed']}"
            total_cpu += cpu
            if err:
                print(f"{name}: {err}", file=sys.stderr)
                failed = True
                continue
            total_game += game_time
            print(f"{name}: {fmt_time(game_time)} of game time in {cpu:.1f} core-s "
                  f"({cpu / max(game_time / 3600, 1e-9):.1f} core-s per game hour)")
    if total_game > 0:
        print(f"all {len(order)} games: {total_game / 3600:.2f} game hours in {total_cpu:.1f} core-s "
              f"({total_cpu / (total_game / 3600):.1f} core-s per game hour)")
    return 1 if failed else 0


def run(args):
    return play(args, [dict(prefix=args.prefix, seed=seed, dt=args.dt, worlds=args.worlds,
                            game_time=args.game_time, human=args.human) for seed in parse_seeds(args.seeds)])


def runs(args):
    games = []
    for prefix, seeds, dt, worlds, game_time, mode in args.set:
        if mode not in ("fast", "human"):
            print(f"--set {prefix}: mode is fast or human, not {mode}", file=sys.stderr)
            return 2
        games += [dict(prefix=prefix, seed=seed, dt=float(dt), worlds=int(worlds), game_time=float(game_time),
                       human=mode == "human") for seed in parse_seeds(seeds)]
    return play(args, games)


# ---------------------------------------------------------------- table --

def table(args):
    reports = [load(p) for p in args.reports]
    n = len(reports)
    names = []
    for r in reports:
        for m in r["milestones"]:
            if m["name"] not in names:
                names.append(m["name"])
    times = [milestone_times(r) for r in reports]

    def order(name):
        got = [t[name] for t in times if name in t]
        return statistics.median(got)

    names.sort(key=order)
    if not args.all:
        names = [x for x in names if " grade " not in x]
    width = max([len(x) for x in names] + [24])
    print(f"{'milestone':<{width}}  reached   median      range")
    for name in names:
        got = sorted(t[name] for t in times if name in t)
        print(f"{name:<{width}}  {len(got):>3}/{n:<3}  {fmt_time(statistics.median(got)):>7}  "
              f"{fmt_time(got[0]):>6} - {fmt_time(got[-1]):<6}")
    for name in EXPECTED:
        if name not in names:
            print(f"{name:<{width}}  {0:>3}/{n:<3}  {'-':>7}  never reached")
    trips = [r["trips"]["count"] for r in reports]
    loads = [r["trips"]["meanLoad"] for r in reports]
    end = [r["gameTime"] for r in reports]
    money = [r["money"][-1]["money"] if r["money"] else 0 for r in reports]
    print()
    print(f"{'trips':<{width}}  median {statistics.median(trips):g}, range {min(trips)} - {max(trips)}; "
          f"mean load median {statistics.median(loads):.1f}")
    print(f"{'end of run':<{width}}  median {fmt_time(statistics.median(end))}, money at the end "
          f"median {statistics.median(money):g}")
    reasons = {}
    for r in reports:
        reasons[r["stopReason"]] = reasons.get(r["stopReason"], 0) + 1
    print(f"{'stopped because':<{width}}  " + ", ".join(f"{k} x{v}" for k, v in sorted(reasons.items())))
    problems = {}
    for r in reports:
        for p in r["problems"]:
            key = f"{p['kind']}: {p['detail']}"
            runs, first = problems.get(key, (0, None))
            problems[key] = (runs + 1, p["time"] if first is None else min(first, p["time"]))
    for key, (runs, first) in sorted(problems.items()):
        print(f"{'problem':<{width}}  {key} (in {runs}/{n} runs, first at {fmt_time(first)})")
    return 0


# ---------------------------------------------------------------- waits --

LONG_WAIT = 120.0  # a wait longer than this is one a player notices


def waits_of(report, grades=True):
    """The gaps between consecutive milestones (from the start of the run to
    the last milestone), longest first, and the play time they cover."""
    times = sorted(m["time"] for m in report["milestones"] if grades or " grade " not in m["name"])
    if not times:
        return [], 0.0
    gaps = [b - a for a, b in zip([0.0] + times, times)]
    return gaps, times[-1]


def world_end(t, w):
    return t.get(f"world {w} finished")


def waits(args):
    rows = []
    for path in args.reports:
        r = load(path)
        t = milestone_times(r)
        gaps, span = waits_of(r, grades=not args.no_grades)
        longest = max(gaps, default=0.0)
        long_share = sum(g for g in gaps if g > LONG_WAIT) / span if span > 0 else 0.0
        house = []
        for w in (2, 3):
            end, paid = world_end(t, w - 1), t.get(f"world {w} mine 1 worker house paid")
            house.append(paid - end if end is not None and paid is not None else None)
        last = max((w for w in (1, 2, 3) if world_end(t, w) is not None), default=None)
        rows.append((r.get("meta", {}).get("seed", path), longest, long_share, world_end(t, 1),
                     world_end(t, last) if last else None, house[0], house[1]))
    head = ("seed", "longest wait", "waits > 2 min", "world 1", "whole game", "w2 house after",
            "w3 house after")
    print("  ".join(f"{h:>14}" for h in head))

    def cell(v, kind):
        if v is None:
            return f"{'-':>14}"
        return f"{v * 100:>13.0f}%" if kind == "share" else f"{fmt_time(v):>14}"

    kinds = ("t", "share", "t", "t", "t", "t")
    for row in rows:
        print(f"{str(row[0]):>14}  " + "  ".join(cell(v, k) for v, k in zip(row[1:], kinds)))
    med = []
    for i, k in enumerate(kinds, start=1):
        got = [row[i] for row in rows if row[i] is not None]
        med.append(statistics.median(got) if got else None)
    print(f"{'median':>14}  " + "  ".join(cell(v, k) for v, k in zip(med, kinds)))
    worst = []
    for i, k in enumerate(kinds, start=1):
        got = [row[i] for row in rows if row[i] is not None]
        # Worst: longest for waits, shortest for lengths and house delays.
        worst.append((max(got) if i <= 2 else min(got)) if got else None)
    print(f"{'worst':>14}  " + "  ".join(cell(v, k) for v, k in zip(worst, kinds)))
    return 0


# ----------------------------------------------------------------- gate --

def mine_prefix(world, mine):
    return f"mine {mine}" if world <= 1 else f"world {world} mine {mine}"


def world_misses(r, t):
    """Worlds that took the fast bot too long, and mines left without their
    worker house."""
    fast = r.get("meta", {}).get("mode", "fast") == "fast"
    misses = []
    start = 0.0
    world = 1
    while f"world {world} finished" in t:
        end = t[f"world {world} finished"]
        # The bound is the fast bot's: a person takes longer over a world.
        if fast and end - start > WORLD_BOUND:
            misses.append(f"world {world}: finished after {fmt_time(end - start)}, bound {fmt_time(WORLD_BOUND)}")
        mine = 1
        while mine == 1 or any(n.startswith(mine_prefix(world, mine) + " ") for n in t):
            house = t.get(mine_prefix(world, mine) + " worker house paid")
            if house is None or house > end:
                misses.append(f"{mine_prefix(world, mine)}: worker house never paid")
            mine += 1
        start = end
        world += 1
    wanted = r.get("meta", {}).get("worlds", 0)
    if wanted and world - 1 < wanted:
        misses.append(f"world {world}: not finished (stopped: {r['stopReason']} after "
                      f"{fmt_time(r['gameTime'] - start)} of it)")
    return misses


def gate(args):
    bad = 0
    for path in args.reports:
        r = load(path)
        meta = r.get("meta", {})
        seed = meta.get("seed", path)
        t = milestone_times(r)
        misses = []
        # The milestones of the first world bound the fast bot; a person plays
        # at a pace of its own.
        for name, bound in BOUNDS if meta.get("mode", "fast") == "fast" else []:
            if name not in t:
                misses.append(f"{name}: never reached (bound {fmt_time(bound)})")
            elif t[name] > bound:
                misses.append(f"{name}: at {fmt_time(t[name])}, bound {fmt_time(bound)}")
        misses += world_misses(r, t)
        for p in r["problems"]:
            if p["kind"] in FORBIDDEN_PROBLEMS:
                x, y, z = p["position"]
                misses.append(f"{p['kind']} at {fmt_time(p['time'])} near ({x:.1f}, {y:.1f}, {z:.1f}): "
                              f"{p['detail']}")
        status = "ok" if not misses else "FAIL"
        how = f"{meta.get('mode', 'fast')}, dt {meta.get('dt', 0):.4f}"
        print(f"seed {seed} ({how}): {status} (stopped: {r['stopReason']} at {fmt_time(r['gameTime'])})")
        for m in misses:
            print(f"  {m}")
        bad += bool(misses)
    return 1 if bad else 0


# ---------------------------------------------------------------- chart --

# 5x7 glyphs, one 5-bit row each, top row first.
FONT = {
    "0": [14, 17, 19, 21, 25, 17, 14], "1": [4, 12, 4, 4, 4, 4, 14], "2": [14, 17, 1, 2, 4, 8, 31],
    "3": [31, 2, 4, 2, 1, 17, 14], "4": [2, 6, 10, 18, 31, 2, 2], "5": [31, 16, 30, 1, 1, 17, 14],
    "6": [6, 8, 16, 30, 17, 17, 14], "7": [31, 1, 2, 4, 8, 8, 8], "8": [14, 17, 17, 14, 17, 17, 14],
    "9": [14, 17, 17, 15, 1, 2, 12], "A": [14, 17, 17, 31, 17, 17, 17], "B": [30, 17, 17, 30, 17, 17, 30],
    "C": [14, 17, 16, 16, 16, 17, 14], "D": [28, 18, 17, 17, 17, 18, 28], "E": [31, 16, 16, 30, 16, 16, 31],
    "F": [31, 16, 16, 30, 16, 16, 16], "G": [14, 17, 16, 23, 17, 17, 15], "H": [17, 17, 17, 31, 17, 17, 17],
    "I": [14, 4, 4, 4, 4, 4, 14], "J": [7, 2, 2, 2, 2, 18, 12], "K": [17, 18, 20, 24, 20, 18, 17],
    "L": [16, 16, 16, 16, 16, 16, 31], "M": [17, 27, 21, 21, 17, 17, 17], "N": [17, 17, 25, 21, 19, 17, 17],
    "O": [14, 17, 17, 17, 17, 17, 14], "P": [30, 17, 17, 30, 16, 16, 16], "Q": [14, 17, 17, 17, 21, 18, 13],
    "R": [30, 17, 17, 30, 20, 18, 17], "S": [15, 16, 16, 14, 1, 1, 30], "T": [31, 4, 4, 4, 4, 4, 4],
    "U": [17, 17, 17, 17, 17, 17, 14], "V": [17, 17, 17, 17, 17, 10, 4], "W": [17, 17, 17, 21, 21, 21, 10],
    "X": [17, 17, 10, 4, 10, 17, 17], "Y": [17, 17, 17, 10, 4, 4, 4], "Z": [31, 1, 2, 4, 8, 16, 31],
    " ": [0] * 7, ":": [0, 12, 12, 0, 12, 12, 0], ".": [0, 0, 0, 0, 0, 12, 12], "-": [0, 0, 0, 31, 0, 0, 0],
    "/": [1, 1, 2, 4, 8, 16, 16], "(": [2, 4, 8, 8, 8, 4, 2], ")": [8, 4, 2, 2, 2, 4, 8],
    ",": [0, 0, 0, 0, 12, 4, 8], "=": [0, 0, 31, 0, 31, 0, 0],
}

PALETTE = [(214, 39, 40), (44, 160, 44), (255, 127, 14), (148, 103, 189), (23, 190, 207),
           (140, 86, 75), (227, 119, 194), (188, 189, 34)]


class Canvas:
    def __init__(self, w, h, bg=(255, 255, 255)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(bg) * (w * h))

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, thick=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dx in range(thick):
                for dy in range(thick):
                    self.set(x + dx, y + dy, c)

    def text(self, x, y, s, c=(0, 0, 0), scale=1):
        for ch in s.upper():
            rows = FONT.get(ch, FONT[" "])
            for r, bits in enumerate(rows):
                for col in range(5):
                    if bits & (1 << (4 - col)):
                        self.rect(x + col * scale, y + r * scale, x + (col + 1) * scale,
                                  y + (r + 1) * scale, c)
            x += 6 * scale
        return x

    def png(self, path):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def nice_step(span, target):
    raw = max(span / max(target, 1), 1e-9)
    mag = 10 ** int(f"{raw:e}".split("e")[1])
    for m in (1, 2, 5, 10):
        if raw <= m * mag:
            return m * mag
    return 10 * mag


def chart(args):
    r = load(args.report)
    money = [(s["time"], s["money"]) for s in r["money"]]
    marks = [m for m in r["milestones"] if " grade " not in m["name"]]
    grades = [m for m in r["milestones"] if " grade " in m["name"]]
    t_max = max([r["gameTime"]] + [t for t, _ in money] + [1.0])
    m_max = max([m for _, m in money] + [10])
    W, left, right, top, plot_h = 1000, 70, 20, 40, 380
    legend_rows = (len(marks) + 1) // 2
    H = top + plot_h + 40 + 14 * legend_rows + 30
    cv = Canvas(W, H)
    x0, x1, y0, y1 = left, W - right, top + plot_h, top

    def X(t):
        return round(x0 + (x1 - x0) * t / t_max)

    def Y(m):
        return round(y0 - (y0 - y1) * m / m_max)

    seed = r.get("meta", {}).get("seed", "?")
    cv.text(left, 12, f"MONEY OVER GAME TIME - SEED {seed} - STOPPED: {r['stopReason']} AT {fmt_time(r['gameTime'])}",
            scale=2)
    step = nice_step(t_max, 10)
    t = 0.0
    while t <= t_max + 1e-6:
        cv.line(X(t), y1, X(t), y0, (232, 232, 232))
        cv.text(X(t) - 12, y0 + 6, fmt_time(t), (90, 90, 90))
        t += step
    mstep = nice_step(m_max, 6)
    m = 0
    while m <= m_max + 1e-6:
        cv.line(x0, Y(m), x1, Y(m), (232, 232, 232))
        label = f"{int(m)}"
        cv.text(x0 - 6 - 6 * len(label), Y(m) - 3, label, (90, 90, 90))
        m += mstep
    cv.line(x0, y0, x1, y0, (0, 0, 0))
    cv.line(x0, y1, x0, y0, (0, 0, 0))
    for g in grades:
        cv.line(X(g["time"]), y0 - 6, X(g["time"]), y0, (120, 120, 120))
    for i, mk in enumerate(marks):
        c = PALETTE[i % len(PALETTE)]
        x = X(mk["time"])
        for y in range(y1, y0, 4):
            cv.line(x, y, x, y + 1, c)
        cv.text(x + 2, y1 + 2 + 9 * (i % 4), str(i + 1), c)
    for (ta, ma), (tb, mb) in zip(money, money[1:]):
        cv.line(X(ta), Y(ma), X(tb), Y(mb), (31, 119, 180), thick=2)
    ly = y0 + 24
    for i, mk in enumerate(marks):
        c = PALETTE[i % len(PALETTE)]
        col, row = i % 2, i // 2
        cv.text(left + col * 460, ly + row * 14, f"{i + 1} {mk['name']} {fmt_time(mk['time'])}", c)
    fy = ly + legend_rows * 14 + 6
    probs = ", ".join(f"{p['kind']} {fmt_time(p['time'])}" for p in r["problems"]) or "none"
    cv.text(left, fy, f"TICKS: WORKER UPGRADES. PROBLEMS: {probs}"[:150], (120, 0, 0))
    cv.png(args.out)
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("run")
    p.add_argument("quarry")
    p.add_argument("out_dir")
    p.add_argument("--seeds", default="1-10")
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--dt", type=float, default=1 / 30)
    p.add_argument("--game-time", type=float, default=45 * 60)
    p.add_argument("--worlds", type=int, default=1)
    p.add_argument("--human", action="store_true", help="play as a person does")
    p.add_argument("--prefix", default="seed", help="report file names: PREFIX-SEED.json")
    p.add_argument("--assets")
    p = sub.add_parser("runs")
    p.add_argument("quarry")
    p.add_argument("out_dir")
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--assets")
    p.add_argument("--set", nargs=6, action="append", required=True,
                   metavar=("NAME", "SEEDS", "DT", "WORLDS", "GAME_TIME", "MODE"))
    p = sub.add_parser("table")
    p.add_argument("reports", nargs="+")
    p.add_argument("--all", action="store_true", help="also every worker upgrade")
    p = sub.add_parser("chart")
    p.add_argument("report")
    p.add_argument("out")
    p = sub.add_parser("waits")
    p.add_argument("reports", nargs="+")
    p.add_argument("--no-grades", action="store_true", help="worker upgrades are not milestones")
    p = sub.add_parser("gate")
    p.add_argument("reports", nargs="+")
    args = ap.parse_args()
    return {"run": run, "runs": runs, "table": table, "chart": chart, "gate": gate, "waits": waits}[args.cmd](args)


if __name__ == "__main__":
    sys.exit(main())
