"""Static checks of the shipped 32-bit VelmaroFMD6.dll: run as
check_adaptor.py CHECK DLL, one CTest test per CHECK."""

import sys

from pe import MACHINE_I386, PE32_MAGIC, RT_VERSION, PeImage, report, version_strings

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll"}


def check_format(image):
    problems = []
    if (image.machine, image.magic, image.is_dll) != (MACHINE_I386, PE32_MAGIC, True):
        problems.append(f"machine {image.machine:#x}, magic {image.magic:#x}, DLL {image.is_dll}: not a PE32 i386 DLL")
    if image.directories[6][0] != 0 or any(name.startswith((".debug", "/")) for name, *_ in image.sections):
        problems.append("not stripped")
    return problems


def check_exports(image):
    named, ordinals = image.exports()
    actual = {name: ordinal for name, (ordinal, _) in named.items()}
    if actual != {"GetRdsStationD6": 1} or ordinals != [1]:
        return [f"exports {actual} at ordinals {ordinals}, not GetRdsStationD6 alone at 1"]
    return []


def check_imports(image):
    return [f"imports from {dll}" for dll in image.imports() if dll.lower() not in SYSTEM_DLLS]


def check_version(image):
    versions = [data for kind, _, _, data in image.resources() if kind == RT_VERSION]
    if len(versions) != 1:
        return [f"{len(versions)} version resources, not 1"]
    strings = version_strings(versions[0])
    return [f"version {key} is {strings.get(key)!r}, not 'VelmaroFMD6'"
            for key in ("ProductName", "FileDescription", "InternalName") if strings.get(key) != "VelmaroFMD6"]


CHECKS = {"format": check_format, "exports": check_exports, "imports": check_imports, "version": check_version}


def main():
    check, path = sys.argv[1:3]
    problems = CHECKS[check](PeImage(path))
    return report(path, check, problems)


if __name__ == "__main__":
    sys.exit(main())
