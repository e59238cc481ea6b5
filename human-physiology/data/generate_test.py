#!/usr/bin/env python3
"""Tests of the capability data generator: what it writes from a small source,
and that it refuses inconsistent sources with a message naming the fault."""

import copy
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # leave no cache beside the sources
import generate  # noqa: E402


def sample_capability():
    """The worked sample of FORMAT.md, as plain JSON values."""
    with open(os.path.join(HERE, "respiratory.json"), encoding="utf-8") as f:
        caps = json.load(f)["capabilities"]
    return next(c for c in caps if c["key"] == "hp_alveolar_gas_equation")


def small_model(sources=("topic.json", "not-yet.json")):
    # A source that does not exist keeps the topic counts from being checked.
    with open(os.path.join(HERE, "model.json"), encoding="utf-8") as f:
        model = json.load(f)
    model["sources"] = list(sources)
    return model


class DataDir:
    """A temporary data directory with model.json and source files."""

    def __init__(self, caps, model=None, raw=None):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        with open(os.path.join(self.dir, "model.json"), "w", encoding="utf-8") as f:
            json.dump(model or small_model(), f, ensure_ascii=False)
        with open(os.path.join(self.dir, "topic.json"), "w", encoding="utf-8") as f:
            if raw is not None:
                f.write(raw)
            else:
                json.dump({"capabilities": caps}, f, ensure_ascii=False)

    def read(self):
        return generate.read_sources(self.dir)

    def close(self):
        self.tmp.cleanup()


class GeneratedDocuments(unittest.TestCase):
    def setUp(self):
        self.data = DataDir([sample_capability()])
        self.model, self.caps, self.missing = self.data.read()

    def tearDown(self):
        self.data.close()

    def test_pack_procedure_and_forms(self):
        pack = json.loads(generate.to_text(generate.build_pack(self.model, self.caps)))
        proc = pack["procedures"][0]
        self.assertEqual(proc["key"], "hp_alveolar_gas_equation")
        self.assertTrue(proc["native"])
        self.assertEqual(proc["templates"], proc["questions"][:2])
        self.assertEqual(len(proc["questions"]), 5)
        self.assertEqual([o["expr"] for o in proc["outputs"]], [None] * 3)
        self.assertEqual(proc["inputs"][1], {"symbol": "Patm", "kind": "pressure",
                                             "meaning": "barometric pressure (e.g. in mmHg)",
                                             "type": "number", "required": True, "choices": []})
        forms = pack["forms"]
        self.assertEqual([f["outcome"] for f in forms],
                         ["SOLVED", "SOLVED", "NEEDS_INPUT", "UNRECOGNIZED_FORMAT", "INVALID_INPUT"])
        rq = forms[0]["checks"][4]
        self.assertEqual(rq["q"], "alveolar gas equation: FiO2 = 0.21, Patm = 760 mmHg, "
                                  "PH2O = 47 mmHg, PaCO2 = 40 mmHg, RQ = 1.20")
        self.assertEqual(rq["inputs"], {"FiO2": 0.21, "Patm": "760 mmHg", "PH2O": "47 mmHg",
                                        "PaCO2": "40 mmHg", "RQ": 1.2})

    def test_number_texts_are_kept(self):
        text = generate.to_text(generate.build_pack(self.model, self.caps))
        self.assertIn('"RQ":1.2}', text)
        self.assertIn("RQ = 1.20", text)
        self.assertIn('"value":9.80665', text)

    def test_model_document_entry(self):
        doc = generate.build_model_document(self.model, self.caps)
        cap = doc["caps"]["hp_alveolar_gas_equation"]
        self.assertEqual(cap["question"], self.caps[0]["procedure"]["templates"][0])
        self.assertEqual(cap["conditions"], ["0 < FiO2 <= 1", "Patm > PH2O", "0 < RQ <= 1.5"])
        self.assertEqual(len(cap["cond_math"]), 3)
        self.assertEqual(cap["example"]["Patm"], ["101325.01443540001", ""])
        runs = json.loads(generate.to_text(cap["eq"]))
        self.assertEqual(runs[:5], [["P", 0], ["A", 2], ["O", 0], ["2", 2], [" = F", 0]])
        self.assertNotIn("target", cap)

    def test_catalog_index_sorts_titles_without_case(self):
        a = copy.deepcopy(sample_capability())
        b = copy.deepcopy(sample_capability())
        b["key"], b["name"] = "hp_b", "ATPS first"
        for q in b["questions"]:
            q["q"] = q["q"].replace("alveolar gas equation", "atps")
        with DataDirContext([a, b]) as (model, caps, _):
            index = generate.build_catalog_index(model, caps)
            resp = next(t for t in index[0]["topics"] if t["name"] == "Respiratory")
            self.assertEqual([c[1] for c in resp["caps"]], ["Alveolar gas equation", "ATPS first"])
            self.assertEqual([t["name"] for t in index[0]["topics"]], model["topics"])


