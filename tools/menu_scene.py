#!/usr/bin/env python3
"""Writes assets/scenes/Menu.scene and the menu's prefabs under assets/resources/menu/.

The menu is a large tree of panels whose references must match its paths;
this script keeps them in step. Edit here, run it, commit both.
Layout: canvas units on a 1080 shorter side (ScaleWithShorterSide), so the
centred cards fit a portrait phone (1080 wide), a landscape phone and a
desktop window alike; bars and corner buttons hug the screen's edges.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# Palette shared with the level's layout; the menu's own shade and tab ink.
from ui_palette import BACKDROP, BLUE, CARD, CARD_EDGE, CLEAR, GOLD, GREEN, GREY, ORANGE, RED, WHITE  # noqa: E402
SHADE = [0, 0, 0, 0.55]
TAB = [0.86, 0.89, 0.95, 1]

MODES = ["Forest", "Snow", "Story"]
MODE_COLORS = {"Forest": [0.30, 0.62, 0.25, 1], "Snow": [0.55, 0.78, 0.92, 1], "Story": [0.80, 0.52, 0.26, 1]}
MODE_ICONS = {"Forest": "UITree", "Snow": "UISnowflake", "Story": "UIBarn"}
MODE_ICON_COLORS = {"Forest": [0.12, 0.36, 0.14, 1], "Snow": [1, 1, 1, 1], "Story": [0.62, 0.16, 0.12, 1]}
PAGES = [[1, 2, 3], [4, 5, 6], [7, 8], [9, 10]]

SNAKES = [
    # name, price, locked, skin prices (skin 1 comes with the snake). A first
    # start has 100 coins and levels 1 to 3 pay about 120 to 150 each, so the
    # cheapest buy (Viper's second skin) comes after two or three won levels.
    ("Viper", 0, False, [0, 350, 600]),
    ("Cobra", 600, True, [0, 450, 700]),
    ("Python", 1200, True, [0, 600, 900]),
    ("Mamba", 2000, True, [0, 800, 1200]),
]


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    r = {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin)}
    if tuple(pivot) != (0.5, 0.5):
        r["pivot"] = list(pivot)
    if tuple(pos) != (0, 0):
        r["anchoredPosition"] = list(pos)
    r["sizeDelta"] = list(size)
    return r


def stretch(margin=0):
    return rect((0, 0), (-2 * margin, -2 * margin), (0, 0), (1, 1))


def node(name, comps=None, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def image(color, raycast=True, sprite=None, **extra):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
        # Cards and buttons keep their round corners at any size. The
        # component's own "type" key hides the image's, so it is "Image.type".
        if sprite in ("UICard", "UIButton"):
            c["Image.type"] = "Sliced"
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def label(text, size=36, bold=False, align="MiddleCenter", color=WHITE, fit=False):
    c = {"type": "Text", "text": text, "fontSize": size, "alignment": align, "color": color,
         "raycastTarget": False}
    if bold:
        c["fontStyle"] = "Bold"
    if fit:
        # Shrinks to fit its button (a longer caption, a price in the thousands), never grows.
        c.update({"resizeTextForBestFit": True, "resizeTextMinSize": max(12, size // 2), "resizeTextMaxSize": size})
    return c


def text_node(name, text, pos, size, font=36, bold=False, align="MiddleCenter", color=WHITE,
              amin=(0.5, 0.5), active=True):
    return node(name, [rect(pos, size, amin), label(text, font, bold, align, color)], active=active)


def button(name, caption, calls, pos, size=(420, 140), color=GREEN, amin=(0.5, 0.5), font=44,
           children=None, active=True, extra=None):
    comps = [rect(pos, size, amin), image(color, sprite="UIButton"), {"type": "Button", "onClick": calls}]
    if extra:
        comps += extra
    kids = []
    if caption is not None:
        kids.append(node("Label", [stretch(16), label(caption, font, True, fit=True)]))
    return node(name, comps, kids + (children or []), active)


def card(size, title, children, title_font=64):
    """The shared panel look: a dimmed backdrop, a card with a gold edge and a title."""
    return [
        node("Backdrop", [stretch(), image(BACKDROP)]),
        node("Card", [rect((0, 0), (size[0] + 12, size[1] + 12)), image(CARD_EDGE, False, "UICard")], [
            node("Face", [stretch(6), image(CARD, False, "UICard")]),
        ]),
        text_node("Title", title, (0, size[1] / 2 - 70), (size[0] - 80, 100), title_font, True),
    ] + children


def coin_badge(path_list, panel):
    path_list.append(f"/Canvas/{panel}/CoinBadge/Amount")
    return node("CoinBadge", [rect((-40, -40), (300, 110), (1, 1), pivot=(1, 1)), image(SHADE, False, "UIButton")], [
        node("Coin", [rect((-100, 0), (70, 70)), image(GOLD, False, "UICircle")]),
        node("Amount", [rect((40, 0), (180, 90)), label("0", 48, True, "MiddleLeft", GOLD)]),
    ])


def corner(o, amin, pivot):
    for c in o["components"]:
        if c["type"] == "RectTransform":
            c["anchorMin"] = list(amin)
            c["anchorMax"] = list(amin)
            c["pivot"] = list(pivot)
    return o


def switch(show, hide):
    return {"type": "PanelSwitch", "show": show, "hide": hide}


coins_texts = []
menu = {}

# ---- 0 Menu
p0 = node("Menu", [stretch()], card((900, 900), "SERPENT QUEST", [
    text_node("Tagline", "Hunt them all before the clock runs out", (0, 250), (820, 60), 30),
    button("PlayBtn", "PLAY", ["MenuSnake.MainNext"], (0, 90), (560, 160), GREEN, font=60),
    button("SettingsBtn", "SETTINGS", ["/Canvas/Menu/SettingsBtn:PanelSwitch.Switch"], (0, -80), (560, 130), BLUE,
           extra=[switch(["/Canvas/Settings"], ["/Canvas/Menu"])]),
    button("StoreBtn", "COMPANIONS", ["/Canvas/Menu/StoreBtn:PanelSwitch.Switch", "CoinsStore.updatecoins"],
           (-145, -230), (270, 110), ORANGE, font=32, extra=[switch(["/StoreCanvas/CompanionStore"], [])]),
    button("FreeCoinsBtn", "+50 COINS", ["MenuSnake.RewardVideoPlay"], (145, -230), (270, 110), ORANGE, font=32),
    button("ExitBtn", "EXIT", ["MenuSnake.Exit"], (0, -370), (300, 100), RED, font=36),
    node("Version", [rect((-30, 20), (300, 50), (1, 0), pivot=(1, 0)), label("v", 28, False, "LowerRight")]),
]) + [corner(coin_badge(coins_texts, "Menu"), (1, 1), (1, 1))])
# The title card keeps the top left 1080 units, below the coin badge: on a
# portrait phone the top of the screen, leaving the bottom to the hero snake;
# on a wide screen its left, leaving the right. No dimming: the hero stands
# behind this panel.
for o in p0["children"]:
    for c in o["components"]:
        if c["type"] == "RectTransform" and c["anchorMin"] == [0.5, 0.5] and c["anchorMax"] == [0.5, 0.5]:
            c["anchorMin"] = c["anchorMax"] = [0, 1]
            c["anchoredPosition"] = [c.get("anchoredPosition", [0, 0])[0] + 540, c.get("anchoredPosition", [0, 0])[1] - 610]
        if o["name"] == "Backdrop" and c["type"] == "Image":
            c["color"] = CLEAR

# ---- 1 SnakeSelection: the 3D snake shows through the middle
slots = []
for k in range(3):
    slots.append(node(f"Slot{k + 1}", [rect((-220 + 220 * k, 0), (180, 180)), image(WHITE, sprite="UICard"),
                                        {"type": "Button", "onClick": [f"MenuSnake.SkinUpdate({k + 1})"]}], [
        node("Locked", [stretch(), image(SHADE, False)]),
        node("Unlocked", [rect((70, 70), (56, 56)), image(GREEN, False, "UICircle")], [
            node("Tick", [stretch(), label("\u2713", 36, True)])], active=False),
        node("PriceTag", [rect((0, -115), (170, 60)), image(GOLD, sprite="UIButton"), {"type": "Button", "onClick": [f"MenuSnake.BuySkin({k + 1})"]}], [
            node("Price", [stretch(10), label("0", 32, True, color=[0.15, 0.1, 0, 1], fit=True)]),
        ]),
        node("Lock", [rect((0, 10), (90, 90)), image([1, 1, 1, 0.95], False, "UILock")]),
    ]))
p1 = node("SnakeSelection", [stretch()], [
    node("TopBar", [rect((0, 0), (0, 180), (0, 1), (1, 1), (0.5, 1)), image(SHADE, False)]),
    corner(button("BackBtn", "<", ["MenuSnake.BackToMenu"], (40, -20), (140, 140), GREY, font=64), (0, 1), (0, 1)),
    # Between the back button and the coin badge, shrinking on a narrow portrait screen.
    node("Heading", [rect((-80, -90), (440, 60), (0.5, 1)), label("CHOOSE YOUR SNAKE", 42, True, fit=True)]),
    corner(coin_badge(coins_texts, "SnakeSelection"), (1, 1), (1, 1)),
    node("InfoBox", [rect((0, -260), (640, 200), (0.5, 1)), image(SHADE, False, "UICard")], [
        node("Frame", [stretch(), image(CLEAR, False)]),
        node("Name", [rect((0, 40), (600, 90)), label("", 60, True)]),
        node("Price", [rect((130, -50), (260, 70)), label("", 44, True, "MiddleLeft", GOLD)]),
        node("CoinIcon", [rect((-40, -50), (56, 56)), image(GOLD, False, "UICircle")]),
    ]),
    corner(button("LeftBtn", "<", ["MenuSnake.SnakeLeft"], (40, 0), (150, 220), [1, 1, 1, 0.25], font=90), (0, 0.5), (0, 0.5)),
    corner(button("RightBtn", ">", ["MenuSnake.SnakeRight"], (-40, 0), (150, 220), [1, 1, 1, 0.25], font=90), (1, 0.5), (1, 0.5)),
    node("SkinSelector", [rect((0, 420), (700, 200), (0.5, 0))], slots),
    button("UnlockBtn", "UNLOCK", ["MenuSnake.Buy"], (0, 150), (480, 150), ORANGE, amin=(0.5, 0), font=52),
    button("NextBtn", "NEXT", ["MenuSnake.OpenModes"], (0, 150), (480, 150), GREEN, amin=(0.5, 0), font=52),
    node("NotEnoughCoins", [rect((0, 320), (640, 90), (0.5, 0)), image(RED, False)], [
        node("Label", [stretch(), label("Not enough coins", 40, True)]),
    ], active=False),
], active=False)

# ---- 2 ModeSelection
mode_cards = []
for i, mode in enumerate(MODES):
    locked = mode != "Forest"
    kids = []
    if locked:
        need = "Forest" if mode == "Snow" else "Snow"
        # The world still shows through the shade; the padlock sits on its picture's corner.
        kids = [node("Lock", [stretch(), image([0, 0, 0, 0.5], False, "UIButton")], [
                    node("Padlock", [rect((58, 62), (70, 70)), image([1, 1, 1, 0.95], False, "UILock")])]),
                text_node("LockText", f"Win 3 {need} levels", (0, -118), (230, 70), 26, True)]
    # Its world's picture in a light round frame, under the padlock's shade when locked.
    picture = node("Picture", [rect((0, 10), (150, 150)), image([1, 1, 1, 0.35], False, "UICircle")], [
        node("Icon", [rect((0, 0), (106, 106)), image(MODE_ICON_COLORS[mode], False, MODE_ICONS[mode])])])
    mode_cards.append(button(f"{mode}Btn", None, [f"MenuSnake.ModeSelection({i + 1})", "MenuSnake.UpdateSubPanel"],
                             (-270 + 270 * i, -30), (240, 320), MODE_COLORS[mode],
                             children=[node("Label", [rect((0, 110), (240, 80)), label(mode.upper(), 40, True)]), picture] + kids))
p2 = node("ModeSelection", [stretch()], card((900, 700), "CHOOSE A MODE", mode_cards + [
    corner(button("BackBtn", "<", ["MenuSnake.Backtoplayerselection"], (40, -40), (140, 140), GREY, font=64), (0, 1), (0, 1)),
]) + [corner(coin_badge(coins_texts, "ModeSelection"), (1, 1), (1, 1))], active=False)

# ---- 3-5 level maps
mode_panels = []
for mi, mode in enumerate(MODES):
    pages = []
    n = 0
    for pi, levels in enumerate(PAGES):
        buttons = []
        for j, level in enumerate(levels):
            x = (j - (len(levels) - 1) / 2) * 260
            y = 60 if j % 2 == 0 else -60
            kids = [node("Number", [stretch(), label(str(level), 64, True)]),
                    node("Stamp", [rect((55, 55), (90, 90)), image(GOLD, False, "UICircle")], [
                        node("Tick", [stretch(), label("\u2713", 56, True, color=[0.2, 0.15, 0, 1])])], active=False),
                    node("Killed", [rect((0, -95), (190, 44)), image(RED, False)], [
                        node("Label", [stretch(), label("ALL KILLED", 24, True)])], active=False)]
            if level > 1:
                kids.append(node("Upcoming", [stretch(), image([0, 0, 0, 0.55], False, "UICard")], [
                    node("Padlock", [rect((0, 0), (90, 90)), image([1, 1, 1, 0.95], False, "UILock")])]))
            buttons.append(node(f"Level{level}", [rect((x, y), (190, 190)), image(MODE_COLORS[mode], sprite="UICard"),
                                                  {"type": "Button", "interactable": False,
                                                   "onClick": [f"MenuSnake.LevelSelection({level})"]},
                                                  {"type": "Animator", "enabled": False}], kids))
        pages.append(node(f"Page{pi + 1}", [rect((0, -30), (900, 420))], buttons, active=(pi == 0)))
    mode_panels.append(node(mode, [stretch()], card((1000, 760), f"{mode.upper()} LEVELS", [
        node("Pages", [rect((0, 0), (1000, 600))], pages),
        button("PrevBtn", "<", ["MenuSnake.levelLeft"], (-440, -300), (120, 120), GREY, font=64),
        button("NextBtn", ">", ["MenuSnake.levelRight"], (440, -300), (120, 120), GREY, font=64),
        corner(button("BackBtn", "<", [f"/Canvas/{mode}/BackBtn:PanelSwitch.Switch"], (40, -40), (140, 140), GREY,
                      font=64, extra=[switch(["/Canvas/ModeSelection"], [f"/Canvas/{mode}"])]), (0, 1), (0, 1)),
    ]), active=False))

# ---- 6 Loading
p6 = node("Loading", [stretch(), image([0.05, 0.09, 0.12, 1])], [
    text_node("Title", "LOADING", (0, 120), (800, 120), 72, True),
    # A component's "type" member names its class, so the image's own fill
    # type is set as an override of the bar's prefab.
    {"prefab": "menu/LoadingBar", "name": "Bar", "position": [0, -20, 0],
     "overrides": {"Fill:Image.type": "Filled", "Fill:Image.fillMethod": "Horizontal"}},
    text_node("Tip", "Tip: bite from behind, burn from afar", (0, -120), (900, 60), 32),
], active=False)

# ---- 7 Settings
def toggle(name, caption, call, pos, on):
    # A control must show its working field's default: the load reaches the
    # field only through the change handler, which runs only on a change.
    path = f"/Canvas/Settings/Card/Tabs/{name}"
    return node(name.split("/")[-1], [rect(pos, (560, 90)), image(CLEAR),
                                      {"type": "Toggle", "isOn": on, "graphic": f"{path}/Box/Check", "onValueChanged": [call]}], [
        node("Box", [rect((-230, 0), (70, 70)), image(GREY, False, "UIButton")], [node("Check", [stretch(10), image(GREEN, False, "UIButton")])]),
        node("Label", [rect((50, 0), (440, 80)), label(caption, 38, False, "MiddleLeft")]),
    ])


def dropdown(path, name, options, call, pos, value=0):
    full = f"{path}/{name}"
    return node(name, [rect(pos, (420, 90)), image(GREY, sprite="UIButton"),
                       {"type": "Dropdown", "options": [{"text": o} for o in options], "value": value, "captionText": f"{full}/Caption",
                        "template": f"{full}/Template", "onValueChanged": [call]}], [
        node("Caption", [stretch(), label(options[0] if options else "", 34)]),
        node("Template", [rect((0, -95), (420, 90 * max(1, len(options))), pivot=(0.5, 1)), image(CARD_EDGE)], [
            node("Item", [rect((0, -45), (410, 86), (0.5, 1)), image(CARD), {"type": "Toggle"}], [
                node("ItemLabel", [stretch(), label("", 32)])]),
        ], active=False),
    ])


def row_label(text, pos):
    return text_node("Label" + text.replace(" ", ""), text, (pos[0] + 20, pos[1]), (320, 80), 36, False, "MiddleLeft")


tab_root = "/Canvas/Settings/Card/Tabs"
controls = node("Controls", [stretch()], [
    row_label("Input", (-270, 160)),
    dropdown(f"{tab_root}/Controls", "InputDropdown", ["Touch", "Mouse and keyboard"], "/Canvas/Settings:Settings.UpdateInputDevice", (170, 160)),
    row_label("Sensitivity", (-270, 40)),
    node("SensitivitySlider", [rect((130, 40), (360, 60)), image(CLEAR),
                               {"type": "Slider", "minValue": 0.1, "maxValue": 2, "value": 0.5,
                                "fillRect": f"{tab_root}/Controls/SensitivitySlider/FillArea/Fill",
                                "handleRect": f"{tab_root}/Controls/SensitivitySlider/HandleArea/Handle",
                                "onValueChanged": ["/Canvas/Settings:Settings.UpdateSensitivity"]}], [
        node("Background", [rect((0, 0), (0, 20), (0, 0.5), (1, 0.5)), image(GREY, False)]),
        node("FillArea", [rect((0, 0), (0, 20), (0, 0.5), (1, 0.5))], [node("Fill", [rect((0, 0), (0, 0), (0, 0), (0.5, 1)), image(GOLD, False)])]),
        node("HandleArea", [stretch()], [node("Handle", [rect((0, 0), (60, 60)), image(WHITE)])]),
        node("Value", [rect((250, 0), (120, 60)), label("0.50", 34, True)]),
    ]),
    toggle("Controls/AutoAttackToggle", "Automatic attack", "/Canvas/Settings:Settings.SetAutoAttack", (0, -90), False),
], active=False)
display = node("Display", [stretch()], [
    row_label("Resolution", (-270, 190)),
    dropdown(f"{tab_root}/Display", "ResolutionDropdown", ["Full", "Half"], "/Canvas/Settings:Settings.SetResolution", (170, 190)),
    text_node("CurrentRes", "Current Resolution: ", (0, 110), (700, 50), 28),
    row_label("Quality", (-270, 30)),
    dropdown(f"{tab_root}/Display", "QualityDropdown", ["Very Low", "Low", "Medium", "High", "Very High", "Ultra"],
             "/Canvas/Settings:Settings.SetQuality", (170, 30), 1),
    row_label("Frame rate", (-270, -70)),
    button("FrameLeft", "<", ["/Canvas/Settings:Settings.UpdateFrameRateLRBtn(\"left\")"], (40, -70), (90, 90), GREY, font=48),
    text_node("FrameRate", "60", (150, -70), (120, 80), 44, True),
    button("FrameRight", ">", ["/Canvas/Settings:Settings.UpdateFrameRateLRBtn(\"right\")"], (260, -70), (90, 90), GREY, font=48),
    text_node("RefreshMessage", "", (0, -132), (760, 44), 28, color=[1, 0.6, 0.5, 1]),
    toggle("Display/FpsToggle", "Show frames per second", "/Canvas/Settings:Settings.SetFPS", (0, -200), False),
], active=False)
audio = node("Audio", [stretch()], [
    toggle("Audio/MusicToggle", "Music", "/Canvas/Settings:Settings.SetMusic", (0, 100), True),
], active=False)
tabs_buttons = []
for i, (tab, caption) in enumerate([("Controls", "CONTROLS"), ("Display", "DISPLAY"), ("Audio", "AUDIO")]):
    others = [f"{tab_root}/{t}" for t in ("Controls", "Display", "Audio") if t != tab]
    tabs_buttons.append(button(f"Tab{tab}", caption, [f"/Canvas/Settings/Card/TabBar/Tab{tab}:PanelSwitch.Switch",
                                                      f"/Canvas/Settings:Settings.UpdateButtonColor({i})"],
                               (-290 + 290 * i, 0), (270, 90), TAB, font=32,
                               extra=[switch([f"{tab_root}/{tab}"], others)]))
    # The settings tint the chosen tab gold over the image's colour: a light
    # face with dark ink reads in both states.
    tabs_buttons[-1]["children"][0]["components"][1]["color"] = CARD[:3] + [1]
display["active"] = True
p7 = node("Settings", [stretch()], [
    node("Backdrop", [stretch(), image(BACKDROP)]),
    node("Card", [rect((0, 0), (912, 912)), image(CARD_EDGE, False, "UICard")], [
        node("Face", [stretch(6), image(CARD, False, "UICard")]),
        text_node("Title", "SETTINGS", (0, 380), (800, 100), 64, True),
        node("TabBar", [rect((0, 280), (880, 90))], tabs_buttons),
        node("Tabs", [rect((0, -20), (880, 500))], [controls, display, audio]),
        button("ApplyBtn", None, ["/Canvas/Settings:Settings.ApplySettings"], (0, -372), (400, 110), GREEN,
               children=[node("Label", [stretch(), label("APPLY", 44, True)])]),
        node("Saved", [rect((0, -292), (400, 46)), label("Settings saved", 30, True, color=GOLD),
                       {"type": "TimedText", "removeAfterSecs": 2}], active=False),
    ]),
    corner(button("BackBtn", "<", ["/Canvas/Settings/BackBtn:PanelSwitch.Switch"], (40, -40), (140, 140), GREY,
                  font=64, extra=[switch(["/Canvas/Menu"], ["/Canvas/Settings"])]), (0, 1), (0, 1)),
], active=False)

# ---- 8 Exit
p8 = node("Exit", [stretch()], card((760, 520), "LEAVING?", [
    text_node("Question", "Do you really want to quit?", (0, 40), (680, 80), 38),
    button("YesBtn", "QUIT", ["MenuSnake.Exit(true)"], (-170, -140), (300, 130), RED),
    button("NoBtn", "STAY", ["MenuSnake.Exit(false)"], (170, -140), (300, 130), GREEN),
]), active=False)

# ---- 9 AdWait, 10 NoConnection: over the others, taking no pointers
p9 = node("AdWait", [stretch()], [
    node("Backdrop", [stretch(), image(BACKDROP)]),
    node("Card", [rect((0, 0), (640, 240)), image(CARD, False, "UICard")], [
        node("Label", [stretch(), label("An ad is on its way...", 42, True)])]),
], active=False)
p10 = node("NoConnection", [stretch()], [
    node("Card", [rect((0, 0), (700, 240)), image(RED, False, "UICard")], [
        node("Label", [stretch(), label("No connection: try again later", 40, True)])]),
], active=False)

panels = [p0, p1, p2] + mode_panels + [p6, p7, p8, p9, p10]
canvas_paths = [f"/Canvas/{p['name']}" for p in panels]


def paths(mode, leaf, start=1):
    out = []
    for pi, levels in enumerate(PAGES):
        for level in levels:
            if level >= start:
                out.append(f"/Canvas/{mode}/Pages/Page{pi + 1}/Level{level}{leaf}")
    return out


def level_snake_shapes():
    """The four snakes' shapes and first skins as the level's scene sets them on the one snake model."""
    with open(os.path.join(ROOT, "assets/scenes/NewZembrova.scene")) as f:
        level = json.load(f)
    shapes = {}

    def walk(objs):
        for o in objs:
            if o.get("prefab") == "snakes/Snake":
                shapes[o["name"]] = {k[len("Model/"):]: v for k, v in o.get("overrides", {}).items()
                                     if k.startswith("Model/")}
            walk(o.get("children", []))
    walk(level["objects"])
    return shapes


SNAKE_SHAPES = level_snake_shapes()
DISPLAY_SCALE = 0.6  # the model on the plinth, of its size in a level
DISPLAY_RAISE = 0.42  # metres the display snake holds its head above its coils
# Where the title screen's snake stands: right of the card on a wide screen,
# under it on a tall one (the menu camera looks from 2.3 m in front of the shop's plinth).
HERO_WIDE = [1.35, 0, 0.7]
HERO_TALL = [0, -0.7, 0.2]


def display_snake(s, active):
    """The level's snake model lying in an S on the turntable, its head raised at the front, showing off its fire."""
    here = f"/SnakeModels/Turntable/Snake{s}"
    k = DISPLAY_SCALE
    overrides = dict(SNAKE_SHAPES[f"Snake{s}"])
    # Lying still: the body keeps its S in the model's frame as the turntable turns.
    h = DISPLAY_RAISE
    overrides.update({"SnakeBody.followPath": False, "SnakeBody.restSwing": 55,
                      "SnakeBody.restWaveLength": round(2.2 * k, 3), "SnakeBody.spacing": round(0.3 * k, 3),
                      "SnakeBody.restRaise": h, "SnakeBody.restNeck": round(1.0 * k, 3)})
    model = {"prefab": "snakes/SnakeModel", "name": "Model", "position": [0.15, h, -0.45],
             "rotation": [0, 165, 0], "scale": [k, k, k], "overrides": overrides}
    # The mouth of the model (0.38 up, 0.78 ahead of its origin), turned with it to face the camera.
    yaw = math.radians(165)
    point = node("SpecialAttackPoint") | {"position": [round(0.15 + math.sin(yaw) * 0.78 * k, 3), round(h + 0.38 * k, 3),
                                                       round(-0.45 + math.cos(yaw) * 0.78 * k, 3)],
                                          "rotation": [0, 165, 0]}
    # The fire it shows off: the game's own effects, kept inactive as the copies' templates.
    charge = {"prefab": "effects/Charge", "name": "Charge", "active": False}
    fireball = {"prefab": "effects/Fireball", "name": "Fireball", "active": False}
    display = [{"type": "AudioSource", "playOnAwake": False},
               {"type": "DisplayControllerSnake", "animator": f"{here}/Model", "fireParticle": f"{here}/Fireball",
                "fireChargeParticle": f"{here}/Charge", "specialAttackPoint": f"{here}/SpecialAttackPoint",
                "audioSource": here, "fireCharge": "fireball_charge"}]
    return node(f"Snake{s}", display, [model, point, charge, fireball], active=active)


