"""Follows the listener's guide's steps for the simulator sandbox under Wine.

The package (the x64 twin, as this tree installs it) goes into a host folder
that already holds a host stand-in as Zelvane.exe, the recording receiver as
the maker's gpstmc.dll (journalling to a file, so that any use of it shows)
and a plugins.ini with the listener's real port. Then, as the guide says,
fmconsole.exe is started in VelmaroFM-Simulator with that folder as its
working folder and tuned to a station of the simulated band. It must show
that station's name; the maker's library must never be called; no file in
the host folder may change, appear or vanish; and the host stand-in must
still load the maker's gpstmc.dll with the plug-in.

run_sandbox.py BUILD_DIR HOST_STANDIN CONSOLE_TOUR RECORDING_RECEIVER"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
WINE_RUN = os.path.join(SOURCE, "tools", "wine-run")
SANDBOX = "VelmaroFM-Simulator"
HOST_SETTINGS = b"[OtherPlugin]\r\nDevice=2\r\n\r\n[VelmaroFM]\r\nCOMPort=7\r\nVolume=9\r\n"


def windows(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def snapshot(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as data:
                files[os.path.relpath(path, root)] = data.read()
    return files


def station_with_name():
    """The first station of the built-in band that sends a name: (MHz, name)."""
    station = None
    with open(os.path.join(SOURCE, "simulator", "bands", "default.band"), encoding="utf-8") as band:
        for line in band:
            words = line.split("#")[0].split()
            if words[:1] == ["station"]:
                station = float(words[1])
            elif words[:1] == ["ps"] and station is not None:
                return station, line.split(None, 1)[1].strip()
    raise SystemExit("the default band has no station with a name")


def run(command, cwd, env, timeout=120):
    """Runs command, its output to a file: the console that the tour leaves
    open inherits the output, and a pipe would stay open with it."""
    with tempfile.TemporaryFile() as output:
        try:
            status = subprocess.run(command, cwd=cwd, env=env, stdout=output, stderr=subprocess.STDOUT,
                                    timeout=timeout, stdin=subprocess.DEVNULL).returncode
        except subprocess.TimeoutExpired:
            status = f"not done after {timeout} s"
        output.seek(0)
        return status, output.read().decode("utf-8", "replace").replace("\r\n", "\n")


def main():
    build, standin, tour, recorder = sys.argv[1:5]
    megahertz, name = station_with_name()
    problems = []
    with tempfile.TemporaryDirectory(prefix="velmaro-sandbox.") as scratch:
        host = os.path.join(scratch, "host")
        os.makedirs(os.path.join(host, "Plugins"))
        shutil.copy(standin, os.path.join(host, "Zelvane.exe"))
        shutil.copy(recorder, os.path.join(host, "gpstmc.dll"))
        with open(os.path.join(host, "Plugins", "plugins.ini"), "wb") as settings:
            settings.write(HOST_SETTINGS)
        subprocess.run(["cmake", "--install", build, "--prefix", host], check=True, stdout=subprocess.DEVNULL)
        before = snapshot(host)

        journal = os.path.join(scratch, "maker-journal.txt")
        env = dict(os.environ, RECORDING_RECEIVER_JOURNAL=windows(journal))
        sandbox = os.path.join(host, SANDBOX)
        status, report = run([WINE_RUN, tour, windows(sandbox), f"{megahertz:.2f}"], sandbox, env)
        run([WINE_RUN, tour, "close"], sandbox, env, timeout=30)
        print(report)
        if status != 0:
            problems.append(f"the tour of the sandbox's console failed: {status}")
        if f"station: {name}" not in report:
            problems.append(f"the sandbox's console did not show the simulated station {name} at {megahertz:.2f} MHz")
        if os.path.exists(journal):
            with open(journal, encoding="utf-8", errors="replace") as calls:
                problems.append("the sandbox's console called the maker's gpstmc.dll: " + calls.read()[:200])

        after = snapshot(host)
        for path in sorted(set(before) | set(after)):
            if path not in after:
                problems.append(f"{path} vanished from the host folder")
            elif path not in before:
                problems.append(f"{path} appeared in the host folder")
            elif before[path] != after[path]:
                problems.append(f"{path} changed")

        # The host, started in its own folder, still gets the maker's library.
        status, loaded = run([WINE_RUN, os.path.join(host, "Zelvane.exe")], host, env, timeout=60)
        print(loaded)
        if status != 0:
            problems.append(f"the host stand-in failed: {status}")
        lines = dict(line.split(": ", 1) for line in loaded.splitlines() if ": " in line)
        if lines.get("receiver", "").lower() != windows(os.path.join(host, "gpstmc.dll")).lower():
            problems.append(f"the host's plug-in loaded the receiver {lines.get('receiver')}, not the maker's")

    for problem in problems:
        print(f"sandbox: {problem}")
    print(f"sandbox: {'failed' if problems else 'passed'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
