"""check_doctor_includes.py over small trees of its own: a clean tree passes,
and a doctor that reaches a command's header, directly or through other
headers, fails with the chain named. Each case says which one it is when it
goes wrong.

check_doctor_includes_test.py CHECK_SCRIPT"""

import os
import subprocess
import sys
import tempfile

CMAKE = "add_library(fmctl_common STATIC\n    output.cpp\n    serial_ports.cpp)\n"

# Every tree has these; each case adds or replaces files.
BASE = {
    "fmctl/CMakeLists.txt": CMAKE,
    "fmctl/output.h": "#pragma once\n",
    "fmctl/serial_ports.h": '#pragma once\n#include "output.h"\n',
    "fmctl/ports.h": "#pragma once\n",
    "fmctl/ports_text.h": '#pragma once\n#include "ports.h"\n',
    "fmctl/doctor/doctor.h": '#pragma once\n#include "output.h"\n',
    "fmctl/doctor/doctor.cpp": '#include "doctor.h"\n#include "serial_ports.h"\n',
}

# (name, files over BASE, exit status 0 or not, text the output must hold)
CASES = [
    ("a doctor that reaches only fmctl_common", {}, True, "no command's header"),
    ("a system header and one of another folder are not fmctl's",
     {"fmctl/doctor/doctor.cpp": '#include <windows.h>\n#include "gpstmc.h"\n#include "doctor.h"\n'},
     True, "no command's header"),
    ("a command's header included directly",
     {"fmctl/doctor/doctor.cpp": '#include "doctor.h"\n#include "ports.h"\n'},
     False, "fmctl/doctor/doctor.cpp -> fmctl/ports.h"),
    ("a command's header reached through the doctor's own header",
     {"fmctl/doctor/doctor.h": '#pragma once\n#include "output.h"\n#include "ports_text.h"\n'},
     False, "fmctl/doctor/doctor.cpp -> fmctl/doctor/doctor.h -> fmctl/ports_text.h"),
    ("a command's header reached through a shared header, two deep",
     {"fmctl/output.h": '#pragma once\n#include "ports_text.h"\n'},
     False, "fmctl/output.h -> fmctl/ports_text.h"),
    ("a command's header in a test of the doctor",
     {"fmctl/doctor/tests/doctor_test.cpp": '#include "doctor.h"\n#include "ports.h"\n'},
     False, "fmctl/doctor/tests/doctor_test.cpp -> fmctl/ports.h"),
    ("nothing of fmctl_common reached: nothing was resolved",
     {"fmctl/doctor/doctor.cpp": '#include "nowhere.h"\n', "fmctl/doctor/doctor.h": "#pragma once\n"},
     False, "nothing was resolved"),
    ("no add_library(fmctl_common ...)", {"fmctl/CMakeLists.txt": "add_library(other STATIC a.cpp)\n"},
     False, "fmctl_common"),
]


def run(check, files):
    with tempfile.TemporaryDirectory() as source:
        for relative, text in {**BASE, **files}.items():
            path = os.path.join(source, *relative.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as file:
                file.write(text)
        done = subprocess.run([sys.executable, check, source], capture_output=True, text=True, timeout=60)
        # Paths as the check prints them, with forward slashes on any system.
        return done.returncode, (done.stdout + done.stderr).replace(os.sep, "/")


def main(check):
    failures = 0
    for name, files, passes, expected in CASES:
        status, output = run(check, files)
        wrong = []
        if (status == 0) != passes:
            wrong.append(f"exit status {status}, expected {'0' if passes else 'not 0'}")
        if expected not in output:
            wrong.append(f"the output lacks {expected!r}")
        if wrong:
            failures += 1
            print(f"FAIL {name}: {'; '.join(wrong)}\n    output: {output.strip()!r}")
        else:
            print(f"ok   {name}")
    print(f"doctor includes' check: {len(CASES) - failures} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
