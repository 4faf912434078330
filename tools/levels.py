#!/usr/bin/env python3
"""Expands the level designs in content/levels/level-NN.json into their three scene files
content/scenes/levels/level-NN-{a,b,c}.json and points the level indices of content/build.json
at them. The design format is described in docs/levels.md.

    tools/levels.py            write every scene and the build list
    tools/levels.py --check    fail (exit 1) if any generated file differs from its design
    tools/levels.py --list     print, per level and variant, the classes it uses
"""
import glob
import json
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DESIGNS = os.path.join(ROOT, "content", "levels")
SCENES = os.path.join(ROOT, "content", "scenes", "levels")
BUILD = os.path.join(ROOT, "content", "build.json")
VARIANTS = ("a", "b", "c")
LOOKS = ("summer", "autumn")

SOIL = [0.604, 0.376, 0.212, 1]
SOIL_AUTUMN = [0.47, 0.30, 0.20, 1]
EDGE = [0.18, 0.14, 0.25, 1]
FLOOR = 0.0       # ground boxes reach at least 2 below this line
SPIKE_DROP = 2.2  # spikes lie this far below the lower rim of a pit
WALL_HEIGHT = 5.0  # above the ground it closes: out of reach of a full jump (3.55)
MONSTER_FEET = 0.62


PREFAB_CLASSES = {"prefabs/carrot-pickup.json": "havucscript", "prefabs/star.json": "yildizscript",
                  "prefabs/hints.json": "oyuntanitim"}


class DesignError(Exception):
    pass


def fmt(x):
    """Round to 3 decimals and drop a trailing .0, so generated files stay stable and short."""
    x = round(float(x), 3)
    if x == int(x):
        return int(x)
    return x


def pos(x, y, z=0):
    return [fmt(x), fmt(y), fmt(z)]


class Level:
    """One variant of one design being expanded."""

    def __init__(self, path, design, variant):
        self.path = path
        self.design = design
        self.variant = variant
        self.look = design["look"]
        self.objects = []
        self.classes = set()
        self.ids = set()
        self.grounds = []
        self.stars = 0
        self.thrower = False
        self.left_edge = design.get("left_edge", "wall")

    def where(self, index, piece):
        ident = piece.get("id")
        return "%s: pieces[%d]%s (%s)" % (os.path.relpath(self.path, ROOT), index,
                                          " id '%s'" % ident if ident else "", piece.get("kind"))

    def add(self, obj, hidden=False):
        if obj["id"] in self.ids:
            raise DesignError("object id '%s' appears twice" % obj["id"])
        self.ids.add(obj["id"])
        if hidden:
            obj["active"] = False
        for b in obj.get("behaviours", []):
            self.classes.add(b["class"])
            if b["class"] == "monster3script":
                self.classes.add("rockscript")
        if obj.get("prefab") in PREFAB_CLASSES:
            self.classes.add(PREFAB_CLASSES[obj["prefab"]])
        self.objects.append(obj)
        return obj


def is_per_variant(value):
    return isinstance(value, dict) and bool(set(value.keys()) - {"comment"}) and set(value.keys()) - {"comment"} <= set(VARIANTS)


def resolve(value, variant, where):
    """A value written {"a": .., "b": .., "c": ..} takes the variant's entry; anything else stands."""
    if isinstance(value, dict):
        keys = set(value.keys()) - {"comment"}
        if keys and keys <= set(VARIANTS):
            if keys != set(VARIANTS):
                raise DesignError("%s: a per-variant value needs all of a, b and c, has %s"
                                  % (where, ", ".join(sorted(keys))))
            return resolve(value[variant], variant, where)
        # A variant's null leaves the key out, as if it were never written.
        out = {}
        for k, v in value.items():
            r = resolve(v, variant, where)
            if r is None and is_per_variant(v):
                continue
            out[k] = r
        return out
    if isinstance(value, list):
        return [resolve(v, variant, where) for v in value]
    return value


def need(piece, key, where, kind=(int, float)):
    if key not in piece:
        raise DesignError("%s: missing '%s'" % (where, key))
    v = piece[key]
    if kind == (int, float) and (isinstance(v, bool) or not isinstance(v, (int, float))):
        raise DesignError("%s: '%s' must be a number, is %s" % (where, key, json.dumps(v)))
    if kind != (int, float) and not isinstance(v, kind):
        raise DesignError("%s: '%s' has the wrong type: %s" % (where, key, json.dumps(v)))
    return v


