#!/usr/bin/env python3
"""The floors of the source tree hold: nothing reaches upward or sideways.

src/LAYERS names the floors, bottom first; a line may name a folder beside src/ as well
("../resources"). A folder may use itself and folders on lower floors, never a folder of
its own floor or of a higher one. Checked, for every file of every folder on a floor:

- includes in quotes, resolved as the compiler does: beside the including file first
  ("../x/y.h" too), then from src/, then from the top of every floor folder (a folder
  such as resources/ hands its own directory to whoever links it);
- includes in angle brackets that name a project header (<tab2_tray_layout/tab2_form.h>);
- includes of generated files, which belong to the folder of what generates them:
  ui_X.h to X.ui, moc_X.cpp to X.h, X.moc to X.cpp, qrc_X.cpp to X.qrc, and a
  configure_file output X to X.in;
- in Qt Designer forms, the headers of promoted widgets and the resource files they name;
- CMake link lists: velmora_library(... LIBS ...) and every other call of a project
  function with a project target among its arguments, target_link_libraries and
  target_link_options (targets named in generator expressions such as $<TARGET_FILE:x>
  count), and the targets a project function links into whatever target it is given
  (velmora_help_host links core and widgets into its program). A target belongs to the
  folder whose CMake file defines it; a floor folder may link targets of its own folder
  and of lower floors, and anything that is no project target (Qt, third-party), but no
  project target from outside the floors (tests, tools).
Every folder directly under src/ must stand on a floor. Nothing else is named here: the
folders come from src/LAYERS, the CMake modules from the include() lines of the CMake files.

One name per tab, too: a folder tab<N>_… defines its symbols in namespace vm::tab<N> (and
namespaces within it) only, forward declarations of other folders' names aside, and no other
folder defines anything in vm::tab<N>.
"""
import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inl", ".ipp", ".tpp")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">\n]+)[">]', re.M)
UI_HEADER = re.compile(r"<header(\s[^>]*)?>([^<]+)</header>")
UI_INCLUDE = re.compile(r"<include(\s[^>]*)?>([^<]+)</include>")
UI_RESOURCE = re.compile(r'<include\s+location="([^"]+)"\s*/>')
NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_.+-]*(?:::[A-Za-z0-9_.+-]+)*")
LINK_COMMANDS = ("target_link_libraries", "target_link_options")
DEFINING_COMMANDS = ("add_library", "add_executable", "add_custom_target")


# ------------------------------------------------------------------ floors

class Floors:
    def __init__(self, src):
        self.src = os.path.abspath(src)
        self.root = os.path.dirname(self.src)
        self.level = {}   # folder name as LAYERS writes it -> floor
        self.path = {}    # folder name -> absolute directory
        with open(os.path.join(self.src, "LAYERS"), encoding="utf-8") as f:
            level = 0
            for line in f:
                words = line.split("#", 1)[0].split()
                if not words:
                    continue
                for folder in words:
                    self.level[folder] = level
                    self.path[folder] = os.path.normpath(os.path.join(self.src, folder))
                level += 1

    def folder_of(self, path):
        """The floor folder that holds path, or None."""
        path = os.path.normpath(os.path.abspath(path))
        best = None
        for folder, top in self.path.items():
            if path == top or path.startswith(top + os.sep):
                if best is None or len(top) > len(self.path[best]):
                    best = folder
        return best

    def verdict(self, user, used):
        """Why folder `user` may not use folder `used`, or None when it may."""
        if used == user:
            return None
        if self.level[used] > self.level[user]:
            return "on a higher floor"
        if self.level[used] == self.level[user]:
            return "a sibling folder"
        return None

    def judge(self, user, used, where, what, kind):
        """The report that folder `user` uses `what` of folder `used` (None: of no floor),
        or None when it may."""
        if used is None:
            return f"{where}: {what}, a {kind} of no floor"
        why = self.verdict(user, used)
        return f"{where}: {what} of {used}, {why}" if why else None

    def show(self, path):
        return os.path.relpath(path, self.src)


def walk(top):
    for dirpath, dirs, files in os.walk(top):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and
                         not os.path.exists(os.path.join(dirpath, d, "CMakeCache.txt")))
        for name in sorted(files):
            yield os.path.join(dirpath, name)


