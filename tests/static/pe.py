"""Reading a Windows PE image as it lies on disk: headers, exports, imports
and resources. Just what the static checks of the shipped binaries need."""

import struct

MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B

RT_DIALOG = 5
RT_VERSION = 16
RT_MANIFEST = 24


class PeImage:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b"MZ":
            raise ValueError(f"{path}: no MZ header")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE signature")
        (self.machine, sections, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", d, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", d, optional)[0]
        if self.magic == PE32_MAGIC:
            self.image_base = struct.unpack_from("<I", d, optional + 28)[0]
            self.subsystem = struct.unpack_from("<H", d, optional + 68)[0]
            directories = optional + 96
        else:
            self.image_base = struct.unpack_from("<Q", d, optional + 24)[0]
            self.subsystem = struct.unpack_from("<H", d, optional + 68)[0]
            directories = optional + 112
        self.directories = [struct.unpack_from("<II", d, directories + 8 * i) for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, vsize, va, raw_size, raw_ptr = struct.unpack_from("<8sIIII", d, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), va, max(vsize, raw_size), raw_ptr, raw_size))

    @property
    def is_dll(self):
        return bool(self.characteristics & 0x2000)

    def offset(self, rva):
        for _, va, size, raw_ptr, raw_size in self.sections:
            if va <= rva < va + size:
                if rva - va >= raw_size:
                    raise ValueError(f"RVA {rva:#x} lies in uninitialised data")
                return raw_ptr + rva - va
        raise ValueError(f"RVA {rva:#x} is in no section")

    def u16(self, rva):
        return struct.unpack_from("<H", self.data, self.offset(rva))[0]

    def u32(self, rva):
        return struct.unpack_from("<I", self.data, self.offset(rva))[0]

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("latin-1")

    def exports(self):
        """{name: (ordinal, rva)} and the list of all exported ordinals."""
        rva, size = self.directories[0]
        if rva == 0:
            return {}, []
        base, functions, names, functions_rva, names_rva, ordinals_rva = struct.unpack_from(
            "<IIIIII", self.data, self.offset(rva) + 16)
        addresses = [self.u32(functions_rva + 4 * i) for i in range(functions)]
        named = {}
        for i in range(names):
            name = self.cstring(self.u32(names_rva + 4 * i))
            index = self.u16(ordinals_rva + 2 * i)
            named[name] = (base + index, addresses[index])
        ordinals = [base + i for i, address in enumerate(addresses) if address != 0]
        return named, ordinals

    def imports(self):
        """{dll name: [imported names or '#ordinal']}"""
        rva, _ = self.directories[1]
        result = {}
        entry = rva
        pointer = 4 if self.magic == PE32_MAGIC else 8
        by_ordinal = 1 << (8 * pointer - 1)
        while True:
            lookup, _, _, name_rva, thunk = struct.unpack_from("<IIIII", self.data, self.offset(entry))
            if name_rva == 0:
                break
            names = []
            table = lookup or thunk
            while True:
                value = struct.unpack_from("<I" if pointer == 4 else "<Q", self.data, self.offset(table))[0]
                if value == 0:
                    break
                names.append(f"#{value & 0xFFFF}" if value & by_ordinal else self.cstring(value + 2))
                table += pointer
            result[self.cstring(name_rva)] = names
            entry += 20
        return result

    def resources(self):
        """[(type, name, language, bytes)], names and types as int or str."""
        root, _ = self.directories[2]
        if root == 0:
            return []
        found = []

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, self.offset(root + directory) + 12)
            first = root + directory + 16
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, self.offset(first + 8 * i))
                if key & 0x80000000:
                    at = root + (key & 0x7FFFFFFF)
                    length = self.u16(at)
                    start = self.offset(at + 2)
                    key = self.data[start:start + 2 * length].decode("utf-16-le")
                yield key, target

        for kind, t in entries(0):
            for name, n in entries(t & 0x7FFFFFFF):
                for language, leaf in entries(n & 0x7FFFFFFF):
                    data_rva, size = struct.unpack_from("<II", self.data, self.offset(root + leaf))
                    start = self.offset(data_rva)
                    found.append((kind, name, language, self.data[start:start + size]))
        return found


