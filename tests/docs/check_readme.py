"""Checks that README.md and the engineer's pages in docs/ tell the truth
about the tree they lie in.

- Every path it names exists: paths into the source tree in the source tree,
  build/PRESET/... paths in that build tree, Windows paths in the release
  package (as the x86 tree installs it) or among what the listener provides.
- Every link into the tree, taken from the page's own folder, leads to a
  file, and a #fragment to a heading; every page in docs/ is linked from
  README.md.
- The cheap commands run: each ctest command's selection (listed with -N)
  finds tests, each --preset names a preset, each --target a target, each
  tools/ command is executable, and the rdsdump example prints what the
  README shows.
- Every test that the compatibility contract names exists.

Paths and commands are read from the source tree's root on every page.

check_readme.py SOURCE_DIR X86_BUILD_DIR

Build trees other than X86_BUILD_DIR are looked at only when they exist;
what could not be checked is listed, and the test then reports itself
skipped (status 77) unless something failed."""

import os
import re
import shlex
import subprocess
import sys
import tempfile

SKIPPED = 77
WINDOWS_EXTENSIONS = (".exe", ".dll", ".txt", ".ini", ".zip", ".msc")
# What the listener brings or Windows has: never in the package.
PROVIDED = {"zelvane.exe", "gpstmc.dll", "plugins.ini", "plugins\\plugins.ini", "devmgmt.msc"}
HOST_PATH = re.compile(r"^(C:\\|%LOCALAPPDATA%|%TEMP%)")
# Made beside the ZIP by the package step, or by the setup program when it
# installs; checked where they are made.
BESIDE_THE_ZIP = {"velmarofm-1.1.0.1-win32.zip", "velmarofm-1.1.0.1-setup.exe",
                  "velmarofm-1.1.0.1-win64.zip", "velmarofm-1.1.0.1-win64-setup.exe"}
MADE_BY_THE_SETUP = {"velmarofm-uninstall.exe"}


