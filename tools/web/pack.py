#!/usr/bin/env python3
"""Assembles the phone build's site from the wasm code and content/.

    pack.py --content content --code build/web-build/code --work build/web-build/pack
            --site build/web [--test-site build/web-test] --page web

The scene data (build list, scenes, prefabs, animators) goes into one
preloaded file-system pack; sprites become WebP files and sounds MP3 files
that the page fetches as scenes want them (the pack holds an empty file of
each name so the engine's existence checks keep working). Icons are drawn
from the rabbit's art. A service worker caches every file at install, its
cache named after a hash of them all. The sizes are printed and written to
SITE/sizes.json.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
import urllib.parse
from pathlib import Path

SCENE_DATA = ("build.json", "scenes", "prefabs", "animators")
THEME = "#2f7d32"
BACKGROUND = "#1a1a1f"


def fail(message):
    sys.exit("pack: " + message)


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        fail(" ".join(str(c) for c in cmd) + " failed:\n" + r.stderr)


def fresh(out, src):
    return out.exists() and out.stat().st_mtime >= src.stat().st_mtime


def gz(path):
    return len(gzip.compress(path.read_bytes(), 9))


def scene_data(content, work):
    """Copies the scene data and writes the empty asset names; the pack's folder."""
    root = work / "fs"
    if root.exists():
        shutil.rmtree(root)
    dest = root / "content"
    for part in SCENE_DATA:
        src = content / part
        if src.is_dir():
            for f in sorted(src.rglob("*.json")):
                out = dest / f.relative_to(content)
                out.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(f, out)
        elif src.is_file():
            dest.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(src, dest / part)
    for kind in ("sprites", "sounds"):
        (dest / kind).mkdir(parents=True, exist_ok=True)
        for f in sorted((content / kind).iterdir()):
            if f.suffix in (".png", ".wav", ".ogg"):
                (dest / kind / f.name).write_bytes(b"")
    return root


def sprites(content, site):
    out = site / "sprites"
    out.mkdir(parents=True, exist_ok=True)
    names = []
    for f in sorted((content / "sprites").glob("*.png")):
        webp = out / (f.stem + ".webp")
        if not fresh(webp, f):
            # Lossy with an exact alpha edge: the art is flat colour, so quality 82 is invisible here.
            run(["cwebp", "-quiet", "-q", "82", "-alpha_q", "100", "-exact", str(f), "-o", str(webp)])
        names.append(f.stem)
    for old in out.glob("*.webp"):
        if old.stem not in names:
            old.unlink()
    return names


def sounds(content, site):
    out = site / "sounds"
    out.mkdir(parents=True, exist_ok=True)
    names = []
    for f in sorted((content / "sounds").iterdir()):
        if f.suffix not in (".wav",):
            continue
        mp3 = out / (f.stem + ".mp3")
        if not fresh(mp3, f):
            # Mono effects at 64 kbit/s, music at 96: small, and decoded by every phone browser.
            rate = "96" if f.stem == "music" else "64"
            run(["lame", "--quiet", "-m", "m", "-b", rate, str(f), str(mp3)])
        names.append(f.stem)
    return names


def icons(content, site):
    out = site / "icons"
    out.mkdir(parents=True, exist_ok=True)
    art = content / "art" / "rabbit.svg"
    for size in (192, 512):
        png = out / "icon-{}.png".format(size)
        if not fresh(png, art):
            # The rabbit's first cell (256 x 256 drawing units) on the theme colour.
            zoom = size / 256
            run(["rsvg-convert", "--left=0", "--top=0", "--page-width={}".format(size),
                 "--page-height={}".format(size), "-x", str(zoom), "-y", str(zoom), "-b", THEME,
                 "-o", str(png), str(art)])


def strings_in(value, found):
    if isinstance(value, str):
        found.add(value)
    elif isinstance(value, list):
        for v in value:
            strings_in(v, found)
    elif isinstance(value, dict):
        for v in value.values():
            strings_in(v, found)


def menu_sprites(content, sprite_names):
    """Sprites the start menu can show: names in its scene and the prefabs and animators it places."""
    build = json.loads((content / "build.json").read_text())
    scene = content / build["scenes"]["0"]
    seen, todo, found = set(), [scene], set()
    while todo:
        f = todo.pop()
        if f in seen or not f.is_file():
            continue
        seen.add(f)
        words = set()
        strings_in(json.loads(f.read_text()), words)
        for w in words:
            if w.endswith(".json"):
                todo.append(content / w)
        found |= words
    return sorted(n for n in sprite_names if n in found)