class DataDirContext:
    def __init__(self, caps, model=None, raw=None):
        self.data = DataDir(caps, model, raw)

    def __enter__(self):
        return self.data.read()

    def __exit__(self, *exc):
        self.data.close()


def mutated(change):
    cap = copy.deepcopy(sample_capability())
    change(cap)
    return cap


class Refusals(unittest.TestCase):
    def assertRefused(self, caps, message, model=None, raw=None):
        data = DataDir(caps, model, raw)
        try:
            with self.assertRaises(generate.DataError) as ctx:
                data.read()
            self.assertIn(message, str(ctx.exception))
        finally:
            data.close()

    def test_inconsistent_capabilities(self):
        def set_(path, value):
            def change(cap):
                target = cap
                for p in path[:-1]:
                    target = target[p]
                target[path[-1]] = value
            return change

        def drop(path):
            def change(cap):
                target = cap
                for p in path[:-1]:
                    target = target[p]
                del target[path[-1]]
            return change

        first = ["questions", 0]

        def ambiguous_check(cap):
            # PH2O and PaCO2 both stated as 40: the PH2O check cannot tell them apart
            q = cap["questions"][0]
            q["q"] = q["q"].replace("PH2O = 47", "PH2O = 40")
            q["inputs"]["PH2O"] = "40 mmHg"
        cases = [
            (set_(["colour"], "red"), 'a capability has no field "colour"'),
            (drop(["method"]), 'a capability lacks the field "method"'),
            (set_(["key"], "AlveolarGas"), "hp_ plus snake case"),
            (set_(["topic"], "Lungs"), 'topic "Lungs" is not one of'),
            (set_(["primary"], "PB"), 'primary "PB" is not an output'),
            (set_(["inputs", 1, "kind"], "pressure_typo"), 'kind "pressure_typo" is not declared'),
            (set_(["inputs", 1, "type"], "text"), 'unknown type "text"'),
            (set_(["inputs", 1, "type"], "choice"), "a choice input needs its choices"),
            (set_(["inputs", 1, "choices"], ["a"]), "only a choice input has choices"),
            (set_(["inputs", 1, "symbol"], "FiO2"), "input FiO2 is declared twice"),
            (set_(["outputs", 1, "symbol"], "PiO2"), "output PiO2 is declared twice"),
            (set_(["example", "PB"], "1"), "worked-example key PB is not an input"),
            (drop(["example", "RQ"]), "the worked example lacks the required input RQ"),
            (set_(["cond_math"], ["0 < x"]), "cond_math must have one entry per condition (3)"),
            (set_(["math"], "\\frac{a}"), "expected {"),
            (set_(["math"], "\\integral x"), "unknown command \\integral"),
            (set_(["math"], ["^", ["i", "x"]]), "math tree rejected: unknown node ^ with 1 arguments"),
            (set_(["cond_math", 1], ["g", [["i"]]]), "cond_math 2: math tree rejected: i: text"),
            (set_(["eq"], [["x", 256]]), "equation flag outside 0 to 255: 256"),
            (set_(["eq"], "x_{1"), "eq: unclosed _{"),
            (set_(first + ["inputs", "PB"], "760 mmHg"), "PB is not a declared input"),
            (drop(first + ["inputs", "RQ"]), "the required input RQ is missing"),
            (drop(first + ["inputs"]), "a SOLVED question needs its inputs"),
            (set_(first + ["checks", 0, "input"], "PB"), 'a check changes "PB", which the question does not state'),
            (ambiguous_check, 'cannot build the check question: "40" stands 2 times'),
            (set_(["questions", 1, "template"], False), None),
            (set_(["questions", 2, "template"], True), "a template must be a SOLVED question"),
            (set_(["questions", 3, "outcome"], "NEEDS_INPUT"),
             "2 questions with the outcome NEEDS_INPUT; exactly one is documented"),
            (set_(["questions", 1, "q"], sample_capability()["questions"][0]["q"]),
             "the question is documented twice"),
            (set_(["questions", 2, "inputs"], {}), "only a SOLVED question has inputs and checks"),
        ]
        for change, message in cases:
            with self.subTest(message=message):
                cap = mutated(change)
                if message is None:
                    # one template is enough
                    with DataDirContext([cap]) as (_, caps, _m):
                        self.assertEqual(len(caps[0]["procedure"]["templates"]), 1)
                    continue
                self.assertRefused([cap], message)

    def test_no_template(self):
        def change(cap):
            for q in cap["questions"]:
                q.pop("template", None)
        self.assertRefused([mutated(change)], "no template")

    def test_template_after_another_question(self):
        def change(cap):
            cap["questions"][0]["template"] = False
        self.assertRefused([mutated(change)], "templates come before the other questions")

    def test_capability_key_twice(self):
        cap = sample_capability()
        self.assertRefused([cap, cap], "hp_alveolar_gas_equation is already described")

    def test_question_of_two_capabilities(self):
        other = mutated(lambda c: c.update(key="hp_other"))
        self.assertRefused([sample_capability(), other], "is also documented for hp_alveolar_gas_equation")

    def test_duplicate_json_key(self):
        self.assertRefused(None, 'topic.json: duplicate key "key"', raw='{"capabilities": [{"key": "a", "key": "b"}]}')

    def test_not_json(self):
        self.assertRefused(None, "topic.json: not JSON", raw='{"capabilities": [}')

    def test_unlisted_source_file(self):
        data = DataDir([sample_capability()])
        try:
            with open(os.path.join(data.dir, "stray.json"), "w") as f:
                f.write("{}")
            with self.assertRaises(generate.DataError) as ctx:
                data.read()
            self.assertIn("stray.json: not listed in the sources", str(ctx.exception))
        finally:
            data.close()

    def test_topic_counts_once_every_source_exists(self):
        self.assertRefused([sample_capability()], "topic Body composition has 0 capabilities, not 5",
                           small_model(["topic.json"]))

    def test_missing_sources_are_skipped(self):
        model = small_model(["topic.json", "later.json"])
        with DataDirContext([sample_capability()], model) as (_, caps, missing):
            self.assertEqual(missing, ["later.json"])
            self.assertEqual(len(caps), 1)

    def test_label_with_undeclared_kind(self):
        model = small_model()
        model["labels"]["warp speed"] = ["warp", "plain"]
        self.assertRefused([sample_capability()], 'label "warp speed": kind "warp" is not declared', model)


