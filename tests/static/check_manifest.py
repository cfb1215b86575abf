"""Static checks of a shipped 32-bit program's application manifest: run as
check_manifest.py CHECK EXE, one CTest test per program and CHECK.

The program must carry one manifest, resource 1 of type RT_MANIFEST, which
Windows reads when it starts the program. CHECK is one of:
  manifest  how it runs: at its caller's level (asInvoker, so that Windows
            never virtualizes its file writes and it never asks for
            elevation) and on the Windows versions we support;
  dpi       system-DPI awareness, declared to each Windows version in the
            element it reads (the console, which scales its window)."""

import sys
import xml.etree.ElementTree as ElementTree

from pe import RT_MANIFEST, PeImage, report

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
WINDOWS_SETTINGS = {"dpiAware": "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware",
                    "dpiAwareness": "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness"}
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1


def read_manifest(image):
    """The manifest's root element, or None and the problem."""
    manifests = [(name, data) for kind, name, _, data in image.resources() if kind == RT_MANIFEST]
    if [name for name, _ in manifests] != [CREATEPROCESS_MANIFEST_RESOURCE_ID]:
        return None, f"manifests {[name for name, _ in manifests]}, not one as resource 1"
    try:
        return ElementTree.fromstring(manifests[0][1]), None
    except ElementTree.ParseError as error:
        return None, f"the manifest is not well-formed XML: {error}"


def check_how_it_runs(root):
    problems = []
    if root.tag != ASM_V1 + "assembly" or root.get("manifestVersion") != "1.0":
        problems.append(f"root element {root.tag} (manifestVersion {root.get('manifestVersion')}), "
                        "not an asm.v1 assembly of version 1.0")

    levels = [element.attrib for element in root.iter()
              if element.tag in (ASM_V3 + "requestedExecutionLevel", ASM_V1 + "requestedExecutionLevel")]
    path = [ASM_V3 + "trustInfo", ASM_V3 + "security", ASM_V3 + "requestedPrivileges",
            ASM_V3 + "requestedExecutionLevel"]
    placed = root.findall("/".join(path))
    if len(levels) != 1 or len(placed) != 1:
        problems.append(f"{len(levels)} requestedExecutionLevel elements, {len(placed)} of them under "
                        "trustInfo/security/requestedPrivileges; want exactly one there")
    elif placed[0].attrib != {"level": "asInvoker", "uiAccess": "false"}:
        problems.append(f"requestedExecutionLevel {placed[0].attrib}, not level asInvoker with uiAccess false")

    supported = [element.get("Id", "").lower()
                 for element in root.findall(f"{COMPATIBILITY}compatibility/{COMPATIBILITY}application/"
                                             f"{COMPATIBILITY}supportedOS")]
    if sorted(supported) != sorted(SUPPORTED_OS):
        missing = [SUPPORTED_OS[guid] for guid in SUPPORTED_OS if guid not in supported]
        extra = [guid for guid in supported if guid not in SUPPORTED_OS]
        problems.append(f"supportedOS: missing {missing}, unexpected {extra}"
                        f"{' (listed twice)' if len(supported) != len(set(supported)) else ''}")
    return problems


def check_dpi(root):
    problems = []
    for name, wanted in (("dpiAware", "true"), ("dpiAwareness", "system")):
        found = [element.text.strip() if element.text else "" for element in root.iter(WINDOWS_SETTINGS[name])]
        if found != [wanted]:
            problems.append(f"{name} {found}, not [{wanted!r}] (system-DPI aware)")
    return problems


CHECKS = {"manifest": check_how_it_runs, "dpi": check_dpi}


def main():
    check, path = sys.argv[1:3]
    root, problem = read_manifest(PeImage(path))
    return report(path, check, [problem] if root is None else CHECKS[check](root))


if __name__ == "__main__":
    sys.exit(main())
