#!/usr/bin/env python3
"""The plug-in in a real third-party host: Ardour 7, headless.

Ardour's scanner finds Tockwhirl3.so, its Lua session tool puts the plug-in on a track, sets the
five parameters, exports a few seconds, saves the session and loads it again. The test then checks
where the clicks fall in the exported file, the chunk Ardour saved, and the values it restored.

Usage: ardour_round_trip_test.py PLUGIN.so [--ardour-lua PROGRAM] [--scanner PROGRAM]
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

# What the test sets, as normalised values, and what the plug-in makes of them: 120 bpm, Count 4
# (four pulses, 2+2), quarter-note pulses, triplet feel on, Flavor 0 (no swing, every click at
# full level). Each value lies mid-way in the run of values that shows the natural one.
WANTED = [0.40052, 0.13641, 0.26486, 1.0, 0.0]


def check_saved_chunk(session_file):
    """The session file holds the plug-in's 20-byte chunk: the five values as little-endian
    floats."""
    root = ElementTree.parse(session_file).getroot()
    chunks = [p.find("lxvst/chunk") for p in root.iter("Processor") if p.get("type") == "lxvst"]
    if len(chunks) != 1 or chunks[0] is None:
        raise Failure("the saved session holds no chunk for the plug-in")
    chunk = base64.b64decode(chunks[0].text)
    values = list(struct.unpack("<5f", chunk)) if len(chunk) == 20 else None
    print("saved chunk:", chunk.hex(), values)
    if values != [as_float32(v) for v in WANTED]:
        raise Failure("the saved chunk (%d bytes) holds %s" % (len(chunk), values))


def main():
    options = parse_arguments(__doc__, ["plugin"], scanner="/usr/lib/ardour7/ardour-vst-scanner")
    with ArdourHome("tw3-ardour-") as home:
        plugin = home.install(options.plugin, "vst", os.path.basename(options.plugin),
                              ["LXVST_PATH", "VST_PATH"])
        output, plugin_id = home.scan(options.scanner, plugin, "VST2Info", "id")
        if plugin_id is None:
            raise Failure("Ardour's scanner found no VST 2.4 plug-in in %s:\n%s"
                          % (plugin, output))
        print("scanned plug-in ID:", plugin_id)

        home.round_trip(options.ardour_lua, "LXVST", plugin_id, QUARTER_TRIPLETS_AT_120_BPM,
                        WANTED)
        check_saved_chunk(home.session_file)
    print("Ardour loaded, set, rendered, saved and restored the plug-in as expected")


if __name__ == "__main__":
    run_main(main)