class MathMarkup(unittest.TestCase):
    def tree(self, text):
        return json.loads(generate.to_text(generate.MathMarkup(text).compile()))

    def test_atoms_and_scripts(self):
        self.assertEqual(self.tree("BMI = \\frac{W}{H^{2}}"),
                         ["g", [["i", "B"], ["i", "M"], ["i", "I"], ["o", "="],
                                ["f", ["g", [["i", "W"]]], ["g", [["^", ["i", "H"], ["g", [["n", "2"]]]]]]]]])
        self.assertEqual(self.tree('"weight", "height" > 0'),
                         ["g", [["i", "weight"], ["p", ","], ["i", "height"], ["o", ">"], ["n", "0"]]])
        self.assertEqual(self.tree("HCO_{3}^{-}"),
                         ["g", [["i", "H"], ["i", "C"],
                                ["^_", ["i", "O"], ["g", [["n", "3"]]], ["g", [["o", "−"]]]]]])
        self.assertEqual(self.tree("P'_2"),
                         ["g", [["_", ["^", ["i", "P"], ["r", "′"]], ["g", [["n", "2"]]]]]])

    def test_commands(self):
        self.assertEqual(self.tree("\\dot{V} \\quad 1 <= x"),
                         ["g", [["a", "dot", ["g", [["i", "V"]]]], ["s", 1.0], ["n", "1"], ["o", "≤"], ["i", "x"]]])
        self.assertEqual(self.tree("\\left( x \\right)^{2}"),
                         ["g", [["^", ["d", "(", ")", ["g", [["i", "x"]]]], ["g", [["n", "2"]]]]]])
        self.assertEqual(self.tree("\\sqrt[3]{x}"), ["g", [["q", ["g", [["i", "x"]]], ["g", [["n", "3"]]]]]])
        self.assertEqual(self.tree("\\sum R_{i}"),
                         ["g", [["L", "∑", None, None], ["_", ["i", "R"], ["g", [["i", "i"]]]]]])
        self.assertEqual(self.tree("\\log_{10} \\mathrm{pH} \\text{if}"),
                         ["g", [["_", ["r", "log"], ["g", [["n", "10"]]]], ["r", "pH"], ["t", "if"]]])
        self.assertEqual(self.tree("V\u0307"), ["g", [["i", "V\u0307"]]])

    def test_errors(self):
        for text, message in [("x}", "unbalanced }"), ("{x", "missing }"), ("_x", "_ without a base"),
                              ("x_1_2", "second _"), ("\\left( x", "\\left without \\right"),
                              ("x @ y", 'unexpected "@"'), ("\\foo", "unknown command \\foo")]:
            with self.subTest(text=text):
                with self.assertRaises(generate.DataError) as ctx:
                    generate.MathMarkup(text).compile()
                self.assertIn(message, str(ctx.exception))