class Checker:
    def __init__(self, source, x86):
        self.source = os.path.abspath(source)
        self.builds = {"x86": x86}
        for preset in ("x64", "native"):
            self.builds[preset] = os.path.join(source, "build", preset)
        self.problems = []
        self.unchecked = []
        docs = sorted(f"docs/{name}" for name in os.listdir(os.path.join(source, "docs")) if name.endswith(".md"))
        self.pages = {page: open(os.path.join(source, page), encoding="utf-8").read() for page in ["README.md"] + docs}
        self.page = "README.md"
        self.text = self.pages[self.page]
        self.presets = set(re.findall(r'"name": "([^"]+)"', open(os.path.join(source, "CMakePresets.json")).read()))
        self.package = self.package_files()
        self.source_files = self.tracked_files()

    def fail(self, message):
        self.problems.append(f"{self.page} {message}")

    def built(self, preset):
        return os.path.isfile(os.path.join(self.builds[preset], "CMakeCache.txt"))

    def tracked_files(self):
        listing = subprocess.run(["git", "-C", self.source, "ls-files", "--cached", "--others", "--exclude-standard"],
                                 capture_output=True, text=True, check=True).stdout.split()
        return set(listing)

    def package_files(self):
        """The release package's files, as the x86 tree installs them."""
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["cmake", "--install", self.builds["x86"], "--prefix", root], check=True,
                           stdout=subprocess.DEVNULL)
            found = set()
            for folder, dirs, names in os.walk(root):
                for name in names + dirs:
                    found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "\\").lower())
            return found

    # Paths -------------------------------------------------------------

    def check_source_path(self, path):
        bare = path.rstrip("/")
        if bare in self.source_files or any(f.startswith(bare + "/") for f in self.source_files):
            return
        self.fail(f"names {path}, which is not in the source tree")

    def check_build_path(self, path):
        preset, rest = path.split("/")[1], "/".join(path.split("/")[2:])
        if preset not in self.builds:
            return self.fail(f"names {path}, in a build tree no preset makes")
        if not self.built(preset):
            return self.unchecked.append(f"{path} (build/{preset} is not built)")
        full = os.path.join(self.builds[preset], rest)
        if os.path.exists(full):
            return
        if rest.startswith("package/") and os.path.basename(rest).lower() in BESIDE_THE_ZIP:
            return  # made by the package step; the package test makes and checks the ZIP
        if rest.startswith("guest32/results"):
            # Made by each 32-bit guest run, where cmake/Guest32.cmake says.
            guest = open(os.path.join(self.source, "cmake", "Guest32.cmake"), encoding="utf-8").read()
            if "${CMAKE_BINARY_DIR}/" + rest not in guest:
                self.fail(f"names {path}, which cmake/Guest32.cmake does not make")
            return
        if rest == "wineprefix":
            # Made by the first Wine run, where tools/ctest-in-wine says.
            wrapper = open(os.path.join(self.source, "tools", "ctest-in-wine"), encoding="utf-8").read()
            if "build/$preset/wineprefix" not in wrapper:
                self.fail(f"names {path}, which tools/ctest-in-wine does not make")
            return
        self.fail(f"names {path}, which build/{preset} does not hold")

    def check_windows_name(self, name):
        lowered = name.lower().rstrip("\\")
        if lowered in PROVIDED or HOST_PATH.match(name):
            return
        if lowered in BESIDE_THE_ZIP or lowered in MADE_BY_THE_SETUP:
            if lowered in MADE_BY_THE_SETUP and not self.setup_names(name):
                self.fail(f"names {name}, which the setup program does not make")
            return
        if lowered in self.package or any(p.endswith("\\" + lowered) for p in self.package):
            return
        self.fail(f"names {name}, which the release package does not hold")

    def setup_names(self, name):
        """Whether a setup script in the tree writes name."""
        for path in self.source_files:
            if path.endswith(".nsi") or path.endswith(".nsh"):
                if name.lower() in open(os.path.join(self.source, path), encoding="utf-8", errors="replace").read().lower():
                    return True
        return False

    def check_bare_name(self, name):
        """A file name without a folder: in the source tree, the package, or
        among what the listener provides."""
        lowered = name.lower()
        if any(os.path.basename(f).lower() == lowered for f in self.source_files):
            return
        if lowered.endswith(WINDOWS_EXTENSIONS) or lowered.endswith(".band"):
            return self.check_windows_name(name) if not lowered.endswith(".band") else None
        self.fail(f"names {name}, which is nowhere in the tree")

    def check_word(self, word):
        word = word.strip("'\"(),;:")
        if not word or word.startswith(("-", "http", "$", "<")) or "=" in word and not word.startswith("/D="):
            return
        if word.startswith("/D="):
            word = word[3:]
        if "\\" in word or HOST_PATH.match(word):
            return self.check_windows_name(word)
        if "/" in word:
            if word.startswith("build/"):
                return self.check_build_path(word)
            if re.match(r"^[\w.-]+/", word) and not word.startswith(("/", "x86/", "x64/")):
                top = word.split("/")[0]
                if top in {f.split("/")[0] for f in self.source_files}:
                    return self.check_source_path(word)
            return
        if re.match(r"^[\w.-]+\.(exe|dll|txt|ini|zip|md|cpp|h|def|rc|json|png|band|spy|msc)$", word, re.I):
            self.check_bare_name(word)

    def check_paths(self):
        text = re.sub(r"<!--.*?-->", "", self.text, flags=re.S)
        spans = re.findall(r"`([^`]+)`", text)
        code = [line.strip() for line in text.splitlines() if line.startswith("    ")]
        for span in spans:
            # A path on the listener's system runs to the end of the span;
            # a quoted argument is a pattern, not a path.
            span = re.split(r"(?=C:\\|%LOCALAPPDATA%)", span)[0]
            span = re.sub(r"'[^']*'", "", span)
            if not span.strip() or span.lower() in PROVIDED:
                continue
            # One Windows path may hold blanks; commands are split into words.
            if "\\" in span and " " in span and not re.search(r"\s[/-]", span):
                self.check_windows_name(span)
                continue
            for word in span.split():
                self.check_word(word)
        for line in code:
            line = re.sub(r"'[^']*'", "", line.split("   #")[0])
            # A quoted path on the listener's system is one path, blanks and all.
            line = re.sub(r'"(C:\\|%LOCALAPPDATA%|%TEMP%)[^"]*"', "", line)
            # The setup's /D= and the uninstaller's _?= folder run to the end
            # of the line, blanks and all.
            line = re.sub(r"(/D=|_\?=)(C:\\|%LOCALAPPDATA%).*$", "", line)
            for word in line.split():
                self.check_word(word)

    def check_links(self):
        for target in re.findall(r"\]\(([^)\s]+)\)", self.text):
            if target.startswith(("http://", "https://")):
                continue
            path, _, fragment = target.partition("#")
            full = os.path.normpath(os.path.join(self.source, os.path.dirname(self.page), path or os.path.basename(self.page)))
            if not full.startswith(self.source + os.sep) or not os.path.exists(full):
                self.fail(f"links {target}, which does not exist")
                continue
            if fragment:
                headings = [re.sub(r"[^\w -]", "", h).strip().lower().replace(" ", "-")
                            for h in re.findall(r"^#+ (.*)$", open(full, encoding="utf-8").read(), re.M)]
                if fragment not in headings:
                    self.fail(f"links {target}, but {path or self.page} has no heading for #{fragment}")

    def check_pages_linked(self):
        linked = {os.path.normpath(target.partition("#")[0])
                  for target in re.findall(r"\]\(([^)\s#]+)[^)\s]*\)", self.pages["README.md"])}
        for page in self.pages:
            if page != "README.md" and page not in linked:
                self.page = page
                self.fail("is linked from nowhere in README.md")
        self.page = "README.md"

    # Commands ----------------------------------------------------------

    def command_lines(self):
        lines = []
        for line in self.text.splitlines():
            if line.startswith("    "):
                lines.append(line.split("   #")[0].strip())
        lines += [span for span in re.findall(r"`([^`]+)`", self.text)
                  if re.match(r"(\(cd |cmake |ctest |tools/\S+ |WINEDEBUG=|xvfb-run )", span)]
        return lines

    def check_commands(self):
        for line in self.command_lines():
            for part in line.split("&&"):
                try:
                    words = shlex.split(part)
                except ValueError:
                    continue
                while words and ("=" in words[0] or words[0] in ("xvfb-run", "-a", "(cd")):
                    words = words[1:]
                if not words:
                    continue
                if words[0].startswith("tools/"):
                    tool = os.path.join(self.source, words[0])
                    if not os.access(tool, os.X_OK):
                        self.fail(f"runs {words[0]}, which is not an executable in the tree")
                    if words[0] == "tools/ctest-in-wine" and len(words) > 1 and words[1] in self.presets:
                        self.check_ctest_selection(words[1], words[2:], part)
                elif words[0] in ("cmake", "ctest"):
                    self.check_preset_command(words, part)

    def check_preset_command(self, words, line):
        preset = next((words[i + 1] for i, w in enumerate(words[:-1]) if w == "--preset"), None)
        if preset is None:
            return
        if preset not in self.presets:
            return self.fail(f"`{line.strip()}` names the preset {preset}, which CMakePresets.json lacks")
        if words[0] == "ctest":
            rest = [w for i, w in enumerate(words[1:], 1) if w != "--preset" and words[i - 1] != "--preset"]
            self.check_ctest_selection(preset, rest, line)
        elif "--target" in words:
            target = words[words.index("--target") + 1]
            if not self.built(preset):
                return self.unchecked.append(f"target {target} (build/{preset} is not built)")
            targets = subprocess.run(["ninja", "-C", self.builds[preset], "-t", "targets", "all"],
                                     capture_output=True, text=True).stdout
            if not re.search(rf"^{re.escape(target)}:", targets, re.M):
                self.fail(f"`{line.strip()}` builds {target}, which build/{preset} has no target for")

    def check_ctest_selection(self, preset, arguments, line):
        """Lists (-N) what the command would run; it must be some tests."""
        if not self.built(preset):
            return self.unchecked.append(f"`{line.strip()}` (build/{preset} is not built)")
        keep = []
        for i, word in enumerate(arguments):
            if word in ("-R", "-E", "-L", "-LE") and i + 1 < len(arguments):
                keep += [word, arguments[i + 1]]
        # Listing a Wine suite may run its discovery, in the tree's own prefix.
        env = dict(os.environ, WINEPREFIX=os.path.join(self.builds[preset], "wineprefix"))
        listing = subprocess.run(["ctest", "--test-dir", self.builds[preset], "-N", *keep],
                                 capture_output=True, text=True, env=env).stdout
        count = re.search(r"Total Tests: (\d+)", listing)
        if not count or int(count.group(1)) == 0:
            self.fail(f"`{line.strip()}` selects no tests in build/{preset} (is it fully built?)")

    def find_on_a_page(self, pattern, what):
        """The first match of pattern on any page, that page made the one
        problems are told of; None, with a problem, on none."""
        for self.page, self.text in self.pages.items():
            found = pattern.search(self.text)
            if found:
                return found
        self.page = "README.md"
        self.fail(f"nor any page in docs/ has {what}")
        return None

    def check_rdsdump_example(self):
        example = self.find_on_a_page(
            re.compile(r"^    (build/native/bin/rdsdump) < (\S+)\n\nprints\n\n((?:    .*\n)+)", re.M),
            "an rdsdump example of the form `rdsdump < FILE`, \"prints\", its output")
        if not example:
            return
        program, recording, shown = example.groups()
        if recording not in self.source_files:
            return self.fail(f"runs rdsdump on {recording}, which is not in the tree")
        binary = os.path.join(self.source, program)
        if not os.access(binary, os.X_OK):
            return self.unchecked.append(f"the rdsdump example ({program} is not built)")
        with open(os.path.join(self.source, recording), "rb") as data:
            printed = subprocess.run([binary], stdin=data, capture_output=True, check=True).stdout.decode("utf-8")
        expected = "".join(line[4:] + "\n" for line in shown.splitlines())
        if printed != expected:
            self.fail(f"shows for rdsdump < {recording}:\n{expected}but it prints:\n{printed}")

    # The compatibility contract ------------------------------------------

    def check_contract(self):
        section = self.find_on_a_page(re.compile(r"^#+ The compatibility contract\n(.*?)(?=^#|\Z)", re.S | re.M),
                                      "a section \"The compatibility contract\"")
        if not section:
            return
        rows = [line for line in section.group(1).splitlines() if line.startswith("| ") and "---" not in line][1:]
        if not rows:
            return self.fail("the compatibility contract lists nothing")
        sources = ""
        for path in sorted(self.source_files):
            if re.match(r"(tests|console/tests)/.*_test\.cpp$", path):
                sources += open(os.path.join(self.source, path), encoding="utf-8").read()
        for row in rows:
            held_by = row.rstrip(" |").split("|")[-1]
            names = re.findall(r"`([^`]+)`", held_by)
            if not names:
                self.fail(f"the contract's row names no test: {row}")
            for name in names:
                if name.startswith("static."):
                    self.check_ctest_selection("x86", ["-R", f"^{re.escape(name)}$"], name)
                    continue
                suite, _, case = name.partition(".")
                if not re.search(rf"TEST(_P|_F)?\({re.escape(suite)}, {re.escape(case)}\)", sources):
                    self.fail(f"the contract names the test {name}, which does not exist")

    def run(self):
        for self.page, self.text in self.pages.items():
            self.check_paths()
            self.check_links()
            self.check_commands()
        self.page = "README.md"
        self.check_pages_linked()
        self.check_rdsdump_example()
        self.check_contract()
        for problem in dict.fromkeys(self.problems):
            print(problem)
        for item in sorted(set(self.unchecked)):
            print(f"not checked: {item}")
        if self.problems:
            print("readme: failed")
            return 1
        if self.unchecked:
            print("readme: passed what could be checked, skipped the rest")
            return SKIPPED
        print("readme: passed")
        return 0


if __name__ == "__main__":
    sys.exit(Checker(*sys.argv[1:3]).run())
