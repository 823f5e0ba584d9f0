#!/usr/bin/env python3
"""Fails when a source file includes a header from a floor above its own or from a
sibling folder of its floor (src/LAYERS gives the floors)."""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_floors(path):
    floors = {}
    with open(path, encoding="utf-8") as f:
        level = 0
        for line in f:
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            for folder in line:
                floors[folder] = level
            level += 1
    return floors


def violations(src, floors):
    found = []
    for folder in sorted(os.listdir(src)):
        top = os.path.join(src, folder)
        if not os.path.isdir(top):
            continue
        if folder not in floors:
            found.append(f"{folder}/: a source folder missing from LAYERS")
            continue
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    other = target.split("/", 1)[0]
                    if "/" not in target or other not in floors or other == folder:
                        continue
                    rel = os.path.relpath(path, src)
                    if floors[other] > floors[folder]:
                        found.append(f"{rel}: includes {target} from a higher floor")
                    elif floors[other] == floors[folder]:
                        found.append(f"{rel}: includes {target} from a sibling folder")
    return found


def self_test():
    """The checker itself: an upward and a sibling include are reported, a downward one is not."""
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        files = {
            "LAYERS": "core\ncad office\nshell\n",
            "core/a.h": '#include "shell/s.h"\n',
            "cad/b.cpp": '#include "office/o.h"\n#include "core/a.h"\n',
            "office/o.h": "",
            "shell/s.h": '#include "cad/b.h"\n',
        }
        for rel, body in files.items():
            p = os.path.join(src, rel)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "w", encoding="utf-8") as f:
                f.write(body)
        got = violations(src, read_floors(os.path.join(src, "LAYERS")))
        want = ["cad/b.cpp: includes office/o.h from a sibling folder",
                "core/a.h: includes shell/s.h from a higher floor"]
        if got != want:
            print("checker self-test failed:", got, file=sys.stderr)
            return False
    return True


def main():
    src = sys.argv[1]
    if not self_test():
        return 2
    found = violations(src, read_floors(os.path.join(src, "LAYERS")))
    for v in found:
        print(v)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
