#!/usr/bin/env python3
"""The layer check: every folder under src/ is one library and one layer, and
dependencies run one way,

    app -> windows -> sound -> audio, desktop -> core

Checked here, over the tree given (the source root by default):
  - every `#include "..."` of src/, tools/, tests/ and bench/ names a header
    of a layer its own folder may use (the table ALLOWED);
  - the folders under src/ are exactly the libraries of src/CMakeLists.txt,
    each linking only libraries of the layers below it;
  - a file names no namespace of a layer it may not use (`desktop::` in
    core/, or `namespace desktop { class Form; }` there): each folder's names
    live in the namespace named for it (NAMESPACES), so a qualifier shows the
    layer, which an include alone does not (a forward declaration needs none);
  - signals are connected only in desktop/ (`QObject::connect`, `connect(`):
    everything above goes through the desktop's handlers, which run inside the
    event boundary;
  - SDL and FluidSynth are included in audio/ only, SDL also in the desktop's
    game controllers (desktop/Gamepad.cpp) and their virtual stand-ins
    (desktop/PadScript.cpp).
Prints one line per offence (file:line: what) and exits 1 if there is any.
`layers.py --self-test` plants one offence of each kind in a scratch tree and
checks that every one is caught.
"""

import os
import re
import sys

# The layers of src/, lowest first, and the units outside src/ that include
# them: each may include itself and what its row names.
LAYERS = ["core", "audio", "desktop", "sound", "windows", "app"]
ALLOWED = {
    "core": set(),
    "audio": {"core"},
    "desktop": {"core"},
    "sound": {"audio", "desktop", "core"},
    "windows": {"sound", "audio", "desktop", "core"},
    "app": {"windows", "sound", "audio", "desktop", "core"},
    # tools
    "tool:pack": {"core"},
    "tool:content": {"core"},
    "tool:sim": {"app", "windows", "sound", "audio", "desktop", "core"},
    # tests mirror the layers they test
    "test:helpers": {"desktop", "core", "tool:content", "tool:sim"},
    "test:unit/core": {"core", "test:helpers"},
    "test:unit/audio": {"audio", "core", "tool:content", "test:helpers"},
    "test:unit/desktop": {"desktop", "core", "test:helpers"},
    "test:unit/sound": {"sound", "audio", "desktop", "core", "tool:content", "test:helpers"},
    "test:unit/content": {"tool:content", "core", "test:helpers"},
    "test:unit/tools": {"tool:pack", "core", "test:helpers"},
    "test:unit/app": set(LAYERS) | {"test:helpers"},
    "test:gui": set(LAYERS) | {"tool:sim", "tool:content", "test:helpers"},
    "test:fuzz": {"audio", "core"},
    "test:e2e": {"desktop", "core"},
    "bench": set(LAYERS) | {"tool:sim", "tool:content"},
}
# Headers outside src/ found through a target's include folder, by the unit
# that owns them.
OWN_HEADERS = {
    "tools/zintra-pack": "tool:pack",
    "tools/zintra-content": "tool:content",
    "tools/zintra-sim": "tool:sim",
    "tests": "test:helpers",
    "tests/gui": "test:helpers",
}
# Each folder's namespace, by the unit that owns it.
NAMESPACES = {
    "sys": "core", "codec": "core", "rules": "core", "content": "core",
    "audio": "audio", "desktop": "desktop", "sound": "sound", "windows": "windows", "app": "app",
    "generator": "tool:content", "pack": "tool:pack", "sim": "tool:sim",
}
SOURCE_ENDINGS = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
QUALIFIED = re.compile(r"(?<![\w:])(" + "|".join(NAMESPACES) + r")::")
OPENED = re.compile(r"\bnamespace\s+(" + "|".join(NAMESPACES) + r")\b")
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')
CONNECT = re.compile(r"(?<![\w:])(QObject::)?connect\s*\(")


