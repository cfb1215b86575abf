"""tools/wine-run's second start, over a stand-in for wine on PATH.

Wine's rare failure to start a program at all cannot be provoked on demand,
so a stand-in plays it: each call takes the next step of a plan, records its
arguments and behaves as that step says. wine-run runs with its defaults:
nothing of the caller's environment but PATH, the prefix and the display.
  check_wine_run.py SOURCE_DIR
"""
import os
import selectors
import signal
import subprocess
import sys
import tempfile
import time

STAND_IN = r"""#!/usr/bin/env bash
calls="$FAKE_WINE_DIR/calls"
echo "$*" >>"$calls"
n=0
while IFS= read -r _; do n=$((n + 1)); done <"$calls"
IFS=, read -r -a plan <<<"$FAKE_WINE_PLAN"
banner() { printf 'Running main() from gtest_main.cc\n[==========] Running 1 test from 1 test suite.\n'; }
case "${plan[n - 1]:-}" in
ok) printf 'Suite.\n  Case\n' ;;
silent) exit 1 ;;
silent-slow) sleep 2; exit 1 ;;
banner) banner; exit 1 ;;
banner-slow) banner; sleep 1.2; exit 1 ;;
banner-hangs) banner; sleep 60 ;;
complains) echo 'suite.exe: unknown option /Q' >&2; exit 2 ;;
partial) printf 'Half.\n'; exit 1 ;;
reads) read -r line; echo "read: $line" ;;
leaves-desktop) banner; (sleep 30) & ;;
*) echo "stand-in: no step $n in '$FAKE_WINE_PLAN'" >&2; exit 99 ;;
esac
"""

# xvfb-run: its options dropped, the program run on a display.
XVFB_RUN = r"""#!/usr/bin/env bash
while [ $# -gt 0 ]; do
    case $1 in
    -s | -n) shift 2 ;;
    -*) shift ;;
    *) break ;;
    esac
done
echo "$*" >>"$FAKE_WINE_DIR/xvfb-run"
DISPLAY=:velmaro-xvfb exec "$@"
"""

LISTING = "Suite.\n  Case\n"
BANNER = "Running main() from gtest_main.cc\n[==========] Running 1 test from 1 test suite.\n"
EARLIER = "an earlier retry of this run\n"
LIST = ["--gtest_list_tests"]
CASE = ["--gtest_filter=Suite.Case", "--gtest_also_run_disabled_tests"]
WIN = "C:\\tests\\suite.exe"
UNIX = "/build/x64/bin/suite.exe"


def retried(what):
    return f"wine did not start {what} (status 1, nothing printed)"


# name, program, arguments, plan, exit code, starts, standard output,
# texts on standard error (none: it must be empty), lines added to the
# VELMARO_RETRIES file (None: the variable is not set).
CASES = [
    ("a listing that printed nothing and failed is listed again", WIN, LIST, "silent,ok", 0, 2, LISTING,
     [retried("suite.exe to list its tests") + "; starting it once more"], [retried("suite.exe to list its tests")]),
    ("a listing that printed nothing after a while is listed again: time says nothing", UNIX, LIST,
     "silent-slow,ok", 0, 2, LISTING, ["wine did not start suite.exe to list its tests"],
     [retried("suite.exe to list its tests")]),
    ("a listing that printed and failed is not listed again", WIN, LIST, "partial", 1, 1, "Half.\n",
     ["suite.exe to list its tests ended with status 1 after"], []),
    ("a listing that Wine started neither time fails, its one retry counted", WIN, LIST, "silent,silent", 1, 2, "",
     ["starting it once more", "ended with status 1 after"], [retried("suite.exe to list its tests")]),
    ("a listing that succeeds is started once", WIN, LIST, "ok", 0, 1, LISTING, [], []),
    ("a test that printed GoogleTest's banner and failed at once is a failure, not started again", UNIX, CASE,
     "banner,ok", 1, 1, BANNER, ["suite.exe for Suite.Case ended with status 1 after"], []),
    ("a test that Wine did not start is started again and named", UNIX, CASE, "silent,ok", 0, 2, LISTING,
     [retried("suite.exe for Suite.Case") + "; starting it once more"], [retried("suite.exe for Suite.Case")]),
    ("a test started again that then fails is a failure", WIN, CASE, "silent,banner", 1, 2, BANNER,
     ["ended with status 1 after"], [retried("suite.exe for Suite.Case")]),
    ("a program that printed only on standard error and failed is a failure", WIN, ["/Q"], "complains", 2, 1, "",
     ["suite.exe: unknown option /Q", "suite.exe ended with status 2 after"], []),
    ("a program without GoogleTest's options is named by its file alone", WIN, ["/S"], "silent,ok", 0, 2, LISTING,
     [retried("suite.exe")], [retried("suite.exe")]),
    ("a test that passes is started once", UNIX, CASE, "ok", 0, 1, LISTING, [], []),
    ("without VELMARO_RETRIES a second start is still said", UNIX, CASE, "silent,ok", 0, 2, LISTING,
     [retried("suite.exe for Suite.Case")], None),
]