def span(piece, key, where):
    v = need(piece, key, where, list)
    if len(v) != 2 or not all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v) or v[0] >= v[1]:
        raise DesignError("%s: '%s' must be [from, to] with from < to, is %s" % (where, key, json.dumps(v)))
    return v


# ---------------------------------------------------------------- ground and hazards

def ground_object(lv, ident, x0, x1, top, tag="yer"):
    w = x1 - x0
    if w < 1:
        raise DesignError("ground '%s' from %s to %s: it must be at least 1 wide" % (ident, fmt(x0), fmt(x1)))
    bottom = min(top, FLOOR) - 2
    depth = top - bottom
    cx, cy = (x0 + x1) / 2, (top + bottom) / 2
    tiles = max(1, int(round(w / 2)))
    tw = w / tiles  # tiles stretch a little so that any width is covered
    kind = "ground_" + lv.look
    children = []
    for i in range(tiles):
        part = "left" if i == 0 else "right" if i == tiles - 1 else "mid"
        if tiles == 1:
            part = "mid"
        children.append({"id": "%s_t%d" % (ident, i), "name": ident + "Tile",
                         "position": pos(-w / 2 + tw * (i + 0.5), depth / 2 - 1),
                         "sprite": {"name": "%s_%s" % (kind, part), "size": [fmt(tw), 2], "order": 2}})
    soil_y = (top - 8.98) - cy
    children.append({"id": ident + "_soil", "name": ident + "Soil", "position": pos(0, soil_y),
                     "sprite": {"size": [fmt(w - 0.29), 14], "color": SOIL if lv.look == "summer" else SOIL_AUTUMN, "order": 1}})
    for side, sx in (("l", -1), ("r", 1)):
        children.append({"id": "%s_edge%s" % (ident, side), "name": ident + "Edge",
                         "position": pos(sx * (w / 2 - 0.145), soil_y),
                         "sprite": {"size": [0.045, 14], "color": EDGE, "order": 1}})
    return {"id": ident, "name": ident, "tag": tag, "position": pos(cx, cy),
            "colliders": [{"shape": "box", "size": [fmt(w), fmt(depth)]}], "children": children}


def spikes_object(ident, x0, x1, y):
    w = x1 - x0
    n = max(1, int(round(w / 2)))
    children = [{"id": "%s_s%d" % (ident, i), "name": ident + "Part",
                 "position": pos(-w / 2 + w / n * (i + 0.5), 0),
                 "sprite": {"name": "spikes", "size": [fmt(w / n), 0.7], "order": 3}} for i in range(n)]
    return {"id": ident, "name": ident, "tag": "enemy", "position": pos((x0 + x1) / 2, y),
            "colliders": [{"shape": "box", "size": [fmt(w), 0.45], "offset": [0, -0.1]}], "children": children}


def close_ground(lv):
    """Spikes in every gap between ground runs, and a wall at each end: no fall leaves the rabbit alive and stuck."""
    runs = sorted(lv.grounds)
    if not runs:
        raise DesignError("the level has no ground")
    if not any(g[0] < 0 < g[1] and abs(g[2]) < 1e-6 for g in runs):
        raise DesignError("the rabbit starts at x 0 on ground whose top is 0: no ground run covers it")
    for (a0, a1, at, aid), (b0, b1, bt, bid) in zip(runs, runs[1:]):
        if b0 < a1 - 1e-6:
            raise DesignError("ground '%s' and '%s' overlap" % (aid, bid))
        if b0 > a1 + 1e-6:
            lv.add(spikes_object("pit_%s" % bid, a1, b0, min(at, bt) - SPIKE_DROP))
    first, last = runs[0], runs[-1]
    left = first[0]
    if lv.left_edge == "spikes":
        # A spiked pit before the wall: from anywhere on the first ground a jump back ends the attempt.
        lv.add(spikes_object("pitLeft", left - 4, left, first[2] - SPIKE_DROP))
        left -= 4
    lv.add(ground_object(lv, "wallLeft", left - 2, left, first[2] + WALL_HEIGHT))
    lv.add(ground_object(lv, "wallRight", last[1], last[1] + 2, last[2] + WALL_HEIGHT))
    return runs


