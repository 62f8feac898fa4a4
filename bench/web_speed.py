#!/usr/bin/env python3
"""A busy frame on the web build (node) against the desktop's, in one run.

    bench/web_speed.py [--native build/quarry] [--node build-web/quarry-node]
                       [--busy build/bench_busy_scene] [--rounds 3]

The busy scene is bench_busy_scene's save (both mines open, 15 workers
digging and delivering). Each program plays it headless at a fixed 1/60 s
step for a short and a long stretch of game time; the difference between the
two is the cost of the extra frames alone, without the start (loading, the
wasm compile). Time is the CPU time the process used (its threads included),
which a busy machine disturbs less than the clock on the wall. Rounds take
turns between the two programs; the ratio is of the medians. No --profile:
its clock reads cost a wasm program far more than a native one.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(cmd, env):
    start = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(cmd)} failed:\n{err}")
    return usage.ru_utime + usage.ru_stime, time.monotonic() - start


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser()
    ap.add_argument("--native", default=os.path.join(root, "build", "quarry"))
    ap.add_argument("--node", default=os.path.join(root, "build-web", "quarry-node"))
    ap.add_argument("--busy", default=os.path.join(root, "build", "bench_busy_scene"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--short", type=float, default=20.0, help="game seconds")
    ap.add_argument("--long", type=float, default=80.0, help="game seconds")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="quarry-web-speed-")
    try:
        env = dict(os.environ, QUARRY_ASSETS=os.path.join(root, "assets"),
                   XDG_STATE_HOME=os.path.join(work, "state"))
        save = os.path.join(work, "save")
        subprocess.run([a.busy, "--write-save", save], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        sides = {"native": a.native, "web": a.node}
        frames = (a.long - a.short) * 60.0
        per_frame = {side: [] for side in sides}
        for r in range(a.rounds):
            order = list(sides) if r % 2 == 0 else list(reversed(sides))
            for side in order:
                cpu = {}
                for seconds in (a.short, a.long):
                    data = os.path.join(work, f"{side}-{r}-{seconds:g}")
                    shutil.copytree(save, data)
                    cpu[seconds], wall = run([sides[side], "--headless", "--seed", "1", "--dt", "1/60",
                                              "--game-time", f"{seconds:g}", "--data-dir", data], env)
                ms = (cpu[a.long] - cpu[a.short]) * 1000.0 / frames
                per_frame[side].append(ms)
                print(f"round {r + 1} {side:6}: {ms:.3f} ms a frame "
                      f"({cpu[a.short]:.2f} s / {cpu[a.long]:.2f} s of CPU)", flush=True)
        n = statistics.median(per_frame["native"])
        w = statistics.median(per_frame["web"])
        print(f"busy frame (15 workers, median of {a.rounds}): native {n:.3f} ms, "
              f"wasm/node {w:.3f} ms, ratio {w / n:.2f}x")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
