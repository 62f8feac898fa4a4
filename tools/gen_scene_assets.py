#!/usr/bin/env python3
"""Writes the game scene (Scenes/Game.json) and the scene list
(Scenes/scenes.json); the loading scene is written by gen_screens_assets.py.

    python3 tools/gen_scene_assets.py [asset-root]

The game scene nests the first world; WorldSelect on the level root swaps in
the world of the saved game before any level starts. Standard library only.
"""
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
from asset_common import asset_root, write_json

SKY = [0.55, 0.78, 0.95, 1]
FIRST_MINE = "Level/Level1/Mine1"


def game_scene():
    return {"objects": [
        # The start-up, then the save: it loads the saved game into the scene.
        {"name": "GameStart", "components": [
            {"type": "UiInIt"}, {"type": "GameSave", "level": FIRST_MINE, "player": "Player"}]},
        {"name": "UICanvas", "components": [
            {"type": "Canvas", "referenceResolution": [1080, 1920]},
            {"type": "AudioSource", "loop": True, "playOnAwake": False}]},
        {"name": "Level", "components": [{"type": "WorldSelect"}],
         "children": [{"prefab": "Prefabs/Levels/Level1"}]},
        {"prefab": "Prefabs/Uis/UIDisplay", "name": "UIDisplay"},
        {"prefab": "Prefabs/Uis/UIHud", "name": "UIHud"},
        {"prefab": "Prefabs/Uis/TopViewMode", "name": "TopViewMode",
         "components": [{"type": "TopViewMode", "curLevel": FIRST_MINE, "normalAngle": [60, 0, 0],
                         "topViewAngle": [45, -45, 0]}]},
        {"prefab": "Prefabs/Effect/Arrow", "name": "TutorialArrow",
         "components": [{"type": "TutorialArrow", "player": "Player", "curLevel": FIRST_MINE}]},
        {"prefab": "Prefabs/Uis/UIBlack", "name": "UIBlackCanvas"},
        {"prefab": "Prefabs/Player/Player", "name": "Player", "position": [0, 0, -3]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -3.8], "rotation": [60, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 52, "backgroundColor": SKY},
                        {"type": "CameraMove", "pitLean": 0.5, "maxLean": 2.0},
                        # The picture opens from black in a soft circle on every load.
                        {"type": "BlackScreenSpread", "shader": "Shaders/ScreenCircle", "radius": 0,
                         "center": [0.5, 0.5], "useEdgeBlur": True, "blur": 10}]},
        {"name": "Sun", "rotation": [52, -35, 0],
         "components": [{"type": "Light", "color": [1.0, 0.9, 0.74, 1], "intensity": 1.05,
                         "ambientColor": [0.62, 0.56, 0.5, 1], "ambientIntensity": 0.62}]},
    ]}


def main(argv):
    root = asset_root(argv[0] if argv else None)
    write_json(root, "Scenes/Game.json", game_scene())
    write_json(root, "Scenes/scenes.json", ["Loading", "Game"])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