def hero_snake(s):
    """The same model for the title screen: lying in its S, no fire."""
    k = DISPLAY_SCALE
    h = DISPLAY_RAISE
    overrides = dict(SNAKE_SHAPES[f"Snake{s}"])
    overrides.update({"SnakeBody.followPath": False, "SnakeBody.restSwing": 55,
                      "SnakeBody.restWaveLength": round(2.2 * k, 3), "SnakeBody.spacing": round(0.3 * k, 3),
                      "SnakeBody.restRaise": h, "SnakeBody.restNeck": round(1.0 * k, 3)})
    model = {"prefab": "snakes/SnakeModel", "name": "Model", "position": [0.15, h, -0.45],
             "rotation": [0, 165, 0], "scale": [k, k, k], "overrides": overrides}
    return node(f"Snake{s}", None, [model], active=False)


snake_table = []
models = []
for s, (name, price, locked, skin_prices) in enumerate(SNAKES, start=1):
    skins = [{"skin": f"snake{s}_skin{k}", "skinSprite": f"snake{s}_skin{k}", "price": p,
              "isLocked": (k > 1) or locked} for k, p in enumerate(skin_prices, start=1)]
    snake_table.append({"name": name, "snake": f"/SnakeModels/Turntable/Snake{s}", "skins": skins,
                        "price": price, "isLocked": locked})
    models.append(display_snake(s, active=(s == 1)))

