#!/usr/bin/env python3
"""Builds the knowledge pack, the model document and the catalog index of the
human_physiology model from the capability sources in this directory.

    generate.py --out DIR      write pack.json, model-document.json, catalog-index.json
    generate.py --check        only read and validate the sources

FORMAT.md describes the sources. Python 3 standard library only.
"""

import json
import os
import re
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))


class DataError(Exception):
    pass


def fail(where, message):
    raise DataError(f"{where}: {message}")


# ---------------------------------------------------------------- JSON values

class Num:
    """A JSON number that keeps the exact text it was written with."""

    __slots__ = ("text",)

    def __init__(self, text):
        self.text = text

    def value(self):
        return float(self.text)

    def __repr__(self):
        return self.text


class DupKey(Exception):
    pass


def _pairs(pairs):
    out = {}
    for k, v in pairs:
        if k in out:
            raise DupKey(k)
        out[k] = v
    return out


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return load_json_text(f.read(), os.path.basename(path))


def load_json_text(text, name="text"):
    try:
        return json.loads(text, object_pairs_hook=_pairs, parse_float=Num,
                          parse_int=Num, parse_constant=_bad_constant)
    except DupKey as e:
        raise DataError(f"{name}: duplicate key {json.dumps(str(e))}")
    except json.JSONDecodeError as e:
        raise DataError(f"{name}: not JSON: {e}")


def _bad_constant(name):
    raise json.JSONDecodeError(f"{name} is not a JSON number", name, 0)


def dump(v, out):
    """Writes v as compact JSON, numbers with their own text."""
    if v is None:
        out.append("null")
    elif v is True:
        out.append("true")
    elif v is False:
        out.append("false")
    elif isinstance(v, Num):
        out.append(v.text)
    elif isinstance(v, float):
        out.append(repr(v))
    elif isinstance(v, int):
        out.append(str(v))
    elif isinstance(v, str):
        out.append(json.dumps(v, ensure_ascii=False))
    elif isinstance(v, (list, tuple)):
        out.append("[")
        for i, x in enumerate(v):
            if i:
                out.append(",")
            dump(x, out)
        out.append("]")
    elif isinstance(v, dict):
        out.append("{")
        for i, (k, x) in enumerate(v.items()):
            if i:
                out.append(",")
            out.append(json.dumps(k, ensure_ascii=False))
            out.append(":")
            dump(x, out)
        out.append("}")
    else:
        raise TypeError(type(v))


def to_text(v):
    out = []
    dump(v, out)
    return "".join(out)


# ---------------------------------------------------------------- math trees

def check_math_tree(node):
    """None when the tree is well-formed, else the first problem (the same
    rules and texts as the program's own check)."""

    def is_node(v):
        return isinstance(v, list) and v and isinstance(v[0], str)

    def is_finite_number(v):
        if not isinstance(v, Num):
            return False
        try:
            x = float(v.text)
        except ValueError:
            return False
        return x == x and x not in (float("inf"), float("-inf"))

    def walk(v):
        if not is_node(v):
            return "not a node: " + to_text(v)
        kind, args = v[0], v[1:]
        n = len(args)
        counts = {"^": n == 2, "_": n == 2, "^_": n == 3, "a": n == 2, "d": n == 3,
                  "L": n == 3, "f": n >= 2, "q": n >= 1, "m": n >= 3}
        known = kind in ("g", "i", "k", "n", "o", "p", "r", "t", "s", "^", "_", "^_",
                         "f", "q", "d", "a", "L", "m")
        if not known or not counts.get(kind, True):
            return f"unknown node {kind} with {n} arguments"
        if kind == "g":
            if n == 0 or not isinstance(args[0], list):
                return "g: row"
            for c in args[0]:
                p = walk(c)
                if p:
                    return p
            return None
        if kind in "iknoprt":
            if n == 0 or not isinstance(args[0], str):
                return f"{kind}: text"
            return None
        if kind == "s":
            if n == 0 or not is_finite_number(args[0]):
                return "s: em"
            return None
        if kind in ("^", "_", "^_", "f"):
            for c in args[: {"^": 2, "_": 2, "^_": 3, "f": 2}[kind]]:
                p = walk(c)
                if p:
                    return p
            return None
        if kind == "q":
            for c in args[:2]:
                p = walk(c)
                if p:
                    return p
            return None
        if kind == "d":
            if not isinstance(args[0], str) or not isinstance(args[1], str):
                return "d: text"
            return walk(args[2])
        if kind == "a":
            if not isinstance(args[0], str):
                return "a: text"
            return walk(args[1])
        if kind == "L":
            if not isinstance(args[0], str):
                return "L: text"
            for c in args[1:3]:
                if c is not None:
                    p = walk(c)
                    if p:
                        return p
            return None
        if kind == "m":
            if not isinstance(args[0], list):
                return "m: rows"
            for row in args[0]:
                if not isinstance(row, list):
                    return "m: row"
                for c in row:
                    p = walk(c)
                    if p:
                        return p
            if not isinstance(args[1], str) or not isinstance(args[2], str):
                return "m: text"
            return None
        return None

    return walk(node)


