"""Static checks of the shipped 32-bit VelmaroFM.dll: run as
check_plugin.py CHECK DLL OBJDUMP, one CTest test per CHECK."""

import os
import re
import subprocess
import sys

from pe import MACHINE_I386, PE32_MAGIC, RT_DIALOG, RT_MANIFEST, RT_VERSION, PeImage, dialog_ex, report, version_strings

# name: (ordinal, argument slots of 32 bits)
EXPORTS = {
    "ConfigurationDialog": (1, 0), "GetBass": (2, 0), "GetModuleComment": (3, 0), "GetModuleInfo": (4, 0),
    "GetModuleName": (5, 0), "GetSignal": (6, 0), "GetTreble": (7, 0), "GetVolume": (8, 0),
    "HWDeInit": (9, 0), "HWInit": (10, 0), "IsStereo": (11, 0), "ScanStation": (12, 2),
    "SetBass": (13, 1), "SetMute": (14, 1), "SetStereo": (15, 1), "SetTreble": (16, 1),
    "SetVolume": (17, 2), "TuneFreq": (18, 1), "TuneFreqMuted": (19, 1), "VolumeUpDown": (20, 1),
    "GetRdsStation": (21, 2), "GetRdsText": (22, 1), "GetRdsTime": (23, 1),
}
RECEIVER = {"GpsTmc_InitV4", "GpsTmc_Uninit", "GpsTmc_ControlTuner", "GpsTmc_SetParam", "GpsTmc_GetTunerFrequency",
            "GpsTmc_GetRdsHealth", "GpsTmc_GetRdsStation", "GpsTmc_GetRadiotext", "GpsTmc_GetRdsTime"}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll"}
MAX_SIZE = 32 * 1024
LICENSE = os.path.join(os.path.dirname(__file__), "..", "..", "LICENSE")

WS_CHILD, WS_VISIBLE, WS_BORDER, WS_GROUP, WS_TABSTOP = 0x40000000, 0x10000000, 0x00800000, 0x00020000, 0x00010000
BUTTON, EDIT, STATIC = 0x80, 0x81, 0x82
EDIT_STYLE = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | 0x2000 | 0x80 | 0x2  # number, auto-scroll, right
ARROWS_STYLE = WS_CHILD | WS_VISIBLE | 0x80 | 0x20 | 0x10 | 0x4 | 0x2  # no thousands, keys, auto buddy, right, int
DIALOG_ITEMS = [
    dict(id=1, window_class=BUTTON, text="OK", style=WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x1, exstyle=0,
         rect=(81, 59, 50, 14)),
    dict(id=2, window_class=BUTTON, text="Cancel", style=WS_CHILD | WS_VISIBLE | WS_TABSTOP, exstyle=0,
         rect=(137, 59, 50, 14)),
    dict(id=-1, window_class=STATIC, text="COM Port:", style=WS_CHILD | WS_VISIBLE | WS_GROUP, exstyle=0,
         rect=(46, 19, 34, 8)),
    dict(id=1002, window_class=EDIT, text="", style=EDIT_STYLE, exstyle=0x1000, rect=(85, 16, 40, 14)),
    dict(id=1003, window_class="msctls_updown32", text="", style=ARROWS_STYLE, exstyle=0, rect=(125, 16, 10, 14)),
    dict(id=-1, window_class=STATIC, text="Volume:", style=WS_CHILD | WS_VISIBLE | WS_GROUP, exstyle=0,
         rect=(47, 37, 34, 8)),
    dict(id=1004, window_class=EDIT, text="", style=EDIT_STYLE, exstyle=0x1000, rect=(86, 34, 40, 14)),
    dict(id=1005, window_class="msctls_updown32", text="", style=ARROWS_STYLE, exstyle=0, rect=(126, 34, 10, 14)),
]
# popup, caption, system menu, modal frame, centred, 3-D look, template font
DIALOG_STYLE = 0x80000000 | 0x00C00000 | 0x00080000 | 0x80 | 0x800 | 0x4 | 0x40
LANG_GERMAN_GERMANY = 0x0407


def check_format(image, path, objdump):
    problems = []
    if image.machine != MACHINE_I386:
        problems.append(f"machine {image.machine:#x}, not i386")
    if image.magic != PE32_MAGIC:
        problems.append(f"optional header magic {image.magic:#x}, not PE32")
    if not image.is_dll:
        problems.append("not a DLL")
    size = len(image.data)
    if size > MAX_SIZE:
        problems.append(f"{size} bytes, more than {MAX_SIZE}")
    if image.directories[6][0] != 0:
        problems.append("carries debug information: not stripped")
    if any(name in (".debug_info", ".debug_line") or name.startswith("/") for name, *_ in image.sections):
        problems.append("has debug sections: not stripped")
    return problems


def check_exports(image, path, objdump):
    named, ordinals = image.exports()
    problems = []
    expected = {name: ordinal for name, (ordinal, _) in EXPORTS.items()}
    actual = {name: ordinal for name, (ordinal, _) in named.items()}
    for name in sorted(set(actual) - set(expected)):
        problems.append(f"unexpected export {name} at {actual[name]}")
    for name in sorted(set(expected) - set(actual)):
        problems.append(f"missing export {name}")
    for name in sorted(set(expected) & set(actual)):
        if actual[name] != expected[name]:
            problems.append(f"{name} at ordinal {actual[name]}, not {expected[name]}")
    if sorted(ordinals) != list(range(1, 24)):
        problems.append(f"ordinals {sorted(ordinals)}, not 1..23")
    return problems


