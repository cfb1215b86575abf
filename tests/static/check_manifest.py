"""Static check of a shipped 32-bit program's application manifest: run as
check_manifest.py EXE, one CTest test per program.

The program must carry one manifest, resource 1 of type RT_MANIFEST, that
says how it runs: at its caller's level (asInvoker, so that Windows never
virtualizes its file writes and it never asks for elevation) and on the
Windows versions we support."""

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
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1


def check_manifest(image):
    manifests = [(name, data) for kind, name, _, data in image.resources() if kind == RT_MANIFEST]
    if [name for name, _ in manifests] != [CREATEPROCESS_MANIFEST_RESOURCE_ID]:
        return [f"manifests {[name for name, _ in manifests]}, not one as resource 1"]
    try:
        root = ElementTree.fromstring(manifests[0][1])
    except ElementTree.ParseError as error:
        return [f"the manifest is not well-formed XML: {error}"]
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


def main():
    path = sys.argv[1]
    return report(path, "manifest", check_manifest(PeImage(path)))


if __name__ == "__main__":
    sys.exit(main())