OPERATORS = {"=": "=", "+": "+", "-": "−", "−": "−", "<": "<", ">": ">", "×": "×",
             "·": "·", "±": "±", "≈": "≈", "≤": "≤", "≥": "≥", "≠": "≠", "/": "/",
             "→": "→", "*": "·"}
TWO_CHAR_OPERATORS = {"<=": "≤", ">=": "≥", "!=": "≠"}
UPRIGHT = "()[]|%"
PUNCT = ",;:"
ACCENTS = ("dot", "ddot", "bar", "hat", "vec", "ring")
BIG = {"sum": "∑", "max": "max", "min": "min"}
FUNCTIONS = ("ln", "log", "exp", "sin", "cos", "tan")
SPACES = {",": "0.17", ";": "0.28", "quad": "1.0"}
COMMAND_OPS = {"cdot": "·", "times": "×", "le": "≤", "ge": "≥", "ne": "≠",
               "approx": "≈", "pm": "±", "to": "→"}


class MathMarkup:
    """Compiles the TeX-like markup of FORMAT.md to a math tree."""

    def __init__(self, text):
        self.s = text
        self.i = 0

    def error(self, message):
        raise DataError(f"math {json.dumps(self.s, ensure_ascii=False)}: {message} at character {self.i + 1}")

    def peek(self):
        return self.s[self.i] if self.i < len(self.s) else ""

    def skip_blanks(self):
        while self.i < len(self.s) and self.s[self.i].isspace():
            self.i += 1

    def compile(self):
        items = self.sequence("")
        return ["g", items]

    def sequence(self, closer):
        """Atoms up to the closer: "" (end of text), "}" or "\\right"."""
        items = []
        while True:
            self.skip_blanks()
            c = self.peek()
            at_right = self.s.startswith("\\right", self.i)
            if c == "" or c == "}" or at_right:
                found = "}" if c == "}" else "\\right" if at_right else ""
                if found == closer:
                    return items
                if closer == "}":
                    self.error("missing }")
                if closer == "\\right":
                    self.error("\\left without \\right")
                self.error("unbalanced }" if found == "}" else "\\right without \\left")
            if c in "_^":
                if not items:
                    self.error(f"{c} without a base")
                items[-1] = self.scripts(items[-1])
                continue
            if c == "'":
                if not items:
                    self.error("' without a base")
                self.i += 1
                items[-1] = ["^", items[-1], ["r", "′"]]
                continue
            items.append(self.atom())

    def braced(self):
        self.skip_blanks()
        if self.peek() != "{":
            self.error("expected {")
        self.i += 1
        items = self.sequence("}")
        self.i += 1  # the closing brace
        return items

    def braced_text(self):
        self.skip_blanks()
        if self.peek() != "{":
            self.error("expected {")
        end = self.s.find("}", self.i)
        if end < 0:
            self.error("missing }")
        text = self.s[self.i + 1:end]
        self.i = end + 1
        return text

    def script_body(self):
        self.skip_blanks()
        if self.peek() == "{":
            return ["g", self.braced()]
        if self.peek() in ("", "}", "_", "^"):
            self.error("missing script")
        return ["g", [self.atom()]]

    def scripts(self, base):
        sub = sup = None
        while True:
            self.skip_blanks()
            c = self.peek()
            if c == "_" and sub is None:
                self.i += 1
                sub = self.script_body()
            elif c == "^" and sup is None:
                self.i += 1
                sup = self.script_body()
            elif c and c in "_^":
                self.error(f"second {c}")
            else:
                break
        if base[0] == "L" and base[2] is None and base[3] is None:
            return ["L", base[1], sub, sup]
        if sub is not None and sup is not None:
            return ["^_", base, sub, sup]
        if sub is not None:
            return ["_", base, sub]
        return ["^", base, sup]

    def atom(self):
        s, i = self.s, self.i
        c = s[i]
        if c == "{":
            return ["g", self.braced()]
        if c == "\\":
            return self.command()
        if c == '"':
            end = s.find('"', i + 1)
            if end < 0:
                self.error("missing closing quote")
            self.i = end + 1
            return ["i", s[i + 1:end]]
        if c.isdigit():
            m = re.compile(r"[0-9]+(\.[0-9]+)?").match(s, i)
            self.i = m.end()
            return ["n", m.group(0)]
        two = s[i:i + 2]
        if two in TWO_CHAR_OPERATORS:
            self.i += 2
            return ["o", TWO_CHAR_OPERATORS[two]]
        if c in OPERATORS:
            self.i += 1
            return ["o", OPERATORS[c]]
        if c in UPRIGHT:
            self.i += 1
            return ["r", c]
        if c in PUNCT:
            self.i += 1
            return ["p", c]
        if unicodedata.category(c).startswith("L"):
            j = i + 1
            while j < len(s) and unicodedata.category(s[j]).startswith("M"):
                j += 1
            self.i = j
            return ["i", s[i:j]]
        self.error(f"unexpected {json.dumps(c, ensure_ascii=False)}")

    def command(self):
        s = self.s
        self.i += 1
        if self.i >= len(s):
            self.error("lone backslash")
        c = s[self.i]
        if not c.isalpha():
            self.i += 1
            if c in SPACES:
                return ["s", Num(SPACES[c])]
            if c in '{}_\\"':
                return ["r", c]
            self.error(f"unknown command \\{c}")
        m = re.compile(r"[A-Za-z]+").match(s, self.i)
        name = m.group(0)
        self.i = m.end()
        if name == "frac":
            num = self.braced()
            den = self.braced()
            return ["f", ["g", num], ["g", den]]
        if name == "sqrt":
            self.skip_blanks()
            index = None
            if self.peek() == "[":
                end = s.find("]", self.i)
                if end < 0:
                    self.error("missing ]")
                index = ["g", MathMarkup(s[self.i + 1:end]).compile()[1]]
                self.i = end + 1
            body = ["g", self.braced()]
            return ["q", body] if index is None else ["q", body, index]
        if name == "left":
            self.skip_blanks()
            left = self.delimiter()
            body = self.sequence("\\right")
            if not s.startswith("\\right", self.i):
                self.error("\\left without \\right")
            self.i += len("\\right")
            self.skip_blanks()
            right = self.delimiter()
            return ["d", left, right, ["g", body]]
        if name in ACCENTS:
            return ["a", name, ["g", self.braced()]]
        if name in BIG:
            return ["L", BIG[name], None, None]
        if name == "mathrm":
            return ["r", self.braced_text()]
        if name == "text":
            return ["t", self.braced_text()]
        if name in FUNCTIONS:
            return ["r", name]
        if name in SPACES:
            return ["s", Num(SPACES[name])]
        if name in COMMAND_OPS:
            return ["o", COMMAND_OPS[name]]
        self.error(f"unknown command \\{name}")

    def delimiter(self):
        c = self.peek()
        if c == "":
            self.error("missing delimiter")
        self.i += 1
        return "" if c == "." else c