def ground_top_at(lv, x):
    for x0, x1, top, _ in lv.grounds:
        if x0 <= x <= x1:
            return top
    return None


# ---------------------------------------------------------------- pieces

def piece_ground(lv, p, where):
    x0, x1 = span(p, "span", where)
    top = p.get("top", 0)
    ident = p.get("id") or "ground%d" % (len(lv.grounds) + 1)
    if not p.get("hidden"):
        # Hidden ground is no floor until revealed: the pit beneath it keeps its spikes.
        lv.grounds.append((x0, x1, top, ident))
    return ground_object(lv, ident, x0, x1, top)


def piece_spikes(lv, p, where):
    x0, x1 = span(p, "span", where)
    return spikes_object(p["id"], x0, x1, need(p, "y", where))


MOVES = {"sideways": "yer1script", "updown": "yer3script", "rise": "yer2script"}


def piece_platform(lv, p, where):
    x, top = need(p, "x", where), need(p, "top", where)
    move = p.get("move")
    n = p.get("width", 3) / 3
    if n < 1 or n != int(n):
        raise DesignError("%s: 'width' must be 3, 6, 9 ... (platforms are drawn 3 units at a time)" % where)
    n = int(n)
    w = 3 * n
    obj = {"id": p["id"], "name": p["id"], "tag": "yer", "position": pos(x, top - 0.3),
           "colliders": [{"shape": "box", "size": [fmt(w - 0.2), 0.6]}]}
    if n == 1:
        obj["sprite"] = {"name": "platform_" + lv.look, "size": [3, 0.75], "order": 2}
    else:
        obj["children"] = [{"id": "%s_p%d" % (p["id"], i), "name": p["id"] + "Part", "position": pos(-w / 2 + 1.5 + 3 * i, 0),
                            "sprite": {"name": "platform_" + lv.look, "size": [3, 0.75], "order": 2}} for i in range(n)]
    if move is None:
        return obj
    if move not in MOVES:
        raise DesignError("%s: 'move' must be one of %s" % (where, ", ".join(sorted(MOVES))))
    obj["tag"] = "yer2"
    if p.get("stopper"):
        # yerkontrol stops the rabbit dead where it lands, as fixed ground does, instead of sliding on.
        obj.setdefault("behaviours", []).append({"class": "yerkontrol"})
    if move == "rise":
        # A heavy, damped body: it rises while the rabbit rides and stays where it stopped afterwards.
        obj["body"] = {"type": "dynamic", "mass": 1000, "gravityScale": 0, "fixedRotation": True, "linearDamping": 10}
        obj["behaviours"] = [{"class": MOVES[move]}] + obj.get("behaviours", [])
    else:
        obj["body"] = {"type": "kinematic"}
        fields = {}
        if "yon" in p:
            fields["yon"] = p["yon"]
        if "phase" in p:
            fields["canavarTime"] = p["phase"]
        obj["behaviours"] = [{"class": MOVES[move], "fields": fields} if fields else {"class": MOVES[move]}] + obj.get("behaviours", [])
    return obj


def zone_object(ident, x0, x1, y0, height, behaviour, layer=None):
    obj = {"id": ident, "name": ident, "position": pos((x0 + x1) / 2, y0 + height / 2),
           "colliders": [{"shape": "box", "size": [fmt(x1 - x0), fmt(height)], "trigger": True}],
           "behaviours": [behaviour]}
    if layer is not None:
        obj["layer"] = layer
    return obj


MONSTERS = {
    # kind: class, first sprite, animator controller
    "walker": ("monster1script", "monster_walker_walk_0", "monster_walker"),
    "patrol": ("Monster2script", "monster_patrol_walk_0", "monster_patrol"),
    "sprinter": ("monster4script", "monster_sprinter_walk_0", "monster_sprinter"),
    "jumper": ("monster5script", "monster_jumper_walk_0", "monster_jumper"),
    "thrower": ("monster3script", "monster_thrower_walk_0", "monster_thrower"),
    "bomb": ("monster6script", "monster_bomb_walk_0", "monster_bomb"),
}


def monster_top(lv, p, where):
    if "top" in p:
        return need(p, "top", where)
    top = ground_top_at(lv, need(p, "x", where))
    if top is None:
        raise DesignError("%s: no ground under x %s; give 'top'" % (where, fmt(p["x"])))
    return top


