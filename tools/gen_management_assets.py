#!/usr/bin/env python3
"""Writes the top view (its panel, picking trigger and entry button), the
level's pit camera, the worker spawn and level-up effects, the guide arrow
and their materials.

    python3 tools/gen_management_assets.py [asset-root]

Standard library only; run it again after changing the tables below.
"""
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
from asset_common import asset_root, write_json

FONT = "Fonts/DejaVuSans-Bold"
BROWN = [0.33, 0.2, 0.1, 1]
CREAM = [0.99, 0.93, 0.8, 1]


# ---------------------------------------------------------------- UI bits --

def rect(anchor, pos, size, pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor),
            "anchorMax": list(anchor_max or anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [-inset, -inset]}


def text(name, value, size, component_rect, colour=BROWN, align="Center", valign="Middle"):
    return {"name": name, "components": [
        component_rect,
        {"type": "Text", "text": value, "fontSize": size, "alignment": align,
         "verticalAlignment": valign, "wrap": False, "color": colour,
         "raycastTarget": False, "font": FONT}]}


def button(name, method, anchor, pos, size, colour, children):
    return {"name": name, "components": [
        rect(anchor, pos, size),
        {"type": "Image", "color": colour, "raycastTarget": True},
        {"type": "Button", "onClick": [{"target": "", "component": "TopViewMode",
                                        "method": method}]}],
        "children": children}


# Buttons keep 36 UI units apart: 8 px or more on every screen size.
def small_button(name, label, method, x):
    return button(name, method, (0.5, 0), (x, 260), (220, 120), [0.55, 0.34, 0.16, 1],
                  [text("Label", label, 40, stretch(), colour=CREAM)])


# The panel sits above the bottom strip, which the advertising banner takes.
def panel():
    hire = button("Hire", "BuyWorker", (0.5, 0), (-255, 510), (470, 250),
                  [0.17, 0.4, 0.15, 1], [
                      text("WorkerNum", "Workers: 0/5\nHire a worker", 42,
                           rect((0.5, 1), (0, -95), (460, 170)), colour=CREAM),
                      text("Price", "0", 46, rect((0.5, 0), (0, 36), (460, 60)),
                           colour=[1, 0.86, 0.3, 1]),
                  ])
    level_up = button("LevelUp", "WorkerLevelUpButton", (0.5, 0), (255, 510), (470, 250),
                      [0.16, 0.34, 0.64, 1], [
                          text("WorkerInfo", "Hire a worker first", 38,
                               rect((0.5, 1), (0, -95), (460, 170)), colour=CREAM,
                               align="Left"),
                          text("Price", "0", 46, rect((0.5, 0), (0, 36), (460, 60)),
                               colour=[1, 0.86, 0.3, 1]),
                      ])
    bar = {"name": "Bar", "components": [
        rect((0.5, 0), (0, 450), (1060, 560), pivot=(0.5, 0.5)),
        {"type": "Image", "color": [0.99, 0.93, 0.8, 0.92], "raycastTarget": False}]}
    return {"name": "Panel", "active": False, "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "sortingOrder": 5}],
        "children": [
            bar,
            text("Title", "WORKERS", 52, rect((0.5, 0), (0, 685), (700, 70))),
            hire, level_up,
            small_button("Switch", "FOLLOW", "WorkerSwitchButton", -384),
            small_button("Cancel", "STOP", "CancelFollow", -128),
            small_button("Camera", "CAMERA", "CameraSwitch", 128),
            button("Exit", "ExitTopViewMode", (0.5, 0), (384, 260), (220, 120),
                   [0.72, 0.2, 0.16, 1], [text("Label", "EXIT", 40, stretch(), colour=CREAM)]),
        ]}


