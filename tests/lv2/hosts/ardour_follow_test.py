#!/usr/bin/env python3
"""Follow host in a real host: the LV2 plug-in in Ardour 7, headless.

A session at 93.7 bpm in 3/4 (Ardour's tempo map, set from Lua) holds the plug-in on a track with
Follow host on and its Tempo control left at 120. One minute from the session start is exported
twice: at Flavor 0 (every click at its pulse's start) and at Flavor 1 (the accents in full). From
the sound files alone: every click lies within one frame of the session's grid, the bar lines
carry the loudest clicks, and the file starts from silence, so the two seconds Ardour renders
stopped before the range played nothing. The session is saved and loaded again: every control,
Follow host included, comes back as set.

Usage: ardour_follow_test.py BUNDLE_DIR PLUGIN_URI [--ardour-lua PROGRAM]
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "support", "hosts"))
from ardour_follow import check_follow_exports, run_follow_session, session_file  # noqa: E402
from ardour_session import ArdourHome, parse_arguments  # noqa: E402
from host_test import run_main  # noqa: E402
from lv2_saved_ports import check_saved_ports  # noqa: E402
from lv2_search_path import search_path_with_bundle  # noqa: E402

SECONDS = 60
TEMPO = 93.7
METER = (3, 4)
TUPLE = 4.0
# In Ardour's order of the control inputs: Tempo, Count, Tuple, Triplet, Flavor, Enabled, Follow
# host. Count 3, quarter-note pulses, no triplet; Tempo stays at 120, which following ignores.
ON_GRID = [120.0, 3.0, TUPLE, 0.0, 0.0, 1.0, 1.0]
ACCENTED = [120.0, 3.0, TUPLE, 0.0, 1.0, 1.0, 1.0]
SYMBOLS = ["tempo", "count", "tuple", "triplet", "flavor", "enabled", "follow"]


def main():
    options = parse_arguments(__doc__, ["bundle", "uri"])
    with ArdourHome("tw3-ardour-lv2-follow-") as home:
        home.env["LV2_PATH"] = search_path_with_bundle(options.bundle, home.work)
        report = run_follow_session(home, options.ardour_lua, "LV2", options.uri, SECONDS, TEMPO,
                                    METER, ON_GRID, ACCENTED)
        # LV2 carries the tempo as a 32-bit float.
        check_follow_exports(home, report, SECONDS, TEMPO, METER, TUPLE, float_tempo=True)
        check_saved_ports(session_file(home), SYMBOLS, ACCENTED)
    print("In Ardour the LV2 plug-in followed the session's tempo, meter and bar lines")


if __name__ == "__main__":
    run_main(main)
