#!/usr/bin/env python3
"""The level expander: what it builds around a design's pieces, and the errors a bad design gets."""
import sys
import json
import os
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import levels  # noqa: E402  (the expander, from tools/)

BASE = {"level": 5, "name": "Test", "idea": "a test", "look": "summer", "finish": 20,
        "pieces": [{"kind": "ground", "id": "start", "span": [-6, 10]},
                   {"kind": "ground", "id": "far", "span": [14, 24]}]}


def expand(design, variant="a", raw=None):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "level-05.json")
        with open(path, "w") as f:
            f.write(raw if raw is not None else json.dumps(design))
        return levels.expand(path, levels.load_design(path), variant)


def with_pieces(*extra, **keys):
    d = json.loads(json.dumps(BASE))
    d["pieces"] += list(extra)
    d.update(keys)
    return d


class Builds(unittest.TestCase):
    def test_pits_get_spikes_and_the_ends_walls(self):
        scene, _ = expand(BASE)
        objs = {o["id"]: o for o in scene["objects"][1:]}
        pit = objs["pit_far"]
        self.assertEqual(pit["tag"], "enemy")
        self.assertEqual(pit["position"][:2], [12, -2.2])
        self.assertEqual(pit["colliders"][0]["size"][0], 4)
        self.assertLess(objs["wallLeft"]["position"][0], -6)
        self.assertGreater(objs["wallRight"]["position"][0], 24)
        self.assertEqual(scene["objects"][0]["override"]["finish"]["position"], [20, 1, 1])

    def test_a_spiked_left_edge_lies_between_the_start_and_the_wall(self):
        scene, _ = expand(with_pieces(left_edge="spikes"))
        objs = {o["id"]: o for o in scene["objects"][1:]}
        self.assertEqual(objs["pitLeft"]["position"][:2], [-8, -2.2])
        self.assertEqual(objs["wallLeft"]["position"][0], -11)

    def test_variant_values_and_pieces(self):
        d = with_pieces({"kind": "star", "id": "s", "x": {"a": 1, "b": 2, "c": 3}, "y": 2},
                        {"kind": "carrot", "id": "k", "x": 3, "y": 0.6, "variants": "c"})
        for v, x in (("a", 1), ("b", 2), ("c", 3)):
            scene, _ = expand(d, v)
            objs = {o["id"]: o for o in scene["objects"][1:]}
            self.assertEqual(objs["s"]["position"][0], x)
            self.assertEqual("k" in objs, v == "c")

    def test_a_variants_null_leaves_the_key_out(self):
        d = with_pieces({"kind": "platform", "id": "ferry", "x": 12, "top": 0, "move": "sideways",
                         "phase": {"a": 1.5, "b": None, "c": None}})
        for v, fields in (("a", {"canavarTime": 1.5}), ("b", None)):
            scene, _ = expand(d, v)
            ferry = {o["id"]: o for o in scene["objects"][1:]}["ferry"]
            self.assertEqual(ferry["behaviours"][0].get("fields"), fields)

    def test_hidden_ground_keeps_the_spikes_below_it(self):
        scene, _ = expand(with_pieces({"kind": "ground", "id": "bridge", "span": [11, 13], "hidden": True}))
        objs = {o["id"]: o for o in scene["objects"][1:]}
        self.assertFalse(objs["bridge"]["active"])
        self.assertIn("pit_far", objs)

    def test_start_carrots_keep_the_frame_wiring(self):
        scene, _ = expand(with_pieces(carrots=2))
        fields = scene["objects"][0]["override"]["rabbit"]["override"]["tavsan"]["behaviours"][0]["fields"]
        self.assertEqual(fields["havucsayisi"], 2)
        for key in ("arkaplan", "failed", "button", "text"):
            self.assertIn(key, fields)


class Errors(unittest.TestCase):
    CASES = [
        ("broken JSON", None, '{"level": 5,\n "name": }', "level-05.json: line 2 column"),
        ("missing key", {k: v for k, v in BASE.items() if k != "finish"}, None, "missing 'finish'"),
        ("half a per-variant value", with_pieces({"kind": "star", "id": "s", "x": {"a": 1, "b": 2}, "y": 1}), None,
         "pieces[2]: a per-variant value needs all of a, b and c"),
        ("unknown kind", with_pieces({"kind": "cloud", "id": "c"}), None, "pieces[2]: each piece is an object whose 'kind'"),
        ("overlapping ground", with_pieces({"kind": "ground", "id": "mid", "span": [9, 15]}), None, "overlap"),
        ("four stars", with_pieces(*[{"kind": "star", "id": "s%d" % i, "x": i, "y": 2} for i in range(4)]), None,
         "pieces[5] id 's3' (star): a level holds at most three stars"),
        ("no ground at the start", dict(BASE, pieces=[{"kind": "ground", "id": "far", "span": [14, 24]}]), None,
         "no ground run covers it"),
        ("a piece without its id", with_pieces({"kind": "carrot", "x": 1, "y": 1}), None, "pieces[2] (carrot): needs an 'id'"),
        ("a number that is not one", with_pieces({"kind": "carrot", "id": "k", "x": "one", "y": 1}), None,
         "'x' must be a number"),
        ("the finish over a pit", with_pieces(finish=12), None, "no ground under the finish at x 12"),
        ("two rock throwers", with_pieces({"kind": "thrower", "id": "t1", "x": 2, "attack": [0, 3]},
                                          {"kind": "thrower", "id": "t2", "x": 4, "attack": [0, 3]}), None,
         "one rock thrower a level"),
        ("a value of the wrong shape", with_pieces({"kind": "ground", "id": "g", "span": [30, 32], "top": "high"}), None,
         "pieces[2] id 'g' (ground): a value has the wrong type or shape"),
        ("a platform of odd width", with_pieces({"kind": "platform", "id": "p", "x": 2, "top": 2, "width": 4}), None,
         "'width' must be 3, 6, 9"),
    ]

    def test_each_names_the_file_and_the_place(self):
        for name, design, raw, expected in self.CASES:
            with self.subTest(name):
                with self.assertRaises(levels.DesignError) as e:
                    expand(design, raw=raw)
                self.assertIn("level-05.json", str(e.exception))
                self.assertIn(expected, str(e.exception))


if __name__ == "__main__":
    unittest.main()