def compile_math(value, where):
    """A math field: a tree as JSON, or markup text."""
    if isinstance(value, str):
        tree = MathMarkup(value).compile()
    else:
        tree = value
    problem = check_math_tree(tree)
    if problem:
        fail(where, f"math tree rejected: {problem}")
    return tree


# ---------------------------------------------------------------- equation runs

def equation_runs(value, where):
    if isinstance(value, list):
        runs = []
        for r in value:
            if (not isinstance(r, list) or len(r) != 2 or not isinstance(r[0], str)
                    or not isinstance(r[1], Num)):
                fail(where, f"an equation run must be [text, flag]: {to_text(r)}")
            if not re.fullmatch(r"[0-9]+", r[1].text) or int(r[1].text) > 255:
                fail(where, f"equation flag outside 0 to 255: {r[1].text}")
            runs.append([r[0], Num(str(int(r[1].text)))])
        return runs
    if not isinstance(value, str):
        fail(where, "eq must be a text or a list of runs")
    runs = []

    def add(text, flag):
        if not text:
            return
        if runs and runs[-1][1].text == str(flag):
            runs[-1][0] += text
        else:
            runs.append([text, Num(str(flag))])

    i = 0
    plain = ""
    while i < len(value):
        if value.startswith("_{", i) or value.startswith("^{", i):
            end = value.find("}", i + 2)
            if end < 0:
                fail(where, f"eq: unclosed {value[i:i + 2]} at character {i + 1}")
            add(plain, 0)
            plain = ""
            add(value[i + 2:end], 2 if value[i] == "_" else 1)
            i = end + 1
        else:
            plain += value[i]
            i += 1
    add(plain, 0)
    return runs