def unit_of(path):
    """The unit a file of the tree belongs to, or None for files not checked."""
    parts = path.split("/")
    if parts[0] == "src" and len(parts) > 2:
        return parts[1] if parts[1] in LAYERS else "src:unknown"
    if parts[0] == "tools" and len(parts) > 2:
        return {"zintra-pack": "tool:pack", "zintra-content": "tool:content", "zintra-sim": "tool:sim"}.get(parts[1])
    if parts[0] == "tests":
        if len(parts) == 2:
            return "test:helpers"
        if parts[1] == "unit" and len(parts) > 3:
            return "test:unit/" + parts[2]
        if parts[1] == "gui" and parts[-1] in ("GuiTest.h", "ModalHelper.h", "DriverScript.h"):
            return "test:helpers"
        return "test:" + parts[1]
    if parts[0] == "bench":
        return "bench"
    return None


def target_of(root, including, name):
    """The unit of an included header, or None for one that is not ours (a
    generated .moc, a header of the file's own folder that no table names)."""
    first = name.split("/")[0]
    if first in LAYERS:
        return first
    if name.endswith(".moc"):
        return None
    for folder, unit in OWN_HEADERS.items():
        if os.path.isfile(os.path.join(root, folder, name)):
            return unit
    if os.path.isfile(os.path.join(root, os.path.dirname(including), name)):
        return unit_of(including)
    return "unknown"


def check_includes(root, path, unit, lines, offences):
    allowed = ALLOWED.get(unit)
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        target = target_of(root, path, m.group(1))
        if target is None or target == unit:
            continue
        if allowed is None:
            offences.append(f"{path}:{number}: a file in no known layer includes \"{m.group(1)}\"")
        elif target not in allowed:
            offences.append(f"{path}:{number}: {unit} may not include \"{m.group(1)}\" ({target})")


def check_namespaces(path, unit, lines, offences):
    allowed = ALLOWED.get(unit)
    if allowed is None:
        return
    for number, line in enumerate(lines, 1):
        if INCLUDE.match(line):
            continue
        code = STRING.sub('""', line).split("//")[0]
        for m in list(QUALIFIED.finditer(code)) + list(OPENED.finditer(code)):
            owner = NAMESPACES[m.group(1)]
            if owner != unit and owner not in allowed:
                offences.append(f"{path}:{number}: {unit} may not name {m.group(1)}:: ({owner})")


def check_connects(path, unit, lines, offences):
    if unit in LAYERS and unit != "desktop":
        for number, line in enumerate(lines, 1):
            code = line.split("//")[0]
            if CONNECT.search(code) and "connectHandler" not in code:
                offences.append(f"{path}:{number}: signals are connected in desktop/ only (use connectHandler)")


# SDL and FluidSynth are the sound device's (audio/); SDL is also read for
# game controllers, in that one file of the desktop.
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<(SDL|fluidsynth)')
SYSTEM_ALLOWED = {
    "SDL": ("src/audio/", "src/desktop/Gamepad.cpp", "src/desktop/PadScript.cpp"),
    "fluidsynth": ("src/audio/",),
}


def check_libraries_included(path, lines, offences):
    if not path.startswith("src/"):
        return
    for number, line in enumerate(lines, 1):
        m = SYSTEM_INCLUDE.match(line)
        if m and not path.startswith(SYSTEM_ALLOWED[m.group(1)]):
            allowed = SYSTEM_ALLOWED[m.group(1)]
            places = " and ".join(allowed) if len(allowed) < 3 else ", ".join(allowed[:-1]) + " and " + allowed[-1]
            offences.append(f"{path}:{number}: {m.group(1)} is included in {places} only")


def check_libraries(root, offences):
    """src/CMakeLists.txt adds each layer's folder, each folder makes one
    library zintra_<layer> linking only layers below it."""
    top = open(os.path.join(root, "src/CMakeLists.txt"), encoding="utf-8").read()
    added = re.findall(r"add_subdirectory\((\w+)\)", top)
    folders = sorted(d for d in os.listdir(os.path.join(root, "src")) if os.path.isdir(os.path.join(root, "src", d)))
    if sorted(added) != folders:
        offences.append(f"src/CMakeLists.txt: adds {sorted(added)}, src/ holds {folders}")
    for folder in folders:
        if folder not in LAYERS:
            offences.append(f"src/{folder}: a folder that is no layer of the check")
            continue
        lists = os.path.join(root, "src", folder, "CMakeLists.txt")
        if not os.path.isfile(lists):
            offences.append(f"src/{folder}: no CMakeLists.txt")
            continue
        text = open(lists, encoding="utf-8").read()
        libraries = re.findall(r"add_library\((\w+)", text)
        if libraries != [f"zintra_{folder}"]:
            offences.append(f"src/{folder}/CMakeLists.txt: makes {libraries}, not one library zintra_{folder}")
        for m in re.finditer(r"target_link_libraries\((\w+)([^)]*)\)", text):
            for linked in re.findall(r"\bzintra_(\w+)", m.group(2)):
                if linked in LAYERS and linked != folder and linked not in ALLOWED[folder]:
                    offences.append(f"src/{folder}/CMakeLists.txt: {m.group(1)} links zintra_{linked}, a layer above it")