def returns_of(objdump, path, image_base, rva):
    """The stack bytes that the first return instruction of the function at
    rva removes, or a description of what ended it instead."""
    start = image_base + rva
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", f"--start-address={start:#x}",
                              f"--stop-address={start + 512:#x}", path],
                             check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        match = re.match(r"\s*([0-9a-f]+):\s+(\S+)\s*(.*)", line)
        if not match:
            continue
        mnemonic, operands = match.group(2), match.group(3)
        if mnemonic in ("ret", "retl"):
            immediate = re.match(r"\$0x([0-9a-f]+)", operands)
            return int(immediate.group(1), 16) if immediate else 0
        if mnemonic in ("jmp", "jmpl") and not operands.startswith("0x") or mnemonic in ("hlt", "ud2"):
            return f"'{mnemonic} {operands}' before any return"
    return "no return instruction found"


def check_stdcall(image, path, objdump):
    named, _ = image.exports()
    problems = []
    for name, (_, slots) in sorted(EXPORTS.items()):
        if name not in named:
            problems.append(f"missing export {name}")
            continue
        removed = returns_of(objdump, path, image.image_base, named[name][1])
        if removed != 4 * slots:
            problems.append(f"{name}: {slots} argument slots want 'ret {4 * slots}', found {removed}")
    return problems


def check_imports(image, path, objdump):
    problems = []
    imports = image.imports()
    for dll, names in sorted(imports.items()):
        lowered = dll.lower()
        if lowered == "gpstmc.dll":
            if set(names) != RECEIVER or len(names) != len(RECEIVER):
                problems.append(f"gpstmc.dll imports {sorted(names)}, not the nine receiver calls")
        elif lowered not in SYSTEM_DLLS:
            problems.append(f"imports from {dll}: {', '.join(names)}")
    if not any(dll.lower() == "gpstmc.dll" for dll in imports):
        problems.append("does not link gpstmc.dll at load time")
    return problems


def licence_notice():
    """The notice the binaries carry: LICENSE's copyright line and its name,
    "Copyright (c) 2026 Velmaro FM. MIT License."."""
    lines = [line.strip() for line in open(LICENSE, encoding="utf-8") if line.strip()]
    copyright_line = next(line for line in lines if line.startswith("Copyright"))
    return f"{copyright_line}. {lines[0]}."


def check_resources(image, path, objdump):
    problems = []
    resources = image.resources()
    versions = [data for kind, _, _, data in resources if kind == RT_VERSION]
    if len(versions) != 1:
        return [f"{len(versions)} version resources, not 1"]
    strings = version_strings(versions[0])
    wanted = {
        "<FileVersion>": "1.1.0.1", "<ProductVersion>": "1.1.0.1", "FileVersion": "1.1.0.1",
        "ProductVersion": "1.1.0.1", "FileDescription": "Velmaro FM Radio plugin for Zelvane",
        "Comments": "This DLL is a plugin for Zelvane.", "InternalName": "Velmaro FM", "ProductName": "Velmaro FM",
        "OriginalFilename": "Velmaro",
    }
    for key, value in wanted.items():
        if strings.get(key) != value:
            problems.append(f"version {key} is {strings.get(key)!r}, not {value!r}")
    if not strings.get("CompanyName"):
        problems.append("version CompanyName is empty")
    notice = licence_notice()
    if strings.get("LegalCopyright") != notice:
        problems.append(f"version LegalCopyright is {strings.get('LegalCopyright')!r}, not the licence's {notice!r}")
    for key, value in strings.items():
        if "rights reserved" in value.lower():
            problems.append(f"version {key} reserves rights the MIT licence grants: {value!r}")

    manifests = [data for kind, _, _, data in resources if kind == RT_MANIFEST]
    if len(manifests) != 1 or b'level="asInvoker"' not in manifests[0]:
        problems.append("no manifest requesting asInvoker")

    dialogs = [(name, language, data) for kind, name, language, data in resources if kind == RT_DIALOG]
    if [(name, language) for name, language, _ in dialogs] != [(101, LANG_GERMAN_GERMANY)]:
        return problems + [f"dialogs {[(n, hex(l)) for n, l, _ in dialogs]}, not 101 in German (Germany)"]
    dialog = dialog_ex(dialogs[0][2])
    for key, value in (("caption", "Velmaro FM Configuration"), ("font", ("Tahoma", 10, 0, 0, 0)),
                       ("rect", (0, 0, 194, 80)), ("style", DIALOG_STYLE), ("exstyle", 0x8),
                       ("menu", ""), ("window_class", "")):
        if dialog.get(key) != value:
            problems.append(f"dialog {key} is {dialog.get(key)!r}, not {value!r}")
    if len(dialog["items"]) != len(DIALOG_ITEMS):
        problems.append(f"dialog has {len(dialog['items'])} controls, not {len(DIALOG_ITEMS)}")
    for index, (item, wanted_item) in enumerate(zip(dialog["items"], DIALOG_ITEMS)):
        for key, value in wanted_item.items():
            if item[key] != value:
                shown = f"{item[key]:#x} vs {value:#x}" if isinstance(value, int) and "style" in key else \
                    f"{item[key]!r} vs {value!r}"
                problems.append(f"control {index} (id {wanted_item['id']}) {key}: {shown}")
    return problems


CHECKS = {"format": check_format, "exports": check_exports, "stdcall": check_stdcall, "imports": check_imports,
          "resources": check_resources}


def main():
    check, path, objdump = sys.argv[1:4]
    problems = CHECKS[check](PeImage(path), path, objdump)
    return report(path, check, problems)


if __name__ == "__main__":
    sys.exit(main())