# ---------------------------------------------------------------- sources

CAP_FIELDS = {
    "key": True, "name": True, "topic": True, "pack_topic": True, "method": True,
    "primary": True, "assumptions": True, "conditions": False,
    "structured_example": True, "inputs": True, "outputs": True, "purpose": True,
    "eq": True, "math": True, "cond_math": True, "example": True, "questions": True,
}
INPUT_FIELDS = {"symbol": True, "kind": True, "meaning": True, "type": False,
                "required": False, "choices": False, "min": False, "max": False,
                "min_length": False, "max_length": False, "default": False}
OUTPUT_FIELDS = {"symbol": True, "meaning": True}
QUESTION_FIELDS = {"q": True, "outcome": True, "template": False, "inputs": False,
                   "checks": False}
CHECK_FIELDS = {"input": True, "value": True, "text": False, "q": False}
TYPES = ("number", "choice", "integer", "vector")
OUTCOMES = ("SOLVED", "NEEDS_INPUT", "UNRECOGNIZED_FORMAT", "INVALID_INPUT")


def check_fields(obj, fields, where, what):
    if not isinstance(obj, dict):
        fail(where, f"{what} must be an object")
    for k in obj:
        if k not in fields:
            fail(where, f"{what} has no field {json.dumps(k)}")
    for k, required in fields.items():
        if required and k not in obj:
            fail(where, f"{what} lacks the field {json.dumps(k)}")


def want_text(v, where, what):
    if not isinstance(v, str):
        fail(where, f"{what} must be a text")
    return v


def want_texts(v, where, what):
    if not isinstance(v, list) or not all(isinstance(x, str) for x in v):
        fail(where, f"{what} must be a list of texts")
    return v


def number_part(value):
    """The text of the number that states a documented value in a question."""
    if isinstance(value, Num):
        return value.text
    if isinstance(value, str):
        m = re.match(r"\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)", value)
        return m.group(1) if m else None
    return None


def stated_forms(text):
    """The ways a question may write a documented number: as documented, and
    a whole number documented as 25.0 also as 25."""
    forms = [text]
    m = re.fullmatch(r"([-+]?[0-9]+)\.0+", text)
    if m:
        forms.append(m.group(1))
    return forms