menu_snake = {
    "type": "MenuSnake",
    "canvas": "/Canvas", "menuPanels": canvas_paths, "settings": "/Canvas/Settings",
    "versionNo": "/Canvas/Menu/Version", "snakeModels": "/SnakeModels",
    "loadingimage": "/Canvas/Loading/Bar/Fill", "bGMusic": "/Music",
    "snakes": snake_table,
    "sSInfoBox": "/Canvas/SnakeSelection/InfoBox", "iBSkinSelector": "/Canvas/SnakeSelection/SkinSelector",
    "sSUnlock": "/Canvas/SnakeSelection/UnlockBtn", "sSNext": "/Canvas/SnakeSelection/NextBtn",
    "sSNotEnoughCoins": "/Canvas/SnakeSelection/NotEnoughCoins",
    "snakeNavigateLBtn": "/Canvas/SnakeSelection/LeftBtn", "snakeNavigateRBtn": "/Canvas/SnakeSelection/RightBtn",
    "coinsText": coins_texts,
    "levelsToLoadForest": 1, "levelsToLoadSnow": 1, "levelsToLoadStory": 1,
    "snowModeBtn": "/Canvas/ModeSelection/SnowBtn", "storyModeBtn": "/Canvas/ModeSelection/StoryBtn",
    "snowModeLock": "/Canvas/ModeSelection/SnowBtn/Lock", "storyModeLock": "/Canvas/ModeSelection/StoryBtn/Lock",
    "snowModeText": "/Canvas/ModeSelection/SnowBtn/LockText", "storyModeText": "/Canvas/ModeSelection/StoryBtn/LockText",
    "modes": [f"/Canvas/{m}" for m in MODES],
}
for m in MODES:
    low = m.lower()
    menu_snake[f"{low}SubPanels"] = [f"/Canvas/{m}/Pages/Page{i + 1}" for i in range(len(PAGES))]
    menu_snake[f"{low}Levelbtns"] = paths(m, "")
    menu_snake[f"{low}LevelCompleteStamp"] = paths(m, "/Stamp")
    menu_snake[f"{low}Killed"] = paths(m, "/Killed")
    menu_snake[f"{low}LevelUpcomingStamp"] = paths(m, "/Upcoming", 2)

