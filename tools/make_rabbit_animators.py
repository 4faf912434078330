#!/usr/bin/env python3
"""Writes the two rabbit animation controllers:

  content/animators/rabbit.json        the rabbit of the levels
  content/animators/intro_rabbit.json  the hopping rabbit of the story scenes

Both have one state per pose bool and may go from any pose to any other, which
is too many transitions to keep by hand; edit the tables here and run
  python3 tools/make_rabbit_animators.py
The other controllers in content/animators/ are written by hand.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "content" / "animators"

# Clips shared by both rabbits. A left-facing state uses the same clip: the
# engine mirrors the rabbit by its negative horizontal scale.
CLIPS = {
    "idle":   {"frames": ["rabbit_idle_0", "rabbit_idle_1"], "fps": 2.5, "loop": True},
    "jump":   {"frames": ["rabbit_jump_0", "rabbit_jump_1"], "fps": 8},
    "jump2":  {"frames": ["rabbit_jump2_0", "rabbit_jump2_1"], "fps": 8},
    "down":   {"frames": ["rabbit_down_0", "rabbit_down_1"], "fps": 8, "loop": True},
    "down2":  {"frames": ["rabbit_down2_0", "rabbit_down2_1"], "fps": 8, "loop": True},
    "attack": {"frames": ["rabbit_attack_0", "rabbit_attack_1"], "fps": 6},
    "dead":   {"frames": ["rabbit_dead_0", "rabbit_dead_1", "rabbit_dead_2"], "fps": 6},
}

POSES = ["idle", "jump", "jump2", "down", "down2"]


def pose_moves(states):
    """From each pose state to every other, when the other's bool is on.

    The leaving state's own bool must be off too, so two bools left on at once
    hold the current pose instead of flickering between the two."""
    out = []
    for s in states:
        for t in states:
            if s != t:
                out.append({"from": s, "to": t,
                            "when": [{"param": t, "is": True}, {"param": s, "is": False}]})
    return out


def rabbit():
    poses = [p + suffix for p in POSES for suffix in ("", "sol")]
    params = {p: {"type": "bool", "default": True} if p == "idle" else {"type": "bool"} for p in poses}
    for t in ("attack", "attacksol", "dead", "deadsol"):
        params[t] = {"type": "trigger"}
    states = [{"name": p, "clip": p.removesuffix("sol")} for p in poses]
    states += [{"name": n, "clip": n.removesuffix("sol")} for n in ("attack", "attacksol", "dead", "deadsol")]
    transitions = [
        {"from": "any", "to": "dead", "when": [{"param": "dead"}]},
        {"from": "any", "to": "deadsol", "when": [{"param": "deadsol"}]},
    ]
    # A throw interrupts any pose and returns to whichever pose is on once it has played.
    for s in poses:
        transitions.append({"from": s, "to": "attack", "when": [{"param": "attack"}]})
        transitions.append({"from": s, "to": "attacksol", "when": [{"param": "attacksol"}]})
    transitions += pose_moves(poses)
    for a in ("attack", "attacksol"):
        for t in poses:
            transitions.append({"from": a, "to": t, "when": [{"param": t, "is": True}], "atEnd": True})
    return {"parameters": params, "clips": CLIPS, "states": states, "transitions": transitions}


def intro_rabbit():
    params = {p: {"type": "bool"} for p in POSES}
    clips = {p: CLIPS[p] for p in POSES}
    states = [{"name": p, "clip": p} for p in POSES]
    return {"parameters": params, "clips": clips, "states": states, "transitions": pose_moves(POSES)}


def dump(doc):
    """JSON with one parameter, clip, state or transition per line."""
    lines = ["{"]
    sections = list(doc.items())
    for i, (key, value) in enumerate(sections):
        comma = "," if i + 1 < len(sections) else ""
        if isinstance(value, dict):
            items = [f"    {json.dumps(k)}: {json.dumps(v)}" for k, v in value.items()]
            lines.append(f"  {json.dumps(key)}: {{")
            lines.append(",\n".join(items))
            lines.append(f"  }}{comma}")
        else:
            items = [f"    {json.dumps(v)}" for v in value]
            lines.append(f"  {json.dumps(key)}: [")
            lines.append(",\n".join(items))
            lines.append(f"  ]{comma}")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, doc in (("rabbit.json", rabbit()), ("intro_rabbit.json", intro_rabbit())):
        (OUT / name).write_text(dump(doc))
        print(f"wrote content/animators/{name}: {len(doc['states'])} states, "
              f"{len(doc.get('transitions', []))} transitions")


if __name__ == "__main__":
    main()