def variant_question(q, old, new, where):
    for form in stated_forms(old):
        pattern = re.compile(r"(?<![\w.])" + re.escape(form) + r"(?![\w]|\.[0-9])")
        found = list(pattern.finditer(q))
        if found:
            break
    if len(found) != 1:
        fail(where, f"cannot build the check question: {json.dumps(old)} stands "
                    f"{len(found)} times in the question; give the check a \"q\"")
    m = found[0]
    return q[:m.start()] + new + q[m.end():]


def read_capability(cap, kinds, topics, where):
    check_fields(cap, CAP_FIELDS, where, "a capability")
    key = want_text(cap["key"], where, "key")
    where = f"{where}: {key}"
    if not re.fullmatch(r"hp_[a-z0-9_]+", key):
        fail(where, "a capability key is hp_ plus snake case")
    for f in ("name", "topic", "pack_topic", "method", "primary", "structured_example",
              "purpose"):
        want_text(cap[f], where, f)
    if cap["topic"] not in topics:
        fail(where, f"topic {json.dumps(cap['topic'])} is not one of {', '.join(topics)}")
    assumptions = want_texts(cap["assumptions"], where, "assumptions")
    conditions = want_texts(cap.get("conditions", assumptions), where, "conditions")

    # inputs
    if not isinstance(cap["inputs"], list):
        fail(where, "inputs must be a list")
    inputs = []
    symbols = {}
    for inp in cap["inputs"]:
        check_fields(inp, INPUT_FIELDS, where, "an input")
        sym = want_text(inp["symbol"], where, "an input symbol")
        iw = f"{where}: input {sym}"
        if sym in symbols:
            fail(where, f"input {sym} is declared twice")
        kind = want_text(inp["kind"], iw, "kind")
        if kind != "number" and kind not in kinds:
            fail(iw, f"kind {json.dumps(kind)} is not declared in model.json")
        typ = want_text(inp.get("type", "number"), iw, "type")
        if typ not in TYPES:
            fail(iw, f"unknown type {json.dumps(typ)}")
        required = inp.get("required", True)
        if not isinstance(required, bool):
            fail(iw, "required must be true or false")
        choices = want_texts(inp.get("choices", []), iw, "choices")
        if typ == "choice" and not choices:
            fail(iw, "a choice input needs its choices")
        if typ != "choice" and choices:
            fail(iw, "only a choice input has choices")
        if len(set(choices)) != len(choices):
            fail(iw, "a choice is listed twice")
        out = {"symbol": sym, "kind": kind, "meaning": want_text(inp["meaning"], iw, "meaning"),
               "type": typ, "required": required, "choices": choices}
        for b in ("min", "max"):
            if b in inp:
                if not isinstance(inp[b], Num):
                    fail(iw, f"{b} must be a number")
                out[b] = inp[b]
        for b in ("min_length", "max_length"):
            if b in inp:
                if not isinstance(inp[b], Num) or not re.fullmatch(r"[0-9]+", inp[b].text):
                    fail(iw, f"{b} must be a whole number")
                out[b] = inp[b]
        if "default" in inp and required:
            fail(iw, "a required input has no default")
        inputs.append(out)
        symbols[sym] = out

    # outputs
    if not isinstance(cap["outputs"], list) or not cap["outputs"]:
        fail(where, "outputs must be a non-empty list")
    outputs = []
    for o in cap["outputs"]:
        check_fields(o, OUTPUT_FIELDS, where, "an output")
        sym = want_text(o["symbol"], where, "an output symbol")
        if any(x["symbol"] == sym for x in outputs):
            fail(where, f"output {sym} is declared twice")
        outputs.append({"symbol": sym, "meaning": want_text(o["meaning"], where, "meaning")})
    if cap["primary"] not in [o["symbol"] for o in outputs]:
        fail(where, f"primary {json.dumps(cap['primary'])} is not an output")

    # worked example
    example = cap["example"]
    if not isinstance(example, dict):
        fail(where, "example must be an object")
    for sym, v in example.items():
        if sym not in symbols:
            fail(where, f"worked-example key {sym} is not an input")
        if not isinstance(v, str):
            fail(where, f"worked-example value of {sym} must be a text")
        if symbols[sym]["type"] == "choice" and v not in symbols[sym]["choices"]:
            fail(where, f"worked-example value {json.dumps(v)} of {sym} is not one of its choices")
    for inp in inputs:
        if inp["required"] and inp["symbol"] not in example:
            fail(where, f"the worked example lacks the required input {inp['symbol']}")

    # math
    math = compile_math(cap["math"], f"{where}: math")
    cond_math = cap["cond_math"]
    if cond_math is not None:
        if not isinstance(cond_math, list) or len(cond_math) != len(conditions):
            fail(where, f"cond_math must have one entry per condition ({len(conditions)})")
        cond_math = [None if c is None else compile_math(c, f"{where}: cond_math {i + 1}")
                     for i, c in enumerate(cond_math)]
    eq = equation_runs(cap["eq"], f"{where}: eq")

    # documented questions
    if not isinstance(cap["questions"], list):
        fail(where, "questions must be a list")
    forms = []
    texts = []
    templates = []
    seen_other = False
    counts = {o: 0 for o in OUTCOMES}
    for qd in cap["questions"]:
        check_fields(qd, QUESTION_FIELDS, where, "a documented question")
        q = want_text(qd["q"], where, "q")
        qw = f"{where}: question {json.dumps(q, ensure_ascii=False)}"
        if q in texts:
            fail(qw, "the question is documented twice")
        outcome = qd["outcome"]
        if outcome not in OUTCOMES:
            fail(qw, f"unknown outcome {json.dumps(outcome)}")
        counts[outcome] += 1
        template = qd.get("template", False)
        if not isinstance(template, bool):
            fail(qw, "template must be true or false")
        if template:
            if outcome != "SOLVED":
                fail(qw, "a template must be a SOLVED question")
            if seen_other:
                fail(qw, "templates come before the other questions")
            templates.append(q)
        else:
            seen_other = True
        texts.append(q)
        if outcome != "SOLVED":
            if "inputs" in qd or "checks" in qd:
                fail(qw, "only a SOLVED question has inputs and checks")
            forms.append({"q": q, "outcome": outcome, "key": key})
            continue
        qin = qd.get("inputs")
        if not isinstance(qin, dict) or not qin:
            fail(qw, "a SOLVED question needs its inputs")
        for sym, v in qin.items():
            if sym not in symbols:
                fail(qw, f"{sym} is not a declared input")
            if not isinstance(v, (Num, str, list)):
                fail(qw, f"the value of {sym} must be a number, a text or a list")
        for inp in inputs:
            if inp["required"] and inp["symbol"] not in qin:
                fail(qw, f"the required input {inp['symbol']} is missing")
        checks = []
        for ch in qd.get("checks", []):
            check_fields(ch, CHECK_FIELDS, qw, "a check")
            sym = ch["input"]
            if sym not in qin:
                fail(qw, f"a check changes {json.dumps(sym)}, which the question does not state")
            new_value = ch["value"]
            if not isinstance(new_value, (Num, str, list)):
                fail(qw, f"the check value of {sym} must be a number, a text or a list")
            if "q" in ch:
                vq = want_text(ch["q"], qw, "a check q")
            else:
                old = number_part(qin[sym])
                new = ch.get("text", number_part(new_value))
                if old is None or new is None:
                    fail(qw, f"the check of {sym} needs a \"q\"")
                vq = variant_question(q, old, want_text(new, qw, "a check text"),
                                      f"{qw}: check of {sym}")
            if vq == q:
                fail(qw, f"the check of {sym} does not change the question")
            vin = dict(qin)
            vin[sym] = new_value
            checks.append({"q": vq, "inputs": vin})
        forms.append({"q": q, "outcome": outcome, "key": key, "inputs": qin, "checks": checks})
    if not templates:
        fail(where, "no template: mark the first SOLVED question \"template\": true")
    if len(templates) > 2:
        fail(where, "at most two templates")
    for o in OUTCOMES[1:]:
        if counts[o] != 1:
            fail(where, f"{counts[o]} questions with the outcome {o}; exactly one is documented")

    procedure = {
        "inputs": [dict(i) for i in inputs],
        "outputs": [{"symbol": o["symbol"], "kind": "number", "meaning": o["meaning"],
                     "expr": None} for o in outputs],
        "conditions": [],
        "equations": [],
        "key": key,
        "name": cap["name"],
        "method": cap["method"],
        "primary": cap["primary"],
        "assumptions": assumptions,
        "structured_example": cap["structured_example"],
        "native": True,
        "topic": cap["pack_topic"],
        "keywords": [],
        "templates": templates,
        "questions": texts,
    }
    document = {
        "name": cap["name"],
        "kind": "procedure",
        "purpose": cap["purpose"],
        "eq": eq,
        "conditions": conditions,
        "outputs": [{"symbol": o["symbol"], "meaning": o["meaning"], "unit": ""}
                    for o in outputs],
        "question": templates[0],
        "math": math,
    }
    if cond_math is not None:
        document["cond_math"] = cond_math
    document["example"] = {k: [v, ""] for k, v in example.items()}
    return {"key": key, "name": cap["name"], "topic": cap["topic"],
            "procedure": procedure, "document": document, "forms": forms}


