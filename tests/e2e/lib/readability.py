"""Checks of a frame's texts and buttons against its screenshot, from the
boxes the game writes with --ui-boxes (screen pixels, origin top left)."""
import png

# Font size floor, in pixels of a 1920-pixel-tall portrait screen.
MIN_PX_AT_1920 = 24.0
MIN_CONTRAST = 4.5
MIN_BUTTON_GAP = 8.0


def luminance(rgb):
    def lin(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(float(v)) for v in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    hi, lo = max(la, lb), min(la, lb)
    return (hi + 0.05) / (lo + 0.05)


def visible_texts(boxes):
    """Texts a player can read in this frame: drawn in full, not under a
    panel, their middle on the screen (a label half past the edge is
    scenery going by)."""
    w, h = boxes["screen"]
    out = []
    for t in boxes["texts"]:
        x, y, bw, bh = t["box"]
        if t["covered"] or t["color"][3] < 0.95 or not t["text"].strip():
            continue
        # The banner stands in for an ad network's own view, whose look is
        # the network's, not the game's.
        if t["path"].startswith("AdsOverlay/"):
            continue
        cx, cy = x + bw / 2, y + bh / 2
        if not (0 <= cx < w and 0 <= cy < h) or bw < 1 or bh < 1:
            continue
        out.append(t)
    return out


def measure_contrast(img, t):
    """The contrast between the text's colour and what lies just beyond the
    edges of its glyphs (an outline, a plate or the scene), a few pixels out
    so that the anti-aliased edge itself does not count: the lower quartile
    over the edges (a quarter of a text's edge on a poor ground fails it),
    or None when no glyph of its colour is found."""
    fill = [round(c * 255) for c in t["color"][:3]]
    x, y, bw, bh = t["box"]
    scale = img.height / 1920.0 if img.height > img.width else img.width / 1920.0
    d = max(2, round(3 * scale))
    x0, y0 = max(0, int(x) - d - 2), max(0, int(y) - d - 2)
    x1, y1 = min(img.width - 1, int(x + bw) + d + 2), min(img.height - 1, int(y + bh) + d + 2)

    def is_fill(px, py):
        r, g, b = img.px(px, py)
        return abs(r - fill[0]) < 40 and abs(g - fill[1]) < 40 and abs(b - fill[2]) < 40

    glyph, inside, samples = 0, 0, []
    for py in range(max(0, int(y)), min(img.height, int(y + bh) + 1)):
        for px in range(max(0, int(x)), min(img.width, int(x + bw) + 1)):
            inside += 1
            if not is_fill(px, py):
                continue
            glyph += 1
            # Edges only: the next pixel that way is no longer the glyph's.
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if not (x0 <= px + dx <= x1 and y0 <= py + dy <= y1) or is_fill(px + dx, py + dy):
                    continue
                qx, qy = px + dx * d, py + dy * d
                if x0 <= qx <= x1 and y0 <= qy <= y1 and not is_fill(qx, qy):
                    samples.append(contrast(fill, img.px(qx, qy)))
    if glyph == 0:
        return None
    if glyph > 0.8 * inside or not samples:
        return 1.0  # the colour of the text fills its box: nothing sets it apart
    samples.sort()
    return samples[len(samples) // 4]


def check_texts(name, img, boxes, problems, least):
    """Size and contrast of every visible text; the smallest figures go to
    `least` ({"px": (value, where), "contrast": (value, where)})."""
    w, h = boxes["screen"]
    per_1920 = 1920.0 / max(w, h) if w > h else 1920.0 / h
    texts = visible_texts(boxes)
    for t in texts:
        where = f"{name}: {t['path']} {t['text']!r}"
        px = t["px"] * per_1920
        if px < MIN_PX_AT_1920 - 0.5:
            problems.append(f"{where} is {px:.1f} px at 1920 (< {MIN_PX_AT_1920})")
        if px < least["px"][0]:
            least["px"] = (px, where)
        c = measure_contrast(img, t)
        if c is None:
            problems.append(f"{where}: none of its glyphs is to be seen (hidden?)")
            continue
        if c < MIN_CONTRAST:
            problems.append(f"{where}: contrast {c:.2f}:1 (< {MIN_CONTRAST})")
        if c < least["contrast"][0]:
            least["contrast"] = (c, where)
    # No text drawn across another (a caption across its number). Two labels
    # of one kind (two workers standing together) may meet.
    for i, a in enumerate(texts):
        for b in texts[i + 1:]:
            if a["path"] == b["path"]:
                continue
            ax, ay, aw, ah = a["box"]
            bx, by, bw2, bh2 = b["box"]
            ox = min(ax + aw, bx + bw2) - max(ax, bx)
            oy = min(ay + ah, by + bh2) - max(ay, by)
            if ox > 2 and oy > 2:
                problems.append(f"{name}: {a['path']} {a['text']!r} overlaps "
                                f"{b['path']} {b['text']!r}")


def check_buttons(name, boxes, problems):
    """No two buttons on the screen overlap or sit closer than the gap."""
    buttons = boxes["buttons"]
    for i, a in enumerate(buttons):
        for b in buttons[i + 1:]:
            ax, ay, aw, ah = a["box"]
            bx, by, bw, bh = b["box"]
            gx = max(bx - (ax + aw), ax - (bx + bw))
            gy = max(by - (ay + ah), ay - (by + bh))
            gap = max(gx, gy)  # negative on both axes: they overlap
            if gap < MIN_BUTTON_GAP - 0.01:
                problems.append(f"{name}: {a['path']} and {b['path']} are {gap:.1f} px apart")
