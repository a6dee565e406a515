#!/usr/bin/env python3
"""Lays out the level's /Canvas and /HUDCanvas in assets/scenes/NewZembrova.scene.

Only looks change here: rect transforms, sprites, colours, image types, text
sizes, styles and alignment, canvas scaling, and one decorative card under
each panel. Names, paths, components and references stay as they are (the
game, the tests and the console scripts find them by path). Run it after
editing the tables below and commit the scene with it.
Layout: canvas units on a 1080 shorter side (ScaleWithShorterSide), the same
units as the menu; HUD controls hug the corners with a 60-unit margin so a
21:9 phone's notch keeps clear, panels are centred cards that fit a
1080-wide portrait window.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

SCENE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes", "NewZembrova.scene")

# The menu's palette, so both scenes share one card style; the level's
# shade is lighter, as it lies over play rather than over the menu's hills.
from ui_palette import BACKDROP, BLUE, CARD, CARD_EDGE, CLEAR, GOLD, GREEN, GREY, ORANGE, RED, WHITE  # noqa: E402
SHADE = [0, 0, 0, 0.45]
CANVAS = {"scaleMode": "ScaleWithShorterSide", "referenceResolution": [1920, 1080]}


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


STRETCH = rect((0, 0), (0, 0), (0, 0), (1, 1))


FILL_H = {"Image.type": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0}


def img(color, sprite=None, **extra):
    # "Image.type": the component's own "type" key hides the image's.
    d = {"color": color}
    if sprite:
        d["sprite"] = sprite
        if sprite in ("UICard", "UIButton"):
            d["Image.type"] = "Sliced"
    d.update(extra)
    return d


def txt(size, bold=True, align="MiddleCenter", color=WHITE):
    return {"fontSize": size, "fontStyle": "Bold" if bold else "Normal", "alignment": align, "color": color}


# path: (rect, image fields, text fields); None leaves that component alone.
LOOK = {}


def look(path, r=None, i=None, t=None):
    LOOK[path] = (r, i, t)


def round_button(path, pos, size, color, font, amin=(1, 0), sprite="UICircle"):
    look(path, rect(pos, (size, size) if isinstance(size, int) else size, amin), img(color, sprite))
    look(path + "/Label", STRETCH, None, txt(font))


# ---- HUD: stick bottom-left, actions bottom-right, counters top-left, pause and map top-right
G = "/Canvas/GamePlayPanel"
look(G + "/TouchField", rect((0, 0), (0, 0), (0.5, 0), (1, 1)), img(CLEAR))
look(G + "/Joystick", rect((260, 260), (320, 320), (0, 0)), img([1, 1, 1, 0.22], "UICircle"))
look(G + "/Joystick/Handle", rect((0, 0), (140, 140)), img([1, 1, 1, 0.8], "UICircle"))
round_button(G + "/AttackBtn", (-230, 230), 230, [0.80, 0.25, 0.22, 0.92], 44)
round_button(G + "/SpecialAttackBtn", (-480, 190), 160, [0.96, 0.55, 0.15, 0.92], 32)
look(G + "/SpecialAttackBtn/Refill", rect((0, 0), (196, 196)),
     img(GOLD, "UIRing", **{"Image.type": "Filled", "fillMethod": "Radial360"}))
round_button(G + "/SprintBtn", (-230, 480), 160, [0.20, 0.52, 0.86, 0.92], 32)
# Solid, so it keeps its own colour over grass, snow or sky.
round_button(G + "/PauseBtn", (-130, -120), (140, 140), [0.22, 0.25, 0.31, 0.92], 56, (1, 1), "UIButton")
look(G + "/TimerText", rect((0, -80), (420, 110), (0.5, 1)), None, txt(72))
# The counters sit right of their pictures: a paw for the animals left, a coin.
look(G + "/EnemyText", rect((160, -80), (360, 90), (0, 1), pivot=(0, 0.5)), None, txt(56, align="MiddleLeft"))
look(G + "/CoinsText", rect((160, -165), (360, 70), (0, 1), pivot=(0, 0.5)), None, txt(46, align="MiddleLeft", color=GOLD))
look(G + "/HealthBar", rect((80, -230), (420, 34), (0, 1), pivot=(0, 0.5)),
     img([0.86, 0.22, 0.20, 1], **FILL_H))
look(G + "/ShieldBar", rect((80, -280), (420, 34), (0, 1), pivot=(0, 0.5)),
     img([0.25, 0.55, 0.95, 1], **FILL_H))
look("/HUDCanvas/Minimap", rect((-190, -360), (260, 260), (1, 1)), img([0.05, 0.11, 0.08, 0.55], "UICircle"))
look("/HUDCanvas/Minimap/Frame", STRETCH, img([1, 1, 1, 0.75], "UIRing"))
look("/HUDCanvas/Minimap/PlayerArrow", rect((0, 0), (40, 40)), img(WHITE, "MapPlayer"))


# ---- panels: dimmed backdrop (the panel's own image), a card, a title, big buttons
def panel(name, card_h, title_y, texts, buttons):
    p = "/Canvas/" + name
    look(p, None, img(BACKDROP))
    look(p + "/Title", rect((0, title_y), (900, 110)), None, txt(68, color=GOLD))
    for child, y, size, color in texts:
        look(p + "/" + child, rect((0, y), (880, size + 24)), None, txt(size, color=color))
    for child, pos, size, color, font in buttons:
        look(p + "/" + child, rect(pos, size), img(color, "UIButton"))
        look(p + "/" + child + "/Label", STRETCH, None, txt(font))
    return p, card_h


ROW = -290
CARDS = [
    panel("CompletePanel", 800, 310, [("CGameMode", 210, 36, WHITE), ("CLevelNo", 155, 36, WHITE),
                                      ("CoinsAmount", 40, 72, GOLD)],
          [("MenuBtn", (-320, ROW), (290, 140), GREY, 40), ("RestartBtn", (0, ROW), (290, 140), ORANGE, 40),
           ("NextBtn", (320, ROW), (290, 140), GREEN, 40)]),
    panel("FailPanel", 800, 310, [("FGameMode", 210, 36, WHITE), ("FLevelNo", 155, 36, WHITE)],
          [("RespawnBtn", (0, -60), (560, 150), GREEN, 48), ("MenuBtn", (-190, ROW), (340, 140), GREY, 40),
           ("RestartBtn", (190, ROW), (340, 140), ORANGE, 40)]),
    panel("PausePanel", 800, 310, [("PGameMode", 210, 36, WHITE), ("PLevelNo", 155, 36, WHITE)],
          [("ResumeBtn", (0, -120), (480, 140), GREEN, 48), ("MenuBtn", (-230, ROW), (420, 140), GREY, 40),
           ("RestartBtn", (230, ROW), (420, 140), ORANGE, 40)]),
    panel("InstructionsPanel", 800, 310, [],
          [("PlayBtn", (0, -280), (480, 150), GREEN, 56)]),
]
# The level's pay, left-aligned right of its coin so the pair stays near the middle.
look("/Canvas/CompletePanel/CoinsAmount", rect((120, 40), (360, 96)), None, txt(72, align="MiddleLeft", color=GOLD))
look("/Canvas/InstructionsPanel/InstructionsText", rect((0, 40), (880, 380)), None, txt(38, bold=False))
look("/Canvas/PausePanel/AutoAttackToggle", rect((0, 40), (480, 110)), img(GREY, "UIButton"))
look("/Canvas/PausePanel/AutoAttackToggle/Checkmark", rect((-170, 0), (64, 64)), img(GOLD, "UICircle"))
look("/Canvas/PausePanel/AutoAttackToggle/Label", rect((40, 0), (340, 90)), None, txt(40))
for hint in ("JoystickHint", "SprintHint", "AttackHint", "SpecialAttackHint"):
    p = "/Canvas/GuidePanel/" + hint
    look(p, rect((0, 60), (820, 380)), img(CARD, "UICard"))
    look(p + "/Text", rect((0, 60), (740, 200)), None, txt(38, bold=False))
    look(p + "/CloseBtn", rect((0, -110), (320, 120)), img(GREEN, "UIButton"))
    look(p + "/CloseBtn/Label", STRETCH, None, txt(44))
for p in ("/Canvas/AdLoadingPanel/Text", "/Canvas/NoInternetPanel/Text"):
    look(p, rect((0, -100), (900, 80), (0.5, 1)), None, txt(44))
look("/Canvas/FPSCounter", rect((80, -330), (240, 50), (0, 1), pivot=(0, 0.5)), None, txt(28, False, "MiddleLeft"))


def decor(name, r, i):
    """A picture that only decorates: a rect transform and an image that takes no pointer."""
    c = {"type": "Image", "raycastTarget": False}
    c.update(i)
    return {"name": name, "components": [dict({"type": "RectTransform"}, **r), c]}


# Decorations drawn under a control: (name, rect, image), as siblings just before it.
UNDER = {
    G + "/HealthBar": decor("HealthTrack", rect((76, -230), (428, 42), (0, 1), pivot=(0, 0.5)), img(SHADE, "UIButton")),
    G + "/ShieldBar": decor("ShieldTrack", rect((76, -280), (428, 42), (0, 1), pivot=(0, 0.5)), img(SHADE, "UIButton")),
}
# Decorations drawn inside a control, as its first children.
INSIDE = {
    G + "/EnemyText": decor("Icon", rect((-46, 0), (72, 72), (0, 0.5)), img(WHITE, "UIPaw")),
    G + "/CoinsText": decor("Icon", rect((-46, 0), (58, 58), (0, 0.5)), img(GOLD, "UICircle")),
    "/Canvas/CompletePanel/CoinsAmount": decor("Icon", rect((-50, 0), (76, 76), (0, 0.5)), img(GOLD, "UICircle")),
    # The toggle's box, where its check shows when on: without it the toggle reads as a button.
    "/Canvas/PausePanel/AutoAttackToggle": decor("Box", rect((-170, 0), (80, 80)), img([1, 1, 1, 0.85], "UIRing")),
}


def card_node(w, h):
    def comp(t, **f):
        c = {"type": t}
        c.update(f)
        return c
    face = {"name": "Face", "components": [
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[6, 6], sizeDelta=[-12, -12],
             pivot=[0, 0]),
        comp("Image", color=CARD, sprite="UICard", raycastTarget=False, **{"Image.type": "Sliced"})]}
    return {"name": "Card", "components": [
        comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, 0],
             sizeDelta=[w + 12, h + 12]),
        comp("Image", color=CARD_EDGE, sprite="UICard", raycastTarget=False, **{"Image.type": "Sliced"})], "children": [face]}


def apply(o, path, seen):
    for c in o.get("components", []):
        if c["type"] == "Canvas":
            c.update(CANVAS)
    if path in LOOK:
        seen.add(path)
        r, i, t = LOOK[path]
        for c in o.get("components", []):
            if c["type"] == "RectTransform" and r:
                c.update(r)
            elif c["type"] == "Image" and i:
                c.update(i)
            elif c["type"] == "Text" and t:
                c.update(t)
    for p, h in CARDS:
        if path == p:
            kids = [k for k in o.get("children", []) if k.get("name") != "Card"]
            o["children"] = [card_node(1000, h)] + kids
    # Decorations are written afresh on every run, so running twice changes nothing.
    if path in INSIDE:
        kids = [k for k in o.get("children", []) if k.get("name") != INSIDE[path]["name"]]
        o["children"] = [INSIDE[path]] + kids
    mine = {u["name"] for c, u in UNDER.items() if c.rsplit("/", 1)[0] == path}
    if mine:
        out = []
        for k in o.get("children", []):
            if k.get("name") in mine:
                continue
            if path + "/" + k.get("name", "") in UNDER:
                out.append(UNDER[path + "/" + k["name"]])
            out.append(k)
        o["children"] = out
    for k in o.get("children", []):
        if "name" in k:
            apply(k, path + "/" + k["name"], seen)


def top_level_objects(text):
    """(object, start, end) of each entry of the scene's "objects" array, by text position."""
    dec = json.JSONDecoder()
    i = text.index("[", text.index('"objects"')) + 1
    out = []
    while True:
        while text[i] in " \n\t,":
            i += 1
        if text[i] == "]":
            return out
        obj, end = dec.raw_decode(text, i)
        out.append((obj, i, end))
        i = end


def main():
    with open(SCENE) as f:
        text = f.read()
    seen = set()
    # Only the two canvases are rewritten, so the rest of the file keeps its owners' layout.
    for obj, start, end in reversed(top_level_objects(text)):
        if obj.get("name") in ("Canvas", "HUDCanvas"):
            apply(obj, "/" + obj["name"], seen)
            text = text[:start] + json.dumps(obj, indent=1).replace("\n", "\n  ") + text[end:]
    missing = sorted(set(LOOK) - seen)
    if missing:
        raise SystemExit("not in the scene: " + ", ".join(missing))
    json.loads(text)
    with open(SCENE, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
