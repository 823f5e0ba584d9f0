#!/usr/bin/env python3
"""Checks the house style of the tree.

Every .cpp and .h under src/, tests/, bench/ and tools/ must be exactly what clang-format-14
makes of it with the .clang-format at the top of the tree (fix: clang-format-14 -i <files>),
and the generated forms src/UI/MAIN_DRAW.ui and src/UI/MAIN_DRAW_TB.ui must be what their
generators in tools/forms write (fix: python3 tools/forms/<generator>.py).

Usage: check_style.py <source tree>
"""
import os
import subprocess
import sys
import tempfile

FORMATTER = "clang-format-14"  # named as a literal where it starts, for the packages test
SCANNED = ("src", "tests", "bench", "tools")
SKIPPED = {os.path.join("tests", "fuzz", "corpus")}
GENERATORS = ("gen_main_draw_ui.py", "gen_main_draw_tb_ui.py")
BATCH = 200


def cpp_files(root):
    found = []
    for top in SCANNED:
        for dirpath, dirnames, files in os.walk(os.path.join(root, top)):
            rel = os.path.relpath(dirpath, root)
            dirnames[:] = sorted(d for d in dirnames
                                 if not d.startswith(".") and os.path.join(rel, d) not in SKIPPED)
            found += [os.path.join(dirpath, f) for f in sorted(files) if f.endswith((".cpp", ".h"))]
    return found


def misformatted(files, style_root):
    """The files clang-format would change, with its first complaint about each."""
    bad = {}
    for i in range(0, len(files), BATCH):
        r = subprocess.run(["clang-format-14", "--dry-run", "--Werror", "--ferror-limit=1",
                            "--style=file:" + os.path.join(style_root, ".clang-format")] + files[i:i + BATCH],
                           capture_output=True, text=True, timeout=240)
        for line in r.stderr.splitlines():
            path = line.split(":", 1)[0]
            if ": error:" in line and path not in bad:
                bad[path] = line
        if r.returncode != 0 and not bad:
            sys.exit(f"{FORMATTER} failed: {r.stderr.strip()}")
    return bad


def prove_it_reports(root):
    """A file written against the style must be reported, and the same file formatted must not."""
    with tempfile.TemporaryDirectory() as tmp:
        planted = os.path.join(tmp, "planted.cpp")
        with open(planted, "w") as f:
            f.write("int  f( int a ){return a;}\n")
        if planted not in misformatted([planted], root):
            sys.exit("the style check does not report a misformatted file")
        subprocess.run(["clang-format-14", "-i", "--style=file:" + os.path.join(root, ".clang-format"), planted],
                       check=True, timeout=60)
        if misformatted([planted], root):
            sys.exit("the style check reports a file clang-format itself wrote")


def main(argv):
    root = os.path.abspath(argv[1])
    prove_it_reports(root)
    failures = []
    bad = misformatted(cpp_files(root), root)
    for path in sorted(bad):
        failures.append(f"{os.path.relpath(path, root)}: not in the house style ({bad[path].split('error:', 1)[-1].strip()})")
    for gen in GENERATORS:
        r = subprocess.run([sys.executable, os.path.join(root, "tools", "forms", gen), "--check"],
                           capture_output=True, text=True, timeout=120, cwd=root)
        if r.returncode != 0:
            failures.append(f"tools/forms/{gen}: the committed form differs from what it writes "
                            f"({(r.stdout + r.stderr).strip()})")
    for f in failures:
        print(f)
    if failures:
        print(f"{len(failures)} style fault(s); {FORMATTER} -i <file> formats a file", file=sys.stderr)
        return 1
    print("house style kept")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
