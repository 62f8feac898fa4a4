#!/usr/bin/env python3
"""Writes the loading scene and the menu and panel templates.

Run from the repository root: python3 tools/gen_screens_assets.py
"""
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
from asset_common import asset_root, write_json

BROWN = [0.55, 0.34, 0.16, 1]
CREAM = [0.99, 0.93, 0.8, 1]
INK = [0.33, 0.2, 0.1, 1]
GREEN = [0.2, 0.5, 0.18, 1]
BLUE = [0.13, 0.34, 0.66, 1]
GOLD = [0.95, 0.66, 0.18, 1]
RED = [0.72, 0.2, 0.16, 1]
WHITE = [1, 1, 1, 1]
BOLD = "Fonts/DejaVuSans-Bold"


def rect(anchor_min=(0.5, 0.5), anchor_max=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "sizeDelta": list(size), "anchoredPosition": list(pos)}


def fill_parent(inset=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [-2 * inset, -2 * inset]}


def image(color, raycast=False, sprite=None, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    c.update(extra)
    return c


def text(value, size, color=INK, align="Center", font=BOLD, outline=None):
    c = {"type": "Text", "text": value, "fontSize": size, "alignment": align,
         "verticalAlignment": "Middle", "wrap": False, "color": color, "raycastTarget": False,
         "font": font}
    if outline:
        c["outlineColor"] = outline
        c["outlineWidth"] = 7  # still 2 px or more at 360 x 640
    return c


def label(name, value, size, color=WHITE, size_xy=(600, 120), pos=(0, 0)):
    return {"name": name, "components": [rect(size=size_xy, pos=pos), text(value, size, color)]}


def button(name, caption, color, pos, component, method, target="", size=(620, 150)):
    return {"name": name,
            "components": [rect(size=size, pos=pos), image(color, raycast=True),
                           {"type": "Button",
                            "onClick": [{"target": target, "component": component,
                                         "method": method}]}],
            "children": [{"name": "Shade",
                          "components": [rect((0, 0), (1, 0), (0, 14), (0, 7)),
                                         image([0, 0, 0, 0.18])]},
                         label("Label", caption, 60, WHITE, (size[0], size[1]))]}


def panel(name, component, title, buttons, window_height):
    """A dimmed full screen with a framed window, a title and a column of buttons."""
    top = window_height / 2 - 120
    children = [
        {"name": "Inner", "components": [fill_parent(12), image(CREAM)]},
        label("Title", title, 84, INK, (860, 140), (0, top)),
    ]
    y = top - 200
    for b in buttons:
        children.append(button(b[0], b[1], b[2], (0, y), component, b[3]))
        y -= 190
    return {"name": name,
            "components": [fill_parent(), image([0, 0, 0, 0.55], raycast=True),
                           {"type": component}],
            "children": [{"name": "Window",
                          "components": [rect(size=(900, window_height)), image(BROWN)],
                          "children": children}]}


def pause_menu():
    menu = panel("UIMenu", "UIMenu", "PAUSED", [
        ("Resume", "RESUME", GREEN, "RetureGameButton"),
        ("Settings", "SETTINGS", GOLD, "Open"),
        ("Save", "SAVE", BLUE, "SaveGameButton"),
        ("Load", "LOAD", BLUE, "LoadGameButton"),
        ("Exit", "EXIT", RED, "ExitGame")], 1250)
    # The settings button opens its panel over the menu, which stays open.
    for child in menu["children"][0]["children"]:
        if child["name"] == "Settings":
            child["components"][2]["onClick"] = [
                {"target": "Window/Settings", "component": "ScreenOpener", "method": "Open"}]
            child["components"].append({"type": "ScreenOpener", "uiName": "UISettings"})
    return menu


def settings():
    ui = panel("UISettings", "UISettings", "SETTINGS", [
        ("Music", "MUSIC: ON", GREEN, "MusicButton"),
        ("Sounds", "SOUNDS: ON", GREEN, "EffectButton"),
        ("Shake", "SHAKE: ON", GREEN, "ShakeButton"),
        ("Vibration", "VIBRATION: ON", GREEN, "HapticsButton"),
        ("Back", "BACK", BLUE, "CloseButton")], 1250)
    ui["components"][2].update({
        "musicText": "Window/Music/Label", "effectText": "Window/Sounds/Label",
        "musicImage": "Window/Music", "effectImage": "Window/Sounds",
        "shakeText": "Window/Shake/Label", "hapticsText": "Window/Vibration/Label",
        "shakeImage": "Window/Shake", "hapticsImage": "Window/Vibration"})
    return ui


# Darker button faces for the panels with a summary: white captions on them
# (and ink on gold) keep a contrast of at least 4.5:1.
DEEP_GREEN = [0.12, 0.45, 0.16, 1]
DEEP_RED = [0.7, 0.18, 0.14, 1]
DEEP_GOLD = [0.55, 0.3, 0.05, 1]


def face_button(name, caption, color, caption_color, pos, component, method, size=(640, 150)):
    b = button(name, caption, color, pos, component, method, size=size)
    b["children"][1] = label("Label", caption, 56, caption_color, size)
    return b


def row(name, caption, y):
    """One line of a summary: the name on the left, the value on the right."""
    return [{"name": name, "components": [rect(size=(720, 84), pos=(0, y)),
                                          text(caption, 48, INK, "Left")]},
            {"name": name + "Value", "components": [rect(size=(720, 84), pos=(0, y)),
                                                    text("0", 48, INK, "Right")]}]


def win_panel():
    """The end of a world: a title, what the world took and gave, what the
    next one brings, and the way on."""
    height = 1220
    children = [{"name": "Inner", "components": [fill_parent(12), image(CREAM)]},
                label("Title", "LEVEL CLEAR!", 80, INK, (860, 130), (0, height / 2 - 110))]
    y = height / 2 - 250
    for name, caption in (("Time", "Time"), ("Depth", "Depth dug"), ("Structures", "Structures built"),
                          ("Workers", "Workers"), ("Earned", "Money earned")):
        children += row(name, caption, y)
        y -= 92
    children.append({"name": "Bonus", "components": [rect(size=(820, 90), pos=(0, y - 20)),
                                                     text("", 44, DEEP_GOLD)]})
    children.append(face_button("Next", "NEXT WORLD", DEEP_GREEN, WHITE, (0, y - 180), "UIWinPanel",
                                "NextLevelButton"))
    children.append(face_button("Exit", "EXIT", DEEP_RED, WHITE, (0, y - 360), "UIWinPanel", "ExitGame"))
    return {"name": "UIWinPanel",
            "components": [fill_parent(), image([0, 0, 0, 0.55], raycast=True),
                           {"type": "UIWinPanel", "titleText": "Window/Title",
                            "timeText": "Window/TimeValue", "depthText": "Window/DepthValue",
                            "structuresText": "Window/StructuresValue",
                            "workersText": "Window/WorkersValue", "earnedText": "Window/EarnedValue",
                            "bonusText": "Window/Bonus", "nextLabel": "Window/Next/Label"}],
            "children": [{"name": "Window", "components": [rect(size=(900, height)), image(BROWN)],
                          "children": children}]}


def away_panel():
    """What the workers earned while the game was closed, and the offer to
    double it with a rewarded video."""
    height = 1000
    top = height / 2
    children = [
        {"name": "Inner", "components": [fill_parent(12), image(CREAM)]},
        label("Title", "While you were away", 66, INK, (860, 120), (0, top - 110)),
        {"name": "Coin", "components": [rect(size=(130, 130), pos=(-290, top - 280)),
                                        image(WHITE, sprite="Sprites/Coin")]},
        {"name": "Amount", "components": [rect(size=(560, 150), pos=(100, top - 280)),
                                          text("+0", 110, DEEP_GOLD, "Left")]},
        {"name": "Away", "components": [rect(size=(820, 90), pos=(0, top - 430)),
                                        text("", 46, INK)]},
        face_button("Double", "WATCH VIDEO: x2", GOLD, INK, (0, top - 610), "UIAwayPanel", "DoubleButton"),
        face_button("Collect", "COLLECT", DEEP_GREEN, WHITE, (0, top - 800), "UIAwayPanel", "CollectButton"),
    ]
    return {"name": "UIAwayPanel",
            "components": [fill_parent(), image([0, 0, 0, 0.55], raycast=True),
                           {"type": "UIAwayPanel", "amountText": "Window/Amount", "awayText": "Window/Away",
                            "doubleButton": "Window/Double", "doubleLabel": "Window/Double/Label"}],
            "children": [{"name": "Window", "components": [rect(size=(900, height)), image(BROWN)],
                          "children": children}]}


def ture_down():
    return {"name": "UITureDown",
            "components": [rect((1, 1), (1, 1), (150, 150), (-110, -330)), {"type": "UITureDown"}],
            "children": [{"name": "Button",
                          "components": [fill_parent(), image(BLUE, raycast=True, sprite="Sprites/UI/Disc"),
                                         {"type": "Button",
                                          "onClick": [{"target": "", "component": "UITureDown",
                                                       "method": "TureDownButton"}]}],
                          "children": [label("Label", "DOWN", 36, WHITE, (150, 150))]}]}


def feedback_text(name, anchor, size, pos, font_size, align="Center", wrap=False):
    t = text("", font_size, WHITE, align, outline=[0.2, 0.12, 0.06, 1])
    t["wrap"] = wrap
    return {"name": name, "components": [rect(anchor, anchor, size, pos), t]}


def hud():
    bar = {"components": [image(WHITE)]}
    return {"name": "UIHud",
            "components": [{"type": "Canvas", "referenceResolution": [1080, 1920],
                            "sortingOrder": -10},
                           {"type": "UIFeedback", "moneyGain": "MoneyGain", "hint": "Hint",
                            "toast": "Toast", "toastPlate": "ToastPlate",
                            "blocksLeft": "BlocksLeft"}],
            "children": [
                # Beside the money counter (top left) and the next step
                # (bottom middle).
                feedback_text("MoneyGain", (0, 1), (320, 80), (332, -228), 54, "Left"),
                feedback_text("Hint", (0.5, 0), (760, 130), (0, 250), 46, wrap=True),
                # The cues: a banner just under the miner (whom the camera
                # keeps a little below the middle), clear of the elevator's
                # gantry and the pads' counts above him and of the hint
                # under it; on a plate, over whatever the ground is there.
                {"name": "ToastPlate", "components": [rect((0.5, 0.5), (0.5, 0.5), (860, 130), (0, -480)),
                                                      image([0.12, 0.08, 0.04, 0.0])]},
                feedback_text("Toast", (0.5, 0.5), (860, 130), (0, -480), 84),
                # Under the money counter: what is left of the pit's layer.
                feedback_text("BlocksLeft", (0, 1), (560, 70), (320, -330), 44, "Left"),
                {"name": "PauseButton",
                 "components": [rect((1, 1), (1, 1), (150, 150), (-110, -150)),
                                image(GOLD, raycast=True, sprite="Sprites/UI/Disc"),
                                {"type": "Button",
                                 "onClick": [{"target": "PauseButton", "component": "ScreenOpener",
                                              "method": "Open"}]},
                                {"type": "ScreenOpener", "uiName": "UIMenu"},
                                {"type": "UIPauseKey"}],
                 "children": [dict(bar, name="Left", components=[rect(size=(26, 70), pos=(-22, 0)), image(WHITE)]),
                              dict(bar, name="Right", components=[rect(size=(26, 70), pos=(22, 0)), image(WHITE)])]},
                {"prefab": "Prefabs/Uis/UITureDown", "name": "UITureDown"},
                # The round's bonus, under the money counter; empty in round 1.
                {"name": "RoundBonus",
                 "components": [rect((0, 1), (0, 1), (620, 70), (340, -300)),
                                text("", 40, [1.0, 0.86, 0.3, 1], "Left", outline=[0.2, 0.12, 0.06, 1]),
                                {"type": "UIRoundBonus"}]},
            ]}


def pass_effect():
    def burst(name, color, angle, speed):
        return {"name": name, "components": [
            {"type": "ParticleEmitter", "burstCount": 60, "duration": 2.5, "lifetime": 2.2,
             "speed": speed, "speedSpread": 2.5, "size": 0.12, "sizeSpread": 0.05,
             "color": color, "gravity": 0.35, "spreadAngle": angle, "shape": "Cube"}]}
    return {"name": "PassEffect", "children": [
        burst("Gold", [1.0, 0.8, 0.2, 1], 70, 5.5),
        burst("Green", [0.4, 0.85, 0.35, 1], 55, 4.5),
        burst("Red", [0.95, 0.35, 0.3, 1], 40, 6.0)]}


def loading_scene():
    return {"objects": [
        {"name": "UILoading",
         "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]},
                        {"type": "UIInitialScene"}],
         "children": [
             {"name": "Sky", "components": [fill_parent(), image([0.55, 0.78, 0.95, 1])]},
             {"name": "Ground", "components": [rect((0, 0), (1, 0.45), (0, 0), (0, 0), (0.5, 0)),
                                              image([0.47, 0.33, 0.2, 1])]},
             {"name": "Layer1", "components": [rect((0, 0.3), (1, 0.34), (0, 0)),
                                              image([0.6, 0.44, 0.27, 1])]},
             {"name": "Layer2", "components": [rect((0, 0.16), (1, 0.2), (0, 0)),
                                              image([0.38, 0.26, 0.16, 1])]},
             {"name": "Sun", "components": [rect((1, 1), (1, 1), (260, 260), (-190, -230)),
                                           image([1, 0.86, 0.35, 1], sprite="Sprites/UI/Disc")]},
             {"name": "Coin", "components": [rect(size=(220, 220), pos=(0, 380)),
                                            image(WHITE, sprite="Sprites/Coin")]},
             {"name": "Title", "components": [rect(size=(1000, 200), pos=(0, 130)),
                                             text("QUARRY", 150, WHITE, outline=[0.33, 0.2, 0.1, 1])]},
             {"name": "Bar", "components": [rect(size=(760, 70), pos=(0, -420)), image(BROWN)],
              "children": [
                  {"name": "Back", "components": [fill_parent(8), image([0.3, 0.2, 0.12, 1])]},
                  {"name": "Fill", "components": [fill_parent(8),
                                                  image(GOLD, fillAmount=0)]}]},
             {"name": "Percent", "components": [rect(size=(600, 110), pos=(0, -530)),
                                               text("0%", 72, WHITE, outline=[0.33, 0.2, 0.1, 1]),
                                               {"type": "LoadingProgress", "bar": "UILoading/Bar/Fill"}]},
             {"name": "Hint", "components": [rect(size=(900, 80), pos=(0, -640)),
                                            text("Loading the pit...", 44, CREAM)]},
         ]},
        {"name": "GameInit", "components": [{"type": "GameInit"}]},
        {"name": "AdsManager", "components": [{"type": "AdsManager"}]},
    ]}


def main():
    root, uis = asset_root(sys.argv[1] if len(sys.argv) > 1 else None), "Prefabs/Uis/"
    write_json(root, uis + "UIMenu.json", pause_menu())
    write_json(root, uis + "UISettings.json", settings())
    write_json(root, uis + "UIGameStart.json", panel("UIGameStart", "UIGameStart", "READY TO DIG?", [
        ("Start", "START", GREEN, "StartGameButton")], 520))
    write_json(root, uis + "UIGameOver.json", panel("UIGameOver", "UIGameOver", "GAME OVER", [
        ("Continue", "CONTINUE", GREEN, "ContinueGameButton"),
        ("Exit", "EXIT", RED, "ExitGame")], 700))
    write_json(root, uis + "UIWinPanel.json", win_panel())
    write_json(root, uis + "UIAwayPanel.json", away_panel())
    write_json(root, uis + "UITureDown.json", ture_down())
    write_json(root, uis + "UIHud.json", hud())
    write_json(root, uis + "Effects/PassEffect.json", pass_effect())
    write_json(root, "Scenes/Loading.json", loading_scene())


if __name__ == "__main__":
    main()