def scratch_wine(scratch, plan):
    """The stand-in in scratch/bin, a made prefix, and wine-run's environment."""
    bin_dir = os.path.join(scratch, "bin")
    prefix = os.path.join(scratch, "prefix")
    os.makedirs(bin_dir)
    os.makedirs(prefix)
    # A made prefix: wine-run's wine-prefix then leaves it as it is.
    open(os.path.join(prefix, ".velmaro-ready"), "w").close()
    for name, text in (("wine", STAND_IN), ("xvfb-run", XVFB_RUN)):
        with open(os.path.join(bin_dir, name), "w") as script:
            script.write(text)
        os.chmod(os.path.join(bin_dir, name), 0o755)
    # Nothing else of the caller's: wine-run's own defaults are what is checked.
    return {"PATH": bin_dir + os.pathsep + os.environ["PATH"], "HOME": scratch, "LANG": "C.UTF-8",
            "WINEPREFIX": prefix, "DISPLAY": ":velmaro-none", "FAKE_WINE_DIR": scratch, "FAKE_WINE_PLAN": plan}


def starts(scratch):
    path = os.path.join(scratch, "calls")
    return open(path).read().splitlines() if os.path.exists(path) else []


def run_case(wine_run, program, arguments, plan, code, count, output, said, retries, display=True):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        env = scratch_wine(scratch, plan)
        if not display:
            del env["DISPLAY"]
        retries_file = os.path.join(scratch, "retries")
        if retries is not None:
            with open(retries_file, "w") as f:
                f.write(EARLIER)
            env["VELMARO_RETRIES"] = retries_file
        ran = subprocess.run([wine_run, program] + arguments, env=env, capture_output=True, text=True,
                             timeout=60)
        calls = starts(scratch)
        if ran.returncode != code:
            problems.append(f"exit code {ran.returncode}, expected {code}")
        if len(calls) != count:
            problems.append(f"{len(calls)} starts, expected {count}: {calls}")
        if any(call != " ".join([program] + arguments) for call in calls):
            problems.append(f"started with other arguments: {calls}")
        if ran.stdout != output:
            problems.append(f"standard output {ran.stdout!r}, expected {output!r}")
        for text in said:
            if text not in ran.stderr:
                problems.append(f"standard error does not say {text!r}: {ran.stderr!r}")
        if not said and ran.stderr:
            problems.append(f"standard error should be empty: {ran.stderr!r}")
        if retries is not None:
            got = open(retries_file).read() if os.path.exists(retries_file) else "(no file)"
            expected = EARLIER + "".join(line + "\n" for line in retries)
            if got != expected:
                problems.append(f"the retries file holds {got!r}, expected {expected!r}")
        xvfb = os.path.join(scratch, "xvfb-run")
        runs = open(xvfb).read().splitlines() if os.path.exists(xvfb) else []
        if display and runs:
            problems.append(f"xvfb-run started on a display: {runs}")
        if not display and len(runs) != 1:
            problems.append(f"without a display, {len(runs)} starts of xvfb-run, expected 1: {runs}")
    return problems