settings_tabs = "/Canvas/Settings/Card/Tabs"
settings = {
    "type": "Settings",
    "selectedInputDevice": "Touch", "selectedTouchSensitivity": 0.5, "selectedFrameRate": 60,
    "fpsToggle": False, "autoAttackToggle": False, "musicToggle": True, "selectedQualityLevel": 1,
    "resolutionDropdown": f"{settings_tabs}/Display/ResolutionDropdown",
    "sensitivitySlider": f"{settings_tabs}/Controls/SensitivitySlider",
    "inputDropdown": f"{settings_tabs}/Controls/InputDropdown",
    "qualityDropdown": f"{settings_tabs}/Display/QualityDropdown",
    "FPS": f"{settings_tabs}/Display/FpsToggle", "autoAttack": f"{settings_tabs}/Controls/AutoAttackToggle",
    "music": f"{settings_tabs}/Audio/MusicToggle",
    "settingsApplyBtn": "/Canvas/Settings/Card/ApplyBtn",
    "tabButtons": [f"/Canvas/Settings/Card/TabBar/Tab{t}" for t in ("Controls", "Display", "Audio")],
    "currentResText": f"{settings_tabs}/Display/CurrentRes", "frameRateText": f"{settings_tabs}/Display/FrameRate",
    "rRText": f"{settings_tabs}/Display/RefreshMessage", "settingsBtnText": "/Canvas/Settings/Card/ApplyBtn/Label",
    "settingsApplyBtnTextColor": WHITE, "tabBtnSelectedColor": GOLD, "timedText": "/Canvas/Settings/Card/Saved",
    "index": 1,
}
for c in p7["components"]:
    pass