# ------------------------------------------------------------------ includes

def generated_from(name):
    """The names of the files that generate `name`, by the generators' naming rules."""
    base = os.path.basename(name)
    sources = [base + ".in"]
    if base.startswith("ui_") and base.endswith(".h"):
        sources.append(base[3:-2] + ".ui")
    if base.startswith("moc_") and base.endswith(".cpp"):
        sources += [base[4:-4] + ".h", base[4:-4] + ".hpp"]
    if base.endswith(".moc"):
        sources.append(base[:-4] + ".cpp")
    if base.startswith("qrc_") and base.endswith(".cpp"):
        sources.append(base[4:-4] + ".qrc")
    return sources


class Includes:
    def __init__(self, floors):
        self.floors = floors
        self.by_name = {}  # file name -> every path of that name in the floor folders
        for folder, top in floors.path.items():
            if os.path.isdir(top):
                for path in walk(top):
                    self.by_name.setdefault(os.path.basename(path), []).append(path)

    def resolve(self, spelled, including, quoted):
        """The project file an include names (it may not exist yet), or None for a
        header of the system, Qt or a third party."""
        fl = self.floors
        here = os.path.dirname(including)
        roots = ([here] if quoted else []) + [fl.src] + [fl.path[f] for f in fl.path]
        for r in roots:
            p = os.path.normpath(os.path.join(r, spelled))
            if os.path.isfile(p):
                return p
        # Not there (yet): a path spelt into a floor folder still counts.
        if "/" in spelled:
            if quoted:
                p = os.path.normpath(os.path.join(here, spelled))
                if fl.folder_of(p) and spelled.startswith("."):
                    return p
            p = os.path.normpath(os.path.join(fl.src, spelled))
            if spelled.split("/", 1)[0] in fl.path and fl.folder_of(p):
                return p
        # Generated: the file it is made from, beside the includer first, else the one on
        # the lowest floor.
        made = []
        for source in generated_from(spelled):
            for p in self.by_name.get(source, []):
                made.append(p)
        if made:
            own = fl.folder_of(including)
            made.sort(key=lambda p: (fl.folder_of(p) != own, fl.level[fl.folder_of(p)], p))
            return made[0]
        return None

    def references(self, path):
        """(line, spelled, quoted) of every include or form reference in a file."""
        name = os.path.basename(path)
        stem = name[:-3] if name.endswith(".in") else name
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except (UnicodeDecodeError, OSError):
            return []
        found = []
        if stem.endswith(SOURCE_SUFFIXES):
            for m in INCLUDE.finditer(text):
                found.append((text.count("\n", 0, m.start()) + 1, m.group(2).strip(), m.group(1) == '"'))
        elif stem.endswith(".ui"):
            for pattern in (UI_HEADER, UI_INCLUDE):
                for m in pattern.finditer(text):
                    quoted = 'location="global"' not in (m.group(1) or "")
                    found.append((text.count("\n", 0, m.start()) + 1, m.group(2).strip(), quoted))
            for m in UI_RESOURCE.finditer(text):
                found.append((text.count("\n", 0, m.start()) + 1, m.group(1).strip(), True))
        return found

    def violations(self):
        fl = self.floors
        found = []
        for folder, top in fl.path.items():
            if not os.path.isdir(top):
                found.append(f"{folder}/: a folder of LAYERS that does not exist")
                continue
            for path in walk(top):
                if fl.folder_of(path) != folder:
                    continue  # a floor folder of its own inside this one
                for line, spelled, quoted in self.references(path):
                    target = self.resolve(spelled, path, quoted)
                    if target is None:
                        continue
                    used = fl.folder_of(target)
                    if used is None and not os.path.exists(target):
                        continue
                    shown = f'"{spelled}"' if quoted else f"<{spelled}>"
                    report = fl.judge(folder, used, f"{fl.show(path)}:{line}", f"includes {shown}", "file")
                    if report:
                        found.append(report)
        return found


# ------------------------------------------------------------------ CMake

