#!/usr/bin/env python3
"""Fails when a test or tool starts a program, or a test's Python script imports a module,
that no Debian package of tools/packages.txt installs or pulls in: on a fresh machine the
README's test command would then fail, although it passes wherever the package happens to be.

Found in tests/, tools/ and bench/: the programs of QProcess starts (C++), also those given to
a function of the tests' support (tests/support/*.h) that hands that parameter on to a QProcess
start, itself or through another such function; of subprocess calls and os.system (Python),
and the interpreter paths the C++ names for them; the modules
of every Python import that is not optional; and, from the build, the program of every test
CTest runs. Each program is looked up where Debian puts programs (not in /usr/local or a
user's PATH); each module in the interpreter's own library and /usr/lib/python3/dist-packages.
A file owned by a listed package, by one the listed packages depend on (apt-cache depends
--recurse, without recommends, as tools/setup.sh installs them), or by an essential or
required package passes; so does a program the build produced.

Usage: check_packages.py <source dir> [<build dir>]
"""
import ast
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SCANNED = ("tests", "tools", "bench")
PROGRAM_DIRS = ("/usr/bin", "/bin", "/usr/sbin", "/sbin")
DEBIAN_PYTHON = "/usr/bin/python3"
TIMEOUT = 60  # seconds for any one query; the whole check takes a few

# C++: a program named by a literal where a QProcess starts it.
CPP_START = re.compile(
    r'(?:\.start|\.startDetached|\.setProgram|QProcess::execute|QProcess::startDetached)\(\s*'
    r'(?:QStringLiteral\(|QString\(|QLatin1String\(|u)?\s*"([^"\\]+)"')
# C++: what a QProcess is given to start, by name: a parameter of a support function.
CPP_START_NAMED = re.compile(
    r'(?:\.start|\.startDetached|\.setProgram|QProcess::execute|QProcess::startDetached)\(\s*'
    r'([A-Za-z_]\w*)\s*[,)]')
# C++: a literal program, as an argument of a call.
CPP_LITERAL = re.compile(r'^\s*(?:QStringLiteral\(|QString\(|QLatin1String\(|u)?\s*"([^"\\]+)"\s*\)?\s*$')
# C++: a name and an opening parenthesis: a call, or a function definition when a body follows
# the parameters.
CPP_NAME_PAREN = re.compile(r'\b([A-Za-z_]\w*)\s*\(')
CPP_BODY_FOLLOWS = re.compile(r'\s*(?:const\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>,\s]+?)?\{')
CPP_KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof"}
SUPPORT = os.path.join("tests", "support")
# C++: an interpreter or tool named by its absolute path, in a file that starts processes.
CPP_PROGRAM_PATH = re.compile(r'"((?:/usr)?/s?bin/[A-Za-z0-9_.+-]+)"')
# Python: a program named by a literal where a process starts.
PY_START = re.compile(
    r'(?:subprocess\.(?:run|call|check_call|check_output|Popen)|os\.(?:system|popen|exec\w*|spawn\w*))'
    r'\(\s*\[?\s*[rbuf]?["\']([^"\'\s]+)')