def piece_monster(lv, p, where):
    kind = p["kind"]
    cls, sprite, anim = MONSTERS[kind]
    x, top = need(p, "x", where), monster_top(lv, p, where)
    ident = p["id"]
    name = ident
    if kind == "thrower":
        if lv.thrower:
            raise DesignError("%s: one rock thrower a level (its rocks look up the name monster3)" % where)
        lv.thrower = True
        name = "monster3"
    size = [2, 2] if kind == "bomb" else [1.6, 1.6]
    y = top + (0.82 if kind == "bomb" else MONSTER_FEET)
    collider = {"shape": "circle", "size": [1.2, 1.2]} if kind == "bomb" else {"shape": "capsule", "size": [0.9, 1.2]}
    fields = {}
    if kind == "walker":
        fields["active"] = p.get("active", 0)
    for key, field in (("yon", "yon"), ("phase", "canavarTime"), ("leg", "devriyetime")):
        if key in p:
            fields[field] = p[key]
    if kind == "thrower":
        fields["rock"] = {"prefab": "prefabs/rock.json"}
    obj = {"id": ident, "name": name, "tag": "enemy", "layer": 8, "position": pos(x, y),
           "body": {"type": "dynamic", "mass": 1, "fixedRotation": True},
           "colliders": [collider],
           "sprite": {"name": sprite, "size": size, "order": 9},
           "animator": "animators/%s.json" % anim, "audio": {},
           "behaviours": [{"class": cls, "fields": fields} if fields else {"class": cls}]}
    if p.get("facing") == "right":
        obj["scale"] = [-1, 1, 1]
    out = [obj]
    zone_height = p.get("zone_height", 6)
    ref = {"ref": ident}
    if kind == "walker" and p.get("zone") is not None:
        z0, z1 = span(p, "zone", where)
        out.append(zone_object(ident + "Zone", z0, z1, top, zone_height, {"class": "makemonster1activescript", "fields": {"monster1": ref}}))
    if kind in ("sprinter", "thrower", "bomb"):
        z0, z1 = span(p, "attack", where)
        zcls = {"sprinter": "monster4attackactivescript", "thrower": "Monster3attackscript", "bomb": "monster6attack"}[kind]
        zfield = {"sprinter": "monster4", "thrower": "monster3script", "bomb": "monster6"}[kind]
        out.append(zone_object(ident + "Attack", z0, z1, top, zone_height, {"class": zcls, "fields": {zfield: ref}}))
    if kind == "sprinter":
        t0, t1 = span(p, "turns", where)
        for side, tx in (("L", t0), ("R", t1)):
            out.append(zone_object(ident + "Turn" + side, tx - 0.5, tx + 0.5, top, 3,
                                   {"class": "enemyconvert", "fields": {"monster4": ref}}))
    return out


VULTURES = {
    "patrol": ("vulturescript", "vulture_fly_0", "vulture"),
    "vertical": ("vulture2script", "vulture_vertical_fly_0", "vulture_vertical"),
    "shuttle": ("startvulturescript", "vulture_shuttle_fly_0", "vulture_shuttle"),
    "shuttle2": ("startvulture2", "vulture_shuttle2_fly_0", "vulture_shuttle2"),
}


def piece_vulture(lv, p, where):
    kind = p.get("type", "patrol")
    if kind not in VULTURES:
        raise DesignError("%s: 'type' must be one of %s" % (where, ", ".join(sorted(VULTURES))))
    cls, sprite, anim = VULTURES[kind]
    fields = {}
    for key, field in (("yon", "yon"), ("phase", "canavarTime" if kind in ("patrol", "vertical") else "time"),
                       ("leg", "belirlenenzaman"), ("dir", "hizyonu")):
        if key in p:
            fields[field] = p[key]
    collider = ({"shape": "polygon", "points": [[-0.35, -0.25], [0.35, -0.25], [0.35, 0.2], [-0.35, 0.2]]}
                if kind == "vertical" else {"shape": "box", "size": [0.7, 0.45]})
    return {"id": p["id"], "name": p["id"], "tag": "enemy", "layer": 8,
            "position": pos(need(p, "x", where), need(p, "y", where)), "scale": [2, 2, 1],
            "body": {"type": "dynamic", "mass": 1, "gravityScale": 0, "fixedRotation": True},
            "colliders": [collider],
            "sprite": {"name": sprite, "size": [0.9, 0.9], "order": 9},
            "animator": "animators/%s.json" % anim, "audio": {},
            "behaviours": [{"class": cls, "fields": fields} if fields else {"class": cls}]}