def read_model(path):
    model = load_json(path)
    where = "model.json"
    for k in ("model", "display", "field", "distribution", "version", "summary"):
        want_text(model.get(k), where, k)
    topics = want_texts(model.get("topics"), where, "topics")
    counts = model.get("topic_counts")
    if not isinstance(counts, dict) or set(counts) != set(topics):
        fail(where, "topic_counts must give a count for every topic")
    want_texts(model.get("sources"), where, "sources")
    kinds = model.get("kinds")
    if not isinstance(kinds, dict):
        fail(where, "kinds must be an object")
    for name, k in kinds.items():
        check_fields(k, {"dim": True, "unit": True, "difference": False}, where, f"kind {name}")
        dim = k["dim"]
        if (not isinstance(dim, list) or len(dim) != 8
                or not all(isinstance(x, str) and re.fullmatch(r"-?[0-9]+(/[0-9]+)?", x) for x in dim)):
            fail(where, f"kind {name}: dim must be eight exponent texts")
        if not isinstance(k.get("difference", False), bool):
            fail(where, f"kind {name}: difference must be true or false")
    if not isinstance(model.get("labels"), dict):
        fail(where, "labels must be an object")
    for phrase, lab in model["labels"].items():
        if not isinstance(lab, list) or len(lab) != 2 or not all(isinstance(x, str) for x in lab):
            fail(where, f"label {json.dumps(phrase)} must be [kind, role]")
        if lab[0] not in kinds:
            fail(where, f"label {json.dumps(phrase)}: kind {json.dumps(lab[0])} is not declared")
    terms = model.get("terms")
    if not isinstance(terms, dict):
        fail(where, "terms must be an object")
    for entry in terms.get("implied", []):
        if not isinstance(entry, dict) or entry.get("kind") not in kinds:
            fail(where, f"implied term {to_text(entry)}: its kind is not declared")
    for kind in terms.get("kind_tags", {}):
        if kind not in kinds:
            fail(where, f"kind_tags: kind {json.dumps(kind)} is not declared")
    return model


