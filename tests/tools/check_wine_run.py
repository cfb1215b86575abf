"""tools/wine-run's second start, over a stand-in for wine on PATH.

Wine's rare silent failure at a program's start cannot be provoked on demand,
so a stand-in plays it: each call takes the next step of a plan, records its
arguments and behaves as that step says.
  check_wine_run.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

STAND_IN = r"""#!/usr/bin/env bash
calls="$FAKE_WINE_DIR/calls"
echo "$*" >>"$calls"
n=0
while IFS= read -r _; do n=$((n + 1)); done <"$calls"
IFS=, read -r -a plan <<<"$FAKE_WINE_PLAN"
case "${plan[n - 1]:-}" in
ok) printf 'Suite.\n  Case\n' ;;
silent) exit 1 ;;
slow) sleep 2.5; exit 1 ;;
partial) sleep 2.5; printf 'Half.\n'; exit 1 ;;
*) echo "stand-in: no step $n in '$FAKE_WINE_PLAN'" >&2; exit 99 ;;
esac
"""

LISTING = "Suite.\n  Case\n"

# name, arguments after the program, plan, exit code, starts, standard output, a text on standard error
CASES = [
    ("a listing that fails at once is listed again", ["--gtest_list_tests"], "silent,ok", 0, 2, LISTING, "too soon to have run"),
    ("a listing that fails after a while is listed again", ["--gtest_list_tests"], "slow,ok", 0, 2, LISTING, "listing them once more"),
    ("a failed listing's output is not kept", ["--gtest_list_tests"], "partial,ok", 0, 2, LISTING, "listing them once more"),
    ("a listing that fails twice fails", ["--gtest_list_tests"], "slow,slow", 1, 2, "", "ended with status 1"),
    ("a listing that succeeds is started once", ["--gtest_list_tests"], "ok", 0, 1, LISTING, ""),
    ("a test failing at once is started again", ["--gtest_filter=Suite.Case"], "silent,ok", 0, 2, LISTING, "too soon to have run"),
    ("a test failing after a while is not started again", ["--gtest_filter=Suite.Case"], "slow", 1, 1, "", "ended with status 1"),
    ("a test that passes is started once", ["--gtest_filter=Suite.Case"], "ok", 0, 1, LISTING, ""),
]


def main():
    wine_run = os.path.join(sys.argv[1], "tools", "wine-run")
    failures = 0
    for name, arguments, plan, code, starts, output, said in CASES:
        with tempfile.TemporaryDirectory() as scratch:
            bin_dir = os.path.join(scratch, "bin")
            prefix = os.path.join(scratch, "prefix")
            os.makedirs(bin_dir)
            os.makedirs(prefix)
            # A made prefix: wine-run's wine-prefix then leaves it as it is.
            open(os.path.join(prefix, ".velmaro-ready"), "w").close()
            wine = os.path.join(bin_dir, "wine")
            with open(wine, "w") as script:
                script.write(STAND_IN)
            os.chmod(wine, 0o755)
            # "At once" is under 1.5 s here, the slow steps take 2.5 s: a loaded
            # machine starting the stand-in slowly cannot turn one into the other.
            env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], WINEPREFIX=prefix,
                       DISPLAY=":velmaro-none", FAKE_WINE_DIR=scratch, FAKE_WINE_PLAN=plan,
                       VELMARO_WINE_RUN_TOO_SOON_MS="1500")
            ran = subprocess.run([wine_run, "C:\\suite.exe"] + arguments, env=env, capture_output=True,
                                 text=True, timeout=60)
            calls_path = os.path.join(scratch, "calls")
            calls = open(calls_path).read().splitlines() if os.path.exists(calls_path) else []
            problems = []
            if ran.returncode != code:
                problems.append(f"exit code {ran.returncode}, expected {code}")
            if len(calls) != starts:
                problems.append(f"{len(calls)} starts, expected {starts}: {calls}")
            if any(call != " ".join(["C:\\suite.exe"] + arguments) for call in calls):
                problems.append(f"started with other arguments: {calls}")
            if ran.stdout != output:
                problems.append(f"standard output {ran.stdout!r}, expected {output!r}")
            if said and said not in ran.stderr:
                problems.append(f"standard error does not say {said!r}: {ran.stderr!r}")
            if not said and ran.stderr:
                problems.append(f"standard error should be empty: {ran.stderr!r}")
            for problem in problems:
                print(f"FAILED {name}: {problem}")
            if problems:
                failures += 1
            else:
                print(f"ok     {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
