"""Static checks of the shipped 32-bit fmconsole.exe: run as
check_console.py CHECK EXE PE_MODULE_FOLDER, one CTest test per CHECK."""

import sys
import xml.etree.ElementTree as ET

PLUGIN_IMPORTS = {"HWInit", "HWDeInit", "GetVolume", "SetVolume", "VolumeUpDown", "SetMute", "TuneFreq",
                  "TuneFreqMuted", "ScanStation", "GetRdsText", "GetRdsStation", "GetModuleComment"}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll"}
MAX_SIZE = 256 * 1024


def check_format(image, pe):
    return pe.program_format_problems(image, pe.GUI_SUBSYSTEM, MAX_SIZE)


def check_imports(image, pe):
    problems = []
    imports = image.imports()
    plugin = [names for dll, names in imports.items() if dll.lower() == "velmarofm.dll"]
    if len(plugin) != 1:
        problems.append("does not import VelmaroFM.dll at load time")
    else:
        names = plugin[0]
        if len(names) != len(set(names)) or set(names) != PLUGIN_IMPORTS:
            missing, extra = PLUGIN_IMPORTS - set(names), set(names) - PLUGIN_IMPORTS
            problems.append(f"VelmaroFM.dll imports: missing {sorted(missing)}, unexpected {sorted(extra)}"
                            f" (decorated or by ordinal names count as unexpected)")
    for dll, names in sorted(imports.items()):
        if dll.lower() != "velmarofm.dll" and dll.lower() not in SYSTEM_DLLS:
            problems.append(f"imports from {dll}: {', '.join(names)}")
    return problems


WINDOWS_SETTINGS = {"dpiAware": "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware",
                    "dpiAwareness": "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness"}


def check_dpi(image, pe):
    """The program's manifest (resource 1, which Windows reads when it starts
    the program) declares system-DPI awareness, to each Windows version in
    the element it reads."""
    manifests = [(name, data) for kind, name, _, data in image.resources() if kind == pe.RT_MANIFEST]
    if [name for name, _ in manifests] != [1]:
        return [f"manifests {[name for name, _ in manifests]}, not resource 1 alone"]
    try:
        root = ET.fromstring(manifests[0][1])
    except ET.ParseError as error:
        return [f"the manifest is not well-formed XML: {error}"]
    problems = []
    for name, wanted in (("dpiAware", "true"), ("dpiAwareness", "system")):
        found = [element.text.strip() if element.text else "" for element in root.iter(WINDOWS_SETTINGS[name])]
        if found != [wanted]:
            problems.append(f"{name} {found}, not [{wanted!r}] (system-DPI aware)")
    return problems


CHECKS = {"format": check_format, "imports": check_imports, "dpi": check_dpi}


def main():
    check, path, pe_folder = sys.argv[1:4]
    sys.path.insert(0, pe_folder)
    import pe
    problems = CHECKS[check](pe.PeImage(path), pe)
    return pe.report(path, check, problems)


if __name__ == "__main__":
    sys.exit(main())
