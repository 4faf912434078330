#!/usr/bin/env python3
"""Draws every level and variant for a person to look at, into build/screens/levels/:

    level-NN-V.png        the level as the player first sees it (build/springhare --scene INDEX)
    level-NN-V-whole.png  the whole level in one view (the same scene, the camera pulled back)
    contact-sheet.png     every whole-level view in one image: a row per level, columns c, b, a

    tools/level_screens.py [LEVEL ...]     (default: every level that has a design)

Needs the desktop build (build/springhare), xvfb-run and Pillow (python3-pil).
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

try:
    from PIL import Image, ImageDraw
except ImportError:
    # Debian's Pillow lives with Debian's python; another python3 first on PATH may lack it.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("level_screens: needs Pillow (apt-get install python3-pil)")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "build", "screens", "levels")
GAME = os.path.join(ROOT, "build", "springhare")
VARIANTS = "abc"
WHOLE = (2400, 600)
THUMB = (800, 200)


def extent(scene):
    """The x range and the top of everything the level places, from its ground and pieces."""
    xs, tops = [], [0.0]
    for o in scene["objects"][1:]:
        p = o.get("position")
        if not p:
            continue
        x, y = p[0], p[1]
        w = 0
        for c in o.get("colliders", []):
            if "size" in c:
                w = max(w, c["size"][0])
        if o.get("tag") == "yer":
            tops.append(y + (o["colliders"][0]["size"][1] / 2 if o.get("colliders") else 0))
        elif not o.get("colliders") or not o["colliders"][0].get("trigger"):
            tops.append(y)
        xs += [x - w / 2, x + w / 2]
    return min(xs), max(xs), max(tops)


def whole_scene(scene):
    """The scene with the camera and background pulled back to show all of it, and the controls hidden."""
    x0, x1, top = extent(scene)
    width = x1 - x0 + 2
    half = max(width * WHOLE[1] / WHOLE[0] / 2, (top + 4) / 2 + 1)
    cx, cy = (x0 + x1) / 2, half - 4.5
    frame = json.loads(json.dumps(scene["objects"][0]))
    ov = frame.setdefault("override", {})
    ov["camera"] = {"position": [cx, cy, -10], "camera": {"size": half}}
    ov["background"] = dict(ov.get("background", {}))
    ov["background"]["position"] = [cx, cy, 20]
    ov["background"].setdefault("sprite", {})["size"] = [half * 2 * WHOLE[0] / WHOLE[1] * 1.05, half * 2 * 1.05]
    ov.setdefault("hud", {})["active"] = False
    rest = json.loads(json.dumps(scene["objects"][1:]))
    for o in rest:
        if o.get("prefab") == "prefabs/hints.json":
            o.setdefault("override", {})["canvas"] = {"active": False}
    return {"comment": "whole-level view, written by tools/level_screens.py", "objects": [frame] + rest}


def shoot(args, out, age):
    if os.path.exists(out):
        os.remove(out)  # so that a failed run cannot leave an old picture looking new
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 2560x1440x24", GAME] + args + ["--screenshot", "20", out]
    with tempfile.TemporaryDirectory() as store:
        # Each copy of the game gets a preference store of its own: they run side by side, and the
        # player's own store is left alone.
        env = dict(os.environ, XDG_DATA_HOME=store)
        # The age group the variant is played by, as the age gate saves it: the level's title
        # shows its number only once the age is known.
        os.makedirs(os.path.join(store, "springhare"))
        with open(os.path.join(store, "springhare", "preferences.json"), "w") as f:
            json.dump({"texts": {"age": age}}, f)
        for _ in range(3):  # parallel xvfb-run -a can race for a display number; try again
            r = subprocess.run(cmd, capture_output=True, text=True, cwd=ROOT, env=env)
            if r.returncode == 0 and os.path.exists(out):
                return None
    return "%s: %s" % (out, (r.stderr or r.stdout).strip().splitlines()[-1:] or "failed")


def main(argv):
    wanted = {int(a) for a in argv[1:]}
    os.makedirs(os.path.join(OUT, "whole"), exist_ok=True)
    with open(os.path.join(ROOT, "content", "build.json")) as f:
        build = json.load(f)["scenes"]
    jobs, levels = [], []
    for path in sorted(glob.glob(os.path.join(ROOT, "content", "scenes", "levels", "level-*.json"))):
        m = re.match(r"level-(\d\d)-([abc])\.json$", os.path.basename(path))
        n, v = int(m.group(1)), m.group(2)
        if wanted and n not in wanted:
            continue
        index = 3 * (n - 1) + VARIANTS.index(v) + 1
        if build.get(str(index)) != "scenes/levels/" + os.path.basename(path):
            continue
        levels.append((n, v))
        name = "level-%02d-%s" % (n, v)
        with open(path) as f:
            scene = json.load(f)
        whole = os.path.join(OUT, "whole", name + ".json")
        with open(whole, "w") as f:
            json.dump(whole_scene(scene), f)
        jobs.append((["--scene", str(index), "--window", "1280x720"], os.path.join(OUT, name + ".png"), v))
        jobs.append((["--scene", whole, "--window", "%dx%d" % WHOLE], os.path.join(OUT, name + "-whole.png"), v))
    with ThreadPoolExecutor(4) as ex:
        errors = [e for e in ex.map(lambda j: shoot(*j), jobs) if e]
    for e in errors:
        print("level_screens: %s" % e, file=sys.stderr)
    numbers = sorted({n for n, _ in levels})
    if numbers:
        label = 60
        sheet = Image.new("RGB", (label + THUMB[0] * 3, THUMB[1] * len(numbers)), (40, 34, 56))
        draw = ImageDraw.Draw(sheet)
        for row, n in enumerate(numbers):
            draw.text((12, row * THUMB[1] + THUMB[1] // 2 - 6), "%2d" % n, fill=(255, 248, 224))
            for col, v in enumerate("cba"):
                shot = os.path.join(OUT, "level-%02d-%s-whole.png" % (n, v))
                if os.path.exists(shot):
                    with Image.open(shot) as im:
                        sheet.paste(im.convert("RGB").resize(THUMB), (label + col * THUMB[0], row * THUMB[1]))
                draw.text((label + col * THUMB[0] + 8, row * THUMB[1] + 6), v, fill=(40, 34, 56))
        sheet.save(os.path.join(OUT, "contact-sheet.png"))
        print("wrote %s (%d levels, %d images)" % (os.path.relpath(os.path.join(OUT, "contact-sheet.png"), ROOT),
                                                   len(numbers), len(jobs)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
