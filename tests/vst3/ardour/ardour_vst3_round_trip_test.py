#!/usr/bin/env python3
"""The VST 3 bundle in a real third-party host: Ardour 7, headless.

Ardour's VST 3 scanner finds Tockwhirl3.vst3, its Lua session tool puts the plug-in on a track,
reads how it describes the parameters, sets them, exports a few seconds, saves the session and
loads it again. The test then checks where the clicks fall in the exported file (the same grid
as the VST 2 round trip's), the state Ardour saved, and the values it restored.

Usage: ardour_vst3_round_trip_test.py BUNDLE.vst3 [--ardour-lua PROGRAM] [--scanner PROGRAM]
"""

import base64
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "support", "hosts"))
from ardour_session import (QUARTER_TRIPLETS_AT_120_BPM, ArdourHome, as_float32,  # noqa: E402
                            parse_arguments)
from host_test import Failure, run_main  # noqa: E402

# Plain values, as Ardour sets them: Tempo's and Flavor's plain value is the normalised one
# (Tempo's as projects saved it while it was continuous, so Ardour draws it as a continuous
# control of 200 steps); Count, Tuple and Triplet are steps. 120 bpm, Count 4, quarter notes,
# triplet feel on, Flavor 0: the VST 2 round trip's settings; Follow host off, so that the click
# plays free as the VST 2 effect's does. (Bypass is Ardour's own switch, not in its list.)
WANTED = [0.40052, 4.0, 4.0, 1.0, 0.0, 0.0]
# What the state holds: the normalised values, step k of N being k / N.
SAVED = [0.40052, 4.0 / 32, 4.0 / 16, 1.0, 0.0]
# After them the switches: Follow host and Bypass, both off.
SAVED_SWITCHES = [0.0, 0.0]
# How Ardour should see the parameters: (lower, upper, toggled, integer steps, number of steps).
DESCRIPTORS = [(0, 1, "false", "false", 201), (0, 32, "false", "true", 33),
               (0, 16, "false", "true", 17), (0, 1, "true", "false", 0),
               (0, 1, "false", "false", 0), (0, 1, "true", "false", 0)]


def check_saved_state(session_file, uid):
    """The session file holds Ardour's VST 3 state block: a header naming the class, then the
    component's 28 bytes and the controller's (the same bytes, one object)."""
    root = ElementTree.parse(session_file).getroot()
    states = [p.find("vst3/chunk") for p in root.iter("Processor") if p.get("type") == "vst3"]
    if len(states) != 1 or states[0] is None:
        raise Failure("the saved session holds no VST 3 state for the plug-in")
    block = base64.b64decode(states[0].text)
    if block[:4] != b"VST3" or block[8:40].decode("ascii") != uid:
        raise Failure("the saved state block starts %r" % block[:40])
    entries = {}
    list_at = struct.unpack("<q", block[40:48])[0]
    if block[list_at:list_at + 4] != b"List":
        raise Failure("the saved state block has no chunk list at %d" % list_at)
    count = struct.unpack("<i", block[list_at + 4:list_at + 8])[0]
    for i in range(count):
        at = list_at + 8 + 20 * i
        name = block[at:at + 4].decode("ascii")
        offset, size = struct.unpack("<qq", block[at + 4:at + 20])
        entries[name] = block[offset:offset + size]
    expected = struct.pack("<7f", *(SAVED + SAVED_SWITCHES))
    print("saved component state:", entries.get("Comp", b"").hex())
    print("saved controller state:", entries.get("Cont", b"").hex())
    if entries.get("Comp") != expected or entries.get("Cont") != expected:
        raise Failure("the saved states are %s; expected %s twice"
                      % ({k: v.hex() for k, v in entries.items()}, expected.hex()))


def check_descriptors(report):
    seen = [(float(f[-5]), float(f[-4]), f[-3], f[-2], int(f[-1]))
            for f in report.fields("descriptor")]
    print("descriptors (lower, upper, toggled, integer steps, steps):", seen)
    if seen != [(float(a), float(b), c, d, e) for a, b, c, d, e in DESCRIPTORS]:
        raise Failure("Ardour describes the parameters as %s; expected %s" % (seen, DESCRIPTORS))


def main():
    options = parse_arguments(__doc__, ["bundle"],
                              scanner="/usr/lib/ardour7/ardour-vst3-scanner")
    with ArdourHome("tw3-ardour-vst3-") as home:
        bundle = home.install(options.bundle, "vst3", "Tockwhirl3.vst3", ["VST3_PATH"])
        output, uid = home.scan(options.scanner, bundle, "VST3Info", "uid")
        print(output.strip())
        if "Found Plugin: Tockwhirl3" not in output:
            raise Failure("Ardour's VST 3 scanner found no plug-in in %s" % bundle)
        if uid is None:
            raise Failure("the scanner wrote no cache entry for %s" % bundle)
        print("scanned class ID:", uid)

        report = home.round_trip(options.ardour_lua, "VST3", uid, QUARTER_TRIPLETS_AT_120_BPM,
                                 WANTED)
        check_descriptors(report)
        set_values = report.values("set")
        print("set values:", set_values)
        if set_values != [as_float32(v) for v in WANTED]:
            raise Failure("Ardour set %s; expected %s" % (set_values, WANTED))
        check_saved_state(home.session_file, uid)
    print("Ardour scanned, loaded, set, rendered, saved and restored the VST 3 plug-in as expected")


if __name__ == "__main__":
    run_main(main)
