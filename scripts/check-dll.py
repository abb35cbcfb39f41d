#!/usr/bin/env python3
"""Checks a built quillpost.dll as a release ships it, reading the PE file itself.

    scripts/check-dll.py DLL VERSION [--allow-debug]

Passes (exit 0) when the file is a 32-bit (i386) PE DLL, carries no link time
stamp, has no debug sections and no symbol table (unless --allow-debug), and
holds a version resource whose fixed and string versions are VERSION, with
ProductName "Quillpost", OriginalFilename "quillpost.dll" and a non-empty
FileDescription and LegalCopyright, and imports only DLLs that every Windows
carries (the XML parser and the C++ runtime are compiled in). Prints the resource's strings, then one
line per fault found; exits 1 when there is any, 2 on a usage error.
"""
import struct
import sys

RT_VERSION = 16
FIXED_SIGNATURE = 0xFEEF04BD
# The system DLLs the module may import (every Windows carries them), in lower
# case: nothing of a compiler, no library of its own beside it.
SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "credui.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
               "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "version.dll"}


class BadImage(Exception):
    pass


def u16(data, at):
    if at + 2 > len(data):
        raise BadImage("truncated at offset %#x" % at)
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    if at + 4 > len(data):
        raise BadImage("truncated at offset %#x" % at)
    return struct.unpack_from("<I", data, at)[0]


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise BadImage("no MZ header")
        pe = u32(data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise BadImage("no PE signature")
        coff = pe + 4
        self.machine = u16(data, coff)
        count = u16(data, coff + 2)
        self.timestamp = u32(data, coff + 4)
        self.symbol_table = u32(data, coff + 8)
        self.symbol_count = u32(data, coff + 12)
        optional_size = u16(data, coff + 16)
        self.characteristics = u16(data, coff + 18)
        optional = coff + 20
        self.magic = u16(data, optional)
        # PE32: the data directories start 96 bytes into the optional header.
        directories = optional + 96
        self.import_rva = u32(data, directories + 1 * 8)
        self.resource_rva = u32(data, directories + 2 * 8)
        self.resource_size = u32(data, directories + 2 * 8 + 4)
        strings = self.symbol_table + 18 * self.symbol_count
        self.sections = []
        at = optional + optional_size
        for _ in range(count):
            raw = data[at:at + 8].rstrip(b"\0").decode("latin-1")
            if raw.startswith("/") and raw[1:].isdigit() and self.symbol_table:
                # A long name lives in the string table after the symbols.
                start = strings + int(raw[1:])
                raw = data[start:data.index(b"\0", start)].decode("latin-1")
            size, rva, raw_size, raw_at = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((raw, rva, max(size, raw_size), raw_at))
            at += 40

    def offset(self, rva):
        for _, start, size, raw_at in self.sections:
            if start <= rva < start + size:
                return raw_at + rva - start
        raise BadImage("address %#x lies in no section" % rva)

    def imports(self):
        """The names of the DLLs the import table names, in its order."""
        names = []
        if not self.import_rva:
            return names
        at = self.offset(self.import_rva)
        while True:
            name_rva = u32(self.data, at + 12)
            if not name_rva and not u32(self.data, at + 16):
                return names  # the all-zero entry ends the table
            start = self.offset(name_rva)
            names.append(self.data[start:self.data.index(b"\0", start)].decode("latin-1"))
            at += 20

    def version_resource(self):
        """The bytes of the first RT_VERSION resource, or None."""
        if not self.resource_rva:
            return None
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, numbered = u16(self.data, directory + 12), u16(self.data, directory + 14)
            for i in range(named + numbered):
                at = directory + 16 + 8 * i
                yield u32(self.data, at), u32(self.data, at + 4)

        def first_leaf(value):
            while value & 0x80000000:
                sub = base + (value & 0x7FFFFFFF)
                value = next((v for _, v in entries(sub)), None)
                if value is None:
                    return None
            rva, size = u32(self.data, base + value), u32(self.data, base + value + 4)
            start = self.offset(rva)
            return self.data[start:start + size]

        for ident, value in entries(base):
            if ident == RT_VERSION:
                return first_leaf(value)
        return None


def read_block(data, at):
    """One VS_VERSIONINFO-style block: (key, value bytes, text flag, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    if length < 6 or at + length > len(data):
        raise BadImage("bad version block at %#x" % at)
    end = at + length
    key_at = at + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_bytes]
    children = []
    child = (value_at + value_bytes + 3) & ~3
    while child < end:
        block = read_block(data, child)
        children.append(block)
        child = (block[4] + 3) & ~3
    return key, value, kind == 1, children, end


def version_strings(resource):
    key, fixed, _, children, _ = read_block(resource, 0)
    if key != "VS_VERSION_INFO":
        raise BadImage("version resource starts with %r" % key)
    if len(fixed) < 52 or u32(fixed, 0) != FIXED_SIGNATURE:
        raise BadImage("no fixed file information")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    strings = {}
    for child_key, _, _, tables, _ in children:
        if child_key != "StringFileInfo":
            continue
        for _, _, _, entries, _ in tables:
            for name, value, is_text, _, _ in entries:
                text = value.decode("utf-16-le") if is_text else value.decode("latin-1")
                strings[name] = text.rstrip("\0")
    quad = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return quad(file_ms, file_ls), quad(product_ms, product_ls), strings


def check(data, version, allow_debug):
    faults = []
    image = Image(data)
    if image.machine != 0x14C:
        faults.append("machine %#x, not i386" % image.machine)
    if image.magic != 0x10B:
        faults.append("optional header magic %#x, not PE32" % image.magic)
    if not image.characteristics & 0x2000:
        faults.append("not a DLL")
    if image.timestamp != 0:
        faults.append("link time stamp %d" % image.timestamp)
    if not allow_debug:
        debug = [name for name, _, _, _ in image.sections if name.startswith((".debug", "/"))]
        if debug:
            faults.append("debug sections: " + " ".join(debug))
        if image.symbol_count:
            faults.append("symbol table with %d entries" % image.symbol_count)
    imported = image.imports()
    print("imports: " + " ".join(imported))
    foreign = [name for name in imported if name.lower() not in SYSTEM_DLLS]
    if foreign:
        faults.append("imports DLLs beyond the system DLLs it may use: " + " ".join(foreign))
    resource = image.version_resource()
    if resource is None:
        faults.append("no version resource")
        return faults
    file_version, product_version, strings = version_strings(resource)
    for name in sorted(strings):
        print("%s: %s" % (name, strings[name]))
    parts = tuple(int(p) for p in version.split(".")) + (0,) * (4 - len(version.split(".")))
    if file_version != parts:
        faults.append("fixed file version %s, not %s" % (".".join(map(str, file_version)), version))
    if product_version != parts:
        faults.append("fixed product version %s, not %s" % (".".join(map(str, product_version)), version))
    expected = {"FileVersion": version, "ProductVersion": version,
                "ProductName": "Quillpost", "OriginalFilename": "quillpost.dll"}
    for name, want in expected.items():
        if strings.get(name) != want:
            faults.append("%s is %r, not %r" % (name, strings.get(name), want))
    for name in ("FileDescription", "LegalCopyright"):
        if not strings.get(name):
            faults.append("%s is empty" % name)
    return faults


def main(argv):
    args = [a for a in argv if a != "--allow-debug"]
    if len(args) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    path, version = args
    try:
        with open(path, "rb") as f:
            data = f.read()
        faults = check(data, version, "--allow-debug" in argv)
    except (OSError, BadImage, struct.error, ValueError, UnicodeDecodeError) as error:
        faults = ["cannot read: %s" % error]
    for fault in faults:
        print("%s: %s" % (path, fault))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
