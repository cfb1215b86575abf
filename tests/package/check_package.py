"""Makes the release ZIP with CPack and checks it as a listener installs it.

Unpacked into an empty folder: the layout, the texts for Notepad, and that
every load-time import of each program resolves within the layout. Unpacked,
as the listener's guide says, into a host folder that already holds
Zelvane.exe, the maker's gpstmc.dll and a plugins.ini: those stay byte for
byte; the loader's search order gives the host the maker's library and
settings; and the guide's simulator sandbox, its console started from its own
folder, resolves to the simulated receiver, its own plug-in and its own
settings, never to the host's.

check_package.py CPACK BUILD_DIR [--console] [--simulator] [--fmctl]"""

import os
import re
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "static"))
sys.path.insert(0, os.path.join(SOURCE, "packaging"))
from pe import MACHINE_I386, PE32_MAGIC, PeImage, report  # noqa: E402
import plain_text  # noqa: E402

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll"}
PACKAGE = "VelmaroFM-1.1.0.1-win32.zip"
SANDBOX = "VelmaroFM-Simulator"
GUIDE = "VelmaroFM-Readme.txt"
RECEIVER_CALLS = {"GpsTmc_InitV4", "GpsTmc_Uninit", "GpsTmc_ControlTuner", "GpsTmc_SetParam",
                  "GpsTmc_GetTunerFrequency", "GpsTmc_GetRdsHealth", "GpsTmc_GetRdsStation",
                  "GpsTmc_GetRadiotext", "GpsTmc_GetRdsTime"}

# What the listener's host folder holds before the package arrives.
HOST_FILES = {
    "Zelvane.exe": b"MZ the host application's stand-in",
    "gpstmc.dll": b"MZ the receiver maker's gpstmc.dll stand-in",
    "Plugins/plugins.ini": b"[OtherPlugin]\r\nDevice=2\r\n\r\n[VelmaroFM]\r\nCOMPort=7\r\nVolume=9\r\n",
}