p7["components"].append(settings)

# ---- companion store on a canvas of its own, over the menu
dogs = []
for d, (price, call) in enumerate([(0, None), (500, "CoinsStore.BuyDog2"), (1000, "CoinsStore.BuyDog3"), (2000, "CoinsStore.BuyDog4")], start=1):
    x = -330 + 220 * (d - 1)
    kids = [node("Picture", [rect((0, 40), (160, 160)), image([0.75, 0.6, 0.45, 1], False, "UICircle")], [
                node("Paw", [rect((0, 0), (100, 100)), image([0.36, 0.24, 0.14, 1], False, "UIPaw")])]),
            text_node("Name", f"Dog {d}", (0, -60), (200, 50), 32, True)]
    if call:
        kids.append(button("BuyBtn", f"{price}", [call, "CoinsStore.updatecoins"], (0, -130), (190, 80), ORANGE, font=32))
    else:
        kids.append(text_node("Owned", "OWNED", (0, -130), (190, 80), 32, True, color=GREEN))
    dogs.append(node(f"Dog{d}", [rect((x, -10), (200, 330))], kids))
store = node("CompanionStore", [stretch(), {"type": "CoinsStore",
                                             "coinstext": ["/StoreCanvas/CompanionStore/CoinBadge/Amount",
                                                           "/StoreCanvas/CompanionStore/Card/Face/Coins1",
                                                           "/StoreCanvas/CompanionStore/Card/Face/Coins2",
                                                           "/StoreCanvas/CompanionStore/Card/Face/Coins3"],
                                             "NoenoughCoins": "/StoreCanvas/CompanionStore/NotEnough",
                                             "Nextbutton": "/StoreCanvas/CompanionStore/DoneBtn",
                                             "BuysButton": ["/StoreCanvas/CompanionStore/Extra1", "/StoreCanvas/CompanionStore/Extra2",
                                                            "/StoreCanvas/CompanionStore/Extra3"],
                                             "LockButton": "/StoreCanvas/CompanionStore/Extra4"}],
             card((960, 700), "COMPANIONS", dogs + [
                 # In the card's corner, clear of the coin badge in the screen's.
                 button("CloseBtn", "\u2715", ["/StoreCanvas/CompanionStore/CloseBtn:PanelSwitch.Switch"], (440, 310), (110, 110), RED, font=56,
                        extra=[switch([], ["/StoreCanvas/CompanionStore"])]),
                 node("NotEnough", [rect((0, -290), (600, 80)), image(RED, False)], [node("Label", [stretch(), label("Not enough coins", 36, True)])], active=False),
                 button("DoneBtn", "DONE", ["/StoreCanvas/CompanionStore/DoneBtn:PanelSwitch.Switch"], (0, -290), (300, 90), GREEN, font=36,
                        active=False, extra=[switch([], ["/StoreCanvas/CompanionStore"])]),
                 node("Extra1", active=False), node("Extra2", active=False), node("Extra3", active=False), node("Extra4", active=False),
             ]) + [corner(node("CoinBadge", [rect((-40, -40), (300, 110)), image([0.1, 0.12, 0.16, 1], False, "UIButton")], [
                 node("Coin", [rect((-100, 0), (70, 70)), image(GOLD, False, "UICircle")]),
                 node("Amount", [rect((40, 0), (180, 90)), label("0", 48, True, "MiddleLeft", GOLD)])]), (1, 1), (1, 1))],
             active=False)
