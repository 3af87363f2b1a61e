#!/usr/bin/env python3
"""Checks a Windows plug-in DLL the way a host's loader sees it, from its PE headers.

    check_pe.py FILE --machine {x86-64,i386} --entry NAME [--entry NAME ...]
                [--separate-functions]

Passes when FILE is a DLL for that machine, exports exactly the given names, all at one address
(one function under several names, as a VST 2 DLL's entries are; with --separate-functions each
name may be a function of its own, as a VST 3 module's are), and imports only DLLs that every
Windows installation has.
A DLL that needs libstdc++-6.dll, libgcc_s_*.dll or libwinpthread-1.dll beside it loads on the
build machine and fails on the user's.
"""
import argparse
import struct
import sys

MACHINES = {"x86-64": 0x8664, "i386": 0x014C}
IMAGE_FILE_DLL = 0x2000

# DLLs of Windows itself; the plug-in has no business importing anything else.
SYSTEM_DLLS = {
    "kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ntdll.dll", "ucrtbase.dll",
    "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll", "ws2_32.dll", "bcrypt.dll",
}


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = self.u16(optional)
        directories = optional + {0x10B: 96, 0x20B: 112}[magic]
        self.export_rva, _ = struct.unpack_from("<II", data, directories)
        self.import_rva, _ = struct.unpack_from("<II", data, directories + 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((vaddr, max(vsize, rawsize), rawptr))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset(self, rva):
        for vaddr, size, rawptr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rawptr + rva - vaddr
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def exports(self):
        """Exported name -> RVA of the function."""
        if self.export_rva == 0:
            return {}
        d = self.offset(self.export_rva)
        names_count, functions, names, ordinals = (self.u32(d + 24), self.u32(d + 28),
                                                   self.u32(d + 32), self.u32(d + 36))
        result = {}
        for i in range(names_count):
            name = self.string(self.u32(self.offset(names) + 4 * i))
            ordinal = self.u16(self.offset(ordinals) + 2 * i)
            result[name] = self.u32(self.offset(functions) + 4 * ordinal)
        return result

    def imports(self):
        """Names of the imported DLLs, in table order."""
        if self.import_rva == 0:
            return []
        result = []
        d = self.offset(self.import_rva)
        while True:
            name_rva = self.u32(d + 12)
            if name_rva == 0:
                return result
            result.append(self.string(name_rva))
            d += 20


def problems(image, machine, entries, one_function=True):
    found = []
    if image.machine != MACHINES[machine]:
        found.append(f"machine type {image.machine:#06x}, expected {MACHINES[machine]:#06x} ({machine})")
    if not image.characteristics & IMAGE_FILE_DLL:
        found.append("not a DLL (IMAGE_FILE_DLL is clear)")
    exports = image.exports()
    if set(exports) != set(entries):
        found.append(f"exports {sorted(exports)}, expected exactly {sorted(entries)}")
    addresses = {exports[name] for name in entries if name in exports}
    if one_function and len(addresses) > 1:
        found.append("the entry names lie at different addresses: "
                     + ", ".join(f"{n}={exports[n]:#x}" for n in entries if n in exports))
    foreign = [dll for dll in image.imports() if dll.lower() not in SYSTEM_DLLS]
    if foreign:
        found.append(f"imports DLLs that Windows does not ship: {foreign}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--machine", choices=sorted(MACHINES), required=True)
    parser.add_argument("--entry", action="append", required=True)
    parser.add_argument("--separate-functions", action="store_true",
                        help="the entries need not lie at one address")
    args = parser.parse_args()
    with open(args.file, "rb") as f:
        image = PeImage(f.read())
    found = problems(image, args.machine, args.entry, one_function=not args.separate_functions)
    for problem in found:
        print(f"{args.file}: {problem}", file=sys.stderr)
    if found:
        return 1
    exports = image.exports()
    print(f"{args.file}: {args.machine} DLL; exports "
          + ", ".join(f"{n} at {exports[n]:#x}" for n in args.entry)
          + "; imports " + ", ".join(image.imports()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
