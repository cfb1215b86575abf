"""tools/run-tests' last lines, in a scratch copy of the tools over stand-ins.

The parts (cmake, ctest, ctest-in-wine, the layout check) are stand-ins that
pass one test each and add the repeated starts a case gives them to the file
VELMARO_RETRIES names, as wine-run and the guest's run.sh do. What is checked
is what run-tests makes of them: the "retried:" line just before the final
"N passed, N failed, N skipped".
  check_run_tests.py SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

# ctest, for every part: the retries its preset's case gives, and one passing
# test in the JUnit file it is asked for.
CTEST = r"""#!/usr/bin/env bash
preset= junit=
while [ $# -gt 0 ]; do
    case $1 in
    --preset) preset=$2; shift 2 ;;
    --output-junit) junit=$2; shift 2 ;;
    *) shift ;;
    esac
done
[ -n "${VELMARO_RETRIES:-}" ] || { echo "stand-in ctest $preset: no VELMARO_RETRIES" >&2; exit 1; }
echo "$VELMARO_RETRIES" >>"$STAND_IN_DIR/retries-files"
var=STAND_IN_RETRIES_$preset
[ -z "${!var:-}" ] || printf '%s' "${!var}" >>"$VELMARO_RETRIES"
mkdir -p "$(dirname "$junit")"
printf '<testsuite><testcase name="%s.one" status="run"/></testsuite>\n' "$preset" >"$junit"
"""
CTEST_IN_WINE = """#!/usr/bin/env bash
preset=$1
shift
exec ctest --preset "$preset" "$@"
"""
PASSES = "#!/bin/sh\nexit 0\n"

HOST = "wine did not start fmctl_tests.exe for FmctlDoctor.NamesEachFaultAndItsRemedy (status 1, nothing printed)"
GUEST = "guest32.fmctl_tests: wine did not start fmctl_tests.exe (status 1, nothing printed)"
# As a Windows program in the guest writes it, through Z:, with its CR.
SETUP = "guest32.setup_tests: the uninstaller did not start (CreateProcessW error 2)"

# name, what each preset's ctest adds to the file, what a previous run left in
# build/retries.log, the repeated starts the "retried:" line must name (in
# any order: the parts run side by side)
CASES = [
    ("a run that needed no second start says so", {}, "", []),
    ("each repeated start counted and named, the host's and the guest's, a Windows line's CR dropped",
     {"x64": HOST + "\n", "x86": GUEST + "\n" + SETUP + "\r\n"}, "", [HOST, GUEST, SETUP]),
    ("a previous run's retries are not this run's", {"native": HOST + "\n"},
     "wine did not start plugin_tests.exe (status 1, nothing printed)\n", [HOST]),
]


def retried_line_names(line, expected):
    """Whether line is "retried: 0", or "retried: N (each; of; them)" in any order."""
    if not expected:
        return line == "retried: 0"
    prefix = f"retried: {len(expected)} ("
    return (line.startswith(prefix) and line.endswith(")")
            and sorted(line[len(prefix):-1].split("; ")) == sorted(expected))


def run_case(source, parts, earlier, expected):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        tree = os.path.join(scratch, "tree")
        tools = os.path.join(tree, "tools")
        bin_dir = os.path.join(scratch, "bin")
        os.makedirs(tools)
        os.makedirs(bin_dir)
        os.makedirs(os.path.join(tree, "build"))
        shutil.copy(os.path.join(source, "tools", "run-tests"), tools)
        scripts = {os.path.join(tools, "install-deps"): PASSES, os.path.join(tools, "format"): PASSES,
                   os.path.join(tools, "ctest-in-wine"): CTEST_IN_WINE,
                   os.path.join(bin_dir, "cmake"): PASSES, os.path.join(bin_dir, "ctest"): CTEST}
        for path, text in scripts.items():
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        with open(os.path.join(tree, "build", "retries.log"), "w") as f:
            f.write(earlier)
        env = {k: v for k, v in os.environ.items() if not k.startswith("VELMARO_")}
        env.update(PATH=bin_dir + os.pathsep + os.environ["PATH"], STAND_IN_DIR=scratch)
        for preset, lines in parts.items():
            env["STAND_IN_RETRIES_" + preset] = lines
        ran = subprocess.run([os.path.join(tools, "run-tests")], env=env, capture_output=True, text=True,
                             timeout=120)
        lines = ran.stdout.splitlines()
        if ran.returncode != 0:
            problems.append(f"exit code {ran.returncode}, expected 0: {ran.stderr[-2000:]!r}")
        if len(lines) < 2 or not retried_line_names(lines[-2], expected) or lines[-1] != "4 passed, 0 failed, 0 skipped":
            problems.append(f"its last lines {lines[-3:]!r}, expected a retried: line naming {expected!r} "
                            "and then the count")
        files_path = os.path.join(scratch, "retries-files")
        files = open(files_path).read().splitlines() if os.path.exists(files_path) else []
        wanted = os.path.join(tree, "build", "retries.log")
        if sorted(files) != [wanted] * 3:
            problems.append(f"the three parts were given {files}, expected {wanted} each")
    return problems


def main():
    failures = 0
    for name, parts, earlier, expected in CASES:
        problems = run_case(sys.argv[1], parts, earlier, expected)
        for problem in problems:
            print(f"FAILED {name}: {problem}")
        if problems:
            failures += 1
        else:
            print(f"ok     {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
