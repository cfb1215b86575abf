"""Static checks of the shipped 32-bit fmconsole.exe: run as
check_console.py CHECK EXE PE_MODULE_FOLDER, one CTest test per CHECK."""

import sys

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


CHECKS = {"format": check_format, "imports": check_imports}


def main():
    check, path, pe_folder = sys.argv[1:4]
    sys.path.insert(0, pe_folder)
    import pe
    problems = CHECKS[check](pe.PeImage(path), pe)
    return pe.report(path, check, problems)


if __name__ == "__main__":
    sys.exit(main())
