#!/usr/bin/env python3
"""Writes layers, layer masks and light modes in prefabs and levels by name.

    tools/namedlayers/namedlayers.py [--check] [FILE.json ...]

Without files it goes over content/prefabs/*.json and content/levels/*.json. Each file is changed
in place, as text, so its layout stays as its author wrote it:

    "layer": 10                       ->  "layer": "Zombie"
    "zombieMask": 33792               ->  "zombieMask": ["Zombie", "ZombieTorso"]
    "lightMode": 1                    ->  "lightMode": "dark"
    "lightModes": {"1": [...]}        ->  "lightModes": {"dark": [...]}

Names come from content/layers.json. Running it again changes nothing. A number it cannot name (a
layer or a mask bit that layers.json does not list) is left as it is and reported, and the exit
status is 1. With --check nothing is written: it lists what it would change and exits with 1 when
there is anything.
"""

import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"
LIGHT_MODES = {"0": "lit", "1": "dark", "2": "lightBackOn"}

# A layer mask is a field whose name ends in "Mask"; the navigation agent's areaMask is a mask over
# navigation areas, not layers.
NOT_LAYER_MASKS = {"areaMask"}

LAYER_RE = re.compile(r'("layer"\s*:\s*)(-?\d+)\b')
MASK_RE = re.compile(r'"(\w*Mask)"(\s*:\s*)(-?\d+)\b')
LIGHT_MODE_RE = re.compile(r'("lightMode"\s*:\s*)([0-2])\b')
LIGHT_MODES_RE = re.compile(r'"lightModes"\s*:\s*\{')


def load_layers():
    text = (CONTENT / "layers.json").read_text(encoding="utf-8")
    text = re.sub(r"^\s*//.*$", "", text, flags=re.M)
    names = {}
    for name, layer in json.loads(text).items():
        names[int(layer)] = name
    return names


def mask_names(bits, names):
    if bits < 0:
        bits &= 0xFFFFFFFF
    out = []
    for layer in range(32):
        if bits & (1 << layer):
            if layer not in names:
                return None
            out.append(names[layer])
    return out


def block_end(text, start):
    """The index just past the object that opens at text[start] ('{'), skipping strings."""
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif c in "{[":
            depth += 1
        elif c in "}]":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(text)


def rename_light_mode_keys(text):
    """Keys "0", "1", "2" directly inside "lightModes": {...} become the modes' names."""
    out, pos = [], 0
    for m in LIGHT_MODES_RE.finditer(text):
        if m.start() < pos:
            continue
        start = m.end() - 1
        end = block_end(text, start)
        body = text[start:end]
        depth, i, pieces, last = 0, 0, [], 0
        while i < len(body):
            c = body[i]
            if c == '"':
                j = i + 1
                while j < len(body) and body[j] != '"':
                    j += 2 if body[j] == "\\" else 1
                key = body[i + 1 : j]
                rest = body[j + 1 :]
                if depth == 1 and key in LIGHT_MODES and re.match(r"\s*:", rest):
                    pieces.append(body[last:i])
                    pieces.append('"' + LIGHT_MODES[key] + '"')
                    last = j + 1
                i = j + 1
                continue
            if c in "{[":
                depth += 1
            elif c in "}]":
                depth -= 1
            i += 1
        pieces.append(body[last:])
        out.append(text[pos:start])
        out.append("".join(pieces))
        pos = end
    out.append(text[pos:])
    return "".join(out)


def convert(text, names, problems, where):
    def layer(m):
        n = int(m.group(2))
        if n not in names:
            problems.append(f"{where}: layer {n} has no name in layers.json")
            return m.group(0)
        return f'{m.group(1)}"{names[n]}"'

    def mask(m):
        field, colon, value = m.group(1), m.group(2), int(m.group(3))
        if field in NOT_LAYER_MASKS:
            return m.group(0)
        listed = mask_names(value, names)
        if listed is None:
            problems.append(f"{where}: {field} {value} holds a layer layers.json does not name")
            return m.group(0)
        return f'"{field}"{colon}[' + ", ".join(f'"{n}"' for n in listed) + "]"

    text = LAYER_RE.sub(layer, text)
    text = MASK_RE.sub(mask, text)
    text = LIGHT_MODE_RE.sub(lambda m: f'{m.group(1)}"{LIGHT_MODES[m.group(2)]}"', text)
    return rename_light_mode_keys(text)


def main(argv):
    check = "--check" in argv
    files = [Path(a) for a in argv if a != "--check"]
    if not files:
        files = sorted((CONTENT / "prefabs").glob("*.json")) + sorted((CONTENT / "levels").glob("*.json"))
    names = load_layers()
    problems, changed = [], []
    for path in files:
        text = path.read_text(encoding="utf-8")
        new = convert(text, names, problems, str(path))
        if new != text:
            changed.append(str(path))
            if not check:
                path.write_text(new, encoding="utf-8")
    for c in changed:
        print(("would change " if check else "changed ") + c)
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems or (check and changed) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