def files_below(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def read(path):
    with open(path, "rb") as data:
        return data.read()


def find(folder, name):
    """The file called name in folder, compared as Windows does (no case)."""
    if not os.path.isdir(folder):
        return None
    match = [entry for entry in os.listdir(folder) if entry.lower() == name.lower()]
    return os.path.join(folder, match[0]) if match else None


def loaded_libraries(image, search):
    """Which file the loader takes for each non-system library that image
    needs, directly or through its libraries, looking in the folders of
    search in turn: for a program, its own folder, then the current
    directory (the system folders hold none of ours).
    Returns ({dll: path or None}, problems)."""
    found, problems, pending = {}, [], [image]
    while pending:
        image_path = pending.pop()
        for dll, names in PeImage(image_path).imports().items():
            lowered = dll.lower()
            if lowered in SYSTEM_DLLS or lowered in found:
                continue
            path = next((p for p in (find(folder, dll) for folder in search) if p), None)
            found[lowered] = path
            if path is None:
                continue
            if read(path).startswith(b"MZ the"):
                continue  # a stand-in for what the listener provides: no imports to follow
            missing = sorted(set(names) - set(PeImage(path).exports()[0]))
            if missing:
                problems.append(f"{os.path.basename(image_path)} imports {missing} from {dll}, which {path} lacks")
            pending.append(path)
    return found, problems


def band_port():
    """The port the simulated receiver's built-in band answers on."""
    with open(os.path.join(SOURCE, "simulator", "bands", "default.band"), encoding="utf-8") as band:
        for line in band:
            words = line.split("#")[0].split()
            if words[:1] == ["port"]:
                return int(words[1])
    raise SystemExit("default.band names no port")


def ini_value(text, section, key):
    current = None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            current = line.strip("[]")
        elif current == section and line.split("=")[0].strip().lower() == key.lower():
            return line.split("=", 1)[1].strip()
    return None


def check_layout(root, present, flags):
    problems = []
    expected = {"Plugins/VelmaroFM.dll", "Plugins/VelmaroFM-settings-example.txt", "VelmaroFMD6.dll", GUIDE,
                "VelmaroFM-LICENSE.txt"}
    if flags.console:
        expected |= {"fmconsole.exe", "VelmaroFM.dll"}
    if flags.fmctl:
        expected |= {"fmctl.exe"}
    if flags.simulator:
        expected |= {f"{SANDBOX}/gpstmc.dll", f"{SANDBOX}/README.txt"}
    if flags.simulator and flags.console:
        expected |= {f"{SANDBOX}/fmconsole.exe", f"{SANDBOX}/VelmaroFM.dll", f"{SANDBOX}/Plugins/plugins.ini"}
    problems += [f"missing {name}" for name in sorted(expected - present)]
    problems += [f"unexpected {name}" for name in sorted(present - expected)]

    # Where the host loads libraries (its folder) and reads settings (Plugins).
    for name in sorted(present):
        folder, base = os.path.split(name.lower())
        if base == "plugins.ini" and folder in ("", "plugins"):
            problems.append(f"{name} would overwrite the host's shared settings file")
        if base == "gpstmc.dll" and folder in ("", "plugins"):
            problems.append(f"{name} would take the place of the receiver maker's library")

    for name in sorted(n for n in present if n.lower().endswith((".dll", ".exe"))):
        image = PeImage(os.path.join(root, name))
        if (image.machine, image.magic) != (MACHINE_I386, PE32_MAGIC):
            problems.append(f"{name} is not a 32-bit i386 image")

    example = read(os.path.join(root, "Plugins/VelmaroFM-settings-example.txt")).decode("latin-1")
    if "[VelmaroFM]" not in example or "COMPort=" not in example or "Volume=" not in example:
        problems.append("the settings example lacks the [VelmaroFM] section with COMPort and Volume")

    # Texts for Notepad: Windows line ends throughout; the guide is the
    # README's first part, in plain ASCII so that every Notepad shows it.
    for name in sorted(n for n in present if n.lower().endswith((".txt", ".ini"))):
        data = read(os.path.join(root, name))
        if re.search(rb"(?<!\r)\n", data) or not data.endswith(b"\r\n"):
            problems.append(f"{name} does not have Windows line ends throughout")
    guide = read(os.path.join(root, GUIDE))
    readme = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    if guide != plain_text.plain(plain_text.guide_lines(readme)).replace("\n", "\r\n").encode("utf-8"):
        problems.append(f"{GUIDE} is not the README's listener's guide")
    if not guide.isascii():
        problems.append(f"{GUIDE} holds characters outside ASCII")
    for mark in (b"`", b"](", b"<!--", b"|---"):
        if mark in guide:
            problems.append(f"{GUIDE} still holds the Markdown mark {mark.decode()}")

    # The console's copies are the plug-in the host loads.
    plugin = read(os.path.join(root, "Plugins/VelmaroFM.dll"))
    for copy in ("VelmaroFM.dll", f"{SANDBOX}/VelmaroFM.dll"):
        if copy in present and read(os.path.join(root, copy)) != plugin:
            problems.append(f"{copy} is not the plug-in in Plugins")
    return problems


def sandbox_steps(guide):
    """The guide's section on the simulator, and what it tells to start."""
    lines = guide.splitlines()
    start = next((i for i, line in enumerate(lines) if line == "Trying it without a receiver"), None)
    if start is None:
        return None
    end = next((i for i in range(start + 2, len(lines)) if lines[i].startswith("===")), len(lines)) - 1
    return " ".join(lines[start:end])


def check_in_host(archive, flags):
    """The guide's procedure inside a host folder, with the loader's rules."""
    problems = []
    with tempfile.TemporaryDirectory() as host:
        for name, data in HOST_FILES.items():
            os.makedirs(os.path.dirname(os.path.join(host, name)), exist_ok=True)
            with open(os.path.join(host, name), "wb") as out:
                out.write(data)
        with zipfile.ZipFile(archive) as package:
            package.extractall(host)

        for name, data in HOST_FILES.items():
            if read(os.path.join(host, name)) != data:
                problems.append(f"unpacking the package changed the host's {name}")

        # The host loads Plugins\VelmaroFM.dll with its own folder as the
        # current directory: the maker's library, whichever search it uses
        # (the plug-in's folder first when it loads with an altered path).
        if find(os.path.join(host, "Plugins"), "gpstmc.dll"):
            problems.append("a gpstmc.dll in Plugins would be loaded by a host that loads plug-ins by full path")
        found, more = loaded_libraries(os.path.join(host, "Plugins", "VelmaroFM.dll"), [host, host])
        problems += more
        host_receiver = found.get("gpstmc.dll")
        if host_receiver is None or read(host_receiver) != HOST_FILES["gpstmc.dll"]:
            problems.append(f"the host's plug-in would load {host_receiver} instead of the maker's gpstmc.dll")

        if flags.console:
            found, more = loaded_libraries(os.path.join(host, "fmconsole.exe"), [host, host])
            problems += more
            if found.get("velmarofm.dll") != os.path.join(host, "VelmaroFM.dll"):
                problems.append(f"the console in the host's folder loads {found.get('velmarofm.dll')}")
            if found.get("gpstmc.dll") != os.path.join(host, "gpstmc.dll"):
                problems.append(f"the console in the host's folder loads {found.get('gpstmc.dll')}, not the maker's")

        if flags.console and flags.simulator:
            problems += check_sandbox(host)
    return problems


def check_sandbox(host):
    """The sandbox as the guide starts it: fmconsole.exe double-clicked in
    its own folder, which makes that folder the current directory."""
    problems = []
    guide = read(os.path.join(host, GUIDE)).decode("ascii", "replace").replace("\r\n", "\n")
    steps = sandbox_steps(guide)
    if steps is None:
        return [f"{GUIDE} has no section \"Trying it without a receiver\""]
    if SANDBOX not in steps or "double-click fmconsole.exe there" not in steps:
        problems.append(f"the guide does not tell to start fmconsole.exe in {SANDBOX}: {steps}")
    if re.search(r"COMPort=|(?<!Never )copy [^.]*gpstmc\.dll", steps):
        problems.append(f"the guide has the listener copy the simulator or edit settings: {steps}")

    sandbox = os.path.join(host, SANDBOX)
    found, more = loaded_libraries(os.path.join(sandbox, "fmconsole.exe"), [sandbox, sandbox])
    problems += more
    if found.get("velmarofm.dll") != os.path.join(sandbox, "VelmaroFM.dll"):
        problems.append(f"the sandbox's console loads {found.get('velmarofm.dll')}, not its own plug-in")
    receiver = found.get("gpstmc.dll")
    if receiver != os.path.join(sandbox, "gpstmc.dll"):
        problems.append(f"the sandbox's console loads {receiver}, not the simulated receiver beside it")
    elif set(PeImage(receiver).exports()[0]) != RECEIVER_CALLS:
        problems.append(f"{receiver} does not export the nine receiver calls")

    settings = os.path.join(sandbox, "Plugins", "plugins.ini")
    text = read(settings).decode("latin-1")
    if ini_value(text, "VelmaroFM", "COMPort") != str(band_port()):
        problems.append(f"the sandbox's settings name COMPort={ini_value(text, 'VelmaroFM', 'COMPort')}, "
                        f"not the simulated band's port {band_port()}")

    # Nothing of the simulator where the host loads libraries or reads settings.
    simulated = read(os.path.join(sandbox, "gpstmc.dll"))
    for folder in (host, os.path.join(host, "Plugins")):
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.isfile(path) and read(path) == simulated:
                problems.append(f"the simulated receiver lies where the host loads libraries: {name}")
    return problems


class Flags:
    def __init__(self, argv):
        self.console = "--console" in argv
        self.simulator = "--simulator" in argv
        self.fmctl = "--fmctl" in argv


def main():
    cpack, build = sys.argv[1:3]
    flags = Flags(sys.argv[3:])
    subprocess.run([cpack, "-G", "ZIP"], cwd=build, check=True, stdout=subprocess.DEVNULL)
    archive = os.path.join(build, "package", PACKAGE)

    with tempfile.TemporaryDirectory() as root:
        with zipfile.ZipFile(archive) as package:
            package.extractall(root)
        present = files_below(root)
        problems = check_layout(root, present, flags)
    problems += check_in_host(archive, flags)
    return report(PACKAGE, f"package of {len(present)} files", problems)


if __name__ == "__main__":
    sys.exit(main())
