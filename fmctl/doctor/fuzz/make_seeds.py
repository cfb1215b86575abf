#!/usr/bin/env python3
"""Hand-made seeds for the PE reader's fuzz target: small DLLs of both
bitnesses with an export table, and copies with one header field broken
each, the way a damaged download or a hostile file breaks them.

    make_seeds.py FOLDER
"""
import struct
import sys
from pathlib import Path

PLUGIN = ["ConfigurationDialog", "GetBass", "GetModuleComment", "GetModuleInfo", "GetModuleName",
          "GetRdsStation", "GetRdsText", "GetRdsTime", "GetSignal", "GetTreble", "GetVolume", "HWDeInit",
          "HWInit", "IsStereo", "ScanStation", "SetBass", "SetMute", "SetStereo", "SetTreble", "SetVolume",
          "TuneFreq", "TuneFreqMuted", "VolumeUpDown"]
RECEIVER = ["GpsTmc_ControlTuner", "GpsTmc_GetRadiotext", "GpsTmc_GetRdsHealth", "GpsTmc_GetRdsStation",
            "GpsTmc_GetRdsTime", "GpsTmc_GetTunerFrequency", "GpsTmc_InitV4", "GpsTmc_SetParam", "GpsTmc_Uninit"]

PE = 0x40                   # the PE header's offset
OPTIONAL = PE + 24
EXPORT_FILE, EXPORT_RVA = 0x200, 0x1000


def align(value, to):
    return (value + to - 1) // to * to


def dll(plus, names):
    """A DLL of one section, .edata, holding the export table."""
    names = sorted(names)
    n = len(names)
    functions, pointers, ordinals = 40, 40 + 4 * n, 40 + 8 * n
    strings = b"handmade.dll\0"
    offsets = []
    for name in names:
        offsets.append(ordinals + 2 * n + len(strings))
        strings += name.encode() + b"\0"
    export_size = ordinals + 2 * n + len(strings)
    code = align(export_size, 16)
    section = bytearray(align(code + 16, 0x200))
    struct.pack_into("<IIIIIII", section, 12, EXPORT_RVA + ordinals + 2 * n, 1, n, n,
                     EXPORT_RVA + functions, EXPORT_RVA + pointers, EXPORT_RVA + ordinals)
    for i in range(n):
        struct.pack_into("<I", section, functions + 4 * i, EXPORT_RVA + code)
        struct.pack_into("<I", section, pointers + 4 * i, EXPORT_RVA + offsets[i])
        struct.pack_into("<H", section, ordinals + 2 * i, i)
    section[ordinals + 2 * n:ordinals + 2 * n + len(strings)] = strings
    section[code:code + 16] = b"\xC3" * 16

    head = bytearray(EXPORT_FILE)
    head[0:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, PE)
    head[PE:PE + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", head, PE + 4, 0x8664 if plus else 0x014C, 1, 0, 0, 0,
                     240 if plus else 224, 0x2022 if plus else 0x2102)
    struct.pack_into("<H", head, OPTIONAL, 0x20B if plus else 0x10B)
    if plus:
        struct.pack_into("<Q", head, OPTIONAL + 24, 0x180000000)
    else:
        struct.pack_into("<I", head, OPTIONAL + 28, 0x10000000)
    struct.pack_into("<IIHH", head, OPTIONAL + 32, 0x1000, 0x200, 6, 0)
    struct.pack_into("<H", head, OPTIONAL + 48, 6)
    struct.pack_into("<II", head, OPTIONAL + 56, EXPORT_RVA + align(code + 16, 0x1000), EXPORT_FILE)
    struct.pack_into("<H", head, OPTIONAL + 68, 2)
    directories = OPTIONAL + (112 if plus else 96)
    struct.pack_into("<III", head, directories - 4, 16, EXPORT_RVA, export_size)
    table = OPTIONAL + (240 if plus else 224)
    head[table:table + 6] = b".edata"
    struct.pack_into("<IIII", head, table + 8, code + 16, EXPORT_RVA, len(section), EXPORT_FILE)
    struct.pack_into("<I", head, table + 36, 0x40000040)
    return bytes(head + section)


def patched(image, offset, fmt, value):
    image = bytearray(image)
    struct.pack_into(fmt, image, offset, value)
    return bytes(image)


def seeds():
    for plus in (False, True):
        bits = "pe32plus" if plus else "pe32"
        table = OPTIONAL + (240 if plus else 224)
        directories = OPTIONAL + (112 if plus else 96)
        plugin, receiver = dll(plus, PLUGIN), dll(plus, RECEIVER)
        yield f"{bits}-plugin.dll", plugin
        yield f"{bits}-receiver.dll", receiver
        yield f"{bits}-pe-header-at-fffffff0.dll", patched(plugin, 0x3C, "<I", 0xFFFFFFF0)
        yield f"{bits}-pe-header-at-the-end.dll", patched(plugin, 0x3C, "<I", len(plugin) - 8)
        yield f"{bits}-65535-sections.dll", patched(plugin, PE + 6, "<H", 0xFFFF)
        yield f"{bits}-optional-header-65535.dll", patched(plugin, PE + 20, "<H", 0xFFFF)
        yield f"{bits}-section-wrapping-round.dll", patched(plugin, table + 20, "<I", 0xFFFFFF00)
        yield f"{bits}-section-past-the-end.dll", plugin[:len(plugin) - 0x100]
        yield f"{bits}-export-directory-at-fffffff0.dll", patched(plugin, directories, "<I", 0xFFFFFFF0)
        yield f"{bits}-four-billion-names.dll", patched(plugin, EXPORT_FILE + 24, "<I", 0xFFFFFFFF)
        yield f"{bits}-name-table-at-fffffffc.dll", patched(plugin, EXPORT_FILE + 32, "<I", 0xFFFFFFFC)
        yield f"{bits}-name-at-the-section-end.dll", patched(receiver, EXPORT_FILE + 40 + 4 * 9, "<I",
                                                             EXPORT_RVA + 0x1FF)
        yield f"{bits}-headers-4-gib.dll", patched(plugin, OPTIONAL + 60, "<I", 0xFFFFFFFF)
    yield "mz-alone", b"MZ"
    yield "dos-header-alone", b"MZ" + bytes(62)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