def piece_trap(lv, p, where):
    ident, length = p["id"], p.get("length", 3)
    x, y = need(p, "x", where), need(p, "y", where)
    return {"id": ident, "name": ident, "position": pos(x, y),
            "sprite": {"name": "trap_anchor", "size": [0.8, 0.8], "order": 4},
            "behaviours": [{"class": "tuzak1script", "fields": {"zincir": {"ref": ident + "Chain"}, "tuzakyeri": {"ref": ident + "Ball"}}}],
            "children": [{"id": ident + "Chain", "name": ident + "Chain", "rotation": p.get("angle", 0),
                          "children": [
                              {"id": ident + "Links", "name": ident + "Links", "position": pos(0, -length / 2),
                               "sprite": {"name": "trap_chain", "size": [0.3, fmt(length)], "order": 3}},
                              {"id": ident + "Ball", "name": ident + "Ball", "tag": "enemy", "position": pos(0, -length),
                               "colliders": [{"shape": "circle", "size": [1.2, 1.2]}],
                               "sprite": {"name": "trap_ball", "size": [1.4, 1.4], "order": 4}}]}]}


def piece_carrot(lv, p, where):
    return {"prefab": "prefabs/carrot-pickup.json", "id": p["id"], "name": p["id"],
            "position": pos(need(p, "x", where), need(p, "y", where))}


def piece_star(lv, p, where):
    lv.stars += 1
    if lv.stars > 3:
        raise DesignError("%s: a level holds at most three stars" % where)
    return {"prefab": "prefabs/star.json", "id": p["id"], "name": p["id"],
            "position": pos(need(p, "x", where), need(p, "y", where))}


def piece_sink(lv, p, where):
    x0, x1 = span(p, "span", where)
    y0 = p.get("y", 0)
    return zone_object(p["id"], x0, x1, y0, p.get("height", 4), {"class": "huvucsil"})


def piece_scenery(lv, p, where):
    x, top = need(p, "x", where), monster_top(lv, p, where)
    w, h = p.get("size", [1.2, 1.6])
    obj = {"id": p["id"], "name": p["id"], "tag": "gereksiz", "layer": 14, "position": pos(x, top + h / 2),
           "colliders": [{"shape": "box", "size": [fmt(w), fmt(h)], "trigger": True}]}
    if "sprite" in p:
        obj["sprite"] = {"name": p["sprite"], "size": [fmt(w), fmt(h)], "order": 4}
    else:
        obj["sprite"] = {"size": [fmt(w), fmt(h)], "color": p.get("color", [0.25, 0.55, 0.25, 1]), "order": 4}
    return obj


def piece_camera_stop(lv, p, where):
    x = need(p, "x", where)
    return zone_object(p["id"], x - 0.5, x + 0.5, -3, 14, {"class": "kameradurdur"}, layer=12)


def piece_reveal(lv, p, where):
    z0, z1 = span(p, "zone", where)
    aa = need(p, "aa", where, str)
    # makeactive shows both; with no second object it shows the first again, which changes nothing.
    fields = {"tavsan": {"ref": "frame/rabbit/tavsan"}, "aa": {"ref": aa}, "bb": {"ref": p.get("bb", aa)}}
    return zone_object(p["id"], z0, z1, p.get("top", 0), p.get("height", 6), {"class": "makeactive", "fields": fields})


def piece_hints(lv, p, where):
    return {"prefab": "prefabs/hints.json", "id": p.get("id", "hints")}


PIECES = {
    "ground": piece_ground, "spikes": piece_spikes, "platform": piece_platform,
    "walker": piece_monster, "patrol": piece_monster, "sprinter": piece_monster,
    "jumper": piece_monster, "thrower": piece_monster, "bomb": piece_monster,
    "vulture": piece_vulture, "trap": piece_trap, "carrot": piece_carrot, "star": piece_star,
    "sink": piece_sink, "scenery": piece_scenery, "camera_stop": piece_camera_stop,
    "reveal": piece_reveal, "hints": piece_hints,
}
NEEDS_ID = set(PIECES) - {"ground", "hints"}
# Every behaviour class a level can hold; the thirty levels between them must use them all.
LEVEL_CLASSES = {"yer1script", "yer2script", "yer3script", "yerkontrol", "makeactive", "tuzak1script",
                 "monster1script", "makemonster1activescript", "Monster2script", "monster4script",
                 "monster4attackactivescript", "enemyconvert", "monster5script", "monster3script",
                 "Monster3attackscript", "rockscript", "monster6script", "monster6attack", "vulturescript",
                 "vulture2script", "startvulturescript", "startvulture2", "havucscript", "huvucsil",
                 "yildizscript", "kameradurdur", "oyuntanitim"}


