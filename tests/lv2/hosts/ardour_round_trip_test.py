#!/usr/bin/env python3
"""The LV2 plug-in in a real third-party host: Ardour 7, headless.

Ardour finds the bundle on LV2_PATH and lists it as a generator; its Lua session tool puts the
plug-in on a track, sets the five controls to values other than their defaults, exports a few
seconds, saves the session and loads it again. The test then checks where the clicks fall in the exported file, the port values
Ardour saved by symbol, and the values it restored.

Usage: ardour_round_trip_test.py BUNDLE_DIR PLUGIN_URI [--ardour-lua PROGRAM]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
VST_ARDOUR = os.path.join(HERE, "..", "..", "tools", "ardour")
sys.path.insert(0, HERE)
sys.path.insert(0, VST_ARDOUR)
from lv2_search_path import search_path_with_bundle  # noqa: E402
# The VST round trip's WAV reader and click detector, and its float WAV export preset.
from ardour_round_trip_test import (Failure, PRESET_ID, as_float32, click_onsets,  # noqa: E402
                                    read_float_wav, run)

RATE = 48000
SECONDS = 8
SYMBOLS = ["tempo", "count", "tuple", "triplet", "flavor"]
DEFAULTS = [120.0, 4.0, 4.0, 0.0, 0.5]

# 90 bpm with Tuple 3 (a pulse lasts 4/3 of a beat); Count 8 (eight pulses, 4+4);
# triplet feel on; Flavor 0 (no swing, every click at full level): no control at its default.
WANTED = [90.0, 8.0, 3.0, 1.0, 0.0]

# A pulse lasts 48000 * 60 / (90 * 3 / 4) = 42666.67 frames; pulses are whole frames, so 42667.
# Odd pulses click on the frame after their start; the triplet feel puts
# the other even ones a third of the period late (14222.08 frames: the 14223rd frame). From click
# to click: 42667 + 14222 frames, then 42667 - 14222.
LONG_GAP = 42667 + 14222
SHORT_GAP = 42667 - 14222


def check_clicks(path):
    rate, channels, data = read_float_wav(path)
    if (rate, channels) != (RATE, 2):
        raise Failure("exported %d Hz, %d channels; expected %d Hz, 2" % (rate, channels, RATE))
    if len(data[0]) != SECONDS * RATE:
        raise Failure("exported %d frames; expected %d" % (len(data[0]), SECONDS * RATE))
    onsets = click_onsets(data[0])
    if click_onsets(data[1]) != onsets:
        raise Failure("the two channels click at different frames")
    gaps = [b - a for a, b in zip(onsets, onsets[1:])]
    print("click onsets:", onsets)
    print("gaps:", gaps)
    if len(gaps) < 6 or set(gaps) != {LONG_GAP, SHORT_GAP} or \
            any(a == b for a, b in zip(gaps, gaps[1:])):
        raise Failure("clicks do not alternate %d and %d frames apart: %s"
                      % (LONG_GAP, SHORT_GAP, gaps))


def check_saved_ports(session_file):
    """The session file holds one value per control, by symbol."""
    root = ElementTree.parse(session_file).getroot()
    saved = {}
    for processor in root.iter("Processor"):
        if processor.get("type") == "lv2":
            for port in processor.iter("Port"):
                saved[port.get("symbol")] = float(port.get("value"))
    print("saved ports:", saved)
    if saved != dict(zip(SYMBOLS, WANTED)):
        raise Failure("the saved session holds %s" % saved)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bundle")
    parser.add_argument("uri")
    parser.add_argument("--ardour-lua", default="ardour7-lua")
    options = parser.parse_args()

    ardour_lua = shutil.which(options.ardour_lua)
    if ardour_lua is None:
        raise Failure("Ardour 7 is not installed (need %s; Debian package ardour)"
                      % options.ardour_lua)

    with tempfile.TemporaryDirectory(prefix="tw3-ardour-lv2-") as work:
        folders = {name: os.path.join(work, name)
                   for name in ("cache", "config", "session", "export")}
        # Ardour makes the session folder itself and refuses one that is already there.
        for name, folder in folders.items():
            if name != "session":
                os.makedirs(folder)
        export_presets = os.path.join(folders["config"], "ardour7", "export")
        os.makedirs(export_presets)
        for name in ("float_wav.format", "float_wav.preset"):
            shutil.copy(os.path.join(VST_ARDOUR, name), export_presets)

        env = dict(os.environ, XDG_CACHE_HOME=folders["cache"], XDG_CONFIG_HOME=folders["config"],
                   LV2_PATH=search_path_with_bundle(options.bundle, work))
        env.pop("DISPLAY", None)
        script = os.path.join(HERE, "render_and_reload.lua")
        result = run([ardour_lua, script, folders["session"], folders["export"], options.uri,
                      PRESET_ID, str(SECONDS)] + ["%.9g" % v for v in WANTED], env, 300)
        lines = result.stdout.splitlines()
        errors = [line for line in lines if line.startswith("error:")]
        if errors or result.returncode != 0 or "done" not in lines:
            raise Failure("the Ardour session failed (exit %d): %s\n%s%s"
                          % (result.returncode, "; ".join(errors), result.stdout, result.stderr))
        for line in lines:
            if line.startswith(("listed", "loaded", "reloaded")):
                print(line)
        if "listed Tockwhirl3 | Generator Plugin" not in lines:
            raise Failure("Ardour's plug-in list does not show Tockwhirl3 as a generator")

        defaults = [float(line.split()[2]) for line in lines if line.startswith("default ")]
        print("defaults shown:", defaults)
        if defaults != DEFAULTS:
            raise Failure("Ardour started the controls at %s; expected %s" % (defaults, DEFAULTS))
        restored = [float(line.split()[2]) for line in lines if line.startswith("restored ")]
        print("restored values:", restored)
        if restored != [as_float32(v) for v in WANTED]:
            raise Failure("Ardour restored %s; expected %s" % (restored, WANTED))

        check_saved_ports(os.path.join(folders["session"], "tockwhirl3-lv2-roundtrip.ardour"))
        check_clicks(os.path.join(folders["export"], "clicks.wav"))
    print("Ardour loaded, set, rendered, saved and restored the LV2 plug-in as expected")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