def _align(at):
    return (at + 3) & ~3


def _version_node(block, at):
    """(key, value bytes, children) of one node of a version resource."""
    length, value_length, kind = struct.unpack_from("<HHH", block, at)
    key_end = at + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[at + 6:key_end].decode("utf-16-le")
    value_at = _align(key_end + 2)
    value = block[value_at:value_at + value_length * (2 if kind == 1 else 1)]
    children, child = [], _align(value_at + len(value))
    while child < at + length:
        children.append(_version_node(block, child))
        child = _align(child + struct.unpack_from("<H", block, child)[0])
    return key, value, children


def version_strings(block):
    """The StringFileInfo values of a VS_VERSIONINFO resource, and the fixed
    file and product versions as "<FileVersion>" and "<ProductVersion>"."""
    key, fixed, children = _version_node(block, 0)
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, entries in tables:
                for name, value, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    if len(fixed) >= 24:
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed)
        if signature == 0xFEEF04BD:
            for label, ms, ls in (("<FileVersion>", file_ms, file_ls), ("<ProductVersion>", product_ms, product_ls)):
                strings[label] = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    return strings


def _sz_or_ord(data, at):
    if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def dialog_ex(data):
    """An extended dialog template as a dict with its list of items."""
    version, signature, _, exstyle, style, count, x, y, cx, cy = struct.unpack_from("<HHIIIHhhhh", data, 0)
    if (version, signature) != (1, 0xFFFF):
        raise ValueError("not an extended dialog template")
    at = 26
    menu, at = _sz_or_ord(data, at)
    window_class, at = _sz_or_ord(data, at)
    caption, at = _sz_or_ord(data, at)
    dialog = dict(style=style, exstyle=exstyle, rect=(x, y, cx, cy), menu=menu, window_class=window_class,
                  caption=caption, items=[])
    if style & 0x40:  # DS_SETFONT
        points, weight, italic, charset = struct.unpack_from("<HHBB", data, at)
        face, at = _sz_or_ord(data, at + 6)
        dialog.update(font=(face, points, weight, italic, charset))
    for _ in range(count):
        at = (at + 3) & ~3
        _, item_exstyle, item_style, ix, iy, icx, icy, item_id = struct.unpack_from("<IIIhhhhi", data, at)
        item_class, at = _sz_or_ord(data, at + 24)
        text, at = _sz_or_ord(data, at)
        extra = struct.unpack_from("<H", data, at)[0]
        at += 2 + extra
        dialog["items"].append(dict(id=item_id, window_class=item_class, text=text, style=item_style,
                                    exstyle=item_exstyle, rect=(ix, iy, icx, icy)))
    return dialog


GUI_SUBSYSTEM = 2
CONSOLE_SUBSYSTEM = 3
SUBSYSTEM_NAMES = {GUI_SUBSYSTEM: "the Windows GUI", CONSOLE_SUBSYSTEM: "the console"}


def program_format_problems(image, subsystem, max_size):
    """What keeps image from being a stripped PE32 i386 program of this
    subsystem and at most max_size bytes."""
    problems = []
    if image.machine != MACHINE_I386:
        problems.append(f"machine {image.machine:#x}, not i386")
    if image.magic != PE32_MAGIC:
        problems.append(f"optional header magic {image.magic:#x}, not PE32")
    if image.is_dll:
        problems.append("a DLL, not a program")
    if image.subsystem != subsystem:
        problems.append(f"subsystem {image.subsystem}, not {SUBSYSTEM_NAMES[subsystem]} ({subsystem})")
    if len(image.data) > max_size:
        problems.append(f"{len(image.data)} bytes, more than {max_size}")
    if image.directories[6][0] != 0:
        problems.append("carries debug information: not stripped")
    if any(name.startswith(".debug") or name.startswith("/") for name, *_ in image.sections):
        problems.append("has debug or long-named sections: not stripped")
    return problems


def report(subject, check, problems):
    """Prints each problem and the verdict; returns the exit status."""
    for problem in problems:
        print(f"{subject}: {problem}")
    print(f"{check}: {'failed' if problems else 'passed'}")
    return 1 if problems else 0