# ---------------------------------------------------------------- a whole level

def design_path(n):
    return os.path.join(DESIGNS, "level-%02d.json" % n)


def scene_name(n, v):
    return "scenes/levels/level-%02d-%s.json" % (n, v)


def load_design(path):
    rel = os.path.relpath(path, ROOT)
    try:
        with open(path, encoding="utf-8") as f:
            d = json.load(f)
    except json.JSONDecodeError as e:
        raise DesignError("%s: line %d column %d: %s" % (rel, e.lineno, e.colno, e.msg))
    if not isinstance(d, dict):
        raise DesignError("%s: a design is a JSON object" % rel)
    m = re.match(r"level-(\d\d)\.json$", os.path.basename(path))
    for key in ("level", "name", "idea", "look", "finish", "pieces"):
        if key not in d:
            raise DesignError("%s: missing '%s'" % (rel, key))
    if not m or d["level"] != int(m.group(1)) or not 1 <= d["level"] <= 30:
        raise DesignError("%s: 'level' must be the number in the file name, 1 to 30" % rel)
    if d["look"] not in LOOKS:
        raise DesignError("%s: 'look' must be summer or autumn" % rel)
    if not isinstance(d["pieces"], list):
        raise DesignError("%s: 'pieces' must be a list" % rel)
    if d.get("left_edge", "wall") not in ("wall", "spikes"):
        raise DesignError("%s: 'left_edge' must be wall or spikes" % rel)
    return d


def expand(path, design, variant):
    lv = Level(path, design, variant)
    rel = os.path.relpath(path, ROOT)
    finish = resolve(design["finish"], variant, rel + ": finish")
    carrots = resolve(design.get("carrots", 0), variant, rel + ": carrots")
    pieces = []
    for i, raw in enumerate(design["pieces"]):
        where = "%s: pieces[%d]" % (rel, i)
        if not isinstance(raw, dict) or raw.get("kind") not in PIECES:
            raise DesignError("%s: each piece is an object whose 'kind' is one of %s" % (where, ", ".join(sorted(PIECES))))
        only = raw.get("variants", "abc")
        if not isinstance(only, str) or not set(only) <= set(VARIANTS) or not only:
            raise DesignError("%s: 'variants' must be letters of abc" % where)
        if variant not in only:
            continue
        p = resolve(raw, variant, where)
        where = lv.where(i, p)
        if p["kind"] in NEEDS_ID and not isinstance(p.get("id"), str):
            raise DesignError("%s: needs an 'id'" % where)
        pieces.append((i, p, where))
    # Ground first, so monsters and finish can stand on it whatever the order in the file.
    pieces.sort(key=lambda t: (t[1]["kind"] != "ground", t[0]))
    for i, p, where in pieces:
        try:
            made = PIECES[p["kind"]](lv, p, where)
        except DesignError as e:
            if str(e).startswith(rel):
                raise
            raise DesignError("%s: %s" % (where, e))
        except (TypeError, ValueError, KeyError, IndexError) as e:
            # A value of the wrong shape that no check above caught: still name the piece.
            raise DesignError("%s: a value has the wrong type or shape (%s)" % (where, e))
        for obj in made if isinstance(made, list) else [made]:
            lv.add(obj, hidden=p.get("hidden", False))
    try:
        close_ground(lv)
    except DesignError as e:
        raise DesignError("%s (variant %s): %s" % (rel, variant, e))
    fx = finish if isinstance(finish, (int, float)) else None
    if fx is None:
        raise DesignError("%s: 'finish' must be the burrow's x" % rel)
    ftop = ground_top_at(lv, fx)
    if ftop is None:
        raise DesignError("%s: no ground under the finish at x %s" % (rel, fmt(fx)))
    override = {"finish": {"position": pos(fx, ftop + 1, 1)}}
    if lv.look == "autumn":
        override["background"] = {"sprite": {"name": "bg_autumn"}}
    if carrots:
        # An override of the frame's rabbit replaces the frame's own override of it, so the wiring is repeated.
        fields = {"havucsayisi": carrots, "arkaplan": {"ref": "background/arkaplan"}, "failed": {"ref": "menu/failed"},
                  "button": {"ref": "hud/pause"}, "text": {"ref": "hud/carrots"}}
        override["rabbit"] = {"override": {"tavsan": {"behaviours": [{"class": "tavsankontrol", "fields": fields}]}}}
        override["hud"] = {"override": {"carrots": {"text": {"text": str(carrots)}}}}
    frame = {"prefab": "prefabs/level-frame.json", "id": "frame", "override": override}
    comment = "Level %d%s, \"%s\": %s Generated by tools/levels.py from content/levels/level-%02d.json; edit the design, not this file." % (
        design["level"], variant, design["name"], design["idea"], design["level"])
    return {"comment": comment, "objects": [frame] + lv.objects}, lv


