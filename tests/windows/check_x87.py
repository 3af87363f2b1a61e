#!/usr/bin/env python3
"""Finds x87 arithmetic in compiled code where double arithmetic must run in SSE2 registers.

    check_x87.py --objdump OBJDUMP [--allow REGEX] FILE...

The x87 unit rounds to 80 bits and then again to 64 when storing, so a double computed there can
differ from the same expression on x86-64. Loads, stores, exchanges, sign operations, comparisons
and integer loads are exact and stay allowed (the 32-bit calling convention returns doubles in
st(0), and GCC loads 64-bit integers with fild). Functions whose demangled name matches --allow
(the 80-bit extended noise of the Audio Unit) may compute in x87 on purpose.
"""
import argparse
import re
import subprocess
import sys

# Every x87 instruction that rounds a result: the arithmetic, the transcendental and rounding
# instructions, in all their operand-size and pop variants (AT&T suffixes s, l, t, p).
ROUNDING = re.compile(
    r"^f(i?(add|sub|subr|mul|div|divr)[slp]?|sqrt|sin|cos|sincos|ptan|patan|prem1?|"
    r"yl2x|yl2xp1|2xm1|scale|rndint|xtract)$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--allow", default=None, help="functions that may use x87 arithmetic")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    allow = re.compile(args.allow) if args.allow else None

    found = {}
    checked = 0
    for path in args.files:
        listing = subprocess.run([args.objdump, "-d", "-C", "--no-show-raw-insn", path],
                                 check=True, capture_output=True, text=True).stdout
        function = None
        for line in listing.splitlines():
            match = FUNCTION.match(line)
            if match:
                function = match.group(1)
                checked += 1
                continue
            fields = line.split("\t")
            if function is None or len(fields) < 2:
                continue
            mnemonic = fields[1].split()[0] if fields[1].split() else ""
            if ROUNDING.match(mnemonic) and not (allow and allow.search(function)):
                found.setdefault((path, function), set()).add(mnemonic)

    if checked == 0:
        print("no functions found to check", file=sys.stderr)
        return 1
    for (path, function), mnemonics in sorted(found.items()):
        print(f"{path}: {function}: x87 arithmetic {', '.join(sorted(mnemonics))}", file=sys.stderr)
    if found:
        return 1
    print(f"{checked} functions in {len(args.files)} files: no x87 arithmetic outside the allowed ones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