def streams_while_running(wine_run):
    """A test's output reaches ctest as it is printed, so that one cut off at its bound shows it."""
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        env = scratch_wine(scratch, "banner-hangs")
        process = subprocess.Popen([wine_run, UNIX] + CASE, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            selector = selectors.DefaultSelector()
            selector.register(process.stdout, selectors.EVENT_READ)
            got = b""
            deadline = time.monotonic() + 20
            while len(got) < len(BANNER) and time.monotonic() < deadline:
                if selector.select(timeout=max(0.0, deadline - time.monotonic())):
                    chunk = os.read(process.stdout.fileno(), 4096)
                    if not chunk:
                        break
                    got += chunk
            if got != BANNER.encode():
                problems.append(f"within 20 s of the start, while the program ran, it had printed {got!r}, "
                                f"expected {BANNER!r}")
            if process.poll() is not None:
                problems.append(f"wine-run ended ({process.returncode}) while its program still ran")
        finally:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    return problems


def ends_with_the_program(wine_run):
    """A process the program leaves behind with its standard handles, as Wine's desktop does, holds nothing up."""
    with tempfile.TemporaryDirectory() as scratch:
        env = scratch_wine(scratch, "leaves-desktop")
        began = time.monotonic()
        process = subprocess.Popen([wine_run, UNIX] + CASE, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True)
        try:
            # Read to the end: the caller (ctest) waits for its pipe too.
            output, errors = process.communicate(timeout=60)
        finally:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        took = time.monotonic() - began
        problems = []
        if process.returncode != 0 or output.decode() != BANNER or errors:
            problems.append(f"exit code {process.returncode}, output {output!r}, errors {errors!r}")
        if took >= 15:
            problems.append(f"wine-run and its output took {took:.1f} s, held up by the 30 s process left behind")
        return problems


def reads_the_callers_input(wine_run):
    with tempfile.TemporaryDirectory() as scratch:
        ran = subprocess.run([wine_run, UNIX] + CASE, env=scratch_wine(scratch, "reads"), input="a line\n",
                             capture_output=True, text=True, timeout=60)
        if ran.returncode != 0 or ran.stdout != "read: a line\n":
            return [f"exit code {ran.returncode}, output {ran.stdout!r}, expected 0 and 'read: a line'"]
        return []


def comma_locale(scratch):
    """A German UTF-8 locale, whose decimal point is a comma: the system's, or one made for the check."""
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    env = {}
    if not any(name.lower().replace("-", "") == "de_de.utf8" for name in listed):
        made = os.path.join(scratch, "locales")
        os.makedirs(made)
        built = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(made, "de_DE.UTF-8")],
                               capture_output=True, text=True)
        if built.returncode not in (0, 1):  # 1: made, with warnings
            return None, f"no de_DE.UTF-8 locale and localedef could not make one: {built.stderr.strip()}"
        env["LOCPATH"] = made
    env["LC_ALL"] = "de_DE.UTF-8"
    # That bash writes the time with a comma there is what makes this a check.
    shown = subprocess.run(["bash", "-c", "echo $EPOCHREALTIME"], env=dict(os.environ, **env),
                           capture_output=True, text=True)
    if "," not in shown.stdout or shown.stderr:
        return None, f"bash under de_DE.UTF-8 wrote the time as {shown.stdout.strip()!r} ({shown.stderr.strip()})"
    return env, None


def times_in_a_comma_locale(wine_run):
    """The time in wine-run's report is right under a locale whose decimal point is a comma."""
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        locale_env, why = comma_locale(scratch)
        if why:
            return [why + " (the locales package has the sources)"]
        env = dict(scratch_wine(scratch, "banner-slow"), **locale_env)
        ran = subprocess.run([wine_run, UNIX] + CASE, env=env, capture_output=True, text=True, timeout=60)
        said = [line for line in ran.stderr.splitlines() if "ended with status 1 after " in line]
        if ran.returncode != 1 or len(starts(scratch)) != 1:
            problems.append(f"exit code {ran.returncode} after {len(starts(scratch))} starts, expected 1 after 1")
        if len(said) != 1 or not said[0].endswith(" ms"):
            problems.append(f"standard error does not give the time: {ran.stderr!r}")
        else:
            ms = said[0].rsplit(" ", 2)[1]
            # The stand-in takes 1.2 s; a machine under load may take longer, never less.
            if not ms.isdigit() or not 1200 <= int(ms) < 30000:
                problems.append(f"reported {ms} ms for a program that ran 1.2 s: {said[0]!r}")
    return problems


def main():
    wine_run = os.path.join(sys.argv[1], "tools", "wine-run")
    failures = 0
    checks = [(case[0], lambda case=case: run_case(wine_run, *case[1:])) for case in CASES]
    checks.append(("without a display, on xvfb-run's, a test Wine did not start is started again",
                   lambda: run_case(wine_run, UNIX, CASE, "silent,ok", 0, 2, LISTING,
                                    [retried("suite.exe for Suite.Case")], [retried("suite.exe for Suite.Case")],
                                    display=False)))
    checks.append(("a test's output reaches the caller while it runs", lambda: streams_while_running(wine_run)))
    checks.append(("a process left behind with the program's output holds neither wine-run nor its output",
                   lambda: ends_with_the_program(wine_run)))
    checks.append(("the program reads the caller's standard input", lambda: reads_the_callers_input(wine_run)))
    checks.append(("the time reported is right under a German locale, whose decimal point is a comma",
                   lambda: times_in_a_comma_locale(wine_run)))
    for name, check in checks:
        problems = check()
        for problem in problems:
            print(f"FAILED {name}: {problem}")
        if problems:
            failures += 1
        else:
            print(f"ok     {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