def dump_scene(scene):
    lines = ["{", '  "comment": %s,' % json.dumps(scene["comment"], ensure_ascii=False), '  "objects": [']
    objs = scene["objects"]
    for i, o in enumerate(objs):
        lines.append("    " + json.dumps(o, ensure_ascii=False, separators=(", ", ": ")) + ("," if i < len(objs) - 1 else ""))
    lines += ["  ]", "}", ""]
    return "\n".join(lines)


def build_list(existing, designed):
    scenes = dict(existing["scenes"])
    for n in range(1, 31):
        for d, v in enumerate(VARIANTS, start=1):
            index = 3 * (n - 1) + d
            scenes[str(index)] = scene_name(n if n in designed else 1, v)
    out = dict(existing)
    out["scenes"] = {k: scenes[k] for k in sorted(scenes, key=int)}
    return json.dumps(out, indent=2, ensure_ascii=False) + "\n"


def generate():
    """Every generated file's path and text."""
    files = {}
    designed = {}
    report = []
    for path in sorted(glob.glob(os.path.join(DESIGNS, "level-*.json"))):
        design = load_design(path)
        designed[design["level"]] = design
        for v in VARIANTS:
            scene, lv = expand(path, design, v)
            files[os.path.join(ROOT, "content", scene_name(design["level"], v))] = dump_scene(scene)
            report.append((design["level"], v, design["name"], sorted(lv.classes), lv.stars))
    if 1 not in designed:
        raise DesignError("content/levels/level-01.json is missing: it stands in for every level not yet designed")
    with open(BUILD, encoding="utf-8") as f:
        existing = json.load(f)
    files[BUILD] = build_list(existing, designed)
    return files, report


def main(argv):
    mode = argv[1] if len(argv) > 1 else "--write"
    if mode not in ("--write", "--check", "--list"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        files, report = generate()
    except DesignError as e:
        print("levels: %s" % e, file=sys.stderr)
        return 2
    if mode == "--list":
        used = set()
        for n, v, name, classes, stars in report:
            used |= set(classes)
            print("%2d%s  %-24s stars %d  %s" % (n, v, name, stars, " ".join(classes)))
        print("used by no level yet: %s" % (" ".join(sorted(LEVEL_CLASSES - used)) or "none"))
        return 0
    stale = sorted(os.path.join(SCENES, f) for f in os.listdir(SCENES) if f.endswith(".json")
                   and os.path.join(SCENES, f) not in files) if os.path.isdir(SCENES) else []
    if mode == "--check":
        bad = []
        for path, text in sorted(files.items()):
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() == text:
                        continue
            except FileNotFoundError:
                pass
            bad.append(os.path.relpath(path, ROOT))
        bad += ["%s (no design)" % os.path.relpath(p, ROOT) for p in stale]
        for b in bad:
            print("levels: out of date: %s" % b, file=sys.stderr)
        if bad:
            print("levels: run tools/levels.py to regenerate from content/levels/", file=sys.stderr)
            return 1
        return 0
    os.makedirs(SCENES, exist_ok=True)
    for path, text in files.items():
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            print("wrote %s" % os.path.relpath(path, ROOT))
    for p in stale:
        os.remove(p)
        print("removed %s" % os.path.relpath(p, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
