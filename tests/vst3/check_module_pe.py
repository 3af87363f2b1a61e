#!/usr/bin/env python3
"""Checks a Windows VST 3 module the way a host's loader sees it, from its PE headers.

    check_module_pe.py FILE --machine {x86-64,i386} --entry NAME [--entry NAME ...]

Passes when FILE is a DLL for that machine, exports exactly the given names (undecorated, each
its own function) and imports only DLLs that every Windows installation has. The PE reading is
the VST 2 DLL check's own.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
from check_pe import MACHINES, SYSTEM_DLLS, IMAGE_FILE_DLL, PeImage  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--machine", choices=sorted(MACHINES), required=True)
    parser.add_argument("--entry", action="append", required=True)
    args = parser.parse_args()
    with open(args.file, "rb") as f:
        image = PeImage(f.read())
    found = []
    if image.machine != MACHINES[args.machine]:
        found.append(f"machine type {image.machine:#06x}, expected {args.machine}")
    if not image.characteristics & IMAGE_FILE_DLL:
        found.append("not a DLL (IMAGE_FILE_DLL is clear)")
    exports = image.exports()
    if set(exports) != set(args.entry):
        found.append(f"exports {sorted(exports)}, expected exactly {sorted(args.entry)}")
    foreign = [dll for dll in image.imports() if dll.lower() not in SYSTEM_DLLS]
    if foreign:
        found.append(f"imports DLLs that Windows does not ship: {foreign}")
    for problem in found:
        print(f"{args.file}: {problem}", file=sys.stderr)
    if found:
        return 1
    print(f"{args.file}: {args.machine} DLL; exports {', '.join(sorted(exports))}; imports "
          + ", ".join(image.imports()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
