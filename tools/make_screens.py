#!/usr/bin/env python3
"""Writes the two screens made of many alike controls: the start menu with its
age gate of 97 age buttons (content/scenes/menu.json) and the level map with
its 30 level buttons, locks and star groups (content/scenes/levelmap.json).

Edit the layout here and run: python3 tools/make_screens.py
The other scenes and the prefabs are written by hand.
"""
import json
import os

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

INK = [0.18, 0.14, 0.25, 1]
CREAM = [1, 0.97, 0.88, 1]
DIM = [0.12, 0.09, 0.2, 0.6]


# ---- writing: one object a line, children indented under their parent -------

def _line(o):
    return json.dumps(o, ensure_ascii=False, separators=(", ", ": "))


def _obj(o, ind):
    pad = " " * ind
    if "children" not in o:
        return pad + _line(o)
    head = dict(o)
    kids = head.pop("children")
    return (pad + _line(head)[:-1] + ', "children": [\n' + ",\n".join(_obj(k, ind + 2) for k in kids)
            + "\n" + pad + "]}")


def write(name, comment, objects):
    text = ('{\n  "comment": ' + json.dumps(comment, ensure_ascii=False) + ',\n  "objects": [\n'
            + ",\n".join(_obj(o, 4) for o in objects) + "\n  ]\n}\n")
    json.loads(text)
    with open(os.path.join(CONTENT, "scenes", name), "w", encoding="utf-8") as f:
        f.write(text)


# ---- widgets -----------------------------------------------------------------

def rect(pos=(0, 0), size=(100, 100), anchor=None, pivot=None):
    r = {}
    if anchor is not None:
        r["anchor"] = list(anchor)
    if pivot is not None:
        r["pivot"] = list(pivot)
    r["size"] = list(size)
    r["position"] = list(pos)
    return r


def fill():
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def image(id, name, sprite, pos=(0, 0), size=(100, 100), anchor=None, pivot=None, color=None, active=True):
    o = {"id": id, "name": name, "raycast": False, "rect": rect(pos, size, anchor, pivot), "image": {"sprite": sprite}}
    if color:
        o["image"]["color"] = color
    if not active:
        o["active"] = False
    return o


def label(id, name, text, pos=(0, 0), size=(400, 100), font=60, color=INK, align="center", anchor=None, pivot=None):
    return {"id": id, "name": name, "raycast": False, "rect": rect(pos, size, anchor, pivot),
            "text": {"text": text, "size": font, "color": color, "align": align}}


def button(id, name, sprite, onclick, pos=(0, 0), size=170, anchor=None, pivot=None, interactable=True,
           children=None, active=True):
    o = {"id": id, "name": name, "rect": rect(pos, (size, size), anchor, pivot), "image": {"sprite": sprite},
         "button": {"onClick": onclick}}
    if not interactable:
        o["button"]["interactable"] = False
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def call(target, cls, op, arg=None):
    b = {"target": target, "class": cls, "op": op}
    if arg is not None:
        b["arg"] = arg
    return [b]


def cross(id, name, active=False):
    o = {"id": id, "name": name, "raycast": False, "rect": fill(), "image": {"sprite": "icon_cross"}}
    if not active:
        o["active"] = False
    return o


def modal(id, name, card_size, children, active=False, card_pos=(0, 0)):
    """A card over a dimmed screen that takes every touch meant for what lies below."""
    o = {"id": id, "name": name, "rect": fill(), "image": {"color": DIM},
         "children": [{"id": id + "Card", "name": name + "Card", "raycast": False,
                       "rect": rect(card_pos, card_size), "image": {"sprite": "panel"}, "children": children}]}
    if not active:
        o["active"] = False
    return o


# ---- scene 0: the start menu ---------------------------------------------------

