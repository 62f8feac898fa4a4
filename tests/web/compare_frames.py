"""Share of pixels that differ between two screenshots of the same size:
   compare_frames.py A.png B.png [THRESHOLD]
A pixel differs when a channel is off by more than THRESHOLD (default 24):
small shading differences between GL drivers are not differences."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e", "lib"))
import png  # noqa: E402


def main():
    a, b = png.read(sys.argv[1]), png.read(sys.argv[2])
    limit = int(sys.argv[3]) if len(sys.argv) > 3 else 24
    if (a.width, a.height) != (b.width, b.height):
        print(f"sizes differ: {a.width}x{a.height} and {b.width}x{b.height}: 100% differ")
        return
    differ = 0
    for y in range(a.height):
        for x in range(a.width):
            pa, pb = a.px(x, y), b.px(x, y)
            if max(abs(pa[i] - pb[i]) for i in range(3)) > limit:
                differ += 1
    print(f"{100.0 * differ / (a.width * a.height):.3f}% of {a.width}x{a.height} pixels differ")


main()
