"""Checks that fmctl's doctor never reaches a command: no file in fmctl/doctor/
includes, directly or through another header of fmctl, a header of fmctl/
other than those of fmctl_common, the library the commands and the doctor
share (its sources are read from fmctl/CMakeLists.txt).

check_doctor_includes.py SOURCE_DIR"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def common_headers(fmctl):
    text = open(os.path.join(fmctl, "CMakeLists.txt"), encoding="utf-8").read()
    library = re.search(r"add_library\(fmctl_common\s+STATIC\s+([^)]*)\)", text)
    if not library:
        sys.exit("doctor includes: fmctl/CMakeLists.txt has no add_library(fmctl_common STATIC ...)")
    return {os.path.splitext(source)[0] + ".h" for source in library.group(1).split()}


def resolve(name, including, search):
    """The file an #include "name" in including finds, or None outside fmctl."""
    for folder in [os.path.dirname(including)] + search:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def main(source):
    fmctl = os.path.join(source, "fmctl")
    doctor = os.path.join(fmctl, "doctor")
    shared = common_headers(fmctl)
    # The include paths the doctor's targets build with, within fmctl.
    search = [doctor, os.path.join(doctor, "tests"), os.path.join(fmctl, "tests"), fmctl]
    problems, used = [], set()
    checked = 0
    for folder, _, names in os.walk(doctor):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            start = os.path.join(folder, name)
            checked += 1
            # Every fmctl file this one reaches, with the chain that reached it.
            pending, seen = [(start, [start])], {start}
            while pending:
                current, chain = pending.pop()
                for included in INCLUDE.findall(open(current, encoding="utf-8").read()):
                    found = resolve(included, current, search)
                    if not found or not found.startswith(fmctl + os.sep) or found in seen:
                        continue
                    seen.add(found)
                    if os.path.dirname(found) == fmctl:
                        if os.path.basename(found) not in shared:
                            path = " -> ".join(os.path.relpath(f, source) for f in chain + [found])
                            problems.append(f"{path}: the doctor includes a command's header")
                            continue
                        used.add(os.path.basename(found))
                    pending.append((found, chain + [found]))
    if checked == 0:
        sys.exit("doctor includes: fmctl/doctor/ holds no source")
    if not used:
        # Resolution that finds none of the shared headers finds nothing at all.
        sys.exit("doctor includes: no file in fmctl/doctor/ reaches fmctl_common, so nothing was resolved")
    for problem in problems:
        print(problem)
    if problems:
        print("doctor includes: failed")
        return 1
    print(f"doctor includes: {checked} files, reaching fmctl_common's {', '.join(sorted(used))} and no command's header")
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