def source_files(src, suffixes):
    for top in SCANNED:
        for dirpath, dirnames, files in os.walk(os.path.join(src, top)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(suffixes):
                    yield os.path.join(dirpath, name)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def optional_import(node, parents):
    """True when the import stands in a try whose handler catches ImportError."""
    while node in parents:
        node = parents[node]
        if isinstance(node, ast.Try):
            for h in node.handlers:
                names = []
                if h.type is None:
                    return True
                for t in (h.type.elts if isinstance(h.type, ast.Tuple) else [h.type]):
                    names.append(getattr(t, "id", getattr(t, "attr", "")))
                if {"ImportError", "ModuleNotFoundError", "Exception", "BaseException"} & set(names):
                    return True
    return False


def python_imports(path, text):
    try:
        tree = ast.parse(text, path)
    except SyntaxError:
        return set()
    parents = {child: node for node in ast.walk(tree) for child in ast.iter_child_nodes(node)}
    found = set()
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            names = [a.name for a in node.names]
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            names = [node.module]
        else:
            continue
        if not optional_import(node, parents):
            found.update(n.split(".")[0] for n in names)
    return found - {"__future__"}


def closing(text, at):
    """The index just past the bracket that closes the one at text[at], strings and character
    literals passed over; len(text) when it is not closed."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = []
    i = at
    while i < len(text):
        c = text[i]
        if c in "\"'":
            i += 1
            while i < len(text) and text[i] != c:
                i += 2 if text[i] == "\\" else 1
        elif c in pairs:
            stack.append(pairs[c])
        elif stack and c == stack[-1]:
            stack.pop()
            if not stack:
                return i + 1
        i += 1
    return len(text)


def split_arguments(inner, angles=False):
    """The top-level comma-separated pieces of an argument list (of a parameter list with
    angles: template arguments hold commas too)."""
    opening, closing_ = ("([{<", ")]}>") if angles else ("([{", ")]}")
    pieces, depth, start, i = [], 0, 0, 0
    while i < len(inner):
        c = inner[i]
        if c in "\"'":
            i += 1
            while i < len(inner) and inner[i] != c:
                i += 2 if inner[i] == "\\" else 1
        elif c in opening:
            depth += 1
        elif c in closing_:
            depth -= 1
        elif c == "," and depth == 0:
            pieces.append(inner[start:i])
            start = i + 1
        i += 1
    pieces.append(inner[start:])
    return [p.strip() for p in pieces] if inner.strip() else []


def call_arguments(text, name):
    """The argument lists of every call of the function name (qualified or not) in text."""
    for m in re.finditer(r'(?<![\w.>])(?:[A-Za-z_]\w*::)*' + re.escape(name) + r'\s*\(', text):
        open_at = m.end() - 1
        yield split_arguments(text[open_at + 1:closing(text, open_at) - 1])


def process_helpers(src):
    """The functions of the tests' support that start the program one of their parameters
    names: name -> that parameter's position. A function that passes a parameter on to such a
    function at its position counts too."""
    functions = []
    folder = os.path.join(src, SUPPORT)
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(".h"):
            continue
        text = read(os.path.join(folder, name))
        for m in CPP_NAME_PAREN.finditer(text):
            if m.group(1) in CPP_KEYWORDS:
                continue
            end = closing(text, m.end() - 1)
            body = CPP_BODY_FOLLOWS.match(text, end)
            if not body:
                continue  # a call or a declaration
            params = [re.sub(r"=.*$", "", p, flags=re.S).strip()
                      for p in split_arguments(text[m.end():end - 1], angles=True)]
            names = [(re.findall(r"[A-Za-z_]\w*", p) or [""])[-1] for p in params]
            functions.append((m.group(1), names, text[body.end() - 1:closing(text, body.end() - 1)]))
    helpers = {}
    changed = True
    while changed:
        changed = False
        for fname, names, body in functions:
            if fname in helpers:
                continue
            started = set(CPP_START_NAMED.findall(body))
            for helper, at in list(helpers.items()):
                for args in call_arguments(body, helper):
                    if at < len(args):
                        started.add(args[at])
            for i, p in enumerate(names):
                if p and p in started:
                    helpers[fname] = i
                    changed = True
                    break
    return helpers


def find_uses(src):
    """(programs, modules): each a dict from name to the first file that uses it."""
    programs, modules = {}, {}
    helpers = process_helpers(src)
    for path in source_files(src, (".cpp", ".h")):
        text = read(path)
        for helper, at in sorted(helpers.items()):
            for args in call_arguments(text, helper):
                literal = CPP_LITERAL.match(args[at]) if at < len(args) else None
                if literal:
                    programs.setdefault(literal.group(1), os.path.relpath(path, src))
        if "QProcess" not in text:
            continue
        for name in CPP_START.findall(text) + CPP_PROGRAM_PATH.findall(text):
            programs.setdefault(name, os.path.relpath(path, src))
    local = {os.path.splitext(os.path.basename(p))[0] for p in source_files(src, (".py",))}
    for path in source_files(src, (".py",)):
        text = read(path)
        for name in PY_START.findall(text):
            programs.setdefault(name, os.path.relpath(path, src))
        for name in python_imports(path, text) - local:
            modules.setdefault(name, os.path.relpath(path, src))
    return programs, modules


CTEST_ADD = re.compile(r'^add_test\(\s*(?:\[(=*)\[(.*?)\]\1\]|"([^"]*)"|(\S+))\s+"([^"]+)"', re.M)


def ctest_programs(build):
    """The program of every test CTest runs, read from the build's CTestTestfile.cmake files
    (asking ctest itself would rewrite the log of the run this check is part of)."""
    found = {}
    for dirpath, dirnames, files in os.walk(build):
        dirnames[:] = sorted(d for d in dirnames if d not in ("CMakeFiles", "Testing"))
        if "CTestTestfile.cmake" in files:
            for m in CTEST_ADD.finditer(read(os.path.join(dirpath, "CTestTestfile.cmake"))):
                name = m.group(2) or m.group(3) or m.group(4)
                found.setdefault(m.group(5), "test " + name)
    return found


def run(args, **kw):
    r = subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT, **kw)
    return r.stdout


def listed_packages(path):
    names = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            names += line.split("#", 1)[0].split()
    return names


def closure(packages):
    """The listed packages and everything they depend on, as apt installs them."""
    if not packages:
        return set()
    out = run(["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests", "--no-conflicts",
               "--no-breaks", "--no-replaces", "--no-enhances"] + packages)
    found = set(packages)
    for line in out.splitlines():
        if line and not line[0].isspace() and not line.startswith("<"):
            found.add(line.split(":")[0].strip())
    return found


def base_packages():
    """Installed packages that every Debian system has (essential or of required priority)."""
    out = run(["dpkg-query", "-W", "-f", "${Package}\t${Essential}\t${Priority}\n"])
    return {p for p, essential, priority in (l.split("\t") for l in out.splitlines() if l.count("\t") == 2)
            if essential == "yes" or priority == "required"}


def owners(paths):
    """For each path, the packages that own it (dpkg -S); merged-/usr twins are tried too."""
    candidates = {}
    for p in paths:
        twins = {p, os.path.realpath(p)}
        for t in list(twins):
            twins.add(t[4:] if t.startswith("/usr/") else "/usr" + t)
        candidates[p] = twins
    asked = sorted({t for twins in candidates.values() for t in twins})
    by_path = {}
    if asked:
        for line in run(["dpkg", "-S"] + asked).splitlines():
            if line.startswith("diversion ") or ": " not in line:
                continue
            pkgs, path = line.split(": ", 1)
            by_path.setdefault(path.strip(), set()).update(x.strip().split(":")[0] for x in pkgs.split(","))
    return {p: set().union(*(by_path.get(t, set()) for t in twins)) for p, twins in candidates.items()}


def program_file(name):
    """Where a fresh Debian system has the program: an absolute name below /usr, /bin or /sbin
    as it is; any other by its file name in the program folders (not /usr/local, not a user's
    PATH, where an interpreter found by CMake may live)."""
    if os.path.isabs(name) and name.startswith(("/usr/", "/bin/", "/sbin/")) and not name.startswith("/usr/local/"):
        return name if os.path.exists(name) else None
    for d in PROGRAM_DIRS:
        f = os.path.join(d, os.path.basename(name))
        if os.path.isfile(f) and os.access(f, os.X_OK):
            return f
    return None


class Build:
    """What the build produced: programs under the build folder, by path or by file name."""

    def __init__(self, folder):
        self.folder = os.path.realpath(folder) if folder else None
        self._names = None

    def made(self, name):
        if not self.folder:
            return False
        if os.path.isabs(name):
            return os.path.realpath(name).startswith(self.folder + os.sep)
        if self._names is None:
            self._names = {f for _, _, files in os.walk(self.folder) for f in files}
        return os.path.basename(name) in self._names


def module_files(modules):
    """For each module: the file or folder Debian's interpreter would import it from, None when
    it cannot, "" for one built into the interpreter."""
    if not modules:
        return {}
    probe = (
        "import importlib.util, json, sys\n"
        "sys.path = [p for p in sys.path if p.startswith('/usr/lib/python3')] + ['/usr/lib/python3/dist-packages']\n"
        "out = {}\n"
        "for name in sys.argv[1:]:\n"
        "    try:\n"
        "        found = importlib.util.find_spec(name)\n"
        "    except Exception:\n"
        "        found = None\n"
        "    if found is None:\n"
        "        out[name] = None\n"
        "    elif found.origin in (None, 'built-in', 'frozen') and not found.submodule_search_locations:\n"
        "        out[name] = ''\n"
        "    elif found.origin in (None, 'namespace'):\n"
        "        out[name] = list(found.submodule_search_locations)[0]\n"
        "    else:\n"
        "        out[name] = found.origin\n"
        "print(json.dumps(out))\n")
    if not os.path.exists(DEBIAN_PYTHON):
        return {m: None for m in modules}
    return json.loads(run([DEBIAN_PYTHON, "-I", "-S", "-c", probe] + sorted(modules)))


def problems(src, packages_txt, build=None):
    programs, modules = find_uses(src)
    if build:
        for name, where in ctest_programs(build).items():
            programs.setdefault(name, where)
    allowed = closure(listed_packages(packages_txt)) | base_packages()

    found = []
    files = {}
    made = Build(build)
    for name, where in sorted(programs.items()):
        if made.made(name):
            continue
        f = program_file(name)
        if f is None:
            found.append(f"program {os.path.basename(name)} ({where}): not installed (looked in "
                         f"{', '.join(PROGRAM_DIRS)})")
        else:
            files[f] = (f"program {os.path.basename(name)}", where)
    for name, f in sorted(module_files(modules).items()):
        if f is None:
            found.append(f"python module {name} ({modules[name]}): no Debian package here provides it")
        elif f:
            files[f] = (f"python module {name}", modules[name])
    owned = owners(sorted(files))
    for f, (what, where) in sorted(files.items(), key=lambda kv: kv[1]):
        pkgs = owned.get(f, set())
        if not pkgs:
            found.append(f"{what} ({where}): {f} belongs to no Debian package")
        elif not pkgs & allowed:
            found.append(f"{what} ({where}) comes from {', '.join(sorted(pkgs))}, which tools/packages.txt "
                         "does not list or pull in")
    return sorted(found)


def self_test():
    """A planted tree: unlisted programs (started by a test, by a support function that starts
    its parameter, by one that hands it on to such a function, and a CTest command's) and an
    unlisted module are named, with the package the program comes from; a listed program, a
    required one, programs the build made, a literal given to a support function that starts
    nothing, an interpreter found outside Debian's folders, the standard library, a local
    module and an optional import are not."""
    with tempfile.TemporaryDirectory() as root:
        files = {
            "tools/packages.txt": "# planted\npython3-ezdxf\n",
            # Quotes escaped, so that no search of this file for program starts takes these.
            "tests/a/test_a.cpp": "QProcess p;\np.start(QStringLiteral(\"pdftotext\"), {f});\n"
                                  "p.start(\"cat\", {});\nQProcess::execute(\"tool_we_built\", {});\n",
            "tests/support/python.h":
                "#include <QProcess>\nnamespace vm_test {\n"
                "inline ProgramRun run_program(const QString &program, const QStringList &args,\n"
                "                              int timeout_ms = -1)\n{\n    QProcess p;\n"
                "    p.start(program, args);\n    return finish(p, timeout_ms);\n}\n"
                "inline ProgramRun run_quiet(const QString &name)\n{\n"
                "    return run_program(name, {QStringLiteral(\"-q\")});\n}\n}\n",
            "tests/support/tools.h":
                "namespace vm_test {\ninline int run_tool(const std::map<QString, int> &env,\n"
                "                    const QString &tool) noexcept\n{\n    QProcess p;\n"
                "    p.setProgram(tool);\n    p.start();\n    return p.exitCode();\n}\n"
                "inline bool block_folder(const QString &path)\n{\n"
                "    QFile blocker(path);\n    return blocker.open(QIODevice::WriteOnly);\n}\n}\n",
            # No QProcess in this file: the helpers start the programs.
            "tests/b/test_b.cpp": "const auto info = vm_test::run_program(QStringLiteral(\"pdfinfo\"),\n"
                                  "                                       {pdf_file}, 5000);\n"
                                  "run_tool({{u\"a\", 1}, {u\"b\", 2}}, QStringLiteral(\"pdfimages\"));\n"
                                  "vm_test::run_quiet(u\"pdffonts\");\n"
                                  "vm_test::block_folder(QStringLiteral(\"pdftohtml\"));\n"
                                  "vm_test::run_program(QStringLiteral(\"cat\"), {});\n"
                                  "run_program(\"tool_we_built\", {});\n",
            "tests/a/reader.py": "import json, sys\nimport ezdxf\nimport helper\nfrom docx import Document\n"
                                 "try:\n    import no_such_module_here\nexcept ImportError:\n    pass\n",
            "tests/a/helper.py": "import os\n",
            "build/tool_we_built": "",
            "build/tests/test_a": "",
            "build/tests/CTestTestfile.cmake":
                '# planted\nadd_test([=[test_a]=] "@/build/tests/test_a")\n'
                'add_test([=[reader]=] "/home/someone/.local/bin/python3" "@/tests/a/reader.py")\n'
                'add_test(pages "/opt/tools/pdftoppm" "-v")\n',
        }
        for rel, body in files.items():
            p = os.path.join(root, rel)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "w", encoding="utf-8") as f:
                f.write(body.replace("@", root))
        got = problems(root, os.path.join(root, "tools/packages.txt"), os.path.join(root, "build"))
        named = [g.split(" (")[0] for g in got]
        expected = ["program pdffonts", "program pdfimages", "program pdfinfo", "program pdftoppm",
                    "program pdftotext", "python module docx"]
        pdfinfo = [g for g in got if g.startswith("program pdfinfo (tests/b/test_b.cpp) ")]
        if named != expected or not (pdfinfo and "comes from poppler-utils," in pdfinfo[0]):
            print("checker self-test failed:", got, file=sys.stderr)
            return False
    return True


def main():
    if not (shutil.which("dpkg") and shutil.which("apt-cache")):
        print("not a Debian system: nothing to check")
        return 77
    src = sys.argv[1]
    build = sys.argv[2] if len(sys.argv) > 2 else None
    if not self_test():
        return 2
    found = problems(src, os.path.join(src, "tools", "packages.txt"), build)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
