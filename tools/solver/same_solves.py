#!/usr/bin/env python3
"""Compares two solver output folders: the recordings byte for byte, the
reports with their timings left out. Exit 0 when they are the same.

usage: same_solves.py DIR_A DIR_B
"""
import json
import sys
from pathlib import Path


def untimed(value):
    """The report without what depends on the machine: seconds and worker figures."""
    if isinstance(value, dict):
        return {k: untimed(v) for k, v in value.items() if "seconds" not in k and k not in ("workers", "busy")}
    if isinstance(value, list):
        return [untimed(v) for v in value]
    return value


def comparable(report):
    """The report as two solves of the same levels must agree on it. The two
    searches of a variant share one cache of tries, and which of them plays
    a shared try first is a matter of timing: only their sum is fixed."""
    report = untimed(report)
    total = sum(report.get(part, {}).pop("search_tries", 0) for part in ("win", "stars"))
    report["search_tries_both"] = total
    return report


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    a, b = Path(argv[1]), Path(argv[2])
    names = sorted({p.name for p in a.glob("level-*.json")} | {p.name for p in b.glob("level-*.json")})
    if not names:
        print(f"no level files in {a} or {b}", file=sys.stderr)
        return 2
    differ = 0
    for name in names:
        fa, fb = a / name, b / name
        if not fa.exists() or not fb.exists():
            print(f"{name}: only in {fa.parent if fa.exists() else fb.parent}")
            differ += 1
        elif name.endswith(".report.json"):
            ra, rb = comparable(json.loads(fa.read_text())), comparable(json.loads(fb.read_text()))
            if ra != rb:
                keys = sorted(k for k in set(ra) | set(rb) if ra.get(k) != rb.get(k))
                print(f"{name}: reports differ in {', '.join(keys)}")
                differ += 1
        elif fa.read_bytes() != fb.read_bytes():
            print(f"{name}: recordings differ")
            differ += 1
    print(f"{len(names)} files compared, {differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