# Three hidden counters inside the card keep the store's four counters.
for c in store["children"]:
    if c["name"] == "Card":
        face = c["children"][0]
        face["children"] = [node(f"Coins{i}", [rect((0, 0), (10, 10)), label("", 10)], active=False) for i in (1, 2, 3)]

# ---- the dummy rewarded ad: a template kept under the controller, copied when shown
dummy = node("DummyRewardedAd", [{"type": "Canvas", "sortingOrder": 50, "scaleMode": "ScaleWithShorterSide",
                                  "referenceResolution": [1080, 1080]}, stretch(), image([0, 0, 0, 0.92])], [
    text_node("Heading", "REWARDED AD", (0, 200), (800, 100), 64, True, color=GOLD),
    text_node("rewardRemainingTime", "Reward in 1 s", (0, 40), (800, 100), 48, True),
    button("Close", "CLOSE", ["GoogleAdMobControllerM.ButtonClicked"], (0, -200), (360, 130), GREEN),
], active=False)

scene = {"objects": [
    node("CurrentPlayerData", [{"type": "CurrentPlayerData"}]),
    node("Coins", [{"type": "Coins"}]),
    node("GoogleAdMobController", [{"type": "GoogleAdMobControllerM", "TestAds": True,
                                    "BannerAdPosition": "Bottom", "RecBannerAdPosition": "TopLeft",
                                    "ShowBannerFromGameLaunching": False, "IsAppOpenAd": True,
                                    "DummyRewardedAd": "/GoogleAdMobController/DummyRewardedAd"}], [dummy]),
    node("Music", [{"type": "AudioSource", "loop": True, "playOnAwake": True, "volume": 0.5}]),
    node("Main Camera", [{"type": "Camera"}, {"type": "AudioListener"}]) | {"tag": "MainCamera", "position": [0, 1.0, -2.3], "rotation": [16, 0, 0]},
    node("Sun", [{"type": "Light", "color": "#FFF1D6", "intensity": 1.1, "ambientColor": "#8EC9F0",
                  "skyTopColor": "#5FA8E0", "skyHorizonColor": "#DDEFFB", "fogColor": "#DDEFFB",
                  "fogStart": 20, "fogEnd": 60}]) | {"rotation": [40, 30, 0]},
    node("Ground", [{"type": "MeshFilter", "procedural": {"shape": "Hills", "size": [60, 1.0, 60], "seed": 3,
                                                          "lowColor": "#5FA84A", "highColor": "#3E7F36", "steepColor": "#8A6A45"}},
                    {"type": "MeshRenderer", "material": {"color": "#FFFFFF"}}]) | {"position": [0, -1.4, 14]},
    node("SnakeModels", None, [
        node("Plinth", [{"type": "MeshFilter", "procedural": {"shape": "Cylinder", "size": [2.0, 0.2, 2.0], "segments": 48}},
                        {"type": "MeshRenderer", "material": {"color": "#C9A66B"}}]) | {"position": [0, -0.1, 0]},
        node("Turntable", [{"type": "Turntable", "degreesPerSecond": 25}], models)], active=False),
    node("Hero", [{"type": "MenuHero", "panel": "/Canvas/Menu",
                   "snakes": [f"/Hero/Turntable/Snake{s}" for s in range(1, len(SNAKES) + 1)], "stand": "/Hero/Plinth",
                   "widePosition": HERO_WIDE, "tallPosition": HERO_TALL}], [
        node("Plinth", [{"type": "MeshFilter", "procedural": {"shape": "Cylinder", "size": [2.0, 0.2, 2.0], "segments": 48}},
                        {"type": "MeshRenderer", "material": {"color": "#C9A66B"}}]) | {"position": [0, -0.1, 0]},
        node("Turntable", [{"type": "Turntable", "degreesPerSecond": 25}],
             [hero_snake(s) for s in range(1, len(SNAKES) + 1)])]),
    node("MenuLogic", [menu_snake]),
    node("BackdropCanvas", [{"type": "Canvas", "sortingOrder": 0, "scaleMode": "ScaleWithShorterSide",
                             "referenceResolution": [1080, 1080]}], [
        node("Vignette", [stretch(), image([0.02, 0.05, 0.08, 0.25], False)]),
    ]),
    node("Canvas", [{"type": "Canvas", "sortingOrder": 1, "scaleMode": "ScaleWithShorterSide",
                     "referenceResolution": [1080, 1080]}], panels),
    node("StoreCanvas", [{"type": "Canvas", "sortingOrder": 2, "scaleMode": "ScaleWithShorterSide",
                          "referenceResolution": [1080, 1080]}], [store]),
]}