def check(root):
    offences = []
    checked = 0
    for top in ("src", "tools", "tests", "bench"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                unit = unit_of(path)
                if unit is None:
                    continue
                lines = open(os.path.join(root, path), encoding="utf-8", errors="replace").read().splitlines()
                check_includes(root, path, unit, lines, offences)
                check_namespaces(path, unit, lines, offences)
                check_connects(path, unit, lines, offences)
                check_libraries_included(path, lines, offences)
                checked += 1
    check_libraries(root, offences)
    return checked, offences


def self_test():
    """The check itself: a small tree with one offence of each kind must give
    exactly those offences, and the same tree mended none."""
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        write("src/CMakeLists.txt", "".join(f"add_subdirectory({layer})\n" for layer in LAYERS))
        for layer in LAYERS:
            write(f"src/{layer}/CMakeLists.txt", f"add_library(zintra_{layer} STATIC A.cpp)\n")
            write(f"src/{layer}/A.h", "#pragma once\n")
        write("src/core/A.cpp", '#include "core/A.h"\n')
        write("src/windows/A.cpp", '#include "windows/A.h"\n#include "sound/A.h"\n')
        write("tools/zintra-pack/Pack.h", '#include "core/A.h"\n')
        _, offences = check(root)
        if offences:
            return ["a clean tree gave: " + o for o in offences]
        write("src/core/A.cpp", '#include "core/A.h"\n#include "desktop/A.h"\nvoid f(desktop::Form*);\n')
        write("src/core/A.h", '#pragma once\nnamespace windows {\nclass Game;\n}\n')
        write("src/windows/A.cpp", '#include "windows/A.h"\nvoid f() { QObject::connect(a, b, c, d); }\n#include <SDL.h>\n')
        write("src/sound/CMakeLists.txt", "add_library(zintra_sound STATIC A.cpp)\ntarget_link_libraries(zintra_sound PUBLIC zintra_app)\n")
        write("tools/zintra-pack/Pack.h", '#include "app/A.h"\n')
        os.makedirs(os.path.join(root, "src/extra"))
        _, offences = check(root)
        expected = [
            "src/core/A.cpp:2: core may not include \"desktop/A.h\" (desktop)",
            "src/core/A.cpp:3: core may not name desktop:: (desktop)",
            "src/core/A.h:2: core may not name windows:: (windows)",
            "src/windows/A.cpp:2: signals are connected in desktop/ only (use connectHandler)",
            "src/windows/A.cpp:3: SDL is included in src/audio/, src/desktop/Gamepad.cpp and src/desktop/PadScript.cpp only",
            "tools/zintra-pack/Pack.h:1: tool:pack may not include \"app/A.h\" (app)",
            "src/sound/CMakeLists.txt: zintra_sound links zintra_app, a layer above it",
        ]
        missing = [e for e in expected if e not in offences]
        if not any(o.startswith("src/extra") for o in offences):
            missing.append("a folder under src/ that is no library")
        return ["the check missed: " + m for m in missing]


def main():
    if sys.argv[1:] == ["--self-test"]:
        failures = self_test()
        for failure in failures:
            print(failure)
        print(f"layers self-test: {'failed' if failures else 'passed'}")
        return 1 if failures else 0
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    checked, offences = check(root)
    for offence in offences:
        print(offence)
    print(f"layers: {checked} files checked, {len(offences)} offences")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
