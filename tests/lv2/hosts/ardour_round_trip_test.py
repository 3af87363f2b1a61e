#!/usr/bin/env python3
"""The LV2 plug-in in a real third-party host: Ardour 7, headless.

Ardour finds the bundle on LV2_PATH and lists it as a generator; its Lua session tool puts the
plug-in on a track, sets the five clock controls to values other than their defaults and Follow
host off, exports a few
seconds, saves the session and loads it again. The test then checks where the clicks fall in the
exported file, the port values Ardour saved by symbol, and the values it restored.

Usage: ardour_round_trip_test.py BUNDLE_DIR PLUGIN_URI [--ardour-lua PROGRAM]
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "support", "hosts"))
from ardour_session import ArdourHome, ClickGrid, parse_arguments  # noqa: E402
from host_test import Failure, run_main  # noqa: E402
from lv2_saved_ports import check_saved_ports  # noqa: E402
from lv2_search_path import search_path_with_bundle  # noqa: E402

# The five clock controls, then the toggles added since: Enabled and Follow host.
SYMBOLS = ["tempo", "count", "tuple", "triplet", "flavor", "enabled", "follow"]
DEFAULTS = [120.0, 4.0, 4.0, 0.0, 0.5, 1.0, 1.0]

# 90 bpm with Tuple 3 (a pulse lasts 4/3 of a beat); Count 8 (eight pulses, 4+4);
# triplet feel on; Flavor 0 (no swing, every click at full level): no control at its default.
# Enabled, and Follow host off: the free click, on its own grid whatever the session's tempo.
WANTED = [90.0, 8.0, 3.0, 1.0, 0.0, 1.0, 0.0]

# A pulse lasts 48000 * 60 / (90 * 3 / 4) = 42666.67 frames; pulses are whole frames, so 42667.
# Odd pulses click on the frame after their start; the triplet feel puts
# the other even ones a third of the period late (14222.08 frames: the 14223rd frame). From click
# to click: 42667 + 14222 frames, then 42667 - 14222.
GRID = ClickGrid(seconds=8, long_gap=42667 + 14222, short_gap=42667 - 14222, min_gaps=6)


def main():
    options = parse_arguments(__doc__, ["bundle", "uri"])
    with ArdourHome("tw3-ardour-lv2-") as home:
        home.env["LV2_PATH"] = search_path_with_bundle(options.bundle, home.work)
        report = home.round_trip(options.ardour_lua, "LV2", options.uri, GRID, WANTED)
        for line in report.lines:
            if line.startswith(("listed", "loaded", "reloaded")):
                print(line)
        if "listed Tockwhirl3 | Generator Plugin" not in report.lines:
            raise Failure("Ardour's plug-in list does not show Tockwhirl3 as a generator")

        defaults = report.values("default")
        print("defaults shown:", defaults)
        if defaults != DEFAULTS:
            raise Failure("Ardour started the controls at %s; expected %s" % (defaults, DEFAULTS))
        check_saved_ports(home.session_file, SYMBOLS, WANTED)
    print("Ardour loaded, set, rendered, saved and restored the LV2 plug-in as expected")


if __name__ == "__main__":
    run_main(main)