def menu():
    m = "menu"
    cls = "anamenustart"
    objs = [
        {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "camera": {"size": 5, "background": [0.56, 0.82, 0.96, 1]}},
        {"id": m, "name": "StartMenu", "behaviours": [{"class": cls, "fields": {
            "agePlace": {"ref": "gate"}, "startButton": {"ref": "start"}, "onayButton": {"ref": "confirm"},
            "cikisyeri": {"ref": "quit"}, "agetext": {"ref": "ageText"}, "yassorusutext": {"ref": "ageQuestion"},
            "cikistextim": {"ref": "quitQuestion"}}}]},
    ]
    ui = []
    ui.append(image("sky", "Backdrop", "bg_summer", size=(2400, 1200)))
    # The meadow along the bottom, wide enough for any phone.
    for i in range(13):
        ui.append(image("soil%d" % i, "MeadowTile", "ground_summer_mid", pos=(-1380 + 230 * i, -70), size=(230, 230),
                        anchor=(0.5, 0), pivot=(0.5, 0)))
    ui.append(image("hare", "MenuRabbit", "rabbit_idle_0", pos=(-560, 108), size=(420, 420), anchor=(0.5, 0), pivot=(0.5, 0)))
    ui.append(image("monster", "MenuMonster", "monster_walker_walk_0", pos=(600, 125), size=(300, 300),
                    anchor=(0.5, 0), pivot=(0.5, 0)))
    ui.append(image("carrotA", "MenuCarrot", "carrot_pickup", pos=(-240, 190), size=(120, 120), anchor=(0.5, 0), pivot=(0.5, 0)))
    ui.append(image("starA", "MenuStar", "star_pickup", pos=(330, 420), size=(130, 130), anchor=(0.5, 0), pivot=(0.5, 0)))
    ui.append(image("logo", "Logo", "logo", pos=(0, -70), size=(1180, 278), anchor=(0.5, 1), pivot=(0.5, 1)))
    ui.append(button("start", "StartButton", "button_resume", call(m, cls, "StartFunction"), pos=(0, 10), size=330))

    # The age gate: every age from 3 to 99 as a bubble, 14 to a row.
    gate = [label("ageQuestion", "AgeQuestion", "How old are you?", pos=(0, 415), size=(1600, 120), font=76)]
    cols, pitch_x, pitch_y = 14, 110, 106
    for age in range(3, 100):
        i = age - 3
        c, r = i % cols, i // cols
        x = round((c - (cols - 1) / 2) * pitch_x)
        y = 290 - r * pitch_y
        gate.append(button("age%d" % age, "Age%d" % age, "button_level", call(m, cls, "yasSecimi", age), pos=(x, y),
                           size=102, children=[label("age%dText" % age, "Age%dText" % age, str(age), size=(102, 102), font=42)]))
    confirm = modal("confirm", "AgeConfirm", (760, 640), [
        label("ageText", "AgeText", "", pos=(0, 90), size=(600, 260), font=230),
        button("ageCancel", "AgeCancelButton", "button_close", call(m, cls, "yasSecimiRet"), pos=(-175, -185), size=200),
        button("ageConfirm", "AgeConfirmButton", "button_confirm", call(m, cls, "yasSecimiOnay"), pos=(175, -185), size=200),
    ])
    gate_panel = modal("gate", "AgePlace", (1740, 990), gate, active=True)
    gate_panel["children"].append(confirm)
    ui.append(gate_panel)
    ui.append(modal("quit", "QuitDialog", (980, 640), [
        label("quitQuestion", "QuitQuestion", "Do you want to quit?", pos=(0, 110), size=(880, 220), font=70),
        button("quitNo", "QuitNoButton", "button_close", call(m, cls, "close"), pos=(-185, -165), size=200),
        button("quitYes", "QuitYesButton", "button_confirm", call(m, cls, "confirm"), pos=(185, -165), size=200),
    ]))
    objs.append({"id": "ui", "name": "MenuCanvas", "canvas": {"reference": [1920, 1080], "match": 0.5}, "children": ui})
    write("menu.json",
          "Scene 0, the start menu (anamenustart): the title over a summer meadow and the start button; on the first start "
          "the age gate over it, every age from 3 to 99 a bubble under a finger, each calling yasSecimi with its age; "
          "a pick opens the confirmation with the age picked, cancel (yasSecimiRet) and confirm (yasSecimiOnay); the back "
          "key opens the quit dialog. The confirmation and the quit dialog start hidden. Written by tools/make_screens.py.",
          objs)


# ---- scene 94: the level map -----------------------------------------------------

# Stepping-stone centres of content/art/levelmap.svg, in page pixels (1024 x 576).
SUMMER = ([(x, 170) for x in (140, 326, 512, 698, 884)] + [(x, 318) for x in (884, 698, 512, 326, 140)]
          + [(x, 466) for x in (140, 326, 512, 698, 884)])
