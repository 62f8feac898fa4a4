#!/usr/bin/env python3
"""Writes the application icon under assets/Icons/ in every size the desktop
asks for: a terraced open pit under a blue sky with a gold nugget at the
bottom, on a rounded square. Each size is drawn from the same shapes with 4x4
supersampling, so small sizes stay crisp. Run from anywhere:

    python3 tools/gen_icons.py [asset-root]
"""
import sys

from asset_common import asset_root, write_png

SIZES = [16, 24, 32, 48, 64, 128, 256]
SS = 4  # samples per pixel along each axis

SKY_TOP = (86, 170, 230)
SKY_LOW = (170, 214, 240)
GRASS = (92, 168, 70)
# Terraces from the rim down: each step is narrower and darker.
STRATA = [(196, 142, 84), (170, 112, 64), (140, 88, 52), (112, 68, 42), (84, 50, 34)]
GOLD = (250, 200, 60)
GOLD_RIM = (190, 130, 20)


def inside_rounded_square(x, y, radius=0.2):
    # Unit square [0,1]^2 with rounded corners.
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def colour_at(x, y):
    """Colour of the icon at (x, y), both in [0, 1], y down; None is clear."""
    if not inside_rounded_square(x, y):
        return None
    rim = 0.42
    if y < rim:
        t = y / rim
        return tuple(int(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_LOW))
    # The nugget sits on the pit floor.
    nx, ny = 0.5, 0.84
    d = ((x - nx) / 0.09) ** 2 + ((y - ny) / 0.065) ** 2
    if d <= 1.0:
        return GOLD if d < 0.55 else GOLD_RIM
    step = 0.1
    earth = (150, 104, 62)
    for i, colour in enumerate(STRATA):
        top = rim + i * step
        half = 0.44 - i * 0.075  # the pit narrows by one terrace per band
        if y < top + step or i == len(STRATA) - 1:
            if abs(x - 0.5) > half:
                return GRASS if y < rim + 0.04 else earth
            if y < top + 0.025:  # the lit edge of each terrace
                return tuple(min(255, c + 40) for c in colour)
            return colour
    return earth


def render(size):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at((px + (sx + 0.5) / SS) / size, (py + (sy + 0.5) / SS) / size)
                    if c is not None:
                        hits += 1
                        for k in range(3):
                            acc[k] += c[k]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(a / hits) for a in acc) + (round(255 * hits / (SS * SS)),))
        rows.append(row)
    return rows


def main():
    root = asset_root(sys.argv[1] if len(sys.argv) > 1 else None)
    for size in SIZES:
        write_png(root, f"Icons/quarry-{size}.png", size, size, render(size))
    print("wrote", len(SIZES), "icons under", root)


if __name__ == "__main__":
    main()
