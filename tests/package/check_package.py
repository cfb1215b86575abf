"""Makes the release ZIP with CPack, unpacks it into an empty folder and
checks it as a user would install it: the layout, that every load-time import
of the console and the plug-in resolves within that layout, and that nothing
named gpstmc.dll or plugins.ini sits where the host would load or read it.

check_package.py CPACK BUILD_DIR [--console] [--simulator]"""

import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "static"))
from pe import MACHINE_I386, PE32_MAGIC, PeImage, report  # noqa: E402

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll"}
PACKAGE = "VelmaroFM-1.1.0.1-win32.zip"


def files_below(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def imports_resolve(root, program, provided):
    """Problems with the load-time imports of program (a path in the layout):
    each must be a system DLL, lie beside it, or be one the README has the
    user provide there (provided: {dll name: path of its stand-in or None})."""
    problems = []
    folder = os.path.dirname(os.path.join(root, program))
    for dll, names in PeImage(os.path.join(root, program)).imports().items():
        lowered = dll.lower()
        if lowered in SYSTEM_DLLS:
            continue
        beside = [name for name in os.listdir(folder) if name.lower() == lowered]
        if beside:
            target = os.path.join(folder, beside[0])
        elif lowered in provided:
            if provided[lowered] is None:
                continue  # only the maker's library, which the package cannot hold
            target = os.path.join(root, provided[lowered])
        else:
            problems.append(f"{program} imports {dll}, which is neither beside it nor a system DLL")
            continue
        exported = set(PeImage(target).exports()[0])
        missing = sorted(set(names) - exported)
        if missing:
            problems.append(f"{program} imports {missing} from {dll}, which {os.path.relpath(target, root)} lacks")
    return problems


def main():
    cpack, build = sys.argv[1:3]
    with_console = "--console" in sys.argv
    with_simulator = "--simulator" in sys.argv
    subprocess.run([cpack, "-G", "ZIP"], cwd=build, check=True, stdout=subprocess.DEVNULL)
    archive = os.path.join(build, "package", PACKAGE)
    problems = []

    with tempfile.TemporaryDirectory() as root:
        with zipfile.ZipFile(archive) as package:
            package.extractall(root)
        present = files_below(root)

        expected = {"Plugins/VelmaroFM.dll", "Plugins/VelmaroFM-settings-example.txt", "VelmaroFMD6.dll",
                    "VelmaroFM-README.md", "VelmaroFM-LICENSE.txt"}
        if with_console:
            expected |= {"fmconsole.exe", "VelmaroFM.dll"}
        if with_simulator:
            expected |= {"VelmaroFM-Simulator/gpstmc.dll", "VelmaroFM-Simulator/README.txt"}
        for name in sorted(expected - present):
            problems.append(f"missing {name}")
        for name in sorted(present - expected):
            problems.append(f"unexpected {name}")

        # Where the host loads libraries (its folder) and reads settings (Plugins).
        for name in sorted(present):
            folder, base = os.path.split(name.lower())
            if base == "plugins.ini":
                problems.append(f"{name} would overwrite the host's shared settings file")
            if base == "gpstmc.dll" and folder in ("", "plugins"):
                problems.append(f"{name} would take the place of the receiver maker's library")

        for name in sorted(n for n in present if n.lower().endswith((".dll", ".exe"))):
            image = PeImage(os.path.join(root, name))
            if (image.machine, image.magic) != (MACHINE_I386, PE32_MAGIC):
                problems.append(f"{name} is not a 32-bit i386 image")

        example = open(os.path.join(root, "Plugins/VelmaroFM-settings-example.txt"), encoding="latin-1").read()
        if "[VelmaroFM]" not in example or "COMPort=" not in example or "Volume=" not in example:
            problems.append("the settings example lacks the [VelmaroFM] section with COMPort and Volume")

        # The receiver library is the user's to put beside Zelvane.exe (the
        # maker's) or beside fmconsole.exe (the simulated one, to try it out).
        provided = {"gpstmc.dll": "VelmaroFM-Simulator/gpstmc.dll" if with_simulator else None}
        for program in ("Plugins/VelmaroFM.dll", "fmconsole.exe", "VelmaroFM.dll"):
            if program in present:
                problems += imports_resolve(root, program, provided)
        if with_console and open(os.path.join(root, "VelmaroFM.dll"), "rb").read() != \
                open(os.path.join(root, "Plugins/VelmaroFM.dll"), "rb").read():
            problems.append("the console's VelmaroFM.dll is not the plug-in in Plugins")

    return report(PACKAGE, f"package of {len(present)} files", problems)


if __name__ == "__main__":
    sys.exit(main())