AUTUMN = ([(x, 466) for x in (140, 326, 512, 698, 884)] + [(x, 318) for x in (884, 698, 512, 326, 140)]
          + [(x, 170) for x in (140, 326, 512, 698, 884)])
# The map picture fills the view's height 1.12 times over (so phones wider than
# 16 : 9 see no edge); the canvas scales with the screen's height like the
# camera, so the buttons stay on their stones at every shape of screen.
CAMERA_SIZE = 5
MAP_ZOOM = 1.12
PAGE_UNITS = 2 * CAMERA_SIZE / 576 * MAP_ZOOM      # world units per page pixel
REF_PER_UNIT = 1080 / (2 * CAMERA_SIZE)          # canvas pixels per world unit


def stone(px, py):
    k = PAGE_UNITS * REF_PER_UNIT
    return (round((px - 512) * k), round((288 - py) * k))


def levelmap():
    m = "map"
    cls = "levelkontrol"
    objs = [
        {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "camera": {"size": CAMERA_SIZE, "background": [0.59, 0.85, 0.43, 1]},
         "behaviours": [{"class": "ZemraReklami", "fields": {"reklamuyarisi": {"ref": "warningText"},
                                                             "reklamuyarisiyeri": {"ref": "warning"}}}]},
        {"id": m, "name": "LevelMap", "position": [0, 0, 0],
         "sprite": {"name": "levelmap_summer", "size": [round(1024 * PAGE_UNITS, 4), round(576 * PAGE_UNITS, 4)], "order": -10},
         "animator": "animators/level_pages.json", "audio": {"clip": "music", "loop": True},
         "behaviours": [
             {"class": cls, "fields": {
                 "yazlevelleri": {"ref": "summerLevels"}, "sonbaharlevelleri": {"ref": "autumnLevels"},
                 "yazkilitleri": {"ref": "summerLocks"}, "sonbaharkilitleri": {"ref": "autumnLocks"},
                 "yildizlar": {"ref": "summerStars"}, "yildizlar2": {"ref": "autumnStars"},
                 "carpi": {"ref": "soundCross"}, "carpi2": {"ref": "musicCross"}, "reklamyeri": {"ref": "noLives"},
                 "startPos": [0, 0], "directionx": 0}},
             {"class": "sayfakontrol", "fields": {"yazsayfasi": {"ref": "summerPage"}, "sonbaharsayfasi": {"ref": "autumnPage"}}}]},
    ]

    def page(id, name, first, stones, arrow, active):
        levels, locks, stars = [], [], []
        for k, (px, py) in enumerate(stones):
            n = first + k
            x, y = stone(px, py)
            levels.append(button("level%d" % n, "Level%d" % n, "button_level", call(m, cls, "levelsec", n), pos=(x, y),
                                 size=192, interactable=False,
                                 children=[label("level%dText" % n, "Level%dText" % n, str(n), size=(192, 192), font=76)]))
            locks.append(image("lock%d" % n, "Lock%d" % n, "icon_lock", pos=(x, y + 4), size=(124, 124)))
            group = {"id": "stars%d" % n, "name": "Stars%d" % n, "raycast": False, "rect": rect((x, y - 128), (198, 66)),
                     "children": [image("stars%d_%d" % (n, s), "Stars%d_%d" % (n, s), "star_indicator_%d" % s, size=(198, 66),
                                        active=(s == 0)) for s in range(4)]}
            stars.append(group)
        kids = [
            {"id": id + "Levels", "name": name + "Levels", "rect": fill(), "children": levels},
            {"id": id + "Locks", "name": name + "Locks", "rect": fill(), "children": locks},
            {"id": id + "Stars", "name": name + "Stars", "rect": fill(), "children": stars},
            arrow,
        ]
        o = {"id": id + "Page", "name": name + "Page", "rect": fill(), "children": kids}
        if not active:
            o["active"] = False
        return o

    top = 24
    ui = [
        page("summer", "Summer", 1, SUMMER,
             button("toAutumn", "NextPageButton", "button_page_right", call(m, cls, "levelyerisaga"),
                    pos=(-372, -top), size=150, anchor=(1, 1), pivot=(1, 1)), True),
        page("autumn", "Autumn", 16, AUTUMN,
             button("toSummer", "PreviousPageButton", "button_page_left", call(m, cls, "levelyerissola"),
                    pos=(212, -top), size=150, anchor=(0, 1), pivot=(0, 1)), False),
        button("home", "HomeButton", "button_home", call(m, cls, "goToStartMenu"), pos=(36, -top), size=150,
               anchor=(0, 1), pivot=(0, 1)),
        button("music", "MusicButton", "button_music", call(m, cls, "asilmusic"), pos=(-204, -top), size=150,
               anchor=(1, 1), pivot=(1, 1), children=[cross("musicCross", "MusicCross", active=True)]),
        button("sound", "SoundButton", "button_sound", call(m, cls, "musicButton"), pos=(-36, -top), size=150,
               anchor=(1, 1), pivot=(1, 1), children=[cross("soundCross", "SoundCross", active=True)]),
        # The lives: a heart with the count, and while a life is on its way the time until it comes.
        {"id": "lives", "name": "LivesDisplay", "raycast": False, "rect": rect((0, -top), (420, 150), (0.5, 1), (0.5, 1)),
         "behaviours": [{"class": "reklamzamanikontrol", "fields": {
             "canzamaniyeri": {"ref": "livesClock"}, "canzamani": {"ref": "livesClockText"}, "cansayisi": {"ref": "livesCount"}}}],
         "children": [
             image("livesHeart", "LivesHeart", "icon_heart", pos=(0, 0), size=(140, 140)),
             label("livesCount", "LivesCount", "5", pos=(0, 4), size=(140, 140), font=64, color=CREAM),
             {"id": "livesClock", "name": "LivesClock", "active": False, "raycast": False, "rect": rect((210, 0), (250, 94)),
              "image": {"sprite": "button_wide"},
              "children": [label("livesClockText", "LivesClockText", "", pos=(0, 2), size=(250, 94), font=56)]},
         ]},
        modal("noLives", "NoLivesPanel", (900, 700), [
            image("noLivesHeart", "NoLivesHeart", "icon_heart_empty", pos=(0, 150), size=(260, 260)),
            label("noLivesCount", "NoLivesCount", "0", pos=(0, 158), size=(260, 260), font=110),
            {"id": "noLivesClock", "name": "NoLivesClock", "raycast": False, "rect": rect((0, -40), (310, 116)),
             "image": {"sprite": "button_wide"},
             "children": [label("noLivesClockText", "NoLivesClockText", "", pos=(0, 2), size=(310, 116), font=68)]},
            button("noLivesClose", "NoLivesCloseButton", "button_close", call(m, cls, "reklamyerikapat"),
                   pos=(-170, -210), size=180),
            button("noLivesAdvert", "WatchAdvertButton", "button_watch_advert",
                   call("camera", "ZemraReklami", "RewardedReklamGoster"), pos=(170, -210), size=200),
        ]),
        {"id": "warning", "name": "AdvertWarning", "active": False, "raycast": False,
         "rect": rect((0, -200), (1500, 190), (0.5, 1), (0.5, 1)), "image": {"color": [0.18, 0.14, 0.25, 0.93]},
         "children": [label("warningText", "AdvertWarningText", "", size=(1440, 170), font=52, color=[1, 0.85, 0.3, 1])]},
    ]
    # The no-lives panel watches the lives too, so its count and clock are live while it is open.
    ui[-2]["behaviours"] = [{"class": "reklamzamanikontrol", "fields": {
        "canzamaniyeri": {"ref": "noLivesClock"}, "canzamani": {"ref": "noLivesClockText"}, "cansayisi": {"ref": "noLivesCount"}}}]
    objs.append({"id": "ui", "name": "MapCanvas", "canvas": {"reference": [1920, 1080], "match": 1}, "children": ui})
    write("levelmap.json",
          "Scene 94, the level map (levelkontrol): the summer page (levels 1-15) and the autumn page (16-30) as a trail of "
          "stepping stones, each stone a level button (disabled until unlocked) under its lock, with its star group below; "
          "the page arrows and a swipe slide the map (the page animator), and sayfakontrol shows the buttons of the page in "
          "view. Home, music and sound buttons with their crosses, the lives with the time to the next one "
          "(reklamzamanikontrol), and the no-lives panel with a watch-advert button (ZemraReklami on Main Camera). "
          "The map object plays the music. Written by tools/make_screens.py.",
          objs)


if __name__ == "__main__":
    menu()
    levelmap()