def entry():
    enter = button("TopViewButton", "EnterButton", (1, 1), (-110, -510), (150, 150),
                   [0.16, 0.34, 0.64, 1],
                   [text("Label", "TOP\nVIEW", 34, stretch(), colour=CREAM)])
    enter["components"][1]["sprite"] = "Sprites/UI/Disc"
    return {"name": "Entry", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "sortingOrder": 5}],
        "children": [
            # In the column of round buttons under the pause and DOWN buttons,
            # clear of the scenery in the middle of the screen.
            enter,
        ]}


def top_view_mode():
    base = "Panel/"
    return {"name": "TopViewMode", "components": [
        {"type": "TopViewMode",
         "spwanEffect": {"asset": "Prefabs/Effect/WorkerSpawn"},
         "levelUpEffect": {"asset": "Prefabs/Effect/WorkerLevelUp"},
         "workerNumText": base + "Hire/WorkerNum",
         "addWorkerPriceText": base + "Hire/Price",
         "workerInfoText": base + "LevelUp/WorkerInfo",
         "levelUpPriceText": base + "LevelUp/Price",
         "selectCollider": "SelectCollider"}],
        "children": [
            panel(),
            {"name": "SelectCollider", "components": [
                {"type": "SphereCollider", "isTrigger": True, "radius": 0.6},
                {"type": "SelectCollider"}]},
            entry(),
        ]}


# ---------------------------------------------------------------- effects --

def burst(name, colour, count, speed):
    return {"name": name, "position": [0, 0.8, 0], "components": [
        {"type": "ParticleEmitter", "burstCount": count, "duration": 0.6, "lifetime": 0.8,
         "speed": speed, "speedSpread": 0.6, "size": 0.09, "sizeSpread": 0.04,
         "color": colour, "gravity": 0.4, "spreadAngle": 70, "shape": 1}]}


def box(name, pos, scale, material, rot=None):
    o = {"name": name, "position": list(pos), "scale": list(scale), "components": [
        {"type": "MeshRenderer", "mesh": "Cube", "castShadows": False,
         "sharedMaterials": [material]}]}
    if rot:
        o["rotation"] = list(rot)
    return o


def arrow():
    mat = "MaterIals/Effect/Arrow"
    # A downward arrow: a shaft over a tip of two slanted bars.
    model = {"name": "Model", "position": [0, 2.2, 0], "children": [
        box("Shaft", (0, 0.45, 0), (0.22, 0.7, 0.22), mat),
        box("Left", (-0.14, 0.02, 0), (0.16, 0.5, 0.16), mat, rot=(0, 0, 45)),
        box("Right", (0.14, 0.02, 0), (0.16, 0.5, 0.16), mat, rot=(0, 0, -45)),
    ]}
    return {"name": "TutorialArrow", "position": [0, 1, 0],
            "components": [{"type": "TutorialArrow"}], "children": [model]}


def pit_camera():
    # The view of the pit floor while a followed worker digs in it.
    return {"name": "PitCamera", "tag": "Untagged", "position": [0, 6.5, -6.5],
            "rotation": [52, 0, 0], "components": [
                {"type": "Camera", "enabled": False, "fieldOfView": 52,
                 "backgroundColor": [0.55, 0.78, 0.95, 1]}]}


def main(argv):
    root = asset_root(argv[1] if len(argv) > 1 else None)
    write_json(root, "Prefabs/Uis/TopViewMode.json", top_view_mode())
    write_json(root, "Prefabs/Effect/WorkerSpawn.json",
               burst("WorkerSpawn", [1, 0.92, 0.45, 1], 24, 2.2))
    write_json(root, "Prefabs/Effect/WorkerLevelUp.json",
               burst("WorkerLevelUp", [0.45, 0.85, 1, 1], 30, 2.8))
    write_json(root, "Prefabs/Effect/Arrow.json", arrow())
    write_json(root, "Prefabs/Levels/PitCamera.json", pit_camera())
    write_json(root, "MaterIals/Effect/Arrow.json",
               {"shader": "Unlit", "color": [1.0, 0.78, 0.12, 1.0]})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