def read_sources(data_dir):
    model = read_model(os.path.join(data_dir, "model.json"))
    listed = model["sources"]
    for name in sorted(os.listdir(data_dir)):
        if name.endswith(".json") and name != "model.json" and name not in listed:
            fail(name, "not listed in the sources of model.json")
    caps = []
    missing = []
    seen = {}
    for name in listed:
        path = os.path.join(data_dir, name)
        if not os.path.exists(path):
            missing.append(name)
            continue
        src = load_json(path)
        check_fields(src, {"capabilities": True}, name, "a source file")
        if not isinstance(src["capabilities"], list):
            fail(name, "capabilities must be a list")
        for i, cap in enumerate(src["capabilities"]):
            c = read_capability(cap, model["kinds"], model["topics"], f"{name}: capability {i + 1}")
            if c["key"] in seen:
                fail(name, f"{c['key']} is already described in {seen[c['key']]}")
            seen[c["key"]] = name
            caps.append(c)
    questions = {}
    for c in caps:
        for f in c["forms"]:
            other = questions.get(f["q"])
            if other is not None:
                fail(c["key"], f"the question {json.dumps(f['q'], ensure_ascii=False)} is also documented for {other}")
            questions[f["q"]] = c["key"]
    if not missing:
        for t in model["topics"]:
            n = sum(1 for c in caps if c["topic"] == t)
            want = int(model["topic_counts"][t].text)
            if n != want:
                fail("model.json", f"topic {t} has {n} capabilities, not {want}")
    return model, caps, missing