def strip_cmake_comments(text):
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif c == "#":
            m = re.match(r"#\[(=*)\[", text[i:])
            if m:
                end = text.find("]" + m.group(1) + "]", i)
                i = n if end < 0 else end + len(m.group(1)) + 2
            else:
                end = text.find("\n", i)
                i = n if end < 0 else end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def cmake_commands(path):
    """(line, command, arguments) of every command of a CMake file, in order."""
    with open(path, encoding="utf-8") as f:
        text = strip_cmake_comments(f.read())
    commands, i = [], 0
    start = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)[ \t]*\(")
    while True:
        m = start.search(text, i)
        if not m:
            break
        j, depth, quoted = m.end(), 1, False
        while j < len(text) and depth:
            c = text[j]
            if c == '"':
                quoted = not quoted
            elif c == "\\" and quoted:
                j += 1
            elif not quoted and c == "(":
                depth += 1
            elif not quoted and c == ")":
                depth -= 1
            j += 1
        body = text[m.end():j - 1]
        args = [a[1:-1] if a.startswith('"') else a
                for a in re.findall(r'"(?:\\.|[^"\\])*"|[^\s"]+', body)]
        commands.append((text.count("\n", 0, m.start()) + 1, m.group(1).lower(), args))
        i = j
    return commands


class CMakeFunction:
    def __init__(self, params):
        self.params = params
        self.body = []

    def defines_target(self):
        """True when the function makes a target named by its first argument."""
        if not self.params:
            return False
        first = "${" + self.params[0] + "}"
        return any(cmd in DEFINING_COMMANDS and args and args[0] == first for _, cmd, args in self.body)

    def links(self, targets):
        """Project targets the function links into the target of its first argument."""
        if not self.params:
            return []
        first = "${" + self.params[0] + "}"
        got = []
        for _, cmd, args in self.body:
            if cmd in LINK_COMMANDS and args and args[0] == first:
                got += named_targets(args[1:], targets)
        return got


def named_targets(args, targets):
    got = []
    for a in args:
        for name in NAME.findall(re.sub(r"\$\{[^}]*\}", " ", a)):
            if name in targets and name not in got:
                got.append(name)
    return got


class Links:
    def __init__(self, floors):
        self.floors = floors
        self.files = self.cmake_files()
        self.functions = {}
        self.parsed = {p: cmake_commands(p) for p in self.files}
        for path in self.files:
            self.read_functions(self.parsed[path])
        self.targets = {}  # target -> directory of the CMake file that defines it
        for path in self.files:
            for _, cmd, args in self.top_level(self.parsed[path]):
                if not args or "${" in args[0]:
                    continue
                fn = self.functions.get(cmd)
                if cmd in DEFINING_COMMANDS and "IMPORTED" not in args and "ALIAS" not in args:
                    self.targets[args[0]] = os.path.dirname(path)
                elif fn and fn.defines_target():
                    self.targets[args[0]] = os.path.dirname(path)

    def cmake_files(self):
        """Every CMakeLists.txt of the tree, and the modules the CMake files include."""
        files = [p for p in walk(self.floors.root) if os.path.basename(p) == "CMakeLists.txt"]
        seen = set(files)
        i = 0
        while i < len(files):
            for _, cmd, args in cmake_commands(files[i]):
                if cmd == "include" and args:
                    for base in (os.path.dirname(files[i]), self.floors.root):
                        p = os.path.normpath(os.path.join(base, args[0].replace("${CMAKE_SOURCE_DIR}/", "")))
                        if os.path.isfile(p) and p not in seen:
                            seen.add(p)
                            files.append(p)
                            break
            i += 1
        return files

    def read_functions(self, commands):
        current = None
        for line, cmd, args in commands:
            if cmd in ("function", "macro") and current is None and args:
                current = CMakeFunction(args[1:])
                self.functions[args[0].lower()] = current
            elif cmd in ("endfunction", "endmacro") and current is not None:
                current = None
            elif current is not None:
                current.body.append((line, cmd, args))

    def top_level(self, commands):
        depth = 0
        for entry in commands:
            cmd = entry[1]
            if cmd in ("function", "macro"):
                depth += 1
            elif cmd in ("endfunction", "endmacro"):
                depth -= 1
            elif depth == 0:
                yield entry

    def violations(self):
        fl = self.floors
        found = []
        for path in self.files:
            for line, cmd, args in self.top_level(self.parsed[path]):
                if not args or args[0] not in self.targets:
                    continue
                user = fl.folder_of(self.targets[args[0]])
                if user is None:
                    continue
                fn = self.functions.get(cmd)
                if cmd in LINK_COMMANDS:
                    linked = [(t, "") for t in named_targets(args[1:], self.targets)]
                elif fn:
                    linked = [(t, "") for t in named_targets(args[1:], self.targets)]
                    linked += [(t, f" through {cmd}()") for t in fn.links(self.targets)]
                else:
                    continue
                where = f"{os.path.relpath(path, fl.src)}:{line}"
                for t, how in linked:
                    if t == args[0]:
                        continue
                    report = fl.judge(user, fl.folder_of(self.targets[t]), where, f"{args[0]} links {t}{how}",
                                      "target")
                    if report:
                        found.append(report)
        return found


# ------------------------------------------------------------------ namespaces

TAB_FOLDER = re.compile(r"tab(\d+)_")
NAMESPACE_OPEN = re.compile(r"\bnamespace\s+([A-Za-z_][A-Za-z0-9_:]*)?\s*\{")
FORWARD = re.compile(r"^(?:(?:class|struct|union)\s+[A-Za-z_][A-Za-z0-9_]*|enum\s+(?:class\s+)?"
                     r"[A-Za-z_][A-Za-z0-9_]*(?:\s*:\s*[A-Za-z_:][A-Za-z0-9_: ]*)?)$")


def strip_code(text):
    """The text with comments, strings and character literals blanked (lines kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + (m.group(1) if m else "") + '"', i)
            j = n if end < 0 else end + len(m.group(1) if m else "") + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def namespace_blocks(text):
    """(full name, line, holds definitions) for every named namespace block of a file."""
    code = strip_code(text)
    blocks = []
    stack = []  # [kind, name, line, defines, statement text]
    i = 0
    while i < len(code):
        m = NAMESPACE_OPEN.match(code, i)
        if m and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == "_")):
            outer = next((f[1] for f in reversed(stack) if f[0] == "ns"), "")
            name = m.group(1) or ""
            full = (outer + "::" + name if outer and name else (name or outer + "::<anonymous>"))
            if stack and stack[-1][0] == "ns":
                stack[-1][4] = ""
            stack.append(["ns", full if name else "", code.count("\n", 0, i) + 1, False, ""])
            i = m.end()
            continue
        c = code[i]
        top = stack[-1] if stack else None
        if c == "{":
            if top and top[0] == "ns":
                top[3] = True  # a body of its own: a definition
            stack.append(["other", "", 0, False, ""])
        elif c == "}":
            if stack:
                f = stack.pop()
                if f[0] == "ns":
                    if f[4].strip() and not FORWARD.match(f[4].strip()):
                        f[3] = True
                    if f[1]:
                        blocks.append((f[1], f[2], f[3]))
        elif top and top[0] == "ns":
            if c == ";":
                if top[4].strip() and not FORWARD.match(top[4].strip()):
                    top[3] = True
                top[4] = ""
            elif not (c == "#" or top[4].lstrip().startswith("#")):
                top[4] += c
            if c == "\n" and top[4].lstrip().startswith("#"):
                top[4] = ""
        i += 1
    return blocks


def namespace_violations(floors):
    found = []
    for folder, top in sorted(floors.path.items()):
        if not os.path.isdir(top):
            continue
        m = TAB_FOLDER.match(os.path.basename(top))
        own = f"vm::tab{m.group(1)}" if m else None
        for path in walk(top):
            if not path.endswith(SOURCE_SUFFIXES):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            rel = os.path.relpath(path, floors.src)
            for name, line, defines in namespace_blocks(text):
                if not defines:
                    continue
                tab = re.match(r"vm::tab\d+(?:::|$)", name)
                if own and not (name == own or name.startswith(own + "::")):
                    found.append(f"{rel}:{line}: defines in namespace {name}, not {own} of its folder")
                elif not own and tab:
                    found.append(f"{rel}:{line}: defines in namespace {name} of a tab, outside that tab's folder")
    return found


# ------------------------------------------------------------------ the check

def violations(src):
    floors = Floors(src)
    found = []
    for folder in sorted(os.listdir(floors.src)):
        top = os.path.join(floors.src, folder)
        if os.path.isdir(top) and floors.folder_of(top) is None:
            found.append(f"{folder}/: a source folder missing from LAYERS")
    found += Includes(floors).violations()
    found += Links(floors).violations()
    found += namespace_violations(floors)
    return sorted(found)


# A scratch tree with one planted fault of every kind (the key names it) beside uses
# that are allowed: an include of each spelling, a generated form header, a resource
# file, a function that links into its caller, a library linked by file.
SCRATCH = {
    "CMakeLists.txt": "include(cmake/build.cmake)\n",
    "cmake/build.cmake": (
        "function(lib name)\n"
        "  cmake_parse_arguments(L \"\" \"\" \"LIBS\" ${ARGN})\n"
        "  add_library(${name} STATIC x.cpp)\n"
        "  target_link_libraries(${name} PUBLIC ${L_LIBS})\n"
        "endfunction()\n"
        "# links the lower floors whole into a program\n"
        "function(host target)\n"
        "  target_link_options(${target} PRIVATE \"LINKER:--whole-archive\" \"$<TARGET_FILE:lib_core>\"\n"
        "    \"$<TARGET_FILE:lib_forms>\" \"LINKER:--no-whole-archive\")\n"
        "endfunction()\n"),
    "src/LAYERS": "# bottom first\ncore\ncad office ../pictures\nforms\ntab7_sample\nshell\n",
    "src/core/CMakeLists.txt": "lib(lib_core LIBS Qt6::Core)\n",
    "src/core/a.h": "#pragma once\n",
    "src/core/direct.cpp": '#include "shell/s.h"\n',
    "src/core/angle.cpp": "#include <shell/s.h>\n#include <vector>\n#include <QtCore/QString>\n",
    "src/core/relative.cpp": '#include "../shell/s.h"\n#include "a.h"\n#include "../../tests/t.h"\n',
    "src/core/generated.cpp": '#include "ui_panel.h"\n',
    "src/cad/CMakeLists.txt": "lib(lib_cad LIBS lib_core lib_office)\nhost(lib_cad)\n",
    "src/cad/b.cpp": ('#include "office/o.h"\n#include "core/a.h"\n#include <core/a.h>\n'
                      '#include "../core/a.h"\n#include "b.moc"\n// #include "shell/s.h"\n'),
    "src/office/CMakeLists.txt": ("lib(lib_office LIBS lib_core QuaZip::QuaZip lib_support)\n"
                                  "target_link_libraries(lib_core PRIVATE lib_office_parts)\n"
                                  "add_library(lib_office_parts STATIC p.cpp)\n"),
    "src/office/o.h": "#pragma once\n",
    "src/forms/CMakeLists.txt": "lib(lib_forms LIBS lib_core lib_pictures)\n",
    "src/forms/panel.ui": ('<ui><customwidgets><customwidget><header>shell/s.h</header></customwidget>'
                           '<customwidget><header location="global">qsvgwidget.h</header></customwidget>'
                           '</customwidgets><resources><include location="../../pictures/p.qrc"/>'
                           "</resources></ui>\n"),
    "src/forms/f.h": "#pragma once\n",
    "src/forms/f.cpp": '#include "pics.h"\n#include "ui_panel.h"\n#include "f.h"\n',
    "src/shell/CMakeLists.txt": ("add_executable(app main.cpp)\n"
                                 "target_link_libraries(app PRIVATE lib_forms \"$<TARGET_FILE:lib_cad>\" Qt6::Widgets)\n"
                                 "host(app)\n"),
    "src/shell/s.h": '#include "ui_panel.h"\n#include "pics.h"\n',
    "src/stray/x.h": "",
    "src/tab7_sample/CMakeLists.txt": "lib(lib_tab7 LIBS lib_core)\n",
    "src/tab7_sample/good.h": ("#pragma once\n// namespace vm::other { int x; }\n"
                                "namespace vm::cad {\nclass Block;\nstruct Point;\n}  // namespace vm::cad\n"
                                "namespace theo_ui {\nclass Ui_Window;\n}\n"
                                "namespace vm::tab7 {\nnamespace {\nint helper() { return 1; }\n}  // namespace\n"
                                "namespace detail { struct D {}; }\nclass Form;\nstruct Row { int a; };\n"
                                "}  // namespace vm::tab7\n"),
    "src/tab7_sample/wrong.cpp": ('#include "good.h"\nconst char *s = "namespace vm::x {";\n'
                                  "namespace vm::stages {\nvoid shared() {}\n}  // namespace vm::stages\n"),
    "src/tab7_sample/plain.h": "#pragma once\nnamespace vm {\nclass Form {};\n}  // namespace vm\n",
    "src/shell/poach.h": "#pragma once\nnamespace vm::tab7 {\nusing Alias = int;\n}\n",
    "pictures/CMakeLists.txt": "add_library(lib_pictures STATIC p.qrc pics.cpp)\ntarget_link_libraries(lib_pictures PUBLIC lib_forms)\n",
    "pictures/pics.h": "#pragma once\n",
    "pictures/pics.cpp": '#include "pics.h"\n#include "forms/f.h"\n#include "core/a.h"\n',
    "pictures/p.qrc": "<RCC/>\n",
    "tests/CMakeLists.txt": "add_library(lib_support STATIC s.cpp)\n",
    "tests/t.h": "#pragma once\n",
}
PLANTED = {
    "quoted include upward": 'core/direct.cpp:1: includes "shell/s.h" of shell, on a higher floor',
    "angle include": "core/angle.cpp:1: includes <shell/s.h> of shell, on a higher floor",
    "relative include": 'core/relative.cpp:1: includes "../shell/s.h" of shell, on a higher floor',
    "include of a file of no floor": 'core/relative.cpp:3: includes "../../tests/t.h", a file of no floor',
    "generated include": 'core/generated.cpp:1: includes "ui_panel.h" of forms, on a higher floor',
    "sibling include": 'cad/b.cpp:1: includes "office/o.h" of office, a sibling folder',
    "promoted widget of a form": 'forms/panel.ui:1: includes "shell/s.h" of shell, on a higher floor',
    "resources including upward": '../pictures/pics.cpp:2: includes "forms/f.h" of forms, on a higher floor',
    "link list": "cad/CMakeLists.txt:1: lib_cad links lib_office of office, a sibling folder",
    "link through a function": "cad/CMakeLists.txt:2: lib_cad links lib_forms through host() of forms, on a higher floor",
    "target_link_libraries from elsewhere": ("office/CMakeLists.txt:2: lib_core links lib_office_parts of office, "
                                             "on a higher floor"),
    "link to a target of no floor": "office/CMakeLists.txt:1: lib_office links lib_support, a target of no floor",
    "resources linking upward": "../pictures/CMakeLists.txt:2: lib_pictures links lib_forms of forms, on a higher floor",
    "folder on no floor": "stray/: a source folder missing from LAYERS",
    "a tab's code in another namespace": ("tab7_sample/wrong.cpp:3: defines in namespace vm::stages, "
                                          "not vm::tab7 of its folder"),
    "a tab's type in vm": "tab7_sample/plain.h:2: defines in namespace vm, not vm::tab7 of its folder",
    "a tab's namespace used elsewhere": ("shell/poach.h:2: defines in namespace vm::tab7 of a tab, "
                                         "outside that tab's folder"),
}


def self_test():
    """Plants each kind of fault in a scratch tree: each must be reported, nothing else."""
    with tempfile.TemporaryDirectory() as root:
        for rel, body in SCRATCH.items():
            p = os.path.join(root, rel)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "w", encoding="utf-8") as f:
                f.write(body)
        got = violations(os.path.join(root, "src"))
    ok = True
    for kind, want in PLANTED.items():
        if want not in got:
            print(f"checker self-test: the planted {kind} was not reported ({want})", file=sys.stderr)
            ok = False
    for extra in sorted(set(got) - set(PLANTED.values())):
        print(f"checker self-test: reported what is allowed: {extra}", file=sys.stderr)
        ok = False
    return ok


def main():
    if not self_test():
        return 2
    found = violations(sys.argv[1])
    for v in found:
        print(v)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