def dump(value, indent=0):
    """Indented JSON with short lists and leaf records on one line, as a reader scans a scene."""
    flat = json.dumps(value, ensure_ascii=False)
    leaf = not isinstance(value, (dict, list)) or all(not isinstance(v, (dict, list)) or
                                                       (isinstance(v, list) and all(not isinstance(e, (dict, list)) for e in v))
                                                       for v in (value.values() if isinstance(value, dict) else value))
    if len(flat) <= 150 and (leaf or len(flat) <= 90):
        return flat
    pad = "  " * (indent + 1)
    if isinstance(value, dict):
        items = [f"{pad}{json.dumps(k)}: {dump(v, indent + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + "  " * indent + "}"
    items = [pad + dump(v, indent + 1) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + "  " * indent + "]"


bar = node("LoadingBar", [rect((0, 0), (800, 60)), image(SHADE, False, "UIButton")], [
    node("Fill", [stretch(6), image(GOLD, False, "UIButton")]),
])
os.makedirs(os.path.join(ROOT, "assets/resources/menu"), exist_ok=True)
with open(os.path.join(ROOT, "assets/resources/menu/LoadingBar.prefab"), "w") as f:
    f.write(dump(bar) + "\n")

with open(os.path.join(ROOT, "assets/scenes/Menu.scene"), "w") as f:
    f.write(dump(scene) + "\n")
