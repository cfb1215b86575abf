"""Static checks of the shipped 32-bit fmctl.exe: run as
check_fmctl.py CHECK EXE, one CTest test per CHECK."""

import sys

from pe import CONSOLE_SUBSYSTEM, RT_VERSION, PeImage, program_format_problems, report, version_strings

# It loads the plug-in (and so gpstmc.dll) at run time, the way the host does.
# The registry's device map and the setup API name the serial ports.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "comctl32.dll", "version.dll", "msvcrt.dll", "advapi32.dll",
               "setupapi.dll"}
MAX_SIZE = 384 * 1024  # the C++ runtime linked in statically


def check_format(image):
    return program_format_problems(image, CONSOLE_SUBSYSTEM, MAX_SIZE)


def check_imports(image):
    return [f"imports from {dll}: {', '.join(names)}" for dll, names in sorted(image.imports().items())
            if dll.lower() not in SYSTEM_DLLS]


def check_version(image):
    versions = [data for kind, _, _, data in image.resources() if kind == RT_VERSION]
    if len(versions) != 1:
        return [f"{len(versions)} version resources, not 1"]
    strings = version_strings(versions[0])
    wanted = {"<FileVersion>": "1.1.0.1", "ProductName": "Velmaro FM", "OriginalFilename": "fmctl.exe"}
    return [f"version {key} is {strings.get(key)!r}, not {value!r}" for key, value in wanted.items()
            if strings.get(key) != value]


CHECKS = {"format": check_format, "imports": check_imports, "version": check_version}


def main():
    check, path = sys.argv[1:3]
    return report(path, check, CHECKS[check](PeImage(path)))


if __name__ == "__main__":
    sys.exit(main())