# ---------------------------------------------------------------- documents

def build_pack(model, caps):
    kinds = {}
    for name in sorted(model["kinds"]):
        k = model["kinds"][name]
        kinds[name] = {"difference": k.get("difference", False), "dim": k["dim"], "unit": k["unit"]}
    return {
        "model": model["model"],
        "distribution": model["distribution"],
        "version": model["version"],
        "kinds": kinds,
        "relations": [],
        "procedures": [c["procedure"] for c in caps],
        "labels": model["labels"],
        "terms": model["terms"],
        "forms": [f for c in caps for f in c["forms"]],
        "skipped": [],
    }


def topic_list(model, caps):
    topics = []
    for t in model["topics"]:
        members = sorted((c for c in caps if c["topic"] == t),
                         key=lambda c: (c["name"].casefold(), c["name"]))
        topics.append((t, members))
    return topics


def build_model_document(model, caps):
    return {
        "id": model["model"],
        "display": model["display"],
        "dist": model["distribution"],
        "version": model["version"],
        "field": model["field"],
        "summary": model["summary"],
        "topics": [{"name": t, "caps": [c["key"] for c in members]}
                   for t, members in topic_list(model, caps)],
        "caps": {c["key"]: c["document"] for c in caps},
        "explain": {},
    }


def build_catalog_index(model, caps):
    return [{
        "id": model["model"],
        "display": model["display"],
        "field": model["field"],
        "summary": model["summary"],
        "version": model["version"],
        "topics": [{"name": t, "caps": [[c["key"], c["name"], "procedure"] for c in members]}
                   for t, members in topic_list(model, caps)],
    }]


def write_file(path, text):
    # Always rewritten, so that the build sees the output newer than its sources.
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    out_dir = None
    check_only = False
    data_dir = HERE
    args = list(argv[1:])
    while args:
        a = args.pop(0)
        if a == "--out" and args:
            out_dir = args.pop(0)
        elif a == "--check":
            check_only = True
        elif a == "--data" and args:
            data_dir = args.pop(0)
        else:
            print(__doc__, file=sys.stderr)
            return 2
    if out_dir is None and not check_only:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        model, caps, missing = read_sources(data_dir)
    except DataError as e:
        print(f"capability data: {e}", file=sys.stderr)
        return 1
    if check_only:
        note = f" (not yet present: {', '.join(missing)})" if missing else ""
        print(f"capability data: {len(caps)} capabilities read{note}")
        return 0
    os.makedirs(out_dir, exist_ok=True)
    write_file(os.path.join(out_dir, "pack.json"), to_text(build_pack(model, caps)) + "\n")
    write_file(os.path.join(out_dir, "model-document.json"),
                     to_text(build_model_document(model, caps)) + "\n")
    write_file(os.path.join(out_dir, "catalog-index.json"),
                     to_text(build_catalog_index(model, caps)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