def page(page_dir, site, code_name, sound_names, first_sprites):
    for f in ("page.js", "page.css"):
        shutil.copyfile(page_dir / f, site / f)
    html = (page_dir / "index.html").read_text()
    # The start menu's sprites are fetched while the code compiles and the scene is built,
    # not only once the scene asks for them (the names as the page's encodeURIComponent spells them).
    preload = "".join('<link rel="preload" href="sprites/{}.webp" as="image">\n'.format(
        urllib.parse.quote(n, safe="-_.!~*'()")) for n in first_sprites)
    html = html.replace("@CODE@", code_name).replace("@SOUNDS@", json.dumps(sound_names))
    html = html.replace("@PRELOAD@\n", preload)
    (site / "index.html").write_text(html)
    manifest = {
        "name": "Spring Hare",
        "short_name": "Spring Hare",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "theme_color": THEME,
        "background_color": BACKGROUND,
        "icons": [
            {"src": "icons/icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icons/icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        ],
    }
    (site / "manifest.webmanifest").write_text(json.dumps(manifest, indent=2) + "\n")


def service_worker(page_dir, site):
    files = sorted(str(p.relative_to(site)) for p in site.rglob("*")
                   if p.is_file() and p.name not in ("sw.js", "sizes.json"))
    digest = hashlib.sha256()
    for f in files:
        digest.update(f.encode())
        digest.update((site / f).read_bytes())
    version = digest.hexdigest()[:12]
    sw = (page_dir / "sw.js").read_text()
    sw = sw.replace("@VERSION@", version).replace("@FILES@", json.dumps(["./"] + files))
    (site / "sw.js").write_text(sw)
    return version, files


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--content", type=Path, required=True)
    a.add_argument("--code", type=Path, required=True)
    a.add_argument("--work", type=Path, required=True)
    a.add_argument("--site", type=Path, required=True)
    a.add_argument("--test-site", type=Path)
    a.add_argument("--page", type=Path, required=True)
    a.add_argument("--packager", default="/usr/share/emscripten/tools/file_packager")
    o = a.parse_args()
    for tool in ("cwebp", "lame", "rsvg-convert"):
        if not shutil.which(tool):
            fail(tool + " not found: run scripts/install-deps web")

    site = o.site
    site.mkdir(parents=True, exist_ok=True)
    o.work.mkdir(parents=True, exist_ok=True)
    fs_root = scene_data(o.content, o.work)
    run([o.packager, str(site / "content.data"), "--preload", "{}@/content".format(fs_root / "content"),
         "--js-output={}".format(site / "content.js"), "--no-heap-copy"])
    sprite_names = sprites(o.content, site)
    sound_names = sounds(o.content, site)
    icons(o.content, site)

    def publish(where, code):
        for ext in ("js", "wasm"):
            shutil.copyfile(o.code / "{}.{}".format(code, ext), where / "{}.{}".format(code, ext))
        page(o.page, where, code, sound_names, menu)
        return service_worker(o.page, where)

    menu = menu_sprites(o.content, sprite_names)
    version, files = publish(site, "springhare")

    code = gz(site / "springhare.wasm") + gz(site / "springhare.js") + gz(site / "page.js")
    start = code + gz(site / "content.data") + gz(site / "content.js") + gz(site / "index.html") + \
        gz(site / "page.css") + sum(gz(site / "sprites" / (n + ".webp")) for n in menu)
    pack = sum(gz(site / f) for f in files)
    sizes = {"version": version, "code_gzip": code, "start_menu_gzip": start, "site_gzip": pack,
             "sprites_gzip": sum(gz(site / "sprites" / (n + ".webp")) for n in sprite_names),
             "sounds_gzip": sum(gz(site / "sounds" / (n + ".mp3")) for n in sound_names),
             "files": len(files)}
    (site / "sizes.json").write_text(json.dumps(sizes, indent=2) + "\n")
    kb = lambda n: "{:.0f} kB".format(n / 1000)
    print("phone build {}: code {} (budget 300 kB), start menu {} (budget 1500 kB), "
          "whole site {} (budget 3000 kB), gzip -9; {} files".format(
              version, kb(code), kb(start), kb(pack), len(files)))

    if o.test_site:
        # The same site with the test hook's build of the code, for the browser tests only.
        if o.test_site.exists():
            shutil.rmtree(o.test_site)
        shutil.copytree(site, o.test_site, ignore=shutil.ignore_patterns("springhare.js", "springhare.wasm", "sw.js"))
        publish(o.test_site, "springhare-test")


if __name__ == "__main__":
    main()