class MathTreeCheck(unittest.TestCase):
    """The generator's copy of the check agrees with the program's rules."""

    def check(self, text):
        return generate.check_math_tree(generate.load_json_text(text))

    def test_cases(self):
        for text, problem in [
                ('5', "not a node: 5"), ('[1, 2]', "not a node: [1,2]"), ('["i"]', "i: text"),
                ('["g"]', "g: row"), ('["g", []]', None), ('["^", ["i", "x"]]', "unknown node ^ with 1 arguments"),
                ('[""]', "unknown node  with 0 arguments"), ('["s", "1"]', "s: em"), ('["s", 1e999]', "s: em"),
                ('["s", -0.5]', None), ('["L", "∑", null, null]', None), ('["L", 5, null, null]', "L: text"),
                ('["m", [5], "(", ")"]', "m: row"), ('["m", 5, "(", ")"]', "m: rows"),
                ('["m", [[["i", "x"]]], "(", 1]', "m: text"), ('["d", "(", 1, ["i", "x"]]', "d: text"),
                ('["g", [["q"], ["i"]]]', "unknown node q with 0 arguments"),
                ('["f", ["i", "a"], ["i", "b"], "no"]', None)]:
            with self.subTest(text=text):
                self.assertEqual(self.check(text), problem)


if __name__ == "__main__":
    unittest.main()
