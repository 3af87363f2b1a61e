#!/usr/bin/env python3
"""Follow host in a real host: the VST 3 plug-in in Ardour 7, headless.

Ardour's VST 3 scanner finds Tockwhirl3.vst3. A session at 93.7 bpm in 3/4 (Ardour's tempo map,
set from Lua) holds the plug-in on a track with Follow host on and Tempo left at 120. Ardour
7.3's process context gives a bar position of four quarter notes per bar counted from 1, wrong in
3/4, so the bar lines come from the position and the meter. One minute from the session start is
exported twice: at Flavor 0 (every click at its pulse's start) and at Flavor 1 (the accents in
full). From the sound files alone: every click lies within one frame of the session's grid, the
bar lines carry the loudest clicks, and the file starts from silence, so the two seconds Ardour
renders stopped before the range played nothing. The session is saved and loaded again: every
parameter, Follow host included, comes back as set, and the saved state holds Follow host on.

Usage: ardour_vst3_follow_test.py BUNDLE.vst3 [--ardour-lua PROGRAM] [--scanner PROGRAM]
"""

import base64
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "support", "hosts"))
from ardour_follow import check_follow_exports, run_follow_session, session_file  # noqa: E402
from ardour_session import ArdourHome, parse_arguments  # noqa: E402
from host_test import Failure, run_main  # noqa: E402

SECONDS = 60
TEMPO = 93.7
METER = (3, 4)
TUPLE = 4.0
# Plain values in Ardour's order (it keeps the bypass parameter to itself): Tempo 120 bpm (its
# plain value is the normalised one), which following ignores, Count 3, Tuple 4, Triplet off,
# Flavor, Follow host on.
ON_GRID = [0.40052, 3.0, TUPLE, 0.0, 0.0, 1.0]
ACCENTED = [0.40052, 3.0, TUPLE, 0.0, 1.0, 1.0]


def saved_component_state(path):
    """The component's state in Ardour's VST 3 state block of the saved session."""
    root = ElementTree.parse(path).getroot()
    chunks = [p.find("vst3/chunk") for p in root.iter("Processor") if p.get("type") == "vst3"]
    if len(chunks) != 1 or chunks[0] is None:
        raise Failure("the saved session holds no VST 3 state for the plug-in")
    block = base64.b64decode(chunks[0].text)
    list_at = struct.unpack("<q", block[40:48])[0]
    if block[:4] != b"VST3" or block[list_at:list_at + 4] != b"List":
        raise Failure("the saved state block is not Ardour's: %r" % block[:48])
    for i in range(struct.unpack("<i", block[list_at + 4:list_at + 8])[0]):
        at = list_at + 8 + 20 * i
        offset, size = struct.unpack("<qq", block[at + 4:at + 20])
        if block[at:at + 4] == b"Comp":
            return block[offset:offset + size]
    raise Failure("the saved state block has no component state")


def main():
    options = parse_arguments(__doc__, ["bundle"],
                              scanner="/usr/lib/ardour7/ardour-vst3-scanner")
    with ArdourHome("tw3-ardour-vst3-follow-") as home:
        bundle = home.install(options.bundle, "vst3", "Tockwhirl3.vst3", ["VST3_PATH"])
        output, uid = home.scan(options.scanner, bundle, "VST3Info", "uid")
        if uid is None:
            raise Failure("Ardour's VST 3 scanner wrote no cache entry for %s:\n%s"
                          % (bundle, output))
        report = run_follow_session(home, options.ardour_lua, "VST3", uid, SECONDS, TEMPO,
                                    METER, ON_GRID, ACCENTED)
        # The tempo arrives as a double.
        check_follow_exports(home, report, SECONDS, TEMPO, METER, TUPLE)
        state = saved_component_state(session_file(home))
        print("saved component state:", state.hex())
        if len(state) < 24 or struct.unpack("<f", state[20:24])[0] != 1.0:
            raise Failure("the saved state does not hold Follow host on: %s" % state.hex())
    print("In Ardour the VST 3 plug-in followed the session's tempo, meter and bar lines")


if __name__ == "__main__":
    run_main(main)
